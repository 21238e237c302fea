#pragma once

// Sine, cosine and arctangent for drawing only: a frame turns tens of
// thousands of sprites and sways as many kernels, and the C library's calls
// were a fifth of it. These agree with it to a couple of units in the last
// place of a double, far below a pixel or a colour step once the result is
// a float vertex. Never for the simulation, whose numbers come from pmath.
// Plain double operations (the build keeps them uncontracted), so a
// result is the same on every machine.

#include <cmath>
#include <cstdint>
#include <utility>

namespace hw::shapes {

namespace trigdetail {

// sin and cos of r for |r| <= pi/4, z = r * r.
inline double sinNear(double r, double z) {
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const double p = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    return r + (z * r) * (S1 + z * p);
}

inline double cosNear(double z) {
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                     C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                     C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    const double p = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
    const double hz = 0.5 * z, w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + z * p);
}

// Beyond this the quarter-turn count loses the reduction's precision; such
// angles (and infinities, NaN) take the library's calls, and so do angles
// too small to turn anything, for their signed zeros.
inline constexpr double reducible = 1e5, negligible = 7.450580596923828125e-9;  // 2^-27

inline bool ownCall(double x) {
    const double a = std::abs(x);
    return a < reducible && a >= negligible;
}

// x less its nearest multiple of pi/2, and that multiple's quarter count.
// pi/2 in three parts, the first two short enough that k times them is exact.
inline double reduce(double x, std::int64_t& k) {
    constexpr double twoOverPi = 6.36619772367581382433e-01;
    constexpr double P1 = 1.57079632673412561417e+00, P2 = 6.07710050630396597660e-11,
                     P3 = 2.02226624879595063154e-21;
    // Rounded to the nearest whole number by adding and taking away 1.5 * 2^52.
    constexpr double round = 6755399441055744.0;
    const double n = (x * twoOverPi + round) - round;
    k = static_cast<std::int64_t>(n);
    return ((x - n * P1) - n * P2) - n * P3;
}

}  // namespace trigdetail

inline double DrawingSin(double x) {
    if (!trigdetail::ownCall(x)) return std::sin(x);
    std::int64_t k;
    const double r = trigdetail::reduce(x, k), z = r * r;
    switch (k & 3) {
        case 0: return trigdetail::sinNear(r, z);
        case 1: return trigdetail::cosNear(z);
        case 2: return -trigdetail::sinNear(r, z);
        default: return -trigdetail::cosNear(z);
    }
}

// {cos x, sin x}.
inline std::pair<double, double> DrawingCosSin(double x) {
    if (!trigdetail::ownCall(x)) return {std::cos(x), std::sin(x)};
    std::int64_t k;
    const double r = trigdetail::reduce(x, k), z = r * r;
    const double s = trigdetail::sinNear(r, z), c = trigdetail::cosNear(z);
    switch (k & 3) {
        case 0: return {c, s};
        case 1: return {-s, c};
        case 2: return {-c, -s};
        default: return {s, -c};
    }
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
    double a = std::abs(t);
    if (a >= 7.3786976294838206464e19) return negative ? -(hi[3] + lo[3]) : hi[3] + lo[3];  // 2^66
    int id;
    if (a < 0.4375) {
        if (a < 7.450580596923828125e-9) return t;  // 2^-27: atan t rounds to t
        id = -1;
    } else if (a < 0.6875) {
        id = 0, a = (2.0 * a - 1.0) / (2.0 + a);
    } else if (a < 1.1875) {
        id = 1, a = (a - 1.0) / (a + 1.0);
    } else if (a < 2.4375) {
        id = 2, a = (a - 1.5) / (1.0 + 1.5 * a);
    } else {
        id = 3, a = -1.0 / a;
    }
    const double z = a * a, w = z * z;
    const double s1 = z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
    const double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
    if (id < 0) return t - t * (s1 + s2);
    const double r = hi[id] - ((a * (s1 + s2) - lo[id]) - a);
    return negative ? -r : r;
}

}  // namespace trigdetail

// atan2(y, x); zeros, infinities and NaN take the library's call, for its
// signed zeros and limits.
inline double DrawingAtan2(double y, double x) {
    if (x == 0 || y == 0 || !std::isfinite(x) || !std::isfinite(y)) return std::atan2(y, x);
    constexpr double pi = 3.1415926535897931160e+00, piLo = 1.2246467991473531772e-16;
    if (x > 0) return trigdetail::atan(y / x);
    const double z = trigdetail::atan(std::abs(y / x));
    return y > 0 ? pi - (z - piLo) : (z - piLo) - pi;
}

}  // namespace hw::shapes
