/*
 * Drives the image API against a recording graphics driver and checks what reaches that driver:
 * draw calls, uniforms, vertices and indices. The fixture installs one host, a fake compiler,
 * built-in sources and the driver for the whole process, then a test issues image operations
 * inside frame(), which brackets them with BeginFrame, EndFrame and SwapBuffers, and reads the
 * record back from g. Both g and host outlive the tests, so a test that changes a host flag or
 * turns recording off must put it back. Refusals are checked with death tests, whose statement
 * runs in a child process and leaves the parent's state alone. The other tests cover host image
 * conversion, the screenshot dumper and the real shader compiler, whose uniform layout the fake
 * one imitates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/atlas/atlas.hpp"
#include "fork/drovik/internal/buffered/buffered.hpp"
#include "fork/drovik/internal/graphicsdriver/recorddriver/recorddriver.hpp"
#include "internal/core/testing/alloc_counter.hpp"

namespace drovik {
namespace {

using shaderir::BasicType;

// A stand-in compiler: the reserved uniforms (regions unread, as in the
// unsafe image shaders), plus the colour-matrix uniforms for those sources
// that ask for them and a float "Scale" for custom shaders.
hw::Result<std::shared_ptr<shaderir::Program>> fakeCompile(std::string_view src) {
    // The seven reserved uniforms come first and in this order, because tests and factors address
    // them by dword offset: 2 + 8 + 2 + 2 + 8 + 8 + 16 = 46.
    auto p = std::make_shared<shaderir::Program>();
    auto v2 = shaderir::MakeType(BasicType::Vec2);
    p->UniformNames = {"__imageDstTextureSize", "__imageSrcTextureSizes", "__imageDstRegionOrigin",
                       "__imageDstRegionSize", "__imageSrcRegionOrigins", "__imageSrcRegionSizes",
                       "__projectionMatrix"};
    p->Uniforms = {v2, shaderir::MakeArray(v2, 4), v2, v2, shaderir::MakeArray(v2, 4), shaderir::MakeArray(v2, 4),
                   shaderir::MakeType(BasicType::Mat4)};
    std::vector<std::uint32_t> f(46, 1);
    // Dwords 10 to 29 are the four region uniforms: destination origin 10-11 and size 12-13,
    // source origins 14-21 and sizes 22-29. A zero factor marks them as unread; the texture sizes
    // before them and the projection matrix from 30 on stay at 1.
    for (int i = 10; i < 30; ++i) f[i] = 0;
    if (src.find("colorm") != std::string_view::npos) {
        p->UniformNames.push_back("ColorMBody");
        p->Uniforms.push_back(shaderir::MakeType(BasicType::Mat4));
        p->UniformNames.push_back("ColorMTranslation");
        p->Uniforms.push_back(shaderir::MakeType(BasicType::Vec4));
        // A mat4 and a vec4 add 16 + 4 dwords, so 46 becomes 66, the count the colour matrix draw
        // test looks for. The new factors are 1, meaning read.
        f.resize(66, 1);
    }
    if (src.find("custom") != std::string_view::npos) {
        p->UniformNames.push_back("Scale");
        p->Uniforms.push_back(shaderir::MakeType(BasicType::Float));
        p->UniformNames.push_back("Offset");
        p->Uniforms.push_back(v2);
        // Scale takes dword 46 and Offset 47 and 48, which makes 49. The size is set outright
        // rather than added to, so a source carries either this tag or the colour matrix one, not
        // both.
        f.resize(49, 1);
    }
    if (src.find("texels") == std::string_view::npos) p->Unit = shaderir::UnitPixels;
    p->uniformFactors = f;
    p->allUniformsReachable = false;
    return p;
}

// Answers the image layer's questions from plain fields, so a test can move time or flip a
// capability by assignment. One instance serves every test of the fixture, hence a changed field
// has to be reset before the test ends.
class testHost final : public ImageHost {
public:
    std::int64_t Tick() override { return tick; }
    bool RunGameEnded() override { return ended; }
    bool MPSBlurAvailable() override { return mps; }
    // The clock the sub-image cache ages its entries by; it moves when a test assigns it.
    std::int64_t tick = 0;
    // While true, NewImage refuses to create images.
    bool ended = false;
    bool mps = false;
};

class ImageTest : public ::testing::Test {
public:
    // gtest may call this again when the tests are repeated in one process, and the static flag
    // keeps the global registrations and Init calls from running twice.
    static void SetUpTestSuite() {
        static bool once = false;
        if (once) return;
        once = true;
        SetImageHost(&host);
        SetShaderCompiler(fakeCompile);
        SetBuiltinShaderSource([](int f, int a, bool c) -> std::string_view {
            static const char* const names[18] = {
                "n", "n colorm", "n cz", "n cz colorm", "n r", "n r colorm", "l", "l colorm", "l cz",
                "l cz colorm", "l r", "l r colorm", "p", "p colorm", "p cz", "p cz colorm", "p r", "p r colorm"};
            // Three filters by three address modes by matrix on or off. Filter 1, address 2 with a
            // matrix gives 6 + 4 + 1 = 11, "l r colorm". The word "colorm" in the result is what
            // makes fakeCompile add the matrix uniforms.
            return names[f * 6 + a * 2 + (c ? 1 : 0)];
        });
        atlas::Init(fakeCompile, "nearest", "linear");
        buffered::Init();
        ui::Init();
        ui::SetGraphicsDriver(&g);
        // Lets pixels be read outside a frame: the reader opens a frame of its own around the
        // callback. It does not swap buffers, so it is not a full frame() cycle.
        ui::SetFrameReader([](const std::function<void()>& f) {
            (void)atlas::BeginFrame(&g);
            f();
            (void)atlas::EndFrame(&g);
        });
        // One empty frame runs before the first test. Whatever it records is gone by the time a
        // test body starts, since SetUp clears the calls.
        ASSERT_TRUE(atlas::BeginFrame(&g));
        ASSERT_TRUE(atlas::EndFrame(&g));
        ASSERT_TRUE(atlas::SwapBuffers(&g));
    }
    // Recording is switched back on here too, so a test that stopped early with it off cannot
    // blind the next one. A ui error left by an earlier test is dropped for the same reason.
    void SetUp() override {
        g.Calls.clear();
        g.Record = true;
        ui::resetErrorForTest();
    }
    // A failed ASSERT returns from this helper and not from the test that called it, so the test
    // body goes on after a failed frame.
    void frame(const std::function<void()>& f) {
        ASSERT_TRUE(atlas::BeginFrame(&g));
        f();
        ASSERT_TRUE(atlas::EndFrame(&g));
        ASSERT_TRUE(atlas::SwapBuffers(&g));
    }
    // Searching backwards from position 0 is a prefix test, so pixel writes and other recorded
    // calls are left out of the draw counts.
    std::vector<std::string> draws() const {
        std::vector<std::string> out;
        for (auto& c : g.Calls)
            if (c.rfind("DrawTriangles", 0) == 0) out.push_back(c);
        return out;
    }
    // Static because their addresses are registered once for the process; a per-test object would
    // leave the image layer with a dangling pointer after the first test.
    static inline recorddriver::Graphics g;
    static inline testHost host;
};

TEST_F(ImageTest, CreationErrors) {
    // A negative width is accepted and laid out to the left of the origin: -4 gives x from -4 to
    // 0, still four pixels wide. Zero is the size that is refused.
    auto img = NewImage(-4, 3);
    EXPECT_EQ(img->Bounds(), Rectangle::Rect(-4, 0, 0, 3));
    EXPECT_DEATH(NewImage(0, 5), "drovik: width at NewImage must be positive but 0");
    EXPECT_DEATH(NewImage(5, 0), "drovik: height at NewImage must be positive but 0");
    // The flag is set before the death test so that the child inherits it, and cleared afterwards
    // because the parent keeps running with the same host.
    host.ended = true;
    EXPECT_DEATH(NewImage(5, 5), "drovik: NewImage cannot be called after RunGame finishes");
    host.ended = false;
}

TEST_F(ImageTest, ColorModelIsEightBitRGBA) {
    auto img = NewImage(2, 2);
    // Conversion keeps the high byte and does not round: 0x80FF becomes 128 and 0x00FF becomes 0,
    // where rounding to nearest would give 1.
    EXPECT_EQ(img->ColorModel().Convert(Color{0xFFFF, 0x80FF, 0x00FF, 0xFFFF}),
              (std::array<std::uint8_t, 4>{255, 128, 0, 255}));
}

TEST_F(ImageTest, CopiedImageFailsIdentityCheck) {
    auto img = NewImage(4, 4);
    // Copying alone does no harm and the copy can still report its bounds. It is drawing into the
    // copy that stops the process.
    Image copy(*img);
    EXPECT_EQ(copy.Bounds(), img->Bounds());
    EXPECT_DEATH(copy.Fill(Color{65535, 0, 0, 65535}), "drovik: illegal use of non-zero Image copied by value");
}

TEST_F(ImageTest, DrawCallsOfRepresentativeFrames) {
    auto screen = newImage(Rectangle::Rect(0, 0, 320, 240), atlas::ImageTypeScreen);
    auto a = NewImage(16, 16), b = NewImage(8, 8);
    std::vector<std::uint8_t> px(16 * 16 * 4, 255), pb(8 * 8 * 4, 128);
    a->WritePixels(px);
    b->WritePixels(pb);
    // Allocation, promotion and clears happen in the first frames.
    for (int i = 0; i < 12; ++i) frame([&] { screen->DrawImage(a.get(), nullptr); screen->DrawImage(b.get(), nullptr); });
    struct Case {
        const char* name;
        std::function<void()> draw;
        // An exact count of DrawTriangles calls, so both a lost merge and a wrong one fail the
        // case.
        size_t wantDraws;
        std::vector<std::string> contains;
    };
    // The order of the cases matters. The merge case relies on a and b sharing a source page, and
    // the dot case further down moves b away from it, so it has to come later.
    const Case cases[] = {
        {"one sprite",
         [&] {
             // The number after a region is its index count: one sprite is two triangles, hence 6.
             DrawImageOptions o;
             o.GeoM.Translate(10, 20);
             screen->DrawImage(a.get(), &o);
         },
         1,
         {"regions=[(0,0)-(320,240):6]", "blend=source-over"}},
        {"sprites of one page merge",
         [&] {
             // Alternates b and a, so merging also needs both images on one page. Five sprites at
             // 6 indices each give a single region of 30.
             for (int i = 0; i < 5; ++i) {
                 DrawImageOptions o;
                 o.GeoM.Translate(i * 20, 0);
                 screen->DrawImage(i % 2 ? a.get() : b.get(), &o);
             }
         },
         1,
         {"regions=[(0,0)-(320,240):30]"}},
        {"colour matrix changes the shader",
         [&] {
             // The 1.5 red scale goes through the matrix shader, with its 66 uniform dwords. The
             // third draw uses the plain shader like the first, but the matrix draw stands between
             // them and order must hold, so the count is three.
             DrawImageOptions o;
             screen->DrawImage(a.get(), &o);
             o.ColorM.Scale(1.5, 1, 1, 1);
             screen->DrawImage(a.get(), &o);
             o.ColorM.Reset();
             o.ColorM.Scale(0.5, 0.5, 0.5, 1);  // folded into the colours: merges back
             screen->DrawImage(a.get(), &o);
         },
         3,
         {"uniforms=66"}},
        {"composite mode",
         [&] {
             DrawImageOptions o;
             o.CompositeMode = CompositeModeLighter;
             screen->DrawImage(a.get(), &o);
         },
         1,
         {"blend=lighter"}},
        {"a blend between like draws",
         [&] {
             // The first and last draws are alike, yet joining them would move one across the
             // lighter draw and change the result, so three calls remain.
             DrawImageOptions o;
             screen->DrawImage(a.get(), &o);
             o.CompositeMode = CompositeModeLighter;
             screen->DrawImage(a.get(), &o);
             o.CompositeMode = CompositeModeCustom;
             screen->DrawImage(a.get(), &o);
         },
         3,
         {"blend=lighter"}},
        {"a pixel write between like draws",
         [&] {
             // The second draw must see the newly written pixels, so it cannot join the first. The
             // 6 in the expected region shows that they stayed apart; merged they would read 12.
             DrawImageOptions o;
             screen->DrawImage(b.get(), &o);
             b->WritePixels(pb);
             screen->DrawImage(b.get(), &o);
         },
         2,
         {"regions=[(0,0)-(320,240):6]"}},
        {"a dot between like draws",
         [&] {
             DrawImageOptions o;
             screen->DrawImage(b.get(), &o);
             b->Set(1, 1, Color{0, 0, 0, 65535});
             screen->DrawImage(b.get(), &o);
         },
         // The dot moves b off its source page (a clear, a copy, the dot).
         6,
         {"regions=[(0,0)-(320,240):6]"}},
        {"zero scale draws nothing",
         [&] {
             // A zero x scale flattens the quad to a line. It is dropped before the driver, so not
             // even an empty draw is recorded.
             DrawImageOptions o;
             o.GeoM.Scale(0, 1);
             screen->DrawImage(a.get(), &o);
         },
         0,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, since the count and the text search must see this case's frame alone.
        g.Calls.clear();
        frame(c.draw);
        auto d = draws();
        ASSERT_EQ(d.size(), c.wantDraws) << ::testing::PrintToString(g.Calls);
        std::string all;
        for (auto& s : d) all += s + "\n";
        for (const auto& want : c.contains) EXPECT_NE(all.find(want), std::string::npos) << all;
    }
}

TEST_F(ImageTest, TriangleDrawChecks) {
    auto dst = NewImage(8, 8), src = NewImage(4, 4);
    std::vector<Vertex> vs(3);
    // The first list is in range but has four entries, 4 % 3 = 1, so the length check must catch
    // it. The second has a valid length and fails on the value at position 2.
    std::vector<std::uint32_t> four = {0, 1, 2, 0}, bad = {0, 1, 7};
    EXPECT_DEATH(dst->DrawTriangles32(vs, four, src.get(), nullptr), "drovik: len\\(indices\\) % 3 must be 0");
    EXPECT_DEATH(dst->DrawTriangles32(vs, bad, src.get(), nullptr),
                 "drovik: indices\\[2\\] must be less than len\\(vertices\\) \\(3\\) but was 7");
    src->Dispose();
    // With no indices there would be nothing to draw, yet the disposed source is still refused, so
    // that check does not depend on the draw having work to do.
    EXPECT_DEATH(dst->DrawTriangles32(vs, {}, src.get(), nullptr),
                 "drovik: the given image to DrawTriangles must not be disposed");
}

TEST_F(ImageTest, SubImageCache) {
    auto img = NewImage(100, 100);
    // Start of the ageing trace: s1 is last used at 100, found again at 160 after 60 ticks, and
    // that lookup renews it to 160.
    host.tick = 100;
    auto* s1 = img->SubImage(Rectangle::Rect(10, 10, 20, 20));
    EXPECT_EQ(img->SubImage(Rectangle::Rect(10, 10, 20, 20)), s1);
    // A rectangle wholly outside the image yields a real image with empty bounds. Null is kept for
    // a disposed parent, as checked below.
    EXPECT_EQ(img->SubImage(Rectangle::Rect(200, 200, 300, 300))->Bounds(), Rectangle{});
    host.tick = 160;
    (void)img->SubImage(Rectangle::Rect(0, 0, 1, 1));  // a miss sweeps, but s1 survives
    EXPECT_EQ(img->SubImage(Rectangle::Rect(10, 10, 20, 20)), s1);
    // Now 221 - 160 = 61 ticks since the last use, one more than s1 survived before. The miss on
    // the next line triggers the sweep and adds the one entry that is left, so s1 must not be used
    // past this point.
    host.tick = 221;
    (void)img->SubImage(Rectangle::Rect(0, 0, 2, 2));
    EXPECT_EQ(img->subImageCacheSize(), 1u);  // everything last used at 160 or before went
    img->Dispose();
    EXPECT_EQ(img->SubImage(Rectangle::Rect(0, 0, 2, 2)), nullptr);
    img->Dispose();  // twice is harmless
    // The host is shared, and later tests expect the clock to start from zero.
    host.tick = 0;
}

TEST_F(ImageTest, ViewsAndPixels) {
    auto img = NewImage(4, 4);
    ImageView v;
    auto* sub = img->SubImageInto(&v, Rectangle::Rect(2, 2, 4, 4));
    ASSERT_NE(sub, nullptr);
    frame([&] { sub->Fill(Color{65535, 0, 0, 65535}); });
    std::vector<std::uint8_t> px(64);
    img->ReadPixels(px);
    EXPECT_EQ(px[0], 0);                          // (0,0) untouched
    // Pixel (3,3) starts at byte (3 * 4 + 3) * 4 = 60, inside the filled quarter.
    EXPECT_EQ(px[(3 * 4 + 3) * 4], 0) << "fill draws on the recording driver do not rasterise";
    img->Set(1, 1, Color{0x1200, 0x3400, 0x5600, 0xff00});
    // Set and At keep the high byte of a channel, so 0x1200 comes back as 0x12.
    EXPECT_EQ(img->At(1, 1), (std::array<std::uint8_t, 4>{0x12, 0x34, 0x56, 0xff}));
    // x = 4 is one past the right edge: reads outside the bounds give zeros instead of stopping.
    EXPECT_EQ(img->At(4, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    // Widening repeats the byte, 0x12 * 257 = 0x1212, so the 0x1200 given to Set does not come
    // back exactly.
    EXPECT_EQ(img->RGBA64At(1, 1).R, 0x12 * 257);
    // One byte short of 4 * 4 * 4 = 64; the length is checked before anything is read.
    std::vector<std::uint8_t> shortBuf(63);
    EXPECT_DEATH(img->ReadPixels(shortBuf), "drovik: len\\(pixels\\) must be 64 but 63 at ReadPixels");
    v.Reset();
    EXPECT_TRUE(v.image.isDisposed());
}

TEST_F(ImageTest, WrittenPixelsReadBack) {
    auto img = NewImage(2, 2);
    // Sixteen different values, so a swapped row, column or channel would show.
    std::vector<std::uint8_t> px = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    img->WritePixels(px);
    std::vector<std::uint8_t> out(16);
    img->ReadPixels(out);
    EXPECT_EQ(out, px);
}

TEST_F(ImageTest, ReadOutsideAFrameThatStillCannotAnswerStops) {
    auto img = NewImage(2, 2);
    std::vector<std::uint8_t> out(16);
    EXPECT_DEATH(
        {
            ui::SetFrameReader([](const std::function<void()>& f) { f(); });  // a "frame" that never begins
            img->ReadPixels(out);
        },
        "ui: ReadPixels unexpectedly failed");
}

TEST_F(ImageTest, UsageCallbacksRunBeforeUse) {
    auto img = NewImage(4, 4), src = NewImage(4, 4);
    int calls = 0;
    // The callback runs when the image is about to be used and is handed that image. Its own Fill
    // is a use as well, so a missing guard against re-entry would push the count past one or never
    // finish.
    auto id = img->addUsageCallback([&](Image* root) {
        ++calls;
        EXPECT_EQ(root, img.get());
        root->Fill(Color{});  // uses the same image: does not recurse
    });
    frame([&] { img->DrawImage(src.get(), nullptr); });
    EXPECT_EQ(calls, 1);
    // Removal goes by the id returned on registration; the same draw afterwards must leave the
    // count alone.
    img->removeUsageCallback(id);
    frame([&] { img->DrawImage(src.get(), nullptr); });
    EXPECT_EQ(calls, 1);
}

TEST_F(ImageTest, ShaderDraws) {
    // The name contains "custom", which makes the fake compiler declare Scale and Offset after the
    // reserved uniforms.
    auto s = NewShader("custom");
    ASSERT_TRUE(s);
    auto dst = NewImage(10, 10), src = NewImage(10, 12);
    DrawRectShaderOptions o;
    o.Images[0] = src.get();
    // The source is 10 by 12 against a 10 by 10 rectangle; a different height alone is enough for
    // the refusal.
    EXPECT_DEATH(dst->DrawRectShader(10, 10, s->get(), &o),
                 "drovik: all the source images must be the same size with the rectangle");
    o.Images[0] = nullptr;
    o.Uniforms["Scale"] = 3;
    o.Uniforms["Offset"] = std::vector<float>{1.5f, 2.5f};
    frame([&] { dst->DrawRectShader(10, 10, s->get(), &o); });
    auto& u = g.LastUniforms;
    ASSERT_EQ(u.size(), 49u);
    EXPECT_EQ(u[46], 3u);  // an integer value stays an integer dword
    float f;
    // Uniforms are recorded as raw dwords. Copying the bytes of dword 47, the first half of
    // Offset, recovers the float without an aliasing violation.
    std::memcpy(&f, &u[47], 4);
    EXPECT_EQ(f, 1.5f);
    // A lone float cannot fill a vec2, and the next case uses a type that is not accepted at all.
    // The two have separate messages, and both stop at the draw call.
    o.Uniforms["Offset"] = 2.0f;
    EXPECT_DEATH(dst->DrawRectShader(10, 10, s->get(), &o), "ui: unexpected uniform value for Offset \\(vec2\\)");
    o.Uniforms["Offset"] = std::string("x");
    EXPECT_DEATH(dst->DrawRectShader(10, 10, s->get(), &o), "ui: unexpected uniform value type: Offset \\(string\\)");
    (*s)->Dispose();
    // Precompiling a disposed shader reports failure through its second result, while drawing with
    // it stops the process.
    EXPECT_FALSE((*s)->Precompile().second);
    EXPECT_DEATH(dst->DrawRectShader(10, 10, s->get(), nullptr),
                 "drovik: the given shader to DrawRectShader must not be disposed");
}

TEST_F(ImageTest, BuiltinShaderCache) {
    // This combination reuses the shader the ui layer already owns. Others are made on demand, and
    // the same key must return the same pointer.
    EXPECT_EQ(builtinShader(FilterLinear, AddressUnsafe, false)->Internal(), ui::LinearShader());
    auto* r = builtinShader(FilterLinear, AddressRepeat, false);
    EXPECT_EQ(builtinShader(FilterLinear, AddressRepeat, false), r);
    // Valid filters are 0 to 2, so 3 must be caught before the source table is indexed: 3 * 6 = 18
    // is one past its last entry.
    EXPECT_DEATH(builtinShader(3, 0, false), "drovik: ");
}

TEST_F(ImageTest, SteadyFramesAllocateNothing) {
    auto screen = newImage(Rectangle::Rect(0, 0, 1920, 1080), atlas::ImageTypeScreen);
    std::vector<std::unique_ptr<Image>> sprites;
    for (int i = 0; i < 8; ++i) {
        // Widths run from 32 to 39, so the sprites differ in size.
        sprites.push_back(NewImage(32 + i, 32));
        std::vector<std::uint8_t> px(static_cast<size_t>(32 + i) * 32 * 4, 200);
        sprites.back()->WritePixels(px);
    }
    auto circle = NewImage(16, 16);
    std::vector<Vertex> vs(4);
    const std::uint32_t idx[6] = {0, 1, 2, 1, 2, 3};
    // Both option objects live outside the scene and are reused, which keeps their setup out of
    // the allocation count.
    DrawImageOptions o;
    DrawTrianglesOptions to;
    auto scene = [&] {
        for (int i = 0; i < 300; ++i) {
            o.GeoM.Reset();
            // A grid of 60 columns, 30 pixels apart: i = 61 lands at x = 30, y = 30.
            o.GeoM.Translate(i % 60 * 30, i / 60 * 30);
            screen->DrawImage(sprites[i % sprites.size()].get(), &o);
        }
        for (int i = 0; i < 200; ++i) {
            // Two rows of 100 quads at a step of 19: i = 150 gives x = 950 and y = 19.
            float x = static_cast<float>(i % 100) * 19, y = static_cast<float>(i / 100) * 19;
            vs[0] = {x, y, 0, 0, 1, 1, 1, 1};
            vs[1] = {x + 16, y, 16, 0, 1, 1, 1, 1};
            vs[2] = {x, y + 16, 0, 16, 1, 1, 1, 1};
            vs[3] = {x + 16, y + 16, 16, 16, 1, 1, 1, 1};
            screen->DrawTriangles32(vs, idx, circle.get(), &to);
        }
    };
    // Recording builds strings, which would be counted as allocations of the draw path.
    g.Record = false;
    // Warm-up, so that caches and buffers reach their working size before counting starts.
    for (int i = 0; i < 40; ++i) frame(scene);
    hw::testing::AllocationCounter ac;
    for (int i = 0; i < 100; ++i) {
        // The frame is opened by hand because frame() takes a std::function, and wrapping this
        // lambda with its many captures could allocate by itself.
        if (!atlas::BeginFrame(&g)) ADD_FAILURE();
        scene();
        if (!atlas::EndFrame(&g) || !atlas::SwapBuffers(&g)) ADD_FAILURE();
    }
    EXPECT_EQ(ac.Count(), 0u);
    g.Record = true;
}

}  // namespace
}  // namespace drovik

#include "fork/drovik/image_host.hpp"
#include "fork/drovik/internal/graphicscommand/image.hpp"

namespace drovik {
namespace {

// imageToBytes returns a view into either the scratch buffer or the source image, so the bytes are
// copied out before the local scratch goes away.
std::vector<std::uint8_t> bytesOf(const HostImage& img) {
    std::vector<std::uint8_t> scratch;
    auto b = imageToBytes(img, scratch);
    return {b.begin(), b.end()};
}

TEST(HostImages, Bytes) {
    PalettedImage p;
    p.Rect = Rectangle::Rect(0, 0, 2, 2);
    p.Stride = 2;
    p.Pix = {0, 1, 1, 0};
    p.Palette = {Color{65535, 0, 0, 65535}, Color{}};
    EXPECT_EQ(bytesOf(p), (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255}));
    // A palette past the fixed table's eight entries.
    p.Palette.resize(10);
    p.Palette[9] = Color{0, 65535, 0, 65535};
    // Index 9 is the green entry just set. Index 12 lies past the ten entries and comes out as
    // transparent black rather than reading out of bounds.
    p.Pix = {9, 1, 12, 0};
    EXPECT_EQ(bytesOf(p), (std::vector<std::uint8_t>{0, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255}));
    RGBAImage big;
    big.Rect = Rectangle::Rect(0, 0, 2, 1);
    big.Stride = 16;  // a sub-image of a wider picture: rows come out packed
    big.Pix.assign(16, 0);
    // The row stride is 16 bytes but two pixels need 8, so the result holds bytes 0 to 7 and
    // leaves the rest of the stride out.
    big.Pix[0] = 9, big.Pix[4] = 7;
    EXPECT_EQ(bytesOf(big), (std::vector<std::uint8_t>{9, 0, 0, 0, 7, 0, 0, 0}));
    RGBAImage packed;
    packed.Rect = Rectangle::Rect(3, 3, 5, 4);
    // The stride equals 2 * 4, so there is no gap to remove, and the returned view points straight
    // at Pix. It is valid only as long as the source image is. The origin at (3,3) does not shift
    // the data.
    packed.Stride = 8;
    packed.Pix = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<std::uint8_t> scratch;
    EXPECT_EQ(imageToBytes(packed, scratch).data(), packed.Pix.data()) << "a packed source is not copied";
}

TEST(HostImages, PNGRoundTrip) {
    // Opaque, half transparent and fully clear pixels, so the round trip also covers alpha. The
    // final 8 passed to the encoder is the byte length of a two-pixel row.
    std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 128, 0, 128, 0, 0, 0, 0, 10, 20, 30, 255};
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(graphicscommand::encodePNG(png, px.data(), 2, 2, 8));
    auto img = DecodePNG(png);
    ASSERT_TRUE(img) << img.error().Message();
    EXPECT_EQ(img->Rect, Rectangle::Rect(0, 0, 2, 2));
    EXPECT_EQ(img->Pix, px);
    // Shorter than a PNG signature; the failure comes back as an error result.
    std::vector<std::uint8_t> junk = {1, 2, 3};
    EXPECT_FALSE(DecodePNG(junk));
}

TEST_F(ImageTest, FromHostImageKeepsBounds) {
    RGBAImage r;
    r.Rect = Rectangle::Rect(10, 10, 12, 12);
    r.Stride = 8;
    r.Pix.assign(16, 50);
    auto img = NewImageFromImage(r);
    // By default the picture moves to the origin and keeps its size. With KeepSourceBounds pixels
    // are addressed in the source's own coordinates, hence At(10, 10) below.
    EXPECT_EQ(img->Bounds(), Rectangle::Rect(0, 0, 2, 2));
    NewImageFromImageOptions o;
    o.KeepSourceBounds = true;
    auto kept = NewImageFromImageWithOptions(r, &o);
    EXPECT_EQ(kept->Bounds(), Rectangle::Rect(10, 10, 12, 12));
    EXPECT_EQ(kept->At(10, 10)[0], 50);
}

}  // namespace
}  // namespace drovik

namespace drovik {
namespace {

TEST_F(ImageTest, ScreenshotKeyTakesOnePerPress) {
    auto dir = std::filesystem::temp_directory_path() / "draw_shot_test";
    // Files left by an interrupted run would spoil the counts, so the directory starts out empty.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto old = std::filesystem::current_path();
    // The screenshots are expected in the working directory, so the process moves there for the
    // duration of the test.
    std::filesystem::current_path(dir);
    bool down = false;
    // The variable says "F12" while the lookup below knows only "f12", so the name has to be
    // lowercased before it is resolved.
    std::map<std::string, std::string> env = {{"DROVIK_SCREENSHOT_KEY", "F12"}};
    imageDumper d([](std::string_view n) -> std::optional<int> { return n == "f12" ? std::optional<int>(99) : std::nullopt; },
                  [&](int k) { return k == 99 && down; },
                  [&](const char* n) { return env.count(n) ? env[n] : std::string(); });
    NewImageOptions o;
    o.Unmanaged = true;
    auto screen = NewImageWithOptions(Rectangle::Rect(0, 0, 4, 4), &o);
    auto shots = [&] {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(dir)) n += e.path().extension() == ".png";
        return n;
    };
    // One game tick: the key state is set first, update() polls it, and dump() then runs inside
    // the frame after the screen is drawn.
    auto tick = [&](bool isDown) {
        down = isDown;
        ASSERT_TRUE(d.update());
        frame([&] {
            screen->Fill(Color{0, 0, 65535, 65535});
            ASSERT_TRUE(d.dump(screen.get(), false));
        });
    };
    tick(true);
    EXPECT_EQ(shots(), 1);
    // The key is still held. A shot belongs to the change from up to down, so these two ticks add
    // none; the release and new press below do. The count of 2 also shows that the second file did
    // not overwrite the first.
    tick(true);
    tick(true);
    EXPECT_EQ(shots(), 1);
    tick(false);
    tick(true);
    EXPECT_EQ(shots(), 2);
    // Left before the directory is deleted, as some platforms refuse to remove the current one,
    // and later tests must not inherit a missing working directory.
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

TEST(ImageDumper, EngineVariablesWinOverTheirFallbacks) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string shot, internal;
    };
    // The DROVIKCORE name wins when both are set. In the last case it is set but empty, which
    // counts as unset, so the other name supplies "f1".
    const Case cases[] = {
        {{}, "", ""},
        {{{"DROVIK_SCREENSHOT_KEY", "f1"}, {"DROVIK_INTERNAL_IMAGES_KEY", "f2"}}, "f1", "f2"},
        {{{"DROVIKCORE_SCREENSHOT_KEY", "f3"}, {"DROVIK_SCREENSHOT_KEY", "f1"}}, "f3", ""},
        {{{"DROVIKCORE_INTERNAL_IMAGES_KEY", "f4"}, {"DROVIK_INTERNAL_IMAGES_KEY", "f2"}}, "", "f4"},
        {{{"DROVIKCORE_SCREENSHOT_KEY", ""}, {"DROVIK_SCREENSHOT_KEY", "f1"}}, "f1", ""},
    };
    for (const auto& c : cases) {
        // A mutable copy, since operator[] is not available on the const map of the case.
        auto env = c.env;
        imageDumper d([](std::string_view) { return std::optional<int>(); }, [](int) { return false; },
                      [&](const char* n) { return env.count(n) ? env[n] : std::string(); });
        EXPECT_EQ(d.envScreenshotKey(), c.shot);
        EXPECT_EQ(d.envInternalImagesKey(), c.internal);
        EXPECT_TRUE(d.update());  // the internal-images key only prints its notice
    }
}

}  // namespace
}  // namespace drovik

#include "fork/drovik/internal/builtinshader/builtinshader.hpp"
#include "fork/drovik/internal/graphics/shader.hpp"

namespace drovik {
namespace {

// The engine's compiler accepts the atlas's built-in sources, and every
// program begins with the 46 reserved dwords the queue writes.
TEST(RealCompiler, BuiltinSources) {
    const char* clearSource = "//zemt:unit pixels\n\npackage main\n\nfunc Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {\n\treturn vec4(0)\n}\n";
    for (auto src : {builtinshader::ShaderSource(builtinshader::FilterNearest, builtinshader::AddressUnsafe, false),
                     builtinshader::ShaderSource(builtinshader::FilterLinear, builtinshader::AddressUnsafe, false),
                     builtinshader::ShaderSource(builtinshader::FilterLinear, builtinshader::AddressRepeat, true),
                     std::string_view(clearSource)}) {
        auto p = graphics::CompileShader(src);
        ASSERT_TRUE(p) << p.error().Message();
        // Checked first because the loop indexes the leading seven uniforms.
        ASSERT_GE((*p)->Uniforms.size(), 7u);
        int dwords = 0;
        for (int i = 0; i < 7; ++i) dwords += (*p)->Uniforms[i].DwordCount();
        // The same total that fakeCompile builds by hand: if the reserved layout changes, the fake
        // and the offsets used in the uniform tests have to follow.
        EXPECT_EQ(dwords, 46);
        EXPECT_EQ((*p)->Unit, shaderir::UnitPixels);
    }
    auto cm = graphics::CompileShader(
        builtinshader::ShaderSource(builtinshader::FilterNearest, builtinshader::AddressUnsafe, true));
    ASSERT_TRUE(cm);
    const auto& names = (*cm)->UniformNames;
    // These two names are also spelled out in fakeCompile, so this ties the fake's matrix uniforms
    // to the real shader's.
    EXPECT_NE(std::find(names.begin(), names.end(), "ColorMBody"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "ColorMTranslation"), names.end());
}

}  // namespace
}  // namespace drovik

namespace drovik {
namespace {

TEST_F(ImageTest, MinifiedLinearDrawsUseMipmaps) {
    auto dst = NewImage(64, 64);
    // wantLevel tells whether the draw should leave a stored level 1 behind in the source image.
    struct Case { const char* name; Filter filter; double scale; bool disable; bool wantLevel; };
    const Case cases[] = {
        {"linear quarter", FilterLinear, 0.25, false, true},
        {"linear half: level 0 fits", FilterLinear, 0.5, false, false},
        {"disabled", FilterLinear, 0.25, true, false},
        {"nearest", FilterNearest, 0.25, false, false},
        {"almost one", FilterLinear, 0.9995, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh source per case, because a level stored by an earlier case would still be there
        // and hide a missing or unwanted one.
        auto src = NewImage(64, 64);
        std::vector<std::uint8_t> px(64 * 64 * 4, 255);
        src->WritePixels(px);
        DrawImageOptions o;
        o.Filter = c.filter;
        o.DisableMipmaps = c.disable;
        o.GeoM.Scale(c.scale, c.scale);
        frame([&] { dst->DrawImage(src.get(), &o); });
        EXPECT_EQ(src->internal()->Mipmap().StoredLevel(1) != nullptr, c.wantLevel);
    }
    auto src = NewImage(64, 64);
    DrawImageOptions o;
    o.Filter = FilterLinear;
    o.GeoM.Scale(0.25, 0.25);
    frame([&] { dst->DrawImage(src.get(), &o); });
    // Kept to compare identity at the end: the redraw must reuse this level and not replace it.
    auto* level = src->internal()->Mipmap().StoredLevel(1);
    ASSERT_NE(level, nullptr);
    // A change to the base marks the level dirty; the next minified draw redraws it in place.
    frame([&] { src->Fill(Color{65535, 0, 0, 65535}); });
    // The fill by itself just marks the level. It stays stale until a draw that needs it, so
    // changes that are never shown minified cost no redraw.
    EXPECT_TRUE(src->internal()->Mipmap().LevelDirty(1));
    frame([&] { dst->DrawImage(src.get(), &o); });
    EXPECT_FALSE(src->internal()->Mipmap().LevelDirty(1));
    EXPECT_EQ(src->internal()->Mipmap().StoredLevel(1), level);
}

}  // namespace
}  // namespace drovik

namespace drovik {
namespace {

TEST_F(ImageTest, GaussianBlur) {
    auto dst = NewImage(8, 8), src = NewImage(8, 8), other = NewImage(4, 4);
    g.Calls.clear();
    frame([&] { dst->ApplyGaussianBlur(src.get(), 0); });  // sigma 0 copies
    bool copied = false;
    // Searches the whole record, because the clears of the newly made images may be recorded ahead
    // of the copy.
    for (auto& c : g.Calls) copied |= c.find("blend=copy") != std::string::npos && c.rfind("DrawTriangles", 0) == 0;
    EXPECT_TRUE(copied);
    EXPECT_DEATH(dst->ApplyGaussianBlur(src.get(), 4), "drovik: ApplyGaussianBlur requires MPS blur support");
    // Sigma 1 would also need the native blur, which is off here, yet these cases report the bad
    // argument. The argument checks therefore come before the support check.
    EXPECT_DEATH(dst->ApplyGaussianBlur(dst.get(), 1),
                 "drovik: ApplyGaussianBlur source image must be different from the receiver");
    EXPECT_DEATH(dst->ApplyGaussianBlur(other.get(), 1),
                 "drovik: ApplyGaussianBlur requires the receiver and source images to be the same size");
    EXPECT_DEATH(dst->ApplyGaussianBlur(nullptr, 1), "drovik: the given image to ApplyGaussianBlur must not be nil");
}

// The native blur is the host's to report: off unless the back end offers it.
TEST_F(ImageTest, NativeBlurIsTheHostsAnswer) {
    EXPECT_FALSE(MPSBlurAvailable());
    host.mps = true;
    EXPECT_TRUE(MPSBlurAvailable());
    host.mps = false;
}

}  // namespace
}  // namespace drovik

namespace drovik {
namespace {

// Two triangles as a quad's halves, 0-1-2 and 1-2-3 of (x0,y0)-(x1,y1).
std::vector<Vertex> quadVertices(float x0, float y0, float x1, float y1) {
    std::vector<Vertex> vs(4);
    // Corner order is top left, top right, bottom left, bottom right, so the indices 0-1-2 and
    // 1-2-3 share the diagonal between corners 1 and 2.
    const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        vs[i].DstX = xs[i], vs[i].DstY = ys[i];
        vs[i].SrcX = 0, vs[i].SrcY = 0;
        vs[i].ColorR = vs[i].ColorG = vs[i].ColorB = vs[i].ColorA = 1;
    }
    return vs;
}

TEST_F(ImageTest, FillRuleDrawGoesThroughCounterAndCover) {
    auto dst = NewImage(32, 32), src = NewImage(4, 4);
    auto vs = quadVertices(2, 2, 20, 20);
    const std::vector<std::uint32_t> is = {0, 1, 2, 1, 2, 3};
    for (FillRule rule : {FillRuleNonZero, FillRuleEvenOdd}) {
        SCOPED_TRACE(rule);
        DrawTrianglesOptions o;
        o.FillRule = rule;
        // The caller's blend is lighter, as in the counting pass, so exactly two lighter draws are
        // expected: the counts and the final composite.
        o.CompositeMode = CompositeModeLighter;
        g.Calls.clear();
        frame([&] { dst->DrawTriangles32(vs, is, src.get(), &o); });
        auto d = draws();
        // The colour pass, the counts (lighter), the cover and the composite
        // with the caller's blend, after the clears of reused images.
        ASSERT_GE(d.size(), 4u) << ::testing::PrintToString(g.Calls);
        size_t lighter = 0;
        for (auto& c : d) lighter += c.find("blend=lighter") != std::string::npos;
        EXPECT_EQ(lighter, 2u) << ::testing::PrintToString(d);
        EXPECT_NE(d.back().find("blend=lighter"), std::string::npos);
        EXPECT_NE(d.back().find(":6]"), std::string::npos);
        bool cover = false;  // the cover reads the counts and the colour
        // A source list that neither starts with 0 nor ends in three zeros names the first source
        // and at least one more, which singles out the pass reading two images.
        for (auto& c : d) cover |= c.find("srcs=[0") == std::string::npos && c.find(" 0 0 0]") == std::string::npos;
        EXPECT_TRUE(cover) << ::testing::PrintToString(d);
    }
}

// A repeated table draws exactly what its indices as a plain array draw,
// and what its pattern cannot vouch for is still refused.
TEST_F(ImageTest, RepeatedIndicesDrawAsTheirArrayDoes) {
    auto dst = NewImage(32, 32), src = NewImage(4, 4);
    static constexpr std::uint32_t fan[6] = {0, 1, 2, 0, 2, 3};
    // Six indices per run, four vertices per run, three runs. Run 1 is the fan with 4 added: 4, 5,
    // 6, 4, 6, 7.
    const RepeatedIndices table(fan, 4, 3);
    EXPECT_EQ(std::vector<std::uint32_t>(table.first(2).begin(), table.first(2).end()),
              (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    std::vector<Vertex> vs;
    for (int q = 0; q < 3; ++q)
        for (const auto& v : quadVertices(float(2 + 8 * q), 2, float(8 + 8 * q), 9)) vs.push_back(v);
    std::vector<Vertex> buffer(vs.size());
    // The draw's own vertices and indices, the latter from its first vertex:
    // the atlas may record other draws into the same frame first.
    auto recorded = [&](size_t runs, auto draw) {
        frame(draw);
        std::vector<float> v(g.LastVertices.end() - std::ptrdiff_t(48 * runs), g.LastVertices.end());
        std::vector<std::uint32_t> is(g.LastIndices.end() - std::ptrdiff_t(6 * runs), g.LastIndices.end());
        // A vertex is 12 floats and a run has four. With 16 vertices recorded and three runs, base
        // is 16 - 12 = 4, and subtracting it makes the indices count from the draw's own first
        // vertex.
        const std::uint32_t base = static_cast<std::uint32_t>(g.LastVertices.size() / 12 - 4 * runs);
        for (auto& i : is) i -= base;
        return std::pair(v, is);
    };
    frame([&] { dst->DrawTriangles32(vs, table.first(3), src.get(), nullptr); });  // the images' first clears
    // One run and the full table, so both a partial and a complete use of the pattern are
    // compared.
    for (size_t runs : {1u, 3u}) {
        const auto plain = recorded(runs, [&] {
            dst->DrawTriangles32(std::span(vs).first(4 * runs), table.first(runs), src.get(), nullptr);
        });
        const auto repeated = recorded(runs, [&] {
            dst->DrawTriangles32(VertexSource(std::span(&vs[0].DstX, 48 * runs)), buffer, table, runs, src.get(),
                                 nullptr);
        });
        EXPECT_EQ(repeated, plain) << runs;
        EXPECT_EQ(repeated.second, std::vector<std::uint32_t>(table.first(runs).begin(), table.first(runs).end()));
    }
    // 36 floats are three vertices, so valid indices end at 2. The fan's last entry, position 5,
    // is 3 and must be refused even though the caller never passed an index array.
    const auto three = VertexSource(std::span(&vs[0].DstX, 36));  // three vertices for a whole quad
    EXPECT_DEATH(dst->DrawTriangles32(three, buffer, table, 1, src.get(), nullptr),
                 "drovik: indices\\[5\\] must be less than len\\(vertices\\) \\(3\\) but was 3");
    EXPECT_DEATH(dst->DrawTriangles32(VertexSource(std::span(&vs[0].DstX, 144)), buffer, table, 4, src.get(), nullptr),
                 "drovik: 4 runs of indices asked for but the table holds 3");
    static constexpr std::uint32_t pair[2] = {0, 1};
    // Two indices per run and two runs make 4, and 4 % 3 = 1. The test is on the total, not on a
    // single run.
    const RepeatedIndices odd(pair, 2, 3);
    EXPECT_DEATH(dst->DrawTriangles32(VertexSource(std::span(&vs[0].DstX, 72)), buffer, odd, 2, src.get(), nullptr),
                 "drovik: len\\(indices\\) % 3 must be 0");
}

TEST_F(ImageTest, TriangleDrawsFinishVerticesOnEveryPath) {
    // The caller's vertices reach the queue untouched and are finished there:
    // inside a frame, held for the next frame, or made concrete first to
    // pick a mipmap level. Every path must record the same vertices and
    // leave the caller's buffer as it was.
    auto dst = NewImage(32, 32), src = NewImage(8, 8);
    auto vs = quadVertices(2, 3, 20, 12);
    // Alpha differs per vertex, 0.25 to 1, so mixed-up vertices would show. Custom2 is set to 9 to
    // prove below that it is recorded as 0.
    for (size_t i = 0; i < vs.size(); ++i)
        vs[i].ColorR = 0.5f, vs[i].ColorA = 0.25f * float(i + 1), vs[i].Custom2 = 9, vs[i].SrcX = float(i);
    const auto before = vs;
    const std::vector<std::uint32_t> is = {0, 1, 2, 1, 2, 3};
    DrawTrianglesOptions o;
    o.ColorScaleMode = ColorScaleModeStraightAlpha;
    o.ColorM.Scale(0.5, 1, 1, 0.8);
    // The last four vertices of 12 floats each; other draws may precede them in the same frame.
    auto recorded = [&] { return std::vector<float>(g.LastVertices.end() - 48, g.LastVertices.end()); };
    frame([&] { dst->DrawTriangles32(vs, is, src.get(), &o); });
    const auto inFrame = recorded();
    dst->DrawTriangles32(vs, is, src.get(), &o);  // outside a frame: held
    // An empty frame, which sends the held draw to the driver.
    frame([] {});
    const auto held = recorded();
    EXPECT_EQ(held, inFrame);
    for (size_t i = 0; i < 4; ++i) {
        const float* v = inFrame.data() + 12 * i;
        const float a = before[i].ColorA;
        // For i = 1 alpha is 0.5, so red is 0.5 * 0.5 * 0.4 = 0.1 and alpha is 0.5 * 0.8 = 0.4.
        // Floats 4 and 7 are red and alpha, and 10 is Custom2.
        EXPECT_FLOAT_EQ(v[4], 0.5f * a * (0.5f * 0.8f)) << i;  // premultiplied, then scaled as premultiplied
        EXPECT_FLOAT_EQ(v[7], a * 0.8f) << i;
        EXPECT_EQ(v[10], 0) << i;
    }
    o.Filter = FilterLinear;  // a minified linear draw picks its level from finished vertices
    frame([&] { dst->DrawTriangles32(vs, is, src.get(), &o); });
    const auto linear = recorded();
    // Floats 2 and 3 are the source position, which depends on the mipmap level chosen, so they
    // are left out of the comparison.
    for (size_t i = 0; i < 48; ++i)
        if (i % 12 != 2 && i % 12 != 3) {
            EXPECT_EQ(linear[i], inFrame[i]) << i;
        }
    for (size_t i = 0; i < vs.size(); ++i) {
        EXPECT_EQ(std::memcmp(&vs[i], &before[i], sizeof(Vertex)), 0) << i;
    }
}

TEST_F(ImageTest, AntiAliasedDrawKeepsCallerVertices) {
    // Anti-aliased drawing works at doubled size, so positions are scaled on the way. The caller's
    // own vertices must come back unscaled.
    auto dst = NewImage(16, 16), src = NewImage(4, 4);
    auto vs = quadVertices(1, 1, 9, 5);
    const auto before = vs;
    const std::vector<std::uint32_t> is = {0, 1, 2};
    DrawTrianglesOptions o;
    o.AntiAlias = true;
    frame([&] { dst->DrawTriangles32(vs, is, src.get(), &o); });
    for (size_t i = 0; i < vs.size(); ++i) {
        EXPECT_EQ(vs[i].DstX, before[i].DstX);
        EXPECT_EQ(vs[i].DstY, before[i].DstY);
    }
    // A zero Blend is not source-over: the destination is copied up and back.
    auto d = draws();
    ASSERT_FALSE(d.empty());
    EXPECT_NE(d.back().find("blend=copy"), std::string::npos) << ::testing::PrintToString(d);
    // Dropped so that the last draw found below belongs to the second, source-over pass.
    g.Calls.clear();
    o.CompositeMode = CompositeModeSourceOver;
    frame([&] { dst->DrawTriangles32(vs, is, src.get(), &o); });
    d = draws();
    ASSERT_FALSE(d.empty());
    EXPECT_NE(d.back().find("blend=source-over"), std::string::npos) << ::testing::PrintToString(d);
}

TEST_F(ImageTest, StencilPathsOnDisposedDestinationStop) {
    auto dst = NewImage(8, 8), src = NewImage(4, 4);
    auto vs = quadVertices(0, 0, 4, 4);
    const std::vector<std::uint32_t> is = {0, 1, 2};
    dst->Dispose();
    dst->DrawTriangles32(vs, is, src.get(), nullptr);  // the plain path is silent
    DrawTrianglesOptions o;
    o.AntiAlias = true;
    EXPECT_DEATH(dst->DrawTriangles32(vs, is, src.get(), &o), "drovik: the image is already disposed");
    // Anti-aliasing off and a fill rule on: either one alone selects the stencil path, and both
    // must refuse the disposed destination.
    o.AntiAlias = false;
    o.FillRule = FillRuleEvenOdd;
    EXPECT_DEATH(dst->DrawTriangles32(vs, is, src.get(), &o), "drovik: the image is already disposed");
    auto sh = NewShader("custom");
    ASSERT_TRUE(sh);
    DrawTrianglesShaderOptions so;
    so.FillRule = FillRuleNonZero;
    EXPECT_DEATH(dst->DrawTrianglesShader32(vs, is, sh->get(), &so), "drovik: the image is already disposed");
    so.FillRule = 7;
    // A live destination, so the stop is due to the unknown fill rule and not to disposal.
    auto live = NewImage(8, 8);
    EXPECT_DEATH(live->DrawTrianglesShader32(vs, is, sh->get(), &so), "drovik: not reached");
}

TEST_F(ImageTest, LargerDestinationGrowsTheOffscreenImage) {
    auto src = NewImage(4, 4);
    auto vs = quadVertices(0, 0, 4, 4);
    const std::vector<std::uint32_t> is = {0, 1, 2};
    DrawTrianglesOptions o;
    o.FillRule = FillRuleNonZero;
    auto small = NewImage(8, 8);
    frame([&] { small->DrawTriangles32(vs, is, src.get(), &o); });
    // The offscreen image is shared between tests and may already be larger, so the checks use
    // containment and a union instead of an exact size.
    auto before = stencilOffscreenImage1Bounds();
    EXPECT_TRUE(Rectangle::Rect(0, 0, 8, 8).In(before));
    // A sub-image away from the origin, anti-aliased: the doubled region.
    auto big = NewImage(300, 200);
    auto* sub = big->SubImage(Rectangle::Rect(100, 50, 300, 200));
    o.AntiAlias = true;
    frame([&] { sub->DrawTriangles32(vs, is, src.get(), &o); });
    // Twice the sub-image's rectangle: (100,50)-(300,200) becomes (200,100)-(600,400). The old
    // bounds stay included, so the image grows and does not move.
    EXPECT_EQ(stencilOffscreenImage1Bounds(), before.Union(Rectangle::Rect(200, 100, 600, 400)));
    // A region inside is served by the same image.
    frame([&] { small->DrawTriangles32(vs, is, src.get(), &o); });
    EXPECT_EQ(stencilOffscreenImage1Bounds(), before.Union(Rectangle::Rect(200, 100, 600, 400)));
}

}  // namespace
}  // namespace drovik
