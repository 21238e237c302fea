#pragma once

// A World on a level's battlefield, its storage prepared as an encounter's
// entry prepares it, with a recording event outlet and the wave director's
// part: what the tower, projectile and enemy tests run on, without a scene.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/encounter/capacity.hpp"
#include "internal/scenes/gameplay/encounter/open_field.hpp"
#include "internal/scenes/gameplay/encounter/outcomes.hpp"
#include "internal/scenes/gameplay/encounter/step.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/world/recording_events.hpp"
#include "internal/scenes/gameplay/world/tower_workers.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

// Deaths and leaks with no shell around the World: nothing holds a dead enemy,
// no seat, run, challenge or end screen takes a share, nothing sounds.
struct bareEnemyOutcomeSteps : enemyOutcomeSteps {
    bool heldAtDeath(Enemy&) override { return false; }
    void deathBegins(Enemy&) override {}
    void coopDefeated(Enemy&) override {}
    bool seatsTakeDrop(Enemy&, int64_t, bool) override { return false; }
    void runKill(Enemy&) override {}
    void bossFalls(Enemy&) override {}
    void bossDefeated(Enemy&, Tower*) override {}
    void deathSound(const Enemy&) override {}
    void leakBegins(Enemy&) override {}
    void crescendoCoreReached(Enemy&) override {}
    void coopLeaked(Enemy&) override {}
    bool waveShieldTakes(Enemy&) override { return false; }
    bool chargeTakesLife() override { return false; }
    void challengeLifeLost() override {}
    void runLifeLost() override {}
    void coreLeakNoted(const Enemy&) override {}
    void secondWind() override {}
    void leakSound() override {}
};

// No shell steps between the phases.
struct bareStepHooks : encounterStepHooks {
    void afterWaves() override {}
    void afterEnemies() override {}
    void afterProjectiles(double) override {}
    void afterPoisonClouds() override {}
};

struct testWorld {
    combatTrace trace;  // the scene's, as the World writes it
    World w;
    sceneWaveDirector d;
    recordingEvents events;

    // The director as the World's wave pips read it, as the scene answers.
    struct directorView final : waveDirectorView {
        explicit directorView(const testWorld& t) : t(t) {}
        bool WaveActive() const override { return t.d.waveMgr.isActive; }
        bool CanSpawnNextWave() const override { return canSpawnNextWave(t.w, t.d); }
        const testWorld& t;
    } view{*this};

    // Placing a hero neither sets it up nor deploys it: those are the scene's.
    struct noHeroHooks final : towerPlacementHooks {
        void HeroPlaced(Tower*) override {}
    } noHero;

    bareStepHooks bareSteps;
    bareEnemyOutcomeSteps bareOutcomes;

    testWorld() {
        data::Init();
        events.attach(w);
        w.waveView = &view;
        w.damageTrace = &trace;
    }
    ~testWorld() { leave(); }
    testWorld(const testWorld&) = delete;
    testWorld& operator=(const testWorld&) = delete;

    // Enters the level with its waves: battlefield, starting economy, seed,
    // kind tallies, spatial indexes and storage sized to the encounter's plan.
    // The host is absent unless given; workers above 1 are started.
    // Entering again hands back what the last entry left live and restarts
    // the tick count, as a scene's release does, and resets what a scene's
    // entry resets on the World (below); the time carries over, and the pools
    // keep their records.
    void enter(const LevelDef& level, std::vector<WaveDef> waves = {}, int64_t seed = 1, int64_t workers = 1,
               const worldCapacityHost& host = {}) {
        leave();
        // What a scene's entry resets on the World besides: a crescendo the
        // last fight began would hold an omega core's mechanics in the next.
        w.crescendoActive = false;
        w.mcpFrozen = false;
        w.damageAmp = 1;
        w.worldScale = 1;
        w.enemyAdmissionSkipped = w.swarmDroneAdmissionSkipped = 0;
        w.score = w.enemiesKilled = 0;
        w.totalDamageDealt = 0;
        w.coreZizidues.clear();
        w.simRNGSeed = seed;
        w.simRNG = Rand(seed);
        d.waves = std::move(waves);
        d.levelDifficulty = level.DifficultyMult;
        loadLevelBattlefield(w, level);
        w.currency = level.StartingCurrency;
        w.lives = w.startingLives = level.StartingLives;
        prepareEnemyTallies(w);
        ensureSpatialGrids(w, 1920, 1080);
        setWorkerCount(w, workers);
        resolveWorkerCount(w);
        prepareWorldCapacity(w, d, compileWorldCapacityPlan(w, d.waves, -1), host);
        freezeSpatialGrids(w);
        w.capacityFrozen = true;
        if (w.workers.count > 1) startTowerWorkers(w);
    }
    // Enters a campaign level with its authored waves.
    void enterLevel(int64_t level, int64_t seed = 1, int64_t workers = 1) {
        w.levelNum = level;
        enter(data::GetLevel(level), data::GetLevelWaves(level), seed, workers);
    }

    // Enters the open field with no waves, under the level's rules.
    void enterOpenField(int64_t level = 1, int64_t workers = 1) {
        w.levelNum = level;
        enter(openFieldLevel(), {}, 1, workers);
    }

    // Takes an enemy of the definition through admission onto the field.
    Enemy* spawn(const data::EnemyDef* def, geom::Vec2 at, int64_t route = 0) {
        auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, admitToEnemies, def);
        if (!ok) return nullptr;
        Enemy* e = adm.newEnemy(def, route, at.X, at.Y, 1);
        w.commitEnemy(admitToEnemies, e);
        return e;
    }
    // The simulation's step, with no shell between its phases.
    void step(double s = 1.0 / 60) { stepEncounter(w, d, s, bareSteps, bareOutcomes); }
    // A tick's simulation as the shell runs it: the helpers awake for its
    // passes, the tick counted, the damage numbers' switch read, then the step.
    void tick(double s = 1.0 / 60) {
        const workerTick awake(w.workers, int64_t(w.enemies.size()));
        ++w.replayTick;
        trace.SetTick(uint32_t(w.replayTick));
        refreshDamageNumberRules(w);
        w.perf.enemyCount = int64_t(w.enemies.size());
        step(s);
    }
    // The enemy phase alone, its deaths and leaks the World's part.
    void walkEnemies(double dt) {
        worldEnemyOutcomes outcomes(w, d, bareOutcomes);
        updateEnemies(w, dt, outcomes);
    }
    // A death or a leak as the enemy phase hands it over; the record goes back to the pool.
    void defeat(Enemy* e) { defeatEnemy(w, d, e, bareOutcomes); }
    void leak(Enemy* e) { leakEnemy(w, e, bareOutcomes); }

    // The enemy index over the enemies where they stand, as the enemy phase leaves it.
    void rebuildEnemyGrid() { gameplay::rebuildEnemyGrid(w); }

    // Hands everything live back to the pools and the content's table.
    void leave() {
        stopTowerWorkers(w);
        for (Enemy* e : w.enemies) w.pools.returnEnemy(e);
        if (w.bossPendingEnemy != nullptr &&
            std::find(w.enemies.begin(), w.enemies.end(), w.bossPendingEnemy) == w.enemies.end())
            w.pools.returnEnemy(w.bossPendingEnemy);
        for (Projectile* p : w.projectiles) w.pools.returnProjectile(p);
        for (PoisonCloud* c : w.poisonClouds) w.pools.returnPoisonCloud(c);
        w.poisonClouds.clear();
        w.aliveEnemies.clear(), w.aliveProjectiles.clear(), w.spawnBuffer.clear();
        w.activeSwarmDrones.clear(), w.hitEnemyBuffer.clear(), w.clusterTargetBuffer.clear();
        w.workers.projectileHitResults.clear();
        w.swarmDroneAdmissionUsed = 0;
        d.bossEntrance = false, d.bossEntranceTimer = 0, d.bossEntranceName = {};
        for (Tower* t : w.towers) {
            for (int i = 0; i < t->Drones.size(); ++i) w.pools.returnTowerDrone(t->Drones[i]);
            t->Drones.clear();
        }
        w.enemies.clear(), w.projectiles.clear(), w.towers.clear();
        w.bossPendingEnemy = w.bossActive = nullptr;
        w.heroTower = nullptr;
        for (auto& p : w.paths) std::vector<geom::Vec2>().swap(p);
        w.paths.clear(), w.corePositions.clear(), w.hazards.clear();
        releaseProceduralEnemyDefs(w);
        d.waveMgr = {};
        w.replayTick = 0;
        w.capacityFrozen = false;
    }
};

}  // namespace hw::gameplay
