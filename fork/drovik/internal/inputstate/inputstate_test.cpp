#include "fork/drovik/internal/inputstate/inputstate.hpp"

#include <gtest/gtest.h>

namespace drovik::inputstate {
namespace {

// Live input stamped like the window callbacks, copied once per tick.
struct Ticker {
    std::int64_t tick = 0;
    std::int64_t counter = 0;  // input-time counter
    ui::InputState live;
    State st{[this] { return tick; }};

    ui::InputTime stamp() { return ++counter; }
    void press(ui::Key k) { live.KeyPressedTimes[k] = stamp(); }
    void release(ui::Key k) {
        ui::InputTime t = stamp();
        if (live.KeyReleasedTimes[k] < live.KeyPressedTimes[k]) live.KeyReleasedTimes[k] = t;
    }
    // Snapshot for the current tick; the caller then queries and calls next().
    void snapshot() {
        st.Update([&](ui::InputState& s) { live.copyAndReset(s); });
    }
    void next() {
        tick++;
        counter = tick << 20;
    }
};

TEST(InputState, PressAndReleaseBetweenTicks) {
    Ticker t;
    t.next();
    t.press(ui::KeyCount - 122 + 0);  // A
    t.release(0);
    t.snapshot();
    EXPECT_TRUE(t.st.IsKeyPressed(0));
    EXPECT_TRUE(t.st.IsKeyJustPressed(0));
    EXPECT_EQ(t.st.KeyPressDuration(0), 0);
    t.next();
    t.snapshot();
    EXPECT_FALSE(t.st.IsKeyPressed(0));
    EXPECT_FALSE(t.st.IsKeyJustPressed(0));
}

TEST(InputState, HoldDurationsAndEdges) {
    Ticker t;
    t.next();
    t.press(5);
    for (int i = 1; i <= 3; i++) {
        t.snapshot();
        EXPECT_EQ(t.st.KeyPressDuration(5), i);
        EXPECT_EQ(t.st.IsKeyJustPressed(5), i == 1);
        EXPECT_TRUE(t.st.IsKeyPressed(5));
        t.next();
    }
    t.release(5);
    t.snapshot();
    EXPECT_FALSE(t.st.IsKeyPressed(5));
    EXPECT_EQ(t.st.KeyPressDuration(5), 0);
    // A release of a key that is not held changes nothing.
    auto before = t.live.KeyReleasedTimes[6];
    t.release(6);
    EXPECT_EQ(t.live.KeyReleasedTimes[6], before);
}

TEST(InputState, CombinedKeysAndOrderAndWheel) {
    Ticker t;
    t.next();
    t.press(ui::KeyShiftRight);
    t.press(25);  // Z before A
    t.press(0);
    t.live.WheelY = 2;
    t.snapshot();
    EXPECT_TRUE(t.st.IsKeyPressed(ui::KeyShift));
    EXPECT_FALSE(t.st.IsKeyJustPressed(ui::KeyShift));
    std::vector<ui::Key> keys;
    EXPECT_EQ(t.st.AppendJustPressedKeys(keys), (std::vector<ui::Key>{0, 25, ui::KeyShiftRight}));
    EXPECT_EQ(t.st.Wheel().second, 2);
    t.next();
    t.live.CursorX = 7;
    t.snapshot();
    EXPECT_EQ(t.st.Wheel().second, 0);
    t.next();
    t.snapshot();
    EXPECT_EQ(t.st.CursorPosition().first, 7);  // the cursor carries over
    EXPECT_FALSE(t.st.IsKeyPressed(-1));
    EXPECT_FALSE(t.st.IsKeyPressed(122));
    std::vector<ui::TouchID> ids;
    EXPECT_TRUE(t.st.AppendTouchIDs(ids).empty());
}

TEST(InputState, QueriesAfterTheTicksSeeNoEdges) {
    Ticker t;
    t.next();
    t.press(3);
    t.snapshot();
    t.next();  // drawing happens after the counter advanced
    EXPECT_FALSE(t.st.IsKeyJustPressed(3));
}

}  // namespace
}  // namespace drovik::inputstate
