#!/usr/bin/env python3
"""Draws every picture of Coilix and writes them as 4-colour PNG files into assets/.

    python3 tools/art/make_art.py [--preview DIR]

The pictures are drawn from geometric shapes and hand-made bitmaps, so they can be changed
and rebuilt at will. --preview also writes 4x enlarged RGB copies for looking at them.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import glyphs  # noqa: E402
import png4  # noqa: E402

BLACK, GREEN, RED, BROWN = 0, 1, 2, 3

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

# Where the program cuts and puts the parts of the face.
HEAD_RECT = (204, 50, 284, 127)  # saved at start-up, replayed by the victory screen
EYE_RECT = (238, 61, 265, 78)  # the wink frames go here
VICTORY_SIZE = (80, 78)


class Canvas:
    def __init__(self, width, height, colour=BLACK):
        self.width = width
        self.height = height
        self.pixels = bytearray([colour]) * (width * height)

    def inside(self, x, y):
        return 0 <= x < self.width and 0 <= y < self.height

    def get(self, x, y):
        return self.pixels[y * self.width + x]

    def set(self, x, y, colour):
        if self.inside(x, y):
            self.pixels[y * self.width + x] = colour

    def fill_rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, colour)

    def paint(self, mask, colour):
        for (x, y) in mask:
            self.set(x, y, colour)

    def cut(self, x0, y0, x1, y1):
        part = Canvas(x1 - x0 + 1, y1 - y0 + 1)
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                part.set(x - x0, y - y0, self.get(x, y))
        return part

    def save(self, name, preview_dir=None):
        png4.write_png(os.path.join(ASSETS, name), self.width, self.height, self.pixels)
        if preview_dir:
            scale = 4 if self.width > 100 else 8
            png4.write_preview(os.path.join(preview_dir, name), self.width, self.height,
                               self.pixels, scale)


# ---------------------------------------------------------------------------------------
# Masks: sets of (x, y) pixels, combined with set operations.

def ellipse(cx, cy, rx, ry):
    """Pixels whose centres lie inside the ellipse; centres may be at half pixels."""
    mask = set()
    for y in range(int(math.floor(cy - ry)) - 1, int(math.ceil(cy + ry)) + 2):
        for x in range(int(math.floor(cx - rx)) - 1, int(math.ceil(cx + rx)) + 2):
            if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                mask.add((x, y))
    return mask


def rect(x0, y0, x1, y1):
    return {(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)}


def polygon(points):
    """Even-odd scan fill of a polygon, sampled at pixel centres."""
    mask = set()
    ys = [p[1] for p in points]
    for y in range(int(math.floor(min(ys))), int(math.ceil(max(ys))) + 1):
        yc = y
        crossings = []
        for i in range(len(points)):
            (x0, y0), (x1, y1) = points[i], points[(i + 1) % len(points)]
            if (y0 <= yc < y1) or (y1 <= yc < y0):
                crossings.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
        crossings.sort()
        for a, b in zip(crossings[0::2], crossings[1::2]):
            for x in range(int(math.ceil(a - 0.5)), int(math.floor(b - 0.5)) + 1):
                mask.add((x, y))
    return mask


def thick_line(x0, y0, x1, y1, radius):
    mask = set()
    length = math.hypot(x1 - x0, y1 - y0)
    steps = max(1, int(length * 2))
    for i in range(steps + 1):
        t = i / steps
        mask |= disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, radius)
    return mask


_DISCS = {}


def disc(cx, cy, radius):
    key = (round(cx * 4) / 4, round(cy * 4) / 4, radius)
    if key not in _DISCS:
        _DISCS[key] = frozenset(ellipse(key[0], key[1], radius, radius))
    return _DISCS[key]


def ring(mask, eight=True):
    """The pixels just outside a mask: its one-pixel outline."""
    steps = [(1, 0), (-1, 0), (0, 1), (0, -1)]
    if eight:
        steps += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
    out = set()
    for (x, y) in mask:
        for dx, dy in steps:
            p = (x + dx, y + dy)
            if p not in mask:
                out.add(p)
    return out


def shift(mask, dx, dy):
    return {(x + dx, y + dy) for (x, y) in mask}


def mirror(mask, axis2):
    """Mirror left-right about x = axis2 / 2."""
    return {(axis2 - x, y) for (x, y) in mask}


def bitmap(x, y, rows, mark="#"):
    return {(x + dx, y + dy) for dy, row in enumerate(rows) for dx, c in enumerate(row)
            if c == mark}


# ---------------------------------------------------------------------------------------
# The sprite strip: exactly the pixels the game's field is made of.

SPRITES = [
    "..2.. 2.2.2 22222 .222. 22.22",  # mongoose
    ".3... 3333. .3333 .3333 33.33",  # rabbit
    "..... ....1 ..111 ..111 .1111",  # bend SE
    "..... 1.... 111.. 111.. 1111.",  # bend SW
    ".1111 ..111 ..111 ....1 .....",  # bend NE
    "1111. 111.. 111.. 1.... .....",  # bend NW
    "..... 11111 11111 11111 .....",  # body across
    ".111. .111. .111. .111. .111.",  # body up and down
    "..1.. .111. 11111 12121 11111",  # head up
    "111.. 1211. 11111 1211. 111..",  # head right
    "11111 12121 11111 .111. ..1..",  # head down
    "..111 .1121 11111 .1121 ..111",  # head left
    ".111. .111. .111. ..1.. ..1..",  # tail up
    "..... ..111 11111 ..111 .....",  # tail right
    "..1.. ..1.. .111. .111. .111.",  # tail down
    "..... 111.. 11111 111.. .....",  # tail left
    ".222. 22222 22222 22222 .222.",  # hole with its mongoose at home
    ".333. 33.33 3...3 33.33 .333.",  # empty hole
]


def make_sprite_strip():
    strip = Canvas(90, 5)
    for n, text in enumerate(SPRITES):
        for y, row in enumerate(text.split()):
            for x, c in enumerate(row):
                strip.set(5 * n + x, y, 0 if c == "." else int(c))
    return strip


# ---------------------------------------------------------------------------------------
# The snake's body: a thick stroke along a smooth path, green, edged and speckled in red.
# Later parts of the path lie over earlier ones, so the loop crosses over itself.

def catmull_rom(points, per_unit=2.0):
    samples = []
    pts = [points[0]] + list(points) + [points[-1]]
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        n = max(2, int(math.hypot(p2[0] - p1[0], p2[1] - p1[1]) * per_unit))
        for k in range(n):
            t = k / n
            t2, t3 = t * t, t * t * t
            x = 0.5 * (2 * p1[0] + (-p0[0] + p2[0]) * t + (2 * p0[0] - 5 * p1[0] + 4 * p2[0] - p3[0]) * t2
                       + (-p0[0] + 3 * p1[0] - 3 * p2[0] + p3[0]) * t3)
            y = 0.5 * (2 * p1[1] + (-p0[1] + p2[1]) * t + (2 * p0[1] - 5 * p1[1] + 4 * p2[1] - p3[1]) * t2
                       + (-p0[1] + 3 * p1[1] - 3 * p2[1] + p3[1]) * t3)
            samples.append((x, y))
    samples.append(points[-1])
    # arc length of each sample
    out = []
    s = 0.0
    for i, (x, y) in enumerate(samples):
        if i:
            s += math.hypot(x - samples[i - 1][0], y - samples[i - 1][1])
        out.append((x, y, s))
    return out


class Body:
    """A stroked path; remembers for each pixel which part of the path shows there."""

    def __init__(self, points, radius, taper_len=0.0):
        self.samples = catmull_rom(points, per_unit=1.0)
        self.radius = radius
        self.taper_len = taper_len
        self.total = self.samples[-1][2]
        window = 2.6 * radius
        # Every pixel within reach of each short piece of the centre line, with the arc
        # length of its nearest point there and its distance from it.
        near = {}
        for i in range(len(self.samples) - 1):
            x0, y0, s0 = self.samples[i]
            x1, y1, s1 = self.samples[i + 1]
            seg = s1 - s0 or 1e-9
            reach = max(self.radius_at(s0), self.radius_at(s1))
            for py in range(int(math.floor(min(y0, y1) - reach)), int(math.ceil(max(y0, y1) + reach)) + 1):
                for px in range(int(math.floor(min(x0, x1) - reach)), int(math.ceil(max(x0, x1) + reach)) + 1):
                    t = ((px - x0) * (x1 - x0) + (py - y0) * (y1 - y0)) / (seg * seg)
                    t = min(1.0, max(0.0, t))
                    qx, qy = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
                    d = math.hypot(px - qx, py - qy)
                    s = s0 + seg * t
                    if d <= self.radius_at(s):
                        near.setdefault((px, py), []).append((s, d, qx, qy, x1 - x0, y1 - y0))
        # Where the path crosses itself the later part lies on top.
        self.fill = {}  # pixel -> (arc length, signed offset, distance)
        for p, cands in near.items():
            top = max(c[0] for c in cands)
            best = min((c for c in cands if c[0] >= top - window), key=lambda c: c[1])
            s, d, qx, qy, tx, ty = best
            n = math.hypot(tx, ty) or 1.0
            offset = ((p[0] - qx) * -ty + (p[1] - qy) * tx) / n
            self.fill[p] = (s, offset, d)
        # The red edge: pixels next to the body that are outside it or under it.
        self.edge = set()
        for (x, y), (s, _, _) in self.fill.items():
            for q in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                other = self.fill.get(q)
                if other is None or s - other[0] > window:
                    self.edge.add(q)

    def radius_at(self, s):
        if self.taper_len and s < self.taper_len:
            return max(1.0, self.radius * (0.25 + 0.75 * math.sqrt(s / self.taper_len)))
        return self.radius

    def draw(self, canvas, speckle=True):
        for (x, y) in self.fill:
            canvas.set(x, y, GREEN)
        canvas.paint(self.edge, RED)
        if speckle:
            self.draw_speckles(canvas)

    def point_at(self, s):
        """The centre line's point and unit tangent at arc length s."""
        lo, hi = 0, len(self.samples) - 1
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if self.samples[mid][2] <= s:
                lo = mid
            else:
                hi = mid
        x0, y0, s0 = self.samples[lo]
        x1, y1, s1 = self.samples[hi]
        t = (s - s0) / ((s1 - s0) or 1e-9)
        n = math.hypot(x1 - x0, y1 - y0) or 1.0
        return x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, (x1 - x0) / n, (y1 - y0) / n

    def stamp(self, canvas, s, offset, rows):
        """Puts a small red pattern on the body, centred at arc length s and the given
        distance beside the centre line, where that part of the body is on top."""
        x, y, tx, ty = self.point_at(s)
        h, w = len(rows), len(rows[0])
        cx, cy = x - ty * offset, y + tx * offset
        x0, y0 = int(round(cx - (w - 1) / 2)), int(round(cy - (h - 1) / 2))
        marks = bitmap(x0, y0, rows)
        r = self.radius_at(s)
        for p in marks:
            f = self.fill.get(p)
            if f is None or abs(f[0] - s) > r or f[2] > r - 1.5:
                return
        canvas.paint(marks, RED)

    def draw_speckles(self, canvas, step=14.0):
        # A chain of diamonds down the back with a pair of dots between each two.
        s = self.taper_len * 0.8
        while s < self.total - 10:
            r = self.radius_at(s)
            if r >= 6:
                self.stamp(canvas, s, 0, [".#.", "#.#", ".#."])
            if self.radius_at(s + step / 2) >= 6:
                for side in (-1, 1):
                    self.stamp(canvas, s + step / 2, side * 0.6 * r, ["##", "##"])
            s += step


# ---------------------------------------------------------------------------------------
# The face: the head of the big snake, looking at the player.

class Face:
    """Parameters of one view of the face; the title uses the defaults."""

    def __init__(self, **kw):
        self.dx = 0  # the whole head moved
        self.dy = 0
        self.lid = (0.0, 0.0)  # left and right eyelid, 0 open .. 1 shut
        self.look = (0, 0)  # pupils moved
        self.tongue = 1.0  # length of the tongue, 0 (in) .. 1.2
        self.tongue_bend = 0  # the fork swung sideways by this many pixels
        self.smile = 0  # a wider, deeper smile
        self.drops = True
        self.drop_fall = 0  # the drops have fallen this far
        self.__dict__.update(kw)


HEAD_CX2 = 469  # twice the centre line of the face, which runs between columns 234 and 235
HEAD_CX = HEAD_CX2 / 2
EYE_R = (251.5, 69.5)  # centre of the right-hand eye
EYE_RX, EYE_RY = 10, 7.5

# the forked tip of the tongue
FORK = ["..####..", ".##..##.", "##....##", "#......#"]
# a drop of venom, round below and pointed above
DROP = ["..#..", "..#..", ".###.", "#####", "#####", ".###."]
# the marks on the crown, the same diamonds as run down the back
CROWN = [".##.", "#..#", ".##.", "....", "....", ".##.", "#..#", ".##."]


def head_mask(f):
    cx = HEAD_CX
    m = ellipse(cx, 76, 28.5, 23.5) | ellipse(cx, 95, 22, 18.5)
    m |= ellipse(EYE_R[0], EYE_R[1], EYE_RX + 3, EYE_RY + 2.5)
    m |= ellipse(HEAD_CX2 - EYE_R[0], EYE_R[1], EYE_RX + 3, EYE_RY + 2.5)
    return shift(m, f.dx, f.dy)


def draw_eye(canvas, cx, cy, lid, look, f):
    cx += f.dx
    cy += f.dy
    white = ellipse(cx, cy, EYE_RX, EYE_RY)
    canvas.paint(ring(white), RED)
    canvas.paint(white, BROWN)
    pupil = ellipse(cx + look[0], cy + look[1], 2.0, 5.5)
    canvas.paint(pupil & white, BLACK)
    if lid > 0:
        # The lid comes down from the top of the eye; its edge curves like the eye.
        skin, edge = set(), set()
        for (x, y) in white:
            u = (x - cx) / EYE_RX
            h = math.sqrt(max(0.0, 1 - u * u))
            # shut, the lid's edge lies a little below the middle of the eye
            y_edge = cy + (-EYE_RY + lid * (EYE_RY + 3.0)) * h
            if y < y_edge - 0.5 or (lid >= 1.0 and y > y_edge + 1.5):
                skin.add((x, y))
            elif y < y_edge + 1.5:
                edge.add((x, y))
        canvas.paint(skin, GREEN)
        canvas.paint(edge, RED)


def mirrored_pair(x, y, rows):
    """A bitmap on the left half of the face and its mirror image on the right."""
    left = bitmap(x, y, rows)
    return left | mirror(left, HEAD_CX2)


def draw_face(canvas, f):
    move = lambda m: shift(m, f.dx, f.dy)  # noqa: E731
    head = head_mask(f)
    canvas.paint(ring(head, eight=False), RED)
    canvas.paint(head, GREEN)
    canvas.paint(move(bitmap(233, 53, CROWN)), RED)
    draw_eye(canvas, EYE_R[0], EYE_R[1], f.lid[1], f.look, f)
    draw_eye(canvas, HEAD_CX2 - EYE_R[0], EYE_R[1], f.lid[0], f.look, f)
    # nostrils
    canvas.paint(move(mirrored_pair(230, 92, ["##", ".#"])), RED)
    # the smile: a red curve from cheek to cheek, turned up at its corners
    half = 16 + f.smile
    smile = set()
    for col in range(235 - half, 235 + half):
        u = (col - HEAD_CX) / half
        y = 99 + (4 + f.smile * 0.5) * (1 - u * u)
        y = int(round(y))
        smile.add((col, y))
        smile.add((col, y + 1))
        if abs(u) > 0.9:
            smile.add((col, y - 1))
    canvas.paint(move(smile), RED)
    # the tongue: a stem from the middle of the mouth, forked at the end
    if f.tongue > 0:
        top = 104 + f.smile // 2
        end = top + int(round(14 * f.tongue))
        bend = f.tongue_bend
        tongue = set()
        for y in range(top, end + 1):
            lean = int(round(bend * max(0, y - (end - 4)) / 4))
            tongue |= {(234 + lean, y), (235 + lean, y)}
        tongue |= bitmap(231 + bend, end + 1, FORK)
        canvas.paint(move(tongue), RED)
        if f.drops:
            # drops fall straight down from where they left the tongue
            drops = mirrored_pair(224, end - 1 + f.drop_fall + f.dy, DROP)
            canvas.paint(drops, BROWN)


# the path of the big snake, from the tip of its tail to the back of its head
SNAKE_PATH = [
    (10, 54), (36, 57), (58, 70), (68, 92), (60, 116), (44, 136), (25, 141), (13, 126),
    (16, 105), (32, 95), (54, 95), (76, 106), (87, 128), (86, 152), (90, 169), (104, 182),
    (140, 188), (200, 188), (262, 188), (292, 179), (303, 160), (296, 145), (274, 133), (261, 118), (252, 100),
]


def draw_snake(canvas, face):
    body = Body(SNAKE_PATH, 8.3, taper_len=50.0)
    body.draw(canvas)
    draw_face(canvas, face)


# ---------------------------------------------------------------------------------------
# The title screen.

CREDITS = [("COILIX  -  A SNAKE ARCADE GAME", 10), ("FOR PC WITH CGA  -  MADE IN 2026", 26)]


def draw_band(canvas):
    canvas.fill_rect(0, 0, 319, 43, GREEN)
    # logo: a black rounded square holding a coiled snake
    square = rect(3, 3, 40, 40) - corners(3, 3, 40, 40, 5)
    canvas.paint(square, BLACK)
    draw_badge(canvas)
    # credits
    red = lambda i, ch: RED  # noqa: E731
    for text, top in CREDITS:
        x = 182 - glyphs.text_width(text, gap=1) // 2
        glyphs.draw_text(canvas, x, top, text, red, gap=1)


def draw_badge(canvas):
    """The logo: a little snake curled into a C, its head at the top right."""
    cx, cy, radius = 21.0, 22.0, 11.0
    path = []
    for k in range(14):
        a = math.radians(40 + k * 18.5)
        path.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
    body = Body(path, 3.3, taper_len=16.0)
    hx, hy, tx, ty = body.point_at(body.total)
    body.draw(canvas, speckle=False)
    head = ellipse(hx + 2.5, hy + 0.5, 6.5, 4.6)
    canvas.paint(ring(head, eight=False) - set(body.fill), RED)
    canvas.paint(head, GREEN)
    ex, ey = int(round(hx + 3)), int(round(hy - 2))
    canvas.paint(rect(ex, ey, ex + 1, ey + 1), RED)
    mouth_y = int(round(hy + 1))
    tx0 = max(x for (x, y) in head if y == mouth_y) + 2
    canvas.paint(bitmap(tx0, mouth_y - 1, ["..#", "##.", "..#"]), RED)


def corners(x0, y0, x1, y1, r):
    """The pixels cut off the corners of a rectangle to round it with radius r."""
    out = set()
    for (cx, cy, sx, sy) in [(x0 + r, y0 + r, -1, -1), (x1 - r, y0 + r, 1, -1),
                             (x0 + r, y1 - r, -1, 1), (x1 - r, y1 - r, 1, 1)]:
        for dy in range(r + 1):
            for dx in range(r + 1):
                if (dx - 0.5) ** 2 + (dy - 0.5) ** 2 > r * r:
                    out.add((cx + sx * dx, cy + sy * dy))
    return out


def draw_starburst(canvas):
    cx, cy = 139.5, 69
    spikes = 16
    pts = []
    for i in range(spikes * 2):
        a = math.pi * i / spikes - math.pi / 2
        if i % 2 == 0:
            rx, ry = 62, 31
        else:
            rx, ry = 48, 22
        pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    star = polygon(pts)
    canvas.paint(ring(star, eight=False) - {(x, y) for (x, y) in ring(star) if y < 44}, RED)
    canvas.paint(star, BROWN)
    draw_logo_word(canvas, 140, cy)


def logo_letters():
    """The big 'Coilix' as masks, letters 22 pixels high, strokes 5 pixels thick."""
    base = 80  # bottom row of the letters
    top = base - 21
    xh = base - 14  # top of the small letters
    letters = []
    x = 0
    # C
    outer = ellipse(x + 9.5, top + 10.5, 10, 11)
    inner = ellipse(x + 9.5, top + 10.5, 5, 6)
    c = outer - inner
    c = {(px, py) for (px, py) in c if not (px > x + 12 and top + 7 <= py <= top + 14)}
    letters.append(c)
    x += 23
    # o
    o = ellipse(x + 7.5, xh + 7, 8, 7.5) - ellipse(x + 7.5, xh + 7, 3, 3)
    letters.append(o)
    x += 20
    # i
    letters.append(rect(x, xh, x + 4, base) | rect(x, top, x + 4, top + 3))
    x += 9
    # l
    letters.append(rect(x, top, x + 4, base))
    x += 9
    # i
    letters.append(rect(x, xh, x + 4, base) | rect(x, top, x + 4, top + 3))
    x += 9
    # x
    xm = thick_line(x + 2, xh + 2, x + 13, base - 2, 2.4) | thick_line(x + 13, xh + 2, x + 2, base - 2, 2.4)
    xm = {p for p in xm if xh <= p[1] <= base}
    letters.append(xm)
    width = x + 16
    return letters, width


def draw_logo_word(canvas, cx, cy):
    letters, width = logo_letters()
    x0 = cx - width // 2
    word = set()
    for m in letters:
        word |= shift(m, x0, 0)
    shadow = shift(word, 1, 1) | shift(word, 2, 2)
    black = ring(word | shadow) | shadow
    # close the pinholes of burst left between the letters' edges
    for (x, y) in ring(black):
        if (x, y) not in word and sum((x + dx, y + dy) in black or (x + dx, y + dy) in word
                                      for dx in (-1, 0, 1) for dy in (-1, 0, 1)) >= 7:
            black.add((x, y))
    canvas.paint(black, BLACK)
    canvas.paint(word, RED)


MENU = [("P-play", 109), ("L-level", 120), ("Q-quit", 130), ("S-sound", 140), ("K-key", 149),
        ("H-high scores", 159)]
MENU_X = 112


def draw_menu(canvas):
    for text, top in MENU:
        glyphs.draw_text(canvas, MENU_X, top, text, lambda i, ch: RED if i == 0 else BROWN)


def draw_frame(canvas):
    for y in range(44, 200):
        canvas.set(0, y, GREEN)
        canvas.set(319, y, GREEN)
    for x in range(320):
        canvas.set(x, 199, GREEN)


def make_title(face=None):
    canvas = Canvas(320, 200)
    draw_band(canvas)
    draw_frame(canvas)
    draw_snake(canvas, face or Face())
    draw_starburst(canvas)
    draw_menu(canvas)
    return canvas


# ---------------------------------------------------------------------------------------
# The wink and the victory faces: the same drawing with the lid or the head changed.

def make_frame_strip(title):
    strip = Canvas(84, 18)
    x0, y0, x1, y1 = EYE_RECT
    for n, lid in enumerate([0.0, 0.8, 1.0]):
        picture = title if n == 0 else make_title(Face(lid=(0.0, lid)))
        part = picture.cut(x0, y0, x1, y1)
        for y in range(part.height):
            for x in range(part.width):
                strip.set(28 * n + x, y, part.get(x, y))
    return strip


VICTORY_FACES = [
    Face(dx=2, dy=-1, look=(-2, 0), tongue=1.1, tongue_bend=-2, smile=1, drop_fall=1),
    Face(dx=3, dy=0, look=(2, 0), tongue=1.05, tongue_bend=-1, smile=2, drop_fall=3),
    Face(dx=2, dy=0, lid=(0.45, 0.45), look=(0, 1), tongue=0.75, smile=3, drops=False),
]


def make_victory(face):
    canvas = Canvas(320, 200)
    draw_snake(canvas, face)
    x0, y0, x1, y1 = HEAD_RECT
    return canvas.cut(x0, y0, x1 - 1, y1)


def main():
    preview = None
    if len(sys.argv) > 2 and sys.argv[1] == "--preview":
        preview = sys.argv[2]
        os.makedirs(preview, exist_ok=True)
    os.makedirs(ASSETS, exist_ok=True)
    make_sprite_strip().save("sprite_strip.png", preview)
    title = make_title()
    title.save("title.png", preview)
    make_frame_strip(title).save("frame_strip.png", preview)
    for k, face in enumerate(VICTORY_FACES):
        make_victory(face).save(f"victory_{k}.png", preview)
    # Imported here: the icon is drawn with this module's shapes.
    import icon_art

    os.makedirs(os.path.join(ASSETS, "icons"), exist_ok=True)
    for size in icon_art.ICON_SIZES + icon_art.WEB_ICON_SIZES:
        icon_art.make_icon(size).save(os.path.join("icons", f"{size}.png"))


if __name__ == "__main__":
    main()
