/*
 * Checks the HLSL text and the uniform offsets produced for shader programs. The offset cases fill
 * in just a uniform list, while the rest compile shader source first and then look for expected
 * pieces in the vertex and pixel text. A shared helper puts a fragment body behind a fixed
 * pass-through vertex stage, so the numbers in names such as l2 or U1 follow from declaration
 * order. The last case compares whole stages exactly.
 */
#include <gtest/gtest.h>

#include "fork/drovik/internal/shader/shader.hpp"
#include "fork/drovik/internal/shaderir/hlsl/hlsl.hpp"

namespace drovik::shaderir::hlsl {
namespace {

// The body becomes the inside of Fragment and decls lands at package level ahead of both entries.
// After a failed compile the caller gets an empty Program, not null, so a test may dereference the
// result and go on to report its own mismatches.
std::unique_ptr<Program> compileSource(const std::string& body, const std::string& decls = "",
                                       const std::string& unit = "texels") {
    std::string src = "//zemt:unit " + unit + "\npackage main\n" + decls +
                      "\nfunc Vertex(dstPos vec2, srcPos vec2, color vec4) (vec4, vec2, vec4) {\n"
                      "\treturn vec4(dstPos, 0, 1), srcPos, color\n}\n"
                      "\nfunc Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {\n" +
                      body + "\n}\n";
    auto p = shader::Compile(src, "Vertex", "Fragment", 4);
    // EXPECT is used because an ASSERT macro needs a function that returns void. The conditional
    // asks for error() only when there is no value.
    EXPECT_TRUE(p.has_value()) << (p ? "" : p.error().Message());
    return p ? std::move(*p) : std::make_unique<Program>();
}

TEST(HLSLOffsets, PackIntoRegisters) {
    auto T = [](BasicType b) { return MakeType(b); };
    struct Case {
        const char* name;
        std::vector<Type> uniforms;
        std::vector<int> want;
    };
    // Offsets follow four-dword registers, which a vector may not straddle. In "mixed", the vec3
    // would cover 3 to 5, so it moves to 4. Each array element starts a register, so [4]vec2 at 8
    // ends at 8 + 3*4 + 2 = 22, and mat3 starts at 24. Its last row takes three dwords, ending at
    // 35, where the float fits.
    const Case cases[] = {
        {"mixed", {T(BasicType::Float), T(BasicType::Vec2), T(BasicType::Vec3), MakeArray(T(BasicType::Vec2), 4),
                   T(BasicType::Mat3), T(BasicType::Float)},
         {0, 1, 4, 8, 24, 35}},
        {"float vec2 vec2", {T(BasicType::Float), T(BasicType::Vec2), T(BasicType::Vec2)}, {0, 1, 4}},
        {"mat2 float", {T(BasicType::Mat2), T(BasicType::Float)}, {0, 6}},
        {"vec3 float", {T(BasicType::Vec3), T(BasicType::Float)}, {0, 3}},
        {"three floats vec2", {T(BasicType::Float), T(BasicType::Float), T(BasicType::Float), T(BasicType::Vec2)},
         {0, 1, 2, 4}},
        {"[3]float float", {MakeArray(T(BasicType::Float), 3), T(BasicType::Float)}, {0, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        p.Uniforms = c.uniforms;
        EXPECT_EQ(UniformVariableOffsetsInDwords(p), c.want);
    }
}

TEST(HLSLCompile, PreludeAndDeclarations) {
    auto p = compileSource("return color", "var A float\nvar B [4]vec2\nvar C mat3\n");
    auto r = Compile(*p);
    // Cuts off the helper text ahead of the Varyings struct. Were the separator missing, find
    // would give npos, the whole prelude would be kept and the size check would fail. The exact
    // size means that an edit to the helpers has to update the number too.
    std::string helpers = r.VertexPrelude.substr(0, r.VertexPrelude.find("\n\nstruct Varyings"));
    EXPECT_EQ(helpers.size(), 518u);
    EXPECT_NE(r.Vertex.find("cbuffer Uniforms : register(b0) {\n\tfloat U0 : packoffset(c0);\n"
                            "\tfloat2 U1[4] : packoffset(c1);\n\tfloat3x3 U2 : packoffset(c5);\n}"),
              std::string::npos)
        << r.Vertex;
    // The helper compiles with a count of 4, so T3 is the last texture and the sampler follows it
    // directly.
    EXPECT_NE(r.Vertex.find("Texture2D T3 : register(t3);\nSamplerState samp : register(s0);"), std::string::npos);
    EXPECT_NE(r.Vertex.find("Varyings VSMain(float2 A0 : POSITION, float2 A1 : TEXCOORD, float4 A2 : COLOR0) {"),
              std::string::npos);
    EXPECT_NE(r.Pixel.find("\tbool FrontFacing : SV_IsFrontFace;"), std::string::npos);
    EXPECT_NE(r.Pixel.find("float4 PSMain(Varyings varyings) : SV_TARGET {\n\treturn varyings.M1;\n}\n"),
              std::string::npos)
        << r.Pixel;
    // The source already ends in a return, so the entry must not gain a second one.
    EXPECT_EQ(r.Vertex.find("\treturn varyings;\n\treturn varyings;"), std::string::npos);
    EXPECT_EQ(r.Vertex.back(), '\n');
    EXPECT_EQ(r.Vertex.find("\n\n\n"), std::string::npos);

    // With the pixels unit no sampler is declared, and without uniforms the constant buffer is
    // dropped as well.
    auto px = compileSource("return color", "", "pixels");
    auto rp = Compile(*px);
    EXPECT_EQ(rp.Pixel.find("SamplerState"), std::string::npos);
    EXPECT_EQ(rp.Pixel.find("cbuffer"), std::string::npos);
}

TEST(HLSLCompile, ExpressionsAndStatements) {
    // Locals are numbered in order of declaration, loop counter included: m is l0, v is l1, s is
    // l4, i is l5 and q is l12. Adding a variable in the middle shifts the later names in the list
    // below.
    auto p = compileSource(
        "m := mat2(1)\nv := srcPos\na := m * v\nb := v * m\n"
        "s := 0.0\nfor i := 0; i < 10; i++ {\n\ts += float(i)\n}\n"
        "if a == b {\n\tdiscard()\n} else if a != b {\n\ts = 2\n}\n"
        "w := vec4(s)\nx := vec4(a, b)\ny := mat3(s)\n_ = y\n"
        "z := max(s, 1.0, 2.0, 0.5)\nk := -3.0\nt := 1.0/3\nq := 7 % 3\n_ = q\n"
        "return w * x * vec4(z, k, t, 1)",
        "func twice(x float) (float, float) {\n\treturn x, x\n}\n");
    auto r = Compile(*p);
    const std::string& ps = r.Pixel;
    // Matrix products swap their operands, so m * v becomes mul(l1, l0). Constants are folded
    // before printing: 1.0/3 gives 3.3333333333e-01 and 7 % 3 gives 1. A four-argument max nests
    // into two-argument calls.
    for (const char* want : {
             "l2 = mul(l1, l0);",
             "l3 = mul(l0, l1);",
             "\tfor (int l5 = 0; l5 < 10; l5++) {",
             "if (all((l2) == (l3))) {",
             "\t\tdiscard;\n\t\treturn float4(0.0, 0.0, 0.0, 0.0);",
             "if (!all((l2) == (l3))) {",
             "l4 = 2.0;",
             "l6 = (float4)(l4);",
             "l7 = float4(l2, l3);",
             "l8 = float3x3FromScalar(l4);",
             "l9 = max(max(max(l4, 1.0), 2.0), 5.0000000000e-01);",
             "l10 = -3.0;",
             "l11 = 3.3333333333e-01;",
             "l12 = 1;",
             "float2x2 l0 = 0.0;",
         }) {
        EXPECT_NE(ps.find(want), std::string::npos) << want << "\n" << ps;
    }
    // An uncalled function is not emitted.
    EXPECT_EQ(ps.find("F0"), std::string::npos);
}

TEST(HLSLCompile, EmptyPartsAreLeftOut) {
    auto p = shader::Compile("package main\nfunc f() float {\n\treturn 1\n}\n"
                             "func Vertex() vec4 {\n}\n", "Vertex", "Fragment", 0);
    // The ASSERT also covers the next compile's setup: Vertex here declares a vec4 result but has
    // an empty body.
    ASSERT_FALSE(p.has_value());  // a result needs a return statement
    auto q = shader::Compile("package main\nfunc f() float {\n\treturn 1\n}\n"
                             "func Vertex() {\n}\n", "Vertex", "Fragment", 0);
    ASSERT_TRUE(q.has_value()) << q.error().Message();
    auto r = Compile(**q);
    EXPECT_EQ(r.Vertex.find("cbuffer"), std::string::npos);
    EXPECT_EQ(r.Vertex.find("Texture2D"), std::string::npos);
    EXPECT_EQ(r.Vertex.find("samp"), std::string::npos);
    // An empty vertex entry: neither the entry nor any function.
    EXPECT_EQ(r.Vertex.find("VSMain"), std::string::npos);
    EXPECT_EQ(r.Vertex.find("F0"), std::string::npos);
    // No fragment entry: every user function.
    EXPECT_NE(r.Pixel.find("float F0(void) {\n\treturn 1.0;\n}"), std::string::npos);
    EXPECT_EQ(r.Pixel.find("PSMain"), std::string::npos);
}

TEST(HLSLCompile, Golden) {
    const char* src =
        "package main\n\nvar Scale float\n\n"
        "func Vertex(dstPos vec2, srcPos vec2, color vec4) (vec4, vec2, vec4) {\n\treturn vec4(dstPos, 0, 1), srcPos, color\n}\n\n"
        "func Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {\n\treturn color * Scale\n}\n";
    auto p = shader::Compile(src, "Vertex", "Fragment", 1);
    ASSERT_TRUE(p.has_value()) << p.error().Message();
    auto r = Compile(**p);
    // One uniform and one texture give U0 and T0. The source has no unit line, yet the sampler is
    // expected.
    const std::string globals =
        "\n\ncbuffer Uniforms : register(b0) {\n\tfloat U0 : packoffset(c0);\n}\n\n"
        "Texture2D T0 : register(t0);\nSamplerState samp : register(s0);\n\n";
    // The full comparisons below reuse the preludes from the result itself, so they can't notice a
    // change inside them. This check pins the struct at the end of the vertex prelude.
    EXPECT_TRUE(r.VertexPrelude.ends_with(
        "struct Varyings {\n\tfloat4 Position : SV_POSITION;\n\tfloat2 M0 : TEXCOORD;\n\tfloat4 M1 : COLOR0;\n};"));
    EXPECT_EQ(r.Vertex, r.VertexPrelude + globals +
                            "Varyings VSMain(float2 A0 : POSITION, float2 A1 : TEXCOORD, float4 A2 : COLOR0) {\n"
                            "\tVaryings varyings;\n\tvaryings.Position = float4(A0, 0.0, 1.0);\n"
                            "\tvaryings.M0 = A1;\n\tvaryings.M1 = A2;\n\treturn varyings;\n}\n");
    // Each operand of a binary operator gets its own parentheses, even a plain name.
    EXPECT_EQ(r.Pixel, r.PixelPrelude + globals +
                           "float4 PSMain(Varyings varyings) : SV_TARGET {\n\treturn (varyings.M1) * (U0);\n}\n");
}

}  // namespace
}  // namespace drovik::shaderir::hlsl
