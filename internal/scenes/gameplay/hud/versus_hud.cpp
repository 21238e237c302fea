/*
 * Paints the versus banner and the rings of a draw. Positions, visibility and ring sizes arrive
 * ready-made from the view and from versusDrawRings; only the fitting of the two seat lines is
 * worked out here.
 */
#include "internal/scenes/gameplay/hud/versus_hud.hpp"

#include <string>
#include <string_view>

#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"

namespace hw::gameplay::hud {

namespace {

// A line with the size it was fitted for; the two must be measured and drawn together.
struct fittedLine {
    std::string text;
    double size = 0;
};

// Each seat's line in its half: sized down from 11 to 8, and at a large UI
// scale, where 8 is still too wide, ended with "..".
fittedLine fitLine(std::string_view text) {
    // A half of the 430 px banner is 215 px, so this leaves 24 px for margins.
    constexpr double width = 191;
    fittedLine f{std::string(text), ui::FitUIFontSize(text, width, 11, 8)};
    // The string is copied within this statement because the truncated text is a temporary.
    if (ui::MeasureText(text, f.size).first > width) f.text = std::string(ui::TruncateUIText(text, width, f.size).View());
    return f;
}

}  // namespace

void drawVersusHUD(drovik::Image* dst, const versusDamageRaceView& v, double time) {
    if (dst == nullptr || !v.banner.Visible) return;
    const auto& b = v.banner;
    constexpr ui::RGBA face{10, 15, 25, 230};
    ui::SurfaceStyle panel;
    panel.Accent = withAlpha(cyan, 190), panel.Fill = face, panel.Time = time;
    ui::DrawSurface(dst, b.X, b.Y, 430, 58, panel);
    // Inset by 4 px on each side, so the surface's border stays visible.
    shapes::DrawRect(dst, withAlpha(face, 220), b.X + 4, b.Y + 4, 422, 50);
    shapes::DrawLine(dst, withAlpha(cyan, 70), b.DividerX, b.DividerTop, b.DividerX, b.DividerBottom, 1);
    ui::DrawUITextCenteredSized(dst, "VERSUS // DAMAGE RACE", b.TitleX, b.TitleY, cyan, 11);
    const fittedLine left = fitLine(v.lines[0]), right = fitLine(v.lines[1]);
    ui::drawUITextTwinned(dst, left.text, cyan, b.LeftX, b.LineY, left.size);
    // Measured after fitting, so the line ends at RightEndX; the cast drops the fraction, and
    // 489.6 starts at 489.
    const double rightW = ui::MeasureText(right.text, right.size).first;
    ui::drawUITextTwinned(dst, right.text, magenta, double(int(b.RightEndX - rightW)), b.LineY, right.size);
}

void drawVersusDrawRings(drovik::Image* dst, const sharedVersusTransition& t, bool photosensitive, double areaX,
                         double areaY, double areaW, double areaH) {
    if (dst == nullptr) return;
    const auto r = versus::live::versusDrawRings(t.left, photosensitive, areaX, areaY, areaW, areaH);
    const auto c = t.colour;
    // The rings' alphas replace the colour's own, and the inner ring gets the thinner line.
    shapes::DrawPolygonOutline(dst, {c.R, c.G, c.B, uint8_t(r.Alpha)}, r.CentreX, r.CentreY, r.Radius, r.Sides, 0, 2);
    shapes::DrawPolygonOutline(dst, {c.R, c.G, c.B, uint8_t(r.InnerAlpha)}, r.CentreX, r.CentreY, r.InnerRadius,
                               r.Sides, 0, 1);
}

}  // namespace hw::gameplay::hud
