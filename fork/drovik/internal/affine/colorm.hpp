#pragma once

// A colour matrix works on straight (not premultiplied) colours: a 4x4 body
// plus a translation. Three immutable forms keep the common cases cheap.

#include <array>
#include <memory>
#include <string>

namespace drovik::affine {

class ColorM;
using ColorMPtr = std::shared_ptr<const ColorM>;

class ColorM : public std::enable_shared_from_this<ColorM> {
public:
    virtual ~ColorM() = default;
    // Straight colour in [0,1] channels; the result is clamped to [0,1].
    virtual std::array<float, 4> Apply(std::array<float, 4> c) const = 0;
    virtual float At(int row, int col) const = 0;
    virtual ColorMPtr Concat(const ColorMPtr& other) const = 0;
    // Body column by column, then translation.
    virtual void Elements(std::array<float, 16>& body, std::array<float, 4>& translate) const = 0;
    virtual bool Equals(const ColorMPtr& other) const = 0;
    virtual ColorMPtr Invert() const = 0;
    virtual bool IsIdentity() const = 0;
    virtual bool IsInvertible() const = 0;
    virtual ColorMPtr Scale(float r, float g, float b, float a) const = 0;
    virtual bool ScaleOnly() const = 0;
    virtual std::string String() const = 0;
    virtual ColorMPtr Translate(float r, float g, float b, float a) const = 0;
    virtual std::array<float, 4> scaleElements() const = 0;
};

ColorMPtr Identity();
ColorMPtr ColorMSetElement(const ColorMPtr& c, int row, int col, float v);
ColorMPtr ChangeHSV(const ColorMPtr& c, double hueTheta, float saturationScale, float valueScale);

}  // namespace drovik::affine
