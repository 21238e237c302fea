"""The real game over hostile data folders: a pipe named settings.json, a
quit request (SIGTERM) just after a profile change, failing saves and a
hand-edited co-op ledger."""
import http.client
import json
import os
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time

game = sys.argv[1]
root = tempfile.mkdtemp(prefix="hw-saves-e2e-")
cache = os.path.join(root, "cache")  # shared, so only the first run compiles every program


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Game:
    def __init__(self, name, prepare=None):
        self.dir = os.path.join(root, name)
        self.data = os.path.join(self.dir, "data", "Halcyonwarde")
        os.makedirs(self.data)
        if prepare:
            prepare(self.data)
        self.port = free_port()
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", HALCYONWARDE_QUIET="1",
                   HALCYONWARDE_MCP=str(self.port), HOME=os.path.join(self.dir, "home"),
                   XDG_DATA_HOME=os.path.join(self.dir, "data"), XDG_CONFIG_HOME=os.path.join(self.dir, "config"),
                   XDG_CACHE_HOME=cache, TMPDIR=self.dir,
                   # No picture is checked here: frames capped and a picture
                   # drawn only for a capture, as in the journeys.
                   HALCYONWARDE_MAX_FPS=os.environ.get("HW_JOURNEY_MAX_FPS", "20"),
                   HALCYONWARDE_DRAW_ON_DEMAND=os.environ.get("HW_JOURNEY_DRAW_ON_DEMAND", "1"))
        for k in ("HALCYONWARDE_MAX_FPS", "HALCYONWARDE_DRAW_ON_DEMAND"):
            if not env[k]:
                del env[k]
        env.pop("HALCYONWARDE_AGENT", None)
        self.log = open(os.path.join(self.dir, "game.log"), "w+")
        self.proc = subprocess.Popen([game], cwd=self.dir, env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.session = ""
        self.ids = 0

    def text(self):
        self.log.seek(0)
        out = self.log.read()
        crash = os.path.join(self.data, "crash.log")
        if os.path.isfile(crash):
            out += open(crash, errors="replace").read()
        return out

    def wait_for(self, what, seconds):
        deadline = time.time() + seconds
        while what not in self.text():
            if self.proc.poll() is not None or time.time() > deadline:
                raise SystemExit(f"waited for {what!r}:\n" + self.text()[-4000:])
            time.sleep(0.1)

    def rpc(self, method, params):
        self.ids += 1
        body = json.dumps({"jsonrpc": "2.0", "id": self.ids, "method": method, "params": params}).encode()
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        h = {"Host": f"127.0.0.1:{self.port}", "Content-Type": "application/json",
             "Accept": "application/json, text/event-stream"}
        if self.session:
            h["Mcp-Session-Id"] = self.session
        c.request("POST", "/mcp", body=body, headers=h)
        r = c.getresponse()
        data = r.read().decode()
        self.session = r.getheader("Mcp-Session-Id") or self.session
        c.close()
        return data

    def tool(self, name, **args):
        return self.rpc("tools/call", {"name": name, "arguments": args})

    def start(self):
        self.wait_for(f"[MCP] dev server listening on http://127.0.0.1:{self.port}/mcp", 120)
        self.rpc("initialize", {"protocolVersion": "2025-03-26", "capabilities": {},
                                "clientInfo": {"name": "saves-e2e", "version": "1"}})

    def wait_scene(self, scene, seconds=60):
        deadline = time.time() + seconds
        while f'\\"scene\\":\\"{scene}\\"' not in self.tool("get_ui") and f'"scene":"{scene}"' not in self.tool("get_ui"):
            if time.time() > deadline:
                raise SystemExit(f"never reached {scene}:\n" + self.tool("get_ui"))
            time.sleep(0.2)

    def terminate(self):
        self.proc.send_signal(signal.SIGTERM)
        try:
            return self.proc.wait(60)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise SystemExit("SIGTERM did not end the game:\n" + self.text()[-4000:])


failed = []

# 1. Pipes named settings.json and profile_1.json: the game starts with the
# first-run settings, says so, shows the slot as unavailable with its reason
# (a pipe holds no progress to keep), selecting it retries and then plays
# without saving, and both pipes are left as they are.
def pipes(d):
    os.mkfifo(os.path.join(d, "settings.json"))
    os.mkfifo(os.path.join(d, "profile_1.json"))


g = Game("fifo", pipes)
try:
    g.start()
    g.wait_for("[SAVE] settings file unreadable, keeping it and not saving settings: ", 5)
    g.wait_scene("main_menu")
    g.tool("press_key", key="enter")
    g.wait_scene("profile_select")
    if "profile_1 (unavailable: SAVE FILE CANNOT BE READ; no progress there)" not in g.tool("get_ui"):
        failed.append("pipe profile: the card is not shown unavailable: " + g.tool("get_ui")[:600])
    g.tool("press_key", key="enter")  # the load fails and keeps the pipe
    g.wait_for("[PROFILE] Failed to load slot 0: read profile 0: open ", 10)
    g.wait_for("[PROFILE] Slot 0 cannot be used: playing without saving", 10)
finally:
    rc = g.terminate()
if rc != 0:
    failed.append(f"pipes: exit status {rc}")
for name in ("settings.json", "profile_1.json"):
    if not stat.S_ISFIFO(os.stat(os.path.join(g.data, name)).st_mode):
        failed.append(f"pipes: {name} was replaced")

# 2. A quit request just after a change: the new profile (written 500 ms after
# its creation by the save worker) is on disk when the game has ended.
g = Game("sigterm")
try:
    g.start()
    g.wait_scene("main_menu")
    g.tool("press_key", key="enter")
    g.wait_scene("profile_select")
    g.tool("press_key", key="enter")  # creates slot 0 and starts the tutorial
    g.wait_for("[SAVE] Created new profile in slot 0", 10)
    profile = os.path.join(g.data, "profile_1.json")
    # The save worker writes 500 ms after the change; only a signal sent
    # before that tests the quit's own flush.
    early = not os.path.exists(profile)
finally:
    rc = g.terminate()
print("sigterm before the debounced write:", early)
if rc != 0:
    failed.append(f"sigterm: exit status {rc}")
if not os.path.isfile(profile):
    failed.append("sigterm: the new profile was not written:\n" + g.text()[-3000:])
else:
    doc = json.load(open(profile))
    if not isinstance(doc, dict) or not doc.get("unlocked_towers", {}).get("pulse"):
        failed.append(f"sigterm: profile_1.json holds {str(doc)[:200]}")

if "[QUIT] quit requested by signal: closing and writing saves" not in g.text():
    failed.append("sigterm: no quit line in the log")

# 3. Saves that fail (a folder where the temporary file goes) are logged in
# the trouble log outside the data folder as well.
g = Game("failing", lambda d: os.makedirs(os.path.join(d, "profile_1.json.tmp")))
try:
    g.start()
    g.wait_scene("main_menu")
    g.tool("press_key", key="enter")
    g.wait_scene("profile_select")
    g.tool("press_key", key="enter")
    g.wait_for("[SAVE] temp write error (path=", 20)
finally:
    g.terminate()
trouble = os.path.join(g.dir, "halcyonwarde-save-errors.log")
if not os.path.isfile(trouble) or "[SAVE] temp write error (path=" not in open(trouble).read():
    failed.append("failing saves: no trouble log beside the data folder")

# 4. A profile whose co-op ledger was edited by hand: the game loads it
# repaired and the next save (a skill bought) writes it back repaired.
def damaged_ledger(d):
    doc = json.load(open(profile))  # the one case 2 wrote
    doc["crystals"] = 5000
    doc["coop_campaign"] = {"next_story_operation": 1, "story_flags": {"bad flag": True},
                            "operations": {"3": {"in_order_clear": True}, "99": {"in_order_clear": True}}}
    doc["coop_relay_xp"] = 75000
    doc["coop_commands"] = {"adagio": {"current_cycle_xp": 99999}, "nocturne": {"current_cycle_xp": 5}}
    json.dump(doc, open(os.path.join(d, "profile_1.json"), "w"), indent=2)


g = Game("ledger", damaged_ledger)
back = None
try:
    g.start()
    g.wait_scene("main_menu")
    g.tool("press_key", key="enter")
    g.wait_scene("profile_select")
    g.tool("press_key", key="enter")  # loads slot 0
    g.wait_for("[SAVE] Loaded profile slot 0 from", 20)
    bought = g.tool("buy_skill", tower_id="pulse", skill_id="pulse_dmg_1")
    if '"isError":true' in bought:
        failed.append("damaged ledger: the skill was not bought: " + bought[:400])
finally:
    rc = g.terminate()
if rc != 0:
    failed.append(f"damaged ledger: exit status {rc}")
try:
    back = json.load(open(os.path.join(g.data, "profile_1.json")))
except (OSError, ValueError) as e:
    failed.append(f"damaged ledger: the profile cannot be read back: {e}")
if back is not None:
    camp, suites = back.get("coop_campaign", {}), back.get("coop_commands", {})
    want = [("operation 3 is an assisted clear", camp.get("operations", {}).get("3") == {"assisted_clear": True}),
            ("operation 99 is gone", "99" not in camp.get("operations", {})),
            ("the bad flag is gone", "bad flag" not in camp.get("story_flags", {})),
            ("the Relay XP is capped", back.get("coop_relay_xp") == 60000),
            ("the unknown suite is gone", "nocturne" not in suites),
            ("the suite's XP is capped", suites.get("adagio") == {"current_cycle_xp": 36700}),
            ("the skill was saved", "pulse_dmg_1" in back.get("unlocked_skills", {}).get("pulse", []))]
    for what, ok in want:
        if not ok:
            failed.append(f"damaged ledger: {what}: {json.dumps(back)[:800]}")

if failed:
    sys.exit("save fault checks failed (files in " + root + "):\n  " + "\n  ".join(failed))
print("save faults: ok")
