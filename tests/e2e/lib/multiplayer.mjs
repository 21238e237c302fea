// The openings the versus journeys and the layout walk share: the fixture
// profile's hub to its MULTIPLAYER page, and bot training started from it,
// each by the keys a player presses; and two networked seats' agreement on
// the game's speed.

// The match's tick, from the training match's UI report.
export const trainingTick = (u) => Number((u.hint ?? "").match(/^TICK (\d+)/)?.[1] ?? -1);

// From the main menu (or the hub, if it is already open) to the MULTIPLAYER
// page on the "mid" fixture profile, by the hub's 7 key. The pointer is left
// in the window's corner, off the page's rows, where it would choose.
export async function toMultiplayer(j) {
  const s = await j.waitFor("the game to report its scene", (s) => s.scene && s);
  if (s.scene !== "stage_select") {
    await j.waitScene("main_menu", "the main menu to show", 300000);
    await j.must("load_profile_fixture", { fixture: "mid" });
    await j.waitScene("stage_select", "the hub to open on the fixture profile");
  }
  await j.ticks(20);
  await j.key("7");
  await j.waitUi("the 7 key to open MULTIPLAYER", (u) => u.view === "PLAY/MULTIPLAYER");
  await j.must("move_cursor", { x: 0.005, y: 0.005, ticks: 2 });
  await j.ticks(20);
}

// From the MULTIPLAYER page: V for the versus review, BOT TRAINING, START on
// the normal bot. Answers the match's first UI report past tick 30.
export async function startBotTraining(j) {
  await j.key("v");
  await j.ticks(10);
  await j.key("right"); // HOST to BOT TRAINING
  await j.key("enter");
  await j.ticks(10);
  await j.key("down"); // the normal bot to START
  await j.key("enter");
  await j.waitScene("versus_bot", "START to open the training match", 120000);
  return j.waitUi("the training match to start ticking", (u) => u.view === "MATCH" && trainingTick(u) > 30, 120000);
}

// Two networked seats agree on 2.5x, a step at a time: the host's = proposes,
// the guest's = accepts. Set before the first wave, every wave plays at it; a
// loaded machine then draws fewer frames per wave.
export async function agreeSpeed(host, guest) {
  for (let index = 2; index <= 4; index++)
    await host.waitFor(`the seats to agree on speed step ${index}`, async (s) => {
      if (s.game_speed_index >= index) return s;
      await host.key("equal");
      await host.ticks(8);
      await guest.key("equal");
      await host.ticks(8);
      return null;
    }, 60000);
}
