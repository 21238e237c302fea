/*
 * Drives the durable store with fake writers that fail, block or answer with a duplicate. Inline
 * writes with made-up times test the back-off and retry rules with no real waiting, while one test
 * uses a real task held open by a promise. Repeated calls to store play the game's updates: a call
 * starts a write, looks at one in flight or returns at once.
 */
#include "internal/coop/durable.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace hw::coop {
namespace {

using namespace std::chrono_literals;

// Fails the first failUntil calls and succeeds from the next one on.
struct failingDisk final : coopDurableResultWriter {
    int calls = 0, failUntil = 0;
    std::pair<save::CoopResultApplication, Result<void>> ApplyCoopMatchResultDurable(const save::CoopMatchResult&) override {
        ++calls;
        if (calls <= failUntil) return {{}, Fail(Error("co-op match result was not persisted"))};
        return {{}, Ok()};
    }
};

TEST(CoopDurableStore, AFailingStoreBacksOffAndThenSucceeds) {
    failingDisk disk;
    disk.failUntil = 6;
    coopDurableStore store;
    store.writeInline(true);
    const save::CoopMatchResult r;
    auto t = coopDurableStore::Clock::time_point{} + 1h;
    // 60 updates a second for 20 s: a try at 0, 0.5, 1.5, 3.5, 7.5, 15.5 (8 s cap from there), then 23.5.
    int storedAt = -1;
    for (int frame = 0; frame < 60 * 25 && storedAt < 0; ++frame) {
        if (store.store(&disk, r, t + frame * 1000ms / 60)) storedAt = frame;
    }
    EXPECT_EQ(disk.calls, 7);
    // The delays 0.5 + 1 + 2 + 4 + 8 + 8 add up to 23.5 s, which is frame 1410 at 60 a second.
    EXPECT_EQ(storedAt, 60 * 23 + 30);
    EXPECT_TRUE(store.persisted());
    EXPECT_TRUE(store.error().empty());
    EXPECT_TRUE(store.store(&disk, r, t + 30s));
    EXPECT_EQ(disk.calls, 7) << "a stored result is not written again";
}

// The update never waits on the disk: a write in flight is looked at and
// the result taken in a later call once it is done.
TEST(CoopDurableStore, TheWriteRunsOffTheCallersThread) {
    // Each write blocks until release is set, which lets the test look at the store while the task
    // is certainly unfinished.
    struct heldDisk final : coopDurableResultWriter {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        int calls = 0;
        std::pair<save::CoopResultApplication, Result<void>> ApplyCoopMatchResultDurable(
            const save::CoopMatchResult&) override {
            ++calls;
            released.wait();
            save::CoopResultApplication a;
            a.Applied = true;
            return {a, Ok()};
        }
    } disk;
    // Declared after disk and so destroyed first: the future of std::async waits for its task,
    // which still uses disk.
    coopDurableStore store;
    const auto t = coopDurableStore::Clock::time_point{} + 1h;
    EXPECT_FALSE(store.store(&disk, {}, t));
    EXPECT_TRUE(store.writing());
    EXPECT_FALSE(store.store(&disk, {}, t)) << "still writing: the call returns at once";
    disk.release.set_value();
    bool stored = false;
    // The real clock bounds the polling, so a result that never arrives fails the test instead of
    // looping for good.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!stored && std::chrono::steady_clock::now() < until) {
        stored = store.store(&disk, {}, t);
        if (!stored) std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(stored);
    // The plain int can be read here because taking the result from the future orders the task's
    // write before it.
    EXPECT_EQ(disk.calls, 1);
    ASSERT_TRUE(store.application());
    EXPECT_TRUE(store.application()->Applied);
}

TEST(CoopDurableStore, WithoutAWriterTheResultWaits) {
    coopDurableStore store;
    // No write is tried, so the back-off is not started either.
    EXPECT_FALSE(store.store(nullptr, {}, {}));
    EXPECT_EQ(store.error(), NoDurableWriter);
    EXPECT_FALSE(store.persisted());
}

// The ledger took the result but the write after it failed: the retry finds
// a duplicate, and the first application is the one kept.
TEST(CoopDurableStore, AnApplicationWhoseWriteFailedStaysOverTheRetrysDuplicate) {
    struct ledgerThenDisk final : coopDurableResultWriter {
        int calls = 0;
        std::pair<save::CoopResultApplication, Result<void>> ApplyCoopMatchResultDurable(
            const save::CoopMatchResult&) override {
            save::CoopResultApplication a;
            if (++calls == 1) {
                a.Applied = true, a.CommandXPAwarded = 250;
                return {a, Fail(Error("co-op match result was not persisted"))};
            }
            a.Duplicate = true;
            return {a, Ok()};
        }
    } disk;
    coopDurableStore store;
    store.writeInline(true);
    const auto t = coopDurableStore::Clock::time_point{} + 1h;
    EXPECT_FALSE(store.store(&disk, {}, t));
    ASSERT_TRUE(store.application());
    EXPECT_EQ(store.application()->CommandXPAwarded, 250) << "shown while the write is retried";
    EXPECT_EQ(store.error(), "co-op match result was not persisted");
    // One second is past the first delay of 0.5 s; sooner the store would return false without
    // asking the writer.
    EXPECT_TRUE(store.store(&disk, {}, t + 1s));
    EXPECT_TRUE(store.application()->Applied);
    EXPECT_FALSE(store.application()->Duplicate);
    EXPECT_EQ(store.application()->CommandXPAwarded, 250);
}

}  // namespace
}  // namespace hw::coop
