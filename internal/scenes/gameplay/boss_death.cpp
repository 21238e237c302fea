// The boss death sequence: a white flash, rings, bursts and a banner while
// the encounter stands still for 2.4 s.
#include <cmath>

#include "internal/data/enemies.hpp"
#include "internal/scenes/gameplay/aria/boss_transmissions.hpp"
#include "internal/scenes/gameplay/enemy_side.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/tower_state.hpp"

namespace hw::gameplay {

namespace {
constexpr double bossDeathDuration = 2.4, bossDeathFlash = 0.32;
}

void Scene::triggerBossDeathAnimation(const Enemy& boss) {
    const data::EnemyDef& def = *boss.Def;
    bossDeathAnimation = true;
    mcpEmit("boss_death", def.Name);
    bossDeathTimer = bossDeathDuration;
    bossDeathX = boss.Pos.X, bossDeathY = boss.Pos.Y;
    bossDeathColor = def.Color, bossDeathGlowColor = def.GlowColor;
    bossDeathName = def.BossName;
    bossDeathFlashTimer = bossDeathFlash;
    if (enemySide.effects != nullptr) {
        enemySide.effects->SpawnExplosion(boss.Pos.X, boss.Pos.Y, 90, def.Color);
        enemySide.effects->SpawnExplosion(boss.Pos.X, boss.Pos.Y, 60, def.GlowColor);
    }
    if (towerSide.effects != nullptr && !perf.reducedQuality) towerSide.effects->ApplyImpulse(boss.Pos.X, boss.Pos.Y, 400, 320);
}

void Scene::updateBossDeathAnimation(double dt) {
    bossDeathTimer -= dt;
    if (bossDeathFlashTimer > 0) bossDeathFlashTimer -= dt;
    // The shake draws from the simulation generator whatever the settings, so
    // the display settings never change what the simulation draws next.
    shake.Update(dt, simRNG);
    if (particles != nullptr) particles->AdvanceParticles(dt);
    // A burst on every 0.4 s boundary crossed: six in all, the last on the final tick.
    const double period = bossDeathDuration / 6, e = bossDeathDuration - bossDeathTimer;
    if (int64_t(e / period) > int64_t((e - dt) / period) && enemySide.effects != nullptr)
        enemySide.effects->SpawnExplosion(bossDeathX, bossDeathY, 25, bossDeathGlowColor);
    if (bossDeathTimer <= 0) {
        bossDeathAnimation = false;
        showParkedBossTransmission(*this);
    }
}

}  // namespace hw::gameplay
