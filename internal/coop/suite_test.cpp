/*
 * Covers the Relay rate formula, a minimal claim that resolves, claims that must not, and the
 * ability table. The claims vary one rank 1 fixture and go through the real sanitiser and suite
 * data.
 */
#include "internal/coop/suite.hpp"

#include <gtest/gtest.h>

namespace hw::coop {
namespace {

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

TEST(CoopSuite, RelayRatesAreCapped) {
    struct row {
        int64_t points, bps;
    };
    // The rows sit above, on and inside the cap, then at zero and below it.
    for (auto r : {row{25, 11000}, row{20, 11000}, row{7, 10350}, row{0, 10000}, row{-3, 10000}})
        EXPECT_EQ(relayRateBPS(r.points), r.bps) << r.points;
}

TEST(CoopSuite, ABareClaimResolvesWithNeutralRates) {
    auto r = resolveCoopCommandRuntime(overture());
    ASSERT_TRUE(r);
    const auto& s = r->State;
    EXPECT_TRUE(s.Valid);
    EXPECT_EQ(s.HeroID, "hero_overture");
    // The fixture sets no hero, so this value was filled in by the sanitising.
    EXPECT_EQ(r->Profile.SelectedHero, "hero_overture");
    EXPECT_EQ(s.PackageCount, 1);
    EXPECT_EQ(s.TowerCount, 3);
    EXPECT_TRUE(s.grants("drone"));
    EXPECT_TRUE(s.grants("hero_overture"));
    EXPECT_FALSE(s.grants("sentinel"));
    // No Relay points are allocated, so the axes rest at the base rate.
    EXPECT_EQ(s.EconomyBPS, 10000);
    EXPECT_EQ(s.UnisonDurationBPS, 10000);
    EXPECT_EQ(s.ARIALoadout, (std::array<int64_t, 2>{3, 6}));
}

// Each claim has one fault. Only the empty result is checked, not which step refused it.
TEST(CoopSuite, FaultyClaimsResolveToNoSuite) {
    auto wrongPackages = overture();
    wrongPackages.Coop->PackageIDs = std::vector<std::string>{"overture-r02"};
    auto noClaim = overture();
    noClaim.Coop.reset();
    auto foreignVariation = overture();
    foreignVariation.Coop->VariationID = "no_such_variation";
    for (const auto& p : {wrongPackages, noClaim, foreignVariation}) EXPECT_FALSE(resolveCoopCommandRuntime(p));
}

TEST(CoopSuite, AriaStarUpgrades) {
    EXPECT_EQ(ariaStarUpgrade(2), "star_dis_1");
    // 7 is the first type past the table.
    EXPECT_EQ(ariaStarUpgrade(7), "");
}

}  // namespace
}  // namespace hw::coop
