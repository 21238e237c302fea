#!/usr/bin/env python3
"""Writes the 34 button-prompt icons: 64 x 64 PNG files in indexed colour,
one key cap or pad button each, drawn from simple shapes and a 5 x 7 letter
grid (4 x 4 supersampled).

Usage: icons_gen.py OUT_DIR
"""
import math
import os
import struct
import sys
import zlib

N = 64
SS = 4
FONT = {
    'A': [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'B': ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    'C': [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    'E': ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    'H': ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'L': ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    'N': ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    'O': [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    'P': ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    'Q': [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    'R': ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    'S': [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    'T': ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    'W': ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    'X': ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    'Y': ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    '1': ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    '3': ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
}

KEY_FACE = (38, 44, 58, 255)
KEY_EDGE = (170, 186, 210, 255)
KEY_TEXT = (236, 242, 250, 255)
PAD_FACE = (30, 34, 44, 255)
PAD_EDGE = (120, 130, 150, 255)


class Canvas:
    def __init__(self):
        self.w = N * SS
        self.px = [(0, 0, 0, 0)] * (self.w * self.w)

    def plot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.w:
            self.px[y * self.w + x] = c

    def fill(self, inside, c):
        for y in range(self.w):
            fy = (y + 0.5) / SS
            for x in range(self.w):
                if inside((x + 0.5) / SS, fy):
                    self.px[y * self.w + x] = c

    def downsample(self):
        out = []
        for y in range(N):
            for x in range(N):
                acc = [0.0] * 4
                for j in range(SS):
                    for i in range(SS):
                        r, g, b, a = self.px[(y * SS + j) * self.w + x * SS + i]
                        acc[0] += r * a
                        acc[1] += g * a
                        acc[2] += b * a
                        acc[3] += a
                n = SS * SS
                a = acc[3] / n
                if a < 1:
                    out.append((0, 0, 0, 0))
                    continue
                rgb = [int(round(v / acc[3] / 8)) * 8 for v in acc[:3]]
                rgb = [min(255, v) for v in rgb]
                out.append((rgb[0], rgb[1], rgb[2], min(255, int(round(a / 17)) * 17)))
        return out


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, w):
    return lambda x, y: (r - w) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def segment(ax, ay, bx, by, w):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (w / 2) ** 2
    return inside


def polygon(pts):
    def inside(x, y):
        c = False
        for i in range(len(pts)):
            (x1, y1), (x2, y2) = pts[i], pts[i - 1]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                c = not c
        return c
    return inside


def text(cv, s, cx, cy, cell, c, cell_w=None):
    cw = cell_w or cell
    width = len(s) * 5 * cw + (len(s) - 1) * cw
    x0 = cx - width / 2
    y0 = cy - 7 * cell / 2
    for k, ch in enumerate(s):
        rows = FONT[ch]
        for r, row in enumerate(rows):
            for q, bit in enumerate(row):
                if bit == '#':
                    gx = x0 + k * 6 * cw + q * cw
                    gy = y0 + r * cell
                    cv.fill(lambda x, y, gx=gx, gy=gy: gx <= x < gx + cw and gy <= y < gy + cell, c)


def key(label=None, wide=False):
    cv = Canvas()
    x0, x1 = (3, 61) if wide else (6, 58)
    cv.fill(rounded(x0, 6, x1, 58, 9), KEY_EDGE)
    cv.fill(rounded(x0 + 3, 9, x1 - 3, 52, 7), KEY_FACE)
    if label:
        cell = 4 if len(label) == 1 else (3 if len(label) <= 3 else 2)
        # Three letters at full width would meet the face's sides, where
        # a small glyph blurs them into the edge: they narrow, not shorten.
        text(cv, label, 32, 30, cell, KEY_TEXT, 2.5 if len(label) == 3 else None)
    return cv


def arrow_key(angle):
    cv = key()
    a = math.radians(angle)
    def rot(px, py):
        return (32 + px * math.cos(a) - py * math.sin(a), 30 + px * math.sin(a) + py * math.cos(a))
    cv.fill(polygon([rot(0, -13), rot(11, 3), rot(4, 3), rot(4, 12), rot(-4, 12), rot(-4, 3), rot(-11, 3)]),
            KEY_TEXT)
    return cv


def return_key():
    cv = key(wide=True)
    cv.fill(segment(44, 18, 44, 34, 5), KEY_TEXT)
    cv.fill(segment(44, 34, 26, 34, 5), KEY_TEXT)
    cv.fill(polygon([(18, 34), (28, 26), (28, 42)]), KEY_TEXT)
    return cv


def space_key():
    cv = key(wide=True)
    cv.fill(segment(18, 38, 46, 38, 4), KEY_TEXT)
    cv.fill(segment(18, 30, 18, 38, 4), KEY_TEXT)
    cv.fill(segment(46, 30, 46, 38, 4), KEY_TEXT)
    return cv


def pad_button(fill_inner=None):
    cv = Canvas()
    cv.fill(circle(32, 32, 28), PAD_EDGE)
    cv.fill(circle(32, 32, 25), PAD_FACE)
    return cv


def xbox_face(letter, colour):
    cv = pad_button()
    text(cv, letter, 32, 32, 4, colour)
    return cv


def shoulder(label):
    cv = Canvas()
    cv.fill(rounded(4, 14, 60, 50, 12), PAD_EDGE)
    cv.fill(rounded(7, 17, 57, 47, 10), PAD_FACE)
    text(cv, label, 32, 32, 3, KEY_TEXT)
    return cv


def stick(label):
    cv = pad_button()
    cv.fill(ring(32, 32, 20, 2), PAD_EDGE)
    text(cv, label, 32, 32, 3, KEY_TEXT)
    return cv


def menu_button(kind):
    cv = Canvas()
    cv.fill(circle(32, 32, 22), PAD_EDGE)
    cv.fill(circle(32, 32, 19), PAD_FACE)
    if kind == 'menu':
        for y in (24, 32, 40):
            cv.fill(segment(23, y, 41, y, 3.5), KEY_TEXT)
    else:
        cv.fill(rounded(21, 21, 37, 35, 2), KEY_TEXT)
        cv.fill(rounded(24, 24, 34, 32, 1), PAD_FACE)
        cv.fill(rounded(27, 29, 43, 43, 2), KEY_TEXT)
        cv.fill(rounded(30, 32, 40, 40, 1), PAD_FACE)
    return cv


def ps_face(kind):
    cv = pad_button()
    if kind == 'cross':
        c = (124, 178, 232, 255)
        cv.fill(segment(21, 21, 43, 43, 5), c)
        cv.fill(segment(43, 21, 21, 43, 5), c)
    elif kind == 'circle':
        cv.fill(ring(32, 32, 13, 4.5), (232, 102, 112, 255))
    elif kind == 'square':
        c = (214, 140, 204, 255)
        cv.fill(lambda x, y: 20 <= x <= 44 and 20 <= y <= 44 and not (24.5 <= x <= 39.5 and 24.5 <= y <= 39.5), c)
    else:
        c = (64, 204, 170, 255)
        outer = [(32, 17), (47, 43), (17, 43)]
        inner = [(32, 25), (40.5, 39.5), (23.5, 39.5)]
        po, pi = polygon(outer), polygon(inner)
        cv.fill(lambda x, y: po(x, y) and not pi(x, y), c)
    return cv


def ps_small(label):
    cv = Canvas()
    cv.fill(rounded(10, 20, 54, 44, 8), PAD_EDGE)
    cv.fill(rounded(13, 23, 51, 41, 6), PAD_FACE)
    text(cv, label, 32, 32, 2, KEY_TEXT)
    return cv


ICONS = {
    'kb_arrow_down': lambda: arrow_key(180),
    'kb_arrow_left': lambda: arrow_key(270),
    'kb_arrow_right': lambda: arrow_key(90),
    'kb_arrow_up': lambda: arrow_key(0),
    'kb_e': lambda: key('E'),
    'kb_escape': lambda: key('ESC', wide=True),
    'kb_q': lambda: key('Q'),
    'kb_r': lambda: key('R'),
    'kb_return': return_key,
    'kb_space': space_key,
    'kb_t': lambda: key('T'),
    'kb_tab': lambda: key('TAB', wide=True),
    'kb_w': lambda: key('W'),
    'kb_x': lambda: key('X'),
    'ps_circle': lambda: ps_face('circle'),
    'ps_cross': lambda: ps_face('cross'),
    'ps_l1': lambda: shoulder('L1'),
    'ps_l3': lambda: stick('L3'),
    'ps_options': lambda: ps_small('OPT'),
    'ps_r1': lambda: shoulder('R1'),
    'ps_r3': lambda: stick('R3'),
    'ps_share': lambda: ps_small('SHR'),
    'ps_square': lambda: ps_face('square'),
    'ps_triangle': lambda: ps_face('triangle'),
    'xb_a': lambda: xbox_face('A', (96, 196, 76, 255)),
    'xb_b': lambda: xbox_face('B', (222, 72, 64, 255)),
    'xb_lb': lambda: shoulder('LB'),
    'xb_ls': lambda: stick('LS'),
    'xb_menu': lambda: menu_button('menu'),
    'xb_rb': lambda: shoulder('RB'),
    'xb_rs': lambda: stick('RS'),
    'xb_view': lambda: menu_button('view'),
    'xb_x': lambda: xbox_face('X', (64, 132, 232, 255)),
    'xb_y': lambda: xbox_face('Y', (240, 196, 48, 255)),
}


def chunk(kind, data):
    c = struct.pack('>I', len(data)) + kind + data
    return c + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)


def write_png(path, pixels):
    palette = sorted(set(pixels), key=lambda p: (p[3] != 0, p))
    if len(palette) > 256:
        raise SystemExit('%s: %d colours' % (path, len(palette)))
    index = {p: i for i, p in enumerate(palette)}
    raw = b''.join(b'\0' + bytes(index[pixels[y * N + x]] for x in range(N)) for y in range(N))
    plte = b''.join(bytes(p[:3]) for p in palette)
    trns = bytes(p[3] for p in palette)
    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', N, N, 8, 3, 0, 0, 0))
    png += chunk(b'PLTE', plte) + chunk(b'tRNS', trns)
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, make in sorted(ICONS.items()):
        write_png(os.path.join(out, name + '.png'), make().downsample())


if __name__ == '__main__':
    main()
