// Two players on one machine meet over the LAN as they would: the host
// hosts a co-op campaign from the hub's lobby, the guest joins by typing the
// host's address and join code on its keyboard, and the guest plays its
// seat (ready, build, wave call, ping, speed, pause) through its own input. Then the
// guest's game dies (SIGKILL) and starts again on its data folder: the running
// match refuses its join with the code in words, the host leaves and hosts a
// new room, and the guest joins that and builds on.
// Then the host stops, and the guest's LEAVE takes it back to the hub within 2 s. Both
// games run on SDL's offscreen driver with data folders of their own, on
// 127.0.0.1 only; every wait is a bounded poll.
// Usage: node journey.mjs <path to halcyonwarde>
import { mkdirSync, writeFileSync } from "node:fs";
import { execSync } from "node:child_process";
import path from "node:path";
import { JourneyFailure, startJourney } from "../journeys/lib.mjs";
import { playerDataFolder, until } from "../mcp/common.mjs";
import { freeCells, toLobby } from "./lib.mjs";

const [gamePath] = process.argv.slice(2);
if (!gamePath) {
  console.error("usage: node journey.mjs <path to halcyonwarde>");
  process.exit(2);
}
const shotDir = process.env.HW_JOURNEY_SHOTS ?? path.join(path.dirname(path.resolve(gamePath)), "journey-shots");
const W = 864, H = 486;  // the light settings' window: clicks are fractions of it

async function shot(j, name) {
  const r = await j.must("screenshot", { max_dim: 1280 });
  mkdirSync(shotDir, { recursive: true });
  writeFileSync(path.join(shotDir, `lan_${name}.png`), Buffer.from(r.result.content.find((x) => x.type === "image").data, "base64"));
}

// One character as a player types it: its key goes down and the character
// reaches the focused field ("." is also the hub's next sub-tab key).
async function typeChar(j, ch) {
  const key = ch === "." ? "period" : /[0-9]/.test(ch) ? ch : null;
  if (key) await j.must("press_key", { key });
  await j.must("type_text", { text: ch });
  await j.ticks(2);
}

const status = (ui) => ui.items?.find((i) => i.kind === "status")?.label ?? "";

// The guest's JOIN with its Command Suite locked: the host picked from the
// LAN search, or its address typed where the search cannot run, then the
// code typed; answers the lobby's status once the dial has an outcome.
async function joinByTyping(guest, address, code) {
  await guest.key("j");
  await guest.ticks(5);
  await guest.click(410 / W, 156 / H);  // LOCK SUITE & CONTINUE
  await guest.ticks(10);
  const lobby = await guest.waitUi("the guest's lobby to search the LAN or ask for the address",
    (u) => /^Enter host address|LAN search unavailable|Searching for hosts/.test(status(u)));
  console.log(`the guest's lobby: ${status(lobby)}`);
  const port = address.split(":")[1];
  const listed = (u) => u.items?.find((i) => i.kind === "lan_host" && i.label.endsWith(`:${port}`));
  let ui = lobby;
  if (!/^Enter host address|LAN search unavailable/.test(status(lobby))) {
    // A host announces itself while its lobby is open, not during its match:
    // the search may list it, or the address is entered by hand.
    ui = (await guest.waitUi("the LAN search to list the host", listed, 5000).catch(() => null)) ?? (await guest.ui());
    await shot(guest, "search");
  }
  if (listed(ui)) {
    await guest.clickItem(listed(ui));
  } else {
    const manual = ui.items?.find((i) => i.label === "ENTER IP MANUALLY");
    if (manual) await guest.clickItem(manual);
    for (const ch of address) await typeChar(guest, ch);
    ui = await guest.ui();
    guest.expect(ui.view === "PLAY/MULTIPLAYER", `typing the address left the lobby for ${ui.view}`);
    await shot(guest, "address");
    await guest.key("enter");
  }
  for (const ch of code) await typeChar(guest, ch);
  await guest.key("enter");
  let last = "";
  await guest.waitFor("the guest's join to connect or fail", async (s) => {
    if (s.scene === "gameplay") return s;
    last = status(await guest.ui());
    return /Connection failed|waiting for game start/.test(last) && s;
  }, 60000);
  return last;
}

// The host, in the hub: the MULTIPLAYER lobby, H, the Command Suite locked,
// the co-op campaign; answers the address and the join code it shows.
async function hostCoopCampaign(host) {
  const ui = await host.waitUi("the hub to offer MULTIPLAYER or show the lobby",
    (u) => u.view === "PLAY/MULTIPLAYER" || u.items?.some((i) => i.label === "MULTIPLAYER"));
  if (ui.view !== "PLAY/MULTIPLAYER") {
    await host.clickItem(ui.items.find((i) => i.label === "MULTIPLAYER"));
    await host.waitUi("the MULTIPLAYER lobby to open", (u) => u.view === "PLAY/MULTIPLAYER");
    await host.ticks(5);
  }
  await host.key("h");
  await host.ticks(5);
  await host.click(410 / W, 156 / H);  // LOCK SUITE & CONTINUE
  await host.ticks(5);
  await host.click(470 / W, 66 / H);   // CAMPAIGN
  const hosting = await host.waitUi("the host to show its address and join code", (u) => /join code \d{6}/.test(status(u)));
  const [, address, code] = status(hosting).match(/Hosting on (\S+) \S+ join code (\d{6})/) ?? [];
  host.expect(address && code, `the host's lobby reads "${status(hosting)}"`);
  await shot(host, "hosting");
  return [address, code];
}

// The guest clicks its build keys onto free cells until the host counts more than `had` towers.
async function guestBuilds(host, guest, had) {
  const cells = await freeCells(guest);
  let built = null;
  for (let i = 0; i < cells.length && i < 40 && !built; i += 3) {
    await guest.key(String(2 + ((i / 3) % 4)));
    await guest.click(cells[i].x, cells[i].y);
    built = await host.waitFor("the guest's tower on the host", (s) => s.towers.length > had && s, 1500).catch(() => null);
  }
  if (!built) for (const [n, p] of [["host", host], ["guest", guest]]) console.error(n, p.log().split("\n").filter((l) => /MP|place|refus|reject/i.test(l)).slice(-15).join("\n"));
  host.expect(built, "no click of the guest on its field placed a tower on the host");
  await guest.waitFor("the guest's tower to stand on its own field", (s) => s.towers.length > had && s, 5000);
  return built.towers.length;
}

async function main() {
  const host = await startJourney(gamePath, { waitMs: 60000 });
  const guestFolder = playerDataFolder();
  let guest = await startJourney(gamePath, { waitMs: 60000, folder: guestFolder });
  const players = [host, guest];
  let hungHost = 0;
  try {
    await Promise.all(players.map(toLobby));

    let [address, code] = await hostCoopCampaign(host);

    // The guest: J, its Command Suite, the host's address and the code typed.
    const joined = await joinByTyping(guest, address, code);
    guest.expect(!/Connection failed/.test(joined), `the guest's join: ${joined}`);

    // Both seats reach the co-op encounter.
    const inPlay = (s) => s.scene === "gameplay" && !s.transitioning && s;
    await Promise.all(players.map((p, i) => p.waitFor(`${i ? "the guest" : "the host"} to enter the co-op match`, inPlay, 60000)));
    // Each player reads the operation's briefing through (reveal, then dismiss); play starts once both have.
    for (const p of players) {
      for (let i = 0; i < 6 && (await p.state()).state === "briefing"; i++) {
        await p.key("enter");
        await p.ticks(5);
      }
    }
    await Promise.all(players.map((p, i) => p.waitFor(`${i ? "the guest" : "the host"} to leave the briefing`, (s) => s.state === "playing" && s, 30000)));
    await shot(host, "host_play");
    await shot(guest, "guest_play");

    // The guest builds: its build keys, then a click on a free cell of its sector.
    let towers = await guestBuilds(host, guest, 0);

    // Both seats ready the wave: the host's SPACE alone starts nothing.
    await host.key("space");
    await host.ticks(30);
    let hs = await host.state();
    host.expect(hs.wave === 0, `the host's SPACE alone started wave ${hs.wave}`);
    await guest.key("space");
    await host.waitFor("the guest's SPACE to ready its seat and start the wave", (s) => s.wave >= 1 && s, 10000);
    await guest.waitFor("the guest to show the wave running", (s) => s.wave >= 1 && s, 10000);

    // The guest pings with its key.
    await guest.key("g");
    await host.ticks(10);
    await shot(host, "host_sees_ping");
    await shot(guest, "guest_ping");

    // The speed keys follow the two-seat rule: the host's faster speed is
    // only its proposal until the guest's same key accepts it, then both
    // seats run faster; the guest's slower speed slows both at once.
    const speedOf = async (p) => (await p.state()).game_speed;
    const pace = await speedOf(host);
    guest.expect((await speedOf(guest)) === pace, `the seats start at ${pace}x and ${await speedOf(guest)}x`);
    await host.key("equal");
    await host.ticks(30);
    host.expect((await speedOf(host)) === pace, `the host's speed key alone took the co-op match to ${await speedOf(host)}x`);
    guest.expect((await speedOf(guest)) === pace, `the host's speed key alone took the guest to ${await speedOf(guest)}x`);
    await shot(guest, "guest_sees_speed_proposal");
    await guest.key("equal");
    const faster = await Promise.all(players.map((p, i) => p.waitFor(`${i ? "the guest" : "the host"} to run faster once both seats asked`, (s) => s.game_speed > pace && s, 10000)));
    host.expect(faster[0].game_speed === faster[1].game_speed, `the seats run at ${faster[0].game_speed}x and ${faster[1].game_speed}x`);
    await guest.key("minus");
    await Promise.all(players.map((p, i) => p.waitFor(`${i ? "the guest" : "the host"} to slow down on the guest's key alone`, (s) => s.game_speed === pace && s, 10000)));

    // The host's Escape opens its pause menu and holds both seats; its
    // RESUME alone frees neither; the guest's pause menu and RESUME free both.
    const running = (s) => (s.state === "playing" || s.state === "wave_complete") && s;
    await host.key("escape");
    await guest.waitFor("the host's pause menu to pause the guest's seat too", (s) => s.state === "paused" && s, 10000);
    await host.waitFor("the host's pause menu to pause the host", (s) => s.state === "paused" && s, 5000);
    await shot(guest, "guest_sees_pause");
    await host.key("escape");  // the menu closes through RESUME
    await host.ticks(30);
    host.expect((await host.state()).state === "paused", "the host's RESUME alone freed the co-op match");
    guest.expect((await guest.state()).state === "paused", "the host's RESUME alone freed the guest's seat");
    await guest.key("escape");
    await guest.ticks(5);
    await guest.key("escape");
    await Promise.all(players.map((p, i) => p.waitFor(`${i ? "the guest" : "the host"} to play on once both seats resumed`, running, 10000)));

    // The guest's game dies. Started again on its data folder it holds no
    // resume ticket, and the host's running match takes no join with the
    // code: the guest's lobby says so in words, the host waits on its
    // overlay. The host leaves the match and opens a new room, which the
    // guest joins with the new code.
    await guest.game.kill();
    await guest.stop();
    await host.waitFor("the host to pause for its lost guest", (s) => s.state === "paused" && s, 40000);
    guest = players[1] = await startJourney(gamePath, { waitMs: 60000, folder: guestFolder });
    await toLobby(guest);
    const refusedJoin = await joinByTyping(guest, address, code);
    console.log(`the restarted guest's join: ${refusedJoin}`);
    guest.expect(/^Connection failed: the host refused the join code/.test(refusedJoin), `the restarted guest's join read "${refusedJoin}"`);
    await shot(guest, "guest_refused");
    await shot(host, "host_waits");
    await host.click(432 / W, 277 / H);  // LEAVE GAME on the overlay
    await host.waitScene("stage_select", "LEAVE GAME to return the host to the hub", 10000);
    [address, code] = await hostCoopCampaign(host);
    const rejoined = await joinByTyping(guest, address, code);
    guest.expect(!/Connection failed/.test(rejoined), `the guest's join of the new room: ${rejoined}`);
    await Promise.all(players.map((p, i) => p.waitFor(`${i ? "the guest" : "the host"} to enter the new co-op match`, inPlay, 60000)));
    for (const p of players) {
      for (let i = 0; i < 6 && (await p.state()).state === "briefing"; i++) {
        await p.key("enter");
        await p.ticks(5);
      }
    }
    await Promise.all(players.map((p, i) => p.waitFor(`${i ? "the guest" : "the host"} to play the new match`, (s) => s.state === "playing" && s, 30000)));
    await shot(guest, "guest_new_match");
    towers = await guestBuilds(host, guest, (await host.state()).towers.length);
    await shot(host, "host_new_match");

    // The host's game hangs (stopped by a signal): its socket stays open, so
    // the guest sees the link go quiet, redials, and its redial waits on a
    // handshake that never comes. LEAVE GAME must not wait for it.
    const [, hostPort] = address.split(":");
    const owner = execSync(`ss -Htlnp 'sport = :${hostPort}'`).toString().match(/pid=(\d+)/);
    host.expect(owner, `no process listens on the host's port ${hostPort}`);
    hungHost = Number(owner[1]);
    process.kill(hungHost, "SIGSTOP");
    const redialled = () => guest.log().includes("[MP Client] read error") || /reconnect attempt|MP Client\] link/.test(guest.log());
    try {
      await until("the guest to lose the hung host", redialled, 90000, 250);
    } catch {
      guest.fail("the guest never noticed that its host had stopped answering");
    }
    await guest.ticks(200);  // past the redial's first 2 s: a dial is in progress
    await guest.ticks(10);
    await shot(guest, "host_gone");
    const left = Date.now();
    await guest.click(432 / W, 277 / H);  // LEAVE GAME
    await guest.waitScene("stage_select", "LEAVE GAME to return the guest to the hub", 10000);
    const ms = Date.now() - left;
    console.log(`LEAVE GAME to the hub: ${ms} ms`);
    if (process.env.HW_LAN_VERBOSE) console.log(guest.log().split("\n").filter((l) => /\[MP/.test(l)).slice(-8).join("\n"));
    guest.expect(ms <= 2000, `LEAVE GAME took ${ms} ms to reach the hub`);
  } finally {
    if (hungHost) {
      try {
        process.kill(hungHost, "SIGCONT");
      } catch {}  // already gone
    }
    for (const p of players) await p.stop().catch(() => {});
    guestFolder.remove();
  }
}

try {
  await main();
  console.log("journey lan: ok");
} catch (e) {
  if (e instanceof JourneyFailure) console.error(`journey lan: FAILED: ${e.message}`);
  else console.error(e);
  process.exit(1);
}
