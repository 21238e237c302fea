#!/usr/bin/env python3
"""Reads a versus match snapshot ("HWVS") with struct alone, checks it
against the format and the scripted match, and writes it again: the bytes
must come back identical.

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


def main():
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "match.hwvs")
        subprocess.run([sys.argv[1], "--snapshot", path], check=True)
        b = open(path, "rb").read()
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
    print("snapshot of %d bytes read and written again byte for byte" % len(b))


if __name__ == "__main__":
    main()
