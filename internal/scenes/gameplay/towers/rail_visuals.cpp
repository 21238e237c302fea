/*
 * Writes a shot's look into the tower record: firing sets angle, flash and a trace from the muzzle
 * to the aimed point, and a later impact moves the trace's end to the real hit. Both calls ignore
 * towers that are not of the sniper kind.
 */
#include "internal/scenes/gameplay/towers/rail_visuals.hpp"

#include <algorithm>

#include "internal/data/towers.hpp"
#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/kinds.hpp"

namespace hw::gameplay {

double advanceRailFireVFX(double v, double dt) {
    v = std::clamp(v, 0.0, 1.0);
    return dt <= 0 ? v : std::max(0.0, v - 5.7 * dt);
}

double muzzleFlashOffset(const data::TowerDef& d) {
    if (d.Shape == data::ShapeType::Rectangle) return d.Size;
    if (d.Shape == data::ShapeType::Fang) return 1.1 * d.Size;
    return 0.8 * d.Size;
}

void triggerRailCannonFireVisual(Tower& t, geom::Vec2 target) {
    if (t.Kind != towerKind::sniper || t.Def == nullptr) return;
    double dx = target.X - t.Pos.X, dy = target.Y - t.Pos.Y;
    // A target exactly on the tower's centre gives no direction; the tower's rotation replaces it,
    // so len is not 0 in the division below.
    if (dx == 0 && dy == 0) dx = pmath::Cos(t.Rotation), dy = pmath::Sin(t.Rotation);
    const double len = pmath::Hypot(dx, dy);
    dx /= len, dy /= len;
    const double off = muzzleFlashOffset(*t.Def);
    t.LastFireAngle = pmath::Atan2(dy, dx);
    t.RailFireVFX = 1;
    t.RailTraceFrom = {t.Pos.X + off * dx, t.Pos.Y + off * dy};
    t.RailTraceTo = target;
}

void triggerRailCannonImpactVisual(Tower* source, geom::Vec2 hit) {
    if (source == nullptr || source->Kind != towerKind::sniper) return;
    source->RailTraceTo = hit;
    source->RailImpactVFX = 1;
}

}  // namespace hw::gameplay
