#!/usr/bin/env bash
# Tries the zip and the installer as a Windows user would, under Wine in a prefix of their own
# on a virtual X display. The zip: unpacked into a new folder, its sifrovanie.exe starts with no
# DLL from anywhere else (Wine's PATH holds only Windows' folders) and shows its window. The
# installer: a silent install (/S) for the current user puts the program, a Start-menu shortcut
# and an entry in the list of installed programs with the version; the installed program starts
# and closes; the silent uninstall leaves none of them.
# Usage: check_packages.sh ZIP SETUP.exe
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zip=$(realpath "$1")
setup=$(realpath "$2")
work=$(dirname "$setup")/check
if [ -z "${SIFROVANIE_ON_DISPLAY:-}" ]; then
    status=0
    "$here/../../cmake/on-display.sh" "$0" "$@" || status=$?
    WINEPREFIX=$work/wineprefix wineserver -k 2>/dev/null || true
    exit "$status"
fi

unset WINEPATH
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all LC_ALL=C.UTF-8
wineRun() { "$here/../../cmake/wine-run.sh" "$WINEPREFIX" "$@"; }
fail() {
    echo "check_packages: $*" >&2
    exit 1
}
rm -rf "$work"
mkdir -p "$work"

echo "check_packages: the zip"
unzip -q "$zip" -d "$work/unpacked"
"$here/check_window.sh" "$WINEPREFIX" "$work/unpacked/Sifrovanie/sifrovanie.exe"

echo "check_packages: the installer"
version=$(basename "$setup" | sed -n 's/^Sifrovanie-\(.*\)-setup\.exe$/\1/p')
folder() { winepath -u "$(wineRun cmd /c echo "%$1%" | tr -d '\r')"; }
installed=$(folder LOCALAPPDATA)/Programs/Sifrovanie
shortcut="$(folder APPDATA)/Microsoft/Windows/Start Menu/Programs/Šifrovanie.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sifrovanie'
[ ! -e "$installed" ] || fail "$installed exists before the install"

wineRun "$setup" /S || fail "the installer ended with status $?"
[ -f "$installed/sifrovanie.exe" ] || fail "no $installed/sifrovanie.exe"
[ -f "$installed/uninstall.exe" ] || fail "no uninstaller"
[ -f "$shortcut" ] || fail "no Start-menu shortcut $shortcut"
# reg query prints in the console's code page, which has no Š; an exported .reg file is UTF-16.
wineRun reg export "$key" 'C:\entry.reg' /y >/dev/null || fail "no entry in the installed programs"
entry=$(iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/entry.reg" | tr -d '\r')
grep -q '"DisplayName"="Šifrovanie"' <<<"$entry" || fail "installed programs: $entry"
grep -q "\"DisplayVersion\"=\"$version\"" <<<"$entry" || fail "installed programs: $entry"
"$here/check_window.sh" "$WINEPREFIX" "$installed/sifrovanie.exe"

# The uninstaller copies itself elsewhere and returns at once, so that it can delete itself.
wineRun "$installed/uninstall.exe" /S || fail "the uninstaller ended with status $?"
for _ in $(seq 600); do
    [ -e "$installed" ] || break
    sleep 0.1
done
[ ! -e "$installed" ] || fail "left after uninstalling: $(find "$installed" | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the Start-menu shortcut is left"
if wineRun reg query "$key" >/dev/null 2>&1; then
    fail "the entry in the installed programs is left"
fi
echo "check_packages: installed, started, closed and uninstalled without a trace"
