/*
 * Drives the roguelike scene without a window, by direct calls and counted ticks, and checks the
 * screen it shows, the fight it hands over and what it writes to the profile. A fixture owns one
 * scene wired to in-memory fakes for the profile, the scene switcher and the keys, with a constant
 * clock and a repeatable random source. Most tests bring a run to the map, stage a situation by
 * calls or by writing scene fields directly, then read the run and the fake profile back. Crash
 * and resume cases build a second scene over the same fake profile, so whatever that scene knows
 * of the run comes from the saved record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

#include "internal/achievement/catalogue.hpp"
#include "internal/core/format.hpp"
#include "internal/data/data.hpp"
#include "internal/data/random_source.hpp"
#include "internal/rogue/encounter/encounter_config.hpp"
#include "internal/rogue/events/events.hpp"
#include "internal/rogue/events/story.hpp"
#include "internal/rogue/meta.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/save/records.hpp"
#include "internal/scenes/rogue/scene.hpp"

namespace hw::roguescene {

// Hands out scene fields by reference so that a test can stage a situation without playing up to
// it. A plain write through these references skips whatever saving and fading the scene's own
// calls do. The struct stands outside the unnamed namespace, since a type inside one could not be
// named by a friend declaration elsewhere.
struct sceneTestDoor {
    static int64_t& state(Scene& s) { return s.state; }
    static std::vector<RewardChoice>& rewards(Scene& s) { return s.rewardChoices; }
    static bool& restComplete(Scene& s) { return s.restComplete; }
    static int64_t& restHeal(Scene& s) { return s.restHealAmount; }
    static std::string& mutationTower(Scene& s) { return s.mutationTowerID; }
    static auto& mutationChoices(Scene& s) { return s.mutationChoices; }
    // Sets the event screen at once, with no fade, so a test can choose right after the call. The
    // scene is given a pointer, so the caller must keep the event alive while it is shown.
    static void showEvent(Scene& s, const rogue::events::EventDef* e) {
        s.showEvent(e);
        s.state = StateEvent;
    }
    static bool tryStory(Scene& s) { return s.tryStartStoryEvent(); }
    static void closeBriefing(Scene& s) { s.briefingVisible = s.briefingFraming = false; }
    static void finalize(Scene& s, bool victory) { s.finalizeRun(victory); }
    static std::vector<ShopItem>& shop(Scene& s) { return s.shopItems; }
    static void trimShop(Scene& s) { s.trimShopItems(); }
    static int64_t& freeRerolls(Scene& s) { return s.shopFreeRerolls; }
    // One tick is one Update call, and the tests count 60 of them to a second: 30 ticks are the
    // half second before a rest heals, 120 the two seconds before it leaves.
    static void update(Scene& s, int ticks) {
        for (int i = 0; i < ticks; ++i) (void)s.Update();
    }
    static bool mutationPick(const Scene& s) { return s.mutationPickTower; }
    // First the act being left, then the act being entered, both counted from 0.
    static std::pair<int64_t, int64_t> actCard(const Scene& s) { return {s.actTransitionFromAct, s.actTransitionToAct}; }
    static double resultTimer(const Scene& s) { return s.resultTimer; }
};

namespace {

using door = sceneTestDoor;

// A profile kept in plain fields: setters write them, getters read them back, and tests both
// prepare and inspect them directly. The archetype argument of the mastery and story calls is
// ignored, so one total stands for whichever archetype is played.
struct fakeSave final : SaveManager {
    // The saved run, or empty when the profile has none. Tests also put hand-made records here
    // before a restart to try the resume path.
    std::optional<save::RogueSaveData> active;
    // Counts writes of the run, so a test can tell that nothing was written even where a write
    // would have left the same contents.
    int saves = 0;
    std::vector<save::RogueRunRecord> history;
    std::vector<save::SavedAnomalyEncounter> log;
    std::vector<std::string> relicsFound, cardsFound;
    int64_t storyStep = rogue::events::storyBeatCount, wins = 0;  // no story event due
    std::optional<StagedReplay> staged;
    void AddRogueArchetypeMastery(int64_t, int64_t xp) override { masteryXP += xp; }
    void AddRogueDataShards(int64_t n) override { shards += n; }
    void AppendRogueAnomalyEncounter(const save::SavedAnomalyEncounter& e) override { log.push_back(e); }
    void ClearActiveRogueRun() override { active.reset(); }
    // Taking the replay empties the slot in the same step, so a staged replay is handed out once.
    std::optional<StagedReplay> ConsumeRogueReplay() override { return std::exchange(staged, std::nullopt); }
    void DiscoverRogueCard(const std::string& id) override { cardsFound.push_back(id); }
    void DiscoverRogueRelic(const std::string& id) override { relicsFound.push_back(id); }
    int64_t GetRogueArchetypeStoryStep(int64_t) override { return storyStep; }
    // Every archetype holds the same totals; none is listed while they are empty.
    std::unordered_map<int64_t, save::RogueArchetypeStat> GetRogueArchetypeStats() override {
        std::unordered_map<int64_t, save::RogueArchetypeStat> m;
        if (runs == 0 && wins == 0) return m;
        // Keys 0 to 15 get identical totals, so a test sets one pair of numbers whichever of these
        // archetypes it plays.
        for (int64_t a = 0; a < 16; ++a) m[a] = save::RogueArchetypeStat{.Runs = runs, .Wins = wins};
        return m;
    }
    int64_t runs = 0, ascension = 0, masteryXP = 0, shards = 0;
    // Ascension milestones already paid out. A test can fill this beforehand to make a milestone
    // count as claimed.
    std::vector<int64_t> claimed;
    std::vector<save::MatchStatsReport> matches;
    void ClaimRogueAscensionMilestone(int64_t l) override { claimed.push_back(l); }
    bool HasRogueAscensionMilestone(int64_t l) override {
        return std::find(claimed.begin(), claimed.end(), l) != claimed.end();
    }
    void RecordMatchStats(const save::MatchStatsReport& r) override { matches.push_back(r); }
    void SetRogueAscensionLevel(int64_t l) override { ascension = l; }
    void SetRogueArchetypeStoryStep(int64_t, int64_t s) override { storyStep = s; }
    void StageRogueReplay(int64_t seed, int64_t a, int64_t clears) override { staged = StagedReplay{seed, a, clears}; }
    std::optional<save::RogueSaveData> GetActiveRogueRun() override { return active; }
    int64_t GetRogueArchetypeMastery(int64_t) override { return masteryXP; }
    int64_t GetRogueAscensionLevel() override { return ascension; }
    std::optional<save::RogueCrossoverAbilitySel> GetRogueCrossoverAbility() override { return std::nullopt; }
    std::string GetRogueInheritedRelicID() override { return {}; }
    std::optional<std::unordered_map<std::string, bool>> GetRogueRelicsDiscovered() override { return std::nullopt; }
    // Stays 0 even after SetRogueSelectedAscension, which records its value in a separate field.
    // Tests that need a higher ascension therefore write the level into the run itself.
    int64_t GetRogueSelectedAscension() override { return 0; }
    // Upgrade levels by key, where a missing key reads as level 0. Values are returned unclamped,
    // which lets tests hand the scene levels such as 99 or -7.
    std::map<std::string, int64_t> levels;
    int64_t GetRogueUpgradeLevel(const std::string& k) override {
        auto it = levels.find(k);
        return it == levels.end() ? 0 : it->second;
    }
    bool IsTransmissionSeen(const std::string&) override { return true; }
    void RecordRogueRun(const save::RogueRunRecord& r) override { history.push_back(r); }
    void SaveActiveRogueRun(const save::RogueSaveData& run) override {
        active = run;
        ++saves;
    }
    // The selected ascension and the length of the continue chain. Both are kept here so a test
    // can see what a continued run wrote.
    int64_t selected = 0, chain = 0;
    void SetRogueSelectedAscension(int64_t l) override { selected = l; }
    int64_t GetRogueOuroborosAsc() override { return chain; }
    void SetRogueOuroborosAsc(int64_t n) override { chain = n; }
    std::vector<save::RogueSavedSeed> seeds;
    std::vector<save::RogueSavedSeed> GetRogueSavedSeeds() override { return seeds; }
    void SetRogueSavedSeeds(const std::vector<save::RogueSavedSeed>& s) override { seeds = s; }
    int64_t slot = 0;
    int64_t ProfileSlot() override { return slot; }
    // Another profile chosen: its own run, none here.
    std::optional<save::RogueSaveData> switchTo(int64_t to, std::optional<save::RogueSaveData> run = std::nullopt) {
        // The run that was active comes back to the caller, who can restore it later by passing it
        // in again with its old slot number.
        slot = to;
        return std::exchange(active, std::move(run));
    }
};

// Keys held down for the next update only.
struct fakeKeys final : KeyInput {
    // Key numbers as given by testKeys, not characters. A key counts as just pressed for as long
    // as it stays in this list, so press() has to empty it after its single tick.
    std::vector<int> down;
    bool KeyJustPressed(int key) override { return std::find(down.begin(), down.end(), key) != down.end(); }
};

// Gives each key its own small number, and the tests press by these numbers: 1 is Escape, 2 Enter,
// 3 Space, 4 R, 5 O and 6 I. Digit key n is 9 + n, so 10 means key 1 and 12 means key 3.
keyCodes testKeys() {
    keyCodes k;
    k.escape = 1, k.enter = 2, k.space = 3, k.keyR = 4, k.keyO = 5, k.keyI = 6;
    for (int i = 0; i < 9; ++i) k.digits[size_t(i)] = 10 + i;
    return k;
}

// Stands in for both the scene switcher and the gameplay scene, and records requests without
// acting on them. Nothing changes scene by itself, so a test calls OnExit and OnEnter to play the
// trip to a fight and back.
struct fakeHost final : SceneSetter, LevelSetter {
    // Requested scenes in order, so tests can check the latest one, or that exactly one change was
    // asked for.
    std::vector<game::SceneID> scenes;
    int64_t mode = -1;
    // Empty until a fight is handed over. A second handover would replace the first, which tests
    // detect by comparing the level name.
    std::optional<rogue::RogueEncounterConfig> cfg;
    int returnsToRogue = 0;
    void SetReturnToRogue() override { ++returnsToRogue; }
    void SetScene(game::SceneID id) override { scenes.push_back(id); }
    void SetDifficulty(int64_t) override {}
    void SetLevel(int64_t) override {}
    void SetMode(int64_t m) override { mode = m; }
    void SetRogueEncounter(const rogue::RogueEncounterConfig& c) override { cfg = c; }
};

// A clock that stands still. Runs started in these tests take their seed from it, so they share
// one seed and one map layout.
int64_t fixedNanos() { return 424242; }
// Start times and durations are worked out against this constant: a run begun 900 seconds before
// it must report a duration of 900.
int64_t fixedSeconds() { return 1'700'000'000; }

// Bundles the scene with the fakes it points to. The fakes are declared before the scene because
// its initializer takes their addresses, and members are destroyed in reverse order, so the scene
// goes first. Moving a fixture would leave the scene pointing at the old fakes.
struct fixture {
    fakeSave save;
    fakeHost host;
    fakeKeys keys;
    std::unique_ptr<Scene> scene = fresh();

    // The host is passed twice because it plays two roles, the scene switcher and the receiver of
    // the fight. Nothing here enters the scene; the caller does that.
    std::unique_ptr<Scene> fresh() {
        auto s = std::make_unique<Scene>(&host, &host);
        s->SetSaveManager(&save);
        s->SetClock(fixedNanos, fixedSeconds);
        s->SetKeys(&keys, testKeys());
        return s;
    }
    // The game closed and started again: a new scene over the same profile.
    void restart() {
        // OnExit is not called on the old scene, as in a crash, so the new one has to work from
        // what was already in the profile.
        scene = fresh();
        scene->OnEnter();
    }
    // A run on the map, the starter tower picked.
    void onMap() {
        // With no saved run, entering shows the archetype choice. Starting a run then leads to the
        // starter draft, and taking its first offer moves to the map without a fade. Closing the
        // briefing last leaves the map itself as the starting point of a test.
        scene->OnEnter();
        scene->startRun(rogue::ArchetypeID::OVERTURE);
        scene->selectDraftChoice(0);
        sceneTestDoor::closeBriefing(*scene);
    }
    // The first reachable node of a kind, or -1.
    int64_t firstRow(rogue::NodeType t) {
        // Looks among the nodes reachable from the current position, so -1 does not mean that the
        // whole map lacks such a node.
        for (int64_t id : scene->ReachableNodes())
            if (scene->Run()->Map->Find(id)->Type == t) return id;
        return -1;
    }
    // Half a second of ticks, which is enough for a screen fade to end in these tests.
    void finishFade() { door::update(*scene, 30); }
    // One update with these keys just pressed.
    void press(std::vector<int> k) {
        // The list is filled, read by one update and emptied again, so a later update does not see
        // the same press twice. An empty list simply runs one tick without keys.
        keys.down = std::move(k);
        door::update(*scene, 1);
        keys.down.clear();
    }
    // Engages the first fight of the first row.
    int64_t engage() {
        // A normal fight is preferred and an elite is the fallback, so the first row has to offer
        // one of the two. The returned id is the node the fight belongs to.
        int64_t id = firstRow(rogue::NodeType::COMBAT);
        if (id < 0) id = firstRow(rogue::NodeType::ELITE);
        scene->enterNode(id);
        // Entering starts a fade to the briefing screen, which has to be reached before the fight
        // can be engaged.
        finishFade();
        scene->engagePreCombat();
        return id;
    }
};

// Loads the game data and installs the random source before each test body, and so before any
// fixture starts a run.
struct seeded : ::testing::Test {
    void SetUp() override {
        data::Init();
        data::SetSimulationRandomFactory([](int64_t seed) {
            // A small linear congruential generator whose unsigned arithmetic wraps at 64 bits by
            // definition. The same seed gives the same sequence on each platform, which keeps
            // maps, rewards and shop stock repeatable.
            struct lcg final : data::RandomSource {
                uint64_t s;
                // The seed is multiplied and shifted before use, so neighbouring seeds do not
                // begin from neighbouring states.
                explicit lcg(int64_t seed) : s(uint64_t(seed) * 2862933555777941757ULL + 3037000493ULL) {}
                uint64_t next() { return s = s * 6364136223846793005ULL + 1442695040888963407ULL; }
                // The shift drops the lowest bit, which merely alternates in a generator of this
                // kind. The remainder is taken on an unsigned value, so the result lies between 0
                // and n - 1, and a bound of zero or less gives 0 instead of a division by zero.
                int64_t Intn(int64_t n) override { return n <= 0 ? 0 : int64_t((next() >> 1) % uint64_t(n)); }
                // The top 53 bits divided by 2 to the power 53 give a value from 0 up to but not
                // including 1, and a double holds each of them exactly.
                double Float64() override { return double(next() >> 11) / 9007199254740992.0; }
                void Shuffle(int64_t n, const std::function<void(int64_t, int64_t)>& swap) override {
                    // Walks from the last index down to 1 and swaps each with a position from 0 to
                    // i, itself included, which is the Fisher-Yates shuffle. Lengths of 0 and 1 do
                    // nothing.
                    for (int64_t i = n - 1; i > 0; --i) swap(i, Intn(i + 1));
                }
            };
            // Each request gets its own generator, so draws from one do not move the sequence of
            // another.
            return std::make_unique<lcg>(seed);
        });
    }
};

using RogueScene = seeded;

// Follows one fight over the whole loop: engage, hand over, result, post-combat screen, reward and
// map.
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
    // The fight gets a pointer to the scene's own run, not a copy, so the gameplay scene can write
    // its result straight into it. The tower list on the next line points into the same run, which
    // therefore has to stay in place while the fight lasts.
    EXPECT_EQ(f.host.cfg->RunState, f.scene->Run());
    EXPECT_EQ(f.host.cfg->AllowedTowers, &f.scene->Run()->Towers);
    ASSERT_TRUE(f.save.active);
    // The record is already marked by the time the fight is handed over. A crash during the fight
    // is recognised by this flag, and the saved screen is the briefing to return to.
    EXPECT_TRUE(f.save.active->EncounterInProgress);
    EXPECT_EQ(f.save.active->SceneState, StatePreCombat);

    // The gameplay scene writes the result and comes back.
    rogue::RunState& run = *f.scene->Run();
    const int64_t credits = run.Currency;
    // As the checks below show, the values open with the victory flag, the lives left, the credits
    // earned and the score. Lives are replaced by 12, while the 30 credits are added to what the
    // run had.
    run.LastResult = rogue::EncounterResult{true, 12, 30, 500, 20, 0};
    f.scene->OnExit();
    f.scene->OnEnter();
    EXPECT_EQ(f.scene->State(), StatePostCombat);
    EXPECT_EQ(run.Lives, 12);
    EXPECT_EQ(run.Currency, credits + 30);
    EXPECT_EQ(run.Score, 500);
    EXPECT_EQ(run.NodesCompleted, 1);
    // The result is cleared once it has been applied. If it stayed, the next entry into the scene
    // would pay the same fight again.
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

// The fight carries the run's ascension modifiers, and none at ascension 0.
TEST_F(RogueScene, TheFightCarriesTheRunsAscension) {
    for (int64_t level : {0, 7}) {
        fixture f;
        f.onMap();
        // Written into the run directly, because the fake profile reports a selected ascension of
        // 0.
        f.scene->Run()->AscensionLevel = level;
        (void)f.engage();
        ASSERT_TRUE(f.host.cfg.has_value());
        if (level == 0) {
            // At level 0 the modifiers are absent altogether, not present with neutral values, so
            // a reader of the encounter has to test for them first.
            EXPECT_FALSE(f.host.cfg->AscensionMods.has_value());
            continue;
        }
        ASSERT_TRUE(f.host.cfg->AscensionMods.has_value());
        EXPECT_EQ(*f.host.cfg->AscensionMods, rogue::GetAscensionMods(level));
    }
}

// The scene change to the fight is queued; the briefing still takes keys
// until it happens, and a second Enter must not start a second fight.
// Leaving the scene closes the inventory and keeps the run: coming back shows the map.
TEST_F(RogueScene, LeavingTheSceneClosesTheInventoryAndKeepsTheRun) {
    fixture f;
    f.onMap();
    // Key 6 is I, which opens the inventory.
    f.press({6});
    ASSERT_TRUE(f.scene->InventoryOpen());
    const rogue::RunState* run = f.scene->Run();
    f.scene->OnExit();
    f.scene->OnEnter();
    EXPECT_FALSE(f.scene->InventoryOpen());
    // Compares addresses: the run in memory is kept over an exit and entry, not rebuilt from the
    // profile.
    EXPECT_EQ(f.scene->Run(), run);
    EXPECT_EQ(f.scene->State(), StateMap);
}

TEST_F(RogueScene, EngagingTwiceBeforeTheFightStartsStartsOne) {
    fixture f;
    f.onMap();
    f.engage();
    const size_t changes = f.host.scenes.size();
    // The screen stays on the briefing after the handover, because the host has merely been asked
    // to change scene. That is why a second Enter can still arrive here.
    ASSERT_EQ(f.scene->State(), StatePreCombat);
    const std::string level = f.host.cfg->LevelDef.Name;
    // Tries both ways in, first the key and then the direct call. Neither may ask for another
    // scene or build another encounter.
    f.press({testKeys().enter});
    f.scene->engagePreCombat();
    EXPECT_EQ(f.host.scenes.size(), changes);
    EXPECT_EQ(f.host.cfg->LevelDef.Name, level);
}

// A crash during a fight must cost the player nothing: the node becomes unvisited, the position
// goes back to where the run stood before, and the briefing is shown again.
TEST_F(RogueScene, CrashMidFightRewindsTheNodeForARetry) {
    fixture f;
    f.onMap();
    // Taken before engaging, since entering the node moves the current position.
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
    // The rewind is expected to leave the run on this node, so it is marked visited, as it would
    // be after a real climb to the boss.
    const int64_t parent = run.Map->Find(boss)->Parents.front();
    run.Map->Find(parent)->Visited = true;
    // The position and the visited mark are what a beaten boss would also leave behind. The
    // in-progress flag set below is what tells the two apart.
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

// The counterpart of the rewind: the same visited boss, but with no encounter in progress, means
// that the fight was finished. The resume completes the step that was still due and moves from act
// 0 to act 1.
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

// A heal on entering a node is cut at the maximum, so the rewind has to remember what was really
// given. Subtracting the relic's full value would leave a healthy run below its former lives.
TEST_F(RogueScene, RewindTakesBackOnlyTheHealGiven) {
    for (int64_t before : {15, 13}) {
        fixture f;
        f.onMap();
        rogue::RunState& run = *f.scene->Run();
        // A relic that heals on every node.
        std::string healer;
        // Looks for a relic that heals per node but changes neither lives nor their maximum, so
        // the numbers below depend on the heal alone. The loop keeps the last one that fits.
        for (const rogue::Relic& r : rogue::AllRelics())
            if (r.Mods.HealPerNode > 0 && r.BonusLives == 0 && r.MaxLifeBonus == 0) healer = std::string(r.ID);
        ASSERT_FALSE(healer.empty());
        run.AddRelic(healer);
        const int64_t heal = rogue::ComputeRelicMods(run.Relics).HealPerNode;
        // Set after the relic has been added, so the maximum is 15 whatever the run had before.
        run.MaxLives = 15;
        run.Lives = before;
        f.engage();
        // At 15 of 15 lives nothing is given, and the rewind must not take anything away. At 13
        // the gift is the relic's heal, but at most 2.
        const int64_t given = std::min(before + heal, run.MaxLives) - before;
        EXPECT_EQ(run.Lives, before + given);
        f.restart();
        EXPECT_EQ(f.scene->Run()->Lives, before) << "lives before the fight: " << before;
    }
}

// Coming back without a result is not treated as a crash: the run returns to the map, not to the
// briefing, and the saved flag is cleared so that a later start does not rewind.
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
    // The field is an optional vector, so emplace passes its arguments to the vector's
    // count-and-value constructor and creates nine equal choices.
    rec.RewardChoices.emplace(9, save::SavedRewardChoice{0, 10, "", "", "", "", "+10 Credits", ""});
    f.save.active = rec;
    f.restart();
    EXPECT_EQ(f.scene->State(), StatePostCombatReward);
    EXPECT_EQ(f.scene->RewardChoices().size(), Scene::maxRewardChoices);
}

// Each field of the record is repaired by itself, and the run is kept. An unknown position becomes
// -1, lives rise to 1, credits to 0, and an unknown archetype falls back to 0.
TEST_F(RogueScene, AHandDamagedRunResumesRepairedOnItsMap) {
    fixture f;
    f.onMap();
    save::RogueSaveData rec = f.scene->Run()->ToSaveData();
    rec.SceneState = StateMap;
    rec.CurrentNodeID = 9999;
    rec.Archetype = 42;
    rec.Lives = -3;
    rec.Currency = -500;
    // Fifty thousand copies of one unknown relic. The resume reduces them to a single entry and
    // keeps it although no such relic is defined.
    rec.Relics.emplace(50000, "no_such_relic");
    f.save.active = rec;
    f.restart();
    ASSERT_TRUE(f.scene->Run());
    EXPECT_EQ(f.scene->State(), StateMap);
    // With the unknown position dropped, the run counts as not yet standing on a node, and there
    // are still nodes to enter.
    EXPECT_FALSE(f.scene->ReachableNodes().empty());
    EXPECT_EQ(f.scene->Run()->Lives, 1);
    EXPECT_EQ(f.scene->Run()->Relics, std::vector<std::string>{"no_such_relic"}) << "kept once, without effect";
    door::update(*f.scene, 30);
    ASSERT_TRUE(f.save.active);  // written back repaired
    EXPECT_EQ(f.save.active->CurrentNodeID, -1);
    EXPECT_EQ(f.save.active->Currency, 0);
    EXPECT_EQ(f.save.active->Archetype, 0);
}

// Both the run in memory and the saved one have to go. If the scene still held its copy, the next
// save would bring the abandoned run back.
TEST_F(RogueScene, AbandonDropsTheLoadedRunAndTheSave) {
    fixture f;
    f.onMap();
    EXPECT_TRUE(f.scene->HasActiveRun());
    f.scene->AbandonRun();
    EXPECT_FALSE(f.scene->HasActiveRun());
    EXPECT_FALSE(f.save.active);
    // Saving with no run loaded must not create a record.
    f.scene->persistRun();
    EXPECT_FALSE(f.save.active);
    f.scene->OnEnter();
    EXPECT_EQ(f.scene->State(), StateArchetypeSelect);
}

TEST_F(RogueScene, ALoadedRunStaysWithItsProfile) {
    fixture f;
    f.onMap();
    const int64_t seed = f.scene->Run()->Seed;
    // Changes the profile under a scene that still holds the first profile's run in memory.
    auto first = f.save.switchTo(1);
    ASSERT_TRUE(first);
    const int saves = f.save.saves;
    // A loaded run counts as active only while its own profile is chosen, even before the scene is
    // entered again.
    EXPECT_FALSE(f.scene->HasActiveRun());
    f.scene->OnEnter();
    EXPECT_EQ(f.scene->State(), StateArchetypeSelect);
    EXPECT_FALSE(f.scene->Run());
    f.scene->persistRun();
    EXPECT_FALSE(f.save.active);
    // The counter shows that no write took place, which an empty record alone would not prove.
    EXPECT_EQ(f.save.saves, saves);
    // Abandoning on the second profile leaves the first one's run alone.
    f.scene->AbandonRun();
    // Puts the first profile's record back in its slot, as choosing that profile again would.
    f.save.switchTo(0, first);
    EXPECT_TRUE(f.scene->HasActiveRun());
    f.scene->OnEnter();
    ASSERT_TRUE(f.scene->Run());
    EXPECT_EQ(f.scene->Run()->Seed, seed);
    EXPECT_EQ(f.scene->State(), StateMap);
}

// Every screen saved comes back as the resume table says.
TEST_F(RogueScene, ResumeShowsTheSavedScreen) {
    // A saved screen, the screen expected after the restart, and a function that adds what the
    // record needs for that screen. Plain function pointers are enough, as none of the lambdas
    // captures anything.
    struct row {
        int64_t saved;
        int64_t shown;
        void (*stage)(save::RogueSaveData&, const rogue::RunState&);
    };
    auto none = [](save::RogueSaveData&, const rogue::RunState&) {};
    // A screen comes back when the record holds what it needs, and otherwise the map is shown: a
    // draft without choices, a shop without stock and an event with an unknown id all end there.
    // The archetype choice and the run summary also lead to the map, since a saved run still
    // exists.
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
        {StateEvent, StateEvent, [](save::RogueSaveData& r, const rogue::RunState&) { r.ActiveEventID = "abandoned_cache"; }},
        {StateRunComplete, StateMap, none},
        {StateMutationDraft, StateMutationDraft, [](save::RogueSaveData& r, const rogue::RunState&) { r.MutationPickTower = true; }},
        {StateActTransition, StateActTransition, none},
    };
    for (const row& r : rows) {
        fixture f;
        f.onMap();
        save::RogueSaveData rec = f.scene->Run()->ToSaveData();
        rec.SceneState = r.saved;
        // Runs after the screen has been set and works on a copy of the record, so no row affects
        // the next.
        r.stage(rec, *f.scene->Run());
        f.save.active = rec;
        f.restart();
        EXPECT_EQ(f.scene->State(), r.shown) << SceneStateName(r.saved);
        EXPECT_EQ(f.scene->RecoveryBanner(), "RUN RECOVERED") << SceneStateName(r.saved);
        ASSERT_TRUE(f.save.active) << SceneStateName(r.saved);
        // The screen really shown is written back, so a second crash resumes there and not at the
        // screen that could not be restored.
        EXPECT_EQ(f.save.active->SceneState, r.shown) << SceneStateName(r.saved);
    }
}

// A run resumed on its map starts with no node in focus, as a fresh map
// does: Enter enters nothing until the keys or the pointer pick a node.
TEST_F(RogueScene, AResumedMapStartsWithNoNodeInFocus) {
    fixture f;
    f.onMap();
    save::RogueSaveData rec = f.scene->Run()->ToSaveData();
    rec.SceneState = StateMap;
    f.save.active = rec;
    f.restart();
    ASSERT_EQ(f.scene->State(), StateMap);
    sceneTestDoor::closeBriefing(*f.scene);
    f.press({testKeys().enter});
    // -1 stands for no node in focus.
    EXPECT_EQ(f.scene->MapHoverNode(), -1);
    EXPECT_FALSE(f.scene->Transitioning()) << "Enter entered a node no one chose";
    // Left for the hub and resumed in the same session: the same.
    fixture g;
    g.onMap();
    g.scene->OnExit();
    g.scene->OnEnter();
    ASSERT_EQ(g.scene->State(), StateMap);
    sceneTestDoor::closeBriefing(*g.scene);
    g.press({testKeys().enter});
    EXPECT_FALSE(g.scene->Transitioning()) << "Enter entered a node no one chose";
}

// The fight was over but the game closed before the scene could read the result. Because the
// record still carries it, the resume applies it instead of rewinding the node.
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

// The target screen is saved as soon as the fade begins, while the old screen is still the current
// one. Saving at the end of the fade would lose the entered node if the game closed in between.
TEST_F(RogueScene, FadeSavesItsTarget) {
    fixture f;
    f.onMap();
    const int64_t rest = f.scene->ReachableNodes().front();
    // Turns a reachable node into a rest, so the test does not depend on what the generated map
    // offers in its first row.
    f.scene->Run()->Map->Find(rest)->Type = rogue::NodeType::REST;
    f.scene->enterNode(rest);
    EXPECT_TRUE(f.scene->Transitioning());
    EXPECT_EQ(f.save.active->SceneState, StateRest);
    // Closed during the fade: the rest screen comes back.
    f.restart();
    EXPECT_EQ(f.scene->State(), StateRest);
}

// A defeat goes from the post-combat screen straight to the summary, with no reward and no fade.
// The run is recorded once and its saved record is gone by then, so it cannot be resumed.
TEST_F(RogueScene, LosingAllLivesEndsTheRunOnce) {
    fixture f;
    f.onMap();
    f.engage();
    // Not won and no lives left, which together with the call below ends the run.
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


// The agent's node entry refuses, with its reason, off the map, without a
// run, for an unknown, a visited and an unreachable node; a refusal leaves
// the run where it was.
TEST_F(RogueScene, EnteringANodeIsRefusedWithItsReason) {
    {
        fixture f;
        f.scene->OnEnter();
        EXPECT_EQ(f.scene->MCPRogueEnterNode(1).error().Message(),
                  "not on the map (current view: " + SceneStateName(f.scene->State()) + ")");
        // Forces the map screen without starting a run. The screen is checked before the run, so
        // the second message could not be seen otherwise.
        door::state(*f.scene) = StateMap;
        EXPECT_EQ(f.scene->MCPRogueEnterNode(1).error().Message(), "no active run");
    }
    fixture f;
    f.onMap();
    rogue::RunState& run = *f.scene->Run();
    const std::vector<int64_t> reach = f.scene->ReachableNodes();
    // Two reachable nodes are needed, because the second is marked visited below while the first
    // stays open.
    ASSERT_GE(reach.size(), 2u);
    int64_t far = -1;
    // Finds a node that is neither visited, reachable nor the current one, so that being out of
    // reach is the one reason left to refuse it.
    for (const rogue::Node& n : run.Map->AllNodes())
        if (!n.Visited && std::find(reach.begin(), reach.end(), n.ID) == reach.end() && n.ID != run.CurrentNodeID)
            far = n.ID;
    ASSERT_GE(far, 0);
    // Marked after the reachable list was taken, so the id is that of a real first-row node that
    // now counts as visited.
    run.Map->Find(reach[1])->Visited = true;
    const int64_t here = run.CurrentNodeID;
    const std::pair<int64_t, std::string> rows[] = {
        {987654, "no node 987654 (see get_state map_nodes)"},
        {reach[1], Sprintf("node %d already visited", reach[1])},
        {far, Sprintf("node %d is not reachable from the current position (node %d)", far, here)},
    };
    // The three refusals run in turn on one run. The screen and the position are checked after
    // each, so a refusal that moved the run would show at once.
    for (const auto& [id, want] : rows) {
        auto r = f.scene->MCPRogueEnterNode(id);
        ASSERT_FALSE(r) << id;
        EXPECT_EQ(r.error().Message(), want);
        EXPECT_EQ(f.scene->State(), StateMap);
        EXPECT_EQ(run.CurrentNodeID, here);
    }
}

// After the act's boss is beaten, before the act advances, the agent can
// enter that act's first row as the map can; a fresh run offers the
// current act's first row only.
TEST_F(RogueScene, TheAgentReachesAsTheMapDoesAfterTheBoss) {
    fixture f;
    f.onMap();
    rogue::RunState& run = *f.scene->Run();
    ASSERT_GE(run.Act, 0);
    const auto& rows = run.Map->Acts[size_t(run.Act)].Rows;
    ASSERT_GE(rows.size(), 2u);
    // Acts are numbered 0 to 3, so a following act exists only below 3. Its first row must be
    // refused while the run is still in the present act.
    if (run.Act + 1 < 4) {
        const int64_t later = run.Map->Acts[size_t(run.Act) + 1].Rows.front().front();
        const int64_t here = run.CurrentNodeID;
        ASSERT_LT(here, 0);
        auto r = f.scene->MCPRogueEnterNode(later);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().Message(),
                  Sprintf("node %d is not reachable from the current position (node %d)", later, here));
    }
    // The last row of an act holds its boss.
    rogue::Node* boss = run.Map->Find(rows.back().front());
    ASSERT_NE(boss, nullptr);
    ASSERT_EQ(boss->Type, rogue::NodeType::BOSS);
    // Stages the moment between the victory and the change of act: the boss is visited and
    // current, but the act number has not moved.
    boss->Visited = true;
    run.CurrentNodeID = boss->ID;
    const int64_t first = rows.front().front();
    ASSERT_FALSE(run.Map->Find(first)->Visited);
    auto r = f.scene->MCPRogueEnterNode(first);
    // The message is read on failure alone, since a successful result holds no error to ask for.
    EXPECT_TRUE(r) << (r ? "" : r.error().Message());
}

// An unlock goes into two lists: one keeps the whole history for the checks, the other is the
// queue that the scene empties.
struct fakeAchievements final : RunAchievements {
    std::vector<achievement::RogueRunResult> reports;
    std::vector<std::string> unlocked, pending;
    bool platformShows = false;
    void OnRogueRunCompleted(const achievement::RogueRunResult& r) override { reports.push_back(r); }
    void Unlock(const std::string& id) override { unlocked.push_back(id), pending.push_back(id); }
    // Hands the queue over and leaves it empty, so a test can see from an empty queue that the
    // scene has collected it.
    std::vector<std::string> PopPending() override { return std::exchange(pending, {}); }
    bool ShowLocalToasts() override { return !platformShows; }
    // Uses the real catalogue, so toasts carry real titles and an unknown id is refused just as in
    // the game.
    bool Describe(std::string_view id, std::string& name, std::string& description) override {
        return achievement::Describe(id, name, description);
    }
};

// A card taken as a reward is in the card library at once, not only once the
// run has ended; one the deck already holds is still reported.
TEST_F(RogueScene, ACardTakenAsARewardIsDiscoveredAtOnce) {
    for (bool owned : {false, true}) {
        SCOPED_TRACE(owned);
        fixture f;
        f.onMap();
        const std::string id(rogue::AllCards()[5].ID);
        if (owned) f.scene->Run()->AddCard(id);
        // A single offer of type 6, which gives a card. The offers and the screen are staged
        // directly, as no fight is needed here.
        door::rewards(*f.scene) = {RewardChoice{.Type = 6, .CardID = id, .Label = "card"}};
        door::state(*f.scene) = StatePostCombatReward;
        f.press({10});
        // Exactly one copy in both cases: a card the deck already holds is not added again.
        EXPECT_EQ(std::count(f.scene->Run()->Cards.begin(), f.scene->Run()->Cards.end(), id), 1);
        EXPECT_EQ(f.save.cardsFound, std::vector<std::string>{id});
        EXPECT_TRUE(f.save.history.empty());
    }
}

// The reward after a boss that opens act 4 (index 3) unlocks "rogue_act3" on the way,
// before the run ends; an earlier act does not.
TEST_F(RogueScene, ReachingTheFourthActUnlocksItsAchievementThere) {
    for (int64_t act : {1, 2}) {
        SCOPED_TRACE(act);
        fixture f;
        fakeAchievements got;
        f.scene->SetAchievements(&got);
        f.onMap();
        rogue::RunState& run = *f.scene->Run();
        // The act is written by hand. Taking the reward moves it on by one, so 1 becomes 2 without
        // an unlock and 2 becomes 3 with one.
        run.Act = act;
        // Standing on a boss node is what makes the reward lead to the next act. The loop keeps
        // the last boss it finds, since the act itself is set separately.
        for (const rogue::Node& n : run.Map->AllNodes())
            if (n.Type == rogue::NodeType::BOSS) run.CurrentNodeID = n.ID;
        door::rewards(*f.scene) = {RewardChoice{.Type = 0, .Amount = 40, .Label = "+40 Credits"}};
        door::state(*f.scene) = StatePostCombatReward;
        f.press({10});
        EXPECT_EQ(f.scene->State(), StateActTransition);
        EXPECT_EQ(run.Act, act + 1);
        EXPECT_EQ(got.unlocked, act == 2 ? std::vector<std::string>{"rogue_act3"} : std::vector<std::string>{});
        EXPECT_TRUE(got.reports.empty());
        // Its toast shows in the run, and the unlock is taken from the manager.
        EXPECT_TRUE(got.pending.empty());
        std::vector<std::string> toasts;
        for (const rogueToast& t : f.scene->Toasts()) toasts.push_back(t.title + " " + t.message);
        EXPECT_EQ(toasts, act == 2 ? std::vector<std::string>{"ACHIEVEMENT UNLOCKED DEEP DIVE"}
                                   : std::vector<std::string>{});
    }
}

// Winning the act-3 boss fight ends the run from the results screen with
// "rogue_act3"; losing its last life there ends it as a defeat with none.
TEST_F(RogueScene, TheActThreeBossWinUnlocksItsAchievementOnTheResults) {
    for (bool won : {true, false}) {
        SCOPED_TRACE(won);
        fixture f;
        fakeAchievements got;
        f.scene->SetAchievements(&got);
        f.onMap();
        rogue::RunState& run = *f.scene->Run();
        // Index 3 is the last act, so a victory over its boss has no further act to open.
        run.Act = 3;
        for (const rogue::Node& n : run.Map->AllNodes())
            if (n.Type == rogue::NodeType::BOSS) run.CurrentNodeID = n.ID;
        // Won with 9 lives left, or lost with none. The other values are the same in both cases.
        run.LastResult = rogue::EncounterResult{won, won ? 9 : 0, 30, 500, 20, 0};
        f.scene->OnExit();
        f.scene->OnEnter();
        ASSERT_EQ(f.scene->State(), StatePostCombat);
        // Lets the results screen run for a little over two seconds, so that Enter continues from
        // it.
        door::update(*f.scene, 140);
        f.press({testKeys().enter});
        EXPECT_EQ(f.scene->State(), StateRunComplete);
        // The winner's act goes to 4, one past the last index, and this marks a completed run. The
        // loser stays in act 3.
        EXPECT_EQ(run.Act, won ? 4 : 3);
        EXPECT_EQ(got.unlocked, won ? std::vector<std::string>{"rogue_act3"} : std::vector<std::string>{});
        ASSERT_EQ(got.reports.size(), 1u);
        EXPECT_EQ(got.reports[0].Victory, won);
    }
}

// Unlocks are taken each tick; the platform's own notifications replace the
// toast, and an identifier without a definition shows none.
TEST_F(RogueScene, RunUnlocksToastUnlessThePlatformShowsThem) {
    for (bool platformShows : {false, true}) {
        SCOPED_TRACE(platformShows);
        fixture f;
        fakeAchievements got;
        got.platformShows = platformShows;
        f.scene->SetAchievements(&got);
        f.onMap();
        got.pending = {"rogue_act3", "no_such_achievement"};
        // One tick without keys is enough for the scene to collect the queue.
        f.press({});
        EXPECT_TRUE(got.pending.empty());
        // Two ids were queued, but one has no definition, so there is one toast and not two. When
        // the platform shows its own notices there is none, yet the queue is emptied all the same.
        EXPECT_EQ(f.scene->Toasts().size(), platformShows ? 0u : 1u);
    }
}

// The report is compared field by field with a run whose values were written by hand, so a swapped
// pair would show.
TEST_F(RogueScene, TheRunsEndIsReportedToTheAchievements) {
    for (bool victory : {true, false}) {
        SCOPED_TRACE(victory);
        fixture f;
        fakeAchievements got;
        f.scene->SetAchievements(&got);
        f.onMap();
        rogue::RunState& run = *f.scene->Run();
        run.Score = 5200, run.Act = 3, run.Lives = 1, run.MaxLives = 15, run.Currency = 640;
        // The relics are made-up ids. The report gives their number, and unknown ones count too.
        run.Relics = {"a", "b", "c"}, run.ElitesDefeated = 2, run.BossesDefeated = 1, run.RestNodesUsed = 0;
        run.StartTime = fixedSeconds() - 900;
        sceneTestDoor::finalize(*f.scene, victory);
        ASSERT_EQ(got.reports.size(), 1u);
        const achievement::RogueRunResult& r = got.reports[0];
        EXPECT_EQ(r.Victory, victory);
        EXPECT_EQ(r.Archetype, int64_t(run.Archetype));
        EXPECT_EQ(r.Score, 5200);
        EXPECT_EQ(r.Act, 3);
        EXPECT_EQ(r.Lives, 1);
        EXPECT_EQ(r.MaxLives, 15);
        EXPECT_EQ(r.Currency, 640);
        EXPECT_EQ(r.RelicCount, 3);
        EXPECT_EQ(r.ElitesDefeated, 2);
        EXPECT_EQ(r.BossesDefeated, 1);
        EXPECT_DOUBLE_EQ(r.RunDurationSec, 900);
    }
}

// A run without a start time reports no duration rather than the whole clock.
TEST_F(RogueScene, ARunWithoutAStartTimeReportsNoDuration) {
    fixture f;
    fakeAchievements got;
    f.scene->SetAchievements(&got);
    f.onMap();
    // Zero means that no start was recorded. Subtracting it from the clock would report a duration
    // of 1,700,000,000 seconds.
    f.scene->Run()->StartTime = 0;
    sceneTestDoor::finalize(*f.scene, false);
    ASSERT_EQ(got.reports.size(), 1u);
    EXPECT_DOUBLE_EQ(got.reports[0].RunDurationSec, 0);
}

TEST_F(RogueScene, AWonSeedIsBookmarkedAmongTheFiveBest) {
    struct Case {
        const char* name;
        int64_t memory;
        std::vector<int64_t> before;  // best scores; the run's seed is 7
        int64_t score;
        std::vector<int64_t> wantSeeds;
        int64_t wantClears;
    };
    // The list holds five seeds, best score first. In the third case 450 falls between 500 and
    // 400, so seed 7 takes fifth place and the seed with 400 drops out. In the last case the
    // newcomer has the same 700 and goes behind the seed already there.
    const Case cases[] = {
        {"without the upgrade nothing", 0, {}, 900, {}, 0},
        {"new seed joins in score order", 1, {1000, 500}, 700, {1, 7, 2}, 1},
        {"a sixth with the lowest score is dropped", 1, {900, 800, 600, 500, 400}, 450, {1, 2, 3, 4, 7}, 1},
        {"equal scores keep their order", 1, {700}, 700, {1, 7}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture f;
        f.save.levels["seed_memory"] = c.memory;
        // Seeds already kept are numbered from 1 in the order of their scores, so with at most
        // five of them none collides with the run's seed 7.
        for (size_t i = 0; i < c.before.size(); ++i)
            f.save.seeds.push_back({int64_t(i) + 1, 0, 0, c.before[i], 1, 0});
        f.onMap();
        // Replaces the seed taken from the clock, so the run can be found in the list by a known
        // number.
        f.scene->Run()->Seed = 7;
        f.scene->Run()->Score = c.score;
        sceneTestDoor::finalize(*f.scene, true);
        std::vector<int64_t> got;
        int64_t clears = 0;
        for (const save::RogueSavedSeed& s : f.save.seeds) {
            got.push_back(s.Seed);
            if (s.Seed == 7) clears = s.ClearCount;
        }
        if (c.memory == 0) {
            EXPECT_EQ(got.size(), c.before.size());
        } else {
            EXPECT_EQ(got, c.wantSeeds);
        }
        EXPECT_EQ(clears, c.wantClears);
    }
    // A won seed already kept gains a clear and keeps the better score.
    fixture f;
    f.save.levels["seed_memory"] = 1;
    // Seed 7 is already there with 900 points and 2 clears. A win with 300 points makes it 3
    // clears and leaves the 900 alone, and no second entry is added.
    f.save.seeds = {{7, 0, 0, 900, 2, 0}};
    f.onMap();
    f.scene->Run()->Seed = 7;
    f.scene->Run()->Score = 300;
    sceneTestDoor::finalize(*f.scene, true);
    ASSERT_EQ(f.save.seeds.size(), 1u);
    EXPECT_EQ(f.save.seeds[0].ClearCount, 3);
    EXPECT_EQ(f.save.seeds[0].BestScore, 900);
}

// A small event: the first choice costs credits and gives two relics (one
// the run already owns), the second heals, the third is ADAGIO's only.
rogue::events::EventDef testEvent(bool story = false, int64_t step = 0) {
    rogue::events::EventDef e;
    e.ID = "test_cache";
    e.Title = "TEST CACHE";
    e.IsStory = story;
    e.StoryStep = step;
    e.Choices = {{"Trade", "", "-30 Credits", std::nullopt},
                 {"Heal", "", "+2 Lives", std::nullopt},
                 {"Listen", "", "", rogue::ArchetypeID::ADAGIO}};
    // Plays the part of a game event: it changes the run and returns the text shown as the
    // outcome. A choice that changes nothing returns an empty text.
    e.Apply = [](rogue::RunState& r, data::RandomSource&, int64_t k) -> std::string {
        if (k == 0) {
            r.Currency -= 30;
            // The OVERTURE test run already has this relic, so the next one is the only real gain,
            // and the outcome text names just that one.
            r.AddRelic("signal_amp");
            r.AddRelic("rapid_clock");
            return "-30 Credits, Acquired: Rapid Clock";
        }
        if (k == 1) {
            r.Lives += 2;
            return "+2 Lives";
        }
        return {};
    };
    return e;
}

TEST_F(RogueScene, EventChoiceChangesTheRunAndRecordsIt) {
    fixture f;
    f.onMap();
    const rogue::events::EventDef ev = testEvent();
    door::showEvent(*f.scene, &ev);
    // Choices are given by their index in the event. The third belongs to another archetype, so it
    // is left out and the list ends at 1.
    EXPECT_EQ(f.scene->EventVisibleChoices(), (std::vector<int64_t>{0, 1}));
    rogue::RunState& run = *f.scene->Run();
    const int64_t credits = run.Currency;
    // A precondition of the discovery check below: had the relic been new to the run, two ids
    // would be reported.
    ASSERT_TRUE(run.HasRelic("signal_amp"));
    f.scene->applyEventChoice(0);
    EXPECT_EQ(f.scene->EventOutcome(), "-30 Credits, Acquired: Rapid Clock");
    EXPECT_EQ(run.Currency, credits - 30);
    EXPECT_TRUE(run.SeenEvents["test_cache"]);
    EXPECT_EQ(f.save.relicsFound, std::vector<std::string>{"rapid_clock"});
    ASSERT_EQ(f.save.log.size(), 1u);
    const save::SavedAnomalyEncounter& e = f.save.log.back();
    // An event shares its log with the fights and is marked there by a node type of -1.
    EXPECT_EQ(e.NodeType, -1);
    EXPECT_TRUE(e.Victory);
    // The difference in credits keeps its sign, so a price paid is logged as a negative gain.
    EXPECT_EQ(e.CurrencyEarned, -30);
    EXPECT_EQ(e.LivesLost, 0);
    EXPECT_EQ(e.EventID, "test_cache");
    EXPECT_EQ(e.EventChoice, 0);
    EXPECT_EQ(e.EventChoiceLabel, "Trade");
    EXPECT_EQ(e.Timestamp, fixedSeconds());
    ASSERT_TRUE(f.save.active);
    EXPECT_EQ(f.save.active->ActiveEventID, "test_cache");
    ASSERT_TRUE(f.save.active->SeenEvents);
    EXPECT_TRUE(f.save.active->SeenEvents->contains("test_cache"));
    // An ordinary event must not use up the one story event a run may show.
    EXPECT_FALSE(f.save.active->StoryEventShownThisRun);
}

// Checks the keys on both halves of an event: digits choose a card, then Enter confirms the
// outcome after a delay.
TEST_F(RogueScene, EventKeysAndTheOutcomeConfirm) {
    fixture f;
    f.onMap();
    const rogue::events::EventDef ev = testEvent();
    door::showEvent(*f.scene, &ev);
    const int64_t lives = f.scene->Run()->Lives;
    f.press({12});  // key 3: only two cards show
    EXPECT_TRUE(f.scene->EventOutcome().empty());
    f.press({11, 12});  // 2 and 3 together: 2 is tested first
    EXPECT_EQ(f.scene->EventOutcome(), "+2 Lives");
    EXPECT_EQ(f.scene->Run()->Lives, lives + 2);
    // A second choice while the outcome shows is refused.
    EXPECT_FALSE(f.scene->MCPRogueChoose(1));
    EXPECT_EQ(f.save.log.size(), 1u);
    // Enter is ignored while the outcome has been up for less than a second: 59 presses in 59
    // ticks do nothing, and the sixtieth starts the fade.
    for (int i = 0; i < 59; ++i) f.press({2});
    EXPECT_FALSE(f.scene->Transitioning());
    f.press({2});
    EXPECT_TRUE(f.scene->Transitioning());
    f.finishFade();
    EXPECT_EQ(f.scene->State(), StateMap);
    EXPECT_EQ(f.scene->ActiveEvent(), nullptr);
}

TEST_F(RogueScene, StoryChoiceAdvancesTheArchetypesStory) {
    struct row {
        int64_t saved, eventStep, want;
    };
    // The new step is one more than the larger of the saved step and the event's own. With 3 saved
    // and step 5 the result is 6, with 7 saved it is 8, and an event step of -1 leaves the saved 4
    // to become 5. The story therefore does not go backwards.
    for (const row r : {row{3, 5, 6}, row{7, 5, 8}, row{4, -1, 5}}) {
        fixture f;
        f.onMap();
        // Charges are available, so the refused reroll is due to the story event and not to an
        // empty count.
        f.scene->Run()->EventRerollsLeft = 2;
        f.save.storyStep = r.saved;
        const rogue::events::EventDef ev = testEvent(true, r.eventStep);
        door::showEvent(*f.scene, &ev);
        f.press({4});  // R: a story event is not rerolled
        EXPECT_EQ(f.scene->Run()->EventRerollsLeft, 2);
        f.scene->applyEventChoice(1);
        EXPECT_EQ(f.save.storyStep, r.want) << r.saved << " " << r.eventStep;
        EXPECT_TRUE(f.scene->Run()->StoryEventShownThisRun);
    }
}

TEST_F(RogueScene, EventNodeOpensAnEventThatResumes) {
    fixture f;
    f.onMap();
    int64_t node = -1;
    // Takes the first event node found on the map, whether reachable or not, as enterNode itself
    // is called without that check.
    for (const rogue::Node& n : f.scene->Run()->Map->AllNodes())
        if (n.Type == rogue::NodeType::EVENT) {
            node = n.ID;
            break;
        }
    ASSERT_GE(node, 0);
    f.scene->enterNode(node);
    ASSERT_EQ(f.scene->State(), StateEvent);
    const rogue::events::EventDef* ev = f.scene->ActiveEvent();
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(f.save.active->ActiveEventID, ev->ID);
    f.restart();
    ASSERT_EQ(f.scene->State(), StateEvent);
    // Compares addresses. After the restart the saved id leads back to the very same event
    // definition, not to a copy of it.
    EXPECT_EQ(f.scene->ActiveEvent(), ev);
    auto reply = f.scene->MCPRogueChoose(1);
    ASSERT_TRUE(reply) << reply.error().Message();
    EXPECT_EQ(*reply, "event choice 1 applied — view is now event");
    const std::string outcome = f.scene->EventOutcome();
    EXPECT_FALSE(outcome.empty());
    // Closed on the outcome, the run comes back to it.
    f.restart();
    EXPECT_EQ(f.scene->State(), StateEvent);
    EXPECT_EQ(f.scene->EventOutcome(), outcome);
    EXPECT_NE(f.scene->MCPRogueStateJSON().find("\"event_outcome\""), std::string::npos);
}

// The console stages an upgrade draft and a rest's results on a fresh map run.
TEST_F(RogueScene, ConsoleStagesTheUpgradeDraftAndTheRest) {
    // Two names for one screen, the second written with a capital: names are matched without
    // regard to case.
    for (const char* id : {"draft", "Upgrade"}) {
        fixture f;
        ASSERT_TRUE(f.scene->LaunchRogueScenario(id, "overture")) << id;
        EXPECT_EQ(f.scene->State(), StateDraft) << id;
        EXPECT_FALSE(f.scene->DraftChoices().empty()) << id;
        EXPECT_EQ(f.scene->Run()->DraftRerollsLeft, 1) << id;
    }
    fixture f;
    ASSERT_TRUE(f.scene->LaunchRogueScenario("rest", "overture"));
    EXPECT_EQ(f.scene->State(), StateRest);
    EXPECT_EQ(f.scene->Run()->Lives, 12);
    EXPECT_EQ(f.scene->Run()->MaxLives, 18);
    EXPECT_NE(f.scene->MCPRogueStateJSON().find("\"view\":\"rest\""), std::string::npos);
}

// Every listed console scenario stages its screen and shows the scene.
TEST_F(RogueScene, ConsoleStagesEveryListedScenario) {
    // The temporary fixture and its scene are gone at the end of this statement, so the list has
    // to be a copy of its own.
    const std::vector<devconsole::TutorialEntry> list = fixture().scene->AvailableRogueScenarios();
    ASSERT_EQ(list.size(), 19u);
    EXPECT_EQ(list[1].ID, "rogue briefing [arch]");
    EXPECT_EQ(list.back().ID, "rogue hub");
    // Short names, aliases and mixed case stand side by side here, and each must lead to the
    // screen given with it.
    const struct {
        const char* id;
        int64_t state;
    } cases[] = {
        {"briefing", StateStarterDraft}, {"Starter", StateStarterDraft},  {"map", StateMap},
        {"inv", StateMap},               {"pre", StatePreCombat},         {"final-boss", StatePreCombat},
        {"results", StatePostCombat},    {"rewards", StatePostCombatReward}, {"shop", StateShop},
        {"event", StateEvent},           {"rest", StateRest},             {"mut", StateMutationDraft},
        {"MutPick", StateMutationDraft}, {"act_transition", StateActTransition},
    };
    for (const auto& c : cases) {
        fixture f;
        auto r = f.scene->LaunchRogueScenario(c.id, "");
        ASSERT_TRUE(r) << c.id << ": " << r.error().Message();
        EXPECT_EQ(f.scene->State(), c.state) << c.id;
        ASSERT_NE(f.scene->Run(), nullptr) << c.id;
        // An empty archetype argument selects STACCATO.
        EXPECT_EQ(f.scene->Run()->Archetype, rogue::ArchetypeID::STACCATO) << c.id;
        EXPECT_EQ(f.host.scenes, std::vector<game::SceneID>{game::SceneRogue}) << c.id;
        // No player's run was saved in this profile, so the staged run is saved like a normal one.
        EXPECT_TRUE(f.save.active.has_value()) << c.id;
    }
}

// The won run's summary staged from the console: its shards and mastery are
// worked out for the screen, and the profile gains no run, shards or mastery.
TEST_F(RogueScene, ConsoleStagesTheRunCompleteSummaryWithoutRecordingIt) {
    fixture f;
    ASSERT_TRUE(f.scene->LaunchRogueScenario("complete", "adagio"));
    EXPECT_EQ(f.scene->State(), StateRunComplete);
    ASSERT_NE(f.scene->Run(), nullptr);
    EXPECT_EQ(f.scene->Run()->Archetype, rogue::ArchetypeID::ADAGIO);
    // The expected figure comes from the game's own formula, fed with the staged values, so a
    // change in the formula does not break this check.
    EXPECT_EQ(f.scene->RunEndShards(), rogue::CalculateShards(18420, 4, true, 0, f.scene->Run()->AscensionLevel));
    EXPECT_GT(f.scene->RunEndShards(), 0);
    EXPECT_EQ(f.host.scenes, std::vector<game::SceneID>{game::SceneRogue});
    EXPECT_TRUE(f.save.history.empty());
    EXPECT_EQ(f.save.shards, 0);
    EXPECT_EQ(f.save.masteryXP, 0);
    EXPECT_EQ(f.save.ascension, 0);
}

// A scenario staged over the player's saved run plays on without taking its
// place in the profile: not when staged, not at the shop it enters, not when
// it is left and entered again, not when it is abandoned. Over no saved run
// the staged run is kept as any run is.
TEST_F(RogueScene, AStagedRunLeavesThePlayersSavedRunAlone) {
    fixture f;
    f.onMap();
    f.scene->persistRun();
    ASSERT_TRUE(f.save.active.has_value());
    // A copy, because the record in the profile is what the staged run could overwrite.
    const save::RogueSaveData players = *f.save.active;
    const int64_t saves = f.save.saves;
    for (const char* id : {"shop", "map", "postcombat"}) {
        ASSERT_TRUE(f.scene->LaunchRogueScenario(id, "")) << id;
        f.scene->OnExit();
        f.scene->OnEnter();
        ASSERT_TRUE(f.save.active.has_value()) << id;
        EXPECT_EQ(f.save.active->Seed, players.Seed) << id;
        EXPECT_EQ(f.save.active->Archetype, players.Archetype) << id;
        // The write counter stands still, so the player's record was not rewritten, not even with
        // equal contents.
        EXPECT_EQ(f.save.saves, saves) << id;
    }
    EXPECT_EQ(f.scene->Run()->Archetype, rogue::ArchetypeID::STACCATO);
    // Abandons the staged run. The player's record, which belongs to another run, must survive it.
    f.scene->AbandonRun();
    ASSERT_TRUE(f.save.active.has_value());
    EXPECT_EQ(f.save.active->Seed, players.Seed);
    // The player's own run comes back, and is kept again as it goes on.
    f.scene->OnEnter();
    ASSERT_NE(f.scene->Run(), nullptr);
    EXPECT_EQ(f.scene->Run()->Archetype, rogue::ArchetypeID::OVERTURE);
    const int64_t resumed = f.save.saves;
    f.scene->persistRun();
    // Exactly one more write: saving works again once the player's own run is loaded.
    EXPECT_EQ(f.save.saves, resumed + 1);
}

TEST_F(RogueScene, ConsoleScenariosShowWhatTheyName) {
    {
        fixture f;
        ASSERT_TRUE(f.scene->LaunchRogueScenario("briefing", "adagio"));
        EXPECT_TRUE(f.scene->BriefingVisible());
    }
    {
        fixture f;
        // A single letter is enough to name the archetype here.
        ASSERT_TRUE(f.scene->LaunchRogueScenario("inventory", "o"));
        EXPECT_TRUE(f.scene->InventoryOpen());
        // Staged from the run scene itself: the switch leaves and enters it again.
        f.scene->OnExit();
        f.scene->OnEnter();
        EXPECT_TRUE(f.scene->InventoryOpen());
        EXPECT_GE(f.scene->Run()->Towers.size(), 12u);
        EXPECT_EQ(f.scene->Run()->Currency, 520);
        EXPECT_EQ(f.scene->Run()->Heat, 12);
    }
    {
        // The stress build prefers an elite, and the node carries every modifier.
        fixture f;
        ASSERT_TRUE(f.scene->LaunchRogueScenario("precombat", "overture"));
        const rogue::Node* n = f.scene->Run()->Map->Find(f.scene->PreCombatNodeID());
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->Act, 0);
        // The elite is a preference, not a promise, so its directive is checked only when the
        // chosen node is one.
        if (n->Type == rogue::NodeType::ELITE) { EXPECT_TRUE(n->EliteDirective.has_value()); }
        EXPECT_FALSE(n->Anomalies.empty());
        ASSERT_FALSE(n->Contracts.empty());
        EXPECT_FALSE(f.scene->PreCombatContractAccepted());
    }
    {
        fixture f;
        ASSERT_TRUE(f.scene->LaunchRogueScenario("boss", "overture"));
        const rogue::Node* n = f.scene->Run()->Map->Find(f.scene->PreCombatNodeID());
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->Type, rogue::NodeType::BOSS);
        EXPECT_EQ(f.scene->Run()->Act, 3);
    }
    {
        fixture f;
        ASSERT_TRUE(f.scene->LaunchRogueScenario("postcombat", "overture"));
        const rogue::Node* n = f.scene->Run()->Map->Find(f.scene->Run()->CurrentNodeID);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->Type, rogue::NodeType::ELITE);
        EXPECT_TRUE(f.scene->Counters().applied);
        EXPECT_TRUE(f.scene->Counters().wasVictory);
        // An exact comparison is right here, because the timer is staged with this constant and no
        // tick has been added to it.
        EXPECT_EQ(door::resultTimer(*f.scene), 2.05);
    }
    {
        fixture f;
        ASSERT_TRUE(f.scene->LaunchRogueScenario("reward", "overture"));
        const auto& offers = f.scene->RewardChoices();
        ASSERT_EQ(offers.size(), 4u);
        EXPECT_EQ(offers[2].RelicID, "quantum_core");
        EXPECT_EQ(offers[2].Label, "[LEGENDARY] Quantum Core");
        EXPECT_EQ(offers[3].Type, 5);
        EXPECT_EQ(offers[3].Label, "TOWER MUTATION");
        // The first two offers are cards, or a credit reward in a card's place.
        for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(offers[i].Type == 6 || offers[i].Label == "+20 Credits");
    }
    {
        fixture f;
        ASSERT_TRUE(f.scene->LaunchRogueScenario("mutation", "overture"));
        EXPECT_FALSE(door::mutationPick(*f.scene));
        EXPECT_EQ(door::mutationTower(*f.scene), "pulse");
        // The tower is already known in this form of the screen, so real mutations are on offer.
        for (const rogue::TowerMutation& m : door::mutationChoices(*f.scene)) EXPECT_FALSE(m.Name.empty());
    }
    {
        fixture f;
        ASSERT_TRUE(f.scene->LaunchRogueScenario("mutation_pick", "overture"));
        EXPECT_TRUE(door::mutationPick(*f.scene));
        EXPECT_TRUE(door::mutationTower(*f.scene).empty());
        // Here the tower is still to be picked, so no tower is set and the mutation slots stay
        // blank.
        for (const rogue::TowerMutation& m : door::mutationChoices(*f.scene)) EXPECT_TRUE(m.Name.empty());
    }
    {
        fixture f;
        ASSERT_TRUE(f.scene->LaunchRogueScenario("act", "overture"));
        EXPECT_EQ(f.scene->Run()->Act, 1);
        EXPECT_EQ(door::actCard(*f.scene), std::make_pair(int64_t(0), int64_t(1)));
    }
}

TEST_F(RogueScene, ConsoleLeavesForTheFightAndTheHub) {
    {
        fixture f;
        ASSERT_TRUE(f.scene->LaunchRogueScenario("fight", "overture"));
        EXPECT_TRUE(f.host.cfg.has_value());
        EXPECT_TRUE(f.scene->EncounterEngaged());
    }
    {
        fixture f;
        ASSERT_TRUE(f.scene->LaunchRogueScenario("hub", ""));
        EXPECT_EQ(f.host.returnsToRogue, 1);
        EXPECT_EQ(f.host.scenes, std::vector<game::SceneID>{game::SceneStageSelect});
    }
    {
        // Without the gameplay scene the fight cannot start.
        fixture f;
        // The replaced scene takes its wiring with it, so the new one needs the profile again. Its
        // second argument is null, which stands for having no gameplay scene to receive a fight.
        f.scene = std::make_unique<Scene>(&f.host, nullptr);
        f.scene->SetSaveManager(&f.save);
        auto r = f.scene->LaunchRogueScenario("combat", "overture");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().Message(), "gameplay scene unavailable");
    }
}

TEST_F(RogueScene, ConsoleRefusesAnUnknownArchetypeBeforeTheScenario) {
    fixture f;
    // Both arguments are wrong. The message is about the archetype, which shows that it is checked
    // first.
    auto r = f.scene->LaunchRogueScenario("nonsense", "7");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "unknown rogue archetype \"7\"");
    EXPECT_EQ(f.scene->Run(), nullptr);
    EXPECT_TRUE(f.host.scenes.empty());
    // With the archetype in order, the scenario is refused, and the message repeats the name as
    // typed, capital included.
    r = f.scene->LaunchRogueScenario("Nonsense", "");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Message(), "unknown rogue scenario \"Nonsense\"; run 'rogues' for IDs");
}

// The same scenario twice for one archetype shows the same run.
TEST_F(RogueScene, ConsoleStagesTheSameRunTwice) {
    fixture f;
    ASSERT_TRUE(f.scene->LaunchRogueScenario("reward", "crescendo"));
    const int64_t seed = f.scene->Run()->Seed;
    // The cards and labels are copied, because the second launch replaces the run and its offers.
    const std::vector<std::string> cards = f.scene->Run()->Cards;
    std::vector<std::string> labels;
    for (const RewardChoice& c : f.scene->RewardChoices()) labels.push_back(c.Label);
    ASSERT_TRUE(f.scene->LaunchRogueScenario("reward", "crescendo"));
    EXPECT_EQ(f.scene->Run()->Seed, seed);
    EXPECT_EQ(f.scene->Run()->Cards, cards);
    std::vector<std::string> again;
    for (const RewardChoice& c : f.scene->RewardChoices()) again.push_back(c.Label);
    EXPECT_EQ(again, labels);
}

TEST_F(RogueScene, EventRerollSpendsACharge) {
    fixture f;
    ASSERT_TRUE(f.scene->LaunchRogueScenario("Event", "overture"));
    EXPECT_EQ(f.scene->Run()->Seed, 20260518);
    EXPECT_EQ(f.scene->Run()->Currency, 180);
    ASSERT_EQ(f.scene->State(), StateEvent);
    ASSERT_NE(f.scene->ActiveEvent(), nullptr);
    EXPECT_EQ(f.scene->ActiveEvent()->ID, "abandoned_cache");
    EXPECT_EQ(f.scene->EventVisibleChoices().size(), 4u);  // the fourth is OVERTURE's own
    // Refused, because the staged run has no reroll charge yet. The same call succeeds once one
    // has been given.
    EXPECT_FALSE(f.scene->MCPRogueReroll());
    f.scene->Run()->EventRerollsLeft = 1;
    auto r = f.scene->MCPRogueReroll();
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, "event rerolled");
    EXPECT_EQ(f.scene->Run()->EventRerollsLeft, 0);
    // The event that was rerolled away counts as seen.
    EXPECT_TRUE(f.scene->Run()->SeenEvents["abandoned_cache"]);
    ASSERT_NE(f.scene->ActiveEvent(), nullptr);
    EXPECT_NE(f.scene->ActiveEvent()->ID, "abandoned_cache");
}

TEST_F(RogueScene, DueStoryEventOpensOnTheMapOnce) {
    fixture f;
    // Step 0 makes the archetype's first story event due. The fake profile normally starts past
    // the last one, which keeps story events out of the other tests.
    f.save.storyStep = 0;
    f.onMap();
    ASSERT_TRUE(door::tryStory(*f.scene));
    ASSERT_EQ(f.scene->State(), StateEvent);
    EXPECT_EQ(f.scene->ActiveEvent()->ID, "story_overture_0");
    EXPECT_TRUE(f.scene->Run()->StoryEventShownThisRun);
    // Puts the run back on the map by force. The second attempt is refused because the run has
    // already shown its story event.
    door::state(*f.scene) = StateMap;
    EXPECT_FALSE(door::tryStory(*f.scene));
    // Without a profile no story event opens.
    fixture g;
    g.scene->SetSaveManager(nullptr);
    g.onMap();
    EXPECT_FALSE(door::tryStory(*g.scene));
}

// The first SHOP node of the map, entered.
int64_t enterShop(fixture& f) {
    for (const rogue::Node& n : f.scene->Run()->Map->AllNodes())
        if (n.Type == rogue::NodeType::SHOP) {
            // Entered without asking whether it is reachable. A map without a shop gives -1, so
            // callers check the result before going on.
            f.scene->enterNode(n.ID);
            return n.ID;
        }
    return -1;
}

ShopItem offer(int64_t type, std::string tower, std::string skill, int64_t heal, int64_t cost) {
    ShopItem i;
    i.Type = type, i.TowerID = std::move(tower), i.SkillID = std::move(skill), i.HealAmount = heal, i.Cost = cost;
    return i;
}

// The pointer leads into the scene's own stock and is good only until that stock changes. Null
// means that no such offer exists.
const ShopItem* offerOfKind(const Scene& s, int64_t kind) {
    for (const ShopItem& i : s.ShopItems())
        if (i.Type == kind) return &i;
    return nullptr;
}

TEST_F(RogueScene, ShopStocksFourPricedOffers) {
    struct row {
        int64_t discount, repair, filler;
    };
    // A profile's level beyond the upgrade's range counts as its nearest end.
    for (const row r : {row{0, 75, 55}, row{3, 52, 38}, row{12, 52, 38}, row{-4, 75, 55}}) {
        fixture f;
        f.save.levels["shop_discount"] = r.discount;
        f.onMap();
        f.scene->Run()->Towers.clear();  // no skill to offer
        ASSERT_GE(enterShop(f), 0);
        ASSERT_EQ(f.scene->State(), StateShop);
        const auto& stock = f.scene->ShopItems();
        ASSERT_EQ(stock.size(), 4u);
        EXPECT_EQ(offerOfKind(*f.scene, ShopItemOverdriveCore), nullptr);  // never in the first act
        EXPECT_EQ(stock[0].Label, "+4 Lives");
        EXPECT_EQ(stock[0].Cost, r.repair);
        EXPECT_EQ(stock[1].Type, ShopItemRelic);
        EXPECT_EQ(stock[2].Label, "+2 Lives");
        EXPECT_EQ(stock[3].Cost, r.filler);
        // The restock price is 50 in each of these rows, so the discount does not apply to it.
        EXPECT_EQ(f.scene->ShopRerollCost(), 50);
        ASSERT_TRUE(f.save.active);
        EXPECT_EQ(f.save.active->ShopItems->size(), 4u);
    }
}

TEST_F(RogueScene, UpgradeLevelsBeyondTheirRangeAreClamped) {
    // Starts a new run in its own fixture for each level, so the calls cannot influence one
    // another.
    auto startingLives = [](int64_t level) {
        fixture f;
        f.save.levels["bonus_life"] = level;
        f.save.levels["rest_heal"] = level;
        f.onMap();
        return f.scene->Run()->MaxLives;
    };
    EXPECT_EQ(startingLives(99), startingLives(3));
    EXPECT_EQ(startingLives(-7), startingLives(0));
    // The three levels are worth three lives in all, which also shows that the two equalities
    // above do not hold merely because the upgrade has no effect.
    EXPECT_EQ(startingLives(3), startingLives(0) + 3);
}

TEST_F(RogueScene, ShopTrimsTheCheapKindsFirst) {
    using K = std::vector<int64_t>;
    struct row {
        K in, want;
    };
    // The numbers are offer types, and the stock is cut down to four. The first row has six
    // offers, so type 4 goes and then type 2. The second has five, so removing type 4 is enough
    // and both offers of type 2 stay. The order of the remaining offers is kept.
    const row rows[] = {
        {{1, 1, 1, 2, 3, 4}, {1, 1, 1, 3}},  // the core and the repair go
        {{1, 2, 3, 4, 2}, {1, 2, 3, 2}},     // five: the core alone goes
        {{1, 1, 3, 4}, {1, 1, 3, 4}},        // four: nothing goes
    };
    for (const row& r : rows) {
        fixture f;
        // Works on the scene's stock alone; neither a run nor a profile entry is needed for the
        // trim.
        auto& shop = door::shop(*f.scene);
        shop.clear();
        for (int64_t k : r.in) shop.push_back(offer(k, "", "", 0, 0));
        door::trimShop(*f.scene);
        K got;
        for (const ShopItem& i : shop) got.push_back(i.Type);
        EXPECT_EQ(got, r.want);
    }
}

TEST_F(RogueScene, ShopPurchasesAndRestocks) {
    fixture f;
    f.onMap();
    ASSERT_GE(enterShop(f), 0);
    rogue::RunState& run = *f.scene->Run();
    auto& shop = door::shop(*f.scene);
    // Replaces the random stock with four known offers: an affordable heal, a tower the run
    // already owns, a firing mode and an offer that costs too much.
    shop = {offer(ShopItemHeal, "", "", 4, 75), offer(ShopItemTower, run.Towers.front(), "", 0, 40),
            offer(ShopItemSkill, "hero_overture", "hero_overture_dmg_4", 0, 10),
            offer(ShopItemOverdriveCore, "", "", 0, 200)};
    run.Currency = 100;
    // One life is missing while the heal gives 4, so the purchase has to stop at the maximum.
    run.Lives = run.MaxLives - 1;
    auto r = f.scene->MCPRogueShopBuy(1);
    ASSERT_TRUE(r) << r.error().Message();
    EXPECT_EQ(*r, "purchased shop item 1 for 75 — 25 currency remains");
    EXPECT_EQ(run.Lives, run.MaxLives);  // capped
    // This call counts items from 1, so the heal at index 0 is item 1.
    EXPECT_EQ(f.scene->MCPRogueShopBuy(1).error().Message(), "item 1 is already sold");
    // A tower the run owns is not sold, and costs nothing.
    f.scene->purchaseShopItem(1);
    // purchaseShopItem counts from 0, so index 1 was the tower. The credits left over from the
    // heal are untouched.
    EXPECT_EQ(run.Currency, 25);
    EXPECT_FALSE(shop[1].Sold);
    // A firing mode while the tower has one is locked from the next tick.
    run.TowerModes["hero_overture"] = "maestro";
    // The lock is worked out during an update, so the changed mode has no effect on the offer
    // until this tick has run.
    door::update(*f.scene, 1);
    EXPECT_TRUE(shop[2].Locked);
    EXPECT_EQ(f.scene->MCPRogueShopBuy(3).error().Message(), "item 3 is locked (firing-mode conflict)");
    EXPECT_EQ(f.scene->MCPRogueShopBuy(4).error().Message(), "insufficient currency: item costs 200, have 25");
    EXPECT_EQ(f.scene->MCPRogueShopBuy(5).error().Message(), "shop has 4 items, got 5");

    // Restocks: a free one changes no price, then 50 and 80.
    run.Currency = 1000;
    door::freeRerolls(*f.scene) = 1;
    struct step {
        int64_t currency, nextCost;
    };
    // The free restock leaves 1000 credits and the price at 50. Paying 50 leaves 950 and raises
    // the price to 80; paying 80 leaves 870 and raises it to 110, so each paid restock adds 30.
    for (const step s : {step{1000, 50}, step{950, 80}, step{870, 110}}) {
        EXPECT_EQ(*f.scene->MCPRogueReroll(), "shop rerolled");
        EXPECT_EQ(run.Currency, s.currency);
        EXPECT_EQ(f.scene->ShopRerollCost(), s.nextCost);
        EXPECT_EQ(f.scene->ShopItems().size(), 4u);
    }
    run.Currency = 10;  // too poor: refused, still answered
    EXPECT_EQ(*f.scene->MCPRogueReroll(), "shop rerolled");
    // The reply reads the same whether or not the restock took place, so the unchanged credits are
    // what shows the refusal.
    EXPECT_EQ(run.Currency, 10);
    // Escape leaves with a fade.
    f.press({1});
    f.finishFade();
    EXPECT_EQ(f.scene->State(), StateMap);
}

TEST_F(RogueScene, RunEndPaysMasteryAscensionAndFirstRunShards) {
    struct row {
        bool victory;
        int64_t act, runs, ascension;
        int64_t wantXP, wantAscension;
        std::vector<std::string> wantToasts;
    };
    // With the same score, a win in act 4 pays 110 mastery points and a defeat in act 2 pays 50.
    // The ascension rises by one after a win, from 4 to 5 here, but not after a defeat and not
    // above 20.
    const row rows[] = {
        {true, 4, 0, 4, 110, 5, {"MASTERY LEVEL UP", "ASCENSION MILESTONE"}},  // 110 xp reaches M1
        {false, 2, 3, 4, 50, 4, {"MASTERY LEVEL UP"}},                        // 50 xp is M1 too
        {true, 4, 3, 20, 110, 20, {"MASTERY LEVEL UP"}},                      // at 20 nothing rises
    };
    for (const row& r : rows) {
        fixture f;
        f.save.runs = r.runs;
        f.save.ascension = r.ascension;
        f.onMap();
        // Act 4 means that the last act is done. It is set by hand, as is the score, because no
        // fight is played here.
        f.scene->Run()->Act = r.act;
        f.scene->Run()->Score = 4000;
        door::finalize(*f.scene, r.victory);
        EXPECT_EQ(f.scene->State(), StateRunComplete);
        EXPECT_EQ(f.save.masteryXP, r.wantXP);
        EXPECT_EQ(f.save.ascension, r.wantAscension);
        std::vector<std::string> titles;
        for (const rogueToast& t : f.scene->Toasts()) titles.push_back(t.title);
        EXPECT_EQ(titles, r.wantToasts) << r.victory << " " << r.act;
        ASSERT_EQ(f.save.history.size(), 1u);
        EXPECT_EQ(f.save.history.back().Score, 4000);
        EXPECT_EQ(f.save.history.back().Shards, f.scene->RunEndShards());
        // The summary, the history entry and the shards paid to the profile must all give the same
        // figure.
        EXPECT_EQ(f.save.shards, f.scene->RunEndShards());
        ASSERT_EQ(f.save.matches.size(), 1u);
        EXPECT_EQ(f.save.matches.back().GameMode, "rogue");
        EXPECT_FALSE(f.save.active);
    }
    // The first recorded run of an archetype earns 15 more.
    fixture a, b;
    // A profile with an earlier run on record. The other fixture has none, and both runs then end
    // alike, so the difference in shards is the first-run bonus alone.
    b.save.runs = 1;
    for (fixture* f : {&a, &b}) {
        f->onMap();
        f->scene->Run()->Act = 4;
        f->scene->Run()->Score = 4000;
        door::finalize(*f->scene, true);
    }
    EXPECT_EQ(a.scene->RunEndShards(), b.scene->RunEndShards() + 15);
}

TEST_F(RogueScene, ClaimedMilestoneRaisesNoSecondToast) {
    fixture f;
    // The win raises the ascension from 4 to 5, and 5 is already claimed. The level still rises,
    // but the milestone toast is not shown again.
    f.save.ascension = 4;
    f.save.claimed = {5};
    f.save.masteryXP = 5000;  // already at the top level
    f.onMap();
    door::finalize(*f.scene, true);
    EXPECT_EQ(f.save.ascension, 5);
    EXPECT_TRUE(f.scene->Toasts().empty());
    // The upgrade that allows a won run to be continued is not set in this profile, so no offer is
    // made.
    EXPECT_FALSE(f.scene->OuroborosAvailable());
}

// A won run continues at one more ascension with its build: towers, skills,
// modes, relics and mutations carry over; lives, credits, heat and the map
// start afresh, and the starter draft is skipped. Leaving a later summary
// ends the chain.
TEST_F(RogueScene, OuroborosContinuesTheBuildAtTheNextAscension) {
    struct row {
        int64_t ascension, chain, key;
        int64_t wantAscension;
    };
    // The first row continues with O from ascension 4, the second with Space from 19 in a chain of
    // 2. Both raise the level by one and lengthen the chain by one.
    for (const row r : {row{4, 0, 5, 5}, row{19, 2, 3, 20}}) {
        fixture f;
        f.save.levels["ouroboros"] = 1;
        f.save.chain = r.chain;
        f.onMap();
        rogue::RunState& old = *f.scene->Run();
        old.AscensionLevel = r.ascension;
        old.AddTower("pulse");
        old.AddSkill("pulse", "pulse_dmg_1");
        old.TowerModes["pulse"] = "burst";
        old.AddRelic("glass_cannon");
        old.Mutations.push_back({"pulse", 3});
        // Values that no fresh run would have, so anything wrongly carried over shows up below.
        old.Lives = 2, old.Currency = 999, old.Heat = 12, old.Act = 4;
        // Copies are taken because continuing puts a new run in place of this one; the reference
        // to the old run is not used after that.
        const std::vector<std::string> towers = old.Towers;
        const auto skills = old.Skills;
        const auto modes = old.TowerModes;
        const std::vector<std::string> relics = old.Relics;
        const int64_t entered = f.scene->ReachableNodes().front();
        // Marks one node of the old map. The new run has the same seed and so the same node ids,
        // and this mark is what tells a new map from a reused one.
        old.Map->Find(entered)->Visited = true;
        old.CurrentNodeID = entered;
        const int64_t oldSeed = old.Seed;
        door::finalize(*f.scene, true);
        ASSERT_TRUE(f.scene->OuroborosAvailable()) << r.ascension;
        f.press({int(r.key)});

        ASSERT_EQ(f.scene->State(), StateMap) << r.ascension;
        const rogue::RunState& run = *f.scene->Run();
        EXPECT_EQ(run.AscensionLevel, r.wantAscension);
        EXPECT_EQ(f.save.selected, r.wantAscension);
        EXPECT_EQ(f.save.chain, r.chain + 1);
        EXPECT_EQ(run.Towers, towers);
        EXPECT_EQ(run.Skills, skills);
        EXPECT_EQ(run.TowerModes, modes);
        EXPECT_EQ(run.Mutations, (std::vector<rogue::AppliedMutation>{{"pulse", 3}}));
        EXPECT_EQ(run.Relics, relics);
        EXPECT_EQ(run.Lives, run.MaxLives);  // a fresh run's lives
        EXPECT_NE(run.Currency, 999);
        EXPECT_EQ(run.Heat, 0);
        EXPECT_EQ(run.Act, 0);
        EXPECT_EQ(run.CurrentNodeID, -1);
        EXPECT_FALSE(run.Map->Find(entered)->Visited);  // a new map
        EXPECT_EQ(run.Seed, oldSeed);  // the test clock gives every run the same seed
        EXPECT_FALSE(f.scene->OuroborosAvailable());
        ASSERT_TRUE(f.save.active);
        EXPECT_EQ(f.save.active->SceneState, StateMap);

        // The next summary is left: the chain is over.
        door::closeBriefing(*f.scene);
        door::finalize(*f.scene, false);
        f.press({2});
        // Enter on the later summary leaves for the stage selection, and the saved chain goes back
        // to 0.
        EXPECT_EQ(f.save.chain, 0);
        EXPECT_EQ(f.host.scenes.back(), game::SceneStageSelect);
    }
    // At the top ascension a continue stays there.
    fixture f;
    f.save.levels["ouroboros"] = 1;
    f.onMap();
    f.scene->Run()->AscensionLevel = 20;
    // Called directly on a running run, without a summary, to look at the level alone.
    f.scene->ouroborosContinue();
    EXPECT_EQ(f.scene->Run()->AscensionLevel, 20);
    // Without the offer the keys do nothing.
    fixture g;
    g.onMap();
    g.scene->Run()->Act = 4;
    door::finalize(*g.scene, true);
    ASSERT_FALSE(g.scene->OuroborosAvailable());
    // Key 5 is O, the key that continued the run above. Without the upgrade the summary stays
    // open.
    g.press({5});
    EXPECT_EQ(g.scene->State(), StateRunComplete);
    EXPECT_EQ(g.save.chain, 0);
}

TEST_F(RogueScene, RestHealsVentsHeatAndLeavesByItself) {
    struct row {
        int64_t lives, maxLives, level, heat;
        int64_t wantLives, wantHeat;
    };
    // At level 0 a rest gives 3 lives, so 10 becomes 13 and 14 stops at the maximum of 15. At
    // level 2 it gives 7, from 5 to 12. Heat falls by 3, from 9 to 6, and from 2 it stops at 0.
    for (const row r : {row{5, 15, 2, 0, 12, 0}, row{14, 15, 0, 2, 15, 0}, row{10, 15, 0, 9, 13, 6}}) {
        fixture f;
        f.save.levels["rest_heal"] = r.level;
        f.onMap();
        rogue::RunState& run = *f.scene->Run();
        // Set before the node is entered, so that the rest starts from these values.
        run.Lives = r.lives, run.MaxLives = r.maxLives, run.Heat = r.heat;
        int64_t rest = -1;
        for (const rogue::Node& n : run.Map->AllNodes())
            if (n.Type == rogue::NodeType::REST) rest = n.ID;
        ASSERT_GE(rest, 0);
        f.scene->enterNode(rest);
        f.finishFade();
        ASSERT_EQ(f.scene->State(), StateRest);
        // From here the ticks add up: after 20 nothing has happened, by 30 the heal has been
        // given, at 110 the screen still stands and by 120 it is leaving.
        door::update(*f.scene, 20);
        EXPECT_EQ(run.Lives, r.lives);  // not before half a second
        door::update(*f.scene, 10);
        EXPECT_EQ(run.Lives, r.wantLives);
        EXPECT_EQ(run.Heat, r.wantHeat);
        EXPECT_EQ(run.RestNodesUsed, 1);
        // The finished heal is saved as well, so a record of this screen shows that the rest has
        // already been used.
        EXPECT_TRUE(f.save.active->RestComplete);
        door::update(*f.scene, 80);
        EXPECT_FALSE(f.scene->Transitioning());
        door::update(*f.scene, 10);  // 2 s after entry the fade starts
        EXPECT_TRUE(f.scene->Transitioning());
    }
}

// Plays a whole run: the first reachable node each time, every fight won,
// the first reward that is not a mutation, the first event choice.
TEST_F(RogueScene, ScriptedFourActRunEndsOnTheSummary) {
    fixture f;
    f.onMap();
    int fights = 0;
    // The step limit turns a scene that stops making progress into a failed check after the loop
    // instead of a test that hangs.
    for (int step = 0; step < 3000 && f.scene->State() != StateRunComplete; ++step) {
        // A running fade is finished before anything else, because the screen reported during it
        // is still the old one.
        if (f.scene->Transitioning()) {
            f.finishFade();
            continue;
        }
        rogue::RunState& run = *f.scene->Run();
        switch (f.scene->State()) {
            case StateMap: {
                const std::vector<int64_t> r = f.scene->ReachableNodes();
                ASSERT_FALSE(r.empty()) << "act " << run.Act;
                f.scene->enterNode(r.front());
                break;
            }
            case StatePreCombat:
                f.scene->engagePreCombat();
                // Written after engaging, where the gameplay scene would write it. The lives are
                // passed back unchanged, so the scripted run loses none in its fights.
                run.LastResult = rogue::EncounterResult{true, run.Lives, 40, 1000, 25, 5};
                f.scene->OnExit();
                f.scene->OnEnter();
                ++fights;
                break;
            case StatePostCombat: f.scene->continuePostCombat(); break;
            case StatePostCombatReward: {
                const auto& offers = f.scene->RewardChoices();
                // Steps past offers of type 5, since they open the mutation screen, which this
                // loop does not handle. It stops at the last offer, so the index stays valid.
                int64_t pick = 0;
                while (pick + 1 < int64_t(offers.size()) && offers[size_t(pick)].Type == 5) ++pick;
                f.scene->applyReward(pick);
                break;
            }
            case StateDraft: f.scene->selectDraftChoice(0); break;
            case StateShop: f.press({1}); break;
            // More than the two seconds after which a rest leaves by itself.
            case StateRest: door::update(*f.scene, 150); break;
            case StateEvent:
                // Without an outcome there is still a choice to make. With one, Enter has to be
                // repeated for a second's worth of ticks before it is accepted, and 61 presses
                // cover that.
                if (f.scene->EventOutcome().empty()) f.scene->applyEventChoice(f.scene->EventVisibleChoices().front());
                else for (int i = 0; i < 61; ++i) f.press({2});
                break;
            case StateActTransition: f.scene->finishActTransition(); break;
            // A screen without a case here fails the test at once and gives its name, instead of
            // using up the remaining steps.
            default: FAIL() << "unexpected screen " << SceneStateName(f.scene->State());
        }
    }
    ASSERT_EQ(f.scene->State(), StateRunComplete);
    // Acts count from 0 to 3, so 4 means that the fourth boss has been beaten and no act is left.
    EXPECT_EQ(f.scene->Run()->Act, 4);
    EXPECT_EQ(f.scene->Run()->BossesDefeated, 4);
    // A lower bound, since each act ends in a boss fight and the number of other fights depends on
    // the path through the map.
    EXPECT_GE(fights, 4);
    ASSERT_EQ(f.save.history.size(), 1u);
    EXPECT_TRUE(f.save.history.back().Victory);
    EXPECT_FALSE(f.save.active);
}

}  // namespace
}  // namespace hw::roguescene
