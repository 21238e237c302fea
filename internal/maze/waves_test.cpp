/*
 * Compares generated waves with worked-out results, written as one line of text per wave so that
 * order, identifiers and counts are checked together. Scripted waves are taken from the maps, and
 * endless ones are called with chosen wave numbers, script lengths and difficulties. The last test
 * reuses one storage for waves of different sizes and compares each with a wave built from
 * scratch.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/maze/maps.hpp"
#include "internal/maze/waves.hpp"

namespace hw::maze {
namespace {

// "id count" for every group, in order.
std::string groups(const data::WaveDef& w) {
    std::string s;
    for (const auto& g : w.Spawns) s += (s.empty() ? "" : ", ") + g.EnemyID + " " + std::to_string(g.Count);
    return s;
}

TEST(MazeWaves, ScriptedWavesOfTheMaps) {
    const auto one = GetMazeWaves(1);
    ASSERT_EQ(one.size(), 10u);
    EXPECT_EQ(groups(one[0]), "basic 6");
    EXPECT_EQ(one[0].Spawns[0].Delay, 1.0);
    EXPECT_EQ(one[0].BonusCurrency, 16);
    EXPECT_EQ(groups(one[9]), "basic 10, fast 4, tank 3");
    EXPECT_EQ(one[9].Spawns[2].Delay, 1.5);
    EXPECT_EQ(one[9].Spawns[2].StartAt, 3);
    EXPECT_EQ(one[9].BonusCurrency, 31);

    const auto last = GetMazeWaves(30).back();
    EXPECT_EQ(groups(last),
              "basic 214, fast 126, tank 13, shielded 10, phantom 9, swarm 8, spawner 3, boss_tunnelbore 1, "
              "boss_gridshatter 1");
    // 20 * 5 + 15 = 115, plus 150 and 175 for the two bosses of the last wave.
    EXPECT_EQ(last.BonusCurrency, 440);

    // Index 23 is wave 24, a multiple of 4, which brings the mender.
    const auto w24 = GetMazeWaves(10)[23];
    EXPECT_EQ(groups(w24), "basic 17, fast 19, tank 7, shielded 6, phantom 5, swarm 5, mender 1");
    EXPECT_EQ(w24.Spawns.back().StartAt, 7);
    EXPECT_EQ(w24.BonusCurrency, 43);

    for (int64_t id : {0, 31}) EXPECT_TRUE(GetMazeWaves(id).empty());
}

TEST(MazeWaves, EndlessWavesByTier) {
    struct Case {
        const char* name;
        int64_t w, s;
        double d;
        const char* want;
        int64_t bonus;
    };
    // Wave 100 after 50 is in the third tier with every table group at its cap. In the last case
    // all counts are 0 or less, so no group is written.
    const Case cases[] = {
        {"map 1, wave 11", 11, 10, 0.8,
         "basic 23, fast 10, swarm 21, tank 3, spawner 2, shielded 2, flying 2, harrier 1, carrier 1, phantom 1, "
         "leech 1, commander 1, mender 1",
         52},
        {"map 30, wave 100", 100, 50, 5.0,
         "basic 150, fast 120, swarm 280, tank 55, spawner 35, shielded 45, flying 45, harrier 30, carrier 12, "
         "relay 8, phantom 25, leech 15, mirage 14, corruptor 8, bulwark 6, hive 5, bomber 6, commander 6, "
         "warden 5, mender 5, boss_gridshatter 1, rogue_protocol 1",
         1940},
        {"within the scripted waves", 5, 10, 1.0,
         "basic 15, fast 5, swarm 10, tank 1, spawner 1, shielded 1, flying 1", 27},
        {"negative difficulty", 7, 10, -1.0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const data::WaveDef w = GenerateMazeEndlessWave(c.w, c.s, c.d);
        EXPECT_EQ(groups(w), c.want);
        // A bonus of 0 in the table means that it is not compared.
        if (c.bonus) { EXPECT_EQ(w.BonusCurrency, c.bonus); }
    }
    const data::WaveDef w15 = GenerateMazeEndlessWave(15, 10, 0.8);
    // 16 groups have started by wave 15, then come commander, warden and the boss. The bonus is 37
    // + 15 + 50 + 150 = 252.
    EXPECT_EQ(w15.Spawns.size(), 19u);
    EXPECT_EQ(w15.Spawns.back().EnemyID, "boss_tunnelbore");
    EXPECT_EQ(w15.BonusCurrency, 252);
    EXPECT_EQ(GenerateMazeEndlessWave(21, 10, 0.8).BonusCurrency, 177);
    const data::WaveDef w36 = GenerateMazeEndlessWave(36, 10, 0.8);
    EXPECT_EQ(w36.Spawns[0].Count, 150);
    EXPECT_EQ(w36.Spawns[2].Count, 280);
    // 26 waves past the script is the first wave of the third tier: 1.6 + 0.6 * 26 * 2.56 = 41.5,
    // still below the cap of 45.
    EXPECT_EQ(w36.Spawns[6].Count, 41);
    EXPECT_EQ(w36.BonusCurrency, 540);
    EXPECT_EQ(groups(GenerateMazeEndlessWave(8, 12, 1.0)).ends_with("mender 1"), true);
}

TEST(MazeWaves, StorageIsRefusedBelowCapacityAndNeverGrown) {
    data::WaveDef small;
    // One slot too few is refused, although wave 11 here would need only 13.
    small.Spawns.reserve(22);
    EXPECT_FALSE(GenerateMazeEndlessWaveInto(small, 11, 10, 0.8));
    EXPECT_EQ(small, data::WaveDef{});
    data::WaveDef wave;
    wave.Spawns.reserve(MazeEndlessWaveSpawnCapacity);
    const auto* storage = wave.Spawns.data();
    // Long and short waves alternate, so a group left over from a longer wave would break the
    // comparison.
    for (int64_t w : {100, 11, 100, 3, 52}) {
        ASSERT_TRUE(GenerateMazeEndlessWaveInto(wave, w, 50, 5.0));
        EXPECT_EQ(wave, GenerateMazeEndlessWave(w, 50, 5.0)) << w;
        EXPECT_EQ(wave.Spawns.data(), storage);
    }
}

}  // namespace
}  // namespace hw::maze
