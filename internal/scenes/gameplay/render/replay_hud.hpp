#pragma once

// The replay overlay over the battlefield while a replay plays: the badge
// with the playback speed, the progress bar and the recording player's name.

#include "internal/scenes/gameplay/replay/record.hpp"
#include "internal/scenes/gameplay/world/state.hpp"

namespace drovik {
class Image;
}

namespace hw::gameplay::render {

// Draws nothing unless the view is active. time: the scene's time in seconds.
void drawReplayHUD(drovik::Image* dst, const replayHUDView& v, GameState state, double time);

}  // namespace hw::gameplay::render
