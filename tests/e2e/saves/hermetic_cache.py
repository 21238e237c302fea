"""An agent run keeps the OpenGL program cache in its own scratch folder:
nothing lands in the user's cache folder, and the scratch folder is gone
once the game has ended."""
import glob
import os
import signal
import socket
import subprocess
import sys
import tempfile
import time

game = os.path.abspath(sys.argv[1])
root = tempfile.mkdtemp(prefix="hw-hermetic-cache-e2e-")
cache, tmp, home = (os.path.join(root, n) for n in ("cache", "tmp", "home"))
for d in (cache, tmp, home):
    os.makedirs(d)

s = socket.socket()
s.bind(("127.0.0.1", 0))
port = s.getsockname()[1]
s.close()

env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", HALCYONWARDE_AGENT="1",
           HALCYONWARDE_MCP=str(port), HOME=home, XDG_DATA_HOME=os.path.join(root, "data"),
           XDG_CONFIG_HOME=os.path.join(root, "config"), XDG_CACHE_HOME=cache, TMPDIR=tmp,
           HALCYONWARDE_MAX_FPS="20")
log = open(os.path.join(root, "game.log"), "w+")
proc = subprocess.Popen([game], cwd=root, env=env, stdout=log, stderr=subprocess.STDOUT)


def text():
    log.seek(0)
    return log.read()


failed = []
try:
    deadline = time.time() + 120
    ready = f"[MCP] dev server listening on http://127.0.0.1:{port}/mcp"
    while ready not in text():
        if proc.poll() is not None or time.time() > deadline:
            raise SystemExit("the game never came up:\n" + text()[-4000:])
        time.sleep(0.1)
    # Some frames drawn: the programs are built, cached and written out.
    deadline = time.time() + 60
    saved = "[opengl] program cache: saved "
    while saved not in text():
        if proc.poll() is not None or time.time() > deadline:
            failed.append("the program cache was never written:\n" + text()[-2000:])
            break
        time.sleep(0.2)
    for line in text().splitlines():
        if saved in line and os.path.join(tmp, "halcyonwarde-agent-") not in line:
            failed.append("the program cache went outside the run's scratch folder: " + line)
finally:
    proc.send_signal(signal.SIGTERM)
    try:
        rc = proc.wait(60)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        raise SystemExit("SIGTERM did not end the game:\n" + text()[-4000:])

if rc != 0:
    failed.append(f"exit status {rc}")
found = glob.glob(os.path.join(root, "**", "gl_program_cache.bin*"), recursive=True)
if found:
    failed.append("program cache left behind: " + repr(found))
left = glob.glob(os.path.join(tmp, "halcyonwarde-agent-*"))
if left:
    failed.append("scratch folder left behind: " + repr(left))
if failed:
    print("\n".join(failed))
    print(text()[-4000:])
    sys.exit(1)
print("ok")
