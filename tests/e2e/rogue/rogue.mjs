// A roguelike run through the real executable and its development server:
// a new run, the starter pick, the first fight handed to the gameplay
// scene and won, the results, a reward and the map again.
import assert from "node:assert/strict";
import { connect, startGame, until } from "../mcp/common.mjs";

const gamePath = process.argv[2];
if (!gamePath) throw new Error("usage: node rogue.mjs <path to halcyonwarde>");

const rogueView = async (c, view) =>
  until(`the rogue view ${view}`, async () => {
    const s = await c.read("get_state");
    // The run's actions wait for a fade or the briefing, as the player's keys do.
    return s?.scene === "rogue" && s.view === view && !s.transitioning && !s.briefing && s;
  }, 60000);

// Free cells next to the route, in world coordinates.
async function cellsByRoute(c) {
  const map = await c.read("get_placement_map");
  assert.ok(map?.grid, "the battlefield has no placement map");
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

// Enters the first reachable fight of the map and engages it.
async function engageFirstFight(c) {
  const map = await rogueView(c, "map");
  const node = map.map_nodes.find((n) => n.reachable && ["COMBAT", "ELITE"].includes(n.type));
  assert.ok(node, "no reachable fight on the map");
  const entered = await c.must("rogue_enter_node", { node_id: node.id });
  assert.match(entered.text, new RegExp(`^entered node ${node.id} \\(${node.type}\\) — view is now pre_combat$`));
  await rogueView(c, "pre_combat");
  // ENTER engages once the screen's fade has ended (a press during it is ignored).
  await until("the fight", async () => {
    const s = await c.read("get_state");
    if (s?.scene === "gameplay") return true;
    if (s?.view === "pre_combat") await c.call("press_key", { key: "enter" });
    await new Promise((r) => setTimeout(r, 500));
    return false;
  }, 60000);
  return { node, towers: map.towers };
}

const first = await startGame(gamePath);
try {
  const c = await connect(first, "halcyonwarde-rogue-e2e");
  await until("the game to answer", () => c.read("get_state"), 120000);
  // The hub's roguelike tab comes with its own screens: the console opens the run.
  await c.must("exec_console", { command: "rogue starter overture" });
  const starter = await rogueView(c, "starter_draft");
  assert.equal(starter.archetype, "OVERTURE");
  assert.equal(starter.draft_choices.length, 3);
  const picked = await c.must("rogue_choose", { index: 1 });
  assert.match(picked.text, /^draft choice 1 selected — view is now map$/);

  const { node, towers } = await engageFirstFight(c);
  await c.must("set_time_mode", { mode: "frozen" });
  const cells = await cellsByRoute(c);
  // The hero first, then the starter tower wherever the credits allow.
  let next = 0, outcome = null;
  for (let round = 0; round < 1000 && !outcome; round++) {
    const s = await c.read("get_state");
    if (!s) continue;
    if (round === 999) console.error(`rogue e2e: the fight still runs: ${JSON.stringify(s).slice(0, 600)}`);
    if (s.state === "victory" || s.state === "defeat") outcome = s.state;
    else {
      for (const id of [towers[0], towers[1], towers[1], towers[1]]) {
        if (next >= cells.length) break;
        const r = await c.call("place_tower", { tower_id: id, x: cells[next].x, y: cells[next].y });
        if (r.ok) next++;
      }
      if (s.overlay_blocking) await c.call("press_continue");
      // A modal (an enemy's introduction, a synergy found) holds the frozen field.
      for (const b of s.blockers ?? []) await c.call("resolve_blocker", { id: b.id, ...(b.choices?.length ? { choice: "1" } : {}) });
      // Spare credits go into upgrades once the cells near the route are used.
      if (next >= cells.length || s.currency > 300)
        for (const t of s.towers ?? []) await c.call("upgrade_tower", { tower_id: t.id });
      await c.must("step_ticks", { ticks: 120 });
    }
  }
  assert.equal(outcome, "victory", "the first fight was not won");
  // The end screen's CONTINUE goes back to the run with the result.
  await c.must("set_time_mode", { mode: "realtime" });
  await c.must("press_key", { key: "enter" });
  const results = await rogueView(c, "post_combat");
  assert.equal(results.nodes_completed, 1);
  assert.equal(results.current_node_id, node.id);
  await new Promise((r) => setTimeout(r, 2500));  // the counters run first
  await until("the reward screen", async () => {
    await c.call("press_key", { key: "enter" });
    const s = await c.read("get_state");
    return s?.view === "post_combat_reward" && s;
  }, 60000);
  const reward = await rogueView(c, "post_combat_reward");
  assert.ok(reward.reward_choices.length >= 1);
  const taken = await c.must("rogue_choose", { index: 1 });
  assert.match(taken.text, /^reward ".*" taken — view is now map$/);
  await rogueView(c, "map");

} finally {
  await first.stop();
}
console.log("rogue e2e: ok");
