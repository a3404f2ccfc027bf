#!/usr/bin/env bash
# Tries the zip and the installer as a Windows user would, under Wine in a prefix of their own on
# a virtual X display with a window manager.
# - The zip: unpacked into a new folder, it holds the licence notices (check_notices.sh), and its
#   sifrovanie.exe starts with no DLL from anywhere else and shows its window (check_window.sh).
# - An older version, installed silently and started. While it runs, the installer and the
#   uninstaller change nothing: silent (/S), they end with status 2 (the uninstaller as Windows
#   starts it ends with NSIS's 0 at once, and the copy of itself that it starts refuses);
#   started by a user, they show their message in a box that has the keyboard, where Escape
#   (Cancel) ends them with status 2 and Enter (Retry) asks again while the program runs and
#   goes on once it is closed. The boxes' texts are read through Windows with list_running.exe.
# - The installer over that older version, silently: the files, shortcut and entry are those of
#   the new version, nothing of the old one is left, and the entry in the list of installed
#   programs reads as a user sees it.
# - The installed program starts and closes (check_window.sh) and answers a UI Automation
#   client (uia_window_check.exe).
# - The silent uninstall leaves no folder, shortcut or entry, neither %LOCALAPPDATA%\Programs,
#   which the first installer made, nor the uninstallers' copies (~nsu*.tmp) in the temporary
#   folder; each is waited for, since the uninstaller's copy works on after the uninstaller has
#   returned.
# - Installed and uninstalled once more where %LOCALAPPDATA%\Programs was there before: it stays.
# Usage: check_packages.sh ZIP SETUP.exe OLDER-SETUP.exe TOOLS
#   TOOLS: the folder with list_running.exe and uia_window_check.exe
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zip=$(realpath "$1")
setup=$(realpath "$2")
older=$(realpath "$3")
tools=$(realpath "$4")
work=$(dirname "$setup")/check
if [ -z "${SIFROVANIE_ON_DISPLAY:-}" ]; then
    status=0
    "$here/../support/on-display.sh" "$0" "$@" || status=$?
    WINEPREFIX=$work/wineprefix wineserver -k 2>/dev/null || true
    exit "$status"
fi

unset WINEPATH
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all LC_ALL=C.UTF-8
# An installer that waited for an answer in silent mode would never end: 5 minutes at most.
wineRun() { timeout 300 "$here/../support/wine-run.sh" "$WINEPREFIX" "$@"; }
fail() {
    echo "check_packages: $*" >&2
    exit 1
}
step() { echo "check_packages: $* (${SECONDS} s)"; }
source "$here/program.sh"
rm -rf "$work"
mkdir -p "$work"

versionOf() { basename "$1" | sed -n 's/^Sifrovanie-\(.*\)-setup\.exe$/\1/p'; }
version=$(versionOf "$setup")
olderVersion=$(versionOf "$older")
[ "$version" != "$olderVersion" ] || fail "the older installer is version $version too"

# The sizes of a program file's icon, from its group icon as windres reads it (256 is written 0).
iconSizes() {
    x86_64-w64-mingw32-windres --input-format=coff -i "$1" -O rc 2>/dev/null |
        sed -n '/RT_GROUP_ICON/,/^END/s/^ *"\\\([0-7]*\)\\.*/\1/p' |
        while read -r octal; do echo $((8#$octal)); done | sed 's/^0$/256/' | sort -n | paste -sd' '
}
# The key at every size Windows asks for, from 100 to 200 % scaling.
iconSizesExpected='16 20 24 32 40 48 64 256'
hasIcons() {
    local sizes
    sizes=$(iconSizes "$1")
    [ "$sizes" = "$iconSizesExpected" ] || fail "$(basename "$1")'s icon has the sizes '$sizes', not '$iconSizesExpected'"
}

step "the zip"
unzip -q "$zip" -d "$work/unpacked"
shipped=$work/unpacked/Sifrovanie
"$here/check_notices.sh" "$shipped" || fail "the zip's licence notices"
hasIcons "$shipped/sifrovanie.exe"
hasIcons "$setup"
"$here/check_window.sh" "$WINEPREFIX" "$shipped/sifrovanie.exe"

folder() { winepath -u "$(wineRun cmd /c echo "%$1%" | tr -d '\r')"; }
installed=$(folder LOCALAPPDATA)/Programs/Sifrovanie
installedWindows=$(winepath -w "$installed")
shortcut="$(folder APPDATA)/Microsoft/Windows/Start Menu/Programs/Šifrovanie.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sifrovanie'
[ ! -e "$installed" ] || fail "$installed exists before the install"
# The folder the installer makes to hold the program's folder, there or not in a new prefix.
programs=$(dirname "$installed")
programsBefore=false
[ -e "$programs" ] && programsBefore=true
temp=$(folder TEMP)

# The entry in the list of installed programs, empty when there is none. reg query prints in the
# console's code page, which has no Š; an exported .reg file is UTF-16.
entry() {
    rm -f "$WINEPREFIX/drive_c/entry.reg"
    wineRun reg export "$key" 'C:\entry.reg' /y >/dev/null 2>&1 || return 0
    iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/entry.reg" | tr -d '\r'
}
# The version in a program's Windows resources.
versionInFile() { strings -el "$1" | grep -A1 -x ProductVersion | sed -n 2p; }
# What Windows shows: processes, windows and the texts in them.
running() { wineRun "$tools/list_running.exe" | tr -d '\r'; }
# Everything an installer or uninstaller may change: the files with their contents, the shortcut
# and the entry.
snapshot() {
    if [ -d "$installed" ]; then
        (cd "$installed" && find . -type f -exec sha256sum {} + | sort -k2)
    fi
    if [ -f "$shortcut" ]; then
        echo "shortcut $(sha256sum <"$shortcut")"
    fi
    entry
}
unchanged() {
    local now
    now=$(snapshot)
    [ "$now" = "$before" ] || fail "$1 changed: $(diff <(echo "$before") <(echo "$now") || true)"
}
# waitFor WHAT COMMAND...: up to 60 s for COMMAND to succeed.
waitFor() {
    local what=$1
    shift
    for _ in $(seq 120); do
        "$@" && return 0
        sleep 0.5
    done
    fail "$what: not within 60 s"
}
showsText() { running | grep -qxF "child	$1	$2"; }
hasProcess() { running | grep -qxF "process	$1"; }
activeWindow() { xdotool getactivewindow 2>/dev/null; }
# activeIs CLASS [NOT-WINDOW]: the window with the keyboard is one of the program CLASS, and
# another one than NOT-WINDOW.
activeIs() {
    local window
    window=$(activeWindow) || return 1
    [ "$window" != "${2:-}" ] && xprop -id "$window" WM_CLASS 2>/dev/null | grep -qF "\"$1\""
}
# startByUser PROGRAM [ARGUMENT...]: in the background and without /S, as a double click starts
# it; its status goes into $work/status.
startByUser() {
    rm -f "$work/status"
    (
        status=0
        wineRun "$@" >/dev/null 2>&1 || status=$?
        echo "$status" >"$work/status"
    ) &
}
endedWith() {
    waitFor "$2 to end" test -f "$work/status"
    [ "$(cat "$work/status")" = "$1" ] || fail "$2 ended with status $(cat "$work/status"), not $1"
}
noEntry() { [ -z "$(entry)" ]; }
# The uninstaller's copies of itself in the temporary folder.
noTempCopies() { ! compgen -G "$temp/~nsu*.tmp" >/dev/null; }

step "version $olderVersion installed, then started"
wineRun "$older" /S || fail "the installer of version $olderVersion ended with status $?"
grep -qxF "\"DisplayVersion\"=\"$olderVersion\"" <<<"$(entry)" || fail "installed programs: $(entry)"
[ "$(versionInFile "$installed/sifrovanie.exe")" = "$olderVersion" ] ||
    fail "sifrovanie.exe of version $olderVersion is version $(versionInFile "$installed/sifrovanie.exe")"
startProgram "$installed/sifrovanie.exe"
before=$(snapshot)

step "while it runs: silent installer and uninstaller"
status=0
wineRun "$setup" /S || status=$?
[ "$status" -eq 2 ] || fail "the silent installer ended with status $status while the program ran"
unchanged "the silent installer"
# In its folder (_?=) the uninstaller works itself and its status is its own, as when a script
# or an installer runs it.
status=0
wineRun "$installed/uninstall.exe" /S "_?=$installedWindows" || status=$?
[ "$status" -eq 2 ] || fail "the silent uninstaller ended with status $status while the program ran"
unchanged "the silent uninstaller"
# As Windows starts it (the entry's QuietUninstallString), it copies itself into the temporary
# folder as Au_.exe, starts the copy and ends.
wineRun "$installed/uninstall.exe" /S || fail "the uninstaller ended with status $?"
waitFor "the uninstaller's copy to end" eval '! hasProcess Au_.exe'
unchanged "the silent uninstaller started as Windows starts it"

step "while it runs: the uninstaller started by a user, Cancel"
uninstallMessage='Program Šifrovanie je spustený. Pred odinštalovaním ho zatvorte a potom skúste znova.'
startByUser "$installed/uninstall.exe" "_?=$installedWindows"
waitFor "the uninstaller's message" showsText Static "$uninstallMessage"
waitFor "the uninstaller's message box to have the keyboard" activeIs uninstall.exe
xdotool key Escape
endedWith 2 "the uninstaller"
unchanged "the uninstaller, cancelled"

step "while it runs: the installer started by a user, Retry, closing the program, Retry"
installMessage='Program Šifrovanie je spustený. Pred inštaláciou ho zatvorte a potom skúste znova.'
setupClass=$(basename "$setup" | tr '[:upper:]' '[:lower:]')
startByUser "$setup"
waitFor "the installer's message" showsText Static "$installMessage"
waitFor "the installer's message box to have the keyboard" activeIs "$setupClass"
box=$(activeWindow)
xdotool key Return
waitFor "the installer to ask again" activeIs "$setupClass" "$box"
showsText Static "$installMessage" || fail "the installer asked again without its message: $(running)"
closeProgram
xdotool key Return
# Its first page, where the user picks the folder and clicks Nainštalovať.
waitFor "the installer's first page" showsText Button '&Nainštalovať'
showsText Static "$installMessage" && fail "the installer still asks after the program was closed"
waitFor "the installer's first page to have the keyboard" activeIs "$setupClass"
xdotool key Escape
endedWith 1 "the installer, cancelled on its first page,"
unchanged "the installer, cancelled"

step "version $version installed over version $olderVersion"
# An older version's entry may hold values that this one no longer writes.
wineRun reg add "$key" /v Comments /d "version $olderVersion" /f >/dev/null 2>&1
wineRun "$setup" /S || fail "the installer ended with status $?"
expected=$( (cd "$shipped" && find . -type f) | sort)
files=$( (cd "$installed" && find . -type f ! -name uninstall.exe) | sort)
[ "$files" = "$expected" ] || fail "installed files differ from the zip's: $(diff <(echo "$expected") <(echo "$files") || true)"
while IFS= read -r file; do
    cmp -s "$shipped/$file" "$installed/$file" || fail "$file is not the one of version $version"
done <<<"$files"
for program in sifrovanie.exe uninstall.exe; do
    [ "$(versionInFile "$installed/$program")" = "$version" ] ||
        fail "$program is version $(versionInFile "$installed/$program"), not $version"
done
[ -f "$shortcut" ] || fail "no Start-menu shortcut $shortcut"
shortcuts=$(find "$(dirname "$shortcut")" -iname '*ifrovanie*' | wc -l)
[ "$shortcuts" -eq 1 ] || fail "$shortcuts Start-menu shortcuts"
entry=$(entry)
sizeKb=$(du -sk "$installed" | cut -f1)
for value in '"DisplayName"="Šifrovanie"' "\"DisplayVersion\"=\"$version\"" \
    "\"DisplayIcon\"=\"${installedWindows//\\/\\\\}\\\\sifrovanie.exe,0\"" \
    '"NoModify"=dword:00000001' '"NoRepair"=dword:00000001'; do
    grep -qxF "$value" <<<"$entry" || fail "no $value in the installed programs: $entry"
done
grep -qx '"Publisher"="..*"' <<<"$entry" || fail "no publisher in the installed programs: $entry"
grep -q '^"Comments"=' <<<"$entry" && fail "the entry of version $olderVersion is left: $entry"
estimated=$((16#$(sed -n 's/^"EstimatedSize"=dword:\([0-9a-f]*\)$/\1/p' <<<"$entry")))
[ $((estimated * 10)) -ge $((sizeKb * 9)) ] && [ $((estimated * 10)) -le $((sizeKb * 11)) ] ||
    fail "estimated size $estimated KB, installed $sizeKb KB"

"$here/check_notices.sh" "$installed" || fail "the installed licence notices"
hasIcons "$installed/uninstall.exe"

step "the installed program"
"$here/check_window.sh" "$WINEPREFIX" "$installed/sifrovanie.exe"
wineRun "$tools/uia_window_check.exe" "$installedWindows\\sifrovanie.exe" | tr -d '\r' ||
    fail "the installed program does not answer a UI Automation client"

step "the uninstaller"
wineRun "$installed/uninstall.exe" /S || fail "the uninstaller ended with status $?"
waitFor "the installed folder to go" test ! -e "$installed"
waitFor "the Start-menu shortcut to go" test ! -e "$shortcut"
waitFor "the entry in the installed programs to go" noEntry
if $programsBefore; then
    [ -d "$programs" ] || fail "$programs was there before the install and is gone"
else
    waitFor "$programs, made by the installer, to go" test ! -e "$programs"
fi
waitFor "the uninstallers' copies in $temp to go" noTempCopies

step "installed and uninstalled where $programs was there before"
mkdir -p "$programs"
wineRun "$setup" /S || fail "the installer ended with status $?"
wineRun "$installed/uninstall.exe" /S || fail "the uninstaller ended with status $?"
waitFor "the installed folder to go" test ! -e "$installed"
waitFor "the uninstaller's copy in $temp to go" noTempCopies
[ -d "$programs" ] || fail "$programs was there before the install, and the uninstaller removed it"
step "refused while the program ran, replaced version $olderVersion, uninstalled without a trace"
