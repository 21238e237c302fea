// The pause menu: its openers, its item list and the list's input. The
// settings, stats and controls pages open from it.

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>

#include "internal/core/log.hpp"
#include "internal/game/screen_class.hpp"
#include "internal/scenes/gameplay/parts/showcase_state.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/endscreen/pause_input.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/parts/end_state.hpp"
#include "internal/scenes/gameplay/parts/presentation_controls.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/parts/aria_scene_state.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

namespace {

// Indexed by item id, not by row. The ids are the case numbers in activatePauseMenuItem, so a
// reordered label must move together with its case; versus and phones show a subset, which is why
// rows need their own mapping.
constexpr std::array<std::string_view, 6> defaultPauseLabels{"RESUME",   "SETTINGS",      "STATS",
                                                             "CONTROLS", "RESTART LEVEL", "STAGE SELECT"};

}  // namespace

// Versus shows two rows, ids 0 and 5; phones drop id 3, the controls page. The count has to agree
// with the two mappings below, since the layout and the wrap-around in handlePauseMenuInput are
// built on it.
int pauseMenuRowCount(endOfLevelRoomView room) {
    if (room.world().gameMode == ModeVersus) return 2;
    return room.host().screenClass == game::ScreenClassPhone ? 5 : 6;
}

// Turns a visible row into an item id. On phones the rows after STATS skip id 3, so row 3 gives id
// 4 and row 4 gives id 5. Outside versus the row is not range-checked; callers keep it within the
// row count.
int pauseMenuRowID(endOfLevelRoomView room, int row) {
    if (room.world().gameMode == ModeVersus) return row == 0 ? 0 : row == 1 ? 5 : -1;
    if (room.host().screenClass == game::ScreenClassPhone) return row < 3 ? row : row + 1;
    return row;
}

// The inverse of pauseMenuRowID: -1 means this mode or screen does not show the item, as with id 3
// on phones or ids 1 to 4 in versus. On a phone id 5 gives row 4.
int pauseMenuIDRow(endOfLevelRoomView room, int id) {
    if (room.world().gameMode == ModeVersus) return id == 0 ? 0 : id == 5 ? 1 : -1;
    if (room.host().screenClass == game::ScreenClassPhone) return id == 3 ? -1 : id > 3 ? id - 1 : id;
    return id;
}

// An id outside 0 to 5 gives an empty view. The mode renames id 5, and id 0 in versus; everything
// else falls through to the default table. The views point at literals, so a caller may keep them.
std::string_view pauseMenuLabel(endOfLevelRoomView room, int id) {
    const World& w = room.world();
    if (id < 0 || id > 5) return {};
    if (w.gameMode == ModeVersus && id == 0) return "RETURN TO MATCH";
    if (id == 5) {
        switch (w.gameMode) {
            case ModeCustom: return "MAP EDITOR";
            case ModeTutorial: return "SKIP TUTORIAL";
            case ModeRoguelike: return "ABANDON RUN";
            case ModeHeroShowcase: return "SKIP INTRO";
            case ModeVersus: return "LEAVE MATCH";
            default: break;
        }
    }
    return defaultPauseLabels[size_t(id)];
}

pauseListLayout currentPauseMenuLayout(endOfLevelRoomView room) {
    // At a larger UI scale the rows widen by as much as their widest label grows.
    const int n = pauseMenuRowCount(room);
    const double s = ui::UIScalePercent() / 100.0;
    double grow = 0;
    // The measured width counts as already scaled, so width * (1 - 1/s) is the part the scale
    // added: a label 100 wide at 125 % grew by 100 * (1 - 0.8) = 20. At 100 % or less nothing is
    // added.
    if (s > 1)
        for (int i = 0; i < n; ++i)
            grow = std::max(grow, ui::MeasureVaveText(pauseMenuLabel(room, pauseMenuRowID(room, i)), 14) * (1 - 1 / s));
    return currentPauseListLayout(endScreenView(room), false, n, grow);
}

// The co-op answer wins when there is one, refusal included. Otherwise the submit's result is
// dropped, so true means that the pause was asked for.
bool requestLocalPause(endOfLevelRoom room) {
    // A co-op seat pauses under the seats' rule (its cooldown); otherwise the game pauses here.
    if (const std::optional<bool> asked = room.stage().requestCoopSeatPause()) return *asked;
    (void)submitTrustedCommand(room.stage().commands(), indexCommand(commandKind::pauseSet, 1));
    return true;
}

// Goes through submitCommand, as the plain resume in requestLocalResume does, so that the two stay
// a pair in a replay.
void requestPauseKeyPause(endOfLevelRoom room) {
    (void)submitCommand(room.stage().commands(), encounterCommand{commandKind::pause});
}

void requestLocalResume(endOfLevelRoom room) {
    sceneShellState& sh = room.shell();
    // Anything but a paused game is left alone, so a late or repeated call sends no command.
    if (sh.state != StatePaused) return;
    // A value from the stage means the seat rule took the request. Without one, co-op is undone by
    // the same trusted pauseSet that requestLocalPause used, with 0 in place of 1.
    if (room.world().gameMode == ModeCoop) {
        // Connected, this seat is ready and play goes on once both are.
        if (room.stage().requestCoopSeatResume().has_value()) return;
        (void)submitTrustedCommand(room.stage().commands(), indexCommand(commandKind::pauseSet, 0));
        return;
    }
    // Recorded: a replay that met the pause key's pause must not stay paused.
    (void)submitCommand(room.stage().commands(), encounterCommand{commandKind::resume});
}

// With both arguments false the item list opens. Each direct flag copies its page's flag: it tells
// the page's handler that there is no list to go back to, so closing the page closes the whole
// menu.
void openPausePage(endOfLevelRoom room, bool stats, bool controls) {
    scenePresentation& pr = room.presentation();
    const bool wasOpen = pr.pauseMenuOpen;
    pr.pauseMenuOpen = true;
    pr.pause.settings = false;
    pr.pause.scroll = {};
    pr.pause.statsOpen = pr.pause.statsDirect = stats;
    pr.pause.controlsOpen = pr.pause.controlsDirect = controls;
    pr.pause.selected = 0;
    pr.pause.keyFocus = false;
    // The opening animation starts over only if the menu was closed; changing pages in an open
    // menu does not replay it.
    if (!wasOpen) pr.uiAnim.pauseMenuAnim = 0;
}

// Playing: the pause must be granted; already paused: go on; anything else refuses.
bool pauseForMenu(endOfLevelRoom room) {
    sceneShellState& sh = room.shell();
    // Relies on the order of the states: those below StateVictory count as play. The versus test
    // comes first so that no pause command is submitted in a match.
    if (sh.state < StateVictory) return room.world().gameMode != ModeVersus && requestLocalPause(room);
    return sh.state == StatePaused;
}

bool pauseAndOpenMenu(endOfLevelRoom room) {
    // Versus keeps playing under its match menu.
    if (room.world().gameMode == ModeVersus ? room.shell().state >= StateVictory : !pauseForMenu(room)) return false;
    // Neither page flag is set, so the menu shows its item list.
    openPausePage(room, false, false);
    return true;
}

namespace {

// While a victory or defeat settles, its end screen is already coming in and
// holds the focus: a page straight from play would pause the settling under it.
bool endScreenSettling(endOfLevelRoom room) {
    const endScreenState& e = room.endOfLevel().endScreen;
    return e.victoryDelayTimer > 0 || e.defeatDelayTimer > 0;
}

}  // namespace

bool pauseAndOpenStats(endOfLevelRoom room) {
    sceneShellState& sh = room.shell();
    // The companion's deck shows again even when the pause is refused.
    if (sh.state < StateVictory || sh.state == StatePaused) room.stage().showCompanionDeck();
    // The settling test must precede pauseForMenu, which may submit a pause as it answers; the
    // other way round the refusal would come after the game was already paused.
    if (endScreenSettling(room) || !pauseForMenu(room)) return false;
    openPausePage(room, true, false);
    return true;
}

bool pauseAndOpenControls(endOfLevelRoom room) {
    // Phones have no controls page, as in the item list. pauseForMenu stays last here too because
    // of its side effect.
    if (room.host().screenClass == game::ScreenClassPhone || endScreenSettling(room) || !pauseForMenu(room))
        return false;
    openPausePage(room, false, true);
    return true;
}

// Tries the mouse, then the touches that began this frame, then the pad's confirm, and stops at
// the first hit. It returns true only if the controls page really opened.
bool handleDesktopFooterHelpInput(endOfLevelRoom room) {
    const sceneHostServices& host = room.host();
    scenePresentation& pr = room.presentation();
    if (host.screenClass == game::ScreenClassPhone || host.input == nullptr || host.controls == nullptr ||
        host.input->Layout().footerHeight <= 0)
        return false;
    auto on = [&](double x, double y) { return host.controls->FooterHelpButtonHit(room.stage().view(), x, y); };
    bool hit = false;
    if (host.input->MouseJustPressed()) {
        auto [x, y] = host.input->PointerPosition();
        hit = on(x, y);
    }
    if (!hit) {
        host.input->JustPressedTouchIDs(pr.pause.newTouches);
        for (int64_t id : pr.pause.newTouches) {
            double x = 0, y = 0;
            // A touch whose position cannot be read is passed over, and the next one is tried.
            if (host.input->TouchPosition(id, x, y) && on(x, y)) {
                hit = true;
                break;
            }
        }
    }
    // With a pad the pointer is its virtual cursor.
    if (!hit && host.input->VirtualCursorActive() && host.input->GamepadActionPressed("confirm")) {
        auto [x, y] = host.input->PointerPosition();
        hit = on(x, y);
    }
    // The page opens before the sound plays, so a hit that is refused stays silent.
    if (!hit || !pauseAndOpenControls(room)) return false;
    if (host.audio != nullptr) host.audio->PlaySound(soundUIConfirm);
    return true;
}

// Clears the menu's flags only. The game keeps its paused state until the caller asks for a
// resume, and the selected row is left as it was.
void closePauseMenuFlags(endOfLevelRoom room) {
    scenePresentation& pr = room.presentation();
    pr.pauseMenuOpen = false;
    pr.pause.settings = false;
    pr.pause.scroll = {};
    pr.pause.statsOpen = pr.pause.statsDirect = pr.pause.controlsOpen = pr.pause.controlsDirect = false;
}

// A versus match keeps running under its menu, so there the state test fails and only the flags
// are cleared.
void dismissPauseMenu(endOfLevelRoom room) {
    closePauseMenuFlags(room);
    // On phones the game stays paused: the phone HUD has its own resume.
    if (room.host().screenClass != game::ScreenClassPhone && room.shell().state == StatePaused)
        requestLocalResume(room);
}

// Takes an item id, not a row. The confirm sound belongs to the callers in handlePauseMenuInput.
void activatePauseMenuItem(endOfLevelRoom room, int id) {
    World& w = room.world();
    const sceneHostServices& host = room.host();
    sceneModeStates& m = room.modes();
    scenePresentation& pr = room.presentation();
    switch (id) {
        case 0:
            // Unlike dismissPauseMenu, the RESUME item resumes on phones as well.
            closePauseMenuFlags(room);
            if (room.shell().state == StatePaused) requestLocalResume(room);
            break;
        case 1:
            // From here handlePauseMenuInput routes to the settings handler, and selected counts
            // settings rows instead of item ids; hence the reset to 0.
            pr.pause.settings = true;
            pr.pause.scroll = {};
            pr.pause.selected = 0;
            break;
        case 2:
        case 3:
            // The phone list does not offer this item; the test covers a call that passes the id
            // directly.
            if (id == 3 && host.screenClass == game::ScreenClassPhone) break;
            pr.pauseMenuOpen = true;
            pr.pause.settings = false;
            pr.pause.scroll = {};
            pr.pause.statsOpen = id == 2, pr.pause.controlsOpen = id == 3;
            // Opened from the list, so closing the page goes back to the list instead of
            // dismissing the menu.
            pr.pause.statsDirect = pr.pause.controlsDirect = false;
            pr.pause.selected = 0;
            break;
        case 4:
            // A connected co-op session restarts only through its shared vote.
            if (w.gameMode == ModeCoop && m.mp.conn != nullptr) break;
            pr.pauseMenuOpen = false;
            restartLevel(room);
            break;
        case 5:
            pr.pauseMenuOpen = false;
            // Against a peer the leave decides the match: both end screens
            // show it, and the hub is the end screen's own LEAVE MATCH.
            if (w.gameMode == ModeVersus && room.stage().leaveVersusMatch()) {
                // The connection and the scene are kept here, so none of the leaving steps below
                // may run.
                closePauseMenuFlags(room);
                break;
            }
            // A versus opponent hears the leave before the link closes; closed,
            // not only dropped, the peer learns that this seat went.
            if (w.gameMode == ModeVersus && m.mp.conn != nullptr) {
                // The notice must go out before shutdownMultiplayerConnection below. A link that
                // cannot send at once, or a failed send, is logged and the leaving goes on.
                auto* now = dynamic_cast<multiplayer::ImmediateSender*>(m.mp.conn);
                if (now == nullptr) log::Print("[VS] leave notice: the link cannot send at once");
                else if (auto r = now->SendImmediate({multiplayer::MsgType::Leave, uint8_t(m.localPlayerID), {}}); !r)
                    log::Printf("[VS] leave notice failed: %v", r.error());
            }
            room.stage().shutdownMultiplayerConnection();
            m.mp.preserveConnection = false;
            // Must come before the scene change; a run with no lives left is not flushed.
            if (w.gameMode == ModeEndless && w.lives > 0) room.stage().flushEndlessSnapshot();
            if (w.gameMode == ModeHeroShowcase)
                if (auto* p = dynamic_cast<heroShowcaseProfile*>(host.saveManager)) {
                    // Skipping counts as having completed the showcase, and the phase returns to
                    // 0. A save manager without this profile interface is passed over.
                    p->SetHeroShowcaseCompleted(true);
                    p->SetHeroShowcasePhase(0);
                }
            // Without a game the clean-up above has still been done; only the scene change is left
            // out.
            if (host.game == nullptr) break;
            // The map editor does not exist yet: its item leads to the hub too.
            host.game->SetScene(2);
            break;
        default: break;
    }
}

// Returns an item id, or -1 when the point is on no item. The scroll is clamped first, so an
// offset left from another layout cannot pick the wrong row; the call therefore may change the
// scroll.
int pauseMenuHitTest(endOfLevelRoom room, double x, double y) {
    scenePresentation& pr = room.presentation();
    pauseListLayout l = currentPauseMenuLayout(room);
    pr.pause.scroll.clamp(l.body, l.maxScroll(), endScreenView(room).revision);
    int r = l.hit(x, y, pr.pause.scroll.offset);
    return r < 0 || r >= l.count ? -1 : pauseMenuRowID(room, r);
}

// False means the menu is closed; while it is open each path returns true, even when nothing was
// pressed. Keys are read before the pointer and touches, and each action returns at once, so one
// frame performs at most one.
bool handlePauseMenuInput(endOfLevelRoom room) {
    const sceneHostServices& host = room.host();
    scenePresentation& pr = room.presentation();
    if (!pr.pauseMenuOpen) return false;
    auto pressed = [&](std::string_view a) { return host.input != nullptr && host.input->ActionPressed(a); };
    auto sound = [&](int64_t s) {
        if (host.audio != nullptr) host.audio->PlaySound(s);
    };
    // An open page takes the whole frame; the list beneath it reads no input.
    if (pr.pause.settings) return handlePauseMenuSettingsInput(room);
    if (pr.pause.statsOpen) return handlePauseMenuStatsInput(room);
    if (pr.pause.controlsOpen) return handlePauseMenuControlsInput(room);
    pauseListLayout l = currentPauseMenuLayout(room);
    // Clamped once to bring an old offset into the current layout, then again after the wheel has
    // moved it by 40 a unit.
    pr.pause.scroll.clamp(l.body, l.maxScroll(), endScreenView(room).revision);
    if (host.input != nullptr) pr.pause.scroll.offset -= 40 * host.input->WheelY();
    pr.pause.scroll.clamp(l.body, l.maxScroll(), endScreenView(room).revision);
    const pauseNavSteps nav = readPauseNavSteps(host.input, false);
    const bool up = nav.up, down = nav.down;
    // selected holds an item id and must be turned into a row before stepping. An id that is not
    // shown, such as 3 on a phone, falls back to row 0.
    int row = pauseMenuIDRow(room, int(pr.pause.selected));
    if (row < 0 || row >= l.count) row = 0, pr.pause.selected = pauseMenuRowID(room, 0);
    if (up || down) {
        // Wraps at both ends: with 6 rows, up from row 0 gives (0 + 5) % 6 = 5, and down from row
        // 5 gives 0. Adding count - 1 keeps the operand from going negative.
        row = up ? (row + l.count - 1) % l.count : (row + 1) % l.count;
        pr.pause.selected = pauseMenuRowID(room, row);
        // The row under a resting pointer waits until it moves: else its hover
        // would undo every key step on the next frame.
        if (host.input != nullptr) {
            pr.pause.keyFocus = true;
            std::tie(pr.pause.keyFocusX, pr.pause.keyFocusY) = host.input->PointerPosition();
        }
        pr.pause.scroll.reveal(l.row(row, pr.pause.scroll.offset), l.body, l.maxScroll(), endScreenView(room).revision);
        return true;
    }
    if (pressed("confirm")) {
        sound(soundUIConfirm);
        activatePauseMenuItem(room, int(pr.pause.selected));
        return true;
    }
    if (pressed("cancel") || pressed("pause")) {
        sound(soundUICancel);
        dismissPauseMenu(room);
        return true;
    }
    if (host.input == nullptr) return true;
    auto [x, y] = host.input->PointerPosition();
    const int pointed = pauseMenuHitTest(room, x, y);
    if (pr.pause.keyFocus && (x != pr.pause.keyFocusX || y != pr.pause.keyFocusY)) pr.pause.keyFocus = false;
    // With the virtual cursor, hovering does not select: there the stick steps through the rows,
    // and confirm acts on the selected one.
    if (!host.input->VirtualCursorActive() && !pr.pause.keyFocus && pointed >= 0 && pointed != pr.pause.selected)
        pr.pause.selected = pointed;
    host.input->JustPressedTouchIDs(pr.pause.newTouches);
    // A touch screen may report its touch as a click too: the touch decides.
    if (host.input->MouseJustPressed() && pr.pause.newTouches.empty() && !pr.pause.scroll.active) {
        if (pointed >= 0) {
            sound(soundUIConfirm);
            activatePauseMenuItem(room, pointed);
        } else {
            // A click beside the items closes the menu as cancel does.
            sound(soundUICancel);
            dismissPauseMenu(room);
        }
        return true;
    }
    const bool scrolls = l.maxScroll() > 0;
    if (scrolls) {
        // In a list that scrolls, a touch may be the start of a drag, so an item is activated on a
        // reported tap and not on first contact. A tap that hits no item is consumed without
        // closing the menu.
        const auto tap = pr.pause.scroll.updateTouch(*host.input, pr.pause.newTouches, l.body, l.maxScroll(),
                                                     host.input->Layout().revision);
        if (tap.tap) {
            if (const int id = pauseMenuHitTest(room, tap.x, tap.y); id >= 0) {
                sound(soundUIConfirm);
                activatePauseMenuItem(room, id);
            }
            return true;
        }
    }
    for (int64_t id : pr.pause.newTouches) {
        double tx = 0, ty = 0;
        if (!host.input->TouchPosition(id, tx, ty)) continue;
        if (scrolls && l.body.contains(tx, ty)) continue;  // the drag's
        if (const int item = pauseMenuHitTest(room, tx, ty); item >= 0) {
            sound(soundUIConfirm);
            activatePauseMenuItem(room, item);
        } else {
            sound(soundUICancel);
            dismissPauseMenu(room);
        }
        // One touch a frame: the item just activated may have changed the page, and a second touch
        // would be tested against a list no longer shown.
        break;
    }
    return true;
}

void updatePauseAnimations(endOfLevelRoom room, double dt) {
    const sceneHostServices& host = room.host();
    scenePresentation& pr = room.presentation();
    // Moves linearly by rate towards 1 or 0 and stops there. With dt / 0.15 a full fade takes 0.15
    // of dt's unit, so a dt of 0.015 moves it by 0.1.
    auto approach = [](double v, bool up, double rate) { return std::clamp(v + (up ? rate : -rate), 0.0, 1.0); };
    pr.uiAnim.pauseFadeAlpha = approach(pr.uiAnim.pauseFadeAlpha, room.shell().state == StatePaused, dt / 0.15);
    // Follows the fade and not the state, so the duck lasts until the fade out is nearly finished.
    if (host.audio != nullptr) host.audio->SetPauseDuck(pr.uiAnim.pauseFadeAlpha > 0.01);
    // Opens over 0.2 but drops to 0 at once when the menu closes.
    pr.uiAnim.pauseMenuAnim = pr.pauseMenuOpen ? std::min(1.0, pr.uiAnim.pauseMenuAnim + dt / 0.2) : 0;
}

}  // namespace hw::gameplay
