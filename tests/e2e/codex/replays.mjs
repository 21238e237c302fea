// A level played for the record leaves its replay in the browser's folder;
// the hub's REPLAYS page, reached as a player reaches it (the sidebar's CODEX
// row, the grid's sixth card, ENTER), plays it back in the gameplay scene to
// the same end: outcome, score, lives and wave. The game runs with its
// development server but not as a hermetic agent run, which writes no
// replays, so its log is not on stdout and it is ready once its server
// listens; its data folders are the run's own temporary ones.
import { colourCount, decodePNG, run } from "../journeys/lib.mjs";

const [gamePath] = process.argv.slice(2);
const groupItem = (ui, label) => ui.items?.find((i) => i.kind === "group_tab" && i.label === label);
const outcome = (s) => ({ state: s.state, score: s.score, lives: s.lives, wave: s.wave });

// Advances a frozen encounter to its end screen, clearing what blocks it.
async function playOut(j, what) {
  for (let i = 0; i < 40; i++) {
    await j.must("advance_until", { condition: "victory_or_defeat", max_ticks: 36000 });
    const s = await j.state();
    if (s?.state === "victory" || s?.state === "defeat") return s;
    for (const b of s?.blockers ?? []) if (b.id !== "endscreen") await j.call("resolve_blocker", { id: b.id });
  }
  j.fail(`${what} never ended`);
}

await run("codex_replays", gamePath, async (j) => {
  await j.waitScene("main_menu", "the main menu to show", 300000);
  await j.must("load_profile_fixture", { fixture: "mid" });
  await j.waitScene("stage_select", "the hub to open on the fixture profile");

  await j.must("load_level", { level: 1, seed: 20261217, record_stats: true, start_frozen: true });
  await j.waitFor("level 1 to start", (s) => s.scene === "gameplay" && s.level === 1 && !s.transitioning && s, 60000);
  // The hero the profile has selected: the roster names it when another is asked for.
  let hero = "hero_overture";
  let placed = await j.call("place_tower", { tower_id: hero, x: 670, y: 400 });
  const named = placed.ok ? null : placed.text.match(/available: (hero_[a-z]+)/);
  if (named) placed = await j.call("place_tower", { tower_id: (hero = named[1]), x: 670, y: 400 });
  j.expect(placed.ok, `the hero was not placed (${placed.text})`);
  await j.call("start_wave");
  const played = await playOut(j, "level 1");
  const listed = await j.must("list_replays");
  console.log(`played: ${JSON.stringify(outcome(played))}; replays: ${listed.text.slice(0, 300)}`);
  j.expect(/\.hwrp/.test(listed.text), "the level's end left no replay in the browser's folder");

  await j.must("set_time_mode", { mode: "realtime" });
  await j.key("enter");
  const hub = await j.waitUi("ENTER on the end screen to lead to the hub", (u) => u.scene === "stage_select" && groupItem(u, "CODEX"));
  await j.clickItem(groupItem(hub, "CODEX"));
  await j.waitUi("a click on CODEX to show its grid", (u) => groupItem(u, "CODEX")?.focused);
  await j.ticks(15);
  await j.key("6");
  await j.waitUi("the 6 key to open REPLAYS", (u) => u.view === "CODEX/REPLAYS");
  await j.ticks(20);
  await j.key("enter");
  await j.waitFor("ENTER on the newest replay to start its playback",
    (s) => s.scene === "gameplay" && s.level === 1 && !s.transitioning && s, 60000);
  await j.must("set_time_mode", { mode: "frozen" });
  const watched = await playOut(j, "the replay");
  const status = (await j.must("get_replay_status")).json;
  console.log(`watched: ${JSON.stringify(outcome(watched))}; replay status: ${JSON.stringify(status).slice(0, 400)}`);
  j.expect(status?.replay_mode && status.finished && status.actions_applied === status.actions_total,
    `the hub's WATCH did not play the recording through (${JSON.stringify(status)})`);
  // The summary's ticks, score and kills are taken where the playback's are:
  // a playback that reproduces the run matches in every field.
  j.expect(status.match === true && !status.mismatches,
    `the playback differs from the recording: ${JSON.stringify(status.mismatches ?? status)}`);

  // CREDITS marks the credits track heard: the MUSIC list gains it as its
  // second row (after the hub's own track 1) on the first visit, and a
  // second visit adds nothing.
  await j.must("set_time_mode", { mode: "realtime" });
  await j.key("enter");
  await j.waitScene("stage_select", "ENTER on the replay's end screen to lead to the hub");
  await j.must("load_profile_fixture", { fixture: "complete" });
  await j.waitUi("the hub on the complete profile", (u) => u.scene === "stage_select" && groupItem(u, "CREDITS"));
  const openGroup = async (label) => {
    const u = await j.waitUi(`the ${label} row`, (x) => groupItem(x, label));
    await j.clickItem(groupItem(u, label));
    await j.waitUi(`a click on ${label} to open it`, (x) => x.view === label);
    await j.ticks(20);
  };
  // Rows of the MUSIC list as drawn at 1920 by 1080: a row with a track's
  // texts holds many colours, the bare panel a handful.
  const rows = async () => {
    const r = await j.must("screenshot", { max_dim: 1920 });
    const f = decodePNG(r.result.content.find((x) => x.type === "image").data);
    return [0, 1, 2].map((k) => colourCount(f, 215 / 1920, (75 + 67.2 * k) / 1080, 590 / 1920, (125 + 67.2 * k) / 1080));
  };
  await openGroup("MUSIC");
  const before = await rows();
  await openGroup("CREDITS");
  await openGroup("MUSIC");
  const after = await rows();
  await openGroup("CREDITS");
  await openGroup("MUSIC");
  const again = await rows();
  console.log(`MUSIC rows' colours: before CREDITS ${before}, after ${after}, after a second visit ${again}`);
  j.expect(before[0] > 3 * before[1], `the MUSIC list did not show the hub's track alone (${before})`);
  j.expect(after[1] > 3 * before[1], `CREDITS did not add the credits track to the MUSIC list (${after})`);
  // A bare row's handful varies by a colour or two with the blend of the
  // panel's fade, so the third row is judged against a row with texts.
  j.expect(4 * again[2] < again[1] && again[1] > 3 * before[1], `a second CREDITS visit changed the list (${again})`);
  j.expect(JSON.stringify(outcome(watched)) === JSON.stringify(outcome(played)),
    `the replay ended ${JSON.stringify(outcome(watched))}, the level ${JSON.stringify(outcome(played))}`);
}, { env: { HALCYONWARDE_AGENT: "" }, launcher: [] });
