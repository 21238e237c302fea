// A versus recording in the replay folder, watched as a player watches it:
// the hub's CODEX, its REPLAYS page, ENTER on the row. The viewer plays it
// at 8x to its outcome text, ESC leads back to the REPLAYS page (ENTER there
// watches it again), and the development server's load_replay opens the
// same viewer held at tick 0, which the server's step_ticks steps.
// The recording is written by this build's own writer, so it carries this
// build's fingerprint; with "--bot N" after the writer it is a match the
// bot played in lockstep against an idle seat 0. The game plays on its own data folder (not as a
// hermetic agent run, whose hub lists no replays).
// Usage: node replay.mjs <path to halcyonwarde> <path to hw_versus_recording_writer> [--bot <difficulty>]
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { colourCount, run } from "../journeys/lib.mjs";
import { writeLightSettings } from "../mcp/common.mjs";

const [gamePath, writerPath, ...writerArgs] = process.argv.slice(2);
if (!gamePath || !writerPath) {
  console.error("usage: node replay.mjs <path to halcyonwarde> <path to hw_versus_recording_writer>");
  process.exit(2);
}

const root = mkdtempSync(path.join(os.tmpdir(), "hw-versus-e2e-"));
const replays = path.join(writeLightSettings(root), "replays");
mkdirSync(replays, { recursive: true });
const written = execFileSync(writerPath, [...writerArgs, path.join(replays, "versus_match.hwrp")], { encoding: "utf8" });
console.log(written.trim());
const [, endTick, outcome, reason] = written.match(/end tick (\d+), outcome (\d+), end reason (\d+)/).map(Number);
// Seat 0 is "Ada"; seat 1 is the bot's "BOT" or has no name.
const seat1 = writerArgs[0] === "--bot" ? "BOT" : "SEAT 1";
const title = reason === 4 ? "MATCH ENDED" : outcome === 1 ? "ADA WINS" : outcome === 2 ? `${seat1} WINS` : "DRAW";
const groupItem = (ui, label) => ui.items?.find((i) => i.kind === "group_tab" && i.label === label);

try {
  await run(
    "versus_replay",
    gamePath,
    async (j) => {
      await j.waitScene("main_menu", "the main menu to show", 300000);
      await j.must("load_profile_fixture", { fixture: "mid" });
      const hub = await j.waitUi("the hub on the fixture profile", (u) => u.scene === "stage_select" && groupItem(u, "CODEX"));
      await j.clickItem(groupItem(hub, "CODEX"));
      await j.waitUi("a click on CODEX to show its grid", (u) => groupItem(u, "CODEX")?.focused);
      await j.ticks(15);
      await j.key("6");
      await j.waitUi("the 6 key to open REPLAYS", (u) => u.view === "CODEX/REPLAYS");
      await j.ticks(20);
      await j.key("enter");
      await j.waitScene("versus_replay", "ENTER on the versus recording to open the versus viewer", 60000);
      const loaded = await j.waitUi("the recording to be verified", (u) => u.view !== "LOADING RECORDING", 120000);
      j.expect(loaded.view === "PLAYING", `the viewer shows ${loaded.view} (${loaded.hint})`);
      await j.key("4");
      await j.waitUi("the 4 key to set the speed to 8x", (u) => /SPEED 8X/.test(u.hint ?? ""));
      const done = await j.waitUi("the recording to play to its end", (u) => u.view !== "PLAYING", 300000);
      console.log(`finished: ${done.view}: ${done.hint}`);
      j.expect(done.view === "REPLAY COMPLETE", `the viewer stopped at ${done.view} (${done.hint})`);
      j.expect(done.hint.startsWith(`TICK ${endTick} / ${endTick}, SPEED 8X // ${title}: `),
        `the outcome reads "${done.hint}", not ${title} at tick ${endTick}`);
      // The panes and the outcome's modal are drawn, not a blank screen.
      const f = await j.frame();
      const panes = colourCount(f, 0.2, 0.1, 0.8, 0.8);
      j.expect(panes > 12, `the finished viewer's screen holds ${panes} colours`);

      await j.key("escape");
      await j.waitScene("stage_select", "ESC in the viewer to lead back to the hub");
      // Back on the page it was watched from: ENTER watches the same row again.
      await j.ticks(20);
      await j.key("enter");
      await j.waitScene("versus_replay", "ENTER on the REPLAYS page it came back to, to watch again", 60000);
      await j.waitUi("the recording to be verified again", (u) => u.view === "PLAYING", 120000);
      await j.key("escape");
      await j.waitScene("stage_select", "ESC in the viewer to lead back to the hub again");

      const armed = await j.must("load_replay", { file: "browser/versus_match.hwrp" });
      j.expect(/versus viewer/.test(armed.text), armed.text);
      await j.waitScene("versus_replay", "load_replay to open the versus viewer", 60000);
      const held = await j.waitUi("the loaded recording, held", (u) => u.view !== "LOADING RECORDING", 120000);
      j.expect(held.view === "REPLAY PAUSED" && held.hint.startsWith("TICK 0 /"),
        `load_replay's viewer shows ${held.view} (${held.hint})`);
      // step_ticks steps the held viewer and it stays held.
      const stepped = await j.must("step_ticks", { ticks: 30 });
      j.expect(/stepped to tick 30 /.test(stepped.text), `step_ticks answered "${stepped.text}"`);
      await j.ticks(10);
      const after = await j.ui();
      j.expect(after.view === "REPLAY PAUSED" && after.hint.startsWith("TICK 30 /"),
        `after step_ticks 30 the viewer shows ${after.view} (${after.hint})`);
      await j.must("set_time_mode", { mode: "realtime" });
      await j.waitUi("realtime to play the held recording", (u) => u.view === "PLAYING" && !/^TICK 0 /.test(u.hint));
      await j.key("escape");
      await j.waitScene("stage_select", "ESC to leave load_replay's viewer for the hub");
    },
    { root, env: { HALCYONWARDE_AGENT: "", HALCYONWARDE_QUIET: "1" }, launcher: [] },
  );
} finally {
  rmSync(root, { recursive: true, force: true });
}
