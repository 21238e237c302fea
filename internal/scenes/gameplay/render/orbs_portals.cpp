/*
 * Sorts projectiles into orb kinds and draws them with their shaders, then draws portal enemies
 * with another. Pulse and blast orbs are gathered into batches and drawn after the loop, while
 * accretion disks are drawn as they are met, so disks lie beneath pulses and pulses beneath
 * blasts. projectileOrbOf makes the choice from the projectile and from which shaders are
 * available.
 */
#include <cmath>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/shapes/encounter_frame_effects.hpp"
#include "internal/render/shapes/projectile_effects.hpp"
#include "internal/scenes/gameplay/render/enemy_reach.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/render/prefetch.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

// The projectiles and enemies that have a shader of their own: pulse and
// blast orbs, accretion disks and portals.

namespace hw::gameplay::render {

namespace {

bool batched(const shapes::orbShader* s) { return s != nullptr && s->batch != nullptr; }

// Scale only enlarges: size 10 at scale 1.5 gives 15, while a scale of 0.5 still gives 10.
// TowerDef must not be null.
double collisionSize(const Projectile& p) {
    const double s = p.TowerDef->ProjectileSize;
    return p.IsGravitySingularity && p.GravityScale > 1 ? s * p.GravityScale : s;
}

}  // namespace

projectileOrbShaders currentProjectileOrbShaders() {
    return {shapes::AccretionDisk() != nullptr, batched(shapes::PulseOrb()), batched(shapes::BlastOrb())};
}

// The order matters: a singularity is tested before its tower kind, and without the disk shader it
// may still become a pulse or blast orb. Any result but none means that TowerDef is set and the
// matching shader is available.
projectileOrb projectileOrbOf(const Projectile& p, bool reduced, const projectileOrbShaders& s) {
    if (reduced || p.TowerDef == nullptr || p.IsGhostProjectile || p.IsMissile) return projectileOrb::none;
    if (p.IsGravitySingularity && s.disk) return projectileOrb::disk;
    if (p.TowerKind == towerKind::pulse && s.pulse) return projectileOrb::pulse;
    if (p.TowerKind == towerKind::splash && s.blast) return projectileOrb::blast;
    return projectileOrb::none;
}

// Looks the shaders up on every call; a loop should take them once and use the other overload, as
// drawProjectileOrbs does.
projectileOrb projectileOrbOf(const Projectile& p, bool reduced) {
    return projectileOrbOf(p, reduced, currentProjectileOrbShaders());
}

void drawProjectileOrbs(frameCtx& f) {
    if (f.reduced) return;
    auto* pulse = shapes::PulseOrb();
    auto* blast = shapes::BlastOrb();
    auto* disk = shapes::AccretionDisk();
    // Batches are emptied before the loop, or last frame's orbs would be drawn again.
    if (pulse != nullptr) pulse->ResetBatch();
    if (blast != nullptr) blast->ResetBatch();
    const auto shaders = currentProjectileOrbShaders();
    // The prefetch names the same five fields that projectileOrbOf reads, so keep the two in step.
    for (const Projectile* p : prefetched(f.w.projectiles, [](const Projectile& p) {
             prefetchFields(&p.TowerDef, &p.IsGhostProjectile, &p.IsMissile, &p.IsGravitySingularity, &p.TowerKind);
         })) {
        if (p == nullptr) continue;
        const auto orb = projectileOrbOf(*p, false, shaders);
        // Past this check TowerDef and the chosen shader pointer are known to be non-null, which
        // the size lookup and the switch rely on.
        if (orb == projectileOrb::none) continue;
        const auto pos = interpProjectilePos(*p, f.alpha);
        if (!gameplayCircleVisible(f.area, pos.X, pos.Y, projectileVisualRadius(p))) continue;
        const double w = p->TowerDef->ProjectileSize;
        switch (orb) {
        // Only the disk grows with gravity: a size of 10 at scale 1.5 is passed as 3 * 15 = 45.
        case projectileOrb::disk: disk->DrawAccretionDisk(f.dst, pos.X, pos.Y, 3 * collisionSize(*p), f.t, 1); break;
        case projectileOrb::pulse: pulse->AddToBatch(pos.X, pos.Y, 2 * w); break;
        case projectileOrb::blast: blast->AddToBatch(pos.X, pos.Y, 1.5 * w); break;
        case projectileOrb::none: break;
        }
    }
    if (pulse != nullptr) pulse->DrawBatch(f.dst, f.t);
    if (blast != nullptr) blast->DrawBatch(f.dst, f.t);
}

// Portals are drawn one by one, at positions interpolated by the frame's alpha; without the shader
// none are drawn here.
void drawPortals(frameCtx& f) {
    auto* portal = shapes::Portal();
    if (portal == nullptr) return;
    for (const Enemy* e : f.w.enemies) {
        if (e == nullptr || e->Dead || e->Def == nullptr || !e->IsPortal) continue;
        if (!enemyInView(f.area, *e)) continue;
        const auto pos = interpEnemyPos(*e, f.alpha);
        // Share of life left, so 3 of 12 gives 0.25. A portal with no maximum counts as full,
        // which also avoids dividing by zero.
        const double life = e->PortalMaxLife > 0 ? e->PortalLifetime / e->PortalMaxLife : 1;
        portal->DrawPortal(f.dst, fromData(e->Def->Color), pos.X, pos.Y, f.t, life, e->PortalSpawnFlash);
    }
}

}  // namespace hw::gameplay::render
