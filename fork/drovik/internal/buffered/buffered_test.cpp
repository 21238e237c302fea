/*
 * Tests the pixel layer against a driver that records its calls: batching of dots, reads outside a
 * frame, region writes over waiting dots, and the length check. The fixture sets up the atlas and
 * the white image once, and frame() wraps work in a full atlas frame.
 */
#include <gtest/gtest.h>

#include "fork/drovik/internal/buffered/buffered.hpp"
#include "fork/drovik/internal/graphicsdriver/recorddriver/recorddriver.hpp"

namespace drovik::buffered {
namespace {

// Ignores the source text and hands back a ready-made program, so the tests need no real shader
// compiler.
hw::Result<std::shared_ptr<shaderir::Program>> fakeCompile(std::string_view) {
    auto p = std::make_shared<shaderir::Program>();
    for (int i = 0; i < 7; ++i) p->UniformNames.push_back("r");
    p->Unit = shaderir::UnitPixels;
    p->uniformFactors = std::vector<std::uint32_t>(46, 1);
    p->allUniformsReachable = true;
    return p;
}

class BufferedTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        atlas::Init(fakeCompile, "n", "l");
        Init();
    }
    // A failed ASSERT only leaves this helper: f is skipped if the frame can't begin, but the
    // calling test carries on.
    void frame(const std::function<void()>& f) {
        ASSERT_TRUE(atlas::BeginFrame(&g));
        f();
        ASSERT_TRUE(atlas::EndFrame(&g));
        ASSERT_TRUE(atlas::SwapBuffers(&g));
    }
    // Shared by the whole suite, so recorded calls pile up across tests until one clears them.
    static inline recorddriver::Graphics g;
};

TEST_F(BufferedTest, DotsAreDrawnAsOneBatch) {
    Image src(8, 8, atlas::ImageTypeRegular), dst(8, 8, atlas::ImageTypeRegular);
    const std::uint8_t red[4] = {255, 0, 0, 255};
    for (int i = 0; i < 3; ++i) src.WritePixels(red, Rectangle::Rect(i, 0, i + 1, 1));
    EXPECT_EQ(src.PendingDots(), 3u);
    std::uint8_t got[4] = {};
    auto [ok, err] = src.ReadPixels(&g, got, Rectangle::Rect(1, 0, 2, 1));
    EXPECT_TRUE(ok);  // answered from the pending dot, no GPU read
    EXPECT_EQ(got[0], 255);
    // Drops what was recorded so far, so that the search below sees only this frame.
    g.Calls.clear();
    frame([&] {
        std::array<float, 48> v{};
        dst.DrawTriangles({&src, nullptr, nullptr, nullptr}, v, graphics::QuadIndices, gd::BlendSourceOver,
                          Rectangle::Rect(0, 0, 8, 8), {Rectangle::Rect(0, 0, 8, 8), {}, {}, {}},
                          atlas::NearestShader(), {});
    });
    // Using src as a source was enough to flush its dots.
    EXPECT_EQ(src.PendingDots(), 0u);
    bool sawDots = false;
    // Three dots at six indices each give 18, and the copy blend tells their batch from the test's
    // own source-over draw.
    for (auto& c : g.Calls)
        if (c.find(":18]") != std::string::npos && c.find("blend=copy") != std::string::npos) sawDots = true;
    EXPECT_TRUE(sawDots);
}

TEST_F(BufferedTest, ReadOutsideFrameKeepsNoCopy) {
    Image img(4, 4, atlas::ImageTypeRegular);
    std::vector<std::uint8_t> out(64);
    auto [ok, err] = img.ReadPixels(&g, out, Rectangle::Rect(0, 0, 4, 4));
    // Not ready, yet no error: ok is false while the result is a success, and nothing is kept as a
    // copy.
    EXPECT_FALSE(ok);
    EXPECT_TRUE(err);
    EXPECT_FALSE(img.HasCopy());
}

TEST_F(BufferedTest, RegionWriteDeletesDotsInside) {
    Image img(8, 8, atlas::ImageTypeRegular);
    const std::uint8_t c[4] = {1, 2, 3, 4};
    // (1, 1) falls inside the 4x4 block written below and is discarded, while (6, 6) lies outside
    // and stays as the one pending dot.
    img.WritePixels(c, Rectangle::Rect(1, 1, 2, 2));
    img.WritePixels(c, Rectangle::Rect(6, 6, 7, 7));
    std::vector<std::uint8_t> block(4 * 4 * 4, 9);
    frame([&] { img.WritePixels(block, Rectangle::Rect(0, 0, 4, 4)); });
    EXPECT_EQ(img.PendingDots(), 1u);
}

// A 4x4 region needs 4 * 4 * 4 = 64 bytes, so 63 is one short. The pattern is a regular
// expression, hence the escaped parentheses.
TEST(BufferedDeath, WrongLength) {
    Image img(4, 4, atlas::ImageTypeRegular);
    std::vector<std::uint8_t> px(63);
    EXPECT_DEATH(img.WritePixels(px, Rectangle::Rect(0, 0, 4, 4)), "buffered: len\\(pix\\) was 63 but must be 64");
}

}  // namespace
}  // namespace drovik::buffered
