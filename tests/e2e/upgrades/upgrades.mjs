// The UPGRADES sections, the ARIA ability picker and the evolution view,
// reached in the real executable with the player's keys and clicks only.
// Usage: node upgrades.mjs <path to halcyonwarde>
import { run } from "../journeys/lib.mjs";

const [gamePath] = process.argv.slice(2);
if (!gamePath) {
  console.error("usage: node upgrades.mjs <path to halcyonwarde>");
  process.exit(2);
}

const startLimit = 300000;
const item = (ui, kind, label) => ui.items?.find((i) => i.kind === kind && (label === undefined || i.label === label));

await run(
  "upgrades",
  gamePath,
  async (j) => {
    await j.waitScene("main_menu", "the main menu to show", startLimit);
    await j.must("load_profile_fixture", { fixture: "mid" });
    await j.waitScene("stage_select", "the hub to open on the fixture profile");
    let ui = await j.waitUi("the hub to report its ARSENAL group (ARMORY)", (u) => item(u, "group_tab", "ARSENAL"));
    await j.clickItem(item(ui, "group_tab", "ARSENAL"));
    ui = await j.waitUi("a click on ARMORY to open its grid", (u) => item(u, "sub_tab", "UPGRADES"));
    await j.clickItem(item(ui, "sub_tab", "UPGRADES"));
    await j.waitUi("the UPGRADES card to open the tab", (u) => u.view === "ARSENAL/UPGRADES");
    await j.ticks(15);

    // TOWER BUFFS: a click buys the first damage tier, R refunds everything.
    await j.key("1");
    ui = await j.waitUi("key 1 to open TOWER BUFFS", (u) => u.view === "ARSENAL/UPGRADES/TOWER BUFFS" && item(u, "star_node"));
    const node = item(ui, "star_node", "star_dmg_1");
    j.expect(node, "TOWER BUFFS shows no star_dmg_1 node");
    await j.clickItem(node);
    await j.waitUi("a click on the first damage tier to buy it", (u) => item(u, "star_node_owned", "star_dmg_1"));
    await j.key("r");
    await j.waitUi("R to refund every star upgrade", (u) => item(u, "star_node", "star_dmg_1"));

    // ARIA ABILITIES: a slot opens the picker, ESC closes only the picker.
    await j.key("escape");
    await j.waitUi("ESC to go back to the sections", (u) => u.view === "ARSENAL/UPGRADES");
    await j.ticks(15);
    await j.key("2");
    ui = await j.waitUi("key 2 to open ARIA ABILITIES", (u) => u.view === "ARSENAL/UPGRADES/ARIA ABILITIES" && item(u, "aria_slot"));
    await j.clickItem(item(ui, "aria_slot", "SLOT 2"));
    ui = await j.waitUi("a click on slot 2 to open the ability picker", (u) => u.view?.startsWith("ARIA_PICKER/"));
    j.expect(ui.view === "ARIA_PICKER/COMBAT ABILITIES / SLOT 2", `the picker opened as ${ui.view}`);
    await j.key("escape");
    await j.waitUi("ESC to close the picker", (u) => u.view === "ARSENAL/UPGRADES/ARIA ABILITIES");

    // MASTERY PERKS.
    await j.key("escape");
    await j.waitUi("ESC to go back to the sections", (u) => u.view === "ARSENAL/UPGRADES");
    await j.ticks(15);
    await j.key("3");
    await j.waitUi("key 3 to open MASTERY PERKS", (u) => u.view === "ARSENAL/UPGRADES/MASTERY PERKS");

    // TOWERS, from the ARMORY grid: V opens the evolution overview for the selected tower.
    await j.key("escape");
    await j.waitUi("ESC to go back to the sections", (u) => u.view === "ARSENAL/UPGRADES");
    await j.ticks(15);
    await j.key("escape");
    await j.ticks(15);
    ui = await j.waitUi("ESC again to show the ARMORY grid", (u) => item(u, "sub_tab", "TOWERS") && item(u, "sub_tab", "TOWERS").y > 0.1);
    await j.clickItem(item(ui, "sub_tab", "TOWERS"));
    await j.waitUi("a click on TOWERS to open it", (u) => u.view === "ARSENAL/TOWERS");
    await j.ticks(15);
    await j.key("v");
    ui = await j.waitUi("V on TOWERS to open the evolution view", (u) => u.view?.startsWith("EVOLUTIONS/"));
    j.expect(ui.view === "EVOLUTIONS/EVOLUTIONS", `the evolution view opened as ${ui.view}`);
    await j.clickItem(item(ui, "button", "BACK"));
    await j.waitUi("BACK to close the evolution view", (u) => u.view === "ARSENAL/TOWERS");
    j.expect((await j.state()).scene === "stage_select", "the journey left the hub");
  },
  { waitMs: 60000 },
);
