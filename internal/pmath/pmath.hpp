#pragma once

// Portable maths: the elementary functions the simulation needs, built from
// the basic IEEE operations and the square root alone, so that every
// platform computes the same bits. The platforms' own libraries differ in
// the last place (and some use x87 instructions), which splits replays and
// players apart. Each function is within one unit in the last place of the
// true result (almost always correctly rounded) and follows the C library
// for special values (NaN, infinities, signed zeros).
//
// Drawing may keep the platform's functions; anything that feeds the
// simulation calls these.

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hw::pmath {

// The correctly rounded square root, as the SSE2 instruction computes it, at
// any optimisation level: a call to the C library's sqrt may land on the x87
// unit at extended precision (mingw-w64), which rounds twice.
inline double Sqrt(double x) {
#if defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(x)));
#else
    return std::sqrt(x);
#endif
}

double Sin(double x);
double Cos(double x);
// Both at once, from one argument reduction.
void SinCos(double x, double& s, double& c);
double Atan(double x);
double Atan2(double y, double x);
// sqrt(x² + y²) without overflow or underflow on the way.
double Hypot(double x, double y);
double Exp(double x);
double Log(double x);
double Pow(double x, double y);
// x to a whole power by repeated multiplication, left to right (x·x·…·x),
// and 1 over that for a negative n; exponents beyond 64 go by squaring.
double PowInt(double x, int n);

}  // namespace hw::pmath
