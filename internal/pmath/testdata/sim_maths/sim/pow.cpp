/*
 * Raises x to an integer power using std::pow in doubles.
 */
#include <cmath>

double grow(double x, int n) { return std::pow(x, n); }
