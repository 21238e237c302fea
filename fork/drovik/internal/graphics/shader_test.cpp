/*
 * Checks CompileShader from source text to program, and the shader texts generated from that
 * program. A shared list of engine sources feeds the layout test and the two validator tests,
 * while the error and equivalence tests use shader::Compile on the completed text as their
 * reference. The equivalence test matters most when CompileShader changes, since it compares the
 * joined parse with the whole-text compile on many truncated sources. The validator tests write
 * stage texts to temporary directories, run glslangValidator on them, and are skipped where that
 * tool cannot be run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>

#include "internal/core/format.hpp"

#include "fork/drovik/internal/builtinshader/builtinshader.hpp"
#include "fork/drovik/internal/graphics/shader.hpp"
#include "fork/drovik/internal/shader/shader.hpp"
#include "fork/drovik/internal/shaderir/glsl/glsl.hpp"
#include "fork/drovik/internal/shaderir/hlsl/hlsl.hpp"

namespace drovik::graphics {
namespace {

using namespace drovik::shaderir;
namespace bs = drovik::builtinshader;

// Reads no image, uniform or varying, which the uniform filtering test below depends on.
constexpr const char* kClear = "package main\n\nfunc Fragment() vec4 {\n\treturn vec4(0)\n}\n";

// The fixed engine sources beside the built-in image shaders: the clear
// shader and a stencil-style shader that reads the custom varying.
constexpr const char* kStencil = R"(//zemt:unit pixels

package main

func round(x float) float {
	return floor(x + 0.5)
}

func Fragment(dstPos vec4, srcPos vec2, color vec4, custom vec4) vec4 {
	c := imageSrc0UnsafeAt(srcPos)
	n := ivec4(c * 255)
	w := (n.x >> 1) & 3
	if frontfacing() {
		w = abs(w % 2)
	}
	return vec4(float(w)/round(custom.x+1), 0, 0, 1)
}
)";

// Every engine source: the 18 built-in image shaders and the fixed ones.
std::vector<std::pair<std::string, std::string>> engineSources() {
    // The names are more than trace labels: GeneratedGLSLValidates picks the programs it links by
    // comparing them, so a changed format here silently drops a program there.
    std::vector<std::pair<std::string, std::string>> out;
    for (int f = 0; f < 3; ++f) {
        for (int a = 0; a < 3; ++a) {
            for (int m = 0; m < 2; ++m) {
                out.push_back({"builtin f" + std::to_string(f) + " a" + std::to_string(a) + " m" + std::to_string(m),
                               std::string(bs::ShaderSource(static_cast<bs::Filter>(f), static_cast<bs::Address>(a),
                                                            m == 1))});
            }
        }
    }
    out.push_back({"clear", kClear});
    out.push_back({"stencil", kStencil});
    // Without a unit directive the texel prelude is used, so reading images 1 and 2 exercises the
    // position mapping that rescales between texture sizes.
    out.push_back({"texels", "package main\n\nfunc Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {\n"
                             "\treturn imageSrc1UnsafeAt(srcPos) + imageSrc2At(srcPos)*color\n}\n"});
    return out;
}

TEST(ShaderCompileShader, EngineProgramsHaveTheReservedLayout) {
    for (const auto& [name, src] : engineSources()) {
        SCOPED_TRACE(name);
        auto p = CompileShader(src);
        ASSERT_TRUE(p.has_value()) << p.error().Message();
        const Program& prog = **p;
        // A shader may declare uniforms of its own, such as a colour matrix, so seven is a lower
        // bound. The assertion also guards the indexing in the loop below.
        ASSERT_GE(prog.UniformNames.size(), 7u);
        const char* reserved[] = {"__imageDstTextureSize",   "__imageSrcTextureSizes", "__imageDstRegionOrigin",
                                  "__imageDstRegionSize",    "__imageSrcRegionOrigins", "__imageSrcRegionSizes",
                                  "__projectionMatrix"};
        int dwords = 0;
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(prog.UniformNames[i], reserved[i]);
            dwords += prog.Uniforms[i].DwordCount();
        }
        // In order the seven take 2 + 8 + 2 + 2 + 8 + 8 + 16 dwords: a vec2 is 2, an array of four
        // vec2 is 8 and the mat4 is 16. PreservedUniformDwordCount in vertex.hpp holds the same
        // total and has to change with the prelude.
        EXPECT_EQ(dwords, 46);
        // These follow the parameters of the prelude's __vertex: dstPos, srcPos, color, custom.
        // Its first result is the position, which leaves three varyings, starting with the vec2
        // source position.
        ASSERT_EQ(prog.Attributes.size(), 4u);
        EXPECT_EQ(prog.Attributes[0].Main, BasicType::Vec2);
        EXPECT_EQ(prog.Attributes[3].Main, BasicType::Vec4);
        ASSERT_EQ(prog.Varyings.size(), 3u);
        EXPECT_EQ(prog.Varyings[0].Main, BasicType::Vec2);
        EXPECT_TRUE(prog.uniformFactors.has_value());
    }
}

TEST(ShaderCompileShader, Failures) {
    // The prelude supplies __vertex, so this source gets through compilation and fails only at the
    // check for a Fragment body.
    auto noFrag = CompileShader("package main\n");
    ASSERT_FALSE(noFrag.has_value());
    EXPECT_EQ(noFrag.error().Message(), "graphics: fragment shader entry point 'Fragment' is missing");
    // Directives are read before anything is parsed, so this error comes back without a position.
    auto dir = CompileShader("//zemt:unit dots\npackage main\n");
    ASSERT_FALSE(dir.has_value());
    EXPECT_EQ(dir.error().Message(), "shader: invalid value for //zemt:unit: dots");
    auto bad = CompileShader("package main\nfunc Fragment(dstPos vec2) vec4 {\n\treturn vec4(0)\n}\n");
    ASSERT_FALSE(bad.has_value());
    // The message starts with a dash instead of a line number, so the renumbering of prelude lines
    // must pass it through unchanged.
    EXPECT_EQ(bad.error().Message(), "-: fragment argument dstPos must be vec4 but was vec2");
}

TEST(ShaderCompileShader, TexelPreludeRescalesOtherImages) {
    auto full = completeShaderSource("package main\n");
    ASSERT_TRUE(full.has_value());
    // Index 1 matters in the search: the prelude mentions the size of image 0 for both units, but
    // divides by another image's size only when positions are in texels.
    EXPECT_NE(full->find("/ __imageSrcTextureSizes[1]"), std::string::npos);
    auto px = completeShaderSource("//zemt:unit pixels\npackage main\n");
    EXPECT_EQ(px->find("/ __imageSrcTextureSizes[1]"), std::string::npos);
}

TEST(ShaderCompileShader, ReservedUniformsTheFragmentIgnoresAreFiltered) {
    auto p = CompileShader(kClear);
    ASSERT_TRUE(p.has_value());
    // Filled with a nonzero value, so that a zero found afterwards can only come from the filter.
    std::vector<std::uint32_t> dw(46, 7);
    (*p)->FilterUniformVariables(dw);
    EXPECT_EQ(dw[0], 0u);   // the destination texture size is unread
    // The matrix starts at 30, after the 2 + 8 + 2 + 2 + 8 + 8 dwords of the six uniforms before
    // it.
    EXPECT_EQ(dw[30], 7u);  // the projection matrix is read by the vertex entry
}

// The line of every "line:col:" position in a compile error.
std::vector<int> errorLines(const std::string& msg) {
    std::vector<int> lines;
    size_t at = 0;
    while (at < msg.size()) {
        int l = 0;
        // A line that does not begin with a number adds nothing, so "12:3: x" followed by "-: y"
        // gives just 12.
        if (std::sscanf(msg.c_str() + at, "%d:", &l) == 1) lines.push_back(l);
        at = msg.find('\n', at);
        if (at == std::string::npos) break;
        ++at;
    }
    return lines;
}

// Positions count lines of the complete text: an error placed in the
// prelude carries a line beyond the end of the user's text.
TEST(ShaderCompileShader, ErrorPositionsCountLinesOfTheCompleteText) {
    struct Case {
        const char* name;
        const char* src;
        int userLines;
    };
    const Case cases[] = {
        {"unclosed body", "package main\nfunc Fragment(dstPos vec4) vec4 {\n\treturn vec4(0)\n", 4},
        {"unclosed comment", "package main\n/* open", 2},
        {"a prelude name taken", "package main\nfunc imageSrc0At(p vec2) vec4 {\n\treturn vec4(0)\n}\n", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = CompileShader(c.src);
        ASSERT_FALSE(p.has_value());
        // The reference: the complete text compiled in one go, whose positions need no
        // renumbering.
        auto want = shader::Compile(*completeShaderSource(c.src), "__vertex", "Fragment", 4);
        ASSERT_FALSE(want.has_value());
        EXPECT_EQ(p.error().Message(), want.error().Message());
        const auto lines = errorLines(p.error().Message());
        ASSERT_FALSE(lines.empty());
        if (std::string(c.name) == "a prelude name taken") {
            EXPECT_GT(lines[0], c.userLines);
        }
    }
}

// The prelude is parsed once and joined to each user's parse; the program
// or the error must be what compiling the whole text at once gives.
TEST(ShaderCompileShader, CompilesAsTheWholeText) {
    // The first two take a prelude function's and a prelude variable's name. The third has no
    // final line end, so only the line end that opens the prelude separates the two.
    std::vector<std::string> sources = {
        "package main\nfunc imageSrc0At(p vec2) vec4 {\n\treturn vec4(0)\n}\n",
        "package main\nvar __imageDstTextureSize vec2\nfunc Fragment() vec4 {\n\treturn vec4(0)\n}\n",
        "package main\nfunc Fragment(dstPos vec4) vec4 {\n\treturn imageSrc1At(dstPos.xy)\n}",
    };
    for (std::string src : {std::string(bs::ShaderSource(bs::FilterPixelated, bs::AddressRepeat, true)),
                            std::string(kStencil)}) {
        // Cuts at 0, 5, 10 and so on leave sources broken inside words, comments, bodies and
        // directives, which tests the choice between joining parses and compiling whole.
        for (size_t n = 0; n <= src.size(); n += 5) sources.push_back(src.substr(0, n));
    }
    for (const std::string& src : sources) {
        SCOPED_TRACE(src);
        auto got = CompileShader(src);
        auto full = completeShaderSource(src);
        // Completing a source fails only on its directives, and CompileShader begins with the same
        // directive parse, so it has to fail too.
        if (!full) {
            ASSERT_FALSE(got.has_value());
            continue;
        }
        auto want = shader::Compile(*full, "__vertex", "Fragment", 4);
        // shader::Compile accepts a text without Fragment while CompileShader rejects it, so the
        // reference counts as a success only when it has a fragment body.
        ASSERT_EQ(got.has_value(), want.has_value() && (*want)->FragmentFunc.Block != nullptr) << (got ? "" : got.error().Message());
        // Messages are compared only when the reference failed itself; for a missing Fragment it
        // has none to compare.
        if (!want) {
            EXPECT_EQ(got.error().Message(), want.error().Message());
        }
        if (!got) continue;
        (*want)->PrepareUniformFiltering();
        EXPECT_TRUE((*got)->SourceHash == (*want)->SourceHash);
        // Equal generated text for both stages serves as the comparison of the two programs.
        const auto g = shaderir::glsl::Compile(**got, shaderir::glsl::GLSLVersion::Default);
        const auto w = shaderir::glsl::Compile(**want, shaderir::glsl::GLSLVersion::Default);
        EXPECT_EQ(g.Vertex, w.Vertex);
        EXPECT_EQ(g.Fragment, w.Fragment);
    }
}

TEST(ShaderBuiltin, CachedPerCombination) {
    auto a = bs::ShaderSource(bs::FilterNearest, bs::AddressUnsafe, false);
    auto b = bs::ShaderSource(bs::FilterNearest, bs::AddressUnsafe, false);
    // Equal data pointers, not just equal text, show that the second call returned the stored
    // source.
    EXPECT_EQ(a.data(), b.data());
    EXPECT_NE(a.find("imageSrc0UnsafeAt(srcPos)"), std::string_view::npos);
    EXPECT_EQ(a.find("ColorMBody"), std::string_view::npos);
    auto c = bs::ShaderSource(bs::FilterPixelated, bs::AddressRepeat, true);
    EXPECT_NE(c.find("var ColorMBody mat4"), std::string_view::npos);
    EXPECT_NE(c.find("adjustSrcPosForAddressRepeat"), std::string_view::npos);
    EXPECT_NE(c.find("dfdx"), std::string_view::npos);
}

// Runs glslangValidator on the stage texts; empty when it accepts them.
std::string validate(const std::vector<std::pair<std::string, std::string>>& files, const std::string& args) {
    // Atomic because the HLSL test calls this from several threads at once; together with the
    // process id it gives each call its own directory.
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("zemt_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    // Running inside the directory lets the commands use bare file names and puts any output file
    // where remove_all clears it.
    std::string cmd = "cd " + dir.string() + " && glslangValidator " + args;
    for (const auto& [name, text] : files) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the validator starts.
        std::ofstream(dir / name) << text;
        cmd += " " + name;
    }
    cmd += " > out.txt 2>&1";
    int rc = std::system(cmd.c_str());
    std::string out;
    if (rc != 0) {
        std::ifstream in(dir / "out.txt");
        out.assign(std::istreambuf_iterator<char>(in), {});
        // A failure that printed nothing still has to return text, since callers take an empty
        // string as acceptance.
        if (out.empty()) out = "exit " + std::to_string(rc);
    }
    std::filesystem::remove_all(dir);
    return out;
}

bool haveValidator() { return std::system("glslangValidator -v > /dev/null 2>&1") == 0; }

TEST(ShaderRealPeer, GeneratedGLSLValidates) {
    if (!haveValidator()) GTEST_SKIP() << "glslangValidator is not installed";
    // Every stage text compiles (one run for all files); a few programs are
    // also linked, vertex with fragment.
    std::vector<std::pair<std::string, std::string>> files;
    std::set<std::string> seen;
    std::vector<std::pair<std::string, std::string>> linked;
    for (const auto& [name, src] : engineSources()) {
        auto p = CompileShader(src);
        ASSERT_TRUE(p.has_value()) << name << ": " << p.error().Message();
        for (auto v : {glsl::GLSLVersion::Default, glsl::GLSLVersion::ES300}) {
            auto r = glsl::Compile(**p, v);
            // Programs often share a stage text, so only unseen ones are queued. The running size
            // keeps the names unique, and the extension tells the validator which stage it reads.
            if (seen.insert(r.Vertex).second) files.push_back({hw::Sprintf("s%d.vert", static_cast<int>(files.size())), r.Vertex});
            if (seen.insert(r.Fragment).second) files.push_back({hw::Sprintf("s%d.frag", static_cast<int>(files.size())), r.Fragment});
            if (name == "clear" || name == "builtin f2 a2 m1" || name == "stencil") {
                EXPECT_EQ(validate({{"l.vert", r.Vertex}, {"l.frag", r.Fragment}}, "-l"), "") << name;
            }
        }
    }
    EXPECT_EQ(validate(files, ""), "");
}

TEST(ShaderRealPeer, GeneratedHLSLValidates) {
    if (!haveValidator()) GTEST_SKIP() << "glslangValidator is not installed";
    std::set<std::string> vertex, pixel;
    for (const auto& [name, src] : engineSources()) {
        auto p = CompileShader(src);
        ASSERT_TRUE(p.has_value()) << name << ": " << p.error().Message();
        auto r = hlsl::Compile(**p);
        vertex.insert(r.Vertex);
        pixel.insert(r.Pixel);
    }
    // One validator run per distinct text, a few at a time.
    std::vector<std::future<std::string>> runs;
    int n = 0;
    for (const auto& v : vertex) {
        std::string file = hw::Sprintf("v%d.hlsl", n++);
        // Text and name are captured by value, as the task can outlive this turn of the loop that
        // owns the name.
        runs.push_back(std::async(std::launch::async, [v, file] {
            return validate({{file, v}}, "-D -V -S vert -e VSMain -o " + file + ".spv");
        }));
    }
    for (const auto& ptext : pixel) {
        std::string file = hw::Sprintf("p%d.hlsl", n++);
        runs.push_back(std::async(std::launch::async, [ptext, file] {
            return validate({{file, ptext}}, "-D -V -S frag -e PSMain -o " + file + ".spv");
        }));
        // Waits for the newest run whenever the total, vertex runs included, is a multiple of 4.
        // With 3 vertex runs, the first pixel run makes 4 and is waited for.
        if (runs.size() % 4 == 0) runs.back().wait();
    }
    // Results are collected here, so the expectations run on the test's own thread.
    for (auto& r : runs) EXPECT_EQ(r.get(), "");
}

}  // namespace
}  // namespace drovik::graphics
