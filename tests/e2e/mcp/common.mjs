// Starting the real executable for an end-to-end run: agent mode on a free
// loopback port, with its own temporary data, cache and working folders.
import { spawn } from "node:child_process";
import { copyFileSync, cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";

export async function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once("error", reject);
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// Polls until cond() is truthy or the time is up. The bound is generous: a
// loaded 2-core machine compiles the first frame's programs slowly.
export async function until(what, cond, ms = 180000, step = 100) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await cond();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, step));
  }
}

// Whether something listens on the loopback port (a game whose output
// does not reach us, as under Wine, is ready once its server listens).
function listening(port) {
  return new Promise((resolve) => {
    const s = net.connect({ host: "127.0.0.1", port }, () => {
      s.destroy();
      resolve(true);
    });
    s.once("error", () => resolve(false));
  });
}

// opts.launcher: a command the game runs under (["wine"]); opts.env: more
// variables (a launcher that needs a display passes DISPLAY and drops the
// offscreen driver with SDL_VIDEODRIVER: "").
// opts.root: a folder the caller made and keeps (stop() leaves it), so a
// second start plays on the same data. opts.probePort: ready once the port
// listens (a player's run logs to its crash log, not to us).
export async function startGame(gamePath, opts = {}) {
  const port = await freePort();
  const root = opts.root ?? mkdtempSync(path.join(os.tmpdir(), "hw-mcp-e2e-"));
  const env = {
    ...process.env,
    SDL_VIDEODRIVER: "offscreen",
    SDL_AUDIODRIVER: "dummy",
    HALCYONWARDE_AGENT: "1",
    HALCYONWARDE_MCP: String(port),
    HOME: path.join(root, "home"),
    XDG_DATA_HOME: path.join(root, "data"),
    XDG_CONFIG_HOME: path.join(root, "config"),
    XDG_CACHE_HOME: path.join(root, "cache"),
    TMPDIR: root,
    // Mesa's software renderer starts a thread per core; past four they
    // mostly wait on each other. At four the journeys took a quarter to two
    // fifths less CPU than on fifteen, and at most two fifths more time.
    LP_NUM_THREADS: process.env.LP_NUM_THREADS ?? "4",
    // These runs check few pictures, as the journeys do (journeys/lib.mjs):
    // at most 20 frames presented a second, a picture drawn only for a
    // capture. HW_JOURNEY_MAX_FPS= and HW_JOURNEY_DRAW_ON_DEMAND=
    // (empty) draw every frame.
    HALCYONWARDE_MAX_FPS: process.env.HW_JOURNEY_MAX_FPS ?? "20",
    HALCYONWARDE_DRAW_ON_DEMAND: process.env.HW_JOURNEY_DRAW_ON_DEMAND ?? "1",
    ...(opts.env ?? {}),
  };
  // A Windows build reads its data folder from APPDATA. Wine sets APPDATA
  // from its prefix's user profile whatever the caller's environment says,
  // so the game runs in a prefix of its own whose profile's AppData\Roaming
  // is <root>/data, the folder playerDataFolder fills (and its Linux twin reads).
  if (opts.windowsData) env.WINEPREFIX = ownWinePrefix(root, env.WINEPREFIX);
  for (const [k, v] of Object.entries(env)) if (v === "") delete env[k];
  const [cmd, ...args] = [...(opts.launcher ?? []), gamePath];
  const child = spawn(cmd, args, { cwd: root, env, stdio: ["ignore", "pipe", "pipe"] });
  let log = "";
  child.stdout.on("data", (d) => (log += d));
  child.stderr.on("data", (d) => (log += d));
  let exited = null;
  child.on("exit", (code, sig) => (exited = { code, sig }));
  // Whether the test itself ended the game: one that ends otherwise was
  // asked to by something outside the test (a signal, a crash).
  let stopping = false;
  try {
    await until(
      "the server's listening line",
      async () => {
        if (exited) throw new Error(`game exited early (${JSON.stringify(exited)}):\n${log}`);
        if (log.includes(`[MCP] dev server listening on http://127.0.0.1:${port}/mcp`)) return true;
        return opts.launcher || opts.probePort ? listening(port) : false;
      },
      opts.startMs ?? 60000,
    );
  } catch (e) {
    // A game that never came up is not left running beside the next one.
    if (!exited) child.kill("SIGKILL");
    await until("the game to end", () => exited, 15000).catch(() => {});
    // A player's run logs to its crash log, not to us: its last lines say
    // where the start stood.
    let tail = log;
    if (!tail && env.XDG_DATA_HOME) {
      try {
        tail = readFileSync(path.join(env.XDG_DATA_HOME, "Halcyonwarde", "crash.log"), "utf8");
      } catch {}
    }
    if (!opts.root) rmSync(root, { recursive: true, force: true });
    if (tail) e.message += `\nthe game's last lines:\n${tail.split("\n").slice(-40).join("\n")}`;
    throw e;
  }
  return {
    port,
    root,
    pid: child.pid,
    url: new URL(`http://127.0.0.1:${port}/mcp`),
    log: () => log,
    exited: () => exited,
    // How the game ended if the test did not end it; null while it runs.
    endedUnasked: () => (exited && !stopping ? exited : null),
    // A crash, as far as the data folder can tell: no shut-down, no last save.
    async kill() {
      stopping = true;
      if (!exited) child.kill("SIGKILL");
      await until("the killed game to end", () => exited, 15000);
    },
    async stop() {
      stopping = true;
      if (!exited) {
        child.kill("SIGTERM");
        await until("the game to exit", () => exited, 15000).catch(() => child.kill("SIGKILL"));
      }
      if (!opts.root) rmSync(root, { recursive: true, force: true });
    },
  };
}

// A Wine prefix for one run in <root>/wineprefix: the shared prefix's
// system folders linked, its registry and user folders copied, and the
// profile's AppData folders the run's own. Its Wine server is its own too,
// and ends with the run's game.
export function ownWinePrefix(root, base = path.join(os.homedir(), ".wine")) {
  const prefix = path.join(root, "wineprefix");
  mkdirSync(path.join(prefix, "dosdevices"), { recursive: true });
  symlinkSync("../drive_c", path.join(prefix, "dosdevices", "c:"));
  symlinkSync("/", path.join(prefix, "dosdevices", "z:"));
  for (const f of ["system.reg", "user.reg", "userdef.reg", ".update-timestamp"])
    if (existsSync(path.join(base, f))) copyFileSync(path.join(base, f), path.join(prefix, f));
  mkdirSync(path.join(prefix, "drive_c"));
  for (const d of ["windows", "Program Files", "Program Files (x86)", "ProgramData"])
    if (existsSync(path.join(base, "drive_c", d))) symlinkSync(path.join(base, "drive_c", d), path.join(prefix, "drive_c", d));
  cpSync(path.join(base, "drive_c", "users"), path.join(prefix, "drive_c", "users"), { recursive: true, verbatimSymlinks: true });
  for (const user of ["root", os.userInfo().username]) {
    const appData = path.join(prefix, "drive_c", "users", user, "AppData");
    if (!existsSync(appData)) continue;
    rmSync(path.join(appData, "Roaming"), { recursive: true, force: true });
    mkdirSync(path.join(root, "data"), { recursive: true });
    symlinkSync(path.join(root, "data"), path.join(appData, "Roaming"));
  }
  return prefix;
}

// A player's settings for a run that is not about the picture. The game
// draws at its window's size, so a small 16:9 window (the smallest at least
// 480 high; the layout's 1920 by 1080 stays, and with it every coordinate a
// script clicks or reads) without bloom or FXAA takes the software renderer
// much less work. A key the file leaves out reads as zero, so it also holds
// the first-run values that zero would change.
export const lightSettings = {
  audio_enabled: true,
  music_volume: 80,
  sfx_volume: 70,
  show_damage_nums: true,
  screen_shake: true,
  haptics_enabled: true,
  window_scale: 0.45,
  window_width: 864,
  window_height: 486,
  shape_quality: 1,
  bloom_enabled: false,
  bloom_quality: 1,
  fxaa_enabled: false,
  aa_mode: 0,
  emissive_bloom_enabled: false,
  emissive_bloom_brightness: 100,
  emissive_bloom_darkness: 100,
  hdr_brightness: 100,
  hdr_darkness: 100,
  ui_scale: 100,
  gamepad_cursor_speed: 2,
  mouse_cursor_style: 1,
  max_replays: 100,
};

// Writes lightSettings as the settings.json of a player's data folder
// (<root>/data/Halcyonwarde). A hermetic agent run reads no settings.
export function writeLightSettings(root) {
  const dir = path.join(root, "data", "Halcyonwarde");
  mkdirSync(dir, { recursive: true });
  writeFileSync(path.join(dir, "settings.json"), JSON.stringify(lightSettings));
  return dir;
}

// A player's own data folder for startGame's opts.root: lightSettings and,
// when given, profile slot 1, written where the game looks for them. The
// game on it runs as a player's (no agent mode: it reads and writes that
// profile), quiet, with the development server on.
export function playerDataFolder(profile) {
  const root = mkdtempSync(path.join(os.tmpdir(), "hw-player-e2e-"));
  const dir = writeLightSettings(root);
  if (profile) writeFileSync(path.join(dir, "profile_1.json"), JSON.stringify(profile));
  return {
    root,
    profilePath: path.join(dir, "profile_1.json"),
    env: { HALCYONWARDE_AGENT: "", HALCYONWARDE_QUIET: "1" },
    crashLog: path.join(dir, "crash.log"),
    remove: () => rmSync(root, { recursive: true, force: true }),
  };
}

// The official SDK client on a started game, with the calls a test makes
// most: call() answers {ok, text, json, result}; the others throw on a
// refused call.
export async function connect(game, name = "halcyonwarde-e2e") {
  const { Client } = await import("@modelcontextprotocol/sdk/client/index.js");
  const { StreamableHTTPClientTransport } = await import("@modelcontextprotocol/sdk/client/streamableHttp.js");
  const client = new Client({ name, version: "1.0.0" });
  await client.connect(new StreamableHTTPClientTransport(game.url));
  const call = async (tool, args = {}) => {
    let result;
    try {
      result = await client.callTool({ name: tool, arguments: args });
    } catch (e) {
      // A request that never reached the game says what stopped it: the
      // game gone, the connection closed under it, or a time-out of ours.
      const cause = e?.cause && [e.cause.code, e.cause.message].filter(Boolean).join(" ");
      const ended = game.endedUnasked?.();
      e.message = `${tool}: ${e?.message}${cause ? ` (${cause})` : ""}${ended ? `; the game had ended without the test stopping it ${JSON.stringify(ended)}` : ""}`;
      throw e;
    }
    const text = result.content.filter((c) => c.type === "text").map((c) => c.text).join("\n");
    let json;
    if (text.startsWith("{")) {
      try {
        json = JSON.parse(text);
      } catch {}
    }
    return { ok: !result.isError, text, json, result };
  };
  // A reading tool's JSON; while the game is busy starting, a loaded machine
  // may miss a command's deadline, so a refused read counts as no answer.
  const read = async (tool, args = {}) => {
    const r = await call(tool, args);
    return r.ok ? r.json ?? null : null;
  };
  // A game starved of CPU may draw no frame within a capture's deadline:
  // that is asked again a few times before it counts.
  const must = async (tool, args = {}) => {
    for (let tries = 1; ; tries++) {
      const r = await call(tool, args);
      if (r.ok) return r;
      if (tool !== "screenshot" || tries >= 6 || !/frame capture timed out/.test(r.text))
        throw new Error(`${tool} ${JSON.stringify(args)} was refused: ${r.text}`);
    }
  };
  return { client, call, read, must, close: () => client.close().catch(() => {}) };
}
