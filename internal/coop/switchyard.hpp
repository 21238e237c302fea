#pragma once

// The Switchyard (operation 4): the Architect's routing charges and its
// preview and confirm, what an enemy does at its gate's junction, the
// count of routed enemies, the payloads and the Gunner's kill box. The
// scene calls these only in operation 4 of the co-op mode.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "internal/coop/runtime.hpp"
#include "internal/geom/vec2.hpp"

namespace hw::coop {

inline constexpr uint8_t RoutePreview = 23, RouteConfirm = 24, RouteCancel = 25;
inline constexpr uint8_t SwitchyardCharges = 4;
inline constexpr uint64_t RoutePreviewWindow = 720;

void resetSwitchyardPhase(coopRuntime& rt);
inline seatID switchyardArchitect(const coopRuntime& rt) { return seatID(rt.Phase % 2); }
inline seatID switchyardGunner(const coopRuntime& rt) { return seatID(1 - rt.Phase % 2); }

// A route action as it travels (the action payload's route fields).
struct routeAction {
    uint8_t Type = 0;
    int64_t Gate = 0;
    int64_t Choice = 0;
    uint64_t Revision = 0;
    uint64_t Encounter = 0;
};
// What the validation reads of the scene besides the runtime.
struct routeContext {
    int64_t SceneState = 0;  // 0 or 1 playing, 4 paused
    uint64_t EncounterSerial = 0;
    bool RecoveryPending = false;
};
bool validateRouteAction(const coopRuntime& rt, int64_t seat, const routeAction& a, const routeContext& c);
bool applyRouteAction(coopRuntime& rt, int64_t seat, const routeAction& a, const routeContext& c);
// The local seat's request as a payload built from the current state.
routeAction localRouteAction(const coopRuntime& rt, uint8_t type, int64_t choice, uint64_t encounterSerial);

// The scene's six routes (west gate 0..2, east gate 3..5) as point lists.
class routeList {
public:
    virtual int64_t routeCount() const = 0;
    virtual std::span<const geom::Vec2> route(int64_t index) const = 0;

protected:
    ~routeList() = default;
};
// What the junction, routing and protection rules read and write of an enemy.
struct routedEnemy {
    bool Alive = true;
    bool Flying = false;
    int64_t PathID = 0;
    int64_t PathIndex = 0;
    geom::Vec2 Pos;
    bool RoutePassed = false;
    bool RouteCounted = false;
    bool RouteAttributed = false;
    uint8_t RouteSeat = 0;
};
// Reroutes an enemy standing on its gate's junction; true when it did.
bool routeAtJunction(const coopRuntime& rt, const routeList& routes, routedEnemy& e);
// Counts a routed enemy once; true when it is to carry a route setup tag
// for its routing seat (RouteSeat).
bool recordRouting(coopRuntime& rt, routedEnemy& e);
// The branch an enemy is on or about to take; nothing when none.
std::optional<int64_t> switchyardBranch(const coopRuntime& rt, const routedEnemy& e);

// The payload index (0 outbound, 1 return) of an enemy, or nothing.
std::optional<int> payloadIndex(const coopRuntime& rt, std::string_view defID, int64_t sourceWave, uint64_t generation);
void identifyPayload(coopRuntime& rt, std::string_view defID, int64_t sourceWave, uint64_t generation);
// A payload died: true when it was destroyed now (its convoy objective is
// then to be completed). The Gunner bit needs the killing hit's seat.
bool resolvePayloadDeath(coopRuntime& rt, int payload, bool lethalValid, uint8_t lethalSeat);
std::string_view convoyObjective(int payload);

// Whether a tower of the seat at a canonical position takes the Gunner's x1.25.
bool insideGunnerBox(const coopRuntime& rt, int64_t owner, geom::Vec2 canonical);
inline constexpr double GunnerBonus = 1.25;
inline constexpr double ProtectedHitShare = 0.2;

}  // namespace hw::coop
