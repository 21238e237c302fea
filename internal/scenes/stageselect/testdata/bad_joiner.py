"""A joiner that holds the join code but is no game: it dials the host and
then sends one bad frame ("binary", "garbage") or nothing ("silent"), and
prints how the link ended.

usage: bad_joiner.py PORT JOINCODE CONTENTHASH MODE
"""
import asyncio
import sys

import websockets

port, code, content, mode = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]


async def main():
    url = f"ws://127.0.0.1:{port}/ws?code={code}&content={content}&v=8"
    async with websockets.connect(url, open_timeout=10, ping_interval=None) as ws:
        if mode == "binary":
            await ws.send(b"\x00\x01\x02")
        elif mode == "garbage":
            await ws.send("{not a message")
        try:
            await asyncio.wait_for(ws.recv(), 20)
            print("answered")
        except websockets.ConnectionClosed:
            print("dropped")
        except asyncio.TimeoutError:
            print("kept")


asyncio.run(main())
