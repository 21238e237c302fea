// ARMORY's pages reached as a player reaches them: the sidebar's row by a
// click, the grid's cards by their number keys, the skills panel by ENTER and
// left by ESC. Two screenshots of TOWERS a moment apart differ mostly where
// the live demo runs.
import { decodePNG, run } from "../journeys/lib.mjs";

const [gamePath] = process.argv.slice(2);

const groupItem = (ui, label) => ui.items?.find((i) => i.kind === "group_tab" && i.label === label);

async function shot(j) {
  const r = await j.must("screenshot", { max_dim: 960 });
  return decodePNG(r.result.content.find((x) => x.type === "image").data);
}

await run("hub_progression", gamePath, async (j) => {
  await j.waitScene("main_menu", "the main menu to show", 300000);
  await j.must("load_profile_fixture", { fixture: "mid" });
  await j.waitScene("stage_select", "the hub to open on the fixture profile");
  const ui = await j.waitUi("the hub to report ARMORY", (u) => groupItem(u, "ARSENAL"));
  await j.clickItem(groupItem(ui, "ARSENAL"));
  await j.waitUi("a click on ARMORY to show its grid", (u) => groupItem(u, "ARSENAL")?.focused);
  await j.ticks(15);

  await j.key("1");
  await j.waitUi("the 1 key to open TOWERS", (u) => u.view === "ARSENAL/TOWERS");
  await j.ticks(20);
  const a = await shot(j);
  await j.ticks(30);
  const b = await shot(j);
  // The demo box (1258, 74)-(1880, 800) of the 1920 by 1080 layout; the
  // rest of the preview pane from x 920.
  const inDemo = (x, y) => x >= 0.652 * a.w && x < 0.982 * a.w && y >= 0.06 * a.h && y < 0.745 * a.h;
  const inPane = (x, y) => x >= 0.485 * a.w && y < 0.96 * a.h;
  let inside = 0, pane = 0, rest = 0;
  for (let y = 0; y < a.h; y++) {
    for (let x = 0; x < a.w; x++) {
      const p = a.px(x, y), q = b.px(x, y);
      if (Math.max(...p.map((v, k) => Math.abs(v - q[k]))) <= 24) continue;
      if (inDemo(x, y)) inside++;
      else if (inPane(x, y)) pane++;
      else rest++;
    }
  }
  console.log(`TOWERS screenshots: ${inside} pixels changed in the demo box, ${pane} elsewhere in the preview, ${rest} in the list, sidebar and backdrop`);
  j.expect(inside > 40, `the TOWERS demo did not move between two screenshots (${inside} pixels changed in its box)`);
  // The hub's clock runs on between the two (its backdrop shapes show through
  // the pane, its pulses glow): the pane's other boxes change far less.
  j.expect(pane < inside, `the TOWERS preview changed more outside its demo box (${pane}) than inside (${inside})`);

  await j.key("enter");
  await j.waitUi("ENTER on TOWERS to open the first tower's skills", (u) => u.view === "ARSENAL/TOWERS/SKILLS/pulse");
  await j.key("escape");
  await j.waitUi("ESC to close the skills panel", (u) => u.view === "ARSENAL/TOWERS");
  await j.key("escape");
  await j.ticks(20);
  await j.key("3");
  await j.waitUi("the 3 key on ARMORY's grid to open HEROES", (u) => u.view === "ARSENAL/HEROES");
  await j.key("down");
  await j.key("enter");
  await j.waitFor("ENTER on HEROES to keep the hub", (s) => s.scene === "stage_select" && s);
  // Every frame drawn: the two pictures compared are then a frame's apart in
  // every effect, as a player's screen is.
}, { drawOnDemand: false });
