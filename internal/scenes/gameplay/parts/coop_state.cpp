/*
 * Weighs a seat's Command Suite against its reserves in the loaded operation to tell whether, and
 * on which ground, it may field a tower.
 */
#include "internal/scenes/gameplay/parts/coop_state.hpp"

#include <algorithm>

#include "internal/coop/rules.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

// The seat's reserve in the loaded co-op operation names the tower.
bool missionReserveNames(const World& w, const sceneCoop& c, uint8_t seat, std::string_view tower) {
    const data::CoopMissionDef* m = c.mission();
    // Checked before the seat indexes the reserves; with no operation loaded nothing is reserved.
    if (w.gameMode != ModeCoop || m == nullptr || !coop::validSeat(seat)) return false;
    const auto& reserves = m->MissionReserves[seat];
    return std::any_of(reserves.begin(), reserves.end(), [&](const data::CoopMissionReserve& r) { return r.TowerID == tower; });
}

}  // namespace

bool coopTowerUsesMissionReserve(const World& w, const sceneCoop& c, uint8_t seat, std::string_view tower) {
    if (!missionReserveNames(w, c, seat, tower)) return false;
    const coop::coopCommandRuntimeState& s = c.suite(seat);
    // A suite that is not Valid counts as granting nothing, so the reserve alone decides.
    return !s.Valid || !s.grants(tower);
}

bool coopRosterAllows(const World& w, const sceneCoop& c, uint8_t seat, std::string_view tower) {
    // suite() keeps only the seat's low bit: unchecked, seat 2 would read seat 0's suite.
    if (!coop::validSeat(seat)) return false;
    return c.suite(seat).grants(tower) || missionReserveNames(w, c, seat, tower);
}

}  // namespace hw::gameplay
