#!/usr/bin/env python3
"""Reads the versus match snapshot ("HWVS") and engine snapshot ("HWVE") of
the scripted match with struct alone, checks them against the formats and
the match, and writes them again: the bytes must come back identical.

Usage: snapshot_reference.py TRACE_PROGRAM
"""
import os
import struct
import subprocess
import sys
import tempfile

RULES = "<HHHHIIIHqqBBHHHHI"  # the 52 fixed bytes of the rules block
FOUNDATION = "<HBQH" + "HQ" * 3 + "IQQQ" + "q" * 5 + "IIII" + "B" + "QQ"


class Reader:
    def __init__(self, b):
        self.b, self.pos = b, 0

    def take(self, fmt):
        n = struct.calcsize(fmt)
        if self.pos + n > len(self.b):
            raise ValueError("short snapshot")
        v = struct.unpack_from(fmt, self.b, self.pos)
        self.pos += n
        return v

    def text(self):
        (n,) = self.take("<H")
        assert n <= 256
        (s,) = self.take("<%ds" % n)
        return s.decode()


def decode(b):
    r = Reader(b)
    magic, version, reserved, seed = r.take("<4sHHQ")
    assert (magic, version, reserved) == (b"HWVS", 1, 0)
    snap = {"seed": seed, "map": r.text()}
    (snap["content"],) = r.take("<32s")
    snap["rules"] = r.take(RULES)
    snap["core"] = [r.text() for _ in range(8)]
    snap["tick"], snap["result"] = r.take("<QB")
    snap["arenas"] = [r.take(FOUNDATION) for _ in range(2)]
    assert struct.calcsize(FOUNDATION) == 144
    assert r.pos == len(b), "trailing bytes"
    return snap


def encode(s):
    def text(t):
        e = t.encode()
        return struct.pack("<H", len(e)) + e

    out = struct.pack("<4sHHQ", b"HWVS", 1, 0, s["seed"]) + text(s["map"]) + s["content"]
    out += struct.pack(RULES, *s["rules"]) + b"".join(text(t) for t in s["core"])
    out += struct.pack("<QB", s["tick"], s["result"])
    return out + b"".join(struct.pack(FOUNDATION, *a) for a in s["arenas"])


BODY = "<IBQQI"
TOWER = ("<I", "<iiBBbBIQIQq")
ENEMY = ("<Q", "<BqqqqqIHIqIq")
SPAWN = (None, "<IQI")


def decode_body(r):
    body = {"head": r.take(BODY)}
    for key, (before, after) in (("towers", TOWER), ("enemies", ENEMY), ("spawns", SPAWN)):
        (n,) = r.take("<I")
        limit = {"towers": 512, "enemies": 4096, "spawns": 64}[key]
        assert n <= limit
        rows = []
        for _ in range(n):
            lead = r.take(before) if before else ()
            rows.append((lead, r.text(), r.take(after)))
        body[key] = rows
    return body


def encode_body(body):
    out = struct.pack(BODY, *body["head"])
    for key, (before, after) in (("towers", TOWER), ("enemies", ENEMY), ("spawns", SPAWN)):
        out += struct.pack("<I", len(body[key]))
        for lead, text, rest in body[key]:
            e = text.encode()
            out += (struct.pack(before, *lead) if before else b"") + struct.pack("<H", len(e)) + e
            out += struct.pack(after, *rest)
    return out


def check_engine(b, match_bytes):
    r = Reader(b)
    magic, version, reserved, n = r.take("<4sHHI")
    assert (magic, version, reserved) == (b"HWVE", 1, 0) and n == len(match_bytes)
    (inner,) = r.take("<%ds" % n)
    assert inner == match_bytes
    bodies = [decode_body(r) for _ in range(2)]
    assert r.pos == len(b), "trailing bytes"
    for body in bodies:
        assert body["head"][1] in (0, 1)
        assert [t[0][0] for t in body["towers"]] == sorted(t[0][0] for t in body["towers"])
    again = struct.pack("<4sHHI", b"HWVE", 1, 0, n) + inner + b"".join(encode_body(x) for x in bodies)
    if again != b:
        sys.exit("engine snapshot re-encoding differs")
    return sum(len(x["towers"]) for x in bodies), sum(len(x["enemies"]) for x in bodies)


def main():
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "match")
        subprocess.run([sys.argv[1], "--snapshot", path], check=True)
        b = open(path + ".hwvs", "rb").read()
        engine = open(path + ".hwve", "rb").read()
    s = decode(b)
    rules_bytes = 52 + sum(2 + len(t) for t in s["core"])
    assert len(b) == 347 + len(s["map"]) + rules_bytes, len(b)
    assert s["map"] == "mirror-warde" and s["tick"] == 20000 and s["result"] == 0
    assert s["rules"][8:10] == (3000, 400), s["rules"]
    for i, a in enumerate(s["arenas"]):
        assert a[1] == i and a[2] == 20000 and a[3] == 1, a[:4]
        terminal, integrity = a[23], a[15]
        assert terminal == (1 if integrity == 0 else 0)
    again = encode(s)
    if again != b:
        sys.exit("re-encoding differs")
    towers, enemies = check_engine(engine, b)
    print("match snapshot of %d bytes and engine snapshot of %d bytes (%d towers, %d enemies) read and written "
          "again byte for byte" % (len(b), len(engine), towers, enemies))


if __name__ == "__main__":
    main()
