// A Reprise used in play corrupts a tower, and the glossary's CORRUPTIONS
// page, reached as a player reaches it (the sidebar's CODEX row, the grid's
// GLOSSARY card, its CORRUPTIONS section), shows that effect discovered
// where every card read "UNDISCOVERED CORRUPTION" before.
import { decodePNG, run } from "../journeys/lib.mjs";

const [gamePath] = process.argv.slice(2);
const groupItem = (ui, label) => ui.items?.find((i) => i.kind === "group_tab" && i.label === label);

// Pixels of strong colour over the page's card grid: undiscovered cards are
// drawn in greys, a discovered one in its category's colour with a magenta pill.
// Counted as on a 1024 by 576 frame, whatever the window's size.
async function colouredCardPixels(j) {
  const r = await j.must("screenshot", { max_dim: 1024 });
  const f = decodePNG(r.result.content.find((x) => x.type === "image").data);
  let n = 0;
  for (let y = Math.floor(0.02 * f.h); y < Math.floor(0.64 * f.h); y++)
    for (let x = Math.floor(0.105 * f.w); x < Math.floor(0.648 * f.w); x++) {
      const p = f.px(x, y);
      if (Math.max(p[0], p[1], p[2]) - Math.min(p[0], p[1], p[2]) > 120) n++;
    }
  return Math.round((n * 1024 * 576) / (f.w * f.h));
}

async function openCorruptions(j) {
  const hub = await j.waitUi("the hub's CODEX row", (u) => u.scene === "stage_select" && groupItem(u, "CODEX"));
  await j.clickItem(groupItem(hub, "CODEX"));
  await j.waitUi("a click on CODEX to show its grid", (u) => groupItem(u, "CODEX")?.focused);
  await j.ticks(15);
  await j.key("2");
  await j.waitUi("the 2 key to open GLOSSARY", (u) => u.view === "CODEX/GLOSSARY");
  await j.ticks(20);
  await j.key("3");
  await j.ticks(40);
}

await run("codex_corruption", gamePath, async (j) => {
  await j.waitScene("main_menu", "the main menu to show", 300000);
  await j.must("load_profile_fixture", { fixture: "mid" });
  await j.waitScene("stage_select", "the hub to open on the fixture profile");
  await openCorruptions(j);
  const before = await colouredCardPixels(j);

  await j.must("load_level", { level: 12, seed: 7, record_stats: true, start_frozen: true });
  await j.waitFor("level 12 to start", (s) => s.scene === "gameplay" && s.level === 12 && !s.transitioning && s, 60000);
  const map = (await j.must("get_placement_map")).json;
  let placed = 0;
  for (let r = 1; r < map.rows && placed < 6; r += 3)
    for (let c = 1; c < map.cols && placed < 6; c += 3) {
      if (map.grid[r][c] !== ".") continue;
      const x = map.world_xywh[0] + (c + 0.5) * map.cell_size, y = map.world_xywh[1] + (r + 0.5) * map.cell_size;
      if ((await j.call("place_tower", { tower_id: "pulse", x, y })).ok) placed++;
    }
  j.expect(placed > 0, "no tower could be placed");
  await j.call("start_wave");
  await j.must("step_ticks", { ticks: 900 });
  const used = await j.must("activate_reprise");
  j.expect(/^Reprise rewind started \(1 uses remain after this\)$/.test(used.text), `the Reprise answered: ${used.text}`);
  await j.must("step_ticks", { ticks: 600 });
  const s = await j.state();
  const corrupted = (s.towers ?? []).filter((t) => t.corrupted).length;
  console.log(`reprise: ${JSON.stringify(s.reprise)}; corrupted towers: ${corrupted}`);
  j.expect(s.reprise?.uses_remaining === 1 && !s.reprise.rewind_active, "the rewind did not run to its end");
  j.expect(corrupted >= 1, "the rewind corrupted no tower");

  for (let i = 0; i < 40; i++) {
    await j.must("advance_until", { condition: "victory_or_defeat", max_ticks: 36000 });
    const e = await j.state();
    if (e?.state === "victory" || e?.state === "defeat") break;
    for (const b of e?.blockers ?? []) if (b.id !== "endscreen") await j.call("resolve_blocker", { id: b.id });
  }
  await j.must("set_time_mode", { mode: "realtime" });
  await j.key("enter");
  await j.waitScene("stage_select", "ENTER on the end screen to lead to the hub");
  await openCorruptions(j);
  const after = await colouredCardPixels(j);
  console.log(`coloured pixels over the corruption cards: before ${before}, after ${after}`);
  j.expect(before < 200, `cards were coloured before any Reprise (${before} pixels)`);
  j.expect(after > before + 400, `the corrupted tower's effect is not shown discovered (${before} -> ${after} pixels)`);
});
