/*
 * Gives each UITest case the same starting state and offers helpers that judge drawn pixels. SetUp
 * starts the GL stack, then points the shape layer and the UI at the fixture's own scale and
 * pointer, so a test changes the layout or moves the cursor by writing those fields. TearDown
 * withdraws both before the fixture is destroyed.
 */
#pragma once

// Shared set-up of the toolkit's tests: the GL stack, a layout scale and a
// pointer the test moves.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/ui/text.hpp"

namespace hw::ui::testing {

struct FakePointer : Pointer {
    double x = -100, y = -100;
    bool left = false;
    std::pair<double, double> LiveCursorPosition() const override { return {x, y}; }
    bool IsMouseButtonPressed(int b) const override { return b == 0 && left; }
};

class UITest : public ::testing::Test {
public:
    void SetUp() override {
        auto& s = drovik::testgl::start();
        // A skip returns from SetUp at once and the test body does not run, but TearDown still
        // does.
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        scale = 1;
        shapes::SetLayoutScaleSource(&scale);
        shapes::InitRuntimePrimitives();
        SetUIScalePercent(100);
        SetHighContrastText(false);
        SetReducedMotion(false);
        SetPointer(&pointer);
    }
    void TearDown() override {
        SetPointer(nullptr);
        shapes::SetLayoutScaleSource(nullptr);
        SetUIScalePercent(100);
        SetHighContrastText(false);
        SetReducedMotion(false);
        SetHoverInteractionsSuppressed(false);
    }
    double scale = 1;
    FakePointer pointer;
};

// Judges a pixel by its alpha, the fourth byte of each four, strictly above the threshold: with 0,
// an alpha of 1 counts.
inline int inkedPixels(drovik::Image* img, int threshold = 0) {
    auto px = drovik::testgl::pixels(img);
    int n = 0;
    for (size_t i = 3; i < px.size(); i += 4) n += px[i] > threshold;
    return n;
}

// Equal but for the rasteriser's rounding: no channel off by more than 2.
inline bool samePixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (std::abs(int(a[i]) - int(b[i])) > 2) return false;
    }
    return true;
}
inline bool samePixels(drovik::Image* a, drovik::Image* b) {
    return samePixels(drovik::testgl::pixels(a), drovik::testgl::pixels(b));
}

}  // namespace hw::ui::testing
