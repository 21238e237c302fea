#!/usr/bin/env python3
"""Writes damaged copies of a versus replay file, chosen by a fixed seed so
every run writes the same files: on the file's bytes (truncations, flipped
bytes, zeroed runs, trailing junk, swapped halves) and inside the gzip
container ("HWRP", then four sections each led by its little-endian u32
length: header JSON, timeline, summary JSON, checkpoints), where the
changed container is compressed again: header and summary fields changed,
timeline and checkpoint bytes flipped, sections cut or dropped.

usage: mutate_replay.py REPLAY OUTDIR
"""
import gzip
import json
import os
import random
import struct
import sys


def sections(raw):
    assert raw[:4] == b"HWRP"
    out, pos = [], 4
    while pos < len(raw):
        (n,) = struct.unpack_from("<I", raw, pos)
        out.append(raw[pos + 4:pos + 4 + n])
        pos += 4 + n
    return out


def container(parts):
    return gzip.compress(b"HWRP" + b"".join(struct.pack("<I", len(p)) + p for p in parts), mtime=0)


def with_json(parts, index, change):
    doc = json.loads(parts[index])
    change(doc)
    parts = list(parts)
    parts[index] = json.dumps(doc).encode()
    return parts


def inner_mutations(data):
    rnd = random.Random(62)
    parts = sections(gzip.decompress(data))
    header = [
        ("game_mode", lambda d: d.update(game_mode=1)),
        ("start_lives", lambda d: d.update(start_lives=19)),
        ("start_currency", lambda d: d.update(start_currency=451)),
        ("total_waves", lambda d: d.update(total_waves=14)),
        ("seed", lambda d: d["versus_match"].update(seed=d["versus_match"]["seed"] + 1)),
        ("worker_policy", lambda d: d["versus_match"].update(worker_policy=2)),
        ("rules_version", lambda d: d["versus_match"].update(rules_version=d["versus_match"]["rules_version"] + 1)),
        ("build_hash", lambda d: d["versus_match"]["build_hash"].__setitem__(0, d["versus_match"]["build_hash"][0] ^ 1)),
        ("tick_rate", lambda d: d["versus_match"].update(tick_rate=30)),
    ]
    for name, change in header:
        yield "header_" + name, container(with_json(parts, 0, change))
    summary = [
        ("end_tick", lambda d: d.update(end_tick=d["end_tick"] + 1)),
        ("end_tick_past_cap", lambda d: d.update(end_tick=90001)),
        ("end_reason", lambda d: d.update(versus_end_reason=2)),
        ("outcome", lambda d: d.update(versus_outcome=1 if d["versus_outcome"] != 1 else 2,
                                       winning_seat=0 if d["versus_outcome"] != 1 else 1)),
        ("final_digest", lambda d: d["final_state_digest"].__setitem__(0, d["final_state_digest"][0] ^ 1)
         if isinstance(d.get("final_state_digest"), list) else d.update(final_state_digest="00" * 32)),
    ]
    for name, change in summary:
        yield "summary_" + name, container(with_json(parts, 2, change))
    for index, name in ((1, "timeline"), (3, "checkpoints")):
        for _ in range(6):
            b = bytearray(parts[index])
            if not b:
                break
            pos = rnd.randrange(len(b))
            b[pos] ^= 1 << rnd.randrange(8)
            changed = list(parts)
            changed[index] = bytes(b)
            yield f"{name}_flip_{pos}", container(changed)
        cut = list(parts)
        cut[index] = parts[index][: len(parts[index]) // 2]
        yield f"{name}_cut", container(cut)
    yield "no_checkpoints", container(parts[:3])


def mutations(data):
    rnd = random.Random(61)
    n = len(data)
    for cut in (0, 1, 8, n // 3, n // 2, n - 1):
        yield f"truncate_{cut}", data[:cut]
    for i in range(12):
        pos = rnd.randrange(n)
        b = bytearray(data)
        b[pos] ^= 1 << rnd.randrange(8)
        yield f"flip_{pos}", bytes(b)
    for i in range(4):
        pos = rnd.randrange(max(1, n - 16))
        b = bytearray(data)
        b[pos:pos + 16] = bytes(16)
        yield f"zero_{pos}", bytes(b)
    yield "junk_tail", data + bytes(rnd.randrange(256) for _ in range(64))
    yield "swapped_halves", data[n // 2:] + data[:n // 2]


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    os.makedirs(sys.argv[2], exist_ok=True)
    count = 0
    for name, body in list(mutations(data)) + list(inner_mutations(data)):
        if body == data:
            continue
        with open(os.path.join(sys.argv[2], name + ".hwr"), "wb") as f:
            f.write(body)
        count += 1
    print(count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
