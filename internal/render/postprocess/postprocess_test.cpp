/*
 * Checks the renderers on small images whose results can be worked out by hand, and runs the
 * generated shader texts through an external validator. The PostTest cases share one set of
 * renderers that prepared() compiles once, after SetUp has started the GL context. Those renderers
 * keep size and settings between tests, so the tests resize them first and put back switches that
 * would disturb others. The source test needs no GL context: it translates each effect to GLSL,
 * GLSL ES and HLSL and hands the texts to worker threads.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "fork/drovik/internal/graphics/shader.hpp"
#include "fork/drovik/internal/shaderir/glsl/glsl.hpp"
#include "fork/drovik/internal/shaderir/hlsl/hlsl.hpp"
#include "internal/core/assets.hpp"
#include "internal/core/format.hpp"
#include "internal/render/postprocess/preparation.hpp"
#include "internal/draw/effect.hpp"

namespace hw::postprocess {
namespace {

// Runs the renderers' compile once per process and waits for it, bounded.
Preparation& prepared() {
    // A function-local static is initialised on the first call only, so later tests reuse the
    // compiled programs. The wait ends after about a minute, and SetUp then fails on the first
    // value of Ready.
    static std::unique_ptr<Preparation> p = [] {
        auto q = NewDeferredRenderers(64, 64);
        for (int i = 0; i < 6000 && !q->Ready().first; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return q;
    }();
    return *p;
}

class PostTest : public ::testing::Test {
public:
    void SetUp() override {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        auto [ready, err] = prepared().Ready();
        ASSERT_TRUE(ready);
        ASSERT_FALSE(err.has_value()) << err->Message();
    }
    static std::unique_ptr<drovik::Image> filled(int w, int h, drovik::Color c) {
        auto img = drovik::NewImage(w, h);
        img->Fill(c);
        return img;
    }
    // Takes v from 0 to 1 and scales it to 16 bits with full alpha: 0.5 becomes 32768, 0.4 becomes
    // 26214.
    static drovik::Color grey(double v) {
        auto c = static_cast<std::uint16_t>(std::lround(v * 0xffff));
        return {c, c, c, 0xffff};
    }
};

TEST_F(PostTest, AllProgramsCompiledInTheBackground) {
    Preparation& p = prepared();
    EXPECT_NE(p.FXAA->Shader(), nullptr);
    EXPECT_NE(p.Bloom->Shaders()[0], nullptr);
    EXPECT_NE(p.Bloom->Shaders()[1], nullptr);
    EXPECT_NE(p.EASU->Shader(), nullptr);
    EXPECT_NE(p.NIS->Shader(), nullptr);
    EXPECT_NE(p.Colorblind->Shader(), nullptr);
    for (int v = 0; v < 4; v++) {
        EXPECT_NE(p.PostFX->Shaders()[v], nullptr);
        // Variants 2 and 3 carry the RCAS bit and must have five uniform dwords; variants 0 and 1
        // have four.
        EXPECT_EQ(p.PostFX->uniformDwordsOf(v), v < 2 ? 4 : 5);
    }
    EXPECT_FLOAT_EQ(p.NIS->Sharpness, 0.5f);
    EXPECT_FLOAT_EQ(p.PostFX->ScanlineDensity, 3.0f);
}

// Quality 0, 1 and 2 give a quarter, half and full size, and values outside that range are
// clamped, so -1 acts as 0 and 7 as 2. No side drops below 64: 200 by 100 at quality 0 would be 50
// by 25 but becomes 64 by 64.
TEST_F(PostTest, BloomBufferSizes) {
    struct Case {
        int w, h, quality, bw, bh;
    };
    const Case cases[] = {
        {1920, 1080, 0, 480, 270}, {1920, 1080, 1, 960, 540}, {1920, 1080, 2, 1920, 1080},
        {200, 100, 0, 64, 64},     {1920, 1080, -1, 480, 270}, {1920, 1080, 7, 1920, 1080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hw::Sprintf("%dx%d q%d", c.w, c.h, c.quality));
        BloomRenderer b(c.w, c.h);
        b.SetQuality(c.quality);
        EXPECT_EQ(b.bufferSize(), std::make_pair(c.bw, c.bh));
    }
    // The bright quad keeps the scene's aspect: 64 by 32 of a 64 by 64 buffer.
    BloomRenderer b(200, 100);
    b.SetQuality(0);
    auto scene = drovik::NewImage(200, 100);
    prepared().Bloom->Resize(200, 100);
    prepared().Bloom->SetQuality(0);
    auto dst = drovik::NewImage(200, 100);
    prepared().Bloom->Apply(dst.get(), scene.get(), nullptr);
    // The fit uses the smaller of 64 / 200 and 64 / 100, which is 0.32, so 200 by 100 becomes 64
    // by 32.
    const auto& q = prepared().Bloom->thresholdQuad();
    EXPECT_EQ(q[3].DstX, 64);
    EXPECT_EQ(q[3].DstY, 32);
    prepared().Bloom->SetQuality(1);
}

// Counts allocations on a renderer of its own, so the shared one keeps its buffers. Its programs
// are never compiled, as nothing is drawn.
TEST_F(PostTest, BloomTargetsReallocateOnlyOnChange) {
    BloomRenderer b(320, 200);
    std::uint64_t n = b.BufferAllocations();
    EXPECT_EQ(n, 3u);
    b.SetQuality(1);  // unchanged
    b.Resize(320, 200);
    EXPECT_EQ(b.BufferAllocations(), n);
    b.SetDualThreshold(true);
    // Dual threshold brings three more targets. Switching it off and on again allocates three new
    // ones, which gives n + 6 below.
    EXPECT_EQ(b.BufferAllocations(), n + 3);
    b.SetDualThreshold(false);
    b.SetDualThreshold(true);  // allocated anew
    EXPECT_EQ(b.BufferAllocations(), n + 6);
    b.Close();
    EXPECT_EQ(b.BufferBytes(), 0u);
    // The size is the same as before, yet after Close it has to allocate again, unlike the
    // unchanged Resize above.
    b.Resize(320, 200);
    EXPECT_GT(b.BufferAllocations(), n + 6);
    EXPECT_GT(b.BufferBytes(), 0u);
}

TEST_F(PostTest, BloomLightLayers) {
    // A flat grey scene: its interior light is the extracted grey itself,
    // added at the strength the settings give.
    struct Case {
        const char* name;
        float intensity, hdrMult, sceneDim;
        bool emissive;
        int want;
    };
    // With a scene of 0.5 and strength 0.5 the first case gives 0.5 + 0.5 * 0.5 = 0.75, or 191; an
    // uncapped intensity of 1.8 would give 0.95. Halving the light gives 0.625, or 159. In the
    // last case the scene is dimmed to 0.25 while the light stays 0.25, which adds up to 128.
    const Case cases[] = {
        {"extraction never brighter than the texel", 1.8f, 1, 1, false, 191},
        {"HDR multiplier halves the light even without HDR", 1.8f, 0.5f, 1, false, 159},
        {"scene dim needs an emissive layer", 1.8f, 1, 0.5f, false, 191},
        {"scene dim with an empty emissive layer", 1.8f, 1, 0.5f, true, 128},
    };
    BloomRenderer& b = *prepared().Bloom;
    b.Resize(64, 64);
    b.SetQuality(2);
    auto scene = filled(64, 64, grey(0.5));
    auto emissive = drovik::NewImage(64, 64);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        b.Intensity = c.intensity;
        b.HDRBloomMult = c.hdrMult;
        b.SceneDim = c.sceneDim;
        b.BloomStrength = 0.5f;
        auto dst = drovik::NewImage(64, 64);
        b.Apply(dst.get(), scene.get(), c.emissive ? emissive.get() : nullptr);
        // The centre lies far from the borders, so the blur sees only the flat grey there.
        EXPECT_NEAR(dst->At(32, 32)[0], c.want, 3);
    }
    // The other tests share this renderer, so the multiplier, the dimming and the quality go back
    // to neutral values.
    b.HDRBloomMult = 1;
    b.SceneDim = 1;
    b.SetQuality(1);
}

TEST_F(PostTest, ColorblindModes) {
    ColorblindRenderer& cb = *prepared().Colorblind;
    cb.Resize(8, 8);
    // A mode outside 0 to 3 turns the filter off instead of being clamped to the nearest mode, and
    // mode 0 must copy the picture unchanged.
    cb.SetMode(5);
    EXPECT_EQ(cb.GetMode(), 0);
    EXPECT_FALSE(cb.IsActive());
    cb.SetMode(-2);
    EXPECT_EQ(cb.GetMode(), 0);
    auto red = filled(8, 8, {0xffff, 0x2000, 0x1000, 0xffff});
    auto copy = drovik::NewImage(8, 8);
    cb.ApplyWithGeoM(copy.get(), red.get(), nullptr);
    EXPECT_EQ(copy->At(3, 3), red->At(3, 3));

    auto g = filled(8, 8, grey(0.4));
    for (int mode = 1; mode <= 3; mode++) {
        SCOPED_TRACE(mode);
        cb.SetMode(mode);
        auto out = drovik::NewImage(8, 8), outRed = drovik::NewImage(8, 8);
        cb.Apply(out.get(), g.get());
        cb.Apply(outRed.get(), red.get());
        // Correction may move colours but not greys, so each channel has to stay within one step
        // while the red picture must change.
        for (int ch = 0; ch < 3; ch++) EXPECT_NEAR(out->At(4, 4)[ch], g->At(4, 4)[ch], 1);
        EXPECT_NE(outRed->At(4, 4), red->At(4, 4));
    }
    cb.SetMode(0);
}

// Turns the effects on one after another on one renderer, so the order matters: each part clears
// its switch before the next part relies on a picture without it.
TEST_F(PostTest, PostEffectSteps) {
    PostFXRenderer& fx = *prepared().PostFX;
    fx.Resize(16, 16);
    fx.FXAAEnabled = fx.RCASEnabled = false;
    fx.ScanlinesEnabled = true;
    EXPECT_TRUE(fx.IsActive());
    // Scanlines are driven by uniforms alone, so the variant stays 0 although the pass is active.
    EXPECT_EQ(fx.variant(), 0);

    auto white = filled(16, 16, grey(1));
    auto out = drovik::NewImage(16, 16);
    fx.Apply(out.get(), white.get());
    // The block is read after Apply because that call copies the settings into it.
    EXPECT_EQ(fx.uniformBlock().ScanlineDensity, 3.0f);
    // Rows 0.5, 1.5 and 2.5 into the period: about 9.4 %, 25 % and 9.4 % darker.
    EXPECT_NEAR(out->At(5, 3)[0], 255 * (1 - 0.0938), 2);
    EXPECT_NEAR(out->At(5, 4)[0], 255 * 0.75, 2);
    EXPECT_NEAR(out->At(5, 5)[0], 255 * (1 - 0.0938), 2);
    fx.ScanlinesEnabled = false;

    // Chromatic aberration: red from the right, blue from the left.
    auto stripes = drovik::NewImage(16, 16);
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            // Red and blue rise by 4096 per column, up to 61440 at x = 15, so a one-texel shift
            // can be read from the value. Pixel 6 should show red 7 * 4096 and blue 5 * 4096.
            auto v = static_cast<std::uint16_t>(x * 4096);
            stripes->Set(x, y, {v, 0x8000, v, 0xffff});
        }
    }
    fx.ChromaticEnabled = true;
    fx.ChromaticStrength = 1;
    auto ca = drovik::NewImage(16, 16);
    fx.Apply(ca.get(), stripes.get());
    EXPECT_EQ(ca->At(6, 6)[0], stripes->At(7, 6)[0]);
    EXPECT_EQ(ca->At(6, 6)[2], stripes->At(5, 6)[2]);
    fx.ChromaticEnabled = false;
    auto off = drovik::NewImage(16, 16);
    fx.Apply(off.get(), stripes.get());
    // The setting itself is still 1; with the switch off the uniform has to be 0.
    EXPECT_EQ(fx.uniformBlock().ChromaticStrength, 0);
    EXPECT_EQ(off->At(6, 6), stripes->At(6, 6));

    // RCAS: a lone pixel among equal neighbours takes their colour.
    fx.RCASEnabled = true;
    fx.FXAAEnabled = true;
    EXPECT_EQ(fx.variant(), 3);
    // Only the variant number was of interest; the pictures below use RCAS without FXAA.
    fx.FXAAEnabled = false;
    auto dot = filled(16, 16, grey(0.5));
    dot->Set(8, 8, grey(0.6));
    auto sharp = drovik::NewImage(16, 16);
    fx.Apply(sharp.get(), dot.get());
    // The dot of 0.6 would read 153 untouched, so 128 shows that it was pulled to its neighbours
    // of 0.5.
    EXPECT_NEAR(sharp->At(8, 8)[0], 128, 1);
    fx.Sharpness = 0;
    auto plain = drovik::NewImage(16, 16);
    fx.Apply(plain.get(), dot.get());
    EXPECT_EQ(plain->At(8, 8), dot->At(8, 8));
    fx.Sharpness = 0.4f;

    // With the aberration on as well, the sharpening still shows: the centre's
    // green and the shifted red both come from the sharpened picture.
    fx.ChromaticEnabled = true;
    auto both = drovik::NewImage(16, 16);
    fx.Apply(both.get(), dot.get());
    EXPECT_NEAR(both->At(8, 8)[1], 128, 1);
    // Pixel 7 takes its red from pixel 8 on its right, so it shows the sharpened dot here and the
    // raw dot once RCAS is off.
    EXPECT_NEAR(both->At(7, 8)[0], 128, 1);
    fx.RCASEnabled = false;
    auto caOnly = drovik::NewImage(16, 16);
    fx.Apply(caOnly.get(), dot.get());
    EXPECT_EQ(caOnly->At(7, 8)[0], dot->At(8, 8)[0]);
    fx.ChromaticEnabled = false;
}

TEST_F(PostTest, FiltersKeepFlatAreas) {
    // Three different channel values, so a filter that swapped channels would fail as well as one
    // that changed the level.
    auto flat = filled(16, 16, {0x4000, 0x8000, 0xc000, 0xffff});
    auto e = drovik::NewImage(16, 16), n = drovik::NewImage(16, 16), f = drovik::NewImage(16, 16);
    prepared().EASU->Resize(16, 16);
    prepared().NIS->Resize(16, 16);
    prepared().FXAA->Resize(16, 16);
    prepared().EASU->Apply(e.get(), flat.get());
    prepared().NIS->Apply(n.get(), flat.get());
    prepared().FXAA->Apply(f.get(), flat.get());
    for (auto* img : {e.get(), n.get(), f.get()}) EXPECT_EQ(img->At(8, 8), flat->At(8, 8));
}

// Runs glslangValidator over files; empty when it accepts them.
std::string validate(const std::vector<std::pair<std::string, std::string>>& files, const std::string& args) {
    // Several threads call this at once and test processes may run side by side, so the counter
    // and the process id together keep the directories apart.
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("hwfx_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    std::string cmd = "cd " + dir.string() + " && glslangValidator " + args;
    for (const auto& [name, text] : files) {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the validator starts.
        std::ofstream(dir / name) << text;
        cmd += " " + name;
    }
    cmd += " > out.txt 2>&1";
    int rc = std::system(cmd.c_str());
    std::string out;
    if (rc != 0) {
        std::ifstream in(dir / "out.txt");
        out.assign(std::istreambuf_iterator<char>(in), {});
        // An empty result means success, so a failure without output still needs some text.
        if (out.empty()) out = "exit " + std::to_string(rc);
    }
    std::filesystem::remove_all(dir);
    return out;
}

TEST(PostSources, EveryEffectSourceValidates) {
    if (std::system("glslangValidator -v > /dev/null 2>&1") != 0) GTEST_SKIP() << "glslangValidator is not installed";
    std::vector<std::pair<std::string, std::string>> sources;
    for (std::string_view path : hw::assets::List("shaders/")) {
        if (!path.ends_with(".zemt")) continue;
        // Cuts the 8 characters of the folder and the 5 of the extension: "shaders/fxaa.zemt" has
        // 17, which leaves 4, "fxaa".
        std::string name(path.substr(8, path.size() - 13));
        sources.push_back({name, std::string(shapes::effectSource(name))});
    }
    for (int v = 0; v < 4; v++) sources.push_back({hw::Sprintf("postfx%d", v), buildPostFXShaderSrc(v)});
    // Four entries are the generated variants, so at least seven must come from the embedded
    // files; an empty listing cannot pass unnoticed.
    ASSERT_GE(sources.size(), 11u);

    std::vector<std::future<std::string>> runs;
    for (const auto& [name, src] : sources) {
        auto p = drovik::graphics::CompileShader(src);
        ASSERT_TRUE(p.has_value()) << name << ": " << p.error().Message();
        auto gl = drovik::shaderir::glsl::Compile(**p, drovik::shaderir::glsl::GLSLVersion::Default);
        auto es = drovik::shaderir::glsl::Compile(**p, drovik::shaderir::glsl::GLSLVersion::ES300);
        auto hl = drovik::shaderir::hlsl::Compile(**p);
        // The lambdas copy the name and the translated texts, because they may still run after
        // this loop turn has ended.
        std::string n = name;
        runs.push_back(std::async(std::launch::async, [gl, n] {
            std::string r = validate({{n + ".vert", gl.Vertex}, {n + ".frag", gl.Fragment}}, "-l");
            return r.empty() ? r : n + " glsl: " + r;
        }));
        runs.push_back(std::async(std::launch::async, [es, n] {
            std::string r = validate({{n + ".vert", es.Vertex}, {n + ".frag", es.Fragment}}, "-l");
            return r.empty() ? r : n + " glsl es: " + r;
        }));
        runs.push_back(std::async(std::launch::async, [hl, n] {
            // The file extension does not tell the stage, so it is given along with the entry
            // point. The output file lands in the temporary directory and goes away with it.
            std::string r = validate({{n + ".hlsl", hl.Pixel}}, "-D -V -S frag -e PSMain -o p.spv");
            return r.empty() ? r : n + " hlsl: " + r;
        }));
        // Each source adds three runs, so after every second source the loop waits for the newest
        // one, which slows the launching of validator processes.
        if (runs.size() % 6 == 0) runs.back().wait();
    }
    for (auto& r : runs) EXPECT_EQ(r.get(), "");
}

}  // namespace
}  // namespace hw::postprocess
