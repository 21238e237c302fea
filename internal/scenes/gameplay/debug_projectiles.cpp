/*
 * Watches for stretches of play in which towers aim but no projectile appears, and logs one
 * detailed report for each stretch. Arming reads the environment switch once and clears the timer
 * and the latch. After that, each tick's check surveys towers, projectiles and enemies afresh, and
 * only the timer and latch in the shell's projectileWatch carry over between ticks. The World and
 * the wave director are only read.
 */
#include "internal/scenes/gameplay/debug_projectiles.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

// Towers that never shoot projectiles, so cannot starve.
constexpr std::array<std::string_view, 8> beamLike{"beam", "prism", "tempo", "tesla", "drone", "nexus", "sentinel", "disruptor"};

bool surveyed(std::string_view id) {
    // The match is on the whole id, so any tower not listed is surveyed by default, a newly added
    // type included.
    for (std::string_view b : beamLike)
        if (id == b) return false;
    return true;
}

}  // namespace

// Clearing the timer and the latch here keeps a stretch from an earlier entry from counting
// towards, or silencing, the first report of this one.
void armProjectileDiagnostics(projectileDiagnostics& d) {
    const char* v = std::getenv("HALCYONWARDE_DEBUG_PROJECTILES");
    d.on = v != nullptr && *v != '\0';
    d.noSpawnTimer = 0;
    d.anomalyActive = false;
}

void debugMaybeLogProjectileAnomaly(sceneShellState& shell, const World& w, const sceneWaveDirector& waves, double dt) {
    projectileDiagnostics& d = shell.projectileWatch;
    // Leaving here touches neither timer nor latch, so time spent outside StatePlaying neither
    // adds to a stretch nor ends it.
    if (!d.on || shell.state != StatePlaying) return;

    int64_t towers = 0, drained = 0, bomber = 0, corruptor = 0, other = 0, stuck = 0, zeroBoost = 0, zeroFR = 0;
    int64_t aimed = 0, primed = 0, aimedMissiles = 0;
    std::string lines;
    for (const Tower* t : w.towers) {
        const data::TowerDef* def = towerDef(t);
        if (def == nullptr || !surveyed(def->ID)) continue;
        ++towers;
        if (t->DrainMult < 1) ++drained;
        std::string reason;
        // The causes are tested in this order and a tower counts under one at most: with a running
        // bomber timer and CorruptorDisabled both set, it counts as bomber only.
        if (t->BomberDisableTimer > 0) {
            reason = "bomber";
            ++bomber;
        } else if (t->CorruptorDisabled) {
            reason = "corruptor";
            ++corruptor;
        } else if (t->Disabled) {
            reason = "other";
            ++other;
        }
        // An infinite or NaN cooldown stays that way however much time is subtracted from it, so
        // one such tower is enough to raise the anomaly.
        if (!std::isfinite(t->CoolDown)) {
            reason += "+STUCK_CD";
            ++stuck;
        }
        if (t->ARIABoostRate == 0) {
            reason += "+ZERO_BOOST";
            ++zeroBoost;
        }
        if (t->FireRate <= 0) {
            reason += "+ZERO_FR";
            ++zeroFR;
        }
        bool hasTarget = t->Target.Live();
        if (!t->Disabled && hasTarget) {
            ++aimed;
            if (t->CoolDown <= 0.12) ++primed;
            if (def->ID == "missile") ++aimedMissiles;
        }
        bool corrupt = IsCorrupted(*t);
        // The T number is the tower's place among the surveyed ones, not in w.towers: after a beam
        // tower, the first missile tower prints as T0.
        lines += Sprintf("  T%d[%s] cd=%.4f fr=%.4f drain=%.2f aria=%.2f disabled=%v(%s) target=%s%s\n", towers - 1,
                         def->ID, t->CoolDown, t->FireRate, t->DrainMult, t->ARIABoostRate, t->Disabled, reason,
                         hasTarget ? "yes" : "nil", corrupt ? Sprintf(" corrupt=%v", int64_t(t->CorruptionEffect)) : "");
    }
    int64_t alive = 0, missiles = 0;
    for (const Projectile* p : w.projectiles) {
        if (p == nullptr || p->TowerDef == nullptr) continue;
        ++alive;
        if (p->IsMissile) ++missiles;
    }
    int64_t eBomber = 0, eRelay = 0, eCorruptor = 0;
    for (const Enemy* e : w.enemies) {
        if (e == nullptr || e->Dead || e->Def == nullptr) continue;
        if (e->Def->ID == "bomber") ++eBomber;
        if (e->Def->ID == "relay") ++eRelay;
        if (e->Def->ID == "corruptor") ++eCorruptor;
    }

    // A broken cooldown, boost or fire rate counts even on a single tower. The silent-field case
    // needs several towers ready at once, so a brief lull between shots of a small defence does
    // not qualify.
    bool holds = stuck > 0 || zeroBoost > 0 || zeroFR > 0 ||
                 (towers >= 4 && aimed >= 3 && primed >= 2 && w.projectilesSpawnedThisFrame == 0 && alive == 0);
    if (!holds) {
        d.noSpawnTimer = 0;
        d.anomalyActive = false;
        return;
    }
    d.noSpawnTimer += dt;
    // The state must hold for 0.5 of game time without a break. With dt 0.125 the fourth tick
    // reports, and the latch then keeps quiet until a tick without the anomaly resets both.
    if (d.noSpawnTimer < 0.5 || d.anomalyActive) return;
    d.anomalyActive = true;
    int64_t waveCount = int64_t(waves.waves.size());
    std::string report = Sprintf("[PROJECTILE ANOMALY] stage=%d wave=%d/%d dt=%.4f gameSpeed=%.2f\n", w.levelNum,
                                 waves.waveMgr.WaveNumber, waveCount, dt, shell.gameSpeed);
    report += Sprintf("  towers=%d aimed=%d primed=%d spawned=%d alive=%d missiles[aimed=%d alive=%d]\n", towers, aimed,
                      primed, w.projectilesSpawnedThisFrame, alive, aimedMissiles, missiles);
    report += Sprintf("  disabled[bomber=%d corruptor=%d other=%d] drained=%d stuck_cd=%d zero_boost=%d zero_fr=%d\n",
                      bomber, corruptor, other, drained, stuck, zeroBoost, zeroFR);
    report += Sprintf("  enemies[bomber=%d relay=%d corruptor=%d]\n", eBomber, eRelay, eCorruptor);
    report += lines;
    log::Print(report);
}

}  // namespace hw::gameplay
