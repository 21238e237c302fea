// A run that survives the game being killed: a player's own profile with
// ROGUE open, a run started from the hub, the game killed on the map and
// started again on the same folder (the run is back where it stood), then
// killed in the middle of a fight and started again (the fight's node is
// open for a retry and the banner says so).
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { connect, playerDataFolder, startGame, until } from "../mcp/common.mjs";

const gamePath = process.argv[2];
if (!gamePath) throw new Error("usage: node restart.mjs <path to halcyonwarde>");

// Levels 1 to 15 completed open every mode of the hub, ROGUE among them.
const levels = Object.fromEntries(Array.from({ length: 15 }, (_, i) => [String(i + 1), true]));
const stars = Object.fromEntries(Array.from({ length: 15 }, (_, i) => [String(i + 1), 3]));
const folder = playerDataFolder({
  version: 1,
  tutorial_completed: true,
  hero_showcase_completed: true,
  selected_hero: "hero_overture",
  completed_levels: levels,
  star_ratings: stars,
});

// The run as the profile on disk holds it (the game writes it a moment
// after the change, on its own writer).
function savedRun() {
  try {
    return JSON.parse(readFileSync(folder.profilePath, "utf8")).active_rogue_run ?? null;
  } catch {
    return null;  // between the writer's steps
  }
}

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// A press is taken on the game's next frame; each waits for frames of its own.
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

// Main menu, profile slot 1, the hub's ROGUE card, then ENTER on its tab:
// the player's way into a run, new or saved.
async function intoRogue(c) {
  await scene(c, "main_menu", "the main menu");
  await key(c, "enter");
  await scene(c, "profile_select", "the profile selection");
  await key(c, "enter");
  await scene(c, "stage_select", "the hub on profile 1");
  const card = await until("the hub's ROGUE card", async () => {
    const u = await c.read("get_ui");
    return u?.items?.find((i) => i.kind === "sub_tab" && i.label === "ROGUE");
  }, 60000);
  await c.must("click", { x: card.x + card.w / 2, y: card.y + card.h / 2 });
  // A locked card keeps the hub on CAMPAIGN: the tab opening is the unlock.
  await until("the ROGUE tab (the profile has ROGUE unlocked)", async () => {
    const u = await c.read("get_ui");
    return u?.view?.includes("ROGUE");
  }, 30000);
  // ENTER on the tab opens the run; a second press would land on the run's
  // own screen, so it is sent again only after a long quiet.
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

async function rogueView(c, view, what = `the rogue view ${view}`) {
  let last = null;
  try {
    return await until(what, async () => {
      const s = await c.read("get_state");
      if (s) last = s;
      // The run's actions wait for a fade or the briefing, as the player's keys do.
      return s?.scene === "rogue" && s.view === view && !s.transitioning && !s.briefing && s;
    }, 60000);
  } catch (e) {
    throw new Error(`${e.message}; the game shows ${JSON.stringify(last)?.slice(0, 400)}`);
  }
}

// ENTER on the briefing until the fight runs (a press during its fade is ignored).
async function engage(c, what) {
  await until(what, async () => {
    const s = await c.read("get_state");
    if (s?.scene === "gameplay") return true;
    if (s?.view === "pre_combat") await c.call("press_key", { key: "enter" });
    await pause(500);
    return false;
  }, 60000);
}

// Starts the game on the folder; the caller kills it.
async function launch() {
  const game = await startGame(gamePath, { root: folder.root, env: folder.env, probePort: true });
  const c = await connect(game, "halcyonwarde-rogue-restart-e2e");
  await until("the game to answer", () => c.read("get_state"), 120000);
  return { game, c };
}

let game;
try {
  // 1. A new run from the hub: the archetype screen, the starter draft, the map.
  let c;
  ({ game, c } = await launch());
  await intoRogue(c);
  await rogueView(c, "archetype_select");
  await until("the starter draft", async () => {
    const s = await c.read("get_state");
    if (s?.view === "starter_draft" && !s.transitioning && !s.briefing) return true;
    await key(c, "enter");
    await pause(300);
    return false;
  }, 60000);
  await c.must("rogue_choose", { index: 1 });
  const map = await rogueView(c, "map");
  // The map's own save (screen 2, the starter in the towers), not the draft's before it.
  await until("the run on disk", () => {
    const r = savedRun();
    return r?.scene_state === 2 && r.towers?.length === map.towers.length && r;
  }, 30000);
  await c.close();
  await game.kill();

  // 2. Started again: the run is back on its map, at the same node.
  ({ game, c } = await launch());
  await intoRogue(c);
  // Back on its map, where the archetype's story beat may open first: it is
  // played through to the map.
  let back = null, resumed = null;
  await until("the run back on its map", async () => {
    const s = await c.read("get_state");
    if (s?.scene !== "rogue") return false;
    resumed ??= s;
    if (s.view === "map" && !s.transitioning) return (back = s);
    if (s.view === "event" && !s.event_outcome) await c.call("rogue_choose", { index: 1 });
    else if (s.view === "event") await key(c, "enter");
    await pause(500);
    return false;
  }, 90000);
  assert.equal(resumed.current_node_id, map.current_node_id);
  assert.deepEqual(resumed.towers, map.towers);
  assert.equal(resumed.lives, map.lives);
  assert.equal(back.current_node_id, map.current_node_id);

  // 3. Into a fight; killed while it runs.
  const node = back.map_nodes.find((n) => n.reachable && ["COMBAT", "ELITE"].includes(n.type));
  assert.ok(node, "no reachable fight on the map");
  await c.must("rogue_enter_node", { node_id: node.id });
  await rogueView(c, "pre_combat");
  await engage(c, "the fight");
  // Ten seconds into the fight, still running: the save the kill leaves is
  // the one the engagement wrote. (Steps do not run the frame's autosave
  // clock, and a fight stepped much longer may already be lost.)
  await c.must("set_time_mode", { mode: "frozen" });
  await c.call("start_wave");
  const stepped = await c.must("step_ticks", { ticks: 600 });
  assert.match(stepped.text, /^advanced 600 ticks/, `the fight did not run on: ${stepped.text}`);
  await until("the fight on disk", () => {
    const r = savedRun();
    return r?.encounter_in_progress === true && r.current_node === node.id && r;
  }, 30000);
  await c.close();
  await game.kill();

  // 4. Started again: the node is open for a retry, and the banner says so.
  ({ game, c } = await launch());
  await intoRogue(c);
  const retry = await until("the rewound fight's briefing", async () => {
    const s = await c.read("get_state");
    return s?.scene === "rogue" && s.view === "pre_combat" && s;
  }, 60000);
  assert.equal(retry.recovery_banner, "ENCOUNTER REWOUND — RETRY READY");
  assert.equal(retry.current_node_id, back.current_node_id, "the rewound fight left the run on another node");
  assert.equal(retry.nodes_completed ?? 0, back.nodes_completed ?? 0);
  // The retry is the same node: engaging it starts the fight again.
  await engage(c, "the retried fight");
  await c.close();
} catch (e) {
  // A player's run logs to its crash log.
  let log = "";
  try {
    log = readFileSync(folder.crashLog, "utf8");
  } catch {}
  console.error(log.split("\n").filter((l) => !/FRAME-|FLUSH-/.test(l)).slice(-60).join("\n"));
  throw e;
} finally {
  if (game) await game.stop();
  folder.remove();
}
console.log("rogue restart e2e: ok");
