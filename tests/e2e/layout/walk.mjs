// The layout walk: every screen the walk reaches, at three window sizes and
// two UI scales, read through the development server's layout check.
// Usage: node walk.mjs <path to halcyonwarde> [--only WxH@S] [--shots DIR]
// Fails on any finding not in known.txt, naming the screen, the text and the
// two rectangles.
import { readFileSync, writeFileSync, mkdirSync, existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { playerDataFolder, lightSettings } from "../mcp/common.mjs";
import { startJourney } from "../journeys/lib.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const [gamePath, ...flags] = process.argv.slice(2);
const flag = (name) => {
  const i = flags.indexOf(name);
  return i >= 0 ? flags[i + 1] : undefined;
};
const only = flag("--only");
const shots = flag("--shots");

const sizes = [
  [1280, 720],
  [1920, 1080],
  [2560, 1440],
];
const scales = [100, 150];

// A known finding: "<screen>|<kind>|<text>" per line; a line starting with # is a comment.
function readKnown() {
  const file = path.join(here, "known.txt");
  if (!existsSync(file)) return new Set();
  return new Set(
    readFileSync(file, "utf8")
      .split("\n")
      .map((l) => l.trim())
      .filter((l) => l && !l.startsWith("#")),
  );
}

const groupItem = (ui, label) => ui.items?.find((i) => i.kind === "group_tab" && i.label === label);

async function walkOne(gamePath, w, h, scale, report) {
  const folder = playerDataFolder();
  const settings = { ...lightSettings, window_width: w, window_height: h, window_scale: 1, ui_scale: scale };
  writeFileSync(path.join(folder.root, "data", "Halcyonwarde", "settings.json"), JSON.stringify(settings));
  const j = await startJourney(gamePath, { root: folder.root, env: folder.env, probePort: true, waitMs: 60000 });
  const tag = `${w}x${h}@${scale}`;
  const seen = new Set();
  // A screen settled for a few frames, then its layout report.
  const look = async (screen) => {
    await j.ticks(6);
    const ui = await j.waitUi(`${screen} to report its layout`, (u) => u.layout);
    if (shots) {
      mkdirSync(shots, { recursive: true });
      const r = await j.must("screenshot", {});
      const img = r.result.content.find((x) => x.type === "image");
      if (img) writeFileSync(path.join(shots, `${tag}-${screen.replaceAll(/[^A-Za-z0-9_-]+/g, "_")}.png`), Buffer.from(img.data, "base64"));
    }
    for (const f of ui.layout.findings) {
      const key = `${screen}|${f.kind}|${f.text}`;
      if (seen.has(key)) continue;
      seen.add(key);
      report.push({ size: tag, screen, ...f, key });
    }
    return ui;
  };
  try {
    await j.waitScene("main_menu", "the main menu to show", 300000);
    await look("main_menu");
    await j.key("enter");
    await j.waitScene("profile_select", "the profile selection to follow the main menu");
    await look("profile_select");
    await j.key("escape");
    await j.waitScene("main_menu", "escape to lead back to the main menu");
    await j.must("load_profile_fixture", { fixture: "mid" });
    await j.waitScene("stage_select", "the hub to open on the fixture profile");
    let ui = await j.waitUi("the hub to report its groups", (u) => groupItem(u, "PLAY"));
    const groups = ui.items.filter((i) => i.kind === "group_tab").map((i) => i.label);
    for (const g of groups) {
      await j.clickItem(groupItem(ui, g));
      ui = await j.waitUi(`the ${g} group to open`, (u) => groupItem(u, g)?.focused);
      await j.ticks(15);
      ui = await look(`hub ${g}`);
      const subs = (ui.items ?? []).filter((i) => i.kind === "sub_tab").map((i) => i.label);
      for (const s of subs) {
        // From the group's own landing page each time: its cards lead to the pages.
        await j.clickItem(groupItem(ui, g));
        await j.ticks(15);
        ui = await j.ui();
        const item = ui?.items?.find((i) => i.kind === "sub_tab" && i.label === s);
        if (!item) {
          unreached.push(`${tag} hub ${g} / ${s}`);
          continue;
        }
        await j.clickItem(item);
        await j.ticks(20);
        ui = await look(`hub ${g} / ${s}`);
        if (!ui.view?.endsWith(`/${s}`)) unreached.push(`${tag} hub ${g} / ${s} (shows ${ui.view})`);
      }
    }
    // A level's HUD, then its pause menu.
    await j.must("load_level", { level: 1, seed: 42 });
    await j.waitScene("gameplay", "level 1 to load");
    await j.ticks(30);
    await look("level 1 HUD");
    await j.key("escape");
    await look("pause menu");
  } finally {
    await j.stop();
  }
}

const report = [];
const stopped = [];
const unreached = [];
for (const [w, h] of sizes)
  for (const s of scales) {
    if (only && only !== `${w}x${h}@${s}`) continue;
    try {
      await walkOne(gamePath, w, h, s, report);
    } catch (e) {
      console.log(`WALK ${w}x${h}@${s} stopped: ${e.message}`);
      stopped.push(`${w}x${h}@${s}`);
    }
  }
const known = readKnown();
const fresh = report.filter((f) => !known.has(f.key));
const r = (a) => `(${a.map((v) => Math.round(v)).join(",")})`;
for (const f of report)
  console.log(
    `${known.has(f.key) ? "known" : "FINDING"} ${f.size} ${f.screen}: ${f.kind} "${f.text}" ${r(f.text_rect)} against ${f.other === "panel" || f.other === "screen" || f.other === "clip" ? f.other : `"${f.other}"`} ${r(f.other_rect)}`,
  );
for (const u of unreached) console.log(`UNREACHED ${u}`);
console.log(`${report.length} findings, ${fresh.length} not known`);
process.exit(fresh.length > 0 || stopped.length > 0 ? 1 : 0);
