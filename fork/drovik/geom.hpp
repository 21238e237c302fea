#pragma once

// The 2-D affine transform of the draws: (a·x + b·y + tx, c·x + d·y + ty).
// a and d are stored minus one, so the zero value is the identity.

#include <array>
#include <string>
#include <utility>

namespace drovik {

class GeoM {
public:
    void Reset() { *this = GeoM(); }
    std::pair<double, double> Apply(double x, double y) const;
    double Element(int i, int j) const;
    void SetElement(int i, int j, double v);
    void Concat(const GeoM& o);
    void Scale(double x, double y);
    void Translate(double tx, double ty);
    void Rotate(double theta);
    void Skew(double skewX, double skewY);
    bool IsInvertible() const;
    void Invert();
    std::string String() const;
    std::array<float, 6> elements32() const;  // a, b, c, d, tx, ty
    float det2x2() const;
    friend bool operator==(const GeoM&, const GeoM&) = default;

private:
    void set(double a, double b, double c, double d, double tx_, double ty_) {
        a_1 = a - 1, this->b = b, this->c = c, d_1 = d - 1, tx = tx_, ty = ty_;
    }
    double a_1 = 0, b = 0, c = 0, d_1 = 0, tx = 0, ty = 0;
};

}  // namespace drovik
