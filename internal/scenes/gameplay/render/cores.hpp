#pragma once

// The cores' integrity as their drawing and their bars show it.

#include <cstdint>

#include "internal/draw/primitives.hpp"

namespace hw::gameplay::render {

struct coreIntegrity {
    double fraction = 0, missing = 0, coreScale = 0;
};
coreIntegrity coreIntegrityVisualState(int64_t lives, int64_t startingLives);

struct barRect {
    double x = 0, y = 0, w = 0, h = 0;
};
barRect layoutCoreHealthBar(double x, double y, double minX, double minY, double maxX, double maxY);
shapes::RGBA coreHealthBarColor(double fraction);

}  // namespace hw::gameplay::render
