/*
 * Pins down the arithmetic and the failure messages of the geometry matrix, the blend conversions
 * and the colour transforms. Many checks compare the order of two operations or the printed form
 * of a matrix, because that form shows which representation is in use. Misuse that ends the
 * process is covered by death tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fork/drovik/colorm.hpp"
#include "fork/drovik/geom.hpp"
#include "fork/drovik/graphics.hpp"

namespace drovik {
namespace {

TEST(GeoM, Basics) {
    GeoM g;
    EXPECT_EQ(g.Apply(3, 4), (std::pair<double, double>{3, 4}));
    EXPECT_EQ(g.Element(0, 0), 1);
    EXPECT_EQ(g.String(), "[[1.000000, 0.000000, 0.000000], [0.000000, 1.000000, 0.000000]]");
    // The operation called first acts first: (1 + 10) * 2 = 22 here, but 1 * 2 + 10 = 12 for b
    // below.
    GeoM a;
    a.Translate(10, 0);
    a.Scale(2, 2);
    EXPECT_EQ(a.Apply(1, 1), (std::pair<double, double>{22, 2}));
    GeoM b;
    b.Scale(2, 2);
    b.Translate(10, 0);
    EXPECT_EQ(b.Apply(1, 1), (std::pair<double, double>{12, 2}));
    GeoM n;
    // A turn by 0 has to leave the NaN in place.
    n.SetElement(0, 2, std::nan(""));
    GeoM before = n;
    n.Rotate(0);
    EXPECT_TRUE(std::isnan(n.Element(0, 2)));
    (void)before;
    GeoM r;
    r.Rotate(1.0);
    r.Translate(3, 4);
    GeoM inv = r;
    inv.Invert();
    auto [x, y] = r.Apply(5, 6);
    // Applying the inverse to the moved point has to lead back to (5, 6), within rounding.
    auto [x2, y2] = inv.Apply(x, y);
    EXPECT_NEAR(x2, 5, 1e-9);
    EXPECT_NEAR(y2, 6, 1e-9);
}

TEST(GeoMDeath, Errors) {
    GeoM g;
    EXPECT_DEATH(g.Element(2, 0), "drovik: i or j is out of index");
    // A zero scale on one axis flattens the plane, so no inverse exists.
    g.Scale(0, 1);
    EXPECT_DEATH(g.Invert(), "drovik: g is not invertible");
}

TEST(Blend, Conversions) {
    struct Case { const char* name; Blend in; graphicsdriver::Blend want; };
    // The two sides number their factors differently, and a 0 on the public side depends on its
    // place: it becomes 1 as a source factor and 5 as a destination factor. The operations in the
    // last two fields pass through unchanged.
    const Case cases[] = {
        {"zero", {}, {1, 1, 5, 5, 0, 0}},
        {"default factors with subtract", {0, 0, 0, 0, 1, 1}, {1, 1, 5, 5, 1, 1}},
        {"default destination", {2, 2, 0, 0, 0, 0}, {1, 1, 5, 5, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.in.internalBlend(), c.want);
    }
    const std::pair<Blend, graphicsdriver::Blend> named[] = {
        {BlendSourceOver, graphicsdriver::BlendSourceOver}, {BlendClear, graphicsdriver::BlendClear},
        {BlendCopy, graphicsdriver::BlendCopy}, {BlendXor, graphicsdriver::BlendXor},
        {BlendLighter, graphicsdriver::BlendLighter}, {BlendDestinationAtop, graphicsdriver::BlendDestinationAtop},
    };
    for (const auto& [pub, drv] : named) EXPECT_EQ(pub.internalBlend(), drv);
    EXPECT_EQ(drawBlend(CompositeModeMultiply, {}), (graphicsdriver::Blend{6, 6, 0, 0, 0, 0}));
    // A given composite mode wins over the blend passed beside it.
    EXPECT_EQ(drawBlend(CompositeModeCopy, BlendXor), graphicsdriver::BlendCopy);
}

TEST(BlendDeath, InvalidCodes) {
    EXPECT_DEATH(compositeModeBlend(0), "drovik: invalid composite mode: 0");
    EXPECT_DEATH(compositeModeBlend(15), "drovik: invalid composite mode: 15");
    EXPECT_DEATH((Blend{11, 0, 0, 0, 0, 0}.internalBlend()), "drovik: invalid blend factor: 11");
    EXPECT_DEATH(internalBlendToBlend({10, 1, 1, 1, 0, 0}), "drovik: invalid blend factor: 10");
}

TEST(ColorM, Forms) {
    ColorM m;
    EXPECT_EQ(m.String(), "Identity[]");
    EXPECT_TRUE(m.IsInvertible());
    EXPECT_EQ(m.Element(0, 0), 1);
    EXPECT_EQ(m.Element(2, 4), 0);
    m.Scale(2, 1, 1, 1);
    m.Translate(0.1, 0, 0, 0);
    EXPECT_FLOAT_EQ(m.Element(0, 0), 2);
    EXPECT_FLOAT_EQ(m.Element(0, 4), 0.1f);
    // The same two steps in either order: 0.25 * 2 + 0.1 = 0.6 for a, (0.25 + 0.1) * 2 = 0.7 for
    // b.
    ColorM a, b;
    a.Scale(2, 2, 2, 1);
    a.Translate(0.1, 0.1, 0.1, 0);
    b.Translate(0.1, 0.1, 0.1, 0);
    b.Scale(2, 2, 2, 1);
    // Straight red 0.25 at full alpha.
    Color red{16384, 0, 0, 65535};
    EXPECT_NEAR(a.Apply(red).R / 65535.0, 0.6, 1e-3);
    EXPECT_NEAR(b.Apply(red).R / 65535.0, 0.7, 1e-3);
    ColorM s;
    s.Scale(2, 4, 1, 1);
    s.Invert();
    EXPECT_FLOAT_EQ(s.Element(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(s.Element(1, 1), 0.25f);
    EXPECT_EQ(s.String(), "Scale[0.500000, 0.250000, 1.000000, 1.000000]");
    // A translation no longer fits the scale form, so the whole matrix is printed.
    s.Translate(0, 0, 0, 0.5);
    EXPECT_EQ(s.String(),
              "[[0.500000, 0.000000, 0.000000, 0.000000, 0.000000], [0.000000, 0.250000, 0.000000, 0.000000, 0.000000], "
              "[0.000000, 0.000000, 1.000000, 0.000000, 0.000000], [0.000000, 0.000000, 0.000000, 1.000000, 0.500000]]");
    ColorM id;
    // Writing the value that is already there has to keep the matrix an identity.
    id.SetElement(0, 0, 1);
    std::array<float, 4> f;
    ColorM rest;
    EXPECT_TRUE(colorMToScale(id, rest, f));
}

TEST(ColorM, Folding) {
    struct Case { const char* name; std::array<double, 4> s; bool folded; std::array<float, 4> factor; };
    // Colour factors above 1 or NaN keep the matrix, and the factor stays at 1. Alpha may exceed
    // 1: with 2, each colour factor becomes 1 * 2.
    const Case cases[] = {
        {"half", {0.5, 0.5, 0.5, 0.5}, true, {0.25f, 0.25f, 0.25f, 0.5f}},
        {"red 1.5", {1.5, 1, 1, 1}, false, {1, 1, 1, 1}},
        {"alpha 2", {1, 1, 1, 2}, true, {2, 2, 2, 2}},
        {"red NaN", {NAN, 1, 1, 1}, false, {1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ColorM m, rest;
        m.Scale(c.s[0], c.s[1], c.s[2], c.s[3]);
        std::array<float, 4> f;
        EXPECT_EQ(colorMToScale(m, rest, f), c.folded);
        EXPECT_EQ(f, c.factor);
    }
}

TEST(ColorM, ApplyAndHSV) {
    ColorM s;
    s.Scale(2, 1, 1, 1);
    Color red{39321, 0, 0, 65535};  // straight red 0.6
    // 0.6 * 2 = 1.2 is held at full red instead of wrapping around.
    EXPECT_EQ(s.Apply(red).R, 65535);
    EXPECT_EQ(s.Apply(Color{}).A, 0);
    ColorM v;
    v.ChangeHSV(0, 1, 0.5);
    // No turn and full saturation is exactly a brightness scale, which a draw folds.
    EXPECT_EQ(v.String(), "Scale[0.500000, 0.500000, 0.500000, 1.000000]");
    std::array<float, 4> f;
    ColorM rest;
    EXPECT_TRUE(colorMToScale(v, rest, f));
    EXPECT_EQ(f, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1}));
    ColorM grey;
    grey.ChangeHSV(1.0, 0, 1);
    Color c{65535, 0, 0, 65535};
    // Without saturation only the brightness of red is left, 0.299, equal in red and green
    // whatever the hue turn.
    EXPECT_NEAR(grey.Apply(c).R / 65535.0, 0.299, 1e-3);
    EXPECT_NEAR(grey.Apply(c).G / 65535.0, 0.299, 1e-3);
}

TEST(ColorM, InvertSingularDies) {
    ColorM m;
    // Zeroing a diagonal element of the identity leaves an empty row, which makes the matrix
    // singular.
    m.SetElement(0, 0, 0);
    EXPECT_FALSE(m.IsInvertible());
    EXPECT_DEATH(m.Invert(), "affine: c is not invertible");
}

TEST(ColorScale, Basics) {
    ColorScale c;
    EXPECT_EQ(c.R(), 1);
    EXPECT_EQ(c.String(), "(1.000000,1.000000,1.000000,1.000000)");
    // The channels are premultiplied, so fading scales red along with alpha.
    c.ScaleAlpha(0.5);
    EXPECT_EQ(c.R(), 0.5f);
    EXPECT_EQ(c.A(), 0.5f);
}

}  // namespace
}  // namespace drovik
