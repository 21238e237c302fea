#!/usr/bin/env python3
"""An independent reading of the 30 built-in maze maps and their wave tables.

Each layout is written in words close to the maps' own description; this file
rebuilds the water lists from them, checks entry counts, distinct cells,
reachability and shortest routes, and compares the catalogue, the scripted
waves and the endless waves printed by maze_catalogue_dump line for line.
Standard library only.
"""
import subprocess
import sys
from collections import deque


def rng(s):
    a, b = s.split("-")
    return int(a), int(b)


def layout(steps):
    w = []
    for step in steps:
        t = step.split()
        if t[0] == "row":  # row R cols A-B
            r = int(t[1]); a, b = rng(t[3])
            w += [(c, r) for c in range(a, b + 1)]
        elif t[0] == "col":  # col C rows A-B
            c = int(t[1]); a, b = rng(t[3])
            w += [(c, r) for r in range(a, b + 1)]
        elif t[0] == "block":  # block A-B x C-D: row by row
            a, b = rng(t[1]); c, d = rng(t[3])
            w += [(x, y) for y in range(c, d + 1) for x in range(a, b + 1)]
        elif t[0] == "cells":
            w += [tuple(int(v) for v in p.split(",")) for p in t[1:]]
        elif t[0] == "gap":
            if t[1] == "row":  # gap row R cols A-B
                r = int(t[2]); a, b = rng(t[4])
                cover = lambda x, y: y == r and a <= x <= b
            elif t[1] == "col":  # gap col C rows A-B
                c = int(t[2]); a, b = rng(t[4])
                cover = lambda x, y: x == c and a <= y <= b
            elif t[1] == "cols":  # gap cols A-B, every row
                a, b = rng(t[2])
                cover = lambda x, y: a <= x <= b
            else:  # gap rect A-B x C-D
                a, b = rng(t[2]); c, d = rng(t[4])
                cover = lambda x, y: a <= x <= b and c <= y <= d
            w = [p for p in w if not cover(*p)]
        else:
            raise ValueError(step)
    return w


def many(fmt, values):
    return [fmt.format(v) for v in values]


def map11():
    steps = []
    idx = [0, 1, 2, 5, 6, 7]
    steps += ["block %d-%d x %d-%d" % (2 * i + 6, 2 * i + 7, 2 * i, 2 * i + 1) for i in idx]
    steps += ["col %d rows %d-%d" % (26 + i, 3 * i, 3 * i + 2) for i in idx]
    steps += ["block %d-%d x %d-%d" % (2 * i + 2, 2 * i + 3, 20 - 2 * i, 21 - 2 * i) for i in idx]
    return steps


def map30():
    s = ["row %d cols 0-39" % r for r in (4, 8, 12, 16, 20)]
    s += ["col %d rows 0-23" % c for c in (8, 16, 24, 32)]
    for r in (4, 12, 16, 20):
        s += ["gap row %d cols %d-%d" % (r, a, a + 2) for a in (3, 11, 19, 27, 35)]
    s += ["gap row 8 cols %d-%d" % (a, a + 2) for a in (3, 11, 27, 35)]
    for c in (8, 24):
        s += ["gap col %d rows %d-%d" % (c, a, a + 2) for a in (1, 9, 13, 21)]
    s += ["gap col 16 rows %d-%d" % (a, a + 2) for a in (1, 5, 13, 17)]
    s += ["gap col 32 rows %d-%d" % (a, a + 2) for a in (5, 9, 17, 21)]
    return s


RINGS = lambda outer, middle, inner: outer + middle + inner

# id: name, currency, lives, waves, difficulty, spawns, cores, entries, distinct, description, layout
MAPS = {
    1: ("Training Grid", 400, 20, 10, 0.8, "0,12", "39,12", 80, 80,
        "Vertical walls create a serpentine path. Learn the basics of maze building.",
        ["col 8 rows 0-19", "col 16 rows 4-23", "col 24 rows 0-19", "col 32 rows 4-23"]),
    2: ("The Narrows", 350, 15, 12, 1.0, "0,12", "39,12", 664, 664,
        "A tight corridor with few build spots. Every tower counts.",
        ["block 0-39 x 0-7", "block 0-39 x 16-23", "block 10-11 x 10-13", "block 20-21 x 10-13",
         "block 30-31 x 10-13"]),
    3: ("Twin Rivers", 450, 20, 15, 1.0, "0,0 0,23", "39,12", 72, 72,
        "Two water streams split the field. Bridge the gaps wisely.",
        ["row 8 cols 0-39", "row 16 cols 0-39"] + many("gap cols {0}-{0}", (5, 15, 25, 35))),
    4: ("Island Fortress", 500, 20, 15, 1.1, "0,12 39,12", "20,12", 48, 44,
        "A water moat surrounds the core. Defend the bridges.",
        ["row 8 cols 12-28", "row 16 cols 12-28", "col 12 rows 8-16", "col 28 rows 8-16",
         "gap row 8 cols 20-20", "gap row 16 cols 20-20", "gap col 12 rows 12-12", "gap col 28 rows 12-12"]),
    5: ("Archipelago", 450, 18, 15, 1.1, "0,0 0,23", "39,12", 81, 81,
        "Scattered water pools create natural chokepoints.",
        ["block 4-6 x 3-5", "block 14-16 x 7-9", "block 24-26 x 3-5", "block 34-36 x 7-9", "block 9-11 x 14-16",
         "block 19-21 x 18-20", "block 29-31 x 14-16", "block 4-6 x 19-21", "block 34-36 x 18-20"]),
    6: ("The Maze", 500, 20, 18, 1.2, "0,0", "39,23", 126, 123,
        "Dense water walls form a complex labyrinth. Navigate carefully.",
        ["col 4 rows 0-5", "row 4 cols 8-23", "col 12 rows 4-11", "row 8 cols 4-11", "col 20 rows 0-11",
         "row 12 cols 16-27", "col 28 rows 4-11", "row 8 cols 32-39", "row 16 cols 4-15", "row 16 cols 24-35",
         "col 8 rows 16-23", "col 36 rows 12-19", "row 18 cols 16-23"]),
    7: ("Cross Current", 550, 25, 18, 1.2, "0,0 0,23 39,0 39,23", "20,12", 52, 52,
        "A plus-shaped water barrier divides the field into quadrants.",
        ["col 20 rows 0-23", "row 12 cols 0-39", "gap col 20 rows 3-3", "gap col 20 rows 10-14",
         "gap col 20 rows 20-20"] + many("gap row 12 cols {0}-{0}", (6, 14, 26, 34))),
    8: ("Spiral Basin", 500, 20, 20, 1.3, "0,0", "20,11", 181, 176,
        "A spiral water pattern forces long winding paths.",
        ["row 2 cols 4-35", "row 21 cols 4-35", "col 4 rows 2-21", "col 35 rows 2-21", "row 6 cols 8-31",
         "row 17 cols 8-31", "col 8 rows 6-17", "col 31 rows 6-17", "row 10 cols 12-27", "row 13 cols 12-27",
         "gap row 2 cols 33-35", "gap col 4 rows 18-20", "gap row 21 cols 5-7", "gap row 6 cols 8-10",
         "gap row 17 cols 29-31", "gap col 31 rows 14-16", "gap row 10 cols 12-14", "gap row 13 cols 25-27"]),
    9: ("Split Decision", 550, 20, 20, 1.3, "0,6 0,18", "39,6 39,18", 21, 21,
        "Two spawns, two cores. Defend both sides or funnel through the gaps.",
        ["col 20 rows 0-23"] + many("gap col 20 rows {0}-{0}", (6, 12, 18))),
    10: ("Open Grid", 350, 15, 25, 1.5, "0,12", "39,12", 16, 16,
         "Minimal obstacles. Your towers ARE the maze.", ["block 18-21 x 10-13"]),
    11: ("Zigzag Canyon", 500, 18, 20, 1.5, "0,12", "39,12", 66, 66,
         "Diagonal water walls force winding S-shaped paths across the field.", map11()),
    12: ("Tri-Core", 550, 18, 22, 1.6, "0,0 39,0", "5,23 20,23 35,23", 74, 58,
         "Three cores in a triangle formation. Spread your defenses thin.",
         ["block 17-22 x 9-10", "block 17-22 x 13-14", "block 17-18 x 9-14", "block 21-22 x 9-14",
          "gap row 9 cols 19-20", "gap row 13 cols 19-20", "gap col 17 rows 11-12", "gap col 21 rows 11-12",
          "col 10 rows 0-9", "col 30 rows 0-9", "col 10 rows 17-23", "col 30 rows 17-23"]),
    13: ("Concentric Rings", 550, 17, 24, 1.7, "0,12 39,12", "20,11", 154, 144,
         "Nested water rings create layered defenses. Zizidu them one by one.",
         ["row 2 cols 4-35", "row 21 cols 4-35", "col 4 rows 2-21", "col 35 rows 2-21",
          "row 6 cols 10-29", "row 17 cols 10-29", "col 10 rows 6-17", "col 29 rows 6-17",
          "row 10 cols 16-23", "row 13 cols 16-23", "col 16 rows 10-13", "col 23 rows 10-13"]
         + many("gap row {0} cols 19-21", (2, 21, 6, 17, 10, 13))
         + many("gap col {0} rows 11-13", (4, 35, 10, 29, 16, 23))),
    14: ("Hourglass", 500, 16, 25, 1.8, "0,12 39,12", "20,0 20,23", 596, 596,
         "A narrow waist funnels all enemies through the center. Hold the line.",
         ["block 0-15 x 0-4", "block 0-12 x 5-7", "block 0-9 x 8-10", "block 24-39 x 0-4", "block 27-39 x 5-7",
          "block 30-39 x 8-10", "block 0-15 x 19-23", "block 0-12 x 16-18", "block 0-9 x 13-15",
          "block 24-39 x 19-23", "block 27-39 x 16-18", "block 30-39 x 13-15"]),
    15: ("Pillared Hall", 600, 15, 25, 2.0, "0,0 0,23", "39,0 39,23", 180, 180,
         "A forest of water pillars. Many paths, many choices, many mistakes.",
         ["block %d-%d x %d-%d" % (7 * j + 4, 7 * j + 6, 6 * i + 2, 6 * i + 4) for i in range(4) for j in range(5)]),
    16: ("Reverse Siege", 600, 16, 28, 2.0, "20,11", "0,12 39,12 20,0 20,23", 128, 108,
         "Enemies spawn from the center and rush to the edges. Contain the outbreak.",
         ["block 5-11 x 4-5", "block 5-6 x 4-10", "block 28-34 x 4-5", "block 33-34 x 4-10",
          "block 5-11 x 18-19", "block 5-6 x 13-19", "block 28-34 x 18-19", "block 33-34 x 13-19",
          "row 9 cols 16-23", "row 14 cols 16-23", "col 16 rows 9-14", "col 23 rows 9-14",
          "gap row 9 cols 19-21", "gap row 14 cols 19-21", "gap col 16 rows 11-13", "gap col 23 rows 11-13"]),
    17: ("Gauntlet Run", 550, 15, 28, 2.2, "0,12", "39,12", 116, 110,
         "Alternating baffles in a long corridor. Enemies weave through a kill zone.",
         ["row 5 cols 0-39", "row 18 cols 0-39"] + many("col {0} rows 5-10", (6, 18, 30))
         + many("col {0} rows 13-18", (12, 24, 36))),
    18: ("Four Corners", 600, 15, 30, 2.4, "0,0 39,0 0,23 39,23", "20,12", 88, 80,
         "Four spawn points converge on one core. Overwhelm is inevitable.",
         ["block 6-7 x 3-8", "row 3 cols 6-11", "block 32-33 x 3-8", "row 3 cols 28-33", "block 6-7 x 15-20",
          "row 20 cols 6-11", "block 32-33 x 15-20", "row 20 cols 28-33", "block 18-21 x 8-9",
          "block 18-21 x 14-15"]),
    19: ("Switchback", 550, 14, 30, 2.5, "39,0", "0,22", 180, 180,
         "Horizontal walls force enemies into a long switchback descent.",
         ["row 3 cols 4-39", "row 7 cols 0-35", "row 11 cols 4-39", "row 15 cols 0-35", "row 19 cols 4-39"]),
    20: ("Divided City", 650, 14, 32, 2.8, "0,0 0,12 0,23", "39,0 39,23", 54, 54,
         "Vertical walls carve the field into lanes. Control the cross-connections.",
         many("col {0} rows 0-23", (10, 20, 30))
         + ["gap col 10 rows 4-6", "gap col 10 rows 14-16", "gap col 30 rows 4-6", "gap col 30 rows 14-16",
            "gap col 20 rows 8-10", "gap col 20 rows 18-20"]),
    21: ("The Crucible", 650, 14, 32, 2.8, "0,4 0,20", "39,4 39,20", 92, 88,
         "Six rooms connected by tight corridors. Every doorway is a chokepoint.",
         ["row 8 cols 0-39", "row 16 cols 0-39", "col 13 rows 0-23", "col 27 rows 0-23"]
         + ["gap row %d cols %s" % (r, c) for r in (8, 16) for c in ("5-7", "19-21", "33-35")]
         + ["gap col %d rows %s" % (c, r) for c in (13, 27) for r in ("3-5", "11-13", "19-21")]),
    22: ("Fortress", 700, 13, 34, 3.0, "0,4 39,4 0,19", "20,12", 93, 85,
         "A castle with outer and inner walls. Zizidu the gates to reach the core.",
         ["row 4 cols 8-31", "row 19 cols 8-31", "col 8 rows 4-19", "col 31 rows 4-19",
          "row 8 cols 14-25", "row 15 cols 14-25", "col 14 rows 8-15", "col 25 rows 8-15",
          "gap row 4 cols 14-16", "gap row 4 cols 24-26", "gap row 19 cols 19-21", "gap col 8 rows 10-12",
          "gap col 31 rows 10-12", "gap row 8 cols 19-21", "gap row 15 cols 19-21", "gap col 14 rows 11-13",
          "gap col 25 rows 11-13"]),
    23: ("Reef Maze", 700, 12, 35, 3.2, "0,6 0,18", "39,6 39,18", 278, 278,
         "Dense water formations leave narrow channels. Navigate the reef or die.",
         ["block " + b for b in ("2-5 x 1-4", "10-14 x 1-3", "19-22 x 1-4", "27-31 x 0-2", "35-38 x 1-4",
                                 "5-9 x 8-10", "14-17 x 7-10", "22-26 x 8-10", "31-34 x 7-10", "2-5 x 14-16",
                                 "10-14 x 13-16", "19-22 x 14-16", "27-31 x 13-16", "35-38 x 14-16",
                                 "5-9 x 20-22", "14-17 x 19-22", "22-26 x 20-22", "31-34 x 19-22")]),
    24: ("Starburst", 750, 12, 36, 3.3, "0,0 39,0 0,23 39,23", "20,12", 70, 70,
         "Water spokes radiate from the center. Enemies must thread between the rays.",
         ["block 18-21 x 10-13", "col 20 rows 0-9", "col 20 rows 14-23", "row 12 cols 0-17", "row 12 cols 22-39",
          "cells 14,8 12,7 10,6 8,5", "cells 25,8 27,7 29,6 31,5", "cells 14,16 12,17 10,18 8,19",
          "cells 25,16 27,17 29,18 31,19", "gap col 20 rows 3-5", "gap col 20 rows 18-20",
          "gap row 12 cols 7-9", "gap row 12 cols 31-33", "gap row 10 cols 19-21", "gap row 13 cols 19-21"]),
    25: ("Broken Bridge", 800, 12, 38, 3.5, "0,4 39,4", "0,20 39,20", 234, 234,
         "A wide river splits the map. Three bridges are your only connection.",
         ["block 0-39 x 9-14", "gap cols 6-8", "gap cols 19-21", "gap cols 32-34", "block 12-15 x 2-4",
          "block 28-31 x 2-4", "block 12-15 x 18-20", "block 28-31 x 18-20"]),
    26: ("Pressure Cooker", 700, 10, 38, 3.5, "0,11 20,0", "39,11 20,23", 568, 568,
         "Tiny arena, four entrances, one central obstacle. Pure tower placement skill.",
         ["block 0-39 x 0-5", "block 0-39 x 18-23", "block 0-5 x 6-17", "block 34-39 x 6-17",
          "gap rect 0-5 x 10-12", "gap rect 34-39 x 10-12", "gap rect 19-21 x 0-5", "gap rect 19-21 x 18-23",
          "block 18-21 x 10-13"]),
    27: ("Labyrinth", 750, 10, 40, 3.8, "39,0", "0,23", 203, 203,
         "Seven horizontal walls with alternating gaps. The ultimate switchback.",
         many("row {0} cols 4-35", (3, 6, 9, 12, 15, 18, 21)) + many("gap row {0} cols 33-35", (3, 9, 15, 21))
         + many("gap row {0} cols 4-6", (6, 12, 18))),
    28: ("Siege Breaker", 850, 10, 42, 4.2, "0,0 39,0 0,23 39,23", "9,5 30,5 9,18 30,18", 204, 195,
         "A thick cross splits four quadrants. Each has a spawn and a core.",
         ["block 19-21 x 0-23", "block 0-39 x 10-12", "gap rect 19-21 x 3-5", "gap rect 19-21 x 18-20",
          "gap rect 7-9 x 10-12", "gap rect 31-33 x 10-12", "block 5-8 x 4-6", "block 31-34 x 4-6",
          "block 5-8 x 17-19", "block 31-34 x 17-19"]),
    29: ("Panopticon", 900, 8, 45, 4.5, "0,11 39,11 20,0 20,23", "20,11", 188, 176,
         "Three concentric rings with offset gates. Enemies spiral inward from all sides.",
         RINGS(["row 1 cols 2-37", "row 22 cols 2-37", "col 2 rows 1-22", "col 37 rows 1-22"],
               ["row 5 cols 8-31", "row 18 cols 8-31", "col 8 rows 5-18", "col 31 rows 5-18"],
               ["row 9 cols 15-24", "row 14 cols 15-24", "col 15 rows 9-14", "col 24 rows 9-14"])
         + ["gap row 9 cols 19-21", "gap row 14 cols 19-21", "gap col 15 rows 11-13", "gap col 24 rows 11-13",
            "gap col 8 rows 14-16", "gap col 31 rows 7-9", "gap row 5 cols 12-14", "gap row 18 cols 26-28",
            "gap col 2 rows 10-12", "gap col 37 rows 10-12", "gap row 1 cols 19-21", "gap row 22 cols 19-21"]),
    30: ("Omega Protocol", 1000, 8, 50, 5.0, "0,2 0,10 0,22 39,2 39,10 39,22", "12,6 28,6 12,18 28,18", 176, 156,
         "The ultimate maze. Dense walls, six entry points, four cores. Survive if you can.", map30()),
}


def cells(text):
    return [tuple(int(v) for v in p.split(",")) for p in text.split()]


def steps_to_core(water, spawns, cores):
    """Fewest 4-neighbour steps from each spawn to a core (water first, then spawns, then cores)."""
    kind = {}
    for c in water:
        kind[c] = "w"
    for c in spawns:
        kind[c] = "s"
    for c in cores:
        kind[c] = "c"
    dist = {c: 0 for c in cores}
    q = deque(cores)
    while q:
        x, y = q.popleft()
        for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
            if 0 <= nx < 40 and 0 <= ny < 24 and kind.get((nx, ny)) != "w" and (nx, ny) not in dist:
                dist[(nx, ny)] = dist[(x, y)] + 1
                q.append((nx, ny))
    return [dist.get(s, -1) for s in spawns]


def g(v):
    return "%.17g" % v


def scripted(w, t, d):
    bonus = int(((w / t) * 20) * d) + 15
    base = int((1.5 * w) * d)
    f = base + 5
    out = []
    if w <= 2:
        out.append(("basic", f, 1.0, 0))
    elif w <= 5:
        q = f // 3
        out += [("basic", f - q, 0.9, 0), ("fast", q, 0.6, 2)]
    elif w <= 10:
        q = f // 4
        out += [("basic", base - q - w // 4 + 4, 0.8, 0), ("fast", q, 0.5, 1), ("tank", w // 4 + 1, 1.5, 3)]
    elif w <= 15:
        q, h, l = f // 4, w // 5, w // 6
        out += [("basic", max(base + 2 - q - h - l, 3), 0.7, 0), ("fast", q, 0.5, 1), ("tank", h + 2, 1.3, 2),
                ("shielded", l + 1, 1.2, 4)]
    elif w <= 20:
        q, h = f // 4, w // 5
        out += [("basic", max(base - q - h - 4, 3), 0.6, 0), ("fast", q, 0.4, 1), ("tank", h + 2, 1.2, 2),
                ("shielded", 4, 1.1, 3), ("phantom", 3, 1.5, 5)]
        if w % 3 == 0:
            out.append(("mender", 1, 0, 6))
    else:
        q3, h, l, s7, e = f // 3, w // 5, w // 6, w // 7, w // 8
        out += [("basic", max(base - (q3 + h + l + s7 + e + 4), 5), 0.5, 0), ("fast", q3, 0.35, 1),
                ("tank", h + 3, 1.0, 2), ("shielded", l + 2, 1.0, 3), ("phantom", s7 + 2, 1.3, 4),
                ("swarm", e + 2, 0.4, 6)]
        if w % 4 == 0:
            out.append(("mender", 1, 0, 7))
        if w == t:
            out.append(("spawner", 3, 2.0, 8))
        if w == 25 or w == t:
            out.append(("boss_tunnelbore", 1, 0, 12)); bonus += 150
        if w == t or (w >= 30 and w % 10 == 0):
            out.append(("boss_gridshatter", 1, 0, 14)); bonus += 175
    return bonus, out


ENDLESS = [  # id, c2, c1, caps, first wave, delay, start
    ("basic", 1.5, 3.0, (60, 100, 150), 0, 0.5, 0), ("fast", 1.0, 2.5, (50, 85, 120), 2, 0.4, 2),
    ("swarm", 2.0, 5.0, (100, 180, 280), 3, 0.3, 4), ("tank", 0.3, 1.2, (25, 40, 55), 4, 1.2, 5),
    ("spawner", 0.2, 0.7, (10, 20, 35), 4, 2.0, 6), ("shielded", 0.25, 0.9, (18, 30, 45), 5, 1.0, 7),
    ("flying", 0.2, 0.6, (12, 25, 45), 5, 1.2, 8), ("harrier", 0.12, 0.5, (8, 16, 30), 6, 0.9, 7),
    ("carrier", 0.08, 0.35, (3, 6, 12), 8, 2.5, 9), ("relay", 0.06, 0.25, (2, 5, 8), 9, 1.8, 10),
    ("phantom", 0.15, 0.6, (8, 15, 25), 10, 1.3, 5), ("leech", 0.1, 0.45, (5, 8, 15), 11, 0.9, 6),
    ("mirage", 0.08, 0.35, (4, 8, 14), 12, 1.0, 6), ("corruptor", 0.06, 0.3, (3, 5, 8), 12, 2.0, 7),
    ("bulwark", 0.05, 0.2, (2, 4, 6), 15, 2.0, 10), ("hive", 0.05, 0.2, (2, 3, 5), 15, 2.5, 8),
    ("bomber", 0.05, 0.22, (2, 4, 6), 16, 2.0, 11),
]
ELITES = [("commander", (2, 4, 6), 3.0, 9), ("warden", (2, 3, 5), 3.5, 9), ("mender", (2, 3, 5), 0, 10)]


def endless(w, s, d):
    m = w - s if w > s else 0
    G = 1 + (0.06 * m)
    tier = 0 if m <= 10 else (1 if m <= 25 else 2)
    out = []
    for i, (eid, c2, c1, caps, first, delay, start) in enumerate(ENDLESS):
        if i == 0:
            raw = ((1.5 * s) * d + 8) + (3 * m) * G if w > s else (1.5 * w) * d + 8
        else:
            raw = (c2 * s) * d + (c1 * m) * G if w > s else (c2 * w) * d
        n = min(int(raw), caps[tier])
        if w >= first and n > 0:
            out.append((eid, n, delay, start))
    if m >= 10:
        el = (m // 8 + 1, m // 10 + 1, m // 10 + 1)
    elif m < 5 and w < s - 2:
        el = (0, 0, 1 if (w >= 6 and w % 4 == 0) else 0)
    else:
        el = (1, 1 if m >= 3 else 0, 1 if m < 3 else 0)
    for (eid, caps, delay, start), n in zip(ELITES, el):
        n = min(n, caps[tier])
        if n > 0:
            out.append((eid, n, delay, start))
    bonus = int(2.5 * w) + 15 + 10 * m
    if w >= 15 and w % 10 == 5:
        out.append(("boss_tunnelbore", 1, 0, 12)); bonus += 150
    if w >= 20 and w % 8 == 4:
        out.append(("boss_gridshatter", 1, 0, 14)); bonus += 175
    if w >= 50 and w % 50 == 0:
        out.append(("rogue_protocol", 1, 0, 15)); bonus += (w // 50) * 250 + 500
    return bonus, out


def wave_line(kind, mid, number, bonus, groups):
    parts = ["%s %d %d %d" % (kind, mid, number, bonus)]
    parts += ["%s:%d:%s:%s" % (e, n, g(float(dl)), g(float(st))) for e, n, dl, st in groups]
    return " ".join(parts)


def expected_lines():
    lines = []
    total = 0
    for mid in range(1, 31):
        name, cur, lives, waves, diff, sp, co, entries, distinct, desc, steps = MAPS[mid]
        water = layout(steps)
        spawns, cores = cells(sp), cells(co)
        assert len(water) == entries, (mid, len(water), entries)
        assert len(set(water)) == distinct, (mid, len(set(water)), distinct)
        assert all(0 <= x < 40 and 0 <= y < 24 for x, y in water + spawns + cores), mid
        assert not set(spawns) & set(water), mid
        steps_ = steps_to_core(water, spawns, cores)
        assert min(steps_) >= 0, (mid, steps_)
        if mid == 1:
            assert steps_ == [107], steps_
        if mid == 30:
            assert all(s in (15, 16) for s in steps_), steps_
        total += len(water)
        lines.append("map %d|%s|%s|40|24|40|%d|%d|%d" % (mid, name, desc, cur, lives, waves))
        lines.append("difficulty %s" % g(diff))
        lines.append(" ".join(["spawns"] + ["%d,%d" % c for c in spawns]))
        lines.append(" ".join(["cores"] + ["%d,%d" % c for c in cores]))
        lines.append(" ".join(["water"] + ["%d,%d" % c for c in water]))
        for w in range(1, waves + 1):
            bonus, groups = scripted(w, waves, diff)
            lines.append(wave_line("wave", mid, w, bonus, groups))
        for w in range(1, waves + 121):
            bonus, groups = endless(w, waves, diff)
            lines.append(wave_line("endless", mid, w, bonus, groups))
    assert total == 5083, total
    longest = max(max(steps_to_core(layout(v[10]), cells(v[5]), cells(v[6]))) for v in MAPS.values())
    assert longest == 193, longest
    assert steps_to_core(layout(MAPS[19][10]), cells(MAPS[19][5]), cells(MAPS[19][6])) == [193]
    return lines


def main():
    want = expected_lines()
    got = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout.splitlines()
    if len(got) != len(want):
        print("line count %d, want %d" % (len(got), len(want)))
    bad = 0
    for i, (a, b) in enumerate(zip(got, want)):
        if a != b:
            bad += 1
            if bad <= 5:
                print("line %d differs:\n got  %s\n want %s" % (i + 1, a[:300], b[:300]))
    if bad or len(got) != len(want):
        print("%d lines differ" % bad)
        return 1
    print("maze catalogue: %d lines agree" % len(want))
    return 0


if __name__ == "__main__":
    sys.exit(main())
