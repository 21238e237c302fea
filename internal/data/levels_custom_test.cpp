/*
 * Checks how custom levels produce waves, convert to ordinary level definitions and travel through
 * JSON. The first test calls the wave generators directly; the other two start from one filled-in
 * level built by sample() and either change single fields or send it to text and back. Because
 * that sample fills nested paths, waves and skills, one equality check after the round trip covers
 * them together.
 */
#include <gtest/gtest.h>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/custom_levels.hpp"

namespace hw::data {
namespace {

TEST(CustomLevels, SimpleWaveFormulas) {
    // A wave count of 0 still yields one wave, so callers can read the first element.
    auto one = GenerateCustomWavesEx(0, 0, {}, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Spawns, (std::vector<WaveSpawn>{{"basic", 6, 0.5, 0}}));
    EXPECT_EQ(one[0].BonusCurrency, 38);
    auto six = GenerateCustomWavesEx(6, 3, {"tank"}, 1.5);
    // With multiplier 1.5, wave n has 5 + n basics and a bonus of 42 + 3n: wave 4 gives 9 and 54.
    // A 0 marks a boss wave, due at 3 and 6 for an interval of 3.
    const int64_t basics[] = {6, 7, 0, 9, 10, 0};
    const int64_t bonus[] = {45, 48, 51, 54, 57, 60};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(six[i].Spawns.size(), 1u);
        if (basics[i] == 0) {
            EXPECT_EQ(six[i].Spawns[0], (WaveSpawn{"boss", 1, 0.5, 0}));
        } else {
            EXPECT_EQ(six[i].Spawns[0], (WaveSpawn{"basic", basics[i], 0.5, 0}));
        }
        EXPECT_EQ(six[i].BonusCurrency, bonus[i]);
    }
    for (const auto& w : GenerateCustomWavesEx(4, 1, {}, 0)) EXPECT_EQ(w.Spawns[0].EnemyID, "boss");
    for (const auto& w : GenerateCustomWavesEx(4, -2, {}, 0)) EXPECT_EQ(w.Spawns[0].EnemyID, "basic");
    // The endless form ignores n here: with interval 3 even waves 3, 6 and 9 stay basic, and
    // interval 1 still gives a boss.
    for (int64_t n : {1, 3, 6, 9}) {
        EXPECT_EQ(GenerateCustomEndlessWave(n, 10, 3, {}, 1).Spawns[0], (WaveSpawn{"basic", 6, 0.5, 0}));
        EXPECT_EQ(GenerateCustomEndlessWave(n, 10, 1, {}, 1).Spawns[0], (WaveSpawn{"boss", 1, 0.5, 0}));
        EXPECT_EQ(GenerateCustomEndlessWave(n, 10, 0, {}, -1).BonusCurrency, 38);
    }
    WaveDef w;
    // Without reserved room the call refuses instead of growing the list; one slot is enough
    // because these waves hold a single group.
    EXPECT_FALSE(GenerateCustomEndlessWaveInto(w, 4, 10, 0, {}, 1));
    w.Spawns.reserve(1);
    std::vector<EnemyID> none;
    // Counting starts after the setup above. In the loop n % 2 switches between interval 1 and 0,
    // so both the boss and the basic branch run.
    testing::AllocationCounter count;
    for (int64_t n = 1; n <= 50; ++n) ASSERT_TRUE(GenerateCustomEndlessWaveInto(w, n, 10, n % 2, none, 2));
    EXPECT_EQ(count.Count(), 0u);
}

CustomLevel sample() {
    CustomLevel c;
    c.ID = "lvl";
    c.Name = "Mine";
    c.Version = 2;
    c.CreatedAt = std::chrono::system_clock::time_point(std::chrono::seconds(1741305600));  // 2025-03-07
    c.UpdatedAt = c.CreatedAt + std::chrono::milliseconds(1500);
    c.Paths = {EnemyPath{{{320, 540}, {1820, 540, SegType::Quad, 900, 300}}}};
    c.CorePositions = {{1820, 540}, {1820, 300}};
    c.StartingCurrency = 300;
    c.StartingLives = 15;
    c.DifficultyMult = 1.2;
    c.WaveMode = "manual";
    c.ManualWaves = {WaveDef{1, {{"basic", 4, 1, 0}}, 30}};
    c.AllowedSkills = {{"pulse", {"pulse_dmg_1"}}};
    return c;
}

TEST(CustomLevels, ConversionsAndWaves) {
    CustomLevel c = sample();
    LevelDef d = c.ToLevelDef();
    EXPECT_EQ(d.ID, -1);
    auto cores = d.GetCorePositions();
    ASSERT_EQ(cores.size(), 2u);
    EXPECT_EQ(cores[0], (PathPoint{1820, 540}));
    EXPECT_EQ(cores[1], (PathPoint{1820, 300}));
    EXPECT_EQ(CustomLevel{}.ToLevelDef().CorePosition, PathPoint{});
    EXPECT_EQ(c.GetWaves(), c.ManualWaves);
    // The mode is matched by exact case, so "Manual" falls through to three generated waves, as an
    // empty manual list does below.
    c.WaveMode = "Manual";
    c.WaveCount = 3;
    EXPECT_EQ(c.GetWaves().size(), 3u);
    c.WaveMode = "manual";
    c.ManualWaves.clear();
    EXPECT_EQ(c.GetWaves().size(), 3u);
}

TEST(CustomLevels, JSONRoundTripAndErrors) {
    CustomLevel c = sample();
    std::string text = CustomLevelJSON(c);
    EXPECT_NE(text.find(R"("created_at":"2025-03-07T00:00:00Z")"), std::string::npos);
    // The half second must survive in the text, or the equality check after parsing would fail.
    EXPECT_NE(text.find(R"("updated_at":"2025-03-07T00:00:01.5Z")"), std::string::npos);
    EXPECT_EQ(text.find("enabled_enemies"), std::string::npos);
    EXPECT_EQ(text.find("is_puzzle"), std::string::npos);
    auto back = ParseCustomLevel(text);
    ASSERT_TRUE(back) << back.error().Message();
    EXPECT_EQ(*back, c);
    auto offset = ParseCustomLevel(R"({"created_at":"2025-03-07T02:00:00+02:00"})");
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->CreatedAt, c.CreatedAt);
    // In turn: cut-off text, an unknown key, a string for a number, an unreadable time, a wrong
    // type deep inside a path, and an array at the root.
    for (const char* bad : {"{", R"({"nope":1})", R"({"version":"2"})", R"({"created_at":"yesterday"})",
                            R"({"paths":[{"Points":[{"X":"a"}]}]})", "[]"}) {
        EXPECT_FALSE(ParseCustomLevel(bad)) << bad;
    }
}

}  // namespace
}  // namespace hw::data
