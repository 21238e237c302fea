#include <algorithm>

#include "internal/scenes/gameplay/adaptive.hpp"
#include "internal/scenes/gameplay/boss_death.hpp"
#include "internal/scenes/gameplay/commands/apply.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/debug_projectiles.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/banner.hpp"
#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"
#include "internal/scenes/gameplay/aria/showcase.hpp"
#include "internal/scenes/gameplay/aria/showcase_hero.hpp"
#include "internal/scenes/gameplay/aria/training.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/towers/rail_visuals.hpp"
#include "internal/scenes/gameplay/visual_outlet.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

bool Scene::modeCanBeWon() const {
    switch (gameMode) {
        case ModeCampaign:
        case ModeTutorial:
        case ModeGauntlet:
        case ModeCoop:
        case ModeRoguelike:
        case ModeSynesthesia:
        case ModeChallenge:
        case ModeVersus: return true;
        case ModeCustom: return !custom.endless;
        case ModeMaze: return !mazeEndless;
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
    pushRing(devRun().mcpEvents, devRun().mcpEventsHead, 1024, devEvent(replayTick, devRun().mcpEventSeq, kind, detail));
}

void Scene::mcpEmitSFX(std::string_view name) {
    pushRing(devRun().sfxEvents, devRun().sfxEventsHead, 512, devEvent(replayTick, devRun().mcpEventSeq, "sfx", name));
}

// The shake draws from the simulation generator whatever the settings, so the
// display settings never change what the simulation draws next.
void Scene::advanceScreenShake(double s) {
    shake.Update(s, simRNG);
    postTickEvent(shakeEvent(shake));
}

void Scene::takeCombatVisuals() { showCombatVisuals(*this, explosions); }

void Scene::updatePresentationAfterTick(double s) {
    takeCombatVisuals();
    if (particles != nullptr) particles->AdvanceParticles(s);
    explosions.Update(s);
    ageCombatEffects(*this, s);
    updateDamageAccumulators(*this, s);
    updateDamageNumbers(*this, s);
    if (waveFlashTimer > 0) waveFlashTimer -= s;
    advanceScreenShake(s);
    // A field of 300 enemies or more leaves the grid where it is.
    if (particles != nullptr && !perf.reducedQuality && enemies.size() < 300) particles->AdvanceWarpGrid(s);
    threatRosterState& roster = enemySide.roster;
    if (roster.threatIconsDirty || roster.lastActiveWaveCount != waveMgr.activeCount) {
        rebuildThreatIcons(*this);
        roster.lastActiveWaveCount = waveMgr.activeCount;
    }
    if (waveBlockedTimer > 0) {
        waveBlockedTimer -= s;
        if (waveBlockedTimer <= 0) waveBlockedText = {};
    }
    tickEnemyAlerts(alerts, s);
}

void Scene::updatePlaying(double dt) {
    tickEvents.clear();
    tickEncounter(dt);
    settleAfterTick();
    takeCombatVisuals();
    if (mp.conn != nullptr) sendStateSync(*this);
    if (ariaRun().towerShowcase.reenterPending) reenterAfterTowerShowcase();
}

void Scene::reenterAfterTowerShowcase() {
    ariaRun().towerShowcase.reenterPending = false;
    // The same seed, the development clock's hold and a performance test
    // carry into the fresh entry; the showcase, now seen, does not come back.
    const bool frozen = mcpFrozen;
    devPart.keepPerfTestForReentry();
    devPart.skipNextTowerShowcase();
    devPart.forceSeed(simRNGSeed);
    OnExit();
    OnEnter();
    mcpFrozen = frozen;
}

void Scene::tickEncounter(double dt) {
    if (devRun().mcpCleanCapture) mcpResolveCaptureBlockers();
    updateMusicReactive(*this, dt);
    // Presentation timers of the towers fall on the frame step.
    for (Tower* t : towers) {
        if (t->BeatFlash > 0) t->BeatFlash -= dt;
        if (t->UpgradeScale > 0) t->UpgradeScale -= dt;
        t->StaccatoFireFX = std::max(0.0, t->StaccatoFireFX - 6 * dt);
        if (t->RailFireVFX > 0) t->RailFireVFX = advanceRailFireVFX(t->RailFireVFX, dt);
        if (t->RailImpactVFX > 0) t->RailImpactVFX = advanceRailFireVFX(t->RailImpactVFX, dt);
    }
    // Held steps do not advance the tick; the boss entrance plays on.
    if (bossEntrance) {
        updateBossEntrance(dt);
        return;
    }
    if (bossDeathAnimation) {
        advanceScreenShake(dt);
        updateBossDeathAnimation(*this, dt);
        return;
    }
    // A running rewind owns the frame; a full companion overlay holds the game.
    if (reprise != nullptr && reprise->IsRewinding()) {
        reprise->AdvanceRewind(dt);
        return;
    }
    if (ariaOverlay != nullptr) {
        ariaOverlay->Update(dt);
        if (!replayPart.playing() && ariaOverlay->HoldsGame()) return;
    }
    // The crescendo's question holds the game until it is answered.
    if (crescendo.choiceUI) {
        if (!playRecordedCrescendoAnswer(*this)) updateCrescendoChoice();
        return;
    }

    // The helpers stay awake for the tick's passes.
    const workerTick awake(workers, int64_t(enemies.size()));
    if (tickObserver != nullptr) tickObserver->TickStarting(*this);
    ++replayTick;
    damageTrace.SetTick(uint32_t(replayTick));
    replayTickStarted(*this);
    applyPeerCommands(*this);  // a peer's commands apply where playback's do
    inSimTick = true;
    drainCommands(*this);
    advanceCoopRuntime(*this);
    if (crescendoActive && crescendo.healing) updateCrescendoHealing(dt);
    // The Reprise introduction's slow motion stops the snapshots' clock. The
    // clock moves on after the tick's input: playback applies the input's
    // commands at the tick's start, so both must read the clock unmoved.
    const bool playClockRuns = !(gameSpeed == 0) && reprisePart.introState() != 2;

    double s = dt * gameSpeed;
    tickSeatReprise(*this, s);
    if (hitstopTimer > 0) {
        hitstopTimer = std::max(0.0, hitstopTimer - 1.0 / 60);
        s = 0;
    }
    lastStepS = s;
    updateTowerShowcase(*this, s);
    updateMissileTutorial(*this, s);
    updateTutorial(*this, s);
    if (updateTrainingLesson(*this, 1.0 / 60)) {
        if (playClockRuns) gamePlayTime += dt;
        inSimTick = false;
        return;
    }
    updateHeroShowcase(*this, s);
    // The sounds so far count against the last frame's budget.
    playTickSounds();
    perf.soundsThisFrame = 0;
    refreshDamageNumberRules(*this);
    perf.enemyCount = int64_t(enemies.size());
    updateAdaptiveQuality(*this, s);

    // Phase timings, kept only while a drop report could be written.
    perf.timingOn = isPerfLoggingEnabled() || perf.showProfiling || (engine != nullptr && engine->ActualFPS() > 0 && engine->ActualFPS() < 25);
    auto timed = [this](std::chrono::nanoseconds& into, auto&& step) {
        if (!perf.timingOn) return step();
        auto t0 = std::chrono::steady_clock::now();
        step();
        into = std::chrono::steady_clock::now() - t0;
    };

    // The discovery card takes the input while it is up.
    const bool badgeUp = towerSide.synergy.badge.active;
    // In playback the recorded actions stand in for the player: only the speed keys act.
    timed(perf.timeInput, [&] {
        if (replayPart.playing()) handleReplaySpeedInput(*this);
        else if (!devRun().mcpStepping && !badgeUp) handleInput();
    });
    if (playClockRuns) gamePlayTime += dt;
    const bool dismiss = badgeUp && input != nullptr &&
                         (input->ActionPressed("confirm") || input->ActionPressed("cancel") || input->MouseJustPressed());
    if (advanceSynergyBadge(*this, gameSpeed, dismiss))
        (void)submitTrustedCommand(*this, indexCommand(commandKind::speedSet, gameSpeedIndex));
    advanceScoreSkillWave(s);
    if (gameMode == ModeChallenge && challenge.def) {
        challenge.pulse += s;
        // Guidance moves on once no companion message is shown.
        if (challenge.step == 1 && (ariaOverlay == nullptr || !ariaOverlay->Showing())) {
            challenge.step = 2;
            challenge.timer = 0;
        }
    }
    if (escalation.picking && !replayPart.picksRecorded()) updateEscalationPicker();

    towerShowcaseActive = towerShowcaseRunning(*this);
    updateEnemyIntros(*this, 1.0 / 60);  // presentation time: not scaled by the game speed
    timed(perf.timeWaves, [&] { updateWaves(s); });
    coopBeforeEnemyPhase(*this);
    timed(perf.timeEnemies, [&] { updateEnemiesSequential(s); });
    coopAfterEnemyPhase(*this);
    timed(perf.timeTowers, [&] { updateTowers(s); });
    if (gameMode == ModeCoop) {
        for (Tower* h : coopHeroTowers)
            if (h != nullptr) updateHeroMechanics(h, s);
    } else if (heroTower != nullptr) {
        updateHeroMechanics(heroTower, s);
    }
    updateBarrageMissiles(s);
    updateComplexSynergies(s);
    updateSynergyPlusTimers(s);
    timed(perf.timeProjectiles, [&] { updateProjectiles(s); });
    debugMaybeLogProjectileAnomaly(*this, s);
    updatePoisonClouds(s);
    updateARIAEffects(s);
    timed(perf.timeSnapshot, [&] { captureSnapshot(); });

    timed(perf.timeParticles, [&] { updatePresentationAfterTick(s); });
    updateEvolutionTutorialBanner(*this, 1.0 / 60);
    sampleEndScreenTimelineMode(*this, false, false);

    const bool rewind = reprise != nullptr && reprise->IsRewinding();
    if (crescendoActive && enemies.empty() && !rewind && !bossDeathAnimation) {
        crescendoActive = crescendo.healing = crescendo.choiceUI = false;
        crescendo.finale = enemySide.crescendoFinale = true;
    }

    checkCoopOperationEnd(*this);
    // End of the level.
    bool candidate = false, defeatTick = false;
    if (lives > 0 || crescendoActive) {
        candidate = !rewind && !towerShowcaseRunning(*this) && modeCanBeWon() && waveMgr.WaveNumber >= int64_t(waves.size()) && enemies.empty() &&
                    waveMgr.activeCount == 0 && !crescendoActive;
    } else {
        defeatTick = !rewind;
    }
    sceneEndOfLevelState& end = endRun();
    if (!candidate && !defeatTick) {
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
    inSimTick = false;
}

}  // namespace hw::gameplay
