/*
 * Tests LAN discovery from the bottom up: the datagram codec, the subnet arithmetic and the host
 * table are checked as plain values, then a Broadcaster and a Discoverer run against each other on
 * real loopback sockets. The loopback helper builds the network settings for the socket tests,
 * with ports picked by the system, so a Discoverer has to start before a Broadcaster can be
 * pointed at its port. Since both work in the background, the tests poll with a deadline. The last
 * two send their queries from a Python script instead.
 */
#include <boost/asio/ip/udp.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "internal/core/testing/log_capture.hpp"
#include "internal/data/data.hpp"
#include "internal/multiplayer/discovery.hpp"

namespace hw::multiplayer {
namespace {

using namespace std::chrono_literals;
const std::string peerHash(64, 'a');

// Dereferences the result unchecked, so it takes well-formed literals only; tests of bad text call
// parseIPv4 directly.
uint32_t ip(const char* t) { return *parseIPv4(t); }

TEST(Discovery, DatagramForms) {
    DiscoveryAnnounce q{"HW", "_halcyonwarde._udp", 8, peerHash, "", 0, "", 1, "", ""};
    const std::string text = encodeDiscoveryAnnounce(q);
    // Empty strings and zero numbers are left out of the text: 43 leading characters and 64 of
    // hash leave 11, too few for five more keys.
    EXPECT_EQ(text.size(), 118u);
    EXPECT_EQ(text.substr(0, 43), R"({"g":"HW","s":"_halcyonwarde._udp","v":8,"c)");
    auto back = decodeDiscoveryAnnounce(R"({"g":"HW","p":4321,"h":"Halcyonwarde","zz":{"a":[1]}})");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Port, 4321);
    EXPECT_EQ(back->Host, "Halcyonwarde");
    EXPECT_FALSE(decodeDiscoveryAnnounce(R"({"g":"HW","p":"4321"})").has_value());
    EXPECT_FALSE(decodeDiscoveryAnnounce(R"([1])").has_value());
    EXPECT_FALSE(decodeDiscoveryAnnounce("").has_value());
}

TEST(Discovery, SweepStaysInsideTheOwnSubnet) {
    // The mask covers a /16, but the sweep is held to the /24 around the address: .1 to .254 is
    // 254 hosts, less the own address 253. The broadcast address still follows the real mask and
    // ends in 255.255.
    const std::vector<InterfaceAddr> wide = {{"eth0", ip("192.168.1.10"), ip("255.255.0.0")}};
    auto t = sweepTargets(ip("192.168.1.10"), wide);
    ASSERT_EQ(t.size(), 253u);
    EXPECT_EQ(t.front(), ip("192.168.1.1"));
    EXPECT_EQ(t.back(), ip("192.168.1.254"));
    EXPECT_EQ(std::count(t.begin(), t.end(), ip("192.168.1.10")), 0);
    EXPECT_EQ(subnetBroadcast(ip("192.168.1.10"), wide), ip("192.168.255.255"));

    // Below a /24 the mask itself bounds the sweep: 192 in the last byte gives blocks of 64, so
    // .70 lies in .64 to .127, whose two ends are not hosts.
    const std::vector<InterfaceAddr> narrow = {{"eth0", ip("10.0.0.70"), ip("255.255.255.192")}};
    t = sweepTargets(ip("10.0.0.70"), narrow);
    ASSERT_EQ(t.size(), 61u);  // 10.0.0.65 to .126 less itself
    EXPECT_EQ(t.front(), ip("10.0.0.65"));
    EXPECT_EQ(t.back(), ip("10.0.0.126"));

    const std::vector<InterfaceAddr> pub = {{"eth0", ip("8.8.4.10"), ip("255.255.255.0")}};
    EXPECT_TRUE(sweepTargets(ip("8.8.4.10"), pub).empty());
    EXPECT_TRUE(sweepTargets(ip("192.168.1.10"), pub).empty());  // not an interface of this machine
    EXPECT_EQ(subnetBroadcast(ip("192.168.1.10"), pub), 0xFFFFFFFFu);
    EXPECT_FALSE(parseIPv4("").has_value());
    EXPECT_FALSE(parseIPv4("fe80::1").has_value());
    EXPECT_EQ(parseIPv4("::ffff:169.254.3.4"), ip("169.254.3.4"));

    // Locality goes by the interface's full mask, so a sender outside the swept /24 still counts;
    // 192.169 differs within the first 16 bits.
    EXPECT_TRUE(sourceIsLocal(ip("192.168.77.3"), wide));
    EXPECT_FALSE(sourceIsLocal(ip("192.169.0.1"), wide));
}

TEST(Discovery, HostTableRevisionsAndExpiry) {
    hostTable t;
    const auto t0 = std::chrono::steady_clock::time_point{} + 100s;
    DiscoveryAnnounce a{"HW", "", 8, peerHash, "Halcyonwarde", 4321, "", 0, "Orbit", "duet"};
    t.recordHost("10.0.0.2:4321", t0, a);
    t.recordHost("10.0.0.2:4321", t0 + 1s, a);
    EXPECT_EQ(t.Revision(), 1u);
    a.MapMode = "versus";
    t.recordHost("10.0.0.2:4321", t0 + 2s, a);
    EXPECT_EQ(t.Revision(), 2u);
    // The key includes the port, so the same address with another port is a second host and takes
    // the revision to 3.
    t.recordHost("10.0.0.2:4322", t0 + 2s, a);
    EXPECT_EQ(t.Hosts().size(), 2u);
    t.expireHosts(t0 + 7s);  // exactly 5 s: kept
    EXPECT_EQ(t.Hosts().size(), 2u);
    t.expireHosts(t0 + 7001ms);
    EXPECT_TRUE(t.Hosts().empty());
    // Both hosts were last heard at t0 + 2s and go in one pass, yet the revision rises once for
    // each: 3 + 2 = 5.
    EXPECT_EQ(t.Revision(), 5u);
}

DiscoveryNet loopback(std::vector<DiscoveryTarget> to) {
    DiscoveryNet n;
    n.BindAddress = "127.0.0.1";
    n.Port = 0;
    n.Interfaces = [] { return std::vector<InterfaceAddr>{{"lo", ip("127.0.0.1"), ip("255.0.0.0")}}; };
    n.LocalAddress = [] { return std::optional<uint32_t>(); };
    n.Broadcast = std::move(to);
    n.Sweep = std::vector<DiscoveryTarget>{};
    return n;
}

TEST(Discovery, BroadcasterAndDiscovererFindEachOtherOnLoopback) {
    data::Init();
    // The discoverer first, so the broadcaster's first announcement has a
    // destination; the discoverer's queries reach the broadcaster too.
    DiscoveryNet dn = loopback({});
    auto d = Discoverer::New(dn);
    ASSERT_TRUE(d.has_value()) << d.error().Message();
    auto b = Broadcaster::New("Halcyonwarde", "127.0.0.1", 4321, "Orbit", "duet",
                              loopback({{ip("127.0.0.1"), (*d)->BoundPort()}}));
    ASSERT_TRUE(b.has_value()) << b.error().Message();
    const auto until = std::chrono::steady_clock::now() + 10s;
    while ((*d)->Hosts().empty() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    auto hosts = (*d)->Hosts();
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(hosts[0].Addr, "127.0.0.1:4321");
    EXPECT_EQ(hosts[0].HostName, "Halcyonwarde");
    EXPECT_EQ(hosts[0].MapName, "Orbit");
    EXPECT_EQ(hosts[0].MapMode, "duet");
    (*b)->Close();
    (*b)->Close();
    (*d)->Close();
    (*d)->Close();
    // Closing twice is allowed, and the hosts found remain readable afterwards.
    EXPECT_EQ((*d)->Hosts().size(), 1u);
}

// A start that cannot bind answers with the reason and leaves nothing
// behind (the sanitized run's leak check holds the second half).
TEST(Discovery, AStartThatCannotBindFailsCleanly) {
    data::Init();
    DiscoveryNet n = loopback({});
    n.BindAddress = "not-an-address";
    auto d = Discoverer::New(n);
    ASSERT_FALSE(d.has_value());
    EXPECT_NE(d.error().Message().find("discovery address"), std::string::npos) << d.error().Message();
    auto b = Broadcaster::New("Halcyonwarde", "127.0.0.1", 4321, "Orbit", "duet", n);
    ASSERT_FALSE(b.has_value());
    EXPECT_NE(b.error().Message().find("discovery address"), std::string::npos) << b.error().Message();
}

// The expiry passes run on their own: they drop a silent host while the
// listener hears, and a pass that fails ends them alone.
TEST(Discovery, ExpiryRunsApartFromTheListener) {
    data::Init();
    hw::testing::LogCapture logged;
    // Written here and read by the expiry pass on another thread, hence atomic. The clock lambda
    // holds a reference to it, so it must be declared before the discoverer and outlive it.
    std::atomic<int> clockMode{0};  // 0 now, 1 ten seconds ahead, 2 failing
    DiscoveryNet dn = loopback({});
    dn.ExpireEvery = 10ms;
    dn.ExpireClock = [&clockMode] {
        if (clockMode == 2) throw std::runtime_error("clock gone");
        // Ten seconds ahead is past the five-second limit, so even a host heard just now counts as
        // silent.
        return std::chrono::steady_clock::now() + (clockMode == 1 ? 10s : 0s);
    };
    auto d = Discoverer::New(dn);
    ASSERT_TRUE(d.has_value()) << d.error().Message();
    auto b = Broadcaster::New("Halcyonwarde", "127.0.0.1", 4321, "Orbit", "duet",
                              loopback({{ip("127.0.0.1"), (*d)->BoundPort()}}));
    ASSERT_TRUE(b.has_value()) << b.error().Message();
    auto waitFor = [](auto&& done) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(2ms);
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return (*d)->Hosts().size() == 1; }));
    clockMode = 1;
    EXPECT_TRUE(waitFor([&] { return (*d)->Hosts().empty(); }));
    clockMode = 2;
    // The wanted count is exactly one: the first failure ends the passes, where a retry every 10ms
    // would soon add more lines.
    EXPECT_TRUE(waitFor([&] { return logged.count("[MP Discovery] expire panic: clock gone") == 1; }));
    // With no pass left to drop it, the host comes back at the next announcement and stays.
    EXPECT_TRUE(waitFor([&] { return (*d)->Hosts().size() == 1; })) << "the listener goes on";
    (*b)->Close();
    (*d)->Close();
    EXPECT_EQ(logged.count("[MP Discovery] listen panic"), 0u);
}

// A broadcast target the system refuses is logged on every round; the
// announcements to the others go on.
TEST(Discovery, AFailingBroadcastIsLoggedOnEveryRound) {
    data::Init();
    boost::asio::io_context io;
    boost::asio::ip::udp::socket listener(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    // Without this, receive_from would block and the deadline could not be checked.
    listener.non_blocking(true);
    hw::testing::LogCapture logged;
    // Port 0 cannot be sent to: the first target fails on every round.
    auto b = Broadcaster::New("Halcyonwarde", "127.0.0.1", 4321, "Orbit", "duet",
                              loopback({{ip("127.0.0.1"), 0}, {ip("127.0.0.1"), listener.local_endpoint().port()}}));
    ASSERT_TRUE(b.has_value()) << b.error().Message();
    int rounds = 0;
    std::array<char, 512> buf{};
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (rounds < 3 && std::chrono::steady_clock::now() < until) {
        boost::system::error_code ec;
        boost::asio::ip::udp::endpoint from;
        if (listener.receive_from(boost::asio::buffer(buf), from, 0, ec) > 0 && !ec) ++rounds;
        else std::this_thread::sleep_for(5ms);
    }
    (*b)->Close();
    // Three datagrams here mean at least three rounds, and so at least three failed sends before
    // them; another round may have begun before Close.
    ASSERT_EQ(rounds, 3) << "three announcements reached the working target";
    // The failing target comes first in each round.
    EXPECT_GE(logged.count("[MP Discovery] broadcast to 127.0.0.1 failed"), 3u);
}

// Runs the query script against the port and returns its output. Standard error is folded in, so a
// Python traceback shows in the failed comparison; timeout ends a script that hangs, and a failed
// popen gives an empty string.
std::string queryWithPython(uint16_t port) {
    std::string out;
    const std::string cmd = "timeout 30 /usr/bin/python3 " HW_MP_PEERS "/udp_query.py " + std::to_string(port) + " 2>&1";
    if (FILE* f = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, f) != nullptr) out += buf;
        ::pclose(f);
    }
    return out;
}

TEST(Discovery, PythonQueryIsAnsweredAndLimited) {
    data::Init();
    if (std::system("/usr/bin/python3 -c 'import socket' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 missing";
    auto b = Broadcaster::New("Halcyonwarde", "127.0.0.1", 4321, "Orbit", "duet", loopback({}));
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(queryWithPython((*b)->BoundPort()),
              "answered HW _halcyonwarde._udp 8 Halcyonwarde 4321 Orbit duet False\n"
              "foreign game None\n"
              "other service None\n"
              "not a query None\n"
              "burst limited True\n");
}

TEST(Discovery, QueriesFromOutsideTheSubnetsAreNotAnswered) {
    data::Init();
    if (std::system("/usr/bin/python3 -c 'import socket' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 missing";
    DiscoveryNet n = loopback({});
    n.Interfaces = [] { return std::vector<InterfaceAddr>{{"eth0", ip("192.168.1.10"), ip("255.255.255.0")}}; };
    auto b = Broadcaster::New("Halcyonwarde", "192.168.1.10", 4321, "Orbit", "duet", n);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(queryWithPython((*b)->BoundPort()), "unanswered\n");
}

}  // namespace
}  // namespace hw::multiplayer
