#!/usr/bin/env python3
"""Draws ARIA's 17 emotion portraits (300 by 450 each) as neon line art on a
dark field: a head and shoulders outline with a headset, eyes and mouth shaped
by the emotion, in the emotion's colour. Writes assets/aria/portrait_0.png and
the four 2 by 2 sheets portraits_1_4.png to portraits_13_16.png.

Run from the repository root: python3 internal/scenes/gameplay/ariadraw/make_portraits.py
"""
import math
import os
import struct
import zlib

W, H = 300, 450

# Emotion number: (name, colour, eyes, mouth).
EMOTIONS = [
    ("greeting", (0, 230, 255), "open", "smile"),
    ("explaining", (40, 200, 255), "open", "flat"),
    ("surprised", (255, 230, 80), "round", "o"),
    ("content", (0, 255, 190), "happy", "smile"),
    ("presenting", (60, 160, 255), "open", "smile"),
    ("determined", (255, 150, 40), "narrow", "flat"),
    ("anxious", (170, 120, 255), "worried", "wave"),
    ("joyful", (60, 255, 120), "happy", "grin"),
    ("elated", (255, 210, 40), "happy", "grin"),
    ("shocked", (255, 250, 200), "round", "o"),
    ("angry", (255, 60, 60), "angry", "frown"),
    ("sad", (70, 120, 255), "worried", "frown"),
    ("tender", (255, 120, 200), "happy", "smile"),
    ("thoughtful", (190, 100, 255), "half", "flat"),
    ("reassuring", (80, 255, 220), "happy", "smile"),
    ("confident", (255, 60, 220), "narrow", "smirk"),
    ("resolute", (255, 180, 60), "angry", "flat"),
]


def png_bytes(w, h, rgba):
    raw = b"".join(b"\0" + bytes(rgba[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    L = dx * dx + dy * dy
    t = 0.0 if L == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / L))
    qx, qy = ax + t * dx - px, ay + t * dy - py
    return math.sqrt(qx * qx + qy * qy)


class canvas:
    def __init__(self):
        self.glow = [0.0] * (W * H)

    def polyline(self, pts, width=1.6, strength=1.0):
        """Adds a glowing line along the points: a bright core and a soft halo."""
        reach = 14
        x0 = max(0, int(min(p[0] for p in pts)) - reach)
        x1 = min(W - 1, int(max(p[0] for p in pts)) + reach)
        y0 = max(0, int(min(p[1] for p in pts)) - reach)
        y1 = min(H - 1, int(max(p[1] for p in pts)) + reach)
        segs = list(zip(pts, pts[1:]))
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                d = min(seg_dist(x + 0.5, y + 0.5, a[0], a[1], b[0], b[1]) for a, b in segs)
                if d > reach:
                    continue
                v = math.exp(-((d / width) ** 2)) + 0.32 * math.exp(-((d / 7.0) ** 2))
                i = y * W + x
                self.glow[i] = self.glow[i] + v * strength

    def ellipse(self, cx, cy, rx, ry, a0=0.0, a1=2 * math.pi, width=1.6, strength=1.0, n=64):
        pts = [(cx + rx * math.cos(a0 + (a1 - a0) * k / n), cy + ry * math.sin(a0 + (a1 - a0) * k / n))
               for k in range(n + 1)]
        self.polyline(pts, width, strength)


def arc(cx, cy, w, bend, n=16):
    """A curve across w centred on (cx, cy), bent down by bend at its middle."""
    return [(cx - w / 2 + w * k / n, cy + bend * (1 - (2 * k / n - 1) ** 2)) for k in range(n + 1)]


def draw_eyes(c, kind):
    for side in (-1, 1):
        ex, ey = 150 + side * 33, 178
        if kind == "open":
            c.polyline(arc(ex, ey, 26, -3), 1.8)
            c.ellipse(ex, ey + 1, 3, 3, width=1.4)
        elif kind == "round":
            c.ellipse(ex, ey, 9, 9, width=1.6)
            c.ellipse(ex, ey, 2.5, 2.5, width=1.3)
        elif kind == "happy":
            c.polyline(arc(ex, ey + 3, 24, -8), 1.8)
        elif kind == "narrow":
            c.polyline([(ex - 13, ey - 1), (ex + 13, ey + 1)], 1.7)
            c.polyline([(ex - 11 * side, ey - 9), (ex + 13 * side, ey - 6)], 1.4, 0.8)
        elif kind == "angry":
            c.polyline([(ex - 12, ey), (ex + 12, ey)], 1.7)
            c.polyline([(ex - 14 * side, ey - 14), (ex + 12 * side, ey - 6)], 1.6)
        elif kind == "worried":
            c.polyline(arc(ex, ey, 24, 2), 1.7)
            c.polyline([(ex - 12 * side, ey - 8), (ex + 12 * side, ey - 15)], 1.5)
        elif kind == "half":
            c.polyline([(ex - 12, ey + 1), (ex + 12, ey + 1)], 1.7)
            c.polyline(arc(ex, ey + 1, 20, 4), 1.2, 0.6)


def draw_mouth(c, kind):
    mx, my = 150, 240
    if kind == "smile":
        c.polyline(arc(mx, my, 34, 7), 1.7)
    elif kind == "grin":
        c.polyline(arc(mx, my - 2, 42, 12), 1.8)
        c.polyline([(mx - 20, my - 1), (mx + 20, my - 1)], 1.3, 0.7)
    elif kind == "flat":
        c.polyline([(mx - 15, my + 2), (mx + 15, my + 2)], 1.6)
    elif kind == "o":
        c.ellipse(mx, my + 3, 8, 10, width=1.6)
    elif kind == "frown":
        c.polyline(arc(mx, my + 6, 32, -7), 1.7)
    elif kind == "wave":
        c.polyline([(mx - 16, my + 3), (mx - 8, my), (mx, my + 4), (mx + 8, my), (mx + 16, my + 3)], 1.5)
    elif kind == "smirk":
        c.polyline([(mx - 14, my + 3), (mx + 4, my + 3), (mx + 16, my - 3)], 1.7)


def portrait(emotion):
    name, col, eyes, mouth = EMOTIONS[emotion]
    c = canvas()
    # Head, hair sweep and the headset band.
    c.ellipse(150, 185, 74, 96, width=1.8, strength=1.1)
    c.ellipse(150, 172, 90, 116, math.pi * 1.02, math.pi * 1.98, width=1.5, strength=0.8)
    c.ellipse(150, 168, 100, 126, math.pi * 1.1, math.pi * 1.9, width=1.2, strength=0.5)
    for k in range(5):
        x = 96 + k * 27
        c.polyline([(x, 78 + abs(k - 2) * 6), (x - 14 + k * 7, 128)], 1.1, 0.45)
    c.ellipse(74, 190, 9, 20, width=1.6)
    c.polyline([(74, 210), (86, 246), (118, 262)], 1.4, 0.9)
    # Neck and shoulders.
    c.polyline([(126, 276), (128, 318)], 1.5)
    c.polyline([(174, 276), (172, 318)], 1.5)
    c.polyline([(10, 450), (22, 372), (70, 340), (128, 318), (150, 326), (172, 318), (230, 340), (278, 372),
                (290, 450)], 1.8, 1.1)
    # The resonance core on the collar and circuit traces.
    c.ellipse(150, 360, 10, 10, width=1.5, strength=1.2)
    c.polyline([(150, 370), (150, 410), (120, 430)], 1.2, 0.6)
    c.polyline([(160, 360), (210, 372), (230, 404)], 1.2, 0.6)
    c.polyline([(140, 360), (96, 376), (78, 420)], 1.2, 0.6)
    draw_eyes(c, eyes)
    draw_mouth(c, mouth)

    out = bytearray(W * H * 4)
    for y in range(H):
        t = y / (H - 1)
        bg = (4 + 6 * t, 8 - 4 * t, 18 + 6 * t)
        scan = 0.85 if y % 4 == 0 else 1.0
        for x in range(W):
            i = y * W + x
            g = min(1.6, c.glow[i])
            # Inside the head a faint fill, so the face reads against the field.
            dx, dy = (x - 150) / 74, (y - 185) / 96
            fill = 0.07 if dx * dx + dy * dy < 1 else 0.0
            core = max(0.0, g - 1.0) * 0.6
            vx, vy = (x - 150) / 190, (y - 225) / 260
            vign = max(0.35, 1 - 0.55 * (vx * vx + vy * vy))
            rgb = []
            for k in range(3):
                v = bg[k] * scan * vign + col[k] * (min(1.0, g) * 0.95 + fill) + 255 * core
                rgb.append(max(0, min(255, int(v))))
            out[i * 4:i * 4 + 4] = bytes((rgb[0], rgb[1], rgb[2], 255))
    return out


def sheet(portraits):
    out = bytearray(2 * W * 2 * H * 4)
    for q, img in enumerate(portraits):
        ox, oy = (q % 2) * W, (q // 2) * H
        for y in range(H):
            row = img[y * W * 4:(y + 1) * W * 4]
            at = ((oy + y) * 2 * W + ox) * 4
            out[at:at + W * 4] = row
    return out


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..")
    folder = os.path.join(root, "assets", "aria")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "portrait_0.png"), "wb") as f:
        f.write(png_bytes(W, H, portrait(0)))
    for first in (1, 5, 9, 13):
        imgs = [portrait(e) for e in range(first, first + 4)]
        with open(os.path.join(folder, "portraits_%d_%d.png" % (first, first + 3)), "wb") as f:
            f.write(png_bytes(2 * W, 2 * H, sheet(imgs)))


if __name__ == "__main__":
    main()
