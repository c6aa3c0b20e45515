#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each over its seed corpus
# for a time budget. New inputs go to a scratch folder, so the seed corpora stay as committed.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]    (default 30 s each, every target in fuzz/)
#
# FUZZ_BUILD_DIR picks the build folder (default build-fuzz), FUZZ_SEED the random seed.
# Exits 1 when a target fails.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-30}
shift || true
build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
command -v clang++ >/dev/null || { echo "fuzz: needs clang++ with libFuzzer" >&2; exit 2; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# A sanitizer build made with the fuzz targets (scripts/sanitize.sh makes one) is used as it
# is, so CI compiles the game once for both jobs.
if grep -qs '^FARELINE_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" &&
    grep -qs '^FARELINE_FUZZ:BOOL=ON' "$build/CMakeCache.txt"; then
    echo "fuzz: using the sanitizer build in $build" >&2
else
    CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
        -DFARELINE_FUZZ=ON -DFARELINE_TESTS=OFF -DFARELINE_BENCH=OFF -DFARELINE_RENDER=OFF \
        -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fsanitize=fuzzer-no-link" \
        >/dev/null
fi
cmake --build "$build" -j"$jobs" --target "${targets[@]/#/fuzz_}" >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
for t in "${targets[@]}"; do
    mkdir -p "$scratch/$t"
    args=(-max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$scratch/$t-")
    # FUZZ_SEED fixes libFuzzer's random choices, so a short CI run walks the same inputs.
    [ -n "${FUZZ_SEED:-}" ] && args+=(-seed="$FUZZ_SEED")
    [ -f "fuzz/$t.dict" ] && args+=(-dict="fuzz/$t.dict")
    if "$build/fuzz_$t" "${args[@]}" "$scratch/$t" "fuzz/corpus/$t" >"$scratch/$t.log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$t.log")
        echo "fuzz: $t ok, $runs runs in $secs s"
    else
        failed=$((failed + 1))
        echo "fuzz: $t FAILED" >&2
        grep -m 20 -E 'ERROR|SUMMARY|runtime error|Test unit written' "$scratch/$t.log" >&2 || true
        mkdir -p fuzz-artifacts
        cp "$scratch/$t"-* fuzz-artifacts/ 2>/dev/null || true
    fi
done
[ "$failed" -eq 0 ]
