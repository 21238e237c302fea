// The boss death sequence: a white flash, rings, bursts and a banner while
// the encounter stands still for 2.4 s.
#include <cmath>

#include "internal/data/enemies.hpp"
#include "internal/scenes/gameplay/aria/boss_transmissions.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/boss_death.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/tower_state.hpp"
#include "internal/scenes/gameplay/parts/visual_outlet.hpp"
#include "internal/scenes/gameplay/world/combat_effects.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {
// Seconds, both counted down by the same update. The flash runs out first, so most of the sequence
// plays without it.
constexpr double bossDeathDuration = 2.4, bossDeathFlash = 0.32;
}

// Copies position, colours and name out of the boss, since the update gets no Enemy and works from
// these fields alone. The boss needs a non-null Def.
void triggerBossDeathAnimation(shellStepRoom s, const Enemy& boss) {
    scenePresentation& p = s.presentation();
    World& w = s.world();
    const data::EnemyDef& def = *boss.Def;
    p.bossDeathAnimation = true;
    s.mcpEmit("boss_death", def.Name);
    p.bossDeathTimer = bossDeathDuration;
    p.bossDeathX = boss.Pos.X, p.bossDeathY = boss.Pos.Y;
    p.bossDeathColor = def.Color, p.bossDeathGlowColor = def.GlowColor;
    p.bossDeathName = def.BossName;
    p.bossDeathFlashTimer = bossDeathFlash;
    if (w.enemySide.effectsShown) {
        postParticleBurst(w, combatVisualSide::enemies, boss.Pos.X, boss.Pos.Y, 90, def.Color);
        postParticleBurst(w, combatVisualSide::enemies, boss.Pos.X, boss.Pos.Y, 60, def.GlowColor);
    }
    // The warp follows the tower side's switch and the quality setting, while the bursts above
    // follow the enemy side's switch.
    if (w.towerSide.effectsShown && !w.perf.reducedQuality) postWarpImpulse(w, boss.Pos.X, boss.Pos.Y, 400, 320);
}

void updateBossDeathAnimation(shellStepRoom s, double dt) {
    scenePresentation& p = s.presentation();
    World& w = s.world();
    p.bossDeathTimer -= dt;
    if (p.bossDeathFlashTimer > 0) p.bossDeathFlashTimer -= dt;
    showCombatVisuals(w, p.effects, p.explosions, p.marks);
    if (p.particles != nullptr) {
        p.particles->AdvanceParticles(dt);
        if (!w.perf.reducedQuality) p.particles->AdvanceWarpGrid(dt);
    }
    // A burst on every 0.4 s boundary crossed: six in all, the last on the final tick.
    const double period = bossDeathDuration / 6, e = bossDeathDuration - p.bossDeathTimer;
    // Truncation turns elapsed time into a count of whole periods. With dt 0.1, going from 0.35 to
    // 0.45 moves the count from 0 to 1 and posts a burst. A step that crosses two boundaries still
    // posts one.
    if (int64_t(e / period) > int64_t((e - dt) / period) && w.enemySide.effectsShown)
        postParticleBurst(w, combatVisualSide::enemies, p.bossDeathX, p.bossDeathY, 25, p.bossDeathGlowColor);
    // The flag drops before the parked transmission is shown, so the companion is called with the
    // sequence already marked as over.
    if (p.bossDeathTimer <= 0) {
        p.bossDeathAnimation = false;
        showParkedBossTransmission(s.companion());
    }
}

}  // namespace hw::gameplay
