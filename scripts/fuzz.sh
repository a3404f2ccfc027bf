#!/usr/bin/env bash
# Builds the libFuzzer targets of the logic library and runs each on a copy of its seed corpus.
# Usage: scripts/fuzz.sh [seconds-per-target] [runs-per-target]
#   seconds: default 20 (about a minute in all); 0 means no time limit
#   runs:    default no limit, e.g. 10000000 for a long run
# FUZZ_TARGETS picks targets, e.g. FUZZ_TARGETS=fuzz_repeats scripts/fuzz.sh 600.
# CMAKE_BUILD_PARALLEL_LEVEL sets the build jobs (default: nproc).
# Full logs and any crash inputs stay in build/fuzz/runs/. Exits non-zero if a target fails.
set -euo pipefail

seconds=${1:-20}
runs=${2:--1}
targets=${FUZZ_TARGETS:-fuzz_repeats fuzz_encrypt fuzz_key_filter}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"

"$root/scripts/deps.sh" build fuzz
CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DSIFROVANIE_FUZZ=ON -DSIFROVANIE_WINDOW=OFF \
    -DSIFROVANIE_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
out="$build/runs"
mkdir -p "$out"
if ! cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >"$out/build.log" 2>&1; then
    tail -n 30 "$out/build.log"
    exit 1
fi

corpora=$(mktemp -d)
trap 'rm -rf "$corpora"' EXIT

status=0
for target in $targets; do
    # The run adds to its corpus; the committed seeds stay as they are.
    cp -r "$root/fuzz/corpus/$target" "$corpora/$target"
    log="$out/$target.log"
    rm -f "$out/$target"-crash-* "$out/$target"-timeout-* "$out/$target"-leak-* "$out/$target"-oom-*
    # A unit that takes 10 seconds is a hang; -timeout turns it into a failure with its input.
    if "$build/fuzz/$target" -max_total_time="$seconds" -runs="$runs" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$out/$target-" "$corpora/$target" >"$log" 2>&1; then
        # e.g. "#10000000 DONE cov: 441 ft: 2061 corp: 300/9Kb lim: 4096 exec/s: 41322 rss: 420Mb"
        echo "$target: $(grep -E '^Done [0-9]+ runs' "$log" | tail -n 1)"
        grep -E '^#[0-9]+[[:space:]]+DONE|^Slowest unit' "$log" | sed 's/^/    /'
        grep -E "^$target: " "$log" | sed 's/^/    /' || true # a target's own summary
    else
        status=1
        echo "$target: FAILED (full log: $log)"
        grep -E 'FUZZ CHECK FAILED|SUMMARY:|^artifact_prefix|Test unit written to' "$log" |
            sed 's/^/    /' || true
        tail -n 15 "$log" | sed 's/^/    | /'
    fi
done
exit $status
