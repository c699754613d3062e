"""The program's icon: the coiled snake of the title screen, its head raised and facing
the player, in the game's four colours on a transparent background.

The three smallest sizes are drawn pixel by pixel, since a drawing scaled down to them
loses the eyes in the coils; from 48 up the picture is drawn from shapes at each size,
with the outline, the scales on the back and the slit pupils as thick as the size allows.
"""

import math

from make_art import BLACK, BROWN, GREEN, RED, Body, Canvas, disc, ellipse, ring, thick_line

# The icon's fifth colour: a pixel the desktop's background shows through.
TRANSPARENT = 4

# The sizes desktops ask for.
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]
# The further sizes a browser asks a web app for, to install it and show its splash.
WEB_ICON_SIZES = [192, 512]

GRID_COLOURS = {".": TRANSPARENT, "k": BLACK, "g": GREEN, "r": RED, "b": BROWN}

ICON_16 = [
    "................",
    ".....rrrrrr.....",
    "....rggggggr....",
    "...rgbrggbrgr...",
    "...rgbrggbrgr...",
    "...rggggggggr...",
    "....rgrrrrgrr...",
    "...rrrrrrrrggr..",
    "..rggggggggrggr.",
    ".rgggrrrrrggrggr",
    ".rggrggggrgrgggr",
    ".rggrgrrgrgrgggr",
    ".rgggrrggrgggggr",
    ".rggggggrggggggr",
    "..rggggggggggrr.",
    "...rrrrrrrrrr...",
]

ICON_24 = [
    ".........rrrrrrr........",
    ".......rrgggggggrr......",
    "......rgrrrgggrrrgr.....",
    ".....rgrbrbrgrbrbrgr....",
    ".....rgrbrbrgrbrbrgr....",
    ".....rggrrrgggrrrggr....",
    "......rgrgggggggrgr.....",
    "......rggrrrrrrrgggr....",
    ".......rggggrggggrgr....",
    "........rrggrggrrgggr...",
    ".........rrrrrrggggggr..",
    "......rrrggrrrrrrgggggr.",
    ".....rgggggggggrkrggggr.",
    "....rgggggggggggrkrgggr.",
    "...rgggggggggggggrrgggr.",
    "...rggggrrrrrggggrrgggr.",
    "...rgggrrgggrrgggrggggr.",
    "...rgggrrggggggggrggggr.",
    "...rggggrrgggggrrggggr..",
    "...rggggggrrrrrggggggr..",
    "....rgggggggggggggggr...",
    ".....rgggggggggggggr....",
    "......rrgggggggggrr.....",
    "........rrrrrrrrr.......",
]

ICON_32 = [
    "................................",
    "................................",
    ".............rrrrrrr............",
    "...........rrgggggggrr..........",
    "..........rgggggggggggr.........",
    ".........rgrrrgggggrrrgr........",
    "........rgrbrbrgggrbrbrgr.......",
    "........rrbbrbbrgrbbrbbrr.......",
    ".......rggrbrbrgggrbrbrggr......",
    "........rggrrrgggggrrrggr.......",
    "........rgggggggggggggggr.......",
    ".........rggrgggggggrggr........",
    "..........rggrrrrrrrggrgrr......",
    "...........rrgggrgggrrggggr.....",
    ".............rrrrrrrgggggggr....",
    "............rrrrrkrgggggggggr...",
    ".........rrrgggrrrrrrrgggggggr..",
    ".......rrggggggggggrrkrrgggggr..",
    "......rggggggggggggggrkkrggggr..",
    ".....rggggggggggggggggrkrggggr..",
    ".....rggggggggggggggggrkrggggr..",
    "....rggggggrrrrrrgggggrkrggggr..",
    "....rgggggrkrggrkrgggggrrggggr..",
    "....rggggrkrgggrrrggggrrgggggr..",
    "....rggggrkrggggggggggrrgggggr..",
    "....rgggggrrgggggggggrrgggggr...",
    "....rggggggrrrgggggrrrggggggr...",
    ".....rggggggggrrrrrggggggggr....",
    ".....rggggggggggggggggggggr.....",
    "......rrgggggggggggggggggr......",
    "........rgggggggggggggggr.......",
    ".........rrrrrrrrrrrrrrr........",
]

ICON_GRIDS = {16: ICON_16, 24: ICON_24, 32: ICON_32}


def icon_from_grid(grid):
    size = len(grid)
    icon = Canvas(size, size, TRANSPARENT)
    for y, row in enumerate(grid):
        if len(row) != size:
            raise SystemExit(f"icon grid {size}: row {y} is {len(row)} pixels wide")
        for x, c in enumerate(row):
            icon.set(x, y, GRID_COLOURS[c])
    return icon


def coil_path(size):
    """The centre line from the tip of the tail, in the middle of the coil, out round
    one and a half turns (the coil seen at a slant, so flattened) and up the neck to the
    back of the head."""
    cx, cy, slant = 0.46, 0.685, 0.66
    inner_r, outer_r = 0.04, 0.35
    sweep = 1.6 * 2 * math.pi
    steps = 48
    points = []
    for k in range(steps + 1):
        r = inner_r + (outer_r - inner_r) * k / steps
        a = sweep * k / steps - sweep
        points.append((cx + r * math.cos(a), cy - r * math.sin(a) * slant))
    points += [(0.83, 0.58), (0.76, 0.46), (0.60, 0.40)]
    return [(x * size, y * size) for (x, y) in points]


def scale_pattern(size):
    """The diamond on the back, larger on larger icons."""
    if size >= 512:
        return ["......##......", ".....#..#.....", "....#....#....", "...#......#...",
                "..#........#..", ".#..........#.", "#............#", "#............#",
                ".#..........#.", "..#........#..", "...#......#...", "....#....#....",
                ".....#..#.....", "......##......"]
    if size >= 192:
        return ["...##...", "..#..#..", ".#....#.", "#......#",
                "#......#", ".#....#.", "..#..#..", "...##..."]
    if size >= 128:
        return ["..#..", ".#.#.", "#...#", ".#.#.", "..#.."]
    return [".#.", "#.#", ".#."]


def draw_icon(size):
    icon = Canvas(size, size, TRANSPARENT)
    u = lambda v: v * size  # noqa: E731
    line_px = max(1.0, size / 64)
    body = Body(coil_path(size), 0.07 * size, taper_len=0.45 * size)
    # The outline is one pixel outside the body, and as much again inside it as the
    # size leaves room for.
    inner_line_px = line_px - 1
    for (x, y), (s, _, d) in body.fill.items():
        icon.set(x, y, RED if d > body.radius_at(s) - inner_line_px else GREEN)
    icon.paint(body.edge, RED)
    s = body.taper_len * 0.5
    while s < body.total - 0.1 * size:
        body.stamp(icon, s, 0, scale_pattern(size))
        s += 0.09 * size
    # The head, raised over the coil and facing the player as on the title screen.
    hx, hy = 0.50, 0.25
    head = ellipse(u(hx), u(hy), u(0.25), u(0.18))
    outline = ring(head, eight=False)
    if line_px > 1:
        outline |= ring(outline | head, eight=False)
    icon.paint(outline, RED)
    icon.paint(head, GREEN)
    for side in (-1, 1):
        ex, ey = hx + side * 0.12, hy - 0.03
        eye = ellipse(u(ex), u(ey), u(0.075), u(0.065))
        icon.paint(ring(eye, eight=False), RED)
        icon.paint(eye, BROWN)
        icon.paint(ellipse(u(ex), u(ey), max(0.5, u(0.015)), u(0.045)), RED)
    # The smile, and the forked tongue hanging over the coil.
    pen_px = line_px * 0.6
    for x in range(int(u(hx - 0.12)), int(u(hx + 0.12)) + 1):
        v = (x - u(hx)) / u(0.12)
        icon.paint(disc(x, u(hy + 0.08 + 0.03 * (1 - v * v)), pen_px), RED)
    fork_x, fork_y = u(hx), u(hy + 0.22)
    icon.paint(thick_line(u(hx), u(hy + 0.11), fork_x, fork_y, pen_px), RED)
    for side in (-1, 1):
        icon.paint(thick_line(fork_x, fork_y, u(hx + side * 0.04), u(hy + 0.27), pen_px), RED)
    fill_pockets(icon)
    return icon


def fill_pockets(icon):
    """Paints black the background shut in between the coils: in the shade of the body
    it is dark on any desktop, and specks of the desktop there would read as holes."""
    size = icon.width
    outside = set()
    stack = [(x, y) for x in range(size) for y in (0, size - 1)]
    stack += [(x, y) for y in range(size) for x in (0, size - 1)]
    while stack:
        x, y = stack.pop()
        if (x, y) in outside or not icon.inside(x, y) or icon.get(x, y) != TRANSPARENT:
            continue
        outside.add((x, y))
        stack += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
    for y in range(size):
        for x in range(size):
            if icon.get(x, y) == TRANSPARENT and (x, y) not in outside:
                icon.set(x, y, BLACK)


def make_icon(size):
    if size in ICON_GRIDS:
        return icon_from_grid(ICON_GRIDS[size])
    return draw_icon(size)
