// The window layer's Windows calls against the system (Wine's in CI).

#include <gtest/gtest.h>

#include "fork/drovik/internal/ui/os_win32.hpp"

namespace drovik::ui::win32 {
namespace {

TEST(WindowsWindowPosition, TitleBarStaysOnTheMonitor) {
    auto caption23 = [](int) { return 23; };
    struct Case {
        std::int64_t x, y, left, top;
        bool decorated;
        std::int64_t wantX, wantY;
    } cases[] = {
        {0, 0, 0, 0, false, 0, 0},             // undecorated: as asked
        {-40, -10, 0, 0, false, -40, -10},     // undecorated: even off the monitor
        {100, 0, 0, 0, true, 100, 23},         // at the very top: moved down by the caption
        {-5, 200, 0, 0, true, 0, 200},         // left of the monitor: pulled onto it
        {1900, 10, 1920, 0, true, 1920, 23},   // second monitor to the right
        {2000, 300, 1920, 0, true, 2000, 300}, // already clear
    };
    for (const auto& c : cases) {
        auto r = adjustWindowPosition(c.x, c.y, c.left, c.top, c.decorated, caption23);
        ASSERT_TRUE(r) << r.error().Message();
        EXPECT_EQ(r->first, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(r->second, c.wantY) << c.x << "," << c.y;
    }
}

TEST(WindowsWindowPosition, ZeroCaptionHeightIsAnError) {
    auto r = adjustWindowPosition(0, 0, 0, 0, true, [](int) { return 0; });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "ui: GetSystemMetrics returned 0");
}

TEST(WindowsWindowPosition, SystemCaptionHeightIsUsed) {
    int caption = systemMetrics(4);
    ASSERT_GT(caption, 0);
    auto r = adjustWindowPosition(10, 0, 0, 0, true);
    ASSERT_TRUE(r) << r.error().Message();
    EXPECT_EQ(r->second, caption);
}

TEST(WindowsPointer, PositionIsReadable) {
    auto p = cursorPos();
    ASSERT_TRUE(p) << p.error().Message();
}

}  // namespace
}  // namespace drovik::ui::win32
