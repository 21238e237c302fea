/*
 * Drives the versus career through a Manager and checks the returned application, the stored
 * career and the presentation revision. Three tests use a hermetic manager with a fixture profile,
 * so no save file is written. The durable test works in a real temporary folder, with a write
 * function that fails on demand, and reopens the folder to see what reached the disk.
 * Normalisation and the write backoff are called directly, without a manager.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "internal/save/ledger.hpp"
#include "internal/save/manager.hpp"
#include "internal/save/versus_career.hpp"

namespace hw::save {
namespace {

using versus::VersusCareerOutcome;

// The content normalizers are needed because loading a profile runs the ledger repairs through
// Options::Ledgers.
std::unique_ptr<Manager> versusLedger(PlayerData p = defaultPlayerData()) {
    Manager::Options o;
    o.Ledgers = NewContentLedgerNormalizers();
    auto m = Manager::newManagerWithDir("", true, o);
    m->LoadProfileFixture(std::move(p));
    return m;
}

// The session is the same for each result built here, so the nonce alone decides whether two of
// them are duplicates.
VersusMatchResult versusResult(std::string nonce, int64_t xp, VersusCareerOutcome o = VersusCareerOutcome::Win) {
    return {"mirror-00000000000000aa", std::move(nonce), o, xp, std::nullopt};
}

TEST(VersusCareerLedger, AppliesOnceCapsXPAndUnlocksByRank) {
    auto m = versusLedger();
    const auto before = m->PresentationRevision();
    auto a = m->ApplyVersusMatchResult(versusResult("encounter-0-seat-0-result-1", 2500));
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->Applied);
    EXPECT_EQ(a->PreviousRank, 1);
    EXPECT_EQ(a->NewRank, 3);
    // 2500 XP lifts the career from rank 1 to 3, so the unlocks of ranks 2 and 3 arrive together,
    // in table order.
    EXPECT_EQ(a->NewCosmeticUnlocks, (std::vector<std::string>{"loadout_delta", "waveform_phase"}));
    EXPECT_GT(m->PresentationRevision(), before);

    // The same identity again: a duplicate, nothing moves, no save asked for.
    const auto requested = m->PresentationRevision();
    auto d = m->ApplyVersusMatchResult(versusResult("encounter-0-seat-0-result-1", 2500));
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->Duplicate);
    EXPECT_FALSE(d->Applied);
    EXPECT_EQ(d->XPAwarded, 0);
    EXPECT_EQ(d->NewXP, d->PreviousXP);
    EXPECT_EQ(m->GetVersusCareerProgress().Matches, 1);
    // The revision is the visible trace of requestSave, which raises it even in a hermetic
    // manager; an unchanged value shows that the duplicate asked for no save.
    EXPECT_EQ(m->PresentationRevision(), requested);

    // The same session with another nonce is another result; XP stops at 33000.
    auto big = m->ApplyVersusMatchResult(versusResult("encounter-0-seat-1-result-1", 100000, VersusCareerOutcome::Draw));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->XPAwarded, 33000 - 2500);
    EXPECT_EQ(big->NewRank, 15);
    // Ranks 4 to 15 bring the remaining 12 unlocks; the first two were granted by the earlier
    // result and are not reported again.
    EXPECT_EQ(big->NewCosmeticUnlocks.size(), 12u);
    auto capped = m->ApplyVersusMatchResult(versusResult("n3", 500, VersusCareerOutcome::Loss));
    ASSERT_TRUE(capped);
    // At the cap a result still counts as a match, it just awards nothing, which is why Matches
    // reaches 3 below.
    EXPECT_EQ(capped->XPAwarded, 0);
    const auto c = m->GetVersusCareerProgress();
    EXPECT_EQ(c.XP, 33000);
    EXPECT_EQ(c.Matches, 3);
    EXPECT_EQ(c.Wins, 1);
    EXPECT_EQ(c.Draws, 1);
    EXPECT_EQ(m->GetVersusCareerRank(), 15);
}

TEST(VersusCareerLedger, RefusesMalformedResults) {
    auto m = versusLedger();
    const std::string allowed128(128, 'a');
    // The cases run against one manager in turn, so the accepted ones need identities that differ
    // from each other, or the second would come back as a duplicate.
    struct Case {
        VersusMatchResult r;
        std::string text;  // empty: accepted
    };
    const Case cases[] = {
        {{"", "n", VersusCareerOutcome::Win, 0, {}}, "invalid VS match result: malformed session/result nonce"},
        {{std::string(129, 'a'), "n", VersusCareerOutcome::Win, 0, {}}, "invalid VS match result: malformed session/result nonce"},
        {{"s", "a b", VersusCareerOutcome::Win, 0, {}}, "invalid VS match result: malformed session/result nonce"},
        {{allowed128, "x_-.:/9", VersusCareerOutcome::Win, 0, {}}, ""},
        {{"s", "n", VersusCareerOutcome(0), 0, {}}, "invalid VS match result: outcome 0"},
        {{"s", "n", VersusCareerOutcome(4), 0, {}}, "invalid VS match result: outcome 4"},
        {{"s", "n", VersusCareerOutcome::Win, -1, {}}, "invalid VS match result: XP delta -1"},
        {{"s", "n", VersusCareerOutcome::Win, 100001, {}}, "invalid VS match result: XP delta 100001"},
        {{"s", "n2", VersusCareerOutcome::Win, 100000, {}}, ""},
        {{"s", "n", VersusCareerOutcome::Win, 0, std::map<std::string, int64_t>{{"hero_overture", 5}}},
         "invalid VS match result: tower mastery \"hero_overture\"=5"},
        {{"s", "n", VersusCareerOutcome::Win, 0, std::map<std::string, int64_t>{{"pulse", -1}}},
         "invalid VS match result: tower mastery \"pulse\"=-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto a = m->ApplyVersusMatchResult(c.r);
        if (c.text.empty()) {
            EXPECT_TRUE(a && a->Applied);
        } else {
            ASSERT_FALSE(a);
            EXPECT_TRUE(a.error().Is(ErrInvalidVersusMatchResult));
            // The whole message is compared, so both the order of the checks and the wording are
            // fixed by this test.
            EXPECT_EQ(a.error().Message(), c.text);
        }
    }
    std::map<std::string, int64_t> seventeen;
    for (int i = 0; i < 17; ++i) seventeen["nope" + std::to_string(i)] = 1;  // refused by count first
    auto a = m->ApplyVersusMatchResult({"s", "n9", VersusCareerOutcome::Win, 0, seventeen});
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error().Message(), "invalid VS match result: tower mastery entries 17");
}

// The stored total starts 3 below the top of the range, so an offer of 10 is cut to 3 while the
// other tower takes its full 150.
TEST(VersusCareerLedger, MasterySaturatesAndTheWindowKeepsTheNewest256) {
    PlayerData p = defaultPlayerData();
    p.VersusCareer.TowerMastery.emplace()["beam"] = INT64_MAX - 3;
    auto m = versusLedger(p);
    auto a = m->ApplyVersusMatchResult(
        {"s", "n0", VersusCareerOutcome::Win, 0, std::map<std::string, int64_t>{{"beam", 10}, {"pulse", 150}}});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->TowerMasteryAwarded, (std::map<std::string, int64_t>{{"beam", 3}, {"pulse", 150}}));
    // n0 plus these 256 make 257 results, one more than the window holds, so the oldest, n0, drops
    // out.
    for (int i = 1; i <= 256; ++i) ASSERT_TRUE(m->ApplyVersusMatchResult(versusResult("n" + std::to_string(i), 0)));
    // n0 has left the window: it would count again.
    auto again = m->ApplyVersusMatchResult(versusResult("n0", 0));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->Applied);
    auto recent = m->ApplyVersusMatchResult(versusResult("n256", 0));
    // n256 is still inside the window even after n0 was added again.
    EXPECT_TRUE(recent && recent->Duplicate);
}

TEST(VersusCareerLedger, NormalisesALoadedCareer) {
    PlayerData p = defaultPlayerData();
    auto& c = p.VersusCareer;
    c.XP = 50000;
    c.Matches = 10;
    // More wins than matches makes Wins 0; the 3 draws then fit within the 10 matches and stay.
    c.Wins = 12;
    c.Draws = 3;
    c.TowerMastery.emplace() = {{"pulse", 4}, {"hero_adagio", 9}, {"beam", -2}};
    c.CosmeticUnlocks.emplace() = {{"not_an_unlock", true}, {"deploy_echo", false}};
    p.AppliedVersusResults = std::vector<AppliedVersusResult>{{"s", "a"}, {"s", "bad nonce"}, {"s", "b"}, {"s", "a"}};
    initVersusCareer(p);
    EXPECT_EQ(c.XP, 33000);
    EXPECT_EQ(c.Wins, 0);
    EXPECT_EQ(c.Draws, 3);
    EXPECT_EQ(*c.TowerMastery, (std::unordered_map<std::string, int64_t>{{"pulse", 4}}));
    // XP is cut to the cap, which is rank 15, and ranks 2 to 15 give one unlock each: 14. The
    // false entry for deploy_echo does not survive as false.
    EXPECT_EQ(c.CosmeticUnlocks->size(), 14u);
    EXPECT_FALSE(c.CosmeticUnlocks->contains("not_an_unlock"));
    // Newest occurrence kept, the malformed pair dropped.
    EXPECT_EQ(*p.AppliedVersusResults, (std::vector<AppliedVersusResult>{{"s", "b"}, {"s", "a"}}));

    // The reverse case: a claimed unlock that 1500 XP has not earned is removed, and the one it
    // has earned is added.
    PlayerData low = defaultPlayerData();
    low.VersusCareer.XP = 1500;
    low.VersusCareer.CosmeticUnlocks.emplace() = {{"arena_mirror_master", true}};
    initVersusCareer(low);
    EXPECT_EQ(*low.VersusCareer.CosmeticUnlocks, (std::unordered_map<std::string, bool>{{"loadout_delta", true}}));
}

TEST(VersusCareerLedger, DurableApplyReportsAFailedWriteAndRetriesAsADuplicate) {
    // The process id and a counter keep the folder apart from those of other runs, parallel or
    // repeated.
    static std::atomic<int> n{0};
    const auto dir = std::filesystem::temp_directory_path() /
                     ("hw_versus_career_" + std::to_string(::getpid()) + "_" + std::to_string(n.fetch_add(1)));
    std::filesystem::create_directories(dir);
    // Atomic because the manager's worker thread can reach the write function as well as the test
    // thread. It is declared before the managers because the function refers to it.
    std::atomic<bool> failWrites{false};
    Manager::Options o;
    o.Ledgers = NewContentLedgerNormalizers();
    o.Timing = {std::chrono::milliseconds(20), std::chrono::seconds(10),
                [] { return std::chrono::steady_clock::time_point{}; }};  // the worker never writes on its own
    // The original operations are copied before the override, so the replacement can call the real
    // write without calling itself.
    const auto base = o.Files;
    o.Files.writeAndSync = [&](const std::string& p, std::string_view b, int perm) -> Result<void> {
        if (failWrites.load()) return Fail(Error("no space left on device"));
        return base.writeAndSync(p, b, perm);
    };
    {
        auto m = Manager::newManagerWithDir(dir.string(), false, o);
        ASSERT_TRUE(m->LoadProfile(0));
        // Set only after the profile is loaded, so the failure hits the result's write and not the
        // setup.
        failWrites = true;
        auto [app, err] = m->ApplyVersusMatchResultDurable(versusResult("n1", 1200));
        EXPECT_TRUE(app.Applied);
        ASSERT_FALSE(err);
        EXPECT_TRUE(err.error().Is(ErrVersusResultNotPersisted));
        EXPECT_EQ(m->GetVersusCareerProgress().XP, 1200);  // kept in memory

        failWrites = false;
        // The same pair again: nothing is added in memory, but the flush runs and now succeeds, so
        // the first result reaches the disk.
        auto [again, ok] = m->ApplyVersusMatchResultDurable(versusResult("n1", 1200));
        EXPECT_TRUE(again.Duplicate);
        EXPECT_TRUE(ok);
        m->Close();
    }
    auto reread = Manager::newManagerWithDir(dir.string(), false, o);
    ASSERT_TRUE(reread->LoadProfile(0));
    EXPECT_EQ(reread->GetVersusCareerProgress().XP, 1200);
    // One match after reopening shows that the retry did not count twice.
    EXPECT_EQ(reread->GetVersusCareerProgress().Matches, 1);
    reread->Close();
    std::filesystem::remove_all(dir);
}

// The clock is passed in, so no real time passes. Each round checks that a retry is not due one
// millisecond before the delay ends and is due exactly at its end.
TEST(VersusCareerLedger, WriteBackoffDoublesToThirtySeconds) {
    using namespace std::chrono;
    VersusCareerWriteBackoff b;
    steady_clock::time_point t{};
    EXPECT_TRUE(b.Due(t));
    const long long want[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (long long ms : want) {
        b.Failed(t);
        EXPECT_EQ(b.Delay().count(), ms);
        EXPECT_FALSE(b.Due(t + milliseconds(ms - 1)));
        t += milliseconds(ms);
        EXPECT_TRUE(b.Due(t));
    }
    // A success resets the delay, so the next failure starts again at one second instead of
    // thirty.
    b.Succeeded();
    b.Failed(t);
    EXPECT_EQ(b.Delay().count(), 1000);
}

}  // namespace
}  // namespace hw::save
