// Where the progression pages meet the hub's entry, tick and frame.

#include "internal/scenes/stageselect/internal.hpp"

namespace hw::stageselect {

void Scene::enterProgressionPages() {
    ariaPicker = {};
    if (auto* store = starStore()) syncARIASlots(*store);
    prepareEvolutionRewards();
}

bool Scene::progressionModalOpen() const { return ariaPicker.open || evolution.open; }

// The open picker, else the open evolution view, takes the whole tick.
bool Scene::updateProgressionModals() {
    if (ariaPicker.open) {
        updateARIAPicker();
        return true;
    }
    if (!evolution.open && activeTab == TabEvolution) openEvolutionView("", "", "");
    if (evolution.open) {
        updateEvolutionUI();
        return true;
    }
    return false;
}

void Scene::drawProgressionModals(drovik::Image* dst) {
    drawEvolutionUI(dst);
    drawARIAPicker(dst);
}

}  // namespace hw::stageselect
