#!/usr/bin/env python3
"""An independent reading of the phone campaign list's content hash.

Reads a JSON fixture {"crystals": n or null, "levels": [{"name", "id",
"waves", "stars", "tier", "unlocked", "completed", "mastery"}, ...]} and
prints the 64-bit FNV-1a hash in decimal.
"""
import json
import struct
import sys

MASK = (1 << 64) - 1


def fnv(data):
    h = 0xcbf29ce484222325
    for b in data:
        h ^= b
        h = (h * 0x100000001b3) & MASK
    return h


def main():
    fx = json.load(open(sys.argv[1]))
    out = bytearray(b"START")
    if fx["crystals"] is not None:
        out += struct.pack("<q", fx["crystals"])
    for l in fx["levels"]:
        out += l["name"].encode("utf-8")
        out += struct.pack("<qqq", l["id"], l["waves"], l["stars"])
        out.append(l["tier"] & 0xFF)
        out += bytes([1 if l["unlocked"] else 0, 1 if l["completed"] else 0, 1 if l["mastery"] else 0])
    print(fnv(bytes(out)))


main()
