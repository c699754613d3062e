#!/usr/bin/env bash
# The Windows build's window under Wine, on an X display of its own: real key
# presses (xdotool), the window captured (ImageMagick) and read back as screen
# pixels, compared with the Linux build's headless screens. Run twice: on a
# bare display, then with a window manager (openbox). The title fills the
# 960 x 720 window at 4:3, L moves the level digit on, F11 covers the whole
# screen with the picture at 4:3 and F11 again gives the window back at its
# size and place, twice over; Q ends the program with status 0.
# usage: tests/windows/check_wine_window.sh COILIX.EXE LINUX_COILIX
set -euo pipefail
exe=$(realpath "${1:?usage: check_wine_window.sh COILIX.EXE LINUX_COILIX}")
linux=$(realpath "${2:?usage: check_wine_window.sh COILIX.EXE LINUX_COILIX}")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_env.sh"

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
manager_pid=""
cleanup() {
    [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null
    stop_wine
    [[ -n "$manager_pid" ]] && kill "$manager_pid" 2>/dev/null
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

SCREEN_SIZE=1920x1200
WINDOW_SIZE=960x720

# An X server of our own; it picks a free display number itself.
exec {ready}<> <(:)
Xvfb -displayfd "$ready" -screen 0 "${SCREEN_SIZE}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 30 -u "$ready" display_number || fail "Xvfb did not start"
export DISPLAY=":$display_number"
start_wine


# The window's place on the screen (of its inside) and size: "X,Y WxH".
window_geometry() {
    xwininfo -id "$window" 2>/dev/null | awk '
        /Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 }
        END { if (w) printf "%s,%s %sx%s\n", x, y, w, h; else print "none" }'
}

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
# Outside the picture, nothing but black bars.
bars = 0
for cy in range(0, h, max(h // 40, 1)):
    for cx in list(range(0, px, max(px // 8, 1))) + list(range(px + pw, w, max(px // 8, 1))):
        bars += pixels[3 * (cy * w + cx):3 * (cy * w + cx) + 3] != b"\0\0\0"
print(differing + bars, decisive)
' "$@"
}

# Only anti-aliased edges may differ, and none should at the centres; the
# pixels that tell the expected screen from the other (the level digit: a
# few dozen) must all be right.
MOST_DIFFERING_PIXELS=64
# Waits for the window to be at the given size (and place, when one is
# given) and to show the expected screen.
wait_for_screen() {
    local expected=$1 other=$2 size=$3 place=${4:-} differing="?" decisive="?"
    for _ in $(seq 100); do
        local seen
        seen=$(seen_difference size)
        if [[ "$seen" == 0x0 ]]; then
            # A window that went (one made again as the renderer starts): the
            # one of that name now.
            window=$(xdotool search --name '^Coilix$' 2>/dev/null | tail -n 1) || true
        elif [[ "$seen" == "$size" && (-z "$place" || "$(window_geometry)" == "$place $size") ]]; then
            read -r differing decisive < <(seen_difference "$expected" "$other")
            ((differing <= MOST_DIFFERING_PIXELS && decisive == 0)) && return 0
        fi
        sleep 0.2
    done
    echo "last seen: $(window_geometry), $differing pixels differ, $decisive of them" \
        "where the screens differ" >&2
    return 1
}

# Gives the window fixed size hints (minimum = maximum = W x H), as Wine's X
# driver does for a frameless window that does not cover the screen. A window
# manager reading them while the window switches to fullscreen keeps it at
# that size: the fault to be recovered from, brought about on purpose.
pin_window_size() {
    python3 - "$window" "$1" "$2" <<'PY'
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
class SizeHints(ctypes.Structure):
    _fields_ = [("flags", ctypes.c_long)] + [(name, ctypes.c_int) for name in (
        "x", "y", "width", "height", "min_width", "min_height", "max_width", "max_height",
        "width_inc", "height_inc", "min_aspect_x", "min_aspect_y", "max_aspect_x",
        "max_aspect_y", "base_width", "base_height", "win_gravity")]
P_POSITION, P_MIN_SIZE, P_MAX_SIZE, P_WIN_GRAVITY, STATIC_GRAVITY = 4, 16, 32, 512, 10
x11.XOpenDisplay.restype = ctypes.c_void_p
display = ctypes.c_void_p(x11.XOpenDisplay(None))
if not display:
    sys.exit("cannot open the display")
w, h = int(sys.argv[2]), int(sys.argv[3])
hints = SizeHints(flags=P_POSITION | P_MIN_SIZE | P_MAX_SIZE | P_WIN_GRAVITY, min_width=w,
                  min_height=h, max_width=w, max_height=h, win_gravity=STATIC_GRAVITY)
x11.XSetWMNormalHints(display, ctypes.c_ulong(int(sys.argv[1])), ctypes.byref(hints))
x11.XSync(display, 0)
PY
}

# One run of the game on the display as it is: title, L, F11 rounds, Q.
# With a window manager, the first fullscreen also meets the size pinned on
# it half way, and must come back over the whole screen.
check_game() {
    local with_manager=$1 what=$2
    # The player's settings and window state stay out of the test; no sound card.
    rm -rf "$work/game"
    mkdir -p "$work/game"
    (cd "$work/game" && SDL_AUDIODRIVER=dummy exec wine "$exe" --remember-window no \
        >"$work/stdout.txt" 2>"$work/stderr.txt") &
    game_pid=$!

    window=$(timeout 60 xdotool search --sync --name '^Coilix$' 2>/dev/null | head -n 1) ||
        fail "$what: no window named Coilix appeared"

    wait_for_screen "$work/title.raw" "$work/level.raw" "$WINDOW_SIZE" ||
        fail "$what: the title never filled the $WINDOW_SIZE window"
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key l
    wait_for_screen "$work/level.raw" "$work/title.raw" "$WINDOW_SIZE" ||
        fail "$what: the title did not show the next level after L"

    local place
    place=$(window_geometry)
    place=${place%% *}
    local round
    for round in 1 2; do
        xdotool key F11
        wait_for_screen "$work/level.raw" "$work/title.raw" "$SCREEN_SIZE" "0,0" ||
            fail "$what: F11 (round $round) did not cover the screen with the picture at 4:3"
        if [[ "$with_manager" == yes && "$round" == 1 ]]; then
            pin_window_size "${WINDOW_SIZE%x*}" "${WINDOW_SIZE#*x}"
            sleep 1
            wait_for_screen "$work/level.raw" "$work/title.raw" "$SCREEN_SIZE" "0,0" ||
                fail "$what: fullscreen left short by the window manager stayed short"
        fi
        xdotool key F11
        wait_for_screen "$work/level.raw" "$work/title.raw" "$WINDOW_SIZE" "$place" ||
            fail "$what: F11 (round $round) did not give back the $WINDOW_SIZE window at $place"
    done
    xdotool key q

    local status=""
    for _ in $(seq 100); do
        if ! kill -0 "$game_pid" 2>/dev/null; then
            status=0
            wait "$game_pid" || status=$?
            break
        fi
        sleep 0.2
    done
    [[ -n "$status" ]] || fail "$what: the program did not end after Q"
    game_pid=""
    [[ "$status" == 0 ]] || fail "$what: the program ended with status $status: $(cat "$work/stderr.txt")"
}

check_game no "without a window manager"

# The window manager's own check window on the root says it is ready.
openbox >/dev/null 2>&1 &
manager_pid=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || fail "openbox did not start"
check_game yes "with a window manager"
echo "Windows build's window under Wine: all checks pass"
