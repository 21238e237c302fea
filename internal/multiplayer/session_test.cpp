/*
 * Checks the rules that decide who gets into a session and which messages pass, by calling the
 * functions directly, with no network. Credentials come first, then the join guard's back-off and
 * shared budget, then the filters for messages and lockstep frames, and last a host that is not
 * started. The guard takes the time as an argument, so its tests step through minutes without
 * sleeping. Message checks compare exact error texts, which also pins which rule speaks first when
 * several are broken.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "internal/multiplayer/admission.hpp"
#include "internal/multiplayer/client.hpp"
#include "internal/multiplayer/random.hpp"
#include "internal/multiplayer/server.hpp"
#include "internal/multiplayer/session_fixture.hpp"
#include "internal/multiplayer/v3frame.hpp"

namespace hw::multiplayer {
namespace {

using namespace std::chrono_literals;

TEST(Credentials, JoinCodeAndTicketForms) {
    // Leading zeros are kept, so a small number still gives six digits.
    EXPECT_EQ(formatJoinCode(42), "000042");
    auto code = generateJoinCode();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->size(), 6u);
    auto a = generateResumeTicket(), b = generateResumeTicket();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), 64u);
    EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(constantTimeEqual("123456", "123456"));
    EXPECT_FALSE(constantTimeEqual("123456", "123457"));
    // A code that is a correct prefix is still unequal: the lengths must match too.
    EXPECT_FALSE(constantTimeEqual("12345", "123456"));
    // The bound is exclusive, 0 to 9 here. The draws are random, so many are taken to give a value
    // out of range a chance to show.
    for (int i = 0; i < 200; ++i) {
        auto v = cryptoUniform(10);
        ASSERT_TRUE(v.has_value());
        EXPECT_LT(*v, 10u);
    }
}

// The guest reads the grant off the host's answer; a dial without one has
// nothing to read.
TEST(Credentials, ResumeCredentialFromTheAnswer) {
    const std::string ticket(64, 'c');
    EXPECT_EQ(resumeCredential(nullptr, 0).error().Message(), "multiplayer host did not return handshake metadata");
    handshakeMetadata ok{ticket, "3"};
    // The second argument is the epoch the guest already has; the granted one must be above it, so
    // 3 passes against 2.
    auto got = resumeCredential(&ok, 2);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->first, ticket);
    EXPECT_EQ(got->second, 3u);
    // One defect each: an epoch not above 2, no epoch, no ticket, a digit followed by a letter,
    // and a ticket two characters short. All get the same error.
    for (const handshakeMetadata& bad : {handshakeMetadata{ticket, "2"}, handshakeMetadata{ticket, std::nullopt},
                                         handshakeMetadata{std::nullopt, "3"}, handshakeMetadata{ticket, "3x"},
                                         handshakeMetadata{std::string(62, 'c'), "3"}})
        EXPECT_EQ(resumeCredential(&bad, 2).error().Message(), "multiplayer host returned an invalid resume credential");
}

TEST(JoinGuard, BackOffDoublesAndForgets) {
    joinGuard g;
    const auto t0 = joinGuard::Clock::time_point{} + 1000s;
    EXPECT_EQ(g.authorizeJoin("10.0.0.2", "111111", "123456", t0), 401);
    // The right code is refused too while the wait runs. This try does not restart the wait: 250
    // ms from here would end at 350 ms, and the next check, at 300 ms, is judged.
    EXPECT_EQ(g.authorizeJoin("10.0.0.2", "123456", "123456", t0 + 100ms), 429);  // inside the 250 ms
    EXPECT_EQ(g.authorizeJoin("10.0.0.2", "111111", "123456", t0 + 300ms), 401);  // now 500 ms
    EXPECT_EQ(g.authorizeJoin("10.0.0.2", "123456", "123456", t0 + 700ms), 429);
    // The second failure at 300 ms set a wait of 500 ms, over at 800 ms. Success also drops the
    // host's entry, so the table is empty again.
    EXPECT_EQ(g.authorizeJoin("10.0.0.2", "123456", "123456", t0 + 900ms), 0);
    EXPECT_EQ(g.Size(), 0u);
    // Silent for over a minute: the delay starts again at 250 ms.
    EXPECT_EQ(g.authorizeJoin("10.0.0.3", "1", "123456", t0), 401);
    EXPECT_EQ(g.authorizeJoin("10.0.0.3", "1", "123456", t0 + 61s), 401);
    // 300 ms is past a fresh wait of 250 ms but inside a doubled one of 500 ms, so passing here
    // proves the earlier failure was forgotten.
    EXPECT_EQ(g.authorizeJoin("10.0.0.3", "123456", "123456", t0 + 61s + 300ms), 0);
}

TEST(JoinGuard, TableEvictsTheOldestAddress) {
    joinGuard g;
    const auto t0 = joinGuard::Clock::time_point{} + 1000s;
    // 128 addresses, half of them a window later, so the shared budget never runs out.
    const auto second = t0 + joinGuard::failureWindow + 1s, third = second + joinGuard::failureWindow + 1s;
    // Each half is 64 failures, exactly the budget. The second half starts 31 s after the first,
    // when the 30 s window has let go of all the earlier ones.
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(g.authorizeJoin("10.0.1." + std::to_string(i), "x", "123456", (i < 64 ? t0 : second) + i * 1ms), 401);
    EXPECT_EQ(g.Size(), 128u);
    EXPECT_EQ(g.authorizeJoin("10.0.2.1", "x", "123456", third), 401);
    EXPECT_EQ(g.Size(), 128u) << "the oldest made room";
    // One of the later half is remembered: a second failure doubles its wait.
    EXPECT_EQ(g.authorizeJoin("10.0.1.100", "x", "123456", third), 401);
    // Last seen about 31 s ago, this host is still remembered, so its wait is now 500 ms: refused
    // at 300 ms, admitted at 600 ms. A fresh entry would have passed at 300 ms.
    EXPECT_EQ(g.authorizeJoin("10.0.1.100", "123456", "123456", third + 300ms), 429);
    EXPECT_EQ(g.authorizeJoin("10.0.1.100", "123456", "123456", third + 600ms), 0);
}

// Many addresses, each fresh, share one budget of failed checks: past it
// every check waits, the right code too, until the window moves on.
TEST(JoinGuard, AddressesShareABudgetOfFailedChecks) {
    joinGuard g;
    const auto t0 = joinGuard::Clock::time_point{} + 1000s;
    // The failures fall at 0 to 63 ms. The 64th is still answered 401: the budget refuses only
    // what comes after it.
    for (size_t i = 0; i < joinGuard::failureBudget; ++i)
        EXPECT_EQ(g.authorizeJoin("10.0.3." + std::to_string(i), "x", "123456", t0 + i * 1ms), 401) << i;
    EXPECT_EQ(g.authorizeJoin("10.0.4.1", "x", "123456", t0 + 100ms), 429) << "a fresh address past the budget";
    EXPECT_EQ(g.authorizeJoin("10.0.4.2", "123456", "123456", t0 + 100ms), 429);
    // The first failure leaves the window: one more check is allowed.
    EXPECT_EQ(g.authorizeJoin("10.0.4.2", "123456", "123456", t0 + joinGuard::failureWindow), 0);
    // At exactly 30 s the failure at 0 ms no longer counts and 63 remain. The right code above
    // used up nothing, so this wrong one takes the free place and the next try gets 429. The two
    // refused at 100 ms were not counted either.
    EXPECT_EQ(g.authorizeJoin("10.0.4.3", "x", "123456", t0 + joinGuard::failureWindow), 401);
    EXPECT_EQ(g.authorizeJoin("10.0.4.4", "x", "123456", t0 + joinGuard::failureWindow), 429);
}

TEST(Admission, GuestToHostGuard) {
    const LobbyMatchKind duet{0}, versus{1};
    // The flags are, in order: first message of the link, game started, kind, and gameplay family
    // bound.
    auto err = [](const Message& m, bool first, bool started, LobbyMatchKind k, bool bound) {
        auto r = sanitizeClientInbound(m, first, started, k, bound, GameStartRules{"hash", std::nullopt});
        return r ? std::string("ok") : r.error().Message();
    };
    const Message hello{MsgType::ClientHello, 1, fixture::bytesOf(fixture::helloJSON("hash"))};
    const Message ping{MsgType::Ping, 1, {}};
    EXPECT_EQ(err(ping, true, false, duet, false), "client hello must be the first message");
    EXPECT_EQ(err(hello, true, false, duet, false), "ok");
    EXPECT_EQ(err(Message{MsgType::ClientHello, 1, fixture::bytesOf(fixture::helloJSON("other"))}, true, false, duet,
                  false),
              "client hello protocol/content mismatch");
    EXPECT_EQ(err(Message{MsgType::ClientHello, 1, fixture::bytesOf(R"({"protocol":8,"content":"hash","x":1})")}, true,
                  false, duet, false),
              "json: unknown field \"x\"");
    // The same hello that passed as the first message is refused as a later one, while a ping may
    // come before the start.
    EXPECT_EQ(err(hello, false, false, duet, false), "client message is invalid before game start");
    EXPECT_EQ(err(ping, false, false, duet, false), "ok");
    EXPECT_EQ(err(Message{MsgType::Action, 1, fixture::bytesOf(R"({"type":1,"rejected":false,"extra":0})")}, false,
                  true, duet, true),
              "json: unknown field \"extra\"");
    EXPECT_EQ(err(Message{MsgType::Action, 1, {'{', '}'}}, false, true, duet, false),
              "gameplay protocol family is not bound");
    EXPECT_EQ(err(Message{MsgType::VersusCommand, 1, {'{', '}'}}, false, true, duet, true),
              "message 19 is invalid for duet gameplay");
    // One byte over the limit, and only spaces: the size is judged before the payload is read as
    // JSON.
    EXPECT_EQ(err(Message{MsgType::Action, 1, std::vector<uint8_t>(8193, ' ')}, false, true, versus, true),
              "message 4 payload exceeds 8192 bytes");
    EXPECT_EQ(err(Message{MsgType::Pong, 1, {1}}, false, true, versus, true), "message 7 must not carry a payload");
    EXPECT_EQ(err(Message{MsgType{14}, 1, {1}}, false, true, duet, true), "message 14 is invalid for duet gameplay");
    EXPECT_TRUE(clientRecoveryOutboundAllowed(duet, true, MsgType::DuetTerminalAck));
    // The same type and flag pass for duet, so the kind alone decides here; on the next line the
    // false flag refuses an acknowledgement.
    EXPECT_FALSE(clientRecoveryOutboundAllowed(versus, true, MsgType::DuetTerminalAck));
    EXPECT_FALSE(clientRecoveryOutboundAllowed(duet, false, MsgType::FullSyncAck));
    EXPECT_TRUE(serverRecoveryOutboundAllowed(versus, true, MsgType::FullSync));
    EXPECT_FALSE(serverRecoveryOutboundAllowed(versus, true, MsgType::State));
}

// No session admits a lockstep frame: message 14 is in neither kind's
// lists. Its frame check still judges the direction each type may travel.
TEST(Admission, LockstepFramesByDirectionAndPhase) {
    const LobbyMatchKind duet{0}, versus{1};
    const GameStartRules rules{"hash", std::nullopt};
    const auto frame = [](V3MessageType t) { return *EncodeV3Frame(t, std::vector<uint8_t>{1, 2, 3}); };
    // Direction 1 is guest to host and 2 is host to guest, as the table below pairs them.
    const auto check = [](std::vector<uint8_t> p, uint8_t direction) {
        auto r = validateV3OuterFrame(p, direction);
        return r ? std::string("ok") : r.error().Message();
    };
    struct Case {
        V3MessageType type;
        bool guestSends, hostSends;
    };
    const Case cases[] = {
        {V3MatchManifest, false, true},  {V3InputProposal, true, false}, {V3TickBatch, false, true},
        {V3TickAck, true, false},        {V3StateDigest, true, true},    {V3SnapshotBegin, false, true},
        {V3SnapshotChunk, false, true},  {V3SnapshotCommit, false, true}, {V3SnapshotAck, true, false},
        {V3SnapshotAbort, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(check(frame(c.type), 1), c.guestSends ? "ok" : "v3 frame has invalid transport direction");
        EXPECT_EQ(check(frame(c.type), 2), c.hostSends ? "ok" : "v3 frame has invalid transport direction");
    }
    // An empty frame gets the same text as one that is a byte too long.
    EXPECT_EQ(check({}, 1), "v3 outer frame exceeds 2097200 bytes");
    EXPECT_EQ(check(std::vector<uint8_t>(2097201, 0), 1), "v3 outer frame exceeds 2097200 bytes");
    auto bad = frame(V3TickAck);
    bad.back() ^= 1;  // the checksum no longer holds
    // The type may travel this way, so only the damage can fail it. The expected text is the
    // decoder's own error, handed on unchanged.
    EXPECT_EQ(check(bad, 1), DecodeV3Frame(bad).error().Message());

    // A frame each side's check would pass still never enters a session.
    for (const LobbyMatchKind k : {duet, versus}) {
        SCOPED_TRACE(k.String());
        const std::string refused = "message 14 is invalid for " + k.String() + " gameplay";
        // Everything else is in order here: a valid frame in its right direction, game started,
        // family bound. The refusal can only come from the kind's list.
        auto in = sanitizeClientInbound(Message{MsgType::V3Frame, 1, frame(V3TickAck)}, false, true, k, true, rules);
        EXPECT_EQ(in ? std::string("ok") : in.error().Message(), refused);
        for (const uint8_t phase : {uint8_t{1}, uint8_t{2}}) {
            auto out = validateServerInbound(Message{MsgType::V3Frame, 0, frame(V3TickBatch)},
                                             serverInbound{phase, k, true}, rules);
            EXPECT_EQ(out ? std::string("ok") : out.error().Message(), refused);
        }
        EXPECT_FALSE(guestToHostKindAllows(k, MsgType::V3Frame));
        EXPECT_FALSE(hostToGuestKindAllows(k, MsgType::V3Frame));
    }
    EXPECT_FALSE(clientRecoveryOutboundAllowed(versus, true, MsgType::V3Frame));
}

TEST(Server, CommitSessionEpochRefusesZero) {
    Server s("hash");
    // Zero is refused even though it equals the current epoch of a host no guest has joined. The
    // join code exists before Start.
    EXPECT_FALSE(s.CommitSessionEpoch(0));
    EXPECT_EQ(s.SessionEpoch(), 0u);
    EXPECT_EQ(s.JoinCode().size(), 6u);
}

}  // namespace
}  // namespace hw::multiplayer
