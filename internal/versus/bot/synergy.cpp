/*
 * Steers the bot towards a fixed package of towers at fixed points. synergySlots picks the slot
 * table from the profile's tier and the replica, and the other methods walk that table in order,
 * so the first unconfirmed slot is the one being worked on. No progress is stored: a slot counts
 * as done when a tower of its kind stands on its point, and the layout is chosen afresh on each
 * call. Placing, selling and mode changes come out as one action at a time.
 */
#include <algorithm>

#include "internal/versus/bot/bot.hpp"
#include "internal/versus/kit.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::versus {

namespace {

// The order in the table is the order of building: splash is not tried until slowing stands.
constexpr versusBotSynergySlot tier1[] = {{"slowing", 770, 550}, {"splash", 720, 600}};

constexpr versusBotSynergySlot tier2[] = {
    {"tesla", 1116, 486}, {"splash", 1188, 486}, {"missile", 1116, 558}, {"pulse", 1188, 558},
    {"beam", 648, 558},   {"sentinel", 720, 558}, {"slowing", 648, 630}, {"disruptor", 720, 630},
};

// Holds the same 16 kinds as tier3Grid, packed closer, which is why its points are tested with a
// padding of 20 and not 42.
constexpr versusBotSynergySlot tier3Compact[] = {
    {"missile", 1126.5, 449.6}, {"rapid", 1230.2, 416.8},   {"prism", 1165.4, 501.3},  {"drone", 1117.8, 518.6},
    {"slowing", 1183.6, 437.4}, {"poison", 1256.6, 525.6},  {"disruptor", 1320.8, 435.6}, {"tempo", 1126.4, 379.8},
    {"pulse", 1262.9, 461.9},   {"splash", 1152.4, 561.5},  {"sniper", 1207.3, 554.8}, {"tesla", 1213.9, 488.9},
    {"nexus", 1178.6, 374.6},   {"sentinel", 1308.1, 496.9}, {"beam", 1231.8, 357.1},  {"gravity", 1277.7, 399.6},
};

constexpr versusBotSynergySlot tier3Grid[] = {
    {"tesla", 700, 110},     {"splash", 772, 110},  {"missile", 700, 182}, {"pulse", 772, 182},
    {"gravity", 928, 110},   {"poison", 928, 182},  {"slowing", 1000, 110}, {"sentinel", 1000, 182},
    {"beam", 1072, 110},     {"disruptor", 1072, 182}, {"tempo", 1250, 110}, {"nexus", 1322, 110},
    {"prism", 1250, 182},    {"drone", 1322, 182},  {"rapid", 1520, 110},  {"sniper", 1592, 110},
};

// A tower may stand up to 0.25 from its slot, compared squared to spare the root.
constexpr double matchRadiusSq = 0.0625;

bool towerMatchesSlots(const versusBotTowerReplica& t, std::span<const versusBotSynergySlot> slots) {
    for (const auto& s : slots)
        if (t.defID == s.kind && versusBotDistanceSq(t.x, t.y, s.x, s.y) <= matchRadiusSq) return true;
    return false;
}

}  // namespace

// The owner is not looked at, so the caller must pass the towers of the seat it means.
bool versusBotSynergySlotConfirmed(const versusBotSynergySlot& slot, const std::vector<versusBotTowerReplica>& towers) {
    for (const auto& t : towers)
        if (t.defID == slot.kind && versusBotDistanceSq(t.x, t.y, slot.x, slot.y) <= matchRadiusSq) return true;
    return false;
}

// The layout is all or nothing. At tier 3 a rejected compact point, a tower already on a grid
// slot, or an unbuilt compact point that cannot be placed each move the whole package to the grid.
// The compact flag is true only when tier3Compact is returned.
std::span<const versusBotSynergySlot> versusBot::synergySlots(const versusBotTowers& towers, bool& compact) const {
    compact = false;
    if (profile.synergyTier == 1) return tier1;
    if (profile.synergyTier == 2) return tier2;
    if (profile.synergyTier != 3) return {};
    // The lookup is by exact coordinates, so a rejection counts only if its echo brings the
    // table's values back unchanged. Its count does not matter.
    for (const auto& s : tier3Compact)
        if (auto it = replica.rejectedPlacements.find({s.x, s.y}); it != replica.rejectedPlacements.end())
            return tier3Grid;
    // One grid tower is enough to stay with the grid, so a package begun there does not switch
    // back.
    for (const auto& s : tier3Grid)
        if (versusBotSynergySlotConfirmed(s, towers)) return tier3Grid;
    for (const auto& s : tier3Compact)
        if (!versusBotSynergySlotConfirmed(s, towers) && !validPlacementWithPadding(s.x, s.y, 20)) return tier3Grid;
    compact = true;
    return tier3Compact;
}

bool versusBot::synergyPlacementAction(const versusBotTowers& towers, int64_t currency, int64_t airReserve,
                                       multiplayer::ActionPayload& out) const {
    bool compact = false;
    const auto slots = synergySlots(towers, compact);
    if (slots.empty()) return false;
    return synergyPlacementActionFromSlots(towers, currency, airReserve, slots, compact, out, true);
}

// True means the package claims this turn, even when the action is left empty to wait for money.
// False means there is nothing to place, or that the next slot cannot be placed, and the caller
// may spend elsewhere.
bool versusBot::synergyPlacementActionFromSlots(const versusBotTowers& towers, int64_t currency, int64_t airReserve,
                                                std::span<const versusBotSynergySlot> slots, bool compact,
                                                multiplayer::ActionPayload& out, bool fallback) const {
    for (const auto& s : slots) {
        if (versusBotSynergySlotConfirmed(s, towers)) continue;
        const auto* def = data::GetTower(s.kind);
        if (def == nullptr || def->Cost < 0) return false;
        if (!validPlacementWithPadding(s.x, s.y, compact ? 20 : 42)) {
            // The retry passes compact as false, so this condition cannot hold again and the
            // recursion ends after one step.
            if (fallback && compact)
                return synergyPlacementActionFromSlots(towers, currency, airReserve, tier3Grid, false, out);
            return false;
        }
        // Both reserves must survive the purchase: with 30 for air, 50 in the profile and a cost
        // of 100, the bot waits at 179 and places at 180.
        const int64_t needed = airReserve + profile.reserve + def->Cost;
        out = {};
        if (int64_t(towers.size()) < versusBotMaxTowersPerSeat()) {
            if (currency >= needed) out = versusBotPlacement(s.kind, s.x, s.y);
            return true;
        }
        // With the seat full a tower has to go first. If no sale will do, the action is cleared
        // and the bot waits.
        if (!synergyReplacementAction(towers, slots, currency, needed, out)) out = {};
        return true;
    }
    return false;
}

// Picks the tower with the least money in it whose sale closes the gap; on a tie the earlier one
// stays. Only the sale is returned, and the slot is filled by a later call, once the seat is below
// its limit.
bool versusBot::synergyReplacementAction(const versusBotTowers& towers, std::span<const versusBotSynergySlot> slots,
                                         int64_t currency, int64_t needed, multiplayer::ActionPayload& out) const {
    const int64_t missiles = missileCount(towers);
    const versusBotTowerReplica* pick = nullptr;
    int64_t pickInvested = 0;
    for (const auto& t : towers) {
        if (towerMatchesSlots(t, slots)) continue;
        // Missiles are spared until there are more than the cap. One sale per call means the count
        // is fresh each time.
        if (t.defID == "missile" && missiles <= profile.airMissileCap) continue;
        const auto* def = data::GetTower(t.defID);
        if (def == nullptr) continue;
        int64_t invested = std::max<int64_t>(def->Cost, 0);
        // The clamp keeps the index within the first three upgrade costs; level 2 adds costs 0 and
        // 1.
        for (uint8_t l = 0; l < std::min<uint8_t>(t.level, 3); ++l) invested += std::max<int64_t>(def->UpgradeCost[l], 0);
        // A sale is reckoned at 60 percent, rounded down: 176 invested gives 105, so with 50 in
        // hand a need of 155 is met and 156 is not.
        if (currency + invested * 6000 / 10000 < needed) continue;
        if (pick == nullptr || invested < pickInvested) pick = &t, pickInvested = invested;
    }
    if (pick == nullptr) return false;
    out = {};
    out.Type = 1;
    out.TowerID = pick->id;
    return true;
}

bool versusBot::synergyPackageIncomplete(const versusBotTowers& towers) const {
    bool compact = false;
    for (const auto& s : synergySlots(towers, compact))
        if (!versusBotSynergySlotConfirmed(s, towers)) return true;
    return false;
}

// Adds bare tower costs, without the reserves that synergyPlacementActionFromSlots puts on top.
int64_t versusBot::synergyRemainingPlacementCost(const versusBotTowers& towers) const {
    bool compact = false;
    int64_t sum = 0;
    for (const auto& s : synergySlots(towers, compact)) {
        if (versusBotSynergySlotConfirmed(s, towers)) continue;
        if (const auto* def = data::GetTower(s.kind); def != nullptr && def->Cost > 0) sum += def->Cost;
    }
    return sum;
}

// Tier 1 also has a slowing slot but asks for no mode, and a slowing tower away from its slot is
// left alone.
std::optional<uint8_t> versusBot::requiredSynergyModeSlot(const versusBotTowerReplica& t,
                                                          const versusBotTowers& towers) const {
    if (profile.synergyTier < 2 || t.defID != "slowing") return std::nullopt;
    bool compact = false;
    bool inPackage = false;
    for (const auto& s : synergySlots(towers, compact))
        if (s.kind == "slowing" && versusBotDistanceSq(t.x, t.y, s.x, s.y) <= matchRadiusSq) inPackage = true;
    if (!inPackage) return std::nullopt;
    return productionVersusModeSlotForString("slowing", "freeze_ray");
}

bool versusBot::synergyModeAction(const versusBotTowers& towers, multiplayer::ActionPayload& out) const {
    for (const auto& t : towers) {
        const auto slot = requiredSynergyModeSlot(t, towers);
        if (!slot) continue;
        const auto* v = towerVisual(t.id);
        // A tower is passed over until a frame has shown it, while one of these three flag bits is
        // set, or once the wanted mode is active. The last test stops the action from being sent
        // again.
        if (v == nullptr || (v->Flags & (0x01 | 0x04 | 0x08)) != 0 || v->ActiveModeSlot == *slot) continue;
        out = {};
        out.Type = 3;
        out.TowerID = t.id;
        return true;
    }
    return false;
}

// Zero can mean a complete package, no package at all, or a next tower without a known positive
// cost.
int64_t versusBot::synergyNextSlotCost(const versusBotTowers& towers) const {
    bool compact = false;
    for (const auto& s : synergySlots(towers, compact)) {
        if (versusBotSynergySlotConfirmed(s, towers)) continue;
        const auto* def = data::GetTower(s.kind);
        return def != nullptr && def->Cost > 0 ? def->Cost : 0;
    }
    return 0;
}

// 5476 is 74 squared, and exactly 74 away is allowed. A point 50 and 50 off gives 5000 and is
// blocked; 60 and 50 gives 6100 and is free. Confirmed slots no longer reserve anything.
bool versusBot::reservedSlotBlocks(const versusBotTowers& towers, double x, double y) const {
    if (profile.synergyTier == 0) return false;
    bool compact = false;
    for (const auto& s : synergySlots(towers, compact))
        if (!versusBotSynergySlotConfirmed(s, towers) && versusBotDistanceSq(x, y, s.x, s.y) < 5476) return true;
    return false;
}

bool versusBot::towerIsSynergyMember(const versusBotTowerReplica& t, const versusBotTowers& towers) const {
    if (profile.synergyTier == 0) return false;
    bool compact = false;
    return towerMatchesSlots(t, synergySlots(towers, compact));
}

}  // namespace hw::versus
