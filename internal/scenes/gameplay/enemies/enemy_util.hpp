#pragma once

// Small helpers the enemy side's sources share.

#include <cmath>
#include <numbers>
#include <string_view>

#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"
#include "internal/scenes/gameplay/world/prefetch.hpp"

namespace hw::gameplay::enemyside {

// The reference screen and the game area of the desktop layout.
inline constexpr double refW = 1920, refH = 1080;
inline constexpr double areaX = 300, areaY = 70, areaW = 1600, areaH = 990;
inline constexpr geom::Vec2 offField{-9999, -9999};

inline double scaleDist(const World& s, double d) { return d * s.worldScale; }

inline void explode(World& s, geom::Vec2 at, int64_t n, data::Color c) {
    if (s.enemySide.effectsShown) postParticleBurst(s, combatVisualSide::enemies, at.X, at.Y, n, c);
}
inline void overlay(World& s, std::string_view id) { s.posted.narrativeOverlay(id); }

// Enemies made by a boss during the enemy phase join through the spawn
// buffer, so the phase's rebuild of the live list keeps them.
inline uint8_t spawnDestination(const World& s) {
    return s.enemySide.inEnemyPhase ? admitToSpawnBuffer : admitToEnemies;
}

// What an ordinary enemy's movement step reads: the head and the hot block
// through the damage-over-time line. The head's first line (its position)
// and the route line (facing, route index and progress, status cooldown) are
// written by nearly every step, and other passes read them in between: asked
// for as writes, so the step's stores do not wait on another core's copy.
[[gnu::always_inline]] inline void movementLines(const Enemy* a) {
    const char* r = reinterpret_cast<const char*>(a);
    prefetchLineToWrite(r);
    prefetchLine(r + 64);
    prefetchLineToWrite(&a->MotionFacingAngle);
    prefetchSpan(&a->StunTimer, &a->SentinelPinImmunity);
}
// The span ends on the line of the last countdown movement runs on every
// enemy, and the hitters' line is not among movement's.
static_assert(enemyFieldLine(offsetof(enemyFields, SentinelPinImmunity)) ==
                  enemyFieldLine(offsetof(enemyFields, ResonanceStacks)) &&
              enemyFieldLine(offsetof(enemyFields, SentinelPinImmunity)) ==
                  enemyFieldLine(offsetof(enemyFields, PoisonDamage)) &&
              enemyFieldLine(offsetof(enemyFields, SpeedMult)) == enemyFieldLine(offsetof(enemyFields, BurnTimer)));
static_assert(enemyFieldLine(offsetof(enemyFields, MotionFacingAngle)) ==
              enemyFieldLine(offsetof(enemyFields, StatusTextCooldown)));

}  // namespace hw::gameplay::enemyside
