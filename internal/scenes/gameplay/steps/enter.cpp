#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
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
#include "internal/versusrules/content.hpp"
#include "internal/versusrules/rules.hpp"
#include "internal/scenes/gameplay/input/roster.hpp"
#include "internal/scenes/gameplay/launch_setters.hpp"
#include "internal/scenes/gameplay/launch_song.hpp"
#include "internal/scenes/gameplay/modes/challenge.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/replay/loadout.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/rogue/entry.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/versus/pair.hpp"
#include "internal/scenes/gameplay/parts/sound_cues.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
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

// What scales a released unit beyond its wave: the versus rules' sudden
// death, the roguelike fight's step, contracts, ascension and heat, and a
// custom level's speed.
void setWaveUnitScaling(waveUnitScaling& k, int64_t mode, const sceneModeStates& m,
                        const versus::ProductionVersusRules& vr) {
    k = {};
    if (mode == ModeVersus) {
        k.suddenDeath = true;
        k.authoredWaves = vr.AuthoredWaveCount;
        k.suddenHealthBPS = vr.SuddenDeathHealthStepBPS, k.suddenSpeedBPS = vr.SuddenDeathSpeedStepBPS;
    }
    if (mode == ModeCustom && m.custom.speedMult != 0 && m.custom.speedMult != 1) k.customSpeed = m.custom.speedMult;
    const rogue::RogueEncounterConfig* c = mode == ModeRoguelike ? m.rogue.encounterCfg.get() : nullptr;
    if (c == nullptr) return;
    if (c->WaveDifficultyPerWave > 0) k.healthStep = c->WaveDifficultyPerWave;
    if (c->Contract && c->Contract->ID == "hardened_shell") k.healthMult = 1 + std::clamp(c->Contract->Intensity, 0.0, 2.0);
    if (c->Contract && c->Contract->ID == "overclocked_swarm")
        k.contractSpeed = 1 + std::clamp(c->Contract->Intensity, 0.0, 1.5);
    if (const auto& a = c->AscensionMods) {
        k.ascension = true;
        k.ascHealth = a->EnemyHPMult, k.ascSpeed = a->EnemySpeedMult, k.ascArmorFlat = a->EnemyArmorFlat;
        k.ascShieldChance = a->EnemyShieldChance, k.ascBossHealth = a->BossHPBonusMult;
    }
    if (c->HeatMods.Level > 0) {
        k.heat = true;
        k.heatHealth = c->HeatMods.EnemyHPMult, k.heatSpeed = c->HeatMods.EnemySpeedMult;
    }
}

int64_t nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A replay names its level, not its gauntlet stage. A gauntlet left by the
// last live run belongs to the replay only when it holds that level, and
// then at that level's stage; any other is not the replay's to show or play.
void fitLeftoverGauntletToReplay(sceneModeStates& m, int64_t level) {
    if (!m.gauntletDef) return;
    const auto& stages = m.gauntletDef->Levels;
    if (auto it = std::find(stages.begin(), stages.end(), level); it != stages.end()) {
        m.gauntletLevelIndex = int64_t(it - stages.begin());
        return;
    }
    m.gauntletDef.reset();
    m.gauntletLevelIndex = 0;
}

}  // namespace

void Scene::seedGenerators() {
    int64_t seed = 0;
    if (replayPart.playing()) {
        seed = replayPart.headerSeed();
    } else if ((worldPart.gameMode == ModeCoop || worldPart.gameMode == ModeVersus) && modesPart.mp.conn != nullptr) {
        seed = modesPart.mp.seed;
    } else if (devRun().mcpForcedSeed != 0) {
        seed = devRun().mcpForcedSeed;
        devRun().mcpForcedSeed = 0;  // one encounter only
    } else {
        seed = nowNanos();
    }
    worldPart.simRNGSeed = seed;
    worldPart.simRNG = Rand(seed);
    shellPart.visualRNG = Rand(nowNanos());
    worldPart.numberRules.visual = &shellPart.visualRNG;
}

void Scene::enterMazeGrid() {
    worldPart.enemySide.maze = {};
    if (worldPart.gameMode != ModeMaze) return;
    // A number without a map plays the first.
    const maze::MazeMapDef* map = maze::MazeMapByID(worldPart.levelNum);
    if (map == nullptr) map = maze::MazeMaps().front();
    const layoutMetrics area = hostPart.input != nullptr ? hostPart.input->Layout() : layoutMetrics{};
    maze::MazeMapDef def = *map;
    // The compact grid of the phone class; a replay plays on the grid it recorded.
    int64_t cols = map->Cols, rows = map->Rows;
    if (hostPart.screenClass == game::ScreenClassPhone) {
        const auto fit = [](double v, int64_t least) {
            return v >= double(least) ? int64_t(std::min(v, 1e6)) : least;  // a wild layout stays in range
        };
        worldPart.worldScale = std::min(area.gameAreaW / (double(map->Cols) * map->CellSize),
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
    worldPart.enemySide.maze.grid = std::make_unique<maze::MazeGrid>(maze::NewMazeGrid(def, x, y));
    worldPart.enemySide.maze.spawns = def.Spawns;
    worldPart.enemySide.maze.cores = def.Cores;
    worldPart.enemySide.maze.mapDef = std::move(def);
}

void Scene::loadBattlefield() {
    // A number without a layout plays level 1's.
    const LevelDef* level = &data::GetLevel(worldPart.levelNum);
    LevelDef mazeLevel;
    if (worldPart.gameMode == ModeMaze && worldPart.enemySide.maze.grid != nullptr) {
        mazeLevel = buildMazeLevelDef(worldPart, worldPart.enemySide.maze.mapDef);
        level = &mazeLevel;
    }
    if (worldPart.gameMode == ModeCustom && modesPart.custom.hasDef) level = &modesPart.custom.def;
    if (worldPart.gameMode == ModeSynesthesia && modesPart.synesthesiaCfg.set) level = &modesPart.synesthesiaCfg.level;
    if (const LevelDef* r = gameplay::rogueEncounterLevel(*this)) level = r;
    if (const LevelDef* op = coopOperationLevel(*this)) level = op;
    // The versus arena is the versus content's, not a campaign layout.
    std::optional<LevelDef> arena;
    // Whatever number the launch gave, a versus match is fought on the one arena.
    if (worldPart.gameMode == ModeVersus && (arena = versus::GetVersusLevel(versus::VersusLevelID))) level = &*arena;
    loadLevelBattlefield(worldPart, *level);
    if (worldPart.gameMode == ModeMaze) recalcMazePaths(worldPart);
    wavesPart.levelDifficulty = level->DifficultyMult;
    // The bosses' screen limits follow this layout; the desktop's stand otherwise.
    worldPart.enemySide.frame = {};
    if (hostPart.screenClass != game::ScreenClassDesktop && hostPart.input != nullptr) {
        const layoutMetrics area = hostPart.input->Layout();
        worldPart.enemySide.frame = {std::trunc(area.screenW), std::trunc(area.screenH), std::trunc(area.gameAreaX),
                                     std::trunc(area.gameAreaY), std::trunc(area.gameAreaW), std::trunc(area.gameAreaH)};
    }
    // The compact classes lay the authored field into their own game area.
    if (hostPart.screenClass != game::ScreenClassDesktop && worldPart.gameMode != ModeCustom &&
        worldPart.gameMode != ModeMaze) {
        const layoutMetrics area = hostPart.input != nullptr ? hostPart.input->Layout() : layoutMetrics{};
        const gameAreaScales k =
            transformLevelToGameArea(worldPart, area.gameAreaX, area.gameAreaY, area.gameAreaW, area.gameAreaH);
        modesPart.mp.worldOriginX = area.gameAreaX, modesPart.mp.worldOriginY = area.gameAreaY;
        modesPart.mp.worldScaleX = k.x, modesPart.mp.worldScaleY = k.y;
    }

    // Starting economy (mode-independent part); truncated toward zero.
    worldPart.currency = int64_t(double(level->StartingCurrency) * worldPart.rules.mods.CurrencyMult * modesPart.starMods.StartCurrencyMul);
    worldPart.lives = int64_t(double(level->StartingLives) * worldPart.rules.mods.StartingLivesMult) + modesPart.starMods.BonusLives;
    gameplay::applyRogueEncounterEconomy(*this);
}

void Scene::loadWaves() {
    wavesPart.heldWaves.clear();
    if (worldPart.gameMode == ModeMaze) {
        // The waves of the map entered, so a number without a map plays the first map's.
        wavesPart.waves = cloneEncounterWaves(maze::GetMazeWaves(worldPart.enemySide.maze.mapDef.ID));
        return;
    }
    if (worldPart.gameMode == ModeSynesthesia && modesPart.synesthesiaCfg.set && !modesPart.synesthesiaCfg.waves.empty()) {
        wavesPart.waves = cloneEncounterWaves(modesPart.synesthesiaCfg.waves);
        return;
    }
    if (worldPart.gameMode == ModeCustom && !modesPart.custom.waves.empty()) {
        wavesPart.waves = cloneEncounterWaves(modesPart.custom.waves);
        return;
    }
    if (gameplay::loadRogueEncounterWaves(*this)) return;
    if (loadCoopOperationWaves(*this)) return;
    if (worldPart.gameMode == ModeVersus) {
        wavesPart.waves = cloneEncounterWaves(versusArenaWaves());
        return;
    }
    wavesPart.waves = cloneEncounterWaves(data::GetLevelWaves(worldPart.levelNum));
}

void Scene::startingEconomy() {
    presentationPart.uiAnim.displayedCurrency = double(worldPart.currency);
    presentationPart.uiAnim.displayedLives = double(worldPart.lives);
    presentationPart.uiAnim.lastCurrency = worldPart.currency;
    presentationPart.uiAnim.lastLives = worldPart.lives;
    worldPart.startingLives = worldPart.lives;
    // Only a loss seen by this scene pauses: a window without focus at entry
    // (started behind another, or never given focus) would stop the level's
    // first frame, before the player could see why.
    presentationPart.wasFocused = hostPart.input == nullptr || hostPart.input->Focused();
    worldPart.score = 0;
    wavesPart.income = {};
    wavesPart.income.lastCurr = worldPart.currency;
    worldPart.waveIncome = {};
    // The first wave waits for its cooldown like every later one.
    wavesPart.waveMgr.WaveNumber = 0;
    wavesPart.waveMgr.activeCount = 0;
    wavesPart.waveMgr.isActive = false;
    wavesPart.waveMgr.pendingWaveClear = false;
    wavesPart.waveMgr.NextWaveTimer = wavesPart.waveMgr.cooldownMax = firstWaveCooldown(worldPart.gameMode);
    wavesPart.waveMgr.earlyBonus = 0;
    // A console start wave applies to endless and maze play only, and only once.
    if (devRun().devStartWave > 1 && (worldPart.gameMode == ModeEndless || worldPart.gameMode == ModeMaze)) {
        wavesPart.waveMgr.WaveNumber = devRun().devStartWave - 1;
        worldPart.currency = 999999999;
        worldPart.lives = worldPart.startingLives = 100;
        wavesPart.waveMgr.NextWaveTimer = wavesPart.waveMgr.cooldownMax = 30;
    }
    devRun().devStartWave = 0;
    worldPart.enemiesKilled = 0;
    worldPart.totalDamageDealt = 0;
    prepareEnemyTallies(worldPart);
    endRun().crystalsAwarded = 0;
    endRun().rewardGiven = worldPart.gameMode == ModeVersus;  // versus grants no campaign reward
    endRun().starsAwarded = 0;
}

void Scene::OnEnter() {
    // Release first: the scene is reused, and nothing may assume fresh storage.
    // The host's optional render controller is discovered on every entry.
    hostPart.renderController = dynamic_cast<AdaptiveRenderController*>(hostPart.game);
    preparePresentationReader();  // a save manager replaced since is honoured
    if (!worldPart.versusArenaChild) releaseVersusProductionArena(*this);
    resetVersusResult(*this);
    releaseEncounterState();
    // The event rings stay readable after an encounter ends, until this entry.
    devRun().sfxEvents.clear();
    devRun().sfxEventsHead = 0;
    devRun().mcpEvents.clear();
    devRun().mcpEventsHead = 0;
    ++presentationPart.uiAnim.towerSidebarRevision;
    if (hostPart.renderController != nullptr) {
        hostPart.renderController->RestoreAdaptiveRenderBaseline();
        hostPart.renderController->CaptureAdaptiveRenderBaseline();
    }
    // The adaptive quality starts over: the last encounter's load says nothing of this one.
    perfState& perf = worldPart.perf;
    perf.adaptivePressure = perf.adaptiveTarget = 0;
    perf.adaptiveHoldTime = 0;
    perf.renderLevel = perf.renderTarget = perf.qualityLevel = perf.qualityTarget = 0;
    perf.qualityFade = 1;
    perf.gpuFrameTimeAvg = perf.gpuAvgUpgrade = 0;

    // Before playback takes the manager away for the watched replay.
    configureEncounterAchievements();
    if (const replay::Header* h = beginReplayPlayback(replays()); h != nullptr) {
        SetLevel(h->LevelNum);
        SetMode(h->GameMode);
        // A file that names its challenge plays that one.
        if (h->GameMode == ModeChallenge && !h->ChallengeID.empty()) {
            SetChallenge(h->ChallengeID);
            if (!modesPart.challenge.def) log::Printf("[REPLAY] unknown challenge %q", h->ChallengeID);
        }
        fitLeftoverGauntletToReplay(modesPart, h->LevelNum);
        SetDifficulty(h->Difficulty);
        SetDailySeed(h->DailySeed);
        // The file's start is the recording's: a load's pending purse and
        // lives are not its (a scenario sets its own again).
        devRun().devCurrencyOverride.reset();
        devRun().devLivesOverride.reset();
        if (!h->ScenarioID.empty()) {
            replayScenarioSource* src = devRun().replayScenarios;
            if (src == nullptr || !src->ApplyReplayScenario(h->ScenarioID))
                log::Printf("[REPLAY] scenario %q is not in the committed registry — playback will desync",
                            h->ScenarioID);
        }
        watchReplay(replays());
    }
    seedGenerators();
    gameplay::takeRogueEncounter(*this);
    // What an agent prepared for this entry.
    worldPart.mcpFrozen = std::exchange(devRun().mcpStartFrozenPending, false);
    // A training lesson plays like the performance test: nothing it does counts on the profile.
    devRun().devConsolePerfTest = std::exchange(devRun().perfTestPending, false) || ariaRun().training.active;
    devRun().mcpScenarioID = std::exchange(devRun().mcpScenarioIDPending, {});
    // skipTowerShowcase is read and cleared by the guided play at ARIA's entry.
    ++devRun().mcpMatchCount;
    armProjectileDiagnostics(shellPart.projectileWatch);

    worldPart.nextTowerID = 0;
    shellPart.state = StatePlaying;
    modesPart.crescendo = {};
    worldPart.crescendoActive = false;
    (void)submitTrustedCommand(*this, indexCommand(commandKind::speedSet, 1));
    enterCoopOperation(*this);
    worldPart.worldScale = 1;
    worldPart.fieldScaleX = worldPart.fieldScaleY = 0;
    modesPart.mp.worldOriginX = 300;
    modesPart.mp.worldOriginY = 70;
    modesPart.mp.worldScaleX = 0;
    modesPart.mp.worldScaleY = 0;
    clearScreenShake();
    presentationPart.hitstopTimer = 0;
    presentationPart.bossDeathAnimation = false;
    wavesPart.waveMgr.AutoSend = false;

    if (worldPart.towers.capacity() < 512) {
        std::vector<Tower*>().swap(worldPart.towers);
        worldPart.towers.reserve(512);
    }
    if (worldPart.enemies.capacity() < 8192) {
        std::vector<Enemy*>().swap(worldPart.enemies);
        worldPart.enemies.reserve(8192);
    }
    if (worldPart.projectiles.capacity() < 4000) {
        std::vector<Projectile*>().swap(worldPart.projectiles);
        worldPart.projectiles.reserve(4000);
    }

    // The encounter modifier: neutral outside the special modes.
    if (worldPart.gameMode == ModeDaily) {
        data::DailyTrialConfig day = gameplay::takeDailyConfig(*this);
        worldPart.levelNum = day.Level;
        worldPart.rules.mods = data::CombineModifiers(day.Modifiers);
    } else {
        worldPart.rules.mods = data::NeutralModifier();
    }
    if (worldPart.gameMode == ModeCampaign && modesPart.selectedDifficulty != int64_t(data::DifficultyTier::Normal)) {
        worldPart.rules.mods = data::CombineModifiers(
            {worldPart.rules.mods, data::DifficultyModifier(static_cast<data::DifficultyTier>(modesPart.selectedDifficulty))});
    }
    if (worldPart.gameMode == ModeEscalation) worldPart.rules.mods.TowerFireRateMult = 1;
    applyCoopDifficulty(*this);
    reserveEncounterSlice(modesPart.escalationCandidates, int64_t(data::EscalationModifiers().size()));
    reserveEncounterSlice(modesPart.escalation.active, int64_t(data::EscalationModifiers().size()));
    modesPart.escalation.completed = false;
    // Endless takes its seed here and a replay brought its own; any other
    // encounter starts without one, so a seed an endless run left behind
    // neither steers a later daily's or escalation's generated waves nor
    // shows on its end screen.
    if (!replayPart.playing()) worldPart.rules.waveSeed = worldPart.gameMode == ModeEndless ? worldPart.simRNGSeed : 0;
    if (worldPart.gameMode != ModeCustom) {
        modesPart.custom.allowedTowers.clear();
        modesPart.custom.maxUpgrade = -1;
        modesPart.custom.maxSkillTier = -1;
        modesPart.custom.allowedSkills.clear();
    }

    // Star modifiers: a configured roguelike encounter's from its run, else the
    // profile's outside two-seat play (replays carry no star figures of their own yet).
    modesPart.starMods = {};
    if (worldPart.gameMode == ModeRoguelike && modesPart.rogue.hasEncounterCfg)
        modesPart.starMods = rogueEncounterStarMods(rogueEncounterRoomView(*this));
    else if (hostPart.saveManager != nullptr && worldPart.gameMode != ModeCoop && worldPart.gameMode != ModeVersus)
        modesPart.starMods = hostPart.saveManager->GetStarTowerMods();
    applyReplayStarMods(*this);
    // Kills and wave clears pay with the star upgrades' currency factor.
    wavesPart.waveClearCurrencyMult = modesPart.starMods.CurrencyMult;
    const auto versusRules = versus::DefaultProductionVersusRules();
    wavesPart.versusIntermission = double(versusRules.IntermissionTicks) / versusRules.TickRate;
    wavesPart.versusClearBonusBase = versusRules.WaveClearBonusBase;
    wavesPart.versusClearBonusPerWave = versusRules.WaveClearBonusPerWave;
    worldPart.rules.versusTowersPerSeat = versusRules.MaxTowersPerSeat;
    setWaveUnitScaling(wavesPart.unitScaling, worldPart.gameMode, modesPart, versusRules);
    enterMazeGrid();
    loadBattlefield();
    loadWaves();
    // The custom level's endless waves bring a boss at its frequency.
    worldPart.enemySide.customBossFrequency = worldPart.gameMode == ModeCustom ? modesPart.custom.bossFreq : 0;
    loadSelectedHeroForLevel();
    ensureOpeningHeroCurrency();
    applyCoopStartingCurrency(*this);
    startingEconomy();
    resetScoreSkill();
    worldPart.match.towerTypes.clear();
    worldPart.match.reprisesUsed = worldPart.match.livesLost = worldPart.match.currencySpent = worldPart.match.upgradeCount = worldPart.match.abilityUses = 0;
    worldPart.match.towersPlaced = 0;
    worldPart.match.startCurrency = worldPart.currency;
    worldPart.match.masteryEarned = worldPart.match.emergencyShieldUsed = false;
    // The mastery is the recorder's in playback of a file that carries it,
    // else the profile's (the watcher's, for an older file).
    const replay::Header* file = replayPart.playing() ? replayPart.header() : nullptr;
    worldPart.match.masteryPerks = data::DefaultMasteryPerkMods();
    if (readsMasteryPerks(worldPart.gameMode)) {
        if (file != nullptr && file->MasteryPerks)
            worldPart.match.masteryPerks = recordedMasteryPerkMods(*file->MasteryPerks);
        else if (hostPart.saveManager != nullptr)
            worldPart.match.masteryPerks = hostPart.saveManager->GetMasteryPerkMods();
    }
    worldPart.lives += worldPart.match.masteryPerks.BonusLives;
    worldPart.startingLives = worldPart.lives;
    if (const data::MasteryChallengeDef* m = reducedLivesMastery(worldPart.gameMode, worldPart.levelNum)) {
        std::optional<bool> completed;
        if (file != nullptr && file->MasteryCompleted)
            completed = *file->MasteryCompleted;
        else if (hostPart.saveManager != nullptr)
            completed = hostPart.saveManager->IsMasteryCompleted(worldPart.levelNum);
        if (completed == false) {
            worldPart.lives = std::max<int64_t>(1, int64_t(double(worldPart.lives) * m->LivesMult));
            worldPart.startingLives = worldPart.lives;
        }
    }
    // The last encounter's duration would stand in for this one's until its end.
    endRun().levelElapsedTime = {};
    endRun().levelStartTime = std::chrono::steady_clock::now();
    // After the economy: the gauntlet's currency and lives factors do not change it.
    if (worldPart.gameMode == ModeGauntlet && modesPart.gauntletDef) worldPart.rules.mods = data::CombineModifiers(modesPart.gauntletDef->Modifiers);

    // Roster: "pulse" unless the unlocked list names a first type.
    selectionState& sel = inputRun().sel;
    zeroSelectionKeepingStorage(sel);
    // A long press of the last encounter neither holds input nor swallows a tap here.
    longPressState& longPress = inputRun().longPress;
    longPress.active = longPress.suppressTap = false;
    longPress.tower = {};
    sel.tower = "pulse";
    getUnlockedTowers(*this, sel.cachedUnlocked);
    if (!sel.cachedUnlocked.empty()) sel.tower = sel.cachedUnlocked.front();

    const layoutMetrics canvas = hostPart.input != nullptr ? hostPart.input->Layout() : layoutMetrics{};
    // The last encounter's particles go, and the warp grid lies calm over this screen.
    if (particleLayer* p = presentationPart.particles) {
        p->ClearParticles();
        p->PrepareWarpGrid(canvas.screenW, canvas.screenH);
    }
    ensureSpatialGrids(worldPart, canvas.screenW, canvas.screenH);

    // Music: the encounter's tracks prepared, then the first gameplay track;
    // two-seat play shares the match seed.
    if (hostPart.audio != nullptr) {
        if (auto r = prepareEncounterAudio(hostPart.audio, worldPart.levelNum, worldPart.gameMode == ModeVersus); !r)
            log::Printf("[AUDIO] Gameplay preparation failed: %v", r.error());
        bool shared = (worldPart.gameMode == ModeCoop || worldPart.gameMode == ModeVersus) && modesPart.mp.conn != nullptr;
        hostPart.audio->SetGameMusicSeed(shared ? modesPart.mp.seed : 0);
        hostPart.audio->SetExternalTrackControl(false);
        playEncounterTrack(*this);  // a music-generated level plays its song
        if (shared && !modesPart.mp.isHost) hostPart.audio->SetExternalTrackControl(true);  // the host's music drives a guest
        if (hostPart.saveManager != nullptr && !devRun().devConsolePerfTest && worldPart.gameMode != ModeCoop && worldPart.gameMode != ModeVersus)
            for (int64_t track = 1; track <= musicTrackCount; ++track) hostPart.saveManager->MarkMusicHeard(track);
    }

    resolveWorkerCount(worldPart);

    // After ARIA's resets, which would wipe the challenge's opening transmission.
    enterARIAEncounter(*this, [this] {
        if (worldPart.gameMode == ModeChallenge) gameplay::initChallenge(*this);
        resetEnemyIntroForLevel(*this);
    });
    // The counters and the collection policy, before the recorder and the seats.
    // The allocator has no collection target, so the policy only records that it is in force.
    worldPart.perf.frames = 0;
    worldPart.perf.slowFrames = 0;
    worldPart.perf.lastGCCount = 0;
    worldPart.replayTick = 0;
    worldPart.time = 0;  // the scene clock starts with the encounter
    worldPart.perf.logCooldown = std::chrono::seconds(2);
    worldPart.perf.lastLogTime = std::chrono::steady_clock::now();
    if (!worldPart.versusArenaChild && !worldPart.perf.gcPolicyOn) {
        worldPart.perf.prevGCTarget = 100;
        worldPart.perf.gcPolicyOn = true;
        if (hostPart.saveManager != nullptr && hostPart.saveManager->IsPerfLoggingEnabled())
            log::Printf("[PERF] gameplay collection target %d%% (was %d%%)", 200, worldPart.perf.prevGCTarget);
    }

    // After the guided start: a saved run and a development purse replace what a tutorial,
    // lesson or showcase set up.
    gameplay::applyPendingEndlessSnapshot(*this);
    const std::optional<int64_t> devCurrency = std::exchange(devRun().devCurrencyOverride, std::nullopt);
    if (devCurrency) worldPart.currency = *devCurrency;
    // Playback starts with the purse its recording started with, which the
    // header holds from this same point: where the entry computes the same
    // this changes nothing, and a run begun with the development tools'
    // currency plays back equal. A scenario's purse comes from the registry,
    // as its waves do.
    if (const replay::Header* h = replayPart.header();
        replayPart.playing() && h != nullptr && h->ScenarioID.empty() && h->StartCurrency > 0)
        worldPart.currency = h->StartCurrency;
    if (devRun().devLivesOverride) {
        // The override is the encounter's start: the core's health and the lives lost count from it.
        worldPart.lives = worldPart.startingLives = *std::exchange(devRun().devLivesOverride, std::nullopt);
        presentationPart.uiAnim.displayedLives = double(worldPart.lives);
        presentationPart.uiAnim.lastLives = worldPart.lives;
    }
    // And with the lives it started with, the override's as the level's; a
    // resumed endless run goes on from the lives its snapshot gave it.
    if (const replay::Header* h = replayPart.header(); replayPart.playing() && h != nullptr && h->StartLives > 0) {
        worldPart.startingLives = h->StartLives;
        if (!modesPart.resumedEndlessRun) worldPart.lives = h->StartLives;
        presentationPart.uiAnim.displayedLives = double(worldPart.lives);
        presentationPart.uiAnim.lastLives = worldPart.lives;
    }

    setupEncounterReprise(*this);
    enterMusicReactive(*this);  // before the tower side takes its music view
    gameplay::prepareEncounterCapacity(*this, [this] { prepareSceneRepriseCapacity(*this, worldPart.capacityPlan); });
    // A challenge's pre-placed towers form their synergies under this
    // encounter's rules; what they form meets no objective.
    if (worldPart.gameMode == ModeChallenge && modesPart.challenge.def && !worldPart.towers.empty()) {
        RecalculateSynergies();
        modesPart.challenge.synergyActive = false;
    }
    prepareVersusDamageCapacity(*this);
    initReplayRecorder(*this);
    coopSeatSuites coopSuites(*this);
    initMultiplayer(*this, coopSuites);  // co-op and versus seats, where the others record
    // Both seats start from the track now playing, so the host's first report restarts nothing.
    if (netSession* ns = modesPart.mp.session.get();
        ns != nullptr && modesPart.mp.conn != nullptr && (worldPart.gameMode == ModeCoop || worldPart.gameMode == ModeVersus))
        if (auto* music = dynamic_cast<musicTransport*>(hostPart.audio)) ns->lastMusicTrack = music->GetCurrentTrack();
    applyCoopStartingCurrency(*this, devCurrency);  // each seat its own, now that the seats exist
    if (worldPart.gameMode == ModeCoop) {
        // The count shows the acting seat's purse from the first frame, not a roll up to it.
        presentationPart.uiAnim.displayedCurrency = double(worldPart.currency);
        presentationPart.uiAnim.lastCurrency = worldPart.currency;
    }
    if (worldPart.gameMode == ModeCoop && modesPart.mp.profilesConfigured) {
        // The build list is the local seat's own now that the seats exist.
        getUnlockedTowers(*this, sel.cachedUnlocked);
        // An empty list leaves the type the roster started with.
        if (!sel.cachedUnlocked.empty()) sel.tower = sel.cachedUnlocked.front();
        ++presentationPart.uiAnim.towerSidebarRevision;
    }
    // With the seats and the link: the opponent's arena enters as a versus scene of its own.
    if (worldPart.gameMode == ModeVersus && modesPart.mp.conn != nullptr && !worldPart.versusArenaChild)
        if (auto r = initVersusProductionArena(*this); !r)
            log::Printf("[VS] opponent arena initialization failed: %v", r.error());
    // The backdrop's waveform is the drawing's: made before the freeze, so the first frame makes nothing.
    if (hostPart.renderCapacity != nullptr) hostPart.renderCapacity->PrepareWaveform();
    // Started only now, so no worker ever sees storage being resized.
    if (worldPart.workers.count > 1) startTowerWorkers(worldPart);

    // Memory baseline, read into the counters the diagnostics report from.
    const runtimeMemorySample mem = readRuntimeMemorySample();
    worldPart.perf.memStats = mem;
    worldPart.perf.lastGCCount = uint32_t(mem.numGC);
    captureEncounterMemoryBaseline(worldPart.perf.memoryBase, mem, std::chrono::system_clock::now());
    if (hostPart.saveManager != nullptr && hostPart.saveManager->IsPerfLoggingEnabled()) {
        log::Printf(
            "[PERF] Gameplay scene started - post-GC heap: %.2f MB, objects: %d, prior-start delta: %+.2f MB / %+d "
            "objects, GC count: %d",
            double(mem.heapAlloc) / 1048576, mem.heapObjects, double(worldPart.perf.memoryBase.startHeapGrowth) / 1048576,
            worldPart.perf.memoryBase.startObjectGrowth, mem.numGC);
    }

    gameplay::armEncounterCapacityFreeze(worldPart, shellPart, capacityView());
    log::Printf("[SCENE] encounter ready: level %d mode %d seed %d", worldPart.levelNum, worldPart.gameMode, worldPart.simRNGSeed);
}

}  // namespace hw::gameplay
