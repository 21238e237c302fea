/*
 * Exercises the co-op result ledger: a match result goes in, and the tests read back the awards,
 * story frontier, medals, claims and save outcome. Many of them build a Manager from an in-memory
 * profile, apply results that differ by nonce, and compare the returned summary with the getters.
 * Others call the validator, the profile repair or the write backoff directly, without a Manager.
 * Session and nonce together form the key that makes a result count once. The durable and peer
 * tests work in a real directory, where the order of create, apply and close matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <unistd.h>

#include "internal/data/coop.hpp"
#include "internal/data/data.hpp"
#include "internal/save/coop_ledger.hpp"
#include "internal/save/ledger.hpp"
#include "internal/save/manager.hpp"

namespace hw::save {
namespace {

// The normalizers go into the options before the Manager is built, and the profile is then handed
// over from memory. Callers shape the PlayerData first, since it is moved in and their own copy is
// not linked to the ledger afterwards.
std::unique_ptr<Manager> coopLedger(PlayerData p = defaultPlayerData()) {
    Manager::Options o;
    o.Ledgers = NewContentLedgerNormalizers();
    auto m = Manager::newManagerWithDir("", true, o);
    m->LoadProfileFixture(std::move(p));
    return m;
}

// A completed result that passes validation as it stands, so a test changes only the field it is
// about. The session is fixed, which leaves the nonce alone to tell two results apart: reuse it
// for a duplicate, change it for a new match.
CoopMatchResult clear(int64_t op, std::string nonce, int64_t xp = 0, uint8_t medals = 0) {
    CoopMatchResult r;
    r.SessionID = "lan-session-1";
    r.ResultNonce = std::move(nonce);
    r.OperationID = op;
    r.Difficulty = 2;
    r.CommandSuiteID = "overture";
    r.Completed = true;
    r.XPDelta = xp;
    r.Medals = medals;
    return r;
}

// Looks the ID up in the content, so the tests hold no variation names of their own. The suite
// must exist and have at least one variation, because the definition is dereferenced unchecked.
std::string variationOf(std::string_view suite) { return data::GetCoopCommandDef(suite)->Variations.at(0).ID; }

// The first flag is the in-order clear and the second the assisted one; no difficulty medals are
// recorded.
CoopOperationProgress inOrder() { return CoopOperationProgress{true, false, std::nullopt}; }

// Each row breaks one rule of an otherwise valid result and expects the exact text for it. The XP
// rows pin both edges of the range: 100000 passes and 100001 fails.
TEST(CoopLedger, ValidationNamesTheFirstFault) {
    data::Init();
    struct Case {
        const char* name;
        void (*edit)(CoopMatchResult&);
        const char* want;  // empty: passes
    };
    const Case cases[] = {
        {"nonce with a blank", [](CoopMatchResult& r) { r.ResultNonce = " n1"; }, "missing or malformed session/result nonce"},
        {"operation 13", [](CoopMatchResult& r) { r.OperationID = 13; }, "unknown operation 13"},
        {"unknown suite", [](CoopMatchResult& r) { r.CommandSuiteID = "nocturne"; }, "unknown Command Suite \"nocturne\""},
        {"difficulty 5", [](CoopMatchResult& r) { r.Difficulty = 5; }, "difficulty 5"},
        {"XP -1", [](CoopMatchResult& r) { r.XPDelta = -1; }, "XP delta -1"},
        {"XP 100000", [](CoopMatchResult& r) { r.XPDelta = 100000; }, ""},
        {"XP 100001", [](CoopMatchResult& r) { r.XPDelta = 100001; }, "XP delta 100001"},
        {"crystals -1", [](CoopMatchResult& r) { r.CrystalDelta = -1; }, "crystal delta -1"},
        {"medals 8", [](CoopMatchResult& r) { r.Medals = 8; }, "medal mask 0x8"},
        {"incomplete with a flag",
         [](CoopMatchResult& r) { r.Completed = false, r.StoryFlags = {"act_one"}; },
         "incomplete match carries completion rewards"},
        {"33 cosmetics", [](CoopMatchResult& r) { r.CosmeticUnlocks.assign(33, "c"); }, "too many flag rewards"},
        {"bad reward", [](CoopMatchResult& r) { r.StoryFlags = {"ok", "not ok"}; }, "malformed reward ID \"not ok\""},
        {"anomaly tier 0", [](CoopMatchResult& r) { r.Anomaly = CoopAnomalyResult{1, "2026-W51", 0}; }, "malformed anomaly claim"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh result for each row keeps one edit from leaking into the next.
        auto r = clear(1, "n1");
        c.edit(r);
        auto v = validateCoopMatchResult(r);
        if (*c.want == 0) {
            EXPECT_TRUE(v);
            continue;
        }
        // Must stop the test here, because the lines below read the error that only a failed
        // result holds.
        ASSERT_FALSE(v);
        EXPECT_TRUE(v.error().Is(ErrInvalidCoopMatchResult));
        EXPECT_EQ(v.error().Message(), std::string("invalid co-op match result: ") + c.want);
    }
}

// The development server's profile diff after a stored result: the
// frontier's move, the operation cleared and the suite's XP.
TEST(CoopLedger, TheProfileDiffShowsAResultsFrontierAndSuiteXP) {
    auto m = coopLedger();
    // Sets the point the diff is measured from, so it has to come before the result is applied.
    m->CheckpointProfile();
    ASSERT_TRUE(m->ApplyCoopMatchResult(clear(1, "n1", 500)).second);
    const std::string j = m->GetProfileDiff().JSON();
    for (const char* want : {R"("coop_command_xp_deltas":{"overture":500})", R"("coop_frontier":[1,2])",
                             R"("coop_operations_cleared":[1])"})
        EXPECT_NE(j.find(want), std::string::npos) << want << " in " << j;
}

// Follows one profile through a clear ahead of the frontier, a duplicate, an in-order clear and a
// replay. The steps build on each other, so their order and nonces matter.
TEST(CoopLedger, AppliesOnceWithFrontierMedalsAndOverflow) {
    auto m = coopLedger();
    // A suite's cycle holds 36,700 XP. Starting at 36,000 leaves room for 700, so the 1,000 XP
    // below splits into 700 for the suite, which reaches rank 15, and 300 of Relay XP.
    ASSERT_TRUE(m->AddCoopCommandXP("overture", 36000));
    // Frontier 1, operation 3 first: assisted, the frontier stays.
    auto [a, err] = m->ApplyCoopMatchResult(clear(3, "n1", 1000));
    ASSERT_TRUE(err);
    EXPECT_TRUE(a.Applied && a.AssistedClear && a.FirstOperationClear);
    EXPECT_EQ(a.CommandXPAwarded, 700);
    EXPECT_EQ(a.RelayXPAwarded, 300);
    EXPECT_EQ(a.NewRank, 15);
    EXPECT_EQ(a.NewMedals, 1);  // a completion always holds the clear medal
    EXPECT_EQ(a.FrontierAfter, 1);
    EXPECT_TRUE(m->IsCoopRelayMatrixUnlocked());

    // The same key again: nothing moves and no save is asked for.
    const auto rev = m->PresentationRevision();
    // The revision read before this call is the proof that a duplicate is inert: comparing awards
    // alone would miss a needless change notice.
    auto [d, derr] = m->ApplyCoopMatchResult(clear(3, "n1", 1000));
    ASSERT_TRUE(derr);
    EXPECT_TRUE(d.Duplicate);
    EXPECT_FALSE(d.Applied);
    EXPECT_EQ(m->PresentationRevision(), rev);
    EXPECT_EQ(m->GetCoopRelayXP(), 300);

    // Operation 1 moves the frontier to 2 only: 2 has no in-order clear.
    auto [b, berr] = m->ApplyCoopMatchResult(clear(1, "n2"));
    // Operation 3 was cleared above, but only as assisted, so it neither fills the gap at 2 nor
    // lifts the frontier past it.
    EXPECT_TRUE(b.InOrderStoryClear);
    EXPECT_EQ(b.FrontierAfter, 2);
    // A replay with the integrity medal merges medals only.
    auto [c, cerr] = m->ApplyCoopMatchResult(clear(1, "n3", 0, 2));
    // NewMedals holds only the bits that were not stored yet. The first clear left 1 and this one
    // brings the clear medal again plus 2, so 2 is new and the stored mask becomes 3.
    EXPECT_EQ(c.NewMedals, 2);
    EXPECT_FALSE(c.FirstOperationClear || c.InOrderStoryClear || c.AssistedClear);
    EXPECT_EQ(m->GetCoopOperationMedals(1, 2), 3);
    EXPECT_EQ(m->GetHighestCoopDifficulty(1), 2);
    EXPECT_TRUE(m->HasAppliedCoopResult("lan-session-1", "n2"));
}

TEST(CoopLedger, AssistedClearAheadDoesNotCountForTheStory) {
    PlayerData p = defaultPlayerData();
    p.CoopCampaign.Operations.emplace();
    (*p.CoopCampaign.Operations)[1] = inOrder();
    (*p.CoopCampaign.Operations)[2] = inOrder();
    (*p.CoopCampaign.Operations)[4] = CoopOperationProgress{false, true, std::nullopt};
    auto m = coopLedger(p);
    EXPECT_EQ(m->GetCoopStoryFrontier(), 3);
    auto [a, err] = m->ApplyCoopMatchResult(clear(3, "n1"));
    EXPECT_EQ(a.FrontierBefore, 3);
    EXPECT_EQ(a.FrontierAfter, 4);
}

// Both XP stores are at or near their limit. The suite is full at 36,700, so all 500 XP goes on to
// Relay XP, which has room for 100 below its cap of 60,000; the other 400 is lost.
TEST(CoopLedger, RelayXPCapsAndIncompleteMatchesKeepTheirXP) {
    PlayerData p = defaultPlayerData();
    p.CoopRelayXP = 59900;
    p.CoopCommands.emplace();
    (*p.CoopCommands)["overture"] = CoopCommandProgress{36700, 0, std::nullopt, "", std::nullopt};
    auto m = coopLedger(p);
    auto r = clear(5, "n1", 500);
    // An incomplete match still pays XP and crystals, but it must not mark the operation as
    // cleared.
    r.Completed = false;
    r.CrystalDelta = 50;
    const int64_t crystals = m->GetCrystals();
    auto [a, err] = m->ApplyCoopMatchResult(r);
    ASSERT_TRUE(err);
    EXPECT_EQ(a.CommandXPAwarded, 0);
    EXPECT_EQ(a.RelayXPAwarded, 100);
    EXPECT_EQ(a.CrystalAwarded, 50);
    EXPECT_EQ(m->GetCoopRelayXP(), 60000);
    EXPECT_EQ(m->GetCrystals(), crystals + 50);
    EXPECT_FALSE(m->IsCoopOperationCleared(5));
}

// Tier n is bit n-1 of the claim mask, and clearing a tier claims those below it. Tier 3 gives 1 +
// 2 + 4 = 7; tier 4 for the same week then adds only 8.
TEST(CoopLedger, AnomalyClaimsTiersUpToTheOneCleared) {
    auto m = coopLedger();
    auto r = clear(2, "n1");
    r.Anomaly = CoopAnomalyResult{3, "2026-W51", 3};
    auto [a, err] = m->ApplyCoopMatchResult(r);
    EXPECT_EQ(a.NewAnomalyTierMask, 7);
    // The result is marked completed, yet an anomaly run leaves the story alone: operation 2 stays
    // uncleared and the frontier stays at 1.
    EXPECT_FALSE(m->IsCoopOperationCleared(2));
    EXPECT_EQ(a.FrontierAfter, 1);
    // Without a new nonce the second result would be a duplicate and award nothing.
    r.ResultNonce = "n2";
    r.Anomaly->Tier = 4;
    EXPECT_EQ(m->ApplyCoopMatchResult(r).first.NewAnomalyTierMask, 8);
    EXPECT_TRUE(m->IsCoopAnomalyTierClaimed(3, "2026-W51", 4));
    // Tiers run from 1 to 4, so a query for 0 or 5 answers false instead of reading a bit outside
    // the mask.
    EXPECT_FALSE(m->IsCoopAnomalyTierClaimed(3, "2026-W51", 0));
    EXPECT_FALSE(m->IsCoopAnomalyTierClaimed(3, "2026-W51", 5));
}

// A refused result must leave no partial award. The balance has room for 100 more crystals and the
// result brings 1,000, so the suite XP is withheld too and the key stays unclaimed.
TEST(CoopLedger, CrystalOverflowChangesNothing) {
    PlayerData p = defaultPlayerData();
    p.Crystals = std::numeric_limits<int64_t>::max() - 100;
    auto m = coopLedger(p);
    auto r = clear(1, "n1", 500);
    r.CrystalDelta = 1000;
    auto [a, err] = m->ApplyCoopMatchResult(r);
    ASSERT_FALSE(err);
    EXPECT_EQ(err.error().Message(), "invalid co-op match result: crystal balance overflow");
    EXPECT_FALSE(m->HasAppliedCoopResult("lan-session-1", "n1"));
    EXPECT_EQ(m->GetCoopCommandXP("overture"), 0);
}

// Walks one suite through a full cycle, a recommission and a second full cycle, then spends the
// Relay points earned on the way. Later expectations depend on the XP totals left by earlier
// steps.
TEST(CoopLedger, SuiteChangesCheckRankVariationAndRelayPoints) {
    auto m = coopLedger();
    const auto mine = variationOf("overture"), theirs = variationOf("adagio");
    const auto msg = [](const Result<void>& r) { return r ? std::string("ok") : r.error().Message(); };
    ASSERT_TRUE(m->AddCoopCommandXP("overture", 36000));
    EXPECT_EQ(msg(m->RecommissionCoopCommand("overture", mine)),
              "invalid co-op progression change: Command Suite \"overture\" is not rank 15");
    // The suite is still below rank 15 here, yet the error names the variation: ownership is
    // checked before rank.
    EXPECT_EQ(msg(m->RecommissionCoopCommand("overture", theirs)),
              "invalid co-op progression change: Variation \"" + theirs + "\" does not belong to \"overture\"");
    ASSERT_TRUE(m->AddCoopCommandXP("overture", 25700));  // 700 to the suite, 25,000 Relay XP
    EXPECT_EQ(msg(m->RecommissionCoopCommand("overture", mine)), "ok");
    EXPECT_EQ(m->GetCoopCommandRank("overture"), 1);
    EXPECT_EQ(m->GetCoopCommandRecommissionCount("overture"), 1);
    // Fills the new cycle to rank 15 again, so the refusal below comes from the variation being
    // unlocked already and not from the rank.
    ASSERT_TRUE(m->AddCoopCommandXP("overture", 36700));
    EXPECT_EQ(msg(m->RecommissionCoopCommand("overture", mine)),
              "invalid co-op progression change: Variation \"" + mine + "\" is already unlocked or not next");

    // An empty ID selects no variation and is accepted for a suite that has unlocked none.
    EXPECT_EQ(msg(m->SetActiveCoopVariation("adagio", "")), "ok");
    EXPECT_EQ(msg(m->SetActiveCoopVariation("adagio", theirs)),
              "invalid co-op progression change: Variation \"" + theirs + "\" is not unlocked for \"adagio\"");
    EXPECT_EQ(msg(m->SetActiveCoopVariation("overture", mine)), "ok");
    EXPECT_EQ(m->GetActiveCoopVariation("overture"), mine);

    // 25,000 Relay XP makes 25 points, one per 1,000.
    EXPECT_EQ(m->GetCoopRelayPoints(), 25);
    EXPECT_EQ(msg(m->SetCoopRelayAllocation("overture", {{{"hero_output", 20}}})), "ok");
    EXPECT_EQ(m->GetCoopRelayAllocation("overture").at("hero_output"), 20);
    // 25 points would cover 21, so this refusal shows the limit of 20 on the node itself, not the
    // budget.
    EXPECT_FALSE(m->SetCoopRelayAllocation("overture", {{{"hero_output", 21}}}));
    EXPECT_EQ(msg(m->SetCoopRelayAllocation("overture", std::nullopt)), "ok");
    EXPECT_TRUE(m->GetCoopRelayAllocation("overture").empty());

    const auto rev = m->PresentationRevision();
    auto zero = m->AddCoopCommandXP("adagio", 0);
    ASSERT_TRUE(zero);
    EXPECT_EQ(*zero, (std::pair<int64_t, int64_t>{0, 0}));
    // Adding zero XP succeeds but must not count as a change.
    EXPECT_EQ(m->PresentationRevision(), rev);
    EXPECT_FALSE(m->AddCoopCommandXP("adagio", -1));
}

// Feeds the repair one bad entry of each kind beside good ones, and checks that the bad ones are
// dropped, clamped or merged while the good ones survive.
TEST(CoopLedger, NormalisationRepairsAHandEditedLedger) {
    data::Init();
    PlayerData p = defaultPlayerData();
    auto& ops = p.CoopCampaign.Operations.emplace();
    ops[1] = inOrder();
    ops[2] = inOrder();
    ops[4] = inOrder();                  // past the gap at 3: demoted
    ops[13] = inOrder();                 // not in the content
    // Difficulties 0 and 5 are out of range and their entries go. Masks keep the low three bits: 8
    // becomes 0 and is dropped, 12 becomes 4.
    ops[5] = CoopOperationProgress{false, true, std::unordered_map<uint8_t, uint8_t>{{0, 1}, {5, 1}, {2, 8}, {3, 12}}};
    p.CoopCampaign.StoryFlags = std::unordered_map<std::string, bool>{{"kept", true}, {"off", false}, {" pad", true}};
    p.CoopRelayXP = 20000;
    auto& suites = p.CoopCommands.emplace();
    suites["nocturne"] = CoopCommandProgress{};
    // 20,000 Relay XP gives 20 points. hero_output is cut from 25 to 20 and uses them all, so
    // nothing is left for link_potency, and the unknown node is dropped.
    suites["adagio"] = CoopCommandProgress{-5, 300, std::unordered_map<std::string, bool>{{variationOf("overture"), true}},
                                           variationOf("overture"),
                                           std::unordered_map<std::string, int64_t>{{"hero_output", 25}, {"link_potency", 10}, {"nope", 3}}};
    auto& applied = p.AppliedCoopResults.emplace();
    // Only the newest 256 keys are kept. Of 300 the first 44 go, which makes n44 the oldest one
    // left.
    for (int i = 0; i < 300; ++i) applied.push_back({"s", "n" + std::to_string(i)});
    // The two w1 claims merge into mask 1 | 4 = 5 and take the later one's place, after w2.
    p.CoopCampaign.AnomalyClaims = std::vector<CoopAnomalyClaim>{{1, "w1", 1}, {1, "w2", 2}, {1, "w1", 4}};

    initCoopProgress(p);
    const auto& camp = p.CoopCampaign;
    EXPECT_EQ(camp.NextStoryOperation, 3);
    EXPECT_TRUE(camp.Operations->at(4)->AssistedClear);
    EXPECT_FALSE(camp.Operations->at(4)->InOrderClear);
    EXPECT_EQ(camp.Operations->count(13), 0u);
    EXPECT_EQ(*camp.Operations->at(5)->DifficultyMedals, (std::unordered_map<uint8_t, uint8_t>{{3, 4}}));
    EXPECT_EQ(*camp.StoryFlags, (std::unordered_map<std::string, bool>{{"kept", true}}));
    EXPECT_EQ(p.CoopCommands->count("nocturne"), 0u);
    const auto& adagio = *p.CoopCommands->at("adagio");
    EXPECT_EQ(adagio.CurrentCycleXP, 0);
    EXPECT_EQ(adagio.RecommissionCount, 255);
    EXPECT_TRUE(adagio.UnlockedVariations->empty());
    EXPECT_EQ(adagio.ActiveVariation, "");
    EXPECT_EQ(*adagio.RelayAllocation, (std::unordered_map<std::string, int64_t>{{"hero_output", 20}}));
    EXPECT_TRUE(p.CoopRelayUnlocked);
    ASSERT_EQ(p.AppliedCoopResults->size(), 256u);
    EXPECT_EQ(p.AppliedCoopResults->front().ResultNonce, "n44");
    EXPECT_EQ(*camp.AnomalyClaims, (std::vector<CoopAnomalyClaim>{{1, "w2", 2}, {1, "w1", 5}}));

    // Repair must be idempotent: a second pass over repaired data may change nothing, or each load
    // would alter the profile again.
    PlayerData again = p;
    initCoopProgress(again);
    EXPECT_EQ(again, p);
}

// Stored Relay XP is forced into 0 to 60,000, and the unlocked flag follows from the clamped
// value.
TEST(CoopLedger, RelayXPIsClampedOnLoad) {
    data::Init();
    for (auto [stored, want, unlocked] : {std::tuple{75000, 60000, true}, {-4, 0, false}}) {
        PlayerData p = defaultPlayerData();
        p.CoopRelayXP = stored;
        initCoopProgress(p);
        EXPECT_EQ(p.CoopRelayXP, want);
        EXPECT_EQ(p.CoopRelayUnlocked, unlocked);
    }
}

TEST(CoopLedger, CampaignCompleteAtFrontierThirteen) {
    PlayerData p = defaultPlayerData();
    auto& ops = p.CoopCampaign.Operations.emplace();
    // All 12 story operations cleared in order put the frontier at 13, one past the last. That
    // value means finished and is not an operation that can be unlocked.
    for (int64_t n = 1; n <= 12; ++n) ops[n] = inOrder();
    auto m = coopLedger(p);
    EXPECT_EQ(m->GetCoopStoryFrontier(), 13);
    EXPECT_TRUE(m->IsCoopCampaignComplete() && m->IsCoopWeeklyAnomalyUnlocked());
    EXPECT_TRUE(m->IsCoopStoryOperationUnlocked(12));
    EXPECT_FALSE(m->IsCoopStoryOperationUnlocked(13));
    EXPECT_EQ(m->GetCoopCommandLoadoutSlots("overture"), 3);
    EXPECT_EQ(m->GetCoopCommandLoadoutSlots("nocturne"), 0);
    // For a suite not in the content this answers with rank 2's requirement and false, not an
    // error.
    EXPECT_EQ(m->GetCoopCommandXPToNextRank("nocturne"), (std::pair<int64_t, bool>{data::CoopCommandXPForRank(2), false}));
}

// Two different failures share one error. Without a loaded profile nothing is applied, whereas
// after a failed write the result stays applied in memory, so a caller must look at Applied as
// well.
TEST(CoopLedger, DurableApplyRefusesWithoutASlotAndRetriesAfterAFailedWrite) {
    auto m = coopLedger();
    m->UnloadProfile();
    auto [none, nerr] = m->ApplyCoopMatchResultDurable(clear(1, "n1"));
    ASSERT_FALSE(nerr);
    EXPECT_TRUE(nerr.error().Is(ErrCoopResultNotPersisted));
    EXPECT_FALSE(none.Applied);
    EXPECT_FALSE(m->HasAppliedCoopResult("lan-session-1", "n1"));

    // The process ID keeps concurrent runs apart, and the directory is cleared first in case an
    // earlier run left one behind.
    const auto dir = std::filesystem::temp_directory_path() / ("hw-coop-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    bool failing = true;
    Manager::Options o;
    o.Ledgers = NewContentLedgerNormalizers();
    auto real = o.Files.writeAndSync;
    // Wraps the default writer so a test flag can make it fail. The lambda refers to locals of
    // this test, so the Manager is closed before they go out of scope.
    o.Files.writeAndSync = [&](const std::string& path, std::string_view bytes, int perm) -> Result<void> {
        if (failing) return Fail(Error(ErrNotExist));
        return real(path, bytes, perm);
    };
    auto disk = Manager::newManagerWithDir(dir.string(), false, o);
    disk->CreateProfile(0);
    auto [a, aerr] = disk->ApplyCoopMatchResultDurable(clear(1, "n1"));
    ASSERT_FALSE(aerr);
    EXPECT_TRUE(aerr.error().Is(ErrCoopResultNotPersisted));
    EXPECT_TRUE(a.Applied);  // applied in memory, the caller offers it again
    failing = false;
    auto [b, berr] = disk->ApplyCoopMatchResultDurable(clear(1, "n1"));
    EXPECT_TRUE(berr);
    // The retry is a duplicate for the ledger, so it awards nothing again, but its success reports
    // that the result has now been written.
    EXPECT_TRUE(b.Duplicate);
    disk->Close();
    std::filesystem::remove_all(dir);
}

// Failures wait 500 ms, doubling up to 8,000 ms. The wait counts from the time passed to Failed,
// so after the seventh failure at t0 the next try is due at exactly t0 + 8,000 ms.
TEST(CoopLedger, WriteBackoffDoublesFromHalfASecondToEight) {
    using namespace std::chrono;
    CoopResultWriteBackoff b;
    const auto t0 = steady_clock::time_point{} + hours(1);
    EXPECT_TRUE(b.Due(t0));
    std::vector<int64_t> delays;
    for (int i = 0; i < 7; ++i) {
        b.Failed(t0);
        delays.push_back(b.Delay().count());
    }
    EXPECT_EQ(delays, (std::vector<int64_t>{500, 1000, 2000, 4000, 8000, 8000, 8000}));
    EXPECT_FALSE(b.Due(t0 + milliseconds(7999)));
    EXPECT_TRUE(b.Due(t0 + milliseconds(8000)));
    b.Succeeded();
    // Success clears the wait at once, even at the very time of the last failure, and the delay
    // starts again from 500.
    EXPECT_TRUE(b.Due(t0));
    EXPECT_EQ(b.Delay().count(), 500);
}

}  // namespace
}  // namespace hw::save

namespace hw::save {
namespace {

// Driven by testdata/coop_ledger_peer.py, which reads what this writes with
// Python's json and hands back a hand-damaged file; skipped otherwise.
TEST(CoopLedgerPeer, WritesForPythonAndLoadsItsEditRepaired) {
    const char* dir = std::getenv("HW_COOP_PEER_DIR");
    const char* phase = std::getenv("HW_COOP_PEER_PHASE");
    if (dir == nullptr || phase == nullptr) GTEST_SKIP() << "run by the Python peer";
    Manager::Options o;
    o.Ledgers = NewContentLedgerNormalizers();
    auto m = Manager::newManagerWithDir(dir, false, o);
    if (std::string_view(phase) == "write") {
        m->CreateProfile(0);
        // 36,700 fills the suite and the remaining 300 goes to Relay XP, so the written file holds
        // both.
        ASSERT_TRUE(m->AddCoopCommandXP("adagio", 37000));
        auto r = clear(1, "n1", 0, 2);
        r.StoryFlags = {"act_one/opened"};
        auto [a, err] = m->ApplyCoopMatchResultDurable(r);
        ASSERT_TRUE(err) << err.error().Message();
        auto anomaly = clear(4, "n2");
        anomaly.Anomaly = CoopAnomalyResult{7, "2026-W51", 2};
        ASSERT_TRUE(m->ApplyCoopMatchResultDurable(anomaly).second);
    } else {
        // Loading runs the repair on the edited file. The checks that follow cover both what the
        // repair changes and what has to survive it, such as the medal mask 3 from the write
        // phase.
        ASSERT_TRUE(m->LoadProfile(0));
        EXPECT_EQ(m->GetCoopStoryFrontier(), 2);
        EXPECT_TRUE(m->IsCoopOperationCleared(3));
        EXPECT_FALSE(m->GetCoopOperationProgress(3).InOrderClear);  // past the gap at 2
        EXPECT_EQ(m->GetCoopRelayXP(), 60000);
        EXPECT_EQ(m->GetCoopCommandXP("adagio"), 36700);
        EXPECT_FALSE(m->HasCoopStoryFlag("bad flag"));
        EXPECT_EQ(m->GetCoopOperationMedals(1, 2), 3);
        // Writes the repaired profile back before closing.
        m->FlushNow();
    }
    m->Close();
}

}  // namespace
}  // namespace hw::save
