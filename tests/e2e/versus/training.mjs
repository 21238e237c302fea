// Bot training as a player plays it: the hub's MULTIPLAYER card, BOT
// TRAINING, START; Escape opens the match menu and RETURN TO MATCH (by
// Enter and by a click) closes it; P opens it too and the match plays on
// under it; LEAVE MATCH by a click goes back to the hub. Every wait is a
// bounded poll.
// Usage: node training.mjs <path to halcyonwarde>
import { run } from "../journeys/lib.mjs";

const [gamePath] = process.argv.slice(2);
if (!gamePath) {
  console.error("usage: node training.mjs <path to halcyonwarde>");
  process.exit(2);
}

// The match menu's two rows on the reference screen, as fractions of it.
const returnRow = { x: 960 / 1920, y: 519 / 1080 };
const leaveRow = { x: 960 / 1920, y: 581 / 1080 };
const menuOpen = (s) => (s.blockers ?? []).some((b) => b.id === "pause_menu");

await run(
  "versus_training",
  gamePath,
  async (j) => {
    await j.waitScene("main_menu", "the main menu to show", 300000);
    await j.must("load_profile_fixture", { fixture: "mid" });
    await j.waitScene("stage_select", "the hub to open on the fixture profile");
    await j.ticks(20);
    await j.key("7");
    await j.waitUi("the 7 key to open MULTIPLAYER", (u) => u.view === "PLAY/MULTIPLAYER");
    await j.ticks(20);
    await j.key("v");
    await j.ticks(10);
    await j.key("right"); // HOST to BOT TRAINING
    await j.key("enter");
    await j.ticks(10);
    await j.key("down"); // the normal bot to START
    await j.key("enter");
    await j.waitFor("START to begin the bot match", (s) => s.scene === "gameplay" && !s.transitioning && s, 120000);
    await j.waitFor("the bot's link to be ready", () => /\[VS Bot\] loopback match ready on 127\.0\.0\.1:/.test(j.log()), 60000);
    await j.waitFor("the match to start ticking", (s) => s.sim_tick > 30 && s);

    // Escape opens the menu; the match plays on under it; Enter returns.
    await j.key("escape");
    const opened = await j.waitFor("Escape to open the match menu", (s) => menuOpen(s) && s);
    j.expect(opened.state !== "paused", "Escape paused the match");
    const later = await j.waitFor("the match to play on under the menu", (s) => s.sim_tick >= opened.sim_tick + 30 && s);
    j.expect(menuOpen(later), "the menu closed by itself");
    await j.key("enter");
    await j.waitFor("Enter on RETURN TO MATCH to close the menu", (s) => !menuOpen(s) && s);

    // P opens the menu and stops neither arena; a click on RETURN TO MATCH closes it.
    await j.key("p");
    const p = await j.waitFor("P to open the match menu", (s) => menuOpen(s) && s);
    j.expect(p.state !== "paused", "P paused the local arena");
    await j.waitFor("the local arena to play on after P", (s) => s.state !== "paused" && s.sim_tick >= p.sim_tick + 30 && s);
    await j.click(returnRow.x, returnRow.y);
    await j.waitFor("a click on RETURN TO MATCH to close the menu", (s) => !menuOpen(s) && s);

    // LEAVE MATCH by a click: back to the hub.
    await j.key("escape");
    await j.waitFor("Escape to open the menu again", (s) => menuOpen(s) && s);
    await j.click(leaveRow.x, leaveRow.y);
    await j.waitScene("stage_select", "LEAVE MATCH to go back to the hub", 60000);
  },
  { waitMs: 60000 },
);
