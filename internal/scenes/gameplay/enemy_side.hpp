#pragma once

// The enemy side's own encounter state (route workspace of the omega core,
// one-time boss alerts, wave pips) and its operations on the scene: drones,
// flights, auras and the boss mechanics. Kept as free functions over the
// scene so the shell's class stays small.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/content.hpp"
#include "internal/scenes/gameplay/entities.hpp"
#include "internal/scenes/gameplay/rand.hpp"

namespace hw::gameplay {

class Scene;
struct EncounterCapacityPlan;

// What the enemy side shows through other subsystems: particle bursts,
// narrative overlays and floating status words. Without a sink nothing is shown.
class enemyEffectSink {
public:
    virtual ~enemyEffectSink() = default;
    virtual void SpawnExplosion(double x, double y, int64_t particles, data::Color color) = 0;
    virtual void QueueOverlay(std::string_view id) = 0;
    virtual void SpawnStatusText(double x, double y, std::string_view word, data::Color color) = 0;
};

// What the co-op and roguelike modes would tell the enemy side. Neutral
// answers until those modes exist.
class enemyModeView {
public:
    virtual ~enemyModeView() = default;
    virtual bool HelixTwinsRemix() const { return false; }          // co-op mission "coop_helix_twins_v1"
    virtual double CryoLockDamageMult() const { return 0; }          // roguelike relic modifier
    virtual double DamageOnLifeLostSec() const { return 0; }         // roguelike relic modifier (0: none)
};

// Storage for rewriting the encounter's routes without allocating once frozen.
struct omegaPathWorkspace {
    bool prepared = false;
    int maxPaths = 0;
    int maxPoints = 0;
    std::array<std::vector<std::vector<geom::Vec2>>, 2> headers;  // rows keep capacity maxPoints
    std::vector<std::vector<geom::Vec2>> originalHeaders;
    int originalPathCount = 0;
    bool originalCaptured = false;
    int activeBank = -1;
    Rand rng;
    uint32_t skipped = 0;
    // Route rows with prepared capacity that are not in use by the scene's routes.
    std::vector<std::vector<geom::Vec2>> spareRows;
};

// Six live-wave slots: wave << 44 | drained << 22 | total.
struct wavePipSlots {
    std::array<std::atomic<uint64_t>, 6> words{};
    std::atomic<uint32_t> snapshot{0};
};

// A procedural boss prepared for one wave and seed.
struct proceduralBossDefSlot {
    int64_t waveNum = 0;
    int64_t seed = 0;
    const data::EnemyDef* def = nullptr;  // as registered in the enemy table
};

// Generated waves, their labels and bosses, prepared before the freeze.
struct proceduralWaveStorage {
    WaveDef wave;       // the shared group storage every generator writes into
    WaveDef fallback;   // an allocating generator's result, before the freeze only
    std::vector<proceduralBossDefSlot> bossDefs;
    std::vector<std::string_view> labels;
    std::vector<std::string_view> clearLabels;
    std::vector<char> labelArena;       // 20 bytes per label
    std::vector<char> clearLabelArena;  // 32 bytes per label
    int64_t labelFirst = 1;
    std::vector<std::shared_ptr<const data::EnemyDef>> dynamicEnemyDefs;
    std::string scratch;  // labels made on demand before the freeze
};

struct enemySideState {
    proceduralWaveStorage procedural;
    int64_t customBossFrequency = 0;  // the custom level's boss frequency, for its endless waves
    omegaPathWorkspace omegaPaths;
    wavePipSlots pips;
    enemyEffectSink* effects = nullptr;
    const enemyModeView* modes = nullptr;
    // One-time alerts of the encounter.
    bool stormWingCoreDiveShown = false;
    bool voidErosionShown = false;
    bool nexusZiziduShown = false;
    bool titanSlamShown = false;
    int64_t helixMitosisCount = 0;
    int64_t lastBossPhase = 0;   // the companion's last seen omega phase
    bool crescendoFinale = false;
    double poisonCountTimer = 0;
    bool inEnemyPhase = false;  // spawns then go through the spawn buffer

    void reset();
};

// ---- swarm and escort drones ----
void swarmDroneTakeDamage(SwarmDrone* d, double amount);
bool configureSwarmDroneRing(inlineList<SwarmDrone*>& list, Enemy* carrier, int64_t n, bool immortal, bool prepared,
                             double x, double y);
bool initSwarmDronesMode(Enemy* e, int64_t n, bool prepared);
void releaseEnemyEscortDrones(Enemy* e);
bool spawnEscortDrones(Scene& s, Enemy* e);
void updateSwarmDrones(Scene& s, Enemy* e, double dt);
void rebuildActiveSwarmDrones(Scene& s);
bool updateEscortFlight(Scene& s, Enemy* e, double vx, double vy, double dt);
void findEscortTarget(Scene& s, Enemy* e);
bool reconcileEnemyCoreSwarmDrones(Scene& s, Enemy* e, int64_t n);
bool expandDreadSwarmDronesMode(Enemy* e, bool frozen);
bool expandDreadSwarmDrones(Scene& s, Enemy* e);

// ---- flights of ordinary fliers ----
double harrierNoise(int64_t n, double p, double c);
geom::Vec2 harrierCurlForce2D(double x, double y, double t, double p);
bool updateHarrierFlight(Scene& s, Enemy* e, geom::Vec2 g, double dt);
bool updateRelayFlight(Scene& s, Enemy* e, geom::Vec2 g, double dt);
bool updateBomberFlight(Scene& s, Enemy* e, geom::Vec2 g, double dt);
void chooseRelayFlightGoal(Scene& s, Enemy* e, geom::Vec2 g);
void chooseBomberFlightGoal(Scene& s, Enemy* e, geom::Vec2 g);

// ---- auras and payloads ----
void updateSupportAuras(Scene& s, double dt);
void updateHostileAuras(Scene& s);
void updateBomberPayloads(Scene& s);
// The status word to show for an enemy (empty for none) and its colour.
std::pair<std::string_view, data::Color> getNewStatusEffect(const Enemy* e);

// ---- storm wing and dread swarm flight ----
bool updateStormWingFlight(Scene& s, Enemy* e, double tx, double ty, double dt);
void triggerStormWingDive(Scene& s, Enemy* e);
void triggerStormWingCoreDive(Scene& s, Enemy* e);
void updateStormWingSequentialDive(Scene& s, Enemy* e, double dt);
void disableTowerAt(Scene& s, double x, double y, double radius);
bool updateDreadSwarmFlight(Scene& s, Enemy* e, double tx, double ty, double dt);

// ---- dread swarm mechanics ----
const data::EnemyDef& dreadSwarmDecoyDef();
void updateDreadSwarmMechanics(Scene& s, Enemy* e, double dt);
void triggerMimicryBurst(Scene& s, Enemy* e);
void updateMimicryBurst(Scene& s, Enemy* e, double dt);
void endMimicryBurst(Scene& s, Enemy* e);
void updateDecoyFlight(Scene& s, Enemy* e, double dt);
int64_t disableNearestTower(Scene& s, double x, double y, double radius, double seconds);
void updateSwarmRecall(Scene& s, Enemy* e, double dt);
void executeSwarmDetonation(Scene& s, Enemy* e);
void splitDreadSwarmCascade(Scene& s, Enemy* e);
void absorbDreadSwarmHP(Scene& s, Enemy* e);

// ---- omega core ----
// Encounter entry: alerts and pips reset, the route workspace prepared.
void prepareEnemySideCapacity(Scene& s, const EncounterCapacityPlan& plan);
std::pair<int64_t, int64_t> omegaPathCapacityRequirement(const Scene& s);
void prepareOmegaPathCapacity(Scene& s, const EncounterCapacityPlan& plan);
bool captureOmegaOriginalPaths(Scene& s, Enemy* boss);
bool restoreOmegaOriginalPaths(Scene& s, Enemy* boss);
void updateOmegaCoreMechanics(Scene& s, Enemy* e, double dt);
void omegaPathSplice(Scene& s, Enemy* e);
void omegaPathMerge(Scene& s, Enemy* e);
void omegaPathFracture(Scene& s, Enemy* e);
void omegaGravitySurge(Scene& s, Enemy* e);

// ---- void keeper, nexus prime, titan, helix ----
const data::EnemyDef& backdoorPortalDef();
void erodeAllPaths(Scene& s, Enemy* e);
void displaceCore(Scene& s, Enemy* e);
void spawnBackdoorPortal(Scene& s, Enemy* e);
void updatePortalSpawning(Scene& s, Enemy* e, double dt);
void executeTitanSlam(Scene& s, Enemy* e);
void splitHelix7(Scene& s, Enemy* e);

// ---- procedural waves ----
void prepareProceduralWaveCapacity(Scene& s, const EncounterCapacityPlan& plan);
void releaseProceduralEnemyDefs(Scene& s);
void prepareProceduralBossDef(Scene& s, int64_t wave, int64_t seed);
const data::EnemyDef* preparedProceduralBoss(const Scene& s, int64_t wave, int64_t seed);
std::pair<std::string_view, bool> preparedWaveNumberLabel(Scene& s, int64_t n);
std::string_view preparedWaveClearLabel(Scene& s, int64_t n);
std::pair<const WaveDef*, bool> generateEndlessWavePrepared(Scene& s, int64_t n, int64_t authored, int64_t seed);
std::pair<const WaveDef*, bool> generateCustomEndlessWavePrepared(Scene& s, int64_t n);
int64_t proceduralMarkerBossSeed(const Scene& s, int64_t wave);

// ---- wave pips ----
uint64_t packWavePipSlot(int64_t wave, int64_t drained, int64_t total);
void unpackWavePipSlot(uint64_t word, int64_t& wave, int64_t& drained, int64_t& total);
struct wavePipDisplay {
    int64_t Wave = 0, Drained = 0, Total = 0;
};
void clearWavePipSlots(Scene& s);
void beginWavePipSlot(Scene& s, int64_t wave, int64_t total);
void addWavePipEnemies(Scene& s, int64_t wave, int64_t n);
void drainWavePipEnemy(Scene& s, int64_t wave);
void compactWavePipSlots(Scene& s);
void refreshWavePipSnapshot(Scene& s);
uint32_t loadWavePipSnapshot(const Scene& s);
int64_t loadWavePipDisplaySlots(const Scene& s, std::array<wavePipDisplay, 6>& out);
int64_t wavePipReachableSlotCount(const Scene& s, bool moreWaves, int64_t live);

}  // namespace hw::gameplay
