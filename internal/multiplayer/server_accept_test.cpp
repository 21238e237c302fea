// The host's listener when accepting fails: it says so and keeps listening.
// Runs out of descriptors on purpose, so it is built where rlimits exist.

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "internal/core/testing/log_capture.hpp"
#include "internal/multiplayer/server.hpp"

namespace hw::multiplayer {
namespace {

using namespace std::chrono_literals;

template <class F>
bool within(std::chrono::milliseconds limit, F done) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
    return done();
}

TEST(ServerAccept, AFailedAcceptIsLoggedAndTheListenerGoesOn) {
    hw::testing::LogCapture logs;
    Server server("c0ffee");
    auto port = server.Start("127.0.0.1");
    ASSERT_TRUE(port) << port.error().Message();

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int probe = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(probe, 0);
    ::close(probe);
    // Room for the dialling socket alone: the host's accept has none left.
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(probe) + 1;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(*port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    const bool logged = within(5000ms, [&] { return logs.Has("[MP Server] serve error: "); });
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_TRUE(connected);
    EXPECT_TRUE(logged) << logs.Text();

    // With descriptors back the waiting connection is taken: an HTTP request
    // on it gets the host's answer.
    const std::string req = "GET /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(::send(s, req.data(), req.size(), 0), ssize_t(req.size()));
    timeval wait{5, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char buf[64] = {};
    const ssize_t n = ::recv(s, buf, sizeof buf - 1, 0);
    ::close(s);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buf, 12), "HTTP/1.1 404");
    server.Close();
}

}  // namespace
}  // namespace hw::multiplayer
