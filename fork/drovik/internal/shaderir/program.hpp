#pragma once

// The intermediate form of a compiled Zemt shader program: uniforms, entry
// points, user functions, typed blocks, statements and expressions, with the
// rules that the front end and the back ends share.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fork/drovik/internal/shaderir/constant.hpp"

namespace drovik::shaderir {

enum class BasicType : int {
    None = 0, Bool, Int, Float, Vec2, Vec3, Vec4, IVec2, IVec3, IVec4, Mat2, Mat3, Mat4, Texture, Array, Struct,
};

struct Type {
    BasicType Main = BasicType::None;
    std::vector<Type> Sub;  // the element of an array, or the members of a struct
    int Length = 0;         // element count of an array

    bool Equal(const Type& o) const;
    std::string String() const;
    int DwordCount() const;
    bool IsFloatVector() const;
    bool IsIntVector() const;
    bool IsMatrix() const;
    int VectorElementCount() const;
    int MatrixSize() const;
};

inline Type MakeType(BasicType b) { return Type{b, {}, 0}; }
inline Type MakeArray(Type elem, int length) { return Type{BasicType::Array, {std::move(elem)}, length}; }

enum class Unit : int { Texels = 0, Pixels = 1 };
inline constexpr Unit UnitTexels = Unit::Texels;
inline constexpr Unit UnitPixels = Unit::Pixels;

enum class StmtType : int {
    StmtExpression = 0, StmtBlock, StmtAssign, StmtInit, StmtIf, StmtFor, StmtContinue, StmtBreak, StmtReturn,
    StmtDiscard,
};

enum class ExprType : int {
    ExprUnderscore = 0, ExprConstant, ExprUniform, ExprTexture, ExprLocal, ExprMember, ExprBuiltin, ExprSwizzle,
    ExprFunc, ExprUnary, ExprBinary, ExprConditional, ExprCall, ExprSelector, ExprIndex,
};

enum class Op : int {
    OpAdd = 0, OpSub, OpNot, OpMul, OpMatrixMul, OpDiv, OpMod, OpShiftLeft, OpShiftRight, OpLess, OpLessEqual,
    OpGreater, OpGreaterEqual, OpEqual, OpNotEqual, OpVectorEqual, OpVectorNotEqual, OpBitAnd, OpBitXor, OpBitOr,
    OpLogicalAnd, OpLogicalOr,
};

// A built-in function, represented by its name.
using BuiltinFunc = std::string;

struct Expr {
    ExprType Type = ExprType::ExprUnderscore;
    std::vector<Expr> Exprs;
    Constant Const;  // unknown kind: the expression carries no constant
    std::string BuiltinFunc;
    std::string Swizzling;
    int Index = 0;
    shaderir::Op Op = shaderir::Op::OpAdd;
};

struct Block;

struct Stmt {
    StmtType Type = StmtType::StmtExpression;
    std::vector<Expr> Exprs;
    std::vector<std::shared_ptr<Block>> Blocks;
    shaderir::Type ForVarType;
    int ForVarIndex = 0;
    Constant ForInit;
    Constant ForEnd;
    shaderir::Op ForOp = shaderir::Op::OpAdd;
    Constant ForDelta;
    int InitIndex = 0;
};

struct Block {
    std::vector<shaderir::Type> LocalVars;
    int LocalVarIndexOffset = 0;
    std::vector<Stmt> Stmts;
};

struct Func {
    int Index = 0;
    std::vector<shaderir::Type> InParams;
    std::vector<shaderir::Type> OutParams;
    shaderir::Type Return;
    std::shared_ptr<shaderir::Block> Block;
};

struct VertexFunc {
    std::shared_ptr<shaderir::Block> Block;  // null: no vertex entry
};

struct FragmentFunc {
    std::shared_ptr<shaderir::Block> Block;  // null: no fragment entry
};

struct SourceHash {
    std::array<std::uint8_t, 16> Bytes{};
    std::string String() const;  // 32 lowercase hex digits
    friend bool operator==(const SourceHash&, const SourceHash&) = default;
};

struct Program {
    std::vector<std::string> UniformNames;
    std::vector<Type> Uniforms;
    int TextureCount = 0;
    std::vector<Type> Attributes;
    std::vector<Type> Varyings;
    std::vector<Func> Funcs;
    shaderir::VertexFunc VertexFunc;
    shaderir::FragmentFunc FragmentFunc;
    shaderir::Unit Unit = UnitTexels;
    shaderir::SourceHash SourceHash;

    // Filled once by PrepareUniformFiltering; absent before.
    std::optional<std::vector<std::uint32_t>> uniformFactors;
    bool allUniformsReachable = false;
    // The factors' runs of zeros as [begin, end), when every factor is 0 or
    // 1: filtering then clears dwords instead of multiplying each.
    std::optional<std::vector<std::pair<size_t, size_t>>> uniformZeroRuns;

    // The user functions reachable from the block, in ascending Index.
    std::vector<const Func*> ReachableFuncsFromBlock(const Block& block) const;
    void PrepareUniformFiltering();
    // Zeroes the dwords of uniforms that neither entry point reaches.
    void FilterUniformVariables(std::span<std::uint32_t> dwords);
    // The same on a prepared, shared program (CompileShader prepares every
    // program); an unprepared one leaves the dwords unchanged.
    void FilterUniformVariables(std::span<std::uint32_t> dwords) const;
    Type LocalVariableType(const Block& topBlock, const Block& block, int index) const;

private:
    void appendReachableUniformVariablesFromBlock(std::vector<int>& indices, const Block& block) const;
};

std::pair<Op, bool> OpFromToken(std::string_view token, const Type& lhs, const Type& rhs);
std::pair<BuiltinFunc, bool> ParseBuiltinFunc(std::string_view name);
bool IsValidSwizzling(std::string_view s);

struct ResolvedConsts {
    Constant Lhs, Rhs;
    bool Ok = false;
};
ResolvedConsts ResolveUntypedConstsForBinaryOp(Op op, const Constant& lhs, const Constant& rhs, const Type& lhsType,
                                               const Type& rhsType);
std::pair<Type, bool> TypeFromBinaryOp(Op op, const Type& lhsType, const Constant& lhsConst, const Type& rhsType,
                                       const Constant& rhsConst);
SourceHash CalcSourceHash(std::string_view source);

}  // namespace drovik::shaderir
