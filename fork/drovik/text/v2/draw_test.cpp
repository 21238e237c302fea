/*
 * Checks glyph layout and glyph pictures by reading pixels back from the OpenGL driver. The
 * fixture loads one font into a face, and each test sets the size it needs. One test compares
 * whole drawn strings with a CPU composite; the other inspects the pixels of a single glyph.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fork/drovik/text/v2/face.hpp"
#include "fork/drovik/internal/gltest/gltest.hpp"
#include "fork/drovik/testdata/testdata.hpp"

namespace drovik::text {
namespace {

// Lays out strings, draws their glyph images through the OpenGL driver and
// compares the result with the same glyph pixels composited on the CPU.
class TextDrawTest : public ::testing::Test {
public:
    // Skipping or failing an assertion here keeps the test body from running, so the tests can
    // rely on a working driver and a loaded source.
    void SetUp() override {
        auto& s = testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        auto bytes = drovik::testdata::Get("fonts/Orbitron-Regular.ttf");
        ASSERT_FALSE(bytes.empty());
        auto src = NewFlowTextFaceSource({bytes.data(), bytes.size()});
        ASSERT_TRUE(src.has_value()) << src.error().Message();
        face.Source = *src;
    }
    FlowTextFace face;
};

TEST_F(TextDrawTest, GlyphImagesDrawWhereLayoutPutsThem) {
    struct Case {
        const char* text;
        double size, x, y;
        Align primary;
    } cases[] = {
        {"Halcyonwarde", 16, 3.3, 2, AlignStart},
        {"WAVE 12/40\nGold 1,250", 11, 0.6, 1.2, AlignStart},
        {"Towers", 24, 120, 4, AlignCenter},
    };
    // Glyphs may run past this canvas; the comparison clips them.
    constexpr int W = 240, H = 64;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        face.Size = c.size;
        std::vector<Glyph> glyphs;
        LayoutOptions lo;
        lo.LineSpacing = c.size * 1.25;
        lo.PrimaryAlign = c.primary;
        AppendGlyphs(glyphs, c.text, face, &lo);
        ASSERT_FALSE(glyphs.empty());

        auto dst = NewImage(W, H);
        std::vector<double> want(W * H * 4, 0);
        int drawn = 0;
        for (const Glyph& g : glyphs) {
            // Glyphs without ink have no image, so they add nothing to either picture.
            if (!g.Image) continue;
            // The layout was made without c.x and c.y, so their whole-pixel part is added here:
            // 3.3 moves the glyphs by 3.
            int gx = static_cast<int>(std::floor(c.x)) + static_cast<int>(g.X);
            int gy = static_cast<int>(std::floor(c.y)) + static_cast<int>(g.Y);
            DrawImageOptions o;
            o.GeoM.Translate(gx, gy);
            dst->DrawImage(g.Image.get(), &o);
            drawn++;

            auto [w, h] = g.Image->Size();
            auto px = testgl::pixels(g.Image.get());
            for (int y = 0; y < h; y++) {
                for (int x = 0; x < w; x++) {
                    int tx = gx + x, ty = gy + y;
                    if (tx < 0 || ty < 0 || tx >= W || ty >= H) continue;
                    const std::uint8_t* s = &px[(y * w + x) * 4];
                    double* d = &want[(ty * W + tx) * 4];
                    // Premultiplied source-over, kept in doubles so that overlapping glyphs gather
                    // no rounding error: 128 with alpha 128 over 200 gives 128 + 200 * 127 / 255,
                    // about 227.6.
                    for (int k = 0; k < 4; k++) d[k] = s[k] + d[k] * (255 - s[3]) / 255.0;
                }
            }
        }
        EXPECT_GT(drawn, 4);
        auto got = testgl::pixels(dst.get());
        int off = 0, inked = 0, minX = W, maxX = 0;
        for (size_t i = 0; i < got.size(); i++) {
            // Two levels of 255 are allowed for the driver's rounding to bytes.
            if (std::abs(got[i] - want[i]) > 2) off++;
            // Every fourth byte is alpha; i / 4 is the pixel index, and its remainder by W the
            // column.
            if (i % 4 == 3 && got[i] > 128) {
                inked++;
                int x = static_cast<int>(i / 4 % W);
                minX = std::min(minX, x), maxX = std::max(maxX, x);
            }
        }
        EXPECT_EQ(off, 0);
        // Two blank pictures would also match, so enough solid pixels must be present.
        EXPECT_GT(inked, 40);
        EXPECT_GT(maxX - minX, c.size * 3);  // the glyphs run along the line
    }
}

TEST_F(TextDrawTest, GlyphImagesAreWhiteCoverage) {
    face.Size = 20;
    std::vector<Glyph> g;
    // The origin is a quarter pixel to the right, with y at 20.
    face.appendGlyphsForLine(g, "O", 0, 0.25, 20);
    ASSERT_EQ(g.size(), 1u);
    ASSERT_NE(g[0].Image, nullptr);
    auto px = testgl::pixels(g[0].Image.get());
    int full = 0, partial = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        EXPECT_EQ(px[i], px[i + 3]);  // white, premultiplied
        EXPECT_EQ(px[i + 1], px[i + 3]);
        // Each comparison adds 0 or 1, which counts fully and partly covered pixels.
        full += px[i + 3] == 255;
        partial += px[i + 3] > 0 && px[i + 3] < 255;
    }
    EXPECT_GT(full, 10);
    EXPECT_GT(partial, 10);  // anti-aliased edges
}

}  // namespace
}  // namespace drovik::text
