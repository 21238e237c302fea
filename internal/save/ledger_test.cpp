#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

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
    explicit Ledger(PlayerData p = defaultPlayerData()) {
        Manager::Options o;
        o.Ledgers = NewContentLedgerNormalizers();
        m = Manager::newManagerWithDir("", true, o);
        m->LoadProfileFixture(std::move(p));
    }
    Manager* operator->() { return m.get(); }
    // True when f requested a save.
    template <class F>
    bool saves(F&& f) {
        const auto r = m->PresentationRevision();
        f();
        return m->PresentationRevision() != r;
    }
};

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
        SCOPED_TRACE(testing::Message() << "level " << s.level << " tier " << s.tier);
        EXPECT_EQ(l->CompleteLevelAtDifficulty(s.level, s.tier, 100), s.want);
        total += s.want;
    }
    EXPECT_EQ(l->GetCrystals(), total);
}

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

    l->SetDifficultyStars(9, 3, 2);
    EXPECT_EQ(l->GetStarRating(9), 2);
    l->SetStarRating(9, 3);
    EXPECT_FALSE(l.saves([&] { l->SetDifficultyStars(9, 3, 2); }));  // not beaten: StarRatings untouched
    EXPECT_EQ(l->GetStarRating(9), 3);
    EXPECT_TRUE(l.saves([&] { l->SetDifficultyStars(9, 0, 1); }));
    EXPECT_EQ(l->GetStarRating(9), 3);
}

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
    EXPECT_DOUBLE_EQ(l->EndlessCrystalGainMult(), 1.06);
    EXPECT_EQ(l->EndlessZiziduRankLabel(), "FISSURED");
}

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

TEST(TowerLedger, CrystalGainByGate) {
    struct Case { int64_t gate, amount, want; };
    const Case cases[] = {{3, 100, 106}, {9, 100, 110}, {0, 100, 100}, {5, 7, 7}, {5, -40, -40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "gate " << c.gate << " amount " << c.amount);
        PlayerData p = defaultPlayerData();
        p.EndlessGateHighestUnlocked = c.gate;
        Ledger l(p);
        l->AddCrystals(c.amount);
        EXPECT_EQ(l->GetCrystals(), c.want);
    }
}

TEST(TowerLedger, AutoUnlocksInCanonicalOrder) {
    Ledger l;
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
    EXPECT_FALSE(l.saves([&] { l->AutoUnlockTowers(4); }));
    EXPECT_FALSE(l->RefundTower("pulse"));  // shipped towers cost nothing to unlock
}

TEST(TowerLedger, FalseEntriesOfFreeTowersAreUnlockedAgain) {
    // Only a priced tower's false entry (a refund) stays locked; the shipped
    // towers are free, so theirs come back with campaign progress.
    PlayerData p = defaultPlayerData();
    (*p.UnlockedTowers)["pulse"] = false;  // the shape a refund leaves
    ASSERT_TRUE(autoUnlockTowersIn(p, 75));
    EXPECT_TRUE((*p.UnlockedTowers)["pulse"]);
    EXPECT_TRUE((*p.UnlockedTowers)["tempo"]);
}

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

TEST(StatsLedger, RecordsTotalsAndModes) {
    Ledger l;
    MatchStatsReport r;
    r.GameMode = "endless";
    r.Score = 5000;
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

TEST(LedgerThreads, MixedCallsWithTheWorkerLeaveALoadableFile) {
    const auto dir = fs::temp_directory_path() / ("hw_ledgers_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Manager::Options o;
    o.Ledgers = NewContentLedgerNormalizers();
    o.Timing.Debounce = std::chrono::milliseconds(1);
    auto m = Manager::newManagerWithDir(dir.string(), false, o);
    ASSERT_TRUE(m->LoadProfile(0).has_value());
    std::vector<std::jthread> ts;
    for (int t = 0; t < 4; ++t) {
        ts.emplace_back([&, t] {
            for (int i = 0; i < 10000; ++i) {
                switch ((i + t) % 8) {
                    case 0: m->CompleteLevelAtDifficulty(1 + i % 15, i % 4, i); break;
                    case 1: m->AddCrystals(1); break;
                    case 2: (void)m->GetUnlockedTowers(); break;
                    case 3: m->AddHeroXP("hero_overture", 1); break;
                    case 4: m->RecordMatchStats(MatchStatsReport{.GameMode = "campaign", .Victory = true}); break;
                    case 5: (void)m->GetTotalStars(); break;
                    case 6: m->IncrementAchievementProgress("k"); break;
                    default: m->UpdateDailyTrialRecord("d" + std::to_string(i % 30), i, i); break;
                }
            }
        });
    }
    ts.clear();
    m->FlushNow();
    const auto stats = m->GetLifetimeStats();
    const auto path = m->ProfilePath(0);
    m->Close();
    std::ifstream f(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), {});
    PlayerData back;
    ASSERT_TRUE(decodePlayerData(text, back).has_value());
    EXPECT_EQ(back.LifetimeStats->LevelsAttempted, 5000);
    EXPECT_EQ(back.AchievementProgress->at("k"), 5000);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace hw::save
