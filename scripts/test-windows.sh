#!/usr/bin/env bash
# Cross-builds the logic library and its tests for 64-bit Windows with MinGW-w64 and runs the
# tests under Wine. Installs the Debian packages it needs first (as root, or through sudo).
# Usage: scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh windows
cmake --preset windows
cmake --build --preset windows -j2

status=0
ctest --preset windows || status=$?
# Wine's server and services would linger for 10 s; stop them now.
WINEPREFIX="$PWD/build/windows/wineprefix" wineserver -k 2>/dev/null || true
exit "$status"
