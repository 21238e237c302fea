#pragma once

// The tablet footer's four touch controls (input/tablet_footer.hpp), drawn
// at the footer's right end in place of the desktop status module.

#include "internal/scenes/gameplay/hud/frame_text.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"

namespace hw::gameplay {
class sceneView;
}  // namespace hw::gameplay

namespace hw::gameplay::hud {

// False, drawing nothing, off the tablet or without room. Stores the AUTO
// toggle's layout rectangle, which the dispatcher's AUTO button hit-tests.
bool drawTabletFooterControls(drovik::Image* dst, const sceneView& s, const hudInputs& in, const hudMetrics& m,
                              frameTextBuilder& text, UIRect& autoSendBtn);

}  // namespace hw::gameplay::hud
