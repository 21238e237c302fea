#pragma once

// Shared by the hub's source files only.

#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/scene.hpp"
#include "internal/scenes/stageselect/play/stage_services.hpp"

namespace hw::stageselect {

double groupSubTabBarHeight(TabGroup g);
bool creditsUnlocked(SaveManager* m);

}  // namespace hw::stageselect
