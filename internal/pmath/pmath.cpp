// Every function works in double-double arithmetic (a value as the unevaluated
// sum of two doubles, about 106 bits) and rounds once at the end. Only
// addition, subtraction, multiplication, division and the square root are
// used, all exactly rounded by IEEE 754 on every platform; the build keeps
// the compiler from fusing or reordering them (-ffp-contract=off, no fast
// maths). Speed is a secondary concern: these run a few thousand times a
// tick at most. Atan2, which every tower calls every tick, first tries a
// plain double path that declines unless it can vouch for the same bits.

#include "internal/pmath/pmath.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "internal/pmath/constants.hpp"
#include "internal/pmath/pmath_detail.hpp"

namespace hw::pmath {

namespace {

using detail::DD;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- double-double arithmetic

[[gnu::always_inline]] inline DD twoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// |a| >= |b|.
[[gnu::always_inline]] inline DD fastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

[[gnu::always_inline]] inline void split(double a, double& hi, double& lo) {
    const double t = 134217729.0 * a;  // 2^27 + 1
    hi = t - (t - a);
    lo = a - hi;
}

[[gnu::always_inline]] inline DD twoProd(double a, double b) {
    const double p = a * b;
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

[[gnu::always_inline]] inline DD add(DD a, DD b) {
    DD s = twoSum(a.hi, b.hi);
    const DD t = twoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = fastTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return fastTwoSum(s.hi, s.lo);
}

[[gnu::always_inline]] inline DD add(DD a, double b) {
    DD s = twoSum(a.hi, b);
    s.lo += a.lo;
    return fastTwoSum(s.hi, s.lo);
}

[[gnu::always_inline]] inline DD neg(DD a) { return {-a.hi, -a.lo}; }
DD sub(DD a, DD b) { return add(a, neg(b)); }

DD mul(DD a, DD b) {
    DD p = twoProd(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return fastTwoSum(p.hi, p.lo);
}

DD mul(DD a, double b) {
    DD p = twoProd(a.hi, b);
    p.lo += a.lo * b;
    return fastTwoSum(p.hi, p.lo);
}

DD div(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    DD r = sub(a, mul(b, q1));
    const double q2 = r.hi / b.hi;
    r = sub(r, mul(b, q2));
    const double q3 = r.hi / b.hi;
    return add(fastTwoSum(q1, q2), q3);
}

DD sqrtDD(DD a) {
    const double s = Sqrt(a.hi);
    if (s == 0) return {0, 0};
    const DD r = sub(a, twoProd(s, s));
    return fastTwoSum(s, r.hi / (2 * s));
}

// A normalised double-double's high part is its value rounded to nearest.
double rounded(DD a) { return a.hi; }

// c(0) + c(1) x + ... + c(n) x^n by Horner's rule.
template <typename Coef>
DD horner(DD x, int n, Coef c) {
    DD p = c(n);
    for (int i = n - 1; i >= 0; --i) p = add(mul(p, x), c(i));
    return p;
}

// ---- exact helpers on the representation

bool isNaN(double x) { return x != x; }
bool isInf(double x) { return x == kInf || x == -kInf; }
bool signBit(double x) { return (std::bit_cast<std::uint64_t>(x) >> 63) != 0; }
double copySign(double mag, double sgn) {
    const std::uint64_t m = std::bit_cast<std::uint64_t>(mag) & ~(std::uint64_t{1} << 63);
    return std::bit_cast<double>(m | (std::bit_cast<std::uint64_t>(sgn) & (std::uint64_t{1} << 63)));
}
double absOf(double x) { return copySign(x, 1.0); }

// 2^n for n in [-1022, 1023].
double pow2(int n) { return std::bit_cast<double>(static_cast<std::uint64_t>(n + 1023) << 52); }

// x · 2^n, with one rounding at most (the final multiplication).
double scale(double x, int n) {
    while (n > 1023) x *= pow2(1023), n -= 1023;
    while (n < -1022) x *= pow2(-600), n += 600;
    return x * pow2(n);
}

// The exponent e with 2^e <= |x| < 2^(e+1); x finite and not zero.
int exponentOf(double x) {
    const int biased = static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7ff);
    if (biased != 0) return biased - 1023;
    return exponentOf(x * 0x1p54) - 54;
}

// The nearest integer (ties to even) of |v| < 2^51.
double nearest(double v) {
    const double c = 0x1.8p52;
    return (v + c) - c;
}

// ---- logarithm and exponential

constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;

// log(x) for finite x > 0.
DD logDD(double x) {
    int e = exponentOf(x);
    double m = scale(x, -e);  // [1, 2), exact
    if (m > kSqrt2) m *= 0.5, ++e;
    // log(m) = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172. m - 1 is
    // exact for m in [1/2, 2].
    const DD s = div({m - 1, 0}, twoSum(m, 1));
    const DD s2 = mul(s, s);
    constexpr int kTerms = 15;  // s^30/31 < 2^-150
    const DD p = horner(s2, kTerms, [](int n) { return detail::kInvOdd[n]; });
    const DD lm = mul(mul(p, s), 2.0);
    return add(mul(detail::kLn2DD, static_cast<double>(e)), lm);
}

// exp(t) as a double-double and a power of two: the value is r · 2^k.
// |t.hi| < 746.
DD expDD(DD t, int& k) {
    const double n = nearest(t.hi * detail::kInvLn2);
    k = static_cast<int>(n);
    // t - n ln2 with ln2 in three parts; n · part is exact for the first
    // two, and t.hi - n · part0 is exact as the two lie close together.
    DD r = twoSum(t.hi - n * detail::kLn2Parts[0], t.lo);
    r = add(r, -(n * detail::kLn2Parts[1]));
    r = add(r, -(n * detail::kLn2Parts[2]));
    // exp(r) = exp(r / 16)^16, |r / 16| < 0.022.
    const DD q = {r.hi / 16, r.lo / 16};
    constexpr int kTerms = 14;  // 0.022^15 / 15! < 2^-130
    DD p = horner(q, kTerms, [](int n) { return detail::kInvFactorial[n]; });
    for (int i = 0; i < 4; ++i) p = mul(p, p);
    return p;
}

// Above this exp overflows; below the other it is under half the least
// subnormal.
constexpr double kExpMax = 0x1.62e42fefa39efp+9;   // ln(largest double)
constexpr double kExpMin = -0x1.74910d52d3052p+9;  // ln(2^-1075)

double expOf(DD t) {
    if (t.hi > kExpMax) return kInf;
    if (t.hi < kExpMin) return 0;
    int k = 0;
    const DD r = expDD(t, k);
    return scale(rounded(r), k);
}

// ---- circular functions

// |x| = n π/2 + r with |r| <= about π/4; returns n mod 4. x >= 0 finite.
int reduceHalfPi(double x, DD& r) {
    if (x <= detail::kQuarterPiDD.hi) {
        r = {x, 0};
        return 0;
    }
    if (x < 786432.0) {
        // n < 2^20, so n times each 33-bit part of π/2 is exact.
        const double n = nearest(x * detail::kTwoOverPi);
        const double* p = detail::kHalfPiParts;
        DD t = twoSum(x - n * p[0], -(n * p[1]));
        t = add(t, -(n * p[2]));
        r = add(t, -(n * p[3]));
        return static_cast<int>(static_cast<std::int64_t>(n) & 3);
    }
    // Large arguments: x = M 2^E exactly; multiply M by the 192 bits of 2/π
    // that matter (earlier bits give multiples of 4, later ones less than
    // 2^-130) in integer arithmetic.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const std::uint64_t M = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int E = static_cast<int>((bits >> 52) & 0x7ff) - 1075;
    // Bit i after the binary point of 2/π lies at index i + 63 of the table.
    const int start = E + 62;  // bit i = E - 1 carries weight 2 in the product
    const int limb = start / 64, off = start % 64;
    auto word = [&](int k) {
        const std::uint64_t a = detail::kTwoOverPiBits[limb + k];
        const std::uint64_t b = detail::kTwoOverPiBits[limb + k + 1];
        return off == 0 ? a : (a << off) | (b >> (64 - off));
    };
    const std::uint64_t w2 = word(0), w1 = word(1), w0 = word(2);
    using u128 = unsigned __int128;
    const u128 a0 = static_cast<u128>(M) * w0, a1 = static_cast<u128>(M) * w1, a2 = static_cast<u128>(M) * w2;
    const std::uint64_t p0 = static_cast<std::uint64_t>(a0);
    u128 t = static_cast<u128>(static_cast<std::uint64_t>(a1)) + static_cast<std::uint64_t>(a0 >> 64);
    const std::uint64_t p1 = static_cast<std::uint64_t>(t);
    t = static_cast<u128>(static_cast<std::uint64_t>(a2)) + static_cast<std::uint64_t>(a1 >> 64) +
        static_cast<std::uint64_t>(t >> 64);
    const std::uint64_t p2 = static_cast<std::uint64_t>(t);
    // The product is P · 2^-190: bits 190 and 191 are the quadrant, the
    // 190 below the fraction.
    int q = static_cast<int>(p2 >> 62);
    std::uint64_t f2 = p2 & ((std::uint64_t{1} << 62) - 1), f1 = p1, f0 = p0;
    bool negative = false;
    if (f2 >> 61) {  // fraction >= 1/2: round the quadrant up, take 1 - fraction
        q = (q + 1) & 3;
        negative = true;
        f0 = ~f0, f1 = ~f1, f2 = ~f2 & ((std::uint64_t{1} << 62) - 1);
        if (++f0 == 0 && ++f1 == 0) ++f2;
    }
    // Normalise the 190-bit fraction to its leading one and take 106 bits.
    std::uint64_t c[3] = {f0, f1, f2};  // least significant first
    int L = -1;                          // the leading one's bit index
    for (int i = 2; i >= 0 && L < 0; --i) {
        if (c[i]) L = 64 * i + 63 - std::countl_zero(c[i]);
    }
    if (L < 0) {
        r = {0, 0};
        return q;
    }
    const int sh = 191 - L;  // move the leading one to bit 191
    std::uint64_t n[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const int dst = i + sh / 64;
        if (dst < 3) {
            n[dst] |= sh % 64 ? c[i] << (sh % 64) : c[i];
            if (sh % 64 && dst + 1 < 3) n[dst + 1] |= c[i] >> (64 - sh % 64);
        }
    }
    const std::uint64_t top53 = n[2] >> 11;
    const std::uint64_t next53 = ((n[2] & 0x7ff) << 42) | (n[1] >> 22);
    const int leadWeight = L - 190;  // the leading one is worth 2^leadWeight
    const double hi = scale(static_cast<double>(top53), leadWeight - 52);
    const double lo = scale(static_cast<double>(next53), leadWeight - 105);
    DD frac = fastTwoSum(hi, lo);
    if (negative) frac = neg(frac);
    r = mul(frac, detail::kHalfPiDD);
    return q;
}

// sin(r) and cos(r) for |r| <= about π/4.
DD sinKernel(DD r) {
    const DD r2 = mul(r, r);
    constexpr int kTerms = 12;  // r^25/25! < 2^-120
    auto coef = [](int n) {     // (-1)^n / (2n+1)!
        const DD c = detail::kInvFactorial[2 * n + 1];
        return n % 2 ? neg(c) : c;
    };
    return mul(horner(r2, kTerms, coef), r);
}

DD cosKernel(DD r) {
    const DD r2 = mul(r, r);
    constexpr int kTerms = 12;
    auto coef = [](int n) {  // (-1)^n / (2n)!
        const DD c = detail::kInvFactorial[2 * n];
        return n % 2 ? neg(c) : c;
    };
    return horner(r2, kTerms, coef);
}

// atan(t) for t in [0, 1].
DD atanDD(DD t) {
    // atan(t) = 2 atan(t / (1 + sqrt(1 + t²))), three times: t <= tan(π/32).
    for (int i = 0; i < 3; ++i) t = div(t, add(sqrtDD(add(mul(t, t), 1.0)), 1.0));
    const DD t2 = mul(t, t);
    constexpr int kTerms = 16;  // 0.0097^17 / 33 < 2^-120
    auto coef = [](int n) { return n % 2 ? neg(detail::kInvOdd[n]) : detail::kInvOdd[n]; };
    return mul(mul(horner(t2, kTerms, coef), t), 8.0);
}

// atan(a / b) in [0, π/4] for finite 0 < a <= b.
DD atanRatio(double a, double b) {
    const int ea = exponentOf(a), eb = exponentOf(b);
    if (eb - ea > 60) return {a / b, 0};  // atan(t) = t (1 - t²/3 ...), t < 2^-59
    return atanDD(div({scale(a, -eb), 0}, {scale(b, -eb), 0}));
}

// ---- the fast path of atan2

// Atan2's result before its sign, by the double-double path alone, for
// finite, non-zero ax = |x| and ay = |y|.
DD atan2Magnitude(double ay, double ax, bool xNeg) {
    const bool steep = ay > ax;
    DD th = steep ? atanRatio(ax, ay) : atanRatio(ay, ax);
    if (steep) th = sub(detail::kHalfPiDD, th);
    if (xNeg) th = sub(detail::kPiDD, th);
    return th;
}

// The same angle θ in plain doubles as hi + lo. The ratio t = a/b is split as
// atan t = atan c + atan u, c = i/64 the nearest, u = (a - cb)/(b + ca), so
// |u| <= 2^-7. a - cb and b + ca come out within 2^-105 b (exact products,
// exact sums, one rounding in the low parts), u to 2^-100 by a division
// with one correction. atan u = u - u³/3 + u⁵/5 - u⁷/7 + u⁹/9: the first
// term left out is below 2^-73 u; the tail past u is below 2^-15.5 u and
// computed to 8 roundings, 2^-50, so within 2^-65.5 u. With |u| < 1.01 θ and
// atan c to 2^-106, the sum is within 2^-65 θ; the step to π/2 ± θ or
// π - θ loses 2^-104 more and only makes the result larger. So
// |hi + lo - θ| < 2^-64 θ.
//
// The double-double path is within 2^-95 θ (about 106 bits, a few dozen
// operations). Where hi + lo lies more than 2^-62 θ inside the interval
// that rounds to hi, both θ and the double-double value do, and the latter
// rounds to hi too: the same bits. Else (one call in a few hundred) this
// returns false and the caller takes the double-double path. Tiny ratios,
// subnormal and huge operands take it as well.
bool atan2Estimate(double ay, double ax, bool xNeg, DD& out) {
    const bool steep = ay > ax;
    const double a = steep ? ax : ay, b = steep ? ay : ax;
    const int ea = exponentOf(a), eb = exponentOf(b);
    if (eb < -1022 || eb > 1022 || eb - ea > 60) return false;
    const double s = pow2(-eb);
    const double na = a * s, nb = b * s;  // exact: nb in [1, 2), na in [2^-61, nb]
    const int i = static_cast<int>(na / nb * 64 + 0.5);
    const double c = i * (1.0 / 64);
    const DD cb = twoProd(c, nb), ca = twoProd(c, na);
    const DD n0 = twoSum(na, -cb.hi), d0 = twoSum(nb, ca.hi);
    const DD num = {n0.hi, n0.lo - cb.lo}, den = {d0.hi, d0.lo + ca.lo};
    const double u = num.hi / den.hi;
    const DD m = twoProd(u, den.hi);
    const double ul = ((((num.hi - m.hi) - m.lo) + num.lo) - u * den.lo) / den.hi;
    const double u2 = u * u;
    const DD* k = detail::kInvOdd;  // 1/(2n+1)
    const double tail = u * (u2 * (-k[1].hi + u2 * (k[2].hi + u2 * (-k[3].hi + u2 * k[4].hi))));
    const DD at = detail::kAtan64ths[i];
    DD th = twoSum(at.hi, u);
    th = fastTwoSum(th.hi, th.lo + (at.lo + (ul + tail)));
    // π/2 - θ, π - θ, or π - (π/2 - θ) = π/2 + θ, in one addition.
    if (steep != xNeg) th = neg(th);
    if (steep || xNeg) th = add(steep ? detail::kHalfPiDD : detail::kPiDD, th);
    // th.hi is normal and positive; p = 2^e <= th.hi < 2^(e+1), and the
    // rounding interval reaches half an ulp each way, a quarter below a power
    // of two.
    const double p = std::bit_cast<double>(std::bit_cast<std::uint64_t>(th.hi) & (std::uint64_t{0x7ff} << 52));
    const double room = th.lo < 0 && th.hi == p ? p * (0x1p-54 - 0x1p-61) : p * (0x1p-53 - 0x1p-61);
    if (!(absOf(th.lo) < room)) return false;
    out = th;
    return true;
}

}  // namespace

void SinCos(double x, double& s, double& c) {
    if (isNaN(x) || isInf(x)) {
        s = c = isNaN(x) ? x + x : kNaN;
        return;
    }
    const double ax = absOf(x);
    if (ax < 0x1p-27) {
        // sin x = x - x³/6 and cos x = 1 - x²/2 round to these.
        s = x;
        c = 1.0;
        return;
    }
    DD r;
    const int q = reduceHalfPi(ax, r);
    const DD sr = sinKernel(r), cr = cosKernel(r);
    DD sv, cv;
    switch (q) {
    case 0: sv = sr, cv = cr; break;
    case 1: sv = cr, cv = neg(sr); break;
    case 2: sv = neg(sr), cv = neg(cr); break;
    default: sv = neg(cr), cv = sr; break;
    }
    s = signBit(x) ? -rounded(sv) : rounded(sv);
    c = rounded(cv);
}

double Sin(double x) {
    double s, c;
    SinCos(x, s, c);
    return s;
}

double Cos(double x) {
    double s, c;
    SinCos(x, s, c);
    return c;
}

double Atan(double x) {
    if (isNaN(x)) return x + x;
    return Atan2(x, 1.0);
}

namespace {

double atan2Of(double y, double x, bool fast) {
    if (isNaN(x) || isNaN(y)) return x + y;
    const bool xNeg = signBit(x);
    if (y == 0) return xNeg ? copySign(rounded(detail::kPiDD), y) : y;
    if (x == 0) return copySign(rounded(detail::kHalfPiDD), y);
    const double ax = absOf(x), ay = absOf(y);
    if (isInf(ax) || isInf(ay)) {
        double v;
        if (isInf(ax) && isInf(ay)) {
            v = xNeg ? rounded(add(detail::kHalfPiDD, detail::kQuarterPiDD)) : rounded(detail::kQuarterPiDD);
        } else if (isInf(ay)) {
            v = rounded(detail::kHalfPiDD);
        } else {
            v = xNeg ? rounded(detail::kPiDD) : 0.0;
        }
        return copySign(v, y);
    }
    DD th;
    if (!fast || !atan2Estimate(ay, ax, xNeg, th)) th = atan2Magnitude(ay, ax, xNeg);
    return copySign(rounded(th), y);
}

}  // namespace

double Atan2(double y, double x) { return atan2Of(y, x, true); }

double detail::Atan2DoubleDouble(double y, double x) { return atan2Of(y, x, false); }

bool detail::Atan2Estimate(double y, double x, DD& fast, DD& reference) {
    if (isNaN(x) || isNaN(y) || isInf(x) || isInf(y) || x == 0 || y == 0) return false;
    const double ay = absOf(y), ax = absOf(x);
    if (!atan2Estimate(ay, ax, signBit(x), fast)) return false;
    reference = atan2Magnitude(ay, ax, signBit(x));
    return true;
}

double Hypot(double x, double y) {
    if (isInf(x) || isInf(y)) return kInf;
    if (isNaN(x) || isNaN(y)) return x + y;
    double a = absOf(x), b = absOf(y);
    if (a < b) std::swap(a, b);
    if (b == 0) return a;
    const int ea = exponentOf(a), eb = exponentOf(b);
    if (ea - eb > 60) return a;  // b² is below half an ulp of a²
    const double sa = scale(a, -ea), sb = scale(b, -ea);
    const DD sum = add(twoProd(sa, sa), twoProd(sb, sb));
    return scale(rounded(sqrtDD(sum)), ea);
}

double Exp(double x) {
    if (isNaN(x)) return x + x;
    if (absOf(x) < 0x1p-54) return 1.0 + x;
    return expOf({x, 0});
}

double Log(double x) {
    if (isNaN(x)) return x + x;
    if (x < 0) return kNaN;
    if (x == 0) return -kInf;
    if (x == kInf) return x;
    if (x == 1) return 0;
    return rounded(logDD(x));
}

namespace {

// 0 not an integer, 1 an even integer, 2 an odd integer; y finite.
int integerKind(double y) {
    if (y == 0) return 1;
    const std::uint64_t b = std::bit_cast<std::uint64_t>(y);
    const int e = static_cast<int>((b >> 52) & 0x7ff) - 1023;
    if (e < 0) return 0;
    if (e > 52) return 1;
    const std::uint64_t mant = (b & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int fracBits = 52 - e;
    if (fracBits > 0 && (mant & ((std::uint64_t{1} << fracBits) - 1)) != 0) return 0;
    return ((mant >> fracBits) & 1) ? 2 : 1;
}

}  // namespace

double Pow(double x, double y) {
    if (y == 0 || x == 1) return 1.0;
    if (isNaN(x) || isNaN(y)) return x + y;
    const double ax = absOf(x);
    if (isInf(y)) {
        if (ax == 1) return 1.0;
        return (ax > 1) == (y > 0) ? kInf : 0.0;
    }
    const int kind = integerKind(y);
    const bool oddY = kind == 2;
    if (x == 0) {
        if (y < 0) return oddY ? copySign(kInf, x) : kInf;
        return oddY ? x : 0.0;
    }
    if (isInf(x)) {
        const double v = y < 0 ? 0.0 : kInf;
        return signBit(x) && oddY ? -v : v;
    }
    if (x < 0 && kind == 0) return kNaN;
    const DD t = mul(logDD(ax), y);
    const double v = expOf(t);
    return x < 0 && oddY ? -v : v;
}

double PowInt(double x, int n) {
    if (n == 0) return 1.0;
    unsigned m = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    double r;
    if (m <= 64) {
        r = x;
        for (unsigned i = 1; i < m; ++i) r *= x;
    } else {
        r = 1.0;
        double b = x;
        while (m) {
            if (m & 1) r *= b;
            b *= b;
            m >>= 1;
        }
    }
    return n < 0 ? 1.0 / r : r;
}

}  // namespace hw::pmath
