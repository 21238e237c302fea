// A roguelike run as a player plays it in a 1280 by 720 window, from the
// keyboard: the hub, the archetype, the starter draft, a map node entered with
// Right then Enter, a fight won (the towers are placed through the server);
// killed on the victory screen and started again, the fight counts as won;
// the second profile has no run of its own.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { connect, lightSettings, playerDataFolder, startGame, until } from "../mcp/common.mjs";

const gamePath = process.argv[2];
if (!gamePath) throw new Error("usage: node journey.mjs <path to halcyonwarde>");

const levels = Object.fromEntries(Array.from({ length: 15 }, (_, i) => [String(i + 1), true]));
const profile = {
  version: 1,
  tutorial_completed: true,
  hero_showcase_completed: true,
  selected_hero: "hero_overture",
  completed_levels: levels,
};
const folder = playerDataFolder(profile);
const dir = path.dirname(folder.profilePath);
writeFileSync(path.join(dir, "profile_2.json"), JSON.stringify(profile));
writeFileSync(path.join(dir, "settings.json"),
              JSON.stringify({ ...lightSettings, window_scale: 1280 / 1920, window_width: 1280, window_height: 720 }));

const savedRun = (slot) => {
  try {
    return JSON.parse(readFileSync(path.join(dir, `profile_${slot}.json`), "utf8")).active_rogue_run ?? null;
  } catch {
    return null;  // between the writer's steps
  }
};
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

async function key(c, name) {
  await c.must("press_key", { key: name });
  for (let i = 0; i < 2; i++) await c.must("screenshot", { max_dim: 160 });
}

async function scene(c, name, what) {
  return until(what, async () => {
    const s = await c.read("get_state");
    return s?.scene === name && !s.transitioning && s;
  }, 120000);
}

async function rogueView(c, view, what = `the rogue view ${view}`) {
  let last = null;
  try {
    return await until(what, async () => {
      const s = await c.read("get_state");
      if (s) last = s;
      return s?.scene === "rogue" && s.view === view && !s.transitioning && !s.briefing && s;
    }, 60000);
  } catch (e) {
    throw new Error(`${e.message}; the game shows ${JSON.stringify(last)?.slice(0, 400)}`);
  }
}

// The main menu, the profile of the slot and the hub's ROGUE tab, by keys.
async function intoRogue(c, slot) {
  await scene(c, "main_menu", "the main menu");
  await key(c, "enter");
  await scene(c, "profile_select", "the profile selection");
  if (slot === 2) await key(c, "right");
  await key(c, "enter");
  await scene(c, "stage_select", `the hub on profile ${slot}`);
  await until("the ROGUE tab from its key", async () => {
    const u = await c.read("get_ui");
    if (u?.view?.includes("ROGUE")) return true;
    await key(c, "6");
    await pause(300);
    return false;
  }, 30000);
}

// ENTER on the ROGUE tab until the run's own screen shows.
async function openRun(c) {
  let sent = 0;
  await until("the ROGUE tab's ENTER to open the run", async () => {
    const s = await c.read("get_state");
    if (s?.scene === "rogue") return true;
    if (s?.scene === "stage_select" && !s.transitioning && Date.now() - sent > 5000) {
      await key(c, "enter");
      sent = Date.now();
    }
    await pause(200);
    return false;
  }, 60000);
}

async function launch() {
  const game = await startGame(gamePath, { root: folder.root, env: folder.env, probePort: true });
  const c = await connect(game, "halcyonwarde-rogue-journey-e2e");
  await until("the game to answer", () => c.read("get_state"), 120000);
  return { game, c };
}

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

let game;
try {
  let c;
  ({ game, c } = await launch());
  await intoRogue(c, 1);
  await openRun(c);

  // The archetype, its briefing and the starter draft, by keys.
  await rogueView(c, "archetype_select");
  await key(c, "enter");
  const draft = await until("the starter draft without its briefing", async () => {
    const s = await c.read("get_state");
    if (s?.view === "starter_draft" && !s.transitioning && !s.briefing) return s;
    await key(c, "enter");
    await pause(300);
    return false;
  }, 60000);
  await key(c, "right");
  await key(c, "enter");
  const map = await rogueView(c, "map");
  assert.equal(map.towers.length, draft.towers.length + 1, "the starter pick took no tower");

  // Nodes entered as a keyboard player does, Right then Enter in a later
  // frame, each node's screen played by its keys, until a fight begins.
  const seen = new Set();
  let last = null;
  await until("a fight entered from the map by keys", async () => {
    const s = await c.read("get_state");
    if (s) last = s;
    if (s?.scene === "gameplay") return true;
    if (!s || s.scene !== "rogue" || s.transitioning) return false;
    seen.add(s.view);
    if (s.view === "map") {
      await key(c, "right");
      await key(c, "enter");
    } else if (s.view === "draft") {
      await key(c, "right");
      await key(c, "enter");
    } else if (s.view === "post_combat_reward") {
      await key(c, "1");
    } else if (s.view === "shop") {
      const item = (s.shop_items ?? []).findIndex((i) => i.affordable && !i.sold && !i.locked);
      if (item >= 0 && !seen.has("bought")) {
        await key(c, String(item + 1));
        seen.add("bought");
      } else await key(c, "escape");
    } else if (s.view === "event" && !s.event_outcome) {
      await key(c, "1");
    } else {
      await key(c, "enter");  // the briefing engages, the rest and the event outcome confirm
    }
    await pause(500);
    return false;
  }, 180000).catch((e) => {
    throw new Error(`${e.message}; the game shows ${JSON.stringify(last)?.slice(0, 600)}`);
  });
  assert.ok(seen.has("pre_combat"), "the fight began without its briefing");

  // The fight, won: towers placed through the server, the simulation stepped.
  await c.must("set_time_mode", { mode: "frozen" });
  const cells = await cellsByRoute(c);
  let next = 0, outcome = null;
  for (let round = 0; round < 1000 && !outcome; round++) {
    const s = await c.read("get_state");
    if (!s) continue;
    if (s.state === "victory" || s.state === "defeat") outcome = s.state;
    else {
      for (const id of [map.towers[0], ...Array(6).fill(map.towers[1])]) {
        if (next >= cells.length) break;
        const r = await c.call("place_tower", { tower_id: id, x: cells[next].x, y: cells[next].y });
        if (r.ok) next++;
      }
      if (s.overlay_blocking) await c.call("press_continue");
      for (const b of s.blockers ?? [])
        if (b.id !== "endscreen") await c.call("resolve_blocker", { id: b.id, ...(b.choices?.length ? { choice: "1" } : {}) });
      // Spare credits go into upgrades, the towers nearest the route first.
      if (next >= cells.length || s.currency > 150)
        for (const t of s.towers ?? []) await c.call("upgrade_tower", { tower_id: t.id });
      await c.must("step_ticks", { ticks: 120 });
    }
  }
  assert.equal(outcome, "victory", "the first fight was not won");
  const won = await until("the won fight on disk", () => {
    const r = savedRun(1);
    return r?.last_result?.victory === true && r;
  }, 30000).catch(() => null);
  assert.ok(won, "the victory screen left no result in the profile");

  // Killed on the victory screen, started again: the fight counts as won.
  await c.close();
  await game.kill();
  ({ game, c } = await launch());
  await intoRogue(c, 1);
  await openRun(c);
  const results = await rogueView(c, "post_combat", "the won fight's results after the restart");
  assert.equal(results.nodes_completed, 1, "the won fight was not counted after the restart");
  assert.equal(results.current_node_id, won.current_node);
  assert.notEqual(results.recovery_banner, "ENCOUNTER REWOUND — RETRY READY", "the won fight became a retry");

  // Back to the hub and to profile 2: it has no run.
  // The results, a reward taken and any story beat answered, by keys.
  last = null;
  await until("the map after the results", async () => {
    const s = await c.read("get_state");
    if (s) last = s;
    if (s?.transitioning) return false;
    if (s?.view === "map") return true;
    if (s?.view === "post_combat_reward" || (s?.view === "event" && !s.event_outcome)) await key(c, "1");
    else await key(c, "enter");
    await pause(700);
    return false;
  }, 90000).catch((e) => {
    throw new Error(`${e.message}; the game shows ${JSON.stringify(last)?.slice(0, 600)}`);
  });
  await key(c, "escape");
  await scene(c, "stage_select", "the hub again");
  // Escape leaves the ROGUE tab for the modes, then the hub for the profiles.
  await until("the profile selection again", async () => {
    const s = await c.read("get_state");
    if (s?.scene === "profile_select" && !s.transitioning) return true;
    if (s?.scene === "stage_select" && !s.transitioning) await key(c, "escape");
    await pause(700);
    return false;
  }, 60000);
  await key(c, "right");
  await key(c, "enter");
  await scene(c, "stage_select", "the hub on profile 2");
  // The hub may come back on the ROGUE tab: its key selects the card all the same.
  await until("the ROGUE tab on profile 2", async () => {
    await key(c, "6");
    await pause(300);
    const u = await c.read("get_ui");
    return u?.view?.includes("ROGUE");
  }, 30000);
  await openRun(c);
  await rogueView(c, "archetype_select", "profile 2's new run (it has none of its own)");
  assert.equal(savedRun(2), null, "profile 2 holds a run");
  assert.ok(savedRun(1), "profile 1's run is gone");
  await c.close();
} catch (e) {
  let log = "";
  try {
    log = readFileSync(folder.crashLog, "utf8");
  } catch {}
  console.error(log.split("\n").filter((l) => !/FRAME-|FLUSH-/.test(l)).slice(-40).join("\n"));
  throw e;
} finally {
  if (game) await game.stop();
  folder.remove();
}
console.log("rogue journey e2e: ok");
