#!/usr/bin/env python3
"""Seals a small full sync the way the host does, with json and hashlib
alone, and prints its bytes: the length settles first, then the digest of
the bytes with 64 zeros in its place goes in."""
import hashlib
import json
import sys

record = {
    "protocol": 8, "content": "hash", "seed": 0, "level": 1, "host_id": 0, "map_mode": "campaign",
    "profiles": [{"towers": None, "aria": [0, 0, 0, 0]}, {"towers": None, "aria": [0, 0, 0, 0]}],
    "transfer_id": 3, "resume_epoch": 2, "seat_id": 1, "state_frame": 40, "state_data": "AQIDBA==",
    "snapshot_bytes": 0, "snapshot_hash": "0" * 64, "next_tower_id": 8,
    "towers": [{"id": 7, "def": "pulse", "px": 640, "py": 360.5, "owner": 0, "level": 0, "xp_level": 1, "xp": 0}],
    "undo": [{"tower_id": 7, "cost": 100, "remaining": 2}, {}],
    "aria": {"revision": 1, "abilities": [[{"type": 0, "cooldown": 0, "charges": 0}] * 4] * 2, "targeting": [-1, -1]},
}


def encode():
    return json.dumps(record, separators=(",", ":")).encode()


for _ in range(8):
    n = len(encode())
    if record["snapshot_bytes"] == n:
        break
    record["snapshot_bytes"] = n
record["snapshot_hash"] = hashlib.sha256(encode()).hexdigest()
sys.stdout.buffer.write(encode())
