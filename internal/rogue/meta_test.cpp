/*
 * Pins down what the rogue rules return: ascension modifiers, opening currency, mastery, mutation
 * drafts, upgrade prices, shard payouts, contracts, anomalies and elite directives. Fixed rules
 * are compared with tables of exact numbers and texts, so a balance change has to be made here as
 * well. Random picks draw from a seeded source that moves on as it is used, and their checks look
 * at sets, bounds or the rewards of whichever entry came up. Two tests need a setup call first:
 * the opening-currency test loads the tower data before it looks up the hero, and the
 * manual-override test installs a seeded source.
 */
#include <gtest/gtest.h>

#include <set>

#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"
#include "internal/rogue/anomalies.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/contracts.hpp"
#include "internal/rogue/directives.hpp"
#include "internal/rogue/meta.hpp"
#include "internal/rogue/test_source.hpp"

namespace hw::rogue {
namespace {

TEST(RogueAscension, EveryLevelsSummaryAndTier) {
    struct Case {
        int64_t level, waves;
        const char* tier;
        const char* summary;
    };
    // The rows show where each modifier starts and stops. Armor is printed from level 3 and
    // shields from level 9; shields stay at 15% from level 16, and income loses 2% a level until
    // it stays at 70% from level 15. Health, speed, cost and shards keep growing up to level 20.
    // The wave count is level / 5 in whole numbers, so 14 gives 2 and 15 gives 3.
    const Case cases[] = {
        {0, 0, "", "No modifiers"},
        {1, 0, "INITIATE", "HP +8%  SPD +3%  INCOME 98%  COST +3%  SHARDS +10%"},
        {2, 0, "INITIATE", "HP +16%  SPD +6%  INCOME 96%  COST +6%  SHARDS +20%"},
        {3, 0, "INITIATE", "HP +24%  SPD +9%  ARMOR +0  INCOME 94%  COST +9%  SHARDS +30%"},
        {4, 0, "INITIATE", "HP +32%  SPD +12%  ARMOR +1  INCOME 92%  COST +12%  SHARDS +40%"},
        {5, 1, "WARDEN", "HP +40%  SPD +15%  ARMOR +2  INCOME 90%  COST +15%  SHARDS +50%"},
        {6, 1, "WARDEN", "HP +48%  SPD +18%  ARMOR +2  INCOME 88%  COST +18%  SHARDS +60%"},
        {7, 1, "WARDEN", "HP +56%  SPD +21%  ARMOR +2  INCOME 86%  COST +21%  SHARDS +70%"},
        {8, 1, "WARDEN", "HP +64%  SPD +24%  ARMOR +3  INCOME 84%  COST +24%  SHARDS +80%"},
        {9, 1, "WARDEN", "HP +72%  SPD +27%  ARMOR +4  INCOME 82%  COST +27%  SHIELDS 2%  SHARDS +90%"},
        {10, 2, "SENTINEL", "HP +80%  SPD +30%  ARMOR +4  INCOME 80%  COST +30%  SHIELDS 4%  SHARDS +100%"},
        {11, 2, "SENTINEL", "HP +88%  SPD +33%  ARMOR +4  INCOME 78%  COST +33%  SHIELDS 6%  SHARDS +110%"},
        {12, 2, "SENTINEL", "HP +96%  SPD +36%  ARMOR +5  INCOME 76%  COST +36%  SHIELDS 8%  SHARDS +120%"},
        {13, 2, "SENTINEL", "HP +104%  SPD +39%  ARMOR +6  INCOME 74%  COST +39%  SHIELDS 10%  SHARDS +130%"},
        {14, 2, "SENTINEL", "HP +112%  SPD +42%  ARMOR +6  INCOME 72%  COST +42%  SHIELDS 12%  SHARDS +140%"},
        {15, 3, "OVERLORD", "HP +120%  SPD +45%  ARMOR +6  INCOME 70%  COST +45%  SHIELDS 14%  SHARDS +150%"},
        {16, 3, "OVERLORD", "HP +128%  SPD +48%  ARMOR +7  INCOME 70%  COST +48%  SHIELDS 15%  SHARDS +160%"},
        {17, 3, "OVERLORD", "HP +136%  SPD +51%  ARMOR +8  INCOME 70%  COST +51%  SHIELDS 15%  SHARDS +170%"},
        {18, 3, "OVERLORD", "HP +144%  SPD +54%  ARMOR +8  INCOME 70%  COST +54%  SHIELDS 15%  SHARDS +180%"},
        {19, 3, "OVERLORD", "HP +152%  SPD +57%  ARMOR +8  INCOME 70%  COST +57%  SHIELDS 15%  SHARDS +190%"},
        {20, 4, "ARCHITECT", "HP +160%  SPD +60%  ARMOR +9  INCOME 70%  COST +60%  SHIELDS 15%  SHARDS +200%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        AscensionMods m = GetAscensionMods(c.level);
        EXPECT_EQ(m.FormatEffectSummary(), c.summary);
        EXPECT_EQ(m.TierName, c.tier);
        EXPECT_EQ(m.ExtraWaves, c.waves);
        EXPECT_EQ(m.Label, c.level ? "ASCENSION " + std::to_string(c.level) : "");
        EXPECT_DOUBLE_EQ(m.ShardBonusMult, 1 + 0.1 * double(c.level));
    }
    // Levels outside 0..20 take the nearest end's modifiers instead of being extrapolated.
    EXPECT_EQ(GetAscensionMods(-3), GetAscensionMods(0));
    EXPECT_EQ(GetAscensionMods(25), GetAscensionMods(20));
}

TEST(RogueArchetypes, TableAndOpeningCurrency) {
    // An ID outside 0..4 falls back to OVERTURE's entry, so the lookup can return a reference for
    // it.
    EXPECT_EQ(GetArchetype(ArchetypeID(7)).Name, "OVERTURE");
    for (int64_t a = 0; a < 5; ++a) {
        const Archetype& ar = GetArchetype(ArchetypeID(a));
        EXPECT_EQ(int64_t(ar.ID), a);
        EXPECT_EQ(ar.Abilities[0].Type, 4);
        EXPECT_EQ(ar.Color.A, 255);
    }
    EXPECT_EQ(GetArchetype(ArchetypeID::CACOPHONY).Abilities[3].MutationID, "cacophony");
    // ID 5 lies just past the five archetypes, and all three modifier pointers may be null; the
    // currency then comes back unchanged. The call also runs before the tower data is loaded.
    EXPECT_EQ(EnsureHeroAffordableStartCurrency(100, ArchetypeID(5), nullptr, nullptr, nullptr), 100);

    data::Init();
    const data::TowerDef* hero = data::GetTower("hero_overture");
    ASSERT_NE(hero, nullptr);
    const int64_t cost = hero->Cost;
    RelicMods relics;
    // With a start of cost - 50 the bonus brings the player to cost - 25, a shortfall of 25. Only
    // that is added, giving cost - 25, and the bonus paid on top then meets the cost exactly.
    relics.BonusCurrency = 25;
    // Short of the cost with the bonus: raised by the shortfall, the bonus left out.
    EXPECT_EQ(EnsureHeroAffordableStartCurrency(cost - 50, ArchetypeID::OVERTURE, &relics, nullptr, nullptr),
              cost - 25);
    // Start and bonus together exceed the cost here, and the surplus is not taken off the start.
    EXPECT_EQ(EnsureHeroAffordableStartCurrency(cost, ArchetypeID::OVERTURE, &relics, nullptr, nullptr), cost);
    EventMods event;
    event.BonusCurrency = 50;
    // Relic and event bonuses count together: cost - 60 + 25 + 50 is cost + 15, so nothing is
    // raised.
    EXPECT_EQ(EnsureHeroAffordableStartCurrency(cost - 60, ArchetypeID::OVERTURE, &relics, &event, nullptr), cost - 60);
    relics.CostMult = 0.9;
    AscensionMods asc = GetAscensionMods(1);
    // The price is cut to a whole number after each factor, relics first and ascension second. For
    // a cost of 105 that is 94.5 to 94, then 96.82 to 96, while a single cut at the end would give
    // 97.
    const int64_t scaled = int64_t(double(int64_t(double(cost) * 0.9)) * 1.03);
    EXPECT_EQ(ArchetypeHeroOpeningCost(ArchetypeID::OVERTURE, &relics, &asc), scaled);
}

TEST(RogueMastery, LevelsModsAndSummaries) {
    struct XP {
        int64_t xp, level;
    };
    // The pairs sit on both sides of a threshold: 50 × 2² = 200 starts level 2, so 199 is still
    // level 1, and 50 × 10² = 5000 starts level 10, beyond which more experience changes nothing.
    for (auto c : {XP{0, 0}, XP{49, 0}, XP{50, 1}, XP{199, 1}, XP{200, 2}, XP{4999, 9}, XP{5000, 10}, XP{999999, 10}})
        EXPECT_EQ(MasteryLevelForXP(c.xp), c.level) << c.xp;

    MasteryMods o3 = GetMasteryMods(ArchetypeID::OVERTURE, 3);
    EXPECT_DOUBLE_EQ(o3.DamageMult, 1.02);
    EXPECT_DOUBLE_EQ(o3.FireRateMult, 1.03);
    EXPECT_EQ(o3.BonusLives, 1);
    EXPECT_EQ(o3.FormatBonusSummary(), "+2% DMG  +3% RATE  +1 LIVES");

    MasteryMods o10 = GetMasteryMods(ArchetypeID::OVERTURE, 10);
    EXPECT_NEAR(o10.DamageMult, 1.1362239, 1e-7);
    // 1.0506 is 1.03 × 1.02, so fire-rate bonuses from different levels compound; adding them
    // would give 1.05.
    EXPECT_NEAR(o10.FireRateMult, 1.0506, 1e-12);
    EXPECT_EQ(o10.BonusLives, 2);
    EXPECT_EQ(o10.BonusCredits, 10);
    EXPECT_EQ(o10.BonusShards, 15);
    // The summary rounds to whole percents, 13.62 to +14% and 5.06 to +5%, so it can't be used to
    // recover the multipliers.
    EXPECT_EQ(o10.FormatBonusSummary(), "+14% DMG  +5% RATE  +2 LIVES  +10 CREDITS  +15 SHARDS");
    EXPECT_EQ(GetMasteryMods(ArchetypeID::ADAGIO, 10).FormatBonusSummary(),
              "+14% RNG  -5% CD  +2 LIVES  +10 CREDITS  +15 SHARDS");
    // A level above 10 gives the level 10 bonuses, an unknown archetype gives OVERTURE's, and zero
    // or a negative level gives the neutral defaults, which print as "None".
    EXPECT_EQ(GetMasteryMods(ArchetypeID::OVERTURE, 12), o10);
    EXPECT_EQ(GetMasteryMods(ArchetypeID(7), 4), GetMasteryMods(ArchetypeID::OVERTURE, 4));
    EXPECT_EQ(GetMasteryMods(ArchetypeID::CRESCENDO, 0).FormatBonusSummary(), "None");
    EXPECT_EQ(GetMasteryMods(ArchetypeID::CRESCENDO, -2), MasteryMods{});
}

TEST(RogueMutations, DraftOffersWhatTheTowerLacks) {
    testing::SeededSource g(5);
    std::vector<AppliedMutation> applied;
    // Pulse gets types 0..7, which leaves it exactly two of the ten mutations, fewer than the
    // three slots.
    for (int64_t t = 0; t < 8; ++t) applied.push_back({"pulse", t});
    // Beam's type 8 must not block type 8 for pulse, since only the drafted tower's own mutations
    // are excluded.
    applied.push_back({"beam", 8});
    auto d = GenerateMutationDraft(g, "pulse", applied);
    // The draft is shuffled, so the two offers are compared as a set; an empty name marks the
    // unused third slot.
    std::set<int64_t> got = {d[0].Type, d[1].Type};
    EXPECT_EQ(got, (std::set<int64_t>{8, 9}));
    EXPECT_TRUE(d[2].Name.empty());
    // Pulse now owns all ten types, so even the first slot has nothing to offer.
    applied.push_back({"pulse", 8});
    applied.push_back({"pulse", 9});
    for (const auto& slot : GenerateMutationDraft(g, "pulse", applied)) EXPECT_TRUE(slot.Name.empty());
    auto fresh = GenerateMutationDraft(g, "beam", {});
    EXPECT_FALSE(fresh[2].Name.empty());
}

TEST(RogueUpgrades, PricesAndClampedLevels) {
    ASSERT_EQ(AllUpgrades().size(), 35u);
    struct Case {
        const char* id;
        int64_t level, cost;
    };
    // The level is the one already held, so each row prices the next purchase. The bonus_life rows
    // grow by 1.8 a level: 100, 180, 324. Its fourth row and the second ouroboros row are at the
    // maximum, where 0 means that nothing is left to buy, not that the level is free.
    const Case cases[] = {
        {"bonus_life", 0, 100},
        {"bonus_life", 1, 180},
        {"bonus_life", 2, 324},
        {"bonus_life", 3, 0},
        {"ground_fire_training", 1, 128},
        {"wider_draft", 1, 120},
        {"relic_library", 2, 101150},
        {"veteran_bonus", 4, 3200},
        {"emergency_shield", 1, 660},
        {"ouroboros", 0, 45000},
        {"ouroboros", 1, 0},
        {"shop_discount", 2, 259},
    };
    for (const auto& c : cases) EXPECT_EQ(UpgradeCost(*FindUpgrade(c.id), c.level), c.cost) << c.id << " " << c.level;

    // A stored level may lie outside the upgrade's range: 12 comes down to 3 and -4 goes up to 0,
    // while 2 is within range and passes through.
    std::unordered_map<std::string, int64_t> profile = {{"shop_discount", 12}, {"bonus_life", -4}, {"overclock", 2}};
    EXPECT_EQ(ClampedUpgradeLevel(&profile, "shop_discount"), 3);
    EXPECT_EQ(ClampedUpgradeLevel(&profile, "bonus_life"), 0);
    EXPECT_EQ(ClampedUpgradeLevel(&profile, "overclock"), 2);
    EXPECT_EQ(ClampedUpgradeLevel(&profile, "no_such_upgrade"), 0);
    EXPECT_EQ(ClampedUpgradeLevel(nullptr, "overclock"), 0);
}

TEST(RogueShards, Payouts) {
    struct Case {
        int64_t score, act;
        bool victory;
        int64_t bonus, ascension, want;
    };
    // Three rows share one run that pays 84. Two bonus levels make it 84 × 1.2 = 100.8, paid as
    // 101, so the fraction is not simply cut off; five ascension levels make it 84 × 1.5 = 126.
    const Case cases[] = {
        {0, 1, false, 0, 0, 15},     {1000, 0, false, 0, 0, 5},   {10000, 4, true, 0, 0, 84},
        {10000, 4, true, 2, 0, 101}, {10000, 4, true, 0, 5, 126}, {3000, 2, false, 3, 0, 30},
        {-5000, 0, false, 0, 0, 0},  // never a negative payout
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalculateShards(c.score, c.act, c.victory, c.bonus, c.ascension), c.want) << c.score << " " << c.act;
}

TEST(RogueNodeMods, RewardsAndTexts) {
    struct Contract {
        const char* id;
        int64_t act;
        NodeType type;
        int64_t reward;
    };
    // One-entry pools make the draw irrelevant: act 0 offers only the first two.
    testing::SeededSource g(1);
    // Repeating the picks lets different entries come up. A reward check guarded by an ID runs
    // only when that entry was drawn, because the later acts have larger pools.
    for (int i = 0; i < 50; ++i) {
        auto c = pickContract(g, 0, NodeType::COMBAT, ArchetypeID::OVERTURE);
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->ID == "overclocked_swarm" || c->ID == "hardened_shell");
        EXPECT_EQ(c->RewardCredits, c->ID == "overclocked_swarm" ? 35 : 40);
        auto b = pickContract(g, 3, NodeType::BOSS, ArchetypeID::OVERTURE);
        if (b->ID == "narrow_band") { EXPECT_EQ(b->RewardCredits, 228); }
        auto e = pickContract(g, 2, NodeType::ELITE, ArchetypeID::STACCATO);
        if (e->ID == "overclocked_swarm") { EXPECT_EQ(e->RewardCredits, 95); }
        auto a = pickAnomaly(g, 0, NodeType::COMBAT, ArchetypeID::STACCATO);
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->ID == "credit_siphon" || a->ID == "surge_pricing" || a->ID == "cooldown_debt") << a->ID;
    }
    // A shop node is refused by its type alone, whatever the act, and the result is empty.
    EXPECT_FALSE(pickContract(g, 1, NodeType::SHOP, ArchetypeID::OVERTURE));

    struct Directive {
        const char* id;
        int64_t act;
        double intensity;
        int64_t want;
    };
    // Act 9 lies beyond the map's acts 0..3 and still yields a bounded reward, while an unknown
    // directive pays 0.
    for (auto c : {Directive{"overload_gate", 3, 1.34, 116}, Directive{"bulwark_escort", 0, 1.0, 34},
                   Directive{"command_stack", 9, 0, 68}, Directive{"nope", 2, 1.2, 0}})
        EXPECT_EQ(EliteDirectiveRewardCredits(c.id, c.act, c.intensity), c.want) << c.id;
    for (int i = 0; i < 50; ++i) EXPECT_LE(pickEliteDirective(g, ArchetypeID::CACOPHONY, 3, 1).Intensity, 1.35);
    EXPECT_DOUBLE_EQ(pickEliteDirective(g, ArchetypeID::ADAGIO, 3, 1).Intensity, 1.34);

    struct Text {
        std::string got, want;
    };
    // The intensity becomes rounded display text: an EMP radius of 108.8 is shown as 109px. The
    // overclocked_swarm row passes 2 and reads +150%, so that bonus is capped. Unknown IDs get a
    // fallback sentence instead of an empty string.
    const Text texts[] = {
        {AnomalyDetail("credit_siphon", 0.1), "Each wave start taxes 10% of credits above 250."},
        {AnomalyDetail("surge_pricing", 0.3), "Towers cost +30% while enemies are active."},
        {AnomalyDetail("salvage_tariff", 0.5), "Sell refunds are 50% of normal; combat income +25%."},
        {AnomalyDetail("cooldown_debt", 0.2), "ARIA cooldowns +20%. Clear waves within 20s to refund 4s."},
        {AnomalyDetail("manual_override", 0.7), "One ARIA ability gains +70% power; others take +35% cooldown."},
        {AnomalyDetail("emp_lattice", 0.24), "3 EMP fields disable towers inside a 109px radius."},
        {AnomalyDetail("emp_lattice", 0.3), "4 EMP fields disable towers inside a 113px radius."},
        {AnomalyDetail("void", 0.3), "Unknown encounter anomaly."},
        {ContractDetail("narrow_band", 0, 0.11), "Tower range is reduced by 11%."},
        {ContractDetail("null_uplink", 0, 0.2), "ARIA cooldowns are +20% longer."},
        {ContractDetail("hardened_shell", 0, 0.3), "Enemies gain +30% health."},
        {ContractDetail("overclocked_swarm", 0, 2), "Enemies move +150% faster."},
        {ContractDetail("void", 0, 1), "Unknown contract."},
    };
    for (const auto& t : texts) EXPECT_EQ(t.got, t.want);
    // Taking 0.95 off a full refund would leave 0.05, but the multiplier does not go below 0.1.
    EXPECT_DOUBLE_EQ(SalvageTariffRefundMult("salvage_tariff", 0.95), 0.1);
    EXPECT_EQ(EMPLatticeHazardCount("emp_lattice", 0.36), 4);
}

TEST(RogueNodeMods, ManualOverrideSeedWrapsAround) {
    EXPECT_EQ(manualOverrideSeed(10, 2), 10 + 2 * 7919 + 334462);
    // The expected sum is built from unsigned values because signed overflow is undefined in C++.
    // Converted back it wraps to a negative number, INT64_MIN + 342380, and the seed function has
    // to match that.
    EXPECT_EQ(manualOverrideSeed(INT64_MAX, 1), int64_t(uint64_t(INT64_MAX) + 7919u + 334462u));
}

}  // namespace
}  // namespace hw::rogue

namespace hw::rogue {
namespace {

TEST(RogueNodeMods, EliteDirectiveWaves) {
    // Each wave is built identically, so a fresh call also serves as the unchanged reference in
    // later comparisons.
    auto waves = [](size_t n) {
        std::vector<data::WaveDef> w(n);
        for (size_t i = 0; i < n; ++i) w[i].Spawns = {{"fast", 4, 0.8, 1.0}, {"tank", 3, 1.5, 0.0}};
        return w;
    };
    // Here b is a wave's place in the node, from 0 for the first to 1 for the last: wave 2 of 10
    // has b = 2 / 9. The extra enemies join the existing fast group, so the wave still has two
    // groups.
    EliteDirectiveInstance pursuit{"pursuit_vector", 1.0};
    auto ten = waves(10);
    ReshapeEliteDirectiveWaves(ten, 0, &pursuit);
    EXPECT_EQ(ten[0], waves(1)[0]);  // b below 0.18 is never changed
    // Wave 2 (b = 0.222): the fast group scaled to 5, then 2 + 1 more, earlier and tighter.
    ASSERT_EQ(ten[2].Spawns.size(), 2u);
    EXPECT_EQ(ten[2].Spawns[0].Count, 5 + 3);
    EXPECT_DOUBLE_EQ(ten[2].Spawns[0].Delay, 0.34);
    EXPECT_DOUBLE_EQ(ten[2].Spawns[0].StartAt, 1.0);

    // A lone wave has no first-to-last span and counts as b = 0.5. Unlike the pursuit directive,
    // this one appends a group of its own, hence the third entry.
    EliteDirectiveInstance command{"command_stack", 1.0};
    auto one = waves(1);
    ReshapeEliteDirectiveWaves(one, 0, &command);
    ASSERT_EQ(one[0].Spawns.size(), 3u);
    EXPECT_EQ(one[0].Spawns[2].EnemyID, "mender");  // b = 0.5 is not above 0.5
    EXPECT_DOUBLE_EQ(one[0].Spawns[2].StartAt, 6.5);

    // The last of five waves has b = 1. Scaled counts go to the nearest whole number, so a small
    // factor can leave a small group unchanged, and the escort is added behind the existing
    // groups.
    EliteDirectiveInstance bulwark{"bulwark_escort", 1.2};
    auto late = waves(5);
    ReshapeEliteDirectiveWaves(late, 3, &bulwark);
    EXPECT_EQ(late[4].Spawns[1].Count, 3);  // tank 3 × 1.1 = 3.3 stays 3
    EXPECT_EQ(late[4].Spawns.back().EnemyID, "bulwark");
    auto untouched = waves(4);
    ReshapeEliteDirectiveWaves(untouched, 2, nullptr);
    EXPECT_EQ(untouched, waves(4));
}

TEST(RogueNodeMods, ManualOverrideEmpowersOneAbility) {
    testing::InstallSeededSource();
    // This copies the abilities, so the changes made below don't reach the archetype table.
    auto kit = GetArchetype(ArchetypeID::ADAGIO).Abilities;  // slot 0 is the Reprise
    int64_t slot = ManualOverrideAbilityIndex(kit, 1234, 17);
    ASSERT_GE(slot, 1);
    // The choice depends only on its inputs: asking again with the same numbers must name the same
    // slot, or a description and the applied effect could disagree.
    EXPECT_EQ(ManualOverrideAbilityIndex(kit, 1234, 17), slot);
    auto before = kit;
    auto [got, name] = ApplyManualOverride(kit, 1234, 17, "manual_override", 0.7);
    EXPECT_EQ(got, slot);
    EXPECT_EQ(name, before[size_t(slot)].Name);
    // The Reprise is neither chosen nor given the longer cooldown that the other abilities pay.
    EXPECT_EQ(kit[0], before[0]);
    for (size_t i = 1; i < 4; ++i) {
        if (int64_t(i) == slot) {
            // At intensity 0.7 the chosen ability's cooldown factor is 1 - 0.7 / 4 = 0.825, and
            // the others get 1 + 0.7 / 2 = 1.35.
            EXPECT_DOUBLE_EQ(kit[i].Cooldown, before[i].Cooldown * 0.825);
            if (before[i].SlowAmount > 0) { EXPECT_LE(kit[i].SlowAmount, 0.95); }
            EXPECT_NE(kit[i].Description, before[i].Description);
        } else {
            EXPECT_DOUBLE_EQ(kit[i].Cooldown, before[i].Cooldown * 1.35);
        }
    }
    // Unlimited scaling would give 0.85 × 1.7 = 1.445, more than a full stop, so the slow is held
    // at 0.95.
    RogueARIAAbility slow{.Type = 2, .SlowAmount = 0.85};
    scaleARIAAbilityPower(slow, 1.7);
    EXPECT_DOUBLE_EQ(slow.SlowAmount, 0.95);
    // Neither a Type 4 nor a Type 0 ability can be chosen, so no candidate remains and the slot is
    // -1.
    std::array<RogueARIAAbility, 2> reprises{RogueARIAAbility{.Type = 4}, RogueARIAAbility{.Type = 0}};
    EXPECT_EQ(ApplyManualOverride(reprises, 1, 2, "manual_override", 1).first, -1);
}

TEST(RogueNodeMods, EMPFieldsSitOnInnerSegments) {
    testing::SeededSource g(3);
    data::LevelDef level;
    level.Paths.push_back({{{400, 200}, {800, 200}, {800, 600}, {1200, 600}}});  // one inner segment
    ApplyEMPLatticeHazards(&level, "emp_lattice", &g, 0.3);
    ASSERT_EQ(level.Hazards.size(), 4u);
    for (const auto& h : level.Hazards) {
        EXPECT_DOUBLE_EQ(h.Radius, 113);
        // The inner segment runs from (800, 200) to (800, 600), with its middle at (800, 400).
        // Each field may stray from there by up to 45% of its radius, about 51 pixels on each
        // axis, and all four share the segment.
        EXPECT_NEAR(h.X, 800, 113 * 0.45);
        EXPECT_NEAR(h.Y, 400, 113 * 0.45);
    }
    data::LevelDef bare;
    // Three points make only a first and a last segment, so there is no inner one; the fields then
    // go to fallback positions, the first around x = 1100.
    bare.Paths.push_back({{{0, 0}, {10, 10}, {20, 20}}});
    ApplyEMPLatticeHazards(&bare, "emp_lattice", &g, 0.24);
    ASSERT_EQ(bare.Hazards.size(), 3u);
    EXPECT_NEAR(bare.Hazards[0].X, 1100, 108.8 * 0.45);
    // A null level must be tolerated; returning without a crash is the whole check.
    ApplyEMPLatticeHazards(nullptr, "emp_lattice", &g, 0.24);
}

}  // namespace
}  // namespace hw::rogue
