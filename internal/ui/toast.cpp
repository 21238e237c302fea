#include "internal/ui/toast.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "internal/core/numconv.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/pointer/claims.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::ui {

namespace {

std::atomic<double> screenW{1920}, screenH{1080}, screenInset{0};

uint8_t alphaOf(double k, double c) { return hw::ClampByte(std::floor(k * c)); }

// The description's and the title's sizes: above 100 % they grow by the
// scale from what they read at 100 %, so a small window's floor does not hold them there.
double descSize() { return ReadableBaseSize(9); }
double titleSize() { return ReadableBaseSize(10); }

}  // namespace

ToastDisplay NewToastDisplay() {
    ToastDisplay d;
    d.Reset();
    return d;
}

void ToastDisplay::Reset() {
    for (auto& t : items) t = toastItem{};
    items.clear();
    items.reserve(16);
}

void ToastDisplay::Push(std::string_view title, std::string_view message, std::string_view desc) {
    items.push_back(toastItem{std::string(title), std::string(message), std::string(desc), 0});
}

void ToastDisplay::Update(double dt) {
    for (auto& t : items) t.timer += dt;
    // 3.9 s is 234 ticks of 1/60 s; their sum falls a hair short of 3.9.
    std::erase_if(items, [](const toastItem& t) { return !(t.timer < 3.9 - 1e-9); });
}

std::pair<double, double> toastPhase(double T) {
    double c = 1, s = 0;
    if (T < 0.4) {
        double k = 1 - T / 0.4;
        c = 1 - k * k * k;
        s = ReducedMotion() ? 0 : 340 * (1 - c);
    } else if (T >= 3.4) {
        double k = std::min(1.0, 2 * (T - 3.4));
        c = 1 - k * k * k;
    }
    return {c, s};
}

void ToastDisplay::Draw(drovik::Image* dst, const ToastAnchor& at) const {
    if (!dst) return;
    for (size_t i = 0; i < std::min(toastSlots, items.size()); i++) {
        const toastItem& t = items[i];
        DrawToast(dst, i, t.title, t.message, t.desc, t.timer, at);
    }
}

double ToastWidth(std::string_view title, std::string_view message, std::string_view desc) {
    double gw = 0;
    for (auto [text, size] : {std::pair{title, titleSize()}, std::pair{message, 14.0}, std::pair{desc, descSize()}})
        gw = std::max(gw, MeasureText(text, size).first + 28 - 320);
    return 320 + gw;
}

void DrawToast(drovik::Image* dst, size_t slot, std::string_view title, std::string_view message,
               std::string_view desc, double timer, ToastAnchor at) {
    if (!dst || slot >= toastSlots) return;
    double L = LayoutScale();
    double W = dst->Bounds().Dx() / (L > 0 ? L : 1);
    auto [c, s] = toastPhase(timer);
    // Above 100 % the panel grows down by what its three lines grow, so they
    // keep apart. At any scale it grows left by as much as a line passes its
    // 14 px margin, so a long description stays on the panel and the screen.
    const double gTitle = ReadableBaseGrowth(10), gMessage = TextGrowth(14);
    double gh = gTitle + gMessage + ReadableBaseGrowth(9);
    double gw = ToastWidth(title, message, desc) - 320;
    const double right = at.Right > 0 ? at.Right : W - 20;
    // No wider than the room left of its right edge leaves with 20 px (or
    // its anchor's left): a longer message or description wraps, and the
    // panel grows down by its extra lines.
    const double widest = std::max(toastLeastWidth, right - std::max(20.0, at.Left));
    const bool wrap = 320 + gw > widest;
    wrappedTextLayout msgLines, descLines;
    double gMessageLines = 0;
    if (wrap) {
        gw = widest - 320;
        msgLines = getWrappedTextLayout(message, widest - 28, 14);
        descLines = getWrappedTextLayout(desc, widest - 28, descSize());
        gMessageLines = std::max(0.0, msgLines.totalHeight - msgLines.lineHeight);
        gh += gMessageLines + std::max(0.0, descLines.totalHeight - descLines.lineHeight);
    }
    double x = right - 320 - gw + s, y = at.Top + (78.0 + gh) * double(slot);
    FlushReadableRegion(dst, x - 5, y - 5, 335 + gw, 87 + gh);
    SurfaceStyle st;
    st.Elevation = SurfaceFloating;
    st.AccentSide = AccentLeft;
    st.Depth = 5;
    st.Accent = RGBA{255, 215, 0, alphaOf(255, c)};
    st.Fill = RGBA{8, 14, 26, alphaOf(220, c)};
    DrawSurface(dst, x, y, 320 + gw, 72 + gh, st);
    double tx = std::floor(x + 14);
    drawUITextTwinned(dst, title, RGBA{255, 215, 0, alphaOf(200, c)}, tx, std::floor(y + 8), titleSize());
    const RGBA mc{255, 255, 255, alphaOf(255, c)}, dc{180, 200, 220, alphaOf(160, c)};
    if (!wrap) {
        drawUITextTwinned(dst, message, mc, tx, std::floor(y + 24 + gTitle), 14);
        if (!desc.empty()) drawUITextTwinned(dst, desc, dc, tx, std::floor(y + 46 + gTitle + gMessage), descSize());
        return;
    }
    double ly = y + 24 + gTitle;
    for (std::string_view line : msgLines.lines) {
        drawUITextTwinned(dst, line, mc, tx, std::floor(ly), 14);
        ly += msgLines.lineHeight;
    }
    ly = y + 46 + gTitle + gMessage + gMessageLines;
    for (std::string_view line : descLines.lines) {
        drawUITextTwinned(dst, line, dc, tx, std::floor(ly), descSize());
        ly += descLines.lineHeight;
    }
}

void SetTooltipScreen(double width, double height, double bottomInset) {
    screenW.store(width);
    screenH.store(height);
    screenInset.store(bottomInset);
}

namespace {

// The width the footer wraps to: its own, or less where a wrapped line drawn
// with its blanks as written ("[REPRISE]   Hotkey: T") would run past the box,
// so the footer keeps its size and takes another line instead.
double tooltipFooterWrapWidth(std::string_view footer, double width, double size) {
    double wrap = width;
    for (int tries = 0; tries < 8 && wrap > 20; tries++) {
        double over = 0;
        for (std::string_view line : getWrappedTextLayout(footer, wrap, size).lines)
            over = std::max(over, MeasureText(line, size).first - width);
        if (over <= 0) break;
        wrap = std::max(20.0, wrap - std::max(over, 1.0));
    }
    return wrap;
}

}  // namespace

SurfaceRect MeasureTooltipWithin(double ax, double ay, double bx, double by, double bw, double bh,
                                 const TooltipContent& c) {
    double w = std::min(c.Width > 0 ? c.Width : 260, bw - 20);
    double s = c.TextSize > 0 ? c.TextSize : 18;
    double ww = std::max(20.0, w - 20);
    double body = c.Body.empty() ? 0 : getWrappedTextLayout(c.Body, ww, s - 1).totalHeight;
    const double fs = std::max(8.0, s - 2);
    double footer = c.Footer.empty() ? 0 : 6 + getWrappedTextLayout(c.Footer, tooltipFooterWrapWidth(c.Footer, ww, fs), fs).totalHeight;
    // The title row and the least height hold the text at its scaled size (s at 100 %).
    double title = c.Title.empty() ? 0 : EffectiveTextSize(s) + 4;
    double h = std::max(EffectiveTextSize(s) + 16, title + body + footer + 16);
    double y = ay - h - 10;
    if (y < by + 10) y = ay + 10;
    if (y + h > by + bh - 10) y = by + bh - 10 - h;
    y = std::max(y, by + 10);
    double x = std::max(ax - w / 2, bx + 10);
    if (x + w > bx + bw - 10) x = bx + bw - 10 - w;
    return SurfaceRect{x, y, w, h};
}

SurfaceRect DrawTooltipWithin(drovik::Image* dst, PointerClaims* claims, double ax, double ay, double bx, double by,
                              double bw, double bh, const TooltipContent& c) {
    SurfaceRect r = MeasureTooltipWithin(ax, ay, bx, by, bw, bh, c);
    FlushReadableRegion(dst, r.X - 5, r.Y - 5, r.W + 15, r.H + 15);
    RGBA accent = isZero(c.Accent) ? RGBA{60, 100, 140, 255} : c.Accent;
    SurfaceStyle st;
    st.Elevation = SurfaceFloating;
    st.AccentSide = AccentTop;
    st.Depth = 5;
    st.Accent = accent;
    st.Fill = RGBA{10, 15, 25, 245};
    DrawSurface(dst, r.X, r.Y, r.W, r.H, st);
    TakePointer(claims, TooltipPointerOwner(), r.X, r.Y, r.W, r.H);
    double s = c.TextSize > 0 ? c.TextSize : 18;
    double col = r.Y + 8;
    if (!c.Title.empty()) {
        drawUITextTwinned(dst, c.Title, accent, std::floor(r.X + 10), std::floor(r.Y + 8), s);
        col += EffectiveTextSize(s) + 4;
    }
    if (!c.Body.empty()) {
        DrawUITextWrapped(dst, c.Body, RGBA{255, 255, 255, 255}, r.X + 10, col, r.W - 20, s - 1);
        col += getWrappedTextLayout(c.Body, r.W - 20, s - 1).totalHeight;
    }
    if (!c.Footer.empty()) {
        RGBA fc{uint8_t(accent.R / 2), uint8_t(accent.G / 2), uint8_t(accent.B / 2), accent.A};
        const double fs = std::max(8.0, s - 2);
        DrawUITextWrapped(dst, c.Footer, fc, r.X + 10, col + 6, tooltipFooterWrapWidth(c.Footer, r.W - 20, fs), fs);
    }
    return r;
}

const void* TooltipPointerOwner() {
    static const char owner = 0;
    return &owner;
}

SurfaceRect DrawTooltip(drovik::Image* dst, PointerClaims* claims, double ax, double ay, const TooltipContent& c) {
    return DrawTooltipWithin(dst, claims, ax, ay, 0, 0, screenW.load(), screenH.load() - screenInset.load(), c);
}

}  // namespace hw::ui
