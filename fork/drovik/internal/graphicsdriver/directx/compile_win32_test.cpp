// The vertex-stage cache and the compiler's messages, on the platform's
// compiler.

#include <gtest/gtest.h>

#include "fork/drovik/internal/graphics/shader.hpp"
#include "fork/drovik/internal/graphicsdriver/directx/api_win32.hpp"

namespace drovik::directx {
namespace {

// The programs differ only in the fragment body, so both give the same vertex text and the second
// compile has to hit the cache.
TEST(DirectXHLSL, SharedVertexStages) {
    auto a = graphics::CompileShader("package main\n\nfunc Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {\n"
                                     "\treturn vec4(1)\n}\n");
    auto b = graphics::CompileShader("package main\n\nfunc Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {\n"
                                     "\treturn color\n}\n");
    ASSERT_TRUE(a && b);
    if (!compilerProbe()) GTEST_SKIP() << "the platform's HLSL compiler cannot compile engine shaders";
    vertexShaderCache cache;
    auto ca = compileShader(cache, **a);
    auto cb = compileShader(cache, **b);
    ASSERT_TRUE(ca.has_value()) << ca.error().Message();
    ASSERT_TRUE(cb.has_value()) << cb.error().Message();
    // Pointer equality, not equal bytes: the hit hands out the cached blob itself with one more
    // reference.
    EXPECT_EQ(ca->vertex, cb->vertex);
    EXPECT_NE(ca->pixel, cb->pixel);
    ASSERT_EQ(cache.size(), 1u);
    // The first shader's disposal keeps the blob for the second.
    ID3DBlob* shared = cb->vertex;
    // Gives back one of two references, so the entry stays and the blob can still be read. The
    // second call below reaches zero and empties the cache.
    releaseVertexBlob(cache, ca->vertex);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_GT(shared->GetBufferSize(), 0u);
    releaseVertexBlob(cache, cb->vertex);
    EXPECT_TRUE(cache.empty());
    // Pixel blobs are not cached, so a plain release is enough.
    release(ca->pixel);
    release(cb->pixel);
}

// The undeclared name makes the compile fail. The HANDLE( text must show up twice: inside the full
// message, and at the start of the cause's own message.
TEST(DirectXHLSL, CompilerErrorsCarryTheMessages) {
    auto r = _D3DCompile("float4 PSMain() : SV_TARGET { return undefinedThing; }", "shader", "PSMain", "ps_4_0",
                         D3DCOMPILE_OPTIMIZATION_LEVEL3);
    ASSERT_FALSE(r.has_value());
    const std::string& m = r.error().Message();
    EXPECT_TRUE(m.starts_with("directx: D3DCompile failed: ")) << m;
    EXPECT_NE(m.find(": HANDLE("), std::string::npos) << m;
    const hw::Error* cause = r.error().Cause();
    ASSERT_NE(cause, nullptr);
    EXPECT_TRUE(cause->Message().starts_with("HANDLE(")) << cause->Message();
}

}  // namespace
}  // namespace drovik::directx
