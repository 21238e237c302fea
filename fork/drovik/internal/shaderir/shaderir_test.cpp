/*
 * Pins down the rules of the shader form with fixed inputs: type names and sizes, operators and
 * their result types, untyped constants, swizzles, exact arithmetic, source hashes and uniform
 * filtering. In the operator tests an empty Type, whose Main is None, stands for an untyped
 * operand, and an empty Constant for an operand without a known value. The filtering test puts a
 * small program together by hand from uniformExpr, callExpr and blockWith, so it depends on no
 * shader source.
 */
#include <gtest/gtest.h>

#include "fork/drovik/internal/shaderir/program.hpp"

namespace drovik::shaderir {
namespace {

Type T(BasicType b) { return MakeType(b); }

TEST(ShaderIRType, StringAndDwordCount) {
    Type st{BasicType::Struct, {T(BasicType::Float), T(BasicType::Vec2)}, 0};
    struct Case {
        Type t;
        std::string str;
        int dwords;
    };
    // Sizes are packed without padding: [3]vec2 takes 3 * 2 = 6 dwords and [2]mat3 takes 2 * 9 =
    // 18. A type without a dword count gives -1, and so does a struct even when its members have
    // counts. The 13 in the texture string is the enumerator's value in BasicType, so inserting a
    // kind before Texture changes that string.
    const Case cases[] = {
        {MakeArray(T(BasicType::Vec2), 3), "[3]vec2", 6},
        {MakeArray(T(BasicType::Mat3), 2), "[2]mat3", 18},
        {MakeArray(T(BasicType::Vec2), 4), "[4]vec2", 8},
        {st, "struct{float,vec2}", -1},
        {T(BasicType::None), "none", -1},
        {T(BasicType::Texture), "?(unknown type: 13)", -1},
        {T(BasicType::Mat2), "mat2", 4},
        {T(BasicType::IVec3), "ivec3", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.str);
        EXPECT_EQ(c.t.String(), c.str);
        EXPECT_EQ(c.t.DwordCount(), c.dwords);
    }
}

TEST(ShaderIROps, FromTokenAndResultTypes) {
    // The operand types choose the operator: "==" on vectors differs from "==" on scalars, and "*"
    // becomes the matrix product as soon as either side is a matrix.
    EXPECT_EQ(OpFromToken("==", T(BasicType::Vec3), T(BasicType::Vec3)).first, Op::OpVectorEqual);
    EXPECT_EQ(OpFromToken("==", T(BasicType::Float), T(BasicType::Float)).first, Op::OpEqual);
    EXPECT_EQ(OpFromToken("*", T(BasicType::Mat2), T(BasicType::Float)).first, Op::OpMatrixMul);
    EXPECT_EQ(OpFromToken("*", T(BasicType::Float), T(BasicType::Mat2)).first, Op::OpMatrixMul);
    // For a token that maps to no operator, such as a compound assignment, only the false in
    // second counts.
    EXPECT_FALSE(OpFromToken("&^", T(BasicType::Int), T(BasicType::Int)).second);
    EXPECT_FALSE(OpFromToken("+=", T(BasicType::Int), T(BasicType::Int)).second);

    Constant none;
    auto ty = [&](Op op, BasicType l, BasicType r) { return TypeFromBinaryOp(op, T(l), none, T(r), none); };
    // A vector may stand on either side of a matrix of its size, and the result is a vector both
    // times.
    EXPECT_EQ(ty(Op::OpMatrixMul, BasicType::Vec3, BasicType::Mat3).first.Main, BasicType::Vec3);
    EXPECT_EQ(ty(Op::OpMatrixMul, BasicType::Mat3, BasicType::Vec3).first.Main, BasicType::Vec3);
    // Division is one-sided: a matrix may be divided by a float, but a float not by a matrix.
    EXPECT_EQ(ty(Op::OpDiv, BasicType::Mat2, BasicType::Float).first.Main, BasicType::Mat2);
    EXPECT_FALSE(ty(Op::OpDiv, BasicType::Float, BasicType::Mat2).second);
    EXPECT_FALSE(ty(Op::OpAdd, BasicType::Int, BasicType::Float).second);
    auto two = Constant::MakeInt64(2), three = Constant::MakeInt64(3);
    // Two untyped operands leave the sum untyped, so success with Main None is a valid answer and
    // differs from a failure. A comparison of the same operands is already Bool.
    auto [u, ok] = TypeFromBinaryOp(Op::OpAdd, Type{}, two, Type{}, three);
    EXPECT_TRUE(ok);
    EXPECT_EQ(u.Main, BasicType::None);
    EXPECT_EQ(TypeFromBinaryOp(Op::OpLess, Type{}, two, Type{}, three).first.Main, BasicType::Bool);
}

TEST(ShaderIROps, ResolveUntypedConstants) {
    auto f2 = Constant::MakeFromLiteral("2.0", true);
    // The untyped side takes on the kind the typed side needs. 2.0 has no fraction and becomes the
    // Int 2, while 1.5 below would lose its half and is refused.
    auto r = ResolveUntypedConstsForBinaryOp(Op::OpAdd, f2, Constant{}, Type{}, T(BasicType::Int));
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Lhs.Kind(), ConstKind::Int);
    EXPECT_EQ(r.Lhs.Int64Val().first, 2);
    EXPECT_FALSE(ResolveUntypedConstsForBinaryOp(Op::OpAdd, Constant::MakeFromLiteral("1.5", true), Constant{}, Type{},
                                                 T(BasicType::Int))
                     .Ok);
    EXPECT_FALSE(ResolveUntypedConstsForBinaryOp(Op::OpAdd, Constant::MakeBool(true), Constant{}, Type{},
                                                 T(BasicType::Float))
                     .Ok);
    // The components of a vec2 are floats, so the integer 3 is turned into a Float constant before
    // it scales the vector.
    auto v = ResolveUntypedConstsForBinaryOp(Op::OpMul, Constant::MakeInt64(3), Constant{}, Type{}, T(BasicType::Vec2));
    ASSERT_TRUE(v.Ok);
    EXPECT_EQ(v.Lhs.Kind(), ConstKind::Float);
}

TEST(ShaderIROps, Swizzles) {
    for (const char* s : {"xy", "rgb", "stq", "xxxx"}) EXPECT_TRUE(IsValidSwizzling(s)) << s;
    // These fail for four reasons: no letters, more than four letters, letters mixed from two
    // sets, and a p, which does not go with s and t.
    for (const char* s : {"", "xyzwx", "xg", "stp"}) EXPECT_FALSE(IsValidSwizzling(s)) << s;
}

TEST(ShaderIRConstant, ArithmeticIsExact) {
    auto lit = [](const char* s, bool f) { return Constant::MakeFromLiteral(s, f); };
    // 0.1 + 0.2 == 0.3 exactly, which doubles cannot do.
    auto sum = BinaryOp(lit("0.1", true), ConstOp::Add, lit("0.2", true));
    EXPECT_TRUE(*Compare(sum, ConstOp::Eql, lit("0.3", true)));
    // (1/3) * 3 == 1.
    auto third = BinaryOp(Constant::MakeInt64(1), ConstOp::Quo, Constant::MakeInt64(3));
    // Quo on two integers gives a Float kind and keeps the fraction; QuoInt is the integer
    // division.
    EXPECT_EQ(third.Kind(), ConstKind::Float);
    EXPECT_TRUE(*Compare(BinaryOp(third, ConstOp::Mul, Constant::MakeInt64(3)), ConstOp::Eql, Constant::MakeInt64(1)));
    EXPECT_EQ(BinaryOp(Constant::MakeInt64(7), ConstOp::QuoInt, Constant::MakeInt64(2)).Int64Val().first, 3);
    // Integer division truncates toward zero and the remainder takes the sign of the dividend: -7
    // = -3 * 2 + -1.
    EXPECT_EQ(BinaryOp(Constant::MakeInt64(-7), ConstOp::QuoInt, Constant::MakeInt64(2)).Int64Val().first, -3);
    EXPECT_EQ(BinaryOp(Constant::MakeInt64(-7), ConstOp::Rem, Constant::MakeInt64(2)).Int64Val().first, -1);
    EXPECT_EQ(UnaryOp(ConstOp::Complement, Constant::MakeInt64(5)).Int64Val().first, -6);
    // Large intermediate values stay exact.
    auto big = Shift(Constant::MakeInt64(1), ConstOp::Shl, 100);
    auto back = Shift(big, ConstOp::Shr, 98);
    EXPECT_EQ(back.Int64Val().first, 4);
    // 2^100 does not fit in 64 bits, so second is false, yet shifting it right by 98 gave exactly
    // 4 above.
    EXPECT_FALSE(big.Int64Val().second);
    EXPECT_EQ(lit("0x1p-2", true).Float64Val(), 0.25);
    EXPECT_EQ(lit("1_000", false).Int64Val().first, 1000);
    EXPECT_EQ(lit("0o17", false).Int64Val().first, 15);
    EXPECT_EQ(lit("017", false).Int64Val().first, 15);
    EXPECT_EQ(lit("0b101", false).Int64Val().first, 5);
    EXPECT_TRUE(ToInt(lit("2.0", true)).IsKnown());
    EXPECT_FALSE(ToInt(lit("2.5", true)).IsKnown());
    // Operations without a result, such as division by zero or adding booleans, give a constant of
    // unknown kind, which callers detect with IsKnown.
    EXPECT_FALSE(BinaryOp(Constant::MakeInt64(1), ConstOp::Quo, Constant::MakeInt64(0)).IsKnown());
    EXPECT_FALSE(BinaryOp(Constant::MakeBool(true), ConstOp::Add, Constant::MakeBool(true)).IsKnown());
}

TEST(ShaderIRSourceHash, TrimsWhiteSpace) {
    EXPECT_EQ(CalcSourceHash("  package main\n\n"), CalcSourceHash("package main"));
    EXPECT_NE(CalcSourceHash("a"), CalcSourceHash("b"));
    // The empty input hashes to the offset basis.
    EXPECT_EQ(CalcSourceHash("").String(), "6c62272e07bb014262b821756295c58d");
    EXPECT_EQ(CalcSourceHash("a").String(), "d228cb696f1a8caf78912b704e4a8964");
}

TEST(ShaderIRSourceHash, TrimsUnicodeWhiteSpace) {
    // The literals are split before the letter a because it is a hex digit and would otherwise be
    // read as part of the escape in front of it.
    const SourceHash a = CalcSourceHash("a");
    // U+0085, U+00A0, U+1680, U+2000, U+200A, U+2028, U+202F, U+205F, U+3000 and the ASCII ones.
    for (const char* s : {"\xC2\x85" "a", "a\xC2\xA0", "\xE1\x9A\x80" "a\xE2\x80\x80", "\xE2\x80\x8A" "a\xE2\x80\xA8",
                          "\xE2\x80\xAF\xE2\x81\x9F" "a\xE3\x80\x80", "\v\f\xC2\xA0 a\r\n\xC2\x85"}) {
        EXPECT_EQ(CalcSourceHash(s), a) << s;
    }
    // Not white space: a zero-width space, a lone continuation byte, a
    // truncated or overlong encoding.
    for (const char* s : {"\xE2\x80\x8B" "a", "a\x85", "a\xC2", "\xC0\xA0" "a", "\xE0\x80\xA0" "a"}) {
        // The two overlong forms would both decode to U+0020 in a lenient decoder, so trimming
        // must check that the encoding is valid and not just compute the code point.
        EXPECT_NE(CalcSourceHash(s), a) << s;
    }
}

Expr uniformExpr(int i) {
    Expr e;
    e.Type = ExprType::ExprUniform;
    e.Index = i;
    return e;
}

// A call holds its callee as the first subexpression, an ExprFunc whose Index names the user
// function.
Expr callExpr(int f) {
    Expr c, callee;
    callee.Type = ExprType::ExprFunc;
    callee.Index = f;
    c.Type = ExprType::ExprCall;
    c.Exprs = {callee};
    return c;
}

std::shared_ptr<Block> blockWith(std::vector<Expr> es) {
    auto b = std::make_shared<Block>();
    for (auto& e : es) {
        Stmt s;
        s.Type = StmtType::StmtExpression;
        s.Exprs = {e};
        b->Stmts.push_back(s);
    }
    return b;
}

TEST(ShaderIRProgram, UniformFilteringAndReachability) {
    Program p;
    p.UniformNames = {"A", "B", "C", "D"};
    p.Uniforms = {T(BasicType::Float), T(BasicType::Vec2), T(BasicType::Float), T(BasicType::Vec2)};
    // F0 reads C and calls F1, which reads D; F2 reads B and is never called.
    p.Funcs.resize(3);
    // Calls refer to functions by Index, so each one is set to the function's place in Funcs.
    for (int i = 0; i < 3; ++i) p.Funcs[i].Index = i;
    p.Funcs[0].Block = blockWith({uniformExpr(2), callExpr(1)});
    p.Funcs[1].Block = blockWith({uniformExpr(3)});
    p.Funcs[2].Block = blockWith({uniformExpr(1)});
    p.VertexFunc.Block = blockWith({uniformExpr(0)});
    p.FragmentFunc.Block = blockWith({callExpr(0), callExpr(0)});

    auto fs = p.ReachableFuncsFromBlock(*p.FragmentFunc.Block);
    // F0 is called twice but listed once, and F1 is found through F0 rather than from the entry
    // block itself.
    ASSERT_EQ(fs.size(), 2u);
    EXPECT_EQ(fs[0]->Index, 0);
    EXPECT_EQ(fs[1]->Index, 1);
    EXPECT_TRUE(p.ReachableFuncsFromBlock(*p.VertexFunc.Block).empty());

    // A takes dword 0, B dwords 1 and 2, C dword 3, D dwords 4 and 5. Only the uncalled F2 reads
    // B, so dwords 1 and 2 become zero. Nothing has prepared p by now, so this also needs the
    // non-const overload to prepare it.
    std::vector<std::uint32_t> dw = {1, 2, 3, 4, 5, 6};
    p.FilterUniformVariables(dw);
    EXPECT_FALSE(p.allUniformsReachable);
    EXPECT_EQ(dw, (std::vector<std::uint32_t>{1, 0, 0, 4, 5, 6}));
    // A span shorter than the uniforms' six dwords is filtered only as far as it goes.
    std::vector<std::uint32_t> shortDw = {1, 2};
    p.FilterUniformVariables(shortDw);
    EXPECT_EQ(shortDw, (std::vector<std::uint32_t>{1, 0}));

    Program empty;
    empty.PrepareUniformFiltering();
    EXPECT_TRUE(empty.allUniformsReachable);
    // An empty but present vector means prepared, whereas an absent one means not prepared yet.
    ASSERT_TRUE(empty.uniformFactors.has_value());
    EXPECT_TRUE(empty.uniformFactors->empty());
}

}  // namespace
}  // namespace drovik::shaderir
