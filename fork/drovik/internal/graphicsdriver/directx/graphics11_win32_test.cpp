// The Direct3D 11 driver on the platform's device (Wine's d3d11 over
// OpenGL on Xvfb in CI): pixel transfers and draws into off-screen images.

#include <gtest/gtest.h>

#include <cstring>

#include "fork/drovik/internal/graphics/shader.hpp"
#include "fork/drovik/internal/graphicsdriver/directx/api_win32.hpp"
#include "fork/drovik/internal/graphicsdriver/directx/drawtest_win32.hpp"

namespace drovik::directx {
namespace {

// Checks pixel transfers, scissored and blended draws, and the delayed swap chain resize against a
// real Direct3D 11 device. SetUp makes a fresh driver for each test, so image IDs start again at
// 1, and skips the test if there is no device. The tests go through the gd interfaces: they upload
// or draw, then read pixels back and compare them.
class Graphics11 : public ::testing::Test {
protected:
    void SetUp() override {
        auto g = newGraphics11(false, false);
        if (!g) GTEST_SKIP() << "no Direct3D 11 device: " << g.error().Message();
        driver = std::move(*g);
    }
    std::unique_ptr<gd::Graphics> driver;
};

TEST_F(Graphics11, PixelsRoundTrip) {
    // Direct3D 11 allows textures of 16384 pixels a side at feature level 11_0 and of 8192 at 10_0
    // and 10_1.
    EXPECT_TRUE(driver->MaxImageSize() == 8192 || driver->MaxImageSize() == 16384) << driver->MaxImageSize();
    auto [img, err] = driver->NewImage(17, 300);
    ASSERT_TRUE(err.has_value()) << err.error().Message();
    EXPECT_EQ(img->ID(), 1);
    std::vector<std::uint8_t> in(3 * 2 * 4);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(10 + i);
    // The region touches the image's right edge at x = 17 and lies far down, so mixed-up axes or a
    // wrong row pitch would show.
    gd::PixelsArgs w[] = {{in, Rectangle::Rect(14, 290, 17, 292)}};
    ASSERT_TRUE(img->WritePixels(w).has_value());
    std::vector<std::uint8_t> whole(3 * 2 * 4), corner(4);
    // Both regions go through one staging copy. The second is the last pixel of the first, so it
    // must get the last four bytes, 30 to 33.
    gd::PixelsArgs r[] = {{whole, Rectangle::Rect(14, 290, 17, 292)}, {corner, Rectangle::Rect(16, 291, 17, 292)}};
    auto read = img->ReadPixels(r);
    ASSERT_TRUE(read.has_value()) << read.error().Message();
    EXPECT_EQ(whole, in);
    EXPECT_EQ(corner, std::vector<std::uint8_t>(in.end() - 4, in.end()));
    img->Dispose();
    auto [next, err2] = driver->NewImage(1, 1);
    ASSERT_TRUE(err2.has_value());
    // The first image is disposed of, yet its ID is not used again.
    EXPECT_EQ(next->ID(), 2);
}

TEST_F(Graphics11, DrawsQuadsWithScissorAndBlend) {
    auto prog = graphics::CompileShader(drawtest::colorShader);
    ASSERT_TRUE(prog.has_value()) << prog.error().Message();
    if (!compilerProbe()) GTEST_SKIP() << "the platform's HLSL compiler cannot compile engine shaders";
    auto [shader, serr] = driver->NewShader(*prog);
    ASSERT_TRUE(serr.has_value()) << serr.error().Message();
    auto [dst, derr] = driver->NewImage(16, 16);
    ASSERT_TRUE(derr.has_value());

    // A full-image quad that clears, then a red quad at (2, 2)-(6, 4) and a
    // half-transparent green one over it, drawn through two scissored
    // regions of which the second cuts it to x >= 5. The coloured quads
    // come from the short run.
    std::vector<float> v;
    // shortRun leaves the first quad's 48 floats in v and returns the other two quads as 64, 8 for
    // each vertex. Their indices drop by 4, so the red quad's 4 to 7 become 0 to 3.
    std::vector<std::uint32_t> idx;
    drawtest::quad(v, idx, 0, 0, 16, 16, 0, 0, 0, 0);
    drawtest::quad(v, idx, 2, 2, 6, 4, 1, 0, 0, 1);
    drawtest::quad(v, idx, 2, 2, 6, 4, 0, 0.5f, 0, 0.5f);
    const std::vector<float> part = drawtest::shortRun(v, idx, 1);
    ASSERT_TRUE(driver->SetVertices(v, part, idx).has_value());
    const std::vector<std::uint32_t> uniforms = drawtest::uniforms16();
    const std::array<gd::ImageID, 4> none{};
    gd::DstRegion all[] = {{Rectangle::Rect(0, 0, 16, 16), 6}};
    gd::DstRegion copy[] = {{Rectangle::Rect(0, 0, 16, 16), 6}};
    gd::DstRegion cut[] = {{Rectangle::Rect(5, 0, 16, 16), 6}};
    const auto full = gd::VertexRun::Full, part8 = gd::VertexRun::Short;
    // A new image has undefined pixels, so the first quad clears it by copying transparent black.
    // The three draws start at indices 0, 6 and 12, since a quad has six.
    ASSERT_TRUE(driver->DrawTriangles(dst->ID(), none, shader->ID(), all, 0, gd::BlendCopy, uniforms, full));
    ASSERT_TRUE(driver->DrawTriangles(dst->ID(), none, shader->ID(), copy, 6, gd::BlendCopy, uniforms, part8));
    ASSERT_TRUE(driver->DrawTriangles(dst->ID(), none, shader->ID(), cut, 12, gd::BlendSourceOver, uniforms, part8));
    ASSERT_TRUE(driver->End(false).has_value());

    std::vector<std::uint8_t> px(16 * 16 * 4);
    gd::PixelsArgs r[] = {{px, Rectangle::Rect(0, 0, 16, 16)}};
    auto read = dst->ReadPixels(r);
    ASSERT_TRUE(read.has_value()) << read.error().Message();
    auto at = [&](int x, int y) {
        const std::uint8_t* p = &px[(y * 16 + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // The tolerance covers rounding: 0.5 * 255 is 127.5, which can come out as 127 or 128.
    auto within2 = [](std::array<int, 4> got, std::array<int, 4> want) {
        for (int i = 0; i < 4; ++i)
            if (std::abs(got[i] - want[i]) > 2) return false;
        return true;
    };
    EXPECT_TRUE(within2(at(1, 1), {0, 0, 0, 0}));
    EXPECT_TRUE(within2(at(2, 2), {255, 0, 0, 255}));   // top left of the red quad: row 0 is y = 0
    EXPECT_TRUE(within2(at(4, 3), {255, 0, 0, 255}));   // left of the scissor
    // The green is premultiplied. Red keeps 1 * (1 - 0.5) = 0.5, green adds 0.5, and alpha is 0.5
    // + 1 * (1 - 0.5) = 1.
    EXPECT_TRUE(within2(at(5, 3), {128, 128, 0, 255}));  // green over red
    // The quad ends before x = 6 and y = 4, so these two pixels lie just outside its right and
    // bottom edges.
    EXPECT_TRUE(within2(at(6, 3), {0, 0, 0, 0}));
    EXPECT_TRUE(within2(at(3, 4), {0, 0, 0, 0}));
    shader->Dispose();
}

TEST_F(Graphics11, SwapChainPresentsAndResizesAtThePresent) {
    HWND w = CreateWindowExW(0, L"STATIC", L"directx test", WS_OVERLAPPEDWINDOW, 0, 0, 64, 48, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(w, nullptr);
    // The window is set through a separate interface and must be known before the first screen
    // image creates the swap chain.
    auto* setter = dynamic_cast<gd::WindowSetter*>(driver.get());
    ASSERT_NE(setter, nullptr);
    setter->SetWindow(w);
    auto [screen, err] = driver->NewScreenFramebufferImage(64, 48);
    ASSERT_TRUE(err.has_value()) << err.error().Message();
    auto e = driver->End(true);
    ASSERT_TRUE(e.has_value()) << e.error().Message();
    EXPECT_EQ(*swapChainSize11(*driver), std::pair(64, 48));
    // A second screen image waits for the next present to resize the chain
    // to the size it asked for.
    auto [again, err2] = driver->NewScreenFramebufferImage(80, 60);
    ASSERT_TRUE(err2.has_value()) << err2.error().Message();
    // The first screen image had ID 1 and was destroyed by the second call, so screen may no
    // longer be dereferenced.
    EXPECT_EQ(again->ID(), screen == nullptr ? 0 : 2);
    EXPECT_EQ(*swapChainSize11(*driver), std::pair(64, 48));
    e = driver->End(true);
    EXPECT_TRUE(e.has_value()) << e.error().Message();
    // The chain changes only after this present, although 80 x 60 was asked for before it.
    EXPECT_EQ(*swapChainSize11(*driver), std::pair(80, 60));
    std::vector<std::uint8_t> px(4);
    gd::PixelsArgs r[] = {{px, Rectangle::Rect(0, 0, 1, 1)}};
    // End has put the resized chain's buffer into the same image object, so again is still valid
    // and can be read.
    e = again->ReadPixels(r);
    EXPECT_TRUE(e.has_value()) << e.error().Message();
    DestroyWindow(w);
}

}  // namespace
}  // namespace drovik::directx
