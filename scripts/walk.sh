#!/usr/bin/env bash
# Long walks of the box against Qt's box: seeds FIRST to LAST, STEPS steps each, JOBS at a time.
# Prints one line per failing seed with its first failing step, then how many passed and the wall
# time; ends with 1 when a seed failed. Each seed's whole output is kept in build/walk/.
# Usage: scripts/walk.sh FIRST LAST [STEPS [JOBS]]   (STEPS 1500, JOBS nproc by default)
# Build first: cmake --preset dev && cmake --build build/dev --target text_box_walk_test
# SIFROVANIE_WALK_BUILD picks another build folder (e.g. build/release), SIFROVANIE_WALK_OUT
# another folder for the logs (so that two walks can run at once).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
    sed -n '2,8s/^# \{0,1\}//p' "$0"
}

case "${1:-}" in
-h | --help) usage; exit 0 ;;
esac
if [ $# -lt 2 ] || [ $# -gt 4 ]; then
    usage >&2
    exit 2
fi
first=$1 last=$2 steps=${3:-1500} jobs=${4:-$(nproc)}
for number in "$first" "$last" "$steps" "$jobs"; do
    case "$number" in
    '' | *[!0-9]*) echo "walk.sh: '$number' is not a whole number" >&2; exit 2 ;;
    esac
done

build="$root/${SIFROVANIE_WALK_BUILD:-build/dev}"
walk="$build/tests/textbox/text_box_walk_test"
if [ ! -x "$walk" ]; then
    echo "walk.sh: $walk is missing; build the text_box_walk_test target first" >&2
    exit 1
fi
out="${SIFROVANIE_WALK_OUT:-$root/build/walk}"
mkdir -p "$out"
rm -f "$out"/seed-*.log
# A copy, so that a rebuild while a long walk runs does not pull the program from under it.
cp "$walk" "$out/text_box_walk_test.$$"
walk="$out/text_box_walk_test.$$"
trap 'rm -f "$walk"' EXIT

export QT_QPA_PLATFORM=offscreen SIFROVANIE_WALK_STEPS="$steps" WALK="$walk" OUT="$out"
started=$(date +%s)
seq "$first" "$last" | xargs -P "$jobs" -I{} sh -c '
    if SIFROVANIE_WALK_SEED={} "$WALK" walk >"$OUT/seed-{}.log" 2>&1; then
        rm -f "$OUT/seed-{}.log"
    else
        step=$(sed -n "s/.*SIFROVANIE_WALK_STEPS=[0-9]*, step \([0-9]*\).*/\1/p" "$OUT/seed-{}.log")
        echo "seed {}: fails at step ${step:-?} ($OUT/seed-{}.log)"
    fi
' || true
failed=$(find "$out" -name 'seed-*.log' | wc -l)
total=$((last - first + 1))
echo "seeds $first-$last x $steps steps: $((total - failed)) of $total passed in $(($(date +%s) - started)) s"
[ "$failed" -eq 0 ]
