#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fork/drovik/text/v2/face.hpp"
#include "fork/drovik/text/v2/variable_font_test.hpp"
#include "fork/drovik/testdata/testdata.hpp"

namespace drovik::text {
namespace {

constexpr int kSamples = 16;  // reference samples per pixel along each axis
// Edge pixels: the reference itself is off by up to about 1/16 per edge.
constexpr double kTolerance = 24;

// Non-zero winding coverage of the outline, sampled kSamples x kSamples per
// pixel on the same (w + 1) x (h + 1) grid as the glyph image. Curves are cut
// far finer than the rasteriser cuts them.
struct reference {
    int w = 0, h = 0;
    std::vector<double> cover;  // 0..1 per pixel
    std::vector<int> windingMax;  // largest |winding| of a sample per pixel
    int maxWinding = 0;         // largest |winding| at any sample: 2 or more where contours overlap

    reference(const std::vector<segment>& segs, fixedBounds b, int sx, int sy) {
        w = ((b.maxX - b.minX + 63) >> 6) + 1, h = ((b.maxY - b.minY + 63) >> 6) + 1;
        double ox = double(sx - b.minX) / 64, oy = double(sy - b.minY) / 64;
        struct edge {
            double x0, y0, x1, y1;
        };
        std::vector<edge> edges;
        double cx = 0, cy = 0, startX = 0, startY = 0;
        auto to = [&](double x, double y) {
            edges.push_back({cx, cy, x, y});
            cx = x, cy = y;
        };
        for (const segment& s : segs) {
            auto px = [&](int i) { return s.pts[i][0] + ox; };
            auto py = [&](int i) { return s.pts[i][1] + oy; };
            double x0 = cx, y0 = cy;
            switch (s.op) {
            case segment::MoveTo: cx = startX = px(0), cy = startY = py(0); break;
            case segment::LineTo: to(px(0), py(0)); break;
            case segment::QuadTo:
                for (int i = 1; i <= 64; i++) {
                    double t = i / 64.0, u = 1 - t;
                    to(u * u * x0 + 2 * u * t * px(0) + t * t * px(1), u * u * y0 + 2 * u * t * py(0) + t * t * py(1));
                }
                break;
            case segment::CubicTo:
                for (int i = 1; i <= 64; i++) {
                    double t = i / 64.0, u = 1 - t;
                    double a = u * u * u, bb = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                    to(a * x0 + bb * px(0) + c * px(1) + d * px(2), a * y0 + bb * py(0) + c * py(1) + d * py(2));
                }
                break;
            }
        }
        to(startX, startY);

        cover.assign(size_t(w) * size_t(h), 0);
        windingMax.assign(size_t(w) * size_t(h), 0);
        std::vector<std::pair<double, int>> crossings;
        for (int row = 0; row < h * kSamples; row++) {
            double ys = (row + 0.5) / kSamples;
            crossings.clear();
            for (const edge& e : edges) {
                if ((e.y0 <= ys) == (e.y1 <= ys)) continue;
                double x = e.x0 + (ys - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
                crossings.push_back({x, e.y1 > e.y0 ? 1 : -1});
            }
            std::sort(crossings.begin(), crossings.end());
            size_t next = 0;
            int winding = 0;
            for (int col = 0; col < w * kSamples; col++) {
                double xs = (col + 0.5) / kSamples;
                while (next < crossings.size() && crossings[next].first < xs) winding += crossings[next++].second;
                size_t i = size_t(row / kSamples) * size_t(w) + size_t(col / kSamples);
                maxWinding = std::max(maxWinding, std::abs(winding));
                windingMax[i] = std::max(windingMax[i], std::abs(winding));
                if (winding != 0) cover[i] += 1.0 / (kSamples * kSamples);
            }
        }
    }

    double at(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return cover[size_t(y) * size_t(w) + size_t(x)];
    }
    // The pixel and its eight neighbours are all fully inside (or all fully outside).
    bool deep(int x, int y, double v) const {
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
                if (at(x + dx, y + dy) != v) return false;
        return true;
    }
};

std::shared_ptr<FlowTextFaceSource> embeddedFont() {
    auto bytes = drovik::testdata::Get("fonts/Orbitron-Regular.ttf");
    auto s = NewFlowTextFaceSource({bytes.data(), bytes.size()});
    return s ? *s : nullptr;
}

// The variable test font keeps overlapping contours (Q, R, C cedilla), which
// the embedded font has merged.
// Null with refused set when this FreeType cannot read the file's format.
std::shared_ptr<FlowTextFaceSource> variableFont(bool& refused) {
    auto bytes = readVariableFontBytes();
    auto s = NewFlowTextFaceSource(bytes);
    refused = !s && woff2Refused(bytes, s.error().Message());
    return s ? *s : nullptr;
}

struct shapedGlyph {
    const std::vector<segment>* scaledSegments;
    fixedBounds bounds;
};

shapedGlyph firstGlyph(FlowTextFace& face, std::string_view text, std::shared_ptr<const shapedOutput>& keep) {
    keep = face.Source->shape(text, face);
    return {keep->scaledSegments.at(0).get(), keep->glyphs.at(0).bounds};
}

uint8_t alphaAt(const GlyphImage& img, int x, int y) { return img.Pix[(size_t(y) * size_t(img.Width) + size_t(x)) * 4 + 3]; }

// At offset 32 the H's right stem falls in the image's last column; its
// counters stay empty and its stems and bar full at both offsets.
TEST(GlyphRaster, HCountersEmptyStemsFull) {
    FlowTextFace face;
    face.Source = embeddedFont();
    ASSERT_NE(face.Source, nullptr);
    face.Size = 24;
    std::shared_ptr<const shapedOutput> keep;
    const shapedGlyph g = firstGlyph(face, "H", keep);
    struct px {
        int x, y;
        uint8_t a;
    };
    struct offset {
        int sx;
        std::vector<px> checks;
    };
    // Stems span x 0.01..1.95 and 15.75..17.72 at offset 0 (half a pixel
    // further at 32), the bar y 7.61..9.64; the counters lie between.
    const offset offsets[] = {
        {0, {{16, 3, 255}, {16, 14, 255}, {8, 8, 255}, {8, 3, 0}, {12, 5, 0}, {8, 13, 0}, {12, 15, 0}, {8, 18, 0},
             {18, 3, 0}}},
        {32, {{1, 3, 255}, {1, 14, 255}, {17, 3, 255}, {17, 14, 255}, {8, 8, 255}, {8, 3, 0}, {12, 5, 0}, {8, 13, 0},
              {12, 15, 0}, {8, 18, 0}}},
    };
    for (const offset& o : offsets) {
        SCOPED_TRACE(o.sx);
        auto img = segmentsToPixels(*g.scaledSegments, g.bounds, o.sx, 0);
        ASSERT_NE(img, nullptr);
        ASSERT_EQ(img->Width, 19);
        ASSERT_EQ(img->Height, 19);
        for (const px& c : o.checks) EXPECT_EQ(alphaAt(*img, c.x, c.y), c.a) << c.x << "," << c.y;
    }
}

TEST(GlyphRaster, MatchesWindingReference) {
    bool refused = false;
    auto embedded = embeddedFont(), variable = variableFont(refused);
    ASSERT_NE(embedded, nullptr);
    if (refused) GTEST_SKIP() << kNoWOFF2;
    ASSERT_NE(variable, nullptr);
    struct Case {
        const char* text;
        bool variableFont;
        float weight;
        bool overlaps;  // contours overlap, so the winding reaches 2
    };
    const Case cases[] = {
        {"H", false, 0, false},   {"O", false, 0, false},   {"W", false, 0, false},  {"A", false, 0, false},
        {"8", false, 0, false},   {"%", false, 0, false},   {"Q", true, 400, true},  {"R", true, 400, true},
        {"\xC3\x87", true, 400, true}, {"Q", true, 900, true}, {"R", true, 900, true},
    };
    for (const Case& c : cases) {
        FlowTextFace face;
        face.Source = c.variableFont ? variable : embedded;
        if (c.variableFont) face.SetVariation(Tag::Make('w', 'g', 'h', 't'), c.weight);
        for (double size : {12.0, 17.0, 24.0, 40.0}) {
            face.Size = size;
            std::shared_ptr<const shapedOutput> keep;
            const shapedGlyph g = firstGlyph(face, c.text, keep);
            ASSERT_NE(g.scaledSegments, nullptr) << c.text;
            for (int sx : {0, 16, 32, 48}) {
                for (int sy : {0, 40}) {
                    SCOPED_TRACE(::testing::Message() << c.text << " wght " << c.weight << " size " << size << " at "
                                                      << sx << "," << sy);
                    reference ref(*g.scaledSegments, g.bounds, sx, sy);
                    if (c.overlaps) {
                        EXPECT_GE(ref.maxWinding, 2);
                    }
                    auto img = segmentsToPixels(*g.scaledSegments, g.bounds, sx, sy);
                    ASSERT_NE(img, nullptr);
                    ASSERT_EQ(img->Width, ref.w);
                    ASSERT_EQ(img->Height, ref.h);
                    int off = 0;
                    for (int y = 0; y < ref.h; y++) {
                        for (int x = 0; x < ref.w; x++) {
                            uint8_t a = alphaAt(*img, x, y);
                            double r = ref.at(x, y);
                            if (ref.deep(x, y, 1)) {
                                off += a != 255;
                            } else if (ref.deep(x, y, 0)) {
                                off += a != 0;
                            }
                            // Where contours overlap inside a pixel their areas add
                            // before the clamp, so such a pixel may only cover more.
                            bool overlap = ref.windingMax[size_t(y) * size_t(ref.w) + size_t(x)] >= 2;
                            double d = a - 255 * r;
                            off += overlap ? d < -kTolerance : std::fabs(d) > kTolerance;
                        }
                    }
                    EXPECT_EQ(off, 0);
                }
            }
        }
    }
}

}  // namespace
}  // namespace drovik::text
