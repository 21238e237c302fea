// The versus bot match as a player starts it: the hub's PLAY cards, the
// seventh (MULTIPLAYER) by its number key, V for the versus review, its
// BOT TRAINING button, the training screen's START on the normal bot. The
// match plays in real time against a host that builds nothing, so the bot
// wins and the encounter ends in defeat. Every wait is a bounded poll.
// Usage: node bot.mjs <path to halcyonwarde>
import { run } from "../journeys/lib.mjs";

const [gamePath] = process.argv.slice(2);
if (!gamePath) {
  console.error("usage: node bot.mjs <path to halcyonwarde>");
  process.exit(2);
}

await run(
  "versus_bot",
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
    const start = await j.waitFor("START to begin the bot match", (s) => s.scene === "gameplay" && !s.transitioning && s, 120000);
    console.log(`match: level ${start.level}, mode ${start.mode ?? start.game_mode}, state ${start.state}`);
    j.expect(start.level === 200, `START opened level ${start.level}, not the versus arena`);
    const log = () => j.log();
    await j.waitFor("the bot's link to be ready", () => /\[VS Bot\] loopback match ready on 127\.0\.0\.1:/.test(log()), 60000);
    // About 4,400 ticks against an idle host: 73 s at 60 frames a second, over
    // nine minutes on a loaded machine drawing both arenas.
    const end = await j.waitFor("the bot match to be decided", (s) => (s.state === "defeat" || s.state === "victory") && s,
      1500000);
    console.log(`decided: ${end.state} at wave ${end.wave}, lives ${end.lives}`);
    j.expect(end.state === "defeat", `a host that builds nothing ${end.state === "victory" ? "won" : end.state} against the bot`);
    j.expect(/\[VS\] match decided: result 2 after \d+ ticks/.test(log()), "the host never logged the bot's win");
    await j.waitFor("the career to take the loss", () => /\[VS\] career result stored: \+\d+ XP/.test(log()), 60000);
    const stored = log().match(/\[VS\] career result stored/g) ?? [];
    j.expect(stored.length === 1, `the career took ${stored.length} results for one match`);
  },
  { waitMs: 60000 },
);
