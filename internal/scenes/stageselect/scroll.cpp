#include <algorithm>
#include <cmath>

#include "internal/data/gauntlet.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone_shell.hpp"
#include "internal/ui/pointer/claims.hpp"

namespace hw::stageselect {

bool Scene::padCursorActive() const { return gamepad != nullptr && gamepad->Connected && gamepad->CursorActive; }

int Scene::leftStickNavStep() {
    if (!padCursorActive()) return 0;
    auto [step, dir] = gamepad->NavVertical.Update(gamepad->LeftY, 1.0 / 60);
    return step && std::abs(gamepad->LeftY) > 0.5 ? dir : 0;
}

bool Scene::handleDragScrollInRect(double& offset, double max, double left, double top, double right, double bottom) {
    auto [x, y] = in->CursorRef();
    if (in->LeftJustPressed() && left <= x && x < right && top <= y && y < bottom && x >= 50) {
        lists.dragging = true;
        lists.dragStartY = lists.lastMouseY = int(y);
        lists.dragStartOffset = offset;
    }
    if (lists.dragging) {
        if (in->LeftDown()) {
            lists.velocity = lists.lastMouseY - y;
            lists.lastMouseY = int(y);
            offset = lists.dragStartY - y + lists.dragStartOffset;
        } else {
            lists.dragging = false;
        }
    } else if (std::abs(lists.velocity) > 0.5) {
        offset += lists.velocity;
        lists.velocity *= 0.92;
    } else {
        lists.velocity = 0;
    }
    if (offset < 0) {
        offset = 0, lists.velocity = 0;
    } else if (offset > std::max(max, 0.0)) {
        offset = std::max(max, 0.0), lists.velocity = 0;
    }
    return lists.dragging;
}

Scene::tap Scene::justTapped(const void* owner) {
    tap t;
    if (gamepad != nullptr && gamepad->Connected && gamepad->CursorActive) {
        bool pad = actions != nullptr && gamepad->Confirm && actions->JustPressed(ActionConfirm);
        t = {int(gamepad->CursorX), int(gamepad->CursorY), pad || in->LeftJustPressed()};
    } else {
        auto [x, y] = in->CursorRef();
        t = {int(x), int(y), in->LeftJustPressed()};
    }
    if (t.happened && !ui::PointerReaches(pointer, owner, t.x, t.y)) t.happened = false;
    return t;
}

double Scene::getMaxScroll() const {
    if (phone().stageListShown() && phone().stageList().kept()) return phone().stageList().kept()->maxScroll;
    double content;
    if (activeTab == TabTowers) {
        const auto shown = towersTab.visibleCount();
        double n = shown ? double(*shown) : 20;
        content = n * (getActualTowerCardHeight() + 4);
    } else if (activeTab == TabStages && stagesSubTab == 1) {
        content = double(data::AllGauntlets().size()) * (gauntletPage::rowHeight() + 4);
    } else {
        content = double(campaign.levels.size()) * (getActualCardHeight() + 4);
    }
    return std::max(0.0, content - getLevelListHeight());
}

// The wheel's 40 pixels a notch, and the right stick's 600 a second while the
// pad's cursor is shown.
void Scene::scrollListByWheelAndStick() {
    double wheel = in->WheelY();
    if (wheel != 0) {
        lists.offset -= 40 * wheel;
        lists.velocity = 0;
        clampScroll();
    }
    double before = lists.offset;
    applyRightStickScroll(lists.offset);
    if (lists.offset != before) clampScroll();
}

void Scene::applyRightStickScroll(double& offset) {
    if (padCursorActive() && gamepad->RightY != 0) offset += 600 * gamepad->RightY / 60;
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
    double pitch = getActualCardHeight() + 4, top = pitch * campaign.selected, lh = getLevelListHeight();
    if (lists.offset > top) {
        lists.offset = top;
    } else if (top > lists.offset + lh - pitch) {
        lists.offset = top + pitch - lh;
    }
    clampScroll();
}

bool Scene::handleTabClick(double x, double y) {
    if (stageSelectUsesPhoneLayout()) return false;
    return handleSidebarClick(x, y);
}

// The options and roguelike pages' dialogs are not part of this build.
bool Scene::stageSelectModalFocusOpen() const {
    return phone().detailFocusOpen() || skillsTab.isOpen() || bindingsTab.shown() || evolutionViewOpen() ||
           ariaAbilityPickerOpen();
}

}  // namespace hw::stageselect
