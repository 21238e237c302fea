/*
 * Checks that the identity, scale and translate colour matrices each abort when Concat or Equals
 * is handed an implementation they do not know, and that concatenating the identity leaves each of
 * them equal to itself.
 */
#include <gtest/gtest.h>

#include "fork/drovik/internal/affine/colorm.hpp"

namespace drovik::affine {
namespace {

// A form from outside the three: Concat and Equals stop on it.
class foreignColorM final : public ColorM {
public:
    std::array<float, 4> Apply(std::array<float, 4> c) const override { return c; }
    float At(int r, int c) const override { return r == c ? 1.0f : 0.0f; }
    ColorMPtr Concat(const ColorMPtr& o) const override { return o; }
    void Elements(std::array<float, 16>& b, std::array<float, 4>& t) const override {
        b = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        t = {};
    }
    bool Equals(const ColorMPtr&) const override { return false; }
    // shared_from_this needs an object that a shared_ptr already owns, which is why the test
    // builds this one with make_shared.
    ColorMPtr Invert() const override { return shared_from_this(); }
    bool IsIdentity() const override { return true; }
    bool IsInvertible() const override { return true; }
    ColorMPtr Scale(float, float, float, float) const override { return shared_from_this(); }
    bool ScaleOnly() const override { return true; }
    std::string String() const override { return "foreign"; }
    ColorMPtr Translate(float, float, float, float) const override { return shared_from_this(); }
    std::array<float, 4> scaleElements() const override { return {1, 1, 1, 1}; }
};

TEST(ColorMForms, ConcatAndEqualsStopOnAForeignForm) {
    const ColorMPtr foreign = std::make_shared<foreignColorM>();
    const ColorMPtr forms[] = {Identity(), Identity()->Scale(2, 1, 1, 1), Identity()->Translate(0.5f, 0, 0, 0)};
    for (const ColorMPtr& c : forms) {
        SCOPED_TRACE(c->String());
        // EXPECT_DEATH runs the statement in a child process, so the abort of one form does not
        // keep the loop from checking the next. The text must match the message the child prints.
        EXPECT_DEATH((void)c->Concat(foreign), "affine: unexpected ColorM implementation");
        EXPECT_DEATH((void)c->Equals(foreign), "affine: unexpected ColorM implementation");
        EXPECT_TRUE(c->Equals(c->Concat(Identity())));
    }
}

}  // namespace
}  // namespace drovik::affine
