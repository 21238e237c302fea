#pragma once

// The co-op strip's rectangle, and what the room keeps of its last layout:
// the strip is laid out again only when what sizes it changes.

#include <string>

namespace hw::gameplay {

struct coopHUDRect {
    double x = 0, y = 0, w = 0, h = 0;
    // Edges included.
    bool contains(double px, double py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

struct coopHUDLayoutCache {
    bool valid = false;
    double gameX = 0, gameY = 0, gameW = 0;
    int uiScale = 0;
    double readableSize = 0;
    double routesKey = 0;  // the routes the strip was kept off
    std::string phase, objective;
    coopHUDRect rect;
};

}  // namespace hw::gameplay
