// The HLSL of every engine and game shader through the platform's compiler
// (d3dcompiler_47 of Wine in CI): stricter than a validator's HLSL front end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fork/drovik/internal/builtinshader/builtinshader.hpp"
#include "fork/drovik/internal/graphics/shader.hpp"
#include "fork/drovik/internal/graphicsdriver/directx/api_win32.hpp"
#include "fork/drovik/vector/shaders.hpp"
#include "internal/core/assets.hpp"

namespace drovik::directx {
namespace {

namespace bs = drovik::builtinshader;

// Gathers (name, source) pairs; the name is used only in failure messages. The fixed part gives 3
// * 3 * 2 = 18 builtin sources, one clear shader and six vector shaders, 25 in all.
std::vector<std::pair<std::string, std::string>> allSources() {
    std::vector<std::pair<std::string, std::string>> out;
    for (int f = 0; f < 3; ++f)
        for (int a = 0; a < 3; ++a)
            for (int m = 0; m < 2; ++m)
                out.push_back({"builtin " + std::to_string(f) + std::to_string(a) + std::to_string(m),
                               std::string(bs::ShaderSource(static_cast<bs::Filter>(f), static_cast<bs::Address>(a), m))});
    out.push_back({"clear", "//zemt:unit pixels\n\npackage main\n\nfunc Fragment(dstPos vec4, srcPos vec2, color vec4) "
                            "vec4 {\n\treturn vec4(0)\n}\n"});
    for (const char* s : {vector::stencilShaderSource, vector::bezierShaderSource, vector::nonZeroShaderSource,
                          vector::evenOddShaderSource, vector::nonZeroAAShaderSource, vector::evenOddAAShaderSource}) {
        // The number is the list's size before the push, so the first of these is "vector 19" (18
        // builtin and one clear come before it) and the last "vector 24".
        out.push_back({"vector " + std::to_string(out.size()), s});
    }
    for (auto path : hw::assets::List("shaders/")) {
        auto bytes = hw::assets::Get(path);
        std::string src(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (path.ends_with(".tmpl")) {
            // A template: its placeholders are optional blocks, left out here.
            for (std::size_t at; (at = src.find("{{")) != std::string::npos;) {
                // Only the tags go; text between an opening and a closing tag stays. In "a{{b}}c"
                // at is 1 and "}}" is at 4, so five characters are erased and "ac" remains.
                src.erase(at, src.find("}}", at) + 2 - at);
            }
        } else if (!path.ends_with(".zemt")) {
            continue;
        }
        out.push_back({std::string(path), src});
    }
    return out;
}

TEST(DirectXHLSL, EveryShaderCompiles) {
    ASSERT_NE(d3dCompileProc(), nullptr) << compilerMissing;
    auto sources = allSources();
    // Guards against an asset listing that comes back short: 25 sources are fixed, so at least 16
    // must come from the assets.
    ASSERT_GT(sources.size(), 40u);
    vertexShaderCache cache;
    std::vector<compiledShader> kept;
    for (const auto& [name, src] : sources) {
        auto p = graphics::CompileShader(src);
        ASSERT_TRUE(p.has_value()) << name << ": " << p.error().Message();
        auto c = compileShader(cache, **p);
        if (c) {
            // Results are held until all sources are done, so the vertex blobs stay in the cache
            // while later shaders compile.
            kept.push_back(*c);
            continue;
        }
        // The compiler's own words; the whole message also holds the source.
        const std::string& m = c.error().Message();
        // The last occurrence is taken, and adding 2 skips the comma and space before "directx:".
        std::size_t at = m.rfind(", directx: D3DCompile failed: ");
        ADD_FAILURE() << name << ": " << (at == std::string::npos ? m : m.substr(at + 2));
    }
    EXPECT_EQ(kept.size(), sources.size()) << "shaders that compile";
    for (auto& c : kept) {
        release(c.pixel);
        releaseVertexBlob(cache, c.vertex);
    }
    // Each kept vertex blob was given back once, so an entry still here means that uses and
    // releases do not balance.
    EXPECT_TRUE(cache.empty());
}

}  // namespace
}  // namespace drovik::directx
