// A bot training match as a player plays it, recorded and watched again:
// the hub's MULTIPLAYER card, V, BOT TRAINING, START on the normal bot; the
// roster's 1 key and clicks on the arena build a tower; Escape opens the
// match menu and Enter on RETURN TO MATCH closes it; the match plays in real
// time to its result, the career takes it once, Enter leaves for the hub;
// CODEX, REPLAYS, ENTER watches the recording, which plays split at 8x to
// the same result and final digest. The game plays on its own data folder
// (a hermetic agent run writes no replays). Every wait is a bounded poll.
// Usage: node bot.mjs <path to halcyonwarde>
import { run } from "../journeys/lib.mjs";
import { playerDataFolder } from "../mcp/common.mjs";
import { startBotTraining, toMultiplayer, trainingTick as tickOf } from "../lib/multiplayer.mjs";

const [gamePath] = process.argv.slice(2);
if (!gamePath) {
  console.error("usage: node bot.mjs <path to halcyonwarde>");
  process.exit(2);
}

// A player's folder: its replays folder and its log are read.
const folder = playerDataFolder();
const ownTowers = (u) => Number((u.hint ?? "").match(/YOU WAVE \d+ \$-?\d+ CORE -?\d+ TOWERS (\d+)/)?.[1] ?? -1);
const groupItem = (ui, label) => ui.items?.find((i) => i.kind === "group_tab" && i.label === label);

try {
  await run(
    "versus_bot",
    gamePath,
    async (j) => {
      await toMultiplayer(j);
      const first = await startBotTraining(j);

      // Build: the first roster tower, then clicks across the arena until one lands.
      const arena = first.items.find((i) => i.kind === "arena");
      j.expect(arena, "the match reports no local arena");
      let built = null;
      for (const [fx, fy] of [[0.3, 0.3], [0.7, 0.3], [0.5, 0.5], [0.3, 0.7], [0.7, 0.7], [0.2, 0.5], [0.8, 0.5],
        [0.5, 0.2], [0.5, 0.8], [0.15, 0.15], [0.85, 0.85], [0.4, 0.6]]) {
        await j.key("1");
        await j.click(arena.x + fx * arena.w, arena.y + fy * arena.h);
        await j.ticks(12);
        const u = await j.ui();
        if (ownTowers(u) >= 1) {
          built = u;
          break;
        }
      }
      j.expect(built, "no click on the arena placed a tower");
      console.log(`built: ${built.hint}`);

      // Escape opens the menu; the match plays on under it; Enter returns.
      await j.key("escape");
      const opened = await j.waitUi("Escape to open the match menu", (u) => u.view === "MATCH MENU");
      await j.waitUi("the match to play on under the menu", (u) => u.view === "MATCH MENU" && tickOf(u) >= tickOf(opened) + 30);
      await j.key("enter");
      await j.waitUi("Enter on RETURN TO MATCH to close the menu", (u) => u.view === "MATCH");

      // About 4,400 ticks against an idle seat: 73 s at 60 frames a second,
      // minutes on a loaded machine.
      const end = await j.waitUi("the match to be decided", (u) => u.view === "MATCH OVER", 1500000);
      console.log(`decided: ${end.hint}`);
      const [, result, digest] = end.hint.match(/RESULT (\d) \/\/ DIGEST ([0-9a-f]{64})/) ?? [];
      j.expect(digest, `the end screen reports no result and digest: ${end.hint}`);
      await j.waitFor("the career to take the result", () => /\[VS\] career result stored: \+\d+ XP/.test(j.log()), 60000);
      await j.ticks(30);
      const stored = j.log().match(/\[VS\] career result stored/g) ?? [];
      j.expect(stored.length === 1, `the career took ${stored.length} results for one match`);
      await j.key("enter");
      await j.waitScene("stage_select", "Enter on the end screen to go back to the hub", 60000);

      // The recording, watched from CODEX -> REPLAYS.
      await j.ticks(20);
      const hub = await j.waitUi("the hub's groups", (u) => u.scene === "stage_select" && groupItem(u, "CODEX"));
      await j.clickItem(groupItem(hub, "CODEX"));
      await j.waitUi("a click on CODEX to show its grid", (u) => groupItem(u, "CODEX")?.focused);
      await j.ticks(15);
      await j.key("6");
      await j.waitUi("the 6 key to open REPLAYS", (u) => u.view === "CODEX/REPLAYS");
      await j.ticks(20);
      await j.key("enter");
      await j.waitScene("versus_replay", "ENTER on the recording to open the versus viewer", 60000);
      const loaded = await j.waitUi("the recording to be verified", (u) => u.view !== "LOADING RECORDING", 120000);
      j.expect(loaded.view === "PLAYING", `the viewer shows ${loaded.view} (${loaded.hint})`);
      await j.key("4");
      await j.waitUi("the 4 key to set the speed to 8x", (u) => /SPEED 8X/.test(u.hint ?? ""));
      const done = await j.waitUi("the recording to play to its end", (u) => u.view !== "PLAYING", 600000);
      console.log(`replayed: ${done.hint}`);
      j.expect(done.view === "REPLAY COMPLETE", `the viewer stopped at ${done.view} (${done.hint})`);
      const title = result === "2" ? / \/\/ BOT WINS: / : result === "1" ? / \/\/ (?!BOT )[^/]*WINS: / : / \/\/ DRAW: /;
      j.expect(title.test(done.hint), `the replay's verdict "${done.hint}" is not the match's result ${result}`);
      j.expect(done.hint.endsWith(`// DIGEST ${digest}`), `the replay ends on another digest: ${done.hint}`);
      await j.key("escape");
      await j.waitScene("stage_select", "ESC in the viewer to lead back to the hub");
    },
    { folder, waitMs: 60000 },
  );
} finally {
  folder.remove();
}
