/*
 * Tests the driver without a GPU, by the GL calls it makes. The resolver hands the driver one
 * generated function per entry point; each records its name and arguments in the FakeGL that
 * active points to, then answers through behave, or with 0. The OpenGLDriver fixture joins that
 * fake to a recording window and log, and ProgramCacheTest adds a folder for the binary cache.
 * Tests clear the recorded calls before the step they measure, so counts cover that step alone.
 * active must point to a live FakeGL whenever the driver calls GL.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fork/drovik/internal/graphicsdriver/opengl/graphics.hpp"
#include "internal/core/log.hpp"

namespace drovik::opengl {
namespace {

using W = std::uintptr_t;
using Args = std::array<W, 15>;

// A fake GL: every entry point records its call; a few answer like GL.
struct FakeGL {
    std::vector<std::pair<std::string, Args>> calls;
    // Answers by entry point name. A test may replace one to change how GL behaves from then on.
    std::map<std::string, std::function<W(const Args&)>> behave;
    // One counter for all kinds of object, so a buffer, a texture and a program never share a name
    // unless a test replaces the generator.
    std::uint32_t nextName = 1;
    int maxTextureSize = 8192;
    int binaryFormats = 1;
    // Not read by the answers below, which hand out one fixed binary for every program.
    std::map<std::uint32_t, std::vector<std::uint8_t>> programBinaries;

    FakeGL() {
        // Writes a single name, whatever count is asked for in a[0].
        auto gen = [this](const Args& a) {
            *reinterpret_cast<std::uint32_t*>(a[1]) = nextName++;
            return W{0};
        };
        for (const char* n : {"glGenBuffers", "glGenFramebuffers", "glGenTextures", "glGenVertexArrays"}) behave[n] = gen;
        behave["glCreateProgram"] = [this](const Args&) { return W{nextName++}; };
        behave["glCreateShader"] = [this](const Args&) { return W{nextName++}; };
        behave["glCheckFramebufferStatus"] = [](const Args&) { return W{0x8CD5}; };
        behave["glIsProgram"] = [](const Args&) { return W{1}; };
        // Turns the variable's name into its location, so tests can tell uniforms apart by number:
        // U6 is at 6, and T2 at 102.
        behave["glGetUniformLocation"] = [](const Args& a) {
            const char* name = reinterpret_cast<const char*>(a[1]);
            return W(static_cast<std::uint32_t>(name[0] == 'T' ? 100 + (name[1] - '0') : std::atoi(name + 1)));
        };
        behave["glGetIntegerv"] = [this](const Args& a) {
            auto* out = reinterpret_cast<std::int32_t*>(a[1]);
            if (a[0] == 0x0D33) *out = maxTextureSize;
            else if (a[0] == 0x87FE) *out = binaryFormats;
            else *out = 0;
            return W{0};
        };
        behave["glGetProgramiv"] = [this](const Args& a) {
            auto* out = reinterpret_cast<std::int32_t*>(a[2]);
            if (a[1] == 0x8B82) *out = 1;  // linked
            else if (a[1] == 0x8741) *out = 4;
            else *out = 0;
            return W{0};
        };
        behave["glGetShaderiv"] = [](const Args& a) {
            *reinterpret_cast<std::int32_t*>(a[2]) = 0;
            return W{0};
        };
        behave["glGetProgramBinary"] = [](const Args& a) {
            *reinterpret_cast<std::int32_t*>(a[2]) = 4;
            *reinterpret_cast<std::uint32_t*>(a[3]) = 0xABCD;
            std::memcpy(reinterpret_cast<void*>(a[4]), "BIN!", 4);
            return W{0};
        };
    }

    int count(const std::string& name) const {
        int n = 0;
        for (const auto& c : calls) n += c.first == name;
        return n;
    }
    std::vector<Args> of(const std::string& name) const {
        std::vector<Args> out;
        for (const auto& c : calls) {
            if (c.first == name) out.push_back(c.second);
        }
        return out;
    }
};

// The generated functions are plain functions without a state of their own, so they find the fake
// of the running test here.
FakeGL* active = nullptr;
std::vector<std::string> names;

// One function per slot: the template index is the only way it can know which entry point it
// stands for. All take 15 word-sized arguments, so one signature serves every entry point, and a
// test reads just the arguments its call really has.
template <size_t I>
W fake(W a0, W a1, W a2, W a3, W a4, W a5, W a6, W a7, W a8, W a9, W a10, W a11, W a12, W a13, W a14) {
    Args a{a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14};
    active->calls.emplace_back(names[I], a);
    // The call is recorded before it is answered, so an answer that looks at calls sees its own.
    if (auto it = active->behave.find(names[I]); it != active->behave.end()) return it->second(a);
    return 0;
}

template <size_t... I>
std::array<W, sizeof...(I)> table(std::index_sequence<I...>) {
    return {reinterpret_cast<W>(&fake<I>)...};
}
// Room for 80 different entry point names, shared by all tests in the process.
const auto fakes = table(std::make_index_sequence<80>());

// Gives a known name the function it had before and a new name the next free slot, so drivers made
// one after another share the same functions.
gl::ProcResolver resolver() {
    return [](std::string_view name) -> hw::Result<W> {
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) return fakes[i];
        }
        names.emplace_back(name);
        return fakes[names.size() - 1];
    };
}

class captureLog : public hw::log::Writer {
public:
    std::vector<std::string> lines;
    hw::Result<size_t> Write(std::string_view l) override {
        // Drops the header at the front of each line, so tests can match the message from its
        // first character.
        lines.emplace_back(l.substr(hw::log::HeaderSize));
        // Reports the full length, header included, so that the logger sees a complete write.
        return l.size();
    }
};

// Keeps the order of calls as text, so a test can check what came first as well as what was
// called.
class fakeWindow : public GLWindow {
public:
    std::vector<std::string> calls;
    hw::Result<void> MakeContextCurrent() override {
        calls.push_back("current");
        return hw::Ok();
    }
    hw::Result<void> SwapInterval(int i) override {
        calls.push_back("interval " + std::to_string(i));
        return hw::Ok();
    }
    hw::Result<void> SwapBuffers() override {
        calls.push_back("swap");
        return hw::Ok();
    }
};

// Seven uniforms like the engine's reserved block: U6 is the 4x4 projection.
std::shared_ptr<shaderir::Program> reservedProgram() {
    auto p = std::make_shared<shaderir::Program>();
    using B = shaderir::BasicType;
    // U0 to U5 come before the projection and take 2+2+2+4+4+2 = 16 words, so it starts at word
    // 16. U7 is a vec4 and U8, added below, an array of three vec3.
    for (B b : {B::Vec2, B::Vec2, B::Vec2, B::Vec4, B::Vec4, B::Vec2, B::Mat4, B::Vec4}) {
        p->Uniforms.push_back(shaderir::MakeType(b));
    }
    p->Uniforms.push_back(shaderir::MakeArray(shaderir::MakeType(B::Vec3), 3));
    p->TextureCount = 4;
    // Tests that need a second entry in the program cache change this byte, so that the two
    // programs have different hashes.
    p->SourceHash.Bytes[0] = 7;
    return p;
}

// The number of 32-bit words a draw must pass for all uniforms of p, laid end to end in order.
size_t wordsOf(const shaderir::Program& p) {
    size_t n = 0;
    for (const auto& t : p.Uniforms) n += static_cast<size_t>(t.DwordCount());
    return n;
}

class OpenGLDriver : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the driver is made, since its GL calls land wherever active points.
        active = &fake;
        hw::log::SetOutput(&log);
        auto g = NewGraphics({}, gl::NewDefaultContext(resolver()));
        ASSERT_TRUE(g);
        graphics = std::move(*g);
        graphics->SetGLWindow(&window);
        // An empty path turns the cache off, so plain driver tests leave the user's cache folder
        // alone.
        graphics->SetProgramCachePath(cacheDir.empty() ? std::string() : (cacheDir / "gl_program_cache.bin").string());
    }
    // The log is a member of the fixture, so the logger must let go of it before it is destroyed.
    void TearDown() override { hw::log::SetOutput(nullptr); }

    void init() {
        ASSERT_TRUE(graphics->Initialize());
        // Drops the calls of the start, so each test counts from a driver that is ready to draw.
        fake.calls.clear();
    }

    FakeGL fake;
    captureLog log;
    fakeWindow window;
    std::filesystem::path cacheDir;
    std::unique_ptr<Graphics> graphics;
};

TEST_F(OpenGLDriver, InitializeEnablesBlendAndScissorWithSourceOver) {
    ASSERT_TRUE(graphics->Initialize());
    EXPECT_EQ(window.calls, std::vector<std::string>{"current"});
    auto en = fake.of("glEnable");
    ASSERT_EQ(en.size(), 2u);
    EXPECT_EQ(en[0][0], 0x0BE2u);
    EXPECT_EQ(en[1][0], 0x0C11u);
    auto bf = fake.of("glBlendFuncSeparate");
    ASSERT_EQ(bf.size(), 1u);
    // Source-over, with the same pair of factors for colour and for alpha.
    EXPECT_EQ((std::array<W, 4>{bf[0][0], bf[0][1], bf[0][2], bf[0][3]}), (std::array<W, 4>{1, 0x303, 1, 0x303}));
    auto be = fake.of("glBlendEquationSeparate");
    ASSERT_EQ(be.size(), 1u);
    EXPECT_EQ(be[0][0], 0x8006u);
    EXPECT_EQ(be[0][1], 0x8006u);
}

TEST_F(OpenGLDriver, VertexBufferGrowsByPowersOfTwo) {
    init();
    std::vector<float> v(129);
    std::vector<std::uint32_t> idx(6);
    ASSERT_TRUE(graphics->SetVertices(std::span(v).first(100), {}, idx));
    auto data = fake.of("glBufferData");
    ASSERT_EQ(data.size(), 2u);
    // 100 floats are 400 bytes, rounded up to 512; the 6 indices are 24 bytes, rounded up to 32.
    EXPECT_EQ(data[0][1], 512u);
    EXPECT_EQ(data[1][1], 32u);
    EXPECT_EQ(fake.count("glVertexAttribPointer"), 4);
    auto ptr = fake.of("glVertexAttribPointer");
    // A full vertex is 12 floats, or 48 bytes. A3 comes after 2+2+4 floats, so it starts at byte
    // 32.
    EXPECT_EQ(ptr[3][4], 48u);  // stride
    EXPECT_EQ(ptr[3][5], 32u);  // A3 offset

    fake.calls.clear();
    // 128 floats fill the 512 bytes exactly, so both buffers are kept and only their contents are
    // sent.
    ASSERT_TRUE(graphics->SetVertices(std::span(v).first(128), {}, idx));
    EXPECT_EQ(fake.count("glBufferData"), 0);
    EXPECT_EQ(fake.count("glBufferSubData"), 2);

    fake.calls.clear();
    // One float more makes 516 bytes and doubles the vertex buffer to 1024. The index buffer still
    // fits and stays.
    ASSERT_TRUE(graphics->SetVertices(v, {}, idx));
    data = fake.of("glBufferData");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0][1], 1024u);
    // An attribute pointer refers to the buffer that was bound when it was set, so a new buffer
    // needs all four set again.
    EXPECT_EQ(fake.count("glVertexAttribPointer"), 4);
}

TEST_F(OpenGLDriver, ShortVerticesHaveAnArrayOfTheirOwn) {
    init();
    auto [screen, e1] = graphics->NewScreenFramebufferImage(64, 64);
    auto [sh, e2] = graphics->NewShader(reservedProgram());
    ASSERT_TRUE(e1 && e2);
    auto prog = reservedProgram();
    std::vector<std::uint32_t> u(wordsOf(*prog));
    gd::DstRegion region{Rectangle::Rect(0, 0, 64, 64), 6};
    auto draw = [&](gd::VertexRun run) {
        return graphics->DrawTriangles(screen->ID(), {}, sh->ID(), {&region, 1}, 0, gd::BlendSourceOver, u, run);
    };
    // No SetVertices has run yet, so a short draw has nothing to read and must fail with an error.
    auto r = draw(gd::VertexRun::Short);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "opengl: no short vertices were set for this draw");

    // Four full vertices of 12 floats and eight short ones of 8 floats.
    std::vector<float> full(48), part(64);
    std::vector<std::uint32_t> idx(12);
    fake.calls.clear();
    ASSERT_TRUE(graphics->SetVertices(full, part, idx));
    // Position, source and colour at 32 bytes a vertex; no custom attribute.
    auto ptr = fake.of("glVertexAttribPointer");
    // Four pointers for the full layout, then three for the short one.
    ASSERT_EQ(ptr.size(), 7u);
    for (size_t i = 4; i < 7; ++i) {
        EXPECT_EQ(ptr[i][0], i - 4);
        EXPECT_EQ(ptr[i][4], 32u);
    }
    // The colour follows position and source, 2+2 floats, so it starts at byte 16.
    EXPECT_EQ(ptr[6][5], 16u);
    auto arrays = fake.of("glBindVertexArray");
    // Full, short, then full again: setting up the short array must not leave it bound.
    ASSERT_EQ(arrays.size(), 3u);
    const W fullArray = arrays[0][0], shortArray = arrays[1][0];
    EXPECT_NE(fullArray, shortArray);
    EXPECT_EQ(arrays[2][0], fullArray);
    // One upload each for the full vertices, the short vertices and the indices.
    EXPECT_EQ(fake.count("glBufferSubData"), 3);

    // Each draw binds its run's array, once while it stays.
    const std::pair<gd::VertexRun, int> draws[] = {
        {gd::VertexRun::Short, 1}, {gd::VertexRun::Short, 0}, {gd::VertexRun::Full, 1}};
    // SetVertices left the full array bound, so the first short draw binds, the second has nothing
    // to do, and the full draw binds back.
    for (auto [run, binds] : draws) {
        fake.calls.clear();
        ASSERT_TRUE(draw(run));
        auto bound = fake.of("glBindVertexArray");
        ASSERT_EQ(static_cast<int>(bound.size()), binds);
        if (binds) {
            EXPECT_EQ(bound[0][0], run == gd::VertexRun::Short ? shortArray : fullArray);
        }
    }

    // Grown again: the short array takes the new buffers; no data, no upload.
    // Like a driver, the fake hands a deleted buffer's name out again, so
    // the new index buffer has the old one's name.
    std::vector<std::uint32_t> freed;
    fake.behave["glDeleteBuffers"] = [&](const Args& a) {
        freed.push_back(*reinterpret_cast<const std::uint32_t*>(a[1]));
        return W{0};
    };
    fake.behave["glGenBuffers"] = [&](const Args& a) {
        auto* out = reinterpret_cast<std::uint32_t*>(a[1]);
        *out = freed.empty() ? fake.nextName++ : freed.back();
        if (!freed.empty()) freed.pop_back();
        return W{0};
    };
    fake.calls.clear();
    ASSERT_TRUE(graphics->SetVertices(full, std::vector<float>(640), std::vector<std::uint32_t>(600)));
    // The short run needs 2560 bytes and the indices 2400, so both buffers are replaced; the full
    // run still fits.
    EXPECT_EQ(fake.count("glBufferData"), 2);
    EXPECT_EQ(fake.count("glVertexAttribPointer"), 3);
    // The index buffer binding is part of the vertex array bound at the time, so a bind counts
    // only while the short array is in place. Comparing buffer names alone would miss the change
    // here, as the new buffer has the old name.
    bool inShort = false, indicesBound = false;
    for (const auto& [name, a] : fake.calls) {
        if (name == "glBindVertexArray") inShort = a[0] == shortArray;
        if (inShort && name == "glBindBuffer" && a[0] == 0x8893) indicesBound = true;
    }
    EXPECT_TRUE(indicesBound);
    fake.calls.clear();
    ASSERT_TRUE(graphics->SetVertices({}, part, idx));
    // The empty full run sends nothing, which leaves the short vertices and the indices.
    EXPECT_EQ(fake.count("glBufferSubData"), 2);
}

TEST_F(OpenGLDriver, ImagesUsePowerOfTwoTextures) {
    init();
    auto [img, err] = graphics->NewImage(10, 300);
    ASSERT_TRUE(err);
    auto tex = fake.of("glTexImage2D");
    ASSERT_EQ(tex.size(), 1u);
    // 10 is below the least size and becomes 16; 300 goes up to the next power of two, 512.
    EXPECT_EQ(tex[0][3], 16u);
    EXPECT_EQ(tex[0][4], 512u);
    EXPECT_EQ(fake.count("glTexParameteri"), 4);
}


TEST_F(OpenGLDriver, ReadPixelsChecksLength) {
    init();
    auto [img, err] = graphics->NewImage(8, 8);
    ASSERT_TRUE(err);
    std::vector<std::uint8_t> buf(20);
    gd::PixelsArgs a{buf, Rectangle::Rect(0, 0, 3, 2)};
    auto r = img->ReadPixels({&a, 1});
    ASSERT_FALSE(r);
    // 3 by 2 pixels at 4 bytes each make 24. The image is made without a framebuffer, so
    // ReadPixels also makes one on the way.
    EXPECT_EQ(r.error().Message(), "opengl: len(buf) must be 24 but was 20 at framebufferPixels");
}

TEST_F(OpenGLDriver, DrawCachesStateAndFlipsScreenProjection) {
    init();
    auto [screen, e1] = graphics->NewScreenFramebufferImage(640, 360);
    auto [src, e2] = graphics->NewImage(16, 16);
    auto [other, e3] = graphics->NewImage(16, 16);
    auto [sh, e4] = graphics->NewShader(reservedProgram());
    ASSERT_TRUE(e1 && e2 && e3 && e4);
    auto prog = reservedProgram();
    std::vector<std::uint32_t> u(wordsOf(*prog));
    // Projection for a 360-high target: word 5 is 2/h, word 13 is -1.
    size_t proj = 2 + 2 + 2 + 4 + 4 + 2;
    // Words 5 and 13 are the scale and offset of y. The screen's y runs the other way, so the draw
    // is expected to negate both.
    u[proj + 5] = std::bit_cast<std::uint32_t>(2.0f / 360);
    u[proj + 13] = std::bit_cast<std::uint32_t>(-1.0f);
    gd::DstRegion regions[] = {{Rectangle::Rect(0, 0, 10, 10), 6}, {Rectangle::Rect(5, 5, 20, 20), 12}};
    // Slots 0 and 2 name the same image, to show that one texture takes one unit, and slot 3 has
    // no source.
    std::array<gd::ImageID, 4> srcs{src->ID(), other->ID(), src->ID(), 0};
    fake.calls.clear();
    ASSERT_TRUE(graphics->DrawTriangles(screen->ID(), srcs, sh->ID(), regions, 30, gd::BlendSourceOver, u,
            gd::VertexRun::Full));

    // The flip is written into the caller's own words, not into a copy.
    EXPECT_EQ(std::bit_cast<float>(u[proj + 5]), -2.0f / 360);
    EXPECT_EQ(std::bit_cast<float>(u[proj + 13]), 1.0f);
    // Word 1 was 0 and is now -0, equal in value, so only its sign bit shows that the whole y row
    // was negated.
    EXPECT_TRUE(std::signbit(std::bit_cast<float>(u[proj + 1])));
    auto draws = fake.of("glDrawElements");
    ASSERT_EQ(draws.size(), 2u);
    // Index offsets are in bytes: 30 * 4 = 120. The second region starts after the first one's 6
    // indices, at 36 * 4 = 144.
    EXPECT_EQ(draws[0][3], 120u);
    EXPECT_EQ(draws[1][3], 144u);
    EXPECT_EQ(fake.count("glBlendFuncSeparate"), 0);  // already source-over
    // Slots 0 and 2 share a texture: units 0, 1, 0 and two binds.
    EXPECT_EQ(fake.count("glBindTexture"), 2);
    // Locations 100 to 102 are the samplers T0 to T2; the map keeps the last unit given to each.
    std::map<W, W> samplers;
    for (const auto& a : fake.of("glUniform1i")) samplers[a[0]] = a[1];
    EXPECT_EQ(samplers[100], 0u);
    EXPECT_EQ(samplers[101], 1u);
    EXPECT_EQ(samplers[102], 0u);
    auto arr = fake.of("glUniform3fv");
    ASSERT_EQ(arr.size(), 1u);
    // The whole array goes up in one call with a count of 3, not in one call per element.
    EXPECT_EQ(arr[0][1], 3u);

    // The same draw again onto an off-screen image uploads no uniforms.
    fake.calls.clear();
    // An off-screen target is not flipped, yet u still holds the words flipped by the first draw.
    // They equal what was last uploaded, so every uniform can be skipped, samplers included.
    ASSERT_TRUE(graphics->DrawTriangles(other->ID(), srcs, sh->ID(), regions, 0, gd::BlendSourceOver, u,
            gd::VertexRun::Full));
    int uploads = 0;
    for (const auto& c : fake.calls) uploads += c.first.rfind("glUniform", 0) == 0;
    EXPECT_EQ(uploads, 0);
    // The scissor is still set for each of the two regions.
    EXPECT_EQ(fake.count("glScissor"), 2);
}

TEST_F(OpenGLDriver, ShaderZeroFailsWithoutGLCalls) {
    init();
    auto [screen, e1] = graphics->NewScreenFramebufferImage(4, 4);
    fake.calls.clear();
    std::array<gd::ImageID, 4> srcs{};
    // The shader is checked before anything is bound, so a refused draw leaves the GL state as it
    // was.
    auto r = graphics->DrawTriangles(screen->ID(), srcs, 0, {}, 0, gd::BlendSourceOver, {}, gd::VertexRun::Full);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "opengl: shader ID is invalid");
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(OpenGLDriver, EndPresentsOnlyWhenAsked) {
    init();
    window.calls.clear();
    ASSERT_TRUE(graphics->End(false));
    // A frame that is not presented is still flushed, without touching the window.
    EXPECT_EQ(fake.count("glFlush"), 1);
    EXPECT_TRUE(window.calls.empty());
    graphics->SetVsyncEnabled(false);
    ASSERT_TRUE(graphics->End(true));
    // The changed vsync setting reaches the window at the next present, ahead of the swap.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"interval 0", "swap"}));
}

TEST_F(OpenGLDriver, WritePixelsFlushesOnlyAfterADraw) {
    init();
    auto [img, err] = graphics->NewImage(4, 4);
    auto [screen, e2] = graphics->NewScreenFramebufferImage(4, 4);
    std::vector<std::uint8_t> px(16);
    gd::PixelsArgs a{px, Rectangle::Rect(0, 0, 2, 2)};
    fake.calls.clear();
    ASSERT_TRUE(img->WritePixels({&a, 1}));
    ASSERT_TRUE(img->WritePixels({&a, 1}));
    // No draw has come before these writes, so neither has anything to flush.
    EXPECT_EQ(fake.count("glFlush"), 0);
    // The list is empty on purpose: the screen is refused before the list is looked at.
    auto r = screen->WritePixels({});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "opengl: WritePixels cannot be called on the screen");
    screen->Dispose();
    // The framebuffer of the screen is not the driver's to delete.
    EXPECT_EQ(fake.count("glDeleteFramebuffers"), 0);
}

class ProgramCacheTest : public OpenGLDriver {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of one run keep their files apart.
        cacheDir = std::filesystem::temp_directory_path() /
                   ("hw-glcache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run may have left, since a cache file found there would change
        // what Initialize loads.
        std::filesystem::remove_all(cacheDir);
        std::filesystem::create_directories(cacheDir);
        // Comes last because the base class builds the cache path from cacheDir, and an empty one
        // would turn the cache off.
        OpenGLDriver::SetUp();
    }
    void TearDown() override {
        OpenGLDriver::TearDown();
        std::filesystem::remove_all(cacheDir);
    }
    // Matches the start of a line alone, because file paths and error details follow.
    bool logged(std::string_view prefix) const {
        for (const auto& l : log.lines) {
            if (l.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }
};

TEST_F(ProgramCacheTest, SavesAtTheTenthEndAfterTheLastStore) {
    init();
    EXPECT_TRUE(logged("[opengl] program cache: starting empty ("));
    auto p1 = reservedProgram();
    ASSERT_TRUE(graphics->NewShader(p1).second);
    // Seven Ends are not enough to save, and the store that follows starts the count again.
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(graphics->End(false));
    auto p2 = reservedProgram();
    // A different source hash makes this a second entry and not a hit on the first.
    p2->SourceHash.Bytes[0] = 8;
    ASSERT_TRUE(graphics->NewShader(p2).second);
    // With these nine, 16 Ends have passed since the first store but only 9 since the last, so no
    // file is due yet.
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(graphics->End(false));
    auto file = cacheDir / "gl_program_cache.bin";
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(graphics->End(false));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::exists(file.string() + ".stamp"));
    EXPECT_TRUE(logged("[opengl] program cache: saved 2 entries to "));

    // The next driver loads the binaries instead of compiling GLSL.
    FakeGL second;
    // The resolver gives the second driver the same functions as the first, so moving active is
    // what sends its calls to the new fake.
    active = &second;
    auto g = NewGraphics({}, gl::NewDefaultContext(resolver()));
    ASSERT_TRUE(g);
    (*g)->SetProgramCachePath(file.string());
    ASSERT_TRUE((*g)->Initialize());
    EXPECT_TRUE(logged("[opengl] program cache: loaded 2 entries from "));
    second.calls.clear();
    ASSERT_TRUE((*g)->NewShader(p1).second);
    EXPECT_EQ(second.count("glProgramBinary"), 1);
    // p1 has the hash it was saved under, so its program comes from the stored binary and no
    // shader is compiled.
    EXPECT_EQ(second.count("glCompileShader"), 0);
}

TEST_F(ProgramCacheTest, SavesIntoAFolderNotMadeYet) {
    const auto folder = cacheDir / "not/made/yet";
    // Replaces the path from SetUp, and must come before init, as Initialize is where the cache
    // file is read.
    graphics->SetProgramCachePath((folder / "gl_program_cache.bin").string());
    init();
    ASSERT_TRUE(graphics->NewShader(reservedProgram()).second);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(graphics->End(false));
    // The missing folders are made when the cache is saved, three levels deep here.
    EXPECT_TRUE(std::filesystem::exists(folder / "gl_program_cache.bin"));
    EXPECT_TRUE(logged("[opengl] program cache: saved 1 entries to "));
    EXPECT_FALSE(logged("[opengl] program cache: failed"));
}

TEST_F(ProgramCacheTest, AnUnwritableFolderIsTriedAtEveryEnd) {
    // The cache's folder is taken by a file, so its temporary file cannot be made.
    { std::ofstream(cacheDir / "taken") << "in the way"; }
    graphics->SetProgramCachePath((cacheDir / "taken" / "gl_program_cache.bin").string());
    init();
    ASSERT_TRUE(graphics->NewShader(reservedProgram()).second);
    auto failures = [&] {
        return std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& l) {
            return l.rfind("[opengl] program cache: failed to create temp file: ", 0) == 0;
        });
    };
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(graphics->End(false));
    // Nothing is tried during the first nine Ends, so nothing can have failed yet.
    EXPECT_EQ(failures(), 0);
    // The tenth End fails and the save stays due, so Ends 11 to 13 try again without waiting for
    // ten more.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(graphics->End(false));
    EXPECT_EQ(failures(), 4) << "the tenth End and every one after it";
    std::filesystem::remove(cacheDir / "taken");
    // With the file out of the way, the very next End makes the folder and saves the entry that
    // was kept all along.
    ASSERT_TRUE(graphics->End(false));
    EXPECT_TRUE(std::filesystem::exists(cacheDir / "taken" / "gl_program_cache.bin"));
    EXPECT_TRUE(logged("[opengl] program cache: saved 1 entries to "));
}

TEST_F(ProgramCacheTest, CorruptFileStartsEmpty) {
    {
        // The inner scope closes the file, so its bytes are on disk before Initialize reads it.
        std::ofstream f(cacheDir / "gl_program_cache.bin", std::ios::binary);
        f << "random bytes, not a cache";
    }
    // A stamp of this executable, so the file is not evicted as stale first.
    gd::WriteStamp((cacheDir / "gl_program_cache.bin").string());
    init();
    EXPECT_TRUE(logged("[opengl] program cache: corrupt file, starting empty ("));
    // A file that cannot be decoded is not an error for the caller: Initialize succeeds and the
    // cache holds no entries.
    EXPECT_EQ(graphics->programCache().Size(), 0u);
}

TEST_F(ProgramCacheTest, NoFormatsMeansNoCache) {
    // Set before init, because the driver asks for the number of formats while it starts.
    fake.binaryFormats = 0;
    init();
    EXPECT_TRUE(logged("[opengl] program cache: no program binary formats available"));
    EXPECT_FALSE(graphics->programCache().Active());
}

TEST(ProgramCacheCodec, RoundTripsAndRejectsTrailingData) {
    ProgramCacheEntries e;
    CacheKey k{};
    // One byte other than zero, so a key that was lost or shifted on the way would not compare
    // equal.
    k[3] = 9;
    e[k] = {0x1234, {1, 2, 3}};
    auto bytes = encodeProgramCache(e);
    auto back = decodeProgramCache(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, e);
    // One byte past the last entry must be refused, even though all entries before it are whole.
    bytes.push_back(0);
    EXPECT_FALSE(decodeProgramCache(bytes));
    // Takes off the added byte and the last two of the real data, which leaves a file cut short.
    bytes.resize(bytes.size() - 3);
    EXPECT_FALSE(decodeProgramCache(bytes));
}

}  // namespace
}  // namespace drovik::opengl
