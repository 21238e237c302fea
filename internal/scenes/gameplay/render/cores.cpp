#include "internal/scenes/gameplay/render/cores.hpp"

#include <algorithm>

namespace hw::gameplay::render {

coreIntegrity coreIntegrityVisualState(int64_t lives, int64_t startingLives) {
    const double kept = double(std::max<int64_t>(lives, 0));
    // Without a starting count, lives are read against 20 (or more, if there are more).
    const double ref = startingLives >= 1 ? double(startingLives) : double(std::max<int64_t>(lives, 20));
    coreIntegrity c;
    c.fraction = std::clamp(kept / ref, 0.0, 1.0);
    c.missing = std::max(ref - kept, 0.0);
    c.coreScale = c.fraction > 0.75 ? 1 : c.fraction > 0.5 ? 0.86 : c.fraction > 0.25 ? 0.68 : 0.5;
    return c;
}

barRect layoutCoreHealthBar(double x, double y, double minX, double minY, double maxX, double maxY) {
    maxX = std::max(maxX, minX);
    maxY = std::max(maxY, minY);
    barRect r;
    r.w = maxX - minX < 52 ? std::max(0.0, maxX - minX) : 52;
    r.h = 6;
    r.x = std::clamp(x - r.w / 2, minX, maxX - r.w);
    r.y = y + 66;
    if (maxY < r.y + 6) r.y = y - 66 - 6;
    r.y = std::max(minY, std::min(r.y, maxY - 6));
    return r;
}

shapes::RGBA coreHealthBarColor(double f) {
    if (f > 0.6) return {0, 255, 100, 255};
    if (f > 0.3) return {255, 150, 0, 255};
    return {255, 50, 50, 255};
}

}  // namespace hw::gameplay::render
