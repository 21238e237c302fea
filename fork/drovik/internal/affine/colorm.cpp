/*
 * Colour matrices in three forms: identity, a scale of the four channels, and a full 4 by 4 body
 * with a translation. Operations leave their operands alone and return a shared matrix, often the
 * operand itself when nothing changes. Calling a.Concat(b) gives the matrix that applies a first
 * and then b. Simple forms are kept where they are cheap to detect, and the full form answers
 * IsIdentity and ScaleOnly from its values, so the form alone does not tell what a matrix does.
 */
#include "fork/drovik/internal/affine/colorm.hpp"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::affine {

namespace {

using Body = std::array<float, 16>;
using Vec4 = std::array<float, 4>;

// Bodies are stored column by column: row r of column c is at 4 * c + r, which puts the diagonal
// at 0, 5, 10 and 15.
constexpr Body identityBody = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The order of the arguments matters for NaN: the comparison in std::max is then false and the
// result is 0.
float clamp01(float x) { return std::min(1.0f, std::max(0.0f, x)); }

class colorMImplScale;
class colorMImplBodyTranslate;

ColorMPtr makeScale(Vec4 s);
ColorMPtr makeBT(const Body& b, const Vec4& t);
// The other side of a Concat or Equals must be one of the three forms here.
const ColorMPtr& known(const ColorMPtr& o);

// Writes four rows of five numbers, the fifth being the translation.
std::string elementsString(const ColorM& c) {
    std::string s = "[";
    for (int r = 0; r < 4; ++r) {
        if (r) s += ", ";
        s += "[";
        for (int col = 0; col < 5; ++col) {
            if (col) s += ", ";
            s += hw::Sprintf("%f", c.At(r, col));
        }
        s += "]";
    }
    return s + "]";
}

class ColorMIdentity final : public ColorM {
public:
    // Returns the colour unclamped, unlike the other two forms: a channel of 1.5 stays 1.5 here.
    Vec4 Apply(Vec4 c) const override { return c; }
    float At(int r, int c) const override { return r == c ? 1.0f : 0.0f; }
    ColorMPtr Concat(const ColorMPtr& o) const override { return known(o); }
    void Elements(Body& b, Vec4& t) const override {
        b = identityBody;
        t = {0, 0, 0, 0};
    }
    // Compares by value, so a scale of ones or a full matrix that holds the identity is equal too.
    bool Equals(const ColorMPtr& o) const override { return known(o)->IsIdentity(); }
    // shared_from_this needs an owning shared_ptr, so matrices have to be created through
    // make_shared, as the factories here do.
    ColorMPtr Invert() const override { return shared_from_this(); }
    bool IsIdentity() const override { return true; }
    bool IsInvertible() const override { return true; }
    ColorMPtr Scale(float r, float g, float b, float a) const override {
        if (r == 1 && g == 1 && b == 1 && a == 1) return shared_from_this();
        return makeScale({r, g, b, a});
    }
    bool ScaleOnly() const override { return true; }
    std::string String() const override { return "Identity[]"; }
    ColorMPtr Translate(float r, float g, float b, float a) const override {
        if (r == 0 && g == 0 && b == 0 && a == 0) return shared_from_this();
        return makeBT(identityBody, {r, g, b, a});
    }
    Vec4 scaleElements() const override { return {1, 1, 1, 1}; }
};

class colorMImplScale final : public ColorM {
public:
    explicit colorMImplScale(Vec4 s) : scale(s) {}
    Vec4 Apply(Vec4 c) const override {
        for (int i = 0; i < 4; ++i) c[i] = clamp01(c[i] * scale[i]);
        return c;
    }
    float At(int r, int c) const override { return r == c ? scale[r] : 0.0f; }
    ColorMPtr Concat(const ColorMPtr& o) const override {
        if (known(o)->IsIdentity()) return shared_from_this();
        // Two scales multiply channel by channel and stay a scale: 0.5 followed by 0.5 is 0.25.
        if (o->ScaleOnly()) {
            auto s = o->scaleElements();
            if (s == Vec4{1, 1, 1, 1}) return shared_from_this();
            return makeScale({scale[0] * s[0], scale[1] * s[1], scale[2] * s[2], scale[3] * s[3]});
        }
        Body ob;
        Vec4 ot;
        o->Elements(ob, ot);
        Body b;
        // This scale acts on the input of o, so it multiplies o's columns. A red factor of 0.5
        // halves ob[0] to ob[3]. The translation of o is added afterwards and stays as it is.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) b[4 * c + r] = ob[4 * c + r] * scale[c];
        return makeBT(b, ot);
    }
    void Elements(Body& b, Vec4& t) const override {
        b = {};
        for (int i = 0; i < 4; ++i) b[5 * i] = scale[i];
        t = {0, 0, 0, 0};
    }
    // Asking ScaleOnly first lets a full matrix that merely scales compare equal, and keeps
    // scaleElements from hiding its other elements.
    bool Equals(const ColorMPtr& o) const override { return known(o)->ScaleOnly() && o->scaleElements() == scale; }
    // Check IsInvertible first: a zero factor does not panic here as it does in the full form, but
    // gives an infinite one.
    ColorMPtr Invert() const override { return makeScale({1 / scale[0], 1 / scale[1], 1 / scale[2], 1 / scale[3]}); }
    bool IsIdentity() const override { return scale == Vec4{1, 1, 1, 1}; }
    bool IsInvertible() const override { return scale[0] != 0 && scale[1] != 0 && scale[2] != 0 && scale[3] != 0; }
    ColorMPtr Scale(float r, float g, float b, float a) const override {
        if (r == 1 && g == 1 && b == 1 && a == 1) return shared_from_this();
        return makeScale({scale[0] * r, scale[1] * g, scale[2] * b, scale[3] * a});
    }
    bool ScaleOnly() const override { return true; }
    std::string String() const override {
        return hw::Sprintf("Scale[%f, %f, %f, %f]", scale[0], scale[1], scale[2], scale[3]);
    }
    ColorMPtr Translate(float r, float g, float b, float a) const override {
        if (r == 0 && g == 0 && b == 0 && a == 0) return shared_from_this();
        Body bd;
        Vec4 t;
        // An offset does not fit the scale form, so the factors move to the diagonal of a full
        // matrix.
        Elements(bd, t);
        return makeBT(bd, {r, g, b, a});
    }
    Vec4 scaleElements() const override { return scale; }
    Vec4 scale;
};

// Determinant of the 3 by 3 matrix picked out by the given rows and columns, expanded along r0.
// det4 and Invert use it for their minors.
float det3(const Body& m, int r0, int r1, int r2, int c0, int c1, int c2) {
    auto at = [&](int r, int c) { return m[4 * c + r]; };
    return at(r0, c0) * (at(r1, c1) * at(r2, c2) - at(r1, c2) * at(r2, c1)) -
           at(r0, c1) * (at(r1, c0) * at(r2, c2) - at(r1, c2) * at(r2, c0)) +
           at(r0, c2) * (at(r1, c0) * at(r2, c1) - at(r1, c1) * at(r2, c0));
}

// Expands along row 0, whose element in column c is m[4 * c]. For c = 1 the minor takes columns 0,
// 2 and 3 and the sign is negative.
float det4(const Body& m) {
    float d = 0;
    for (int c = 0; c < 4; ++c) {
        int cs[3], k = 0;
        for (int j = 0; j < 4; ++j)
            if (j != c) cs[k++] = j;
        float minor = det3(m, 1, 2, 3, cs[0], cs[1], cs[2]);
        d += (c % 2 ? -1.0f : 1.0f) * m[4 * c] * minor;
    }
    return d;
}

class colorMImplBodyTranslate final : public ColorM {
public:
    colorMImplBodyTranslate(const Body& b, const Vec4& t) : body(b), translate(t) {}
    Vec4 Apply(Vec4 c) const override {
        Vec4 o;
        // Clamps after the translation, so a sum of 1.5 with an offset of -0.75 gives 0.75 and not
        // 0.25.
        for (int r = 0; r < 4; ++r)
            o[r] = clamp01((((body[r] * c[0] + body[4 + r] * c[1]) + body[8 + r] * c[2]) + body[12 + r] * c[3]) +
                           translate[r]);
        return o;
    }
    float At(int r, int c) const override { return c == 4 ? translate[r] : body[4 * c + r]; }
    ColorMPtr Concat(const ColorMPtr& o) const override {
        if (known(o)->IsIdentity()) return shared_from_this();
        Body ob;
        Vec4 ot;
        o->Elements(ob, ot);
        Body b;
        // The product is ob times body: o is applied second, so it stands on the left.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                float acc = 0;
                for (int k = 0; k < 4; ++k) acc += ob[4 * k + r] * body[4 * c + k];
                b[4 * c + r] = acc;
            }
        Vec4 t;
        // This translation passes through o's body before o's own is added. A red offset of 0.2
        // followed by a red scale of 0.5 leaves 0.1.
        for (int r = 0; r < 4; ++r)
            t[r] = ((((ob[r] * translate[0]) + ob[4 + r] * translate[1]) + ob[8 + r] * translate[2]) +
                    ob[12 + r] * translate[3]) +
                   ot[r];
        return makeBT(b, t);
    }
    void Elements(Body& b, Vec4& t) const override {
        b = body;
        t = translate;
    }
    bool Equals(const ColorMPtr& o) const override {
        Body ob;
        Vec4 ot;
        known(o)->Elements(ob, ot);
        // Exact comparison, so matrices that differ only by rounding are not equal.
        for (int i = 0; i < 16; ++i)
            if (ob[i] != body[i]) return false;
        for (int i = 0; i < 4; ++i)
            if (ot[i] != translate[i]) return false;
        return true;
    }
    ColorMPtr Invert() const override {
        float d = det4(body);
        // Callers that cannot rule out a zero determinant must ask IsInvertible first.
        if (d == 0) hw::panicf("affine: c is not invertible");
        float inv = 1 / d;
        Body b;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                int rs[3], cs[3], k = 0, l = 0;
                for (int j = 0; j < 4; ++j)
                    if (j != r) rs[k++] = j;
                for (int j = 0; j < 4; ++j)
                    if (j != c) cs[l++] = j;
                float cof = ((r + c) % 2 ? -1.0f : 1.0f) * det3(body, rs[0], rs[1], rs[2], cs[0], cs[1], cs[2]);
                // The adjugate is the transposed cofactor matrix.
                b[4 * r + c] = cof * inv;
            }
        // Undoing "multiply by M, then add t" means subtracting t first, which amounts to an
        // offset of minus the inverse times t.
        Vec4 t;
        for (int r = 0; r < 4; ++r)
            t[r] = -(b[r] * translate[0] + b[4 + r] * translate[1] + b[8 + r] * translate[2] +
                     b[12 + r] * translate[3]);
        return makeBT(b, t);
    }
    bool IsIdentity() const override { return body == identityBody && translate == Vec4{0, 0, 0, 0}; }
    bool IsInvertible() const override { return det4(body) != 0; }
    ColorMPtr Scale(float r, float g, float b, float a) const override {
        if (r == 1 && g == 1 && b == 1 && a == 1) return shared_from_this();
        const float s[4] = {r, g, b, a};
        // Falls back to the simpler form when the values allow it.
        if (ScaleOnly()) return makeScale({body[0] * r, body[5] * g, body[10] * b, body[15] * a});
        Body nb = body;
        Vec4 nt = translate;
        // The scale acts on the output, so it multiplies rows and the offsets as well. Concat of
        // the scale form multiplies columns because there the scale comes first.
        for (int row = 0; row < 4; ++row) {
            for (int c = 0; c < 4; ++c) nb[4 * c + row] *= s[row];
            nt[row] *= s[row];
        }
        return makeBT(nb, nt);
    }
    bool ScaleOnly() const override {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (r != c && body[4 * c + r] != 0) return false;
        return translate[0] == 0 && translate[1] == 0 && translate[2] == 0 && translate[3] == 0;
    }
    std::string String() const override { return elementsString(*this); }
    ColorMPtr Translate(float r, float g, float b, float a) const override {
        if (r == 0 && g == 0 && b == 0 && a == 0) return shared_from_this();
        return makeBT(body, {translate[0] + r, translate[1] + g, translate[2] + b, translate[3] + a});
    }
    // Meaningful only when ScaleOnly holds, as the other elements are dropped.
    Vec4 scaleElements() const override { return {body[0], body[5], body[10], body[15]}; }
    Body body;
    Vec4 translate;
};

ColorMPtr makeScale(Vec4 s) { return std::make_shared<colorMImplScale>(s); }
ColorMPtr makeBT(const Body& b, const Vec4& t) { return std::make_shared<colorMImplBodyTranslate>(b, t); }

// BT.601 full range, column by column.
const Body rgbToYCbCr = {0.2990f, -0.1687f, 0.5000f, 0, 0.5870f, -0.3313f, -0.4187f, 0,
                         0.1140f, 0.5000f,  -0.0813f, 0, 0,       0,        0,        1};
// Takes luma and two colour differences back to RGB. The differences are centred on zero, with no
// offset, so grey has none and a hue turn leaves it unchanged.
const Body yCbCrToRgb = {1, 1, 1, 0, 0, -0.34414f, 1.772f, 0, 1.402f, -0.71414f, 0, 0, 0, 0, 0, 1};

const ColorMPtr& known(const ColorMPtr& o) {
    // Reads the dynamic type and accepts exactly the three forms. The argument itself is returned,
    // so the check can sit inside an expression.
    const std::type_info& k = typeid(*o);
    if (k != typeid(ColorMIdentity) && k != typeid(colorMImplScale) && k != typeid(colorMImplBodyTranslate))
        hw::panicf("affine: unexpected ColorM implementation");
    return o;
}

}  // namespace

ColorMPtr Identity() {
    static const ColorMPtr id = std::make_shared<ColorMIdentity>();
    return id;
}

// row must be 0 to 3 and col 0 to 4, where 4 is the translation. The elements are copied, so c
// does not change, and the result has the full form whatever its values.
ColorMPtr ColorMSetElement(const ColorMPtr& c, int row, int col, float v) {
    Body b;
    Vec4 t;
    c->Elements(b, t);
    if (col == 4)
        t[row] = v;
    else
        b[4 * col + row] = v;
    return makeBT(b, t);
}

// Goes through luma and colour differences, where a hue turn is a plain rotation. The steps are
// concatenated in the order they apply, after c. hueTheta is in radians.
ColorMPtr ChangeHSV(const ColorMPtr& c, double hueTheta, float s, float v) {
    // No turn and no saturation change is a pure brightness scale, which the
    // draw can still fold into the vertex colour.
    if (hueTheta == 0 && s == 1) return c->Scale(v, v, v, 1);
    float sinv = static_cast<float>(std::sin(hueTheta));
    float cosv = static_cast<float>(std::cos(hueTheta));
    auto r = c->Concat(makeBT(rgbToYCbCr, {0, 0, 0, 0}));
    // Turns the two colour differences and leaves luma and alpha alone. At a quarter turn the
    // first difference becomes the second, and the second becomes minus the first.
    Body rot = {1, 0, 0, 0, 0, cosv, sinv, 0, 0, -sinv, cosv, 0, 0, 0, 0, 1};
    r = r->Concat(makeBT(rot, {0, 0, 0, 0}));
    // Brightness scales all three parts and saturation just the differences. With s = 0 they
    // vanish and v times the luma remains, a grey.
    r = r->Concat(makeScale({v, s * v, s * v, 1}));
    return r->Concat(makeBT(yCbCrToRgb, {0, 0, 0, 0}));
}

}  // namespace drovik::affine
