"""Reading and writing the 4-colour indexed PNG files that hold Coilix's pictures.

Only the standard library is used, so the art can be rebuilt on any machine with Python 3.
A picture is a (width, height, pixels) triple, pixels a bytearray of colour numbers 0-3,
row by row from the top. The icon alone also has TRANSPARENT pixels, written as a fifth
palette entry that the tRNS chunk makes fully transparent.
"""

import pathlib
import re
import struct
import zlib

FRAME_BUFFER_HEADER = pathlib.Path(__file__).resolve().parents[2] / "src" / "platform" / "frame_buffer.h"


def _read_palette(header):
    """The game's PALETTE, read from the C++ header that defines it, so there is one copy."""
    text = header.read_text()
    match = re.search(r"PALETTE\{\{(.*?)\}\};", text, re.S)
    if match is None:
        raise SystemExit(f"no PALETTE in {header}")
    colours = [tuple(int(v) for v in rgb.split(","))
               for rgb in re.findall(r"\{\s*(\d+\s*,\s*\d+\s*,\s*\d+)\s*\}", match.group(1))]
    if len(colours) != 4:
        raise SystemExit(f"PALETTE in {header} has {len(colours)} colours, not 4")
    return colours


# The four colours of the CGA palette the game runs in, in colour-number order.
PALETTE = _read_palette(FRAME_BUFFER_HEADER)

SIGNATURE = b"\x89PNG\r\n\x1a\n"

# The colour number of a pixel that shows what lies behind the picture.
TRANSPARENT = 4


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, width, height, pixels):
    """Writes pixels as colour type 3: bit depth 2 with exactly the four palette entries,
    or, where a pixel is TRANSPARENT, bit depth 4 with a fifth, transparent entry."""
    assert len(pixels) == width * height
    transparent = TRANSPARENT in pixels
    depth = 4 if transparent else 2
    per_byte = 8 // depth
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # filter type None: the rows are tiny, compression is not a concern
        row = pixels[y * width:(y + 1) * width]
        for x in range(0, width, per_byte):
            byte = 0
            for i in range(per_byte):
                colour = row[x + i] if x + i < width else 0
                assert 0 <= colour <= (TRANSPARENT if transparent else 3)
                byte |= colour << (8 - depth - depth * i)
            raw.append(byte)
    header = struct.pack(">IIBBBBB", width, height, depth, 3, 0, 0, 0)
    plte = b"".join(bytes(rgb) for rgb in PALETTE)
    if transparent:
        plte += bytes(PALETTE[0])
    with open(path, "wb") as out:
        out.write(SIGNATURE)
        out.write(_chunk(b"IHDR", header))
        out.write(_chunk(b"PLTE", plte))
        if transparent:
            out.write(_chunk(b"tRNS", b"\xff" * TRANSPARENT + b"\x00"))
        out.write(_chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(_chunk(b"IEND", b""))


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """Reads an indexed PNG of bit depth 2 or 4 (any filter types) and returns
    (width, height, pixels, header_facts), header_facts holding bit depth, colour type,
    interlace, the palette as a list of RGB tuples and the tRNS alphas (or None)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != SIGNATURE:
        raise ValueError(f"{path}: not a PNG file")
    pos = 8
    idat = bytearray()
    palette = None
    alphas = None
    ihdr = None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise ValueError(f"{path}: bad CRC in {kind!r}")
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            alphas = list(body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = ihdr
    facts = {"bit_depth": depth, "colour_type": colour_type, "interlace": interlace,
             "palette": palette, "alphas": alphas}
    if depth not in (2, 4) or colour_type != 3 or interlace != 0:
        return width, height, None, facts
    raw = zlib.decompress(bytes(idat))
    per_byte = 8 // depth
    stride = (width + per_byte - 1) // per_byte
    prev = bytearray(stride)
    pixels = bytearray()
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - 1] if i > 0 else 0
            up = prev[i]
            upleft = prev[i - 1] if i > 0 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + _paeth(left, up, upleft)) & 0xFF
        for x in range(width):
            shift = 8 - depth - depth * (x % per_byte)
            pixels.append((line[x // per_byte] >> shift) & ((1 << depth) - 1))
        prev = line
    return width, height, pixels, facts


def write_preview(path, width, height, pixels, scale=4):
    """An enlarged RGB copy for looking at the art; not part of the game."""
    raw = bytearray()
    for y in range(height):
        line = bytearray()
        for x in range(width):
            line += bytes(PALETTE[pixels[y * width + x]]) * scale
        for _ in range(scale):
            raw.append(0)
            raw += line
    header = struct.pack(">IIBBBBB", width * scale, height * scale, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(SIGNATURE)
        out.write(_chunk(b"IHDR", header))
        out.write(_chunk(b"IDAT", zlib.compress(bytes(raw), 6)))
        out.write(_chunk(b"IEND", b""))
