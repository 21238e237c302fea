/*
 * Checks what settleEncounterRewards grants and which save calls it makes, using built results and
 * a recording save manager. Each test starts from result(), sets the fields it is about, then
 * reads the returned rewards or the recorded calls. The recorder's fixed returns, 12 for a level
 * and 4 for a gate, let a test tell crystals the save manager reports from those paid through
 * AddCrystals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/scenes/gameplay/host/neutral.hpp"
#include "internal/scenes/gameplay/rewards.hpp"
#include "internal/scenes/gameplay/world/state.hpp"

namespace hw::gameplay {
namespace {

// The save manager's reward calls, kept in order.
struct recordingSaves final : neutralSaveManager {
    std::vector<std::string> calls;
    int64_t crystals = 0;
    // Sums only what is paid in directly; the 12 and 4 returned below never enter this total.
    void AddCrystals(int64_t n) override { crystals += n, calls.push_back("crystals"); }
    int64_t CompleteLevelAtDifficulty(int64_t, int64_t, int64_t) override {
        calls.push_back("level");
        return 12;
    }
    void CompleteMastery(int64_t) override { calls.push_back("mastery"); }
    void CompleteGauntlet(std::string_view id) override { calls.push_back("gauntlet " + std::string(id)); }
    int64_t UpdateEndlessGateRun(int64_t, int64_t, int64_t, int64_t) override {
        calls.push_back("gate");
        return 4;
    }
};

// The defaults describe a flawless fight of 20 lives out of 20, with 12 waves started against 10
// authored, which gives the endless formula two waves beyond the authored ones.
encounterResult result(bool victory, int64_t mode, int64_t lives = 20) {
    encounterResult r;
    r.victory = victory, r.mode = mode, r.level = 10, r.score = 900;
    r.lives = lives, r.startingLives = 20;
    r.wavesStarted = 12, r.authoredWaves = 10;
    return r;
}

TEST(Rewards, StarsFollowTheLivesLost) {
    struct tc {
        int64_t lives, stars;
    };
    // Lives lost are 0, 1, 2, 3 and 19, so both edges of the two-star band are covered.
    for (const tc& c : std::vector<tc>{{20, 3}, {19, 2}, {18, 2}, {17, 1}, {1, 1}}) {
        recordingSaves saves;
        encounterRewards got = settleEncounterRewards(result(true, ModeCampaign, c.lives), saves);
        EXPECT_TRUE(got.given);
        EXPECT_EQ(got.stars, c.stars) << c.lives;
        EXPECT_EQ(got.crystals, 12);
    }
}

TEST(Rewards, CampaignMasteryAndGauntletEnd) {
    recordingSaves saves;
    encounterResult r = result(true, ModeCampaign);
    r.masteryMet = true;
    EXPECT_TRUE(settleEncounterRewards(r, saves).masteryEarned);
    r = result(true, ModeGauntlet);
    r.masteryMet = true;  // only the campaign counts mastery
    r.finishedGauntlet = "g1";
    EXPECT_FALSE(settleEncounterRewards(r, saves).masteryEarned);
    EXPECT_EQ(saves.calls, (std::vector<std::string>{"level", "mastery", "level", "gauntlet g1"}));
}

TEST(Rewards, EndlessDefeatPaysItsWaves) {
    recordingSaves saves;
    encounterResult r = result(false, ModeEndless);
    r.endlessGateIndex = 2;
    encounterRewards got = settleEncounterRewards(r, saves);
    // 10/5 + 3 * (12 - 10) + 5 from the run, 4 from the gate.
    EXPECT_EQ(got.crystals, 13 + 4);
    // 2 + 6 + 5 = 13; the gate's 4 is only in the returned figure.
    EXPECT_EQ(saves.crystals, 13);
    EXPECT_TRUE(got.given);
}

TEST(Rewards, WhatSettlesNothing) {
    recordingSaves saves;
    EXPECT_FALSE(settleEncounterRewards(result(true, ModeCustom), saves).given);  // an unsaved custom level
    EXPECT_FALSE(settleEncounterRewards(result(true, ModeEndless), saves).given);
    EXPECT_TRUE(settleEncounterRewards(result(false, ModeCampaign), saves).given);
    encounterResult dev = result(true, ModeCampaign);
    dev.developmentRun = true;
    EXPECT_TRUE(settleEncounterRewards(dev, saves).given);
    // One recorder serves all the cases, so even those reported as given made no save call.
    EXPECT_TRUE(saves.calls.empty());
}

}  // namespace
}  // namespace hw::gameplay
