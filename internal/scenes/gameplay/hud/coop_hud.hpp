#pragma once

// The co-op HUD: the two seats, the Resonance meter, the phase, the prompt
// and the three command buttons, drawn from the co-op room's view model.

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/coop/hud_view.hpp"

namespace hw::gameplay::hud {

void drawCoopHUD(drovik::Image* dst, const coopHUDViewModel& v, const coopHUDRect& r, double time);
// The largest size from start down to floor, in steps of 0.5, at which the
// text fits the width; the floor when none does.
double fitCoopTextSize(std::string_view text, double width, double start, double floor);

}  // namespace hw::gameplay::hud
