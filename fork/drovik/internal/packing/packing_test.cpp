#include <gtest/gtest.h>

#include <vector>

#include "fork/drovik/internal/packing/packing.hpp"
#include "internal/core/testing/alloc_counter.hpp"

namespace drovik::packing {
namespace {

Rectangle R(int x0, int y0, int x1, int y1) { return Rectangle::Rect(x0, y0, x1, y1); }

TEST(Packing, FixedSequencePlacements) {
    struct Step { int w, h; Rectangle want; std::pair<int, int> size; };
    const Step steps[] = {
        {10, 10, R(0, 0, 10, 10), {16, 16}},
        {20, 5, R(10, 0, 30, 5), {32, 16}},  // free edges stretch
        {6, 6, R(0, 10, 6, 16), {32, 16}},
        {16, 16, R(32, 0, 48, 16), {64, 16}},  // the wider candidate first
    };
    Page p(16, 16, 1024);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.want.String());
        auto* n = p.Alloc(s.w, s.h);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->Region(), s.want);
        EXPECT_EQ(p.Size(), s.size);
    }
    EXPECT_EQ(p.AllocatedRegion(), R(0, 0, 48, 16));
}

TEST(Packing, GrowthWrapsWhenEdgeIsUsed) {
    Page p(16, 16, 32);
    auto* a = p.Alloc(16, 16);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Region(), R(0, 0, 16, 16));
    auto* b = p.Alloc(1, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Region(), R(16, 0, 17, 1));
    EXPECT_EQ(p.Size(), (std::pair<int, int>{32, 16}));
    EXPECT_EQ(a->Region(), R(0, 0, 16, 16));
}

TEST(Packing, TooLargeIsRefusedAndRolledBack) {
    Page p(16, 16, 64);
    ASSERT_NE(p.Alloc(8, 8), nullptr);
    EXPECT_EQ(p.Alloc(65, 1), nullptr);
    EXPECT_EQ(p.Size(), (std::pair<int, int>{16, 16}));
    Page full(64, 64, 64);
    ASSERT_NE(full.Alloc(64, 64), nullptr);
    EXPECT_EQ(full.Alloc(1, 1), nullptr);
}

TEST(Packing, SplitChoice) {
    Page p(16, 16, 16);
    EXPECT_EQ(p.Alloc(16, 4)->Region(), R(0, 0, 16, 4));  // full width: a row
    Page q(16, 16, 16);
    EXPECT_EQ(q.Alloc(4, 4)->Region(), R(0, 0, 4, 4));
    // Tie on a square leaf cuts a column: the rest of the column is below.
    EXPECT_EQ(q.Alloc(4, 12)->Region(), R(0, 4, 4, 16));
}

TEST(Packing, FreeMergesBack) {
    Page p(16, 16, 256);
    std::vector<Node*> ns;
    for (int i = 0; i < 10; ++i) ns.push_back(p.Alloc(7 + i, 5));
    for (auto* n : ns) p.Free(n);
    EXPECT_TRUE(p.IsEmpty());
    EXPECT_EQ(p.AllocatedRegion(), Rectangle{});
}

// Placements take their nodes from the page's own store and freed regions
// give them back: a glyph page places a line of text without allocating, a
// page past its first nodes keeps its regions apart, and places again from
// what it freed without allocating.
TEST(Packing, PlacementsUseThePagesOwnNodes) {
    Page p(1024, 1024, 4096);
    std::vector<Node*> ns;
    ns.reserve(400);
    auto place = [&](int i) { return p.Alloc(9 + i % 5, 14 + i % 3); };
    hw::testing::AllocationCounter allocs;
    for (int i = 0; i < 12; ++i) ns.push_back(place(i));
    EXPECT_EQ(allocs.Count(), 0u);
    for (int i = 12; i < 400; ++i) ns.push_back(place(i));
    for (size_t a = 0; a < ns.size(); ++a) {
        ASSERT_NE(ns[a], nullptr);
        for (size_t b = 0; b < a; ++b) ASSERT_TRUE(ns[a]->Region().Intersect(ns[b]->Region()).Empty()) << a << " " << b;
    }
    for (auto* n : ns) p.Free(n);
    EXPECT_TRUE(p.IsEmpty());
    allocs.Reset();
    for (int i = 0; i < 400; ++i) ASSERT_NE(place(i), nullptr);
    EXPECT_EQ(allocs.Count(), 0u);
}

TEST(PackingDeath, Misuse) {
    EXPECT_DEATH(Page(12, 16, 64), "packing: initWidth must be a positive power of 2 but 12");
    EXPECT_DEATH(Page(16, 16, 0), "packing: maxSize must be a positive power of 2 but 0");
    Page p(16, 16, 64);
    EXPECT_DEATH(p.Alloc(0, 3), "packing: width and height must > 0");
}

}  // namespace
}  // namespace drovik::packing
