/*
 * Tests presence on both sides with payloads made by the real encoder, so the receiver's decoding
 * is exercised too. Ticks are passed in as plain numbers, which lets the tests hit the exact edges
 * of the send interval and the fade without waiting.
 */
#include "internal/coop/presence.hpp"

#include <gtest/gtest.h>

namespace hw::coop {
namespace {

std::string sample(uint64_t encounter, uint64_t sequence) {
    auto b = multiplayer::MarshalCoopPresence(encounter, sequence, true, "pulse", 0, 900, 500);
    EXPECT_TRUE(b);
    return b.value_or("");
}

TEST(CoopPresence, TenSamplesASecondWithSequencesThatNeverReachZero) {
    uint64_t next = 0;
    int sent = 0;
    // Sends fall on ticks 0, 6, 12 and so on up to 54, which makes ten.
    for (uint64_t tick = 0; tick < 60; ++tick) sent += presenceDue(tick, next);
    EXPECT_EQ(sent, 10);
    uint64_t seq = UINT64_MAX - 1;
    EXPECT_EQ(nextPresenceSequence(seq), UINT64_MAX);
    // The increment wraps to 0 and is moved on to 1.
    EXPECT_EQ(nextPresenceSequence(seq), 1u);
}

TEST(CoopPresence, OnlyTheNewestSampleOfThisEncounterFromThePartnerIsTaken) {
    presenceReceipt r;
    struct row {
        int64_t sender;
        std::string bytes;
        presenceRefusal want;
    };
    // The rows share one receipt, so their order matters: sequence 5 must be stored before its
    // repeat and 4 can be stale, and the last row shows that the refusals between did not block 6.
    const row rows[] = {
        {1, sample(2, 5), presenceRefusal::None},
        {1, sample(2, 5), presenceRefusal::Stale},
        {1, sample(2, 4), presenceRefusal::Stale},
        {1, sample(1, 9), presenceRefusal::OtherEncounter},
        {0, sample(2, 9), presenceRefusal::Seat},
        {2, sample(2, 9), presenceRefusal::Seat},
        {1, R"({"encounter_serial":2,"sequence":0})", presenceRefusal::Malformed},
        {1, "", presenceRefusal::Malformed},
        {1, sample(2, 6), presenceRefusal::None},
    };
    for (const row& c : rows) EXPECT_EQ(installPresence(r, 0, c.sender, 2, c.bytes, 100), c.want) << c.bytes;
    EXPECT_EQ(r.Sample.Sequence, 6u);
    EXPECT_EQ(r.Sample.TowerDefID, "pulse");
}

TEST(CoopPresence, ASampleShowsFullThenFadesAndIsGoneAt120Ticks) {
    presenceReceipt r;
    ASSERT_EQ(installPresence(r, 1, 0, 3, sample(3, 1), 1000), presenceRefusal::None);
    struct row {
        uint64_t tick;
        std::optional<double> want;
    };
    // Received at 1000, so tick 1105 is age 105 and half faded, 1120 reaches the lifetime, and 999
    // lies before the receipt.
    for (auto c : {row{1000, 1.0}, row{1090, 1.0}, row{1105, 0.5}, row{1119, 1.0 / 30}, row{1120, std::nullopt},
                   row{999, std::nullopt}})
        EXPECT_EQ(presenceOpacity(r, 3, c.tick), c.want) << c.tick;
    // A fresh sample still shows nothing when asked for another encounter.
    EXPECT_EQ(presenceOpacity(r, 4, 1000), std::nullopt);
}

}  // namespace
}  // namespace hw::coop
