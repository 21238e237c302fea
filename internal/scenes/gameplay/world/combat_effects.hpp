#pragma once

// Short-lived feedback of combat: splash rings, impact effects, chain arcs
// and explosion flashes. The simulation posts them, the presentation takes,
// ages and draws them; nothing here is read back by play, and none of it
// draws a random number. Storage is fixed once the encounter is frozen.

#include <array>
#include <cstddef>
#include <cstdint>

#include "internal/data/ids.hpp"
#include "internal/scenes/gameplay/world/combat_visuals.hpp"

namespace hw::gameplay {

struct World;

// An expanding ring; a Timer of 0 or less marks a free slot for reuse.
struct splashRing {
    double X = 0, Y = 0;
    double Radius = 0;  // the final radius
    data::Color Color{};
    double Timer = 0;  // seconds left
};

struct chainArc {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    double Timer = 0;  // seconds left
    data::Color Color{};
};

inline constexpr double splashRingLife = 0.25, chainArcLife = 0.2;
inline constexpr int64_t splashRingLimit = 64, impactEffectLiveLimit = 32;
// Projectile and barrage blasts flash in white.
inline constexpr data::Color explosionWhite{255, 255, 255, 255};

struct explosionEffect {
    double X = 0, Y = 0, Scale = 0;
    double Timer = 0;  // seconds since start
    double Duration = 0;
    data::Color Tint{};
    bool Active = false;
};

// 64 flashes held by value. A new one always starts: it takes the first free
// slot, or replaces the one furthest along.
struct explosionPool {
    static constexpr size_t size = 64;
    std::array<explosionEffect, size> slots{};
    // How long one flash runs: the explosion strip's duration once the host
    // has one, else half a second.
    double stripDuration = 0.5;

    bool Spawn(data::Color tint, double x, double y, double scale);
    void Update(double dt);
    void Clear() { slots = {}; }
};

// Posts a ring to the World's visuals; taken, it overwrites the first expired
// ring, else appends while under the limit.
void spawnSplashRing(World& w, data::Color c, double x, double y, double radius);
// Posts an impact effect, type 0 shockwave, 1 toxic pool, started on the
// encounter clock; taken, at most 32 are live.
void spawnImpactEffect(World& w, data::Color c, int64_t type, double x, double y, double radius, double duration);
// Posts an arc from one enemy to the next; taken once frozen, it is refused
// at the plan's limit.
void spawnChainArc(World& w, data::Color c, double x1, double y1, double x2, double y2);
// Posts an explosion flash for the presentation's pool, where it always
// starts (see explosionPool::Spawn).
void spawnExplosionFlash(World& w, data::Color tint, double x, double y, double scale);
// Particles and the warp grid's impulses, posted for the presentation's
// particle system; a World takes them in the order posted.
void postParticleBurst(World& w, combatVisualSide side, double x, double y, int64_t n, data::Color c);
void postMuzzleFlash(World& w, muzzleFlash kind, double x, double y, double angle, data::Color c);
void postParticleImpact(World& w, double x, double y, data::Color c);
void postParticleTrail(World& w, double x, double y, double vx, double vy, data::Color c);
void postWarpImpulse(World& w, double x, double y, double strength, double radius);
// Drops every posted record, numbers too: for worlds that show none.
void dropCombatVisuals(World& w);

}  // namespace hw::gameplay
