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

#include "internal/scenes/gameplay/deps.hpp"

namespace hw::gameplay {

// A control's rectangle; fractional coordinates are kept.
struct phoneControlRect {
    double X = 0, Y = 0, W = 0, H = 0;
    double Right() const { return X + W; }
    double Bottom() const { return Y + H; }
    // Left and top edges inside, right and bottom outside.
    bool ContainsHalfOpen(double x, double y) const { return x >= X && x < X + W && y >= Y && y < Y + H; }
    // Every edge inside.
    bool ContainsInclusive(double x, double y) const { return x >= X && x <= X + W && y >= Y && y <= Y + H; }
    // The overlap; zero-sized when the two do not meet.
    phoneControlRect intersect(const phoneControlRect& b) const;
};

struct towerGridLayout {
    phoneControlRect panel, clip;  // clip: the panel below its 32-pixel header strip
    int64_t columns = 2;
    int64_t heroIndex = -1;
    double cellW = 0, cellH = 0, heroH = 0, contentH = 0;
    std::span<const std::string> ids;
    double minTouch = 0;  // the tablet skips visible cell parts thinner than this

    // The cell of a list index at a scroll offset.
    std::optional<phoneControlRect> cell(int64_t index, double scroll) const;
    struct hit {
        int64_t index = -1;
        phoneControlRect cell;
    };
    // The entry whose visible part holds the point (left and top edges inside).
    hit towerAt(double px, double py, double scroll) const;
    double maxScroll() const { return std::max(0.0, contentH - clip.H); }
};
towerGridLayout currentTowerGridLayout(const layoutMetrics& m, std::span<const std::string> ids);
// The scroll kept within 0 and the content beyond the clip; NaN gives 0.
double clampTowerPanelScroll(const towerGridLayout& g, double scroll);

// The multi-selection panel, centred near the bottom of the screen.
struct multiUpgradeLayout {
    double panelX = 0, panelY = 0, panelW = 0, panelH = 0;
    double closeX = 0, closeY = 0, closeSize = 0;
    double upgradeRowY = 0, ultimateRowY = 0, sellRowY = 0;
    double buttonX = 0, buttonW = 0, buttonH = 0;
};
multiUpgradeLayout multiUpgradePanelLayout(const layoutMetrics& m);

}  // namespace hw::gameplay
