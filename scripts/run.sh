#!/usr/bin/env bash
# Builds the program and opens its window.
# Usage: scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# The window needs a desktop; say so at once rather than after the build.
if [[ "$(uname -s)" == Linux && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); run it on a desktop." >&2
    exit 1
fi

scripts/deps.sh build
cmake --preset app >/dev/null
cmake --build --preset app -j 2
exec build/app/app/sifrovanie
