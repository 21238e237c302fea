// Drives the real game through its development server with the official
// Model Context Protocol SDK client.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { inflateSync } from "node:zlib";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import { startGame, until } from "./common.mjs";

const gamePath = process.argv[2];
const simrunPath = process.argv[3];
if (!gamePath) throw new Error("usage: node e2e.mjs <path to halcyonwarde> [<path to simrun>]");
const expected = JSON.parse(readFileSync(new URL("./expected_tools.json", import.meta.url), "utf8"));

// The image's size from its header, after checking that its pixel data
// inflates to exactly that many RGBA rows.
function decodePNG(b64) {
  const png = Buffer.from(b64, "base64");
  assert.equal(png.subarray(1, 4).toString(), "PNG");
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
  assert.equal(inflateSync(Buffer.concat(idat)).length, (w * 4 + 1) * h);
  return { w, h };
}

function text(result) {
  return result.content.filter((c) => c.type === "text").map((c) => c.text).join("\n");
}

const game = await startGame(gamePath);
const client = new Client({ name: "halcyonwarde-e2e", version: "1.0.0" });
try {
  await client.connect(new StreamableHTTPClientTransport(game.url));
  const info = client.getServerVersion();
  assert.equal(info.name, "halcyonwarde");
  assert.equal(info.title, "Halcyon Warde Dev Server");
  assert.equal(info.version, "0.1.0");

  const { tools } = await client.listTools();
  assert.equal(tools.length, 66);
  assert.deepEqual(tools.map((t) => t.name), expected.map((t) => t.name));
  for (const [i, t] of tools.entries()) {
    const want = expected[i];
    assert.equal(t.description, want.description, t.name);
    assert.equal(t.inputSchema.type, "object", t.name);
    assert.deepEqual(t.inputSchema.properties ?? {}, want.properties, t.name);
    assert.deepEqual(t.inputSchema.required ?? [], want.required, t.name);
    assert.equal(t.inputSchema.additionalProperties, false, t.name);
  }

  // The host's own tools answer on the main menu.
  // While the game is still starting, a loaded machine may answer that the
  // game loop missed the command's deadline: ask again.
  const state = await until("the main menu", async () => {
    const r = await client.callTool({ name: "get_state", arguments: {} });
    if (r.isError || !text(r).startsWith("{")) return null;
    const s = JSON.parse(text(r));
    return s.scene === "main_menu" && !s.transitioning ? s : null;
  });
  assert.match(state.note, /gameplay state is available once a level is loaded/);
  const ui = JSON.parse(text(await client.callTool({ name: "get_ui", arguments: {} })));
  assert.equal(ui.scene, "main_menu");

  // The whole frame at the layout's size, then the default cap of 1600.
  const full = await client.callTool({ name: "screenshot", arguments: { max_dim: 100000 } });
  assert.ok(!full.isError, text(full));
  const frame = decodePNG(full.content.find((c) => c.type === "image").data);
  assert.ok(frame.w >= 640 && frame.h >= 480, JSON.stringify(frame));
  const shot = await client.callTool({ name: "screenshot", arguments: {} });
  assert.ok(!shot.isError, text(shot));
  const img = shot.content.find((c) => c.type === "image");
  assert.equal(img.mimeType, "image/png");
  const { w, h } = decodePNG(img.data);
  assert.equal(text(shot), `frame captured (${w}x${h})`);
  const factor = Math.max(1, Math.ceil(Math.max(frame.w, frame.h) / 1600));
  assert.deepEqual([w, h], [Math.floor(frame.w / factor), Math.floor(frame.h / factor)]);

  const audio = JSON.parse(text(await client.callTool({ name: "get_audio_state", arguments: {} })));
  assert.equal(Object.keys(audio)[0], "enabled", JSON.stringify(audio));
  const history = await client.callTool({ name: "get_spectrogram", arguments: { window_sec: 2 } });
  assert.ok(!history.isError, text(history));

  // Refusals are error results, and the connection stays usable.
  const wave = await client.callTool({ name: "start_wave", arguments: {} });
  assert.equal(wave.isError, true);
  assert.match(text(wave), /^not in the gameplay scene \(current: main_menu\)/);
  const sell = await client.callTool({ name: "sell_tower", arguments: { tower_id: -1 } });
  assert.equal(sell.isError, true);
  const extra = await client.callTool({ name: "get_perf", arguments: { verbose: true } });
  assert.equal(extra.isError, true);
  const mode = await client.callTool({ name: "set_time_mode", arguments: { mode: "Frozen" } });
  assert.equal(text(mode), `mode must be 'frozen' or 'realtime', got "Frozen"`);

  const help = text(await client.callTool({ name: "exec_console", arguments: { command: "help" } }));
  assert.equal(help.split("\n").length, 18);
  assert.equal(help.split("\n")[0], "commands:");
  const press = await client.callTool({ name: "press_key", arguments: { key: "down" } });
  assert.equal(text(press), `pressed "down" — consumed on the next tick`);

  // A frozen level 1, played by the agent exactly as simrun plays its actions file.
  const call = async (name, args = {}) => {
    const r = await client.callTool({ name, arguments: args });
    return { ok: !r.isError, text: text(r), result: r };
  };
  const level = await call("load_level", { level: 1, seed: 42, start_frozen: true });
  assert.ok(level.ok, level.text);
  assert.match(level.text, /^loading level 1 \(campaign\), seed 42 \(deterministic\), /);
  const start = await until("the gameplay scene", async () => {
    const s = JSON.parse((await call("get_state")).text);
    return s.scene === "gameplay" && !s.transitioning && s.sim_frozen !== undefined ? s : null;
  });
  assert.equal(start.mode, "campaign");
  assert.equal(start.state, "playing");
  assert.equal(start.level, 1);
  assert.equal(start.sim_frozen, true);
  assert.equal(start.sim_tick, 0);
  assert.equal(start.seed, 42);
  assert.deepEqual(start.towers, []);

  const map = JSON.parse((await call("get_placement_map")).text);
  assert.deepEqual(map.world_xywh, [300, 70, 1600, 990]);
  assert.deepEqual([map.cols, map.rows, map.grid.length], [40, 24, 24]);
  assert.ok(map.valid_cells > 0);
  // The hero's spot, (670, 400), lies in the free cell (9, 8).
  assert.equal(map.grid[8][9], ".", map.grid.join("\n"));

  // The hero the profile has selected: the roster names it when another is asked for.
  let hero = "hero_overture";
  let placed = await call("place_tower", { tower_id: hero, x: 670, y: 400 });
  if (!placed.ok) {
    const m = placed.text.match(/available: (hero_[a-z]+)/);
    assert.ok(m, placed.text);
    hero = m[1];
    placed = await call("place_tower", { tower_id: hero, x: 670, y: 400 });
  }
  assert.ok(placed.ok, placed.text);
  assert.match(placed.text, new RegExp(`^placed ${hero} \\(id 1\\) at \\(670, 400\\) for \\d+ credits`));
  const started = await call("start_wave");
  assert.ok(started.ok, started.text);
  assert.match(started.text, /^wave 1\/\d+ started/);

  let end;
  for (let i = 0; i < 40 && !end; i++) {
    const adv = await call("advance_until", { condition: "victory_or_defeat", max_ticks: 36000 });
    assert.ok(adv.ok, adv.text);
    const s = JSON.parse((await call("get_state")).text);
    if (s.state === "victory" || s.state === "defeat") end = s;
  }
  assert.ok(end, "the encounter never ended");
  assert.equal(end.match_result.victory, end.state === "victory");
  assert.equal(end.blockers[0].id, "endscreen");

  const digest = JSON.parse((await call("get_state_digest")).text);
  assert.match(digest.digest, /^[0-9a-f]{64}$/);
  const rows = (await call("get_state_digest_rows")).text;
  assert.match(rows, /^t\d+ c/);
  assert.equal(digest.digest, createHash("sha256").update(rows, "utf8").digest("hex"));

  const endShot = await call("screenshot", { max_dim: 100000 });
  assert.ok(endShot.ok, endShot.text);
  assert.deepEqual(decodePNG(endShot.result.content.find((c) => c.type === "image").data), frame);

  // simrun plays the same seed and actions headless: the same outcome, score and lives.
  if (simrunPath) {
    const dir = mkdtempSync(path.join(os.tmpdir(), "hw-mcp-simrun-"));
    try {
      const actions = path.join(dir, "actions.txt");
      writeFileSync(actions, `0 place ${hero} 670 400\n0 wave\n`);
      const out = execFileSync(simrunPath, ["--level", "1", "--seed", "42", "--hero", hero, "--actions", actions], {
        encoding: "utf8",
      });
      const line = JSON.parse(out.trim().split("\n").pop());
      assert.deepEqual(
        { outcome: end.state, score: end.score, lives: end.lives },
        { outcome: line.outcome, score: line.score, lives: line.lives },
      );
      console.log(`e2e: ${end.state}, score ${end.score}, lives ${end.lives}: equals simrun's line`);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }
  console.log("e2e: ok");
} catch (e) {
  console.error(game.log());
  throw e;
} finally {
  await client.close().catch(() => {});
  await game.stop();
}
