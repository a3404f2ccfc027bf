#!/bin/sh
# Runs a command as under a screen reader on Linux: on a virtual X display of its own, with a
# D-Bus session bus of its own on which the accessibility bus is switched on, as Orca switches it
# on when it starts. Qt programs then send their accessibility events and answer over AT-SPI.
# The display, the bus and what the bus started end with the command.
# Usage: on-accessibility-bus.sh COMMAND [ARGUMENT...]
here=$(mktemp -d) || exit 1
xvfb=
stop() {
    [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$here"
}
trap stop EXIT
trap 'exit 143' INT TERM

# Xvfb picks a free display itself and names it once it accepts clients: two tests starting at
# once never take the same one, as they may with xvfb-run -a. -noreset: the accessibility bus's
# launcher connects and leaves, and a server that resets then refuses the program for a moment.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$here/display" 2>"$here/log" &
xvfb=$!
tries=0
until grep -q '^[0-9]' "$here/display" 2>/dev/null; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$xvfb" 2>/dev/null; then
        echo "on-accessibility-bus.sh: no virtual display" >&2
        cat "$here/log" >&2
        exit 1
    fi
    sleep 0.05
done
DISPLAY=:$(head -n 1 "$here/display")
export DISPLAY

eval "$(dbus-launch --sh-syntax)" || exit 1
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:ScreenReaderEnabled \
    variant:boolean:true >/dev/null || exit 1
SIFROVANIE_ON_BUS=1 QT_QPA_PLATFORM=xcb "$@"
