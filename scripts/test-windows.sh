#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    cat <<'TEXT'
Usage: scripts/test-windows.sh [core]
Cross-builds the program and its tests for 64-bit Windows with MinGW-w64 against Qt for Windows
into build/windows-app and runs them under Wine: the logic tests, the window tests, the soak and
the hostile inputs on a virtual X display with Qt's real windows platform plugin, and the
program's own window. Installs the Debian packages it needs first (only those missing).
  core        only the logic and its tests, linked statically, without Qt (build/windows)
  -h, --help  show this text
Environment:
  SIFROVANIE_QT_WINDOWS        Qt for Windows, a .tar.xz or a folder with win/ and host/
                               (default: ../shared/qt-windows/qt-6.8-mingw-w64.tar.xz)
  SIFROVANIE_NO_APT=1          install nothing; check that the tools are there instead
  CMAKE_BUILD_PARALLEL_LEVEL   build jobs (default: nproc)
  CMAKE_CXX_COMPILER_LAUNCHER  e.g. ccache, read when the build folder is first configured
TEXT
}

refuse() {
    echo "test-windows.sh: $1" >&2
    usage >&2
    exit 2
}

preset=windows-app
case $# in
0) ;;
1) case "$1" in
   -h | --help) usage; exit 0 ;;
   core) preset=windows ;;
   -*) refuse "unknown option '$1'" ;;
   *) refuse "unknown part '$1'" ;;
   esac ;;
*) refuse "one part at most, not '$*'" ;;
esac

if [ "$preset" = windows ]; then
    scripts/deps.sh windows
else
    # Before anything is installed: without Qt for Windows there is nothing to build.
    scripts/windows-qt.sh --check
    scripts/deps.sh windows-app
    scripts/windows-qt.sh
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

status=0
ctest --preset "$preset" || status=$?
# Wine's server and services would linger for 10 s; stop them now.
WINEPREFIX="$PWD/build/$preset/wineprefix" wineserver -k 2>/dev/null || true
exit "$status"
