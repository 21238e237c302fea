// The layout walk: every screen the walk reaches, at three window sizes and
// two UI scales, read through the development server's layout check.
// Usage: node walk.mjs <path to halcyonwarde> [--only WxH@S[,WxH@S...]] [--hub] [--shots DIR]
// (--hub: the hub's pages only, for a quick look at them; a 150 % size's
// texts are set beside its 100 % walk's, when that was walked before it)
// Fails on any finding not in known.txt, naming the screen, the text and the
// two rectangles. With --shots it keeps each screen's picture there at the
// window's own size and, per window size and screen, a contact sheet of its
// scales side by side at that size (sheets/WxH/), to be looked at by eye:
// what the check cannot judge, a player still sees, down to its smallest
// and faintest texts.
import { readFileSync, writeFileSync, mkdirSync, existsSync } from "node:fs";
import { spawn } from "node:child_process";
import net from "node:net";
import dgram from "node:dgram";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { playerDataFolder, lightSettings } from "../mcp/common.mjs";
import { startJourney } from "../journeys/lib.mjs";
import { movePointer } from "./xpointer.mjs";
import { stage, markGame, gameDone, lap, summary } from "./timing.mjs";
import { agreeSpeed, startBotTraining, toMultiplayer } from "../lib/multiplayer.mjs";
import { contactSheets } from "./sheets.mjs";
import { readKnown, keyOf } from "./known.mjs";
import { stuckTexts } from "./stuck.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const [gamePath, ...flags] = process.argv.slice(2);
const flag = (name) => {
  const i = flags.indexOf(name);
  return i >= 0 ? flags[i + 1] : undefined;
};
const only = flag("--only");
const shots = flag("--shots");
const hubOnly = flags.includes("--hub");

const tagOf = (w, h, s) => `${w}x${h}@${s}`;
const fileOf = (screen) => screen.replaceAll(/[^A-Za-z0-9_-]+/g, "_");

const sizes = [
  [1280, 720],
  [1920, 1080],
  [2560, 1440],
];
const scales = [100, 150];
const sheets = shots ? contactSheets(shots, sizes, scales, tagOf) : null;

// The offscreen driver's one display is 1024 by 768 and the game fits its
// window into it, so every size would be walked at 1024 by 576: the games
// draw on a display of their own, as large as the largest size. It keeps
// running between games (no reset when the last one leaves), and it has a
// small second screen for the pointer: see awayPointer.
// Its number is named, not left to Xvfb: a server that picks its own
// number takes no lock file, and walks in two network namespaces would both
// take :0 and share its socket file. HW_XVFB_DISPLAYS (say 170-179) names
// the range to try.
async function privateDisplay() {
  const [lo, hi] = (process.env.HW_XVFB_DISPLAYS ?? "300-399").split("-").map(Number);
  for (let n = lo; n <= hi; n++) {
    if (existsSync(`/tmp/.X${n}-lock`)) continue;
    const x = spawn("Xvfb", [`:${n}`, "-screen", "0", "2560x1440x24", "-screen", "1", "320x240x24", "-nolisten", "tcp", "-noreset"],
                    { stdio: "ignore" });
    let failed = null;
    x.on("error", (e) => (failed = e));
    x.on("exit", (code) => (failed ??= new Error(`Xvfb ended with ${code}`)));
    // Ready once its socket answers; a server that ends lost the number to another.
    for (const end = Date.now() + 30000; !failed; ) {
      if (await listens(n)) return { name: `:${n}`, pid: x.pid, stop: () => x.kill() };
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

// The X pointer starts at the games' screen's centre, over every game's
// window, where it would choose the menu row under it: before each game it
// goes to the second screen, away from the games, as a keyboard player's.
async function awayPointer() {
  if (!(await movePointer(display.name, 1))) throw new Error(`the pointer of ${display.name} did not leave the games' screen`);
}
let display = null;

// The width and height of a PNG, from its header.
const pngSize = (b64) => {
  const b = Buffer.from(b64, "base64");
  return [b.readUInt32BE(16), b.readUInt32BE(20)];
};

// The window's size, from a full-size capture, once it is the size named:
// the X server may answer the resize a few frames after the first frame.
async function waitWindowSize(j, w, h) {
  let size = null;
  for (const end = Date.now() + 60000; ; ) {
    const r = await j.call("screenshot", { max_dim: 4096 });
    if (!r.ok && !/frame capture timed out|did not finish the command in time/.test(r.text)) j.fail(`screenshot: ${r.text}`);
    if (r.ok) {
      size = pngSize(r.result.content.find((x) => x.type === "image").data);
      if (size[0] === w && size[1] === h) return;
    }
    if (Date.now() > end) break;
    await j.ticks(10);
  }
  const fitted = readLog(j).match(/Fitted window resolution to monitor: .*/);
  j.fail(`the window is ${size ? size.join("x") : "not captured"}, not ${w}x${h}${fitted ? ` (${fitted[0]})` : ""}`);
}

const readLog = (j) => {
  const file = path.join(j.game.root, "data", "Halcyonwarde", "crash.log");
  return existsSync(file) ? readFileSync(file, "utf8") : j.game.log();
};

const groupItem = (ui, label) => ui.items?.find((i) => i.kind === "group_tab" && i.label === label);

// Each screen's texts at 100 %, by window size and screen: at a larger scale
// the same screen's are set beside them, for texts that stayed their size
// while what holds them grew.
const baseTexts = new Map();

// A screen of the game settled for a few frames, then its layout report
// (and, with --shots, its picture).
function looker(j, tag, report) {
  const seen = new Set();
  const [size, scale] = tag.split("@");
  return async (screen) => {
    lap(j, `to ${screen}`);
    await j.ticks(6);
    const ui = await j.waitUi(`${screen} to report its layout`, (u) => u.layout);
    if (shots) {
      mkdirSync(shots, { recursive: true });
      const r = await j.must("screenshot", { max_dim: 4096 });
      const img = r.result.content.find((x) => x.type === "image");
      const png = path.join(shots, `${tag}-${fileOf(screen)}.png`);
      if (img) {
        writeFileSync(png, Buffer.from(img.data, "base64"));
        sheets.add(screen, fileOf(screen));
      }
    }
    const findings = [...ui.layout.findings];
    if (scale === "100") baseTexts.set(`${size}|${screen}`, ui.layout.texts);
    else if (baseTexts.has(`${size}|${screen}`)) findings.push(...stuckTexts(baseTexts.get(`${size}|${screen}`), ui.layout.texts));
    for (const f of findings) {
      const key = keyOf(screen, f.kind, f.text);
      if (seen.has(key)) continue;
      seen.add(key);
      report.push({ size: tag, screen, ...f, key });
    }
    lap(j, `look at ${screen}`);
    return ui;
  };
}

async function walkOne(gamePath, w, h, scale, report) {
  await awayPointer();
  const j = await startSeat(gamePath, w, h, scale);
  const tag = j.tag;
  const look = looker(j, tag, report);
  let guest = null;
  try {
    await j.waitScene("main_menu", "the main menu to show", 300000);
    await look("main_menu");
    await j.key("enter");
    await j.waitScene("profile_select", "the profile selection to follow the main menu");
    await look("profile_select");
    if (!hubOnly) await walkFilledSlot(j, look);
    else {
      await j.key("escape");
      await j.waitScene("main_menu", "escape to lead back to the main menu");
    }
    await j.must("load_profile_fixture", { fixture: "mid" });
    await j.waitScene("stage_select", "the hub to open on the fixture profile");
    let ui = await j.waitUi("the hub to report its groups", (u) => groupItem(u, "PLAY"));
    const groups = ui.items.filter((i) => i.kind === "group_tab").map((i) => i.label);
    for (const g of groups) {
      await j.clickItem(groupItem(ui, g));
      ui = await j.waitUi(`the ${g} group to open`, (u) => groupItem(u, g)?.focused);
      await j.ticks(15);
      ui = await look(`hub ${g}`);
      const subs = (ui.items ?? []).filter((i) => i.kind === "sub_tab").map((i) => i.label);
      for (const s of subs) {
        // From the group's own landing page each time: its cards lead to the pages.
        await j.clickItem(groupItem(ui, g));
        await j.ticks(15);
        ui = await j.ui();
        const item = ui?.items?.find((i) => i.kind === "sub_tab" && i.label === s);
        if (!item) {
          unreached.push(`${tag} hub ${g} / ${s}`);
          continue;
        }
        await j.clickItem(item);
        await j.ticks(20);
        ui = await look(`hub ${g} / ${s}`);
        if (!ui.view?.endsWith(`/${s}`)) unreached.push(`${tag} hub ${g} / ${s} (shows ${ui.view})`);
        else if (s === "MULTIPLAYER") {
          // V on the lobby: the versus review of the rules and the Core Set.
          await j.key("v");
          await j.ticks(20);
          await look(`hub ${g} / ${s}, versus review`);
          // TRAIN AGAINST BOT: the bot training screen; Escape back to the review.
          await j.key("right");
          await j.key("enter");
          await j.ticks(20);
          await look(`hub ${g} / ${s}, bot training`);
          await j.key("escape");
          await j.ticks(10);
          await j.key("escape");
          await j.ticks(10);
        }
      }
    }
    if (hubOnly) return;
    await walkTraining(j, look);
    await walkVersusReplay(j, look);
    // A level's HUD, then its pause menu.
    await j.must("load_level", { level: 1, seed: 42 });
    await j.waitScene("gameplay", "level 1 to load");
    await pointerOnField(j);
    await j.ticks(30);
    await look("level 1 HUD");
    // The first wave called, its pip lit under the wave title.
    await j.waitFor("level 1's first wave to start", async (s) => s.scene === "gameplay" && (await j.call("start_wave")).ok);
    await j.waitFor("a wave pip to light", (s) => s.enemy_count > 0 && s);
    await pointerOnField(j);
    await look("level 1 HUD, a wave running");
    await j.key("escape");
    await look("pause menu");
    // Its pages, each from a fresh menu: the pointer kept off the rows, where it would choose.
    await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
    for (const [down, page] of [[1, "SETTINGS"], [2, "STATS"], [3, "CONTROLS"]]) {
      for (let i = 0; i < down; i++) await j.key("down");
      await j.key("enter");
      await look(`pause ${page}`);
      await j.key("escape");
      await j.key("escape");
      await j.key("escape");
      await j.waitFor("the pause menu to reopen on its first row", (s) => blocker(s, "pause_menu") && s);
    }
    await j.key("escape");
    await j.waitFor("the pause menu to close", (s) => !blocker(s, "pause_menu") && s);
    await walkHudPages(j, look);
    await walkWaveCards(j, look);
    await walkEndScreen(j, look);
    await walkReplay(j, look);
    await walkSynergyCard(j, look);
    await walkBriefing(j, look);
    await walkAriaOverHud(j, look);
    await walkModeHuds(j, look);
    for (const step of [walkHeroCarousel, walkHeroSkills, walkAriaPicker, walkCoopActivities, walkUpgradeTutorial]) {
      try {
        await step(j, look);
      } catch (e) {
        unreached.push(`${j.tag} ${step.name}: ${e.message.split("\n")[0]}`);
      }
    }
    await walkRun(j, look);
    await walkRunMemory(j, look);
    await walkRunComplete(j, look);
    // The LAN match's guest starts beside the last local matches, on a core
    // the walk leaves idle; the walk's own game then hosts it.
    guest = guestSeat(gamePath, w, h, scale);
    guest.catch(() => {});
    await walkMatches(j, look);
    const meeting = guest;
    guest = null;
    await walkLan(j, meeting, scale, report);
  } catch (e) {
    // The game's data folder goes with it: its log's last lines say why it stopped.
    const tail = readLog(j).split("\n").filter((l) => !/\[(FRAME-STALL|FRAME-PHASE|FLUSH-PHASE)\]/.test(l)).slice(-40);
    const exit = j.game.exited();
    e.message += `\nthe game ${exit ? `exited (${JSON.stringify(exit)})` : "still runs"}; its last lines:\n${tail.join("\n")}`;
    throw e;
  } finally {
    if (guest) await stopSeat(await guest.catch(() => null), "guest");
    await stopSeat(j, "walk");
  }
}

const blocker = (s, id) => s.blockers?.some((b) => b.id === id);

// The HUD's own pages over a running wave, then a tower built by its key and
// a click, chosen by a click: its panel, ARIA's message box over the field,
// then her compact bark over the wave.
// The free cell (with room right of and below it) nearest the point given
// in window fractions, two cells in from the field's edges; null if none.
async function freeCellNear(j, fx, fy) {
  const map = await j.read("get_placement_map");
  const [x0, y0] = map.world_xywh, cell = map.cell_size ?? map.world_xywh[2] / map.cols;
  let at = null, best = Infinity;
  for (let r = 2; r < map.rows - 2; r++)
    for (let c = 2; c < map.cols - 2; c++) {
      if (map.grid[r][c] !== "." || map.grid[r][c + 1] !== "." || map.grid[r + 1][c] !== ".") continue;
      const p = { x: (x0 + (c + 0.5) * cell) / 1920, y: (y0 + (r + 0.5) * cell) / 1080 };
      const d = (p.x - fx) ** 2 + (p.y - fy) ** 2;
      if (d < best) (best = d), (at = p);
    }
  return at;
}

async function walkHudPages(j, look) {
  for (const [key, page] of [["tab", "telemetry"], ["slash", "controls"]]) {
    await j.key(key);
    await j.ticks(10);
    await look(`HUD ${page} page`);
    await j.key(key);
    await j.ticks(10);
  }
  // The level afresh, its first wave running: the pages' keys leave nothing
  // behind that could take the placing click.
  await j.must("load_level", { level: 1, seed: 42 });
  await j.waitFor("level 1 to load for its tower panel", async (s) =>
    s.scene === "gameplay" && !s.transitioning && (await j.call("start_wave")).ok);
  await j.waitFor("level 1's wave to bring enemies for the tower panel", (s) => s.enemy_count > 0 && s);
  // The free cell nearest the field's lower middle, clear of the HUD's corners.
  const at = await freeCellNear(j, 0.45, 0.6);
  if (!at) return void unreached.push(`${j.tag} tower panel (no free cell)`);
  const before = (await j.state()).towers.length;
  await j.key("1");
  // The pointer held over the cell first, where the placement's preview
  // settles, as a player's hovers before the click.
  await j.must("move_cursor", { x: at.x, y: at.y, ticks: 30 });
  await j.ticks(10);
  await j.click(at.x, at.y);
  const placed = await j.waitFor("a tower to be placed", (s) => s.towers.length > before && s, 20000).catch(() => null);
  if (!placed) {
    const st = await j.state();
    return void unreached.push(`${j.tag} tower panel (nothing placed at ${at.x.toFixed(3)},${at.y.toFixed(3)}; ${st.currency} credits, state ${st.state}, blockers ${JSON.stringify(st.blockers ?? [])})`);
  }
  await j.ticks(10);
  await j.click(at.x, at.y);
  await j.must("move_cursor", { x: 0.8, y: 0.3, ticks: 20 });
  await look("tower panel");
  await j.must("set_clean_capture", { enabled: false });
  await j.must("show_transmission", { id: "tutorial_place" });
  await j.ticks(30);
  await look("tower panel, ARIA's message");
  await j.key("escape");
  await j.ticks(5);
  // A combat line over the running wave shows as ARIA's compact bark.
  await j.ticks(30);
  await j.must("show_transmission", { id: "omega_splice" });
  await j.ticks(30);
  await look("ARIA's bark over a wave");
}

// The cards a wave's end and a boss's arrival put over the field: level 1
// held to its clear, its "WAVE n CLEAR" over the field; then level 7 with
// its first five waves called, held until wave 5's Overlord walks in, its
// new-threat card over the alert that names it, then the alert alone once
// the card is read and dismissed.
async function walkWaveCards(j, look) {
  await j.must("load_level", { level: 1, seed: 42, lives: 100000, start_frozen: true });
  await j.waitFor("level 1 to load for its wave clear", async (s) => s.scene === "gameplay" && (await j.call("start_wave")).ok);
  await j.must("advance_until", { condition: "wave_complete", max_ticks: 36000 });
  await j.must("step_ticks", { ticks: 20 });
  await pointerOnField(j);
  await j.ticks(10);
  await look("wave clear card");
  await j.must("load_level", { level: 7, seed: 42, lives: 100000, start_frozen: true });
  await j.waitFor("level 7 to load and take its first wave", async (s) => s.scene === "gameplay" && s.level === 7 && (await j.call("start_wave")).ok);
  for (let i = 0; i < 4; i++) {
    await j.must("step_ticks", { ticks: 2 });
    await j.must("start_wave");
  }
  await j.must("step_ticks", { ticks: 2 });
  let s = await j.state();
  for (let i = 0; i < 60 && !s.enemies_by_type?.boss; i++) {
    await j.must("step_ticks", { ticks: 30 });
    s = await j.state();
  }
  if (!s.enemies_by_type?.boss) {
    await j.must("set_time_mode", { mode: "realtime" });
    return void unreached.push(`${j.tag} boss warning card (no boss by wave ${s.wave})`);
  }
  await j.must("step_ticks", { ticks: 60 });
  await pointerOnField(j);
  await j.ticks(10);
  await look("boss warning card, its new-threat card");
  // The card takes a press after two seconds of its own clock.
  await j.must("set_time_mode", { mode: "realtime" });
  await j.ticks(150);
  await j.key("enter");
  await j.waitFor("Enter to dismiss the new-threat card", (s) => !blocker(s, "enemy_intro") && s, 15000);
  await j.must("set_time_mode", { mode: "frozen" });
  await pointerOnField(j);
  await j.ticks(10);
  await look("boss warning card");
  await j.must("set_time_mode", { mode: "realtime" });
}

// A pulse emitter and a missile launcher built side by side on level 1
// form Barrage Protocol, new to the profile: its discovery card over the
// held field, then Enter goes on.
async function walkSynergyCard(j, look) {
  await j.must("load_level", { level: 1, seed: 42, currency: 5000, lives: 100000 });
  // From a level the load fades out first: the new one is the field without towers, its credits as asked.
  await j.waitFor("level 1 to load for the synergy", (s) =>
    s.scene === "gameplay" && !s.transitioning && s.state === "playing" && s.currency === 5000 && s.towers?.length === 0 && s);
  const map = await j.read("get_placement_map");
  const cell = map.cell_size ?? map.world_xywh[2] / map.cols;
  const at = await freeCellNear(j, 0.45, 0.5);
  if (!at) return void unreached.push(`${j.tag} synergy card (no free cell)`);
  const placed = [];
  for (const [id, dx] of [["pulse", 0], ["missile", 1], ["missile", 2], ["missile", -1], ["missile", -2]]) {
    if (placed.length === 2) break;
    if (placed.length === 1 && id === "pulse") continue;
    const r = await j.call("place_tower", { tower_id: id, x: at.x * 1920 + dx * cell, y: at.y * 1080 });
    if (r.ok) placed.push(id);
    else if (id === "pulse") break;
  }
  if (placed.length < 2) return void unreached.push(`${j.tag} synergy card (placed ${placed.join(", ") || "nothing"})`);
  const shown = await j.waitFor("the synergy's discovery card", (s) => blocker(s, "synergy_badge") && s, 15000).catch(() => null);
  if (!shown) return void unreached.push(`${j.tag} synergy card (no discovery card)`);
  // The pointer held on the field beside the card through the look: let go,
  // the X pointer off the window reads as its corner, on the economy box.
  await j.must("move_cursor", { x: 0.2, y: 0.8, ticks: 240 });
  await j.ticks(90);  // drawn from half a second on, its lines and prompt in
  await look("synergy card");
  await j.key("enter");
  await j.waitFor("Enter to dismiss the synergy card", (s) => !blocker(s, "synergy_badge") && s, 15000);
  // The first synergy's achievement toast gone before the next screens.
  await j.ticks(600);
}

// The pointer left where the hub's last tab was would open the economy
// tooltip over the tower grid: a HUD is looked at with the pointer held on
// the field, long enough for the look.
const pointerOnField = (j) => j.must("move_cursor", { x: 0.5, y: 0.45, ticks: 240 });

// Level 1 played out held, lives enough to outlast every leak, to its
// settled end screen.
async function playHeld(j, extra) {
  await j.must("load_level", { level: 1, seed: 42, lives: 100000, start_frozen: true, ...extra });
  // From a level the load fades out first: the wave starts once it has arrived.
  await j.waitFor("level 1 to load for its end screen", async (s) => s.scene === "gameplay" && (await j.call("start_wave")).ok);
  let s;
  for (let i = 0; i < 6; i++) {
    await j.must("advance_until", { condition: "victory_or_defeat", max_ticks: 36000 });
    s = await j.state();
    if (s.state === "victory" || s.state === "defeat") break;
    if (s.overlay_blocking) await j.must("press_continue");
  }
  await j.must("set_time_mode", { mode: "realtime" });
  await j.waitFor("level 1's end screen to settle", async (s) => {
    if (s.overlay_blocking) await j.must("press_continue");
    return (s.state === "victory" || s.state === "defeat") && !s.overlay_blocking && s;
  });
}

// The victory's end screen: each of its tabs, the overview also scrolled to
// its end, where the run context is.
async function walkEndScreen(j, look) {
  await playHeld(j, { record_stats: false });
  await j.ticks(30);
  for (const tab of ["OVERVIEW", "TOWERS", "TIMELINE", "ZIZIDUES", "PROGRESS"]) {
    if (tab !== "OVERVIEW") await j.key("tab");
    await look(`end screen ${tab}`);
    if (tab !== "OVERVIEW") continue;
    for (let i = 0; i < 8; i++) await j.must("scroll", { x: 0.3, y: 0.6, dy: -5 });
    await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
    await j.ticks(30);
    await look("end screen OVERVIEW, scrolled to its end");
  }
}

// Level 1 played again as a player's run, whose replay is kept; the hub's
// REPLAYS list with it in a row, once its toasts are gone; then that replay
// watched, its badge over the field.
async function walkReplay(j, look) {
  await playHeld(j, { record_stats: true });
  await j.ticks(30);  // the toast slid in
  await look("end screen, an achievement's toast");
  await j.key("escape");
  await j.waitScene("stage_select", "ESC on the end screen to return to the hub");
  await j.ticks(600);
  const isCard = (i) => i && i.h > 0.1;  // a landing card, not the row along the content's top
  const entry = (u) => u.items?.find((i) => i.kind === "sub_tab" && i.label === "REPLAYS");
  let ui = await j.waitUi("the hub to report CODEX", (u) => groupItem(u, "CODEX"));
  await j.clickItem(groupItem(ui, "CODEX"));
  ui = await j.waitUi("CODEX to draw its REPLAYS card", (u) => isCard(entry(u)));
  await j.clickItem(entry(ui));
  await j.waitUi("the REPLAYS page to open", (u) => u.view === "CODEX/REPLAYS");
  await j.ticks(30);  // the page reads its folder on its first update
  await j.key("up");
  await j.ticks(10);
  await look("hub CODEX / REPLAYS, a row");
  await j.key("enter");
  await j.waitFor("ENTER on the REPLAYS row to play its recording", (s) => s.scene === "gameplay" && !s.transitioning && s);
  await pointerOnField(j);
  await j.ticks(30);
  await look("replay HUD");
  // The recording played out to its own end screen.
  await j.must("set_time_mode", { mode: "frozen" });
  for (let i = 0; i < 6; i++) {
    const s = await j.state();
    if (s.state === "victory" || s.state === "defeat") break;
    if (s.overlay_blocking) await j.call("press_continue");
    await j.must("advance_until", { condition: "victory_or_defeat", max_ticks: 36000 });
  }
  await j.must("set_time_mode", { mode: "realtime" });
  await j.waitFor("the replay's end screen to settle", (s) => (s.state === "victory" || s.state === "defeat") && !s.overlay_blocking && s);
  await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
  await j.ticks(60);
  await look("replay end screen");
}

// A level entered through its briefing, the text revealed.
async function walkBriefing(j, look) {
  await j.must("load_level", { level: 2, seed: 7, play_intro: true });
  await throughShowcase(j);
  await j.waitFor("level 2's briefing to show", (s) => s.scene === "gameplay" && !s.transitioning && s.state === "briefing" && s);
  await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
  await j.ticks(240);
  await look("briefing");
}

// Level 2 opens on its new tower's showcase, half a minute of real time
// before the briefing, none of it looked at: it is stepped through held, a
// second at a time, so the briefing opens as it would, and its text is
// revealed in real time.
async function throughShowcase(j) {
  // The end screen left is gameplay too: the new level is the one playing.
  const entered = (s) => s.scene === "gameplay" && !s.transitioning && (s.state === "playing" || s.state === "briefing") && s;
  await j.waitFor("level 2 to load", entered);
  await j.waitFor("the time to be held", async (s) => entered(s) && (await j.call("set_time_mode", { mode: "frozen" })).ok);
  for (let i = 0; i < 120 && (await j.state())?.state !== "briefing"; i++) await j.must("step_ticks", { ticks: 60 });
  await j.must("set_time_mode", { mode: "realtime" });
}

// ARIA over the HUD's controls: her bark while a tower panel stands open
// where the bark would go, the tutorial's card over the tower panel, and
// the ability lesson's card and aiming hint over her ability deck.
async function walkAriaOverHud(j, look) {
  for (const step of [walkPanelUnderBark, walkTutorialCard, walkAbilityLesson]) {
    try {
      await step(j, look);
    } catch (e) {
      unreached.push(`${j.tag} ${step.name}: ${e.message}`);
    }
  }
  // The looks' long pointer hold would outlast them into the next screens
  // and open their hover tooltips: park it in the corner as they expect.
  await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
}

// Level 1 with a wave running: a tower placed right of the field's middle,
// its panel opened below it by a click, where the bark stands; then a combat
// line, shown as the bark.
async function walkPanelUnderBark(j, look) {
  await j.must("load_level", { level: 1, seed: 42, currency: 5000, lives: 100000 });
  await j.waitFor("level 1 to load for the bark", async (s) => s.scene === "gameplay" && !s.transitioning && (await j.call("start_wave")).ok);
  await j.waitFor("level 1's wave to bring enemies", (s) => s.enemy_count > 0 && s);
  await pointerOnField(j);
  const at = await freeCellNear(j, 0.79, 0.49);
  if (!at) return void unreached.push(`${j.tag} tower panel under ARIA's bark (no free cell)`);
  await j.key("1");
  await j.click(at.x, at.y);
  const placed = await j.waitFor("a tower to be placed for the bark", (s) => s.towers.length > 0 && s, 5000).catch(() => null);
  if (!placed) return void unreached.push(`${j.tag} tower panel under ARIA's bark (nothing placed)`);
  await j.ticks(10);
  await j.click(at.x, at.y);
  // Held off the panel and the bark for the look, where no tooltip opens.
  await j.must("move_cursor", { x: 0.3, y: 0.3, ticks: 240 });
  await j.must("set_clean_capture", { enabled: false });
  await j.must("show_transmission", { id: "omega_splice" });
  await j.ticks(30);
  await look("tower panel under ARIA's bark");
}

// The tutorial from the console: ARIA's welcome read and closed, then the
// card of its first step, in its long form (after 7 s).
async function walkTutorialCard(j, look) {
  await j.must("exec_console", { command: "tutorial" });
  await j.waitFor("the tutorial's welcome", (s) => s.scene === "gameplay" && !s.transitioning && s.overlay_blocking && s, 60000);
  for (let i = 0; i < 4 && (await j.state()).overlay_blocking; i++) {
    await j.key("enter");
    await j.ticks(30);
  }
  await j.ticks(420);
  await j.must("move_cursor", { x: 0.6, y: 0.55, ticks: 240 });
  await j.ticks(60);
  await look("tutorial card over the HUD");
}

// The ability lesson from the hub's CODEX / TRAINING list, as its footer
// says: the third row chosen by the arrows, ENTER to practise. Its card
// points at ARIA's deck; then Q and the aiming hint.
async function walkAbilityLesson(j, look) {
  await j.must("load_profile_fixture", { fixture: "mid" });
  await j.waitScene("stage_select", "the hub to open for the ability lesson");
  const ui = await j.waitUi("the hub to report its groups", (u) => groupItem(u, "CODEX"));
  await j.clickItem(groupItem(ui, "CODEX"));
  await j.waitUi("CODEX to open", (u) => u.items?.some((i) => i.kind === "sub_tab" && i.label === "TRAINING"));
  await j.ticks(15);
  await j.clickItem((await j.ui()).items.find((i) => i.kind === "sub_tab" && i.label === "TRAINING"));
  await j.waitUi("the TRAINING list to open", (u) => u.view === "CODEX/TRAINING");
  await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
  await j.ticks(20);
  await j.key("down");  // GROUPS & WAVE CONTROLS
  await j.key("down");  // AIM AN ARIA ABILITY
  await j.key("enter");
  await j.waitFor("PRACTICE to open the ability lesson", (s) => s.scene === "gameplay" && !s.transitioning && s.aria?.length > 0 && s, 60000);
  await j.must("move_cursor", { x: 0.5, y: 0.66, ticks: 480 });
  await j.ticks(60);
  await look("ability lesson card over ARIA's deck");
  await j.key("q");
  await j.ticks(30);
  await look("ability lesson, ARIA's aiming hint over her deck");
}

// The modes' own HUDs, each started from its hub page as a player starts it:
// the page opened by its card, its start button clicked or ENTER pressed, the
// level's opening stepped through held and its briefing read; the
// synesthesia level from a song the player picks. Back to the hub by the
// fixture.
async function walkModeHuds(j, look) {
  // The start buttons the pages draw without reporting them, where they stand
  // at each scale (window fractions); the others start on ENTER.
  const big = j.tag.endsWith("@150");
  for (const [g, sub, name, button, armed, song] of [
    ["PLAY", "GAUNTLET", "gauntlet HUD", big ? { x: 0.856, y: 0.9 } : { x: 0.877, y: 0.904 }],
    // The daily trial's first press arms its start, the button asking to
    // confirm the day's one attempt; the second starts it.
    ["PLAY", "DAILY", "daily HUD", big ? { x: 0.865, y: 0.9 } : { x: 0.896, y: 0.906 }, "hub PLAY / DAILY, its start armed"],
    ["EXPERIMENTAL", "ESCALATION", "escalation HUD"],
    ["EXPERIMENTAL", "MAZE", "maze HUD"],
    // The song in the walk's home folder, the browser's second row after "..".
    ["EXPERIMENTAL", "SYNESTHESIA", "synesthesia HUD", { x: 0.62, y: 0.583 }, null, big ? { x: 0.367, y: 0.194 } : { x: 0.36, y: 0.182 }],
  ]) {
    try {
      await j.must("load_profile_fixture", { fixture: "mid" });
      await j.waitScene("stage_select", `the hub to open for the ${name}`);
      let ui = await j.waitUi("the hub to report its groups", (u) => groupItem(u, g));
      await j.clickItem(groupItem(ui, g));
      await j.waitUi(`the ${g} group to open`, (u) => groupItem(u, g)?.focused);
      await j.ticks(15);
      ui = await j.ui();
      const item = ui?.items?.find((i) => i.kind === "sub_tab" && i.label === sub);
      if (!item) {
        unreached.push(`${j.tag} ${name} (no ${sub} card)`);
        continue;
      }
      await j.clickItem(item);
      await j.waitUi(`the ${sub} page to open`, (u) => u.view?.endsWith(`/${sub}`));
      await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
      await j.ticks(20);
      if (song) {
        // The song's row clicked starts its analysis; its summary and PLAY
        // follow once it is done.
        // The row where the browser draws the song's name; its rows' spacing
        // follows the text size, so the fixed place is only a fallback.
        const row = (await j.ui())?.layout?.texts?.find((t) => /\.wav$/.test(t.text))?.rect;
        const at = row ? { x: (row[0] + row[2] / 2) / 1920, y: (row[1] + row[3] / 2) / 1080 } : song;
        await j.must("move_cursor", { x: at.x, y: at.y, ticks: 5 });
        await j.click(at.x, at.y);
        await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
        await j.waitUi("the song's analysis to show its summary", (u) => u.layout?.texts?.some((t) => t.text === "DIFFICULTY"), 60000);
        await look(`hub ${g} / ${sub}, a song analysed`);
        await j.must("move_cursor", { x: button.x, y: button.y, ticks: 10 });
        await j.click(button.x, button.y);
      } else if (button) {
        await j.must("move_cursor", { x: button.x, y: button.y, ticks: 10 });
        await j.click(button.x, button.y);
        if (armed) {
          await j.ticks(20);
          await look(armed);
          await j.click(button.x, button.y);
        }
      } else await j.key("enter");
      const entered = await j.waitFor(`${sub} to start its level`, (s) => s.scene === "gameplay" && !s.transitioning && s, 60000)
        .catch(() => null);
      if (!entered) {
        unreached.push(`${j.tag} ${name} (${button ? "its start button" : "ENTER"} on ${sub} started nothing)`);
        continue;
      }
      await j.must("set_time_mode", { mode: "frozen" });
      for (let i = 0; i < 120 && (await j.state())?.state !== "briefing" && (await j.state())?.state !== "playing"; i++)
        await j.must("step_ticks", { ticks: 60 });
      await j.must("set_time_mode", { mode: "realtime" });
      for (let i = 0; i < 8; i++) {
        const st = await j.state();
        if (st.state === "playing" && !st.overlay_blocking) break;
        await j.key("enter");
        await j.ticks(20);
      }
      await pointerOnField(j);
      await j.ticks(30);
      await look(name);
      if (sub === "ESCALATION") await walkEscalationPick(j, look);
    } catch (e) {
      unreached.push(`${j.tag} ${name}: ${e.message.split("\n")[0]}`);
    }
  }
  await j.must("load_profile_fixture", { fixture: "mid" });
  await j.waitScene("stage_select", "the hub to open after the modes' HUDs");
  await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
}

// The escalation's picker between waves: wave 1 cleared offers the cards.
// Undefended, its enemies end the run before it clears: towers are built
// beside the route first, up to twelve as the credits buy, then the wave is
// played out held and the picker looked at as it opens.
async function walkEscalationPick(j, look) {
  await j.must("set_time_mode", { mode: "frozen" });
  const map = await j.read("get_placement_map");
  const [x0, y0] = map.world_xywh, cell = map.cell_size ?? map.world_xywh[2] / map.cols;
  const route = (r, c) => map.grid[r]?.[c] !== undefined && map.grid[r][c] !== "." && map.grid[r][c] !== "x";
  let built = 0;
  for (let r = 1; r < map.rows - 1 && built < 12; r++)
    for (let c = 1; c < map.cols - 1 && built < 12; c++) {
      if (map.grid[r][c] !== "." || !(route(r - 1, c) || route(r + 1, c) || route(r, c - 1) || route(r, c + 1))) continue;
      if ((await j.call("place_tower", { tower_id: "pulse", x: x0 + (c + 0.5) * cell, y: y0 + (r + 0.5) * cell })).ok) built++;
    }
  await j.call("start_wave");
  let s;
  for (let i = 0; i < 12; i++) {
    s = await j.state();
    if (blocker(s, "escalation_pick") || s.state === "defeat") break;
    for (const b of s.blockers ?? []) await j.call("resolve_blocker", { id: b.id });
    if (s.blockers?.length) await j.must("step_ticks", { ticks: 2 });
    else await j.must("advance_until", { condition: "wave_complete", max_ticks: 20000 });
  }
  if (!blocker(s, "escalation_pick") || s.state !== "playing")
    unreached.push(`${j.tag} escalation pick (${built} towers; state ${s.state}, wave ${s.wave}, lives ${s.lives}, blockers ${JSON.stringify(s.blockers ?? [])})`);
  else {
    await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
    await look("escalation pick");
  }
  await j.must("set_time_mode", { mode: "realtime" });
}

// A new player's first profile: NEW GAME on the empty first slot opens the
// tutorial, whose pause menu's last row, SKIP TUTORIAL, leads to the hub;
// its Escape back to the profile selection, the slot now filled; Escape
// again to the main menu.
async function walkFilledSlot(j, look) {
  await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
  await j.key("enter");
  await j.waitFor("NEW GAME to open the tutorial", (s) => s.scene === "gameplay" && !s.transitioning && s, 60000);
  for (let i = 0; i < 6 && (await j.state()).overlay_blocking; i++) {
    await j.key("enter");
    await j.ticks(30);
  }
  await j.key("escape");
  await j.waitFor("the tutorial's pause menu", (s) => blocker(s, "pause_menu") && s);
  for (let i = 0; i < 5; i++) await j.key("down");
  await j.key("enter");
  await j.waitScene("stage_select", "SKIP TUTORIAL to lead to the hub", 60000);
  await j.ticks(60);
  await j.key("escape");
  await j.waitScene("profile_select", "Escape on the hub to lead to the profile selection");
  await j.ticks(30);
  await look("profile_select, a filled slot");
  await j.key("escape");
  await j.waitScene("main_menu", "escape to lead back to the main menu");
}

// The first hero's skill tree from the HEROES page's SKILLS button.
async function walkHeroSkills(j, look) {
  await openPage(j, "ARSENAL", "HEROES");
  const skills = j.tag.endsWith("@150") ? { x: 0.689, y: 0.917 } : { x: 0.684, y: 0.912 };
  await j.must("move_cursor", { x: skills.x, y: skills.y, ticks: 10 });
  await j.click(skills.x, skills.y);
  await j.waitUi("SKILLS to open the hero's skill tree", (u) => u.view?.includes("/SKILLS/"));
  await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
  await j.ticks(30);
  await look("hero skills");
  await j.key("escape");
}

// ARIA's ability picker with a row: on the complete profile, Da Capo's
// first tier bought on the ARIA ABILITIES page (its card's key 2), then the
// second combat slot clicked. Back on the walk's profile after.
async function walkAriaPicker(j, look) {
  await j.must("load_profile_fixture", { fixture: "complete" });
  await j.waitScene("stage_select", "the hub to open for ARIA's abilities");
  await openPage(j, "ARSENAL", "UPGRADES");
  await j.key("2");
  let ui = await j.waitUi("the ARIA ABILITIES page to open", (u) => u.view?.endsWith("/ARIA ABILITIES"));
  await j.clickItem(ui.items.find((i) => i.kind === "star_node" && i.label === "star_dc_1"));
  await j.ticks(30);
  ui = await j.ui();
  await j.clickItem(ui.items.find((i) => i.kind === "aria_slot" && i.label === "SLOT 2"));
  await j.waitUi("the slot to open ARIA's ability picker", (u) => u.view?.startsWith("ARIA_PICKER"));
  await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
  await j.ticks(30);
  await look("ARIA ability picker");
  await j.key("escape");
  await j.must("load_profile_fixture", { fixture: "mid" });
  await j.waitScene("stage_select", "the hub to open after ARIA's abilities");
  // The first ability's achievement toast gone before the next screens.
  await j.ticks(600);
}

// A new player's first stage: on a fresh profile, stage 1's briefing read to
// its end and Enter, the hero carousel it opens. Back on the walk's profile
// after.
async function walkHeroCarousel(j, look) {
  await j.must("load_profile_fixture", { fixture: "fresh" });
  await j.waitScene("profile_select", "the fresh profile to open the profile selection");
  await j.must("load_level", { level: 1, seed: 42, play_intro: true });
  await j.waitFor("stage 1's briefing to show", (s) =>
    s.scene === "gameplay" && !s.transitioning && s.mode === "campaign" && s.state === "briefing" && s, 60000);
  await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
  await j.ticks(300);  // its text revealed
  await j.key("enter");
  await j.ticks(60);
  await look("briefing, hero carousel");
  await j.must("load_profile_fixture", { fixture: "mid" });
  await j.waitScene("stage_select", "the hub to open after the hero carousel");
}

// The co-op activities on the complete profile, every operation cleared:
// the host's H, its suite locked, then the Operations Board's left edge
// (the previous cleared operation) and the Weekly Anomaly's locked card,
// each saying so in the status line. Escape back to the lobby, then the
// walk's profile.
async function walkCoopActivities(j, look) {
  await j.must("load_profile_fixture", { fixture: "complete" });
  await j.waitScene("stage_select", "the hub to open for the co-op activities");
  const ui = await j.waitUi("the hub to report its groups", (u) => groupItem(u, "PLAY"));
  await j.clickItem(groupItem(ui, "PLAY"));
  await j.waitUi("the PLAY group to open", (u) => groupItem(u, "PLAY")?.focused);
  await toMultiplayer(j);
  await j.key("h");
  await j.ticks(30);
  const scale = Number(j.tag.split("@")[1]);
  await j.click(lockSuite(scale).x, lockSuite(scale).y);
  const card = (u, title) => u.layout?.texts?.find((t) => t.text === title)?.ground;
  const shown = await j.waitUi("the suite to lead to the activities", (u) => /activity/.test(lobbyStatus(u)) && card(u, "OPERATIONS BOARD"));
  for (const [title, across, status, name] of [
    ["OPERATIONS BOARD", 0.1, /^Replay selected/, "Operations Board, an operation chosen"],
    ["WEEKLY ANOMALY", 0.5, /UNLOCKS AFTER THE CAMPAIGN/, "Weekly Anomaly, its lock"],
  ]) {
    const g = card(shown, title);
    await j.click((g[0] + across * g[2]) / 1920, (g[1] + g[3] / 2) / 1080);
    await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
    await j.waitUi(`${title} to answer in the status line`, (u) => status.test(lobbyStatus(u)));
    await j.ticks(10);
    await look(`hub PLAY / MULTIPLAYER, ${name}`);
  }
  await j.key("escape");
  await j.ticks(20);
  await j.must("load_profile_fixture", { fixture: "mid" });
  await j.waitScene("stage_select", "the hub to open after the co-op activities");
}

// The upgrade tutorials as a player meets them: stage 3 won on the walk's
// profile, whose heroes have no skill yet, announces the hero skills; the
// end screen's MENU leads to the hub's HEROES page, its spotlight on SKILLS,
// then SKILLS opens the tree with the node to buy. Back on the walk's
// profile after.
async function walkUpgradeTutorial(j, look) {
  await playHeld(j, { level: 3, record_stats: true });
  await j.ticks(30);
  await j.key("enter");  // MENU
  await j.waitScene("stage_select", "MENU to lead to the hub's upgrade tutorial", 60000);
  await j.waitUi("the hero skills tutorial to open HEROES", (u) => u.view === "ARSENAL/HEROES");
  await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
  await j.ticks(60);
  await look("upgrade tutorial, its SKILLS spotlight");
  const skills = j.tag.endsWith("@150") ? { x: 0.689, y: 0.917 } : { x: 0.684, y: 0.912 };
  await j.must("move_cursor", { x: skills.x, y: skills.y, ticks: 10 });
  await j.click(skills.x, skills.y);
  await j.waitUi("SKILLS to open the hero's skill tree", (u) => u.view?.includes("/SKILLS/"));
  await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
  await j.ticks(60);
  await look("upgrade tutorial, the node to buy");
  await j.key("escape");
  await j.must("load_profile_fixture", { fixture: "mid" });
  await j.waitScene("stage_select", "the hub to open after the upgrade tutorial");
  // The stage's achievement toasts gone before the next screens.
  await j.ticks(600);
}

// A hub page by its group's landing card.
async function openPage(j, g, sub) {
  let ui = await j.waitUi("the hub to report its groups", (u) => groupItem(u, g));
  await j.clickItem(groupItem(ui, g));
  ui = await j.waitUi(`the ${g} group to show its ${sub} card`, (u) => u.items?.some((i) => i.kind === "sub_tab" && i.label === sub));
  await j.ticks(15);
  await j.clickItem((await j.ui()).items.find((i) => i.kind === "sub_tab" && i.label === sub));
  await j.waitUi(`the ${sub} page to open`, (u) => u.view?.endsWith(`/${sub}`));
  await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
  await j.ticks(20);
}

// The roguelike run's screens, each staged by the console.
async function walkRun(j, look) {
  const staged = async (scenario, view, archetype) => {
    await j.must("exec_console", { command: `rogue ${scenario} ${archetype}` });
    return j.waitFor(`the run's ${view} to show`, (s) => s.scene === "rogue" && s.view === view && !s.transitioning && s);
  };
  for (const [scenario, view, name = view, archetype = "overture"] of [
    ["archetypes", "archetype_select"],
    ["starter", "starter_draft"],
    ["map", "map"],
    ["inventory", "map", "inventory"],
    ["precombat", "pre_combat"],
    ["results", "post_combat"],
    ["reward", "post_combat_reward"],
    ["draft", "draft"],
    ["mutation", "mutation_draft"],
    // The mutation draft's first step, the tower it mutates picked from the build.
    ["mutation_pick", "mutation_draft", "mutation_draft, its tower pick"],
    // Staccato's draft offers a tower whose pick enables a synergy.
    ["draft", "draft", "draft, a pick that enables a synergy", "staccato"],
    ["shop", "shop"],
    ["rest", "rest"],
    ["event", "event"],
  ]) {
    await staged(scenario, view, archetype);
    await j.ticks(30);  // its fade in done: the picture as a player reads it
    await look(`run ${name}`);
  }
  // The hub's ROGUE tab with the run active: its RESUME and ABANDON buttons.
  await j.must("exec_console", { command: "rogue hub" });
  await j.waitScene("stage_select", "the hub to open on the run");
  await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
  await j.ticks(30);
  await look("hub ROGUE, a run active");
}

// A run's first ARIA memory: an upgrade draft's pick leads to the map, where
// the archetype's story event opens, whose choice recovers the memory; then
// the inventory holding its card; then the card between acts. Back to the
// hub's ROGUE tab after, as the walk of the run leaves it.
async function walkRunMemory(j, look) {
  await j.must("exec_console", { command: "rogue draft overture" });
  await j.waitFor("the run's upgrade draft to show", (s) => s.scene === "rogue" && s.view === "draft" && !s.transitioning && s);
  await j.must("rogue_choose", { index: 1 });
  await j.waitFor("the story event to follow the draft pick", (s) => s.scene === "rogue" && s.view === "event" && !s.transitioning && s);
  await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
  await j.ticks(30);
  await look("run story event");
  await j.must("rogue_choose", { index: 1 });
  await j.must("exec_console", { command: "rogue inventory overture" });
  await j.waitFor("the run's inventory to show", (s) => s.scene === "rogue" && s.view === "map" && !s.transitioning && s);
  await j.ticks(30);
  await look("run inventory, a memory recovered");
  // The card between acts, its lines all shown.
  await j.must("exec_console", { command: "rogue act overture" });
  await j.waitFor("the run's act card to show", (s) => s.scene === "rogue" && s.view === "act_transition" && !s.transitioning && s);
  await j.ticks(180);
  await look("run act card");
  await j.must("exec_console", { command: "rogue hub" });
  await j.waitScene("stage_select", "the hub to open on the run");
}

// A won run's summary, staged by the console, its mastery and shards shown.
async function walkRunComplete(j, look) {
  await j.must("exec_console", { command: "rogue complete overture" });
  await j.waitFor("the run's summary to show", (s) => s.scene === "rogue" && s.view === "run_complete" && !s.transitioning && s);
  await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
  await j.ticks(60);
  await look("run complete");
  await j.must("exec_console", { command: "rogue hub" });
  await j.waitScene("stage_select", "the hub to open after the run's summary");
}

// Bot training from the hub's MULTIPLAYER card, as a player starts it: its
// HUD over the lockstep match and its match menu; LEAVE MATCH back to the hub.
async function walkTraining(j, look) {
  // The hub was left on its last group, where 7 opens no MULTIPLAYER page.
  const ui = await j.waitUi("the hub to report its groups", (u) => groupItem(u, "PLAY"));
  await j.clickItem(groupItem(ui, "PLAY"));
  await j.waitUi("the PLAY group to open", (u) => groupItem(u, "PLAY")?.focused);
  await toMultiplayer(j);
  await startBotTraining(j);
  await pointerOnField(j);
  await j.ticks(30);
  await look("bot training HUD");
  await j.key("escape");
  await j.waitUi("Escape to open the training match menu", (u) => u.view === "MATCH MENU");
  const menu = await look("bot training match menu");
  await j.clickItem(menu.items?.find((i) => i.label === "LEAVE MATCH"));
  await j.waitScene("stage_select", "LEAVE MATCH to go back to the hub", 60000);
}

// The recording the training match left, watched from CODEX / REPLAYS: its
// row chosen, ENTER opens the versus viewer; the first look as it plays,
// the second at its outcome at 8x; Escape back to the page.
async function walkVersusReplay(j, look) {
  await openPage(j, "CODEX", "REPLAYS");
  await j.ticks(30);  // the page reads its folder on its first update
  await j.key("up");
  await j.ticks(10);
  await j.key("enter");
  await j.waitScene("versus_replay", "ENTER on the training's recording to open the versus viewer", 60000);
  await j.waitUi("the recording to be verified", (u) => u.view && u.view !== "LOADING RECORDING", 120000);
  await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
  await j.ticks(30);
  await look("versus replay viewer");
  await j.key("4");
  await j.waitUi("the recording to play to its outcome", (u) => u.view !== "PLAYING", 120000);
  await j.ticks(30);
  await look("versus replay viewer, its outcome");
  await j.key("escape");
  await j.waitScene("stage_select", "Escape on the viewer to lead back to the hub", 60000);
}

// The co-op HUD, the versus HUD against the bot (two arenas) and its match menu.
async function walkMatches(j, look) {
  await j.must("load_level", { level: 1, mode: "coop", seed: 7 });
  await j.waitFor("the co-op operation to load", (s) => s.scene === "gameplay" && s.coop && !s.transitioning && s);
  await pointerOnField(j);
  await j.ticks(30);
  await look("co-op HUD");
  await j.key("escape");
  await look("co-op pause menu");
  // An undefended operation, one life, played out to its end screen's co-op card.
  await j.must("load_level", { level: 1, mode: "coop", seed: 7, lives: 1 });
  await j.waitFor("the co-op operation to reach play", async (s) => {
    if (s.scene !== "gameplay" || s.transitioning || !s.coop) return false;
    if (s.overlay_blocking || s.state === "briefing") await j.key("enter");
    return s.state === "playing" && !s.overlay_blocking && s;
  }, 60000);
  await j.must("set_time_mode", { mode: "frozen" });
  for (let i = 0; i < 40; i++) {
    const e = await j.state();
    if (e.state === "victory" || e.state === "defeat") break;
    for (const b of e.blockers ?? []) if (b.id !== "endscreen") await j.call("resolve_blocker", { id: b.id });
    if (e.overlay_blocking) await j.call("press_continue");
    else if ((e.state === "playing" || e.state === "wave_complete") && !e.wave_active) await j.call("start_wave");
    await j.must("advance_until", { condition: "victory_or_defeat", max_ticks: 1800 });
  }
  await j.must("set_time_mode", { mode: "realtime" });
  await j.waitFor("the co-op end screen's card", (s) => s.coop?.result_card && s, 30000);
  await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
  await j.ticks(60);
  await look("co-op end screen");
  await j.must("load_level", { level: 200, mode: "versus", seed: 7 });
  await j.waitFor("the bot match to start ticking", (s) => s.scene === "gameplay" && !s.transitioning && s.sim_tick > 30 && s, 120000);
  await pointerOnField(j);
  await j.ticks(30);
  await look("versus HUD");
  await j.key("escape");
  await j.waitFor("the match menu to open", (s) => blocker(s, "pause_menu") && s);
  await look("versus match menu");
}


// ---- The guest's side of a LAN match. The walk's own game hosts, and a
// second game at the walk's size joins it in the hub's MULTIPLAYER lobby by
// the address and join code the host shows, as the LAN journeys do: each
// side's versus HUD, the guest's match menu and both end screens; then each
// side's co-op HUD.
// The walk's games announce and look for hosts on a discovery port of the
// walk's own, which the walk holds: no LAN journey beside it hears them or is
// heard, and the guest types the address.
let discoveryPort = 0;
async function holdDiscoveryPort() {
  const socket = dgram.createSocket({ type: "udp4", reuseAddr: false });
  await new Promise((resolve, reject) => {
    socket.once("error", reject);
    socket.bind(0, "127.0.0.1", resolve);
  });
  socket.unref();
  discoveryPort = socket.address().port;
  return socket;
}

// The daily trial held on one day, whose draw puts the two longest
// descriptions on three cards: the DAILY page's findings do not follow the calendar.
const dailyDate = "2027-01-01";

// A song a player could pick on the SYNESTHESIA page, in the walk's home
// folder where its browser opens: 24 s of 16-bit mono PCM at 22050 Hz, a
// kick on every beat at 120 BPM over an A minor chord.
const songName = "pulse.wav";
function songBytes() {
  const rate = 22050, n = rate * 24;
  const b = Buffer.alloc(44 + 2 * n);
  b.write("RIFF", 0);
  b.writeUInt32LE(36 + 2 * n, 4);
  b.write("WAVEfmt ", 8);
  b.writeUInt32LE(16, 16);
  b.writeUInt16LE(1, 20);
  b.writeUInt16LE(1, 22);
  b.writeUInt32LE(rate, 24);
  b.writeUInt32LE(2 * rate, 28);
  b.writeUInt16LE(2, 32);
  b.writeUInt16LE(16, 34);
  b.write("data", 36);
  b.writeUInt32LE(2 * n, 40);
  for (let i = 0; i < n; i++) {
    const t = i / rate, beat = t % 0.5;
    const kick = Math.exp(-beat * 30) * Math.sin(2 * Math.PI * (50 + 100 * Math.exp(-beat * 40)) * beat);
    const chord = [220, 261.63, 329.63].reduce((a, f) => a + Math.sin(2 * Math.PI * f * t), 0) / 3;
    b.writeInt16LE(Math.round(32767 * (0.6 * kick + 0.25 * chord)), 44 + 2 * i);
  }
  return b;
}

// A game at the walk's size on a player's data folder of its own, once its
// window is that size: the walk looks at the size it names, or at nothing.
// One that never gets there is stopped.
async function startSeat(gamePath, w, h, scale) {
  const folder = playerDataFolder();
  const settings = { ...lightSettings, window_width: w, window_height: h, window_scale: 1, ui_scale: scale };
  writeFileSync(path.join(folder.root, "data", "Halcyonwarde", "settings.json"), JSON.stringify(settings));
  mkdirSync(path.join(folder.root, "home"), { recursive: true });
  writeFileSync(path.join(folder.root, "home", songName), songBytes());
  // The X driver by name: without it SDL would fall back to the offscreen
  // driver when the display cannot be reached, and walk its 1024 by 576.
  // Two renderer threads a game: Mesa's software renderer otherwise starts
  // one per core (four at most here), and two games on CI's two cores would
  // run eight.
  const env = { ...folder.env, DISPLAY: display.name, SDL_VIDEODRIVER: "x11", HALCYONWARDE_LAN_DISCOVERY_PORT: String(discoveryPort),
                HALCYONWARDE_DAILY_DATE: dailyDate, LP_NUM_THREADS: "2" };
  let j;
  try {
    j = await startJourney(gamePath, { root: folder.root, env, probePort: true, startMs: 180000, waitMs: 60000 });
  } catch (e) {
    folder.remove();
    throw e;
  }
  j.tag = tagOf(w, h, scale);
  markGame(j);
  j.folder = folder;
  try {
    await waitWindowSize(j, w, h);
  } catch (e) {
    await j.stop();
    folder.remove();
    throw e;
  }
  return j;
}

const lobbyStatus = (ui) => ui.items?.find((i) => i.kind === "status")?.label ?? "";
const labelled = (ui, re) => ui.items?.find((i) => re.test(i.label ?? ""));
// The suite's LOCK SUITE & CONTINUE, reported as no item: where it is at each
// scale (a larger text scale moves the page's content row down by three lines'
// growth, and the suite cards above the button deepen with their lines).
const lockSuite = (scale) => ({ x: 0.4745, y: scale > 100 ? 0.394 : 0.321 });

// The guest's J, its Command Suite locked, the address and the code typed in;
// look, when given, sees the keypad with the whole code before it is sent.
async function joinTyped(guest, address, code, scale, look) {
  await guest.key("j");
  await guest.ticks(30);
  await guest.click(lockSuite(scale).x, lockSuite(scale).y);
  let ui = await guest.waitUi("the suite to lead to the address entry",
    (u) => /enter host address|LAN search unavailable/i.test(lobbyStatus(u)) || labelled(u, /ENTER IP MANUALLY/));
  if (labelled(ui, /ENTER IP MANUALLY/) && !/enter host address/i.test(lobbyStatus(ui))) await guest.clickItem(labelled(ui, /ENTER IP MANUALLY/));
  await guest.must("type_text", { text: address });
  await guest.ticks(5);
  await guest.key("enter");
  await guest.waitUi("the address to ask for the join code", (u) => /join code/i.test(lobbyStatus(u)));
  await guest.must("type_text", { text: code });
  await guest.ticks(5);
  if (look) await look();
  await guest.key("enter");
}

const hostedOn = (ui) => lobbyStatus(ui).match(/Hosting on ([\d.]+:\d+) \S+ join code (\d{6})/);
const inMatch = (s) => s.scene === "gameplay" && !s.transitioning && s;

async function walkLan(host, meeting, scale, report) {
  try {
    // The host's way to its lobby while the guest may still be starting.
    await leaveToMultiplayer(host);
    const guest = await meeting;
    const seats = [host, guest];
    const lookHost = looker(host, host.tag, report), lookGuest = looker(guest, guest.tag, report);
    // Versus: the host's HOST LAN MATCH on the versus review.
    await host.key("v");
    await host.ticks(10);
    await host.key("enter");
    const [, address, code] = hostedOn(await host.waitUi("the host to show its address and join code", hostedOn));
    await joinTyped(guest, address, code, scale);
    for (const j of seats) await j.waitFor("both seats to enter the versus match", inMatch, 120000);
    await host.waitFor("the LAN match to tick", (s) => s.sim_tick > 60 && s, 120000);
    for (const j of seats) await pointerOnField(j);
    await lookHost("versus HUD, the LAN host");
    await lookGuest("versus HUD, the guest");
    await guest.key("escape");
    await guest.waitFor("the guest's match menu to open", (s) => blocker(s, "pause_menu") && s);
    await lookGuest("versus match menu, the guest");
    // LEAVE MATCH from the guest: the host wins, the guest loses.
    await guest.key("down");
    await guest.key("enter");
    for (const j of seats) {
      await j.waitFor("each seat's end screen", (s) => (s.state === "victory" || s.state === "defeat") && s, 60000);
      await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
      await j.ticks(60);
    }
    await lookHost("versus end screen, the LAN host");
    await lookGuest("versus end screen, the guest");
    for (const j of seats) {
      await j.key("enter");  // LEAVE MATCH
      await j.waitScene("stage_select", "the end screen to lead to the hub", 60000);
      await j.ticks(30);
      if ((await j.ui()).view !== "PLAY/MULTIPLAYER") await toMultiplayer(j);
    }
    // Co-op: the host's H, its suite locked, the co-op campaign; each step of
    // the lobby looked at on its way, and the guest's keypad with the code.
    await host.key("h");
    await host.ticks(30);
    await lookHost("hub PLAY / MULTIPLAYER, Command Suite");
    await host.click(lockSuite(scale).x, lockSuite(scale).y);
    await host.waitUi("the host to offer the co-op activities", (u) => /activity/.test(lobbyStatus(u)));
    await lookHost("hub PLAY / MULTIPLAYER, activity");
    await host.click(0.544, 0.136);  // CAMPAIGN
    const [, coAddress, coCode] = hostedOn(await host.waitUi("the co-op host to show its join code", hostedOn));
    await lookHost("hub PLAY / MULTIPLAYER, hosting");
    await joinTyped(guest, coAddress, coCode, scale, () => lookGuest("hub PLAY / MULTIPLAYER, join code, the guest"));
    for (const j of seats) await j.waitFor("both seats to enter the co-op match", inMatch, 120000);
    for (const j of seats)
      for (let i = 0; i < 6 && (await j.state()).state === "briefing"; i++) {
        await j.key("enter");
        await j.ticks(5);
      }
    for (const j of seats) await j.waitFor("both seats to leave the briefing", (s) => s.state === "playing" && s, 30000);
    for (const j of seats) await pointerOnField(j);
    await lookHost("co-op HUD, the LAN host");
    await lookGuest("co-op HUD, the guest");
    // The operation left undefended to its end, each side's end screen with its card.
    await playCoopOut(host, guest);
    for (const j of seats) {
      await j.waitFor("each seat's co-op end screen card", (s) => s.coop?.result_card && s, 120000);
      await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
      await j.ticks(60);
    }
    await lookHost("co-op end screen, the LAN host");
    await lookGuest("co-op end screen, the guest");
    // The guest's R votes to retry: its button reads its vote, the host's
    // its partner's offer to agree to.
    await guest.key("r");
    for (const j of seats) await j.ticks(60);
    await lookHost("co-op end screen, the guest's vote, the LAN host");
    await lookGuest("co-op end screen, its vote cast, the guest");
  } catch (e) {
    unreached.push(`${host.tag} the guest's side: ${e.message}`);
  } finally {
    await stopSeat(await meeting.catch(() => null), "guest");
  }
}

// A LAN co-op operation played out with no tower built, in real time (the
// development server steers no networked match): at the fastest speed both
// seats agree to, each wave asked for by both, as a wave starts once both
// are ready; a card that holds a seat confirmed.
async function playCoopOut(host, guest) {
  await agreeSpeed(host, guest);
  const end = Date.now() + 600000;
  for (let s = await host.state(); s.state !== "victory" && s.state !== "defeat"; s = await host.state()) {
    if (Date.now() > end) host.fail(`the undefended co-op operation did not end in 10 minutes (wave ${s.wave}, lives ${s.lives})`);
    // No key once the last life is gone: the end screen follows its delay
    // with the state still playing, and a key landing on it would leave
    // (Enter) or vote for a retry (Space).
    if (!(s.lives > 0)) {
      await host.ticks(30);
      continue;
    }
    for (const j of [host, guest]) {
      const e = await j.state();
      if (e.overlay_blocking && e.state !== "victory" && e.state !== "defeat" && !blocker(e, "endscreen")) await j.key("enter");
    }
    // Only with the field empty, as the last life may go while enemies walk.
    if ((s.state === "playing" || s.state === "wave_complete") && !s.wave_active && !(s.enemy_count > 0)) {
      await host.key("space");
      await guest.key("space");
    }
    await host.ticks(30);
  }
}

// The guest's seat, on its MULTIPLAYER page.
async function guestSeat(gamePath, w, h, scale) {
  await awayPointer();
  const guest = await startSeat(gamePath, w, h, scale);
  try {
    await toMultiplayer(guest);
  } catch (e) {
    await stopSeat(guest, "guest");
    throw e;
  }
  return guest;
}

async function stopSeat(j, role) {
  if (!j) return;
  gameDone(j, role);
  await j.stop();
  j.folder.remove();
}

// From the local versus match's menu, where the walk's matches end: LEAVE
// MATCH to the hub (on the page it left last), its PLAY group, then MULTIPLAYER.
async function leaveToMultiplayer(j) {
  await j.key("down");
  await j.key("enter");
  await j.waitScene("stage_select", "LEAVE MATCH to lead to the hub", 60000);
  const ui = await j.waitUi("the hub to report its groups", (u) => groupItem(u, "PLAY"));
  await j.clickItem(groupItem(ui, "PLAY"));
  await j.waitUi("the PLAY group to open", (u) => groupItem(u, "PLAY")?.focused);
  await toMultiplayer(j);
}



const walkStart = Date.now();
display = await privateDisplay();
const discovery = await holdDiscoveryPort();
const report = [];
const stopped = [];
const unreached = [];
for (const [w, h] of sizes)
  for (const s of scales) {
    if (only && !only.split(",").includes(`${w}x${h}@${s}`)) continue;
    try {
      await stage(tagOf(w, h, s), "walk", () => walkOne(gamePath, w, h, s, report));
    } catch (e) {
      console.log(`WALK ${w}x${h}@${s} stopped: ${e.message}`);
      stopped.push(`${w}x${h}@${s}`);
    }
  }
const xvfbPid = display.pid;
if (shots) await stage("all", "sheets", () => sheets.finish());
summary(xvfbPid, walkStart);
display.stop();
discovery.close();
const known = readKnown(path.join(here, "known.txt"));
const fresh = report.filter((f) => !known(f));
const r = (a) => `(${a.map((v) => Math.round(v)).join(",")})`;
for (const f of report)
  console.log(
    `${known(f) ? "known" : "FINDING"} ${f.size} ${f.screen}: ${f.kind} "${f.text}" ${r(f.text_rect)} against ${f.other === "panel" || f.other === "screen" || f.other === "clip" ? f.other : `"${f.other}"`} ${r(f.other_rect)}`,
  );
for (const u of unreached) console.log(`UNREACHED ${u}`);
console.log(`${report.length} findings, ${fresh.length} not known`);
process.exit(fresh.length > 0 || stopped.length > 0 ? 1 : 0);
