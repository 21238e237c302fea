/*
 * Runs the achievement manager against an in-memory profile and a provider that writes down its
 * calls, then checks which grants come out. The Rules fixture builds all three afresh for each
 * test: an event goes into the manager, and the result is read from the pending list, the fake
 * profile's sets and counters, or the provider's call list. Reading the pending list empties it,
 * so later checks in a test see only newer grants. The catalogue and provider detection are tested
 * without the fixture, and a last test puts the real save manager beneath the rules.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "internal/achievement/manager.hpp"
#include "internal/achievement/save_access.hpp"
#include "internal/core/log.hpp"
#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"
#include "internal/save/ledger.hpp"

namespace hw::achievement {
namespace {

// An in-memory profile behind the manager's save view.
struct fakeSave final : SaveAccess {
    std::map<std::string, int64_t> progress;
    std::set<std::string> unlocked, gauntlets, synergies, transmissions, towers;
    std::set<int64_t> levels, mastery, extreme;
    std::map<std::string, int64_t> heroLevels, synergyLevels;
    std::map<int64_t, int64_t> endless, maze;
    int64_t daily = 0, stars = 0, runs = 0, wins = 0, bestScore = 0, bestAct = 0, unlockCalls = 0;

    // Indexing the map turns an unknown key into 0 and leaves an entry behind.
    int64_t GetAchievementProgress(const std::string& k) override { return progress[k]; }
    int64_t GetDailyTrialsCompleted() override { return daily; }
    int64_t GetEndlessHighWave(int64_t l) override { return endless[l]; }
    // A hero with no entry is level 1; plain indexing would answer 0.
    int64_t GetHeroLevel(const std::string& h) override { return heroLevels.contains(h) ? heroLevels[h] : 1; }
    int64_t GetMazeEndlessHighWave(int64_t m) override { return maze[m]; }
    int64_t GetRogueBestAct() override { return bestAct; }
    int64_t GetRogueBestScore() override { return bestScore; }
    int64_t GetRogueTotalRuns() override { return runs; }
    int64_t GetRogueWins() override { return wins; }
    int64_t GetStarRating(int64_t) override { return 0; }
    int64_t GetSynergyLevel(const std::string& s) override { return synergyLevels.contains(s) ? synergyLevels[s] : 1; }
    int64_t GetTotalStars() override { return stars; }
    int64_t IncrementAchievementProgress(const std::string& k) override { return ++progress[k]; }
    bool IsAchievementUnlocked(const std::string& id) override { return unlocked.contains(id); }
    bool IsGauntletCompleted(const std::string& id) override { return gauntlets.contains(id); }
    bool IsLevelCompleted(int64_t l) override { return levels.contains(l); }
    // Only tier 3 is modelled, so any other tier reads as not completed.
    bool IsLevelCompletedAtDifficulty(int64_t l, int64_t t) override { return t == 3 && extreme.contains(l); }
    bool IsMasteryCompleted(int64_t l) override { return mastery.contains(l); }
    bool IsSynergySeen(const std::string& s) override { return synergies.contains(s); }
    bool IsTowerUnlocked(const std::string& t) override { return towers.contains(t); }
    bool IsTransmissionSeen(const std::string& id) override { return transmissions.contains(id); }
    void SetAchievementProgress(const std::string& k, int64_t v) override { progress[k] = v; }
    void UnlockAchievement(const std::string& id) override {
        // Counted before the set drops repeats, so a second grant of one id still shows.
        ++unlockCalls;
        unlocked.insert(id);
    }
};

struct recordingProvider final : Provider {
    std::vector<std::string> calls;
    bool notifications = false;
    std::optional<std::string> initError;
    std::string name = "Test";
    void Close() override { calls.push_back("Close"); }
    bool HasNotifications() override { return notifications; }
    Result<void> Init() override {
        if (initError) return Fail(Errorf("%s", *initError));
        return Ok();
    }
    bool IsUnlocked(const std::string&) override { return false; }
    std::string Name() override { return name; }
    void Sync() override { calls.push_back("Sync"); }
    void SyncAll(const std::vector<std::string>& ids) override {
        // The ids are joined into one entry, so a comparison checks their order too.
        std::string s = "SyncAll";
        for (const auto& id : ids) s += " " + id;
        calls.push_back(s);
    }
    void Unlock(const std::string& id) override { calls.push_back("Unlock " + id); }
};

struct lines final : log::Writer {
    std::vector<std::string> got;
    Result<size_t> Write(std::string_view line) override {
        // The fixed-size header is cut off and the newline dropped, so expected lines hold just
        // the message. The full length is returned, since the whole line counts as written.
        got.emplace_back(line.substr(log::HeaderSize));
        if (!got.back().empty() && got.back().back() == '\n') got.back().pop_back();
        return line.size();
    }
};

struct Rules : testing::Test {
    std::shared_ptr<fakeSave> save = std::make_shared<fakeSave>();
    std::shared_ptr<recordingProvider> provider = std::make_shared<recordingProvider>();
    std::unique_ptr<Manager> m;
    void SetUp() override {
        data::Init();
        m = NewManager(save, provider);
    }
    // Drains the pending list into a set: the order is lost, and the next call sees only grants
    // made since.
    std::set<std::string> popped() {
        auto p = m->PopPending();
        return {p.begin(), p.end()};
    }
};

TEST(Catalogue, RowsNamesAndLookups) {
    const auto all = AllDefinitions();
    // 47 main rows and 15 roguelike ones; index 47 below is therefore the first roguelike row.
    ASSERT_EQ(all.size(), 62u);
    EXPECT_EQ(all.front().ID, "first_frequency");
    EXPECT_EQ(all[47].ID, "rogue_first_run");
    EXPECT_EQ(all.back().ID, "rogue_one_life");
    EXPECT_TRUE(all.back().Hidden);
    EXPECT_EQ(all.back().Category, Category::Rogue);
    EXPECT_EQ(DefinitionsByID().size(), 62u);
    // The category holds 3 rows; rogue_one_life is flagged hidden yet filed under Rogue, so it is
    // not among them.
    EXPECT_EQ(DefinitionsByCategory().at(Category::Hidden).size(), 3u);
    EXPECT_EQ(CategoryName(Category::EndlessDaily), "ENDLESS & DAILY");
    EXPECT_EQ(CategoryName(static_cast<Category>(8)), "UNKNOWN");
    EXPECT_EQ(DifficultyName(static_cast<Difficulty>(-1)), "UNKNOWN");
    EXPECT_EQ(DifficultyName(Difficulty::Extreme), "EXTREME");
    for (auto [id, want] : {std::pair{"rogue", false}, {"boss_helix7", false}, {"rogue_x", true}, {"rogue_", true}}) {
        EXPECT_EQ(IsRogueProtocol(id), want) << id;
    }
    // A death test runs the statement in a child process, so the panic does not end the test
    // program.
    EXPECT_DEATH(indexDefinitions({AchievementDef{.ID = "a"}, AchievementDef{.ID = "a"}}),
                 "achievement: duplicate definition ID a");
}

TEST(Providers, DetectionOrderAndLogLines) {
    lines out;
    log::SetOutput(&out);
    auto local = DetectProvider();
    auto broken = std::make_shared<recordingProvider>();
    broken->name = "Broken";
    broken->initError = "no client";
    auto good = std::make_shared<recordingProvider>();
    auto chosen = detectProviderFrom({broken, good});
    // Detached before out leaves scope; a later log line would otherwise go to a destroyed writer.
    log::SetOutput(nullptr);
    EXPECT_EQ(local->Name(), "Local");
    EXPECT_EQ(chosen, good);
    EXPECT_EQ(out.got, (std::vector<std::string>{"achievement: using Local provider (no platform detected)",
                                                 "achievement: Broken provider unavailable: no client",
                                                 "achievement: using Test provider"}));
    auto s = std::make_shared<fakeSave>();
    EXPECT_TRUE(NewManager(s, local)->ShowLocalToasts());
}

TEST_F(Rules, GrantsArePendingOnceAndReachTheProvider) {
    m->Unlock("rewind");
    m->Unlock("first_frequency");
    m->Unlock("rewind");          // already unlocked
    m->Unlock("no_such_thing");   // not in the catalogue
    EXPECT_EQ(m->PopPending(), (std::vector<std::string>{"rewind", "first_frequency"}));
    EXPECT_TRUE(m->PopPending().empty());
    EXPECT_EQ(save->unlockCalls, 2);
    EXPECT_EQ(provider->calls, (std::vector<std::string>{"Unlock rewind", "Sync", "Unlock first_frequency", "Sync"}));
    provider->calls.clear();
    m->SyncOffline();
    // Offline sync sends all held ids in one call, in alphabetical order and not in order of
    // granting.
    EXPECT_EQ(provider->calls, (std::vector<std::string>{"SyncAll first_frequency rewind"}));

    // With nothing unlocked the provider must not be called at all, not even with an empty list.
    auto fresh = std::make_shared<recordingProvider>();
    NewManager(std::make_shared<fakeSave>(), fresh)->SyncOffline();
    EXPECT_TRUE(fresh->calls.empty());
}

// GCC 12 warns of an unset map in the destructor of a designated-initialiser
// table (a false alarm: every field has its default).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
TEST_F(Rules, FinishedLevels) {
    struct Case { const char* name; LevelResult r; std::set<std::string> want; };
    // Waves 50 and 100 are passed at 120, but 200 is not. Spending 40 of 100 is below half; with
    // 101 the half is 50 in whole numbers, so spending 50 earns nothing.
    const Case cases[] = {
        {"level 1, pulse and a hero", {.LevelNum = 1, .Stars = 3, .TowersPlaced = 2, .TowerTypes = {{"pulse", true}, {"hero_adagio", true}}, .LivesAtEnd = 20},
         {"first_frequency", "minimalist"}},
        {"level 60 counts as halfway", {.LevelNum = 60, .Stars = 1, .TowerTypes = {{"splash", true}}, .LivesAtEnd = 1},
         {"halfway_mark", "last_stand"}},
        {"endless defeat at 120", {.LevelNum = 3, .CurrencySpent = 40, .StartCurrency = 100, .GameMode = 1, .WaveReached = 120},
         {"encore", "marathon_set", "frugal_operator"}},
        {"spending exactly half", {.LevelNum = 3, .CurrencySpent = 50, .StartCurrency = 101, .GameMode = 1}, {}},
        {"maze endless", {.GameMode = 9, .WaveReached = 50}, {"maze_clear", "maze_endless_50"}},
        {"daily below 7", {.GameMode = 2}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lets every case earn its grants afresh. The progress map is kept, so the level bits read
        // after the loop build up across cases.
        save->unlocked.clear();
        m->OnLevelCompleted(c.r);
        EXPECT_EQ(popped(), c.want);
    }
    // Level 1 used pulse and a hero, both permitted; level 60 used splash, which is not. That
    // leaves 1 of 75.
    EXPECT_TRUE(m->IsAintBrokeLevelDone(1));
    EXPECT_FALSE(m->IsAintBrokeLevelDone(60));
    EXPECT_EQ(m->GetProgress("aint_broke"), std::make_pair(int64_t{1}, int64_t{75}));
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST_F(Rules, CampaignTargetsAcrossLevels) {
    // Counting down shows that the grant needs all 15 level bits, whatever the order: it comes
    // with level 1, the last one missing.
    for (int64_t l = 15; l >= 1; --l) {
        m->OnLevelCompleted({.LevelNum = l});
        m->OnLevelCompleted({.LevelNum = l, .LivesLost = 0});  // a repeat sets its bit once
        EXPECT_EQ(save->IsAchievementUnlocked("untouchable"), l == 1) << l;
    }
    EXPECT_EQ(m->GetProgress("untouchable"), std::make_pair(int64_t{15}, int64_t{15}));
    // The fake holds levels 1 to 74 and is never told of 75, so the rule has to count the level
    // just finished.
    for (int64_t l = 1; l <= 74; ++l) save->levels.insert(l);
    m->OnLevelCompleted({.LevelNum = 75, .Difficulty = 3});
    EXPECT_TRUE(save->IsAchievementUnlocked("grid_secured"));
    EXPECT_TRUE(save->IsAchievementUnlocked("extreme_omega"));
    save->stars = 225;
    m->OnLevelCompleted({.LevelNum = 2, .GameMode = 4});
    EXPECT_FALSE(save->IsAchievementUnlocked("flawless_composition"));  // no stars this time
    m->OnLevelCompleted({.LevelNum = 2, .Stars = 1, .GameMode = 4});
    EXPECT_TRUE(save->IsAchievementUnlocked("flawless_composition"));
}

TEST_F(Rules, BossesAndHeroes) {
    // The killer, beam, is in the weakness list and no life was lost, hence two grants at once.
    m->OnBossDefeated({.BossID = "boss_helix7", .KillerTowerType = "beam", .WeakToTowers = {"splash", "beam"}});
    EXPECT_EQ(popped(), (std::set<std::string>{"frequency_match", "flawless_execution"}));
    m->OnBossDefeated({.BossID = "boss_helix7", .LivesLostInLevel = 2});
    // Progress is a bit mask, one bit for each named boss, so a second defeat of the same boss
    // leaves it at 1.
    EXPECT_EQ(save->progress["boss_rush"], 1);
    // 81 is 64 + 16 + 1: three bits, reported as 3 of 7.
    save->progress["boss_rush"] = 81;
    EXPECT_EQ(m->GetProgress("boss_rush"), std::make_pair(int64_t{3}, int64_t{7}));
    EXPECT_EQ(m->GetProgress("halfway_mark"), std::make_pair(int64_t{0}, int64_t{0}));
    save->unlocked.clear();
    for (int i = 0; i < 5; ++i) m->OnBossDefeated({.BossID = "rogue_protocol_x", .IsRogueProtocol = true});
    EXPECT_EQ(popped(), (std::set<std::string>{"protocol_override"}));

    m->OnHeroLevel("hero_adagio", 20);
    // Level 20 sets this hero's bit, the second one, giving 2; an unknown hero then leaves the
    // mask alone.
    EXPECT_EQ(save->progress["hero_pantheon"], 2);
    m->OnHeroLevel("hero_unknown", 25);
    EXPECT_EQ(popped(), (std::set<std::string>{"hero_awakened", "hero_virtuoso"}));
    EXPECT_EQ(save->progress["hero_pantheon"], 2);
}

TEST_F(Rules, RoguelikeRuns) {
    // A lost run still counts toward runs, acts and elites. Act 3 earns the row whose text speaks
    // of Act 4, as acts count from 0.
    m->OnRogueRunCompleted({.Victory = false, .Act = 3, .Lives = 0, .MaxLives = 10, .ElitesDefeated = 6});
    EXPECT_EQ(popped(), (std::set<std::string>{"rogue_first_run", "rogue_act3"}));
    EXPECT_EQ(save->progress["rogue_elite_hunter"], 6);
    struct Case { double seconds; bool fast; };
    // A duration of 0 is not taken as a fast run, and 1200 seconds, exactly 20 minutes, is already
    // too slow.
    for (auto c : {Case{0, false}, Case{1199.9, true}, Case{1200, false}}) {
        save->unlocked.erase("rogue_speedrun");
        m->OnRogueRunCompleted({.Victory = true, .Archetype = 2, .Lives = 1, .MaxLives = 1, .RestNodesUsed = 1, .RunDurationSec = c.seconds});
        EXPECT_EQ(save->IsAchievementUnlocked("rogue_speedrun"), c.fast) << c.seconds;
    }
    // Three wins with archetype 2 set the same bit, 1 << 2 = 4.
    EXPECT_EQ(save->progress["rogue_all_archetypes"], 4);
    EXPECT_TRUE(save->IsAchievementUnlocked("rogue_full_lives") && save->IsAchievementUnlocked("rogue_one_life"));
    EXPECT_FALSE(save->IsAchievementUnlocked("rogue_no_rest"));
}

TEST_F(Rules, CatchUpGrantsQuietly) {
    for (int64_t l = 1; l <= 40; ++l) save->levels.insert(l);
    // Wins alone grant the win rows; the run count stays 0, so rogue_first_run must not follow.
    // The stored progress is 12, not cut to the target of 10.
    save->wins = 12;
    save->heroLevels["hero_overture"] = 20;
    save->maze[75] = 50;
    m->Unlock("rewind");  // still pending: the catch-up drops it too
    m->CheckRetroactive();
    EXPECT_TRUE(m->PopPending().empty());
    for (const char* id : {"first_frequency", "halfway_mark", "rogue_first_win", "rogue_10_wins", "hero_virtuoso", "maze_endless_50"}) {
        EXPECT_TRUE(save->IsAchievementUnlocked(id)) << id;
    }
    EXPECT_FALSE(save->IsAchievementUnlocked("rogue_first_run"));
    EXPECT_EQ(save->progress["rogue_10_wins"], 12);
    EXPECT_EQ(save->progress["hero_pantheon"], 1);
}

// The rules over the real save manager: grants land in the profile.
TEST(SaveView, GrantsReachTheProfile) {
    save::Manager::Options o;
    o.Ledgers = save::NewContentLedgerNormalizers();
    auto sm = save::Manager::newManagerWithDir("", true, o);
    sm->LoadProfileFixture(save::defaultPlayerData());
    auto m = NewManager(NewSaveAccess(*sm), std::make_shared<LocalProvider>());
    m->OnLevelCompleted({.LevelNum = 1, .LivesLost = 0});
    // The hook takes no argument, so it has to find the towers in the profile; they are unlocked
    // there first.
    for (const auto& id : data::TowerOrder()) sm->UpdateProfile([&](save::PlayerData& p) { (*p.UnlockedTowers)[id] = true; });
    m->OnTowerUnlocked();
    EXPECT_TRUE(sm->IsAchievementUnlocked("first_frequency"));
    EXPECT_TRUE(sm->IsAchievementUnlocked("full_arsenal"));
    EXPECT_EQ(sm->GetAchievementProgress("untouchable"), 1);
}

}  // namespace
}  // namespace hw::achievement
