#!/usr/bin/env python3
"""An independent port of the roguelike battlefield templates and the route
primitives they share, driven by a tape of raw 63-bit draws. It writes a few
tapes, runs `roguegen --tape` on each and compares every route point, control
point and core, and the number of draws each template took. It also ports
whole fights (the weighted pick with the run's layout memory, the scaling,
the waves with their path-role shaping and act limit, the per-wave step and
the bosses) and compares `roguegen --encounters` on the same tapes field for
field. Recipes that
use no sines or cosines must match exactly; the others within 1e-9, since
the game computes those with its own portable maths. Standard library only.

    reference.py --roguegen PATH --work DIR
"""

import argparse
import json
import math
import os
import random
import subprocess
import sys

MASK63 = (1 << 63) - 1
PI = math.pi


class Tape:
    def __init__(self, words):
        self.words = words
        self.pos = 0
        self.taken = 0

    def int63(self):
        self.taken += 1
        if not self.words:
            return 0
        if self.pos >= len(self.words):
            self.pos = 0
        v = self.words[self.pos] & MASK63
        self.pos += 1
        return v

    def intn(self, n):
        # Every count here is small, so the 31-bit path with its rejection.
        assert 0 < n <= 0x7FFFFFFF
        if n & (n - 1) == 0:
            return (self.int63() >> 32) & (n - 1)
        top = (1 << 31) - 1 - (1 << 31) % n
        v = self.int63() >> 32
        while v > top:
            v = self.int63() >> 32
        return v % n

    def f(self):
        while True:
            x = self.int63() / float(1 << 63)
            if x != 1.0:
                return x


def sq(v):
    # A product, not pow: pow need not round as a multiplication does.
    return v * v


def cx(x):
    return 350.0 if x < 350 else (1850.0 if x > 1850 else x)


def cy(y):
    return 100.0 if y < 100 else (1030.0 if y > 1030 else y)


def plain(x, y):
    return [x, y, 0, 0.0, 0.0]


def curved(x, y, c):
    return [x, y, 1, c[0], c[1]]


def perp(rng, x1, y1, x2, y2, scale):
    length = math.sqrt(sq(x2 - x1) + sq(y2 - y1))
    mx, my = (x1 + x2) / 2, (y1 + y2) / 2
    if length < 1e-6:
        return (mx, my)
    s = -1.0 if rng.f() < 0.5 else 1.0
    d = (0.6 + 0.8 * rng.f()) * scale * s
    return (mx - (y2 - y1) / length * d, my + (x2 - x1) / length * d)


def curved_path(rng, n, x0, y0, x1, y1, bend):
    n = max(n, 1)
    out = []
    for i in range(n):
        px, py = x0 + (i / n) * (x1 - x0), y0 + (i / n) * (y1 - y0)
        qx, qy = x0 + ((i + 1) / n) * (x1 - x0), y0 + ((i + 1) / n) * (y1 - y0)
        c = perp(rng, px, py, qx, qy, bend * math.sqrt(sq(qx - px) + sq(qy - py)))
        out.append(curved(cx(px), cy(py), c))
    out.append(plain(cx(x1), cy(y1)))
    return out


def arc(rng, n, ox, oy, r, a0, a1):
    n = max(n, 1)
    d = (a1 - a0) / n
    k = r / math.cos(d / 2)
    out = []
    t2 = a0
    for i in range(n):
        t = a0 + i * d
        t2 = t + d
        m = (t + t2) / 2
        c = [ox + k * math.cos(m), oy + k * math.sin(m)]
        if rng is not None:
            ux = rng.f()
            uy = rng.f()
            c[0] += 0.05 * r * (ux - 0.5)
            c[1] += 0.05 * r * (uy - 0.5)
        out.append(curved(ox + r * math.cos(t), oy + r * math.sin(t), c))
    out.append(plain(ox + r * math.cos(t2), oy + r * math.sin(t2)))
    return out


def spiral(rng, route, core, n, a0, turn, sweep, radius, shrink, squash, cap,
           guard=0.1, jitter=None, exit_=False, centre=(1100.0, 565.0)):
    ox, oy = centre
    for j in range(n):
        t, t2 = j / n, (j + 1) / n
        a, a2 = a0 + turn * t * sweep, a0 + turn * t2 * sweep
        r = (1 - shrink * t) * radius
        px, py = ox + r * math.cos(a), oy + squash * r * math.sin(a)
        rc = (1 - shrink * (t + t2) / 2) * radius
        if guard is None:
            rc = rc / math.cos((a2 - a) / 2)
        else:
            h = math.cos(abs(a2 - a) / 2)
            if h > guard:
                rc = rc / h
        rc = min(rc, cap * radius)
        am = (a + a2) / 2
        c = [ox + rc * math.cos(am), oy + squash * rc * math.sin(am)]
        if jitter is not None:
            ux = rng.f()
            uy = rng.f()
            c[0] += jitter[0] * (ux - 0.5)
            c[1] += jitter[1] * (uy - 0.5)
        route.append(curved(cx(px), cy(py), c))
    if exit_:
        a = a0 + turn * sweep
        ex, ey = ox + radius * math.cos(a), oy + squash * radius * math.sin(a)
        route.append(curved(cx(ex), cy(ey), ((core[0] + ex) / 2, (core[1] + ey) / 2)))
    route.append(plain(core[0], core[1]))
    return route


def join(a, b):
    return a[:-1] + b


def one(paths, core):
    return {"paths": paths, "core": plain(core[0], core[1]), "cores": []}


def many(paths, cores):
    return {"paths": paths, "core": plain(0.0, 0.0), "cores": [plain(x, y) for x, y in cores]}


def us(rng, n):
    return [None] + [rng.f() for _ in range(n)]


def last(route):
    return (route[-1][0], route[-1][1])


# The base templates.

def flowing_river(g):
    m = 3 + g.intn(2)
    ys = 565 + 200 * (g.f() - 0.5)
    r = []
    for i in range(m):
        x0, x1 = 350 + 1500 * i / m, 350 + 1500 * (i + 1) / m
        b = (150 + 150 * g.f()) * 0.5
        ub, uc = g.f(), g.f()
        if i % 2:
            y0, y1 = 565 + b + 50 * (ub - 0.5), 565 - b + 50 * (uc - 0.5)
        else:
            y0, y1 = 565 - b + 50 * (ub - 0.5), 565 + b + 50 * (uc - 0.5)
        if i == 0:
            y0 = ys
        c = perp(g, x0, y0, x1, y1, 0.5 * math.sqrt(sq(x1 - x0) + sq(y1 - y0)))
        r.append(curved(cx(x0), cy(y0), c))
    core = (1800.0, cy(300 + 530 * g.f()))
    r.append(plain(*core))
    r[0][0] = 400.0
    return one([r], core)


def switchback_trail(g):
    u = us(g, 10)
    core = (1770 - 60 * u[8], 565 + 100 * (u[9] - 0.5))
    r = [curved(400, 379 + 60 * u[1], (950, 150 + 60 * u[3])),
         curved(1400, 239.5 + 60 * u[2], (1550, 515 + 100 * u[5])),
         curved(650, 565 + 40 * u[4], (800, 797.5 + 60 * u[7])),
         curved(1475, 844 - 60 * u[6], (1250, 950 - 80 * u[10])),
         plain(*core)]
    return one([r], core)


def converging_arcs(g):
    u = us(g, 16)
    core = (1100 + 200 * (u[1] - 0.5), 565 + 100 * (u[2] - 0.5))
    r1 = [curved(400, 180 + 80 * u[3], (450 + 100 * u[4], 930 - 100 * u[5])),
          curved(1000 + 200 * u[6], 930 - 80 * u[7], (1650 - 200 * u[8], 950 - 100 * u[9])), plain(*core)]
    r2 = [curved(1800, 950 - 80 * u[10], (1750 - 100 * u[11], 200 + 100 * u[12])),
          curved(1200 - 200 * u[13], 200 + 80 * u[14], (550 + 200 * u[15], 180 + 100 * u[16])), plain(*core)]
    return one([r1, r2], core)


def split_stream(g):
    u = us(g, 14)
    y0 = 565 + 100 * (u[1] - 0.5)
    c1 = (1770 - 60 * u[2], 250 + 80 * u[3])
    c2 = (1770 - 60 * u[4], 880 - 80 * u[5])
    s = 725 + 100 * u[6]
    r1 = [plain(400, y0), curved(s, y0, ((s + c1[0]) / 2, 130 + 40 * u[7])),
          curved(s + 0.6 * (c1[0] - s), 220 + 60 * u[8], (c1[0] - 100 + 60 * u[9], 160 + 60 * u[10])), plain(*c1)]
    r2 = [plain(400, y0), curved(s, y0, ((s + c2[0]) / 2, 1000 - 40 * u[11])),
          curved(s + 0.6 * (c2[0] - s), 910 - 60 * u[12], (c2[0] - 100 + 60 * u[13], 970 - 60 * u[14])), plain(*c2)]
    return many([r1, r2], [c1, c2])


def triple_helix(g):
    core = (1100 + 60 * (g.f() - 0.5), 565 + 40 * (g.f() - 0.5))
    f = 2 * PI * g.f()
    length = 400 + 50 * g.f()
    routes = []
    for i in range(3):
        n = 4 + g.intn(2)
        routes.append(spiral(g, [], core, n, 2 * PI * i / 3 + f, 1, 2.5 * PI, length, 0.85, 0.65, 1.5,
                             guard=None, jitter=(30, 20)))
    return one(routes, core)


def coiled_spring(g):
    core = (1100 + 40 * (g.f() - 0.5), 565 + 30 * (g.f() - 0.5))
    radius = 380 + 40 * g.f()
    sweep = (2 + 0.5 * g.f()) * 2 * PI
    n = 10 + g.intn(4)
    a0 = 2 * PI * g.f()
    return one([spiral(g, [], core, n, a0, 1, sweep, radius, 0.9, 0.6, 1.8, jitter=(20, 15))], core)


def pinch_points(g):
    u = us(g, 16)
    p = (1100 + 100 * (u[1] - 0.5), 565 + 60 * (u[2] - 0.5))
    c1 = (1770 - 60 * u[3], 250 + 80 * u[4])
    c2 = (1770 - 60 * u[5], 880 - 80 * u[6])
    r1 = [curved(400, 180 + 80 * u[7], (450 + 80 * u[8], p[1] - 100 - 80 * u[9])),
          curved(p[0], p[1], (1650 - 100 * u[10], p[1] + 100 + 80 * u[11])), plain(*c2)]
    r2 = [curved(400, 950 - 80 * u[12], (450 + 80 * u[13], p[1] + 100 + 80 * u[14])),
          curved(p[0], p[1], (1650 - 100 * u[15], p[1] - 100 - 80 * u[16])), plain(*c1)]
    return many([r1, r2], [c1, c2])


def scenic_route(g):
    base = [(400, 379), (800, 180), (1250, 286), (1750, 200), (1770, 518.5), (1250, 565),
            (800, 472), (450, 658), (725, 910), (1175, 950), (1700, 910), (1770, 704.5)]
    w = []
    for x, y in base:
        nx = cx(x + 80 * (g.f() - 0.5))
        ny = cy(y + 60 * (g.f() - 0.5))
        w.append((nx, ny))
    return one([waypoints(g, w, lambda a, b: 0.4 * dist(a, b))], w[11])


def figure_eight(g):
    t = 0.3 * (g.f() - 0.5)
    ct, st = math.cos(t), math.sin(t)

    def rot(dx, dy):
        return (1100 + dx * ct - dy * st, 565 + dx * st + dy * ct)

    def cl(p):
        return (cx(p[0]), cy(p[1]))

    s = 565 + 80 * (g.f() - 0.5)
    lx, ly, kx, ky, ix, iy = 363.00000000000006, 325.5, 561, 260.40000000000003, 145.20000000000002, 97.64999999999999
    r = [curved(400, s, perp(g, 400, s, 1100, 565, 100)), curved(1100, 565, rot(kx, -ky))]
    p2, p3, p5, p6 = cl(rot(lx, -ly)), cl(rot(lx, ly)), cl(rot(-lx, ly)), cl(rot(-lx, -ly))
    r += [curved(*p2, rot(kx, ky)), curved(*p3, rot(ix, iy)), curved(1100, 565, rot(-kx, ky)),
          curved(*p5, rot(-kx, -ky))]
    u3, u4 = g.f(), g.f()
    core = (1770 - 60 * u3, 565 + 100 * (u4 - 0.5))
    r.append(curved(*p6, perp(g, p6[0], p6[1], core[0], core[1], 120)))
    r.append(plain(*core))
    return one([r], core)


def cascade_falls(g):
    cores = []
    for i in range(3):
        x = cx(350 + 1500 * (i + 0.5) / 3 + 60 * (g.f() - 0.5))
        cores.append((x, 970 - 40 * g.f()))
    routes = []
    for i in range(3):
        sx = cx(350 + 1500 * (i + 0.5) / 3 + 80 * (g.f() - 0.5))
        sy = 150 + 30 * g.f()
        n = 3 + g.intn(2)
        routes.append(curved_path(g, n, sx, sy, cores[i][0], cores[i][1], 0.5))
    return many(routes, cores)


def orbital(g):
    core = (1100 + 40 * (g.f() - 0.5), 565 + 30 * (g.f() - 0.5))
    radius = 300 + 60 * g.f()
    q = 0.6 + 0.1 * g.f()
    routes = []
    for ex, ey0, sign, a0, turn in ((400, 515, 1, PI, -1), (1800, 615, -1, 0.0, 1)):
        ey = ey0 + sign * 100 * g.f()
        n = 6 + g.intn(2)
        sweep = (1.5 + 0.5 * g.f()) * PI
        on = (1100 + radius * math.cos(a0), 565 + q * radius * math.sin(a0))
        r = [curved(ex, ey, perp(g, ex, ey, on[0], on[1], 80))]
        routes.append(spiral(g, r, core, n, a0, turn, sweep, radius, 0, q, 1.6, exit_=True))
    return one(routes, core)


def pinball(g):
    bx, by = 400.0, 180 + 770 * g.f()
    h = 250 + 150 * g.f()
    v = 200 + 150 * g.f()
    if g.f() < 0.5:
        v = -v
    m = 6 + g.intn(3)
    r = []
    for _ in range(m):
        tx = (1770 - bx) / h if h > 0 else (430 - bx) / h
        ty = (950 - by) / v if v > 0 else (180 - by) / v
        if ty <= tx:
            nx, ny = bx + ty * h, by + ty * v
            v = -v
        else:
            nx, ny = bx + tx * h, by + tx * v
            h = -h
        nx, ny = cx(nx), cy(ny)
        ua = g.f()
        r.append(curved(cx(bx), cy(by), perp(g, bx, by, nx, ny, 80 + 60 * ua)))
        h = h * (0.9 + 0.2 * g.f())
        v = v * (0.9 + 0.2 * g.f())
        bx, by = nx, ny
    core = (cx(max(bx, 1250.0) + 60 * g.f()), cy(by))
    lp = r[-1]
    r[-1] = curved(lp[0], lp[1], perp(g, lp[0], lp[1], core[0], core[1], 60))
    r.append(plain(*core))
    return one([r], core)


# The first act's templates.

def gentle_bend(g):
    u1, u2 = g.f(), g.f()
    n = 3 + g.intn(2)
    r = curved_path(g, n, 400, 565 + 200 * (u1 - 0.5), 1770, 565 + 200 * (u2 - 0.5), 0.5)
    return one([r], last(r))


def zigzag(g):
    n = 4 + g.intn(2)

    def edge(i, u):
        return 1790 - 80 * u if i % 2 else 410 + 80 * u

    r = []
    for i in range(n):
        y = 200 + 730 * i / n
        x = edge(i, g.f())
        if i < n - 1:
            x2 = edge(i + 1, g.f())
            y2 = 200 + 730 * (i + 1) / n
            uc = g.f()
            r.append(curved(cx(x), cy(y), perp(g, x, y, x2, y2, 80 + 60 * uc)))
        else:
            r.append(plain(cx(x), cy(y)))
    return one([r], last(r))


def twin_rivers(g):
    gap = (120 + 80 * g.f()) * 0.5
    u2 = g.f()
    r1 = curved_path(g, 4, 400, 565 - gap, 1770, 565 - gap + 100 * (u2 - 0.5), 0.4)
    u3 = g.f()
    r2 = curved_path(g, 4, 400, 565 + gap, 1770, 565 + gap + 100 * (u3 - 0.5), 0.4)
    return many([r1, r2], [last(r1), last(r2)])


def horseshoe(g):
    u = us(g, 7)
    p0, p1, p2 = (400, 180 + 80 * u[1]), (500 + 100 * u[4], 950 - 60 * u[5]), (1700 - 100 * u[6], 930 - 80 * u[7])
    core = (1770 - 60 * u[2], 200 + 80 * u[3])
    r = [curved(*p0, perp(g, *p0, *p1, 120)), curved(*p1, perp(g, *p1, *p2, 100)),
         curved(*p2, perp(g, *p2, *core, 120)), plain(*core)]
    return one([r], core)


def diamond(g):
    c = (1770 - 60 * g.f(), 565 + 60 * (g.f() - 0.5))
    routes = []
    for ybase, sign in ((180, 1), (950, -1)):
        apex = (1100 + 80 * (g.f() - 0.5), ybase + sign * 40 * g.f())
        a = curved_path(g, 2, 400, 565, apex[0], apex[1], 0.4)
        j = last(a)
        b = curved_path(g, 2, j[0], j[1], c[0], c[1], 0.4)
        routes.append(join(a, b))
    return one(routes, c)


def lazy_loop(g):
    radius = 300 + 60 * g.f()
    q = 0.55 + 0.1 * g.f()
    s = 565 + 80 * (g.f() - 0.5)
    on = (1100 + radius * math.cos(PI), 565 + q * radius * math.sin(PI))
    r = [curved(400, s, perp(g, 400, s, on[0], on[1], 60))]
    n = 6 + g.intn(2)
    sweep = (1.7 + 0.2 * g.f()) * PI
    core = (1100 + 40 * (g.f() - 0.5), 565 + 30 * (g.f() - 0.5))
    return one([spiral(g, r, core, n, PI, 1, sweep, radius, 0, q, 1.6, exit_=True)], core)


def crossroads(g):
    c = 1750 - 80 * g.f()
    m = 565 + 80 * (g.f() - 0.5)
    routes = []
    for sy, sign in (((180, 60), 1), ((950, -60), -1)):
        u = g.f()
        a = curved_path(g, 3, 400, sy[0] + sy[1] * u, 1100, 565, 0.4)
        u = g.f()
        b = curved_path(g, 2, 1100, 565, c, m + sign * 60 + sign * 40 * u, 0.4)
        routes.append(join(a, b))
    return many(routes, [last(routes[0]), last(routes[1])])


def waterfall(g):
    n = 5 + g.intn(3)
    wx = 800 + 0.4 * (1500 * g.f())
    wy = 160 + 30 * g.f()
    r = []
    for i in range(n):
        ua = g.f()
        x2 = 1750 - 150 * ua if i % 2 else 450 + 150 * ua
        ub = g.f()
        y2 = wy + 810 / n
        r.append(curved(cx(wx), cy(wy), perp(g, wx, wy, x2, y2, 80 + 60 * ub)))
        wx, wy = x2, y2
    r.append(plain(cx(wx), cy(wy)))
    return one([r], last(r))


# The second act's templates.

def double_spiral(g):
    core = (1100 + 40 * (g.f() - 0.5), 565 + 30 * (g.f() - 0.5))
    radius = 370 + 40 * g.f()
    q = 0.6 + 0.1 * g.f()
    routes = []
    for i in range(2):
        n = 7 + g.intn(3)
        sweep = (1.8 + 0.4 * g.f()) * PI
        routes.append(spiral(g, [], core, n, PI * i, 1 if i == 0 else -1, sweep, radius, 0.88, q, 1.6,
                             jitter=(20, 15)))
    return one(routes, core)


def trident(g):
    c = (1770 - 60 * g.f(), 565 + 60 * (g.f() - 0.5))
    hs = [200 + 60 * g.f(), 565 + 40 * (g.f() - 0.5), 930 - 60 * g.f()]
    routes = []
    for i in range(3):
        n = 4 + g.intn(2)
        routes.append(curved_path(g, n, 400, hs[i], c[0], c[1], 0.45 + 0.05 * i))
    return one(routes, c)


def butterfly(g):
    c = (1770 - 60 * g.f(), 565 + 40 * (g.f() - 0.5))
    routes = []
    for sign, wy, wsign in ((-1, 180, 1), (1, 950, -1)):
        u = us(g, 3)
        start = (400, 565 + sign * 30 * u[1])
        wing = (1100 + 100 * u[2], wy + wsign * 40 * u[3])
        a = curved_path(g, 2, start[0], start[1], wing[0], wing[1], 0.5)
        b = curved_path(g, 2, wing[0], wing[1], c[0], c[1], 0.4)
        routes.append(join(a, b))
    return one(routes, c)


def serpentine(g):
    n = 6 + g.intn(3)
    step = 770 / n
    wx, wy = 400.0, 180 + 60 * g.f()
    r = []
    for i in range(n):
        ua = g.f()
        x2 = 410 + 40 * ua if i % 2 else 1790 - 40 * ua
        ub, uc = g.f(), g.f()
        control = ((wx + x2) / 2 + 0.3 * (1400 * (ub - 0.5)), wy + 0.5 * step + 0.3 * step * (uc - 0.5))
        r.append(curved(cx(wx), cy(wy), control))
        wx, wy = x2, wy + step
    r.append(plain(cx(wx), cy(wy)))
    return one([r], last(r))


def funnel(g):
    c = 1770 - 60 * g.f()
    m = 565 + 40 * (g.f() - 0.5)
    u3, u4 = g.f(), g.f()
    r1 = curved_path(g, 5, 400, 180 + 40 * u3, c, m - 20 - 30 * u4, 0.5)
    u5, u6 = g.f(), g.f()
    r2 = curved_path(g, 5, 400, 950 - 40 * u5, c, m + 20 + 30 * u6, 0.5)
    return many([r1, r2], [last(r1), last(r2)])


def infinity(g):
    s = 565 + 60 * (g.f() - 0.5)
    r = [curved(400, s, perp(g, 400, s, 1100, 565, 80))]
    r += arc(g, 4, 1430, 565, 279, -PI / 2, 3 * PI / 2)
    r += arc(g, 4, 770, 565, 279, PI / 2, -3 * PI / 2)
    core = (1770 - 60 * g.f(), 565 + 80 * (g.f() - 0.5))
    lp = r[-1]
    r[-1] = curved(lp[0], lp[1], perp(g, lp[0], lp[1], core[0], core[1], 100))
    r.append(plain(*core))
    return one([r], core)


def delta(g):
    s = (400, 565 + 80 * (g.f() - 0.5))
    u = us(g, 5)
    cores = [(1770 - 60 * u[1], 220 + 60 * u[2]), (1770 - 60 * u[3], 565), (1770 - 60 * u[4], 910 - 60 * u[5])]
    routes = []
    for i in range(3):
        n = 3 + g.intn(2)
        routes.append(curved_path(g, n, s[0], s[1], cores[i][0], cores[i][1], 0.4 + 0.05 * i))
    return many(routes, cores)


def bowtie(g):
    x = (1100 + 80 * (g.f() - 0.5), 565 + 40 * (g.f() - 0.5))
    c = 1770 - 60 * g.f()
    m = 565 + 60 * (g.f() - 0.5)
    routes = []
    for base, sign, end in ((180, 1, m - 40), (950, -1, m + 40)):
        sy = base + sign * 60 * g.f()
        a = curved_path(g, 3, 400, sy, x[0], x[1], 0.5)
        b = curved_path(g, 2, x[0], x[1], c, end, 0.4)
        routes.append(join(a, b))
    return many(routes, [last(routes[0]), last(routes[1])])


def wave_pool(g):
    c = 1770 - 60 * g.f()
    routes, cores = [], []
    for i in range(2):
        e = 565 - 80 + 160 * i
        waves = 2 + 1.5 * i + 0.5 * g.f()
        amp = 120 + 80 * g.f()
        n = 5 + g.intn(2)

        def at(j):
            h = j / n
            return (400 + (c - 400) * h, e + amp * math.sin(h * waves * PI))

        r = []
        for j in range(n):
            p = at(j)
            if j < n - 1:
                q = at(j + 1)
                ud = g.f()
                r.append(curved(cx(p[0]), cy(p[1]), perp(g, p[0], p[1], q[0], q[1], 60 + 40 * ud)))
            else:
                r.append(plain(cx(p[0]), cy(p[1])))
        core = (c, cy(e + 40 * (g.f() - 0.5)))
        r.append(plain(*core))
        routes.append(r)
        cores.append(core)
    return many(routes, cores)


def corkscrew(g):
    axis = 1100 + 100 * (g.f() - 0.5)
    core = (axis + 30 * (g.f() - 0.5), 565 + 20 * (g.f() - 0.5))
    radius = 350 + 50 * g.f()
    sweep = (3 + 0.5 * g.f()) * 2 * PI
    n = 14 + g.intn(4)
    return one([spiral(g, [], core, n, PI, 1, sweep, radius, 0.92, 0.6, 1.8, jitter=(15, 10),
                       centre=(axis, 565.0))], core)


# The third act's templates.

def rays(g, starts, core, base, spread, bend):
    """One route per start to the core; bend(i) is called after the count and may draw."""
    out = []
    for i, (x, y) in enumerate(starts):
        n = base + g.intn(spread)
        b = bend(i)
        out.append(curved_path(g, n, x, y, core[0], core[1], b))
    return out


def waypoints(g, w, scale):
    r = []
    for j in range(len(w) - 1):
        s = scale(w[j], w[j + 1])
        r.append(curved(w[j][0], w[j][1], perp(g, w[j][0], w[j][1], w[j + 1][0], w[j + 1][1], s)))
    r.append(plain(*w[-1]))
    return r


def dist(a, b):
    return math.sqrt(sq(b[0] - a[0]) + sq(b[1] - a[1]))


def triple_cross(g):
    u = us(g, 6)
    core = (1770 - 60 * u[1], 565 + 60 * (u[2] - 0.5))
    starts = [(400, 180 + 60 * u[3]), (400, 950 - 60 * u[4]), (1100 + 80 * u[5], 150 + 30 * u[6])]
    return one(rays(g, starts, core, 5, 2, lambda i: 0.5 + 0.05 * i), core)


def labyrinth(g):
    m = 12 + g.intn(4)
    rows = m // 3 + 1
    w = []
    for i in range(m + 1):
        row, col = i // 3, i % 3
        base = 1340 * col / 2
        x = 430 + base if row % 2 == 0 else 1770 - base
        x = cx(x + 120 * (g.f() - 0.5))
        y = cy(180 + 770 * row / rows + 60 * (g.f() - 0.5))
        w.append((x, y))
    return one([waypoints(g, w, lambda a, b: 0.35 * dist(a, b))], w[-1])


def hurricane(g):
    core = (1100 + 40 * (g.f() - 0.5), 565 + 30 * (g.f() - 0.5))
    phase = g.f()
    routes = []
    for i in range(3):
        radius = 380 + 40 * g.f() - 20 * i
        k = g.intn(2)
        sweep = (1.5 + 0.3 * i + 0.3 * g.f()) * PI
        routes.append(spiral(g, [], core, 5 + i + k, 2 * PI * i / 3 + 2 * PI * phase, 1, sweep, radius, 0.88, 0.65,
                             1.5, jitter=(25, 18)))
    return one(routes, core)


def constellation(g):
    u = us(g, 4)
    core = (1100 + 100 * (u[1] - 0.5), 565 + 60 * (u[2] - 0.5))
    p = 350 + 40 * u[3]
    f = 2 * PI * u[4]
    star = []
    for j in range(5):
        a = f + 2 * PI * j / 5
        star.append((cx(1100 + p * math.cos(a)), cy(565 + p * math.sin(a) * 0.6)))
    routes = []
    for i in range(3):
        a, b = star[i], star[i + 2]
        first = curved_path(g, 3, a[0], a[1], b[0], b[1], 0.4)
        second = curved_path(g, 2, b[0], b[1], core[0], core[1], 0.35)
        routes.append(join(first, second))
    return one(routes, core)


def whirlpool(g):
    u = us(g, 4)
    core = (1100 + 30 * (u[1] - 0.5), 565 + 20 * (u[2] - 0.5))
    routes = []
    for i in range(2):
        n = 7 + g.intn(2)
        sweep = (2 + 0.5 * g.f()) * PI
        routes.append(spiral(g, [], core, n, PI * i, 1, sweep, 380 + 40 * u[3], 0.88, 0.6 + 0.1 * u[4], 1.6,
                             jitter=(20, 15)))
    return one(routes, core)


def fracture(g):
    u = us(g, 10)
    s = (400, 565 + 60 * (u[1] - 0.5))
    f = (800 + 60 * u[2], s[1] + 80 * (u[3] - 0.5))
    b = (1175 + 60 * u[4], 379 + 40 * u[5])
    cores = [(1770 - 60 * u[6], 200 + 60 * u[7]), (1770 - 60 * u[8], 565), (1770 - 60 * u[9], 930 - 60 * u[10])]

    def piece(n, a, z, bend):
        return curved_path(g, n, a[0], a[1], z[0], z[1], bend)

    routes = []
    for i in range(2):
        r = piece(2, s, f, 0.35)
        r = join(r, piece(2, f, b, 0.4))
        routes.append(join(r, piece(2, b, cores[i], 0.4)))
    r = piece(2, s, f, 0.35)
    routes.append(join(r, piece(3, f, cores[2], 0.45)))
    return many(routes, cores)


def orbit_decay(g):
    core = (1100 + 30 * (g.f() - 0.5), 565 + 20 * (g.f() - 0.5))
    routes = []
    for i in range(2):
        radius = 350 + 80 * i + 30 * g.f()
        n = 8 + g.intn(3)
        sweep = (1.8 + 0.4 * g.f()) * PI
        a0 = 2 * PI * g.f()
        q = 0.55 + 0.15 * g.f()
        routes.append(spiral(g, [], core, n, a0, 1 if i == 0 else -1, sweep, radius, 0.85, q, 1.5,
                             jitter=(20, 15)))
    return one(routes, core)


def nested_loops(g):
    y0 = 565 + 80 * (g.f() - 0.5)
    outer = 370 + 30 * g.f()
    n1 = 6 + g.intn(2)
    o = arc(g, n1, 1100, 565, outer, PI, 3 * PI)
    start = curved(400, y0, perp(g, 400, y0, o[0][0], o[0][1], 60))
    inner = 150 + 40 * g.f()
    n2 = 4 + g.intn(2)
    i = arc(g, n2, 1100, 565, inner, PI, 3 * PI)
    o[-1] = curved(o[-1][0], o[-1][1], perp(g, o[-1][0], o[-1][1], i[0][0], i[0][1], 60))
    core = (1100 + 20 * (g.f() - 0.5), 565 + 15 * (g.f() - 0.5))
    i[-1] = curved(i[-1][0], i[-1][1], perp(g, i[-1][0], i[-1][1], core[0], core[1], 40))
    return one([[start] + o + i + [plain(*core)]], core)


def braided(g):
    n = 4 + g.intn(2)
    core = (1770 - 60 * g.f(), 565.0)
    h = 0.5 * (120 + 60 * g.f())
    x_at = lambda j: 400 + (j / n) * (core[0] - 350 - 50)
    routes = []
    for i in range(2):
        r = []
        for j in range(n):
            x = x_at(j)
            ua = g.f()
            y = 565 + h - 20 * ua if (i + j) % 2 else 565 - h + 20 * ua
            if j < n - 1:
                ub = g.f()
                y2 = 565 + h if (i + j + 1) % 2 else 565 - h
                r.append(curved(cx(x), cy(y), perp(g, x, y, x_at(j + 1), y2, 60 + 40 * ub)))
            else:
                r.append(plain(cx(x), cy(y)))
        r.append(plain(*core))
        routes.append(r)
    return one(routes, core)


def starburst(g):
    u = us(g, 6)
    core = (1100 + 60 * (u[1] - 0.5), 565 + 40 * (u[2] - 0.5))
    starts = [(400, 180 + 60 * u[3]), (1800, 180 + 60 * u[4]), (400 + 1400 * u[5], 980 - 30 * u[6])]
    return one(rays(g, starts, core, 5, 3, lambda i: 0.6 + 0.05 * i), core)


def grand_concourse(g):
    u = us(g, 6)
    core = (1100 + 70 * (u[1] - 0.5), 565 + 45 * (u[2] - 0.5))
    starts = [(395, 190 + 160 * u[3]), (395, 940 - 160 * u[4]), (1805, 210 + 180 * u[5]), (1805, 920 - 180 * u[6])]
    routes = []
    for i in range(4):
        g.f()
        ub = g.f()
        x1 = 920 - 120 * ub if i < 2 else 1280 + 120 * ub
        g.f()
        ud = g.f()
        y1 = 310 + 150 * ud if i % 2 == 0 else 820 - 150 * ud
        x2 = 1100 + 160 * (g.f() - 0.5)
        y2 = 565 + 260 * (g.f() - 0.5)
        w = [starts[i], (cx(x1), cy(y1)), (cx(x2), cy(y2)), core]
        routes.append(waypoints(g, w, lambda a, b: 95 + 90 * g.f()))
    return one(routes, core)


def overflow_grid(g):
    u = us(g, 5)
    core = (1700 - 90 * u[1], 565 + 80 * (u[2] - 0.5))
    y0 = [180 + 80 * u[3], 565 + 90 * (u[4] - 0.5), 950 - 80 * u[5]]
    routes = []
    for i in range(3):
        x1 = 740 + 70 * g.f()
        y1 = cy(y0[i] + 0.35 * (190 * (i - 1)))
        x2 = 1100 + 90 * (g.f() - 0.5)
        y2 = cy(885 - 120 * i + 80 * g.f())
        x3 = 1430 + 80 * (g.f() - 0.5)
        y3 = cy(245 + 145 * i + 70 * g.f())
        w = [(405, y0[i]), (x1, y1), (x2, y2), (x3, y3), core]
        routes.append(waypoints(g, w, lambda a, b: 85 + 95 * g.f()))
    return one(routes, core)


# The last act's templates.

def maelstrom(g):
    core = (1100 + 30 * (g.f() - 0.5), 565 + 20 * (g.f() - 0.5))
    routes = []
    for _ in range(3):
        a0 = 2 * PI * g.f()
        radius = 360 + 60 * g.f()
        n = 6 + g.intn(3)
        sweep = (1.5 + g.f()) * PI
        turn = -1 if g.f() < 0.5 else 1
        q = 0.55 + 0.15 * g.f()
        routes.append(spiral(g, [], core, n, a0, turn, sweep, radius, 0.9, q, 1.6, jitter=(30, 22)))
    return one(routes, core)


def shattered(g):
    u = us(g, 4)
    core = (1770 - 60 * u[1], 565 + 60 * (u[2] - 0.5))
    starts = [(400, 180 + 80 * u[3]), (400, 565), (400, 950 - 80 * u[4])]
    return one(rays(g, starts, core, 5, 3, lambda i: 0.7 + 0.3 * g.f() + 0.1 * i), core)


def double_helix(g):
    core = (1770 - 60 * g.f(), 565.0)
    n = 8 + g.intn(3)
    w = 100 + 60 * g.f()
    f = 2 + g.f()
    routes = []
    for i in range(2):
        def at(j):
            t = j / n
            return (400 + t * (core[0] - 350 - 50), 565 + math.sin(2 * PI * f * t + PI * i) * w * 0.5)
        r = []
        for j in range(n):
            p = at(j)
            if j < n - 1:
                q = at(j + 1)
                ua = g.f()
                r.append(curved(cx(p[0]), cy(p[1]), perp(g, p[0], p[1], q[0], q[1], 50 + 30 * ua)))
            else:
                r.append(plain(cx(p[0]), cy(p[1])))
        r.append(plain(*core))
        routes.append(r)
    return one(routes, core)


def vortex(g):
    core = (1100 + 20 * (g.f() - 0.5), 565 + 15 * (g.f() - 0.5))
    phase = g.f()
    routes = []
    for i in range(3):
        radius = 400 + 30 * g.f()
        n = 7 + g.intn(3)
        sweep = (2.5 + 0.5 * g.f()) * PI
        routes.append(spiral(g, [], core, n, 2 * PI * i / 3 + 2 * PI * phase, 1, sweep, radius, 0.93, 0.6, 1.6,
                             jitter=(20, 14)))
    return one(routes, core)


def gauntlet(g):
    m = 15 + g.intn(4)
    w = []
    for i in range(m + 1):
        ua = g.f()
        base = (430 + 100 * ua, 1100 + 200 * (ua - 0.5), 1770 - 100 * ua)[i % 3]
        x = cx(base + 60 * (g.f() - 0.5))
        y = cy(160 + 810 * i / m + 30 * (g.f() - 0.5))
        w.append((x, y))
    return one([waypoints(g, w, lambda a, b: 0.4 * dist(a, b))], w[-1])


def split_helix(g):
    u = us(g, 7)
    radius = 380 + 40 * u[2]
    cores = [(1770 - 60 * u[3], 220 + 80 * u[4]), (1100, 950 - 40 * u[5]), (1770 - 60 * u[6], 910 - 80 * u[7])]
    routes = []
    for i in range(3):
        n = 4 + g.intn(2)
        sweep = (1 + 0.5 * g.f()) * PI
        a0 = 2 * PI * i / 3 + 2 * PI * u[1]
        r = spiral(g, [], (0.0, 0.0), n, a0, 1, sweep, radius, 0.5, 0.6, 1.5, jitter=(20, 14))[:-1]
        a = a0 + sweep
        e = (cx(1100 + 0.5 * radius * math.cos(a)), cy(565 + 0.5 * radius * math.sin(a) * 0.6))
        routes.append(r + curved_path(g, 3, e[0], e[1], cores[i][0], cores[i][1], 0.45))
    return many(routes, cores)


def chaos_web(g):
    u = us(g, 5)
    core = (1100 + 200 * (u[1] - 0.5), 565 + 100 * (u[2] - 0.5))
    starts = [(400, 150 + 100 * u[3]), (1800, 150 + 100 * u[4]), (400 + 1400 * u[5], 980)]
    return one(rays(g, starts, core, 5, 8, lambda i: 1.5 + 1.5 * g.f()), core)


def resonance(g):
    core = (1100 + 20 * (g.f() - 0.5), 565 + 15 * (g.f() - 0.5))
    q = 0.6 + 0.1 * g.f()
    radius = 400 + 30 * g.f()
    n = 8 + g.intn(3)
    sweep = (2 + 0.5 * g.f()) * PI
    a0 = 2 * PI * g.f()
    r0 = spiral(g, [], core, n, a0, 1, sweep, radius, 0.85, q, 1.6, jitter=(20, 15))
    radius2 = 200 + 30 * g.f()
    n2 = 10 + g.intn(3)
    sweep2 = (3 + 0.5 * g.f()) * PI
    r1 = spiral(g, [], core, n2, a0 + PI, 1, sweep2, radius2, 0.92, q, 1.8, jitter=(15, 10))
    return one([r0, r1], core)


def aurora_braid(g):
    core = (1730 - 80 * g.f(), 565 + 60 * (g.f() - 0.5))
    n = 9 + g.intn(3)
    e = 260 + 80 * g.f()
    routes = []
    for i in range(4):
        p = 0.25 * g.f() + (PI / 2) * i
        x = lambda t: 405 + t * (core[0] - 350 - 55)
        wave = lambda t: core[1] + (1 - 0.55 * t) * (e * math.sin(3 * PI * t + p))
        r = []
        for j in range(n):
            t = j / n
            pt = (x(t), core[1] + 0.65 * e * math.sin(p) if j == 0 else wave(t))
            t2 = (j + 1) / n
            target = core if j == n - 1 else (x(t2), wave(t2))
            ub = g.f()
            r.append(curved(cx(pt[0]), cy(pt[1]), perp(g, pt[0], pt[1], target[0], target[1], 60 + 65 * ub)))
        r.append(plain(*core))
        routes.append(r)
    return one(routes, core)


def pressure_well(g):
    core = (1100 + 30 * (g.f() - 0.5), 565 + 25 * (g.f() - 0.5))
    f = 2 * PI * g.f()
    routes = []
    for i in range(3):
        a0 = 2 * PI * i / 3 + f
        d = -1 if i == 1 else 1
        ro = 450 + 35 * g.f()
        ri = 170 + 35 * g.f()
        n = 9 + g.intn(3)
        s = (2.15 + 0.45 * g.f()) * PI
        q = 0.58 + 0.08 * g.f()
        r = []
        for j in range(n):
            t, t2 = j / n, (j + 1) / n
            a, a2 = a0 + d * t * s, a0 + d * t2 * s
            rad = t * ri + (1 - t) * ro
            pt = (1100 + rad * math.cos(a), 565 + rad * math.sin(a) * q)
            m = (a + a2) / 2
            tm = (t + t2) / 2
            rc = tm * ri + (1 - tm) * ro
            h = math.cos(abs(a2 - a) / 2)
            if h > 0.12:
                rc = rc / h
            if rc > 1.55 * ro:
                rc = 1.55 * ro
            ux = g.f()
            uy = g.f()
            c = (1100 + rc * math.cos(m) + 25 * (ux - 0.5), 565 + rc * math.sin(m) * q + 18 * (uy - 0.5))
            r.append(curved(cx(pt[0]), cy(pt[1]), c))
        r.append(plain(*core))
        routes.append(r)
    return one(routes, core)


# The boss arenas.

def boss_overture_assault(g):
    u = us(g, 5)
    core = (1100 + 80 * (u[1] - 0.5), 565 + 60 * (u[2] - 0.5))
    starts = [(400, 565 + 200 * (u[3] - 0.5)), (1100 + 200 * (u[4] - 0.5), 150), (1800, 565 + 200 * (u[5] - 0.5))]
    return one(rays(g, starts, core, 3, 2, lambda i: 0.2 + 0.1 * g.f()), core)


def boss_adagio_labyrinth(g):
    core = (1100 + 20 * (g.f() - 0.5), 565 + 15 * (g.f() - 0.5))
    radius = 400 + 30 * g.f()
    sweep = 2 * PI * (3.5 + 0.5 * g.f())
    n = 16 + g.intn(4)
    a0 = 2 * PI * g.f()
    return one([spiral(g, [], core, n, a0, 1, sweep, radius, 0.93, 0.6, 1.8, jitter=(15, 10))], core)


def boss_staccato_jagged(g):
    core = (1770 - 60 * g.f(), 565 + 40 * (g.f() - 0.5))
    routes = []
    for i in range(2):
        m = 8 + g.intn(3)
        sy = 465 + 200 * i
        prev = (400, sy)
        r = []
        for p in range(m):
            t = (p + 1) / m
            bx, by = 400 + t * (core[0] - 400), sy + t * (core[1] - sy)
            ua, ub = g.f(), g.f()
            nxt = core if p == m - 1 else (cx(bx + 200 * (ua - 0.5)), cy(by + 100 * (ub - 0.5)))
            uc = g.f()
            r.append(curved(prev[0], prev[1], perp(g, prev[0], prev[1], nxt[0], nxt[1], 30 + 20 * uc)))
            prev = nxt
        r.append(plain(*core))
        routes.append(r)
    return one(routes, core)


def boss_crescendo_expansion(g):
    core = (1750 - 60 * g.f(), 565 + 40 * (g.f() - 0.5))
    routes = []
    for i in range(2):
        sx = 410 + 40 * g.f()
        sy = 240 * i - 120 + 565 + 40 * (g.f() - 0.5)
        n = 7 + g.intn(3)
        at = lambda j: (sx + (core[0] - sx) * (j / n), sy + (core[1] - sy) * (j / n))
        r = []
        for j in range(n):
            p, q = at(j), at(j + 1)
            scale = min(50 + 40 * j, 0.8 * dist(p, q))
            r.append(curved(cx(p[0]), cy(p[1]), perp(g, p[0], p[1], q[0], q[1], scale)))
        r.append(plain(*core))
        routes.append(r)
    return one(routes, core)


def boss_cacophony_chaos(g):
    u = us(g, 5)
    core = (1100 + 200 * (u[1] - 0.5), 565 + 120 * (u[2] - 0.5))
    starts = [(400, 150 + 150 * u[3]), (1800, 980 - 150 * u[4]), (400 + 1400 * u[5], 150)]
    return one(rays(g, starts, core, 5, 8, lambda i: 1.5 + 2.5 * g.f()), core)


# In catalogue order, then the boss arenas; True where sines or cosines enter.
TEMPLATES = [
    ("flowing_river", flowing_river, False), ("switchback_trail", switchback_trail, False),
    ("converging_arcs", converging_arcs, False), ("split_stream", split_stream, False),
    ("triple_helix", triple_helix, True), ("coiled_spring", coiled_spring, True),
    ("pinch_points", pinch_points, False), ("scenic_route", scenic_route, False),
    ("figure_eight", figure_eight, True), ("cascade_falls", cascade_falls, False),
    ("orbital", orbital, True), ("pinball", pinball, False),
    ("gentle_bend", gentle_bend, False), ("zigzag", zigzag, False), ("twin_rivers", twin_rivers, False),
    ("horseshoe", horseshoe, False), ("diamond", diamond, False), ("lazy_loop", lazy_loop, True),
    ("crossroads", crossroads, False), ("waterfall", waterfall, False),
    ("double_spiral", double_spiral, True), ("trident", trident, False), ("butterfly", butterfly, False),
    ("serpentine", serpentine, False), ("funnel", funnel, False), ("infinity", infinity, True),
    ("delta", delta, False), ("bowtie", bowtie, False), ("wave_pool", wave_pool, True),
    ("corkscrew", corkscrew, True),
    ("triple_cross", triple_cross, False), ("labyrinth", labyrinth, False), ("hurricane", hurricane, True),
    ("constellation", constellation, True), ("whirlpool", whirlpool, True), ("fracture", fracture, False),
    ("orbit_decay", orbit_decay, True), ("nested_loops", nested_loops, True), ("braided", braided, False),
    ("starburst", starburst, False), ("grand_concourse", grand_concourse, False),
    ("overflow_grid", overflow_grid, False),
    ("maelstrom", maelstrom, True), ("shattered", shattered, False), ("double_helix", double_helix, True),
    ("vortex", vortex, True), ("gauntlet", gauntlet, False), ("split_helix", split_helix, True),
    ("chaos_web", chaos_web, False), ("resonance", resonance, True), ("aurora_braid", aurora_braid, True),
    ("pressure_well", pressure_well, True),
    ("boss_overture_assault", boss_overture_assault, False), ("boss_adagio_labyrinth", boss_adagio_labyrinth, True),
    ("boss_crescendo_expansion", boss_crescendo_expansion, False),
    ("boss_staccato_jagged", boss_staccato_jagged, False), ("boss_cacophony_chaos", boss_cacophony_chaos, False),
]


# ---- Whole fights: the weighted pick, scaling, waves, path roles, bosses ----

COMBAT, ELITE, BOSS = 0, 1, 2
ROLES = ("air", "elite", "flood", "zizidu")

# Name, routes, lowest act, listed tags; in catalogue order.
CATALOGUE = [
    ("flowing_river", 1, 0, "long_lane wide_coverage"), ("switchback_trail", 1, 0, "long_lane chokepoint"),
    ("converging_arcs", 2, 0, "multi_path wide_coverage"),
    ("split_stream", 2, 0, "multi_path multi_core split anti_chokepoint"),
    ("triple_helix", 3, 0, "multi_path braid wide_coverage"), ("coiled_spring", 1, 0, "loop chokepoint"),
    ("pinch_points", 2, 0, "multi_path chokepoint"), ("scenic_route", 1, 0, "long_lane wide_coverage"),
    ("figure_eight", 1, 0, "loop chokepoint"), ("cascade_falls", 3, 0, "multi_path wide_coverage"),
    ("orbital", 2, 0, "multi_path loop"), ("pinball", 1, 0, "short_lane anti_chokepoint"),
    ("gentle_bend", 1, 0, "single_lane wide_coverage"), ("zigzag", 1, 0, "single_lane long_lane"),
    ("twin_rivers", 2, 0, "multi_path multi_core wide_coverage"), ("horseshoe", 1, 0, "single_lane loop"),
    ("diamond", 2, 0, "multi_path split chokepoint"), ("lazy_loop", 1, 0, "single_lane loop"),
    ("crossroads", 2, 0, "multi_path multi_core chokepoint"), ("waterfall", 1, 0, "single_lane short_lane"),
    ("double_spiral", 2, 1, "multi_path loop braid"), ("trident", 3, 1, "multi_path split wide_coverage"),
    ("butterfly", 2, 1, "multi_path loop wide_coverage"), ("serpentine", 1, 1, "single_lane long_lane"),
    ("funnel", 2, 1, "multi_path multi_core chokepoint"), ("infinity", 1, 1, "single_lane loop"),
    ("delta", 3, 1, "multi_path split wide_coverage"), ("bowtie", 2, 1, "multi_path multi_core chokepoint"),
    ("wave_pool", 2, 1, "multi_path wide_coverage"), ("corkscrew", 1, 1, "single_lane loop long_lane"),
    ("triple_cross", 3, 2, "multi_path chokepoint wide_coverage"),
    ("labyrinth", 1, 2, "single_lane long_lane anti_chokepoint"),
    ("hurricane", 3, 2, "multi_path loop wide_coverage"),
    ("constellation", 3, 2, "multi_path multi_core anti_chokepoint"),
    ("whirlpool", 2, 2, "multi_path loop chokepoint"),
    ("fracture", 3, 2, "multi_path multi_core split anti_chokepoint"), ("orbit_decay", 2, 2, "multi_path loop"),
    ("nested_loops", 1, 2, "single_lane loop long_lane"), ("braided", 2, 2, "multi_path braid chokepoint"),
    ("starburst", 3, 2, "multi_path split wide_coverage"),
    ("grand_concourse", 4, 2, "multi_path expanded wide_coverage long_lane"),
    ("overflow_grid", 3, 2, "multi_path expanded split wide_coverage"),
    ("maelstrom", 3, 3, "multi_path loop anti_chokepoint"),
    ("shattered", 3, 3, "multi_path multi_core anti_chokepoint"),
    ("double_helix", 2, 3, "multi_path braid long_lane"), ("vortex", 3, 3, "multi_path loop chokepoint"),
    ("gauntlet", 1, 3, "single_lane short_lane anti_chokepoint"), ("split_helix", 3, 3, "multi_path split braid"),
    ("chaos_web", 3, 3, "multi_path multi_core braid anti_chokepoint"),
    ("resonance", 2, 3, "multi_path wide_coverage"), ("aurora_braid", 4, 3, "multi_path expanded braid long_lane"),
    ("pressure_well", 3, 3, "multi_path expanded loop anti_chokepoint"),
]
ARENAS = {0: ("boss_overture_assault", 3, "boss_arena multi_path short_lane"),
          1: ("boss_adagio_labyrinth", 1, "boss_arena single_lane long_lane"),
          2: ("boss_staccato_jagged", 2, "boss_arena multi_path anti_chokepoint"),
          3: ("boss_crescendo_expansion", 2, "boss_arena multi_path multi_core"),
          4: ("boss_cacophony_chaos", 3, "boss_arena multi_path braid")}
GENERATORS = {name: gen for name, gen, _ in TEMPLATES}


def effective_role(kind, role):
    if kind == COMBAT:
        return role if role in ROLES else "standard"
    return "elite" if kind in (ELITE, BOSS) else ""


def role_alone(role):
    return role if role in ROLES else "standard"


def tags_of(paths, listed):
    out = []
    for t in ["multi_path" if paths > 1 else "single_lane"] + listed.split():
        if t and t not in out:
            out.append(t)
    return out


def weight(T, act, kind, role, memory):
    w = 100.0
    for t in T:
        for seen in memory:
            if seen == t:
                w *= 0.58
    h = lambda t: t in T
    if act >= 2:
        if h("expanded"): w *= 1.12
        if h("multi_path"): w *= 1.15
        if h("anti_chokepoint"): w *= 1.22
        if h("multi_core") and kind != BOSS: w *= 0.18
        if h("single_lane") and not h("anti_chokepoint"): w *= 0.78
    if act >= 3:
        if h("expanded"): w *= 1.22
        if h("braid") or h("split"): w *= 1.2
        if h("wide_coverage"): w *= 1.12
        if h("chokepoint") and not h("anti_chokepoint"): w *= 0.82
    if kind == ELITE:
        if h("expanded"): w *= 1.1
        if h("anti_chokepoint"): w *= 1.18
    elif kind == BOSS:
        if h("boss_arena") or h("wide_coverage"): w *= 1.25
    if role == "air":
        if h("expanded"): w *= 1.12
        if h("wide_coverage") or h("anti_chokepoint"): w *= 1.26
        if h("multi_path"): w *= 1.12
        if h("chokepoint") and not h("wide_coverage"): w *= 0.72
    elif role == "elite":
        if h("expanded"): w *= 1.12
        if h("braid") or h("anti_chokepoint") or h("boss_arena"): w *= 1.18
    elif role == "flood":
        if h("expanded"): w *= 1.16
        if h("multi_path") or h("split"): w *= 1.28
        if h("wide_coverage") or h("braid"): w *= 1.16
        if h("single_lane") and not h("split"): w *= 0.78
    elif role == "zizidu":
        if h("short_lane") or h("anti_chokepoint"): w *= 1.3
        if h("chokepoint") and not h("anti_chokepoint"): w *= 0.76
        if h("long_lane"): w *= 0.82
    return w


def pick(g, act, kind, role, run):
    cands = [c for c in CATALOGUE if c[2] <= act and (kind == BOSS or "multi_core" not in tags_of(c[1], c[3]))
             and c[0] != run["last"]]
    if not cands:
        cands = [c for c in CATALOGUE if c[2] <= act]
    if not cands:
        return CATALOGUE[0]
    ws = [max(1.0, weight(tags_of(c[1], c[3]), act, kind, role, run["memory"])) for c in cands]
    total = 0.0
    for w in ws:
        total += w
    target = total * g.f()
    for c, w in zip(cands, ws):
        target -= w
        if target <= 0:
            return c
    return cands[-1]


SCALE = [(1.5, 0.4, 0.5, 60, 15, 1.5, 1.75), (3.0, 1.1, 0.58, 85, 20, 1.55, 1.85),
         (5.8, 1.8, 0.66, 120, 25, 1.62, 1.95), (9.5, 3.5, 0.8, 160, 30, 1.7, 2.1)]


def clamp_act(a):
    return min(3, max(0, a))


def clamp01(p):
    return min(1.0, max(0.0, p))


def role_factor(kind, role):
    return {"air": 1.1, "elite": 1.0 if kind == BOSS else 1.07, "flood": 1.09, "zizidu": 1.15}.get(role, 1.0)


def scale_level(g, act, kind, role, name, p):
    out = {"name": "Sector " + name, "currency": 0, "lives": 0}
    if 0 <= act <= 3:
        s = SCALE[act]
        out["currency"] = s[3] + g.intn(s[4])
        out["lives"] = 20
    s = SCALE[clamp_act(act)]
    u = g.f()
    d = (0.85 + clamp01(p) * s[2]) * (s[0] + s[1] * u)
    d *= s[5] if kind == ELITE else s[6] if kind == BOSS else 1.0
    d *= role_factor(kind, role)
    out["difficulty"] = d
    return out


POOL3 = ("basic fast tank swarm shielded spawner flying harrier commander warden mender carrier relay shade "
         "hive phantom mirage corruptor leech bulwark bomber").split()
POOL2 = "basic fast tank swarm shielded spawner flying harrier commander warden mender relay mirage leech bulwark".split()
ROLE_SETS = {
    "elite": set("basic fast tank shielded spawner commander warden mender relay bulwark corruptor leech bomber".split()),
    "flood": set("basic fast swarm spawner carrier hive shade leech".split()),
    "zizidu": set("basic fast tank shielded bulwark bomber commander warden leech".split()),
    "air": set("basic fast swarm flying harrier carrier relay mirage phantom bulwark bomber hive".split()),
}


def act_pool(act):
    return {1: POOL2[:7], 2: POOL2, 3: POOL3}.get(act, POOL3[:4])


def enemies_for(act, role):
    pool = act_pool(act)
    r = role_alone(role)
    if r == "standard":
        return list(pool)
    out = [e for e in pool if e in ROLE_SETS[r]]
    return out or ["basic", "fast", "tank", "swarm"]


def fallback(act, e):
    allowed = set(act_pool(act)) | {"boss"}
    if e in "hive relay bomber flying mirage bulwark carrier harrier".split():
        cands = ["flying", "fast", "swarm", "basic"]
    elif e in "leech mender warden phantom shielded commander corruptor".split():
        cands = ["shielded", "tank", "fast", "basic"]
    elif e in ("shade", "spawner"):
        cands = ["spawner", "swarm", "basic"]
    else:
        cands = []
    for c in cands:
        if c in allowed:
            return c
    return "basic"


def sanitize(waves, act):
    allowed = set(act_pool(act)) | {"boss"}
    for w in waves:
        kept = []
        for g in w["spawns"]:
            if g[0] not in allowed:
                g[0] = fallback(act, g[0])
            same = [k for k in kept if k[0] == g[0]]
            if same:
                k = same[0]
                k[1] += g[1]
                k[2] = min(k[2], g[2])
                k[3] = min(k[3], g[3])
            else:
                kept.append(g)
        w["spawns"] = kept


BOOSTS = {"air": {"flying": 1.3, "harrier": 1.25, "mirage": 1.18, "phantom": 1.14, "carrier": 1.12, "hive": 1.1},
          "elite": {"tank": 1.12, "shielded": 1.14, "commander": 1.12, "warden": 1.12, "mender": 1.12},
          "flood": {"basic": 1.1, "fast": 1.1, "swarm": 1.35},
          "zizidu": {"fast": 1.25, "tank": 1.18, "shielded": 1.15, "bulwark": 1.12, "bomber": 1.1}}
TIMING = {"air": ("hive relay bomber flying mirage bulwark carrier harrier", (0.82, 0.62, 0.16), (0.95, 0.9, 0.18)),
          "flood": ("fast hive basic swarm carrier spawner", (0.84, 0.72, 0.08), (0.92, 0.82, 0.12)),
          "zizidu": ("fast tank bomber bulwark shielded", (0.86, 0.68, 0.18), (0.94, 0.8, 0.18))}


def retime(g, f):
    g[2] = max(f[2], g[2] * f[0])
    g[3] = max(0.0, g[3] * f[1])


def timing(w, role):
    for g in w["spawns"]:
        if role == "elite":
            if g[0] in ("tank", "bulwark", "shielded"):
                retime(g, (0.94, 0.82, 0.5))
            elif g[0] in ("leech", "mender", "warden", "commander", "corruptor"):
                retime(g, (0.9, 0.72, 0.4))
        elif role in TIMING:
            names, mine, other = TIMING[role]
            retime(g, mine if g[0] in names.split() else other)


def inject(w, e, count, delay, start):
    c = int(count)
    if c <= 0:
        return
    for g in w["spawns"]:
        if g[0] == e:
            g[1] += c
            g[2] = min(g[2], delay)
            g[3] = min(g[3], start)
            return
    w["spawns"].append([e, c, delay, start])


def shape(waves, act, role):
    r = role_alone(role)
    if r == "standard":
        return
    n = len(waves)
    a = float(act)
    for k, w in enumerate(waves):
        t = 0.5 if n < 2 else k / (n - 1)
        timing(w, r)
        for g in w["spawns"]:
            m = BOOSTS[r].get(g[0], 1.0)
            if m > 1:
                v = int(m * g[1] + 0.5)
                if v > g[1]:
                    g[1] = v
        if r == "air":
            if a >= 3:
                e = "hive" if t > 0.78 else "bomber" if t > 0.62 else "mirage" if t > 0.45 else "harrier"
            elif a >= 2:
                e = "bulwark" if t > 0.65 else "relay" if t > 0.42 else "harrier"
            else:
                e = "harrier" if t > 0.48 else "flying"
            inject(w, e, 9 * t + 2 + 2 * a, 0.34, 1.4 + 3.4 * t)
            if t >= 0.55:
                inject(w, "harrier", a + 1 + 5 * t, 0.28, 4 + 2 * t)
        elif r == "elite":
            if t >= 0.28:
                e = ("corruptor" if a >= 3 and t > 0.7 else "warden" if a >= 2 and t > 0.55
                     else "leech" if a >= 1 and t > 0.45 else "tank")
                inject(w, e, a + 1 + 5 * t, 1.2, 4 + 2.6 * t)
            if t >= 0.58:
                if a >= 3 and t > 0.72:
                    e = "corruptor"
                elif a >= 2:
                    e = "mender" if t > 0.6 else "warden"
                else:
                    e = "leech" if a >= 1 else "tank"
                inject(w, e, 0.5 * a + 1 + 3 * t, 1.8, 5 + 2 * t)
        elif r == "flood":
            if t >= 0.12:
                inject(w, "swarm", 4 * a + 5 + 12 * t, 0.1, 1.2 + 1.8 * t)
            if t >= 0.42:
                inject(w, "fast", 8 * t + 3 + 2 * a, 0.2, 3 + 1.5 * t)
        else:
            if t >= 0.1:
                inject(w, "fast", a + 2 + 6 * t, 0.22, 0.8 + 1.5 * t)
            if t >= 0.18:
                e = ("bomber" if a >= 3 and t > 0.65 else "bulwark" if a >= 2 and t > 0.55
                     else "shielded" if a >= 1 and t > 0.4 else "tank" if t > 0.55 else "fast")
                inject(w, e, a + 2 + 6 * t, 0.42, 2.1 + 2.4 * t)


def make_waves(g, act, kind, role, ascension, p):
    eff = effective_role(kind, role)
    count = {0: (6, 3), 1: (7, 3), 2: (8, 4), 3: (10, 5)}.get(act)
    count = count[0] + g.intn(count[1]) if count else 0
    count += 2 if kind == ELITE else 3 if kind == BOSS else 0
    if kind != BOSS:
        if eff == "air" and act >= 1: count += 1
        if eff == "flood": count += 2 if act >= 2 else 1
        if eff == "zizidu" and act >= 2: count += 1
    if ascension > 0:
        count += ascension // 5
    a = clamp_act(act)
    d = (1 + clamp01(p) * (0.35, 0.45, 0.6, 0.85)[a]) * (2.0, 4.4, 7.6, 12.0)[a]
    if kind == ELITE: d *= 1.45
    if kind == BOSS: d *= 1.85
    d *= role_factor(kind, eff)
    freq = 0 if kind == BOSS else 5
    bonus = int(15 * (d if d > 0 else 1))
    waves = []
    for n in range(1, max(1, count) + 1):
        g0 = ["boss", 1, 0.5, 0.0] if freq > 0 and n % freq == 0 else ["basic", n + 5, 0.5, 0.0]
        waves.append({"number": n, "bonus": 20 + 3 * n + bonus, "spawns": [g0]})
    shape(waves, act, eff)
    sanitize(waves, act)
    return waves


def step(act, kind, role, p):
    a = clamp_act(act)
    s = (0.18, 0.2, 0.225, 0.255)[a] + clamp01(p) * (0.02, 0.035, 0.05, 0.075)[a]
    if kind == ELITE: s += 0.015
    if kind == BOSS: s += 0.025
    r = effective_role(kind, role)
    if r == "air": s += 0.01
    if r == "elite" and kind != BOSS: s += 0.012
    if r == "flood": s += 0.008
    if r == "zizidu": s += 0.012
    return s


def int31n_fast(g, n):
    prod = (g.int63() >> 31) * n
    low = prod & 0xFFFFFFFF
    if low < n:
        thresh = ((1 << 32) - n) % n
        while low < thresh:
            prod = (g.int63() >> 31) * n
            low = prod & 0xFFFFFFFF
    return prod >> 32


def shuffle(g, items):
    for i in range(len(items) - 1, 0, -1):
        j = int31n_fast(g, i + 1)
        items[i], items[j] = items[j], items[i]


MYTHIC = ["ZEUS HADES POSEIDON ARES APOLLO HERMES ATHENA ARTEMIS HEPHAESTUS DIONYSUS CHRONOS TYPHON HYPERION "
          "PROMETHEUS ATLAS CERBERUS MEDUSA HYDRA CHIMERA MINOTAUR".split(),
          "ODIN THOR LOKI FREYA HEIMDALL TYR BALDUR FENRIR JORMUNGANDR SURTR YMIR SKADI BRAGI FRIGG HEL RAGNAR "
          "SIGURD VALKYRIE HUGINN MUNINN".split()]
WEAK = "pulse beam rapid splash slowing poison sniper missile tesla gravity disruptor".split()
COLOURS = {"beam": ((60, 200, 100), (100, 230, 140)), "pulse": ((255, 80, 60), (255, 120, 100)),
           "rapid": ((160, 60, 220), (190, 100, 250)), "tesla": ((255, 160, 40), (255, 190, 80)),
           "poison": ((255, 80, 180), (255, 130, 210)), "sniper": ((50, 200, 180), (100, 230, 210)),
           "splash": ((60, 120, 255), (100, 160, 255)), "gravity": ((255, 230, 50), (255, 240, 100)),
           "missile": ((255, 200, 50), (255, 220, 100)), "slowing": ((255, 140, 50), (255, 180, 100)),
           "disruptor": ((50, 220, 230), (100, 240, 250))}
FINALES = {
    0: ("rogue_archetype_finale_%d", "FINALE", "The final movement \u2014 an explosive crescendo of pure destructive force.",
        5, (200, 30, 30), (255, 80, 80), 55, 40000, 35, 16, "boss_omegacore", 3.0, ["fast", "swarm", "commander"], 8,
        ["beam", "missile"], 1.8, 0.4, (1, 2.5, 4.0)),
    1: ("rogue_archetype_requiem_%d", "REQUIEM", "A mass for the fallen \u2014 its weight is eternal, its patience infinite.",
        3, (40, 100, 180), (80, 150, 230), 55, 50000, 22, 20, "boss_titanx", 4.0, ["tank", "shielded", "mender"], 6,
        ["poison", "slowing"], 2.0, 0.45, (1, 4.0, 3.0)),
    2: ("rogue_archetype_tremolo_%d", "TREMOLO", "A rapid oscillation between states \u2014 blink and miss your window.",
        2, (230, 200, 40), (255, 230, 80), 45, 32000, 40, 12, "boss_helix7", 2.5, ["fast", "phantom", "spawner"], 7,
        ["rapid", "tesla"], 2.0, 0.3, (1, 1.5, 2.0)),
    3: ("rogue_archetype_cadenza_%d", "CADENZA",
        "The peak of expression \u2014 a virtuoso display that crescendos beyond all limits.",
        4, (140, 40, 200), (180, 80, 240), 55, 45000, 40, 18, "boss_voidkeeper", 3.5, ["basic", "commander", "corruptor"],
        8, ["sniper", "gravity"], 1.8, 0.35, (2, 0.0, 0.0)),
    4: ("rogue_archetype_toccata_%d", "TOCCATA",
        "A wild display of impossible technique \u2014 chaotic, flashy, and relentless.",
        5, (220, 50, 160), (255, 100, 200), 50, 36000, 33, 14, "boss_dreadswarm", 3.0, ["carrier", "leech", "phantom"], 7,
        ["splash", "disruptor"], 2.0, 0.35, (2, 0.0, 0.0)),
}


def boss_json(id_, name, desc, shape_, colour, glow, size, health, speed, armor, currency, score, model, interval,
              count, minions, weak, mult, resist, shield, phases):
    return {"id": id_, "name": name, "description": desc, "shape": shape_, "color": list(colour) + [255],
            "glow": list(glow) + [255], "size": size, "health": health, "speed": speed, "armor": armor,
            "currency": currency, "score": score, "cost": 100, "model": model, "minion_interval": interval,
            "minion_count": count, "minions": minions, "weak_to": weak, "weak_mult": mult, "resistance": resist,
            "shield": list(shield), "phases": phases}


def finale(archetype, seed):
    f = FINALES.get(archetype, FINALES[0])
    return boss_json(f[0] % seed, f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], 300, 2000, f[10], f[11],
                     f[13], f[12], f[14], f[15], f[16], f[17], [0.66, 0.33])


def rogue_boss(words, act, seed):
    bseed = (seed + act * 77777) & ((1 << 64) - 1)
    at = bseed % len(words) if words else 0
    g = Tape(words[at:] + words[:at])
    names = MYTHIC[g.intn(2)]
    name = "%s-%s" % (names[g.intn(20)], "0123456789X"[g.intn(11)])
    row = {0: 0, 1: 1}.get(act, 2)
    health, speed, size, armor, lo, hi, mn, mx = [(4000, 28, 45, 5, 0.15, 0.25, 3, 4),
                                                  (10000, 30, 50, 10, 0.2, 0.3, 4, 6),
                                                  (22000, 32, 55, 14, 0.3, 0.4, 5, 8)][row]
    r = g.intn(100)
    none_below, rot_from, up, span = [(40, 70, 2, 30), (20, 60, 2.5, 30), (10, 55, 3, 25)][row]
    shield = (0, 0.0, 0.0)
    if r >= rot_from:
        shield = (2, 0.0, 0.0)
    elif r >= none_below:
        k1 = g.intn(20)
        k2 = g.intn(span)
        shield = (1, up + k1 / 10, 3 + k2 / 10)
    if act == 0:
        phases = [0.5] if g.intn(100) < 40 else []
    elif act == 1:
        phases = [0.5]
    else:
        phases = [0.66, 0.33]
    u = g.f()
    resist = lo + (hi - lo) * u
    towers = list(WEAK)
    w = g.intn(100)
    shuffle(g, towers)
    x = g.f()
    weak = towers[:2] if w < 30 else towers[:1]
    count = mn + g.intn(mx - mn + 1)
    pool = enemies_for(act, "standard")
    k = 2 + g.intn(2)
    if k < len(pool):
        pool = list(pool)
        shuffle(g, pool)
        pool = pool[:k]
    v = g.f()
    model = ["boss_helix7", "boss_titanx", "boss_nexusprime", "boss_voidkeeper", "boss_dreadswarm"][
        g.intn(min(5, max(1, act + 2)))]
    shape_ = [5, 3, 2, 4][g.intn(4)]
    colour, glow = COLOURS.get(weak[0], ((180, 50, 220), (210, 100, 250)))
    return boss_json("rogue_boss_act%d_%d" % (act, seed), name,
                     "Rogue Protocol %s \u2014 a procedural threat emerging from corrupted sectors." % name,
                     shape_, colour, glow, size, health, speed, armor, 150 + 100 * act, 500 + 500 * act, model,
                     3 + 2 * v, count, pool, weak, 1.5 + x, resist, shield, phases)


# The tape printout's fights: act, kind, role, progress, ascension.
FIGHTS = [(0, COMBAT, "standard", 0.0, 0), (0, COMBAT, "flood", 0.25, 0), (0, ELITE, "elite", 0.5, 0), (0, BOSS, "", 1, 0),
          (1, COMBAT, "air", 0.2, 5), (1, COMBAT, "zizidu", 0.4, 5), (1, ELITE, "elite", 0.6, 5), (1, BOSS, "", 1, 5),
          (2, COMBAT, "flood", 0.3, 12), (2, COMBAT, "air", 0.5, 12), (2, COMBAT, "zizidu", 0.7, 12), (2, BOSS, "", 1, 12),
          (3, COMBAT, "standard", 0.1, 20), (3, ELITE, "", 0.5, 20), (3, COMBAT, "flood", 0.9, 20), (3, BOSS, "", 1, 20)]
RUN_SEED, RUN_ARCHETYPE = 987654321, 2


def fights(words):
    g = Tape(words)
    run = {"last": "", "memory": []}
    out = []
    for act, kind, role, p, asc in FIGHTS:
        before = g.taken
        eff = effective_role(kind, role)
        if kind == BOSS and act == 3:
            name, paths, listed = ARENAS[RUN_ARCHETYPE]
        else:
            name, paths, _, listed = pick(g, act, kind, eff, run)
        run["last"] = name
        run["memory"] = (run["memory"] + tags_of(paths, listed))[-14:]
        level = GENERATORS[name](g)
        scaled = scale_level(g, act, kind, eff, name, p)
        scaled.update({"paths": len(level["paths"]), "cores": len(level["cores"]) or 1, "hazards": 0,
                       "draws": g.taken - before})
        waves = make_waves(g, act, kind, role, asc, p)
        boss = None
        if kind == BOSS:
            boss = finale(RUN_ARCHETYPE, RUN_SEED) if act == 3 else rogue_boss(words, act, RUN_SEED)
        out.append({"act": act, "kind": kind, "role": role, "progress": p, "template": name,
                    "level": {"name": scaled["name"], "currency": scaled["currency"], "lives": scaled["lives"],
                              "difficulty": scaled["difficulty"], "paths": scaled["paths"], "cores": scaled["cores"],
                              "hazards": 0, "draws": scaled["draws"]},
                    "memory": list(run["memory"]), "waves": waves, "step": step(act, kind, role, p), "boss": boss,
                    "draws": g.taken - before})
    return out


def first_difference(a, b, where=""):
    if isinstance(a, dict) and isinstance(b, dict):
        if sorted(a) != sorted(b):
            return "%s keys %s, game %s" % (where, sorted(a), sorted(b))
        for k in a:
            d = first_difference(a[k], b[k], where + "." + k)
            if d:
                return d
        return None
    if isinstance(a, list) and isinstance(b, list):
        if len(a) != len(b):
            return "%s length %d, game %d" % (where, len(a), len(b))
        for i, (x, y) in enumerate(zip(a, b)):
            d = first_difference(x, y, "%s[%d]" % (where, i))
            if d:
                return d
        return None
    return None if a == b and type(a) in (type(b), int, float) else "%s %r, game %r" % (where, a, b)



def tapes():
    rnd = random.Random(20101)
    out = {"empty": []}
    for length in (5, 64, 400):
        for k in range(4):
            out["random%d_%d" % (length, k)] = [rnd.getrandbits(63) for _ in range(length)]
    # Small words make every float draw near 0 and every count its smallest.
    out["small"] = [rnd.getrandbits(20) for _ in range(50)]
    return out


def points_of(level):
    pts = [p for route in level["paths"] for p in route]
    return pts + [level["core"]] + level["cores"]


def compare(name, tape, ours, theirs, trig):
    shape = lambda lv: ([len(r) for r in lv["paths"]], len(lv["cores"]))
    if shape(ours) != shape(theirs):
        return "%s on %s: shape %s, game %s" % (name, tape, shape(ours), shape(theirs))
    for a, b in zip(points_of(ours), points_of(theirs)):
        if a[2] != b[2]:
            return "%s on %s: segment kind %s, game %s" % (name, tape, a, b)
        for x, y in zip(a[:2] + a[3:], b[:2] + b[3:]):
            if (abs(x - y) > 1e-9) if trig else (x != y):
                return "%s on %s: point %s, game %s" % (name, tape, a, b)
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--roguegen", required=True)
    ap.add_argument("--work", required=True)
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    failures = []
    compared = fought = 0
    for tname, words in tapes().items():
        path = os.path.join(args.work, tname + ".tape")
        with open(path, "w") as f:
            f.write("".join("%d\n" % w for w in words))
        got = subprocess.run([args.roguegen, "--tape", path], check=True, capture_output=True, text=True).stdout
        game = [json.loads(line) for line in got.splitlines() if line]
        if [g["name"] for g in game] != [t[0] for t in TEMPLATES]:
            failures.append("%s: templates %s" % (tname, [g["name"] for g in game]))
            continue
        for (name, gen, trig), theirs in zip(TEMPLATES, game):
            rng = Tape(words)
            ours = gen(rng)
            if rng.taken != theirs["draws"]:
                failures.append("%s on %s: %d draws, game %d" % (name, tname, rng.taken, theirs["draws"]))
                continue
            why = compare(name, tname, ours, theirs, trig)
            if why:
                failures.append(why)
            compared += 1
        if not tname.startswith("random"):
            # All-zero high bits never end the shuffle's rejection loop: fights need full words.
            continue
        got = subprocess.run([args.roguegen, "--encounters", path], check=True, capture_output=True, text=True,
                             timeout=60).stdout
        game = [json.loads(line) for line in got.splitlines() if line]
        for i, (ours, theirs) in enumerate(zip(fights(words), game)):
            why = first_difference(ours, theirs)
            if why:
                failures.append("fight %d on %s:%s" % (i + 1, tname, why))
        if len(game) != len(FIGHTS):
            failures.append("%s: %d fights, game %d" % (tname, len(FIGHTS), len(game)))
        fought += len(game)
    for f in failures:
        print("reference: " + f, file=sys.stderr)
    print("reference: %d battlefields and %d fights compared, %d differ" % (compared, fought, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
