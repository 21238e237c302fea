/*
 * Folds constants exactly: literals are parsed into big integers or rationals, and the operators
 * build new values from them without rounding. A numeric Constant pairs a kind tag with a shared
 * pointer to an immutable Num, so copies are cheap and no operation changes its operands. Failure
 * takes one form: a Constant of unknown kind, or nullopt from Compare, and the folding operators
 * turn an unknown operand into an unknown result instead of throwing. Rounding happens only on the
 * way out, in Float64Val and String.
 */
#include "fork/drovik/internal/shaderir/constant.hpp"

#include <boost/multiprecision/cpp_int.hpp>

#include <cmath>
#include <charconv>
#include <limits>

namespace drovik::shaderir {

namespace mp = boost::multiprecision;

// The kind of the owning Constant says which member counts: i for Int, r for Float. The other one
// stays zero and must not be read, which is why mixed operands go through asRational.
struct Constant::Num {
    mp::cpp_int i;
    mp::cpp_rational r;
};

namespace {

// Literal exponents and shift counts beyond these would only burn memory;
// no shader needs them.
constexpr long kMaxExponent = 4000;
// The limit is inclusive: Shift still accepts a count of exactly 4096.
constexpr std::uint64_t kMaxShift = 4096;

// Needs e >= 0, since a negative e would skip the loop and give 1. For negative powers parseFloat
// divides by pow10(-e).
mp::cpp_rational pow10(long e) {
    mp::cpp_int p = 1;
    for (long k = 0; k < e; ++k) p *= 10;
    return mp::cpp_rational(p);
}

// Needs e >= 0 as well, because the cast to unsigned would turn a negative exponent into a huge
// shift.
mp::cpp_rational pow2(long e) {
    mp::cpp_int p = 1;
    p <<= static_cast<unsigned>(e);
    return mp::cpp_rational(p);
}

// The 99 for a character that is no digit is above every base in use, so the callers' single test
// d >= base rejects both foreign characters and digits too large for the base.
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// The prefix picks the base, and a bare leading zero also means octal: "017" gives 15 and "08"
// fails on the 8. A lone "0" is too short for a prefix and is read as decimal. Signs are not
// accepted here.
bool parseInt(std::string_view s, mp::cpp_int& out) {
    int base = 10;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) base = 16, s.remove_prefix(2);
    else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'o' || s[1] == 'O')) base = 8, s.remove_prefix(2);
    else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'b' || s[1] == 'B')) base = 2, s.remove_prefix(2);
    else if (s.size() >= 2 && s[0] == '0') base = 8, s.remove_prefix(1);
    // Catches a prefix with no digits after it, such as "0x".
    if (s.empty()) return false;
    out = 0;
    for (char c : s) {
        int d = digitValue(c);
        if (d >= base) return false;
        out = out * base + d;
    }
    return true;
}

// Reads an optionally signed decimal exponent. On failure e may hold a partial value, so callers
// must look at the result first.
bool parseExponent(std::string_view s, long& e) {
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) neg = s[0] == '-', s.remove_prefix(1);
    if (s.empty()) return false;
    e = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        e = e * 10 + (c - '0');
        // Checked after each digit, so e stays small enough not to overflow however long the text
        // is.
        if (e > kMaxExponent) return false;
    }
    if (neg) e = -e;
    return true;
}

// Reads the digits as one integer, ignoring the dot, then scales by the exponent less the number
// of fraction digits. For "1.25e1" that is 125 with e10 = 1 - 2 = -1, so 125/10, held exactly as
// 25/2.
bool parseFloat(std::string_view s, mp::cpp_rational& out) {
    bool hex = s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    if (hex) s.remove_prefix(2);
    int base = hex ? 16 : 10;
    // Hexadecimal floats mark the exponent with p, because e is one of their digits.
    auto ep = s.find_first_of(std::string_view(hex ? "pP" : "eE"));
    std::string_view mant = s.substr(0, ep);
    long exp = 0;
    if (ep != std::string_view::npos) {
        if (!parseExponent(s.substr(ep + 1), exp)) return false;
    } else if (hex) {
        return false;  // a hexadecimal float needs its binary exponent
    }
    mp::cpp_int digits = 0;
    long fracDigits = 0;
    bool seenDot = false, any = false;
    for (char c : mant) {
        if (c == '.') {
            if (seenDot) return false;
            seenDot = true;
            continue;
        }
        int d = digitValue(c);
        if (d >= base) return false;
        digits = digits * base + d;
        any = true;
        if (seenDot) ++fracDigits;
    }
    // Refuses a mantissa without digits, such as "." or the empty one in "e5".
    if (!any) return false;
    mp::cpp_rational v(digits);
    if (hex) {
        // The exponent counts powers of two and a hexadecimal digit is worth four of them:
        // "0x1.8p1" gives digits 24 and e2 = 1 - 4 = -3, so 24/8 = 3.
        long e2 = exp - 4 * fracDigits;
        if (e2 > kMaxExponent * 4 || e2 < -kMaxExponent * 4) return false;
        v = e2 >= 0 ? v * pow2(e2) : v / pow2(-e2);
    } else {
        long e10 = exp - fracDigits;
        // The fraction digits move the exponent, so the limit is tested again: "1.5e-4000" passes
        // parseExponent but arrives here as -4001 and is refused.
        if (e10 > kMaxExponent || e10 < -kMaxExponent) return false;
        v = e10 >= 0 ? v * pow10(e10) : v / pow10(-e10);
    }
    out = v;
    return true;
}

mp::cpp_rational asRational(const Constant& c, const Constant::Num& n) {
    return c.Kind() == ConstKind::Int ? mp::cpp_rational(n.i) : n.r;
}

// Rounds towards minus infinity, as an arithmetic shift does. A negative v is mirrored to -v - 1,
// shifted and mirrored back: -5 by 1 goes 4, 2, -3.
mp::cpp_int floorShiftRight(const mp::cpp_int& v, std::uint64_t count) {
    if (v >= 0) return v >> static_cast<unsigned>(count);
    mp::cpp_int m = -v - 1;
    m >>= static_cast<unsigned>(count);
    return -m - 1;
}

}  // namespace

static Constant intConst(mp::cpp_int v) {
    auto n = std::make_shared<Constant::Num>();
    n->i = std::move(v);
    return Constant(ConstKind::Int, std::move(n));
}

static Constant floatConst(mp::cpp_rational v) {
    auto n = std::make_shared<Constant::Num>();
    n->r = std::move(v);
    return Constant(ConstKind::Float, std::move(n));
}

Constant Constant::MakeBool(bool v) {
    Constant c;
    c.kind = ConstKind::Bool;
    c.b = v;
    return c;
}

Constant Constant::MakeInt64(std::int64_t v) { return intConst(mp::cpp_int(v)); }

// Takes the exact binary value of the double, so 0.1 passed here differs from the literal "0.1",
// which is exactly 1/10.
Constant Constant::MakeFloat64(double v) {
    // Infinities and NaN have no rational value.
    if (!std::isfinite(v)) return {};
    return floatConst(mp::cpp_rational(v));
}

Constant Constant::MakeFromLiteral(std::string_view text, bool isFloat) {
    if (text.size() > 1000) return {};  // digit parsing is quadratic; no real literal is this long
    std::string s;
    // Digit separators are dropped before parsing, so "1_000" reads as 1000.
    for (char ch : text) {
        if (ch != '_') s.push_back(ch);
    }
    if (isFloat) {
        mp::cpp_rational r;
        if (!parseFloat(s, r)) return {};
        return floatConst(std::move(r));
    }
    mp::cpp_int i;
    if (!parseInt(s, i)) return {};
    return intConst(std::move(i));
}

// Goes through ToInt, so a float such as 3.0 gives {3, true}, while 2.5, a bool or an unknown
// gives {0, false}.
std::pair<std::int64_t, bool> Constant::Int64Val() const {
    Constant c = ToInt(*this);
    if (c.kind != ConstKind::Int) return {0, false};
    const auto& i = c.num->i;
    // The range must be tested on the big integer, before the cast narrows it.
    if (i > std::numeric_limits<std::int64_t>::max() || i < std::numeric_limits<std::int64_t>::min()) {
        return {0, false};
    }
    return {static_cast<std::int64_t>(i), true};
}

double Constant::Float64Val() const {
    if (kind == ConstKind::Int) return num->i.convert_to<double>();
    if (kind == ConstKind::Float) return num->r.convert_to<double>();
    return 0;
}

bool Constant::IsIntegral() const {
    if (kind == ConstKind::Int) return true;
    // Rationals are kept in lowest terms, so 6/3 is stored as 2/1 and counts as integral.
    if (kind == ConstKind::Float) return mp::denominator(num->r) == 1;
    return false;
}

int Constant::Sign() const {
    if (kind == ConstKind::Int) return num->i.sign();
    if (kind == ConstKind::Float) return num->r.sign();
    return 0;
}

std::string Constant::String() const {
    switch (kind) {
    case ConstKind::Bool: return b ? "true" : "false";
    case ConstKind::Int: return num->i.str();
    case ConstKind::Float: {
        double d = num->r.convert_to<double>();
        char buf[64];
        // Writes the shortest text that reads back as the same double, without a terminating zero,
        // hence the string built from r.ptr.
        auto r = std::to_chars(buf, buf + sizeof buf, d);
        return std::string(buf, r.ptr);
    }
    default: return "unknown";
    }
}

Constant ToInt(const Constant& c) {
    if (c.kind == ConstKind::Int) return c;
    if (c.kind == ConstKind::Float && mp::denominator(c.num->r) == 1) return intConst(mp::numerator(c.num->r));
    return {};
}

Constant ToFloat(const Constant& c) {
    if (c.kind == ConstKind::Float) return c;
    if (c.kind == ConstKind::Int) return floatConst(mp::cpp_rational(c.num->i));
    return {};
}

Constant UnaryOp(ConstOp op, const Constant& c) {
    switch (op) {
    case ConstOp::Add:
        if (c.kind == ConstKind::Int || c.kind == ConstKind::Float) return c;
        return {};
    case ConstOp::Sub:
        if (c.kind == ConstKind::Int) return intConst(-c.num->i);
        if (c.kind == ConstKind::Float) return floatConst(-c.num->r);
        return {};
    case ConstOp::Not:
        if (c.kind == ConstKind::Bool) return Constant::MakeBool(!c.b);
        return {};
    case ConstOp::Complement:
    case ConstOp::Xor:
        // In two's complement of unlimited width the complement of n is -n - 1, so ^5 is -6.
        if (c.kind == ConstKind::Int) return intConst(-c.num->i - 1);
        return {};
    default: return {};
    }
}

// Bools combine only with bools, two ints stay integers except under Quo, and a pair with a float
// in it is worked out in rationals.
Constant BinaryOp(const Constant& x, ConstOp op, const Constant& y) {
    if (x.kind == ConstKind::Bool || y.kind == ConstKind::Bool) {
        if (x.kind != y.kind) return {};
        if (op == ConstOp::LogicalAnd) return Constant::MakeBool(x.b && y.b);
        if (op == ConstOp::LogicalOr) return Constant::MakeBool(x.b || y.b);
        return {};
    }
    bool xn = x.kind == ConstKind::Int || x.kind == ConstKind::Float;
    bool yn = y.kind == ConstKind::Int || y.kind == ConstKind::Float;
    if (!xn || !yn) return {};
    if (x.kind == ConstKind::Int && y.kind == ConstKind::Int) {
        const auto& a = x.num->i;
        const auto& b = y.num->i;
        switch (op) {
        case ConstOp::Add: return intConst(a + b);
        case ConstOp::Sub: return intConst(a - b);
        case ConstOp::Mul: return intConst(a * b);
        case ConstOp::Quo:
            if (b == 0) return {};
            // The result is of float kind even when it is integral, as for 4 / 2.
            return floatConst(mp::cpp_rational(a, b));
        case ConstOp::QuoInt:
            if (b == 0) return {};
            // Division truncates and the remainder takes the sign of a: -7 and 2 give -3 here and
            // -1 under Rem.
            return intConst(a / b);
        case ConstOp::Rem:
            if (b == 0) return {};
            return intConst(a % b);
        case ConstOp::And: return intConst(a & b);
        case ConstOp::Or: return intConst(a | b);
        case ConstOp::Xor: return intConst(a ^ b);
        default: return {};
        }
    }
    // At least one operand is a float from here on. Remainder and the bitwise operators have no
    // case below, so they give unknown even for 4.0.
    mp::cpp_rational a = asRational(x, *x.num);
    mp::cpp_rational b = asRational(y, *y.num);
    switch (op) {
    case ConstOp::Add: return floatConst(a + b);
    case ConstOp::Sub: return floatConst(a - b);
    case ConstOp::Mul: return floatConst(a * b);
    case ConstOp::Quo:
        if (b == 0) return {};
        return floatConst(a / b);
    default: return {};
    }
}

Constant Shift(const Constant& x, ConstOp op, std::uint64_t count) {
    // A float is refused even when integral, so a caller must apply ToInt first. Testing count
    // here also keeps the narrowing casts below from losing bits.
    if (x.kind != ConstKind::Int || count > kMaxShift) return {};
    if (op == ConstOp::Shl) return intConst(x.num->i << static_cast<unsigned>(count));
    if (op == ConstOp::Shr) return intConst(floorShiftRight(x.num->i, count));
    return {};
}

std::optional<bool> Compare(const Constant& x, ConstOp op, const Constant& y) {
    if (x.kind == ConstKind::Bool || y.kind == ConstKind::Bool) {
        if (x.kind != y.kind) return std::nullopt;
        if (op == ConstOp::Eql) return x.b == y.b;
        if (op == ConstOp::Neq) return x.b != y.b;
        return std::nullopt;
    }
    bool xn = x.kind == ConstKind::Int || x.kind == ConstKind::Float;
    bool yn = y.kind == ConstKind::Int || y.kind == ConstKind::Float;
    if (!xn || !yn) return std::nullopt;
    // Both sides become rationals, so int 1 equals float 1.0 here, whereas operator== calls them
    // different because their kinds differ.
    mp::cpp_rational a = asRational(x, *x.num);
    mp::cpp_rational b = asRational(y, *y.num);
    switch (op) {
    case ConstOp::Eql: return a == b;
    case ConstOp::Neq: return a != b;
    case ConstOp::Lss: return a < b;
    case ConstOp::Leq: return a <= b;
    case ConstOp::Gtr: return a > b;
    case ConstOp::Geq: return a >= b;
    default: return std::nullopt;
    }
}

// Structural equality: kind and value must both match, and two unknowns are equal.
bool operator==(const Constant& a, const Constant& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case ConstKind::Unknown: return true;
    case ConstKind::Bool: return a.b == b.b;
    case ConstKind::Int: return a.num->i == b.num->i;
    case ConstKind::Float: return a.num->r == b.num->r;
    default: return false;
    }
}

}  // namespace drovik::shaderir
