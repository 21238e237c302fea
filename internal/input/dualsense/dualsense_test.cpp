/*
 * Plays one touch through a touchpad by hand, from landing to lifting, with SetTouch in the
 * reader's place and Update as the tick.
 */
#include <gtest/gtest.h>

#include "internal/input/dualsense/touchpad.hpp"

namespace hw::input::dualsense {
namespace {

TEST(Touchpad, TouchBeginsThenMoves) {
    auto t = New();
    EXPECT_DOUBLE_EQ(t->Sensitivity, 1.5);
    EXPECT_FALSE(t->IsConnected());

    t->SetTouch(0, {true, 0.5, 0.5});
    t->SetTouch(1, {true, 0.9, 0.9});
    t->Update();
    EXPECT_TRUE(t->Touching);
    EXPECT_EQ(t->DeltaX, 0);
    EXPECT_EQ(t->DeltaY, 0);

    t->SetTouch(0, {true, 0.6, 0.25});
    t->SetTouch(1, {true, 0.1, 0.1});  // the second finger moves nothing
    t->Update();
    EXPECT_DOUBLE_EQ(t->DeltaX, 0.6 - 0.5);
    EXPECT_DOUBLE_EQ(t->DeltaY, 0.25 - 0.5);

    // Held still: no motion; lifted: neither touching nor moving.
    t->Update();
    // No new position was written, so current equals the previous one and 0.6 - 0.6 gives zero.
    EXPECT_EQ(t->DeltaX, 0);
    t->SetTouch(0, {false, 0, 0});
    t->Update();
    EXPECT_FALSE(t->Touching);
    EXPECT_EQ(t->DeltaX, 0);
    EXPECT_EQ(t->DeltaY, 0);
}

}  // namespace
}  // namespace hw::input::dualsense
