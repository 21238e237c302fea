/*
 * Draws through the public image API on a real OpenGL context and compares pixels read back
 * afterwards. The fixture starts the engine, skips its tests when no context is available, and
 * runs drawing code inside a frame that also checks for engine errors. Small helpers build source
 * images and vertex lists whose results can be worked out by hand. The later tests cover
 * allocation counts, frames drawn for no picture, and the final screen, which is redirected into
 * ordinary images so that it can be read back the same way.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fork/drovik/image.hpp"
#include "fork/drovik/internal/gltest/gltest.hpp"
#include "fork/drovik/internal/uiimage/uiimage.hpp"
#include "fork/drovik/run.hpp"
#include "fork/drovik/shader.hpp"
#include "internal/core/testing/alloc_counter.hpp"

namespace drovik {
namespace {

using Pixel = std::array<std::uint8_t, 4>;

// The engine on the OpenGL driver, once per process.
class DrawGL : public ::testing::Test {
public:
    // Runs once before the suite's first test. The start-up message is kept in a static member
    // because SetUp, which decides about skipping, runs on a new fixture object for each test.
    static void SetUpTestSuite() {
        auto& s = testgl::start();
        failure = s.failure;
    }
    void SetUp() override {
        if (!failure.empty()) GTEST_SKIP() << "no OpenGL context: " << failure;
    }
    // A failed ASSERT here returns only from this helper, so the calling test carries on with its
    // own checks.
    void frame(const std::function<void()>& f) {
        ASSERT_TRUE(testgl::frame(f));
        ASSERT_FALSE(ui::Error().has_value()) << ui::Error()->Message();
    }
    // With opaque white as the source, the drawn colour is the vertex or scale colour alone.
    static std::unique_ptr<Image> white(int w, int h) {
        auto img = NewImage(w, h);
        std::vector<std::uint8_t> px(static_cast<size_t>(w * h * 4), 255);
        img->WritePixels(px);
        return img;
    }
    static Pixel at(Image* img, int x, int y) { return img->At(x, y); }

    // Empty when the context came up; otherwise the text shown as the reason for skipping.
    static inline std::string failure;
};

// Pixels are premultiplied RGBA bytes, so full transparency is all zeros.
const Pixel none = {0, 0, 0, 0}, red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};

// The source point (1, 1) is the same for every vertex, so a whole triangle samples one spot
// inside the white source.
Vertex vertex(float x, float y, std::array<float, 4> c) {
    Vertex v;
    v.DstX = x, v.DstY = y, v.SrcX = 1, v.SrcY = 1;
    v.ColorR = c[0], v.ColorG = c[1], v.ColorB = c[2], v.ColorA = c[3];
    return v;
}

// Rectangles as two triangles each, both of the same winding.
void addRect(std::vector<Vertex>& vs, std::vector<std::uint32_t>& is, float x0, float y0, float x1, float y1,
             std::array<float, 4> c = {1, 0, 0, 1}) {
    // Taken before the corners are pushed, so that the indices refer to this rectangle's own four
    // vertices.
    auto b = static_cast<std::uint32_t>(vs.size());
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}) vs.push_back(vertex(x, y, c));
    // The corners are numbered top-left, top-right, bottom-left, bottom-right; the two triangles
    // share the diagonal from 1 to 2.
    for (std::uint32_t i : {0u, 1u, 2u, 2u, 1u, 3u}) is.push_back(b + i);
}

// The rectangles overlap from 10 to 18 on both axes. Pixel (14, 14) is covered twice with the same
// winding: the sum 2 is non-zero, so that rule fills it, while an even count leaves it empty under
// the other.
TEST_F(DrawGL, FillRulesOfOverlappingShapes) {
    auto src = white(4, 4);
    auto shader = NewShader("//zemt:unit pixels\n\npackage main\n\n"
                            "func Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {\n\treturn color\n}\n");
    ASSERT_TRUE(shader) << shader.error().Message();
    std::vector<Vertex> vs;
    std::vector<std::uint32_t> is;
    addRect(vs, is, 2, 2, 18, 18);
    addRect(vs, is, 10, 10, 26, 26);
    // A triangle and the same triangle wound the other way.
    vs.push_back(vertex(2, 28, {1, 0, 0, 1}));
    vs.push_back(vertex(30, 28, {1, 0, 0, 1}));
    vs.push_back(vertex(30, 31, {1, 0, 0, 1}));
    // The two rectangles took vertices 0 to 7, so the triangle starts at 8. Swapping the last two
    // indices reverses its winding.
    for (std::uint32_t i : {8u, 9u, 10u, 8u, 10u, 9u}) is.push_back(i);

    struct Case {
        const char* name;
        FillRule rule;
        bool useShader;
        Pixel overlap;
    };
    const Case cases[] = {
        {"non-zero", FillRuleNonZero, false, red},
        {"even-odd", FillRuleEvenOdd, false, none},
        {"non-zero shader", FillRuleNonZero, true, red},
        {"even-odd shader", FillRuleEvenOdd, true, none},
    };
    auto dst = NewImage(32, 32);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame([&] {
            dst->Clear();
            if (c.useShader) {
                DrawTrianglesShaderOptions o;
                o.FillRule = c.rule;
                dst->DrawTrianglesShader32(vs, is, shader->get(), &o);
            } else {
                DrawTrianglesOptions o;
                o.FillRule = c.rule;
                dst->DrawTriangles32(vs, is, src.get(), &o);
            }
        });
        EXPECT_EQ(at(dst.get(), 5, 5), red);
        EXPECT_EQ(at(dst.get(), 22, 22), red);
        EXPECT_EQ(at(dst.get(), 14, 14), c.overlap);
        EXPECT_EQ(at(dst.get(), 28, 5), none);
        // The two coverings add up to winding 0 and to an even count, so the pixel stays empty
        // under both rules.
        EXPECT_EQ(at(dst.get(), 28, 29), none) << "opposite windings cancel";
    }
}

// Positions in a sub-image use the parent's coordinates, so the rectangle at (20, 12) must land
// there in root although the view begins at (16, 8).
TEST_F(DrawGL, FillRuleOnASubImageAwayFromTheOrigin) {
    auto src = white(4, 4);
    auto root = NewImage(48, 48);
    auto* dst = root->SubImage(Rectangle::Rect(16, 8, 48, 40));
    std::vector<Vertex> vs;
    std::vector<std::uint32_t> is;
    addRect(vs, is, 20, 12, 30, 20);
    DrawTrianglesOptions o;
    o.FillRule = FillRuleNonZero;
    frame([&] {
        root->Clear();
        dst->DrawTriangles32(vs, is, src.get(), &o);
    });
    EXPECT_EQ(at(root.get(), 25, 15), red);
    // (25, 15) less the view's origin (16, 8) is (9, 7), where the shape would appear if the
    // origin were subtracted from the position.
    EXPECT_EQ(at(root.get(), 9, 7), none);
    EXPECT_EQ(at(root.get(), 35, 30), none);
}

TEST_F(DrawGL, AntiAliasedDraws) {
    auto src = white(4, 4);
    // The long edge runs along x + y = 32, so the centre of a pixel (x, 31 - x) lies exactly on
    // it.
    std::vector<Vertex> vs = {vertex(2, 2, {1, 0, 0, 1}), vertex(30, 2, {1, 0, 0, 1}), vertex(2, 30, {1, 0, 0, 1})};
    const std::vector<std::uint32_t> is = {0, 1, 2};
    auto dst = NewImage(32, 32);
    std::vector<std::uint8_t> bluePx(32 * 32 * 4);
    // Sets the blue and alpha bytes of each pixel, leaving red and green at 0.
    for (size_t i = 0; i < bluePx.size(); i += 4) bluePx[i + 2] = bluePx[i + 3] = 255;

    // Source-over: pixels outside the triangle stay exactly as they were;
    // pixels the diagonal crosses mix.
    dst->WritePixels(bluePx);
    DrawTrianglesOptions o;
    o.AntiAlias = true;
    o.CompositeMode = CompositeModeSourceOver;
    frame([&] { dst->DrawTriangles32(vs, is, src.get(), &o); });
    EXPECT_EQ(at(dst.get(), 6, 6), red);
    EXPECT_EQ(at(dst.get(), 28, 28), blue);
    EXPECT_EQ(at(dst.get(), 0, 0), blue);
    int mixed = 0;
    for (int x = 0; x < 32; ++x) {
        auto p = at(dst.get(), x, 31 - x);
        // Counts a pixel only when both red and blue are partly present, so neither a plain
        // background pixel nor a fully covered one passes.
        mixed += p[0] > 0 && p[0] < 255 && p[2] > 0 && p[2] < 255;
    }
    EXPECT_GT(mixed, 10);

    // Copy: the region is copied up and back, so outside pixels survive.
    dst->WritePixels(bluePx);
    o.CompositeMode = CompositeModeCopy;
    frame([&] { dst->DrawTriangles32(vs, is, src.get(), &o); });
    EXPECT_EQ(at(dst.get(), 6, 6), red);
    // (28, 28) lies inside the triangle's bounding box but beyond its long edge; (31, 0) lies
    // outside the box altogether. Both have to keep the background.
    EXPECT_EQ(at(dst.get(), 28, 28), blue);
    EXPECT_EQ(at(dst.get(), 31, 0), blue);

    // A fill rule with anti-aliasing.
    dst->Clear();
    o.CompositeMode = CompositeModeCustom;
    o.FillRule = FillRuleEvenOdd;
    frame([&] { dst->DrawTriangles32(vs, is, src.get(), &o); });
    EXPECT_EQ(at(dst.get(), 6, 6), red);
    EXPECT_EQ(at(dst.get(), 28, 28), none);
    // The centre (16.5, 15.5) sums to 32, so the edge crosses this pixel and its alpha must fall
    // strictly between empty and full.
    auto edge = at(dst.get(), 16, 15);
    EXPECT_GT(edge[3], 0);
    EXPECT_LT(edge[3], 255);
}

// Calls f once per pixel, row by row. In an image 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1)
// * 4 = 36.
std::unique_ptr<Image> imageOf(int w, int h, const std::function<Pixel(int, int)>& f) {
    auto img = NewImage(w, h);
    std::vector<std::uint8_t> px(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto p = f(x, y);
            std::copy(p.begin(), p.end(), px.begin() + (y * w + x) * 4);
        }
    img->WritePixels(px);
    return img;
}

// Overwrites the whole image with the given bytes; nothing of the previous content is blended in.
void fillWith(Image* img, Pixel p) {
    auto [w, h] = img->Size();
    std::vector<std::uint8_t> px(static_cast<size_t>(w * h * 4));
    for (size_t i = 0; i < px.size(); i += 4) std::copy(p.begin(), p.end(), px.begin() + i);
    img->WritePixels(px);
}

// Representative draws of the public API, checked pixel by pixel.
TEST_F(DrawGL, DrawsProduceTheirPixels) {
    const Pixel green = {0, 255, 0, 255}, whitePx = {255, 255, 255, 255};
    // Quadrants of 2 x 2: red, green / blue, white.
    auto quad4 = imageOf(4, 4, [&](int x, int y) { return y < 2 ? (x < 2 ? red : green) : (x < 2 ? blue : whitePx); });
    // Half-transparent red in premultiplied form. Drawn over opaque blue it leaves 255 * (1 - 128
    // / 255) = 127 of the blue, and the alpha adds up to 255 again.
    auto halfRed = imageOf(4, 4, [](int, int) { return Pixel{128, 0, 0, 128}; });
    // Eight equal rows keep the sampled middle row away from the top and bottom edges, so the
    // linear case mixes only along x.
    auto pair = imageOf(2, 8, [&](int x, int) { return x == 0 ? red : green; });
    auto checker = imageOf(16, 16, [&](int x, int y) { return (x + y) % 2 ? red : blue; });
    auto uniformShader = NewShader("//zemt:unit pixels\n\npackage main\n\nvar Level float\n\n"
                                   "func Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {\n"
                                   "\treturn vec4(Level, 0, 0, 1)\n}\n");
    ASSERT_TRUE(uniformShader) << uniformShader.error().Message();

    // Maps an 8 x 8 area one to one onto source positions 0 to 8 of a 4 x 4 image, so everything
    // from 4 on lies outside the source. Repeating takes x = 6 back to 2, which is green at the
    // top; clamping to zero gives transparency there.
    auto rect = [](Image* dst, Image* src, Address a) {
        std::vector<Vertex> vs;
        std::vector<std::uint32_t> is;
        addRect(vs, is, 0, 0, 8, 8, {1, 1, 1, 1});
        // Listed in the corner order of addRect: top-left, top-right, bottom-left, bottom-right.
        const float sx[4] = {0, 8, 0, 8}, sy[4] = {0, 0, 8, 8};
        for (int i = 0; i < 4; ++i) vs[i].SrcX = sx[i], vs[i].SrcY = sy[i];
        DrawTrianglesOptions o;
        o.Address = a;
        dst->DrawTriangles32(vs, is, src, &o);
    };
    struct Want {
        int x, y;
        Pixel p;
    };
    // A null prep leaves the new target blank. The tolerance applies to each channel separately
    // and is 0 unless a case sets it.
    struct Case {
        const char* name;
        std::function<void(Image*)> prep;
        std::function<void(Image*)> draw;
        std::vector<Want> want;
        int tolerance = 0;
    };
    const std::vector<Case> cases = {
        {"translate",
         nullptr,
         [&](Image* d) {
             DrawImageOptions o;
             // The 4 x 4 source covers x from 3 to 6 and y from 5 to 8, so (2, 5) and (7, 9) are
             // just outside and (6, 8) is the last white pixel.
             o.GeoM.Translate(3, 5);
             d->DrawImage(quad4.get(), &o);
         },
         {{3, 5, red}, {5, 5, green}, {3, 7, blue}, {6, 8, whitePx}, {2, 5, none}, {7, 9, none}}},
        {"scale nearest",
         nullptr,
         [&](Image* d) {
             DrawImageOptions o;
             // The quadrant border moves from 2 to 4: (3, 3) is still red and (4, 0) already
             // green.
             o.GeoM.Scale(2, 2);
             d->DrawImage(quad4.get(), &o);
         },
         {{3, 3, red}, {4, 0, green}, {7, 7, whitePx}, {8, 8, none}}},
        {"colour scale",
         nullptr,
         [&](Image* d) {
             DrawImageOptions o;
             // All four premultiplied channels are halved. 255 becomes 127.5, which may round
             // either way, hence the tolerance of 1.
             o.ColorScale.ScaleAlpha(0.5f);
             d->DrawImage(quad4.get(), &o);
         },
         {{0, 0, {128, 0, 0, 128}}, {3, 3, {128, 128, 128, 128}}},
         1},
        {"colour matrix swaps red and green",
         nullptr,
         [&](Image* d) {
             DrawImageOptions o;
             // Clearing the two diagonal entries and setting the two crossed ones exchanges red
             // and green. Blue keeps its own entry and must come out unchanged.
             o.ColorM.SetElement(0, 0, 0);
             o.ColorM.SetElement(0, 1, 1);
             o.ColorM.SetElement(1, 0, 1);
             o.ColorM.SetElement(1, 1, 0);
             d->DrawImage(quad4.get(), &o);
         },
         {{0, 0, green}, {2, 0, red}, {0, 2, blue}}},
        {"colour matrix translation",
         nullptr,
         [&](Image* d) {
             DrawImageOptions o;
             // Adds a full unit of blue: red turns to magenta and green to cyan, with alpha still
             // 255.
             o.ColorM.Translate(0, 0, 1, 0);
             d->DrawImage(quad4.get(), &o);
         },
         {{0, 0, {255, 0, 255, 255}}, {2, 0, {0, 255, 255, 255}}}},
        {"sub-image source",
         nullptr,
         [&](Image* d) { d->DrawImage(quad4->SubImage(Rectangle::Rect(2, 0, 4, 2)), nullptr); },
         {{0, 0, green}, {1, 1, green}, {2, 0, none}, {0, 2, none}}},
        {"source-over mixes",
         [&](Image* d) { fillWith(d, blue); },
         [&](Image* d) { d->DrawImage(halfRed.get(), nullptr); },
         {{0, 0, {128, 0, 127, 255}}, {5, 5, blue}},
         1},
        {"copy replaces",
         [&](Image* d) { fillWith(d, blue); },
         [&](Image* d) {
             DrawImageOptions o;
             // The half-transparent source replaces the blue, alpha included, but only inside the
             // 4 x 4 area that is drawn.
             o.CompositeMode = CompositeModeCopy;
             d->DrawImage(halfRed.get(), &o);
         },
         {{0, 0, {128, 0, 0, 128}}, {5, 5, blue}}},
        {"clear",
         [&](Image* d) { fillWith(d, blue); },
         [&](Image* d) {
             DrawImageOptions o;
             // The source colours don't matter here; the covered area becomes transparent and (4,
             // 4), just beyond it, stays blue.
             o.CompositeMode = CompositeModeClear;
             d->DrawImage(quad4.get(), &o);
         },
         {{0, 0, none}, {3, 3, none}, {4, 4, blue}}},
        {"destination-out",
         [&](Image* d) { fillWith(d, blue); },
         [&](Image* d) {
             DrawImageOptions o;
             // Keeps the part of the target that the source alpha leaves: 255 * (1 - 128 / 255) =
             // 127 for both blue and alpha.
             o.CompositeMode = CompositeModeDestinationOut;
             d->DrawImage(halfRed.get(), &o);
         },
         {{0, 0, {0, 0, 127, 127}}, {4, 4, blue}},
         1},
        {"repeat address", nullptr, [&](Image* d) { rect(d, quad4.get(), AddressRepeat); },
         {{4, 0, red}, {6, 0, green}, {0, 4, red}, {0, 6, blue}, {7, 7, whitePx}}},
        {"clamp-to-zero address", nullptr, [&](Image* d) { rect(d, quad4.get(), AddressClampToZero); },
         {{1, 1, red}, {3, 3, whitePx}, {4, 0, none}, {0, 4, none}, {8, 8, none}}},
        {"linear filter mixes",
         nullptr,
         [&](Image* d) {
             DrawImageOptions o;
             // The image becomes 16 wide. At x = 12 the sample is 12.5 / 8 = 1.5625, a sixteenth
             // past the centre of texel 1, so green and alpha both drop to 239.
             o.GeoM.Scale(8, 1);
             o.Filter = FilterLinear;
             d->DrawImage(pair.get(), &o);
         },
         // Pixel centre x + 0.5 samples at (x + 0.5) / 8: 1/16, 7/16 and 9/16 of the way from
         // texel 0 to texel 1; beyond texel 1 lies the transparent padding.
         {{4, 4, {239, 16, 0, 255}}, {7, 4, {143, 112, 0, 255}}, {8, 4, {112, 143, 0, 255}}, {12, 4, {0, 239, 0, 239}}},
         2},
        {"fill a sub-image",
         nullptr,
         [&](Image* d) { d->SubImage(Rectangle::Rect(4, 4, 8, 8))->Fill(Color{65535, 0, 0, 65535}); },
         {{4, 4, red}, {7, 7, red}, {3, 3, none}, {8, 8, none}}},
        {"shader uniform",
         nullptr,
         [&](Image* d) {
             DrawRectShaderOptions o;
             // 0.5 * 255 = 127.5 can round to 127 or 128, which the tolerance of 1 allows.
             o.Uniforms["Level"] = 0.5f;
             d->DrawRectShader(8, 8, uniformShader->get(), &o);
         },
         {{0, 0, {128, 0, 0, 255}}, {7, 7, {128, 0, 0, 255}}, {8, 8, none}},
         1},
        {"minified linear draw",
         nullptr,
         [&](Image* d) {
             DrawImageOptions o;
             // Target pixel 1 has its centre at 1.5 * 4 = 6 in the source, a corner where two red
             // and two blue texels meet, so the average is half of each.
             o.GeoM.Scale(0.25, 0.25);
             o.Filter = FilterLinear;
             d->DrawImage(checker.get(), &o);
         },
         {{1, 1, {128, 0, 128, 255}}, {4, 4, none}},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new target per case keeps one case's pixels out of the next.
        auto dst = NewImage(16, 16);
        if (c.prep) c.prep(dst.get());
        frame([&] { c.draw(dst.get()); });
        for (const auto& w : c.want) {
            auto got = at(dst.get(), w.x, w.y);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(got[k], w.p[k], c.tolerance)
                    << "at (" << w.x << "," << w.y << ") channel " << k << ": got " << int(got[0]) << ","
                    << int(got[1]) << "," << int(got[2]) << "," << int(got[3]);
        }
    }
}

// The battlefield's effects: a shader of their own with raw uniforms that
// change on every draw, between ordinary image draws. Once such a frame has
// been drawn, drawing it again allocates nothing down to the driver.
TEST_F(DrawGL, EffectShaderDrawsAllocateNothingOnceWarm) {
    auto effect = NewShader("//zemt:unit pixels\n\npackage main\n\nvar Strength float\nvar Center vec2\nvar Tint vec4\n\n"
                            "func Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {\n"
                            "\treturn Tint * Strength * step(distance(dstPos.xy, Center), 6)\n}\n");
    ASSERT_TRUE(effect) << effect.error().Message();
    auto src = white(4, 4);
    auto dst = NewImage(64, 64);
    std::vector<Vertex> vs;
    std::vector<std::uint32_t> is;
    addRect(vs, is, 4, 4, 28, 28, {1, 1, 1, 1});
    // Seven tightly packed floats in the order the shader declares its uniforms: Strength, the two
    // parts of Center, then Tint. Reordering either side would feed values to the wrong uniform.
    struct {
        float strength, cx, cy, tint[4];
    } u{};
    constexpr int draws = 24;
    // Built as a std::function once, before counting starts, because converting the lambda at each
    // call could itself allocate.
    const std::function<void()> drawFrame = [&] {
        dst->Clear();
        for (int i = 0; i < draws; ++i) {
            DrawImageOptions io;
            // Eight images to a row: i = 10 lands at (16, 8).
            io.GeoM.Translate(i % 8 * 8, i / 8 * 8);
            dst->DrawImage(src.get(), &io);
            // The values depend on i, so consecutive draws carry different uniforms.
            u = {0.5f + 0.02f * i, 16.0f + i, 16.0f, {1, 0.5f, 0.25f, 1}};
            DrawRectShaderRawOptions ro;
            ro.GeoM.Translate(i % 4 * 16, 32);
            ro.RawUniforms = reinterpret_cast<const std::uint32_t*>(&u);
            // Counts 32-bit words, one per float in u; it has to follow the struct if a field is
            // added.
            ro.DwordCount = 7;
            dst->DrawRectShaderRaw(16, 16, effect->get(), &ro);
            // Changes the strength once more, so the triangle draw differs from the rectangle draw
            // before it.
            u.strength += 0.01f;
            dst->DrawTrianglesShaderRaw(vs, is, effect->get(), reinterpret_cast<const std::uint32_t*>(&u), 7, nullptr);
        }
    };
    // Frames take turns among the pooled command queues: each has seen it.
    for (int warm = 0; warm < 4; ++warm) frame(drawFrame);
    // Starts counting only after the warm-up frames. Setup that allocates, such as the vertex
    // lists and images, belongs above this line.
    hw::testing::AllocationCounter allocs;
    ASSERT_TRUE(testgl::frame(drawFrame));
    // The count is read before the error check, so that check can't add to it.
    EXPECT_EQ(allocs.Count(), 0u);
    ASSERT_FALSE(ui::Error().has_value());
}

// A frame drawn for no picture drops the draws into images redrawn every
// frame, and only those: a cache drawn in the same frame keeps its pixels,
// and the next real frame draws the marked image as it would have.
TEST_F(DrawGL, AFrameForNoPictureDropsOnlyTheDrawsOfImagesRedrawnEveryFrame) {
    const Pixel green = {0, 255, 0, 255};
    auto& host = testgl::start().h;
    auto src = white(2, 2);
    auto redrawn = NewImage(4, 4), cache = NewImage(4, 4);
    redrawn->SetRedrawnEveryFrame(true);
    // Leaves the right and lower part in colour c and the top-left corner blue, so later checks
    // can tell the fill from the image draw.
    const auto paint = [&](Image* dst, Color c) {
        dst->Fill(c);
        DrawImageOptions o;
        o.ColorScale.Set(0, 0, 1, 1);
        dst->DrawImage(src.get(), &o);  // blue at the top-left 2 x 2
    };
    // Color channels have 16 bits, so 0xffff here matches 255 in a Pixel.
    const Color r{0xffff, 0, 0, 0xffff}, g{0, 0xffff, 0, 0xffff};
    frame([&] { paint(redrawn.get(), r), paint(cache.get(), r); });
    // The host is shared by the whole process, so the flag has to be cleared again or later frames
    // would be dropped too.
    host.discard.store(true);
    frame([&] {
        paint(redrawn.get(), g);
        // Covers (3, 3), so the check for red there would also catch this fill getting through the
        // view.
        redrawn->SubImage(Rectangle::Rect(2, 2, 4, 4))->Fill(g);  // views share the mark
        paint(cache.get(), g);
    });
    host.discard.store(false);
    // Red is left from the first frame: both green fills that touch this pixel were dropped, while
    // the unmarked cache below turned green.
    EXPECT_EQ(at(redrawn.get(), 3, 3), red);
    EXPECT_EQ(at(redrawn.get(), 0, 0), blue);
    EXPECT_EQ(at(cache.get(), 3, 3), green);
    EXPECT_EQ(at(cache.get(), 0, 0), blue);

    frame([&] { paint(redrawn.get(), g); });
    EXPECT_EQ(at(redrawn.get(), 3, 3), green);
    EXPECT_EQ(at(redrawn.get(), 0, 0), blue);

    // Unmarked, its draws are kept whatever the frame.
    redrawn->SetRedrawnEveryFrame(false);
    host.discard.store(true);
    // Sent in a discarded frame as before, but the mark is gone, so red must replace the green.
    frame([&] { redrawn->Fill(r); });
    host.discard.store(false);
    EXPECT_EQ(at(redrawn.get(), 3, 3), red);
}

// The run entry's images as plain engine images, so that the final screen
// reads back like any other image.
struct plainRunImages final : RunImages {
    struct img final : RunImage {
        // Set only for images created by NewImage. A sub-image wrapper leaves it null and refers
        // to pixels owned elsewhere through view.
        std::unique_ptr<Image> own;
        Image* view = nullptr;
        ui::Image* UI() override { return nullptr; }
        Image* Public() override { return view; }
        int Width() const override { return view->Bounds().Dx(); }
        int Height() const override { return view->Bounds().Dy(); }
        void Deallocate() override {
            // Only the owner frees its image; for a sub-image wrapper this does nothing.
            if (own) own->Deallocate();
        }
        bool IsDisposed() const override { return view->isDisposed(); }
    };
    Image* screen = nullptr;
    std::unique_ptr<RunImage> NewImage(int w, int h, int kind) override {
        auto i = std::make_unique<img>();
        // The qualification is needed because the member function NewImage hides the free function
        // of the same name.
        i->own = drovik::NewImage(w, h);
        i->view = i->own.get();
        // Remembers the latest image of this kind, so a second game using the same object replaces
        // the pointer.
        if (kind == 1) screen = i->view;
        return i;
    }
    RunImage* SubImageInto(std::unique_ptr<RunImage>& view, RunImage& root, int w, int h) override {
        // Reuses the caller's wrapper when there is one and only points it at the new view. The
        // cast below relies on the wrapper having been made here.
        if (!view) view = std::make_unique<img>();
        static_cast<img*>(view.get())->view = root.Public()->SubImage(Rectangle::Rect(0, 0, w, h));
        return view.get();
    }
    void ClearRect(RunImage&, int, int, int, int) override {}
    void DrawFinal(RunImage&, RunImage&, double, double, double, int, bool) override {
        ADD_FAILURE() << "only a capacity provider draws through here";
    }
};

// A two-pixel frame, red then blue; with a final drawer it draws the final
// screen itself.
struct twoPixelGame : Game {
    void Draw(Image* offscreen) override {
        // Kept so that a test can compare it with the offscreen handed to the final drawer.
        drawn = offscreen;
        // Eight bytes are exactly two pixels, so the offscreen must be 2 x 1, the size Layout
        // returns.
        const std::uint8_t px[8] = {255, 0, 0, 255, 0, 0, 255, 255};
        offscreen->WritePixels(px);
    }
    std::pair<int, int> Layout(int, int) override { return {2, 1}; }
    hw::Result<void> Update() override { return hw::Ok(); }
    Image* drawn = nullptr;
};
// Also implements FinalScreenDrawer, records the arguments it receives and fills the screen green,
// a colour absent from the game's own frame.
struct ownFinalGame final : twoPixelGame, FinalScreenDrawer {
    void DrawFinalScreen(FinalScreen& s, Image* offscreen, const GeoM& geoM) override {
        screen = &s, offscreenSeen = offscreen, seen = geoM;
        s.Fill({0, 0xffff, 0, 0xffff});
    }
    FinalScreen* screen = nullptr;
    Image* offscreenSeen = nullptr;
    GeoM seen;
};

// First the engine scales the two-pixel frame by 2, so columns 0 and 1 are red and 2 and 3 blue
// with no blending. Then a game with its own drawer must receive the screen, the offscreen and the
// matrix, and its green must be what remains.
TEST_F(DrawGL, TheEngineDrawsTheFinalScreenUnlessTheGameDoes) {
    plainRunImages imgs;
    twoPixelGame plain;
    auto a = detail::newGameForUI(plain, imgs, false);
    a->NewOffscreenImage(2, 1);
    a->NewScreenImage(4, 2);
    frame([&] {
        ASSERT_TRUE(a->DrawOffscreen());
        a->DrawFinalScreen(2, 0, 0);  // a whole scale: nearest
    });
    EXPECT_EQ(at(imgs.screen, 0, 0), red);
    EXPECT_EQ(at(imgs.screen, 1, 1), red);
    EXPECT_EQ(at(imgs.screen, 2, 0), blue);
    EXPECT_EQ(at(imgs.screen, 3, 1), blue);

    ownFinalGame own;
    auto b = detail::newGameForUI(own, imgs, false);
    b->NewOffscreenImage(2, 1);
    b->NewScreenImage(4, 2);
    frame([&] {
        ASSERT_TRUE(b->DrawOffscreen());
        b->DrawFinalScreen(2, 1, 0);
    });
    // The cast turns the image pointer into its FinalScreen base, so both sides compare the same
    // part of the object.
    EXPECT_EQ(own.screen, static_cast<FinalScreen*>(imgs.screen));
    EXPECT_EQ(own.offscreenSeen, own.drawn);
    EXPECT_EQ(own.seen.Element(0, 0), 2);
    // Element (0, 2) holds the x translation, here the offset of 1 passed to DrawFinalScreen; (0,
    // 0) holds the scale of 2.
    EXPECT_EQ(own.seen.Element(0, 2), 1);
    // The two opposite corners show that the fill covers the whole 4 x 2 screen in spite of the
    // offset.
    for (auto [x, y] : {std::pair{0, 0}, {3, 1}}) EXPECT_EQ(at(imgs.screen, x, y), (Pixel{0, 255, 0, 255}));
}

TEST_F(DrawGL, TheDefaultFinalScreenFiltersLinearlyAtAPartScale) {
    twoPixelGame g;
    auto off = NewImage(2, 1), whole = NewImage(4, 2), part = NewImage(3, 2);
    frame([&] {
        // Writes the red and blue texels directly into off, which therefore has to be 2 x 1.
        g.Draw(off.get());
        GeoM two, oneAndHalf;
        two.Scale(2, 2);
        oneAndHalf.Scale(1.5, 1.5);
        DefaultDrawFinalScreen(*whole, off.get(), two);
        DefaultDrawFinalScreen(*part, off.get(), oneAndHalf);
    });
    // Neighbouring pixels on either side of the seam must be pure colours at a whole scale.
    EXPECT_EQ(at(whole.get(), 1, 0), red);
    EXPECT_EQ(at(whole.get(), 2, 0), blue);
    // The pixel's centre maps to 1.5 / 1.5 = 1, exactly between the two texels. Nearest sampling
    // would give just one of the colours, so requiring some of both shows that blending took
    // place.
    const Pixel mid = at(part.get(), 1, 0);  // the seam between the two texels, blended
    EXPECT_GT(mid[0], 40);
    EXPECT_GT(mid[2], 40);
}

}  // namespace
}  // namespace drovik
