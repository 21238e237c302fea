#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"

namespace hw::gameplay {
namespace {

// A fresh profile that keeps the tutorial's completion and ARIA's records.
class tutorialProfile final : public neutralSaveManager, public ariaProfile {
public:
    bool completed = false;
    bool showcaseDone = false;
    std::set<std::string, std::less<>> seen;
    void SetTutorialCompleted(bool done) override { completed = done; }
    void MarkTransmissionSeen(std::string_view id) override { seen.emplace(id); }
    bool IsTransmissionSeen(std::string_view id) override { return seen.contains(id); }
    data::StarUpgradeSet stars;
    data::StarUpgradeSet GetStarUpgradesMap() override { return stars; }
    std::array<data::ARIAAbilityType, 4> GetARIASlots() override { return {}; }
    void SetARIASlot(int, data::ARIAAbilityType) override {}
    void SetSelectedHero(std::string_view) override {}
    bool IsHeroShowcaseCompleted() override { return showcaseDone; }
};

class confirmInput final : public InputView {
public:
    bool confirm = false;
    bool focused = true;
    int64_t touchBegan = -1;  // a finger that went down this tick
    bool Focused() override { return focused; }
    bool ActionPressed(std::string_view a) override { return confirm && a == "confirm"; }
    void JustPressedTouchIDs(std::vector<int64_t>& out) override {
        out.clear();
        if (touchBegan >= 0) out.push_back(touchBegan);
    }
};

struct Tutorial : ::testing::Test {
    headlessEncounter enc;
    tutorialProfile profile;
    confirmInput input;
    ariaTransmissions overlay{enc.scene};
    Scene& s = enc.scene;

    void SetUp() override {
        s.SetSaveManager(&profile);
        s.SetInput(&input);
        s.SetAriaOverlay(&overlay);
        s.SetMode(ModeTutorial);
        s.SetLevel(1);
        s.SetForcedSeed(5);
        s.OnEnter();
    }
    tutorialState& tut() { return SceneDoor::ariaRun(s).tutorial; }
    World& w() { return SceneDoor::world(s); }
    // One update; a shown transmission is answered with confirm every other
    // tick until it fades (a confirm then would reach the battlefield).
    void tick() {
        const ariaState& a = SceneDoor::ariaRun(s).aria;
        input.confirm = a.overlayActive && a.overlayFadeTimer == 0 && (ticks++ % 2 == 0);
        ASSERT_TRUE(s.Update());
        input.confirm = false;
    }
    // Ticks until the step is reached, at most limit ticks.
    bool runTo(int64_t step, int64_t limit) {
        for (int64_t i = 0; i < limit && tut().step != step; ++i) tick();
        return tut().step == step;
    }
    Tower* place(double x, double y) {
        Tower* t = placeTowerCore(s, data::GetTower("pulse"), 0, x, y);
        w().markTowerSpatialDirty();
        return t;
    }
    int64_t ticks = 0;
};

// A window without focus when the lesson starts (behind another, or an
// offscreen run) has lost nothing: the welcome shows live and confirm moves
// the lesson on. Focus lost afterwards still pauses.
TEST_F(Tutorial, WelcomeAnswersConfirmWhenTheWindowStartsUnfocused) {
    input.focused = false;
    s.OnEnter();
    ASSERT_EQ(SceneDoor::ariaRun(s).aria.overlayID, "tutorial_welcome");
    for (int64_t i = 0; i < 600 && tut().step != 2; ++i) {
        tick();
        ASSERT_NE(s.State(), StatePaused) << "after " << i + 1 << " updates";
    }
    EXPECT_EQ(tut().step, 2);
    input.focused = true;
    tick();
    input.focused = false;
    tick();
    EXPECT_EQ(s.State(), StatePaused);
}

// The development purse and lives come after the guided start: they replace
// the tutorial's own, where the tutorial would otherwise set its economy over them.
TEST_F(Tutorial, ADevelopmentPurseAndLivesReplaceTheTutorialsEconomy) {
    SceneDoor::dev(s).devCurrencyOverride = 4321;
    SceneDoor::dev(s).devLivesOverride = 7;
    s.OnEnter();
    ASSERT_EQ(w().gameMode, ModeTutorial);
    EXPECT_EQ(w().currency, 4321);
    EXPECT_EQ(w().lives, 7);
    EXPECT_EQ(w().startingLives, 7);
    EXPECT_FALSE(SceneDoor::dev(s).devCurrencyOverride.has_value());
    EXPECT_FALSE(SceneDoor::dev(s).devLivesOverride.has_value());
}

TEST_F(Tutorial, FullPathToCompletion) {
    ASSERT_EQ(tut().step, 1);
    EXPECT_EQ(w().currency, 500);
    EXPECT_EQ(w().lives, 30);
    EXPECT_EQ(SceneDoor::ariaRun(s).aria.overlayID, "tutorial_welcome");
    ASSERT_TRUE(runTo(2, 600));  // the welcome's dismissal moves the machine on
    EXPECT_TRUE(isTutorialBlockingPlacement(s));
    SceneDoor::inputRun(s).sel.tower = "pulse";
    ASSERT_TRUE(runTo(3, 600));
    EXPECT_FALSE(isTutorialBlockingPlacement(s));
    Tower* first = place(tut().targetPos.X, tut().targetPos.Y);
    ASSERT_NE(first, nullptr);
    // The observation pause of 3 s, then the first wave must come and go.
    ASSERT_TRUE(runTo(4, 600));
    EXPECT_TRUE(runTo(6, 60 * 300));
    selectTower(s, first);
    ASSERT_TRUE(runTo(7, 600));
    EXPECT_TRUE(tutorialAllowsUpgrade(s));
    ASSERT_TRUE(upgradeTowerForPlayer(s, first));
    ASSERT_TRUE(runTo(8, 600));
    ASSERT_NE(place(tut().targetPos.X + 120, tut().targetPos.Y + 160), nullptr);
    ASSERT_TRUE(runTo(14, 600));
    EXPECT_EQ(SceneDoor::ariaRun(s).aria.overlayID, "training_core_ready");
    EXPECT_FALSE(isTutorialBlockingWaves(s));
    // Free play: everything is allowed; more towers finish the level.
    for (double dx : {-140.0, 260.0, 420.0}) place(tut().targetPos.X + dx, tut().targetPos.Y + 200);
    for (int64_t i = 0; i < 60 * 60 * 20 && s.State() != StateVictory && s.State() != StateDefeat; ++i) tick();
    ASSERT_EQ(s.State(), StateVictory);
    EXPECT_EQ(tut().step, 15);
    EXPECT_TRUE(profile.completed);
}

// After the hero showcase the lesson starts with its pulse stood on the field:
// the lesson's tower, not the player's, so no star bonuses, no undo and no count.
TEST_F(Tutorial, ThePostShowcaseTowerIsNotThePlayers) {
    profile.showcaseDone = true;
    profile.stars = {{"star_dmg_1", true}, {"star_dmg_2", true}};
    s.OnEnter();
    ASSERT_EQ(tut().step, 5);
    ASSERT_EQ(w().towers.size(), 1u);
    const Tower& t = *w().towers[0];
    EXPECT_EQ(t.StarDamageMult, 1);
    Tower fresh = t;
    recalculateStats(fresh, w().worldScale);
    EXPECT_DOUBLE_EQ(t.Damage, fresh.Damage) << "its stats kept the profile's star bonus";
    EXPECT_EQ(w().currency, 500);
    EXPECT_EQ(w().match.towersPlaced, 0);
    EXPECT_EQ(localUndoRemaining(s), 0);
}

TEST_F(Tutorial, PermissionsFollowTheStep) {
    struct Case {
        const char* name;
        int64_t step, pending;
        bool placement, waves, manualWave, speed;
    };
    // placement/waves: blocked; manualWave/speed: allowed.
    const Case cases[] = {
        {"step 2", 2, 0, true, true, false, false},
        {"step 3", 3, 0, false, true, false, false},
        {"pause of step 3", 3, 4, true, true, false, false},
        {"step 11", 11, 0, true, true, true, false},
        {"step 13", 13, 0, true, false, false, true},
        {"free play", 14, 0, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tut().step = c.step;
        tut().pendingStep = c.pending;
        EXPECT_EQ(isTutorialBlockingPlacement(s), c.placement);
        EXPECT_EQ(isTutorialBlockingWaves(s), c.waves);
        EXPECT_EQ(tutorialAllowsManualWave(s), c.manualWave);
        EXPECT_EQ(tutorialAllowsSpeedChange(s), c.speed);
    }
}

// The AUTO switch sends the next wave while one runs from step 12 on (and
// during step 12's own wait for step 13), never earlier or in another wait.
TEST_F(Tutorial, AutoSendSendsFromStepTwelve) {
    struct Case {
        const char* name;
        int64_t step, pending;
        bool autoSendOn, sends;
    };
    const Case cases[] = {
        {"step 11", 11, 0, false, false},
        {"step 12 switched on, waiting for 13", 12, 13, true, true},
        {"pause of step 13", 13, 14, true, false},
        {"step 13", 13, 0, true, true},
        {"free play", 14, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneDoor::ariaRun(s).aria.overlayActive = false;
        sceneWaveDirector& d = SceneDoor::waves(s);
        d.waveMgr.AutoSend = false;
        ASSERT_TRUE(sendNextWaveEarly(w(), d));
        tut().step = c.step;
        tut().pendingStep = c.pending;
        tut().autoSendOn = c.autoSendOn;
        tut().pendingDelay = 60, tut().pendingElapsed = 0;  // the wait outlasts the tick
        d.waveMgr.AutoSend = true;
        const int64_t before = d.waveMgr.WaveNumber;
        ASSERT_TRUE(canSpawnNextWave(w(), d));
        tick();
        EXPECT_EQ(d.waveMgr.WaveNumber, before + (c.sends ? 1 : 0));
        d.waveMgr.AutoSend = false;
    }
}

TEST_F(Tutorial, SellingTheOnlyTowerGoesBackToStepTwo) {
    SceneDoor::ariaRun(s).aria.overlayActive = false;
    tut().step = 6;
    w().currency = 10;
    tick();
    EXPECT_EQ(tut().step, 2);
    EXPECT_GE(w().currency, 500);
}

TEST_F(Tutorial, PauseIgnoresEarlyClicks) {
    SceneDoor::ariaRun(s).aria.overlayActive = false;
    tut().step = 3;
    beginTutorialObservation(s, 4, {}, 3);
    input.confirm = true;
    EXPECT_TRUE(updateTutorialObservation(s, 0.5));
    EXPECT_EQ(tut().pendingStep, 4);  // 0.5 s: too early
    EXPECT_TRUE(updateTutorialObservation(s, 0.2));
    EXPECT_EQ(tut().pendingStep, 0);
    EXPECT_EQ(tut().step, 4);
}

// On a touch screen a tap ends the pause as a click does, once it may.
TEST_F(Tutorial, PauseEndsOnATouchThatBegan) {
    SceneDoor::ariaRun(s).aria.overlayActive = false;
    tut().step = 3;
    beginTutorialObservation(s, 4, {}, 3);
    input.touchBegan = 7;
    EXPECT_TRUE(updateTutorialObservation(s, 0.5));
    EXPECT_EQ(tut().pendingStep, 4);  // too early
    input.touchBegan = -1;
    EXPECT_TRUE(updateTutorialObservation(s, 0.2));
    EXPECT_EQ(tut().pendingStep, 4);  // no touch began
    input.touchBegan = 8;
    EXPECT_TRUE(updateTutorialObservation(s, 1.0 / 60));
    EXPECT_EQ(tut().pendingStep, 0);
    EXPECT_EQ(tut().step, 4);
}

}  // namespace
}  // namespace hw::gameplay
