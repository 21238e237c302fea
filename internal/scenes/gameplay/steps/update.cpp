#include <algorithm>
#include <cmath>
#include <optional>

#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/coop/switchyard_ui.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/parts/consumed_input.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/showcase_hero.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/input/leave_control.hpp"
#include "internal/scenes/gameplay/parts/link_status.hpp"
#include "internal/scenes/gameplay/input/phone_controls.hpp"
#include "internal/scenes/gameplay/input/phone_decision.hpp"
#include "internal/scenes/gameplay/input/phone_hud.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/rogue/fight.hpp"
#include "internal/scenes/gameplay/perf_drop.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/commands/answers.hpp"
#include "internal/scenes/gameplay/command_port.hpp"

namespace hw::gameplay {

namespace {

// Runs the capacity watchdog after every update, early returns included.
struct observeOnReturn {
    Scene& s;
    ~observeOnReturn() {
        s.takeCombatVisuals();
        s.observeEncounterCapacityFreeze();
    }
};

}  // namespace

void Scene::updateIncome(double dt) {
    wavesPart.income.timer += dt;
    if (wavesPart.income.timer < 1) return;
    wavesPart.income.timer -= 1;
    wavesPart.income.buckets[size_t(wavesPart.income.current)] = worldPart.currency - wavesPart.income.lastCurr;
    wavesPart.income.lastCurr = worldPart.currency;
    wavesPart.income.current = (wavesPart.income.current + 1) % 5;
    int64_t sum = 0;
    for (int64_t b : wavesPart.income.buckets) sum += b;
    wavesPart.income.ratePerSec = sum / 5;
    wavesPart.incomeRate = wavesPart.income.ratePerSec;
}

Result<void> Scene::updateProductionFrame() {
    const double dt = 1.0 / 60;
    observeOnReturn observe{*this};
    ++worldPart.perf.frames;
    worldPart.perf.warpImpulsesThisFrame = 0;

    // Proposals and previews run on control ticks, in every state (a
    // development freeze included), ahead of the peer's messages: one that
    // runs out now is gone before an answer read in this update could take it.
    if (worldPart.gameMode == ModeCoop) advanceCoopControlTick(*this);

    worldPart.projectilesSpawnedThisFrame = 0;
    beginProjectileAdmissionFrame(worldPart);

    // Sounds played since the last frame go into the bounded event ring.
    if (hostPart.audio != nullptr) {
        devRun().sfxDrainBuf.clear();
        hostPart.audio->DrainRecentSounds(devRun().sfxDrainBuf);
        for (std::string_view name : devRun().sfxDrainBuf) mcpEmitSFX(name);
    }

    if (devRun().devEditPaused || worldPart.mcpFrozen) {
        worldPart.markTowerSpatialDirty();
        presentationPart.uiAnim.displayedCurrency = double(worldPart.currency);
        presentationPart.uiAnim.displayedLives = double(worldPart.lives);
        return Ok();
    }
    // With a peer: the link's step, closed by the co-op network step even while
    // the link recovers; then, recovering, nothing but the leave control.
    if (modesPart.mp.conn != nullptr) {
        // A live pair's opponent arena leaves the link to the root.
        if (!worldPart.versusArenaChild) updateMultiplayerConnection(*this);
        if (updateCoopNetwork(*this)) return Ok();
    }
    // On the phone the match's dialog takes the leave control's place, and
    // while the link is down it holds the whole frame; without a link it only
    // leaves nothing to draw.
    if (updatePhoneMultiplayerDialogFrame(*this, hostPart.input)) return Ok();
    if (modesPart.mp.conn != nullptr && multiplayerRecoveryPending(*this)) {
        (void)handleLeaveControlInput(*this, hostPart.input);
        return Ok();
    }
    // The roguelike damage amplifier, on every frame whatever the state. The
    // run autosaves on the frame clock; the relic timers move with the ticks.
    worldPart.damageAmp = 1;
    worldPart.ariaRelicMult = 0;
    if (worldPart.gameMode == ModeRoguelike) {
        if (const auto& cfg = modesPart.rogue.encounterCfg; cfg && cfg->RelicMods && cfg->RelicMods->NexusARIAMult > 0)
            worldPart.ariaRelicMult = cfg->RelicMods->NexusARIAMult;
        worldPart.damageAmp = modesPart.rogue.crescendoBuff > 0 ? 1 + modesPart.rogue.crescendoBuff : 1;
        if (modesPart.rogue.cacophonyDmgBuff > 0 && modesPart.rogue.cacophonyTimer > 0) worldPart.damageAmp *= modesPart.rogue.cacophonyDmgBuff;
        rogueAutosaveTick(*this, dt);
    }

    // Slow-frame watch: frames below 55 fps are counted; a report goes out at
    // most every cooldown, at any rate with performance logging on, else below
    // 25 fps (a rate not measured yet is no drop).
    if (hostPart.engine != nullptr) {
        double f = hostPart.engine->ActualFPS();
        if (f > 0 && f < 55) ++worldPart.perf.slowFrames;
        auto now = std::chrono::steady_clock::now();
        if ((isPerfLoggingEnabled() || (f > 0 && f < 25)) && now - worldPart.perf.lastLogTime >= worldPart.perf.logCooldown) {
            worldPart.perf.lastLogTime = now;
            gameplay::logPerformanceDrop(*this, f);
        }
    }

    updateTouchHintSource(*this);

    // The open pause menu takes the frame's input (versus plays on under it).
    if (presentationPart.pauseMenuOpen && worldPart.gameMode != ModeVersus) {
        // A build-panel touch under the menu ends here: its release must not pick.
        inputRun().sel.panelTouch.touchActive = inputRun().sel.panelTouch.dragging = false;
        // The pause fade and its music duck go on under the menu: a pause taken
        // through the menu would otherwise never duck the music.
        updatePauseAnimations(*this, dt);
        handlePauseMenuInput(*this);
        return Ok();
    }

    auto pressed = [&](std::string_view a) { return hostPart.input != nullptr && hostPart.input->ActionPressed(a); };
    // The versus match menu opened in this frame takes the rest of its controls.
    consumedInput consumed;
    std::optional<consumeInputFor> menuTookControls;
    auto openMatchMenu = [&] {
        if (!pauseAndOpenMenu(*this)) return false;
        menuTookControls.emplace(hostPart.input, consumed);
        return true;
    };
    // A versus arena whose view controls took the press, or under the
    // opponent's full view, reads none of its own keys this frame.
    if (worldPart.gameMode == ModeVersus && versusMatch().status().inputBlocked())
        menuTookControls.emplace(hostPart.input, consumed);
    if (handleDesktopFooterHelpInput(*this)) return Ok();

    // On the phone, paused with the menu closed, a click or the pad's confirm on
    // the MENU control opens the menu (a touch there is the HUD's own).
    if (InputView* in = hostPart.input; in != nullptr && in->Layout().phone() && shellPart.state == StatePaused) {
        const bool press = in->MouseJustPressed() || (in->VirtualCursorActive() && in->GamepadActionPressed("confirm"));
        if (const auto [x, y] = in->PointerPosition(); press && hitMenuButton(in->Layout(), x, y) && pauseAndOpenMenu(*this))
            return Ok();
    }
    if (pressed("cancel")) {
        if (replayPart.playing()) {
            replayPart.stopPlayback();
            if (hostPart.game != nullptr) hostPart.game->SetScene(2);
            return Ok();
        }
        // An open Switchyard panel or tower panel closes first; the next press pauses.
        // Neither is drawn over the end screen: there the press is the end screen's.
        const bool ended = shellPart.state == StateVictory || shellPart.state == StateDefeat;
        if (!ended && closeSwitchyardPanel(*this)) return Ok();
        if (selectionState& sel = inputRun().sel; !ended && sel.showingUpgradeUI && shellPart.state != StatePaused) {
            sel.showingUpgradeUI = false;
            sel.placed = {};
            sel.targetingModal = false;
            return Ok();
        }
        // Already paused (the window lost focus, or the pause key) opens the menu too;
        // a versus match plays on under it.
        if (worldPart.gameMode == ModeVersus) {
            (void)openMatchMenu();
        } else if (pauseAndOpenMenu(*this)) {
            // The tower being placed waits under the menu: RESUME returns to it.
            return Ok();
        }
    }
    // The pad's cancel with its cursor where the menu did not open: it resumes
    // a paused game or closes the tower panel.
    if (InputView* in = hostPart.input;
        in != nullptr && !menuTookControls && in->VirtualCursorActive() && in->GamepadActionPressed("cancel")) {
        selectionState& sel = inputRun().sel;
        if (shellPart.state == StatePaused) {
            requestLocalResume(*this);
            presentationPart.pauseMenuOpen = false;
            return Ok();
        }
        if (sel.showingUpgradeUI && shellPart.state != StateVictory && shellPart.state != StateDefeat) {
            sel.showingUpgradeUI = false;
            sel.placed = {};
            sel.targetingModal = false;
            return Ok();
        }
    }
    // The leave control the last frame drew, while it is live: paused with a
    // peer, or with the link down. A menu over it took the frame above.
    if (!menuTookControls && modesPart.mp.conn != nullptr) {
        const netLinkStatus link = linkStatusOf(modesPart.mp);
        if ((shellPart.state == StatePaused || link.clientDisconnected || link.disconnected) &&
            handleLeaveControlInput(*this, hostPart.input))
            return Ok();
    }
    if (pressed("pause")) {
        // Versus never stops: its pause is the match menu.
        if (worldPart.gameMode == ModeVersus) {
            (void)openMatchMenu();
        } else if (shellPart.state == StatePaused) {
            requestLocalResume(*this);
            presentationPart.pauseMenuOpen = false;
        } else if (shellPart.state < StateVictory) {
            bool took = false;
            if (worldPart.gameMode == ModeCoop) {
                // Linked, the seat asks both seats' pause.
                took = requestLocalPause(*this);
                if (took) worldPart.scoreSkill.paused = true;
            } else {
                requestPauseKeyPause(*this);
                took = shellPart.state == StatePaused;
            }
            // The pad has no menu key: its pause button opens the menu with the pause.
            if (InputView* in = hostPart.input; took && in->VirtualCursorActive() && in->GamepadActionPressed("pause"))
                openPausePage(*this, false, false);
        }
    }
    const bool endScreenSpeeds = (shellPart.state == StateVictory || shellPart.state == StateDefeat) &&
                                 worldPart.gameMode != ModeCoop && worldPart.gameMode != ModeVersus;
    if (replayPart.playing() && endScreenSpeeds) {
        // The recording has ended: the end screen's speed is the viewer's own.
        sceneCommandPort port(*this);
        if (pressed("speed_down") && shellPart.gameSpeedIndex > 0) (void)setSpeedIndex(port, shellPart.gameSpeedIndex - 1);
        if (pressed("speed_up")) (void)setSpeedIndex(port, shellPart.gameSpeedIndex + 1);
    } else if (replayPart.playing()) {
        // Playback keeps the recorded speeds: a viewer's pace is the replay's own speed keys.
    } else if ((shellPart.state < StateVictory || shellPart.state == StatePaused)) {
        // The request refuses the development speeds and follows the tutorial's gates.
        if (pressed("speed_down") && shellPart.gameSpeedIndex > 0) (void)requestGameSpeedFromLocalInput(*this, shellPart.gameSpeedIndex - 1);
        if (pressed("speed_up") && shellPart.gameSpeedIndex < maxAllowedGameSpeedIndex())
            (void)requestGameSpeedFromLocalInput(*this, shellPart.gameSpeedIndex + 1);
    } else if (endScreenSpeeds) {
        // The tick's start records the speed it meets.
        if (pressed("speed_down") && shellPart.gameSpeedIndex > 0)
            (void)submitTrustedCommand(*this, indexCommand(commandKind::speed, shellPart.gameSpeedIndex - 1));
        if (pressed("speed_up")) (void)submitTrustedCommand(*this, indexCommand(commandKind::speed, shellPart.gameSpeedIndex + 1));
    }

    // Slash opens the controls (not on phones), which refuses outside play and
    // pause; Tab is the dispatcher's.
    if (!menuTookControls && hostPart.screenClass != game::ScreenClassPhone && hostPart.input != nullptr) {
        if (hostPart.input->KeyJustPressed("Slash") && pauseAndOpenControls(*this)) return Ok();
    }

    // Presentation animations run on the unscaled step.
    updatePauseAnimations(*this, dt);

    if (worldPart.currency != presentationPart.uiAnim.lastCurrency) {
        presentationPart.uiAnim.currencyFlashTimer = 0.4;
        presentationPart.uiAnim.lastCurrency = worldPart.currency;
    }
    if (worldPart.lives != presentationPart.uiAnim.lastLives) {
        presentationPart.uiAnim.livesFlashTimer = 0.4;
        presentationPart.uiAnim.lastLives = worldPart.lives;
    }
    presentationPart.uiAnim.currencyFlashTimer = std::max(0.0, presentationPart.uiAnim.currencyFlashTimer - dt);
    presentationPart.uiAnim.livesFlashTimer = std::max(0.0, presentationPart.uiAnim.livesFlashTimer - dt);
    double k = 1 - std::pow(0.001, dt / 0.3);
    presentationPart.uiAnim.displayedCurrency += (double(worldPart.currency) - presentationPart.uiAnim.displayedCurrency) * k;
    presentationPart.uiAnim.displayedLives += (double(worldPart.lives) - presentationPart.uiAnim.displayedLives) * k;
    advanceHUDSlides(presentationPart.uiAnim, inputRun().sel, dt);
    // The boss bar fades in over half a second once its boss is on the field.
    if (worldPart.bossActive != nullptr)
        presentationPart.bossHealthBarAlpha = std::min(1.0, presentationPart.bossHealthBarAlpha + 2 * dt);

    // Losing focus pauses a solo game.
    bool focused = hostPart.input == nullptr || hostPart.input->Focused();
    if (presentationPart.wasFocused && !focused && !devRun().mcpCaptureMode && modesPart.mp.conn == nullptr && shellPart.state < StateVictory)
        (void)submitTrustedCommand(*this, indexCommand(commandKind::pauseSet, 1));
    presentationPart.wasFocused = focused;

    worldPart.time += dt;
    updateIncome(dt);
    inputRun().sel.towerTime += dt;
    presentationPart.gridOffset += 20 * dt;
    if (presentationPart.gridOffset > 80) presentationPart.gridOffset -= 80;

    // The phone and tablet touch controls take their touches before the dispatcher.
    if (hostPart.input != nullptr) updatePhoneTouchFrame(*this, hostPart.input, hostPart.input->Layout(), dt);
    // An open phone sheet held the frame: the encounter does not advance.
    if (inputRun().phone.sheetHeldFrame) return Ok();

    // The end screen's input runs on every update it is shown.
    auto endScreenFrame = [this] {
        inputRun().sel.panelTouch.touchActive = inputRun().sel.panelTouch.dragging = false;
        updateTabbedEndScreen(*this);
    };
    if (modesPart.mp.conn == nullptr || modesPart.mp.isHost) {
        (void)updateHeroShowcaseInput(*this);
        // One of tick or end screen, by the state met here: the tick that
        // completes a level has read this frame's presses already.
        switch (shellPart.state) {
            case StatePlaying:
            case StateWaveComplete: updatePlaying(dt); break;
            case StateVictory:
            case StateDefeat: endScreenFrame(); break;
            case StatePaused:
                // A paused watch only applies the records due: the viewer's
                // clicks build nothing into the recording.
                if (replayPart.playing()) injectReplayActions(*this);
                else handleInput();
                break;
            case StateBriefing:
                worldPart.perf.soundsThisFrame = 0;  // no tick runs to start the budget anew
                updateBriefing(*this, dt);
                break;
            default: break;
        }
    } else {
        // The host's commands and frames; no tick of its own, but the guest
        // plays its seat: the briefing, then its player's commands.
        updateGuest(*this);
        takeSharedVersusGuestFrame(*this, dt);
        // A guest runs no tick: its own phone details close on the frame step.
        updatePhoneHUDDetails(*this, dt);
        if (shellPart.state == StateVictory || shellPart.state == StateDefeat) {
            endScreenFrame();
        } else if (shellPart.state == StateBriefing) {
            worldPart.perf.soundsThisFrame = 0;
            updateBriefing(*this, dt);
        } else {
            handleInput();
        }
        // The guest's own effects move after its input, on the frame's time.
        updateClientVisuals(*this, dt);
    }
    updateAchievementToasts(dt);
    return Ok();
}

void Scene::updateAchievementToasts(double dt) {
    // A mode that grants nothing leaves the manager's grants for the hub.
    if (worldPart.match.achievements != nullptr && hostPart.achievements != nullptr) {
        pendingGrants.clear();
        hostPart.achievements->PopPending(pendingGrants);
        if (hostPart.achievements->ShowLocalToasts()) {
            for (const std::string& id : pendingGrants) {
                AchievementToast t;
                if (!hostPart.achievements->Describe(id, t.message, t.desc)) continue;
                t.title = "ACHIEVEMENT UNLOCKED";
                achievementToasts.push_back(std::move(t));
                playOneSound(soundUpgrade);
            }
        }
    }
    for (AchievementToast& t : achievementToasts) t.timer += dt;
    std::erase_if(achievementToasts, [](const AchievementToast& t) { return t.timer >= 3.9; });
}

void advanceHUDSlides(uiAnimState& a, selectionState& sel, double dt) {
    if (Tower* t = sel.placed.get(); sel.showingUpgradeUI && t != nullptr) {
        a.upgradePanelSlide = std::min(1.0, a.upgradePanelSlide + dt / 0.2);
        a.upgradePanelTower = t;
    } else {
        a.upgradePanelSlide = std::max(0.0, a.upgradePanelSlide - dt / 0.15);
        if (a.upgradePanelSlide < 0.001) a.upgradePanelTower = {};
    }
    a.targetingSlide = std::clamp(a.targetingSlide + (sel.targetingModal ? dt / 0.15 : -dt / 0.1), 0.0, 1.0);
    if (sel.selectedEnemy.Live()) {
        sel.enemyInfoSlide = std::min(1.0, sel.enemyInfoSlide + dt / 0.2);
    } else {
        sel.enemyInfoSlide = std::max(0.0, sel.enemyInfoSlide - dt / 0.15);
        if (sel.enemyInfoSlide < 0.001) sel.selectedEnemy = {};
    }
}

}  // namespace hw::gameplay
