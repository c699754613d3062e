#!/usr/bin/env python3
"""Render the Coilix 8x8 font to an enlarged PNG for checking it by eye.

Reads the glyph pictures straight out of src/screen/font.cpp, so the preview always shows what
the game draws. Top: every printable character on a grid, placeholder last. Bottom: sample lines
of game text at the 320x200 screen's own pixel size, scaled up with the CGA's tall pixels.

Usage: font_preview.py [output.png]   (default: font_preview.png in the current directory)
"""

import pathlib
import re
import struct
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools" / "art"))
import png4  # noqa: E402  (the game's palette, read from its one definition)
FONT_SOURCE = ROOT / "src" / "screen" / "font.cpp"
GLYPH_SIZE = 8
FIRST, LAST = 32, 126

SAMPLES = [
    "Using two ( control mode 2 )  or  four",
    "High scores on level 1",
    "Victory !",
    " Level 1  Length 0  Score 0  ",
    "What's your name ?",
    "The quick brown fox jumps over the lazy dog.",
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG!",
    "0123456789 Il1| O0o gjpqy_ {[(<+-*/=>)]} #$%&@",
]

BACKGROUND = (0, 0, 0)
INK = png4.PALETTE[3]
GRID = (40, 40, 60)
SAMPLE_INK = png4.PALETTE[1]


def load_font():
    text = FONT_SOURCE.read_text()
    rows = re.findall(r'"([#.]{8})"', text)
    count = LAST - FIRST + 2
    if len(rows) != count * GLYPH_SIZE:
        sys.exit(f"expected {count * GLYPH_SIZE} glyph rows in {FONT_SOURCE}, found {len(rows)}")
    glyphs = [rows[i * GLYPH_SIZE:(i + 1) * GLYPH_SIZE] for i in range(count)]
    # The placeholder is drawn first in the source, the printable characters follow in order.
    placeholder, printable = glyphs[0], glyphs[1:]
    return placeholder, printable


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[BACKGROUND] * width for _ in range(height)]

    def fill(self, x, y, w, h, colour):
        for yy in range(max(0, y), min(self.height, y + h)):
            row = self.pixels[yy]
            for xx in range(max(0, x), min(self.width, x + w)):
                row[xx] = colour

    def save_png(self, path):
        raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in self.pixels)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        pathlib.Path(path).write_bytes(png)


def draw_glyph(canvas, glyph, x, y, sx, sy, colour):
    for row, line in enumerate(glyph):
        for col, pixel in enumerate(line):
            if pixel == "#":
                canvas.fill(x + col * sx, y + row * sy, sx, sy, colour)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "font_preview.png"
    placeholder, printable = load_font()
    cells = printable + [placeholder]

    grid_scale, columns = 6, 16
    cell = GLYPH_SIZE * grid_scale + 2
    grid_rows = (len(cells) + columns - 1) // columns
    # Sample text: 3 screen pixels wide, 3.6 tall would be exact for CGA; 3x4 is close enough.
    sx, sy = 3, 4
    line_height = GLYPH_SIZE * sy + 8
    sample_width = max(len(s) for s in SAMPLES) * GLYPH_SIZE * sx
    width = max(columns * cell, sample_width) + 16
    height = grid_rows * cell + 16 + len(SAMPLES) * line_height + 8
    canvas = Canvas(width, height)

    for i, glyph in enumerate(cells):
        x = 8 + (i % columns) * cell
        y = 8 + (i // columns) * cell
        canvas.fill(x, y, cell - 2, cell - 2, GRID)
        draw_glyph(canvas, glyph, x, y, grid_scale, grid_scale, INK)

    y = 8 + grid_rows * cell + 8
    for sample in SAMPLES:
        for i, ch in enumerate(sample):
            code = ord(ch)
            glyph = printable[code - FIRST] if FIRST <= code <= LAST else placeholder
            draw_glyph(canvas, glyph, 8 + i * GLYPH_SIZE * sx, y, sx, sy, SAMPLE_INK)
        y += line_height

    canvas.save_png(out)


if __name__ == "__main__":
    main()
