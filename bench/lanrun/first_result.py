"""Prints the number of host messages the relay forwarded on its first link
before the host's first co-op result (message 16), from a relay capture."""
import base64
import json
import sys

down = 0
with open(sys.argv[1], encoding="utf-8") as f:
    for line in f:
        r = json.loads(line)
        if r.get("link") != 1 or r.get("dir") != "down":
            continue
        down += 1
        try:
            envelope = json.loads(base64.b64decode(r["data"]))
        except (ValueError, KeyError):
            continue
        if envelope.get("type") == 16:
            print(down - 1)
            sys.exit(0)
sys.exit("no co-op result in the capture")
