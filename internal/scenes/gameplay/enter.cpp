#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "internal/core/log.hpp"
#include "internal/geom/segment.hpp"
#include "internal/scenes/gameplay/pools.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {

std::vector<WaveDef> cloneEncounterWaves(const std::vector<WaveDef>& src);

namespace {

int64_t nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Routes are cut so no curved piece is longer than this many units.
constexpr double routeTolerance = 12;

// The encounter canvas: the logical screen.
constexpr double canvasW = 1920, canvasH = 1080;

void ensureGrid(std::unique_ptr<spatial::SpatialGrid>& g, double cell) {
    if (g) {
        g->Clear();
    } else {
        g = std::make_unique<spatial::SpatialGrid>(spatial::NewSpatialGrid(canvasW, canvasH, cell));
    }
}

}  // namespace

void Scene::seedGenerators() {
    int64_t seed = 0;
    if (replayMode) {
        seed = replayHeaderSeed;
    } else if ((gameMode == ModeCoop || gameMode == ModeVersus) && mp.conn != nullptr) {
        seed = mp.seed;
    } else if (mcpForcedSeed != 0) {
        seed = mcpForcedSeed;
        mcpForcedSeed = 0;  // one encounter only
    } else {
        seed = nowNanos();
    }
    simRNGSeed = seed;
    simRNG = Rand(seed);
    visualRNG = Rand(nowNanos());
}

void Scene::loadBattlefield() {
    // A number without a layout plays level 1's.
    const LevelDef* level = &data::GetLevel(levelNum);
    if (gameMode == ModeCustom && custom.hasDef) level = &custom.def;
    for (const EnemyPath& p : level->Paths) paths.push_back(geom::TessellatePath(p.Points, routeTolerance));
    if (!level->CorePositions.empty()) {
        for (const PathPoint& cp : level->CorePositions) corePositions.push_back({cp.X, cp.Y});
    } else {
        corePositions.push_back({level->CorePosition.X, level->CorePosition.Y});
    }
    pathCacheDirty = true;
    levelDifficulty = level->DifficultyMult;
    hazards.assign(level->Hazards.begin(), level->Hazards.end());

    // Starting economy (mode-independent part); truncated toward zero.
    double starStartCurrencyMul = 1;  // neutral star modifiers until the ledger is wired
    int64_t starBonusLives = 0;
    currency = int64_t(double(level->StartingCurrency) * dailyMods.CurrencyMult * starStartCurrencyMul);
    lives = int64_t(double(level->StartingLives) * dailyMods.StartingLivesMult) + starBonusLives;
}

void Scene::loadWaves() {
    if (gameMode == ModeCustom && !custom.waves.empty()) {
        waves = cloneEncounterWaves(custom.waves);
        return;
    }
    waves = cloneEncounterWaves(data::GetLevelWaves(levelNum));
}

void Scene::startingEconomy() {
    uiAnim.displayedCurrency = double(currency);
    uiAnim.displayedLives = double(lives);
    uiAnim.lastCurrency = currency;
    uiAnim.lastLives = lives;
    startingLives = lives;
    wasFocused = true;
    score = 0;
    income = {};
    income.lastCurr = currency;
    enemiesKilled = 0;
    crystalsAwarded = 0;
    rewardGiven = false;
    starsAwarded = 0;
}

void Scene::OnEnter() {
    // Release first: the scene is reused, and nothing may assume fresh storage.
    // The host's optional render controller is discovered on every entry.
    renderController = dynamic_cast<AdaptiveRenderController*>(game);
    releaseEncounterState();
    uiAnim.towerSidebarDirty = true;
    if (renderController != nullptr) {
        renderController->RestoreAdaptiveRenderBaseline();
        renderController->CaptureAdaptiveRenderBaseline();
    }

    seedGenerators();

    nextTowerID = 0;
    state = StatePlaying;
    crescendo = {};
    setGameSpeedIndex(1);
    worldScale = 1;
    mp.worldOriginX = 300;
    mp.worldOriginY = 70;
    mp.worldScaleX = 0;
    mp.worldScaleY = 0;
    shake.Clear();
    hitstopTimer = 0;
    bossDeathAnimation = false;
    waveMgr.AutoSend = false;

    if (towers.capacity() < 512) {
        std::vector<Tower*>().swap(towers);
        towers.reserve(512);
    }
    if (enemies.capacity() < 8192) {
        std::vector<Enemy*>().swap(enemies);
        enemies.reserve(8192);
    }
    if (projectiles.capacity() < 4000) {
        std::vector<Projectile*>().swap(projectiles);
        projectiles.reserve(4000);
    }

    // The encounter modifier: neutral outside the special modes.
    if (gameMode == ModeDaily) {
        data::DailyTrialConfig day = data::GetDailyTrialConfig();
        levelNum = day.Level;
        dailyMods = data::CombineModifiers(day.Modifiers);
    } else {
        dailyMods = data::NeutralModifier();
    }
    if (gameMode == ModeCampaign && selectedDifficulty != int64_t(data::DifficultyTier::Normal)) {
        dailyMods = data::CombineModifiers(
            {dailyMods, data::DifficultyModifier(static_cast<data::DifficultyTier>(selectedDifficulty))});
    }
    if (gameMode == ModeEscalation) dailyMods.TowerFireRateMult = 1;
    reserveEncounterSlice(escalationCandidates, int64_t(data::EscalationModifiers().size()));
    reserveEncounterSlice(escalation.active, int64_t(data::EscalationModifiers().size()));
    if (gameMode == ModeEndless && !replayMode) dailySeed = simRNGSeed;
    if (gameMode != ModeCustom) {
        custom.maxUpgrade = -1;
        custom.maxSkillTier = -1;
    }

    loadBattlefield();
    loadWaves();
    startingEconomy();
    resetScoreSkill();
    match.towerTypes.clear();
    match.reprisesUsed = match.livesLost = match.currencySpent = match.upgradeCount = match.abilityUses = 0;
    match.startCurrency = currency;
    match.masteryEarned = match.emergencyShieldUsed = false;
    match.masteryPerks = data::MasteryPerkMods{};
    lives += match.masteryPerks.BonusLives;
    startingLives = lives;
    if (gameMode == ModeCampaign && saveManager != nullptr) {
        const data::MasteryChallengeDef* m = data::GetMasteryChallenge(levelNum);
        if (m != nullptr && m->Type == data::MasteryReducedLives && !saveManager->IsMasteryCompleted(levelNum)) {
            lives = std::max<int64_t>(1, int64_t(double(lives) * m->LivesMult));
            startingLives = lives;
        }
    }
    levelStartTime = std::chrono::steady_clock::now();

    ensureGrid(enemyGrid, 100);
    ensureGrid(towerGrid, 100);
    ensureGrid(swarmDroneGrid, 60);
    towerGridDirty = true;
    towerGridCount = 0;

    unsigned cpus = std::thread::hardware_concurrency();
    size_t workers = std::min<unsigned>(cpus == 0 ? 1 : cpus, 4);
    if (workers > 1) {
        workerQueryResults.resize(workers);
    } else {
        workerQueryResults.clear();
    }

    prepareEncounterCapacity();

    // Memory baseline; the allocator has no collection target, so the
    // gameplay policy only records that it is in force.
    perf.frames = 0;
    perf.slowFrames = 0;
    perf.logCooldown = std::chrono::seconds(2);
    if (!versusArenaChild && !perf.gcPolicyOn) {
        perf.prevGCTarget = 100;
        perf.gcPolicyOn = true;
        if (saveManager != nullptr && saveManager->IsPerfLoggingEnabled())
            log::Printf("[PERF] gameplay collection target %d%% (was %d%%)", 200, perf.prevGCTarget);
    }
    runtimeMemorySample mem = readRuntimeMemorySample();
    perf.lastGCCount = uint32_t(mem.numGC);
    captureEncounterMemoryBaseline(perf.memoryBase, mem, std::chrono::system_clock::now());
    if (saveManager != nullptr && saveManager->IsPerfLoggingEnabled()) {
        log::Printf(
            "[PERF] Gameplay scene started - post-GC heap: %.2f MB, objects: %d, prior-start delta: %+.2f MB / %+d "
            "objects, GC count: %d",
            double(mem.heapAlloc) / 1048576, mem.heapObjects, double(perf.memoryBase.startHeapGrowth) / 1048576,
            perf.memoryBase.startObjectGrowth, mem.numGC);
    }

    armEncounterCapacityFreeze();
    log::Printf("[SCENE] encounter ready: level %d mode %d seed %d", levelNum, gameMode, simRNGSeed);
}

}  // namespace hw::gameplay
