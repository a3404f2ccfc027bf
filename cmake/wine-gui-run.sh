#!/bin/sh
# Runs a cross-built Windows program that opens windows under Wine, on a virtual X display of
# its own (xvfb-run), so that Qt's real windows platform plugin and Wine's window manager
# integration run; CMake's test command for the window tests of the Windows build.
# Usage: wine-gui-run.sh PREFIX PROGRAM [ARGUMENT...]
here=$(dirname "$0")
prefix=$1
status=0
xvfb-run -a -s "-screen 0 1024x768x24" "$here/wine-run.sh" "$@" || status=$?
# Wine's desktop process belongs to the display, which has just ended: stop the server and its
# services now rather than let the next program meet them.
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
exit "$status"
