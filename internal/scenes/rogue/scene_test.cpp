#include <gtest/gtest.h>

#include <optional>

#include "internal/data/random_source.hpp"
#include "internal/rogue/encounter/encounter_config.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/save/records.hpp"
#include "internal/scenes/rogue/scene.hpp"

namespace hw::roguescene {

struct sceneTestDoor {
    static int64_t& state(Scene& s) { return s.state; }
    static std::vector<RewardChoice>& rewards(Scene& s) { return s.rewardChoices; }
    static bool& restComplete(Scene& s) { return s.restComplete; }
    static int64_t& restHeal(Scene& s) { return s.restHealAmount; }
    static std::string& mutationTower(Scene& s) { return s.mutationTowerID; }
    static auto& mutationChoices(Scene& s) { return s.mutationChoices; }
    static void update(Scene& s, int ticks) {
        for (int i = 0; i < ticks; ++i) (void)s.Update();
    }
};

namespace {

using door = sceneTestDoor;

struct fakeSave final : SaveManager {
    std::optional<save::RogueSaveData> active;
    int saves = 0;
    std::vector<save::RogueRunRecord> history;
    void AddRogueArchetypeMastery(int64_t, int64_t) override {}
    void AddRogueDataShards(int64_t) override {}
    void AppendRogueAnomalyEncounter(const save::SavedAnomalyEncounter&) override {}
    void ClearActiveRogueRun() override { active.reset(); }
    std::optional<StagedReplay> ConsumeRogueReplay() override { return std::nullopt; }
    void DiscoverRogueRelic(const std::string&) override {}
    std::optional<save::RogueSaveData> GetActiveRogueRun() override { return active; }
    int64_t GetRogueArchetypeMastery(int64_t) override { return 0; }
    int64_t GetRogueAscensionLevel() override { return 0; }
    std::optional<save::RogueCrossoverAbilitySel> GetRogueCrossoverAbility() override { return std::nullopt; }
    std::string GetRogueInheritedRelicID() override { return {}; }
    std::optional<std::unordered_map<std::string, bool>> GetRogueRelicsDiscovered() override { return std::nullopt; }
    int64_t GetRogueSelectedAscension() override { return 0; }
    int64_t GetRogueUpgradeLevel(const std::string&) override { return 0; }
    bool IsTransmissionSeen(const std::string&) override { return true; }
    void RecordRogueRun(const save::RogueRunRecord& r) override { history.push_back(r); }
    void SaveActiveRogueRun(const save::RogueSaveData& run) override {
        active = run;
        ++saves;
    }
    void SetRogueSelectedAscension(int64_t) override {}
};

struct fakeHost final : SceneSetter, LevelSetter {
    std::vector<game::SceneID> scenes;
    int64_t mode = -1;
    std::optional<rogue::RogueEncounterConfig> cfg;
    void SetReturnToRogue() override {}
    void SetScene(game::SceneID id) override { scenes.push_back(id); }
    void SetDifficulty(int64_t) override {}
    void SetLevel(int64_t) override {}
    void SetMode(int64_t m) override { mode = m; }
    void SetRogueEncounter(const rogue::RogueEncounterConfig& c) override { cfg = c; }
};

int64_t fixedNanos() { return 424242; }
int64_t fixedSeconds() { return 1'700'000'000; }

struct fixture {
    fakeSave save;
    fakeHost host;
    std::unique_ptr<Scene> scene = fresh();

    std::unique_ptr<Scene> fresh() {
        auto s = std::make_unique<Scene>(&host, &host);
        s->SetSaveManager(&save);
        s->SetClock(fixedNanos, fixedSeconds);
        return s;
    }
    // The game closed and started again: a new scene over the same profile.
    void restart() {
        scene = fresh();
        scene->OnEnter();
    }
    // A run on the map, the starter tower picked.
    void onMap() {
        scene->OnEnter();
        scene->startRun(rogue::ArchetypeID::OVERTURE);
        scene->selectDraftChoice(0);
    }
    // The first reachable node of a kind, or -1.
    int64_t firstRow(rogue::NodeType t) {
        for (int64_t id : scene->ReachableNodes())
            if (scene->Run()->Map->Find(id)->Type == t) return id;
        return -1;
    }
    void finishFade() { door::update(*scene, 30); }
    // Engages the first fight of the first row.
    int64_t engage() {
        int64_t id = firstRow(rogue::NodeType::COMBAT);
        if (id < 0) id = firstRow(rogue::NodeType::ELITE);
        scene->enterNode(id);
        finishFade();
        scene->engagePreCombat();
        return id;
    }
};

struct seeded : ::testing::Test {
    void SetUp() override {
        data::SetSimulationRandomFactory([](int64_t seed) {
            struct lcg final : data::RandomSource {
                uint64_t s;
                explicit lcg(int64_t seed) : s(uint64_t(seed) * 2862933555777941757ULL + 3037000493ULL) {}
                uint64_t next() { return s = s * 6364136223846793005ULL + 1442695040888963407ULL; }
                int64_t Intn(int64_t n) override { return n <= 0 ? 0 : int64_t((next() >> 1) % uint64_t(n)); }
                double Float64() override { return double(next() >> 11) / 9007199254740992.0; }
                void Shuffle(int64_t n, const std::function<void(int64_t, int64_t)>& swap) override {
                    for (int64_t i = n - 1; i > 0; --i) swap(i, Intn(i + 1));
                }
            };
            return std::make_unique<lcg>(seed);
        });
    }
};

using RogueScene = seeded;

TEST_F(RogueScene, FightIsHandedOverAndItsResultApplied) {
    fixture f;
    f.onMap();
    ASSERT_EQ(f.scene->State(), StateMap);
    const int64_t node = f.engage();
    ASSERT_TRUE(f.host.cfg.has_value());
    EXPECT_EQ(f.host.mode, 8);
    EXPECT_EQ(f.host.scenes.back(), game::SceneGameplay);
    EXPECT_FALSE(f.host.cfg->LevelDef.Paths.empty());
    EXPECT_FALSE(f.host.cfg->Waves.empty());
    EXPECT_EQ(f.host.cfg->RunState, f.scene->Run());
    EXPECT_EQ(f.host.cfg->AllowedTowers, &f.scene->Run()->Towers);
    ASSERT_TRUE(f.save.active);
    EXPECT_TRUE(f.save.active->EncounterInProgress);
    EXPECT_EQ(f.save.active->SceneState, StatePreCombat);

    // The gameplay scene writes the result and comes back.
    rogue::RunState& run = *f.scene->Run();
    const int64_t credits = run.Currency;
    run.LastResult = rogue::EncounterResult{true, 12, 30, 500, 20, 0};
    f.scene->OnExit();
    f.scene->OnEnter();
    EXPECT_EQ(f.scene->State(), StatePostCombat);
    EXPECT_EQ(run.Lives, 12);
    EXPECT_EQ(run.Currency, credits + 30);
    EXPECT_EQ(run.Score, 500);
    EXPECT_EQ(run.NodesCompleted, 1);
    EXPECT_FALSE(run.LastResult);
    EXPECT_FALSE(f.save.active->EncounterInProgress);
    EXPECT_EQ(run.CurrentNodeID, node);

    f.scene->continuePostCombat();
    f.finishFade();
    ASSERT_EQ(f.scene->State(), StatePostCombatReward);
    EXPECT_EQ(f.scene->RewardChoices().size(), 3u);
    f.scene->applyReward(0);
    f.finishFade();
    EXPECT_EQ(f.scene->State(), StateMap);
    EXPECT_FALSE(f.scene->ReachableNodes().empty());
}

TEST_F(RogueScene, CrashMidFightRewindsTheNodeForARetry) {
    fixture f;
    f.onMap();
    const int64_t prev = f.scene->Run()->CurrentNodeID;
    const int64_t node = f.engage();
    f.restart();
    EXPECT_EQ(f.scene->State(), StatePreCombat);
    EXPECT_EQ(f.scene->PreCombatNodeID(), node);
    EXPECT_FALSE(f.scene->Run()->Map->Find(node)->Visited);
    EXPECT_EQ(f.scene->Run()->CurrentNodeID, prev);
    EXPECT_EQ(f.scene->RecoveryBanner(), "ENCOUNTER REWOUND — RETRY READY");
    EXPECT_FALSE(f.save.active->EncounterInProgress);
    // The retry is a fresh engage of the same node.
    f.scene->engagePreCombat();
    EXPECT_TRUE(f.scene->Run()->Map->Find(node)->Visited);
}

// The encounter's periodic save carries no screen half; a crash after it
// must neither skip the fight nor count a boss as beaten.
TEST_F(RogueScene, AutosaveWithoutScreenHalfRewindsABossFight) {
    fixture f;
    f.onMap();
    rogue::RunState& run = *f.scene->Run();
    const int64_t boss = run.Map->Acts[0].BossNode;
    const int64_t parent = run.Map->Find(boss)->Parents.front();
    run.Map->Find(parent)->Visited = true;
    run.CurrentNodeID = boss;
    run.Map->Find(boss)->Visited = true;
    save::RogueSaveData rec = run.ToSaveData();
    rec.EncounterInProgress = true;  // SceneState stays 0
    f.save.active = rec;
    f.restart();
    EXPECT_EQ(f.scene->Run()->Act, 0);
    EXPECT_EQ(f.scene->Run()->BossesDefeated, 0);
    EXPECT_TRUE(f.save.history.empty());
    EXPECT_EQ(f.scene->State(), StatePreCombat);
    EXPECT_EQ(f.scene->PreCombatNodeID(), boss);
    EXPECT_FALSE(f.scene->Run()->Map->Find(boss)->Visited);
    EXPECT_EQ(f.scene->Run()->CurrentNodeID, parent);
    EXPECT_EQ(f.scene->RecoveryBanner(), "ENCOUNTER REWOUND — RETRY READY");
}

TEST_F(RogueScene, ResumeOnAVisitedBossWithoutAFightAdvancesTheAct) {
    fixture f;
    f.onMap();
    rogue::RunState& run = *f.scene->Run();
    const int64_t boss = run.Map->Acts[0].BossNode;
    run.CurrentNodeID = boss;
    run.Map->Find(boss)->Visited = true;
    f.save.active = run.ToSaveData();
    f.restart();
    EXPECT_EQ(f.scene->Run()->Act, 1);
    EXPECT_EQ(f.scene->State(), StateMap);
    EXPECT_EQ(f.scene->RecoveryBanner(), "RUN RECOVERED");
}

TEST_F(RogueScene, RewindTakesBackOnlyTheHealGiven) {
    for (int64_t before : {15, 13}) {
        fixture f;
        f.onMap();
        rogue::RunState& run = *f.scene->Run();
        // A relic that heals on every node.
        std::string healer;
        for (const rogue::Relic& r : rogue::AllRelics())
            if (r.Mods.HealPerNode > 0 && r.BonusLives == 0 && r.MaxLifeBonus == 0) healer = std::string(r.ID);
        ASSERT_FALSE(healer.empty());
        run.AddRelic(healer);
        const int64_t heal = rogue::ComputeRelicMods(run.Relics).HealPerNode;
        run.MaxLives = 15;
        run.Lives = before;
        f.engage();
        const int64_t given = std::min(before + heal, run.MaxLives) - before;
        EXPECT_EQ(run.Lives, before + given);
        f.restart();
        EXPECT_EQ(f.scene->Run()->Lives, before) << "lives before the fight: " << before;
    }
}

TEST_F(RogueScene, FightLeftWithoutResultClearsTheEngagement) {
    fixture f;
    f.onMap();
    f.engage();
    ASSERT_TRUE(f.scene->EncounterEngaged());
    f.scene->OnExit();
    f.scene->OnEnter();  // back from the hub, no result
    EXPECT_EQ(f.scene->State(), StateMap);
    EXPECT_FALSE(f.scene->EncounterEngaged());
    EXPECT_FALSE(f.save.active->EncounterInProgress);
}

TEST_F(RogueScene, RestoredRewardChoicesAreCappedAtSix) {
    fixture f;
    f.onMap();
    save::RogueSaveData rec = f.scene->Run()->ToSaveData();
    rec.SceneState = StatePostCombatReward;
    rec.RewardChoices.emplace(9, save::SavedRewardChoice{0, 10, "", "", "", "", "+10 Credits", ""});
    f.save.active = rec;
    f.restart();
    EXPECT_EQ(f.scene->State(), StatePostCombatReward);
    EXPECT_EQ(f.scene->RewardChoices().size(), Scene::maxRewardChoices);
}

TEST_F(RogueScene, AbandonDropsTheLoadedRunAndTheSave) {
    fixture f;
    f.onMap();
    EXPECT_TRUE(f.scene->HasActiveRun());
    f.scene->AbandonRun();
    EXPECT_FALSE(f.scene->HasActiveRun());
    EXPECT_FALSE(f.save.active);
    f.scene->persistRun();
    EXPECT_FALSE(f.save.active);
    f.scene->OnEnter();
    EXPECT_EQ(f.scene->State(), StateArchetypeSelect);
}

// Every screen saved comes back as the resume table says.
TEST_F(RogueScene, ResumeShowsTheSavedScreen) {
    struct row {
        int64_t saved;
        int64_t shown;
        void (*stage)(save::RogueSaveData&, const rogue::RunState&);
    };
    auto none = [](save::RogueSaveData&, const rogue::RunState&) {};
    const row rows[] = {
        {StateArchetypeSelect, StateMap, none},
        {StateStarterDraft, StateStarterDraft,
         [](save::RogueSaveData& r, const rogue::RunState&) { r.DraftChoices.emplace(1, save::SavedDraftChoice{"pulse", "", {}}); }},
        {StateMap, StateMap, none},
        {StateDraft, StateMap, none},  // no choice saved
        {StatePreCombat, StatePreCombat, [](save::RogueSaveData& r, const rogue::RunState& run) { r.PreCombatNodeID = run.Map->Acts[0].Rows[0][0]; }},
        {StatePostCombat, StatePostCombat, none},
        {StatePostCombatReward, StatePostCombatReward,
         [](save::RogueSaveData& r, const rogue::RunState&) { r.RewardChoices.emplace(2, save::SavedRewardChoice{1, 1, "", "", "", "", "+1 Life", ""}); }},
        {StateShop, StateMap, none},  // empty stock
        {StateRest, StateRest, [](save::RogueSaveData& r, const rogue::RunState&) { r.RestHealAmount = 3; }},
        {StateEvent, StateMap, [](save::RogueSaveData& r, const rogue::RunState&) { r.ActiveEventID = "no_such_event"; }},
        {StateRunComplete, StateMap, none},
        {StateMutationDraft, StateMutationDraft, [](save::RogueSaveData& r, const rogue::RunState&) { r.MutationPickTower = true; }},
        {StateActTransition, StateActTransition, none},
    };
    for (const row& r : rows) {
        fixture f;
        f.onMap();
        save::RogueSaveData rec = f.scene->Run()->ToSaveData();
        rec.SceneState = r.saved;
        r.stage(rec, *f.scene->Run());
        f.save.active = rec;
        f.restart();
        EXPECT_EQ(f.scene->State(), r.shown) << SceneStateName(r.saved);
        EXPECT_EQ(f.scene->RecoveryBanner(), "RUN RECOVERED") << SceneStateName(r.saved);
        ASSERT_TRUE(f.save.active) << SceneStateName(r.saved);
        EXPECT_EQ(f.save.active->SceneState, r.shown) << SceneStateName(r.saved);
    }
}

TEST_F(RogueScene, PendingResultIsAppliedOnResume) {
    fixture f;
    f.onMap();
    f.engage();
    rogue::RunState& run = *f.scene->Run();
    run.LastResult = rogue::EncounterResult{true, 9, 10, 100, 5, 0};
    save::RogueSaveData rec = run.ToSaveData();  // the gameplay scene's save: no screen half
    f.save.active = rec;
    f.restart();
    EXPECT_EQ(f.scene->State(), StatePostCombat);
    EXPECT_EQ(f.scene->Run()->Lives, 9);
    EXPECT_EQ(f.scene->RecoveryBanner(), "RUN RECOVERED");
}

TEST_F(RogueScene, FadeSavesItsTarget) {
    fixture f;
    f.onMap();
    const int64_t rest = f.scene->ReachableNodes().front();
    f.scene->Run()->Map->Find(rest)->Type = rogue::NodeType::REST;
    f.scene->enterNode(rest);
    EXPECT_TRUE(f.scene->Transitioning());
    EXPECT_EQ(f.save.active->SceneState, StateRest);
    // Closed during the fade: the rest screen comes back.
    f.restart();
    EXPECT_EQ(f.scene->State(), StateRest);
}

TEST_F(RogueScene, LosingAllLivesEndsTheRunOnce) {
    fixture f;
    f.onMap();
    f.engage();
    f.scene->Run()->LastResult = rogue::EncounterResult{false, 0, 0, 10, 1, 0};
    f.scene->OnEnter();
    f.scene->continuePostCombat();
    EXPECT_EQ(f.scene->State(), StateRunComplete);
    EXPECT_EQ(f.save.history.size(), 1u);
    EXPECT_FALSE(f.save.active);
    f.scene->leaveRunComplete();
    EXPECT_FALSE(f.scene->HasActiveRun());
    EXPECT_EQ(f.host.scenes.back(), game::SceneStageSelect);
}

}  // namespace
}  // namespace hw::roguescene
