#!/usr/bin/env python3
"""An independent port of the roguelike map generator, the map's directives,
anomalies and contracts, and the relic draft, driven by a tape of raw 63-bit
draws. It writes three tapes, runs `roguerun --tape` on each for every
archetype, and compares IDs, kinds, links, roles, modifiers, drafts and the
number of draws taken. Standard library only.

    reference.py --roguerun PATH --work DIR
"""

import argparse
import json
import math
import os
import subprocess
import sys

MASK63 = (1 << 63) - 1


class Tape:
    """Draws derived from raw words the way the run's generator derives them."""

    def __init__(self, words):
        self.words = words
        self.pos = 0
        self.taken = 0

    def int63(self):
        self.taken += 1
        if not self.words:
            return 0
        if self.pos >= len(self.words):
            self.pos = 0
        v = self.words[self.pos] & MASK63
        self.pos += 1
        return v

    def int31(self):
        return self.int63() >> 32

    def int31n(self, n):
        if n & (n - 1) == 0:
            return self.int31() & (n - 1)
        top = (1 << 31) - 1 - (1 << 31) % n
        v = self.int31()
        while v > top:
            v = self.int31()
        return v % n

    def int63n(self, n):
        if n & (n - 1) == 0:
            return self.int63() & (n - 1)
        top = (1 << 63) - 1 - (1 << 63) % n
        v = self.int63()
        while v > top:
            v = self.int63()
        return v % n

    def intn(self, n):
        assert n > 0
        return self.int31n(n) if n <= 0x7FFFFFFF else self.int63n(n)

    def float64(self):
        while True:
            f = self.int63() / float(1 << 63)
            if f != 1.0:
                return f

    def perm(self, n):
        m = [0] * n
        for i in range(n):
            j = self.intn(i + 1)
            m[i] = m[j]
            m[j] = i
        return m


COMBAT, ELITE, BOSS, SHOP, REST, EVENT, UPGRADE = range(7)

ACTS = [  # rows, min width, max width, upgrade, shop, rest, event, elite chance
    (10, 2, 4, 3, 1, 1, 1, 0.15),
    (12, 2, 5, 3, 1, 1, 2, 0.22),
    (13, 3, 5, 3, 1, 2, 3, 0.27),
    (10, 3, 5, 2, 1, 1, 2, 0.34),
]


def normal_role(kind, role):
    if kind == COMBAT:
        return role if role in ("air", "elite", "flood", "zizidu") else "standard"
    if kind in (ELITE, BOSS):
        return "elite"
    return ""


def new_node(nid, kind, row, col, act, progress):
    return {"id": nid, "type": kind, "row": row, "col": col, "act": act, "progress": progress,
            "path_role": "", "children": [], "parents": [], "elite_directive": None,
            "anomalies": [], "contracts": []}


def generate_act(rng, nodes, next_id, act, spec):
    rows_n, lo, hi, n_up, n_shop, n_rest, n_event, elite_chance = spec
    widths = [lo + rng.intn(hi - lo + 1) for _ in range(rows_n)]
    rows = []
    for r in range(rows_n):
        row = []
        for c in range(widths[r]):
            prog = 0.0 if rows_n < 2 else r / (rows_n - 1)
            nodes[next_id] = new_node(next_id, COMBAT, r, c, act, prog)
            row.append(next_id)
            next_id += 1
        rows.append(row)
    boss = next_id
    nodes[boss] = new_node(boss, BOSS, rows_n, 0, act, 1.0)
    next_id += 1
    rows.append([boss])

    def link(p, ch):
        nodes[p]["children"].append(ch)
        nodes[ch]["parents"].append(p)

    for r in range(rows_n):
        nxt = rows[r + 1]
        for p in rows[r]:
            if len(nxt) == 1:
                link(p, nxt[0])
                continue
            k = rng.intn(2)
            perm = rng.perm(len(nxt))
            for i in range(k + 1):
                link(p, nxt[perm[i]])
        for ch in nxt:
            if not nodes[ch]["parents"]:
                link(rows[r][rng.intn(len(rows[r]))], ch)

    at = lambda r, c: nodes[rows[r][c]]

    # special nodes
    cand = list(range(1, rows_n))
    d = 2 if rows_n <= 4 else 2 + rng.intn(rows_n - 3)
    for c in range(len(rows[d])):
        at(d, c)["type"] = (UPGRADE, SHOP, EVENT)[c % 3]
    s = max(rows_n - 3, 1)
    for kind in (SHOP, REST):
        if any(nodes[i]["type"] == kind for r in range(s, rows_n) for i in rows[r]):
            continue
        row = s + rng.intn(rows_n - s)
        at(row, rng.intn(len(rows[row])))["type"] = kind
    for kind, count in ((UPGRADE, n_up), (SHOP, n_shop), (REST, n_rest), (EVENT, n_event)):
        placed = 0
        while placed < count:
            rest = sorted(r for r in cand if r != d)
            if not rest:
                break
            t = rest[rng.intn(len(rest))]
            node = at(t, rng.intn(len(rows[t])))
            if node["type"] == COMBAT:
                node["type"] = kind
                placed += 1
            cand.remove(t)
    for r in range(1, rows_n):
        for i in rows[r]:
            if nodes[i]["type"] == COMBAT and rng.float64() < elite_chance:
                nodes[i]["type"] = ELITE
    h = rows_n // 2
    if 0 < h < rows_n:
        node = at(h, rng.intn(len(rows[h])))
        if node["type"] == COMBAT:
            node["type"] = ELITE
    if not any(nodes[i]["type"] == UPGRADE for i in rows[0]) and len(rows[0]) >= 2:
        at(0, rng.intn(len(rows[0])))["type"] = UPGRADE

    # path roles
    a = nodes[rows[0][0]]["act"]
    act_ids = [i for row in rows for i in row]
    for i in act_ids:
        nodes[i]["path_role"] = normal_role(nodes[i]["type"], nodes[i]["path_role"])
    plan = [("flood", a // 2 + 1), ("zizidu", (a + 1) // 2 + 1)]
    if a >= 1:
        plan.append(("air", (a - 1) // 2 + 1))
    given = set()
    for role, count in plan:
        cands = []
        for r in range(1, rows_n):
            for c, i in enumerate(rows[r]):
                n = nodes[i]
                if n["type"] != COMBAT or i in given:
                    continue
                score = r * 10 + c
                if role == "flood":
                    score += 12 * len(rows[r]) + 5 * len(n["children"])
                elif role == "zizidu":
                    score += int(40 * n["progress"]) + (8 if len(n["children"]) < 2 else 0)
                else:
                    score += int(30 * n["progress"]) + (6 if len(n["parents"]) >= 2 else 0)
                cands.append((score, i))
        cands.sort(key=lambda e: (-e[0], e[1]))
        left = count
        while left > 0 and cands:
            idx = rng.intn(min(len(cands), 4))
            nid = cands[idx][1]
            if nid not in given:
                nodes[nid]["path_role"] = role
                given.add(nid)
                left -= 1
            del cands[idx]
    for i in act_ids:
        nodes[i]["path_role"] = normal_role(nodes[i]["type"], nodes[i]["path_role"])
    return rows, boss, next_id


def generate_map(rng):
    nodes, acts, next_id = {}, [], 0
    for a, spec in enumerate(ACTS):
        rows, boss, next_id = generate_act(rng, nodes, next_id, a, spec)
        acts.append({"rows": rows, "boss_node": boss})
    return {"next_id": next_id, "acts": acts, "nodes": nodes}


def weighted(weights, r, fallback):
    t = sum(weights) * r
    for i, w in enumerate(weights):
        t -= w
        if t <= 0:
            return i
    return fallback


def assign_directives(m, rng, arch):
    names = ["bulwark_escort", "pursuit_vector", "command_stack", "overload_gate"]
    for nid in sorted(m["nodes"]):
        n = m["nodes"][nid]
        if n["type"] != ELITE:
            continue
        a = min(max(n["act"], 0), 3)
        p = n["progress"]
        w = [1.0, 1.0, 0.85, 0.45 + 0.55 * p + 0.12 * a]
        if arch == 0:
            w[1] += 0.35
            w[3] += 0.2
        elif arch == 1:
            w[0] += 0.45
            w[2] = 1.05
        elif arch == 2:
            w[1] += 0.45
        elif arch == 3:
            w[2] = 1.2
        elif arch == 4:
            w[3] += 0.65
        i = weighted(w, rng.float64(), 0)
        n["elite_directive"] = {"id": names[i], "intensity": min(1.35, 1 + 0.08 * a + 0.1 * p)}


ANOMALIES = [  # id, min act, weight, low, high
    ("credit_siphon", 0, 1.0, 0.05, 0.12),
    ("surge_pricing", 0, 1.0, 0.2, 0.4),
    ("salvage_tariff", 1, 0.8, 0.3, 0.5),
    ("cooldown_debt", 0, 1.0, 0.2, 0.45),
    ("manual_override", 1, 0.75, 0.4, 0.7),
    ("emp_lattice", 1, 0.9, 0.18, 0.36),
]
ANOMALY_FACTORS = [
    {"surge_pricing": 1.6, "credit_siphon": 1.3, "manual_override": 0.7},
    {"salvage_tariff": 1.4, "manual_override": 1.3, "surge_pricing": 0.7, "emp_lattice": 0.7},
    {"cooldown_debt": 1.6, "surge_pricing": 0.8},
    {"credit_siphon": 1.5, "salvage_tariff": 1.2, "cooldown_debt": 0.7},
    {"manual_override": 1.6, "cooldown_debt": 1.2, "salvage_tariff": 0.6, "emp_lattice": 1.4},
]
CONTRACTS = [  # id, min act, weight, low, high, base, per act
    ("overclocked_swarm", 0, 1.0, 0.08, 0.22, 35, 18),
    ("hardened_shell", 0, 1.0, 0.12, 0.3, 40, 20),
    ("null_uplink", 1, 0.85, 0.15, 0.35, 50, 22),
    ("narrow_band", 1, 0.75, 0.08, 0.17, 55, 24),
]
CONTRACT_FACTORS = [
    {"hardened_shell": 1.25, "overclocked_swarm": 1.15, "null_uplink": 0.75},
    {"overclocked_swarm": 0.75, "narrow_band": 0.85, "null_uplink": 1.2},
    {"overclocked_swarm": 1.35, "hardened_shell": 0.85},
    {"hardened_shell": 1.3, "narrow_band": 1.1},
    {"overclocked_swarm": 1.25, "null_uplink": 1.15, "narrow_band": 0.75},
]


def pick_from(table, factors, rng, act, kind):
    if kind not in (COMBAT, ELITE, BOSS):
        return None
    kept = []
    for e in table:
        if e[1] > act:
            continue
        w = e[2] * factors.get(e[0], 1.0)
        if w > 0:
            kept.append((e, w))
    if not kept or sum(w for _, w in kept) <= 0:
        return None
    i = weighted([w for _, w in kept], rng.float64(), len(kept) - 1)
    return kept[i][0]


def map_order(m):
    for act in m["acts"]:
        for row in act["rows"]:
            for nid in row:
                if nid in m["nodes"]:
                    yield m["nodes"][nid]


def assign_anomalies(m, rng, arch):
    for n in map_order(m):
        a = max(n["act"], 0)
        base = [0.15, 0.25, 0.40, 0.55][min(a, 3)]
        chance = {COMBAT: base, ELITE: base + 0.15, BOSS: 0 if a == 0 else 1}.get(n["type"], 0)
        if chance <= 0:
            continue
        if rng.float64() < chance:
            e = pick_from(ANOMALIES, ANOMALY_FACTORS[arch], rng, n["act"], n["type"])
            if e:
                ca = min(max(n["act"], 0), 3)
                n["anomalies"].append({"id": e[0], "intensity": e[3] + (e[4] - e[3]) * (ca / 3)})


def assign_contracts(m, rng, arch):
    for n in map_order(m):
        a = min(max(n["act"], 0), 3)
        chance = {COMBAT: [0.42, 0.50, 0.58, 0.66][a], ELITE: 0.8,
                  BOSS: 0.55 if n["act"] <= 0 else 1}.get(n["type"], 0)
        if chance <= 0:
            continue
        if rng.float64() < chance:
            e = pick_from(CONTRACTS, CONTRACT_FACTORS[arch], rng, n["act"], n["type"])
            if e:
                reward = e[5] + n["act"] * e[6]
                if n["type"] == ELITE:
                    reward = int(reward * 1.35)
                if n["type"] == BOSS:
                    reward = int(reward * 1.8)
                n["contracts"].append({"id": e[0], "intensity": e[3] + (a / 3) * (e[4] - e[3]),
                                       "reward_credits": reward})


RELICS = [  # id, tier, archetype lock (None when open), event only; catalogue row order
    ("signal_amp", 0, None, False),
    ("extended_antenna", 0, None, False),
    ("rapid_clock", 0, None, False),
    ("salvage_kit", 0, None, False),
    ("bargain_chip", 0, None, False),
    ("patch_kit", 0, None, False),
    ("reserve_fund", 0, None, False),
    ("nano_repair", 0, None, False),
    ("shield_gen", 0, None, False),
    ("adaptive_matrix", 0, None, False),
    ("neural_link", 1, None, False),
    ("temporal_cache", 1, None, False),
    ("protocol_boost", 1, None, False),
    ("credit_line", 1, None, False),
    ("battle_hardened", 1, None, False),
    ("adaptive_core", 1, None, False),
    ("harmonic_cascade", 1, None, False),
    ("quantum_core", 2, None, False),
    ("infinite_loop", 2, None, False),
    ("commanders_sigil", 2, None, False),
    ("first_strike", 0, None, False),
    ("wave_shield", 0, None, False),
    ("recycler", 0, None, False),
    ("wider_net", 0, None, False),
    ("scrap_collector", 0, None, False),
    ("chain_reactor", 1, None, False),
    ("kill_switch", 1, None, False),
    ("frost_venom", 1, None, False),
    ("signal_doubler", 1, None, False),
    ("boss_bane", 1, None, False),
    ("momentum", 1, None, False),
    ("vampiric_core", 2, None, False),
    ("mirror_shot", 2, None, False),
    ("glass_cannon", 2, None, False),
    ("piercing_oracle", 2, None, False),
    ("chain_core", 1, None, False),
    ("executioner", 1, None, False),
    ("armor_shred", 1, None, False),
    ("gravity_pull", 1, None, False),
    ("viral_bloom", 1, None, False),
    ("blood_rite", 2, None, False),
    ("overclock_cascade", 1, None, False),
    ("echo_projection", 2, None, False),
    ("marked_for_death", 1, None, False),
    ("salvage_engine", 2, None, False),
    ("synergy_amp", 2, None, False),
    ("time_dilation", 1, None, False),
    ("phase_shift", 2, None, False),
    ("overture_blitz", 1, 0, False),
    ("overture_warpath", 1, 0, False),
    ("overture_zero_hour", 2, 0, False),
    ("adagio_tether", 1, 1, False),
    ("adagio_cryolock", 1, 1, False),
    ("adagio_stasis", 2, 1, False),
    ("staccato_alpha", 1, 2, False),
    ("staccato_crit_cascade", 1, 2, False),
    ("staccato_precision", 2, 2, False),
    ("crescendo_momentum", 1, 3, False),
    ("crescendo_decay", 1, 3, False),
    ("crescendo_supernova", 2, 3, False),
    ("cacophony_dice", 1, 4, False),
    ("cacophony_shift", 1, 4, False),
    ("cacophony_drive", 2, 4, False),
    ("omega_protocol", 2, None, False),
    ("grand_finale", 2, None, False),
    ("recursive_cascade", 2, None, False),
    ("apex_predator", 2, None, False),
    ("quicksilver_array", 2, None, False),
    ("dimensional_lock", 2, None, False),
    ("event_overture_last_word", 1, 0, True),
    ("event_overture_war_drum", 2, 0, True),
    ("event_adagio_stillness_ledger", 1, 1, True),
    ("event_adagio_glacier_core", 2, 1, True),
    ("event_staccato_perfect_frame", 1, 2, True),
    ("event_staccato_metronome", 2, 2, True),
    ("event_crescendo_interest_engine", 1, 3, True),
    ("event_crescendo_final_measure", 2, 3, True),
    ("event_cacophony_buttons", 1, 4, True),
    ("event_cacophony_safety_off", 2, 4, True),
    ("helix_remnant", 3, None, False),
    ("titan_core", 3, None, False),
    ("nexus_shard", 3, None, False),]
TIER_WEIGHTS = [(80, 18, 2), (60, 35, 5), (40, 45, 15), (20, 50, 30)]


def relic_pools():
    general = [[], [], []]
    mine = [[[], [], []] for _ in range(5)]
    for rid, tier, lock, event in RELICS:
        if tier == 3 or event:
            continue
        if lock is None:
            general[tier].append(rid)
        else:
            mine[lock][tier].append(rid)
    return general, mine


def relic_draft(rng, act, owned, force, count, arch):
    if count < 1:
        count = 3
    general, mine = relic_pools()
    w = TIER_WEIGHTS[min(max(act, 0), 3)]
    pools = mine[arch] if 0 <= arch < 5 else None
    cands = []
    for t in range(3):
        c = [r for r in general[t] if r not in owned]
        if pools:
            c += [r for r in pools[t] if r not in owned]
        cands.append(c)
    picked, out = [], []

    def pick(high):
        if high:
            x = rng.intn(w[1] + w[2])
            tier = 2 if x < w[2] else 1
        else:
            x = rng.intn(sum(w))
            tier = 2 if x < w[2] else (1 if x < w[2] + w[1] else 0)
        for t in range(tier, -1, -1):
            avail = [r for r in cands[t] if r not in picked]
            if avail:
                r = avail[rng.intn(len(avail))]
                picked.append(r)
                return r
        for t in range(tier + 1, 3):
            for r in cands[t]:
                if r not in picked:
                    picked.append(r)
                    return r
        return None

    if pools and any(pools) and act > 0:
        for t in (2, 1, 0):
            avail = [r for r in pools[t] if r not in owned and r not in picked]
            if avail:
                r = avail[rng.intn(len(avail))]
                picked.append(r)
                out.append(r)
                break
    if force and len(out) < count:
        r = pick(True)
        if r:
            out.append(r)
    while len(out) < count:
        r = pick(False)
        if not r:
            break
        out.append(r)
    return out


def reference_run(words, arch):
    rng = Tape(words)
    m = generate_map(rng)
    assign_directives(m, rng, arch)
    assign_anomalies(m, rng, arch)
    assign_contracts(m, rng, arch)
    map_draws = rng.taken
    drafts, owned = [], []
    for act in range(4):
        d = relic_draft(rng, act, owned, act % 2 == 1, act + 2, arch)
        drafts.append(d)
        if d:
            owned.append(d[0])
    return m, map_draws, drafts, rng.taken


def splitmix_tape(seed, length):
    z, out = seed & ((1 << 64) - 1), []
    for _ in range(length):
        z = (z + 0x9E3779B97F4A7C15) & ((1 << 64) - 1)
        x = z
        x = ((x ^ (x >> 30)) * 0xBF58476D1CE4E5B9) & ((1 << 64) - 1)
        x = ((x ^ (x >> 27)) * 0x94D049BB133111EB) & ((1 << 64) - 1)
        out.append((x ^ (x >> 31)) & MASK63)
    return out


def compare(want, got, where, problems):
    if isinstance(want, float) or isinstance(got, float):
        if not isinstance(got, (int, float)) or not math.isclose(want, got, rel_tol=1e-12, abs_tol=1e-12):
            problems.append(f"{where}: want {want!r}, got {got!r}")
    elif isinstance(want, dict):
        if not isinstance(got, dict) or set(want) != set(got):
            problems.append(f"{where}: keys {sorted(want) if isinstance(want, dict) else want} against "
                            f"{sorted(got) if isinstance(got, dict) else got}")
            return
        for k in want:
            compare(want[k], got[k], f"{where}.{k}", problems)
    elif isinstance(want, list):
        if not isinstance(got, list) or len(want) != len(got):
            problems.append(f"{where}: want {want!r}, got {got!r}")
            return
        for i, (a, b) in enumerate(zip(want, got)):
            compare(a, b, f"{where}[{i}]", problems)
    elif want != got:
        problems.append(f"{where}: want {want!r}, got {got!r}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--roguerun", required=True)
    ap.add_argument("--work", required=True)
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    # Two long tapes and one short one that the map reads around more than once.
    tapes = {"tape_a": splitmix_tape(1, 6000), "tape_b": splitmix_tape(0xC0FFEE, 6000),
             "tape_short": splitmix_tape(77, 257)}
    failures = 0
    for name, words in tapes.items():
        path = os.path.join(args.work, name + ".txt")
        with open(path, "w") as f:
            f.write("\n".join(str(w) for w in words) + "\n")
        for arch in range(5):
            out = subprocess.run([args.roguerun, "--tape", path, "--archetype", str(arch)],
                                 capture_output=True, text=True, check=False)
            if out.returncode != 0:
                print(f"{name} archetype {arch}: roguerun failed: {out.stderr.strip()}")
                failures += 1
                continue
            got = json.loads(out.stdout)
            m, map_draws, drafts, draws = reference_run(words, arch)
            want = {"next_id": m["next_id"], "acts": m["acts"],
                    "nodes": [m["nodes"][i] for i in sorted(m["nodes"])],
                    "map_draws": map_draws, "relic_drafts": drafts, "draws": draws}
            problems = []
            compare(want, got, name, problems)
            if problems:
                failures += 1
                print(f"{name} archetype {arch}: {len(problems)} differences")
                for p in problems[:20]:
                    print("  " + p)
            else:
                print(f"{name} archetype {arch}: {len(want['nodes'])} nodes, {draws} draws agree")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
