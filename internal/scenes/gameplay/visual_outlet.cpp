/*
 * Empties the world's queue of combat visuals and sends each one to where it is shown.
 * placeCombatVisual gets the first chance, explosion flashes go to the given pool, and the rest
 * reach the effect sinks through showCombatParticle.
 */
#include "internal/scenes/gameplay/visual_outlet.hpp"

#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/tower_state.hpp"
#include "internal/scenes/gameplay/world/combat_effects.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

// Either sink may be null, in which case its visuals are dropped without a trace. Only bursts look
// at the side; the other kinds go to the tower sink.
void showCombatParticle(World& w, const combatVisual& v) {
    towerEffectSink* towers = w.towerSide.effects;
    switch (v.kind) {
        case combatVisualKind::particleBurst:
            if (v.side == combatVisualSide::enemies) {
                if (w.enemySide.effects != nullptr) w.enemySide.effects->SpawnExplosion(v.x, v.y, v.count, v.color);
            } else if (towers != nullptr) {
                towers->SpawnExplosion(v.x, v.y, v.count, v.color);
            }
            return;
        case combatVisualKind::muzzleFlash:
            if (towers != nullptr) towers->SpawnMuzzleFlash(v.flash, v.x, v.y, v.angle, v.color);
            return;
        case combatVisualKind::particleImpact:
            if (towers != nullptr) towers->SpawnImpact(v.x, v.y, v.color);
            return;
        case combatVisualKind::warpImpulse:
            if (towers != nullptr) towers->ApplyImpulse(v.x, v.y, v.size, v.reach);
            return;
        // Kinds without a particle form, explosionFlash among them, show nothing here.
        default: return;
    }
}

void showCombatVisuals(World& w, explosionPool& flashes) {
    w.visuals.drain([&](const combatVisual& v) {
        // True means the visual has been dealt with, so it must not be shown a second time below.
        if (placeCombatVisual(w, v)) return;
        if (v.kind == combatVisualKind::explosionFlash) {
            flashes.Spawn(v.color, v.x, v.y, v.size);
            return;
        }
        showCombatParticle(w, v);
    });
}

}  // namespace hw::gameplay
