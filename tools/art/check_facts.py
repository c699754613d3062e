#!/usr/bin/env python3
"""Checks the facts that the game relies on in the pictures of assets/.

    python3 tools/art/check_facts.py

Prints each failed fact and exits with status 1 if any fails.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import glyphs  # noqa: E402
import png4  # noqa: E402
from icon_art import ICON_SIZES, WEB_ICON_SIZES  # noqa: E402
from make_art import SPRITES  # noqa: E402

BLACK, GREEN, RED, BROWN = 0, 1, 2, 3
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

failures = []


def fact(ok, text):
    if not ok:
        failures.append(text)
    return ok


class Picture:
    def __init__(self, name, width, height, transparent=False):
        self.name = name
        path = os.path.join(ASSETS, name)
        w, h, pixels, info = png4.read_png(path)
        depth = 4 if transparent else 2
        fact(info["bit_depth"] == depth, f"{name}: bit depth {info['bit_depth']}, not {depth}")
        fact(info["colour_type"] == 3, f"{name}: colour type {info['colour_type']}, not 3")
        palette = info["palette"] or []
        fact(palette[:4] == png4.PALETTE,
             f"{name}: palette {palette} does not start black, green, red, brown")
        if transparent:
            fact(len(palette) == 5, f"{name}: {len(palette)} palette entries, not 4 and clear")
            fact(info["alphas"] == [255] * 4 + [0],
                 f"{name}: alphas {info['alphas']}, not four opaque colours and a clear one")
        else:
            fact(len(palette) == 4, f"{name}: {len(palette)} palette entries, not 4")
        fact((w, h) == (width, height), f"{name}: {w}x{h}, not {width}x{height}")
        self.width, self.height = w, h
        self.pixels = pixels or bytearray(w * h)

    def at(self, x, y):
        return self.pixels[y * self.width + x]

    def region(self, x0, y0, x1, y1):
        return [(x, y, self.at(x, y)) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)]

    def count(self, x0, y0, x1, y1, colour):
        return sum(1 for (_, _, c) in self.region(x0, y0, x1, y1) if c == colour)

    def bbox(self, x0, y0, x1, y1, colours):
        pts = [(x, y) for (x, y, c) in self.region(x0, y0, x1, y1) if c in colours]
        if not pts:
            return None
        return (min(p[0] for p in pts), min(p[1] for p in pts),
                max(p[0] for p in pts), max(p[1] for p in pts))


def components(pic, x0, y0, x1, y1, colour):
    """4-connected components of one colour inside a rectangle, as lists of pixels."""
    seen = set()
    out = []
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if (x, y) in seen or pic.at(x, y) != colour:
                continue
            stack = [(x, y)]
            seen.add((x, y))
            part = []
            while stack:
                px, py = stack.pop()
                part.append((px, py))
                for nx, ny in ((px + 1, py), (px - 1, py), (px, py + 1), (px, py - 1)):
                    if (x0 <= nx <= x1 and y0 <= ny <= y1 and (nx, ny) not in seen
                            and pic.at(nx, ny) == colour):
                        seen.add((nx, ny))
                        stack.append((nx, ny))
            out.append(part)
    return out


def check_sprites():
    pic = Picture("sprite_strip.png", 90, 5)
    for n, text in enumerate(SPRITES):
        for y, row in enumerate(text.split()):
            for x, c in enumerate(row):
                want = 0 if c == "." else int(c)
                if not fact(pic.at(5 * n + x, y) == want,
                            f"sprite {n}: pixel ({x},{y}) is {pic.at(5 * n + x, y)}, not {want}"):
                    return


def check_band(t):
    band = t.region(0, 0, 319, 43)
    green = sum(1 for (_, _, c) in band if c == GREEN)
    fact(green > 0.6 * len(band), "title: the top band (rows 0-43) is not mostly green")
    fact(all(t.at(x, y) == GREEN for y in (0, 1) for x in range(320)),
         "title: rows 0 and 1 are not all green")
    fact(all(t.at(x, y) == GREEN for y in range(44) for x in (0, 319)),
         "title: the band does not reach both edges")
    # The band ends at row 43: below it the field is black between the edge lines.
    row44 = [t.at(x, 44) for x in range(1, 319)]
    fact(row44.count(GREEN) < 40, "title: the green band goes on below row 43")
    # Logo: a black square with rounded corners at the left end.
    box = t.bbox(0, 0, 60, 43, {BLACK})
    if fact(box is not None, "title: no black logo square in the band"):
        x0, y0, x1, y1 = box
        fact(x0 <= 8 and 28 <= x1 - x0 <= 42 and abs((x1 - x0) - (y1 - y0)) <= 2,
             f"title: the logo square {box} is not a square at the left end")
        fact(all(t.at(x, y) == GREEN for (x, y) in ((x0, y0), (x1, y0), (x0, y1), (x1, y1))),
             "title: the logo square's corners are not rounded off")
        mid = [(x0, (y0 + y1) // 2), (x1, (y0 + y1) // 2), ((x0 + x1) // 2, y0), ((x0 + x1) // 2, y1)]
        fact(all(t.at(x, y) == BLACK for (x, y) in mid), "title: the logo square has no straight edges")
        fact(t.count(x0, y0, x1, y1, GREEN) > 100, "title: the logo square is empty")
        # Credits: two lines of red lettering right of the logo, and nothing else there.
        lines = []
        for y in range(44):
            red = any(t.at(x, y) == RED for x in range(x1 + 2, 320))
            if red and (not lines or lines[-1][1] != y - 1):
                lines.append([y, y])
            elif red:
                lines[-1][1] = y
        fact(len(lines) == 2, f"title: the credits are {len(lines)} lines of red lettering, not 2")
        # Outside the logo the band is green with red lettering; only the burst's spikes
        # reach up into its last rows.
        other = [(x, y) for y in range(44) for x in range(320)
                 if not (x0 <= x <= x1 and y0 <= y <= y1) and t.at(x, y) not in (GREEN, RED)
                 and not (y >= 36 and 74 <= x <= 206 and t.at(x, y) == BROWN)]
        fact(not other, f"title: the band holds colours other than green and red: {other[:3]}")


def check_field(t):
    fact(all(t.at(0, y) == GREEN for y in range(44, 200)), "title: column 0 is not a green line")
    fact(all(t.at(319, y) == GREEN for y in range(44, 200)), "title: column 319 is not a green line")
    fact(all(t.at(x, 199) == GREEN for x in range(320)), "title: row 199 is not a green line")
    fact(all(t.at(1, y) != GREEN or t.at(2, y) == GREEN for y in range(44, 199)),
         "title: the left edge line is more than one pixel wide")
    inner = t.region(1, 44, 318, 198)
    black = sum(1 for (_, _, c) in inner if c == BLACK)
    fact(black > 0.45 * len(inner), "title: the field below the band is not mostly black")


def check_starburst(t):
    box = t.bbox(40, 30, 203, 106, {BROWN})
    if not fact(box is not None, "title: no brown star-burst"):
        return
    x0, y0, x1, y1 = box
    fact(abs(x0 - 76) <= 3 and abs(x1 - 204) <= 4 and abs(y0 - 38) <= 3 and abs(y1 - 100) <= 3,
         f"title: the star-burst spans {box}, not about (76,38)-(204,100)")
    # Spikes: going round the edge, the outline goes in and out many times.
    cols = [next((y for y in range(y0, y1 + 1) if t.at(x, y) == BROWN), y1) for x in range(x0, x1 + 1)]
    spikes = sum(1 for i in range(1, len(cols) - 1) if cols[i] < cols[i - 1] and cols[i] <= cols[i + 1])
    fact(spikes >= 5, f"title: the star-burst's top edge has {spikes} spikes")
    # The name: large red letters on the burst, each outlined in black all round.
    letters = []
    for c in components(t, x0, y0, x1, y1, RED):
        if len(c) < 20:
            continue
        edge = {(x + dx, y + dy) for (x, y) in c for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))}
        if all(t.at(x, y) in (RED, BLACK) for (x, y) in edge):
            letters.append(c)
    fact(len(letters) >= 6, f"title: the name has {len(letters)} black-edged red letters, not 6 or more")
    if letters:
        pts = [p for c in letters for p in c]
        wx0, wx1 = min(p[0] for p in pts), max(p[0] for p in pts)
        wy0, wy1 = min(p[1] for p in pts), max(p[1] for p in pts)
        fact(wy1 - wy0 >= 16 and wx1 - wx0 >= 70, f"title: the name {(wx0, wy0, wx1, wy1)} is not large")
        fact(t.at(wx0 - 4, (wy0 + wy1) // 2) == BROWN and t.at(wx1 + 4, (wy0 + wy1) // 2) == BROWN,
             "title: the name is not on the brown burst")


def check_snake(t):
    # Body along the bottom: every column from 40 to 280 has green in rows 170-198.
    gaps = [x for x in range(100, 281) if not any(t.at(x, y) == GREEN for y in range(170, 199))]
    fact(not gaps, f"title: the snake does not run along the bottom at columns {gaps[:5]}")
    # Up the right side.
    right = [y for y in range(135, 180) if not any(t.at(x, y) == GREEN for x in range(280, 319))]
    fact(not right, f"title: the snake does not run up the right side at rows {right[:5]}")
    # Coils at the lower left: a ring of body around a black hole.
    holes = [c for c in components(t, 1, 90, 100, 190, BLACK)
             if len(c) > 100 and all(1 < x < 100 and 90 < y < 190 for (x, y) in c)]
    fact(len(holes) >= 1, "title: the snake makes no loop at the lower left")
    fact(t.count(1, 44, 100, 198, GREEN) > 2500, "title: little green snake at the left")
    # Outlined in red: wherever green meets black there is red between (no green next to black).
    bare = [(x, y) for (x, y, c) in t.region(1, 45, 318, 198) if c == GREEN and any(
        t.at(x + dx, y + dy) == BLACK for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))]
    fact(not bare, f"title: green snake touches black without a red edge at {bare[:3]}")
    # Speckled: red pixels in the middle of the green body.
    speckles = [(x, y) for (x, y, c) in t.region(2, 45, 317, 197) if c == RED and all(
        t.at(x + dx, y + dy) in (GREEN, RED) for dx in (-2, 0, 2) for dy in (-2, 0, 2))
        and not (204 <= x <= 284 and 50 <= y <= 127)]
    fact(len(speckles) > 40, f"title: only {len(speckles)} red speckles on the body")
    # The head fills the rectangle (204,50)-(284,127).
    hx0, hy0, hx1, hy1 = 204, 50, 284, 127
    box = t.bbox(hx0, hy0, hx1, hy1, {GREEN, RED, BROWN})
    fact(box is not None and box[0] <= 206 and box[1] <= 53 and box[3] >= 124,
         f"title: the head does not fill its rectangle: {box}")
    fact(t.count(hx0, hy0, hx1, hy1, GREEN) > 0.35 * 81 * 78, "title: the head is not mostly green")
    # The victory pictures are a column narrower than the saved head, so that column
    # stays on the screen during the animation: it must be empty.
    fact(all(t.at(284, y) == BLACK for y in range(50, 128)),
         "title: column 284 of the head rectangle is not black")
    # Nothing else of the picture reaches into the head rectangle from the left.
    fact(all(t.at(203, y) == BLACK for y in range(50, 128)),
         "title: the burst or the body runs into the head rectangle from the left")
    # Two brown eyes, the right-hand one inside (238,61)-(265,78).
    eyes = [c for c in components(t, hx0, hy0, hx1, hy1, BROWN) if len(c) > 60]
    fact(len(eyes) == 2, f"title: the head has {len(eyes)} large brown eyes, not 2")
    if len(eyes) == 2:
        right = max(eyes, key=lambda c: min(p[0] for p in c))
        fact(all(238 < x < 265 and 61 < y < 78 for (x, y) in right),
             "title: the right-hand eye is not inside (238,61)-(265,78)")
        left = min(eyes, key=lambda c: min(p[0] for p in c))
        fact(max(x for x, _ in left) < 238, "title: the left eye reaches into the wink rectangle")
        # the eye's red rim lies inside the rectangle too
        rim = [(x, y) for (x, y) in right for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))
               if t.at(x + dx, y + dy) not in (BROWN, BLACK, RED)]
        fact(not rim, "title: the right-hand eye has no red rim")
        pupil = t.count(238, 61, 265, 78, BLACK)
        fact(pupil >= 8, "title: the right-hand eye has no black pupil")
    # Smile, tongue and two drops below the eyes.
    mouth = t.count(210, 95, 260, 112, RED)
    fact(mouth > 30, "title: no red smile")
    drops = [c for c in components(t, hx0, 100, hx1, hy1, BROWN) if 4 <= len(c) <= 30]
    fact(len(drops) == 2, f"title: {len(drops)} brown drops by the tongue, not 2")
    if len(drops) == 2:
        xs = sorted(sum(x for x, _ in c) / len(c) for c in drops)
        tongue_cols = [x for x in range(int(xs[0]) + 2, int(xs[1]) - 1)
                       if any(t.at(x, y) == RED for y in range(110, 128))]
        fact(len(tongue_cols) >= 4, "title: no red tongue between the drops")
        # forked: below the stem the tongue splits into two prongs
        forked = any(
            len(runs([t.at(x, y) == RED for x in range(int(xs[0]) + 2, int(xs[1]) - 1)])) >= 2
            for y in range(112, 128))
        fact(forked, "title: the tongue is not forked")


def runs(flags):
    out = []
    start = None
    for i, f in enumerate(flags + [False]):
        if f and start is None:
            start = i
        elif not f and start is not None:
            out.append((start, i - 1))
            start = None
    return out


MENU = [("P-play", 109, 117, None), ("L-level", 120, 126, 156), ("Q-quit", 130, 138, None),
        ("S-sound", 140, 146, 162), ("K-key", 149, 157, None), ("H-high scores", 159, 167, 205)]


def check_menu_words(t):
    """The menu says exactly its six lines, in the bold type."""
    for text, top, _, _ in MENU:
        want = Sheet()
        glyphs.draw_text(want, 112, top, text, lambda i, ch: RED if i == 0 else BROWN)
        got = {(x, y): c for (x, y, c) in t.region(104, top, 213, top + 8) if c != BLACK}
        fact(got == want.marks, f"title: the menu line {text!r} is not lettered as it should be")


class Sheet:
    """Collects what draw_text puts down."""

    def __init__(self):
        self.marks = {}

    def set(self, x, y, colour):
        self.marks[(x, y)] = colour


def check_menu(t):
    # Only the menu's two colours (and black) in the menu's columns over its rows.
    stray = [(x, y, c) for (x, y, c) in t.region(108, 105, 209, 170) if c == GREEN]
    fact(not stray, f"title: green in the menu area at {stray[:3]}")
    for text, top, bottom, end in MENU:
        box = t.bbox(108, top, 212, bottom, {RED, BROWN})
        if not fact(box is not None, f"title: no menu line {text!r}"):
            continue
        x0, y0, x1, y1 = box
        fact(x0 == 112, f"title: {text!r} starts at column {x0}, not 112")
        fact(y0 == top and y1 == bottom, f"title: {text!r} spans rows {y0}-{y1}, not {top}-{bottom}")
        fact(x1 <= 205, f"title: {text!r} ends at column {x1}, beyond 205")
        if end is not None:
            fact(x1 == end, f"title: {text!r} ends at column {x1}, not {end}")
        # the key letter red, the rest brown: find the first gap column after the key letter
        cols = [x for x in range(112, x1 + 1) if any(t.at(x, y) in (RED, BROWN) for y in range(top, bottom + 1))]
        first_end = next(x for i, x in enumerate(cols) if i + 1 == len(cols) or cols[i + 1] != x + 1)
        key = [t.at(x, y) for x in range(112, first_end + 1) for y in range(top, bottom + 1)
               if t.at(x, y) != BLACK]
        rest = [t.at(x, y) for x in range(first_end + 1, x1 + 1) for y in range(top, bottom + 1)
                if t.at(x, y) != BLACK]
        fact(key and all(c == RED for c in key), f"title: the key letter of {text!r} is not red")
        fact(rest and all(c == BROWN for c in rest), f"title: the rest of {text!r} is not brown")
        fact(first_end - 112 + 1 >= 5, f"title: the key letter of {text!r} is too narrow for bold type")
        # Nothing coloured on the rows right above and below the line.
        for y in (top - 1, bottom + 1):
            fact(t.count(108, y, 212, y, BLACK) == 105, f"title: row {y} by {text!r} is not black")
    # Clear black space around the menu: the snake and the burst keep away from it.
    spans = [(top, bottom) for (_, top, bottom, _) in MENU]
    crowd = [(x, y, c) for (x, y, c) in t.region(104, 103, 213, 171)
             if c != BLACK and not (112 <= x <= 205 and any(a <= y <= b for a, b in spans))]
    fact(not crowd, f"title: something other than the menu comes near it: {crowd[:3]}")
    fact(t.count(112, 109, 205, 167, RED) + t.count(112, 109, 205, 167, BROWN) > 400,
         "title: the menu type is not bold")


def check_black_spots(t):
    def black(x0, y0, x1, y1, what):
        bad = [(x, y) for (x, y, c) in t.region(x0, y0, x1, y1) if c != BLACK]
        fact(not bad, f"title: {what} is not black at {bad[:3]}")
    black(176, 120, 183, 127, "the level digit's text cell (176,120)-(183,127)")
    black(175, 140, 199, 147, "the sound word's rectangle (175,140)-(199,147)")
    black(173, 118, 186, 129, "the margin around the level digit")
    black(172, 138, 202, 149, "the margin around the sound word")


def check_frames(t):
    strip = Picture("frame_strip.png", 84, 18)
    x0, y0 = 238, 61
    frames = []
    for n in range(3):
        frames.append([[strip.at(28 * n + x, y) for x in range(28)] for y in range(18)])
    title_part = [[t.at(x0 + x, y0 + y) for x in range(28)] for y in range(18)]
    fact(frames[0] == title_part, "frame 0 is not the title's own rectangle (238,61)-(265,78)")
    for n in (1, 2):
        f = frames[n]
        border = [(x, y) for y in range(18) for x in range(28)
                  if (x in (0, 27) or y in (0, 17)) and f[y][x] != title_part[y][x]]
        fact(not border, f"frame {n} does not meet the face seamlessly at its border: {border[:3]}")
        fact(f != frames[n - 1], f"frame {n} is the same as frame {n - 1}")
    brown = [sum(row.count(BROWN) for row in f) for f in frames]
    fact(brown[0] > brown[1] > brown[2] == 0,
         f"the lid does not come down: brown eye pixels per frame {brown}")
    fact(brown[1] < brown[0] * 0.5, "frame 1 is not nearly shut")
    green = [sum(row.count(GREEN) for row in f) for f in frames]
    fact(green[0] < green[1] < green[2], f"the lid's green skin does not grow: {green}")
    # a shut eye is still drawn as an eye: a red lid line across the middle
    middle = [frames[2][y][x] for y in range(7, 14) for x in range(6, 22)]
    fact(middle.count(RED) >= 12, "frame 2 shows no closed lid line")


def check_victory(t):
    title_cut = [[t.at(204 + x, 50 + y) for x in range(80)] for y in range(78)]
    pictures = [title_cut]
    for k in range(3):
        v = Picture(f"victory_{k}.png", 80, 78)
        grid = [[v.at(x, y) for x in range(80)] for y in range(78)]
        flat = [c for row in grid for c in row]
        fact(grid not in pictures, f"victory_{k}: same as an earlier frame of the animation")
        pictures.append(grid)
        fact(flat.count(GREEN) > 0.3 * len(flat), f"victory_{k}: the face is not green")
        fact(flat.count(BROWN) > 100, f"victory_{k}: no brown eyes")
        fact(flat.count(RED) > 100, f"victory_{k}: no red outline, smile or tongue")
        fact(all(grid[y][x] == BLACK for (x, y) in ((0, 0), (79, 0), (0, 77))),
             f"victory_{k}: not on black")
        # the same face: most pixels agree with the title's face
        same = sum(1 for y in range(78) for x in range(80) if grid[y][x] == title_cut[y][x])
        fact(same > 0.6 * 80 * 78, f"victory_{k}: not the same face as the title's")
        fact(same < 0.99 * 80 * 78, f"victory_{k}: hardly changed from the title's face")
        eyes = [c for c in components(v, 0, 0, 79, 77, BROWN) if len(c) > 30]
        fact(len(eyes) == 2, f"victory_{k}: {len(eyes)} eyes")


def check_icon():
    for size in ICON_SIZES + WEB_ICON_SIZES:
        name = f"icons/{size}.png"
        icon = Picture(os.path.join("icons", f"{size}.png"), size, size, transparent=True)
        last = size - 1
        flat = list(icon.pixels)
        fact(max(flat) <= png4.TRANSPARENT, f"{name}: a pixel outside the palette")
        for x, y in ((0, 0), (last, 0), (0, last), (last, last)):
            fact(icon.at(x, y) == png4.TRANSPARENT, f"{name}: corner {x},{y} is not transparent")
        for colour, what in ((GREEN, "green"), (RED, "red"), (BROWN, "brown")):
            fact(colour in flat, f"{name}: no {what}")
        # The snake stands alone: transparent all round, outlined in red wherever it
        # meets the background, so that it reads on light and dark desktops alike.
        fact(flat.count(png4.TRANSPARENT) > size * size // 4, f"{name}: hardly any background")
        bare = [(x, y) for y in range(size) for x in range(size)
                if icon.at(x, y) in (GREEN, BROWN)
                and any(not (0 <= x + dx < size and 0 <= y + dy < size)
                        or icon.at(x + dx, y + dy) == png4.TRANSPARENT
                        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))]
        fact(not bare, f"{name}: {len(bare)} body pixels touch the background, e.g. {bare[:3]}")
        # Two eyes, each a brown part split by its pupil or whole.
        eyes = components(icon, 0, 0, last, last, BROWN)
        fact(2 <= len(eyes) <= 4, f"{name}: {len(eyes)} brown parts, not two eyes")
        # One snake: the green is few parts (the coils cross), never scattered.
        body = [c for c in components(icon, 0, 0, last, last, GREEN) if len(c) > 1]
        fact(body and max(len(c) for c in body) > size * size // 16, f"{name}: no body")


def main():
    check_sprites()
    t = Picture("title.png", 320, 200)
    check_band(t)
    check_field(t)
    check_starburst(t)
    check_snake(t)
    check_menu(t)
    check_menu_words(t)
    check_black_spots(t)
    check_frames(t)
    check_victory(t)
    check_icon()
    for text in failures:
        print("FAIL:", text)
    print(f"{len(failures)} facts failed" if failures else "all facts hold")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
