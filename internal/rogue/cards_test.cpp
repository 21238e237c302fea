/*
 * Pins the card catalogue to exact numbers and checks the rules built on it: lookup by ID,
 * merging, icons, folding a deck into modifiers, rarity rolls and drafts. AllCards and FindCard
 * are the common ground, and the first test requires both to lead to the same records. Several
 * tests fix totals over the whole catalogue, so changing one card can break more than one of them.
 * Where chance is involved, a test feeds its own source: a tape of known words when the result or
 * the number of draws matters, a seeded generator when only general rules are checked.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

#include "internal/data/random_source.hpp"
#include "internal/rogue/cards.hpp"
#include "internal/rogue/test_source.hpp"

namespace hw::rogue {
namespace {

// Adding, removing or retagging a card means updating the totals here, and they check one another:
// five archetypes of 40 make 200, and so do the rarities, 60 + 50 + 45 + 25 + 20. The expanded
// sets tested further down supply 5 * 32 = 160 of these cards, which leaves 8 more for each
// archetype.
TEST(RogueCards, CatalogueShape) {
    auto all = AllCards();
    ASSERT_EQ(all.size(), 200u);
    // Both arrays are indexed by the enum's number, so those numbers must stay within 0 to 4.
    // Rarities count up from COMMON to ARTIFACT, so the first total below is for COMMON cards and
    // the last for ARTIFACT ones.
    std::array<int, 5> rarities{}, perArchetype{};
    std::map<std::string_view, int> tags;
    std::set<std::string_view> names;
    for (const RogueCard& c : all) {
        rarities[size_t(c.Rarity)]++;
        perArchetype[size_t(c.Archetype)]++;
        for (auto t : c.Tags) tags[t]++;
        // insert reports false in second when the name is already in the set, so a repeated
        // display name fails here even if the two IDs differ.
        EXPECT_TRUE(names.insert(c.Name).second) << c.Name;
        // Compares addresses, not contents: the lookup must return the very record the list holds.
        // The loop has to take c by reference for this, because a copy would have an address of
        // its own.
        EXPECT_EQ(FindCard(c.ID), &c);
        // Comparing two booleans checks both directions: an ID containing _artifact_ needs
        // ARTIFACT rarity, and an ARTIFACT card needs that piece in its ID.
        EXPECT_EQ(c.ID.find("_artifact_") != std::string_view::npos, c.Rarity == CardRarity::ARTIFACT) << c.ID;
        // The air tag and this field must come together on a card. That is why the tag total for
        // air and the field total for GroundFireMinMult are both 17 below.
        EXPECT_EQ(c.Mods.GroundFireMinMult > 0, c.HasTag("air")) << c.ID;
        EXPECT_FALSE(c.Description.empty()) << c.ID;
    }
    // The extra parentheses around the expected array are needed: the preprocessor would otherwise
    // split the macro argument at the commas inside the angle brackets and braces.
    EXPECT_EQ(rarities, (std::array<int, 5>{60, 50, 45, 25, 20}));
    EXPECT_EQ(perArchetype, (std::array<int, 5>{40, 40, 40, 40, 40}));
    // The size is checked before the lookups below because operator[] on a map adds a missing key
    // with count 0, which would change the number of tags.
    EXPECT_EQ(tags.size(), 57u);
    EXPECT_EQ(tags["damage"], 44);
    EXPECT_EQ(tags["air"], 17);
    EXPECT_EQ(tags["first-hit"], 5);
    EXPECT_EQ(FindCard("ov_signal_zizidu")->Tags.size(), 2u);

    // How many cards set each effect field, and how many fields a card sets.
    std::map<std::string, int> fields;
    // Indexed by how many fields a card sets, 0 to 3. Allowing a fourth field on a card means
    // enlarging this array as well as raising the upper limit asserted in the loop.
    std::array<int, 4> perCard{};
    for (const RogueCard& c : all) {
        const RelicMods& m = c.Mods;
        int n = 0;
        // Counts a field for the whole catalogue and for the current card at once. A card stores 0
        // or false for an effect it does not have, multipliers included, so a multiplier that is
        // not set reads 0 here and not 1. A new effect field needs its own call below, or it is
        // missed by both tallies.
        auto count = [&](const char* name, bool set) {
            if (set) fields[name]++, n++;
        };
        count("DamageMult", m.DamageMult != 0);
        count("RangeMult", m.RangeMult != 0);
        count("FireRateMult", m.FireRateMult != 0);
        count("CurrencyMult", m.CurrencyMult != 0);
        count("CostMult", m.CostMult != 0);
        count("BossWeakness", m.BossWeakness != 0);
        count("GroundFireMinMult", m.GroundFireMinMult != 0);
        count("EchoOnKillChance", m.EchoOnKillChance != 0);
        count("RecursiveCascadeInterval", m.RecursiveCascadeInterval != 0);
        count("RecursiveCascadePercent", m.RecursiveCascadePercent != 0);
        count("ExecuteThreshold", m.ExecuteThreshold != 0);
        count("ExecuteBonusMult", m.ExecuteBonusMult != 0);
        count("DimensionalLockEnabled", m.DimensionalLockEnabled);
        count("BonusCurrency", m.BonusCurrency != 0);
        count("BonusPierce", m.BonusPierce != 0);
        count("BonusChain", m.BonusChain != 0);
        count("CritOnFirst", m.CritOnFirst != 0);
        count("MirrorShot", m.MirrorShot != 0);
        count("ShieldOnWaveStart", m.ShieldOnWaveStart != 0);
        count("QuicksilverArrayEnabled", m.QuicksilverArrayEnabled);
        count("ArmorShredOnFirstHit", m.ArmorShredOnFirstHit);
        count("SlowBonusDamage", m.SlowBonusDamage != 0);
        count("MomentumPerKill", m.MomentumPerKill != 0);
        count("RandomMutationInterval", m.RandomMutationInterval != 0);
        count("MomentumPerWave", m.MomentumPerWave != 0);
        count("CritCascadeChance", m.CritCascadeChance != 0);
        count("CryoLockDamageMult", m.CryoLockDamageMult != 0);
        count("StasisFreezeInterval", m.StasisFreezeInterval != 0);
        count("GrandFinaleEnabled", m.GrandFinaleEnabled);
        count("WaveOpenerFireRateBonus", m.WaveOpenerFireRateBonus != 0);
        count("ExtraProjectileInterval", m.ExtraProjectileInterval != 0);
        count("AlphaStrikeInterval", m.AlphaStrikeInterval != 0);
        count("SupernovaKillThreshold", m.SupernovaKillThreshold != 0);
        count("SlowTetherEnabled", m.SlowTetherEnabled);
        count("WildDiceEnabled", m.WildDiceEnabled);
        count("OmegaProtocolEnabled", m.OmegaProtocolEnabled);
        count("AriaRefreshEveryNWaves", m.AriaRefreshEveryNWaves != 0);
        count("TowerCostRefund", m.TowerCostRefund != 0);
        count("WaveClearFireRateBonus", m.WaveClearFireRateBonus != 0);
        count("EliteMarkOnKill", m.EliteMarkOnKill);
        count("FirstShotAlwaysCrit", m.FirstShotAlwaysCrit);
        count("CacophonyDrive", m.CacophonyDrive);
        count("ComboStackBonus", m.ComboStackBonus != 0);
        count("EliteKillRageDuration", m.EliteKillRageDuration != 0);
        count("PoisonOnSlow", m.PoisonOnSlow);
        count("ApexPredatorEnabled", m.ApexPredatorEnabled);
        // These two are ASSERTs so that the test stops before n is used as an index: with n at 4
        // the increment below would write past the end of perCard.
        ASSERT_GE(n, 1) << c.ID;
        ASSERT_LE(n, 3) << c.ID;
        perCard[size_t(n)]++;
        // The threshold and its bonus are set together or not at all, and so are the interval and
        // percentage of the cascade on the next line. Their totals below match for that reason, 5
        // with 5 and 10 with 10.
        EXPECT_EQ(m.ExecuteThreshold != 0, m.ExecuteBonusMult != 0) << c.ID;
        EXPECT_EQ(m.RecursiveCascadeInterval != 0, m.RecursiveCascadePercent != 0) << c.ID;
    }
    // These buckets cover all 200 cards: 128 + 61 + 11. They also give the number of settings, 128
    // * 1 + 61 * 2 + 11 * 3 = 283, which is the sum of the field totals listed next, so a card
    // gaining or losing an effect changes both expectations.
    EXPECT_EQ(perCard, (std::array<int, 4>{0, 128, 61, 11}));
    // The order of the entries does not matter, since a map sorts its keys. A field that no card
    // sets never gets a key in the counted map, so dropping the last card with some effect shows
    // up as a missing entry and not as a zero.
    const std::map<std::string, int> want = {
        {"DamageMult", 11}, {"RangeMult", 10}, {"FireRateMult", 8}, {"CurrencyMult", 12}, {"CostMult", 7},
        {"BonusCurrency", 9}, {"ShieldOnWaveStart", 6}, {"BonusPierce", 7}, {"BonusChain", 7},
        {"AriaRefreshEveryNWaves", 3}, {"SupernovaKillThreshold", 4}, {"RecursiveCascadeInterval", 10},
        {"CritOnFirst", 7}, {"TowerCostRefund", 3}, {"BossWeakness", 14}, {"MirrorShot", 8}, {"MomentumPerWave", 5},
        {"ExecuteThreshold", 5}, {"SlowBonusDamage", 6}, {"EchoOnKillChance", 10}, {"GroundFireMinMult", 17},
        {"ComboStackBonus", 2}, {"WaveOpenerFireRateBonus", 4}, {"CritCascadeChance", 5}, {"MomentumPerKill", 6},
        {"WaveClearFireRateBonus", 3}, {"RecursiveCascadePercent", 10}, {"ExecuteBonusMult", 5},
        {"CryoLockDamageMult", 5}, {"ExtraProjectileInterval", 4}, {"StasisFreezeInterval", 5},
        {"AlphaStrikeInterval", 4}, {"RandomMutationInterval", 6}, {"EliteKillRageDuration", 2}, {"PoisonOnSlow", 2},
        {"ArmorShredOnFirstHit", 7}, {"EliteMarkOnKill", 3}, {"SlowTetherEnabled", 4}, {"FirstShotAlwaysCrit", 3},
        {"WildDiceEnabled", 4}, {"CacophonyDrive", 3}, {"OmegaProtocolEnabled", 4}, {"GrandFinaleEnabled", 5},
        {"ApexPredatorEnabled", 2}, {"QuicksilverArrayEnabled", 7}, {"DimensionalLockEnabled", 9},
    };
    EXPECT_EQ(fields, want);
    EXPECT_EQ(FindCard("nope"), nullptr);
}

// The distinct values each numeric effect field takes over the whole catalogue.
TEST(RogueCards, EffectFieldValues) {
    using Get = double (*)(const RelicMods&);
    // One row ties a field's name, used in failure messages, to a function that reads the field
    // and to the set of values expected for it.
    struct Row {
        const char* name;
        Get get;
        std::set<double> values;
    };
// Expands to the first two members of a Row, the field's name as text and a lambda reading it. The
// lambda captures nothing, so it converts to the plain function pointer Get. The cast to double
// lets whole-number and fractional fields share one table.
#define HW_FIELD(f) #f, [](const RelicMods& m) { return double(m.f); }
    // Values are compared exactly, with no tolerance, so a card must hold the same double that the
    // literal here produces. A value arrived at by arithmetic could miss: 0.1 + 0.2 is not equal
    // to 0.3. On/off effects have no row, as their only nonzero value would be 1.
    const Row rows[] = {
        {HW_FIELD(DamageMult), {1.03, 1.04, 1.05, 1.06, 1.08, 1.1}},
        {HW_FIELD(RangeMult), {1.03, 1.04, 1.06, 1.07, 1.08, 1.12}},
        {HW_FIELD(FireRateMult), {1.04, 1.05, 1.06, 1.08}},
        {HW_FIELD(CurrencyMult), {1.03, 1.04, 1.05, 1.06, 1.15, 1.18, 1.25, 1.3, 1.6}},
        {HW_FIELD(CostMult), {0.65, 0.8, 0.95, 0.96}},
        {HW_FIELD(BonusCurrency), {10, 12, 14, 16, 18, 28, 35, 80}},
        {HW_FIELD(ShieldOnWaveStart), {1, 2, 3}},
        {HW_FIELD(BonusPierce), {1, 2, 3, 5}},
        {HW_FIELD(BonusChain), {1, 2}},
        {HW_FIELD(AriaRefreshEveryNWaves), {2, 3, 4}},
        {HW_FIELD(SupernovaKillThreshold), {90, 160, 260, 350}},
        {HW_FIELD(RecursiveCascadeInterval), {14, 16, 18, 22, 30, 32, 35, 38, 40, 46}},
        {HW_FIELD(CritOnFirst), {0.04, 0.05, 0.06, 0.07, 0.1, 0.12, 0.15}},
        {HW_FIELD(TowerCostRefund), {0.1, 0.15, 0.25}},
        {HW_FIELD(BossWeakness), {0.06, 0.08, 0.1, 0.12, 0.14, 0.18, 0.2, 0.22, 0.25, 0.35}},
        {HW_FIELD(MirrorShot), {0.05, 0.08, 0.12, 0.15, 0.2, 0.3}},
        {HW_FIELD(MomentumPerWave), {0.015, 0.02, 0.03, 0.04, 0.05}},
        {HW_FIELD(ExecuteThreshold), {0.12, 0.2, 0.22, 0.28, 0.4}},
        {HW_FIELD(SlowBonusDamage), {0.06, 0.08, 0.12, 0.16, 0.25}},
        {HW_FIELD(EchoOnKillChance), {0.05, 0.06, 0.08, 0.12, 0.14, 0.16, 0.22, 0.35}},
        {HW_FIELD(GroundFireMinMult), {0.7, 0.72, 0.75, 0.8, 0.85, 0.86, 0.88, 0.9, 0.92, 1.0}},
        {HW_FIELD(ComboStackBonus), {0.015, 0.025}},
        {HW_FIELD(WaveOpenerFireRateBonus), {0.12, 0.2, 0.35, 0.7}},
        {HW_FIELD(CritCascadeChance), {0.1, 0.18, 0.25, 0.45}},
        {HW_FIELD(MomentumPerKill), {0.001, 0.002, 0.0025, 0.0045, 0.008, 0.012}},
        {HW_FIELD(WaveClearFireRateBonus), {0.04, 0.05, 0.08}},
        {HW_FIELD(RecursiveCascadePercent), {0.11, 0.13, 0.14, 0.15, 0.2, 0.22}},
        {HW_FIELD(ExecuteBonusMult), {1.2, 1.35, 1.45, 1.55, 2.0}},
        {HW_FIELD(CryoLockDamageMult), {1.15, 1.25, 1.35, 1.55, 2.0}},
        {HW_FIELD(ExtraProjectileInterval), {2.0, 8.0, 9.0, 13.0}},
        {HW_FIELD(StasisFreezeInterval), {5.0, 9.0, 14.0, 18.0, 24.0}},
        {HW_FIELD(AlphaStrikeInterval), {3.5, 5.0, 7.0, 8.0}},
        {HW_FIELD(RandomMutationInterval), {10.0, 18.0, 24.0, 28.0, 36.0, 45.0}},
        {HW_FIELD(EliteKillRageDuration), {7.0, 10.0}},
    };
#undef HW_FIELD
    auto all = AllCards();
    for (const Row& r : rows) {
        // A set drops repeats, so this checks which values occur and not how often. DamageMult,
        // for instance, is set on 11 cards but takes only 6 different values; the test above holds
        // the number of cards.
        std::set<double> got;
        // Zero means the card does not set the field, so it is left out; otherwise nearly all rows
        // would need a 0 among their values.
        for (const RogueCard& c : all)
            if (double v = r.get(c.Mods); v != 0) got.insert(v);
        EXPECT_EQ(got, r.values) << r.name;
    }
}

// Each archetype's expanded set is 32 new records of its own, 8 COMMON,
// 8 UNCOMMON, 7 RARE, 5 LEGENDARY and 4 ARTIFACT in that order; the
// catalogue finds each of them.
TEST(RogueCards, ExpandedSets) {
    using fn = std::vector<RogueCard> (*)();
    // Pairs each builder function with the ID prefix its cards must carry. The prefix also names
    // the failing set in the test output through the trace in the loop.
    const std::pair<fn, std::string_view> sets[] = {{expandedOvertureCards, "ov_"}, {expandedAdagioCards, "ad_"},
                                                    {expandedStaccatoCards, "st_"}, {expandedCrescendoCards, "cr_"},
                                                    {expandedCacophonyCards, "ca_"}};
    for (const auto& [make, prefix] : sets) {
        SCOPED_TRACE(prefix);
        // The builder returns its vector by value, so this list is held separately from the
        // catalogue and its cards have addresses of their own for as long as the loop body runs.
        const std::vector<RogueCard> list = make();
        ASSERT_EQ(list.size(), 32u);
        std::vector<int64_t> rarities;
        for (const RogueCard& c : list) {
            EXPECT_TRUE(c.ID.starts_with(prefix)) << c.ID;
            // Stops the test when the catalogue lacks the card, because the lookup is dereferenced
            // two lines further on to compare names.
            ASSERT_NE(FindCard(c.ID), nullptr) << c.ID;
            EXPECT_NE(FindCard(c.ID), &c) << "a new record";
            EXPECT_EQ(FindCard(c.ID)->Name, c.Name);
            rarities.push_back(int64_t(c.Rarity));
        }
        // Spells out the expected sequence as rarity numbers: eight 0s, eight 1s, seven 2s, five
        // 3s and four 4s, 32 in all. Comparing whole vectors checks the order as well as the
        // counts, so swapping two cards of different rarity within a set fails.
        std::vector<int64_t> want;
        for (auto [r, n] : {std::pair{0, 8}, {1, 8}, {2, 7}, {3, 5}, {4, 4}}) want.insert(want.end(), size_t(n), r);
        EXPECT_EQ(rarities, want);
    }
}

// The table maps an ID to a pointer and does not copy the card, which the address checks at the
// end rely on. Cards given to mergeCardList must therefore outlive the table, as these locals do.
TEST(RogueCards, MergeSkipsAbsentAndBlankAndReplacesTheSameID) {
    // blank keeps its default, empty ID, and that alone makes the merge pass over it.
    RogueCard a, b, blank, a2;
    a.ID = "x_one", b.ID = "x_two", a2.ID = "x_one", a2.Name = "Second";
    CardTable t;
    // The null and the blank entry sit between two good ones, so the test also shows that skipping
    // goes on to the rest of the list: b, the last entry, must still arrive.
    const RogueCard* first[] = {&a, nullptr, &blank, &b};
    mergeCardList(t, first);
    EXPECT_EQ(t.size(), 2u);
    EXPECT_FALSE(t.contains(""));
    // A second merge adds to the table and does not start it afresh. x_one now points to a2
    // because the later list wins, x_two keeps pointing to b, and the size stays at 2.
    const RogueCard* second[] = {&a2};
    mergeCardList(t, second);
    EXPECT_EQ(t.size(), 2u);
    EXPECT_EQ(t.at("x_one"), &a2);
    EXPECT_EQ(t.at("x_two"), &b);
}

// An icon is fixed by its card, so a changed seed, variant or phase would give a known card a
// different picture. The table holds the full result for each card to catch that.
TEST(RogueCards, IconOfEveryCard) {
    struct Case {
        const char* id;
        const char* motif;
        int64_t seed, variant, phase;
    };
    // Rows are looked up by ID, so their order is free; they are grouped by archetype only for
    // reading. In this table variants lie within 0 to 12, phases within 0 to 10, and seeds are
    // positive and below 2^31.
    const Case cases[] = {
        {"ov_opening_downbeat", "tempo", 1801516123, 7, 9},
        {"ov_pressure_chain", "execute", 725017727, 0, 10},
        {"ov_signal_zizidu", "damage", 1119607756, 10, 5},
        {"ov_aerial_downbeat", "air", 1598320559, 9, 1},
        {"ov_marked_finale", "execute", 903227692, 5, 6},
        {"ov_encore_ammo", "chain", 904436147, 4, 2},
        {"ov_elite_hunt", "boss", 804416553, 8, 4},
        {"ov_curtain_call", "execute", 1503970521, 9, 0},
        {"ov_redline_pulse", "tempo", 568289919, 6, 10},
        {"ov_first_chair", "crit", 1368181638, 2, 5},
        {"ov_zizidu_bonus", "economy", 378376119, 12, 8},
        {"ov_rush_order", "economy", 1094092479, 12, 9},
        {"ov_bright_target", "boss", 1065629538, 6, 4},
        {"ov_shrapnel_cue", "execute", 839267395, 9, 4},
        {"ov_low_cut", "execute", 2025051355, 11, 4},
        {"ov_afterburner", "tempo", 1966612942, 12, 4},
        {"ov_combo_conductor", "execute", 1062046134, 6, 4},
        {"ov_flashpoint", "tempo", 86730312, 4, 9},
        {"ov_orbital_cue", "projectile", 275624909, 11, 8},
        {"ov_bounty_mark", "execute", 556707087, 2, 8},
        {"ov_spotlight_tax", "boss", 758524696, 8, 3},
        {"ov_echo_splinter", "execute", 1575559971, 10, 9},
        {"ov_hard_target", "boss", 72113967, 11, 0},
        {"ov_air_supremacy", "air", 77116788, 11, 1},
        {"ov_overkill_loop", "execute", 1723211071, 3, 10},
        {"ov_decisive_cut", "execute", 1729199805, 3, 8},
        {"ov_chain_reaction", "chain", 922151929, 4, 6},
        {"ov_blitz_surge", "tempo", 1448681096, 6, 8},
        {"ov_war_room", "boss", 1454029384, 12, 2},
        {"ov_detonation_grid", "damage", 1864619068, 4, 10},
        {"ov_finale_engine", "projectile", 1868069272, 1, 1},
        {"ov_zero_hour_plus", "tempo", 671508374, 10, 7},
        {"ov_marked_for_collapse", "boss", 971680454, 4, 1},
        {"ov_cascade_protocol", "execute", 1333650457, 6, 7},
        {"ov_quicksilver_barrage", "projectile", 1480123113, 3, 5},
        {"ov_apex_contract", "execute", 303458763, 2, 3},
        {"ov_artifact_red_carpet", "damage", 1459832096, 10, 8},
        {"ov_artifact_global_crescendo", "execute", 613688199, 0, 1},
        {"ov_artifact_execution_broadcast", "execute", 1965053785, 12, 1},
        {"ov_artifact_total_war", "boss", 2008978314, 10, 10},
        {"ad_cold_front", "control", 1521067224, 7, 10},
        {"ad_frostbite_logic", "control", 1895462463, 1, 0},
        {"ad_crosswind", "air", 597111054, 1, 3},
        {"ad_anchor_field", "control", 505393662, 7, 0},
        {"ad_loop_tax", "control", 152554074, 6, 8},
        {"ad_tether_notes", "chain", 8209754, 12, 4},
        {"ad_absolute_zero", "control", 542323368, 12, 3},
        {"ad_still_water", "control", 820231142, 6, 4},
        {"ad_deep_chill", "control", 1039458561, 6, 8},
        {"ad_permafrost_line", "control", 1210578950, 7, 7},
        {"ad_coolant_reserve", "control", 1808418957, 12, 3},
        {"ad_snowblind", "control", 1282070848, 1, 1},
        {"ad_slow_income", "control", 1157392511, 6, 8},
        {"ad_glacial_focus", "control", 1176911498, 2, 1},
        {"ad_air_shear", "air", 1476177450, 6, 3},
        {"ad_thaw_tax", "execute", 143529250, 3, 1},
        {"ad_black_ice", "control", 1918482445, 8, 10},
        {"ad_cryogenic_debt", "control", 1615476059, 11, 7},
        {"ad_gate_interest", "control", 1831828410, 8, 4},
        {"ad_tundra_chain", "chain", 779203086, 4, 2},
        {"ad_rooted_payload", "chain", 1741622844, 4, 2},
        {"ad_stasis_meter", "control", 648924245, 0, 2},
        {"ad_frozen_airspace", "air", 623522327, 9, 7},
        {"ad_denial_matrix", "control", 1007967475, 9, 9},
        {"ad_whiteout", "control", 1861009355, 2, 7},
        {"ad_absolute_tax", "control", 1624175567, 2, 9},
        {"ad_shatter_network", "freeze", 2139335628, 9, 4},
        {"ad_loop_lock", "projectile", 1852151670, 8, 5},
        {"ad_regen_denial", "control", 42497449, 4, 4},
        {"ad_frost_bounty", "boss", 2070931318, 3, 10},
        {"ad_stillness_engine", "chain", 1940757448, 4, 7},
        {"ad_permanent_winter", "freeze", 1780886052, 1, 1},
        {"ad_thaw_cascade", "freeze", 1003354355, 6, 1},
        {"ad_icebreaker_protocol", "control", 2058007930, 5, 3},
        {"ad_glacier_lens", "control", 257876400, 2, 10},
        {"ad_null_temperature", "control", 619777924, 10, 4},
        {"ad_artifact_event_horizon", "freeze", 357452909, 10, 0},
        {"ad_artifact_still_world", "chain", 131865132, 6, 4},
        {"ad_artifact_frozen_sky", "air", 1232267659, 11, 4},
        {"ad_artifact_entropy_lock", "freeze", 2144694602, 11, 3},
        {"st_clean_entry", "crit", 375091962, 4, 0},
        {"st_reload_window", "tempo", 1428079244, 10, 3},
        {"st_lead_solution", "air", 1023471180, 3, 0},
        {"st_piercing_beat", "projectile", 2037550518, 12, 2},
        {"st_triplet_mark", "boss", 306456794, 12, 4},
        {"st_alpha_meter", "tempo", 610066516, 0, 4},
        {"st_perfect_measure", "crit", 1467970954, 4, 0},
        {"st_critical_cascade", "crit", 425867118, 0, 9},
        {"st_snap_sight", "crit", 1189766714, 1, 8},
        {"st_quickstep", "tempo", 1365063099, 8, 0},
        {"st_line_read", "crit", 306110137, 8, 10},
        {"st_target_note", "boss", 1049965408, 4, 1},
        {"st_micro_reload", "projectile", 1618175276, 5, 5},
        {"st_ricochet_cue", "chain", 44957705, 5, 7},
        {"st_low_profile", "economy", 294857280, 7, 5},
        {"st_air_geometry", "air", 98180183, 0, 1},
        {"st_double_tap", "crit", 620184323, 9, 5},
        {"st_sync_window", "tempo", 22080280, 7, 1},
        {"st_needle_path", "crit", 1905081887, 9, 0},
        {"st_priority_lock", "boss", 1409308056, 9, 0},
        {"st_clean_chain", "crit", 584741867, 6, 2},
        {"st_air_solution_plus", "air", 189217671, 2, 2},
        {"st_tempo_bank", "economy", 427620510, 11, 8},
        {"st_mark_splitter", "boss", 128225441, 3, 9},
        {"st_metronome_core", "tempo", 1976411888, 1, 3},
        {"st_parallel_sightline", "crit", 265826125, 1, 8},
        {"st_crit_lattice", "crit", 1031429275, 3, 3},
        {"st_execution_angle", "execute", 591207110, 12, 2},
        {"st_full_pierce", "projectile", 1482861792, 8, 0},
        {"st_target_package", "boss", 2121382760, 10, 5},
        {"st_burst_grid", "projectile", 619032583, 1, 4},
        {"st_perfect_loop", "crit", 500495910, 2, 6},
        {"st_quicksilver_timing", "projectile", 1443035131, 5, 1},
        {"st_global_sync", "tempo", 1372074585, 2, 3},
        {"st_alpha_lock", "tempo", 488626334, 6, 8},
        {"st_apex_countdown", "crit", 731316346, 12, 6},
        {"st_artifact_deadeye_kernel", "crit", 228635570, 9, 10},
        {"st_artifact_bullet_time", "projectile", 907484651, 6, 5},
        {"st_artifact_geometry_break", "air", 958741217, 5, 8},
        {"st_artifact_time_signature", "crit", 1993056017, 0, 1},
        {"cr_warmup", "scaling", 2042906430, 9, 10},
        {"cr_sustain", "economy", 1070477539, 4, 7},
        {"cr_lift_harmonics", "air", 1025863278, 6, 2},
        {"cr_resonance_bank", "economy", 1100222775, 3, 0},
        {"cr_dynamics_study", "execute", 1677209008, 5, 10},
        {"cr_wave_decay", "scaling", 592321978, 11, 7},
        {"cr_tipping_point", "execute", 1832795242, 10, 3},
        {"cr_long_arc", "scaling", 1146407015, 1, 1},
        {"cr_small_return", "economy", 276680622, 8, 6},
        {"cr_basis_vector", "range", 65895734, 2, 0},
        {"cr_wave_memory", "scaling", 1988056275, 5, 2},
        {"cr_growth_spur", "execute", 1892477704, 3, 6},
        {"cr_interest_floor", "economy", 981324747, 9, 2},
        {"cr_long_sight", "control", 636112622, 11, 5},
        {"cr_sky_reserve", "air", 1959858584, 6, 6},
        {"cr_safe_compound", "economy", 544490663, 10, 5},
        {"cr_compound_interest", "economy", 356381016, 1, 5},
        {"cr_snowball_seed", "execute", 1380663946, 9, 6},
        {"cr_wave_reservoir", "scaling", 1930517219, 5, 1},
        {"cr_expanding_radius", "range", 1691468207, 4, 10},
        {"cr_refresh_cycle", "scaling", 1547651838, 11, 0},
        {"cr_capital_injection", "economy", 1987792238, 9, 5},
        {"cr_sky_dividend", "air", 1263537947, 10, 4},
        {"cr_deferred_power", "scaling", 184859179, 0, 8},
        {"cr_market_breakout", "economy", 1380978582, 0, 5},
        {"cr_runaway_growth", "execute", 1691426969, 2, 1},
        {"cr_wave_monopoly", "scaling", 1536278899, 1, 2},
        {"cr_threshold_event", "execute", 1893327162, 2, 3},
        {"cr_synthesis_lattice", "wave", 9057033, 9, 0},
        {"cr_inflationary_chain", "chain", 1938977156, 10, 7},
        {"cr_long_game_boss", "boss", 171812763, 5, 6},
        {"cr_compounding_singularity", "execute", 445743289, 3, 2},
        {"cr_growth_floor", "scaling", 486341010, 12, 3},
        {"cr_aria_compounder", "wave", 2008594404, 12, 9},
        {"cr_supercritical_mass", "execute", 1096776111, 0, 0},
        {"cr_recursive_investment", "scaling", 1808416328, 8, 1},
        {"cr_artifact_infinite_curve", "execute", 1776725635, 1, 4},
        {"cr_artifact_singularity_market", "economy", 2078639915, 7, 1},
        {"cr_artifact_apex_curve", "execute", 1194445541, 4, 5},
        {"cr_artifact_omega_growth", "projectile", 1636353472, 0, 4},
        {"ca_static_buffer", "shield", 1481442052, 10, 0},
        {"ca_lucky_noise", "execute", 1833891538, 1, 10},
        {"ca_scramble_altitude", "air", 559760097, 2, 3},
        {"ca_loaded_dice", "projectile", 525023440, 7, 4},
        {"ca_controlled_accident", "economy", 1206761399, 9, 1},
        {"ca_random_shift", "tempo", 734531273, 2, 2},
        {"ca_wild_surge", "volatile", 296501294, 6, 5},
        {"ca_probability_well", "volatile", 325169899, 5, 0},
        {"ca_coin_flip", "execute", 331836728, 5, 10},
        {"ca_static_discount", "economy", 1083340473, 10, 6},
        {"ca_jitter_core", "tempo", 1530826279, 11, 1},
        {"ca_glitch_refund", "economy", 1855213141, 12, 4},
        {"ca_noise_shield", "shield", 2134279759, 2, 10},
        {"ca_random_bounty", "economy", 93689944, 2, 9},
        {"ca_chaos_air", "air", 1160500562, 10, 7},
        {"ca_errant_spark", "projectile", 1198272243, 1, 3},
        {"ca_loaded_reflex", "projectile", 557634125, 8, 10},
        {"ca_scramble_window", "tempo", 1483464721, 12, 9},
        {"ca_volatile_interest", "economy", 1988294848, 12, 9},
        {"ca_misfire_safety", "shield", 635017635, 9, 10},
        {"ca_fractal_noise", "projectile", 977126559, 11, 9},
        {"ca_unstable_chain", "chain", 919505703, 3, 1},
        {"ca_air_bug", "air", 1513580474, 7, 6},
        {"ca_boss_glitch", "boss", 1789061002, 5, 10},
        {"ca_shift_storm", "tempo", 1277026433, 1, 2},
        {"ca_snake_eyes", "volatile", 1689700138, 2, 4},
        {"ca_mirror_maze", "projectile", 771762428, 1, 10},
        {"ca_crash_dividend", "economy", 471248610, 2, 3},
        {"ca_glitch_cascade", "volatile", 1250392803, 12, 10},
        {"ca_noise_drive_preview", "volatile", 1205613865, 3, 2},
        {"ca_broken_geometry", "chain", 862559269, 10, 3},
        {"ca_cacophony_drive_lite", "volatile", 943314221, 3, 10},
        {"ca_probability_spike", "projectile", 567678107, 10, 8},
        {"ca_chaos_recursion", "volatile", 2111420382, 9, 2},
        {"ca_slot_machine", "volatile", 1003598441, 3, 10},
        {"ca_fail_forward", "economy", 475398039, 9, 5},
        {"ca_artifact_impossible_dice", "projectile", 1536013433, 12, 4},
        {"ca_artifact_drive_core", "volatile", 1659678456, 8, 8},
        {"ca_artifact_glitch_ascendant", "volatile", 1711268993, 5, 9},
        {"ca_artifact_broken_contract", "air", 1501380428, 7, 0},
    };
    // Matches the catalogue size required by the first test, so a new card also needs a row here
    // with its motif, seed, variant and phase.
    ASSERT_EQ(std::size(cases), 200u);
    for (const auto& c : cases) {
        const RogueCard* card = FindCard(c.id);
        // Without this stop, an unknown ID would pass null to CardIconFor, which answers with a
        // default icon, and the failure would look like a wrong icon instead of a missing card.
        ASSERT_NE(card, nullptr) << c.id;
        EXPECT_EQ(CardIconFor(card), (CardIcon{c.motif, c.seed, c.variant, c.phase})) << c.id;
    }
    // With no card the result is still a usable icon: the damage motif, seed 1, variant 0 and
    // phase 0.
    EXPECT_EQ(CardIconFor(nullptr), (CardIcon{"damage", 1, 0, 0}));
    // Computing the seed from the ID alone must agree with the seed inside the finished icon.
    EXPECT_EQ(cardIconSeed("ov_signal_zizidu"), CardIconFor(FindCard("ov_signal_zizidu")).Seed);
}

// Follows a deck through its uses: folding it into modifiers, changing it through a run, counting
// its tags and describing where a card comes from.
TEST(RogueCards, FoldDeckAndProvenance) {
    testing::InstallSeededSource();
    // The unknown ID sits in the middle on purpose: it must add nothing and must not stop the
    // fold, since the cards after it still count.
    std::vector<std::string> deck = {"ov_signal_zizidu", "cr_long_arc", "missing", "cr_sustain"};
    RelicMods m = ComputeCardMods(deck);
    // Multipliers are multiplied together, not summed: 1.06 * 1.1 * 1.04 is about 1.2126, where
    // adding the three bonuses would give 1.20. The comparison allows for a few units of rounding,
    // so the order of multiplication is not fixed by it.
    EXPECT_DOUBLE_EQ(m.DamageMult, 1.06 * 1.1 * 1.04);
    EXPECT_DOUBLE_EQ(m.RangeMult, 1.08);
    EXPECT_DOUBLE_EQ(m.CurrencyMult, 1.05);
    // A multiplier untouched by the deck comes out as a neutral 1.0 although cards store 0 for it,
    // so the fold has to skip zeros; multiplying them in would turn the whole result to 0.
    EXPECT_DOUBLE_EQ(m.CostMult, 1.0);
    EXPECT_EQ(ComputeCardMods({}), RelicMods{});

    RunState r = NewRunState(1, ArchetypeID::OVERTURE);
    // AddCard ignores a card the run already holds and an ID the catalogue does not know, so these
    // three calls leave a single entry.
    r.AddCard("ov_first_chair");
    r.AddCard("ov_first_chair");
    r.AddCard("made_up");
    // Writing to Cards directly goes around AddCard's checks. That is how the deck gets a second
    // ov_first_chair, which the removal below needs.
    r.Cards.push_back("ov_low_cut");
    r.Cards.push_back("ov_first_chair");
    EXPECT_EQ(r.Cards, (std::vector<std::string>{"ov_first_chair", "ov_low_cut", "ov_first_chair"}));
    EXPECT_TRUE(r.HasCardWithTag("precision"));
    EXPECT_FALSE(r.HasCardWithTag("air"));
    // Only the first match goes: first_chair, low_cut, first_chair becomes low_cut, first_chair.
    // The return value says whether something was removed, so a card the run does not hold gives
    // false.
    EXPECT_TRUE(r.RemoveCard("ov_first_chair"));
    EXPECT_EQ(r.Cards, (std::vector<std::string>{"ov_low_cut", "ov_first_chair"}));
    EXPECT_FALSE(r.RemoveCard("ad_cold_front"));

    r.Cards = {"ov_low_cut", "ov_decisive_cut", "ov_first_chair"};
    auto tags = BuildTagsForRun(&r);
    // Guards the three indexed reads below. Further tags may follow them, and their number and
    // order are left open here.
    ASSERT_GE(tags.size(), 3u);
    // Each of the three leading tags is counted on two of the three cards. With equal counts they
    // come out in alphabetical order, damage, execute, mark, so the result is the same on each
    // run.
    EXPECT_EQ(tags[0], (BuildTagStatus{"damage", 2}));
    EXPECT_EQ(tags[1], (BuildTagStatus{"execute", 2}));
    EXPECT_EQ(tags[2], (BuildTagStatus{"mark", 2}));
    EXPECT_TRUE(BuildTagsForRun(nullptr).empty());

    // The text joins the deck, the earliest act and the reward sources. The two cards differ in
    // their sources: only the first is also offered in the elite and boss drafts. A null card
    // gives an empty text.
    EXPECT_EQ(CardProvenance(FindCard("ov_elite_hunt")),
              "OVERTURE DECK | ACT 1+ | REGULAR COMBAT REWARDS / EVENT/STORY CARD CHOICES / ELITE/BOSS RARE DRAFTS");
    EXPECT_EQ(CardProvenance(FindCard("ad_cold_front")),
              "ADAGIO DECK | ACT 1+ | REGULAR COMBAT REWARDS / EVENT/STORY CARD CHOICES");
    EXPECT_EQ(CardProvenance(nullptr), "");
}

// Since the bands are stacked from the bottom, widening a rarer one pushes up the start of those
// above it and takes room from COMMON at the top. Act and pity change the widths, so the same x
// can give different rarities.
TEST(RogueCards, RarityRollBands) {
    // The roll is x in [0, 100): the bands ARTIFACT, LEGENDARY, RARE, UNCOMMON from
    // the bottom, COMMON above. Words that give x: (x << 32) as a raw draw.
    auto roll = [](int64_t x, int64_t act, int64_t pity) {
        // Each call gets a fresh tape with a single word, so no roll depends on an earlier one.
        // For x = 34 the word is 34 * 2^32 = 146028888064.
        data::TapeSource t({x << 32});
        return pickCardRarity(t, act, pity);
    };
    EXPECT_EQ(roll(0, 0, 0), CardRarity::LEGENDARY);  // act 0 has no artifact band
    EXPECT_EQ(roll(1, 0, 0), CardRarity::RARE);
    EXPECT_EQ(roll(7, 0, 0), CardRarity::UNCOMMON);
    EXPECT_EQ(roll(34, 0, 0), CardRarity::COMMON);
    // With LEGENDARY one value wide as above, RARE covers 1 to 45. COMMON, 27 wide, starts at 100
    // - 27 = 73, which leaves 46 to 72 for UNCOMMON. Both rolls here sit on the edge of their
    // band.
    EXPECT_EQ(roll(45, 0, 10), CardRarity::RARE);  // pity 10: RARE 45, COMMON 27
    EXPECT_EQ(roll(73, 0, 10), CardRarity::COMMON);
    // Neighbouring values pin the edge exactly: COMMON begins at 74 and keeps 100 - 74 = 26
    // values.
    EXPECT_EQ(roll(73, 3, 1), CardRarity::UNCOMMON);  // pity 1 at act 3: RARE 29
    EXPECT_EQ(roll(74, 3, 1), CardRarity::COMMON);
    // An act far beyond the others still has an ARTIFACT band, at least two values wide because x
    // = 1 falls inside it.
    EXPECT_EQ(roll(1, 9, 0), CardRarity::ARTIFACT);
}

// Checks what holds for any draft, then the exact number of draws, then the cases with nothing to
// offer or with missing arguments.
TEST(RogueCards, DraftsStayInTheArchetypeAndTakeTheirDraws) {
    testing::InstallSeededSource();
    RunState r = NewRunState(1, ArchetypeID::STACCATO);
    r.Act = 1;  // past the opening with no air answer: needs air coverage
    // The loop below expects an air card in the first slot only because the run lacks air
    // coverage, so that condition is confirmed before anything depends on it.
    ASSERT_TRUE(runNeedsAirCoverage(&r));
    testing::SeededSource g(9);
    // The generator is shared by all 100 rounds, so each draft starts from a different point in
    // its sequence. Every other round demands a rare card, and neither that nor the air
    // requirement may cause a repeat or let in a card of another archetype.
    for (int i = 0; i < 100; ++i) {
        auto d = GenerateCardDraftWithOptions(&g, &r, 2, i % 2 == 0, false);
        ASSERT_EQ(d.size(), 2u);
        EXPECT_TRUE(FindCard(d[0])->HasTag("air")) << d[0];
        EXPECT_NE(d[0], d[1]);
        for (const auto& id : d) EXPECT_EQ(FindCard(id)->Archetype, ArchetypeID::STACCATO);
    }
    // The tape is far longer than needed, so the count of draws shows what the draft really takes
    // and not where the tape ends. One extra draw in the draft would shift all later results from
    // the same source.
    data::TapeSource tape(std::vector<int64_t>(64, int64_t(1) << 40));
    auto one = GenerateCardDraftWithOptions(&tape, &r, 1, false, false);
    EXPECT_EQ(one.size(), 1u);
    EXPECT_EQ(tape.Draws(), 2);  // a rarity roll and a weight draw

    // Owning the archetype's whole set of 40 cards leaves the draft no candidates.
    r.Cards.clear();
    for (const RogueCard& c : AllCards())
        if (c.Archetype == ArchetypeID::STACCATO) r.Cards.emplace_back(c.ID);
    // Three cards are asked for, yet two draws are the total: the draft gives up at the first slot
    // it cannot fill and does not roll again for the other two.
    data::TapeSource dry(std::vector<int64_t>(64, 0));
    EXPECT_TRUE(GenerateCardDraftWithOptions(&dry, &r, 3, true, false).empty());
    EXPECT_EQ(dry.Draws(), 2);  // the rare demand's roll, then the fallback's
    EXPECT_EQ(GenerateCardDraftWithOptions(nullptr, &r, 0, false, false).size(), 0u);
    // Without a run the result is empty even though a working source is passed in.
    EXPECT_TRUE(GenerateCardDraftWithOptions(&g, nullptr, 3, false, false).empty());

    // A run with no cards yet shows two defaults: a count of 0 means 3 cards, and a null source
    // still gives a draft, the same one on both calls.
    RunState fresh = NewRunState(1, ArchetypeID::ADAGIO);
    EXPECT_EQ(GenerateCardDraftWithOptions(nullptr, &fresh, 0, false, false),
              GenerateCardDraftWithOptions(nullptr, &fresh, 3, false, false));
    // Needed besides the comparison above, which two empty drafts would also satisfy.
    EXPECT_EQ(GenerateCardDraftWithOptions(nullptr, &fresh, 0, false, false).size(), 3u);
}

}  // namespace
}  // namespace hw::rogue
