/*
 * Checks the battlefield templates by feeding each generator a fixed tape of raw random words and
 * examining the level that comes back. A test looks a template up by name, wraps a tape in a
 * TapeSource, runs the generator, then compares points, cores or the number of draws taken. Seeded
 * tapes serve rules that must hold for varied input, while hand-built tapes force one chosen
 * branch or exact coordinates. Each generator run gets its own source, because a source remembers
 * how far it has been read. The last tests do the same for the boss arenas, which are found by
 * archetype and not by name.
 */
#include "internal/rogue/encounter/templates.hpp"

#include <gtest/gtest.h>

#include <random>

#include "internal/rogue/encounter/level_check.hpp"

namespace hw::rogue::encounter {
namespace {

// Turns a wanted fraction into the raw 63-bit word that yields it, by scaling with 2^63: word(0.5)
// is 2^62. The argument must be at least 0 and below 1, since 1.0 would give 2^63, which does not
// fit in int64_t.
int64_t word(double u) { return int64_t(u * 9223372036854775808.0); }

// The reference points into the list LevelTemplates() hands out, so that list has to outlive the
// call. An unknown name throws, which fails the test at once instead of running some other
// template.
const LevelTemplate& find(const std::string& name) {
    for (const auto& t : LevelTemplates())
        if (t.Name == name) return t;
    throw std::runtime_error("no template " + name);
}

std::vector<int64_t> randomTape(uint64_t seed) {
    // The standard fixes the output sequence of mt19937_64, so a seed names the same tape on every
    // platform.
    std::mt19937_64 g(seed);
    std::vector<int64_t> out(300);
    // Dropping one bit leaves 63, so no word is negative.
    for (auto& w : out) w = int64_t(g() >> 1);
    return out;
}

TEST(Templates, CatalogueOrderAndActs) {
    const char* names[] = {"flowing_river", "switchback_trail", "converging_arcs", "split_stream", "triple_helix",
                           "coiled_spring", "pinch_points", "scenic_route", "figure_eight", "cascade_falls",
                           "orbital", "pinball", "gentle_bend", "zigzag", "twin_rivers", "horseshoe",
                           "diamond", "lazy_loop", "crossroads", "waterfall", "double_spiral", "trident",
                           "butterfly", "serpentine", "funnel", "infinity", "delta", "bowtie", "wave_pool",
                           "corkscrew", "triple_cross", "labyrinth", "hurricane", "constellation", "whirlpool",
                           "fracture", "orbit_decay", "nested_loops", "braided", "starburst", "grand_concourse",
                           "overflow_grid", "maelstrom", "shattered", "double_helix", "vortex", "gauntlet",
                           "split_helix", "chaos_web", "resonance", "aurora_braid", "pressure_well"};
    auto all = LevelTemplates();
    // An ASSERT, because the loop below indexes names by the catalogue's size and would read past
    // the array if the catalogue were longer.
    ASSERT_EQ(all.size(), std::size(names));
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].Name, names[i]);
        // MinAct follows from the position alone: indexes 0 to 19 give 0, 20 to 29 give 1, 30 to
        // 41 give 2 and the rest 3. So waterfall (19) is the last with 0 and double_spiral (20)
        // the first with 1. Inserting a template moves these limits as well as the names.
        EXPECT_EQ(all[i].MinAct, i < 20 ? 0 : (i < 30 ? 1 : (i < 42 ? 2 : 3))) << names[i];
        EXPECT_TRUE(all[i].Tags.empty());
    }
}

// These templates must take the same number of draws whatever the values drawn. One draw more or
// less would shift every later value read from the same source, so a change here alters what
// follows the battlefield too.
TEST(Templates, FixedDrawCounts) {
    struct Case {
        const char* name;
        int64_t draws;
    };
    for (Case c : {Case{"switchback_trail", 10}, {"converging_arcs", 16}, {"pinch_points", 16}, {"split_stream", 14},
                   {"orbital", 14}, {"scenic_route", 46}, {"figure_eight", 8}, {"horseshoe", 13},
                   {"twin_rivers", 19}, {"diamond", 22}, {"lazy_loop", 9}, {"crossroads", 26},
                   {"butterfly", 24}, {"funnel", 26}, {"bowtie", 26}, {"infinity", 23},
                   {"grand_concourse", 6 + 4 * 15}, {"overflow_grid", 5 + 3 * 17}}) {
        // Three tapes per template, so that a count depending on a drawn value has a chance to
        // show.
        for (uint64_t seed : {1u, 2u, 3u}) {
            data::TapeSource rng(randomTape(seed));
            find(c.name).Generator(rng);
            EXPECT_EQ(rng.Draws(), c.draws) << c.name;
        }
    }
}

TEST(Templates, SameDrawsSameBattlefield) {
    for (const auto& t : LevelTemplates()) {
        // Two sources over equal tapes, not one source used twice: the second run has to start
        // from the first word again. A difference then means that the generator keeps state
        // between calls or reads something besides its draws.
        data::TapeSource a(randomTape(7)), b(randomTape(7));
        auto la = t.Generator(a), lb = t.Generator(b);
        EXPECT_EQ(la.Paths, lb.Paths) << t.Name;
        EXPECT_EQ(la.GetCorePositions(), lb.GetCorePositions()) << t.Name;
        EXPECT_EQ(a.Draws(), b.Draws()) << t.Name;
    }
}

TEST(Templates, CoreListsAndWhichRouteEndsWhere) {
    struct Case {
        const char* name;
        size_t cores;
    };
    for (Case c : {Case{"split_stream", 2}, {"pinch_points", 2}, {"cascade_falls", 3}, {"twin_rivers", 2},
                   {"crossroads", 2}, {"funnel", 2}, {"delta", 3}, {"bowtie", 2}, {"wave_pool", 2},
                   {"fracture", 3}, {"split_helix", 3}}) {
        data::TapeSource rng(randomTape(3));
        auto l = find(c.name).Generator(rng);
        EXPECT_EQ(l.CorePositions.size(), c.cores) << c.name;
        // With several cores the single CorePosition must stay at its default, as manyCores leaves
        // it.
        EXPECT_EQ(l.CorePosition, data::PathPoint{}) << c.name;
    }
    data::TapeSource rng(randomTape(4));
    auto l = find("pinch_points").Generator(rng);
    // The routes cross over: the first ends at the second core and the second at the first.
    // Sorting the cores or pairing them by index would break this.
    EXPECT_EQ(l.Paths[0].Points.back(), l.CorePositions[1]);
    EXPECT_EQ(l.Paths[1].Points.back(), l.CorePositions[0]);
}

TEST(Templates, SharedStartsAndPlainLastStretches) {
    for (uint64_t seed : {5u, 6u}) {
        data::TapeSource d(randomTape(seed));
        auto diamond = find("diamond").Generator(d);
        // Exact comparison is meant: every diamond route begins at the same literal point, with no
        // drawn offset.
        for (const auto& r : diamond.Paths) {
            EXPECT_EQ(r.Points.front().X, 400);
            EXPECT_EQ(r.Points.front().Y, 565);
        }
        data::TapeSource t(randomTape(seed));
        auto delta = find("delta").Generator(t);
        for (size_t i = 0; i < 3; ++i) {
            // The three delta routes leave from one drawn point, so they are compared with route 0
            // and not with a constant; each then ends at the core of its own index.
            EXPECT_EQ(delta.Paths[i].Points.front().X, delta.Paths[0].Points.front().X);
            EXPECT_EQ(delta.Paths[i].Points.front().Y, delta.Paths[0].Points.front().Y);
            EXPECT_EQ(delta.Paths[i].Points.back(), delta.CorePositions[i]);
        }
        data::TapeSource w(randomTape(seed));
        auto pool = find("wave_pool").Generator(w);
        // A segment's type is kept on the point where the stretch begins, so the second to last
        // point describes the last stretch. The final point starts no stretch and says nothing
        // about it.
        for (const auto& r : pool.Paths) EXPECT_EQ(r.Points[r.Points.size() - 2].Seg, data::SegType::Straight);
        data::TapeSource i(randomTape(seed));
        auto eight = find("infinity").Generator(i);
        // Indexes up to 6 are read below, so a wrong size has to stop the test here.
        ASSERT_EQ(eight.Paths[0].Points.size(), 12u);
        // The right loop's last point is plain: the crossing of the eight is straight.
        EXPECT_EQ(eight.Paths[0].Points[5].Seg, data::SegType::Straight);
        // The two loops mirror each other about x 1100: 1430 and 770 are both 330 away from it.
        EXPECT_NEAR(eight.Paths[0].Points[1].X, 1430, 1e-6);
        EXPECT_NEAR(eight.Paths[0].Points[6].X, 770, 1e-6);
    }
}

TEST(Templates, LabyrinthEndsOnTheRowItsCountOpens) {
    // The first draw picks the last waypoint 12 + k1: k1 0 ends near x 430 on the fifth row, 3 near 1770 on a sixth.
    for (auto [k1, x, points] : {std::tuple{int64_t(0), 430.0, size_t(13)}, std::tuple{int64_t(3), 1770.0, size_t(16)}}) {
        // A small integer draw comes from the bits above the lowest 32, so k1 << 32 makes the
        // first draw exactly k1. The remaining words are fractions for the draws after it.
        data::TapeSource rng({k1 << 32, word(0.5), word(0.25), word(0.75)});
        auto l = find("labyrinth").Generator(rng);
        // Waypoint 12 + k1 is the last and numbering starts at 0, so k1 0 gives 13 points and k1 3
        // gives 16.
        EXPECT_EQ(l.Paths[0].Points.size(), points);
        EXPECT_NEAR(l.CorePosition.X, x, 60);
    }
}

TEST(Templates, ActTwoShapes) {
    for (uint64_t seed : {8u, 9u}) {
        data::TapeSource f(randomTape(seed));
        auto fracture = find("fracture").Generator(f);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(fracture.Paths[i].Points.back(), fracture.CorePositions[i]);
        // The cores are listed from top to bottom, strictly, so no two may share a height.
        EXPECT_LT(fracture.CorePositions[0].Y, fracture.CorePositions[1].Y);
        EXPECT_LT(fracture.CorePositions[1].Y, fracture.CorePositions[2].Y);

        data::TapeSource b(randomTape(seed));
        auto braided = find("braided").Generator(b);
        for (const auto& r : braided.Paths) {
            const auto& p = r.Points;
            EXPECT_EQ(p[p.size() - 2].Seg, data::SegType::Straight);
            // Stopping at k + 2 leaves out both the straight last stretch, checked above, and the
            // final point.
            for (size_t k = 0; k + 2 < p.size(); ++k) EXPECT_EQ(p[k].Seg, data::SegType::Quad);
        }

        data::TapeSource n(randomTape(seed));
        auto nested = find("nested_loops").Generator(n);
        size_t points = nested.Paths[0].Points.size();
        // The sum is start, outer loop, inner loop and end, with each loop one point longer or
        // not: 14 at the fewest, 16 at the most.
        EXPECT_TRUE(points >= 1 + 7 + 5 + 1 && points <= 1 + 8 + 6 + 1) << points;
    }
}

TEST(Templates, GauntletEndsInTheColumnItsCountGives) {
    struct Case {
        int64_t k1;
        double x0, x1;
    };
    // The column repeats every three counts, so k1 3 ends in the same range as k1 0.
    for (Case c : {Case{0, 400, 560}, {1, 970, 1230}, {2, 1640, 1800}, {3, 400, 560}}) {
        for (uint64_t seed : {1u, 2u}) {
            auto tape = randomTape(seed);
            // Only the first word is replaced; the others stay random, so the column must depend
            // on the count alone.
            tape[0] = c.k1 << 32;
            data::TapeSource rng(tape);
            auto l = find("gauntlet").Generator(rng);
            EXPECT_GE(l.CorePosition.X, c.x0) << c.k1;
            EXPECT_LE(l.CorePosition.X, c.x1) << c.k1;
            EXPECT_GE(l.CorePosition.Y, 955);
            EXPECT_LE(l.CorePosition.Y, 985);
        }
    }
}

TEST(Templates, LastActShapes) {
    for (uint64_t seed : {10u, 11u}) {
        data::TapeSource s(randomTape(seed));
        auto split = find("split_helix").Generator(s);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(split.Paths[i].Points.back(), split.CorePositions[i]);

        data::TapeSource d(randomTape(seed));
        auto helix = find("double_helix").Generator(d);
        for (const auto& r : helix.Paths) EXPECT_EQ(r.Points[r.Points.size() - 2].Seg, data::SegType::Straight);

        data::TapeSource a(randomTape(seed));
        auto aurora = find("aurora_braid").Generator(a);
        for (const auto& r : aurora.Paths) {
            // Here the last stretch is curved as well, unlike in double_helix, so only the final
            // point is left out.
            for (size_t k = 0; k + 1 < r.Points.size(); ++k) EXPECT_EQ(r.Points[k].Seg, data::SegType::Quad);
        }
    }
}

TEST(Templates, FlowingRiverStartsAtFourHundredAndEndsAtTheRightEdge) {
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        data::TapeSource rng(randomTape(seed));
        auto l = find("flowing_river").Generator(rng);
        EXPECT_EQ(l.Paths[0].Points.front().X, 400);
        EXPECT_EQ(l.CorePosition.X, 1800);
        // m is the number of hops, one fewer than the points. The length varies with the tape, so
        // the expected draws are worked out from it: five per hop and three besides, 33 for six
        // hops.
        int64_t m = int64_t(l.Paths[0].Points.size()) - 1;
        EXPECT_EQ(rng.Draws(), 2 + 5 * m + 1);
    }
}

TEST(Templates, FigureEightWithoutTiltHasItsLobesSquare) {
    // u1 = 0.5: no tilt.
    data::TapeSource rng({word(0.5)});
    auto l = find("figure_eight").Generator(rng);
    const auto& p = l.Paths[0].Points;
    ASSERT_EQ(p.size(), 8u);
    // Without tilt the lobe corners form a rectangle about (1100, 565), 363 to each side and 325.5
    // up and down. Any tilt would make the paired x values differ.
    EXPECT_NEAR(p[2].X, 1463, 1e-9);
    EXPECT_NEAR(p[2].Y, 239.5, 1e-9);
    EXPECT_NEAR(p[3].X, 1463, 1e-9);
    EXPECT_NEAR(p[3].Y, 890.5, 1e-9);
    EXPECT_NEAR(p[5].X, 737, 1e-9);
    EXPECT_NEAR(p[5].Y, 890.5, 1e-9);
    EXPECT_NEAR(p[6].X, 737, 1e-9);
    EXPECT_NEAR(p[6].Y, 239.5, 1e-9);
}

TEST(Templates, OrbitalArmsStartOnTheOrbitAtItsSmallestRadius) {
    // u3 = 0 makes the radius 300; the empty tape draws zeros throughout.
    data::TapeSource rng({});
    auto l = find("orbital").Generator(rng);
    // With radius 300 about (1100, 565) the two arms meet the orbit at opposite ends, x 800 and x
    // 1400.
    EXPECT_NEAR(l.Paths[0].Points[1].X, 800, 1e-9);
    EXPECT_NEAR(l.Paths[0].Points[1].Y, 565, 1e-9);
    EXPECT_NEAR(l.Paths[1].Points[1].X, 1400, 1e-9);
    EXPECT_NEAR(l.Paths[1].Points[1].Y, 565, 1e-9);
}

TEST(Templates, PinballCoreStaysRightOfTheField) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        data::TapeSource rng(randomTape(seed));
        auto l = find("pinball").Generator(rng);
        int64_t m = int64_t(l.Paths[0].Points.size()) - 1;
        EXPECT_GE(l.CorePosition.X, 1250);
        // Five draws per hop again, with eight fixed ones around them; dropping one that seems to
        // have no effect would still fail here.
        EXPECT_EQ(rng.Draws(), 4 + 1 + 5 * m + 1 + 2);
    }
}

TEST(Templates, ZigzagEndsOnTheEdgeItsPointCountGives) {
    // The first draw is the count: int31 of 0 gives 4 points, of 2^32 gives 5.
    for (auto [first, x0, x1, y] : {std::tuple{int64_t(0), 1710.0, 1790.0, 747.5},
                                    std::tuple{int64_t(1) << 32, 410.0, 490.0, 784.0}}) {
        data::TapeSource rng({first, word(0.5), word(0.25)});
        auto l = find("zigzag").Generator(rng);
        EXPECT_GE(l.CorePosition.X, x0);
        EXPECT_LE(l.CorePosition.X, x1);
        EXPECT_DOUBLE_EQ(l.CorePosition.Y, y);
    }
}

TEST(Templates, EveryBattlefieldPassesTheLevelRules) {
    for (const auto& t : LevelTemplates()) {
        for (uint64_t seed = 1; seed <= 50; ++seed) {
            data::TapeSource rng(randomTape(seed));
            auto l = t.Generator(rng);
            auto why = CheckLevel(l, t.NumPaths);
            // CheckLevel returns a reason when a rule is broken and nothing otherwise. Reading
            // *why is fine because the message is only evaluated when the expectation fails, and
            // then a reason exists.
            EXPECT_FALSE(why) << t.Name << " seed " << seed << ": " << *why;
        }
    }
}

// Starts from a level that passes and breaks one thing at a time on a copy: the expected number of
// paths, the x of the start, then a core that no longer lies at the route's end. EXPECT_TRUE here
// means that a complaint came back.
TEST(LevelCheck, NamesTheBrokenRule) {
    data::LevelDef l;
    l.Paths = {data::EnemyPath{{data::PathPoint{400, 500}, data::PathPoint{1700, 500}}}};
    l.CorePosition = data::PathPoint{1700, 500};
    EXPECT_FALSE(CheckLevel(l, 1));
    EXPECT_TRUE(CheckLevel(l, 2));
    auto off = l;
    off.Paths[0].Points[0].X = 250;
    EXPECT_TRUE(CheckLevel(off, 1));
    auto astray = l;
    astray.CorePosition.Y = 600;
    EXPECT_TRUE(CheckLevel(astray, 1));
}

}  // namespace
}  // namespace hw::rogue::encounter

namespace hw::rogue::encounter {
namespace {

TEST(BossArenas, EachArchetypeHasItsOwn) {
    struct Case {
        ArchetypeID a;
        const char* name;
        int64_t paths;
    };
    for (Case c : {Case{ArchetypeID::OVERTURE, "boss_overture_assault", 3},
                   {ArchetypeID::ADAGIO, "boss_adagio_labyrinth", 1},
                   {ArchetypeID::STACCATO, "boss_staccato_jagged", 2},
                   {ArchetypeID::CRESCENDO, "boss_crescendo_expansion", 2},
                   {ArchetypeID::CACOPHONY, "boss_cacophony_chaos", 3}}) {
        const LevelTemplate* t = FindBossArena(c.a);
        // Has to stop the test, since the pointer is read right below.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Name, c.name);
        EXPECT_EQ(t->NumPaths, c.paths);
        EXPECT_EQ(t->MinAct, 0);
        // Boss arenas stay out of the catalogue, so choosing from the ordinary templates can't
        // produce one.
        for (const auto& row : LevelTemplates()) EXPECT_NE(row.Name, t->Name);
        for (uint64_t seed : {1u, 2u}) {
            data::TapeSource rng(randomTape(seed));
            auto l = t->Generator(rng);
            EXPECT_FALSE(CheckLevel(l, t->NumPaths)) << c.name;
        }
    }
    // An archetype without an arena gives null, not a default arena.
    EXPECT_EQ(FindBossArena(ArchetypeID(7)), nullptr);
}

TEST(BossArenas, StaccatoDrawsItsUnusedLastHop) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        data::TapeSource rng(randomTape(seed));
        auto l = FindBossArena(ArchetypeID::STACCATO)->Generator(rng);
        int64_t hops = 0;
        for (const auto& r : l.Paths) hops += int64_t(r.Points.size()) - 1;
        // hops counts each route's last hop too, so the five draws for it must be taken even
        // though it goes unused. Skipping them would shift the second route.
        EXPECT_EQ(rng.Draws(), 2 + 2 + 5 * hops);
    }
}

TEST(BossArenas, AdagioIsOneLongSpiral) {
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        data::TapeSource rng(randomTape(seed));
        auto l = FindBossArena(ArchetypeID::ADAGIO)->Generator(rng);
        size_t n = l.Paths[0].Points.size();
        EXPECT_TRUE(n >= 17 && n <= 20) << n;
    }
}

}  // namespace
}  // namespace hw::rogue::encounter
