/*
 * Decides whether one arena of a versus full sync is consistent, and reports the first fault
 * found. The arena check goes from coarse to fine: sizes and ids, then each tower record by
 * itself, then the keyframe visuals against those records, and last the two undo entries. Later
 * steps lean on earlier ones, since a lookup by id is unambiguous only once duplicates are
 * refused. The rules are built on first use and shared by the calls; no other state is kept
 * between them.
 */
#include "internal/versus/live/arena_wire.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "internal/core/format.hpp"
#include "internal/data/towers.hpp"
#include "internal/multiplayer/match/canonical.hpp"
#include "internal/versus/kit.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::versus {

namespace {

constexpr int64_t maxWireTowers = 2048;
// The next id must stay below this value and may not be smaller than a live id. So although the
// record check admits a tower id of 0x7FFFFFFF, an arena holding one is refused.
constexpr uint32_t exhaustedTowerID = 0x7FFFFFFF;
constexpr int64_t maxWireXP = 1'000'000'000;

const ProductionVersusRules& productionRules() {
    // A function-local static is built once, on first use, and its initialization is thread-safe.
    static const ProductionVersusRules r = DefaultProductionVersusRules();
    return r;
}

bool inRoster(std::string_view id) {
    const auto& roster = productionRules().TowerRoster;
    return std::find(roster.begin(), roster.end(), id) != roster.end();
}

// The pointer looks into the caller's span and lasts only as long as that storage; null means no
// tower has the id.
const multiplayer::TowerSync* towerWithID(std::span<const multiplayer::TowerSync> towers, uint32_t id) {
    for (const auto& t : towers)
        if (t.ID == id) return &t;
    return nullptr;
}

const multiplayer::TowerVisWire* wireWithID(std::span<const multiplayer::TowerVisWire> wires, uint32_t id) {
    for (const auto& w : wires)
        if (w.TowerID == id) return &w;
    return nullptr;
}

bool wireMatchesTower(const multiplayer::TowerVisWire& w, const multiplayer::TowerSync& t) {
    if (int64_t(w.Level) != t.Level || int64_t(w.XPLevel) != t.XPLevel || int64_t(w.XP) != t.XP) return false;
    if ((w.Flags & towerWireCorrupted) != 0 || w.CorruptionEffect != 0 || w.CorruptionDepth != 0) return false;
    // The record names its mode and the visual carries a number, so the name is turned into its
    // slot before the two are compared.
    const auto slot = productionVersusModeSlotForString(t.DefID, t.ActiveMode);
    if (!slot || w.ActiveModeSlot != *slot) return false;
    const size_t modes = t.AvailableModes.size();
    if (w.ActiveModeSlot >= modes) return false;
    // The target slot counts only while the reconfiguring flag is set; otherwise its value is
    // ignored.
    if ((w.Flags & towerWireReconfiguring) != 0 && w.ReconfigureModeSlot >= modes) return false;
    // Even a very short remaining time is encoded as 1, so a zero duration contradicts the active
    // flag.
    if ((w.Flags & towerWireUltActive) != 0 && w.UltDurationDeci == 0) return false;
    if ((w.Flags & towerWireUltReady) != 0 && w.UltChargePct != 100) return false;
    return true;
}

}  // namespace

bool versusLegacyFullSyncProjectionEmpty(const multiplayer::FullSyncPayload& p) {
    // An absent tower list and a present but empty one both count as empty.
    return (!p.Towers || p.Towers->empty()) && p.NextTowerID == 0 && p.Undo == std::array<multiplayer::UndoSync, 2>{} &&
           p.ARIA == multiplayer::ARIAStatePayload{};
}

Result<void> validateProductionVersusTowerSync(uint8_t arena, const multiplayer::TowerSync& t) {
    // All ranges are tested before the definition is looked up, and a miss in any of them gives
    // the same text. A targeting mode of -1 is accepted beside 0 to 8.
    const bool state = arena <= 1 && t.ID >= 1 && t.ID <= 0x7FFFFFFFu && t.OwnerID == arena && !t.MissionReserve &&
                       t.Level >= 0 && t.Level <= 3 && t.XPLevel >= 1 && t.XPLevel <= 5 && t.XP >= 0 &&
                       t.XP <= maxWireXP && (t.TargetingMode == -1 || (t.TargetingMode >= 0 && t.TargetingMode <= 8)) &&
                       t.TargetFilter >= 0 && t.TargetFilter <= 2 && t.CorruptionEffect == 0 &&
                       t.CorruptionDepth == 0 && t.HeroLevel == 0 && t.HeroXPEarned == 0 && t.HeroKills == 0 &&
                       multiplayer::match::boundedCanonicalNetworkPoint(t.PosX, t.PosY);
    if (!state) return Fail(Error("invalid production VS tower state"));
    const auto* def = data::GetTower(t.DefID);
    if (def == nullptr || def->IsHero) return Fail(Error("invalid production VS tower definition"));
    if (!inRoster(def->ID)) return Fail(Error("tower is outside the production VS Core Set"));
    if (!productionVersusModeSlotForString(def->ID, t.ActiveMode) ||
        !productionVersusAvailableModeStringsValid(def->ID, t.AvailableModes))
        return Fail(Error("tower competitive kit does not match production rules"));
    // Facing has to be finite for every tower, but only a sentinel may have a nonzero facing or be
    // aiming.
    if (!std::isfinite(t.SentinelFacing) || (def->ID != "sentinel" && (t.SentinelFacing != 0 || t.SentinelAiming)))
        return Fail(Error("invalid production VS sentinel state"));
    return Ok();
}

Result<void> validateProductionVersusArenaWire(std::span<const multiplayer::TowerVisWire> wires, uint8_t arena,
                                               uint32_t nextTowerID, std::span<const multiplayer::TowerSync> towers,
                                               const std::array<multiplayer::UndoSync, 2>& undo) {
    // The smaller of the wire limit and the per-seat rule wins.
    const int64_t cap = std::min<int64_t>(maxWireTowers, productionRules().MaxTowersPerSeat);
    if (arena > 1 || int64_t(towers.size()) > cap || nextTowerID >= exhaustedTowerID)
        return Fail(Error("invalid production VS arena structure"));

    std::set<uint32_t> seen;
    uint32_t largest = 0;
    for (const auto& t : towers) {
        // The insert comes first, so a repeated id fails even when its record is valid. The record
        // check's own text is dropped in favour of the tower's id.
        if (!seen.insert(t.ID).second || !validateProductionVersusTowerSync(arena, t))
            return Fail(Errorf("malformed tower %d", t.ID));
        largest = std::max(largest, t.ID);
    }
    // Equality passes: with towers 3 and 7, a next id of 7 is accepted and 6 is refused. Without
    // towers the maximum stays 0.
    if (nextTowerID < largest) return Fail(Errorf("next tower id %d below live maximum %d", nextTowerID, largest));
    // With equal counts, distinct wires that each name a live tower must pair up one to one, so no
    // tower can lack a visual. Order plays no part.
    if (wires.size() != towers.size())
        return Fail(Errorf("keyframe tower count %d does not match snapshot %d", wires.size(), towers.size()));

    std::set<uint32_t> seenWires;
    for (const auto& w : wires) {
        const auto* t = towerWithID(towers, w.TowerID);
        if (t == nullptr || !seenWires.insert(w.TowerID).second || !wireMatchesTower(w, *t))
            return Fail(Errorf("keyframe tower %d does not match structural snapshot", w.TowerID));
    }

    for (uint8_t seat = 0; seat < 2; ++seat) {
        const auto& u = undo[seat];
        // Tower ids start at 1, which leaves 0 to mean no undo; a cost or time left beside it is
        // refused.
        if (u.TowerID == 0) {
            if (u.Cost != 0 || u.Remaining != 0) return Fail(Error("empty undo carries state"));
            continue;
        }
        const auto* t = towerWithID(towers, u.TowerID);
        const auto* w = wireWithID(wires, u.TowerID);
        // Only the seat whose arena this is can hold an undo, and only for a level 0 tower with
        // more than 0 and at most 3 remaining. The other seat's entry has to be empty.
        const bool ok = t != nullptr && w != nullptr && seat == arena && t->OwnerID == seat && t->Level == 0 &&
                        w->Level == 0 && (w->Flags & towerWireUltActive) == 0 && u.Cost >= 0 &&
                        u.Cost <= 1'000'000'000 && std::isfinite(u.Remaining) && u.Remaining > 0 && u.Remaining <= 3;
        if (!ok) return Fail(Errorf("malformed undo for seat %d", seat));
    }
    return Ok();
}

}  // namespace hw::versus
