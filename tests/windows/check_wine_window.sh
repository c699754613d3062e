#!/usr/bin/env bash
# The Windows build's window under Wine, on an X display of its own: real key
# presses (xdotool), the window captured (ImageMagick) and read back as screen
# pixels, compared with the Linux build's headless screens. The title fills
# the 960 x 720 window at 4:3, L moves the level digit on, Q ends the program
# with status 0.
# usage: tests/windows/check_wine_window.sh COILIX.EXE LINUX_COILIX
set -euo pipefail
exe=$(realpath "${1:?usage: check_wine_window.sh COILIX.EXE LINUX_COILIX}")
linux=$(realpath "${2:?usage: check_wine_window.sh COILIX.EXE LINUX_COILIX}")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_env.sh"

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
    [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null
    stop_wine
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# What the window must show, from the Linux build: the title, and the title
# after L has moved on to the next level.
(cd "$work" && : >none.keys && printf '0 l\n' >level.keys &&
    "$linux" --headless --script none.keys --end-shot title.raw &&
    "$linux" --headless --script level.keys --end-shot level.raw)
cmp -s "$work/title.raw" "$work/level.raw" && fail "L does not change the title screen"

# An X server of our own; it picks a free display number itself.
exec {ready}<> <(:)
Xvfb -displayfd "$ready" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 30 -u "$ready" display_number || fail "Xvfb did not start"
export DISPLAY=":$display_number"
start_wine

# The player's settings and window state stay out of the test; no sound card.
mkdir -p "$work/game"
(cd "$work/game" && SDL_AUDIODRIVER=dummy exec wine "$exe" --remember-window no \
    >"$work/stdout.txt" 2>"$work/stderr.txt") &
game_pid=$!

window=$(timeout 60 xdotool search --sync --name '^Coilix$' 2>/dev/null | head -n 1) ||
    fail "no window named Coilix appeared"

# How many screen pixels of the window differ from the expected screen (the
# colour at the centre of each screen pixel, nearest of the four, inside the
# 4:3 picture centred in the window), and how many of them are pixels where
# the other screen differs from the expected one: "size" prints the window's
# size instead.
seen_difference() {
    timeout 10 import -window "$window" -depth 8 ppm:- 2>/dev/null |
        python3 -c '
import re, sys
data = sys.stdin.buffer.read()
header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
w, h = (int(header[1]), int(header[2])) if header else (0, 0)
pixels = data[header.end():] if header else b""
if len(pixels) < w * h * 3:
    # No capture (the window is not there yet, or went): nothing matches.
    print("0x0" if sys.argv[1] == "size" else "64000 64000")
    sys.exit()
if sys.argv[1] == "size":
    print(f"{w}x{h}")
    sys.exit()
expected = open(sys.argv[1], "rb").read()
other = open(sys.argv[2], "rb").read()
pw, ph = (h * 4 // 3, h) if w * 3 > h * 4 else (w, w * 3 // 4)
px, py = (w - pw) // 2, (h - ph) // 2
palette = [(0, 0, 0), (0, 170, 0), (170, 0, 0), (170, 85, 0)]
differing = decisive = 0
for y in range(200):
    cy = py + (2 * y + 1) * ph // 400
    for x in range(320):
        cx = px + (2 * x + 1) * pw // 640
        r, g, b = pixels[3 * (cy * w + cx):3 * (cy * w + cx) + 3]
        colour = min(range(4), key=lambda c: sum((v - p) ** 2 for v, p in zip((r, g, b), palette[c])))
        wrong = colour != expected[y * 320 + x]
        differing += wrong
        decisive += wrong and other[y * 320 + x] != expected[y * 320 + x]
print(differing, decisive)
' "$@"
}

# Only anti-aliased edges may differ, and none should at the centres; the
# pixels that tell the expected screen from the other (the level digit: a
# few dozen) must all be right.
MOST_DIFFERING_PIXELS=64
wait_for_screen() {
    local expected=$1 other=$2 differing="?" decisive="?"
    for _ in $(seq 100); do
        local size
        size=$(seen_difference size)
        if [[ "$size" == 0x0 ]]; then
            # A window that went (one made again as the renderer starts): the
            # one of that name now.
            window=$(xdotool search --name '^Coilix$' 2>/dev/null | tail -n 1) || true
        elif [[ "$size" == 960x720 ]]; then
            read -r differing decisive < <(seen_difference "$expected" "$other")
            ((differing <= MOST_DIFFERING_PIXELS && decisive == 0)) && return 0
        fi
        sleep 0.2
    done
    echo "last seen: $(seen_difference size), $differing pixels differ, $decisive of them" \
        "where the screens differ" >&2
    return 1
}

wait_for_screen "$work/title.raw" "$work/level.raw" || fail "the title never filled the 960 x 720 window"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key l
wait_for_screen "$work/level.raw" "$work/title.raw" || fail "the title did not show the next level after L"
xdotool key q

status=""
for _ in $(seq 100); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
        status=0
        wait "$game_pid" || status=$?
        break
    fi
    sleep 0.2
done
game_pid_was=$game_pid
game_pid=""
[[ -n "$status" ]] || { game_pid=$game_pid_was; fail "the program did not end after Q"; }
[[ "$status" == 0 ]] || fail "the program ended with status $status: $(cat "$work/stderr.txt")"
echo "Windows build's window under Wine: all checks pass"
