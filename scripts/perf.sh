#!/usr/bin/env bash
# Counts what the game costs where counting beats timing, prints it as one JSON line and
# fails when a figure is over its budget (the goal plus 20 %):
#   headless_instr_per_frame  instructions of one steady gameplay frame (callgrind, headless,
#                             level 1 driven by the bot, frames 601..1800)
#   draw_calls, meshes        of a driving frame in a 1280x720 window (frame 600 of the same,
#                             the street where the passenger waits)
#   triangles                 what that frame hands the driver, shadow map and sky included
#                             (reported only)
#   fragments                 what that frame's 3D view shades: every pixel it covers, and
#                             again wherever something drawn later covers it (reported only)
#   drive_*                   the same of frame 2300, on the way to the drop-off
#   menu_start_instr          instructions from start to the first main-menu frame, in a
#                             window, muted (callgrind, every thread)
#   story_x_real_time         game seconds of the whole headless story bot per CPU second
#                             (timed, so reported only)
# Usage: scripts/perf.sh [BUILD_DIR]   (default build/; needs valgrind and, without a
# display, xvfb-run)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
game="$build/fareline"
[ -x "$game" ] || { echo "perf.sh: no $game; build first" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "perf.sh: valgrind is missing" >&2; exit 2; }

# Budgets: the goal and 20 % on top. Figures marked 0 are reported and not yet enforced.
budget_draw_calls=120          # goal < 100
budget_menu_start_instr=1900000000  # 1.58 G (0.20 s to the first frame), plus 20 %
budget_headless_instr=180000   # goal < 150 k

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

window() {
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        xvfb-run -a -s "-screen 0 1280x720x24" "$@"
    else
        "$@"
    fi
}

level_one() {
    local dir="$work/$1"
    mkdir -p "$dir"
    "$game" prefs set levelNumber 1 --data-dir "$dir" >/dev/null
    echo "$dir"
}

instructions() {  # callgrind's total for the run of "$@"
    local out="$work/cg.$RANDOM"
    valgrind --tool=callgrind --callgrind-out-file="$out.%p" "$@" >/dev/null 2>&1 || true
    cat "$out".* | awk '/^summary:/ {s += $2} END {printf "%.0f\n", s}'
}

# Steady headless frames: the difference of two runs of the same level leaves out loading.
short=$(instructions "$game" --headless --scene Gameplay --autoplay --frames 600 \
    --data-dir "$(level_one h600)")
long=$(instructions "$game" --headless --scene Gameplay --autoplay --frames 1800 \
    --data-dir "$(level_one h1800)")
headless=$(((long - short) / 1200))

bench_at() {  # the window benchmark's line for frame $1 of level 1
    window "$game" --size 1280x720 --scene Gameplay --autoplay --bench-frames "$1" --mute \
        --data-dir "$(level_one "bench$1")" 2>/dev/null | grep '"event":"bench"' || true
}
field() { echo "$1" | sed -n "s/.*\"$2\":\([0-9]*\).*/\1/p"; }
bench=$(bench_at 600)
draw_calls=$(field "$bench" draw_calls)
meshes=$(field "$bench" meshes)
triangles=$(field "$bench" triangles)
fragments=$(field "$bench" fragments)
drive=$(bench_at 2300)
drive_draw_calls=$(field "$drive" draw_calls)
drive_triangles=$(field "$drive" triangles)
drive_fragments=$(field "$drive" fragments)
[ -n "$draw_calls" ] && [ -n "$drive_draw_calls" ] ||
    { echo "perf.sh: the window benchmark printed nothing" >&2; exit 1; }

menu_dir="$work/menu"
mkdir -p "$menu_dir"
# Two rasteriser threads, so the count does not hang on the machine's number of cores.
export LP_NUM_THREADS=2
# The driver keeps compiled shaders in a disk cache; a fresh machine has none, and compiling
# them costs more than the rest of the start-up. Measure the start a player sees every time
# after the first few: a cache of our own, filled by runs before the counted one. Those runs are
# under valgrind too, since the driver's cache keys on the processor valgrind presents.
export MESA_SHADER_CACHE_DIR="$work/shader-cache"
unset MESA_SHADER_CACHE_DISABLE MESA_GLSL_CACHE_DISABLE
# Two such runs: after one, the second start still compiles some 330 M instructions' worth
# (variants of the shaders the first one cached); the third no longer does.
for warm in 1 2; do
    window valgrind --tool=none "$game" --scene mainmenu --frames 1 --mute \
        --data-dir "$work/menu-warm$warm" >/dev/null 2>&1 || true
done
menu=$(window valgrind --tool=callgrind \
    --callgrind-out-file="$work/menu.%p" "$game" --scene mainmenu --frames 1 --mute \
    --data-dir "$menu_dir" >/dev/null 2>&1 || true
    cat "$work"/menu.* | awk '/^summary:/ {s += $2} END {printf "%.0f\n", s}')

# The whole story, headless, in CPU seconds (user + system) of one run.
story_out="$work/story.out"
mkdir -p "$work/story"
TIMEFORMAT='%U %S'
cpu=$( { time "$game" --headless --autoplay --data-dir "$work/story" >"$story_out" 2>/dev/null || true; } \
    2>&1 | awk '{print $1 + $2}')
story=$(sed -n 's/.*"t":\([0-9.]*\),"event":"story".*/\1/p' "$story_out" | tail -1)
story_x=$(awk -v g="${story:-0}" -v c="$cpu" 'BEGIN {printf "%.0f", (c > 0) ? g / c : 0}')

status=0
over=()
check() {  # name value budget
    if [ "$3" -gt 0 ] && [ "$2" -gt "$3" ]; then
        over+=("\"$1\"")
        status=1
    fi
}
check draw_calls "$draw_calls" "$budget_draw_calls"
check drive_draw_calls "$drive_draw_calls" "$budget_draw_calls"
check menu_start_instr "$menu" "$budget_menu_start_instr"
check headless_instr_per_frame "$headless" "$budget_headless_instr"

printf '{"headless_instr_per_frame":%d,"draw_calls":%d,"meshes":%d,"triangles":%d,"fragments":%d,' \
    "$headless" "$draw_calls" "$meshes" "${triangles:-0}" "${fragments:-0}"
printf '"drive_draw_calls":%d,"drive_triangles":%d,"drive_fragments":%d,' \
    "$drive_draw_calls" "${drive_triangles:-0}" "${drive_fragments:-0}"
printf '"menu_start_instr":%d,' "$menu"
printf '"story_x_real_time":%d,' "$story_x"
printf '"budgets":{"headless_instr_per_frame":%d,"draw_calls":%d,"menu_start_instr":%d},' \
    "$budget_headless_instr" "$budget_draw_calls" "$budget_menu_start_instr"
printf '"over":[%s]}\n' "$(IFS=,; echo "${over[*]}")"
exit $status
