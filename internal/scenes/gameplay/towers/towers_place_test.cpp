#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/data/skills.hpp"
#include "internal/scenes/gameplay/neutral.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/encounter/test_world.hpp"

namespace hw::gameplay {
namespace {

// A profile that answers the tower choices from fixed tables.
class profileSaves final : public neutralSaveManager, public towerLoadoutSource {
public:
    std::map<std::string, std::vector<data::SkillID>, std::less<>> skills;
    std::map<std::string, std::vector<std::string>, std::less<>> modes;
    std::map<std::string, std::string, std::less<>> active;
    std::vector<data::SkillID> GetUnlockedSkillsForTower(std::string_view t) override {
        auto it = skills.find(t);
        return it == skills.end() ? std::vector<data::SkillID>{} : it->second;
    }
    std::string GetActiveMode(std::string_view t) override {
        auto it = active.find(t);
        return it == active.end() ? "" : it->second;
    }
    std::vector<std::string> GetUnlockedModes(std::string_view t) override {
        auto it = modes.find(t);
        return it == modes.end() ? std::vector<std::string>{} : it->second;
    }
    bool IsManualTargetingUnlocked(std::string_view t) override { return t == "sniper"; }
    std::pair<int64_t, int8_t> GetTargetingMode(std::string_view) override { return {4, 2}; }
};

// Level 1 with a profile that hands out loadouts.
struct placementWorld {
    neutralAudio audio;
    profileSaves saves;
    neutralSceneSetter host;
    testWorld field;
    World& w = field.w;
    // Removing a tower, the custom level's rules, a hero's deployment and whole
    // levels are the shell's: those run on a whole campaign encounter.
    std::optional<Scene> shell;

    placementWorld() { data::Init(); }
    ~placementWorld() {
        if (shell) stopTowerWorkers(SceneDoor::world(*shell));
    }
    void enter(int64_t seed, int64_t workers = 1) {
        worldCapacityHost h;
        h.towers.profile = &saves;
        field.enter(data::GetLevel(1), data::GetLevelWaves(1), seed, workers, h);
    }
    Tower* place(std::string_view id, double x, double y) {
        const data::TowerDef* d = data::GetTower(id);
        towerPlacement p;
        p.profile = &saves;
        return placeTowerCore(w, p, field.noHero, d, d->Cost, x, y);
    }

    Scene& enterScene(int64_t seed, int64_t workers = 1) {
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
    Tower* placeOnScene(std::string_view id, double x, double y) {
        const data::TowerDef* d = data::GetTower(id);
        return placeTowerCore(*shell, d, d->Cost, x, y);
    }
};

struct TowerPlacement : ::testing::Test, placementWorld {};

struct recordedActions final : towerActionSink {
    std::vector<std::pair<std::string, uint32_t>> placed;
    void SendPlaceAction(std::string_view type, double, double, uint32_t id) override { placed.emplace_back(type, id); }
};

TEST_F(TowerPlacement, NumbersChargesAndGrid) {
    enter(3);
    recordedActions actions;
    w.towerSide.actions = &actions;
    ASSERT_TRUE(w.capacityFrozen);
    int64_t before = w.currency;
    Tower* a = place("pulse", 670, 400);
    Tower* b = place("rapid", 420, 440);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->ID, 1u);
    EXPECT_EQ(b->ID, 2u);
    EXPECT_EQ(w.currency, before - 50 - 75);
    EXPECT_EQ(w.match.currencySpent, 125);
    EXPECT_EQ(w.towers.size(), 2u);
    EXPECT_EQ(w.towerSide.undo.tower, b);
    EXPECT_TRUE(w.towerGridDirty);
    w.ensureTowerSpatialGrid();
    w.towerQueryResults.clear();
    w.towerGrid->QueryRadius(w.towerQueryResults, 420, 440, 1);
    ASSERT_EQ(w.towerQueryResults.size(), 1u);
    EXPECT_EQ(w.towers[size_t(w.towerQueryResults[0])], b);
    // The arena record after the first.
    EXPECT_EQ(b, &w.towerArena[1]);
    ASSERT_EQ(actions.placed.size(), 2u);
    EXPECT_EQ(actions.placed[1], std::make_pair(std::string("rapid"), 2u));
    w.towerSide.actions = nullptr;
}

TEST_F(TowerPlacement, ArenaRefusesAfterAllGenerations) {
    enter(3);
    const data::TowerDef* d = data::GetTower("pulse");
    int64_t G = w.capacityPlan.TowerGenerations;
    ASSERT_EQ(G, 2048);
    for (int64_t i = 0; i < G; ++i) ASSERT_NE(acquireTower(w, d, data::NeutralModifier(), 10, 10), nullptr) << i;
    EXPECT_EQ(acquireTower(w, d, data::NeutralModifier(), 10, 10), nullptr);
    EXPECT_EQ(w.towerAdmissionSkipped, 1);
    uint32_t id = w.nextTowerID;
    EXPECT_EQ(placeTowerCore(w, towerPlacement{}, field.noHero, d, 50, 670, 400), nullptr);
    EXPECT_EQ(w.nextTowerID, id);  // a refusal uses no number
}

TEST_F(TowerPlacement, TempoWindowFollowsArenaRecord) {
    enter(3);
    place("pulse", 670, 400);
    Tower* tempo = place("tempo", 1020, 500);
    ASSERT_NE(tempo, nullptr);
    int64_t S = w.towerSide.tempoPulseStride;
    EXPECT_EQ(S, 512);
    EXPECT_EQ(tempo->PulsedTowers.data, w.tempoPulseTargets.data() + S * 1);
    EXPECT_EQ(tempo->PulsedTowers.capacity(), S);
}

TEST_F(TowerPlacement, TowersBeforeThePreparationOwnLaterWindows) {
    enter(3);
    w.capacityFrozen = false;  // as while the entry places its own towers
    place("pulse", 670, 400);
    Tower* tempo = place("tempo", 1020, 500);
    ASSERT_NE(tempo, nullptr);
    EXPECT_NE(tempo->PulsedTowers.capacity(), 0);  // its own storage until the preparation
    prepareTowerCapacity(w, w.capacityPlan, {&saves}, {});
    int64_t S = w.towerSide.tempoPulseStride, G = w.capacityPlan.TowerGenerations;
    EXPECT_EQ(tempo->PulsedTowers.data, w.tempoPulseTargets.data() + S * (G + 1));
    w.capacityFrozen = true;
}

TEST_F(TowerPlacement, RemovedPrismStopsShapingShots) {
    Scene& scene = enterScene(3);
    Tower* prism = placeOnScene("prism", 1020, 500);
    ASSERT_NE(prism, nullptr);
    ASSERT_EQ(SceneDoor::world(scene).prismTowers.size(), 1u);
    EXPECT_GT(SceneDoor::world(scene).towerSide.prismBoundsMaxX, 0);
    scene.removeRuntimeTowerAt(0);
    EXPECT_TRUE(SceneDoor::world(scene).prismTowers.empty());
    EXPECT_EQ(SceneDoor::world(scene).towerSide.prismBoundsMaxX, 0);
}

TEST_F(TowerPlacement, LoadoutFromProfile) {
    const data::SkillList& tree = data::GetSkillsForTower("pulse");
    ASSERT_FALSE(tree.empty());
    for (const data::SkillDef* k : tree)
        if (!k->IsAlternateMode) saves.skills["pulse"].push_back(k->ID);
    saves.modes["pulse"] = {"overclock", "gatling", "no_such_mode"};
    enter(3);
    Tower* t = place("pulse", 670, 400);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->AvailableModeCount, 4);
    EXPECT_EQ(t->availableModeBuf[0], 0);
    EXPECT_EQ(t->availableModeBuf[1], 42);
    EXPECT_EQ(t->availableModeBuf[3], 0);
    EXPECT_TRUE(t->UltUnlocked);  // the tree's tier-5 skill
    EXPECT_FALSE(t->ManualTargetUnlock);
    Tower* s = place("sniper", 1370, 500);
    EXPECT_TRUE(s->ManualTargetUnlock);
    EXPECT_EQ(s->TargetingOverride, data::TargetMode::Weakest);
    EXPECT_EQ(s->TargetFilter, 2);
}

TEST_F(TowerPlacement, CustomLevelSkillFilter) {
    Scene& scene = enterScene(3);
    std::vector<data::SkillID> all;
    for (const data::SkillDef* k : data::GetSkillsForTower("pulse")) all.push_back(k->ID);
    const auto filtered = [&] { return filterSkillsForPuzzle(puzzleSkillRulesOf(SceneDoor::modes(scene)), "pulse", all); };
    SceneDoor::modes(scene).custom.maxSkillTier = 2;
    for (const data::SkillID& k : filtered()) EXPECT_LE(data::GetSkillDef(k)->Tier, 2);
    EXPECT_LT(filtered().size(), all.size());
    SceneDoor::modes(scene).custom.maxSkillTier = 0;
    EXPECT_TRUE(filtered().empty());
    SceneDoor::modes(scene).custom.allowedSkills["pulse"] = {all.back()};
    EXPECT_EQ(filtered(), std::vector<data::SkillID>{all.back()});
    SceneDoor::modes(scene).custom.maxSkillTier = -1;
    SceneDoor::modes(scene).custom.allowedSkills.clear();
    EXPECT_EQ(filtered(), all);
}

TEST_F(TowerPlacement, VeteranStartLevel) {
    enter(3);
    w.match.masteryPerks.VeteranStartLevel = 3;
    w.match.masteryPerks.XPGainMult = 1;
    Tower* t = place("pulse", 670, 400);
    EXPECT_EQ(t->XPLevel, 3);
    EXPECT_EQ(t->XP, 1500);
}

TEST_F(TowerPlacement, ModeSwitchReappliesSkills) {
    const data::SkillDef* alt = nullptr;
    for (const data::SkillDef* k : data::GetSkillsForTower("pulse"))
        if (k->IsAlternateMode && k->ModeDamageMult > 0) alt = k;
    ASSERT_NE(alt, nullptr);
    saves.skills["pulse"] = {alt->ID};
    enter(3);
    Tower* t = place("pulse", 670, 400);
    EXPECT_EQ(t->ActiveMode, 0);
    TowerMode m = ParseTowerMode(alt->ModeID).first;
    t->Reconfiguring = true;
    t->ReconfigureTimer = 0.01;
    t->ReconfigureToMode = m;
    t->CoolDown = 0.5;
    w.updateTowers(1.0 / 60);
    EXPECT_FALSE(t->Reconfiguring);
    EXPECT_EQ(t->ActiveMode, m);
    EXPECT_EQ(t->ModeDamageMult, alt->ModeDamageMult);
    EXPECT_EQ(t->CoolDown, 0.5);  // the switching tick does nothing else
}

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

LevelRun playLevelOne(placementWorld& f, int64_t workers, bool withTowers) {
    Scene& scene = f.enterScene(11, workers);
    size_t next = 0;
    if (withTowers) {
        for (; next < 4; ++next) EXPECT_NE(f.placeOnScene("pulse", levelOneSpots[next].first, levelOneSpots[next].second), nullptr);
    }
    uint64_t ticks = 0;
    for (; ticks < 60 * 60 * 20 && scene.State() < StateVictory; ++ticks) {
        // The kill income buys more towers along the route.
        if (withTowers && ticks % 600 == 0 && SceneDoor::world(scene).currency >= 50 && next < levelOneSpots.size()) {
            f.placeOnScene("pulse", levelOneSpots[next].first, levelOneSpots[next].second);
            ++next;
        }
        EXPECT_TRUE(scene.Update().has_value());
    }
    return {scene.State(), SceneDoor::world(scene).lives, scene.StateChecksum(), ticks};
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
    for (int64_t w : {1, 1, 2, 4}) {
        placementWorld f;
        runs.push_back(playLevelOne(f, w, true));
    }
    for (const LevelRun& r : runs) {
        EXPECT_EQ(r.state, StateVictory);
        EXPECT_EQ(r.checksum, runs[0].checksum);
        EXPECT_EQ(r.ticks, runs[0].ticks);
    }
}

}  // namespace
}  // namespace hw::gameplay

namespace hw::gameplay {
namespace {

TEST_F(TowerPlacement, HeroIsSetUpAndDeployed) {
    Scene& scene = enterScene(3);
    const data::TowerDef* hero = nullptr;
    for (const data::TowerID& id : data::TowerOrder())
        if (data::IsHeroTower(id)) hero = data::GetTower(id);
    ASSERT_NE(hero, nullptr);
    Tower* t = placeTowerCore(scene, hero, 0, 670, 400);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->IsHero);
    EXPECT_EQ(SceneDoor::world(scene).heroTower, t);
}

}  // namespace
}  // namespace hw::gameplay
