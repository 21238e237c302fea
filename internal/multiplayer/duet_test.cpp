#include <gtest/gtest.h>

#include <functional>

#include "internal/core/format.hpp"
#include "internal/data/data.hpp"
#include "internal/multiplayer/duet.hpp"
#include "internal/multiplayer/lobby.hpp"
#include "internal/multiplayer/profile.hpp"
#include "internal/multiplayer/session_fixture.hpp"

namespace hw::multiplayer {
namespace {

struct Duet : ::testing::Test {
    static void SetUpTestSuite() { data::Init(); }
};

// A bare rank-1 claim: the suite's first three towers and both rank-1 abilities.
ProfileSnapshot claim(std::string suite) {
    ProfileSnapshot p;
    // emplace creates the block inside p, and c refers to it; hero, towers and ARIA slots stay
    // empty, which makes the claim bare.
    auto& c = p.Coop.emplace();
    c.SuiteID = suite;
    c.Rank = 1;
    c.PackageIDs = std::vector<std::string>{suite + "-r01"};
    // The comma joins both assignments under the one if. A suite not listed here gets no loadout,
    // and its claim would be refused.
    if (suite == "overture") c.TowerLoadout = {{"pulse", "drone", "tempo"}}, c.ARIALoadout = {3, 6};
    if (suite == "adagio") c.TowerLoadout = {{"slowing", "beam", "missile"}}, c.ARIALoadout = {1, 2};
    if (suite == "staccato") c.TowerLoadout = {{"rapid", "sniper", "sentinel"}}, c.ARIALoadout = {6, 5};
    c.StoryFrontier = 1;
    return p;
}

// The claim at a higher XP, with the packages and slots that rank asks for.
ProfileSnapshot ranked(std::string suite, int64_t xp, int64_t rank, std::vector<std::string> towers) {
    ProfileSnapshot p = claim(suite);
    // Both are stored as given. The sanitiser derives the rank from XP itself, so a caller must
    // pass values that agree, such as 3600 and 4.
    p.Coop->ClaimedXP = xp;
    p.Coop->Rank = rank;
    // claim already added the r01 package; without the clear it would be listed twice and the
    // package count would be one too high.
    p.Coop->PackageIDs->clear();
    for (int64_t r = 1; r <= rank; ++r) p.Coop->PackageIDs->push_back(Sprintf("%s-r%02d", suite, r));
    p.Coop->TowerLoadout = std::move(towers);
    return p;
}

// Gives success a text of its own, so both outcomes can be compared as strings and a wrong one
// prints its message.
std::string failure(const Result<ProfileSnapshot>& r) { return r ? "ok" : r.error().Message(); }

TEST_F(Duet, BareClaimProjectsTheSuite) {
    auto r = SanitizeDuetProfileSnapshot(claim("overture"));
    ASSERT_TRUE(r) << r.error().Message();
    EXPECT_EQ(r->SelectedHero, "hero_overture");
    ASSERT_TRUE(r->Towers);
    std::vector<std::string> ids;
    for (const auto& t : *r->Towers) ids.push_back(t.TowerID);
    // Sorted by ID, with the hero between drone and pulse; the indices below and in
    // ProjectionMustMatch rest on this order.
    EXPECT_EQ(ids, (std::vector<std::string>{"drone", "hero_overture", "pulse", "tempo"}));
    EXPECT_EQ((*r->Towers)[1].HeroLevel, 1);
    EXPECT_EQ((*r->Towers)[0].HeroLevel, 0);
    EXPECT_EQ(r->ARIASlots, (std::array<int64_t, 4>{3, 6, 0, 0}));
    // The projection is its own projection, through the dispatcher too.
    auto again = SanitizeProfileSnapshot(*r);
    ASSERT_TRUE(again) << again.error().Message();
    // The output has towers and a hero, so this second pass goes through the comparison instead of
    // the bare path and must change nothing.
    EXPECT_EQ(*again, *r);
}

TEST_F(Duet, ProjectionMustMatch) {
    const ProfileSnapshot good = *SanitizeDuetProfileSnapshot(claim("overture"));
    // Each edit touches a derived field and leaves the Coop block alone, so the block passes and
    // the comparison has to catch it. Index 0 is drone, 1 the hero, 2 pulse. The swap keeps the
    // same towers and fails on order alone.
    const std::function<void(ProfileSnapshot&)> edits[] = {
        [](ProfileSnapshot& p) { (*p.Towers)[0].Skills = {"x"}; },
        [](ProfileSnapshot& p) { (*p.Towers)[0].AvailableModes = {"x"}; },
        [](ProfileSnapshot& p) { (*p.Towers)[2].ManualTargeting = true; },
        [](ProfileSnapshot& p) { (*p.Towers)[1].HeroLevel = 2; },
        [](ProfileSnapshot& p) { std::swap((*p.Towers)[0], (*p.Towers)[2]); },
        [](ProfileSnapshot& p) { p.ARIASlots[2] = 4; },
        [](ProfileSnapshot& p) { p.SelectedHero = "hero_adagio"; },
    };
    for (const auto& edit : edits) {
        // A fresh copy, or the edits would pile up and hide one another.
        ProfileSnapshot p = good;
        edit(p);
        EXPECT_EQ(failure(SanitizeDuetProfileSnapshot(p)), "DUET profile projection does not match its Command Suite");
    }
}

TEST_F(Duet, ClaimFaults) {
    const std::string ov = "Command Suite \"overture\"";
    struct Case {
        std::function<void(ProfileSnapshot&)> edit;
        std::string want;
    };
    // The sanitiser reports the first fault it meets, so an edit must get past the checks before
    // its own; the duplicate medal case, for one, needs operation 1 cleared first. Several values
    // sit one past a limit: identifiers of 97 characters, 36701 XP, a recommission count of 256,
    // operation 13, difficulty 5.
    const Case cases[] = {
        {[](ProfileSnapshot& p) { p.Coop.reset(); }, "DUET profile is missing a Command Suite"},
        {[](ProfileSnapshot& p) { p.SeenFlying = true; }, "DUET profile contains solo progression"},
        {[](ProfileSnapshot& p) { p.StarUpgrades = {"a"}; }, "DUET profile contains solo progression"},
        {[](ProfileSnapshot& p) { p.Coop->VariationID = std::string(97, 'v'); }, "invalid DUET profile identifier"},
        {[](ProfileSnapshot& p) { p.Coop->SuiteID = "finale"; }, "unknown Command Suite \"finale\""},
        {[](ProfileSnapshot& p) { p.Coop->ClaimedXP = 999, p.Coop->Rank = 2; },
         ov + " rank 2 does not match XP-derived rank 1"},
        {[](ProfileSnapshot& p) { p.Coop->ClaimedXP = 36701, p.Coop->Rank = 15; }, ov + " XP is out of bounds"},
        {[](ProfileSnapshot& p) { p.Coop->ClaimedXP = -1; }, ov + " XP is out of bounds"},
        {[](ProfileSnapshot& p) { p.Coop->RecommissionCount = 256; }, ov + " recommission count is out of bounds"},
        {[](ProfileSnapshot& p) { p.Coop->PackageIDs.reset(); }, ov + " package claim is incomplete"},
        {[](ProfileSnapshot& p) { p.Coop->PackageIDs = {{"overture-r02"}}; },
         ov + " has invalid rank package \"overture-r02\""},
        {[](ProfileSnapshot& p) { p.Coop->TowerLoadout->push_back("sentinel"); },
         ov + " equips 4 towers; rank 1 requires 3"},
        {[](ProfileSnapshot& p) { p.Coop->TowerLoadout->back() = "prism"; },
         "tower \"prism\" is not unlocked for Command Suite \"overture\" at rank 1"},
        {[](ProfileSnapshot& p) { p.Coop->TowerLoadout->back() = std::string(97, 't'); },
         ov + " has invalid tower identifier"},
        {[](ProfileSnapshot& p) { p.Coop->TowerLoadout->back() = "pulse"; }, ov + " repeats tower \"pulse\""},
        {[](ProfileSnapshot& p) { p.Coop->ARIALoadout = {0, 3}; },
         "ARIA ability 0 is not unlocked for Command Suite \"overture\" at rank 1"},
        {[](ProfileSnapshot& p) { p.Coop->ARIALoadout = {3, 4}; },
         "ARIA ability 4 is not unlocked for Command Suite \"overture\" at rank 1"},
        {[](ProfileSnapshot& p) { p.Coop->ARIALoadout = {3, 3}; }, ov + " repeats ARIA ability 3"},
        {[](ProfileSnapshot& p) { p.Coop->VariationID = "overture_v1_divided_baton"; },
         "Variation \"overture_v1_divided_baton\" is not unlocked for Command Suite \"overture\""},
        {[](ProfileSnapshot& p) { p.Coop->VariationID = "adagio_v1_thin_ice", p.Coop->RecommissionCount = 1; },
         "Variation \"adagio_v1_thin_ice\" is not unlocked for Command Suite \"overture\""},
        {[](ProfileSnapshot& p) { p.Coop->RelayPoints = 61; }, "DUET Relay point claim is out of bounds"},
        {[](ProfileSnapshot& p) { p.Coop->RelayAllocation = {{"hero_output", 1}}; },
         "invalid DUET Relay allocation: Relay allocation uses 1 of 0 earned points"},
        {[](ProfileSnapshot& p) { p.Coop->StoryFrontier = 0; }, "DUET story frontier claim is out of bounds"},
        {[](ProfileSnapshot& p) { p.Coop->StoryFrontier = 4, p.Coop->ClearedOperations = {1, 3}; },
         "DUET story frontier 4 is missing clear 2"},
        {[](ProfileSnapshot& p) { p.Coop->StoryFrontier = 13, p.Coop->ClearedOperations = {1, 2, 3}; },
         "DUET story frontier 13 is missing clear 4"},
        {[](ProfileSnapshot& p) { p.Coop->ClearedOperations = {13}; }, "invalid cleared DUET operation 13"},
        {[](ProfileSnapshot& p) { p.Coop->ClearedOperations = {2, 2}; }, "duplicate cleared DUET operation 2"},
        {[](ProfileSnapshot& p) { p.Coop->ClearedOperations = {1}, p.Coop->OperationMedals = {{1, 2, 2}}; },
         "invalid DUET medal claim for operation 1"},
        {[](ProfileSnapshot& p) { p.Coop->ClearedOperations = {1}, p.Coop->OperationMedals = {{1, 5, 1}}; },
         "invalid DUET medal claim for operation 1"},
        {[](ProfileSnapshot& p) { p.Coop->OperationMedals = {{2, 2, 1}}; },
         "DUET medal claim references uncleared operation 2"},
        {[](ProfileSnapshot& p) { p.Coop->ClearedOperations = {1}, p.Coop->OperationMedals = {{1, 2, 1}, {1, 2, 3}}; },
         "duplicate DUET medal claim for operation 1 difficulty 2"},
    };
    for (const auto& c : cases) {
        ProfileSnapshot p = claim("overture");
        c.edit(p);
        EXPECT_EQ(failure(SanitizeDuetProfileSnapshot(p)), c.want);
    }
}

TEST_F(Duet, RankBoundariesAndCanonicalLists) {
    // XP 1000 is rank 2; rank 3 still equips three, 4 and 9 four, 10 five.
    EXPECT_EQ(failure(SanitizeDuetProfileSnapshot(ranked("overture", 1000, 2, {"pulse", "drone", "rapid"}))), "ok");
    EXPECT_EQ(failure(SanitizeDuetProfileSnapshot(ranked("overture", 2200, 3, {"pulse", "drone", "rapid"}))), "ok");
    // 3600 XP gives rank 4, so the rank and package checks pass and the slot count is what fails.
    EXPECT_EQ(failure(SanitizeDuetProfileSnapshot(ranked("overture", 3600, 4, {"pulse", "drone", "rapid"}))),
              "Command Suite \"overture\" equips 3 towers; rank 4 requires 4");
    EXPECT_EQ(
        failure(SanitizeDuetProfileSnapshot(ranked("overture", 14200, 9, {"pulse", "drone", "rapid", "prism"}))),
        "ok");
    EXPECT_EQ(failure(SanitizeDuetProfileSnapshot(
                  ranked("overture", 17200, 10, {"pulse", "drone", "rapid", "prism", "tempo"}))),
              "ok");
    auto top = ranked("overture", 36700, 15, {"pulse", "drone", "rapid", "prism", "tempo"});
    top.Coop->RelayPoints = 10;
    // Axes at zero points are valid with ten points unspent, and disappear from the result.
    top.Coop->RelayAllocation = {{"hero_output", 0}, {"link_potency", 0}};
    // Frontier 3 needs clears 1 and 2; 5 lies past it and is allowed. Clears and medals are out of
    // order here and must come back sorted.
    top.Coop->StoryFrontier = 3;
    top.Coop->ClearedOperations = {2, 1, 5};
    top.Coop->OperationMedals = {{5, 1, 7}, {1, 3, 5}, {1, 2, 1}};
    auto r = SanitizeDuetProfileSnapshot(top);
    ASSERT_TRUE(r) << r.error().Message();
    EXPECT_TRUE(r->Coop->RelayAllocation.empty());
    EXPECT_EQ(r->Coop->ClearedOperations, (std::vector<int64_t>{1, 2, 5}));
    EXPECT_EQ(r->Coop->OperationMedals,
              (std::vector<CoopOperationMedalClaim>{{1, 2, 1}, {1, 3, 5}, {5, 1, 7}}));
    // Thirteen needs every operation cleared.
    top.Coop->StoryFrontier = 13;
    // The medals set above stay valid, because operations 1 and 5 are among these clears.
    top.Coop->ClearedOperations = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(failure(SanitizeDuetProfileSnapshot(top)), "ok");
}

TEST_F(Duet, Pairs) {
    auto ok = SanitizeDuetProfilePair({claim("overture"), claim("adagio")});
    ASSERT_TRUE(ok) << ok.error().Message();
    EXPECT_TRUE(ValidateDuetActOneProfilePair(*ok));

    auto same = SanitizeDuetProfilePair({claim("overture"), claim("overture")});
    // Each seat passes by itself, so the fault is the pair's and names no seat.
    EXPECT_EQ(same.error().Message(), "DUET requires two distinct Command Suites");
    ProfileSnapshot broken = claim("adagio");
    broken.SeenFlying = true;
    auto seat = SanitizeDuetProfilePair({claim("overture"), broken});
    // The seat is put in front of the inner message by wrapping, and the cause still holds the
    // inner error without the prefix.
    EXPECT_EQ(seat.error().Message(), "seat 1 DUET profile: DUET profile contains solo progression");
    ASSERT_NE(seat.error().Cause(), nullptr);
    EXPECT_EQ(seat.error().Cause()->Message(), "DUET profile contains solo progression");
}

TEST_F(Duet, ActOne) {
    auto act = [](DuetProfilePair p) {
        auto r = ValidateDuetActOneProfilePair(p);
        return r ? std::string("ok") : r.error().Message();
    };
    const auto at7 = *SanitizeDuetProfileSnapshot(ranked("overture", 9100, 7, {"pulse", "drone", "prism", "rapid"}));
    const auto adagio = *SanitizeDuetProfileSnapshot(claim("adagio"));
    EXPECT_EQ(act({at7, adagio}), "ok");
    // Edited after sanitising, which leaves Rank at 7: the XP alone breaks the cap, by one point
    // over 9100.
    auto over = at7;
    over.Coop->ClaimedXP = 9101;
    EXPECT_EQ(act({over, adagio}), "seat 0 Command Suite exceeds the Act I rank-7 field cap");
    EXPECT_EQ(act({adagio, *SanitizeDuetProfileSnapshot(claim("staccato"))}),
              "seat 1 selected a Command Suite not authored for Act I");
    auto variation = adagio;
    variation.Coop->VariationID = "adagio_v1_thin_ice";
    EXPECT_EQ(act({at7, variation}), "seat 1 selected a Variation not active in Act I");
    auto relay = adagio;
    relay.Coop->RelayPoints = 1;
    EXPECT_EQ(act({at7, relay}), "seat 1 claimed Relay Matrix effects not active in Act I");
    // Both seats pass their own checks, which leaves the comparison between them to fail.
    EXPECT_EQ(act({at7, at7}), "Act I requires one Overture and one Adagio Command Suite");
}

TEST_F(Duet, LinkFixUpChangesOnlyTheLastSlotOfTheSeatThatLacksIt) {
    // Overture's pulse, drone, tempo and Adagio's slowing, beam, missile share no Link.
    const DuetProfilePair pair = {claim("overture"), claim("adagio")};
    EXPECT_FALSE(DuetProfilesHaveEquippedLink(pair));
    auto fixed = EnsureDuetLinkCompatiblePair(pair);
    ASSERT_TRUE(fixed) << fixed.error().Message();
    EXPECT_TRUE(fixed->second);
    EXPECT_TRUE(DuetProfilesHaveEquippedLink(fixed->first));
    // spotter_relay needs sentinel in Adagio's kit, which it never has;
    // cadence_bus joins two Overture towers; intercept_bus: Overture's
    // sentinel and Adagio's missile (already equipped).
    EXPECT_EQ(*fixed->first[0].Coop->TowerLoadout, (std::vector<std::string>{"pulse", "drone", "sentinel"}));
    EXPECT_EQ(*fixed->first[1].Coop->TowerLoadout, *pair[1].Coop->TowerLoadout);
    EXPECT_EQ(*pair[0].Coop->TowerLoadout, (std::vector<std::string>{"pulse", "drone", "tempo"}));

    // A second run finds the Link in place, so it reports no change and returns an equal pair.
    auto again = EnsureDuetLinkCompatiblePair(fixed->first);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->second);
    EXPECT_EQ(again->first, fixed->first);
}

TEST_F(Duet, GameStartSanitisesThePairAndAsksCrossfadeForALink) {
    const GameStartRules rules{"hash", std::nullopt};
    auto g = decodeGameStartPayload(fixture::duetStartJSON("hash"), rules);
    ASSERT_TRUE(g) << g.error().Message();
    EXPECT_EQ(g->Profiles[0].SelectedHero, "hero_overture");
    EXPECT_EQ(g->Profiles[1].ARIASlots, (std::array<int64_t, 4>{1, 2, 0, 0}));

    std::string crossfade = fixture::duetStartJSON("hash");
    // The replacement swaps nine characters at the first match. If the fixture stopped containing
    // this text, find would give npos and replace would throw, so the test cannot pass on
    // unchanged JSON.
    crossfade.replace(crossfade.find(R"("level":1)"), 9, R"("level":3)");
    auto c = decodeGameStartPayload(crossfade, rules);
    ASSERT_FALSE(c);
    // The same profiles are accepted at level 1; at level 3 decoding requires a Link and reports
    // its absence instead of equipping one.
    EXPECT_EQ(c.error().Message(), "Crossfade game start has no equipped cross-owner Link");

    std::string shapeOnly = fixture::duetStartJSON("hash");
    // The first match belongs to seat 0, as the expected message shows. 1000 XP is rank 2 while
    // the claim still says rank 1, and the profile's fault surfaces from the game-start decoder
    // with its seat.
    shapeOnly.replace(shapeOnly.find(R"("xp":0)"), 6, R"("xp":1000)");
    EXPECT_EQ(decodeGameStartPayload(shapeOnly, rules).error().Message(),
              "seat 0 DUET profile: Command Suite \"overture\" rank 1 does not match XP-derived rank 2");
}

}  // namespace
}  // namespace hw::multiplayer
