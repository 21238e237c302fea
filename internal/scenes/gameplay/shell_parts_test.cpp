/*
 * Drives gameplay scenes through entry, update steps and release, and checks the state each step
 * leaves behind. Many tests share the ShellParts fixture, whose SetUp loads the data tables and
 * hands the scene its fake input, saves, audio and placement roster before a mode is chosen. A
 * typical test then sets mode, level and seed, calls OnEnter, and reads or rewrites internals
 * through SceneDoor. Tests that need a prepared encounter use headlessEncounter instead, and
 * adaptive quality has its own fixture. The scene is given addresses of the fakes, so lifetimes
 * matter: several tests detach buffers, connections or overlays, or empty the field's lists,
 * before their locals go.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "internal/core/log.hpp"
#include "internal/data/data.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/gauntlet.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/narrative.hpp"
#include "internal/data/towers.hpp"
#include "internal/multiplayer/statesync.hpp"
#include "internal/scenes/gameplay/adaptive.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/full_reprise_ring.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/modes/mastery.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/reprise_state.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/scenes/gameplay/host/neutral.hpp"
#include "internal/scenes/gameplay/perf_drop.hpp"
#include "internal/draw/draw_counters.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/world/startup_tables.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/versus/pair.hpp"
#include "internal/versusrules/content.hpp"
#include "internal/ui/text.hpp"

namespace hw::gameplay {
namespace {

// Input whose answers are whatever the test last wrote. Nothing is consumed by being read: a key
// left in `keys` or a raised `click` counts as just pressed at every question until the test takes
// it away.
class keyInput final : public InputView {
public:
    std::set<std::string> keys;
    std::string action;
    bool click = false;
    double x = 0, y = 0;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override { return a == action; }
    bool KeyJustPressed(std::string_view k) override { return keys.contains(std::string(k)); }
    bool MouseJustPressed() override { return click; }
    std::pair<double, double> PointerPosition() override { return {x, y}; }
    // Copied out at each call, so a test can change the screen size between two calls and the next
    // question sees the new figures.
    layoutMetrics layout;
    layoutMetrics Layout() override { return layout; }
};

// Save manager that keeps what the scene reports, in call order and with duplicates, so tests can
// check both content and count. Questions it does not override are answered by neutralSaveManager.
class heroSaves final : public neutralSaveManager {
public:
    std::string hero;
    // Returned for any hero id; the id asked for is ignored.
    int64_t heroLevel = 1;
    std::vector<std::string> seen, completed;
    std::vector<MatchStatsReport> reports;
    int64_t crystals = 0;
    bool photosensitive = false, perfLogging = false;
    std::vector<std::string> unlocked{"pulse", "missile"};
    bool IsPerfLoggingEnabled() override { return perfLogging; }
    std::vector<std::string> GetUnlockedTowers() override { return unlocked; }
    std::string GetSelectedHero() override { return hero; }
    int64_t GetHeroLevel(std::string_view) override { return heroLevel; }
    bool IsPhotosensitiveMode() override { return photosensitive; }
    void MarkTransmissionSeen(std::string_view id) override { seen.emplace_back(id); }
    void CompleteChallenge(std::string_view id) override { completed.emplace_back(id); }
    void AddCrystals(int64_t n) override { crystals += n; }
    void RecordMatchStats(const MatchStatsReport& r) override { reports.push_back(r); }
};

// Placement roster that records each position it is asked about, which makes the scene's search
// order visible.
class listRoster final : public TowerRoster {
public:
    std::vector<std::pair<double, double>> asked;
    int64_t acceptAfter = 0;  // the n-th placement question (from 1) is the first yes; 0 never
    // The question is stored before it is answered, so the size already counts the current one.
    // With acceptAfter = 2 the first call compares 1 >= 2 and refuses, the second compares 2 >= 2
    // and accepts, and later calls accept as well.
    bool CanPlaceTower(double x, double y) override {
        asked.emplace_back(x, y);
        return acceptAfter > 0 && int64_t(asked.size()) >= acceptAfter;
    }
};

// Records rewind requests without carrying them out. StartRewind does not raise `rewinding` and
// AdvanceRewind does not lower it, so a test sets that flag by hand and it stays until the test
// clears it.
class fakeReprise final : public RepriseRewinder {
public:
    int64_t uses = 0;
    std::vector<std::pair<int64_t, std::string>> rewinds;
    bool rewinding = false;
    // Only the use count is kept; the cooldown is dropped.
    void SetUsesAndCooldown(int64_t u, double) override { uses = u; }
    void StartRewind(int64_t c, std::string_view id) override { rewinds.emplace_back(c, std::string(id)); }
    bool IsRewinding() override { return rewinding; }
    void AdvanceRewind(double) override {}
};

// Gives every text the same width, so a layout that measures its words depends on this one number.
class fixedMeasure final : public TextMeasurer {
public:
    double width = 0;
    double MeasureText(std::string_view, double, bool) override { return width; }
};

// Shared scene with its fakes. The saves, audio, input and roster are declared before the scene,
// so they are destroyed after it and its pointers to them stay good through its destructor.
struct ShellParts : ::testing::Test {
    heroSaves saves;
    neutralAudio audio;
    keyInput input;
    listRoster roster;
    Scene scene;
    // Held by unique_ptr so that a tower's address survives the vector growing. Declared after the
    // scene and therefore destroyed before it, which is why tests that put these towers into
    // world.towers empty that list before they end.
    std::vector<std::unique_ptr<Tower>> owned;
    // A member and not a local of SetUp, because the world keeps its address for the whole test.
    synergyCapacityFigures synergyFigures;

    void SetUp() override {
        // Has to come first: tower, level and challenge lookups in the tests read these tables.
        data::Init();
        synergyFigures = synergyTableCapacityFigures();  // the start-up tables are not built here
        SceneDoor::world(scene).synergyFigures = &synergyFigures;
        scene.SetAudio(&audio);
        scene.SetSaveManager(&saves);
        scene.SetInput(&input);
        scene.SetTowerRoster(&roster);
    }

    // Makes a tower at (500, 500) that the fixture owns. It is not added to the world's field; a
    // test that needs it there pushes it itself.
    Tower* tower(std::string_view type, uint32_t id = 0) {
        owned.push_back(std::make_unique<Tower>());
        Tower* t = owned.back().get();
        initializeTowerWithMods(t, data::GetTower(type), data::NeutralModifier(), 500, 500, 1);
        // Written after the initialisation so that the caller's number stands. Without an argument
        // the ID is 0.
        t->ID = id;
        return t;
    }
};

// The cases fit floor(sqrt(xp / 100)) held between 1 and 20: 0 gives 0 and is lifted to 1, 399
// gives 1.99 and stays at 1, 400 gives 2, 40000 gives exactly 20, and 50000 gives 22.3 and is held
// at 20.
TEST_F(ShellParts, RoguelikeHeroLevelFromExperience) {
    scene.SetMode(ModeRoguelike);
    SceneDoor::modes(scene).rogue.hasEncounterCfg = true;
    const std::pair<int64_t, int64_t> cases[] = {{0, 1}, {100, 1}, {399, 1}, {400, 2}, {40000, 20}, {50000, 20}};
    for (auto [xp, want] : cases) {
        SceneDoor::modes(scene).rogue.heroXP = xp;
        // A fresh tower for each case, so no level or chain count is carried over from the case
        // before.
        Tower* t = tower("hero_overture");
        scene.initializeHeroTower(t);
        EXPECT_EQ(t->HeroLevel, want) << xp;
        EXPECT_EQ(t->ChainCount, 2);
        EXPECT_EQ(SceneDoor::world(scene).towerSide.runHeroXP, xp);  // the tick's source of the level
    }
    // Allowed towers without a hero: the run's first hero opens.
    SceneDoor::modes(scene).rogue.allowedTowers = {"pulse", "beam"};
    // "splash" stands first but is not a hero, and two heroes follow, so the answer shows that the
    // list is walked in order and other towers are skipped.
    SceneDoor::modes(scene).rogue.runTowers = {"splash", "hero_adagio", "hero_overture"};
    EXPECT_EQ(scene.rogueOpeningHeroTowerID(), "hero_adagio");
    // The run's lists are not touched by hand here; outside the roguelike mode the answer is
    // empty.
    scene.SetMode(ModeCampaign);
    EXPECT_EQ(scene.rogueOpeningHeroTowerID(), "");
}

// Follows the opening hero through campaign, challenge and versus: who is selected, and how the
// starting currency is made to cover the cost.
TEST_F(ShellParts, OpeningHeroRaisesCurrencyOnly) {
    const data::TowerDef* hero = data::GetTower("hero_overture");
    ASSERT_NE(hero, nullptr);
    saves.hero = "hero_overture";
    scene.SetMode(ModeCampaign);
    scene.loadSelectedHeroForLevel();
    EXPECT_EQ(SceneDoor::modes(scene).selectedHeroID, "hero_overture");
    // The call is a floor and not an assignment: 50 below the cost is lifted to exactly the cost,
    // while 50 above it is left alone.
    SceneDoor::world(scene).currency = hero->Cost - 50;
    scene.ensureOpeningHeroCurrency();
    EXPECT_EQ(SceneDoor::world(scene).currency, hero->Cost);
    SceneDoor::world(scene).currency = hero->Cost + 50;
    scene.ensureOpeningHeroCurrency();
    EXPECT_EQ(SceneDoor::world(scene).currency, hero->Cost + 50);

    // A challenge that allows a hero without naming one uses the profile's;
    // one that names a hero ignores it.
    scene.SetMode(ModeChallenge);
    // A blank definition, so that AllowHero and HeroID are the only things that differ between the
    // steps below.
    SceneDoor::modes(scene).challenge.def = data::ChallengeDef{};
    SceneDoor::modes(scene).challenge.def->AllowHero = true;
    scene.loadSelectedHeroForLevel();
    EXPECT_EQ(SceneDoor::modes(scene).selectedHeroID, "hero_overture");
    SceneDoor::modes(scene).challenge.def->HeroID = "hero_adagio";
    scene.loadSelectedHeroForLevel();
    EXPECT_EQ(SceneDoor::modes(scene).selectedHeroID, "hero_adagio");
    EXPECT_EQ(scene.openingHeroTowerID(), "hero_adagio");
    // HeroID still names hero_adagio at this point. AllowHero is the gate, and with it off the
    // name has no effect.
    SceneDoor::modes(scene).challenge.def->AllowHero = false;
    EXPECT_EQ(scene.openingHeroTowerID(), "");
    scene.SetMode(ModeVersus);
    scene.loadSelectedHeroForLevel();
    // The profile still names a hero, so the empty ID shows that versus drops the selection and
    // does not merely find none.
    EXPECT_EQ(SceneDoor::modes(scene).selectedHeroID, "");
}

// Deployed heroes are filed by OwnerID in coopHeroTowers, while heroTower is the single one the
// local seat works with.
TEST_F(ShellParts, CoopHeroDeploymentAndRoster) {
    scene.SetMode(ModeCoop);
    SceneDoor::modes(scene).localPlayerID = 0;
    Tower* second = tower("hero_overture");
    second->OwnerID = 1;
    scene.onHeroTowerDeployed(second);
    EXPECT_EQ(SceneDoor::world(scene).coopHeroTowers[1], second);
    EXPECT_EQ(SceneDoor::world(scene).heroTower, second);  // no hero yet: the other seat's counts
    Tower* first = tower("hero_adagio");
    // Owner 0 is the local player, so this hero takes heroTower over from the other seat's, even
    // though that one was deployed first.
    first->OwnerID = 0;
    scene.onHeroTowerDeployed(first);
    EXPECT_EQ(SceneDoor::world(scene).heroTower, first);

    // The selected type stays while in the roster and moves to its first entry otherwise.
    scene.SetMode(ModeCampaign);
    scene.SetLevel(2);  // the first level offers only the hero
    saves.unlocked = {"pulse", "beam"};
    SceneDoor::inputRun(scene).sel.tower = "beam";
    // Raised as a witness: the flag stays up when the refresh keeps the selection and is lowered
    // when the selection moves.
    SceneDoor::inputRun(scene).sel.previewActive = true;
    scene.refreshTowerRosterSelection();
    EXPECT_EQ(SceneDoor::inputRun(scene).sel.tower, "beam");
    EXPECT_TRUE(SceneDoor::inputRun(scene).sel.previewActive);
    // The profile has no hero selected and the unlocked list holds only pulse and beam, so this
    // type is outside the roster and the choice falls to pulse, the first entry.
    SceneDoor::inputRun(scene).sel.tower = "hero_overture";
    scene.refreshTowerRosterSelection();
    EXPECT_EQ(SceneDoor::inputRun(scene).sel.tower, "pulse");
    EXPECT_FALSE(SceneDoor::inputRun(scene).sel.previewActive);
    // Not a hero: ignored.
    SceneDoor::world(scene).heroTower = nullptr;
    // heroTower was emptied just before, so a plain tower slipping through would show as a
    // non-null pointer.
    scene.onHeroTowerDeployed(tower("pulse"));
    EXPECT_EQ(SceneDoor::world(scene).heroTower, nullptr);
}

// Objectives are judged from two sources: flags and names collected from events, and the towers
// standing in the world at the moment of the question.
TEST_F(ShellParts, ChallengeObjectivesAndEvents) {
    scene.SetMode(ModeChallenge);
    // Without a definition the list is empty and "all met" is true, as for any condition over an
    // empty set. Callers cannot take a true answer as proof that a challenge is running.
    EXPECT_TRUE(scene.GetChallengeObjectiveStatuses().empty());
    EXPECT_TRUE(scene.AllChallengeObjectivesMet());
    scene.NotifyChallengeEvent("sell", "");  // no challenge: nothing
    EXPECT_FALSE(SceneDoor::modes(scene).challenge.soldTower);

    data::ChallengeDef def;
    // Each entry is type, label and parameter. The parameter is text even for a number, so the
    // tower limit is written "2".
    def.Objectives = {{data::ObjectiveType::ObjectivePlaceTower, "place", "pulse"},
                      {data::ObjectiveType::ObjectiveMaxTowers, "max", "2"},
                      {data::ObjectiveType::ObjectiveNoLivesLost, "lives", ""}};
    SceneDoor::modes(scene).challenge.def = def;
    scene.NotifyChallengeEvent("place", "pulse");
    scene.NotifyChallengeEvent("sell", "");
    // An unknown event name is mixed in, and the objectives checked below still hold after it.
    scene.NotifyChallengeEvent("bogus", "x");
    auto st = scene.GetChallengeObjectiveStatuses();
    ASSERT_EQ(st.size(), 3u);
    EXPECT_EQ(st[0].Label, "place");
    EXPECT_TRUE(st[0].Completed);
    // The limit holds from the start: no tower is standing yet, and 0 is within 2.
    EXPECT_TRUE(st[1].Completed);
    EXPECT_TRUE(scene.AllChallengeObjectivesMet());
    // Three towers exceed the limit of 2, and taking one away meets it again. The limit is
    // inclusive and is read from the live field, so an exceeded limit is not remembered.
    for (int i = 0; i < 3; ++i) SceneDoor::world(scene).towers.push_back(tower("pulse"));
    EXPECT_FALSE(scene.isObjectiveMet(data::ObjectiveType::ObjectiveMaxTowers, "", "2"));
    SceneDoor::world(scene).towers.pop_back();
    EXPECT_TRUE(scene.isObjectiveMet(data::ObjectiveType::ObjectiveMaxTowers, "", "2"));
    // Unlike the tower limit this one is remembered from the event; the world's own lives are not
    // changed here.
    scene.NotifyChallengeEvent("life_lost", "");
    EXPECT_FALSE(scene.AllChallengeObjectivesMet());
    // The fixture's towers are destroyed before the scene, so the field must not go on pointing at
    // them.
    SceneDoor::world(scene).towers.clear();

    // Outside mode 13 the events change nothing.
    SceneDoor::modes(scene).challenge.def = def;
    // The mode is written directly because SetMode would also clear the definition, and the event
    // would then be ignored for that reason and not for the mode.
    SceneDoor::world(scene).gameMode = ModeCampaign;
    scene.NotifyChallengeEvent("upgrade", "");
    EXPECT_FALSE(SceneDoor::modes(scene).challenge.upgradedTower);
    // SetMode with another mode clears the challenge.
    scene.SetMode(ModeCampaign);
    EXPECT_FALSE(SceneDoor::modes(scene).challenge.def.has_value());
}

// Checks the order in which positions beside a route are tried. The route is level at y = 100 and
// 1000 long, so 0.9 of it is the point (900, 100), and the candidates are measured from there.
TEST_F(ShellParts, ChallengeTowerBesideItsRoute) {
    SceneDoor::world(scene).paths = {{{0, 100}, {1000, 100}}};
    data::PrePlacedTower rec;
    rec.PathIndex = 0;
    rec.PathPercent = 0.9;
    roster.acceptAfter = 0;  // nothing placeable: every candidate is asked, then the fallback
    geom::Vec2 at = scene.challengeTowerPos(rec);
    // With every candidate refused the result is the first one, 80 to the side of the route point.
    // The method still returns a position, so a caller cannot tell from it that nothing was
    // placeable.
    EXPECT_EQ(at, (geom::Vec2{900, 180}));
    // Around y = 100 the offsets are +80, -80, +100, -100, +120, -120, +60 and -60: the preferred
    // distance first, then further out, then closer in, with the positive side first each time.
    const std::vector<std::pair<double, double>> firstTries{{900, 180}, {900, 20},  {900, 200}, {900, 0},
                                                            {900, 220}, {900, -20}, {900, 160}, {900, 40}};
    // After the eight side positions come at least 81 grid questions. The size is asserted first
    // because the loop and index 8 below read that far.
    ASSERT_GE(roster.asked.size(), firstTries.size() + 81);
    for (size_t i = 0; i < firstTries.size(); ++i) EXPECT_EQ(roster.asked[i], firstTries[i]) << i;
    // The grid starts 160 below the route point in both coordinates: 900 - 160 = 740 and 100 - 160
    // = -60.
    EXPECT_EQ(roster.asked[8], (std::pair<double, double>{740, -60}));  // grid: dy outer, dx inner

    // The roster counts by the length of this list, so it has to be emptied for acceptAfter to
    // count from the next question.
    roster.asked.clear();
    roster.acceptAfter = 2;
    EXPECT_EQ(scene.challengeTowerPos(rec), (geom::Vec2{900, 20}));
    // Only one route exists, so index 3 names none and a fixed position is returned.
    rec.PathIndex = 3;
    EXPECT_EQ(scene.challengeTowerPos(rec), (geom::Vec2{1100, 540}));
    // A non-zero X alone makes the authored position count, Y = 0 included, and the route index,
    // still out of range, no longer matters.
    rec.X = 5;
    EXPECT_EQ(scene.challengeTowerPos(rec), (geom::Vec2{5, 0}));
}

// Runs a whole challenge entry and release, and checks what the entry installs and which part of
// it outlasts the exit.
TEST_F(ShellParts, ChallengeEntryInstallsEconomyAndTowers) {
    // Accepts from the first question on, so placement cannot fail for want of a spot.
    roster.acceptAfter = 1;
    saves.unlocked = {"splash"};
    scene.SetMode(ModeChallenge);
    scene.SetLevel(2);
    // Comes after SetMode, since changing to another mode clears the challenge.
    scene.SetChallenge("c3a");
    ASSERT_TRUE(SceneDoor::modes(scene).challenge.def.has_value());
    scene.SetForcedSeed(3);
    scene.OnEnter();
    EXPECT_EQ(SceneDoor::world(scene).currency, 180);
    EXPECT_EQ(SceneDoor::world(scene).lives, 20);
    EXPECT_EQ(SceneDoor::world(scene).startingLives, 20);
    EXPECT_EQ(SceneDoor::waves(scene).waves.size(), 2u);
    ASSERT_EQ(SceneDoor::world(scene).towers.size(), 1u);
    // IDs handed out on the field start at 1, which leaves 0 free to mean no tower.
    EXPECT_EQ(SceneDoor::world(scene).towers[0]->ID, 1u);
    EXPECT_TRUE(SceneDoor::world(scene).towers[0]->Locked);
    EXPECT_EQ(SceneDoor::modes(scene).challenge.step, 1);
    // The only unlocked type becomes the selected one during the entry.
    EXPECT_EQ(SceneDoor::inputRun(scene).sel.tower, "splash");
    EXPECT_FALSE(scene.AllChallengeObjectivesMet());
    // The definition survives the release; the objective state does not.
    scene.NotifyChallengeEvent("place", "splash");
    // The event just sent gives the objective state something to lose; otherwise the empty list
    // below would prove nothing.
    scene.OnExit();
    EXPECT_TRUE(SceneDoor::modes(scene).challenge.def.has_value());
    EXPECT_TRUE(SceneDoor::modes(scene).challenge.placedTowers.empty());
}

// Simulation randomness has to be drawn in the same amount for the same events, or a replay would
// drift. A second generator with the same seed shows whether the healing drew anything.
TEST_F(ShellParts, CrescendoHealingDrawsOnlyWhenItMustShuffle) {
    SceneDoor::world(scene).simRNG = Rand(11);
    Rand ref(11);
    std::vector<Tower*> ts;
    for (int i = 0; i < 3; ++i) {
        ts.push_back(tower("pulse", uint32_t(i + 1)));
        SceneDoor::world(scene).towers.push_back(ts.back());
    }
    scene.healRandomTowers(0.33);  // nobody corrupted: no draw
    ts[1]->CorruptionEffect = corruptionEffect::drift;
    scene.healRandomTowers(0.33);  // one: healed without a draw
    EXPECT_EQ(ts[1]->CorruptionEffect, corruptionEffect::none);
    // Both generators give their next number. They agree only if neither healing call above drew,
    // and each side moves by one, so they stay level.
    EXPECT_EQ(SceneDoor::world(scene).simRNG.Int63(), ref.Int63());

    for (Tower* t : ts) t->CorruptionEffect = corruptionEffect::echoFire;
    auto corrupted = [&] { return std::count_if(ts.begin(), ts.end(), [](Tower* t) { return t->CorruptionEffect != corruptionEffect::none; }); };
    // The share is not cut down to a whole number: 0.33 of 3 is 0.99 and heals one, and 0.5 of 3
    // is 1.5 and heals two. Cutting would give 0 and 1.
    scene.healRandomTowers(0.33);
    EXPECT_EQ(corrupted(), 2);
    // All three are corrupted again before each share, so that every count starts from the same
    // three.
    for (Tower* t : ts) t->CorruptionEffect = corruptionEffect::echoFire;
    scene.healRandomTowers(0.5);
    EXPECT_EQ(corrupted(), 1);
    for (Tower* t : ts) t->CorruptionEffect = corruptionEffect::echoFire;
    scene.healRandomTowers(1.0);
    EXPECT_EQ(corrupted(), 0);
    // The field must let go of these towers before the fixture destroys them.
    SceneDoor::world(scene).towers.clear();
}

// A corrupted tower leaves its synergies; the crescendo's healing gives them
// back at once.
TEST(CrescendoHealing, HealedTowersFormTheirSynergiesAgain) {
    headlessEncounter enc;
    enc.enterCampaign(8, 1, 1, 1);
    Scene& s = enc.scene;
    // Positions are fixed and spread out, and each placement is asserted, so a change in the
    // level's layout fails here and not in the synergy counts.
    const std::pair<const char*, geom::Vec2> at[] = {{"pulse", {300, 300}}, {"missile", {400, 250}}, {"beam", {600, 470}},
                                                      {"tesla", {850, 230}}, {"disruptor", {1200, 380}}};
    for (const auto& [id, p] : at) ASSERT_NE(placeTowerCore(s, data::GetTower(id), 0, p.X, p.Y), nullptr) << id;
    const size_t formed = activeSynergies(s.world()).size();
    ASSERT_GT(formed, 0u);
    World& w = SceneDoor::world(s);
    for (Tower* t : w.towers) t->CorruptionEffect = corruptionEffect::drift;
    // The corruption was written straight into the towers, so the synergies have to be worked out
    // again by hand before the loss can be seen.
    recalculateSynergies(w);
    // Corruption must really cost a synergy, or the last check would pass without any healing.
    ASSERT_LT(activeSynergies(w).size(), formed);
    s.healRandomTowers(1.0);
    // No recalculation is called between the healing and this line, so the healing has to do it
    // itself.
    EXPECT_EQ(activeSynergies(w).size(), formed);
}

// Walks the boss's scripted sequence from start to end: six core reaches with growing corruption,
// the question, the healing steps and the break that ends it. Each stage depends on the state left
// by the one before, so the order of the calls matters.
TEST_F(ShellParts, CrescendoSequence) {
    fakeReprise rep;
    scene.SetReprise(&rep);
    SceneDoor::world(scene).gameMode = ModeCampaign;
    Enemy* boss = SceneDoor::world(scene).pools.getEnemy();
    boss->MinionSpawnTimer = 5;
    SceneDoor::world(scene).paths = {{{0, 0}, {100, 0}, {200, 0}}};
    scene.startCrescendo(boss);
    EXPECT_TRUE(boss->Invulnerable);
    EXPECT_TRUE(SceneDoor::world(scene).crescendoActive);
    EXPECT_EQ(rep.uses, 99);
    // The timer was 5. Setting it to 1e18 parks it, since no match runs long enough to count it
    // down.
    EXPECT_EQ(boss->MinionSpawnTimer, 1e18);

    const char* want[] = {"crescendo_cycle_1", "crescendo_cycle_2", "crescendo_cycle_3", "crescendo_cycle_4",
                          "crescendo_choice_intro", "crescendo_choice_intro"};
    // The corruption asked for doubles over four reaches (1, 2, 4, 8) and is 999 from the fifth
    // on. The sixth reach repeats the fifth, so a boss that comes through again before the answer
    // is covered too.
    const int64_t corruptions[] = {1, 2, 4, 8, 999, 999};
    for (int i = 0; i < 6; ++i) {
        scene.handleCrescendoCoreReach(boss);
        ASSERT_EQ(rep.rewinds.size(), size_t(i + 1));
        EXPECT_EQ(rep.rewinds.back().first, corruptions[i]);
        // The transmission's ID is compared only where the data tables have its text; the
        // corruption figure is checked in either case.
        if (data::GetCrescendoTransmission(want[i]) != nullptr) {
            EXPECT_EQ(rep.rewinds.back().second, want[i]);
        }
    }
    EXPECT_EQ(SceneDoor::modes(scene).crescendo.cycle, 6);

    // The return value tells whether the dismissed overlay belonged to the sequence. Unrelated
    // overlays answer false, and only the choice intro opens the question.
    EXPECT_TRUE(scene.onCrescendoOverlayDismissed("crescendo_cycle_3"));
    EXPECT_FALSE(scene.onCrescendoOverlayDismissed("something_else"));
    EXPECT_TRUE(scene.onCrescendoOverlayDismissed("crescendo_choice_intro"));
    EXPECT_TRUE(SceneDoor::modes(scene).crescendo.choiceUI);

    // The question holds the tick; the N key answers no.
    input.keys = {"N"};
    // One call reads the key, stores the choice as 2, starts the healing and marks the answer's
    // transmission as seen.
    scene.updateCrescendoChoice();
    EXPECT_EQ(SceneDoor::modes(scene).crescendo.choice, 2);
    EXPECT_TRUE(SceneDoor::modes(scene).crescendo.healing);
    EXPECT_EQ(saves.seen, (std::vector<std::string>{"crescendo_choice_no"}));

    // The healing step takes no boss argument, so the world's active boss is set before it runs.
    SceneDoor::world(scene).bossActive = boss;
    scene.updateCrescendoHealing(2.0);
    ASSERT_EQ(rep.rewinds.size(), 7u);
    // A healing rewind asks for 0 corruption, unlike the six before it.
    EXPECT_EQ(rep.rewinds.back().first, 0);
    EXPECT_EQ(boss->Pos, (geom::Vec2{0, 0}));
    // The timer is parked again until the overlay is dismissed; only then is it set to 1.5 for the
    // next cycle. Without the parking the next healing step could start behind an overlay still
    // being read.
    EXPECT_EQ(SceneDoor::modes(scene).crescendo.healTimer, 1e18);
    EXPECT_TRUE(scene.onCrescendoOverlayDismissed("crescendo_heal_no_1"));
    EXPECT_EQ(SceneDoor::modes(scene).crescendo.healCycle, 2);
    EXPECT_EQ(SceneDoor::modes(scene).crescendo.healTimer, 1.5);
    // Jumps to the third cycle by hand, where the timer's end brings the break and not another
    // healing step.
    SceneDoor::modes(scene).crescendo.healCycle = 3;
    scene.updateCrescendoHealing(1.5);
    // Where the tables have no such text the rewind is started with an empty ID, so both outcomes
    // are accepted.
    EXPECT_EQ(rep.rewinds.back().second, data::GetCrescendoTransmission("crescendo_break_no") ? "crescendo_break_no" : "");
    EXPECT_TRUE(scene.onCrescendoOverlayDismissed("crescendo_break_no"));
    // Dismissing the break ends the sequence: the active flag falls and the finale flag rises in
    // the same call.
    EXPECT_FALSE(SceneDoor::world(scene).crescendoActive);
    EXPECT_TRUE(SceneDoor::modes(scene).crescendo.finale);
    // Dropped before the boss goes back to the pool, so the world does not point at a record that
    // may be handed out again.
    SceneDoor::world(scene).bossActive = nullptr;
    SceneDoor::world(scene).pools.returnEnemy(boss);
}

// A fraction is measured over the whole route's length and then turned into a segment index and
// the progress within that segment.
TEST_F(ShellParts, BossToRouteFraction) {
    Enemy* boss = SceneDoor::world(scene).pools.getEnemy();
    SceneDoor::world(scene).bossActive = boss;
    SceneDoor::world(scene).paths = {{{0, 0}, {100, 0}, {100, 100}}};
    // Two segments of 100 make 200, and 0.75 of that is 150. The first segment uses up 100 and the
    // remaining 50 is half of the second, giving index 1, progress 0.5 and the point (100, 50).
    scene.moveBossToPathFraction(0.75);
    EXPECT_EQ(boss->PathIndex, 1);
    EXPECT_DOUBLE_EQ(boss->PathProgress, 0.5);
    EXPECT_EQ(boss->Pos, (geom::Vec2{100, 50}));
    // A fraction above 1 is held at the route's end: the last segment with progress 1, not an
    // index past it.
    scene.moveBossToPathFraction(7);
    EXPECT_EQ(boss->PathIndex, 1);
    EXPECT_EQ(boss->PathProgress, 1);
    // A route of one point has no segment to stand on. The boss keeps (100, 100), where the
    // previous call left it, and does not jump to (5, 5).
    SceneDoor::world(scene).paths = {{{5, 5}}};
    scene.moveBossToPathFraction(0);
    EXPECT_EQ(boss->Pos, (geom::Vec2{100, 100}));  // one point: stays
    SceneDoor::world(scene).bossActive = nullptr;
    SceneDoor::world(scene).pools.returnEnemy(boss);
}

// Covers the end screen's totals and then the lifetime report made after them. Sold towers count
// in the first through accumulateSoldTowerStats, while the report's tower count takes only those
// standing.
TEST_F(ShellParts, EndStatisticsOrderAndSoldTowers) {
    // An empty field with nothing sold gives empty lists and a zero total.
    scene.finalizeStats();
    EXPECT_EQ(SceneDoor::endOfLevelRun(scene).endScreen.finalTotalTowers, 0);
    EXPECT_TRUE(SceneDoor::endOfLevelRun(scene).endScreen.sortedTowers.empty());
    EXPECT_TRUE(SceneDoor::endOfLevelRun(scene).endScreen.finalTowerTypeStats.empty());

    Tower* sold = tower("pulse", 9);
    // Level 3 on the sold tower is what makes the one fully upgraded tower counted below.
    sold->TotalDamage = 500, sold->TotalKills = 3, sold->Level = 3;
    scene.accumulateSoldTowerStats(sold);
    Tower* a = tower("pulse", 4);
    a->TotalDamage = 200, a->TotalKills = 1;
    Tower* b = tower("beam", 2);
    b->TotalDamage = 200;
    Tower* c = tower("beam", 1);
    c->TotalDamage = 200;
    // Put in an order that differs from the expected one, so the sort has work to do.
    SceneDoor::world(scene).towers = {a, b, c};
    SceneDoor::world(scene).score = 77;
    scene.finalizeStats();
    const endScreenState& e = SceneDoor::endOfLevelRun(scene).endScreen;
    EXPECT_EQ(e.finalScore, 77);
    // Three standing and one sold.
    EXPECT_EQ(e.finalTotalTowers, 4);
    EXPECT_EQ(e.finalFullyUpgraded, 1);
    EXPECT_EQ(e.finalTowerCounts.at("pulse"), 2);
    ASSERT_EQ(e.finalTowerTypeStats.size(), 2u);
    // Pulse joins the sold tower and `a`: 500 + 200 = 700 damage and 3 + 1 = 4 kills. Beam has 200
    // + 200 = 400, so pulse comes first.
    EXPECT_EQ(e.finalTowerTypeStats[0].TowerID, "pulse");
    EXPECT_EQ(e.finalTowerTypeStats[0].Count, 2);
    EXPECT_EQ(e.finalTowerTypeStats[0].TotalDamage, 700);
    EXPECT_EQ(e.finalTowerTypeStats[0].TotalKills, 4);
    // Equal damage: same type by instance ID, else by type ID.
    EXPECT_EQ(e.sortedTowers, (std::vector<Tower*>{c, b, a}));

    SceneDoor::world(scene).gameMode = ModeCampaign;
    SceneDoor::world(scene).match.towersPlaced = 5;  // two of them sold since
    // One case of each kind: an ordinary type, a known type with no kills, a boss and an ID
    // without a definition. Two of the four become rows.
    SceneDoor::world(scene).enemyKillsByType = {{"basic", 4}, {"tank", 0}, {"boss_titanx", 1}, {"no_such", 9}};
    scene.recordLifetimeStats(true);
    ASSERT_EQ(saves.reports.size(), 1u);
    const data::EnemyDef* tank = data::GetEnemy("tank");
    ASSERT_NE(tank, nullptr);
    // The entry holds every type at 0: a type never killed, like an unknown id, writes no row.
    EXPECT_EQ(saves.reports[0].EnemyKills.size(), 2u);
    // The report is keyed by the definition's name and not by the enemy's ID.
    EXPECT_EQ(saves.reports[0].EnemyKills.count(tank->Name), 0u);
    EXPECT_EQ(saves.reports[0].BossesDefeated, 1);
    EXPECT_EQ(saves.reports[0].GameMode, "normal");
    EXPECT_EQ(saves.reports[0].Score, 77);
    EXPECT_EQ(saves.reports[0].TowersPlaced, 3) << "the towers standing at the end";
    SceneDoor::world(scene).gameMode = ModeCoop;
    scene.recordLifetimeStats(true);
    // A co-op match adds no report, so the count stays at the campaign's one.
    EXPECT_EQ(saves.reports.size(), 1u);
    SceneDoor::world(scene).towers.clear();
}

// A versus match is fought on the versus arena with its waves, whatever level number it was given.
TEST_F(ShellParts, VersusEntryLoadsTheArenaForAnyLevelNumber) {
    // The expected figures are read from the arena's definition, so an edit to the arena does not
    // break this test.
    const auto arena = versus::GetVersusLevel(versus::VersusLevelID);
    ASSERT_TRUE(arena.has_value());
    scene.SetMode(ModeVersus);
    // Any ordinary level number; it must not decide which field is loaded.
    scene.SetLevel(3);
    scene.SetForcedSeed(8);
    scene.OnEnter();
    const World& w = SceneDoor::world(scene);
    // Both sides are checked for points before front() is called on them, as front() on an empty
    // list is undefined.
    ASSERT_FALSE(w.paths.empty());
    ASSERT_FALSE(arena->Paths.empty() || arena->Paths[0].Points.empty());
    EXPECT_EQ(w.paths[0].front().X, arena->Paths[0].Points.front().X);
    EXPECT_EQ(w.paths[0].front().Y, arena->Paths[0].Points.front().Y);
    EXPECT_EQ(SceneDoor::waves(scene).waves.size(), versusArenaWaves().size());
}

// The entry gives the bosses the layout's screen and game area on a compact class, the desktop's otherwise.
TEST_F(ShellParts, EntryTakesTheLayoutsFrameForTheBosses) {
    input.layout.screenClass = game::ScreenClassTablet;
    input.layout.screenW = 1920, input.layout.screenH = 1080;
    // Figures that differ from the desktop frame in every field checked, so that falling back to
    // the desktop values would be noticed.
    input.layout.gameAreaX = 280, input.layout.gameAreaY = 64, input.layout.gameAreaW = 1620, input.layout.gameAreaH = 986;
    SceneDoor::host(scene).screenClass = game::ScreenClassTablet;
    scene.SetMode(ModeCampaign);
    scene.SetLevel(1);
    scene.OnEnter();
    const battlefieldFrame& f = SceneDoor::world(scene).enemySide.frame;
    EXPECT_EQ(f.areaX, 280);
    EXPECT_EQ(f.areaY, 64);
    EXPECT_EQ(f.areaW, 1620);
    EXPECT_EQ(f.areaH, 986);
    // Only the host's screen class changes. The layout still reports the tablet's numbers, yet the
    // frame becomes the desktop's, so the host's class decides whether the layout is asked.
    SceneDoor::host(scene).screenClass = game::ScreenClassDesktop;
    scene.OnEnter();
    EXPECT_EQ(SceneDoor::world(scene).enemySide.frame.areaX, 300);
    EXPECT_EQ(SceneDoor::world(scene).enemySide.frame.areaH, 990);
}

// Clearing the field's towers leaves nothing pointing at them: selection, long press,
// undo records, synergy buckets and the discovery card's towers.
TEST_F(ShellParts, ClearingTheTowersDropsEveryHoldOnThem) {
    scene.SetMode(ModeCampaign);
    scene.SetLevel(1);
    scene.SetForcedSeed(8);
    scene.OnEnter();
    World& w = SceneDoor::world(scene);
    // A real placement, so the tower's record belongs to the world and not to the fixture.
    Tower* t = placeTowerCore(scene, data::GetTower("pulse"), 0, 700, 500);
    ASSERT_NE(t, nullptr);
    sceneInputState& in = SceneDoor::inputRun(scene);
    // From here each holder is filled by hand with the same tower. A new place that stores a tower
    // pointer or ID needs a line here and a matching check below.
    in.sel.placed = t;
    in.sel.towers = {t};
    in.sel.showingUpgradeUI = true;
    in.longPress.tower = t;
    w.towerSide.undo.tower = t;
    // This record keeps the tower's ID and not a pointer, so its cleared value is 0 and not null.
    SceneDoor::modes(scene).mp.undoByPlayer[1].tower = t->ID;
    synergyState& syn = w.towerSide.synergy;
    syn.buckets.push_back({"pulse", {t}});
    syn.badge.towers.push_back(t);
    w.towerSide.pulsedSet.push_back(t);
    in.sel.hoveredTower = in.sel.sentinelAimTower = in.sel.sellArmedTower = t;
    // Values other than the defaults, so that the reset of the aiming state can be told from never
    // having been set.
    in.sel.sentinelAimOriginalAiming = true;
    in.sel.sentinelAimOriginalFacing = 1.5;
    SceneDoor::presentation(scene).uiAnim.upgradePanelTower = t;
    playerSeat& seat = SceneDoor::modes(scene).mp.players[1];
    seat.SelectedPlaced = t;
    seat.SelectedTowers = {t};
    sceneARIAState& guided = SceneDoor::ariaRun(scene);
    guided.heroShowcase.preplacedTower = t;
    guided.towerShowcase.towers = {t};
    // Clears the field and its holders without ending the encounter, so nothing here can rely on
    // OnExit having run.
    scene.clearRuntimeTowerRoots();
    EXPECT_TRUE(w.towers.empty());
    EXPECT_EQ(in.sel.placed.T, nullptr);
    EXPECT_TRUE(in.sel.towers.empty());
    EXPECT_FALSE(in.sel.showingUpgradeUI);
    EXPECT_EQ(in.longPress.tower.T, nullptr);
    EXPECT_EQ(w.towerSide.undo.tower.T, nullptr);
    EXPECT_EQ(SceneDoor::modes(scene).mp.undoByPlayer[1].tower, 0u);
    // The buckets themselves may remain; what matters is that none of them lists a tower.
    for (const synergyTypeBucket& b : syn.buckets) EXPECT_TRUE(b.towers.empty());
    EXPECT_TRUE(syn.badge.towers.empty());
    EXPECT_TRUE(w.towerSide.pulsedSet.empty());
    EXPECT_EQ(in.sel.hoveredTower.T, nullptr);
    EXPECT_EQ(in.sel.sentinelAimTower.T, nullptr);
    EXPECT_EQ(in.sel.sellArmedTower.T, nullptr);
    EXPECT_FALSE(in.sel.sentinelAimOriginalAiming);
    EXPECT_EQ(in.sel.sentinelAimOriginalFacing, 0);
    EXPECT_EQ(SceneDoor::presentation(scene).uiAnim.upgradePanelTower.T, nullptr);
    EXPECT_EQ(seat.SelectedPlaced.T, nullptr);
    EXPECT_TRUE(seat.SelectedTowers.empty());
    EXPECT_EQ(guided.heroShowcase.preplacedTower, nullptr) << "no raw pointer into the cleared arena";
    EXPECT_TRUE(guided.towerShowcase.towers.empty());
}

// Leaving the encounter returns its records to zero: the selection (its
// tower list keeping its room), the level's tallies and omega workspace,
// the replay's desync report and the console's pending continue.
TEST_F(ShellParts, TheReleaseZeroesTheEncountersRecords) {
    scene.SetMode(ModeCampaign);
    scene.SetLevel(1);
    scene.OnEnter();
    World& w = SceneDoor::world(scene);
    selectionState& sel = SceneDoor::inputRun(scene).sel;
    // Makes the storage larger than the entry needs, so that a list replaced by a fresh one would
    // show a smaller capacity afterwards.
    sel.towers.reserve(64);
    const size_t room = sel.towers.capacity();
    sel.panelScroll = 40;
    sel.isDragging = true;
    sel.hoveredPanelTower = "pulse";
    // Proves that the entry filled the map, so finding it empty after the exit means the release
    // did it.
    ASSERT_FALSE(w.ziziduByType.empty());
    w.enemySide.omegaPaths.maxPaths = 3;
    SceneDoor::replayRun(scene).replayDesyncs = 2;
    SceneDoor::replayRun(scene).replayFirstDesync = "tick 9";
    SceneDoor::dev(scene).mcpPressContinue = true;
    // Every record below gets a non-default value first; a field left at its default would pass
    // without being reset.
    w.enemySide.stormWingCoreDiveShown = w.enemySide.voidErosionShown = true;
    w.enemySide.nexusZiziduShown = w.enemySide.titanSlamShown = true;
    w.enemySide.helixMitosisCount = 4;
    scene.OnExit();
    // The one-time alerts go with the encounter, not at the next one's entry.
    EXPECT_FALSE(w.enemySide.stormWingCoreDiveShown || w.enemySide.voidErosionShown ||
                 w.enemySide.nexusZiziduShown || w.enemySide.titanSlamShown);
    EXPECT_EQ(w.enemySide.helixMitosisCount, 0);
    EXPECT_EQ(sel.panelScroll, 0);
    EXPECT_FALSE(sel.isDragging);
    EXPECT_TRUE(sel.hoveredPanelTower.empty());
    EXPECT_GE(sel.towers.capacity(), room) << "emptied, its storage kept";
    EXPECT_TRUE(w.ziziduByType.empty());
    // clear() empties a map but usually keeps its buckets. Comparing with a newly made map tells
    // that the storage was given up too.
    const size_t emptyBuckets = std::unordered_map<std::string, int64_t>().bucket_count();
    EXPECT_EQ(w.ziziduByType.bucket_count(), emptyBuckets) << "dropped";
    EXPECT_TRUE(w.enemyKillsByType.empty());
    EXPECT_EQ(w.enemySide.omegaPaths.maxPaths, 0);
    EXPECT_EQ(SceneDoor::replayRun(scene).replayDesyncs, 0);
    EXPECT_TRUE(SceneDoor::replayRun(scene).replayFirstDesync.empty());
    EXPECT_FALSE(SceneDoor::dev(scene).mcpPressContinue);
}

// Covers the card row's size and place, the pick by key and the purge by click. The layout and the
// click work on the same geometry, so the pointer position is taken from the layout and not
// written out.
TEST_F(ShellParts, EscalationPickerInput) {
    fixedMeasure measure;
    scene.SetTextMeasurer(&measure);
    scene.SetMode(ModeEscalation);
    scene.SetLevel(1);
    scene.SetForcedSeed(8);
    scene.OnEnter();
    EXPECT_EQ(SceneDoor::waves(scene).waveMgr.NextWaveTimer, 30);

    ASSERT_TRUE(scene.generateEscalationChoices());
    SceneDoor::modes(scene).escalation.picking = true;
    measure.width = 10;
    // Very short text gives the lower limit of 220, and a text 900 wide is held at the upper limit
    // of 320.
    EXPECT_EQ(scene.escalationCardLayout().cardW, 220);
    measure.width = 900;
    auto l = scene.escalationCardLayout();
    EXPECT_EQ(l.cardW, 320);
    // Three cards of 320 and two gaps of 15 make 990, which leaves 465 on each side of a 1920
    // canvas. On the 2560 canvas below the same row starts at 785.
    EXPECT_EQ(l.startX, (1920 - (3 * 320 + 2 * 15)) / 2.0);
    EXPECT_EQ(l.startY, 130);
    // A wide window widens the reference canvas: the row stays centred on it.
    input.layout.screenW = 2560;
    EXPECT_EQ(scene.escalationCardLayout().startX, (2560 - (3 * 320 + 2 * 15)) / 2.0);
    input.layout.screenW = 1920;

    // Taken before the pick, so that the check does not depend on what the pick does to the
    // choices.
    const data::EscalationModifier* second = SceneDoor::modes(scene).escalation.choices[1];
    // Two keys in one step must not take two cards: only the second card is taken, and the picker
    // closes.
    input.keys = {"2", "3"};
    scene.updateEscalationPicker();
    ASSERT_EQ(SceneDoor::modes(scene).escalation.active.size(), 1u);
    EXPECT_EQ(SceneDoor::modes(scene).escalation.active[0], second);
    EXPECT_FALSE(SceneDoor::modes(scene).escalation.picking);

    // A click on the purge card removes the last one. The phone sheet of the
    // last pick does not carry into the new draw.
    SceneDoor::modes(scene).escalation.phone.inspected = true;
    SceneDoor::modes(scene).escalation.phone.selected = 2;
    ASSERT_TRUE(scene.generateEscalationChoices());
    EXPECT_FALSE(SceneDoor::modes(scene).escalation.phone.inspected);
    EXPECT_EQ(SceneDoor::modes(scene).escalation.phone.selected, 0);
    SceneDoor::modes(scene).escalation.picking = true;
    SceneDoor::modes(scene).escalation.showPurge = true;
    // The fake input never forgets a key, so "2" would otherwise pick a card again in the next
    // step.
    input.keys.clear();
    // Read again now that the purge card is shown, as the position of the row may differ with a
    // fourth card in it.
    l = scene.escalationCardLayout();
    input.click = true;
    // The purge card stands in the fourth place, after three cards and their gaps. The extra 5 in
    // each direction puts the pointer just inside its corner.
    input.x = l.startX + 3 * (l.cardW + l.gap) + 5;
    input.y = l.startY + 5;
    scene.updateEscalationPicker();
    EXPECT_TRUE(SceneDoor::modes(scene).escalation.active.empty());
    EXPECT_FALSE(SceneDoor::modes(scene).escalation.picking);
}

// The first wave starts by its timer and not at the entry.
TEST_F(ShellParts, FirstWaveWaitsForItsCooldown) {
    scene.SetMode(ModeCampaign);
    scene.SetLevel(1);
    scene.SetForcedSeed(4);
    scene.OnEnter();
    EXPECT_EQ(SceneDoor::waves(scene).waveMgr.NextWaveTimer, 3);
    EXPECT_EQ(SceneDoor::waves(scene).waveMgr.cooldownMax, 3);
    // At 60 steps a second, 170 steps are 2.83 s, short of the 3 s cooldown. Twenty more make 3.17
    // s and the wave has begun. The margin on both sides keeps the test independent of the exact
    // step.
    for (int i = 0; i < 170; ++i) ASSERT_TRUE(scene.Update());
    EXPECT_EQ(SceneDoor::waves(scene).waveMgr.WaveNumber, 0);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(scene.Update());
    EXPECT_EQ(SceneDoor::waves(scene).waveMgr.WaveNumber, 1);
}

// The workers live from entry to release, and the count set before the entry decides whether there
// are any.
TEST_F(ShellParts, WorkersRunFromEntryToRelease) {
    setWorkerCount(SceneDoor::world(scene), 2);
    scene.SetMode(ModeCampaign);
    scene.SetLevel(1);
    scene.OnEnter();
    EXPECT_EQ(SceneDoor::world(scene).workers.count, 2);
    EXPECT_TRUE(SceneDoor::world(scene).workers.running);
    // One result list for each worker, so that two workers do not write to the same list.
    EXPECT_EQ(SceneDoor::world(scene).workers.queryResults.size(), 2u);
    // The room is made at the entry, so lists up to these sizes do not have to grow during the
    // fight.
    EXPECT_GE(SceneDoor::world(scene).workers.projectileHitResults.capacity(), 4000u);
    EXPECT_GE(SceneDoor::world(scene).workers.queryResults[1].capacity(), 8192u);
    scene.OnExit();
    EXPECT_FALSE(SceneDoor::world(scene).workers.running);

    // With a count of 1 no workers are started and no lists are made for them.
    setWorkerCount(SceneDoor::world(scene), 1);
    scene.OnEnter();
    EXPECT_FALSE(SceneDoor::world(scene).workers.running);
    EXPECT_TRUE(SceneDoor::world(scene).workers.queryResults.empty());
    scene.OnExit();
}


// Keeps each write as one element, so the number of elements tells how often the log was written
// to and not how many lines it holds. Returning the full size reports the write as complete.
class captureLog final : public log::Writer {
public:
    std::vector<std::string> writes;
    Result<size_t> Write(std::string_view line) override {
        writes.emplace_back(line);
        return line.size();
    }
};

// Engine whose frame rate the test sets; the other figures stay fixed.
class fpsEngine final : public EngineMetrics {
public:
    double fps = 60;
    double ActualFPS() override { return fps; }
    double ActualTPS() override { return 60; }
    double LastGPUFrameSeconds() override { return 0; }
    bool IsFullscreen() override { return false; }
};

// Checks the text of a report made before any frame has run, so the zero counts also exercise
// every share and average.
TEST_F(ShellParts, PerformanceDropBlock) {
    captureLog out;
    log::SetOutput(&out);
    runtimeMemorySample mem;
    mem.heapAlloc = 3 * 1048576;
    emitPerformanceDrop(scene, 30, std::chrono::system_clock::now(), mem, 0, 0, 0, 0);
    // Detached before the assertions, because a failed ASSERT returns at once and the log would
    // keep the address of a local.
    log::SetOutput(nullptr);
    ASSERT_EQ(out.writes.size(), 1u);  // one write for the whole block
    const std::string& b = out.writes[0];
    EXPECT_EQ(std::count(b.begin(), b.end(), '\n'), 10);  // no pause line without pauses
    EXPECT_NE(b.find("[PERF DROP] FPS: 30.0 | Enemies: 0 |"), std::string::npos);
    // 3 * 1048576 bytes, printed as 3.00 MB.
    EXPECT_NE(b.find("Memory: Heap=3.00 MB"), std::string::npos);
    EXPECT_NE(b.find("| GCRuns=0 (total: 0)"), std::string::npos);
    EXPECT_NE(b.find("Update: Input=0s | Waves=0s"), std::string::npos);
    // No draw calls yet: the share is printed as 0, with no division by zero. The slow frame share
    // below follows the same rule with 0 of 0.
    EXPECT_NE(b.find("(0% batched)"), std::string::npos);
    EXPECT_NE(b.find("State: 0 | ReducedQuality: false | SlowFrames: 0/0 (0.0%)"), std::string::npos);
    EXPECT_NE(b.find("Shader draws: boss3D=0 hero3D=0 bloom=0 aura=0 teslaBolt=0 plasma=0 blastOrb=0 portal=0 "
                     "wireframe=0 effects=0\n"),
              std::string::npos);  // nothing drawn yet
}

TEST_F(ShellParts, PerformanceDropPrintsTheRenderersShaderDraws) {
    // Ten different values, so that two counters printed in each other's place would be noticed.
    shapes::ShaderDrawCounters frame{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    shapes::ShaderDrawCounters* before = shapes::shaderDrawCountersSlot();
    // The slot is a reference to a global pointer. The old value is put back before the
    // assertions, so that an early return leaves no pointer to the local `frame`.
    shapes::shaderDrawCountersSlot() = &frame;
    captureLog out;
    log::SetOutput(&out);
    emitPerformanceDrop(scene, 30, std::chrono::system_clock::now(), runtimeMemorySample{}, 0, 0, 0, 0);
    log::SetOutput(nullptr);
    shapes::shaderDrawCountersSlot() = before;
    ASSERT_EQ(out.writes.size(), 1u);
    EXPECT_NE(out.writes[0].find("[PERF DROP] Shader draws: boss3D=1 hero3D=2 bloom=3 aura=4 teslaBolt=5 plasma=6 "
                                 "blastOrb=7 portal=8 wireframe=9 effects=10\n"),
              std::string::npos);
}

TEST_F(ShellParts, PerformanceDropPauseLineShowsTheNewestFive) {
    captureLog out;
    log::SetOutput(&out);
    // A fixed time instead of the clock, so that the age of the last collection comes out as
    // exactly 3ms.
    auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1000));
    memsample::CollectorFigures gc;
    gc.Collections = 42;
    gc.RecentCount = 6;
    // Pauses of 1 to 6 ms with the newest at index 0. The line prints the first five, so the 6 ms
    // one is left out.
    for (int i = 0; i < 6; ++i) gc.RecentPausesNs[size_t(i)] = (i + 1) * 1'000'000;
    gc.LastCollectionNs = std::chrono::nanoseconds(std::chrono::seconds(1000)).count() - 3'000'000;
    emitPerformanceDrop(scene, 30, now, runtimeMemorySample{}, 0, 0, 0, 0, gc);
    log::SetOutput(nullptr);
    ASSERT_EQ(out.writes.size(), 1u);
    EXPECT_NE(out.writes[0].find("[PERF DROP] GC Pauses (recent 5): [1ms, 2ms, 3ms, 4ms, 5ms] | LastGC=3ms ago | "
                                 "NumGC=42\n"),
              std::string::npos);
}

// Two separate things happen on a slow frame: it is counted each time, while a report is written
// at most once per cooldown.
TEST_F(ShellParts, SlowFramesAndDropCooldown) {
    fpsEngine eng;
    scene.SetEngineMetrics(&eng);
    scene.SetMode(ModeCampaign);
    scene.SetLevel(1);
    scene.OnEnter();
    captureLog out;
    log::SetOutput(&out);
    eng.fps = 30;  // slow, logging off: counted, not reported
    for (int i = 0; i < 5; ++i) scene.Update();
    EXPECT_EQ(SceneDoor::world(scene).perf.slowFrames, 5u);
    EXPECT_TRUE(out.writes.empty());
    eng.fps = 20;  // below 25: at most one block per cooldown
    // Puts the last report far in the past, so that the first of the next five steps is free to
    // write.
    SceneDoor::world(scene).perf.lastLogTime = {};
    for (int i = 0; i < 5; ++i) scene.Update();
    EXPECT_EQ(out.writes.size(), 1u);
    // A rate of 0 is below both limits as a number, so it needs its own check. The slow count
    // stays at 5 + 5 = 10 and no second report is written.
    eng.fps = 0;  // not measured yet: neither slow nor reported
    scene.Update();
    EXPECT_EQ(SceneDoor::world(scene).perf.slowFrames, 10u);
    EXPECT_EQ(out.writes.size(), 1u);
    // Logging on reports at any rate, a fast one included, and a fast frame is not slow.
    saves.perfLogging = true;
    eng.fps = 60;
    SceneDoor::world(scene).perf.lastLogTime = {};
    out.writes.clear();
    for (int i = 0; i < 3; ++i) scene.Update();
    // Three fast steps, one report: logging lifts the condition on the rate but not the cooldown.
    EXPECT_EQ(out.writes.size(), 1u);
    EXPECT_EQ(SceneDoor::world(scene).perf.slowFrames, 10u);
    saves.perfLogging = false;
    log::SetOutput(nullptr);
    scene.OnExit();
}

// Render buffer that keeps only its sizes and counts. The root grows and never shrinks, and views
// are cut from it without a new allocation.
class growBuffer final : public RenderTargetBuffer {
public:
    int64_t rootW = 0, rootH = 0;
    uint64_t allocs = 0;
    int rootID = 0;
    int views = 0;
    // Null until the first Reserve, which is how a buffer that was never used can be told apart.
    const void* Root() const override { return rootW == 0 ? nullptr : &rootID; }
    std::pair<int64_t, int64_t> RootSize() const override { return {rootW, rootH}; }
    // Each side is rounded up to a power of two from 16, so 1920 x 1080 becomes 2048 x 2048. A
    // request that fits the present root does nothing.
    void Reserve(int64_t w, int64_t h) override {
        auto up = [](int64_t v) {
            int64_t p = 16;
            while (p < v) p *= 2;
            return p;
        };
        if (w <= rootW && h <= rootH) return;
        // The larger of old and new is kept for each side, so growing in width does not lose
        // height already reserved.
        rootW = std::max(rootW, up(w)), rootH = std::max(rootH, up(h));
        ++allocs;
        ++rootID;
    }
    const void* View(int64_t, int64_t) override {
        ++views;
        return &views;
    }
    void ClearTransparent() override {}
    uint64_t Allocations() const override { return allocs; }
};

// The canvas and the capacity are separate, so a test can make the canvas smaller while the
// reserved size stays.
class fixedCanvas final : public CanvasLayout {
public:
    std::pair<int64_t, int64_t> canvas{1920, 1080}, reserve{1920, 1080};
    std::pair<int64_t, int64_t> CanvasSize() override { return canvas; }
    std::pair<int64_t, int64_t> RenderCapacity() override { return reserve; }
};

// Says it is prepared from the start, so a counted Prepare has another cause, such as a new root
// buffer.
class countingRoutes final : public RouteRendererPrep {
public:
    int prepares = 0;
    bool Prepared() override { return true; }
    void Prepare(const EncounterCapacityPlan&) override { ++prepares; }
};

// The entry sizes the route cache by the routes a maze spawns on: one spawn
// path over two routes takes one layer, as the frames draw it.
TEST_F(ShellParts, TheEntrysRouteCacheTakesAMazesSpawnPaths) {
    growBuffer a, b;
    fixedCanvas canvas;
    countingRoutes routes;
    scene.SetRouteTargets(&a, &b, &canvas, &routes);
    scene.SetMode(ModeCampaign);
    scene.SetLevel(1);
    scene.OnEnter();
    World& w = SceneDoor::world(scene);
    ASSERT_FALSE(w.paths.empty());
    // A second copy of the first route gives the world two routes, whatever the level itself has.
    w.paths.resize(2, w.paths[0]);
    struct row {
        int64_t mode, spawnPaths;
        bool depth;
    };
    // With two routes in the world, only a maze that spawns on one path needs a single layer. A
    // maze with no count set falls back to the routes, and the last row shows that the maze's
    // count is ignored in another mode.
    const row rows[] = {{ModeMaze, 1, false}, {ModeMaze, 0, true}, {ModeMaze, 2, true}, {ModeCampaign, 1, true}};
    for (const row& r : rows) {
        w.gameMode = r.mode;
        w.enemySide.maze.numSpawnPaths = r.spawnPaths;
        prepareEncounterCapacity(scene);
        EXPECT_EQ(bool(SceneDoor::presentation(scene).pathDepthCache), r.depth) << r.mode << " " << r.spawnPaths;
    }
    // The mode is put back before the exit, so the encounter is released as the kind it was
    // entered as.
    w.gameMode = ModeCampaign;
    scene.OnExit();
    scene.SetRouteTargets(nullptr, nullptr, nullptr, nullptr);  // the buffers go with this test
}

// Uses the cache without an entry. The dirty flag asks for the routes to be drawn again, so it has
// to rise whenever the views or the layers change and only then.
TEST_F(ShellParts, RouteCacheFollowsCanvasAndLayers) {
    growBuffer a, b;
    fixedCanvas canvas;
    countingRoutes routes;
    scene.SetRouteTargets(&a, &b, &canvas, &routes);
    scene.ensurePathCacheForCount(1);
    EXPECT_TRUE(SceneDoor::presentation(scene).pathCache);
    EXPECT_FALSE(SceneDoor::presentation(scene).pathDepthCache);
    EXPECT_TRUE(SceneDoor::world(scene).pathCacheDirty);
    EXPECT_EQ(routes.prepares, 1);  // a new root re-prepares the routes

    // Lowered by hand, as drawing would do, so that the next call shows whether it raises the flag
    // again.
    SceneDoor::world(scene).pathCacheDirty = false;
    scene.ensurePathCacheForCount(1);  // same size and count: nothing changes
    EXPECT_FALSE(SceneDoor::world(scene).pathCacheDirty);
    // Still one view from the first call: a repeat with the same size makes no new one.
    EXPECT_EQ(a.views, 1);

    scene.ensurePathCacheForCount(2);
    EXPECT_TRUE(SceneDoor::presentation(scene).pathDepthCache);
    EXPECT_TRUE(SceneDoor::world(scene).pathCacheDirty);
    SceneDoor::world(scene).pathCacheDirty = false;
    // Losing the second layer also makes the cached drawing stale, so the flag rises in both
    // directions.
    scene.ensurePathCacheForCount(1);
    EXPECT_FALSE(SceneDoor::presentation(scene).pathDepthCache);
    EXPECT_TRUE(SceneDoor::world(scene).pathCacheDirty);

    // A smaller canvas makes new views in the old roots: no new preparation.
    int before = routes.prepares;
    // 1280 x 720 fits the 2048 x 2048 roots, so new views are enough. The allocation count stays
    // at 2, one for each buffer.
    canvas.canvas = {1280, 720};
    scene.ensurePathCacheForCount(1);
    EXPECT_EQ(SceneDoor::presentation(scene).pathCache.w, 1280);
    EXPECT_EQ(routes.prepares, before);
    EXPECT_EQ(scene.RenderTargetAllocations(), 2u);
    // Two roots at 4 bytes a pixel: 2 * 4 * 2048 * 2048 = 33554432 bytes. The size counted is the
    // root's and not the smaller canvas's.
    EXPECT_EQ(scene.RenderTargetBytes(), 2 * 4 * 2048u * 2048u);
    // A buffer without a root adds 0 bytes, so only the first one is left in the sum.
    growBuffer never;
    scene.SetRouteTargets(&a, &never, &canvas, &routes);
    EXPECT_EQ(scene.RenderTargetBytes(), 4 * 2048u * 2048u);
    // The buffers are this test's: detach them before the fixture's scene is released.
    scene.SetRouteTargets(nullptr, nullptr, nullptr, nullptr);
}

// Save manager that can also record lessons. The scene is handed it as a save manager only, so the
// records arrive through the second interface of the same object.
class lessonSaves final : public neutralSaveManager, public trainingLessonRecorder {
public:
    std::vector<std::tuple<std::string, bool, bool, bool>> lessons;
    void RecordTrainingLesson(std::string_view id, bool p, bool c, bool d) override {
        lessons.emplace_back(std::string(id), p, c, d);
    }
};

// Leaving the tutorial writes one record whose three flags depend on the step reached: step 3
// gives false, false, true; step 8 gives true, false, true; step 15 gives true, true, false.
TEST_F(ShellParts, AbandonedTutorialIsRecorded) {
    lessonSaves ls;
    scene.SetSaveManager(&ls);
    const std::tuple<int64_t, bool, bool, bool> cases[] = {{8, true, false, true}, {15, true, true, false},
                                                           {3, false, false, true}};
    for (auto [step, p, c, d] : cases) {
        ls.lessons.clear();
        scene.SetMode(ModeTutorial);
        scene.SetLevel(1);
        scene.OnEnter();
        // Set after the entry, as if the player had come this far, so the exit judges this step.
        SceneDoor::ariaRun(scene).tutorial.step = step;
        scene.OnExit();
        ASSERT_EQ(ls.lessons.size(), 1u) << step;
        EXPECT_EQ(ls.lessons[0], std::make_tuple(std::string("basics"), p, c, d)) << step;
    }
    // Played back from a replay: nothing recorded.
    ls.lessons.clear();
    // Mode and level still stand from the last case, so this is a tutorial entry like the others
    // and only the replay flag differs.
    scene.OnEnter();
    SceneDoor::replayRun(scene).replayMode = true;
    scene.OnExit();
    EXPECT_TRUE(ls.lessons.empty());
}

// Overlay that can hold the game, counting its updates so a test can see that it runs on while the
// field stands still.
class holdingOverlay final : public AriaOverlayQueue {
public:
    bool hold = false;
    int updates = 0;
    void QueueOverlay(std::string_view, std::string_view, int64_t) override {}
    void Update(double) override { ++updates; }
    bool HoldsGame() override { return hold; }
};

// The tick numbers the steps a replay counts by, so a step in which the field is held must not use
// one up.
TEST_F(ShellParts, HeldStepsDoNotAdvanceTheTick) {
    fakeReprise rep;
    holdingOverlay aria;
    scene.SetReprise(&rep);
    scene.SetAriaOverlay(&aria);
    scene.SetMode(ModeCampaign);
    scene.SetLevel(1);
    // The override is used once: the entry takes it as the starting currency and empties it, so a
    // later entry gets the normal amount.
    SceneDoor::dev(scene).devCurrencyOverride = 12345;
    scene.OnEnter();
    EXPECT_EQ(SceneDoor::world(scene).currency, 12345);
    EXPECT_FALSE(SceneDoor::dev(scene).devCurrencyOverride.has_value());
    uint64_t t0 = scene.ReplayTick();
    rep.rewinding = true;
    scene.Update();
    EXPECT_EQ(scene.ReplayTick(), t0);
    rep.rewinding = false;
    aria.hold = true;
    scene.Update();
    EXPECT_EQ(scene.ReplayTick(), t0);
    // Two held steps have passed, and the overlay has been updated in one of them. It has to go on
    // running while it holds the game, or it could never let go.
    EXPECT_EQ(aria.updates, 1);
    aria.hold = false;
    scene.Update();
    EXPECT_EQ(scene.ReplayTick(), t0 + 1);
    scene.OnExit();
}

// Commands of every source pass one gate: while the rewind holds the field
// no tick takes them, so a replay would meet them at another tick.
TEST_F(ShellParts, TheRewindRefusesCommandsThatChangeTheField) {
    fakeReprise rep;
    scene.SetReprise(&rep);
    saves.unlocked = {"pulse"};
    roster.acceptAfter = 1;
    scene.SetMode(ModeCampaign);
    scene.SetLevel(1);
    SceneDoor::dev(scene).devCurrencyOverride = 5000;
    scene.OnEnter();
    // Filled by hand after the entry, so that placing a pulse cannot be refused for a type that is
    // not unlocked.
    SceneDoor::inputRun(scene).sel.cachedUnlocked = {"pulse"};
    encounterCommand place{commandKind::place};
    place.towerType = "pulse";
    place.x = 300, place.y = 300;
    {
        // The outcome converts to bool and carries the reason only when refused, so the reason is
        // read only on a failure.
        const commandOutcome placed = submitCommand(scene, place);
        ASSERT_TRUE(placed) << *placed.refusal;
    }
    const uint32_t id = SceneDoor::world(scene).towers.back()->ID;
    rep.rewinding = true;
    const int64_t currency = SceneDoor::world(scene).currency;
    // Moved away from the tower at x = 300, so that the second placement has no other ground for
    // refusal than the rewind.
    place.x = 600;
    // The same refusal text is expected for all five kinds, which shows that they stop at the
    // common gate and not in their own checks.
    for (const encounterCommand& c : {place, towerCommand(commandKind::upgrade, id), towerCommand(commandKind::sell, id),
                                      encounterCommand{commandKind::sendWave}, indexCommand(commandKind::ariaSlot, 0)}) {
        const commandOutcome out = submitCommand(scene, c, playerClick);
        ASSERT_FALSE(out) << int(c.kind);
        EXPECT_EQ(*out.refusal, "the Reprise rewind holds the field");
    }
    // A refusal has to come before any effect: no tower more or less, and no currency spent or
    // refunded.
    EXPECT_EQ(SceneDoor::world(scene).towers.size(), 1u);
    EXPECT_EQ(SceneDoor::world(scene).currency, currency);
    // The game speed does not change the field, so it passes during the rewind.
    EXPECT_TRUE(submitCommand(scene, indexCommand(commandKind::speed, 1)));
    rep.rewinding = false;
    // The upgrade that was refused above now goes through with the same ID, so the rewind was its
    // only obstacle.
    EXPECT_TRUE(submitCommand(scene, towerCommand(commandKind::upgrade, id)));
    scene.OnExit();
}

TEST_F(ShellParts, GauntletModifiersComeAfterTheEconomy) {
    ASSERT_FALSE(data::AllGauntlets().empty());
    const data::GauntletDef& g = data::AllGauntlets().front();
    scene.SetMode(ModeGauntlet);
    scene.SetGauntlet(g.ID, 0);
    scene.SetLevel(g.Levels.front());
    scene.OnEnter();
    // The starting currency is the level's own figure even though the modifiers are in force on
    // the next line. Installing them earlier would let them act on the starting amounts.
    EXPECT_EQ(SceneDoor::world(scene).currency, data::GetLevel(g.Levels.front()).StartingCurrency);
    EXPECT_EQ(SceneDoor::world(scene).rules.mods, data::CombineModifiers(g.Modifiers));
    scene.OnExit();
    scene.SetMode(ModeCampaign);
    // Changing to another mode drops the gauntlet's definition, as it does a challenge's.
    EXPECT_FALSE(SceneDoor::modes(scene).gauntletDef.has_value());
}

// Pre-placed entries come from authored data, so the entry has to cope with a level that is too
// high, an unknown type and a hero the profile replaces.
TEST_F(ShellParts, PrePlacedLevelsAndHeroes) {
    roster.acceptAfter = 1;
    saves.hero = "hero_adagio";
    scene.SetMode(ModeChallenge);
    scene.SetLevel(1);
    data::ChallengeDef def;
    def.ID = "test";
    def.StartCurrency = 100;
    def.StartLives = 5;
    def.AllowHero = true;
    // Level 5 is above what a tower can have and ends as 3. The entry with the unknown type is
    // skipped without using up an ID, so the hero after it gets 2 and not 3.
    def.PrePlaced = {{.TowerID = "pulse", .X = 600, .Y = 400, .Level = 5},
                     {.TowerID = "no_such_tower", .X = 700, .Y = 400},
                     {.TowerID = "hero_overture", .X = 800, .Y = 400}};
    SceneDoor::modes(scene).challenge.def = def;
    scene.OnEnter();
    ASSERT_EQ(SceneDoor::world(scene).towers.size(), 2u);
    EXPECT_EQ(SceneDoor::world(scene).towers[0]->Level, 3);
    EXPECT_EQ(SceneDoor::world(scene).towers[1]->ID, 2u);
    EXPECT_EQ(towerDef(SceneDoor::world(scene).towers[1])->ID, "hero_adagio");  // the profile's hero replaces the authored one
    EXPECT_EQ(SceneDoor::world(scene).heroTower, SceneDoor::world(scene).towers[1]);
    EXPECT_TRUE(SceneDoor::world(scene).towers[1]->IsHero);
    // Not an exact figure, since the entry may lift the starting 100 to cover the hero's cost.
    EXPECT_GE(SceneDoor::world(scene).currency, 100);
    scene.OnExit();
}

// The profile's photosensitive choice reaches the UI's reduced motion when
// the scene takes the manager.
TEST_F(ShellParts, SaveManagerSetsReducedMotion) {
    // True and then false, so both directions are seen. ReducedMotion takes no scene and outlives
    // this one, and ending on false leaves it off for the tests that follow.
    for (bool on : {true, false}) {
        saves.photosensitive = on;
        scene.SetSaveManager(&saves);
        EXPECT_EQ(ui::ReducedMotion(), on);
    }
}

// Pre-placed partners stand in their synergy from the start, and that
// synergy does not meet the challenge's synergy objective.
TEST_F(ShellParts, PrePlacedTowersFormTheirSynergies) {
    scene.SetMode(ModeChallenge);
    scene.SetLevel(1);
    data::ChallengeDef def;
    def.ID = "test";
    def.StartCurrency = 100;
    def.StartLives = 5;
    // The two stand 80 apart, close enough for their synergy. Moving them could part the pair and
    // make the damage check fail.
    def.PrePlaced = {{.TowerID = "rapid", .X = 600, .Y = 400}, {.TowerID = "slowing", .X = 680, .Y = 400}};
    def.Objectives = {{.Type = data::ObjectiveType::ObjectiveActivateSynergy, .Label = "Form a synergy", .Param = ""}};
    SceneDoor::modes(scene).challenge.def = def;
    scene.OnEnter();
    ASSERT_EQ(SceneDoor::world(scene).towers.size(), 2u);
    EXPECT_GT(SceneDoor::world(scene).towers[0]->SynergyDamageMult, 1);
    // The objective is about what the player forms. If the entry's own synergies raised this flag,
    // the challenge would be met before the first move.
    EXPECT_FALSE(SceneDoor::modes(scene).challenge.synergyActive);
    scene.OnExit();
}

// Wins the campaign's level 75 and checks the closing quote, its split into words and their
// release.
TEST_F(ShellParts, LastLevelVictoryQuote) {
    scene.SetMode(ModeCampaign);
    scene.SetLevel(75);
    scene.SetForcedSeed(75);
    scene.OnEnter();
    // Without waves there is nothing left to fight, so the level runs to its victory. The loop is
    // bounded at 400 steps so that a level that never ends fails the assertion and does not hang.
    SceneDoor::waves(scene).waves.clear();
    for (int i = 0; i < 400 && scene.State() < StateVictory; ++i) scene.Update();
    ASSERT_EQ(scene.State(), StateVictory);
    std::string_view text = data::Victory75().Text;
    // The quote is the last paragraph. rfind finds the final blank line and cut + 2 skips its two
    // newlines; a text without one is taken whole.
    size_t cut = text.rfind("\n\n");
    const std::string& quote = SceneDoor::endOfLevelRun(scene).victoryQuote;
    EXPECT_EQ(quote, cut == std::string_view::npos ? text : text.substr(cut + 2));
    // Its words come with it: every word, no white space in any, joined they give the quote's letters.
    const std::vector<std::string>& words = SceneDoor::endOfLevelRun(scene).victoryQuoteWords;
    ASSERT_GT(words.size(), 1u);
    std::string joined, letters;
    for (const std::string& w : words) {
        EXPECT_FALSE(w.empty());
        EXPECT_EQ(w.find_first_of(" \t\n"), std::string::npos) << w;
        joined += w;
    }
    // Compared without white space, because the split throws away which kind and how much of it
    // stood between the words.
    for (char c : quote)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') letters += c;
    EXPECT_EQ(joined, letters);
    EXPECT_NE(std::find(saves.seen.begin(), saves.seen.end(), "victory_75"), saves.seen.end());
    scene.OnExit();
    EXPECT_TRUE(SceneDoor::endOfLevelRun(scene).victoryQuote.empty());
    EXPECT_TRUE(words.empty());
}

TEST_F(ShellParts, ConsoleStartWave) {
    SceneDoor::dev(scene).devStartWave = 12;
    scene.SetMode(ModeCampaign);  // ignored in the campaign, and cleared
    scene.SetLevel(1);
    scene.OnEnter();
    EXPECT_EQ(SceneDoor::waves(scene).waveMgr.WaveNumber, 0);
    // Cleared even though the campaign ignored it; a value left standing would move the start of a
    // later endless run.
    EXPECT_EQ(SceneDoor::dev(scene).devStartWave, 0);
    SceneDoor::dev(scene).devStartWave = 12;
    scene.SetMode(ModeEndless);
    scene.OnEnter();
    // The counter holds the last wave begun, so asking for wave 12 sets it to 11 and the next one
    // to start is the 12th.
    EXPECT_EQ(SceneDoor::waves(scene).waveMgr.WaveNumber, 11);
    EXPECT_EQ(SceneDoor::world(scene).currency, 999999999);
    EXPECT_EQ(SceneDoor::world(scene).startingLives, 100);
    EXPECT_EQ(SceneDoor::waves(scene).waveMgr.NextWaveTimer, 30);
    scene.OnExit();
}

// The mastery challenge, the exit, the adaptive quality and the escalation
// cards, on a scene.
TEST(Mastery, ChallengeRules) {
    data::Init();
    Scene s;
    SceneDoor::world(s).levelNum = 2;  // "Complete within 90 seconds"
    SceneDoor::endOfLevelRun(s).levelElapsedTime = std::chrono::seconds(90);
    EXPECT_TRUE(checkMasteryChallenge(s));
    // One nanosecond over the limit fails, while exactly 90 s passes: the bound is inclusive and
    // the time is not rounded to seconds.
    SceneDoor::endOfLevelRun(s).levelElapsedTime = std::chrono::seconds(90) + std::chrono::nanoseconds(1);
    EXPECT_FALSE(checkMasteryChallenge(s));

    SceneDoor::world(s).levelNum = 17;  // only pulse, beam and sniper
    // The rule is that nothing outside the allowed types was placed, so an empty set meets it.
    EXPECT_TRUE(checkMasteryChallenge(s));  // nothing placed
    SceneDoor::world(s).match.towerTypes = {"pulse", "sniper"};
    EXPECT_TRUE(checkMasteryChallenge(s));
    SceneDoor::world(s).match.towerTypes.insert("tesla");
    EXPECT_FALSE(checkMasteryChallenge(s));

    // A level number without a challenge answers false and not true.
    SceneDoor::world(s).levelNum = 9999;
    EXPECT_FALSE(checkMasteryChallenge(s));
}

// Save manager that can also flush, counting how often it was asked. The scene reaches the flush
// through the save manager it was given.
class flushingSaves final : public neutralSaveManager, public profileFlusher {
public:
    int flushes = 0;
    bool perf = false;
    bool adaptive = false;
    void FlushNow() override { ++flushes; }
    bool IsAdaptiveQualityEnabled() override { return adaptive; }
    bool IsPerfLoggingEnabled() override { return perf; }
};

using quietConn = memoryConn;

// The exit writes the profile out and normally drops the connection, unless it was told to keep it
// for the next scene.
TEST(SceneExit, FlushesAndKeepsPreservedConnection) {
    data::Init();
    flushingSaves saves;
    saves.perf = true;  // 0 frames must not divide by zero
    quietConn conn;
    Scene s;
    s.SetSaveManager(&saves);
    s.SetMultiplayerConn(&conn, true, 1, 0);
    // Works once: the first exit keeps the connection and lowers the flag, so the second exit lets
    // the connection go.
    SceneDoor::modes(s).mp.preserveConnection = true;
    s.OnExit();
    EXPECT_EQ(saves.flushes, 1);
    EXPECT_EQ(SceneDoor::modes(s).mp.conn, &conn);
    EXPECT_FALSE(SceneDoor::modes(s).mp.preserveConnection);
    s.OnExit();
    EXPECT_EQ(SceneDoor::modes(s).mp.conn, nullptr);
}

// Engine figures for the quality controller. The draw call totals are running sums, as an engine
// keeps them, and not figures for one frame.
class fakeEngine final : public EngineMetrics {
public:
    double fps = 60, tps = 60, gpu = 0;
    bool fullscreen = false;
    double ActualFPS() override { return fps; }
    double ActualTPS() override { return tps; }
    double LastGPUFrameSeconds() override { return gpu; }
    std::pair<uint64_t, uint64_t> DrawCallTotals() override { return totals; }
    bool IsFullscreen() override { return fullscreen; }
    std::pair<uint64_t, uint64_t> totals{0, 0};
};

// Render host that remembers the last tier it was given. It starts at -1 so that a call with tier
// 0 can be told from no call.
class fakeRenderHost final : public AdaptiveRenderController {
public:
    int64_t capacity = 0, tier = -1;
    int64_t AdaptiveRenderCapacity() override { return capacity; }
    void CaptureAdaptiveRenderBaseline() override {}
    void RestoreAdaptiveRenderBaseline() override {}
    void SetAdaptiveRenderTier(int64_t t) override { tier = t; }
};

// Scene with adaptive quality turned on and one enemy on the field. The enemy is declared after
// the scene and so destroyed before it, which is why TearDown empties the list.
struct AdaptiveQuality : ::testing::Test {
    flushingSaves saves;
    fakeEngine engine;
    fakeRenderHost host;
    Scene s;
    Enemy e;
    void SetUp() override {
        saves.adaptive = true;
        s.SetSaveManager(&saves);
        s.SetEngineMetrics(&engine);
        SceneDoor::world(s).enemies.push_back(&e);  // not idle
    }
    void TearDown() override { SceneDoor::world(s).enemies.clear(); }
};

TEST_F(AdaptiveQuality, GpuPressureRisesEveryTwoSeconds) {
    // A GPU time of 1.25 frames at 60 a second, a quarter over the budget, while the frame rate
    // itself still reads 60. Only the GPU figure can raise the pressure here.
    engine.gpu = 1.25 / 60;
    const double step = 1.0 / 60;
    std::vector<int64_t> seen;
    for (int i = 0; i < 60 * 7; ++i) {
        updateAdaptiveQuality(s, step);
        // Only changes are kept, so the list shows the path of the pressure and not 420 equal
        // entries.
        if (seen.empty() || seen.back() != SceneDoor::world(s).perf.adaptivePressure) seen.push_back(SceneDoor::world(s).perf.adaptivePressure);
    }
    EXPECT_EQ(SceneDoor::world(s).perf.adaptiveTarget, 3);
    // The first step already gives 1, and the pressure then rises by one at a time. Seven seconds
    // leave room for a fourth rise, so stopping at 3 shows that the target holds it.
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3}));
}

// A frame's draw calls are the growth of the engine's totals since they last changed.
TEST_F(AdaptiveQuality, DrawCallsAreTheTotalsGrowth) {
    struct row {
        uint64_t calls, batched;
        int64_t frame, batchedFrame;
    };
    // The second row is 150 - 100 = 50 calls and 60 - 40 = 20 batched. In the last row the total
    // has fallen from 150 to 30, so it is taken whole; subtracting unsigned values would wrap to a
    // huge number.
    const row rows[] = {
        {100, 40, 100, 40}, {150, 60, 50, 20}, {150, 60, 50, 20} /* unchanged: kept */, {30, 10, 30, 10} /* restarted */};
    for (const row& r : rows) {
        engine.totals = {r.calls, r.batched};
        updateAdaptiveQuality(s, 1.0 / 60);
        EXPECT_EQ(SceneDoor::world(s).perf.drawCallsThisFrame, r.frame) << r.calls;
        EXPECT_EQ(SceneDoor::world(s).perf.drawCallsBatchedFrame, r.batchedFrame) << r.calls;
    }
}

// Follows one pressure value down to the two things it drives, the host's render tier and the
// scene's own quality level.
TEST_F(AdaptiveQuality, FrameRateReliefAndTiers) {
    engine.fps = 45;
    // Above the target of 3, so the pressure has to fall, and it does so by one step and not
    // straight to the target.
    SceneDoor::world(s).perf.adaptivePressure = 6;
    updateAdaptiveQuality(s, 1.0 / 60);
    EXPECT_EQ(SceneDoor::world(s).perf.adaptiveTarget, 3);
    EXPECT_EQ(SceneDoor::world(s).perf.adaptivePressure, 5);  // c = 5 < 6

    SceneDoor::host(s).renderController = &host;
    // The host can take two steps of the pressure of 5, which leaves 3 for the quality level.
    // Level 3 counts as medium and not yet as reduced.
    host.capacity = 2;
    SceneDoor::world(s).perf.adaptiveHoldTime = 100;  // hold: the pressure stays at 5
    updateAdaptiveQuality(s, 1.0 / 60);
    EXPECT_EQ(SceneDoor::world(s).perf.renderLevel, 2);
    EXPECT_EQ(host.tier, 2);
    EXPECT_EQ(SceneDoor::world(s).perf.qualityLevel, 3);
    EXPECT_TRUE(SceneDoor::world(s).perf.mediumQuality);
    EXPECT_FALSE(SceneDoor::world(s).perf.reducedQuality);
    // The pressure is still held at 5, so the drop of the quality level from 3 to 2 comes from
    // fullscreen alone.
    engine.fullscreen = true;
    updateAdaptiveQuality(s, 1.0 / 60);
    EXPECT_EQ(SceneDoor::world(s).perf.qualityLevel, 2);

    // Turning the setting off does not wait for the slow relief: pressure, quality level and the
    // host's tier are all 0 after a single step, despite the hold time.
    saves.adaptive = false;
    updateAdaptiveQuality(s, 1.0 / 60);
    EXPECT_EQ(SceneDoor::world(s).perf.adaptivePressure, 0);
    EXPECT_EQ(SceneDoor::world(s).perf.qualityLevel, 0);
    EXPECT_EQ(host.tier, 0);
    SceneDoor::host(s).renderController = nullptr;
}

// The readout's enemy count follows the field with the controller on or off.
TEST_F(AdaptiveQuality, TheEnemyCountFollowsTheFieldEitherWay) {
    Enemy more;
    for (const bool on : {true, false}) {
        saves.adaptive = on;
        // Zeroed for each case, so that the count of the case before cannot pass for this one's.
        SceneDoor::world(s).perf.lastEnemyCount = 0;
        SceneDoor::world(s).enemies.push_back(&more);
        updateAdaptiveQuality(s, 1.0 / 60);
        EXPECT_EQ(SceneDoor::world(s).perf.lastEnemyCount, 2) << on;
        // Taken off again, so that the next case starts with the fixture's one enemy and no
        // pointer to the local stays behind.
        SceneDoor::world(s).enemies.pop_back();
    }
}

// Covers the edges of the card draw: one card left, an empty slot, nothing left, and an index
// outside the active cards.
TEST(Escalation, DrawTakePurge) {
    data::Init();
    Scene s;
    const auto& all = data::EscalationModifiers();
    ASSERT_EQ(all.size(), 27u);
    // Takes 26 of the 27 cards, so that the last one is the only one that can be drawn.
    for (size_t i = 0; i + 1 < all.size(); ++i) SceneDoor::modes(s).escalation.active.push_back(&all[i]);
    // A copy of the generator, advanced separately, shows whether the draw used any random
    // numbers.
    Rand before = SceneDoor::world(s).simRNG;
    ASSERT_TRUE(s.generateEscalationChoices());
    EXPECT_EQ(SceneDoor::modes(s).escalation.choices[0], &all.back());
    // Slots that cannot be filled are null, so code that reads the choices has to check them.
    EXPECT_EQ(SceneDoor::modes(s).escalation.choices[1], nullptr);
    EXPECT_EQ(SceneDoor::world(s).simRNG.Int63(), before.Int63());  // a one-card shuffle draws nothing
    const auto take = [](Scene& in, int64_t i) {
        // Raised before each attempt, since a successful pick closes the picker.
        SceneDoor::modes(in).escalation.picking = true;
        return bool(applyRecordedCommand(in, indexCommand(commandKind::escalationPick, i)));
    };
    EXPECT_FALSE(take(s, 1));  // empty slot: nothing
    EXPECT_EQ(SceneDoor::modes(s).escalation.active.size(), 26u);
    EXPECT_TRUE(take(s, 0));
    // All 27 cards are active now, so there is nothing to offer and the answer is false.
    EXPECT_FALSE(s.generateEscalationChoices());

    // Lives granted by a card stay when it is purged.
    Scene t;
    const data::EscalationModifier* tough = nullptr;
    for (const auto& m : all) {
        if (m.Name == "Tough Skin") tough = &m;
    }
    ASSERT_NE(tough, nullptr);
    SceneDoor::modes(t).escalation.choices[0] = tough;
    SceneDoor::world(t).lives = 10;
    EXPECT_TRUE(take(t, 0));
    EXPECT_EQ(SceneDoor::world(t).lives, 10 + tough->BonusLives);
    const auto purge = [&](int64_t i) {
        SceneDoor::modes(t).escalation.picking = true;
        return bool(applyRecordedCommand(t, indexCommand(commandKind::escalationPurge, i)));
    };
    EXPECT_FALSE(purge(5));  // out of range: nothing
    EXPECT_EQ(SceneDoor::modes(t).escalation.active.size(), 1u);
    EXPECT_TRUE(purge(0));
    EXPECT_TRUE(SceneDoor::modes(t).escalation.active.empty());
    // Purging removes the card and its modifiers but takes no lives back; the bonus is a one-time
    // gift and not a modifier.
    EXPECT_EQ(SceneDoor::world(t).lives, 10 + tough->BonusLives);
}

// The purge is a player's command like the pick: every maker's purge acts
// alike, and one outside the active cards is refused and leaves the pick open.
TEST(Escalation, PurgeIsACommand) {
    data::Init();
    const auto& all = data::EscalationModifiers();
    // The same steps go through both entrances, the replay's and the live player's, and have to
    // end alike; otherwise a recorded match would play back differently.
    for (bool recorded : {false, true}) {
        SCOPED_TRACE(recorded);
        Scene s;
        escalationState& e = SceneDoor::modes(s).escalation;
        e.active = {&all[0], &all[1]};
        e.picking = true;
        auto purge = [&](int64_t i) {
            const encounterCommand c = indexCommand(commandKind::escalationPurge, i);
            return recorded ? applyRecordedCommand(s, c) : submitCommand(s, c, playerClick);
        };
        // With two active cards the valid indices are 0 and 1, so 2 is the first one outside.
        EXPECT_FALSE(purge(2));
        EXPECT_EQ(e.active.size(), 2u);
        EXPECT_TRUE(e.picking);
        EXPECT_TRUE(purge(1));
        ASSERT_EQ(e.active.size(), 1u);
        // The card at the given index was removed and the other one kept its place.
        EXPECT_EQ(e.active[0], &all[0]);
        EXPECT_FALSE(e.picking);
    }
}

// Modifiers are joined by multiplying, 1.25 * 2.0 = 2.5, and a factor no card sets stays at 1.0.
// Weights are added, -1 + -2 = -3, so the sum can go below zero. The score is copied from the
// world.
TEST(Escalation, Recalc) {
    data::EscalationModifier a, b;
    a.EnemySpeedMult = 1.25;
    a.Weight = -1;
    b.EnemySpeedMult = 2.0;
    b.Weight = -2;
    Scene s;
    SceneDoor::world(s).score = 4242;
    SceneDoor::modes(s).escalation.active = {&a, &b};
    s.recalcEscalationMods();
    EXPECT_DOUBLE_EQ(SceneDoor::world(s).rules.mods.EnemySpeedMult, 2.5);
    EXPECT_EQ(SceneDoor::world(s).rules.mods.TowerFireRateMult, 1.0);
    EXPECT_EQ(SceneDoor::modes(s).escalation.multiplier, -3);
    EXPECT_EQ(SceneDoor::modes(s).escalation.score, 4242);
}

// The tutorial challenge's opening line stands after the entry: ARIA's own
// resets at the guided start come first, so they no longer wipe it.
TEST(EncounterEntry, TheTutorialChallengeOpensWithItsTransmission) {
    headlessEncounter enc;
    ariaTransmissions channel{enc.scene};
    enc.scene.SetAriaOverlay(&channel);
    // Entered twice, with an exit between, so that the line is also seen to open after a release.
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry);
        enc.scene.SetMode(ModeChallenge);
        enc.scene.SetLevel(1);
        enc.scene.SetChallenge("c3a");
        enc.scene.OnEnter();
        const ariaState& a = SceneDoor::ariaRun(enc.scene).aria;
        EXPECT_TRUE(a.overlayActive);
        EXPECT_EQ(a.overlayID, "challenge_intro");
        EXPECT_FALSE(SceneDoor::world(enc.scene).towers.empty()) << "the challenge placed its towers";
        enc.scene.OnExit();
    }
    // The channel is declared after the encounter and destroyed before it, so the scene has to let
    // go of it here.
    enc.scene.SetAriaOverlay(nullptr);
}

// What the release ends: the evolution paths, the Reprise tower set, the
// escalation's completion, every tower record, the music's reading and the
// playback's records, none of which the next entry may find.
TEST(EncounterRelease, EndsWhatTheEncounterHeld) {
    // Each record is given a value that differs from its empty state first, so every check after
    // the release shows a real reset.
    headlessEncounter enc;
    SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
    enc.enterCampaign(8, 3, 1, 1);
    Scene& s = enc.scene;
    World& w = SceneDoor::world(s);
    synergyState& syn = w.towerSide.synergy;
    syn.activePathIDs.push_back("old_path");
    syn.evolutionRows.assign(4, true);
    syn.anyEvolutionPath = true;
    sceneRepriseState& rp = SceneDoor::repriseRun(s);
    rp.repriseTowerSet.prepare(8);
    ASSERT_TRUE(rp.repriseTowerSet.put(5, nullptr));
    SceneDoor::modes(s).escalation.completed = true;
    ASSERT_FALSE(w.towerArena.empty());
    // The release has to go over the whole arena and not only the towers on the field. The
    // reference is read again after the release, so the arena keeps its storage through it.
    Tower& idle = w.towerArena.back();  // past the records in use
    idle.ID = 77, idle.Level = 3, idle.TotalKills = 9, idle.CoolDown = 2;
    musicReactive& music = SceneDoor::presentation(s).musicReact;
    music.frame = 40, music.state.BassEnergy = 0.7, music.beatThisTick = true;
    sceneReplayState& replay = SceneDoor::replayRun(s);
    replay.replayActions.resize(3);
    replay.replayNextIdx = 2;
    replay.replayHeader.emplace();
    replay.replaySummary.emplace();
    replay.replaySpeed = 4;

    // Called directly and not through OnExit, so that the rest of the exit cannot do the work in
    // its place.
    s.releaseEncounterState();
    EXPECT_TRUE(syn.activePathIDs.empty());
    // empty() alone would also hold for a cleared list; a capacity of 0 shows that the storage was
    // given back.
    EXPECT_EQ(syn.activePathIDs.capacity(), 0u) << "dropped";
    EXPECT_TRUE(syn.evolutionRows.empty());
    EXPECT_FALSE(syn.anyEvolutionPath);
    EXPECT_FALSE(rp.repriseTowerSet.prepared()) << "dropped";
    EXPECT_FALSE(SceneDoor::modes(s).escalation.completed);
    EXPECT_EQ(idle.ID, 0u);
    EXPECT_EQ(idle.Level, 0);
    EXPECT_EQ(idle.TotalKills, 0);
    EXPECT_EQ(idle.CoolDown, 0);
    EXPECT_EQ(music.frame, 0u);
    EXPECT_EQ(music.state.BassEnergy, 0);
    EXPECT_FALSE(music.beatThisTick);
    EXPECT_FALSE(music.Driven());
    EXPECT_TRUE(replay.replayActions.empty());
    EXPECT_EQ(replay.replayNextIdx, 0);
    EXPECT_FALSE(replay.replayHeader.has_value());
    EXPECT_FALSE(replay.replaySummary.has_value());
    EXPECT_EQ(replay.replaySpeed, 0);

    // Entered again, the level builds its own.
    enc.enterCampaign(8, 3, 1, 1);
    EXPECT_EQ(SceneDoor::replay(s).header(), nullptr);
    // Prepared again by the entry, since the release dropped it altogether.
    EXPECT_TRUE(rp.repriseTowerSet.prepared());
}

// The threat roster's lists hold one entry per enemy definition at most:
// each entry sizes them to the definitions it knows, again after a release.
TEST(EncounterEntry, TheThreatListsAreSizedToTheEnemyDefinitions) {
    headlessEncounter enc;
    SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
    // A reference kept across both entries, so the second round reads the same lists after a
    // release.
    const threatRosterState& r = SceneDoor::world(enc.scene).enemySide.roster;
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry);
        enc.enterCampaign(1, 1, 1, 1);
        const size_t n = data::EnemyDefs().size();
        // Compared for equality: room for more would be waste, and room for fewer would make the
        // list grow during a fight.
        EXPECT_EQ(r.threatSeen.capacity(), n);
        EXPECT_EQ(r.threatIDs.capacity(), n);
        EXPECT_EQ(r.activeThreatIcons.capacity(), n);
        EXPECT_EQ(r.currentWaveComp.capacity(), n);
        EXPECT_EQ(r.currentWaveMap.capacity(), n);
        enc.scene.OnExit();
    }
}

// The entry's memory reading is kept in the counters beside its baseline.
TEST(EncounterEntry, TheMemoryReadingReachesTheCounters) {
    headlessEncounter enc;
    // Emptied first, so that a figure found after the entry was written by the entry.
    SceneDoor::world(enc.scene).perf.memStats = {};
    enc.enterCampaign(1, 1, 1, 1);
    const auto& perf = SceneDoor::world(enc.scene).perf;
    // The address sanitizer's allocator keeps its own books: glibc's
    // mallinfo2 reads zero under it.
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_GT(perf.memStats.heapGoal, 0u);
#endif
    EXPECT_EQ(perf.lastGCCount, uint32_t(perf.memStats.numGC));
}

// The unlocked tower lists are emptied at the release with their room kept:
// the next entry fills them in the same storage.
TEST(EncounterRelease, TheUnlockedTowerListsKeepTheirRoom) {
    headlessEncounter enc;
    SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
    enc.enterCampaign(1, 1, 1, 1);
    selectionState& sel = SceneDoor::inputRun(enc.scene).sel;
    sel.cachedUnlocked.assign({"pulse", "beam"});
    sel.unlockedTowerSourceScratch.assign(2, "pulse");
    // Taken after the lists are filled, since filling may move their storage. Equal addresses
    // later show that the same storage is used, which a capacity check alone could not.
    const auto* unlocked = sel.cachedUnlocked.data();
    const auto* sources = sel.unlockedTowerSourceScratch.data();
    enc.scene.OnExit();
    EXPECT_TRUE(sel.cachedUnlocked.empty());
    EXPECT_TRUE(sel.unlockedTowerSourceScratch.empty());
    EXPECT_EQ(sel.cachedUnlocked.data(), unlocked);
    EXPECT_EQ(sel.unlockedTowerSourceScratch.data(), sources);
    enc.enterCampaign(1, 1, 1, 1);
    // The address also has to survive the entry, which clears and fills the lists again.
    EXPECT_EQ(sel.cachedUnlocked.data(), unlocked);
    EXPECT_EQ(sel.unlockedTowerSourceScratch.data(), sources);
}

// The release asks the host to let its encounter presentation go: the HUD
// text caches and the spotlight are the host's.
TEST(EncounterRelease, TheHostLetsItsPresentationGo) {
    // Counts the release calls and ignores the preparation.
    struct countingHost final : RenderCapacityPreparer {
        int released = 0;
        void PrepareRenderCapacity(const EncounterCapacityPlan&) override {}
        void ReleaseEncounterPresentation() override { ++released; }
    } host;
    headlessEncounter enc;
    enc.scene.SetRenderCapacityPreparer(&host);
    enc.enterCampaign(1, 1, 1, 1);
    // The entry releases too, so the exit is measured as one more than this number and not as
    // exactly one.
    const int atEntry = host.released;
    EXPECT_GE(atEntry, 1) << "the entry's own release";
    enc.scene.OnExit();
    EXPECT_EQ(host.released, atEntry + 1);
    enc.scene.SetRenderCapacityPreparer(nullptr);
}

// A networked entry makes both frame buffers, the compressed and the decoded;
// the release ends the link's loss, its full sync and redial with the match.
TEST(EncounterRelease, TheLinksRecoveryEndsWithTheMatch) {
    headlessEncounter enc;
    memoryConn hostConn{true}, guestConn{false};
    // Links the two ends, so the scene as host has a peer during the entry.
    memoryConn::link(hostConn, guestConn);
    enc.scene.SetMultiplayerConn(&hostConn, true, 5, 0);
    SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
    enc.scene.SetMode(ModeCoop);
    enc.scene.SetLevel(1);
    enc.scene.OnEnter();
    const multiplayerState& mp = SceneDoor::modes(enc.scene).mp;
    ASSERT_NE(mp.session, nullptr);
    // The session object outlives releaseEncounterState, so this reference is still good for the
    // checks after it; only its contents are reset.
    netSession& ns = *mp.session;
    EXPECT_GE(ns.sendBytes.size(), multiplayer::MaxCompressedFrameBytes);
    EXPECT_GE(ns.frameBytes.size(), multiplayer::MaxFrameBytes);

    (void)ns.hostRecovery.Update(true, false, multiplayer::match::RecoveryClock::now());
    ns.guestRecovery.FailClosed();
    // Not the default, so that the return to StatePlaying can be seen.
    ns.preDisconnectState = StatePaused;
    ASSERT_TRUE(ns.hostRecovery.ClientDisconnected());
    ASSERT_TRUE(linkStatusOf(mp).clientDisconnected);
    enc.scene.releaseEncounterState();
    EXPECT_FALSE(ns.hostRecovery.Recovering());
    EXPECT_FALSE(ns.hostRecovery.FullSyncPending());
    EXPECT_FALSE(ns.guestRecovery.Recovering());
    EXPECT_EQ(ns.preDisconnectState, StatePlaying);
    EXPECT_FALSE(linkStatusOf(mp).clientDisconnected);
    // The connections are declared after the encounter and destroyed before it, so the scene must
    // not keep the pointer.
    enc.scene.SetMultiplayerConn(nullptr, false, 0, 0);
}

// The host's mirrored visual events and the frames' definition tables are
// dropped with the match and made again by the next networked entry, a
// guest's as a host's.
TEST(EncounterRelease, TheMirroredVisualEventsGoWithTheMatch) {
    headlessEncounter enc;
    memoryConn hostConn{true}, guestConn{false};
    memoryConn::link(hostConn, guestConn);
    SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
    const auto& mirrored = SceneDoor::world(enc.scene).towerSide.mirrored;
    // Four rounds alternate between host and guest, so each role is also entered after the other
    // one's release.
    for (int entry = 0; entry < 4; ++entry) {
        SCOPED_TRACE(entry);
        const bool host = entry % 2 == 0;
        enc.scene.SetMultiplayerConn(host ? &hostConn : &guestConn, host, 5, host ? 0 : 1);
        enc.scene.SetMode(ModeCoop);
        enc.scene.SetLevel(1);
        enc.scene.OnEnter();
        // The guest's rounds must reach this size as well, and every round starts from the
        // capacity of 0 left by the one before.
        EXPECT_GE(mirrored.capacity(), 200u);
        const netSession& ns = *SceneDoor::modes(enc.scene).mp.session;
        EXPECT_FALSE(ns.enemyDefs.Defs.empty());
        EXPECT_FALSE(ns.towerDefs.Defs.empty());
        EXPECT_GE(ns.soundEvents.capacity(), 60u);
        EXPECT_GE(ns.damageEvents.capacity(), 150u);
        enc.scene.releaseEncounterState();
        EXPECT_EQ(mirrored.capacity(), 0u);
        EXPECT_TRUE(ns.enemyDefs.Defs.empty());
        EXPECT_TRUE(ns.towerDefs.Defs.empty());
        // Detached at the end of each round, so the next one starts without a connection and the
        // last leaves no pointer to the locals.
        enc.scene.SetMultiplayerConn(nullptr, false, 0, 0);
    }
}

}  // namespace
}  // namespace hw::gameplay
