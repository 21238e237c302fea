#!/usr/bin/env python3
"""An independent model of the fixed-point versus arena and match.

Runs the trace program given as the first argument, reads the content
values, rules and commands it prints, replays the match tick by tick and
compares a digest of both arenas after every tick with the program's. On the
first difference it prints both state texts and exits non-zero.
"""
import hashlib
import math
import subprocess
import sys

M64 = (1 << 64) - 1
GAMMA = 0x9E3779B97F4A7C15
WAVE_SALT = 0xA0761D6478BD642F
T = 60
BEAM = "beam"

LEVEL_PATHS = [
    [(320, 290), (630, 290), (630, 500), (1060, 500), (1060, 290), (1460, 290), (1800, 565)],
    [(320, 840), (770, 840), (770, 630), (1200, 630), (1200, 840), (1540, 840), (1800, 565)],
]
CORE = (1800, 565)
CORE_SET = ["pulse", "beam", "rapid", "splash", "slowing", "poison", "sniper", "missile"]
WAVES = [
    ([("basic", 8, 0.9, 0)], 70),
    ([("fast", 8, 0.55, 0), ("basic", 8, 0.8, 3)], 80),
    ([("swarm", 20, 0.25, 0), ("basic", 8, 0.7, 4)], 90),
    ([("flying", 7, 1, 0), ("fast", 10, 0.5, 3)], 100),
    ([("tank", 4, 1.8, 0), ("swarm", 22, 0.24, 4)], 110),
    ([("shielded", 5, 1.5, 0), ("fast", 14, 0.42, 4)], 120),
    ([("tank", 5, 1.6, 0), ("basic", 18, 0.5, 0), ("flying", 8, 0.9, 7)], 130),
    ([("spawner", 5, 1.5, 0), ("swarm", 30, 0.2, 5)], 140),
    ([("shielded", 7, 1.3, 0), ("tank", 6, 1.4, 0), ("flying", 10, 0.8, 6)], 150),
    ([("boss", 1, 1, 0), ("fast", 20, 0.35, 3), ("flying", 10, 0.8, 7)], 175),
    ([("spawner", 6, 1.3, 0), ("shielded", 8, 1.2, 4), ("basic", 20, 0.4, 7)], 170),
    ([("tank", 8, 1.2, 0), ("flying", 12, 0.75, 5), ("spawner", 6, 1.3, 8)], 185),
    ([("shielded", 10, 1, 0), ("swarm", 38, 0.18, 0), ("flying", 14, 0.7, 7)], 200),
    ([("boss", 1, 1, 0), ("tank", 9, 1.1, 3), ("shielded", 12, 0.9, 5)], 220),
    ([("boss", 2, 5, 0), ("spawner", 8, 1, 3), ("flying", 14, 0.7, 8)], 250),
]


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def nearest(x):
    f = math.floor(abs(x))
    if abs(x) - f >= 0.5:
        f += 1
    return int(math.copysign(f, x)) if f != 0 else 0


def quant(x):
    return nearest(x * 256.0)


def int8(v):
    v &= 0xFF
    return v - 256 if v > 127 else v


def finalize(z):
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & M64
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & M64
    return z ^ (z >> 31)


def euclid(dx, dy):
    p, q = max(abs(dx), abs(dy)), min(abs(dx), abs(dy))
    if p == 0:
        return 0.0
    r = q / p
    return p * math.sqrt(1 + r * r)


def length_q8(ax, ay, bx, by):
    return quant(euclid((bx - ax) * 0.00390625, (by - ay) * 0.00390625))


def seg_dist_sq(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    l = dx * dx + dy * dy
    t = dx * (px - ax) + dy * (py - ay)
    if l <= 0 or t <= 0:
        return (px - ax) ** 2 + (py - ay) ** 2
    if t >= l:
        return (px - bx) ** 2 + (py - by) ** 2
    cx, cy = ax + tdiv(dx * t, l), ay + tdiv(dy * t, l)
    return (px - cx) ** 2 + (py - cy) ** 2


def wave(n):
    c = len(WAVES)
    if n <= c:
        spawns, bonus = WAVES[n - 1]
        return [list(s) for s in spawns], bonus
    over = n - c
    spawns, bonus = WAVES[c - 6 + (over - 1) % 6]
    return ([[e, cnt + (6 * over * cnt + 99) // 100, d, s] for e, cnt, d, s in spawns], bonus + (over * bonus) // 20)


class Arena:
    def __init__(self, aid, seed, rules, towers, enemies):
        self.aid, self.towers_def, self.enemies_def = aid, towers, enemies
        self.health_step, self.speed_step = 1200, 500
        self.tick = 0
        self.rng = finalize(((seed ^ WAVE_SALT) + GAMMA) & M64)
        self.last_tower = self.last_enemy = self.last_event = 0
        self.currency, self.integrity = rules
        self.score = self.cwi = self.lwi = 0
        self.terminal = 0
        self.towers, self.enemies, self.spawns = [], [], []
        self.wave_number, self.wave_active, self.next_wave, self.wave_started, self.last_placed = 0, False, 1200, 0, 0
        self.core = (quant(CORE[0]), quant(CORE[1]))
        self.paths = []
        for pts in LEVEL_PATHS:
            xs, ys = [quant(x) for x, _ in pts], [quant(y) for _, y in pts]
            segs = [length_q8(xs[i], ys[i], xs[i + 1], ys[i + 1]) for i in range(len(xs) - 1)]
            self.paths.append({"x": xs, "y": ys, "segs": segs, "total": sum(segs),
                               "direct": length_q8(xs[0], ys[0], self.core[0], self.core[1])})
        self.events = []
        self.applied = self.rejected = 0

    # ---- helpers ----
    def emit(self, kind, ent=(0, 0), rel=(0, 0), amount=0.0, code=0):
        self.last_event += 1
        self.events.append((self.last_event, kind, ent[0], ent[1], rel[0], rel[1], amount, code))

    def intn(self, n):
        threshold = ((1 << 64) - n) % n
        while True:
            self.rng = (self.rng + GAMMA) & M64
            v = finalize(self.rng)
            if v >= threshold:
                return v % n

    def sudden(self):
        extra = max(self.wave_number - 15, 0)
        return 1 + (float(extra) * self.health_step) / 10000.0, 1 + (float(extra) * self.speed_step) / 10000.0

    def mults(self, d, level):
        dm = fr = rg = 1.0
        for _ in range(level):
            dm *= d["DamageUpgrade"]
            fr *= d["FireRateUpgrade"]
            rg *= d["RangeUpgrade"]
        return dm, fr, rg

    def travel(self, e):
        p = self.paths[e["path"]]
        return p["direct"] if self.enemies_def[e["def"]]["IsFlying"] else p["total"]

    def position(self, e):
        p = self.paths[e["path"]]
        d = e["dist"]
        if d <= 0:
            return p["x"][0], p["y"][0]
        if self.enemies_def[e["def"]]["IsFlying"]:
            if d >= p["direct"]:
                return self.core
            return (p["x"][0] + tdiv((self.core[0] - p["x"][0]) * d, p["direct"]),
                    p["y"][0] + tdiv((self.core[1] - p["y"][0]) * d, p["direct"]))
        for i, l in enumerate(p["segs"]):
            if d > l:
                d -= l
                continue
            return (p["x"][i] + tdiv((p["x"][i + 1] - p["x"][i]) * d, l),
                    p["y"][i] + tdiv((p["y"][i + 1] - p["y"][i]) * d, l))
        return p["x"][-1], p["y"][-1]

    def progress(self, e):
        t = self.travel(e)
        return tdiv(e["dist"] * 1048576, t) if t > 0 else 0

    def eff_speed(self, e):
        v = quant(self.sudden()[1] * self.enemies_def[e["def"]]["Speed"])
        if e["slow"]:
            v = tdiv(v * (10000 - e["slow"]), 10000)
        return v

    def find(self, tid):
        for i, t in enumerate(self.towers):
            if t["id"] == tid:
                return i
        return -1

    # ---- commands ----
    def canonical(self, c):
        typ = c["type"]
        if typ not in (0, 1, 2, 14, 15):
            return None
        a = {"type": typ, "def": "", "x": 0, "y": 0, "id": 0, "ids": [], "mode": 0, "filter": 0}
        if typ == 0:
            if c["def"] not in CORE_SET or c["ids"]:
                return None
            x, y = quant(c["x"]), quant(c["y"])
            if not (300 * 256 <= x <= 1900 * 256 and 70 * 256 <= y <= 1060 * 256):
                return None
            a.update(defn=c["def"], x=x, y=y)
            a["def"] = c["def"]
        elif typ == 2:
            if (c["id"] == 0 and not c["ids"]) or len(c["ids"]) > 64:
                return None
            ids = sorted(c["ids"])
            if (ids and ids[0] == 0) or len(set(ids)) != len(ids):
                return None
            a.update(id=c["id"], ids=ids)
        elif typ == 15:
            if c["id"] == 0 or (c["mode"] & M64) > 8 or (c["filter"] & 0xFF) > 3:
                return None
            a.update(id=c["id"], mode=int8(c["mode"]), filter=c["filter"])
        else:
            if c["id"] == 0 or c["ids"]:
                return None
            a["id"] = c["id"]
        return a

    def valid_place(self, x, y, size):
        m = quant(max(18.0, size))
        if x < 76800 + m or y < 17920 + m or x > 486400 - m or y > 271360 - m:
            return False
        if (x - self.core[0]) ** 2 + (y - self.core[1]) ** 2 < (95 * 256) ** 2:
            return False
        if any((x - t["x"]) ** 2 + (y - t["y"]) ** 2 < (42 * 256) ** 2 for t in self.towers):
            return False
        for p in self.paths:
            for i in range(len(p["segs"])):
                if seg_dist_sq(x, y, p["x"][i], p["y"][i], p["x"][i + 1], p["y"][i + 1]) < (52 * 256) ** 2:
                    return False
        return True

    def sell(self, tid, full):
        i = self.find(tid)
        if i < 0:
            return (1, tid), False
        inv = self.towers[i]["inv"]
        refund = inv if full else (inv * 70) // 100
        self.currency += refund
        del self.towers[i]
        if self.last_placed == tid:
            self.last_placed = 0
        return (1, tid), True

    def apply(self, c):
        a = self.canonical(c)
        if a is None:
            self.emit(2, code=c["type"])
            return False
        ref, ok = (0, 0), False
        if a["type"] == 0:
            d = self.towers_def[a["def"]]
            if len(self.towers) < 512 and self.valid_place(a["x"], a["y"], d["Size"]) and self.currency >= d["Cost"]:
                self.last_tower += 1
                self.currency -= d["Cost"]
                self.towers.append({"id": self.last_tower, "def": a["def"], "x": a["x"], "y": a["y"], "level": 0,
                                    "mode": int8(d["TargetMode"]), "filter": 0, "cd": 0, "beam": 0, "ramp": 0,
                                    "placed": self.tick, "inv": d["Cost"]})
                self.last_placed = self.last_tower
                ref, ok = (1, self.last_tower), True
        elif a["type"] == 1:
            ref, ok = self.sell(a["id"], False)
        elif a["type"] == 14:
            i = self.find(a["id"])
            if i >= 0 and self.towers[i]["placed"] <= self.tick and self.tick - self.towers[i]["placed"] <= 300:
                ref, ok = self.sell(a["id"], True)
            else:
                ref = (1, a["id"])
        elif a["type"] == 2:
            ids = sorted(set(a["ids"] + ([a["id"]] if a["id"] else [])))
            total, bad = 0, None
            for tid in ids:
                i = self.find(tid)
                if i < 0 or self.towers[i]["level"] >= 3:
                    bad = tid
                    break
                total += self.towers_def[self.towers[i]["def"]]["UpgradeCost"][self.towers[i]["level"]]
            if bad is not None:
                ref = (1, bad)
            elif self.currency >= total:
                self.currency -= total
                for tid in ids:
                    t = self.towers[self.find(tid)]
                    t["inv"] += self.towers_def[t["def"]]["UpgradeCost"][t["level"]]
                    t["level"] += 1
                ref, ok = (1, ids[0]), True
        elif a["type"] == 15:
            i = self.find(a["id"])
            ref = (1, a["id"])
            if i >= 0:
                t = self.towers[i]
                if t["mode"] != a["mode"] or t["filter"] != a["filter"]:
                    t["beam"], t["ramp"] = 0, 0
                t["mode"], t["filter"] = a["mode"], a["filter"]
                ok = True
        self.emit(1 if ok else 2, ent=ref, code=c["type"])
        return ok

    # ---- tick ----
    def spawn(self, name, path=None, dist=0):
        d = self.enemies_def[name]
        self.last_enemy += 1
        if path is None:
            path = self.intn(len(self.paths)) if len(self.paths) >= 2 else 0
        hm = self.sudden()[0]
        h, s = quant(d["Health"] * hm), quant(d["ShieldHealth"] * hm)
        self.enemies.append({"id": self.last_enemy, "def": name, "path": path, "dist": dist, "hp": h, "mhp": h,
                             "sh": s, "msh": s, "sd": 0, "slow": 0, "slowt": 0, "pd": 0, "pt": 0, "pr": 0})
        self.emit(3, ent=(2, self.last_enemy))

    def advance_wave(self):
        if not self.wave_active and self.tick >= self.next_wave:
            self.wave_number += 1
            spawns, _ = wave(self.wave_number)
            self.wave_active, self.wave_started, self.spawns = True, self.tick, []
            for e, cnt, delay, start in spawns:
                dl = nearest(T * delay) & 0xFFFFFFFF
                self.spawns.append([e, cnt & 0xFFFFFFFF, self.tick + nearest(T * start), dl or 1])
            self.emit(8, code=self.wave_number)
        if not self.wave_active:
            return
        for sp in self.spawns:
            while sp[1] != 0 and sp[2] <= self.tick:
                self.spawn(sp[0])
                sp[1] -= 1
                sp[2] += sp[3]

    def statuses(self):
        for e in self.enemies:
            d = self.enemies_def[e["def"]]
            if e["slowt"]:
                e["slowt"] -= 1
                if e["slowt"] == 0:
                    e["slow"] = 0
            if e["pt"] and e["hp"] > 0:
                last = e["pt"] == 1
                e["pt"] -= 1
                e["pr"] += e["pd"]
                e["hp"] -= tdiv(e["pr"], T)
                e["pr"] -= tdiv(e["pr"], T) * T
                if last:
                    e["pd"] = e["pr"] = 0
            if e["sd"]:
                e["sd"] -= 1
                continue
            if e["sh"] < e["msh"] and d["ShieldRegenRate"] > 0:
                e["sh"] = min(e["sh"] + tdiv(quant(d["ShieldRegenRate"]), T), e["msh"])

    def can_target(self, d, i, rng, t):
        if i < 0 or i >= len(self.enemies):
            return False
        e = self.enemies[i]
        if e["hp"] <= 0:
            return False
        fly = self.enemies_def[e["def"]]["IsFlying"]
        if d["OnlyTargetFlying"] and not fly:
            return False
        if not d["CanTargetFlying"] and not d["OnlyTargetFlying"] and fly:
            return False
        if d["OnlyTargetUnpoisoned"] and e["pt"]:
            return False
        if t["filter"] == 3 and not fly:
            return False
        x, y = self.position(e)
        return rng * rng >= (t["x"] - x) ** 2 + (t["y"] - y) ** 2

    def select(self, d, t):
        rng = quant(self.mults(d, t["level"])[2] * d["Range"])
        best = None
        for i, e in enumerate(self.enemies):
            if not self.can_target(d, i, rng, t):
                continue
            fly = self.enemies_def[e["def"]]["IsFlying"]
            pref = (t["filter"] == 1 and not fly) or (t["filter"] == 2 and fly)
            x, y = self.position(e)
            d2 = (t["x"] - x) ** 2 + (t["y"] - y) ** 2
            mode = t["mode"]
            score = {1: lambda: -self.progress(e), 2: lambda: e["hp"] + e["sh"], 3: lambda: -d2,
                     4: lambda: -(e["hp"] + e["sh"]), 5: lambda: self.eff_speed(e), 6: lambda: d2,
                     7: lambda: quant(self.enemies_def[e["def"]]["Armor"]), 8: lambda: e["sh"]}.get(
                mode, lambda: self.progress(e))()
            key = (pref, score, -e["id"])
            if best is None or key > best[0]:
                best = (key, i)
        return -1 if best is None else best[1]

    def tracked(self, d, t):
        if t["beam"] == 0:
            return -1
        rng = quant(self.mults(d, t["level"])[2] * d["Range"])
        for i, e in enumerate(self.enemies):
            if e["id"] == t["beam"] and self.can_target(d, i, rng, t):
                return i
        return -1

    def apply_damage(self, i, amount):
        e = self.enemies[i]
        before = e["hp"] + e["sh"]
        if e["sh"] > 0:
            ab = min(amount, e["sh"])
            e["sh"] -= ab
            e["sd"] = nearest(T * self.enemies_def[e["def"]]["ShieldRegenDelay"]) & 0xFFFFFFFF
            amount -= ab
        if amount > 0:
            e["hp"] -= amount
        self.emit(5, ent=(2, e["id"]), amount=(before - max(0, e["sh"] + e["hp"])) * 0.00390625)
        return e["hp"] < 1

    def damage(self, i, amount):
        if i >= len(self.enemies) or amount <= 0 or self.enemies[i]["hp"] <= 0:
            return False
        armor = quant(self.enemies_def[self.enemies[i]["def"]]["Armor"])
        return self.apply_damage(i, max(amount - armor, 256))

    def damage_cont(self, i, rate):
        if i >= len(self.enemies) or rate <= 0 or self.enemies[i]["hp"] <= 0:
            return False
        v = max(rate - quant(self.enemies_def[self.enemies[i]["def"]]["Armor"]), 256)
        return self.apply_damage(i, max(tdiv(v + T // 2, T), 1))

    def towers_phase(self):
        for t in self.towers:
            d = self.towers_def[t["def"]]
            if not d["FireRate"] > 0:
                continue
            dm, fr, _ = self.mults(d, t["level"])
            if t["def"] == BEAM:
                i = self.tracked(d, t)
                if i < 0:
                    i = self.select(d, t)
                if i < 0:
                    t["beam"] = t["ramp"] = 0
                    continue
                if self.enemies[i]["id"] != t["beam"]:
                    t["beam"], t["ramp"] = self.enemies[i]["id"], 0
                if t["ramp"] < 180:
                    t["ramp"] += 1
                ramp = t["ramp"] * 9000 // 180 + 1000
                dps = ((dm * d["Damage"]) * d["FireRate"]) * fr
                if self.damage_cont(i, quant((float(ramp) * dps) / 10000)):
                    t["beam"] = t["ramp"] = 0
                continue
            if t["cd"]:
                t["cd"] -= 1
                continue
            i = self.select(d, t)
            if i < 0:
                continue
            g = d["Damage"] * dm
            self.damage(i, quant(g))
            if d["SplashRadius"] > 0:
                cx, cy = self.position(self.enemies[i])
                r = quant(d["SplashRadius"])
                sp = quant(0.55 * g)
                for j, o in enumerate(self.enemies):
                    if j == i or o["hp"] <= 0:
                        continue
                    x, y = self.position(o)
                    if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                        self.damage(j, sp)
            e = self.enemies[i]
            if d["SlowAmount"] > 0:
                s = nearest(d["SlowAmount"] * 10000) & 0xFFFF
                e["slow"] = max(e["slow"], s)
                e["slowt"] = max(e["slowt"], nearest(T * d["SlowDuration"]) & 0xFFFFFFFF)
            if d["PoisonDamage"] > 0:
                e["pd"] = max(e["pd"], quant(d["PoisonDamage"] * dm))
                e["pt"] = max(e["pt"], nearest(T * d["PoisonDuration"]) & 0xFFFFFFFF)
            n = nearest(T / (d["FireRate"] * fr)) & 0xFFFFFFFF
            t["cd"] = n - 1 if n else 0

    def clear_beam(self, eid):
        for t in self.towers:
            if t["beam"] == eid:
                t["beam"] = t["ramp"] = 0

    def resolve(self):
        at_start, kept, children = len(self.enemies), [], []
        for e in self.enemies:
            if e["hp"] > 0:
                kept.append(e)
                continue
            self.clear_beam(e["id"])
            d = self.enemies_def[e["def"]]
            arrived = e["dist"] >= self.travel(e)
            if not arrived:
                bounty = d["CurrencyDrop"] * 25 // 100
                self.currency += bounty
                self.cwi += bounty
                self.score += d["ScoreValue"]
                if d["SpawnOnDeath"] and d["SpawnOnDeathCount"] > 0:
                    c = 0
                    while c < d["SpawnOnDeathCount"] and at_start + c + 1 < 4096:
                        children.append((d["SpawnOnDeath"], e["path"], e["dist"]))
                        c += 1
            self.emit(4, ent=(2, e["id"]))
        self.enemies = kept
        for name, path, dist in children:
            if len(self.enemies) >= 4096:
                break
            self.spawn(name, path, dist)

    def move(self):
        speed = self.sudden()[1]
        for e in self.enemies:
            if e["hp"] <= 0:
                continue
            d = self.enemies_def[e["def"]]
            step = quant((speed * d["Speed"]) / T)
            if e["slow"]:
                step = tdiv(step * (10000 - e["slow"]), 10000)
            if step <= 0:
                step = 1
            e["dist"] += step
            if e["dist"] < self.travel(e):
                continue
            lost = min(5 if d["IsBoss"] else 1, self.integrity) if self.integrity > 0 else 0
            self.integrity -= lost
            e["hp"] = 0
            self.emit(6, ent=(4, 1), rel=(2, e["id"]), amount=float(lost))
            if self.integrity == 0:
                self.terminal = 1
                self.emit(10, ent=(4, 1))
        for t in self.towers:
            if t["def"] == BEAM and (t["beam"] == 0 or self.tracked(self.towers_def[BEAM], t) < 0):
                t["beam"] = t["ramp"] = 0

    def complete(self):
        if not self.wave_active or self.enemies or any(sp[1] for sp in self.spawns):
            return
        _, bonus = wave(self.wave_number)
        stipend = bonus * 75 // 100
        self.lwi, self.cwi = self.cwi, 0
        self.currency += stipend
        self.wave_active = False
        self.next_wave = self.tick + 480
        self.emit(9, amount=float(stipend), code=self.wave_number)

    def step(self, tick, commands):
        self.tick, self.events, self.applied, self.rejected = tick, [], 0, 0
        for c in commands:
            if self.apply(c):
                self.applied += 1
            else:
                self.rejected += 1
        if self.terminal == 0:
            self.advance_wave()
            self.statuses()
            self.towers_phase()
            self.resolve()
            self.move()
            self.resolve()
            self.complete()

    def text(self):
        out = "A %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d\n" % (
            self.aid, self.tick, self.currency, self.integrity, self.score, self.cwi, self.lwi, self.terminal,
            len(self.towers), len(self.enemies), self.last_tower, self.last_enemy, self.last_event, self.rng,
            self.wave_number, 1 if self.wave_active else 0, self.next_wave, self.last_placed)
        out += "W %d\n" % self.wave_started
        for t in self.towers:
            out += "T %d %s %d %d %d %d %d %d %d %d %d %d\n" % (
                t["id"], t["def"], t["x"], t["y"], t["level"], t["mode"], t["filter"], t["cd"], t["beam"], t["ramp"],
                t["placed"], t["inv"])
        for e in self.enemies:
            out += "E %d %s %d %d %d %d %d %d %d %d %d %d %d %d\n" % (
                e["id"], e["def"], e["path"], e["dist"], e["hp"], e["mhp"], e["sh"], e["msh"], e["sd"], e["slow"],
                e["slowt"], e["pd"], e["pt"], e["pr"])
        for sp in self.spawns:
            out += "S %s %d %d %d\n" % (sp[0], sp[1], sp[2], sp[3])
        out += "C %d %d\n" % (self.applied, self.rejected)
        for ev in self.events:
            out += "V %d %d %d %d %d %d %s %d\n" % (ev[0], ev[1], ev[2], ev[3], ev[4], ev[5], "%.17g" % ev[6], ev[7])
        return out


def main():
    trace = sys.argv[1]
    lines = subprocess.run([trace], check=True, capture_output=True, text=True).stdout.splitlines()
    towers, enemies, commands, states = {}, {}, {}, []
    rules, seed = None, None
    for line in lines:
        f = line.split()
        if f[0] == "rules":
            rules = (int(f[1]), int(f[2]))
        elif f[0] == "seed":
            seed = int(f[1])
        elif f[0] == "tower":
            v = f[2:]
            towers[f[1]] = {"Damage": float(v[0]), "Range": float(v[1]), "FireRate": float(v[2]),
                            "SplashRadius": float(v[3]), "SlowAmount": float(v[4]), "SlowDuration": float(v[5]),
                            "PoisonDamage": float(v[6]), "PoisonDuration": float(v[7]),
                            "OnlyTargetUnpoisoned": v[8] == "1", "OnlyTargetFlying": v[9] == "1",
                            "CanTargetFlying": v[10] == "1", "DamageUpgrade": float(v[11]),
                            "RangeUpgrade": float(v[12]), "FireRateUpgrade": float(v[13]), "Size": float(v[14]),
                            "Cost": int(v[15]), "UpgradeCost": [int(v[16]), int(v[17]), int(v[18])],
                            "TargetMode": int(v[19])}
        elif f[0] == "enemy":
            v = f[2:]
            assert v[12] == "1", "every authored versus enemy is supported"
            enemies[f[1]] = {"Health": float(v[0]), "Speed": float(v[1]), "Armor": float(v[2]),
                             "ShieldHealth": float(v[3]), "ShieldRegenRate": float(v[4]),
                             "ShieldRegenDelay": float(v[5]), "CurrencyDrop": int(v[6]), "ScoreValue": int(v[7]),
                             "SpawnOnDeath": "" if v[8] == "-" else v[8], "SpawnOnDeathCount": int(v[9]),
                             "IsFlying": v[10] == "1", "IsBoss": v[11] == "1"}
        elif f[0] == "cmd":
            n = int(f[10])
            c = {"tick": int(f[1]), "seat": int(f[3]), "type": int(f[5]), "def": "" if f[6] == "-" else f[6],
                 "x": float(f[7]), "y": float(f[8]), "id": int(f[9]), "ids": [int(x) for x in f[11:11 + n]],
                 "mode": int(f[11 + n]), "filter": int(f[12 + n])}
            commands.setdefault(c["tick"], []).append(c)
        elif f[0] == "state":
            states.append((int(f[1]), f[2]))
        elif f[0] == "error":
            sys.exit("engine failed: " + line)
    arenas = [Arena(a, seed, rules, towers, enemies) for a in range(2)]
    result = 0
    for tick, want in states:
        cmds = commands.get(tick, [])
        for a in arenas:
            a.step(tick, [c for c in cmds if c["seat"] == a.aid])
        lost = [a.integrity == 0 or a.terminal == 1 for a in arenas]
        if lost[0] and lost[1]:
            result = 3
        elif lost[0]:
            result = 2
        elif lost[1]:
            result = 1
        elif tick >= 90000:
            result = 3
        text = "R %d %d\n" % (tick, result) + "".join(a.text() for a in arenas)
        got = hashlib.sha256(text.encode()).hexdigest()
        if got != want:
            theirs = subprocess.run([trace, "--dump", str(tick)], check=True, capture_output=True, text=True).stdout
            print("tick %d differs\n--- model\n%s--- engine\n%s" % (tick, text, theirs))
            sys.exit(1)
    print("model and engine agree over %d ticks" % len(states))


if __name__ == "__main__":
    main()
