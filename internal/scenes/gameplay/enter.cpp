#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "internal/core/log.hpp"
#include "internal/data/enemies.hpp"
#include "internal/game/layout.hpp"
#include "internal/maze/maps.hpp"
#include "internal/maze/remap.hpp"
#include "internal/maze/waves.hpp"
#include "internal/scenes/gameplay/debug_projectiles.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/music_tracks.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/versus/content.hpp"
#include "internal/versus/rules.hpp"
#include "internal/scenes/gameplay/input/roster.hpp"
#include "internal/scenes/gameplay/launch_setters.hpp"
#include "internal/scenes/gameplay/launch_song.hpp"
#include "internal/scenes/gameplay/modes/challenge.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/rogue/entry.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/versus/pair.hpp"
#include "internal/scenes/gameplay/sound_cues.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/encounter/capacity.hpp"

namespace hw::gameplay {

std::vector<WaveDef> cloneEncounterWaves(const std::vector<WaveDef>& src);

namespace {

// Seconds before the first wave: versus opens with its rules' build time.
double firstWaveCooldown(int64_t mode) {
    if (mode == ModeEscalation) return 30;
    if (mode == ModeVersus) {
        const auto r = versus::DefaultProductionVersusRules();
        return double(r.OpeningBuildTicks) / r.TickRate;
    }
    return 3;
}

int64_t nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void Scene::seedGenerators() {
    int64_t seed = 0;
    if (replayPart.playing()) {
        seed = replayPart.headerSeed();
    } else if ((gameMode == ModeCoop || gameMode == ModeVersus) && mp.conn != nullptr) {
        seed = mp.seed;
    } else if (devRun().mcpForcedSeed != 0) {
        seed = devRun().mcpForcedSeed;
        devRun().mcpForcedSeed = 0;  // one encounter only
    } else {
        seed = nowNanos();
    }
    simRNGSeed = seed;
    simRNG = Rand(seed);
    visualRNG = Rand(nowNanos());
    numberRules.visual = &visualRNG;
}

void Scene::enterMazeGrid() {
    enemySide.maze = {};
    if (gameMode != ModeMaze) return;
    // A number without a map plays the first.
    const maze::MazeMapDef* map = maze::MazeMapByID(levelNum);
    if (map == nullptr) map = maze::MazeMaps().front();
    const layoutMetrics area = input != nullptr ? input->Layout() : layoutMetrics{};
    maze::MazeMapDef def = *map;
    // The compact grid of the phone class; a replay plays on the grid it recorded.
    int64_t cols = map->Cols, rows = map->Rows;
    if (screenClass == game::ScreenClassPhone) {
        const auto fit = [](double v, int64_t least) {
            return v >= double(least) ? int64_t(std::min(v, 1e6)) : least;  // a wild layout stays in range
        };
        worldScale = std::min(area.gameAreaW / (double(map->Cols) * map->CellSize),
                              area.gameAreaH / (map->CellSize * double(map->Rows)));
        cols = fit(area.gameAreaW / 48, 8), rows = fit(area.gameAreaH / 48, 6);
    }
    if (const replay::Header* h = replayPart.header(); replayPart.playing() && h != nullptr && !h->MazeGrid.empty()) {
        long long c = 0, r = 0;
        if (std::sscanf(h->MazeGrid.c_str(), "%lldx%lld", &c, &r) == 2 && c >= 1 && r >= 1 && c <= 4096 &&
            r <= 4096)
            cols = c, rows = r;
    }
    if (cols != map->Cols || rows != map->Rows) def = maze::RemapMazeMap(*map, cols, rows, 48.0);
    const double x = area.gameAreaX + (area.gameAreaW - double(def.Cols) * def.CellSize) * 0.5;
    const double y = area.gameAreaY + 0.5 * (area.gameAreaH - def.CellSize * double(def.Rows));
    enemySide.maze.grid = std::make_unique<maze::MazeGrid>(maze::NewMazeGrid(def, x, y));
    enemySide.maze.spawns = def.Spawns;
    enemySide.maze.cores = def.Cores;
    enemySide.maze.mapDef = std::move(def);
}

void Scene::loadBattlefield() {
    // A number without a layout plays level 1's.
    const LevelDef* level = &data::GetLevel(levelNum);
    LevelDef mazeLevel;
    if (gameMode == ModeMaze && enemySide.maze.grid != nullptr) {
        mazeLevel = buildMazeLevelDef(*this, enemySide.maze.mapDef);
        level = &mazeLevel;
    }
    if (gameMode == ModeCustom && custom.hasDef) level = &custom.def;
    if (gameMode == ModeSynesthesia && synesthesiaCfg.set) level = &synesthesiaCfg.level;
    if (const LevelDef* r = gameplay::rogueEncounterLevel(*this)) level = r;
    if (const LevelDef* op = coopOperationLevel(*this)) level = op;
    // The versus arena is the versus content's, not a campaign layout.
    std::optional<LevelDef> arena;
    if (gameMode == ModeVersus && (arena = versus::GetVersusLevel(levelNum))) level = &*arena;
    loadLevelBattlefield(*this, *level);
    if (gameMode == ModeMaze) recalcMazePaths(*this);
    levelDifficulty = level->DifficultyMult;

    // Starting economy (mode-independent part); truncated toward zero.
    currency = int64_t(double(level->StartingCurrency) * dailyMods.CurrencyMult * starMods.StartCurrencyMul);
    lives = int64_t(double(level->StartingLives) * dailyMods.StartingLivesMult) + starMods.BonusLives;
    gameplay::applyRogueEncounterEconomy(*this);
}

void Scene::loadWaves() {
    heldWaves.clear();
    if (gameMode == ModeMaze) {
        // The waves of the map entered, so a number without a map plays the first map's.
        waves = cloneEncounterWaves(maze::GetMazeWaves(enemySide.maze.mapDef.ID));
        return;
    }
    if (gameMode == ModeSynesthesia && synesthesiaCfg.set && !synesthesiaCfg.waves.empty()) {
        waves = cloneEncounterWaves(synesthesiaCfg.waves);
        return;
    }
    if (gameMode == ModeCustom && !custom.waves.empty()) {
        waves = cloneEncounterWaves(custom.waves);
        return;
    }
    if (gameplay::loadRogueEncounterWaves(*this)) return;
    if (loadCoopOperationWaves(*this)) return;
    if (gameMode == ModeVersus && levelNum == versus::VersusLevelID) {
        waves = cloneEncounterWaves(versusArenaWaves());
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
    // Only a loss seen by this scene pauses: a window without focus at entry
    // (started behind another, or never given focus) would stop the level's
    // first frame, before the player could see why.
    wasFocused = input == nullptr || input->Focused();
    score = 0;
    income = {};
    income.lastCurr = currency;
    waveIncome = {};
    // The first wave waits for its cooldown like every later one.
    waveMgr.WaveNumber = 0;
    waveMgr.activeCount = 0;
    waveMgr.isActive = false;
    waveMgr.pendingWaveClear = false;
    waveMgr.NextWaveTimer = waveMgr.cooldownMax = firstWaveCooldown(gameMode);
    waveMgr.earlyBonus = 0;
    // A console start wave applies to endless and maze play only, and only once.
    if (devRun().devStartWave > 1 && (gameMode == ModeEndless || gameMode == ModeMaze)) {
        waveMgr.WaveNumber = devRun().devStartWave - 1;
        currency = 999999999;
        lives = startingLives = 100;
        waveMgr.NextWaveTimer = waveMgr.cooldownMax = 30;
    }
    devRun().devStartWave = 0;
    enemiesKilled = 0;
    totalDamageDealt = 0;
    prepareEnemyTallies(*this);
    endRun().crystalsAwarded = 0;
    endRun().rewardGiven = gameMode == ModeVersus;  // versus grants no campaign reward
    endRun().starsAwarded = 0;
}

void Scene::OnEnter() {
    // Release first: the scene is reused, and nothing may assume fresh storage.
    // The host's optional render controller is discovered on every entry.
    renderController = dynamic_cast<AdaptiveRenderController*>(game);
    if (!versusArenaChild) releaseVersusProductionArena(*this);
    releaseEncounterState();
    ++uiAnim.towerSidebarRevision;
    if (renderController != nullptr) {
        renderController->RestoreAdaptiveRenderBaseline();
        renderController->CaptureAdaptiveRenderBaseline();
    }

    // Before playback takes the manager away for the watched replay.
    configureEncounterAchievements();
    beginReplayPlayback(*this);
    seedGenerators();
    gameplay::takeRogueEncounter(*this);
    // What an agent prepared for this entry.
    mcpFrozen = std::exchange(devRun().mcpStartFrozenPending, false);
    devRun().devConsolePerfTest = std::exchange(devRun().perfTestPending, false);
    devRun().mcpScenarioID = std::exchange(devRun().mcpScenarioIDPending, {});
    // skipTowerShowcase is read and cleared by the guided play at ARIA's entry.
    ++devRun().mcpMatchCount;
    armProjectileDiagnostics(*this);

    nextTowerID = 0;
    state = StatePlaying;
    crescendo = {};
    crescendoActive = false;
    (void)submitTrustedCommand(*this, indexCommand(commandKind::speedSet, 1));
    enterCoopOperation(*this);
    worldScale = 1;
    mp.worldOriginX = 300;
    mp.worldOriginY = 70;
    mp.worldScaleX = 0;
    mp.worldScaleY = 0;
    clearScreenShake();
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
        data::DailyTrialConfig day = gameplay::takeDailyConfig(*this);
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
    applyCoopDifficulty(*this);
    reserveEncounterSlice(escalationCandidates, int64_t(data::EscalationModifiers().size()));
    reserveEncounterSlice(escalation.active, int64_t(data::EscalationModifiers().size()));
    if (gameMode == ModeEndless && !replayPart.playing()) dailySeed = simRNGSeed;
    if (gameMode != ModeCustom) {
        custom.allowedTowers.clear();
        custom.maxUpgrade = -1;
        custom.maxSkillTier = -1;
        custom.allowedSkills.clear();
    }

    // Star modifiers: a configured roguelike encounter's from its run, else the
    // profile's outside two-seat play (replays carry no star figures of their own yet).
    starMods = {};
    if (gameMode == ModeRoguelike && rogue.hasEncounterCfg)
        starMods = rogueEncounterStarMods(rogueEncounterRoomView(*this));
    else if (saveManager != nullptr && gameMode != ModeCoop && gameMode != ModeVersus)
        starMods = saveManager->GetStarTowerMods();
    applyReplayStarMods(*this);
    // Kills and wave clears pay with the star upgrades' currency factor.
    waveClearCurrencyMult = starMods.CurrencyMult;
    enterMazeGrid();
    loadBattlefield();
    loadWaves();
    // The custom level's endless waves bring a boss at its frequency.
    enemySide.customBossFrequency = gameMode == ModeCustom ? custom.bossFreq : 0;
    loadSelectedHeroForLevel();
    ensureOpeningHeroCurrency();
    applyCoopStartingCurrency(*this);
    startingEconomy();
    resetScoreSkill();
    match.towerTypes.clear();
    match.reprisesUsed = match.livesLost = match.currencySpent = match.upgradeCount = match.abilityUses = 0;
    match.towersPlaced = 0;
    match.startCurrency = currency;
    match.masteryEarned = match.emergencyShieldUsed = false;
    match.masteryPerks = data::DefaultMasteryPerkMods();
    if (saveManager != nullptr && gameMode != ModeCoop && gameMode != ModeRoguelike && gameMode != ModeVersus)
        match.masteryPerks = saveManager->GetMasteryPerkMods();
    lives += match.masteryPerks.BonusLives;
    startingLives = lives;
    if (gameMode == ModeCampaign && saveManager != nullptr) {
        const data::MasteryChallengeDef* m = data::GetMasteryChallenge(levelNum);
        if (m != nullptr && m->Type == data::MasteryReducedLives && !saveManager->IsMasteryCompleted(levelNum)) {
            lives = std::max<int64_t>(1, int64_t(double(lives) * m->LivesMult));
            startingLives = lives;
        }
    }
    endRun().levelStartTime = std::chrono::steady_clock::now();
    // After the economy: the gauntlet's currency and lives factors do not change it.
    if (gameMode == ModeGauntlet && gauntletDef) dailyMods = data::CombineModifiers(gauntletDef->Modifiers);

    // Roster: "pulse" unless the unlocked list names a first type.
    selectionState& sel = inputRun().sel;
    sel = {};
    // A long press of the last encounter neither holds input nor swallows a tap here.
    longPressState& longPress = inputRun().longPress;
    longPress.active = longPress.suppressTap = false;
    longPress.tower = {};
    sel.tower = "pulse";
    getUnlockedTowers(*this, sel.cachedUnlocked);
    if (!sel.cachedUnlocked.empty()) sel.tower = sel.cachedUnlocked.front();

    ensureSpatialGrids(*this);

    if (gameMode == ModeChallenge) gameplay::initChallenge(*this);

    // Music: the first gameplay track; two-seat play shares the match seed.
    if (audio != nullptr) {
        bool shared = (gameMode == ModeCoop || gameMode == ModeVersus) && mp.conn != nullptr;
        audio->SetGameMusicSeed(shared ? mp.seed : 0);
        audio->SetExternalTrackControl(false);
        playEncounterTrack(*this);  // a music-generated level plays its song
        if (shared && !mp.isHost) audio->SetExternalTrackControl(true);  // the host's music drives a guest
        if (auto r = prepareEncounterAudio(audio, levelNum, gameMode == ModeVersus); !r)
            log::Printf("[AUDIO] Gameplay preparation failed: %v", r.error());
        if (saveManager != nullptr && !devRun().devConsolePerfTest && gameMode != ModeCoop && gameMode != ModeVersus)
            for (int64_t track = 1; track <= musicTrackCount; ++track) saveManager->MarkMusicHeard(track);
    }

    resolveWorkerCount(*this);

    gameplay::applyPendingEndlessSnapshot(*this);
    if (devRun().devCurrencyOverride) currency = *std::exchange(devRun().devCurrencyOverride, std::nullopt);
    if (devRun().devLivesOverride) {
        // The override is the encounter's start: the core's health and the lives lost count from it.
        lives = startingLives = *std::exchange(devRun().devLivesOverride, std::nullopt);
        uiAnim.displayedLives = double(lives);
        uiAnim.lastLives = lives;
    }

    enterARIAEncounter(*this);
    setupEncounterReprise(*this);
    enterMusicReactive(*this);  // before the tower side takes its music view
    gameplay::prepareEncounterCapacity(*this);
    prepareSceneRepriseCapacity(*this, capacityPlan);
    initReplayRecorder(*this);
    initMultiplayer(*this);  // co-op and versus seats, where the others record
    applyCoopStartingCurrency(*this);  // each seat its own, now that the seats exist
    if (gameMode == ModeCoop && mp.profilesConfigured) {
        // The build list is the local seat's own now that the seats exist.
        getUnlockedTowers(*this, sel.cachedUnlocked);
        sel.tower = sel.cachedUnlocked.empty() ? std::string() : sel.cachedUnlocked.front();
        ++uiAnim.towerSidebarRevision;
    }
    // Started only now, so no worker ever sees storage being resized.
    if (workers.count > 1) startTowerWorkers(*this);

    // Memory baseline; the allocator has no collection target, so the
    // gameplay policy only records that it is in force.
    perf.frames = 0;
    perf.slowFrames = 0;
    perf.logCooldown = std::chrono::seconds(2);
    perf.lastLogTime = std::chrono::steady_clock::now();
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

    gameplay::armEncounterCapacityFreeze(*this);
    log::Printf("[SCENE] encounter ready: level %d mode %d seed %d", levelNum, gameMode, simRNGSeed);
    // Last: the opponent's arena enters as a versus scene of its own.
    if (gameMode == ModeVersus && mp.conn != nullptr && !versusArenaChild)
        if (auto r = initVersusProductionArena(*this); !r)
            log::Printf("[VS] opponent arena initialization failed: %v", r.error());
}

}  // namespace hw::gameplay
