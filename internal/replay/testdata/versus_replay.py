#!/usr/bin/env python3
"""A versus lockstep replay (format 4) with nothing but the standard library.
  versus_replay.py write FILE   writes a two-seat transcript of three ticks
  versus_replay.py read FILE    prints one line per section it checked"""
import gzip
import hashlib
import json
import struct
import sys


def section(b):
    return struct.pack("<I", len(b)) + b


def timeline(streams, commits, digests):
    out = b"HWVT" + struct.pack("<HBB", 1, 2, 0)
    for seat, cmds in enumerate(streams):
        out += struct.pack("<BBHI", seat, 0, 0, len(cmds))
        for tick, seq, payload in cmds:
            out += struct.pack("<QIBBHI", tick, seq, seat, 0, 0, len(payload)) + payload
    out += struct.pack("<I", len(commits))
    for tick, batch, refs in commits:
        out += struct.pack("<QQ", tick, batch) + b"".join(struct.pack("<II", s, i) for s, i in refs)
    out += struct.pack("<I", len(digests))
    for tick, scope, d in digests:
        out += struct.pack("<QBBH", tick, scope, 0, 0) + d
    return out


def write(path):
    none = 0xFFFFFFFF
    streams = [[(1, 1, b"place"), (3, 2, b"sell")], [(2, 1, b"upgrade")]]
    commits = [(1, 1, [(1, 0), (0, none)]), (2, 2, [(0, none), (1, 0)]), (3, 3, [(2, 1), (0, none)])]
    digests = [(2, 0, bytes([7] * 32)), (2, 255, bytes([8] * 32))]
    tl = timeline(streams, commits, digests)
    snapshot = b"snapshot at tick 3"
    cp = b"HWVC" + struct.pack("<HHI", 1, 0, 1)
    cp += struct.pack("<QBBHI", 3, 255, 0, 5, len(snapshot)) + hashlib.sha256(snapshot).digest() + bytes([9] * 32)
    cp += snapshot
    header = {
        "format_version": 4, "replay_kind": "versus-lockstep", "game_version": "py", "level_num": 200, "seed": 42,
        "total_waves": 20, "canonical_floats": True,
        "versus_match": {
            "match_id": [1] * 16, "epoch": 3, "level_id": 200, "seed": 42, "rules_version": 2, "tick_rate": 60,
            "input_delay_ticks": 4, "digest_interval_ticks": 30, "max_unacked_ticks": 120, "simulation_schema": 1,
            "action_list_schema": 1, "action_schema": 1, "snapshot_schema": 5, "prng_schema": 1, "worker_policy": 1,
            "build_hash": [2] * 32, "content_hash": [3] * 32, "rules_hash": [4] * 32,
            "seats": [{"seat_id": 0, "player_id": "host"}, {"seat_id": 1, "player_name": "Guest"}],
        },
    }
    summary = {
        "total_ticks": 3, "action_count": 3, "checksum": hashlib.sha256(tl).hexdigest().upper(),
        "versus_outcome": 2, "versus_end_reason": 1, "winning_seat": 1, "end_tick": 3,
        "seat_command_counts": [2, 1], "commit_count": 3, "digest_count": 2, "checkpoint_count": 1,
        "final_state_digest": [6] * 32,
    }
    body = b"HWRP" + section(json.dumps(header).encode()) + section(tl) + section(json.dumps(summary).encode())
    body += section(cp)
    with open(path, "wb") as f:
        f.write(gzip.compress(body))


def read(path):
    data = gzip.decompress(open(path, "rb").read())
    assert data[:4] == b"HWRP"
    pos, parts = 4, []
    while pos < len(data):
        (n,) = struct.unpack_from("<I", data, pos)
        parts.append(data[pos + 4:pos + 4 + n])
        pos += 4 + n
    header, tl, summary, cp = json.loads(parts[0]), parts[1], json.loads(parts[2]), parts[3]
    print("header", header["format_version"], header["replay_kind"], header["versus_match"]["level_id"])
    assert tl[:4] == b"HWVT" and struct.unpack_from("<HBB", tl, 4) == (1, 2, 0)
    pos, counts = 8, []
    for seat in range(2):
        sid, _, _, n = struct.unpack_from("<BBHI", tl, pos)
        pos += 8
        for _ in range(n):
            tick, seq, arena, _, _, plen = struct.unpack_from("<QIBBHI", tl, pos)
            assert arena == seat
            pos += 20 + plen
        counts.append(n)
    (commits,) = struct.unpack_from("<I", tl, pos)
    pos += 4 + 32 * commits
    (digests,) = struct.unpack_from("<I", tl, pos)
    pos += 4 + 44 * digests
    assert pos == len(tl)
    print("timeline", counts, commits, digests, hashlib.sha256(tl).hexdigest() == summary["checksum"])
    assert cp[:4] == b"HWVC"
    (n,) = struct.unpack_from("<I", cp, 8)
    pos, ok = 12, True
    for _ in range(n):
        tick, scope, _, schema, slen = struct.unpack_from("<QBBHI", cp, pos)
        want = cp[pos + 16:pos + 48]
        snap = cp[pos + 80:pos + 80 + slen]
        ok = ok and hashlib.sha256(snap).digest() == want
        pos += 80 + slen
    print("checkpoints", n, ok)
    print("summary", summary["versus_outcome"], summary["winning_seat"], summary["end_tick"], summary["action_count"])


if __name__ == "__main__":
    {"write": write, "read": read}[sys.argv[1]](sys.argv[2])
