/*
 * Drives the virtual input through whole ticks on a headless UserInterface and checks what the
 * resulting InputState reports, then tests monitors and input records on their own. The fixture
 * owns the interface, one snapshot and a tick counter; a test queues input, calls nextTick and
 * queries the snapshot with the same T. Live input is planted through withLiveInput, which shows
 * how physical and virtual state mix. The later tests need no fixture and build their objects
 * directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "fork/drovik/internal/ui/ui.hpp"

namespace drovik::ui {
namespace {

struct VirtualFixture : ::testing::Test {
    std::unique_ptr<UserInterface> u;
    InputState s;
    std::int64_t T = 0;
    void SetUp() override {
        // The variable has to be set before New and is removed right after, so it does not leak
        // into later tests.
        setenv("DROVIKCORE_HEADLESS", "1", 1);
        u = std::move(*UserInterface::New());
        unsetenv("DROVIKCORE_HEADLESS");
        // Leaves T at 1, so input queued by a test first appears at tick 2.
        nextTick();
    }
    // Takes the snapshot of the next tick.
    void nextTick() {
        // The tick must be advanced before the snapshot, since the merge reads it to expire
        // one-tick presses.
        u->SetTickForTesting(++T);
        u->readInputStateForTick(s);
    }
};

// Key 0 is pressed at tick 2 and gone at tick 3, while key 1 stays down until its explicit up,
// which gives a release edge for one tick.
TEST_F(VirtualFixture, QueuedPressAndHeldKeyInOneTick) {
    u->EnqueueVirtualKeyPress(0);
    u->VirtualKeyDown(1);
    nextTick();
    EXPECT_TRUE(s.IsKeyJustPressed(0, T));
    EXPECT_TRUE(s.IsKeyJustPressed(1, T));
    nextTick();
    EXPECT_FALSE(s.IsKeyPressed(0, T));
    EXPECT_FALSE(s.IsKeyJustReleased(0, T));  // no edge unless the physical key is held
    EXPECT_TRUE(s.IsKeyPressed(1, T));
    EXPECT_FALSE(s.IsKeyJustPressed(1, T));
    u->VirtualKeyUp(1);
    nextTick();
    EXPECT_TRUE(s.IsKeyJustReleased(1, T));
    EXPECT_FALSE(s.IsKeyPressed(1, T));
    nextTick();
    EXPECT_FALSE(s.IsKeyPressed(1, T));
}

// The count of 3 is used up by the three snapshots in the loop; the fourth shows the live cursor
// at 5 again.
TEST_F(VirtualFixture, ClickOverridesTheCursorForThreeTicks) {
    u->withLiveInput([](InputState& live) { live.CursorX = 5, live.CursorY = 5; });
    u->EnqueueVirtualClick(0, 100, 200);
    for (int i = 0; i < 3; i++) {
        nextTick();
        EXPECT_EQ(s.CursorX, 100) << i;
        EXPECT_EQ(s.IsMouseButtonJustPressed(0, T), i == 0);
    }
    nextTick();
    EXPECT_EQ(s.CursorX, 5);
}

// The click moves the pin to (50, 60) but leaves its count at 60. After 41 snapshots 19 ticks
// remain, so the position still holds; a click's own 3 ticks would have run out long before.
TEST_F(VirtualFixture, ClickDuringALongPinKeepsThePin) {
    u->SetVirtualCursor(1, 1, 60);
    u->EnqueueVirtualClick(2, 50, 60);
    nextTick();
    EXPECT_EQ(s.CursorX, 50);
    for (int i = 0; i < 40; i++) nextTick();
    EXPECT_EQ(s.CursorY, 60);
}

TEST_F(VirtualFixture, CombinedShiftAndRunesAndWheel) {
    u->VirtualKeyDown(KeyShift);
    u->EnqueueVirtualRunes("h\xffi");
    u->EnqueueVirtualWheel(0, 1);
    u->EnqueueVirtualWheel(0, 2);
    u->withLiveInput([](InputState& live) { live.Runes.push_back(U'x'); });
    nextTick();
    EXPECT_TRUE(s.IsKeyJustPressed(KeyShift, T));
    // For the combined Shift key the edge query sees the stamped press while IsKeyPressed reports
    // false in the same tick.
    EXPECT_FALSE(s.IsKeyPressed(KeyShift, T));
    // Live runes come before the virtual ones, and the stray 0xFF byte becomes U+FFFD.
    EXPECT_EQ(s.Runes, (std::vector<char32_t>{U'x', U'h', 0xFFFD, U'i'}));
    EXPECT_EQ(s.WheelY, 3);
    nextTick();
    EXPECT_EQ(s.WheelY, 0);
    EXPECT_TRUE(s.Runes.empty());
}

// When the virtual press expires, the key is still physically down, so one tick reads as released.
// The next snapshot takes the live state again, and the key is pressed without a new edge.
TEST_F(VirtualFixture, PhysicallyHeldKeyReadsReleasedAfterAVirtualPress) {
    u->withLiveInput([&](InputState& live) { live.KeyPressedTimes[3] = u->NextInputTime(); });
    nextTick();
    u->EnqueueVirtualKeyPress(3);
    nextTick();
    EXPECT_TRUE(s.IsKeyJustPressed(3, T));
    nextTick();
    EXPECT_TRUE(s.IsKeyJustReleased(3, T));
    nextTick();
    EXPECT_TRUE(s.IsKeyPressed(3, T));
    EXPECT_FALSE(s.IsKeyJustPressed(3, T));
}

TEST_F(VirtualFixture, UpWithoutDownIsDropped) {
    u->VirtualKeyUp(4);
    u->VirtualMouseUp(1);
    nextTick();
    EXPECT_FALSE(s.IsKeyJustReleased(4, T));
    EXPECT_FALSE(s.IsMouseButtonJustReleased(1, T));
}

TEST_F(VirtualFixture, MouseDownHoldsUntilUp) {
    u->VirtualMouseDown(2, 10, 10);
    nextTick();
    EXPECT_EQ(s.CursorX, 10);
    // Moves the cursor while the button is held, as in a drag; the sticky hold does not pin the
    // position.
    u->SetVirtualCursor(30, 30, 10);
    nextTick();
    EXPECT_TRUE(s.IsMouseButtonPressed(2, T));
    EXPECT_EQ(s.CursorX, 30);
    // Pressed at tick 2 and queried at tick 3: the press tick itself counts as 1.
    EXPECT_EQ(s.MouseButtonPressDuration(2, T), 2);
    u->VirtualMouseUp(2);
    nextTick();
    EXPECT_TRUE(s.IsMouseButtonJustReleased(2, T));
}

TEST(Monitors, SizesAndLookups) {
    Monitor m;
    m.maxX = 3840, m.maxY = 2160, m.contentScale = 1.5;
    EXPECT_EQ(m.Size(), (std::pair<int, int>{2560, 1440}));
    m.maxX = 1366, m.contentScale = 1.25;
    // 1366 / 1.25 is 1092.8, and the fraction is cut off.
    EXPECT_EQ(m.Size().first, 1092);
}

TEST(Monitors, AppendBeforeUpdateStops) {
    monitors list;
    EXPECT_FALSE(list.contains(nullptr));
    EXPECT_EQ(list.monitorFromPosition(0, 0), nullptr);
    // The death test runs the statement in a child process, so list is still usable afterwards.
    EXPECT_DEATH(list.append({}), "ui: ");
    list.installHeadless();
    auto all = list.append({});
    // ASSERT rather than EXPECT, because the next lines index all[0].
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->Name(), "Headless");
    EXPECT_EQ(list.monitorFromPosition(1920, 1080), all[0]);
}

TEST(InputRecord, ReconcileAndEdges) {
    InputState st;
    // Press and release both fall in tick 5, in that order. The key still counts as pressed during
    // tick 5, so a quick tap is not lost, yet its duration is 0.
    st.KeyPressedTimes[0] = (5 << 20) + 1;
    st.KeyReleasedTimes[0] = (5 << 20) + 2;
    EXPECT_TRUE(st.IsKeyPressed(0, 5));
    EXPECT_FALSE(st.IsKeyPressed(0, 6));
    EXPECT_EQ(st.KeyPressDuration(0, 5), 0);
    // Out-of-range buttons, above or below, read as not pressed.
    EXPECT_FALSE(st.IsMouseButtonPressed(5, 5));
    EXPECT_FALSE(st.IsMouseButtonPressed(-1, 5));
    EXPECT_TRUE(isPrintable(U'a'));
    EXPECT_TRUE(isPrintable(U' '));
    EXPECT_FALSE(isPrintable(U'\t'));
    EXPECT_FALSE(isPrintable(U'\r'));
    // The ideographic space is rejected although the ASCII space is accepted.
    EXPECT_FALSE(isPrintable(0x3000));
    // Format characters are no typed text; letters and symbols beyond ASCII are.
    // Unassigned and private-use code points are neither; marks and digits of other scripts are.
    for (char32_t c : {char32_t(0xAD), char32_t(0x600), char32_t(0x180E), char32_t(0xFFF9), char32_t(0xE0041),
                       char32_t(0x378), char32_t(0xE3B), char32_t(0x10FFFD), char32_t(0x110000)})
        EXPECT_FALSE(isPrintable(c)) << uint32_t(c);
    for (char32_t c : {char32_t(0xE9), char32_t(0x416), char32_t(0x20AC), char32_t(0x1F600), char32_t(0x300),
                       char32_t(0x660), char32_t(0x30000)})
        EXPECT_TRUE(isPrintable(c)) << uint32_t(c);
}

}  // namespace
}  // namespace drovik::ui
