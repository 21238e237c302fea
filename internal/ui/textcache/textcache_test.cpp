/*
 * Tests the cache's limits, keying and reset, then where ink lands for a prepared run and for an
 * on-the-spot draw. The fixture builds two faces from one source at one size, so a test can tell
 * them apart only by address. When the GL test context fails to start, the tests are skipped.
 */
#include <gtest/gtest.h>

#include <string>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/assets.hpp"
#include "internal/ui/textcache/textcache.hpp"

namespace hw::textcache {
namespace {

class TextCacheTest : public ::testing::Test {
public:
    void SetUp() override {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        auto bytes = hw::assets::Get("fonts/Go-Mono.ttf");
        auto src = drovik::text::NewFlowTextFaceSource({bytes.data(), bytes.size()});
        ASSERT_TRUE(src.has_value());
        a.Source = b.Source = *src;
        a.Size = b.Size = 16;
    }
    drovik::text::FlowTextFace a, b;
};

TEST_F(TextCacheTest, PrepareStoresWithinLimitsAndKeysOnBytesAndFace) {
    Cache c;
    c.Prepare("", &a);
    // 4097 bytes is one over maxTextBytes and stores nothing; the 4096 bytes below are just
    // accepted.
    c.Prepare(std::string(4097, 'x'), &a);
    EXPECT_EQ(c.Size(), 0u);
    c.Prepare(std::string(4096, 'x'), &a);
    EXPECT_EQ(c.Size(), 1u);
    c.Prepare("WAVE 3", &a);
    c.Prepare("WAVE 3", &a);
    EXPECT_EQ(c.Size(), 2u);
    c.Prepare("WAVE 3", &b);  // same size, other face
    EXPECT_EQ(c.Size(), 3u);

    // The key owns its bytes: a caller that rewrites its buffer keeps the entry.
    std::string buf = "Gold 120";
    c.Prepare(buf, &a);
    auto e = c.Lookup("Gold 120", &a);
    ASSERT_TRUE(e);
    // Index 5 is the 1 of 120, so the buffer now reads Gold 920, a key that was never prepared.
    buf[5] = '9';
    EXPECT_TRUE(c.Lookup("Gold 120", &a));
    EXPECT_FALSE(c.Lookup(buf, &a));
    EXPECT_GT(e->Width, 0);
    EXPECT_EQ(e->Height, drovik::text::Measure("Gold 120", a, 0).second);

    // A reset never frees an entry that is still held for drawing.
    c.Reset();
    EXPECT_EQ(c.Size(), 0u);
    EXPECT_FALSE(e->glyphs.empty());
}

TEST_F(TextCacheTest, FullCacheRefusesUntilReset) {
    Cache c;
    // The strings 0 to 2047 are all different, so they fill the cache exactly to maxEntries.
    for (size_t i = 0; i < maxEntries; i++) c.Prepare(std::to_string(i), &a);
    ASSERT_EQ(c.Size(), maxEntries);
    c.Prepare("late", &a);
    EXPECT_FALSE(c.Lookup("late", &a));
    c.Reset();
    c.Prepare("late", &a);
    EXPECT_TRUE(c.Lookup("late", &a));
}

// The left edge of the drawn ink.
int inkLeft(drovik::Image* img) {
    auto px = drovik::testgl::pixels(img);
    auto [w, h] = img->Size();
    // An image without ink returns its width, one past the last column.
    int left = w;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            // Pixels are four bytes each, row by row; byte 3 is alpha, so even a faint pixel
            // counts as ink.
            if (px[(size_t(y) * w + x) * 4 + 3] > 0) left = std::min(left, x);
        }
    }
    return left;
}

TEST_F(TextCacheTest, EntryAppliesCallerGeometryAfterGlyphPositionsAndIgnoresAlignment) {
    Cache c;
    c.Prepare("H", &a);
    auto e = c.Lookup("H", &a);
    ASSERT_TRUE(e);
    ASSERT_FALSE(e->glyphs.empty());
    const auto& g = e->glyphs[0];
    auto img = drovik::NewImage(128, 96);
    DrawOptions o;
    o.Image.GeoM.Scale(2, 2);
    o.Image.GeoM.Translate(10, 20);
    o.Layout.PrimaryAlign = drovik::text::AlignEnd;  // ignored by a prepared run
    e->Draw(img.get(), o);
    // The scale also acts on the glyph's own offset, which is why g.X is doubled before the 10 is
    // added.
    EXPECT_NEAR(inkLeft(img.get()), 2 * g.X + 10, 2);

    // The on-the-spot draw honours the alignment: the run ends at the origin.
    auto img2 = drovik::NewImage(128, 96);
    DrawOptions r;
    r.Image.GeoM.Translate(100, 20);
    r.Layout.PrimaryAlign = drovik::text::AlignEnd;
    Draw(img2.get(), "H", &a, &r);
    double adv = a.advance("H");
    // End alignment moves the run left by its whole advance, so the ink starts that far before
    // 100.
    EXPECT_NEAR(inkLeft(img2.get()), 100 - adv + g.X, 2);
}

}  // namespace
}  // namespace hw::textcache
