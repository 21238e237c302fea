// The player journeys. Usage:
//   node journeys.mjs <journey> <path to halcyonwarde> [--wine]
// Each drives the real executable through keys, mouse, pad and the
// continue press only; a fixture profile is the one set-up it may take.
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { describe, run } from "./lib.mjs";
import { playerDataFolder } from "../mcp/common.mjs";

const [name, gamePath, ...flags] = process.argv.slice(2);
const wine = flags.includes("--wine");

// A first start compiles its shaders and fills its caches: on a loaded
// machine the main menu may take minutes.
const startLimit = 300000;

// Level time a journey only waits through, held by the development server
// and played in batches of ticks inside single frames: at the frame rate of
// a loaded software renderer real time would draw a frame for every tick.
// The scene reads no input while held, so live() comes before every key or
// click of the player's; whoever holds the clock lets it go before leaving.
function heldClock(j) {
  let held = false;
  const hold = async () => {
    if (held) return;
    await j.must("set_time_mode", { mode: "frozen" });
    held = true;
  };
  return {
    async live() {
      if (!held) return;
      held = false;
      await j.must("set_time_mode", { mode: "realtime" });
    },
    // At most n ticks, stopping early on the server's condition.
    async pass(n, condition = "victory_or_defeat") {
      await hold();
      await j.must("advance_until", { condition, max_ticks: n });
    },
    async step(n) {
      await hold();
      await j.must("step_ticks", { ticks: n });
    },
  };
}

// The hub's UI report: a group's sidebar item, an entry's item.
const groupItem = (ui, label) => ui.items?.find((i) => i.kind === "group_tab" && i.label === label);
const entryItem = (ui, label) => ui.items?.find((i) => i.kind === "sub_tab" && i.label === label);

// Main menu, then the profile selection's first slot.
async function throughMenus(j) {
  await j.waitScene("main_menu", "the main menu to show", startLimit);
  await j.key("enter");
  await j.waitScene("profile_select", "the profile selection to follow the main menu's confirm");
  await j.key("enter");
}

// A profile that has played levels 1 to 20, straight into the hub.
async function midProfileHub(j) {
  await j.waitScene("main_menu", "the main menu to show", startLimit);
  await j.must("load_profile_fixture", { fixture: "mid" });
  await j.waitScene("stage_select", "the hub to open on the fixture profile");
}

// In the hub: the CAMPAIGN card, then stage n (the list wraps from the
// highest unlocked level down to the first).
async function startStageFromHub(j, n = 1) {
  const ui = await j.waitUi("the PLAY grid to report its CAMPAIGN card", (u) => entryItem(u, "CAMPAIGN"));
  await j.clickItem(entryItem(ui, "CAMPAIGN"));
  await j.ticks(20);
  for (let i = 0; i < 20; i++) {
    await j.key("down");
    await j.ticks(1);
    if (i === 0) for (let k = 1; k < n; k++) await j.key("down");
    await j.key("enter");
    const s = await j.waitFor("a level to start from the stage list", (s) => (s.scene === "gameplay" ? s : null), 5000).catch(
      () => null,
    );
    if (s) {
      j.expect(s.level === n, `ENTER on stage ${n} of the list started level ${s.level}`);
      return s;
    }
  }
  j.fail(`no key path from the CAMPAIGN page starts level ${n}`);
}

// Through a level's briefing and ARIA's transmissions as a player does:
// ENTER on either. (The server's press_continue does not dismiss level 1's
// "intro_1" here; a player's ENTER does.)
async function untilPlaying(j, what) {
  const end = Date.now() + 90000;
  for (;;) {
    const s = await j.state();
    if (s?.scene === "gameplay" && s.state === "playing" && !s.overlay_blocking) return s;
    if (Date.now() > end) j.fail(`${what} (the game shows ${JSON.stringify(s && { state: s.state, blockers: s.blockers })})`);
    if (s?.overlay_blocking || s?.state === "briefing") await j.key("enter");
    await j.ticks(20);
  }
}

// Back out to the main menu and leave: the program must end by itself.
async function quitFromHub(j) {
  // From a page ESC steps back to its landing grid first, then leaves.
  for (let i = 0; i < 3; i++) {
    await j.key("escape");
    const left = await j
      .waitFor("the hub to leave", (s) => (s.scene !== "stage_select" || s.transitioning) && s, 3000)
      .catch(() => null);
    if (left) break;
  }
  await j.waitScene("profile_select", "ESC in the hub to return to the profile selection");
  await j.key("escape");
  await j.waitScene("main_menu", "ESC on the profile selection to return to the main menu");
  await j.must("press_key", { key: "escape" });  // no frame follows it
  const end = Date.now() + 30000;
  while (!j.game.exited() && Date.now() < end) await new Promise((r) => setTimeout(r, 100));
  const ex = j.game.exited();
  j.expect(ex, "ESC on the main menu did not end the program");
  j.expect(ex.code === 0, `the program ended with status ${ex.code} (signal ${ex.sig})`);
}

// Escape in a level opens the pause menu; its last entry leads to the hub.
async function leaveLevelThroughPause(j) {
  const end = Date.now() + 60000;
  for (let s = await j.state(); s?.overlay_blocking; s = await j.state()) {
    if (Date.now() > end) j.fail(`ENTER did not dismiss ARIA's "${s.overlay_id}"`);
    await j.key("enter");
    await j.ticks(20);
  }
  // The menu selects the item under a resting pointer every frame; the
  // desktop's pointer (the screen's centre on a fresh X server) rests beside
  // the menu for the keyboard walk, in the corner, as a player's would.
  await j.must("move_cursor", { x: 0.995, y: 0.995, ticks: 240 });
  await j.key("escape");
  await j.waitFor("ESC in play to open the pause menu", (s) => s.blockers?.some((b) => /pause/.test(b.id)));
  for (let i = 0; i < 5; i++) await j.key("down");
  await j.key("enter");
  await j.waitScene("stage_select", "the pause menu's last entry to lead to the hub");
}

// The free cells of the battlefield, as screen fractions of their centres
// (the battlefield's coordinates are the layout's reference pixels).
async function freeCells(j) {
  const map = await j.read("get_placement_map");
  j.expect(map?.grid, "the battlefield has no placement map");
  const [x0, y0] = map.world_xywh, cell = map.cell_size ?? map.world_xywh[2] / map.cols;
  const out = [];
  for (let r = 1; r < map.rows - 1; r += 3)
    for (let c = 1; c < map.cols - 1; c += 3)
      if (map.grid[r][c] === "." && map.grid[r][c + 1] === "." && map.grid[r + 1][c] === ".")
        out.push({ x: (x0 + (c + 0.5) * cell) / 1920, y: (y0 + (r + 0.5) * cell) / 1080 });
  return out;
}

// A key that picks a tower, then a click on a free cell: the tower the
// player gets, or null when none was placed.
async function build(j, keyName, cell) {
  const before = (await j.state()).towers.length;
  await j.key(keyName);
  await j.click(cell.x, cell.y);
  const s = await j.waitFor("the game to answer", (s) => s, 5000);
  const placed = await j
    .waitFor("a tower to be placed", (s) => s.towers.length > before && s, 3000)
    .catch(() => null);
  return placed ? placed.towers[placed.towers.length - 1] : (void s, null);
}

// Free cells next to a blocked one inside the battlefield (the route runs
// through the blocked cells), so a tower there reaches the enemies.
async function cellsByRoute(j) {
  const map = await j.read("get_placement_map");
  j.expect(map?.grid, "the battlefield has no placement map");
  const [x0, y0] = map.world_xywh, cell = map.cell_size ?? map.world_xywh[2] / map.cols;
  const blocked = (r, c) => r > 0 && c > 0 && r < map.rows - 1 && c < map.cols - 1 && map.grid[r][c] === "X";
  const near = [], rest = [];
  for (let r = 1; r < map.rows - 1; r += 2)
    for (let c = 1; c < map.cols - 1; c += 2) {
      if (map.grid[r][c] !== ".") continue;
      const at = { x: (x0 + (c + 0.5) * cell) / 1920, y: (y0 + (r + 0.5) * cell) / 1080 };
      if (at.x < 0.2 || at.x > 0.85 || at.y < 0.12 || at.y > 0.85) continue;  // clear of the HUD
      let route = false;
      for (let dr = -2; dr <= 2 && !route; dr++) for (let dc = -2; dc <= 2; dc++) route ||= blocked(r + dr, c + dc);
      (route ? near : rest).push(at);
    }
  return [...near, ...rest];
}

// ENTER on ARIA's transmission until another (or none) shows.
async function answerTransmission(j, id) {
  const end = Date.now() + 60000;
  for (let s = await j.state(); s?.overlay_blocking && s.overlay_id === id; s = await j.state()) {
    if (Date.now() > end) j.fail(`ENTER did not dismiss ARIA's "${id}"`);
    await j.key("enter");
    await j.ticks(20);
  }
}

// Waits for ARIA's transmission (answering none other), then answers it.
async function transmission(j, id, what, ms = 120000) {
  await j.waitFor(what, (s) => s.overlay_blocking && s.overlay_id === id && s, ms);
  await answerTransmission(j, id);
}

// The same, where the wait is level time playing out: it runs held up to
// the first transmission, and another one there gets held ticks of its own.
// The id may be a pattern; answers the transmission's state.
async function heldTransmission(j, id, what, ms = 120000) {
  const clock = heldClock(j), end = Date.now() + ms;
  const is = (s) => s?.overlay_blocking && (id instanceof RegExp ? id.test(s.overlay_id) : s.overlay_id === id);
  let s;
  for (;;) {
    s = await j.state();
    if (is(s)) break;
    if (Date.now() > end) {
      await clock.live();
      j.fail(`${what} (after ${ms / 1000} s the game shows ${describe(s)})`);
    }
    if (s?.scene !== "gameplay" || s.transitioning) {
      await clock.live();
      await j.ticks(5);
    } else if (s.overlay_blocking) await clock.step(30);
    else await clock.pass(600, "overlay_blocking");
  }
  await clock.live();
  await answerTransmission(j, s.overlay_id);
  return s;
}

// Plays on until the end screen: ARIA's lines answered, towers built with
// the 1 key and a click wherever the credits allow, the speed raised once.
// With call, SPACE calls each next wave early. Between those moves the
// level's time runs held, a second of it a look while there is room to
// build (at the raised speed, two and a half of game time), four once the
// cells are taken. The wave number must keep rising: a wave that cannot
// start (its capacity refused) stalls it. A transmission whose id matches
// leave is left to the caller. With giveUp, that many clicks in a row that
// place nothing (the 1 key chose no tower) end the building. Answers in
// real time.
async function playToVictory(j, what, { ms = 600000, call = false, leave = null, giveUp = Infinity } = {}) {
  const end = Date.now() + ms, clock = heldClock(j);
  let cells = null, next = 0, missed = 0, sped = false, wave = -1, rose = Date.now();
  // What the game shows in real time: the end and ARIA's lines are read
  // as a player meets them, not inside a held batch.
  const settle = async () => {
    await clock.live();
    return j.state();
  };
  for (;;) {
    let s = await j.state();
    if (s?.state === "victory" || s?.state === "defeat" || s?.overlay_blocking || s?.state === "briefing" || Date.now() > end) s = await settle();
    if (s?.state === "victory") return s;
    j.expect(s?.state !== "defeat", `${what}: the level was lost at wave ${s?.wave} with ${s?.towers?.length} towers`);
    if (Date.now() > end) j.fail(`${what} (the game shows ${describe(s)})`);
    if (s?.wave > wave) (wave = s.wave), (rose = Date.now());
    if (Date.now() - rose >= 180000) await clock.live();
    j.expect(Date.now() - rose < 180000, `${what}: the wave number stayed at ${wave} of ${s?.total_waves} for three minutes`);
    if (s?.overlay_blocking && leave?.test(s.overlay_id)) return s;
    if (s?.overlay_blocking || s?.state === "briefing") {
      await j.key("enter");
      await j.ticks(10);
      continue;
    }
    if (s?.state === "wave_complete" && !s.transitioning) {
      await clock.pass(120);
      continue;
    }
    if (s?.state !== "playing") {
      await clock.live();
      await j.ticks(10);
      continue;
    }
    if (!sped) {
      await clock.live();
      for (let i = 0; i < 3; i++) await j.key("equal");
      sped = true;
    }
    cells ??= await cellsByRoute(j);
    if (s.currency >= 120 && next < cells.length) {
      await clock.live();
      missed = (await build(j, "1", cells[next++])) ? 0 : missed + 1;
      if (missed >= giveUp) next = cells.length;
    } else if (call && !s.wave_active && s.wave < s.total_waves) {
      await clock.live();
      await j.key("space");
    } else await clock.pass(next < cells.length ? 60 : 240);
  }
}

// A stage on its first visit: its tower showcase plays (a tower stands
// before the player built any) and is watched through, sped up, to the
// level's own start. Answers the level's state then.
async function watchShowcase(j, level) {
  await j.waitFor(`stage ${level} to start`,
    (s) => s.scene === "gameplay" && s.level === level && s.state !== "victory" && s.state !== "defeat" && s, 60000);
  const sc = await j.waitFor(`stage ${level}'s first visit to open with its tower showcase`,
    (s) => (s.state === "playing" && s.towers.length > 0 ? s : s.state === "briefing" ? { briefing: true } : null), 60000);
  j.expect(!sc.briefing, `stage ${level}'s first visit opened on its briefing, not its tower showcase`);
  for (let i = 0; i < 3; i++) await j.key("equal");
  // The showcase plays itself: its time runs held, ENTER on ARIA's lines live.
  const clock = heldClock(j), end = Date.now() + 300000;
  for (;;) {
    const s = await j.state();
    if (!s) {
      await clock.live();
      await j.ticks(5);
      continue;
    }
    if (s.state === "defeat" || s.state === "victory") {
      await clock.live();
      j.fail(`stage ${level}'s tower showcase ended the level (${s.state})`);
    }
    if (s.overlay_blocking) {
      await clock.live();
      await j.key("enter");
    }
    if ((s.state === "briefing" || s.towers.length === 0) && s.total_waves > sc.total_waves) {
      await clock.live();
      return s;
    }
    if (Date.now() > end) {
      await clock.live();
      j.fail(`stage ${level}'s tower showcase to hand over to the level (after 300 s the game shows ${describe(s)})`);
    }
    if (s.overlay_blocking || s.transitioning) await j.ticks(2);
    else await clock.pass(120);
  }
}

// Where a page of the end screen is kept for a look.
const shotDir = process.env.HW_JOURNEY_SHOTS ?? path.join(path.dirname(path.resolve(gamePath)), "journey-shots");
async function keepShot(j, name) {
  mkdirSync(shotDir, { recursive: true });
  const r = await j.must("screenshot", { max_dim: 1280 });
  writeFileSync(path.join(shotDir, `${name}.png`), Buffer.from(r.result.content.find((x) => x.type === "image").data, "base64"));
}

// The end screen up and still: ARIA's lines after the win answered with
// the continue press (ENTER would take the screen's own exit), then its
// fade given time. With answer false an ARIA line left is a fault.
async function endScreenSettled(j, what, answer = true) {
  const end = Date.now() + 60000;
  for (;;) {
    const s = await j.state();
    if ((s?.state === "victory" || s?.state === "defeat") && !s.overlay_blocking) break;
    if (Date.now() > end) j.fail(`${what} to show (the game shows ${describe(s)}, ARIA's "${s?.overlay_id ?? ""}")`);
    if (s?.overlay_blocking && answer) await j.must("press_continue");
    await j.ticks(10);
  }
  await j.ticks(40);
}

// How far two small frames differ (mean over channels, 0..255).
function frameDiff(a, b) {
  let d = 0, n = 0;
  for (let y = 0; y < Math.min(a.h, b.h); y += 2)
    for (let x = 0; x < Math.min(a.w, b.w); x += 2) {
      const p = a.px(x, y), q = b.px(x, y);
      d += Math.abs(p[0] - q[0]) + Math.abs(p[1] - q[1]) + Math.abs(p[2] - q[2]);
      n += 3;
    }
  return d / n;
}

// A key that should open a page over play: the frame changes with it, and
// ESC (or the same key) takes it away again.
async function opensAndCloses(j, keyName, what, closeKey = "escape") {
  const before = await j.frame();
  await j.key(keyName);
  await j.ticks(10);
  const open = await j.frame();
  j.expect(frameDiff(before, open) > 6, `${what}: pressing ${keyName} changed nothing on screen`);
  await j.key(closeKey);
  await j.ticks(10);
}

const journeys = {
  // main menu → hub → level 1 started → Escape → quit (also under Wine).
  async smoke(j) {
    await midProfileHub(j);
    await startStageFromHub(j, 1);
    await untilPlaying(j, "level 1's briefing to give way to play");
    await leaveLevelThroughPause(j);
    await quitFromHub(j);
  },

  // Every group reached with the mouse, from every group's page, on a
  // profile far enough for CREDITS.
  async hub(j) {
    await midProfileHub(j);
    let ui = await j.waitUi("the hub to report its groups", (u) => groupItem(u, "PLAY"));
    const groups = ui.items.filter((i) => i.kind === "group_tab").map((i) => i.label);
    j.expect(groups.includes("CREDITS"), `CREDITS is missing after the campaign (groups: ${groups.join(", ")})`);
    const visit = async (label) => {
      const item = groupItem(ui, label);
      j.expect(item.x + item.w < 0.25, `the ${label} tab is reported at x ${item.x.toFixed(2)}, not on the left sidebar`);
      await j.clickItem(item);
      ui = await j.waitUi(`a click on the ${label} row to open ${label}`, (u) => groupItem(u, label)?.focused);
      await j.ticks(15);  // a grid's drill, when one runs
    };
    // From each group's page (and grid) the sidebar takes the next click.
    for (const label of [...groups.slice(1), groups[0]]) await visit(label);
    for (const label of groups) {
      await visit(label);
      // Into the group's first page where it has a grid: its first card.
      await j.key("1");
      await j.ticks(20);
      await visit(label === "PLAY" ? "CODEX" : "PLAY");
    }
    j.expect((await j.state()).scene === "stage_select", "the journey through the groups left the hub");
  },

  // A new profile: the tutorial from its welcome to its end, the hub, then
  // level 1 of the campaign through ARIA's briefing to a win, and the hub.
  async newcomer(j) {
    await throughMenus(j);
    const s0 = await j.waitScene("gameplay", "a new profile to start in the tutorial");
    j.expect(s0.mode === "tutorial", `a new profile started ${s0.mode}, not the tutorial`);
    await transmission(j, "tutorial_welcome", "ARIA's welcome to open the tutorial", 30000);
    await j.key("1");
    await transmission(j, "tutorial_place", "the 1 key to choose the Pulse Emitter the tutorial asks for");
    const cells = await cellsByRoute(j);
    let first = null;
    for (let i = 0; i < cells.length && !first; i++) first = await build(j, "1", cells[i]);
    j.expect(first, "no click on a free cell placed the tutorial's first tower");
    await transmission(j, "tutorial_combat", "the tutorial to move on after the first tower");
    await heldTransmission(j, "tutorial_clicktower", "the tutorial's first wave to come and go", 300000);
    await j.click(first.x / 1920, first.y / 1080);
    await transmission(j, "tutorial_upgrade", "a click on the placed tower to open its panel");
    await j.key("u");
    await j.waitFor("U to upgrade the selected tower", (s) => s.towers.some((t) => t.level > 0) && s);
    await heldTransmission(j, /^tutorial_placesecond/, "the tutorial to ask for a second tower", 60000);
    let second = null;
    for (let i = 0; i < cells.length && !second; i++) second = await build(j, "1", cells[i]);
    j.expect(second, "no click on a free cell placed the tutorial's second tower");
    await heldTransmission(j, "training_core_ready", "the tutorial to hand over to free play");
    const won = await playToVictory(j, "the tutorial's waves to be won");
    j.expect(won.match_result?.victory, "the tutorial's end screen is not a victory");
    await j.key("enter");  // CONTINUE
    await j.waitScene("stage_select", "the tutorial's CONTINUE to lead to the hub");
    await startStageFromHub(j, 1);
    const b = await j.waitFor("level 1 to open with ARIA's briefing", (s) => s.scene === "gameplay" && s.state && s, 60000);
    j.expect(b.mode === "campaign" && b.state === "briefing", `level 1 opened in ${b.mode} ${b.state}, not the briefing`);
    // Level 1's roster is the hero alone: once it stands the 1 key chooses nothing.
    const lv = await playToVictory(j, "level 1 to be won", { giveUp: 5 });
    j.expect(lv.level === 1 && lv.match_result?.victory, "level 1's end screen is not a victory");
    await j.key("enter");
    await j.waitScene("stage_select", "ENTER on level 1's end screen to lead to the hub");
  },

  // Stage 2 on a first visit: its tower showcase watched through, then the
  // level's own waves rise to the last and are won. Its end screen: Tab
  // walks the five tabs, T jumps to TOWERS, C (a daily run's seed copy)
  // leaves a campaign screen as it is, N opens stage 3 on its showcase.
  // Stage 3 won, ARIA's hero skills lesson gives way to the end screen on
  // the continue press, and R there plays stage 3 again, its showcase seen.
  async endscreen(j) {
    const t0 = Date.now(), lap = (what) => console.log(`  ${what}: ${((Date.now() - t0) / 1000).toFixed(0)} s`);
    await midProfileHub(j);
    await startStageFromHub(j, 2);
    const own2 = await watchShowcase(j, 2);
    lap("stage 2's showcase");
    j.expect(own2.total_waves >= 9, `stage 2 plays only ${own2.total_waves} waves after its showcase`);
    const won2 = await playToVictory(j, "stage 2 to be won after its showcase", { call: true });
    j.expect(won2.wave >= own2.total_waves, `stage 2 was won at wave ${won2.wave} of ${own2.total_waves}`);
    lap("stage 2 won");
    await endScreenSettled(j, "stage 2's end screen");
    const tabs = ["OVERVIEW", "TOWERS", "TIMELINE", "ZIZIDUES", "PROGRESS"], frames = [];
    for (const [i, tab] of tabs.entries()) {
      if (i > 0) await j.key("tab");
      await j.ticks(10);
      frames.push(await j.frame());
      await keepShot(j, `endscreen-${tab.toLowerCase()}`);
      if (i > 0) j.expect(frameDiff(frames[i - 1], frames[i]) > 2, `Tab on the end screen's ${tabs[i - 1]} tab changed nothing`);
    }
    // Which tab a frame shows: the nearest of the five.
    const shows = async () => {
      await j.ticks(10);
      const f = await j.frame(), d = frames.map((g) => frameDiff(f, g));
      return tabs[d.indexOf(Math.min(...d))];
    };
    await j.key("tab");
    j.expect((await shows()) === "OVERVIEW", "Tab on the end screen's PROGRESS tab did not come round to OVERVIEW");
    await j.key("t");
    j.expect((await shows()) === "TOWERS", "T on the end screen did not open TOWERS");
    await j.key("c");
    const c = await j.state();
    j.expect(c.state === "victory" && (await shows()) === "TOWERS", `C on a campaign end screen changed it (${describe(c)})`);
    await j.key("n");
    const own3 = await watchShowcase(j, 3);
    lap("stage 3's showcase");
    // A profile without hero skills meets their lesson at stage 3's win:
    // the continue press (one to finish the text, one to close it) gives
    // way to the end screen.
    const won3 = await playToVictory(j, "stage 3 to be won after its showcase", { call: true, leave: /^upgrade_tut_/ });
    lap("stage 3 won");
    j.expect(won3.overlay_id === "upgrade_tut_hero_skills",
      `stage 3's win brought ${won3.overlay_id ? `ARIA's "${won3.overlay_id}"` : "no lesson"}, not the hero skills lesson`);
    for (let i = 0; i < 5 && (await j.state()).overlay_blocking; i++) {
      await j.must("press_continue");
      await j.ticks(30);
    }
    await endScreenSettled(j, "the end screen after five continue presses on the hero skills lesson", false);
    await keepShot(j, "endscreen-after-lesson");
    await j.key("r");
    const again = await j.waitFor("R on stage 3's end screen to play stage 3 again",
      (s) => s.scene === "gameplay" && s.level === 3 && s.state !== "victory" && s.wave <= 1 && s, 60000);
    j.expect(again.total_waves === own3.total_waves, `R started stage 3 with ${again.total_waves} waves, not its ${own3.total_waves}`);
    await untilPlaying(j, "stage 3's briefing to give way to play after R");
    await j.ticks(20);
    j.expect((await j.state()).towers.length === 0, "R on stage 3 played its tower showcase again");
    await leaveLevelThroughPause(j);
    lap("stage 3 again and left");
  },

  // Every locked mode staying locked by every path, on a profile that has
  // completed nothing (through the tutorial's pause menu into the hub).
  async locks(j) {
    await throughMenus(j);
    await j.waitScene("gameplay", "a new profile to start in the tutorial");
    await leaveLevelThroughPause(j);
    let ui = await j.waitUi("the hub to report its groups", (u) => groupItem(u, "PLAY"));
    const groups = ui.items.filter((i) => i.kind === "group_tab").map((i) => i.label);
    j.expect(!groups.includes("CREDITS"), "CREDITS shows before the campaign is done");
    // Locked PLAY cards: a click, their number key, the sub-tab keys and
    // the pad's triggers all stay on CAMPAIGN.
    ui = await j.waitUi("PLAY to show its grid", (u) => entryItem(u, "CAMPAIGN"));
    const locked = ["GAUNTLET", "ENDLESS", "DAILY", "ROGUE", "CUSTOM", "MULTIPLAYER"];
    const stillCampaign = async (how) => {
      await j.ticks(15);
      const u = await j.waitUi(`the hub to answer after ${how}`, (x) => x.scene === "stage_select");
      j.expect(u.view === "PLAY/CAMPAIGN", `${how} opened ${u.view} on a fresh profile`);
      const s = await j.state();
      j.expect(s.scene === "stage_select", `${how} launched ${s.scene}`);
    };
    for (const label of locked) {
      await j.clickItem(entryItem(ui, label));
      await stillCampaign(`a click on the locked ${label} card`);
    }
    for (const k of ["2", "3", "4", "5", "6", "7", "d"]) {
      await j.key(k);
      await stillCampaign(`the ${k} key on the PLAY grid`);
    }
    await j.key("1");
    await j.ticks(20);
    for (const k of ["period", "comma"]) {
      await j.key(k);
      await stillCampaign(`the ${k} key on the CAMPAIGN page`);
      // ENTER then starts what the page shows: level 1 of the campaign, nothing locked.
      await j.key("enter");
      const s = await j.waitScene("gameplay", `ENTER on the CAMPAIGN page after the ${k} key to start level 1`);
      j.expect(s.mode === "campaign" && s.level === 1, `ENTER after the ${k} key started ${s.mode} level ${s.level}`);
      await untilPlaying(j, "level 1's briefing to give way to play");
      await leaveLevelThroughPause(j);
      const u = await j.waitUi("the hub after level 1", (x) => x.scene === "stage_select" && x.view?.startsWith("PLAY"));
      if (u.view !== "PLAY/CAMPAIGN") await j.key("1");
      await stillCampaign(`the way back from level 1`);
    }
    for (const t of ["rt", "lt"]) {
      await j.pad(t);
      await stillCampaign(`the pad's ${t.toUpperCase()} on the CAMPAIGN page`);
    }
    // ENTER on the CAMPAIGN page starts level 1, the one level open: leave it.
    const s = await j.state();
    if (s.scene === "gameplay") await leaveLevelThroughPause(j);
    // EXPERIMENTAL: the grid's locked cards and the sub-tab keys.
    ui = await j.waitUi("the hub", (u) => groupItem(u, "EXPERIMENTAL"));
    await j.clickItem(groupItem(ui, "EXPERIMENTAL"));
    ui = await j.waitUi("EXPERIMENTAL to open", (u) => groupItem(u, "EXPERIMENTAL")?.focused && entryItem(u, "MAZE"));
    for (const label of ["ESCALATION", "MAZE", "SYNESTHESIA"]) {
      await j.clickItem(entryItem(ui, label));
      await j.ticks(15);
      const u = await j.ui();
      j.expect(u.view === "EXPERIMENTAL/ESCALATION", `a click on the locked ${label} card opened ${u.view}`);
    }
    for (const k of ["period", "comma", "1", "2", "3"]) {
      await j.key(k);
      await j.ticks(15);
      const u = await j.ui();
      j.expect(u.view === "EXPERIMENTAL/ESCALATION", `the ${k} key in EXPERIMENTAL opened ${u.view}`);
      j.expect((await j.state()).scene === "stage_select", `the ${k} key in EXPERIMENTAL launched a level`);
    }
    // Tab through every group and back: never a locked page.
    for (let i = 0; i < groups.length; i++) {
      await j.key("tab");
      await j.ticks(10);
    }
    ui = await j.ui();
    j.expect(groupItem(ui, "EXPERIMENTAL")?.focused, `TAB round the ${groups.length} groups ended on ${ui.view}`);
  },

  // Every tower unlocked: the number keys and H choose towers on stage 15,
  // a placed tower opens the targeting modal, Tab and "/" their pages, and
  // the pause menu its pages.
  async stage15(j) {
    await j.waitScene("main_menu", "the main menu to show", startLimit);
    await j.must("load_profile_fixture", { fixture: "complete" });
    await j.waitScene("stage_select", "the hub to open on the fixture profile");
    const ui = await j.waitUi("the PLAY grid to report its CAMPAIGN card", (u) => entryItem(u, "CAMPAIGN"));
    await j.clickItem(entryItem(ui, "CAMPAIGN"));
    await j.ticks(20);
    await j.key("enter");  // the highest open stage: 15
    const s0 = await j.waitScene("gameplay", "ENTER on the stage list to start a level");
    j.expect(s0.level === 15, `ENTER on the last stage started level ${s0.level}`);
    await untilPlaying(j, "stage 15's briefing to give way to play");
    const cells = await freeCells(j);
    j.expect(cells.length >= 10, `stage 15 has only ${cells.length} free cells`);
    const hero = await build(j, "h", cells[0]);
    j.expect(hero && /^hero_/.test(hero.type), `H then a click placed ${hero ? hero.type : "nothing"}, not the hero`);
    const types = new Set();
    for (let k = 1; k <= 8; k++) {
      const t = await build(j, String(k), cells[k]);
      if (!t) {
        const s = await j.state();
        j.expect(s.currency < 200, `the ${k} key then a click placed nothing with ${s.currency} credits`);
        break;
      }
      types.add(t.type);
    }
    j.expect(types.size >= 2, `the number keys built only ${[...types].join(", ")}`);
    // The last tower placed: selected by a click, Y opens its targeting modal.
    await j.click(cells[1].x, cells[1].y);
    await opensAndCloses(j, "y", "the targeting modal of a selected tower", "y");
    await j.key("escape");  // closes the tower panel
    await j.ticks(5);
    await opensAndCloses(j, "tab", "the telemetry page");
    await opensAndCloses(j, "slash", "the controls page");
    // Each pause page from a freshly opened menu (it opens on RESUME).
    for (const [i, page] of ["SETTINGS", "STATS", "CONTROLS"].entries()) {
      await j.key("escape");
      await j.waitFor("ESC in play to open the pause menu", (s) => s.blockers?.some((b) => b.id === "pause_menu"));
      for (let d = 0; d <= i; d++) await j.key("down");
      const before = await j.frame();
      await j.key("enter");
      await j.ticks(10);
      j.expect(frameDiff(before, await j.frame()) > 3, `the pause menu's ${page} opened nothing`);
      await j.key("escape");
      await j.ticks(10);
      const s = await j.state();
      j.expect(s.blockers?.some((b) => b.id === "pause_menu"), `ESC on the pause menu's ${page} page left the pause menu`);
      await j.key("escape");
      await j.waitFor("ESC on the pause menu to resume", (s) => !s.blockers?.some((b) => b.id === "pause_menu"));
    }
  },

  // Level 1 played in real time (speed changes, pauses by the pause key, an
  // ARIA cast and a Reprise) and stage 2 entered through its tower showcase,
  // then both watched from CODEX → REPLAYS, one after the other: each ends
  // with the played end digest and score, and watching leaves the profile
  // file byte for byte as it was.
  async replays(j) {
    await throughMenus(j);
    await j.waitScene("stage_select", "the hub to open on profile 1");
    const ends = {};
    const ended = async (what) => {
      await endScreenSettled(j, what);
      const s = await j.state();
      const d = await j.read("get_state_digest");
      j.expect(d?.digest, `${what}: the end screen has no state digest`);
      return { state: s.state, score: s.score, digest: d.digest };
    };
    const toHub = async (what) => {
      await j.key("escape");
      await j.waitScene("stage_select", what);
      await j.ticks(20);
    };

    // Level 1 in real time: the hero and pulses built by key and click,
    // the speed raised and lowered, the pause key twice (a pulse built
    // while paused), ARIA's Fermata (Q) once and the Reprise (T) once.
    await startStageFromHub(j, 1);
    await untilPlaying(j, "level 1's briefing to give way to play");
    const cells = await cellsByRoute(j);
    let next = 0, cast = false, pauses = 0, reprise = false;
    const hero = await build(j, "h", cells[next++]);
    j.expect(hero && /^hero_/.test(hero.type), `H then a click placed ${hero ? hero.type : "nothing"}, not the hero`);
    for (let i = 0, end = Date.now() + 480000; ; i++) {
      const s = await j.state();
      if (s.state === "victory" || s.state === "defeat") break;
      j.expect(Date.now() < end, `level 1 played in real time did not end (the game shows ${describe(s)})`);
      if (s.overlay_blocking || s.state === "briefing") {
        await j.key("enter");
        continue;
      }
      if (s.state !== "playing") {
        await j.ticks(10);
        continue;
      }
      if (s.currency >= 60 && next < Math.min(cells.length, 8)) await build(j, "1", cells[next++]);
      if (i % 9 === 3) await j.key("equal");
      if (i % 9 === 7) await j.key("minus");
      if (!cast && s.enemy_count > 0 && s.aria?.[0]?.ready) {
        await j.key("q");
        cast = !!(await j.waitFor("Q to cast ARIA's Fermata", (t) => (t.aria?.[0]?.ready === false ? t : null), 5000).catch(() => null));
      }
      if (pauses < 2 && s.wave >= pauses + 1 && s.enemy_count > 0) {
        await j.key("p");
        await j.waitFor("P to pause level 1", (t) => t.state === "paused" && t);
        if (next < Math.min(cells.length, 8) && s.currency >= 50) await build(j, "1", cells[next++]);
        await j.ticks(20);
        await j.key("p");
        await j.waitFor("P to resume level 1", (t) => t.state !== "paused" && t);
        pauses++;
      }
      const rp = s.reprise;
      if (!reprise && s.wave >= 3 && s.enemy_count > 0 && rp && rp.uses_remaining > 0 && rp.cooldown_sec <= 0 && !rp.rewind_active) {
        await j.key("t");
        reprise = !!(await j
          .waitFor("T to start the Reprise", (t) => (t.reprise?.rewind_active || t.reprise?.uses_remaining < rp.uses_remaining) && t, 5000)
          .catch(() => null));
      }
      await j.ticks(15);
    }
    j.expect(cast && pauses === 2 && reprise,
      `level 1 ended before the Fermata, the pauses and the Reprise (cast ${cast}, pauses ${pauses}, Reprise ${reprise})`);
    ends[1] = await ended("level 1's end screen");
    console.log(`level 1 played: ${ends[1].state}, score ${ends[1].score}`);
    await toHub("ESC on level 1's end screen to return to the hub");

    // Stage 2: its showcase watched through, one tower built, then its
    // time held until the level ends.
    // The list opens on the stage last played: stage 2 is the next one down.
    let ui2 = await j.waitUi("the PLAY grid to report its CAMPAIGN card", (u) => entryItem(u, "CAMPAIGN"));
    await j.clickItem(entryItem(ui2, "CAMPAIGN"));
    await j.ticks(20);
    await j.key("down");
    await j.ticks(1);
    await j.key("enter");
    await watchShowcase(j, 2);
    await untilPlaying(j, "stage 2's briefing to give way to play");
    const cells2 = await cellsByRoute(j);
    for (let k = 0; k < cells2.length && !(await build(j, "1", cells2[k])); k++);
    const clock = heldClock(j);
    for (let end = Date.now() + 300000; ; ) {
      const s = await j.state();
      if (s.state === "victory" || s.state === "defeat") break;
      j.expect(Date.now() < end, `stage 2 did not end (the game shows ${describe(s)})`);
      if (s.overlay_blocking || s.state === "briefing") {
        await clock.live();
        await j.key("enter");
      } else await clock.pass(600);
    }
    await clock.live();
    ends[2] = await ended("stage 2's end screen");
    console.log(`stage 2 played: ${ends[2].state}, score ${ends[2].score}`);
    await toHub("ESC on stage 2's end screen to return to the hub");

    const profile = path.join(j.game.root, "data", "Halcyonwarde", "profile_1.json");
    const before = readFileSync(profile);
    // CODEX → REPLAYS, newest first: level 1 one row down, then stage 2.
    // After the first the hub comes back on the REPLAYS page: CODEX in the
    // sidebar goes back to its cards, and the REPLAYS card opens the page
    // again, on the row last watched.
    const isCard = (i) => i && i.h > 0.1;  // a landing card, not the row along the content's top
    for (const [row, level] of [[1, 1], [0, 2]]) {
      let ui = await j.waitUi("the hub to report CODEX", (u) => groupItem(u, "CODEX"));
      if (!isCard(entryItem(ui, "REPLAYS"))) await j.clickItem(groupItem(ui, "CODEX"));
      ui = await j.waitUi("CODEX to draw its REPLAYS card", (u) => isCard(entryItem(u, "REPLAYS")));
      await j.clickItem(entryItem(ui, "REPLAYS"));
      await j.waitUi("a click on the REPLAYS card to open its page",
        (u) => u.view === "CODEX/REPLAYS" && !isCard(entryItem(u, "REPLAYS")));
      await j.ticks(30);  // the page reads its folder on its first update
      await j.key("up");
      for (let k = 0; k < row; k++) await j.key("down");
      await j.ticks(5);
      await j.key("enter");
      const s0 = await j.waitFor(`ENTER on row ${row + 1} of REPLAYS to play a recording`,
        (s) => s.scene === "gameplay" && !s.transitioning && s).catch((e) => {
        const log = readFileSync(path.join(j.game.root, "data", "Halcyonwarde", "crash.log"), "utf8");
        console.error(log.split("\n").filter((l) => /REPLAY|SCENE/.test(l)).slice(-10).join("\n"));
        throw e;
      });
      j.expect(s0.level === level, `row ${row + 1} of REPLAYS played level ${s0.level}, not ${level}`);
      const status = await j.read("get_replay_status");
      j.expect(status?.replay_mode, `row ${row + 1} of REPLAYS started level ${level} without its replay`);
      if (level === 1) {
        // Level 1 is watched as a player watches it fast: in real time, its
        // pace set to 8x by the 4 key, each of the game's updates taking
        // eight ticks (the state's `tick` counts updates, `frame` draws).
        let a;
        for (let end = Date.now() + 60000; ; ) {
          a = await j.state();
          if (a.state === "playing" && !a.overlay_blocking) break;
          j.expect(Date.now() < end, `the replay of level 1 did not start playing (the game shows ${describe(a)})`);
          if (a.overlay_blocking) await j.key("enter");
          await j.ticks(5);
        }
        await j.key("4");
        await j.ticks(2);
        a = await j.state();
        await j.ticks(30);
        const b = await j.state();
        const updates = b.tick - a.tick, ticks = b.sim_tick - a.sim_tick;
        j.expect(b.state !== "playing" || ticks >= 6 * updates,
          `the 4 key did not set the replay to 8x: ${ticks} ticks in ${updates} updates`);
        for (let end = Date.now() + 300000; ; ) {
          const s = await j.state();
          if (s.state === "victory" || s.state === "defeat") break;
          j.expect(Date.now() < end, `the replay of level 1 at 8x did not end (the game shows ${describe(s)})`);
          await j.ticks(30);
        }
      } else {
        const watch = heldClock(j);
        for (let end = Date.now() + 300000; ; ) {
          const s = await j.state();
          if (s.state === "victory" || s.state === "defeat") break;
          j.expect(Date.now() < end, `the replay of level ${level} did not end (the game shows ${describe(s)})`);
          await watch.pass(1200);
        }
        await watch.live();
      }
      const got = await ended(`the replay of level ${level}'s end screen`);
      const desyncs = (await j.read("get_replay_status"))?.desyncs;
      console.log(`level ${level} watched: ${got.state}, score ${got.score}, desyncs ${desyncs}`);
      j.expect(got.state === ends[level].state && got.score === ends[level].score,
        `the replay of level ${level} ended in ${got.state} with ${got.score}, the play in ${ends[level].state} with ${ends[level].score}`);
      j.expect(got.digest === ends[level].digest, `the replay of level ${level} ended with another state digest`);
      await toHub(`ESC on the replay of level ${level}'s end screen to return to the hub`);
    }
    await j.ticks(60);
    j.expect(readFileSync(profile).equals(before), "watching the two replays changed the profile file");
  },
};

if (!journeys[name] || !gamePath) {
  console.error(`usage: node journeys.mjs <${Object.keys(journeys).join("|")}> <path to halcyonwarde> [--wine]`);
  process.exit(2);
}
// Under Wine the game draws on the caller's X display (tools/hw.sh's own
// Xvfb) and keeps its data in the journey's folder, in a Wine prefix of its own (windowsData).
// A journey that needs a profile of its own plays on a player's data folder
// holding it.
const profiles = {
  replays: {
    version: 1,
    tutorial_completed: true,
    hero_showcase_completed: true,
    selected_hero: "hero_overture",
    completed_levels: { 1: true },
    star_ratings: { 1: 3 },
    unlocked_towers: { pulse: true },
    star_upgrades: { star_fm_1: true, star_rp_1: true },
    aria_slots: [5, 0, 0, 0],
  },
};
const own = profiles[name] && !wine ? playerDataFolder(profiles[name]) : null;
const opts = own
  ? { root: own.root, env: own.env, probePort: true, waitMs: 60000 }
  : wine
  ? {
      launcher: ["wine"],
      env: { SDL_VIDEODRIVER: "" },
      windowsData: true,
      startMs: 180000,
      waitMs: 120000,
    }
  : { waitMs: 60000 };
try {
  await run(name, gamePath, journeys[name], opts);
} finally {
  own?.remove();
}
