#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    cat <<'TEXT'
Usage: scripts/test.sh [PRESET]
Installs the Debian packages the tests need (only those missing), builds the tests into
build/PRESET and runs them all with CTest.
  PRESET      dev (default): debug build
              ci: the same with warnings as errors, the benchmarks built too (not run)
              asan: under the address and undefined-behaviour sanitizers
  -h, --help  show this text
Environment:
  SIFROVANIE_NO_APT=1          install nothing; check that the tools are there instead
  CMAKE_BUILD_PARALLEL_LEVEL   build jobs (default: nproc)
  CTEST_PARALLEL_LEVEL         tests run at once (default: nproc)
  CMAKE_CXX_COMPILER_LAUNCHER  e.g. ccache, read when build/PRESET is first configured
TEXT
}

refuse() {
    echo "test.sh: $1" >&2
    usage >&2
    exit 2
}

preset=dev
case $# in
0) ;;
1) case "$1" in
   -h | --help) usage; exit 0 ;;
   dev | ci | asan) preset=$1 ;;
   -*) refuse "unknown option '$1'" ;;
   *) refuse "unknown preset '$1'" ;;
   esac ;;
*) refuse "one preset at most, not '$*'" ;;
esac

if [ "$preset" = ci ]; then
    scripts/deps.sh test bench
else
    scripts/deps.sh test
fi
cmake --preset "$preset"
cmake --build --preset "$preset" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
ctest --preset "$preset" -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
