#include <gtest/gtest.h>

#include <vector>

#include "internal/scenes/gameplay/world/tick_events.hpp"

namespace hw::gameplay {
namespace {

std::vector<int64_t> soundsIn(const tickEventBuffer& b) {
    std::vector<int64_t> out;
    for (const tickEvent& e : b.view())
        if (e.kind == tickEventKind::sound) out.push_back(e.id);
    return out;
}

TEST(TickEvents, AFullBufferRefusesAndCountsWhatItDrops) {
    tickEventBuffer b;
    for (size_t i = 0; i < tickEventBuffer::capacity; ++i) ASSERT_TRUE(b.push(soundEvent(int64_t(i))));
    EXPECT_TRUE(b.full());
    EXPECT_FALSE(b.push(endingEvent(encounterEnding::defeat)));
    EXPECT_EQ(b.dropped(), 1u);
    EXPECT_EQ(b.view().back().id, int64_t(tickEventBuffer::capacity - 1));
    b.clear();
    EXPECT_TRUE(b.view().empty());
    EXPECT_EQ(b.dropped(), 1u);
}

// Draining the sounds leaves the other events in their order.
TEST(TickEvents, KeepOnlyKeepsTheOrderOfWhatStays) {
    tickEventBuffer b;
    b.push(soundEvent(3));
    b.push(endingEvent(encounterEnding::victoryDue));
    b.push(soundEvent(5));
    b.push(endingEvent(encounterEnding::victory));
    EXPECT_EQ(soundsIn(b), (std::vector<int64_t>{3, 5}));
    b.keepOnly([](const tickEvent& e) { return e.kind != tickEventKind::sound; });
    ASSERT_EQ(b.view().size(), 2u);
    EXPECT_EQ(b.view()[0].ending, encounterEnding::victoryDue);
    EXPECT_EQ(b.view()[1].ending, encounterEnding::victory);
}

// The shake takes one slot however often a tick posts it: the last post wins
// and keeps the place of the first, so it never crowds out an ending.
TEST(TickEvents, TheLatestShakeTakesOneSlot) {
    tickEventBuffer b;
    b.push(soundEvent(1));
    vfx::ScreenShake s;
    s.OffsetX = 2;
    ASSERT_TRUE(b.pushLatest(shakeEvent(s)));
    b.push(endingEvent(encounterEnding::defeatDue));
    s.OffsetX = -3;
    ASSERT_TRUE(b.pushLatest(shakeEvent(s)));
    ASSERT_EQ(b.view().size(), 3u);
    EXPECT_EQ(b.view()[1].kind, tickEventKind::shake);
    EXPECT_EQ(b.view()[1].shake.OffsetX, -3);
    EXPECT_EQ(b.view()[2].kind, tickEventKind::encounterEnded);
}

// A tick that filled the buffer with sounds still ends: they play first.
TEST(TickEvents, SoundsGiveWayToAnEndingOrTheShake) {
    for (const tickEvent& e : {endingEvent(encounterEnding::defeatDue), shakeEvent({})}) {
        tickEventBuffer b;
        for (size_t i = 0; i < tickEventBuffer::capacity; ++i) b.push(soundEvent(int64_t(i)));
        std::vector<int64_t> played;
        ASSERT_TRUE(b.pushMakingRoom(e, [&](int64_t id) { played.push_back(id); }));
        EXPECT_EQ(played.size(), tickEventBuffer::capacity);
        EXPECT_EQ(played.back(), int64_t(tickEventBuffer::capacity - 1));
        ASSERT_EQ(b.view().size(), 1u);
        EXPECT_EQ(b.view()[0].kind, e.kind);
        EXPECT_EQ(b.dropped(), 0u);
    }
}

}  // namespace
}  // namespace hw::gameplay
