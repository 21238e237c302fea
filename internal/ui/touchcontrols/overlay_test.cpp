/*
 * Checks that a button added twice is listed twice, and that both updates report nothing handled
 * while UpdateMapped keeps the mapper and Update drops it.
 */
#include <gtest/gtest.h>

#include "internal/ui/touchcontrols/overlay.hpp"

namespace hw::touchcontrols {
namespace {

TEST(Overlay, HandlesNoTouchAndListsButtonsAsAdded) {
    Overlay o;
    int taps = 0;
    ButtonState b{7, "PAUSE", 0, 0, 40, 40, [] { return true; }, [] { return true; }, [&] { taps++; }};
    o.AddButton(&b);
    o.AddButton(&b);
    ASSERT_EQ(o.Buttons.size(), 2u);
    EXPECT_EQ(o.Buttons[1], &b);
    EXPECT_FALSE(o.UpdateMapped([](int) { return TouchPosition{10, 10, true}; }));
    EXPECT_TRUE(o.HasMapper());
    EXPECT_FALSE(o.Update());
    EXPECT_FALSE(o.HasMapper());
    EXPECT_EQ(taps, 0);
}

}  // namespace
}  // namespace hw::touchcontrols
