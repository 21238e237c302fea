// A roguelike run as a player plays it in a 1280 by 720 window. The run's
// screens by keys alone, one press per frame: the hub, the archetype, the
// starter draft, map nodes reached with the arrow keys and entered with
// Enter, an upgrade draft, an event, a rest, a shop purchase and a fight
// (its towers by their keys and a click each). Killed on the fight's victory
// screen and started again, the fight counts as won; the second profile has
// no run of its own.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import net from "node:net";
import path from "node:path";
import { connect, lightSettings, playerDataFolder, startGame, until } from "../mcp/common.mjs";

const gamePath = process.argv[2];
if (!gamePath) throw new Error("usage: node journey.mjs <path to halcyonwarde>");
const t0 = Date.now();
const log = (what) => console.log(`${((Date.now() - t0) / 1000).toFixed(0).padStart(4)} s  ${what}`);

const levels = Object.fromEntries(Array.from({ length: 15 }, (_, i) => [String(i + 1), true]));
const profile = {
  version: 1,
  tutorial_completed: true,
  hero_showcase_completed: true,
  selected_hero: "hero_overture",
  completed_levels: levels,
  // A veteran's workshop, every level at its ceiling: credits from the start,
  // so a shop is worth its visit before any fight, and towers, lives and a
  // core strong enough that the journey's plain play wins every fight a map
  // can put before its rest and shop, elites on the first act's rows too.
  rogue_upgrades: {
    starting_currency: 3, bonus_life: 3, precision_optics: 3, overclock: 3, armor_piercing: 3,
    ground_fire_training: 3, critical_systems: 5, fortified_core: 2, emergency_shield: 2, second_wind: 1,
    scavenger: 3, deep_pockets: 3, combat_pay: 3,
  },
  rogue_archetype_mastery: { 0: 5000 },  // OVERTURE at its top mastery level
};
// The run replays a remembered seed, staged as the hub's seed memory leaves
// it: its first act has a way from a first-row fight through a draft, an
// event, a shop and a rest with no other fight and no elite, so the journey
// meets one map whatever the clock says, and a fight its play wins.
const seed = 13;
const folder = playerDataFolder({
  ...profile,
  rogue_upgrades: { ...profile.rogue_upgrades, seed_memory: 1 },
  rogue_staged_replay_seed: seed,
  rogue_staged_replay_archetype: 0,
  rogue_staged_replay_active: true,
});
const dir = path.dirname(folder.profilePath);
writeFileSync(path.join(dir, "profile_2.json"), JSON.stringify(profile));
writeFileSync(path.join(dir, "settings.json"),
              JSON.stringify({ ...lightSettings, window_scale: 1280 / 1920, window_width: 1280, window_height: 720 }));

const savedRun = (slot) => {
  try {
    return JSON.parse(readFileSync(path.join(dir, `profile_${slot}.json`), "utf8")).active_rogue_run ?? null;
  } catch {
    return null;  // no file, or between the writer's steps
  }
};

// Lets at least n frames pass: each capture waits for a frame of its own.
async function frames(c, n) {
  for (let i = 0; i < n; i++) await c.must("screenshot", { max_dim: 160 });
}

// One press, taken on the game's next tick; the next press comes in a later one.
async function key(c, name) {
  await c.must("press_key", { key: name });
  await frames(c, 2);
}

// Polls the state until cond answers, failing with what the game showed.
async function waitState(c, what, cond, ms = 60000) {
  let last = null;
  try {
    return await until(what, async () => {
      const s = await c.read("get_state");
      if (s) last = s;
      return s && cond(s) && s;
    }, ms);
  } catch (e) {
    throw new Error(`${e.message}; the game shows ${JSON.stringify(last)?.slice(0, 700)}`);
  }
}

const settledIn = (scene) => (s) => s.scene === scene && !s.transitioning;
const rogueView = (c, view, what = `the rogue view ${view}`, ms) =>
  waitState(c, what, (s) => s.scene === "rogue" && s.view === view && !s.transitioning && !s.briefing, ms);

// The main menu, the profile of the slot and the hub's ROGUE tab, by keys.
async function intoRogue(c, slot) {
  await waitState(c, "the main menu", settledIn("main_menu"), 180000);
  await key(c, "enter");
  await waitState(c, "the profile selection", settledIn("profile_select"));
  if (slot === 2) await key(c, "right");
  await key(c, "enter");
  await waitState(c, `the hub on profile ${slot}`, settledIn("stage_select"));
  // The hub may open on the ROGUE tab already: its key selects it all the same.
  await until("the ROGUE tab from its key", async () => {
    await key(c, "6");
    const u = await c.read("get_ui");
    return u?.view?.includes("ROGUE");
  }, 30000);
}

// ENTER on the ROGUE tab opens the run's own scene.
async function openRun(c) {
  await until("the ROGUE tab's ENTER to open the run", async () => {
    const s = await c.read("get_state");
    if (s?.scene === "rogue") return true;
    if (s?.scene === "stage_select" && !s.transitioning) {
      await key(c, "enter");
      await waitState(c, "the hub to answer ENTER", (t) => t.scene !== "stage_select" || t.transitioning, 5000)
        .catch(() => null);
    }
    return false;
  }, 60000);
}

// The offscreen driver's one display is 1024 by 768, and the game fits its
// window into the display: a 1280 by 720 window needs a display of its own.
// On a shared machine HW_XVFB_DISPLAYS (say 170-179) names the numbers it
// may take; otherwise Xvfb picks a free one.
async function privateDisplay() {
  const span = process.env.HW_XVFB_DISPLAYS;
  if (span) return rangedDisplay(...span.split("-").map(Number));
  const x = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                  { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  let out = "", failed = null;
  x.stdio[3].on("data", (d) => (out += d));
  x.on("error", (e) => (failed = e));
  x.on("exit", (code) => (failed ??= new Error(`Xvfb ended with ${code}`)));
  await until("Xvfb's display number", () => {
    if (failed) throw failed;
    return /\d+\n/.test(out);
  }, 30000);
  return { name: `:${out.trim()}`, stop: () => x.kill() };
}

const stopped = (x) =>
  new Promise((resolve) => {
    if (x.exitCode !== null || x.signalCode !== null) return resolve();
    x.once("exit", () => resolve());
    x.kill();
  });

// The first number of lo to hi whose server starts: ready once its socket
// answers; one that ends lost the number to another.
async function rangedDisplay(lo, hi) {
  for (let n = lo; n <= hi; n++) {
    if (existsSync(`/tmp/.X${n}-lock`)) continue;
    const x = spawn("Xvfb", [`:${n}`, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"], { stdio: "ignore" });
    let failed = null;
    x.on("error", (e) => (failed = e));
    x.on("exit", (code) => (failed ??= new Error(`Xvfb ended with ${code}`)));
    for (const end = Date.now() + 30000; !failed; ) {
      // Stopping waits for the server to end, so the same number (and its
      // lock file) is free again for the next display of the range.
      if (await listens(n)) return { name: `:${n}`, stop: () => stopped(x) };
      if (Date.now() > end) {
        x.kill();
        throw new Error(`Xvfb :${n} was not ready within 30 s`);
      }
      await new Promise((r) => setTimeout(r, 100));
    }
    if (failed.code === "ENOENT") throw failed;
  }
  throw new Error(`no free X display in ${lo}-${hi}`);
}

const listens = (n) =>
  new Promise((resolve) => {
    const s = net.connect(`/tmp/.X11-unix/X${n}`, () => (s.destroy(), resolve(true)));
    s.once("error", () => resolve(false));
  });

// The journey checks no picture: its captures only let frames pass. So the
// game presents at most 20 frames a second (its ticks still run at 60) and
// draws a frame only for a capture, as the player journeys
// run it; without that the software renderer drew every frame it could on
// both cores while the fight ran in real time.
let display = null;
async function launch() {
  const env = { ...folder.env, DISPLAY: display.name, SDL_VIDEODRIVER: "",
                HALCYONWARDE_MAX_FPS: process.env.HW_JOURNEY_MAX_FPS ?? "20",
                HALCYONWARDE_DRAW_ON_DEMAND: process.env.HW_JOURNEY_DRAW_ON_DEMAND ?? "1" };
  const game = await startGame(gamePath, { root: folder.root, env, probePort: true });
  const c = await connect(game, "halcyonwarde-rogue-journey-e2e");
  await until("the game to answer", () => c.read("get_state"), 120000);
  return { game, c };
}

// A map node by the arrow keys: the first press brings the focus onto the
// row that can be entered, Left walks it to the row's start, Right to the
// node; then Enter.
async function enterNodeByKeys(c, s, node) {
  const row = s.map_nodes.filter((n) => n.act === s.act && n.row === node.row).sort((a, b) => a.col - b.col);
  const at = row.findIndex((n) => n.id === node.id);
  await key(c, "left");
  for (let i = 0; i < row.length; i++) await key(c, "left");
  for (let i = 0; i < at; i++) await key(c, "right");
  await key(c, "enter");
  const view = screenOf[node.type];
  return waitState(c, `node ${node.id} (${node.type}) entered by keys to its ${view} screen`,
                   (t) => t.view === view && !t.transitioning, 15000);
}
const screenOf = { COMBAT: "pre_combat", ELITE: "pre_combat", BOSS: "pre_combat", SHOP: "shop", REST: "rest",
                   EVENT: "event", UPGRADE: "draft" };

// What the journey still has to play, and the node types that play it.
const wanted = { UPGRADE: "draft", EVENT: "event", REST: "rest", SHOP: "shop purchase" };
const typeNames = ["COMBAT", "ELITE", "BOSS", "SHOP", "REST", "EVENT", "UPGRADE"];

// The way on that plays what is still wanted with the fewest fights, as a
// player plans it from the map's drawn edges (read from the run's save):
// the first fight comes early; elites are hard and long, so a way round one
// is taken even at the price of several plain fights.
function plan(s, done) {
  const saved = savedRun(1)?.map;
  assert.ok(saved?.nodes, "the profile holds no map for the run");
  const nodes = new Map(saved.nodes.map((n) => [n.id, { ...n, type: typeNames[n.type] ?? "?" }]));
  const start = s.map_nodes.filter((n) => n.act === s.act && n.reachable && !n.visited).map((n) => n.id);
  let best = null;
  const walk = (id, path, have, fights, elites, credits) => {
    const n = nodes.get(id);
    if (!n) return;
    have = new Set(have);
    if (n.type === "COMBAT" || n.type === "ELITE" || n.type === "BOSS") {
      fights += n.type === "COMBAT" ? 1 : 0;
      elites += n.type === "COMBAT" ? 0 : 1;
      have.add("fight won");
      credits = true;
    } else if (wanted[n.type] && (n.type !== "SHOP" || credits)) have.add(wanted[n.type]);
    path = [...path, id];
    const missing = ["fight won", ...Object.values(wanted)].filter((w) => !have.has(w)).length;
    const score = missing * 1000 + (fights + 8 * elites) * 10 + path.length;
    if (!missing || !n.children?.length) {
      if (!best || score < best.score) best = { score, path, missing };
      return;
    }
    for (const c of n.children) walk(c, path, have, fights, elites, credits);
  };
  for (const id of start) walk(id, [], done, 0, 0, s.currency >= 60 || done.has("fight won"));
  assert.ok(best, "the map offers no node to enter");
  return { node: s.map_nodes.find((n) => n.id === best.path[0]), path: best.path, missing: best.missing };
}

// Free cells by the route, the cells with the most route in reach first, as
// fractions of the layout's reference screen.
async function cellsByRoute(c) {
  const map = await c.read("get_placement_map");
  assert.ok(map?.grid, "the battlefield has no placement map");
  const [x0, y0] = map.world_xywh, cell = map.cell_size ?? map.world_xywh[2] / map.cols;
  const route = (r, q) => r >= 0 && q >= 0 && r < map.rows && q < map.cols && map.grid[r][q] === "X";
  const out = [];
  for (let r = 1; r < map.rows - 1; r += 2)
    for (let q = 1; q < map.cols - 1; q += 2) {
      if (map.grid[r][q] !== ".") continue;
      const at = { x: (x0 + (q + 0.5) * cell) / 1920, y: (y0 + (r + 0.5) * cell) / 1080 };
      if (at.x < 0.2 || at.x > 0.85 || at.y < 0.12 || at.y > 0.85) continue;  // clear of the HUD
      let reach = 0;
      for (let dr = -4; dr <= 4; dr++)
        for (let dq = -4; dq <= 4; dq++) if (dr * dr + dq * dq <= 16 && route(r + dr, q + dq)) reach++;
      if (reach > 0) out.push({ ...at, reach });
    }
  return out.sort((a, b) => b.reach - a.reach).map(({ x, y }) => ({ x, y }));
}

// A tower's key, then a click on a free cell: whether a tower stood there after.
async function build(c, keyName, cell) {
  const before = (await c.read("get_state"))?.towers?.length ?? 0;
  await key(c, keyName);
  await c.must("click", cell);
  await frames(c, 2);
  return waitState(c, "a tower placed", (s) => (s.towers?.length ?? 0) > before, 3000).then(() => true, () => false);
}

// A click on the tower opens its panel, U upgrades it, Escape closes the panel.
async function upgrade(c, tower, credits) {
  await c.must("click", { x: tower.x / 1920, y: tower.y / 1080 });
  await frames(c, 2);
  await key(c, "u");
  const s = await waitState(c, "the upgrade", (s) => s.currency < credits, 3000).catch(() => null);
  // Escape on an end screen that came meanwhile would leave the fight.
  if ((await c.read("get_state"))?.state === "playing") await key(c, "escape");
  return s !== null;
}

// The fight to its victory screen: the hero first, then towers while there
// are few, then upgrades. Between the player's moves the fight's time runs
// held by the server in batches, so the wall time does not hang on the
// frame rate.
async function winFight(c) {
  let cells = null, next = 0, held = false, missed = 0;
  const live = async () => {
    if (held) await c.must("set_time_mode", { mode: "realtime" });
    held = false;
  };
  const pass = async (n) => {
    if (!held) await c.must("set_time_mode", { mode: "frozen" });
    held = true;
    await c.must("advance_until", { condition: "victory_or_defeat", max_ticks: n });
  };
  const end = Date.now() + 480000;
  for (;;) {
    const s = await c.read("get_state");
    if (!s) continue;
    if (s.state === "victory" || s.state === "defeat") {
      await live();
      log(`the fight: ${s.state} at wave ${s.wave} of ${s.total_waves}, ${s.lives} lives, ${s.towers?.length} towers`);
      return s.state;
    }
    assert.ok(Date.now() < end, `the fight did not end (wave ${s.wave} of ${s.total_waves})`);
    if (s.overlay_blocking || s.state === "briefing" || s.blockers?.some((b) => b.id === "pause_menu")) {
      await live();
      await key(c, s.blockers?.some((b) => b.id === "pause_menu") ? "escape" : "enter");
      continue;
    }
    // With the last wave cleared the end comes in a moment: no more moves,
    // or a click or Escape meant for the field lands on the end screen.
    const ending = s.wave >= s.total_waves && !s.wave_active && (s.enemy_count ?? 0) === 0;
    if (s.state !== "playing" || ending) {
      await pass(30);
      continue;
    }
    cells ??= await cellsByRoute(c);
    const towers = s.towers ?? [];
    const heroPlaced = towers.some((t) => /^hero_/.test(t.type));
    const cheapest = towers.filter((t) => t.upgrade_cost > 0).sort((a, b) => a.upgrade_cost - b.upgrade_cost)[0];
    if (next < cells.length && missed < 6 && (!heroPlaced || (towers.length < 6 && s.currency >= 90))) {
      await live();
      missed = (await build(c, heroPlaced ? "1" : "h", cells[next++])) ? 0 : missed + 1;
    } else if (cheapest && cheapest.upgrade_cost <= s.currency) {
      await live();
      await upgrade(c, cheapest, s.currency);
    } else await pass(120);
  }
}

// One step on a run screen by its keys; `done` collects what was played.
async function playScreen(c, s, done) {
  switch (s.view) {
    case "map": {
      const { node, path, missing } = plan(s, done);
      log(`map: node ${node.id} ${node.type} (row ${node.row}), on the way ${path.join(" ")}${missing ? `, ${missing} left out` : ""}`);
      await enterNodeByKeys(c, s, node);
      done.entered = node.type;
      return;
    }
    case "draft":
    case "starter_draft": {
      await key(c, "right");
      await key(c, "enter");
      await waitState(c, "the draft's pick", (t) => t.view !== s.view || t.transitioning);
      if (s.view === "draft") done.add("draft");
      return;
    }
    case "shop": {
      const item = (s.shop_items ?? []).findIndex((i) => i.affordable && !i.sold && !i.locked && i.index <= 4);
      if (item >= 0 && !done.has("shop purchase")) {
        await key(c, String(s.shop_items[item].index));
        const t = await waitState(c, "the shop's sale", (t) => t.currency < s.currency || t.view !== "shop", 10000);
        assert.ok(t.currency < s.currency, "the shop's key bought nothing");
        log(`shop: bought item ${s.shop_items[item].index} for ${s.currency - t.currency}`);
        done.add("shop purchase");
        return;
      }
      await key(c, "escape");
      await waitState(c, "Escape to leave the shop", (t) => t.view !== "shop" || t.transitioning);
      return;
    }
    case "rest": {
      // The heal comes by itself; Enter then leaves before the screen would.
      const t = await waitState(c, "the rest's heal", (t) => t.view !== "rest" || t.lives > s.lives || t.lives === t.max_lives, 20000);
      if (t.view === "rest") {
        await frames(c, 40);
        await key(c, "enter");
      }
      await waitState(c, "the rest to end", (t) => t.view !== "rest" || t.transitioning, 20000);
      done.add("rest");
      return;
    }
    case "event": {
      if (s.event_outcome) {
        await key(c, "enter");
        await waitState(c, "the event's outcome to close", (t) => t.view !== "event" || t.transitioning, 10000)
          .catch(() => null);  // the outcome takes a second before it accepts
        return;
      }
      for (let i = 1; i <= (s.event_choices ?? []).length; i++) {
        await key(c, String(i));
        const t = await waitState(c, "the event's choice", (t) => t.event_outcome || t.view !== "event", 3000).catch(() => null);
        if (t) {
          log(`event ${s.event_id}: choice ${i}: ${t.event_outcome ?? t.view}`);
          if (done.entered === "EVENT") done.add("event");  // not a story beat between nodes
          return;
        }
      }
      assert.fail(`no key chose a choice of the event ${s.event_id}`);
      return;
    }
    case "post_combat_reward":
    case "mutation_draft":
      await key(c, "1");
      await waitState(c, `the ${s.view} pick`, (t) => t.view !== s.view || t.transitioning, 10000);
      return;
    case "run_complete":
      assert.fail("the run ended before the journey was played through");
      return;
    default:  // the briefing engages, the results and the act card confirm
      await key(c, "enter");
      await waitState(c, `ENTER on ${s.view}`, (t) => t.view !== s.view || t.transitioning || t.scene !== "rogue", 5000)
        .catch(() => null);
  }
}

// Plays run screens until the scene leaves the roguelike run or stop() holds.
async function playRun(c, done, what, stop = () => false) {
  const trace = [];
  for (;;) {
    assert.ok(trace.length < 150, `150 run screens did not reach ${what}: ${trace.slice(-12).join(" → ")}`);
    const s = await waitState(c, "a settled run screen",
                              (t) => t.scene !== "rogue" || (!t.transitioning && !t.briefing), 60000);
    if (s.scene !== "rogue" || stop(s)) return s;
    trace.push(s.view);
    await playScreen(c, s, done);
  }
}

let game;
try {
  display = await privateDisplay().catch((e) => {
    console.log(`rogue journey e2e: skipped, no display of its own (${e.message})`);
    folder.remove();
    process.exit(77);
  });
  let c;
  ({ game, c } = await launch());
  const size = await until("the window's size in the log", () => {
    try {
      return readFileSync(folder.crashLog, "utf8").match(/RecalcLayout: phys=(\d+x\d+)/)?.[1];
    } catch {
      return null;
    }
  }, 60000);
  assert.equal(size, "1280x720", "the window is not 1280 by 720");
  await intoRogue(c, 1);
  await openRun(c);
  log(`the run's scene, seed ${seed} staged`);

  // The archetype, its briefing and the starter draft, by keys.
  await rogueView(c, "archetype_select");
  await key(c, "enter");
  const draft = await until("the starter draft without its briefing", async () => {
    const s = await c.read("get_state");
    if (s?.view === "starter_draft" && !s.transitioning && !s.briefing) return s;
    if (s?.briefing) await key(c, "enter");
    return false;
  }, 60000);
  await key(c, "right");
  await key(c, "enter");
  const map = await rogueView(c, "map");
  assert.equal(map.towers.length, draft.towers.length + 1, "the starter pick took no tower");
  // The save is written off the game loop: it reaches the disk a little after the map shows.
  const first = await until("the run on disk", () => savedRun(1)?.seed === seed && savedRun(1), 30000)
    .catch(() => savedRun(1));
  assert.equal(first?.seed, seed, "the run is not the remembered seed's");

  // The run's screens until a fight begins, then the fight, won.
  const done = new Set();
  const fight = await playRun(c, done, "a fight");
  assert.equal(fight.scene, "gameplay", "the run left for a scene other than the fight");
  log("the fight");
  assert.equal(await winFight(c), "victory", "the fight was lost");
  const won = await until("the won fight on disk", () => {
    const r = savedRun(1);
    return r?.last_result?.victory === true && r;
  }, 30000).catch(() => null);
  assert.ok(won, "the victory screen left no result in the profile");

  // Killed on the victory screen, started again: the fight counts as won.
  log("killed on the victory screen");
  await c.close();
  await game.kill();
  // The game comes back on a new display: on a loaded machine the killed
  // game's X server kept the new game waiting in XOpenDisplay past a minute.
  await display.stop();
  display = await privateDisplay();
  ({ game, c } = await launch());
  await intoRogue(c, 1);
  await openRun(c);
  const results = await rogueView(c, "post_combat", "the won fight's results after the restart");
  assert.equal(results.current_node_id, won.current_node);
  assert.notEqual(results.recovery_banner, "ENCOUNTER REWOUND — RETRY READY", "the won fight became a retry");
  done.add("fight won");
  assert.equal(results.nodes_completed, 1, "the won fight was not counted after the restart");
  log("the fight counted after the restart");

  // On through the run until every screen asked for was played.
  const all = () => Object.values(wanted).every((w) => done.has(w));
  for (let fights = 0; ; fights++) {
    const s = await playRun(c, done, Object.values(wanted).join(", "), (s) => s.view === "map" && all());
    if (s.scene === "rogue") break;
    // A map may hide its rest or shop behind several fights.
    assert.ok(fights < 6, `still to play after seven fights: ${Object.values(wanted).filter((w) => !done.has(w))}`);
    log("another fight on the way");
    assert.equal(await winFight(c), "victory", "a later fight was lost");
    await until("CONTINUE on the victory screen back to the run", async () => {
      const t = await c.read("get_state");
      if (t?.scene === "rogue") return true;
      if (t?.state === "victory" && !t.transitioning) await key(c, "enter");
      return false;
    }, 60000);
  }
  const back = await c.read("get_state");
  assert.notEqual(back.current_node_id, won.current_node, "the run stayed on the won fight's node");
  log(`played: ${[...done].join(", ")}`);

  // Back to the hub and to profile 2: it has no run.
  await key(c, "escape");
  await waitState(c, "the hub again", settledIn("stage_select"));
  // Escape leaves the ROGUE tab for the modes, then the hub for the profiles.
  await until("the profile selection again", async () => {
    const s = await c.read("get_state");
    if (s?.scene === "profile_select" && !s.transitioning) return true;
    if (s?.scene === "stage_select" && !s.transitioning) {
      await key(c, "escape");
      await waitState(c, "the hub to answer Escape", (t) => t.scene !== "stage_select" || t.transitioning, 3000)
        .catch(() => null);
    }
    return false;
  }, 60000);
  await key(c, "right");
  await key(c, "enter");
  await waitState(c, "the hub on profile 2", settledIn("stage_select"));
  await until("the ROGUE tab on profile 2", async () => {
    await key(c, "6");
    const u = await c.read("get_ui");
    return u?.view?.includes("ROGUE");
  }, 30000);
  await openRun(c);
  await rogueView(c, "archetype_select", "profile 2's new run (it has none of its own)");
  assert.equal(savedRun(2), null, "profile 2 holds a run");
  assert.ok(savedRun(1), "profile 1's run is gone");
  await c.close();
} catch (e) {
  let text = "";
  try {
    text = readFileSync(folder.crashLog, "utf8");
  } catch {}
  console.error(text.split("\n").filter((l) => !/FRAME-|FLUSH-|STALL/.test(l)).slice(-40).join("\n"));
  throw e;
} finally {
  if (game) await game.stop();
  display?.stop();
  folder.remove();
}
log("rogue journey e2e: ok");
