/*
 * Drives the shared link writer, its deadlines and its ending over a WebSocket on the loopback
 * interface. linkPair builds a test engine with the endpoint's link at one end and a plain Beast
 * stream as peer at the other, both on the engine's io_context. The loop turns only while runUntil
 * is called, so the test thread is the network thread and link fields can be set between calls
 * without locks. Outcomes are read from the captured log text, the frames the peer receives, the
 * link's ended flag and the engine's count of end-hook calls.
 */
#include "internal/multiplayer/linkio.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <stdexcept>
#include <string>

#include "internal/core/log.hpp"

namespace hw::multiplayer {
namespace {

using namespace std::chrono_literals;

// Collects log output in text while it lives. Tests declare it before the linkPair, so it is
// destroyed after the pair.
class logCapture : public log::Writer {
public:
    logCapture() { log::SetOutput(this); }
    ~logCapture() override { log::SetOutput(nullptr); }
    Result<size_t> Write(std::string_view line) override {
        text.append(line);
        return line.size();
    }
    std::string text;
};

// An endpoint's writer over a real loopback WebSocket, whose end hook can fail.
struct testEngine : linkEngine {
    testEngine(bool host, bool failOnEnd) : linkEngine(host ? "[MP Server] " : "[MP Client] ", host), failOnEnd(failOnEnd) {}
    // Counts before the hook or the throw, so tests see the call even when it fails. This ended is
    // a counter, apart from the link's own flag.
    void onLinkEnded(const std::shared_ptr<link>& lk) override {
        ++ended;
        if (onEnd) onEnd(lk);
        if (failOnEnd) throw std::runtime_error("end hook failed");
    }
    bool closing() override { return isClosing; }
    bool failOnEnd;
    bool isClosing = false;
    int ended = 0;
    std::function<void(const std::shared_ptr<link>&)> onEnd;
};

// A failed ASSERT in a handler leaves that handler alone, so a failed setup does not stop the
// constructor; tests therefore check lk first.
struct linkPair {
    explicit linkPair(bool host, bool failOnEnd = false) : engine(std::make_shared<testEngine>(host, failOnEnd)) {
        auto& ioc = engine->ioc;
        // Port 0 lets the system pick a free port, which the peer reads back from local_endpoint.
        tcp::acceptor acc(ioc, tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), 0));
        tcp::socket accepted(ioc);
        bool serverUp = false, clientUp = false;
        acc.async_accept(accepted, [&](beast::error_code ec) {
            ASSERT_FALSE(ec) << ec.message();
            lk = std::make_shared<link>(websocket::stream<beast::tcp_stream>(std::move(accepted)), ioc);
            lk->ws.async_accept([&](beast::error_code aec) {
                ASSERT_FALSE(aec) << aec.message();
                serverUp = true;
            });
        });
        beast::get_lowest_layer(peer).async_connect(acc.local_endpoint(), [&](beast::error_code ec) {
            ASSERT_FALSE(ec) << ec.message();
            peer.async_handshake("127.0.0.1", "/", [&](beast::error_code hec) {
                ASSERT_FALSE(hec) << hec.message();
                clientUp = true;
            });
        });
        runUntil([&] { return serverUp && clientUp; });
    }

    template <class F>
    bool runUntil(F done) {
        // Up to 2000 turns of 5 ms, about 10 s; the condition is tested before each turn, so one
        // that already holds runs no handler. The engine's work guard keeps the io_context from
        // stopping when idle.
        for (int i = 0; i < 2000 && !done(); ++i) engine->ioc.run_for(5ms);
        return done();
    }

    // Writes on the endpoint's side fail from here on.
    void breakWrites() {
        beast::error_code ignored;
        // Shuts the sending half alone; the error shows at the next write.
        beast::get_lowest_layer(lk->ws).socket().shutdown(tcp::socket::shutdown_send, ignored);
    }

    std::shared_ptr<testEngine> engine;
    // Built from engine->ioc, so it must stay declared after engine.
    websocket::stream<beast::tcp_stream> peer{engine->ioc};
    std::shared_ptr<link> lk;
};

TEST(LinkWriter, AFailedPingEndsTheLinkWithThePingError) {
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "host" : "guest");
        logCapture logs;
        linkPair pair(host);
        ASSERT_TRUE(pair.lk);
        pair.breakWrites();
        // Set by hand, as schedulePing would take 10 s to make a ping due.
        pair.lk->pingDue = true;
        pair.engine->kick(pair.lk);
        ASSERT_TRUE(pair.runUntil([&] { return pair.lk->ended.load(); }));
        EXPECT_NE(logs.text.find(host ? "[MP Server] ping error: " : "[MP Client] ping error: "), std::string::npos)
            << logs.text;
        EXPECT_EQ(logs.text.find("write error"), std::string::npos) << logs.text;
        EXPECT_EQ(pair.engine->ended, 1);
    }
}

TEST(LinkWriter, AMessageWriteFailureStaysAWriteError) {
    logCapture logs;
    linkPair pair(true);
    ASSERT_TRUE(pair.lk);
    pair.breakWrites();
    // MsgType::Ping is an ordinary text message from the session queue, not a WebSocket ping, so
    // pinging stays false and the failure is logged as a write error.
    ASSERT_TRUE(pair.engine->sendCh.TryPush(Message{MsgType::Ping, 0, {}}));
    pair.engine->kick(pair.lk);
    ASSERT_TRUE(pair.runUntil([&] { return pair.lk->ended.load(); }));
    EXPECT_NE(logs.text.find("[MP Server] write error: "), std::string::npos) << logs.text;
    EXPECT_EQ(logs.text.find("ping error"), std::string::npos) << logs.text;
}

// With the session queue empty, a ready state frame and presence are written
// in either order: neither always goes ahead of the other.
TEST(LinkWriter, AReadyStateFrameAndPresenceAreTakenInEitherOrder) {
    linkPair pair(true);
    ASSERT_TRUE(pair.lk);
    // Without this the writer leaves stateCh alone and the second read would never complete.
    pair.engine->stateOutbound = true;
    int stateFirst = 0, presenceFirst = 0;
    // Stops once both orders are seen. With an even pick, 64 rounds all going one way has a chance
    // of 2 in 2^64.
    for (int round = 0; round < 64 && (stateFirst == 0 || presenceFirst == 0); ++round) {
        ASSERT_TRUE(pair.engine->stateCh.TryPush(Message{MsgType::State, 0, {1, 2, 3}}));
        ASSERT_TRUE(pair.engine->presenceSendCh.TryPush(Message{MsgType::DuetPresence, 0, {}}));
        pair.engine->kick(pair.lk);
        std::vector<bool> binary;
        for (int k = 0; k < 2; ++k) {
            beast::flat_buffer buf;
            bool got = false;
            pair.peer.async_read(buf, [&](beast::error_code ec, size_t) {
                ASSERT_FALSE(ec) << ec.message();
                got = true;
            });
            ASSERT_TRUE(pair.runUntil([&] { return got; }));
            // State frames go out binary and presence as text, which tells the two apart.
            binary.push_back(pair.peer.got_binary());
        }
        ASSERT_NE(binary[0], binary[1]) << "one state frame and one presence message";
        ++(binary[0] ? stateFirst : presenceFirst);
    }
    EXPECT_GT(stateFirst, 0);
    EXPECT_GT(presenceFirst, 0);
}

// A failure escaping the writer's completion is the link's end, not the
// end of the endpoint's network thread.
TEST(LinkWriter, AFailureInTheWriterIsCaughtAndLogged) {
    logCapture logs;
    // The failed write calls endLink, whose hook throws; guardWrite catches that and calls endLink
    // again, which returns at once, so the hook count stays 1.
    linkPair pair(false, true);
    ASSERT_TRUE(pair.lk);
    pair.breakWrites();
    ASSERT_TRUE(pair.engine->sendCh.TryPush(Message{MsgType::Ping, 0, {}}));
    pair.engine->kick(pair.lk);
    bool ran = false;
    EXPECT_NO_THROW(ran = pair.runUntil([&] { return pair.lk->ended.load() && !pair.lk->writing; }));
    EXPECT_TRUE(ran);
    EXPECT_NE(logs.text.find("[MP Client] writePump panic: end hook failed"), std::string::npos) << logs.text;
    EXPECT_EQ(pair.engine->ended, 1);
}

TEST(LinkReader, AFailureInTheReaderEndsTheLinkAndIsLogged) {
    for (const bool host : {true, false}) {
        logCapture logs;
        linkPair pair(host);
        ASSERT_TRUE(pair.lk);
        EXPECT_NO_THROW(pair.engine->guardRead(pair.lk, [] { throw std::runtime_error("bad read"); }));
        EXPECT_TRUE(pair.lk->ended);
        EXPECT_NE(logs.text.find(host ? "[MP Server] readPump panic: bad read" : "[MP Client] readPump panic: bad read"),
                  std::string::npos)
            << logs.text;
    }
}

// A pong moves the read deadline on; it must not leave the link without one.
// The link's own deadline is far off, so only the pong's can drop it here.
TEST(LinkReader, APeerSilentAfterAPongIsDroppedByThePongsDeadline) {
    for (const bool host : {true, false}) {
        for (const int pongs : {1, 3}) {
            SCOPED_TRACE(std::string(host ? "host" : "guest") + " pongs " + std::to_string(pongs));
            logCapture logs;
            linkPair pair(host);
            ASSERT_TRUE(pair.lk);
            // The wait drops from 1 h to 200 ms only if the pong callback moves it; runUntil gives
            // up after about 10 s, long before the first deadline.
            pair.engine->pongDeadline = 200ms;
            pair.engine->watchPongs(pair.lk);
            pair.engine->armReadDeadline(pair.lk, 1h);
            // Beast handles control frames while a read is under way, so without this read no pong
            // would reach the callback.
            pair.lk->ws.async_read(pair.lk->readBuf, [](beast::error_code, size_t) {});
            int ponged = 0;
            for (int i = 0; i < pongs; ++i) {
                bool sent = false;
                pair.peer.async_pong({}, [&](beast::error_code ec) {
                    ASSERT_FALSE(ec) << ec.message();
                    sent = true;
                });
                // This shows only that the peer has sent the pong; the endpoint may handle it in a
                // later turn.
                ASSERT_TRUE(pair.runUntil([&] { return sent; }));
                ++ponged;
            }
            ASSERT_EQ(ponged, pongs);
            ASSERT_TRUE(pair.runUntil([&] { return pair.lk->ended.load(); })) << "no read deadline after the pong";
            EXPECT_NE(logs.text.find(host ? "[MP Server] read error: i/o timeout" : "[MP Client] read error: i/o timeout"),
                      std::string::npos)
                << logs.text;
        }
    }
}

// Closing silences the read error alone: a rejection, a commit time-out or
// a write error is still logged.
TEST(LinkEnd, OnlyTheReadErrorGoesUnloggedWhileClosing) {
    // readError picks the function called; the reason text plays no part. With closing true, "read
    // error: EOF" goes unlogged while "write error: broken pipe" is logged.
    const struct {
        bool closing, readError;
        const char* why;
        bool logged;
    } cases[] = {
        {false, true, "read error: EOF", true},
        {true, true, "read error: EOF", false},
        {true, true, "read error: i/o timeout", false},
        {true, false, "rejected message envelope: bad", true},
        {true, false, "reconnect-ready commit timed out", true},
        {true, false, "write error: broken pipe", true},
        {false, false, "rejected binary state frame size=1 phase=0 family=duet bound=false", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.why) + (c.closing ? " closing" : ""));
        logCapture logs;
        linkPair pair(false);
        ASSERT_TRUE(pair.lk);
        pair.engine->isClosing = c.closing;
        if (c.readError) {
            pair.engine->endLinkOnReadError(pair.lk, c.why);
        } else {
            pair.engine->endLink(pair.lk, c.why);
        }
        EXPECT_TRUE(pair.lk->ended);
        EXPECT_EQ(logs.text.find(std::string("[MP Client] ") + c.why) != std::string::npos, c.logged) << logs.text;
    }
}

// A leave waiting for the writer is let go before the endpoint's clean-up,
// which on the host waits for the leave's sender to let go of the send lock.
TEST(LinkEnd, AnEndingLinkLetsGoOfAWaitingLeaveBeforeItsCleanUp) {
    linkPair pair(true);
    ASSERT_TRUE(pair.lk);
    // Nobody runs the network loop: the leave stays unwritten.
    auto leave = std::async(std::launch::async, [&] { return pair.engine->writeImmediate(pair.lk, Message{MsgType::Leave, 0, {}}); });
    bool settledFirst = false;
    pair.engine->onEnd = [&](const std::shared_ptr<link>&) {
        // 2 s is under writeImmediate's own 6 s limit, so a ready future means the end released
        // it, not its timeout.
        settledFirst = leave.wait_for(2s) == std::future_status::ready;
    };
    // Either order of the two threads passes: a leave already stored is settled by endLink, a
    // later one sees ended and fails.
    pair.engine->endLink(pair.lk, "");
    EXPECT_TRUE(settledFirst);
    EXPECT_FALSE(leave.get().has_value());
}

}  // namespace
}  // namespace hw::multiplayer
