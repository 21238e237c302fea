// A player's journey through the real executable: only the input a player
// has (keys, mouse, pad, the continue press), read back through the
// development server's state, UI report and screenshots. A journey stops at
// the first thing a player would find wrong and says what.
import { inflateSync } from "node:zlib";
import { existsSync, readFileSync } from "node:fs";
import { connect, playerDataFolder, startGame } from "../mcp/common.mjs";

export class JourneyFailure extends Error {}

// Polls cond() until it answers, at most ms; then fails with what the player saw.
async function poll(cond, ms, step = 100) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await cond();
    if (v) return v;
    if (Date.now() > end) return null;
    await new Promise((r) => setTimeout(r, step));
  }
}

// Unless the caller brings its own folder, launcher or variables, a journey
// plays as a new player on a data folder of its own with lightSettings: in
// the hermetic agent run the game draws with the first-run effects of a
// large machine, and the software renderer spent half as much CPU again on
// every journey for pictures no journey checks.
export async function startJourney(gamePath, opts = {}) {
  let folder = null;
  // A folder given is the caller's: a game started again on it finds its player's data.
  const ownFolder = !opts.folder;
  if (opts.folder || (!opts.root && !opts.launcher && !opts.env)) {
    folder = opts.folder ?? playerDataFolder();
    opts = { ...opts, root: folder.root, env: folder.env, probePort: true };
  }
  // A journey checks few pictures, so the game presents at most 20 frames a
  // second (its ticks still run at 60, several to a frame) and the software
  // renderer draws a third of what it would. HW_JOURNEY_MAX_FPS= (empty)
  // draws every frame, as on a player's machine. Beyond that the game draws
  // a picture only when a capture asks for one: every frame's logic still
  // runs. HW_JOURNEY_DRAW_ON_DEMAND= (empty) draws them
  // all, as does { drawOnDemand: false } for one game.
  // Its LAN lobby stays on 127.0.0.1 (hosting, announcing, looking for hosts):
  // nothing a journey's game sends leaves the machine.
  opts = {
    ...opts,
    env: {
      HALCYONWARDE_MAX_FPS: process.env.HW_JOURNEY_MAX_FPS ?? "20",
      HALCYONWARDE_DRAW_ON_DEMAND: opts.drawOnDemand === false ? "" : (process.env.HW_JOURNEY_DRAW_ON_DEMAND ?? "1"),
      HALCYONWARDE_LAN_LOOPBACK: "1",
      ...(opts.env ?? {}),
    },
  };
  let game;
  try {
    game = await startGame(gamePath, opts);
  } catch (e) {
    if (ownFolder) folder?.remove();
    throw e;
  }
  let c;
  try {
    c = await connect(game, "halcyonwarde-journey");
  } catch (e) {
    await game.stop();
    if (ownFolder) folder?.remove();
    throw e;
  }
  const limit = opts.waitMs ?? 30000;
  // One small frame. A game starved of CPU may draw no frame within the
  // capture's deadline; that is asked again a few times before it counts.
  const capture = async () => {
    for (let tries = 1; ; tries++) {
      const r = await c.call("screenshot", { max_dim: 320 });
      if (r.ok) return r;
      if (tries >= 6 || !/frame capture timed out/.test(r.text))
        throw new Error(`screenshot {"max_dim":320} was refused: ${r.text}`);
    }
  };
  const j = {
    game,
    ...c,
    fail(what) {
      throw new JourneyFailure(what);
    },
    expect(cond, what) {
      if (!cond) j.fail(what);
    },
    state: () => c.read("get_state"),
    ui: () => c.read("get_ui"),
    // Waits for a condition over the state (and the UI report when asked),
    // failing with the player's view of it when it does not come.
    async waitFor(what, cond, ms = limit) {
      let last = null;
      const v = await poll(async () => {
        const s = await j.state();
        if (!s) return null;
        last = s;
        return (await cond(s)) || null;
      }, ms);
      if (!v) j.fail(`${what} (after ${ms / 1000} s the game shows ${describe(last)})`);
      return v;
    },
    async waitScene(scene, what, ms = limit) {
      return j.waitFor(what, (s) => s.scene === scene && !s.transitioning && s, ms);
    },
    async waitUi(what, cond, ms = limit) {
      let last = null;
      const v = await poll(async () => {
        const u = await j.ui();
        if (!u) return null;
        last = u;
        return cond(u) ? u : null;
      }, ms);
      if (!v) j.fail(`${what} (the screen reports ${JSON.stringify(last && { scene: last.scene, view: last.view })})`);
      return v;
    },
    // A press is taken on the game's next tick; two sent within one tick
    // would count once, so each waits for frames of its own.
    async key(name) {
      await c.must("press_key", { key: name });
      await j.ticks(2);
    },
    async click(x, y) {
      await c.must("click", { x, y });
      await j.ticks(2);
    },
    async clickItem(item) {
      await j.click(item.x + item.w / 2, item.y + item.h / 2);
    },
    // One pad press: down for a few ticks, then up.
    async pad(control) {
      await c.must("gamepad_input", { control, value: 1 });
      await j.ticks(3);
      await c.must("gamepad_input", { control, value: 0 });
      await j.ticks(3);
    },
    // Lets at least n frames and n ticks pass, read from the state's
    // counters: no picture is drawn for it.
    async ticks(n) {
      // A busy loop may leave a read unanswered: the first count is polled for too.
      let last = null;
      const first = await poll(async () => (last = await j.state()) && Number.isInteger(last.frame) && last, limit, 10);
      if (!first) j.fail(`the state to count frames (after ${limit / 1000} s the game shows ${describe(last)})`);
      const passed = await poll(
        async () => {
          const s = await j.state();
          return s && s.frame >= first.frame + n && s.tick >= first.tick + n;
        },
        limit,
        10,
      );
      if (!passed) j.fail(`${n} frames did not pass within ${limit / 1000} s`);
    },
    // A small frame as RGBA rows, for telling a drawn page from a blank one.
    async frame() {
      const r = await capture();
      return decodePNG(r.result.content.find((x) => x.type === "image").data);
    },
    // What the game logged: a player's run writes its crash log, not to us.
    log() {
      if (folder && existsSync(folder.crashLog)) return readFileSync(folder.crashLog, "utf8");
      return game.log();
    },
    folder,
    async stop() {
      await c.close().catch(() => {});
      await game.stop();
      if (ownFolder) folder?.remove();
    },
  };
  return j;
}

export function describe(s) {
  if (!s) return "nothing (no answer)";
  const parts = [`scene ${s.scene}`];
  if (s.state) parts.push(`state ${s.state}`);
  if (s.wave !== undefined) parts.push(`wave ${s.wave}`);
  if (s.blockers?.length) parts.push(`blockers ${s.blockers.map((b) => b.id).join(",")}`);
  return parts.join(", ");
}

// Runs a journey body; on failure prints what went wrong and the game's log tail.
export async function run(name, gamePath, body, opts = {}) {
  const t0 = Date.now();
  const j = await startJourney(gamePath, opts);
  try {
    await body(j);
    console.log(`journey ${name}: ok in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  } catch (e) {
    // The log's last lines, without the frame timing chatter of a loaded machine.
    const log = j
      .log()
      .split("\n")
      .filter((l) => !/\[(FRAME-STALL|FRAME-PHASE|FLUSH-PHASE)\]/.test(l))
      .slice(-60)
      .join("\n");
    console.error(log);
    console.error(`journey ${name}: ${e instanceof JourneyFailure ? "a player would find: " : ""}${e.message}`);
    process.exitCode = 1;
  } finally {
    await j.stop();
  }
}

// An RGBA PNG of the server's (8-bit, no interlace) as {w, h, px(x, y)}.
export function decodePNG(b64) {
  const png = Buffer.from(b64, "base64");
  let off = 8, w = 0, h = 0;
  const idat = [];
  while (off < png.length) {
    const len = png.readUInt32BE(off);
    const type = png.subarray(off + 4, off + 8).toString();
    const data = png.subarray(off + 8, off + 8 + len);
    if (type === "IHDR") (w = data.readUInt32BE(0)), (h = data.readUInt32BE(4));
    if (type === "IDAT") idat.push(data);
    off += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = w * 4 + 1, out = Buffer.alloc(w * h * 4);
  for (let y = 0; y < h; y++) {
    const f = raw[y * stride];
    for (let i = 0; i < w * 4; i++) {
      const x = raw[y * stride + 1 + i];
      const a = i >= 4 ? out[y * w * 4 + i - 4] : 0;
      const b = y > 0 ? out[(y - 1) * w * 4 + i] : 0;
      const c = i >= 4 && y > 0 ? out[(y - 1) * w * 4 + i - 4] : 0;
      let v = x;
      if (f === 1) v = x + a;
      else if (f === 2) v = x + b;
      else if (f === 3) v = x + ((a + b) >> 1);
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v = x + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
      }
      out[y * w * 4 + i] = v & 255;
    }
  }
  return { w, h, px: (x, y) => out.subarray((y * w + x) * 4, (y * w + x) * 4 + 4) };
}

// How many distinct colours (at a coarse step) a region of a frame holds:
// a blank page holds a handful, a drawn one many.
export function colourCount(frame, x0, y0, x1, y1) {
  const seen = new Set();
  for (let y = Math.floor(y0 * frame.h); y < Math.floor(y1 * frame.h); y++) {
    for (let x = Math.floor(x0 * frame.w); x < Math.floor(x1 * frame.w); x++) {
      const p = frame.px(x, y);
      seen.add(((p[0] >> 4) << 8) | ((p[1] >> 4) << 4) | (p[2] >> 4));
    }
  }
  return seen.size;
}
