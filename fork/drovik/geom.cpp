/*
 * Does the arithmetic of a 2-D affine matrix held in six doubles. Concat, Scale, Rotate, Skew and
 * Invert put the missing one back on the diagonal in locals, compute the new entries from the old
 * and hand them to set, which takes the one off again. New steps act after the existing transform,
 * so Scale then Translate scales a point first and moves it afterwards. Wrong indices and
 * inverting a singular matrix panic.
 */
#include "fork/drovik/geom.hpp"

#include <cmath>

#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik {

std::pair<double, double> GeoM::Apply(double x, double y) const {
    return {((a_1 + 1) * x + b * y) + tx, (c * x + (d_1 + 1) * y) + ty};
}

double GeoM::Element(int i, int j) const {
    if (i == 0 && j == 0) return a_1 + 1;
    if (i == 0 && j == 1) return b;
    if (i == 0 && j == 2) return tx;
    if (i == 1 && j == 0) return c;
    if (i == 1 && j == 1) return d_1 + 1;
    if (i == 1 && j == 2) return ty;
    hw::panicf("drovik: i or j is out of index");
}

void GeoM::SetElement(int i, int j, double v) {
    if (i == 0 && j == 0) a_1 = v - 1;
    else if (i == 0 && j == 1) b = v;
    else if (i == 0 && j == 2) tx = v;
    else if (i == 1 && j == 0) c = v;
    else if (i == 1 && j == 1) d_1 = v - 1;
    else if (i == 1 && j == 2) ty = v;
    else hw::panicf("drovik: i or j is out of index");
}

// A point goes through this transform first and o second. With this a move by (5, 0) and o a scale
// by 2, tx becomes 2 * 5 + 0 + 0 = 10. Passing the object itself works, as the arguments are read
// before set writes.
void GeoM::Concat(const GeoM& o) {
    double a = a_1 + 1, d = d_1 + 1;
    double A = o.a_1 + 1, B = o.b, C = o.c, D = o.d_1 + 1;
    set(A * a + B * c, A * b + B * d, C * a + D * c, C * b + D * d, A * tx + B * ty + o.tx, C * tx + D * ty + o.ty);
}

void GeoM::Scale(double x, double y) {
    double a = a_1 + 1, d = d_1 + 1;
    set(a * x, b * x, c * y, d * y, tx * x, ty * y);
}

void GeoM::Translate(double dx, double dy) {
    tx += dx;
    ty += dy;
}

void GeoM::Rotate(double theta) {
    if (theta == 0) return;
    double s = std::sin(theta), k = std::cos(theta);
    double a = a_1 + 1, d = d_1 + 1;
    set(a * k - c * s, b * k - d * s, c * k + a * s, d * k + b * s, tx * k - ty * s, ty * k + tx * s);
}

void GeoM::Skew(double skewX, double skewY) {
    double p = std::tan(skewX), q = std::tan(skewY);
    double a = a_1 + 1, d = d_1 + 1;
    set(a + c * p, b + d * p, c + a * q, d + b * q, tx + ty * p, ty + tx * q);
}

// Compares exactly with zero, so a tiny determinant still counts as invertible.
bool GeoM::IsInvertible() const { return (a_1 + 1) * (d_1 + 1) - b * c != 0; }

void GeoM::Invert() {
    double a = a_1 + 1, d = d_1 + 1;
    double det = a * d - b * c;
    if (det == 0) hw::panicf("drovik: g is not invertible");
    set(d / det, -b / det, -c / det, a / det, (b * ty - d * tx) / det, (c * tx - a * ty) / det);
}

std::string GeoM::String() const {
    return hw::Sprintf("[[%f, %f, %f], [%f, %f, %f]]", a_1 + 1, b, tx, c, d_1 + 1, ty);
}

std::array<float, 6> GeoM::elements32() const {
    return {static_cast<float>(a_1) + 1.0f, static_cast<float>(b), static_cast<float>(c),
            static_cast<float>(d_1) + 1.0f, static_cast<float>(tx), static_cast<float>(ty)};
}

// Works on the rounded floats, so it can be zero where IsInvertible says true: a scale of 1e-9
// stores about -0.999999999, which rounds to -1.0f, and the diagonal becomes 0.
float GeoM::det2x2() const {
    auto e = elements32();
    return e[0] * e[3] - e[1] * e[2];
}

}  // namespace drovik
