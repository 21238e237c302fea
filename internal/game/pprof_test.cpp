/*
 * Drives the profiling server from outside: first with a stub in place of the serving function,
 * then with addresses it must refuse, then over real loopback sockets. The stub test reads the
 * captured log, the refusal test reads the returned error, and the last one sends HTTP requests
 * and checks the status lines. Serving runs on detached threads, so the tests wait by polling and
 * not by joining.
 */
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "internal/core/format.hpp"
#include "internal/core/testing/log_capture.hpp"
#include "internal/game/watchdog.hpp"

namespace hw::game {
namespace {

// "1" serves on localhost:6060 on a task of its own and logs how serving ended.
TEST(Pprof, ServesOnItsOwnTaskAndLogsTheEnd) {
    hw::testing::LogCapture logs;
    // Shared ownership, because the detached task holds the closure and may still be releasing it
    // after the test body has returned.
    auto asked = std::make_shared<std::string>();
    auto mu = std::make_shared<std::mutex>();
    ASSERT_TRUE(StartPprofIfEnabled([](std::string_view) { return std::string("1"); },
                                    [asked, mu](std::string_view address) {
                                        std::lock_guard l(*mu);
                                        *asked = std::string(address);
                                        return Error("listen tcp localhost:6060: address already in use");
                                    }));
    // Up to 500 waits of 10 ms, about 5 s. The error line is logged after the stub returns, so
    // once it shows, the address has been stored.
    for (int i = 0; i < 500 && !logs.Has("[PPROF] Server error:"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(logs.Has("[PPROF] Starting pprof server at http://localhost:6060/debug/pprof/")) << logs.Text();
    EXPECT_TRUE(logs.Has("[PPROF] Server error: listen tcp localhost:6060: address already in use")) << logs.Text();
    std::lock_guard l(*mu);
    EXPECT_EQ(*asked, "localhost:6060");
}

// The pages are served on the loopback host only; a taken port is an error.
TEST(Pprof, ServingRefusesWhatItCannotListenOn) {
    EXPECT_NE(ServePprofPages("0.0.0.0:6060").Message().find("not a loopback address"), std::string::npos);
    EXPECT_NE(ServePprofPages("localhost:6x").Message().find("invalid port"), std::string::npos);
    boost::asio::io_context ioc;
    // Port 0 lets the system pick a free port. This acceptor listens on it until the test ends, so
    // the server cannot take it too.
    boost::asio::ip::tcp::acceptor taken(ioc, {boost::asio::ip::make_address_v4("127.0.0.1"), 0});
    const std::string address = Sprintf("localhost:%d", int64_t(taken.local_endpoint().port()));
    EXPECT_EQ(ServePprofPages(address).Message().rfind("listen tcp " + address + ": ", 0), 0u);
}

// The index answers under /debug/pprof/; other paths are not found.
TEST(Pprof, TheIndexIsServed) {
    uint16_t port = 0;
    {
        boost::asio::io_context ioc;
        boost::asio::ip::tcp::acceptor probe(ioc, {boost::asio::ip::make_address_v4("127.0.0.1"), 0});
        // The probe closes at the end of this block, which frees the port number for the server to
        // bind.
        port = probe.local_endpoint().port();
    }
    // The server runs to the end of the test program, as it does in the game.
    std::thread([port] { (void)ServePprofPages(Sprintf("localhost:%d", int64_t(port))); }).detach();
    const auto get = [port](std::string_view path) {
        // The server thread may not be listening yet, so a refused connection is retried.
        for (int i = 0; i < 500; ++i) {
            boost::asio::io_context ioc;
            boost::asio::ip::tcp::socket sock(ioc);
            boost::system::error_code ec;
            sock.connect({boost::asio::ip::make_address_v4("127.0.0.1"), port}, ec);
            if (ec) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            const std::string req = Sprintf("GET %s HTTP/1.1\r\nHost: localhost\r\n\r\n", path);
            boost::asio::write(sock, boost::asio::buffer(req), ec);
            std::string out;
            // Reads until the server closes the connection; the end-of-file error this sets is
            // expected and ignored.
            boost::asio::read(sock, boost::asio::dynamic_buffer(out), ec);
            return out;
        }
        // Never connected: empty text fails the callers' prefix checks.
        return std::string();
    };
    const std::string index = get("/debug/pprof/");
    EXPECT_EQ(index.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << index;
    EXPECT_NE(index.find("/debug/pprof/"), std::string::npos);
    EXPECT_EQ(get("/elsewhere").rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u);
}

}  // namespace
}  // namespace hw::game
