"""The Windows build under Wine and the Linux build draw the same main-menu frame.

Starts each build as a hermetic agent run with the development server on a
free loopback port, waits until it shows the same scene, freezes the scene's
clock (set_time_mode) and waits until its frame has settled, takes the server's screenshot of both frames and compares them pixel by pixel at a small
tolerance. The two PNGs and a difference image stay in the output folder.

Both run on a virtual X server of the script's own. Run it where Wine has
its prefix (tools/hw.sh's windows stage):
    python3 tools/wine_screenshot.py --linux build/linux/cmd/desktop/halcyonwarde \
        --windows build/windows/cmd/desktop/halcyonwarde.exe [--out DIR]
"""
import argparse
import base64
import http.client
import itertools
import json
import operator
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import zlib

# A pixel differs when one of its channels is off by more than this; the
# frames match when few pixels differ and the mean difference stays small.
# Both builds draw with Mesa's llvmpipe, through EGL and through WGL.
CHANNEL_TOLERANCE = 24
MAX_DIFFERING_FRACTION = 0.005
MAX_MEAN_DIFFERENCE = 1.5
START_LIMIT_S = 150
SCENE_LIMIT_S = 180
SETTLE_LIMIT_S = 60
SETTLED_MEAN = 0.05
SCREEN = "2560x1600x24"


def own_display():
    """A virtual X server of its own, larger than the game's window, so that
    neither build shrinks the window to fit the screen; returns it and its name."""
    # HW_XVFB_DISPLAYS ("170-179") keeps a shared machine's user to a range of display numbers.
    span = os.environ.get("HW_XVFB_DISPLAYS")
    if span:
        first, last = (int(x) for x in span.split("-"))
        for n in range(first, last + 1):
            if os.path.exists(f"/tmp/.X{n}-lock"):
                continue
            xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", SCREEN, "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(100):
                if os.path.exists(f"/tmp/.X11-unix/X{n}") or xvfb.poll() is not None:
                    break
                time.sleep(0.1)
            if xvfb.poll() is None:
                return xvfb, f":{n}"
        raise RuntimeError(f"no free X display in {span}")
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", SCREEN, "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        number = f.readline().strip()
    if not number:
        xvfb.kill()
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + number


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Server:
    """The development server of one running game, spoken to over JSON-RPC."""

    def __init__(self, port):
        self.port = port
        self.session = None
        self.next_id = 1

    def call(self, method, params=None, timeout=60):
        body = {"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params or {}}
        self.next_id += 1
        headers = {"Host": f"127.0.0.1:{self.port}", "Content-Type": "application/json",
                   "Accept": "application/json, text/event-stream"}
        if self.session:
            headers["Mcp-Session-Id"] = self.session
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            c.request("POST", "/mcp", body=json.dumps(body).encode(), headers=headers)
            r = c.getresponse()
            data = r.read().decode()
            if r.getheader("Mcp-Session-Id"):
                self.session = r.getheader("Mcp-Session-Id")
        finally:
            c.close()
        if r.status != 200:
            raise RuntimeError(f"{method}: HTTP {r.status}: {data[:200]}")
        if not data.lstrip().startswith("{"):
            # An event stream: the message is on its data lines.
            data = "\n".join(line[5:].strip() for line in data.splitlines() if line.startswith("data:"))
        reply = json.loads(data)
        if "error" in reply:
            raise RuntimeError(f"{method}: {reply['error']}")
        return reply["result"]

    def tool(self, name, args=None, timeout=60):
        result = self.call("tools/call", {"name": name, "arguments": args or {}}, timeout)
        if result.get("isError"):
            texts = [c.get("text", "") for c in result.get("content", [])]
            raise RuntimeError(f"{name}: {' '.join(texts)}")
        return result["content"]


def start(cmd, env, log_path, port):
    log = open(log_path, "w")
    proc = subprocess.Popen(cmd, env=env, cwd=os.path.dirname(log_path), stdout=log, stderr=subprocess.STDOUT)
    server = Server(port)
    deadline = time.time() + START_LIMIT_S
    while True:
        if proc.poll() is not None:
            raise RuntimeError(f"{cmd[-1]} ended with status {proc.returncode} before its server answered")
        try:
            server.call("initialize", {"protocolVersion": "2025-03-26", "capabilities": {},
                                       "clientInfo": {"name": "wine_screenshot", "version": "1"}}, timeout=5)
            break
        except (OSError, RuntimeError, ValueError):
            if time.time() > deadline:
                raise RuntimeError(f"{cmd[-1]}: no development server on port {port} after {START_LIMIT_S} s")
            time.sleep(0.5)
    return proc, server


def state_of(server):
    for c in server.tool("get_state"):
        if c.get("type") == "text":
            return json.loads(c["text"])
    return {}


def wait_for_scene(server, scene):
    """Waits until the game shows scene (or any settled scene when None) and returns it."""
    deadline = time.time() + SCENE_LIMIT_S
    last = None
    while time.time() < deadline:
        try:
            now = state_of(server).get("scene")
        except (OSError, RuntimeError, ValueError):
            # A first frame that compiles its shaders holds the game loop.
            time.sleep(1)
            continue
        if (scene is None and now and now == last) or (scene is not None and now == scene):
            return now
        last = now
        time.sleep(1)
    raise RuntimeError(f"the game did not reach scene {scene or last!r} in {SCENE_LIMIT_S} s (last: {last!r})")


def hold_clock(server, scene):
    """Waits until the game shows scene (or, when None, a settled scene that
    can hold its clock: the first frames show none yet) and holds that
    scene's clock at its first tick; returns the scene."""
    deadline = time.time() + SCENE_LIMIT_S
    last_error = None
    while True:
        now = wait_for_scene(server, scene)
        try:
            server.tool("set_time_mode", {"mode": "frozen"})
            if state_of(server).get("scene") == now:
                return now
        except (OSError, RuntimeError, ValueError) as e:
            last_error = e
        if time.time() > deadline:
            raise RuntimeError(f"no scene held its clock in {SCENE_LIMIT_S} s (last: {now!r}: {last_error})")
        time.sleep(1)


def screenshot(server, max_dim=8192):
    for c in server.tool("screenshot", {"max_dim": max_dim}, timeout=120):
        if c.get("type") == "image":
            return base64.b64decode(c["data"])
    raise RuntimeError("screenshot: no image in the answer")


def settled_screenshot(server):
    """The frame once the scene has stopped fading in: two small captures a
    second apart differ by less than SETTLED_MEAN on average (a pulsing
    cursor or a slow backdrop may still move)."""
    deadline = time.time() + SETTLE_LIMIT_S
    last = None
    while time.time() < deadline:
        small = decode_png(screenshot(server, 480))
        if last is not None and compare(last, small)[1] < SETTLED_MEAN:
            return screenshot(server)
        last = small
        time.sleep(1)
    raise RuntimeError(f"the frame kept changing for {SETTLE_LIMIT_S} s")


def end_wine_server(env):
    """Ends the prefix's Wine server if one still runs. Its desktop keeps the
    monitors of the display it started on: a server left from another, smaller
    display gives the game that screen, and Wine shrinks the window to fit."""
    subprocess.run(["wineserver", "-k"], env=env, capture_output=True)
    subprocess.run(["wineserver", "-w"], env=env, capture_output=True, timeout=60)


def stop(proc, windows):
    if proc.poll() is None:
        if windows:
            # Closed as a user would, so the game quits through its own path.
            subprocess.run(["wine", "taskkill", "/IM", "halcyonwarde.exe"], capture_output=True)
        else:
            proc.terminate()
        try:
            proc.wait(30)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


# ---- PNG ----

def decode_png(data):
    """Width, height and RGBA rows of an 8-bit, non-interlaced RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat += chunk
        elif kind == b"IEND":
            break
    w, h, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"unsupported PNG (depth {depth}, colour type {colour}, interlace {interlace})")
    bpp = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 2:
            line = bytearray(map(operator.and_, map(operator.add, line, prev), itertools.repeat(255)))
        for i in range(stride if f in (1, 3, 4) else 0):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if bpp == 3:
            rgba = bytearray(w * 4)
            for k in range(3):
                rgba[k::4] = line[k::3]
            rgba[3::4] = b"\xff" * w
            line = rgba
        rows.append(bytes(line))
    return w, h, rows


def encode_png(w, h, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def compare(a, b):
    """The share of differing pixels, the mean channel difference and a difference image."""
    wa, ha, ra = a
    wb, hb, rb = b
    if (wa, ha) != (wb, hb):
        raise RuntimeError(f"the frames differ in size: {wa}x{ha} against {wb}x{hb}")
    differing, total = 0, 0
    diff_rows = []
    # Whole rows at a time through map and slices: a loop per pixel in
    # Python took a CPU-minute over two full frames.
    dim = bytes(v // 4 for v in range(256))
    opaque = b"\xff" * wa
    for y in range(ha):
        la, lb = ra[y], rb[y]
        d = [list(map(abs, map(operator.sub, la[k::4], lb[k::4]))) for k in range(3)]
        total += sum(map(sum, d))
        g = la[1::4].translate(dim)
        out = bytearray(wa * 4)
        out[0::4] = out[1::4] = out[2::4] = g
        out[3::4] = opaque
        for x, m in enumerate(map(max, *d)):
            if m > CHANNEL_TOLERANCE:
                differing += 1
                out[x * 4:x * 4 + 4] = b"\xff\x00\xff\xff"
        diff_rows.append(bytes(out))
    pixels = wa * ha
    return differing / pixels, total / (pixels * 3), (wa, ha, diff_rows)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--linux", required=True, help="the Linux halcyonwarde")
    ap.add_argument("--windows", required=True, help="the Windows halcyonwarde.exe (run under Wine)")
    ap.add_argument("--out", help="folder for the frames and the difference image (default: a new temporary one)")
    args = ap.parse_args()
    out = args.out or tempfile.mkdtemp(prefix="hw-wine-screenshot-")
    os.makedirs(out, exist_ok=True)

    xvfb, display = own_display()
    try:
        run_both(args, out, display)
    finally:
        xvfb.terminate()
        xvfb.wait()


def run_both(args, out, display):
    frames, scene = {}, None
    for name, cmd, windows in (("linux", [os.path.realpath(args.linux)], False),
                               ("windows", ["wine", os.path.realpath(args.windows)], True)):
        root = tempfile.mkdtemp(prefix=f"hw-{name}-", dir=out)
        port = free_port()
        env = dict(os.environ, DISPLAY=display, HALCYONWARDE_AGENT="1", HALCYONWARDE_MCP=str(port),
                   SDL_AUDIODRIVER="dummy",
                   HOME=os.path.join(root, "home"), XDG_DATA_HOME=os.path.join(root, "data"),
                   XDG_CONFIG_HOME=os.path.join(root, "config"), XDG_CACHE_HOME=os.path.join(root, "cache"))
        if not windows:
            env["SDL_VIDEODRIVER"] = "x11"
        else:
            end_wine_server(env)
        proc = None
        try:
            proc, server = start(cmd, env, os.path.join(root, "game.log"), port)
            # The Linux run settles first; the Windows run must reach the same
            # scene. Its animation holds its first tick, so both builds draw
            # the same moment.
            scene = hold_clock(server, scene)
            png = settled_screenshot(server)
        except Exception as e:
            if proc is not None:
                stop(proc, windows)
            log = os.path.join(root, "game.log")
            tail = open(log, errors="replace").read()[-3000:] if os.path.exists(log) else ""
            sys.exit(f"wine screenshot: {name} run: {e}\n{tail}")
        stop(proc, windows)
        with open(os.path.join(out, f"{name}.png"), "wb") as f:
            f.write(png)
        frames[name] = decode_png(png)
        print(f"wine screenshot: {name}: scene {scene!r}, {frames[name][0]}x{frames[name][1]}")

    share, mean, diff = compare(frames["linux"], frames["windows"])
    with open(os.path.join(out, "diff.png"), "wb") as f:
        f.write(encode_png(*diff))
    verdict = share <= MAX_DIFFERING_FRACTION and mean <= MAX_MEAN_DIFFERENCE
    print(f"wine screenshot: {share * 100:.3f}% of pixels differ by more than {CHANNEL_TOLERANCE}, "
          f"mean difference {mean:.3f} (limits {MAX_DIFFERING_FRACTION * 100:.1f}%, {MAX_MEAN_DIFFERENCE}); "
          f"frames in {out}")
    if not verdict:
        sys.exit("wine screenshot: the Windows frame differs from the Linux frame")
    if not args.out:
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    main()
