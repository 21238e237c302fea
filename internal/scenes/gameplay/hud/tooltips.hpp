#pragma once

// The detail tooltips under the top bar's economy and core health zones, and
// the floating panel every panel over the battlefield is drawn on.

#include <cstdint>
#include <span>

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/hud/frame_text.hpp"
#include "internal/scenes/gameplay/hud/layout.hpp"
#include "internal/ui/surface.hpp"

namespace hw::gameplay {
class sceneView;
}

namespace hw::gameplay::hud {

// A panel over the battlefield: queued text under it (grown by 5 px to the
// left and top and 10 to the right and bottom) is drawn first, then the
// raised surface in the panel face (10, 15, 25) at faceAlpha under an accent
// on its top edge. fixed: the surface does not lift.
ui::SurfaceRect drawHUDPanel(drovik::Image* dst, ui::RGBA accent, uint8_t faceAlpha, double x, double y, double w,
                             double h, double time, bool fixed);

// A panel button: raised, its accent on the bottom edge, its face the given
// one or else the accent's channels divided by divide at faceAlpha.
ui::SurfaceRect drawHUDButton(drovik::Image* dst, ui::RGBA accent, uint8_t state, double x, double y, double w,
                              double h, double time, const ui::RGBA* face = nullptr, int divide = 4,
                              uint8_t faceAlpha = 200);

// The floating panel: queued text under it is drawn first, then the surface,
// faded as a whole by alpha. Nothing is drawn (and the rectangle comes back
// unchanged) without an image, with no area or at alpha 0.
ui::SurfaceRect drawCombatFloatingPanel(drovik::Image* dst, ui::RGBA accent, double x, double y, double w, double h,
                                        double time);

// One seat of two-seat play as the top bar and its tooltip show it.
struct seatReadout {
    int64_t currency = 0;
    ui::RGBA color;
};
// Both seats and which one acts on this machine's input.
struct twoSeatReadouts {
    seatReadout seats[2];
    int64_t activePlayerID = 0;
};

struct hudTooltipRow {
    ui::FrameText label, value;
    ui::RGBA col;
};
inline constexpr size_t economyTooltipRows = 10, healthTooltipRows = 3;

// The rows appended to out from n; returns the new count. With seats, each
// seat's credits in its colour take the place of the one CREDITS row.
size_t economyHUDTooltipRows(const sceneView& s, frameTextBuilder& text, std::span<hudTooltipRow> out, size_t n,
                             const twoSeatReadouts* seats = nullptr);
size_t healthHUDTooltipRows(const sceneView& s, frameTextBuilder& text, std::span<hudTooltipRow> out, size_t n);
double hudDetailTooltipWidth(std::span<const hudTooltipRow> rows, double screenW);
// x kept 8 px inside both edges, the left edge winning.
double clampHUDTooltipX(double x, double w, double screenW);

void drawEconomyHUDTooltip(drovik::Image* dst, const sceneView& s, frameTextBuilder& text, double screenW, double x,
                           double y, const twoSeatReadouts* seats = nullptr);
void drawHealthHUDTooltip(drovik::Image* dst, const sceneView& s, frameTextBuilder& text, double screenW, double x,
                          double y);
// Which tooltip the pointer opens, if any; drawn once per frame by the HUD.
void drawDesktopHUDTooltips(drovik::Image* dst, const sceneView& s, frameTextBuilder& text, const hudMetrics& m,
                            double cursorX, double cursorY, const twoSeatReadouts* seats = nullptr);

}  // namespace hw::gameplay::hud
