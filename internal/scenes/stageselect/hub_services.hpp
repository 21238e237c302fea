#pragma once

// What a page of the hub may ask of the hub: this frame's input, where the
// page is drawn, the animation clock and the profile. A page holds its own
// state and reaches the hub through this alone.

#include "internal/game/layout.hpp"

namespace hw::stageselect {

class SaveManager;

class hubServices {
public:
    virtual ~hubServices() = default;
    // This frame's wheel movement; positive away from the player.
    virtual double wheelY() = 0;
    // The desktop page's panel beside the sidebar, under the header.
    virtual game::UIRect contentPanel() = 0;
    // The hub's animation time in seconds.
    virtual double clock() = 0;
    // The profile; null before the host hands one in.
    virtual SaveManager* save() = 0;
};

}  // namespace hw::stageselect
