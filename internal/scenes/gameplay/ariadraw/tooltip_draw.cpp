/*
 * Draws two kinds of guidance: tooltips above a deck card and a hint panel low on the screen. A
 * tooltip call fills the shared copy, and drawPanel then places a panel round that text and paints
 * it, so the copy must be built before each panel. The hint panel goes the other way about: its
 * width is fixed first, the body is wrapped and measured to that width, and the height and place
 * follow from the result. The placing functions draw nothing, and they scale text heights by the
 * UI's text scale themselves.
 */
#include "internal/scenes/gameplay/ariadraw/tooltip_draw.hpp"

#include <algorithm>
#include <cmath>

#include "internal/scenes/gameplay/aria/deck.hpp"
#include "internal/scenes/gameplay/aria/part.hpp"
#include "internal/scenes/gameplay/hud/tooltips.hpp"
#include "internal/scenes/gameplay/input/phone_controls.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/versus/pointer.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/versus/present/layout.hpp"

namespace hw::gameplay::ariadraw {

namespace {

using shapes::RGBA;

constexpr RGBA tooltipDrawCyan{0, 255, 255, 255};
constexpr RGBA tooltipDrawAmber{255, 190, 60, 255};
constexpr RGBA tooltipDrawWhite{255, 255, 255, 255};
constexpr RGBA firstLine{220, 230, 250, 255};
constexpr RGBA otherLines{200, 220, 240, 220};
constexpr RGBA panelFace{10, 15, 25, 230};
// Sizes at 100 %. The text calls get them unscaled, while the placing code multiplies by
// textScale() to find the heights.
constexpr double lineSize = 16, titleSize = 18, hintSize = 11, hintTitleSize = 12;

double textScale() { return ui::UIScalePercent() / 100.0; }

ui::ARIATextStyle hintStyle() {
    ui::ARIATextStyle st;
    st.TextColor = tooltipDrawWhite;
    // Above 100 % the body grows by the scale from what it reads at 100 %.
    st.Size = ui::ReadableBaseSize(hintSize);
    return st;
}

}  // namespace

tooltipPlace placeARIATooltip(std::string_view title, std::span<const std::string> lines, double ax, double ay,
                              double aw, double screenW) {
    tooltipPlace p;
    const double u = textScale();
    p.lineHeight = lineSize * u * 1.2 + 4;
    p.titleHeight = titleSize * u * 1.2;
    double w = std::max(aw, ui::MeasureText(title, titleSize).first + 28);
    for (const std::string& l : lines) w = std::max(w, ui::MeasureText(l, lineSize).first + 28);
    // Only this cap sets shortened; without it the panel is wide enough for each line, and
    // drawPanel can skip the shortening.
    if (w > screenW - 8) w = screenW - 8, p.shortened = true;
    p.W = w;
    p.H = double(lines.size()) * p.lineHeight + 20 + p.titleHeight + 6;
    // Centred on the anchor, then kept 4 from both screen edges. A 500 wide panel over an anchor
    // at 640, 300 wide, would start at 540, but on a 1000 wide screen it moves to 496. At the
    // capped width both limits are 4.
    p.X = std::min(std::max(ax + aw / 2 - w / 2, 4.0), screenW - 4 - w);
    p.Y = ay - p.H - 8;
    return p;
}

// Kept apart from the placing because the body has to be wrapped to this width before its height
// tb is known.
double hintPanelWidth(const layoutMetrics& m) { return std::min(m.phone() ? 420.0 : 520.0, m.screenW - 20); }

hintPanelPlace placeARIAHintPanel(const layoutMetrics& m, double tb) {
    hintPanelPlace p;
    p.W = hintPanelWidth(m);
    p.H = hintTitleSize * textScale() * 1.2 + 16 + 4 + tb + 10;
    p.X = m.screenW / 2 - p.W / 2;
    if (m.phone()) {
        p.Y = phoneActionBarTop(m) - p.H - 12;
    } else {
        p.Y = m.screenH - 160;
        // At 100 % the panel keeps its place, a long body reaching over the
        // deck; a body grown by the text scale lifts it off the footer band,
        // where ARIA's deck and the footer's lines sit.
        if (ui::ReadableBaseSize(hintSize) > hintSize || textScale() > 1) {
            // With a 1080 high screen, a footer of 72 and a scale of 150 %, a body of 60 makes the
            // panel 111.6 high, so its top moves from 920 up to 1008 - 8 - 111.6 = 888.4. A
            // tablet's footer counts as at least one touch target high and sits above the bottom
            // inset.
            const double footer = m.tablet() ? std::max(m.footerHeight, m.minTouchTarget) : m.footerHeight;
            const double footerTop = m.screenH - (m.tablet() ? m.insetBottom : 0) - std::max(0.0, footer);
            p.Y = std::min(p.Y, footerTop - 8 - p.H);
        }
    }
    // Comes last, so a panel too tall for the space stays clear of the top bar and reaches down
    // over what is below.
    p.Y = std::max(p.Y, m.topBarHeight + 8);
    return p;
}

// Room taken once, so that hint texts of up to 512 characters need no allocation while drawing.
ariaGuidanceDrawer::ariaGuidanceDrawer() { hintBuf.reserve(512); }

void ariaGuidanceDrawer::drawPanel(drovik::Image* dst, RGBA accent, double ax, double ay, double aw, double screenW,
                                   double time) {
    // These lines belong to copy, which must not be rebuilt until the panel is drawn.
    const std::span<const std::string> lines = copy.shown();
    const tooltipPlace p = placeARIATooltip(copy.title, lines, ax, ay, aw, screenW);
    // Text queued earlier under the panel has to be drawn first, or it would show on top. The
    // region reaches 5 past the left and top edges and 10 past the right and bottom ones.
    ui::FlushReadableRegion(dst, p.X - 5, p.Y - 5, p.W + 15, p.H + 15);
    ui::SurfaceStyle st;
    st.Accent = {accent.R, accent.G, accent.B, 190};
    st.Fill = panelFace;
    st.Elevation = ui::SurfaceFloating;
    st.State = ui::StateIdle;
    st.AccentSide = ui::AccentTop;
    st.Depth = 5;
    st.Time = time;
    ui::DrawSurface(dst, p.X, p.Y, p.W, p.H, st);
    const double x = std::trunc(p.X + 14);
    const ui::FrameText title = ui::TruncateUIText(copy.title, p.W - 28, titleSize);
    ui::DrawUITextSized(dst, title, int(x), int(p.Y + 10), titleSize, accent);
    for (size_t k = 0; k < lines.size(); ++k) {
        const double y = p.Y + 10 + p.titleHeight + 6 + double(k) * p.lineHeight;
        const RGBA c = k == 0 ? firstLine : otherLines;
        if (p.shortened) {
            const ui::FrameText l = ui::TruncateUIText(lines[k], p.W - 28, lineSize);
            ui::DrawUITextSized(dst, l, int(x), int(y), lineSize, c);
        } else {
            ui::DrawUITextSized(dst, lines[k], int(x), int(y), lineSize, c);
        }
    }
}

void ariaGuidanceDrawer::drawARIATooltip(drovik::Image* dst, const ARIAAbility& a, double ax, double ay, double aw,
                                         double screenW, double time) {
    // A slot with no definition has nothing to describe and draws no panel.
    if (dst == nullptr || a.Def == nullptr) return;
    buildARIATooltipCopy(a, copy);
    drawPanel(dst, tooltipDrawCyan, ax, ay, aw, screenW, time);
}

void ariaGuidanceDrawer::drawRepriseTooltip(drovik::Image* dst, const sceneView& s, double ax, double ay, double aw,
                                            double screenW) {
    const RepriseState* r = s.repriseView().repriseState;
    if (dst == nullptr || r == nullptr) return;
    buildRepriseTooltipCopy(*r, copy);
    drawPanel(dst, tooltipDrawAmber, ax, ay, aw, screenW, s.world().time);
}

void ariaGuidanceDrawer::drawDeckTooltip(drovik::Image* dst, const sceneView& s, const deckInputs& in, int hovered) {
    if (hovered < 0) return;
    // The layout is worked out again from the deck's inputs, so these must be the ones that
    // hovered was found with, or the tooltip stands over the wrong card.
    const ariaDeckLayout d = ariaHUDLayout(in.metrics, in.hasReprise, in.upgradePanelLeft);
    const double y = d.slotOrigin(hovered).second;
    // Indexes 0 to 3 are the abilities; a higher one is the Reprise card, and only where the
    // layout has it.
    if (hovered < 4) {
        drawARIATooltip(dst, s.ariaView().aria.abilities[size_t(hovered)], d.X, y, d.W, in.metrics.screenW,
                        s.world().time);
    } else if (d.HasReprise) {
        drawRepriseTooltip(dst, s, d.X, y, d.W, in.metrics.screenW);
    }
}

void ariaGuidanceDrawer::drawARIAHintPanel(drovik::Image* dst, const sceneView& s, const layoutMetrics& m) {
    if (dst == nullptr || s.ariaView().aria.overlayActive) return;
    const auto [title, text] = ariaHintPanelCopy(s, m.screenClass, hintBuf);
    if (title.empty() && text.empty()) return;
    const double w = hintPanelWidth(m);
    const ui::ARIATextStyle style = hintStyle();
    // The width, style and viewport must match those of the drawing call below, or the text would
    // wrap to another height than the panel was given. The huge view height keeps the measurement
    // from being limited by a visible area.
    const double tb = ui::MeasureARIATextViewport(text, &hintViewport, false, w - 24, 1e6, style).ContentHeight;
    hintPanelPlace p = placeARIAHintPanel(m, tb);
    // A live versus pair draws its director panel over the arena: the hint
    // (a RUSH sent, one inbound) stands above it, as over it it would hide the panel's RUSH controls.
    if (s.versus().paired() && !s.world().versusArenaChild)
        if (const auto l = versus::present::newVersusDirectorHUDLayout(versusPresentationMetricsOf(m)); l.Ok) {
            const auto& panel = l.Value.Panel;
            // Moves the hint only where the two overlap sideways, and only upwards: a panel at 700
            // and a hint 100 high give 592. A hint that already ends higher stays.
            if (p.X < panel.X + panel.W && panel.X < p.X + p.W) p.Y = std::min(p.Y, panel.Y - p.H - 8);
        }
    hud::drawCombatFloatingPanel(dst, tooltipDrawCyan, p.X, p.Y, p.W, p.H, s.world().time);
    ui::DrawUITextCenteredSized(dst, title, int(p.X + p.W / 2), int(p.Y + 18), tooltipDrawCyan, hintTitleSize);
    ui::DrawARIATextViewport(dst, text, &hintViewport, false, p.X + 12, p.Y + 28, p.W - 24, tb, style);
}

}  // namespace hw::gameplay::ariadraw
