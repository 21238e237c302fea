/*
 * Checks map generation by rule rather than against a stored map: checkInvariants walks the
 * finished acts of 300 seeds and tests IDs, links, types and role counts. Further tests cover the
 * special row, repeatability for one seed, lookups outside the map and the role normalisation that
 * generation relies on. The expected bounds and quotas are written out by hand, so a change to
 * actTable or to the quota formulas needs a matching change here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "internal/rogue/map.hpp"
#include "internal/rogue/test_source.hpp"

namespace hw::rogue {
namespace {

using testing::SeededSource;

// Adds the comparison itself, true counting as 1.
int64_t countType(const NodeMap& m, int64_t act, NodeType t) {
    int64_t n = 0;
    for (const Node* node : m.GetCurrentActNodes(act)) n += node->Type == t;
    return n;
}

// The structural rules every generated map keeps, whatever the seed.
void checkInvariants(const NodeMap& m) {
    // The bounds sum rows times width, plus one boss, over the acts: 21 + 25 + 40 + 31 = 117 at
    // the narrowest and 41 + 61 + 66 + 51 = 219 at the widest.
    ASSERT_GE(m.Size(), 117u);
    ASSERT_LE(m.Size(), 219u);
    int64_t expectID = 0;
    for (int64_t a = 0; a < 4; ++a) {
        const Act& act = m.Acts[size_t(a)];
        const int64_t R = actTable[size_t(a)].Rows;
        ASSERT_EQ(int64_t(act.Rows.size()), R + 1);
        ASSERT_EQ(act.Rows.back().size(), 1u);
        ASSERT_EQ(act.Rows.back()[0], act.BossNode);
        for (int64_t r = 0; r <= R; ++r)
            for (int64_t id : act.Rows[size_t(r)]) {
                // IDs must run on without a gap through rows and acts, which is what lets Find use
                // them as indexes.
                ASSERT_EQ(id, expectID++);
                const Node* n = m.Find(id);
                ASSERT_NE(n, nullptr);
                EXPECT_EQ(n->Act, a);
                EXPECT_EQ(n->Row, r);
                // One or two links of its own; an orphan of the next row may add more.
                if (r < R) { EXPECT_FALSE(n->Children.empty()) << "node " << id; }
                if (r == R - 1) { EXPECT_EQ(n->Children, std::vector<int64_t>{act.BossNode}); }
                if (r > 0) { EXPECT_FALSE(n->Parents.empty()) << "node " << id; }
                // Normalising a finished role again must change nothing.
                EXPECT_EQ(n->PathRole, NormalizePathRole(n->Type, n->PathRole));
                if (r == 0) { EXPECT_TRUE(n->Type == NodeType::COMBAT || n->Type == NodeType::UPGRADE); }
            }
        int64_t upgradesRow0 = 0;
        for (int64_t id : act.Rows[0]) upgradesRow0 += m.Find(id)->Type == NodeType::UPGRADE;
        EXPECT_EQ(upgradesRow0, 1);
        bool rest = false;
        // REST alone is checked, as it is placed after the SHOP and may overwrite it.
        for (int64_t r = R - 3; r < R; ++r)
            for (int64_t id : act.Rows[size_t(r)]) rest = rest || m.Find(id)->Type == NodeType::REST;
        EXPECT_TRUE(rest) << "act " << a;
        const Node* boss = m.Find(act.BossNode);
        EXPECT_EQ(boss->Type, NodeType::BOSS);
        EXPECT_EQ(boss->PathRole, "elite");
        EXPECT_EQ(boss->Progress, 1.0);

        // A role the act lacks reads as 0 below, since operator[] inserts it.
        std::map<std::string, int64_t> roles;
        for (const Node* n : m.GetCurrentActNodes(a)) roles[n->PathRole]++;
        static constexpr int64_t flood[4] = {1, 1, 2, 2}, zizidu[4] = {1, 2, 2, 3}, air[4] = {0, 1, 1, 2};
        EXPECT_LE(roles["flood"], flood[a]);
        EXPECT_LE(roles["zizidu"], zizidu[a]);
        EXPECT_LE(roles["air"], air[a]);
        // The quotas are exact only if the middle rows hold enough COMBAT nodes for all three
        // roles; act 3 needs 2 + 3 + 2 = 7. With fewer, a role may run short and just the upper
        // limits apply.
        int64_t combatMiddle = 0;
        for (const Node* n : m.GetCurrentActNodes(a))
            combatMiddle += n->Row > 0 && n->Row < R && n->Type == NodeType::COMBAT;
        if (combatMiddle >= flood[a] + zizidu[a] + air[a]) {
            EXPECT_EQ(roles["flood"], flood[a]);
            EXPECT_EQ(roles["zizidu"], zizidu[a]);
            EXPECT_EQ(roles["air"], air[a]);
        }
    }
    EXPECT_EQ(m.NextID(), expectID);
}

TEST(RogueMap, SameSeedSameMapAndGeneratorPosition) {
    SeededSource a(42), b(42);
    NodeMap m1 = GenerateMap(a);
    NodeMap m2 = GenerateMap(b);
    EXPECT_EQ(m1, m2);
    // Equal maps do not prove equal numbers of draws, so the next value compares where the two
    // generators stand.
    EXPECT_EQ(a.Intn(1 << 30), b.Intn(1 << 30));
    const int64_t firstOfAct1 = m1.Acts[1].Rows[0][0];
    EXPECT_EQ(firstOfAct1, m1.Acts[0].BossNode + 1);
}

TEST(RogueMap, InvariantsHoldOverManySeeds) {
    for (int64_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        SeededSource s(seed);
        checkInvariants(GenerateMap(s));
        // A failed ASSERT leaves just the helper, so the loop has to stop itself or later seeds
        // would pile up more failures.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(RogueMap, SpecialRowHoldsNoFight) {
    for (int64_t seed = 1; seed <= 100; ++seed) {
        SeededSource s(seed);
        NodeMap m = GenerateMap(s);
        for (int64_t a = 0; a < 4; ++a) {
            // The special row is the only middle row whose first column is
            // UPGRADE and second SHOP (or turned into a late SHOP or REST).
            bool found = false;
            // Covers rows 2 to R - 2, the range the special row is drawn from; for 10 rows that is
            // 2 to 8.
            for (size_t r = 2; r + 1 < m.Acts[size_t(a)].Rows.size() - 1 && !found; ++r) {
                const auto& row = m.Acts[size_t(a)].Rows[r];
                bool fights = false, pattern = row.size() >= 2;
                for (size_t c = 0; c < row.size(); ++c) {
                    NodeType t = m.Find(row[c])->Type;
                    fights = fights || t == NodeType::COMBAT || t == NodeType::ELITE;
                    static constexpr NodeType want[3] = {NodeType::UPGRADE, NodeType::SHOP, NodeType::EVENT};
                    // The late SHOP or REST may land in any column of this row, so both types pass
                    // wherever they stand.
                    pattern = pattern && (t == want[c % 3] || t == NodeType::SHOP || t == NodeType::REST);
                }
                found = pattern && !fights;
            }
            EXPECT_TRUE(found) << "seed " << seed << " act " << a;
        }
    }
}

TEST(RogueMap, LookupsOutsideTheMap) {
    SeededSource s(7);
    NodeMap m = GenerateMap(s);
    // Unknown IDs and acts give empty results rather than errors.
    EXPECT_TRUE(m.GetReachableNodes(99999).empty());
    EXPECT_TRUE(m.GetCurrentActNodes(4).empty());
    EXPECT_TRUE(m.GetCurrentActNodes(-1).empty());
    EXPECT_EQ(m.GetReachableNodes(0), m.Find(0)->Children);
    EXPECT_EQ(m.GetCurrentActNodes(0).back()->ID, m.Acts[0].BossNode);
    EXPECT_EQ(countType(m, 0, NodeType::BOSS), 1);
}

TEST(RogueMap, PathRoleNormalisation) {
    struct Case {
        NodeType type;
        const char* role;
        const char* want;
    };
    // COMBAT keeps a known role and turns an empty or unknown one into standard. ELITE and BOSS
    // become elite whatever they held, and the other types tried here lose their role.
    const Case cases[] = {
        {NodeType::COMBAT, "", "standard"},   {NodeType::COMBAT, "bogus", "standard"}, {NodeType::COMBAT, "air", "air"},
        {NodeType::COMBAT, "elite", "elite"}, {NodeType::ELITE, "flood", "elite"},     {NodeType::BOSS, "", "elite"},
        {NodeType::EVENT, "air", ""},         {NodeType::UPGRADE, "standard", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizePathRole(c.type, c.role), c.want) << c.role;
}

}  // namespace
}  // namespace hw::rogue
