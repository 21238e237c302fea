/*
 * Checks the progression content: star upgrades, mastery perks and challenges, tower XP perks and
 * evolution paths. The tests combine row counts and totals, which catch a lost or altered row,
 * with walks over the links between rows and with exact spot values. Most use the DataProgress
 * fixture, which fills the shared tables through Init; the mastery fold test runs without it.
 * Changing a cost, a name or a row therefore usually means updating a total here as well.
 */
#include <gtest/gtest.h>

#include <set>

#include "internal/data/data.hpp"
#include "internal/data/evolution.hpp"
#include "internal/data/mastery.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/data/startup.hpp"
#include "internal/data/tower_perks.hpp"

namespace hw::data {
namespace {

class DataProgress : public ::testing::Test {
protected:
    // Also runs for the second suite that reuses this fixture at the end; that repeat is harmless
    // because later Init calls do nothing.
    static void SetUpTestSuite() { Init(); }
};

TEST_F(DataProgress, StarUpgradeTable) {
    EXPECT_EQ(StarUpgradeDefs().size(), 33u);
    int tower = 0, aria = 0;
    for (const StarUpgradeDef* d : StarUpgradeList()) {
        SCOPED_TRACE(d->ID);
        (d->Path == "tower" ? tower : aria)++;
        EXPECT_EQ(d->LivesGain, 0);
        EXPECT_EQ(d->CurrGain, 0);
        EXPECT_TRUE(d->MutationID.empty());
        EXPECT_FALSE(StarUpgradeCategoryName(d->Category).empty());
        // Each category has to form a chain: tier 1 needs nothing, and a higher tier needs the one
        // directly below it in the same category, as star_res_4 needs star_res_3. That also rules
        // out cycles.
        if (d->Tier == 1) {
            EXPECT_TRUE(d->Prerequisite.empty());
        } else {
            const StarUpgradeDef* pre = GetStarUpgrade(d->Prerequisite);
            ASSERT_NE(pre, nullptr);
            EXPECT_EQ(pre->Category, d->Category);
            EXPECT_EQ(pre->Tier, d->Tier - 1);
        }
    }
    // Any path other than "tower" was counted as aria, so 15 + 18 has to add up to the 33 rows of
    // the table.
    EXPECT_EQ(tower, 15);
    EXPECT_EQ(aria, 18);
    EXPECT_EQ(GetStarUpgrade("star_res_4")->Prerequisite, "star_res_3");
    EXPECT_EQ(GetStarUpgrade("star_res_2")->CostMult, 0.92);
    EXPECT_EQ(GetStarUpgrade("star_res_4")->UpgradeCostMult, 0.92);
    EXPECT_EQ(GetStarUpgrade("nope"), nullptr);
    EXPECT_EQ(StarUpgradeCategoryName("nope"), "");
    EXPECT_EQ(StarUpgradeCategoryName("fire_rate"), "FIRE CONTROL");
    // An ability may have an empty name, so callers cannot take an empty string to mean an unknown
    // ability.
    EXPECT_EQ(ARIAAbilityName(ARIAAbilityType::Reprise), "");
    EXPECT_EQ(ARIAAbilityName(ARIAAbilityType::Sforzando), "SFORZANDO");
}

// Results are fractions, so 0.15 means 15 percent. An upgrade without direct damage gives 0, and
// so does a null pointer, which lets a failed lookup be passed straight in.
TEST_F(DataProgress, AbilityDamageUnits) {
    EXPECT_DOUBLE_EQ(ARIADirectDamagePct(GetStarUpgrade("star_dc_3")), 0.15);
    EXPECT_EQ(ARIADirectDamagePct(GetStarUpgrade("star_dc_1")), 0);
    EXPECT_EQ(ARIADirectDamagePct(GetStarUpgrade("star_dis_1")), 0);
    EXPECT_EQ(ARIADirectDamagePct(nullptr), 0);
    EXPECT_DOUBLE_EQ(ARIAFirewallDamagePctPerSecond(GetStarUpgrade("star_dis_1")), 0.01);
    EXPECT_DOUBLE_EQ(ARIABurnDamagePctPerSecond(GetStarUpgrade("star_dis_3")), 0.012);
    // Works on a copy so that the shared table row keeps its values for other tests. A set
    // MutationID turns the direct damage off even though Damage is still 0.25.
    StarUpgradeDef small = *GetStarUpgrade("star_fm_2");
    small.Damage = 0.25;
    EXPECT_EQ(ARIADirectDamagePct(&small), 0.25);
    small.MutationID = "cacophony";
    EXPECT_EQ(ARIADirectDamagePct(&small), 0);
}

TEST_F(DataProgress, StarUpgradeFolds) {
    EXPECT_EQ(ComputeTowerStarMods({}), TowerStarMods{});
    // An entry mapped to false counts as not owned, so star_rng_1 leaves RangeMult at 1, and the
    // unknown ID is skipped. Damage bonuses multiply: 1.05 * 1.08 is 1.134, where adding them
    // would give 1.13.
    TowerStarMods m = ComputeTowerStarMods({{"star_dmg_1", true}, {"star_dmg_2", true}, {"star_rng_1", false},
                                            {"star_int_1", true}, {"star_int_2", true}, {"star_fm_3", true},
                                            {"bogus", true}});
    EXPECT_EQ(m.DamageMult, 1.05 * 1.08);
    EXPECT_EQ(m.RangeMult, 1);
    EXPECT_EQ(m.CostMult, 1);
    EXPECT_EQ(m.BonusLives, 3);
    // Tier 3 is present but false, so the highest owned tier is 2 and the ability lookup returns
    // star_rp_2. An ability with no owned tier gives 0 and a null pointer.
    StarUpgradeSet owned{{"star_rp_1", true}, {"star_rp_2", true}, {"star_rp_3", false}, {"star_sf_1", true}};
    EXPECT_EQ(GetHighestARIATier(owned, "reprise"), 2);
    EXPECT_EQ(GetHighestARIATier(owned, "fermata"), 0);
    EXPECT_EQ(GetARIAAbilityDef(owned, ARIAAbilityType::Reprise)->ID, "star_rp_2");
    EXPECT_EQ(GetARIAAbilityDef(owned, ARIAAbilityType::Fermata), nullptr);
    EXPECT_EQ(GetARIAAbilityDef({}, ARIAAbilityType::Sforzando), nullptr);
}

TEST_F(DataProgress, MasteryPerks) {
    EXPECT_EQ(MasteryPerkDefs().size(), 16u);
    int64_t total = 0;
    size_t listed = 0;
    for (const auto& cat : MasteryPerkCategories()) {
        // Filled in list order, so a prerequisite has to belong to the same category and come
        // before the perk that needs it.
        std::set<std::string> seen;
        for (const MasteryPerkDef* d : GetMasteryPerksByCategory(cat)) {
            EXPECT_EQ(d->Category, cat);
            EXPECT_EQ(GetMasteryPerk(d->ID), d);
            if (!d->Prerequisite.empty()) {
                EXPECT_TRUE(seen.contains(d->Prerequisite)) << d->ID;
            }
            seen.insert(d->ID);
            total += d->Cost;
            ++listed;
        }
    }
    // The table holds 16 rows and the walk over the categories has to meet 16, so a perk whose
    // category is missing from the list is noticed.
    EXPECT_EQ(listed, 16u);
    EXPECT_EQ(total, 104);
    EXPECT_EQ(GetMasteryPerk("last_stand")->Cost, 6);
    EXPECT_EQ(GetMasteryPerk("last_stand")->Prerequisite, "overwatch_protocol");
    EXPECT_EQ(GetMasteryPerk("Last Stand"), nullptr);
    auto xp = GetMasteryPerksByCategory("xp");
    ASSERT_EQ(xp.size(), 2u);
    EXPECT_EQ(xp[0]->ID, "fast_learner");
    EXPECT_EQ(xp[1]->ID, "veteran_deploy");
    EXPECT_EQ(GetMasteryPerksByCategory("aria").size(), 4u);
    // Lookups take the category key, not its display name: "xp" finds two perks, while "TOWER XP"
    // finds none.
    EXPECT_TRUE(GetMasteryPerksByCategory("TOWER XP").empty());
    EXPECT_EQ(GetMasteryCategoryName("xp"), "TOWER XP");
    EXPECT_EQ(GetMasteryCategoryName("nope"), "");
}

// Needs no Init, so the fold has to work from perk IDs alone. An empty set has to equal the
// default mods, whose sell refund is 0.6 rather than 1.
TEST(DataMasteryMods, Fold) {
    MasteryPerkMods d = ComputeMasteryPerkMods({});
    EXPECT_EQ(d, DefaultMasteryPerkMods());
    EXPECT_EQ(d.SellRefundMult, 0.6);
    EXPECT_EQ(d.CooldownMult, 1.0);
    EXPECT_EQ(d.ARIACapacityBonus, 0);
    EXPECT_EQ(ComputeMasteryPerkMods({{"synaptic_lattice", true}}).ARIACapacityBonus, 10);
    EXPECT_EQ(ComputeMasteryPerkMods({{"synaptic_lattice", true}, {"neural_overclock", true}}).ARIACapacityBonus,
              20);
    EXPECT_EQ(ComputeMasteryPerkMods({{"hardened_infra", false}}).BonusLives, 0);
    MasteryPerkMods ls = ComputeMasteryPerkMods({{"last_stand", true}, {"unknown", true}});
    EXPECT_TRUE(ls.LastStandActive);
    EXPECT_EQ(ls.LastStandThreshold, 5);
    EXPECT_EQ(ls.LastStandRateMult, 1.2);
    // last_stand lists overwatch_protocol as its prerequisite, yet the fold applies only what the
    // set names: the missing perk is neither required nor added.
    EXPECT_EQ(ls.OverwatchDmgMult, 1.0);
    MasteryPerkMods all = ComputeMasteryPerkMods({{"salvage_protocol", true}, {"corrupt_resist", true},
                                                  {"emergency_shields", true}, {"veteran_deploy", true}});
    EXPECT_EQ(all.SellRefundMult, 0.75);
    EXPECT_EQ(all.CorruptReduction, 1);
    EXPECT_EQ(all.CorruptResistShift, 0.5);
    EXPECT_TRUE(all.EmergencyShields);
    EXPECT_EQ(all.VeteranStartLevel, 2);
}

TEST_F(DataProgress, MasteryChallenges) {
    EXPECT_EQ(MasteryChallenges().size(), 75u);
    // Levels run from 1 to 75, so 0 and 76 test just outside both ends.
    EXPECT_EQ(GetMasteryChallenge(0), nullptr);
    EXPECT_EQ(GetMasteryChallenge(76), nullptr);
    EXPECT_EQ(GetMasteryChallenge(1)->Name, "Perfect Grid");
    EXPECT_EQ(GetMasteryChallenge(1)->Type, MasteryNoLivesLost);
    EXPECT_EQ(GetMasteryChallenge(75)->Name, "Final Stand");
    EXPECT_EQ(GetMasteryChallenge(75)->LivesMult, 0.33);
    EXPECT_EQ(GetMasteryChallenge(43)->TargetSeconds, 155);
    EXPECT_EQ(GetMasteryChallenge(44)->AllowedTowers, (std::vector<TowerID>{"nexus", "slowing", "pulse", "drone"}));
    struct Case {
        int64_t level;
        const char* text;
    };
    // Covers the different wordings, such as two towers joined by "and" against three with commas,
    // and lives shown as a whole percentage.
    const Case texts[] = {
        {2, "Complete within 90 seconds"},
        {3, "Complete with at most 6 towers"},
        {7, "Spend at most 400 currency"},
        {10, "Defend both cores without losing any lives"},
        {16, "Win without using any ARIA abilities or Reprises"},
        {17, "Win using only Pulse, Beam, and Sniper towers"},
        {24, "Win using only Splash and Slowing towers"},
        {20, "Win with 50% starting lives"},
        {50, "Win with 40% starting lives"},
        {70, "Win with 33% starting lives"},
        {13, "Win without upgrading any towers"},
    };
    for (const auto& c : texts) EXPECT_EQ(GetMasteryChallenge(c.level)->Description, c.text) << c.level;
    // Indexed by challenge type, so it needs one slot for each type value; a new type means a
    // larger array and a longer expected list. The eight expected counts add up to the 75
    // challenges.
    int counts[8] = {};
    for (const auto& [level, d] : MasteryChallenges()) {
        EXPECT_EQ(level, d->LevelID);
        ++counts[d->Type];
    }
    EXPECT_EQ(std::vector<int>(counts, counts + 8), (std::vector<int>{12, 11, 10, 9, 4, 13, 7, 9}));
}

TEST_F(DataProgress, TowerXPPerks) {
    EXPECT_EQ(XPPerks().size(), 15u);
    EXPECT_EQ(XPLevel4Perks().size(), 15u);
    // Not every tower has an XP perk, so callers have to test the result before using it.
    for (const char* id : {"drone", "hero_adagio", ""}) {
        EXPECT_FALSE(GetXPPerk(id)) << id;
        EXPECT_FALSE(GetXPLevel4Perk(id)) << id;
    }
    auto beam = GetXPPerk("beam");
    ASSERT_TRUE(beam);
    EXPECT_EQ(beam->Name, "Arc Discharge");
    EXPECT_EQ(beam->TowerID, "beam");
    // The lookup hands out a copy: changing it must not reach the table, which the second lookup
    // confirms.
    beam->Name = "changed";
    EXPECT_EQ(GetXPPerk("beam")->Name, "Arc Discharge");
    EXPECT_EQ(GetXPLevel4Perk("beam")->Name, "Arc Storm");
    EXPECT_EQ(XPThreshold(2, false), 400);
    EXPECT_EQ(XPThreshold(3, false), 1500);
    // With the flag set the same level costs more: level 3 takes 5000 instead of 1500.
    EXPECT_EQ(XPThreshold(3, true), 5000);
    EXPECT_EQ(XPThreshold(5, true), 35000);
}

TEST_F(DataProgress, EvolutionPaths) {
    EXPECT_EQ(EvolutionPaths().size(), 100u);
    int64_t sumA = 0, sumB = 0;
    for (const auto& [id, p] : EvolutionPaths()) {
        SCOPED_TRACE(id);
        // The ID is the synergy plus a suffix for the letter, so thermal_cascade with A gives
        // thermal_cascade_a.
        EXPECT_EQ(p->ID, p->SynergyID + (p->PathLetter == "A" ? "_a" : "_b"));
        EXPECT_FALSE(p->Description.empty());
        auto both = EvolutionPathsForSynergy(p->SynergyID);
        ASSERT_EQ(both.size(), 2u);
        // Callers may rely on the order: path A comes first and is the dearer of the two.
        EXPECT_EQ(both[0]->PathLetter, "A");
        EXPECT_GT(both[0]->Cost, both[1]->Cost);
        (p->PathLetter == "A" ? sumA : sumB) += p->Cost;
    }
    // The totals catch a changed cost that still keeps A above B and so passes the loop.
    EXPECT_EQ(sumA, 1565);
    EXPECT_EQ(sumB, 685);
    const EvolutionPath* tc = GetEvolutionPath("thermal_cascade_a");
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->Cost, 30);
    EXPECT_EQ(tc->PathLetter, "A");
    EXPECT_EQ(tc->SynergyID, "thermal_cascade");
    EXPECT_EQ(GetEvolutionPath("omega_protocol_a")->Cost, 50);
    // A path is found only by its full ID; the bare synergy name belongs to
    // EvolutionPathsForSynergy.
    for (const char* id : {"thermal_cascade_c", "", "thermal_cascade"}) EXPECT_EQ(GetEvolutionPath(id), nullptr);
    auto kz = EvolutionPathsForSynergy("killzone");
    ASSERT_EQ(kz.size(), 2u);
    EXPECT_EQ(kz[0]->Cost, 25);
    EXPECT_EQ(kz[1]->Cost, 10);
    EXPECT_EQ(GetEvolutionPath("killzone_a")->Description, "Rapid towers in synergy: +25% damage, +10% fire rate.");
    EXPECT_EQ(GetEvolutionPath("viral_storm_b")->Description, "Tesla: +1 chain target.");
    EXPECT_TRUE(EvolutionPathsForSynergy("nope").empty());
    EXPECT_TRUE(IsEvolutionUnlocked(10));
    EXPECT_FALSE(IsEvolutionUnlocked(9));
}

TEST_F(DataProgress, EvolutionRecommendations) {
    EXPECT_EQ(EvolutionRecommendations().size(), 50u);
    int b = 0;
    for (const auto& [synergy, r] : EvolutionRecommendations()) {
        // Recommendations are keyed by synergy, and the path each one names has to exist and
        // belong to that same synergy. With 50 rows and 15 on path B, the other 35 recommend path
        // A.
        const EvolutionPath* p = GetEvolutionPath(r.PathID);
        ASSERT_NE(p, nullptr) << synergy;
        EXPECT_EQ(p->SynergyID, synergy);
        EXPECT_FALSE(r.Reason.empty());
        b += p->PathLetter == "B";
    }
    EXPECT_EQ(b, 15);
    EXPECT_EQ(GetEvolutionRecommendation("killzone_a"), nullptr);
    EXPECT_EQ(GetEvolutionRecommendation("nope"), nullptr);
    EXPECT_EQ(GetEvolutionRecommendation("chaos_detonation")->Reason,
              "Widens Splash coverage without consuming much of the shared budget.");
}

using DataEvolutionDeath = DataProgress;

// Needs the fixture's Init, since the collision happens only once killzone_a is registered.
// EXPECT_DEATH runs the call in a child process and matches its error output, so the table of the
// test process stays unchanged.
TEST_F(DataEvolutionDeath, DuplicatePathStops) {
    EXPECT_DEATH(registerEvolutionPath(EvolutionPath{.ID = "killzone_a"}), "evolution path ID collision: killzone_a");
}

}  // namespace
}  // namespace hw::data
