// A sentinel on campaign level 15, aimed as a player aims it, pins enemies
// and charges its ultimate, which fires while the simulation is frozen. The game plays a player's own profile that
// has the sentinel and every skill of its tree, the ultimate among them.
// Usage: node ultimate.mjs <path to halcyonwarde>
import { playerDataFolder } from "../mcp/common.mjs";
import { run } from "../journeys/lib.mjs";

const [gamePath] = process.argv.slice(2);
if (!gamePath) {
  console.error("usage: node ultimate.mjs <path to halcyonwarde>");
  process.exit(2);
}

const W = 1920, H = 1080;
const levels = Array.from({ length: 15 }, (_, i) => String(i + 1));
const towers = ["pulse", "splash", "beam", "rapid", "missile", "slowing", "poison", "sniper", "sentinel"];
const sentinelSkills = ["dmg", "util", "spd"].flatMap((p) => [1, 2, 3, 4].map((t) => `sentinel_${p}_${t}`));
const folder = playerDataFolder({
  version: 1,
  tutorial_completed: true,
  hero_showcase_completed: true,
  selected_hero: "hero_overture",
  completed_levels: Object.fromEntries(levels.map((l) => [l, true])),
  star_ratings: Object.fromEntries(levels.map((l) => [l, 3])),
  unlocked_towers: Object.fromEntries(towers.map((t) => [t, true])),
  unlocked_skills: { sentinel: [...sentinelSkills, "sentinel_ult"] },
});

await run(
  "sentinel_ultimate",
  gamePath,
  async (j) => {
    await j.waitScene("main_menu", "the main menu to show", 300000);
    await j.key("enter");
    await j.waitScene("profile_select", "the profile selection to follow the main menu's confirm");
    await j.key("enter");
    await j.waitScene("stage_select", "the hub to open on profile 1");
    const tree = (await j.must("get_skills", { tower_id: "sentinel" })).json.towers.sentinel;
    j.expect(tree.some((s) => s.tier === 5), "the sentinel has no ultimate skill");

    // A real run, so the roster and skills are the profile's.
    await j.must("load_level", { level: 15, seed: 42, lives: 999, record_stats: true });
    await j.waitFor("the level to start", (s) => s.scene === "gameplay" && !s.transitioning && s.state === "playing");
    await j.must("start_wave");

    // Where the enemies walk: their places over five seconds of play, inside
    // the field and clear of its edges, where they enter and leave.
    const map = await j.read("get_placement_map");
    const [x0, y0, ww, wh] = map.world_xywh, cell = map.cell_size;
    const inner = (e) =>
      e.x > x0 + 3 * cell && e.x < x0 + ww - 3 * cell && e.y > y0 + 3 * cell && e.y < y0 + wh - 3 * cell;
    const lane = [];
    let since = null;
    for (let end = Date.now() + 120000; Date.now() < end; await j.ticks(5)) {
      const s = await j.read("get_state", { include_enemies: true });
      if (!s) continue;
      for (const e of s.enemies ?? []) if (inner(e)) lane.push({ x: e.x, y: e.y });
      if (lane.length) since ??= s.sim_tick;
      if (lane.length >= 60 && s.sim_tick - since >= 300) break;
    }
    j.expect(lane.length >= 10, `enemies walked too little of the field to aim at (${lane.length} places seen)`);

    // A free cell beside the lane and the point to aim at, as a player picks
    // them: the sentinel's narrow arc laid along the lane, not across it.
    // The reach and the arc are kept inside the tower's own.
    const reach = 180, half = 0.2;
    const along = (c, aim) => {
      const f = Math.atan2(aim.y - c.y, aim.x - c.x);
      return lane.filter((p) => {
        const a = Math.atan2(p.y - c.y, p.x - c.x) - f;
        return Math.hypot(p.x - c.x, p.y - c.y) < reach && Math.abs(Math.atan2(Math.sin(a), Math.cos(a))) < half;
      }).length;
    };
    const plans = [];
    for (let r = 0; r < map.rows; r++)
      for (let c = 0; c < map.cols; c++) {
        if (map.grid[r][c] !== ".") continue;
        const at = { x: x0 + (c + 0.5) * cell, y: y0 + (r + 0.5) * cell };
        const gaps = lane.map((p) => Math.hypot(p.x - at.x, p.y - at.y)), nearest = Math.min(...gaps);
        if (nearest <= 50 || nearest > reach / 2) continue;
        let best = null;
        for (const p of lane.filter((_, i) => gaps[i] > 60 && gaps[i] < reach)) {
          const n = along(at, p);
          if (!best || n > best.n) best = { at, aim: p, n };
        }
        if (best) plans.push(best);
      }
    plans.sort((a, b) => b.n - a.n);
    let placed = null, plan = null, refused = [];
    for (const p of plans.slice(0, 10)) {
      const r = await j.call("place_tower", { tower_id: "sentinel", x: p.at.x, y: p.at.y });
      if (r.ok) {
        placed = r, plan = p;
        break;
      }
      refused.push(r.text);
    }
    j.expect(placed, `no cell beside the lane took a sentinel (${plans.length} cells; ${refused.slice(0, 3).join(" | ")})`);
    const id = Number(placed.text.match(/\(id (\d+)\)/)[1]);
    const tower = async () => (await j.must("inspect_tower", { tower_id: id })).json;
    const first = await tower();
    j.expect(first.ult_unlocked, `the placed sentinel has no ultimate unlocked: ${JSON.stringify(first)}`);
    // Aimed as a player aims: press on it, drag to the point, release there.
    // The cursor stays held at the point past the release: once a hold runs
    // out the pointer is the desktop's own again, and the drag would end there.
    await j.must("mouse_down", { x: plan.at.x / W, y: plan.at.y / H });
    await j.ticks(2);
    await j.must("move_cursor", { x: plan.aim.x / W, y: plan.aim.y / H, ticks: 600 });
    await j.ticks(3);
    await j.must("mouse_up", {});
    await j.ticks(2);
    await j.must("set_time_mode", { mode: "frozen" });

    // Charge the ultimate from pinning. A field left empty gets the next
    // wave, so there is always an enemy to pin. (That firing it lets a held
    // pin go at once the tower's own tests show: the inspection names no pin.)
    let t = await tower();
    for (let i = 0; i < 2000 && !t.ult_ready; i++) {
      if (i % 30 === 0) {
        const s = await j.read("get_state");
        if (!s?.wave_active && !s?.enemy_count) await j.call("start_wave");
      }
      await j.must("step_ticks", { ticks: 300 });
      t = await tower();
    }
    if (!t.ult_ready) {
      // Say where the encounter stood, so a failure shows whether the field had emptied for good.
      const s = await j.read("get_state");
      j.expect(false, `the sentinel never charged its ultimate (charge ${t.ult_charge ?? 0}, state ${s?.state}, wave ${s?.wave}, wave active ${s?.wave_active}, enemies ${s?.enemy_count}, its damage ${t.total_damage}, aimed from (${plan.at.x}, ${plan.at.y}) at (${plan.aim.x.toFixed(0)}, ${plan.aim.y.toFixed(0)}) over ${plan.n} of ${lane.length} places seen)`);
    }

    const fired = await j.must("activate_ultimate", { tower_id: id });
    j.expect(/^ultimate activated on sentinel/.test(fired.text), fired.text);
    t = await tower();
    j.expect(t.ult_active, "the ultimate did not start");
  },
  { waitMs: 60000, root: folder.root, env: folder.env, launcher: [] },
).finally(folder.remove);
