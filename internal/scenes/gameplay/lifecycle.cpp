/*
 * Takes an encounter apart so that the scene can be entered again. OnExit settles what outlives
 * the encounter, such as the lesson record, the connection and the profile, and then calls
 * releaseEncounterState, which stops the workers before it empties combat, towers, level and
 * render state. Enemies, projectiles and effects go back to their pools and towers are detached in
 * their arena slots, so pointers have to be dropped before the storage is used again. Many lists
 * and maps are cleared in a way that keeps their storage. Removing a single tower during play uses
 * the same detaching step as the full teardown.
 */
#include <algorithm>
#include <utility>

#include "internal/core/log.hpp"
#include "internal/data/enemies.hpp"

#include "internal/scenes/gameplay/aria/training.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/towers/hero_util.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"

namespace hw::gameplay {

// Detaches one tower from the encounter; detaching twice does no harm and
// keeps the figures frozen the first time.
static void releaseTowerEncounterReferences(gameplayPools& pools, Tower* t) {
    if (t == nullptr) return;
    // live is set to null below, so when a tower is reached both through the list and through its
    // arena slot, the second call fails this test and does not capture again from cleared figures.
    if (t->statsSource != nullptr && t->statsSource->live == t) {
        captureTowerStats(*t);
        t->statsSource->live = nullptr;
    }
    t->Target = {};
    t->ChainTargets.fill({});
    t->TeslaChainTargets.fill({});
    t->NexusBuffedTowers.clear();
    t->PulsedTowers.clear();
    // The drones are handed back while the list can still reach them; nulling the storage first
    // would lose the pointers.
    for (int i = 0; i < t->Drones.size(); ++i) pools.returnTowerDrone(t->Drones[i]);
    t->droneStorage.fill(nullptr);
    t->Drones.bind(t->droneStorage.data(), 16);
    // The frost map belongs to the scene; the tower only lets go of it.
    if (t->HeroFrostStacks != nullptr) t->HeroFrostStacks->clear();
    t->HeroFrostStacks = nullptr;
}

std::vector<WaveDef> cloneEncounterWaves(const std::vector<WaveDef>& src) {
    std::vector<WaveDef> out;
    out.reserve(src.size());
    for (const WaveDef& w : src) out.push_back(w);  // copies each spawn list into fresh storage
    return out;
}

void Scene::clearRuntimeCombatEntities() {
    for (Enemy* e : enemies) pools.returnEnemy(e);
    // The pending boss may already be in the enemy list, and then the loop above has returned it.
    // Without the search it would go to the pool twice, and the search only works while the list
    // is still filled.
    if (bossPendingEnemy != nullptr && std::find(enemies.begin(), enemies.end(), bossPendingEnemy) == enemies.end())
        pools.returnEnemy(bossPendingEnemy);
    bossPendingEnemy = nullptr;
    for (Projectile* p : projectiles) pools.returnProjectile(p);
    for (DamageNumber* d : damageNumbers) pools.returnDamageNumber(d);
    for (PoisonCloud* c : poisonClouds) pools.returnPoisonCloud(c);
    for (ImpactEffect* e : impactEffects) pools.returnImpactEffect(e);
    enemies.clear();
    projectiles.clear();
    damageNumbers.clear();
    poisonClouds.clear();
    impactEffects.clear();
    aliveEnemies.clear();
    aliveProjectiles.clear();
    spawnBuffer.clear();
    activeSwarmDrones.clear();
    swarmDroneAdmissionUsed = 0;
    hitEnemyBuffer.clear();
    clusterTargetBuffer.clear();
    workers.projectileHitResults.clear();
    bossEntrance = false;
    bossEntranceTimer = 0;
    bossEntranceFlashTimer = 0;
    bossEntranceName = {};
    bossActive = nullptr;
    bossHealthBarAlpha = 0;
    bossDeathAnimation = false;
}

void Scene::clearRuntimeTowerRoots() {
    for (Tower* t : towers) returnOvertureOrbitalBuffer(*this, t);
    for (Tower* t : towers) releaseTowerEncounterReferences(pools, t);
    towers.clear();
    // Walks the used arena slots as well, because removeRuntimeTowerAt takes a tower off the list
    // but leaves its slot counted. The second bound keeps the walk inside the arena if the count
    // exceeds its size.
    for (int64_t i = 0; i < towerArenaUsed && size_t(i) < towerArena.size(); ++i) {
        Tower& t = towerArena[size_t(i)];
        releaseTowerEncounterReferences(pools, &t);
        t.ID = 0, t.OwnerID = 0, t.Def = nullptr, t.Kind = towerKind::none, t.Pos = {}, t.Level = 0, t.ActiveMode = 0;
        t.TotalDamage = 0, t.TotalKills = 0, t.BeatFlash = 0, t.UpgradeScale = 0, t.StaccatoFireFX = 0;
        t.stats = {};
        // Must come after the release above, which still writes through statsSource.
        t.statsSource = nullptr;
    }
    towerArenaUsed = 0;
    towerAdmissionSkipped = 0;
    tempoPulseTargets.clear();
    tempoTowers.clear();
    prismTowers.clear();
    heroTower = nullptr;
    coopHeroTowers = {};
    resetEndScreenCapacityState(*this);
    towerGridDirty = true;
}

// Returns null for an index out of range. Otherwise the tower comes back detached but not
// destroyed, and this function leaves its ID, Def and Level as they were.
Tower* Scene::removeRuntimeTowerAt(int64_t index) {
    if (index < 0 || index >= int64_t(towers.size())) return nullptr;
    Tower* t = towers[size_t(index)];
    clearHeroTower(*this, t, mp.activePlayerID);
    // Later towers move down one place: removing index 1 of four puts the old 2 and 3 at 1 and 2,
    // so indices a caller kept from before are stale.
    towers.erase(towers.begin() + index);
    forgetTower(inputRun().sel, t);
    // An undo record for this tower would act on one that is gone; records for other towers stay.
    if (towerSide.undo.tower == t) towerSide.undo = undoRecord{};
    bankHeroXP(*this, t);
    returnOvertureOrbitalBuffer(*this, t);
    releaseTowerEncounterReferences(pools, t);
    towerGridDirty = true;
    // A removed support tower stops pulsing and shaping shots.
    std::erase(tempoTowers, t);
    if (std::erase(prismTowers, t) > 0) recomputePrismBounds(*this);
    // Runs after the tower has left the lists, so that the synergies are worked out from the
    // remaining ones.
    recalculateSynergies(*this);
    return t;
}

void Scene::releaseEncounterLevelState() {
    // Swapping with an empty vector frees the storage of each path's points, which clear would
    // keep.
    for (auto& p : paths) std::vector<geom::Vec2>().swap(p);
    paths.clear();
    corePositions.clear();
    hazards.clear();
    waves.clear();
    enemySide.maze = {};
    pathCacheDirty = true;
    ziziduByType.clear();
    enemyKillsByType.clear();
    if (pathCache && pathTargets[0] != nullptr) pathTargets[0]->ClearTransparent();
    if (pathDepthCache && pathTargets[1] != nullptr) pathTargets[1]->ClearTransparent();
}

void Scene::resetEncounterRenderState() {
    // The grids and the particles are optional here, as a scene can be released without having
    // built them.
    if (enemyGrid) enemyGrid->Clear();
    if (towerGrid) towerGrid->Clear();
    if (swarmDroneGrid) swarmDroneGrid->Clear();
    queryResults.clear();
    heroQueryBuf.clear();
    towerQueryResults.clear();
    swarmDroneQueryBuf.clear();
    towerGridDirty = true;
    towerGridCount = 0;
    // Rings and arcs posted so far are kept as they were; flashes and particles go.
    takeCombatVisuals();
    if (particles != nullptr) {
        particles->ClearParticles();
        particles->ResetWarpGrid();
    }
    explosions.Clear();
}

void Scene::releaseEncounterState() {
    capacityFrozen = false;
    capacityFreeze = {};
    // Nothing below may run while a worker could still touch the lists.
    stopTowerWorkers(*this);
    // Replay saves still running finish before the encounter goes.
    finishSettledReplay(*this);
    waitReplaySaves(*this);
    reprisePart.release();
    replayPart.dropRecording();

    clearRuntimeCombatEntities();
    clearRuntimeTowerRoots();
    enemyAdmissionSkipped = 0;
    swarmDroneAdmissionSkipped = 0;

    splashRings.clear();
    chainArcs.clear();
    visuals.clear();
    coreZizidues.clear();

    uiAnim = {};
    ++uiAnim.towerSidebarRevision;
    pauseMenuOpen = false;

    // Every wave slot keeps its spawn storage.
    for (activeWave& w : waveMgr.active) {
        // Clearing the spawn lists keeps their capacity, so the next encounter's waves can refill
        // these slots without allocating as long as they fit.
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
        // Resetting the manager would throw the slots away along with the wave number, so they are
        // moved out and put back around it.
        auto slots = std::move(waveMgr.active);
        waveMgr = {};
        waveMgr.active = std::move(slots);
    }

    resetEndScreenCapacityState(*this);
    gamePlayTime = 0;
    {
        // The challenge definition survives the release; only the progress made on it is reset.
        auto def = std::move(challenge.def);
        challenge = {};
        challenge.def = std::move(def);
    }
    selectionState& sel = inputRun().sel;
    sel.cachedUnlocked.clear();
    sel.tower.clear();
    sel.previewActive = false;
    {
        // The record is zeroed; the tower-type map keeps its buckets.
        auto types = std::move(scoreSkill.towerTypes);
        types.clear();
        scoreSkill = {};
        scoreSkill.towerTypes = std::move(types);
    }

    releaseEncounterLevelState();

    devRun().sfxEvents.clear();
    devRun().sfxEventsHead = 0;
    devRun().mcpEvents.clear();
    devRun().mcpEventsHead = 0;
    devRun().sfxDrainBuf.clear();

    resetEncounterRenderState();

    // Both generators return to a fixed seed, so the draws made in this encounter have no
    // influence on the next.
    simRNG = Rand(0);
    visualRNG = Rand(0);

    replayPart.stopPlayback();
    replayTick = 0;
    inSimTick = false;
    pendingCommands.clear();  // nothing made for the last encounter applies to the next
    crescendo = {};
    crescendoActive = false;
    escalation.active.clear();  // storage kept
    escalation.choices = {};
    escalation.picking = escalation.showPurge = false;
    escalation.phoneInspect = false;
    escalation.phone = {};
    escalation.pickedForWave = escalation.score = 0;
    escalation.multiplier = 0;
    rogue = {};
    // A factor, so its resting value is 1 and not 0.
    damageAmp = 1;
    devRun().devEditPaused = false;
    mcpFrozen = false;
    devRun().devConsolePerfTest = false;
    ariaRun().tutorial = {};
    endRun().victoryQuote.clear();
    clearScreenShake();
    hitstopTimer = 0;

    // Generated enemy records leave the content's table, unless a later
    // registration took their place.
    for (const data::EnemyDef* d : dynamicEnemyDefs) data::UnregisterGeneratedEnemy(d);
    // Emptied only after the loop above has read it. The swap frees the storage too.
    std::vector<const data::EnemyDef*>().swap(dynamicEnemyDefs);
}

void Scene::configureEncounterAchievements() {
    // Performance runs grant nothing in whatever mode; the switch below can only take the
    // permission away, not give it back.
    bool grants = !devRun().perfTestPending && !devRun().devConsolePerfTest;
    switch (gameMode) {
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
        // The pointer is parked, not lost. Going from a mode without grants to another one finds
        // achievements already null and leaves the parked pointer alone; overwriting it with null
        // would lose it for the next mode that grants.
        if (match.achievements != nullptr) match.savedAchievements = std::exchange(match.achievements, nullptr);
    } else if (match.savedAchievements != nullptr) {
        match.achievements = std::exchange(match.savedAchievements, nullptr);
    }
    achievementToasts.clear();
}

// Returns the record the content table holds, since the argument is moved into it, or null for a
// null definition. The record is remembered so that releaseEncounterState can unregister it.
const data::EnemyDef* Scene::registerEncounterEnemyDef(std::shared_ptr<const data::EnemyDef> def) {
    if (!def) return nullptr;
    const data::EnemyDef* held = data::RegisterGeneratedEnemy(std::move(def));
    dynamicEnemyDefs.push_back(held);
    // The counters are made ahead of the first kill, and only before the capacity freeze, as new
    // map entries allocate. try_emplace leaves a count that is already there unchanged.
    if (held != nullptr && !capacityFrozen) {
        ziziduByType.try_emplace(held->ID, 0);
        enemyKillsByType.try_emplace(held->ID, 0);
    }
    return held;
}

void Scene::OnExit() {
    if (!versusArenaChild) releaseVersusProductionArena(*this);
    // An abandoned basic tutorial is recorded as a lesson.
    if (!ariaRun().training.active && gameMode == ModeTutorial && !replayPart.playing() && !devRun().devConsolePerfTest) {
        // Must run before releaseEncounterState resets the tutorial step. The three flags come
        // from the step: 3 gives false, false, true; 10 gives true, false, true; 15 gives true,
        // true, false. A save manager without the recorder interface skips this.
        if (auto* rec = dynamic_cast<trainingLessonRecorder*>(saveManager))
            rec->RecordTrainingLesson("basics", ariaRun().tutorial.step >= 8, ariaRun().tutorial.step == 15, ariaRun().tutorial.step != 15);
    }
    if (engine != nullptr) engine->TrimGraphicsMemory();
    renderController = dynamic_cast<AdaptiveRenderController*>(game);
    if (renderController != nullptr) renderController->RestoreAdaptiveRenderBaseline();
    finishSettledReplay(*this);
    replayTick = 0;
    leaveReplayPlayback(*this);
    endRun().showTowerBreakdown = endRun().breakdownDragging = false;
    endRun().breakdownDragDistance = 0;
    // The flag serves a single exit. It is cleared once used, so the exit after it closes the
    // connection unless the flag is set again.
    if (mp.preserveConnection) {
        stopReconnectLoop(*this);
        mp.preserveConnection = false;  // the connection survives into the next encounter
    } else {
        shutdownMultiplayerConnection(*this);
    }
    closeVersusBotLink(*this);
    // Comes after the lesson was recorded above, so that the flush can include it.
    if (auto* f = dynamic_cast<profileFlusher*>(saveManager)) f->FlushNow();
    if (!versusArenaChild && perf.gcPolicyOn) perf.gcPolicyOn = false;  // target restored: nothing to set
    releaseEncounterState();
    // Trimming waits until the release has handed the encounter's objects back to the pools.
    pools.trim();
    closeTrainingPractice(*this);
    if (saveManager != nullptr && saveManager->IsPerfLoggingEnabled()) {
        // A scene left before its first frame would divide by zero; with 1 in its place, 0 slow
        // frames print as 0.0%. 3 slow frames out of 600 print as 0.5%.
        uint64_t frames = perf.frames == 0 ? 1 : perf.frames;
        log::Printf("[PERF] Gameplay scene ended - total frames: %d, slow frames (<55 FPS): %d (%.1f%%)", perf.frames,
                    perf.slowFrames, double(perf.slowFrames) / double(frames) * 100);
    }
}

}  // namespace hw::gameplay
