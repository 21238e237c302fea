// A maze encounter through the development server: map 19 loaded frozen, the
// placement map refusing the cell that would cut the route, towers lengthening
// the route that get_state reports.
import assert from "node:assert/strict";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import { startGame, until } from "./common.mjs";

const gamePath = process.argv[2];
if (!gamePath) throw new Error("usage: node maze.mjs <path to halcyonwarde>");

const game = await startGame(gamePath);
const client = new Client({ name: "halcyonwarde-e2e-maze", version: "1.0.0" });
try {
  await client.connect(new StreamableHTTPClientTransport(game.url));
  const call = async (name, args = {}) => {
    const r = await client.callTool({ name, arguments: args });
    return { ok: !r.isError, text: r.content.filter((c) => c.type === "text").map((c) => c.text).join("\n") };
  };
  // While the game is still starting, a loaded machine may answer that the
  // game loop missed the command's deadline: ask again.
  let last = "";
  await until("the main menu", async () => {
    const r = await call("get_state");
    last = r.text;
    if (!r.ok || !r.text.startsWith("{")) return null;
    const s = JSON.parse(r.text);
    return s.scene === "main_menu" && !s.transitioning;
  }, 120000).catch((e) => {
    throw new Error(`${e.message}; last answer: ${last}`);
  });

  const loaded = await call("load_level", { level: 19, mode: "maze", seed: 7, start_frozen: true });
  assert.ok(loaded.ok, loaded.text);
  assert.match(loaded.text, /^loading level 19 \(maze\), seed 7 \(deterministic\), /);
  const state = async () => JSON.parse((await call("get_state")).text);
  const start = await until("the maze encounter", async () => {
    const s = await state();
    return s.scene === "gameplay" && !s.transitioning && s.maze ? s : null;
  });
  assert.equal(start.mode, "maze");
  assert.equal(start.level, 19);
  assert.equal(start.total_waves, 30);
  assert.deepEqual([start.maze.name, start.maze.cols, start.maze.rows], ["Switchback", 40, 24]);
  assert.deepEqual(start.maze.origin, [300, 85]);
  // 193 steps from the spawn at (39,0) to the core at (0,22): 194 cells.
  assert.deepEqual(start.maze.route_cells, [194]);

  // Cell (c, r) has its centre at (320 + 40c, 105 + 40r); the placement map's
  // row r and column c sample that cell.
  const at = (c, r) => ({ x: 320 + 40 * c, y: 105 + 40 * r });
  const placeable = async (c, r) => JSON.parse((await call("get_placement_map")).text).grid[r][c] === ".";
  assert.equal(await placeable(0, 3), true);
  assert.equal(await placeable(5, 3), false, "water");
  assert.equal(await placeable(39, 0), false, "the spawn");

  // The first wall's gap is columns 0 to 3 of row 3: three towers narrow it,
  // each one lengthening the route by two cells; the fourth would close it.
  // The profile's roster names the towers it has when another is asked for.
  let tower = "pulse";
  const probe = await call("place_tower", { tower_id: tower, ...at(5, 3) });  // water: refused either way
  const roster = probe.text.match(/available: ([a-z_, ]+)/);
  if (roster) tower = roster[1].split(", ").find((t) => !t.startsWith("hero_")) ?? tower;
  let cells = start.maze.route_cells[0];
  for (const c of [3, 2, 1]) {
    const placed = await call("place_tower", { tower_id: tower, ...at(c, 3) });
    assert.ok(placed.ok, placed.text);
    const s = await state();
    assert.equal(s.maze.route_cells[0], cells + 2, `tower at (${c}, 3)`);
    cells = s.maze.route_cells[0];
  }
  assert.equal(await placeable(0, 3), false, "the last cell of the gap");
  const cut = await call("place_tower", { tower_id: tower, ...at(0, 3) });
  assert.equal(cut.ok, false, cut.text);
  assert.equal((await state()).towers.length, 3);
  assert.equal(await placeable(0, 4), false, "the only way on from the gap");
  assert.equal(await placeable(10, 5), true);
  console.log(`e2e maze: map 19 route ${start.maze.route_cells[0]} -> ${cells} cells; the cut is refused`);
} catch (e) {
  console.error(game.log());
  throw e;
} finally {
  await client.close().catch(() => {});
  await game.stop();
}
