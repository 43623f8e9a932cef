#!/usr/bin/env python3
"""Draws the level state pictures of the unit drawings into res/bitmaps:
32 x 32 shaded balls as 8-bit palette PNGs, whose pixel (0, 0) holds the
colour that is drawn transparent (magenta, cyan for the magenta ball).
Run by hand when a picture changes:  python3 make_state_balls.py res/bitmaps
"""
import math
import struct
import sys
import zlib

SIZE = 32
MAGENTA = (255, 0, 255)
CYAN = (0, 255, 255)
BALLS = {  # picture id: (ball colour, transparent colour)
    176: ((40, 200, 40), MAGENTA),    # green: level running
    177: ((235, 210, 30), MAGENTA),   # yellow: level set up
    178: ((215, 40, 30), MAGENTA),    # red: telephone level set up
    182: ((150, 150, 150), MAGENTA),  # grey: level off
    186: ((220, 40, 220), CYAN),      # magenta: telephone level running
    188: ((40, 80, 220), MAGENTA),    # blue: exchange level set up
    189: ((30, 210, 220), MAGENTA),   # cyan: exchange level running
}


def shade(base, x, y):
    """The ball's colour at pixel (x, y), or None outside the ball."""
    cx = cy = SIZE / 2
    radius = SIZE / 2 - 1.5
    dx, dy = (x + 0.5 - cx) / radius, (y + 0.5 - cy) / radius
    d2 = dx * dx + dy * dy
    if d2 > 1.0:
        return None
    nz = math.sqrt(1.0 - d2)
    lx, ly, lz = -0.45, -0.55, 0.70
    norm = math.sqrt(lx * lx + ly * ly + lz * lz)
    lx, ly, lz = lx / norm, ly / norm, lz / norm
    diffuse = max(0.0, dx * lx + dy * ly + nz * lz)
    hx, hy, hz = lx, ly, lz + 1.0
    hn = math.sqrt(hx * hx + hy * hy + hz * hz)
    specular = max(0.0, (dx * hx + dy * hy + nz * hz) / hn) ** 24 * 0.7
    light = 0.22 + 0.78 * diffuse
    return tuple(min(255, int(c * light + 255 * specular)) & 0xF8 for c in base)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, pixels, key):
    palette = [key]
    index = {key: 0}
    rows = b""
    for y in range(SIZE):
        row = bytearray([0])  # no filter
        for x in range(SIZE):
            colour = pixels[y][x] or key
            if colour not in index:
                index[colour] = len(palette)
                palette.append(colour)
            row.append(index[colour])
        rows += bytes(row)
    assert len(palette) <= 256
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 3, 0, 0, 0))
    png += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main(folder):
    for picture, (base, key) in BALLS.items():
        pixels = [[shade(base, x, y) for x in range(SIZE)] for y in range(SIZE)]
        assert all(p != key for row in pixels for p in row), picture
        write_png(f"{folder}/{picture}.png", pixels, key)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "res/bitmaps")
