#include <algorithm>
#include <cmath>

#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/parts/layout.hpp"

namespace hw::gameplay {

namespace {
// Travel up to this many pixels on both axes still counts as a tap.
constexpr double tapSlop = 8;
}  // namespace

pauseScrollState::touchResult pauseScrollState::updateTouch(InputView& in, std::span<const int64_t> fresh,
                                                            endScreenRect area, double maximum,
                                                            uint64_t layoutRevision) {
    touchResult r;
    clamp(area, maximum, layoutRevision);
    if (!active) {
        for (int64_t id : fresh) {
            double x = 0, y = 0;
            if (!in.TouchPosition(id, x, y) || !area.contains(x, y)) continue;
            active = true, dragging = false;
            touchID = id, startX = x, startY = y, lastY = y;
            break;
        }
        if (!active) return r;
    }
    double x = 0, y = 0;
    if (!in.TouchPosition(touchID, x, y)) {
        // Lifted: a finger that never travelled is a tap where it first touched.
        active = false;
        if (!dragging) r = {true, startX, startY};
        dragging = false;
        return r;
    }
    if (!dragging && (std::abs(x - startX) > tapSlop || std::abs(y - startY) > tapSlop)) dragging = true;
    // Only the travel after leaving the tap zone scrolls, one to one.
    if (dragging) offset = std::clamp(offset + (lastY - y), 0.0, std::max(0.0, maximum));
    lastY = y;
    return r;
}

}  // namespace hw::gameplay
