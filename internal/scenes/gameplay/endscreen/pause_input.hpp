#pragma once

// What the pause pages read of a frame's input beyond the actions: in
// gamepad cursor mode the pad's left stick steps through the rows as the
// arrow actions do.

#include "internal/scenes/gameplay/host/deps.hpp"

namespace hw::gameplay {

struct pauseNavSteps {
    bool up = false, down = false, left = false, right = false;
};

// The stick's steps (the horizontal axis only where the page moves sideways)
// joined with the "nav_*" actions pressed this frame.
inline pauseNavSteps readPauseNavSteps(InputView* in, bool horizontal) {
    pauseNavSteps s;
    if (in == nullptr) return s;
    if (in->VirtualCursorActive()) {
        const int v = in->StickNavStep(true);
        s.up = v < 0, s.down = v > 0;
        if (horizontal) {
            const int h = in->StickNavStep(false);
            s.left = h < 0, s.right = h > 0;
        }
    }
    s.up = in->ActionPressed("nav_up") || s.up;
    s.down = in->ActionPressed("nav_down") || s.down;
    if (horizontal) {
        s.left = in->ActionPressed("nav_left") || s.left;
        s.right = in->ActionPressed("nav_right") || s.right;
    }
    return s;
}

}  // namespace hw::gameplay
