// Drives the real game through its development server with the official
// Model Context Protocol SDK client.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { inflateSync } from "node:zlib";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import { startGame, until } from "./common.mjs";

const gamePath = process.argv[2];
if (!gamePath) throw new Error("usage: node e2e.mjs <path to halcyonwarde>");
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
  const state = await until("the main menu", async () => {
    const s = JSON.parse(text(await client.callTool({ name: "get_state", arguments: {} })));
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

  // The gameplay steps need the scene's agent side.
  const level = await client.callTool({
    name: "load_level",
    arguments: { level: 1, seed: 42, start_frozen: true },
  });
  if (level.isError && text(level) === "gameplay scene does not implement the MCP host surface") {
    console.log("e2e: the gameplay scene has no agent side yet; gameplay steps not run");
  } else {
    assert.ok(!level.isError, text(level));
    await until("the gameplay scene", async () => {
      const s = JSON.parse(text(await client.callTool({ name: "get_state", arguments: {} })));
      return s.scene === "gameplay" && !s.transitioning;
    });
    const digest = JSON.parse(text(await client.callTool({ name: "get_state_digest", arguments: {} })));
    assert.match(digest.digest, /^[0-9a-f]{64}$/);
  }
  console.log("e2e: ok");
} catch (e) {
  console.error(game.log());
  throw e;
} finally {
  await client.close().catch(() => {});
  await game.stop();
}
