#!/usr/bin/env bash
# Runs logic_bench with the other core busy streaming through memory (bench/memory_load), to see
# how the search holds up when another process uses the memory bus. The load stops when the
# benchmark ends, and by itself after its time limit in any case.
# Usage: scripts/bench-loaded.sh [logic_bench arguments...]
#   LOAD_MB (default 512) and LOAD_SECONDS (default 600) size the load.
# Build first: cmake --preset release && cmake --build --preset release
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench="$root/build/release/bench"
for program in logic_bench memory_load; do
    if [ ! -x "$bench/$program" ]; then
        echo "bench-loaded.sh: $bench/$program is missing; build the release preset first" >&2
        exit 1
    fi
done

# With two or more cores the load gets the last one and the benchmark the first.
last=$(($(nproc) - 1))
pinLoad=() pinBench=()
if [ "$last" -gt 0 ] && command -v taskset >/dev/null; then
    pinLoad=(taskset -c "$last")
    pinBench=(taskset -c 0)
fi

"${pinLoad[@]}" "$bench/memory_load" "${LOAD_MB:-512}" "${LOAD_SECONDS:-600}" &
load=$!
trap 'kill "$load" 2>/dev/null || true; wait "$load" 2>/dev/null || true' EXIT
sleep 1 # the load's buffer is written once before the first pass
"${pinBench[@]}" "$bench/logic_bench" "$@"
