#pragma once

// What every enemy pass asks of each enemy, each frame: how far its drawing
// reaches from its position and where it stands between ticks. Inline, for
// thousands of enemies a pass, out of the World's records.

#include <algorithm>

#include "internal/data/enemies.hpp"
#include "internal/draw/trig.hpp"
#include "internal/scenes/gameplay/render/interp.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::render {

inline geom::Vec2 interpEnemyPos(const Enemy& e, double alpha) { return interpPos(e.Pos, e.PrevPos, e.HasPrevPos, alpha); }

// How many bars an enemy's health bar takes: none while full at the
// highest quality levels, the background and health, and the shield and
// armour rows where it has them.
inline int healthBarRows(int64_t quality, const Enemy& e) {
    if (quality > 4 && e.HP >= e.MaxHP && e.Shield >= e.MaxShield && e.Armor >= e.MaxArmor) return 0;  // full
    return 2 + int(e.MaxShield > 0 && quality < 5) + int(e.MaxArmor > 0 && quality < 5);
}

// enemyVisualRadius of an enemy whose type is set.
inline double enemyVisualReach(const Enemy& e) {
    const auto& d = *e.Def;
    double r = d.Size + 40;
    if (d.AuraRadius > 0) r = std::max(r, d.AuraRadius + 36);
    if (e.IsPortal) r = std::max(r, 48 + 3 * d.Size);
    if (d.IsBoss) r = std::max(r, 180 + 6 * d.Size);
    return r;
}

// Whether an enemy whose type is set may show in the area: culled on its
// tick position, as every enemy pass culls.
inline bool enemyInView(const gameArea& a, const Enemy& e) {
    return gameplayCircleVisible(a, e.Pos.X, e.Pos.Y, enemyVisualReach(e));
}

// The readability marks' test: enemyInView but for a NaN, which it lets through.
inline bool enemyMarksInView(const gameArea& a, const Enemy& e) {
    const double r = enemyVisualReach(e);
    return !(e.Pos.X < a.x - r || e.Pos.X > a.x + a.w + r || e.Pos.Y < a.y - r || e.Pos.Y > a.y + a.h + r);
}

// A ground enemy's forward cue: one that needs it (not a boss, nor the
// quick "fast", "leech" and "shade") and moved last tick.
inline bool groundEnemyShowsForwardCue(const Enemy& e) {
    return e.HasMotionFacing && enemyNeedsForwardCue(&e) && enemyHasTickMotion(&e);
}

// Whether an enemy whose type is set shows a forward cue at all: a flyer,
// or a ground enemy whose cue shows. Most stand still between cues.
inline bool enemyHasForwardCue(const Enemy& e) { return e.Def->IsFlying || groundEnemyShowsForwardCue(e); }

// enemyMotionRotation of an enemy whose type is set: inline in the enemy
// pass, which turns every enemy by it.
[[gnu::always_inline]] inline double enemyTurnOf(const World& w, const Enemy& e, double alpha) {
    if (e.Kind == enemyKind::flying) return 3 * w.time;
    if (e.Def->IsFlying) return e.FlightFacingAngle;
    if (e.HasMotionFacing) return interpolatedGroundEnemyFacing(&e, alpha);
    const int64_t i = std::max<int64_t>(e.PathIndex, 0);
    if (e.PathID < 0 || e.PathID >= int64_t(w.paths.size())) return 0;
    const auto& path = w.paths[size_t(e.PathID)];
    if (i + 1 >= int64_t(path.size())) return 0;
    const double dx = path[size_t(i + 1)].X - e.Pos.X, dy = path[size_t(i + 1)].Y - e.Pos.Y;
    if (dx * dx + dy * dy <= 0.01 * 0.01) return 0;
    return shapes::DrawingAtan2(dy, dx);
}

}  // namespace hw::gameplay::render
