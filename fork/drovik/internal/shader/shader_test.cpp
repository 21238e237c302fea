/*
 * Feeds Zemt source strings through ParseCompilerDirectives and Compile, then checks either the
 * error text or the fields of the resulting program model. Tests that need a full shader wrap a
 * few declarations and a fragment body with program(), and everything but the directive test goes
 * through the local compile() helper, which fixes the entry names and the texture count. The
 * failure tables search for a fragment of the message, while ErrorsCarryPositions mostly compares
 * whole messages. No test changes shared state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "fork/drovik/internal/shader/shader.hpp"

namespace drovik::shader {
namespace {

using namespace drovik::shaderir;

// The first result is the position and the other two feed the srcPos and color parameters of the
// Fragment that program() writes, so the two signatures must change together. The raw string opens
// with a newline, which keeps func on a line of its own whatever comes before it.
constexpr const char* kVertex = R"(
func Vertex(dstPos vec2, srcPos vec2, color vec4) (vec4, vec2, vec4) {
	return vec4(dstPos, 0, 1), srcPos, color
}
)";

// A whole program around the given declarations and fragment body.
std::string program(const std::string& decls, const std::string& body) {
    return "package main\n" + decls + kVertex + "\nfunc Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {\n" +
           body + "\n}\n";
}

// A source without these two functions can still compile, as the case with 253 parentheses below
// does, so a successful result alone does not show that entry points were found.
hw::Result<std::unique_ptr<Program>> compile(const std::string& src) { return Compile(src, "Vertex", "Fragment", 4); }

// The directive is found line by line as text, not as a parsed comment: blanks around it and a
// trailing carriage return are ignored, and it counts even inside a block comment. Its value is
// case-sensitive, so Pixels is an error, but a line with two values, "pixels texels", is not taken
// as a directive at all and leaves the default of texels.
TEST(ShaderDirectives, Unit) {
    // The unit is compared only in rows where ok is true and err only where it is false, so the
    // other column of a row is filler.
    struct Case {
        const char* src;
        bool ok;
        Unit unit;
        const char* err;
    };
    const Case cases[] = {
        {"package main", true, UnitTexels, ""},
        {"//zemt:unit pixels\npackage main", true, UnitPixels, ""},
        {"  \t//zemt:unit \t pixels  \r\npackage main", true, UnitPixels, ""},
        {"//zemt:unit texels\npackage main", true, UnitTexels, ""},
        {"//zemt:unit Pixels\n", false, UnitTexels, "shader: invalid value for //zemt:unit: Pixels"},
        {"//zemt:unit pixels\n//zemt:unit pixels\n", false, UnitTexels,
         "shader: at most one //zemt:unit can exist in a shader"},
        {"//zemt:unit pixels texels\n", true, UnitTexels, ""},
        {"/*\n//zemt:unit pixels\n*/", true, UnitPixels, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.src);
        auto u = ParseCompilerDirectives(c.src);
        // This has to be an ASSERT: it leaves the test on a mismatch, before the lines below read
        // a value or an error that the result does not hold.
        ASSERT_EQ(u.has_value(), c.ok);
        if (c.ok) EXPECT_EQ(*u, c.unit);
        else EXPECT_EQ(u.error().Message(), c.err);
    }
}

// Every row must fail to compile. Where a message says "none", that is how the type of an untyped
// constant is printed: "var i int = 1.5" reports type none, while "x + 1.5" with an int x reports
// "int + none".
TEST(ShaderCompile, RejectsBadPrograms) {
    struct Case {
        std::string decls, body, want;
    };
    // Bodies assign their variable to _ when the rule under test is something else, because an
    // unused local is an error of its own and would add a second line to the message.
    const Case cases[] = {
        {"var time float\n", "return color", "global variables must be exposed: time"},
        {"var A float = 1\n", "return color", "a uniform variable cannot have initial values"},
        {"import \"math\"\n", "return color", "import is forbidden"},
        {"", "var x float\nreturn color", "local variable x is not used"},
        {"", "x := 1\nx := 2\nreturn color", "duplicated local variable name: x"},
        {"", "_ := 1\nreturn color", "no new variables on left side of :="},
        {"", "var i int = 1.5\n_ = i\nreturn color", "cannot use type none as type int in variable declaration"},
        {"", "i := 1\ni += 1.5\nreturn color", "constant 1.5 truncated to integer"},
        {"", "f := 1.0\nf %= 2.0\nreturn color", "invalid operation: operator % not defined on float"},
        {"", "m := mat2(1)\nm += 1\nreturn color", "invalid operation: mismatched types mat2 and none"},
        {"", "m := mat2(1)\nm /= m\nreturn color", "invalid operation: operator / not defined on mat2"},
        {"", "i := 1\ni &^= 1\nreturn color", "unexpected token: &^="},
        {"var A float\n", "A = 1\nreturn color", "a uniform variable cannot be assigned"},
        {"", "dstPos = vec4(0)\nreturn color", "a uniform variable cannot be assigned"},
        {"", "b := true\nb++\nreturn color", "invalid operation ++ (non-numeric type bool)"},
        {"", "goto L\nreturn color", "invalid token: goto"},
        {"", "1 + 2\nreturn color", "the statement is evaluated but not used"},
        {"", "sin(1.0)\nreturn color", "the statement is evaluated but not used"},
        {"", "if 1 {\n}\nreturn color", "if-condition must be bool but: none"},
        {"", "return 1.5", "cannot use type none as type vec4 in return argument"},
        {"", "for i := 0; 10 > i; i++ {\n}\nreturn color",
         "for-statement must follow this format: for (varname) := (constant); (varname) (op) (constant); (varname) "
         "(op) (constant) { ..."},
        {"", "for i := 0; i < 10; i *= 2 {\n}\nreturn color",
         "for-statement's post statement must have one of these operators: +=, -=, ++, --"},
        {"", "for i := 0; i && true; i++ {\n}\nreturn color", "types don't match: int && bool"},
        {"", "x := 1\ny := x + 1.5\n_ = y\nreturn color", "types don't match: int + none"},
        {"", "v := color.xg\n_ = v\nreturn color", "unexpected swizzling: xg"},
        {"", "v := srcPos.z\n_ = v\nreturn color", "unexpected swizzling: z"},
        {"", "m := mat3(1)\nv := m[3]\n_ = v\nreturn color", "index out of range: 3"},
        {"", "a := [2]float{1, 2}\nv := a[1.5]\n_ = v\nreturn color", "constant 1.5 truncated to integer"},
        {"", "f := 1.0\nv := f[0]\n_ = v\nreturn color", "index operator cannot be applied to the type float"},
        {"", "x := ^srcPos.x\n_ = x\nreturn color", "unexpected operator: ^"},
        {"", "x := 1 &^ 2\n_ = x\nreturn color", "unexpected operator: &^"},
        {"", "a := [2]float{1, 2, 3}\n_ = a\nreturn color", "too many values in [2]float literal"},
        {"", "a := [2]int{1.5}\n_ = a\nreturn color", "constant 1.5 truncated to integer"},
        {"", "a := [2]bool{1}\n_ = a\nreturn color", "cannot 1 to type bool"},
        {"", "a := [2]vec2{1}\n_ = a\nreturn color", "constant 1 cannot be used for the array type [2]vec2"},
        {"", "x := _\nreturn color", "cannot use _ as value"},
        {"", "s := \"a\"\n_ = s\nreturn color", "literal not implemented"},
        {"", "x := vec4(1, 2)\n_ = x\nreturn color", "invalid arguments for vec4: (none, none)"},
        {"", "x := vec4(1, 2, 3, 4, 5)\n_ = x\nreturn color", "invalid number of arguments for vec4"},
        {"", "i := 1\nx := vec2(i)\n_ = x\nreturn color", "invalid arguments for vec2: (int)"},
        {"", "x := ivec2(1.5)\n_ = x\nreturn color", "invalid arguments for ivec2: (none)"},
        {"", "x := mat2(1, 2, 3)\n_ = x\nreturn color", "invalid number of arguments for mat2"},
        {"", "x := float(1, 2)\n_ = x\nreturn color", "number of float's arguments must be 1 but 2"},
        {"", "x := int(1.5)\n_ = x\nreturn color", "cannot convert 1.5 to type int"},
        {"", "x := len(color)\n_ = x\nreturn color", "len takes an array but vec4"},
        {"", "x := sin(true)\n_ = x\nreturn color", "cannot use bool as float, vec2, vec3, or vec4 value in argument to sin"},
        {"", "x := max(color.xyz, 0.5, 1.0)\n_ = x\nreturn color",
         "all argument types must be the same but got vec3 and float for variadic max"},
        {"", "x := max()\n_ = x\nreturn color", "number of max's arguments must be 1 or more but 0"},
        {"", "f := 1.0\nx := max(f, srcPos)\n_ = x\nreturn color", "cannot use float as vecN or ivecN value in argument to max"},
        {"", "x := cross(srcPos, srcPos)\n_ = x\nreturn color", "cannot use vec2 as vec3 value in argument to cross"},
        {"", "x := __texelAt(__t0, color.xyz)\n_ = x\nreturn color",
         "cannot use vec3 as vec2 value in argument to __texelAt"},
        {"", "discard(1)\nreturn color", "number of discard's arguments must be 0 but 1"},
        {"", "x := sin\n_ = x\nreturn color", "right-hand side (no value) used as value"},
        {"", "return undefinedName", "unexpected identifier: undefinedName"},
        {"func f() float {\n\treturn 1\n}\nfunc f() float {\n\treturn 2\n}\n", "return color", "redeclared function: f"},
        {"func helper() float {\n\tif true {\n\t}\n\treturn 1\n}\nfunc g() float {\n\tif true {\n\t}\n}\n",
         "return color", "function g must have a return statement but not"},
        {"func h() {\n\tdiscard()\n}\n", "return color", "discard is available only in Fragment"},
        {"func h() bool {\n\treturn frontfacing()\n}\n", "return color", "frontfacing is available only in Fragment"},
        {"", "x := ivec3(1, 2, 3, 4)\n_ = x\nreturn color", "invalid number of arguments for ivec3"},
        {"type T struct{}\n", "return color", "struct is not implemented"},
        {"var A []float\n", "return color", "array length must be specified"},
        {"var A [2][2]float\n", "return color", "array of array is forbidden"},
        {"var A [-1]float\n", "return color", "invalid length array -1"},
        {"var A [2.0]float\n", "return color", "length of array must be an integer"},
        {"var A texture\n", "return color", "unexpected type: texture"},
        {"func init() {\n}\n", "return color", "init function is not implemented"},
        {"const c = \"x\"\n", "return color", "literal not implemented"},
        {"const c float = true\n", "return color", "cannot use true as float value in constant declaration"},
        {"", "x := 1 / 0\n_ = x\nreturn color", "invalid constant operation"},
        {"", "x := 1 << -1\n_ = x\nreturn color", "invalid negative shift count"},
        {"", "return", "the number of returning variables must be 1 but 0"},
        // ":=" checks its name and duplicates before it counts the values.
        {"func f2() (float, float) {\n\treturn 1, 2\n}\n", "x := 1.0\nx := f2()\n_ = x\nreturn color",
         "duplicated local variable name: x"},
        {"func f2() (float, float) {\n\treturn 1, 2\n}\n", "color.x := f2()\nreturn color",
         "non-name on the left side of :="},
        {"var A [2147483647]float\n", "return color", "array length 2147483647 exceeds the limit of 4096"},
        {"", "var a [4097]vec4\n_ = a\nreturn color", "array length 4097 exceeds the limit of 4096"},
    };
    for (const auto& c : cases) {
        std::string src = program(c.decls, c.body);
        SCOPED_TRACE(src);
        auto p = compile(src);
        ASSERT_FALSE(p.has_value());
        // A substring is enough here because the full message also carries a position before each
        // error and may hold further lines; the whole message is printed when the search fails.
        EXPECT_NE(p.error().Message().find(c.want), std::string::npos) << p.error().Message();
    }
}

// A recursive parser or tree walk uses stack for each level, so without a depth limit these inputs
// could bring down the whole test process. Only the refusal is asserted, not its wording.
TEST(ShaderCompile, DeepInputIsAnErrorNotACrash) {
    std::string deep = "package main\nconst c = " + std::string(20000, '(') + "1" + std::string(20000, ')') + "\n";
    EXPECT_FALSE(compile(deep).has_value());
    std::string chain = "package main\nconst c = 1";
    // Repeated operators nest without any brackets: 1 + 1 + 1 groups as (1 + 1) + 1, so 20000 of
    // them give a tree that is just as deep. A limit that counted only brackets would miss this,
    // and the selector chain below too.
    for (int i = 0; i < 20000; ++i) chain += " + 1";
    EXPECT_FALSE(compile(chain + "\n").has_value());
    std::string blocks = "package main\nfunc f() {\n" + std::string(20000, '{') + std::string(20000, '}') + "\n}\n";
    EXPECT_FALSE(compile(blocks).has_value());
    std::string sel = "package main\nconst c = x";
    for (int i = 0; i < 20000; ++i) sel += ".x";
    EXPECT_FALSE(compile(sel + "\n").has_value());
}

// A parser that reports a stray token without consuming it would meet the same token again and
// never finish. The stray rows cover that at top level and inside a body, and also pin the
// line:column of the report, both counted from 1.
TEST(ShaderCompile, RecoveryAlwaysAdvances) {
    // Puts n pairs of parentheses around a single constant in a return. The rows for 253 and 254
    // sit on either side of the nesting limit, so a change to that limit, or to how levels are
    // counted, has to move both.
    auto parens = [](int n) {
        return "package main\nfunc f() float {\n\treturn " + std::string(n, '(') + "1" + std::string(n, ')') + "\n}\n";
    };
    struct Case {
        const char* name;
        std::string src, want;  // empty want: compiles
    };
    const Case cases[] = {
        {"stray brace at top level", "package main\n}\n", "2:1: non-declaration statement outside function body"},
        {"stray parenthesis in a body", "package main\nfunc f() {\n)\n}\n", "3:1: expected operand, found ')'"},
        {"stray bracket in a body", "package main\nfunc f() {\n]\n]\n}\n", "3:1: expected operand, found ']'"},
        {"parentheses at the limit", parens(253), ""},
        {"parentheses past the limit", parens(254), "expression or block nested too deeply"},
        {"far past the limit in a body", parens(5000), "expression or block nested too deeply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = compile(c.src);
        // Success is required here, not merely tolerated: it shows that the limit does not refuse
        // input just below it.
        if (c.want.empty()) {
            EXPECT_TRUE(p.has_value()) << p.error().Message();
        } else {
            ASSERT_FALSE(p.has_value());
            EXPECT_NE(p.error().Message().find(c.want), std::string::npos) << p.error().Message();
        }
    }
}

// Errors are collected across declarations instead of stopping at the first. In the first source,
// time and other are reported in source order, while Good lies between them and passes because it
// starts with a capital. Column 5 is where the name begins after "var ".
TEST(ShaderCompile, ErrorsCarryPositions) {
    auto p = compile("package main\nvar time float\nvar Good float\nvar other vec2\n");
    ASSERT_FALSE(p.has_value());
    EXPECT_EQ(p.error().Message(),
              "2:5: global variables must be exposed: time\n4:5: global variables must be exposed: other");
    // Both functions are valid taken alone; the error comes from matching the entry points, and
    // such errors carry "-" in place of a position.
    auto q = compile("package main\n\nfunc Vertex(dstPos vec2) (vec4, vec2) {\n\treturn vec4(0), dstPos\n}\n"
                     "func Fragment(dstPos vec2) vec4 {\n\treturn vec4(0)\n}\n");
    ASSERT_FALSE(q.has_value());
    EXPECT_EQ(q.error().Message(), "-: fragment argument dstPos must be vec4 but was vec2");
    // The first two Fragment parameters agree with the two Vertex results, which leaves the third,
    // with nothing to feed it, as the only mismatch.
    auto extra = compile("package main\n\nfunc Vertex(dstPos vec2) (vec4, vec2) {\n\treturn vec4(0), dstPos\n}\n"
                         "func Fragment(p vec4, a vec2, b vec4) vec4 {\n\treturn b\n}\n");
    ASSERT_FALSE(extra.has_value());
    EXPECT_EQ(extra.error().Message(), "-: fragment entry point has 3 parameters but the vertex entry point has 2 results");
    // Only the line of the first syntax error is looked for, which leaves the parser free in its
    // wording and in how much it reports after recovering.
    auto syn = compile("package main\nfunc f( {\n}\nfunc g() {\n\tx := \n}\n");
    ASSERT_FALSE(syn.has_value());
    EXPECT_NE(syn.error().Message().find("2:"), std::string::npos);
}

// Uniforms are not kept in plain declaration order: __a is declared second but comes first, while
// B and A stay as declared rather than being sorted by name. The double underscore also exempts
// __a from the rule that globals must be exposed.
TEST(ShaderCompile, UniformOrderAndEntries) {
    auto p = compile(program("var B float\nvar __a vec2\nvar A [4]vec2\n", "return color"));
    ASSERT_TRUE(p.has_value()) << p.error().Message();
    EXPECT_EQ((*p)->UniformNames, (std::vector<std::string>{"__a", "B", "A"}));
    // Uniforms runs parallel to UniformNames, so index 2 is A in both; reordering one without the
    // other would give names the wrong types.
    EXPECT_EQ((*p)->Uniforms[2].String(), "[4]vec2");
    // The three attributes are the parameters of kVertex. It has three results but only two
    // varyings, because the position is not counted as one.
    EXPECT_EQ((*p)->Attributes.size(), 3u);
    EXPECT_EQ((*p)->Varyings.size(), 2u);
    EXPECT_EQ((*p)->TextureCount, 4);
}

// Covers a loop counting up, one counting down and one over floats, together with constant
// folding: 7 / 2 divides as integers and gives 3, while 7.0 / 2 gives 3.5.
TEST(ShaderCompile, LowersLoopsAndConstants) {
    auto p = compile(program("const K = 7 / 2\nconst F = 7.0 / 2\n",
                             "s := 0.0\nfor i := 0; i < 10; i++ {\n\ts += float(i)\n}\n"
                             "for j := 10; j >= 0; j -= 2 {\n\ts += float(j)\n}\n"
                             "for f := 0.0; f < 1; f += 0.25 {\n\ts += f\n}\n"
                             "return vec4(s, K, F, 1)"));
    ASSERT_TRUE(p.has_value()) << p.error().Message();
    const Block& b = *(*p)->FragmentFunc.Block;
    std::vector<const Stmt*> loops;
    // Only the top level of the fragment body is scanned. The pointers refer into the statement
    // vector owned by p, so they stay valid as long as p lives and the vector is left alone.
    for (const auto& s : b.Stmts) {
        if (s.Type == StmtType::StmtFor) loops.push_back(&s);
    }
    // Stops the test before the indexing below can run past the end of loops.
    ASSERT_EQ(loops.size(), 3u);
    EXPECT_EQ(loops[0]->ForVarType.Main, BasicType::Int);
    EXPECT_EQ(loops[0]->ForInit.Int64Val().first, 0);
    EXPECT_EQ(loops[0]->ForEnd.Int64Val().first, 10);
    EXPECT_EQ(loops[0]->ForOp, Op::OpLess);
    // An increment is stored as a delta of 1, and "j -= 2" further down as a delta of -2. The
    // direction therefore lives in the sign, and the comparison operator is kept as written.
    EXPECT_EQ(loops[0]->ForDelta.Int64Val().first, 1);
    EXPECT_EQ(loops[1]->ForDelta.Int64Val().first, -2);
    EXPECT_EQ(loops[1]->ForOp, Op::OpGreaterEqual);
    // The counter takes its type from the initial value, so 0.0 makes a float loop even though its
    // bound is written as 1. The step 0.25 is exact in binary, which makes the equality check
    // below dependable.
    EXPECT_EQ(loops[2]->ForVarType.Main, BasicType::Float);
    EXPECT_EQ(loops[2]->ForDelta.Float64Val(), 0.25);
    // The final return folds K to the int 3 and F to the float 3.5.
    const Stmt& ret = b.Stmts.back();
    ASSERT_EQ(ret.Type, StmtType::StmtReturn);
    // Element 0 of the call is the callee, so the arguments start at 1: s is at 1, K at 2 and F at
    // 3.
    const Expr& call = ret.Exprs[0];
    EXPECT_EQ(call.Exprs[2].Const.Float64Val(), 3);
    EXPECT_EQ(call.Exprs[3].Const.Float64Val(), 3.5);
}

// Constant ranges and recursion are the device compiler's to judge: the
// front end accepts them.
TEST(ShaderCompile, LeavesRangesAndRecursionToTheDeviceCompiler) {
    struct Case {
        const char* decls;
        const char* body;
    };
    // 1 << 40 and 1 << 32 do not fit in 32 bits, and 1e39 is above the largest 32-bit float, about
    // 3.4e38. The last two rows recurse directly and through a pair of functions; in the pair, f
    // calls g before g is declared, so calls must resolve regardless of source order.
    const Case cases[] = {
        {"", "i := 1 << 40\n_ = i\nreturn color"},
        {"", "for i := 0; i < 1 << 32; i++ {\n}\nreturn color"},
        {"", "return color * 1e39"},
        {"func f(x float) float {\n\treturn f(x)\n}\n", "return color * f(1)"},
        {"func f(x float) float {\n\treturn g(x)\n}\nfunc g(x float) float {\n\treturn f(x)\n}\n",
         "return color * g(1)"},
    };
    for (const auto& c : cases) {
        std::string src = program(c.decls, c.body);
        SCOPED_TRACE(src);
        auto p = compile(src);
        EXPECT_TRUE(p.has_value()) << p.error().Message();
    }
}

// Takes functions with several results through both forms, an explicit "return 1, 2" and named
// results with a bare return, and then uses them in := and in a swap.
TEST(ShaderCompile, OutParametersAndParallelAssignment) {
    auto p = compile(program("func two() (float, float) {\n\treturn 1, 2\n}\n"
                             "func named() (a float, b vec2) {\n\ta = 1\n\tb = vec2(2)\n\treturn\n}\n",
                             "x, y := two()\nx, y = y, x\na, b := named()\n"
                             "return vec4(x, y, a, b.x)"));
    ASSERT_TRUE(p.has_value()) << p.error().Message();
    const auto& funcs = (*p)->Funcs;
    // Only the two helpers are listed; Vertex and Fragment are not among Funcs.
    ASSERT_EQ(funcs.size(), 2u);
    // With two results, both become out parameters and the return type is None, so a caller
    // receives them through variables and not as a value.
    EXPECT_EQ(funcs[0].OutParams.size(), 2u);
    EXPECT_EQ(funcs[0].Return.Main, BasicType::None);
    // Named results start at their zero values.
    EXPECT_EQ(funcs[1].Block->Stmts[0].Type, StmtType::StmtInit);
    // named takes no parameters, so local index 0 is its first result, a.
    EXPECT_EQ(funcs[1].Block->Stmts[0].InitIndex, 0);
    // The swap goes through two temporaries: four assignments.
    int assigns = 0;
    for (const auto& s : (*p)->FragmentFunc.Block->Stmts) assigns += s.Type == StmtType::StmtAssign;
    // Four for the swap, two for x and y from two(), and two for a and b from named(). It is a
    // lower bound, so lowering may add further assignments without breaking the test.
    EXPECT_GE(assigns, 4 + 2 + 2);
}

}  // namespace
}  // namespace drovik::shader
