#pragma once

// The UI's colour type, shared with the shape layer, for every widget and text draw.

#include "internal/draw/primitives.hpp"

namespace hw::ui {

// A UI colour: 8-bit channels, straight alpha; the shape layer's own type, so
// colours pass between text and shapes as they are.
using RGBA = hw::shapes::RGBA;

inline bool isZero(RGBA c) { return c.R == 0 && c.G == 0 && c.B == 0 && c.A == 0; }

}  // namespace hw::ui
