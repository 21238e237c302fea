/*
 * Pins what the boss generators return: fixed stats per act, ranges for the drawn values, and an
 * exact table for the finale bosses. A counting source stands in for the run's generator, which
 * lets the tests show that building a procedural boss leaves it untouched and that a subset costs
 * one shuffle or nothing. The fixture installs the seeded source ahead of each test body.
 */
#include "internal/rogue/encounter/bosses.hpp"

#include <gtest/gtest.h>

#include <climits>

#include "internal/rogue/test_source.hpp"

namespace hw::rogue::encounter {
namespace {

// The leading :: on the base class reaches GoogleTest. Plain testing resolves here to the
// project's own namespace, which holds InstallSeededSource.
class Bosses : public ::testing::Test {
public:
    void SetUp() override { testing::InstallSeededSource(); }
};

// Counts draws, answering like a fresh seeded generator would.
class counting final : public data::RandomSource {
public:
    int64_t Intn(int64_t n) override { return draws++, inner.Intn(n); }
    double Float64() override { return draws++, inner.Float64(); }
    // A whole shuffle counts as one draw, however many numbers the inner source spends on it, so
    // draws is a count of calls.
    void Shuffle(int64_t n, const std::function<void(int64_t, int64_t)>& s) override { draws++, inner.Shuffle(n, s); }
    testing::SeededSource inner{1};
    int draws = 0;
};

TEST_F(Bosses, ProceduralBossesByAct) {
    // Resistance runs from resistLow up to, but not including, resistHigh, while the minion counts
    // include both ends. models says how many entries of the model list the act may use, counted
    // from its front.
    struct Case {
        int64_t act;
        double health, speed, size, armor, resistLow, resistHigh;
        int64_t minMinions, maxMinions, currency, score;
        size_t models;
    };
    const Case cases[] = {
        {0, 4000, 28, 45, 5, 0.15, 0.25, 3, 4, 150, 500, 2},
        {1, 10000, 30, 50, 10, 0.2, 0.3, 4, 6, 250, 1000, 3},
        {2, 22000, 32, 55, 14, 0.3, 0.4, 5, 8, 350, 1500, 4},
    };
    // The order matters, because a later act's choices extend an earlier one's: act 0 may take the
    // first two, act 2 all four.
    const char* models[] = {"boss_helix7", "boss_titanx", "boss_nexusprime", "boss_voidkeeper"};
    for (const auto& c : cases) {
        // INT64_MAX makes the sum in rogueBossSeed wrap for acts 1 and 2; act 0 adds nothing to
        // it.
        for (int64_t seed : {int64_t(1), int64_t(424242), INT64_MAX}) {
            counting run;
            auto b = GenerateRogueBoss(run, c.act, seed);
            EXPECT_EQ(run.draws, 0);
            EXPECT_EQ(b, GenerateRogueBoss(run, c.act, seed));  // the same run meets the same boss
            EXPECT_EQ(b.ID, "rogue_boss_act" + std::to_string(c.act) + "_" + std::to_string(seed));
            EXPECT_EQ(b.BossName, b.Name);
            // The name must end in a hyphen and one more byte, with at least one byte before them.
            // The length is tested first because size() - 2 is unsigned and would wrap on a
            // shorter name.
            EXPECT_EQ(b.Name.size() >= 3 && b.Name[b.Name.size() - 2] == '-', true) << b.Name;
            EXPECT_EQ(b.Description, "Rogue Protocol " + b.Name + " \u2014 a procedural threat emerging from corrupted sectors.");
            EXPECT_EQ(b.Health, c.health);
            EXPECT_EQ(b.Speed, c.speed);
            EXPECT_EQ(b.Size, c.size);
            EXPECT_EQ(b.Armor, c.armor);
            EXPECT_EQ(b.CurrencyDrop, c.currency);
            EXPECT_EQ(b.ScoreValue, c.score);
            EXPECT_EQ(b.SpawnCost, 100);
            EXPECT_TRUE(b.IsBoss);
            EXPECT_GE(b.BossWeakness.DamageResistance, c.resistLow);
            EXPECT_LT(b.BossWeakness.DamageResistance, c.resistHigh);
            EXPECT_GE(b.SpawnMinionCount, c.minMinions);
            EXPECT_LE(b.SpawnMinionCount, c.maxMinions);
            EXPECT_GE(b.SpawnMinionInterval, 3);
            EXPECT_LT(b.SpawnMinionInterval, 5);
            EXPECT_TRUE(b.SpawnMinionTypes.size() == 2 || b.SpawnMinionTypes.size() == 3);
            // The search stops at the end of the act's slice, so a model that belongs to a later
            // act fails like an unknown one.
            EXPECT_NE(std::find(models, models + c.models, b.Boss3DShaderID), models + c.models) << b.Boss3DShaderID;
            EXPECT_EQ(b.BossWeakness.SlowResistance, 0);
            EXPECT_GE(b.BossWeakness.WeakDamageMult, 1.5);
            // The colour is derived from the drawn weakness, so it is recomputed here from the
            // boss's own weak towers. The glow, the pair's second half, is not compared.
            auto colours = rogueBossColors(b.BossWeakness.WeakToTowers);
            EXPECT_EQ(b.Color, colours.first);
            if (b.BossWeakness.ShieldType != data::BossShieldType::Timed) { EXPECT_EQ(b.BossWeakness.ShieldDuration, 0); }
        }
    }
}

TEST_F(Bosses, SeedWrapsInSixtyFourBits) {
    // The first unit past INT64_MAX lands on INT64_MIN, which leaves 77776 of the 77777 to add.
    EXPECT_EQ(rogueBossSeed(INT64_MAX, 1), INT64_MIN + 77776);
    EXPECT_EQ(rogueBossSeed(10, 2), 10 + 155554);
}

TEST_F(Bosses, ArchetypeFinales) {
    struct Case {
        ArchetypeID a;
        const char* id;
        const char* name;
        double health;
        const char* model;
        std::vector<std::string> minions, weak;
        data::BossShieldType shield;
        double up, down;
    };
    // Run seed 77 ends each expected ID. Archetype 9 lies outside 1..4 and must give the same boss
    // as OVERTURE. up and down are the shield's duration and cooldown, both zero for a rotating
    // barrier.
    const Case cases[] = {
        {ArchetypeID::OVERTURE, "rogue_archetype_finale_77", "FINALE", 40000, "boss_omegacore",
         {"fast", "swarm", "commander"}, {"beam", "missile"}, data::BossShieldType::Timed, 2.5, 4.0},
        {ArchetypeID::ADAGIO, "rogue_archetype_requiem_77", "REQUIEM", 50000, "boss_titanx",
         {"tank", "shielded", "mender"}, {"poison", "slowing"}, data::BossShieldType::Timed, 4.0, 3.0},
        {ArchetypeID::STACCATO, "rogue_archetype_tremolo_77", "TREMOLO", 32000, "boss_helix7",
         {"fast", "phantom", "spawner"}, {"rapid", "tesla"}, data::BossShieldType::Timed, 1.5, 2.0},
        {ArchetypeID::CRESCENDO, "rogue_archetype_cadenza_77", "CADENZA", 45000, "boss_voidkeeper",
         {"basic", "commander", "corruptor"}, {"sniper", "gravity"}, data::BossShieldType::RotatingBarrier, 0, 0},
        {ArchetypeID::CACOPHONY, "rogue_archetype_toccata_77", "TOCCATA", 36000, "boss_dreadswarm",
         {"carrier", "leech", "phantom"}, {"splash", "disruptor"}, data::BossShieldType::RotatingBarrier, 0, 0},
        {ArchetypeID(9), "rogue_archetype_finale_77", "FINALE", 40000, "boss_omegacore",
         {"fast", "swarm", "commander"}, {"beam", "missile"}, data::BossShieldType::Timed, 2.5, 4.0},
    };
    for (const auto& c : cases) {
        auto b = GenerateArchetypeBoss(c.a, 77);
        EXPECT_EQ(b.ID, c.id);
        EXPECT_EQ(b.Name, c.name);
        EXPECT_EQ(b.BossName, c.name);
        EXPECT_EQ(b.Health, c.health);
        EXPECT_EQ(b.Boss3DShaderID, c.model);
        EXPECT_EQ(b.SpawnMinionTypes, c.minions);
        EXPECT_EQ(b.BossWeakness.WeakToTowers, c.weak);
        EXPECT_EQ(b.BossWeakness.ShieldType, c.shield);
        EXPECT_EQ(b.BossWeakness.ShieldDuration, c.up);
        EXPECT_EQ(b.BossWeakness.ShieldCooldown, c.down);
        EXPECT_EQ(b.BossWeakness.PhaseThresholds, (std::vector<double>{0.66, 0.33}));
        EXPECT_EQ(b.CurrencyDrop, 300);
        EXPECT_EQ(b.ScoreValue, 2000);
    }
    EXPECT_EQ(GenerateArchetypeBoss(ArchetypeID::ADAGIO, 1).Description,
              "A mass for the fallen \u2014 its weight is eternal, its patience infinite.");
}

TEST_F(Bosses, ColoursSubsetsAndWeakness) {
    // The first tower decides: "beam" in second place has no say in the colour.
    EXPECT_EQ(rogueBossColors(std::vector<std::string>{"tesla", "beam"}).first, (data::Color{255, 160, 40, 255}));
    // An empty list still has to yield a pair; this checks its glow, the next line a body colour.
    EXPECT_EQ(rogueBossColors({}).second, (data::Color{210, 100, 250, 255}));
    EXPECT_EQ(rogueBossColors(std::vector<std::string>{"nexus"}).first, (data::Color{180, 50, 220, 255}));

    counting rng;
    const std::vector<std::string> pool = {"a", "b", "c"};
    // k equals the pool's length, so the pool comes back in its own order and the counter stays at
    // 0.
    EXPECT_EQ(pickRandomSubset(rng, pool, 3), pool);
    EXPECT_EQ(rng.draws, 0);
    auto two = pickRandomSubset(rng, pool, 2);
    EXPECT_EQ(two.size(), 2u);
    EXPECT_EQ(rng.draws, 1);  // one shuffle
    // The weakness draws carry on from the same source. Its factor must fall in 1.5 up to, but not
    // including, 2.5.
    auto w = generateRogueBossWeakness(rng);
    EXPECT_TRUE(w.WeakToTowers.size() == 1 || w.WeakToTowers.size() == 2);
    EXPECT_GE(w.WeakDamageMult, 1.5);
    EXPECT_LT(w.WeakDamageMult, 2.5);
}

}  // namespace
}  // namespace hw::rogue::encounter
