// Where the walk's time goes: wall and CPU seconds per screen, per game and
// per stage, printed as it walks and summed at its end. CPU seconds are read
// from /proc (a process's own, and those of the children it has reaped), so
// they hold up better than wall time on a loaded machine.
import { readFileSync } from "node:fs";

const hz = 100;  // the kernel's clock ticks a second, as /proc counts them

// [own, reaped children's] CPU seconds of a process; NaN once it is gone.
function cpuPair(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    return [(Number(f[11]) + Number(f[12])) / hz, (Number(f[13]) + Number(f[14])) / hz];
  } catch {
    return [NaN, NaN];
  }
}
export const cpuOf = (pid) => cpuPair(pid)[0];
const reaped = () => cpuPair(process.pid)[1];

const s1 = (v) => (Number.isFinite(v) ? v.toFixed(1) : "-");
const stages = [];

// Runs fn as one stage of the walk: its wall time and the CPU of the
// children that ended in it (the games it stopped, ImageMagick's runs;
// with stages side by side, of either).
export async function stage(tag, name, fn) {
  const t0 = Date.now(), c0 = reaped();
  try {
    return await fn();
  } finally {
    const row = { tag, name, wall: (Date.now() - t0) / 1000, cpu: reaped() - c0 };
    stages.push(row);
    console.log(`STAGE ${tag} ${name}: ${s1(row.wall)} s wall, ${s1(row.cpu)} CPU-s of the processes it ended`);
  }
}

// A game's marks: each look prints the wall time and the game's CPU since
// the one before (the first since the game started).
export function markGame(j) {
  j.mark = { t: Date.now(), cpu: 0 };
  j.started = Date.now();
}
// A game's whole wall time and CPU, read before it is stopped.
const games = [];
export function gameDone(j, role) {
  const row = { role, wall: (Date.now() - j.started) / 1000, cpu: cpuOf(j.game.pid) };
  games.push(row);
  console.log(`GAME ${j.tag} ${role}: ${s1(row.wall)} s wall, ${s1(row.cpu)} CPU-s`);
}
export function lap(j, what) {
  if (!j.mark) markGame(j);
  const now = Date.now(), cpu = cpuOf(j.game.pid);
  console.log(`LAP ${j.tag} ${what}: ${s1((now - j.mark.t) / 1000)} s wall, ${s1(cpu - j.mark.cpu)} game CPU-s`);
  j.mark = { t: now, cpu };
}

// The whole walk's sums: per stage name over the sizes, then the display
// server's and node's own CPU.
export function summary(xvfbPid, t0) {
  const by = new Map();
  for (const r of stages) {
    const s = by.get(r.name) ?? { wall: 0, cpu: 0 };
    s.wall += r.wall;
    s.cpu += r.cpu;
    by.set(r.name, s);
  }
  for (const [name, s] of by) console.log(`TOTAL ${name}: ${s1(s.wall)} s wall, ${s1(s.cpu)} CPU-s`);
  const roles = new Map();
  for (const g of games) {
    const s = roles.get(g.role) ?? { wall: 0, cpu: 0, n: 0 };
    s.wall += g.wall;
    s.cpu += g.cpu;
    s.n++;
    roles.set(g.role, s);
  }
  for (const [role, s] of roles) console.log(`TOTAL games ${role} (${s.n}): ${s1(s.wall)} s wall, ${s1(s.cpu)} CPU-s`);
  const own = process.cpuUsage();
  console.log(`TOTAL Xvfb: ${s1(cpuOf(xvfbPid))} CPU-s; node: ${s1((own.user + own.system) / 1e6)} CPU-s; ` +
              `every child reaped: ${s1(reaped())} CPU-s; the walk: ${s1((Date.now() - t0) / 1000)} s wall`);
}
