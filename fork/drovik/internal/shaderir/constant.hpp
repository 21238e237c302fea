#pragma once

// Exact constants of the shading language: arbitrary-precision integers and
// rationals with a kind, so that constant folding never rounds. The heavy
// multiprecision headers stay inside constant.cpp.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace drovik::shaderir {

enum class ConstKind : std::uint8_t { Unknown, Bool, String, Int, Float, Complex };

// The operators constant folding knows, spelled as the source writes them.
enum class ConstOp : std::uint8_t {
    Add, Sub, Mul, Quo, QuoInt, Rem, And, Or, Xor, LogicalAnd, LogicalOr, Not, Complement,
    Shl, Shr, Eql, Neq, Lss, Leq, Gtr, Geq,
};

class Constant {
public:
    Constant() = default;  // unknown: "no constant"

    static Constant MakeBool(bool b);
    static Constant MakeInt64(std::int64_t v);
    static Constant MakeFloat64(double v);
    // The exact value of an integer or floating-point literal; unknown when the
    // text is not a valid literal (or its exponent is absurdly large).
    static Constant MakeFromLiteral(std::string_view text, bool isFloat);

    ConstKind Kind() const { return kind; }
    bool IsKnown() const { return kind != ConstKind::Unknown; }

    bool BoolVal() const { return b; }
    // The value as a signed 64-bit integer and whether that is exact.
    std::pair<std::int64_t, bool> Int64Val() const;
    // The nearest double (0 for bools and unknown).
    double Float64Val() const;
    // True when the value is an integral number (of int or float kind).
    bool IsIntegral() const;
    int Sign() const;

    std::string String() const;

    friend Constant ToInt(const Constant& c);
    friend Constant ToFloat(const Constant& c);
    friend Constant UnaryOp(ConstOp op, const Constant& c);
    friend Constant BinaryOp(const Constant& x, ConstOp op, const Constant& y);
    friend Constant Shift(const Constant& x, ConstOp op, std::uint64_t count);
    friend std::optional<bool> Compare(const Constant& x, ConstOp op, const Constant& y);
    friend bool operator==(const Constant& a, const Constant& b);

    struct Num;  // defined in constant.cpp
    Constant(ConstKind k, std::shared_ptr<const Num> n) : kind(k), num(std::move(n)) {}

private:
    ConstKind kind = ConstKind::Unknown;
    bool b = false;
    std::shared_ptr<const Num> num;
};

// The same value as an int when it is integral; unknown otherwise.
Constant ToInt(const Constant& c);
// The same number of float kind; unknown for bools.
Constant ToFloat(const Constant& c);
// +, -, !, ^ (complement of an unlimited-precision integer); unknown when
// the operator does not suit the kind.
Constant UnaryOp(ConstOp op, const Constant& c);
// Both operands of one kind (int with float promotes to float). Quo of two
// ints is an exact rational; QuoInt truncates towards zero. Unknown for a
// division by zero or an operator that does not suit the kinds.
Constant BinaryOp(const Constant& x, ConstOp op, const Constant& y);
// Shift of an int; unknown for other kinds or counts past a sane limit.
Constant Shift(const Constant& x, ConstOp op, std::uint64_t count);
// Comparison; nothing when the operands cannot be compared.
std::optional<bool> Compare(const Constant& x, ConstOp op, const Constant& y);

}  // namespace drovik::shaderir
