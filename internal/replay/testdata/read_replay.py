#!/usr/bin/env python3
"""An independent reader of Halcyonwarde replay files, standard library only.

Prints the format version, a few header fields, one line per action record
and the summary, and exits non-zero with a message on any fault.
"""
import gzip
import hashlib
import json
import struct
import sys

LIMITS = {"header": 262144, "actions": 4194304, "summary": 262144, "music": 16777216}
MAX_CONTENT = 37748736

# Payload layouts after the type byte and the u32 tick.
FIXED = {1: "<I", 3: "<I", 4: "<I", 14: "<I", 5: "", 9: "", 10: "", 11: "",
         6: "<B", 7: "<B", 8: "<Bdd", 15: "<Ibb", 16: "<d", 17: "<Idd"}


def fail(msg):
    print("read_replay: " + msg, file=sys.stderr)
    sys.exit(1)


def num(v):
    return "%g" % v


def sections(content):
    if content[:4] != b"HWRP":
        fail("bad magic %r" % content[:4])
    pos = 4
    out = {}
    names = ["header", "actions", "summary"]
    for name in names:
        if pos + 4 > len(content):
            fail("no %s length" % name)
        (n,) = struct.unpack_from("<I", content, pos)
        pos += 4
        if n > LIMITS[name] or pos + n > len(content):
            fail("%s section of %d bytes" % (name, n))
        out[name] = content[pos:pos + n]
        pos += n
        # Format 5 carries the music each tick read after the summary.
        if name == "header" and json.loads(out["header"]).get("format_version") == 5:
            names.append("music")
    if pos != len(content):
        fail("%d trailing bytes" % (len(content) - pos))
    return out


def records(body):
    pos = 0
    lines = []
    while pos < len(body):
        typ, tick = struct.unpack_from("<BI", body, pos)
        pos += 5
        if typ == 0:
            (n,) = struct.unpack_from("<H", body, pos)
            pos += 2
            tower = body[pos:pos + n].decode()
            pos += n
            x, y = struct.unpack_from("<dd", body, pos)
            pos += 16
            lines.append("0 tick=%d tower=%s pos=(%s,%s)" % (tick, tower, num(x), num(y)))
        elif typ == 2:
            (n,) = struct.unpack_from("<H", body, pos)
            pos += 2
            ids = list(struct.unpack_from("<%dI" % n, body, pos))
            pos += 4 * n
            lines.append("2 tick=%d ids=%s" % (tick, ids))
        elif typ in FIXED:
            fmt = FIXED[typ]
            vals = struct.unpack_from(fmt, body, pos) if fmt else ()
            pos += struct.calcsize(fmt) if fmt else 0
            if typ == 15:
                lines.append("15 tick=%d tower_id=%d mode=%d filter=%d" % ((tick,) + vals))
            elif typ == 16:
                lines.append("16 tick=%d speed=%s" % (tick, num(vals[0])))
            elif typ == 17:
                lines.append("17 tick=%d tower_id=%d pos=(%s,%s)" % (tick, vals[0], num(vals[1]), num(vals[2])))
            else:
                lines.append("%d tick=%d %s" % (typ, tick, " ".join(str(v) for v in vals)))
        else:
            fail("record type %d has no layout" % typ)
    return lines


def music_runs(body):
    if len(body) % 37:
        fail("music section of %d bytes" % len(body))
    runs = []
    for pos in range(0, len(body), 37):
        ticks, bass, mid, treble, window, beat = struct.unpack_from("<IddddB", body, pos)
        if ticks == 0 or beat > 1:
            fail("bad music run at byte %d" % pos)
        runs.append((ticks, bass, mid, treble, window, beat))
    return runs


def main():
    with open(sys.argv[1], "rb") as f:
        raw = f.read()
    content = gzip.decompress(raw)
    if len(content) > MAX_CONTENT:
        fail("content too large")
    s = sections(content)
    header = json.loads(s["header"])
    summary = json.loads(s["summary"])
    if list(header)[0] != "format_version":
        fail("header does not start with format_version")
    lines = records(s["actions"])
    digest = hashlib.sha256(s["actions"]).hexdigest()
    if summary["checksum"] != digest:
        fail("checksum %s, computed %s" % (summary["checksum"], digest))
    if summary["action_count"] != len(lines):
        fail("action_count %d, decoded %d" % (summary["action_count"], len(lines)))
    keys = ["score", "waves_completed", "enemies_killed", "damage_dealt", "lives_remaining", "victory",
            "duration_sec", "total_ticks", "tower_counts", "tower_damage", "currency_used", "final_currency",
            "final_lives", "action_count", "checksum"]
    if "music" in s:
        keys += ["music_ticks", "music_checksum"]
    if list(summary) != keys:
        fail("summary keys %s" % list(summary))
    print("format_version %d" % header["format_version"])
    print("level_num %d seed %d player %s" % (header["level_num"], header["seed"], header["player_name"]))
    for line in lines:
        print(line)
    print("summary score=%d victory=%s action_count=%d checksum ok" %
          (summary["score"], summary["victory"], summary["action_count"]))
    if "music" in s:
        runs = music_runs(s["music"])
        ticks = sum(r[0] for r in runs)
        if summary["music_ticks"] != ticks:
            fail("music_ticks %d, decoded %d" % (summary["music_ticks"], ticks))
        if summary["music_checksum"] != hashlib.sha256(s["music"]).hexdigest():
            fail("music checksum")
        for r in runs:
            print("music ticks=%d bass=%s mid=%s treble=%s window=%s beat=%d" %
                  (r[0], num(r[1]), num(r[2]), num(r[3]), num(r[4]), r[5]))
        print("music ticks=%d checksum ok" % ticks)


if __name__ == "__main__":
    main()
