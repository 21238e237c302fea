#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/scenes/gameplay/world/report_outlet.hpp"
#include "internal/scenes/gameplay/world/posted_events.hpp"
#include "internal/scenes/gameplay/world/recording_events.hpp"

namespace hw::gameplay {
namespace {

std::vector<tickEvent> tickOf(postedEvents& b) {
    std::vector<tickEvent> out;
    b.drainTick([&](const tickEvent& e) { out.push_back(e); });
    return out;
}

TEST(TickEvents, AFullTickRefusesAndCountsWhatItDrops) {
    postedEvents b;
    for (size_t i = 0; i < postedEvents::tickRoom; ++i) ASSERT_TRUE(b.tick(soundEvent(int64_t(i))));
    EXPECT_TRUE(b.tickFull());
    EXPECT_FALSE(b.tick(endingEvent(encounterEnding::defeat)));
    EXPECT_EQ(b.dropped(postedFamily::tick), 1u);
    // The other families keep their own room.
    EXPECT_TRUE(b.visual(combatVisual{}));
    const std::vector<tickEvent> got = tickOf(b);
    ASSERT_EQ(got.size(), postedEvents::tickRoom);
    EXPECT_EQ(got.back().id, int64_t(postedEvents::tickRoom - 1));
    EXPECT_TRUE(b.empty(postedFamily::tick));
    EXPECT_EQ(b.dropped(postedFamily::tick), 1u);
}

// Draining the sounds leaves the other tick records in their order.
TEST(TickEvents, DrainingTheSoundsKeepsTheOrderOfWhatStays) {
    postedEvents b;
    b.tick(soundEvent(3));
    b.tick(endingEvent(encounterEnding::victoryDue));
    b.tick(soundEvent(5));
    b.tick(endingEvent(encounterEnding::victory));
    std::vector<int64_t> played;
    b.drainTickSounds([&](int64_t id) { played.push_back(id); });
    EXPECT_EQ(played, (std::vector<int64_t>{3, 5}));
    const std::vector<tickEvent> rest = tickOf(b);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].ending, encounterEnding::victoryDue);
    EXPECT_EQ(rest[1].ending, encounterEnding::victory);
}

// The shake takes one slot however often a tick posts it: the last post wins
// and keeps the place of the first, so it never crowds out an ending.
TEST(TickEvents, TheLatestShakeTakesOneSlot) {
    postedEvents b;
    b.tick(soundEvent(1));
    vfx::ScreenShake s;
    s.OffsetX = 2;
    ASSERT_TRUE(b.latestTick(shakeEvent(s)));
    b.tick(endingEvent(encounterEnding::defeatDue));
    s.OffsetX = -3;
    ASSERT_TRUE(b.latestTick(shakeEvent(s)));
    const std::vector<tickEvent> got = tickOf(b);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].kind, tickEventKind::shake);
    EXPECT_EQ(got[1].shake.OffsetX, -3);
    EXPECT_EQ(got[2].kind, tickEventKind::encounterEnded);
}

// A tick that filled its room with sounds still ends: they play first.
TEST(TickEvents, SoundsGiveWayToAnEndingOrTheShake) {
    for (const tickEvent& e : {endingEvent(encounterEnding::defeatDue), shakeEvent({})}) {
        postedEvents b;
        for (size_t i = 0; i < postedEvents::tickRoom; ++i) b.tick(soundEvent(int64_t(i)));
        std::vector<int64_t> played;
        ASSERT_TRUE(b.tickMakingRoom(e, [&](int64_t id) { played.push_back(id); }));
        EXPECT_EQ(played.size(), postedEvents::tickRoom);
        EXPECT_EQ(played.back(), int64_t(postedEvents::tickRoom - 1));
        const std::vector<tickEvent> got = tickOf(b);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind, e.kind);
        EXPECT_EQ(b.dropped(postedFamily::tick), 0u);
    }
}

// What the tick's settlement posts to the tick while it runs is dropped with
// the rest, as the tick is over.
TEST(TickEvents, WhatTheSettlementPostsIsDropped) {
    postedEvents b;
    b.tick(soundEvent(1));
    std::vector<int64_t> got;
    b.drainTick([&](const tickEvent& e) {
        got.push_back(e.id);
        b.tick(soundEvent(2));
    });
    EXPECT_EQ(got, std::vector<int64_t>{1});
    EXPECT_TRUE(b.empty(postedFamily::tick));
}

// The families share one buffer in the order posted; each drain takes only
// its own, so the others wait in their place for their own drain.
TEST(PostedEvents, EachDrainTakesOnlyItsFamilyInOrder) {
    postedEvents b;
    b.kept = true;
    auto ring = [](double x) { return combatVisual{combatVisualKind::splashRing, {}, x}; };
    auto number = [](double x) {
        damageNumberPost p;
        p.x = x;
        return p;
    };
    b.visual(ring(1));
    b.sound(10);
    b.number(number(2));
    b.tick(soundEvent(20));
    b.visual(ring(3));
    b.sound(11);
    b.number(number(4));

    std::vector<int64_t> reports;
    b.drainReports([&](const worldReport& r) { reports.push_back(r.id); });
    EXPECT_EQ(reports, (std::vector<int64_t>{10, 11}));
    b.visual(ring(5));
    std::vector<double> rings, numbers;
    b.drainVisuals([&](const combatVisual& v) { rings.push_back(v.x); });
    EXPECT_EQ(rings, (std::vector<double>{1, 3, 5}));
    EXPECT_FALSE(b.empty(postedFamily::number));
    b.drainNumbers([&](const damageNumberPost& p) { numbers.push_back(p.x); });
    EXPECT_EQ(numbers, (std::vector<double>{2, 4}));
    EXPECT_EQ(tickOf(b).size(), 1u);
    for (postedFamily f : {postedFamily::visual, postedFamily::number, postedFamily::report, postedFamily::tick})
        EXPECT_TRUE(b.empty(f));
}

// A family left waiting while another is posted and drained over and over
// takes no new storage: the taken records make room.
TEST(PostedEvents, AFamilyLeftWaitingCostsNoAllocations) {
    postedEvents b;
    b.kept = true;
    b.number(damageNumberPost{});
    hw::testing::AllocationCounter allocs;
    int64_t heard = 0;
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 300; ++i) b.visual(combatVisual{combatVisualKind::chainArc});
        b.sound(round);
        b.drainVisuals([](const combatVisual&) {});
        b.drainReports([&](const worldReport&) { ++heard; });
    }
    EXPECT_EQ(allocs.Count(), 0u);
    EXPECT_EQ(heard, 200);
    EXPECT_EQ(b.size(postedFamily::number), 1u);
    EXPECT_EQ(b.dropped(postedFamily::visual), 0u);
}

// The World's reports reach the outlet in the order posted, with their
// texts copied at posting; a World nobody reads keeps none.
TEST(WorldReports, ReachTheOutletInTheOrderPosted) {
    World w;
    w.posted.sound(4);
    EXPECT_TRUE(w.posted.empty(postedFamily::report));
    recordingEvents heard;
    heard.attach(w);
    {
        std::string detail = "wave 3";
        w.posted.devEvent("wave_start", detail);
        detail = "overwritten";
    }
    w.posted.sound(7);
    w.posted.narrativeOverlay("boss_titanx_slam");
    w.posted.omegaPhaseLine(1);
    w.posted.hiveSplit();
    w.posted.crescendoDue();
    w.posted.notice(playNotice::synergy, nullptr);
    EXPECT_EQ(heard.devEvents(), (std::vector<std::pair<std::string, std::string>>{{"wave_start", "wave 3"}}));
    EXPECT_EQ(heard.sounds(), std::vector<int64_t>{7});
    EXPECT_EQ(heard.overlays(), std::vector<std::string>{"boss_titanx_slam"});
    EXPECT_EQ(heard.phaseLines(), std::vector<int64_t>{1});
    EXPECT_EQ(heard.hiveSplits(), 1);
    EXPECT_EQ(heard.crescendoStarts(), 1);
    EXPECT_EQ(heard.notices(), (std::vector<std::pair<std::string, std::string>>{{"synergy", ""}}));
    EXPECT_TRUE(w.posted.empty(postedFamily::report));
}

// An outlet that posts or drains while it takes a report: what it posts
// follows the rest of the drain, and its own drain does nothing.
TEST(WorldReports, WhatTheOutletPostsFollowsInTheSameDrain) {
    postedEvents r;
    r.kept = true;
    struct echo final : combatEvents {
        postedEvents* r = nullptr;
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
    EXPECT_TRUE(r.empty(postedFamily::report));
}

}  // namespace
}  // namespace hw::gameplay
