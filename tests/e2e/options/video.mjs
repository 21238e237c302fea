// The OPTIONS page's VIDEO lists as a player uses them: the hub's OPTIONS,
// its first card (VIDEO) by its number key, the arrow keys to a list's row, ENTER to open it and a
// click on an entry. A size picked from the resolution list resizes the
// window (the captured frame takes its size) and is saved in settings.json;
// the monitor picked from the monitor list is saved as the preference. A
// player's own data folder, so the settings reach the disk and the log
// reaches its crash log.
// Usage: node video.mjs <path to halcyonwarde>
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { decodePNG, run } from "../journeys/lib.mjs";

const [gamePath] = process.argv.slice(2);
if (!gamePath) {
  console.error("usage: node video.mjs <path to halcyonwarde>");
  process.exit(2);
}

const root = mkdtempSync(path.join(os.tmpdir(), "hw-video-e2e-"));
const data = path.join(root, "data", "Halcyonwarde");
mkdirSync(data, { recursive: true });
const read = (name) => {
  const p = path.join(data, name);
  return existsSync(p) ? readFileSync(p, "utf8") : "";
};
const settings = () => {
  try {
    return JSON.parse(read("settings.json"));
  } catch {
    return null; // not written yet, or between the writer's steps
  }
};
const groupItem = (ui, label) => ui.items?.find((i) => i.kind === "group_tab" && i.label === label);
const subTab = (ui, label) => ui.items?.find((i) => i.kind === "sub_tab" && i.label === label);

// The VIDEO page on a reference screen 1920 wide and as high as the window's
// shape makes it: one heading (26 high) over six rows of 52, centred in the
// content between 20 from the top and 178 from the bottom, so row k's card
// starts at 20 + (H - 536) / 2 + 26 + 52k. Its list opens 30 below the
// card's control (9 into the card), in rows of 26, in the column right of
// the page's centre (the list spans at least 995 to 1240 for any width the
// page's texts give the column).
function listRow(frame, row, entry) {
  const H = (1920 * frame.h) / frame.w;
  const card = 20 + (H - 536) / 2 + 26 + 52 * row;
  return { x: 1150 / 1920, y: (card + 9 + 30 + 26 * entry + 13) / H };
}

// Waits, bounded, for a condition over what the game wrote; frames pass meanwhile.
async function until(j, what, cond, ms = 30000) {
  for (const end = Date.now() + ms; Date.now() < end; await j.ticks(5)) {
    const v = cond();
    if (v) return v;
  }
  j.fail(what);
}

// The whole frame at its own size.
async function shot(j) {
  const r = await j.must("screenshot", { max_dim: 4096 });
  return decodePNG(r.result.content.find((x) => x.type === "image").data);
}

// Moves the page's selection from the top row to `row` and opens its list.
async function openList(j, row) {
  for (let i = 0; i < row; i++) await j.key("down");
  await j.key("enter");
  await j.ticks(10);
}

try {
  await run(
    "options_video",
    gamePath,
    async (j) => {
      await j.waitScene("main_menu", "the main menu to show", 300000);
      await j.must("load_profile_fixture", { fixture: "mid" });
      const hub = await j.waitUi("the hub on the fixture profile", (u) => u.scene === "stage_select" && groupItem(u, "OPTIONS"));
      await j.clickItem(groupItem(hub, "OPTIONS"));
      await j.waitUi("a click on OPTIONS to show its cards", (u) => groupItem(u, "OPTIONS")?.focused && subTab(u, "VIDEO"));
      await j.ticks(15);
      await j.key("1");
      await j.waitUi("the 1 key to open the VIDEO card's page", (u) => u.view === "OPTIONS/VIDEO");
      await j.ticks(20);
      const first = await shot(j);
      console.log(`window ${first.w}x${first.h}`);

      // The resolution list (row 1): its first entry, the smallest size.
      await openList(j, 1);
      const logBefore = read("crash.log").length;
      const res = listRow(first, 1, 0);
      await j.click(res.x, res.y);
      const picked = await until(j, "a click on the resolution list's first entry applied no size",
        () => read("crash.log").slice(logBefore).match(/\[RES\] applyResolution: (\d+)x(\d+)/));
      const [w, h] = [Number(picked[1]), Number(picked[2])];
      console.log(`picked ${w}x${h}`);
      j.expect(w !== first.w || h !== first.h, `the first entry is the window's own size ${w}x${h}`);
      let frame = first;
      for (let i = 0; i < 60 && !(frame.w === w && frame.h === h); i++) frame = await shot(j);
      j.expect(frame.w === w && frame.h === h, `the window is ${frame.w}x${frame.h}, not the picked ${w}x${h}`);
      const saved = await until(j, `settings.json never saved ${w}x${h}`,
        () => settings()?.window_width === w && settings()?.window_height === h && settings());
      console.log(`saved window ${saved.window_width}x${saved.window_height}`);

      // The monitor list (row 3, two below the resolution row the pick left
      // selected): its first entry is saved as the preference.
      j.expect(!settings()?.monitor_name, `a monitor was saved before one was picked (${settings()?.monitor_name})`);
      await openList(j, 2);
      const mon = listRow(frame, 3, 0);
      await j.click(mon.x, mon.y);
      const pref = await until(j, "settings.json never saved a monitor preference", () => settings()?.monitor_name && settings());
      console.log(`saved monitor "${pref.monitor_name}" ${pref.monitor_width}x${pref.monitor_height}`);
      const after = await j.ui();
      j.expect(after.view === "OPTIONS/VIDEO", `the pick left the page for ${after.view}`);
    },
    { root, env: { HALCYONWARDE_AGENT: "", HALCYONWARDE_QUIET: "1" }, launcher: [] },
  );
} finally {
  rmSync(root, { recursive: true, force: true });
}
