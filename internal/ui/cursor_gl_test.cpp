#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/ui/cursor_draw.hpp"
#include "internal/ui/cursor_native.hpp"

namespace hw::input {
namespace {

struct box {
    int x0 = 64, y0 = 64, x1 = -1, y1 = -1;
};

// The pixels of a 64 by 64 image whose alpha is above 40.
box covered(const std::vector<uint8_t>& px) {
    box b;
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            if (px[(size_t(y) * 64 + x) * 4 + 3] <= 40) continue;
            b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
        }
    }
    return b;
}

double inkOf(const std::vector<uint8_t>& px) {
    double sum = 0;
    for (size_t i = 3; i < px.size(); i += 4) sum += px[i];
    return sum;
}

class CursorGL : public ::testing::Test {
public:
    void SetUp() override {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        shapes::SetLayoutScaleSource(&scale);
        shapes::InitRuntimePrimitives();
    }
    void TearDown() override { shapes::SetLayoutScaleSource(nullptr); }
    double scale = 1;
};

// The software cursors drawn on the GPU land where the native images, drawn
// from the same strokes on the CPU, put them.
TEST_F(CursorGL, SoftwareCursorsMatchTheNativeImages) {
    for (int style = 1; style <= 6; style++) {
        SCOPED_TRACE(style);
        bool selectable = style == 6;
        NativeCursor n = PlatformCursorImage(selectable ? 1 : style, selectable);
        auto img = drovik::NewImage(64, 64);
        if (selectable) {
            DrawSelectableCursor(img.get(), n.HotX, n.HotY, 0.5);
        } else {
            DrawMouseCursor(img.get(), style, n.HotX, n.HotY, 0.5);
        }
        auto px = drovik::testgl::pixels(img.get());
        // The shape primitives soften every edge by a pixel, so their strokes
        // carry more alpha than the supersampled ones; the covered area and
        // the amount of ink agree.
        box gpu = covered(px), cpu = covered(n.Image->Pixels);
        EXPECT_NEAR(gpu.x0, cpu.x0, 2);
        EXPECT_NEAR(gpu.y0, cpu.y0, 2);
        EXPECT_NEAR(gpu.x1, cpu.x1, 2);
        EXPECT_NEAR(gpu.y1, cpu.y1, 2);
        double ratio = inkOf(px) / inkOf(n.Image->Pixels);
        EXPECT_GT(ratio, 0.8);
        EXPECT_LT(ratio, 1.7);
    }
}

TEST_F(CursorGL, SystemStyleDrawsNothing) {
    auto img = drovik::NewImage(64, 64);
    for (int style : {0, 6}) DrawMouseCursor(img.get(), style, 32, 32, 0.5);
    for (uint8_t b : drovik::testgl::pixels(img.get())) ASSERT_EQ(b, 0);
}

}  // namespace
}  // namespace hw::input
