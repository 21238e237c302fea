"""A guest in Python's websockets package that sends one client hello of an
exact size and prints the type of the first message the host answers with
("closed" when the link ends first).

usage: lobby_hello.py PORT JOINCODE CONTENTHASH SIZE
"""
import asyncio
import base64
import json
import sys

import websockets

port, code, content, size = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])


def hello(n):
    # White space inside the object pads it to the exact size.
    head = '{"protocol":8,"content":"%s","profile":{"towers":null,"aria":[0,0,0,0]}' % content
    text = head + " " * (n - len(head) - 1) + "}"
    json.loads(text)
    assert len(text.encode()) == n
    return text.encode()


async def main():
    url = f"ws://127.0.0.1:{port}/ws?code={code}&content={content}&v=8"
    # The host may close the link while the hello is still being sent: that
    # is the refusal too, not a failure of the guest.
    async with websockets.connect(url, max_size=None, open_timeout=10, close_timeout=2) as ws:
        m = {"type": 10, "pid": 1, "payload": base64.b64encode(hello(size)).decode()}
        try:
            await ws.send(json.dumps(m, separators=(",", ":")))
            while True:
                got = json.loads(await asyncio.wait_for(ws.recv(), 15))
                print(got["type"])
                return
        except websockets.ConnectionClosed:
            print("closed")


asyncio.run(main())
