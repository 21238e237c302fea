/*
 * Checks the difficulty tiers, the merging of several modifiers into one, and the daily trial
 * derived from a calendar date. The suite loads the game data and then installs a seeded random
 * source, which has to be in place before a trial is drawn. From there a date becomes a seed, and
 * the seed alone decides the level and modifiers, so equal dates give equal trials.
 */
#include <gtest/gtest.h>

#include <set>

#include "internal/data/data.hpp"
#include "internal/data/difficulty.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/random_source.hpp"
#include "internal/data/rng.hpp"

namespace hw::data {
namespace {

// A stand-in for the simulation generator: any seeded source will do here,
// the rules only need the same draws for the same seed.
class fakeSource : public RandomSource {
public:
    explicit fakeSource(int64_t seed) : r(newSeededRNG(seed)) {}
    int64_t Intn(int64_t n) override { return r.Intn(n); }
    // Dividing a whole draw below 2^30 by 2^30 keeps the result in [0, 1), with 1 itself excluded.
    double Float64() override { return static_cast<double>(r.Intn(1 << 30)) / static_cast<double>(1 << 30); }
    void Shuffle(int64_t n, const std::function<void(int64_t, int64_t)>& swap) override {
        // Walks down from the last index and swaps each place with one at or below it. A length of
        // 0 or 1 makes no swap and uses up no draw.
        for (int64_t i = n - 1; i > 0; --i) swap(i, r.Intn(i + 1));
    }

private:
    seededRNG r;
};

class Difficulty : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Init();
        // Each request builds a fresh source, so an equal seed starts again at the first draw
        // instead of continuing an earlier sequence.
        SetSimulationRandomFactory([](int64_t seed) { return std::make_unique<fakeSource>(seed); });
    }
};

std::tm date(int y, int m, int d) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 7 March 2025 is stored as 125, 2, 7.
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    return t;
}

TEST_F(Difficulty, Tiers) {
    EXPECT_EQ(Name(DifficultyTier::Extreme), "EXTREME");
    // Tier values outside the enum, such as 7 and -1, are treated as Normal.
    EXPECT_EQ(Name(static_cast<DifficultyTier>(7)), "NORMAL");
    EXPECT_EQ(CrystalMult(static_cast<DifficultyTier>(-1)), 1.0);
    EXPECT_EQ(TierColor(DifficultyTier::Hard), (Color{255, 150, 0, 255}));
    EXPECT_EQ(DifficultyModifier(static_cast<DifficultyTier>(7)).ID, "diff_normal");
    EXPECT_EQ(DiffKey(12, DifficultyTier::Hard), 50);
    // A failed insert means that two level and tier pairs share a key, which would mix up whatever
    // is stored under it.
    std::set<int64_t> keys;
    for (int64_t l = 1; l <= 75; ++l)
        for (auto t : AllDifficultyTiers()) EXPECT_TRUE(keys.insert(DiffKey(l, t)).second);
    EXPECT_EQ(AllDifficultyTiers().front(), DifficultyTier::Easy);
}

TEST_F(Difficulty, CombineModifiers) {
    const auto& pool = dailyModifierPool();
    ASSERT_EQ(pool.size(), 12u);
    Modifier c = CombineModifiers({pool[4], pool[2]});
    EXPECT_EQ(c.ID, "combined");
    EXPECT_EQ(c.Name, "Daily Modifiers");
    EXPECT_EQ(c.TowerDamageMult, 1.5);
    EXPECT_DOUBLE_EQ(c.TowerCostMult, 0.9);
    EXPECT_EQ(c.TowerFireRateMult, 1.0);
    // Just the fire rate is set here; the merged rate must be exactly this 1.2, so the other
    // modifier counts as 1.
    Modifier fast;
    fast.TowerFireRateMult = 1.2;
    EXPECT_EQ(CombineModifiers({pool[4], fast}).TowerFireRateMult, 1.2);
    Modifier hard = CombineModifiers({NeutralModifier(), DifficultyModifier(DifficultyTier::Hard)});
    // The expected value starts from the Hard preset and replaces what merging rewrites: the
    // labels, and the fire rate, which comes out as an explicit 1.
    Modifier want = DifficultyModifier(DifficultyTier::Hard);
    want.ID = "combined";
    want.Name = "Daily Modifiers";
    want.Description = "";
    want.TowerFireRateMult = 1.0;
    EXPECT_EQ(hard, want);
    EXPECT_EQ(CombineModifiers({}).EnemyHealthMult, 1.0);
}

TEST_F(Difficulty, DailyTrial) {
    auto a = GetDailyTrialConfigForDate(date(2025, 3, 7));
    auto b = GetDailyTrialConfigForDate(date(2025, 3, 7));
    // The seed is the date read as a number: 2025 * 10000 + 3 * 100 + 7 = 20250307. Across New
    // Year it jumps, 20260101 - 20251231 = 8870.
    EXPECT_EQ(a.Seed, 20250307);
    EXPECT_EQ(a.Date, "2025-03-07");
    EXPECT_EQ(a.Level, b.Level);
    EXPECT_EQ(a.Modifiers, b.Modifiers);
    EXPECT_EQ(GetDailyTrialConfigForDate(date(2025, 3, 8)).Seed - a.Seed, 1);
    EXPECT_EQ(GetDailyTrialConfigForDate(date(2026, 1, 1)).Seed - GetDailyTrialConfigForDate(date(2025, 12, 31)).Seed,
              8870);
    for (int d = 1; d <= 28; ++d) {
        auto c = GetDailyTrialConfigForDate(date(2024, 2, d));
        EXPECT_GE(c.Level, 1);
        EXPECT_LE(c.Level, TotalLevels());
        ASSERT_GE(c.Modifiers.size(), 2u);
        ASSERT_LE(c.Modifiers.size(), 3u);
        // A set of ids shows that no modifier is drawn twice for one day.
        std::set<std::string> ids;
        for (const auto& m : c.Modifiers) EXPECT_TRUE(ids.insert(m.ID).second);
    }
    EXPECT_EQ(GetDailyTrialConfig().Date.size(), 10u);
}

}  // namespace
}  // namespace hw::data
