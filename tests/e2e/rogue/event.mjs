// A roguelike event through the real executable: the console stages the
// event, the agent takes a choice, the state shows its outcome and credits,
// and the saved profile's run lists the event as seen.
import assert from "node:assert/strict";
import { readdirSync, readFileSync, statSync } from "node:fs";
import path from "node:path";
import { connect, startGame, until } from "../mcp/common.mjs";

const gamePath = process.argv[2];
if (!gamePath) throw new Error("usage: node event.mjs <path to halcyonwarde>");

// Every profile file under the game's temporary folders.
function profiles(dir, out = []) {
  for (const name of readdirSync(dir)) {
    const p = path.join(dir, name);
    if (statSync(p).isDirectory()) profiles(p, out);
    else if (/^profile_\d+\.json$/.test(name)) out.push(p);
  }
  return out;
}

const game = await startGame(gamePath);
try {
  const c = await connect(game, "halcyonwarde-rogue-event-e2e");
  await until("the game to answer", () => c.read("get_state"), 120000);
  await c.must("exec_console", { command: "rogue event overture" });
  const shown = await until("the event view", async () => {
    const s = await c.read("get_state");
    return s?.scene === "rogue" && s.view === "event" && s;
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

  // The save manager writes on its worker: poll the profile on disk.
  await until("the event in the saved run", () => {
    for (const p of profiles(game.root)) {
      try {
        const run = JSON.parse(readFileSync(p, "utf8")).active_rogue_run;
        if (run?.seen_events?.abandoned_cache === true && run.currency === 180 + gained) return true;
      } catch {}
    }
    return false;
  }, 30000, 250);
} finally {
  await game.stop();
}
console.log("rogue event e2e: ok");
