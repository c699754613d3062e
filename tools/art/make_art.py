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
        self.samples = catmull_rom(points)
        self.radius = radius
        self.taper_len = taper_len
        self.top_s = {}  # pixel -> arc length of the uppermost part of the path covering it
        self.fill = {}  # pixel -> (arc length, signed offset from the centre line)
        total = self.samples[-1][2]
        self.total = total
        window = 2.6 * radius
        for (x, y, s) in self.samples:
            r = self.radius_at(s)
            for p in disc(x, y, r + 1.0):
                if self.top_s.get(p, -1.0) < s:
                    self.top_s[p] = s
        for i, (x, y, s) in enumerate(self.samples):
            r = self.radius_at(s)
            tx, ty = self.tangent(i)
            for p in disc(x, y, r):
                if s >= self.top_s[p] - window:
                    d = (p[0] - x) * -ty + (p[1] - y) * tx
                    old = self.fill.get(p)
                    dist = math.hypot(p[0] - x, p[1] - y)
                    if old is None or old[2] > dist or s > old[0] + window:
                        self.fill[p] = (s, d, dist)

    def radius_at(self, s):
        if self.taper_len and s < self.taper_len:
            return max(1.0, self.radius * (0.25 + 0.75 * math.sqrt(s / self.taper_len)))
        return self.radius

    def tangent(self, i):
        a = self.samples[max(0, i - 1)]
        b = self.samples[min(len(self.samples) - 1, i + 1)]
        dx, dy = b[0] - a[0], b[1] - a[1]
        n = math.hypot(dx, dy) or 1.0
        return dx / n, dy / n

    def draw(self, canvas, speckle=True):
        for p in self.top_s:
            canvas.set(p[0], p[1], RED)
        for p in self.fill:
            canvas.set(p[0], p[1], GREEN)
        if speckle:
            self.draw_speckles(canvas)

    def draw_speckles(self, canvas):
        # Two rows of little red scales along the back, offset like a chain.
        step = 9.0
        k = 0
        s = step
        index = 0
        while s < self.total - 4:
            while self.samples[index][2] < s:
                index += 1
            x, y, _ = self.samples[index]
            tx, ty = self.tangent(index)
            r = self.radius_at(s)
            if r >= 5:
                side = 1 if k % 2 else -1
                off = side * r * 0.45
                cx, cy = x - ty * off, y + tx * off
                for p in disc(cx, cy, 1.0):
                    f = self.fill.get(p)
                    if f and abs(f[0] - s) < r * 1.5 and f[2] < r - 1.2:
                        canvas.set(p[0], p[1], RED)
            k += 1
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
        self.smile = 0  # a wider smile
        self.drops = True
        self.__dict__.update(kw)


HEAD_CX2 = 469  # twice the centre line of the face, which runs between columns 234 and 235
EYE_R = (251.5, 69.5)  # centre of the right-hand eye
EYE_RX, EYE_RY = 10, 7.5


def head_mask(f):
    cx = HEAD_CX2 / 2
    m = ellipse(cx, 90, 29.5, 21) | ellipse(cx, 76, 25.5, 23)
    m |= ellipse(EYE_R[0], EYE_R[1], EYE_RX + 3, EYE_RY + 2.5)
    m |= ellipse(HEAD_CX2 - EYE_R[0], EYE_R[1], EYE_RX + 3, EYE_RY + 2.5)
    return shift(m, f.dx, f.dy)


def draw_eye(canvas, cx, cy, lid, look, f):
    cx += f.dx
    cy += f.dy
    white = ellipse(cx, cy, EYE_RX, EYE_RY)
    canvas.paint(ring(white), RED)
    canvas.paint(white, BROWN)
    pupil = ellipse(cx + look[0], cy + look[1], 2.5, 5.5)
    canvas.paint(pupil & white, BLACK)
    glint = {(int(math.floor(cx + look[0])) - 1, int(math.floor(cy + look[1])) - 3)}
    canvas.paint(glint & white, BROWN)
    if lid > 0:
        # The lid comes down from the top of the eye; its edge curves like the eye.
        skin, edge = set(), set()
        for (x, y) in white:
            u = (x - cx) / EYE_RX
            h = math.sqrt(max(0.0, 1 - u * u))
            y_edge = cy + (-1.0 + 1.35 * lid) * EYE_RY * h
            if y < y_edge - 0.5 or (lid >= 1.0 and y > y_edge + 1.0):
                skin.add((x, y))
            elif y < y_edge + 1.0:
                edge.add((x, y))
        canvas.paint(skin, GREEN)
        canvas.paint(edge, RED)


def draw_face(canvas, f):
    head = head_mask(f)
    canvas.paint(ring(head), RED)
    canvas.paint(head, GREEN)
    # brows of red scales above the eyes and a mark on the forehead
    for sx in (1, -1):
        for (x, y) in [(0, 0), (1, 0), (4, -1), (5, -1), (8, -1), (9, -1)]:
            px = 224 + x if sx > 0 else HEAD_CX2 - (224 + x)
            canvas.set(px + f.dx, 58 + y + f.dy, RED)
    canvas.paint(shift(bitmap(232, 54, ["##..##"]), f.dx, f.dy), RED)
    canvas.paint(shift(bitmap(233, 57, ["####"]), f.dx, f.dy), RED)
    draw_eye(canvas, EYE_R[0], EYE_R[1], f.lid[1], f.look, f)
    draw_eye(canvas, HEAD_CX2 - EYE_R[0], EYE_R[1], f.lid[0], f.look, f)
    # nostrils
    canvas.paint(shift(bitmap(231, 88, ["##....##"]), f.dx, f.dy), RED)
    # the smile: a red curve turned up at its corners
    half = 17 + f.smile
    smile = set()
    for col in range(235 - half, 235 + half):
        u = (col - 234.5) / half
        y = 100 + 6 * (1 - u * u) - (2 if abs(u) > 0.93 else 0)
        smile.add((col, int(round(y))))
        smile.add((col, int(round(y)) + 1))
    canvas.paint(shift(smile, f.dx, f.dy), RED)
    # the tongue: a stem from the middle of the mouth, forked at the end
    if f.tongue > 0:
        top = 107
        stem_len = int(round(10 * f.tongue))
        tongue = rect(234, top, 235, top + stem_len)
        bx = f.tongue_bend
        end = top + stem_len
        fork = thick_line(234.5, end, 234.5 + bx * 0.5, end + 1, 0.8)
        fork |= thick_line(234.5 + bx * 0.5, end + 1, 231 + bx, end + 6, 0.6)
        fork |= thick_line(234.5 + bx * 0.5, end + 1, 238 + bx, end + 6, 0.6)
        tongue |= fork
        canvas.paint(shift(tongue, f.dx, f.dy), RED)
        if f.drops:
            drop = [".#.", ".#.", "###", "###", ".#."]
            canvas.paint(shift(bitmap(224, end - 2, drop), f.dx, f.dy), BROWN)
            canvas.paint(shift(bitmap(243, end - 2, drop), f.dx, f.dy), BROWN)


# the path of the big snake, from the tip of its tail to the back of its head
SNAKE_PATH = [
    (10, 54), (34, 58), (56, 70), (66, 94), (62, 124), (48, 146), (26, 150), (14, 132),
    (20, 110), (42, 102), (64, 114), (76, 138), (82, 164), (98, 184), (130, 189), (200, 189),
    (262, 189), (292, 180), (303, 160), (296, 142), (276, 132), (258, 118), (246, 100),
]


def draw_snake(canvas, face):
    body = Body(SNAKE_PATH, 8.0, taper_len=50.0)
    body.draw(canvas)
    draw_face(canvas, face)


# ---------------------------------------------------------------------------------------
# The title screen.

def draw_band(canvas):
    canvas.fill_rect(0, 0, 319, 43, GREEN)
    # logo: a black rounded square holding a coiled snake
    square = rect(3, 3, 40, 40) - corners(3, 3, 40, 40, 5)
    canvas.paint(square, BLACK)
    logo = Body([(30, 31), (34, 24), (32, 13), (22, 8), (11, 13), (8, 24), (14, 33),
                 (24, 34), (28, 27), (26, 19), (20, 17), (16, 22)], 3.0, taper_len=14.0)
    for p in logo.top_s:
        canvas.set(p[0], p[1], RED)
    for p in logo.fill:
        canvas.set(p[0], p[1], GREEN)
    canvas.paint({(16, 22), (17, 21)}, RED)
    # credits
    red = lambda i, ch: RED  # noqa: E731
    glyphs.draw_text(canvas, 52, 10, "COILIX  -  A SNAKE ARCADE GAME", red, gap=1)
    glyphs.draw_text(canvas, 52, 26, "FOR PC WITH CGA  -  MADE IN 2026", red, gap=1)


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
    x += 22
    # o
    o = ellipse(x + 7.5, xh + 7, 8, 7.5) - ellipse(x + 7.5, xh + 7, 3, 3)
    letters.append(o)
    x += 18
    # i
    letters.append(rect(x, xh, x + 4, base) | rect(x, top, x + 4, top + 3))
    x += 7
    # l
    letters.append(rect(x, top, x + 4, base))
    x += 7
    # i
    letters.append(rect(x, xh, x + 4, base) | rect(x, top, x + 4, top + 3))
    x += 7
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
    canvas.paint(ring(word | shadow), BLACK)
    canvas.paint(shadow, BLACK)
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
    for n, lid in enumerate([0.0, 0.72, 1.0]):
        picture = title if n == 0 else make_title(Face(lid=(0.0, lid)))
        part = picture.cut(x0, y0, x1, y1)
        for y in range(part.height):
            for x in range(part.width):
                strip.set(28 * n + x, y, part.get(x, y))
    return strip


VICTORY_FACES = [
    Face(dy=-2, look=(-2, 0), tongue=1.2, tongue_bend=-3, smile=2),
    Face(dy=-3, dx=1, look=(2, -1), tongue=0.6, tongue_bend=2, smile=3),
    Face(dy=-1, lid=(0.5, 0.5), look=(0, 1), tongue=1.1, tongue_bend=0, smile=1),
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


if __name__ == "__main__":
    main()
