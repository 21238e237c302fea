/*
 * Draws the panels and buttons that lie over the battlefield, and the two detail tooltips that
 * open under the top bar. drawDesktopHUDTooltips picks a tooltip from the pointer, a row builder
 * fills a fixed array from the scene's world, and drawDetailTooltip sizes, clamps and paints it.
 * Sizing comes first because the panel is drawn before the text on it and needs its full height by
 * then. No state is kept here between calls.
 */
#include "internal/scenes/gameplay/hud/tooltips.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;
constexpr std::string_view livesHelp =
    "Enemies that reach the core remove lives. If core lives reach 0, the run is lost.";
// 23 apart at 100 %; the rows part by what their taller face grows.
double rowPitch() { return 23 + ui::TextGrowth(14); }

// Writes the row at n if there is room and returns the next index, which stops at out.size(). A
// fourth row for a span of 3 is dropped and 3 comes back, so the count can still be used as a
// length.
size_t add(std::span<hudTooltipRow> out, size_t n, std::string_view label, ui::FrameText value, RGBA c) {
    if (n < out.size()) out[n] = {ui::FrameText(label), std::move(value), c};
    return std::min(n + 1, out.size());
}

// The value is sized first, into at most 48 % of the row, and the label gets what is left less a
// gap of 18. In a row 312 wide, a value measuring 60 leaves the label 234. The least label width
// of 24 keeps the fitting from being asked for a negative one.
void drawHUDTooltipRow(drovik::Image* dst, const hudTooltipRow& r, double x, double y, double w) {
    const double vs = ui::FitUIFontSize(r.value, 0.48 * w, 14, 7);
    const double vw = ui::MeasureText(r.value, vs).first;
    const double ls = ui::FitUIFontSize(r.label, std::max(24.0, w - vw - 18), 13, 7);
    ui::drawUITextTwinned(dst, r.label, white, whole(x), whole(y), ls);
    ui::drawUITextTwinned(dst, r.value, r.col, whole(x + w - vw), whole(y), vs);
}

// The shared frame: panel, title and rows; returns where the rows end.
double drawTooltipFrame(drovik::Image* dst, std::string_view title, RGBA accent, std::span<const hudTooltipRow> rows,
                        double x, double y, double w, double h, double time) {
    drawCombatFloatingPanel(dst, accent, x, y, w, h, time);
    ui::drawUITextTwinned(dst, title, accent, whole(x + 14), whole(y + 10), 16);
    const double top = y + 14 + lineHeight(16) + 10;
    for (size_t i = 0; i < rows.size(); ++i) drawHUDTooltipRow(dst, rows[i], x + 14, top + rowPitch() * double(i), w - 28);
    return top + rowPitch() * double(rows.size());
}

// The top inset of 14, the title line, 10 under it, the rows and 14 below them. All but the last
// must match the offsets in drawTooltipFrame, or the rows end in the wrong place on the panel.
double tooltipHeight(size_t rows) { return lineHeight(16) + 14 + 10 + rowPitch() * double(rows) + 14; }

}  // namespace

ui::SurfaceRect drawHUDPanel(drovik::Image* dst, RGBA accent, uint8_t faceAlpha, double x, double y, double w,
                             double h, double time, bool fixed) {
    const ui::ReadableRect flush{x - 5, y - 5, w + 15, h + 15};
    // This has to come before the surface: text still queued at this point would be drawn later
    // and show on top of the panel.
    ui::FlushReadableRegions(dst, {&flush, 1});
    ui::SurfaceStyle st;
    st.Accent = accent;
    st.Fill = {10, 15, 25, faceAlpha};
    st.Elevation = ui::SurfaceFloating;
    st.AccentSide = ui::AccentTop;
    st.Depth = 5;
    st.Time = time;
    st.Fixed = fixed;
    return ui::DrawSurface(dst, x, y, w, h, st);
}

// A given face is used as it is, its alpha included, and divide and faceAlpha then play no part.
// Without one, an accent of (200, 100, 40) and a divide of 4 give a face of (50, 25, 10); divide
// must not be 0 in that case.
ui::SurfaceRect drawHUDButton(drovik::Image* dst, RGBA accent, uint8_t state, double x, double y, double w,
                              double h, double time, const RGBA* face, int divide, uint8_t faceAlpha) {
    ui::SurfaceStyle st;
    st.Accent = accent;
    st.Fill = face != nullptr ? *face
                              : RGBA{uint8_t(accent.R / divide), uint8_t(accent.G / divide), uint8_t(accent.B / divide),
                                     faceAlpha};
    st.Elevation = ui::SurfaceRaised;
    st.State = state;
    st.AccentSide = ui::AccentBottom;
    st.Depth = 4;
    st.Time = time;
    return ui::DrawSurface(dst, x, y, w, h, st);
}

ui::SurfaceRect drawCombatFloatingPanel(drovik::Image* dst, RGBA accent, double x, double y, double w, double h,
                                        double time) {
    // The negated comparisons turn away a NaN size as well, which w <= 0 would let through.
    if (dst == nullptr || !(w > 0) || !(h > 0) || accent.A == 0) return {x, y, w, h};
    // The face fades along with its accent: an accent alpha of 128 gives 230 * 128 / 255 = 115,
    // and a full one gives 230.
    return drawHUDPanel(dst, accent, uint8_t(230 * accent.A / 255), x, y, w, h, time, true);
}

// Appends nine rows, or ten with seats, which fills economyTooltipRows exactly. Another row needs
// that constant raised, or add drops it.
size_t economyHUDTooltipRows(const sceneView& s, frameTextBuilder& text, std::span<hudTooltipRow> out, size_t n,
                             const twoSeatReadouts* seats) {
    const auto& w = s.world();
    const auto& sk = w.scoreSkill;
    if (seats != nullptr) {
        n = add(out, n, "P1 CREDITS", text.frameIntText("", seats->seats[0].currency, ""), seats->seats[0].color);
        n = add(out, n, "P2 CREDITS", text.frameIntText("", seats->seats[1].currency, ""), seats->seats[1].color);
    } else {
        n = add(out, n, "CREDITS", text.frameIntText("", w.currency, ""), yellow);
    }
    n = add(out, n, "INCOME / SEC", text.frameIntText("", s.waveDirector().income.ratePerSec, ""), green);
    n = add(out, n, "THIS WAVE", text.frameIntText("+", w.waveIncome.currentWaveIncome, ""), green);
    n = add(out, n, "LAST WAVE", text.frameIntText("+", w.waveIncome.lastWaveIncome, ""), green);
    n = add(out, n, "SCORE", text.frameIntText("", w.score, ""), white);
    n = add(out, n, "KILLS", text.frameIntText("", w.enemiesKilled, ""), white);
    n = add(out, n, "SCORE MULT", text.frameFloatText("", 2, "x", std::max(1.0, sk.mult)), amber);
    n = add(out, n, "TIME BONUS", text.frameIntText("+", sk.waveBonus, ""), amber);
    auto& b = text.begin();
    appendInt(b, sk.wavesEarly);
    b.push_back('/');
    appendInt(b, sk.wavesTotal);
    return add(out, n, "RUSHED WAVES", text.finish(), amber);
}

size_t healthHUDTooltipRows(const sceneView& s, frameTextBuilder& text, std::span<hudTooltipRow> out, size_t n) {
    const auto& w = s.world();
    n = add(out, n, "CURRENT LIVES", text.frameIntText("", w.lives, ""), red);
    // Lives above the starting count would give a negative loss: 20 at the start and 23 now reads
    // as 0 lost.
    n = add(out, n, "LIVES LOST", text.frameIntText("", std::max<int64_t>(0, w.startingLives - w.lives), ""), orange);
    return add(out, n, "STARTING LIVES", text.frameIntText("", w.startingLives, ""), white);
}

// The widest row sets the width, from 340 upwards. Label and value are measured at 13 and 14, the
// sizes drawHUDTooltipRow starts from, and the 56 holds the two insets of 14 and 28 between the
// texts. The cap leaves 8 on either side, but on a screen narrower than 196 the floor of 180 wins.
double hudDetailTooltipWidth(std::span<const hudTooltipRow> rows, double screenW) {
    double w = 340;
    for (const auto& r : rows)
        w = std::max(w, ui::MeasureText(r.label, 13).first + ui::MeasureText(r.value, 14).first + 56);
    return std::max(180.0, std::min(w, screenW - 16));
}

// On a screen of 1280 a tooltip 340 wide can start at 932 at the latest, so an x of 1000 becomes
// 932. On a screen of 180 maxX is negative for a width of 180, and x is 8.
double clampHUDTooltipX(double x, double w, double screenW) {
    const double maxX = screenW - w - 8;
    return maxX < 8 || x < 8 ? 8 : std::min(x, maxX);
}

// A tooltip of rows, and under them a paragraph when one is given.
void drawDetailTooltip(drovik::Image* dst, std::string_view title, RGBA accent, std::span<const hudTooltipRow> rows,
                       std::string_view paragraph, double screenW, double x, double y, double time) {
    // The width comes first, as both the clamped x and the height of the wrapped paragraph depend
    // on it.
    const double w = hudDetailTooltipWidth(rows, screenW);
    x = clampHUDTooltipX(x, w, screenW);
    double h = tooltipHeight(rows.size());
    // Wrapped at the same width and size as the drawing below uses, so that the height reserved is
    // the height the lines take.
    if (!paragraph.empty()) h += 10 + ui::getWrappedTextLayout(paragraph, w - 28, 13).totalHeight;
    const double end = drawTooltipFrame(dst, title, accent, rows, x, y, w, h, time);
    if (!paragraph.empty()) ui::DrawUITextWrapped(dst, paragraph, white, x + 14, end + 8, w - 28, 13);
}

void drawEconomyHUDTooltip(drovik::Image* dst, const sceneView& s, frameTextBuilder& text, double screenW, double x,
                           double y, const twoSeatReadouts* seats) {
    std::array<hudTooltipRow, economyTooltipRows> rows;
    const size_t n = economyHUDTooltipRows(s, text, rows, 0, seats);
    drawDetailTooltip(dst, "ECONOMY", yellow, {rows.data(), n}, {}, screenW, x, y, s.world().time);
}

void drawHealthHUDTooltip(drovik::Image* dst, const sceneView& s, frameTextBuilder& text, double screenW, double x,
                          double y) {
    std::array<hudTooltipRow, healthTooltipRows> rows;
    const size_t n = healthHUDTooltipRows(s, text, rows, 0);
    drawDetailTooltip(dst, "CORE HEALTH", red, {rows.data(), n}, livesHelp, screenW, x, y, s.world().time);
}

// The bar's height is tested first, then the economy zone, so a point on an edge both zones share
// opens the economy tooltip.
void drawDesktopHUDTooltips(drovik::Image* dst, const sceneView& s, frameTextBuilder& text, const hudMetrics& m,
                            double cx, double cy, const twoSeatReadouts* seats) {
    if (ui::HoverInteractionsSuppressed()) return;
    const double top = m.top(), bar = m.barHeight();
    if (!(cy >= top && cy <= top + bar)) return;
    const double wx = desktopWaveInfoX(m);
    if (const UIRect e = desktopEconomyZoneBounds(m, wx); cx >= e.X && cx <= e.X + e.W) {
        drawEconomyHUDTooltip(dst, s, text, m.screenW, e.X + 10, top + bar + 4, seats);
    } else if (const UIRect h = desktopHealthZoneBounds(m, wx, desktopWaveInfoWidth(m)); cx >= h.X && cx <= h.X + h.W) {
        // 170 is half of the usual least width of 340, so the tooltip is centred under the zone
        // until longer rows widen it or the clamp moves it.
        drawHealthHUDTooltip(dst, s, text, m.screenW, h.X + h.W / 2 - 170, top + bar + 4);
    }
}

}  // namespace hw::gameplay::hud
