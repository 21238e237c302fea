/*
 * Drives the guided level as a step machine: updateTutorial compares the scene with what the
 * current step is waiting for, and advanceTutorial switches steps and queues the narration. Some
 * transitions pass through a timed wait, kept in pendingStep and its companion fields, during
 * which the old step stays current. recoverTutorialPractice runs ahead of the step logic and moves
 * the lesson back when the towers it needs are gone. The permission queries at the end read the
 * same state, so changing a step number or a wait also changes what the player may do.
 * initTutorial has to run first, because it resets that state and picks the starting step.
 */
#include <algorithm>

#include "internal/data/towers.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/parts/presentation_controls.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/scenes/gameplay/waves/waves.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"

namespace hw::gameplay {

namespace {

// Both the starting purse and the floor that recovery lifts the player back to.
constexpr int64_t tutorialCurrency = 500;

bool inTutorial(ariaRoomView s) { return s.world().gameMode == ModeTutorial; }
tutorialState& tut(ariaRoom s) { return s.run().tutorial; }
const tutorialState& tut(ariaRoomView s) { return s.run().tutorial; }

bool ariaTutorialOverlayShown(ariaRoomView s) { return s.run().aria.overlayActive; }

// Whether the player has the wave information before them: the phone's open
// preview, elsewhere the pointer on the telemetry (the HUD answers that).
bool tutorialWaveInfoVisible(ariaRoomView s) {
    const World& w = s.world();
    const bool endless = w.gameMode == ModeEndless || w.gameMode == ModeDaily || (w.gameMode == ModeMaze && w.mazeEndless);
    // With a finite list of waves nothing is left to show after the last: 10 waves and WaveNumber
    // 10 answer false.
    if (!endless && s.waves().waveMgr.WaveNumber >= int64_t(s.waves().waves.size())) return false;
    if (s.host().screenClass == game::ScreenClassPhone) return s.inputView().phone.details.showWavePreview;
    presentationControls* c = s.host().controls;
    return c != nullptr && c->WaveInfoVisible(s.view());
}

// Sets a floor and never takes money away: with a floor of 500, 10 becomes 500 and 620 stays 620.
void raiseCurrency(ariaRoom s, int64_t to) {
    int64_t& c = s.world().currency;
    c = std::max(c, to);
}

// Goes by the Dead flag rather than the list size, so a list holding only dead entries counts as
// clear.
bool anyLivingEnemy(const World& w) {
    for (const Enemy* e : w.enemies)
        if (!e->Dead) return true;
    return false;
}

bool placedTowerSelectedWithPanel(const selectionState& sel) { return sel.showingUpgradeUI && bool(sel.placed); }

bool groupSelectedWithPanel(const selectionState& sel) { return sel.showingUpgradeUI && sel.towers.size() >= 2; }

}  // namespace

void initTutorial(ariaRoom s) {
    World& w = s.world();
    tutorialState& t = s.run().tutorial;
    // The reset below would wipe the target, and a first path with fewer than three points gives
    // no new one, so the old value is carried over.
    const geom::Vec2 keep = t.targetPos;
    t = {};
    t.targetPos = keep;
    s.player().clearBuildTower();
    w.currency = tutorialCurrency;
    w.lives = w.startingLives = 30;
    uiAnimState& ui = s.presentation().uiAnim;
    // The displayed and last-seen copies take the new values too, so the reset itself leaves no
    // difference to show as a gain or loss.
    ui.displayedCurrency = double(w.currency), ui.lastCurrency = w.currency;
    ui.displayedLives = double(w.lives), ui.lastLives = w.lives;
    w.match.startCurrency = w.currency;
    sceneWaveDirector& d = s.waves();
    d.income = {};
    // Income tracking restarts from the new purse; a stale lastCurr would differ from the currency
    // by the size of the reset.
    d.income.lastCurr = w.currency;
    d.incomeRate = 0;
    w.rules.mods.EnemyHealthMult = 0.5;
    // Three points are needed because the target lies beside p[1], a tenth of the way down to
    // p[2]: p[1] = (300, 200) and p[2] = (300, 500) give (360, 230).
    if (!w.paths.empty() && w.paths[0].size() >= 3) {
        const std::vector<geom::Vec2>& p = w.paths[0];
        // The phone layout's world scale is 1 on every class this scene lays out.
        t.targetPos = {p[1].X + 60, p[1].Y + 0.1 * (p[2].Y - p[1].Y)};
    }
    ariaProfile* prof = ariaProfileOf(s);
    t.postShowcase = prof != nullptr && prof->IsHeroShowcaseCompleted();
    if (t.postShowcase) {
        // Comes after targetPos is set, since the tower is placed there. Step 5 requires a tower
        // on the field, or recovery would send the lesson to step 2.
        prePlaceTutorialTower(s);
        t.step = 5;
        queueNarrativeOverlay(s, "tutorial_postshowcase_welcome");
    } else {
        t.step = 1;
        queueNarrativeOverlay(s, "tutorial_welcome");
    }
}

void prePlaceTutorialTower(ariaRoom s) {
    const data::TowerDef* def = data::GetTower("pulse");
    // Without the definition nothing is placed, and the recovery check later falls back to step 2.
    if (def == nullptr) return;
    const geom::Vec2 at = tut(s).targetPos;
    (void)s.prePlaceTower(def, at.X, at.Y);
}

// Schedules a step change after a delay. The first wait wins: a call made while one is pending is
// ignored. A zero or negative delay finishes inside this call, so the step may already have
// changed on return.
void beginTutorialObservation(ariaRoom s, int64_t step, std::string_view overlay, double delay) {
    tutorialState& t = tut(s);
    if (t.pendingStep != 0) return;
    t.pendingStep = step;
    t.pendingOverlay = overlay;
    t.pendingDelay = std::max(0.0, delay);
    t.pendingElapsed = 0;
    if (t.pendingDelay == 0) finishTutorialObservation(s);
}

bool tutorialContinueInputPressed(ariaRoom s) {
    InputView* in = s.host().input;
    if (in == nullptr) return false;
    if (in->MouseJustPressed() || in->ActionPressed("confirm")) return true;
    // The list lives in the tutorial state so its storage is reused from call to call. Nothing
    // here empties it, so the result relies on JustPressedTouchIDs replacing its contents.
    std::vector<int64_t>& fresh = tut(s).freshTouches;
    if (fresh.capacity() < 16) fresh.reserve(16);
    in->JustPressedTouchIDs(fresh);
    return !fresh.empty();
}

// Returns true while a wait is pending, including the call that ends it, so the new step's own
// case is not run before the next update.
bool updateTutorialObservation(ariaRoom s, double dt) {
    tutorialState& t = tut(s);
    if (t.pendingStep == 0) return false;
    t.pendingDelay -= dt;
    t.pendingElapsed += dt;
    // A press counts only from 0.6 s on, so the click that completed the step doesn't also skip
    // the wait. Of a 3 s wait, a press at 0.5 s does nothing and one at 0.7 s ends it.
    if (t.pendingDelay <= 0 || (t.pendingElapsed >= 0.6 && tutorialContinueInputPressed(s))) finishTutorialObservation(s);
    return true;
}

void finishTutorialObservation(ariaRoom s) {
    tutorialState& t = tut(s);
    const int64_t step = t.pendingStep;
    const std::string_view overlay = t.pendingOverlay;
    // The wait is cleared before advancing, so the new step starts with nothing pending and its
    // permissions apply at once.
    t.pendingStep = 0;
    t.pendingOverlay = {};
    t.pendingDelay = 0;
    advanceTutorial(s, step, overlay);
}

void clearTutorialSelectionForStep(ariaRoom s, int64_t step) {
    // Steps 7 and 10 are about upgrading what is selected, so the selection has to survive the
    // change into them.
    if (step == 7 || step == 10) return;
    const selectionState& sel = s.inputView().sel;
    if (bool(sel.placed) || !sel.towers.empty() || sel.showingUpgradeUI) clearSelection(s.player());
}

void advanceTutorial(ariaRoom s, int64_t step, std::string_view overlay) {
    clearTutorialSelectionForStep(s, step);
    tutorialState& t = tut(s);
    t.step = step;
    // Steps 4 and 5 count their delays in this timer, so each step must start it from zero.
    t.timer = 0;
    if (step == 10) {
        // The group upgrade is always affordable when the lesson asks for it.
        const sceneModeStates& m = s.modes();
        int64_t sum = 0;
        // Adds up only the towers that can still be upgraded. Prices of 120 and 150 lift a purse
        // of 200 to 270, while a purse of 400 is left as it is.
        for (const towerRef& r : s.inputView().sel.towers) {
            const Tower* tw = r.get();
            if (tw == nullptr || tw->Level >= 3 || tw->CorruptionEffect != corruptionEffect::none) continue;
            // A negative maxUpgrade means no cap; a cap of 2 leaves out towers already at level 2.
            if (m.custom.maxUpgrade >= 0 && tw->Level >= m.custom.maxUpgrade) continue;
            sum += towerUpgradePrice(s.player(), tw);
        }
        raiseCurrency(s, sum);
    }
    if (!overlay.empty()) queueNarrativeOverlay(s, overlay);
}

// True when the group lesson can't go on with the virtual cursor: no group is selected and no two
// towers share a definition. One pulse beside a different tower gives true, two pulses give false.
// It also opens placement for a pulse in isTutorialBlockingPlacement.
bool tutorialNeedsControllerPracticeTower(ariaRoomView s) {
    const tutorialState& t = tut(s);
    if (!inTutorial(s) || (t.step != 9 && t.step != 10) || s.replay().playing() || t.multiUpDone) return false;
    InputView* in = s.host().input;
    if (in == nullptr || !in->VirtualCursorActive()) return false;
    const selectionState& sel = s.inputView().sel;
    if (groupSelectedWithPanel(sel)) return false;
    const std::vector<Tower*>& towers = s.world().towers;
    for (size_t i = 0; i < towers.size(); ++i)
        for (size_t j = i + 1; j < towers.size(); ++j)
            if (towerDef(towers[i]) != nullptr && towerDef(towers[i]) == towerDef(towers[j])) return false;
    return true;
}

// Moves the lesson back when its towers are missing, and returns true if it did, which ends that
// update. Steps 4 to 8 need one tower, 9 and 10 need two, and the others need none.
bool recoverTutorialPractice(ariaRoom s) {
    if (!inTutorial(s) || s.replay().playing()) return false;
    tutorialState& t = tut(s);
    if (t.step == 10 && tutorialNeedsControllerPracticeTower(s)) {
        advanceTutorial(s, 9, {});
        return true;
    }
    int64_t need = 0;
    // During the wait from step 3 to 4 the tower already stands, so losing it then counts as
    // losing it in step 4. Step 3 without that wait still expects an empty field.
    const int64_t step = t.step == 3 && t.pendingStep == 4 ? 4 : t.step;
    if (step >= 4 && step <= 8) need = 1;
    if (step == 9 || step == 10) need = 2;
    const int64_t have = int64_t(s.world().towers.size());
    if (need == 0 || have >= need) return false;
    // A wait left running would later jump to its own step and undo the move back.
    t.pendingStep = 0;
    t.pendingOverlay = {};
    t.pendingDelay = t.pendingElapsed = 0;
    t.multiUpDone = false;
    clearSelection(s.player());
    raiseCurrency(s, tutorialCurrency);
    if (have >= 1) {
        // One tower is left of the two needed, so the lesson resumes at step 8 with the build
        // choice made.
        s.player().chooseBuildTower("pulse");
        advanceTutorial(s, 8, {});
    } else {
        // Step 2 ends as soon as "pulse" is chosen, so a choice left over would skip it.
        s.player().clearBuildTower();
        advanceTutorial(s, 2, {});
    }
    return true;
}

void updateTutorial(ariaRoom s, double dt) {
    tutorialState& t = tut(s);
    // Recovery is tested last, so it runs only in an active tutorial, and before the switch, which
    // then doesn't act on a step that has lost its towers.
    if (!inTutorial(s) || t.step == 0 || recoverTutorialPractice(s)) return;
    t.pulse += 4 * dt;
    // Comparing with lastStep catches every change of step, including those that don't go through
    // advanceTutorial. The time keeps running during waits.
    if (t.step == t.lastStep) {
        t.stepElapsed += dt;
    } else {
        t.lastStep = t.step;
        t.stepElapsed = 0;
    }
    if (updateTutorialObservation(s, dt)) return;
    World& w = s.world();
    const waveManager& waves = s.waves().waveMgr;
    switch (t.step) {
        case 1:
            if (!ariaTutorialOverlayShown(s)) t.step = 2;
            break;
        case 2:
            if (s.inputView().sel.tower == "pulse") advanceTutorial(s, 3, "tutorial_place");
            break;
        case 3:
            if (!w.towers.empty()) beginTutorialObservation(s, 4, "tutorial_combat", 3);
            break;
        case 4:
            // The wave must have started and be fully gone. The 4 s add up only while the field is
            // clear, and the lesson then skips step 5, which belongs to the post-showcase start.
            if (waves.WaveNumber > 0 && !anyLivingEnemy(w) && waves.activeCount == 0) {
                t.timer += dt;
                if (t.timer >= 4) advanceTutorial(s, 6, "tutorial_clicktower");
            }
            break;
        case 5:
            // The wave information counts as read once the player looked at it.
            if (!t.waveInfoSeen && !ariaTutorialOverlayShown(s) && tutorialWaveInfoVisible(s)) t.waveInfoSeen = true;
            // Once seen, the information may be closed again without stopping the timer. After 2.5
            // s a press is still needed.
            if (t.waveInfoSeen) {
                t.timer += dt;
                if (t.timer >= 2.5 && tutorialContinueInputPressed(s)) advanceTutorial(s, 6, "tutorial_clicktower");
            }
            break;
        case 6:
            if (placedTowerSelectedWithPanel(s.inputView().sel)) advanceTutorial(s, 7, "tutorial_upgrade");
            break;
        case 7: {
            bool upgraded = false;
            // A level above 0 on one tower is enough, whichever tower the player chose.
            for (const Tower* tw : w.towers) upgraded = upgraded || tw->Level > 0;
            if (!upgraded) break;
            clearSelection(s.player());
            if (t.postShowcase) s.player().clearBuildTower();
            beginTutorialObservation(s, 8, t.postShowcase ? "tutorial_placesecond_postshowcase" : "tutorial_placesecond", 3);
            break;
        }
        case 8:
            if (w.towers.size() < 2) break;
            // Only the "controls" lesson goes through steps 9 to 13; otherwise the lesson jumps to
            // free play at 14.
            if (s.run().training.active && s.run().training.lessonKind == "controls") {
                advanceTutorial(s, 9, "tutorial_drag_intro");
                break;
            }
            advanceTutorial(s, 14, {});
            if (!s.run().training.active)
                queueAriaOverlay(s, "training_core_ready",
                                 "Defense ready. Credits and tower upgrades last for this stage. Finish the waves, then "
                                 "try heroes or group controls in CODEX > TRAINING whenever you like.",
                                 data::AriaEmotion::Confident);
            break;
        case 9:
            if (tutorialNeedsControllerPracticeTower(s)) {
                // Keeps the purse at 500 or more while the extra tower is missing, so the step
                // can't stall for lack of money.
                raiseCurrency(s, tutorialCurrency);
                break;
            }
            if (groupSelectedWithPanel(s.inputView().sel)) advanceTutorial(s, 10, {});
            break;
        case 10:
            if (t.multiUpDone) beginTutorialObservation(s, 11, "tutorial_earlywave", 3);
            break;
        case 11:
            if (t.waveSummoned) beginTutorialObservation(s, 12, "tutorial_auto", 5);
            break;
        case 12:
            if (t.autoSendOn || waves.AutoSend) {
                // Remembered because the wave permissions read it during the wait for step 13,
                // which lets automatic waves go on through those 5 s.
                t.autoSendOn = true;
                beginTutorialObservation(s, 13, "tutorial_speed", 5);
            }
            break;
        case 13:
            if (t.speedChanged) beginTutorialObservation(s, 14, "tutorial_freeplay", 3);
            break;
        default: break;
    }
}

bool isTutorialBlockingPlacement(ariaRoomView s) {
    if (!inTutorial(s)) return false;
    const tutorialState& t = tut(s);
    if (t.pendingStep != 0) return true;
    // A narrow exception in steps 9 and 10, where placement is otherwise closed: only the pulse
    // may be built.
    if (tutorialNeedsControllerPracticeTower(s)) return s.inputView().sel.tower != "pulse";
    return !(t.step == 3 || t.step == 8 || t.step >= 14);
}

bool isTutorialBlockingWaves(ariaRoomView s) {
    if (!inTutorial(s)) return false;
    const tutorialState& t = tut(s);
    const int64_t wave = s.waves().waveMgr.WaveNumber;
    // Has to come before the general wait test, which would otherwise stop the automatic waves the
    // player has just switched on.
    if (t.step == 12 && t.pendingStep == 13 && t.autoSendOn) return false;
    if (t.pendingStep != 0) return true;
    // Lets the first wave start and holds back the second; the post-showcase start does the same
    // in steps 6 and 7.
    if (t.step == 4) return wave > 0;
    if (t.postShowcase) {
        if (t.step == 5) return true;
        if (t.step == 6 || t.step == 7) return wave > 0;
    }
    return t.step < 13;
}

bool tutorialAllowsManualWave(ariaRoomView s) {
    if (!inTutorial(s)) return true;
    const tutorialState& t = tut(s);
    // Step 13 is left out although waves are open there: calling one by hand returns with free
    // play at 14.
    return t.pendingStep == 0 && (t.step == 11 || t.step >= 14);
}

bool tutorialAllowsAutoSend(ariaRoomView s) {
    if (!inTutorial(s)) return true;
    const tutorialState& t = tut(s);
    if (t.step == 12 && t.pendingStep == 13 && t.autoSendOn) return true;
    return t.pendingStep == 0 && t.step >= 12;
}

bool tutorialAllowsSpeedChange(ariaRoomView s) {
    if (!inTutorial(s)) return true;
    const tutorialState& t = tut(s);
    return t.pendingStep == 0 && (t.step == 13 || t.step >= 14);
}

bool tutorialAllowsUpgrade(ariaRoomView s) {
    if (!inTutorial(s)) return true;
    const tutorialState& t = tut(s);
    if (t.pendingStep != 0) return false;
    // Step 7 accepts an upgrade whatever is selected, while step 10 wants at least two towers
    // selected.
    return t.step == 7 || (t.step == 10 && s.inputView().sel.towers.size() >= 2) || t.step >= 14;
}

}  // namespace hw::gameplay
