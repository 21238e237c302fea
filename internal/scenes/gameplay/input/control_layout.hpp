#pragma once

// Geometry of the desktop and tablet player controls that the HUD draws and
// input hit-tests alike: the build grid of roster cells (hero first, in a wide
// cell) and the multi-selection panel. Pure functions over the screen metrics,
// computed afresh on every use.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/parts/phone_state.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::gameplay {

towerGridLayout currentTowerGridLayout(const layoutMetrics& m, std::span<const std::string> ids);
// The scroll kept within 0 and the content beyond the clip; NaN gives 0.
double clampTowerPanelScroll(const towerGridLayout& g, double scroll);

// The upgrade panel's XP track height: 16, grown above 100 % so its label
// keeps its size; the sell row's hit test sits below it.
inline double upgradeXPTrackHeight() { return 16 + 2 * ui::ReadableBaseGrowth(10); }

// The multi-selection panel, centred near the bottom of the screen.
struct multiUpgradeLayout {
    double panelX = 0, panelY = 0, panelW = 0, panelH = 0;
    double closeX = 0, closeY = 0, closeSize = 0;
    double upgradeRowY = 0, ultimateRowY = 0, sellRowY = 0;
    double buttonX = 0, buttonW = 0, buttonH = 0;
};
multiUpgradeLayout multiUpgradePanelLayout(const layoutMetrics& m);

}  // namespace hw::gameplay
