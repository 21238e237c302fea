/*
 * Plays the guided parts of a run in a headless scene: tower showcases, the missile tutorial,
 * training lessons, the evolution banner and the upgrade tutorials. Geometry and reading times are
 * tested as plain functions; most of the rest runs through the Guided fixture, whose tick()
 * updates the scene and confirms ARIA's transmissions so that the scripts move on. Tests reach the
 * scene's state through SceneDoor and read marks, lessons and rewards from the fake profile. Mode,
 * level and skip requests have to be in place before the entry that uses them.
 */
#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "internal/data/difficulty.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/narrative.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/tower_showcase.hpp"
#include "internal/data/towers.hpp"
#include "internal/data/waves.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/aria/banner.hpp"
#include "internal/scenes/gameplay/aria/highlight.hpp"
#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"
#include "internal/scenes/gameplay/aria/showcase.hpp"
#include "internal/scenes/gameplay/aria/training.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/input/roster.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"

namespace hw::gameplay {
namespace {

// A profile that keeps the showcase marks, the lesson records and the
// guided-play flags, and hands out practice copies of itself.
class guidedSaves : public neutralSaveManager,
                    public towerShowcaseProfile,
                    public trainingLessonRecorder,
                    public trainingPracticeSource,
                    public guidedProgressProfile {
public:
    // The transparent comparator lets contains() look up a string_view without building a string
    // first. No method here writes upgradeDone, so a topic that was announced still reads as not
    // done.
    std::set<std::string, std::less<>> showcasesSeen, upgradeSeen, upgradeDone;
    struct record {
        std::string lesson;
        bool practiced, completed, deferred;
    };
    std::vector<record> lessons;
    bool evolutionSeen = false;
    int64_t crystals = 0, stars = 0, masteryStars = 0, heroSkills = 0;
    int64_t practicesMade = 0;

    bool HasSeenTowerShowcase(std::string_view t) override { return showcasesSeen.contains(t); }
    void SetTowerShowcaseSeen(std::string_view t) override { showcasesSeen.emplace(t); }
    void RecordTrainingLesson(std::string_view l, bool p, bool c, bool d) override {
        lessons.push_back({std::string(l), p, c, d});
    }
    // Hands out a neutral profile and counts the request: the lesson plays on that copy, and the
    // count shows whether a restart asked for a second one.
    std::unique_ptr<SaveManager> NewTrainingPractice() override {
        ++practicesMade;
        return std::make_unique<neutralSaveManager>();
    }
    void AddCrystals(int64_t n) override { crystals += n; }
    bool IsFirstEvolutionTutorialSeen() override { return evolutionSeen; }
    void MarkFirstEvolutionTutorialSeen() override { evolutionSeen = true; }
    bool HasSeenUpgradeTutorial(std::string_view t) override { return upgradeSeen.contains(t); }
    bool IsUpgradeTutorialDone(std::string_view t) override { return upgradeDone.contains(t); }
    void SetUpgradeTutorialSeen(std::string_view t) override { upgradeSeen.emplace(t); }
    void AddBonusStars(int64_t n) override { stars += n; }
    void AddBonusMasteryStars(int64_t n) override { masteryStars += n; }
    int64_t UnlockedSkillCount(std::string_view) override { return 0; }
    int64_t HeroSkillCount(std::string_view) override { return heroSkills; }
    data::StarUpgradeSet OwnedStarUpgrades() override { return {}; }
    int64_t UnlockedARIAAbilityCount() override { return 0; }
};

class pressInput final : public InputView {
public:
    bool confirm = false;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override { return confirm && a == "confirm"; }
};

struct Guided : ::testing::Test {
    headlessEncounter enc;
    guidedSaves saves;
    pressInput input;
    ariaTransmissions overlay{enc.scene};
    Scene& s = enc.scene;

    void SetUp() override {
        s.SetSaveManager(&saves);
        s.SetInput(&input);
        s.SetAriaOverlay(&overlay);
        s.SetForcedSeed(7);
    }
    void enter(GameMode mode, int64_t level, int64_t difficulty = 1) {
        s.SetMode(mode);
        s.SetLevel(level);
        s.SetDifficulty(difficulty);
        s.SetForcedSeed(7);
        s.OnEnter();
    }
    towerShowcaseState& show() { return SceneDoor::ariaRun(s).towerShowcase; }
    World& w() { return SceneDoor::world(s); }
    // One update; a shown transmission is answered with confirm every other tick.
    void tick() {
        const ariaState& a = SceneDoor::ariaRun(s).aria;
        // Confirm goes out on every other waiting tick; the counter stands last in the condition,
        // so it advances only while a transmission waits. The line overwrites input.confirm, so a
        // test with a press of its own calls s.Update() directly.
        input.confirm = a.overlayActive && a.overlayFadeTimer == 0 && (ticks++ % 2 == 0);
        ASSERT_TRUE(s.Update());
        input.confirm = false;
    }
    // Checks the condition before spending a tick and again after the last one, so a state reached
    // on the final tick still counts.
    template <class F>
    bool runUntil(F done, int64_t limit) {
        for (int64_t i = 0; i < limit && !done(); ++i) tick();
        return done();
    }
    int64_t ticks = 0;
};

TEST(ShowcaseReadTime, WordsToSeconds) {
    struct Case {
        const char* text;
        double want;
    };
    // No words and three words both give 4.5 s, so short texts share a lower bound; ten give 6.5
    // and the thirty below give 9. A run of blanks, tabs and line breaks separates words only
    // once.
    for (Case c : {Case{"", 4.5}, {"one two three", 4.5}, {"a b c d e f g h i j", 6.5},
                   {"  spaced\n\tout   words  ", 4.5}}) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(showcaseReadTime(c.text), c.want);
    }
    std::string many;
    for (int i = 0; i < 30; ++i) many += "word ";
    EXPECT_DOUBLE_EQ(showcaseReadTime(many), 9);
}

TEST(ShowcaseGeometry, RoutePoints) {
    // The repeated point makes segment 1 zero long, which has no direction and so yields no point.
    // Index 3 is the last point, where no segment starts.
    const std::vector<geom::Vec2> route{{0, 0}, {100, 0}, {100, 0}, {100, 100}};
    auto mid = showcaseBasePoint(route, 0, 0.5);
    ASSERT_TRUE(mid);
    EXPECT_DOUBLE_EQ(mid->p.X, 50);
    EXPECT_DOUBLE_EQ(mid->dir.X, 1);
    EXPECT_FALSE(showcaseBasePoint(route, 1, 0.5));  // zero length
    EXPECT_FALSE(showcaseBasePoint(route, 3, 0.5));  // no segment
    // A fraction beyond 1 stops at the segment's end, so 7 gives X = 100 and not 700.
    EXPECT_DOUBLE_EQ(showcaseBasePoint(route, 0, 7)->p.X, 100);
    struct Case {
        double f, x, y;
    };
    // The route is 200 long, its repeated point adding nothing. 0.25 is 50 along the first
    // stretch; 0.75 is 150, so 100 across and 50 down, (100, 50). A negative fraction stays at the
    // start.
    for (Case c : {Case{0, 0, 0}, {0.25, 50, 0}, {0.75, 100, 50}, {1, 100, 100}, {-3, 0, 0}}) {
        SCOPED_TRACE(c.f);
        auto p = showcasePointAlongPath(route, c.f);
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->p.X, c.x, 1e-9);
        EXPECT_NEAR(p->p.Y, c.y, 1e-9);
    }
    EXPECT_FALSE(showcasePointAlongPath(std::vector<geom::Vec2>{{5, 5}, {5, 5}}, 0.5));
}

TEST(ShowcaseGeometry, OffsetsAndFractions) {
    struct Case {
        const char* tower;
        double offset, fraction;
    };
    // The row for an unknown tower shows the defaults, 80 and 0.45. The slowing and gravity towers
    // share that offset but have fractions of their own.
    for (Case c : {Case{"drone", 60, 0.55}, {"prism", 95, 0.48}, {"sniper", 110, 0.72}, {"sentinel", 40, 0.72},
                   {"slowing", 80, 0.28}, {"gravity", 80, 0.52}, {"unknown", 80, 0.45}}) {
        SCOPED_TRACE(c.tower);
        EXPECT_EQ(showcaseOffset(c.tower), c.offset);
        EXPECT_EQ(showcaseRouteFraction(c.tower), c.fraction);
    }
}

TEST_F(Guided, AnchorAndSupportPositions) {
    enc.enterOpenField(1, 1);
    // The open field's route runs straight across; an anchor without a fraction takes its segment's middle.
    const std::vector<geom::Vec2>& r = w().paths[0];
    data::ShowcaseAnchor a;
    a.Side = 1;
    a.Distance = 100;
    auto p = resolveShowcaseAnchor(s, &a, "pulse");
    ASSERT_TRUE(p);
    auto base = showcaseBasePoint(r, 0, 0.5);
    // Side 1 goes along (-dir.Y, dir.X), the direction turned by a quarter. On a route running
    // right, dir (1, 0) gives (0, 1), so the anchor lies 100 further in Y than the base point.
    EXPECT_NEAR(p->X, base->p.X + 100 * -base->dir.Y, 1e-6);
    EXPECT_NEAR(p->Y, base->p.Y + 100 * base->dir.X, 1e-6);
    // An index with nothing behind it and a missing anchor both give no position; a caller has to
    // be ready for an empty result.
    a.PathIndex = 5;
    EXPECT_FALSE(resolveShowcaseAnchor(s, &a, "pulse"));
    EXPECT_FALSE(resolveShowcaseAnchor(s, nullptr, "pulse"));

    // A straight route has no turns: a turn-search tower falls back to the point along the route.
    EXPECT_FALSE(defaultShowcaseTurnPosition(s, r, 0.42, 80));
    const geom::Vec2 primary = defaultShowcasePosition(s, "pulse");
    EXPECT_TRUE(showcasePlaceable(s, primary));

    // Supports stand beside the primary along the lane, 68 further out.
    data::TowerShowcaseDef def = *data::GetTowerShowcase("splash");
    startSingleTowerShowcase(s, def);
    auto lane = showcaseLaneFrame(s, primary);
    ASSERT_TRUE(lane);
    struct Case {
        int64_t i, k;
        double along;
    };
    // With two supports the places along the lane are -60 and 60, with three -55, 0 and 55, so the
    // middle one of three stands straight out from the primary.
    for (Case c : {Case{0, 2, -60}, {1, 2, 60}, {0, 3, -55}, {1, 3, 0}, {2, 3, 55}}) {
        SCOPED_TRACE(c.i * 10 + c.k);
        geom::Vec2 q = defaultShowcaseSupportPosition(s, c.i, c.k, primary);
        // Projects the offset from the primary on the lane's direction t; the part along the
        // normal n drops out, so the 68 outward does not disturb the comparison.
        const double along = (q.X - primary.X) * lane->t.X + (q.Y - primary.Y) * lane->t.Y;
        // The exact place is required only if a tower may stand there. Otherwise the function may
        // choose another, which still has to be placeable, as the last check demands.
        if (showcasePlaceable(s, {primary.X + c.along * lane->t.X + 68 * lane->side * lane->n.X,
                                  primary.Y + c.along * lane->t.Y + 68 * lane->side * lane->n.Y})) {
            EXPECT_NEAR(along, c.along, 1e-6);
        }
        EXPECT_TRUE(showcasePlaceable(s, q));
    }
}

TEST_F(Guided, PlacedShowcaseTowersNeverOverlap) {
    enc.enterOpenField(1, 1);
    for (const char* id : {"sentinel", "tempo", "pulse", "pulse"}) {
        // Asks for the pulse's place in each round, whatever tower is then put there, so all four
        // compete for the same spot and each must give way to those already standing.
        geom::Vec2 at = defaultShowcasePosition(s, "pulse");
        Tower* t = prePlaceShowcaseTowerAt(s, id, at);
        ASSERT_NE(t, nullptr) << id;
        if (std::string_view(id) == "sentinel") {
            EXPECT_GE(t->SentinelArcWidth, 1.05);
        }
        if (std::string_view(id) == "tempo") {
            EXPECT_NEAR(t->LastBeatTime, w().tickTime - 3.01, 1e-9);
        }
    }
    EXPECT_EQ(prePlaceShowcaseTowerAt(s, "no_such_tower", {600, 600}), nullptr);
    const auto& ts = w().towers;
    for (size_t i = 0; i < ts.size(); ++i)
        for (size_t j = i + 1; j < ts.size(); ++j)
            EXPECT_GT(std::hypot(ts[i]->Pos.X - ts[j]->Pos.X, ts[i]->Pos.Y - ts[j]->Pos.Y), 1.0);
}

TEST_F(Guided, CampaignShowcaseRunsThenLevelStartsWithItsDifficulty) {
    // Level 2 unlocks the splash; on hard the entry built an enemy-health factor of 1.4.
    const data::TowerDef* splash = data::GetTower("splash");
    ASSERT_NE(splash, nullptr);
    enter(ModeCampaign, splash->UnlockLevel, 2);
    const double hard = data::DifficultyModifier(data::DifficultyTier(2)).EnemyHealthMult;
    ASSERT_EQ(show().step, 3);
    ASSERT_NE(show().def(), nullptr);
    EXPECT_EQ(show().def()->TowerID, "splash");
    EXPECT_EQ(SceneDoor::world(s).rules.mods.EnemyHealthMult, show().def()->EnemyHP);
    // The showcase plays one wave of its own at level difficulty 1; the level's waves and
    // multiplier return when it ends, as checked below.
    EXPECT_EQ(SceneDoor::waves(s).waves.size(), 1u);
    EXPECT_EQ(SceneDoor::waves(s).levelDifficulty, 1);
    ASSERT_FALSE(show().towers.empty());
    EXPECT_EQ(towerDef(show().towers[0])->ID, "splash");
    // The showcase's towers are not the player's placements: nothing to undo, nothing counted.
    EXPECT_EQ(localUndoRemaining(s), 0);
    EXPECT_EQ(w().match.towersPlaced, 0);
    EXPECT_TRUE(towerShowcaseBlocksPlacement(s));
    EXPECT_EQ(SceneDoor::shell(s).state, StatePlaying);  // the briefing waits

    ASSERT_TRUE(runUntil([&] { return show().step == 0; }, 60 * 240));
    EXPECT_TRUE(saves.showcasesSeen.contains("splash"));
    EXPECT_TRUE(w().towers.empty());
    EXPECT_NEAR(SceneDoor::world(s).rules.mods.EnemyHealthMult, hard, 1e-12);
    EXPECT_EQ(SceneDoor::waves(s).waves.size(), data::GetLevelWaves(splash->UnlockLevel).size());
    EXPECT_EQ(SceneDoor::waves(s).levelDifficulty, data::GetLevel(splash->UnlockLevel).DifficultyMult);
    // The level proper starts as a fresh entry of it does (the replay plays it so).
    const int64_t livesAfterShowcase = w().lives, currencyAfterShowcase = w().currency;
    // The wait above stops on the tick where the step falls back to 0. A replay tick under 2 at
    // that point shows that the count began anew with the level and does not include the showcase.
    EXPECT_LT(w().replayTick, 2u);

    // Seen now: the next entry runs the level at once; a restart skips showcases too.
    enter(ModeCampaign, splash->UnlockLevel, 2);
    EXPECT_EQ(show().step, 0);
    EXPECT_EQ(w().lives, livesAfterShowcase);
    EXPECT_EQ(w().currency, currencyAfterShowcase);
    // With the seen mark gone, the skip flag alone can keep the showcase from running.
    saves.showcasesSeen.clear();
    SceneDoor::dev(s).skipTowerShowcase = true;
    enter(ModeCampaign, splash->UnlockLevel, 2);
    EXPECT_EQ(show().step, 0);
    // The skip is the restart's alone: the entry after it shows the unseen showcase.
    EXPECT_FALSE(SceneDoor::dev(s).skipTowerShowcase);
    enter(ModeCampaign, splash->UnlockLevel, 2);
    EXPECT_EQ(show().step, 3);
}

// A showcase begun at entry places its towers before the encounter's storage
// is prepared: the synergy they form stands when play starts.
TEST_F(Guided, ShowcaseTowersKeepTheirSynergyThroughTheEntry) {
    // Forced before the entry, so the showcase begins during OnEnter itself; started afterwards it
    // would miss the order of steps this test is about.
    forceTowerShowcase(s, *data::GetTowerShowcase("disruptor"));
    enter(ModeCampaign, 2);
    ASSERT_EQ(show().step, 3);
    ASSERT_EQ(show().towers.size(), 3u);
    std::span<const activeSynergy> formed = activeSynergies(w());
    auto targeting = std::find_if(formed.begin(), formed.end(),
                                  [](const activeSynergy& r) { return r.Def->ID == "targeting_matrix"; });
    ASSERT_NE(targeting, formed.end());
    ASSERT_EQ(targeting->count, 2);
    // A synergy names its members as a range in a shared arena: count towers from index first on.
    // Each must be one of the showcase's own three.
    for (int64_t i = 0; i < targeting->count; ++i) {
        Tower* t = w().towerSide.synergy.arena[size_t(targeting->first + i)];
        EXPECT_NE(std::find(show().towers.begin(), show().towers.end(), t), show().towers.end());
    }
    // The same set a fresh calculation forms.
    const size_t atEntry = formed.size();
    recalculateSynergies(w());
    EXPECT_EQ(activeSynergies(w()).size(), atEntry);
}

// The development request to skip a briefing is spent by the entry that takes
// it, a showcase entry too: the level proper, entered next, is introduced.
TEST_F(Guided, ASkipBriefingRequestEndsWithTheShowcaseEntry) {
    // Reports each transmission as unseen, so a seen mark cannot be what holds the level's intro
    // back.
    struct briefedProfile final : ariaProfile {
        bool IsTransmissionSeen(std::string_view) override { return false; }
        data::StarUpgradeSet GetStarUpgradesMap() override { return {}; }
        std::array<data::ARIAAbilityType, 4> GetARIASlots() override { return {}; }
        void SetARIASlot(int, data::ARIAAbilityType) override {}
        void SetSelectedHero(std::string_view) override {}
    } profile;
    ariaState& a = SceneDoor::ariaRun(s).aria;
    a.profile = &profile;
    const int64_t level = data::GetTower("splash")->UnlockLevel;
    s.SetSkipBriefing(true);
    enter(ModeCampaign, level, 1);
    ASSERT_EQ(show().step, 3);
    EXPECT_FALSE(a.mcpSkipBriefing);
    // Marking the splash as seen sends the second entry straight to the level, where the spent
    // request must no longer hide the intro.
    saves.showcasesSeen.insert("splash");
    enter(ModeCampaign, level, 1);
    ASSERT_EQ(show().step, 0);
    // Its stage intro, which this level has in place of a briefing, is shown.
    ASSERT_EQ(data::GetBriefing(level), nullptr);
    ASSERT_NE(data::GetStageIntro(level), nullptr);
    EXPECT_TRUE(a.overlayActive || a.pendingSet);
}

// The showcase's fight is not the level's: its kills, score, damage and core
// hits stay out of the level's record and its end screen.
TEST_F(Guided, LevelAfterTheShowcaseCountsItselfAlone) {
    const data::TowerDef* splash = data::GetTower("splash");
    enter(ModeCampaign, splash->UnlockLevel, 1);
    ASSERT_EQ(show().step, 3);
    ASSERT_TRUE(runUntil([&] { return w().enemiesKilled > 0; }, 60 * 240));
    // A hit on the core during the showcase, as a slipped enemy leaves it.
    w().coreZizidues.push_back({"basic", "Basic", 1});
    // The list of core hits and the count by type are written together, as both must be cleared
    // when the level starts.
    ++w().ziziduByType["basic"];
    ASSERT_TRUE(runUntil([&] { return show().step == 0; }, 60 * 240));
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(w().enemiesKilled, 0);
    EXPECT_EQ(w().score, 0);
    EXPECT_EQ(w().totalDamageDealt.load(), 0);
    EXPECT_TRUE(w().coreZizidues.empty());
    EXPECT_EQ(w().ziziduByType["basic"], 0);
    // Lost at once with no tower built: the end screen shows the level alone.
    SceneDoor::shell(s).state = StatePlaying;
    w().lives = 0;
    const endScreenState& e = SceneDoor::endOfLevelRun(s).endScreen;
    ASSERT_TRUE(runUntil([&] { return e.settled; }, 60 * 30));
    EXPECT_EQ(e.finalEnemiesKilled, 0);
    EXPECT_EQ(e.finalScore, 0);
    EXPECT_EQ(e.finalDamageDealt, 0);
    EXPECT_EQ(e.finalTotalTowers, 0);
    EXPECT_TRUE(e.finalTowerResults.empty());
    EXPECT_TRUE(e.finalCoreZizidues.empty());
    EXPECT_TRUE(e.finalZiziduStats.empty());
}

// While a showcase runs the sidebar offers nothing, intro cards stand still
// and the tick tells the simulation a showcase is on.
TEST_F(Guided, ShowcaseHoldsRosterAndIntroCards) {
    enter(ModeCampaign, data::GetTower("splash")->UnlockLevel);
    ASSERT_EQ(show().step, 3);
    tick();
    EXPECT_TRUE(w().towerShowcaseActive);
    // The three steps are written by hand: 3 and 4 belong to a showcase, 0 means none. A badge of
    // 1.0 s updated by 0.25 therefore stays at 1.0 twice and falls to 0.75 last.
    for (int64_t step : {3, 4, 0}) {
        SCOPED_TRACE(step);
        show().step = step;
        std::vector<std::string> roster;
        getUnlockedTowers(s, roster);
        EXPECT_EQ(roster.empty(), step != 0);
        auto& badges = w().enemySide.intro.recentBadge;
        badges.assign({{"basic", 1.0}});
        updateEnemyIntros(s, 0.25);
        ASSERT_EQ(badges.size(), 1u);
        EXPECT_DOUBLE_EQ(badges[0].second, step != 0 ? 1.0 : 0.75);
    }
}

TEST_F(Guided, TwoShowcasesRunOneAfterTheOther) {
    const data::TowerDef* splash = data::GetTower("splash");
    enter(ModeCampaign, splash->UnlockLevel, 1);
    ASSERT_EQ(show().step, 3);
    // The chain is consulted when the first showcase ends, so an entry added while it runs still
    // gets its turn before the level.
    show().chain.push_back(*data::GetTowerShowcase("tempo"));
    ASSERT_TRUE(runUntil([&] { return show().current == 1; }, 60 * 240));
    EXPECT_EQ(show().step, 3);
    EXPECT_EQ(show().def()->TowerID, "tempo");
    EXPECT_EQ(SceneDoor::waves(s).waves.size(), 1u);  // the level's own waves wait
    // The tempo shows its tip after its wave.
    ASSERT_TRUE(runUntil([&] { return show().step == 4 || show().step == 0; }, 60 * 240));
    EXPECT_EQ(show().step, 4);
    EXPECT_EQ(show().textPhase, 2);
    ASSERT_TRUE(runUntil([&] { return show().step == 0; }, 60 * 30));
    EXPECT_TRUE(saves.showcasesSeen.contains("tempo"));
}

TEST_F(Guided, ConfirmSkipsTheIntroReading) {
    enter(ModeCampaign, data::GetTower("splash")->UnlockLevel, 1);
    ASSERT_EQ(show().textPhase, 0);
    input.confirm = true;
    // Calls the scene directly because tick() would overwrite the confirm; it presses only for an
    // open transmission, not for the intro text.
    ASSERT_TRUE(s.Update());
    input.confirm = false;
    EXPECT_EQ(show().textPhase, 1);
}

// While a showcase runs every transmission holds the tick: never the bark.
TEST_F(Guided, ShowcaseTransmissionsNeverUseTheBark) {
    enter(ModeCampaign, data::GetTower("splash")->UnlockLevel, 1);
    ASSERT_EQ(show().step, 3);
    ASSERT_TRUE(runUntil([&] { return SceneDoor::waves(s).waveMgr.isActive && !w().enemies.empty(); }, 60 * 10));
    queueAriaOverlay(s, "enemy_intro", "Look out.", data::AriaEmotion::Anxious);
    EXPECT_FALSE(usesCompactAriaBark(s));
    // The same transmission turns into a bark once the step is 0, so the showcase was what held it
    // back.
    show().step = 0;
    EXPECT_TRUE(usesCompactAriaBark(s));
}

TEST_F(Guided, MissileTutorialMarkersAndPlacement) {
    enc.enterOpenField(8, 1);
    s.SetSaveManager(&saves);
    std::array<geom::Vec2, 6> a{}, b{};
    const int64_t n = findMissileTutorialPositions(s, a);
    ASSERT_GT(n, 0);
    EXPECT_LE(n, 6);
    EXPECT_EQ(findMissileTutorialPositions(s, b), n);  // no randomness
    for (int64_t i = 0; i < n; ++i) EXPECT_EQ(a[size_t(i)].X, b[size_t(i)].X);

    // A speed other than the usual 1 shows that the tutorial keeps the player's value: it holds
    // the game at 0 and must give 2 back at the end.
    SceneDoor::shell(s).gameSpeed = 2;
    initMissileTutorial(s);
    missileTutorialState& m = SceneDoor::ariaRun(s).missileTutorial;
    ASSERT_TRUE(m.active);
    EXPECT_EQ(SceneDoor::shell(s).gameSpeed, 0);
    EXPECT_EQ(SceneDoor::inputRun(s).sel.tower, "missile");
    EXPECT_TRUE(missileTutorialHoldsWave(s));
    m.step = 1;
    const geom::Vec2 p0 = m.positions[0];
    // A distance of 80 from a marker is still accepted. The second point lies more than 2000 off
    // on both axes and is refused for the missile alone, so the pulse may go there.
    EXPECT_FALSE(missileTutorialBlocksPlacement(s, p0.X + 80, p0.Y));
    EXPECT_TRUE(missileTutorialBlocksPlacement(s, p0.X + 81 + 2000, p0.Y + 2000));
    SceneDoor::inputRun(s).sel.tower = "pulse";
    EXPECT_FALSE(missileTutorialBlocksPlacement(s, p0.X + 2000, p0.Y + 2000));
    SceneDoor::inputRun(s).sel.tower = "missile";

    // Cover every marker but the last, then check the panel text, then the last.
    for (int64_t i = 0; i + 1 < m.numPositions; ++i) {
        Tower* t = placeTowerCore(s, data::GetTower("missile"), 0, m.positions[size_t(i)].X, m.positions[size_t(i)].Y);
        ASSERT_NE(t, nullptr);
    }
    updateMissileTutorial(s, 1.0 / 60);
    EXPECT_EQ(m.placedCount, m.numPositions - 1);
    std::string text;
    missileTutorialPanelText(m, text);
    // With one marker left the panel uses its singular text and counts the covered ones against
    // the total; six markers would read (5/6).
    EXPECT_EQ(text, "One more position to cover (" + std::to_string(m.numPositions - 1) + "/" +
                        std::to_string(m.numPositions) + ")");
    EXPECT_TRUE(missileTutorialBlocksPlacement(s, p0.X, p0.Y));  // covered already
    // Selling a launcher keeps its marker covered.
    sellTower(s, w().towers[0]);
    updateMissileTutorial(s, 1.0 / 60);
    EXPECT_EQ(m.placedCount, m.numPositions - 1);
    const geom::Vec2 last = m.positions[size_t(m.numPositions - 1)];
    placeTowerCore(s, data::GetTower("missile"), 0, last.X, last.Y);
    updateMissileTutorial(s, 1.0 / 60);
    // Covering the last marker moves to step 2, where the closing transmission waits; only when
    // that overlay is gone does the next update reach 3, end the tutorial and restore the speed.
    EXPECT_EQ(m.step, 2);
    SceneDoor::ariaRun(s).aria.overlayActive = false;
    updateMissileTutorial(s, 1.0 / 60);
    EXPECT_EQ(m.step, 3);
    EXPECT_FALSE(m.active);
    EXPECT_EQ(SceneDoor::shell(s).gameSpeed, 2);
}

// A tablet whose right inset eats the whole battlefield leaves no room for markers.
class narrowTablet final : public InputView {
public:
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view) override { return false; }
    // Takes 5000 off the right, more than the field is wide. The playable width must then end at 0
    // and not go negative.
    layoutMetrics Layout() override {
        layoutMetrics m;
        m.screenClass = 1;
        m.insetRight = 5000;
        return m;
    }
};

// A click away from every marker places nothing and sounds the refusal.
TEST_F(Guided, AMissileClickAwayFromTheMarkersIsRefusedAloud) {
    struct heard final : neutralAudio {
        std::vector<int64_t> played;
        void PlaySound(int64_t id) override { played.push_back(id); }
    } audio;
    enc.enterOpenField(8, 1);
    s.SetSaveManager(&saves);
    s.SetAudio(&audio);
    initMissileTutorial(s);
    missileTutorialState& m = SceneDoor::ariaRun(s).missileTutorial;
    ASSERT_TRUE(m.active);
    m.step = 1;
    SceneDoor::ariaRun(s).aria.overlayActive = false;  // the lesson's transmission read
    // Money enough for a launcher, so a refusal can't be put down to the price.
    w().currency = 5000;
    inputSnapshot click;
    click.primaryPress = click.leftRelease = true;
    // A free spot on the field, far from every marker.
    bool found = false;
    // Looks for a spot that the tutorial refuses but the field allows, so the refusal can be
    // traced to the markers. The comma expressions store each tried point in click, and both loops
    // stop on a hit, so click keeps the spot that was found.
    for (double y = 200; y < 900 && !found; y += 50)
        for (double x = 700; x < 1700 && !found; x += 50)
            found = missileTutorialBlocksPlacement(s, x, y) && canPlaceTowerForPlayer(w(), 0, x, y), click.x = x,
            click.y = y;
    ASSERT_TRUE(found);
    dispatchPlayerInput(s, click);
    EXPECT_TRUE(w().towers.empty());
    EXPECT_EQ(audio.played, std::vector<int64_t>{12});
    // The listener is local and ends with this test, before the scene does, so it is detached
    // first.
    s.SetAudio(nullptr);
}

TEST_F(Guided, MissileTutorialWithoutMarkersEndsAtOnce) {
    enc.enterOpenField(8, 1);
    narrowTablet tablet;
    s.SetInput(&tablet);
    EXPECT_EQ(tutorialPlayableBounds(s).W, 0);
    initMissileTutorial(s);
    const missileTutorialState& m = SceneDoor::ariaRun(s).missileTutorial;
    EXPECT_FALSE(m.active);
    EXPECT_EQ(m.step, 3);
    // With no marker to cover, the game must not stay held at speed 0, since no placement could
    // finish the tutorial and release it.
    EXPECT_EQ(SceneDoor::shell(s).gameSpeed, 1);
    s.SetInput(&input);
}

TEST_F(Guided, TrainingLessonBasicsAndItsRecords) {
    EXPECT_FALSE(s.SetTrainingLesson("no_such_lesson"));
    ASSERT_TRUE(s.SetTrainingLesson("basics"));
    EXPECT_FALSE(s.SetTrainingLesson("controls"));  // one at a time
    // Choosing a lesson already writes one record, the introduction, with deferred still false;
    // the second record comes at the exit.
    ASSERT_EQ(saves.lessons.size(), 1u);
    EXPECT_FALSE(saves.lessons[0].deferred);
    s.OnEnter();
    EXPECT_EQ(SceneDoor::ariaRun(s).tutorial.step, 2);
    EXPECT_EQ(w().currency, 2000);
    EXPECT_EQ(w().lives, 50);
    EXPECT_FALSE(SceneDoor::ariaRun(s).aria.overlayActive);  // no welcome
    EXPECT_NE(SceneDoor::host(s).saveManager, &saves);     // the practice copy plays
    EXPECT_TRUE(SceneDoor::dev(s).devConsolePerfTest) << "a lesson counts for no achievement or record";
    s.OnExit();
    EXPECT_EQ(SceneDoor::host(s).saveManager, &saves);
    ASSERT_EQ(saves.lessons.size(), 2u);
    EXPECT_EQ(saves.lessons[1].lesson, "basics");
    EXPECT_FALSE(saves.lessons[1].completed);
    // Leaving before the end counts as deferred and not completed, and it is written to the real
    // profile, which the exit has put back.
    EXPECT_TRUE(saves.lessons[1].deferred);
    EXPECT_FALSE(SceneDoor::ariaRun(s).training.active);
}

TEST_F(Guided, ControlsLessonStartsWithAPulseAndCompletes) {
    ASSERT_TRUE(s.SetTrainingLesson("controls"));
    s.OnEnter();
    EXPECT_EQ(SceneDoor::ariaRun(s).tutorial.step, 8);
    ASSERT_EQ(w().towers.size(), 1u);
    EXPECT_EQ(SceneDoor::inputRun(s).sel.tower, "pulse");
    // Free play reached: 3 s later the lesson completes.
    SceneDoor::ariaRun(s).tutorial.step = 14;
    ASSERT_TRUE(runUntil([&] { return SceneDoor::ariaRun(s).training.complete; }, 60 * 10));
    EXPECT_EQ(SceneDoor::shell(s).state, StateVictory);
    EXPECT_EQ(SceneDoor::ariaRun(s).tutorial.step, 15);
    ASSERT_FALSE(saves.lessons.empty());
    EXPECT_TRUE(saves.lessons.back().completed && saves.lessons.back().practiced);
    s.OnExit();
    EXPECT_FALSE(saves.lessons.back().deferred);
}

// A lesson ends by its own steps: a field with every wave out and no enemy
// left does not settle the level's victory under it.
TEST_F(Guided, ALessonsClearedFieldSettlesNoVictory) {
    ASSERT_TRUE(s.SetTrainingLesson("controls"));
    s.OnEnter();
    auto& waves = SceneDoor::waves(s);
    // Each pass rebuilds the cleared field before its tick, since a tick may change it; ten such
    // ticks in a row would let the victory count grow if the lesson did not hold it.
    for (int i = 0; i < 10; ++i) {
        waves.waveMgr.WaveNumber = int64_t(waves.waves.size());
        waves.waveMgr.activeCount = 0;
        w().enemies.clear();
        tick();
    }
    const auto& end = SceneDoor::endOfLevelRun(s).endScreen;
    EXPECT_EQ(end.victoryStableCount, 0);
    EXPECT_EQ(end.victoryDelayTimer, 0);
    EXPECT_FALSE(end.statsFinalized);
    EXPECT_EQ(SceneDoor::shell(s).state, StatePlaying);
}

TEST_F(Guided, RestartingALessonKeepsItsPracticeAndRecordsOnce) {
    ASSERT_TRUE(s.SetTrainingLesson("controls"));
    s.OnEnter();
    SceneDoor::ariaRun(s).training.practiced = true;
    // A restart resets the progress within the lesson but ends nothing: no outcome is recorded and
    // the practice profile stays, so the real exit adds just the second record.
    reenterStage(s);
    ASSERT_TRUE(SceneDoor::ariaRun(s).training.active);
    EXPECT_FALSE(SceneDoor::ariaRun(s).training.practiced);  // the lesson starts over
    EXPECT_EQ(SceneDoor::ariaRun(s).tutorial.step, 8);
    EXPECT_EQ(saves.lessons.size(), 1u);  // only the introduction so far
    s.OnExit();
    EXPECT_EQ(saves.lessons.size(), 2u);
    EXPECT_EQ(saves.practicesMade, 1);
}

TEST_F(Guided, SpecialistLessonRunsTheShowcaseAndRecordsNoSeenMark) {
    ASSERT_TRUE(s.SetTrainingLesson("tower_splash"));
    // Choosing the lesson sets mode and level at once, before OnEnter: a specialist lesson is
    // played on the level that unlocks its tower.
    EXPECT_EQ(w().gameMode, ModeTowerShowcase);
    EXPECT_EQ(w().levelNum, data::GetTower("splash")->UnlockLevel);
    s.OnEnter();
    ASSERT_EQ(show().step, 3);
    ASSERT_TRUE(runUntil([&] { return SceneDoor::ariaRun(s).training.complete; }, 60 * 240));
    EXPECT_FALSE(saves.showcasesSeen.contains("splash"));
    EXPECT_EQ(SceneDoor::shell(s).state, StateVictory);
    EXPECT_EQ(show().step, 0);
}

// The ability lesson frames where its first ability is reached on each
// screen class, and the tower once the ability is being aimed.
TEST_F(Guided, AbilityLessonPointsAtTheFirstAbilityWhereItIsReached) {
    ASSERT_TRUE(s.SetTrainingLesson("ability_fortissimo"));
    s.OnEnter();
    ASSERT_FALSE(w().towers.empty());
    const Tower& pulse = *w().towers.front();
    auto box = [](double x, double y, double side) {
        guidedRect r;
        r.X = x, r.Y = y, r.W = side, r.H = side;
        return r;
    };
    tutorialHudRects desk;
    desk.deckSlot0 = box(700, 950, 64);
    tutorialHudRects phoneClosed;
    phoneClosed.phone = true;
    phoneClosed.phoneAriaButton = box(1500, 980, 70);
    // Copies the closed phone, so the ARIA button is still filled in and the fan's first button
    // has to win over it.
    tutorialHudRects phoneOpen = phoneClosed;
    phoneOpen.ariaFanFirst = box(1504, 900, 62);
    struct Case {
        const char* name;
        const tutorialHudRects* hud;
        int64_t aiming;  // the slot being aimed
        const char* text;
        double x;  // the framed rectangle's left edge
    };
    // An aiming slot of -1 means none. In the last row slot 0 is aimed while the fan is open, and
    // the tower wins: its frame starts 45 left of the pulse's position.
    const Case cases[] = {
        {"desktop: the deck's first card", &desk, -1,
         "Select FORTISSIMO, then cast its circle around the Pulse for a temporary boost.", 700},
        {"phone: the bar's ARIA button", &phoneClosed, -1, "Open ARIA to find your equipped combat ability.", 1500},
        {"phone: the open fan's first button", &phoneOpen, -1,
         "Touch and drag FORTISSIMO onto the Pulse, then release to cast.", 1504},
        {"aiming frames the tower", &phoneOpen, 0, "Aim around the Pulse, then cast. Keep the tower inside the circle.",
         pulse.Pos.X - 45},
    };
    guidedHighlight h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneDoor::ariaRun(s).aria.targetingSlot = c.aiming;
        ASSERT_TRUE(trainingAbilityHighlight(s, *c.hud, h));
        EXPECT_EQ(h.text, c.text);
        ASSERT_EQ(h.rects.size(), 1u);
        EXPECT_DOUBLE_EQ(h.rects[0].X, c.x);
        EXPECT_TRUE(h.noDim);
    }
}

// Until the boost is seen at work the lesson's wave comes again as soon as
// every wave has been started and none runs, stragglers still on the field.
TEST_F(Guided, AbilityLessonRestartsItsWaveWithEnemiesStillWalking) {
    ASSERT_TRUE(s.SetTrainingLesson("ability_fortissimo"));
    s.OnEnter();
    ASSERT_TRUE(runUntil([&] { return !SceneDoor::ariaRun(s).aria.overlayActive; }, 60 * 60));
    SceneDoor::shell(s).state = StatePlaying;
    auto& waves = SceneDoor::waves(s);
    ASSERT_FALSE(waves.waves.empty());
    // One enemy is left on the field; a restart that waited for an empty field would not come
    // within the single tick below.
    Enemy* e = w().pools.getEnemy();
    initializeEnemyWithModsMode(e, data::GetEnemy("basic"), 0, 100, 100, 1, data::NeutralModifier(),
                                w().capacityFrozen);
    w().enemies.push_back(e);
    // A wave number equal to the number of waves means all have been started; with no active wave
    // either, one tick has to bring the number down again.
    waves.waveMgr.WaveNumber = int64_t(waves.waves.size());
    waves.waveMgr.isActive = false, waves.waveMgr.activeCount = 0;
    tick();
    EXPECT_LT(waves.waveMgr.WaveNumber, int64_t(waves.waves.size())) << "the lesson's wave does not come again";
    EXPECT_FALSE(SceneDoor::ariaRun(s).training.complete);
}

TEST_F(Guided, EvolutionBannerCountsOnlyWhileSeen) {
    enc.enterOpenField(1, 1);
    s.SetSaveManager(&saves);
    // Both conditions are needed: level 9 with two evolutions and level 10 with one leave the
    // timer at 0, level 10 with two sets it to 10 s.
    noteSynergyEvolutionReady(s, 9, 2);
    EXPECT_EQ(SceneDoor::ariaRun(s).guided.evolutionTutorialTimer, 0);
    noteSynergyEvolutionReady(s, 10, 1);
    EXPECT_EQ(SceneDoor::ariaRun(s).guided.evolutionTutorialTimer, 0);
    noteSynergyEvolutionReady(s, 10, 2);
    EXPECT_EQ(SceneDoor::ariaRun(s).guided.evolutionTutorialTimer, 10);
    // An open pause menu and an active spotlight each stop the countdown, so a step of 1 s leaves
    // the 10 alone. With both gone, ten such steps bring it to 0 and the banner is marked seen.
    SceneDoor::presentation(s).pauseMenuOpen = true;
    updateEvolutionTutorialBanner(s, 1);
    EXPECT_EQ(SceneDoor::ariaRun(s).guided.evolutionTutorialTimer, 10);
    SceneDoor::presentation(s).pauseMenuOpen = false;
    SceneDoor::ariaRun(s).guided.spotlightActive = true;
    updateEvolutionTutorialBanner(s, 1);
    EXPECT_EQ(SceneDoor::ariaRun(s).guided.evolutionTutorialTimer, 10);
    SceneDoor::ariaRun(s).guided.spotlightActive = false;
    for (int i = 0; i < 10; ++i) updateEvolutionTutorialBanner(s, 1);
    EXPECT_EQ(SceneDoor::ariaRun(s).guided.evolutionTutorialTimer, 0);
    EXPECT_TRUE(saves.evolutionSeen);
}

// A synergy that reaches level 10 with two evolutions asks for the banner on
// the World; the scene's update shows it, counts it down and marks it seen,
// and a later ask in the same encounter shows nothing.
TEST_F(Guided, ASynergysAskShowsTheEvolutionBanner) {
    enc.enterOpenField(1, 1);
    s.SetSaveManager(&saves);
    double& asked = w().towerSide.synergy.evolutionTutorialTimer;
    const double& shown = SceneDoor::ariaRun(s).guided.evolutionTutorialTimer;
    asked = 10;
    tick();
    EXPECT_EQ(asked, 0);
    // The tick that takes the ask may already count down: 10 less 1/60 s is about 9.98, hence a
    // bound of 9.9 and not an exact 10.
    EXPECT_GT(shown, 9.9);
    EXPECT_TRUE(evolutionBannerVisible(s));
    ASSERT_TRUE(runUntil([&] { return shown == 0; }, 60 * 11));
    EXPECT_TRUE(saves.evolutionSeen);
    asked = 10;
    tick();
    EXPECT_EQ(shown, 0);
}

// The performance test's victory marks its reward given without the reward's
// rows: the level's upgrade tutorial is neither armed nor paid.
TEST_F(Guided, APerformanceTestVictoryArmsNoUpgradeTutorial) {
    // Keeps the level's own tower showcase away, so the entry goes straight to the level whose
    // victory is tested.
    SceneDoor::dev(s).skipTowerShowcase = true;
    enter(ModeCampaign, 2);
    SceneDoor::dev(s).devConsolePerfTest = true;
    SceneDoor::waves(s).waves.clear();  // nothing planned: every tick is a victory candidate
    // The cap of 2000 ticks ends the loop if no reward comes; the assertion after it then fails
    // instead of the test hanging.
    for (int i = 0; i < 2000 && !SceneDoor::endOfLevelRun(s).rewardGiven; ++i) tick();
    ASSERT_TRUE(SceneDoor::endOfLevelRun(s).rewardGiven);
    EXPECT_TRUE(saves.upgradeSeen.empty());
    EXPECT_EQ(saves.crystals, 0);
    EXPECT_FALSE(hasPendingUpgradeTutorial(s));
}

TEST_F(Guided, UpgradeTutorialsByLevel) {
    struct Case {
        int64_t level;
        int64_t heroSkills;
        const char* topic;  // nullptr: nothing announced
        int64_t crystals, stars, mastery;
    };
    // Level 2 pays 50 crystals, 4 three stars, 6 three mastery stars. Level 3 pays only a player
    // without hero skills, so its second row announces nothing, and level 7 has no topic.
    const Case cases[] = {
        {2, 0, "tower_skills", 50, 0, 0}, {3, 0, "hero_skills", 50, 0, 0},  {3, 1, nullptr, 0, 0, 0},
        {4, 0, "tower_buffs", 0, 3, 0},   {6, 0, "mastery_perks", 0, 0, 3}, {7, 0, nullptr, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level * 10 + c.heroSkills);
        // A new profile for each row, because a topic already marked seen would not be announced
        // again.
        guidedSaves fresh;
        fresh.heroSkills = c.heroSkills;
        s.SetSaveManager(&fresh);
        SceneDoor::world(s).levelNum = c.level;
        triggerUpgradeTutorials(s);
        EXPECT_EQ(fresh.upgradeSeen.size(), c.topic != nullptr ? 1u : 0u);
        if (c.topic != nullptr) {
            EXPECT_TRUE(fresh.upgradeSeen.contains(c.topic));
        }
        EXPECT_EQ(fresh.crystals, c.crystals);
        EXPECT_EQ(fresh.stars, c.stars);
        EXPECT_EQ(fresh.masteryStars, c.mastery);
        EXPECT_EQ(hasPendingUpgradeTutorial(s), c.topic != nullptr);
        // A second win announces nothing more.
        triggerUpgradeTutorials(s);
        EXPECT_EQ(fresh.crystals, c.crystals);
        // fresh ends with this pass, so the scene goes back to the fixture's profile before the
        // pointer would dangle.
        s.SetSaveManager(&saves);
    }
}

}  // namespace
}  // namespace hw::gameplay
