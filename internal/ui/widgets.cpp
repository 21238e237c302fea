/*
 * Fills in a SurfaceStyle from a few arguments, hands it to DrawSurface, then lays any fill,
 * frame, label or rule on top. The three card functions share one helper and differ only in the
 * time and seal they pass. Bars draw their track first, because the fill is placed in the face
 * rectangle that DrawSurface returns. The colour and easing functions depend on nothing but their
 * arguments, while the pulse functions also follow the reduced-motion setting.
 */
#include "internal/ui/widgets.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "internal/core/numconv.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/ui/layout_check.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"

namespace hw::ui {

namespace {

void drawCardSurface(drovik::Image* dst, double x, double y, double w, double h, RGBA c, int style, double time,
                     bool sealed = true) {
    SurfaceStyle st;
    st.Sealed = sealed;
    st.Accent = c;
    // The fill is the accent darkened eight times at alpha 230, so an accent channel of 200
    // becomes 25.
    st.Fill = DimColorAlpha(c, 8, 230);
    st.Elevation = SurfaceRaised;
    st.AccentSide = AccentLeft;
    st.Depth = 4;
    // Keeps hover and selection from shifting the face, so content placed from x and y stays
    // aligned with the card.
    st.Fixed = true;
    st.Time = time;
    switch (style) {
    case 1: st.State = StateHover; break;
    case 2: st.State = StateSelected; break;
    case 3:
        st.State = StateLocked;
        // Replaces the tinted fill set above: a locked card is dark grey whatever its accent.
        st.Fill = RGBA{25, 25, 30, 225};
        break;
    default: st.State = StateIdle; break;
    }
    DrawSurface(dst, x, y, w, h, st);
    // Comes after the surface so that the frame lies over it.
    if (style == 2) DrawFocusFrame(dst, c, x, y, w, h, time);
}

// The fill of a progress or neon bar inside the track's face.
void drawBarFill(drovik::Image* dst, RGBA c, const SurfaceRect& f, double fraction, RGBA tl, RGBA tr, RGBA bl,
                 RGBA br, uint8_t tickAlpha) {
    // Written as a negation so that a NaN fraction also draws nothing.
    if (!(fraction > 0)) return;
    double W = std::min(fraction, 1.0) * f.W;
    // The fill is inset by half a pixel on both sides. On a face 100 wide, a fraction of 0.5 gives
    // W = 50 and a gradient 49 wide; the max stops a fill under one pixel from getting a negative
    // size.
    shapes::DrawGradientRect(dst, tl, tr, bl, br, f.X + 0.5, f.Y + 0.5, std::max(0.0, W - 1), std::max(0.0, f.H - 1));
    // The bright tick marks the end of the fill, and a fill of one pixel or less has no room for
    // it.
    if (W > 1) {
        double tx = std::min(f.X + f.W - 0.5, f.X + W - 0.5);
        shapes::DrawLine(dst, RGBA{c.R, c.G, c.B, tickAlpha}, tx, f.Y + 0.5, tx, f.Y + 0.5 + std::max(0.0, f.H - 1),
                         1);
    }
}

// Adds as int before capping, since a byte would wrap: 240 + 28 gives 255, not 12.
uint8_t up(uint8_t v, int n) { return uint8_t(std::min(255, int(v) + n)); }

}  // namespace

RGBA DimColor(RGBA c, uint8_t divisor) {
    // A divisor of 0 counts as 1 and leaves the colour as it is.
    int d = divisor == 0 ? 1 : divisor;
    return RGBA{uint8_t(c.R / d), uint8_t(c.G / d), uint8_t(c.B / d), c.A};
}

RGBA DimColorAlpha(RGBA c, uint8_t divisor, uint8_t alpha) {
    RGBA d = DimColor(c, divisor);
    d.A = alpha;
    return d;
}

RGBA WithAlpha(RGBA c, uint8_t alpha) { return RGBA{c.R, c.G, c.B, alpha}; }

RGBA BlendColors(RGBA a, RGBA b, double t) {
    // t is not limited to 0..1 here; a value beyond it extrapolates, and ClampByte receives the
    // result.
    auto f = [&](uint8_t x, uint8_t y) { return hw::ClampByte(std::floor(x * (1 - t) + y * t)); };
    return RGBA{f(a.R, b.R), f(a.G, b.G), f(a.B, b.B), f(a.A, b.A)};
}

RGBA LerpColor(RGBA a, RGBA b, double t) {
    // The ends return the exact colours, and a t outside 0..1 stops at them, unlike in
    // BlendColors.
    if (t <= 0) return a;
    if (t >= 1) return b;
    auto f = [&](uint8_t x, uint8_t y) { return hw::ClampByte(std::floor(x + (double(y) - x) * t)); };
    return RGBA{f(a.R, b.R), f(a.G, b.G), f(a.B, b.B), f(a.A, b.A)};
}

uint8_t PulseAlpha(uint8_t alpha, double factor) { return hw::ClampByte(std::floor(alpha * factor)); }

double GlowPulse(double time, double rate) {
    // GlowPulseLow returns the same 0.72, so the two must change together.
    if (ReducedMotion()) return 0.72;
    return 0.5 + 0.5 * std::sin(time * rate);
}

// With motion on, the sine reaches -1 and the pulse 0.5 - 0.5 = 0.
double GlowPulseLow() { return ReducedMotion() ? 0.72 : 0; }

// The check is looked up once and kept, so the destructor ends the pulse on the same one it began
// on. That check must outlive this object.
PulsingText::PulsingText(double low, double high) : check(InstalledLayoutCheck()) {
    if (check != nullptr) check->Pulse(low, high);
}
PulsingText::~PulsingText() {
    if (check != nullptr) check->Pulse(-1, 0);
}

// NaN fails both comparisons and comes back as NaN.
double Clamp01(double x) { return x < 0 ? 0 : x > 1 ? 1 : x; }
// Fast at first, slow at the end: t = 0.5 already gives 1 - 0.125 = 0.875.
double EaseOutCubic(double t) { return 1 - (1 - t) * (1 - t) * (1 - t); }
double EaseInCubic(double t) { return t * t * t; }

// The sign follows the dollar sign, so -5 becomes "$-5".
std::string FormatCurrency(int64_t amount) { return "$" + std::to_string(amount); }

void DrawCard(drovik::Image* dst, double x, double y, double w, double h, RGBA c, int style) {
    drawCardSurface(dst, x, y, w, h, c, style, 0);
}

void DrawCardAnimated(drovik::Image* dst, double x, double y, double w, double h, RGBA c, int style, double time) {
    drawCardSurface(dst, x, y, w, h, c, style, time);
}

void DrawCardAnimatedUnsealed(drovik::Image* dst, double x, double y, double w, double h, RGBA c, int style,
                              double time) {
    drawCardSurface(dst, x, y, w, h, c, style, time, false);
}

void DrawInfoCard(drovik::Image* dst, double x, double y, double w, double h, RGBA accent, RGBA fill) {
    SurfaceStyle st;
    st.Accent = accent;
    st.Fill = fill;
    st.Elevation = SurfaceRecessed;
    st.AccentSide = AccentLeft;
    st.Depth = 2;
    DrawSurface(dst, x, y, w, h, st);
}

void DrawNeonPanel(drovik::Image* dst, double x, double y, double w, double h, RGBA accent, double time) {
    SurfaceStyle st;
    st.Accent = accent;
    st.Fill = RGBA{10, 15, 25, 230};
    st.Elevation = SurfaceRaised;
    st.AccentSide = AccentTop;
    st.Depth = 4;
    st.Time = time;
    DrawSurface(dst, x, y, w, h, st);
}

double DrawSectionHeader(drovik::Image* dst, std::string_view label, RGBA c, double cx, double y, double w) {
    double lw = MeasureVaveText(label, 13);
    double lx = cx - lw / 2;
    DrawVaveText(dst, label, c, lx, y, 13, 1);
    // The line height is 1.35 times the size 13 at the UI scale: 17.55 at 100 percent. The rules
    // run at half of it.
    double hh = 1.35 * 13 * UIScalePercent() / 100;
    double ry = y + hh / 2;
    double left = cx - w / 2, right = cx + w / 2;
    RGBA rule{c.R, c.G, c.B, 80};
    // A rule and its end square are dropped when the label and its gap of 10 reach the edge;
    // otherwise the line would run backwards.
    if (lx - 10 > left) {
        shapes::DrawLine(dst, rule, left, ry, lx - 10, ry, 1);
        shapes::DrawRect(dst, rule, left - 1.5, ry - 1.5, 3, 3);
    }
    if (lx + lw + 10 < right) {
        shapes::DrawLine(dst, rule, lx + lw + 10, ry, right, ry, 1);
        shapes::DrawRect(dst, rule, right - 1.5, ry - 1.5, 3, 3);
    }
    return y + hh + 8;
}

void DrawScrollbar(drovik::Image* dst, double x, double y, double w, double h, double offset, double maxOffset,
                   double content, double visible) {
    // Content that cannot scroll shows no bar, which also keeps both divisions below away from
    // zero.
    if (!(maxOffset > 0) || !(content > 0)) return;
    DrawInsetSurface(dst, x, y, w, h, RGBA{60, 100, 140, 255});
    // The thumb is the visible share of the track: h 200, visible 300, content 1000 gives 60. It
    // is at least 20 long, but the outer min lets a shorter track win.
    double len = std::min(h, std::max(20.0, h * visible / content));
    SurfaceStyle st;
    st.Accent = RGBA{80, 120, 160, 255};
    st.Fill = RGBA{30, 60, 90, 255};
    st.Elevation = SurfaceRaised;
    st.Depth = 3;
    // An offset of 0 puts the thumb at the top and maxOffset at y + h - len. The offset is not
    // clamped here, so callers keep it in that range.
    DrawSurface(dst, x, y + (h - len) * offset / maxOffset, std::max(1.0, w - 3), std::max(1.0, len - 3), st);
}

namespace {

// A bar's recessed track: a label may be drawn over it.
SurfaceRect drawBarTrack(drovik::Image* dst, double x, double y, double w, double h, RGBA accent) {
    SurfaceStyle st;
    st.Accent = accent;
    st.Elevation = SurfaceRecessed;
    st.AccentSide = AccentLeft;
    st.Depth = 3;
    st.HoldsText = false;
    return DrawSurface(dst, x, y, w, h, st);
}

}  // namespace

void DrawProgressBar(drovik::Image* dst, RGBA c, double x, double y, double w, double h, double fraction) {
    SurfaceRect f = drawBarTrack(dst, x, y, w, h, WithAlpha(c, 100));
    // The corners run from a lightened top left to a halved bottom right. Their alphas are fixed,
    // so the alpha of c plays no part.
    drawBarFill(dst, c, f, fraction, RGBA{up(c.R, 28), up(c.G, 28), up(c.B, 28), 220}, WithAlpha(c, 210),
                WithAlpha(c, 170), RGBA{uint8_t(c.R / 2), uint8_t(c.G / 2), uint8_t(c.B / 2), 190}, 210);
}

void DrawNeonBar(drovik::Image* dst, RGBA c, RGBA, double x, double y, double w, double h, double fraction) {
    SurfaceRect f = drawBarTrack(dst, x, y, w, h, c);
    drawBarFill(dst, c, f, fraction, RGBA{up(c.R, 30), up(c.G, 30), up(c.B, 30), c.A}, c, WithAlpha(c, 210),
                RGBA{uint8_t(c.R / 2), uint8_t(c.G / 2), uint8_t(c.B / 2), 220}, 100);
}

void DrawAccentButton(drovik::Image* dst, std::string_view label, RGBA accent, uint8_t state, bool disabled,
                      double x, double y, double w, double h) {
    RGBA lc{255, 255, 255, 255};
    // Disabled overrides whatever state the caller passed, so it has to be settled before the
    // surface is drawn.
    if (disabled) state = StateDisabled, lc = RGBA{100, 100, 100, 255};
    SurfaceRect f = DrawControlSurface(dst, x, y, w, h, accent, state, 0);
    // The label is placed in the returned face rather than the given box, so it follows a face
    // that moves with its state.
    DrawUITextInBox(dst, label, lc, f.X, f.Y, f.W, f.H);
}

void DrawCrystalIcon(drovik::Image* dst, double x, double y, double size) { DrawCrystalIconAlpha(dst, 255, x, y, size); }

void DrawCrystalIconAlpha(drovik::Image* dst, uint8_t alpha, double x, double y, double size) {
    if (!dst || !(size > 0) || alpha == 0) return;
    constexpr double pi = std::numbers::pi;
    shapes::DrawCachedGlowShape(dst, 3, RGBA{90, 230, 255, alpha}, x, y, size, pi / 6, RGBA{175, 110, 255, alpha});
    // Both inputs have alpha 0, so the blend settles only the hue; the wanted alpha is put in on
    // the next line.
    RGBA glow = BlendColors(RGBA{90, 230, 255, 0}, RGBA{175, 110, 255, 0}, 0.45);
    glow.A = alpha;
    // Drawn second and at 0.58 of the size, so the pale core lies over the larger shape.
    shapes::DrawCachedGlowShape(dst, 7, RGBA{240, 250, 255, alpha}, x, y, 0.58 * size, pi / 4, glow);
}

}  // namespace hw::ui
