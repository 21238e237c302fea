/*
 * Draws a modal-looking panel of key bindings over the dimmed screen while the scene's
 * uiAnim.showKeybindHelp flag is set. Two constant tables feed one row-drawing lambda, and all
 * positions hang off the panel's top-left corner, so moving the panel moves everything in it
 * except the footer's centring.
 */
#include <array>
#include <cmath>
#include <string_view>
#include <span>
#include <utility>

#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;
using binding = std::pair<std::string_view, std::string_view>;
// The array size is part of the type, so a new row needs the count raised. Nine rows at a pitch of
// 28 end at py + 304, above the footer line at py + 350.
constexpr std::array<binding, 9> leftColumn{{
    {"P / ESC", "Pause / Menu"},
    {"SPACE", "Start Wave"},
    {"- / +", "Speed Down / Up"},
    {"H", "Select Hero"},
    {"1-8", "Tower Bank 1"},
    {"CTRL+1-8", "Tower Bank 2"},
    {"CLICK", "Place Tower"},
    {"U", "Upgrade Tower"},
    {"S", "Sell Tower"},
}};
constexpr std::array<binding, 7> rightColumn{{
    {"X", "Activate Ultimate"},
    {"Z", "Undo Placement"},
    {"M", "Cycle Tower Mode"},
    {"Y", "Targeting Mode"},
    {"Q/W/E/R", "ARIA Abilities"},
    {"T", "Reprise (Rewind)"},
    {"?", "Controls"},
}};

}  // namespace

void drawKeybindHelp(drovik::Image* dst, const sceneView& s) {
    // Nothing is drawn or measured without a target image or while the flag is off.
    if (dst == nullptr || !s.presentation().uiAnim.showKeybindHelp) return;
    const hudMetrics m = currentHUDMetrics();
    const double time = s.world().time;
    ui::FlushReadableLayer(dst);
    shapes::DrawRect(dst, {2, 4, 12, 200}, 0, 0, m.screenW, m.screenH);
    // Half of the 500 by 380 panel is taken from the screen's centre; a 1280 by 720 screen gives
    // px 390 and py 170.
    const double px = m.screenW / 2 - 250, py = m.screenH / 2 - 190;
    ui::DrawSurface(dst, px, py, 500, 380,
                    {.Accent = cyan, .Fill = {10, 15, 25, 230}, .Elevation = ui::SurfaceFloating,
                     .AccentSide = ui::AccentTop, .Depth = 5, .Time = time, .Fixed = true});
    ui::DrawVaveText(dst, "KEYBINDS", cyan, px + 250 - ui::MeasureVaveText("KEYBINDS", 18) / 2, py + 15, 18, 1.2);
    shapes::DrawLine(dst, {0, 255, 255, 60}, px + 10, py + 43, px + 490, py + 43, 1);
    auto column = [&](std::span<const binding> rows, double capX) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const double top = py + 58 + 28 * double(i);
            const auto in = ui::DrawSurface(dst, capX, top, 116, 22,
                                            {.Accent = cyan, .Elevation = ui::SurfaceRecessed,
                                             .AccentSide = ui::AccentLeft, .Depth = 3, .Time = time});
            const double kw = ui::MeasureText(rows[i].first, 13).first;
            // The key text is centred on the inner rectangle DrawSurface returns, not on the
            // 116-wide cap itself. Positions are cut to whole pixels.
            ui::drawUITextTwinned(dst, rows[i].first, cyan, towardZero(in.X + in.W / 2 - kw / 2), towardZero(top + 4), 13);
            // 126 is the cap's 116 plus a gap of 10.
            ui::drawUITextTwinned(dst, rows[i].second, {255, 255, 255, 200}, towardZero(capX + 126), towardZero(top + 4), 13);
        }
    };
    column(leftColumn, px + 20);
    column(rightColumn, px + 260);
    static constexpr std::string_view footer = "Press / or click anywhere to dismiss";
    const double fw = ui::MeasureText(footer, 12).first;
    // The sine is mapped to 0..1, so the alpha swings between 120 and 180, starting at 150 when
    // time is 0, and cannot leave the channel's range.
    const auto a = uint8_t(120 + 60 * (0.5 + 0.5 * std::sin(3 * time)));
    const ui::PulsingText pulsing(120, 180);
    ui::drawUITextTwinned(dst, footer, {dimGrey.R, dimGrey.G, dimGrey.B, a}, towardZero(m.screenW / 2 - fw / 2),
                          towardZero(py + 350), 12);
}

}  // namespace hw::gameplay::hud
