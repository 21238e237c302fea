#include <algorithm>
#include <utility>

#include "internal/core/log.hpp"
#include "internal/data/enemies.hpp"

#include "internal/scenes/gameplay/aria/training.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/parts/aria_scene_state.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/evolution.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/towers/hero_util.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"

namespace hw::gameplay {

// Detaches one tower from the encounter; detaching twice does no harm and
// keeps the figures frozen the first time.
static void releaseTowerEncounterReferences(World& w, Tower* t) {
    if (t == nullptr) return;
    if (t->statsSource != nullptr && t->statsSource->live == t) {
        captureTowerStats(*t);
        t->statsSource->live = nullptr;
    }
    t->Target = {};
    // The enemies go back to their pool: a detached tower keeps no pointer into it.
    t->CorruptFixationTarget = nullptr;
    t->XPPerkBeamLockTarget = nullptr;
    t->SentinelPinTarget = nullptr;
    t->ChainTargets.fill({});
    t->TeslaChainTargets.fill({});
    t->NexusBuffedTowers.clear();
    t->PulsedTowers.clear();
    for (int i = 0; i < t->Drones.size(); ++i) w.pools.returnTowerDrone(t->Drones[i]);
    t->droneStorage.fill(nullptr);
    t->Drones.bind(t->droneStorage.data(), 16);
    returnOvertureOrbitalBuffer(w, t);
    // The frost map belongs to the scene; the tower only lets go of it.
    if (t->HeroFrostStacks != nullptr) t->HeroFrostStacks->clear();
    t->HeroFrostStacks = nullptr;
}

// Every field back to zero; the lists keep their room and the drone list its inline slots.
static void clearTowerRecord(Tower& t) {
    static_cast<towerFields&>(t) = towerFields{};
    t.ID = 0, t.OwnerID = 0, t.Def = nullptr, t.Kind = towerKind::none, t.Pos = {}, t.Level = 0, t.ActiveMode = 0;
    t.TotalDamage = 0, t.TotalKills = 0, t.StaccatoFireFX = 0;
    t.PulsedTowers.bind(nullptr, 0);
    t.stats = {};
    t.statsSource = nullptr;
    t.HeroOrbitProjectiles = nullptr;
}

void Scene::clearRuntimeCombatEntities() {
    for (Enemy* e : worldPart.enemies) worldPart.pools.returnEnemy(e);
    if (worldPart.bossPendingEnemy != nullptr && std::find(worldPart.enemies.begin(), worldPart.enemies.end(), worldPart.bossPendingEnemy) == worldPart.enemies.end())
        worldPart.pools.returnEnemy(worldPart.bossPendingEnemy);
    worldPart.bossPendingEnemy = nullptr;
    for (Projectile* p : worldPart.projectiles) worldPart.pools.returnProjectile(p);
    for (PoisonCloud* c : worldPart.poisonClouds) worldPart.pools.returnPoisonCloud(c);
    worldPart.enemies.clear();
    worldPart.projectiles.clear();
    worldPart.poisonClouds.clear();
    // Numbers and impacts still posted would have been live: they go with the rest.
    worldPart.posted.dropVisuals([](const combatVisual& v) { return v.kind == combatVisualKind::impactEffect; });
    worldPart.posted.clear(postedFamily::number);
    presentationPart.marks.clear();
    worldPart.aliveEnemies.clear();
    worldPart.aliveProjectiles.clear();
    worldPart.spawnBuffer.clear();
    worldPart.activeSwarmDrones.clear();
    worldPart.swarmDroneAdmissionUsed = 0;
    worldPart.hitEnemyBuffer.clear();
    worldPart.clusterTargetBuffer.clear();
    worldPart.workers.projectileHitResults.clear();
    wavesPart.bossEntrance = false;
    wavesPart.bossEntranceTimer = 0;
    presentationPart.bossEntranceFlashTimer = 0;
    wavesPart.bossEntranceName = {};
    worldPart.bossActive = nullptr;
    presentationPart.bossHealthBarAlpha = 0;
    presentationPart.bossDeathAnimation = false;
    // Nothing keeps pointing at an enemy that went back to its pool.
    inputRun().sel.selectedEnemy = {};
    modesPart.rogue.apexTarget = {};
    clearEnemyIntro(*this);
}

void Scene::clearRuntimeTowerRoots() {
    // Nothing keeps pointing at a tower of the cleared field: the selection, the
    // long press, the undo records, the synergy lists and the badge's towers let go of them.
    for (Tower* t : worldPart.towers) forgetTower(inputRun().sel, t);
    inputRun().sel.placed = {};
    inputRun().sel.towers.clear();
    inputRun().sel.showingUpgradeUI = false;
    {
        selectionState& sel = inputRun().sel;
        sel.sentinelAimTower = sel.hoveredTower = sel.sellArmedTower = sel.targetingTower = {};
        sel.sentinelAimDragging = sel.sentinelAimOriginalAiming = false;
        sel.sentinelAimOriginalFacing = 0;
    }
    presentationPart.uiAnim.upgradePanelTower = {};
    for (playerSeat& p : modesPart.mp.players) {
        p.SelectedPlaced = {};
        p.SelectedTowers.clear();
    }
    // The showcases' towers are of the cleared field too.
    ariaRun().heroShowcase.preplacedTower = nullptr;
    ariaRun().towerShowcase.towers.clear();
    inputRun().longPress.tower = {};
    worldPart.towerSide.undo = undoRecord{};
    modesPart.mp.undoByPlayer = {};
    synergyState& syn = worldPart.towerSide.synergy;
    for (synergyTypeBucket& b : syn.buckets) b.towers.clear();
    syn.records.clear();
    syn.arena.clear();
    syn.candidates.clear();
    syn.picked.clear();
    syn.complex = {};
    // A card on screen runs its course: zeroed, a card that had halted the game would leave it halted.
    syn.badge.towers.clear();
    worldPart.towerSide.pulsedSet.clear();
    for (Tower* t : worldPart.towers) releaseTowerEncounterReferences(worldPart, t);
    worldPart.towers.clear();
    for (Tower& t : worldPart.towerArena) {
        releaseTowerEncounterReferences(worldPart, &t);
        clearTowerRecord(t);
    }
    worldPart.towerArenaUsed = 0;
    worldPart.towerAdmissionSkipped = 0;
    worldPart.tempoPulseTargets.clear();
    worldPart.tempoTowers.clear();
    worldPart.prismTowers.clear();
    worldPart.heroTower = nullptr;
    worldPart.coopHeroTowers = {};
    resetEndScreenCapacityState(*this);
    worldPart.towerGridDirty = true;
}

Tower* Scene::removeRuntimeTowerAt(int64_t index) {
    if (index < 0 || index >= int64_t(worldPart.towers.size())) return nullptr;
    Tower* t = worldPart.towers[size_t(index)];
    clearHeroTower(worldPart, t, modesPart.mp.activePlayerID);
    worldPart.towers.erase(worldPart.towers.begin() + index);
    forgetTower(inputRun().sel, t);
    if (worldPart.towerSide.undo.tower == t) worldPart.towerSide.undo = undoRecord{};
    bankHeroXP(worldPart, t);
    releaseTowerEncounterReferences(worldPart, t);
    worldPart.towerGridDirty = true;
    // A removed support tower stops pulsing and shaping shots.
    std::erase(worldPart.tempoTowers, t);
    if (std::erase(worldPart.prismTowers, t) > 0) recomputePrismBounds(worldPart);
    recalculateSynergies(worldPart);
    return t;
}

void Scene::releaseEncounterLevelState() {
    for (auto& p : worldPart.paths) std::vector<geom::Vec2>().swap(p);
    worldPart.paths.clear();
    worldPart.corePositions.clear();
    worldPart.hazards.clear();
    wavesPart.waves.clear();
    worldPart.pathCacheDirty = true;
    worldPart.enemySide.omegaPaths = {};  // the next entry prepares it for its own routes
    decltype(worldPart.ziziduByType)().swap(worldPart.ziziduByType);
    decltype(worldPart.enemyKillsByType)().swap(worldPart.enemyKillsByType);
    releaseActiveEvolutionPaths(worldPart);
    if (presentationPart.pathCache && hostPart.pathTargets[0] != nullptr) hostPart.pathTargets[0]->ClearTransparent();
    if (presentationPart.pathDepthCache && hostPart.pathTargets[1] != nullptr) hostPart.pathTargets[1]->ClearTransparent();
}

void Scene::releaseMultiplayerEncounterState() { gameplay::releaseMultiplayerEncounterState(*this); }

// The endless choice is the scene's configuration (World::mazeEndless) and stays.
void Scene::releaseMazeEncounterState() { worldPart.enemySide.maze = {}; }

void Scene::resetEncounterRenderState() {
    // Rings and arcs posted so far are kept as they were; flashes and the particles they burst into go.
    takeCombatVisuals();
    if (presentationPart.particles != nullptr) {
        presentationPart.particles->ClearParticles();
        presentationPart.particles->ResetWarpGrid();
    }
    if (worldPart.enemyGrid) worldPart.enemyGrid->Clear();
    if (worldPart.towerGrid) worldPart.towerGrid->Clear();
    if (worldPart.swarmDroneGrid) worldPart.swarmDroneGrid->Clear();
    worldPart.queryResults.clear();
    worldPart.heroQueryBuf.clear();
    worldPart.towerQueryResults.clear();
    worldPart.swarmDroneQueryBuf.clear();
    worldPart.towerGridDirty = true;
    worldPart.towerGridCount = 0;
    presentationPart.explosions.Clear();
    // The music's reading and its sources go with the encounter; the song's windows are let go.
    presentationPart.musicReact = musicReactive{};
}

namespace {

// Emptied into the fresh record, keeping the room play fills without allocating.
template <class T>
void keepEmptied(T& from, T& to) {
    from.clear();
    to = std::move(from);
}

// The showcases, the missile tutorial and the spotlight let go of the encounter: no step or
// tower of it waits for the next entry. The showcase keeps its skip choice,
// a development tool's showcase for the next entry and the host's overrides.
void releaseGuidedPlay(sceneARIAState& a) {
    towerShowcaseState& ts = a.towerShowcase;
    ts.step = 0, ts.pulse = 0, ts.timer = 0, ts.textPhase = 0, ts.phaseTimer = 0;
    ts.chain.clear();
    ts.current = -1;
    ts.towers.clear();
    ts.towerIDs.clear();
    ts.savedDifficulty = 0;
    ts.savedEnemyHealth = 1;
    ts.reenterPending = false;
    {
        auto touches = std::move(a.heroShowcase.touches);
        touches.clear();
        a.heroShowcase = {};
        a.heroShowcase.touches = std::move(touches);
    }
    a.missileTutorial = {};
    a.guided.spotlightActive = a.guided.spotlightPanelPending = false;
}

}  // namespace

void Scene::resetEncounterARIAState() {
    ariaState& a = ariaRun().aria;
    ariaState fresh;
    keepEmptied(a.daCapoGates, fresh.daCapoGates);
    keepEmptied(a.firewalls, fresh.firewalls);
    keepEmptied(a.briefingWords, fresh.briefingWords);
    keepEmptied(a.briefingWordEnds, fresh.briefingWordEnds);
    keepEmptied(a.briefingConfirmWords, fresh.briefingConfirmWords);
    keepEmptied(a.briefingConfirmEnds, fresh.briefingConfirmEnds);
    keepEmptied(a.overlayWords, fresh.overlayWords);
    keepEmptied(a.overlayWordEnds, fresh.overlayWordEnds);
    keepEmptied(a.heroScrollTouches, fresh.heroScrollTouches);
    for (auto [from, to] : {std::pair{&a.overlayText, &fresh.overlayText}, {&a.pendingText, &fresh.pendingText},
                            {&a.overlayID, &fresh.overlayID}, {&a.pendingID, &fresh.pendingID},
                            {&a.briefingText, &fresh.briefingText}, {&a.briefingConfirmText, &fresh.briefingConfirmText}})
        keepEmptied(*from, *to);
    worldPart.ariaBoostZones.clear();
    // The host's services and the development server's briefing skip are configuration.
    fresh.profile = a.profile;
    fresh.textViews = a.textViews;
    fresh.mcpSkipBriefing = a.mcpSkipBriefing;
    fresh.targetingSlot = fresh.touchSlot = -1;
    a = std::move(fresh);
}

void Scene::resetEncounterTextCache() {
    // The host's HUD caches and spotlight: nothing of this encounter shows before the next builds its own.
    if (hostPart.renderCapacity != nullptr) hostPart.renderCapacity->ReleaseEncounterPresentation();
    threatRosterState& r = worldPart.enemySide.roster;
    threatRosterState fresh;
    keepEmptied(r.threatSeen, fresh.threatSeen);
    keepEmptied(r.threatIDs, fresh.threatIDs);
    keepEmptied(r.activeThreatIcons, fresh.activeThreatIcons);
    keepEmptied(r.currentWaveComp, fresh.currentWaveComp);
    keepEmptied(r.currentWaveMap, fresh.currentWaveMap);
    // Rebuilt on first use.
    fresh.threatIconsDirty = fresh.threatDetailsDirty = true;
    r = std::move(fresh);
}

void Scene::releaseEncounterState() {
    worldPart.capacityFrozen = false;
    shellPart.capacityFreeze = {};
    // Replay saves still running finish before the encounter goes.
    finishSettledReplay(*this);
    waitReplaySaves(*this);
    // Nothing below may run while a worker could still touch the lists.
    stopTowerWorkers(worldPart);
    stopReconnectLoop(net());

    // The towers let go of their targets before the enemies go back to their pool.
    clearRuntimeTowerRoots();
    clearRuntimeCombatEntities();
    {
        // The last encounter's loadouts, upgraded synergies, XP records and card
        // end with it; the next entry fills them again.
        worldPart.towerSide.towerLoadouts.clear();
        synergyState& syn = worldPart.towerSide.synergy;
        std::fill(syn.plusActive.begin(), syn.plusActive.end(), false);
        syn.plusActiveCount = 0;
        syn.plusKeys = {};
        syn.waveDmgSnapshot.clear();
        syn.runStartXP.clear();
        syn.runStartTaken = false;
        std::vector<Tower*> badgeTowers = std::move(syn.badge.towers);
        badgeTowers.clear();
        syn.badge = {};
        syn.badge.towers = std::move(badgeTowers);  // storage kept
    }
    worldPart.enemyAdmissionSkipped = 0;
    worldPart.swarmDroneAdmissionSkipped = 0;

    presentationPart.marks.rings.clear();
    presentationPart.marks.arcs.clear();
    worldPart.posted.clear(postedFamily::visual);
    worldPart.posted.clear(postedFamily::number);
    worldPart.coreZizidues.clear();

    presentationPart.uiAnim = {};
    ++presentationPart.uiAnim.towerSidebarRevision;
    presentationPart.pauseMenuOpen = false;
    {
        // The menu's page and selection go with the encounter; its touch list keeps its room.
        auto touches = std::move(presentationPart.pause.newTouches);
        presentationPart.pause = {};
        presentationPart.pause.newTouches = std::move(touches);
    }

    // Every wave slot keeps its spawn storage.
    for (activeWave& w : wavesPart.waveMgr.active) {
        w.Def.Number = 0;
        w.Def.BonusCurrency = 0;
        w.Def.Spawns.clear();
        w.Spawns.clear();
        w.Elapsed = 0;
        w.InUse = false;
        w.WaveNum = 0;
        w.Done = false;
    }
    {
        auto slots = std::move(wavesPart.waveMgr.active);
        wavesPart.waveMgr = {};
        wavesPart.waveMgr.active = std::move(slots);
    }
    releaseProceduralWaveStorage(worldPart);

    resetEndScreenCapacityState(*this);
    // The alerts name this encounter's kinds, generated ones among them.
    resetEnemyAlerts(wavesPart.alerts, 0);
    enemySideState& side = worldPart.enemySide;
    side.stormWingCoreDiveShown = side.voidErosionShown = side.nexusZiziduShown = side.titanSlamShown = false;
    side.helixMitosisCount = 0;
    reprisePart.release();
    shellPart.gamePlayTime = 0;
    // The seats go with the encounter, their Reprise rings with them: the
    // entry makes new ones, and a stale seat would share out the next plan.
    modesPart.mp.players = {};
    modesPart.mp.seatsReady = false;
    {
        auto def = std::move(modesPart.challenge.def);
        modesPart.challenge = {};
        modesPart.challenge.def = std::move(def);
    }
    // The phone controls and a long press start the next encounter untouched;
    // the held tower's name keeps its room.
    inputRun().longPress = {};
    {
        std::string hold = std::move(inputRun().phone.towerPanel.holdTower);
        hold.clear();
        inputRun().phone = {};
        inputRun().phone.towerPanel.holdTower = std::move(hold);
    }
    zeroSelectionKeepingStorage(inputRun().sel);
    {
        // The record is zeroed; the tower-type map keeps its buckets.
        auto types = std::move(worldPart.scoreSkill.towerTypes);
        types.clear();
        worldPart.scoreSkill = {};
        worldPart.scoreSkill.towerTypes = std::move(types);
    }

    releaseEncounterLevelState();
    releaseGuidedPlay(ariaRun());
    resetEncounterARIAState();
    worldPart.withdrawRunHooks();  // the fight's relics end with it
    modesPart.rogue = {};
    {
        // Zeroed, its completion among it; the modifier list keeps its room.
        auto active = std::move(modesPart.escalation.active);
        active.clear();
        modesPart.escalation = {};
        modesPart.escalation.active = std::move(active);
    }
    releaseMultiplayerEncounterState();
    releaseMazeEncounterState();
    replayPart.dropRecording();
    {
        // The tallies go with the encounter; the achievement outlets stay the host's.
        matchState& m = worldPart.match;
        auto types = std::move(m.towerTypes);
        types.clear();
        matchAchievements* const outlet = m.achievements;
        matchAchievements* const saved = m.savedAchievements;
        m = {};
        m.towerTypes = std::move(types);
        m.achievements = outlet, m.savedAchievements = saved;
    }
    achievementToasts.clear();  // the display stays; its items go with the encounter

    devRun().sfxDrainBuf.clear();

    resetEncounterTextCache();
    resetEncounterRenderState();

    worldPart.simRNG = Rand(0);
    shellPart.visualRNG = Rand(0);

    replayPart.releasePlayback();
    replayPart.clearDesyncs();
    worldPart.replayTick = 0;
    worldPart.tickTime = 0;
    shellPart.inSimTick = false;
    shellPart.pendingCommands.clear();  // nothing made for the last encounter applies to the next
    modesPart.crescendo = {};
    worldPart.crescendoActive = false;
    worldPart.damageAmp = 1;
    devRun().devEditPaused = false;
    worldPart.mcpFrozen = false;
    devRun().mcpPressContinue = false;
    devRun().devConsolePerfTest = false;
    devRun().mcpScenarioID.clear();  // the next entry takes its pending one
    ariaRun().tutorial = {};
    endRun().victoryQuote.clear();
    endRun().victoryQuoteWords.clear();  // its room kept for the next victory
    clearScreenShake();
    presentationPart.hitstopTimer = 0;

    // Generated enemy records leave the content's table, unless a later
    // registration took their place.
    for (const data::EnemyDef* d : wavesPart.dynamicEnemyDefs) data::UnregisterGeneratedEnemy(d);
    std::vector<const data::EnemyDef*>().swap(wavesPart.dynamicEnemyDefs);
    releaseProceduralEnemyDefs(worldPart);
}

void Scene::configureEncounterAchievements() {
    bool grants = !devRun().perfTestPending && !devRun().devConsolePerfTest;
    switch (worldPart.gameMode) {
        case ModeCustom:
        case ModeCoop:
        case ModeRoguelike:
        case ModeMaze:
        case ModeSynesthesia:
        case ModeEscalation:
        case ModeHeroShowcase:
        case ModeVersus: grants = false; break;
        default: break;
    }
    if (!grants) {
        if (worldPart.match.achievements != nullptr) worldPart.match.savedAchievements = std::exchange(worldPart.match.achievements, nullptr);
    } else if (worldPart.match.savedAchievements != nullptr) {
        worldPart.match.achievements = std::exchange(worldPart.match.savedAchievements, nullptr);
    }
    achievementToasts.clear();
}

const data::EnemyDef* Scene::registerEncounterEnemyDef(std::shared_ptr<const data::EnemyDef> def) {
    if (!def) return nullptr;
    const data::EnemyDef* held = data::RegisterGeneratedEnemy(std::move(def));
    wavesPart.dynamicEnemyDefs.push_back(held);
    if (held != nullptr && !worldPart.capacityFrozen) {
        worldPart.ziziduByType.try_emplace(held->ID, 0);
        worldPart.enemyKillsByType.try_emplace(held->ID, 0);
    }
    return held;
}

void Scene::OnExit() {
    if (!worldPart.versusArenaChild) releaseVersusProductionArena(*this);
    // An abandoned basic tutorial is recorded as a lesson.
    if (!ariaRun().training.active && worldPart.gameMode == ModeTutorial && !replayPart.playing() && !devRun().devConsolePerfTest) {
        if (auto* rec = dynamic_cast<trainingLessonRecorder*>(hostPart.saveManager))
            rec->RecordTrainingLesson("basics", ariaRun().tutorial.step >= 8, ariaRun().tutorial.step == 15, ariaRun().tutorial.step != 15);
    }
    if (hostPart.engine != nullptr) hostPart.engine->TrimGraphicsMemory();
    hostPart.renderController = dynamic_cast<AdaptiveRenderController*>(hostPart.game);
    if (hostPart.renderController != nullptr) hostPart.renderController->RestoreAdaptiveRenderBaseline();
    finishSettledReplay(*this);
    worldPart.replayTick = 0;
    leaveReplayPlayback(*this);
    endRun().showTowerBreakdown = endRun().breakdownDragging = false;
    endRun().breakdownDragDistance = 0;
    if (modesPart.mp.preserveConnection) {
        stopReconnectLoop(*this);
        modesPart.mp.preserveConnection = false;  // the connection survives into the next encounter
    } else {
        shutdownMultiplayerConnection(*this);
    }
    closeVersusBotLink(*this);
    if (auto* f = dynamic_cast<profileFlusher*>(hostPart.saveManager)) f->FlushNow();
    if (!worldPart.versusArenaChild && worldPart.perf.gcPolicyOn) worldPart.perf.gcPolicyOn = false;  // target restored: nothing to set
    releaseEncounterState();
    worldPart.pools.trim();
    presentationPart.marks.trim();
    closeTrainingPractice(*this);
    if (hostPart.saveManager != nullptr && hostPart.saveManager->IsPerfLoggingEnabled()) {
        uint64_t frames = worldPart.perf.frames == 0 ? 1 : worldPart.perf.frames;
        log::Printf("[PERF] Gameplay scene ended - total frames: %d, slow frames (<55 FPS): %d (%.1f%%)", worldPart.perf.frames,
                    worldPart.perf.slowFrames, double(worldPart.perf.slowFrames) / double(frames) * 100);
    }
}

}  // namespace hw::gameplay
