// A LAN versus match as two players play it, two executables on one
// machine: the host's HOST LAN MATCH on the versus review, the guest's JOIN
// with the address the host shows and its join code typed in (the host
// listens on the interface it chose, not on every address). Each seat
// builds and sees its own tower in its own arena; the guest's RUSH lands in
// the host's arena; the guest's match menu opens and RETURN TO MATCH closes
// it while the match plays on; the guest's LEAVE MATCH ends the match
// on both end screens, each career taking its result once. A second match,
// defended by the guest alone, ends with the host's core fallen: one verdict
// on both machines. A third, defended by neither, ends with both cores on
// one tick: one draw on both. Every wait is a bounded poll.
// Usage: node lan.mjs <path to halcyonwarde>
import dgram from "node:dgram";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { startJourney, JourneyFailure } from "../journeys/lib.mjs";
import { toMultiplayer } from "../lib/multiplayer.mjs";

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

// The fixed discovery port is held here for the whole journey, so neither
// game can bind it, whatever else on the machine holds or frees it: both
// seats meet by the typed address, as a second game on one machine does.
// Binding sends nothing; a port someone else holds already does the same.
const discovery = dgram.createSocket({ type: "udp4", reuseAddr: false });
await new Promise((resolve) => {
  discovery.once("error", resolve);
  discovery.bind(42424, "0.0.0.0", resolve);
});

// With HW_JOURNEY_SHOTS set, the screens a player would look at are kept there.
async function shot(j, name) {
  const dir = process.env.HW_JOURNEY_SHOTS;
  if (!dir) return;
  const r = await j.must("screenshot", { max_dim: 1280 });
  mkdirSync(dir, { recursive: true });
  writeFileSync(path.join(dir, `versus_lan_${name}.png`), Buffer.from(r.result.content.find((x) => x.type === "image").data, "base64"));
}

// The host hosts from the versus review and the guest joins by address and code;
// both enter the match.
async function meet() {
  // The host: V for the versus review, ENTER on HOST LAN MATCH.
  await host.key("v");
  await host.ticks(10);
  await host.key("enter");
  const hosting = await host.waitUi("HOST LAN MATCH to host and show a join code",
    (u) => /Hosting on [\d.]+:\d+ — join code \d{6}/.test(status(u)));
  const [, address, code] = status(hosting).match(/Hosting on ([\d.]+:\d+) — join code (\d{6})/);
  // The guest: J, its suite locked, the host's address and code typed in.
  await guest.key("j");
  await guest.ticks(30);
  await guest.click(0.4745, 0.321); // LOCK SUITE & CONTINUE
  await guest.waitUi("the suite to lead to the address entry", (u) => /enter host address/i.test(status(u)));
  await guest.must("type_text", { text: address });
  await guest.ticks(5);
  await guest.key("enter");
  await guest.waitUi("the address to ask for the join code", (u) => /6-digit join code/.test(status(u)));
  await guest.must("type_text", { text: code });
  await guest.ticks(5);
  await guest.key("enter");
  // A dial that fails says so only on the guest's status line.
  await guest.waitUi("the code to connect the guest to the host",
    (u) => u.scene === "gameplay" || /Connected/.test(status(u)) || /failed|rejected|Lost/i.test(status(u)));
  const joined = await guest.ui();
  guest.expect(!/failed|rejected|Lost/i.test(status(joined)), `the guest's lobby reads "${status(joined)}"`);
  for (const [j, who] of [[host, "host"], [guest, "guest"]]) {
    const s = await j.waitFor(`the ${who} to enter the versus match`, (s) => s.scene === "gameplay" && !s.transitioning && s, 120000);
    j.expect(s.level === 200 && s.mode === "mode_16", `the ${who} entered level ${s.level}, ${s.mode}`);
  }
}

const t0 = Date.now();
const host = await startJourney(gamePath, { waitMs: 60000 });
const guest = await startJourney(gamePath, { waitMs: 60000 });
try {
  for (const j of [host, guest]) await toMultiplayer(j);
  await meet();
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
  await shot(host, "host_play");
  await shot(guest, "guest_play");
  const g = await guest.state();
  guest.expect(g.towers.length === 1 && near(g.towers[0], guestSpot.x),
    `the guest's arena holds ${JSON.stringify(g.towers)}: the host's tower belongs in its inset`);

  // Once the opening build is over, the guest's RUSH (G) lands in the host's
  // arena: the director's six fast enemies walk there.
  await guest.waitFor("the guest's first wave", (s) => s.wave >= 1 && s, 120000);
  await guest.key("g");
  const rushed = await host.waitFor("the guest's RUSH to land in the host's arena",
    async () => {
      const s = (await host.must("get_state", { include_enemies: true })).json;
      return (s.enemies_by_type?.fast ?? 0) >= 6 && s;
    }, 120000);
  console.log(`RUSH landed at host tick ${rushed.sim_tick}: ${JSON.stringify(rushed.enemies_by_type)}`);

  // The guest's match menu: Escape opens it, the match plays on, RETURN TO MATCH closes it.
  await guest.key("escape");
  await guest.waitFor("Escape to open the guest's match menu", (s) => menuOpen(s) && s);
  await host.waitFor("the host's match to play on under the guest's menu", (s) => s.sim_tick > h.sim_tick + 60 && s.state !== "paused" && s);
  await guest.key("enter");
  await guest.waitFor("RETURN TO MATCH to close the guest's menu", (s) => !menuOpen(s) && s);

  // LEAVE MATCH from the guest ends the match for both: the host hears the
  // leave and wins, the guest loses, each end screen shows it and each
  // career takes its result once; the end screen's LEAVE MATCH leads to the hub.
  await guest.key("escape");
  await guest.waitFor("Escape to open the menu again", (s) => menuOpen(s) && s);
  await guest.key("down");
  await guest.key("enter");
  await host.waitFor("the host to hear the guest leave",
    () => /\[VS\] match decided: result 1, the opponent left/.test(host.log()), 60000);
  const ends = {};
  for (const [j, who, end] of [[host, "host", "victory"], [guest, "guest", "defeat"]]) {
    ends[who] = await j.waitFor(`the ${who}'s end screen to show its ${end}`,
      (s) => (s.state === "victory" || s.state === "defeat") && s, 60000);
    j.expect(ends[who].scene === "gameplay" && ends[who].state === end, `the ${who}'s match ended in ${ends[who].state}`);
    await shot(j, `${who}_end`);
    await j.waitFor(`the ${who}'s career to take the ${end}`, () => /\[VS\] career result stored: \+\d+ XP/.test(j.log()), 60000);
  }
  const stored = (j) => (j.log().match(/\[VS\] career result stored/g) ?? []).length;
  for (const [j, who] of [[host, "host"], [guest, "guest"]]) {
    await j.ticks(30);
    await j.key("enter");  // the end screen's LEAVE MATCH
    await j.waitScene("stage_select", `the ${who}'s end screen to lead to the hub`, 60000);
  }
  for (const [j, who] of [[host, "host"], [guest, "guest"]]) {
    await j.ticks(30);
    j.expect(stored(j) === 1, `the ${who}'s career took ${stored(j)} results for one match`);
  }
  // A second match played to a fallen core: only the guest defends, so the
  // host's core falls first. One verdict on both machines: the host's DEFEAT
  // and the guest's VICTORY, the guest's core standing as the decision left
  // it, however long the end screens stay.
  for (const j of [host, guest]) {
    if ((await j.ui()).view !== "PLAY/MULTIPLAYER") await j.key("7");
    await j.waitUi("the hub's MULTIPLAYER page for the next match", (u) => u.view === "PLAY/MULTIPLAYER");
    await j.ticks(20);
  }
  await meet();
  await host.waitFor("the second match to tick", (s) => s.sim_tick > 60 && s);
  await guest.key("1");
  await guest.click(guestSpot.x, guestSpot.y);
  await guest.waitFor("the guest's tower in the second match", (s) => (s.towers ?? []).length === 1 && s);
  const decided = await host.waitFor("the host's undefended core to fall", (s) => (s.state === "victory" || s.state === "defeat") && s, 600000);
  host.expect(decided.state === "defeat", `the host's end screen reads ${decided.state} after its core fell first`);
  host.expect(/\[VS\] match decided: result 2 after \d+ ticks/.test(host.log()), "the host decided no win for the guest's arena");
  const won = await guest.waitFor("the guest's end screen", (s) => (s.state === "victory" || s.state === "defeat") && s, 60000);
  guest.expect(won.state === "victory", `the guest's end screen reads ${won.state}, the host's ${decided.state}`);
  await guest.ticks(240);
  const later = await guest.state();
  guest.expect(later.lives > 0 && later.lives === won.lives, `the guest's core went from ${won.lives} to ${later.lives} after the decision`);
  await shot(host, "host_core_fell");
  await shot(guest, "guest_core_stood");
  for (const [j, who] of [[host, "host"], [guest, "guest"]])
    await j.waitFor(`the ${who}'s career to take the second match`, () => (j.log().match(/\[VS\] career result stored/g) ?? []).length === 2, 60000);

  // A third match that neither seat defends: both arenas are the same field
  // under the same waves, so both cores fall on one tick. A draw, and the
  // one verdict on both machines: the same end state, title and career.
  for (const j of [host, guest]) {
    await j.ticks(30);
    await j.key("enter");  // the end screen's LEAVE MATCH
    await j.waitScene("stage_select", "the end screen to lead to the hub", 60000);
    if ((await j.ui()).view !== "PLAY/MULTIPLAYER") await j.key("7");
    await j.waitUi("the hub's MULTIPLAYER page for the third match", (u) => u.view === "PLAY/MULTIPLAYER");
    await j.ticks(20);
  }
  await meet();
  const draws = {};
  for (const [j, who] of [[host, "host"], [guest, "guest"]])
    draws[who] = await j.waitFor(`the ${who}'s end screen after both cores fell`, (s) => ["victory", "defeat", "draw"].includes(s.state) && s, 600000);
  host.expect(/\[VS\] match decided: result 3 after \d+ ticks/.test(host.log()), "the host decided no draw when both cores fell");
  guest.expect(draws.guest.state === draws.host.state, `the guest's end screen reads ${draws.guest.state}, the host's ${draws.host.state}`);
  host.expect(draws.host.state === "draw", `the host's end screen reads ${draws.host.state} after both cores fell`);
  for (const [j, who] of [[host, "host"], [guest, "guest"]]) {
    j.expect(draws[who].lives === 0, `the ${who}'s core stands at ${draws[who].lives} after the draw`);
    await shot(j, `${who}_draw`);
  }
  const xp = {};
  for (const [j, who] of [[host, "host"], [guest, "guest"]]) {
    await j.waitFor(`the ${who}'s career to take the draw`, () => (j.log().match(/\[VS\] career result stored/g) ?? []).length === 3, 60000);
    xp[who] = [...j.log().matchAll(/\[VS\] career result stored: \+(\d+) XP/g)].at(-1)[1];
  }
  guest.expect(xp.guest === xp.host, `the draw gave the guest +${xp.guest} XP and the host +${xp.host}`);

  if (process.env.HW_LAN_VERBOSE)
    for (const [j, who] of [[host, "host"], [guest, "guest"]])
      console.log(`${who}:\n${j.log().split("\n").filter((l) => /\[(MP|VS)[A-Za-z ]*\]/.test(l)).join("\n")}`);
  console.log(`journey versus_lan: ok in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
} catch (e) {
  // Each seat's lobby line, its multiplayer and versus lines, and its last lines.
  for (const [j, who] of [[host, "host"], [guest, "guest"]]) {
    const lines = j.log().split("\n");
    const mp = lines.filter((l) => /\[(MP|MP [A-Za-z]+|VS|VS [A-Za-z]+|SCENE)\]/.test(l)).slice(-60);
    const tail = lines.filter((l) => !/\[(FRAME-STALL|FRAME-PHASE|FLUSH-PHASE|STALL|MAIN-CALL)\]/.test(l)).slice(-15);
    const ui = await j.ui().catch(() => null);
    console.error(`--- ${who}: ${ui?.scene ?? "no answer"}, lobby "${ui ? status(ui) : ""}" ---`);
    console.error(`${who}'s multiplayer lines:\n${mp.join("\n")}\n${who}'s last lines:\n${tail.join("\n")}`);
  }
  console.error(`journey versus_lan: ${e instanceof JourneyFailure ? "a player would find: " : ""}${e.message}`);
  process.exitCode = 1;
} finally {
  await host.stop();
  await guest.stop();
  try {
    discovery.close();
  } catch {}  // it never bound
}
