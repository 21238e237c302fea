// A DUET operation as two players play it: two real executables on their
// own data folders, each player picks a Command Suite on the hub's
// MULTIPLAYER page, one hosts the campaign and the other finds it on the LAN
// and types the host's join code on the keypad. Both read the briefing, each
// builds its own suite's hero and towers in its own sector with keys and
// clicks, both ready every wave, and the operation is played to its end;
// both end screens show the saved result card, and both vote for the next
// operation, which enters operation 2 on both. Each profile takes the
// result's crystals once: neither the resends nor the next operation add
// them again.
// The waves start only when both seats are ready, so every tower is built
// between waves; the field runs on between them, so how long a gap lasts
// still moves the result a little. Each seat spends its credits between
// waves on towers and upgrades, and a lost operation is retried together,
// as players would. The seats agree on 2.5x speed first.
// Links never form in operation 1 (its rules have none), so a second pair of
// games plays the Switchyard, operation 4, on veteran profiles (every
// operation cleared, each suite at its field rank): hosted from the lobby's
// campaign, each seat builds its loadout tower beside the partner's so a
// cross-seat link forms and Adagio's link technique widens its end of it,
// and each seat confirms a route on the routes panel in its own phase as
// the Architect; the waves go on through both payloads to the end screen,
// won or lost, on both games. HW_DUET_LEG=switchyard plays that leg alone.
// Every wait is a bounded poll.
// Usage: node duet.mjs <path to halcyonwarde>
import path from "node:path";
import { describe, startJourney } from "../journeys/lib.mjs";
import { agreeSpeed } from "../lib/multiplayer.mjs";

const [gamePath] = process.argv.slice(2);
if (!gamePath) {
  console.error("usage: node duet.mjs <path to halcyonwarde>");
  process.exit(2);
}

// The hub and the field are laid out at 1920 by 1080; clicks take fractions.
const at = (j, x, y) => j.click(x / 1920, y / 1080);

// Each seat's spots in operation 1's shared centre (both seats may build
// there), clear of the lanes. The final elite counts only as a handoff: the
// seat that did not finish it must have dealt a tenth of its health. The top
// lane crosses the centre by its north edge and the bottom lane by its south
// edge, and the elite takes either: each seat's spots alternate between the
// two edges, so both networks stand by the elite's lane. With each seat's
// towers all by one lane, an elite on it could die with too little of the
// partner's damage for a handoff, and the operation was lost.
const op1 = { upgrades: true };
op1.spots = {
  0: [[1060, 500], [1180, 610], [1290, 500], [960, 610], [1120, 450], [1250, 630], [1000, 530], [1320, 620], [900, 520]],
  1: [[1060, 580], [1180, 470], [1290, 580], [960, 470], [1120, 630], [1250, 450], [1000, 550], [1320, 460], [900, 560]],
};
// Each hero stands at the edge of its own home sector, away from the centre
// and the elite's last legs: a hero beside them out-damages the partner's
// whole network there, and the elite then dies as no handoff, which loses
// the operation.
op1.heroSpots = { 0: [[420, 460], [400, 450], [440, 450]], 1: [[1200, 970], [1120, 975], [1260, 965]] };
// Each seat's tower bar once its hero stands (the hero leads it until then):
// its suite's loadout, then the operation's reserve. Its keys are 1 to 4.
op1.bars = { 0: ["pulse", "drone", "tempo", "missile"], 1: ["slowing", "beam", "missile", "disruptor"] };
// What each seat builds, in order; the last again once the list is done.
op1.builds = { 0: ["pulse", "pulse", "pulse", "tempo", "drone"], 1: ["beam", "beam", "beam", "disruptor", "slowing"] };
// What each costs to place.
const costs = { pulse: 50, drone: 110, tempo: 130, beam: 100, slowing: 90, disruptor: 140, sentinel: 130, missile: 85 };

// The Switchyard: each seat's own kill box and approach, clear of the routes
// through them and of the co-op HUD over the north box's top.
// The first spot of each faces the partner's first across the shared
// emergency lane, 200 apart: a host Sentinel and a guest Missile there form an
// "intercept_bus" link.
const op4 = {
  spots: {
    0: [[1200, 450], [1000, 440], [900, 440], [1100, 440], [560, 420], [400, 420], [480, 660], [400, 660], [560, 660]],
    1: [[1200, 650], [900, 660], [950, 840], [1150, 840], [800, 660], [1320, 660]],
  },
  heroSpots: { 0: [[480, 420], [460, 440], [500, 400]], 1: [[1620, 420], [1640, 440], [1600, 400]] },
  // At the field rank each suite's loadout has four towers; the reserve follows.
  bars: { 0: ["pulse", "drone", "tempo", "sentinel", "disruptor"], 1: ["slowing", "beam", "missile", "gravity", "disruptor"] },
  builds: { 0: ["sentinel", "pulse", "pulse", "pulse"], 1: ["missile", "slowing", "beam", "beam"] },
  // No upgrades: the towers carry the operation, and its end comes sooner.
  upgrades: false,
};
let plan = op1;

async function toMultiplayer(j, fixture) {
  await j.waitScene("main_menu", "the main menu to show", 300000);
  await j.must("load_profile_fixture", { fixture });
  await j.waitScene("stage_select", "the hub to open on the fixture profile");
  await j.ticks(20);
  j.crystals = await crystalsOf(j);
  await j.key("7");
  await j.waitUi("the 7 key to open MULTIPLAYER", (u) => u.view === "PLAY/MULTIPLAYER");
  await j.ticks(10);
}

// The profile's crystals; a busy game may miss a read's deadline, so it asks again.
async function crystalsOf(j) {
  for (let i = 0; i < 20; i++) {
    const c = (await j.read("get_save_summary"))?.crystals;
    if (typeof c === "number") return c;
    await j.ticks(5);
  }
  j.fail("the profile's summary never answered");
}

// The lobby's status line, as the hub draws it.
async function lobbyStatus(j) {
  const u = await j.ui();
  return u?.items?.find((i) => i.kind === "status")?.label ?? "";
}

// Both players reach MULTIPLAYER on their profiles, pick their suites, the
// host opens the campaign and the guest joins it with the join code; both
// then show the operation's briefing.
async function meet(host, guest, fixture) {
  await Promise.all([host, guest].map((j) => toMultiplayer(j, fixture)));

  // The host's suite is the first card (Overture); the guest picks the second (Adagio).
  await host.key("h");
  await host.ticks(10);
  await at(host, 909, 347); // LOCK SUITE & CONTINUE
  await host.ticks(10);
  // The guest scans the LAN meanwhile.
  await guest.key("j");
  await guest.ticks(10);
  await at(guest, 1045, 227); // the Adagio card
  await guest.ticks(5);
  await at(guest, 909, 347);
  await guest.ticks(10);
  await at(host, 1050, 147); // CAMPAIGN
  const hosting = await host.waitFor("the host to open its lobby", async () => /join code (\d{6})/.exec(await lobbyStatus(host)));
  const code = hosting[1];
  // The LAN scan lists the host; a click on it asks for the join code.
  await guest.waitFor("the guest's scan to find the host and ask for its join code", async () => {
    await at(guest, 1049, 142);
    await guest.ticks(5);
    return /join code/.test(await lobbyStatus(guest));
  });
  const pad = { 1: [982, 180], 2: [1050, 180], 3: [1116, 180], 4: [982, 231], 5: [1050, 231], 6: [1116, 231], 7: [982, 280], 8: [1050, 280], 9: [1116, 280], 0: [1050, 331] };
  for (const d of code) await at(guest, ...pad[d]);
  await at(guest, 1098, 380); // CONNECT

  for (const j of [host, guest]) await j.waitFor("the operation's briefing", (s) => s.scene === "gameplay" && s.state === "briefing" && s, 120000);
}

// The field reads the music's live analysis: a beat opens a damage window
// for every shot and pulses the Tempo towers. That analysis runs on the
// machine's clock, so a loaded machine hears its beats on other ticks and the
// same defence plays out differently. Each game's music is stopped once its
// encounter is entered, and again before every wave should a track have
// started since; every tick then reads the same silence.
let musicStops = 0;
async function silence(j) {
  const a = await j.read("get_audio_state");
  if (!a?.playing) return;
  await j.must("set_audio_track", { track: "none" });
  musicStops++;
}

// Both read the briefing; the host's reading ends only with its partner's.
async function leaveBriefing(host, guest) {
  for (const j of [host, guest]) await silence(j);
  await host.key("enter");
  await host.ticks(5);
  await host.key("enter");
  await host.ticks(30);
  host.expect((await host.state()).state === "briefing", "the host left the briefing before its partner finished reading");
  if (process.env.HW_JOURNEY_SHOTS) await shot(host, "briefing-host-waits");
  await guest.key("enter");
  await guest.ticks(5);
  await guest.key("enter");
  for (const j of [host, guest]) await j.waitFor("both seats to leave the briefing", (s) => s.state === "playing" && s);
}

const opts = { waitMs: 60000 };
const t0 = Date.now();
let seats = [];
let host, guest;
// Each seat's suite hero, and what it has built where.
const heroes = ["hero_overture", "hero_adagio"];
let next, built, mine;

  // Places the hero (type null: the bar's first entry) or a tower of the
  // type by its key, at the seat's next free spot; checks what was built.
  async function build(seat, type) {
    const j = seats[seat];
    const list = type ? plan.spots[seat] : plan.heroSpots[seat];
    let heroNext = 0;
    for (let tries = 0; tries < 3 && (type ? next[seat] < list.length : heroNext < list.length); tries++) {
      const before = new Set(((await j.state()).towers ?? []).map((t) => t.id));
      if (type) await j.key(String(plan.bars[seat].indexOf(type) + 1));
      await at(j, ...list[type ? next[seat]++ : heroNext++]);
      // A guest's tower shows once the host applied it and its frame came back;
      // the partner's, built just before, may show only now too.
      let added = [];
      for (let wait = 0; wait < 20 && added.length === 0; wait++) {
        await j.ticks(2);
        added = ((await j.state()).towers ?? []).filter((t) => !before.has(t.id) && (t.owner ?? seat) === seat);
      }
      if (added.length === 0) continue;
      const want = type ?? heroes[seat];
      j.expect(added[0].type === want, `seat ${seat + 1} built ${added[0].type} where it chose ${want}`);
      if (type) mine[seat].push(added[0]);
      return true;
    }
    return false;
  }
  // Upgrades one of the seat's towers: a click on it opens its panel, U upgrades it.
  async function upgrade(seat) {
    const j = seats[seat];
    const field = (await j.state()).towers ?? [];
    const own = mine[seat].map((m) => field.find((t) => t.id === m.id)).filter((t) => t && t.level < 3);
    if (own.length === 0) return false;
    const t = own.reduce((a, b) => (b.level < a.level ? b : a));
    await at(j, t.x, t.y);
    await j.ticks(3);
    await j.key("u");
    for (let wait = 0; wait < 20; wait++) {
      await j.ticks(2);
      if (((await j.state()).towers ?? []).find((x) => x.id === t.id)?.level > t.level) return true;
    }
    return false;
  }
  // Spends a seat's credits between waves: the next tower of its list while
  // spots remain, then upgrades.
  async function spend(seat) {
    for (let k = 0; k < 4; k++) {
      const { currency } = await seats[seat].state();
      if (next[seat] < plan.spots[seat].length) {
        const type = plan.builds[seat][Math.min(built[seat], plan.builds[seat].length - 1)];
        if (currency < costs[type]) return;
        built[seat]++;
        if (!(await build(seat, type))) return;
      } else if (!plan.upgrades || currency < 100 || !(await upgrade(seat))) {
        return;
      }
    }
  }

  // Each seat builds its own suite's hero first, then its loadout towers.
  async function buildHeroes() {
    for (const seat of [0, 1]) {
      seats[seat].expect(await build(seat, null), `seat ${seat + 1} could not place its hero`);
      const towers = (await host.waitFor("the host's field to show the hero", (s) => s.towers?.length > seat && s)).towers;
      const types = towers.map((t) => t.type);
      seats[seat].expect(types.includes(heroes[seat]), `seat ${seat + 1} built ${types.join(", ")}, not its suite's hero ${heroes[seat]}`);
    }
  }

  // Plays the operation from its briefing to its end screen; returns the host's last state.
  async function playOperation() {
    next = [0, 0];
    built = [0, 0];
    mine = [[], []];
    await leaveBriefing(host, guest);
    await agreeSpeed(host, guest);
    await buildHeroes();
    for (const seat of [0, 1]) await spend(seat);

    // Every wave: each seat asks for it with its own key; more towers and upgrades as credits allow.
    let s = await host.state();
    const trace = [];
    for (let wave = 0; s.state !== "victory" && s.state !== "defeat"; ) {
      if (Date.now() - t0 > 2100000) host.fail(`the operation did not end (host shows ${describe(s)})`);
      if (s.scene !== "gameplay") host.fail(`the host left the operation before its end (it shows ${describe(s)})`);
      // Between waves only: once the last wave is out the end screen comes,
      // where these keys and clicks would act on its buttons.
      if ((s.state === "playing" || s.state === "wave_complete") && !s.wave_active && s.wave === wave && !(s.total_waves > 0 && wave >= s.total_waves)) {
        for (const seat of [0, 1]) await spend(seat);
        for (const j of seats) await silence(j);
        // What stands before each wave, so a lost run shows where the plan went.
        const field = await host.state();
        trace.push(`wave ${wave}: lives ${field.lives}, tick ${field.sim_tick}, ` +
          (field.towers ?? []).map((t) => `${t.type}${t.level > 0 ? "+" + t.level : ""}@${Math.round(t.x)},${Math.round(t.y)}`).join(" "));
        await host.key("space");
        await guest.key("space");
        await host.waitFor(`wave ${wave + 1} to start once both seats are ready`, (x) => x.wave > wave || x.state === "victory" || x.state === "defeat" || null, 60000);
        wave++;
        // The guest runs no tick of its own: its tick is the host's, read first.
        const g = (await guest.state()).sim_tick, h = (await host.state()).sim_tick;
        guest.expect(g > 0 && g <= h, `the guest's tick reads ${g} with the host's at ${h}`);
      }
      await host.ticks(10);
      s = await host.state();
    }
    console.log(`operation 1 ended: ${s.state} at wave ${s.wave}, lives ${s.lives}, ` +
      `handoff setups ${s.coop?.handoff_setups}, finishes ${s.coop?.handoff_finishes}, music stopped ${musicStops} times`);
    if (s.state !== "victory" || process.env.HW_DUET_TRACE) console.log(trace.join("\n"));

    // Both end screens show the saved result card.
    const card = async (j, want) =>
      j.waitFor(`the end screen's result card to read ${want}`, (x) => x.coop?.result_card?.status === want && x, 120000);
    await card(host, "BOTH PROFILES SAVED // SESSION READY");
    await card(guest, "LOCAL PROFILE SAVED // ACKNOWLEDGED");
    await sameFigures();
    return s;
  }

// The guest's end screen reads the match's figures, as the host's does:
// SCORE, kills and core hits (no CORE UNTOUCHED over lost lives).
async function sameFigures() {
  const figures = async (j) => {
    const m = (await j.state()).match_result ?? {};
    return `SCORE ${m.score}, ${m.enemies_killed} kills, ${m.core_zizidues} core hits`;
  };
  if (process.env.HW_JOURNEY_SHOTS) for (const [j, who] of [[host, "host"], [guest, "guest"]]) await shot(j, `end-${who}`);
  const [h, g] = [await figures(host), await figures(guest)];
  guest.expect(g === h, `the guest's end screen reads ${g}, the host's ${h}`);
}

// A seat that leaves the ended operation leaves its partner on its result:
// no reconnect wait over the partner's end screen.
async function leaveEnded(leaving, staying, ended) {
  await leaving.key("escape");  // LEAVE SESSION
  await leaving.waitScene("stage_select", "LEAVE SESSION to lead to the hub", 60000);
  await staying.ticks(240);
  const s = await staying.state();
  staying.expect(s.scene === "gameplay" && s.state === ended, `the partner's end screen went to ${describe(s)} when the other seat left`);
  staying.expect(/left the ended operation/.test(staying.log()), "the partner never heard the other seat leave");
}

async function operationOneLeg() {
  plan = op1;
  await meet(host, guest, "mid");
  // Both seats enter operation 1's briefing and leave it only together.
  for (const j of seats) j.expect((await j.state()).coop?.operation === 1, "the campaign did not open operation 1");

  // A lost operation is retried together, as players would; a defence this
  // thin against the final elite loses now and then, the flow under test is the same.
  let s;
  for (let attempt = 1; ; attempt++) {
    s = await playOperation();
    if (s.state === "victory") break;
    if (attempt === 3) host.fail(`operation 1 was lost ${attempt} times (lives ${s.lives}), so no next operation can be voted`);
    for (const j of seats) j.crystals = await crystalsOf(j);
    await host.key("r");
    await host.ticks(30);
    await guest.key("r");
    for (const j of seats)
      await j.waitFor("RETRY TOGETHER to reopen operation 1's briefing", (x) => x.coop?.operation === 1 && x.state === "briefing" && x, 60000);
  }
  const gained = [];
  for (const j of seats) {
    const now = await crystalsOf(j);
    gained.push(now - j.crystals);
    j.crystals = now;
  }
  host.expect(gained[0] > 0 && gained[0] === gained[1], `the profiles gained ${gained.join(" and ")} crystals for the clear`);

  // Both vote for the next operation with N; operation 2 opens on both, at its briefing.
  await host.key("n");
  await host.ticks(30);
  await guest.key("n");
  for (const j of seats)
    await j.waitFor("the agreed vote to open operation 2", (x) => x.coop?.operation === 2 && x.state === "briefing" && x, 60000);
  for (const [j, name] of [[host, "host"], [guest, "guest"]]) {
    const now = await crystalsOf(j);
    j.expect(now === j.crystals, `the ${name}'s profile holds ${now} crystals after operation 2 opened, not the ${j.crystals} it held at the end screen`);
  }
}

// The route cards of the routes panel, top to bottom, and its two buttons,
// as fractions of the screen.
const routeCards = [0.16, 0.232, 0.302];
const confirmRoute = [171 / 1024, 559 / 576];
const battlefield = [853 / 1024, 559 / 576];

// The seat's player opens the routes panel with O, picks a route other than
// the gate's and confirms it; the host's game must spend that seat's
// routing charge on it.
async function routeAs(seat) {
  const j = seats[seat];
  const before = (await host.state()).coop?.switchyard;
  host.expect(before, "the Switchyard reports no gates");
  await j.key("o");
  await j.waitFor(`seat ${seat + 1}'s O to open the routes panel`, (s) => s.coop?.switchyard?.panel_open && s, 15000);
  if (process.env.HW_DUET_TRACE) await shot(j, `routes-seat${seat + 1}`);
  let after = null;
  for (const y of routeCards) {
    await j.click(0.49, y);
    await j.ticks(4);
    await j.click(...confirmRoute);
    for (let wait = 0; wait < 20 && !after; wait++) {
      await j.ticks(3);
      const w = (await host.state()).coop?.switchyard;
      if (w && w.gate_revisions.some((r, i) => r !== before.gate_revisions[i])) after = w;
    }
    if (after) break;
    if (!(await j.state()).coop?.switchyard?.panel_open) await j.key("o");
  }
  j.expect(after, `seat ${seat + 1} confirmed a route and no gate changed (${JSON.stringify(before)})`);
  j.expect(after.charges[seat] === before.charges[seat] - 1, `seat ${seat + 1}'s routing charges went from ${before.charges[seat]} to ${after.charges[seat]}`);
  j.expect(after.choices.some((c, i) => c !== before.choices[i]), `the gate kept its route (${after.choices}) after seat ${seat + 1} confirmed another`);
  if ((await j.state()).coop?.switchyard?.panel_open) await j.click(...battlefield);
  await j.waitFor(`seat ${seat + 1}'s BATTLEFIELD to close the routes panel`, (s) => s.coop?.switchyard && !s.coop.switchyard.panel_open && s, 15000);
  return after;
}

// Plays waves as in operation 1 until done(state) holds between waves, or,
// with toEnd, until the operation's end screen.
async function playWavesUntil(what, done, toEnd = false) {
  let s = await host.state();
  for (let wave = s.wave; !(done(s) && !s.wave_active); ) {
    if (Date.now() - legT0 > 900000) host.fail(`${what} never came (host shows ${describe(s)})`);
    if (toEnd && (s.state === "victory" || s.state === "defeat")) return s;
    if (s.state === "victory" || s.state === "defeat" || s.scene !== "gameplay") host.fail(`the operation ended before ${what} (host shows ${describe(s)}, lives ${s.lives})`);
    // Once the last wave is out the end screen comes, where these keys would act on its buttons.
    const more = !(s.total_waves > 0 && wave >= s.total_waves);
    if ((s.state === "playing" || s.state === "wave_complete") && !s.wave_active && s.wave === wave && more) {
      for (const seat of [0, 1]) await spend(seat);
      for (const j of seats) await silence(j);
      if (process.env.HW_DUET_TRACE) console.log(`wave ${wave}: lives ${s.lives}, phase ${s.coop?.phase}`);
      await host.key("space");
      await guest.key("space");
      // A seat asks again now and then: asking twice keeps it ready, and a
      // press a busy game dropped is not the player's fault.
      let polls = 0;
      await host.waitFor(`wave ${wave + 1} to start once both seats are ready`, async (x) => {
        if (x.wave > wave || x.state === "victory" || x.state === "defeat") return x;
        if (++polls % 15 === 0) for (const j of seats) await j.key("space");
        return null;
      }, 90000);
      wave++;
    }
    await host.ticks(10);
    s = await host.state();
  }
  return s;
}

async function switchyardLeg() {
  plan = op4;
  next = [0, 0];
  built = [0, 0];
  mine = [[], []];
  await meet(host, guest, "complete");
  for (const j of seats) {
    const op = (await j.state()).coop?.operation;
    j.expect(op === 4, `the veteran's campaign opened operation ${op}, not the Switchyard`);
  }
  await leaveBriefing(host, guest);
  await agreeSpeed(host, guest);
  await buildHeroes();

  // The host's Sentinel and the guest's Missile, facing each other across the lane.
  for (const seat of [0, 1]) {
    built[seat]++;
    seats[seat].expect(await build(seat, plan.builds[seat][0]), `seat ${seat + 1} could not build its ${plan.builds[seat][0]} by the partner's`);
  }
  const [sentinel, missile] = [mine[0][0].id, mine[1][0].id];
  const s = await host.waitFor("the two seats' towers to form a link", (x) => x.coop?.links?.length > 0 && x, 15000).catch(async () => {
    const x = await host.state();
    host.fail(`a Sentinel and a partner's Missile stand 200 apart and the host shows no link (links ${JSON.stringify(x.coop?.links)})`);
  });
  const link = s.coop.links.find((l) => l.towers.includes(sentinel) && l.towers.includes(missile));
  host.expect(link?.id === "intercept_bus", `the Sentinel and the Missile formed ${JSON.stringify(s.coop.links)}, not an intercept_bus`);
  host.expect(link.owners.includes(0) && link.owners.includes(1), `the intercept_bus joins seats ${link.owners}`);
  // The link lends both ends 5 % range; Adagio's Cold Conduction 5 % more to its own end.
  const mult = (id) => s.towers.find((t) => t.id === id)?.link_mult ?? {};
  const near = (a, b) => Math.abs((a ?? 0) - b) < 1e-6;
  host.expect(near(mult(sentinel).range, 1.05), `the Overture Sentinel's link range is ${mult(sentinel).range}, not 1.05`);
  host.expect(near(mult(missile).range, 1.05 * 1.05), `the Adagio Missile's link range is ${mult(missile).range}, not 1.05 with Cold Conduction's 1.05`);
  const g = await guest.waitFor("the guest's field to show the link", (x) => x.coop?.links?.length > 0 && x, 15000).catch(() => null);
  guest.expect(g, "the guest's game shows no link where the host's does");

  // The Architect of the first phase is seat 1's partner, the host; the jobs
  // swap after wave 4, when the guest routes.
  await routeAs(0);
  await playWavesUntil("the jobs to swap after wave 4", (x) => x.coop?.phase >= 1);
  const swapped = await routeAs(1);
  console.log(`switchyard: link ${link.id}, routes ${swapped.choices}, charges ${swapped.charges}`);

  // On to the end: the jobs reverse after wave 8, and the payloads come on waves 10 and 12.
  const last = await playWavesUntil("the operation's end", () => false, true);
  console.log(`switchyard ended: ${last.state} at wave ${last.wave}, lives ${last.lives}, phase ${last.coop?.phase}`);
  // The guest's game ends as the host's did, and both end screens show the saved result card.
  await guest.waitFor(`the guest's game to end in the host's ${last.state}`, (x) => x.state === last.state && x, 60000);
  for (const [j, want] of [[host, "BOTH PROFILES SAVED // SESSION READY"], [guest, "LOCAL PROFILE SAVED // ACKNOWLEDGED"]])
    await j.waitFor(`the end screen's result card to read ${want}`, (x) => x.coop?.result_card?.status === want && x, 120000);
  await sameFigures();
  await leaveEnded(guest, host, last.state);
}

async function shot(j, name) {
  const r = await j.call("screenshot", { max_dim: 960 }).catch(() => null);
  const img = r?.result?.content?.find((x) => x.type === "image");
  if (img) (await import("node:fs")).writeFileSync(path.join(process.env.HW_JOURNEY_SHOTS ?? "/tmp", `duet-${name}.png`), Buffer.from(img.data, "base64"));
}

// Starts two executables, plays a leg on them and stops them; a failure
// leaves both screens and both logs' tails behind.
let legT0 = Date.now();
async function runLeg(name, leg) {
  legT0 = Date.now();
  host = await startJourney(gamePath, opts);
  guest = await startJourney(gamePath, opts);
  seats = [host, guest];
  try {
    await leg();
    return true;
  } catch (e) {
    for (const [j, who] of [[host, "host"], [guest, "guest"]]) await shot(j, `${name.replace(/ /g, "")}-${who}`);
    for (const [j, who] of [[host, "host"], [guest, "guest"]]) {
      const tail = j.log().split("\n").filter((l) => !/\[(FRAME-STALL|FRAME-PHASE|FLUSH-PHASE)\]/.test(l)).slice(-30).join("\n");
      console.error(`--- ${who} log ---\n${tail}`);
    }
    console.error(`journey duet (${name}): a player would find: ${e.message}`);
    process.exitCode = 1;
    return false;
  } finally {
    await host.stop();
    await guest.stop();
  }
}

const only = process.env.HW_DUET_LEG;
if (only !== "switchyard") await runLeg("operation 1", operationOneLeg);
if (!process.exitCode && only !== "operation1") await runLeg("switchyard", switchyardLeg);
if (!process.exitCode) console.log(`journey duet: ok in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
