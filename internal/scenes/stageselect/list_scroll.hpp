#pragma once

// The scroll the hub's list pages share: its offset and fling, the pointer
// drag that moves it, the tap being tracked, and each page's offset kept
// between visits.

#include <unordered_map>

namespace hw::stageselect {

struct listScroll {
    double offset = 0, velocity = 0;
    bool dragging = false;
    int dragStartY = 0, lastMouseY = 0;
    double dragStartOffset = 0;
    std::unordered_map<int, double> saved;  // by page key
    // A press is a tap until the pointer moves too far.
    bool tapTracking = false, tapMoved = true;
};

}  // namespace hw::stageselect
