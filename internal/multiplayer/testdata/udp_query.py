"""Queries a discovery broadcaster over UDP on 127.0.0.1.

usage: udp_query.py PORT   prints one line per check
"""
import json
import socket
import sys

port = int(sys.argv[1])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
s.settimeout(2.0)


def ask(query):
    s.sendto(json.dumps(query, separators=(",", ":")).encode(), ("127.0.0.1", port))
    try:
        data, _ = s.recvfrom(2048)
        return json.loads(data)
    except socket.timeout:
        return None


a = ask({"g": "HW", "q": 1, "extra": [1, 2]})  # no "s", an unknown key: answered
if a is None:
    print("unanswered")
    sys.exit(0)
print("answered", a["g"], a["s"], a["v"], a["h"], a["p"], a["mn"], a["mm"], "q" in a)
s.settimeout(0.5)
print("foreign game", ask({"g": "XX", "q": 1}))
print("other service", ask({"g": "HW", "s": "_other._udp", "q": 1}))
print("not a query", ask({"g": "HW", "s": "_halcyonwarde._udp"}))
# A burst: the answers are rate-limited.
for _ in range(60):
    s.sendto(b'{"g":"HW","q":1}', ("127.0.0.1", port))
answers = 0
s.settimeout(0.3)
try:
    while True:
        s.recvfrom(2048)
        answers += 1
except socket.timeout:
    pass
print("burst limited", answers < 60)
