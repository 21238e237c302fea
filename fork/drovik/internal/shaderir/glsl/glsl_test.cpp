/*
 * Checks the GLSL preludes on their own, then runs small shader sources through shader::Compile,
 * hands the resulting Program to the GLSL Compile and inspects the text that comes back. Sources
 * that need extra declarations or a chosen unit are built by compileSource; the others are written
 * out in full. Many checks look for a substring that contains a generated name such as l4 or F5,
 * so they depend on how locals and functions are numbered.
 */
#include <gtest/gtest.h>

#include "fork/drovik/internal/shader/shader.hpp"
#include "fork/drovik/internal/shaderir/glsl/glsl.hpp"

namespace drovik::shaderir::glsl {
namespace {

// Wraps a fragment body in a whole program: the unit directive, decls, a pass-through vertex entry
// with three varyings, then the fragment entry. A compile error is reported with its message but
// does not stop the test, and the empty Program returned in that case keeps the caller's
// dereference valid.
std::unique_ptr<Program> compileSource(const std::string& body, const std::string& decls = "",
                                       const std::string& unit = "texels") {
    std::string src = "//zemt:unit " + unit + "\npackage main\n" + decls +
                      "\nfunc Vertex(dstPos vec2, srcPos vec2, color vec4, custom vec4) (vec4, vec2, vec4, vec4) {\n"
                      "\treturn vec4(dstPos, 0, 1), srcPos, color, custom\n}\n"
                      "\nfunc Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {\n" +
                      body + "\n}\n";
    auto p = shader::Compile(src, "Vertex", "Fragment", 1);
    EXPECT_TRUE(p.has_value()) << (p ? "" : p.error().Message());
    return p ? std::move(*p) : std::make_unique<Program>();
}

TEST(GLSLHeads, ByVersion) {
    std::string v0 = VertexPrelude(GLSLVersion::Default);
    EXPECT_TRUE(v0.starts_with("#version 150\n\nint modInt(int x, int y) {\n\treturn x - y*(x/y);\n}\n"));
    EXPECT_EQ(v0.size(), 399u);  // the whole head
    EXPECT_EQ(VertexPrelude(GLSLVersion::ES300), "#version 300 es");
    std::string f1 = FragmentPrelude(GLSLVersion::ES300);
    EXPECT_EQ(f1.size() - std::string("#version 300 es\n\n").size(), 139u);
    EXPECT_TRUE(f1.ends_with("#endif\n\nout vec4 fragColor;"));
    // A value outside the enum gets no version line: the fragment head starts at its precision
    // block and the vertex head is empty.
    EXPECT_TRUE(FragmentPrelude(static_cast<GLSLVersion>(2)).starts_with("#if defined(GL_ES)"));
    EXPECT_EQ(VertexPrelude(static_cast<GLSLVersion>(2)), "");
}

TEST(GLSLCompile, FragmentEntryBecomesAFunction) {
    // Locals are numbered after the entry parameters l0 to l3, in order of declaration: i is l4, j
    // is l5, m is l6 and v is l7. The varying custom takes l3 although Fragment does not name it.
    // The helpers f0 to f4 hold F0 to F4, so the entry becomes F5.
    auto p = compileSource("i := ivec2(srcPos)\nj := i % 3\n_ = j\nif color.a == 0 {\n\tdiscard()\n}\n"
                           "m := mat2(1)\nv := m * srcPos\nb := v != srcPos\n_ = b\n"
                           "return __texelAt(__t0, v) * color",
                           "func f0() float {\n\treturn 1\n}\nfunc f1() float {\n\treturn 2\n}\n"
                           "func f2() float {\n\treturn 3\n}\nfunc f3() float {\n\treturn 4\n}\n"
                           "func f4() float {\n\treturn 5\n}\nvar A [4]vec2\nvar M [2]mat4\nvar One [1]float\n");
    auto r0 = Compile(*p, GLSLVersion::Default);
    const std::string& fs = r0.Fragment;
    for (const char* want : {"vec4 F5(in vec4 l0, in vec2 l1, in vec4 l2, in vec4 l3) {",
                             "void main(void) {\n\tfragColor = F5(gl_FragCoord, V0, V1, V2);\n}\n",
                             "modInt((l4), (3))", "\t\tdiscard;\n\t\treturn vec4(0.0);",
                             "(l6) * (l1)", "(l7) != (l1)", "texture(T0, l7)", "mat2 l6 = mat2(0);",
                             "uniform vec2 U0[4];", "uniform sampler2D T0;", "in vec4 V2;"}) {
        EXPECT_NE(fs.find(want), std::string::npos) << want << "\n" << fs;
    }
    const std::string& vs = r0.Vertex;
    // The sum reads the last element of each longer array, index 3 of A and index 1 of M. One has
    // a single element and adds no term.
    EXPECT_NE(vs.find("float touchUniforms() {\n\treturn float(U0[3].x) + float(U1[1][0][0]);\n}\n\n"
                      "void main(void) {\n\ttouchUniforms();\n\tgl_Position = vec4(A0, 0.0, 1.0);"),
              std::string::npos)
        << vs;
    EXPECT_NE(vs.find("in vec4 A3;\nout vec2 V0;"), std::string::npos);
    // The program itself is left unchanged.
    EXPECT_EQ(p->Funcs.size(), 5u);

    auto r1 = Compile(*p, GLSLVersion::ES300);
    EXPECT_TRUE(r1.Vertex.starts_with("#version 300 es\n\nuniform"));
    // ES300 keeps % as an operator where Default calls modInt.
    EXPECT_NE(r1.Fragment.find("(l4) % (3)"), std::string::npos);
    EXPECT_EQ(r1.Fragment.back(), '\n');
    EXPECT_EQ(r1.Fragment.find("\n\n\n"), std::string::npos);
}

TEST(GLSLCompile, PixelUnitsFetchTexels) {
    // Pixel units switch the lookup to texelFetch, which takes integer coordinates and a mip
    // level. No uniform array is declared, so touchUniforms must be absent.
    auto p = compileSource("return __texelAt(__t0, srcPos)", "", "pixels");
    auto r = Compile(*p, GLSLVersion::Default);
    EXPECT_NE(r.Fragment.find("texelFetch(T0, ivec2(l1), 0)"), std::string::npos) << r.Fragment;
    EXPECT_EQ(r.Vertex.find("touchUniforms"), std::string::npos);
}

TEST(GLSLCompile, WithoutFragmentEntry) {
    // Neither entry name exists in this source, so no main may appear, yet the helper is still
    // written out.
    auto p = shader::Compile("package main\nfunc f() float {\n\treturn 1\n}\n", "Vertex", "Fragment", 0);
    ASSERT_TRUE(p.has_value());
    auto r = Compile(**p, GLSLVersion::Default);
    EXPECT_EQ(r.Fragment.find("main"), std::string::npos);
    EXPECT_NE(r.Fragment.find("float F0(void) {\n\treturn 1.0;\n}"), std::string::npos) << r.Fragment;
}

TEST(GLSLCompile, GoldenES) {
    // Scale becomes U0 and, with no helpers, the fragment entry is F0. Comparing whole strings
    // also pins section order and blank lines, so a layout change has to be repeated here.
    const char* src =
        "package main\n\nvar Scale float\n\n"
        "func Vertex(dstPos vec2, srcPos vec2, color vec4) (vec4, vec2, vec4) {\n\treturn vec4(dstPos, 0, 1), srcPos, color\n}\n\n"
        "func Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {\n\treturn color * Scale\n}\n";
    auto p = shader::Compile(src, "Vertex", "Fragment", 1);
    ASSERT_TRUE(p.has_value()) << p.error().Message();
    auto r = Compile(**p, GLSLVersion::ES300);
    EXPECT_EQ(r.Vertex,
              "#version 300 es\n\nuniform float U0;\nuniform sampler2D T0;\nin vec2 A0;\nin vec2 A1;\nin vec4 A2;\n"
              "out vec2 V0;\nout vec4 V1;\n\nvoid main(void) {\n\tgl_Position = vec4(A0, 0.0, 1.0);\n\tV0 = A1;\n"
              "\tV1 = A2;\n\treturn;\n}\n");
    EXPECT_EQ(r.Fragment,
              "#version 300 es\n\n#if defined(GL_ES)\nprecision highp float;\nprecision highp int;\n#else\n"
              "#define lowp\n#define mediump\n#define highp\n#endif\n\nout vec4 fragColor;\n\n"
              "uniform float U0;\nuniform sampler2D T0;\nin vec2 V0;\nin vec4 V1;\n\n"
              "vec4 F0(in vec4 l0, in vec2 l1, in vec4 l2);\n\nvec4 F0(in vec4 l0, in vec2 l1, in vec4 l2) {\n"
              "\treturn (l2) * (U0);\n}\n\nvoid main(void) {\n\tfragColor = F0(gl_FragCoord, V0, V1);\n}\n");
}

}  // namespace
}  // namespace drovik::shaderir::glsl
