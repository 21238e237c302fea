/*
 * Runs one step of s seconds as a fixed chain of World updates, with a hook call after the waves,
 * enemies, projectiles and poison clouds. Deaths and leaks met while the enemies update go through
 * an adapter to defeatEnemy and leakEnemy, which get the same outcome steps.
 */
#include "internal/scenes/gameplay/encounter/step.hpp"

#include <chrono>

#include "internal/scenes/gameplay/encounter/outcomes.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

void stepEncounter(World& w, sceneWaveDirector& waves, double s, encounterStepHooks& hooks, enemyOutcomeSteps& steps) {
    // Phase timings, kept only while a drop report could be written.
    auto timed = [&w](std::chrono::nanoseconds& into, auto&& step) {
        // With timing off the step runs without a clock read, and the last stored duration stays
        // as it was.
        if (!w.perf.timingOn) return step();
        auto t0 = std::chrono::steady_clock::now();
        step();
        // Overwrites rather than adds, so the field holds the latest step alone.
        into = std::chrono::steady_clock::now() - t0;
    };
    timed(w.perf.timeWaves, [&] { updateWaves(w, waves, s); });
    hooks.afterWaves();
    worldEnemyOutcomes outcomes(w, waves, steps);
    timed(w.perf.timeEnemies, [&] { updateEnemies(w, s, outcomes); });
    hooks.afterEnemies();
    timed(w.perf.timeTowers, [&] { w.updateTowers(s); });
    if (w.gameMode == ModeCoop) {
        for (Tower* h : w.coopHeroTowers)
            if (h != nullptr) w.updateHeroMechanics(h, s);
    } else if (w.heroTower != nullptr) {
        w.updateHeroMechanics(w.heroTower, s);
    }
    w.updateBarrageMissiles(s);
    w.updateComplexSynergies(s);
    w.updateSynergyPlusTimers(s);
    // The projectile step's own reports and its anomaly log count in its time.
    timed(w.perf.timeProjectiles, [&] {
        w.updateProjectiles(s);
        hooks.afterProjectiles(s);
    });
    w.updatePoisonClouds(s);
    hooks.afterPoisonClouds();
}

}  // namespace hw::gameplay
