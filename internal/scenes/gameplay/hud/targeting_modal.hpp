#pragma once

// The targeting modal beside the single-tower upgrade panel: the tower's
// target mode (ten rows, DEFAULT first) and, for towers that reach both
// ground and air, its target class. Input hit-tests the same geometry.

#include <cstdint>

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/hud/frame_text.hpp"
#include "internal/scenes/gameplay/hud/layout.hpp"

namespace hw::gameplay {
struct World;
struct Tower;
}  // namespace hw::gameplay

namespace hw::gameplay::hud {

// Desktop and tablet metrics.
inline constexpr double targetingRowH = 24, targetingPitch = 28, targetingMargin = 8, targetingTitleBlock = 20,
                        targetingClassBlock = 16, targetingW = 200;

// Row height, pitch, margin, title and class blocks and text sizes of a screen class.
struct targetingMetrics {
    double rowH = targetingRowH, pitch = targetingPitch, margin = targetingMargin, titleBlock = targetingTitleBlock,
           classBlock = targetingClassBlock, titleSize = 11, labelSize = 10;
};
targetingMetrics targetingMetricsFor(const hudMetrics& m);

// The class rows the modal lists: 0 without a class section, 3, or 4 in the roguelike mode.
int64_t targetingClassRows(const World& w, const Tower& t);

struct targetingModalGeometry {
    double restX = 0;  // where it rests beside the panel; clicks use this
    double x = 0, y = 0, w = targetingW, h = 0;  // where it is drawn at the slide
    int64_t classRows = 0;
    targetingMetrics k;
    // Rows at rest: mode row k (mode k - 1), class row j.
    UIRect modeRow(int64_t k) const;
    UIRect classRow(int64_t j) const;
};
// The drawn single-tower panel's left edge and width, where the caller has it.
struct targetingPanelSpan {
    double x = 0, w = 0;
};
// Beside the drawn panel when it is given, so a panel kept inside the screen
// or wider than 250 is not covered; else beside the box the tower implies.
targetingModalGeometry targetingModalLayout(const hudMetrics& m, const World& w, const Tower& t, double slide,
                                            const targetingPanelSpan* panel = nullptr);

// Nothing below a slide of 0.001 or for a tower without a definition.
void drawTargetingModal(drovik::Image* dst, frameTextBuilder& text, const hudMetrics& m, const World& w,
                        const Tower& t, double slide, double cursorX, double cursorY, bool leftHeld,
                        const targetingPanelSpan* panel = nullptr);

}  // namespace hw::gameplay::hud
