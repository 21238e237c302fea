#pragma once

// Sine, cosine and arctangent for drawing only: a frame turns tens of
// thousands of sprites and sways as many kernels, and the C library's calls
// were a fifth of it. These agree with it to a couple of units in the last
// place of a double, far below a pixel or a colour step once the result is
// a float vertex. Never for the simulation, whose numbers come from pmath.
// Plain double operations (the build keeps them uncontracted), so a
// result is the same on every machine.

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <utility>

namespace hw::shapes {

namespace trigdetail {

// Beyond this the quarter-turn count loses the reduction's precision; such
// angles (and infinities, NaN) take the library's calls, and so do angles
// too small to turn anything, for their signed zeros.
inline constexpr double reducible = 1e5, negligible = 7.450580596923828125e-9;  // 2^-27

inline bool ownCall(double x) {
    const double a = std::abs(x);
    return a < reducible && a >= negligible;
}

// A pair of lanes kept in memory as one aligned load, so that a packed
// step takes its constant straight from there.
struct alignas(16) lanes {
    double lo, hi;
    __m128d get() const { return _mm_load_pd(&lo); }
};
inline constexpr lanes both(double v) { return {v, v}; }

// The minimax sine and cosine of r for |r| <= pi/4, z = r * r, as Horner
// chains: both have six coefficients, so one chain of packed steps serves
// either polynomial in either lane.
inline constexpr double sinTerms[6] = {-1.66666666666666324348e-01, 8.33333333332248946124e-03,
                                       -1.98412698298579493134e-04, 2.75573137070700676789e-06,
                                       -2.50507602534068634195e-08, 1.58969099521155010221e-10};
inline constexpr double cosTerms[6] = {4.16666666666666019037e-02,  -1.38888888888741095749e-03,
                                       2.48015872894767294178e-05,  -2.75573143513906633035e-07,
                                       2.08757232129817482790e-09,  -1.13596475577881948265e-11};
struct chain {
    lanes c[6];
};
// The low lane's chain takes lo's terms, the high lane's hi's.
inline constexpr chain chainOf(const double (&lo)[6], const double (&hi)[6]) {
    chain k{};
    for (int i = 0; i < 6; ++i) k.c[i] = {lo[i], hi[i]};
    return k;
}

struct constants {
    lanes far, near;  // reducible, negligible
    // 1.5 * 2^52, 2 / pi, and pi/2 in three parts, the first two short
    // enough that a quarter count times them is exact.
    lanes round, twoOverPi, P1, P2, P3;
    lanes one, half;
    chain sinSin, cosCos, sinCos;
};
inline constexpr constants table{both(reducible),
                                 both(negligible),
                                 both(6755399441055744.0),
                                 both(6.36619772367581382433e-01),
                                 both(1.57079632673412561417e+00),
                                 both(6.07710050630396597660e-11),
                                 both(2.02226624879595063154e-21),
                                 both(1.0),
                                 both(0.5),
                                 chainOf(sinTerms, sinTerms),
                                 chainOf(cosTerms, cosTerms),
                                 chainOf(sinTerms, cosTerms)};
// The table seen through a pointer the compiler cannot follow: knowing a
// pair's lanes equal, it would build each from a scalar in two steps
// rather than take it whole from memory.
inline const constants& K() {
    const constants* k = &table;
    asm("" : "+r"(k));
    return *k;
}

// Both angles within reach of the own calls, as ownCall says for each.
inline bool ownCalls(__m128d x, const constants& k) {
    const __m128d a = _mm_andnot_pd(_mm_set1_pd(-0.0), x);
    return _mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(a, k.far.get()), _mm_cmpge_pd(a, k.near.get()))) == 3;
}

// Two angles less their nearest multiples of pi/2. The counts are rounded
// to whole numbers by adding and taking away 1.5 * 2^52, and their low
// bits are left in that sum's low mantissa bits.
inline __m128d reduce(__m128d x, __m128i& quarters, const constants& k) {
    const __m128d t = _mm_add_pd(_mm_mul_pd(x, k.twoOverPi.get()), k.round.get());
    const __m128d n = _mm_sub_pd(t, k.round.get());
    quarters = _mm_castpd_si128(t);
    const __m128d r = _mm_sub_pd(x, _mm_mul_pd(n, k.P1.get()));
    return _mm_sub_pd(_mm_sub_pd(r, _mm_mul_pd(n, k.P2.get())), _mm_mul_pd(n, k.P3.get()));
}

inline __m128d horner(__m128d z, const chain& k) {
    __m128d q = _mm_add_pd(k.c[4].get(), _mm_mul_pd(z, k.c[5].get()));
    q = _mm_add_pd(k.c[3].get(), _mm_mul_pd(z, q));
    q = _mm_add_pd(k.c[2].get(), _mm_mul_pd(z, q));
    q = _mm_add_pd(k.c[1].get(), _mm_mul_pd(z, q));
    return _mm_add_pd(k.c[0].get(), _mm_mul_pd(z, q));
}

// The chains' last steps: r + z r q for the sine, and for the cosine
// 1 - z/2 + z^2 q with the rounding of 1 - z/2 carried.
inline __m128d sinOf(__m128d r, __m128d z, __m128d q) { return _mm_add_pd(r, _mm_mul_pd(_mm_mul_pd(z, r), q)); }
inline __m128d cosOf(__m128d z, __m128d q, const constants& k) {
    const __m128d one = k.one.get();
    const __m128d p = _mm_mul_pd(z, q), hz = _mm_mul_pd(k.half.get(), z), w = _mm_sub_pd(one, hz);
    return _mm_add_pd(w, _mm_add_pd(_mm_sub_pd(_mm_sub_pd(one, w), hz), _mm_mul_pd(z, p)));
}

// Every bit of a 64-bit lane set where that lane's bit b is.
inline __m128i laneMask(__m128i v, int b) {
    return _mm_sub_epi64(_mm_setzero_si128(), _mm_and_si128(_mm_srli_epi64(v, b), _mm_set1_epi64x(1)));
}

// sin x in quarter k from the near sine s and cosine c: odd quarters take
// the cosine, the upper two negate; chosen by mask, as the quarter of a
// sway or a turn cannot be foreseen.
inline __m128d quarterSin(__m128d s, __m128d c, __m128i k) {
    const __m128d odd = _mm_castsi128_pd(laneMask(k, 0));
    const __m128d sign = _mm_castsi128_pd(_mm_slli_epi64(_mm_srli_epi64(k, 1), 63));
    return _mm_xor_pd(_mm_or_pd(_mm_and_pd(odd, c), _mm_andnot_pd(odd, s)), sign);
}

inline double low(__m128d v) { return _mm_cvtsd_f64(v); }
inline double high(__m128d v) { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }

}  // namespace trigdetail

inline double DrawingSin(double x) {
    using namespace trigdetail;
    if (!ownCall(x)) return std::sin(x);
    const constants& c = K();
    __m128i k;
    const __m128d r = reduce(_mm_set1_pd(x), k, c), z = _mm_mul_pd(r, r);
    const __m128d q = horner(z, c.sinCos);
    return low(quarterSin(sinOf(r, z, q), cosOf(z, _mm_unpackhi_pd(q, q), c), k));
}

namespace trigdetail {
// A pair with an angle out of reach, one call at a time: rare, and kept
// out of line so that the packed calls inline whole.
[[gnu::noinline]] inline std::pair<double, double> sinApart(double a, double b) {
    return {DrawingSin(a), DrawingSin(b)};
}
}  // namespace trigdetail

// {DrawingSin(a), DrawingSin(b)} to the bit, both at once: a kernel sways
// by several unrelated sines.
[[gnu::always_inline]] inline std::pair<double, double> DrawingSin2(double a, double b) {
    using namespace trigdetail;
    const constants& c = K();
    const __m128d x = _mm_set_pd(b, a);
    if (!ownCalls(x, c)) [[unlikely]]
        return sinApart(a, b);
    __m128i k;
    const __m128d r = reduce(x, k, c), z = _mm_mul_pd(r, r);
    const __m128d v = quarterSin(sinOf(r, z, horner(z, c.sinSin)), cosOf(z, horner(z, c.cosCos), c), k);
    return {low(v), high(v)};
}

// {cos x, sin x}: cos x is the sine a quarter on, from the same terms.
inline std::pair<double, double> DrawingCosSin(double x) {
    using namespace trigdetail;
    if (!ownCall(x)) [[unlikely]] {
        // An unturned sprite or a heading straight along x is common, and
        // the library's pair costs a call for what is exact: 1 and the
        // zero's own sign.
        if (x == 0) return {1.0, x};
        return {std::cos(x), std::sin(x)};
    }
    const constants& c = K();
    __m128i k;
    const __m128d r = reduce(_mm_set1_pd(x), k, c), z = _mm_mul_pd(r, r);
    const __m128d q = horner(z, c.sinCos), sn = sinOf(r, z, q);
    const __m128d s = _mm_unpacklo_pd(sn, sn), cs = cosOf(z, _mm_unpackhi_pd(q, q), c);
    // Lane 0 in quarter k + 1 is the cosine, lane 1 in quarter k the sine.
    const __m128d v = quarterSin(s, cs, _mm_add_epi64(k, _mm_set_epi64x(0, 1)));
    return {low(v), high(v)};
}

// {DrawingCosSin(a), DrawingCosSin(b)} to the bit, both at once: an enemy's
// body and its kernel turn by two angles in a row.
struct cosSinPair {
    double cosA, sinA, cosB, sinB;
};
namespace trigdetail {
[[gnu::noinline]] inline cosSinPair cosSinApart(double a, double b) {
    const auto [ca, sa] = DrawingCosSin(a);
    const auto [cb, sb] = DrawingCosSin(b);
    return {ca, sa, cb, sb};
}
}  // namespace trigdetail
[[gnu::always_inline]] inline cosSinPair DrawingCosSin2(double a, double b) {
    using namespace trigdetail;
    const constants& c = K();
    const __m128d x = _mm_set_pd(b, a);
    if (!ownCalls(x, c)) [[unlikely]]
        return cosSinApart(a, b);
    __m128i k;
    const __m128d r = reduce(x, k, c), z = _mm_mul_pd(r, r);
    const __m128d sn = sinOf(r, z, horner(z, c.sinSin)), cs = cosOf(z, horner(z, c.cosCos), c);
    // Each lane's sine in its quarter, its cosine a quarter on.
    const __m128d sv = quarterSin(sn, cs, k), cv = quarterSin(sn, cs, _mm_add_epi64(k, _mm_set1_epi64x(1)));
    return {low(cv), low(sv), high(cv), high(sv)};
}

namespace trigdetail {

// atan t for finite t.
inline double atan(double t) {
    constexpr double hi[4] = {4.63647609000806093515e-01, 7.85398163397448278999e-01, 9.82793723247329054082e-01,
                              1.57079632679489655800e+00};
    constexpr double lo[4] = {2.26987774529616870924e-17, 3.06161699786838301793e-17, 1.39033110312309984516e-17,
                              6.12323399573676603587e-17};
    constexpr double aT[11] = {3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
                               -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
                               6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
                               -3.65315727442169155270e-02, 1.62858201153657823623e-02};
    const bool negative = t < 0;
    const double a = std::abs(t);
    if (a >= 7.3786976294838206464e19) return negative ? -(hi[3] + lo[3]) : hi[3] + lo[3];  // 2^66
    if (a < 7.450580596923828125e-9) return t;                                             // 2^-27: atan t rounds to t
    // The band a falls in, 0 below 0.4375, picked without a branch as the
    // angles of a frame fall in any. Each band maps a to (a m - c) / (m + a c)
    // (the bottom one to a / 1), with the same operations as written out.
    const int j = int(a >= 0.4375) + int(a >= 0.6875) + int(a >= 1.1875) + int(a >= 2.4375);
    static constexpr double m[5] = {1, 2, 1, 1, 0}, c[5] = {0, 1, 1, 1.5, 1};
    static constexpr double bandHi[5] = {0, hi[0], hi[1], hi[2], hi[3]}, bandLo[5] = {0, lo[0], lo[1], lo[2], lo[3]};
    const double u = (a * m[j] - c[j]) / (m[j] + a * c[j]);
    const double z = u * u, w = z * z;
    const double s1 = z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
    const double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
    // In the bottom band, with no offset, this is a - a (s1 + s2) to the
    // bit: rounding to nearest is symmetric.
    const double r = bandHi[j] - ((u * (s1 + s2) - bandLo[j]) - u);
    return negative ? -r : r;
}

}  // namespace trigdetail

// atan2(y, x); zeros, infinities and NaN take the library's call, for its
// signed zeros and limits.
[[gnu::always_inline]] inline double DrawingAtan2(double y, double x) {
    if (x == 0 || y == 0 || !std::isfinite(x) || !std::isfinite(y)) return std::atan2(y, x);
    constexpr double pi = 3.1415926535897931160e+00, piLo = 1.2246467991473531772e-16;
    if (x > 0) return trigdetail::atan(y / x);
    const double z = trigdetail::atan(std::abs(y / x));
    return y > 0 ? pi - (z - piLo) : (z - piLo) - pi;
}

}  // namespace hw::shapes
