#pragma once

// The shared-arena versus banner: both seats' damage and currency while the
// damage race decides the match.

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"

namespace hw::gameplay::hud {

void drawVersusHUD(drovik::Image* dst, const versusDamageRaceView& v, double time);

}  // namespace hw::gameplay::hud
