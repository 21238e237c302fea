/*
 * Checks the function table in two ways: against recording stubs handed out by fakeResolver, and
 * against the real GL library behind a hidden window. A stub appends its name and argument words
 * to the shared calls list, which a test clears after LoadFunctions and then inspects. The pairing
 * of names with stubs also lives in globals and carries over from test to test.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fork/drovik/internal/graphicsdriver/opengl/gl/gl.hpp"
#include "fork/drovik/internal/winsys/winsys.hpp"
#include "internal/core/format.hpp"

namespace drovik::gl {
namespace {

using W = std::uintptr_t;

// Fake GL entry points: each records its name and argument words.
struct Call {
    std::string name;
    std::array<W, 15> args;
};
std::vector<Call> calls;
// Position i names the stub fakes[i]; entries are only appended, so a name keeps its address for
// the whole run.
std::vector<std::string> fakeNames;
W fakeResult = 0;

template <size_t I>
W fake(W a0, W a1, W a2, W a3, W a4, W a5, W a6, W a7, W a8, W a9, W a10, W a11, W a12, W a13, W a14) {
    calls.push_back({fakeNames[I], {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14}});
    return fakeResult;
}

template <size_t... I>
std::array<W, sizeof...(I)> fakeTable(std::index_sequence<I...>) {
    return {reinterpret_cast<W>(&fake<I>)...};
}
// Room for 80 distinct names over the whole run; raise it when the function table outgrows that.
const auto fakes = fakeTable(std::make_index_sequence<80>());

// A resolver that knows every name except those in missing.
ProcResolver fakeResolver(std::set<std::string> missing = {}, std::map<std::string, hw::Error> failing = {}) {
    return [missing, failing](std::string_view name) -> hw::Result<W> {
        std::string n(name);
        // A listed failure wins over a listed absence: the first returns an error, the second
        // address 0 without one.
        if (auto it = failing.find(n); it != failing.end()) return hw::Fail(it->second);
        if (missing.count(n)) return W{0};
        for (size_t i = 0; i < fakeNames.size(); ++i) {
            if (fakeNames[i] == n) return fakes[i];
        }
        fakeNames.push_back(n);
        return fakes[fakeNames.size() - 1];
    };
}

TEST(FunctionTable, LoadsEveryNameAndProgramBinaryPair) {
    auto ctx = NewDefaultContext(fakeResolver());
    ASSERT_TRUE(ctx->LoadFunctions());
    EXPECT_TRUE(ctx->SupportsProgramBinary());
    EXPECT_FALSE(ctx->IsES());
}

TEST(FunctionTable, LastMissingNameIsReported) {
    // Two names are absent, yet the message carries just one.
    auto ctx = NewDefaultContext(fakeResolver({"glStencilFunc", "glViewport"}));
    auto r = ctx->LoadFunctions();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "gl: glViewport is missing");
}

TEST(FunctionTable, ResolverErrorIsWrapped) {
    hw::Error sys("The handle is invalid.");
    // The expected text nests three layers: the table's own prefix, the resolver's message and the
    // system error.
    auto ctx = NewDefaultContext(
        fakeResolver({}, {{"glClear", hw::Errorf("gl: wglGetProcAddress failed for %s: %w", "glClear", sys)}}));
    auto r = ctx->LoadFunctions();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "gl: glClear is missing: gl: wglGetProcAddress failed for glClear: The handle is invalid.");
}

TEST(FunctionTable, HalfTheBinaryPairIsNoSupport) {
    // Loading still succeeds here, as the binary functions are optional.
    auto ctx = NewDefaultContext(fakeResolver({"glProgramBinary"}));
    ASSERT_TRUE(ctx->LoadFunctions());
    EXPECT_FALSE(ctx->SupportsProgramBinary());
    EXPECT_FALSE(ctx->GetProgramBinary(1).Ok);
    std::uint8_t b = 1;
    EXPECT_FALSE(ctx->ProgramBinary(1, 2, {&b, 1}));
}

TEST(FunctionTable, ArgumentsAndCounts) {
    auto ctx = NewDefaultContext(fakeResolver());
    ASSERT_TRUE(ctx->LoadFunctions());
    // Drops records left by loading or earlier tests, so that indices 0 to 3 below are this test's
    // own calls.
    calls.clear();
    std::vector<float> nine(9), thirtyTwo(32);
    ctx->Uniform3fv(5, nine);
    ctx->UniformMatrix4fv(6, thirtyTwo);
    ctx->DrawElements(4, 12, 0x1403, 24);
    ctx->VertexAttribPointer(1, 2, 0x1406, true, 48, 8);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].name, "glUniform3fv");
    EXPECT_EQ(calls[0].args[0], 5u);
    // 9 floats / 3 per vector = 3; for the matrix call, 32 floats / 16 per matrix = 2.
    EXPECT_EQ(calls[0].args[1], 3u);
    EXPECT_EQ(calls[0].args[2], reinterpret_cast<W>(nine.data()));
    EXPECT_EQ(calls[1].name, "glUniformMatrix4fv");
    EXPECT_EQ(calls[1].args[1], 2u);
    EXPECT_EQ(calls[1].args[2], 0u);  // not transposed
    EXPECT_EQ(calls[2].name, "glDrawElements");
    // The byte offset arrives as the pointer word, 12 two-byte indices in.
    EXPECT_EQ(calls[2].args[3], 24u);
    EXPECT_EQ(calls[3].args[3], 1u);
}

TEST(FunctionTable, EmptyInfoLogMakesOneCall) {
    auto ctx = NewDefaultContext(fakeResolver());
    ASSERT_TRUE(ctx->LoadFunctions());
    calls.clear();
    // Stubs write nothing through pointer arguments, so the length reads as 0 and
    // glGetShaderInfoLog is not reached.
    EXPECT_EQ(ctx->GetShaderInfoLog(3), "");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "glGetShaderiv");
}

// Against the real GL library, through a hidden window's GL 3.2 core context
// (Mesa on Linux, opengl32 under WGL on Windows).
TEST(FunctionTable, LoadsFromSystemGL) {
    using namespace drovik::winsys;
    if (auto r = Init(); !r) GTEST_SKIP() << r.error().Message();
    ASSERT_TRUE(WindowHint(Visible, 0));
    ASSERT_TRUE(WindowHint(ClientAPI, OpenGLAPI));
    ASSERT_TRUE(WindowHint(ContextVersionMajor, 3));
    ASSERT_TRUE(WindowHint(ContextVersionMinor, 2));
    ASSERT_TRUE(WindowHint(OpenGLProfile, OpenGLCoreProfile));
    auto w = CreateWindow(16, 16, "gl", nullptr, nullptr);
    if (!w) {
        (void)Terminate();
        GTEST_SKIP() << w.error().Message();
    }
    // Has to precede loading: GL names are resolved, and GL called, for the context current on
    // this thread.
    ASSERT_TRUE((*w)->MakeContextCurrent());
    auto ctx = NewDefaultContext();
    ASSERT_TRUE(ctx->LoadFunctions());
    std::uint32_t sh = ctx->CreateShader(0x8B30);  // fragment shader
    ASSERT_NE(sh, 0u);
    ctx->ShaderSource(sh, "#version 150\nout vec4 c; void main() { c = vec4(1); }\n");
    ctx->CompileShader(sh);
    EXPECT_EQ(ctx->GetShaderi(sh, 0x8B81), 1);  // compile status
    // The undeclared name makes compilation fail, which is what fills the log.
    ctx->ShaderSource(sh, "#version 150\nvoid main() { nope; }\n");
    ctx->CompileShader(sh);
    std::string log = ctx->GetShaderInfoLog(sh);
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\0');
    ctx->DeleteShader(sh);
    EXPECT_EQ(ctx->GetError(), 0u);
    EXPECT_TRUE(DetachCurrentContext());
    EXPECT_TRUE(Terminate());
}

}  // namespace
}  // namespace drovik::gl
