#pragma once

// The card that introduces a new kind of enemy: the field dimmed around a
// ring on the enemy, a card at the bottom naming the threat and its counter,
// and the reading countdown or the continue prompt.

#include <string>

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/hud/layout.hpp"
#include "internal/scenes/gameplay/hud/mode_overlays.hpp"

namespace hw::gameplay {
class sceneView;
}

namespace hw::gameplay::hud {

class enemyIntroDrawer {
public:
    enemyIntroDrawer() { prompt.reserve(64); }
    // padCursor: a connected gamepad's virtual cursor is active.
    void draw(drovik::Image* dst, const sceneView& s, const hudMetrics& m, const modeOverlayPointer& p, bool padCursor);

private:
    std::string prompt, padLabel;  // the gamepad prompt, rebuilt in place
};

}  // namespace hw::gameplay::hud
