/*
 * Turns combat events into combatVisual records and runs the pool that ages explosion flashes. The
 * spawn and post functions each fill one record and hand it to w.posted, so none of them touches a
 * particle or a live list; members a kind has no use for keep their defaults. explosionPool works
 * apart from that queue: Spawn claims a slot, and Update must be given the elapsed seconds to free
 * it again.
 */
#include "internal/scenes/gameplay/world/combat_effects.hpp"

#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

bool explosionPool::Spawn(data::Color tint, double x, double y, double scale) {
    size_t at = size;
    for (size_t i = 0; i < size; ++i) {
        if (!slots[i].Active) {
            at = i;
            break;
        }
    }
    if (at == size) {
        // All busy: the one furthest along gives way, the lowest index on a tie.
        at = 0;
        for (size_t i = 1; i < size; ++i)
            if (slots[i].Timer > slots[at].Timer) at = i;
    }
    // The duration is copied into the slot, so a later change of stripDuration affects only
    // flashes started after it.
    slots[at] = explosionEffect{x, y, scale, 0, stripDuration, tint, true};
    return true;
}

void explosionPool::Update(double dt) {
    for (explosionEffect& e : slots) {
        if (!e.Active) continue;
        e.Timer += dt;
        // The slot keeps its place and only becomes free: with a Duration of 0.5 and steps of 0.2
        // the flash ends on the third update, at 0.6.
        if (e.Timer >= e.Duration) e.Active = false;
    }
}

void spawnSplashRing(World& w, data::Color c, double x, double y, double radius) {
    w.posted.visual(combatVisual{combatVisualKind::splashRing, c, x, y, radius});
}

void spawnImpactEffect(World& w, data::Color c, int64_t type, double x, double y, double radius, double duration) {
    combatVisual v{combatVisualKind::impactEffect, c, x, y, radius, w.time};
    v.count = type, v.reach = duration;
    w.posted.visual(v);
}

void spawnChainArc(World& w, data::Color c, double x1, double y1, double x2, double y2) {
    // The values are matched to members by position: the 0 fills size, which an arc leaves unused,
    // so that the end point lands in x2 and y2.
    w.posted.visual(combatVisual{combatVisualKind::chainArc, c, x1, y1, 0, x2, y2});
}

void spawnExplosionFlash(World& w, data::Color tint, double x, double y, double scale) {
    w.posted.visual(combatVisual{combatVisualKind::explosionFlash, tint, x, y, scale});
}

void postParticleBurst(World& w, combatVisualSide side, double x, double y, int64_t n, data::Color c) {
    combatVisual v{combatVisualKind::particleBurst, c, x, y};
    v.side = side, v.count = n;
    w.posted.visual(v);
}

void postMuzzleFlash(World& w, muzzleFlash kind, double x, double y, double angle, data::Color c) {
    combatVisual v{combatVisualKind::muzzleFlash, c, x, y};
    v.flash = kind, v.angle = angle;
    w.posted.visual(v);
}

void postParticleImpact(World& w, double x, double y, data::Color c) {
    w.posted.visual(combatVisual{combatVisualKind::particleImpact, c, x, y});
}

void postParticleTrail(World& w, double x, double y, double vx, double vy, data::Color c) {
    combatVisual v{combatVisualKind::particleTrail, c, x, y};
    v.x2 = vx, v.y2 = vy;
    w.posted.visual(v);
}

void postWarpImpulse(World& w, double x, double y, double strength, double radius) {
    combatVisual v{combatVisualKind::warpImpulse, {}, x, y, strength};
    v.reach = radius;
    w.posted.visual(v);
}

void dropCombatVisuals(World& w) {
    w.posted.clear(postedFamily::visual);
    w.posted.clear(postedFamily::number);
}

}  // namespace hw::gameplay
