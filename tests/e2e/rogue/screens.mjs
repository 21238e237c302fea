// The run screens through the real executable: the archetype carousel, key 3
// starts a STACCATO run on its starter draft (after its briefing), key 1
// takes the first tower and the map follows. Each screen is captured, and
// each capture differs from the one before. Then a staged event is chosen
// and left with the mouse and Enter, and a staged shop sells an offer and is
// left through its buttons.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { connect, startGame, until } from "../mcp/common.mjs";

const gamePath = process.argv[2];
const outDir = process.argv[3];
if (!gamePath) throw new Error("usage: node screens.mjs <path to halcyonwarde> [folder for the captures]");

const rogueView = async (c, view) =>
  until(`the rogue view ${view}`, async () => {
    const s = await c.read("get_state");
    return s?.scene === "rogue" && s.view === view && !s.transitioning && s;
  }, 60000);

const shots = [];
async function capture(c, name) {
  // A frame or two after the view settles, so the screen itself is drawn.
  await new Promise((r) => setTimeout(r, 600));
  const r = await c.must("screenshot", { max_dim: 1920 });
  const img = r.result.content.find((x) => x.type === "image");
  assert.ok(img, `no image for ${name}`);
  const digest = createHash("sha256").update(img.data).digest("hex");
  if (shots.length) assert.notEqual(digest, shots.at(-1).digest, `${name} looks like ${shots.at(-1).name}`);
  shots.push({ name, digest });
  if (outDir) {
    mkdirSync(outDir, { recursive: true });
    writeFileSync(path.join(outDir, `${name}.png`), Buffer.from(img.data, "base64"));
  }
}

const game = await startGame(gamePath);
try {
  const c = await connect(game, "halcyonwarde-rogue-screens-e2e");
  await until("the game to answer", () => c.read("get_state"), 120000);
  await c.must("exec_console", { command: "rogue archetypes" });
  await rogueView(c, "archetype_select");
  await capture(c, "archetype_select");

  await c.must("press_key", { key: "3" });
  const draft = await rogueView(c, "starter_draft");
  assert.equal(draft.archetype, "STACCATO");
  await capture(c, "briefing");
  // The briefing overlay takes the input until it is dismissed (the framing
  // transmission first on a new profile); a press during its fade is ignored,
  // so ENTER goes on until the draft stands without it.
  await until("the starter draft without its briefing", async () => {
    const s = await c.read("get_state");
    if (s?.view === "starter_draft" && !s.transitioning && !s.briefing) return s;
    if (s?.briefing) await c.must("press_key", { key: "enter" });
    return false;
  }, 60000);
  await capture(c, "starter_draft");

  await c.must("press_key", { key: "1" });
  const map = await rogueView(c, "map");
  assert.ok(map.map_nodes.some((n) => n.reachable), "no reachable node on the map");
  await capture(c, "map");

  // The inventory opens over the map and Escape closes it without leaving.
  await c.must("press_key", { key: "i" });
  await capture(c, "inventory");
  await c.must("press_key", { key: "escape" });
  await rogueView(c, "map");

  // The event: a click on the first card ("Take Credits") applies it once.
  const click = (x, y) => c.must("click", { x: x / 1920, y: y / 1080 });
  await c.must("exec_console", { command: "rogue event overture" });
  const ev = await rogueView(c, "event");
  assert.equal(ev.event_id, "abandoned_cache");
  await capture(c, "event");
  const cardsX = (1920 - (4 * 240 + 3 * 20)) / 2;
  await click(cardsX + 120, 312);
  const outcome = await until("the event's outcome", async () => {
    const s = await c.read("get_state");
    return s?.event_outcome && s;
  }, 30000);
  assert.match(outcome.event_outcome, /^\+\d+ Credits/);
  assert.equal(outcome.currency, ev.currency + Number(outcome.event_outcome.match(/^\+(\d+)/)[1]));
  await capture(c, "event_outcome");
  await until("the map after the outcome", async () => {
    await c.call("press_key", { key: "enter" });
    const s = await c.read("get_state");
    return s?.view === "map" && !s.transitioning && s;
  }, 30000, 250);
  assert.equal((await c.read("get_state")).currency, outcome.currency);

  // The shop: a click buys the first offer the run can take, LEAVE returns.
  await c.must("exec_console", { command: "rogue shop overture" });
  const shop = await rogueView(c, "shop");
  await capture(c, "shop");
  const offer = shop.shop_items.find((it) => !it.sold && !it.locked && it.affordable);
  assert.ok(offer, "no offer to buy");
  const i = offer.index - 1;
  const gridX = (1920 - (2 * 280 + 16)) / 2, gridY = 540;
  await click(gridX + (i % 2) * 296 + 140, gridY + Math.floor(i / 2) * 166 + 75);
  const bought = await until("the purchase", async () => {
    const s = await c.read("get_state");
    return s?.shop_items?.[i]?.sold && s;
  }, 30000);
  assert.equal(bought.currency, shop.currency - offer.cost);
  await capture(c, "shop_sold");
  await click(gridX + 576 - 140, gridY + 316 + 20 + 18);
  await rogueView(c, "map");
} finally {
  await game.stop();
}
console.log(`rogue screens e2e: ok (${shots.map((s) => s.name).join(", ")})`);
