#pragma once

// Colour transforms of the draws: ColorScale multiplies premultiplied
// channels (folded into vertex colours); ColorM is an affine matrix on
// straight colours, applied per pixel by a shader variant.

#include <array>
#include <cstdint>
#include <string>

#include "fork/drovik/internal/affine/colorm.hpp"

namespace drovik {

// A colour with 16-bit premultiplied channels.
struct Color {
    std::uint16_t R = 0, G = 0, B = 0, A = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

class ColorScale {
public:
    void Reset() { *this = ColorScale(); }
    float R() const { return r_1 + 1; }
    float G() const { return g_1 + 1; }
    float B() const { return b_1 + 1; }
    float A() const { return a_1 + 1; }
    void Set(float r, float g, float b, float a) { r_1 = r - 1, g_1 = g - 1, b_1 = b - 1, a_1 = a - 1; }
    void SetR(float r) { r_1 = r - 1; }
    void SetG(float g) { g_1 = g - 1; }
    void SetB(float b) { b_1 = b - 1; }
    void SetA(float a) { a_1 = a - 1; }
    void SetWithColor(Color c);
    void Scale(float r, float g, float b, float a) { Set(R() * r, G() * g, B() * b, A() * a); }
    void ScaleAlpha(float a) { Scale(a, a, a, a); }
    void ScaleWithColor(Color c);
    void ScaleWithColorScale(const ColorScale& o) { Scale(o.R(), o.G(), o.B(), o.A()); }
    std::string String() const;

private:
    float r_1 = 0, g_1 = 0, b_1 = 0, a_1 = 0;
};

class ColorM {
public:
    void Reset() { impl.reset(); }
    std::string String() const { return get()->String(); }
    Color Apply(Color c) const;
    void Concat(const ColorM& other);
    void Scale(double r, double g, double b, double a);
    void ScaleWithColor(Color c);
    void Translate(double r, double g, double b, double a);
    void RotateHue(double theta) { ChangeHSV(theta, 1, 1); }
    void ChangeHSV(double hueTheta, double saturationScale, double valueScale);
    double Element(int i, int j) const { return get()->At(i, j); }
    void SetElement(int i, int j, double v);
    bool IsInvertible() const { return get()->IsInvertible(); }
    void Invert();

    const affine::ColorMPtr& get() const;

private:
    affine::ColorMPtr impl;
};

// Folds a scale-only matrix into a colour factor; returns whether the
// matrix that remains is the identity.
bool colorMToScale(const ColorM& m, ColorM& rest, std::array<float, 4>& factor);

}  // namespace drovik
