/*
 * Drives a Tracker by hand, with one update call standing for one tick. The first test holds and
 * releases a button on a virtual gamepad; the second writes touches straight into the input
 * snapshot.
 */
#include "fork/drovik/inpututil/inpututil.hpp"

#include <gtest/gtest.h>

namespace drovik::inpututil {
namespace {

// Finds no devices, so the tests do not depend on the hardware of the machine.
struct NoPads : gamepad::nativeGamepads {
    hw::Result<void> init(gamepad::Gamepads&) override { return hw::Ok(); }
    hw::Result<void> update(gamepad::Gamepads&) override { return hw::Ok(); }
};

TEST(InputUtil, StandardButtonHoldCounts) {
    // The virtual pad's state lives outside the local pads object, so it is reset before and after
    // to keep tests apart.
    gamepad::ResetVirtualGamepadForTesting();
    gamepad::Gamepads pads(std::make_unique<NoPads>());
    inputstate::State input([] { return 0; });
    Tracker t(pads, input);
    gamepad::ID id = gamepad::EnsureVirtualGamepad(pads);
    gamepad::SetVirtualGamepadButton(0, 1);
    for (int i = 1; i <= 3; i++) {
        ASSERT_TRUE(t.update());
        EXPECT_EQ(t.StandardGamepadButtonPressDuration(id, 0), i);
    }
    gamepad::SetVirtualGamepadButton(0, 0);
    ASSERT_TRUE(t.update());
    EXPECT_EQ(t.StandardGamepadButtonPressDuration(id, 0), 0);
    // An ID the tracker has not seen gives zero.
    EXPECT_EQ(t.StandardGamepadButtonPressDuration(id + 1, 0), 0);
    gamepad::ResetVirtualGamepadForTesting();
}

TEST(InputUtil, TouchesFromTheSnapshot) {
    gamepad::Gamepads pads(std::make_unique<NoPads>());
    inputstate::State input([] { return 0; });
    Tracker t(pads, input);
    // Touch 7 is listed before 3, so the expected order shows that results are sorted.
    input.Update([](ui::InputState& s) { s.Touches = {{7, 10, 20}, {3, 1, 2}}; });
    ASSERT_TRUE(t.update());
    std::vector<ui::TouchID> ids;
    EXPECT_EQ(t.AppendJustPressedTouchIDs(ids), (std::vector<ui::TouchID>{3, 7}));
    // Touch 3 is gone and 7 has moved: 3 counts as released, 7 reaches two ticks, and its previous
    // position is still the old one.
    input.Update([](ui::InputState& s) { s.Touches = {{7, 11, 21}}; });
    ASSERT_TRUE(t.update());
    ids.clear();
    EXPECT_EQ(t.AppendJustReleasedTouchIDs(ids), (std::vector<ui::TouchID>{3}));
    EXPECT_EQ(t.TouchPressDuration(7), 2);
    EXPECT_EQ(t.TouchPositionInPreviousTick(7), (std::pair<std::int64_t, std::int64_t>{10, 20}));
    EXPECT_EQ(t.TouchPressDuration(3), 0);
}

}  // namespace
}  // namespace drovik::inpututil
