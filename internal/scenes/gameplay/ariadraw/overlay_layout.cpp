// Where ARIA's transmission panels, text viewports and briefing pieces sit for
// the screen class. Pure functions of the layout metrics and the UI scale.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/gameplay/ariadraw/overlay_draw.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"

namespace hw::gameplay::ariadraw {

namespace {

// Turns screen metrics into rectangles, text origins and button sizes, first trimming the screen
// to its safe area. The transmission path runs from the overlay area to a text viewport, or to a
// smaller bark box that looks for a place clear of the given panels and is then split into
// portrait, header, text and prompt. The word layout flows tokens into lines, and the caret
// position is read from its last placement. The briefing functions hang their buttons on the hero
// card, so a change to the card moves them too. Sizes are clamped in many places because insets
// and fixed margins can exceed a small screen.
struct insets {
    double L = 0, T = 0, R = 0, B = 0;
};

// The safe-area insets; the desktop class has none.
insets insetsOf(const layoutMetrics& m) {
    if (m.screenClass == game::ScreenClassDesktop) return {};
    return {m.insetLeft, m.insetTop, m.insetRight, m.insetBottom};
}
double safeW(const layoutMetrics& m) {
    const insets i = insetsOf(m);
    return std::max(0.0, m.screenW - i.L - i.R);
}
double safeH(const layoutMetrics& m) {
    const insets i = insetsOf(m);
    return std::max(0.0, m.screenH - i.T - i.B);
}
double uiScale() { return ui::UIScalePercent() / 100.0; }
// The bar is taken as at least 70 high, or the touch target if larger, with 10 beneath it. A
// 720-high screen with a bottom inset of 34 and a target of 62 gives 720 - 34 - 70 - 10 = 606.
double phoneActionBarTop(const layoutMetrics& m) {
    return m.screenH - insetsOf(m).B - std::max(70.0, m.minTouchTarget) - 10;
}

}  // namespace

rect ariaOverlayArea(const layoutMetrics& m) {
    const insets i = insetsOf(m);
    const double right = i.L + safeW(m);
    rect r;
    if (m.phone()) {
        // The panel starts where the phone's tower rail ends.
        const phoneControlRect rail = currentPhoneTowerRailLayout(m).rail;
        r.X = std::max(i.L, rail.X + rail.W);
        r.Y = i.T + phoneHUDHeight(m) + 5;
        r.W = std::max(0.0, right - r.X);
        r.H = std::max(0.0, i.T + safeH(m) - r.Y - 10);
        return r;
    }
    // The left 285 is kept free outside the phone class. A safe area ending before that yields
    // width 0, not a negative one.
    r.X = std::max(i.L, 285.0);
    r.Y = std::max(i.T, m.barHeight());
    r.W = std::max(0.0, right - r.X);
    double footer = m.footerHeight;
    // A tablet's footer counts as no shorter than a touch target, so the area ends above it.
    if (m.tablet()) footer = std::max(footer, m.minTouchTarget);
    const double bottom = std::min(m.screenH - i.B - footer, i.T + safeH(m));
    r.H = std::max(0.0, bottom - r.Y);
    return r;
}

ariaObjectiveSteps ariaOverlayObjectiveSteps() {
    ariaObjectiveSteps st;
    st.first += ui::VaveTextGrowth(14);
    st.next += ui::TextGrowth(16);
    st.prompt += ui::TextGrowth(16);
    return st;
}

// Height kept free below the text. At 100 percent scale three lines take 3 * 28 + 94 = 178. The
// 28, 28 and 36 subtracted in the growth sum are the unscaled row and prompt steps, so they must
// stay in line with the starting values in ariaObjectiveSteps.
double ariaOverlayObjectiveReserve(int64_t lines) {
    if (lines <= 0) return 42;
    // The rows, the prompt and its own line take what they grow from the text above them.
    const ariaObjectiveSteps st = ariaOverlayObjectiveSteps();
    const double grown = st.first - 28 + double(lines - 1) * (st.next - 28) + st.prompt - 36 + ui::VaveTextGrowth(12);
    return 28.0 * double(lines) + 52 + 8 + 12 + 22 + grown;
}

// The slide and the boss offset move the top, while the height is measured back from the area's
// fixed bottom. A boss therefore moves the text from 678 to 728 and cuts its height from 162 to
// 112.
ariaTextViewportBounds ariaOverlayTextViewportBounds(const layoutMetrics& m, rect area, double slide, bool bossActive,
                                                 int64_t objectiveLines) {
    ariaTextViewportBounds b;
    const double top = area.Y + slide + (bossActive ? 80 : 30);
    if (m.phone()) {
        b.X = area.X + 190, b.W = area.W - 210, b.Y = top + 64;
    } else {
        // For an area 1635 wide the margin is capped at 120, leaving 1395, which the second cap
        // cuts to 1000, centred at X 602.5.
        const double margin = std::min(0.1 * area.W, 120.0);
        b.W = std::min(area.W - 2 * margin, 1000.0);
        b.X = area.X + area.W / 2 - b.W / 2;
        b.Y = top + 524 + 64;  // the portrait, the header and the scan line sit above
    }
    double reserve = ariaOverlayObjectiveReserve(objectiveLines);
    // These floors win for short lists: two lines need 150 but reserve 168 off the phone, while
    // three lines need 178 and keep it.
    if (objectiveLines > 0) reserve = std::max(reserve, m.phone() ? 150.0 : 168.0);
    else reserve = std::max(reserve, m.phone() ? 56.0 : 64.0);
    // Never less than three lines of 18-point text.
    b.H = std::max(3 * 1.2 * 18 * uiScale(), area.Y + area.H - b.Y - reserve);
    b.style.TextColor = {255, 255, 255, 220};
    b.style.AccentColor = {0, 255, 255, 255};
    b.style.Size = 18;
    b.style.ShowScrollbar = b.style.ShowPageIndicator = true;
    return b;
}

// The sum follows the vertical offsets in computeAriaBarkLayout, so change both together. At 100
// percent on the desktop it comes to 199.4, and the least height of 220 wins.
double ariaBarkDesiredHeight(const layoutMetrics& m) {
    const double s = uiScale();
    const double f = m.phone() ? 15 : 16, p = m.phone() ? 0.2 : 0.26, least = m.phone() ? 200 : 220;
    return std::max(least, 14 + 1.35 * 14 * s + 8 + 10 + std::max(450 * p, 2 * 1.2 * f * s) + 8 + 1.35 * 10 * s + 10);
}

namespace {
// Apart by at least the gap on some side.
bool barkMeets(const rect& a, const rect& b, double gap) {
    // The comparisons are strict, so rectangles exactly the gap apart do not meet. ariaBarkArea
    // relies on this when it places the bark precisely barkGap from a panel.
    return a.X < b.X + b.W + gap && b.X < a.X + a.W + gap && a.Y < b.Y + b.H + gap && b.Y < a.Y + a.H + gap;
}
constexpr double barkGap = 8;
}  // namespace

// Tests real overlap with no gap, so a bark closer than barkGap but not overlapping is not
// reported. Panels without width or height are ignored.
bool ariaBarkCovers(const rect& bark, std::span<const rect> keepClear) {
    for (const rect& k : keepClear)
        if (k.W > 0 && k.H > 0 && barkMeets(bark, k, 0)) return true;
    return false;
}

// Starts at the bottom right and moves only if a panel is too near. With the default desktop
// metrics that place is X 1142, Y 770, 760 by 220.
rect ariaBarkArea(const layoutMetrics& m, std::span<const rect> keepClear) {
    const rect a = ariaOverlayArea(m);
    const double margin = m.phone() ? 10 : 18;
    rect r;
    r.W = m.phone() ? a.W - 20 : std::min(760.0, a.W - 36);
    double bottom = a.Y + a.H - margin;
    if (m.phone()) bottom = std::min(bottom, phoneActionBarTop(m) - 12);
    r.H = std::min(ariaBarkDesiredHeight(m), bottom - (a.Y + margin));
    // Clamp before placing: X and Y are derived from the size, and a negative one would push the
    // box past the right or bottom margin.
    r.H = std::max(0.0, r.H), r.W = std::max(0.0, r.W);
    r.X = a.X + a.W - r.W - margin;
    r.Y = bottom - r.H;
    // The phone keeps its single place whatever panels are open, and an empty bark has nothing to
    // move.
    if (m.phone() || r.W <= 0 || r.H <= 0) return r;
    auto clear = [&](const rect& c) {
        for (const rect& k : keepClear)
            if (k.W > 0 && k.H > 0 && barkMeets(c, k, barkGap)) return false;
        return true;
    };
    if (clear(r)) return r;
    // An open tower panel lies there: its buttons stay in sight and in reach,
    // and the bark goes where it hides none of them. First the area's other
    // corners, then up or down either side, past each panel.
    const double right = r.X, left = a.X + margin, low = r.Y, high = a.Y + margin;
    const double xs[] = {right, left};
    // Tries the right side before the left at one height. Heights outside the span from high to
    // low are refused, which keeps the bark inside the area's margins.
    auto tryAt = [&](double y, rect& out) {
        if (y < high || y > low) return false;
        for (const double x : xs) {
            rect c = r;
            c.X = x, c.Y = y;
            if (clear(c)) {
                out = c;
                return true;
            }
        }
        return false;
    };
    rect out;
    if (tryAt(low, out) || tryAt(high, out)) return out;
    // With a panel starting at Y 600 the bark is tried at 600 - 8 - 220 = 372, so it ends at 592,
    // just the gap above. Panels are tried in the caller's order and the first fit wins.
    for (const rect& k : keepClear)
        if (tryAt(k.Y - barkGap - r.H, out) || tryAt(k.Y + k.H + barkGap, out)) return out;
    // No place was clear, so the bark stays at the bottom right over the panels; ariaBarkCovers
    // lets a caller detect that.
    return r;
}

ariaBarkLayout computeAriaBarkLayout(const layoutMetrics& m, std::span<const rect> keepClear) {
    const double s = uiScale();
    const rect r = ariaBarkArea(m, keepClear);
    ariaBarkLayout l;
    l.X = r.X, l.Y = r.Y, l.W = r.W, l.H = r.H;
    l.portraitScale = m.phone() ? 0.2 : 0.26;
    l.headerY = r.Y + 14;
    l.dividerY = r.Y + 14 + 1.35 * 14 * s + 8;
    // The portrait is 300 wide before scaling: at 0.26 it takes 78, so a bark at X 1142 starts its
    // text at 1256.
    l.textX = r.X + 16 + 300 * l.portraitScale + 20;
    l.textY = l.dividerY + 10;
    l.textW = std::max(0.0, r.X + r.W - 16 - l.textX - 10);
    // The prompt is anchored to the bottom edge and the text gets what remains between it and the
    // divider, so a squeezed bark loses text height first.
    l.promptY = r.Y + r.H - 10 - 1.35 * 10 * s;
    l.textH = std::max(0.0, l.promptY - 8 - l.textY);
    l.headerX = l.textX;
    l.portraitX = r.X + 16, l.portraitY = l.textY;
    return l;
}

ariaTextViewportBounds ariaBarkTextViewportBounds(const ariaBarkLayout& l, const layoutMetrics& m) {
    ariaTextViewportBounds b;
    b.X = l.textX, b.Y = l.textY, b.W = l.textW, b.H = l.textH;
    b.style.TextColor = {255, 255, 255, 230};
    b.style.AccentColor = {0, 255, 255, 255};
    b.style.Size = m.phone() ? 15 : 16;
    b.style.ShowScrollbar = b.style.ShowPageIndicator = true;
    return b;
}

// The result points at the caller's vector, so it holds only while that vector lives and is not
// refilled by another call. Breaks must arrive as whole tokens, "\n" or "\n\n"; they move the pen
// and add no placement.
wordLayout layoutOverlayWordsInto(std::vector<overlayWordPlacement>& out, std::span<const std::string_view> words,
                                  double width, double size) {
    out.clear();
    const double scaled = size > 0 ? size * uiScale() : size;
    wordLayout l{&out, 1.2 * scaled, 0};
    if (words.empty()) return l;
    const double space = ui::MeasureText(" ", size).first;
    double x = 0, y = 0;
    for (std::string_view w : words) {
        if (w == "\n") {
            y += l.lineHeight, x = 0;
            continue;
        }
        if (w == "\n\n") {
            y += 2 * l.lineHeight, x = 0;
            continue;
        }
        const double ww = ui::MeasureText(w, size).first;
        // A word wraps only when something already stands on its line, so one wider than the whole
        // width stays unsplit and runs over. An exact fit does not wrap.
        if (x > 0) {
            if (x + space + ww > width) y += l.lineHeight, x = 0;
            else x += space;
        }
        out.push_back({w, x, y, ww});
        x += ww;
    }
    // y is the top of the last line, so its own height is added. One line, a double break and two
    // more lines give 4 line heights.
    l.height = y + l.lineHeight;
    return l;
}

std::pair<double, double> overlayCaretPosition(const wordLayout& l, double x0, double y0, double width, double size) {
    double lh = l.lineHeight;
    if (lh <= 0) lh = 1.2 * size * uiScale();
    if (l.placements == nullptr || l.placements->empty()) return {x0, y0};
    const overlayWordPlacement& last = l.placements->back();
    // The caret stands 4 past the last word and needs 4 more before the edge; otherwise it drops
    // to the start of the next line.
    const double cx = last.X + last.W + 4;
    if (cx > width - 4) return {x0, y0 + last.Y + lh};
    return {x0 + cx, y0 + last.Y};
}

// ---- the briefing ----

briefingLayout currentBriefingLayout(const layoutMetrics& m) {
    const insets i = insetsOf(m);
    const bool phone = m.phone();
    const double gap = phone ? 20 : 40, side = phone ? 30 : 60, scaleMax = phone ? 0.65 : 1,
                 footerMin = phone ? 50 : 80, right = phone ? 40 : 60;
    const double sw = safeW(m), sh = safeH(m);
    const double footerH =
        std::max(footerMin, 8 + 0.5 * (m.minTouchTarget + ui::UIScalePercent() * 14.0 / 100 * 1.35));
    briefingLayout l;
    l.centerX = i.L + sw / 2;
    l.headerY = i.T + std::min(180.0, 0.25 * sh);
    // The divider keeps below the subtitle (heading size 16) as it grows.
    l.dividerY = l.headerY + 78 + ui::VaveTextGrowth(16);
    l.footerTop = i.T + sh - footerH;
    l.portraitLeft = i.L + side;
    l.portraitTop = l.dividerY + 16;
    l.textTop = l.dividerY + 16;
    l.textHeight = std::max(0.0, l.footerTop - l.textTop - 24);
    // The portrait is 450 high at full scale and shrinks with the text height less 54: a height of
    // 279 gives 0.5. The text's left edge follows from this factor, so it must be computed first.
    l.portraitFactor = std::min(scaleMax, std::max(0.0, (l.textHeight - 54) / 450));
    l.textLeft = 300 * l.portraitFactor + l.portraitLeft + gap;
    l.textWidth = std::max(0.0, i.L + sw - right - l.textLeft);
    return l;
}

double briefingHeroButtonHeight(const layoutMetrics& m) {
    return m.screenClass == game::ScreenClassDesktop ? 38 : std::max(38.0, m.minTouchTarget);
}

// The preferred size has a lower limit, but the room available is applied last and wins. On a 1920
// by 1080 screen the card is 560 by 620 at X 680, Y 224.2.
rect heroCarouselCenterCard(const layoutMetrics& m) {
    const insets i = insetsOf(m);
    const double sw = safeW(m), sh = safeH(m);
    const double cw = std::min(m.phone() ? 0.55 * sw : 0.36 * sw, 560.0);
    rect r;
    r.W = std::min(std::max(cw, 220.0), std::max(0.0, sw - 40));
    const double margin = 0.08 * sh;
    // Leaves room under the card for the select button, which briefingHeroSelectButton puts 15
    // below it.
    const double avail = sh - margin - (60 + briefingHeroButtonHeight(m));
    r.H = std::min(std::max(std::min(0.68 * sh, 620.0), 300.0), std::max(0.0, avail));
    r.X = i.L + (sw - r.W) / 2;
    r.Y = i.T + margin + (avail - r.H) / 2;
    return r;
}

std::pair<rect, rect> briefingHeroNavigationBounds(const layoutMetrics& m) {
    const insets i = insetsOf(m);
    const double sw = safeW(m);
    const rect card = heroCarouselCenterCard(m);
    const double d = sw < 1400 ? 16 : 20;
    double w = 20 + d, h = 30 + d;
    if (m.screenClass != game::ScreenClassDesktop) w = std::max(w, m.minTouchTarget), h = std::max(h, m.minTouchTarget);
    const double y = card.Y + (card.H - h) / 2;
    // The arrows stand 10 outside the card but stay 10 inside the safe area, so on a narrow screen
    // they overlap the card instead of leaving the screen.
    rect prev{std::max(i.L + 10, card.X - w - 10), y, w, h};
    rect next{std::min(i.L + sw - w - 10, card.X + card.W + 10), y, w, h};
    return {prev, next};
}

rect briefingHeroSelectButton(const layoutMetrics& m) {
    const insets i = insetsOf(m);
    const double sw = safeW(m);
    const rect card = heroCarouselCenterCard(m);
    rect r;
    // The width comes from one fixed label, so it does not depend on whether a hero is selected.
    r.W = std::min(sw - 40, 60 + ui::MeasureVaveText("SELECTED", sw < 1400 ? 12 : 14));
    r.X = i.L + (sw - r.W) / 2;
    r.Y = card.Y + card.H + 15;
    r.H = briefingHeroButtonHeight(m);
    return r;
}

std::pair<rect, rect> briefingPreselectedButtonBounds(const layoutMetrics& m) {
    const insets i = insetsOf(m);
    const double sw = safeW(m), sh = safeH(m);
    const double w1 = ui::MeasureVaveText("YES, LET'S GO", 14) + 60, w2 = ui::MeasureVaveText("CHOOSE ANOTHER", 14) + 60;
    const double h = std::max(46.0, briefingHeroButtonHeight(m));
    // The row sits 160 below 30 percent of the safe height, raised where needed to end 20 above
    // the safe bottom.
    const double y = std::min(i.T + 0.3 * sh + 160, i.T + sh - h - 20);
    const double x1 = i.L + (sw - w1 - w2 - 40) / 2;
    return {rect{x1, y, w1, h}, rect{x1 + w1 + 40, y, w2, h}};
}

// The order of tests sets the priority: a press over the control beats selection, and selection
// beats plain hover. A held button without hover counts for nothing, so a selected control still
// gives 4.
uint8_t briefingControlSurfaceState(bool selected, bool hovered, bool mouseHeld) {
    if (hovered && mouseHeld) return 3;
    if (selected) return 4;
    if (hovered) return 1;
    return 0;
}

heroCardStats buildHeroCardStats(const data::TowerDef& d) {
    // Drops the fraction without rounding, so 42.9 shows as 42. std::to_chars writes no
    // terminator, hence the length taken from end.
    auto integer = [](double v) {
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, int64_t(std::trunc(v)));
        return std::string(buf, size_t(end - buf));
    };
    heroCardStats s;
    s.damage = integer(d.Damage);
    s.range_ = integer(d.Range);
    char buf[48];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d.FireRate, std::chars_format::fixed, 1);
    s.fireRate.assign(buf, size_t(end - buf));
    s.fireRate += "/s";
    // A slow takes precedence over splash: 0.35 with a radius of 60 shows "35%". With neither, the
    // text stays empty.
    if (d.SlowAmount > 0) s.extra = integer(d.SlowAmount * 100) + "%";
    else if (d.SplashRadius > 0) s.extra = integer(d.SplashRadius) + "px";
    s.built = true;
    return s;
}

}  // namespace hw::gameplay::ariadraw
