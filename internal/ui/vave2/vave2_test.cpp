/*
 * Checks which texts count as numbers, how sizes map to faces, and that widths, glyph sets and
 * drawing follow from the advance table. The first two tests need no fixture; the others start the
 * GL stack and install a layout scale that a test may change midway.
 */
#include <gtest/gtest.h>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/ui/vave2/vave2.hpp"

namespace hw::vave2 {
namespace {

class Vave2Test : public ::testing::Test {
public:
    void SetUp() override {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        scale = 1;
        shapes::SetLayoutScaleSource(&scale);
    }
    void TearDown() override { shapes::SetLayoutScaleSource(nullptr); }
    double scale = 1;
};

TEST(Vave2, NumericTexts) {
    struct Case {
        const char* text;
        bool numeric;
    } cases[] = {{"12.5K", true}, {"+25%", true}, {"-3", true},  {"1.2M", true}, {"K", false},
                 {"-", false},    {"%", false},   {"", false},   {"1 000", false}, {"x2", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isNumericDisplay(c.text), c.numeric);
    }
}

TEST(Vave2, FaceIndices) {
    EXPECT_EQ(faceIndex(0), 1);  // the smallest face is 0.5 px
    EXPECT_EQ(faceIndex(-4), 1);
    EXPECT_EQ(faceIndex(17.3), 35);
    EXPECT_EQ(faceIndex(1500), 2048);
    // 1500 would be index 3000; it is held at 2048, the 1024 px face.
    EXPECT_EQ(getFace(1500)->Size, 1024);
}

TEST_F(Vave2Test, NumericWidthIsTheSumOfFixedPointAdvances) {
    for (double L : {1.0, 1.5}) {
        scale = L;
        auto* face = getFace(23 * L);
        auto adv = numericDisplayAdvances(face);
        int64_t sum = 0;
        for (char c : std::string_view("12.5K")) sum += adv[numericSet.find(c)];
        EXPECT_DOUBLE_EQ(MeasureDisplay("12.5K", 23), double(sum) / 64 / L);
        // The same characters in another order measure the same, since each adds its own whole
        // 1/64 px advance whatever its neighbours.
        EXPECT_DOUBLE_EQ(MeasureDisplay("K5.21", 23), MeasureDisplay("12.5K", 23));
    }
}

TEST_F(Vave2Test, GlyphSetsCoverEveryPhaseAndRecycleTheLeastRecentlyUsed) {
    // Every pen position a number can reach has its pre-rasterised glyph.
    auto* face = getFace(21.5);
    numericDisplayFace* set = numericDisplayRaster(face);
    int64_t pen = 0;
    for (char c : std::string_view("1234567890+-.%KMB1234567890")) {
        int k = int(numericSet.find(c));
        // The images of '.' and '-' are not checked, but their advances still move the pen.
        if (c != '.' && c != '-') {
            EXPECT_TRUE(set->glyphs[k][pen % 64].image) << c << " at " << pen;
        }
        pen += set->advance[k];
    }
    // 33 sizes in turn push the first set out; drawing it again rebuilds it.
    for (int i = 0; i < 33; i++) numericDisplayRaster(getFace(10 + i));
    // The loop asks for sizes 10 to 42, one more than the pool's 32 sets, so size 10 must be
    // acquired afresh; its bucket is 10 * 2.
    numericDisplayFace* again = numericDisplayRaster(getFace(10));
    EXPECT_EQ(again->bucket, 20);
}

TEST_F(Vave2Test, DrawsNumbersAndTextAndNothingForAZeroVisualScale) {
    auto img = drovik::NewImage(200, 60);
    DrawDisplayScaled(img.get(), "123", RGBA{255, 255, 255, 255}, 4, 4, 20, 0);
    auto px = drovik::testgl::pixels(img.get());
    // A zero scale returns before drawing, so every byte stays 0.
    EXPECT_EQ(std::count(px.begin(), px.end(), 0), long(px.size()));
    DrawDisplay(img.get(), "123", RGBA{255, 255, 255, 255}, 4, 4, 20);
    // W, A, V and E are outside numericSet, so this takes the text route beside the numeric one
    // above.
    DrawDisplay(img.get(), "WAVE", RGBA{255, 255, 255, 255}, 80, 4, 20);
    px = drovik::testgl::pixels(img.get());
    int inked = 0;
    for (size_t i = 3; i < px.size(); i += 4) inked += px[i] > 100;
    EXPECT_GT(inked, 100);
}

}  // namespace
}  // namespace hw::vave2
