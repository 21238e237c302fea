/*
 * Checks the template pick through its tags, weights, run memory and draw counts. Some tests feed
 * a hand-made word so the pick lands on a known fraction, while others use seeded tapes and assert
 * only what holds for the whole range. Expected values come from the real catalogue and tag table,
 * so adding, moving or retagging a template can change them.
 */
#include "internal/rogue/encounter/selection.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "internal/rogue/encounter/seed_tape.hpp"


namespace hw::rogue::encounter {
namespace {

// Scales a fraction by 2^63 into the raw word that makes the pick's float draw come out at that
// fraction; 0.5 becomes 2^62. The fraction must stay below 1, or the result no longer fits
// int64_t.
int64_t word(double u) { return int64_t(u * 9223372036854775808.0); }

// Searches the catalogue first; of the arenas it knows only the CRESCENDO one, so any other arena
// name throws.
const LevelTemplate& find(std::string_view name) {
    for (const auto& t : LevelTemplates())
        if (t.Name == name) return t;
    if (const auto* a = FindBossArena(ArchetypeID::CRESCENDO); a && a->Name == name) return *a;
    throw std::runtime_error("no template " + std::string(name));
}

TEST(TemplateSelection, EffectiveTags) {
    EXPECT_EQ(levelTemplateTags(find("pinball")), (std::vector<std::string>{"single_lane", "short_lane", "anti_chokepoint"}));
    EXPECT_EQ(levelTemplateTags(find("boss_crescendo_expansion")),
              (std::vector<std::string>{"multi_path", "boss_arena", "multi_core"}));
    // The name has no table row, so the result comes from the path count and the template's own
    // list: the empty entry and both repeats vanish.
    LevelTemplate own{"unlisted", 1, 0, {"", "loop", "single_lane", "loop"}, {}};
    EXPECT_EQ(levelTemplateTags(own), (std::vector<std::string>{"single_lane", "loop"}));
}

TEST(TemplateSelection, FirstActPickIsUniformOverSeventeen) {
    std::vector<std::string> seen;
    for (const auto& t : LevelTemplates()) {
        if (t.MinAct > 0) continue;
        const double w = templateSelectionWeight(t, 0, NodeType::COMBAT, "standard", nullptr);
        EXPECT_EQ(w, 100) << t.Name;
    }
    // Walking u over [0, 1) in 17 equal steps meets each allowed template once, in catalogue order.
    for (int i = 0; i < 17; i++) {
        // With 17 weights of 100 the target is 100 x i + 50, the middle of band i, well away from
        // rounding at the edges.
        data::TapeSource rng({word((i + 0.5) / 17)});
        seen.push_back(selectLevelTemplate(rng, 0, NodeType::COMBAT, "standard", nullptr).Name);
    }
    ASSERT_EQ(seen.size(), 17u);
    for (const char* multiCore : {"split_stream", "twin_rivers", "crossroads"})
        EXPECT_EQ(std::count(seen.begin(), seen.end(), multiCore), 0) << multiCore;
    EXPECT_EQ(seen.front(), "flowing_river");
    EXPECT_EQ(seen.back(), "waterfall");
    bool bossSeesMultiCore = false;
    for (int i = 0; i < 20; i++) {
        data::TapeSource rng({word((i + 0.5) / 20)});
        // On a boss node twin_rivers takes the wide_coverage factor and weighs 125, so the bands
        // are no longer equal. One hit among the 20 probes is enough.
        bossSeesMultiCore |= selectLevelTemplate(rng, 0, NodeType::BOSS, "elite", nullptr).Name == "twin_rivers";
    }
    EXPECT_TRUE(bossSeesMultiCore);
}

TEST(TemplateSelection, WeightsOfTheWorkedCases) {
    RunState run;
    for (int i = 0; i < 9; i++) run.RecentLayoutTags.push_back("loop");
    // The raw weight is about 0.74, which shows that the floor of 1 belongs to selectLevelTemplate
    // and not to this function.
    const double faded = templateSelectionWeight(find("coiled_spring"), 0, NodeType::COMBAT, "standard", &run);
    EXPECT_NEAR(faded, 100 * std::pow(0.58, 9), 1e-9);
    EXPECT_LT(faded, 1);
    // An elite node on an anti-chokepoint template takes both factors.
    EXPECT_NEAR(templateSelectionWeight(find("pinball"), 0, NodeType::ELITE, "elite", nullptr), 100 * 1.18 * 1.18, 1e-9);
}

TEST(TemplateSelection, TheLastTemplateIsNotPickedAgain) {
    RunState run;
    for (uint64_t seed = 0; seed < 40; seed++) {
        data::TapeSource rng(SeedTape(seed));
        // Must be a copy, because GenerateLevel overwrites the field before the comparison.
        const std::string before = run.LastTemplateName;
        GenerateLevel(rng, 2, NodeType::COMBAT, &run, 0.5, "flood");
        EXPECT_NE(run.LastTemplateName, before);
    }
}

TEST(TemplateSelection, MemoryKeepsTheLastFourteenTags) {
    RunState run;
    const LevelTemplate& t = find("pinball");
    rememberLevelTemplate(&run, t);
    EXPECT_EQ(run.RecentLayoutTags, levelTemplateTags(t));
    rememberLevelTemplate(&run, find("gauntlet"));
    // Five templates of three tags make 15, one more than the memory holds, so exactly one tag is
    // pushed out.
    for (int i = 0; i < 3; i++) rememberLevelTemplate(&run, t);
    ASSERT_EQ(run.RecentLayoutTags.size(), 14u);
    EXPECT_EQ(run.RecentLayoutTags.front(), "short_lane");  // the first encounter's first tag went
    rememberLevelTemplate(nullptr, t);
}

TEST(TemplateSelection, LastBossFightsOnTheArenaWithoutAPick) {
    RunState run;
    run.Archetype = ArchetypeID::CACOPHONY;
    const LevelTemplate* arena = FindBossArena(ArchetypeID::CACOPHONY);
    // Two identical tapes: one runs the arena's generator alone, the other the whole fight. The
    // surplus of two draws belongs to the scaling; a weighted pick would have made it three.
    data::TapeSource alone(SeedTape(3)), fight(SeedTape(3));
    arena->Generator(alone);
    auto level = GenerateLevel(fight, 3, NodeType::BOSS, &run, 1, "elite");
    EXPECT_EQ(fight.Draws(), alone.Draws() + 2);
    EXPECT_EQ(run.LastTemplateName, "boss_cacophony_chaos");
    EXPECT_EQ(run.RecentLayoutTags, (std::vector<std::string>{"multi_path", "boss_arena", "braid"}));
    EXPECT_EQ(level.Name, "Sector boss_cacophony_chaos");
    EXPECT_EQ(level.StartingLives, 20);
    EXPECT_GE(level.DifficultyMult, 32.9175);
}

TEST(TemplateSelection, NullRunStillPicksGeneratesAndScales) {
    data::TapeSource rng(SeedTape(9));
    auto level = GenerateLevel(rng, 1, NodeType::COMBAT, nullptr, 0.25);
    EXPECT_FALSE(level.Paths.empty());
    EXPECT_EQ(level.Name.rfind("Sector ", 0), 0u);
    EXPECT_GE(level.StartingCurrency, 85);
    EXPECT_LT(level.StartingCurrency, 105);
    // Below the first act nothing is allowed: the first template, no pick draw.
    data::TapeSource none({});
    EXPECT_EQ(selectLevelTemplate(none, -1, NodeType::COMBAT, "standard", nullptr).Name, "flowing_river");
    EXPECT_EQ(none.Draws(), 0);
}

}  // namespace
}  // namespace hw::rogue::encounter
