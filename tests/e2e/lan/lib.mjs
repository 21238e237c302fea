// What the LAN journeys share: the way from the main menu to the lobby and
// the build cells a seat can try on its field.

// From the main menu to the hub's MULTIPLAYER lobby on a profile that has played.
export async function toLobby(j) {
  await j.waitScene("main_menu", "the main menu to show", 300000);
  await j.must("load_profile_fixture", { fixture: "mid" });
  await j.waitScene("stage_select", "the hub to open on the fixture profile");
  const ui = await j.waitUi("the PLAY grid to offer MULTIPLAYER", (u) => u.items?.some((i) => i.label === "MULTIPLAYER"));
  await j.clickItem(ui.items.find((i) => i.label === "MULTIPLAYER"));
  await j.waitUi("the MULTIPLAYER lobby to open", (u) => u.view === "PLAY/MULTIPLAYER");
  await j.ticks(5);
}

// The free build cells of the field the seat sees, clear of the HUD; the
// lowest first unless `lowFirst` is false.
export async function freeCells(j, lowFirst = true) {
  const map = await j.read("get_placement_map");
  j.expect(map?.grid, "the battlefield has no placement map");
  const [x0, y0] = map.world_xywh, cell = map.cell_size ?? map.world_xywh[2] / map.cols;
  const cells = [];
  for (let r = 2; r < map.rows - 2; r += 2)
    for (let c = 2; c < map.cols - 2; c += 2)
      if (map.grid[r][c] === "." && map.grid[r][c + 1] === "." && map.grid[r + 1][c] === ".") {
        const at = { x: (x0 + (c + 0.5) * cell) / 1920, y: (y0 + (r + 0.5) * cell) / 1080 };
        if (at.x > 0.2 && at.x < 0.85 && at.y > 0.25 && at.y < 0.85) cells.push(at);
      }
  return cells.sort((a, b) => (lowFirst ? b.y - a.y : a.y - b.y));
}
