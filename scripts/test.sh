#!/usr/bin/env bash
# Installs what the tests need, builds them and runs them all.
# Usage: scripts/test.sh [preset]   (dev by default; ci = warnings as errors; asan = sanitizers)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}

scripts/deps.sh test
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)"
