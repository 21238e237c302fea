/*
 * Runs the gamepad, its actions and the stick's menu steps through simulated ticks and checks what
 * each tick reports. A test usually builds a Rig, sets buttons, axes or keys on it, calls step and
 * then reads the pad; input set on the Rig reaches the pad only with the next step. Much of it
 * turns on two things: edges, which last a single tick, and which device owns the pointer.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "fork/drovik/keys.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/input/test_rig.hpp"

namespace hw::input {
namespace {

using namespace drovik;
using testrig::Rig;

TEST(Gamepad, RadialDeadZone) {
    struct Case {
        const char* name;
        double x, y, wantX, wantY;
    };
    // The zone is 0.15 and the rest is stretched over 0 to 1, so a length of 0.575 gives (0.575 -
    // 0.15) / 0.85 = 0.5. The full diagonal has length 1.414, becomes 1.487 and leaves about 1.052
    // on each axis.
    const Case cases[] = {
        {"inside the zone", 0.1, 0, 0, 0},
        {"full along one axis", 1, 0, 1, 0},
        {"half way", 0, -0.575, 0, -0.5},
        // A diagonal beyond the unit circle stays beyond 1.
        {"full diagonal", 1, 1, (std::sqrt(2) - 0.15) / 0.85 / std::sqrt(2), (std::sqrt(2) - 0.15) / 0.85 / std::sqrt(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [x, y] = ApplyRadialDeadZone(c.x, c.y);
        EXPECT_NEAR(x, c.wantX, 1e-12);
        EXPECT_NEAR(y, c.wantY, 1e-12);
    }
}

TEST(Gamepad, StartsWithTheMouse) {
    Rig rig;
    Gamepad& p = *rig.pad;
    EXPECT_TRUE(p.MouseCursorActive);
    EXPECT_FALSE(p.CursorActive);
    EXPECT_FALSE(p.Connected);
    EXPECT_EQ(p.CursorX, 960);
    EXPECT_EQ(p.CursorY, 540);
    EXPECT_EQ(p.CursorSpeed, 600);
    EXPECT_DOUBLE_EQ(p.Touchpad->Sensitivity, 1.5);
    EXPECT_FALSE(p.JoyCon2);
    // The Rig already holds a virtual pad, but a pad is picked up during a tick, so Connected is
    // still false above.
    rig.step();
    EXPECT_TRUE(p.Connected);
    EXPECT_EQ(p.ID, rig.padID);
    EXPECT_EQ(p.Family, FamilyGeneric);
    EXPECT_EQ(p.ConfirmLabel(), "A");
}

TEST(Gamepad, StickMovesTheCursor) {
    struct Case {
        const char* name;
        double axis, wantDX;
    };
    // Speed follows the stretched length times its square root. Deflection 0.575 becomes 0.5, so a
    // second of ticks moves 600 x 0.5 x 0.707, about 212 pixels.
    const Case cases[] = {
        {"full right for a second", 1, 600},
        {"half deflection after the zone", 0.575, 600 * 0.5 * std::sqrt(0.5)},
        {"inside the zone", 0.1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.axis(0, c.axis);
        for (int i = 0; i < 60; i++) rig.step();
        EXPECT_NEAR(rig.pad->CursorX - 960, c.wantDX, 1e-6);
        EXPECT_EQ(rig.pad->CursorActive, c.wantDX != 0);
        EXPECT_EQ(rig.pad->MouseCursorActive, c.wantDX == 0);
    }
    // The cursor stays on the screen.
    Rig rig;
    // Two seconds upwards would cover 1200 pixels, more than the 540 above the start.
    rig.axis(1, -1);
    for (int i = 0; i < 120; i++) rig.step();
    EXPECT_EQ(rig.pad->CursorY, 0);
}

TEST(Gamepad, PressTakesThePointerToTheMouse) {
    Rig rig;
    rig.mouseX = 300;
    rig.mouseY = 200;
    rig.step();  // the mouse moved while it owned the pointer anyway
    // The mouse was last seen at 300, 200, so the pad's cursor must take over there and not at the
    // screen centre where it began.
    rig.button(ButtonA, true);
    rig.step();
    EXPECT_TRUE(rig.pad->CursorActive);
    EXPECT_FALSE(rig.pad->MouseCursorActive);
    EXPECT_EQ(rig.pad->CursorX, 300);
    EXPECT_EQ(rig.pad->CursorY, 200);
    EXPECT_TRUE(rig.pad->Confirm);
    EXPECT_TRUE(rig.actions->GamepadJustPressed(ActionConfirm));
    EXPECT_EQ(rig.cursorModes.back(), 1);
}

TEST(Gamepad, KeysAndPointerOwnership) {
    Rig rig;
    rig.padTakesPointer();
    ASSERT_TRUE(rig.pad->CursorActive);
    // Arrow down leaves the pointer with the pad, while P hands it to the mouse.
    rig.tap(KeyArrowDown);
    rig.step();
    EXPECT_TRUE(rig.pad->CursorActive);
    EXPECT_TRUE(rig.pad->NavMode);
    rig.tap(KeyP);
    rig.step();
    EXPECT_FALSE(rig.pad->CursorActive);
    EXPECT_TRUE(rig.pad->MouseCursorActive);
    EXPECT_TRUE(rig.pad->NavMode);  // only motion and clicks clear it

    rig.padTakesPointer();
    rig.click(2);  // right button
    rig.step();
    EXPECT_TRUE(rig.pad->MouseCursorActive);
    EXPECT_FALSE(rig.pad->NavMode);
}

TEST(Gamepad, TriggerEdgesAndNavMode) {
    Rig rig;
    rig.button(ButtonLT, true);
    std::array<bool, 3> seen{};
    // The trigger is held for all three ticks, yet TriggerL is true only in the first.
    for (bool& s : seen) {
        rig.step();
        s = rig.pad->TriggerL;
    }
    EXPECT_EQ(seen, (std::array<bool, 3>{true, false, false}));
    EXPECT_TRUE(rig.pad->IsButtonJustPressed(ButtonLT) == false);
    rig.button(ButtonLT, false);
    rig.step();
    rig.button(ButtonLT, true);
    rig.step();
    EXPECT_TRUE(rig.pad->TriggerL);
    EXPECT_TRUE(rig.pad->IsButtonJustPressed(ButtonLT));
    EXPECT_TRUE(rig.pad->NavMode);
    EXPECT_TRUE(rig.pad->AnyButtonPressed());

    // LT stays held through this step, so AnyButtonPressed must also ignore buttons that are
    // merely held.
    rig.button(ButtonDDown, true);
    rig.step();
    EXPECT_TRUE(rig.pad->NavMode);
    EXPECT_FALSE(rig.pad->AnyButtonPressed());  // the D-pad does not count
    rig.button(ButtonDDown, false);
    rig.step();
    rig.button(ButtonDDown, true);
    // Motion on axis 3 in the same tick wins over the D-pad press, which alone would have kept
    // NavMode set.
    rig.axis(3, 0.5);
    rig.step();
    EXPECT_TRUE(rig.pad->DPadDown);
    EXPECT_FALSE(rig.pad->NavMode);
}

TEST(Gamepad, UnplugAndFamily) {
    Rig rig(false);
    // This pad comes first but has no standard layout, so the search has to pass over it.
    PadID ignored = rig.addPad("Generic HID", false);
    PadID ds = rig.addPad("Sony DualSense Wireless Controller");
    rig.step();
    EXPECT_TRUE(rig.pad->Connected);
    EXPECT_EQ(rig.pad->ID, ds);
    EXPECT_NE(rig.pad->ID, ignored);
    EXPECT_EQ(rig.pad->Family, FamilyPlayStation);
    EXPECT_EQ(rig.pad->CancelLabel(), "O");
    EXPECT_TRUE(rig.pad->Touchpad->IsConnected());

    // Touch motion moves the cursor by the screen size times the sensitivity.
    rig.pad->CursorActive = true;
    rig.pad->MouseCursorActive = false;
    // The first touch only gives a starting point. The second tick measures 0.1 of the screen each
    // way: 288 pixels right and 162 up.
    rig.pad->Touchpad->SetTouch(0, {true, 0.5, 0.5});
    rig.step();
    rig.pad->Touchpad->SetTouch(0, {true, 0.6, 0.4});
    rig.step();
    EXPECT_NEAR(rig.pad->CursorX, 960 + 1920 * 0.1 * 1.5, 1e-9);
    EXPECT_NEAR(rig.pad->CursorY, 540 - 1080 * 0.1 * 1.5, 1e-9);

    rig.unplug(ds);
    rig.step();
    EXPECT_FALSE(rig.pad->Connected);
    EXPECT_FALSE(rig.pad->CursorActive);
    EXPECT_TRUE(rig.pad->MouseCursorActive);
    EXPECT_EQ(rig.pad->Family, FamilyPlayStation);  // kept until another pad is found
}

TEST(Gamepad, ScreenSizeSpeedPresetsAndNoCallback) {
    Rig rig;
    rig.pad->CursorPosFunc = nullptr;
    rig.step();  // a missing callback is never called
    // A zero side rejects the whole call, so the width stays unchanged too.
    rig.pad->SetScreenSize(800, 0);
    EXPECT_EQ(rig.pad->ScreenW, 1920);
    rig.pad->SetScreenSize(800, 600);
    // 960 no longer fits and is pulled in to 800, while 540 still fits within 600.
    EXPECT_EQ(rig.pad->CursorX, 800);
    EXPECT_EQ(rig.pad->CursorY, 540);
    const std::pair<int, double> presets[] = {{-3, 300}, {1, 450}, {2, 600}, {3, 800}, {9, 1000}};
    for (auto [i, want] : presets) {
        rig.pad->SetCursorSpeedPreset(i);
        EXPECT_EQ(rig.pad->CursorSpeed, want) << i;
    }
}

TEST(Gamepad, TickAllocatesNothing) {
    Rig rig;
    rig.padTakesPointer();
    rig.axis(0, 0.7);
    rig.button(ButtonLB, true);
    rig.button(ButtonB, true);
    rig.tap(KeyEnter);
    // The snapshot and hold counts run here by hand instead of through step, so the counted loop
    // holds just the pad and action updates.
    rig.input.Update([&](drovik::ui::InputState& s) { rig.live.copyAndReset(s); });
    ASSERT_TRUE(rig.tracker.update());
    testing::AllocationCounter count;
    for (int i = 0; i < 10; i++) {
        rig.pad->Update(1.0 / 60);
        rig.actions->Update();
    }
    EXPECT_EQ(count.Count(), 0u);
    EXPECT_TRUE(rig.actions->GamepadHeld(ActionUndoTower));
}

TEST(StickNav, StepsAndRepeats) {
    StickNav nav = NewStickNav(0.4, 0.125);
    std::vector<int> stepTicks;
    // 30 ticks are half a second: a step at tick 0, the next when 0.4 s has run off near tick 24,
    // and the 0.125 s repeat after that falls beyond the loop.
    for (int i = 0; i < 30; i++) {
        auto [step, dir] = nav.Update(0.6, 1.0 / 60);
        EXPECT_EQ(dir, 1);
        if (step) stepTicks.push_back(i);
    }
    ASSERT_EQ(stepTicks.size(), 2u);
    EXPECT_EQ(stepTicks[0], 0);
    EXPECT_NEAR(stepTicks[1] / 60.0, 0.4, 1.5 / 60);
    // A reversal steps without waiting for the timer. Exactly 0.5 counts as centred and clears the
    // remembered direction, so the same push steps at once again.
    EXPECT_EQ(nav.Update(-0.6, 1.0 / 60), (std::pair<bool, int>{true, -1}));
    EXPECT_EQ(nav.Update(0.5, 1.0 / 60), (std::pair<bool, int>{false, 0}));
    EXPECT_EQ(nav.Update(-0.6, 1.0 / 60), (std::pair<bool, int>{true, -1}));
}

TEST(Gamepad, JoyCon2PairDrivesThePad) {
    Rig rig(false);
    Gamepad& p = *rig.pad;
    p.EnableJoyCon2(3);
    ASSERT_TRUE(p.JoyCon2);
    joycon2::State* jc = p.JoyCon2.get();
    p.EnableJoyCon2(4);
    EXPECT_EQ(p.JoyCon2.get(), jc);  // already present
    EXPECT_EQ(jc->GetConfig(), 3);

    // Bytes 00 08 80 unpack to 2048 on both axes; zero-filled sticks would read as a full push
    // left and down.
    std::array<uint8_t, joycon2::ReportSize> right{}, left{};
    for (auto* r : {&right, &left}) {
        (*r)[10] = 0x00;
        (*r)[11] = 0x08;
        (*r)[12] = 0x80;  // centred sticks
        (*r)[13] = 0x00;
        (*r)[14] = 0x08;
        (*r)[15] = 0x80;
    }
    right[4] = 0x08;  // 0x800: A
    left[60] = 200;   // left trigger beyond half
    jc->SetConnected(true);
    jc->DeliverRightReport(right);
    jc->DeliverLeftReport(left);
    rig.step();
    EXPECT_TRUE(p.Connected);
    EXPECT_EQ(p.Family, FamilyNintendo);
    EXPECT_TRUE(p.Confirm);
    EXPECT_TRUE(p.TriggerL);
    EXPECT_TRUE(p.IsButtonPressed(ButtonA));
    EXPECT_TRUE(p.IsButtonPressed(ButtonLT));
    EXPECT_TRUE(p.IsButtonJustPressed(ButtonA));
    EXPECT_TRUE(p.CursorActive);
    EXPECT_TRUE(p.MouseCursorActive);  // the pair leaves the mouse's flag alone
    EXPECT_TRUE(rig.actions->GamepadJustPressed(ActionConfirm));
    // No new report arrives, so the button word stays: A is still pressed, but the Confirm edge
    // has passed.
    rig.step();
    EXPECT_FALSE(p.Confirm);
    EXPECT_TRUE(p.IsButtonPressed(ButtonA));

    p.DisableJoyCon2();
    EXPECT_FALSE(p.JoyCon2);
}

}  // namespace
}  // namespace hw::input
