#pragma once

// Geometry of the desktop and tablet HUD: the top-bar zones, the WAVE and
// AUTO buttons, the footer strip and its controls, and the HUD surface face
// rule. All in reference pixels; pure functions over the screen metrics.

#include <cstdint>
#include <optional>
#include <utility>

#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/ui/vave2/rgba.hpp"

namespace hw::gameplay::hud {

using game::UIRect;

// The screen values the HUD lays out against, read once per frame (shared
// with the player controls, which hit-test the same geometry).
using hudMetrics = gameplay::layoutMetrics;
hudMetrics currentHUDMetrics();

// Hover hit test of the HUD zones: every edge counts as inside.
inline bool insideInclusive(const UIRect& r, double x, double y) {
    return x >= r.X && x <= r.X + r.W && y >= r.Y && y <= r.Y + r.H;
}

ui::RGBA topHUDMaterialFace(ui::RGBA accent, uint8_t state, bool grouped, bool control);

// (button width, button height) of a HUD button in an area, when one fits.
std::optional<std::pair<double, double>> desktopHUDPipSize(double availW, double availH);

struct waveControlRects {
    bool ok = false;
    UIRect waveButton, autoButton;
    double pairX = 0;
};
waveControlRects desktopWaveControlsRectLayout(const hudMetrics& m);

// The top bar's readout lines (credits over score, and the lives): the size
// they draw at before the text scale and each line's top below the bar's.
// 18 at rows 10 and 30 at 100 %; above it they grow as far as the bar holds
// both lines.
struct readoutLines {
    double size = 18, first = 10, second = 30;
    double scaled(double s) const { return s * size / 18; }
};
readoutLines desktopReadoutLines(const hudMetrics& m);
// How much wider the readouts draw than at 100 %: 1 there.
double desktopReadoutGrowth(const hudMetrics& m);
// How much wider the FPS zone is than at 100 % (0 there): its lines grow
// with the readouts', and the roster beside it keeps clear by as much.
double desktopFPSZoneWidening(const hudMetrics& m);
// The room the top bar's right end keeps for the FPS zone beside what stands
// left of it (the threat roster, the gauntlet's plate): 145 at 100 %, 0 with
// the readout off.
double desktopFPSZoneRoom(const hudMetrics& m, bool fpsShown);

struct topBarMaterialRects {
    UIRect economy, telemetry, waveButton, autoButton, health, fps;
    bool hasWaveControls = false;
    bool hasFPS = false;
};
UIRect desktopHealthZoneBounds(const hudMetrics& m, double telemetryX, double telemetryW);
UIRect desktopEconomyZoneBounds(const hudMetrics& m, double telemetryX);
topBarMaterialRects desktopTopBarMaterials(const hudMetrics& m, bool fpsShown, double rightEdge, double telemetryX,
                                           double telemetryW);
// The telemetry material for the HUD's fixed telemetry block.
UIRect desktopWaveTelemetryBounds(const hudMetrics& m);
// The telemetry block's left edge: 325, further right above 100 % by what
// the economy box beside it grows with its readouts.
double desktopWaveInfoX(const hudMetrics& m);
inline constexpr double desktopWaveInfoW = 360;
// The telemetry block's width: 360, wider where its status line stands
// after the wave's title (above 100 %) by what both need to keep their sizes.
double desktopWaveInfoWidth(const hudMetrics& m);
bool desktopWaveStatusBesideTitle(const hudMetrics& m);

struct footerLayout {
    double width = 0, y = 0, height = 0;
    double contextX = 0, contextW = 0;
    double ariaX = 0, ariaW = 0;
    double helpX = 0, helpW = 0;
    double statusX = 0, statusW = 0;
};
double desktopFooterContextWidth(double width, double room);
// ariaDeck: the ARIA deck's (x, width) when it is shown on the desktop.
footerLayout desktopFooterLayout(const hudMetrics& m, std::optional<std::pair<double, double>> ariaDeck);

// The point on the footer's sections as drawn (every edge inside): the
// context, ARIA, help and status sections, or the whole strip when grouped.
bool desktopFooterCovers(const hudMetrics& m, const footerLayout& f, bool grouped, double x, double y);

struct speedControlRects {
    bool ok = false;
    UIRect slower, faster;
    double textX = 0, textW = 0;
};
speedControlRects desktopSpeedControlsRectLayout(double x, double y, double w, double h);
std::optional<UIRect> footerHelpButtonRect(const hudMetrics& m, double x, double y, double w, double h);
std::optional<UIRect> desktopFooterHelpButtonRect(const hudMetrics& m, const footerLayout& f);
// The point on the footer's help button as drawn, edges included; ariaDeck
// as for the layout.
bool hitDesktopFooterHelpButton(const hudMetrics& m, double x, double y,
                                std::optional<std::pair<double, double>> ariaDeck = std::nullopt);

}  // namespace hw::gameplay::hud
