/*
 * Shapes and measures text for one face, and turns glyph outlines into pictures. A FlowTextFace
 * hands its settings to its Source for shaping and keeps the latest result in last, which advance
 * and appendGlyphsForLine both reach through shaped. A change of variation or feature must
 * therefore drop both the cached key string and that result. Outlines take a separate path:
 * segmentsToBounds gives a box in 1/64 pixels, segmentsToPixels rasterizes inside it, and
 * segmentsToImage makes an engine image of the pixels. The registered string arena is shared by
 * all faces through an atomic pointer.
 */
#include "fork/drovik/text/v2/face.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

#include "fork/drovik/image.hpp"
#include "fork/drovik/image_host.hpp"

namespace drovik::text {

namespace {

// Fixes the byte order whatever the machine: 0x01020304 is appended as 04 03 02 01.
void appendLE(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; i++) s.push_back(char((v >> (8 * i)) & 0xFF));
}

// Accumulates signed area per pixel; the running sum of a row is coverage.
// An edge in the last column also writes the cell to its right, so each row
// keeps one spare cell: without it that share lands in the next row's first
// cell and offsets the whole next row.
class rasterizer {
public:
    rasterizer(int w, int h) : w(w), h(h), stride(size_t(w) + 1), a(stride * size_t(h), 0.f) {}

    // Adds one edge's signed share to each row it crosses. A horizontal edge encloses nothing and
    // is skipped. Edges going down count positive and edges going up negative, so the two sides of
    // a contour cancel to the right of it.
    void line(float x0, float y0, float x1, float y1) {
        if (y0 == y1) return;
        float dir = 1;
        if (y0 > y1) {
            std::swap(x0, x1), std::swap(y0, y1);
            dir = -1;
        }
        // Keeps the last written cell within the row's spare one: with w 10, x 12 becomes 9.999,
        // which writes cells 9 and 10. An edge left of the image moves to column 0 and still
        // covers the whole row.
        auto clampX = [&](float x) { return std::clamp(x, 0.f, float(w) - 0.001f); };
        x0 = clampX(x0), x1 = clampX(x1);
        float dxdy = (x1 - x0) / (y1 - y0);
        float x = x0;
        int yStart = std::max(0, int(std::floor(y0)));
        // y0 is negative here, so this moves x forward to where the edge enters row 0.
        if (y0 < 0) x -= y0 * dxdy;
        int yEnd = std::min(h, int(std::ceil(y1)));
        for (int y = yStart; y < yEnd; y++) {
            size_t ls = size_t(y) * stride;
            // The height of the edge inside this row, at most 1.
            float dy = std::min(float(y + 1), y1) - std::max(float(y), y0);
            float xnext = clampX(x + dxdy * dy);
            float d = dy * dir;
            float xa = std::min(x, xnext), xb = std::max(x, xnext);
            float xaFloor = std::floor(xa);
            int xai = int(xaFloor);
            float xbCeil = std::ceil(xb);
            int xbi = int(xbCeil);
            // The edge stays within one pixel column, so its mean x splits the share. From 2.2 to
            // 2.6 over a full row the mean is 2.4: cell 2 gets 0.6 and cell 3 gets 0.4, so the
            // running sum reads 0.6, then 1.
            if (xbi <= xai + 1) {
                float xmf = 0.5f * (x + xnext) - xaFloor;
                a[ls + xai] += d - d * xmf;
                a[ls + xai + 1] += d * xmf;
            } else {
                // The edge crosses several columns, and s is the height it gains per column. The
                // first and last shares are triangles. From 2.5 to 4.5 over a full row, cells 2 to
                // 5 get 0.0625, 0.4375, 0.4375 and 0.0625, which add up to 1.
                float s = 1 / (xb - xa);
                float xaf = xa - xaFloor;
                float a0 = 0.5f * s * (1 - xaf) * (1 - xaf);
                float xbf = xb - xbCeil + 1;
                float am = 0.5f * s * xbf * xbf;
                a[ls + xai] += d * a0;
                if (xbi == xai + 2) {
                    // The middle cell takes the remainder, so the three shares still total d.
                    a[ls + xai + 1] += d * (1 - a0 - am);
                } else {
                    float a1 = s * (1.5f - xaf);
                    a[ls + xai + 1] += d * (a1 - a0);
                    for (int xi = xai + 2; xi < xbi - 1; xi++) a[ls + xi] += d * s;
                    float a2 = a1 + float(xbi - xai - 3) * s;
                    a[ls + xbi - 1] += d * (1 - a2 - am);
                }
                a[ls + xbi] += d * am;
            }
            x = xnext;
        }
    }

    // Flattens the curve into lines. The gap between curve and chord is dev / (4 n²), so this n
    // keeps it within 1/16 pixel until the cap of 64. With dev 4, n is 5; a straight curve with
    // its control point midway has dev 0 and takes one line.
    void quad(float x0, float y0, float cx, float cy, float x1, float y1) {
        float dev = std::hypot(x0 - 2 * cx + x1, y0 - 2 * cy + y1);
        int n = std::clamp(int(std::sqrt(dev * 4)) + 1, 1, 64);
        float px = x0, py = y0;
        for (int i = 1; i <= n; i++) {
            float t = float(i) / float(n), s = 1 - t;
            float nx = s * s * x0 + 2 * s * t * cx + t * t * x1, ny = s * s * y0 + 2 * s * t * cy + t * t * y1;
            line(px, py, nx, ny);
            px = nx, py = ny;
        }
    }

    // Works as quad does, with the larger of the two bends deciding n; the chord gap stays within
    // 1/8 pixel below the cap.
    void cubic(float x0, float y0, float ax, float ay, float bx, float by, float x1, float y1) {
        float dev = std::max(std::hypot(x0 - 2 * ax + bx, y0 - 2 * ay + by), std::hypot(ax - 2 * bx + x1, ay - 2 * by + y1));
        int n = std::clamp(int(std::sqrt(dev * 6)) + 1, 1, 64);
        float px = x0, py = y0;
        for (int i = 1; i <= n; i++) {
            float t = float(i) / float(n), s = 1 - t;
            float nx = s * s * s * x0 + 3 * s * s * t * ax + 3 * s * t * t * bx + t * t * t * x1;
            float ny = s * s * s * y0 + 3 * s * s * t * ay + 3 * s * t * t * by + t * t * t * y1;
            // Each line starts at the exact point where the last one ended, so the flattened
            // contour has no gaps to upset the running sums.
            line(px, py, nx, ny);
            px = nx, py = ny;
        }
    }

    // White premultiplied by coverage.
    void writeTo(GlyphImage& img) {
        img.Width = w, img.Height = h;
        img.Pix.assign(size_t(w) * size_t(h) * 4, 0);
        for (int y = 0; y < h; y++) {
            float acc = 0;
            for (int x = 0; x < w; x++) {
                acc += a[size_t(y) * stride + size_t(x)];
                // The absolute value makes contour direction irrelevant, and the cap holds
                // overlapping contours at full coverage. A sum of -0.5 becomes 127.5, rounded to
                // 128.
                float c = std::min(1.f, std::fabs(acc));
                uint8_t v = uint8_t(std::lround(c * 255));
                std::memset(&img.Pix[(size_t(y) * size_t(w) + size_t(x)) * 4], v, 4);
            }
        }
    }

private:
    int w, h;
    size_t stride;
    std::vector<float> a;
};

// Only marks the memory and does not own it.
struct arenaRange {
    const char* start;
    const char* end;
};
// Both ends are swapped as one object, so a reader never pairs the start of one arena with the end
// of another, and the range it loaded lives until it is done.
std::atomic<std::shared_ptr<const arenaRange>> transientArena;

}  // namespace

// Gives sizes a key that can be compared bit for bit: 0 and -0 share one, and so do all NaNs,
// which would otherwise never equal themselves.
uint64_t sizeKey(double size) {
    if (size == 0) return 0;
    if (std::isnan(size)) return 0x7FF0000000000001ULL;
    return std::bit_cast<uint64_t>(size);
}

// One arena is known at a time: a new one replaces the last, and an empty span removes it.
void RegisterTransientStringArena(std::span<const char> arena) {
    if (arena.empty()) {
        transientArena.store(nullptr);
        return;
    }
    transientArena.store(std::make_shared<const arenaRange>(arenaRange{arena.data(), arena.data() + arena.size()}));
}

// True only when the text lies wholly inside the arena. In an arena of 100 bytes, a text starting
// at 90 passes with 10 bytes and fails with 11. Comparing with the space left avoids forming a
// pointer past the end.
bool isTransientString(std::string_view text) {
    auto r = transientArena.load();
    if (!r || text.empty()) return false;
    const char* p = text.data();
    return p >= r->start && p < r->end && text.size() <= size_t(r->end - p);
}

// Control points count too. A curve never leaves the hull of its points, so the box may be larger
// than the ink. The results are in 1/64 pixels, cut towards zero: 1.99 becomes 127.
fixedBounds segmentsToBounds(const std::vector<segment>& segs) {
    if (segs.empty()) return {};
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const segment& s : segs) {
        for (int i = 0; i < s.points(); i++) {
            minX = std::min(minX, s.pts[i][0]), maxX = std::max(maxX, s.pts[i][0]);
            minY = std::min(minY, s.pts[i][1]), maxY = std::max(maxY, s.pts[i][1]);
        }
    }
    return {int32_t(minX * 64), int32_t(minY * 64), int32_t(maxX * 64), int32_t(maxY * 64)};
}

// Rasterizes the outline with the box's top left corner moved to (sx, sy), both in 1/64 pixels.
// Returns null when there are no segments or the box is flat.
std::shared_ptr<const GlyphImage> segmentsToPixels(const std::vector<segment>& segs, fixedBounds b, int sx, int sy) {
    if (segs.empty()) return nullptr;
    // Rounds up to whole pixels: 130 units give 193 >> 6 = 3.
    int w = (b.maxX - b.minX + 63) >> 6, h = (b.maxY - b.minY + 63) >> 6;
    if (w == 0 || h == 0) return nullptr;
    // The extra column and row make room for a shift of up to one pixel.
    rasterizer r(w + 1, h + 1);
    // With minX -32 and sx 16, the outline moves right by 48 / 64 = 0.75 pixel.
    float ox = float(sx - b.minX) / 64, oy = float(sy - b.minY) / 64;
    // (cx, cy) is the pen, which every segment starts from and leaves at its last point; (startX,
    // startY) is where the current contour began.
    float cx = 0, cy = 0, startX = 0, startY = 0;
    bool open = false;
    for (const segment& s : segs) {
        float x0 = s.pts[0][0] + ox, y0 = s.pts[0][1] + oy;
        switch (s.op) {
        case segment::MoveTo:
            // A new contour starts without closing the previous one.
            cx = startX = x0, cy = startY = y0;
            open = true;
            break;
        case segment::LineTo:
            r.line(cx, cy, x0, y0);
            cx = x0, cy = y0;
            break;
        case segment::QuadTo: {
            float x1 = s.pts[1][0] + ox, y1 = s.pts[1][1] + oy;
            r.quad(cx, cy, x0, y0, x1, y1);
            cx = x1, cy = y1;
            break;
        }
        case segment::CubicTo: {
            float x1 = s.pts[1][0] + ox, y1 = s.pts[1][1] + oy;
            float x2 = s.pts[2][0] + ox, y2 = s.pts[2][1] + oy;
            r.cubic(cx, cy, x0, y0, x1, y1, x2, y2);
            cx = x2, cy = y2;
            break;
        }
        }
    }
    // Closes the last contour. If the pen is already back at the start, line ignores the edge
    // because it has no height.
    if (open) r.line(cx, cy, startX, startY);
    auto img = std::make_shared<GlyphImage>();
    r.writeTo(*img);
    return img;
}

// Passes the null of an outline without ink on to the caller.
std::shared_ptr<drovik::Image> segmentsToImage(const std::vector<segment>& segs, fixedBounds b, int sx, int sy) {
    auto px = segmentsToPixels(segs, b, sx, sy);
    if (!px) return nullptr;
    RGBAImage host;
    host.Pix = px->Pix;
    // Bytes per row: four to a pixel, without padding.
    host.Stride = px->Width * 4;
    host.Rect = Rectangle::Rect(0, 0, px->Width, px->Height);
    return std::shared_ptr<drovik::Image>(NewImageFromImageWithOptions(host, nullptr));
}

// Keeps vars sorted by tag, so the same settings give the same key string whatever order they were
// set in. Setting an equal value returns early and keeps the caches.
void FlowTextFace::SetVariation(Tag tag, float value) {
    auto it = std::lower_bound(vars.begin(), vars.end(), tag.v, [](const auto& e, uint32_t t) { return e.first.v < t; });
    if (it != vars.end() && it->first == tag) {
        if (it->second == value) return;
        it->second = value;
    } else {
        vars.insert(it, {tag, value});
    }
    varsStr.clear();
    // shaped does not compare variations or features, so a stale result would be returned if this
    // flag stayed set.
    last.reusable = false;
}

// Removing an absent tag leaves the caches valid; erasing keeps the order of the rest.
void FlowTextFace::RemoveVariation(Tag tag) {
    auto it = std::find_if(vars.begin(), vars.end(), [&](const auto& e) { return e.first == tag; });
    if (it == vars.end()) return;
    vars.erase(it);
    varsStr.clear();
    last.reusable = false;
}

// Follows SetVariation: sorted by tag, and both caches dropped only on a real change.
void FlowTextFace::SetFeature(Tag tag, uint32_t value) {
    auto it = std::lower_bound(feats.begin(), feats.end(), tag.v, [](const auto& e, uint32_t t) { return e.first.v < t; });
    if (it != feats.end() && it->first == tag) {
        if (it->second == value) return;
        it->second = value;
    } else {
        feats.insert(it, {tag, value});
    }
    featsStr.clear();
    last.reusable = false;
}

void FlowTextFace::RemoveFeature(Tag tag) {
    auto it = std::find_if(feats.begin(), feats.end(), [&](const auto& e) { return e.first == tag; });
    if (it == feats.end()) return;
    feats.erase(it);
    featsStr.clear();
    last.reusable = false;
}

const std::string& FlowTextFace::variationsString() {
    if (varsStr.empty()) {
        for (const auto& [t, v] : vars) appendLE(varsStr, t.v), appendLE(varsStr, std::bit_cast<uint32_t>(v));
    }
    return varsStr;
}

const std::string& FlowTextFace::featuresString() {
    if (featsStr.empty()) {
        for (const auto& [t, v] : feats) appendLE(featsStr, t.v), appendLE(featsStr, v);
    }
    return featsStr;
}

// Scales the source's metrics by Size / upem: at size 16 and upem 1000, an ascent of 800 becomes
// 12.8.
Metrics FlowTextFace::Metrics() {
    double upem = 0;
    text::Metrics m = Source->unscaledMetrics(upem);
    double k = Size / upem;
    return {m.HLineGap * k, m.HAscent * k, m.HDescent * k, m.VLineGap * k,
            m.VAscent * k,  m.VDescent * k, m.XHeight * k,  m.CapHeight * k};
}

int FlowTextFace::glyphVariationCount() {
    // The two scaled metrics it needs, computed as Metrics does.
    double upem = 0;
    const text::Metrics m = Source->unscaledMetrics(upem);
    const double k = Size / upem;
    // The height across the line direction picks the count, more for smaller text: 18 gives 8,
    // exactly 20 gives 4, and 80 or more gives 1.
    double s = isHorizontal(Direction) ? m.HAscent * k + m.HDescent * k : m.VAscent * k + m.VDescent * k;
    if (s < 20) return 8;
    if (s < 40) return 4;
    if (s < 80) return 2;
    return 1;
}

// Remembers one result, so repeated calls for the same text and settings within a tick shape it
// once. A new tick always goes back to the source. The returned reference belongs to last.out,
// which the next miss replaces, so use it before shaping other text.
const shapedOutput& FlowTextFace::shaped(std::string_view text) {
    const int64_t now = currentTick();
    const uint64_t bits = sizeKey(Size);
    if (last.reusable && last.tick == now && last.source == Source->id() && last.direction == Direction &&
        last.sizeBits == bits && last.length == text.size() &&
        (text.empty() || std::memcmp(last.text.data(), text.data(), text.size()) == 0) &&
        last.language == Language && last.script == Script)
        return *last.out;
    last.out = Source->shape(text, *this);
    // Text longer than the buffer is shaped but not remembered. The flag must be cleared then, as
    // the stored fields still describe an older text while last.out holds the new one.
    last.reusable = text.size() <= last.text.size();
    if (last.reusable) {
        last.source = Source->id(), last.tick = now, last.direction = Direction, last.sizeBits = bits;
        last.length = uint16_t(text.size());
        if (!text.empty()) std::memcpy(last.text.data(), text.data(), text.size());
        last.language = Language, last.script = Script;
    }
    return *last.out;
}

// Sums the runs as integers in 1/64 pixels before dividing, so nothing is rounded: 640 + 96 gives
// 11.5. In vertical directions the sign is turned, so a sum of -1280 gives 20.
double FlowTextFace::advance(std::string_view text) {
    const shapedOutput& out = shaped(text);
    int64_t sum = 0;
    for (const shapedRun& r : out.outputs) sum += r.advance;
    double a = double(sum) / 64;
    return isHorizontal(Direction) ? a : -a;
}

// Uses the same remembered result as advance, so measuring a short line and then placing it in one
// tick shapes it once.
void FlowTextFace::appendGlyphsForLine(std::vector<Glyph>& glyphs, std::string_view line, int64_t indexOffset,
                                       double originX, double originY) {
    Source->appendGlyphs(glyphs, shaped(line), *this, indexOffset, originX, originY);
}

}  // namespace drovik::text
