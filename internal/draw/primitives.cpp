/*
 * Turns flat figures into coloured triangles over one white texel, scaling reference pixels by
 * LayoutScale() where the caller has not already done so. The immediate draws tell the optional
 * observer, build their vertices and end in drawWhite(); polygon and star outlines go through
 * LineRun, which gathers lines into shared draws. LineBatch and CircleBatch instead queue compact
 * records and write the vertices out when drawn. The fan primitives share scratch arrays at file
 * level, so one must finish before another starts. The tables and the white texel are built once,
 * on first use or by InitRuntimePrimitives().
 */
#include "internal/draw/primitives.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <atomic>
#include <mutex>

#include "internal/draw/internal.hpp"

namespace hw::shapes {
namespace {

const double* windowScaleSource = nullptr;
std::atomic<DrawObserver> drawObserver{nullptr};

// Off, a draw costs one load.
void observe(drovik::Image* dst, DrawnKind k, double x, double y, double w, double h, RGBA c, double width = 0) {
    if (DrawObserver o = drawObserver.load(std::memory_order_relaxed)) o(dst, DrawnShape{k, x, y, w, h, width, c});
}
void observeFan(drovik::Image* dst, RGBA c, double cx, double cy, double r) {
    observe(dst, DrawnKind::Icon, cx - r, cy - r, 2 * r, 2 * r, c);
}

// Scratch of the fans: filled once and reused, so the fan primitives are
// not re-entrant (game-loop thread only).
std::array<drovik::Vertex, 65> polyV;
std::array<std::uint32_t, 192> polyI;
// Room for the largest star StarTurns accepts: 16 points make 32 corners, plus the centre, and 32
// triangles of three indices.
std::array<drovik::Vertex, 33> starV;
std::array<std::uint32_t, 96> starI;
std::array<drovik::Vertex, 27> lensV;
std::array<std::uint32_t, 75> lensI;
std::array<drovik::Vertex, 18> crescentV;
std::array<std::uint32_t, 48> crescentI;

// For four vertices given as two opposite pairs, 0 1 at one end and 2 3 at the other; the
// triangles share the edge 1–2. kRing is for corners given in order round the figure. Using one
// with the other's vertex order would leave a gap and an overlap.
constexpr std::array<std::uint32_t, 6> kCornerPair = {0, 1, 2, 1, 2, 3};
constexpr std::array<std::uint32_t, 6> kRing = {0, 1, 2, 0, 2, 3};
// Three strips over lineVertices' eight vertices: the body 0–3, then the fringe between 4 6 and 0
// 2, then the fringe between 5 7 and 1 3.
constexpr std::array<std::uint32_t, 18> kLine = {0, 1, 2, 1, 2, 3, 4, 0, 6, 0, 6, 2, 5, 1, 7, 1, 7, 3};

// A fan of a centre and n rim points: n triangles, each closing on the next.
void fanIndices(std::span<std::uint32_t> idx, int n) {
    for (int i = 0; i < n; i++) {
        idx[3 * i] = 0;
        idx[3 * i + 1] = i + 1;
        // The remainder closes the fan: with n = 64 the last triangle, i = 63, is 0 64 1.
        idx[3 * i + 2] = (i + 1) % n + 1;
    }
}

struct tables {
    std::array<std::uint32_t, 1536> quads;
    std::array<float, 32> unitCircle;
    std::array<double, 32> unitCircleWide;  // the same values, widened
    // cos and sin of the 33 corners of a circle outline, as it takes them.
    std::array<double, 33> outlineCos, outlineSin;
    // cos and sin of a circle's 65 corners (the last the first again), each
    // the bits the polygons work out for 64 sides unturned, and the fan of
    // its 64 triangles.
    std::array<double, 65> circleCos, circleSin;
    std::array<std::uint32_t, 192> circleFan;
    bool waveformDiag = false;
    tables() {
        // Quad k uses vertices 4k to 4k + 3, so the 256 quads fill the 1536 entries and reach
        // vertex 1023.
        for (std::uint32_t k = 0; k < 256; k++) {
            std::uint32_t b = 4 * k;
            std::uint32_t q[6] = {b, b + 1, b + 2, b + 1, b + 3, b + 2};
            std::copy(q, q + 6, quads.begin() + 6 * k);
        }
        // Sixteen corners as x, y pairs: corner i lies at 2i and 2i + 1, the layout circleVertices
        // loads two lanes at a time.
        for (int i = 0; i < 16; i++) {
            double a = 2 * kPi * i / 16;
            unitCircle[2 * i] = f32(std::cos(a));
            unitCircle[2 * i + 1] = f32(std::sin(a));
        }
        // Widened from the rounded floats rather than worked out again in double, so both tables
        // hold exactly the same numbers.
        for (size_t i = 0; i < 32; i++) unitCircleWide[i] = unitCircle[i];
        // One corner more than the 32 segments, so segment i can read corners i and i + 1 without
        // wrapping round.
        for (int i = 0; i <= 32; i++) {
            const double a = 2 * kPi * i / 32;
            outlineCos[size_t(i)] = std::cos(a), outlineSin[size_t(i)] = std::sin(a);
        }
        for (int i = 0; i <= 64; i++) {
            const double a = 2 * kPi * i / 64;
            circleCos[size_t(i)] = std::cos(a), circleSin[size_t(i)] = std::sin(a);
        }
        fanIndices(circleFan, 64);
        // Read once, when the tables are built; later changes to the environment have no effect. A
        // variable that is set but empty counts as off.
        const char* e = std::getenv("HALCYONWARDE_WAVEFORM_DIAGNOSTICS");
        waveformDiag = e != nullptr && *e != 0;
    }
};

// A function-local static is built at the first call, and once only even if several threads arrive
// together. After that the tables are read and not written.
const tables& tab() {
    static const tables t;
    return t;
}

std::once_flag whiteOnce;
std::unique_ptr<drovik::Image> whiteRoot;
drovik::Image* whiteTexel = nullptr;

// Fan of a centre and n rim points (already in target pixels) into scratch.
void drawFan(drovik::Image* dst, std::span<drovik::Vertex> v, std::span<std::uint32_t> idx, int n) {
    fanIndices(idx, n);
    // The spans cover the whole scratch, which may still hold the end of a larger figure; only
    // this figure's n + 1 vertices and 3n indices are passed on.
    drawWhite(dst, v.first(n + 1), idx.first(3 * n));
}

}  // namespace

// Reports a square of side 2 * reach in one go. The trailing true sets this record apart from
// those of observe(), which leaves that field at its default.
void observeWholeShape(drovik::Image* dst, RGBA c, double cx, double cy, double reach) {
    if (DrawObserver o = drawObserver.load(std::memory_order_relaxed))
        o(dst, DrawnShape{DrawnKind::Icon, cx - reach, cy - reach, 2 * reach, 2 * reach, 0, c, true});
}

void SetLayoutScaleSource(const double* scale) { layoutdetail::layoutScaleSource = scale; }
void SetDrawObserver(DrawObserver o) { drawObserver.store(o); }
// Keeps the pointer, not the value: WindowScale() reads through it at each call, so the double
// must stay alive while it is set. Null goes back to LayoutScale().
void SetWindowScaleSource(const double* scale) { windowScaleSource = scale; }
double WindowScale() { return windowScaleSource ? *windowScaleSource : LayoutScale(); }

bool waveformDiagnostics() { return tab().waveformDiag; }

drovik::Image* whiteTexture() {
    std::call_once(whiteOnce, [] {
        // All nine texels are white but just the middle one is handed out, so a sample that strays
        // over its edge still lands on white.
        whiteRoot = drovik::NewImage(3, 3);
        whiteRoot->Fill(drovik::Color{0xffff, 0xffff, 0xffff, 0xffff});
        whiteRoot->PrepareAsSource();
        whiteTexel = whiteRoot->SubImage(drovik::Rectangle::Rect(1, 1, 2, 2));
    });
    return whiteTexel;
}

// Both would otherwise be built by the first draw that needs them; calling this early moves that
// work to start-up. Calling it again does nothing more.
void InitRuntimePrimitives() {
    tab();
    whiteTexture();
}

// For vertices laid out as quadIndices expects, four per quad with the shared edge between 1 and
// 2. The table ends after 256 quads, so a longer list must be split.
const std::uint32_t* quadIndices256() { return tab().quads.data(); }

drovik::Vertex whiteVertex(float x, float y, RGBA c) { return whiteVertex(x, y, c, c.A); }

// The alpha comes from the argument and c.A is ignored. The colour channels are stored as given,
// not multiplied by alpha, which lets lineVertices keep a line's colour on the fringe and fade it
// by alpha 0 alone.
drovik::Vertex whiteVertex(float x, float y, RGBA c, std::uint8_t alpha) {
    drovik::Vertex v;
    v.DstX = x;
    v.DstY = y;
    // Each vertex points at the same spot of the white texel, so the texture adds nothing and the
    // vertex colour decides the result.
    v.SrcX = 1;
    v.SrcY = 1;
    v.ColorR = unitChannel(c.R);
    v.ColorG = unitChannel(c.G);
    v.ColorB = unitChannel(c.B);
    v.ColorA = unitChannel(alpha);
    return v;
}

void drawWhite(drovik::Image* dst, std::span<const drovik::Vertex> v, std::span<const std::uint32_t> idx) {
    // The figures above this call do not check dst themselves; a null target ends here. By then
    // the observer has already been told of the draw.
    if (!dst || idx.empty()) return;
    dst->DrawTriangles32(v, idx, whiteTexture(), nullptr);
}

std::span<drovik::Vertex> lensVertices() { return lensV; }
std::span<std::uint32_t> lensIndices() { return lensI; }
std::span<drovik::Vertex> crescentVertices() { return crescentV; }
std::span<std::uint32_t> crescentIndices() { return crescentI; }

namespace {

CornerTurns polygonTurns(int sides, double rotation, int count) {
    CornerTurns t;
    // The upper limit matches polyV and polyI, which hold a centre, 64 rim points and 64
    // triangles.
    if (sides < 3 || sides > 64) return t;
    t.sides = sides, t.count = count;
    for (int i = 0; i < count; i++) {
        // Corner number sides comes one full turn after corner 0. With 4 sides and a count of 5
        // the angles are 0, 90, 180, 270 and 360 degrees, plus the rotation.
        const double a = 2 * kPi * i / sides + rotation;
        t.cs[size_t(i)] = std::cos(a), t.sn[size_t(i)] = std::sin(a);
    }
    return t;
}

}  // namespace

void DrawFilledPolygon(drovik::Image* dst, RGBA c, double cx, double cy, double radius, int sides,
                       double rotation) {
    if (sides < 3 || sides > 64) return;
    // A circle, unturned, takes its corners from the table: adding a zero
    // turn to an angle of 0 or more leaves it as it is.
    if (sides == 64 && rotation == 0) {
        observeFan(dst, c, cx, cy, radius);
        double s = LayoutScale(), x = s * cx, y = s * cy, r = s * radius;
        polyV[0] = whiteVertex(f32(x), f32(y), c);
        const tables& t = tab();
        for (int i = 0; i < 64; i++)
            polyV[i + 1] = whiteVertex(f32(x + t.circleCos[size_t(i)] * r), f32(y + t.circleSin[size_t(i)] * r), c);
        // The fan's indices stand ready in the table, so polyI is left untouched; the 65 vertices
        // are the centre and 64 rim points.
        drawWhite(dst, std::span(polyV).first(65), t.circleFan);
        return;
    }
    // A fill alone needs no closing corner.
    DrawFilledPolygon(dst, c, cx, cy, radius, polygonTurns(sides, rotation, sides));
}

// Asks for one corner more than there are sides, since the outline reads a corner at both ends of
// each side. The same turns also serve the fill, which ignores the extra one.
CornerTurns PolygonTurns(int sides, double rotation) { return polygonTurns(sides, rotation, sides + 1); }

// A star has two corners per point, a half step apart: five points give ten corners at 36 degrees.
// Even corners are meant for the outer radius and odd ones for the inner. No closing corner is
// stored, as DrawStarOutline wraps round by remainder.
CornerTurns StarTurns(int points, double rotation) {
    CornerTurns t;
    if (points < 3 || points > 16) return t;
    t.sides = t.count = 2 * points;
    for (int i = 0; i < t.count; i++) {
        const double a = kPi * i / points + rotation;
        t.cs[size_t(i)] = std::cos(a), t.sn[size_t(i)] = std::sin(a);
    }
    return t;
}

void DrawFilledPolygon(drovik::Image* dst, RGBA c, double cx, double cy, double radius, const CornerTurns& t) {
    const int sides = t.sides;
    // Turns without enough corners draw nothing, and the observer is not told either.
    if (sides < 3 || t.count < sides) return;
    observeFan(dst, c, cx, cy, radius);
    // Only the centre and radius are scaled; the turns are unit vectors, so one set serves any
    // position, size or layout scale.
    double s = LayoutScale(), x = s * cx, y = s * cy, r = s * radius;
    polyV[0] = whiteVertex(f32(x), f32(y), c);
    for (int i = 0; i < sides; i++)
        polyV[i + 1] = whiteVertex(f32(x + t.cs[size_t(i)] * r), f32(y + t.sn[size_t(i)] * r), c);
    drawFan(dst, polyV, polyI, sides);
}

namespace {

// A line's eight vertices (its body and a one-pixel fading fringe) at v;
// false for a line of no length, which draws nothing.
bool lineVertices(drovik::Vertex* v, RGBA c, double x1, double y1, double x2, double y2, double width) {
    double s = LayoutScale();
    // The ends are scaled first, so that the length, the minimum width and the fringe are all
    // measured in target pixels.
    double ax = x1 * s, ay = y1 * s, bx = x2 * s, by = y2 * s;
    double dx = bx - ax, dy = by - ay, l = std::sqrt(dx * dx + dy * dy);
    // Also keeps the divisions by l below from dividing by zero.
    if (l == 0) return false;
    // Never thinner than one target pixel, plus a one-pixel fading fringe.
    double h = std::max(width * s, 1.0) / 2;
    double nx = -dy / l, ny = dx / l;
    double ix = nx * h, iy = ny * h, ox = nx * (h + 1), oy = ny * (h + 1);
    // Vertices 0 to 3 are the body at half width h, 4 to 7 the same corners one pixel further out
    // at alpha 0. A line from (0, 0) to (10, 0), width 2 at scale 1, has its body from y = -1 to 1
    // and fades out at -2 and 2. The fringe runs along the sides only; the ends stay hard.
    v[0] = whiteVertex(f32(ax + ix), f32(ay + iy), c), v[1] = whiteVertex(f32(ax - ix), f32(ay - iy), c);
    v[2] = whiteVertex(f32(bx + ix), f32(by + iy), c), v[3] = whiteVertex(f32(bx - ix), f32(by - iy), c);
    v[4] = whiteVertex(f32(ax + ox), f32(ay + oy), c, 0), v[5] = whiteVertex(f32(ax - ox), f32(ay - oy), c, 0);
    v[6] = whiteVertex(f32(bx + ox), f32(by + oy), c, 0), v[7] = whiteVertex(f32(bx - ox), f32(by - oy), c, 0);
    return true;
}

}  // namespace

void DrawPolygonOutline(drovik::Image* dst, RGBA c, double cx, double cy, double radius, int sides,
                        double rotation, double width) {
    if (sides < 3) return;
    // Up to 64 sides fit in a CornerTurns. The unturned circle is left out because its corners are
    // in the table already, and more than 64 sides are worked out one by one below.
    if (sides <= 64 && (sides != 64 || rotation != 0))
        return DrawPolygonOutline(dst, c, cx, cy, radius, PolygonTurns(sides, rotation), width);
    LineRun run(dst);
    if (sides == 64) {
        // A circle, unturned, as DrawFilledPolygon takes it.
        const tables& t = tab();
        double x0 = cx + t.circleCos[0] * radius, y0 = cy + t.circleSin[0] * radius;
        for (size_t i = 1; i <= 64; i++) {
            const double x1 = cx + t.circleCos[i] * radius, y1 = cy + t.circleSin[i] * radius;
            run.Add(c, x0, y0, x1, y1, width);
            x0 = x1, y0 = y1;
        }
        return;
    }
    // Each side starts where the last ended: the same angle, taken once.
    const double a = 2 * kPi * 0 / sides + rotation;
    double x0 = cx + std::cos(a) * radius, y0 = cy + std::sin(a) * radius;
    for (int i = 0; i < sides; i++) {
        const double b = 2 * kPi * (i + 1) / sides + rotation;
        const double x1 = cx + std::cos(b) * radius, y1 = cy + std::sin(b) * radius;
        run.Add(c, x0, y0, x1, y1, width);
        x0 = x1, y0 = y1;
    }
}

void DrawPolygonOutline(drovik::Image* dst, RGBA c, double cx, double cy, double radius, const CornerTurns& t,
                        double width) {
    const int sides = t.sides;
    // Needs the closing corner, because the loop reads index sides; turns with a count equal to
    // sides are enough for a fill but draw nothing here.
    if (sides < 3 || t.count <= sides) return;
    LineRun run(dst);
    // Each side starts where the last ended.
    double x0 = cx + t.cs[0] * radius, y0 = cy + t.sn[0] * radius;
    for (size_t i = 1; i <= size_t(sides); i++) {
        const double x1 = cx + t.cs[i] * radius, y1 = cy + t.sn[i] * radius;
        run.Add(c, x0, y0, x1, y1, width);
        x0 = x1, y0 = y1;
    }
}

void LineRun::Add(RGBA c, double x1, double y1, double x2, double y2, double width) {
    static_assert(kLine.size() == 18);
    // Each line is reported by itself, in reference pixels, although its triangles wait for a
    // shared draw.
    observe(dst, DrawnKind::Line, x1, y1, x2 - x1, y2 - y1, c, width);
    // A line of no length leaves n as it was, so the next line takes the same slot.
    if (!lineVertices(&vertices[8 * size_t(n)], c, x1, y1, x2, y2, width)) return;
    // The line's 18 indices, the pattern moved on by 8 a line: four lanes at a time.
    const __m128i step = _mm_set1_epi32(int(8 * n));
    std::uint32_t* out = &indices[kLine.size() * size_t(n)];
    for (size_t k = 0; k < 16; k += 4) {
        const __m128i pattern = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLine.data() + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_add_epi32(pattern, step));
    }
    // The last two of the 18 are done singly, since a fifth load of four would read past the end
    // of kLine. For the second line, n = 1, they are 7 + 8 = 15 and 3 + 8 = 11.
    out[16] = kLine[16] + 8 * std::uint32_t(n), out[17] = kLine[17] + 8 * std::uint32_t(n);
    // Flushing as soon as the last slot is filled means the next Add finds room without checking.
    if (++n == lines) Flush();
}

void LineRun::Flush() {
    if (n == 0) return;
    drawWhite(dst, std::span(vertices).first(8 * size_t(n)), std::span(indices).first(kLine.size() * size_t(n)));
    // Starting again at 0 restarts the vertex numbers too, so the next group's indices begin at
    // its own first vertex. A second Flush in a row draws nothing.
    n = 0;
}

void DrawLine(drovik::Image* dst, RGBA c, double x1, double y1, double x2, double y2, double width) {
    observe(dst, DrawnKind::Line, x1, y1, x2 - x1, y2 - y1, c, width);
    std::array<drovik::Vertex, 8> v;
    // With its own eight vertices starting at 0, a single line can use kLine unshifted and needs
    // none of the shared scratch.
    if (lineVertices(v.data(), c, x1, y1, x2, y2, width)) drawWhite(dst, v, kLine);
}

void DrawGradientLine(drovik::Image* dst, RGBA from, RGBA to, double x1, double y1, double x2, double y2,
                      double width) {
    // The observer takes one colour, so it gets the more opaque end: from alpha 40 to alpha 200 it
    // is told the second colour. Equal alphas give the first.
    observe(dst, DrawnKind::Line, x1, y1, x2 - x1, y2 - y1, from.A >= to.A ? from : to, width);
    double s = LayoutScale();
    double ax = x1 * s, ay = y1 * s, bx = x2 * s, by = y2 * s;
    double dx = bx - ax, dy = by - ay, l = std::sqrt(dx * dx + dy * dy);
    if (l == 0) return;
    // The normal already carries the half width: width 3 at scale 2 gives 3 pixels on each side.
    // Unlike lineVertices there is no one-pixel minimum and no fringe, so a thin line may cover
    // less than a pixel.
    double h = width * s / 2, nx = -dy / l * h, ny = dx / l * h;
    std::array<drovik::Vertex, 4> v = {
        whiteVertex(f32(ax + nx), f32(ay + ny), from),
        whiteVertex(f32(ax - nx), f32(ay - ny), from),
        whiteVertex(f32(bx + nx), f32(by + ny), to),
        whiteVertex(f32(bx - nx), f32(by - ny), to),
    };
    drawWhite(dst, v, kCornerPair);
}

void DrawStar(drovik::Image* dst, RGBA c, double cx, double cy, double outer, double inner, int points,
              double rotation) {
    if (points < 3 || points > 16) return;
    DrawStar(dst, c, cx, cy, outer, inner, StarTurns(points, rotation));
}

void DrawStar(drovik::Image* dst, RGBA c, double cx, double cy, double outer, double inner, const CornerTurns& t) {
    const int n = t.count;
    // Six corners are the fewest a star can have, two for each of three points.
    if (n < 6) return;
    // The inner radius may be the larger one, so the reported box takes whichever reaches further.
    observeFan(dst, c, cx, cy, std::max(outer, inner));
    double s = LayoutScale(), x = s * cx, y = s * cy;
    starV[0] = whiteVertex(f32(x), f32(y), c);
    for (int i = 0; i < n; i++) {
        double r = s * (i % 2 == 0 ? outer : inner);
        starV[i + 1] = whiteVertex(f32(x + t.cs[size_t(i)] * r), f32(y + t.sn[size_t(i)] * r), c);
    }
    // A fan from the centre also fills a star correctly, notches included, since with positive
    // radii each edge can be seen whole from the centre.
    drawFan(dst, starV, starI, n);
}

void DrawStarOutline(drovik::Image* dst, RGBA c, double cx, double cy, double outer, double inner, int points,
                     double rotation, double width) {
    if (points < 3) return;
    // Up to 16 points fit the stored turns; a star with more is worked out below, corner by
    // corner.
    if (points <= 16) return DrawStarOutline(dst, c, cx, cy, outer, inner, StarTurns(points, rotation), width);
    int n = 2 * points;
    auto at = [&](int i) {
        // The remainder brings the closing corner back to the very angle of corner 0. Even and odd
        // still agree because n is even: with 20 points, i = 40 takes angle 0 and the outer
        // radius.
        double a = kPi * (i % n) / points + rotation, r = (i % 2 == 0 ? outer : inner);
        return std::pair{cx + std::cos(a) * r, cy + std::sin(a) * r};
    };
    LineRun run(dst);
    for (int i = 0; i < n; i++) {
        auto [ax, ay] = at(i);
        auto [bx, by] = at(i + 1);
        run.Add(c, ax, ay, bx, by, width);
    }
}

void DrawStarOutline(drovik::Image* dst, RGBA c, double cx, double cy, double outer, double inner,
                     const CornerTurns& t, double width) {
    const int n = t.count;
    if (n < 6) return;
    // Corner n is corner 0 again, as the outline closes on it.
    auto at = [&](int i) {
        const size_t k = size_t(i % n);
        const double r = (i % 2 == 0 ? outer : inner);
        return std::pair{cx + t.cs[k] * r, cy + t.sn[k] * r};
    };
    LineRun run(dst);
    for (int i = 0; i < n; i++) {
        auto [ax, ay] = at(i);
        auto [bx, by] = at(i + 1);
        run.Add(c, ax, ay, bx, by, width);
    }
}

void DrawGradientRect(drovik::Image* dst, RGBA tl, RGBA tr, RGBA bl, RGBA br, double x, double y, double w,
                      double h) {
    {
        // The faintest corner's alpha: a fade to nothing holds no text back.
        const uint8_t a = std::min({tl.A, tr.A, bl.A, br.A});
        observe(dst, DrawnKind::Surface, x, y, w, h, RGBA{tl.R, tl.G, tl.B, a});
    }
    double s = LayoutScale();
    double x0 = s * x, y0 = s * y, x1 = s * x + s * w, y1 = s * y + s * h;
    std::array<drovik::Vertex, 4> v = {
        whiteVertex(f32(x0), f32(y0), tl),
        whiteVertex(f32(x1), f32(y0), tr),
        whiteVertex(f32(x0), f32(y1), bl),
        whiteVertex(f32(x1), f32(y1), br),
    };
    // The triangles share the edge from tr to bl, so the exact middle is the mean of those two
    // colours; tl and br have no part in it.
    drawWhite(dst, v, kCornerPair);
}

void DrawRect(drovik::Image* dst, RGBA c, double x, double y, double w, double h) {
    DrawGradientRect(dst, c, c, c, c, x, y, w, h);
}

void DrawRectPhysical(drovik::Image* dst, RGBA c, double x, double y, double w, double h) {
    // The arguments are target pixels, so they are divided back to the reference pixels the
    // observer gets elsewhere: at scale 2, x = 100 is reported as 50. Without a positive scale the
    // report is left out, but the rectangle is still drawn.
    if (const double s = LayoutScale(); s > 0) observe(dst, DrawnKind::Surface, x / s, y / s, w / s, h / s, c);
    std::array<drovik::Vertex, 4> v = {
        whiteVertex(f32(x), f32(y), c),
        whiteVertex(f32(x + w), f32(y), c),
        whiteVertex(f32(x), f32(y + h), c),
        whiteVertex(f32(x + w), f32(y + h), c),
    };
    drawWhite(dst, v, kCornerPair);
}

void DrawTriangleFilled(drovik::Image* dst, RGBA c, double x1, double y1, double x2, double y2, double x3,
                        double y3) {
    {
        // The corners may come in any order, so the box is taken from the smallest and largest
        // coordinates.
        const double x0 = std::min({x1, x2, x3}), y0 = std::min({y1, y2, y3});
        observe(dst, DrawnKind::Icon, x0, y0, std::max({x1, x2, x3}) - x0, std::max({y1, y2, y3}) - y0, c);
    }
    double s = LayoutScale();
    std::array<drovik::Vertex, 3> v = {
        whiteVertex(f32(x1 * s), f32(y1 * s), c),
        whiteVertex(f32(x2 * s), f32(y2 * s), c),
        whiteVertex(f32(x3 * s), f32(y3 * s), c),
    };
    static constexpr std::array<std::uint32_t, 3> idx = {0, 1, 2};
    drawWhite(dst, v, idx);
}

void DrawRectOutline(drovik::Image* dst, RGBA c, double x, double y, double w, double h, double lineWidth) {
    // Each side is centred on its edge, so half of lineWidth lies outside the rectangle. The lines
    // stop at the corners: with width 4 at scale 1 their bodies leave a 2 by 2 notch at each outer
    // corner.
    DrawLine(dst, c, x, y, x + w, y, lineWidth);
    DrawLine(dst, c, x + w, y, x + w, y + h, lineWidth);
    DrawLine(dst, c, x + w, y + h, x, y + h, lineWidth);
    DrawLine(dst, c, x, y + h, x, y, lineWidth);
}

void DrawCircleFilled(drovik::Image* dst, RGBA c, double cx, double cy, double radius) {
    // Exactly 64 sides and a rotation of exactly 0 select the table's corners instead of working
    // out 64 sines and cosines.
    DrawFilledPolygon(dst, c, cx, cy, radius, 64, 0);
}

void DrawCircleOutline(drovik::Image* dst, RGBA c, double cx, double cy, double radius, double width) {
    DrawPolygonOutline(dst, c, cx, cy, radius, 64, 0, width);
}

namespace {

// The corners (−w/2, −h/2), (w/2, −h/2), (w/2, h/2), (−w/2, h/2) rotated.
std::array<std::pair<double, double>, 4> rotatedCorners(double w, double h, double rotation) {
    double cs = std::cos(rotation), sn = std::sin(rotation);
    std::array<std::pair<double, double>, 4> out;
    // The order goes round the rectangle, which the fill's kRing and the outline's step from i to
    // i + 1 both rely on.
    const double loc[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    for (int i = 0; i < 4; i++) {
        out[i] = {loc[i][0] * cs - loc[i][1] * sn, loc[i][0] * sn + loc[i][1] * cs};
    }
    return out;
}

}  // namespace

void DrawRectangleCenteredFilled(drovik::Image* dst, RGBA c, double cx, double cy, double w, double h,
                                 double rotation) {
    {
        auto r = rotatedCorners(w, h, rotation);
        // Starting from 0 is right because the corners lie evenly about the centre, so the
        // smallest is never above 0 and the largest never below it.
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        for (auto [px, py] : r) x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
        // A turned rectangle is reported as an Icon by the upright box around it: 10 by 10 at 45
        // degrees gives a box about 14.1 wide.
        observe(dst, rotation == 0 ? DrawnKind::Surface : DrawnKind::Icon, cx + x0, cy + y0, x1 - x0, y1 - y0, c);
    }
    double s = LayoutScale();
    auto k = rotatedCorners(w * s, h * s, rotation);
    std::array<drovik::Vertex, 4> v;
    for (int i = 0; i < 4; i++) v[i] = whiteVertex(f32(cx * s + k[i].first), f32(cy * s + k[i].second), c);
    drawWhite(dst, v, kRing);
}

void DrawRectangleCenteredOutline(drovik::Image* dst, RGBA c, double cx, double cy, double w, double h,
                                  double rotation, double lineWidth) {
    // Left in reference pixels, since LineRun scales the lines itself.
    auto k = rotatedCorners(w, h, rotation);
    LineRun run(dst);
    for (int i = 0; i < 4; i++) {
        auto [ax, ay] = k[i];
        auto [bx, by] = k[(i + 1) % 4];
        run.Add(c, cx + ax, cy + ay, cx + bx, cy + by, lineWidth);
    }
}


// The index tables depend on the slot alone: written once here, never per line or circle.
LineBatch NewLineBatch(int maxLines) {
    LineBatch b;
    // A negative size becomes 0, which gives a batch whose adds return false.
    maxLines = std::max(maxLines, 0);
    b.lines.resize(static_cast<size_t>(maxLines));
    b.vertices.resize(4 * static_cast<size_t>(maxLines));
    // The corners go round the quad, so both triangles share the diagonal 0–2; the add methods
    // must hand their corners to quad() in that order.
    static constexpr std::uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    b.indices = drovik::graphics::RepeatedIndices(quad, 4, static_cast<size_t>(maxLines));
    b.maxLines = maxLines;
    return b;
}

inline void LineBatch::quad(const float (&x)[4], const float (&y)[4], RGBA from, RGBA to) {
    // Does not check for room: the caller must have seen count < maxLines.
    line& l = lines[static_cast<size_t>(count)];
    const __m128 a = unitColour(from), b = from == to ? a : unitColour(to);
    const __m128 xs = _mm_loadu_ps(x), ys = _mm_loadu_ps(y);
    // Interleaves the corners as x, y pairs: xs = 1 2 3 4 and ys = 5 6 7 8 are stored as 1 5 2 6
    // and then 3 7 4 8.
    _mm_storeu_ps(l.xy, _mm_unpacklo_ps(xs, ys));
    _mm_storeu_ps(l.xy + 4, _mm_unpackhi_ps(xs, ys));
    _mm_storeu_ps(l.from, a);
    _mm_storeu_ps(l.to, b);
    count++;
    // After the last slot there is no next line, and the subspan would run past the end.
    if (count < maxLines) prefetchNext(std::span<const line>(lines).subspan(size_t(count), 1));
}

namespace {

// A line's corners: whiteVertex's fields, from's colour on 0 and 1. The
// texel lanes hold 1, so the shift goes in with one add.
template <class Finish>
struct lineCorners {
    __m128 p[4], from, to;

    lineCorners(const Finish& finish, const LineBatch::line& l)
        : from(finish.colour(_mm_loadu_ps(l.from))), to(finish.colour(_mm_loadu_ps(l.to))) {
        const __m128 xy01 = _mm_loadu_ps(l.xy), xy23 = _mm_loadu_ps(l.xy + 4), one = _mm_set1_ps(1);
        p[0] = _mm_movelh_ps(xy01, one);
        // movehl puts the high half of its second argument in the low half of the result, hence
        // the swapped order: the result is x1, y1, 1, 1.
        p[1] = _mm_movehl_ps(one, xy01);
        p[2] = _mm_movelh_ps(xy23, one);
        p[3] = _mm_movehl_ps(one, xy23);
    }
    void put(const Finish& finish, float* out, size_t k) const {
        // Corners 0 and 1 are the line's start and take from; 2 and 3 are its end and take to.
        finish.putColouredPlainSource(out, p[k], k < 2 ? from : to, _mm_setzero_ps());
    }
};

template <class Finish>
void writeLines(const Finish& finish, const LineBatch::line* lines, size_t first, size_t n, float* out) {
    size_t v = first, end = first + n;
    const size_t f = finish.stride;
    for (; v < end && v % 4 != 0; v++, out += f) lineCorners(finish, lines[v / 4]).put(finish, out, v % 4);
    for (const LineBatch::line* l = lines + v / 4; v + 4 <= end; v += 4, out += 4 * f, l++) {
        const lineCorners<Finish> c(finish, *l);
        c.put(finish, out, 0);
        c.put(finish, out + f, 1);
        c.put(finish, out + 2 * f, 2);
        c.put(finish, out + 3 * f, 3);
    }
    for (; v < end; v++, out += f) lineCorners(finish, lines[v / 4]).put(finish, out, v % 4);
}

// Reads the queued lines and writes through out alone, so a range gives the same vertices
// whichever other ranges are written, and in whatever order.
void writeLineVertices(const void* ctx, size_t first, size_t n, float* out, const drovik::VertexFinish& finishing) {
    // A copy of its own: the stores through out cannot then touch it.
    const drovik::VertexFinish finish = finishing;
    const auto* lines = static_cast<const LineBatch::line*>(ctx);
    finish.dispatch([&](const auto& fin) { writeLines(fin, lines, first, n, out); });
}

}  // namespace

drovik::Vertex LineBatch::vertex(size_t i) const {
    drovik::Vertex v;
    writeLineVertices(lines.data(), i, 1, &v.DstX, drovik::VertexFinish{});
    return v;
}

bool LineBatch::AddGradient(RGBA from, RGBA to, double x1, double y1, double x2, double y2, double width) {
    if (count >= maxLines) return false;
    double s = LayoutScale();
    double ax = x1 * s, ay = y1 * s, bx = x2 * s, by = y2 * s;
    double dx = bx - ax, dy = by - ay, l = std::sqrt(dx * dx + dy * dy);
    // Nothing is queued, yet the answer is true, because false means the batch is full.
    if (l == 0) return true;
    double h = width * s / 2, nx = -dy / l * h, ny = dx / l * h;
    // From (0, 0) to (10, 0) with width 4 at scale 1 the corners are (0, 2), (0, -2), (10, -2) and
    // (10, 2), once round the quad.
    quad({f32(ax + nx), f32(ax - nx), f32(bx - nx), f32(bx + nx)}, {f32(ay + ny), f32(ay - ny), f32(by - ny), f32(by + ny)},
         from, to);
    return true;
}

bool LineBatch::AddHorizontal(RGBA c, double x1, double x2, double y, double thickness) {
    if (count >= maxLines) return false;
    double s = LayoutScale(), t = thickness * s / 2;
    // Half the thickness goes to each side of y: y = 10 and thickness 4 at scale 2 give 16 and 24.
    // The direction is known, so no length is worked out, and x1 equal to x2 still takes a slot.
    const float top = f32(y * s - t), bottom = f32(y * s + t);
    quad({f32(x1 * s), f32(x1 * s), f32(x2 * s), f32(x2 * s)}, {top, bottom, bottom, top}, c, c);
    return true;
}

bool LineBatch::AddGradientStrip(RGBA from, RGBA to, double x1, double y1, double x2, double y2, double o1x,
                                 double o1y, double o2x, double o2y) {
    if (count >= maxLines) return false;
    double s = LayoutScale();
    double ax = x1 * s, ay = y1 * s, bx = x2 * s, by = y2 * s;
    // Each end has its own offset from the middle line to its edge, scaled like the points. Two
    // strips that meet at a point with the same offset there share that edge exactly, with no gap
    // at the bend.
    o1x *= s, o1y *= s, o2x *= s, o2y *= s;
    quad({f32(ax + o1x), f32(ax - o1x), f32(bx - o2x), f32(bx + o2x)},
         {f32(ay + o1y), f32(ay - o1y), f32(by - o2y), f32(by + o2y)}, from, to);
    return true;
}

bool LineBatch::AddCircleOutline(RGBA c, double cx, double cy, double radius, double width) {
    // All 32 segments or none: with room for 100 and 70 queued, 102 would be needed, so the circle
    // is refused rather than left open.
    if (maxLines < count + 32) return false;
    double s = LayoutScale();
    // Widths are passed on in reference pixels; Add scales them again.
    double w = std::max(width * s, 1.0) / s;
    // Each segment starts where the last ended; the corners' angles never
    // change, so their cos and sin come from the table.
    const auto &cs = tab().outlineCos, &sn = tab().outlineSin;
    double x0 = cx + cs[0] * radius, y0 = cy + sn[0] * radius;
    for (size_t i = 0; i < 32; i++) {
        const double x1 = cx + cs[i + 1] * radius, y1 = cy + sn[i + 1] * radius;
        // Room for all 32 was checked above, so the result of Add is not looked at.
        Add(c, x0, y0, x1, y1, w);
        x0 = x1, y0 = y1;
    }
    return true;
}

void LineBatch::Draw(drovik::Image* dst) {
    // The count is left alone, so the same lines can be drawn again. They were scaled when added;
    // a later change of layout scale does not move them.
    if (count == 0 || !dst) return;
    const size_t n = static_cast<size_t>(count);
    spreadSource held;
    dst->DrawTriangles32(spreadVertices(4 * n, writeLineVertices, lines.data(), spread, held),
                         std::span(vertices).first(4 * n), indices, n, whiteTexture(), nullptr);
}

CircleBatch NewCircleBatch(int maxCircles) {
    CircleBatch b;
    maxCircles = std::max(maxCircles, 0);
    b.circles.resize(static_cast<size_t>(maxCircles));
    // Seventeen vertices a circle: the centre and 16 rim points.
    b.vertices.resize(17 * static_cast<size_t>(maxCircles));
    // A fan: the centre, then rim points i + 1 and the next one round.
    std::array<std::uint32_t, 48> fan{};
    for (std::uint32_t i = 0; i < 16; i++) {
        fan[3 * i] = 0;
        fan[3 * i + 1] = i + 1;
        fan[3 * i + 2] = (i + 1) % 16 + 1;
    }
    b.indices = drovik::graphics::RepeatedIndices(fan, 17, static_cast<size_t>(maxCircles));
    b.maxCircles = maxCircles;
    return b;
}

namespace {

// A circle's vertices: the centre, then the rim points (whiteVertex's
// fields), x and y side by side, the same double operations two lanes at
// once. The texel lanes hold 1, so the shift goes in with one add.
template <class Finish>
struct circleVertices {
    __m128d centre, r;
    __m128 colour;

    // Loads two doubles starting at e.x, so y must directly follow x in the record.
    circleVertices(const Finish& finish, const CircleBatch::circle& e)
        : centre(_mm_loadu_pd(&e.x)), r(_mm_set1_pd(e.r)), colour(finish.colour(_mm_loadu_ps(e.colour))) {}
    void put(const Finish& finish, float* out, size_t k, const double* rims) const {
        __m128d p = centre;
        // Vertex k takes rim pair k - 1. For a circle at (100, 50) with radius 10, vertex 1 is
        // (110, 50) and vertex 5, a quarter turn on, is (100, 60) to within rounding.
        if (k != 0) p = _mm_add_pd(p, _mm_mul_pd(_mm_loadu_pd(rims + 2 * (k - 1)), r));
        // The sum is rounded to float once, at the end; the conversion leaves the upper two lanes
        // 0 and movelh replaces them with the texel position 1, 1.
        finish.putColouredPlainSource(out, _mm_movelh_ps(_mm_cvtpd_ps(p), _mm_set1_ps(1)), colour, _mm_setzero_ps());
    }
};

// As writeLines, with 17 vertices to a circle: vertex 20 is vertex 3 of circle 1. Partial circles
// at either end of the range go singly, and whole ones load their centre and colour once.
template <class Finish>
void writeCircles(const Finish& finish, const CircleBatch::circle* circles, size_t first, size_t n, float* out,
                  const double* rims) {
    size_t v = first, end = first + n;
    const size_t f = finish.stride;
    for (; v < end && v % 17 != 0; v++, out += f)
        circleVertices(finish, circles[v / 17]).put(finish, out, v % 17, rims);
    for (const CircleBatch::circle* e = circles + v / 17; v + 17 <= end; v += 17, e++) {
        const circleVertices<Finish> c(finish, *e);
#pragma GCC unroll 17
        for (size_t k = 0; k < 17; k++) c.put(finish, out + f * k, k, rims);
        out += 17 * f;
    }
    for (; v < end; v++, out += f) circleVertices(finish, circles[v / 17]).put(finish, out, v % 17, rims);
}

void writeCircleVertices(const void* ctx, size_t first, size_t n, float* out, const drovik::VertexFinish& finishing) {
    // A copy of its own: the stores through out cannot then touch it.
    const drovik::VertexFinish finish = finishing;
    const auto* circles = static_cast<const CircleBatch::circle*>(ctx);
    const double* rims = tab().unitCircleWide.data();
    finish.dispatch([&](const auto& fin) { writeCircles(fin, circles, first, n, out, rims); });
}

}  // namespace

void CircleBatch::Draw(drovik::Image* dst) {
    if (count == 0 || !dst) return;
    const size_t n = static_cast<size_t>(count);
    spreadSource held;
    // Positions and radii are used as queued, with no layout scale applied here. Only the first
    // count circles take part, and the queue is kept for another draw.
    dst->DrawTriangles32(spreadVertices(17 * n, writeCircleVertices, circles.data(), spread, held),
                         std::span(vertices).first(17 * n), indices, n, whiteTexture(), nullptr);
}

}  // namespace hw::shapes
