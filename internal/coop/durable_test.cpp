#include "internal/coop/durable.hpp"

#include <gtest/gtest.h>

namespace hw::coop {
namespace {

using namespace std::chrono_literals;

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
    const save::CoopMatchResult r;
    auto t = coopDurableStore::Clock::time_point{} + 1h;
    // 60 updates a second for 20 s: a try at 0, 0.5, 1.5, 3.5, 7.5, 15.5 (8 s cap from there), then 23.5.
    int storedAt = -1;
    for (int frame = 0; frame < 60 * 25 && storedAt < 0; ++frame) {
        if (store.store(&disk, r, t + frame * 1000ms / 60)) storedAt = frame;
    }
    EXPECT_EQ(disk.calls, 7);
    EXPECT_EQ(storedAt, 60 * 23 + 30);
    EXPECT_TRUE(store.persisted());
    EXPECT_TRUE(store.error().empty());
    EXPECT_TRUE(store.store(&disk, r, t + 30s));
    EXPECT_EQ(disk.calls, 7) << "a stored result is not written again";
}

TEST(CoopDurableStore, WithoutAWriterTheResultWaits) {
    coopDurableStore store;
    EXPECT_FALSE(store.store(nullptr, {}, {}));
    EXPECT_EQ(store.error(), NoDurableWriter);
    EXPECT_FALSE(store.persisted());
}

}  // namespace
}  // namespace hw::coop
