#!/usr/bin/env python3
"""Independent check of the event registry and the event draw.

Reads the event tables from the written catalogue (a Markdown document given
with --tables), builds its own registry from them, and compares it with the
registry the game builds (rogueevents --dump): IDs, titles, gates, categories,
archetype locks, choice labels and effect texts, group sizes. Then draws
1,000 events itself and through rogueevents --draw and compares the picks.
Standard library only.
"""

import argparse
import json
import math
import os
import random
import re
import subprocess
import sys

ARCH = {"OVERTURE": 0, "ADAGIO": 1, "STACCATO": 2, "CRESCENDO": 3, "CACOPHONY": 4}
CAT = {"BLESSING": 0, "GAMBLE": 1, "TRAP": 2}
WEIGHTS = [(60, 35, 5), (45, 40, 15), (25, 45, 30), (15, 40, 45)]


def scaled(base):
    # base x 0.7 in doubles, halves away from zero: 85 x 0.7 is just below
    # 59.5 in a double, so it pays 59, as the catalogue's own figure says
    return int(math.floor(base * 0.7 + 0.5))


def cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def effect_text(cell):
    cell = cell.strip()
    m = re.match(r'`creditDesc` of (\d+)(?: followed by "([^"]*)")?', cell)
    if m:
        return "+%d Credits" % scaled(int(m.group(1))) + (m.group(2) or "")
    m = re.match(r'"(.*)" with `scaledCredits` of (\d+)', cell)
    if m:
        return m.group(1).replace("%d", str(scaled(int(m.group(2))))).replace("%%", "%")
    out = ""
    for lit, base in re.findall(r'"([^"]*)"|\[credits (\d+)(?: = \d+)?\]', cell):
        out += lit if not base else "+%d Credits" % scaled(int(base))
    return out


def label_of(cell):
    return re.match(r'"([^"]*)"', cell).group(1)


def event(eid, title, act, cat, only=None, story=0, wins=0):
    return {"id": eid, "title": title, "min_act": act, "min_story": story, "min_wins": wins, "category": cat,
            "only": only, "story": False, "story_step": 0, "story_min_wins": 0, "choices": []}


def parse(doc):
    groups = {"base": [], "heat": [], "reward": [], "expansion": [], "evolved": [], "story": []}
    section = None
    current = None
    evolved_rows = []
    evolved_choices = {}
    story_titles = []
    for line in doc.splitlines():
        h = re.match(r"# Part 34\.(\d+)", line)
        if h:
            section = {"103": "base", "104": "heat", "105": None, "106": "expansion", "107": "expansion",
                       "108": "reward", "109": "evolved", "110": "story"}.get(h.group(1))
            current = None
            continue
        if line.startswith("# Part"):
            section = None
            current = None
            continue
        if section in ("base", "heat"):
            m = re.match(r'\*\*"([a-z_]+)"\*\*: "([^"]+)", from act (\d), `(\w+)`\.', line)
            if m:
                current = event(m.group(1), m.group(2), int(m.group(3)), CAT[m.group(4)])
                groups[section].append(current)
                continue
            if current and re.match(r"\| \d+ \|", line):
                c = cells(line)
                only = ARCH.get(c[3]) if section == "base" else None
                current["choices"].append({"label": label_of(c[1]), "effect": effect_text(c[2]), "only": only})
        elif section in ("expansion", "reward"):
            m = re.match(r'\*\*"([a-z_]+)": "([^"]+)"\*\*\. Minimum act (\d), (\w+), (any archetype|(\w+) only)\.', line)
            if m:
                current = event(m.group(1), m.group(2), int(m.group(3)), CAT[m.group(4)], ARCH.get(m.group(6) or ""))
                groups[section].append(current)
                continue
            if current:
                r = re.match(r"\| (\d+)(?: \((\w+) only\))? \| (.*)", line)
                if r:
                    c = cells("| " + r.group(3))
                    current["choices"].append({"label": label_of(c[0]), "effect": effect_text(c[1]),
                                               "only": ARCH.get(r.group(2) or "")})
        elif section == "evolved":
            r = re.match(r'\| (\d+) \| "([a-z_]+)" \| "([^"]+)" \| (\w+) \| (\d+) \| (\d+) \| (\d) \| (\w+) \|', line)
            if r:
                e = event(r.group(2), r.group(3), int(r.group(7)), CAT[r.group(8)], ARCH[r.group(4)],
                          int(r.group(5)), int(r.group(6)))
                evolved_rows.append((int(r.group(1)), e))
                continue
            r = re.match(r'\| (\d+) \| ("[^|]*) \| ("[^|]*) \| ("[^|]*) \|$', line)
            if r:
                evolved_choices[int(r.group(1))] = [re.findall(r'"([^"]*)"', r.group(k)) for k in (2, 3, 4)]
        elif section == "story":
            r = re.match(r"\| (\d+) \| (\"[^|]*\" \|.*)", line)
            if r:
                story_titles.append(re.findall(r'"([^"]*)"', r.group(2)))
    for n, e in evolved_rows:
        e["choices"] = [{"label": lab, "effect": fx, "only": None} for lab, fx in evolved_choices[n]]
        groups["evolved"].append(e)
    names = ["overture", "adagio", "staccato", "crescendo", "cacophony"]
    per_arch = {
        0: [("Push Forward", "Damage/rate this act"), ("Bank Burn", "Credits or life")],
        1: [("Hold Pattern", "Range/cooldown this act"), ("Stabilize Core", "Life or card")],
        2: [("Hit On One", "Fire rate/damage this act"), ("Keep Count", "Card or credits")],
        3: [("Invest Signal", "Scaling/economy this act"), ("Take Dividend", "Credits or life")],
        4: [("Press It", "Volatile reward"), ("Shake Console", "Card or credits")],
    }
    for a, name in enumerate(names):
        for step in range(13):
            e = event("story_%s_%d" % (name, step), story_titles[step][a], 0,
                      CAT["BLESSING"] if a == 1 else CAT["GAMBLE"], a, 0, step)
            e.update(story=True, story_step=step, story_min_wins=step)
            if step in (4, 8):
                pairs = [("Bind Relic", "Event relic, cost"), ("Translate", "Rare+ card")]
            elif step == 12:
                pairs = [("Integrate", "Major act boost"), ("Preserve Echo", "Rare+ card, resources")]
            else:
                pairs = per_arch[a]
            e["choices"] = [{"label": lab, "effect": fx, "only": None} for lab, fx in pairs]
            groups["story"].append(e)
    return groups


def draw(registry, act, arch, step, wins, value, seen):
    act = min(act, 3)
    w = WEIGHTS[act]

    def gather(skip_seen):
        out = []
        for e in registry:
            if e["story"] or e["min_act"] > act or e["min_story"] > step or e["min_wins"] > wins:
                continue
            if e["only"] is not None and e["only"] != arch:
                continue
            if skip_seen and e["id"] in seen:
                continue
            if w[e["category"]] > 0:
                out.append((e["id"], w[e["category"]]))
        return out

    cands = gather(True)
    emptied = False
    if not cands:
        emptied = bool(seen)
        seen = set()
        cands = gather(False)
        if not cands:
            return "none", 0, emptied
    total = sum(c[1] for c in cands)
    r = value % total
    run = 0
    for eid, weight in cands:
        run += weight
        if run > r:
            return eid, total, emptied
    return cands[-1][0], total, emptied


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tables", required=True)
    ap.add_argument("--rogueevents", required=True)
    ap.add_argument("--work", required=True)
    args = ap.parse_args()
    with open(args.tables, encoding="utf-8") as f:
        groups = parse(f.read())
    want = {"base": 19, "evolved": 25, "reward": 15, "expansion": 45, "heat": 3, "story": 65}
    failures = 0
    for g, n in want.items():
        if len(groups[g]) != n:
            print("group %s: the tables give %d events, expected %d" % (g, len(groups[g]), n))
            failures += 1
    ref = {}
    for g in ("base", "evolved", "reward", "expansion", "heat", "story"):
        for e in groups[g]:
            ref[e["id"]] = e
    dump = subprocess.run([args.rogueevents, "--dump"], check=True, capture_output=True, text=True).stdout
    built = {}
    order = []
    for line in dump.splitlines():
        e = json.loads(line)
        built[e["id"]] = e
        order.append(e["id"])
    if order != sorted(order):
        print("registry is not in ascending ID order")
        failures += 1
    if len(built) != 172 or set(built) != set(ref):
        print("registry holds %d events; missing %s; extra %s" %
              (len(built), sorted(set(ref) - set(built)), sorted(set(built) - set(ref))))
        failures += 1
    for eid in sorted(set(ref) & set(built)):
        a, b = ref[eid], built[eid]
        for key in a:
            if a[key] != b[key]:
                print("%s: %s differs: tables %r, registry %r" % (eid, key, a[key], b[key]))
                failures += 1
    registry = [ref[k] for k in sorted(ref)]
    ids = [e["id"] for e in registry]
    rng = random.Random(54)
    cases = []
    for i in range(1000):
        act, arch = rng.randrange(5), rng.randrange(5)
        step, wins = rng.randrange(14), rng.randrange(14)
        value = rng.randrange(1 << 62)
        if i % 5 == 0:
            # everything eligible seen, and one other ID: the whole set empties
            seen = {e["id"] for e in registry if draw([e], act, arch, step, wins, 0, set())[0] != "none"}
            seen.add(rng.choice(ids))
        else:
            seen = set(rng.sample(ids, rng.randrange(40)))
        cases.append((act, arch, step, wins, value, seen))
    os.makedirs(args.work, exist_ok=True)
    path = os.path.join(args.work, "draws.txt")
    with open(path, "w") as f:
        for act, arch, step, wins, value, seen in cases:
            f.write("%d %d %d %d %d %s\n" % (act, arch, step, wins, value, ",".join(sorted(seen)) or "-"))
    got = subprocess.run([args.rogueevents, "--draw", path], check=True, capture_output=True,
                         text=True).stdout.splitlines()
    if len(got) != len(cases):
        print("rogueevents answered %d of %d draws" % (len(got), len(cases)))
        return 1
    emptied = 0
    for n, (case, line) in enumerate(zip(cases, got)):
        eid, total, flag = draw(registry, *case)
        emptied += flag
        if line.split() != [eid, str(total), str(int(flag))]:
            print("draw %d %r: reference %s %d %d, game %s" % (n, case[:5], eid, total, flag, line))
            failures += 1
    print("%d events compared, %d draws (%d emptied the seen set), %d differences" %
          (len(ref), len(cases), emptied, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
