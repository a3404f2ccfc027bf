# Starts and closes sifrovanie.exe under Wine on the virtual display as a user does; sourced by
# the checks that run there (check_window.sh, check_packages.sh), which set WINEPREFIX and `here`
# (this folder) and define fail().

# startProgram PROGRAM.exe: starts it from an empty folder, so that every DLL it needs comes
# from its own folder (Wine's PATH has only Windows' folders unless WINEPATH is set), and waits
# up to 60 s for its window. Sets programPid (the process on this side) and programWindow (the
# X window that the window manager lists with the program's class; the owner window that
# Windows needs is never shown and so never listed).
startProgram() {
    local program
    program=$(realpath "$1")
    programName=$(basename "$program" | tr '[:upper:]' '[:lower:]')
    programFolder=$(mktemp -d)
    trap 'rm -rf "$programFolder"' EXIT
    (cd "$programFolder" && exec "$here/../support/wine-run.sh" "$WINEPREFIX" "$program") &
    programPid=$!
    programWindow=
    for _ in $(seq 600); do
        for id in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'); do
            if xprop -id "$id" WM_CLASS 2>/dev/null | grep -qF "\"$programName\""; then
                programWindow=$id
            fi
        done
        [ -n "$programWindow" ] && return 0
        kill -0 "$programPid" 2>/dev/null || fail "the program ended without showing a window"
        sleep 0.1
    done
    fail "no window within 60 s"
}

# closeProgram: closes the window as Windows' task list does (WM_CLOSE, through taskkill) and
# checks that the program ends by itself within 30 s, with status 0.
closeProgram() {
    wine taskkill /im "$programName" >/dev/null 2>&1 || fail "taskkill found no window"
    for _ in $(seq 300); do
        kill -0 "$programPid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$programPid" 2>/dev/null && fail "the program did not end within 30 s of WM_CLOSE"
    local status=0
    wait "$programPid" || status=$?
    rm -rf "$programFolder"
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}
