// The OPTIONS pages' graphics options and volumes as a player changes them:
// OPTIONS, the GRAPHICS card (2), the arrow keys to an option's row, ENTER
// to flip it; the AUDIO card (3), the left arrow on a volume. Each graphics
// option changes the next frames at once (against the frames' own change
// over the same time with nothing changed), each volume reaches the audio
// manager at once, and everything is in settings.json, where a second start
// on the same folder finds it. A player's own data folder.
// Usage: node effects.mjs <path to halcyonwarde>
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { decodePNG, run } from "../journeys/lib.mjs";
import { playerDataFolder } from "../mcp/common.mjs";

const [gamePath] = process.argv.slice(2);
if (!gamePath) {
  console.error("usage: node effects.mjs <path to halcyonwarde>");
  process.exit(2);
}

const folder = playerDataFolder({ version: 1, tutorial_completed: true, hero_showcase_completed: true });
const settingsPath = path.join(folder.root, "data", "Halcyonwarde", "settings.json");
const settings = () => {
  try {
    return existsSync(settingsPath) ? JSON.parse(readFileSync(settingsPath, "utf8")) : null;
  } catch {
    return null; // between the writer's steps
  }
};
const groupItem = (ui, label) => ui.items?.find((i) => i.kind === "group_tab" && i.label === label);

// The GRAPHICS page's rows from its top (QUALITY, then POST-FX), and the
// settings key each flip writes.
const graphics = [
  { row: 2, name: "Bloom Effect", key: "bloom_enabled" },
  { row: 4, name: "Anti-Aliasing", key: "aa_mode" },
  { row: 12, name: "Chromatic Aberration", key: "chromatic_aberration_enabled" },
  { row: 13, name: "Scanlines", key: "scanlines_enabled" },
  { row: 14, name: "Dual Bloom", key: "dual_threshold_bloom_enabled" },
  // With chromatic aberration on from the row above, sharpening still shows.
  { row: 15, name: "Sharpening", key: "rcas_enabled" },
];

async function shot(j) {
  const r = await j.must("screenshot", { max_dim: 4096 });
  return decodePNG(r.result.content.find((x) => x.type === "image").data);
}
// Mean absolute difference per channel over the hub's sidebar and header,
// which the page's cards and texts leave alone: what changes there is the
// picture.
function diff(a, b) {
  let d = 0, n = 0;
  const w = Math.min(a.w, b.w), h = Math.min(a.h, b.h);
  for (let y = 0; y < h; y++)
    for (let x = 0; x < (y < h * 0.08 ? w : w * 0.14); x++) {
      const p = a.px(x, y), q = b.px(x, y);
      d += Math.abs(p[0] - q[0]) + Math.abs(p[1] - q[1]) + Math.abs(p[2] - q[2]);
      n += 3;
    }
  return d / n;
}

async function toOptions(j) {
  await j.waitScene("main_menu", "the main menu to show", 300000);
  await j.key("enter");
  await j.waitScene("profile_select", "the profile selection to follow the main menu's confirm");
  await j.key("enter");
  const hub = await j.waitUi("the hub on profile 1", (u) => u.scene === "stage_select" && groupItem(u, "OPTIONS"));
  await j.clickItem(groupItem(hub, "OPTIONS"));
  await j.waitUi("a click on OPTIONS to show its cards", (u) => groupItem(u, "OPTIONS")?.focused);
  await j.ticks(15);
}

const expected = {};
try {
  await run(
    "options_effects",
    gamePath,
    async (j) => {
      await toOptions(j);
      await j.key("2");
      await j.waitUi("the 2 key to open the GRAPHICS card's page", (u) => u.view === "OPTIONS/GRAPHICS");
      await j.ticks(30);
      // The hub's animation clock held, so frames with nothing changed are alike.
      await j.must("set_time_mode", { mode: "frozen" });
      await j.ticks(5);
      let at = 0;
      for (const g of graphics) {
        while (at < g.row) (await j.key("down")), at++;
        await j.ticks(10);
        const before = settings()?.[g.key];
        const a = await shot(j);
        await j.ticks(4);
        const still = diff(a, await shot(j));
        await j.key("enter");
        await j.ticks(4);
        const b = await shot(j);
        const changed = diff(a, b);
        console.log(`${g.name}: frames differ by ${changed.toFixed(4)} (unchanged: ${still.toFixed(4)})`);
        if (!g.unseen) j.expect(changed > 0 && changed > still * 2, `${g.name}: ENTER changed the picture no more than time does (${changed.toFixed(4)} against ${still.toFixed(4)})`);
        for (let i = 0; i < 50 && settings()?.[g.key] === before; i++) await j.ticks(2);
        const now = settings()?.[g.key];
        j.expect(now !== before, `${g.name}: settings.json's ${g.key} stayed ${before}`);
        expected[g.key] = now;
      }
      await j.must("set_time_mode", { mode: "realtime" });
      await j.key("escape");
      await j.ticks(10);
      await j.key("3");
      await j.waitUi("the 3 key to open the AUDIO card's page", (u) => u.view === "OPTIONS/AUDIO");
      for (const [row, key, field] of [[1, "music_volume", "music_volume"], [2, "sfx_volume", "sfx_volume"]]) {
        await j.key("down");
        const was = (await j.read("get_audio_state"))?.[field];
        await j.key("left");
        let audio = null;
        for (let i = 0; i < 20; i++) {
          audio = await j.read("get_audio_state");
          if (audio?.[field] !== was) break;
          await j.ticks(2);
        }
        console.log(`${key}: audio ${was} -> ${audio?.[field]}, settings ${settings()?.[key]}`);
        j.expect(audio?.[field] !== was, `the left arrow on the AUDIO page's row ${row} left the audio manager's ${field} at ${was}`);
        expected[key] = settings()?.[key];
        j.expect(Math.abs(audio[field] * 100 - expected[key]) < 0.5, `${key}: the audio plays at ${audio[field]}, the settings say ${expected[key]}`);
      }
      // The pause menu's SETTINGS in a level: its volumes reach the audio at
      // once too, with the pointer resting on another row.
      await j.must("load_level", { level: 1, seed: 7 });
      await j.waitFor("the level to play", (s) => s.scene === "gameplay" && s.state === "playing" && s, 60000);
      await j.key("escape");
      await j.waitFor("ESC in play to open the pause menu", (s) => s.blockers?.some((b) => b.id === "pause_menu") && s);
      await j.key("down");
      await j.key("enter");  // SETTINGS, on its MUSIC row
      await j.ticks(10);
      for (const [moves, key, field] of [[0, "music_volume", "music_volume"], [1, "sfx_volume", "sfx_volume"]]) {
        for (let i = 0; i < moves; i++) await j.key("down");
        const was = (await j.read("get_audio_state"))?.[field];
        await j.key("left");
        let audio = null;
        for (let i = 0; i < 20; i++) {
          audio = await j.read("get_audio_state");
          if (audio?.[field] !== was) break;
          await j.ticks(2);
        }
        console.log(`pause ${key}: audio ${was} -> ${audio?.[field]}`);
        j.expect(audio?.[field] !== was, `the left arrow on the pause menu's ${key} row left the audio at ${was}`);
        for (let i = 0; i < 50 && Math.abs(settings()?.[key] - audio[field] * 100) >= 0.5; i++) await j.ticks(2);
        expected[key] = settings()?.[key];
        j.expect(Math.abs(audio[field] * 100 - expected[key]) < 0.5, `pause ${key}: the audio plays at ${audio[field]}, the settings say ${expected[key]}`);
      }
    },
    // Every frame drawn: the effects with a history (bloom, HDR's exposure)
    // would otherwise move between two pictures with frames skipped between.
    { root: folder.root, env: folder.env, probePort: true, waitMs: 60000, drawOnDemand: false },
  );
  if (!process.exitCode) {
    // A second start on the same folder: the options read back as left.
    await run(
      "options_effects_restart",
      gamePath,
      async (j) => {
        await toOptions(j);
        const s = settings();
        for (const [k, v] of Object.entries(expected)) j.expect(s?.[k] === v, `after a restart settings.json's ${k} is ${s?.[k]}, not ${v}`);
        const audio = await j.read("get_audio_state");
        console.log(`after the restart: ${JSON.stringify(audio).slice(0, 200)}`);
      },
      { root: folder.root, env: folder.env, probePort: true, waitMs: 60000 },
    );
  }
} finally {
  folder.remove();
}
