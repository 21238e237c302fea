/*
 * Applies and combines colour transforms. ColorScale works on premultiplied channels directly,
 * while ColorM divides the alpha out first and replaces its shared matrix with a new one on each
 * change. An unset matrix stands for the identity, so the code goes through get() instead of using
 * impl directly. colorMToScale turns a simple matrix into a plain factor.
 */
#include "fork/drovik/colorm.hpp"

#include <cmath>

#include "internal/core/format.hpp"

namespace drovik {

void ColorScale::SetWithColor(Color c) { Set(c.R / 65535.0f, c.G / 65535.0f, c.B / 65535.0f, c.A / 65535.0f); }
void ColorScale::ScaleWithColor(Color c) { Scale(c.R / 65535.0f, c.G / 65535.0f, c.B / 65535.0f, c.A / 65535.0f); }
std::string ColorScale::String() const { return hw::Sprintf("(%f,%f,%f,%f)", R(), G(), B(), A()); }

const affine::ColorMPtr& ColorM::get() const {
    if (!impl) {
        static const affine::ColorMPtr id = affine::Identity();
        return id;
    }
    return impl;
}

Color ColorM::Apply(Color c) const {
    std::array<float, 4> f{0, 0, 0, 0};
    // With zero alpha there is nothing to divide by, so the colour stays all zero.
    if (c.A != 0) {
        float a = static_cast<float>(c.A);
        f = {c.R / a, c.G / a, c.B / a, c.A / 65535.0f};
    }
    auto o = get()->Apply(f);
    // Truncates instead of rounding: 0.5 becomes 32767.
    auto to16 = [](float x) { return static_cast<std::uint16_t>(x * 65535.0f); };
    // The result is straight, as the matrix works on straight colours.
    return Color{to16(o[0]), to16(o[1]), to16(o[2]), to16(o[3])};
}

void ColorM::Concat(const ColorM& other) {
    if (!other.impl) return;
    impl = get()->Concat(other.impl);
}

void ColorM::Scale(double r, double g, double b, double a) {
    impl = get()->Scale(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
}

void ColorM::ScaleWithColor(Color c) {
    if (c.A == 0) {
        Scale(0, 0, 0, 0);
        return;
    }
    double a = c.A;
    // Straight factors: {30000, 0, 0, 60000} scales red by 0.5 and alpha by about 0.916.
    Scale(c.R / a, c.G / a, c.B / a, a / 65535.0);
}

void ColorM::Translate(double r, double g, double b, double a) {
    impl = get()->Translate(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
}

void ColorM::ChangeHSV(double hueTheta, double s, double v) {
    impl = affine::ChangeHSV(get(), hueTheta, static_cast<float>(s), static_cast<float>(v));
}

void ColorM::SetElement(int i, int j, double v) { impl = affine::ColorMSetElement(get(), i, j, static_cast<float>(v)); }

void ColorM::Invert() { impl = get()->Invert(); }

bool colorMToScale(const ColorM& m, ColorM& rest, std::array<float, 4>& factor) {
    factor = {1, 1, 1, 1};
    rest = m;
    const auto& c = m.get();
    if (c->IsIdentity()) return true;
    if (!c->ScaleOnly()) return false;
    float r = c->At(0, 0), g = c->At(1, 1), b = c->At(2, 2), a = c->At(3, 3);
    // Tested as ranges that hold, so a NaN factor keeps its matrix.
    if (!(r >= 0 && r <= 1 && g >= 0 && g <= 1 && b >= 0 && b <= 1 && a >= 0)) return false;
    rest.Reset();
    // The factor is for premultiplied channels, so alpha goes into each: 0.5 throughout gives
    // 0.25, 0.25, 0.25, 0.5.
    factor = {r * a, g * a, b * a, a};
    return true;
}

}  // namespace drovik
