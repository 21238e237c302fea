/*
 * Plays real scenes with neutral hosts and checks what placing, selling, upgrading and
 * reconfiguring towers does to the world around them. The fixtures load the game data, enter a
 * level with a fixed seed, and then place towers directly, through the player's path or through
 * the command queue. SceneDoor opens the scene's inner state to the checks. Other tests play long
 * stretches of level 1 to compare outcomes across worker counts or to count allocations. The later
 * ones check which profile or run supplies a tower's skills and mode.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/data/difficulty.hpp"
#include "internal/data/skills.hpp"
#include "internal/scenes/gameplay/parts/command_queue.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/host/neutral.hpp"
#include "internal/scenes/gameplay/rogue/rig_test.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/loadout_profile_test.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"

namespace hw::gameplay {
namespace {

// A profile whose heroes have all reached level 4.
class veteranHeroSaves final : public neutralSaveManager {
public:
    int64_t GetHeroLevel(std::string_view) override { return 4; }
};

// The scene is handed plain pointers to the three hosts. They are declared before it, so they are
// destroyed after it and stay valid for its whole life.
struct TowerHooks : ::testing::Test {
    neutralAudio audio;
    veteranHeroSaves saves;
    neutralSceneSetter host;
    Scene scene;

    // The data tables are loaded first, because entering a level and looking up towers depend on
    // them.
    void SetUp() override {
        data::Init();
        scene.SetAudio(&audio);
        scene.SetSaveManager(&saves);
        scene.SetSceneSetter(&host);
        setWorkerCount(SceneDoor::world(scene), 1);
    }
    // Workers are stopped while the scene still exists, since its members are destroyed only after
    // this.
    void TearDown() override { stopTowerWorkers(SceneDoor::world(scene)); }

    void enterCampaign() {
        scene.SetMode(ModeCampaign);
        scene.SetLevel(1);
        scene.SetForcedSeed(5);
        scene.OnEnter();
    }
    // An unknown id gives null, which the callers assert on, so a missing definition fails the
    // test and does not crash it.
    Tower* place(std::string_view id, double x = 670, double y = 400) {
        const data::TowerDef* d = data::GetTower(id);
        return d == nullptr ? nullptr : placeTowerCore(scene, d, d->Cost, x, y);
    }
};

TEST_F(TowerHooks, PlacedHeroIsSetUpAndDeployed) {
    struct heroCase {
        std::string_view id;
        double pulseDmg;
        int64_t chain;
        bool frostMap;
    };
    // A chain of -1 means the chain count is not checked for that hero. Only the overture row
    // names one, 2, and it must show up both in the live count and in the skill count.
    const heroCase cases[] = {
        {"hero_crescendo", 15, -1, false},
        {"hero_overture", 0, 2, false},
        {"hero_adagio", 0, -1, true},
        {"hero_staccato", 0, -1, false},
    };
    for (const heroCase& c : cases) {
        // Each hero gets a newly entered level, so the heroTower check cannot be met by the hero
        // of the round before.
        enterCampaign();
        Tower* t = place(c.id);
        ASSERT_NE(t, nullptr) << c.id;
        EXPECT_TRUE(t->IsHero) << c.id;
        EXPECT_EQ(t->HeroLevel, 4) << c.id;
        EXPECT_EQ(SceneDoor::world(scene).heroTower, t) << c.id;
        EXPECT_EQ(t->HeroPulseDmg, c.pulseDmg) << c.id;
        EXPECT_EQ(t->HeroPulseTimer, 0) << c.id;
        EXPECT_EQ(t->HeroPulseCount, 0) << c.id;
        if (c.chain >= 0) {
            EXPECT_EQ(t->ChainCount, c.chain) << c.id;
            EXPECT_EQ(t->SkillChainCount, c.chain) << c.id;
        }
        EXPECT_EQ(t->HeroFrostStacks != nullptr, c.frostMap) << c.id;
        if (c.frostMap) {
            // The tower only points at the stacks. The world side owns them, so both pointers must
            // be the same.
            EXPECT_EQ(t->HeroFrostStacks, SceneDoor::world(scene).towerSide.heroFrostStacks.get());
        }
        scene.OnExit();
    }
}

// The pulse is placed after the hero, so this would catch a placement that overwrites heroTower
// for every tower.
TEST_F(TowerHooks, OrdinaryTowerLeavesTheHeroAlone) {
    enterCampaign();
    Tower* hero = place("hero_crescendo");
    Tower* t = place("pulse", 420, 440);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->IsHero);
    EXPECT_EQ(t->HeroPulseDmg, 0);
    EXPECT_EQ(SceneDoor::world(scene).heroTower, hero);
}

TEST_F(TowerHooks, ChallengeRecordsPlacedTypesOnly) {
    scene.SetMode(ModeChallenge);
    scene.SetLevel(2);
    scene.SetChallenge("c3a");
    ASSERT_TRUE(SceneDoor::modes(scene).challenge.def.has_value());
    scene.SetForcedSeed(3);
    scene.OnEnter();
    // Pre-placed towers are not the player's.
    EXPECT_TRUE(SceneDoor::modes(scene).challenge.placedTowers.empty());
    ASSERT_NE(place("splash", 900, 300), nullptr);
    // The count shows that the type was recorded and the size shows that nothing else was, the
    // level's own towers included.
    EXPECT_EQ(SceneDoor::modes(scene).challenge.placedTowers.count("splash"), 1u);
    EXPECT_EQ(SceneDoor::modes(scene).challenge.placedTowers.size(), 1u);
    scene.OnExit();

    // Outside the challenge nothing is recorded.
    enterCampaign();
    ASSERT_NE(place("splash"), nullptr);
    EXPECT_TRUE(SceneDoor::modes(scene).challenge.placedTowers.empty());
}

// A placement the tick applies tells the challenge at the tick's end, in turn
// with the tick's other events.
TEST_F(TowerHooks, ChallengeHearsOfATickPlacementWhenTheTickSettles) {
    scene.SetMode(ModeChallenge);
    scene.SetLevel(2);
    scene.SetChallenge("c3a");
    scene.SetForcedSeed(3);
    scene.OnEnter();
    // Ample currency keeps the price from deciding whether the queued placement goes through.
    SceneDoor::world(scene).currency = 5000;
    encounterCommand c{commandKind::place};
    c.towerType = "splash", c.x = 900, c.y = 300;
    // Posting only queues the command. The tower is placed by the Update that follows, and the
    // challenge must know of it by the time that call returns.
    SceneDoor::shell(scene).pendingCommands.post({c, commandOrigin::trusted});
    ASSERT_TRUE(scene.Update());
    EXPECT_EQ(SceneDoor::modes(scene).challenge.placedTowers.count("splash"), 1u);
    scene.OnExit();
}

// The same sale runs in both modes. The statistics must outlive the tower either way, while the
// sold flag may be raised only in the challenge.
TEST_F(TowerHooks, SaleKeepsTheTowersFiguresAndTellsTheChallenge) {
    struct saleCase {
        GameMode mode;
        bool soldFlag;
    };
    const saleCase cases[] = {{ModeCampaign, false}, {ModeChallenge, true}};
    for (const saleCase& c : cases) {
        scene.SetMode(c.mode);
        scene.SetLevel(c.mode == ModeChallenge ? 2 : 1);
        if (c.mode == ModeChallenge) scene.SetChallenge("c3a");
        scene.SetForcedSeed(3);
        scene.OnEnter();
        Tower* t = place("pulse", 900, 300);
        ASSERT_NE(t, nullptr);
        // Set by hand, so the end screen's record can be compared with known figures without any
        // fighting.
        t->TotalDamage = 123;
        t->TotalKills = 4;
        // The challenge level brings towers of its own, so the check is for one fewer than before
        // and not for an empty field.
        size_t standing = SceneDoor::world(scene).towers.size();
        sellTower(scene, t);
        EXPECT_EQ(SceneDoor::world(scene).towers.size(), standing - 1) << int(c.mode);
        ASSERT_EQ(SceneDoor::endOfLevelRun(scene).endScreen.soldTowerSources.size(), 1u) << int(c.mode);
        const towerStatsSource* st = SceneDoor::endOfLevelRun(scene).endScreen.soldTowerSources[0];
        EXPECT_EQ(st->InstanceID, t->ID);
        EXPECT_EQ(st->TotalDamage, 123);
        EXPECT_EQ(st->TotalKills, 4);
        EXPECT_EQ(SceneDoor::endOfLevelRun(scene).endScreen.soldTowerCounts["pulse"], 1);
        EXPECT_EQ(SceneDoor::modes(scene).challenge.soldTower, c.soldFlag) << int(c.mode);
        scene.OnExit();
    }
}

// Level 1 with an overture launching and chaining orbitals, then with an
// adagio freezing, allocates nothing once the encounter is frozen.
TEST(Heroes, LevelOneHeroTicksAllocateNothing) {
    for (std::string_view hero : {"hero_overture", "hero_adagio"}) {
        headlessEncounter enc;
        enc.saves.selectedHero = std::string(hero);
        enc.enterCampaign(1, 7, 1, 1);
        Scene& s = enc.scene;
        // An empty optional means the placement was accepted; a value would mean it was refused.
        ASSERT_EQ(placeTowerForPlayer(s, data::GetTower(hero), 670, 400), std::nullopt) << hero;
        // At level 20 four stacks freeze: level 1's grunts often die at their fourth hit.
        if (hero == "hero_adagio") SceneDoor::world(s).heroTower->HeroLevel = 20;
        // Adds up stunned enemies tick by tick over both loops: three enemies stunned for ten
        // ticks count as 30. Only whether it is above zero matters.
        size_t frozenBefore = 0;
        for (int i = 0; i < 1200; ++i) {  // into the waves
            ASSERT_TRUE(s.Update());
            for (const Enemy* e : SceneDoor::world(s).enemies) frozenBefore += e->StunTimer > 0;
        }
        Tower* h = SceneDoor::world(s).heroTower;
        ASSERT_NE(h, nullptr);
        int64_t launchesBefore = h->HeroLaunchCount;
        // Counting starts after 1200 ticks of play, so allocations made while the encounter warms
        // up are left out.
        hw::testing::AllocationCounter count;
        for (int i = 0; i < 600; ++i) {
            (void)s.Update();
            for (const Enemy* e : SceneDoor::world(s).enemies) frozenBefore += e->StunTimer > 0;
        }
        EXPECT_EQ(count.Count(), 0u) << hero;
        // These two checks show that the hero was really at work. Without them, an idle hero would
        // pass the allocation test too.
        if (hero == "hero_overture") { EXPECT_GT(h->HeroLaunchCount, launchesBefore); }
        if (hero == "hero_adagio") { EXPECT_GT(frozenBefore, 0u); }
    }
}

// A sale removes its tower through the shell, and the early send waits for
// the shell's tick: those tests play a headless encounter.
struct TowerCommands : ::testing::Test {
    std::unique_ptr<headlessEncounter> enc;
    const data::TowerDef* pulse = nullptr;

    void SetUp() override {
        data::Init();
        pulse = data::GetTower("pulse");
        ASSERT_NE(pulse, nullptr);
    }
    // Builds a fresh encounter and drops the previous one, so a Scene reference from an earlier
    // call must not be used after a new call.
    Scene& shell() {
        enc = std::make_unique<headlessEncounter>();
        enc->enterCampaign(1, 7, int64_t(data::DifficultyTier::Normal), 1);
        return enc->scene;
    }
};

// The tower is placed at a price of 0, yet the refund is worked out from the definition's cost. It
// follows the price list and not what was paid.
TEST_F(TowerCommands, SellRefundsBaseAndBoughtLevels) {
    Scene& s = shell();
    World& w = SceneDoor::world(s);
    Tower* t = placeTowerCore(s, pulse, 0, 670, 400);
    ASSERT_NE(t, nullptr);
    double m = w.match.masteryPerks.SellRefundMult;
    EXPECT_EQ(towerSellValue(w, t), int64_t(double(pulse->Cost) * m));
    Upgrade(*t, w.worldScale);
    Upgrade(*t, w.worldScale);
    // Each part is cut to a whole number before the sum. At a multiplier of 0.5, costs of 55 and
    // 35 give 27 + 17 = 44, while halving their total of 90 would give 45.
    int64_t want = int64_t(double(pulse->Cost) * m) + int64_t(double(pulse->UpgradeCost[0]) * m) +
                   int64_t(double(pulse->UpgradeCost[1]) * m);
    EXPECT_EQ(towerSellValue(w, t), want);
    EXPECT_EQ(towerSellValue(w, nullptr), 0);

    int64_t before = w.currency;
    // The newest tower is also the undo target. The sale has to clear that pointer, or an undo
    // would reach for a tower that has left the field.
    ASSERT_EQ(w.towerSide.undo.tower, t);
    sellTower(s, t);
    EXPECT_EQ(w.currency, before + want);
    EXPECT_TRUE(w.towers.empty());
    EXPECT_EQ(w.towerSide.undo.tower, nullptr);
    sellTower(s, nullptr);  // ignored
    EXPECT_EQ(w.currency, before + want);
    sellTower(s, t);  // no longer on the field: never refunded twice
    EXPECT_EQ(w.currency, before + want);
}

TEST_F(TowerCommands, EarlyWavePaysTheBonusOnce) {
    Scene& s = shell();
    World& w = SceneDoor::world(s);
    EXPECT_EQ(SceneDoor::waves(s).waveMgr.WaveNumber, 0);
    ASSERT_TRUE(s.Update().has_value());
    // Read before the send, because sending the wave sets the bonus back to 0.
    int64_t bonus = SceneDoor::waves(s).waveMgr.earlyBonus;
    int64_t before = w.currency;
    ASSERT_TRUE(sendNextWaveEarly(w, SceneDoor::waves(s)));
    EXPECT_EQ(SceneDoor::waves(s).waveMgr.WaveNumber, 1);
    // A negative bonus is expected to pay nothing and not to take currency away.
    EXPECT_EQ(w.currency, before + std::max<int64_t>(bonus, 0));
    EXPECT_EQ(SceneDoor::waves(s).waveMgr.earlyBonus, 0);
}

// Removing a tower, the custom level's rules, a hero's deployment and whole
// levels, on level 1 with a profile that hands out loadouts.
class profileSaves final : public neutralSaveManager, public fixedLoadouts {};

// Holds no test state of its own kind, so it serves both as a base of a fixture and as a plain
// local object when one test needs several separate worlds.
struct placementWorld {
    neutralAudio audio;
    profileSaves saves;
    neutralSceneSetter host;
    std::optional<Scene> shell;

    placementWorld() { data::Init(); }
    // The scene may never have been created, hence the check. Workers stop here, before the
    // members are destroyed.
    ~placementWorld() {
        if (shell) stopTowerWorkers(SceneDoor::world(*shell));
    }
    Scene& enterScene(int64_t seed, int64_t workers = 1) {
        // The first call creates the scene and later calls enter the level again on the same one.
        Scene& scene = shell ? *shell : shell.emplace();
        scene.SetAudio(&audio);
        scene.SetSaveManager(&saves);
        scene.SetSceneSetter(&host);
        setWorkerCount(SceneDoor::world(scene), workers);
        scene.SetMode(ModeCampaign);
        scene.SetLevel(1);
        scene.SetForcedSeed(seed);
        scene.OnEnter();
        return scene;
    }
    // Needs enterScene to have been called and an id that exists, since neither the scene nor the
    // definition is checked before use.
    Tower* placeOnScene(std::string_view id, double x, double y) {
        const data::TowerDef* d = data::GetTower(id);
        return placeTowerCore(*shell, d, d->Cost, x, y);
    }
};

struct TowerPlacement : ::testing::Test, placementWorld {};

// Level 1 played headless through the whole tick: waves start on their own.
struct LevelRun {
    GameState state;
    int64_t lives;
    uint64_t checksum;
    uint64_t ticks;
};

// Points of level 1 at least 45 units from its route.
constexpr std::array<std::pair<double, double>, 12> levelOneSpots{{{670, 400},
                                                                   {420, 440},
                                                                   {1020, 500},
                                                                   {1370, 500},
                                                                   {670, 330},
                                                                   {670, 560},
                                                                   {1020, 560},
                                                                   {920, 500},
                                                                   {1120, 500},
                                                                   {1600, 480},
                                                                   {1370, 300},
                                                                   {1700, 300}}};

// Plays with seed 11 until the level ends and returns the figures the tests compare. With towers,
// four stand at the start and the remaining eight spots are filled as currency allows. Those
// purchases depend only on the tick and the world's state, so equal runs buy at the same moments.
LevelRun playLevelOne(placementWorld& f, int64_t workers, bool withTowers) {
    Scene& scene = f.enterScene(11, workers);
    size_t next = 0;
    if (withTowers) {
        for (; next < 4; ++next) EXPECT_NE(f.placeOnScene("pulse", levelOneSpots[next].first, levelOneSpots[next].second), nullptr);
    }
    uint64_t ticks = 0;
    // The limit of 72000 ticks keeps a level that never ends from hanging the test. The state
    // returned then is still an unfinished one, so the victory and defeat checks fail.
    for (; ticks < 60 * 60 * 20 && scene.State() < StateVictory; ++ticks) {
        // The kill income buys more towers along the route.
        if (withTowers && ticks % 600 == 0 && SceneDoor::world(scene).currency >= 50 && next < levelOneSpots.size()) {
            // The result is not looked at and the index moves on either way, so a refused spot is
            // not tried again.
            f.placeOnScene("pulse", levelOneSpots[next].first, levelOneSpots[next].second);
            ++next;
        }
        EXPECT_TRUE(scene.Update().has_value());
    }
    return {scene.State(), SceneDoor::world(scene).lives, scene.StateChecksum(), ticks};
}

TEST_F(TowerPlacement, RemovedPrismStopsShapingShots) {
    Scene& scene = enterScene(3);
    Tower* prism = placeOnScene("prism", 1020, 500);
    ASSERT_NE(prism, nullptr);
    ASSERT_EQ(SceneDoor::world(scene).prismTowers.size(), 1u);
    EXPECT_GT(SceneDoor::world(scene).towerSide.prismBoundsMaxX, 0);
    // The prism is the only tower standing, so it is at index 0.
    scene.removeRuntimeTowerAt(0);
    EXPECT_TRUE(SceneDoor::world(scene).prismTowers.empty());
    // With no prism left the bounds must fall back to 0. Old bounds would still describe an area
    // that no prism covers.
    EXPECT_EQ(SceneDoor::world(scene).towerSide.prismBoundsMaxX, 0);
}

TEST_F(TowerPlacement, CustomLevelSkillFilter) {
    Scene& scene = enterScene(3);
    std::vector<data::SkillID> all;
    for (const data::SkillDef* k : data::GetSkillsForTower("pulse")) all.push_back(k->ID);
    // Builds the rules anew on every call, so each change to the custom settings below is seen by
    // the next check.
    const auto filtered = [&] { return filterSkillsForPuzzle(puzzleSkillRulesOf(SceneDoor::modes(scene)), "pulse", all); };
    SceneDoor::modes(scene).custom.maxSkillTier = 2;
    for (const data::SkillID& k : filtered()) EXPECT_LE(data::GetSkillDef(k)->Tier, 2);
    // Without this, a filter that drops nothing would pass if the data held no skill above tier 2.
    EXPECT_LT(filtered().size(), all.size());
    SceneDoor::modes(scene).custom.maxSkillTier = 0;
    EXPECT_TRUE(filtered().empty());
    // An explicit list wins over the tier limit: the limit is still 0 here, which on its own lets
    // nothing through.
    SceneDoor::modes(scene).custom.allowedSkills["pulse"] = {all.back()};
    EXPECT_EQ(filtered(), std::vector<data::SkillID>{all.back()});
    // A limit of -1 together with an empty list means no restriction, so the skills come back
    // complete and in their order.
    SceneDoor::modes(scene).custom.maxSkillTier = -1;
    SceneDoor::modes(scene).custom.allowedSkills.clear();
    EXPECT_EQ(filtered(), all);
}

TEST_F(TowerPlacement, LevelOneIsWonWithTowers) {
    LevelRun r = playLevelOne(*this, 1, true);
    EXPECT_EQ(r.state, StateVictory);
    EXPECT_GT(r.lives, 0);
}

TEST_F(TowerPlacement, LevelOneIsLostWithoutTowers) {
    LevelRun r = playLevelOne(*this, 1, false);
    EXPECT_EQ(r.state, StateDefeat);
    EXPECT_EQ(r.lives, 0);
}

TEST(TowerAcceptance, SameOutcomeOnRepeatAndAnyWorkerCount) {
    std::vector<LevelRun> runs;
    // The second 1 checks that a plain repeat matches. Runs with 2 and 4 workers then have to give
    // the same checksum and tick count as the first.
    for (int64_t w : {1, 1, 2, 4}) {
        // A new world for every run, so nothing left by the one before can influence the result.
        placementWorld f;
        runs.push_back(playLevelOne(f, w, true));
    }
    for (const LevelRun& r : runs) {
        EXPECT_EQ(r.state, StateVictory);
        EXPECT_EQ(r.checksum, runs[0].checksum);
        EXPECT_EQ(r.ticks, runs[0].ticks);
    }
}

TEST_F(TowerPlacement, HeroIsSetUpAndDeployed) {
    Scene& scene = enterScene(3);
    const data::TowerDef* hero = nullptr;
    // The hero is found through the tower order and not by name, so the test does not depend on
    // one particular hero.
    for (const data::TowerID& id : data::TowerOrder())
        if (data::IsHeroTower(id)) hero = data::GetTower(id);
    ASSERT_NE(hero, nullptr);
    Tower* t = placeTowerCore(scene, hero, 0, 670, 400);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->IsHero);
    EXPECT_EQ(SceneDoor::world(scene).heroTower, t);
}

// A profile that keeps the run and also hands out tower skills of its own,
// which a roguelike fight must not use.
struct skilledRunProfile final : neutralSaveManager, rogueRunStore, fixedLoadouts {
    void ClearActiveRogueRun() override {}
    void SaveActiveRogueRun(const save::RogueSaveData&) override {}
};

// The profile and the run can each supply skills for the same tower type. Tests fill in the run's
// side before enterRun, and a figure that comes from the profile then shows up as a failure.
struct rogueRunSkills : rogueEntry {
    skilledRunProfile skilled;
    Scene& s = enc.scene;
    const data::SkillDef* alt = nullptr;     // a pulse firing mode
    const data::SkillDef* damage = nullptr;  // a pulse damage boost

    void SetUp() override {
        // Picks the skills by their properties, so the tests survive renamed IDs. If the data has
        // no fitting skill, the assertions below stop the test.
        for (const data::SkillDef* k : data::GetSkillsForTower("pulse")) {
            if (k->IsAlternateMode && k->ModeDamageMult > 0 && alt == nullptr) alt = k;
            if (!k->IsAlternateMode && k->DamageMult > 1 && damage == nullptr) damage = k;
        }
        ASSERT_NE(alt, nullptr);
        ASSERT_NE(damage, nullptr);
        // The profile offers both skills and selects the mode, so a tower that read the profile
        // would differ from one that reads the run.
        skilled.skills["pulse"] = {damage->ID, alt->ID};
        skilled.active["pulse"] = alt->ModeID;
    }
    void enterRun() {
        rogue::RogueEncounterConfig c = config();
        s.SetSaveManager(&skilled);
        s.SetMode(ModeRoguelike);
        s.SetLevel(1);
        s.SetDifficulty(0);
        s.SetRogueEncounter(c);
        s.SetForcedSeed(5);
        s.OnEnter();
    }
    Tower* placePulse() {
        // No value means success. The new tower is then the last one in the list.
        EXPECT_FALSE(placeTowerForPlayer(s, data::GetTower("pulse"), 700, 450).has_value());
        World& w = SceneDoor::world(s);
        return w.towers.empty() ? nullptr : w.towers.back();
    }
};

TEST_F(rogueRunSkills, PlacedTowerTakesTheRunsSkillsAndMode) {
    run.Skills["pulse"] = {alt->ID};
    run.TowerModes["pulse"] = alt->ModeID;
    enterRun();
    Tower* t = placePulse();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ActiveMode, ParseTowerMode(alt->ModeID).first);
    EXPECT_EQ(t->ModeDamageMult, alt->ModeDamageMult);
    EXPECT_EQ(t->SkillDamageMult, 1);  // the profile's damage boost stays out of the run
    EXPECT_TRUE(t->ManualTargetUnlock);
}

TEST_F(rogueRunSkills, TypeWithoutRunSkillsKeepsItsConstructionValues) {
    enterRun();
    Tower* t = placePulse();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ActiveMode, 0);
    // The profile's boost is above 1, so exactly 1 shows that it was not used as a fallback.
    EXPECT_EQ(t->SkillDamageMult, 1);
    EXPECT_EQ(t->CritMultiplier, 2);
}

TEST_F(rogueRunSkills, ModeSwitchReappliesTheRunsSkills) {
    run.Skills["pulse"] = {alt->ID};
    enterRun();
    Tower* t = placePulse();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ActiveMode, 0);  // the run names no mode for the type
    // Starts the switch by hand with its timer almost spent, so it completes within the few ticks
    // allowed below.
    t->Reconfiguring = true;
    t->ReconfigureTimer = 0.001;
    t->ReconfigureToMode = ParseTowerMode(alt->ModeID).first;
    for (int i = 0; i < 3 && t->Reconfiguring; ++i) ASSERT_TRUE(s.Update().has_value());
    ASSERT_FALSE(t->Reconfiguring);
    EXPECT_EQ(t->ModeDamageMult, alt->ModeDamageMult);
    EXPECT_EQ(t->SkillDamageMult, 1);
}

// Outside a run a mode switch reads the profile's skills as they stand then.
TEST_F(TowerPlacement, ModeSwitchReadsTheProfilesSkillsAtTheSwitch) {
    Scene& s = enterScene(3);
    const data::SkillDef* alt = nullptr;
    for (const data::SkillDef* k : data::GetSkillsForTower("pulse"))
        if (k->IsAlternateMode && k->ModeDamageMult > 0 && k->ModeDamageMult != 1) alt = k;
    ASSERT_NE(alt, nullptr);
    Tower* t = placeOnScene("pulse", 670, 400);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ModeDamageMult, 1);
    saves.skills["pulse"] = {alt->ID};  // learnt after the tower stood
    t->Reconfiguring = true;
    t->ReconfigureTimer = 0.001;
    t->ReconfigureToMode = ParseTowerMode(alt->ModeID).first;
    for (int i = 0; i < 3 && t->Reconfiguring; ++i) ASSERT_TRUE(s.Update().has_value());
    ASSERT_FALSE(t->Reconfiguring);
    EXPECT_EQ(t->ModeDamageMult, alt->ModeDamageMult);
}

// Outside the roguelike too, a tower standing in a boost zone that chains arcs
// each hit to one enemy near the struck one.
struct campaignChain : rogueEntry {
    Scene& s = enc.scene;
    void SetUp() override {
        s.SetSaveManager(&profile);
        s.SetMode(ModeCampaign);
        s.SetLevel(1);
        s.SetForcedSeed(5);
        s.OnEnter();
    }
};

TEST_F(campaignChain, HitsFromAChainingZoneArc) {
    // Static, because the enemies and the zone are given pointers to these definitions, which must
    // outlast the test body. Speed 0 keeps both enemies at their distances.
    static data::EnemyDef still = *data::GetEnemy("basic");
    still.Speed = 0;
    static data::StarUpgradeDef zoneDef;
    zoneDef.Radius = 60;
    zoneDef.BuffDamage = zoneDef.BuffRate = 1;
    World& w = SceneDoor::world(s);
    Tower* t = placeTowerCore(s, data::GetTower("rapid"), 0, 400, 300);
    ASSERT_NE(t, nullptr);
    // So much health that no hit kills, which lets the damage be read from what is left.
    Enemy* struck = spawn(t->Pos.X + 100, t->Pos.Y, 1e6, &still);
    // It stands 140 from the struck enemy but about 172 from the tower (the root of 100² + 140²).
    Enemy* near = spawn(t->Pos.X + 100, t->Pos.Y + 140, 1e6, &still);  // beyond the tower's reach, within the arc's
    // The zone is centred on the tower itself, so the tower is inside it whatever the radius.
    w.ariaBoostZones.push_back({t->Pos, 1e9, &zoneDef, 0, true});
    const double before = struck->HP;
    // Stops at the first tick in which the struck enemy loses health, so both losses come from the
    // same opening damage.
    for (int i = 0; i < 600 && struck->HP == before; ++i) ASSERT_TRUE(s.Update());
    ASSERT_LT(struck->HP, before);
    // The arc carries 0.3 of the damage done to the struck enemy: a loss of 10 there must cost the
    // near one 3.
    EXPECT_NEAR(1e6 - near->HP, 0.3 * (before - struck->HP), 1e-6);
    EXPECT_LT(near->HP, 1e6);
}

}  // namespace
}  // namespace hw::gameplay
