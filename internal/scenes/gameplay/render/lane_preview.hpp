#pragma once

// The lane-style sample the hub's options screen shows beside its choice.

#include <cstdint>

#include "fork/drovik/image.hpp"

namespace hw::gameplay::render {

// Route 0's ribbon in the lane style (1 mitered, else rounded) with its lights
// at time t, in the box (x, y, w, h); nothing in a box under 110 by 58.
void DrawLaneStylePreview(drovik::Image* dst, int64_t laneStyle, double x, double y, double w, double h, double t);

}  // namespace hw::gameplay::render
