// The inventory overlay over the map: opened with I or Tab, closed with I,
// Tab, Escape, a click outside the panel or its close button.

#include <algorithm>

#include "internal/input/actions.hpp"
#include "internal/scenes/rogue/scene.hpp"

namespace hw::roguescene {

namespace rs = roguescreens;

void Scene::ensureInventoryPresentation() {
    rs::inventoryPresentationCache& c = *inventoryPresentation;
    if (c.ready && c.runSerial == (runState ? runSerial : 0)) return;
    int64_t step = 0, wins = 0;
    if (runState && saveManager != nullptr) {
        step = saveManager->GetRogueArchetypeStoryStep(int64_t(runState->Archetype));
        if (auto st = saveManager->GetRogueArchetypeStat(int64_t(runState->Archetype))) wins = st->Wins;
    }
    rs::refreshInventoryPresentation(c, runState.get(), runSerial, step, wins);
}

void Scene::openInventory() {
    inventoryOpen = true;
    inventoryScrollY = 0;
    tooltipHits.Restart();
    inventoryPresentation->ready = false;
    ensureInventoryPresentation();
}

void Scene::updateInventory() {
    if (keyPressed(keyCode.keyI) || keyPressed(keyCode.tab) || keyPressed(keyCode.escape) ||
        actionPressed(input::ActionCancel)) {
        inventoryOpen = false;
        return;
    }
    ensureInventoryPresentation();
    const rs::screenRect panel = rs::inventoryPanelBounds(), close = rs::inventoryCloseButton(panel);
    double x = 0, y = 0;
    if (justTapped(x, y) && (!panel.contains(x, y) || close.contains(x, y))) {
        inventoryOpen = false;
        return;
    }
    if (const double d = wheelY(); d != 0) inventoryScrollY -= 30 * d;
    const double maxScroll = runState ? rs::inventoryMaxScroll(*inventoryPresentation, *runState) : 0;
    inventoryScrollY = std::clamp(inventoryScrollY, 0.0, std::max(maxScroll, 0.0));
}

void Scene::drawInventoryOverlay(drovik::Image* dst) {
    if (!inventoryOpen || !runState) return;
    ensureInventoryPresentation();
    auto [cx, cy] = hoverPos();
    rs::drawInventory(dst, *inventoryPresentation, *runState, tooltipHits, clipView,
                      {inventoryScrollY, cx, cy, leftHeld(), time, promptSource().first, promptSource().second});
}

}  // namespace hw::roguescene
