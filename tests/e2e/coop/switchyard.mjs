// An unconnected co-op encounter of the Switchyard (operation 4) as one
// player sees it: the co-op HUD strip over the battlefield, the routes
// panel opened with its key, a route previewed and confirmed with clicks
// (the panel holds the pointer meanwhile), then the waves let
// through to the end screen in frozen steps, whose co-op card must show.
// Every wait is a bounded poll.
// Usage: node switchyard.mjs <path to halcyonwarde>
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { decodePNG, describe, run } from "../journeys/lib.mjs";

const [gamePath] = process.argv.slice(2);
if (!gamePath) {
  console.error("usage: node switchyard.mjs <path to halcyonwarde>");
  process.exit(2);
}
const shotDir = process.env.HW_JOURNEY_SHOTS ?? path.join(path.dirname(path.resolve(gamePath)), "journey-shots");

async function shot(j, name) {
  const r = await j.must("screenshot", { max_dim: 1280 });
  const data = r.result.content.find((x) => x.type === "image").data;
  mkdirSync(shotDir, { recursive: true });
  writeFileSync(path.join(shotDir, `coop_${name}.png`), Buffer.from(data, "base64"));
  return decodePNG(data);
}

// Pixels of the seat colours (cyan P1, magenta P2) in the co-op HUD strip: its
// seat halves, at the strip's place in the 1920x1080 reference layout. The
// strip is opaque, so the music's backdrop (violet, and moving) never counts;
// the text is thin, so a pixel counts by its hue rather than full saturation.
function seatColourPixels(f) {
  const x0 = Math.floor((740 / 1920) * f.w), xm = Math.floor((1100 / 1920) * f.w), x1 = Math.floor((1460 / 1920) * f.w);
  const y0 = Math.floor((78 / 1080) * f.h), y1 = Math.floor((226 / 1080) * f.h);
  let cyan = 0, magenta = 0;
  for (let y = y0; y < y1; y++)
    for (let x = x0; x < x1; x++) {
      const [r, g, b] = f.px(x, y);
      if (x < xm && g > 100 && g > r + 60 && b > r + 60 && Math.abs(g - b) < 48) cyan++;
      if (x >= xm && r > 100 && r > g + 60 && b > g + 60 && Math.abs(r - b) < 48) magenta++;
    }
  return { cyan, magenta };
}

await run("coop_switchyard", gamePath, async (j) => {
  await j.waitScene("main_menu", "the main menu to show", 300000);
  await j.must("load_level", { level: 4, mode: "coop", seed: 7, lives: 3 });
  let s = await j.waitFor("the Switchyard to start", (s) => s.scene === "gameplay" && s.coop && !s.transitioning && s, 60000);
  j.expect(s.level === 4 && s.coop?.operation === 4, `load_level coop 4 opened ${describe(s)}, operation ${s.coop?.operation}`);
  s = await j.waitFor("the operation to reach play", async (s) => {
    if (s.overlay_blocking || s.state === "briefing") await j.key("enter");
    return s.state === "playing" && !s.overlay_blocking && s;
  }, 60000);
  await j.ticks(30);

  const hud = seatColourPixels(await shot(j, "hud"));
  j.expect(hud.cyan > 40 && hud.magenta > 40, `the co-op HUD shows no seat colours (cyan ${hud.cyan}, magenta ${hud.magenta})`);

  // The routes panel: O opens it, its first route card previews, TAB twice reaches CONFIRM.
  const before = s.coop.switchyard;
  j.expect(before && !before.panel_open, `the routes panel was open before its key (${JSON.stringify(before)})`);
  await j.key("o");
  s = await j.waitFor("O to open the routes panel", (s) => s.coop?.switchyard?.panel_open && s, 10000);
  await shot(j, "panel");
  // The panel fills the screen: the North box card, then CONFIRM ROUTE at the foot.
  await j.click(500 / 1024, 95 / 576);
  await j.ticks(4);
  await j.click(171 / 1024, 559 / 576);
  s = await j.waitFor("CONFIRM to spend a routing charge on the new route", (s) => {
    const y = s.coop?.switchyard;
    return y && y.gate_revisions.some((r, i) => r !== before.gate_revisions[i]) && s;
  }, 10000);
  const after = s.coop.switchyard;
  j.expect(after.charges[0] === before.charges[0] - 1, `the Architect's charges went from ${before.charges[0]} to ${after.charges[0]}`);
  j.expect(after.choices.some((c, i) => c !== before.choices[i]), `the gate kept its route (${after.choices})`);
  if (s.coop.switchyard.panel_open) await j.click(853 / 1024, 559 / 576);  // BATTLEFIELD
  s = await j.waitFor("BATTLEFIELD to close the routes panel", (s) => s.coop?.switchyard && !s.coop.switchyard.panel_open && s, 10000);
  j.expect(s.state === "playing", `closing the routes panel left the encounter ${s.state}`);

  // Nothing built: the waves, started by the server for both seats, reach the
  // core. The simulation runs in batches of frozen steps: at the frame rate of a
  // loaded software renderer real time would take minutes to play them.
  await j.must("set_time_mode", { mode: "frozen" });
  let end = null;
  for (let i = 0; i < 40 && !end; i++) {
    const e = await j.state();
    if (e?.state === "victory" || e?.state === "defeat") {
      end = e;
      break;
    }
    for (const b of e?.blockers ?? []) if (b.id !== "endscreen") await j.call("resolve_blocker", { id: b.id });
    if (e?.overlay_blocking) await j.call("press_continue");
    else if ((e?.state === "playing" || e?.state === "wave_complete") && !e.wave_active) await j.call("start_wave");
    await j.must("advance_until", { condition: "victory_or_defeat", max_ticks: 1800 });
  }
  await j.must("set_time_mode", { mode: "realtime" });
  j.expect(end, `the undefended operation did not end (the game shows ${describe(await j.state())})`);
  j.expect(end.state === "defeat", `an undefended operation ended in ${end.state}`);
  const card = await j.waitFor("the end screen's co-op card", (s) => s.coop?.result_card && s, 30000);
  await j.ticks(60);
  await shot(j, "end");
  const c = card.coop.result_card;
  console.log(`co-op card: ${c.title} / ${c.status} / ${c.medals}`);
  j.expect(c.title.startsWith("OP 04"), `the co-op card names another operation: ${c.title}`);
  // Without a partner there is no terminal result to store.
  j.expect(c.status === "FINALIZING RESULT // DO NOT LEAVE", `the co-op card's status reads ${c.status}`);
}, { waitMs: 60000 });
