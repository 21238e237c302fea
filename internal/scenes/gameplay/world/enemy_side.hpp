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
#include "internal/maze/grid.hpp"
#include "internal/scenes/gameplay/world/content.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/scenes/gameplay/world/mark_clocks.hpp"
#include "internal/scenes/gameplay/world/rand.hpp"

namespace hw::gameplay {

class shellStepRoom;
struct World;
struct EncounterCapacityPlan;

// What the co-op and roguelike modes would tell the enemy side. Neutral
// answers until those modes exist.
class enemyModeView {
public:
    virtual ~enemyModeView() = default;
    virtual bool HelixTwinsRemix() const { return false; }          // co-op mission "coop_helix_twins_v1"
    virtual double CryoLockDamageMult() const { return 0; }          // roguelike relic modifier
    // A boss took a life outside the core handling (the storm wing's core
    // dive): the run's relics answer as to any life lost.
    virtual void LifeLost() {}
};

// What the co-op mode does to the enemies: the Switchyard's spawn route and
// junctions, and the mission enemies it watches. None outside the co-op mode.
class coopEnemyHooks {
public:
    virtual ~coopEnemyHooks() = default;
    // A wave's new enemy takes this route after every other route choice.
    virtual int64_t SpawnRoute(int64_t route) const = 0;
    // A wave released the enemy (the game-loop thread).
    virtual void Released(const Enemy& e) = 0;
    // Before the enemy moves; it may run on a helper and changes only the enemy.
    virtual void AtJunction(Enemy& e) const = 0;
    // The mission sends one wave at a time: none while a wave, an enemy or a
    // boss entrance is on the field.
    virtual bool OneWaveAtATime() const { return false; }
    // The helix twin held down through its partner's window: it neither
    // moves nor ages until the window ends. Read from the enemy helpers too.
    virtual bool HeldDown(const Enemy&) const { return false; }
};

// The profile records the enemy side writes. Without one nothing is recorded
// (a performance test, versus and co-op record none).
class enemyProfileSink {
public:
    virtual ~enemyProfileSink() = default;
    virtual void MarkEnemyIntroShown(std::string_view id) = 0;
    virtual void MarkEnemySeen(std::string_view id) = 0;
};

// The intro card of a new enemy kind.
struct enemyIntroState {
    bool active = false;
    std::string_view enemyID;
    Enemy* target = nullptr;
    uint64_t targetGen = 0;
    double timer = 0;
    bool dismissed = false;
    double exitFade = 0;
    double speedSnapshot = 0;
    bool speedOverridden = false;
    double speedAfterOverride = 0;
    // Flat lists sized at level entry, so a card never allocates.
    std::vector<std::string_view> shownThisRun;
    std::vector<std::pair<std::string_view, double>> recentBadge;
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

// A maze encounter's grid, the map it was built from and the current flow
// field; the maze package owns the rules, the scene the state.
using GridCell = maze::GridCell;
inline constexpr maze::CellType mazeOpen = maze::CellOpen, mazeBlocked = maze::CellBlocked,
                                mazeTower = maze::CellTower, mazeSpawn = maze::CellSpawn, mazeCore = maze::CellCore;

struct mazeModeState {
    std::unique_ptr<maze::MazeGrid> grid;  // none outside maze mode
    maze::MazeMapDef mapDef;                // the (possibly remapped) map the grid was built from
    std::vector<GridCell> spawns, cores;
    std::vector<int64_t> pred, dist;
    int64_t numSpawnPaths = 0;
};

// The threat roster and the composition of the live waves, for the HUD.
struct threatIcon {
    std::string_view enemyID;
    data::ShapeType shape{};
    data::Color color, glow;
    std::string_view name;
    double nameW = 0;  // measured by the HUD when it lays the roster out
};
struct wavePreviewEntry {
    std::string_view Name;
    int64_t Count = 0;
    data::ShapeType Shape{};
    data::Color Color, GlowColor;
    bool IsFlying = false;
    bool IsShielded = false;
};
struct threatRosterState {
    bool threatIconsDirty = false;
    int64_t lastActiveWaveCount = 0;
    std::vector<std::string_view> threatSeen;  // flat list sized to the enemy table
    std::vector<std::string_view> threatIDs;
    std::vector<threatIcon> activeThreatIcons;
    bool threatDetailsDirty = false;
    std::vector<wavePreviewEntry> currentWaveComp;
    std::vector<std::pair<std::string_view, int64_t>> currentWaveMap;
    std::array<int64_t, 6> waveCompSig{};
    int64_t waveCompSigCount = 0;
    int64_t waveCompSigWaves = 0;
    bool waveCompSigValid = false;
};

// The current layout's reference screen and game area (the desktop's by default):
// the bosses' flight limits and route starts keep to it on every screen class.
struct battlefieldFrame {
    double screenW = 1920, screenH = 1080;
    double areaX = 300, areaY = 70, areaW = 1600, areaH = 990;
};

struct enemySideState {
    battlefieldFrame frame;
    threatRosterState roster;
    enemyIntroState intro;
    enemyProfileSink* profile = nullptr;
    mazeModeState maze;
    proceduralWaveStorage procedural;
    int64_t customBossFrequency = 0;  // the custom level's boss frequency, for its endless waves
    omegaPathWorkspace omegaPaths;
    wavePipSlots pips;
    // Whether anything shows the side's particle bursts: without it the side
    // posts none. Its lines for ARIA go out as combat events.
    bool effectsShown = false;
    enemyModeView* modes = nullptr;
    coopEnemyHooks* coop = nullptr;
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
    // Some listed enemy may still carry an aura's speed buff or a warden's or
    // mender's mark: the support auras gave one since the last reset, or a
    // record left the pool with the ones it had. Without it the reset before
    // the support auras has nothing to clear.
    bool auraMarks = true;
    enemyMarkClocks marks;
    // Some listed enemy may be a barrier to the movement ahead of the walk:
    // a boss, a portal, a decoy, a patterned flyer or one under resonance.
    // Raised wherever one enters the list or becomes one; lowered only by a
    // survey that finds none. Without it (and without deaths that reach
    // others) the movement takes each enemy's step itself.
    bool barriersMayStand = true;
    std::string statusBuf;      // the wave status text, reused

    void reset();
};

// ---- the sweeps after movement ----
// Which of the sweeps after movement an enemy takes part in: the auras and
// payloads its definition has, the drones it carries, a spreading poison, a
// drone's virus. The enemy phase gathers them over the live list as it walks
// it (nothing from there to the sweeps gives an enemy a part), so a sweep no
// live enemy takes part in reads no record; by default every sweep runs.
enum : uint8_t {
    sweepsSupportAura = 1,
    sweepsHostileAura = 2,
    sweepsPayload = 4,
    sweepsDrones = 8,
    sweepsPoisonSpread = 16,
    sweepsVirus = 32,
    everySweep = 63
};
// Inline, so the walks that ask it of every survivor fold the call in.
inline uint8_t sweepRolesOf(const Enemy* e) {
    const data::EnemyDef* def = e->Def;
    if (def == nullptr) return everySweep;
    uint8_t roles = e->SwarmDrones.size() > 0 || e->EscortDrones.size() > 0 ? sweepsDrones : 0;
    if (e->PoisonSpreads) roles |= sweepsPoisonSpread;
    if (e->VirusAttached) roles |= sweepsVirus;
    switch (def->AuraType) {
        case data::AuraType::None: break;
        case data::AuraType::Disable:
        case data::AuraType::Drain: roles |= sweepsHostileAura; break;
        default: roles |= sweepsSupportAura; break;
    }
    if (def->PayloadInterval > 0) roles |= sweepsPayload;
    return roles;
}

// ---- swarm and escort drones ----
void swarmDroneTakeDamage(SwarmDrone* d, double amount);
bool configureSwarmDroneRing(inlineList<SwarmDrone*>& list, Enemy* carrier, int64_t n, bool immortal, bool prepared,
                             double x, double y);
bool initSwarmDronesMode(Enemy* e, int64_t n, bool prepared);
void releaseEnemyEscortDrones(Enemy* e);
bool spawnEscortDrones(World& s, Enemy* e);
void updateSwarmDrones(World& s, Enemy* e, double dt);
void rebuildActiveSwarmDrones(World& s, uint8_t roles = everySweep);
bool updateEscortFlight(World& s, Enemy* e, double vx, double vy, double dt);
void findEscortTarget(World& s, Enemy* e);
bool reconcileEnemyCoreSwarmDrones(World& s, Enemy* e, int64_t n);
bool expandDreadSwarmDronesMode(Enemy* e, bool frozen);
bool expandDreadSwarmDrones(World& s, Enemy* e);

// ---- motion cues the battlefield renderer reads ----
// The drawn facing between two ticks; alpha is the frame's interpolation fraction.
double interpolatedGroundEnemyFacing(const Enemy* e, double alpha);
double enemyTickMotion(const Enemy* e);
bool enemyHasTickMotion(const Enemy* e);
double enemyMotionCueStrengthForDistance(double d);
bool enemyNeedsForwardCue(const Enemy* e);

// ---- flights of ordinary fliers ----
double harrierNoise(int64_t n, double p, double c);
geom::Vec2 harrierCurlForce2D(double x, double y, double t, double p);
bool updateHarrierFlight(World& s, Enemy* e, geom::Vec2 g, double dt);
bool updateRelayFlight(World& s, Enemy* e, geom::Vec2 g, double dt);
bool updateBomberFlight(World& s, Enemy* e, geom::Vec2 g, double dt);
void chooseRelayFlightGoal(World& s, Enemy* e, geom::Vec2 g);
void chooseBomberFlightGoal(World& s, Enemy* e, geom::Vec2 g);

// ---- auras and payloads ----
// The enemy index over the enemies where they stand now.
void rebuildEnemyGrid(World& s);
// The same from each enemy's cell, already known in the list's order.
void rebuildEnemyGridFromCells(World& s, const int* cells);
// Opens the aura reset on the workers when some enemy may carry a mark; true
// when it was opened (updateSupportAuras then finishes it).
bool openAuraReset(World& s, double dt);
// resetOpen: the per-enemy reset already runs on the workers (openAuraReset).
void updateSupportAuras(World& s, double dt, bool resetOpen = false, uint8_t roles = everySweep);
void updateHostileAuras(World& s, uint8_t roles = everySweep);
void updateBomberPayloads(World& s, uint8_t roles = everySweep);
// The status word to show for an enemy (empty for none) and its colour.
// Each test reads a countdown first, so an enemy with none running reads no
// line past movement's. Inline, so the walk that asks only whether there is
// one builds no answer.
[[gnu::always_inline]] inline std::pair<std::string_view, data::Color> getNewStatusEffect(const Enemy* e) {
    if (e->TeslaStunTimer > 0.1) return {"STUNNED", {255, 255, 100, 255}};
    if (e->GravityRootTimer > 0.1) return {"ROOTED", {150, 100, 255, 255}};
    if (e->SlowAmount > 0.55 && e->SlowTimer > 0) return {"FROZEN", {100, 200, 255, 255}};
    if (e->VulnerabilityTimer > 0 && e->VulnerabilityMult > 1) return {"VULNERABLE", {255, 80, 80, 255}};
    if (e->ShieldDisrupted && e->ShieldDisruptTimer > 0) return {"DISRUPTED", {200, 100, 255, 255}};
    if (e->SlowAmount > 0.15 && e->SlowTimer > 0) return {"SLOWED", {100, 200, 255, 255}};
    if (e->PoisonTimer > 0 && e->PoisonDamage > 0) return {"POISONED", {100, 255, 100, 255}};
    if (e->BurnTimer > 0 && e->BurnStacks > 0) return {"BURNING", {255, 120, 30, 255}};
    if (e->Destabilized && e->DestabilizedTimer > 0) return {"DESTABILIZED", {200, 150, 255, 255}};
    if (e->DroneMarked && e->DroneMarkTimer > 0) return {"MARKED", {80, 220, 200, 255}};
    return {"", {}};
}

// ---- storm wing and dread swarm flight ----
bool updateStormWingFlight(World& s, Enemy* e, double tx, double ty, double dt);
void triggerStormWingDive(World& s, Enemy* e);
void triggerStormWingCoreDive(World& s, Enemy* e);
void updateStormWingSequentialDive(World& s, Enemy* e, double dt);
void disableTowerAt(World& s, double x, double y, double radius);
bool updateDreadSwarmFlight(World& s, Enemy* e, double tx, double ty, double dt);

// ---- dread swarm mechanics ----
const data::EnemyDef& dreadSwarmDecoyDef();
void updateDreadSwarmMechanics(World& s, Enemy* e, double dt);
void triggerMimicryBurst(World& s, Enemy* e);
void updateMimicryBurst(World& s, Enemy* e, double dt);
void endMimicryBurst(World& s, Enemy* e);
void updateDecoyFlight(World& s, Enemy* e, double dt);
int64_t disableNearestTower(World& s, double x, double y, double radius, double seconds);
void updateSwarmRecall(World& s, Enemy* e, double dt);
void executeSwarmDetonation(World& s, Enemy* e);
void splitDreadSwarmCascade(World& s, Enemy* e);
void absorbDreadSwarmHP(World& s, Enemy* e);

// ---- omega core ----
// Encounter entry: alerts and pips reset, the route workspace prepared.
std::pair<int64_t, int64_t> omegaPathCapacityRequirement(const World& s, const std::vector<WaveDef>& waves);
void prepareOmegaPathCapacity(World& s, const EncounterCapacityPlan& plan);
bool captureOmegaOriginalPaths(World& s, Enemy* boss);
bool restoreOmegaOriginalPaths(World& s, Enemy* boss);
// The route banks: new routes go into the bank not in use, whose first count
// rows come back cleared; installing makes that bank's first count routes the
// scene's and the active bank, so the routes read are never those written.
std::vector<std::vector<geom::Vec2>>& beginOmegaRouteBank(omegaPathWorkspace& w, size_t count);
void installOmegaRouteBank(World& s, size_t count);
// The finale's start on the field: the boss holds, the original routes come
// back, stasis lets go and the minions stop. The shell's part follows.
void beginCrescendo(World& s, Enemy* boss);
void updateOmegaCoreMechanics(World& s, Enemy* e, double dt);
void omegaPathSplice(World& s, Enemy* e);
void omegaPathMerge(World& s, Enemy* e);
void omegaPathFracture(World& s, Enemy* e);
void omegaGravitySurge(World& s, Enemy* e);

// ---- void keeper, nexus prime, titan, helix ----
const data::EnemyDef& backdoorPortalDef();
void erodeAllPaths(World& s, Enemy* e);
void displaceCore(World& s, Enemy* e);
void spawnBackdoorPortal(World& s, Enemy* e);
void updatePortalSpawning(World& s, Enemy* e, double dt);
void executeTitanSlam(World& s, Enemy* e);
void splitHelix7(World& s, Enemy* e);

// ---- procedural waves ----
void releaseProceduralEnemyDefs(World& s);
// Empties the generated waves, their bosses' slots and labels (storage kept).
void releaseProceduralWaveStorage(World& s);
void prepareProceduralBossDef(World& s, int64_t wave, int64_t seed);
const data::EnemyDef* preparedProceduralBoss(const World& s, int64_t wave, int64_t seed);
std::pair<std::string_view, bool> preparedWaveNumberLabel(World& s, int64_t n);
std::string_view preparedWaveClearLabel(World& s, int64_t n);
std::pair<const WaveDef*, bool> generateEndlessWavePrepared(World& s, int64_t n, int64_t authored, int64_t seed);
int64_t proceduralMarkerBossSeed(const World& s, int64_t wave);

// ---- maze routing ----
LevelDef buildMazeLevelDef(const World& s, const maze::MazeMapDef& map);
void recalcMazePaths(World& s);
void reassignEnemyPaths(World& s);
void onMazeTowerPlaced(World& s, int col, int row);
void onMazeTowerSold(World& s, int col, int row);
struct mazePlacement {
    int Col = 0, Row = 0;
    bool Allowed = false;
};
// Asking changes nothing: the check sets the cell and puts it back.
mazePlacement canPlaceTowerMaze(const World& s, double x, double y);
geom::Vec2 snapToMazeGrid(const World& s, double x, double y);
GridCell mazeTowerCell(const World& s, const Tower* t);

// ---- the shell's enemy phase: deaths, core hits, the sequential update ----
void handleDeadEnemy(shellStepRoom s, Enemy* e);
void handleEnemyReachedCore(shellStepRoom s, Enemy* e);
void updateEnemiesSequential(shellStepRoom s, double dt);

// ---- enemy intro cards ----
void resetEnemyIntroForLevel(shellStepRoom s);
// Drops the card and the run's intro lists, keeping their storage; a card on
// screen gives the game back the speed it took.
void clearEnemyIntro(shellStepRoom s);
void updateEnemyIntros(shellStepRoom s, double step);
Enemy* findEnemyIntroCandidate(World& s);
void startEnemyIntro(shellStepRoom s, Enemy* e);
void tickEnemyIntro(shellStepRoom s, double step);
bool enemyIntroDismissPressed(shellStepRoom s);
// The counter text an intro card shows: the roster counter, else the definition's.
std::string_view enemyIntroCounterText(const data::EnemyDef& def);
void finishEnemyIntro(shellStepRoom s);

// ---- wave pips ----
uint64_t packWavePipSlot(int64_t wave, int64_t drained, int64_t total);
void unpackWavePipSlot(uint64_t word, int64_t& wave, int64_t& drained, int64_t& total);
struct wavePipDisplay {
    int64_t Wave = 0, Drained = 0, Total = 0;
};
void clearWavePipSlots(World& s);
void beginWavePipSlot(World& s, int64_t wave, int64_t total);
void addWavePipEnemies(World& s, int64_t wave, int64_t n);
void drainWavePipEnemy(World& s, int64_t wave);
void compactWavePipSlots(World& s);
void refreshWavePipSnapshot(World& s);
uint32_t loadWavePipSnapshot(const World& s);
int64_t loadWavePipDisplaySlots(const World& s, std::array<wavePipDisplay, 6>& out);
void prepareThreatRosterStorage(World& s);
// "cooldown" with tenths of a second gives for example "4.5s"; other kinds give "".
std::string_view getWaveStatusText(World& s, std::string_view kind, int64_t tenths);

}  // namespace hw::gameplay
