/*
 * Checks the relic catalogue, the merging of relic effects and the relic drafts against fixed
 * numbers. Catalogue tests walk AllRelics and look entries up again through FindRelic. The fold
 * tests run ComputeRelicMods on lists of IDs and MergeRelicMods on hand-made effect records, since
 * results depend on the order of merging. Drafts use a seeded source, so repeated runs of the
 * tests see the same draws.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string_view>
#include <utility>

#include "internal/rogue/relics.hpp"
#include "internal/rogue/test_source.hpp"

namespace hw::rogue {
namespace {

TEST(RogueRelics, CatalogueShape) {
    auto all = AllRelics();
    ASSERT_EQ(all.size(), 82u);
    std::array<int, 4> tiers{};
    int locked = 0, eventOnly = 0;
    std::set<std::string_view> ids;
    for (const Relic& r : all) {
        tiers[size_t(r.Tier)]++;
        locked += r.ArchetypeLocked;
        eventOnly += r.EventOnly;
        EXPECT_TRUE(ids.insert(r.ID).second) << r.ID;
        // Compares addresses: the lookup has to hand out the entry inside the catalogue itself,
        // not a copy.
        EXPECT_EQ(FindRelic(r.ID), &r);
        EXPECT_GT(r.Mods.DamageMult, 0);
        EXPECT_GT(r.Mods.CooldownMult, 0);
        EXPECT_FALSE(r.Description.empty()) << r.ID;
        if (r.EventOnly) { EXPECT_TRUE(r.ArchetypeLocked) << r.ID; }
        if (r.Tier == RelicTier::ARTIFACT) { EXPECT_FALSE(r.ArchetypeLocked || r.EventOnly); }
    }
    EXPECT_EQ(tiers, (std::array<int, 4>{15, 36, 28, 3}));
    EXPECT_EQ(locked, 25);
    EXPECT_EQ(eventOnly, 10);
    EXPECT_EQ(FindRelic("missing"), nullptr);
}

TEST(RogueRelics, DescriptionsReadAsWritten) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"executioner", "Enemies below 15% HP take 3× damage."},
        {"overture_blitz", "Consecutive kills within 1s: +5% damage per kill, up to +50%."},
        {"nexus_shard", "-25% ARIA cooldowns, ARIA abilities deal +30% damage."},
        {"vampiric_core", "Heal 1 life per 50 kills"},
        {"patch_kit", "+3 lives immediately"},
    };
    for (const auto& [id, text] : cases) {
        const Relic* r = FindRelic(id);
        ASSERT_NE(r, nullptr) << id;
        EXPECT_EQ(r->Description, text) << id;
    }
}

TEST(RogueRelics, FoldRules) {
    RelicMods none = ComputeRelicMods({});
    EXPECT_EQ(none, RelicMods{});
    std::vector<std::string> ids = {"executioner", "event_overture_last_word"};
    RelicMods ex = ComputeRelicMods(ids);  // 0.15 with ×3, then 0.18 with ×2.5
    // Both numbers end up those of the second relic. A field-by-field maximum would give 0.18 with
    // 3, a pair neither relic has.
    EXPECT_DOUBLE_EQ(ex.ExecuteThreshold, 0.18);
    EXPECT_DOUBLE_EQ(ex.ExecuteBonusMult, 2.5);
    std::vector<std::string> capped = {"glass_cannon", "quantum_core", "harmonic_cascade", "bargain_chip",
                                       "nexus_shard",  "nexus_shard",  "unknown"};
    RelicMods m = ComputeRelicMods(capped);
    EXPECT_DOUBLE_EQ(m.DamageMult, 2.0);
    EXPECT_DOUBLE_EQ(m.CostMult, 0.9);
    // The shard is listed twice and counts twice: 0.85 × 0.75 × 0.75 = 0.478125 for cooldowns,
    // while its 30% ARIA bonus adds up to 0.6. The unknown ID changes nothing.
    EXPECT_DOUBLE_EQ(m.CooldownMult, 0.85 * 0.75 * 0.75);
    EXPECT_DOUBLE_EQ(m.NexusARIAMult, 0.6);
    EXPECT_EQ(m.MaxLifePenalty, 3);
    std::vector<std::string> intervals = {"time_dilation", "event_staccato_perfect_frame"};
    EXPECT_DOUBLE_EQ(ComputeRelicMods(intervals).ExtraProjectileInterval, 6);
    EXPECT_TRUE(RelicIsTransformative(FindRelic("recursive_cascade")));
    EXPECT_TRUE(RelicIsTransformative(FindRelic("overture_warpath")));
    EXPECT_FALSE(RelicIsTransformative(FindRelic("signal_amp")));
    EXPECT_FALSE(RelicIsTransformative(nullptr));
}

TEST(RogueRelics, MergeRules) {
    // An effect record with its multipliers at 0, which the merge reads as not set; the fold of a
    // single 0 below therefore stays at 1.
    auto card = [] {
        RelicMods m;
        m.DamageMult = m.RangeMult = m.FireRateMult = m.CurrencyMult = m.CostMult = m.CooldownMult = 0;
        return m;
    };
    auto fold = [&](std::initializer_list<double> damage) {
        RelicMods d;
        for (double v : damage) {
            RelicMods s = card();
            s.DamageMult = v;
            MergeRelicMods(&d, &s);
        }
        return d.DamageMult;
    };
    // Each merge multiplies and caps at 2 before the next one, so order matters: 1.5 × 1.5 = 2.25
    // is cut to 2, then × 0.8 gives 1.6, while 1.5 × 0.8 × 1.5 stays under the cap and gives 1.8.
    EXPECT_DOUBLE_EQ(fold({1.5, 1.5, 0.8}), 1.6);
    EXPECT_DOUBLE_EQ(fold({1.5, 0.8, 1.5}), 1.8);
    EXPECT_DOUBLE_EQ(fold({0}), 1.0);
    RelicMods d;
    RelicMods a = card(), b = card();
    a.DamageOnLifeLost = 0.5, a.DamageOnLifeLostSec = 8, a.RecursiveCascadeInterval = 50,
    a.RecursiveCascadePercent = 0.12;
    b.DamageOnLifeLost = 0.3, b.DamageOnLifeLostSec = 12, b.RecursiveCascadeInterval = 40,
    b.RecursiveCascadePercent = 0.1;
    a.StasisFreezeInterval = 8, a.ExecuteThreshold = 0.2, b.ExecuteBonusMult = 2;
    // With b merged first, a's larger life-loss bonus has to bring its own 8 seconds along, while
    // a's slower cascade (50 against 40) must not displace b's interval or percentage. Values set
    // by just one of the two survive.
    MergeRelicMods(&d, &b);
    MergeRelicMods(&d, &a);
    EXPECT_DOUBLE_EQ(d.DamageOnLifeLost, 0.5);
    EXPECT_DOUBLE_EQ(d.DamageOnLifeLostSec, 8);
    EXPECT_EQ(d.RecursiveCascadeInterval, 40);
    EXPECT_DOUBLE_EQ(d.RecursiveCascadePercent, 0.1);
    EXPECT_DOUBLE_EQ(d.StasisFreezeInterval, 8);
    EXPECT_DOUBLE_EQ(d.ExecuteThreshold, 0.2);
    EXPECT_DOUBLE_EQ(d.ExecuteBonusMult, 2);
    MergeRelicMods(nullptr, &a);
    MergeRelicMods(&d, nullptr);
}

TEST(RogueRelics, DraftNeverRepeatsOrOffersOwned) {
    testing::SeededSource g(3);
    std::vector<std::string> owned = {"signal_amp", "overture_blitz"};
    for (int i = 0; i < 200; ++i) {
        // The moduli walk acts 0 to 3, counts 0 to 4 and the five archetypes; a count of 0 has to
        // fall back to 3 picks.
        auto d = GenerateRelicDraft(g, i % 4, owned, i % 2 == 0, i % 5, ArchetypeID(i % 5));
        EXPECT_EQ(int64_t(d.size()), i % 5 == 0 ? 3 : i % 5);
        std::set<std::string> seen(d.begin(), d.end());
        EXPECT_EQ(seen.size(), d.size());
        for (const auto& id : d) {
            const Relic* r = FindRelic(id);
            ASSERT_NE(r, nullptr);
            EXPECT_FALSE(r->EventOnly || r->Tier == RelicTier::ARTIFACT);
            EXPECT_FALSE(id == "signal_amp" || id == "overture_blitz");
            if (r->ArchetypeLocked) { EXPECT_EQ(r->ArchetypeRestriction, ArchetypeID(i % 5)); }
        }
        if (i % 4 > 0 && !d.empty() && ArchetypeID(i % 5) != ArchetypeID::OVERTURE) {
            EXPECT_TRUE(FindRelic(d[0])->ArchetypeLocked) << i;
        }
    }
    std::vector<std::string> all;
    for (const Relic& r : AllRelics()) all.emplace_back(r.ID);
    EXPECT_TRUE(GenerateRelicDraft(g, 2, all, true, 3, ArchetypeID::ADAGIO).empty());
}

TEST(RogueRelics, LibraryCandidates) {
    std::unordered_map<std::string, bool> seen = {
        {"signal_amp", true}, {"adagio_tether", true},  {"boss_bane", true},   {"momentum", false},
        {"unknown", true},    {"overture_blitz", true}, {"glass_cannon", true}};
    std::vector<std::string> owned = {"glass_cannon"};
    const std::string_view starting[] = {"boss_bane"};
    // momentum is undiscovered, unknown is not in the catalogue, glass_cannon is owned and
    // boss_bane is a starting relic. Of the rest, adagio_tether is locked to another archetype
    // here, and the hash map's order must not show in the sorted result.
    EXPECT_EQ(RelicLibraryCandidates(&seen, owned, starting, ArchetypeID::OVERTURE),
              (std::vector<std::string>{"overture_blitz", "signal_amp"}));
    EXPECT_EQ(RelicLibraryCandidates(&seen, owned, starting, ArchetypeID::ADAGIO),
              (std::vector<std::string>{"adagio_tether", "signal_amp"}));
    EXPECT_TRUE(RelicLibraryCandidates(nullptr, owned, starting, ArchetypeID::ADAGIO).empty());
}

// One normal pick over plenty of unowned relics lands in each tier as often
// as the act's weights say.
TEST(RogueRelics, TierWeightsHoldOverManyDrafts) {
    testing::SeededSource g(2024);
    const int N = 100000;
    for (int64_t act = 0; act < 4; ++act) {
        std::array<int, 3> got{};
        for (int i = 0; i < N; ++i) {
            auto d = GenerateRelicDraft(g, act, {}, false, 1, ArchetypeID(99));
            ASSERT_EQ(d.size(), 1u);
            // Three counters suffice because a draft holds no artifact; tier 3 would index past
            // the array.
            got[size_t(FindRelic(d[0])->Tier)]++;
        }
        // Weights are percentages. Over 100000 drafts the standard deviation of a share is at most
        // about 0.0016, so the 0.01 tolerance leaves ample room.
        auto w = relicTierWeights(act);
        for (size_t t = 0; t < 3; ++t)
            EXPECT_NEAR(double(got[t]) / N, double(w[t]) / 100.0, 0.01) << "act " << act << " tier " << t;
    }
}

}  // namespace
}  // namespace hw::rogue
