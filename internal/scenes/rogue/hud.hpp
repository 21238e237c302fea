#pragma once

// The run HUD's geometry, apart from its drawing (tests read it).

#include <array>
#include <optional>
#include <utility>
#include <cstdint>
#include <string_view>

#include "internal/rogue/run_state.hpp"
#include "internal/ui/crisp.hpp"

namespace drovik {
class Image;
}

namespace hw::roguescene {

// "INCURSION", "ADAPTATION", "COLLAPSE", "RECKONING"; "EPILOGUE" otherwise.
std::string_view actName(int64_t act);

struct hudChip {
    ui::FrameText text;
    ui::RGBA color{};
    double x = 0, y = 0;
};

struct hudLayout {
    double sx = 0, sy = 0, sw = 0, sh = 0;  // stats panel
    double tx = 0, tw = 0, th = 0;          // tower panel (at sy)
    double rowTop = 27, rowPitch = 20;      // its name rows, below sy
    double cx = 0, cy = 0, cw = 0, ch = 0;  // seed chip
    bool wideTowers = false;                // the tower names fit, else a count
    std::array<hudChip, 5> main{}, mods{};
    size_t mainCount = 0, modCount = 0;
    ui::FrameText seed;
};

// The layout on a W x H screen with the safe-area insets, at the UI scale
// percent; `measure` gives a text's width at a size.
hudLayout buildHUDLayout(const rogue::RunState& run, double W, double H, double left, double top, double right,
                         double bottom, double uiScale, double (*measure)(std::string_view, double));
// The bottom edge of the stats panel on the current layout.
double runHUDStatsBottom(const rogue::RunState& run);
// Where a w by h note fits at the right end of the stats panel's first row,
// clear of its chips, on the current layout; none when the row is full.
std::optional<std::pair<double, double>> runHUDNoteOrigin(const rogue::RunState& run, double w, double h);
// Draws the HUD of the run on the current layout; `time` animates the panels.
void drawRunHUD(drovik::Image* dst, const rogue::RunState& run, double time);
// Places the chips row by row inside the stats panel's width.
void layoutHUDChips(hudLayout& l, double width, double (*measure)(std::string_view, double), double uiScale);

}  // namespace hw::roguescene
