/*
 * Holds the portable maths functions to fixed results in three ways. Tables of known inputs,
 * reached by function name through call, pin the exact bits and the special values, and a running
 * digest pins the square root. Random inputs are measured against the long double library, after a
 * check that this library is accurate enough to judge by. Atan2 gets its own tests, which draw
 * inputs from shared families and compare its fast path with the double-double path, first in the
 * returned bits and then in the unrounded estimates.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "internal/pmath/pmath.hpp"
#include "internal/pmath/pmath_detail.hpp"

namespace hw::pmath {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN compares unequal to everything, itself included, so the tests below look for it with isnan
// rather than with EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Runs the function a table row names, so that one table can mix functions of one and two
// arguments; the former ignore y. For Atan2 the first argument is the ordinate, so its rows read
// (y, x). PowInt gets y cut to an int, as in 0x1.88p+5, which is 49. An unknown name fails the
// test and then returns 0, so a misspelt row can't pass unnoticed.
double call(const std::string& f, double x, double y) {
    if (f == "Sin") return Sin(x);
    if (f == "Cos") return Cos(x);
    if (f == "Atan") return Atan(x);
    if (f == "Atan2") return Atan2(x, y);
    if (f == "Hypot") return Hypot(x, y);
    if (f == "Exp") return Exp(x);
    if (f == "Log") return Log(x);
    if (f == "Pow") return Pow(x, y);
    if (f == "PowInt") return PowInt(x, static_cast<int>(y));
    ADD_FAILURE() << "no function " << f;
    return 0;
}

// The bits every platform must produce. A change here changes every replay.
TEST(PortableMaths, SameBitsEverywhere) {
    struct Case {
        const char* f;
        double x, y;
        // The expected result as raw bits, which leaves no room for a decimal constant to be
        // rounded on the way in.
        std::uint64_t bits;
    };
    // Inputs are hexadecimal so that each is exactly the double meant. Near neighbours are
    // deliberate evidence of different methods: Pow and PowInt of 1.3 to the third end in fa and
    // fb, one unit apart, because one rounds the true power and the other rounds after each
    // multiplication. Sine at the double nearest π gives about 1.2e-16, not zero, since that
    // double falls short of π by as much.
    const Case cases[] = {
        {"Sin", 0x1p+0, 0x0p+0, 0x3feaed548f090ceeull},
        {"Sin", 0x1p-1, 0x0p+0, 0x3fdeaee8744b05f0ull},
        {"Sin", -0x1.4p+1, 0x0p+0, 0xbfe326af0dcfcab1ull},
        {"Sin", 0x1.921fb54442d18p+1, 0x0p+0, 0x3ca1a62633145c07ull},
        {"Sin", 0x1.9p+6, 0x0p+0, 0xbfe03425b78c4db8ull},
        {"Sin", 0x1.e848p+19, 0x0p+0, 0xbfd6664b2568d867ull},
        {"Sin", 0x1.0f0cf064dd592p+73, 0x0p+0, 0xbfeb453ab76bf397ull},
        {"Sin", 0x1.921fb54442d18p+0, 0x0p+0, 0x3ff0000000000000ull},
        {"Cos", 0x1p+0, 0x0p+0, 0x3fe14a280fb5068cull},
        {"Cos", 0x1.921fb54442d18p-1, 0x0p+0, 0x3fe6a09e667f3bcdull},
        {"Cos", -0x1p+2, 0x0p+0, 0xbfe4eaa606db24c1ull},
        {"Cos", 0x1.921fb54442d18p+0, 0x0p+0, 0x3c91a62633145c07ull},
        {"Cos", 0x1.81cd6c8b43958p+13, 0x0p+0, 0x3fe6b94c3bbe24b8ull},
        {"Cos", 0x1.7e43c8800759cp+996, 0x0p+0, 0xbfe2699022adc4c1ull},
        {"Atan2", 0x1p+0, 0x1p+0, 0x3fe921fb54442d18ull},
        {"Atan2", 0x1.8p+1, -0x1p+2, 0x4003fc176b7a8560ull},
        {"Atan2", -0x1.0624dd2f1a9fcp-10, 0x1.f4p+7, 0xbed0c6f7a0b58b2bull},
        {"Atan2", -0x1.ep+2, -0x1p-2, 0xbff9aa76ecfd4070ull},
        {"Atan2", 0x1.ep+6, 0x1.18p+5, 0x3ff4978fa3269ee1ull},
        {"Atan2", 0x1.56e1fc2f8f359p-997, 0x1.7e43c8800759cp+996, 0x0000000000000000ull},
        {"Hypot", 0x1.8p+1, 0x1p+2, 0x4014000000000000ull},
        {"Hypot", 0x1.e2p+6, 0x1.0ap+5, 0x405f40353f4f9047ull},
        {"Hypot", 0x1.87e92154ef7acp-665, 0x1.25eed8ffb39c1p-663, 0x16835d5244b69495ull},
        {"Hypot", 0x1.7e43c8800759cp+996, 0x1.7e43c8800759cp+996, 0x7e40e4d50f99b211ull},
        {"Hypot", 0x1.999999999999ap-4, 0x1.999999999999ap-3, 0x3fcc9f25c5bfeddaull},
        {"Exp", 0x1.999999999999ap-5, 0x0p+0, 0x3ff0d201a422a433ull},
        {"Exp", 0x1p+0, 0x0p+0, 0x4005bf0a8b145769ull},
        {"Exp", -0x1p-1, 0x0p+0, 0x3fe368b2fc6f960aull},
        {"Exp", 0x1p-2, 0x0p+0, 0x3ff48b5e3c3e8186ull},
        {"Exp", 0x1.5ep+9, 0x0p+0, 0x7f0d945df4f8ec8eull},
        {"Exp", -0x1.624p+9, 0x0p+0, 0x000e6cf6d08897acull},
        {"Log", 0x1p+1, 0x0p+0, 0x3fe62e42fefa39efull},
        {"Log", 0x1.4p+3, 0x0p+0, 0x40026bb1bbb55516ull},
        {"Log", 0x1.8p+2, 0x0p+0, 0x3ffcab0bfa2a2002ull},
        {"Log", 0x1.0624dd2f1a9fcp-10, 0x0p+0, 0xc01ba18a998fffa0ull},
        {"Log", 0x1.7e43c8800759cp+996, 0x0p+0, 0x4085963447f87fb5ull},
        {"Log", 0x1.000001ad7f29bp+0, 0x0p+0, 0x3e7ad7f2847b6492ull},
        {"Pow", 0x1.4cccccccccccdp+0, 0x1.8p+1, 0x40019374bc6a7efaull},
        {"Pow", 0x1.0624dd2f1a9fcp-10, 0x1.c6a7ef9db22d1p-5, 0x3fe5cf49713d89efull},
        {"Pow", 0x1.07ae147ae147bp+0, 0x1.2p+3, 0x3ff4e059d893e913ull},
        {"Pow", 0x1p+1, 0x1p-1, 0x3ff6a09e667f3bcdull},
        {"Pow", 0x1.4p+3, -0x1.8p+1, 0x3f50624dd2f1a9fcull},
        {"Pow", 0x1.2666666666666p+0, 0x1.4p+1, 0x3ff6b10adce2ce42ull},
        {"Pow", -0x1p+1, 0x1.8p+1, 0xc020000000000000ull},
        {"PowInt", 0x1.4cccccccccccdp+0, 0x1.8p+1, 0x40019374bc6a7efbull},
        {"PowInt", 0x1.2666666666666p+0, 0x1p+2, 0x3ffbfbedfa43fe5aull},
        {"PowInt", 0x1.07ae147ae147bp+0, 0x1.88p+5, 0x4011065e6342a88eull},
        {"PowInt", 0x1.ccccccccccccdp-1, -0x1.4p+2, 0x3ffb189ca9d35aadull},
        {"PowInt", 0x1.000001ad7f29bp+0, 0x1.f4p+9, 0x3ff00068dce2f143ull},
    };
    for (const auto& c : cases) {
        const double v = call(c.f, c.x, c.y);
        // Comparing bits rather than doubles also tells 0.0 from -0.0, which compare equal as
        // numbers.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(v), c.bits) << c.f << "(" << c.x << ", " << c.y << ") = " << v;
    }
}

// The square root every build takes in the simulation: a digest of a million
// roots over the whole range of positive doubles and over the distances of
// the battlefield. Double rounding (an x87 root at extended precision) moves
// about one in four thousand of them by one unit in the last place.
TEST(PortableMaths, SquareRootDigestIsTheSameInEveryBuild) {
    std::uint64_t state = 0x9e3779b97f4a7c15ull, digest = 0xcbf29ce484222325ull;
    // A xorshift generator in plain 64-bit integer arithmetic, so the inputs are the same on every
    // platform; the standard distributions leave their algorithm to the library. The state must
    // start nonzero, because zero maps to itself and would repeat forever.
    auto next = [&] {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    };
    // Feeds the eight bytes of a value into the digest, lowest first. Taking them by shifts rather
    // than from memory keeps the digest independent of byte order. The result depends on the
    // sequence of values, so reordering or adding mix calls changes the expected constant.
    auto mix = [&](double v) {
        const auto b = std::bit_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) digest = (digest ^ ((b >> (8 * i)) & 0xff)) * 0x100000001b3ull;
    };
    for (int i = 0; i < 1 << 19; ++i) {
        // The mask clears the sign bit and the lowest exponent bit. Without the latter the
        // exponent field can't be 0x7ff, which rules out infinities and NaN; subnormals remain
        // possible.
        const double any = std::bit_cast<double>(next() & 0x7fefffffffffffffull);
        mix(Sqrt(any));
        // Both are multiples of 1/256 below 1562.5. Their squares are multiples of 1/65536 and the
        // sum, counted in those units, stays below 3.2e11, far within 53 bits. The argument of the
        // root is therefore exact, even if the compiler fuses the multiply and add, and a changed
        // digest points to the root itself.
        const double dx = double(next() % 400000) / 256, dy = double(next() % 400000) / 256;
        mix(Sqrt(dx * dx + dy * dy));
    }
    // Covers 2^20 roots, two for each of the 2^19 rounds. A mismatch shows that some root differs
    // but not which one.
    EXPECT_EQ(digest, 0x8d62bd8dccda222cull);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(Sqrt(2.0)), 0x3ff6a09e667f3bcdull);
    EXPECT_EQ(Sqrt(0.0), 0.0);
    // The equality above holds for either zero, so the sign needs its own check.
    EXPECT_TRUE(std::signbit(Sqrt(-0.0)));
    EXPECT_EQ(Sqrt(kInf), kInf);
    EXPECT_TRUE(std::isnan(Sqrt(-1.0)));
    EXPECT_TRUE(std::isnan(Sqrt(kNaN)));
}

TEST(PortableMaths, WholePowersMultiplyLeftToRight) {
    EXPECT_EQ(PowInt(1.3, 3), 1.3 * 1.3 * 1.3);  // one ulp above the correctly rounded 1.3³
    EXPECT_NE(PowInt(1.3, 3), Pow(1.3, 3));
    EXPECT_EQ(PowInt(1.15, 0), 1.0);
    // The negative power is one division at the end: 2·2·2 is 8, and 1/8 is exact.
    EXPECT_EQ(PowInt(2.0, -3), 0.125);
    EXPECT_EQ(PowInt(0.0, -1), kInf);
    // An exponent beyond 64 takes the squaring route; 10^400 exceeds the largest double, about
    // 1.8e308, and has to end as infinity.
    EXPECT_EQ(PowInt(10.0, 400), kInf);
    // An odd exponent on the squaring route, where losing the lowest bit of n would turn -1 into
    // 1.
    EXPECT_EQ(PowInt(-1.0, 1000001), -1.0);
}

TEST(PortableMaths, SpecialValues) {
    struct Case {
        const char* f;
        double x, y, want;
    };
    // Dividing by 2 or 4 changes just the exponent, so half and quarter are exact fractions of
    // this pi. The product 3 * quarter further down is exact too, as the last three bits of pi are
    // zero and leave room for the longer significand.
    const double pi = std::bit_cast<double>(0x400921fb54442d18ull), half = pi / 2, quarter = pi / 4;
    // Several rows sit on either side of a limit. Exp overflows above about 709.78, hence infinity
    // at 710, while -745 still gives the smallest subnormal and -746 gives zero. For Pow with a
    // negative base the parity of y sets the sign: 0x1p53 is even, so the result is +infinity, and
    // 0x1.0000000000001p52 is 2^52 + 1, odd, so the result is -0.0. Hypot of 3e-320 and 4e-320
    // would be zero if the squares were formed directly.
    const Case cases[] = {
        {"Sin", 0.0, 0, 0.0},        {"Sin", -0.0, 0, -0.0},       {"Sin", kInf, 0, kNaN},
        {"Sin", kNaN, 0, kNaN},      {"Sin", 1e-300, 0, 1e-300},    {"Cos", 0.0, 0, 1.0},
        {"Cos", -kInf, 0, kNaN},     {"Cos", 1e-300, 0, 1.0},       {"Atan", kInf, 0, half},
        {"Atan", -0.0, 0, -0.0},     {"Atan2", 0.0, -0.0, pi},      {"Atan2", -0.0, -0.0, -pi},
        {"Atan2", 0.0, 0.0, 0.0},    {"Atan2", -0.0, 1.0, -0.0},    {"Atan2", 1.0, 0.0, half},
        {"Atan2", -1.0, -0.0, -half}, {"Atan2", kInf, kInf, quarter}, {"Atan2", kInf, -kInf, 3 * quarter},
        {"Atan2", -2.0, kInf, -0.0}, {"Atan2", 2.0, -kInf, pi},     {"Atan2", kNaN, 1.0, kNaN},
        {"Hypot", kInf, kNaN, kInf}, {"Hypot", kNaN, -kInf, kInf},  {"Hypot", kNaN, 1.0, kNaN},
        {"Hypot", -0.0, 0.0, 0.0},   {"Hypot", -3.0, 0.0, 3.0},     {"Hypot", 1e308, 1e308, 1.4142135623730951e308},
        {"Hypot", 3e-320, 4e-320, 5e-320},
        {"Exp", kInf, 0, kInf},      {"Exp", -kInf, 0, 0.0},        {"Exp", kNaN, 0, kNaN},
        {"Exp", 710.0, 0, kInf},     {"Exp", -746.0, 0, 0.0},       {"Exp", 0.0, 0, 1.0},
        {"Exp", -0.0, 0, 1.0},       {"Exp", -745.0, 0, 4.9406564584124654e-324},
        {"Log", 0.0, 0, -kInf},      {"Log", -0.0, 0, -kInf},       {"Log", -1.0, 0, kNaN},
        {"Log", kInf, 0, kInf},      {"Log", 1.0, 0, 0.0},          {"Log", 4.9406564584124654e-324, 0, -744.4400719213812},
        {"Pow", kNaN, 0.0, 1.0},     {"Pow", 1.0, kNaN, 1.0},       {"Pow", kNaN, 1.0, kNaN},
        {"Pow", -1.0, kInf, 1.0},    {"Pow", 0.5, kInf, 0.0},       {"Pow", 0.5, -kInf, kInf},
        {"Pow", 2.0, kInf, kInf},    {"Pow", 2.0, -kInf, 0.0},      {"Pow", 0.0, -3.0, kInf},
        {"Pow", -0.0, -3.0, -kInf},  {"Pow", -0.0, -2.0, kInf},     {"Pow", -0.0, 3.0, -0.0},
        {"Pow", -0.0, 2.5, 0.0},     {"Pow", -kInf, 3.0, -kInf},    {"Pow", -kInf, -3.0, -0.0},
        {"Pow", -kInf, 2.0, kInf},   {"Pow", kInf, -1.0, 0.0},      {"Pow", -8.0, 1.0 / 3, kNaN},
        {"Pow", -2.0, 3.0, -8.0},    {"Pow", -2.0, 0x1p53, kInf},   {"Pow", -0.5, 0x1.0000000000001p52, -0.0},
        {"Pow", 10.0, 400.0, kInf},  {"Pow", 10.0, -400.0, 0.0},    {"Pow", 2.0, -1074.0, 4.9406564584124654e-324},
        {"Pow", 2.0, 1023.0, 0x1p1023},
    };
    for (const auto& c : cases) {
        const double v = call(c.f, c.x, c.y);
        SCOPED_TRACE(std::string(c.f) + "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
        // A wanted NaN is satisfied by any NaN; its sign and payload bits are not compared.
        if (std::isnan(c.want)) {
            EXPECT_TRUE(std::isnan(v)) << v;
        } else {
            EXPECT_EQ(v, c.want);
            // Needed for the zero rows, such as Atan2(-0.0, 1.0), where 0.0 would pass the
            // equality above.
            EXPECT_EQ(std::signbit(v), std::signbit(c.want));
        }
    }
}

// The error of got against an extended-precision reference, in units in the
// last place of the double nearest the reference.
long double ulpError(double got, long double ref) {
    const double r = static_cast<double>(ref);
    // Settles infinities before any subtraction, as infinity minus infinity would be NaN. A
    // reference beyond the double range rounds to infinity here, so returning that same infinity
    // is no error, and any other mismatch counts as a huge one.
    if (std::isinf(r) || std::isinf(got)) return got == r ? 0 : 1e9;
    const double a = std::fabs(r);
    // The gap to the next double above a, 2^-52 for a = 1. Zero has no gap of its own to scale by
    // and takes the smallest subnormal.
    const double ulp = a == 0 ? std::numeric_limits<double>::denorm_min() : std::nextafter(a, kInf) - a;
    // The difference is taken in long double so that the extra bits of ref count. With ref = 1 +
    // 2^-54 and got = 1 + 2^-52, r is 1 and the error is 0.75, not a whole unit.
    return std::fabs(static_cast<long double>(got) - ref) / ulp;
}

// The long double functions serve as the reference where they are accurate
// themselves (the C library's own extended-precision code); some runtimes
// compute them with x87 instructions that lose their way for large
// arguments, which the first check shows.
bool referenceIsAccurate() {
    struct Known {
        // A zero in cos or sin marks a value that is not checked for that argument.
        long double x, cos, sin;
    };
    const Known known[] = {
        {1e22L, 0.5232147853951389454975944733847L, -0.8522008497671888017727058937531L},
        {0x1p1000L, 0.9872460775989134842186429L, -0.1592017030862424382459857L},
        {0x1.b61e7e216ecb9p+946L, -0.99988421569823670855L, 0},
        // Close to 15π, where a reduction with a short π goes wrong.
        {0x1.78fdb2b629801p+5L, 0, 1.378232677280608981608603e-05L},
    };
    // Where long double has no more precision than double, its rounding error would be as large as
    // the errors to be measured. The 64 bits of the extended format leave 11 to spare.
    if (std::numeric_limits<long double>::digits < 64) return false;
    for (const auto& k : known) {
        volatile long double x = k.x;  // asked of the runtime, not folded by the compiler
        // The cosine tolerance is absolute, about nine times 2^-63. The sine check below scales
        // with the value, because near 15π the sine is just 1.4e-5 and an absolute limit would let
        // a poor reduction through.
        if (k.cos != 0 && fabsl(cosl(x) - k.cos) > 1e-18L) return false;
        if (k.sin != 0 && fabsl(sinl(x) - k.sin) > 1e-18L * fabsl(k.sin)) return false;
    }
    return true;
}

// Samples each function over its ranges and fails if the worst error exceeds one unit in the last
// place. The seed is fixed, but the standard distributions may yield other inputs on another
// library; the bound has to hold for any of them.
TEST(PortableMaths, WithinOneUlpOfTheTrueResult) {
    if (!referenceIsAccurate()) GTEST_SKIP() << "no accurate extended-precision reference on this runtime";
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(-1, 1);
    // Magnitudes spread evenly over the given powers of ten, either sign.
    auto spread = [&](double lo, double hi) {
        // Draws the exponent uniformly, since a uniform draw up to 1e300 would almost never give a
        // small number. The platform's log10 and pow are good enough here, as they merely choose
        // inputs.
        const double e = std::uniform_real_distribution<double>(std::log10(lo), std::log10(hi))(rng);
        return (unit(rng) < 0 ? -1 : 1) * std::pow(10.0, e);
    };
    // Pairs a function with its extended-precision counterpart and a source of arguments. All take
    // two arguments so that one loop serves them; functions of one argument ignore the second.
    struct Range {
        const char* name;
        std::function<double(double, double)> f;
        std::function<long double(long double, long double)> ref;
        std::function<std::pair<double, double>()> gen;
    };
    // The generators capture rng, unit and spread by reference and share one random sequence, so
    // adding or reordering ranges changes the inputs of those that follow. For Atan2 the pair is
    // (y, x), in the order both the function and its reference expect.
    const Range ranges[] = {
        {"Sin angles", [](double x, double) { return Sin(x); }, [](long double x, long double) { return sinl(x); }, [&] { return std::pair{unit(rng) * 50, 0.0}; }},
        {"Sin wide", [](double x, double) { return Sin(x); }, [](long double x, long double) { return sinl(x); }, [&] { return std::pair{spread(1e-300, 1e300), 0.0}; }},
        {"Cos angles", [](double x, double) { return Cos(x); }, [](long double x, long double) { return cosl(x); }, [&] { return std::pair{unit(rng) * 50, 0.0}; }},
        {"Cos wide", [](double x, double) { return Cos(x); }, [](long double x, long double) { return cosl(x); }, [&] { return std::pair{spread(1e-300, 1e300), 0.0}; }},
        {"Atan2 field", Atan2, [](long double y, long double x) { return atan2l(y, x); },
         [&] { return std::pair{unit(rng) * 2000, unit(rng) * 2000}; }},
        {"Atan2 wide", Atan2, [](long double y, long double x) { return atan2l(y, x); },
         [&] { return std::pair{spread(1e-300, 1e300), spread(1e-300, 1e300)}; }},
        {"Hypot field", Hypot, [](long double x, long double y) { return hypotl(x, y); },
         [&] { return std::pair{unit(rng) * 2000, unit(rng) * 2000}; }},
        {"Hypot wide", Hypot, [](long double x, long double y) { return hypotl(x, y); },
         [&] { return std::pair{spread(1e-300, 1e300), spread(1e-300, 1e300)}; }},
        {"Exp", [](double x, double) { return Exp(x); }, [](long double x, long double) { return expl(x); },
         [&] { return std::pair{unit(rng) * 745, 0.0}; }},
        {"Log", [](double x, double) { return Log(x); }, [](long double x, long double) { return logl(x); },
         [&] { return std::pair{std::fabs(spread(1e-300, 1e300)), 0.0}; }},
        {"Log near 1", [](double x, double) { return Log(x); }, [](long double x, long double) { return logl(x); },
         [&] { return std::pair{1 + unit(rng) * 1e-4, 0.0}; }},
        {"Pow", Pow, [](long double x, long double y) { return powl(x, y); },
         [&] { return std::pair{std::fabs(spread(1e-3, 1e3)), unit(rng) * 60}; }},
        {"Pow near overflow", Pow, [](long double x, long double y) { return powl(x, y); }, [&] {
             const double x = 1 + unit(rng) * 1e-2;
             // Chooses y so that y·ln x lies within ±700, close to the overflow at about 709.78.
             // For x = 1.01 that lets y reach about 70,000, and any error in the logarithm of x is
             // magnified by that factor.
             return std::pair{x, unit(rng) * 700 / std::log(x)};
         }},
    };
    for (const auto& r : ranges) {
        long double worst = 0;
        double wx = 0, wy = 0;
        for (int i = 0; i < 20000; ++i) {
            const auto [x, y] = r.gen();
            const long double e = ulpError(r.f(x, y), r.ref(x, y));
            // Keeps the arguments of the worst case, so the failure message names an input to
            // reproduce.
            if (e > worst) worst = e, wx = x, wy = y;
        }
        EXPECT_LE(worst, 1.0L) << r.name << " at (" << wx << ", " << wy << ")";
    }
}


// Inputs for holding Atan2's fast path to its double-double path: any bits,
// nearby exponents, the axes and diagonals, ratios at the fast path's table
// seams, and battlefield coordinates.
struct Atan2Family {
    const char* name;
    // Returns (y, x), the argument order of Atan2. The generator is passed in, so each test runs
    // the families from its own seed.
    std::function<std::pair<double, double>(std::mt19937_64&)> gen;
};

// Reads random bits as a double, which spreads the values over all exponents, subnormals included,
// and both signs. Infinities and NaN take up one pattern in 2048, so a retry is rare.
double anyFinite(std::mt19937_64& rng) {
    for (;;) {
        const double v = std::bit_cast<double>(rng());
        if (std::isfinite(v)) return v;
    }
}

// Flips the sign of v half the time; a negative v may therefore come out positive.
double withSign(std::mt19937_64& rng, double v) { return rng() & 1 ? -v : v; }

// The lambdas copy unit because they outlive this function in the returned vector. Within one call
// such as ldexp the order of the two random draws is left to the compiler, so a seed need not give
// the same inputs everywhere.
std::vector<Atan2Family> atan2Families() {
    auto unit = [](std::mt19937_64& rng) { return std::uniform_real_distribution<double>(0, 1)(rng); };
    return {
        {"any bits", [](std::mt19937_64& rng) { return std::pair{anyFinite(rng), anyFinite(rng)}; }},
        {"nearby exponents",
         [unit](std::mt19937_64& rng) {
             const double x = anyFinite(rng);
             // Puts the exponent of y within 70 of that of x, which falls on both sides of the
             // distance of 60 used by the estimate test. The clamp keeps ldexp within the range of
             // doubles: an x near 2^1000 could otherwise ask for 2^1070.
             const int e = std::clamp(std::ilogb(x) + static_cast<int>(rng() % 141) - 70, -1074, 1023);
             return std::pair{withSign(rng, std::ldexp(1 + unit(rng), e)), x};
         }},
        {"near the axes",
         [unit](std::mt19937_64& rng) {
             const double big = withSign(rng, std::ldexp(1 + unit(rng), static_cast<int>(rng() % 200) - 100));
             // The ratio to big runs from about 2^-69 to just under 2, so some pairs are not near
             // an axis at all. The swap below decides which axis the others approach.
             const double small = withSign(rng, big * std::ldexp(1 + unit(rng), -static_cast<int>(rng() % 70)));
             return rng() & 1 ? std::pair{big, small} : std::pair{small, big};
         }},
        {"near the diagonals",
         [unit](std::mt19937_64& rng) {
             const double x = withSign(rng, std::ldexp(1 + unit(rng), static_cast<int>(rng() % 200) - 100));
             double y = withSign(rng, std::fabs(x));
             const int steps = static_cast<int>(rng() % 64) - 32;
             // Moves y by up to 32 neighbouring doubles, towards zero or away from it. The target
             // y * 2 has the sign of y, so the step leads outwards for negative values too.
             for (int i = 0; i < std::abs(steps); ++i) y = std::nextafter(y, steps < 0 ? 0.0 : y * 2);
             // Half of the pairs move further off, by up to 5e-7 of y, which covers angles near
             // the diagonal but beyond a few neighbours.
             if (rng() & 1) y *= 1 + (unit(rng) - 0.5) * 1e-6;
             return std::pair{y, x};
         }},
        {"table seams",
         [unit](std::mt19937_64& rng) {
             const double x = std::ldexp(1 + unit(rng), static_cast<int>(rng() % 40) - 20);
             // A multiple of 1/256 from 0 to 255/256: whole steps of 1/128 and the midpoints
             // between them. For example 40 with the half added gives 40.5/128 = 0.31640625.
             const double seam = (static_cast<double>(rng() % 128) + 0.5 * static_cast<double>(rng() & 1)) / 128;
             double y = x * seam;
             const int steps = static_cast<int>(rng() % 16);
             // Each step picks its direction anew, so y wanders around the seam by at most 15
             // doubles. x and y are still non-negative here, which the targets 0.0 and 4 * x rely
             // on; the signs come afterwards.
             for (int i = 0; i < steps; ++i) y = std::nextafter(y, rng() & 1 ? 0.0 : 4 * x);
             return std::pair{withSign(rng, y), withSign(rng, x)};
         }},
        {"battlefield",
         [unit](std::mt19937_64& rng) {
             // One coordinate is rounded to 1/256 and the other keeps all its bits; both lie
             // within ±2000, and the return swaps them half the time.
             const double y = std::round((unit(rng) - 0.5) * 4000 * 256) / 256;
             const double x = (unit(rng) - 0.5) * 4000;
             return rng() & 1 ? std::pair{y, x} : std::pair{x, y};
         }},
    };
}

// Compares the final bits of Atan2 with those of the slower path over every family. This shows
// that the result is unchanged, but not which path produced it; the next test looks at that.
TEST(PortableMaths, Atan2FastPathKeepsTheBits) {
    std::mt19937_64 rng(35);
    for (const auto& fam : atan2Families()) {
        int differ = 0;
        double wy = 0, wx = 0;
        for (int i = 0; i < 500000; ++i) {
            const auto [y, x] = fam.gen(rng);
            const double got = Atan2(y, x), want = detail::Atan2DoubleDouble(y, x);
            // Bits tell the two zeros apart, while two NaNs count as equal whatever their payload.
            if (std::bit_cast<std::uint64_t>(got) != std::bit_cast<std::uint64_t>(want) && !(std::isnan(got) && std::isnan(want))) {
                // The old count is tested before it goes up, so the first differing pair is the
                // one kept.
                if (differ++ == 0) wy = y, wx = x;
            }
        }
        EXPECT_EQ(differ, 0) << fam.name << ", first at Atan2(" << std::hexfloat << wy << ", " << wx << ")";
    }
}

// Measures the unrounded fast estimate against the double-double value and counts how often the
// fast path declines.
TEST(PortableMaths, Atan2FastEstimateWithinItsBound) {
    std::mt19937_64 rng(36);
    for (const auto& fam : atan2Families()) {
        double worst = 0;
        int tried = 0, declined = 0;
        for (int i = 0; i < 100000; ++i) {
            const auto [y, x] = fam.gen(rng);
            detail::DD fast{}, ref{};
            // The arguments for which the fast path is expected to answer: both normal and below
            // 2^1023, with exponents at most 60 apart. Declining elsewhere isn't counted, but an
            // estimate given there is still measured.
            const bool applies = std::isfinite(x) && std::isfinite(y) && x != 0 && y != 0 &&
                                 std::abs(std::ilogb(x) - std::ilogb(y)) <= 60 && std::fabs(x) >= 0x1p-1022 &&
                                 std::fabs(y) >= 0x1p-1022 && std::fabs(x) < 0x1p1023 && std::fabs(y) < 0x1p1023;
            tried += applies;
            if (!detail::Atan2Estimate(y, x, fast, ref)) {
                declined += applies;
                continue;
            }
            // High and low parts are subtracted separately because adding hi and lo first would
            // round away the very bits being compared.
            const double d = (fast.hi - ref.hi) + (fast.lo - ref.lo);  // the high parts lie close: exact
            worst = std::max(worst, std::fabs(d) / ref.hi);
        }
        // The bound is relative to the angle and 2048 times finer than the 2^-53 of rounding to a
        // double.
        EXPECT_LE(worst, 0x1p-64) << fam.name;
        // The fast path is taken: a broken one that always declines would keep the bits too.
        EXPECT_LE(declined, tried / 50) << fam.name << ": " << declined << " of " << tried << " declined";
        // Printed on passing runs too, so the remaining distance to the bound stays visible.
        std::printf("%s: worst %.3g (2^%.1f), declined %d of %d\n", fam.name, worst, std::log2(worst), declined, tried);
    }
}

// Field offsets whose angle lies so close to halfway between two doubles
// that the fast estimate alone rounds the wrong way: the fast path must
// decline them.
TEST(PortableMaths, Atan2HardToRoundCases) {
    // Pairs are (y, x). They have to stay in exact hexadecimal form, since moving an input by one
    // unit would shift the angle away from the halfway point.
    const std::pair<double, double> cases[] = {
        {0x1.3a4f456e98464p+9, -0x1.5a4ad71de3b2p+7},
        {-0x1.c6be918bdea9dp+10, 0x1.50484c26a46f2p+10},
        {-0x1.a0d0bb0b1657p+7, 0x1.7d18d68080aaep+10},
        {-0x1.8755282e6f571p+10, 0x1.c28daaae715b4p+10},
        {-0x1.b10f09b3be657p+10, 0x1.74970bb4e3a78p+9},
        {-0x1.e88793093f92ep+10, -0x1.2a621c98d1156p+9},
        {-0x1.78104933bba24p+10, 0x1.425b88dff49bcp+9},
        {-0x1.b1a831abf66d4p+9, 0x1.88c477d221bc6p+10},
        {0x1.23add7f8812e8p+10, -0x1.6159f2ee0513cp+8},
        {0x1.f311c13b9134p+8, 0x1.c60e7e0c359e4p+10},
        {0x1.70bb1ac2d34c8p+9, -0x1.0a4fb160f63p+9},
        {0x1.1a197240e194p+7, 0x1.a3bec4b16d354p+10},
        {0x1.79e4d277d7dcp+6, 0x1.a94c95f838e58p+10},
        {-0x1.d0adef9fcad18p+9, -0x1.e765dfedbd233p+10},
        {-0x1.dap+2, 0x1.05f5p+10},
        {0x1.3fb8705ac70bcp+9, 0x1.38c50daae55eep+10},
    };
    for (const auto& [y, x] : cases) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(Atan2(y, x)), std::bit_cast<std::uint64_t>(detail::Atan2DoubleDouble(y, x)))
            << std::hexfloat << "Atan2(" << y << ", " << x << ")";
    }
}

}  // namespace
}  // namespace hw::pmath
