/*
 * Draws fixed scenes at 1920 by 1080 and compares them pixel by pixel with the PNG files of the
 * golden directory. The suite first starts the test GL context, then the shape tables, then one
 * shared set of renderers whose programs compile in the background. A test fills an image and
 * hands it to expectGolden, which either stores it as the new reference or counts the pixels that
 * differ. The shared renderers keep their settings from one test to the next, so a value set in
 * one test lasts until something sets it again.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/render/particles/particles.hpp"
#include "internal/render/postprocess/preparation.hpp"
#include "internal/draw/catalogue.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"

// Golden pictures at the desktop size, drawn on Mesa; HW_UPDATE_GOLDEN=1
// rewrites them.

namespace hw::postprocess {
namespace {

// The PNG helpers and the comparison loop are all tied to this size. After a change here readPNG
// refuses the stored pictures until they are rewritten.
constexpr int W = 1920, H = 1080;

std::string goldenPath(const std::string& name) { return std::string(HW_GOLDEN_DIR) + "/" + name + ".png"; }

// Stores a W by H RGBA buffer as 8-bit RGB and drops alpha. The result is false when the file
// cannot be opened or libpng reports an error.
bool writePNG(const std::string& path, const std::vector<std::uint8_t>& rgba) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    // No error handlers were given above, so libpng reports a failure by jumping back to this
    // point; this branch then releases its structures and closes the file.
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(p, f);
    png_set_IHDR(p, info, W, H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(p, info);
    std::vector<std::uint8_t> row(W * 3);
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            // Four bytes per pixel in, three out: pixel 2 of row 1 is read from (1920 + 2) * 4 =
            // 7688 and written at 6 in the row.
            for (int c = 0; c < 3; c++) row[x * 3 + c] = rgba[(static_cast<size_t>(y) * W + x) * 4 + c];
        }
        png_write_row(p, row.data());
    }
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &info);
    std::fclose(f);
    return true;
}

// Reads a golden into tightly packed RGB bytes. A missing file, another picture size or a decoding
// error gives false.
bool readPNG(const std::string& path, std::vector<std::uint8_t>& rgb) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    // The format has to be set before the buffer is sized, because PNG_IMAGE_SIZE depends on it:
    // 1920 * 1080 * 3 = 6220800 bytes.
    img.format = PNG_FORMAT_RGB;
    if (img.width != W || img.height != H) return false;
    rgb.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr) != 0;
}

class GoldenTest : public ::testing::Test {
public:
    // Runs once before the first test. If GL did not start it returns with prep still null, which
    // is fine because SetUp then skips before it touches prep.
    static void SetUpTestSuite() {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) return;
        shapes::InitRuntimePrimitives();
        if (!shapes::shapeCache()) shapes::InitShapeCacheWithQuality(2);
        prep = NewDeferredRenderers(W, H);
        // Polls for at most 6000 * 10 ms, about a minute, so a stuck compile ends as a failed
        // assertion in SetUp and not as a hang here.
        for (int i = 0; i < 6000 && !prep->Ready().first; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Drops the renderers when the suite ends, not at static destruction; the destructor joins the
    // compile task.
    static void TearDownTestSuite() { prep.reset(); }
    void SetUp() override {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        auto [ready, err] = prep->Ready();
        ASSERT_TRUE(ready);
        ASSERT_FALSE(err.has_value()) << err->Message();
    }

    // Every shape, filled, outlined, glowing and as sprites, over a dark field.
    static std::unique_ptr<drovik::Image> scene() {
        auto img = drovik::NewImage(W, H);
        img->Fill({0x0a0a, 0x0c0c, 0x1818, 0xffff});
        using shapes::RGBA;
        const RGBA palette[] = {{255, 80, 80, 255}, {80, 255, 160, 255}, {90, 160, 255, 255}, {255, 220, 60, 255}};
        for (int t = 0; t < 34; t++) {
            // Shape numbers 0 to 33 fill two rows of 17: t = 20 lands at x = 80 + 3 * 105 = 395, y
            // = 410. The outlined and glowing versions go 110 and 200 pixels below the filled one.
            double x = 80 + (t % 17) * 105, y = 110 + (t / 17) * 300;
            RGBA c = palette[t % 4];
            shapes::DrawShape(img.get(), t, c, true, x, y, 34, 0.3, 2);
            shapes::DrawShape(img.get(), t, c, false, x, y + 110, 34, -0.4, 3);
            shapes::DrawGlowShape(img.get(), t, RGBA{255, 255, 255, 255}, false, x, y + 200, 28, 0, c);
        }
        auto sb = shapes::NewSpriteBatch(64);
        sb->SetTarget(img.get());
        for (int i = 0; i < 28; i++) {
            // The palette index is shifted by one from row to row, so sprites in the same column
            // differ in colour.
            sb->AddGlowSprite(i, 70 + i * 66, 780, 22, i * 0.2, palette[i % 4]);
            sb->AddFilledGlowSprite(i, 70 + i * 66, 860, 22, -i * 0.2, palette[(i + 1) % 4]);
            sb->AddTowerSprite(i, 70 + i * 66, 940, 22, 0, palette[(i + 2) % 4]);
        }
        sb->Draw(img.get());
        auto towers = shapes::NewSpriteBatch(64);
        for (int i = 0; i < 28; i++) towers->AddTowerSprite(i, 70 + i * 66, 1020, 22, 0, palette[(i + 3) % 4]);
        towers->DrawTowerSprites(img.get());
        shapes::LineBatch lines = shapes::NewLineBatch(200);
        for (int i = 0; i < 60; i++) lines.Add(RGBA{255, 255, 255, 200}, 20 + i * 31, 730, 40 + i * 31, 700, 1.5);
        lines.AddCircleOutline(RGBA{255, 120, 255, 255}, 1850, 60, 40, 2);
        lines.Draw(img.get());
        return img;
    }

    // Compares an image with its golden. A pixel counts as off once if a colour channel differs by
    // more than 4, and up to 1920 * 1080 / 200 = 10368 such pixels pass. Alpha is not compared.
    // The ASSERT lines leave only this function, so a caller that loops over several pictures
    // still goes on to the next one.
    static void expectGolden(const std::string& name, drovik::Image* img) {
        auto px = drovik::testgl::pixels(img);
        // Any non-empty value counts, even 0. The picture is then stored and no comparison is
        // made.
        if (const char* u = std::getenv("HW_UPDATE_GOLDEN"); u && *u) {
            ASSERT_TRUE(writePNG(goldenPath(name), px));
            return;
        }
        std::vector<std::uint8_t> want;
        ASSERT_TRUE(readPNG(goldenPath(name), want)) << "missing golden " << goldenPath(name);
        size_t off = 0;
        for (size_t i = 0; i < static_cast<size_t>(W) * H; i++) {
            for (int c = 0; c < 3; c++) {
                if (std::abs(int(px[i * 4 + c]) - int(want[i * 3 + c])) > 4) {
                    off++;
                    break;
                }
            }
        }
        // Nearest sampling of scaled sprites flips a few texels with the
        // atlas position, which depends on what the process drew before.
        EXPECT_LE(off, static_cast<size_t>(W) * H / 200) << name << ": pixels off " << off;
        // Saves the drawn picture for inspection as soon as one pixel is off, even when the count
        // stays within the limit.
        if (off > 0 && std::getenv("HW_GOLDEN_ACTUAL")) writePNG(std::string(std::getenv("HW_GOLDEN_ACTUAL")) + "/" + name + ".png", px);
    }

    // One set for the whole suite, since compiling the programs again for each test would repeat
    // the slow part.
    static inline std::unique_ptr<Preparation> prep;
};

TEST_F(GoldenTest, Shapes) {
    auto s = scene();
    expectGolden("shapes", s.get());
}

// The three-dimensional bodies at fixed times: bosses, a hero, the core and
// both zizidu passes.
TEST_F(GoldenTest, Bodies) {
    // The shaders must be set up before the manager is fetched, because the next line dereferences
    // it.
    ASSERT_TRUE(shapes::InitWireframeShaders().has_value());
    shapes::WireframeShaderManager& w = *shapes::Wireframes();
    auto img = drovik::NewImage(W, H);
    img->Fill({0x0a0a, 0x0c0c, 0x1818, 0xffff});
    const shapes::RGBA blue{90, 200, 255, 255}, orange{255, 140, 60, 255}, violet{200, 90, 255, 255};
    w.DrawBoss3DEffect(img.get(), 260, 260, 0, 2.5, 0.6, 1, false, 0, orange, 0, 0, 0, 0.5, "boss_titanx");
    w.DrawBoss3DEffect(img.get(), 700, 260, 0, 2.5, 1, 2, false, 0, orange, 0, 0, 0, 1, "boss_omegacore");
    w.DrawBoss3DEffect(img.get(), 1120, 260, 0, 2.5, 0.4, 0, false, 0, violet, 0, 0, 0, 0.3, "boss_voidkeeper");
    w.DrawBoss3DEffect(img.get(), 1560, 260, 0, 2.5, 0.7, 0, false, 0, blue, 0, 0.6, 0.2, 0.5, "boss_stormwing");
    w.DrawHero3D(img.get(), "hero_overture", 260, 760, 2.5, blue, 0, 0.5, 0, 0.6, 3, 0, 3, 6, 260);
    w.DrawHero3D(img.get(), "hero_staccato", 640, 760, 2.5, violet, 0, 0.5, 0.8, 0.6, 2, 1, 0, 0, 260);
    w.DrawCore3D(img.get(), 1000, 760, 2.5, 0.5, 3, true, 0, blue);
    // The two calls differ only in the last argument and share one spot, so the golden holds both
    // passes on top of each other.
    w.DrawZizidu3D(img.get(), 1500, 760, 2.5, 0.3, 0x00400000u, true, 0.3, 1, violet, false);
    w.DrawZizidu3D(img.get(), 1500, 760, 2.5, 0.3, 0x00400000u, true, 0.3, 1, violet, true);
    expectGolden("bodies", img.get());
}

TEST_F(GoldenTest, Particles) {
    auto img = drovik::NewImage(W, H);
    img->Fill({0x0a0a, 0x0c0c, 0x1818, 0xffff});
    particles::System sys(1000);  // its own fixed sequence of numbers
    const shapes::RGBA c[] = {{255, 120, 40, 255}, {90, 200, 255, 255}, {200, 255, 90, 255}};
    for (int i = 0; i < 12; i++) {
        double x = 160 + (i % 6) * 320, y = 270 + (i / 6) * 540;
        sys.SpawnExplosion(x, y, c[i % 3], 24);
        sys.SpawnPlasmaShot(x - 80, y + 120, 0.4 * i, c[(i + 1) % 3]);
        sys.SpawnSniperMuzzleFlash(x + 80, y - 120, -0.3 * i, c[(i + 2) % 3]);
        sys.SpawnMissileLaunch(x, y + 200, c[0]);
    }
    // Six steps of 1/60 s bring the effects to 0.1 s of age, a fixed moment for the picture.
    for (int i = 0; i < 6; i++) sys.Update(1 / 60.0);
    auto batch = shapes::NewSpriteBatch(1000);
    batch->SetTarget(img.get());
    sys.DrawBatched(*batch);
    // The batch is drawn before the system's own Draw; swapping the two could change which
    // particles end up on top.
    batch->Draw(img.get());
    sys.Draw(img.get());
    expectGolden("particles", img.get());
}

TEST_F(GoldenTest, Bloom) {
    auto s = scene();
    auto dst = drovik::NewImage(W, H);
    // These values stay on the shared renderer after the test. Apply gets null as its last
    // argument, so no emissive layer takes part.
    prep->Bloom->Threshold = 0.25f;
    prep->Bloom->Intensity = 1.8f;
    prep->Bloom->BloomStrength = 0.6f;
    prep->Bloom->Apply(dst.get(), s.get(), nullptr);
    expectGolden("bloom", dst.get());
}

TEST_F(GoldenTest, Filters) {
    auto s = scene();
    struct Case {
        const char* name;
        void (*apply)(Preparation&, drovik::Image*, drovik::Image*);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Case;
    // the renderers come in as a parameter instead.
    const Case cases[] = {
        {"fxaa", [](Preparation& p, drovik::Image* d, drovik::Image* src) { p.FXAA->Apply(d, src); }},
        {"easu", [](Preparation& p, drovik::Image* d, drovik::Image* src) { p.EASU->Apply(d, src); }},
        {"nis", [](Preparation& p, drovik::Image* d, drovik::Image* src) { p.NIS->Apply(d, src); }},
        {"colorblind", [](Preparation& p, drovik::Image* d, drovik::Image* src) {
             p.Colorblind->SetMode(2);
             p.Colorblind->Apply(d, src);
             p.Colorblind->SetMode(0);
         }},
        {"postfx", [](Preparation& p, drovik::Image* d, drovik::Image* src) {
             PostFXRenderer& fx = *p.PostFX;
             // Turns every effect on at once. FXAA and RCAS together select variant 1 + 2 = 3,
             // while the others are not part of the variant number. All switches are put back
             // afterwards.
             fx.FXAAEnabled = fx.RCASEnabled = fx.ChromaticEnabled = fx.ScanlinesEnabled = true;
             fx.ColorblindMode = 3;
             fx.Apply(d, src);
             fx.FXAAEnabled = fx.RCASEnabled = fx.ChromaticEnabled = fx.ScanlinesEnabled = false;
             fx.ColorblindMode = 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dst = drovik::NewImage(W, H);
        c.apply(*prep, dst.get(), s.get());
        expectGolden(c.name, dst.get());
    }
}

}  // namespace
}  // namespace hw::postprocess
