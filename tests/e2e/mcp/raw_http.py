"""Raw HTTP checks of the development server with Python's standard library."""
import http.client
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

game = sys.argv[1]
s = socket.socket()
s.bind(("127.0.0.1", 0))
port = s.getsockname()[1]
s.close()

root = tempfile.mkdtemp(prefix="hw-mcp-raw-")
env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", HALCYONWARDE_AGENT="1",
           HALCYONWARDE_MCP=str(port), HOME=os.path.join(root, "home"), XDG_DATA_HOME=os.path.join(root, "data"),
           XDG_CONFIG_HOME=os.path.join(root, "config"), XDG_CACHE_HOME=os.path.join(root, "cache"), TMPDIR=root)
log = open(os.path.join(root, "game.log"), "w+")
proc = subprocess.Popen([game], cwd=root, env=env, stdout=log, stderr=subprocess.STDOUT)


def status(method, path, body=b"", headers=None):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    h = {"Host": f"127.0.0.1:{port}", "Content-Type": "application/json", "Accept": "application/json, text/event-stream"}
    h.update(headers or {})
    c.request(method, path, body=body, headers=h)
    r = c.getresponse()
    r.read()
    c.close()
    return r.status


try:
    deadline = time.time() + 60
    while True:
        log.seek(0)
        if f"[MCP] dev server listening on http://127.0.0.1:{port}/mcp" in log.read():
            break
        if proc.poll() is not None or time.time() > deadline:
            log.seek(0)
            sys.exit("game did not start its server:\n" + log.read())
        time.sleep(0.1)

    init = json.dumps({"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {}}).encode()
    checks = [
        ("initialize", status("POST", "/mcp", init), 200),
        ("off /mcp", status("POST", "/other", init), 404),
        ("foreign Host", status("POST", "/mcp", init, {"Host": "evil.example"}), 403),
        ("foreign Origin", status("POST", "/mcp", init, {"Origin": "http://evil.example"}), 403),
        ("2 MB body", status("POST", "/mcp", b" " * (2 * 1024 * 1024)), 413),
    ]
    failed = [f"{n}: got {got}, want {want}" for n, got, want in checks if got != want]

    # A half-sent header is closed at the 10 s header limit.
    c = socket.create_connection(("127.0.0.1", port))
    c.sendall(b"POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n" % port)
    c.settimeout(30)
    start = time.time()
    try:
        closed = c.recv(1) == b""
    except ConnectionResetError:
        closed = True
    took = time.time() - start
    c.close()
    if not closed or not (8 <= took <= 12):
        failed.append(f"half-sent header: closed={closed} after {took:.1f}s, want about 10 s")

    # Listening on 127.0.0.1 only.
    ss = subprocess.run(["ss", "-ltnH"], capture_output=True, text=True).stdout
    mine = [line.split()[3] for line in ss.splitlines() if line.split()[3].endswith(f":{port}")]
    if mine != [f"127.0.0.1:{port}"]:
        failed.append(f"listeners on port {port}: {mine}")
    if failed:
        sys.exit("raw HTTP checks failed:\n  " + "\n  ".join(failed))
    print("raw http: ok")
finally:
    proc.terminate()
    try:
        proc.wait(15)
    except subprocess.TimeoutExpired:
        proc.kill()
    shutil.rmtree(root, ignore_errors=True)
