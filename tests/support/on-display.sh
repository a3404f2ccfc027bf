#!/bin/sh
# Runs a command on a virtual X display of its own (xvfb-run, 1024 × 768) with a window manager,
# as on a desktop: Wine hands its windows to the window manager, and without one it waits up to
# 2 s at every window it hides (each message box) for a confirmation that never comes.
# Usage: on-display.sh COMMAND [ARGUMENT...]
# SIFROVANIE_XVFB_ARGS, if set, adds options of the X server (such as -ardelay and -arinterval,
# how soon and how often a held key repeats).
if [ -z "${SIFROVANIE_ON_DISPLAY:-}" ]; then
    SIFROVANIE_ON_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24 ${SIFROVANIE_XVFB_ARGS:-}" "$0" "$@"
fi
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || break
    sleep 0.1
done
status=0
"$@" || status=$?
kill "$wm" 2>/dev/null
exit "$status"
