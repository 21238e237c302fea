#!/usr/bin/env python3
"""A folder of replay files for the REPLAYS tab, with the standard library only.
  replay_fixture.py DIR   writes 21 good recordings (one a minute apart, the
  newest first at 2026-03-05 19:09 UTC), a damaged one, an oversized one, a
  FIFO, an upper-case extension and a folder named like a replay."""
import gzip
import hashlib
import json
import os
import struct
import sys

NEWEST = 1772737740  # 2026-03-05 19:09:00 UTC


def section(b):
    return struct.pack("<I", len(b)) + b


def replay(level, mode, score, victory, duration):
    header = {"format_version": 3, "level_num": level, "game_mode": mode, "seed": 7, "total_waves": 10}
    actions = b""
    summary = {"score": score, "victory": victory, "duration_sec": duration, "action_count": 0,
               "checksum": hashlib.sha256(actions).hexdigest()}
    body = b"HWRP" + section(json.dumps(header).encode()) + section(actions) + section(json.dumps(summary).encode())
    return gzip.compress(body)


def put(path, data, when):
    with open(path, "wb") as f:
        f.write(data)
    os.utime(path, (when, when))


def main(d):
    os.makedirs(d, exist_ok=True)
    put(os.path.join(d, "run_00.hwrp"), replay(1, 0, 1234, True, 125.9), NEWEST)
    put(os.path.join(d, "run_01.hwrp"), replay(0, 7, 50, False, 59.99), NEWEST - 60)
    put(os.path.join(d, "run_02.hwrp"), replay(99, 16, 0, False, 3600), NEWEST - 120)
    for i in range(3, 21):
        put(os.path.join(d, "run_%02d.hwrp" % i), replay(2, 1, 100 * i, i % 2 == 0, 30 * i), NEWEST - 60 * i)
    # Equal times: listed by name.
    put(os.path.join(d, "damaged.hwrp"), replay(1, 0, 1, True, 1)[:40], NEWEST - 3600)
    with open(os.path.join(d, "oversized.hwrp"), "wb") as f:
        f.truncate(17 << 20)
    os.utime(os.path.join(d, "oversized.hwrp"), (NEWEST - 3600, NEWEST - 3600))
    os.mkfifo(os.path.join(d, "fifo.hwrp"))
    put(os.path.join(d, "upper.HWRP"), replay(1, 0, 1, True, 1), NEWEST)
    os.makedirs(os.path.join(d, "folder.hwrp"), exist_ok=True)


if __name__ == "__main__":
    main(sys.argv[1])
