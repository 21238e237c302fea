/*
 * Checks the cooperative command tables against literal expected rows, so a change to a suite's
 * roster, rank ladder, variation or wording has to be made both in the data and here. The tests go
 * through the public lookups (definition by suite ID, suite by hero, unlocks by rank, variation by
 * ID), except for the last, which drives the rs and buildCoopRanks helpers directly. One Init call
 * fills the data for the whole fixture, and the tests then only read it; where a definition is
 * edited, it is a returned copy.
 */
#include <gtest/gtest.h>

#include "internal/core/format.hpp"
#include "internal/data/coop.hpp"
#include "internal/data/coop_startup.hpp"
#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"

namespace hw::data {
namespace {

class CoopCommands : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the fixture, not before each test, so
    // all of them share the state that Init leaves behind.
    static void SetUpTestSuite() { Init(); }
};

using A = ARIAAbilityType;

// Rows are matched to AllCoopCommandDefs by index, so the order of the suites is tested along with
// their content.
TEST_F(CoopCommands, Suites) {
    struct Case {
        // passiveStart is only the label at the front of the passive's text, with its colon and
        // space. The whole sentence is compared for Overture alone, after the loop.
        const char *id, *hero, *name, *identity, *passiveStart;
        std::array<TowerID, 4> roster;
        std::array<A, 2> aria;
        // The full unlock order at the top rank, so its first four entries have to repeat the
        // roster.
        std::vector<TowerID> spine;
        const char* opening;
    };
    const Case cases[] = {
        {"overture", "hero_overture", "Overture Command Suite", "Momentum, formation, and projectile relays",
         "Shared Cadence: ", {"pulse", "drone", "tempo", "sentinel"}, {A::Fortissimo, A::Sforzando},
         {"pulse", "drone", "tempo", "sentinel", "rapid", "prism"}, "Opening Phrase"},
        {"adagio", "hero_adagio", "Adagio Command Suite", "Slow, freeze, shatter, and deliberate control",
         "Held Note: ", {"slowing", "beam", "missile", "gravity"}, {A::DaCapo, A::Dissonance},
         {"slowing", "beam", "missile", "gravity", "poison", "nexus", "prism"}, "Opening Stillness"},
        {"staccato", "hero_staccato", "Staccato Command Suite", "Precision, suppression, marks, and execution",
         "Spotter's Measure: ", {"rapid", "sniper", "sentinel", "disruptor"}, {A::Sforzando, A::Fermata},
         {"rapid", "sniper", "sentinel", "disruptor", "missile", "drone"}, "Opening Shot"},
        {"crescendo", "hero_crescendo", "Crescendo Command Suite",
         "Scaling support and increasingly dense Link networks", "Added Voice: ",
         {"tempo", "nexus", "drone", "sentinel"}, {A::Fortissimo, A::Fermata},
         {"tempo", "nexus", "drone", "sentinel", "beam", "prism", "tesla"}, "Opening Pulse"},
        {"cacophony", "hero_cacophony", "Cacophony Command Suite",
         "Volatile area damage, corruption, and controlled chaos", "Useful Noise: ",
         {"splash", "poison", "missile", "gravity"}, {A::DaCapo, A::Reprise},
         {"splash", "poison", "missile", "gravity", "tesla", "disruptor"}, "Opening Noise"},
    };
    const auto all = AllCoopCommandDefs();
    // This must stop the test rather than just record a failure, because the loop below uses the
    // index into the result to read cases.
    ASSERT_EQ(all.size(), std::size(cases));
    EXPECT_EQ(AllCoopCommandSuiteIDs(),
              (std::vector<CoopCommandSuiteID>{"overture", "adagio", "staccato", "crescendo", "cacophony"}));
    for (size_t i = 0; i < all.size(); ++i) {
        const Case& c = cases[i];
        // The expectations are the same lines for every suite, so the trace is what tells a reader
        // which suite failed.
        SCOPED_TRACE(c.id);
        const CoopCommandDef& d = all[i];
        EXPECT_EQ(d.Version, 2);
        EXPECT_EQ(d.ID, c.id);
        EXPECT_EQ(d.HeroID, c.hero);
        EXPECT_TRUE(IsHeroTower(d.HeroID));
        EXPECT_EQ(d.Name, c.name);
        EXPECT_EQ(d.Identity, c.identity);
        EXPECT_TRUE(d.BasePassive.starts_with(c.passiveStart)) << d.BasePassive;
        EXPECT_TRUE(d.BasePassive.ends_with("."));
        EXPECT_EQ(d.RankOneRoster, c.roster);
        EXPECT_EQ(d.RankOneARIA, c.aria);
        EXPECT_EQ(d.RosterSpine, c.spine);
        // A misspelt tower ID would still be a valid string, so each spine entry is looked up.
        // Heroes are refused because they are named by HeroID and not by the roster.
        for (const auto& t : d.RosterSpine) {
            EXPECT_NE(GetTower(t), nullptr) << t;
            EXPECT_FALSE(IsHeroTower(t)) << t;
        }
        // The spine is the rank-one roster followed by what the ranks unlock.
        EXPECT_EQ(CoopCommandUnlockedTowers(c.id, 15), std::optional(c.spine));
        // The same eight capabilities, in the same order, are expected of each suite; no suite
        // trades one away for its theme.
        EXPECT_EQ(d.CoreCapabilities, (std::vector<CoopCapability>{"air", "armor", "control", "duet_setup",
                                                                   "duet_response", "handoff", "resonance", "unison"}));
        EXPECT_EQ(d.Ranks[0].Package.Name, c.opening);
        // Round trip: looking up the ID must give back an equal definition, and looking up the
        // hero must give back the ID.
        EXPECT_EQ(GetCoopCommandDef(c.id), std::optional(d));
        EXPECT_EQ(CoopCommandSuiteForHero(c.hero), std::optional<CoopCommandSuiteID>(c.id));
    }
    EXPECT_EQ(all[0].BasePassive,
              "Shared Cadence: completing a partner setup preserves Overture momentum between linked sectors.");
    // The text repeats numbers held elsewhere: four families match the size of RankOneRoster, and
    // three slots match the rank-one LoadoutSlots checked in the Ranks test.
    EXPECT_EQ(all[4].Ranks[0].Package.Description,
              "Deploy Cacophony, four core families, Da Capo, Reprise, and three loadout slots.");
}

// The XP, kind, slot and budget ladders are shared by all suites, so one set of arrays serves
// every definition. What differs per suite is checked row by row in RankRows.
TEST_F(CoopCommands, Ranks) {
    // Index i holds rank i + 1, so rank 1 needs no XP and rank 15 needs 36700.
    const int64_t xp[15] = {0, 1000, 2200, 3600, 5200, 7000, 9100, 11500, 14200, 17200, 20500, 24100, 28000, 32200,
                            36700};
    const char* kinds[15] = {"base_kit",        "roster_package", "link_technique",     "field_capacity",
                             "hero_system",     "aria_modulation", "roster_package",    "operating_doctrine",
                             "link_technique",  "field_capacity",  "hero_system",       "roster_package",
                             "team_doctrine",   "unison_signature", "capstone"};
    // Non-zero entries are totals, not increments: rank 4 holds 4 where its text offers a fourth
    // tower family, and rank 10 holds 5 for a fifth. The ranks between them hold 0.
    const int64_t slots[15] = {3, 0, 0, 4, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0};
    // Basis points, where 100 is one percent. The entries add up to the 2600 checked after the
    // inner loop.
    const int64_t budget[15] = {0, 100, 150, 0, 300, 100, 100, 250, 150, 0, 300, 100, 250, 300, 500};
    for (const auto& d : AllCoopCommandDefs()) {
        SCOPED_TRACE(d.ID);
        int64_t total = 0;
        for (size_t i = 0; i < d.Ranks.size(); ++i) {
            const auto& r = d.Ranks[i];
            const auto& p = r.Package;
            SCOPED_TRACE(p.ID);
            EXPECT_EQ(r.Rank, int64_t(i) + 1);
            EXPECT_EQ(r.RequiredXP, xp[i]);
            EXPECT_EQ(CoopCommandXPForRank(r.Rank), xp[i]);
            // The two-digit padding keeps IDs in rank order when sorted as text: overture-r02
            // comes before overture-r10.
            EXPECT_EQ(p.ID, Sprintf("%s-r%02d", d.ID, i + 1));
            EXPECT_EQ(p.Kind, kinds[i]);
            EXPECT_EQ(p.LoadoutSlots, slots[i]);
            EXPECT_EQ(p.PowerBudgetBPS, budget[i]);
            EXPECT_TRUE(p.VisibleChange);
            EXPECT_FALSE(p.Name.empty());
            EXPECT_TRUE(p.Description.ends_with(".")) << p.Description;
            // A link technique, at ranks 3 and 9, repeats its own modifier as its single link
            // modifier. Other kinds must leave the list empty.
            if (p.Kind == "link_technique") {
                EXPECT_EQ(p.LinkModifierIDs, (std::vector<std::string>{p.ModifierID}));
            } else {
                EXPECT_TRUE(p.LinkModifierIDs.empty());
            }
            // Ranks 1, 4 and 10 change slots alone, so a modifier or unlock put there by mistake
            // fails here.
            if (p.Kind == "base_kit" || p.Kind == "field_capacity") {
                EXPECT_TRUE(p.ModifierID.empty());
                EXPECT_TRUE(p.TowerUnlocks.empty());
                EXPECT_TRUE(p.ARIAUnlocks.empty());
            }
            // Rank 6 is the one aria_modulation rank, and it must bring exactly one ability.
            EXPECT_EQ(p.ARIAUnlocks.size(), p.Kind == "aria_modulation" ? 1u : 0u);
            for (const auto& t : p.TowerUnlocks) EXPECT_NE(GetTower(t), nullptr) << t;
            total += p.PowerBudgetBPS;
        }
        // Every suite spends the same 26 percent in total, so raising one rank's budget means
        // lowering another's.
        EXPECT_EQ(total, 2600);
        EXPECT_EQ(d.Ranks[0].Package.ID, d.ID + "-r01");
        EXPECT_EQ(d.Ranks[14].RequiredXP, 36700);
        EXPECT_EQ(d.Ranks[3].Package.Description, "Equip a fourth regular tower family.");
        EXPECT_EQ(d.Ranks[9].Package.Description, "Equip a fifth regular tower family.");
    }
    // Ranks outside 1 to 15 give 0, which is also the true answer for rank 1. A caller can't use 0
    // alone to detect a bad rank.
    EXPECT_EQ(CoopCommandXPForRank(0), 0);
    EXPECT_EQ(CoopCommandXPForRank(16), 0);
}

// Spot checks of single packages, chosen by suite and rank, for the parts that the shared ladders
// do not cover.
TEST_F(CoopCommands, RankRows) {
    struct Case {
        const char* suite;
        int64_t rank;
        // An empty modifier is an expected value and is still compared, unlike an empty
        // description.
        const char *name, *modifier;
        std::vector<TowerID> towers;
        std::vector<A> aria;
        const char* description;  // "" when not checked
    };
    const Case cases[] = {
        {"overture", 2, "Attack Section", "overture_rapid_modes", {"rapid"}, {}, ""},
        {"overture", 3, "Passing Tone", "overture_passing_tone", {}, {},
         "Linked Pulse and Drone endpoints owned by Overture fire 5% faster."},
        {"overture", 5, "Orbit Relay", "overture_orbit_relay", {}, {},
         "Partner Handoffs immediately launch Overture's oldest orbital."},
        {"overture", 6, "Reprise Modulation", "", {}, {A::Reprise}, ""},
        {"overture", 7, "Refraction Section", "", {"prism"}, {}, ""},
        {"overture", 12, "Formation Modes", "overture_formation_modes", {}, {}, ""},
        {"adagio", 7, "Sustain Section", "", {"nexus"}, {}, ""},
        {"adagio", 12, "Refraction Section", "adagio_prism_modes", {"prism"}, {},
         "Unlock Prism Splitter and frozen-projectile modes."},
        {"adagio", 14, "Absolute Interval", "adagio_unison_absolute_interval", {}, {}, ""},
        {"staccato", 6, "Called Reprise", "staccato_called_reprise", {}, {A::Reprise}, ""},
        {"staccato", 12, "Fire-Control Modes", "staccato_fire_control_modes", {}, {}, ""},
        {"crescendo", 6, "Sforzando Build", "crescendo_sforzando_build", {}, {A::Sforzando}, ""},
        {"crescendo", 11, "Partner's Downbeat", "crescendo_partner_downbeat", {}, {}, ""},
        {"crescendo", 12, "Voltage Section", "crescendo_tesla_modes", {"tesla"}, {}, ""},
        {"cacophony", 6, "Discordant Line", "cacophony_discordant_line", {}, {A::Dissonance}, ""},
        {"cacophony", 9, "Cross Contamination", "cacophony_cross_contamination", {}, {}, ""},
        {"cacophony", 15, "Beautiful Failure", "cacophony_beautiful_failure", {}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Sprintf("%s rank %d", c.suite, c.rank));
        auto d = GetCoopCommandDef(c.suite);
        // Stops before the optional is dereferenced if a suite ID in the table is unknown.
        ASSERT_TRUE(d.has_value());
        // Ranks count from 1 and the array from 0, so rank 12 is read at index 11.
        const auto& p = d->Ranks[size_t(c.rank - 1)].Package;
        EXPECT_EQ(p.Name, c.name);
        EXPECT_EQ(p.ModifierID, c.modifier);
        EXPECT_EQ(p.TowerUnlocks, c.towers);
        EXPECT_EQ(p.ARIAUnlocks, c.aria);
        if (*c.description != '\0') {
            EXPECT_EQ(p.Description, c.description);
        }
    }
}

TEST_F(CoopCommands, Variations) {
    struct Case { const char *id, *suite, *name, *modifier; };
    const Case cases[] = {
        {"overture_v1_divided_baton", "overture", "Divided Baton", "overture_variation_divided_baton"},
        {"adagio_v1_thin_ice", "adagio", "Thin Ice", "adagio_variation_thin_ice"},
        {"staccato_v1_single_measure", "staccato", "Single Measure", "staccato_variation_single_measure"},
        {"crescendo_v1_chamber_score", "crescendo", "Chamber Score", "crescendo_variation_chamber_score"},
        {"cacophony_v1_loaded_dice", "cacophony", "Loaded Dice", "cacophony_variation_loaded_dice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto d = GetCoopCommandDef(c.suite);
        // Exactly one variation per suite is expected, and the check has to come before index 0 is
        // read.
        ASSERT_EQ(d->Variations.size(), 1u);
        const auto& v = d->Variations[0];
        EXPECT_EQ(v.ID, c.id);
        EXPECT_EQ(v.SuiteID, c.suite);
        EXPECT_EQ(v.RecommissionRequired, 1);
        EXPECT_EQ(v.Name, c.name);
        EXPECT_EQ(v.ModifierID, c.modifier);
        EXPECT_FALSE(v.Advantage.empty());
        EXPECT_FALSE(v.Drawback.empty());
        EXPECT_EQ(GetCoopVariation(c.id), std::optional(v));
        // With a requirement of 1, a count of 0 stays locked while 1 and 3 both unlock, so the
        // comparison is "at least" and not "equal".
        EXPECT_FALSE(CoopVariationUnlocked(c.id, 0));
        EXPECT_TRUE(CoopVariationUnlocked(c.id, 1));
        EXPECT_TRUE(CoopVariationUnlocked(c.id, 3));
    }
    auto v = GetCoopVariation("adagio_v1_thin_ice");
    EXPECT_EQ(v->Advantage, "Freeze thresholds are lower on partner-tagged enemies.");
    EXPECT_EQ(v->Drawback, "Unassisted freezes expire sooner.");
    EXPECT_FALSE(GetCoopVariation("nope").has_value());
    // An unknown ID stays locked however high the count is.
    EXPECT_FALSE(CoopVariationUnlocked("nope", 100));
}

// Two kinds of bad input are treated differently: a rank out of range is clamped to the nearest
// valid one, while an unknown suite gives an empty optional.
TEST_F(CoopCommands, UnlockLookUps) {
    using Towers = std::vector<TowerID>;
    using Aria = std::vector<A>;
    EXPECT_EQ(CoopCommandUnlockedTowers("adagio", 0), std::optional(Towers{"slowing", "beam", "missile", "gravity"}));
    EXPECT_EQ(CoopCommandUnlockedTowers("adagio", 1), CoopCommandUnlockedTowers("adagio", 0));
    // Results come in unlock order after the starting roster. Nexus arrives at rank 7 itself, and
    // prism is absent because it waits for rank 12.
    EXPECT_EQ(CoopCommandUnlockedTowers("adagio", 7),
              std::optional(Towers{"slowing", "beam", "missile", "gravity", "poison", "nexus"}));
    EXPECT_EQ(CoopCommandUnlockedTowers("adagio", 99),
              std::optional(Towers{"slowing", "beam", "missile", "gravity", "poison", "nexus", "prism"}));
    // Ranks 6 and 5 sit on both sides of the Reprise unlock, which would expose an off-by-one in
    // the rank comparison.
    EXPECT_EQ(CoopCommandUnlockedARIA("overture", 6), std::optional(Aria{A::Fortissimo, A::Sforzando, A::Reprise}));
    EXPECT_EQ(CoopCommandUnlockedARIA("overture", 5), std::optional(Aria{A::Fortissimo, A::Sforzando}));
    EXPECT_EQ(CoopCommandUnlockedARIA("staccato", 15), std::optional(Aria{A::Sforzando, A::Fermata, A::Reprise}));
    // -3 is clamped to rank 1 and yields one package; 20 is clamped to rank 15 and yields fifteen.
    EXPECT_EQ(CoopCommandUnlockedPackages("crescendo", -3)->size(), 1u);
    EXPECT_EQ(CoopCommandUnlockedPackages("crescendo", 20)->size(), 15u);
    const auto pk = CoopCommandUnlockedPackages("crescendo", 4);
    ASSERT_EQ(pk->size(), 4u);
    EXPECT_EQ((*pk)[3].ID, "crescendo-r04");

    // Suite IDs match exactly: "Overture" fails on its capital letter, and a hero's ID is not
    // accepted in place of its suite's.
    for (std::string_view bad : {"", "nope", "Overture", "hero_overture"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(GetCoopCommandDef(bad).has_value());
        EXPECT_FALSE(CoopCommandUnlockedPackages(bad, 5).has_value());
        EXPECT_FALSE(CoopCommandUnlockedTowers(bad, 5).has_value());
        EXPECT_FALSE(CoopCommandUnlockedARIA(bad, 5).has_value());
    }
    // A real tower that is not a hero leads to no suite.
    EXPECT_FALSE(CoopCommandSuiteForHero("pulse").has_value());
    EXPECT_FALSE(CoopCommandSuiteForHero("").has_value());
}

// Edits lists at the top level and inside a rank's package, so a result that shared any of these
// lists with the table would show the edits in the next lookup.
TEST_F(CoopCommands, CopiesAreIndependent) {
    auto a = GetCoopCommandDef("overture");
    a->CoreCapabilities.clear();
    a->RosterSpine.push_back("tesla");
    a->Ranks[1].Package.TowerUnlocks.clear();
    a->Variations.clear();
    // The fresh result must still have six spine entries, not the seven that the added tesla would
    // make.
    auto b = GetCoopCommandDef("overture");
    EXPECT_EQ(b->CoreCapabilities.size(), 8u);
    EXPECT_EQ(b->RosterSpine.size(), 6u);
    EXPECT_EQ(b->Ranks[1].Package.TowerUnlocks, (std::vector<TowerID>{"rapid"}));
    EXPECT_EQ(b->Variations.size(), 1u);
    EXPECT_EQ(GetCoopCommandDef("adagio")->CoreCapabilities.size(), 8u);
}

TEST_F(CoopCommands, BuildRanks) {
    // Fourteen entries and not fifteen, because rank 1 is made from the name and text passed to
    // buildCoopRanks. Entry i becomes rank i + 2.
    std::array<coopRankPackageDescription, 14> descriptions;
    for (size_t i = 0; i < descriptions.size(); ++i) {
        descriptions[i] = rs("hero_system", Sprintf("Rank %d", i + 2), "Does a thing.", {}, {}, {}, "m", 0, 10);
    }
    // One entry with every field filled shows that each is carried over unchanged, even a slot
    // count at rank 2, where the real ladder has none.
    descriptions[0] = rs("roster_package", "Two", "Adds a tower.", {"pulse"}, {A::Fermata}, {"l"}, "mod", 4, 100);
    const auto ranks = buildCoopRanks("x", "Start", "Begin.", descriptions);
    // The builder itself supplies the rank-one kind, the three slots and the zero budget; the
    // caller gives only the prefix, name and text.
    EXPECT_EQ(ranks[0],
              (CoopCommandRankDef{1, 0, CoopUnlockPackage{"x-r01", "base_kit", "Start", "Begin.", {}, {}, {}, "", 3, 0,
                                                          true}}));
    EXPECT_EQ(ranks[1],
              (CoopCommandRankDef{2, 1000, CoopUnlockPackage{"x-r02", "roster_package", "Two", "Adds a tower.",
                                                             {"pulse"}, {A::Fermata}, {"l"}, "mod", 4, 100, true}}));
    EXPECT_EQ(ranks[14].Package.ID, "x-r15");
    EXPECT_EQ(ranks[14].Package.Name, "Rank 15");
    // The descriptions carry no XP, so this value comes from the shared ladder: index 9 is rank
    // 10.
    EXPECT_EQ(ranks[9].RequiredXP, 17200);
}

}  // namespace
}  // namespace hw::data
