/*
 * Checks wave counts, difficulties, enemy pools and path-role shaping against exact figures. A
 * scripted random source supplies the draws, so a test picks the outcome of each roll and can
 * count how many were made. Shaping tests take plain generated waves or hand-built groups, change
 * them in place and compare the groups that result. The limit to an act's enemies runs after the
 * shaping, since the shaping can inject enemies the act does not field.
 */
#include "internal/rogue/encounter/waves.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "internal/data/custom_levels.hpp"
#include "internal/data/enemies.hpp"

#include "internal/rogue/encounter/previews.hpp"
#include "internal/rogue/encounter/roles.hpp"
#include "internal/rogue/test_source.hpp"

namespace hw::rogue::encounter {
namespace {

// Answers integers and floats from two scripts (0 once a script runs out)
// and counts what it was asked.
class scripted final : public data::RandomSource {
public:
    scripted(std::deque<int64_t> i, std::deque<double> f) : ints(std::move(i)), floats(std::move(f)) {}
    // The scripted value is taken modulo n, so an entry at or above the bound wraps: 29 stays 29
    // for n = 30 but becomes 0 for n = 29. A request counts even when the script has run out. n
    // must not be 0.
    int64_t Intn(int64_t n) override {
        draws++;
        int64_t v = ints.empty() ? 0 : ints.front();
        if (!ints.empty()) ints.pop_front();
        return v % n;
    }
    double Float64() override {
        // Returned as written, so a test can feed the end points 0 and 1 exactly.
        draws++;
        double v = floats.empty() ? 0 : floats.front();
        if (!floats.empty()) floats.pop_front();
        return v;
    }
    void Shuffle(int64_t n, const std::function<void(int64_t, int64_t)>& swap) override {
        // Draws once per step through Intn, so n items use up n - 1 scripted integers; with none
        // left, each step swaps with index 0.
        for (int64_t i = n - 1; i > 0; i--) swap(i, Intn(i + 1));
    }
    std::deque<int64_t> ints;
    std::deque<double> floats;
    int draws = 0;
};

data::WaveSpawn group(const char* e, int64_t n, double delay = 0.5, double start = 0) { return {e, n, delay, start}; }

data::WaveDef wave(std::vector<data::WaveSpawn> g) { return {1, std::move(g), 0}; }

// No random source goes in, and the standard-role test leans on that: two calls with the same n
// must give equal waves.
std::vector<data::WaveDef> plainWaves(int64_t n) { return data::GenerateCustomWavesEx(n, 5, {}, 1); }

TEST(EncounterWaves, StandardActZeroSevenWaves) {
    scripted rng({1}, {});
    auto waves = GenerateWavesForPathRole(rng, 0, NodeType::COMBAT, "standard", std::nullopt, 0);
    ASSERT_EQ(waves.size(), 7u);
    EXPECT_EQ(rng.draws, 1);
    // Basic counts are 5 plus the wave number, 6 in wave 1 up to 12 in wave 7, and wave 5 holds a
    // lone boss instead. The draw of 1 lifts the minimum of 6 waves to 7.
    const std::vector<std::pair<const char*, int64_t>> want = {{"basic", 6}, {"basic", 7}, {"basic", 8}, {"basic", 9},
                                                               {"boss", 1},  {"basic", 11}, {"basic", 12}};
    for (size_t i = 0; i < want.size(); i++) {
        ASSERT_EQ(waves[i].Spawns.size(), 1u);
        EXPECT_EQ(waves[i].Spawns[0], group(want[i].first, want[i].second)) << "wave " << i + 1;
    }
}

TEST(EncounterWaves, CountsByActKindRoleAndAscension) {
    struct Case {
        int64_t act;
        NodeType kind;
        const char* role;
        std::optional<int64_t> ascension;
        int64_t drawn, want;
    };
    // The drawn integer is added to the minimum for the act, kind and role: an act 2 flood gives
    // 10 waves on a draw of 0 and 10 + 3 = 13 on 3. Ascension 12 lifts act 0's 6 to 8, while
    // ascension 4 leaves it. Act 5 gets one wave and no draw.
    const Case cases[] = {
        {1, NodeType::ELITE, "flood", std::nullopt, 0, 9},  {1, NodeType::ELITE, "elite", std::nullopt, 2, 11},
        {2, NodeType::COMBAT, "flood", std::nullopt, 0, 10}, {2, NodeType::COMBAT, "flood", std::nullopt, 3, 13},
        {0, NodeType::COMBAT, "air", std::nullopt, 0, 6},    {1, NodeType::COMBAT, "air", std::nullopt, 0, 8},
        {0, NodeType::COMBAT, "standard", 12, 0, 8},         {0, NodeType::COMBAT, "standard", 4, 0, 6},
        {3, NodeType::BOSS, "flood", std::nullopt, 4, 17},   {2, NodeType::COMBAT, "zizidu", std::nullopt, 0, 9},
        {5, NodeType::COMBAT, "standard", std::nullopt, 0, 1},
    };
    for (const auto& c : cases) {
        scripted rng({c.drawn}, {});
        auto waves = GenerateWavesForPathRole(rng, c.act, c.kind, c.role, c.ascension, 0.5);
        EXPECT_EQ(int64_t(waves.size()), c.want) << c.act << " " << c.role;
        EXPECT_EQ(rng.draws, c.act <= 3 ? 1 : 0);
    }
}

TEST(EncounterWaves, BossNodesFieldNoBossGroups) {
    // A combat run of seven waves already has a boss group in wave 5, so a long boss-node run
    // gives the loop many places to catch one.
    scripted rng({4}, {});
    for (const auto& w : GenerateWavesForPathRole(rng, 3, NodeType::BOSS, "", 20, 1))
        for (const auto& g : w.Spawns) EXPECT_NE(g.EnemyID, "boss");
}

TEST(EncounterWaves, LevelScalingAndDifficulties) {
    // 29 survives the modulo in Intn only if at least 30 values are asked for, so 160 + 29 = 189
    // also checks the width of the credits draw.
    scripted low({0}, {0}), high({29}, {1});
    auto a = applyLevelScaling({}, low, 3, NodeType::BOSS, "elite", "vortex", 1);
    auto b = applyLevelScaling({}, high, 3, NodeType::BOSS, "elite", "vortex", 1);
    EXPECT_EQ(a.StartingCurrency, 160);
    EXPECT_EQ(b.StartingCurrency, 189);
    EXPECT_EQ(a.StartingLives, 20);
    EXPECT_EQ(a.Name, "Sector vortex");
    EXPECT_EQ(a.Description, "Procedurally generated encounter");

    scripted outside({}, {0.5});
    auto c = applyLevelScaling({}, outside, 4, NodeType::COMBAT, "standard", "x", 0);
    EXPECT_EQ(outside.draws, 1);  // no credits draw past the last act
    EXPECT_EQ(c.StartingCurrency, 0);
    EXPECT_NEAR(c.DifficultyMult, 0.85 * 11.25, 1e-12);

    // The three expected values come to 0.212, 9.89857 and 2.2. The tolerance allows for rounding
    // that depends on the order of the factors.
    EXPECT_NEAR(EncounterWaveDifficultyPerWaveForPathRole(0, NodeType::COMBAT, "zizidu", 2), 0.18 + 0.02 + 0.012, 1e-12);
    EXPECT_NEAR(rogueWaveDifficultyForPathRole(1, NodeType::ELITE, "elite", 1), 1.45 * 4.4 * 1.45 * 1.07, 1e-12);
    EXPECT_NEAR(rogueWaveDifficultyForPathRole(-2, NodeType::COMBAT, "air", 0), 2.0 * 1.1, 1e-12);
}

TEST(EncounterWaves, PoolsAndFallbacks) {
    EXPECT_EQ(getActEnemiesForPathRole(1, "air"), (std::vector<std::string>{"basic", "fast", "swarm", "flying"}));
    EXPECT_EQ(getActEnemiesForPathRole(7, "whatever").size(), 4u);
    EXPECT_EQ(getActEnemiesForPathRole(3, "standard").size(), 21u);
    EXPECT_EQ(getActEnemiesForPathRole(2, "standard").size(), 15u);
    // Nothing in the pool is in the set, so the default four come back although neither list names
    // "basic", "fast" or "swarm".
    EXPECT_EQ(filterEnemyPool(std::vector<std::string>{"hive"}, std::vector<std::string_view>{"tank"}),
              (std::vector<std::string>{"basic", "fast", "tank", "swarm"}));
    struct Case {
        int64_t act;
        const char* from;
        const char* to;
    };
    // The answer depends on the act: act 1 turns "hive" into "flying", while in act 0 "flying" is
    // itself replaced by "fast".
    const Case cases[] = {{0, "flying", "fast"}, {0, "spawner", "swarm"}, {1, "mender", "shielded"},
                          {2, "shade", "spawner"}, {1, "hive", "flying"}, {0, "wraith", "basic"}};
    for (const auto& c : cases) EXPECT_EQ(actEnemyFallback(c.act, c.from), c.to) << c.from;
}

TEST(EncounterWaves, SanitizingMergesAtTheFirstGroup) {
    // "flying" becomes "fast" in act 0 and meets the later "fast" group: 3 + 2 = 5, delay min(0.4,
    // 0.3), start min(2, 1), placed ahead of "tank". "boss" stays.
    std::vector<data::WaveDef> waves = {wave({group("flying", 3, 0.4, 2), group("tank", 1), group("fast", 2, 0.3, 1),
                                              group("boss", 1)}),
                                        wave({})};
    sanitizeWavesToActEnemyPool(waves, 0);
    EXPECT_EQ(waves[0].Spawns, (std::vector<data::WaveSpawn>{group("fast", 5, 0.3, 1), group("tank", 1),
                                                             group("boss", 1)}));
    EXPECT_TRUE(waves[1].Spawns.empty());
}

TEST(PathRoleShaping, StandardAndUnknownRolesLeaveWavesAlone) {
    for (const char* role : {"standard", "", "ELITE", "boss"}) {
        auto waves = plainWaves(7);
        applyPathRoleWaveShaping(waves, 2, role);
        EXPECT_EQ(waves, plainWaves(7)) << role;
    }
}

TEST(PathRoleShaping, FloodActZero) {
    auto waves = plainWaves(7);
    applyPathRoleWaveShaping(waves, 0, "flood");
    EXPECT_EQ(waves[0].Spawns.size(), 1u);  // t = 0: no injection
    // The boss group is retimed as an "other" enemy, never boosted.
    EXPECT_EQ(waves[4].Spawns[0], group("boss", 1, 0.46, 0));
}

TEST(PathRoleShaping, SingleWaveSitsAtTheMiddle) {
    std::vector<data::WaveDef> one = {wave({group("basic", 6)})};
    applyPathRoleWaveShaping(one, 0, "zizidu");
    // t = 0.5: "fast" 5 at 0.22 from 1.55, then the second injection picks "fast" and merges (count 5).
    EXPECT_EQ(one[0].Spawns, (std::vector<data::WaveSpawn>{group("basic", 6, 0.47, 0), group("fast", 10, 0.22, 1.55)}));
}

TEST(PathRoleShaping, AirInActZeroBecomesFast) {
    auto waves = plainWaves(7);
    // Gives the replaced groups an existing "fast" group to merge into.
    waves[6].Spawns.push_back(group("fast", 2, 0.6, 5));
    applyPathRoleWaveShaping(waves, 0, "air");
    sanitizeWavesToActEnemyPool(waves, 0);
    for (const auto& w : waves)
        for (const auto& g : w.Spawns) EXPECT_TRUE(g.EnemyID == "basic" || g.EnemyID == "fast" || g.EnemyID == "boss");
    // Last wave: "harrier" 11 and 6 (t = 1) join the fast group already there.
    ASSERT_EQ(waves[6].Spawns.size(), 2u);
    EXPECT_EQ(waves[6].Spawns[1].EnemyID, "fast");
    EXPECT_EQ(waves[6].Spawns[1].Count, 2 + 11 + 6);
}

TEST(PathRoleShaping, EliteBossLastWaveInjectsCorruptorTwice) {
    std::vector<data::WaveDef> waves = {wave({group("basic", 5)}), wave({group("basic", 6)})};
    applyPathRoleWaveShaping(waves, 3, "elite");
    EXPECT_EQ(waves[1].Spawns, (std::vector<data::WaveSpawn>{group("basic", 6), group("corruptor", 14, 1.2, 6.6)}));
}

TEST(PathRoleShaping, CompressTiming) {
    data::WaveSpawn g = group("tank", 3, 0.5, 4);
    // 0.5 scaled by 0.1 would be 0.05, so the floor of 0.3 takes over, and the negative start
    // factor ends at 0, not below it.
    compressSpawnTiming(&g, 0.1, -1, 0.3);
    EXPECT_EQ(g, group("tank", 3, 0.3, 0));
    compressSpawnTiming(nullptr, 1, 1, 1);
}

TEST(EncounterPreviews, WaveCountsAndDifficulty) {
    struct Case {
        int64_t act;
        NodeType kind;
        const char* role;
        const char* want;
    };
    const Case cases[] = {
        {0, NodeType::COMBAT, "standard", "6-8 waves"}, {0, NodeType::ELITE, "", "8-10 waves"},
        {3, NodeType::BOSS, "flood", "13-17 waves"},    {2, NodeType::COMBAT, "flood", "10-13 waves"},
        {1, NodeType::COMBAT, "zizidu", "7-9 waves"},   {4, NodeType::COMBAT, "standard", "6-8 waves"},
        {0, NodeType::COMBAT, "air", "6-8 waves"},      {1, NodeType::COMBAT, "air", "8-10 waves"},
    };
    for (const auto& c : cases) EXPECT_EQ(EstimateWaveCountForPathRole(c.act, c.kind, c.role), c.want);
    // Zero tolerance: past the last act the estimate must equal act 3's exactly, although the wave
    // count for act 4 reads like act 0's.
    EXPECT_NEAR(EstimateDifficultyForPathRole(4, NodeType::COMBAT, "standard", 0),
                EstimateDifficultyForPathRole(3, NodeType::COMBAT, "standard", 0), 0);
}

TEST(EncounterPreviews, EnemyNamesInPoolOrder) {
    testing::InstallSeededSource();
    auto names = GetActEnemyNamesForPathRole(1, "air");
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], data::GetEnemy("basic")->Name);
    EXPECT_EQ(names[3], data::GetEnemy("flying")->Name);
}

}  // namespace
}  // namespace hw::rogue::encounter
