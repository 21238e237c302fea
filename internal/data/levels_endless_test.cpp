/*
 * Checks the endless wave generator, which fills a WaveDef whose spawn list the caller has
 * reserved beforehand. Tests build that storage first, pass wave number, base, seed and an
 * optional boss, and then inspect the groups written. One wave is compared group by group; the
 * others check refusals, boss waves, spacing, repeatability and the absence of allocations. The
 * last test uses the convenience form, which makes its own boss and enters it in the shared enemy
 * table.
 */
#include <gtest/gtest.h>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/data/endless.hpp"

namespace hw::data {
namespace {

class Endless : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Init(); }
};

WaveDef storage(size_t cap = EndlessWaveSpawnCapacity) {
    WaveDef w;
    // Reserving adds room but no elements, so the list is still empty when the generator checks
    // its capacity.
    w.Spawns.reserve(cap);
    return w;
}

TEST_F(Endless, WaveFiveBaseTwentyGolden) {
    WaveDef w = storage();
    ASSERT_TRUE(GenerateEndlessWaveInto(w, 5, 20, 12345, nullptr));
    struct G {
        const char* id;
        int64_t count;
        double delay, start;
    };
    // The divisor 1.6 comes from (5 - 1) * 0.15 + 1 for wave 5. The basic spacing is therefore
    // 0.5, and fast and swarm take 0.7 and 0.4 of it.
    const double P = 0.8 / 1.6;
    // Groups are listed in the order they are generated, not by start time: the first shielded
    // group starts at 7 but precedes the spawner at 6. The counts hold for seed 12345, since a
    // seed may shift them.
    const G want[] = {
        {"basic", 15, P, 0},          {"fast", 6, 0.7 * P, 2},      {"swarm", 12, 0.4 * P, 4},
        {"tank", 2, 2 / 1.6, 5},      {"shielded", 1, 1.5 / 1.6, 7}, {"spawner", 1, 2 / 1.6, 6},
        {"flying", 1, 1.2 / 1.6, 8},  {"shielded", 6, 0.5, 9},      {"commander", 1, 3, 11},
        {"commander", 1, 3, 11.5},
    };
    ASSERT_EQ(w.Spawns.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.Spawns[i].EnemyID, want[i].id);
        EXPECT_EQ(w.Spawns[i].Count, want[i].count);
        EXPECT_NEAR(w.Spawns[i].Delay, want[i].delay, 1e-12);
        EXPECT_NEAR(w.Spawns[i].StartAt, want[i].start, 1e-12);
    }
    EXPECT_EQ(w.Number, 5);
    // The bonus is 5 * 5 + 20; this wave lies before the base of 20, so nothing is added for waves
    // past it.
    EXPECT_EQ(w.BonusCurrency, 45);
}

TEST_F(Endless, RefusalsTouchNothing) {
    // Wave 5 needs ten slots, yet 29 are refused: the check is against the full capacity, made
    // before anything is written. The number 77 would show an early write.
    WaveDef small = storage(29);
    small.Number = 77;
    EXPECT_FALSE(GenerateEndlessWaveInto(small, 5, 20, 1, nullptr));
    EXPECT_EQ(small.Number, 77);
    EXPECT_TRUE(small.Spawns.empty());
    WaveDef w = storage();
    // Wave 100 needs a boss, and passing none is refused with the list left empty.
    EXPECT_FALSE(GenerateEndlessWaveInto(w, 100, 20, 1, nullptr));
    EXPECT_TRUE(w.Spawns.empty());
}

TEST_F(Endless, BossWavesAndTheLargestWave) {
    EnemyDef boss;
    boss.ID = "rogue_test_boss_with_a_long_id";
    boss.IsBoss = true;
    // 50 or more waves past the base: 17 standard groups, two sextets and the boss fill all 30 slots.
    WaveDef w = storage();
    ASSERT_TRUE(GenerateEndlessWaveInto(w, 100, 20, 7, &boss));
    EXPECT_EQ(w.Spawns.size(), 30u);
    // The boss closes the list as one unit starting at 15, after the escorts have been placed.
    EXPECT_EQ(w.Spawns.back(), (WaveSpawn{boss.ID, 1, 0, 15}));
    EXPECT_EQ(w.BonusCurrency, 5 * 100 + 20 + 15 * 80 + 570 + 250 * 2);
    // A boss given for an ordinary wave is ignored.
    WaveDef o = storage();
    ASSERT_TRUE(GenerateEndlessWaveInto(o, 99, 20, 7, &boss));
    for (const auto& s : o.Spawns) EXPECT_NE(s.EnemyID, boss.ID);
}

// Only the basic row's spacing (and fast and swarm through it) stops at 0.08;
// every other row keeps closing up as N grows.
TEST_F(Endless, OnlyTheBasicRowIsFloored) {
    WaveDef w = storage();
    ASSERT_TRUE(GenerateEndlessWaveInto(w, 60, 20, 3, nullptr));
    // Past the base, the slow term stays at its value for wave 20, 19 * 0.15 + 1 = 3.85, and the E
    // term takes over: (0.05 * 40 + 0.25) * 40 = 90. N is then 93.85, so an unfloored basic
    // spacing would be about 0.0085.
    const double E = 40, N = ((20 - 1) * 0.15 + 1) + (0.05 * E + 0.25) * E;
    // Takes the first match because an id can occur in several groups; in the wave 5 table the
    // second shielded group has its own spacing.
    auto firstDelay = [&](std::string_view id) {
        for (const auto& s : w.Spawns)
            if (s.EnemyID == id) return s.Delay;
        ADD_FAILURE() << "no " << id << " group";
        // A negative delay matches no row, so a missing group is reported and the remaining rows
        // are still checked.
        return -1.0;
    };
    struct row {
        const char* id;
        double delay;
    };
    const row rows[] = {{"basic", 0.08}, {"fast", 0.7 * 0.08}, {"swarm", 0.4 * 0.08}, {"tank", 2 / N},
                        {"shielded", 1.5 / N}, {"flying", 1.2 / N}, {"carrier", 2.5 / N}, {"phantom", 0.8 / N},
                        {"mirage", 1 / N}, {"leech", 0.9 / N}, {"hive", 2.5 / N}};
    for (const row& r : rows) EXPECT_DOUBLE_EQ(firstDelay(r.id), r.delay) << r.id;
}

TEST_F(Endless, SameSeedSameWaveAndSeedOnlyBiases) {
    // Wave 9 lies before the base and the others after it. None of them is a boss wave, so no boss
    // has to be passed.
    for (int64_t wv : {9, 21, 37, 99}) {
        WaveDef a = storage(), b = storage(), c = storage();
        ASSERT_TRUE(GenerateEndlessWaveInto(a, wv, 20, 42, nullptr));
        ASSERT_TRUE(GenerateEndlessWaveInto(b, wv, 20, 42, nullptr));
        EXPECT_EQ(a, b);
        ASSERT_TRUE(GenerateEndlessWaveInto(c, wv, 20, 43, nullptr));
        // Only counts may differ between seeds: ids, timing and bonus stay.
        EXPECT_EQ(a.BonusCurrency, c.BonusCurrency);
    }
}

TEST_F(Endless, AllocatesNothingPerCall) {
    WaveDef w = storage();
    EnemyDef boss;
    boss.ID = "rogue_50_1234567890123";
    // A boss wave runs first so that the long boss id is written once before counting begins.
    ASSERT_TRUE(GenerateEndlessWaveInto(w, 50, 20, 1234567890123, &boss));  // the slot strings now have room
    testing::AllocationCounter count;
    // The boss is passed on each call; ordinary waves ignore it, which keeps the loop free of a
    // case split.
    for (int64_t wv = 1; wv <= 1000; ++wv) {
        ASSERT_TRUE(GenerateEndlessWaveInto(w, wv, 20, 1234567890123, &boss));
    }
    EXPECT_EQ(count.Count(), 0u);
}

TEST_F(Endless, GenerateEndlessWaveRegistersTheBoss) {
    WaveDef w = GenerateEndlessWave(50, 20, 99);
    const auto& last = w.Spawns.back();
    const EnemyDef* d = GetEnemy(last.EnemyID);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsBoss);
    EXPECT_EQ(last.StartAt, 15);
    EXPECT_EQ(GenerateEndlessWave(7, 20, 99).Spawns, GenerateEndlessWave(7, 20, 99).Spawns);
    // The generated boss sits in a table shared with other tests, so it is removed at the end. The
    // pointer is read before this call, not after.
    EXPECT_TRUE(UnregisterGeneratedEnemy(d));
}

}  // namespace
}  // namespace hw::data
