/*
 * Paints bevelled panel faces and the focus frame, and holds the colour arithmetic both are built
 * from. A draw first resolves the face rectangle from the box, elevation and state, fills in
 * default colours, and then hands over to the recessed or the raised painter. The painters work
 * back to front, so the order of their calls decides what stays visible. The face rectangle is
 * returned even when nothing is painted, so a caller can place content on the face where it really
 * lies. Reduced motion or high-contrast text switches on a steady mode, which stops the hover lift
 * and the focus pulse and flattens the shading.
 */
#include "internal/ui/surface.hpp"

#include <algorithm>
#include <cmath>

#include "internal/core/numconv.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/layout_check.hpp"

namespace hw::ui {

namespace {

constexpr RGBA defaultAccent{60, 120, 170, 255};
constexpr RGBA defaultFill{14, 22, 36, 242};

// Rounds half up before the clamp, so 38.55 becomes 39 and not 38.
uint8_t ch(double v) { return hw::ClampByte(std::floor(v + 0.5)); }

RGBA rgb(RGBA c, uint8_t a) { return RGBA{c.R, c.G, c.B, a}; }

bool steadyNow() { return ReducedMotion() || HighContrastText(); }

// Tints the fill by state; the result is the base that the face gradient spreads to four corners.
// The alpha stays the fill's own in each case, so the zero alpha of the greys mixed in has no
// effect. Hover on the default fill and accent: (14,22,36) lightens by 0.1 to (38,45,58), then
// 0.025 of the accent makes it (39,47,61).
RGBA faceBase(RGBA fill, RGBA accent, uint8_t state) {
    uint8_t A = fill.A;
    switch (state) {
    case StateHover: return surfaceMixRGB(surfaceLighten(fill, 0.1, A), accent, 0.025, A);
    case StateFocused:
    case StateSelected: return surfaceMixRGB(fill, accent, 0.07, A);
    case StatePressed: return surfaceDarken(fill, 0.09, A);
    case StateDisabled: return surfaceMixRGB(fill, RGBA{43, 44, 48, 0}, 0.62, A);
    case StateLocked: return surfaceMixRGB(fill, RGBA{30, 31, 38, 0}, 0.7, A);
    default: return fill;
    }
}

// Gives each corner its own shade. A raised face is lightest at top left and darkest at bottom
// right, as if lit from there; a recessed one turns this round, which is what makes it look
// sunken. Steady narrows the range of a raised face only, because the recessed case is tested
// first.
void surfaceFaceGradient(drovik::Image* dst, const SurfaceRect& f, RGBA base, bool recessed, bool steady) {
    uint8_t A = base.A;
    RGBA tl, tr, bl, br;
    if (recessed) {
        tl = surfaceDarken(base, 0.17, A), tr = surfaceDarken(base, 0.1, A);
        bl = surfaceDarken(base, 0.08, A), br = surfaceLighten(base, 0.035, A);
    } else if (steady) {
        tl = surfaceLighten(base, 0.045, A), tr = surfaceLighten(base, 0.02, A);
        bl = base, br = surfaceDarken(base, 0.055, A);
    } else {
        tl = surfaceLighten(base, 0.12, A), tr = surfaceLighten(base, 0.06, A);
        bl = surfaceLighten(base, 0.025, A), br = surfaceDarken(base, 0.13, A);
    }
    shapes::DrawGradientRect(dst, tl, tr, bl, br, f.X, f.Y, f.W, f.H);
}

// Lays a strip up to 4 thick along the accent side, fading from the accent at the edge to nothing
// inward. The corner colours run top left, top right, bottom left, bottom right, so the right side
// needs off, on, off, on. The strip stops 2 short of each end, and the clamps keep its size from
// going negative on tiny faces.
void drawSurfaceHoverBloom(drovik::Image* dst, const SurfaceRect& f, RGBA accent, uint8_t side) {
    uint8_t g = surfaceScaleAlpha(accent.A, 58);
    RGBA on = rgb(accent, g), off = rgb(accent, 0);
    switch (side) {
    case AccentTop:
        shapes::DrawGradientRect(dst, on, on, off, off, f.X + 2, f.Y, std::max(0.0, f.W - 4), std::min(4.0, f.H));
        break;
    case AccentRight:
        shapes::DrawGradientRect(dst, off, on, off, on, f.X + f.W - std::min(4.0, f.W), f.Y + 2, std::min(4.0, f.W),
                                 std::max(0.0, f.H - 4));
        break;
    case AccentBottom:
        shapes::DrawGradientRect(dst, off, off, on, on, f.X + 2, f.Y + f.H - std::min(4.0, f.H),
                                 std::max(0.0, f.W - 4), std::min(4.0, f.H));
        break;
    case AccentLeft:
        shapes::DrawGradientRect(dst, on, off, on, off, f.X, f.Y + 2, std::min(4.0, f.W), std::max(0.0, f.H - 4));
        break;
    default: break;
    }
}

void drawSurfaceAccent(drovik::Image* dst, const SurfaceRect& f, RGBA accent, uint8_t side, uint8_t state,
                       bool steady) {
    // A side outside the four edges, such as AccentNone, draws nothing, and the negated tests also
    // reject a NaN size.
    if (side < AccentTop || side > AccentLeft || !(f.W > 0) || !(f.H > 0)) return;
    int factor = 138;
    double t = 1.25;
    switch (state) {
    case StateHover: factor = steady ? 200 : 210, t = 1.75; break;
    case StateFocused:
    case StateSelected: factor = 235, t = 2; break;
    case StatePressed: factor = 178; break;
    case StateDisabled: factor = 45; break;
    case StateLocked: factor = 75; break;
    default: break;
    }
    RGBA c = accent;
    // The alpha of 0 passed here and on the next mix is a placeholder: c.A is set from the
    // accent's own alpha and the factor right after.
    if (state == StateDisabled) c = surfaceMixRGB(accent, RGBA{100, 100, 105, 0}, 0.75, 0);
    if (state == StateLocked) c = surfaceMixRGB(accent, RGBA{115, 90, 90, 0}, 0.7, 0);
    c.A = surfaceScaleAlpha(accent.A, factor);
    switch (side) {
    case AccentTop: shapes::DrawRect(dst, c, f.X + 4, f.Y, std::max(0.0, f.W - 8), t); break;
    // The right and bottom bars are moved back by their thickness so that they lie inside the
    // face, not past its edge.
    case AccentRight: shapes::DrawRect(dst, c, f.X + f.W - t, f.Y + 4, t, std::max(0.0, f.H - 8)); break;
    case AccentBottom: shapes::DrawRect(dst, c, f.X + 4, f.Y + f.H - t, std::max(0.0, f.W - 8), t); break;
    case AccentLeft: shapes::DrawRect(dst, c, f.X, f.Y + 4, t, std::max(0.0, f.H - 8)); break;
    default: break;
    }
}

void drawSurfaceSeal(drovik::Image* dst, const SurfaceRect& f, RGBA accent, uint8_t state) {
    // A face under 16 by 8 has no room for the line and its square, so it goes without.
    if (state != StateLocked || f.W < 16 || f.H < 8) return;
    RGBA c = surfaceMixRGB(accent, RGBA{110, 105, 115, 0}, 0.78, 0);
    // The line runs from 22% to 78% of the width, so its midpoint is the face's centre, where the
    // 3 by 3 square sits. On a face 100 wide it spans 22 to 78 with the square from 48.5 to 51.5.
    double my = f.Y + f.H / 2, x0 = f.X + 0.22 * f.W, x1 = f.X + 0.78 * f.W;
    shapes::DrawLine(dst, rgb(c, surfaceScaleAlpha(accent.A, 88)), x0, my, x1, my, 1);
    double cx = (x0 + x1) / 2;
    shapes::DrawRect(dst, rgb(c, surfaceScaleAlpha(accent.A, 125)), cx - 1.5, my - 1.5, 3, 3);
}

// Edges the face with light along the top and left and dark along the bottom and right. The left
// line takes two thirds of the top line's alpha: 165 gives 110.
void drawSurfaceRails(drovik::Image* dst, const SurfaceRect& f, uint8_t A, uint8_t state, bool steady) {
    uint8_t a = surfaceScaleAlpha(A, surfaceRailSpecularAlpha(state, steady));
    RGBA spec{185, 215, 240, a};
    shapes::DrawLine(dst, spec, f.X + 1, f.Y + 1, f.X + f.W - 1, f.Y + 1, 1);
    shapes::DrawLine(dst, rgb(spec, uint8_t(2 * a / 3)), f.X + 1, f.Y + 1, f.X + 1, f.Y + f.H - 1, 1);
    RGBA dark{1, 4, 9, surfaceScaleAlpha(A, 175)};
    shapes::DrawLine(dst, dark, f.X, f.Y + f.H - 1, f.X + f.W, f.Y + f.H - 1, 1.5);
    shapes::DrawLine(dst, dark, f.X + f.W - 1, f.Y, f.X + f.W - 1, f.Y + f.H, 1.5);
}

void drawRaisedSurface(drovik::Image* dst, double x, double y, double w, double h, const SurfaceRect& f,
                       const SurfaceStyle& st, double d, bool steady) {
    uint8_t A = st.Fill.A;
    bool floating = st.Elevation == SurfaceFloating;
    int k = (st.State == StateDisabled || st.State == StateLocked) ? 110 : floating ? 195 : 165;
    uint8_t s = surfaceScaleAlpha(A, k);
    RGBA S{2, 5, 10, s};
    RGBA tl = surfaceLighten(S, 0.02, s), tr = S, br = surfaceDarken(S, 0.3, s);
    RGBA bl = floating ? surfaceDarken(S, 0.18, s) : S;
    // A floating surface shows its shadow as two strips, below and to the right, set off by 0.75
    // of the depth. The other kind draws a full box moved by the depth, of which the face later
    // covers the most part. Both start from the resting x and y, so the shadow stays put while the
    // face moves.
    if (floating) {
        double t = std::max(1.0, 0.8 * d);
        shapes::DrawGradientRect(dst, tl, tr, bl, br, x + 0.75 * d, y + h + 0.75 * d, w, t);
        shapes::DrawGradientRect(dst, tl, tr, bl, br, x + w + 0.75 * d, y + 0.75 * d, t, h);
    } else {
        shapes::DrawGradientRect(dst, tl, tr, bl, br, x + d, y + d, w, h);
    }
    // The side walls grow by as much as the face has lifted, so they still reach down to the
    // resting base. At depth 4 a hover lifts the face 1.5, the wall becomes 5.5 thick, and its
    // foot stays at y + h + 4. A press moves the face 2 down and leaves a wall of 2, with the same
    // foot.
    double t = std::max(0.75, std::max(x - f.X, y - f.Y) + d);
    RGBA R = surfaceDarken(st.Fill, 0.48, A);
    shapes::DrawGradientRect(dst, surfaceLighten(R, 0.04, A), R, surfaceDarken(R, 0.12, A), surfaceDarken(R, 0.25, A),
                             f.X + f.W, f.Y + 0.35 * t, t, f.H);
    RGBA B = surfaceDarken(st.Fill, 0.58, A);
    shapes::DrawGradientRect(dst, B, surfaceDarken(B, 0.1, A), surfaceDarken(B, 0.18, A), surfaceDarken(B, 0.3, A),
                             f.X + 0.35 * t, f.Y + f.H, f.W, t);
    // The face must come after the shadow and walls it overlaps, and before the outline, rails and
    // accent that sit on it.
    surfaceFaceGradient(dst, f, faceBase(st.Fill, st.Accent, st.State), false, steady);
    shapes::DrawRectOutline(dst, RGBA{5, 10, 18, surfaceScaleAlpha(A, 210)}, f.X, f.Y, f.W, f.H, 1);
    drawSurfaceRails(dst, f, A, st.State, steady);
    if (st.State == StateHover && !steady && st.AccentSide >= AccentTop && st.AccentSide <= AccentLeft) {
        drawSurfaceHoverBloom(dst, f, st.Accent, st.AccentSide);
    }
    drawSurfaceAccent(dst, f, st.Accent, st.AccentSide, st.State, steady);
    if (st.Sealed) drawSurfaceSeal(dst, f, st.Accent, st.State);
}

void drawRecessedSurface(drovik::Image* dst, double x, double y, double w, double h, const SurfaceRect& f,
                         const SurfaceStyle& st, bool steady) {
    uint8_t A = st.Fill.A;
    // Fills the whole box first; the inset face then covers its middle and leaves the rest showing
    // as a lip, dark at top left and light at bottom right.
    shapes::DrawGradientRect(dst, RGBA{2, 5, 10, surfaceScaleAlpha(A, 238)}, surfaceDarken(st.Fill, 0.42, A),
                             surfaceDarken(st.Fill, 0.36, A), surfaceLighten(st.Fill, 0.13, A), x, y, w, h);
    surfaceFaceGradient(dst, f, faceBase(st.Fill, st.Accent, st.State), true, steady);
    RGBA shade{1, 4, 9, surfaceScaleAlpha(A, 220)};
    // Shade on the top and left and light on the bottom and right, the reverse of the raised
    // rails.
    shapes::DrawLine(dst, shade, f.X, f.Y, f.X + f.W, f.Y, 1.5);
    shapes::DrawLine(dst, shade, f.X, f.Y, f.X, f.Y + f.H, 1.5);
    RGBA hi{120, 150, 180, surfaceScaleAlpha(A, steady ? 45 : 70)};
    shapes::DrawLine(dst, hi, f.X, f.Y + f.H, f.X + f.W, f.Y + f.H, 1);
    shapes::DrawLine(dst, hi, f.X + f.W, f.Y, f.X + f.W, f.Y + f.H, 1);
    drawSurfaceAccent(dst, f, st.Accent, st.AccentSide, st.State, steady);
    if (st.Sealed) drawSurfaceSeal(dst, f, st.Accent, st.State);
}

}  // namespace

// Moves each channel the fraction t of its way to 255; c's own alpha is dropped for the one given.
// With t 0.12, 14 becomes 14 + 241 * 0.12 = 42.92, stored as 43.
RGBA surfaceLighten(RGBA c, double t, uint8_t alpha) {
    auto f = [&](uint8_t v) { return ch(v + (255 - v) * t); };
    return RGBA{f(c.R), f(c.G), f(c.B), alpha};
}

RGBA surfaceDarken(RGBA c, double t, uint8_t alpha) {
    auto f = [&](uint8_t v) { return ch(v * (1 - t)); };
    return RGBA{f(c.R), f(c.G), f(c.B), alpha};
}

RGBA surfaceMixRGB(RGBA c, RGBA d, double t, uint8_t alpha) {
    auto f = [&](uint8_t a, uint8_t b) { return ch(a * (1 - t) + b * t); };
    return RGBA{f(c.R, d.R), f(c.G, d.G), f(c.B, d.B), alpha};
}

// Undoes the sRGB curve per channel, weighs the three into a luminance, and compares the lighter
// with the darker, so the order of the arguments does not matter. The 0.05 keeps the divisor above
// zero: white on black is 1.05 / 0.05 = 21. Alpha is ignored, so a translucent colour has to be
// blended first, as LiftedToContrast does.
double ColourContrast(RGBA a, RGBA b) {
    auto lum = [](RGBA c) {
        auto lin = [](uint8_t v) {
            const double x = v / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c.R) + 0.7152 * lin(c.G) + 0.0722 * lin(c.B);
    };
    const double la = lum(a), lb = lum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

RGBA ScaledToContrast(RGBA c, double least, RGBA ground, double ratio) {
    auto scaled = [&](int k) {
        auto f = [k](uint8_t v) { return uint8_t(v * k / 256); };
        return RGBA{f(c.R), f(c.G), f(c.B), c.A};
    };
    // The part is counted in 256ths, so scaled(256) is c itself. A least of 0.5 starts at 128,
    // which turns a channel of 200 into 100.
    int lo = std::clamp(int(std::ceil(least * 256)), 0, 256), hi = 256;
    if (ColourContrast(scaled(lo), ground) >= ratio) return scaled(lo);
    // From here on lo is known to fail and hi to pass. The halving keeps that true, so it ends
    // with hi as the smallest passing step, provided contrast rises with brightness.
    if (ColourContrast(c, ground) < ratio) return c;
    // Brighter reads better on the dark faces this serves: the least part
    // that reaches the ratio, by halving.
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        (ColourContrast(scaled(mid), ground) >= ratio ? hi : lo) = mid;
    }
    return scaled(hi);
}

RGBA LiftedToContrast(RGBA c, RGBA ground, double ratio) {
    auto lifted = [&](int k) {
        // k of 0 leaves the channel alone and 256 makes it 255. For 60 at k = 128 this is 60 + 195
        // * 128 / 256 = 157, the fraction dropped.
        auto f = [k](uint8_t v) { return uint8_t(v + (255 - v) * k / 256); };
        return RGBA{f(c.R), f(c.G), f(c.B), c.A};
    };
    auto reads = [&](RGBA x) {
        // Blends the colour over the ground at c's alpha, since contrast has to be judged on what
        // ends up on screen.
        auto seen = [&](uint8_t top, uint8_t under) { return uint8_t(std::lround(under + (double(top) - under) * c.A / 255.0)); };
        return ColourContrast({seen(x.R, ground.R), seen(x.G, ground.G), seen(x.B, ground.B), 255}, ground) >= ratio;
    };
    // When even white at this alpha falls short, c comes back unchanged, so the result is no
    // promise that the ratio is met. Past this line step 0 fails and step 256 passes, which the
    // search relies on.
    if (reads(c) || !reads(lifted(256))) return c;
    int lo = 0, hi = 256;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        (reads(lifted(mid)) ? hi : lo) = mid;
    }
    return lifted(hi);
}

// The 0.12 has to match the top left corner that surfaceFaceGradient gives a raised face when not
// steady. It comes to (43,50,62), opaque.
RGBA ControlFaceIdle() { return surfaceLighten(defaultFill, 0.12, 255); }

// Multiplies two alphas on the 0 to 255 scale; the 127 rounds to nearest. An alpha of 242 scaled
// by 210 gives 50947 / 255 = 199.
uint8_t surfaceScaleAlpha(uint8_t a, int k) { return uint8_t(std::clamp((k * int(a) + 127) / 255, 0, 255)); }

double resolveSurfaceDepth(uint8_t elevation, double depth) {
    // Zero, negative, NaN and infinite depths all mean "use the elevation's default"; any other is
    // held within 3 to 5, so 1 becomes 3 and 9 becomes 5.
    if (!(depth > 0) || !std::isfinite(depth)) {
        depth = elevation == SurfaceRecessed ? 3 : elevation == SurfaceFloating ? 5 : 4;
    }
    return std::clamp(depth, 3.0, 5.0);
}

// Finds where the face lies within or around the box, without drawing. A raised face keeps its
// size and only shifts; a recessed one shrinks inward and ignores the state.
SurfaceRect resolveSurface(double x, double y, double w, double h, const SurfaceStyle& st, bool steady) {
    if (!(w >= 0)) w = 0;
    if (!(h >= 0)) h = 0;
    double d = resolveSurfaceDepth(st.Elevation, st.Depth);
    if (st.Elevation == SurfaceRecessed) {
        // The second bound stops the lip from eating a thin bar: at depth 3 a box 4 high gives up
        // 0.96 on each side, not 1.95, and keeps a face 2.08 high.
        double i = std::max(0.0, std::min(0.65 * d, 0.24 * std::min(w, h)));
        return SurfaceRect{x + i, y + i, std::max(0.0, w - 2 * i), std::max(0.0, h - 2 * i)};
    }
    SurfaceRect f{x, y, w, h};
    if (!steady && !st.Fixed) {
        if (st.State == StateHover) f.X -= 0.5, f.Y -= 1.5;
        if (st.State == StateSelected) f.X -= 0.25, f.Y -= 0.75;
    }
    // A press moves the face in steady mode too; only Fixed holds it still.
    if (st.State == StatePressed && !st.Fixed) f.X += 0.5 * d, f.Y += 0.5 * d;
    return f;
}

uint8_t surfaceFocusAlpha(double time, bool steady) {
    if (steady || !std::isfinite(time)) return 220;
    // Swings between 185 and 220 as time runs, starting at 202 for time 0. Steady mode and
    // unusable times take the top value.
    return hw::ClampByte(std::floor(185 + (0.5 + 0.5 * std::sin(3 * time)) * 35));
}

int surfaceRailSpecularAlpha(uint8_t state, bool steady) {
    if (steady) return 58;
    return state == StateHover ? 165 : 105;
}

SurfaceRect DrawSurface(drovik::Image* dst, double x, double y, double w, double h, SurfaceStyle st) {
    bool steady = steadyNow();
    // Repeats the clamp in resolveSurface because the painters below also use w and h directly.
    if (!(w >= 0)) w = 0;
    if (!(h >= 0)) h = 0;
    SurfaceRect f = resolveSurface(x, y, w, h, st, steady);
    if (!dst || !(f.W > 0) || !(f.H > 0)) return f;
    // The defaults go in before anything reads the style, so the alpha tested for the layout
    // record and the accent passed to the focus frame are the ones drawn.
    if (isZero(st.Accent)) st.Accent = defaultAccent;
    if (isZero(st.Fill)) st.Fill = defaultFill;
    if (st.HoldsText) recordLayoutContainer(dst, f.X, f.Y, f.W, f.H, st.Fill.A >= 200);
    double d = resolveSurfaceDepth(st.Elevation, st.Depth);
    if (st.Elevation == SurfaceRecessed) {
        drawRecessedSurface(dst, x, y, w, h, f, st, steady);
    } else {
        drawRaisedSurface(dst, x, y, w, h, f, st, d, steady);
    }
    // Drawn last and outside the face, so no part of the surface covers it.
    if (st.State == StateFocused) DrawFocusFrame(dst, st.Accent, f.X, f.Y, f.W, f.H, st.Time);
    return f;
}

// Fill stays zero here, which makes DrawSurface use the default fill; ControlFaceIdle counts on
// that same fill.
SurfaceRect DrawControlSurface(drovik::Image* dst, double x, double y, double w, double h, RGBA accent,
                               uint8_t state, double time) {
    SurfaceStyle st;
    st.Accent = accent;
    st.Elevation = SurfaceRaised;
    st.State = state;
    st.AccentSide = AccentBottom;
    st.Depth = 4;
    st.Time = time;
    return DrawSurface(dst, x, y, w, h, st);
}

SurfaceRect DrawInsetSurface(drovik::Image* dst, double x, double y, double w, double h, RGBA accent) {
    SurfaceStyle st;
    st.Accent = accent;
    st.Elevation = SurfaceRecessed;
    st.AccentSide = AccentLeft;
    st.Depth = 3;
    return DrawSurface(dst, x, y, w, h, st);
}

// Can be called without a surface, so it repeats the checks, the default accent and the steady
// test. The thin outline stands 3 outside the rectangle, with a faint wider one at 4 that steady
// mode leaves out.
void DrawFocusFrame(drovik::Image* dst, RGBA c, double x, double y, double w, double h, double time) {
    if (!dst || !(w > 0) || !(h > 0)) return;
    if (isZero(c)) c = defaultAccent;
    bool steady = steadyNow();
    uint8_t p = surfaceFocusAlpha(time, steady);
    double fx = x - 3, fy = y - 3, fw = w + 6, fh = h + 6;
    if (!steady) shapes::DrawRectOutline(dst, rgb(c, surfaceScaleAlpha(c.A, 24)), x - 4, y - 4, w + 8, h + 8, 2);
    shapes::DrawRectOutline(dst, rgb(c, surfaceScaleAlpha(c.A, p / 3)), fx, fy, fw, fh, 1);
    // Corner brackets take 24% of the shorter side, held within 2 to 9. A 40 by 20 rectangle has a
    // 46 by 26 frame and arms of 6.24. As the frame is more than 6 each way, opposite arms never
    // meet.
    double m = std::max(2.0, std::min(9.0, 0.24 * std::min(fw, fh)));
    RGBA b = rgb(c, surfaceScaleAlpha(c.A, p));
    double x1 = fx + fw, y1 = fy + fh;
    shapes::DrawLine(dst, b, fx, fy, fx + m, fy, 1.75);
    shapes::DrawLine(dst, b, fx, fy, fx, fy + m, 1.75);
    shapes::DrawLine(dst, b, x1, fy, x1 - m, fy, 1.75);
    shapes::DrawLine(dst, b, x1, fy, x1, fy + m, 1.75);
    shapes::DrawLine(dst, b, fx, y1, fx + m, y1, 1.75);
    shapes::DrawLine(dst, b, fx, y1, fx, y1 - m, 1.75);
    shapes::DrawLine(dst, b, x1, y1, x1 - m, y1, 1.75);
    shapes::DrawLine(dst, b, x1, y1, x1, y1 - m, 1.75);
}

}  // namespace hw::ui
