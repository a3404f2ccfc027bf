#!/bin/sh
# Runs a command as under a screen reader on Linux: on a virtual X display of its own, with a
# D-Bus session bus of its own on which the accessibility bus is switched on, as Orca switches it
# on when it starts. Qt programs then send their accessibility events and answer over AT-SPI.
# The bus and what it started end with the command.
# Usage: on-accessibility-bus.sh COMMAND [ARGUMENT...]
if [ -z "${SIFROVANIE_ON_BUS:-}" ]; then
    SIFROVANIE_ON_BUS=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
eval "$(dbus-launch --sh-syntax)" || exit 1
stop() {
    kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
}
trap stop EXIT
trap 'exit 143' INT TERM
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:ScreenReaderEnabled \
    variant:boolean:true >/dev/null || exit 1
QT_QPA_PLATFORM=xcb "$@"
