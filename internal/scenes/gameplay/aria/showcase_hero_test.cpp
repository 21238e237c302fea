/*
 * Drives mode 14 in a headless scene: scripted presses go in, and the tests read the step counter,
 * the overlay ids, the saved profile and the requested scenes that come out. Phase p, counted from
 * 0, uses steps 3p+2 to place, 3p+3 to fight and 3p+4 to close; 1 is the welcome, 17 the choice,
 * 18 its confirmation and 19 the offer. SetUp wires the fakes into the scene, so a test prepares
 * the profile first and then calls enter(). Several tests write the step directly to reach a late
 * state without playing five fights.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "internal/data/heroes.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/highlight.hpp"
#include "internal/scenes/gameplay/aria/placement_gate.hpp"
#include "internal/scenes/gameplay/aria/showcase_hero.hpp"
#include "internal/scenes/gameplay/aria/training.hpp"
#include "internal/scenes/gameplay/aria/showcase_test_views.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"

namespace hw::gameplay {
namespace {

// A profile that keeps the hero showcase's records and ARIA's hero.
class showcaseSaves : public neutralSaveManager,
                      public ariaProfile,
                      public heroShowcaseProfile,
                      public trainingPracticeSource,
                      public trainingLessonRecorder {
public:
    bool tutorialDone = false, completed = false;
    int64_t phase = 0;
    std::string hero;
    // Each write is kept in order, so a test sees that a phase was saved on the way and not just
    // the last value: five phases leave 0, 1, 2, 3, 4 here while phase holds 4.
    std::vector<int64_t> phasesSaved;
    std::vector<std::string> lessons;

    bool IsTutorialCompleted() override { return tutorialDone; }
    int64_t GetHeroShowcasePhase() override { return phase; }
    void SetHeroShowcasePhase(int64_t p) override {
        phase = p;
        phasesSaved.push_back(p);
    }
    void SetHeroShowcaseCompleted(bool d) override { completed = d; }
    void SetTutorialCompleted(bool d) override { tutorialDone = d; }
    std::string GetSelectedHero() override { return hero; }
    bool IsTransmissionSeen(std::string_view) override { return false; }
    data::StarUpgradeSet GetStarUpgradesMap() override { return {}; }
    std::array<data::ARIAAbilityType, 4> GetARIASlots() override { return {}; }
    void SetARIASlot(int, data::ARIAAbilityType) override {}
    void SetSelectedHero(std::string_view h) override { hero = h; }
    std::unique_ptr<SaveManager> NewTrainingPractice() override { return std::make_unique<neutralSaveManager>(); }
    void RecordTrainingLesson(std::string_view l, bool, bool c, bool) override {
        if (c) lessons.emplace_back(l);
    }
};

class scriptedInput final : public InputView, public padButtonNames {
public:
    std::string action;  // pressed this tick
    bool click = false, cursor = false;
    double x = 0, y = 0;
    std::string_view padName;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override { return a == action; }
    bool MouseJustPressed() override { return click; }
    std::pair<double, double> PointerPosition() override { return {x, y}; }
    bool VirtualCursorActive() override { return cursor; }
    std::string_view PadButtonLabel(std::string_view) override { return padName; }
};

class sceneRequests final : public SceneSetter {
public:
    std::vector<SceneID> asked;
    void SetScene(SceneID id) override { asked.push_back(id); }
};

class soundLog final : public AudioPlayer {
public:
    std::vector<int64_t> played;
    void DrainRecentSounds(std::vector<std::string_view>&) override {}
    void PlayDefeatMusic() override {}
    void PlayMusic(int64_t) override {}
    void SetGameMusicSeed(int64_t) override {}
    void SetExternalTrackControl(bool) override {}
    void PlaySound(int64_t s) override { played.push_back(s); }
    void PlayVictoryMusic(int64_t) override {}
    void SetPauseDuck(bool) override {}
    void StopVictoryMusic() override {}
};

// A choice press the test places by hand: the left third browses back.
class choiceViews final : public quietTextViews, public heroShowcaseViews {
public:
    // Splits the width at 640 and 1280 and ignores y: 100 is back, 960 is choose, 1500 is forward,
    // and the two borders themselves choose. The pointer tests therefore don't depend on how the
    // cards are drawn.
    int64_t ShowcaseChoicePress(const sceneView&, double x, double) override {
        return x < 640 ? heroPressBack : x > 1280 ? heroPressForward : heroPressChoose;
    }
};

struct HeroShowcase : ::testing::Test {
    // Comes first because members are built in declaration order: the overlay and the reference s
    // below both bind to enc.scene.
    headlessEncounter enc;
    showcaseSaves saves;
    scriptedInput input;
    sceneRequests host;
    soundLog audio;
    choiceViews views;
    ariaTransmissions overlay{enc.scene};
    Scene& s = enc.scene;

    void SetUp() override {
        s.SetSaveManager(&saves);
        s.SetInput(&input);
        s.SetAriaOverlay(&overlay);
        s.SetSceneSetter(&host);
        s.SetAudio(&audio);
        installAriaTextViews(s, &views);
    }
    // Mode, level and seed are set before OnEnter, which starts the showcase from them and from
    // the profile; a saved phase or a finished tutorial must therefore be in saves before this
    // call. The fixed seed keeps the fights from varying between runs.
    void enter() {
        s.SetMode(ModeHeroShowcase);
        s.SetLevel(1);
        s.SetForcedSeed(3);
        s.OnEnter();
    }
    heroShowcaseState& hs() { return SceneDoor::ariaRun(s).heroShowcase; }
    World& w() { return SceneDoor::world(s); }
    const ariaState& aria() { return SceneDoor::ariaRun(s).aria; }
    // One update; a shown transmission is dismissed with confirm every other tick.
    void tick() {
        // A press the test has set wins over the automatic confirm. Pressing on alternate ticks
        // leaves a tick without the action in between, and waiting for a zero fade timer keeps the
        // confirm off an overlay that is still fading.
        if (input.action.empty() && aria().overlayActive && aria().overlayFadeTimer == 0 && ticks % 2 == 0)
            input.action = "confirm";
        ++ticks;
        ASSERT_TRUE(s.Update());
        input.action.clear();
        input.click = false;
    }
    // Tests done before each tick and once more at the end, so a condition already true costs no
    // tick, and one with side effects runs once more than the loop needs. The limit counts ticks,
    // sixty to a second: 60 * 240 is four minutes of play.
    template <class F>
    bool runUntil(F done, int64_t limit) {
        for (int64_t i = 0; i < limit && !done(); ++i) tick();
        return done();
    }
    void press(std::string_view action) {
        input.action = action;
        tick();
    }
    // Places the phase's hero exactly on the marker through the core placement, without a click or
    // a selection, so the marker rule is left to the tests that call heroShowcaseBlocksPlacement
    // themselves. Callers check the result for null before going on.
    Tower* placeHero() {
        const data::TowerDef* d = data::GetTower(hs().phaseHero);
        return placeTowerCore(s, d, 0, hs().targetPos.X, hs().targetPos.Y);
    }
    // Plays the current phase: the hero placed, its one wave fought to the end.
    void playPhase() {
        // Inverts step = 3p + 2: step 8 gives (8 - 2) / 3 = 2, the third hero. Integer division
        // gives the same phase for steps 9 and 10.
        const int64_t p = (hs().step - 2) / 3;
        ASSERT_TRUE(runUntil([&] { return hs().step == 3 * p + 2 && !aria().overlayActive; }, 200));
        ASSERT_NE(placeHero(), nullptr);
        ASSERT_TRUE(runUntil([&] { return hs().step == 3 * p + 3; }, 10));
        bool fought = false;
        ASSERT_TRUE(runUntil([&] {
            w().lives = 50;  // a lone hero may let units through; the phase still ends
            // Remembers that enemies were on the field at some tick; at the end of the phase the
            // list may be empty again, so looking then would not prove that a fight took place.
            fought = fought || !w().enemies.empty();
            return hs().step == 3 * p + 4;
        }, 60 * 240));
        EXPECT_TRUE(fought);
        EXPECT_EQ(SceneDoor::waves(s).waveMgr.WaveNumber, p + 1) << "one wave per phase";
    }
    int64_t ticks = 0;
};

TEST_F(HeroShowcase, FirstRunPlaysFiveHeroesThenOffersTraining) {
    enter();
    EXPECT_EQ(hs().step, 1);
    EXPECT_EQ(aria().overlayID, "hs_aria_hello");
    EXPECT_EQ(w().currency, 2000);
    EXPECT_EQ(SceneDoor::waves(s).waves.size(), 5u);
    ASSERT_GT(w().paths.size(), 0u);
    const auto& r = w().paths[0];
    // The marker stands beside the route's second point: 60 to the right, times the world scale,
    // and a tenth of the way towards the third in Y. With a scale of 1, r[1] at (500, 300) and
    // r[2].Y at 700, that is (560, 340).
    EXPECT_DOUBLE_EQ(hs().targetPos.X, r[1].X + 60 * w().worldScale);
    EXPECT_DOUBLE_EQ(hs().targetPos.Y, r[1].Y + 0.1 * (r[2].Y - r[1].Y));

    // The welcome waits for each overlay: hello, then the intro, then the first hero.
    ASSERT_TRUE(runUntil([&] { return aria().overlayID == "hs_intro"; }, 100));
    ASSERT_TRUE(runUntil([&] { return hs().step == 2; }, 100));
    EXPECT_EQ(aria().overlayID, "hs_overture");
    EXPECT_EQ(SceneDoor::inputRun(s).sel.cachedUnlocked, std::vector<std::string>{"hero_overture"});

    for (int64_t p = 0; p < 5; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(hs().phaseHero, ariaHeroOrder[size_t(p)]);
        if (p == 3) {
            // The fourth phase brings a tower of its own, 80 to the right of the marker and so
            // beyond the 50 within which the hero may go.
            ASSERT_NE(hs().preplacedTower, nullptr);
            EXPECT_DOUBLE_EQ(hs().preplacedTower->Pos.X, hs().targetPos.X + 80);
        }
        playPhase();
        // A failed ASSERT in playPhase returns from that helper alone; without this check the loop
        // would go on with a phase that never ended.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(runUntil([&] { return hs().step != 3 * p + 4; }, 200));
    }
    EXPECT_EQ(saves.phasesSaved, (std::vector<int64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(hs().step, 17);
    EXPECT_TRUE(w().towers.empty());

    // Enter chooses here; ARIA confirms, then the offer; CONTINUE starts the tutorial.
    press("nav_right");
    EXPECT_EQ(aria().heroCarouselIndex, 1);
    ASSERT_TRUE(runUntil([&] { return aria().heroCarouselAnim == 0; }, 60));
    press("confirm");
    EXPECT_EQ(hs().step, 18);
    EXPECT_EQ(hs().chosenIdx, 1);
    EXPECT_EQ(aria().overlayID, "hs_confirm");
    ASSERT_TRUE(runUntil([&] { return hs().step == 19; }, 200));
    EXPECT_EQ(aria().overlayID, "hs_tutorial_offer");
    EXPECT_TRUE(saves.hero.empty()) << "the choice is saved only at the end";
    // The offer's confirm waits until ARIA's overlay is gone; a confirm sent earlier could dismiss
    // the overlay and leave the offer unanswered.
    ASSERT_TRUE(runUntil([&] { return !aria().overlayActive; }, 200));
    press("confirm");
    ASSERT_TRUE(runUntil([&] { return !host.asked.empty(); }, 5));
    EXPECT_EQ(host.asked.front(), 3);
    EXPECT_EQ(saves.hero, "hero_adagio");
    EXPECT_TRUE(saves.completed);
    EXPECT_EQ(saves.phase, 0);
    EXPECT_FALSE(saves.tutorialDone);
    EXPECT_EQ(w().gameMode, ModeTutorial);
    EXPECT_EQ(w().levelNum, 1);
}

TEST_F(HeroShowcase, ChoiceEndingsByOrigin) {
    struct Case {
        const char* name;
        bool fromHub, skip;
        SceneID want;
        bool tutorialDone;
    };
    for (const Case c : {Case{"from the hub: back to the hub", true, false, 2, true},
                         Case{"first run, skip to the campaign", false, true, 2, true},
                         Case{"first run, continue training", false, false, 3, false}}) {
        SCOPED_TRACE(c.name);
        host.asked.clear();
        // Assigning a fresh value clears the last case's records in place, so the scene's pointer
        // to saves stays valid. A finished tutorial is what makes the entry count as one from the
        // hub.
        saves = {};
        saves.tutorialDone = c.fromHub;
        enter();
        ASSERT_EQ(hs().fromStageSelect, c.fromHub);
        // Jumps over the five fights. The towers are cleared by hand because the choice is
        // normally reached with an empty field.
        hs().step = 17;
        s.clearRuntimeTowerRoots();
        ASSERT_TRUE(chooseShowcaseHero(s, 4));
        // From the hub nothing has to be answered here, so the wait accepts any step from 19 up; a
        // first run must stop at exactly 19 and take the offer's press.
        ASSERT_TRUE(runUntil([&] { return hs().step >= 19; }, 300));
        if (!c.fromHub) {
            ASSERT_EQ(hs().step, 19);
            ASSERT_TRUE(runUntil([&] { return !aria().overlayActive; }, 300));
            if (c.skip) press("nav_left");
            EXPECT_EQ(hs().offerIdx, c.skip ? 1 : 0);
            press("confirm");
        }
        ASSERT_TRUE(runUntil([&] { return !host.asked.empty(); }, 5));
        EXPECT_EQ(host.asked.front(), c.want);
        EXPECT_EQ(saves.hero, "hero_cacophony");
        EXPECT_TRUE(saves.completed);
        EXPECT_EQ(saves.tutorialDone, c.tutorialDone);
    }
}

TEST_F(HeroShowcase, ChoicePointerAndRange) {
    enter();
    ASSERT_TRUE(runUntil([&] { return hs().step == 2 && !aria().overlayActive; }, 300));
    hs().step = 17;
    input.click = true, input.x = 100;
    tick();
    EXPECT_EQ(aria().heroCarouselIndex, 4) << "a press on the left browses back, wrapping";
    // The click is set again because tick() clears it; the position stays. The carousel has just
    // begun to slide from 0 to 4, so this second press must not carry it on to 3.
    input.click = true, input.x = 100;
    tick();
    EXPECT_EQ(aria().heroCarouselIndex, 4) << "no browse while the carousel slides";
    ASSERT_TRUE(runUntil([&] { return aria().heroCarouselAnim == 0; }, 60));
    input.click = true, input.x = 960;
    tick();
    EXPECT_EQ(hs().chosenIdx, 4);
    EXPECT_FALSE(chooseShowcaseHero(s, 5));
    EXPECT_FALSE(chooseShowcaseHero(s, -1));
}

// Paused, the choice and the offer drawn on the field still take their
// presses; under the end screen they take none.
TEST_F(HeroShowcase, ChoiceAndOfferWhilePaused) {
    enter();
    ASSERT_TRUE(runUntil([&] { return hs().step == 2 && !aria().overlayActive; }, 300));
    hs().step = 17;
    SceneDoor::shell(s).state = StatePaused;
    press("nav_right");
    EXPECT_EQ(aria().heroCarouselIndex, 1) << "paused, the choice browses";
    hs().step = 19;
    hs().offerIdx = 0;
    press("nav_left");
    EXPECT_EQ(hs().offerIdx, 1) << "paused, the offer moves";
    SceneDoor::shell(s).state = StateDefeat;
    press("nav_left");
    // The press before moved the index from 0 to 1, so an index still at 1 shows that this one did
    // not reach the offer.
    EXPECT_EQ(hs().offerIdx, 1) << "the end screen's press";
}

TEST_F(HeroShowcase, FirstRunResumesAtSavedPhase) {
    saves.phase = 2;
    enter();
    EXPECT_EQ(hs().step, 8);
    EXPECT_EQ(hs().phaseHero, "hero_staccato");
    EXPECT_EQ(aria().overlayID, "hs_staccato");
    EXPECT_DOUBLE_EQ(SceneDoor::world(s).rules.mods.EnemyHealthMult, 0.5);
}

TEST_F(HeroShowcase, PlacementNearTheMarkerOnly) {
    enter();
    ASSERT_TRUE(runUntil([&] { return hs().step == 2 && !aria().overlayActive; }, 300));
    SceneDoor::inputRun(s).sel.tower = "hero_overture";
    const geom::Vec2 m = hs().targetPos;
    audio.played.clear();
    // The limit is 50 and is itself allowed: 51 to the side is refused, while the offset (30, 40)
    // has a length of exactly 50 and passes.
    EXPECT_TRUE(heroShowcaseBlocksPlacement(s, m.X + 51, m.Y));
    EXPECT_EQ(audio.played, std::vector<int64_t>{12}) << "ui_cancel";
    EXPECT_FALSE(heroShowcaseBlocksPlacement(s, m.X + 30, m.Y + 40));
    ASSERT_NE(placeHero(), nullptr);
    SceneDoor::inputRun(s).sel.tower = "hero_overture";
    audio.played.clear();
    EXPECT_TRUE(heroShowcaseBlocksPlacement(s, m.X, m.Y)) << "one hero at a time";
    EXPECT_EQ(audio.played, std::vector<int64_t>{12}) << "a second hero is refused aloud";
    audio.played.clear();
    hs().step = 17;
    // Takes the placed hero out of the rule, so the refusal below comes from step 17 and not from
    // the one-hero limit.
    SceneDoor::world(s).heroTower = nullptr;
    EXPECT_TRUE(heroShowcaseBlocksPlacement(s, m.X, m.Y)) << "nothing is placed outside the play steps";
    s.SetMode(ModeCampaign);
    EXPECT_FALSE(heroShowcaseBlocksPlacement(s, 0, 0));
}

// The placement preview's answer in mode 14: silent, by step and distance.
TEST_F(HeroShowcase, PreviewAnswersBlockedOutsideThePlaySteps) {
    enter();
    ASSERT_TRUE(runUntil([&] { return hs().step == 2 && !aria().overlayActive; }, 300));
    const geom::Vec2 m = hs().targetPos;
    const data::TowerDef* hero = data::GetTower("hero_overture");
    const data::TowerDef* pulse = data::GetTower("pulse");
    struct Case {
        int64_t step;
        const data::TowerDef* def;
        double dx;
        guidedPlacement want;
    };
    // Steps 2 and 3 and the last fight, 15, are open, the others locked. At step 3 a hero 50 away
    // passes and one 51 away belongs elsewhere; the pulse at 300 stays open because the distance
    // rule concerns heroes.
    const Case cases[] = {
        {1, hero, 0, guidedPlacement::locked},      {2, hero, 0, guidedPlacement::open},
        {3, hero, 50, guidedPlacement::open},       {3, hero, 51, guidedPlacement::elsewhere},
        {4, hero, 0, guidedPlacement::locked},      {15, pulse, 300, guidedPlacement::open},
        {16, pulse, 0, guidedPlacement::locked},    {17, hero, 0, guidedPlacement::locked},
    };
    audio.played.clear();
    for (const Case& c : cases) {
        hs().step = c.step;
        EXPECT_EQ(guidedPlacementAt(s, c.def, m.X + c.dx, m.Y), c.want) << "step " << c.step << " dx " << c.dx;
    }
    EXPECT_TRUE(audio.played.empty()) << "the preview plays no sound";
    s.SetMode(ModeCampaign);
    EXPECT_EQ(guidedPlacementAt(s, hero, 0, 0), guidedPlacement::open);
}

TEST_F(HeroShowcase, HintTexts) {
    enter();
    std::string out;
    struct Case {
        const char* name;
        int64_t step, lives;
        bool cursor;
        std::string_view padName;
        int64_t screenClass;
        std::string want;
    };
    // The device picks the wording: screen class 1 taps, a virtual cursor moves and presses, and
    // an empty pad label falls back to CONFIRM. For a closed phase the lives decide: 49 against 50
    // at its start means something slipped through.
    const Case cases[] = {
        {"welcome", 1, 50, false, "", 0, ""},
        {"mouse", 2, 50, false, "", 0, "Click near the pulsing circle to place your hero"},
        {"tablet", 5, 50, false, "", 1, "Tap near the pulsing circle to place your hero"},
        {"pad with a label", 3, 50, true, "A", 0,
         "Move the cursor to the pulsing circle and press [A] to place your hero"},
        {"pad without one", 3, 50, true, "", 0,
         "Move the cursor to the pulsing circle and press [CONFIRM] to place your hero"},
        {"cleared", 4, 50, false, "", 0, "Wave cleared! Preparing next hero..."},
        {"cleared with losses", 16, 49, false, "", 0, "Some slipped through — heroes need towers behind them."},
        {"choice", 17, 50, false, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hs().step = c.step;
        hs().phaseStartLives = 50;
        w().lives = c.lives;
        input.cursor = c.cursor;
        input.padName = c.padName;
        SceneDoor::host(s).screenClass = c.screenClass;
        hsHintText(s, out);
        EXPECT_EQ(out, c.want);
    }
}

TEST_F(HeroShowcase, HighlightFramesTheMarkerAndNamesTheHero) {
    enter();
    guidedHighlight out;
    EXPECT_FALSE(heroShowcaseHighlight(s, out)) << "not while ARIA speaks";
    ASSERT_TRUE(runUntil([&] { return hs().step == 2 && !aria().overlayActive; }, 300));
    ASSERT_TRUE(heroShowcaseHighlight(s, out));
    ASSERT_EQ(out.rects.size(), 1u);
    EXPECT_DOUBLE_EQ(out.rects[0].X, hs().targetPos.X - 40);
    EXPECT_DOUBLE_EQ(out.rects[0].W, 80);
    EXPECT_EQ(out.text, "Click near the pulsing circle to place your hero");
    EXPECT_TRUE(out.avoidTop);
    EXPECT_FALSE(out.noDim);
    EXPECT_EQ(out.caption, data::GetHero("hero_overture")->Title);
    EXPECT_DOUBLE_EQ(out.captionSize, 18);

    hs().step = 4;
    hs().phaseStartLives = 50;
    w().lives = 40;
    ASSERT_TRUE(heroShowcaseHighlight(s, out));
    EXPECT_TRUE(out.rects.empty());
    EXPECT_EQ(out.subCaption, "Some slipped through — heroes need towers behind them.");
    EXPECT_EQ(out.subCaptionColor, (std::array<uint8_t, 4>{255, 190, 60, 220}));
}

TEST_F(HeroShowcase, HeroLessonPlaysItsPhaseAndEnds) {
    s.SetMode(ModeCampaign);
    ASSERT_TRUE(setTrainingLesson(s, "hero_staccato"));
    s.SetForcedSeed(3);
    s.OnEnter();
    EXPECT_EQ(w().gameMode, ModeHeroShowcase);
    EXPECT_EQ(hs().step, 8);
    EXPECT_TRUE(hs().fromStageSelect);
    // The two earlier phases count as already fought, so the next wave to start is the third,
    // which belongs to this hero.
    EXPECT_EQ(SceneDoor::waves(s).waveMgr.WaveNumber, 2);
    ASSERT_TRUE(runUntil([&] { return hs().step == 8 && !aria().overlayActive; }, 300));
    ASSERT_NE(placeHero(), nullptr);
    ASSERT_TRUE(runUntil([&] {
        w().lives = 50;
        return hs().step == 10;
    }, 60 * 240));
    // Counts calls of the condition, which is two more than the ticks: one call comes before the
    // first tick and one after the loop. The bounds accept 87 to 93 calls, so 85 to 91 ticks
    // around the nominal 90.
    int64_t after = 0;
    ASSERT_TRUE(runUntil([&] { return ++after, SceneDoor::shell(s).state == StateVictory; }, 200));
    EXPECT_NEAR(double(after) / 60, 1.5, 3.5 / 60) << "1.5 s after the phase's end";
    EXPECT_EQ(hs().step, 0);
}

}  // namespace
}  // namespace hw::gameplay
