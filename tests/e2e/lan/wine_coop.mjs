// A Windows host and a Linux guest meet over the LAN as two players on one
// machine would: the Windows executable (under Wine) hosts a co-op campaign
// from the hub's lobby on the real discovery port, the Linux executable finds
// it by the lobby's LAN search and joins with the join code, each seat builds
// towers on its own field by its keys and clicks, both ready three waves, and
// then, paused, the guest shows the host's field: waves, lives, score,
// enemies and every tower with its seat, level and place. The host is started first, so
// it holds 127.0.0.1's discovery port; the guest's lobby listens on
// 127.0.0.2 and asks 127.0.0.1's port, which the host answers. Every wait is
// a bounded poll.
// Usage: node wine_coop.mjs <path to halcyonwarde> <path to halcyonwarde.exe>
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { describe, JourneyFailure, startJourney } from "../journeys/lib.mjs";
import { playerDataFolder, until } from "../mcp/common.mjs";
import { freeCells, toLobby } from "./lib.mjs";

const [linuxGame, windowsGame] = process.argv.slice(2);
if (!linuxGame || !windowsGame) {
  console.error("usage: node wine_coop.mjs <path to halcyonwarde> <path to halcyonwarde.exe>");
  process.exit(2);
}
const W = 864, H = 486; // the light settings' window: clicks are fractions of it
const waves = 3;
const status = (ui) => ui?.items?.find((i) => i.kind === "status")?.label ?? "";
const t0 = Date.now();

// The seat clicks its build keys onto free cells until the host's field holds one more of its towers.
async function buildTower(host, j, seat) {
  const own = (s) => (s.towers ?? []).filter((t) => (t.owner ?? 0) === seat).length;
  const had = own(await host.state());
  const cells = await freeCells(j, seat === 1);
  for (let i = seat * 2; i < cells.length && i < 60; i += 3) {
    await j.key(String(2 + ((i / 3) % 4 | 0)));
    await j.click(cells[i].x, cells[i].y);
    const built = await host.waitFor(`seat ${seat + 1}'s tower on the host`, (s) => own(s) > had && s, 1500).catch(() => null);
    if (built) return built;
  }
  j.fail(`no click of seat ${seat + 1} on its field placed a tower on the host`);
}

async function main() {
  const hostFolder = playerDataFolder();
  const guestFolder = playerDataFolder();
  // The host under Wine draws on the caller's X display, on its own data folder (a prefix of its own).
  const host = await startJourney(windowsGame, {
    root: hostFolder.root,
    env: { ...hostFolder.env, SDL_VIDEODRIVER: "", HALCYONWARDE_LAN_LOOPBACK: "1" },
    launcher: ["wine"],
    windowsData: true,
    probePort: true,
    startMs: 180000,
    waitMs: 120000,
  });
  let guest;
  const players = [host];
  const logOf = (folder, game) => (existsSync(folder.crashLog) ? readFileSync(folder.crashLog, "utf8") : game.log());
  const hostLog = () => logOf(hostFolder, host.game);
  const guestLog = () => logOf(guestFolder, guest.game);
  // Where the journey stood, for a game that ends under it.
  let stage = "before its lobby opened";
  try {
    guest = await startJourney(linuxGame, {
      root: guestFolder.root,
      env: { ...guestFolder.env, HALCYONWARDE_LAN_LOOPBACK: "127.0.0.2" },
      probePort: true,
      waitMs: 60000,
    });
    players.push(guest);
    await Promise.all(players.map(toLobby));

    // The host: H, its Command Suite locked, the co-op campaign.
    stage = "as it opened its co-op campaign to the LAN";
    await host.key("h");
    await host.ticks(5);
    await host.click(410 / W, 156 / H); // LOCK SUITE & CONTINUE
    await host.ticks(5);
    await host.click(470 / W, 66 / H); // CAMPAIGN
    const hosting = await host.waitUi("the host to show its address and join code", (u) => /join code \d{6}/.test(status(u)));
    const [, address, code] = status(hosting).match(/Hosting on (\S+) \S+ join code (\d{6})/) ?? [];
    host.expect(address && code, `the host's lobby reads "${status(hosting)}"`);
    host.expect(/\[MP Discovery\] Broadcasting on port 42424/.test(hostLog()), "the host announced nothing");
    host.expect(!/Port 42424 busy/.test(hostLog()), "the host did not get the discovery port");

    // The guest: J, its Command Suite, the host picked from the LAN search, the code typed.
    stage = "while its lobby announced it and the guest searched the LAN";
    await guest.key("j");
    await guest.ticks(5);
    await guest.click(410 / W, 156 / H); // LOCK SUITE & CONTINUE
    const port = address.split(":")[1];
    const listed = (u) => u.items?.find((i) => i.kind === "lan_host" && i.label.endsWith(`:${port}`));
    const found = await guest.waitUi("the guest's LAN search to list the Windows host", listed, 30000);
    await guest.clickItem(listed(found));
    for (const ch of code) {
      await guest.must("press_key", { key: ch });
      await guest.must("type_text", { text: ch });
      await guest.ticks(2);
    }
    await guest.key("enter");

    stage = "as the guest joined";
    const inPlay = (s) => s.scene === "gameplay" && !s.transitioning && s;
    const names = ["the Windows host", "the Linux guest"];
    await Promise.all(players.map((p, i) => p.waitFor(`${names[i]} to enter the co-op match`, inPlay, 90000)));
    for (const p of players) {
      for (let i = 0; i < 6 && (await p.state()).state === "briefing"; i++) {
        await p.key("enter");
        await p.ticks(5);
      }
    }
    await Promise.all(players.map((p, i) => p.waitFor(`${names[i]} to leave the briefing`, (s) => s.state === "playing" && s, 60000)));

    // The seats agree on a faster speed: the host's = proposes, the guest's = accepts.
    await host.key("equal");
    await host.ticks(8);
    await guest.key("equal");
    await host.waitFor("both seats to agree on a faster speed", (s) => s.game_speed > 1 && s, 20000);

    stage = "during the co-op match";
    for (let wave = 0; wave < waves; wave++) {
      // Each seat builds a tower on its own field between waves.
      for (const [seat, p] of players.entries()) await buildTower(host, p, seat);
      for (const p of players) await p.key("space");
      await host.waitFor(`wave ${wave + 1} to start once both seats are ready`, (s) => s.wave > wave && s, 60000);
      const s = await host.waitFor(`wave ${wave + 1} to end`, (x) => (x.wave > wave && !x.wave_active) || x.state === "defeat" ? x : null, 300000);
      host.expect(s.state !== "defeat", `the co-op match was lost in wave ${wave + 1}`);
    }

    // The host's Escape pauses both seats; then both hold the same field.
    await host.key("escape");
    await Promise.all(players.map((p, i) => p.waitFor(`${names[i]} to pause`, (s) => s.state === "paused" && s, 20000)));
    const hs = await host.state();
    const seatsBuilt = [0, 1].map((seat) => hs.towers.filter((t) => (t.owner ?? 0) === seat).length);
    host.expect(seatsBuilt.every((n) => n >= waves), `the seats built ${seatsBuilt.join(" and ")} towers`);
    // The guest draws the host's frames: once both stand paused, what it shows is the host's field.
    const key = (s) => JSON.stringify({
      wave: s.wave, waves: s.total_waves, active: s.wave_active, lives: s.lives, score: s.score,
      enemies: s.enemy_count, byType: s.enemies_by_type,
      towers: (s.towers ?? []).map((t) => [t.id, t.type, t.owner ?? 0, t.level, Math.round(t.x), Math.round(t.y)]).sort(),
    });
    let seen = [];
    const agreed = await host.waitFor("the paused seats to show the same field", async (x) => {
      seen = [key(x), key(await guest.state())];
      return seen[0] === seen[1] && x;
    }, 20000).catch(() => host.fail(`the paused seats' fields differ:\nhost  ${seen[0]}\nguest ${seen[1]}`));
    // HW_JOURNEY_SHOTS=DIR keeps both screens as they stand paused.
    if (process.env.HW_JOURNEY_SHOTS)
      for (const [p, who] of [[host, "windows_host"], [guest, "linux_guest"]]) {
        const r = await p.must("screenshot", { max_dim: 1280 });
        writeFileSync(path.join(process.env.HW_JOURNEY_SHOTS, `wine_coop_${who}.png`), Buffer.from(r.result.content.find((x) => x.type === "image").data, "base64"));
      }
    console.log(`journey wine_coop: the Windows host and the Linux guest agree after ${hs.wave} waves ` +
      `(${seatsBuilt.join(" + ")} towers, lives ${agreed.lives}, score ${agreed.score}) in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  } catch (e) {
    const tail = (log) => log.split("\n").filter((l) => !/\[(FRAME-STALL|FRAME-PHASE|FLUSH-PHASE|AUDIO|STALL|MAIN-CALL)\]/.test(l)).slice(-25).join("\n");
    // A lost answer is often the game gone: a moment tells.
    await until("the host's game to end", () => host.game.exited(), 5000, 100).catch(() => {});
    const exited = host.game.exited();
    console.error(`--- the Windows host's log ---\n${tail(hostLog())}`);
    if (guest) console.error(`--- the Linux guest's log ---\n${tail(guestLog())}`);
    if (exited) console.error(`journey wine_coop: a player would find: the Windows host's game ended (status ${exited.code ?? exited.sig}) ${stage}`);
    else if (e instanceof JourneyFailure) console.error(`journey wine_coop: a player would find: ${e.message}`);
    else console.error(`journey wine_coop: ${e.stack ?? e}`);
    process.exitCode = 1;
  } finally {
    for (const p of players) await p.stop().catch(() => {});
    hostFolder.remove();
    guestFolder.remove();
  }
}

await main();
