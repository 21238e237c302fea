#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/scenes/gameplay/report_outlet.hpp"
#include "internal/scenes/gameplay/world/recording_events.hpp"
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

// The World's reports reach the outlet in the order posted, with their
// texts copied at posting; a World nobody reads keeps none.
TEST(WorldReports, ReachTheOutletInTheOrderPosted) {
    World w;
    w.reports.sound(4);
    EXPECT_TRUE(w.reports.empty());
    recordingEvents heard;
    heard.attach(w);
    {
        std::string detail = "wave 3";
        w.reports.devEvent("wave_start", detail);
        detail = "overwritten";
    }
    w.reports.sound(7);
    w.reports.narrativeOverlay("boss_titanx_slam");
    w.reports.omegaPhaseLine(1);
    w.reports.hiveSplit();
    w.reports.crescendoDue();
    w.reports.notice(playNotice::synergy, nullptr);
    EXPECT_EQ(heard.devEvents(), (std::vector<std::pair<std::string, std::string>>{{"wave_start", "wave 3"}}));
    EXPECT_EQ(heard.sounds(), std::vector<int64_t>{7});
    EXPECT_EQ(heard.overlays(), std::vector<std::string>{"boss_titanx_slam"});
    EXPECT_EQ(heard.phaseLines(), std::vector<int64_t>{1});
    EXPECT_EQ(heard.hiveSplits(), 1);
    EXPECT_EQ(heard.crescendoStarts(), 1);
    EXPECT_EQ(heard.notices(), (std::vector<std::pair<std::string, std::string>>{{"synergy", ""}}));
    EXPECT_TRUE(w.reports.empty());
}

// An outlet that posts or drains while it takes a report: what it posts
// follows the rest of the drain, and its own drain does nothing.
TEST(WorldReports, WhatTheOutletPostsFollowsInTheSameDrain) {
    worldReports r;
    r.kept = true;
    struct echo final : combatEvents {
        worldReports* r = nullptr;
        std::vector<int64_t> sounds;
        void Sound(int64_t s) override {
            sounds.push_back(s);
            if (s == 1) r->sound(9);
            tellReports(*r, *this);
        }
        void Notice(playNotice, const data::TowerDef*) override {}
    } out;
    out.r = &r;
    r.sound(1);
    r.sound(2);
    tellReports(r, out);
    EXPECT_EQ(out.sounds, (std::vector<int64_t>{1, 2, 9}));
    EXPECT_TRUE(r.empty());
}

}  // namespace
}  // namespace hw::gameplay
