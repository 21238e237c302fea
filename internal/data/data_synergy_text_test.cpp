/*
 * Checks the text shown for synergies and the synergy table itself. The text tests pass hand-made
 * definitions to SynergyEffectLines, so they need the tower table from Init only for display
 * names. The table test then walks every real definition and compares it with the towers, the
 * evolution paths and the text function.
 */
#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/data/evolution.hpp"
#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"

namespace hw::data {
namespace {

class DataSynergyText : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Init(); }
};

TEST_F(DataSynergyText, Lines) {
    SynergyDef d{.ID = "x", .TowerTypes = {"pulse", "sentinel"},
                 .Effects = {{.TowerID = "pulse", .DamageMult = 1.2, .CritBonus = 0.05},
                             {.TowerID = "sentinel", .ArmorShredPerHit = 0.5, .ProjectilePushback = 12.5,
                              .SentinelPinExtend = 1, .SentinelArcBonus = 0.5},
                             {.TowerID = "nope", .DamageMult = 2},
                             {.TowerID = "beam"}}};
    auto lines = SynergyEffectLines(d);
    // Four effects give two lines: the unknown tower and the "beam" effect with no values are both
    // dropped.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Pulse Emitter: Damage +20%, Crit +5%");
    // The bonus is in radians: 0.5 * 180 / pi is about 28.6, shown as 29. The pushback of 12.5
    // shows as 12.
    EXPECT_EQ(lines[1],
              "Sentinel Array: Armor Shred +0.5/hit, Pushback 12px, +1.0s pin duration, +29\u00b0 arc width");
    SynergyDef c{.IsComplex = true, .ComplexID = "perpetual_engine"};
    EXPECT_EQ(SynergyEffectLines(c).size(), 2u);
    // A complex synergy gets its text from ComplexID alone; with an unknown one its effects are
    // ignored.
    c.ComplexID = "other";
    c.Effects = d.Effects;
    EXPECT_TRUE(SynergyEffectLines(c).empty());
    EXPECT_EQ(pctStr(1.25), "25%");
    EXPECT_EQ(pctStr(1.5), "50%");
    // In binary, 1.15 - 1 falls just below 0.15, so cutting off the fraction would print 14%.
    EXPECT_EQ(pctStr(1.15), "15%");
}

TEST_F(DataSynergyText, PlusLines) {
    EXPECT_EQ(SynergyPlusEffectLine("thermal_cascade"), "[+] Splash hits leave burning ground (3s, 5 DPS)");
    EXPECT_EQ(SynergyPlusEffectLine("glacial_trap"), "");
    EXPECT_EQ(SynergyPlusEffectLine("Thermal_Cascade"), "");
}

}  // namespace
}  // namespace hw::data

namespace hw::data {
namespace {

TEST_F(DataSynergyText, SynergyTable) {
    const auto& all = SynergyDefs();
    ASSERT_EQ(all.size(), 50u);
    EXPECT_EQ(all.front()->ID, "thermal_cascade");
    EXPECT_EQ(all.back()->ID, "omega_protocol");
    EXPECT_EQ(all.back()->TowerTypes.size(), 16u);
    int complexCount = 0;
    for (const SynergyDef* d : all) {
        SCOPED_TRACE(d->ID);
        EXPECT_EQ(GetSynergyByID(d->ID), d);
        EXPECT_EQ(EvolutionPathsForSynergy(d->ID).size(), 2u);
        for (const TowerID& t : d->TowerTypes) EXPECT_NE(GetTower(t), nullptr) << t;
        for (const SynergyEffect& e : d->Effects) {
            for (double m : {e.DamageMult, e.RangeMult, e.FireRateMult, e.SlowDurMult, e.SplashMult}) {
                // Zero stands for "not set"; a multiplier that is set must be a real gain, so even
                // 1 fails.
                EXPECT_TRUE(m == 0 || m > 1) << e.TowerID;
            }
        }
        if (d->IsComplex) {
            ++complexCount;
            EXPECT_FALSE(SynergyEffectLines(*d).empty());
        } else if (d->TowerTypes.size() <= 3) {
            // The radius limits apply only to plain synergies of up to three towers.
            EXPECT_GE(d->Radius, 120);
            EXPECT_LE(d->Radius, 200);
        }
    }
    EXPECT_EQ(complexCount, 5);
    EXPECT_EQ(GetSynergyByID("convergence_beam")->RequiredModes, (std::vector<std::string>{"", "", "freeze_ray"}));
    EXPECT_EQ(GetSynergyByID("resonance_field")->Radius, 130);
    EXPECT_EQ(GetSynergyByID("nope"), nullptr);
}

}  // namespace
}  // namespace hw::data
