#!/usr/bin/env python3
"""Draws the window icons (16, 32, 48 and 256 pixels): a cyan hexagon ring
with a magenta core on a dark rounded square, into assets/icons."""
import os
import math
import struct
import zlib


def png(path, size, pixels):
    raw = b"".join(b"\0" + bytes(pixels[y * size * 4:(y + 1) * size * 4]) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def hex_dist(x, y):
    # Distance to the centre in the hexagon's own metric (1 on its edge).
    a = math.atan2(y, x)
    r = math.hypot(x, y)
    sector = (a + math.pi / 6) % (math.pi / 3) - math.pi / 6
    return r * math.cos(sector) / math.cos(math.pi / 6)


def draw(size):
    px = [0] * (size * size * 4)
    ss = 4
    for y in range(size):
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    u = ((x + (sx + 0.5) / ss) / size) * 2 - 1
                    v = ((y + (sy + 0.5) / ss) / size) * 2 - 1
                    col = None
                    # Rounded square background.
                    q = max(abs(u), abs(v))
                    corner = math.hypot(max(abs(u) - 0.75, 0), max(abs(v) - 0.75, 0))
                    if q <= 1 and corner <= 0.25:
                        col = (10, 15, 25, 255)
                    d = hex_dist(u, v)
                    if 0.52 <= d <= 0.74:
                        col = (0, 255, 255, 255)
                    if math.hypot(u, v) <= 0.24:
                        col = (255, 0, 200, 255)
                    if col:
                        for i in range(4):
                            acc[i] += col[i] * (col[3] / 255 if i < 3 else 1)
            n = ss * ss
            a = acc[3] / n
            o = (y * size + x) * 4
            if a > 0:
                for i in range(3):
                    px[o + i] = min(255, round(acc[i] / n / (a / 255)))
            px[o + 3] = round(a)
    return px


for s in (16, 32, 48, 256):
    png(os.path.join(os.path.dirname(__file__), "..", "..", "assets", "icons", f"icon_{s}.png"), s, draw(s))
