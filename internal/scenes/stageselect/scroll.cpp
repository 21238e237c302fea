/*
 * Turns the pointer, the wheel and the pad's sticks into list scrolling, navigation steps and taps
 * for the hub. The offset counts pixels scrolled down from the top; each way of moving it ends in
 * a clamp between 0 and the list's maximum, which also stops any glide that hits an end. The
 * maximum depends on the open tab, so it is worked out afresh whenever the offset is clamped.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/gauntlet.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/hub_pages.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby.hpp"
#include "internal/scenes/stageselect/phone/phone_shell.hpp"
#include "internal/ui/pointer/claims.hpp"

namespace hw::stageselect {

bool Scene::padCursorActive() const { return gamepad != nullptr && gamepad->Connected && gamepad->CursorActive; }

int Scene::leftStickNavStep() {
    if (!padCursorActive()) return 0;
    // The navigator is fed before the 0.5 threshold is tested, so it also sees the stick returning
    // to the centre. The step assumes 60 ticks a second.
    auto [step, dir] = gamepad->NavVertical.Update(gamepad->LeftY, 1.0 / 60);
    return step && std::abs(gamepad->LeftY) > 0.5 ? dir : 0;
}

int Scene::leftStickNavStepX() {
    if (!padCursorActive()) return 0;
    auto [step, dir] = gamepad->NavHorizontal.Update(gamepad->LeftX, 1.0 / 60);
    return step && std::abs(gamepad->LeftX) > 0.5 ? dir : 0;
}

bool listScroll::drag(InputSource& in, double& offset, double max, double left, double top, double right,
                      double bottom) {
    auto [x, y] = in.CursorRef();
    if (in.LeftJustPressed() && left <= x && x < right && top <= y && y < bottom && x >= 50) {
        dragging = true;
        // The offset is measured from the press, not summed tick by tick: pressed at 400 with
        // offset 100, a pointer now at 370 gives 400 - 370 + 100 = 130.
        dragStartY = lastMouseY = int(y);
        dragStartOffset = offset;
    }
    if (dragging) {
        if (in.LeftDown()) {
            velocity = lastMouseY - y;
            lastMouseY = int(y);
            offset = dragStartY - y + dragStartOffset;
        } else {
            // The last movement's velocity is kept on release, and the glide starts on the next
            // tick.
            dragging = false;
        }
    } else if (std::abs(velocity) > 0.5) {
        // The glide loses 8% a tick: from 30 it moves 30, then 27.6, and ends once the speed is
        // 0.5 or less.
        offset += velocity;
        velocity *= 0.92;
    } else {
        velocity = 0;
    }
    if (offset < 0) {
        offset = 0, velocity = 0;
    } else if (offset > std::max(max, 0.0)) {
        offset = std::max(max, 0.0), velocity = 0;
    }
    return dragging;
}

hubServices::tap Scene::justTapped(const void* owner) {
    hubServices::tap t;
    if (gamepad != nullptr && gamepad->Connected && gamepad->CursorActive) {
        // The pad's confirm counts only when its button state and the mapped action agree; a left
        // press also taps at the pad's cursor.
        bool pad = actions != nullptr && gamepad->Confirm && actions->JustPressed(ActionConfirm);
        t = {int(gamepad->CursorX), int(gamepad->CursorY), pad || in->LeftJustPressed()};
    } else {
        auto [x, y] = in->CursorRef();
        t = {int(x), int(y), in->LeftJustPressed()};
    }
    // A claimed pointer loses its tap but keeps its coordinates, so callers must test happened
    // first.
    if (t.happened && !ui::PointerReaches(pointer, owner, t.x, t.y)) t.happened = false;
    return t;
}

double Scene::getMaxScroll() {
    if (phone().stageListShown() && phone().stageList().kept()) return phone().stageList().kept()->maxScroll;
    double content;
    if (nav.tab() == TabTowers) {
        const double n = double(pages->towersTab.visibleTowers(pageHub()).size());
        content = n * (towersPage::getActualTowerCardHeight() + 4);
    } else if (nav.tab() == TabStages && nav.stagesSub() == 1) {
        content = double(data::AllGauntlets().size()) * (gauntletPage::rowHeight() + 4);
    } else {
        // Challenge cards share the list with the levels and take a full row each, so they add to
        // its height.
        content = double(int(campaign.levels.size()) + challengeCardsBefore(int(campaign.levels.size()))) *
                  (getActualCardHeight() + 4);
    }
    // Content of 1000 in a 600 high view scrolls by 400; content that fits gives 0.
    return std::max(0.0, content - getLevelListHeight());
}

// The wheel's 40 pixels a notch, and the right stick's 600 a second while the
// pad's cursor is shown.
void Scene::scrollListByWheelAndStick() {
    double wheel = in->WheelY();
    if (wheel != 0) {
        lists.offset -= 40 * wheel;
        // A wheel notch ends the glide, which would otherwise carry on moving the list.
        lists.velocity = 0;
        clampScroll();
    }
    double before = lists.offset;
    if (padCursorActive() && gamepad->RightY != 0) lists.offset += 600 * gamepad->RightY / 60;
    if (lists.offset != before) clampScroll();
}

void Scene::clampScroll() {
    double m = getMaxScroll();
    if (lists.offset < 0) {
        lists.offset = 0, lists.velocity = 0;
    } else if (lists.offset > m) {
        lists.offset = m, lists.velocity = 0;
    }
}

void Scene::ensureSelectedVisible() {
    if (phone().stageListShown()) {
        phone().stageList().revealSelection(pageHub(), stages());
        return;
    }
    double pitch = getActualCardHeight() + 4, lh = getLevelListHeight();
    double top = pitch * (campaign.selected + challengeCardsBefore(campaign.selected));
    if (lists.offset > top) {
        lists.offset = top;
    } else if (top > lists.offset + lh - pitch) {
        // Brings the row to the bottom edge. With a pitch of 100, a view of 600 and offset 100, a
        // row at 800 gives 800 + 100 - 600 = 300, showing 300 to 900.
        lists.offset = top + pitch - lh;
    }
    clampScroll();
}

bool Scene::stageSelectModalFocusOpen() const {
    // May be null, so the lobby's dialogs are looked at only once it exists.
    const auto* lan = pages->lobbyTab.existing();
    const bool actChooser = game::IsPhone() && phone().stageListShown() && phone().stageList().actOpen();
    return pages->evolution.isOpen() || pages->ariaPicker.isOpen() || phone().detailFocusOpen() ||
           phone().focusedPageOpen() || actChooser ||
           pages->optionsTab.resetConfirmOpen() || pages->skillsTab.isOpen() || pages->bindingsTab.shown() ||
           (lan != nullptr && (lan->st.reviewingVersus || lan->st.selectingVersusTraining)) ||
           pages->rogueTab.overlayOpen();
}

}  // namespace hw::stageselect
