#pragma once

// The two paths behind Atan2, for the tests that hold the fast one to the
// double-double one.

#include "internal/pmath/constants.hpp"

namespace hw::pmath::detail {

// Atan2 by the double-double path alone, the bits Atan2 must return.
double Atan2DoubleDouble(double y, double x);

// |Atan2(y, x)| by the fast path and by the double-double path, unrounded;
// false where the fast path declines (and for zeros, infinities and NaN).
bool Atan2Estimate(double y, double x, DD& fast, DD& reference);

}  // namespace hw::pmath::detail
