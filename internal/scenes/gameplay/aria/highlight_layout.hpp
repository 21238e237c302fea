#pragma once

// The screen values guided play lays its markers and spotlights out against:
// the input view's layout when there is one, the desktop's otherwise.

#include "internal/scenes/gameplay/parts/showcase_state.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"

namespace hw::gameplay {

class Scene;

struct guidedArea {
    double X = 0, Y = 0, W = 0, H = 0;
};

layoutMetrics guidedMetrics(ariaRoomView s);
// The battlefield's part of the screen: 300, 70, 1600 by 990 on the desktop.
guidedArea guidedGameArea(const layoutMetrics& m);
// The phone and tablet upgrade panel against the right edge.
guidedRect phoneUpgradePanelBounds(const layoutMetrics& m);

}  // namespace hw::gameplay
