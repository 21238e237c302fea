/*
 * Turns one tick of player input into changes of the gameplay scene. readInputSnapshot samples the
 * input view once, and dispatchPlayerInput passes that snapshot down a fixed ladder of gates and
 * handlers, where an early return means the input was taken. A primary press goes through
 * clickChain, which offers it to the controls over the battlefield first; a press that none of
 * them takes starts a drag, and the drag's release becomes a click or a selection rectangle. Drag
 * and sentinel aim live in the run's selectionState, which carries them from one tick to the next.
 * Much of what alters the encounter goes out through submitCommand, while selection and drag state
 * are written directly.
 */
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "internal/data/towers.hpp"
#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/deck.hpp"
#include "internal/scenes/gameplay/aria/highlight.hpp"
#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"
#include "internal/scenes/gameplay/aria/showcase.hpp"
#include "internal/scenes/gameplay/aria/showcase_hero.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/input/phone_controls.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/input/tablet_footer.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/reprise_state.hpp"
#include "internal/scenes/gameplay/coop/hud_view.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/ui/pointer/claims.hpp"

namespace hw::gameplay {

namespace {

// The pointer travel, in scene coordinates, below which a press and its release count as a click.
// The comparison is strict, so a travel of exactly 5 is already a rectangle.
constexpr double clickDistance = 5;
// Build panel scroll for one unit of wheelY: a wheelY of -2 adds 80 to panelScroll before the
// clamp.
constexpr double wheelStep = 40;

bool desktopOrTablet(const inputSnapshot& in) { return !in.layout.phone(); }

void selectBuildType(inputRoom s, size_t index) { selectTowerGridIndex(s, int64_t(index)); }

// A running drag counts as activity even in a tick without a button edge, so a gate that tests
// this also stops the drag from advancing. A resting pointer does not count, which lets keys
// through while it hovers over an overlay.
bool pointerActivity(const inputSnapshot& in, const selectionState& sel) {
    return in.primaryPress || in.secondaryPress || in.leftRelease || in.rightRelease || sel.isDragging ||
           sel.sentinelAimDragging;
}

// True implies that towerDef(t) is not null; clickChain relies on this when it reads the
// definition's Size without a check of its own.
bool isSentinel(const Tower* t) {
    const data::TowerDef* d = towerDef(t);
    return d != nullptr && d->ID == "sentinel";
}

// Must run before the caller changes the tower's facing or aiming flag, because the values saved
// here are what cancelPointerDrag writes back.
void startSentinelAim(selectionState& sel, Tower* t) {
    sel.sentinelAimTower = t;
    sel.sentinelAimDragging = true;
    sel.sentinelAimOriginalFacing = t->SentinelFacing;
    sel.sentinelAimOriginalAiming = t->SentinelAiming;
}

// Forgets the aim without touching the tower. A cancel has to restore the tower's fields before
// this call, since the saved originals are wiped here.
void clearSentinelAim(selectionState& sel) {
    sel.sentinelAimTower = {};
    sel.sentinelAimDragging = false;
    sel.sentinelAimOriginalFacing = 0;
    sel.sentinelAimOriginalAiming = false;
}

}  // namespace

void cancelPointerDrag(selectionState& sel) {
    sel.isDragging = false;
    if (!sel.sentinelAimDragging) return;
    // Without a tower behind the reference there is nothing to restore, but the aim state is still
    // cleared below.
    if (Tower* t = sel.sentinelAimTower.get()) {
        t->SentinelFacing = sel.sentinelAimOriginalFacing;
        t->SentinelAiming = sel.sentinelAimOriginalAiming;
    }
    clearSentinelAim(sel);
}

namespace {

void placeSelectedType(inputRoom s, double x, double y) {
    World& w = s.world();
    const data::TowerDef* def = data::GetTower(s.run().sel.tower);
    if (def == nullptr) return;  // no type selected: no sound either
    // In maze mode the point is snapped first, so the placement is tried at the snapped position
    // and not at the raw pointer.
    if (w.gameMode == ModeMaze) {
        geom::Vec2 c = snapToMazeGrid(w, x, y);
        x = c.X, y = c.Y;
    }
    (void)placeTowerForPlayer(s, def, x, y);
}

// A short drag: a tower under the point, else closing the panel, else an
// enemy, else a placement.
void resolveClick(inputRoom s, double x, double y) {
    World& w = s.world();
    selectionState& sel = s.run().sel;
    // The first tower in list order that contains the point wins, not the nearest one.
    for (Tower* t : w.towers) {
        const data::TowerDef* d = towerDef(t);
        if (d == nullptr) continue;
        double dx = t->Pos.X - x, dy = t->Pos.Y - y;
        // Compares squares, so no root is needed. Size acts as a radius with an open edge: for a
        // Size of 20, a point 19 away hits (361 < 400) and one 20 away misses.
        if (dx * dx + dy * dy < d->Size * d->Size) {
            selectTower(s, t);
            // An enemy selected earlier is dropped, so the click leaves only the tower selected.
            sel.selectedEnemy = {};
            return;
        }
    }
    // A click beside the towers with the panel open is spent on closing it; placing there takes
    // another click.
    if (sel.showingUpgradeUI) {
        clearSelection(s);
        return;
    }
    if (presentationControls* c = s.host().controls) {
        // The drawing names one of the World's enemies; the selection holds the World's own.
        const Enemy* e = c->SelectableEnemyAt(s.view(), x, y);
        // The search turns the const pointer from the drawing into the World's mutable one and
        // drops an enemy that is no longer listed. It only compares pointers, so a null e is
        // harmless here and is rejected by the condition's own check.
        const std::vector<Enemy*>& live = s.world().enemies;
        if (auto it = std::find(live.begin(), live.end(), e); e != nullptr && it != live.end()) {
            // The generation is stored beside the pointer, so the reference records which use of
            // that enemy object was selected.
            sel.selectedEnemy = EnemyRef{*it, e->Generation};
            sel.enemyInfoSlide = 0;
            return;
        }
    }
    // With an enemy selected, a click on empty ground only deselects it and places nothing.
    if (sel.selectedEnemy.E != nullptr) {
        sel.selectedEnemy = {};
        return;
    }
    // These two refusals are silent, unlike the missile lesson's below.
    if (isTutorialBlockingPlacement(s.companionView()) || towerShowcaseBlocksPlacement(s.companionView())) return;
    // A launcher away from the lesson's markers is refused aloud, like any refused placement.
    if (missileTutorialBlocksPlacement(s.companionView(), x, y)) {
        s.host().outlet->Sound(soundUICancel);
        return;
    }
    // The last gate before placing; a point the hero showcase refuses is dropped without a sound.
    if (!heroShowcaseBlocksPlacement(s.companion(), x, y)) placeSelectedType(s, x, y);
}

// The handlers a primary press is offered in turn; true when one consumed it.
bool clickChain(inputRoom s, const inputSnapshot& in) {
    World& w = s.world();
    selectionState& sel = s.run().sel;
    const double x = in.x, y = in.y;
    // The co-op HUD's buttons sit over the battlefield: they take the click first.
    if (handleCoopHUDInput(s.coopOperation(), in.layout, x, y)) return true;
    presentationControls* controls = s.host().controls;
    if (desktopOrTablet(in) && controls != nullptr) {
        const phoneControlRect autoBtn = controls->AutoSendButton();
        // The width check skips a button that has no area, before the inclusive test could match
        // on its edge.
        if (autoBtn.W > 0 && autoBtn.ContainsInclusive(x, y)) {
            toggleAutoSendFromLocalInput(s);
            return true;
        }
        // The speed controls are asked only when the wave button did not take the click.
        if (controls->WaveButtonClick(s, x, y) || controls->SpeedControlsClick(s, x, y)) return true;
    }
    if (in.layout.tablet() && handleTabletFooterControlsInput(s, in.layout, x, y)) return true;
    if (desktopOrTablet(in)) {
        if (handlePanelClick(s, in.layout, x, y)) return true;
        // These two handlers serve a single selected tower. The targeting modal is asked before
        // the upgrade panel, so it wins wherever both would accept the point.
        if (sel.showingUpgradeUI && sel.towers.size() == 1 && sel.placed &&
            (handleTargetingModalClick(s, in.layout, x, y) || handleUpgradeClick(s, x, y)))
            return true;
        if (handleMultiUpgradeClick(s, in.layout, x, y)) return true;
    }
    // The desktop's ARIA deck: a card fires its slot, the Reprise card asks for the rewind.
    if (in.layout.screenClass == game::ScreenClassDesktop) {
        // A missing Reprise state is treated like a hidden card, so the hit test then leaves the
        // fifth card out.
        const RepriseState* r = s.repriseView().repriseState;
        const bool reprise = r != nullptr && !r->Hidden;
        // The result is 0 to 3 for an ability slot, 4 for the Reprise card and negative for a
        // miss.
        const int64_t card = hitTestARIAHUD(s.ariaView().aria, in.layout, reprise, x, y);
        if (card == 4) (void)submitCommand(s.commands(), indexCommand(commandKind::reprise, 0), playerClick);
        else if (card >= 0) (void)submitCommand(s.commands(), indexCommand(commandKind::ariaSlot, card), playerClick);
        // A hit on a card uses up the press whatever became of the command, so nothing under the
        // deck reacts to it.
        if (card >= 0) return true;
    }
    // The co-op strip and the footer cover the battlefield (the panels drawn
    // over them had their turn above): the rest of a press on them ends there.
    if (coopHUDCovers(s.coopOperation(), in.layout, x, y)) return true;
    if (desktopOrTablet(in) && controls != nullptr && controls->FooterCovers(s.view(), x, y)) return true;
    // An armed ARIA slot takes this press as its target point. The check stands after the HUD,
    // panels and footer, so a press on those never becomes a target, and before the battlefield,
    // so the press does not start a drag.
    if (const int64_t slot = s.ariaView().aria.targetingSlot; slot >= 0) {
        encounterCommand target = indexCommand(commandKind::ariaTarget, slot);
        target.x = x, target.y = y;
        (void)submitCommand(s.commands(), target, playerClick);
        return true;
    }
    // The rectangle is left, top, width, height. A width or height of zero switches the test off;
    // otherwise a press inside ends here and cannot place or select anything beneath the panel.
    const double* r = sel.enemyInfoPanelRect;
    if (r[2] > 0 && r[3] > 0 && x >= r[0] && x <= r[0] + r[2] && y >= r[1] && y <= r[1] + r[3]) return true;
    // An aim already running is not started again, since that would overwrite the saved original
    // facing with a half-turned one.
    if (!sel.sentinelAimDragging) {
        for (Tower* t : w.towers) {
            if (!isSentinel(t) || !t->SentinelAiming || !ownTower(s, t)) continue;
            // The grab area is twice the tower's Size: a Size of 20 lets a press up to just under
            // 40 away take hold of the aim.
            const double reach = 2 * towerDef(t)->Size;
            const double dx = t->Pos.X - x, dy = t->Pos.Y - y;
            if (dx * dx + dy * dy >= reach * reach) continue;
            startSentinelAim(sel, t);
            return true;
        }
    }
    // Nothing took the press, so a drag begins. The result is still false: the dispatcher must go
    // on in the same tick, because a virtual-cursor confirm presses and releases at once and is
    // resolved further down.
    sel.isDragging = true;
    sel.dragStart = sel.dragCurrent = {x, y};
    return false;
}

// The keys that act on the selected towers.
void selectedTowerKeys(inputRoom s, const inputSnapshot& in) {
    selectionState& sel = s.run().sel;
    // Worked out once, before any of the keys acts, so upgrade, sell and ultimate in the same tick
    // share one answer.
    const bool panel = sel.showingUpgradeUI && !sel.towers.empty();
    if (in.pressed(gameAction::upgrade) && panel) (void)upgradeAllSelected(s);
    if (in.pressed(gameAction::sell) && panel) sellAllSelected(s);
    if (in.pressed(gameAction::ultimate) && panel) (void)ultimateAllSelected(s);
    // The lock needs exactly one selected tower and is flipped on the tower itself, not through a
    // command.
    if (in.lockKey && sel.towers.size() == 1)
        if (Tower* t = sel.placed.get()) t->Locked = !t->Locked;
    // Undo does not depend on the panel or the selection, only on time being left in the undo
    // window.
    if (in.pressed(gameAction::undoTower) && localUndoRemaining(s) > 0) undoLastPlacement(s);
}

}  // namespace

void leavePlacing(inputRoom s) {
    // Guided play arms the tower its step teaches and waits on it.
    const GameMode g = s.world().gameMode;
    if (g == ModeTutorial || g == ModeHeroShowcase || g == ModeTowerShowcase) return;
    if (towerShowcaseBlocksPlacement(s.companionView())) return;
    s.clearBuildTower();
}

void startWaveFromLocalInput(inputRoom s) {
    const World& w = s.world();
    // These refusals give no message; only full wave slots are explained to the player.
    if (w.gameMode == ModeHeroShowcase || !tutorialAllowsManualWave(s.companionView())) return;
    if (!s.canSpawnNextWave()) {
        s.showWaveSlotsFullMessage();
        return;
    }
    (void)submitCommand(s.commands(), towerCommand(commandKind::sendWave, 0), playerClick);
    // Where commands do not apply locally the wave was only asked for, so the tutorial must not be
    // told that one was summoned.
    if (!appliesLocally(s)) return;
    if (w.gameMode == ModeTutorial) s.companion().noteWaveSummoned();
}

bool autoSendLocked(inputRoomView s) {
    const GameMode g = s.world().gameMode;
    if (g == ModeCoop || g == ModeHeroShowcase || g == ModeVersus) return true;
    return !tutorialAllowsAutoSend(s.companionView());
}

void toggleAutoSendFromLocalInput(inputRoom s) {
    // The command below carries the wanted state and not a flip: 0 while AutoSend is on, 1 while
    // it is off.
    if (autoSendLocked(s)) return;
    // A command, so that the replay keeps the switch with the other commands.
    (void)submitCommand(s.commands(), indexCommand(commandKind::autoSend, s.waves().waveMgr.AutoSend ? 0 : 1), playerClick);
}

std::string_view gpButtonLabel(inputRoomView s, std::string_view action, std::string_view fallback, std::string& out) {
    // A dynamic_cast of a null pointer gives null, so a scene without input takes the same
    // fallback path as one whose input names no buttons.
    auto* names = dynamic_cast<padButtonNames*>(s.host().input);
    const std::string_view label = names != nullptr ? names->PadButtonLabel(action) : std::string_view();
    if (label.empty()) return fallback;
    out.assign("[").append(label).append("]");
    // The view points into out's storage and holds only until out is next changed or destroyed.
    return out;
}

bool answerReprisePrompt(inputRoom s, bool reprisePressed, bool confirmPressed, bool leftPressed) {
    if (!s.repriseView().reprisePromptActive) return false;
    if (reprisePressed || confirmPressed || leftPressed)
        (void)submitCommand(s.commands(), indexCommand(commandKind::repriseAnswer, 0), playerClick);
    // True even when no answer was pressed, which keeps the rest of the input from acting behind
    // the prompt.
    return true;
}

inputSnapshot readInputSnapshot(inputRoom s, InputView* in) {
    inputSnapshot snap;
    if (in == nullptr) return snap;
    // The order must match gameAction entry by entry, because the loop below uses the position in
    // this list as the action's index.
    constexpr std::string_view names[] = {"pause",      "start_wave", "upgrade",     "sell",       "ultimate",
                                          "undo_tower", "cycle_mode", "next_tower",  "prev_tower", "select_same",
                                          "target_mode", "confirm",   "cancel",      "aria_1",     "aria_2",
                                          "aria_3",     "aria_4",      "reprise"};
    // Checks the number of names only; swapping two of them would still compile and cross their
    // actions.
    static_assert(std::size(names) == size_t(gameAction::count));
    for (size_t i = 0; i < snap.actions.size(); ++i) snap.actions[i] = in->ActionPressed(names[i]);
    // The position here is also the index that dispatchPlayerInput hands to activateCoopCommand.
    constexpr std::string_view coopNames[] = {"coop_ping", "coop_transfer", "coop_unison"};
    for (size_t i = 0; i < 3; ++i) snap.coopCommands[i] = in->ActionPressed(coopNames[i]);
    snap.hotkeys.hero = in->KeyJustPressed("H");
    constexpr std::string_view digits[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
    // The index is one below the key's digit: digits[0] is key "1".
    for (size_t k = 0; k < 8; ++k) snap.hotkeys.digits[k] = in->KeyJustPressed(digits[k]);
    snap.hotkeys.ctrl = in->CtrlHeld();
    snap.lockKey = in->KeyJustPressed("L");
    snap.profilingKey = in->KeyJustPressed("F3");
    snap.statsKey = in->KeyJustPressed("Tab");
    const bool cursor = in->VirtualCursorActive();
    // The pad's confirm works as a click only while the virtual cursor is active; otherwise it is
    // seen just as the confirm action.
    snap.virtualConfirm = cursor && in->GamepadActionPressed("confirm");
    snap.primaryPress = in->MouseJustPressed() || snap.virtualConfirm;
    snap.secondaryPress = in->RightMouseJustPressed() || (cursor && in->GamepadActionPressed("cancel"));
    const selectionState& sel = s.run().sel;
    // A drag whose button is no longer held counts as released even if the release edge was never
    // seen, or it would stay open. A virtual confirm is excluded because it holds no mouse button,
    // and the dispatcher ends its drag separately.
    snap.leftRelease = in->MouseJustReleased() || (sel.isDragging && !in->MouseHeld() && !snap.virtualConfirm);
    snap.rightRelease = in->RightMouseJustReleased();
    auto [x, y] = in->PointerPosition();
    snap.x = x, snap.y = y;
    snap.wheelY = in->WheelY();
    snap.touches = in->TouchCount();
    snap.layout = in->Layout();
    // snap.usable is not written here, so it leaves with its default of true.
    return snap;
}

// The order of the steps carries meaning: gates that hold all input come first, then those that
// hold only the pointer, then the keys for the build list and selection, then clicks and drags,
// then the remaining commands. Moving a step changes which input can still act behind an overlay.
void dispatchPlayerInput(inputRoom s, const inputSnapshot& in) {
    World& w = s.world();
    selectionState& sel = s.run().sel;
    // A compact bark took this tick's click or confirm.
    if (s.companion().takeCompactInput()) return;
    const ariaState& aria = s.ariaView().aria;
    // The profiling and stats keys stand above the prompt, transmission and overlay gates, so
    // those do not hold them back.
    if (in.profilingKey) w.perf.showProfiling = !w.perf.showProfiling;
    if (in.statsKey && !in.layout.phone() && pauseAndOpenStats(s.stage())) return;
    // The key-binding card closes on the first command; the press still acts below.
    auto& anim = s.presentation().uiAnim;
    if (anim.showKeybindHelp &&
        (in.primaryPress || in.secondaryPress || in.hotkeys.any() || in.pressed(gameAction::upgrade) ||
         in.pressed(gameAction::sell) || in.pressed(gameAction::ultimate) || in.pressed(gameAction::undoTower) ||
         in.pressed(gameAction::startWave) || in.pressed(gameAction::cycleMode) ||
         in.pressed(gameAction::targetMode) || in.pressed(gameAction::pause))) {
        anim.showKeybindHelp = false;
    }
    // The Reprise introduction's prompt takes every input while it is up.
    if (answerReprisePrompt(s, in.pressed(gameAction::reprise), in.pressed(gameAction::confirm), in.primaryPress))
        return;
    // A full transmission holds input until 0.05 s into its fade.
    if (aria.overlayActive && !usesCompactAriaBark(s.companionView()) && aria.overlayFadeTimer < 0.05) return;
    // The tap that ends a long press selects and places nothing.
    if (longPressState& lp = s.run().longPress; lp.suppressTap) {
        // Used up by the one tick it swallows, so the next tick is dispatched normally.
        lp.suppressTap = false;
        return;
    }
    const ui::PointerClaims* pointer = s.host().pointer;
    // An overlay drawn over the scene takes the press: a modal every press and key,
    // any other the pointer inside its rectangle.
    if (!ui::KeysReach(pointer, nullptr)) {
        // A drag begun before the overlay appeared is frozen while the button stays down and
        // dropped at its release, so it never resolves into a click or rectangle underneath.
        if (in.leftRelease || in.rightRelease) cancelPointerDrag(sel);
        return;
    }
    // With two or more fingers down nothing below runs, neither keys nor drag updates.
    if (in.layout.phone() && in.touches >= 2) return;
    const double x = in.x, y = in.y;
    // Only pointer work is held back here; with the pointer idle the tick goes on, so keys still
    // act.
    if (!ui::PointerReaches(pointer, nullptr, x, y) && pointerActivity(in, sel)) {
        if (in.leftRelease || in.rightRelease) cancelPointerDrag(sel);
        return;
    }
    // The phone's tower rail keeps its presses off the battlefield.
    if (in.layout.phone() && currentPhoneTowerRailLayout(in.layout).rail.ContainsHalfOpen(x, y)) {
        if (in.primaryPress) (void)selectPhoneTowerPanelTowerAt(s, in.layout, x, y);
        if (pointerActivity(in, sel)) {
            if (in.leftRelease || in.rightRelease) cancelPointerDrag(sel);
            // cancelPointerDrag ran only for a release. This also ends a drag that slides onto the
            // rail with the finger still down, so it selects nothing later.
            sel.isDragging = false;
            return;
        }
    }
    // The same rule as for a covering overlay: pointer work stops, a release drops the drag, and
    // keys pass while the pointer is idle.
    if (!in.usable && pointerActivity(in, sel)) {
        if (in.leftRelease || in.rightRelease) cancelPointerDrag(sel);
        return;
    }
    // Open threat details on a touch screen close on any press or release, which goes no further.
    if (phoneHUDDetails& d = s.run().phone.details;
        in.layout.screenClass != game::ScreenClassDesktop && d.showThreatDetails &&
        (in.primaryPress || in.secondaryPress || in.leftRelease || in.rightRelease)) {
        d.showThreatDetails = false;
        d.threatDetailDismiss = 0;
        // A drag still open is ended too, so the release that closes the details cannot also act
        // as a click on the field.
        sel.isDragging = false;
        return;
    }

    // Build list keys.
    if (!sel.cachedUnlocked.empty()) {
        // Stepping wraps around, and a type missing from the list counts as its first entry. With
        // hero_overture, pulse, splash, beam listed and tesla selected, next gives pulse; from
        // hero_overture, previous gives beam. Stepping wins over a hotkey pressed in the same
        // tick.
        if (in.pressed(gameAction::nextTower)) {
            selectBuildType(s, stepBuildType(sel.cachedUnlocked, sel.tower, 1));
        } else if (in.pressed(gameAction::prevTower)) {
            selectBuildType(s, stepBuildType(sel.cachedUnlocked, sel.tower, -1));
        } else if (auto i = towerHotkeyPressedIndex(sel.cachedUnlocked, in.hotkeys)) {
            selectBuildType(s, *i);
        }
    }
    // Runs before the click handling, so these keys act on the selection as it stood before this
    // tick's press.
    selectedTowerKeys(s, in);

    if (desktopOrTablet(in) && in.wheelY != 0) {
        const towerGridLayout g = currentTowerGridLayout(in.layout, sel.cachedUnlocked);
        if (g.panel.ContainsHalfOpen(x, y)) {
            // A positive wheelY lowers the scroll. The sum may leave the valid range, which the
            // clamp right after it corrects.
            sel.panelScroll -= wheelStep * in.wheelY;
            clampTowerPanelScroll(s, in.layout);
        }
    }

    // A press taken by a control ends the tick, so the actions further down, such as mode cycling
    // or a wave start, are not read in it.
    if (in.primaryPress && clickChain(s, in)) return;

    if (sel.sentinelAimDragging) {
        if (Tower* t = sel.sentinelAimTower.get()) {
            // The facing follows the pointer on every tick of the drag as a direct write; the
            // command goes out only at the release. A pointer level with the tower and to its
            // right gives an angle of 0.
            t->SentinelFacing = pmath::Atan2(y - t->Pos.Y, x - t->Pos.X);
            if (!in.leftRelease && !in.rightRelease) return;
            // The command names the tower by ID and carries the pointer's position rather than the
            // computed angle.
            encounterCommand aim = towerCommand(commandKind::sentinelAim, t->ID);
            aim.x = x, aim.y = y;
            (void)submitCommand(s.commands(), aim, playerClick);
            t->SentinelAiming = false;  // the drag's end, also where the aim was too short to turn it
            clearSentinelAim(sel);
            return;
        }
    }

    if (sel.isDragging) {
        sel.dragCurrent = {x, y};
        // A virtual confirm counts as its own release. Its drag began in clickChain this same tick
        // at the same point, so the distance is 0 and it resolves as a click.
        if (in.leftRelease || in.virtualConfirm) {
            sel.isDragging = false;
            const double dx = x - sel.dragStart.X, dy = y - sel.dragStart.Y;
            // From (420, 440) to (424.9, 440) the distance is 4.9 and the release is a click; from
            // (900, 500) to (905, 500) it is 5 and the rectangle selection runs.
            if (std::sqrt(dx * dx + dy * dy) < clickDistance) resolveClick(s, x, y);
            else selectTowersInRect(s, sel.dragStart.X, sel.dragStart.Y, x, y);
        }
    }

    if (in.secondaryPress) {
        // Only a lone selected tower can be aimed by the right button; with several selected the
        // press clears the selection instead.
        Tower* one = sel.towers.size() == 1 ? sel.placed.get() : nullptr;
        if (one != nullptr && isSentinel(one) && ownTower(s, one)) {
            // Comes before the two writes below, so that a cancelled aim returns to the flag and
            // facing from before the press.
            startSentinelAim(sel, one);
            one->SentinelAiming = true;
            one->SentinelFacing = pmath::Atan2(y - one->Pos.Y, x - one->Pos.X);
        } else {
            clearSelection(s);
        }
    }

    if (in.pressed(gameAction::cycleMode)) {
        for (const towerRef& r : sel.towers)
            if (Tower* t = r.get()) (void)cycleTowerModeForPlayer(s, t);
    }

    if (in.pressed(gameAction::targetMode) && sel.placed && !sel.towers.empty()) {
        // Prefers the placed tower and otherwise takes the first selected one that can be
        // targeted. If none can, the modal stays as it is.
        Tower* pick = targetingCapable(w, sel.placed.get()) ? sel.placed.get() : nullptr;
        for (size_t i = 0; pick == nullptr && i < sel.towers.size(); ++i)
            if (Tower* t = sel.towers[i].get(); targetingCapable(w, t)) pick = t;
        if (pick != nullptr) {
            sel.targetingModal = !sel.targetingModal;
            sel.targetingTower = pick;
        }
    }

    if (in.pressed(gameAction::reprise))
        (void)submitCommand(s.commands(), indexCommand(commandKind::reprise, 0), playerClick);
    // Relies on aria1 to aria4 being consecutive in gameAction: an i of 2 reads aria3 and fires
    // slot 2.
    for (int64_t i = 0; i < 4; ++i)
        if (in.pressed(gameAction(size_t(gameAction::aria1) + size_t(i))))
            (void)submitCommand(s.commands(), indexCommand(commandKind::ariaSlot, i), playerClick);
    // The same press has already passed the selection block above, so a right click that disarms
    // ARIA also clears the selection or starts a sentinel aim.
    if (aria.targetingSlot >= 0 && in.secondaryPress) {
        cancelARIATargeting(s.companion());
        return;
    }

    // selectSame wins when both actions arrive in one tick, but only with the panel open and a
    // tower placed; otherwise startWave is still read.
    if (in.pressed(gameAction::selectSame) && sel.showingUpgradeUI && sel.placed) {
        selectAllSameType(s, sel.placed.get());
    } else if (in.pressed(gameAction::startWave)) {
        if (w.gameMode == ModeVersus) return;
        startWaveFromLocalInput(s);
    }
    // The co-op commands come last: a right click that disarmed ARIA ended the tick before them.
    if (w.gameMode == ModeCoop)
        for (int64_t i = 0; i < 3; ++i)
            if (in.coopCommands[size_t(i)]) (void)activateCoopCommand(s.coopOperation(), i, x, y);
}

}  // namespace hw::gameplay
