/*
 * Replays a host's rail cannon shots on the guest's own towers and reads the peer's connection
 * state. An event names no tower, so its cannon is found by geometry over w.towers. A flash stores
 * LastFireAngle, which a later impact uses to choose its cannon, so events must be applied in the
 * order they came. Both set an effect level to 1, which updateRailCannonClientVisuals then
 * advances frame by frame.
 */
#include "internal/scenes/gameplay/render/peer_visuals.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/towers/rail_visuals.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::render {

connectionStatus connectionStatusOf(const Conn* peer) {
    // connectionStatusSource does not derive from Conn, so this casts across to it and succeeds
    // only where the peer's own class has both as bases.
    const auto* src = dynamic_cast<const connectionStatusSource*>(peer);
    return src != nullptr ? src->ConnectionStatus() : connectionStatus{};
}

namespace {

bool railCannon(const Tower* t) { return t != nullptr && t->Def != nullptr && t->Kind == towerKind::sniper; }

// Into -pi … pi.
double wrapAngle(double a) { return std::remainder(a, 2 * std::numbers::pi); }

}  // namespace

void triggerRemoteRailCannonFireVisual(World& w, double x, double y, double angle) {
    const double cx = std::cos(angle), sy = std::sin(angle);
    Tower* pick = nullptr;
    double best = 0;
    for (Tower* t : w.towers) {
        if (!railCannon(t)) continue;
        const double off = muzzleFlashOffset(*t->Def);
        const double d = std::hypot(t->Pos.X + off * cx - x, t->Pos.Y + off * sy - y);
        if (d > 1.5 * t->Def->Size) continue;
        // The strict comparison leaves a tie with the earlier tower in the list.
        if (pick == nullptr || d < best) pick = t, best = d;
    }
    if (pick == nullptr) return;
    pick->LastFireAngle = angle;
    pick->RailFireVFX = 1;
    pick->RailTraceFrom = {x, y};
    // Without a valid target the trace runs the full Range from the flash: from (300, 102) at
    // angle 0 with Range 300 it ends at (600, 102).
    pick->RailTraceTo = validRailTarget(*pick) ? pick->Target.E->Pos
                                                : geom::Vec2{x + pick->Range * cx, y + pick->Range * sy};
}

void triggerRemoteRailCannonImpactVisual(World& w, double x, double y) {
    Tower* pick = nullptr;
    double best = 0;
    for (Tower* t : w.towers) {
        if (!railCannon(t) || !(t->Range > 0)) continue;
        const double dx = x - t->Pos.X, dy = y - t->Pos.Y, d = std::hypot(dx, dy);
        if (!(d > 0) || d > 1.2 * t->Range) continue;
        // Wrapping keeps angles on either side of pi close: 3.1 and -3.1 differ by about 0.08, not
        // 6.2. The distance term is at most 1.2, so about 0.0012 radians of miss already outweighs
        // it.
        const double score = d / t->Range + 1000 * std::abs(wrapAngle(t->LastFireAngle - std::atan2(dy, dx)));
        if (pick == nullptr || score < best) pick = t, best = score;
    }
    if (pick == nullptr) return;
    const double off = muzzleFlashOffset(*pick->Def);
    pick->RailTraceFrom = {pick->Pos.X + off * std::cos(pick->LastFireAngle),
                           pick->Pos.Y + off * std::sin(pick->LastFireAngle)};
    pick->RailTraceTo = {x, y};
    pick->RailImpactVFX = 1;
}

void applyRemoteRailEvents(World& w, std::span<const remoteRailEvent> events) {
    for (const auto& e : events) {
        if (e.impact)
            triggerRemoteRailCannonImpactVisual(w, e.X, e.Y);
        else
            triggerRemoteRailCannonFireVisual(w, e.X, e.Y, e.Angle);
    }
}

void updateRailCannonClientVisuals(World& w, double dt) {
    for (Tower* t : w.towers) {
        if (!railCannon(t)) continue;
        // The charge fills over the last 0.5 of the cool-down: at 0.2 it is 2 * 0.3 = 0.6.
        // Otherwise it drains by 2 * dt from where it stood, so it sinks gradually instead of
        // vanishing.
        if (!t->Disabled && validRailTarget(*t) && t->CoolDown <= 0.5)
            t->WindUp = std::min(1.0, 2 * (0.5 - t->CoolDown));
        else
            t->WindUp = std::max(0.0, t->WindUp - 2 * dt);
        t->RailFireVFX = advanceRailFireVFX(t->RailFireVFX, dt);
        t->RailImpactVFX = advanceRailFireVFX(t->RailImpactVFX, dt);
    }
}

remoteRailVisuals remoteRailVisualHooks() {
    remoteRailVisuals r;
    r.fire = triggerRemoteRailCannonFireVisual;
    r.impact = triggerRemoteRailCannonImpactVisual;
    r.advance = updateRailCannonClientVisuals;
    return r;
}

}  // namespace hw::gameplay::render
