#!/usr/bin/env python3
"""An independent port of the roguelike map generator, the map's directives,
anomalies and contracts, and the relic, starter, card and mutation drafts,
driven by a tape of raw 63-bit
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


def generate_act(rng, nodes, next_id, act, shape):
    rows_n, lo, hi, n_up, n_shop, n_rest, n_event, elite_chance = shape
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
    for a, shape in enumerate(ACTS):
        rows, boss, next_id = generate_act(rng, nodes, next_id, a, shape)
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


CARDS = [  # id, archetype, rarity, tags; catalogue order
    ("ov_opening_downbeat", 0, 0, ['opener', 'tempo', 'damage']),
    ("ov_pressure_chain", 0, 0, ['combo', 'kill', 'damage']),
    ("ov_signal_zizidu", 0, 0, ['damage', 'core']),
    ("ov_aerial_downbeat", 0, 0, ['air', 'counter', 'damage']),
    ("ov_marked_finale", 0, 1, ['execute', 'mark', 'damage']),
    ("ov_encore_ammo", 0, 1, ['chain', 'aria', 'aoe']),
    ("ov_elite_hunt", 0, 2, ['elite', 'boss', 'mark']),
    ("ov_curtain_call", 0, 2, ['execute', 'kill', 'aoe']),
    ("ov_redline_pulse", 0, 0, ['damage', 'tempo', 'core']),
    ("ov_first_chair", 0, 0, ['crit', 'opener', 'precision']),
    ("ov_zizidu_bonus", 0, 0, ['economy', 'opener', 'core']),
    ("ov_rush_order", 0, 0, ['economy', 'tempo', 'build']),
    ("ov_bright_target", 0, 0, ['boss', 'mark', 'damage']),
    ("ov_shrapnel_cue", 0, 0, ['kill', 'aoe', 'execute']),
    ("ov_low_cut", 0, 0, ['execute', 'damage', 'mark']),
    ("ov_afterburner", 0, 0, ['wave', 'tempo', 'damage']),
    ("ov_combo_conductor", 0, 1, ['combo', 'kill', 'damage']),
    ("ov_flashpoint", 0, 1, ['opener', 'tempo', 'damage']),
    ("ov_orbital_cue", 0, 1, ['pierce', 'aoe', 'pressure']),
    ("ov_bounty_mark", 0, 1, ['elite', 'kill', 'damage']),
    ("ov_spotlight_tax", 0, 1, ['elite', 'mark', 'aoe']),
    ("ov_echo_splinter", 0, 1, ['kill', 'aoe', 'execute']),
    ("ov_hard_target", 0, 1, ['boss', 'armor', 'mark']),
    ("ov_air_supremacy", 0, 1, ['air', 'counter', 'damage']),
    ("ov_overkill_loop", 0, 2, ['kill', 'aoe', 'execute']),
    ("ov_decisive_cut", 0, 2, ['execute', 'damage', 'mark']),
    ("ov_chain_reaction", 0, 2, ['chain', 'aoe', 'pressure']),
    ("ov_blitz_surge", 0, 2, ['opener', 'tempo', 'damage']),
    ("ov_war_room", 0, 2, ['boss', 'elite', 'damage']),
    ("ov_detonation_grid", 0, 2, ['aoe', 'mark', 'damage']),
    ("ov_finale_engine", 0, 2, ['tempo', 'projectile', 'damage']),
    ("ov_zero_hour_plus", 0, 3, ['opener', 'legendary', 'tempo']),
    ("ov_marked_for_collapse", 0, 3, ['boss', 'elite', 'mark']),
    ("ov_cascade_protocol", 0, 3, ['kill', 'cascade', 'aoe']),
    ("ov_quicksilver_barrage", 0, 3, ['projectile', 'tempo', 'legendary']),
    ("ov_apex_contract", 0, 3, ['apex', 'bounty', 'execute']),
    ("ov_artifact_red_carpet", 0, 4, ['artifact', 'finale', 'damage']),
    ("ov_artifact_global_crescendo", 0, 4, ['artifact', 'kill', 'cascade']),
    ("ov_artifact_execution_broadcast", 0, 4, ['artifact', 'execute', 'aoe']),
    ("ov_artifact_total_war", 0, 4, ['artifact', 'projectile', 'boss']),
    ("ad_cold_front", 1, 0, ['slow', 'damage', 'control']),
    ("ad_frostbite_logic", 1, 0, ['slow', 'poison', 'attrition']),
    ("ad_crosswind", 1, 0, ['air', 'counter', 'slow']),
    ("ad_anchor_field", 1, 0, ['range', 'control', 'core']),
    ("ad_loop_tax", 1, 1, ['armor', 'control', 'counter']),
    ("ad_tether_notes", 1, 1, ['slow', 'tether', 'aoe']),
    ("ad_absolute_zero", 1, 2, ['freeze', 'control', 'rare']),
    ("ad_still_water", 1, 2, ['slow', 'freeze', 'damage']),
    ("ad_deep_chill", 1, 0, ['slow', 'control', 'damage']),
    ("ad_permafrost_line", 1, 0, ['range', 'control', 'core']),
    ("ad_coolant_reserve", 1, 0, ['survival', 'control', 'buffer']),
    ("ad_snowblind", 1, 0, ['armor', 'counter', 'control']),
    ("ad_slow_income", 1, 0, ['economy', 'slow', 'attrition']),
    ("ad_glacial_focus", 1, 0, ['damage', 'control', 'core']),
    ("ad_air_shear", 1, 0, ['air', 'counter', 'range']),
    ("ad_thaw_tax", 1, 0, ['freeze', 'kill', 'aoe']),
    ("ad_black_ice", 1, 1, ['slow', 'damage', 'control']),
    ("ad_cryogenic_debt", 1, 1, ['slow', 'freeze', 'damage']),
    ("ad_gate_interest", 1, 1, ['gate', 'economy', 'control']),
    ("ad_tundra_chain", 1, 1, ['chain', 'slow', 'aoe']),
    ("ad_rooted_payload", 1, 1, ['slow', 'tether', 'aoe']),
    ("ad_stasis_meter", 1, 1, ['freeze', 'stasis', 'control']),
    ("ad_frozen_airspace", 1, 1, ['air', 'counter', 'freeze']),
    ("ad_denial_matrix", 1, 1, ['armor', 'slow', 'counter']),
    ("ad_whiteout", 1, 2, ['freeze', 'stasis', 'control']),
    ("ad_absolute_tax", 1, 2, ['slow', 'freeze', 'damage']),
    ("ad_shatter_network", 1, 2, ['freeze', 'aoe', 'damage']),
    ("ad_loop_lock", 1, 2, ['gate', 'projectile', 'control']),
    ("ad_regen_denial", 1, 2, ['poison', 'armor', 'counter']),
    ("ad_frost_bounty", 1, 2, ['boss', 'slow', 'damage']),
    ("ad_stillness_engine", 1, 2, ['slow', 'tether', 'aoe']),
    ("ad_permanent_winter", 1, 3, ['legendary', 'freeze', 'stasis']),
    ("ad_thaw_cascade", 1, 3, ['legendary', 'freeze', 'cascade']),
    ("ad_icebreaker_protocol", 1, 3, ['legendary', 'slow', 'armor']),
    ("ad_glacier_lens", 1, 3, ['legendary', 'control', 'scaling']),
    ("ad_null_temperature", 1, 3, ['legendary', 'slow', 'aoe']),
    ("ad_artifact_event_horizon", 1, 4, ['artifact', 'freeze', 'stasis']),
    ("ad_artifact_still_world", 1, 4, ['artifact', 'slow', 'tether']),
    ("ad_artifact_frozen_sky", 1, 4, ['artifact', 'air', 'aoe']),
    ("ad_artifact_entropy_lock", 1, 4, ['artifact', 'cascade', 'finale']),
    ("st_clean_entry", 2, 0, ['crit', 'first-hit', 'precision']),
    ("st_reload_window", 2, 0, ['tempo', 'burst', 'core']),
    ("st_lead_solution", 2, 0, ['air', 'counter', 'crit']),
    ("st_piercing_beat", 2, 0, ['pierce', 'burst', 'line']),
    ("st_triplet_mark", 2, 1, ['mark', 'boss', 'burst']),
    ("st_alpha_meter", 2, 1, ['timing', 'alpha', 'burst']),
    ("st_perfect_measure", 2, 2, ['crit', 'first-hit', 'rare']),
    ("st_critical_cascade", 2, 2, ['crit', 'cascade', 'burst']),
    ("st_snap_sight", 2, 0, ['crit', 'first-hit', 'precision']),
    ("st_quickstep", 2, 0, ['tempo', 'burst', 'core']),
    ("st_line_read", 2, 0, ['pierce', 'line', 'precision']),
    ("st_target_note", 2, 0, ['boss', 'mark', 'burst']),
    ("st_micro_reload", 2, 0, ['timing', 'projectile', 'tempo']),
    ("st_ricochet_cue", 2, 0, ['chain', 'burst', 'projectile']),
    ("st_low_profile", 2, 0, ['economy', 'tempo', 'build']),
    ("st_air_geometry", 2, 0, ['air', 'counter', 'crit']),
    ("st_double_tap", 2, 1, ['projectile', 'burst', 'crit']),
    ("st_sync_window", 2, 1, ['timing', 'alpha', 'burst']),
    ("st_needle_path", 2, 1, ['pierce', 'line', 'precision']),
    ("st_priority_lock", 2, 1, ['boss', 'armor', 'burst']),
    ("st_clean_chain", 2, 1, ['crit', 'cascade', 'burst']),
    ("st_air_solution_plus", 2, 1, ['air', 'counter', 'precision']),
    ("st_tempo_bank", 2, 1, ['economy', 'tempo', 'burst']),
    ("st_mark_splitter", 2, 1, ['mark', 'crit', 'boss']),
    ("st_metronome_core", 2, 2, ['timing', 'alpha', 'burst']),
    ("st_parallel_sightline", 2, 2, ['projectile', 'burst', 'crit']),
    ("st_crit_lattice", 2, 2, ['crit', 'cascade', 'burst']),
    ("st_execution_angle", 2, 2, ['execute', 'precision', 'damage']),
    ("st_full_pierce", 2, 2, ['pierce', 'line', 'burst']),
    ("st_target_package", 2, 2, ['boss', 'crit', 'mark']),
    ("st_burst_grid", 2, 2, ['projectile', 'aoe', 'burst']),
    ("st_perfect_loop", 2, 3, ['legendary', 'crit', 'first-hit']),
    ("st_quicksilver_timing", 2, 3, ['legendary', 'projectile', 'burst']),
    ("st_global_sync", 2, 3, ['legendary', 'cascade', 'timing']),
    ("st_alpha_lock", 2, 3, ['legendary', 'alpha', 'burst']),
    ("st_apex_countdown", 2, 3, ['legendary', 'apex', 'precision']),
    ("st_artifact_deadeye_kernel", 2, 4, ['artifact', 'crit', 'first-hit']),
    ("st_artifact_bullet_time", 2, 4, ['artifact', 'projectile', 'timing']),
    ("st_artifact_geometry_break", 2, 4, ['artifact', 'pierce', 'air']),
    ("st_artifact_time_signature", 2, 4, ['artifact', 'cascade', 'finale']),
    ("cr_warmup", 3, 0, ['scaling', 'wave', 'core']),
    ("cr_sustain", 3, 0, ['economy', 'damage', 'core']),
    ("cr_lift_harmonics", 3, 0, ['air', 'counter', 'scaling']),
    ("cr_resonance_bank", 3, 0, ['economy', 'investment', 'scaling']),
    ("cr_dynamics_study", 3, 1, ['kill', 'scaling', 'damage']),
    ("cr_wave_decay", 3, 1, ['wave', 'tempo', 'scaling']),
    ("cr_tipping_point", 3, 2, ['execute', 'kill', 'scaling']),
    ("cr_long_arc", 3, 2, ['scaling', 'core', 'rare']),
    ("cr_small_return", 3, 0, ['economy', 'investment', 'scaling']),
    ("cr_basis_vector", 3, 0, ['scaling', 'core', 'range']),
    ("cr_wave_memory", 3, 0, ['wave', 'scaling', 'damage']),
    ("cr_growth_spur", 3, 0, ['kill', 'scaling', 'damage']),
    ("cr_interest_floor", 3, 0, ['economy', 'investment', 'core']),
    ("cr_long_sight", 3, 0, ['range', 'scaling', 'control']),
    ("cr_sky_reserve", 3, 0, ['air', 'counter', 'scaling']),
    ("cr_safe_compound", 3, 0, ['survival', 'economy', 'scaling']),
    ("cr_compound_interest", 3, 1, ['economy', 'investment', 'scaling']),
    ("cr_snowball_seed", 3, 1, ['kill', 'scaling', 'damage']),
    ("cr_wave_reservoir", 3, 1, ['wave', 'scaling', 'damage']),
    ("cr_expanding_radius", 3, 1, ['range', 'scaling', 'core']),
    ("cr_refresh_cycle", 3, 1, ['aria', 'wave', 'scaling']),
    ("cr_capital_injection", 3, 1, ['economy', 'investment', 'build']),
    ("cr_sky_dividend", 3, 1, ['air', 'economy', 'counter']),
    ("cr_deferred_power", 3, 1, ['wave', 'tempo', 'scaling']),
    ("cr_market_breakout", 3, 2, ['economy', 'investment', 'build']),
    ("cr_runaway_growth", 3, 2, ['kill', 'scaling', 'damage']),
    ("cr_wave_monopoly", 3, 2, ['wave', 'tempo', 'scaling']),
    ("cr_threshold_event", 3, 2, ['kill', 'execute', 'scaling']),
    ("cr_synthesis_lattice", 3, 2, ['aria', 'wave', 'damage']),
    ("cr_inflationary_chain", 3, 2, ['chain', 'pierce', 'scaling']),
    ("cr_long_game_boss", 3, 2, ['boss', 'wave', 'scaling']),
    ("cr_compounding_singularity", 3, 3, ['legendary', 'kill', 'scaling']),
    ("cr_growth_floor", 3, 3, ['legendary', 'scaling', 'core']),
    ("cr_aria_compounder", 3, 3, ['legendary', 'aria', 'wave']),
    ("cr_supercritical_mass", 3, 3, ['legendary', 'kill', 'execute']),
    ("cr_recursive_investment", 3, 3, ['legendary', 'cascade', 'scaling']),
    ("cr_artifact_infinite_curve", 3, 4, ['artifact', 'kill', 'scaling']),
    ("cr_artifact_singularity_market", 3, 4, ['artifact', 'economy', 'investment']),
    ("cr_artifact_apex_curve", 3, 4, ['artifact', 'execute', 'finale']),
    ("cr_artifact_omega_growth", 3, 4, ['artifact', 'omega', 'projectile']),
    ("ca_static_buffer", 4, 0, ['survival', 'chaos', 'buffer']),
    ("ca_lucky_noise", 4, 0, ['random', 'kill', 'aoe']),
    ("ca_scramble_altitude", 4, 0, ['air', 'counter', 'chaos']),
    ("ca_loaded_dice", 4, 0, ['random', 'projectile', 'damage']),
    ("ca_controlled_accident", 4, 1, ['economy', 'risk', 'reposition']),
    ("ca_random_shift", 4, 1, ['random', 'mutation', 'tempo']),
    ("ca_wild_surge", 4, 2, ['random', 'mutation', 'rare']),
    ("ca_probability_well", 4, 2, ['random', 'risk', 'damage']),
    ("ca_coin_flip", 4, 0, ['random', 'kill', 'aoe']),
    ("ca_static_discount", 4, 0, ['economy', 'risk', 'build']),
    ("ca_jitter_core", 4, 0, ['chaos', 'damage', 'tempo']),
    ("ca_glitch_refund", 4, 0, ['economy', 'reposition', 'risk']),
    ("ca_noise_shield", 4, 0, ['survival', 'chaos', 'buffer']),
    ("ca_random_bounty", 4, 0, ['economy', 'random', 'risk']),
    ("ca_chaos_air", 4, 0, ['air', 'counter', 'chaos']),
    ("ca_errant_spark", 4, 0, ['random', 'projectile', 'damage']),
    ("ca_loaded_reflex", 4, 1, ['random', 'projectile', 'damage']),
    ("ca_scramble_window", 4, 1, ['random', 'mutation', 'tempo']),
    ("ca_volatile_interest", 4, 1, ['economy', 'risk', 'random']),
    ("ca_misfire_safety", 4, 1, ['survival', 'risk', 'buffer']),
    ("ca_fractal_noise", 4, 1, ['random', 'aoe', 'projectile']),
    ("ca_unstable_chain", 4, 1, ['chain', 'random', 'aoe']),
    ("ca_air_bug", 4, 1, ['air', 'counter', 'tempo']),
    ("ca_boss_glitch", 4, 1, ['boss', 'random', 'aoe']),
    ("ca_shift_storm", 4, 2, ['random', 'mutation', 'tempo']),
    ("ca_snake_eyes", 4, 2, ['random', 'risk', 'damage']),
    ("ca_mirror_maze", 4, 2, ['random', 'projectile', 'damage']),
    ("ca_crash_dividend", 4, 2, ['economy', 'risk', 'random']),
    ("ca_glitch_cascade", 4, 2, ['random', 'cascade', 'aoe']),
    ("ca_noise_drive_preview", 4, 2, ['random', 'drive', 'event']),
    ("ca_broken_geometry", 4, 2, ['random', 'aoe', 'chain']),
    ("ca_cacophony_drive_lite", 4, 3, ['legendary', 'drive', 'random']),
    ("ca_probability_spike", 4, 3, ['legendary', 'projectile', 'random']),
    ("ca_chaos_recursion", 4, 3, ['legendary', 'cascade', 'random']),
    ("ca_slot_machine", 4, 3, ['legendary', 'mutation', 'random']),
    ("ca_fail_forward", 4, 3, ['legendary', 'survival', 'economy']),
    ("ca_artifact_impossible_dice", 4, 4, ['artifact', 'random', 'projectile']),
    ("ca_artifact_drive_core", 4, 4, ['artifact', 'drive', 'mutation']),
    ("ca_artifact_glitch_ascendant", 4, 4, ['artifact', 'cascade', 'finale']),
    ("ca_artifact_broken_contract", 4, 4, ['artifact', 'economy', 'air']),
]
CARD_RARITY = [(66, 27, 6, 1, 0), (55, 31, 11, 3, 0), (42, 34, 18, 5, 1), (30, 34, 25, 9, 2)]


def card_rarity(rng, act, pity):
    row = CARD_RARITY[min(max(act, 0), 3)]
    rare = min(row[2] + 4 * pity, 45)
    x = rng.intn(100)
    for rarity, w in ((4, row[4]), (3, row[3]), (2, rare), (1, row[1])):
        if x < w:
            return rarity
        x -= w
    return 0


def card_draft(rng, arch, act, pity, deck, count, prefer_rare):
    """The run holds no towers, so it needs air coverage past the first act."""
    by_id = {c[0]: c for c in CARDS}
    tag_counts = {}
    for cid in deck:
        for t in by_id[cid][3]:
            tag_counts[t] = tag_counts.get(t, 0) + 1
    has_air_card = any("air" in by_id[c][3] for c in deck)
    needs_air = not has_air_card and act > 0
    chosen, out = [], []

    def pick(rare, air):
        rolled = card_rarity(rng, act, pity)
        target = 2 if rare else rolled
        cands = []
        for cid in sorted(by_id, key=lambda i: i.encode()):
            _, a, r, tags = by_id[cid]
            if cid in deck or cid in chosen or a != arch:
                continue
            if air and "air" not in tags:
                continue
            if rare and r < 2:
                continue
            w = max(20 - 6 * abs(target - r), 4)
            w += sum(8 * tag_counts.get(t, 0) for t in tags)
            if needs_air and "air" in tags:
                w += 45
            w += {2: 2 * act + 8, 3: act + 3, 4: act}.get(r, 0)
            cands.append((cid, w))
        if not cands:
            if air:
                return pick(rare, False)
            if rare:
                return pick(False, False)
            return None
        total = sum(w for _, w in cands)
        if total < 1:
            return None
        x = rng.intn(total)
        for cid, w in cands:
            if x < w:
                return cid
            x -= w
        return None

    if needs_air and count > 1:
        c = pick(False, True)
        if c:
            chosen.append(c)
            out.append(c)
    while len(out) < count:
        have_rare = any(by_id[c][2] >= 2 for c in out)
        c = pick(prefer_rare and not have_rare, False)
        if not c:
            break
        chosen.append(c)
        out.append(c)
    return out


def shuffle_draw(rng, n):
    """The shuffle's bounded draw: a 32-bit value scaled by n."""
    v = rng.int63() >> 31
    p = v * n
    if (p & 0xFFFFFFFF) < n:
        t = ((1 << 32) - n) % n
        while (p & 0xFFFFFFFF) < t:
            v = rng.int63() >> 31
            p = v * n
    return p >> 32


def other_drafts(rng, arch):
    starters = ["pulse", "beam", "rapid", "splash", "slowing", "poison"]
    m = rng.perm(6)
    starter = [starters[m[i]] for i in range(3)]
    deck, cards = [], []
    for act in range(4):
        d = card_draft(rng, arch, act, act, deck, 1 if act == 0 else 2, act % 2 == 1)
        cards.append(d)
        if d:
            deck.append(d[0])
    cands = [t for t in range(10) if t != 3]  # "pulse" already has mutation 3
    for i in range(len(cands) - 1, 0, -1):
        j = shuffle_draw(rng, i + 1)
        cands[i], cands[j] = cands[j], cands[i]
    mutations = (cands[:3] + [-1, -1, -1])[:3]
    return {"starter_draft": starter, "card_drafts": cards, "mutation_draft": mutations}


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
    others = other_drafts(rng, arch)
    return m, map_draws, drafts, others, rng.taken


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
            m, map_draws, drafts, others, draws = reference_run(words, arch)
            want = {"next_id": m["next_id"], "acts": m["acts"],
                    "nodes": [m["nodes"][i] for i in sorted(m["nodes"])],
                    "map_draws": map_draws, "relic_drafts": drafts, **others, "draws": draws}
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
