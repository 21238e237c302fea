/*
 * Turns XP into ranks, slots, points and bonuses, and checks Relay allocations and suite
 * definitions against fixed limits. Rank lookups go through CoopCommandRankFromXP, which searches
 * the thresholds of CoopCommandXPForRank, and the Relay functions take their limits from the one
 * Matrix. The validators stop at the first broken rule and return it as an error, so the order of
 * their checks decides which message a caller sees. ValidateCoopCommandDef runs the rank-1
 * capability check before it walks the ranks and Variations.
 */
#include "internal/data/coop_rules.hpp"

#include <algorithm>
#include <set>

#include "internal/core/format.hpp"
#include "internal/data/towers.hpp"

namespace hw::data {

namespace {

// Capabilities are checked in this order, so when several are absent the earliest is reported: a
// roster with neither air nor armor fails on air.
constexpr std::string_view rankOneCapabilityOrder[] = {"air",           "armor",   "control",   "duet_setup",
                                                       "duet_response", "handoff", "resonance", "unison"};

bool inList(std::string_view id, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// False for an empty ID, an unknown tower and a hero alike, so the callers' errors do not tell
// these cases apart.
bool regularTower(std::string_view id) {
    const TowerDef* t = id.empty() ? nullptr : GetTower(id);
    return t != nullptr && !t->IsHero;
}

}  // namespace

// The function-local static is built on the first call and lives until the program ends, so
// callers may keep the returned reference.
const CoopRelayMatrixDef& CoopRelayMatrix() {
    static const CoopRelayMatrixDef m{
        .Version = 1,
        .MaxPoints = 60,
        .XPPerPoint = 1000,
        .MaxPointsPerAxis = 20,
        .Branches = {{
            {"hero", "Lead Signal", "Choose hero force or hero availability.", "hero_output", "hero_uptime"},
            {"economy", "Shared Supply", "Choose personal efficiency or stronger transfers.", "personal_economy",
             "transfer_efficiency"},
            {"resonance", "Linked Network", "Choose stronger Links or longer Unison windows.", "link_potency",
             "unison_duration"},
        }},
    };
    return m;
}

// Searching down from 15 makes the first threshold met the highest one. With 1500 XP, ranks 15 to
// 3 fail (rank 3 needs 2200) and rank 2 matches at 1000.
int64_t CoopCommandRankFromXP(int64_t xp) {
    if (xp <= 0) return 1;
    for (int64_t r = 15; r >= 2; --r) {
        if (CoopCommandXPForRank(r) <= xp) return r;
    }
    return 1;
}

int64_t CoopCommandXPToNextRank(int64_t xp) {
    const int64_t r = CoopCommandRankFromXP(xp);
    // Returning here also keeps rank 16 from being looked up below. At 1500 XP the rank is 2 and
    // the result is 2200 - 1500 = 700.
    if (r == 15) return 0;
    return CoopCommandXPForRank(r + 1) - xp;
}

int64_t CoopCommandLoadoutSlots(int64_t rank) {
    if (rank >= 10) return 5;
    if (rank >= 4) return 4;
    return 3;
}

// Clamps at both ends: negative XP becomes 0, and 20000 becomes 9100, the rank-7 requirement.
int64_t CoopActOneFieldXP(int64_t xp) { return xp < 0 ? 0 : std::min<int64_t>(xp, CoopCommandXPForRank(7)); }

int64_t CoopActOneFieldRankFromXP(int64_t xp) { return CoopCommandRankFromXP(CoopActOneFieldXP(xp)); }

// 10000 is a factor of one, so Hard pays one and a half times the base. An enum value cast from an
// unlisted number leaves the switch and yields 0, which CoopCompletionXP takes as its sign of an
// invalid difficulty.
int64_t CoopDifficultyXPBasisPoints(CoopDifficulty d) {
    switch (d) {
        case CoopDifficulty::Easy: return 7500;
        case CoopDifficulty::Normal: return 10000;
        case CoopDifficulty::Hard: return 15000;
        case CoopDifficulty::Extreme: return 22500;
    }
    return 0;
}

Result<int64_t> CoopCompletionXP(CoopOperationID op, CoopDifficulty d, bool firstClear, bool integrityNew,
                                 bool duetNew) {
    if (op < 1 || op > 12) return Fail(Errorf("unknown co-op operation %d", op));
    const int64_t bps = CoopDifficultyXPBasisPoints(d);
    if (bps == 0) return Fail(Errorf("invalid co-op difficulty %d", static_cast<int64_t>(d)));
    const int64_t base = CoopOperationBaseXP(op);
    // The bonuses add up instead of compounding: all three give 10000 + 2000 + 500 + 500 = 13000,
    // or 130 percent.
    const int64_t m = 10000 + (firstClear ? 2000 : 0) + (integrityNew ? 500 : 0) + (duetNew ? 500 : 0);
    // Two basis-point factors are divided out at once, and adding half the divisor rounds to the
    // nearest XP. Dividing only once, at the end, keeps the fraction until then: 22500 * 3750 *
    // 13000 comes to 10968.75 and pays 10969.
    return (bps * base * m + 50'000'000) / 100'000'000;
}

// Pays only the lower-ranked player, and only from a gap of five: ranks 3 and 8 give 1500, 3 and 7
// give 0. The clamps keep out-of-range ranks from widening the gap, so 0 and 20 count as 1 and 15.
int64_t CoopSyncBonusBasisPoints(int64_t ownRank, int64_t partnerRank) {
    const int64_t own = std::max<int64_t>(ownRank, 1);
    const int64_t partner = std::min<int64_t>(partnerRank, 15);
    return partner - own >= 5 ? 1500 : 0;
}

int64_t CoopRelayPointsFromXP(int64_t relayXP) {
    const auto& m = CoopRelayMatrix();
    if (relayXP <= 0) return 0;
    // Integer division drops a partly earned point, so 59999 XP gives 59; 75000 XP would give 75
    // and is cut to 60.
    return std::min(relayXP / m.XPPerPoint, m.MaxPoints);
}

Result<void> ValidateCoopRelayAllocation(const CoopRelayAllocation& allocation, int64_t earned) {
    const auto& m = CoopRelayMatrix();
    if (earned < 0) return Fail(Error("negative earned Relay points"));
    // Points earned beyond the Matrix maximum cannot be spent: with 100 earned, 60 are still the
    // limit.
    const int64_t allowed = std::min(earned, m.MaxPoints);
    int64_t sum = 0;
    for (const auto& [axis, points] : allocation) {
        const bool known = std::any_of(m.Branches.begin(), m.Branches.end(), [&](const CoopRelayBranchDef& b) {
            return b.FirstAxis == axis || b.SecondAxis == axis;
        });
        if (!known) return Fail(Errorf("unknown Relay axis %q", axis));
        if (points < 0 || points > m.MaxPointsPerAxis) return Fail(Errorf("Relay axis %q has %d points", axis, points));
        sum += points;
    }
    // Spending less than allowed is valid, so an empty allocation passes even with 0 earned.
    if (sum > allowed) return Fail(Errorf("Relay allocation uses %d of %d earned points", sum, allowed));
    return Ok();
}

Result<void> ValidateCoopRankOneCapabilities(const CoopCommandDef* def) {
    if (def == nullptr) return Fail(Error("nil Command Suite"));
    // These three count as provided for every suite; the other five must come from the roster and
    // the ARIA abilities below.
    std::set<std::string_view> provided = {"handoff", "resonance", "unison"};
    std::set<std::string_view> towers;
    for (const auto& t : def->RankOneRoster) {
        if (!regularTower(t)) return Fail(Errorf("suite %q has invalid rank-1 tower %q", def->ID, t));
        if (!towers.insert(t).second) return Fail(Errorf("suite %q repeats rank-1 tower %q", def->ID, t));
        if (inList(t, {"sniper", "missile", "disruptor", "drone", "sentinel"})) provided.insert("air");
        if (inList(t, {"beam", "sniper", "disruptor", "poison", "sentinel", "gravity"})) provided.insert("armor");
        if (inList(t, {"slowing", "gravity", "disruptor", "sentinel"})) provided.insert("control");
    }
    std::set<int64_t> abilities;
    for (auto a : def->RankOneARIA) {
        const auto v = static_cast<int64_t>(a);
        if (v < 1 || v > 6) return Fail(Errorf("suite %q has invalid rank-1 ARIA ability %d", def->ID, v));
        if (!abilities.insert(v).second) return Fail(Errorf("suite %q repeats rank-1 ARIA ability %d", def->ID, v));
        // Abilities 4 and 5 count for both duet halves, so either one alone covers setup and
        // response, while 1 or 3 needs a partner such as 2 or 6.
        if (v == 1 || v == 3 || v == 4 || v == 5) provided.insert("duet_setup");
        if (v == 2 || v == 6 || v == 4 || v == 5) provided.insert("duet_response");
    }
    for (auto c : rankOneCapabilityOrder) {
        if (!provided.contains(c)) return Fail(Errorf("suite %q cannot provide rank-1 capability %q", def->ID, c));
        // Being able to provide a capability is not enough; the suite must also list it in
        // CoreCapabilities.
        if (std::find(def->CoreCapabilities.begin(), def->CoreCapabilities.end(), c) == def->CoreCapabilities.end()) {
            return Fail(Errorf("suite %q omits claimed rank-1 capability %q", def->ID, c));
        }
    }
    return Ok();
}

Result<void> ValidateCoopCommandDef(const CoopCommandDef* def) {
    // The null test comes first because the rest of the condition reads through def.
    if (def == nullptr || def->ID.empty() || def->HeroID.empty() || def->Name.empty() || def->Identity.empty() ||
        def->BasePassive.empty()) {
        return Fail(Error("incomplete Command Suite definition"));
    }
    if (def->Version != 2 || !IsHeroTower(def->HeroID)) {
        return Fail(Errorf("suite %q has invalid version or hero", def->ID));
    }
    if (auto r = ValidateCoopRankOneCapabilities(def); !r) return r;
    std::set<std::string_view> packages;
    int64_t budget = 0;
    for (int64_t n = 1; n <= 15; ++n) {
        const auto& rank = def->Ranks[size_t(n - 1)];
        const auto& p = rank.Package;
        // Ranks are stored from index 0, so entry n - 1 must carry rank n and exactly the XP that
        // CoopCommandXPForRank gives; the two sources cannot drift apart unnoticed.
        if (rank.Rank != n || rank.RequiredXP != CoopCommandXPForRank(n)) {
            return Fail(Errorf("suite %q has invalid rank entry %d", def->ID, n));
        }
        if (p.ID.empty() || p.Name.empty() || p.Description.empty() || !p.VisibleChange) {
            return Fail(Errorf("suite %q rank %d is not a visible package", def->ID, n));
        }
        if (!packages.insert(p.ID).second) return Fail(Errorf("suite %q repeats package %q", def->ID, p.ID));
        // 0 is accepted as a package without a slot count; otherwise the value must lie in the 3
        // to 5 range of CoopCommandLoadoutSlots.
        if (p.LoadoutSlots != 0 && (p.LoadoutSlots < 3 || p.LoadoutSlots > 5)) {
            return Fail(Errorf("suite %q rank %d has invalid loadout capacity", def->ID, n));
        }
        for (const auto& t : p.TowerUnlocks) {
            if (!regularTower(t)) return Fail(Errorf("suite %q rank %d unlocks invalid tower %q", def->ID, n, t));
        }
        budget += p.PowerBudgetBPS;
    }
    // The limit applies to the sum over all fifteen packages, both ends included, so changing one
    // rank's budget can fail the whole suite.
    if (budget < 2500 || budget > 3500) {
        return Fail(Errorf("suite %q rank-15 power budget is %d BPS", def->ID, budget));
    }
    for (const auto& v : def->Variations) {
        if (v.ID.empty() || v.SuiteID != def->ID || v.RecommissionRequired < 1 || v.Name.empty() ||
            v.Advantage.empty() || v.Drawback.empty() || v.ModifierID.empty()) {
            return Fail(Errorf("suite %q has invalid Variation %q", def->ID, v.ID));
        }
    }
    return Ok();
}

}  // namespace hw::data
