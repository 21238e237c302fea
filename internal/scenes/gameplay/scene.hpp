#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/data/escalation.hpp"
#include "internal/data/mastery.hpp"
#include "internal/geom/vec2.hpp"
#include "internal/scenes/gameplay/capacity.hpp"
#include "internal/scenes/gameplay/content.hpp"
#include "internal/scenes/gameplay/deps.hpp"
#include "internal/scenes/gameplay/entities.hpp"
#include "internal/scenes/gameplay/enemy_admission.hpp"
#include "internal/scenes/gameplay/freeze.hpp"
#include "internal/scenes/gameplay/perf.hpp"
#include "internal/scenes/gameplay/rand.hpp"
#include "internal/scenes/gameplay/score_bonuses.hpp"
#include "internal/scenes/gameplay/state.hpp"
#include "internal/scenes/gameplay/vfx/shake.hpp"
#include "internal/scenes/gameplay/waves.hpp"
#include "internal/scenes/gameplay/tower_workers.hpp"
#include "internal/spatial/grid.hpp"

namespace hw::gameplay {

// A network peer as the shell sees it: only whether one is there.
class Conn {
public:
    virtual ~Conn() = default;
};

struct multiplayerState {
    Conn* conn = nullptr;
    bool isHost = false;
    int64_t seed = 0;
    int64_t matchKind = 0;
    int64_t versusBotDifficulty = 0;
    bool profilesConfigured = false;
    std::string mapMode;
    uint64_t encounterSerial = 0;
    bool preserveConnection = false;
    std::string coopSessionID;
    double worldOriginX = 300, worldOriginY = 70, worldScaleX = 0, worldScaleY = 0;
};

struct endScreenState {
    double victoryDelayTimer = 0;
    double defeatDelayTimer = 0;
    int64_t victoryStableCount = 0;
    double victoryAngle = 0;
    bool statsFinalized = false;
};

struct chainArc {
    geom::Vec2 From, To;
    double Timer = 0;
};

struct splashRing {
    geom::Vec2 Pos;
    double Radius = 0;
    double Timer = 0;
};

struct explosionSlot {
    bool Active = false;
    double Timer = 0;
    double Duration = 0;
};

struct incomeTracker {
    std::array<int64_t, 5> buckets{};
    int current = 0;
    double timer = 0;
    int64_t lastCurr = 0;
    int64_t ratePerSec = 0;
};

struct uiAnimState {
    double pauseFadeAlpha = 0;
    double pauseMenuAnim = 0;
    double displayedCurrency = 0;
    double displayedLives = 0;
    double currencyFlashTimer = 0;
    double livesFlashTimer = 0;
    int64_t lastCurrency = 0;
    int64_t lastLives = 0;
    bool towerSidebarDirty = false;
};

struct sfxEvent {
    uint32_t Tick = 0;
    uint64_t Seq = 0;
    std::string_view Kind;
    std::string_view Detail;
};

struct crescendoState {
    bool active = false;
    bool healing = false;
    bool choice = false;
};

// The escalation mode's cards: the ones taken and the ones on offer.
struct escalationState {
    std::vector<const data::EscalationModifier*> active;
    std::array<const data::EscalationModifier*, 3> choices{};
    bool picking = false;
    int64_t pickedForWave = 0;
    bool showPurge = false;
    int64_t score = 0;
    double multiplier = 0;
};

// The encounter's tallies for mastery, achievements and the end screen.
struct matchState {
    std::unordered_set<std::string> towerTypes;
    int64_t reprisesUsed = 0;
    int64_t livesLost = 0;
    int64_t currencySpent = 0;
    int64_t startCurrency = 0;
    int64_t upgradeCount = 0;
    int64_t abilityUses = 0;
    bool masteryEarned = false;
    bool emergencyShieldUsed = false;
    data::MasteryPerkMods masteryPerks;
};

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
    int64_t lastEnemyCount = 0;
    int64_t projCapFizzlesFrame = 0;
    // Diagnostics.
    encounterMemoryBaseline memoryBase;
    uint32_t lastGCCount = 0;
    std::chrono::nanoseconds logCooldown{0};
    int64_t prevGCTarget = 0;
    bool gcPolicyOn = false;
};

// The encounter: one long-lived record reused for every encounter. Setters
// configure the next one between encounters; OnEnter builds it; Update runs
// once per host tick.
class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Configuration (between encounters).
    void SetLevel(int64_t level) { levelNum = level; }
    void SetMode(int64_t mode);
    void SetEndlessGate(int64_t index, int64_t threshold) { endlessGateIndex = index, endlessGateThreshold = threshold; }
    void SetDifficulty(int64_t tier) { selectedDifficulty = tier; }
    void SetDailySeed(int64_t seed) { dailySeed = seed; }
    void SetCustomLevel(const LevelDef& level, const std::vector<WaveDef>& waves);
    void SetAudio(AudioPlayer* player);
    void SetSaveManager(SaveManager* manager);
    void SetSceneSetter(SceneSetter* host);
    void SetInput(InputView* in) { input = in; }
    void SetEngineMetrics(EngineMetrics* m) { engine = m; }
    void SetPlayerIdentity(std::string name, std::string id) { replayPlayerName = std::move(name), replayPlayerID = std::move(id); }
    void SetMultiplayerMapMode(std::string mode) { mp.mapMode = std::move(mode); }
    void SetMultiplayerMatchKind(int64_t kind) { mp.matchKind = (kind == 0 || kind == 1) ? kind : 0; }
    void SetMultiplayerConn(Conn* conn, bool host, int64_t seed, int64_t localSeat);
    // A development seed for the next encounter only.
    void SetForcedSeed(int64_t seed) { mcpForcedSeed = seed; }

    // Host interface.
    void OnEnter();
    void OnExit();
    Result<void> Update() { return updateProductionFrame(); }

    // Read by the host and the development tools.
    GameState State() const { return state; }
    double GameSpeed() const { return gameSpeed; }
    int64_t GameSpeedIndex() const { return gameSpeedIndex; }
    int64_t SimSeed() const { return simRNGSeed; }
    uint64_t ReplayTick() const { return replayTick; }
    std::pair<double, double> ScreenShakeOffset() const { return {shake.OffsetX, shake.OffsetY}; }
    const EncounterCapacityPlan& CapacityPlan() const { return capacityPlan; }
    bool CapacityFrozen() const { return capacityFrozen; }
    const sceneCapacityFreeze& CapacityFreeze() const { return capacityFreeze; }
    // A digest of the encounter state that reproducibility checks compare.
    uint64_t StateChecksum() const;

    // --- shell operations used across the package ---
    int64_t maxAllowedGameSpeedIndex() const;
    bool setGameSpeedIndex(int64_t index);
    bool validAllowedSimSpeed(double v) const;
    double randFloat() { return simRNG.Float64(); }

    Result<void> updateProductionFrame();
    void updatePlaying(double dt);

    DamageNumber* acquireDamageNumber();
    PoisonCloud* acquirePoisonCloud();
    ImpactEffect* acquireImpactEffect();
    bool admitEnemy(Enemy* e);
    // Enemy admission against the capacity plan.
    std::pair<enemyAdmission, bool> reserveEnemyAdmissionForDef(int64_t count, uint8_t destination,
                                                                const data::EnemyDef* def);
    std::pair<enemyAdmission, bool> reserveEnemyAdmissionWithSwarm(int64_t count, uint8_t destination,
                                                                   int64_t totalDrones, int64_t dronesPerEnemy);
    void commitEnemy(uint8_t destination, Enemy* e);

    EncounterCapacityPlan compileEncounterCapacityPlan() const;
    void prepareEncounterCapacity();
    void prepareSpatialGridCapacity(const EncounterCapacityPlan& plan);
    void armEncounterCapacityFreeze();
    int observeEncounterCapacityFreeze() { return capacityFreeze.observe(*this); }

    void releaseEncounterState();
    void clearRuntimeCombatEntities();
    void clearRuntimeTowerRoots();
    Tower* removeRuntimeTowerAt(int64_t index);
    void releaseEncounterLevelState();
    void resetEncounterRenderState();
    void ensureTowerSpatialGrid();
    void markTowerSpatialDirty() { towerGridDirty = true; }
    void triggerScreenShake(double magnitude, double duration) { shake.Trigger(magnitude, duration); }
    void clearScreenShake() { shake.Clear(); }

    // The steps the other combat subsystems fill; called in tick order.
    void updateWaves(double s);
    // Wave manager.
    void updateBossEntrance(double dt);
    int64_t longestPathID() const;
    int64_t waveRouteCount() const;
    bool hasUnboundedWaveSource() const;
    bool hasMoreWavesToSpawn() const;
    int64_t activeWavePipCount() const;
    void startNextWave();
    bool canSpawnNextWave() const;
    void onWaveCleared();
    std::pair<const WaveDef*, bool> getWavePrepared(int64_t n);
    bool appendActiveWavePrepared(int64_t number, const WaveDef& def);
    void releaseWaveUnit(activeWave& w, const WaveSpawn& group, int64_t count);
    // Enemy movement.
    void updateEnemyMovement(Enemy* e, double dt);
    void pushEnemyBack(Enemy* e, double distance);
    std::pair<bool, double> desiredGroundEnemyFacing(const Enemy* e) const;
    void advanceGroundEnemyFacing(Enemy* e, double dt);
    void updateBossTimers(Enemy* e, double dt);
    // Enemy phase.
    void spawnBossMinions(Enemy* s);
    void rebuildSpatialGrid();
    void handleDeadEnemy(Enemy* e);
    void handleEnemyReachedCore(Enemy* e);
    void updateEnemiesSequential(double s);
    void updateTowers(double s);
    void updateHeroMechanics(Tower* hero, double s);
    void updateBarrageMissiles(double s);
    void updateComplexSynergies(double s);
    void updateSynergyPlusTimers(double s);
    void updateProjectiles(double s);
    void updatePoisonClouds(double s);
    void updateARIAEffects(double s);
    void captureSnapshot();
    void handleInput();

    // Development trace of the simulation steps, in the order they ran.
    void (*stepTrace)(void* ctx, std::string_view step, double s) = nullptr;
    void* stepTraceCtx = nullptr;
    double lastStepS = 0;
    void traceStep(std::string_view step) {
        if (stepTrace != nullptr) stepTrace(stepTraceCtx, step, lastStepS);
    }

    // Escalation cards.
    bool generateEscalationChoices();
    void applyEscalationModifier(int64_t index);
    void purgeEscalationModifier(int64_t index);
    void recalcEscalationMods();

    // Score bonuses.
    void resetScoreSkill();
    void onScoreSkillWaveStart(const WaveDef& w);
    void advanceScoreSkillWave(double s);
    void onScoreSkillWaveCleared();
    void applyEndLevelBonuses();
    const std::string& scoreSkillMultText();

    // Seams for the end-of-level Parts still to come.
    void finalizeStats() {}
    void recordLifetimeStats(bool) {}
    bool checkMasteryChallenge();
    double lastStandFireRateMult(const Tower* t) const;

    // ---- record (groups in declared order) ----

    // Host services.
    SceneSetter* game = nullptr;
    AdaptiveRenderController* renderController = nullptr;
    AudioPlayer* audio = nullptr;
    prioritySoundPlayer* priorityAudio = nullptr;
    bool audioReadersReady = false;
    SaveManager* saveManager = nullptr;
    bool presetReaderReady = false;
    InputView* input = nullptr;
    EngineMetrics* engine = nullptr;
    int64_t screenClass = 0;  // 0 desktop, 1 tablet, 2 phone

    // Capacity and admission.
    EncounterCapacityPlan capacityPlan;
    sceneCapacityFreeze capacityFreeze;
    bool capacityFrozen = false;
    int64_t projectileAdmissionUsed = 0;
    int64_t projectileAdmissionLimit = 0;
    int64_t swarmDroneAdmissionUsed = 0;
    int64_t enemyAdmissionSkipped = 0;
    int64_t swarmDroneAdmissionSkipped = 0;
    std::vector<Tower> towerArena;
    int64_t towerArenaUsed = 0;
    std::vector<Tower*> tempoPulseTargets;
    int64_t towerAdmissionSkipped = 0;

    // Replay playback.
    bool replayMode = false;
    double replaySpeed = 1;
    uint64_t replayTick = 0;
    int64_t replayHeaderSeed = 0;
    double recordedSimSpeed = 0;
    bool inSimTick = false;
    std::string replayPlayerName, replayPlayerID;

    // Two-seat play.
    multiplayerState mp;
    int64_t localPlayerID = 0;
    bool versusArenaChild = false;

    // Core of the shell.
    Rand simRNG;
    Rand visualRNG;
    int64_t simRNGSeed = 0;
    uint32_t nextTowerID = 0;
    GameState state = StatePlaying;
    GameState prePauseState = StatePlaying;
    double gameSpeed = 1;
    int64_t gameSpeedIndex = 1;

    // Battlefield entities.
    std::vector<Tower*> towers;
    std::vector<Enemy*> enemies;
    std::vector<Projectile*> projectiles;
    std::vector<PoisonCloud*> poisonClouds;
    std::vector<ImpactEffect*> impactEffects;
    std::vector<splashRing> splashRings;
    double waveFlashTimer = 0;
    std::vector<Tower*> tempoTowers;
    std::vector<Tower*> prismTowers;
    Enemy* bossPendingEnemy = nullptr;
    bool bossEntrance = false;
    double bossEntranceTimer = 0;
    double bossEntranceFlashTimer = 0;
    std::string_view bossEntranceName;
    Enemy* bossActive = nullptr;
    double bossHealthBarAlpha = 0;
    int64_t proceduralWaveAdmissionSkipped = 0;
    std::string_view waveBlockedText;
    double waveBlockedTimer = 0;
    double waveClearCurrencyMult = 1;  // the star upgrades' currency factor
    std::atomic<double> totalDamageDealt{0};
    bool gravityTrapActive = false;  // the "gravity_trap" synergy-plus effect
    bool bossDeathAnimation = false;
    endScreenState endScreen;
    double hitstopTimer = 0;

    // Battlefield layout.
    std::vector<std::vector<geom::Vec2>> paths;
    std::vector<geom::Vec2> corePositions;
    std::vector<Hazard> hazards;
    bool pathCacheDirty = false;
    double worldScale = 1;

    // Level and mode.
    int64_t levelNum = 1;
    double levelDifficulty = 0;
    std::vector<WaveDef> waves;
    GameMode gameMode = ModeCampaign;
    int64_t dailySeed = 0;
    int64_t selectedDifficulty = 0;
    Modifier dailyMods;
    waveManager waveMgr;
    bool mazeEndless = false;
    struct {
        LevelDef def;
        std::vector<WaveDef> waves;
        bool hasDef = false;
        bool endless = false;
        std::string id;
        int64_t maxUpgrade = -1;
        int64_t maxSkillTier = -1;
    } custom;
    int64_t endlessGateIndex = -1;
    int64_t endlessGateThreshold = 0;
    int64_t pendingEndlessSnapshotTowers = -1;  // -1: no snapshot pending

    // Economy and results.
    int64_t currency = 0;
    int64_t lives = 0;
    int64_t incomeRate = 0;
    int64_t score = 0;
    int64_t crystalsAwarded = 0;
    bool rewardGiven = false;
    int64_t enemiesKilled = 0;
    int64_t startingLives = 0;
    int64_t starsAwarded = 0;
    std::vector<int64_t> coreZizidues;
    incomeTracker income;

    // Heroes.
    Tower* heroTower = nullptr;

    // Clock and presentation.
    double gridOffset = 0;
    double time = 0;
    uiAnimState uiAnim;
    bool wasFocused = true;
    vfx::ScreenShake shake;
    bool pauseMenuOpen = false;
    double gamePlayTime = 0;

    // Effects and spatial indexes.
    std::array<explosionSlot, 64> explosions{};
    std::unique_ptr<spatial::SpatialGrid> enemyGrid;
    std::vector<int> queryResults;
    std::vector<int> heroQueryBuf;
    std::unique_ptr<spatial::SpatialGrid> towerGrid;
    std::vector<int> towerQueryResults;
    bool towerGridDirty = false;
    std::vector<char> profBuf;
    int64_t towerGridCount = 0;
    std::vector<Enemy*> aliveEnemies;
    std::vector<Projectile*> aliveProjectiles;
    std::vector<Enemy*> spawnBuffer;
    std::vector<SwarmDrone*> activeSwarmDrones;
    std::unique_ptr<spatial::SpatialGrid> swarmDroneGrid;
    std::vector<int> swarmDroneQueryBuf;
    std::vector<Enemy*> hitEnemyBuffer;
    std::vector<Enemy*> clusterTargetBuffer;
    std::vector<DamageNumber*> damageNumbers;
    std::vector<chainArc> chainArcs;
    std::vector<std::vector<int>> workerQueryResults;
    std::vector<int64_t> workerProjectileHitResults;
    // Tower and projectile phases: worker pool and per-frame counts.
    workerState workers;
    int64_t projectilesSpawnedThisFrame = 0;

    perfState perf;

    // Encounter bookkeeping.
    scoreSkillState scoreSkill;
    matchState match;
    std::chrono::nanoseconds levelElapsedTime{0};
    std::chrono::steady_clock::time_point levelStartTime;

    // Mode states.
    crescendoState crescendo;
    escalationState escalation;
    std::vector<const data::EscalationModifier*> escalationCandidates;

    // Development hooks.
    bool devEditPaused = false;
    bool mcpFrozen = false;
    int64_t mcpForcedSeed = 0;
    bool mcpCaptureMode = false;
    bool devConsolePerfTest = false;
    std::vector<sfxEvent> sfxEvents;
    int64_t sfxEventsHead = 0;
    uint64_t mcpEventSeq = 0;
    std::vector<std::string_view> sfxDrainBuf;
    std::vector<std::pair<uint64_t, std::string_view>> mcpEvents;  // (tick, kind)
    int64_t mcpEventsHead = 0;

private:
    void seedGenerators();
    void loadBattlefield();
    void loadWaves();
    void startingEconomy();
    void noteElapsed();
    void processVictory();
    void completeVictory();
    void processDefeat();
    void completeDefeat();
    bool modeCanBeWon() const;
    void pushMcpEvent(std::string_view kind);
    void updateIncome(double dt);
    void updatePresentationAfterTick(double s);
public:
    void updateAdaptiveQuality(double s);
private:
};

}  // namespace hw::gameplay
