// A roguelike event through the real executable: the console stages the
// event, the agent takes a choice (once), the state shows its outcome and
// credits, and the confirm returns to the map. Agent runs write no profile
// (hermetic); a second game on a player's own profile takes the same choice
// and its saved run lists the event among the seen events.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { connect, playerDataFolder, startGame, until } from "../mcp/common.mjs";

const gamePath = process.argv[2];
if (!gamePath) throw new Error("usage: node event.mjs <path to halcyonwarde>");

const game = await startGame(gamePath);
try {
  const c = await connect(game, "halcyonwarde-rogue-event-e2e");
  await until("the game to answer", () => c.read("get_state"), 120000);
  await c.must("exec_console", { command: "rogue event overture" });
  const shown = await until("the event view", async () => {
    const s = await c.read("get_state");
    return s?.scene === "rogue" && s.view === "event" && !s.transitioning && s;
  }, 60000);
  assert.equal(shown.event_id, "abandoned_cache");
  assert.equal(shown.currency, 180);
  assert.equal(shown.event_choices[0].label, "Take Credits");

  const chosen = await c.must("rogue_choose", { index: 1 });
  assert.match(chosen.text, /^event choice 1 applied — view is now event$/);
  const after = await c.read("get_state");
  assert.match(after.event_outcome ?? "", /^\+\d+ Credits/);
  const gained = Number(after.event_outcome.match(/^\+(\d+)/)[1]);
  assert.ok(gained > 0);
  assert.equal(after.currency, 180 + gained);
  // One choice per event.
  const again = await c.call("rogue_choose", { index: 1 });
  assert.equal(again.ok, false);
  assert.equal((await c.read("get_state")).currency, 180 + gained);

  // After a second the confirm closes the event and the map returns.
  await until("the map after the outcome", async () => {
    await c.call("press_key", { key: "enter" });
    const s = await c.read("get_state");
    return s?.view === "map" && s;
  }, 30000, 250);
} finally {
  await game.stop();
}

// The player's own profile: the console's event on profile 1, then the run
// on disk (the game's writer stores it a moment after the choice).
const folder = playerDataFolder({ version: 1, tutorial_completed: true, hero_showcase_completed: true });
const savedRun = () => {
  try {
    return JSON.parse(readFileSync(folder.profilePath, "utf8")).active_rogue_run ?? null;
  } catch {
    return null;  // between the writer's steps
  }
};
const own = await startGame(gamePath, { root: folder.root, env: folder.env, probePort: true });
try {
  const c = await connect(own, "halcyonwarde-rogue-event-profile-e2e");
  const atScene = (name) => until(`the scene ${name}`, async () => {
    const s = await c.read("get_state");
    return s?.scene === name && !s.transitioning && s;
  }, 120000);
  await atScene("main_menu");
  await c.must("press_key", { key: "enter" });
  await atScene("profile_select");
  await c.must("press_key", { key: "enter" });
  await atScene("stage_select");
  await c.must("exec_console", { command: "rogue event overture" });
  await until("the event view", async () => {
    const s = await c.read("get_state");
    return s?.scene === "rogue" && s.view === "event" && !s.transitioning && s;
  }, 60000);
  await c.must("rogue_choose", { index: 1 });
  const run = await until("the event among the saved run's seen events", () => {
    const r = savedRun();
    return r?.seen_events?.abandoned_cache === true && r;
  }, 30000);
  assert.ok(run.currency > 180);
  await c.close();
} finally {
  await own.stop();
  folder.remove();
}
console.log("rogue event e2e: ok");
