#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/graphics/vertex.hpp"
#include "fork/drovik/internal/graphicsdriver/recorddriver/recorddriver.hpp"
#include "fork/drovik/internal/graphicsmem/graphicsmem.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/core/testing/log_capture.hpp"

namespace drovik::atlas {
namespace {

namespace rd = recorddriver;
using shaderir::BasicType;

// A stand-in compiler: every program has the seven reserved uniforms, in
// pixel unit, and like the unsafe-address image shaders reads no regions.
hw::Result<std::shared_ptr<shaderir::Program>> fakeCompile(std::string_view) {
    auto p = std::make_shared<shaderir::Program>();
    auto v2 = shaderir::MakeType(BasicType::Vec2);
    p->UniformNames = {"__imageDstTextureSize", "__imageSrcTextureSizes", "__imageDstRegionOrigin",
                       "__imageDstRegionSize", "__imageSrcRegionOrigins", "__imageSrcRegionSizes",
                       "__projectionMatrix"};
    p->Uniforms = {v2, shaderir::MakeArray(v2, 4), v2, v2, shaderir::MakeArray(v2, 4), shaderir::MakeArray(v2, 4),
                   shaderir::MakeType(BasicType::Mat4)};
    p->Unit = shaderir::UnitPixels;
    std::vector<std::uint32_t> f(46, 1);
    for (int i = 10; i < 30; ++i) f[i] = 0;
    p->uniformFactors = f;
    p->allUniformsReachable = false;
    return p;
}

class AtlasTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { Init(fakeCompile, "nearest", "linear"); }
    void SetUp() override {
        // The driver set-up happens once per process, at the first frame.
        static rd::Graphics* shared = new rd::Graphics();
        g = shared;
        static bool first = true;
        if (first) {
            first = false;
            ASSERT_TRUE(BeginFrame(g));
            ASSERT_TRUE(EndFrame(g));
            ASSERT_TRUE(SwapBuffers(g));
        }
        g->Calls.clear();
        g->Record = true;
    }
    void frame(const std::function<void()>& f) {
        ASSERT_TRUE(BeginFrame(g));
        f();
        ASSERT_TRUE(EndFrame(g));
        ASSERT_TRUE(SwapBuffers(g));
    }
    void quad(Image& dst, Image* src, float w, float h, float x = 0, float y = 0) {
        std::array<float, 48> v{};
        graphics::QuadVerticesFromDstAndSrc(v, x, y, x + w, y + h, 0, 0, w, h, 1, 1, 1, 1);
        dst.DrawTriangles({src, nullptr, nullptr, nullptr}, v, graphics::QuadIndices, gd::BlendSourceOver,
                          Rectangle::Rect(0, 0, dst.Width(), dst.Height()),
                          {src ? Rectangle::Rect(0, 0, src->Width(), src->Height()) : Rectangle{}, {}, {}, {}},
                          NearestShader(), {});
        lastVertices = v;
    }
    rd::Graphics* g = nullptr;
    std::array<float, 48> lastVertices{};
};

TEST_F(AtlasTest, FirstDrawMakesDestinationPage) {
    auto before = BackendCount();
    Image dst(100, 50, ImageTypeRegular);
    Image src(8, 8, ImageTypeRegular);
    frame([&] { quad(dst, &src, 8, 8); });
    EXPECT_EQ(BackendCount(), before + 2);
    EXPECT_EQ(dst.PaddedRegion(), Rectangle::Rect(0, 0, 101, 51));
    EXPECT_EQ(dst.Texture()->InternalSize(), (std::pair<int, int>{128, 64}));
    // The source of a draw onto a regular image goes to a source page.
    EXPECT_TRUE(src.IsOnSourceBackend());
    EXPECT_FALSE(dst.IsOnSourceBackend());
    EXPECT_EQ(lastVertices[0], 0);
    EXPECT_EQ(lastVertices[1], 0);
    std::vector<std::string> want = {
        "NewImage(1024, 1024) -> " + std::to_string(src.Texture()->ID()),
    };
    bool sawDraw = false;
    for (const auto& c : g->Calls)
        if (c.find("regions=[(0,0)-(100,50):6]") != std::string::npos && c.find("blend=source-over") != std::string::npos)
            sawDraw = true;
    EXPECT_TRUE(sawDraw);
}

TEST_F(AtlasTest, WrittenImageLandsOnSourcePageWithPadding) {
    Image img(3, 2, ImageTypeRegular);
    std::vector<std::uint8_t> px(3 * 2 * 4, 200);
    frame([&] { img.WritePixels(px, Rectangle::Rect(0, 0, 3, 2)); });
    EXPECT_TRUE(img.IsOnSourceBackend());
    // The upload is buffered until the texture is next used; a read sends it.
    std::vector<std::uint8_t> one(4);
    frame([&] { EXPECT_TRUE(img.ReadPixels(g, one, Rectangle::Rect(0, 0, 1, 1)).first); });
    EXPECT_EQ(one[0], 200);
    auto r = img.PaddedRegion();
    EXPECT_EQ(r.Dx(), 4);
    EXPECT_EQ(r.Dy(), 3);
    std::string want = "WritePixels(" + std::to_string(img.Texture()->DriverImage()->ID()) + ", " + r.String() + ")";
    EXPECT_NE(std::find(g->Calls.begin(), g->Calls.end(), want), g->Calls.end());
    // The padding column and row are zeros.
    auto* di = g->FindImage(img.Texture()->DriverImage()->ID());
    ASSERT_NE(di, nullptr);
    auto at = [&](int x, int y) { return di->pixels[(static_cast<size_t>(y + r.Min.Y) * di->width + x + r.Min.X) * 4]; };
    EXPECT_EQ(at(0, 0), 200);
    EXPECT_EQ(at(3, 0), 0);
    EXPECT_EQ(at(0, 2), 0);
}

TEST_F(AtlasTest, ReadPixels) {
    Image never(4, 4, ImageTypeRegular);
    std::vector<std::uint8_t> out(4, 7);
    auto [done, err] = never.ReadPixels(g, out, Rectangle::Rect(0, 0, 1, 1));
    EXPECT_FALSE(done);
    EXPECT_EQ(out[0], 7);
    frame([&] {
        auto [d2, e2] = never.ReadPixels(g, out, Rectangle::Rect(0, 0, 1, 1));
        EXPECT_TRUE(d2);
        EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 0, 0, 0}));
    });
    Image img(2, 2, ImageTypeRegular);
    std::vector<std::uint8_t> px = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    frame([&] {
        img.WritePixels(px, Rectangle::Rect(0, 0, 2, 2));
        std::vector<std::uint8_t> one(4);
        auto [d3, e3] = img.ReadPixels(g, one, Rectangle::Rect(1, 1, 2, 2));
        EXPECT_TRUE(d3);
        EXPECT_EQ(one, (std::vector<std::uint8_t>{13, 14, 15, 16}));
    });
}

TEST_F(AtlasTest, IsolationMovesDestinationOffSourcePage) {
    Image a(10, 10, ImageTypeRegular), b(10, 10, ImageTypeRegular);
    Image screen(64, 64, ImageTypeScreen);
    // Both go to destination pages as sources of a draw onto the screen.
    frame([&] {
        quad(screen, &a, 10, 10);
        quad(screen, &b, 10, 10);
    });
    ASSERT_FALSE(a.IsOnSourceBackend());
    auto* pageBefore = a.Texture();
    ASSERT_EQ(pageBefore, b.Texture());
    frame([&] { quad(a, &b, 10, 10); });
    EXPECT_NE(a.Texture(), b.Texture());
    Image own(8, 8, ImageTypeUnmanaged);
    frame([&] { quad(own, nullptr, 8, 8); });
    EXPECT_DEATH(frame([&] { quad(own, &own, 8, 8); }), "atlas: Image.DrawTriangles: source must be different from the receiver");
}

TEST_F(AtlasTest, DeallocateOutsideFrameRunsAtNextFrame) {
    frame([] {});  // releases of earlier tests' images
    auto before = BackendCount();
    auto mem0 = TotalGPUImageMemoryUsageInBytes();
    {
        Image own(20, 20, ImageTypeUnmanaged);
        frame([&] { quad(own, nullptr, 4, 4); });
        EXPECT_EQ(BackendCount(), before + 1);
        EXPECT_EQ(TotalGPUImageMemoryUsageInBytes(), mem0 + 32 * 32 * 4);
        own.Deallocate();
        EXPECT_EQ(BackendCount(), before + 1);
        frame([] {});
        EXPECT_EQ(BackendCount(), before);
        EXPECT_EQ(TotalGPUImageMemoryUsageInBytes(), mem0);
    }
    {
        // Dropping an allocated image releases it at the next frame start.
        auto img = std::make_unique<Image>(20, 20, ImageTypeUnmanaged);
        frame([&] { quad(*img, nullptr, 4, 4); });
        img.reset();
        frame([] {});
        EXPECT_EQ(BackendCount(), before);
    }
}

// A release queued outside a frame acts on the allocation the image has when
// it runs: a draw queued before it that moves the image off a shared page
// leaves nothing held.
TEST_F(AtlasTest, DeallocateOutsideAFrameFollowsAnEarlierMove) {
    Image a(10, 10, ImageTypeRegular), b(10, 10, ImageTypeRegular);
    Image screen(64, 64, ImageTypeScreen);
    frame([&] {
        quad(screen, &a, 10, 10);
        quad(screen, &b, 10, 10);
    });
    ASSERT_EQ(a.Texture(), b.Texture());
    quad(a, &b, 10, 10);  // queued: at the next frame it moves a off b's page
    a.Deallocate();
    frame([] {});
    EXPECT_FALSE(a.IsAllocated());
    EXPECT_TRUE(b.IsAllocated());
}

// Released outside a frame, a shader goes after the draws queued before the
// release: they do not leave it a fresh internal shader.
TEST_F(AtlasTest, ShaderDeallocatedOutsideAFrameGoesAfterEarlierDraws) {
    Image dst(16, 16, ImageTypeRegular);
    Shader shader(*fakeCompile(""), "late");
    std::array<float, 48> v{};
    graphics::QuadVerticesFromDstAndSrc(v, 0, 0, 4, 4, 0, 0, 4, 4, 1, 1, 1, 1);
    dst.DrawTriangles({}, v, graphics::QuadIndices, gd::BlendSourceOver, Rectangle::Rect(0, 0, 16, 16), {}, &shader,
                      {});
    shader.Deallocate();
    frame([] {});
    EXPECT_FALSE(shader.HasInternalShader());
}

TEST_F(AtlasTest, ShaderDeallocatedOutsideAFrameMayGoBeforeIt) {
    Image dst(16, 16, ImageTypeRegular);
    // Storage of the test's own, so that what is left of the shader after it
    // is destroyed can be overwritten: nothing may read it again.
    alignas(Shader) unsigned char storage[sizeof(Shader)];
    auto* shader = new (storage) Shader(*fakeCompile(""), "dropped");
    std::array<float, 48> v{};
    graphics::QuadVerticesFromDstAndSrc(v, 0, 0, 4, 4, 0, 0, 4, 4, 1, 1, 1, 1);
    frame([&] {
        dst.DrawTriangles({}, v, graphics::QuadIndices, gd::BlendSourceOver, Rectangle::Rect(0, 0, 16, 16), {},
                          shader, {});
    });
    ASSERT_TRUE(shader->HasInternalShader());
    shader->Deallocate();
    shader->~Shader();
    std::memset(storage, 0xA5, sizeof storage);
    g->Calls.clear();
    frame([] {});
    auto disposed = std::count_if(g->Calls.begin(), g->Calls.end(),
                                  [](const std::string& c) { return c.rfind("DisposeShader(", 0) == 0; });
    EXPECT_EQ(disposed, 1);
}

// Work queued outside a frame outlives nothing it names: an image or a
// shader that goes before the next frame leaves a stand-in, so the queued
// draws still read the source's pixels and the shader's program, and the
// stand-ins then go as their originals would have.
TEST_F(AtlasTest, QueuedWorkKeepsWhatItNames) {
    frame([] {});  // releases of earlier tests' images
    const auto before = BackendCount();
    Image dst(32, 32, ImageTypeUnmanaged);
    frame([&] { quad(dst, nullptr, 4, 4); });
    // Storage of the test's own, overwritten once its objects are gone.
    alignas(Image) unsigned char srcStorage[sizeof(Image)], goneStorage[sizeof(Image)];
    alignas(Shader) unsigned char shaderStorage[sizeof(Shader)];
    auto* src = new (srcStorage) Image(8, 8, ImageTypeUnmanaged);
    auto* gone = new (goneStorage) Image(16, 16, ImageTypeUnmanaged);
    auto* shader = new (shaderStorage) Shader(*fakeCompile(""), "dropped");
    std::vector<std::uint8_t> px(8 * 8 * 4, 255);
    src->WritePixels(px, Rectangle::Rect(0, 0, 8, 8));
    std::array<float, 48> v{};
    graphics::QuadVerticesFromDstAndSrc(v, 0, 0, 8, 8, 0, 0, 8, 8, 1, 1, 1, 1);
    const std::array<Rectangle, 4> from{Rectangle::Rect(0, 0, 8, 8), {}, {}, {}};
    dst.DrawTriangles({src, nullptr, nullptr, nullptr}, v, graphics::QuadIndices, gd::BlendSourceOver,
                      Rectangle::Rect(0, 0, 32, 32), from, shader, {});
    gone->DrawTriangles({src, nullptr, nullptr, nullptr}, v, graphics::QuadIndices, gd::BlendSourceOver,
                        Rectangle::Rect(0, 0, 16, 16), from, NearestShader(), {});
    gone->PrepareForRepeatedWrites();
    src->~Image();
    gone->~Image();
    shader->~Shader();
    std::memset(srcStorage, 0xA5, sizeof srcStorage);
    std::memset(goneStorage, 0xA5, sizeof goneStorage);
    std::memset(shaderStorage, 0xA5, sizeof shaderStorage);
    g->Calls.clear();
    frame([] {});
    auto calls = [&](const std::string& prefix) {
        return std::count_if(g->Calls.begin(), g->Calls.end(),
                             [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(calls("WritePixels("), 1);
    auto made = std::find_if(g->Calls.begin(), g->Calls.end(),
                             [](const std::string& c) { return c.rfind("NewShader -> ", 0) == 0; });
    ASSERT_NE(made, g->Calls.end());
    const std::string id = made->substr(13);
    EXPECT_EQ(calls("DrawTriangles(dst=" + std::to_string(dst.Texture()->DriverImage()->ID()) + ", "), 1);
    EXPECT_EQ(std::count_if(g->Calls.begin(), g->Calls.end(),
                            [&](const std::string& c) { return c.find("shader=" + id + ",") != std::string::npos; }),
              1);
    EXPECT_EQ(calls("DisposeShader(" + id + ")"), 1);
    EXPECT_EQ(BackendCount(), before + 1);  // only the destination is left
}

TEST_F(AtlasTest, PromotionAfterTenFramesOfReads) {
    Image screen(64, 64, ImageTypeScreen);
    Image sprite(10, 10, ImageTypeRegular);
    frame([&] { quad(screen, &sprite, 10, 10); });
    ASSERT_FALSE(sprite.IsOnSourceBackend());
    int frames = 0;
    while (!sprite.IsOnSourceBackend() && frames < 50) {
        frame([&] { quad(screen, &sprite, 10, 10); });
        ++frames;
    }
    // Reads in ten frames (the first included) promote at the next frame start.
    EXPECT_EQ(frames, 10);
}

TEST_F(AtlasTest, PrepareForRepeatedWritesStopsPromotion) {
    Image screen(64, 64, ImageTypeScreen);
    Image sprite(10, 10, ImageTypeRegular);
    frame([&] {
        quad(screen, &sprite, 10, 10);
        sprite.PrepareForRepeatedWrites();
    });
    for (int i = 0; i < 15; ++i) frame([&] { quad(screen, &sprite, 10, 10); });
    EXPECT_FALSE(sprite.IsOnSourceBackend());
    frame([&] { sprite.PrepareAsSource(); });
    EXPECT_TRUE(sprite.IsOnSourceBackend());
}

TEST_F(AtlasTest, TrimHookClearsScratch) {
    graphicsmem::Trim();
    EXPECT_EQ(sourceBackendsScratchSize(), 0u);
    EXPECT_GE(sourceBackendsScratchCapacity(), 16u);
    // A frame that listed a source page, then one that listed none, leaves
    // the page's pointer past the scratch's length: the trim clears it too.
    Image sprite(10, 10, ImageTypeRegular);
    frame([&] { sprite.PrepareAsSource(); });
    Image a(8, 8, ImageTypeRegular), b(8, 8, ImageTypeRegular);
    frame([&] { quad(a, &sprite, 8, 8); });
    frame([&] { quad(b, nullptr, 8, 8); });
    ASSERT_GT(sourceBackendsScratchStaleSlotsForTest(), 0u);
    graphicsmem::Trim();
    EXPECT_EQ(sourceBackendsScratchStaleSlotsForTest(), 0u);
    EXPECT_EQ(sourceBackendsScratchSize(), 0u);
    EXPECT_GE(sourceBackendsScratchCapacity(), 16u);
}

TEST_F(AtlasTest, GPUResourcePhases) {
    hw::testing::LogCapture log;
    EXPECT_FALSE(finishSavingGPUResources());
    EXPECT_EQ(gpuResourcesPhaseForTest(), None);
    EXPECT_EQ(log.count("DEBUG atlas: finishSavingGPUResources was called phase=None"), 1u);
    EXPECT_EQ(log.count("ERROR atlas: finishSavingGPUResources was called unexpectedly phase=None"), 1u);
    EXPECT_FALSE(startRestoringGPUResourcesIfNeeded());
    EXPECT_EQ(log.count("DEBUG atlas: startRestoringGPUResourcesIfNeeded was called"), 0u) << "nothing logged in phase None";
    setGPUResourcesPhaseForTest(SaveRequested);
    EXPECT_TRUE(finishSavingGPUResources());
    EXPECT_EQ(log.count("DEBUG atlas: finishSavingGPUResources was called phase=SaveRequested"), 1u);
    EXPECT_TRUE(IsSuspended());
    EXPECT_FALSE(startRestoringGPUResourcesIfNeeded());
    EXPECT_EQ(log.count("DEBUG atlas: startRestoringGPUResourcesIfNeeded was called phase=Saved"), 1u);
    EXPECT_EQ(gpuResourcesPhaseForTest(), None);
    EXPECT_EQ(phaseString(7), "gpuResourcesStatePhase(7)");
}

TEST_F(AtlasTest, FrameOrderIsChecked) {
    EXPECT_DEATH(EndFrame(g), "atlas: inFrame must be true in EndFrame");
    EXPECT_DEATH(
        {
            (void)BeginFrame(g);
            (void)SwapBuffers(g);
        },
        "atlas: inFrame must be false in SwapBuffer");
    EXPECT_DEATH(
        {
            (void)BeginFrame(g);
            (void)BeginFrame(g);
        },
        "atlas: inFrame must be false in BeginFrame");
}

TEST_F(AtlasTest, SteadyFramesAllocateNothing) {
    Image screen(1920, 1080, ImageTypeScreen);
    std::vector<std::unique_ptr<Image>> sprites;
    for (int i = 0; i < 20; ++i) sprites.push_back(std::make_unique<Image>(16 + i, 16, ImageTypeRegular));
    Image target(256, 256, ImageTypeRegular);
    std::array<float, 48> v{};
    auto scene = [&] {
        for (int i = 0; i < 500; ++i) {
            auto& s = *sprites[i % sprites.size()];
            graphics::QuadVerticesFromDstAndSrc(v, i % 100, i / 5, i % 100 + 16, i / 5 + 16, 0, 0, 16, 16, 1, 1, 1, 1);
            Image& dst = i < 70 ? target : screen;
            dst.DrawTriangles({&s, nullptr, nullptr, nullptr}, v, graphics::QuadIndices, gd::BlendSourceOver,
                              Rectangle::Rect(0, 0, dst.Width(), dst.Height()),
                              {Rectangle::Rect(0, 0, 16, 16), {}, {}, {}}, NearestShader(), {});
        }
        graphics::QuadVerticesFromDstAndSrc(v, 0, 0, 256, 256, 0, 0, 256, 256, 1, 1, 1, 1);
        screen.DrawTriangles({&target, nullptr, nullptr, nullptr}, v, graphics::QuadIndices, gd::BlendSourceOver,
                             Rectangle::Rect(0, 0, 1920, 1080), {Rectangle::Rect(0, 0, 256, 256), {}, {}, {}},
                             NearestShader(), {});
    };
    g->Record = false;
    for (int i = 0; i < 40; ++i) frame(scene);
    hw::testing::AllocationCounter ac;
    std::int64_t draws0 = g->DrawCalls;
    for (int i = 0; i < 100; ++i) {
        if (!BeginFrame(g)) ADD_FAILURE();
        scene();
        if (!EndFrame(g) || !SwapBuffers(g)) ADD_FAILURE();
    }
    EXPECT_EQ(ac.Count(), 0u);
    // Sprites from one page merge per destination: the target's run, the
    // screen's run, and the target drawn onto the screen.
    EXPECT_EQ((g->DrawCalls - draws0) / 100, 3);
    g->Record = true;
}

// Images new to the atlas (a line of glyphs showing for the first time)
// take regions of a source page that has room without allocating.
TEST_F(AtlasTest, NewImagesPlaceOnAPageWithRoomWithoutAllocating) {
    Image panel(256, 64, ImageTypeRegular);
    std::vector<std::unique_ptr<Image>> seen, fresh;
    for (int i = 0; i < 12; ++i) {
        seen.push_back(std::make_unique<Image>(9 + i % 4, 14, ImageTypeRegular));
        fresh.push_back(std::make_unique<Image>(9 + i % 4, 15, ImageTypeRegular));
    }
    auto line = [&](std::vector<std::unique_ptr<Image>>& glyphs) {
        for (size_t i = 0; i < glyphs.size(); ++i) quad(panel, glyphs[i].get(), 9, 14, 12.0f * i, 20);
    };
    g->Record = false;
    frame([&] { line(seen); });
    frame([&] { line(seen); });
    hw::testing::AllocationCounter ac;
    ASSERT_TRUE(BeginFrame(g));
    line(fresh);
    EXPECT_EQ(ac.Count(), 0u);
    ASSERT_TRUE(EndFrame(g));
    ASSERT_TRUE(SwapBuffers(g));
    EXPECT_TRUE(fresh[0]->IsOnSourceBackend());
    EXPECT_EQ(fresh[0]->Texture(), seen[0]->Texture());
    g->Record = true;
}

}  // namespace
}  // namespace drovik::atlas

namespace drovik::atlas {
namespace {

TEST_F(AtlasTest, TexelUnitShaderSeesNormalisedSourceCoordinates) {
    auto p = *fakeCompile("");
    p->Unit = shaderir::UnitTexels;
    Shader texels(p, "texels");
    Image dst(32, 32, ImageTypeRegular), src(8, 8, ImageTypeRegular);
    std::vector<std::uint8_t> px(8 * 8 * 4, 1);
    std::array<float, 48> v{};
    frame([&] {
        src.WritePixels(px, Rectangle::Rect(0, 0, 8, 8));
        graphics::QuadVerticesFromDstAndSrc(v, 0, 0, 8, 8, 0, 0, 8, 8, 1, 1, 1, 1);
        dst.DrawTriangles({&src, nullptr, nullptr, nullptr}, v, graphics::QuadIndices, gd::BlendSourceOver,
                          Rectangle::Rect(0, 0, 32, 32), {Rectangle::Rect(0, 0, 8, 8), {}, {}, {}}, &texels, {});
    });
    // The quad is the frame's last draw; the caller's buffer stays as it was.
    ASSERT_GE(g->LastVertices.size(), 48u);
    const float* r = g->LastVertices.data() + g->LastVertices.size() - 48;
    auto origin = src.PaddedRegion().Min;
    auto [iw, ih] = src.Texture()->InternalSize();
    EXPECT_FLOAT_EQ(r[2], static_cast<float>(origin.X) / iw);
    EXPECT_FLOAT_EQ(r[3 * 12 + 2], static_cast<float>(origin.X + 8) / iw);
    EXPECT_FLOAT_EQ(r[3 * 12 + 3], static_cast<float>(origin.Y + 8) / ih);
    EXPECT_EQ(v[3 * 12 + 2], 8.0f);
}

// Draws onto the screen from sources on one page, through the whole path
// or, after the first, again on its ticket; the driver's vertices and calls.
struct recordedFrame {
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<std::string> calls;
};

TEST_F(AtlasTest, DrawAgainRecordsWhatTheWholeDrawDoes) {
    Image screen(64, 64, ImageTypeScreen);
    Image a(8, 8, ImageTypeRegular), b(6, 4, ImageTypeRegular);
    std::vector<std::uint8_t> pa(8 * 8 * 4, 9), pb(6 * 4 * 4, 7);
    frame([&] {
        a.WritePixels(pa, Rectangle::Rect(0, 0, 8, 8));
        b.WritePixels(pb, Rectangle::Rect(0, 0, 6, 4));
    });
    ASSERT_EQ(a.Texture(), b.Texture());
    auto full = Rectangle::Rect(0, 0, 64, 64);
    auto record = [&](bool again) {
        recordedFrame out;
        g->Calls.clear();
        frame([&] {
            DrawTicket t;
            std::array<float, 48> v{};
            graphics::QuadVerticesFromDstAndSrc(v, 1, 2, 9, 10, 0, 0, 8, 8, 1, 0.5f, 1, 1);
            screen.DrawTriangles({&a, nullptr, nullptr, nullptr}, v, graphics::QuadIndices, gd::BlendSourceOver, full,
                                 {Rectangle::Rect(0, 0, 8, 8), {}, {}, {}}, NearestShader(), {}, nullptr, &t);
            ASSERT_NE(t.epoch, 0u);
            EXPECT_TRUE(t.ignoresRegions);
            // Another source on the page and a narrower destination region.
            graphics::QuadVerticesFromDstAndSrc(v, 20, 30, 26, 34, 0, 0, 6, 4, 1, 1, 1, 0.25f);
            auto clip = Rectangle::Rect(0, 0, 32, 40);
            if (again)
                EXPECT_TRUE(screen.DrawAgain(t, b, clip, v, graphics::QuadIndices, nullptr));
            else
                screen.DrawTriangles({&b, nullptr, nullptr, nullptr}, v, graphics::QuadIndices, gd::BlendSourceOver,
                                     clip, {Rectangle::Rect(0, 0, 6, 4), {}, {}, {}}, NearestShader(), {});
        });
        out.vertices = g->LastVertices;
        out.indices = g->LastIndices;
        out.calls = g->Calls;
        return out;
    };
    record(false);  // the screen's allocation and the uploads
    auto whole = record(false), again = record(true);
    EXPECT_EQ(again.vertices, whole.vertices);
    EXPECT_EQ(again.indices, whole.indices);
    EXPECT_EQ(again.calls, whole.calls);
}

TEST_F(AtlasTest, DrawTicketHoldsUntilTheNextOperation) {
    Image screen(64, 64, ImageTypeScreen);
    Image a(8, 8, ImageTypeRegular), b(8, 8, ImageTypeRegular), own(8, 8, ImageTypeUnmanaged);
    std::vector<std::uint8_t> px(8 * 8 * 4, 9);
    auto r8 = Rectangle::Rect(0, 0, 8, 8);
    frame([&] {
        a.WritePixels(px, r8);
        b.WritePixels(px, r8);
        own.WritePixels(px, r8);
    });
    auto regionsRead = *fakeCompile("");
    regionsRead->uniformFactors = std::vector<std::uint32_t>(46, 1);
    Shader reading(regionsRead, "reads-regions");
    struct step {
        const char* name;
        Shader* shader;
        Image* src;  // of the second draw
        std::function<void()> between;
        bool holds;
    };
    const step steps[] = {
        {"nothing between", NearestShader(), &a, [] {}, true},
        {"another image on the page", NearestShader(), &b, [] {}, true},
        {"an image with its own texture", NearestShader(), &own, [] {}, false},
        {"another image where regions are read", &reading, &b, [] {}, false},
        {"the same image where regions are read", &reading, &a, [] {}, true},
        {"a pixel write", NearestShader(), &a, [&] { a.WritePixels(px, r8); }, false},
        {"a read", NearestShader(), &a,
         [&] {
             std::vector<std::uint8_t> one(4);
             (void)b.ReadPixels(g, one, Rectangle::Rect(0, 0, 1, 1));
         },
         false},
        {"another draw", NearestShader(), &a, [&] { quad(screen, &b, 8, 8); }, false},
        {"an image gone", NearestShader(), &a, [] { Image gone(4, 4, ImageTypeRegular); }, false},
        {"a shader gone", NearestShader(), &a, [] { Shader gone(*fakeCompile(""), "gone"); }, false},
        {"a source made ready", NearestShader(), &a, [&] { b.PrepareAsSource(); }, false},
    };
    std::array<float, 48> v{};
    graphics::QuadVerticesFromDstAndSrc(v, 0, 0, 8, 8, 0, 0, 8, 8, 1, 1, 1, 1);
    for (const auto& st : steps) {
        SCOPED_TRACE(st.name);
        frame([&] {
            DrawTicket t;
            screen.DrawTriangles({&a, nullptr, nullptr, nullptr}, v, graphics::QuadIndices, gd::BlendSourceOver,
                                 Rectangle::Rect(0, 0, 64, 64), {r8, {}, {}, {}}, st.shader, {}, nullptr, &t);
            ASSERT_NE(t.epoch, 0u);
            st.between();
            EXPECT_EQ(screen.DrawAgain(t, *st.src, Rectangle::Rect(0, 0, 64, 64), v, graphics::QuadIndices, nullptr),
                      st.holds);
        });
    }
    // Outside a frame a draw leaves no ticket, and the frame's end ends one.
    DrawTicket t;
    screen.DrawTriangles({&a, nullptr, nullptr, nullptr}, v, graphics::QuadIndices, gd::BlendSourceOver,
                         Rectangle::Rect(0, 0, 64, 64), {r8, {}, {}, {}}, NearestShader(), {}, nullptr, &t);
    EXPECT_EQ(t.epoch, 0u);
    ASSERT_TRUE(BeginFrame(g));
    screen.DrawTriangles({&a, nullptr, nullptr, nullptr}, v, graphics::QuadIndices, gd::BlendSourceOver,
                         Rectangle::Rect(0, 0, 64, 64), {r8, {}, {}, {}}, NearestShader(), {}, nullptr, &t);
    ASSERT_TRUE(EndFrame(g));
    EXPECT_FALSE(screen.DrawAgain(t, a, Rectangle::Rect(0, 0, 64, 64), v, graphics::QuadIndices, nullptr));
    ASSERT_TRUE(SwapBuffers(g));
}

}  // namespace
}  // namespace drovik::atlas
