/*
 * Checks the session step at two levels: first one profile through advanceCoopSessionCommand, for
 * the XP cap, rank, loadout and refusals, then a pair through applyResultToSessionProfiles, for
 * victory claims, replays and the both-or-neither rule. Results are fed back in as the next input,
 * so later expectations build on earlier calls.
 */
#include "internal/coop/session.hpp"

#include <gtest/gtest.h>

#include "internal/data/coop.hpp"

namespace hw::coop {
namespace {

// A rank 1 claim whose package and three towers fit that rank; the tests change single fields from
// here.
multiplayer::ProfileSnapshot overture() {
    multiplayer::ProfileSnapshot p;
    auto& c = p.Coop.emplace();
    c.SuiteID = "overture";
    c.Rank = 1;
    c.PackageIDs = std::vector<std::string>{"overture-r01"};
    c.TowerLoadout = {{"pulse", "drone", "tempo"}};
    c.ARIALoadout = {3, 6};
    c.StoryFrontier = 1;
    return p;
}

TEST(CoopSession, XPStopsAtRankSevenAndTheLoadoutGrowsWithTheRank) {
    auto p = overture();
    // Rank is left at 1 here, so the expected 3 can only come from the XP.
    p.Coop->ClaimedXP = 2200;
    auto r3 = advanceCoopSessionCommand(0, p);
    ASSERT_TRUE(r3) << r3.error().Message();
    EXPECT_EQ(r3->Coop->Rank, 3);
    EXPECT_EQ(r3->Coop->TowerLoadout->size(), 3u);

    // Continues from the rank 3 result: 2200 plus 1400 is 3600, which reaches rank 4 and opens a
    // fourth slot.
    auto r4 = advanceCoopSessionCommand(1400, *r3);
    ASSERT_TRUE(r4) << r4.error().Message();
    EXPECT_EQ(r4->Coop->Rank, 4);
    const auto& loadout = *r4->Coop->TowerLoadout;
    ASSERT_EQ(loadout.size(), 4u);
    EXPECT_EQ(std::vector(loadout.begin(), loadout.begin() + 3), (std::vector<std::string>{"pulse", "drone", "tempo"}));
    const auto unlocked = *data::CoopCommandUnlockedTowers("overture", 4);
    // Checks that the new tower belongs to the rank 4 roster without naming it, so the order of
    // the roster data may change.
    EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), loadout[3]), unlocked.end());
    EXPECT_EQ(r4->Coop->PackageIDs->size(), data::CoopCommandUnlockedPackages("overture", 4)->size());
    EXPECT_EQ(r4->Coop->ARIALoadout, (std::array<int64_t, 2>{3, 6}));

    // Starts again from p, which the earlier calls left alone. 9000 plus 500 would be 9500 and has
    // to stop at the cap.
    p.Coop->ClaimedXP = 9000;
    auto top = advanceCoopSessionCommand(500, p);
    ASSERT_TRUE(top) << top.error().Message();
    EXPECT_EQ(top->Coop->ClaimedXP, 9100);
    EXPECT_EQ(top->Coop->Rank, 7);

    EXPECT_EQ(advanceCoopSessionCommand(-1, p).error().Message(), "DUET session XP delta is negative");
    EXPECT_EQ(advanceCoopSessionCommand(0, multiplayer::ProfileSnapshot{}).error().Message(),
              "DUET session profile is missing a Command Suite");
}

// The seats use different suites, so each one's packages and roster must be looked up by its own
// SuiteID.
TEST(CoopSession, AVictoryClearsTheOperationAndMovesTheFrontier) {
    std::array<multiplayer::ProfileSnapshot, 2> ps{overture(), overture()};
    ps[1].Coop->SuiteID = "adagio";
    ps[1].Coop->PackageIDs = std::vector<std::string>{data::CoopCommandUnlockedPackages("adagio", 1)->front().ID};
    ps[1].Coop->TowerLoadout = {{"slowing", "beam", "gravity"}};
    // Takes two abilities that adagio has at rank 1 from the data instead of fixing their numbers
    // here.
    const auto aria = *data::CoopCommandUnlockedARIA("adagio", 1);
    ps[1].Coop->ARIALoadout = {int64_t(aria.at(0)), int64_t(aria.at(1))};
    // Operations 1 and 2 are cleared, so clearing 3 moves the frontier exactly one step, to 4.
    for (auto& p : ps) p.Coop->ClearedOperations = {1, 2}, p.Coop->StoryFrontier = 3;
    terminalResult r;
    r.Victory = true, r.OperationID = 3, r.Difficulty = 2, r.Medals = 3;
    r.Seats[0].XPDelta = 100, r.Seats[1].XPDelta = 100;
    auto ok = applyResultToSessionProfiles(r, ps);
    ASSERT_TRUE(ok) << ok.error().Message();
    for (const auto& p : ps) {
        EXPECT_EQ(p.Coop->ClearedOperations, (std::vector<int64_t>{1, 2, 3}));
        EXPECT_EQ(p.Coop->StoryFrontier, 4);
        EXPECT_EQ(p.Coop->OperationMedalsFor(3, 2), 3);
        EXPECT_EQ(p.Coop->ClaimedXP, 100);
    }
    // A replay adds only the new medal bits.
    r.Medals = 5;
    // The stored medals are 3 (bits 0 and 1); 5 brings bits 0 and 2, and the OR gives 7. The
    // operation must not be listed twice.
    ASSERT_TRUE(applyResultToSessionProfiles(r, ps));
    EXPECT_EQ(ps[0].Coop->ClearedOperations, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(ps[0].Coop->OperationMedalsFor(3, 2), 7);

    // One seat that cannot move on leaves both as they were.
    const auto before = ps;
    // Seat 0 still has a valid delta of 100 and is advanced first, so the comparison with the copy
    // would show any early write to it.
    r.Seats[1].XPDelta = -5;
    auto bad = applyResultToSessionProfiles(r, ps);
    ASSERT_FALSE(bad);
    // The outer text names the seat and the inner error follows it unchanged.
    EXPECT_EQ(bad.error().Message(), "refresh DUET session profile for seat 1: DUET session XP delta is negative");
    EXPECT_EQ(ps, before);
}

}  // namespace
}  // namespace hw::coop
