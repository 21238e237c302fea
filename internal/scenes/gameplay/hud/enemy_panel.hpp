#pragma once

// The enemy information panel: a selected enemy's shape, name, vital
// statistics, traits, active effects and description, faded in at the
// centre of the screen.

#include <cstdint>

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/hud/frame_text.hpp"
#include "internal/scenes/gameplay/hud/layout.hpp"
#include "internal/ui/surface.hpp"

namespace hw::gameplay {
struct Enemy;
}

namespace hw::gameplay::hud {

// Rows, effect lines and the wrapped description give the panel's height.
struct enemyInfoPanelSize {
    int64_t rows = 0, effects = 0;
    double descriptionH = 0;  // the wrapped description plus 10; 0 without one
    double h = 0;
};
enemyInfoPanelSize enemyInfoPanelMeasure(const Enemy& e);

// Draws the panel at its fade (0..1) and returns its rectangle, which input
// reads back to keep clicks inside it; empty when nothing was drawn.
ui::SurfaceRect drawEnemyInfoPanel(drovik::Image* dst, frameTextBuilder& text, const hudMetrics& m, const Enemy& e,
                                   double slide, double time);

}  // namespace hw::gameplay::hud
