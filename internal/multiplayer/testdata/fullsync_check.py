#!/usr/bin/env python3
"""Checks each full sync (message 9) a relay captured going to the guest:
its declared length is its length, and its digest is the SHA-256 of its
bytes with 64 zeros in the digest's place. Prints one line per full sync.
usage: fullsync_check.py CAPTURE_FILE"""
import base64
import hashlib
import json
import sys

for line in open(sys.argv[1]):
    entry = json.loads(line)
    if entry["dir"] != "down" or entry["binary"]:
        continue
    envelope = json.loads(base64.b64decode(entry["data"]))
    if envelope["type"] != 9:
        continue
    payload = base64.b64decode(envelope["payload"])
    record = json.loads(payload)
    digest = record["snapshot_hash"]
    placeholder = payload.replace(f'"snapshot_hash":"{digest}"'.encode(), b'"snapshot_hash":"' + b"0" * 64 + b'"')
    ok = record["snapshot_bytes"] == len(payload) and hashlib.sha256(placeholder).hexdigest() == digest
    print("full sync", "ok" if ok else "bad", "link", entry["link"], "transfer", record["transfer_id"],
          "towers", len(record["towers"] or []))
