#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "internal/diagnostics/logrelay/logrelay.hpp"
#include "internal/diagnostics/logrelay/table.hpp"

namespace hw::logrelay {
namespace {
using namespace std::chrono_literals;

// A plain UDP socket on 127.0.0.1 standing in for a relay.
class loopbackSocket {
public:
    explicit loopbackSocket(std::uint16_t port = 0) {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        Port = ntohs(a.sin_port);
        timeval tv{0, 200 * 1000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~loopbackSocket() { close(fd); }

    // Waits up to about 3 s for one datagram.
    bool Receive(std::string& data, std::uint16_t& fromPort) {
        char buf[2048];
        for (int i = 0; i < 15; ++i) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n >= 0) {
                data.assign(buf, static_cast<size_t>(n));
                fromPort = ntohs(from.sin_port);
                return true;
            }
        }
        return false;
    }

    void SendTo(std::uint16_t port, std::string_view data) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }

    int fd = -1;
    bool bound = false;
    std::uint16_t Port = 0;
};

class fixedTargets final : public TargetSource {
public:
    explicit fixedTargets(std::vector<UDPTarget> t) : targets(std::move(t)) {}
    std::vector<UDPTarget> QueryTargets() override { return targets; }

private:
    std::vector<UDPTarget> targets;
};

constexpr IPv4 loopback{127, 0, 0, 1};

TEST(Announce, QueryBytes) { EXPECT_EQ(queryDatagram(), R"({"s":"HWLOG","q":1})"); }

TEST(Announce, Decode) {
    struct Case {
        const char* name;
        const char* json;
        bool ok;
        const char* service;
        const char* host;
        std::int64_t port;
    };
    const Case cases[] = {
        {"answer", R"({"s":"HWLOG","h":"relay-a","p":9000})", true, "HWLOG", "relay-a", 9000},
        {"keys in any case, others ignored", R"({"S":"HWLOG","P":9001,"H":"x","extra":[1,2]})", true, "HWLOG", "x", 9001},
        {"no host", R"({"s":"HWLOG","p":1})", true, "HWLOG", "", 1},
        {"null leaves the field", R"({"s":"HWLOG","p":null})", true, "HWLOG", "", 0},
        {"port as text", R"({"s":"HWLOG","p":"9000"})", false, "", "", 0},
        {"port with a fraction", R"({"s":"HWLOG","p":9000.5})", false, "", "", 0},
        {"service as number", R"({"s":5,"p":9000})", false, "", "", 0},
        {"not an object", R"([1,2])", false, "", "", 0},
        {"trailing data", R"({"s":"HWLOG","p":9000} x)", false, "", "", 0},
        {"not JSON", "HWLOG 9000", false, "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = decodeAnnounce(c.json);
        ASSERT_EQ(a.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(a->Service, c.service);
        EXPECT_EQ(a->Host, c.host);
        EXPECT_EQ(a->Port, c.port);
    }
}

TEST(RelayTable, ChangesAndOrder) {
    relayTable t;
    auto now = std::chrono::steady_clock::now();
    EXPECT_TRUE(t.accept(R"({"s":"HWLOG","h":"relay-a","p":9000})", "192.168.1.40", now));
    EXPECT_FALSE(t.accept(R"({"s":"HWLOG","h":"relay-a","p":9000})", "192.168.1.40", now + 2s));
    EXPECT_TRUE(t.accept(R"({"s":"HWLOG","h":"relay-b","p":9000})", "192.168.1.40", now + 4s));
    // Answers that are not taken leave the table as it is.
    for (const char* bad : {R"({"s":"hwlog","p":9000})", R"({"s":"HWLOG"})", R"({"s":"HWLOG","p":0})",
                            R"({"s":"HWLOG","q":1})"}) {
        EXPECT_FALSE(t.accept(bad, "10.0.0.9", now)) << bad;
    }
    EXPECT_FALSE(t.accept(std::string(1025, ' '), "10.0.0.9", now));
    EXPECT_TRUE(t.accept(R"({"s":"HWLOG","p":9000})", "10.0.0.3", now));
    EXPECT_TRUE(t.accept(R"({"s":"HWLOG","p":9000})", "10.0.0.12", now));
    auto list = t.list();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Addr, "10.0.0.12:9000");  // byte order of the text, not numeric order
    EXPECT_EQ(list[1].Addr, "10.0.0.3:9000");
    EXPECT_EQ(list[2].Addr, "192.168.1.40:9000");
    EXPECT_EQ(list[2].HostName, "relay-b");
    EXPECT_EQ(relayAddr("fe80::1", 9000), "[fe80::1]:9000");
}

TEST(RelayTable, Expiry) {
    relayTable t;
    auto seen = std::chrono::steady_clock::now();
    t.accept(R"({"s":"HWLOG","p":9000})", "10.0.0.3", seen);
    EXPECT_EQ(t.expire(seen + 5s), 0);  // exactly 5 s stays
    EXPECT_EQ(t.list().size(), 1u);
    EXPECT_EQ(t.expire(seen + 5s + 1ns), 1);
    EXPECT_TRUE(t.list().empty());
}

TEST(QueryTargets, BroadcastsThenSweep) {
    struct Case {
        const char* name;
        IPv4 mask;
        IPv4 subnet;
    };
    const Case cases[] = {
        {"/24", {255, 255, 255, 0}, {192, 168, 1, 255}},
        {"/16", {255, 255, 0, 0}, {192, 168, 255, 255}},
    };
    const IPv4 primary{192, 168, 1, 23};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<InterfaceAddr> ifaces = {{{127, 0, 0, 1}, {255, 0, 0, 0}}, {primary, c.mask}};
        auto t = BuildQueryTargets(primary, ifaces, DiscoveryPort);
        ASSERT_EQ(t.size(), 2u + 253u);
        EXPECT_EQ(t[0], (UDPTarget{{255, 255, 255, 255}, 42425}));
        EXPECT_EQ(t[1], (UDPTarget{c.subnet, 42425}));
        EXPECT_EQ(t[2], (UDPTarget{{192, 168, 1, 1}, 42425}));
        EXPECT_EQ(t[2 + 21], (UDPTarget{{192, 168, 1, 22}, 42425}));
        EXPECT_EQ(t[2 + 22], (UDPTarget{{192, 168, 1, 24}, 42425}));  // the primary itself is skipped
        EXPECT_EQ(t.back(), (UDPTarget{{192, 168, 1, 254}, 42425}));
    }
    EXPECT_EQ(BuildQueryTargets(std::nullopt, std::vector<InterfaceAddr>{}, 42425),
              (std::vector<UDPTarget>{{{255, 255, 255, 255}, 42425}}));
    // No interface carries the primary address: no subnet broadcast, still the sweep.
    auto t = BuildQueryTargets(primary, Fail(Error("no interfaces")), 42425);
    ASSERT_EQ(t.size(), 1u + 253u);
    EXPECT_EQ(t[1], (UDPTarget{{192, 168, 1, 1}, 42425}));
}

TEST(Discoverer, FindsRelayOverLoopback) {
    loopbackSocket relay;
    ASSERT_TRUE(relay.bound);
    auto d = NewDiscoverer({.ListenIP = "127.0.0.1", .ListenPort = 0,
                            .Targets = std::make_shared<fixedTargets>(std::vector<UDPTarget>{{loopback, relay.Port}})});
    ASSERT_TRUE(d) << d.error().Message();
    Discoverer& disc = **d;

    std::string query;
    std::uint16_t from = 0;
    ASSERT_TRUE(relay.Receive(query, from));
    EXPECT_EQ(query, R"({"s":"HWLOG","q":1})");
    EXPECT_EQ(from, disc.LocalPort());

    // Only the well-formed answer of at most 1,024 bytes is taken.
    relay.SendTo(from, R"({"s":"HWLOG","q":1})");
    relay.SendTo(from, R"({"s":"hwlog","p":9000})");
    relay.SendTo(from, R"({"s":"HWLOG","p":9001,"h":")" + std::string(1100, 'x') + "\"}");
    relay.SendTo(from, R"({"s":"HWLOG","h":"relay-a","p":9000})");
    ASSERT_TRUE(disc.Updates().WaitFor(3s));
    auto relays = disc.Relays();
    ASSERT_EQ(relays.size(), 1u);
    EXPECT_EQ(relays[0].Addr, "127.0.0.1:9000");
    EXPECT_EQ(relays[0].HostName, "relay-a");
    EXPECT_EQ(disc.BestRelay(), "127.0.0.1:9000");

    // A refresh does not signal; a new host name does.
    relay.SendTo(from, R"({"s":"HWLOG","h":"relay-a","p":9000})");
    relay.SendTo(from, R"({"s":"HWLOG","h":"relay-b","p":9000})");
    ASSERT_TRUE(disc.Updates().WaitFor(3s));
    EXPECT_EQ(disc.Relays().at(0).HostName, "relay-b");

    disc.Close();
    disc.Close();
    EXPECT_TRUE(disc.Done().IsClosed());
    EXPECT_FALSE(disc.Updates().Wait());
}

TEST(Discoverer, PortTaken) {
    loopbackSocket other;
    ASSERT_TRUE(other.bound);
    auto d = NewDiscoverer({.ListenIP = "127.0.0.1", .ListenPort = other.Port,
                            .Targets = std::make_shared<fixedTargets>(std::vector<UDPTarget>{})});
    ASSERT_FALSE(d);
    EXPECT_NE(d.error().Message().find("bind"), std::string::npos) << d.error().Message();
}

}  // namespace
}  // namespace hw::logrelay
