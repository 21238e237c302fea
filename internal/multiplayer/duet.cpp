#include "internal/multiplayer/duet.hpp"

#include <algorithm>
#include <set>

#include "internal/core/format.hpp"
#include "internal/data/coop.hpp"
#include "internal/data/coop_rules.hpp"

namespace hw::multiplayer {

namespace {

constexpr size_t maxID = 96;

template <class T, class V>
bool contains(const std::vector<T>& list, const V& v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// A missing loadout reads as an empty one. The result refers into c or to the shared empty list,
// so it must not outlive c.
const std::vector<std::string>& loadoutOf(const CoopCommandProfile& c) {
    static const std::vector<std::string> none;
    return c.TowerLoadout ? *c.TowerLoadout : none;
}

// Builds the whole profile from the block and its suite. Towers are sorted by ID with the hero
// among them, so equal loadouts give equal lists whatever their slot order: pulse, drone, tempo
// becomes drone, hero_overture, pulse, tempo. The last two ARIA slots stay 0.
ProfileSnapshot projection(const data::CoopCommandDef& suite, CoopCommandProfile block) {
    ProfileSnapshot out;
    out.SelectedHero = suite.HeroID;
    std::vector<TowerLoadoutSnapshot> towers;
    for (const auto& id : loadoutOf(block)) {
        TowerLoadoutSnapshot t;
        t.TowerID = id;
        towers.push_back(std::move(t));
    }
    TowerLoadoutSnapshot hero;
    hero.TowerID = suite.HeroID;
    hero.HeroLevel = 1;
    towers.push_back(std::move(hero));
    std::sort(towers.begin(), towers.end(), [](const auto& a, const auto& b) { return a.TowerID < b.TowerID; });
    out.Towers = std::move(towers);
    out.ARIASlots = {block.ARIALoadout[0], block.ARIALoadout[1], 0, 0};
    // Moved last, because the loadout and ARIA reads above still need the block.
    out.Coop = std::move(block);
    return out;
}

// Checks the claim in a fixed order and returns at the first fault, so the order decides which
// message a claim with several faults gets. The suite output is filled before the later checks, so
// it has meaning for the caller on success only.
Result<CoopCommandProfile> sanitizeBlock(const CoopCommandProfile& c, data::CoopCommandDef& suite) {
    if (c.SuiteID.size() > maxID || c.VariationID.size() > maxID) {
        return Fail(Error("invalid DUET profile identifier"));
    }
    auto def = data::GetCoopCommandDef(c.SuiteID);
    if (!def) return Fail(Errorf("unknown Command Suite %q", c.SuiteID));
    if (auto r = data::ValidateCoopCommandDef(&*def); !r) {
        return Fail(Errorf("Command Suite %q is not rank-1 viable: %w", c.SuiteID, r.error()));
    }
    suite = std::move(*def);
    const std::string& s = c.SuiteID;
    if (c.ClaimedXP < 0 || c.ClaimedXP > data::CoopCommandXPForRank(15)) {
        return Fail(Errorf("Command Suite %q XP is out of bounds", s));
    }
    // Rank is derived from XP and the claimed one must agree: 999 XP is rank 1, so a claim of rank
    // 2 with it fails.
    const int64_t rank = data::CoopCommandRankFromXP(c.ClaimedXP);
    if (c.Rank != rank) {
        return Fail(Errorf("Command Suite %q rank %d does not match XP-derived rank %d", s, c.Rank, rank));
    }
    if (c.RecommissionCount < 0 || c.RecommissionCount > 255) {
        return Fail(Errorf("Command Suite %q recommission count is out of bounds", s));
    }
    const auto packages = data::CoopCommandUnlockedPackages(s, rank);
    const size_t claimed = c.PackageIDs ? c.PackageIDs->size() : 0;
    // Equal, non-zero sizes mean the claimed list exists and can be indexed alongside packages in
    // the loop below.
    if (!packages || packages->empty() || packages->size() != claimed) {
        return Fail(Errorf("Command Suite %q package claim is incomplete", s));
    }
    // Some fields are copied before they are checked; that holds because out is returned only
    // after the last check passes. The Relay allocation, clears and medals are left out here,
    // since they are normalised further down.
    CoopCommandProfile out;
    out.SuiteID = s;
    out.ClaimedXP = c.ClaimedXP;
    out.Rank = c.Rank;
    out.RecommissionCount = c.RecommissionCount;
    out.TowerLoadout = c.TowerLoadout;
    out.ARIALoadout = c.ARIALoadout;
    out.VariationID = c.VariationID;
    out.RelayPoints = c.RelayPoints;
    out.StoryFrontier = c.StoryFrontier;
    out.PackageIDs.emplace();
    for (size_t k = 0; k < packages->size(); ++k) {
        const std::string& id = (*c.PackageIDs)[k];
        if (id.size() > maxID || id != (*packages)[k].ID) {
            return Fail(Errorf("Command Suite %q has invalid rank package %q", s, id));
        }
        out.PackageIDs->push_back((*packages)[k].ID);
    }

    const auto towers = data::CoopCommandUnlockedTowers(s, rank);
    if (!towers || towers->empty()) return Fail(Errorf("Command Suite %q roster is unavailable", s));
    const auto& loadout = loadoutOf(c);
    // The count must match exactly, so a claim cannot leave a slot empty; three towers are right
    // at rank 3 and one short at rank 4.
    const int64_t required = data::CoopCommandLoadoutSlots(rank);
    if (static_cast<int64_t>(loadout.size()) != required) {
        return Fail(Errorf("Command Suite %q equips %d towers; rank %d requires %d", s, loadout.size(), rank,
                           required));
    }
    std::set<std::string_view> equipped;
    for (const auto& t : loadout) {
        if (t.size() > maxID) return Fail(Errorf("Command Suite %q has invalid tower identifier", s));
        if (!contains(*towers, t)) {
            return Fail(Errorf("tower %q is not unlocked for Command Suite %q at rank %d", t, s, rank));
        }
        if (!equipped.insert(t).second) return Fail(Errorf("Command Suite %q repeats tower %q", s, t));
    }

    const auto aria = data::CoopCommandUnlockedARIA(s, rank);
    if (!aria || aria->empty()) return Fail(Errorf("Command Suite %q ARIA kit is unavailable", s));
    for (int64_t a : c.ARIALoadout) {
        // Zero is refused whatever the kit holds, so both slots must be filled.
        if (a == 0 || !contains(*aria, static_cast<data::ARIAAbilityType>(a))) {
            return Fail(Errorf("ARIA ability %d is not unlocked for Command Suite %q at rank %d", a, s, rank));
        }
    }
    if (c.ARIALoadout[1] == c.ARIALoadout[0]) {
        return Fail(Errorf("Command Suite %q repeats ARIA ability %d", s, c.ARIALoadout[1]));
    }

    // A Variation is optional. When named it must exist, belong to this suite and have its
    // recommission count met; the lookup result is tested first because the other two read through
    // it.
    if (!c.VariationID.empty()) {
        const auto v = data::GetCoopVariation(c.VariationID);
        if (!v || v->SuiteID != s || c.RecommissionCount < v->RecommissionRequired) {
            return Fail(Errorf("Variation %q is not unlocked for Command Suite %q", c.VariationID, s));
        }
    }

    if (c.RelayPoints < 0 || c.RelayPoints > data::CoopRelayMatrix().MaxPoints) {
        return Fail(Error("DUET Relay point claim is out of bounds"));
    }
    if (auto r = data::ValidateCoopRelayAllocation(c.RelayAllocation, c.RelayPoints); !r) {
        return Fail(Errorf("invalid DUET Relay allocation: %w", r.error()));
    }
    // Entries with zero points are dropped after validation, so a claim listing an axis at 0 and
    // one omitting it come out the same.
    for (const auto& [axis, points] : c.RelayAllocation) {
        if (points > 0) out.RelayAllocation.emplace(axis, points);
    }

    if (c.StoryFrontier < 1 || c.StoryFrontier > 13) {
        return Fail(Error("DUET story frontier claim is out of bounds"));
    }
    // Twelve operations at four difficulties give at most 48 medal entries, so a longer list must
    // hold a duplicate or a bad entry and is refused before it is walked.
    if (c.ClearedOperations.size() > 12 || c.OperationMedals.size() > 48) {
        return Fail(Error("DUET operation progression exceeds collection limits"));
    }
    std::set<int64_t> cleared;
    for (int64_t op : c.ClearedOperations) {
        if (op < 1 || op > 12) return Fail(Errorf("invalid cleared DUET operation %d", op));
        if (!cleared.insert(op).second) return Fail(Errorf("duplicate cleared DUET operation %d", op));
    }
    // Operations past the frontier may be cleared as well: frontier 3 with clears 2, 1, 5 passes
    // and is stored as 1, 2, 5.
    for (int64_t op = 1; op < c.StoryFrontier; ++op) {
        if (!cleared.contains(op)) {
            return Fail(Errorf("DUET story frontier %d is missing clear %d", c.StoryFrontier, op));
        }
    }
    out.ClearedOperations.assign(cleared.begin(), cleared.end());
    std::set<std::pair<int64_t, uint8_t>> medals;
    for (const auto& m : c.OperationMedals) {
        // Medals holds three bits and the lowest must be set, which leaves 1, 3, 5 and 7; a value
        // of 2 or 6 is refused.
        if (m.OperationID < 1 || m.OperationID > 12 || m.Difficulty < 1 || m.Difficulty > 4 || m.Medals == 0 ||
            m.Medals > 7 || (m.Medals & 1) == 0) {
            return Fail(Errorf("invalid DUET medal claim for operation %d", m.OperationID));
        }
        if (!cleared.contains(m.OperationID)) {
            return Fail(Errorf("DUET medal claim references uncleared operation %d", m.OperationID));
        }
        if (!medals.emplace(m.OperationID, m.Difficulty).second) {
            return Fail(Errorf("duplicate DUET medal claim for operation %d difficulty %d", m.OperationID,
                               m.Difficulty));
        }
        out.OperationMedals.push_back(m);
    }
    // Operation and difficulty are unique as a pair by now, so this order is total and the same
    // medals give the same list in any claimed order.
    std::sort(out.OperationMedals.begin(), out.OperationMedals.end(), [](const auto& a, const auto& b) {
        return std::pair(a.OperationID, a.Difficulty) < std::pair(b.OperationID, b.Difficulty);
    });
    return out;
}

bool linkEquipped(const std::vector<std::string>& seat0, const std::vector<std::string>& seat1) {
    // The cross-seat links, in content order: one endpoint in each seat.
    for (const auto& l : data::CoopLinkDefs) {
        if ((contains(seat0, l.EndpointA) && contains(seat1, l.EndpointB)) ||
            (contains(seat0, l.EndpointB) && contains(seat1, l.EndpointA))) {
            return true;
        }
    }
    return false;
}

// With the other fields empty, the sanitiser takes this as a bare claim and derives the towers
// again.
ProfileSnapshot bareClaim(CoopCommandProfile block) {
    ProfileSnapshot p;
    p.Coop = std::move(block);
    return p;
}

}  // namespace

bool sameTowerLoadout(const TowerLoadoutSnapshot& a, const TowerLoadoutSnapshot& b) { return a == b; }

// Compares what projection derives, with towers by position; the Coop blocks are not looked at.
bool sameDuetProjection(const ProfileSnapshot& a, const ProfileSnapshot& b) {
    if (a.SelectedHero != b.SelectedHero || a.ARIASlots != b.ARIASlots) return false;
    const auto& ta = a.Towers ? *a.Towers : std::vector<TowerLoadoutSnapshot>{};
    const auto& tb = b.Towers ? *b.Towers : std::vector<TowerLoadoutSnapshot>{};
    if (ta.size() != tb.size()) return false;
    for (size_t i = 0; i < ta.size(); ++i) {
        if (!sameTowerLoadout(ta[i], tb[i])) return false;
    }
    return true;
}

Result<ProfileSnapshot> SanitizeDuetProfileSnapshot(const ProfileSnapshot& p) {
    if (!p.Coop) return Fail(Error("DUET profile is missing a Command Suite"));
    if (!p.StarUpgrades.empty() || !p.MasteryPerks.empty() || p.SeenFlying) {
        return Fail(Error("DUET profile contains solo progression"));
    }
    data::CoopCommandDef suite;
    auto block = sanitizeBlock(*p.Coop, suite);
    if (!block) return Fail(std::move(block.error()));
    ProfileSnapshot out = projection(suite, std::move(*block));
    // Two shapes are accepted: nothing but the block, or the complete projection. A partly filled
    // profile is not bare and fails the comparison. Because the output is a complete projection,
    // it can be sanitised again with the same result.
    const bool bare = (!p.Towers || p.Towers->empty()) && p.SelectedHero.empty() &&
                      std::all_of(p.ARIASlots.begin(), p.ARIASlots.end(), [](int64_t v) { return v == 0; });
    if (!bare && !sameDuetProjection(p, out)) {
        return Fail(Error("DUET profile projection does not match its Command Suite"));
    }
    return out;
}

Result<DuetProfilePair> SanitizeDuetProfilePair(const DuetProfilePair& pair) {
    DuetProfilePair out;
    for (size_t seat = 0; seat < 2; ++seat) {
        auto p = SanitizeDuetProfileSnapshot(pair[seat]);
        if (!p) return Fail(Errorf("seat %d DUET profile: %w", seat, p.error()));
        out[seat] = std::move(*p);
    }
    // Both Coop blocks exist here, since projection sets them. Two suites that share a hero are
    // refused as well.
    if (out[0].Coop->SuiteID == out[1].Coop->SuiteID || out[0].SelectedHero == out[1].SelectedHero) {
        return Fail(Error("DUET requires two distinct Command Suites"));
    }
    return out;
}

Result<void> ValidateDuetActOneProfilePair(const DuetProfilePair& pair) {
    constexpr int64_t cap = 7;
    for (size_t seat = 0; seat < 2; ++seat) {
        const auto& c = pair[seat].Coop;
        if (!c || (c->SuiteID != "overture" && c->SuiteID != "adagio")) {
            return Fail(Errorf("seat %d selected a Command Suite not authored for Act I", seat));
        }
        // The cap is the XP that rank 7 asks for and no more: 9100 passes, while 9101 fails even
        // with Rank still at 7.
        if (c->Rank > cap || c->ClaimedXP > data::CoopCommandXPForRank(cap)) {
            return Fail(Errorf("seat %d Command Suite exceeds the Act I rank-%d field cap", seat, cap));
        }
        if (!c->VariationID.empty()) return Fail(Errorf("seat %d selected a Variation not active in Act I", seat));
        if (c->RelayPoints != 0 || !c->RelayAllocation.empty()) {
            return Fail(Errorf("seat %d claimed Relay Matrix effects not active in Act I", seat));
        }
    }
    if (pair[0].Coop->SuiteID == pair[1].Coop->SuiteID) {
        return Fail(Error("Act I requires one Overture and one Adagio Command Suite"));
    }
    return Ok();
}

bool DuetProfilesHaveEquippedLink(const DuetProfilePair& pair) {
    if (!pair[0].Coop || !pair[1].Coop) return false;
    return linkEquipped(loadoutOf(*pair[0].Coop), loadoutOf(*pair[1].Coop));
}

// Returns the sanitised pair with false when a Link is equipped already. Otherwise it tries the
// Links in table order, each in both directions, and takes the first candidate that passes, so the
// order of CoopLinkDefs decides which tower is swapped in.
Result<std::pair<DuetProfilePair, bool>> EnsureDuetLinkCompatiblePair(const DuetProfilePair& pair) {
    auto clean = SanitizeDuetProfilePair(pair);
    if (!clean) return Fail(std::move(clean.error()));
    if (DuetProfilesHaveEquippedLink(*clean)) return std::pair(std::move(*clean), false);
    std::array<std::vector<data::TowerID>, 2> available;
    for (size_t seat = 0; seat < 2; ++seat) {
        auto t = data::CoopCommandUnlockedTowers((*clean)[seat].Coop->SuiteID, (*clean)[seat].Coop->Rank);
        if (!t || t->empty()) return Fail(Errorf("seat %d DUET roster is unavailable", seat));
        available[seat] = std::move(*t);
    }
    for (const auto& l : data::CoopLinkDefs) {
        const std::array<std::array<std::string_view, 2>, 2> orientations = {
            {{l.EndpointA, l.EndpointB}, {l.EndpointB, l.EndpointA}}};
        for (const auto& ends : orientations) {
            if (!contains(available[0], ends[0]) || !contains(available[1], ends[1])) continue;
            DuetProfilePair candidate;
            for (size_t seat = 0; seat < 2; ++seat) {
                CoopCommandProfile block = *(*clean)[seat].Coop;
                auto& loadout = *block.TowerLoadout;
                // An endpoint already equipped costs nothing; otherwise the last slot is given up:
                // pulse, drone, tempo becomes pulse, drone, sentinel.
                if (!contains(loadout, ends[seat]) && !loadout.empty()) loadout.back() = std::string(ends[seat]);
                candidate[seat] = bareClaim(std::move(block));
            }
            // The swap changes the derived tower list, so the pair is sanitised again and the Link
            // checked on the result.
            auto fixed = SanitizeDuetProfilePair(candidate);
            if (fixed && DuetProfilesHaveEquippedLink(*fixed)) return std::pair(std::move(*fixed), true);
        }
    }
    return Fail(Error("DUET pair has no unlocked cross-owner Link endpoints"));
}

}  // namespace hw::multiplayer
