#!/usr/bin/env bash
# Cross-builds the program and its tests for 64-bit Windows with MinGW-w64 against Qt for Windows
# and runs them under Wine: the logic tests, the window tests, the soak and the hostile inputs on
# a virtual X display with Qt's real windows platform plugin, and the program's own window.
# Installs the Debian packages it needs first (as root, or through sudo; SIFROVANIE_NO_APT=1
# installs nothing). CMAKE_BUILD_PARALLEL_LEVEL sets the build jobs (default: nproc).
# Usage: scripts/test-windows.sh [core]
#   core: only the logic and its tests, linked statically, without Qt (preset windows)
# Qt for Windows comes from SIFROVANIE_QT_WINDOWS, see scripts/windows-qt.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=windows-app
if [ "${1:-}" = core ]; then
    preset=windows
    scripts/deps.sh windows
else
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
