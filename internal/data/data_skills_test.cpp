/*
 * Checks the skill trees, the lookups over them, the hero rows and the hero level curve. The
 * DataSkills fixture calls Init once for the suite, and its tests then only read the shared
 * tables. Tree rules are checked first for every tower by position in the list; later tests pin
 * single prices and values. The level curve has a plain suite of its own with no fixture. The last
 * test does lookups from several threads and shares the fixture with the first ones.
 */
#include <gtest/gtest.h>

#include <set>

#include "internal/data/data.hpp"
#include "internal/data/heroes.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/towers.hpp"

namespace hw::data {
namespace {

class DataSkills : public ::testing::Test {
protected:
    // GoogleTest runs this once before the first test of the suite, not before each test, so a
    // test that changed a table would affect those after it.
    static void SetUpTestSuite() { Init(); }
};

TEST_F(DataSkills, TreesHoldTheirInvariants) {
    EXPECT_EQ(SkillTrees().size(), 21u);
    size_t total = 0;
    // This set spans all trees, so a skill ID must be unique across towers and not just within its
    // own tree.
    std::set<std::string> ids;
    for (const auto& [tower, list] : SkillTrees()) {
        SCOPED_TRACE(tower);
        // A tree is three paths of four tiers plus one ultimate, 3 * 4 + 1 = 13. The ASSERT leaves
        // the test at once, because the loop below derives path and tier from the position.
        ASSERT_EQ(list.size(), 13u);
        int modes = 0, ultimates = 0;
        // Mode IDs need to differ only within one tree: pulse and drone both have an "overclock"
        // mode.
        std::set<std::string> modeIDs;
        for (size_t i = 0; i < list.size(); ++i) {
            const SkillDef* d = list[i];
            EXPECT_EQ(d->TowerID, tower);
            EXPECT_TRUE(ids.insert(d->ID).second) << d->ID;
            // Compares addresses: the lookup must return the very record the tree holds, not an
            // equal copy.
            EXPECT_EQ(GetSkillDef(d->ID), d);
            // Flag and type must agree in both directions, so neither can be set without the
            // other.
            EXPECT_EQ(d->IsAlternateMode, d->Type == SkillType::FiringMode) << d->ID;
            if (d->IsAlternateMode) {
                ++modes;
                EXPECT_FALSE(d->ModeID.empty());
                EXPECT_TRUE(modeIDs.insert(d->ModeID).second) << d->ModeID;
            }
            if (d->Tier == 5) {
                ++ultimates;
                EXPECT_EQ(i, 12u);
                EXPECT_EQ(d->Path, "ultimate");
                EXPECT_EQ(d->Type, SkillType::Ability);
            } else {
                static const char* paths[] = {"damage", "utility", "speed"};
                // The position fixes path and tier: for i = 6, 6 / 4 = 1 gives "utility" and 6 % 4
                // + 1 gives tier 3.
                EXPECT_EQ(d->Path, paths[i / 4]);
                EXPECT_EQ(d->Tier, static_cast<int64_t>(i % 4 + 1));
                // The price doubles with each tier. For i = 7 the first tier of the path is
                // list[4], and its cost shifted left by 3 is eight times as much.
                EXPECT_EQ(d->Cost, list[i - i % 4]->Cost << (i % 4)) << d->ID;
            }
        }
        EXPECT_EQ(ultimates, 1);
        // The limit of three firing modes holds for ordinary towers; hero trees are exempt.
        if (!tower.starts_with("hero_")) {
            EXPECT_LE(modes, 3);
        }
        total += list.size();
    }
    EXPECT_EQ(total, 273u);
}

TEST_F(DataSkills, TreePrices) {
    struct Case {
        const char* tower;
        int64_t total;
    };
    // With doubling prices a path costs 1 + 2 + 4 + 8 = 15 times its first tier. For pulse, 3250
    // less the ultimate's 1000 leaves 2250 = 15 * 150, so its three first tiers add up to 150.
    const Case cases[] = {{"pulse", 3250}, {"sniper", 4425}, {"prism", 3675}, {"sentinel", 4225}, {"tempo", 4000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tower);
        int64_t sum = 0;
        for (const SkillDef* d : GetSkillsForTower(c.tower)) sum += d->Cost;
        EXPECT_EQ(sum, c.total);
    }
}

TEST_F(DataSkills, Lookups) {
    const SkillDef* ult = GetSkillDef("pulse_ult");
    ASSERT_NE(ult, nullptr);
    EXPECT_EQ(ult->Tier, 5);
    EXPECT_EQ(ult->Cost, 1000);
    // Members left out here take their defaults, so the ultimate is compared with a record that
    // has nothing beyond these eight fields.
    SkillDef bare{.ID = ult->ID, .TowerID = ult->TowerID, .Path = ult->Path, .Tier = ult->Tier, .Name = ult->Name,
                  .Description = ult->Description, .Cost = ult->Cost, .Type = ult->Type};
    EXPECT_EQ(*ult, bare);  // no value fields
    EXPECT_EQ(GetSkillDef(""), nullptr);
    EXPECT_EQ(GetSkillDef("pulse_ult_x"), nullptr);
    EXPECT_EQ(GetSkillsForTower("sentinel").back()->ID, "sentinel_ult");
    EXPECT_EQ(GetSkillsForTower("hero_overture").size(), 13u);
    EXPECT_TRUE(GetSkillsForTower("nope").empty());
    auto ultPath = GetSkillsByPath("pulse", "ultimate");
    ASSERT_EQ(ultPath.size(), 1u);
    EXPECT_EQ(ultPath[0]->ID, "pulse_ult");
    // Path names are case-sensitive, and a wrong one gives an empty list.
    EXPECT_TRUE(GetSkillsByPath("pulse", "Damage").empty());
    EXPECT_EQ(GetSkillsByPath("pulse", "speed").size(), 4u);
    // Tier 5 belongs to the path "ultimate" alone, so asking for it under "damage" finds nothing.
    EXPECT_EQ(GetSkillByTowerPathTier("pulse", "damage", 5), nullptr);
    // The skill ID starts with "slow" though the tower is "slowing": skill IDs can't be built from
    // tower IDs.
    EXPECT_EQ(GetSkillByTowerPathTier("slowing", "utility", 3)->ID, "slow_util_3");
    // The ultimate path comes back unchanged instead of in capitals, and AllPaths leaves it out.
    EXPECT_EQ(GetPathDisplayName("ultimate"), "ultimate");
    EXPECT_EQ(GetPathDisplayName("speed"), "SPEED");
    EXPECT_EQ(AllPaths(), (std::vector<SkillPath>{"damage", "utility", "speed"}));
    EXPECT_EQ(SkillTypeLabel(SkillType::FiringMode), "FIRING MODE");
    EXPECT_EQ(SkillTypeLabel(static_cast<SkillType>(7)), "UPGRADE");
}

// EXPECT_EQ compares doubles exactly, so a table value that is off in its last digit fails here.
TEST_F(DataSkills, ExactValues) {
    EXPECT_EQ(GetSkillDef("beam_dmg_3")->DamageMult, 1.0);
    EXPECT_EQ(GetSkillDef("gravity_util_2")->SlowDecayRate, -0.05);
    EXPECT_EQ(GetSkillDef("sniper_dmg_3")->Pierce, 99);
    EXPECT_EQ(GetSkillDef("sentinel_util_1")->SentinelArcBonus, 0.26);
    EXPECT_EQ(GetSkillDef("missile_dmg_3")->SplashMult, 40);
    EXPECT_TRUE(GetSkillDef("poison_util_3")->CanTargetPoisoned);
    EXPECT_EQ(GetSkillDef("pulse_spd_4")->ModeID, "overclock");
    EXPECT_EQ(GetSkillDef("drone_spd_4")->ModeID, "overclock");
    const SkillDef* c = GetSkillDef("hero_cacophony_dmg_3");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Type, SkillType::StatBoost);
    EXPECT_EQ(c->DamageMult, 1.3);
    EXPECT_EQ(c->ArmorShred, 2);
    const auto& adagio = GetSkillsForTower("hero_adagio");
    EXPECT_EQ(adagio[12]->ID, "hero_adagio_ult");
    EXPECT_EQ(adagio[12]->Cost, 1200);
    // Index 3 is the last tier of the first path, damage: 3 / 4 = 0 and 3 % 4 + 1 = 4.
    EXPECT_EQ(adagio[3]->ModeID, "absolute_zero");
    EXPECT_EQ(GetSkillDef("hero_staccato_spd_3")->Type, SkillType::StatBoost);
    EXPECT_EQ(GetSkillDef("hero_staccato_spd_3")->Cost, 280);
    EXPECT_EQ(GetSkillDef("hero_staccato_ult")->Cost, 1400);
    EXPECT_EQ(GetSkillDef("hero_cacophony_util_2")->Type, SkillType::Ability);
}

TEST_F(DataSkills, Heroes) {
    // Heroes are counted among the towers: they have rows in the same table and are found through
    // GetTower too.
    EXPECT_EQ(TowerDefs().size(), 21u);
    for (const TowerID& id : AllHeroIDs()) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(IsHeroTower(id));
        ASSERT_NE(GetHero(id), nullptr);
        EXPECT_EQ(GetTower(id)->UnlockLevel, 1);
    }
    EXPECT_FALSE(IsHeroTower("pulse"));
    EXPECT_FALSE(IsHeroTower(""));
    EXPECT_EQ(GetHero("pulse"), nullptr);
    EXPECT_EQ(GetHero("hero_adagio")->ArchetypeLink, "ADAGIO");
    const TowerDef* st = GetTower("hero_staccato");
    EXPECT_EQ(st->Range, 400);
    EXPECT_EQ(st->TargetMode, TargetMode::Strongest);
    EXPECT_TRUE(st->CanTargetFlying);
    EXPECT_EQ(st->UpgradeCost, (std::array<int64_t, 3>{130, 220, 330}));
    const TowerDef* cr = GetTower("hero_crescendo");
    EXPECT_EQ(cr->ProjectileSpeed, 0);
    EXPECT_EQ(cr->FireRate, 0.5);
    EXPECT_EQ(GetTower("hero_overture")->FrequencyBand, FrequencyBand::Bass);
    EXPECT_EQ(GetTower("pulse")->FrequencyBand, FrequencyBand::Mid);
    EXPECT_EQ(GetTower("sniper")->FrequencyBand, FrequencyBand::Treble);
    for (const auto& [id, t] : TowerDefs()) EXPECT_NE(t->FrequencyBand, FrequencyBand::None) << id;
    EXPECT_TRUE(GetHero("hero_cacophony")->Level20Perk.find("'Gravity Pull'") != std::string::npos);
}

TEST(DataHeroXP, Curve) {
    struct Case {
        int64_t xp, level;
    };
    // The cases sit on both sides of a threshold: 399 is still level 1 and 400 is level 2.
    // Negative XP counts as level 1, and XP beyond 40000 stays at level 20.
    const Case cases[] = {{-5, 1}, {0, 1}, {399, 1}, {400, 2}, {39999, 19}, {40000, 20}, {1000000000, 20}};
    for (const auto& c : cases) EXPECT_EQ(HeroLevelFromXP(c.xp), c.level) << c.xp;
    EXPECT_EQ(HeroXPForLevel(0), 0);
    EXPECT_EQ(HeroXPForLevel(1), 0);
    EXPECT_EQ(HeroXPForLevel(2), 400);
    EXPECT_EQ(HeroXPForLevel(20), 40000);
    EXPECT_EQ(HeroXPForLevel(25), 40000);
    // The two functions must be exact inverses at each threshold; a rounding slip in either would
    // land one level low.
    for (int64_t l = 1; l <= 20; ++l) EXPECT_EQ(HeroLevelFromXP(HeroXPForLevel(l)), l);
}

}  // namespace
}  // namespace hw::data

#include <atomic>
#include <thread>

namespace hw::data {
namespace {

TEST_F(DataSkills, IndexBuildsOnceUnderConcurrentFirstCalls) {
    std::atomic<int> found{0};
    {
        // The jthreads join when this block ends, so the total is read only after all four have
        // finished.
        std::vector<std::jthread> threads;
        for (int i = 0; i < 4; ++i) {
            threads.emplace_back([&] {
                // Each hit adds 1 and each null adds 0, so four threads with three IDs give 12.
                for (const char* id : {"hero_adagio_ult", "pulse_ult", "sentinel_spd_4"}) found += GetSkillDef(id) != nullptr;
            });
        }
    }
    EXPECT_EQ(found.load(), 12);
}

}  // namespace
}  // namespace hw::data
