#pragma once

// What ARIA has put on the battlefield, drawn under the enemies: barriers,
// boost zones, Da Capo gates, the Fermata flash, Sforzando marks, the armed
// slot's preview and the stun markers. Without the effect shaders every
// effect takes its simple form.

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"

namespace hw::gameplay {
struct World;
}

namespace hw::gameplay::ariadraw {

struct effectInputs {
    double time = 0;
    double pointerX = 0, pointerY = 0;  // battlefield reference pixels
    double screenW = 1920, screenH = 1080;
};

void drawARIAEffects(drovik::Image* dst, const World& w, const ariaState& a, const effectInputs& in);

}  // namespace hw::gameplay::ariadraw
