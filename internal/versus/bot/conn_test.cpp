#include "internal/versus/bot/conn.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "internal/data/data.hpp"
#include "internal/multiplayer/client.hpp"
#include "internal/multiplayer/contenthash.hpp"
#include "internal/multiplayer/lobby.hpp"
#include "internal/multiplayer/match/fullsync.hpp"
#include "internal/multiplayer/wirejson.hpp"
#include "internal/versus/bot/bot_testing.hpp"
#include "internal/versus/dualstate.hpp"

namespace hw::versus {
namespace {

using namespace std::chrono_literals;
using namespace bot_testing;
using multiplayer::Message;
using multiplayer::MsgType;

class VersusBotConnTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data::Init(); }
};

// The handshake runs on the link's task: a bounded poll until it has ended.
versusBotLinkState settle(const versusBotConn& c) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (c.LinkState() == versusBotLinkState::Pending && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    return c.LinkState();
}

// The scene's side of a real 127.0.0.1 session: frames out, the bot's
// proposals in, each echoed as accepted; bounded in frames and in time.
TEST_F(VersusBotConnTest, HandshakeWaitsTheirTimeAndNoLonger) {
    EXPECT_EQ(versusBotHandshakeWait, 3000ms);
    multiplayer::BoundedQueue<Message> q(4);
    const auto start = std::chrono::steady_clock::now();
    auto none = recvVersusBotHandshakeMessage(q, "game start", 30ms);
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error().Message(), "versus bot: timed out waiting for game start");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);

    ASSERT_TRUE(q.TryPush(Message{MsgType::ClientHello, 1, {}}));
    auto got = recvVersusBotHandshakeMessage(q, "client hello", 0ms);  // a waiting message is taken at once
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->Type, MsgType::ClientHello);
}

TEST_F(VersusBotConnTest, PlaysOverRealLoopbackSockets) {
    auto conn = newVersusBotConn(0, 31337);
    ASSERT_TRUE(conn) << conn.error().Message();
    auto& c = **conn;
    ASSERT_EQ(settle(c), versusBotLinkState::Ready);
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(c.Address().rfind("127.0.0.1:", 0), 0u);

    uint32_t nextID = 0;
    int placed = 0;
    const auto until = std::chrono::steady_clock::now() + 20s;
    std::vector<multiplayer::TowerVisWire> towers;
    for (uint32_t frame = 1; frame <= 3000 && placed < 3 && std::chrono::steady_clock::now() < until; ++frame) {
        multiplayer::FrameHeader h;
        h.FrameNumber = frame;
        h.WaveNumber = 1;
        h.Lives = 20;
        h.P1Currency = 2000;
        c.Send(Message{MsgType::State, 0, *encodeVersusDualState(frameBytes(h), frameBytes(h, towers))});
        // Give the guest task a moment to answer before the next frame.
        for (int wait = 0; wait < 20; ++wait) {
            auto m = c.Recv().TryPop();
            if (!m) {
                std::this_thread::sleep_for(1ms);
                continue;
            }
            if (m->Type != MsgType::Action) continue;
            auto a = *multiplayer::DecodePayload<multiplayer::ActionPayload>(
                std::string_view(reinterpret_cast<const char*>(m->Payload.data()), m->Payload.size()));
            EXPECT_EQ(m->PlayerID, 1);
            if (a.Type == 0) {
                a.TowerID = ++nextID;
                ++placed;
                multiplayer::TowerVisWire v;
                v.TowerID = a.TowerID;
                v.XPLevel = 1;
                v.TargetEnemyIdx = 0xFFFF;
                towers.push_back(v);
            }
            auto echo = *multiplayer::EncodePayload(a);
            c.Send(Message{MsgType::Action, 1, {echo.begin(), echo.end()}});
            break;
        }
    }
    EXPECT_EQ(placed, 3);
    EXPECT_FALSE(c.LastError()) << c.LastError()->Message();

    const auto closing = std::chrono::steady_clock::now();
    c.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - closing, 2s);
    EXPECT_FALSE(c.Connected());
    c.Close();  // a second close does nothing more
}

// Closing a link whose handshake may still be running ends it promptly,
// and a stop request cuts a handshake wait short.
TEST_F(VersusBotConnTest, ClosingDuringTheHandshakeEndsIt) {
    auto conn = newVersusBotConn(2, 4711);
    ASSERT_TRUE(conn) << conn.error().Message();
    (*conn)->Close();
    EXPECT_FALSE((*conn)->Connected());
    EXPECT_NE((*conn)->LinkState(), versusBotLinkState::Pending);

    multiplayer::BoundedQueue<Message> q(4);
    auto stopped = recvVersusBotHandshakeMessage(q, "game start", 60s, [] { return true; });
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(stopped.error().Message(), "versus bot: closed while waiting for game start");
}

multiplayer::GameStartPayload botStart(uint64_t seed) {
    multiplayer::GameStartPayload start;
    start.ProtocolVersion = multiplayer::ProtocolVersion;
    start.ContentHash = multiplayer::ContentTableHash();
    start.Seed = int64_t(seed);
    start.LevelID = 200;
    start.MatchKind = 1;
    start.MapMode = "versus";
    start.Versus = multiplayer::LocalVersusLobbyContract();
    return start;
}

// Until the recovery the host echoes no upgrade, so the bot's towers fall
// apart from the frames; it rebuilds its link, and the host's full sync
// brings it back.
TEST_F(VersusBotConnTest, ReconnectsMidMatchOverRealSockets) {
    auto conn = newVersusBotConn(3, 808);
    ASSERT_TRUE(conn) << conn.error().Message();
    auto& c = **conn;
    ASSERT_EQ(settle(c), versusBotLinkState::Ready);
    struct tower {
        std::string def;
        double x, y;
        uint8_t level;
    };
    std::map<uint32_t, tower> towers;
    uint32_t nextID = 0, frame = 0;
    int actionsAfter = 0;
    bool recovered = false;
    auto visuals = [&] {
        std::vector<multiplayer::TowerVisWire> vis;
        for (const auto& [id, t] : towers) {
            multiplayer::TowerVisWire v;
            v.TowerID = id;
            v.XPLevel = 1;
            v.TargetEnemyIdx = 0xFFFF;
            v.Level = t.level;
            vis.push_back(v);
        }
        return vis;
    };
    auto header = [&] {
        multiplayer::FrameHeader h;
        h.FrameNumber = frame;
        h.WaveNumber = 1;
        h.Lives = 20;
        h.P1Currency = 3000;
        return h;
    };
    const auto until = std::chrono::steady_clock::now() + 40s;
    while (std::chrono::steady_clock::now() < until && !(recovered && actionsAfter >= 2)) {
        if (c.ConsumeRecoveryObservation()) {
            // Wait for the resumed socket, then send the recovery.
            const auto by = std::chrono::steady_clock::now() + 10s;
            while (!c.Connected() && std::chrono::steady_clock::now() < by) std::this_thread::sleep_for(1ms);
            ASSERT_TRUE(c.Connected());
            ++frame;
            std::vector<multiplayer::TowerSync> records;
            for (const auto& [id, t] : towers) records.push_back(arenaTower(id, t.def, t.x, t.y, t.level));
            const uint64_t epoch = c.SessionEpoch();
            auto sealed = sealedFullSync(botStart(808), 1, epoch, frame, frameBytes(header()),
                                         frameBytes(header(), visuals()), director(1, 0), nextID, std::move(records));
            c.Send(Message{MsgType::FullSync, 0, {sealed.begin(), sealed.end()}});
            std::optional<Message> ack;
            const auto ackBy = std::chrono::steady_clock::now() + 10s;
            while (!ack && std::chrono::steady_clock::now() < ackBy) {
                if (auto m = c.Recv().TryPop(); m && m->Type == MsgType::FullSyncAck) ack = std::move(m);
                else std::this_thread::sleep_for(1ms);
            }
            ASSERT_TRUE(ack) << "no acknowledgement";
            ASSERT_TRUE(c.CommitSessionEpoch(epoch));
            c.Send(Message{MsgType::FullSyncReady, 0, ack->Payload});
            recovered = true;
            continue;
        }
        ++frame;
        c.Send(Message{MsgType::State, 0, *encodeVersusDualState(frameBytes(header()), frameBytes(header(), visuals()))});
        for (int wait = 0; wait < 10; ++wait) {
            auto m = c.Recv().TryPop();
            if (!m) {
                std::this_thread::sleep_for(1ms);
                continue;
            }
            if (m->Type != MsgType::Action) continue;
            auto a = *multiplayer::DecodePayload<multiplayer::ActionPayload>(
                std::string_view(reinterpret_cast<const char*>(m->Payload.data()), m->Payload.size()));
            if (recovered) ++actionsAfter;
            if (a.Type == 0) {
                a.TowerID = ++nextID;
                towers[a.TowerID] = {a.TowerDefID, a.PosX, a.PosY, 0};
            } else if (a.Type == 2 && towers.contains(a.TowerID)) {
                a.CommittedLevel = ++towers[a.TowerID].level;
                if (!recovered) break;  // applied, not echoed until the recovery
            }
            auto echo = *multiplayer::EncodePayload(a);
            c.Send(Message{MsgType::Action, 1, {echo.begin(), echo.end()}});
            break;
        }
    }
    EXPECT_TRUE(recovered);
    EXPECT_GE(actionsAfter, 2) << "the bot plays on after the recovery";
    EXPECT_EQ(c.ReconnectCount(), 1u);
    EXPECT_FALSE(c.LastError()) << c.LastError()->Message();
    c.Close();
}

// A host that takes the connection and never answers the handshake: each
// attempt ends at its own limit and the next follows the pause, until the
// link closes; closing the guest cuts a long attempt short.
TEST_F(VersusBotConnTest, EachReconnectAttemptEndsAtItsLimit) {
    multiplayer::Server host;
    auto port = host.Start("127.0.0.1");
    ASSERT_TRUE(port) << port.error().Message();
    multiplayer::Client guest;
    ASSERT_TRUE(guest.ConnectWithJoinCode("127.0.0.1:" + std::to_string(*port), host.JoinCode()));
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor silent(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const std::string hung = "127.0.0.1:" + std::to_string(silent.local_endpoint().port());

    int pauses = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(redialVersusBotGuest(guest, hung, [&](std::chrono::milliseconds wait) {
        EXPECT_EQ(wait, versusBotReconnectPause);
        return ++pauses == 3;
    }, 200ms));
    EXPECT_EQ(pauses, 3);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 600ms);  // three attempts, each held to its end
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);   // none waited for the dial's own 45 s

    std::atomic<bool> closed = false;
    std::jthread closer([&] {
        std::this_thread::sleep_for(50ms);
        closed = true;
        guest.Close();
    });
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(redialVersusBotGuest(guest, hung, [&](std::chrono::milliseconds) { return closed.load(); }, 60s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

// The wait after a resumed dial: it ends as soon as the host holds the link,
// gives up at its limit, and a closing link cuts it short.
TEST_F(VersusBotConnTest, AResumedGuestWaitsForTheHostToTakeItsLink) {
    struct row {
        const char* name;
        int backAfter;    // polls until the host holds the link; -1 never
        int closedAfter;  // waits until the link closes; -1 never
        bool want;
        int wantPolls;
    };
    for (const row& r : {row{"host already back", 0, -1, true, 1}, row{"host back on the fourth poll", 3, -1, true, 4},
                         row{"link closing", -1, 2, false, 3}, row{"host never back", -1, -1, false, -1}}) {
        int polls = 0, waits = 0;
        // Each wait moves the test's clock on by what it was asked to wait.
        std::chrono::steady_clock::time_point clock{};
        const bool got = awaitVersusBotHost([&] { return polls++ == r.backAfter; },
                                            [&](std::chrono::milliseconds wait) {
                                                EXPECT_EQ(wait, 1ms);
                                                clock += wait;
                                                return waits++ == r.closedAfter;
                                            },
                                            20ms, [&] { return clock; });
        EXPECT_EQ(got, r.want) << r.name;
        if (r.wantPolls >= 0) { EXPECT_EQ(polls, r.wantPolls) << r.name; }
        if (!r.want && r.closedAfter < 0) { EXPECT_EQ(polls, 21) << r.name << ": polls until the limit, and once more"; }
    }
}

// The host sends what a host may not, and its end closes the link: the bot's
// task sees the drop, reconnects without force, and the scene is told.
TEST_F(VersusBotConnTest, ALinkTheHostDroppedComesBack) {
    logLines logged;
    auto conn = newVersusBotConn(2, 99);
    ASSERT_TRUE(conn) << conn.error().Message();
    auto& c = **conn;
    ASSERT_EQ(settle(c), versusBotLinkState::Ready);
    c.Send(Message{MsgType::ClientHello, 0, {}});
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!(c.ReconnectCount() == 1 && c.Connected()) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(c.ReconnectCount(), 1u);
    EXPECT_TRUE(c.Connected());
    EXPECT_TRUE(c.ConsumeRecoveryObservation());
    EXPECT_FALSE(c.ConsumeRecoveryObservation());  // once
    EXPECT_EQ(logged.count("[VS Bot] loopback guest disconnected; reconnecting through multiplayer client"), 1u);
    EXPECT_EQ(logged.count("[VS Bot] loopback guest socket resumed; awaiting authoritative full sync"), 1u);
    EXPECT_FALSE(c.LastError()) << c.LastError()->Message();
    c.Close();
    EXPECT_FALSE(c.LastError());
}

}  // namespace
}  // namespace hw::versus
