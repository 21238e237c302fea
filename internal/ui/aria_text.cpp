/*
 * Lays out wrapped text for a fixed-size viewport and draws the part that shows, either scrolled
 * by an offset or cut into pages. Measuring, drawing, scrolling and paging all go through measure,
 * which also clamps the scroll offset and page held in the caller's state. That state keeps the
 * last layout as well, so repeated calls with unchanged input skip the wrapping. Calls for one
 * viewport should pass the same size and style, since the page count and scroll limit are worked
 * out anew from them.
 */
#include "internal/ui/aria_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "internal/core/numconv.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::ui {

namespace {

wrappedTextLayout ariaTextViewportLayout(std::string_view text, ARIATextViewportState* st, double width,
                                         double size) {
    double W = normalizeFontMetric(width), S = normalizeFontMetric(size);
    if (!st) return getWrappedTextLayout(text, W, S);
    if (st->layoutLines.capacity() < 2048) st->layoutLines.reserve(2048);
    // A frame string is wrapped on each call and its text is not kept. Its lines overwrite
    // layoutLines, so the kept text is cleared to make a later non-empty text miss the cache.
    if (isFrameString(text)) {
        st->layoutText.clear();
        st->layout = measureWrappedTextLayoutInto(st->layoutLines, text, W, S);
        return st->layout;
    }
    // The keys come from the normalized sizes that the wrapping also uses. The UI scale is part of
    // the key, so changing it wraps the text again.
    int kw = metricCacheKey(W), ks = metricCacheKey(S), sc = UIScalePercent();
    if (st->layoutText != text || st->layoutWidth != kw || st->layoutSize != ks || st->layoutScale != sc) {
        st->layoutText.assign(text);
        st->layoutWidth = kw, st->layoutSize = ks, st->layoutScale = sc;
        // Lines point into the state's own copy of the text.
        st->layout = measureWrappedTextLayoutInto(st->layoutLines, st->layoutText, W, S);
    }
    st->layout.lines = st->layoutLines;
    return st->layout;
}

struct measured {
    ARIATextViewportMetrics m;
    wrappedTextLayout layout;
    double lineHeight = 0;
    int linesPerPage = 1;
};

measured measure(std::string_view text, ARIATextViewportState* st, double w, double h, const ARIATextStyle& style) {
    measured out;
    // Written as negated comparisons so that NaN is caught along with zero and negative sizes.
    if (!(w > 0) || !(h > 0)) {
        if (st) st->ScrollOffset = 0, st->Page = 0;
        return out;
    }
    out.layout = ariaTextViewportLayout(text, st, w, style.Size);
    auto& m = out.m;
    m.ContentHeight = std::max(0.0, out.layout.totalHeight);
    m.ViewportHeight = h;
    m.MaxScroll = std::max(0.0, m.ContentHeight - h);
    // Half a unit of slack: content 100.4 high in a viewport of 100 can scroll by 0.4 but does not
    // count as overflowing.
    m.Overflow = m.ContentHeight > h + 0.5;
    out.lineHeight = out.layout.lineHeight > 0 ? out.layout.lineHeight : 1.2 * EffectiveTextSize(style.Size);
    // At least one line per page, which keeps the division below from dividing by zero.
    out.linesPerPage = hw::ClampToInt<int>(std::floor(ariaTextPageTextHeight(h, style) / out.lineHeight), 1, 1 << 20);
    int lines = int(out.layout.lines.size());
    // Rounds up: 10 lines at 4 per page give 13 / 4 = 3 pages. Empty text still has one page.
    m.PageCount = std::max(1, (lines + out.linesPerPage - 1) / out.linesPerPage);
    if (st) {
        st->ScrollOffset = std::clamp(st->ScrollOffset, 0.0, m.MaxScroll);
        // std::clamp passes NaN through, so it is reset here.
        if (!(st->ScrollOffset >= 0)) st->ScrollOffset = 0;
        st->Page = std::clamp(st->Page, 0, m.PageCount - 1);
        m.ScrollOffset = st->ScrollOffset;
        m.Page = st->Page;
    }
    return out;
}

void drawARIATextScrollbar(drovik::Image* dst, RGBA A, double x, double y, double h, double c, double v, double o,
                           double m) {
    if (!(h > 0) || !(c > 0) || !(m > 0)) return;
    SurfaceStyle st;
    st.Elevation = SurfaceRecessed;
    st.Depth = 3;
    st.Accent = WithAlpha(A, 120);
    st.Fill = RGBA{5, 10, 20, 170};
    DrawSurface(dst, x, y, 4, h, st);
    // The thumb's share of the track is the viewport's share of the content, at least 24 but never
    // longer than the track. With h 200, v 200 and c 800 it is 50 long, and halfway through the
    // scroll it starts 75 below y.
    double t = std::min(h, std::max(24.0, v / c * h));
    double top = y + Clamp01(o / m) * (h - t);
    shapes::DrawGradientRect(dst, WithAlpha(BrightenColor(A, 28), 190), WithAlpha(A, 190), WithAlpha(A, 165),
                             DimColorAlpha(A, 2, 170), x + 1, top, 2, t);
}

}  // namespace

// Zero alpha means the color was not set, so fully transparent text cannot be asked for this way.
ARIATextStyle normalizeARIATextStyle(ARIATextStyle s) {
    if (s.TextColor.A == 0) s.TextColor = RGBA{255, 255, 255, 255};
    if (s.AccentColor.A == 0) s.AccentColor = RGBA{0, 255, 255, 255};
    if (!(s.Size > 0)) s.Size = 18;
    return s;
}

double ariaTextPageTextHeight(double h, const ARIATextStyle& style) {
    if (!style.ShowPageIndicator) return h;
    double r = std::max(12.0, style.Size);
    // Gives up a strip for the page label only if a line of text still fits above it. At size 18 a
    // height of 200 leaves 182.
    return h > 1.2 * EffectiveTextSize(style.Size) + r ? h - r : h;
}

FrameText ariaPageIndicatorLabel(int page, int count) {
    char buf[48];
    int n = std::snprintf(buf, sizeof buf, "PAGE %d/%d", page, count);
    // snprintf returns the length it wanted, or a negative value on error, so it is clamped to
    // what the buffer holds.
    return FrameString(std::string_view(buf, size_t(std::clamp(n, 0, int(sizeof buf) - 1))));
}

ARIATextViewportMetrics MeasureARIATextViewport(std::string_view text, ARIATextViewportState* state, bool,
                                                double w, double h, ARIATextStyle style) {
    return measure(text, state, w, h, normalizeARIATextStyle(style)).m;
}

ARIATextViewportMetrics DrawARIATextViewport(drovik::Image* dst, std::string_view text, ARIATextViewportState* state,
                                             bool paged, double x, double y, double w, double h, ARIATextStyle style) {
    style = normalizeARIATextStyle(style);
    measured ms = measure(text, state, w, h, style);
    if (!dst || text.empty() || !(w > 0) || !(h > 0)) return ms.m;
    const auto& lines = ms.layout.lines;
    size_t first = 0, last = lines.size();
    double base = y - (state ? state->ScrollOffset : 0);
    if (paged) {
        first = size_t(ms.m.Page) * size_t(ms.linesPerPage);
        last = std::min(lines.size(), first + size_t(ms.linesPerPage));
        base = y;
    }
    for (size_t i = first; i < last; i++) {
        double top = base + double(i - first) * ms.lineHeight;
        if (!paged) top = base + double(i) * ms.lineHeight;
        // Skips lines wholly outside the viewport; one that is partly inside is drawn whole.
        if (lines[i].empty() || !(top + ms.lineHeight > y && top < y + h)) continue;
        drawUITextTwinned(dst, lines[i], style.TextColor, std::trunc(x), std::trunc(top), style.Size);
    }
    if (!paged && style.ShowScrollbar && ms.m.Overflow) {
        // The bar sits 8 to the right of the text box, outside w.
        drawARIATextScrollbar(dst, style.AccentColor, x + w + 8, y, h, ms.m.ContentHeight, h, ms.m.ScrollOffset,
                              ms.m.MaxScroll);
    }
    if (paged && style.ShowPageIndicator && ms.m.PageCount > 1) {
        double s = std::max(9.0, style.Size - 4);
        FrameText label = ariaPageIndicatorLabel(ms.m.Page + 1, ms.m.PageCount);
        double lw = MeasureText(label, s).first;
        drawUITextTwinned(dst, label, WithAlpha(style.AccentColor, 180), std::trunc(x + w - lw), std::trunc(y + h - s - 2),
                          s);
    }
    return ms.m;
}

bool AdvanceARIATextPage(std::string_view text, ARIATextViewportState* state, double w, double h,
                         ARIATextStyle style) {
    if (!state) return false;
    // Measuring first pulls a stale page back into range, so the step below cannot pass the last
    // page.
    auto m = MeasureARIATextViewport(text, state, true, w, h, style);
    if (m.Page + 1 < m.PageCount) {
        state->Page++;
        return true;
    }
    return false;
}

bool ARIATextHasNextPage(std::string_view text, ARIATextViewportState* state, double w, double h,
                         ARIATextStyle style) {
    auto m = MeasureARIATextViewport(text, state, true, w, h, style);
    return m.Page + 1 < m.PageCount;
}

void ScrollARIATextViewport(std::string_view text, ARIATextViewportState* state, double w, double h,
                            ARIATextStyle style, double delta) {
    if (delta == 0 || !state) return;
    state->ScrollOffset += delta;
    // Called for its clamping of the state: offset 90 plus delta 50 with a limit of 100 ends at
    // 100.
    MeasureARIATextViewport(text, state, false, w, h, style);
}

}  // namespace hw::ui
