/*
 * Renders cursor strokes on the CPU into small images and keeps them for the life of the program.
 * Each image starts as an empty cursorRaster at four times the final size, where a pixel is either
 * inside a stroke or not; the smooth edges come from the filtered reduction afterwards.
 * PlatformCursorImage is the entry point: its first valid request makes store() render all six
 * images, and later ones only pick from them.
 */
#include "internal/ui/cursor_native.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include "internal/core/numconv.hpp"

namespace hw::input {

// Colours are averaged by their share of the resulting alpha, with half the divisor added so that
// the divisions round. Over a transparent pixel the source comes out unchanged: c = 100 and a =
// 180 give (18000 + 0 + 90) / 180 = 100.
RGBA blendNRGBA(RGBA d, RGBA s) {
    int a = s.A, da = d.A;
    int A = (da * (255 - a) + 127) / 255 + a;
    // Happens only when both alphas are 0; the channel division below would then divide by zero.
    if (A == 0) return d;
    auto ch = [&](int c, int dc) { return uint8_t((c * a + (dc * da * (255 - a) + 127) / 255 + A / 2) / A); };
    return {ch(s.R, d.R), ch(s.G, d.G), ch(s.B, d.B), uint8_t(A)};
}

double pointSegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay;
    double len2 = dx * dx + dy * dy;
    if (len2 == 0) return std::hypot(px - ax, py - ay);
    // The position of the nearest point along the segment, held to its ends. For p = (13, 4) and
    // the segment (0, 0) to (10, 0), 130 / 100 = 1.3 becomes 1 and the distance is that to the end
    // point, 5. This is also what gives lines their round ends.
    double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Takes raster pixels, not reference coordinates; x and y must be within 0 to Size - 1.
RGBA cursorRaster::At(int x, int y) const {
    const uint8_t* p = &pix[(size_t(y) * Size + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Tests the centre of every pixel of the box (clipped to the raster) and
// blends the colour into those inside.
template <class Inside>
void cursorRaster::paint(RGBA c, double left, double top, double right, double bottom, Inside inside) {
    auto bounds = [](double lo, double hi) {
        // The range is half open. A box entirely off the raster gives an end at or below its
        // start, so the loops do not run.
        int from = std::max(ClampToInt<int>(std::floor(lo)), 0);
        int to = std::min(ClampToInt<int>(std::ceil(hi)), Size);
        return std::pair{from, to};
    };
    auto [x0, x1] = bounds(left, right);
    auto [y0, y1] = bounds(top, bottom);
    for (int py = y0; py < y1; py++) {
        for (int px = x0; px < x1; px++) {
            if (!inside(px + 0.5, py + 0.5)) continue;
            uint8_t* p = &pix[(size_t(py) * Size + px) * 4];
            // A pixel is blended at most once per stroke, so a translucent stroke is even within
            // itself; separate strokes that overlap do build up.
            RGBA out = blendNRGBA({p[0], p[1], p[2], p[3]}, c);
            p[0] = out.R;
            p[1] = out.G;
            p[2] = out.B;
            p[3] = out.A;
        }
    }
}

void cursorRaster::disc(RGBA c, double cx, double cy, double radius) {
    cx *= Scale, cy *= Scale, radius *= Scale;
    // The box is one pixel larger than the shape so that it cannot cut it off; the distance test
    // alone decides what is painted.
    paint(c, cx - radius - 1, cy - radius - 1, cx + radius + 1, cy + radius + 1,
          [&](double x, double y) { return std::hypot(x - cx, y - cy) <= radius; });
}

void cursorRaster::ring(RGBA c, double cx, double cy, double radius, double width) {
    cx *= Scale, cy *= Scale, radius *= Scale;
    // Half the stroke width lies on either side of the radius: radius 12 and width 1.5 paint
    // distances 45 to 51 on the raster.
    double hw = width * Scale / 2, e = radius + hw + 1;
    paint(c, cx - e, cy - e, cx + e, cy + e,
          [&](double x, double y) { return std::abs(std::hypot(x - cx, y - cy) - radius) <= hw; });
}

void cursorRaster::line(RGBA c, double x1, double y1, double x2, double y2, double width) {
    x1 *= Scale, y1 *= Scale, x2 *= Scale, y2 *= Scale;
    double hw = width * Scale / 2, e = hw + 1;
    paint(c, std::min(x1, x2) - e, std::min(y1, y2) - e, std::max(x1, x2) + e, std::max(y1, y2) + e,
          [&](double x, double y) { return pointSegmentDistance(x, y, x1, y1, x2, y2) <= hw; });
}

namespace {
// The cross product of a-b and a-p. Its sign tells on which side of the edge the point lies, and
// it is 0 on the line itself.
double edgeValue(double ax, double ay, double bx, double by, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}
}  // namespace

void cursorRaster::triangle(RGBA c, double x1, double y1, double x2, double y2, double x3, double y3) {
    x1 *= Scale, y1 *= Scale, x2 *= Scale, y2 *= Scale, x3 *= Scale, y3 *= Scale;
    // Points on an edge count as inside whatever the winding.
    auto inside = [&](double x, double y) {
        double e0 = edgeValue(x1, y1, x2, y2, x, y);
        double e1 = edgeValue(x2, y2, x3, y3, x, y);
        double e2 = edgeValue(x3, y3, x1, y1, x, y);
        // Swapping two corners flips all the signs together, so a point is outside only when both
        // signs occur. Zeros count for neither.
        bool neg = e0 < 0 || e1 < 0 || e2 < 0;
        bool pos = e0 > 0 || e1 > 0 || e2 > 0;
        return !(neg && pos);
    };
    paint(c, std::min({x1, x2, x3}) - 1, std::min({y1, y2, y3}) - 1, std::max({x1, x2, x3}) + 1,
          std::max({y1, y2, y3}) + 1, inside);
}

namespace {

constexpr int nativeSize = 64;
constexpr int reduction = cursorRaster::Size / nativeSize;

// The weight is 1 at distance 0 and 0 at distances 1 and 2. In between it dips below zero, for
// example to -0.0625 at 1.5, which keeps edges sharp but lets filtered values overshoot.
double catmullRom(double t) {
    t = std::abs(t);
    if (t < 1) return (1.5 * t - 2.5) * t * t + 1;
    if (t < 2) return ((-0.5 * t + 2.5) * t - 4) * t + 2;
    return 0;
}

// The weights of one destination pixel over the source pixels: the kernel
// is stretched by the reduction, so it spans 2 destination pixels each way.
struct tap {
    int from = 0, count = 0;
    std::array<double, 4 * reduction> w{};
};

// Destination pixel i is centred at 4i + 2 on the raster and reads 16 source pixels, from 4i - 6
// up to but not including 4i + 10. At the borders the range is cut: pixel 0 reads only the source
// pixels 0 to 9.
std::array<tap, nativeSize> reductionTaps() {
    std::array<tap, nativeSize> taps;
    for (int i = 0; i < nativeSize; i++) {
        double centre = (i + 0.5) * reduction;
        int from = std::max(0, int(std::floor(centre - 2 * reduction)));
        int to = std::min(cursorRaster::Size, int(std::ceil(centre + 2 * reduction)));
        tap& t = taps[i];
        t.from = from;
        double sum = 0;
        for (int j = from; j < to && t.count < int(t.w.size()); j++, t.count++) {
            t.w[t.count] = catmullRom((j + 0.5 - centre) / reduction);
            sum += t.w[t.count];
        }
        // Makes the weights add up to 1, also where the kernel was cut at a border, so that a flat
        // area keeps its value.
        for (int k = 0; k < t.count; k++) t.w[k] /= sum;
    }
    return taps;
}

}  // namespace

drovik::winsys::Image reduceCursorRaster(const cursorRaster& r) {
    constexpr int S = cursorRaster::Size;
    static const std::array<tap, nativeSize> taps = reductionTaps();
    // Filter premultiplied values so transparent pixels lend no colour.
    std::vector<std::array<double, 4>> pre(size_t(S) * S);
    for (int y = 0; y < S; y++) {
        for (int x = 0; x < S; x++) {
            RGBA c = r.At(x, y);
            double a = c.A / 255.0;
            // Colour is scaled by alpha as a fraction, while alpha itself stays in 0 to 255. The
            // division at the end depends on this mix of scales.
            pre[size_t(y) * S + x] = {c.R * a, c.G * a, c.B * a, double(c.A)};
        }
    }
    // The filter runs in two passes, first along x into this 64 wide, 256 high buffer, then along
    // y. The raster is square, so both passes share the same weights.
    std::vector<std::array<double, 4>> rows(size_t(S) * nativeSize);
    for (int y = 0; y < S; y++) {
        for (int x = 0; x < nativeSize; x++) {
            std::array<double, 4> acc{};
            const tap& t = taps[x];
            for (int k = 0; k < t.count; k++)
                for (int ch = 0; ch < 4; ch++) acc[ch] += t.w[k] * pre[size_t(y) * S + t.from + k][ch];
            rows[size_t(y) * nativeSize + x] = acc;
        }
    }
    drovik::winsys::Image out;
    out.Width = out.Height = nativeSize;
    out.Pixels.assign(size_t(nativeSize) * nativeSize * 4, 0);
    for (int y = 0; y < nativeSize; y++) {
        for (int x = 0; x < nativeSize; x++) {
            std::array<double, 4> acc{};
            const tap& t = taps[y];
            for (int k = 0; k < t.count; k++)
                for (int ch = 0; ch < 4; ch++) acc[ch] += t.w[k] * rows[size_t(t.from + k) * nativeSize + x][ch];
            uint8_t* p = &out.Pixels[(size_t(y) * nativeSize + x) * 4];
            // The negative weights can push a sum below 0 or above 255, so the rounding is given
            // the byte range as limits.
            uint8_t a = RoundToInt<int>(acc[3], 0, 255);
            p[3] = a;
            // Leaves the colour bytes at 0 and keeps a zero alpha out of the division below.
            if (a == 0) continue;
            // Undoes the premultiplication. Colour 200 at alpha 51 was stored as 40, and 40 * 255
            // / 51 = 200.
            double unpremul = 255.0 / acc[3];
            for (int ch = 0; ch < 3; ch++) p[ch] = RoundToInt<int>(acc[ch] * unpremul, 0, 255);
        }
    }
    return out;
}

namespace {

// The five styles at index 0 to 4 and the selectable image at 5.
struct nativeStore {
    std::array<drovik::winsys::Image, 6> images;
    std::array<std::pair<int, int>, 6> hotSpots;
};

// At (24, 16) the arrow's body has room towards the lower right, and its disc of radius 14 still
// fits, reaching x 10 and y 2.
std::pair<int, int> nativeHotSpot(int style) {
    // The arrow and the needle point with their tip; the others are centred.
    return style == 2 || style == 4 ? std::pair{24, 16} : std::pair{32, 32};
}

// The software strokes at a pulse of one half.
constexpr double nativePulse = 0.5;

// The raster enlarges by 4 and the reduction divides by 4, so the hot spot in image pixels can be
// used directly as the stroke position.
drovik::winsys::Image renderNativeCursor(int style, bool selectable, std::pair<int, int> hot) {
    cursorRaster r;
    if (selectable) {
        drawSelectableCursorState(r, hot.first, hot.second, nativePulse, true);
    } else {
        drawCursorStyle(r, style, hot.first, hot.second, nativePulse);
    }
    return reduceCursorRaster(r);
}

const nativeStore& store() {
    static nativeStore s;
    static std::once_flag once;
    // Concurrent first callers wait until all six images are complete. Index 5 passes style 6,
    // which is ignored because selectable is set, and asks for the hot spot of style 0 to get the
    // centred one.
    std::call_once(once, [] {
        for (int i = 0; i < 6; i++) {
            bool selectable = i == 5;
            s.hotSpots[i] = nativeHotSpot(selectable ? 0 : i + 1);
            s.images[i] = renderNativeCursor(i + 1, selectable, s.hotSpots[i]);
        }
    });
    return s;
}

}  // namespace

// The style has to be within 1 to 5 even when selectable is set, though it then makes no
// difference which one it is. The returned pointer refers to the static store: the caller must not
// free it, and it stays valid between calls.
NativeCursor PlatformCursorImage(int style, bool selectable) {
    if (style < 1 || style > 5) return {};
    const nativeStore& s = store();
    int i = selectable ? 5 : style - 1;
    return {&s.images[i], s.hotSpots[i].first, s.hotSpots[i].second, true};
}

}  // namespace hw::input
