#!/usr/bin/env bash
# Runs every benchmark of the window backend in a virtual X display of its own
# and prints the figures. Usage: bench/run_window_bench.sh BUILD_DIR
# (a build configured with -DCOILIX_BENCH=ON; see bench/README.md).
set -euo pipefail

build=$(cd "${1:?usage: run_window_bench.sh BUILD_DIR}" && pwd)
coilix="$build/coilix"
bench="$build/bench"
for tool in Xvfb; do
    command -v "$tool" >/dev/null || { echo "run_window_bench: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
    [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 5 -screen 0 1920x1200x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
cd "$work"

ticks_per_s=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
peak_rss_mb() { awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

# CPU of a running program over `seconds`, as a percentage of one core.
cpu_percent() {
    local pid=$1 seconds=$2 before after
    before=$(cpu_ticks "$pid")
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    awk -v t=$((after - before)) -v hz="$ticks_per_s" -v s="$seconds" \
        'BEGIN {printf "%.2f", 100 * t / hz / s}'
}

echo "== waits: 1000 waits of 50 ms (window_bench)"
"$bench/window_bench" waits 1000 50 2>/dev/null

echo "== first frame on screen after start (5 runs)"
for _ in 1 2 3 4 5; do
    "$bench/first_frame_probe" "$coilix" 2>/dev/null
done

echo "== the main menu waiting for a key"
"$coilix" 2>/dev/null &
game_pid=$!
sleep 3
echo "CPU $(cpu_percent "$game_pid" 20) % of one core over 20 s"
echo "peak resident memory $(peak_rss_mb "$game_pid") MB"
kill "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=""

echo "== a scripted replay of a level-5 round: drawing and a 50 ms wait every tick"
printf '0 l\n0 l\n0 l\n0 l\n100 p\n' >replay.txt
"$coilix" --script replay.txt 2>/dev/null &
game_pid=$!
sleep 4
xvfb_before=$(cpu_ticks "$xvfb_pid")
echo "CPU $(cpu_percent "$game_pid" 20) % of one core over 20 s"
xvfb_after=$(cpu_ticks "$xvfb_pid")
awk -v t=$((xvfb_after - xvfb_before)) -v hz="$ticks_per_s" \
    'BEGIN {printf "(the X server meanwhile: %.2f %% of one core)\n", 100 * t / hz / 20}'
echo "peak resident memory $(peak_rss_mb "$game_pid") MB"
kill "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=""
