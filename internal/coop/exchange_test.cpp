/*
 * Tests the exchange from both seats without a network or a store: the tests set the fields
 * directly where a scene would have built or stored a result. They cover the host's resend rhythm,
 * the guest's sorting of repeated results, the check of acknowledgements and the order in which
 * the status lines win. The tests share no state beyond the fixed result from held().
 */
#include "internal/coop/exchange.hpp"

#include <gtest/gtest.h>

namespace hw::coop {
namespace {

// Each call builds an equal result, so a test can change one field of a copy and know that this
// field alone caused the answer.
terminalResult held() {
    terminalResult r;
    r.SessionID = "duet-0000000000000005";
    r.ResultNonce = "result-01-1-0000000000000005-4000";
    r.OperationID = 1;
    r.Seats[1].Stats.Score = 300;
    return r;
}

TEST(CoopExchange, TheHostSendsEverySixtyFirstUpdateUntilBothSeatsStoredIt) {
    terminalExchange x;
    x.Built = true, x.Held = held();
    std::vector<int> sends;
    // After the send at 61, updates 62 to 99 use 38 of the 60 waiting steps and 110 to 131 the
    // other 22, which puts the third send at 132 instead of 122.
    for (int u = 0; u < 140; ++u)
        if (hostTerminalSendDue(x, u < 100 || u >= 110)) sends.push_back(u);
    // The counter stands still while the connection is down (updates 100 to 109).
    EXPECT_EQ(sends, (std::vector<int>{0, 61, 132}));
    noteStored(x, 0);
    // Stands in for the guest's acknowledgement; with the host's bit 0 the mask becomes 3, which
    // ends sending for good.
    x.AckMask |= 2;
    EXPECT_TRUE(x.settled(true));
    for (int u = 0; u < 200; ++u) EXPECT_FALSE(hostTerminalSendDue(x, true));
}

TEST(CoopExchange, TheGuestKeepsTheFirstResultAndTellsResendsFromCompetitors) {
    terminalExchange x;
    EXPECT_EQ(guestTakeTerminal(x, held()), terminalReceipt::Taken);
    EXPECT_EQ(guestTakeTerminal(x, held()), terminalReceipt::SameAgain);
    terminalResult conflicting = held();
    // Session and nonce stay equal, so only the full comparison can notice the changed score.
    conflicting.Seats[1].Stats.Score = 301;
    EXPECT_EQ(guestTakeTerminal(x, conflicting), terminalReceipt::Conflicting);
    terminalResult competing = held();
    competing.ResultNonce = "result-01-1-0000000000000005-4001";
    EXPECT_EQ(guestTakeTerminal(x, competing), terminalReceipt::Competing);
    // Neither refused result has replaced the first one.
    EXPECT_EQ(x.Held, held());
    EXPECT_FALSE(x.settled(false));
    noteStored(x, 1);
    EXPECT_TRUE(x.settled(false));
    // The guest sets only its own bit 1, yet is settled: the full mask of 3 is required of the
    // host alone.
    EXPECT_EQ(x.AckMask, 2);
}

TEST(CoopExchange, OnlyTheGuestsAcknowledgementOfTheHeldResultCompletesTheMask) {
    terminalExchange x;
    x.Built = true, x.Held = held();
    auto ack = [](std::string_view nonce) {
        return multiplayer::MarshalCoopTerminalAck("duet-0000000000000005", nonce).value_or("");
    };
    // The payload is valid here; the player number alone refuses it.
    EXPECT_FALSE(hostTakeAck(x, 0, ack(x.Held.ResultNonce)));
    EXPECT_FALSE(hostTakeAck(x, 1, ack("result-01-1-0000000000000005-9")));
    EXPECT_FALSE(hostTakeAck(x, 1, "{"));
    EXPECT_EQ(x.AckMask, 0);
    EXPECT_TRUE(hostTakeAck(x, 1, ack(x.Held.ResultNonce)));
    EXPECT_EQ(x.AckMask, 2);
}

TEST(CoopExchange, ThePersistenceLineFollowsTheResultsLife) {
    terminalExchange none, held_, stored, both;
    held_.Built = stored.Built = both.Built = true;
    stored.LocalPersisted = both.LocalPersisted = true;
    stored.AckMask = 1, both.AckMask = 3;
    struct row {
        const terminalExchange* x;
        bool host, peer, confirm;
        std::string_view error, want;
    };
    const row rows[] = {
        {&none, true, true, false, "", "FINALIZING RESULT // DO NOT LEAVE"},
        {&none, true, true, true, "", "CONFIRM EXIT // UNSAVED OR UNACKNOWLEDGED REWARD MAY BE LOST"},
        {&none, true, false, true, "", "FINALIZING RESULT // DO NOT LEAVE"},
        {&both, true, true, true, "", "BOTH PROFILES SAVED // SESSION READY"},  // settled: no confirmation
        {&held_, true, true, false, "", "PERSISTING LOCAL PROFILE"},
        {&held_, false, true, false, "disk full", "SAVE RETRYING // RESULT WILL NOT ADVANCE"},
        {&stored, true, true, false, "", "LOCAL PROFILE SAVED // WAITING FOR PARTNER ACK"},
        {&stored, false, true, false, "", "LOCAL PROFILE SAVED // ACKNOWLEDGED"},
    };
    for (const row& r : rows)
        EXPECT_EQ(terminalPersistenceStatus(*r.x, r.host, r.peer, r.confirm, r.error), r.want) << r.want;
}

}  // namespace
}  // namespace hw::coop
