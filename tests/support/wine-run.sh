#!/bin/sh
# Runs a cross-built Windows program under Wine; CMake's emulator for the Windows build.
# Usage: wine-run.sh PREFIX PROGRAM [ARGUMENT...]
# Wine creates PREFIX on its first start, which takes some seconds and 700 MB.
set -e
WINEPREFIX=$1
shift
export WINEPREFIX
# Quiet: Wine's own messages would mix with the program's output.
export WINEDEBUG=-all
# Console programs need neither .NET (Mono) nor the HTML engine (Gecko), which a new prefix
# would try to install, nor the menu builder, which would write menu entries into $HOME.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Wine's server and its background services (explorer, rpcss, ...) inherit the output of the
# process that starts them and hold it open until they exit, seconds after the program: ctest
# would wait for them. So they are started here apart from the output, and the server lingers
# for 10 s after its last program, which keeps them ready for the next one. wineserver fails
# when a server runs already, and when the prefix does not exist.
mkdir -p "$WINEPREFIX"
if wineserver -p10 </dev/null >/dev/null 2>&1; then
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
fi

# Qt's default font is "MS Shell Dlg", which Wine maps to Tahoma (Debian's fonts-wine). Qt 6.8 looks
# fonts up through DirectWrite, which under Wine sees only the fonts registered in the prefix, and
# Wine's own Tahoma is not: Qt then takes the first family it knows, a serif one. Registered here
# once per prefix, Tahoma is what the window is drawn in, a sans-serif face as on Windows.
fonts=$WINEPREFIX/drive_c/windows/Fonts
if [ -f /usr/share/wine/fonts/tahoma.ttf ] && [ -d "$fonts" ] && [ ! -f "$fonts/tahoma.ttf" ]; then
    key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
    for face in 'Tahoma:tahoma' 'Tahoma Bold:tahomabd'; do
        cp "/usr/share/wine/fonts/${face#*:}.ttf" "$fonts/"
        wine reg add "$key" /v "${face%:*} (TrueType)" /d "${face#*:}.ttf" /f </dev/null >/dev/null 2>&1
    done
fi
exec wine "$@"
