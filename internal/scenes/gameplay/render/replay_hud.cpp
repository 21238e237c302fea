#include "internal/scenes/gameplay/render/replay_hud.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::render {

void drawReplayHUD(drovik::Image* dst, const replayHUDView& v, GameState state, double time) {
    if (!v.active || dst == nullptr) return;
    const auto& l = game::Layout();
    const double W = double(l.ScreenWidth), H = double(l.ScreenHeight);
    // Above everything queued before it.
    ui::FlushReadableLayer(dst);
    const double p = ui::GlowPulse(time, 2);
    const auto a = uint8_t((0.4 + 0.6 * p) * 200);
    ui::SurfaceStyle badge;
    badge.Accent = {255, 60, 60, a};
    badge.Fill = {12, 16, 26, 195};
    badge.Elevation = ui::SurfaceRaised;
    badge.Depth = 4;
    badge.Time = time;
    // Above 100 % the badge grows left and down by what its two lines grow,
    // so both stay inside it and on the screen.
    constexpr double labelSize = 18 * 1.2, speedSize = 18;
    const double gw = ui::TextWidthGrowth("REPLAY", labelSize), gh = ui::TextGrowth(labelSize);
    // At 100 % the speed sits in the label line's lower room; where the label
    // grows, the speed goes under its whole line instead.
    const double under = gh > 0 ? std::max(0.0, 4 + ui::TextHeight(labelSize) - (22 + gh)) : 0;
    double bw = 96 + gw, bh = 42 + gh + under + ui::TextGrowth(speedSize);
    // In a window smaller than the reference the label keeps four window
    // pixels to the badge's right edge and the speed line stays above its
    // foot: the badge grows left and down by what they lack.
    {
        const double ws = std::max(shapes::WindowScale(), 1e-3);
        const ui::SurfaceRect in0 = ui::resolveSurface(W - 8 - bw, 4, bw, bh, badge, true);
        const double labelW = ui::MeasureText("REPLAY", labelSize).first;
        const double speedH = ui::MeasureText("1x", speedSize).second;
        bw += std::max(0.0, 14 + labelW + 4 / ws + 1 - in0.W);
        bh += std::max(0.0, 22 + gh + under + speedH - in0.H);
    }
    const auto in = ui::DrawSurface(dst, W - 8 - bw, 4, bw, bh, badge);
    {
        const ui::PulsingText pulsing((0.4 + 0.6 * ui::GlowPulseLow()) * 200, 200);
        ui::drawUITextTwinned(dst, "REPLAY", {255, 60, 60, a}, std::trunc(in.X + 14), std::trunc(in.Y + 4), labelSize);
    }
    char speed[16];
    std::snprintf(speed, sizeof speed, "%.0fx", v.speed);
    const shapes::RGBA sc = v.speed > 1 ? shapes::RGBA{100, 255, 100, 200} : shapes::RGBA{200, 200, 200, 180};
    ui::drawUITextTwinned(dst, speed, sc, in.X + 34, in.Y + 22 + gh + under, speedSize);

    ui::SurfaceStyle bar;
    bar.Accent = {0, 255, 255, 150};
    bar.Elevation = ui::SurfaceRecessed;
    bar.Depth = 3;
    bar.Time = time;
    const auto track = ui::DrawSurface(dst, 100, H - 12, W - 200, 4, bar);
    if (v.progress > 0) {
        const double fw = std::max(0.0, (track.W - 1) * v.progress), fh = std::max(0.0, track.H - 1);
        if (fw > 0.25 && fh > 0.25) shapes::DrawRect(dst, {0, 200, 255, 200}, track.X + 0.5, track.Y + 0.5, fw, fh);
    }
    if (!v.playerName.empty())
        ui::drawUITextTwinned(dst, v.playerName, {160, 160, 160, 150}, 100, H - 12 - 14, 18 * 0.8);
    if (state == StateVictory || state == StateDefeat)
        ui::DrawUITextCenteredSized(dst, "REPLAY", int(W / 2), 60, {255, 60, 60, 80}, 2 * 18);
}

}  // namespace hw::gameplay::render
