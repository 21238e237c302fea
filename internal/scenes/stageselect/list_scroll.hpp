#pragma once

// The scroll the hub's list pages share: its offset and fling, the pointer
// drag that moves it and the tap being tracked.

namespace hw::stageselect {

class InputSource;

struct listScroll {
    double offset = 0, velocity = 0;
    bool dragging = false;
    int dragStartY = 0, lastMouseY = 0;
    double dragStartOffset = 0;
    // A press is a tap until the pointer moves too far.
    bool tapTracking = false, tapMoved = true;
    // A press inside the rectangle drags offset within [0, max], which flings
    // on after the release; true while it drags.
    bool drag(InputSource& in, double& offset, double max, double left, double top, double right, double bottom);
};

}  // namespace hw::stageselect
