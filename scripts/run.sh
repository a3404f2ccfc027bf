#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    cat <<'TEXT'
Usage: scripts/run.sh
Installs the Debian packages the program needs (only those missing), builds it optimised and
without tests into build/app, and opens its window. It needs a display that answers: an X
server at DISPLAY or a Wayland compositor at WAYLAND_DISPLAY; it says so before building.
  -h, --help  show this text
Environment:
  DISPLAY, WAYLAND_DISPLAY     where the window opens
  QT_QPA_PLATFORM              xcb (X11), wayland, both in turn as "wayland;xcb", or one that
                               needs no display (offscreen, vnc); default: whichever answers
  SIFROVANIE_NO_APT=1          install nothing; check that the tools are there instead
  CMAKE_BUILD_PARALLEL_LEVEL   build jobs (default: nproc)
  CMAKE_CXX_COMPILER_LAUNCHER  e.g. ccache, read when build/app is first configured
TEXT
}

case "${1-}" in
-h | --help) [ $# -eq 1 ] && { usage; exit 0; } ;;
esac
if [ $# -gt 0 ]; then
    echo "run.sh: it takes no arguments, not '$*'" >&2
    usage >&2
    exit 2
fi

# Whether a server accepts a connection: "unix PATH" (a leading @ for Linux's abstract names) or
# "tcp HOST PORT". Without perl only a socket file can be looked for.
answers() {
    if command -v perl >/dev/null; then
        perl -MIO::Socket -e '
            my ($kind, $where, $port) = @ARGV;
            $where =~ s/^@/\0/;
            my $socket = $kind eq "unix"
                ? IO::Socket::UNIX->new(Type => SOCK_STREAM, Peer => $where)
                : IO::Socket::INET->new(PeerAddr => $where, PeerPort => $port, Timeout => 3);
            exit($socket ? 0 : 1);' "$@" 2>/dev/null
    else
        [ "$1" != unix ] || [ -S "$2" ]
    fi
}

# DISPLAY is [HOST]:NUMBER[.SCREEN]; with no host (or "unix") the server listens on a local
# socket, otherwise on TCP port 6000 + NUMBER. A form not known here is left for Qt to try.
xAnswers() {
    local host=${DISPLAY%%:*} number=${DISPLAY#*:}
    number=${number%%.*}
    [[ $number =~ ^[0-9]+$ ]] || return 0
    case "$host" in
    "" | unix) answers unix "/tmp/.X11-unix/X$number" || answers unix "@/tmp/.X11-unix/X$number" ;;
    *) answers tcp "$host" $((6000 + number)) ;;
    esac
}

waylandAnswers() {
    local socket=$WAYLAND_DISPLAY
    [[ $socket == /* ]] || socket=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$socket
    answers unix "$socket"
}

# Qt aborts with a hint to reinstall the program when its display does not answer; say what is
# wrong before the build instead. QT_QPA_PLATFORM names the platform, or several to try in turn
# ("wayland;xcb"), each with options after a colon; without it Qt takes X11 or Wayland, whichever
# answers. Another platform (offscreen, vnc, ...) needs no display.
needX=false needWayland=false usable=false
IFS=';' read -ra platforms <<<"${QT_QPA_PLATFORM:-xcb;wayland}"
for platform in "${platforms[@]}"; do
    case "$platform" in
    xcb*) needX=true; [ -n "${DISPLAY:-}" ] && xAnswers && usable=true ;;
    wayland*) needWayland=true; [ -n "${WAYLAND_DISPLAY:-}" ] && waylandAnswers && usable=true ;;
    *) usable=true ;;
    esac
    ! $usable || break
done
if ! $usable; then
    if $needX && $needWayland && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "run.sh: no display: neither DISPLAY nor WAYLAND_DISPLAY is set. Run it on a desktop, or under xvfb-run." >&2
        exit 1
    fi
    if $needX; then
        if [ -n "${DISPLAY:-}" ]; then
            echo "run.sh: no X server answers at DISPLAY=$DISPLAY." >&2
        elif ! $needWayland || [ -z "${WAYLAND_DISPLAY:-}" ]; then
            echo "run.sh: QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-} needs an X server, and DISPLAY is not set." >&2
        fi
    fi
    if $needWayland; then
        if [ -n "${WAYLAND_DISPLAY:-}" ]; then
            echo "run.sh: no Wayland compositor answers at WAYLAND_DISPLAY=$WAYLAND_DISPLAY." >&2
        elif ! $needX || [ -z "${DISPLAY:-}" ]; then
            echo "run.sh: QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-} needs a Wayland compositor, and WAYLAND_DISPLAY is not set." >&2
        fi
    fi
    echo "run.sh: run it on a desktop, or under xvfb-run." >&2
    exit 1
fi

scripts/deps.sh build
cmake --preset app >/dev/null
cmake --build --preset app -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
exec build/app/app/sifrovanie
