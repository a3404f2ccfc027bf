#!/bin/sh
# Runs a cross-built Windows program that opens windows under Wine, on a virtual X display of
# its own (xvfb-run) with a window manager, so that Qt's real windows platform plugin and Wine's
# window handling run as on a desktop; CMake's test command for the window tests of the Windows
# build.
# Usage: wine-gui-run.sh PREFIX PROGRAM [ARGUMENT...]
here=$(cd "$(dirname "$0")" && pwd)
status=0
if [ -z "${SIFROVANIE_ON_DISPLAY:-}" ]; then
    SIFROVANIE_ON_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24" "$here/wine-gui-run.sh" "$@" ||
        status=$?
    # Wine's desktop process belongs to the display, which has just ended: stop the server and
    # its services now rather than let the next program meet them.
    WINEPREFIX=$1 wineserver -k 2>/dev/null || true
    exit "$status"
fi

# Wine waits up to 2 s for a window manager to confirm that a window it hides is gone, at every
# hidden window (each message box): without one a test would spend most of its time waiting.
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || break
    sleep 0.1
done
"$here/wine-run.sh" "$@" || status=$?
kill "$wm" 2>/dev/null
exit "$status"
