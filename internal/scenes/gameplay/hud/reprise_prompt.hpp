#pragma once

// The Reprise prompt of the level-8 introduction: the battlefield dimmed
// under a card that invites the player to rewind. Drawn while the scene's
// prompt is up; the input dispatcher answers it.

#include <cstdint>

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/hud/layout.hpp"

namespace hw::gameplay {
class sceneView;
}

namespace hw::gameplay::hud {

// Which prompt glyph to show: the gamepad's when its cursor is active.
struct reprisePromptInput {
    bool gamepad = false;
    int64_t family = 0;  // the gamepad's controller family
};

void drawReprisePrompt(drovik::Image* dst, const sceneView& s, const hudMetrics& m, const reprisePromptInput& in);

}  // namespace hw::gameplay::hud
