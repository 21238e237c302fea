#pragma once

// The shared-arena versus banner: both seats' damage and currency while the
// damage race decides the match.

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"

namespace hw::gameplay::hud {

void drawVersusHUD(drovik::Image* dst, const versusDamageRaceView& v, double time);
// A draw's two rings around the game area's centre, from the delay left.
void drawVersusDrawRings(drovik::Image* dst, const sharedVersusTransition& t, bool photosensitive, double areaX,
                         double areaY, double areaW, double areaH);

}  // namespace hw::gameplay::hud
