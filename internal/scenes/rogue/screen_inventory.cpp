// The inventory overlay over the map: opened with I or Tab, closed with I,
// Tab, Escape, a click outside the panel or its close button.

#include <algorithm>

#include "internal/game/layout.hpp"
#include "internal/input/actions.hpp"
#include "internal/scenes/rogue/scene.hpp"

namespace hw::roguescene {

namespace rs = roguescreens;

namespace {

// The overlay's screen as the layout has it now: a tablet's panel is wider,
// its close button touch-sized and its column starts below that button.
rs::inventoryScreen inventoryScreenNow() {
    const game::LayoutState& l = game::Layout();
    rs::inventoryScreen s;
    s.cls = game::IsPhone()    ? rs::ScreenClass::Phone
            : game::IsTablet() ? rs::ScreenClass::Tablet
                               : rs::ScreenClass::Desktop;
    s.left = double(l.SafeInsetLeft), s.top = double(l.SafeInsetTop);
    s.right = double(l.SafeInsetRight), s.bottom = double(l.SafeInsetBottom);
    s.touch = double(l.MinTouchSize);
    return s;
}

}  // namespace

void Scene::ensureInventoryPresentation() {
    rs::inventoryPresentationCache& c = *inventoryPresentation;
    if (c.ready && c.runSerial == (runState ? runSerial : 0)) return;
    int64_t step = 0, wins = 0;
    if (runState && saveManager != nullptr) {
        step = saveManager->GetRogueArchetypeStoryStep(int64_t(runState->Archetype));
        if (auto st = archetypeStat(int64_t(runState->Archetype))) wins = st->Wins;
    }
    rs::refreshInventoryPresentation(c, runState.get(), runSerial, step, wins, abilityKeys());
}

void Scene::openInventory() {
    inventoryOpen = true;
    inventoryScrollY = 0;
    scrollVelocity = 0, isDragging = false;  // a drag from the map does not carry into the list
    tooltipHitRects.Restart();
    inventoryPresentation->ready = false;
    ensureInventoryPresentation();
}

void Scene::updateInventory() {
    if (keyPressed(keyCode.keyI) || keyPressed(keyCode.tab) || keyPressed(keyCode.escape) ||
        actionsJustPressed(input::ActionCancel)) {
        inventoryOpen = false;
        return;
    }
    ensureInventoryPresentation();
    updateTooltipState(1.0 / 60);
    const rs::inventoryScreen screen = inventoryScreenNow();
    const rs::screenRect panel = rs::inventoryPanelBounds(screen), close = rs::inventoryCloseButton(panel, screen);
    double x = 0, y = 0;
    if (justTapped(x, y) && (!panel.contains(x, y) || close.contains(x, y))) {
        inventoryOpen = false;
        return;
    }
    if (const double d = wheelY(); d != 0) inventoryScrollY -= 30 * d;
    clampInventoryScroll(runState ? rs::inventoryMaxScroll(*inventoryPresentation, *runState, screen) : 0);
}

// Held at either end, the scroll keeps no inertia.
void Scene::clampInventoryScroll(double maxScroll) {
    const double top = std::max(maxScroll, 0.0);
    if (inventoryScrollY < 0) {
        inventoryScrollY = 0;
        scrollVelocity = 0;
    } else if (inventoryScrollY > top) {
        inventoryScrollY = top;
        scrollVelocity = 0;
    }
}

void Scene::drawInventoryOverlay(drovik::Image* dst) {
    if (!inventoryOpen || !runState) return;
    ensureInventoryPresentation();
    auto [cx, cy] = hoverPos();
    rs::drawInventory(dst, *inventoryPresentation, *runState, tooltipHitRects, clipView,
                      {inventoryScrollY, cx, cy, leftHeld(), time, promptSource().first, promptSource().second,
                       inventoryScreenNow(), pointer});
}

}  // namespace hw::roguescene
