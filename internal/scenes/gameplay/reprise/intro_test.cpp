/*
 * Tests the introduction in pieces, first the slow motion alone, then the whole chain of lines,
 * prompt, rewind and rewards, a refused rewind and the effect on barks. The fixture enters level 8
 * with an overlay channel, a save manager that records what it is told, and enough snapshots to
 * rewind to. Its tests set the introduction's state by hand and then call the overlay, slow-motion
 * and rewind steps themselves instead of running the scene's update.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "internal/data/narrative.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/scenes/gameplay/reprise/intro.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"

namespace hw::gameplay {
namespace {

// Also derives from freeRepriseGrant, so the cast at the introduction's end finds the ability;
// counting the calls shows a double grant as well as a missing one.
class grantingProfile final : public neutralSaveManager, public freeRepriseGrant {
public:
    std::vector<std::string> seen;
    int grants = 0;
    void MarkTransmissionSeen(std::string_view id) override { seen.emplace_back(id); }
    void GrantFreeReprise() override { ++grants; }
};

struct introFixture : ::testing::Test {
    // Has to stay first: members are initialised in the order of declaration, and the scene
    // reference and the channel below both come from it.
    headlessEncounter enc;
    Scene& s = enc.scene;
    ariaTransmissions channel{s};
    grantingProfile profile;

    void SetUp() override {
        // Set before the level is entered, so that the entry already sees it.
        SceneDoor::ariaRun(s).aria.mcpSkipBriefing = true;
        enc.enterCampaign(8, 42, 1, 1);
        s.SetAriaOverlay(&channel);
        s.SetSaveManager(&profile);
        // A few seconds of snapshots for the introduction's rewind.
        for (int i = 0; i < 40; ++i) {
            // The hair over a tenth keeps rounding in the sum from leaving a step just short of a
            // tenth; 40 steps give about 4 s of play.
            SceneDoor::shell(s).gamePlayTime += 0.1 + 1e-9;
            captureRepriseSnapshot(s);
        }
    }
    sceneRepriseState& rs() { return SceneDoor::repriseRun(s); }
    const ariaState& aria() { return SceneDoor::ariaRun(s).aria; }
    // Reveals the shown line, continues past it and lets a fade run out.
    void dismiss() {
        // A copy, because the follow-up line replaces overlayID; the loop stops at that change, so
        // one call dismisses one line.
        const std::string id = aria().overlayID;
        for (int i = 0; i < 60 && aria().overlayActive && aria().overlayID == id; ++i) {
            // Pressed on the first two updates only, one to reveal and one to continue; a third
            // press could act on the next line. The bound of 60 ends the loop if the overlay
            // sticks.
            SceneDoor::ariaRun(s).aria.mcpPressContinue = i < 2;
            updateAriaOverlay(s, 1.0 / 60);
        }
    }
    void queueReprise(std::string_view id) {
        const data::Transmission* t = data::GetRepriseTransmission(id);
        // A failed assertion leaves only this helper, and the calling test runs on.
        ASSERT_NE(t, nullptr) << id;
        queueAriaOverlay(s, t->ID, t->Text, t->Emotion);
    }
};

TEST(RepriseIntroSlowMo, EasesToAQuarterThenStopsAndPrompts) {
    headlessEncounter enc;
    enc.enterOpenField(8, 1);
    Scene& s = enc.scene;
    sceneRepriseState& rs = SceneDoor::repriseRun(s);
    rs.repriseIntroState = 2;
    rs.reprisePreSpeed = 2;
    struct row {
        int ticks;
        double speed;
    };
    // t = ticks / 60; below 4 s: 2 + (0.25 - 2)(1 - (1 - t/4)^3).
    const row rows[] = {{60, 2 - 1.75 * (1 - 0.75 * 0.75 * 0.75)}, {120, 2 - 1.75 * (1 - 0.125)}, {270, 0.25}};
    // Runs on across the rows, so their ticks count from the start: the speeds are checked at 1 s,
    // 2 s and 4.5 s.
    int done = 0;
    for (const row& r : rows) {
        for (; done < r.ticks; ++done) updateRepriseIntroSlowMo(s);
        EXPECT_NEAR(SceneDoor::shell(s).gameSpeed, r.speed, 1e-9) << r.ticks;
        EXPECT_FALSE(rs.reprisePromptActive);
    }
    while (!rs.reprisePromptActive && done < 400) updateRepriseIntroSlowMo(s), ++done;
    // The sum of sixtieths is rounded, so the threshold may be crossed a tick to either side.
    EXPECT_NEAR(done, 330, 1);  // 5.5 s of sixtieths
    EXPECT_EQ(SceneDoor::shell(s).gameSpeed, 0);
    const double timer = rs.repriseSlowMoTimer;
    updateRepriseIntroSlowMo(s);  // the prompt holds the lead-in
    EXPECT_EQ(rs.repriseSlowMoTimer, timer);

    // The state is still 2, so clearing the prompt and the timer is enough to run the lead-in
    // again.
    rs.reprisePromptActive = false;
    rs.repriseSlowMoTimer = 0;
    SceneDoor::replayRun(s).replayMode = true;  // playback takes the recorded speeds
    SceneDoor::shell(s).gameSpeed = 1.5;
    int replayed = 0;
    while (!rs.reprisePromptActive && replayed < 400) updateRepriseIntroSlowMo(s), ++replayed;
    EXPECT_EQ(replayed, done) << "the prompt comes up when it did live";
    EXPECT_EQ(SceneDoor::shell(s).gameSpeed, 1.5);
}

// The second line is queued at the very start, yet each step's follow-up has to come before it; it
// stays pending until the chain is over.
TEST_F(introFixture, TheChainRunsToTheMissileTutorialAndHoldsNewcomers) {
    RepriseState& st = *rs().repriseState;
    ASSERT_TRUE(st.Hidden);
    ASSERT_EQ(st.UsesRemaining, 1);
    const double speed = SceneDoor::shell(s).gameSpeed;
    rs().repriseIntroState = 1;
    SceneDoor::ariaRun(s).aria.overlayNoFade = true;
    queueReprise("reprise_surprise");
    queueAriaOverlay(s, "newcomer", "A line that arrives mid-chain.", data::AriaEmotion(0));
    EXPECT_EQ(aria().overlayID, "reprise_surprise");

    dismiss();
    EXPECT_EQ(aria().overlayID, "reprise_brace");
    dismiss();
    EXPECT_EQ(rs().repriseIntroState, 2);
    EXPECT_EQ(rs().reprisePreSpeed, speed);
    EXPECT_FALSE(aria().overlayActive);  // the newcomer waits through the slow motion
    EXPECT_TRUE(aria().pendingSet);

    for (int i = 0; i < 400 && !rs().reprisePromptActive; ++i) updateRepriseIntroSlowMo(s);
    ASSERT_TRUE(rs().reprisePromptActive);
    // True says that the prompt holds the input, not that it was answered; once it is down, the
    // same call returns false even with all three flags set.
    EXPECT_TRUE(answerReprisePrompt(s, false, false, false));  // held, unanswered
    EXPECT_TRUE(rs().reprisePromptActive);
    EXPECT_TRUE(answerReprisePrompt(s, false, true, false));
    EXPECT_FALSE(rs().reprisePromptActive);
    EXPECT_EQ(rs().repriseIntroState, 3);
    ASSERT_TRUE(st.RewindActive);
    EXPECT_TRUE(st.RewindSkipCorrupt);
    EXPECT_FALSE(answerReprisePrompt(s, true, true, true));

    sceneRepriseRewinder rewinder(s);
    // 160 sixtieths are about 2.67 s, a little more than the two and a half seconds a rewind runs.
    for (int i = 0; i < 160 && st.RewindActive; ++i) rewinder.AdvanceRewind(1.0 / 60);
    ASSERT_FALSE(st.RewindActive);
    EXPECT_EQ(aria().overlayID, "reprise_explain");

    // Read after the rewind, since the restore may itself change the currency and only the grant
    // is to be measured.
    const int64_t currency = SceneDoor::world(s).currency;
    dismiss();
    EXPECT_EQ(aria().overlayID, "reprise_warning");
    EXPECT_EQ(SceneDoor::world(s).currency, currency + 6 * data::GetTower("missile")->Cost);
    EXPECT_TRUE(SceneDoor::waves(s).alerts.flyingShown);

    dismiss();
    EXPECT_EQ(rs().repriseIntroState, 4);
    EXPECT_EQ(st.UsesRemaining, 2);
    EXPECT_FALSE(st.Hidden);
    EXPECT_EQ(profile.grants, 1);
    EXPECT_NE(std::find(profile.seen.begin(), profile.seen.end(), "reprise_intro_complete"), profile.seen.end());
    // Either outcome is accepted. A running tutorial stops the game and puts its own line first,
    // so one more dismissal is needed before the held line shows.
    if (missileTutorialActive(s)) {
        EXPECT_EQ(SceneDoor::shell(s).gameSpeed, 0);  // the tutorial holds the field
        EXPECT_EQ(aria().overlayID, "missile_tutorial_intro");
        dismiss();
    } else {
        EXPECT_EQ(SceneDoor::shell(s).gameSpeed, speed);
    }
    EXPECT_EQ(aria().overlayID, "newcomer");  // the held line comes once the chain is over
}

// With the rewind refused there is no rewind end to bring the explaining line, so it has to show
// at once, or the introduction would stay in state 3.
TEST_F(introFixture, ARefusedRewindStillContinuesTheIntroduction) {
    rs().repriseIntroState = 2;
    rs().reprisePromptActive = true;
    SceneDoor::waves(s).bossEntrance = true;  // no rewind during a boss entrance
    ASSERT_TRUE(submitCommand(s, indexCommand(commandKind::repriseAnswer, 0), playerClick));
    SceneDoor::waves(s).bossEntrance = false;
    EXPECT_FALSE(rs().repriseState->RewindActive);
    EXPECT_EQ(aria().overlayID, "reprise_explain");
    EXPECT_EQ(rs().repriseIntroState, 3);
}

TEST_F(introFixture, NoBarkWhileTheIntroductionRuns) {
    SceneDoor::waves(s).waveMgr.isActive = true;
    queueAriaOverlay(s, "wave_line", "A combat line.", data::AriaEmotion(0));
    // Shows that this field does use a bark, so the change below comes from the introduction's
    // state alone.
    ASSERT_TRUE(usesCompactAriaBark(s));
    rs().repriseIntroState = 2;
    EXPECT_FALSE(usesCompactAriaBark(s));
}

}  // namespace
}  // namespace hw::gameplay
