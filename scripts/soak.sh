#!/usr/bin/env bash
# Plays the whole story with the autoplay bot again and again on one data folder: every run
# must finish its story with no error line, and the peak memory of the last run must stay
# within 10 % of the first.
#
#   scripts/soak.sh [RUNS]     (default 100)
#
# FARELINE_BIN picks the program (default build/fareline). Prints both peaks; exits 1 on a fault.
set -uo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${FARELINE_BIN:-build/fareline}")
runs=${1:-100}
[ -x "$bin" ] || { echo "soak: no program at $bin (build first)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "soak: needs GNU time (/usr/bin/time)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"

faults=0
first=0
last=0
for ((i = 1; i <= runs; i++)); do
    /usr/bin/time -f '%M' -o "$work/peak" \
        "$bin" --headless --autoplay --data-dir "$data" >"$work/out" 2>"$work/err"
    rc=$?
    peak=$(tail -n 1 "$work/peak")
    [ "$i" -eq 1 ] && first=$peak
    last=$peak
    if [ "$rc" -ne 0 ] || ! grep -q '"event":"story"' "$work/out"; then
        echo "soak: run $i ended with status $rc and no story line" >&2
        faults=$((faults + 1))
    fi
    if grep -q '"level":"error"' "$work/out"; then
        echo "soak: run $i logged an error: $(grep -m1 '"level":"error"' "$work/out")" >&2
        faults=$((faults + 1))
    fi
done

# Integer percent of growth from the first run to the last.
growth=$(((last - first) * 100 / (first > 0 ? first : 1)))
echo "soak: $runs story runs on one data folder; peak memory first ${first} KiB, last ${last} KiB" \
    "(${growth} %); faults $faults"
if [ "${growth#-}" -gt 10 ]; then
    echo "soak: peak memory moved by more than 10 %" >&2
    faults=$((faults + 1))
fi
[ "$faults" -eq 0 ]
