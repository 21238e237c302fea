#pragma once

// Vector primitives of the whole game: every body, icon, bar and ring is
// plain triangles over one white texel, coloured by their vertices. All
// positions, radii and widths are reference pixels, multiplied by the layout
// scale here (DrawRectPhysical alone takes target pixels).

#include <emmintrin.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "fork/drovik/image.hpp"
#include "fork/drovik/vertex.hpp"
#include "internal/draw/vertex_spread.hpp"

namespace hw::shapes {

// Four 8-bit straight-alpha channels.
struct RGBA {
    std::uint8_t R = 0, G = 0, B = 0, A = 0;
    friend bool operator==(const RGBA&, const RGBA&) = default;
};

// The layout scale is the host's; it hands in where its factor lives. Until
// then (and after nullptr) the scale is 1.
void SetLayoutScaleSource(const double* scale);
namespace layoutdetail {
inline const double* layoutScaleSource = nullptr;
}  // namespace layoutdetail
// Inline: every sprite, bar and line a frame queues asks for it.
inline double LayoutScale() {
    const double* s = layoutdetail::layoutScaleSource;
    return s ? *s : 1.0;
}
// Window pixels per reference pixel: what the player sees, whatever size the
// frame renders at before it is shown. Without a source, the layout scale.
void SetWindowScaleSource(const double* scale);
double WindowScale();

// What the layout check sees of a primitive drawn onto dst: its kind, its
// bounds in reference pixels (a line: its two ends and width) and colour.
// The host installs one with the check; null (the default) turns it off.
enum class DrawnKind : std::uint8_t { Surface, Line, Icon };
struct DrawnShape {
    DrawnKind Kind = DrawnKind::Surface;
    double X = 0, Y = 0, W = 0, H = 0;  // bounds; a line's ends are (X, Y) and (X + W, Y + H)
    double Width = 0;                   // a line's width
    RGBA Colour;
    bool Whole = false;  // a catalogue shape's reach as one icon; its strokes and fans come besides
};
using DrawObserver = void (*)(drovik::Image* dst, const DrawnShape& shape);
void SetDrawObserver(DrawObserver o);

// The shared white texel (a view of the centre of a 3 by 3 white image),
// made on first use under a once-guard.
drovik::Image* whiteTexture();
// Creates the white texture at start-up.
void InitRuntimePrimitives();

// A vertex at (x, y) in target pixels sampling the white texel.
drovik::Vertex whiteVertex(float x, float y, RGBA c);
drovik::Vertex whiteVertex(float x, float y, RGBA c, std::uint8_t alpha);

void DrawFilledPolygon(drovik::Image* dst, RGBA c, double cx, double cy, double radius, int sides, double rotation);
void DrawPolygonOutline(drovik::Image* dst, RGBA c, double cx, double cy, double radius, int sides,
                        double rotation, double width);
void DrawLine(drovik::Image* dst, RGBA c, double x1, double y1, double x2, double y2, double width);

// The cosines and sines of a polygon's or a star's corners at one turn,
// worked out once for a shape drawn in several layers at that turn: drawn
// from them, each layer has the bits it would have on its own.
struct CornerTurns {
    int sides = 0, count = 0;
    std::array<double, 65> cs{}, sn{};
};
// Corners 0 to sides (the last the first again, as an outline closes on it).
CornerTurns PolygonTurns(int sides, double rotation);
// The 2 * points corners of a star, outer first.
CornerTurns StarTurns(int points, double rotation);
// As DrawFilledPolygon and DrawPolygonOutline at the turns' sides and rotation.
void DrawFilledPolygon(drovik::Image* dst, RGBA c, double cx, double cy, double radius, const CornerTurns& t);
void DrawPolygonOutline(drovik::Image* dst, RGBA c, double cx, double cy, double radius, const CornerTurns& t,
                        double width);
// As DrawStar and DrawStarOutline at the turns' points and rotation.
void DrawStar(drovik::Image* dst, RGBA c, double cx, double cy, double outer, double inner, const CornerTurns& t);
void DrawStarOutline(drovik::Image* dst, RGBA c, double cx, double cy, double outer, double inner,
                     const CornerTurns& t, double width);

// Lines drawn exactly as DrawLine draws each, in order, gathered into draws
// of up to 64 lines: a run of short lines costs the image layer a few draws
// instead of one per line. What is left is drawn by Flush or on leaving.
class LineRun {
public:
    explicit LineRun(drovik::Image* dst) : dst(dst) {}
    LineRun(const LineRun&) = delete;
    LineRun& operator=(const LineRun&) = delete;
    ~LineRun() { Flush(); }
    void Add(RGBA c, double x1, double y1, double x2, double y2, double width);
    void Flush();

private:
    static constexpr int lines = 64;
    drovik::Image* dst;
    int n = 0;
    // Left unset until written: a run of four lines does not clear room for 64.
    union {
        std::array<drovik::Vertex, 8 * lines> vertices;
    };
    std::array<std::uint32_t, 18 * lines> indices;
};
void DrawGradientLine(drovik::Image* dst, RGBA from, RGBA to, double x1, double y1, double x2, double y2,
                      double width);
void DrawStar(drovik::Image* dst, RGBA c, double cx, double cy, double outer, double inner, int points,
              double rotation);
void DrawStarOutline(drovik::Image* dst, RGBA c, double cx, double cy, double outer, double inner, int points,
                     double rotation, double width);
void DrawRect(drovik::Image* dst, RGBA c, double x, double y, double w, double h);
void DrawGradientRect(drovik::Image* dst, RGBA topLeft, RGBA topRight, RGBA bottomLeft, RGBA bottomRight,
                      double x, double y, double w, double h);
void DrawRectPhysical(drovik::Image* dst, RGBA c, double x, double y, double w, double h);
void DrawTriangleFilled(drovik::Image* dst, RGBA c, double x1, double y1, double x2, double y2, double x3,
                        double y3);
void DrawRectOutline(drovik::Image* dst, RGBA c, double x, double y, double w, double h, double lineWidth);
void DrawCircleFilled(drovik::Image* dst, RGBA c, double cx, double cy, double radius);
void DrawCircleOutline(drovik::Image* dst, RGBA c, double cx, double cy, double radius, double width);
void DrawRectangleCenteredFilled(drovik::Image* dst, RGBA c, double cx, double cy, double w, double h,
                                 double rotation);
void DrawRectangleCenteredOutline(drovik::Image* dst, RGBA c, double cx, double cy, double w, double h,
                                  double rotation, double lineWidth);

// Shared 256-quad index table (4k, 4k+1, 4k+2, 4k+1, 4k+3, 4k+2).
const std::uint32_t* quadIndices256();

// All four channels of a colour as vertices carry them, each v / 255 by the
// same single division.
inline __m128 unitColour(RGBA c) {
    std::uint32_t bits;
    std::memcpy(&bits, &c, sizeof bits);
    const __m128i zero = _mm_setzero_si128();
    const __m128i v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bits)), zero), zero);
    return _mm_div_ps(_mm_cvtepi32_ps(v), _mm_set1_ps(255.f));
}

// Many lines in one draw. The owner sizes it; it never grows. A line is
// kept as its four corners and two colours; its vertices are written where
// the draw is recorded, or into vertices when the draw cannot join the last one.
struct LineBatch {
    struct line {
        float xy[8];           // x and y of corner 0, then of 1, 2 and 3
        float from[4], to[4];  // corners 0 and 1, corners 2 and 3
    };
    std::vector<line> lines;
    std::vector<drovik::Vertex> vertices;
    drovik::graphics::RepeatedIndices indices;
    int count = 0;
    int maxLines = 0;
    vertexSpread spread;  // the threads a large draw's vertices are written on

    bool Add(RGBA c, double x1, double y1, double x2, double y2, double width) {
        return AddGradient(c, c, x1, y1, x2, y2, width);
    }
    bool AddHorizontal(RGBA c, double x1, double x2, double y, double thickness);
    // Horizontal bars from one left edge, each as AddHorizontal would add it;
    // all or none: false, and nothing added, when they do not all fit.
    struct bar {
        RGBA c;
        double x2, y, thickness;
    };
    // Inline: a full battlefield adds a set of bars for each of thousands of enemies.
    bool AddHorizontals(double x1, std::span<const bar> bars) {
        if (bars.size() > static_cast<size_t>(maxLines - count)) return false;
        count = putHorizontals(count, x1, bars);
        return true;
    }
    // The bars as AddHorizontals adds them, into lines [at, at + bars.size()),
    // which lie below maxLines and are the caller's alone: several threads
    // may fill apart lines of one batch, then Take them.
    void PutHorizontals(int at, double x1, std::span<const bar> bars) { (void)putHorizontals(at, x1, bars); }
    // The next n lines, filled by PutHorizontals, counted in; false, and
    // nothing taken, when they do not fit.
    bool Take(int n) {
        if (n < 0 || n > maxLines - count) return false;
        count += n;
        return true;
    }
    bool AddGradient(RGBA from, RGBA to, double x1, double y1, double x2, double y2, double width);
    bool AddGradientStrip(RGBA from, RGBA to, double x1, double y1, double x2, double y2, double o1x, double o1y,
                          double o2x, double o2y);
    bool AddCircleOutline(RGBA c, double cx, double cy, double radius, double width);
    void Draw(drovik::Image* dst);
    void Reset() { count = 0; }
    // Vertex i of the batch as it is drawn (4 per line).
    drovik::Vertex vertex(size_t i) const;

private:
    // Writes the bars from line at on; returns the line after the last.
    [[gnu::always_inline]] int putHorizontals(int at, double x1, std::span<const bar> bars) {
        const double s = LayoutScale();
        const __m128 left = _mm_set1_ps(static_cast<float>(x1 * s));
        // One colour a bar: the corners and colour go straight into the line.
        // The count stays in a register: the vector stores may alias it.
        int n = at;
        line* out = lines.data();
        for (const bar& b : bars) {
            const double t = b.thickness * s / 2, ys = b.y * s;
            const __m128 tb = _mm_cvtpd_ps(_mm_setr_pd(ys - t, ys + t));  // top, bottom
            const __m128 bt = _mm_shuffle_ps(tb, tb, _MM_SHUFFLE(0, 1, 0, 1));
            const __m128 right = _mm_set1_ps(static_cast<float>(b.x2 * s));
            line& l = out[n++];
            const __m128 c = unitColour(b.c);
            _mm_storeu_ps(l.xy, _mm_unpacklo_ps(left, tb));      // left, top, left, bottom
            _mm_storeu_ps(l.xy + 4, _mm_unpacklo_ps(right, bt));  // right, bottom, right, top
            _mm_storeu_ps(l.from, c);
            _mm_storeu_ps(l.to, c);
        }
        if (n < maxLines) _mm_prefetch(reinterpret_cast<const char*>(out + n), _MM_HINT_T0);
        return n;
    }
    // Corners 0 and 1 take from, 2 and 3 take to. Inline in each Add.
    [[gnu::always_inline]] void quad(const float (&x)[4], const float (&y)[4], RGBA from, RGBA to);
};
LineBatch NewLineBatch(int maxLines);

// Many 16-segment filled circles in one draw. A circle is kept as its
// centre, radius and colour; its 17 vertices are written where the draw is
// recorded, or into vertices when the draw cannot join the last one.
struct CircleBatch {
    struct circle {
        double x, y, r;  // target pixels
        float colour[4];
    };
    std::vector<circle> circles;
    std::vector<drovik::Vertex> vertices;
    drovik::graphics::RepeatedIndices indices;
    int count = 0;
    int maxCircles = 0;
    vertexSpread spread;  // the threads a large draw's vertices are written on

    // Inline: the marks of thousands of enemies add their discs one by one.
    bool Add(RGBA c, double cx, double cy, double radius) {
        if (count >= maxCircles) return false;
        const double s = LayoutScale();
        circle& e = circles[static_cast<size_t>(count)];
        e.x = cx * s, e.y = cy * s, e.r = radius * s;
        _mm_storeu_ps(e.colour, unitColour(c));
        count++;
        return true;
    }
    void Draw(drovik::Image* dst);
    void Reset() { count = 0; }
};
CircleBatch NewCircleBatch(int maxCircles);

// Set at start-up from HALCYONWARDE_WAVEFORM_DIAGNOSTICS.
bool waveformDiagnostics();

}  // namespace hw::shapes
