#!/usr/bin/env bash
# Starts sifrovanie.exe under Wine on a virtual X display with a window manager and checks from
# the X side what a Windows user gets: the window appears with its title, its client area is
# 512 × 384, the window with its frame is centred on the 1024 × 768 screen, and it has no taskbar
# button. Windows gives none to a window with an owner, and Wine tells the window manager so with
# the X11 state _NET_WM_STATE_SKIP_TASKBAR. Then it closes the window as Windows' task list does
# (WM_CLOSE, through taskkill) and checks that the program ends with status 0.
# The program runs from an empty folder, and Wine's PATH has only Windows' folders unless
# WINEPATH is set, so every DLL the program needs must come from its own folder.
# Usage: check_window.sh PREFIX PROGRAM.exe
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${SIFROVANIE_ON_DISPLAY:-}" ]; then
    status=0
    "$here/../support/on-display.sh" "$0" "$@" || status=$?
    WINEPREFIX=$1 wineserver -k 2>/dev/null || true
    exit "$status"
fi

export WINEPREFIX=$1 WINEDEBUG=-all LC_ALL=C.UTF-8
program=$2
fail() {
    echo "check_window: $*" >&2
    wine taskkill /f /im "$(basename "$program")" >/dev/null 2>&1 || true
    exit 1
}
source "$here/program.sh"

startProgram "$program"
window=$programWindow
sleep 1 # Qt may still move the window once it knows its frame

title=$(xprop -id "$window" _NET_WM_NAME)
case $title in
*'"Šifrovanie Vigenerovou tabuľkou + vyhľadanie rovnakých znakov"') ;;
*) fail "title: $title" ;;
esac
state=$(xprop -id "$window" _NET_WM_STATE)
case $state in
*_NET_WM_STATE_SKIP_TASKBAR*) ;;
*) fail "no _NET_WM_STATE_SKIP_TASKBAR, the window would have a taskbar button: $state" ;;
esac
geometry=$(xwininfo -id "$window")
x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
width=$(awk '/Width:/ {print $NF}' <<<"$geometry")
height=$(awk '/Height:/ {print $NF}' <<<"$geometry")
[ "$width" -eq 512 ] && [ "$height" -eq 384 ] || fail "client area ${width} × ${height}"
# Centred with its frame: as far from the left as from the right. The program centres the frame
# that Windows would draw; under Wine the window manager draws its own, a few pixels different,
# so within 4 pixels (a window centred by its client area alone is 10 off).
extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | grep -o '[0-9]*' | tr '\n' ' ')
read -r left right top bottom <<<"$extents"
[ -n "${bottom:-}" ] || fail "no _NET_FRAME_EXTENTS from the window manager"
dx=$((2 * (x - left) + left + width + right - 1024))
dy=$((2 * (y - top) + top + height + bottom - 768))
frame="$((x - left)),$((y - top)), $((left + width + right)) × $((top + height + bottom))"
[ "${dx#-}" -le 8 ] && [ "${dy#-}" -le 8 ] || fail "not centred: frame at $frame"

closeProgram
echo "check_window: $programName shown centred at ${x},${y}, ${width} × ${height}, off the taskbar, closed"
