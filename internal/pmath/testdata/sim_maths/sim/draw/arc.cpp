/*
 * Computes the horizontal part of a unit vector, angle in radians.
 */
#include <cmath>

double arcX(double a) { return std::cos(a); }
