// A LAN versus match as two players play it, two executables on 127.0.0.1:
// the host's HOST LAN MATCH on the versus review, the guest's JOIN with the
// host's address and join code typed in. Each seat builds and sees its own
// tower in its own arena; the guest's match menu opens and RETURN TO MATCH
// closes it while the match plays on; the guest's LEAVE MATCH takes it to
// the hub and the host hears it. Every wait is a bounded poll.
// Usage: node lan.mjs <path to halcyonwarde>
import { startJourney, JourneyFailure } from "../journeys/lib.mjs";

const [gamePath] = process.argv.slice(2);
if (!gamePath) {
  console.error("usage: node lan.mjs <path to halcyonwarde>");
  process.exit(2);
}

// The lobby's status line at the screen's foot, as the hub reports it.
const status = (ui) => ui.items?.find((i) => i.kind === "status")?.label ?? "";
const menuOpen = (s) => (s.blockers ?? []).some((b) => b.id === "pause_menu");
// Where each seat builds, as fractions of the screen: a free spot inside the upper route's bend.
const guestSpot = { x: 0.44, y: 0.37 }, hostSpot = { x: 0.6, y: 0.37 };
const near = (t, x) => Math.abs(t.x - x * 1920) < 40;

const t0 = Date.now();
const host = await startJourney(gamePath, { waitMs: 60000 });
const guest = await startJourney(gamePath, { waitMs: 60000 });
try {
  for (const j of [host, guest]) {
    await j.waitScene("main_menu", "the main menu to show", 300000);
    await j.must("load_profile_fixture", { fixture: "mid" });
    await j.waitScene("stage_select", "the hub to open on the fixture profile");
    await j.ticks(20);
    await j.key("7");
    await j.waitUi("the 7 key to open MULTIPLAYER", (u) => u.view === "PLAY/MULTIPLAYER");
    await j.ticks(20);
  }
  // The host: V for the versus review, ENTER on HOST LAN MATCH.
  await host.key("v");
  await host.ticks(10);
  await host.key("enter");
  const hosting = await host.waitUi("HOST LAN MATCH to host and show a join code",
    (u) => /Hosting on [\d.]+:\d+ — join code \d{6}/.test(status(u)));
  const [, port, code] = status(hosting).match(/Hosting on [\d.]+:(\d+) — join code (\d{6})/);
  // The guest: J, its suite locked, the host's address and code typed in.
  await guest.key("j");
  await guest.ticks(30);
  await guest.click(0.4745, 0.321); // LOCK SUITE & CONTINUE
  await guest.waitUi("the suite to lead to the address entry", (u) => /enter host address/i.test(status(u)));
  await guest.must("type_text", { text: `127.0.0.1:${port}` });
  await guest.ticks(5);
  await guest.key("enter");
  await guest.waitUi("the address to ask for the join code", (u) => /6-digit join code/.test(status(u)));
  await guest.must("type_text", { text: code });
  await guest.ticks(5);
  await guest.key("enter");
  for (const [j, who] of [[host, "host"], [guest, "guest"]]) {
    const s = await j.waitFor(`the ${who} to enter the versus match`, (s) => s.scene === "gameplay" && !s.transitioning && s, 120000);
    j.expect(s.level === 200 && s.mode === "versus", `the ${who} entered level ${s.level}, ${s.mode}`);
  }
  await host.waitFor("the match to tick", (s) => s.sim_tick > 60 && s);

  // Each seat builds a pulse emitter in its own arena.
  await guest.key("1");
  await guest.click(guestSpot.x, guestSpot.y);
  await host.key("1");
  await host.click(hostSpot.x, hostSpot.y);
  await guest.waitFor("the guest's tower to stand in its own arena",
    (s) => (s.towers ?? []).length === 1 && near(s.towers[0], guestSpot.x) && s);
  const h = await host.waitFor("the host's tower to stand in its own arena",
    (s) => (s.towers ?? []).length === 1 && near(s.towers[0], hostSpot.x) && s);
  await guest.ticks(30);
  const g = await guest.state();
  guest.expect(g.towers.length === 1 && near(g.towers[0], guestSpot.x),
    `the guest's arena holds ${JSON.stringify(g.towers)}: the host's tower belongs in its inset`);

  // The guest's match menu: Escape opens it, the match plays on, RETURN TO MATCH closes it.
  await guest.key("escape");
  await guest.waitFor("Escape to open the guest's match menu", (s) => menuOpen(s) && s);
  await host.waitFor("the host's match to play on under the guest's menu", (s) => s.sim_tick > h.sim_tick + 60 && s.state !== "paused" && s);
  await guest.key("enter");
  await guest.waitFor("RETURN TO MATCH to close the guest's menu", (s) => !menuOpen(s) && s);

  // LEAVE MATCH from the guest: the guest is back in the hub and the host hears it go.
  await guest.key("escape");
  await guest.waitFor("Escape to open the menu again", (s) => menuOpen(s) && s);
  await guest.key("down");
  await guest.key("enter");
  await guest.waitScene("stage_select", "LEAVE MATCH to take the guest to the hub", 60000);
  await host.waitFor("the host to hear the guest leave", () => /\[MP Server\] read error/.test(host.log()), 60000);
  console.log(`journey versus_lan: ok in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
} catch (e) {
  for (const [j, who] of [[host, "host"], [guest, "guest"]]) {
    const tail = j.log().split("\n").filter((l) => !/\[(FRAME-STALL|FRAME-PHASE|FLUSH-PHASE|STALL|MAIN-CALL)\]/.test(l)).slice(-30);
    console.error(`--- ${who}'s log ---\n${tail.join("\n")}`);
  }
  console.error(`journey versus_lan: ${e instanceof JourneyFailure ? "a player would find: " : ""}${e.message}`);
  process.exitCode = 1;
} finally {
  await host.stop();
  await guest.stop();
}
