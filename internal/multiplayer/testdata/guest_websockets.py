"""A guest in Python's websockets package against the host endpoint. Prints
one line per check; the test compares them.

usage: guest_websockets.py PORT JOINCODE CONTENTHASH
"""
import asyncio
import base64
import http.client
import json
import sys
import time

import websockets

port, code, content = sys.argv[1], sys.argv[2], sys.argv[3]
host = f"127.0.0.1:{port}"
query = f"content={content}&v=8"


def raw(path, headers=None):
    """A bare upgrade request; answers status, headers and body."""
    c = http.client.HTTPConnection("127.0.0.1", int(port), timeout=10)
    c.putrequest("GET", path, skip_host=True, skip_accept_encoding=True)
    h = {"Host": host, "Connection": "Upgrade", "Upgrade": "websocket", "Sec-WebSocket-Version": "13",
         "Sec-WebSocket-Key": "dGhlIHNhbXBsZSBub25jZQ=="}
    h.update(headers or {})
    for k, v in h.items():
        c.putheader(k, v)
    c.endheaders()
    r = c.getresponse()
    body = r.read().decode()
    c.close()
    return r.status, r, body


def hello(content):
    return json.dumps({"protocol": 8, "content": content, "profile": {"towers": None, "aria": [0, 0, 0, 0]}},
                      separators=(",", ":")).encode()


def envelope(t, payload=None):
    m = {"type": t, "pid": 1}
    if payload is not None:
        m["payload"] = base64.b64encode(payload).decode()
    return json.dumps(m, separators=(",", ":"))


async def dropped(ws):
    try:
        await asyncio.wait_for(ws.recv(), 10)
        return False
    except websockets.ConnectionClosed:
        return True


async def main():
    s, r, b = raw(f"/ws?code={code}&{query}", {"Origin": "http://elsewhere.example"})
    print("origin", s, b)
    s, r, b = raw(f"/ws?code={code}&{query}",
                  {"Origin": f"http://rebound.example:{port}", "Host": f"rebound.example:{port}"})
    print("rebound", s, b)
    s, r, b = raw(f"/ws?code={code}&content={content}&v=7")
    print("version", s, r.getheader("X-Halcyonwarde-Protocol"), b)
    s, r, b = raw(f"/ws?code={code}&content=other&v=8")
    print("content", s, r.getheader("X-Halcyonwarde-Content"), b)
    s, r, b = raw(f"/ws?content={content}&v=8", {"X-Halcyonwarde-Epoch": "1"})
    print("epoch alone", s)
    wrong = "000000" if code != "000000" else "111111"
    s, r, b = raw(f"/ws?code={wrong}&{query}")
    print("wrong code", s, b)
    s, r, b = raw(f"/ws?code={code}&{query}")
    print("back-off", s, r.getheader("Retry-After"), b)
    time.sleep(0.4)  # past the 250 ms back-off

    uri = f"ws://{host}/ws?code={code}&{query}"
    async with websockets.connect(uri) as ws:
        ticket = ws.response_headers["X-Halcyonwarde-Resume"]
        print("joined epoch", ws.response_headers["X-Halcyonwarde-Epoch"], "ticket", len(ticket))
        s, r, b = raw(f"/ws?code={code}&{query}")
        print("second guest", s, b)
        await ws.send(envelope(10, hello(content)))
        start = json.loads(await asyncio.wait_for(ws.recv(), 10))
        print("start", start["type"], start["pid"], base64.b64decode(start["payload"]).decode())
        state = await asyncio.wait_for(ws.recv(), 10)
        print("state", type(state).__name__, state.hex())
        await ws.send('{"type":6,"pid":1,"extra":1}')
        print("unknown key dropped", await dropped(ws))

    resume = {"X-Halcyonwarde-Resume": ticket, "X-Halcyonwarde-Epoch": "1"}
    async with websockets.connect(f"ws://{host}/ws?{query}", extra_headers=resume) as ws:
        ticket2 = ws.response_headers["X-Halcyonwarde-Resume"]
        print("resumed epoch", ws.response_headers["X-Halcyonwarde-Epoch"], "new ticket", ticket2 != ticket)
        await ws.send(envelope(6))
        print("pong", json.loads(await asyncio.wait_for(ws.recv(), 10)))
        await ws.send(envelope(6) + " {}")
        print("trailing dropped", await dropped(ws))

    async with websockets.connect(f"ws://{host}/ws?{query}", extra_headers=resume) as ws:
        print("grace resumed epoch", ws.response_headers["X-Halcyonwarde-Epoch"])
        await ws.send("x" * 131073)
        print("oversized dropped", await dropped(ws))

    s, r, b = raw(f"/ws?{query}", {"X-Halcyonwarde-Resume": "0" * 64, "X-Halcyonwarde-Epoch": "3"})
    print("wrong ticket", s)
    s, r, b = raw(f"/ws?code={code}&{query}")
    print("code while resumable", s)


asyncio.run(main())
