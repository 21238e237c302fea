// The Direct3D 12 driver on the platform's device. Under Wine it goes
// through vkd3d and Vulkan (lavapipe in CI), as far as that goes: the device
// and its transfers may run, shader compiles do not, and each answers with
// its error, never a crash.

#include <gtest/gtest.h>

#include <cstring>

#include "fork/drovik/internal/graphics/shader.hpp"
#include "fork/drovik/internal/graphicsdriver/directx/drawtest_win32.hpp"
#include "fork/drovik/internal/graphicsdriver/directx/graphics12_win32.hpp"

namespace drovik::directx {
namespace {

TEST(Graphics12Start, MakesADeviceOrSaysWhyNot) {
    auto g = newGraphics12(false, false, featureLevel11_0);
    if (!g) {
        const std::string m = g.error().Message();
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the driver's prefix.
        EXPECT_EQ(m.rfind("directx: ", 0), 0u) << m;
        GTEST_SKIP() << "no Direct3D 12 device here: " << m;
    }
    EXPECT_EQ((*g)->MaxImageSize(), 16384);
    EXPECT_TRUE((*g)->NeedsClearingScreen());
    EXPECT_EQ((*g)->ColorSpace(), 1);
    EXPECT_NE(dynamic_cast<gd::WindowSetter*>(g->get()), nullptr);
    EXPECT_NE(dynamic_cast<gd::GPUTimer*>(g->get()), nullptr);
    // The driver does not offer the reset interface, and a caller finds that out by this cast.
    EXPECT_EQ(dynamic_cast<gd::Resetter*>(g->get()), nullptr);
}

class Graphics12 : public ::testing::Test {
protected:
    void SetUp() override {
        auto g = newGraphics12(false, false, featureLevel11_0);
        // A skip in SetUp also keeps the test body from running, so the tests may use driver
        // without a null check.
        if (!g) GTEST_SKIP() << "no Direct3D 12 device: " << g.error().Message();
        driver = std::move(*g);
    }
    std::unique_ptr<gd::Graphics> driver;
};

TEST_F(Graphics12, PixelsRoundTripThroughTheCopyList) {
    ASSERT_TRUE(driver->Begin().has_value());
    // A row of 17 pixels takes 68 bytes, while Direct3D 12 wants rows in a buffer copy aligned to
    // 256. The pixels come back right only if the padding between rows is skipped both ways.
    auto [img, err] = driver->NewImage(17, 300);
    ASSERT_TRUE(err.has_value()) << err.error().Message();
    EXPECT_EQ(img->ID(), 2) << "the start-up probe took the first ID";
    std::vector<std::uint8_t> a(4 * 4 * 4), b(3 * 2 * 4);
    // The first block holds the values 1 to 64 and the second 200 to 223, so pixels that land in
    // the wrong rectangle show up as a mismatch.
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint8_t>(i + 1);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(200 + i);
    // Two rectangles share one staging buffer of their union.
    gd::PixelsArgs w[] = {{a, Rectangle::Rect(0, 0, 4, 4)}, {b, Rectangle::Rect(14, 290, 17, 292)}};
    auto wr = img->WritePixels(w);
    ASSERT_TRUE(wr.has_value()) << wr.error().Message();
    std::vector<std::uint8_t> ra(a.size()), rb(b.size()), corner(4);
    // The third rectangle is the single pixel (16, 291), the last one of the second block, so it
    // must return that block's final four bytes, 220 to 223. It also shows that the rectangles of
    // one read may overlap.
    gd::PixelsArgs r[] = {{ra, Rectangle::Rect(0, 0, 4, 4)},
                          {rb, Rectangle::Rect(14, 290, 17, 292)},
                          {corner, Rectangle::Rect(16, 291, 17, 292)}};
    auto rd = img->ReadPixels(r);
    ASSERT_TRUE(rd.has_value()) << rd.error().Message();
    EXPECT_EQ(ra, a);
    EXPECT_EQ(rb, b);
    EXPECT_EQ(corner, std::vector<std::uint8_t>(b.end() - 4, b.end()));
    ASSERT_TRUE(driver->End(false).has_value());
    img->Dispose();
    auto [next, err2] = driver->NewImage(1, 1);
    ASSERT_TRUE(err2.has_value());
    // The disposed image had ID 2, and its number is not handed out again.
    EXPECT_EQ(next->ID(), 3) << "IDs are never reused";
}

TEST_F(Graphics12, ClearErrorsForMisuse) {
    ASSERT_TRUE(driver->Begin().has_value());
    auto [img, err] = driver->NewImage(16, 16);
    ASSERT_TRUE(err.has_value());
    gd::DstRegion region[] = {{Rectangle::Rect(0, 0, 16, 16), 6}};
    // The shader ID is checked before anything else, so the missing vertices do not matter here.
    // The End below shows that a refused draw leaves the lists usable.
    auto d = driver->DrawTriangles(img->ID(), {}, 0, region, 0, gd::BlendCopy, {}, gd::VertexRun::Full);
    ASSERT_FALSE(d.has_value());
    EXPECT_EQ(d.error().Message(), "directx: shader ID is invalid");
    ASSERT_TRUE(driver->End(false).has_value());

    // No window was set, so the swap chain cannot be made and the call must say so.
    auto [screen, serr] = driver->NewScreenFramebufferImage(64, 48);
    ASSERT_FALSE(serr.has_value());
    EXPECT_EQ(serr.error().Message(), "directx: the window handle is not initialized yet");
}

TEST_F(Graphics12, UploadPoolsStayForReuseUntilAFrameUsesSixteen) {
    // The pools are not part of the gd::Graphics interface, so the test looks at the driver type
    // itself.
    auto* g = dynamic_cast<graphics12*>(driver.get());
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(driver->Begin().has_value());
    const std::vector<float> ten(120);
    const std::vector<std::uint32_t> six(6);
    // Fifteen batches stay one short of the limit. Each has 120 floats, or 480 bytes, which round
    // up to a 512-byte buffer.
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(driver->SetVertices(ten, {}, six).has_value());
    ASSERT_TRUE(driver->End(false).has_value());
    // Without a swap chain the frame index stays 0, so the slots are found in the first pool.
    auto& pool = g->vertices[0];
    ASSERT_EQ(pool.size(), 15u) << "an End without presentation keeps the frame's slots";
    for (const auto& s : pool.used()) {
        EXPECT_NE(s.value, nullptr);
        EXPECT_EQ(s.sizeInBytes, 512u);  // 480 bytes of vertices
    }
    ASSERT_TRUE(driver->Begin().has_value());
    // Neither Begin nor the earlier End has rewound the pool, so this batch takes the sixteenth
    // slot. The End after it then waits for the GPU and releases the buffers.
    ASSERT_TRUE(driver->SetVertices(ten, {}, six).has_value());
    ASSERT_TRUE(driver->End(false).has_value());
    EXPECT_EQ(pool.size(), 0u);
    // all() still lists the slots after the rewind, which is how the test can see that their
    // buffers are gone and not just unused.
    for (const auto& s : pool.all()) EXPECT_EQ(s.value, nullptr) << "the sixteenth slot drops the pool";

    ASSERT_TRUE(driver->Begin().has_value());
    ASSERT_TRUE(driver->SetVertices(ten, {}, six).has_value());
    // 1200 floats are 4800 bytes and round up to 8192, while six indices are 24 bytes and round up
    // to 32.
    ASSERT_TRUE(driver->SetVertices(std::vector<float>(1200), {}, six).has_value());
    EXPECT_EQ(pool.back().sizeInBytes, 8192u);
    EXPECT_EQ(g->indices[0].back().sizeInBytes, 32u);
    ASSERT_TRUE(driver->End(false).has_value());
}

TEST_F(Graphics12, SwapChainPresentsAndResizesAtThePresent) {
    auto* g = dynamic_cast<graphics12*>(driver.get());
    // STATIC is a window class that Windows provides, so none has to be registered. The window is
    // not shown.
    HWND w = CreateWindowExW(0, L"STATIC", L"directx 12 test", WS_OVERLAPPEDWINDOW, 0, 0, 64, 48, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(w, nullptr);
    dynamic_cast<gd::WindowSetter*>(driver.get())->SetWindow(w);
    auto [screen, err] = driver->NewScreenFramebufferImage(64, 48);
    if (!err) {
        DestroyWindow(w);
        // Wine's DXGI over Vulkan may have no surface for the window.
        EXPECT_EQ(err.error().Message().rfind("directx: ", 0), 0u) << err.error().Message();
        GTEST_SKIP() << "no Direct3D 12 swap chain here: " << err.error().Message();
    }
    // The swap chain picks its first buffer, so the index is read here and not taken to be 0.
    const int first = g->frameIndex;
    ASSERT_TRUE(driver->Begin().has_value());
    auto e = driver->End(true);
    ASSERT_TRUE(e.has_value()) << e.error().Message();
    // A higher count would mean that End had also drained the queue, which a present with few
    // batches and no resize must not do.
    EXPECT_EQ(g->fenceValues[first], 1u) << "the first present signals its frame's fence once";
    EXPECT_NE(g->frameIndex, first);

    // A second screen image keeps the old size until the next present resizes the chain.
    auto [again, err2] = driver->NewScreenFramebufferImage(80, 60);
    ASSERT_TRUE(err2.has_value()) << err2.error().Message();
    auto* img = dynamic_cast<image12*>(again);
    // The swap chain still has its old buffers at this point, so an image that claimed 80 by 60
    // already would not match them.
    EXPECT_EQ(std::pair(img->width, img->height), std::pair(64, 48));
    EXPECT_EQ(g->newScreenWidth, 80);
    ASSERT_TRUE(driver->Begin().has_value());
    e = driver->End(true);
    ASSERT_TRUE(e.has_value()) << e.error().Message();
    EXPECT_EQ(std::pair(img->width, img->height), std::pair(80, 60));
    // A zero width shows that the resize was taken off the list and will not run again at the next
    // present.
    EXPECT_EQ(g->newScreenWidth, 0);
    std::vector<std::uint8_t> px(4);
    gd::PixelsArgs r[] = {{px, Rectangle::Rect(0, 0, 1, 1)}};
    auto rd = again->ReadPixels(r);
    ASSERT_FALSE(rd.has_value());
    EXPECT_EQ(rd.error().Message(), "directx: Pixels cannot be called on the screen");
    DestroyWindow(w);
}

TEST_F(Graphics12, ShaderCompilesOrFailsWithTheCompilersError) {
    auto prog = graphics::CompileShader(drawtest::colorShader);
    ASSERT_TRUE(prog.has_value()) << prog.error().Message();
    auto [shader, serr] = driver->NewShader(*prog);
    // Without a working compiler the test ends here as passed, not skipped, since the error itself
    // is what it checks in that case.
    if (!compilerProbe()) {
        // Wine's compiler: the error names the compile, nothing is registered.
        ASSERT_FALSE(serr.has_value());
        EXPECT_EQ(serr.error().Message().rfind("directx: ", 0), 0u) << serr.error().Message();
        return;
    }
    ASSERT_TRUE(serr.has_value()) << serr.error().Message();
    auto [dst, derr] = driver->NewImage(16, 16);
    ASSERT_TRUE(derr.has_value());
    ASSERT_TRUE(driver->Begin().has_value());
    // A full-image quad of opaque red, then a scissored half-transparent
    // green one over x >= 8 from the short run.
    std::vector<float> v;
    std::vector<std::uint32_t> idx;
    drawtest::quad(v, idx, 0, 0, 16, 16, 1, 0, 0, 1);
    drawtest::quad(v, idx, 0, 0, 16, 16, 0, 0.5f, 0, 0.5f);
    const std::vector<float> part = drawtest::shortRun(v, idx, 1);
    ASSERT_TRUE(driver->SetVertices(v, part, idx).has_value());
    const std::vector<std::uint32_t> uniforms = drawtest::uniforms16();
    gd::DstRegion all[] = {{Rectangle::Rect(0, 0, 16, 16), 6}};
    // The second draw is cut to x from 8 to 15, so (7, 3) keeps the first colour and (8, 3) gets
    // the blend.
    gd::DstRegion cut[] = {{Rectangle::Rect(8, 0, 16, 16), 6}};
    ASSERT_TRUE(driver->DrawTriangles(dst->ID(), {}, shader->ID(), all, 0, gd::BlendCopy, uniforms,
                                      gd::VertexRun::Full)
                    .has_value());
    // The index offset of 6 passes over the first quad's six indices. The short run makes the
    // driver start the vertex buffer view at shortBase, which is where those indices count from.
    ASSERT_TRUE(driver->DrawTriangles(dst->ID(), {}, shader->ID(), cut, 6, gd::BlendSourceOver, uniforms,
                                      gd::VertexRun::Short)
                    .has_value());
    ASSERT_TRUE(driver->End(false).has_value());
    std::vector<std::uint8_t> px(16 * 16 * 4);
    gd::PixelsArgs r[] = {{px, Rectangle::Rect(0, 0, 16, 16)}};
    ASSERT_TRUE(dst->ReadPixels(r).has_value());
    // Four bytes per pixel and 16 pixels per row put (8, 3) at byte (3 * 16 + 8) * 4 = 224.
    auto at = [&](int x, int y) { return std::vector<int>(px.begin() + (y * 16 + x) * 4, px.begin() + (y * 16 + x) * 4 + 4); };
    EXPECT_EQ(at(7, 3), (std::vector<int>{255, 0, 0, 255}));
    auto g = at(8, 3);
    // Source-over with premultiplied colour keeps half of the red, 1 * (1 - 0.5), and adds 0.5 of
    // green, so both come to about 127.5. The tolerance of 2 allows for rounding.
    EXPECT_NEAR(g[0], 128, 2);
    EXPECT_NEAR(g[1], 128, 2);
    shader->Dispose();
}

}  // namespace
}  // namespace drovik::directx
