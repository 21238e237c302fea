// The host endpoint against a guest in Python's websockets package, on
// 127.0.0.1 with a port the system picks.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "internal/multiplayer/server.hpp"
#include "internal/multiplayer/session_fixture.hpp"

namespace hw::multiplayer {
namespace {

using namespace std::chrono_literals;

// The shell's exit status decides: a failed import, or no interpreter at that path, gives a
// non-zero status and so false, and the test is skipped, not failed.
bool havePythonWebsockets() {
    return std::system("/usr/bin/python3 -c 'import websockets' >/dev/null 2>&1") == 0;
}

using fixture::bytesOf;

TEST(ServerPeers, PythonWebsocketsGuest) {
    if (!havePythonWebsockets()) GTEST_SKIP() << "python3-websockets missing";
    Server server("c0ffee");
    auto port = server.Start("127.0.0.1");
    ASSERT_TRUE(port.has_value()) << port.error().Message();

    // Written by the guest thread alone and read here only after the join, so it needs no lock.
    std::string output;
    std::atomic<bool> finished{false};
    std::jthread guest([&] {
        // `timeout` ends a hung script after 60 seconds, within the 70 the loop below allows, so
        // the pipe closes and the join returns. Stderr shares the pipe, so a Python traceback
        // shows up in the failed comparison.
        const std::string cmd = "timeout 60 /usr/bin/python3 " HW_MP_PEERS "/guest_websockets.py " +
                                std::to_string(*port) + " " + server.JoinCode() + " c0ffee 2>&1";
        if (FILE* f = ::popen(cmd.c_str(), "r")) {
            char buf[512];
            while (std::fgets(buf, sizeof buf, f) != nullptr) output += buf;
            ::pclose(f);
        }
        // Set even when popen fails: the loop below then ends early and the empty output fails the
        // comparison.
        finished = true;
    });
    // The scene's side: answer the hello with a start and a state frame,
    // and each ping with a pong; bounded in time.
    const auto until = std::chrono::steady_clock::now() + 70s;
    while (!finished && std::chrono::steady_clock::now() < until) {
        if (auto m = server.Recv().TryPop()) {
            EXPECT_EQ(m->PlayerID, 1);
            if (m->Type == MsgType::ClientHello) {
                server.Send(Message{MsgType::GameStart, 0, bytesOf(fixture::duetStartJSON("c0ffee"))});
                // The zero and the 255 show that the payload travels as raw bytes, not as text:
                // the guest must print 01020300ff.
                server.Send(Message{MsgType::State, 0, {1, 2, 3, 0, 255}});
            } else if (m->Type == MsgType::Ping) {
                server.Send(Message{MsgType::Pong, 0, {}});
            }
        } else {
            std::this_thread::sleep_for(2ms);
        }
    }
    // Joined before the comparison, since the thread may still be appending to the output if the
    // loop ran out of time.
    guest.join();
    EXPECT_EQ(output,
              "origin 403 forbidden origin\n"
              "rebound 403 forbidden origin\n"
              "version 426 8 incompatible multiplayer protocol\n"
              "content 412 c0ffee incompatible multiplayer content\n"
              "epoch alone 401\n"
              "wrong code 401 Unauthorized\n"
              "back-off 429 1 Too Many Requests\n"
              "joined epoch 1 ticket 64\n"
              "second guest 409 room full\n"
              "start 3 0 " + fixture::duetStartJSON("c0ffee") + "\n"
              "state bytes 01020300ff\n"
              "unknown key dropped True\n"
              "resumed epoch 2 new ticket True\n"
              "pong {'type': 7, 'pid': 0}\n"
              "trailing dropped True\n"
              "grace resumed epoch 3\n"
              "oversized dropped True\n"
              "wrong ticket 401\n"
              "code while resumable 401\n");
    // One join and two resumes, each a step up: 1, 2, 3. The refused tries among them leave the
    // epoch alone.
    EXPECT_EQ(server.SessionEpoch(), 3u);
    EXPECT_TRUE(server.CommitSessionEpoch(3));
    server.Close();
}

}  // namespace
}  // namespace hw::multiplayer
