#pragma once

// The frame the phone's detail overlays share over the content panel: the
// BACK button, the action row at the foot, the body between them, and the
// backing that hides the list around them. Rectangles in reference pixels.

#include <cstdint>

#include "internal/game/layout.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

game::UIRect phoneOverlayBack(const game::UIRect& panel);
game::UIRect phoneOverlayActionRow(const game::UIRect& panel);
game::UIRect phoneOverlayBody(const game::UIRect& panel);
void drawPhoneOverlayBacking(drovik::Image* dst, const game::UIRect& panel);
// Pressed while hovered with the button held (leftDown) and hover on, else
// hovered or idle.
uint8_t phonePointerState(bool leftDown, const game::UIRect& r);

}  // namespace hw::stageselect
