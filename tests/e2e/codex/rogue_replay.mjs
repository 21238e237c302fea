// A roguelike fight played for the record (the run and the fight opened and
// played through the development tools), the run moved on (the reward or
// draft after it taken), the game closed; started again on the same data
// folder, another profile watches it from the hub's REPLAYS page as a player
// reaches it (the sidebar's CODEX row, the grid's sixth card, ENTER): the
// playback plays the recorded fight to its recorded end. Like the level's
// journey, the game is not a hermetic agent run, which writes no replays.
import { playerDataFolder } from "../mcp/common.mjs";
import { run, startJourney } from "../journeys/lib.mjs";

const [gamePath] = process.argv.slice(2);
const groupItem = (ui, label) => ui.items?.find((i) => i.kind === "group_tab" && i.label === label);
const outcome = (s) => ({ state: s.state, score: s.score, lives: s.lives, wave: s.wave });

// Free cells next to the route, in world coordinates.
async function cellsByRoute(j) {
  const map = (await j.must("get_placement_map")).json;
  const [x0, y0] = map.world_xywh, cell = map.cell_size ?? map.world_xywh[2] / map.cols;
  const blocked = (r, q) => r > 0 && q > 0 && r < map.rows - 1 && q < map.cols - 1 && map.grid[r][q] === "X";
  const near = [];
  for (let r = 1; r < map.rows - 1; r += 2)
    for (let q = 1; q < map.cols - 1; q += 2) {
      if (map.grid[r][q] !== ".") continue;
      let route = false;
      for (let dr = -2; dr <= 2 && !route; dr++) for (let dq = -2; dq <= 2; dq++) route ||= blocked(r + dr, q + dq);
      if (route) near.push({ x: x0 + (q + 0.5) * cell, y: y0 + (r + 0.5) * cell });
    }
  return near;
}

const folder = playerDataFolder();
let played = null;
const first = await startJourney(gamePath, { folder });
try {
  const j = first;
  await j.waitScene("main_menu", "the main menu to show", 300000);
  await j.must("load_profile_fixture", { fixture: "mid" });
  await j.waitScene("stage_select", "the hub to open on the fixture profile");
  await j.must("exec_console", { command: "rogue starter overture" });
  const starter = await j.waitFor("the starter draft", (s) => s.scene === "rogue" && s.view === "starter_draft" && !s.transitioning && s, 60000);
  await j.must("rogue_choose", { index: 1 });
  const map = await j.waitFor("the map", (s) => s.view === "map" && !s.transitioning && s, 60000);
  const node = map.map_nodes.find((n) => n.reachable && ["COMBAT", "ELITE"].includes(n.type));
  await j.must("rogue_enter_node", { node_id: node.id });
  await j.waitFor("the briefing", (s) => s.view === "pre_combat" && !s.transitioning && !s.briefing && s, 60000);
  for (let i = 0; i < 60; i++) {
    const s = await j.state();
    if (s?.scene === "gameplay") break;
    if (s?.view === "pre_combat") await j.call("press_key", { key: "enter" });
    await new Promise((r) => setTimeout(r, 500));
  }
  await j.waitFor("the fight", (s) => s.scene === "gameplay" && !s.transitioning && s, 60000);
  await j.must("set_time_mode", { mode: "frozen" });
  const cells = await cellsByRoute(j);
  const towers = map.towers;
  let next = 0;
  for (let round = 0; round < 1000 && !played; round++) {
    const s = await j.state();
    if (!s) continue;
    if (s.state === "victory" || s.state === "defeat") { played = s; break; }
    for (const id of [towers[0], towers[1], towers[1]]) {
      if (next >= cells.length) break;
      const r = await j.call("place_tower", { tower_id: id, x: cells[next].x, y: cells[next].y });
      if (r.ok) next++;
    }
    if (s.overlay_blocking) await j.call("press_continue");
    for (const b of s.blockers ?? []) await j.call("resolve_blocker", { id: b.id, ...(b.choices?.length ? { choice: "1" } : {}) });
    await j.must("step_ticks", { ticks: 120 });
  }
  console.log(`played: ${JSON.stringify(outcome(played))}`);
  await j.must("set_time_mode", { mode: "realtime" });
  await j.key("enter");
  await j.waitFor("the results", (s) => s.scene === "rogue" && s.view === "post_combat" && s, 60000);
  await new Promise((r) => setTimeout(r, 2500));
  const after = await j.waitFor("the draft or reward", async (s) => {
    if (["draft", "post_combat_reward", "run_complete"].includes(s.view)) return !s.transitioning && s;
    await j.call("press_key", { key: "enter" });
    return null;
  }, 60000);
  console.log(`after the fight: view ${after.view}`);
  if (after.view !== "run_complete") console.log(`taken: ${(await j.must("rogue_choose", { index: 1 })).text}`);
} catch (e) {
  console.error(first.log().split("\n").slice(-40).join("\n"));
  throw e;
} finally {
  await first.stop();
}

await run("codex_rogue_replay", gamePath, async (j) => {
  await j.waitScene("main_menu", "the main menu to show", 300000);
  await j.must("load_profile_fixture", { fixture: "complete" });
  const hub = await j.waitUi("the hub on another profile", (u) => u.scene === "stage_select" && groupItem(u, "CODEX"));
  await j.clickItem(groupItem(hub, "CODEX"));
  await j.waitUi("a click on CODEX to show its grid", (u) => groupItem(u, "CODEX")?.focused);
  await j.ticks(15);
  await j.key("6");
  await j.waitUi("the 6 key to open REPLAYS", (u) => u.view === "CODEX/REPLAYS");
  await j.ticks(20);
  await j.key("enter");
  await j.waitFor("ENTER on the newest replay to start its playback", (s) => s.scene === "gameplay" && !s.transitioning && s, 60000);
  await j.must("set_time_mode", { mode: "frozen" });
  let watched = null;
  for (let i = 0; i < 40 && !watched; i++) {
    await j.must("advance_until", { condition: "victory_or_defeat", max_ticks: 36000 });
    const s = await j.state();
    if (s?.state === "victory" || s?.state === "defeat") watched = s;
    for (const b of s?.blockers ?? []) if (b.id !== "endscreen") await j.call("resolve_blocker", { id: b.id });
  }
  const status = (await j.must("get_replay_status")).json;
  console.log(`watched: ${JSON.stringify(outcome(watched))}; status: ${JSON.stringify(status).slice(0, 600)}`);
  j.expect(status?.match === true && !status.mismatches, `the playback differs: ${JSON.stringify(status)}`);
  j.expect(JSON.stringify(outcome(watched)) === JSON.stringify(outcome(played)), "watched and played differ");
}, { folder });
folder.remove();
