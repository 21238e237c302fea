#!/usr/bin/env python3
"""Computes the two versus rules digests independently of the game's code.

The competitive kits come from the skill rows of the content source, read as
text. With --check VERSUS PRODUCTION it exits non-zero unless both digests
equal the given hexadecimal values.
"""
import hashlib
import pathlib
import re
import struct
import sys

CORE_SET = ["pulse", "beam", "rapid", "splash", "slowing", "poison", "sniper", "missile"]
ROSTER = CORE_SET + ["tesla", "disruptor", "gravity", "drone", "prism", "sentinel", "nexus", "tempo"]


def u64(v):
    return struct.pack("<Q", v & 0xFFFFFFFFFFFFFFFF)


def text(s):
    b = s.encode()
    return u64(len(b)) + b


def versus_hash():
    fields = [1, 60, 4, 120, 1200, 480, 90000, 15, 450, 20, 25, 75, 1200, 500, 30, 60, 4194304]
    data = b"".join(u64(v) for v in fields) + b"".join(text(t) for t in CORE_SET)
    return hashlib.sha256(data).hexdigest()


def skill_rows(source):
    rows = []
    for line in source.read_text().splitlines():
        m = re.search(r'\{\.ID = "([^"]+)", \.TowerID = "([^"]+)", \.Path = "([^"]+)", \.Tier = (\d+)', line)
        if not m:
            continue
        mode = re.search(r'\.IsAlternateMode = true, \.ModeID = "([^"]*)"', line)
        rows.append({"id": m[1], "tower": m[2], "path": m[3], "tier": int(m[4]),
                     "alt": mode is not None, "mode": mode[1] if mode else ""})
    return rows


def kit(rows, tower):
    modes, ult = [], None
    for r in (r for r in rows if r["tower"] == tower):
        if r["alt"]:
            if not r["mode"] or len(modes) >= 3 or any(r["mode"] == m or r["id"] == s for s, m in modes):
                return None
            modes.append((r["id"], r["mode"]))
        if r["tier"] == 5:
            if r["path"] != "ultimate" or r["alt"] or ult is not None:
                return None
            ult = r["id"]
    if not modes or ult is None:
        return None
    return modes, ult


def production_hash(rows):
    data = b"halcyon-warde/production-versus-rules/v2\x00"
    fields = [2, 1, 60, 1200, 480, 90000, 15, 450, 20, 4, 7500, 0, 0, 1200, 500, 48]
    data += b"".join(u64(v) for v in fields)
    for tower in ROSTER:
        data += text(tower)
        k = kit(rows, tower)
        if k is None:
            data += u64(0)
            continue
        modes, ult = k
        data += u64(len(modes))
        for skill, mode in modes:
            data += text(skill) + text(mode)
        data += text(ult)
    return hashlib.sha256(data).hexdigest()


def main():
    root = pathlib.Path(__file__).resolve().parents[3]
    rows = skill_rows(root / "internal/data/skills.cpp")
    got = [versus_hash(), production_hash(rows)]
    if len(sys.argv) == 4 and sys.argv[1] == "--check":
        want = sys.argv[2:]
        for name, g, w in zip(["versus", "production"], got, want):
            print(f"{name} {g} {'ok' if g == w else 'MISMATCH, pinned ' + w}")
        sys.exit(0 if got == want else 1)
    print("versus", got[0])
    print("production", got[1])


if __name__ == "__main__":
    main()
