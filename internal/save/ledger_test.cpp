/*
 * These tests drive the save manager through its public calls and compare the resulting profile,
 * return values and save requests with worked numbers. Most of them build a Ledger fixture from a
 * prepared PlayerData, act through its arrow operator and wrap a call in saves() to learn whether
 * it asked for a save. A few use a manager on a temporary folder instead, where FlushNow has to
 * come before the file is read or its time compared. Others call the profile functions directly,
 * without a manager. Many expected values rest on the content tables, so a change of prices or
 * thresholds there shows up here.
 */
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "internal/core/format.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/evolution.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/coop_rules.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/data/synergies.hpp"
#include "internal/save/decode.hpp"
#include "internal/save/ledger.hpp"
#include "internal/save/manager.hpp"

namespace hw::save {
namespace {
namespace fs = std::filesystem;

// A hermetic manager over a given profile; the presentation revision moves
// on every save request, so it tells whether an operation asked for one.
struct Ledger {
    std::unique_ptr<Manager> m;
    // The fixture takes the profile by value and moves it into the manager, so a test can go on
    // using its own copy without affecting the loaded one.
    explicit Ledger(PlayerData p = defaultPlayerData()) {
        Manager::Options o;
        o.Ledgers = NewContentLedgerNormalizers();
        m = Manager::newManagerWithDir("", true, o);
        m->LoadProfileFixture(std::move(p));
    }
    // The arrow reaches the manager while the dot reaches the fixture: l->AddCrystals() changes
    // the profile, l.saves() watches the manager.
    Manager* operator->() { return m.get(); }
    // True when f requested a save.
    template <class F>
    bool saves(F&& f) {
        // The revision is only compared for a difference, so several requests inside f look the
        // same as one. A false result proves that f asked for none.
        const auto r = m->PresentationRevision();
        f();
        return m->PresentationRevision() != r;
    }
};

// An empty folder of this process, and a manager saving into it at once.
fs::path freshDir(const std::string& prefix) {
    // The process id keeps test processes that run side by side out of each other's folder.
    // Removing the folder first clears what an earlier process with the same id may have left.
    const auto dir = fs::temp_directory_path() / (prefix + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}
std::unique_ptr<Manager> fileManager(const fs::path& dir) {
    Manager::Options o;
    o.Ledgers = NewContentLedgerNormalizers();
    // A delay of one millisecond lets the background writer work while the test is still changing
    // the profile, instead of leaving a single write for the end.
    o.Timing.Debounce = std::chrono::milliseconds(1);
    return Manager::newManagerWithDir(dir.string(), false, o);
}

// The wanted values fit a base of 50 + 10 × level, halved on tier 0, doubled on tier 3, with a
// fifth paid for a repeat on the same tier. Level 10 has a base of 150, so tier 3 pays 300 and
// then 60, and tier 0 pays 75. The steps share one profile, so their order decides which clear is
// the first.
TEST(CampaignLedger, CompletionRewardsByTierAndRepeat) {
    struct Step { int64_t level, tier, want; };
    const Step steps[] = {
        {1, 1, 60}, {1, 1, 12}, {1, 0, 30},      // EASY has its own first clear
        {10, 3, 300}, {10, 3, 60}, {10, 0, 75},
        {3, 3, 160}, {5, 0, 50}, {5, 0, 10},
        {40, 7, 450},                             // an unknown tier pays at 1.0
    };
    Ledger l;
    int64_t total = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(::testing::Message() << "level " << s.level << " tier " << s.tier);
        EXPECT_EQ(l->CompleteLevelAtDifficulty(s.level, s.tier, 100), s.want);
        total += s.want;
    }
    EXPECT_EQ(l->GetCrystals(), total);
}

// A level completed without a tier record reads as tier 1, and one never completed as -1. Having
// cleared tiers 0 and 3 does not open the tiers between: a tier needs the one directly below it
// cleared, so 3 asks for 2 and 2 asks for 1. Tier 0 needs nothing.
TEST(CampaignLedger, TiersStarsAndHighestDifficulty) {
    PlayerData p = defaultPlayerData();
    (*p.CompletedLevels)[4] = true;  // completed before tiers existed
    Ledger l(p);
    EXPECT_EQ(l->GetHighestCompletedDifficulty(4), 1);
    EXPECT_EQ(l->GetHighestCompletedDifficulty(9), -1);
    l->CompleteLevelAtDifficulty(9, 0, 10);
    l->CompleteLevelAtDifficulty(9, 3, 10);
    EXPECT_EQ(l->GetHighestCompletedDifficulty(9), 3);
    EXPECT_FALSE(l->IsDifficultyUnlocked(9, 3));  // HARD never cleared
    EXPECT_FALSE(l->IsDifficultyUnlocked(9, 2));  // NORMAL never cleared
    EXPECT_FALSE(l->IsDifficultyUnlocked(9, -1));
    EXPECT_TRUE(l->IsDifficultyUnlocked(9, 0));

    // Stars kept per tier can raise the level's overall rating but never lower it here. The 2
    // stars lift it from nothing to 2; after it is set to 3, repeating the 2 changes nothing, and
    // 1 star on tier 0 is a new tier record that is saved while the overall rating stays 3.
    l->SetDifficultyStars(9, 3, 2);
    EXPECT_EQ(l->GetStarRating(9), 2);
    l->SetStarRating(9, 3);
    EXPECT_FALSE(l.saves([&] { l->SetDifficultyStars(9, 3, 2); }));  // not beaten: StarRatings untouched
    EXPECT_EQ(l->GetStarRating(9), 3);
    EXPECT_TRUE(l.saves([&] { l->SetDifficultyStars(9, 0, 1); }));
    EXPECT_EQ(l->GetStarRating(9), 3);
}

// The last argument is the number of waves that clears the gate. The first clear of gate 2 at
// exactly 30 waves pays 1000 and opens gate 3; the second pays nothing even with a better wave
// count. Clearing gate 0 later still pays its own first reward of 250, yet the highest open gate
// stays 3.
TEST(CampaignLedger, EndlessGates) {
    Ledger l;
    auto r = l->UpdateEndlessGateRun(2, 30, 500, 30);
    EXPECT_TRUE(r.NewBestWaves && r.NewBestScore && r.NextGateUnlocked);
    EXPECT_EQ(r.Crystals, 1000);
    EXPECT_EQ(l->GetEndlessGateHighestUnlocked(), 3);
    r = l->UpdateEndlessGateRun(2, 31, 400, 30);
    EXPECT_EQ(r.Crystals, 0);
    EXPECT_FALSE(r.NextGateUnlocked);
    r = l->UpdateEndlessGateRun(0, 10, 10, 10);
    EXPECT_EQ(r.Crystals, 250);
    EXPECT_EQ(l->GetEndlessGateHighestUnlocked(), 3);
    r = l->UpdateEndlessGateRun(4, 5, 5, 10);  // below the threshold: bests only
    EXPECT_EQ(r.Crystals, 0);
    EXPECT_FALSE(r.NextGateUnlocked);
    EXPECT_FALSE(l.saves([&] { l->UpdateEndlessGateRun(4, 5, 5, 10); }));
    // With gate 3 as the highest open one, the gain is 2% per gate, which makes 1.06.
    EXPECT_DOUBLE_EQ(l->EndlessCrystalGainMult(), 1.06);
    EXPECT_EQ(l->EndlessZiziduRankLabel(), "FISSURED");
}

// The reward is paid once per day key. The same result again changes nothing and asks for no save,
// while a better score on that day is a new record that is saved but pays 0. A day recorded with
// no waves and no score does not count as completed, so the count stays at 1.
TEST(CampaignLedger, DailyTrialRewards) {
    Ledger l;
    EXPECT_EQ(l->UpdateDailyTrialRecord("2026-12-15", 12, 3450), std::make_pair(true, int64_t{154}));
    bool saved = true;
    saved = l.saves([&] { EXPECT_EQ(l->UpdateDailyTrialRecord("2026-12-15", 12, 3450), std::make_pair(false, int64_t{0})); });
    EXPECT_FALSE(saved);
    saved = l.saves([&] { EXPECT_EQ(l->UpdateDailyTrialRecord("2026-12-15", 12, 3520), std::make_pair(true, int64_t{0})); });
    EXPECT_TRUE(saved);
    l->UpdateDailyTrialRecord("2026-12-16", 0, 0);
    EXPECT_EQ(l->GetDailyTrialsCompleted(), 1);
}

// The bonus is 2% per open gate and stops at 10%: gate 3 turns 100 into 106, gate 9 gives 110 and
// not 118. Fractions are cut, so 7 at gate 5 is 7.7 and stays 7. A negative amount takes no bonus,
// which keeps a loss of 40 at 40.
TEST(TowerLedger, CrystalGainByGate) {
    struct Case { int64_t gate, amount, want; };
    const Case cases[] = {{3, 100, 106}, {9, 100, 110}, {0, 100, 100}, {5, 7, 7}, {5, -40, -40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "gate " << c.gate << " amount " << c.amount);
        PlayerData p = defaultPlayerData();
        p.EndlessGateHighestUnlocked = c.gate;
        Ledger l(p);
        l->AddCrystals(c.amount);
        EXPECT_EQ(l->GetCrystals(), c.want);
    }
}

// Signed overflow is undefined in C++, so the balance has to stop at the ends of the range instead
// of wrapping. The cases reach the limit by different routes: plain gains, level, daily and gate
// rewards, a bonus whose product no longer fits, a debt, and a negative spend, which adds. The
// ordinary spend shows that the limit leaves normal sums alone.
TEST(TowerLedger, CrystalsStopAtTheEndsOfTheRange) {
    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    constexpr int64_t bottom = std::numeric_limits<int64_t>::min();
    struct Case { const char* name; int64_t start, gate; std::function<void(Manager&)> op; int64_t want; };
    const Case cases[] = {
        {"reward near the top", top - 5, 0, [](Manager& m) { m.AddCrystals(100); }, top},
        {"gate bonus of a huge amount", 0, 5, [](Manager& m) { m.AddCrystals(top); }, top},
        {"level reward near the top", top - 1, 0, [](Manager& m) { (void)m.CompleteLevelAtDifficulty(1, 1, 10); }, top},
        {"daily reward near the top", top - 1, 0, [](Manager& m) { (void)m.UpdateDailyTrialRecord("d", 3, 0); }, top},
        {"gate first clear near the top", top - 1, 0, [](Manager& m) { (void)m.UpdateEndlessGateRun(0, 99, 1, 10); }, top},
        {"debt near the bottom", bottom + 5, 0, [](Manager& m) { m.AddCrystals(-100); }, bottom},
        {"spending a negative amount", top - 1, 0, [](Manager& m) { EXPECT_TRUE(m.SpendCrystals(-100)); }, top},
        {"an ordinary spend", 50, 0, [](Manager& m) { EXPECT_TRUE(m.SpendCrystals(20)); }, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerData p = defaultPlayerData();
        p.Crystals = c.start;
        p.EndlessGateHighestUnlocked = c.gate;
        Ledger l(p);
        // Each operation has to ask for a save as well, even where the balance is cut off at the
        // limit.
        EXPECT_TRUE(l.saves([&] { c.op(*l.m); }));
        EXPECT_EQ(l->GetCrystals(), c.want);
    }
}

// The counters start at or just below their maximum, and one match, one rogue run and a few single
// gains then push them over. Each must end exactly at the top. For the doubles, adding the maximum
// to itself would give infinity, so equality with dtop also proves that the sum stayed finite.
TEST(TowerLedger, LifetimeSumsStopAtTheTopOfTheRange) {
    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    constexpr double dtop = std::numeric_limits<double>::max();
    PlayerData p = defaultPlayerData();
    auto& s = p.LifetimeStats.emplace();
    for (int64_t* c : {&s.EnemiesKilled, &s.LevelsCompleted, &s.LevelsAttempted, &s.TowersPlaced, &s.CurrencyEarned,
                       &s.CurrencySpent, &s.ReprisesUsed, &s.StarsEarned, &s.BossesDefeated, &s.LivesLost,
                       &s.UpgradeCount, &s.AbilityUses})
        *c = top - 10;
    // A match adds just 1 to these two, which a start of top - 10 would absorb without reaching
    // the limit, so they begin at the top itself. The other counters in the loop above receive 155
    // from the report.
    s.LevelsCompleted = s.LevelsAttempted = top;
    s.DamageDealt = dtop;
    s.TimePlayed = dtop;
    s.TowerUsageCounts.emplace()["arc"] = top;
    s.TowerDamageDealt.emplace()["arc"] = dtop;
    s.EnemyKillCounts.emplace()["drone"] = top - 1;
    auto& ms = s.ModeStat.emplace()["campaign"].emplace();
    ms.Played = ms.Won = ms.TotalScore = top;
    ms.TimePlayed = dtop;
    p.HeroXP.emplace()["hero_a"] = top - 1;
    p.AchievementProgress.emplace()["k"] = top;
    p.CustomXP = top - 1;
    p.RogueDataShards = top - 1;
    p.RogueTotalRuns = p.RogueWins = top;
    Ledger l(p);
    MatchStatsReport r;
    r.GameMode = "campaign";
    r.Victory = true;
    r.EnemiesKilled = r.TowersPlaced = r.CurrencyEarned = r.CurrencySpent = r.ReprisesUsed = r.LivesLost =
        r.StarsAwarded = r.UpgradeCount = r.AbilityUses = r.BossesDefeated = 155;
    r.DamageDealt = r.TimePlayed = dtop;
    r.Score = 5000;
    r.TowerTypes["arc"] = true;
    r.TowerDamage["arc"] = dtop;
    r.EnemyKills["drone"] = 12;
    l->RecordMatchStats(r);
    l->AddHeroXP("hero_a", 500);
    // The call returns the stored value after the step, so at the limit it returns the limit
    // again.
    EXPECT_EQ(l->IncrementAchievementProgress("k"), top);
    l->AddCustomXP(500);
    l->AddRogueDataShards(500);
    RogueRunRecord run;
    run.Victory = true;
    l->RecordRogueRun(run);
    const auto got = l->GetLifetimeStats();
    for (int64_t c : {got.EnemiesKilled, got.LevelsCompleted, got.LevelsAttempted, got.TowersPlaced,
                      got.CurrencyEarned, got.CurrencySpent, got.ReprisesUsed, got.StarsEarned, got.BossesDefeated,
                      got.LivesLost, got.UpgradeCount, got.AbilityUses, got.TowerUsageCounts->at("arc"),
                      got.EnemyKillCounts->at("drone")})
        EXPECT_EQ(c, top);
    EXPECT_EQ(got.DamageDealt, dtop);
    EXPECT_EQ(got.TowerDamageDealt->at("arc"), dtop);
    const auto& gm = *got.ModeStat->at("campaign");
    EXPECT_EQ(gm.Played, top);
    EXPECT_EQ(gm.Won, top);
    EXPECT_EQ(gm.TotalScore, top);
    EXPECT_EQ(gm.TimePlayed, dtop);
    EXPECT_EQ(l->GetHeroXP("hero_a"), top);
    const auto saved = l->ProfileSnapshot();
    EXPECT_EQ(saved.CustomXP, top);
    EXPECT_EQ(saved.RogueDataShards, top);
    EXPECT_EQ(saved.RogueTotalRuns, top);
    EXPECT_EQ(saved.RogueWins, top);
}

// Completing level 3 makes level 4 reachable, and the towers due by then unlock within the same
// call. The list comes back in a fixed order, not in the order of unlocking: missile belongs to a
// fresh profile but is still listed behind splash and beam, which were added later.
TEST(TowerLedger, AutoUnlocksInCanonicalOrder) {
    Ledger l;
    // The three are joined with &&, so this shows just that a fresh profile doesn't own them all;
    // pulse alone may be owned.
    EXPECT_FALSE(l->IsTowerUnlocked("pulse") && l->IsTowerUnlocked("splash") && l->IsTowerUnlocked("beam"));
    l->CompleteLevelAtDifficulty(3, 1, 100);  // opens level 4
    EXPECT_TRUE(l->IsTowerUnlocked("splash"));
    EXPECT_TRUE(l->IsTowerUnlocked("beam"));
    EXPECT_TRUE(l->IsTowerUnlocked("hero_cacophony"));
    EXPECT_FALSE(l->IsTowerUnlocked("rapid"));
    const auto list = l->GetUnlockedTowers();
    ASSERT_GE(list.size(), 4u);
    EXPECT_EQ(list[0], "pulse");
    EXPECT_EQ(list[1], "splash");
    EXPECT_EQ(list[2], "beam");
    EXPECT_EQ(list[3], "missile");
    // The completion above already unlocked what level 4 gives, so running the unlock again finds
    // nothing new and asks for no save.
    EXPECT_FALSE(l.saves([&] { l->AutoUnlockTowers(4); }));
    EXPECT_FALSE(l->RefundTower("pulse"));  // shipped towers cost nothing to unlock
}

TEST(TowerLedger, FalseEntriesOfFreeTowersAreUnlockedAgain) {
    // Only a priced tower's false entry (a refund) stays locked; the shipped
    // towers are free, so theirs come back with campaign progress.
    PlayerData p = defaultPlayerData();
    (*p.UnlockedTowers)["pulse"] = false;  // the shape a refund leaves
    // This works on a bare profile, without a manager. The true result reports that entries
    // changed: pulse goes from false to true and tempo is owned afterwards.
    ASSERT_TRUE(autoUnlockTowersIn(p, 75));
    EXPECT_TRUE((*p.UnlockedTowers)["pulse"]);
    EXPECT_TRUE((*p.UnlockedTowers)["tempo"]);
}

// The levels fit the whole part of the square root of XP / 100, held between 1 and 20. 2500 gives
// 5, and 39999 gives 19 because 399.99 lies just below 20 squared. Negative XP reads as level 1.
// The same edge is then crossed through the manager with 350 + 50 = 400.
TEST(HeroLedger, LevelsAndSelection) {
    struct Case { int64_t xp, level; };
    const Case cases[] = {{0, 1}, {-5, 1}, {399, 1}, {400, 2}, {2500, 5}, {39999, 19}, {40000, 20}, {1000000, 20}};
    for (const auto& c : cases) EXPECT_EQ(HeroLevelFromXP(c.xp), c.level) << c.xp;

    Ledger l;
    l->AddHeroXP("hero_adagio", 350);
    EXPECT_EQ(l->GetHeroLevel("hero_adagio"), 1);
    l->AddHeroXP("hero_adagio", 50);
    EXPECT_EQ(l->GetHeroLevel("hero_adagio"), 2);

    l->SetSelectedHero("hero_staccato");
    EXPECT_EQ(l->GetSelectedHero(), "hero_staccato");
    l->SetSelectedHero("pulse");  // not a hero: reads as no selection
    EXPECT_EQ(l->GetSelectedHero(), "");
    EXPECT_TRUE(l.saves([&] { l->SetSelectedHero(""); }));
}

// One-time marks ask for a save when they are first set and not again. Calls that can't improve
// anything are silent as well: a custom score of -5 is no new best, and adding 0 custom XP moves
// nothing.
TEST(RecordLedger, CompletionsAndCounters) {
    Ledger l;
    EXPECT_TRUE(l.saves([&] { l->CompleteMastery(3); }));
    EXPECT_FALSE(l.saves([&] { l->CompleteMastery(3); }));
    EXPECT_EQ(l->IncrementAchievementProgress("rogue_10_wins"), 1);
    EXPECT_FALSE(l.saves([&] { l->SetCustomHighScore("c1", -5); }));
    EXPECT_FALSE(l.saves([&] { l->AddCustomXP(0); }));
    l->UnlockAchievement("rewind");
    EXPECT_FALSE(l.saves([&] { l->UnlockAchievement("rewind"); }));
}

// One lost endless match and two won maze_endless matches make 3 attempts and 2 completions. The
// score of 7000 becomes the overall best but leaves the endless best at 5000, so maze_endless does
// not feed that record. Its own mode entry sums 5000 + 7000 = 12000.
TEST(StatsLedger, RecordsTotalsAndModes) {
    Ledger l;
    MatchStatsReport r;
    r.GameMode = "endless";
    r.Score = 5000;
    // The value is false on purpose: a tower counts as used because its key is in the map, so
    // three reports give a usage of 3.
    r.TowerTypes = {{"Pulse", false}};
    l->RecordMatchStats(r);
    r.GameMode = "maze_endless";
    r.Victory = true;
    l->RecordMatchStats(r);
    r.Score = 7000;
    l->RecordMatchStats(r);
    const auto s = l->GetLifetimeStats();
    EXPECT_EQ(s.LevelsAttempted, 3);
    EXPECT_EQ(s.LevelsCompleted, 2);
    EXPECT_EQ(s.HighestEndlessScore, 5000);
    EXPECT_EQ(s.HighestScore, 7000);
    EXPECT_EQ(s.TowerUsageCounts->at("Pulse"), 3);
    const auto& me = *s.ModeStat->at("maze_endless");
    EXPECT_EQ(me.Played, 2);
    EXPECT_EQ(me.TotalScore, 12000);
    EXPECT_EQ(me.BestScore, 7000);
}

// Four threads run 10000 steps each over 16 cases. As 10000 / 16 = 625, each case runs 625 times
// per thread and 2500 times in total, which is where the exact counts at the end come from. A lost
// update would leave one of them short, and a write that caught a half-changed profile could fail
// to decode.
TEST(LedgerThreads, MixedCallsWithTheWorkerLeaveALoadableFile) {
    const auto dir = freshDir("hw_ledgers_");
    auto m = fileManager(dir);
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    std::vector<std::jthread> ts;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, since the loop variable changes and then ends
        // while the thread is still running. The manager is captured by reference and outlives the
        // threads, which are joined before it closes.
        ts.emplace_back([&, t] {
            for (int i = 0; i < 10000; ++i) {
                switch ((i + t) % 16) {
                    case 0: m->CompleteLevelAtDifficulty(1 + i % 15, i % 4, i); break;
                    case 1: m->AddCrystals(1); break;
                    case 2: (void)m->GetUnlockedTowers(); break;
                    case 3: m->AddHeroXP("hero_overture", 1); break;
                    case 4: m->RecordMatchStats(MatchStatsReport{.GameMode = "campaign", .Victory = true}); break;
                    case 5: (void)m->GetTotalStars(); break;
                    case 6: m->IncrementAchievementProgress("k"); break;
                    case 7: m->UpdateDailyTrialRecord("d" + std::to_string(i % 30), i, i); break;
                    // Within this case, i moves on by 16 from one hit to the next, so i % 32
                    // switches halves each time and a thread alternates between buying and
                    // refunding. Other threads may interleave, so the results are ignored and only
                    // the locking is put to work.
                    case 8: i % 32 < 16 ? (void)m->UnlockSkill("pulse", "pulse_dmg_1") : (void)m->RefundSkill("pulse", "pulse_dmg_1"); break;
                    case 9: i % 32 < 16 ? (void)m->UnlockStarUpgrade("star_dmg_1") : (void)m->RefundStarUpgrade("star_dmg_1"); break;
                    case 10: m->SetARIASlot(i % 4, 1 + i % 3); break;
                    case 11: m->EnsureDefaultLoadouts(); (void)m->ToggleLoadoutPath(0, "thermal_cascade_a", 0); break;
                    case 12: {
                        RogueRunRecord r;
                        r.Score = i;
                        m->RecordRogueRun(r);
                        break;
                    }
                    case 13: m->RecordTrainingLesson("basics", i % 2 == 0, false, true); break;
                    case 14: m->AddSynergyXP("thermal_cascade", 1); (void)m->GetActiveEquippedPaths(); break;
                    default: (void)m->UnlockMasteryPerk("fast_learner"); (void)m->RefundMasteryPerk("fast_learner"); break;
                }
            }
        });
    }
    // Destroying a jthread joins it, so this waits for all four. It must come before FlushNow,
    // otherwise the file could miss calls still in progress and the counts below would be short.
    ts.clear();
    m->FlushNow();
    const auto stats = m->GetLifetimeStats();
    const auto path = m->ProfilePath(0);
    m->Close();
    std::string text;
    {
        // Closed before the folder is removed: Windows refuses to delete an open file.
        std::ifstream f(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(f), {});
    }
    PlayerData back;
    ASSERT_TRUE(decodePlayerData(text, back).has_value());
    EXPECT_EQ(back.LifetimeStats->LevelsAttempted, 2500);
    EXPECT_EQ(back.AchievementProgress->at("k"), 2500);
    EXPECT_EQ(back.RogueTotalRuns, 2500);
    // 2500 runs were recorded, but the history keeps no more than 50 of them; the total above
    // counts them all.
    EXPECT_EQ(back.RogueRunHistory->size(), 50u);
    fs::remove_all(dir);
}


// ---- skill trees ----

TEST(SkillLedger, PurchaseRules) {
    // The large balance makes sure that a refusal in the table comes from the tree's rules and not
    // from the price.
    PlayerData p = defaultPlayerData();
    p.Crystals = 100000;
    Ledger l(p);
    struct Case { const char* name; std::string tower, skill; bool want; };
    const Case cases[] = {
        {"locked tower, tier 1", "beam", "beam_dmg_1", false},
        {"hero needs no unlock entry", "hero_adagio", data::GetSkillsForTower("hero_adagio")[0]->ID, true},
        {"tier 3 before tier 2", "pulse", "pulse_dmg_3", false},
        {"unknown skill", "pulse", "pulse_nothing", false},
        {"ultimate before any tier 4", "pulse", "pulse_ult", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(l->CanUnlockSkill(c.tower, c.skill), c.want);
    }
    for (const char* s : {"pulse_util_1", "pulse_util_2", "pulse_util_3", "pulse_util_4"}) ASSERT_TRUE(l->UnlockSkill("pulse", s));
    EXPECT_TRUE(l->UnlockSkill("pulse", "pulse_ult"));  // one path's tier 4 is enough
    EXPECT_FALSE(l->UnlockSkill("pulse", "pulse_ult"));  // owned
    EXPECT_EQ(l->GetHighestTierInPath("pulse", "utility"), 4);

    PlayerData poor = defaultPlayerData();
    // pulse_dmg_1 costs 50, so 49 is one crystal short. The failed purchase must leave the balance
    // as it was.
    poor.Crystals = 49;
    Ledger q(poor);
    EXPECT_FALSE(q->UnlockSkill("pulse", "pulse_dmg_1"));
    EXPECT_TRUE(q->HasSkillPrerequisite("pulse", "pulse_dmg_1"));  // the tree allows it, the balance does not
    EXPECT_EQ(q->GetCrystals(), 49);
}

// Refunds run down a chain and pay back each removed skill at its price. The skills are bought
// from tier 1 upwards, because a tier is refused until the one before it is owned, and the
// ultimate needs a tier 4.
TEST(SkillLedger, RefundChainsAndModes) {
    PlayerData p = defaultPlayerData();
    p.Crystals = 100000;
    Ledger l(p);
    for (const char* s : {"pulse_dmg_1", "pulse_dmg_2", "pulse_dmg_3", "pulse_dmg_4", "pulse_ult", "pulse_util_1",
                          "pulse_util_2", "pulse_util_3", "pulse_util_4"}) {
        ASSERT_TRUE(l->UnlockSkill("pulse", s)) << s;
    }
    l->SetActiveMode("pulse", "sniper");
    ASSERT_EQ(l->GetActiveMode("pulse"), "sniper");
    const int64_t before = l->GetCrystals();
    // The utility tier 4 still anchors the ultimate.
    ASSERT_TRUE(l->RefundSkill("pulse", "pulse_dmg_2"));
    // Refunding tier 2 takes tiers 3 and 4 of the same path along, so 100 + 200 + 400 = 700 come
    // back. pulse_dmg_1 lies below the refunded tier and stays.
    EXPECT_EQ(l->GetCrystals(), before + 100 + 200 + 400);
    EXPECT_TRUE(l->IsSkillUnlocked("pulse", "pulse_ult"));
    // Refunding the mode's skill drops back to the base mode and, with no
    // tier 4 left, takes the ultimate along.
    ASSERT_TRUE(l->RefundSkill("pulse", "pulse_util_3"));
    EXPECT_EQ(l->GetActiveMode("pulse"), "");
    EXPECT_FALSE(l->IsSkillUnlocked("pulse", "pulse_ult"));
    // The 700 from the first refund stand; utility tiers 3 and 4 add 200 + 400 and the ultimate
    // 1000.
    EXPECT_EQ(l->GetCrystals(), before + 700 + 200 + 400 + 1000);
    EXPECT_EQ(l->GetUnlockedSkillsForTower("pulse"), (std::vector<std::string>{"pulse_dmg_1", "pulse_util_1", "pulse_util_2"}));
    EXPECT_FALSE(l->RefundSkill("pulse", "pulse_dmg_4"));

    l->SetActiveMode("pulse", "overclock");  // not owned: no change
    EXPECT_EQ(l->GetActiveMode("pulse"), "");
    EXPECT_TRUE(l->GetUnlockedModes("pulse").empty());
}

// Manual targeting depends on the crystals put into the tower's skills. Two tier 1 skills at 50
// and one tier 2 at 100 make 200, which isn't enough; the second tier 2 brings 300 and opens it.
TEST(SkillLedger, ManualTargetingAndRememberedTargeting) {
    PlayerData p = defaultPlayerData();
    p.Crystals = 10000;
    Ledger l(p);
    for (const char* s : {"pulse_dmg_1", "pulse_dmg_2", "pulse_util_1"}) l->UnlockSkill("pulse", s);
    EXPECT_FALSE(l->IsManualTargetingUnlocked("pulse"));  // 200
    l->UnlockSkill("pulse", "pulse_util_2");
    EXPECT_TRUE(l->IsManualTargetingUnlocked("pulse"));  // 300
    l->SetTargetingMode("pulse", 3, 2);
    EXPECT_EQ(l->GetTargetingMode("pulse"), std::make_pair(int64_t{3}, int8_t{2}));
    // A mode of -1 means nothing remembered: the entry is removed from the map instead of being
    // stored, and the getter answers -1 and 0 for a tower without one.
    EXPECT_TRUE(l.saves([&] { l->SetTargetingMode("pulse", -1, 0); }));
    EXPECT_EQ(l->GetTargetingMode("pulse"), std::make_pair(int64_t{-1}, int8_t{0}));
    EXPECT_EQ(l->ProfileSnapshot().TargetingModes->count("pulse"), 0u);
}

// Hero skills live in two places, the hero's own list and the list shared with towers.
// IsHeroSkillUnlocked looks at the first alone, which is why x_skill is unknown to it, while the
// tower calls see both, with the hero's own list first. The count of 2 covers both places.
TEST(HeroLedger, HeroSkillsAndTheirTowerList) {
    PlayerData p = defaultPlayerData();
    (*p.UnlockedSkills)["hero_adagio"] = std::vector<std::string>{"x_skill"};
    Ledger l(p);
    EXPECT_TRUE(l.saves([&] { EXPECT_TRUE(l->UnlockHeroSkill("hero_adagio", "y_skill")); }));
    EXPECT_FALSE(l.saves([&] { EXPECT_FALSE(l->UnlockHeroSkill("hero_adagio", "y_skill")); }));
    EXPECT_FALSE(l->IsHeroSkillUnlocked("hero_adagio", "x_skill"));
    EXPECT_TRUE(l->IsSkillUnlocked("hero_adagio", "x_skill"));
    EXPECT_EQ(l->GetUnlockedSkillsForTower("hero_adagio"), (std::vector<std::string>{"y_skill", "x_skill"}));
    EXPECT_EQ(l->CountUnlockedTowerSkills(), 2);
    // The buffer starts with more entries than the result, so any stale one left behind would show
    // up.
    std::vector<std::string> scratch{"stale", "stale", "stale"};
    EXPECT_EQ(l->GetUnlockedTowersInto(scratch), (std::vector<std::string>{"pulse", "missile"}));
}

// ---- stars and the ARIA slots ----

TEST(StarLedger, ChainsRefuseATooExpensiveStep) {
    // The ratings 3 + 3 + 2 and one bonus star make 9. The first step costs 3 and leaves 6, one
    // short of the 7 that the second step needs, so the chain stops there until the bonus stars
    // arrive.
    PlayerData p = defaultPlayerData();
    *p.StarRatings = {{1, 3}, {2, 3}, {3, 2}};
    p.BonusStars = 1;
    Ledger l(p);
    EXPECT_EQ(l->GetTotalStars(), 9);
    EXPECT_FALSE(l->CanUnlockStarUpgrade("star_dmg_2"));  // prerequisite first
    EXPECT_TRUE(l->UnlockStarUpgrade("star_dmg_1"));
    EXPECT_FALSE(l->UnlockStarUpgrade("star_dmg_2"));  // 3 + 7 > 9
    EXPECT_EQ(l->GetAvailableStars(), 6);
    l->AddBonusStars(100);
    ASSERT_TRUE(l->UnlockStarUpgrade("star_dmg_2"));
    ASSERT_TRUE(l->UnlockStarUpgrade("star_dmg_3"));
    // The multipliers of owned steps multiply instead of adding up; 1.05 is the share of
    // star_dmg_1.
    EXPECT_DOUBLE_EQ(l->GetStarTowerMods().DamageMult, 1.05 * data::GetStarUpgrade("star_dmg_2")->DamageMult *
                                                          data::GetStarUpgrade("star_dmg_3")->DamageMult);
    // Refunding the first step takes the two built on it along, so the map is empty and the spent
    // sum is back at 0.
    EXPECT_TRUE(l->RefundStarUpgrade("star_dmg_1"));
    EXPECT_TRUE(l->GetStarUpgradesMap().empty());
    EXPECT_EQ(l->GetSpentStars(), 0);
}

// Two profiles show both sides of the intro. Before it, star_rp_1 is an ordinary upgrade that
// costs 2 stars and can be refunded.
TEST(StarLedger, FreeRepriseAndRefundAll) {
    Ledger before;
    before->AddBonusStars(2);
    ASSERT_TRUE(before->UnlockStarUpgrade("star_rp_1"));
    EXPECT_EQ(before->GetSpentStars(), 2);
    EXPECT_TRUE(before->RefundStarUpgrade("star_rp_1"));

    Ledger l;
    // Marking this transmission also grants the upgrade, so the explicit grant that follows finds
    // it owned and asks for no save.
    l->MarkTransmissionSeen("reprise_intro_complete");
    EXPECT_TRUE(l->IsStarUpgradeUnlocked("star_rp_1"));
    EXPECT_FALSE(l.saves([&] { l->GrantFreeReprise(); }));
    EXPECT_EQ(l->GetSpentStars(), 0);
    EXPECT_FALSE(l->RefundStarUpgrade("star_rp_1"));
    l->AddBonusStars(20);
    ASSERT_TRUE(l->UnlockStarUpgrade("star_sf_1"));
    ASSERT_TRUE(l->UnlockStarUpgrade("star_sf_2"));
    // The two star_sf steps cost 9 together; the free upgrade is owned as well but is left out of
    // the sum.
    EXPECT_EQ(l->GetARIAStarsSpent(), 9);
    const auto abilities = l->GetUnlockedARIAAbilities();
    ASSERT_EQ(abilities.size(), 2u);  // the Reprise, then SFORZANDO at tier 2 only
    EXPECT_EQ(abilities[0]->ID, "star_rp_1");
    EXPECT_EQ(abilities[1]->ID, "star_sf_2");
    // A slot is filled first so that the full refund has something to clear; with empty slots the
    // check below would pass without proving anything.
    l->SetARIASlot(1, 6);
    l->RefundAllStarUpgrades();
    EXPECT_EQ(l->GetARIASlots(), (std::array<int64_t, 4>{}));
    EXPECT_EQ(l->GetStarUpgradesMap(), (std::unordered_map<std::string, bool>{{"star_rp_1", true}}));
}

// Each case starts from a fresh profile with {1, 0, 0, 2}, so no result depends on the case
// before. In the moving case, type 2 leaves slot 3 and replaces the 1 in slot 0, which leaves a
// single slot filled.
TEST(StarLedger, ARIASlotMoves) {
    struct Case { const char* name; int64_t slot, type; std::array<int64_t, 4> want; bool saves; };
    const Case cases[] = {
        {"index 4 refused", 4, 1, {1, 0, 0, 2}, false},
        {"index -1 refused", -1, 1, {1, 0, 0, 2}, false},
        {"the Reprise is never slotted", 2, 4, {1, 0, 0, 2}, false},
        {"a type sits in one slot", 0, 2, {2, 0, 0, 0}, true},
        {"0 empties", 3, 0, {1, 0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerData p = defaultPlayerData();
        p.ARIASlots = {1, 0, 0, 2};
        Ledger l(p);
        EXPECT_EQ(l.saves([&] { l->SetARIASlot(c.slot, c.type); }), c.saves);
        EXPECT_EQ(l->GetARIASlots(), c.want);
    }
}

// Crystals are added first so the reset has something to undo. Comparing the whole snapshot with
// the default profile also catches a field that the balance alone would not show.
TEST(StarLedger, ResetProgressReplacesTheProfile) {
    Ledger l;
    l->AddCrystals(500);
    l->ResetProgress();
    EXPECT_EQ(l->GetCrystals(), 0);
    EXPECT_EQ(l->ProfileSnapshot(), defaultPlayerData());
}

// ---- mastery ----

TEST(MasteryLedger, StarsPerksAndTheEvolutionCheck) {
    // One bonus star, three finished levels and 2 stars from the gauntlets make 6. The false entry
    // of level 4 counts for nothing. The first perk costs exactly those 6, so the second has its
    // prerequisite but no stars until ten more are added.
    PlayerData p = defaultPlayerData();
    *p.MasteryCompleted = {{1, true}, {2, true}, {3, true}, {4, false}};
    *p.GauntletCompleted = {{"speed_demon", true}, {"gone_gauntlet", true}};
    p.BonusMasteryStars = 1;
    Ledger l(p);
    EXPECT_EQ(l->GetTotalMasteryStars(), 6);
    EXPECT_FALSE(l->CanUnlockMasteryPerk("neural_overclock"));  // prerequisite not owned
    ASSERT_TRUE(l->UnlockMasteryPerk("synaptic_lattice"));       // 6
    EXPECT_FALSE(l->UnlockMasteryPerk("neural_overclock"));      // nothing left
    l->AddBonusMasteryStars(10);
    ASSERT_TRUE(l->UnlockMasteryPerk("neural_overclock"));
    // The base capacity is 50 and the two perks together add 20.
    EXPECT_EQ(l->ComputeARIACapacity(), 70);

    // Equip more than the base 50 holds: refunding the root perk (which
    // takes its dependant along) would leave 50 and is refused.
    const auto* a = data::GetEvolutionPath("thermal_cascade_a");
    const auto* b = data::GetEvolutionPath("contamination_zone_a");
    const auto* c = data::GetEvolutionPath("siege_battery_a");
    // 1100 XP is where a synergy reaches level 10 and its paths can be equipped. Below it the
    // paths would be locked and would not count towards the points in use.
    l->UpdateProfile([&](PlayerData& d) {
        (*d.SynergyXP)["thermal_cascade"] = 1100;
        (*d.SynergyXP)["contamination_zone"] = 1100;
        (*d.SynergyXP)["siege_battery"] = 1100;
    });
    l->EnsureDefaultLoadouts();
    // This call stores the list without checking its cost: 30 + 30 + 25 = 85 points are more than
    // even the 70 available. Switching off the path of 25 next leaves 60, which fits 70 but not
    // 50.
    l->SetLoadoutEquipped(0, {a->ID, c->ID, b->ID});
    l->ToggleLoadoutPath(0, b->ID, 0);  // keep a loadout that fits 70 but not 50
    const int64_t used = a->Cost + c->Cost;
    ASSERT_GT(used, 50);
    ASSERT_LE(used, 70);
    const auto status = l->MasteryRefundEvolutionStatus("synaptic_lattice");
    EXPECT_FALSE(status.OK);
    EXPECT_EQ(status.Reason, Sprintf("This refund leaves 50 evolution points, but your equipped evolutions use %d. Free %d points first.",
                                     used, used - 50));
    EXPECT_FALSE(l->RefundMasteryPerk("synaptic_lattice"));
    // The full refund fails on the same check and changes nothing, which the perk that is still
    // owned proves. Once the loadout is emptied no points are in use, and the refund goes through.
    l->RefundAllMasteryPerks();
    EXPECT_TRUE(l->IsMasteryPerkUnlocked("neural_overclock"));
    l->SetLoadoutEquipped(0, {});
    ASSERT_TRUE(l->RefundMasteryPerk("synaptic_lattice"));
    EXPECT_FALSE(l->IsMasteryPerkUnlocked("neural_overclock"));
    EXPECT_EQ(l->GetSpentMasteryStars(), 0);
}

// ---- evolution loadouts ----

struct EvolutionFixture {
    Ledger l;
    const data::EvolutionPath* a = data::GetEvolutionPath("thermal_cascade_a");
    const data::EvolutionPath* b = data::GetEvolutionPath("thermal_cascade_b");
    // The default XP opens both paths of the synergy, and a base of 0 gives the standard capacity
    // of 50. The setups are created last so that index 0 exists when a test toggles a path.
    explicit EvolutionFixture(int64_t base, int64_t xp = 1100) {
        l->UpdateProfile([&](PlayerData& d) {
            (*d.SynergyXP)["thermal_cascade"] = xp;
            d.ARIACapacityBase = base;
        });
        l->EnsureDefaultLoadouts();
    }
};

// The player's own setup keeps its name and place, and two more are added behind it. The saved
// index 2 pointed past the single setup, so it falls back to 0. A second call finds three setups
// and asks for no save.
TEST(EvolutionLedger, DefaultLoadoutsAndIndex) {
    PlayerData p = defaultPlayerData();
    p.Loadouts = std::vector<Loadout>{{"Mine", std::nullopt}};
    p.ActiveLoadoutIndex = 2;
    Ledger l(p);
    l->EnsureDefaultLoadouts();
    const auto los = l->GetLoadouts();
    ASSERT_EQ(los->size(), 3u);
    EXPECT_EQ((*los)[1].Name, "Loadout II");
    EXPECT_EQ((*los)[2].Name, "Loadout III");
    EXPECT_EQ(l->ProfileSnapshot().ActiveLoadoutIndex, 0);
    EXPECT_FALSE(l.saves([&] { l->EnsureDefaultLoadouts(); }));
    // With three setups the index is held between 0 and 2. Without any there is no upper bound to
    // hold it to: the 7 is stored as given, and the getter answers 0.
    l->SetActiveLoadoutIndex(7);
    EXPECT_EQ(l->GetActiveLoadoutIndex(), 2);
    l->SetActiveLoadoutIndex(-1);
    EXPECT_EQ(l->GetActiveLoadoutIndex(), 0);
    Ledger none;
    none->SetActiveLoadoutIndex(7);
    EXPECT_EQ(none->ProfileSnapshot().ActiveLoadoutIndex, 7);
    EXPECT_EQ(none->GetActiveLoadoutIndex(), 0);
}

// The first value of the pair says whether the path is equipped afterwards, the second whether the
// toggle took effect, so a refusal is false and false. 1099 XP is one short of opening the path.
TEST(EvolutionLedger, TogglesAtTheXPBoundaryAndCapacity) {
    {
        EvolutionFixture f(0, 1099);
        EXPECT_EQ(f.l->ToggleLoadoutPath(0, f.a->ID, 0), std::make_pair(false, false));
    }
    EvolutionFixture f(0);
    EXPECT_EQ(f.l->ToggleLoadoutPath(0, "no_such_path", 0), std::make_pair(false, false));
    EXPECT_EQ(f.l->ToggleLoadoutPath(5, f.a->ID, 0), std::make_pair(false, false));
    EXPECT_EQ(f.l->ToggleLoadoutPath(0, f.a->ID, 0), std::make_pair(true, true));
    const int64_t both = f.a->Cost + f.b->Cost;
    // The third argument is a ceiling for this call. The two paths cost 30 + 10 = 40, so a ceiling
    // of 39 refuses the second; 0 sets no ceiling and leaves just the capacity of 50.
    EXPECT_EQ(f.l->ToggleLoadoutPath(0, f.b->ID, both - 1), std::make_pair(false, false));  // over the ceiling
    EXPECT_EQ(f.l->ToggleLoadoutPath(0, f.b->ID, 0), std::make_pair(true, true));  // only the capacity counts
    EXPECT_EQ(f.l->LoadoutCost(0), both);
    EXPECT_EQ(f.l->ToggleLoadoutPath(0, f.a->ID, 0), std::make_pair(false, true));
    EXPECT_FALSE(f.l->IsPathEquipped(0, f.a->ID));

    // Here the capacity itself is one point too small: 39 against the 40 that both paths need.
    EvolutionFixture tight(f.a->Cost + f.b->Cost - 1);
    EXPECT_TRUE(tight.l->ToggleLoadoutPath(0, tight.a->ID, 0).first);
    EXPECT_EQ(tight.l->ToggleLoadoutPath(0, tight.b->ID, 0), std::make_pair(false, false));  // capacity
}

// An id the content doesn't know stays in the stored list, but toggling it is refused, so it can't
// be switched off that way. It costs nothing and doesn't keep a known path from being added.
TEST(EvolutionLedger, StaleIDsStayAndOverBudgetLoadoutsApplyWhole) {
    EvolutionFixture f(0);
    f.l->SetLoadoutEquipped(0, {"retired_path", f.a->ID});
    EXPECT_TRUE(f.l->IsPathEquipped(0, "retired_path"));
    EXPECT_EQ(f.l->ToggleLoadoutPath(0, "retired_path", 0), std::make_pair(false, false));
    EXPECT_TRUE(f.l->ToggleLoadoutPath(0, f.b->ID, 0).first);

    // The file says more than the capacity allows: play still takes every
    // known path of the loadout, in its order, the stale one left out.
    f.l->UpdateProfile([&](PlayerData& d) { d.ARIACapacityBase = f.a->Cost + f.b->Cost - 1; });
    EXPECT_TRUE(f.l->GetEvolutionState().OverBudget);
    const auto applied = f.l->GetActiveEquippedPaths();
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0], f.a);
    EXPECT_EQ(applied[1], f.b);

    struct Cap { int64_t base; bool perks; int64_t want; };
    // A base of 0 or below falls back to 50. With both perks, 80 becomes 100.
    for (const auto& c : {Cap{0, false, 50}, Cap{-3, false, 50}, Cap{80, true, 100}}) {
        PlayerData p = defaultPlayerData();
        p.ARIACapacityBase = c.base;
        if (c.perks) *p.MasteryPerks = {{"synaptic_lattice", true}, {"neural_overclock", true}};
        Ledger l(p);
        EXPECT_EQ(l->ComputeARIACapacity(), c.want);
    }
}

// XP is added to contamination_zone first, yet thermal_cascade is listed first: the order comes
// from the content and not from when a synergy was raised. Both paths of a synergy open together.
TEST(EvolutionLedger, UnlockedPathsFollowSynergyOrder) {
    Ledger l;
    EXPECT_TRUE(l->GetUnlockedEvolutionPaths().empty());
    l->AddSynergyXP("contamination_zone", 1100);
    l->AddSynergyXP("thermal_cascade", 5000);
    std::vector<std::string> ids;
    for (const auto* p : l->GetUnlockedEvolutionPaths()) ids.push_back(p->ID);
    EXPECT_EQ(ids, (std::vector<std::string>{"thermal_cascade_a", "thermal_cascade_b", "contamination_zone_a",
                                             "contamination_zone_b"}));
}

// A profile whose synergies are at the given XP and whose first setup holds ids.
PlayerData evolutionProfile(std::initializer_list<std::pair<const char*, int64_t>> xp,
                            std::vector<std::string> ids = {}) {
    PlayerData p = defaultPlayerData();
    for (const auto& [k, v] : xp) (*p.SynergyXP)[k] = v;
    // Without ids the setups stay absent, which is not the same as three empty ones; the storing
    // test relies on that to see them created.
    if (!ids.empty()) p.Loadouts = std::vector<Loadout>{{"Loadout I", std::move(ids)}};
    return p;
}

// Stored ids fall into three groups: unknown to the content, locked for want of XP, and equipped.
// Each is listed once although two of them are stored twice, and only the equipped killzone_b
// counts towards the 10 points in use.
TEST(EvolutionLedger, DormantIDsAreListedOnceAndCarriedAlong) {
    Ledger l(evolutionProfile({{"thermal_cascade", 1099}, {"killzone", 1100}},
                              {"gone_path", "thermal_cascade_a", "gone_path", "thermal_cascade_a", "killzone_b"}));
    auto st = l->GetEvolutionState();
    EXPECT_EQ(st.UnsupportedIDs, std::vector<std::string>{"gone_path"});
    EXPECT_EQ(st.LockedIDs, std::vector<std::string>{"thermal_cascade_a"});
    EXPECT_EQ(st.Equipped, std::vector<std::string>{"killzone_b"});
    EXPECT_EQ(st.Used, 10);
    // Storing a candidate without the dormant IDs keeps them stored.
    auto r = l->SetEquippedEvolutions({"killzone_a"});
    ASSERT_TRUE(r.OK) << r.Reason;
    EXPECT_EQ(l->GetEvolutionState().StoredIDs,
              (std::vector<std::string>{"killzone_a", "gone_path", "thermal_cascade_a"}));
    // A new locked path is refused; at 1,100 XP the stored one counts.
    EXPECT_EQ(l->PreviewEquippedEvolutions({"siege_battery_a"}).Reason, "Reach synergy level 10 to equip this evolution.");
    EXPECT_EQ(l->PreviewEquippedEvolutions({"new_path"}).Reason, "This evolution is not supported by this version.");
    // One more XP brings thermal_cascade to 1100, so its stored path wakes up and counts without
    // being equipped again: 25 for killzone_a and 30 for it.
    l->AddSynergyXP("thermal_cascade", 1);
    EXPECT_EQ(l->GetEvolutionState().Used, 25 + 30);
}

// The two paths cost 30 + 25 = 55 against 50, so 5 points are missing. A refused store must leave
// no trace: no save is requested and no setups are created.
TEST(EvolutionLedger, PreviewAndStore) {
    Ledger l(evolutionProfile({{"thermal_cascade", 1100}, {"contamination_zone", 1100}}));
    auto r = l->PreviewEquippedEvolutions({"thermal_cascade_a", "contamination_zone_a"});
    EXPECT_FALSE(r.OK);
    EXPECT_EQ(r.Shortfall, 5);
    EXPECT_EQ(r.Reason, "Needs 5 more evolution points. Remove an equipped evolution or keep your current choices.");
    EXPECT_FALSE(l.saves([&] { l->SetEquippedEvolutions({"thermal_cascade_a", "contamination_zone_a"}); }));
    EXPECT_FALSE(l->GetLoadouts());
    // Storing on a profile without setups creates the three.
    EXPECT_TRUE(l.saves([&] { EXPECT_TRUE(l->SetEquippedEvolutions({"thermal_cascade_a"}).OK); }));
    auto lo = l->GetLoadouts();
    ASSERT_TRUE(lo);
    ASSERT_EQ(lo->size(), 3u);
    EXPECT_EQ((*lo)[2].Name, "Loadout III");
    EXPECT_EQ(*(*lo)[0].EquippedPaths, std::vector<std::string>{"thermal_cascade_a"});
}

// A setup over the limit may be reduced in steps. Dropping killzone_b leaves 30 + 30 = 60, still
// above 50, but it is accepted because the new list only takes something away.
TEST(EvolutionLedger, OverBudgetSetupsShedOneStepAtATime) {
    // 70 points in use against 50.
    Ledger l(evolutionProfile({{"thermal_cascade", 1100}, {"siege_battery", 1100}, {"killzone", 1100}},
                              {"thermal_cascade_a", "siege_battery_a", "killzone_b"}));
    ASSERT_TRUE(l->GetEvolutionState().OverBudget);
    EXPECT_TRUE(l->PreviewEquippedEvolutions({"thermal_cascade_a", "siege_battery_a"}).OK);
    // A cheaper list that adds a path stays refused.
    EXPECT_FALSE(l->PreviewEquippedEvolutions({"thermal_cascade_a", "siege_battery_b", "killzone_b"}).OK);
}

// Selecting the setup that is already active is allowed even over budget, because nothing changes.
// Moving to another one is checked in full: the second uses 10 and is accepted, while going back
// to the first would need 60 of 50 and leaves the index at 1. An index past the end reads as an
// empty setup.
TEST(EvolutionLedger, SwitchingSetups) {
    auto p = evolutionProfile({{"thermal_cascade", 1100}, {"siege_battery", 1100}},
                              {"thermal_cascade_a", "siege_battery_a"});
    p.Loadouts->push_back({"Loadout II", std::vector<std::string>{"thermal_cascade_b"}});
    p.Loadouts->push_back({"Loadout III", std::nullopt});
    Ledger l(p);
    EXPECT_EQ(l->UseEvolutionSetup(3).Reason, "This saved setup is unavailable.");
    EXPECT_TRUE(l->UseEvolutionSetup(0).OK);  // the active one, though over budget
    EXPECT_EQ(l->GetEvolutionSetupState(1).Used, 10);
    EXPECT_EQ(l->GetEvolutionSetupState(7).StoredIDs.size(), 0u);
    EXPECT_TRUE(l.saves([&] { EXPECT_TRUE(l->UseEvolutionSetup(1).OK); }));
    EXPECT_EQ(l->GetActiveLoadoutIndex(), 1);
    EXPECT_FALSE(l->UseEvolutionSetup(0).OK);  // 60 against 50
    EXPECT_EQ(l->GetActiveLoadoutIndex(), 1);
}

// The step from 1000 to 1200 passes 1100 and queues the reward; the next 300 start above the mark
// and queue nothing. Preparing then equips the path, which takes 30 points.
TEST(EvolutionLedger, CrossingQueuesOneRewardOnce) {
    Ledger l(evolutionProfile({{"thermal_cascade", 1000}}));
    l->AddSynergyXP("thermal_cascade", 200);
    l->AddSynergyXP("thermal_cascade", 300);
    l->PrepareEvolutionRewards();
    auto pending = l->GetPendingEvolutionRewards();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].PathID, "thermal_cascade_a");
    EXPECT_TRUE(pending[0].Equipped);
    EXPECT_EQ(pending[0].Used, 30);
    EXPECT_EQ(l->GetEvolutionState().Equipped, std::vector<std::string>{"thermal_cascade_a"});
    EXPECT_TRUE(l.saves([&] { l->DismissEvolutionReward("thermal_cascade"); }));
    EXPECT_FALSE(l.saves([&] { l->DismissEvolutionReward("thermal_cascade"); }));
    // Falling below the mark and passing it again brings no second reward, so a synergy pays once
    // even after its reward was dismissed.
    l->AddSynergyXP("thermal_cascade", -2000);
    l->AddSynergyXP("thermal_cascade", 2000);
    EXPECT_TRUE(l->GetPendingEvolutionRewards().empty());
    EXPECT_FALSE(l.saves([&] { l->PrepareEvolutionRewards(); }));
}

TEST(EvolutionLedger, PreparedRewardsShareTheBudgetInSynergyOrder) {
    // Recommended: thermal_cascade_a (30), contamination_zone_a (25), each
    // fits alone; queued thermal first, prepared contamination first.
    Ledger l(evolutionProfile({{"thermal_cascade", 1000}, {"contamination_zone", 1000}, {"killzone", 1100}},
                              {"killzone_b"}));
    l->AddSynergyXP("thermal_cascade", 100);
    l->AddSynergyXP("contamination_zone", 100);
    l->PrepareEvolutionRewards();
    auto pending = l->GetPendingEvolutionRewards();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].SynergyID, "contamination_zone");
    EXPECT_TRUE(pending[0].Equipped);
    EXPECT_FALSE(pending[1].Equipped);
    // killzone_b uses 10 and contamination_zone_a takes 25, which leaves 15 of 50.
    // thermal_cascade_a needs 30, so 15 points are missing and it isn't equipped.
    EXPECT_EQ(pending[1].Shortfall, 10 + 25 + 30 - 50);
}

// The synergy's other path is already equipped, so the reward is announced but doesn't replace the
// player's choice or join it. The shortfall of 0 shows that the budget was not the reason.
TEST(EvolutionLedger, RewardOfASynergyWithItsOtherPathEquipped) {
    Ledger m(evolutionProfile({{"thermal_cascade", 1099}}, {"thermal_cascade_b"}));
    m->AddSynergyXP("thermal_cascade", 1);
    m->PrepareEvolutionRewards();
    auto pending = m->GetPendingEvolutionRewards();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_FALSE(pending[0].Equipped);
    EXPECT_EQ(pending[0].Shortfall, 0);
    EXPECT_EQ(m->GetEvolutionState().Equipped, std::vector<std::string>{"thermal_cascade_b"});
}

// ---- codex ----

TEST(CodexLedger, SynergyLevels) {
    // The pairs sit on both sides of a threshold: 19 and 20, 174 and 175, 1099 and 1100. Negative
    // XP reads as level 1, and level 10 is the highest however much XP is added.
    const std::pair<int64_t, int64_t> cases[] = {{-5, 1}, {0, 1}, {19, 1}, {20, 2}, {174, 4}, {175, 5}, {1099, 9}, {1100, 10}, {5000, 10}};
    for (auto [xp, want] : cases) EXPECT_EQ(SynergyLevelFromXP(xp), want) << xp;
    Ledger l;
    // Adding 0 synergy XP still asks for a save, unlike adding 0 custom XP or 0 data shards.
    EXPECT_TRUE(l.saves([&] { l->AddSynergyXP("thermal_cascade", 0); }));
    l->MarkSynergySeen("thermal_cascade");
    EXPECT_FALSE(l.saves([&] { l->MarkSynergySeen("thermal_cascade"); }));
    auto xp = l->GetAllSynergyXP();
    // The returned map is a copy, so changing it must not raise the level in the profile.
    xp["thermal_cascade"] = 9999;
    EXPECT_EQ(l->GetSynergyLevel("thermal_cascade"), 1);
    // Flying is read from the content; entries it no longer has are skipped.
    l->MarkEnemySeen("retired_enemy");
    l->MarkEnemySeen("basic");
    EXPECT_FALSE(l->HasSeenFlyingEnemies());
    l->MarkEnemySeen("flying");
    EXPECT_TRUE(l->HasSeenFlyingEnemies());
    // The fixed regular list's order, whatever order they were met in; a
    // named boss is never listed.
    l->MarkEnemySeen("boss_helix7");
    l->MarkEnemySeen("fast");
    EXPECT_EQ(l->GetSeenEnemies(), (std::vector<std::string>{"basic", "fast", "flying"}));
    EXPECT_FALSE(l->IsEnemyIntroShown("flying"));
    EXPECT_FALSE(l->ProfileSnapshot().EnemyIntroShown);  // the query makes no map
}

// ---- roguelike meta ----

TEST(RogueLedger, HistoryLogAndTotals) {
    // 51 runs go into a history of 50, so the first falls out and run 2 with a score of 20 is the
    // oldest. The totals don't depend on the history: 51 runs, 51 / 3 = 17 wins, a best score of
    // 500 from run 50, and 26 odd-numbered runs for archetype 1.
    Ledger l;
    for (int64_t i = 1; i <= 51; ++i) {
        RogueRunRecord r;
        r.Archetype = i % 2;
        r.Score = i == 51 ? 1 : i * 10;
        r.Act = i % 4;
        r.Victory = i % 3 == 0;
        l->RecordRogueRun(r);
    }
    const auto h = l->GetRogueRunHistory();
    ASSERT_EQ(h.size(), 50u);
    EXPECT_EQ(h.front().Score, 20);  // run 2
    EXPECT_EQ(h.back().Score, 1);    // run 51, below the best but kept
    const auto st = l->GetRogueStats();
    EXPECT_EQ(st.Runs, 51);
    EXPECT_EQ(st.Wins, 17);
    EXPECT_EQ(st.BestScore, 500);
    EXPECT_EQ(l->GetRogueArchetypeStats().at(1).Runs, 26);
    // A null entry, as a saved "rogue_archetype_stats" may hold, comes back
    // as a record of zeros, not as an archetype never played.
    l->UpdateProfile([](PlayerData& d) { (*d.RogueArchetypeStats)[3] = std::nullopt; });
    const auto stats = l->GetRogueArchetypeStats();
    ASSERT_EQ(stats.count(3), 1u);
    EXPECT_EQ(stats.at(3).Runs, 0);
    EXPECT_EQ(stats.at(3).BestScore, 0);
    // The anomaly log keeps 200 entries and drops the oldest, so after 201 of them it begins with
    // the second.
    for (int64_t i = 1; i <= 201; ++i) {
        SavedAnomalyEncounter e;
        e.AnomalyID = std::to_string(i);
        l->AppendRogueAnomalyEncounter(e);
    }
    const auto log = l->GetRogueAnomalyLog();
    ASSERT_EQ(log.size(), 200u);
    EXPECT_EQ(log.front().AnomalyID, "2");
}

TEST(RogueLedger, SmallOperations) {
    Ledger l;
    EXPECT_FALSE(l->GetRogueRelicsDiscovered() || l->GetRogueCardsDiscovered() || l->GetRogueCrossoverAbility() ||
                 l->GetActiveRogueRun());
    EXPECT_TRUE(l->GetRogueUpgrades().empty() && l->GetRogueArchetypeStats().empty() && l->GetRogueSavedSeeds().empty());

    l->SetRogueAscensionLevel(3);
    // The chosen ascension is held between 0 and the level reached: 5 becomes 3, and -2 becomes 0.
    l->SetRogueSelectedAscension(5);
    EXPECT_EQ(l->GetRogueSelectedAscension(), 3);
    l->SetRogueSelectedAscension(-2);
    EXPECT_EQ(l->GetRogueSelectedAscension(), 0);

    EXPECT_TRUE(l.saves([&] { l->ClaimRogueAscensionMilestone(4); }));
    EXPECT_FALSE(l.saves([&] { l->ClaimRogueAscensionMilestone(4); }));
    EXPECT_TRUE(l->HasRogueAscensionMilestone(4));

    EXPECT_FALSE(l.saves([&] { l->AddRogueDataShards(0); }));
    l->AddRogueDataShards(30);
    EXPECT_FALSE(l->SpendRogueDataShards(31));
    EXPECT_TRUE(l->SpendRogueDataShards(30));
    EXPECT_EQ(l->GetRogueDataShards(), 0);

    // A staged replay can be taken once. Taking it asks for no save, and the second call returns a
    // record with its values back at zero.
    l->StageRogueReplay(-77, 2, 5);
    EXPECT_FALSE(l.saves([&] {
        const auto r = l->ConsumeRogueReplay();
        EXPECT_TRUE(r.Active && r.Seed == -77 && r.Archetype == 2 && r.Clears == 5);
    }));
    const auto again = l->ConsumeRogueReplay();
    EXPECT_FALSE(again.Active || again.Seed || again.Archetype || again.Clears);
}

// The discovered cards join those of recorded runs with those of the run still in progress. The
// card added to the local run after saving doesn't appear, so the manager holds a copy; clearing
// the list it hands out doesn't reach the stored run either.
TEST(RogueLedger, CardsUnionAndRunCopies) {
    Ledger l;
    RogueRunRecord old;
    old.CardsFound = std::vector<std::string>{"old_card"};
    l->RecordRogueRun(old);
    RogueSaveData run;
    run.Cards = std::vector<std::string>{"live_card"};
    run.Towers = std::vector<std::string>{};
    l->SaveActiveRogueRun(run);
    run.Cards->push_back("later");
    const auto cards = l->GetRogueCardsDiscovered();
    ASSERT_TRUE(cards);
    EXPECT_EQ(*cards, (std::unordered_map<std::string, bool>{{"old_card", true}, {"live_card", true}}));
    auto stored = l->GetActiveRogueRun();
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->Towers);  // an empty list comes out absent
    stored->Cards->clear();
    EXPECT_EQ(l->GetActiveRogueRun()->Cards->size(), 1u);
}

// ---- training ----

TEST(TrainingLedger, FlagsAcrossRecords) {
    // Any record marks a lesson as introduced. Practiced and completed stay once they are set,
    // while deferred follows the latest record and is off whenever the lesson is completed.
    struct Rec { bool practiced, completed, deferred; };
    struct Case { const char* name; std::vector<Rec> recs; TrainingLessonProgress want; };
    const Case cases[] = {
        {"introduced only", {{false, false, false}}, {true, false, false, false}},
        {"practiced stays, deferred goes", {{true, false, true}, {false, false, false}}, {true, true, false, false}},
        {"completed is never deferred", {{false, true, true}, {false, false, true}}, {true, false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ledger l;
        for (const auto& r : c.recs) l->RecordTrainingLesson("basics", r.practiced, r.completed, r.deferred);
        EXPECT_EQ(l->GetTrainingLessonProgress("basics"), c.want);
    }
    Ledger l;
    EXPECT_FALSE(l.saves([&] { l->RecordTrainingLesson("", true, true, false); }));
}

// The practice manager starts from a copy of the profile, so 40 + 1000 = 1040 there while the
// original stays at 40.
TEST(TrainingLedger, PracticeIsIsolatedAndWritesNothing) {
    const auto dir = fs::temp_directory_path() / ("hw_practice_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    auto m = Manager::newManagerWithDir(dir.string(), false);
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    m->AddCrystals(40);
    // The profile must be on disk before its time is read. A write still waiting would change the
    // time later and look like one made by the practice manager.
    m->FlushNow();
    const auto before = fs::last_write_time(m->ProfilePath(0));
    auto practice = m->NewTrainingPractice();
    practice->AddCrystals(1000);
    practice->FlushNow();
    EXPECT_EQ(practice->GetCrystals(), 1040);
    EXPECT_EQ(m->GetCrystals(), 40);
    EXPECT_EQ(practice->GetActiveSlot(), 0);
    practice->Close();
    EXPECT_EQ(fs::last_write_time(m->ProfilePath(0)), before);
    m->Close();
    fs::remove_all(dir);
}

// ---- load repairs and fixtures ----

TEST(LedgerLoad, OutOfRangeSlotTypesAndTargetingModesAreDropped) {
    // Loading sets slot types outside the range back to 0 and removes targeting entries outside
    // theirs. The values 6 and 4 stay in the slots, and modes 8 and 0 stay in the map, while 9 and
    // -1 go.
    PlayerData p = defaultPlayerData();
    p.ARIASlots = {7, -1, 6, 4};
    *p.TargetingModes = {{"pulse", 9}, {"beam", -1}, {"rapid", 8}, {"tesla", 0}};
    normalizeProfile(p, *NewContentLedgerNormalizers());
    EXPECT_EQ(p.ARIASlots, (std::array<int64_t, 4>{0, 0, 6, 4}));
    EXPECT_EQ(*p.TargetingModes, (std::unordered_map<std::string, int64_t>{{"rapid", 8}, {"tesla", 0}}));
}

// The expected sizes are mostly read from the content tables themselves, so adding a level or a
// synergy doesn't break the test as long as the complete profile picks it up.
TEST(LedgerLoad, FixturesFromTheContentTables) {
    const auto c = NewContentFixtureContent();
    const PlayerData full = FixtureComplete(*c);
    EXPECT_EQ(full.SeenSynergies->size(), data::SynergyDefs().size());
    EXPECT_EQ(full.CompletedLevels->size(), data::Levels().size());
    EXPECT_EQ((*full.HeroSkills).at("hero_adagio")->size(), 13u);
    EXPECT_EQ((*full.UnlockedSkills).at("tempo")->size(), 13u);
    // The Relay's whole XP: its point cap times the XP of a point.
    EXPECT_EQ(full.CoopRelayXP, data::CoopRelayMatrix().MaxPoints * data::CoopRelayMatrix().XPPerPoint);
    const PlayerData mid = FixtureMid(*c);
    EXPECT_EQ(*(*mid.UnlockedSkills).at("pulse"), (std::vector<std::string>{"pulse_dmg_1", "pulse_dmg_2", "pulse_dmg_3"}));
}
}  // namespace
}  // namespace hw::save

// ---- the saved endless run ----

namespace hw::save {
namespace {

// The wave also moves the saved time and the tower index sets X, so two runs of different waves
// differ in several fields and a mixed-up record fails the comparison.
EndlessSaveData endlessRun(int64_t wave, size_t towers) {
    EndlessSaveData r;
    r.LevelID = 1, r.GateIndex = 2, r.Wave = wave, r.Lives = 10, r.Currency = 300, r.Score = 4000, r.Seed = 7;
    r.StartTime = 100, r.SavedAt = 200 + wave;
    r.Towers.emplace();
    for (size_t i = 0; i < towers; ++i)
        r.Towers->push_back({.TowerID = "pulse", .X = double(i), .Y = 2, .Level = 3, .Skills = std::vector<std::string>{"pulse_dmg_1"}});
    return r;
}

TEST(EndlessRunLedger, SaveGetClear) {
    Ledger l;
    EXPECT_FALSE(l->GetActiveEndlessRun().has_value());
    l->SaveActiveEndlessRun(std::nullopt);  // absent does nothing
    EXPECT_FALSE(l->GetActiveEndlessRun().has_value());
    for (int64_t wave : {5, 6, 7}) {
        const auto run = endlessRun(wave, size_t(wave));
        l->SaveActiveEndlessRun(run);
        EXPECT_EQ(l->GetActiveEndlessRun(), run) << wave;
    }
    // After runs with 5, 6 and 7 towers comes one with none. The saved run must then have an empty
    // list, with nothing left over from the longer ones.
    l->SaveActiveEndlessRun(endlessRun(8, 0));
    EXPECT_EQ(l->GetActiveEndlessRun(), endlessRun(8, 0));
    EXPECT_TRUE(l.saves([&] { l->ClearActiveEndlessRun(); }));
    EXPECT_FALSE(l->GetActiveEndlessRun().has_value());
}

// Saving after a wave must not allocate once the storage is prepared. Both runs are built before
// the counter starts, as building them allocates, and they have the 4 towers that were prepared
// for. Alternating them makes sure that real changes are copied.
TEST(EndlessRunLedger, SavingEveryWaveReusesPreparedStorage) {
    Ledger l;
    l->PrepareEndlessSnapshotCapacity(4);
    auto a = endlessRun(1, 4), b = endlessRun(2, 4);
    l->SaveActiveEndlessRun(a);  // the first two saves fill both records
    l->SaveActiveEndlessRun(b);
    hw::testing::AllocationCounter count;
    for (int i = 0; i < 4; ++i) l->SaveActiveEndlessRun(i % 2 ? a : b);
    EXPECT_EQ(count.Count(), 0u);
}

}  // namespace
}  // namespace hw::save

namespace hw::save {
namespace {

// The price function receives the current level, and the purchase checks, pays and raises in one
// step. The result is the new level, or -1 when nothing was bought: 300 - 100 leaves 200, which is
// short of 250, and 50 more make the exact price. A level at its maximum and a price of 0 are
// refused too.
TEST(RogueLedger, BuyingAnUpgradeIsOneChange) {
    Ledger l;
    l->AddRogueDataShards(300);
    const auto price = [](int64_t level) { return level == 0 ? 100 : 250; };
    EXPECT_TRUE(l.saves([&] { EXPECT_EQ(l->BuyRogueUpgrade("bonus_life", 2, price), 1); }));
    EXPECT_EQ(l->GetRogueDataShards(), 200);
    // 250 is more than the 200 left: nothing is spent or raised.
    EXPECT_FALSE(l.saves([&] { EXPECT_EQ(l->BuyRogueUpgrade("bonus_life", 2, price), -1); }));
    EXPECT_EQ(l->GetRogueUpgradeLevel("bonus_life"), 1);
    l->AddRogueDataShards(50);
    EXPECT_EQ(l->BuyRogueUpgrade("bonus_life", 2, price), 2);
    EXPECT_EQ(l->GetRogueDataShards(), 0);
    l->AddRogueDataShards(1000);
    EXPECT_EQ(l->BuyRogueUpgrade("bonus_life", 2, price), -1);  // maxed
    EXPECT_EQ(l->BuyRogueUpgrade("free", 1, [](int64_t) { return 0; }), -1);
    EXPECT_EQ(l->GetRogueDataShards(), 1000);
}

// Four threads make 800 attempts at an upgrade with three levels. The balance is far larger than
// needed, so only the maximum stops them. If two buyers could act on the same level, there would
// be more than three wins or more than 10 + 20 + 30 = 60 shards spent.
TEST(RogueLedger, ConcurrentBuyersNeverDoubleALevel) {
    Ledger l;
    l->AddRogueDataShards(10000);
    std::atomic<int> wins{0};
    {
        // The threads live in this inner scope so that they are joined at its end, before the
        // number of wins is read.
        std::vector<std::jthread> ts;
        for (int t = 0; t < 4; ++t)
            ts.emplace_back([&] {
                for (int i = 0; i < 200; ++i)
                    if (l->BuyRogueUpgrade("overclock", 3, [](int64_t lv) { return 10 * (lv + 1); }) > 0) ++wins;
            });
    }
    EXPECT_EQ(wins.load(), 3);
    EXPECT_EQ(l->GetRogueUpgradeLevel("overclock"), 3);
    EXPECT_EQ(l->GetRogueDataShards(), 10000 - 10 - 20 - 30);
}

// An outside reader checks the written file, so the result doesn't rest on this program's own
// decoder. The upgrade starts at level 1 with 500 shards, and the purchase costs 128.
TEST(RogueLedger, APurchaseReachesTheSavedProfile) {
    // The profile is read by Python's json; a machine without python3 (a Windows build under Wine) skips.
    if (FILE* probe = ::popen("python3 -c pass", "r"); probe == nullptr || ::pclose(probe) != 0)
        GTEST_SKIP() << "python3 is not available here";
    const auto dir = freshDir("hw_rogue_buy_");
    auto m = fileManager(dir);
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    m->AddRogueDataShards(500);
    m->SetRogueUpgradeLevel("ground_fire_training", 1);
    // The game's own formula: 75 × 1.7 = 127.5, rounded away from zero.
    const auto price = [](int64_t level) { return int64_t(std::llround(75 * std::pow(1.7, double(level)))); };
    ASSERT_EQ(m->BuyRogueUpgrade("ground_fire_training", 3, price), 2);
    m->FlushNow();
    const std::string path = m->ProfilePath(0);
    // The manager is flushed and then destroyed before the script runs, so nothing can write the
    // file while it is being read. The path is copied first, because it comes from the manager.
    m.reset();
    // The macro is joined with its neighbours at compile time, so it has to expand to a string
    // literal.
    const std::string cmd = "python3 " HW_SAVE_TESTDATA "/rogue_purchase_check.py '" + path +
                            "' ground_fire_training 75 1.7 1 500";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char out[32] = {};
    const bool read = std::fgets(out, sizeof out, p) != nullptr;
    // pclose waits for the script and returns its exit status. The line is read before that, since
    // the stream is gone afterwards.
    EXPECT_EQ(::pclose(p), 0);
    EXPECT_TRUE(read);
    EXPECT_STREQ(out, "128\n");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace hw::save
