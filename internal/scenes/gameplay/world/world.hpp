#pragma once

// The World: everything the simulation tick reads and writes, and nothing the
// host, the HUD or the tools own. The tick phases take a World; the scene owns
// one and drives it. Presentation reads it through the scene's const view.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/world/capacity_plan.hpp"
#include "internal/scenes/gameplay/world/content.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/world/perf.hpp"
#include "internal/scenes/gameplay/world/collision_index.hpp"
#include "internal/scenes/gameplay/world/rand.hpp"
#include "internal/scenes/gameplay/world/state.hpp"
#include "internal/scenes/gameplay/world/tower_state.hpp"
#include "internal/scenes/gameplay/world/tower_workers.hpp"
#include "internal/scenes/gameplay/world/combat_effects.hpp"
#include "internal/scenes/gameplay/vfx/shake.hpp"
#include "internal/scenes/gameplay/world/combat_trace.hpp"
#include "internal/scenes/gameplay/world/events.hpp"
#include "internal/scenes/gameplay/world/posted_events.hpp"
#include "internal/scenes/gameplay/world/achievement_outlet.hpp"
#include "internal/scenes/gameplay/world/aria_boost.hpp"
#include "internal/scenes/gameplay/world/income.hpp"
#include "internal/scenes/gameplay/world/score_skill.hpp"
#include "internal/scenes/gameplay/world/tallies.hpp"
#include "internal/spatial/grid.hpp"

namespace hw::gameplay {

struct perfState {
    uint64_t frames = 0;
    uint64_t slowFrames = 0;
    int64_t soundsThisFrame = 0;
    int64_t enemyCount = 0;
    // Adaptive render quality.
    int64_t adaptivePressure = 0;
    int64_t adaptiveTarget = 0;
    double adaptiveHoldTime = 0;
    int64_t renderLevel = 0;
    int64_t renderTarget = 0;
    int64_t qualityLevel = 0;
    int64_t qualityTarget = 0;
    double qualityFade = 1;
    double gpuFrameTimeAvg = 0;
    double gpuAvgUpgrade = 0;
    bool mediumQuality = false;
    bool reducedQuality = false;
    bool criticalQuality = false;
    bool showProfiling = false;  // the profiling overlay, toggled by the developer key
    int64_t lastEnemyCount = 0;
    int64_t projCapFizzlesFrame = 0;
    int64_t warpImpulsesThisFrame = 0;  // the enemy deaths' pulls on the background grid
    // Diagnostics.
    encounterMemoryBaseline memoryBase;
    runtimeMemorySample memStats;
    uint32_t lastGCCount = 0;
    std::chrono::nanoseconds logCooldown{0};
    std::chrono::steady_clock::time_point lastLogTime{};
    std::array<char, 8192> dropLog{};
    // Phase timings of the tick, measured while diagnostics may be written.
    std::chrono::nanoseconds timeInput{0}, timeWaves{0}, timeEnemies{0}, timeTowers{0}, timeProjectiles{0},
        timeParticles{0}, timeSnapshot{0}, timeProjWorkers{0}, timeProjPrism{0}, timeProjDamage{0},
        timeEnemyMovement{0}, timeEnemyDeaths{0}, timeEnemySpatial{0}, timeEnemySupport{0}, timeEnemyHostile{0},
        timeEnemyBomber{0}, timeEnemySwarmDrones{0}, timeEnemyPlague{0}, timeEnemyVirus{0}, timeDraw{0};
    // The compositor's sections, kept while the profiling overlay is on.
    std::chrono::nanoseconds timeDrawTerrain{0}, timeDrawTowers{0}, timeDrawProj{0}, timeDrawEnemies{0},
        timeDrawEffects{0}, timeDrawUI{0};
    bool timingOn = false;
    // Per-frame event counts the enemy phase keeps.
    int64_t enemyDeathsThisFrame = 0, enemyReachedCoreFrame = 0, enemySpawnedThisFrame = 0;
    int64_t drawCallsThisFrame = 0, drawCallsBatchedFrame = 0;
    uint64_t drawCallsTotalSeen = 0, drawCallsBatchedTotalSeen = 0;  // the engine's totals last read
    int64_t prevGCTarget = 0;
    bool gcPolicyOn = false;
};

// The encounter's rules the waves, the towers and the economy read: set when
// the encounter is set up and where a mode changes them.
struct encounterRules {
    bool customEndless = false;  // the custom level generates waves past its authored ones
    int64_t waveSeed = 0;        // the seed of generated waves (the daily seed)
    Modifier mods;               // the encounter's modifier; neutral by default
    int64_t versusTowersPerSeat = 48;  // the production versus rules' tower limit of a seat
};

// A mode's answers to both sides at once (the roguelike run's relics).
class modeRunHooks : public towerRunHooks, public enemyModeView {};

struct World {
    World() : pools(this) {}
    // Deletes the live presentation records: a World dropped without an
    // encounter reset leaks nothing.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The tower and projectile phases, in tick order.
    void updateTowers(double s);
    void updateHeroMechanics(Tower* hero, double s);
    void updateBarrageMissiles(double s);
    void updateComplexSynergies(double s);
    void updateSynergyPlusTimers(double s);
    void updateProjectiles(double s);
    void updatePoisonClouds(double s);
    // Enemy movement. With a credit, damage over time is left in it for the
    // caller to credit later instead of at once.
    void updateEnemyMovement(Enemy* e, double dt, dotCredit* deferred = nullptr);
    void creditDamageOverTime(Enemy* e, Tower* source, double dealt);
    std::pair<bool, double> desiredGroundEnemyFacing(const Enemy* e) const;
    void advanceGroundEnemyFacing(Enemy* e, double dt);
    void updateBossTimers(Enemy* e, double dt);

    void traceStep(std::string_view step) {
        if (stepTrace != nullptr) stepTrace(stepTraceCtx, step, lastStepS);
    }

    // One uniform draw from the simulation generator.
    double randFloat() { return simRNG.Float64(); }

    PoisonCloud* acquirePoisonCloud();
    bool admitEnemy(Enemy* e);
    // Enemy admission against the capacity plan.
    std::pair<enemyAdmission, bool> reserveEnemyAdmissionForDef(int64_t count, uint8_t destination,
                                                                const data::EnemyDef* def);
    std::pair<enemyAdmission, bool> reserveEnemyAdmissionWithSwarm(int64_t count, uint8_t destination,
                                                                   int64_t totalDrones, int64_t dronesPerEnemy);
    void commitEnemy(uint8_t destination, Enemy* e);
    void ensureTowerSpatialGrid();
    void markTowerSpatialDirty() { towerGridDirty = true; }
    void pushEnemyBack(Enemy* e, double distance);
    void spawnBossMinions(Enemy* boss);
    // The fire-rate factor of the last-stand mastery perk.
    double lastStandFireRateMult(const Tower* t) const;

    // Simulation generator and replay tick.
    Rand simRNG;
    int64_t simRNGSeed = 0;
    uint64_t replayTick = 0;
    // The camera shake's course. Its offsets come from simRNG, so starting and
    // advancing it belong to the simulation; the screen gets it after the tick.
    vfx::ScreenShake shake;

    // Combat rules: the mode flags, the world scale and the damage amplifier
    // (the roguelike run's buffs), which the scene sets every frame.
    int64_t levelNum = 1;
    GameMode gameMode = ModeCampaign;
    bool mazeEndless = false;
    bool versusArenaChild = false;  // the opponent's arena of a versus match
    bool versusProductionLive = false;  // the root arena of a live versus match (its production stands)
    bool networked = false;         // a network peer is connected
    bool networkHost = false;       // ... and this side hosts the match
    bool mcpFrozen = false;         // the development tools hold the simulation
    bool crescendoActive = false;   // the last boss's scripted finale runs (the mode owns the rest)
    bool towerShowcaseActive = false;  // a tower showcase runs: set by the tick from the showcase's step
    double worldScale = 1;
    // The axis scales of a field fitted into another game area (0 on the
    // authored layout): synergy distances are measured in authored units.
    double fieldScaleX = 0, fieldScaleY = 0;
    double damageAmp = 1;
    double ariaRelicMult = 0;  // a roguelike relic's share added to ARIA's damage
    encounterRules rules;

    // The scene clock in seconds: it runs on every frame and animates.
    double time = 0;
    // The simulation's clock in seconds: it runs only with the ticks, by
    // their step, so nothing the tick decides depends on frames spent
    // paused, in the briefing or held, which a replay does not have.
    double tickTime = 0;

    // Battlefield.
    std::vector<std::vector<geom::Vec2>> paths;
    std::vector<geom::Vec2> corePositions;
    std::vector<Hazard> hazards;
    bool pathCacheDirty = false;  // the routes changed: their layer images are stale
    // The encounter canvas: the reference screen, or the phone's fitted
    // canvas; set at entry, the spatial grids span it.
    double canvasW = 1920, canvasH = 1080;

    // Live entities, their pools and the enemy generation counter.
    uint32_t nextTowerID = 0;
    std::vector<Tower*> towers;
    std::vector<Enemy*> enemies;
    std::vector<Projectile*> projectiles;
    std::vector<PoisonCloud*> poisonClouds;
    std::vector<Tower*> tempoTowers;
    std::vector<Tower*> prismTowers;
    Tower* heroTower = nullptr;
    std::array<Tower*, 2> coopHeroTowers{};
    Enemy* bossPendingEnemy = nullptr;
    Enemy* bossActive = nullptr;
    std::atomic<double> totalDamageDealt{0};
    damageNumberRules numberRules;  // the floating numbers' switch, preset and generator
    // The "gravity_trap" synergy-plus effect is formed; the synergy rebuild derives it.
    bool gravityTrapActive = false;
    gameplayPools pools;

    // Spatial indexes and the tick's scratch lists.
    std::unique_ptr<spatial::SpatialGrid> enemyGrid;
    projectileCollisionIndex projectileIndex;  // the projectile phase's finer look-up of enemyGrid's entities
    std::vector<int> queryResults;
    std::vector<int> heroQueryBuf;
    std::unique_ptr<spatial::SpatialGrid> towerGrid;
    std::vector<int> towerQueryResults;
    bool towerGridDirty = false;
    int64_t towerGridCount = 0;
    std::vector<Enemy*> aliveEnemies;
    std::vector<Projectile*> aliveProjectiles;
    std::vector<Enemy*> spawnBuffer;
    std::vector<SwarmDrone*> activeSwarmDrones;
    std::unique_ptr<spatial::SpatialGrid> swarmDroneGrid;
    std::vector<int> swarmDroneQueryBuf;
    std::vector<Enemy*> hitEnemyBuffer;
    std::vector<Enemy*> clusterTargetBuffer;

    // Admission and capacity.
    EncounterCapacityPlan capacityPlan;
    // The synergy figures the plan sizes for: the start-up table's when none.
    const synergyCapacityFigures* synergyFigures = nullptr;
    bool capacityFrozen = false;
    int64_t projectileAdmissionUsed = 0;
    int64_t projectileAdmissionLimit = 0;
    int64_t swarmDroneAdmissionUsed = 0;
    int64_t enemyAdmissionSkipped = 0;
    int64_t swarmDroneAdmissionSkipped = 0;
    int64_t proceduralWaveAdmissionSkipped = 0;
    std::vector<Tower> towerArena;
    int64_t towerArenaUsed = 0;
    std::vector<Tower*> tempoPulseTargets;
    int64_t towerAdmissionSkipped = 0;
    int64_t projectilesSpawnedThisFrame = 0;

    // Workers and the two sides' own states.
    workerState workers;
    towerSideState towerSide;
    enemySideState enemySide;  // route workspace, boss alerts, wave pips
    // A mode's hooks, owned here beside the seats that point at them
    // (towerSide.run, enemySide.modes), so that no reset of the mode's own
    // state frees what a seat still holds: they go in and out together.
    void installRunHooks(std::unique_ptr<modeRunHooks> hooks);
    void withdrawRunHooks();
    modeRunHooks* runHooks() const { return ownedRunHooks.get(); }
    std::unique_ptr<modeRunHooks> ownedRunHooks;

    // Economy.
    int64_t currency = 0;
    int64_t lives = 0;
    int64_t score = 0;
    int64_t enemiesKilled = 0;
    int64_t startingLives = 0;
    waveIncomeTally waveIncome;
    std::vector<coreZizidu> coreZizidues;  // the leak log, one per enemy that reached a core
    // Per enemy type: lives taken at the cores, and kills.
    std::unordered_map<std::string, int64_t> ziziduByType;
    std::unordered_map<std::string, int64_t> enemyKillsByType;
    // The encounter's tallies and score bonuses, kept as the tick goes.
    matchState match;
    scoreSkillState scoreSkill;
    // The battlefield's core health bars show from the first life lost.
    bool coreHealthBarsRevealed = false;

    // ARIA's boost zones: the companion writes them, the tower phase reads them.
    std::vector<ARIABoostZone> ariaBoostZones;

    // The tick's diagnostics and the render quality it scales effects by.
    perfState perf;

    // Development trace of the simulation steps, in the order they ran.
    void (*stepTrace)(void* ctx, std::string_view step, double s) = nullptr;
    void* stepTraceCtx = nullptr;
    double lastStepS = 0;
    // The development trace the damage this World's enemies take is written
    // to: its scene's, shared with a versus opponent's arena; none outside a
    // scene records nothing. Its owner outlives the World.
    combatTrace* damageTrace = nullptr;

    // Everything that leaves the World, in the order posted: the effects and
    // numbers the presentation has yet to take, the reports (sounds, notices,
    // development events, the bosses' lines) the shell hands to its outlet,
    // and the tick's own records.
    postedEvents posted;
    towerSkillFallback* skillFallback = nullptr;
    const towerKitRules* towerKit = nullptr;  // versus encounters only
    const waveDirectorView* waveView = nullptr;
};

inline double encounterCanvasWidth(const World& w) { return w.canvasW; }
inline double encounterCanvasHeight(const World& w) { return w.canvasH; }

// The route cache's layers: one per route, or a maze's spawn paths where fewer,
// and never fewer than the omega boss's routes.
inline int64_t routeCacheLayerCount(const World& w) {
    auto layers = int64_t(w.paths.size());
    const int64_t spawn = w.enemySide.maze.numSpawnPaths;
    if (w.gameMode == ModeMaze && spawn > 0 && spawn < layers) layers = spawn;
    return layers > w.capacityPlan.OmegaPaths ? layers : w.capacityPlan.OmegaPaths;
}

}  // namespace hw::gameplay
