// Co-op, then versus, with the same two executables: host and guest meet in
// the hub's lobby for a co-op campaign, both play, the guest and then the
// host leave it to the hub, and the same two games start a LAN versus match.
// The guest's versus must start as a fresh guest's does: its top bar shows
// versus's starting money and the opening countdown runs from the first
// seconds, not the co-op match's money and spent countdown. Both games run
// on data folders of their own on 127.0.0.1; every wait is a bounded poll.
// Usage: node after_coop.mjs <path to halcyonwarde>
import dgram from "node:dgram";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { decodePNG as decode, startJourney, JourneyFailure } from "../journeys/lib.mjs";

const [gamePath] = process.argv.slice(2);
if (!gamePath) {
  console.error("usage: node after_coop.mjs <path to halcyonwarde>");
  process.exit(2);
}

const versusStartingMoney = 450;
const status = (ui) => ui.items?.find((i) => i.kind === "status")?.label ?? "";
const inPlay = (s) => s.scene === "gameplay" && !s.transitioning && s;

// Neither game can take the fixed discovery port while it is held here: both
// seats meet by the address the host shows, as in the LAN versus journey.
const discovery = dgram.createSocket({ type: "udp4", reuseAddr: false });
await new Promise((resolve) => {
  discovery.once("error", resolve);
  discovery.bind(42424, "0.0.0.0", resolve);
});

async function capture(j, maxDim) {
  const r = await j.must("screenshot", { max_dim: maxDim });
  return r.result.content.find((x) => x.type === "image").data;
}

async function shot(j, name) {
  const dir = process.env.HW_JOURNEY_SHOTS;
  if (!dir) return;
  mkdirSync(dir, { recursive: true });
  writeFileSync(path.join(dir, `versus_after_coop_${name}.png`), Buffer.from(await capture(j, 1280), "base64"));
}

async function toLobby(j, who) {
  await j.waitScene("stage_select", `the ${who}'s hub to show`, 60000);
  await j.ticks(20);
  await j.key("7");
  await j.waitUi(`the ${who}'s 7 key to open MULTIPLAYER`, (u) => u.view === "PLAY/MULTIPLAYER");
  await j.ticks(20);
}

// The guest's JOIN: its suite locked, the host's address and code typed in.
async function join(guest, address, code, match) {
  await guest.key("j");
  await guest.ticks(30);
  await guest.click(0.4745, 0.321); // LOCK SUITE & CONTINUE
  await guest.waitUi(`the guest's suite to lead to the address entry for ${match}`,
    (u) => /enter host address|LAN search unavailable/i.test(status(u)));
  await guest.must("type_text", { text: address });
  await guest.ticks(5);
  await guest.key("enter");
  await guest.waitUi(`the address to ask for the ${match} join code`, (u) => /6-digit join code/.test(status(u)));
  await guest.must("type_text", { text: code });
  await guest.ticks(5);
  await guest.key("enter");
  await guest.waitUi(`the code to connect the guest to the ${match} host`,
    (u) => u.scene === "gameplay" || /Connected|waiting for game start/.test(status(u)) || /failed|rejected|Lost/i.test(status(u)));
  const joined = await guest.ui();
  guest.expect(!/failed|rejected|Lost/i.test(status(joined)), `the guest's ${match} lobby reads "${status(joined)}"`);
}

// The top bar's wave countdown, as a player reads it: its digits' pixels
// between two pictures. A countdown that runs redraws its digits every tenth of a second.
const barBox = { x0: 0.24, x1: 0.27, y0: 0.015, y1: 0.05 };
function barDiffers(a, b) {
  const fa = decode(a), fb = decode(b);
  let changed = 0, bx0 = 1e9, bx1 = -1, by0 = 1e9, by1 = -1;
  for (let y = Math.floor(barBox.y0 * fa.h); y < Math.floor(barBox.y1 * fa.h); y++)
    for (let x = Math.floor(barBox.x0 * fa.w); x < Math.floor(barBox.x1 * fa.w); x++) {
      const p = fa.px(x, y), q = fb.px(x, y);
      if (Math.abs(p[0] - q[0]) + Math.abs(p[1] - q[1]) + Math.abs(p[2] - q[2]) > 30) {
        changed++;
        bx0 = Math.min(bx0, x), bx1 = Math.max(bx1, x), by0 = Math.min(by0, y), by1 = Math.max(by1, y);
      }
    }
  if (process.env.HW_LAN_VERBOSE && changed)
    console.log(`top bar: ${changed} pixels changed in x ${bx0 / fa.w}..${bx1 / fa.w}, y ${by0 / fa.h}..${by1 / fa.h}`);
  return changed;
}
const t0 = Date.now();
const host = await startJourney(gamePath, { waitMs: 60000 });
const guest = await startJourney(gamePath, { waitMs: 60000 });
const seats = [[host, "host"], [guest, "guest"]];
try {
  for (const [j, who] of seats) {
    await j.waitScene("main_menu", "the main menu to show", 300000);
    await j.must("load_profile_fixture", { fixture: "mid" });
    await toLobby(j, who);
  }

  // Co-op: the host's H, its suite locked, CAMPAIGN; the guest joins with the code.
  await host.key("h");
  await host.ticks(5);
  await host.click(0.4745, 0.321); // LOCK SUITE & CONTINUE
  await host.ticks(5);
  await host.click(470 / 864, 66 / 486); // CAMPAIGN
  const coopHosting = await host.waitUi("the co-op host to show its address and join code", (u) => /join code \d{6}/.test(status(u)));
  const [, coopAddress, coopCode] = status(coopHosting).match(/Hosting on ([\d.]+:\d+) \S+ join code (\d{6})/) ?? [];
  host.expect(coopAddress && coopCode, `the co-op host's lobby reads "${status(coopHosting)}"`);
  await join(guest, coopAddress, coopCode, "co-op");
  for (const [j, who] of seats) {
    const s = await j.waitFor(`the ${who} to enter the co-op match`, inPlay, 120000);
    j.expect(s.mode === "multiplayer", `the ${who} entered a ${s.mode} match for co-op`);
  }
  for (const [j] of seats)
    for (let i = 0; i < 6 && (await j.state()).state === "briefing"; i++) {
      await j.key("enter");
      await j.ticks(5);
    }
  for (const [j, who] of seats) await j.waitFor(`the ${who} to leave the co-op briefing`, (s) => s.state === "playing" && s, 30000);
  // Both play a while: the host's frames keep coming to the guest.
  const coopStart = (await host.state()).sim_tick;
  await host.waitFor("the co-op match to play on", (s) => s.sim_tick > coopStart + 600 && s, 120000);
  await guest.ticks(30);
  await shot(guest, "coop_guest");

  // The guest leaves while the host plays on: Escape, STAGE SELECT (last row).
  await guest.key("escape");
  await guest.waitFor("Escape to open the co-op guest's menu", (s) => (s.blockers ?? []).some((b) => b.id === "pause_menu") && s);
  await guest.key("up");
  await guest.key("enter");
  await guest.waitScene("stage_select", "STAGE SELECT to take the co-op guest to the hub", 60000);
  // Then the host leaves too: its game pauses for the guest that went, and
  // the notice's LEAVE GAME takes it to the hub.
  await host.waitFor("the co-op host to pause for the guest that left", (s) => s.state === "paused" && s, 60000);
  await host.ticks(10);
  await host.click(0.5, 0.57); // LEAVE GAME
  await host.waitScene("stage_select", "LEAVE GAME to take the co-op host to the hub", 60000);

  // Versus: the same two games, the host's V and HOST LAN MATCH, the guest's JOIN.
  for (const [j, who] of seats) await toLobby(j, who);
  await host.key("v");
  await host.ticks(10);
  await host.key("enter");
  const hosting = await host.waitUi("HOST LAN MATCH to host and show a join code",
    (u) => /Hosting on [\d.]+:\d+ — join code \d{6}/.test(status(u)));
  const [, address, code] = status(hosting).match(/Hosting on ([\d.]+:\d+) — join code (\d{6})/);
  await join(guest, address, code, "versus");
  const entered = {};
  for (const [j, who] of seats) {
    entered[who] = await j.waitFor(`the ${who} to enter the versus match`, inPlay, 120000);
    j.expect(entered[who].level === 200 && entered[who].mode === "mode_16", `the ${who} entered level ${entered[who].level}, ${entered[who].mode}`);
  }

  // The first seconds of the guest's versus: versus's starting money, and a
  // countdown that runs.
  const g0 = await guest.state();
  guest.expect(g0.currency === versusStartingMoney,
    `the guest's top bar shows ${g0.currency} at the start of versus, not versus's starting money ${versusStartingMoney} (last match's money)`);
  // Past the top bar's slide-in, then a second and a half later: its
  // seconds and its tenths both show another digit.
  await guest.ticks(60);
  const first = await capture(guest, 1280);
  await guest.ticks(90);
  const g1 = await guest.state();
  guest.expect(g1.currency === versusStartingMoney,
    `two and a half seconds into versus the guest's top bar shows ${g1.currency}, not versus's starting money ${versusStartingMoney}`);
  const second = await capture(guest, 1280);
  guest.expect(barDiffers(first, second) > 0,
    "the guest's opening countdown stands still from its first second of versus to the next (last match's countdown)");
  await shot(guest, "versus_guest");
  await host.waitFor("the versus match to tick", (s) => s.sim_tick > 60 && s);
  console.log(`journey versus_after_coop: ok in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
} catch (e) {
  for (const [j, who] of seats) {
    const lines = j.log().split("\n");
    const mp = lines.filter((l) => /\[(MP|MP [A-Za-z]+|VS|VS [A-Za-z]+|SCENE)\]/.test(l)).slice(-40);
    const ui = await j.ui().catch(() => null);
    console.error(`--- ${who}: ${ui?.scene ?? "no answer"}, lobby "${ui ? status(ui) : ""}" ---`);
    console.error(`${who}'s multiplayer lines:\n${mp.join("\n")}`);
  }
  console.error(`journey versus_after_coop: ${e instanceof JourneyFailure ? "a player would find: " : ""}${e.message}`);
  process.exitCode = 1;
} finally {
  await host.stop();
  await guest.stop();
  try {
    discovery.close();
  } catch {}  // it never bound
}
