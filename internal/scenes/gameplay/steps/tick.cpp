#include <algorithm>
#include <functional>

#include "internal/scenes/gameplay/adaptive.hpp"
#include "internal/scenes/gameplay/boss_death.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/debug_projectiles.hpp"
#include "internal/scenes/gameplay/encounter/step.hpp"
#include "internal/scenes/gameplay/input/phone_hud.hpp"
#include "internal/scenes/gameplay/enemy_outcomes.hpp"
#include "internal/scenes/gameplay/modes/crescendo.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/world/report_outlet.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/rogue/fight.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/banner.hpp"
#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"
#include "internal/scenes/gameplay/aria/showcase.hpp"
#include "internal/scenes/gameplay/aria/showcase_hero.hpp"
#include "internal/scenes/gameplay/aria/training.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/towers/rail_visuals.hpp"
#include "internal/scenes/gameplay/parts/visual_outlet.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

bool Scene::modeCanBeWon() const {
    switch (worldPart.gameMode) {
        case ModeCampaign:
        case ModeTutorial:
        case ModeGauntlet:
        case ModeCoop:
        case ModeRoguelike:
        case ModeSynesthesia:
        case ModeChallenge:
        case ModeVersus: return true;
        case ModeCustom: return !worldPart.rules.customEndless;
        case ModeMaze: return !worldPart.mazeEndless;
        default: return false;  // endless-type modes end only in defeat
    }
}

void Scene::pushMcpEvent(std::string_view kind) { mcpEmit(kind, {}); }

namespace {

// Appends until the ring holds size events, then overwrites the oldest.
void pushRing(std::vector<mcpEvent>& ring, int64_t& head, size_t size, const mcpEvent& ev) {
    if (ring.size() < size) {
        ring.push_back(ev);
        head = int64_t(ring.size() % size);
    } else {
        ring[size_t(head)] = ev;
        head = (head + 1) % int64_t(size);
    }
}

mcpEvent devEvent(uint64_t tick, uint64_t& seq, std::string_view kind, std::string_view detail) {
    mcpEvent ev;
    ev.Tick = uint32_t(tick);
    ev.Seq = ++seq;
    ev.Kind = kind;
    ev.Detail.set(detail);
    return ev;
}

}  // namespace

void Scene::mcpEmit(std::string_view kind, std::string_view detail) {
    tellWorldReports(worldPart, outlet);
    pushRing(devRun().mcpEvents, devRun().mcpEventsHead, 1024, devEvent(worldPart.replayTick, devRun().mcpEventSeq, kind, detail));
}

void Scene::mcpEmitSFX(std::string_view name) {
    pushRing(devRun().sfxEvents, devRun().sfxEventsHead, 512, devEvent(worldPart.replayTick, devRun().mcpEventSeq, "sfx", name));
}

// The shake draws from the simulation generator whatever the settings, so the
// display settings never change what the simulation draws next.
void Scene::advanceScreenShake(double s) {
    worldPart.shake.Update(s, worldPart.simRNG);
    postTickEvent(shakeEvent(worldPart.shake));
}

void Scene::takeCombatVisuals() {
    showCombatVisuals(worldPart, presentationPart.effects, presentationPart.explosions, presentationPart.marks);
}

void Scene::updateParticlesAfterTick(double s) {
    takeCombatVisuals();
    if (presentationPart.particles != nullptr) presentationPart.particles->AdvanceParticles(s);
    presentationPart.explosions.Update(s);
}

void Scene::updatePresentationAfterTick(double s) {
    ageCombatMarks(presentationPart.marks, s);
    updateImpactEffects(presentationPart.marks, worldPart.time);
    updateDamageAccumulators(worldPart, s);
    takeDamageNumbers(worldPart, presentationPart.marks);  // the sums just flushed age with the rest
    updateDamageNumbers(presentationPart.marks, s);
    if (presentationPart.waveFlashTimer > 0) presentationPart.waveFlashTimer -= s;
    advanceScreenShake(s);
    // A field of 300 enemies or more leaves the grid where it is.
    if (presentationPart.particles != nullptr && !worldPart.perf.reducedQuality && worldPart.enemies.size() < 300) presentationPart.particles->AdvanceWarpGrid(s);
    threatRosterState& roster = worldPart.enemySide.roster;
    if (roster.threatIconsDirty || roster.lastActiveWaveCount != wavesPart.waveMgr.activeCount) {
        rebuildThreatIcons(worldPart, wavesPart);
        roster.lastActiveWaveCount = wavesPart.waveMgr.activeCount;
    }
    // The phone's heads-up details close on the tick's step: a pause or a
    // hit-stop holds them open, a faster game closes them sooner.
    updatePhoneHUDDetails(*this, s);
    if (wavesPart.waveBlockedTimer > 0) {
        wavesPart.waveBlockedTimer -= s;
        if (wavesPart.waveBlockedTimer <= 0) wavesPart.waveBlockedText = {};
    }
    tickEnemyAlerts(wavesPart.alerts, s);
}

void Scene::updatePlaying(double dt) {
    worldPart.posted.clear(postedFamily::tick);
    const uint64_t tickBefore = worldPart.replayTick;
    tickEncounter(dt);
    tellWorldReports(worldPart, outlet);
    settleAfterTick();
    takeCombatVisuals();
    // The state frame goes out every third tick: a held call is no tick.
    if (modesPart.mp.conn != nullptr && worldPart.replayTick != tickBefore) sendStateSync(*this);
    if (ariaRun().towerShowcase.reenterPending) reenterAfterTowerShowcase();
}

void Scene::reenterAfterTowerShowcase() {
    ariaRun().towerShowcase.reenterPending = false;
    // The same seed, the development clock's hold and a performance test
    // carry into the fresh entry; the showcase, now seen, does not come back.
    const bool frozen = worldPart.mcpFrozen;
    devPart.keepPerfTestForReentry();
    devPart.skipNextTowerShowcase();
    devPart.forceSeed(worldPart.simRNGSeed);
    OnExit();
    OnEnter();
    worldPart.mcpFrozen = frozen;
}

void Scene::tickEncounter(double dt) {
    // A decided shared-arena match only counts its result delay down.
    if (advanceSharedVersusResult(*this, dt)) return;
    // A decided live match stands as it was decided: its arenas only count
    // the result delay down (the versus room does), so no core falls after it.
    if (worldPart.gameMode == ModeVersus && versusPart.competitive().result != 0 &&
        (versusPart.paired() || worldPart.versusArenaChild))
        return;
    if (devRun().mcpCleanCapture) mcpResolveCaptureBlockers();
    updateMusicReactive(*this, dt);
    // Presentation timers of the towers fall on the frame step.
    for (Tower* t : worldPart.towers) {
        if (t->BeatFlashTimer > 0) t->BeatFlashTimer -= dt;
        if (t->UpgradeScaleTimer > 0) t->UpgradeScaleTimer -= dt;
        t->StaccatoFireFX = std::max(0.0, t->StaccatoFireFX - 6 * dt);
        if (t->RailFireVFX > 0) t->RailFireVFX = advanceRailFireVFX(t->RailFireVFX, dt);
        if (t->RailImpactVFX > 0) t->RailImpactVFX = advanceRailFireVFX(t->RailImpactVFX, dt);
    }
    // Held steps do not advance the tick; the boss entrance plays on.
    if (wavesPart.bossEntrance) {
        updateBossEntrance(dt);
        return;
    }
    if (presentationPart.bossDeathAnimation) {
        // A held call draws nothing from the simulation: the fall's shake
        // plays out on the display's generator (frozen, it would hold the
        // screen off centre for the whole sequence).
        worldPart.shake.Update(dt, shellPart.visualRNG);
        postTickEvent(shakeEvent(worldPart.shake));
        updateBossDeathAnimation(*this, dt);
        return;
    }
    // A running rewind owns the frame; a full companion overlay holds the game.
    if (hostPart.reprise != nullptr && hostPart.reprise->IsRewinding() && !tickRunsBeforeRewind(*this)) {
        hostPart.reprise->AdvanceRewind(dt);
        // The crescendo's healing steps follow the restore, so what they heal stays healed.
        if (!hostPart.reprise->IsRewinding()) finishCrescendoHealingRewind(*this);
        return;
    }
    if (hostPart.ariaOverlay != nullptr) {
        hostPart.ariaOverlay->Update(dt);
        if (!replayPart.playing() && hostPart.ariaOverlay->HoldsGame()) return;
    }
    // The crescendo's question holds the game until it is answered.
    if (modesPart.crescendo.choiceUI) {
        if (!playRecordedCrescendoAnswer(*this)) updateCrescendoChoice();
        return;
    }

    // The relic timers go first, on the tick's own step: a pause, a menu or a
    // held step moves none of them, so playback, which has no paused frames,
    // meets every timer where the recording did.
    if (worldPart.gameMode == ModeRoguelike) rogueUpdateRelicTimers(*this, dt);

    // The helpers stay awake for the tick's passes.
    const workerTick awake(worldPart.workers, int64_t(worldPart.enemies.size()));
    if (hostPart.tickObserver != nullptr) hostPart.tickObserver->TickStarting(worldPart);
    ++worldPart.replayTick;
    worldPart.tickTime += dt;
    // The undo button runs on the tick's clock, as its window does, so a
    // replay takes back what the recording took back; at 0 the slot empties.
    if (undoRecord& u = worldPart.towerSide.undo; u.buttonTimer > 0) {
        u.buttonTimer -= dt;
        if (u.buttonTimer <= 0) u.tower = {};
    }
    worldPart.damageTrace->SetTick(uint32_t(worldPart.replayTick));
    replayTickStarted(*this);
    // The co-op steps act only in a co-op encounter, so their room, a handle
    // to most of the scene, is built only there. The runtime's tick moves
    // first: the tick's commands read its windows at the new tick.
    if (worldPart.gameMode == ModeCoop) advanceCoopRuntime(*this);
    applyPeerCommands(*this);  // a peer's commands apply where playback's do
    tellWorldReports(worldPart, outlet);
    shellPart.inSimTick = true;
    drainCommands(*this);
    tellWorldReports(worldPart, outlet);
    if (worldPart.crescendoActive && modesPart.crescendo.healing) updateCrescendoHealing(dt);
    // The Reprise introduction's slow motion stops the snapshots' clock. The
    // clock moves on after the tick's input: playback applies the input's
    // commands at the tick's start, so both must read the clock unmoved.
    const bool playClockRuns = !(shellPart.gameSpeed == 0) && reprisePart.introState() != 2;

    double s = dt * shellPart.gameSpeed;
    if (presentationPart.hitstopTimer > 0) {
        presentationPart.hitstopTimer = std::max(0.0, presentationPart.hitstopTimer - 1.0 / 60);
        s = 0;
    }
    worldPart.lastStepS = s;
    updateTowerShowcase(*this, s);
    updateTutorial(*this, s);
    if (updateTrainingLesson(*this, 1.0 / 60)) {
        updateMissileTutorial(*this, s);
        if (playClockRuns) shellPart.gamePlayTime += dt;
        tellWorldReports(worldPart, outlet);
        shellPart.inSimTick = false;
        return;
    }
    // The sounds so far count against the last frame's budget.
    playTickSounds();
    worldPart.perf.soundsThisFrame = 0;
    refreshDamageNumberRules(worldPart);
    worldPart.perf.enemyCount = int64_t(worldPart.enemies.size());
    updateAdaptiveQuality(*this, s);

    // Phase timings, kept only while a drop report could be written.
    worldPart.perf.timingOn = isPerfLoggingEnabled() || worldPart.perf.showProfiling || (hostPart.engine != nullptr && hostPart.engine->ActualFPS() > 0 && hostPart.engine->ActualFPS() < 25);
    auto timed = [this](std::chrono::nanoseconds& into, auto&& step) {
        if (!worldPart.perf.timingOn) return step();
        auto t0 = std::chrono::steady_clock::now();
        step();
        into = std::chrono::steady_clock::now() - t0;
    };

    // The discovery card takes the input while it is up.
    const bool badgeUp = worldPart.towerSide.synergy.badge.active;
    // In playback the recorded actions stand in for the player: only the speed keys act.
    // The seat swap is not recorded: in playback it would hand the recorded
    // commands to the other seat, so only a live encounter takes it.
    timed(worldPart.perf.timeInput, [&] {
        if (replayPart.playing()) {
            handleReplaySpeedInput(*this);
        } else {
            handleMultiplayerDebugInput(*this);
            if (!devRun().mcpStepping && !badgeUp) handleInput();
        }
    });
    updateSpotlightPanelColor(*this);
    // After the input: a launcher or a hero the tick's input built counts in
    // this tick, as in playback, which builds it at the tick's start, so the
    // tutorial lets the game go on, and the showcase starts its fight, at the
    // same tick in both.
    updateMissileTutorial(*this, s);
    updateHeroShowcase(*this, s);
    if (playClockRuns) shellPart.gamePlayTime += dt;
    const bool dismiss = badgeUp && hostPart.input != nullptr &&
                         (hostPart.input->ActionPressed("confirm") || hostPart.input->ActionPressed("cancel") || hostPart.input->MouseJustPressed());
    if (advanceSynergyBadge(worldPart, shellPart.gameSpeed, dismiss))
        (void)submitTrustedCommand(*this, indexCommand(commandKind::speedSet, shellPart.gameSpeedIndex));
    advanceScoreSkillWave(s);
    if (worldPart.gameMode == ModeChallenge && modesPart.challenge.def) {
        modesPart.challenge.pulse += s;
        // Guidance moves on once no companion message is shown.
        if (modesPart.challenge.step == 1 && (hostPart.ariaOverlay == nullptr || !hostPart.ariaOverlay->Showing())) {
            modesPart.challenge.step = 2;
            modesPart.challenge.timer = 0;
        }
    }
    if (modesPart.escalation.picking && !replayPart.picksRecorded()) updateEscalationPicker();

    worldPart.towerShowcaseActive = towerShowcaseRunning(*this);
    updateEnemyIntros(*this, 1.0 / 60);  // presentation time: not scaled by the game speed
    // The shell's steps between the simulation's phases.
    struct shellSteps final : encounterStepHooks {
        Scene& scene;
        // The convoy protection's two refreshes belong to the enemy step's time.
        std::chrono::nanoseconds convoyTime{};
        explicit shellSteps(Scene& sc) : scene(sc) {}
        void convoy(void (*refresh)(coopRoom)) {
            if (!scene.worldPart.perf.timingOn) return refresh(scene);
            const auto t0 = std::chrono::steady_clock::now();
            refresh(scene);
            convoyTime += std::chrono::steady_clock::now() - t0;
        }
        void afterWaves() override {
            tellWorldReports(scene.worldPart, scene.outlet);
            convoy(coopBeforeEnemyPhase);
        }
        void afterEnemies() override {
            tellWorldReports(scene.worldPart, scene.outlet);
            if (scene.worldPart.gameMode == ModeCoop) convoy(coopAfterEnemyPhase);
        }
        void afterProjectiles(double step) override {
            tellWorldReports(scene.worldPart, scene.outlet);
            debugMaybeLogProjectileAnomaly(scene.shellPart, scene.worldPart, scene.wavesPart, step);
        }
        void afterPoisonClouds() override { tellWorldReports(scene.worldPart, scene.outlet); }
    } steps(*this);
    shellEnemyOutcomes outcomes(*this);
    stepEncounter(worldPart, wavesPart, s, steps, outcomes);
    if (worldPart.perf.timingOn) worldPart.perf.timeEnemies += steps.convoyTime;
    updateARIAEffects(s);
    // The snapshot times itself: the cooldowns and slow motion after it are not its step.
    captureSnapshot();
    // The deck's pulses read the cooldowns the snapshot step just lowered.
    gameplay::updateARIACooldownFX(*this, s);

    // The particles' figure is their own step's; the marks and timers after it are not in it.
    timed(worldPart.perf.timeParticles, [&] { updateParticlesAfterTick(s); });
    updatePresentationAfterTick(s);
    updateEvolutionTutorialBanner(*this, 1.0 / 60);
    updateSharedVersusScores(*this);
    sampleEndScreenTimelineMode(*this, false, false);

    const bool rewind = hostPart.reprise != nullptr && hostPart.reprise->IsRewinding();
    if (worldPart.crescendoActive && worldPart.enemies.empty() && !rewind && !presentationPart.bossDeathAnimation) {
        worldPart.crescendoActive = modesPart.crescendo.healing = modesPart.crescendo.choiceUI = false;
        modesPart.crescendo.finale = worldPart.enemySide.crescendoFinale = true;
    }

    // Only a co-op operation can be lost at its end; its room is built only then.
    if (worldPart.gameMode == ModeCoop) checkCoopOperationEnd(*this);
    // End of the level.
    bool candidate = false, defeatTick = false;
    if (worldPart.lives > 0 || worldPart.crescendoActive) {
        candidate = !rewind && !ariaRun().training.active && !towerShowcaseRunning(*this) && modeCanBeWon() && wavesPart.waveMgr.WaveNumber >= int64_t(wavesPart.waves.size()) && worldPart.enemies.empty() &&
                    wavesPart.waveMgr.activeCount == 0 && !worldPart.crescendoActive;
    } else {
        defeatTick = !rewind;
    }
    sceneEndOfLevelState& end = endRun();
    // A shared-arena match ends by the damage race, not by the level's own outcome.
    if (sharedVersusArena(*this)) {
        end.endScreen.victoryStableCount = candidate ? end.endScreen.victoryStableCount + 1 : 0;
        if (defeatTick || end.endScreen.victoryStableCount >= 3) {
            const std::function<void()> finalise = [this] {
                sceneEndOfLevelState& e = endRun();
                if (e.endScreen.statsFinalized) return;
                e.endScreen.statsFinalized = true;
                noteElapsed();
                finalizeStats();
            };
            startSharedVersusResultBoundary(*this, s, finalise);
        }
        tellWorldReports(worldPart, outlet);
        shellPart.inSimTick = false;
        return;
    }
    // A paired arena or an arena child leaves its result to the match: no
    // delay of its own starts and no defeat or victory is settled here.
    if (worldPart.gameMode == ModeVersus && (versusPart.paired() || worldPart.versusArenaChild)) {
        if (candidate && ++end.endScreen.victoryStableCount >= 3) end.endScreen.victoryStableCount = 0;
        if (!candidate) end.endScreen.victoryStableCount = 0;
        tellWorldReports(worldPart, outlet);
        shellPart.inSimTick = false;
        return;
    }
    if (!candidate) {
        end.endScreen.victoryStableCount = 0;
        if (end.endScreen.victoryDelayTimer > 0 && !end.rewardGiven) {
            end.endScreen.victoryDelayTimer = 0;
            postTickEvent(endingEvent(encounterEnding::victoryWithdrawn));
        }
    }
    if (candidate) {
        ++end.endScreen.victoryStableCount;
        if (end.endScreen.victoryStableCount >= 3 && end.endScreen.victoryDelayTimer == 0) {
            end.endScreen.victoryDelayTimer = 4;
            end.endScreen.statsFinalized = true;
            postTickEvent(endingEvent(encounterEnding::victoryDue));
        }
        // The settling tick is the delay's first: it falls on that tick too.
        if (end.endScreen.victoryDelayTimer > 0) {
            end.endScreen.victoryDelayTimer -= s;
            if (end.endScreen.victoryDelayTimer <= 0) postTickEvent(endingEvent(encounterEnding::victory));
        }
    }
    if (defeatTick) {
        if (end.endScreen.defeatDelayTimer == 0) {
            end.endScreen.defeatDelayTimer = 4;
            end.endScreen.statsFinalized = true;
            postTickEvent(endingEvent(encounterEnding::defeatDue));
        }
        end.endScreen.defeatDelayTimer -= s;
        if (end.endScreen.defeatDelayTimer <= 0) postTickEvent(endingEvent(encounterEnding::defeat));
    }
    tellWorldReports(worldPart, outlet);
    shellPart.inSimTick = false;
}

}  // namespace hw::gameplay
