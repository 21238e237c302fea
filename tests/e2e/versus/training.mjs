// Bot training as a player plays it: the hub's MULTIPLAYER card, BOT
// TRAINING, START opens the lockstep training match, which the development
// server's step_ticks steps held; Escape opens the match
// menu and RETURN TO MATCH (by Enter and by a click) closes it; P opens it
// too and the match plays on under it; LEAVE MATCH by a click goes back to
// the hub. Every wait is a bounded poll.
// Usage: node training.mjs <path to halcyonwarde>
import { run } from "../journeys/lib.mjs";
import { startBotTraining, toMultiplayer, trainingTick as tickOf } from "../lib/multiplayer.mjs";

const [gamePath] = process.argv.slice(2);
if (!gamePath) {
  console.error("usage: node training.mjs <path to halcyonwarde>");
  process.exit(2);
}

const row = (u, label) => u.items?.find((i) => i.label === label);

await run(
  "versus_training",
  gamePath,
  async (j) => {
    await toMultiplayer(j);
    await startBotTraining(j);
    await j.waitFor("the lockstep match to start", () => /\[VS Bot\] lockstep training match started/.test(j.log()), 60000);

    // The development server's step_ticks holds the match and steps both
    // arenas by exactly the ticks asked; realtime plays it on again.
    const stepped = await j.must("step_ticks", { ticks: 120 });
    j.expect(/^advanced 120 ticks/.test(stepped.text), `step_ticks answered "${stepped.text}"`);
    const at = Number(stepped.text.match(/TICK (\d+)/)?.[1] ?? -1);
    await j.ticks(20);
    const held = await j.ui();
    j.expect(tickOf(held) === at, `held at tick ${at}, the match shows ${held.hint}`);
    await j.must("set_time_mode", { mode: "realtime" });
    await j.waitUi("realtime to play the match on", (u) => u.view === "MATCH" && tickOf(u) >= at + 30);

    // Escape opens the menu; the match plays on under it; Enter returns.
    await j.key("escape");
    const opened = await j.waitUi("Escape to open the match menu", (u) => u.view === "MATCH MENU");
    await j.waitUi("the match to play on under the menu", (u) => u.view === "MATCH MENU" && tickOf(u) >= tickOf(opened) + 30);
    await j.key("enter");
    await j.waitUi("Enter on RETURN TO MATCH to close the menu", (u) => u.view === "MATCH");

    // P opens the menu and stops neither arena; a click on RETURN TO MATCH closes it.
    await j.key("p");
    const p = await j.waitUi("P to open the match menu", (u) => u.view === "MATCH MENU");
    await j.waitUi("the match to play on after P", (u) => tickOf(u) >= tickOf(p) + 30);
    await j.clickItem(row(p, "RETURN TO MATCH"));
    await j.waitUi("a click on RETURN TO MATCH to close the menu", (u) => u.view === "MATCH");

    // LEAVE MATCH by a click: back to the hub, the match left recorded.
    await j.key("escape");
    const again = await j.waitUi("Escape to open the menu again", (u) => u.view === "MATCH MENU");
    await j.clickItem(row(again, "LEAVE MATCH"));
    await j.waitScene("stage_select", "LEAVE MATCH to go back to the hub", 60000);
    j.expect(/\[VS Bot\] training match left/.test(j.log()), "leaving was never logged");
  },
  { waitMs: 60000 },
);
