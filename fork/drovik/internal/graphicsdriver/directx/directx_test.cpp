/*
 * Checks the platform-independent Direct3D helpers against hand-computed values, so it needs no
 * device. Options and uniform packing run through tables of named cases, and the paired helpers
 * are tested together: packed words with the predicted size, the region union with the copy out of
 * it, and the vertex layout with the writer that fills it. Inputs are chosen so that a misplaced
 * word, byte or float changes the result. Panics are covered by death tests that match the
 * message.
 */
#include "fork/drovik/internal/graphicsdriver/directx/directx.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <vector>

namespace drovik::directx {
namespace {

using shaderir::BasicType;
using shaderir::MakeArray;
using shaderir::MakeType;
using shaderir::Type;

// Each case replaces the process environment with a map, so the result does not depend on the
// machine. An empty `want` stands for the default options.
TEST(DirectXOptions, EnvironmentTable) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        options want;
    };
    const Case cases[] = {
        {"defaults", {}, {}},
        {"featurelevel item overrides the variable",
         {{"DROVIKCORE_DIRECTX_FEATURE_LEVEL", "12_1"}, {"DROVIKCORE_DIRECTX", "version=12,featurelevel=11_1"}},
         {false, false, 12, featureLevel11_1}},
        {"a featurelevel item of five characters is ignored",
         {{"DROVIKCORE_DIRECTX_FEATURE_LEVEL", "12_1"}, {"DROVIKCORE_DIRECTX", "version=12,featurelevel=12_10"}},
         {false, false, 12, featureLevel12_1}},
        {"unknown variable value", {{"DROVIKCORE_DIRECTX_FEATURE_LEVEL", "10_0"}}, {}},
        {"trimmed items", {{"DROVIKCORE_DIRECTX", "  warp , debug"}}, {true, true, 11, featureLevel11_0}},
        {"case matters", {{"DROVIKCORE_DIRECTX", "WARP"}}, {}},
        {"fallback variable", {{"DROVIKCORE_DIRECTX", ""}, {"DROVIK_DIRECTX", "version=12"}},
         {false, false, 12, featureLevel11_0}},
        {"primary hides the fallback", {{"DROVIKCORE_DIRECTX", "debug"}, {"DROVIK_DIRECTX", "version=12"}},
         {false, true, 11, featureLevel11_0}},
        {"unparsable version", {{"DROVIKCORE_DIRECTX", "version=abc"}}, {}},
        {"unsupported version is read", {{"DROVIKCORE_DIRECTX", "version=9"}}, {false, false, 9, featureLevel11_0}},
        {"later items win", {{"DROVIKCORE_DIRECTX", "version=12,version=11"}}, {}},
    };
    for (const auto& c : cases) {
        auto got = readOptions([&](const char* name) {
            auto it = c.env.find(name);
            // A missing name answers an empty string, which is what envFunc promises for an unset
            // variable.
            return it == c.env.end() ? std::string() : it->second;
        });
        EXPECT_EQ(got, c.want) << c.name;
    }
}

// The packing works on raw words, so floats are written here as their bit patterns.
std::uint32_t f(float v) { return std::bit_cast<std::uint32_t>(v); }

TEST(DirectXUniforms, PackingTable) {
    struct Case {
        const char* name;
        std::vector<Type> types;
        std::vector<int> offsets;
        std::vector<std::uint32_t> in, want;
        // The expected buffer size in words, which is also the length of `want`.
        int size;
    };
    std::vector<std::uint32_t> identity = {f(1), 0, 0, 0, 0, f(1), 0, 0, 0, 0, f(1), 0, 0, 0, 0, f(1)};
    // The second row has every sign bit flipped, so its zeros are -0. The comparison is on words,
    // where -0 and 0 differ.
    std::vector<std::uint32_t> mirrored = {f(1), 0, 0, 0, f(-0.f), f(-1), f(-0.f), f(-0.f),
                                           0,    0, f(1), 0, 0,        0,     0,        f(1)};
    // Six leading floats put the type under test at index 6, the one place where a Mat4 is
    // mirrored.
    std::vector<Type> six(6, MakeType(BasicType::Float));
    auto with = [&](Type t) {
        auto v = six;
        v.push_back(t);
        return v;
    };
    // The floats fill words 0 to 5 and the matrix starts at the next register, word 8.
    std::vector<int> sixOffsets = {0, 1, 2, 3, 4, 5, 8};
    std::vector<std::uint32_t> sixWords = {1, 2, 3, 4, 5, 6};
    // Builds both sides of the projection case. The expected side gets the two zero words of the
    // gap, so it is 6 + 2 + 16 = 24 words long.
    auto words = [&](std::vector<std::uint32_t> tail, bool out) {
        auto v = sixWords;
        if (out) v.insert(v.end(), {0, 0});
        v.insert(v.end(), tail.begin(), tail.end());
        return v;
    };
    const Case cases[] = {
        {"float and vec3", {MakeType(BasicType::Float), MakeType(BasicType::Vec3)}, {0, 1}, {1, 2, 3, 4}, {1, 2, 3, 4}, 4},
        {"vec3 then vec2", {MakeType(BasicType::Vec3), MakeType(BasicType::Vec2)}, {0, 4}, {1, 2, 3, 4, 5},
         {1, 2, 3, 0, 4, 5}, 6},
        {"vec2 then float array",
         {MakeType(BasicType::Vec2), MakeArray(MakeType(BasicType::Float), 3)},
         {0, 4},
         {1, 2, 7, 8, 9},
         {1, 2, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 9},
         13},
        {"mat2", {MakeType(BasicType::Mat2)}, {0}, {1, 2, 3, 4}, {1, 3, 0, 0, 2, 4}, 6},
        {"mat3", {MakeType(BasicType::Mat3)}, {0}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9}, 11},
        {"projection matrix mirrored", with(MakeType(BasicType::Mat4)), sixOffsets, words(identity, false),
         words(mirrored, true), 24},
        {"a mat4 elsewhere is only transposed", {MakeType(BasicType::Mat4)}, {0}, identity, identity, 16},
        {"array of two mat3",
         {MakeArray(MakeType(BasicType::Mat3), 2)},
         {0},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19},
         {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 11, 14, 17, 0, 12, 15, 18, 0, 13, 16, 19},
         23},
        {"array of two vec3", {MakeArray(MakeType(BasicType::IVec3), 2)}, {0}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 0, 4, 5, 6}, 7},
    };
    std::vector<std::uint32_t> out;
    out.reserve(64);
    for (const auto& c : cases) {
        // Offsets count from the start of the vector, so words left from the previous case would
        // shift the result.
        out.clear();
        appendAdjustedUniforms(out, c.types, c.offsets, c.in);
        EXPECT_EQ(out, c.want) << c.name;
        // Ties the size computation to the packing: both apply the same gap and padding rules and
        // have to be changed together.
        EXPECT_EQ(constantBufferSize(c.types, c.offsets), c.size) << c.name;
    }
}

// The uniform span can be empty because the type is refused before any word is read.
TEST(DirectXUniformsDeathTest, UnsupportedTypesStop) {
    std::vector<int> offsets = {0};
    std::vector<std::uint32_t> out;
    std::vector<Type> texture = {MakeType(BasicType::Texture)};
    EXPECT_DEATH(appendAdjustedUniforms(out, texture, offsets, {}),
                 "directx: not implemented type for uniform variables");
    std::vector<Type> arrayOfTextures = {MakeArray(MakeType(BasicType::Texture), 2)};
    // The [2] in the pattern shows that the message names the whole array and not just its element
    // type.
    EXPECT_DEATH(constantBufferSize(arrayOfTextures, offsets), "not implemented type for uniform variables: \\[2\\]");
}

TEST(DirectXState, BlendMappings) {
    // Both tables are indexed by the driver's factor value. They differ at 2, 3, 6 and 7, the
    // colour factors, which turn into alpha factors in the second table.
    const int colour[] = {1, 2, 3, 4, 5, 6, 9, 10, 7, 8, 11};
    const int alpha[] = {1, 2, 5, 6, 5, 6, 7, 8, 7, 8, 11};
    for (int c = 0; c <= 10; ++c) {
        EXPECT_EQ(blendFactor11(static_cast<gd::BlendFactor>(c), false), colour[c]) << c;
        EXPECT_EQ(blendFactor11(static_cast<gd::BlendFactor>(c), true), alpha[c]) << c;
    }
    for (int o = 0; o <= 4; ++o) EXPECT_EQ(blendOperation11(static_cast<gd::BlendOperation>(o)), o + 1);
    // 11 and 5 are the first values past each mapping's range.
    EXPECT_DEATH(blendFactor11(11, false), "directx: invalid blend factor: 11");
    EXPECT_DEATH(blendOperation11(5), "directx: invalid blend operation: 5");
}

TEST(DirectXState, SizesAndPresentModes) {
    EXPECT_EQ(maxImageSize11(featureLevel10_1), 8192);
    EXPECT_EQ(maxImageSize11(featureLevel11_0), 16384);
    EXPECT_DEATH(maxImageSize11(featureLevel12_0), "directx: invalid feature level: 0xc000");

    // Zero bytes still give a size of 1, because the doubling starts there.
    EXPECT_EQ(bufferSize(0), 1u);
    EXPECT_EQ(bufferSize(52), 64u);
    EXPECT_EQ(bufferSize(68), 128u);
    EXPECT_EQ(bufferSize(std::uint64_t{1} << 31), 0x80000000u);
    // One byte past 2^31 has no power of two in 32 bits, so the answer is the maximum value
    // instead.
    EXPECT_EQ(bufferSize((std::uint64_t{1} << 31) + 1), 0xFFFFFFFFu);

    // Tearing is allowed here, yet vsync leaves the flag out.
    EXPECT_EQ(choosePresentMode(false, true, true), (presentMode{1, 0}));
    EXPECT_EQ(choosePresentMode(false, false, true), (presentMode{0, presentAllowTearing}));
    EXPECT_EQ(choosePresentMode(false, false, false), (presentMode{0, 0}));
    // With all three inputs set, occlusion decides.
    EXPECT_EQ(choosePresentMode(true, true, true), (presentMode{0, presentTest}));
}

TEST(DirectXPixels, UnionAndRowCopies) {
    // A 6 x 6 union mapped with a padded row pitch of 32 bytes; each byte
    // tells its row and column.
    std::vector<std::uint8_t> mapped(6 * 32);
    // The largest value is 5 * 40 + 31 = 231, so no byte wraps and each one is unique. Only the
    // first 24 bytes of a row are pixels; the other 8 are pitch padding.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 32; ++x) mapped[y * 32 + x] = static_cast<std::uint8_t>(y * 40 + x);
    std::vector<std::uint8_t> a(2 * 2 * 4), b(2 * 2 * 4);
    // The third region is empty and lies outside the other two. If it were counted, the union
    // would reach to 9.
    gd::PixelsArgs args[] = {{a, Rectangle::Rect(0, 0, 2, 2)}, {b, Rectangle::Rect(4, 4, 6, 6)},
                             {{}, Rectangle::Rect(9, 9, 9, 9)}};
    Rectangle u = regionsUnion(args);
    EXPECT_EQ(u, Rectangle::Rect(0, 0, 6, 6));
    // The pitch of 32 differs from the union's 24-byte row, so both regions go through the
    // row-by-row copy.
    copyMappedPixels(std::span(args, 2), u, mapped.data(), 32);
    EXPECT_EQ(a[0], 0);
    // A region row is 2 * 4 = 8 bytes, so index 8 is the first byte of the second row.
    EXPECT_EQ(a[8], 40);   // row 1
    EXPECT_EQ(b[0], 176);  // row 4, x 4
    // The last byte of b: union row 5, byte 16 + 7 of that row, which is 223. It fails if either
    // the row or the column offset is wrong.
    EXPECT_EQ(b[15], 40 * 5 + 16 + 7);

    // One region equal to the union with a tight pitch: one copy.
    std::vector<std::uint8_t> whole(2 * 1 * 4), tight = {1, 2, 3, 4, 5, 6, 7, 8};
    // The region is 2 x 1, so its row of 8 bytes equals the pitch given below.
    gd::PixelsArgs one[] = {{whole, Rectangle::Rect(3, 3, 5, 4)}};
    copyMappedPixels(one, regionsUnion(one), tight.data(), 8);
    EXPECT_EQ(whole, tight);
}

TEST(DirectXVertices, ShortRunWidenedAfterTheFullOne) {
    // Every float differs, so a slip of one lane shows.
    auto floats = [](size_t n, float base) {
        std::vector<float> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = base + static_cast<float>(i);
        return v;
    };
    // `full` and `part` are lengths in floats, 12 and 8 to a vertex. `base` counts whole vertices
    // and `floats` the entire buffer.
    const struct {
        const char* name;
        size_t full, part;
        std::size_t base, floats;
    } cases[] = {
        {"full alone", 24, 0, 0, 24},
        {"short alone", 0, 16, 0, 24},
        {"both", 24, 16, 2, 48},
        // A stray float of the full run: the short run starts at the next whole vertex.
        {"full run with a stray float", 13, 8, 2, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting at 1 and 1000 keeps the runs apart and leaves 0 out of both, so a zero in the
        // output can only be padding.
        const auto full = floats(c.full, 1), part = floats(c.part, 1000);
        const auto runs = layOutVertexRuns(full, part);
        EXPECT_EQ(runs.shortBase, c.base);
        ASSERT_EQ(runs.floats, c.floats);
        // Filled with -1, so a float the writer skips is not mistaken for a zero it wrote.
        std::vector<float> out(runs.floats, -1);
        writeVertexRuns(out.data(), runs, full, part);
        for (size_t i = 0; i < out.size(); ++i) {
            // Zero is expected between the runs and in the last four floats of each widened
            // vertex. With the stray float, 13 to 23 are zero, 24 to 31 hold the short vertex and
            // 32 to 35 are zero again.
            float want = 0;
            if (i < full.size()) want = full[i];
            else if (i >= c.base * 12 && (i - c.base * 12) % 12 < 8)
                want = part[(i - c.base * 12) / 12 * 8 + (i - c.base * 12) % 12];
            ASSERT_EQ(out[i], want) << i;
        }
    }
}

}  // namespace
}  // namespace drovik::directx
