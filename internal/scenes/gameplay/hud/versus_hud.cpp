#include "internal/scenes/gameplay/hud/versus_hud.hpp"

#include "internal/render/shapes/primitives.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"

namespace hw::gameplay::hud {

void drawVersusHUD(drovik::Image* dst, const versusDamageRaceView& v, double time) {
    if (dst == nullptr || !v.banner.Visible) return;
    const auto& b = v.banner;
    constexpr ui::RGBA face{10, 15, 25, 230};
    ui::SurfaceStyle panel;
    panel.Accent = withAlpha(cyan, 190), panel.Fill = face, panel.Time = time;
    ui::DrawSurface(dst, b.X, b.Y, 430, 58, panel);
    shapes::DrawRect(dst, withAlpha(face, 220), b.X + 4, b.Y + 4, 422, 50);
    shapes::DrawLine(dst, withAlpha(cyan, 70), b.DividerX, b.DividerTop, b.DividerX, b.DividerBottom, 1);
    ui::DrawUITextCenteredSized(dst, "VERSUS // DAMAGE RACE", b.TitleX, b.TitleY, cyan, 11);
    const double leftSize = ui::FitUIFontSize(v.lines[0], 191, 11, 8);
    ui::drawUITextTwinned(dst, v.lines[0], cyan, b.LeftX, b.LineY, leftSize);
    const double rightSize = ui::FitUIFontSize(v.lines[1], 191, 11, 8);
    const double rightW = ui::MeasureText(v.lines[1], rightSize).first;
    ui::drawUITextTwinned(dst, v.lines[1], magenta, double(int(b.RightEndX - rightW)), b.LineY, rightSize);
}

}  // namespace hw::gameplay::hud
