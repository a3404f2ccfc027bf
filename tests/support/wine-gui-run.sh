#!/bin/sh
# Runs a cross-built Windows program that opens windows under Wine, on a virtual X display of
# its own with a window manager (on-display.sh), so that Qt's real windows platform plugin and
# Wine's window handling run as on a desktop; CMake's test command for the window tests of the
# Windows build.
# Usage: wine-gui-run.sh PREFIX PROGRAM [ARGUMENT...]
here=$(cd "$(dirname "$0")" && pwd)
# A Wine server still running from a program started without a display (a console test) keeps a
# desktop without one, on which no window can be made: the program gets a server of its own.
WINEPREFIX=$1 wineserver -k 2>/dev/null || true
status=0
"$here/on-display.sh" "$here/wine-run.sh" "$@" || status=$?
# Wine's desktop process belongs to the display, which has just ended: stop the server and its
# services now rather than let the next program meet them.
WINEPREFIX=$1 wineserver -k 2>/dev/null || true
exit "$status"
