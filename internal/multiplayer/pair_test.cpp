// A real host and guest in one process over 127.0.0.1.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "internal/core/syserror.hpp"
#include "internal/core/testing/log_capture.hpp"
#include "internal/multiplayer/client.hpp"
#include "internal/multiplayer/match/recovery.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/multiplayer/server.hpp"
#include "internal/multiplayer/session_fixture.hpp"

namespace hw::multiplayer {
namespace {

using namespace std::chrono_literals;
using clock = std::chrono::steady_clock;

using fixture::bytesOf;

// Polls the queue until a message arrives or the time is up.
std::optional<Message> await(BoundedQueue<Message>& q, std::chrono::milliseconds limit = 10s) {
    const auto until = clock::now() + limit;
    while (clock::now() < until) {
        if (auto m = q.TryPop()) return m;
        std::this_thread::sleep_for(200us);
    }
    return std::nullopt;
}

template <class F>
bool eventually(F cond, std::chrono::milliseconds limit = 10s) {
    const auto until = clock::now() + limit;
    while (clock::now() < until) {
        if (cond()) return true;
        std::this_thread::sleep_for(200us);
    }
    return false;
}

struct Pair : ::testing::Test {
    Server host{"hash"};
    Client guest{"hash"};
    std::string address;

    void SetUp() override {
        auto port = host.Start("127.0.0.1");
        ASSERT_TRUE(port.has_value());
        address = "127.0.0.1:" + std::to_string(*port);
        ASSERT_TRUE(guest.ConnectWithJoinCode(address, host.JoinCode()).has_value());
        guest.Send(Message{MsgType::ClientHello, 1, bytesOf(fixture::helloJSON("hash"))});
        auto hello = await(host.Recv());
        ASSERT_TRUE(hello.has_value());
        ASSERT_EQ(hello->Type, MsgType::ClientHello);
        host.Send(Message{MsgType::GameStart, 0, bytesOf(fixture::duetStartJSON("hash"))});
        auto start = await(guest.Recv());
        ASSERT_TRUE(start.has_value());
        ASSERT_EQ(start->Type, MsgType::GameStart);
    }
};

TEST_F(Pair, StateFramesArriveAsSent) {
    host.Send(Message{MsgType::State, 0, {9, 8, 7}});
    auto s = await(*guest.RecvState());
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->Payload, (std::vector<uint8_t>{9, 8, 7}));
    guest.Send(Message{MsgType::Action, 1, bytesOf(R"({"type":1})")});
    auto a = await(host.Recv());
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->Type, MsgType::Action);
    EXPECT_EQ(a->PlayerID, 1);
    // A type the guest may not send closes its link.
    guest.Send(Message{MsgType::FullSync, 1, {}});
    EXPECT_TRUE(eventually([&] { return !guest.Connected(); }));
}

TEST_F(Pair, ReconnectCommitCyclesKeepTheirOrder) {
    for (int cycle = 0; cycle < 1000; ++cycle) {
        Result<void> r = Fail(Error("not tried"));
        // The host may still be ending the old link: the scene retries.
        for (int attempt = 0; attempt < 200 && !r; ++attempt) {
            r = guest.Reconnect(address);
            if (!r) std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(r.has_value()) << cycle << ": " << r.error().Message();
        const uint64_t epoch = guest.SessionEpoch();
        ASSERT_TRUE(eventually([&] { return host.SessionEpoch() == epoch && host.Connected(); })) << cycle;
        host.Send(Message{MsgType::FullSync, 0, bytesOf(R"({"frame":1})")});
        auto sync = await(guest.Recv());
        ASSERT_TRUE(sync.has_value()) << cycle;
        ASSERT_EQ(sync->Type, MsgType::FullSync);
        guest.Send(Message{MsgType::FullSyncAck, 1, bytesOf(R"({"transfer_id":1,"seat_id":1})")});
        auto ack = await(host.Recv());
        ASSERT_TRUE(ack.has_value()) << cycle;
        ASSERT_EQ(ack->Type, MsgType::FullSyncAck);
        ASSERT_TRUE(host.CommitSessionEpoch(epoch));
        // The ready and the first state frame go out back to back; the frame
        // must not overtake the ready, or the guest ends the restored link.
        host.Send(Message{MsgType::FullSyncReady, 0, bytesOf(R"({"transfer_id":1,"seat_id":1})")});
        host.Send(Message{MsgType::State, 0, {static_cast<uint8_t>(cycle)}});
        auto ready = await(guest.Recv());
        ASSERT_TRUE(ready.has_value()) << cycle;
        ASSERT_EQ(ready->Type, MsgType::FullSyncReady);
        ASSERT_TRUE(guest.CommitFullSync(epoch));
        auto state = await(*guest.RecvState());
        ASSERT_TRUE(state.has_value()) << cycle;
        ASSERT_TRUE(guest.Connected()) << cycle;
    }
}

// A host that keeps the socket and never answers: a bounded reconnect gives
// up at its limit, and the kept ticket still brings the guest back.
TEST_F(Pair, ABoundedReconnectGivesUpOnAHostThatNeverAnswers) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor silent(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const auto start = clock::now();
    auto r = guest.ReconnectContext(200ms, "127.0.0.1:" + std::to_string(silent.local_endpoint().port()));
    ASSERT_FALSE(r.has_value());
    EXPECT_GE(clock::now() - start, 200ms);
    EXPECT_LT(clock::now() - start, 30s);  // not the dial's own 45 s
    EXPECT_FALSE(guest.Connected());
    Result<void> back = Fail(Error("not tried"));
    for (int attempt = 0; attempt < 200 && !back; ++attempt) {
        back = guest.ReconnectContext(3000ms, address);
        if (!back) std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(back.has_value()) << back.error().Message();
    EXPECT_TRUE(eventually([&] { return host.Connected() && host.SessionEpoch() == guest.SessionEpoch(); }));
}

// Leaving while a reconnect hangs on a silent host: a stop on the dial's
// token ends it at once, the client stays open and comes back later.
TEST_F(Pair, AStoppedReconnectEndsAtOnceAndTheClientStaysOpen) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor silent(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const std::string hung = "127.0.0.1:" + std::to_string(silent.local_endpoint().port());
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early ? "stopped before the dial" : "stopped during the dial");
        std::stop_source stop;
        if (early) stop.request_stop();
        std::jthread stopper([&] {
            std::this_thread::sleep_for(50ms);
            stop.request_stop();
        });
        const auto start = clock::now();
        auto r = guest.ReconnectContext(60000ms, hung, stop.get_token());
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().Message(), "operation was canceled");
        EXPECT_LT(clock::now() - start, 30s);  // not the dial's own limit
    }
    Result<void> back = Fail(Error("not tried"));
    for (int attempt = 0; attempt < 200 && !back; ++attempt) {
        back = guest.ReconnectContext(3000ms, address);
        if (!back) std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(back.has_value()) << back.error().Message();
}

// Close ends a reconnect's dial on a silent host at once, whichever step of
// the dial it lands in, and leaves no link.
TEST_F(Pair, CloseEndsAReconnectsDialAtOnce) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor silent(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const auto start = clock::now();
    auto redial = std::async(std::launch::async,
                             [&] { return guest.Reconnect("127.0.0.1:" + std::to_string(silent.local_endpoint().port())); });
    ASSERT_TRUE(eventually([&] { return !guest.Connected(); }));
    guest.Close();
    ASSERT_EQ(redial.wait_for(10s), std::future_status::ready);
    const auto r = redial.get();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().Message(), "operation was canceled");
    EXPECT_LT(clock::now() - start, 30s);  // not the dial's own 45 s
    EXPECT_FALSE(guest.Connected());
}

// A join without a code sends neither a code nor the resume credential the
// client holds from its last session.
TEST_F(Pair, AConnectWithoutACodeSendsNoResumeHeaders) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor other(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const std::string there = "127.0.0.1:" + std::to_string(other.local_endpoint().port());
    for (const bool viaConnect : {true, false}) {
        SCOPED_TRACE(viaConnect ? "Connect" : "an empty code");
        auto joined = std::async(std::launch::async, [&] {
            return viaConnect ? guest.Connect(there) : guest.ConnectWithJoinCode(there, "");
        });
        boost::asio::ip::tcp::socket sock(io);
        other.accept(sock);
        boost::asio::streambuf buf;
        boost::system::error_code ec;
        boost::asio::read_until(sock, buf, "\r\n\r\n", ec);
        ASSERT_FALSE(ec) << ec.message();
        const std::string request(boost::asio::buffers_begin(buf.data()), boost::asio::buffers_end(buf.data()));
        sock.close();
        EXPECT_FALSE(joined.get().has_value());
        EXPECT_NE(request.find("GET /ws?content=hash&v=8 "), std::string::npos) << request;
        EXPECT_EQ(request.find("X-Halcyonwarde-Resume"), std::string::npos) << request;
        EXPECT_EQ(request.find("X-Halcyonwarde-Epoch"), std::string::npos) << request;
    }
}

// A reconnect whose time limit has already run out dials nobody.
TEST_F(Pair, AReconnectPastItsLimitEndsWithTheLimitsError) {
    auto r = guest.ReconnectContext(0ms, address);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().Message(), "context deadline exceeded");
    EXPECT_TRUE(guest.Connected()) << "nothing was dropped";
}

// The redial worker brings the guest back: the client's redial says so, and
// the worker once more when it reports.
TEST_F(Pair, AWorkersReconnectIsLoggedByTheClientAndTheWorker) {
    hw::testing::LogCapture logged;
    match::GuestRecovery recovery(1ms);
    auto dial = [&](std::stop_token st) { return guest.Reconnect(address, std::move(st)); };
    recovery.Update(false, dial, address);
    ASSERT_TRUE(eventually([&] {
        recovery.Update(true, dial, address);
        return !recovery.Reconnecting();
    }));
    EXPECT_EQ(logged.count("[MP Client] reconnected to " + address), 2u);
}

// A guest that leaves closes its link at once: the host still reads the
// leave, once, after the link has ended, and with it the reason it went.
TEST_F(Pair, AGuestsLeaveOutlivesItsLink) {
    guest.Send(Message{MsgType::Action, 1, bytesOf(R"({"type":1})")});
    ASSERT_TRUE(guest.SendImmediate(Message{MsgType::Leave, 1, {}}).has_value());
    guest.Close();
    ASSERT_TRUE(eventually([&] { return !host.Connected(); }));
    std::vector<MsgType> heard;
    while (auto m = await(host.Recv(), 200ms)) heard.push_back(m->Type);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), MsgType::Leave);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), MsgType::Leave), 1);
}

// A guest whose game died holds no ticket: once the host handed one out,
// the code never links again, however long the seat has stood empty, and
// the guest reads why in words. The host hears of the lost link.
TEST_F(Pair, AGuestWithoutItsTicketNeverJoinsAgainWithTheCode) {
    auto gone = host.DisconnectNotify();
    ASSERT_TRUE(gone.has_value());
    EXPECT_EQ(gone->wait_for(0s), std::future_status::timeout);
    guest.Close();  // no leave: the game died
    ASSERT_TRUE(eventually([&] { return !host.Connected(); }));
    EXPECT_EQ(gone->wait_for(5s), std::future_status::ready);
    for (int attempt = 0; attempt < 2; ++attempt) {
        Client again{"hash"};
        auto refused = again.ConnectWithJoinCode(address, host.JoinCode());
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error().Message(),
                  "the host refused the join code (a wrong code, or its match has already begun)");
        std::this_thread::sleep_for(300ms);  // past the wrong-code back-off
    }
    EXPECT_EQ(host.SessionEpoch(), 1u);
}

// A second Close, made while the first still waits for the link's end,
// returns only once that link's tasks are over and the queues are empty.
TEST_F(Pair, ASecondCloseWaitsForTheLinksEnd) {
    // Unread messages fill the guest's queue; the next holds its reader a while.
    for (int i = 0; i < 70; ++i) host.Send(Message{MsgType::Ping, 0, {}});
    ASSERT_TRUE(eventually([&] { return guest.Recv().Size() == guest.Recv().Capacity(); }));
    std::jthread first([&] { guest.Close(); });
    ASSERT_TRUE(eventually([&] { return !guest.TrySend(Message{MsgType::Action, 1, bytesOf(R"({"type":1})")}); }));
    guest.Close();
    EXPECT_FALSE(guest.Connected());
    EXPECT_EQ(guest.Recv().Size(), 0u);
}

// Before any guest there is no link to watch.
TEST(ServerNotify, NoneBeforeTheFirstGuest) {
    Server host{"hash"};
    ASSERT_TRUE(host.Start("127.0.0.1").has_value());
    EXPECT_FALSE(host.DisconnectNotify().has_value());
}

// A host name is listened on at its address, and the guest dials that.
TEST(ServerStart, AHostNameListensOnItsAddress) {
    Server host{"hash"};
    auto port = host.Start("localhost");
    ASSERT_TRUE(port.has_value()) << port.error().Message();
    Client guest{"hash"};
    auto joined = guest.ConnectWithJoinCode("127.0.0.1:" + std::to_string(*port), host.JoinCode());
    ASSERT_TRUE(joined.has_value()) << joined.error().Message();
    ASSERT_TRUE(eventually([&] { return host.Connected(); }));
    Server nowhere{"hash"};
    EXPECT_FALSE(nowhere.Start("no-such-host.invalid").has_value());
}

// A guest may name the host otherwise than the host named itself: a host
// listening on its address is reached by a name for it.
TEST(ServerStart, AnotherNameForTheHostIsAdmitted) {
    Server host{"hash"};
    auto port = host.Start("127.0.0.1");
    ASSERT_TRUE(port.has_value()) << port.error().Message();
    Client guest{"hash"};
    auto joined = guest.ConnectWithJoinCode("localhost:" + std::to_string(*port), host.JoinCode());
    ASSERT_TRUE(joined.has_value()) << joined.error().Message();
    ASSERT_TRUE(eventually([&] { return host.Connected(); }));
}

TEST(ServerOrigin, AnOriginMustNameTheRequestsHost) {
    struct Case {
        std::optional<std::string_view> origin;
        std::string_view host;
        bool allowed;
    };
    const Case cases[] = {
        {std::nullopt, "anything:1", true},
        {"http://192.168.1.5:4000", "192.168.1.5:4000", true},
        {"HTTP://MyPC:80", "mypc:4000", true},  // ports and case aside
        {"http://evil.example", "192.168.1.5:4000", false},
        {"http://user@192.168.1.5/x", "192.168.1.5:4000", true},
        {"http://bad host", "bad:1", false},  // not a URL
        {"null", "192.168.1.5:4000", false},
        {"1x://192.168.1.5", "192.168.1.5:4000", false},       // a scheme starts with a letter
        {"http://192.168.1.5:x", "192.168.1.5:4000", false},   // a port is a number
        {"http://[::1]:4000", "[:4000", true},                 // the host cut at its first ":"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(allowOrigin(c.origin, c.host), c.allowed) << c.origin.value_or("(none)") << " " << c.host;
    }
}

// The guest dials the address as typed: a host name reaches the host listening
// under it; an address without a port is refused before any dial.
TEST(ClientDial, AHostNameIsDialledAsTyped) {
    Server host{"hash"};
    auto port = host.Start("localhost");
    ASSERT_TRUE(port.has_value()) << port.error().Message();
    Client guest{"hash"};
    auto joined = guest.ConnectWithJoinCode("localhost:" + std::to_string(*port), host.JoinCode());
    ASSERT_TRUE(joined.has_value()) << joined.error().Message();
    ASSERT_TRUE(eventually([&] { return host.Connected(); }));
    Client lost{"hash"};
    auto refused = lost.ConnectWithJoinCode("localhost", host.JoinCode());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().Message(), "multiplayer: bad host address \"localhost\"");
}

// Someone holding the code who sends a bad first frame is dropped, and the
// room stays open to the same code on the same port for the real guest.
TEST(ServerBadJoiner, ABadFirstFrameLeavesTheCodeOpen) {
    namespace beast = boost::beast;
    namespace websocket = beast::websocket;
    struct frame {
        const char* name;
        bool binary;
        std::string bytes;
    };
    for (const frame& f : {frame{"binary", true, "\x01\x02"}, frame{"not json", false, "hello"},
                           frame{"not a hello", false, R"({"type":4,"pid":1,"payload":{"type":1}})"}}) {
        SCOPED_TRACE(f.name);
        Server host{"hash"};
        auto port = host.Start("127.0.0.1");
        ASSERT_TRUE(port.has_value());
        const std::string code = host.JoinCode();
        {
            boost::asio::io_context io;
            boost::asio::ip::tcp::socket sock(io);
            sock.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(*port)});
            websocket::stream<boost::asio::ip::tcp::socket> ws(std::move(sock));
            ws.handshake("127.0.0.1:" + std::to_string(*port), "/ws?code=" + code + "&content=hash&v=8");
            ws.binary(f.binary);
            ws.write(boost::asio::buffer(f.bytes));
            ASSERT_TRUE(eventually([&] { return host.DisconnectNotify() &&
                                               host.DisconnectNotify()->wait_for(0s) == std::future_status::ready; }));
        }
        EXPECT_EQ(host.SessionEpoch(), 0u);
        EXPECT_EQ(host.JoinCode(), code);
        Client guest{"hash"};
        ASSERT_TRUE(guest.ConnectWithJoinCode("127.0.0.1:" + std::to_string(*port), code).has_value());
        EXPECT_EQ(guest.SessionEpoch(), 1u);
        guest.Send(Message{MsgType::ClientHello, 1, bytesOf(fixture::helloJSON("hash"))});
        auto hello = await(host.Recv());
        ASSERT_TRUE(hello.has_value());
        EXPECT_EQ(hello->Type, MsgType::ClientHello);
    }
}

// A request with the code that asks no upgrade is answered by the upgrade's
// own refusal, and the host says so.
TEST(ServerUpgrade, ARequestWithoutAnUpgradeIsLoggedAndRefused) {
    hw::testing::LogCapture logs;
    Server host{"hash"};
    auto port = host.Start("127.0.0.1");
    ASSERT_TRUE(port.has_value());
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket sock(io);
    sock.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(*port)});
    const std::string req = "GET /ws?code=" + host.JoinCode() + "&content=hash&v=8 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    boost::asio::write(sock, boost::asio::buffer(req));
    std::string got(12, '\0');
    boost::system::error_code ec;
    boost::asio::read(sock, boost::asio::buffer(got), ec);
    EXPECT_EQ(got, "HTTP/1.1 400");
    EXPECT_TRUE(eventually([&] { return logs.Has("[MP Server] upgrade error: "); })) << logs.Text();
    EXPECT_EQ(host.SessionEpoch(), 0u) << "no ticket went out";
}

// The host's first upgrade held at its start by the test: until it is done
// the joiner is no link of the host's, so what the host sends meanwhile goes
// nowhere, and a second joiner waits for the outcome: room full behind an
// upgrade that linked, the seat behind one that failed. Neither link ever
// hears what was sent in the window.
TEST(ServerUpgrade, AJoinerCountsAsTheLinkOnlyOnceUpgraded) {
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "the first upgrade fails" : "the first upgrade links");
        hw::testing::LogCapture logs;
        Server host{"hash"};
        std::mutex heldMu;
        std::function<void()> held;
        host.SetUpgradeGate([&](std::function<void()> proceed) {
            std::lock_guard l(heldMu);
            if (held) return proceed();  // only the first is held
            held = std::move(proceed);
        });
        auto port = host.Start("127.0.0.1");
        ASSERT_TRUE(port.has_value());
        const std::string address = "127.0.0.1:" + std::to_string(*port);
        boost::asio::io_context io;
        boost::asio::ip::tcp::socket raw(io);
        Client first{"hash"};
        std::future<Result<void>> firstJoined;
        if (fails) {
            // An upgrade request without its key passes the checks and fails in the upgrade.
            raw.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(*port)});
            const std::string req = "GET /ws?code=" + host.JoinCode() +
                                    "&content=hash&v=8 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\n"
                                    "Upgrade: websocket\r\n\r\n";
            boost::asio::write(raw, boost::asio::buffer(req));
        } else {
            firstJoined = std::async(std::launch::async, [&] { return first.ConnectWithJoinCode(address, host.JoinCode()); });
        }
        ASSERT_TRUE(eventually([&] {
            std::lock_guard l(heldMu);
            return held != nullptr;
        }));
        EXPECT_FALSE(host.Connected());
        EXPECT_FALSE(host.TrySend(Message{MsgType::Ping, 0, {}}));
        host.Send(Message{MsgType::Ping, 0, {}});
        auto leave = host.SendImmediate(Message{MsgType::Leave, 0, {}});
        ASSERT_FALSE(leave.has_value());
        EXPECT_EQ(leave.error().Message(), "multiplayer server is disconnected");
        Client second{"hash"};
        auto secondJoined = std::async(std::launch::async, [&] { return second.ConnectWithJoinCode(address, host.JoinCode()); });
        EXPECT_EQ(secondJoined.wait_for(300ms), std::future_status::timeout) << "answered before the first upgrade ended";
        {
            std::lock_guard l(heldMu);
            held();
        }
        ASSERT_EQ(secondJoined.wait_for(10s), std::future_status::ready);
        const auto secondResult = secondJoined.get();
        Client* linked = &second;
        if (fails) {
            std::string got(12, '\0');
            boost::system::error_code ec;
            boost::asio::read(raw, boost::asio::buffer(got), ec);
            EXPECT_EQ(got, "HTTP/1.1 400");
            EXPECT_TRUE(logs.Has("[MP Server] upgrade error: ")) << logs.Text();
            ASSERT_TRUE(secondResult.has_value()) << secondResult.error().Message();
        } else {
            ASSERT_FALSE(secondResult.has_value());
            EXPECT_EQ(secondResult.error().Message(), "the host's room is full");
            ASSERT_EQ(firstJoined.wait_for(10s), std::future_status::ready);
            ASSERT_TRUE(firstJoined.get().has_value());
            linked = &first;
        }
        EXPECT_EQ(host.SessionEpoch(), 1u);
        linked->Send(Message{MsgType::ClientHello, 1, bytesOf(fixture::helloJSON("hash"))});
        ASSERT_TRUE(await(host.Recv()).has_value());
        host.Send(Message{MsgType::GameStart, 0, bytesOf(fixture::duetStartJSON("hash"))});
        auto heard = await(linked->Recv());
        ASSERT_TRUE(heard.has_value());
        EXPECT_EQ(heard->Type, MsgType::GameStart) << "message type " << int(uint8_t(heard->Type));
    }
}

// A log output that holds the first line holding `what` (by default the
// host's line about a link's read failing) until the test lets it go: the
// host stays between the link's end and the clean-up that follows it.
class heldReadError final : public log::Writer {
public:
    explicit heldReadError(std::string what = "[MP Server] read error") : what(std::move(what)) { log::SetOutput(this); }
    ~heldReadError() override { log::SetOutput(nullptr); }
    Result<size_t> Write(std::string_view line) override {
        if (line.find(what) != std::string_view::npos && !held.exchange(true)) {
            reached.set_value();
            (void)go.wait_for(10s);
        }
        return line.size();
    }
    bool reachedWithin(std::chrono::seconds limit) { return reachedAt.wait_for(limit) == std::future_status::ready; }
    void let() {
        if (!let_.exchange(true)) release.set_value();
    }

private:
    std::string what;
    std::atomic<bool> held{false}, let_{false};
    std::promise<void> reached, release;
    std::future<void> reachedAt = reached.get_future();
    std::shared_future<void> go = release.get_future().share();
};

// A joiner that said nothing and is gone takes its link and its seat away in
// one step: the host never reads as "no link, yet a guest took the seat",
// which a lobby takes for a guest that left, so it would give up the code.
TEST(ServerLinkEnd, TheLinkAndTheSeatOfASilentJoinerEndTogether) {
    heldReadError held;
    Server host{"hash"};
    struct letGo {
        heldReadError& h;
        ~letGo() { h.let(); }
    } guard{held};
    auto port = host.Start("127.0.0.1");
    ASSERT_TRUE(port.has_value());
    Client joiner{"hash"};
    ASSERT_TRUE(joiner.ConnectWithJoinCode("127.0.0.1:" + std::to_string(*port), host.JoinCode()).has_value());
    ASSERT_TRUE(eventually([&] { return host.Connected(); }));
    joiner.Close();
    ASSERT_TRUE(held.reachedWithin(10s));
    EXPECT_EQ(host.Connected(), host.GuestEverConnected());
    EXPECT_TRUE(host.Seat().connected && host.Seat().everConnected);
    held.let();
    EXPECT_TRUE(eventually([&] { return !host.Connected() && !host.GuestEverConnected(); }));
    EXPECT_FALSE(host.Seat().connected || host.Seat().everConnected);
    EXPECT_EQ(host.SessionEpoch(), 0u);
}

// Two Close calls while the host's network thread is held in a link's end:
// neither returns before the first has finished, the link's tasks over and
// the queues empty.
TEST(ServerClose, ASecondCloseWaitsForTheFirstToFinish) {
    namespace websocket = boost::beast::websocket;
    namespace net = boost::asio;
    heldReadError held("[MP Server] rejected message envelope");
    Server host{"hash"};
    auto port = host.Start("127.0.0.1");
    ASSERT_TRUE(port.has_value());
    net::io_context io;
    net::ip::tcp::socket sock(io);
    sock.connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(*port)});
    websocket::stream<net::ip::tcp::socket> ws(std::move(sock));
    ws.handshake("127.0.0.1:" + std::to_string(*port), "/ws?code=" + host.JoinCode() + "&content=hash&v=8");
    ws.text(true);
    ws.write(net::buffer(encodeMessageEnvelope(Message{MsgType::ClientHello, 1, bytesOf(fixture::helloJSON("hash"))})));
    ASSERT_TRUE(eventually([&] { return host.Recv().Size() == 1; }));  // left unread
    ws.write(net::buffer(std::string("not json")));
    struct letGo {
        heldReadError& h;
        ~letGo() { h.let(); }
    } guard{held};
    ASSERT_TRUE(held.reachedWithin(10s));
    auto close = [&] {
        host.Close();
        return host.Recv().Size();
    };
    auto one = std::async(std::launch::async, close);
    auto two = std::async(std::launch::async, close);
    EXPECT_EQ(one.wait_for(300ms), std::future_status::timeout) << "returned while the link still ended";
    EXPECT_EQ(two.wait_for(0ms), std::future_status::timeout) << "returned while the link still ended";
    held.let();
    ASSERT_EQ(one.wait_for(10s), std::future_status::ready);
    ASSERT_EQ(two.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(one.get(), 0u);
    EXPECT_EQ(two.get(), 0u);
    EXPECT_FALSE(host.Connected());
}

// A guest's leave that the game has not read yet when the guest links again
// with its ticket belongs to the link that ended: the new link never hears it
// as its own end.
TEST(ServerLinkEnd, AnOldLinksLeaveNeverEndsTheNextLink) {
    namespace beast = boost::beast;
    namespace websocket = beast::websocket;
    namespace net = boost::asio;
    Server host{"hash"};
    auto port = host.Start("127.0.0.1");
    ASSERT_TRUE(port.has_value());
    const std::string hostName = "127.0.0.1:" + std::to_string(*port);
    net::io_context io;
    auto dial = [&](const std::string& target, const std::string& ticket, const std::string& epoch,
                    websocket::response_type& res) {
        net::ip::tcp::socket sock(io);
        sock.connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(*port)});
        auto ws = std::make_unique<websocket::stream<net::ip::tcp::socket>>(std::move(sock));
        if (!ticket.empty()) {
            ws->set_option(websocket::stream_base::decorator([ticket, epoch](websocket::request_type& req) {
                req.set("X-Halcyonwarde-Resume", ticket);
                req.set("X-Halcyonwarde-Epoch", epoch);
            }));
        }
        ws->handshake(res, hostName, target);
        return ws;
    };
    websocket::response_type first;
    auto gone = dial("/ws?code=" + host.JoinCode() + "&content=hash&v=8", "", "", first);
    gone->text(true);
    gone->write(net::buffer(encodeMessageEnvelope(Message{MsgType::ClientHello, 1, bytesOf(fixture::helloJSON("hash"))})));
    auto hello = await(host.Recv());
    ASSERT_TRUE(hello.has_value());
    EXPECT_EQ(hello->Type, MsgType::ClientHello);
    gone->write(net::buffer(encodeMessageEnvelope(Message{MsgType::Leave, 1, {}})));
    // The host ends that link on its leave and keeps the leave for the game.
    ASSERT_TRUE(eventually([&] { return !host.Connected(); }));
    websocket::response_type second;
    auto back = dial("/ws?content=hash&v=8", std::string(first["X-Halcyonwarde-Resume"]),
                     std::string(first["X-Halcyonwarde-Epoch"]), second);
    EXPECT_EQ(std::string(second["X-Halcyonwarde-Epoch"]), "2");
    ASSERT_TRUE(eventually([&] { return host.Connected(); }));
    auto stale = host.Recv().TryPop();
    EXPECT_FALSE(stale.has_value()) << "message type " << int(stale ? uint8_t(stale->Type) : 0);
    EXPECT_TRUE(host.Connected());
}

TEST(ConnAbilities, EachEndpointOffersItsOwn) {
    Server host{"hash"};
    Client guest{"hash"};
    Conn* h = &host;
    Conn* g = &guest;
    EXPECT_EQ(h->RecvState(), nullptr);
    EXPECT_NE(g->RecvState(), nullptr);
    EXPECT_NE(dynamic_cast<SessionEpochCommitter*>(h), nullptr);
    EXPECT_EQ(dynamic_cast<FullSyncCommitter*>(h), nullptr);
    EXPECT_NE(dynamic_cast<FullSyncCommitter*>(g), nullptr);
    EXPECT_NE(dynamic_cast<TrySender*>(g), nullptr);
    EXPECT_FALSE(dynamic_cast<TrySender*>(g)->TrySend(Message{MsgType::Ping, 1, {}}));  // no link yet
    EXPECT_EQ(dynamic_cast<ImmediateSender*>(h)->SendImmediate(Message{MsgType::Ping, 0, {}}).error().Message(),
              "multiplayer server immediate send is terminal-only");
    EXPECT_EQ(dynamic_cast<ImmediateSender*>(g)->SendImmediate(Message{MsgType::Leave, 1, {}}).error().Message(),
              "multiplayer client is disconnected");
}

TEST(ClientErrors, HandshakeRefusalsMapToTheirTexts) {
    Server host{"hostHash"};
    auto port = host.Start("127.0.0.1");
    ASSERT_TRUE(port.has_value());
    const std::string address = "127.0.0.1:" + std::to_string(*port);
    Client other{"guestHash"};
    auto r = other.ConnectWithJoinCode(address, host.JoinCode());
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().Message(), "incompatible multiplayer content (host hostHash, client guestHash)");
    Client fresh{"hostHash"};
    EXPECT_EQ(fresh.Reconnect(address).error().Message(),
              "multiplayer reconnect unavailable: missing resume credential");
}

// Host names looked up by the test: "ready.lan" is this machine at once;
// every other name hangs until the test has ended (its client long gone).
struct hangingLookup {
    std::shared_ptr<std::promise<void>> release = std::make_shared<std::promise<void>>();
    std::shared_future<void> go = release->get_future().share();
    std::shared_ptr<std::atomic<int>> hung = std::make_shared<std::atomic<int>>(0);
    HostLookup fn() const {
        return [go = go, hung = hung](const std::string& host) -> Result<std::vector<std::string>> {
            if (host == "ready.lan") return std::vector<std::string>{"127.0.0.1"};
            ++*hung;
            go.wait();
            return std::vector<std::string>{"127.0.0.1"};
        };
    }
    void let() {
        if (!let_.exchange(true)) release->set_value();
    }
    ~hangingLookup() { let(); }

private:
    std::atomic<bool> let_{false};
};

// A host-name lookup that never answers holds up neither the dial's end nor
// Close nor the scene's redial stop: each of them ends it at once.
TEST(ClientLookup, AHangingLookupIsCutShortByEveryEnd) {
    enum class end { close, stop, limit, redialStop };
    struct kase {
        const char* name;
        end how;
    };
    for (const kase& k : {kase{"Close during a join", end::close}, kase{"a stop during a reconnect", end::stop},
                          kase{"a reconnect's time limit", end::limit}, kase{"the scene's redial stop", end::redialStop}}) {
        SCOPED_TRACE(k.name);
        hangingLookup lookup;
        Server host{"hash"};
        auto port = host.Start("127.0.0.1");
        ASSERT_TRUE(port.has_value());
        const std::string stuck = "stuck.lan:" + std::to_string(*port);
        auto owned = std::make_unique<Client>("hash", lookup.fn());
        Client& guest = *owned;
        if (k.how != end::close) {
            ASSERT_TRUE(guest.ConnectWithJoinCode("ready.lan:" + std::to_string(*port), host.JoinCode()).has_value());
            guest.Send(Message{MsgType::ClientHello, 1, bytesOf(fixture::helloJSON("hash"))});
            ASSERT_TRUE(await(host.Recv()).has_value());
        }
        std::stop_source stop;
        match::GuestRecovery recovery(1ms);
        const auto start = clock::now();
        std::future<Result<void>> dialled;
        switch (k.how) {
            case end::close:
                dialled = std::async(std::launch::async, [&] { return guest.ConnectWithJoinCode(stuck, host.JoinCode()); });
                break;
            case end::stop:
                dialled = std::async(std::launch::async, [&] { return guest.Reconnect(stuck, stop.get_token()); });
                break;
            case end::limit:
                dialled = std::async(std::launch::async, [&] { return guest.ReconnectContext(300ms, stuck); });
                break;
            case end::redialStop:
                recovery.Update(false, [&](std::stop_token st) { return guest.Reconnect(stuck, std::move(st)); }, stuck);
                break;
        }
        std::future<void> ended;
        // A failing case lets the lookup go first, so that its waits end.
        struct letGo {
            hangingLookup& h;
            ~letGo() { h.let(); }
        } guard{lookup};
        ASSERT_TRUE(eventually([&] { return lookup.hung->load() == 1; }));
        if (k.how == end::close) ended = std::async(std::launch::async, [&] { guest.Close(); });
        if (k.how == end::stop) stop.request_stop();
        if (k.how == end::redialStop) ended = std::async(std::launch::async, [&] { recovery.Stop(); });
        if (ended.valid()) {
            EXPECT_EQ(ended.wait_for(10s), std::future_status::ready) << "waited on the lookup";
        }
        if (dialled.valid()) {
            ASSERT_EQ(dialled.wait_for(10s), std::future_status::ready) << "the dial waited on the lookup";
            const auto r = dialled.get();
            ASSERT_FALSE(r.has_value());
            if (k.how == end::limit) {
                EXPECT_GE(clock::now() - start, 300ms);
                EXPECT_EQ(r.error().Message(), hw::ErrorText(boost::beast::error::timeout));
            } else {
                EXPECT_EQ(r.error().Message(), "operation was canceled");
            }
        }
        EXPECT_FALSE(guest.Connected());
        if (k.how == end::stop || k.how == end::limit) {
            // The client stays open: the host comes back under a name that answers.
            Result<void> back = Fail(Error("not tried"));
            EXPECT_TRUE(eventually([&] {
                back = guest.ReconnectContext(3000ms, "ready.lan:" + std::to_string(*port));
                return back.has_value();
            })) << back.error().Message();
        }
        if (ended.valid()) ended.wait();
        owned.reset();  // the lookup answers after its client is gone
    }
}

// A host that has gone: the dial's own error, not a handshake's status.
TEST(ClientErrors, NobodyListeningIsADialError) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor gone(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const std::string address = "127.0.0.1:" + std::to_string(gone.local_endpoint().port());
    gone.close();
    Client guest{"hash"};
    auto r = guest.ConnectWithJoinCode(address, "ABCDEF");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().Message(), hw::ErrorText(boost::asio::error::make_error_code(boost::asio::error::connection_refused)));
}

}  // namespace
}  // namespace hw::multiplayer
