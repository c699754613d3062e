#!/usr/bin/env bash
# Runs the benchmarks of the window, the start-up and the speaker in a virtual
# X display of its own, side by side with two peers measured in the same run:
# a terminal snake game (nsnake, in tmux) and xclock. The subjects take turns,
# round after round, so that a busy machine weighs on all of them alike; each
# figure is printed as the median of the rounds with its ratio to the peers.
#
#   bench/run_window_bench.sh BUILD_DIR [BEFORE_BUILD_DIR]
#
# BUILD_DIR: a build configured with -DCOILIX_BENCH=ON (see bench/README.md).
# BEFORE_BUILD_DIR: another such build (say, of an older commit) measured in
# the same turns, to show before and after side by side.
# ROUNDS (default 3) and SECONDS_PER_FIGURE (default 20) in the
# environment make the run shorter or steadier.
set -euo pipefail

build=$(cd "${1:?usage: run_window_bench.sh BUILD_DIR [BEFORE_BUILD_DIR]}" && pwd)
before=""
if [[ $# -ge 2 ]]; then
    before=$(cd "$2" && pwd)
fi
rounds=${ROUNDS:-3}
seconds=${SECONDS_PER_FIGURE:-20}
nsnake=$(command -v nsnake || echo /usr/games/nsnake)
for tool in Xvfb tmux xclock "$nsnake"; do
    command -v "$tool" >/dev/null || { echo "run_window_bench: $tool is missing" >&2; exit 1; }
done
probe="$build/bench/first_frame_probe"

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
    [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
    tmux -L coilix-bench kill-server 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# 1920 x 1440: fullscreen is 4:3 at six times the screen's rows, and the
# default window has room to open at 960 x 720. -noreset: left alone, Xvfb
# starts afresh whenever its last client leaves (here, after every start
# measured), compiling its keyboard map again among other things, and the
# next client's first requests wait for that; a desktop's display server,
# with clients all along, never does.
Xvfb -displayfd 5 -screen 0 1920x1440x24 -nolisten tcp -noreset 5>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
cd "$work"
# The subjects keep their files (the window's place, the scores) here, not in
# the user's folders: a run left in fullscreen would otherwise open every
# later one fullscreen.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
printf '0 l\n0 l\n0 l\n0 l\n100 p\n' >level5.txt  # a level-5 round; the snake lives > 60 s
printf '0 p\n' >level1.txt                        # a level-1 round that lasts 600 s and more

ticks_per_s=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
peak_rss_mb() { awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
percent() { awk -v t="$1" -v hz="$ticks_per_s" -v s="$2" 'BEGIN {printf "%.3f", 100 * t / hz / s}'; }

# record FIGURE SUBJECT VALUE: one round's value of a figure.
record() { echo "$3" >>"$work/fig.$1.$2"; }

# CPU of the program and of a server process over `seconds`, as percentages
# of one core: "game server".
cpu_pair() {
    local pid=$1 server=$2 g0 s0 g1 s1
    g0=$(cpu_ticks "$pid"); s0=$(cpu_ticks "$server")
    sleep "$seconds"
    g1=$(cpu_ticks "$pid"); s1=$(cpu_ticks "$server")
    echo "$(percent $((g1 - g0)) "$seconds") $(percent $((s1 - s0)) "$seconds")"
}

stop_game() {
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
}

# The window: CPU while a level-5 round plays (a tick, so a changed screen and
# a 50 ms wait, every 50 ms), with the X server's share, and resident memory.
# SOUND=on gives the speaker a device that plays into /dev/null.
measure_coilix() {
    local name=$1 exe=$2 mode=$3 figure=$4 args=() env=(SDL_AUDIODRIVER=none)
    [[ "$mode" == fullscreen* ]] && args+=(--fullscreen)
    [[ "$mode" == *sound ]] && env=(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null)
    rm -rf "$XDG_DATA_HOME"
    env "${env[@]}" "$exe" "${args[@]}" --script level5.txt 2>/dev/null &
    game_pid=$!
    sleep 3
    read -r game server < <(cpu_pair "$game_pid" "$xvfb_pid")
    record "$figure.game" "$name" "$game"
    record "$figure.total" "$name" "$(awk -v a="$game" -v b="$server" 'BEGIN {printf "%.3f", a + b}')"
    record "$figure.rss" "$name" "$(peak_rss_mb "$game_pid")"
    stop_game
}

tmux_cmd() { tmux -L coilix-bench "$@"; }

# The terminal snake playing in tmux: it circles a square, turned every second.
measure_nsnake() {
    tmux_cmd new-session -d -x 80 -y 24 "$nsnake"
    sleep 1
    tmux_cmd send-keys Enter
    local game server
    game=$(pgrep -n -x nsnake)
    server=$(tmux_cmd display-message -p '#{pid}')
    (for _ in $(seq $((seconds + 2))); do
        for key in Down Left Up Right; do
            sleep 0.25; tmux_cmd send-keys "$key" 2>/dev/null || exit 0
        done
    done) &
    local steer=$!
    sleep 1
    read -r g s < <(cpu_pair "$game" "$server")
    kill "$steer" 2>/dev/null || true
    wait "$steer" 2>/dev/null || true
    record play.game nsnake "$g"
    record play.total nsnake "$(awk -v a="$g" -v b="$s" 'BEGIN {printf "%.3f", a + b}')"
    record play.rss nsnake "$(peak_rss_mb "$game")"
    tmux_cmd kill-server 2>/dev/null || true
}

measure_xclock() {
    xclock -update 1 2>/dev/null &
    game_pid=$!
    sleep 1
    read -r g s < <(cpu_pair "$game_pid" "$xvfb_pid")
    record play.game xclock "$g"
    record play.total xclock "$(awk -v a="$g" -v b="$s" 'BEGIN {printf "%.3f", a + b}')"
    record play.rss xclock "$(peak_rss_mb "$game_pid")"
    stop_game
}

# Start to the first picture on screen.
first_frame() {
    local name=$1 window=$2 ms
    shift 2
    rm -rf "$XDG_DATA_HOME"
    ms=$("$probe" --name "$window" "$@" 2>/dev/null | sed -n 's/.*first frame on screen after \([0-9.]*\) ms/\1/p')
    [[ -n "$ms" ]] && record start "$name" "$ms"
}

first_frame_nsnake() {
    local start end
    start=$(now_ms)
    tmux_cmd new-session -d -x 80 -y 24 "$nsnake"
    until tmux_cmd capture-pane -p 2>/dev/null | grep -q 'Main Menu'; do sleep 0.002; done
    end=$(now_ms)
    tmux_cmd kill-server 2>/dev/null || true
    record start nsnake $((end - start))
}

# The machine's floor: the CPU the system charges a thread that only sleeps,
# waking every tick of level 5 (50 ms) or every buffer of sound (5 ms).
cpu_floor() {
    local ms=$1 cpu
    cpu=$("$build/bench/window_bench" sleeps $((seconds * 1000 / ms)) "$ms" |
        sed -n 's/.*CPU \([0-9.]*\) %.*/\1/p')
    [[ -n "$cpu" ]] && record "floor$ms" machine "$cpu"
}

# A whole headless process that plays 600 s of game time.
headless_run() {
    local name=$1 exe=$2 start end
    # The shell's own clock: starting `date` around the run would add two
    # process starts to a figure of a few milliseconds.
    start=$EPOCHREALTIME
    "$exe" --headless --script level1.txt --max-ms 600000
    end=$EPOCHREALTIME
    record headless "$name" "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.1f", (b - a) * 1000}')"
}

subjects=(coilix)
[[ -n "$before" ]] && subjects+=(before)
exe_of() { [[ "$1" == coilix ]] && echo "$build/coilix" || echo "$before/coilix"; }

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
for round in $(seq "$rounds"); do
    echo "== round $round of $rounds"
    for subject in "${subjects[@]}"; do
        first_frame "$subject" Coilix "$(exe_of "$subject")"
    done
    first_frame xclock xclock "$(command -v xclock)"
    first_frame_nsnake
    for _ in 1 2 3; do
        for subject in "${subjects[@]}"; do headless_run "$subject" "$(exe_of "$subject")"; done
    done
    for subject in "${subjects[@]}"; do
        measure_coilix "$subject" "$(exe_of "$subject")" window play
        measure_coilix "$subject+sound" "$(exe_of "$subject")" window+sound play
    done
    measure_nsnake
    measure_xclock
    cpu_floor 50
    cpu_floor 5
    for subject in "${subjects[@]}"; do
        measure_coilix "$subject" "$(exe_of "$subject")" fullscreen full
    done
done

echo "== ticks: 1000 ticks of 50 ms with a changed screen (window_bench), and the kernel's floor"
for subject in "${subjects[@]}"; do
    dir=$build
    [[ "$subject" == before ]] && dir=$before
    echo "-- $subject"
    "$dir/bench/window_bench" frames 1000 50 2>/dev/null || true
done
"$build/bench/window_bench" sleeps 1000 50

echo "== speaker: start-tone call to its first sample"
for subject in "${subjects[@]}"; do
    dir=$build
    [[ "$subject" == before ]] && dir=$before
    echo "-- $subject"
    "$dir/bench/speaker_bench" 2 2>/dev/null | sed -n '/Delay/,$p' || true
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

median() { sort -g "$1" | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
value() { [[ -s "$work/fig.$1.$2" ]] && median "$work/fig.$1.$2" || echo "-"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b}'; }

echo
echo "== medians of $rounds rounds (ratios: Coilix / peer)"
printf '%-44s %9s %9s %9s %9s %10s %10s\n' figure coilix before nsnake xclock "/nsnake" "/xclock"
row() {
    local label=$1 figure=$2 suffix=${3:-} c b n x
    c=$(value "$figure" "coilix$suffix"); b=$(value "$figure" "before$suffix")
    n=$(value "$figure" nsnake); x=$(value "$figure" xclock)
    printf '%-44s %9s %9s %9s %9s %10s %10s\n' "$label" "$c" "$b" "$n" "$x" "$(ratio "$c" "$n")" \
        "$(ratio "$c" "$x")"
}
row "start to the first picture (ms)" start
row "level 5, 960x720, no sound: game (% core)" play.game
row "  game + display server (% core)" play.total
row "level 5, 960x720, sound on: game (% core)" play.game +sound
row "  game + display server (% core)" play.total +sound
row "  resident memory (MB)" play.rss
row "fullscreen 1920x1440: game (% core)" full.game
row "  game + display server (% core)" full.total
row "  resident memory (MB)" full.rss
row "headless, 600 s of game time (ms, whole process)" headless
echo
echo "the machine's floor: a thread that only sleeps (% core, medians of $rounds rounds)"
printf '  %-42s %9s\n' "waking every 50 ms, a level-5 tick" "$(value floor50 machine)"
printf '  %-42s %9s\n' "waking every 5 ms, a buffer of sound" "$(value floor5 machine)"
