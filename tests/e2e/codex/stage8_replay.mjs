// Stage 8 played for the record on a profile that owns the star tree's
// resource tiers (the last one makes upgrades cheaper): towers built,
// upgraded and sold through ARIA's Reprise introduction and the missile
// lesson; then watched twice from the hub's REPLAYS page. Each watch plays
// the recording to its own end, as its summary has it, at the played end's
// state digest. HW_STAGE8_REPLAY_COPY, when set, names a file the
// recording is copied to; HW_STAGE8_SHOT a prefix for pictures of the
// watches' ends taken from the X display (HW_STAGE8_X11: the game's window
// on $DISPLAY, not off screen).
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { run } from "../journeys/lib.mjs";

const [gamePath] = process.argv.slice(2);
const root = mkdtempSync(path.join(os.tmpdir(), "hw-stage8-replay-"));
const filesNamed = (dir, name) =>
  readdirSync(dir, { withFileTypes: true, recursive: true })
    .filter((d) => d.isFile() && d.name === name)
    .map((d) => path.join(d.parentPath ?? d.path, d.name));
const item = (ui, kind, label) => ui.items?.find((i) => i.kind === kind && (label === undefined || i.label === label));
const outcome = (s) => ({ state: s.state, score: s.score, lives: s.lives, wave: s.wave, currency: s.currency, tick: s.sim_tick });

// Advances a frozen encounter to its end screen, clearing what blocks it.
async function playOut(j, what, each = async () => {}) {
  for (let i = 0; i < 400; i++) {
    await j.must("advance_until", { condition: "victory_or_defeat", max_ticks: 600 });
    const s = await j.state();
    if (s?.state === "victory" || s?.state === "defeat") return s;
    await each(s);
    for (const b of s?.blockers ?? []) {
      // The missile lesson waits for a launcher on its marker, as a player builds it.
      const at = b.id === "missile_tutorial" && b.hint?.match(/place_tower missile at \((\d+), (\d+)\)/);
      if (at) {
        await j.call("place_tower", { tower_id: "missile", x: Number(at[1]), y: Number(at[2]) });
        // The lesson counts its launchers on the scene's updates, which frozen steps at speed 0 do not run.
        await j.must("set_time_mode", { mode: "realtime" });
        await j.ticks(20);
        await j.must("set_time_mode", { mode: "frozen" });
      } else if (b.id !== "endscreen") await j.call("resolve_blocker", { id: b.id });
    }
  }
  j.fail(`${what} never ended`);
}

// The first spots of a coarse lattice that take the tower.
async function build(j, tower, count) {
  const ids = [];
  for (let x = 420; x < 1560 && ids.length < count; x += 70)
    for (let y = 220; y < 880 && ids.length < count; y += 70) {
      const r = await j.call("place_tower", { tower_id: tower, x, y });
      const id = r.ok && r.text.match(/id (\d+)/);
      if (id) ids.push(Number(id[1]));
    }
  return ids;
}

await run("codex_stage8_replay", gamePath, async (j) => {
  await j.waitScene("main_menu", "the main menu to show", 300000);
  await j.must("load_profile_fixture", { fixture: "mid" });
  await j.waitScene("stage_select", "the hub to open on the fixture profile");

  // The resource tiers, bought with clicks on TOWER BUFFS.
  let ui = await j.waitUi("the hub's ARSENAL group", (u) => item(u, "group_tab", "ARSENAL"));
  await j.clickItem(item(ui, "group_tab", "ARSENAL"));
  ui = await j.waitUi("a click on ARSENAL to show UPGRADES", (u) => item(u, "sub_tab", "UPGRADES"));
  await j.clickItem(item(ui, "sub_tab", "UPGRADES"));
  await j.waitUi("the UPGRADES card to open the tab", (u) => u.view === "ARSENAL/UPGRADES");
  await j.ticks(15);
  await j.key("1");
  for (const tier of ["star_res_1", "star_res_2", "star_res_3", "star_res_4"]) {
    ui = await j.waitUi(`TOWER BUFFS to offer ${tier}`, (u) => item(u, "star_node", tier) || item(u, "star_node_owned", tier));
    if (!item(ui, "star_node_owned", tier)) await j.clickItem(item(ui, "star_node", tier));
    await j.waitUi(`a click on ${tier} to buy it`, (u) => item(u, "star_node_owned", tier));
  }
  await j.key("escape");
  await j.ticks(10);

  await j.must("load_level", { level: 8, seed: 20270102, record_stats: true, start_frozen: true, play_intro: true });
  await j.waitFor("stage 8 to start", (s) => s.scene === "gameplay" && s.level === 8 && !s.transitioning && s, 60000);
  const pulses = await build(j, "pulse", 4);
  j.expect(pulses.length === 4, `only ${pulses.length} pulse towers were built`);
  await j.must("step_ticks", { ticks: 120 });
  let upgraded = 0, sold = 0;
  const upgrade = async (id) => ((await j.call("upgrade_tower", { tower_id: id })).ok ? ++upgraded : upgraded);
  await upgrade(pulses[0]);
  await upgrade(pulses[0]);
  await upgrade(pulses[1]);
  await j.must("step_ticks", { ticks: 300 });
  if ((await j.call("sell_tower", { tower_id: pulses[3] })).ok) sold++;
  let later = false;
  const played = await playOut(j, "stage 8", async (s) => {
    // Once the waves have paid: a tower to its top and another sold.
    if (!later && s.wave >= 4) {
      later = true;
      await upgrade(pulses[0]);
      await upgrade(pulses[1]);
      if ((await j.call("sell_tower", { tower_id: pulses[2] })).ok) sold++;
    }
  });
  const playedDigest = (await j.must("get_state_digest")).text.trim();
  console.log(`played: ${JSON.stringify(outcome(played))}, ${upgraded} upgrades, ${sold} sold, digest ${playedDigest}`);
  j.expect(upgraded >= 3 && sold >= 1, `the run bought ${upgraded} upgrades and sold ${sold} towers`);
  const listed = await j.must("list_replays");
  const file = JSON.parse(listed.text)?.[0]?.file;
  console.log(`replays: ${listed.text.slice(0, 300)}`);
  j.expect(file && /level8\.hwrp$/.test(file), "the stage left no replay in the browser's folder");
  const [written] = filesNamed(root, path.basename(file));
  j.expect(written, `the replay ${file} is not in the game's data folder`);
  if (process.env.HW_STAGE8_REPLAY_COPY) copyFileSync(written, process.env.HW_STAGE8_REPLAY_COPY);

  await j.must("set_time_mode", { mode: "realtime" });
  await j.key("enter");
  for (const watch of [1, 2]) {
    ui = await j.waitUi("the hub's CODEX group", (u) => u.scene === "stage_select" && item(u, "group_tab", "CODEX"));
    await j.clickItem(item(ui, "group_tab", "CODEX"));
    await j.waitUi("a click on CODEX to show its grid", (u) => item(u, "group_tab", "CODEX")?.focused);
    await j.ticks(15);
    await j.key("6");
    await j.waitUi("the 6 key to open REPLAYS", (u) => u.view === "CODEX/REPLAYS");
    await j.ticks(20);
    await j.key("enter");
    await j.waitFor(`ENTER on the newest replay to start watch ${watch}`,
      (s) => s.scene === "gameplay" && s.level === 8 && !s.transitioning && s, 60000);
    // Watched as a player watches: in real time, sped up to 8x with the 4
    // key, the second after a few seconds at 1x.
    if (watch === 2) await j.ticks(300);
    await j.key("4");
    const watched = await j.waitFor(`watch ${watch} to reach its end screen`,
      (s) => (s.state === "victory" || s.state === "defeat") && s, 600000);
    await j.must("set_time_mode", { mode: "frozen" });
    const status = (await j.must("get_replay_status")).json;
    const digest = (await j.must("get_state_digest")).text.trim();
    console.log(`watch ${watch}: ${JSON.stringify(outcome(watched))}, digest ${digest}, status ${JSON.stringify(status).slice(0, 500)}`);
    j.expect(status?.replay_mode && status.finished && !status.desyncs,
      `watch ${watch} did not play the recording through without a desync (${JSON.stringify(status)})`);
    j.expect(status.match === true && !status.mismatches,
      `watch ${watch} differs from the recording: ${JSON.stringify(status.mismatches ?? status)}`);
    j.expect(digest === playedDigest, `watch ${watch} ended at digest ${digest}, the played run at ${playedDigest}`);
    await j.must("set_time_mode", { mode: "realtime" });
    if (process.env.HW_STAGE8_SHOT) {
      await j.ticks(30);
      execFileSync("import", ["-window", "root", `${process.env.HW_STAGE8_SHOT}${watch}.png`]);
    }
    await j.key("enter");
  }
  rmSync(root, { recursive: true, force: true });
}, { root, env: { HALCYONWARDE_AGENT: "", ...(process.env.HW_STAGE8_X11 ? { SDL_VIDEODRIVER: "x11" } : {}) }, launcher: [] });
