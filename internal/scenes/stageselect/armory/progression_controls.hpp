#pragma once

// The buttons and bars the skills panel and the HEROES page share.

#include <cstdint>
#include <string_view>

#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"

namespace drovik {
class Image;
}

namespace hw::stageselect {

// Locked, disabled, pressed (hovered with the button held), focused when
// active, else selected or hovered.
uint8_t progressionSurfaceState(bool leftDown, bool enabled, bool locked, bool selected, bool active, bool hovered);
// A recessed well filled to the fraction (clamped; NaN reads as empty); returns its inside.
game::UIRect drawProgressWell(drovik::Image* dst, double time, shapes::RGBA track, shapes::RGBA fill,
                              const game::UIRect& r, double fraction);
game::UIRect drawProgressionControl(drovik::Image* dst, double time, shapes::RGBA accent, shapes::RGBA fill,
                                    const game::UIRect& r, double textSize, uint8_t state, std::string_view label,
                                    shapes::RGBA labelColor);

}  // namespace hw::stageselect
