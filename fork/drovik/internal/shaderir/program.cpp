/*
 * Implements the queries that a shader compiler and its code generators make on the program
 * representation: type sizes and names, operator lookup, constant fitting, result types, source
 * hashing and reachability. For a binary expression, the token is mapped to an operator, untyped
 * constants are fitted to each other or to the typed side, and then the result type is worked out;
 * that last step panics if the fitting was skipped. The Program methods walk block trees and
 * follow calls by function index. Uniform filtering computes its tables once, keeps them in the
 * program and applies them to the uniform data on later calls.
 */
#include "fork/drovik/internal/shaderir/program.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>

#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::shaderir {

// Structural comparison: nested types are compared pairwise, so two structs are equal when their
// members match in order. Length takes part for every kind of type, not just arrays.
bool Type::Equal(const Type& o) const {
    if (Main != o.Main || Length != o.Length || Sub.size() != o.Sub.size()) return false;
    for (size_t i = 0; i < Sub.size(); ++i) {
        if (!Sub[i].Equal(o.Sub[i])) return false;
    }
    return true;
}

std::string Type::String() const {
    switch (Main) {
    case BasicType::None: return "none";
    case BasicType::Bool: return "bool";
    case BasicType::Int: return "int";
    case BasicType::Float: return "float";
    case BasicType::Vec2: return "vec2";
    case BasicType::Vec3: return "vec3";
    case BasicType::Vec4: return "vec4";
    case BasicType::IVec2: return "ivec2";
    case BasicType::IVec3: return "ivec3";
    case BasicType::IVec4: return "ivec4";
    case BasicType::Mat2: return "mat2";
    case BasicType::Mat3: return "mat3";
    case BasicType::Mat4: return "mat4";
    // The length comes before the element type, so four vec2 print as [4]vec2. An array without an
    // element type prints a question mark instead of reading Sub[0].
    case BasicType::Array: return hw::Sprintf("[%d]%s", Length, Sub.empty() ? std::string("?") : Sub[0].String());
    case BasicType::Struct: {
        std::string s = "struct{";
        for (size_t i = 0; i < Sub.size(); ++i) {
            if (i > 0) s += ",";
            s += Sub[i].String();
        }
        return s + "}";
    }
    default: return hw::Sprintf("?(unknown type: %d)", static_cast<int>(Main));
    }
}

// Counts tightly packed 32-bit words with no register padding: mat3 is 9 and [4]vec2 is 4 * 2 = 8.
// Types without a size here, structs among them, give -1, so a caller that adds up sizes has to
// clamp negative results first.
int Type::DwordCount() const {
    switch (Main) {
    case BasicType::Bool:
    case BasicType::Int:
    case BasicType::Float: return 1;
    case BasicType::Vec2:
    case BasicType::IVec2: return 2;
    case BasicType::Vec3:
    case BasicType::IVec3: return 3;
    case BasicType::Vec4:
    case BasicType::IVec4:
    case BasicType::Mat2: return 4;
    case BasicType::Mat3: return 9;
    case BasicType::Mat4: return 16;
    case BasicType::Array: return Sub.empty() ? -1 : Length * Sub[0].DwordCount();
    default: return -1;
    }
}

bool Type::IsFloatVector() const {
    return Main == BasicType::Vec2 || Main == BasicType::Vec3 || Main == BasicType::Vec4;
}
bool Type::IsIntVector() const {
    return Main == BasicType::IVec2 || Main == BasicType::IVec3 || Main == BasicType::IVec4;
}
bool Type::IsMatrix() const {
    return Main == BasicType::Mat2 || Main == BasicType::Mat3 || Main == BasicType::Mat4;
}
// Gives -1 for anything but a vector. Two non-vectors would therefore compare as equal in size,
// which is why TypeFromBinaryOp tests for vectors before it compares counts.
int Type::VectorElementCount() const {
    switch (Main) {
    case BasicType::Vec2:
    case BasicType::IVec2: return 2;
    case BasicType::Vec3:
    case BasicType::IVec3: return 3;
    case BasicType::Vec4:
    case BasicType::IVec4: return 4;
    default: return -1;
    }
}
int Type::MatrixSize() const {
    switch (Main) {
    case BasicType::Mat2: return 2;
    case BasicType::Mat3: return 3;
    case BasicType::Mat4: return 4;
    default: return -1;
    }
}

std::string SourceHash::String() const {
    std::string s;
    // Two lowercase hex digits per byte, zero padded, with Bytes[0] first.
    for (auto b : Bytes) s += hw::Sprintf("%02x", static_cast<unsigned>(b));
    return s;
}

// The operand types matter for just three tokens: "*" becomes a matrix product if either side is a
// matrix, and "==" and "!=" become vector comparisons if either side is a vector. Whether the
// operands fit together is left to TypeFromBinaryOp; vec2 == float maps to OpVectorEqual here and
// is refused there. The second value is false for an unknown token, and the operator is then
// meaningless.
std::pair<Op, bool> OpFromToken(std::string_view t, const Type& lhs, const Type& rhs) {
    bool vec = lhs.IsFloatVector() || lhs.IsIntVector() || rhs.IsFloatVector() || rhs.IsIntVector();
    if (t == "+") return {Op::OpAdd, true};
    if (t == "-") return {Op::OpSub, true};
    if (t == "!") return {Op::OpNot, true};
    if (t == "*") return {lhs.IsMatrix() || rhs.IsMatrix() ? Op::OpMatrixMul : Op::OpMul, true};
    if (t == "/" || t == "/=") return {Op::OpDiv, true};
    if (t == "%") return {Op::OpMod, true};
    if (t == "<<") return {Op::OpShiftLeft, true};
    if (t == ">>") return {Op::OpShiftRight, true};
    if (t == "<") return {Op::OpLess, true};
    if (t == "<=") return {Op::OpLessEqual, true};
    if (t == ">") return {Op::OpGreater, true};
    if (t == ">=") return {Op::OpGreaterEqual, true};
    if (t == "==") return {vec ? Op::OpVectorEqual : Op::OpEqual, true};
    if (t == "!=") return {vec ? Op::OpVectorNotEqual : Op::OpNotEqual, true};
    if (t == "&") return {Op::OpBitAnd, true};
    if (t == "^") return {Op::OpBitXor, true};
    if (t == "|") return {Op::OpBitOr, true};
    if (t == "&&") return {Op::OpLogicalAnd, true};
    if (t == "||") return {Op::OpLogicalOr, true};
    return {Op::OpAdd, false};
}

namespace {

// The size has to match the list. A larger number would leave empty entries at the end, and
// ParseBuiltinFunc would then accept an empty name.
constexpr std::array<std::string_view, 55> kBuiltins = {
    "bool", "int", "float", "vec2", "vec3", "vec4", "ivec2", "ivec3", "ivec4", "mat2", "mat3", "mat4",
    "len", "cap",
    "sin", "cos", "tan", "asin", "acos", "atan", "atan2", "pow", "exp", "log", "exp2", "log2", "sqrt", "inversesqrt",
    "abs", "sign", "floor", "ceil", "fract", "mod", "min", "max", "clamp", "mix", "step", "smoothstep",
    "length", "distance", "dot", "cross", "normalize", "faceforward", "reflect", "refract", "transpose",
    "dfdx", "dfdy", "fwidth",
    "discard", "frontfacing",
    "__texelAt",
};

}  // namespace

std::pair<BuiltinFunc, bool> ParseBuiltinFunc(std::string_view name) {
    for (auto b : kBuiltins) {
        if (b == name) return {std::string(b), true};
    }
    return {{}, false};
}

// The first letter picks the naming set and the others must come from the same one, so "xxyz"
// passes and "xg" fails. Repeats are allowed. The width of the vector being swizzled isn't known
// here, so "w" on a vec2 has to be caught elsewhere.
bool IsValidSwizzling(std::string_view s) {
    if (s.empty() || s.size() > 4) return false;
    for (std::string_view set : {std::string_view("xyzw"), std::string_view("rgba"), std::string_view("strq")}) {
        if (set.find(s[0]) == std::string_view::npos) continue;
        for (char c : s) {
            if (set.find(c) == std::string_view::npos) return false;
        }
        return true;
    }
    return false;
}

// Returns adjusted constants but no types. After fitting a constant to a typed operand, the caller
// must give it a type as well, since TypeFromBinaryOp panics when just one side is untyped. An
// empty result means that the constants can't be combined.
ResolvedConsts ResolveUntypedConstsForBinaryOp(Op op, const Constant& lhs, const Constant& rhs, const Type& lt,
                                               const Type& rt) {
    auto ok = [](Constant l, Constant r) { return ResolvedConsts{std::move(l), std::move(r), true}; };
    bool lu = lt.Main == BasicType::None, ru = rt.Main == BasicType::None;
    if (!lu && !ru) return ok(lhs, rhs);
    if (lu && ru) {
        // Shifts come before the same-kind shortcut because both sides must be integers: two float
        // constants would otherwise pass unchanged and be refused by TypeFromBinaryOp.
        if (op == Op::OpShiftLeft || op == Op::OpShiftRight) {
            Constant l = ToInt(lhs), r = ToInt(rhs);
            if (!l.IsKnown() || !r.IsKnown()) return {};
            return ok(l, r);
        }
        if (lhs.Kind() == rhs.Kind()) return ok(lhs, rhs);
        // Of two different kinds, float wins over int: in 1 + 2.5 the left side is converted to a
        // float constant. The int branches further down are reached only when neither side is a
        // float.
        if (lhs.Kind() == ConstKind::Float) {
            Constant r = ToFloat(rhs);
            if (!r.IsKnown()) return {};
            return ok(lhs, r);
        }
        if (rhs.Kind() == ConstKind::Float) {
            Constant l = ToFloat(lhs);
            if (!l.IsKnown()) return {};
            return ok(l, rhs);
        }
        if (lhs.Kind() == ConstKind::Int) {
            Constant r = ToInt(rhs);
            if (!r.IsKnown()) return {};
            return ok(lhs, r);
        }
        if (rhs.Kind() == ConstKind::Int) {
            Constant l = ToInt(lhs);
            if (!l.IsKnown()) return {};
            return ok(l, rhs);
        }
        return {};
    }
    // One side untyped: fit it to the other side's type.
    auto fit = [](const Constant& c, const Type& other) -> Constant {
        // A constant beside a float vector or a matrix becomes a scalar float, not a vector, so in
        // v * 2 the 2 is fitted as a float. Array and struct operands accept no constant.
        if (other.Main == BasicType::Float || other.IsFloatVector() || other.IsMatrix()) return ToFloat(c);
        if (other.Main == BasicType::Int || other.IsIntVector()) return ToInt(c);
        if (other.Main == BasicType::Bool && c.Kind() == ConstKind::Bool) return c;
        return {};
    };
    if (lu) {
        Constant l = fit(lhs, rt);
        if (!l.IsKnown()) return {};
        return ok(l, rhs);
    }
    Constant r = fit(rhs, lt);
    if (!r.IsKnown()) return {};
    return ok(lhs, r);
}

// The second value tells whether the operator accepts these operands. The constants are looked at
// only when both sides are untyped; otherwise the two types decide.
std::pair<Type, bool> TypeFromBinaryOp(Op op, const Type& lt, const Constant& lc, const Type& rt,
                                       const Constant& rc) {
    auto fail = std::pair<Type, bool>{Type{}, false};
    auto yes = [](Type t) { return std::pair<Type, bool>{std::move(t), true}; };
    const Type boolT = MakeType(BasicType::Bool), intT = MakeType(BasicType::Int);
    bool lu = lt.Main == BasicType::None, ru = rt.Main == BasicType::None;
    if (lu && ru) {
        // Constants of different kinds must already have been through
        // ResolveUntypedConstsForBinaryOp, so a mismatch is a caller error and not a fault in the
        // shader.
        if (lc.Kind() != rc.Kind()) hw::panicf("shaderir: const types for a binary op must be adjusted");
        switch (op) {
        case Op::OpLogicalAnd:
        case Op::OpLogicalOr:
            if (lc.Kind() == ConstKind::Bool && rc.Kind() == ConstKind::Bool) return yes(boolT);
            return fail;
        case Op::OpMod:
        case Op::OpShiftLeft:
        case Op::OpShiftRight:
        case Op::OpBitAnd:
        case Op::OpBitXor:
        case Op::OpBitOr:
            // Integer-only operators on constants give a typed int, and comparisons give a typed
            // bool. Arithmetic falls to the default and stays untyped, so the result of 1 + 2 can
            // still be fitted to a float later.
            if (lc.Kind() == ConstKind::Int && rc.Kind() == ConstKind::Int) return yes(intT);
            return fail;
        case Op::OpLess:
        case Op::OpLessEqual:
        case Op::OpGreater:
        case Op::OpGreaterEqual:
        case Op::OpEqual:
        case Op::OpNotEqual: return yes(boolT);
        default: return yes(Type{});
        }
    }
    if (lu || ru) hw::panicf("shaderir: cannot resolve untyped values");

    auto is = [](const Type& t, BasicType b) { return t.Main == b; };
    auto sameN = [](const Type& a, const Type& b) { return a.VectorElementCount() == b.VectorElementCount(); };
    switch (op) {
    case Op::OpLogicalAnd:
    case Op::OpLogicalOr:
        if (is(lt, BasicType::Bool) && is(rt, BasicType::Bool)) return yes(boolT);
        return fail;
    case Op::OpLess:
    case Op::OpLessEqual:
    case Op::OpGreater:
    case Op::OpGreaterEqual:
        if ((is(lt, BasicType::Int) && is(rt, BasicType::Int)) || (is(lt, BasicType::Float) && is(rt, BasicType::Float)))
            return yes(boolT);
        return fail;
    case Op::OpEqual:
    case Op::OpNotEqual:
        // Both types must be identical, and matrices are refused even then. Vector operands
        // normally arrive as OpVectorEqual or OpVectorNotEqual, handled next.
        if (lt.Equal(rt) && !lt.IsMatrix()) return yes(boolT);
        return fail;
    case Op::OpVectorEqual:
    case Op::OpVectorNotEqual:
        if (lt.Equal(rt) && (lt.IsFloatVector() || lt.IsIntVector())) return yes(boolT);
        return fail;
    case Op::OpMod:
        // Vectors must have equal widths, or the right side may be one int applied to each
        // component. An int on the left with a vector on the right is refused; the shifts below
        // follow the same rule.
        if (lt.IsIntVector() && rt.IsIntVector() && sameN(lt, rt)) return yes(lt);
        if ((is(lt, BasicType::Int) || lt.IsIntVector()) && is(rt, BasicType::Int)) return yes(lt);
        return fail;
    case Op::OpShiftLeft:
    case Op::OpShiftRight:
        if ((is(lt, BasicType::Int) || lt.IsIntVector()) && is(rt, BasicType::Int)) return yes(lt);
        if (lt.IsIntVector() && rt.IsIntVector() && sameN(lt, rt)) return yes(lt);
        return fail;
    case Op::OpBitAnd:
    case Op::OpBitXor:
    case Op::OpBitOr:
        if (is(lt, BasicType::Int) && is(rt, BasicType::Int)) return yes(lt);
        if (lt.IsIntVector() && rt.IsIntVector() && sameN(lt, rt)) return yes(lt);
        // Unlike modulo and shifts, bit operators take the scalar on either side, and the result
        // has the vector's type.
        if (lt.IsIntVector() && is(rt, BasicType::Int)) return yes(lt);
        if (is(lt, BasicType::Int) && rt.IsIntVector()) return yes(rt);
        return fail;
    case Op::OpMatrixMul: {
        if (lt.Equal(rt)) return yes(lt);
        auto vecOf = [](const Type& m) {
            // Relies on Vec2, Vec3 and Vec4 being consecutive in BasicType: for a mat3 this gives
            // Vec2 + 3 - 2, which is Vec3. Reordering the enum would break it without a compile
            // error.
            return MakeType(static_cast<BasicType>(static_cast<int>(BasicType::Vec2) + m.MatrixSize() - 2));
        };
        if (lt.IsMatrix() && is(rt, BasicType::Float)) return yes(lt);
        if (is(lt, BasicType::Float) && rt.IsMatrix()) return yes(rt);
        // A matrix takes a vector on either side if the vector's width equals the matrix size, and
        // the product has the vector's type.
        if (lt.IsMatrix() && rt.IsFloatVector() && vecOf(lt).Equal(rt)) return yes(rt);
        if (lt.IsFloatVector() && rt.IsMatrix() && vecOf(rt).Equal(lt)) return yes(lt);
        return fail;
    }
    case Op::OpDiv:
        // A matrix can't be a divisor, but it can be divided by a float. This test must come
        // first, because the shared rules below would accept two equal matrix types. Other
        // divisions fall through to those rules.
        if (rt.IsMatrix()) return fail;
        if (lt.IsMatrix() && is(rt, BasicType::Float)) return yes(lt);
        [[fallthrough]];
    case Op::OpAdd:
    case Op::OpSub:
    case Op::OpMul:
        if (lt.Equal(rt)) return yes(lt);
        // A scalar mixes with a vector of its own base type, on either side, and the result is the
        // vector: float * vec3 gives vec3. There is no implicit conversion, so int with float or
        // with vec3 fails.
        if (lt.IsFloatVector() && is(rt, BasicType::Float)) return yes(lt);
        if (is(lt, BasicType::Float) && rt.IsFloatVector()) return yes(rt);
        if (lt.IsIntVector() && is(rt, BasicType::Int)) return yes(lt);
        if (is(lt, BasicType::Int) && rt.IsIntVector()) return yes(rt);
        return fail;
    default: return fail;
    }
}

namespace {

// Takes a decoded code point, not a byte. Values from 0x85 up take two or three bytes in UTF-8, so
// callers have to decode first.
bool isUnicodeSpace(char32_t r) {
    switch (r) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: return true;
    default: return r >= 0x2000 && r <= 0x200A;
    }
}

// The byte length of a well-formed UTF-8 white-space character at the start
// of s, or 0. Malformed bytes are never white space.
size_t leadingSpace(std::string_view s) {
    if (s.empty()) return 0;
    // Through unsigned char because plain char may be signed, and the bytes from 0x80 up would
    // then compare as negative numbers.
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    // The bound is tested before the byte is read, so a sequence cut off at the end of s counts as
    // malformed.
    const auto cont = [&](size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    char32_t r;
    size_t n;
    if (b(0) < 0x80) r = b(0), n = 1;
    else if ((b(0) & 0xE0) == 0xC0 && cont(1)) r = (char32_t(b(0) & 0x1F) << 6) | (b(1) & 0x3F), n = 2;
    else if ((b(0) & 0xF0) == 0xE0 && cont(1) && cont(2))
        r = (char32_t(b(0) & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F), n = 3;
    else return 0;
    // Overlong forms decode to nothing.
    if ((n == 2 && r < 0x80) || (n == 3 && r < 0x800)) return 0;
    // For the bytes E3 80 80, r is 3 << 12 = 0x3000, which is white space, so the result is 3.
    return isUnicodeSpace(r) ? n : 0;
}

// The same at the end of s: white space is at most three bytes long.
size_t trailingSpace(std::string_view s) {
    for (size_t n = 1; n <= 3 && n <= s.size(); ++n) {
        const unsigned char c = static_cast<unsigned char>(s[s.size() - n]);
        // Steps back over continuation bytes to find the start of the last character. For a text
        // ending in C2 A0, A0 is skipped and decoding starts at C2 with n = 2.
        if (n < 3 && (c & 0xC0) == 0x80) continue;
        // The decoded length must reach exactly to the end. With a newline followed by a stray
        // 0x80, decoding at the newline gives 1 while n is 2, so nothing is trimmed.
        return leadingSpace(s.substr(s.size() - n)) == n ? n : 0;
    }
    return 0;
}

}  // namespace

// Sources that differ only in white space at the ends share a hash; any change inside the text
// counts. Empty or all-blank input leaves the offset basis as the result.
SourceHash CalcSourceHash(std::string_view src) {
    // Unicode white space is trimmed from both ends.
    for (size_t n; (n = leadingSpace(src)) > 0;) src.remove_prefix(n);
    for (size_t n; (n = trailingSpace(src)) > 0;) src.remove_suffix(n);
    // 128-bit FNV-1a: offset basis 0x6c62272e07bb014262b821756295c58d, prime 2^88 + 0x13b.
    unsigned __int128 h = (static_cast<unsigned __int128>(0x6c62272e07bb0142ULL) << 64) | 0x62b821756295c58dULL;
    const unsigned __int128 prime = (static_cast<unsigned __int128>(1) << 88) | 0x13b;
    for (unsigned char c : src) {
        // FNV-1a mixes the byte in before multiplying; swapping the two lines would give different
        // hashes. The product wraps modulo 2^128, as the algorithm requires and as unsigned
        // arithmetic guarantees.
        h ^= c;
        h *= prime;
    }
    SourceHash out;
    // Stores the most significant byte first, independent of the machine's byte order: i = 0
    // shifts by 120 bits and i = 15 by none.
    for (int i = 0; i < 16; ++i) out.Bytes[i] = static_cast<std::uint8_t>(h >> (8 * (15 - i)));
    return out;
}

namespace {

// Calls f on the parent before its operands.
void walkExprsInExpr(const std::function<void(const Expr&)>& f, const Expr& e) {
    f(e);
    for (const auto& sub : e.Exprs) walkExprsInExpr(f, sub);
}

// Visits the expressions of every statement, then its nested blocks, skipping null ones. It
// doesn't enter called functions; a visitor that wants them has to start another walk itself.
void walkExprs(const std::function<void(const Expr&)>& f, const Block& b) {
    for (const auto& s : b.Stmts) {
        for (const auto& e : s.Exprs) walkExprsInExpr(f, e);
        for (const auto& sub : s.Blocks) {
            if (sub) walkExprs(f, *sub);
        }
    }
}

}  // namespace

// Finds the functions that a block calls, directly or through other functions. The result is
// ordered by function index because seen is a sorted set, whatever the order of the calls. The
// pointers refer into Funcs and become invalid if that vector reallocates.
std::vector<const Func*> Program::ReachableFuncsFromBlock(const Block& block) const {
    std::map<int, const Func*> byIndex;
    for (const auto& f : Funcs) byIndex[f.Index] = &f;
    std::set<int> seen;
    std::function<void(const Expr&)> visit;
    visit = [&](const Expr& e) {
        if (e.Type != ExprType::ExprFunc || seen.count(e.Index)) return;
        // Marked before its body is walked, so functions that call each other don't recurse
        // forever.
        seen.insert(e.Index);
        auto it = byIndex.find(e.Index);
        if (it != byIndex.end() && it->second->Block) walkExprs(visit, *it->second->Block);
    };
    walkExprs(visit, block);
    std::vector<const Func*> out;
    for (int i : seen) {
        auto it = byIndex.find(i);
        if (it != byIndex.end()) out.push_back(it->second);
    }
    return out;
}

// Appends uniform indices in order of first use, following calls into function bodies. Repeats are
// filtered within one call only: a uniform used by both entries appears twice when the same vector
// is passed for each, which PrepareUniformFiltering tolerates since it only sets flags.
void Program::appendReachableUniformVariablesFromBlock(std::vector<int>& indices, const Block& block) const {
    std::map<int, const Func*> byIndex;
    for (const auto& f : Funcs) byIndex[f.Index] = &f;
    std::set<int> seenUniforms, seenFuncs;
    std::function<void(const Expr&)> visit;
    visit = [&](const Expr& e) {
        if (e.Type == ExprType::ExprUniform && !seenUniforms.count(e.Index)) {
            seenUniforms.insert(e.Index);
            indices.push_back(e.Index);
        } else if (e.Type == ExprType::ExprFunc && !seenFuncs.count(e.Index)) {
            seenFuncs.insert(e.Index);
            auto it = byIndex.find(e.Index);
            if (it != byIndex.end() && it->second->Block) walkExprs(visit, *it->second->Block);
        }
    };
    walkExprs(visit, block);
}

// Builds one factor per dword, 1 for uniforms that an entry can reach and 0 for the others. The
// tables are kept after the first call, so it has to run once the uniforms and function bodies are
// final; later changes to them aren't picked up.
void Program::PrepareUniformFiltering() {
    if (uniformFactors) return;
    std::vector<int> reachable;
    if (VertexFunc.Block) appendReachableUniformVariablesFromBlock(reachable, *VertexFunc.Block);
    if (FragmentFunc.Block) appendReachableUniformVariablesFromBlock(reachable, *FragmentFunc.Block);
    std::vector<bool> used(Uniforms.size(), false);
    for (int i : reachable) {
        if (i >= 0 && static_cast<size_t>(i) < used.size()) used[i] = true;
    }
    size_t total = 0;
    // Offsets here are tightly packed sums of DwordCount, so the data passed to
    // FilterUniformVariables must use the same layout, without register padding. Unsized types
    // count as zero.
    for (const auto& u : Uniforms) total += static_cast<size_t>(std::max(0, u.DwordCount()));
    std::vector<std::uint32_t> factors(total, 0);
    allUniformsReachable = true;
    size_t offset = 0;
    for (size_t i = 0; i < Uniforms.size(); ++i) {
        size_t n = static_cast<size_t>(std::max(0, Uniforms[i].DwordCount()));
        if (used[i]) {
            std::fill(factors.begin() + offset, factors.begin() + offset + n, 1u);
        } else {
            allUniformsReachable = false;
        }
        offset += n;
    }
    std::vector<std::pair<size_t, size_t>> runs;
    bool binary = true;
    for (size_t i = 0; i < factors.size(); ++i) {
        if (factors[i] > 1) binary = false;
        // Neighbouring zeros are merged into half-open ranges, across uniform borders too: factors
        // 1,0,0,1,0 give {1,3} and {4,5}.
        if (factors[i] != 0) continue;
        if (!runs.empty() && runs.back().second == i) runs.back().second = i + 1;
        else runs.push_back({i, i + 1});
    }
    if (binary) uniformZeroRuns = std::move(runs);
    uniformFactors = std::move(factors);
}

void Program::FilterUniformVariables(std::span<std::uint32_t> dwords) {
    PrepareUniformFiltering();
    // The cast selects the const overload; without it this method would call itself endlessly.
    static_cast<const Program&>(*this).FilterUniformVariables(dwords);
}

void Program::FilterUniformVariables(std::span<std::uint32_t> dwords) const {
    // This overload can't build the tables. Before PrepareUniformFiltering has run it leaves the
    // data as it is, and it also returns early when there is nothing to clear.
    if (!uniformFactors || allUniformsReachable) return;
    if (uniformZeroRuns) {
        for (auto [a, b] : *uniformZeroRuns) {
            // The runs are in ascending order, so the first one past the end finishes the loop.
            // The min below trims a run that the span cuts short.
            if (a >= dwords.size()) break;
            std::fill(dwords.begin() + a, dwords.begin() + std::min(b, dwords.size()), 0u);
        }
        return;
    }
    const auto& f = *uniformFactors;
    for (size_t i = 0; i < f.size() && i < dwords.size(); ++i) dwords[i] *= f[i];
}

namespace {

// The chain of blocks from top down to target, found depth first.
bool findChain(const Block& b, const Block* target, std::vector<const Block*>& chain) {
    // Pushed before descending and popped on failure, so after success chain holds exactly the
    // path from top to target, and after failure it is as it was on entry.
    chain.push_back(&b);
    if (&b == target) return true;
    for (const auto& s : b.Stmts) {
        for (const auto& sub : s.Blocks) {
            if (sub && findChain(*sub, target, chain)) return true;
        }
    }
    chain.pop_back();
    return false;
}

}  // namespace

// Maps a local variable index, as seen from block, to its type. The entry points reserve the
// lowest indices for their inputs and outputs, and declared variables follow.
Type Program::LocalVariableType(const Block& top, const Block& block, int n) const {
    const int a = static_cast<int>(Attributes.size()), v = static_cast<int>(Varyings.size());
    const Func* fn = nullptr;
    if (VertexFunc.Block && &top == VertexFunc.Block.get()) {
        // Vertex order is attributes, position, varyings, then declared variables. With 3
        // attributes and 2 varyings, 0 to 2 are attributes, 3 is the vec4 position, 4 and 5 are
        // varyings, and 6 becomes 0 after the subtraction.
        if (n < a) return Attributes[n];
        if (n == a) return MakeType(BasicType::Vec4);
        if (n <= a + v) return Varyings[n - a - 1];
        n -= a + v + 1;
    } else if (FragmentFunc.Block && &top == FragmentFunc.Block.get()) {
        // Fragment order is position, varyings, then declared variables, so with 2 varyings index
        // 3 is the first declared one.
        if (n == 0) return MakeType(BasicType::Vec4);
        if (n <= v) return Varyings[n - 1];
        n -= v + 1;
    } else {
        // For other functions the parameters aren't subtracted from n; they go to the front of
        // vars instead, inputs before outputs.
        for (const auto& f : Funcs) {
            if (f.Block.get() == &top) fn = &f;
        }
    }
    std::vector<Type> vars;
    if (fn) {
        vars.insert(vars.end(), fn->InParams.begin(), fn->InParams.end());
        vars.insert(vars.end(), fn->OutParams.begin(), fn->OutParams.end());
    }
    std::vector<const Block*> chain;
    // A block that isn't inside top falls back to the variables of top alone.
    if (!findChain(top, &block, chain)) chain = {&top};
    for (size_t i = 0; i < chain.size(); ++i) {
        const Block* b = chain[i];
        if (i + 1 < chain.size()) {
            // An outer block contributes only the variables that come before the inner block's
            // offset. If the outer block starts at 0 with three variables and the inner one at 2,
            // two are taken, and index 2 then means the inner block's first variable, not the
            // outer block's third. The clamp keeps the copy within LocalVars.
            int take = chain[i + 1]->LocalVarIndexOffset - b->LocalVarIndexOffset;
            take = std::clamp(take, 0, static_cast<int>(b->LocalVars.size()));
            vars.insert(vars.end(), b->LocalVars.begin(), b->LocalVars.begin() + take);
        } else {
            vars.insert(vars.end(), b->LocalVars.begin(), b->LocalVars.end());
        }
    }
    // An index past the visible variables gives an empty Type instead of an error, so callers have
    // to check for it.
    if (n < 0 || static_cast<size_t>(n) >= vars.size()) return Type{};
    return vars[n];
}

}  // namespace drovik::shaderir
