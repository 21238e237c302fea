/*
 * Runs the routing rules of operation 4 on the shared Switchyard state in the runtime. The
 * Architect's action is validated, then applied: a preview reserves a choice, and a confirm spends
 * a charge and sets the gate. Enemies read that choice at their junction, and recordRouting later
 * credits the seat. Payload deaths and the Gunner's box are separate rules. resetSwitchyardPhase
 * must follow each change of phase, since validation compares the actor with the phase and the
 * gate with the state it sets.
 */
#include "internal/coop/switchyard.hpp"

#include <limits>

namespace hw::coop {

namespace {

constexpr uint64_t maxTick = std::numeric_limits<uint64_t>::max();

// Point 1 of a route is its junction. The comparison is exact, so an enemy must stand precisely on
// it.
bool sameRoutePoint(const routeList& routes, int64_t route, geom::Vec2 p) {
    if (route < 0 || route >= routes.routeCount()) return false;
    auto pts = routes.route(route);
    return pts.size() >= 2 && pts[1].X == p.X && pts[1].Y == p.Y;
}

}  // namespace

// Resets only the gate of the phase's parity; the other gate keeps its choice and its revision.
// Raising the revision makes preview requests built before the reset stale.
void resetSwitchyardPhase(coopRuntime& rt) {
    auto& w = rt.Switchyard.Wire;
    const uint8_t g = uint8_t(rt.Phase % 2);
    // Revision 0 marks the first reset, the one time both gates are set.
    if (w.Revision == 0) w.Choices = {2, 2};
    w.ActiveGate = g;
    w.Charges[g] = SwitchyardCharges;
    w.Choices[g] = 2;
    w.GateRevisions[g] = 0;
    w.Preview = {};
    ++w.Revision;
}

// Changes nothing. A preview must carry the current state revision, while a confirm or cancel must
// carry the pending preview's ID in the same field, along with its creator, gate and choice.
bool validateRouteAction(const coopRuntime& rt, int64_t seat, const routeAction& a, const routeContext& c) {
    const auto& w = rt.Switchyard.Wire;
    if (!rt.Active || rt.Operation != 4 || !validSeat(seat) || seat != rt.Phase % 2 || c.RecoveryPending) return false;
    if (c.SceneState != 0 && c.SceneState != 1 && c.SceneState != 4) return false;
    if (a.Encounter != c.EncounterSerial) return false;
    if (a.Gate != w.ActiveGate || a.Choice < 0 || a.Choice > 2) return false;
    const uint8_t charges = w.Charges[size_t(seat)];
    if (a.Type == RoutePreview)
        return a.Revision == w.Revision && w.Revision < maxTick && rt.ControlTick <= maxTick - 721 && charges >= 1 &&
               a.Choice != w.Choices[w.ActiveGate];
    if (a.Type == RouteConfirm || a.Type == RouteCancel) {
        const auto& p = w.Preview;
        // The expiry tick itself still counts: a preview made at tick 100 can be confirmed at 820
        // but not at 821.
        return p.ID != 0 && a.Revision == p.ID && p.Creator == seat && p.Gate == a.Gate && p.Choice == a.Choice &&
               p.ExpiresTick >= rt.ControlTick && charges >= 1;
    }
    return false;
}

bool applyRouteAction(coopRuntime& rt, int64_t seat, const routeAction& a, const routeContext& c) {
    if (!validateRouteAction(rt, seat, a, c)) return false;
    auto& w = rt.Switchyard.Wire;
    switch (a.Type) {
        case RoutePreview:
            // Raised first, because the new revision becomes the preview's ID.
            ++w.Revision;
            w.Preview = {w.Revision, uint8_t(a.Gate), uint8_t(a.Choice), seatID(seat), rt.ControlTick,
                         rt.ControlTick + RoutePreviewWindow};
            break;
        case RouteConfirm:
            w.Choices[size_t(a.Gate)] = uint8_t(a.Choice);
            // A nonzero value here marks the gate as changed by a player, which routeAtJunction
            // reads for attribution.
            w.GateRevisions[size_t(a.Gate)] = w.Preview.ID;
            --w.Charges[size_t(seat)];
            w.Preview = {};
            break;
        // Only a cancel gets here, as validation has refused other types. No charge is spent.
        default: w.Preview = {}; break;
    }
    return true;
}

routeAction localRouteAction(const coopRuntime& rt, uint8_t type, int64_t choice, uint64_t encounterSerial) {
    const auto& w = rt.Switchyard.Wire;
    routeAction a{type, w.ActiveGate, choice, w.Revision, encounterSerial};
    // A confirm or cancel ignores the choice argument and repeats what the pending preview holds.
    if (type != RoutePreview) {
        a.Choice = w.Preview.Choice;
        a.Revision = w.Preview.ID;
    }
    return a;
}

bool routeAtJunction(const coopRuntime& rt, const routeList& routes, routedEnemy& e) {
    if (!e.Alive || e.Flying || e.RoutePassed || e.PathIndex != 1) return false;
    if (!sameRoutePoint(routes, e.PathID, e.Pos)) return false;
    // Paths 0 to 2 belong to gate 0 and 3 to 5 to gate 1. Gate 1 with choice 2 leads to path 5.
    const int64_t gate = e.PathID / 3;
    if (gate != 0 && gate != 1) return false;
    const uint8_t choice = rt.Switchyard.Wire.Choices[size_t(gate)];
    if (choice > 2) return false;
    const int64_t target = 3 * gate + choice;
    // The target must share this junction, or the enemy would change to a path it is not standing
    // on.
    if (!sameRoutePoint(routes, target, e.Pos)) return false;
    e.PathID = target;
    // Set even when the path stays the same, so a later change of the gate no longer affects this
    // enemy.
    e.RoutePassed = true;
    e.RouteSeat = uint8_t(gate);
    e.RouteAttributed = rt.Switchyard.Wire.GateRevisions[size_t(gate)] != 0;
    return true;
}

bool recordRouting(coopRuntime& rt, routedEnemy& e) {
    if (!e.RoutePassed || e.RouteCounted) return false;
    // Marked before the attribution test, so an enemy routed by the default choice is also settled
    // for good.
    e.RouteCounted = true;
    if (!e.RouteAttributed || !validSeat(e.RouteSeat)) return false;
    auto& n = rt.Switchyard.Wire.Routed[e.RouteSeat];
    // Stops at the maximum instead of wrapping to 0; the enemy still earns its tag.
    if (n != std::numeric_limits<uint32_t>::max()) ++n;
    return true;
}

// Before the junction the answer follows the gate's current choice and may change; afterwards it
// is the enemy's own path.
std::optional<int64_t> switchyardBranch(const coopRuntime& rt, const routedEnemy& e) {
    if (e.PathID < 0 || e.PathID > 5) return std::nullopt;
    if (e.RoutePassed) return e.PathID;
    const int64_t gate = e.PathID / 3;
    const uint8_t choice = rt.Switchyard.Wire.Choices[size_t(gate)];
    if (choice > 2) return std::nullopt;
    return 3 * gate + choice;
}

std::optional<int> payloadIndex(const coopRuntime& rt, std::string_view defID, int64_t sourceWave, uint64_t generation) {
    // Generation 0 is refused up front, so a slot holding 0 matches no enemy.
    if (defID != "boss" || generation == 0) return std::nullopt;
    const int i = sourceWave == 10 ? 0 : sourceWave == 12 ? 1 : -1;
    if (i < 0 || rt.Switchyard.PayloadGeneration[size_t(i)] != generation) return std::nullopt;
    return i;
}

// A later boss of the same wave replaces the earlier one, which payloadIndex then no longer
// recognises.
void identifyPayload(coopRuntime& rt, std::string_view defID, int64_t sourceWave, uint64_t generation) {
    if (defID != "boss") return;
    if (sourceWave == 10) rt.Switchyard.PayloadGeneration[0] = generation;
    if (sourceWave == 12) rt.Switchyard.PayloadGeneration[1] = generation;
}

bool resolvePayloadDeath(coopRuntime& rt, int payload, bool lethalValid, uint8_t lethalSeat) {
    if (payload != 0 && payload != 1) return false;
    auto& w = rt.Switchyard.Wire;
    const uint8_t bit = uint8_t(1u << payload);
    // The convoy bit doubles as the record that this payload is resolved, so a second death
    // changes nothing.
    if (w.ConvoyMask & bit) return false;
    w.ProtectedMask &= uint8_t(~bit);
    w.ConvoyMask |= bit;
    // Payload 0 credits seat 1 and payload 1 credits seat 0. Without a valid lethal hit the
    // payload still counts as destroyed, but without the bonus.
    if (lethalValid && lethalSeat == 1 - payload) w.GunnerMask |= bit;
    return true;
}

std::string_view convoyObjective(int payload) { return payload == 0 ? "convoy_outbound" : "convoy_return"; }

// All borders are inclusive. Seat 0 has the upper box and seat 1 the lower one, and each counts
// only while that seat is the Gunner.
bool insideGunnerBox(const coopRuntime& rt, int64_t owner, geom::Vec2 p) {
    const int64_t g = switchyardGunner(rt);
    if (owner != g || p.X < 700 || p.X > 1420) return false;
    return g == 0 ? p.Y >= 180 && p.Y <= 480 : p.Y >= 640 && p.Y <= 890;
}

}  // namespace hw::coop
