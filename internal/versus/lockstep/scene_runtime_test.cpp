/*
 * Drives the runtime functions through two fake connections, one with plain Send and one that can
 * also try and send at once, and looks at which list each message landed in. Replay tests build a
 * host runtime with a recorder in step with its engine, finish or finalise it, and parse the
 * captured bytes back to check the summary. A fixed clock and a capturing saver stand in for the
 * services, so durations and save counts are exact.
 */
#include "internal/versus/lockstep/scene_runtime.hpp"

#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/versus/lockstep/lockstep_testing.hpp"

namespace hw::versus {
namespace {

using multiplayer::Message;
using multiplayer::MsgType;

// A link that records what it is given; closeOnSend drops it while a message is queued.
class plainConn : public multiplayer::Conn {
public:
    bool connected = true, closeOnSend = false;
    std::vector<Message> sent;
    multiplayer::BoundedQueue<Message> in{4}, presence{4};

    void Close() override { connected = false; }
    bool Connected() const override { return connected; }
    multiplayer::BoundedQueue<Message>& Recv() override { return in; }
    multiplayer::BoundedQueue<Message>& RecvPresence() override { return presence; }
    multiplayer::BoundedQueue<Message>* RecvState() override { return nullptr; }
    void Send(const Message& m) override {
        sent.push_back(m);
        // Dropping inside Send gets past the connection test at the start of sendVersusMessage and
        // reaches the one after Send.
        if (closeOnSend) connected = false;
    }
    void SendPresence(const Message&) override {}
};

// Implements both optional interfaces, so the dynamic_casts in the send functions find them.
// Separate lists show which path a message took; the inherited sent list fills only through plain
// Send.
class queuedConn : public plainConn, public multiplayer::TrySender, public multiplayer::ImmediateSender {
public:
    bool queueFull = false;
    std::vector<Message> queued, immediate;
    bool TrySend(const Message& m) override {
        if (queueFull) return false;
        queued.push_back(m);
        return true;
    }
    Result<void> SendImmediate(const Message& m) override {
        immediate.push_back(m);
        return Ok();
    }
};

class VersusRuntime : public ::testing::Test {
protected:
    // Runs once for the suite, ahead of the engines that the tests build.
    static void SetUpTestSuite() { data::Init(); }
};

TEST_F(VersusRuntime, RecoveryPendingFollowsTheLinkAndTheBot) {
    plainConn c;
    versusSceneRuntime rt;
    struct row {
        const char* name;
        bool connected, isHost, guestDisconnected, disconnected, reconnecting, snapshot, bot;
        bool want;
    } rows[] = {
        {"bot opponent over a dropped link", false, true, false, false, false, false, true, false},
        {"no link", false, false, false, false, false, false, false, true},
        {"host, guest marked disconnected", true, true, true, false, false, false, false, true},
        {"host awaiting a reconnect snapshot", true, true, false, false, false, true, false, true},
        {"host in play", true, true, false, false, false, false, false, false},
        {"guest disconnected", true, false, false, true, false, false, false, true},
        {"guest reconnecting", true, false, false, false, true, false, false, true},
        {"guest in play", true, false, false, false, false, false, false, false},
    };
    for (const auto& r : rows) {
        c.connected = r.connected;
        rt.reconnectSnapshot = r.snapshot;
        // One runtime serves all the rows, so the bot of the first row must go; left in place, it
        // would make each later row return false.
        rt.botClient.reset();
        if (r.bot) rt.botClient.emplace(*VersusLockstepClient::New(lockstep_testing::terms(), 1, 0,
                                                                   lockstep_testing::engineAt(100)));
        // The connection pointer is set in each row, so a missing link is played by connected
        // being false; the null pointer is covered in the send test.
        versusRuntimeLink link{&c, r.isHost, r.guestDisconnected, r.disconnected, r.reconnecting, 0};
        EXPECT_EQ(multiplayerVersusRecoveryPending(&rt, link), r.want) << r.name;
    }
}

TEST_F(VersusRuntime, SendReportsEachTransportFailure) {
    const std::vector<uint8_t> payload = {1, 2};
    queuedConn q;
    versusRuntimeLink link{&q};
    ASSERT_TRUE(sendVersusMessage(link, MsgType::V3Frame, 1, payload).has_value());
    ASSERT_EQ(q.queued.size(), 1u);
    EXPECT_EQ(q.queued[0].PlayerID, 1);
    EXPECT_TRUE(q.sent.empty());

    // The link stays connected, so the error can come only from TrySend returning false.
    q.queueFull = true;
    auto full = sendVersusMessage(link, MsgType::V3Frame, 1, payload);
    ASSERT_FALSE(full.has_value());
    EXPECT_EQ(full.error().Message(), "versus transport unavailable: reliable queue unavailable");
    EXPECT_TRUE(full.error().Is(errVersusTransportUnavailable));

    // This connection is no TrySender, so the message goes through Send, which records it and then
    // drops the link.
    plainConn p;
    p.closeOnSend = true;
    auto closed = sendVersusMessage({&p}, MsgType::V3Frame, 1, payload);
    ASSERT_FALSE(closed.has_value());
    EXPECT_EQ(closed.error().Message(), "versus transport unavailable: closed while queuing");

    // A default link has a null connection, which is reported as disconnected before anything is
    // called on it.
    auto none = sendVersusMessage({}, MsgType::V3Frame, 1, payload);
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error().Message(), "versus transport unavailable: disconnected");
    EXPECT_TRUE(none.error().Is(errVersusTransportUnavailable));
}

TEST_F(VersusRuntime, LeaveGoesPastTheQueueWhenTheLinkCan) {
    queuedConn q;
    versusRuntimeLink link{&q};
    link.localPlayerID = 1;
    ASSERT_TRUE(sendVersusLeaveNow(link).has_value());
    ASSERT_EQ(q.immediate.size(), 1u);
    EXPECT_EQ(q.immediate[0].Type, MsgType::Leave);
    EXPECT_EQ(q.immediate[0].PlayerID, 1);
    EXPECT_TRUE(q.immediate[0].Payload.empty());
    // The leave took the immediate path alone; a copy in the queue would mean it was sent twice.
    EXPECT_TRUE(q.queued.empty());

    // Without ImmediateSender the leave falls back to sendVersusMessage and ends in plain Send.
    plainConn p;
    ASSERT_TRUE(sendVersusLeaveNow({&p}).has_value());
    ASSERT_EQ(p.sent.size(), 1u);
    EXPECT_EQ(p.sent[0].Type, MsgType::Leave);
}

struct savedReplay {
    int calls = 0;
    int64_t level = 0, maxReplays = 0;
    std::vector<uint8_t> bytes;
};

// A host runtime whose engine stepped `ticks` empty ticks, each recorded.
versusSceneRuntime hostRuntime(uint64_t ticks) {
    versusSceneRuntime rt;
    // The engine stands at the same tick as the last one recorded below, so with ticks = 3 both
    // the recorded stream and the summary end at 3.
    rt.host = *VersusLockstepHost::New(lockstep_testing::terms(), 0,
                                               lockstep_testing::engineAt(ticks));
    rt.recorder.emplace();
    auto& h = rt.recorder->Replay.Header;
    h.Base.LevelNum = 200, h.Base.Seed = 42, h.Base.TotalWaves = 20, h.Base.CanonicalFloats = true;
    auto& m = h.Match;
    m.MatchID.fill(1);
    m.Epoch = 1, m.LevelID = 200, m.Seed = 42, m.RulesVersion = 2, m.TickRate = 60, m.InputDelayTicks = 4;
    m.DigestIntervalTicks = 120, m.MaxUnackedTicks = 60, m.SimulationSchema = 1, m.ActionListSchema = 1;
    m.ActionSchema = 1, m.SnapshotSchema = 5, m.PRNGSchema = 1, m.WorkerPolicy = 1;
    m.BuildHash.fill(2), m.ContentHash.fill(3), m.RulesHash.fill(4);
    m.Seats[1].SeatID = 1;
    rt.recorder->Replay.Streams[1].SeatID = 1;
    // EXPECT is used because ASSERT needs a function that returns void, and this one returns the
    // runtime.
    for (uint64_t t = 1; t <= ticks; ++t) EXPECT_TRUE(rt.recorder->RecordCommittedTick(t, t, {}, {}).has_value());
    return rt;
}

versusRuntimeServices servicesInto(savedReplay& out, std::chrono::system_clock::time_point now) {
    versusRuntimeServices s;
    // The saver holds a reference to out, so the savedReplay must outlive the services. The clock
    // is captured by value and gives the same time on each call.
    s.save = [&out](int64_t level, std::vector<uint8_t> bytes, int64_t maxReplays) {
        ++out.calls;
        out.level = level;
        out.maxReplays = maxReplays;
        out.bytes = std::move(bytes);
    };
    s.now = [now] { return now; };
    return s;
}

TEST_F(VersusRuntime, FinishingAnOpenMatchIsADrawWithOneLeaveAndOneReplay) {
    queuedConn q;
    auto rt = hostRuntime(3);
    const auto start = std::chrono::system_clock::time_point{} + std::chrono::seconds(100);
    rt.startedAt = start;
    savedReplay saved;
    // The match starts at 100 s and the clock stands at 102.5 s, which gives the 2.5 s expected in
    // the summary.
    const auto services = servicesInto(saved, start + std::chrono::milliseconds(2500));

    finishVersusRuntime(&rt, {&q}, true, services);
    EXPECT_TRUE(rt.terminal);
    EXPECT_EQ(rt.result, 3);
    EXPECT_EQ(rt.endReason, 4);
    EXPECT_EQ(q.immediate.size(), 1u);
    ASSERT_EQ(saved.calls, 1);
    EXPECT_EQ(saved.level, 200);
    EXPECT_EQ(saved.maxReplays, 100);

    auto back = replay::ParseVersusReplay(saved.bytes);
    ASSERT_TRUE(back.has_value()) << back.error().Message();
    EXPECT_EQ(back->Summary.Outcome, 3);
    EXPECT_EQ(back->Summary.WinningSeat, -1);
    EXPECT_EQ(back->Summary.EndReason, 4);
    EXPECT_EQ(back->Summary.EndTick, 3u);
    EXPECT_DOUBLE_EQ(back->Summary.Base.DurationSec, 2.5);
    EXPECT_EQ(back->Summary.FinalStateDigest, *rt.host->Engine().GetDigest());
    // No digest was recorded before, so lastRecordedDigestTick is 0, differs from end tick 3, and
    // finalising adds exactly one record.
    ASSERT_EQ(back->Digests.size(), 1u);
    EXPECT_EQ(back->Digests[0].Scope, 255);

    // Once only, however often the scene leaves.
    finishVersusRuntime(&rt, {&q}, true, services);
    EXPECT_EQ(saved.calls, 1);
    // The second call finds terminal set and skips the leave, then finds replayFinalized set and
    // skips the save.
    EXPECT_EQ(q.immediate.size(), 1u);
}

TEST_F(VersusRuntime, AnEndedMatchKeepsItsResultAndSendsNoLeave) {
    queuedConn q;
    auto rt = hostRuntime(2);
    rt.terminal = true;
    rt.result = 2;
    rt.endReason = 1;
    rt.lastRecordedDigestTick = 2;  // the last digest fell on the final tick
    savedReplay saved;
    // The link is up and a leave is asked for, so an empty immediate list shows that the terminal
    // flag held it back.
    finishVersusRuntime(&rt, {&q}, true, servicesInto(saved, {}));
    EXPECT_TRUE(q.immediate.empty());
    EXPECT_EQ(rt.result, 2);
    ASSERT_EQ(saved.calls, 1);
    auto back = replay::ParseVersusReplay(saved.bytes);
    ASSERT_TRUE(back.has_value()) << back.error().Message();
    EXPECT_EQ(back->Summary.Outcome, 2);
    EXPECT_EQ(back->Summary.WinningSeat, 1);
    EXPECT_EQ(back->Summary.EndReason, 1);
    // The local seat is 0, so victory would need result 1; result 2 is a win for seat 1.
    EXPECT_FALSE(back->Summary.Base.Victory);
    // The digest tick set above equals the engine's tick 2, so no final record is added.
    EXPECT_TRUE(back->Digests.empty());
}

TEST_F(VersusRuntime, NothingIsFinalisedBeforeTheFirstTickOrForAViewer) {
    savedReplay saved;
    // With no ticks the engine's match is at 0, and finalising returns before it sets the flag.
    auto fresh = hostRuntime(0);
    finalizeVersusReplay(&fresh, servicesInto(saved, {}));
    EXPECT_FALSE(fresh.replayFinalized);  // a later call can still finalise

    auto viewer = hostRuntime(2);
    viewer.replayViewer = true;
    finishVersusRuntime(&viewer, {}, true, servicesInto(saved, {}));
    // A viewer returns before the match is settled, so it gets neither a draw nor an end reason.
    EXPECT_FALSE(viewer.terminal);

    auto failed = hostRuntime(2);
    // An earlier recording error blocks finalising before the flag is touched.
    failed.replayErr = Error("disk full");
    finalizeVersusReplay(&failed, servicesInto(saved, {}));
    EXPECT_FALSE(failed.replayFinalized);
    // The three runtimes share one savedReplay, so a save by any of them would show here.
    EXPECT_EQ(saved.calls, 0);
}

}  // namespace
}  // namespace hw::versus
