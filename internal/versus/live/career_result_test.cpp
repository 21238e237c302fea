/*
 * Drives the career write through fakes and then through a real save manager on disk. Most tests
 * use a fake that answers inside the attempt, so the match state can be checked straight after one
 * call. A slower fake holds its write open to show that attempts return while it runs, and that
 * dropping the state waits for it. The last test writes, closes, reopens and enters the same match
 * again to prove that it is counted once.
 */
#include "internal/versus/live/career_result.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "internal/save/ledger.hpp"
#include "internal/save/manager.hpp"
#include "internal/save/versus_career.hpp"

namespace hw::versus::live {
namespace {

// Stands in for both capabilities: it logs each result it is handed and answers with whatever
// reply and failure the test has set.
struct FakeCareer : VersusDurableResultWriter, VersusCareerProgressReader {
    std::vector<save::VersusMatchResult> written;
    save::VersusResultApplication reply;
    std::optional<Error> failure;
    int64_t storedXP = 0;

    std::pair<save::VersusResultApplication, Result<void>> ApplyVersusMatchResultDurable(
        const save::VersusMatchResult& r) override {
        // Logged before the failure is returned, so the size of written counts attempts, failed
        // ones included.
        written.push_back(r);
        // The reply goes out together with the failure, which lets a test model a write that was
        // applied but not saved.
        if (failure) return {reply, Fail(*failure)};
        return {reply, Ok()};
    }
    save::VersusCareerProgress GetVersusCareerProgress() const override {
        save::VersusCareerProgress p;
        p.XP = storedXP;
        return p;
    }
    // The last true selects inline writes. The store points back at the fake, which therefore has
    // to outlive its use.
    VersusCareerStore store() { return {true, this, this, true}; }
};

// Attempts until the write in flight is taken; bounded.
void persistUntilTaken(VersusCareerMatchState& st, const VersusCareerInputs& in, const VersusCareerStore& store) {
    persistVersusCareerResult(st, in, store);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (st.writing.valid() && std::chrono::steady_clock::now() < until) {
        // Waits on the future rather than spinning; the attempt that follows is what takes the
        // result.
        st.writing.wait_for(std::chrono::milliseconds(5));
        persistVersusCareerResult(st, in, store);
    }
    ASSERT_FALSE(st.writing.valid()) << "the write never finished";
}

// Result 1 is a win for seat 0 and result 2 a win for seat 1, so finished(2) is a loss and
// finished(2, 1) a win. The fixed seed gives every such match the same session id.
VersusCareerInputs finished(uint8_t result, int seat = 0) {
    VersusCareerInputs in;
    in.VersusMode = true;
    in.Result = result;
    in.LocalPlayerID = seat;
    in.SharedSeed = 0xab;
    return in;
}

// Only Outcome and XPDelta of the expected result are compared. The row with -4 waves shows the
// clamp to 0: it earns 1000 instead of being refused or reduced.
TEST(VersusCareerResult, MatchXPFollowsOutcomeWavesAndBot) {
    struct Case {
        uint8_t result;
        int64_t waves;
        uint8_t bot;
        save::VersusMatchResult want;
    } cases[] = {
        {2, 0, 0, {"", "", VersusCareerOutcome::Loss, 500, {}}},
        {1, 30, 5, {"", "", VersusCareerOutcome::Win, 2750, {}}},
        {3, 10, 1, {"", "", VersusCareerOutcome::Draw, 675, {}}},
        {1, 10, 4, {"", "", VersusCareerOutcome::Win, 1600, {}}},
        {1, -4, 0, {"", "", VersusCareerOutcome::Win, 1000, {}}},
    };
    for (const auto& c : cases) {
        FakeCareer f;
        f.reply.Applied = true;
        auto in = finished(c.result);
        in.WavesSurvived = c.waves;
        in.BotDifficulty = c.bot;
        VersusCareerMatchState st;
        persistVersusCareerResult(st, in, f.store());
        ASSERT_EQ(f.written.size(), 1u);
        EXPECT_EQ(f.written[0].Outcome, c.want.Outcome);
        EXPECT_EQ(f.written[0].XPDelta, c.want.XPDelta) << c.waves << "/" << int(c.bot);
        // The fake reports success, so a single inline attempt is enough to finish.
        EXPECT_TRUE(st.persisted);
    }
}

TEST(VersusCareerResult, IdentityAndMasteryNameTheMatch) {
    EXPECT_EQ(versusCareerResultIdentity(0xab, 0, 1, 2),
              (std::pair<std::string, std::string>{"mirror-00000000000000ab", "encounter-0-seat-1-result-2"}));
    // A negative seed is printed as its unsigned bits, 16 hex digits wide, and player 7 falls back
    // to seat 0.
    EXPECT_EQ(versusCareerResultIdentity(-1, 3, 7, 1).first, "mirror-ffffffffffffffff");
    EXPECT_EQ(versusCareerResultIdentity(-1, 3, 7, 1).second, "encounter-3-seat-0-result-1");

    VersusCareerInputs in;
    // With no towers in any list there is no award map at all, rather than an empty one.
    EXPECT_EQ(versusTowerMasteryAward(5, in), std::nullopt);
    in.PlacedTowerTypes = {"pulse", "beam", "tesla"};
    in.LiveTowerTypes = {"pulse", "beam"};
    in.SoldTowerTypes = {"tesla"};
    // tesla is both placed and sold, yet gets 10 * 5 + 25 = 75 like the others.
    const std::map<std::string, int64_t> want{{"beam", 75}, {"pulse", 75}, {"tesla", 75}};
    EXPECT_EQ(versusTowerMasteryAward(10, in), want);
    // The clamp at both ends: -2 counts as 0 waves and gives 25, 40 counts as 25 and gives 150.
    EXPECT_EQ(versusTowerMasteryAward(-2, in)->at("beam"), 25);
    EXPECT_EQ(versusTowerMasteryAward(40, in)->at("beam"), 150);

    EXPECT_EQ(versusCareerWavesSurvived(std::nullopt, 12), 12);
    EXPECT_EQ(versusCareerWavesSurvived(7, 12), 7);
    EXPECT_EQ(versusCareerWavesSurvived(-3, 12), 0);
}

TEST(VersusCareerResult, UnlocksSortAndLabel) {
    FakeCareer f;
    f.reply = {true, false, 900, 100, 1000, 1, 2, {"deploy_echo"}, std::nullopt};
    VersusCareerMatchState st;
    // An unlock already in the state shows that new ones are merged in and sorted, not swapped for
    // the old. The label is rebuilt from the merged list and follows its order.
    st.newUnlocks = {"arena_resonant"};
    persistVersusCareerResult(st, finished(1), f.store());
    EXPECT_EQ(st.newUnlocks, (std::vector<std::string>{"arena_resonant", "deploy_echo"}));
    EXPECT_EQ(st.unlockLabel, "UNLOCKED // RESONANT ARENA FRAME \xC2\xB7 ECHO DEPLOYMENT");
    EXPECT_EQ(st.xpAwarded, 900);
    EXPECT_EQ(st.newRank, 2);
    EXPECT_EQ(versusCareerUnlockLabel({"nope"}), "");
}

TEST(VersusCareerResult, NothingIsWrittenWhereTheMatchDoesNotCount) {
    struct Case {
        const char* name;
        void (*edit)(VersusCareerInputs&);
    } cases[] = {
        {"no result", [](VersusCareerInputs& i) { i.Result = 0; }},
        {"replay", [](VersusCareerInputs& i) { i.ReplayPlayback = true; }},
        {"performance test", [](VersusCareerInputs& i) { i.PerformanceTest = true; }},
        {"development freeze", [](VersusCareerInputs& i) { i.DevelopmentFrozen = true; }},
        {"not versus", [](VersusCareerInputs& i) { i.VersusMode = false; }},
    };
    for (const auto& c : cases) {
        FakeCareer f;
        auto in = finished(1);
        c.edit(in);
        VersusCareerMatchState st;
        persistVersusCareerResult(st, in, f.store());
        EXPECT_TRUE(f.written.empty()) << c.name;
        // The whole state is compared, so an error text left by a skipped match would fail here
        // too.
        EXPECT_EQ(st, VersusCareerMatchState{}) << c.name;
    }
    VersusCareerMatchState st;
    // A store that is present but has no writer is reported, unlike a match that does not count,
    // which stays silent.
    persistVersusCareerResult(st, finished(1), {true, nullptr, nullptr});
    EXPECT_EQ(st.errorText, "profile storage cannot durably apply VS results");
    EXPECT_FALSE(st.persisted);
    auto tooMany = finished(1);
    tooMany.WavesSurvived = 10001;
    // The temporary fake lives until the end of this statement, which is enough because the XP
    // rules refuse the wave count before anything is written. The new text replaces the one from
    // the missing writer.
    persistVersusCareerResult(st, tooMany, FakeCareer{}.store());
    EXPECT_EQ(st.errorText, "invalid VS waves survived 10001");
}

TEST(VersusCareerResult, FailedWriteKeepsWhatWasAppliedAndADuplicateShowsTheStoredCareer) {
    FakeCareer f;
    // Applied together with a failure: the first attempt shows 1000 XP but must not count as
    // persisted.
    f.reply = {true, false, 1000, 0, 1000, 1, 2, {}, std::nullopt};
    f.failure = Error("VS match result was not persisted");
    VersusCareerMatchState st;
    persistVersusCareerResult(st, finished(1), f.store());
    EXPECT_FALSE(st.persisted);
    EXPECT_EQ(st.errorText, "VS match result was not persisted");
    EXPECT_EQ(st.newXP, 1000);
    // Tried again on the very next attempt, as long as it fails.
    persistVersusCareerResult(st, finished(1), f.store());
    EXPECT_EQ(f.written.size(), 2u);
    EXPECT_FALSE(st.persisted);
    auto later = finished(1);
    f.failure.reset();
    // The retry finds the match already recorded and succeeds as a duplicate. The state already
    // has a rank, so the stored career is not read; otherwise the fake's stored XP of 0 would
    // replace the 1000 on show.
    f.reply = {false, true, 0, 1000, 1000, 2, 2, {}, std::nullopt};
    persistVersusCareerResult(st, later, f.store());
    EXPECT_TRUE(st.persisted);
    EXPECT_EQ(st.errorText, "");
    EXPECT_EQ(st.xpAwarded, 1000);  // the applied write's figures stay
    // Already persisted, so this attempt returns early and the count stays at the three writes
    // before it.
    persistVersusCareerResult(st, later, f.store());
    EXPECT_EQ(f.written.size(), 3u);
    // The first and the last write carry the same nonce, which is what allows the retry to be
    // recognised as a duplicate.
    EXPECT_EQ(f.written[0].ResultNonce, f.written[2].ResultNonce);

    // A re-entered result that this encounter never saw applied.
    FakeCareer again;
    again.reply.Duplicate = true;
    again.storedXP = 2300;
    // A new state has rank 0, so the duplicate makes it read the stored 2300 XP, which is rank 3.
    // Nothing is shown as awarded.
    VersusCareerMatchState fresh;
    persistVersusCareerResult(fresh, finished(1), again.store());
    EXPECT_EQ(fresh.previousXP, 2300);
    EXPECT_EQ(fresh.newXP, 2300);
    EXPECT_EQ(fresh.newRank, 3);
    EXPECT_EQ(fresh.xpAwarded, 0);
    VersusCareerMatchState blind;
    // Without a reader the duplicate still settles the write; the figures just stay at zero.
    persistVersusCareerResult(blind, finished(1), {true, &again, nullptr, true});
    EXPECT_TRUE(blind.persisted);
    EXPECT_EQ(blind.newRank, 0);
}

// The profile write runs beside the game loop: an attempt hands it over and
// returns while the disk is still busy, and a later attempt takes its result.
TEST(VersusCareerResult, TheDurableWriteNeverHoldsTheAttempt) {
    // Blocks its write until release() is called or 10 seconds pass. The limit turns an attempt
    // that waits for the write into a failed check instead of a hang.
    struct SlowCareer : FakeCareer {
        std::mutex mu;
        std::condition_variable cv;
        bool released = false, timedOut = false;
        std::pair<save::VersusResultApplication, Result<void>> ApplyVersusMatchResultDurable(
            const save::VersusMatchResult& r) override {
            std::unique_lock l(mu);
            // The wait gives up the mutex while it sleeps, so release() can take it. It returns
            // false only if the time ran out with released still unset.
            timedOut = !cv.wait_for(l, std::chrono::seconds(10), [&] { return released; });
            return FakeCareer::ApplyVersusMatchResultDurable(r);
        }
        void release() {
            std::lock_guard l(mu);
            released = true;
            cv.notify_all();
        }
    } slow;
    slow.reply = {true, false, 1000, 0, 1000, 1, 2, {}, std::nullopt};
    // InlineWrites keeps its default of false, so these writes run on a task of their own.
    const VersusCareerStore store{true, &slow, &slow};
    VersusCareerMatchState st;
    persistVersusCareerResult(st, finished(1), store);
    // Finds the first write still in flight, so it returns without starting another.
    persistVersusCareerResult(st, finished(1), store);
    EXPECT_FALSE(st.persisted);
    EXPECT_TRUE(st.errorText.empty()) << "a write in flight is pending, not failed";
    slow.release();
    ASSERT_NO_FATAL_FAILURE(persistUntilTaken(st, finished(1), store));
    // Had either attempt above blocked, release() would have come only after the 10 seconds, and
    // the flag would be set.
    EXPECT_FALSE(slow.timedOut) << "an attempt waited for the write";
    EXPECT_TRUE(st.persisted);
    EXPECT_EQ(st.newXP, 1000);
    // Reading the list without the lock is sound here: the task ended before its result was taken.
    EXPECT_EQ(slow.written.size(), 1u) << "one write for the attempts made while it ran";

    // A state dropped while its write runs waits for it: nothing is lost.
    SlowCareer late;
    late.reply = slow.reply;
    {
        VersusCareerMatchState gone;
        persistVersusCareerResult(gone, finished(1), {true, &late, &late});
        // Released before the scope ends, so the state's destructor waits only for the write to
        // finish and not for the 10 second limit. The fake is declared outside the scope and
        // outlives the task.
        late.release();
    }
    EXPECT_EQ(late.written.size(), 1u);
}

TEST(VersusCareerResult, AppliesThroughTheSaveManagerOnce) {
    static std::atomic<int> n{0};
    // The process id and a counter make the directory name differ between test processes and
    // between runs in one process.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("hw_versus_live_career_" + std::to_string(::getpid()) + "_" + std::to_string(n.fetch_add(1)));
    std::filesystem::create_directories(dir);
    save::Manager::Options o;
    o.Ledgers = save::NewContentLedgerNormalizers();
    auto in = finished(2, 1);  // the guest won
    in.WavesSurvived = 12;
    in.PlacedTowerTypes = {"pulse", "tesla"};
    {
        auto m = save::Manager::newManagerWithDir(dir.string(), false, o);
        ASSERT_TRUE(m->LoadProfile(0));
        // Declared before the state, so it is destroyed after it; a state that still had a write
        // running would wait for it while the writer exists.
        SaveManagerVersusCareer career(*m);
        VersusCareerMatchState st;
        ASSERT_NO_FATAL_FAILURE(persistUntilTaken(st, in, {true, &career, &career}));
        ASSERT_TRUE(st.persisted) << st.errorText;
        // A win at 12 waves earns 1720, against 1000 for the win at 0 waves in the XP table: 720
        // more, or 60 a wave.
        EXPECT_EQ(st.xpAwarded, 1720);
        EXPECT_EQ(st.newRank, 2);
        // rfind with position 0 is a starts-with test; which unlocks follow is left open.
        EXPECT_EQ(st.unlockLabel.rfind("UNLOCKED // ", 0), 0u);
        m->Close();
    }
    // A second manager on the same directory, opened after the first was closed, has to get its
    // figures from disk.
    auto m = save::Manager::newManagerWithDir(dir.string(), false, o);
    ASSERT_TRUE(m->LoadProfile(0));
    const auto p = m->GetVersusCareerProgress();
    EXPECT_EQ(p.XP, 1720);
    EXPECT_EQ(p.Wins, 1);
    ASSERT_TRUE(p.TowerMastery);
    // 12 * 5 + 25 = 85.
    EXPECT_EQ(p.TowerMastery->at("tesla"), 85);
    // The same match entered again: a duplicate, shown as the stored career.
    SaveManagerVersusCareer career(*m);
    // A new state with unchanged inputs yields the same identity, so the manager reports a
    // duplicate. The figures on show are then the stored ones, and the match count stays at 1.
    VersusCareerMatchState again;
    ASSERT_NO_FATAL_FAILURE(persistUntilTaken(again, in, {true, &career, &career}));
    EXPECT_TRUE(again.persisted);
    EXPECT_EQ(again.xpAwarded, 0);
    EXPECT_EQ(again.newXP, 1720);
    EXPECT_EQ(again.newRank, 2);
    EXPECT_EQ(m->GetVersusCareerProgress().Matches, 1);
    m->Close();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hw::versus::live
