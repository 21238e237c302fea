// The figures the encounter rules are known by, as one table: a flood wave,
// the gauntlet's weight, boss difficulties, per-wave steps and boss IDs.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "internal/data/custom_levels.hpp"
#include "internal/rogue/encounter/bosses.hpp"
#include "internal/rogue/encounter/previews.hpp"
#include "internal/rogue/encounter/roles.hpp"
#include "internal/rogue/encounter/selection.hpp"
#include "internal/rogue/encounter/waves.hpp"
#include "internal/rogue/test_source.hpp"

namespace hw::rogue::encounter {
namespace {

// Every float draw answers u, every integer draw 0.
class fixedDraw final : public data::RandomSource {
public:
    explicit fixedDraw(double u) : u(u) {}
    // The bound is ignored and Shuffle below keeps the order, so u is the one thing that can vary
    // a result.
    int64_t Intn(int64_t) override { return 0; }
    double Float64() override { return u; }
    void Shuffle(int64_t, const std::function<void(int64_t, int64_t)>&) override {}
    double u;
};

const LevelTemplate& named(std::string_view name) {
    for (const auto& t : LevelTemplates())
        if (t.Name == name) return t;
    // An unknown name throws, so a misspelt row fails instead of weighing some other template.
    throw std::runtime_error("no template");
}

// The fourth of seven flood waves in the first act, as "enemy count delay start" groups.
std::string floodFourthWave() {
    auto waves = data::GenerateCustomWavesEx(7, 5, {}, 1);
    applyPathRoleWaveShaping(waves, 0, "flood");
    std::string out;
    for (const auto& g : waves[3].Spawns) {
        char buf[80];
        // The cast matches %lld whatever type int64_t is on the platform, and %g drops trailing
        // zeros, hence 0.1 and 2.1 in the expected text. A piece longer than 79 characters would
        // be cut short.
        std::snprintf(buf, sizeof buf, "%s%s %lld %g %g", out.empty() ? "" : ", ", g.EnemyID.c_str(),
                      static_cast<long long>(g.Count), g.Delay, g.StartAt);
        out += buf;
    }
    return out;
}

double scaledBossDifficulty(double u) {
    fixedDraw rng(u);
    return applyLevelScaling({}, rng, 3, NodeType::BOSS, "elite", "x", 1).DifficultyMult;
}

TEST(WorkedExamples, Figures) {
    struct Row {
        const char* what;
        double got, want;
    };
    // The estimate is the midpoint of the two extreme draws: (32.9175 + 45.045) / 2 = 38.98125.
    // The two per-wave steps share act, role and progress, so their gap of 0.002 comes from the
    // node kind alone.
    const Row rows[] = {
        {"gauntlet, zizidu combat, last act",
         templateSelectionWeight(named("gauntlet"), 3, NodeType::COMBAT, "zizidu", nullptr), 158.6},
        {"last boss, progress 1, lowest draw", scaledBossDifficulty(0), 32.9175},
        {"last boss, progress 1, highest draw", scaledBossDifficulty(1), 45.045},
        {"last boss, expected", EstimateDifficultyForPathRole(3, NodeType::BOSS, "elite", 1), 38.98125},
        {"first combat, expected", EstimateDifficultyForPathRole(0, NodeType::COMBAT, "standard", 0), 1.445},
        {"per-wave step, elite node, last act, halfway",
         EncounterWaveDifficultyPerWaveForPathRole(3, NodeType::ELITE, "elite", 0.5), 0.3195},
        {"per-wave step, boss node, last act, halfway",
         EncounterWaveDifficultyPerWaveForPathRole(3, NodeType::BOSS, "elite", 0.5), 0.3175},
    };
    for (const auto& r : rows) EXPECT_NEAR(r.got, r.want, 1e-9) << r.what;
}

TEST(WorkedExamples, Texts) {
    // Each got value is computed while the table below is initialised, so installing the source
    // any later would miss those calls.
    testing::InstallSeededSource();
    struct Row {
        const char* what;
        std::string got, want;
    };
    // The generator's source is a temporary reached through a unique_ptr, which lives until the
    // call has finished. The IDs end in the seed as given, sign included: -1 yields "toccata_-1".
    const Row rows[] = {
        {"flood, act 0, fourth of seven waves", floodFourthWave(), "basic 10 0.42 0, swarm 11 0.1 2.1, fast 7 0.2 3.75"},
        {"boss of act 1", GenerateRogueBoss(*std::make_unique<fixedDraw>(0), 1, 42).ID, "rogue_boss_act1_42"},
        {"finale, OVERTURE", GenerateArchetypeBoss(ArchetypeID::OVERTURE, 42).ID, "rogue_archetype_finale_42"},
        {"finale, ADAGIO", GenerateArchetypeBoss(ArchetypeID::ADAGIO, 42).ID, "rogue_archetype_requiem_42"},
        {"finale, STACCATO", GenerateArchetypeBoss(ArchetypeID::STACCATO, 42).ID, "rogue_archetype_tremolo_42"},
        {"finale, CRESCENDO", GenerateArchetypeBoss(ArchetypeID::CRESCENDO, 42).ID, "rogue_archetype_cadenza_42"},
        {"finale, CACOPHONY", GenerateArchetypeBoss(ArchetypeID::CACOPHONY, -1).ID, "rogue_archetype_toccata_-1"},
        {"waves, flood combat, act 2", EstimateWaveCountForPathRole(2, NodeType::COMBAT, "flood"), "10-13 waves"},
        {"waves, boss, act 3", EstimateWaveCountForPathRole(3, NodeType::BOSS, ""), "13-17 waves"},
    };
    for (const auto& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
}

}  // namespace
}  // namespace hw::rogue::encounter
