#!/usr/bin/env bash
# Builds the game and its tests with AddressSanitizer and UndefinedBehaviorSanitizer (clang)
# into build-sanitize/, then runs the test suite and one headless autoplay story under them.
# Leak detection stays on; only the GL driver's own leaks are suppressed.
#
#   JOBS=N scripts/sanitize.sh     (default: the cores, at most 8)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# llvm brings the symbolizer that names the frames of a finding.
bash scripts/setup.sh llvm

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -gt 8 ] && jobs=8  # sanitized programs are big; a shared machine has others too
build=build-sanitize
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

start=$SECONDS
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFARELINE_SANITIZE=ON -DFARELINE_BENCH=OFF -DFARELINE_FUZZ=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$jobs"
echo "sanitize: build took $((SECONDS - start)) s" >&2

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"

# The GL driver is unloaded before the leak check runs at exit, and what it still holds would
# then show as leaks from an unknown module: keep it loaded so its allocations are seen as its
# own (and, if one is truly lost, named and suppressed by its library).
gl_driver=()
glx=$(ldconfig -p | awk '/libGLX_mesa\.so\.0 /{print $NF; exit}')
egl=$(ldconfig -p | awk '/libEGL_mesa\.so\.0 /{print $NF; exit}')
for lib in "$glx" "$egl" "${glx%/*}/dri/swrast_dri.so"; do
  [ -n "$lib" ] && [ -f "$lib" ] && gl_driver+=("$lib")
done
# No desktop session here: a failed bus autolaunch inside SDL would leak libdbus's buffers.
export DBUS_SESSION_BUS_ADDRESS=disabled:

start=$SECONDS
(
  cd "$build"
  ctest --output-on-failure -j"$jobs" -LE window
  window=(env LD_PRELOAD="${gl_driver[*]}" ctest --output-on-failure -j"$jobs" -L window)
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x720x24" "${window[@]}"
  else
    "${window[@]}"
  fi
)
echo "sanitize: tests took $((SECONDS - start)) s" >&2

start=$SECONDS
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/fareline" --headless --autoplay --data-dir "$data" >"$data/story.jsonl" 2>"$data/story.err" || {
  echo "sanitize: the autoplay story failed" >&2
  tail -n 40 "$data/story.err" >&2
  exit 1
}
if ! tail -n 1 "$data/story.jsonl" | grep -q '"event":"story"'; then
  echo "sanitize: the autoplay story did not end with its story line" >&2
  tail -n 5 "$data/story.jsonl" >&2
  exit 1
fi
echo "sanitize: story took $((SECONDS - start)) s: $(tail -n 1 "$data/story.jsonl")" >&2

# Saves and stores interrupted by SIGKILL, read back by the sanitized build.
start=$SECONDS
FARELINE_BIN="$build/fareline" bash scripts/crash-test.sh 30
echo "sanitize: crash harness took $((SECONDS - start)) s" >&2
