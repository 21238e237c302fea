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
    slots[at] = explosionEffect{x, y, scale, 0, stripDuration, tint, true};
    return true;
}

void explosionPool::Update(double dt) {
    for (explosionEffect& e : slots) {
        if (!e.Active) continue;
        e.Timer += dt;
        if (e.Timer >= e.Duration) e.Active = false;
    }
}

void spawnSplashRing(World& w, data::Color c, double x, double y, double radius) {
    w.visuals.push(combatVisual{combatVisualKind::splashRing, c, x, y, radius});
}

namespace {

void placeSplashRing(World& w, data::Color c, double x, double y, double radius) {
    const splashRing ring{x, y, radius, c, splashRingLife};
    for (splashRing& r : w.splashRings) {
        if (r.Timer <= 0) {
            r = ring;
            return;
        }
    }
    const int64_t limit = (w.capacityFrozen && w.capacityPlan.SplashRings > 0) ? w.capacityPlan.SplashRings : splashRingLimit;
    if (int64_t(w.splashRings.size()) >= limit) return;
    if (w.capacityFrozen && w.splashRings.size() >= w.splashRings.capacity()) return;
    w.splashRings.push_back(ring);
}

}  // namespace

void spawnImpactEffect(World& w, data::Color c, int64_t type, double x, double y, double radius, double duration) {
    combatVisual v{combatVisualKind::impactEffect, c, x, y, radius, w.time};
    v.count = type, v.reach = duration;
    w.visuals.push(v);
}

void spawnChainArc(World& w, data::Color c, double x1, double y1, double x2, double y2) {
    w.visuals.push(combatVisual{combatVisualKind::chainArc, c, x1, y1, 0, x2, y2});
}

namespace {

void placeChainArc(World& w, data::Color c, double x1, double y1, double x2, double y2) {
    if (w.capacityFrozen && (int64_t(w.chainArcs.size()) >= w.capacityPlan.ChainArcs ||
                             w.chainArcs.size() >= w.chainArcs.capacity()))
        return;
    w.chainArcs.push_back(chainArc{x1, y1, x2, y2, chainArcLife, c});
}

}  // namespace

void spawnExplosionFlash(World& w, data::Color tint, double x, double y, double scale) {
    w.visuals.push(combatVisual{combatVisualKind::explosionFlash, tint, x, y, scale});
}

void postParticleBurst(World& w, combatVisualSide side, double x, double y, int64_t n, data::Color c) {
    combatVisual v{combatVisualKind::particleBurst, c, x, y};
    v.side = side, v.count = n;
    w.visuals.push(v);
}

void postMuzzleFlash(World& w, muzzleFlash kind, double x, double y, double angle, data::Color c) {
    combatVisual v{combatVisualKind::muzzleFlash, c, x, y};
    v.flash = kind, v.angle = angle;
    w.visuals.push(v);
}

void postParticleImpact(World& w, double x, double y, data::Color c) {
    w.visuals.push(combatVisual{combatVisualKind::particleImpact, c, x, y});
}

void postWarpImpulse(World& w, double x, double y, double strength, double radius) {
    combatVisual v{combatVisualKind::warpImpulse, {}, x, y, strength};
    v.reach = radius;
    w.visuals.push(v);
}

bool placeCombatVisual(World& w, const combatVisual& v) {
    switch (v.kind) {
        case combatVisualKind::splashRing: placeSplashRing(w, v.color, v.x, v.y, v.size); return true;
        case combatVisualKind::chainArc: placeChainArc(w, v.color, v.x, v.y, v.x2, v.y2); return true;
        default: return false;
    }
}

void takeCombatVisuals(World& w) {
    w.visuals.drain([&w](const combatVisual& v) { (void)placeCombatVisual(w, v); });
    w.numberPosts.clear();
}

void ageCombatEffects(World& w, double s) {
    // Compacted in place: arcs still above 0 keep their order.
    size_t keep = 0;
    for (size_t i = 0; i < w.chainArcs.size(); ++i) {
        w.chainArcs[i].Timer -= s;
        if (w.chainArcs[i].Timer > 0) w.chainArcs[keep++] = w.chainArcs[i];
    }
    w.chainArcs.resize(keep);
    for (splashRing& r : w.splashRings)
        if (r.Timer > 0) r.Timer -= s;
}

}  // namespace hw::gameplay
