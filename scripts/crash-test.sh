#!/usr/bin/env bash
# Kills the game with SIGKILL at random moments and checks that nothing the player had is lost:
# during `save new` over a valid save file, during `prefs set` over a store with keys, and
# during a headless autoplay. After each kill the save file must dump (old or new content,
# never broken) and the store must list every key it had (old or new value).
#
#   scripts/crash-test.sh [KILLS]     (default 1000, split evenly over the three)
#
# FARELINE_BIN picks the program (default build/fareline). Prints the tally; exits 1 on any loss.
set -uo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${FARELINE_BIN:-build/fareline}")
kills=${1:-1000}
[ -x "$bin" ] || { echo "crash-test: no program at $bin (build first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

lost=0
landed=0
now_us() { echo $(($(date +%s%N) / 1000)); }
random_below() { echo $(((RANDOM * 32768 + RANDOM) % ($1 > 0 ? $1 : 1))); }
# Starts the command in the background, kills it after a random part of `span_us`, and counts
# the kill when it caught the process still running.
kill_during() {
    local span_us=$1
    shift
    "$@" >/dev/null 2>&1 &
    local pid=$!
    local wait_us
    wait_us=$(random_below "$span_us")
    sleep "$(printf '%d.%06d' $((wait_us / 1000000)) $((wait_us % 1000000)))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ $? -eq 137 ] && landed=$((landed + 1))
}
span_of() {
    local t0
    t0=$(now_us)
    "$@" >/dev/null 2>&1
    echo $(($(now_us) - t0 + 2000))
}
fail() {
    echo "crash-test: LOSS: $*" >&2
    lost=$((lost + 1))
}

per=$((kills / 3))
save_kills=$((kills - 2 * per))

# --- save new over a valid file ---------------------------------------------------------------
save="$work/save/Fareline.dat"
mkdir -p "$work/save"
old="tests/data/savefile/four_taxis.dat"
old_dump=$("$bin" save dump "$old")
"$bin" save new "$save"
new_dump=$("$bin" save dump "$save")
[ "$old_dump" != "$new_dump" ] || { echo "crash-test: old and new save files are alike" >&2; exit 2; }
span=$(span_of "$bin" save new "$work/save/calibrate.dat")
rm -f "$work/save/calibrate.dat"
saw_old=0 saw_new=0 temporaries=0
for ((i = 0; i < save_kills; i++)); do
    cp "$old" "$save"
    kill_during "$span" "$bin" save new "$save"
    dump=$("$bin" save dump "$save" 2>&1)
    if [ "$dump" = "$old_dump" ]; then
        saw_old=$((saw_old + 1))
    elif [ "$dump" = "$new_dump" ]; then
        saw_new=$((saw_new + 1))
    else
        fail "save file broken after kill $i: $dump"
    fi
    ls "$work/save" | grep -q '\.tmp' && temporaries=$((temporaries + 1))
done
"$bin" save new "$save"
left=$(ls "$work/save" | grep -c '\.tmp')
[ "$left" -eq 0 ] || fail "$left temporary file(s) still there after the next save"

# --- prefs set over a store with keys ---------------------------------------------------------
dd="$work/prefs"
declare -A want
for k in 0 1 2 3 4 5 6 7 8 9; do
    "$bin" prefs set "Key$k" "$k" --data-dir "$dd" >/dev/null
    want[Key$k]=$k
done
span=$(span_of "$bin" prefs set Calibrate 1 --data-dir "$dd")
store_ok=0
for ((i = 0; i < per; i++)); do
    key="Key$((i % 10))"
    value=$((1000 + i))
    kill_during "$span" "$bin" prefs set "$key" "$value" --data-dir "$dd"
    if ! listing=$("$bin" prefs list --data-dir "$dd" 2>&1); then
        fail "store does not list after kill $i: $listing"
        continue
    fi
    ok=1
    for k in "${!want[@]}"; do
        got=$(printf '%s\n' "$listing" | sed -n "s/^  \"$k\": \\(-\\?[0-9]*\\),\\?$/\\1/p")
        if [ "$k" = "$key" ] && [ "$got" = "$value" ]; then
            want[$k]=$value
        elif [ "$got" != "${want[$k]}" ]; then
            fail "after kill $i $k reads '$got', expected ${want[$k]} (or $value)"
            ok=0
        fi
    done
    ls "$dd" | grep -q corrupt && { fail "store set aside after kill $i"; ok=0; }
    store_ok=$((store_ok + ok))
done

# --- headless autoplay ------------------------------------------------------------------------
dd="$work/play"
span=$(span_of "$bin" --headless --autoplay --data-dir "$dd")
keys_before=$("$bin" prefs list --data-dir "$dd" | grep -o '^  "[^"]*"' | sort)
[ -n "$keys_before" ] || { echo "crash-test: the story left no keys" >&2; exit 2; }
play_ok=0
for ((i = 0; i < per; i++)); do
    kill_during "$span" "$bin" --headless --autoplay --data-dir "$dd"
    if ! listing=$("$bin" prefs list --data-dir "$dd" 2>&1); then
        fail "store does not list after autoplay kill $i: $listing"
        continue
    fi
    keys_now=$(printf '%s\n' "$listing" | grep -o '^  "[^"]*"' | sort)
    missing=$(comm -23 <(printf '%s\n' "$keys_before") <(printf '%s\n' "$keys_now"))
    ok=1
    [ -z "$missing" ] || { fail "keys gone after autoplay kill $i: $missing"; ok=0; }
    ls "$dd" | grep -q corrupt && { fail "store set aside after autoplay kill $i"; ok=0; }
    if [ -e "$dd/Fareline.dat" ] && ! "$bin" save dump "$dd/Fareline.dat" >/dev/null 2>&1; then
        fail "save file broken after autoplay kill $i"
        ok=0
    fi
    keys_before=$keys_now
    play_ok=$((play_ok + ok))
done

total=$((save_kills + 2 * per))
echo "crash-test: $total kills ($landed caught the program running): save new $save_kills" \
    "(old file $saw_old, new file $saw_new, broken $((save_kills - saw_old - saw_new));" \
    "temporary file left by $temporaries kills, left after the next save $left)," \
    "prefs set $per (store intact $store_ok), autoplay $per (store and save intact $play_ok);" \
    "losses $lost"
[ "$lost" -eq 0 ]
