"""Reads and writes "HWL3" frames with struct and hashlib alone.

usage: hwl3.py read FRAME       prints "type payload-hex"
       hwl3.py write TYPE HEX OUT
"""
import hashlib
import struct
import sys

HEADER = struct.Struct(">4sHHHHI")


def write(msg_type, payload):
    head = HEADER.pack(b"HWL3", 3, msg_type, 0, 48, len(payload))
    return head + hashlib.sha256(head + payload).digest() + payload


def read(frame):
    magic, version, msg_type, flags, header_len, n = HEADER.unpack_from(frame, 0)
    assert (magic, version, flags, header_len) == (b"HWL3", 3, 0, 48)
    assert len(frame) == 48 + n
    payload = frame[48:]
    assert hashlib.sha256(frame[:16] + payload).digest() == frame[16:48], "checksum"
    return msg_type, payload


if sys.argv[1] == "read":
    t, p = read(open(sys.argv[2], "rb").read())
    print(f"{t:x} {p.hex()}")
else:
    open(sys.argv[4], "wb").write(write(int(sys.argv[2], 16), bytes.fromhex(sys.argv[3])))
