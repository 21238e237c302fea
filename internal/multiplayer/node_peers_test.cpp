// The endpoints against Node's ws package (pinned in tests/e2e/lan), on
// 127.0.0.1 with ports the system picks: ws as guest of our host, and as
// the host our guest dials.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "internal/multiplayer/client.hpp"
#include "internal/multiplayer/server.hpp"
#include "internal/multiplayer/session_fixture.hpp"

namespace hw::multiplayer {
namespace {

using namespace std::chrono_literals;
using clock = std::chrono::steady_clock;

// The shell returns 0 only if both tools run, so a machine lacking either skips these tests
// instead of failing them.
bool haveNode() { return std::system("node --version >/dev/null 2>&1 && npm --version >/dev/null 2>&1") == 0; }

// Only the peer's standard output is read: npm's first-run install and
// Node's errors go to the test's own standard error.
std::string peer(const std::string& args) { return "timeout 60 bash " HW_MP_E2E "/run.sh " + args; }

using fixture::bytesOf;

// The script plays the guest and prints a line for each thing it sees, while this thread plays the
// game on the host: it answers the hello and otherwise just drains the queue. The verdict is the
// whole printed text, in order.
TEST(NodePeers, WsGuestAgainstOurHost) {
    if (!haveNode()) GTEST_SKIP() << "node or npm missing";
    Server server("c0ffee");
    auto port = server.Start("127.0.0.1");
    ASSERT_TRUE(port.has_value());
    std::string output;
    std::atomic<bool> finished{false};
    // Reading the pipe blocks until the script ends, so it gets its own thread and leaves this one
    // free to answer the hello.
    std::jthread guest([&] {
        if (FILE* f = ::popen(peer("guest " + std::to_string(*port) + " " + server.JoinCode() + " c0ffee").c_str(), "r")) {
            char buf[512];
            while (std::fgets(buf, sizeof buf, f) != nullptr) output += buf;
            ::pclose(f);
        }
        finished = true;
    });
    // Longer than the 60 s that timeout grants the script, so normally the script's end stops the
    // loop, not this limit.
    const auto until = clock::now() + 70s;
    while (!finished && clock::now() < until) {
        if (auto m = server.Recv().TryPop()) {
            if (m->Type == MsgType::ClientHello) {
                server.Send(Message{MsgType::GameStart, 0, bytesOf(fixture::duetStartJSON("c0ffee"))});
                // The 0 and the 255 show that raw bytes survive the binary frame: the script
                // prints them as 01020300ff.
                server.Send(Message{MsgType::State, 0, {1, 2, 3, 0, 255}});
            }
        } else {
            std::this_thread::sleep_for(2ms);
        }
    }
    // Only the guest thread writes output, without a lock, so it may be read only after the join.
    guest.join();
    EXPECT_EQ(output,
              "origin 403\n"
              "version 426 8\n"
              "content 412 c0ffee\n"
              "joined epoch 1 ticket 64\n"
              "second guest 409\n"
              "start 3 false " + fixture::duetStartJSON("c0ffee") + "\n"
              "state true 01020300ff\n"
              "binary from guest dropped\n");
}

// The roles are swapped: the script listens, prints its port first, and reports what our guest
// sent once it is done.
TEST(NodePeers, OurGuestAgainstWsHost) {
    if (!haveNode()) GTEST_SKIP() << "node or npm missing";
    FILE* f = ::popen(peer("host").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[512];
    int port = 0;
    // Blocks until the script has its port. If no such line comes, port stays 0 and the assertion
    // below ends the test.
    if (std::fgets(buf, sizeof buf, f) != nullptr) std::sscanf(buf, "port %d", &port);
    ASSERT_GT(port, 0) << buf;
    Client guest("c0ffee");
    auto r = guest.ConnectWithJoinCode("127.0.0.1:" + std::to_string(port), "123456");
    ASSERT_TRUE(r.has_value()) << r.error().Message();
    EXPECT_EQ(guest.SessionEpoch(), 1u);
    guest.Send(Message{MsgType::ClientHello, 1, bytesOf(fixture::helloJSON("c0ffee"))});
    std::optional<Message> start, state;
    const auto until = clock::now() + 20s;
    while ((!start || !state) && clock::now() < until) {
        // State frames have a queue of their own, so both are polled. Each slot is filled once and
        // then left alone, which keeps a later message from replacing it.
        if (!start) start = guest.Recv().TryPop();
        if (!state) state = guest.RecvState()->TryPop();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(start && state);
    EXPECT_EQ(start->Type, MsgType::GameStart);
    EXPECT_EQ(state->Payload, (std::vector<uint8_t>{4, 5, 6}));
    guest.Send(Message{MsgType::Action, 1, bytesOf(R"({"type":2})")});
    std::string output;
    while (std::fgets(buf, sizeof buf, f) != nullptr) output += buf;
    ::pclose(f);
    // Reading to the end of the pipe has waited for the script to finish, so the text is complete.
    // The code given to ConnectWithJoinCode comes back in the query line, and the action's payload
    // as the JSON that was sent.
    EXPECT_EQ(output,
              "query /ws?code=123456&content=c0ffee&v=8\n"
              "origin none\n"
              "hello 10 1 false " + fixture::helloJSON("c0ffee") + "\n"
              "action 4 {\"type\":2}\n"
              "guest dropped trailing data\n");
    // The link must be gone by now, because the guest drops a host that sends data after an
    // envelope.
    EXPECT_FALSE(guest.Connected());
}

}  // namespace
}  // namespace hw::multiplayer
