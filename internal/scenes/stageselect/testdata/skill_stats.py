#!/usr/bin/env python3
"""An independent reading of the skills panel's stat line.

Given the tower and skill tables and the game's texts (tower, number of
leading skills of its tree owned, active mode, text), builds each text again
from the tables and reports every case that differs.
"""
import json
import sys


def totals(skills, mode):
    t = dict(DamageMult=1.0, RangeMult=1.0, FireRateMult=1.0, SplashMult=1.0, SlowAmountMult=1.0,
             SlowDurationMult=1.0, PoisonDamageMult=1.0, PoisonDurationMult=1.0, ProjectileSpeedMult=1.0,
             Pierce=0, ChainCount=0, CritChance=0.0, CritMultiplier=2.0, BurstCount=0, BurstDamageMult=0.0,
             CanTargetPoisoned=False, ExecuteThreshold=0.0, ArmorPiercing=0.0, ArmorShred=0.0,
             ShatterBonus=0.0, ShrapnelBonus=0.0)
    mults = ["DamageMult", "RangeMult", "FireRateMult", "SplashMult", "SlowAmountMult", "SlowDurationMult",
             "PoisonDamageMult", "PoisonDurationMult", "ProjectileSpeedMult"]
    for s in skills:
        for m in mults:
            if s[m] > 0:
                t[m] *= s[m]
        active = s["IsAlternateMode"] and s["ModeID"] == mode
        allowed = (not s["IsAlternateMode"]) or active
        for k in ("Pierce", "ChainCount"):
            if allowed and s[k] > t[k]:
                t[k] = s[k]
        t["CritChance"] = max(t["CritChance"], s["CritChance"])
        t["CritMultiplier"] = max(t["CritMultiplier"], s["CritMultiplier"])
        if allowed and s["BurstCount"] > t["BurstCount"]:
            t["BurstCount"] = s["BurstCount"]
            if s["BurstDamageMult"] > 0:
                t["BurstDamageMult"] = s["BurstDamageMult"]
        if s["CanTargetPoisoned"]:
            t["CanTargetPoisoned"] = True
        if s["ArmorPiercing"] > 0:
            t["ArmorPiercing"] = min(1.0, t["ArmorPiercing"] + s["ArmorPiercing"])
        if s["ArmorShred"] > 0:
            t["ArmorShred"] += s["ArmorShred"]
        if s["ID"] == "slow_dmg_3":
            t["ShatterBonus"] = 0.2
        if s["ID"] == "splash_util_3":
            t["ShrapnelBonus"] = 0.15
        if active:
            for mm, tm in (("ModeDamageMult", "DamageMult"), ("ModeRangeMult", "RangeMult"),
                           ("ModeFireRateMult", "FireRateMult"), ("ModeSplashMult", "SplashMult"),
                           ("ModeSlowAmountMult", "SlowAmountMult")):
                if s[mm] > 0:
                    t[tm] *= s[mm]
            if s["ExecuteThreshold"] > 0:
                t["ExecuteThreshold"] = s["ExecuteThreshold"]
    return t


def f(v, d):
    return "%.*f" % (d, v)


def change(v, base):
    if v > base:
        return " (+" + f(100 * (v / base - 1), 0) + "%)"
    if v < base:
        return " (-" + f(100 * (1 - v / base), 0) + "%)"
    return ""


def text(tower, t):
    db, rb, fb = tower["Damage"], tower["Range"], tower["FireRate"]
    burst = t["BurstCount"] > 1
    share = t["BurstDamageMult"] if 0 < t["BurstDamageMult"] < 1 else 1.0
    factor = t["BurstCount"] * share if burst else 1.0
    d = t["DamageMult"] * db * (share if burst else 1.0)
    parts = ["DMG: " + f(d, 0) + change(d, db)]
    if burst:
        parts[0] += " x%d=" % t["BurstCount"] + f(t["DamageMult"] * db * factor, 0)
    r = t["RangeMult"] * rb
    parts.append("RNG: " + f(r, 0) + change(r, rb))
    fr = t["FireRateMult"] * fb
    parts.append("RATE: " + f(fr, 1) + change(fr, fb))
    s = t["DamageMult"] * db * fr * factor
    b = fb * db
    dps = "DPS: " + f(s, 1)
    if s > 1.005 * b:
        dps += " (+" + f(100 * (s / b - 1), 0) + "%)"
    elif s < 0.995 * b:
        dps += " (-" + f(100 * (1 - s / b), 0) + "%)"
    parts.append(dps)
    out = "    ".join(parts)
    if tower["SplashRadius"] > 0:
        x = tower["SplashRadius"] * t["SplashMult"]
        out += "    SPLASH: " + f(x, 0)
        if x > tower["SplashRadius"]:
            out += " (+" + f(100 * (x / tower["SplashRadius"] - 1), 0) + "%)"
    if tower["SlowAmount"] > 0:
        a = tower["SlowAmount"] * t["SlowAmountMult"]
        du = tower["SlowDuration"] * t["SlowDurationMult"]
        out += "    SLOW: " + f(100 * a, 0) + "% (" + f(du, 1) + "s)"
        if a > tower["SlowAmount"] or du > tower["SlowDuration"]:
            p = 100 * (du / tower["SlowDuration"] - 1) if du > tower["SlowDuration"] else 100 * (a / tower["SlowAmount"] - 1)
            out += " (+" + f(p, 0) + "%)"
    if tower["PoisonDamage"] > 0:
        q = tower["PoisonDamage"] * t["PoisonDamageMult"]
        u = tower["PoisonDuration"] * t["PoisonDurationMult"]
        out += "    DPS: " + f(q, 1) + " (" + f(u, 1) + "s)"
        if q > tower["PoisonDamage"] or u > tower["PoisonDuration"]:
            p = 100 * (u / tower["PoisonDuration"] - 1) if u > tower["PoisonDuration"] else 100 * (q / tower["PoisonDamage"] - 1)
            out += " (+" + f(p, 0) + "%)"
    if t["ProjectileSpeedMult"] != 1:
        p = 100 * (t["ProjectileSpeedMult"] - 1)
        out += ("    PROJ SPD: +" if p > 0 else "    PROJ SPD: ") + f(p, 0) + "%"
    if t["Pierce"] > 0:
        out += "    PIERCE: %d" % t["Pierce"]
    if t["ChainCount"] > 0:
        out += "    CHAIN: %d" % t["ChainCount"]
    if t["CritChance"] > 0:
        out += "    CRIT: " + f(100 * t["CritChance"], 0) + "% (" + f(t["CritMultiplier"], 1) + "x)"
    if t["ArmorPiercing"] > 0:
        out += "    AP: " + f(100 * t["ArmorPiercing"], 0) + "%"
    if t["ArmorShred"] > 0:
        out += "    SHRED: " + f(t["ArmorShred"], 1) + "/hit"
    if t["ExecuteThreshold"] > 0:
        out += "    EXEC: <" + f(100 * t["ExecuteThreshold"], 0) + "% HP"
    if t["ShatterBonus"] > 0:
        out += "    SHATTER: +" + f(100 * t["ShatterBonus"], 0) + "% vs slow"
    if t["ShrapnelBonus"] > 0:
        out += "    SHRAPNEL: +" + f(100 * t["ShrapnelBonus"], 0) + "% splash"
    if t["CanTargetPoisoned"]:
        out += "    MULTI-TARGET"
    return out


def main():
    tables = json.load(open(sys.argv[1]))["towers"]
    cases = json.load(open(sys.argv[2]))
    towers = {c["tower"] for c in cases}
    if len(towers) != len(tables):
        print("towers without cases: %s" % sorted(set(tables) - towers))
        return 1
    bad = 0
    for c in cases:
        tower = tables[c["tower"]]
        want = text(tower, totals(tower["skills"][:c["k"]], c["mode"]))
        if want != c["text"]:
            bad += 1
            if bad <= 10:
                print("%s k=%d mode=%r\n  game:   %s\n  python: %s" % (c["tower"], c["k"], c["mode"], c["text"], want))
    if bad:
        print("%d of %d cases differ" % (bad, len(cases)))
        return 1
    print("%d cases agree" % len(cases))
    return 0


if __name__ == "__main__":
    sys.exit(main())
