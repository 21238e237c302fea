/*
 * Feeds ScreenShake scripted draws to check which trigger wins, how offsets fade, and how many
 * draws each update takes.
 */
#include "internal/scenes/gameplay/vfx/shake.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace hw::gameplay::vfx {
namespace {

// Hands out its values in a cycle and counts the draws.
struct fixedDraws {
    std::vector<double> values;
    size_t next = 0;
    int drawn = 0;
    double Float64() {
        ++drawn;
        return values[next++ % values.size()];
    }
};

TEST(ScreenShake, TriggerRules) {
    ScreenShake s;
    s.Trigger(0, 0.5);  // idle: always applies
    EXPECT_EQ(s.Magnitude, 0);
    EXPECT_EQ(s.Timer, 0.5);
    s.Trigger(10, 1);
    s.Trigger(6, 3);
    EXPECT_EQ(s.Magnitude, 10);
    EXPECT_EQ(s.Duration, 1);
    // Equal strength is not weaker, so the new shake replaces the running one.
    s.Trigger(10, 2);
    EXPECT_EQ(s.Duration, 2);
    EXPECT_EQ(s.Timer, 2);
}

TEST(ScreenShake, UpdateDrawsTwiceAndFades) {
    ScreenShake s;
    fixedDraws r{{1.0, 0.0}};
    s.Update(0.1, r);
    EXPECT_EQ(r.drawn, 0);
    s.Trigger(10, 1);
    s.Update(0.25, r);
    EXPECT_EQ(r.drawn, 2);
    // The timer falls from 1 to 0.75, so the amplitude is 7.5; draws of 1 and 0 map to +1 and -1
    // times that.
    EXPECT_DOUBLE_EQ(s.OffsetX, 7.5);
    EXPECT_DOUBLE_EQ(s.OffsetY, -7.5);
    s.Update(0, r);  // a held tick still draws, amplitude unchanged
    EXPECT_EQ(r.drawn, 4);
    EXPECT_DOUBLE_EQ(s.OffsetX, 7.5);
    s.Update(1, r);  // the ending update draws nothing
    EXPECT_EQ(r.drawn, 4);
    EXPECT_EQ(s.OffsetX, 0);
    EXPECT_EQ(s.OffsetY, 0);
    EXPECT_EQ(s.Timer, 0);
    EXPECT_FALSE(s.Active());
}

}  // namespace
}  // namespace hw::gameplay::vfx
