#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/multiplayer/client.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/multiplayer/contenthash.hpp"
#include "internal/multiplayer/server.hpp"
#include "internal/multiplayer/session_fixture.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby.hpp"
#include "internal/scenes/stageselect/options/options_rig_test.hpp"

namespace hw::stageselect {
namespace {

namespace mp = multiplayer;
using namespace std::chrono_literals;

using testing::loopbackDiscovery;
constexpr auto lobbyTestLoopback = loopbackDiscovery;

// Two bare Act I claims, one per seat, as the session fixture writes them.
Result<mp::ProfileSnapshot> fixtureProfile(uint8_t seat) {
    auto g = mp::DecodePayload<mp::GameStartPayload>(mp::fixture::duetStartJSON(mp::ContentTableHash()));
    if (!g) return Fail(g.error());
    return g->Profiles[seat];
}

class Lobby : public ::testing::Test {
public:
    static void SetUpTestSuite() { data::Init(); }
    void SetUp() override {
        lobbyEnv g;
        g.localAddrs = [] { return std::vector<localAddr>{{"127.0.0.1", "lo"}}; };
        g.discoverNet = [] { return lobbyTestLoopback({}); };
        g.profileForSeat = fixtureProfile;
        guest = std::make_unique<lanLobby>(g);
        guest->beginJoinDiscovery();
        ASSERT_NE(guest->discoveryPort(), 0);
        lobbyEnv h = g;
        h.nowNanos = [] { return hostClock; };
        uint16_t port = guest->discoveryPort();
        h.announceNet = [port] { return lobbyTestLoopback({{*mp::parseIPv4("127.0.0.1"), port}}); };
        host = std::make_unique<lanLobby>(h);
    }
    // Polls both sides until pred holds, for at most 20 seconds.
    template <class P>
    bool until(P pred) {
        auto end = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < end) {
            if (auto h = host->poll()) hostDone = std::move(h);
            if (auto g = guest->poll()) guestDone = std::move(g);
            if (pred()) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    // The guest picks the host it discovered and types the join code.
    void joinTheHost() {
        ASSERT_TRUE(until([&] { return !guest->hosts().empty(); }));
        auto hs = guest->hosts();
        ASSERT_EQ(hs.size(), 1u);
        EXPECT_EQ(hs[0].Addr, "127.0.0.1:" + std::to_string(host->serverPort()));
        guest->pickDiscoveredHost(hs[0]);
        EXPECT_EQ(guest->st.status, "Enter the host's 6-digit join code");
        guest->st.joinCodeInput = host->joinCode();
        guest->submitJoinInput();
    }
    std::unique_ptr<lanLobby> host, guest;
    std::optional<lobbyHandoff> hostDone, guestDone;
    // The host's clock, in nanoseconds, which its match seeds mix with the port.
    static constexpr int64_t hostClock = 0x0123456789abcdefLL;
};

TEST_F(Lobby, VersusHandShakeHandsOneSeedToBothSides) {
    host->beginHostFlowForKind(1);
    ASSERT_TRUE(host->st.hosting) << host->st.status;
    EXPECT_EQ(host->st.selectedMapMode, "versus");
    const int64_t port = host->st.mpServer->Port();
    joinTheHost();
    ASSERT_TRUE(until([&] { return hostDone && guestDone; })) << host->st.status << " / " << guest->st.status;
    EXPECT_EQ(hostDone->seed, guestDone->seed);
    EXPECT_EQ(hostDone->seed, hostClock ^ (port * 1000007)) << "the versus seed mixes the clock with the port";
    EXPECT_EQ(hostDone->mode, 16);
    EXPECT_EQ(guestDone->mode, 16);
    EXPECT_EQ(guestDone->level, 200);
    EXPECT_EQ(guestDone->mapMode, "versus");
    EXPECT_EQ(guestDone->localSeat, 1);
    EXPECT_TRUE(hostDone->isHost);
    ASSERT_TRUE(hostDone->conn && guestDone->conn);
    EXPECT_TRUE(hostDone->conn->Connected());
    // Both records are empty again: leaving the hub cannot close the kept link.
    EXPECT_FALSE(host->st.hosting || host->st.mpServer || guest->st.joining || guest->st.mpClient);
    hostDone->conn->Close();
    guestDone->conn->Close();
}

TEST_F(Lobby, DuetHandShakeCarriesTheSanitisedPair) {
    host->beginHostFlowForKind(0);
    ASSERT_TRUE(host->st.selectingDuetActivity);
    EXPECT_EQ(host->st.status, "Choose a RAZU VOZEDAVE activity");
    host->st.selectingDuetActivity = false;
    host->configureDuetHostOperation(1);
    host->startHostingOnIP(host->st.hostBindIP);
    ASSERT_TRUE(host->st.hosting) << host->st.status;
    joinTheHost();
    ASSERT_TRUE(until([&] { return hostDone && guestDone; })) << host->st.status << " / " << guest->st.status;
    EXPECT_EQ(hostDone->seed, guestDone->seed);
    EXPECT_EQ(guestDone->mode, 7);
    EXPECT_EQ(guestDone->difficulty, 1);  // Normal
    ASSERT_TRUE(guestDone->profiles && hostDone->profiles);
    EXPECT_EQ(*guestDone->profiles, *hostDone->profiles);
    ASSERT_TRUE((*guestDone->profiles)[1].Coop.has_value());
    EXPECT_EQ((*guestDone->profiles)[1].Coop->SuiteID, "adagio");
    hostDone->conn->Close();
    guestDone->conn->Close();
}

TEST_F(Lobby, RefusedGuestHearsTheLeaveAndReturnsToTheLanding) {
    lobbyEnv h;
    h.localAddrs = [] { return std::vector<localAddr>{{"127.0.0.1", "lo"}}; };
    uint16_t port = guest->discoveryPort();
    h.announceNet = [port] { return lobbyTestLoopback({{*mp::parseIPv4("127.0.0.1"), port}}); };
    h.profileForSeat = [](uint8_t) -> Result<mp::ProfileSnapshot> { return Fail(Error("no active profile slot")); };
    host = std::make_unique<lanLobby>(h);
    host->beginHostFlowForKind(0);
    host->configureDuetHostOperation(1);
    host->startHostingOnIP("127.0.0.1");
    joinTheHost();
    ASSERT_TRUE(until([&] { return !guest->st.joining; })) << guest->st.status;
    EXPECT_EQ(host->st.status, "Host profile unavailable: no active profile slot");
    EXPECT_FALSE(host->st.hosting || host->st.mpServer);
    EXPECT_EQ(guest->st.status, "Host closed the ready room — confirm distinct Command Suites and retry");
    EXPECT_FALSE(guest->st.mpClient);
    EXPECT_FALSE(hostDone || guestDone);
}

// Someone holding the code who leaves without a hello, or sends a bad frame,
// is dropped; the room waits on as it was, and the real guest joins with the
// code it was given.
TEST_F(Lobby, AJoinerDroppedBeforeItsHelloLeavesTheRoomAsItWas) {
    const bool python = std::system("/usr/bin/python3 -c 'import websockets' >/dev/null 2>&1") == 0;
    host->beginHostFlowForKind(1);
    const std::string code = host->joinCode();
    const int port = host->serverPort();
    const std::string waiting =
        "Hosting on 127.0.0.1:" + std::to_string(port) + " — join code " + code + " — waiting for player...";
    EXPECT_EQ(host->st.status, waiting);
    {
        mp::Client c;
        ASSERT_TRUE(c.ConnectWithJoinCode("127.0.0.1:" + std::to_string(port), code));
        ASSERT_TRUE(until([&] { return host->st.guestSeen; }));
        EXPECT_EQ(host->st.status, "Player connected — negotiating profile...");
        c.Close();
        ASSERT_TRUE(until([&] { return !host->st.guestSeen; })) << host->st.status;
    }
    if (python) {
        std::string out;
        const std::string cmd = "timeout 40 /usr/bin/python3 " HW_LOBBY_PEERS "/bad_joiner.py " +
                                std::to_string(port) + " " + code + " " + mp::ContentTableHash() + " binary 2>&1";
        std::atomic<bool> finished{false};
        std::jthread peer([&] {
            if (FILE* f = ::popen(cmd.c_str(), "r")) {
                char buf[256];
                while (std::fgets(buf, sizeof buf, f) != nullptr) out += buf;
                ::pclose(f);
            }
            finished = true;
        });
        ASSERT_TRUE(until([&] { return finished.load(); }));
        peer.join();
        EXPECT_EQ(out, "dropped\n");
    }
    ASSERT_TRUE(until([&] { return !host->st.mpServer->Connected(); }));
    (void)host->poll();
    EXPECT_TRUE(host->st.hosting);
    EXPECT_EQ(host->serverPort(), port);
    EXPECT_EQ(host->joinCode(), code);
    EXPECT_EQ(host->st.status, waiting);
    joinTheHost();
    ASSERT_TRUE(until([&] { return hostDone && guestDone; })) << host->st.status << " / " << guest->st.status;
    hostDone->conn->Close();
    guestDone->conn->Close();
}

// A guest heard by the host that leaves before the start keeps its seat's
// ticket, so the room's code would never link again: the host opens a new
// room, and the next guest joins that one.
TEST_F(Lobby, AGuestThatLeftBeforeTheStartLeavesANewRoom) {
    host->beginHostFlowForKind(1);
    ASSERT_TRUE(host->st.hosting) << host->st.status;
    const std::string code = host->joinCode();
    ASSERT_TRUE(until([&] { return !guest->hosts().empty(); }));
    guest->pickDiscoveredHost(guest->hosts()[0]);
    guest->st.joinCodeInput = code;
    guest->submitJoinInput();
    auto end = std::chrono::steady_clock::now() + 20s;
    while (host->st.mpServer->Recv().Size() == 0 && std::chrono::steady_clock::now() < end) {
        (void)guest->poll();  // the host does not look until the guest is gone
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(host->st.mpServer->Recv().Size(), 1u) << guest->st.status;
    guest->cancelMultiplayer();
    end = std::chrono::steady_clock::now() + 20s;
    while (host->st.mpServer->Connected() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
    (void)host->poll();
    ASSERT_TRUE(host->st.hosting && host->st.mpServer) << host->st.status;
    // A new room: its own join code (the system may hand the new listener the
    // port the old one had, so the port proves nothing).
    EXPECT_NE(host->joinCode(), code);
    EXPECT_EQ(host->st.status, "Guest left — hosting again on 127.0.0.1:" + std::to_string(host->serverPort()) +
                                   " with a NEW join code " + host->joinCode() + " — waiting for player...");
    guest->beginJoinDiscovery();
    guest->openAddressEntry();
    guest->st.addrInput = "127.0.0.1:" + std::to_string(host->serverPort());
    guest->submitJoinInput();
    guest->st.joinCodeInput = host->joinCode();
    guest->submitJoinInput();
    ASSERT_TRUE(until([&] { return hostDone && guestDone; })) << host->st.status << " / " << guest->st.status;
    hostDone->conn->Close();
    guestDone->conn->Close();
}

TEST_F(Lobby, GuestWhoseHostVanishedSaysSo) {
    host->beginHostFlowForKind(1);
    joinTheHost();
    ASSERT_TRUE(until([&] { return guest->st.mpClient != nullptr; })) << guest->st.status;
    // The host leaves the hub: its lobby closes everything.
    host->cancelMultiplayer();
    ASSERT_TRUE(until([&] { return !guest->st.joining; })) << guest->st.status;
    EXPECT_FALSE(guestDone);
    EXPECT_TRUE(guest->st.status == "Lost the connection to the host" ||
                guest->st.status == "Host closed the ready room — confirm distinct Command Suites and retry")
        << guest->st.status;
}

// A Python guest's hello of exactly 65,536 bytes is read and checked, and
// refused on its bare profile with the leave; one byte more the transport
// turns away itself, closing the link, and the room waits on.
TEST_F(Lobby, HelloSizeLimitAgainstAPythonGuest) {
    if (std::system("/usr/bin/python3 -c 'import websockets' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3-websockets missing";
    }
    struct sizeCase {
        size_t size;
        bool refusedUnread;
    };
    const sizeCase cases[] = {{65536, false}, {65537, true}};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        lobbyEnv h;
        h.localAddrs = [] { return std::vector<localAddr>{{"127.0.0.1", "lo"}}; };
        h.announceNet = [] { return lobbyTestLoopback({}); };
        host = std::make_unique<lanLobby>(h);
        host->beginHostFlowForKind(0);
        host->configureDuetHostOperation(1);
        host->startHostingOnIP("127.0.0.1");
        ASSERT_TRUE(host->st.hosting);
        std::string out;
        std::atomic<bool> finished{false};
        std::string cmd = "timeout 40 /usr/bin/python3 " HW_LOBBY_PEERS "/lobby_hello.py " +
                          std::to_string(host->serverPort()) + " " + host->joinCode() + " " +
                          mp::ContentTableHash() + " " + std::to_string(c.size) + " 2>&1";
        std::jthread peer([&] {
            if (FILE* f = ::popen(cmd.c_str(), "r")) {
                char buf[256];
                while (std::fgets(buf, sizeof buf, f) != nullptr) out += buf;
                ::pclose(f);
            }
            finished = true;
        });
        auto end = std::chrono::steady_clock::now() + 45s;
        while (!finished && std::chrono::steady_clock::now() < end) {
            (void)host->poll();
            std::this_thread::sleep_for(5ms);
        }
        peer.join();
        // The peer can see the link close before the host's next poll reads it.
        if (c.refusedUnread) {
            EXPECT_EQ(out, "closed\n");
            // Nothing of it was admitted: the room waits on with its code.
            EXPECT_TRUE(until([&] {
                return host->st.hosting && !host->st.mpServer->Connected() &&
                       host->st.status.ends_with(" — join code " + host->joinCode() + " — waiting for player...");
            })) << host->st.status;
        } else {
            EXPECT_EQ(out, "1\n");  // the leave
            EXPECT_TRUE(until([&] { return host->st.status.starts_with("Player profile rejected: "); }))
                << host->st.status;
            EXPECT_FALSE(host->st.hosting);
        }
    }
}

TEST_F(Lobby, EntryRules) {
    guest->openAddressEntry();
    EXPECT_FALSE(guest->entryComplete());
    // Any address goes on to the code; one the transport cannot dial fails there.
    guest->st.addrInput = "10.0.0.5";
    guest->submitJoinInput();
    EXPECT_TRUE(guest->st.enteringJoinCode);
    EXPECT_EQ(guest->st.joinAddr, "10.0.0.5");
    EXPECT_EQ(guest->st.status, "Enter the host's 6-digit join code");
    guest->openAddressEntry();
    guest->st.addrInput = "10.0.0.5:4000";
    guest->submitJoinInput();
    EXPECT_TRUE(guest->st.enteringJoinCode);
    EXPECT_EQ(guest->st.joinAddr, "10.0.0.5:4000");
    guest->st.joinCodeInput = "12345";
    guest->submitJoinInput();  // five digits: nothing
    EXPECT_TRUE(guest->st.inputFocus);
    EXPECT_FALSE(guest->st.dialing);
}

// A second game on this machine cannot listen for hosts: the lobby says
// why none is listed and opens address entry.
TEST(LobbyDiscovery, AListenerThatCannotBindSaysSoAndOpensAddressEntry) {
    data::Init();
    lobbyEnv g;
    g.localAddrs = [] { return std::vector<localAddr>{{"127.0.0.1", "lo"}}; };
    g.discoverNet = [] {
        mp::DiscoveryNet n = lobbyTestLoopback({});
        n.BindAddress = "no address";
        return n;
    };
    lanLobby guest(g);
    guest.beginJoinDiscovery();
    EXPECT_EQ(guest.discoveryPort(), 0);
    EXPECT_TRUE(guest.st.inputFocus);
    EXPECT_FALSE(guest.st.enteringJoinCode);
    EXPECT_EQ(guest.st.status, "Enter host address (IP:port)");
}

// A host that takes the connection but never answers the hand-shake: the
// lobby gives up at its own limit, and closing it then aborts the dial
// instead of waiting for the transport's 45 s time-out.
TEST(LobbyDial, QuittingDuringAHungDialDoesNotWaitForTheTransport) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor silent(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    lobbyEnv env;
    env.contentHash = "test";
    env.dialLimit = 100ms;
    auto lobby = std::make_unique<lanLobby>(env);
    lobby->st.joining = true;
    lobby->startJoining("127.0.0.1:" + std::to_string(silent.local_endpoint().port()), "123456");
    auto end = std::chrono::steady_clock::now() + 10s;
    while (lobby->st.joining && std::chrono::steady_clock::now() < end) {
        lobby->poll();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(lobby->st.status, "Connection failed: timed out");
    auto start = std::chrono::steady_clock::now();
    lobby.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

// The loopback lobby hosts on its own loopback address (127.0.0.1 unless
// given another) and sends discovery to 127.0.0.1's port only.
// The host's address choice: interfaces down or loopback give nothing; with
// none left every address counts, tagged "auto"; then the address the system
// sends from, "default"; then 127.0.0.1. A loopback address is never offered.
TEST(LobbyAddresses, TheFirstRuleThatYieldsAnAddressWins) {
    const uint32_t lan = *mp::parseIPv4("192.168.1.20"), wifi = *mp::parseIPv4("10.0.0.7"),
                   lo = *mp::parseIPv4("127.0.0.1"), odd = *mp::parseIPv4("172.16.0.9");
    using rows = std::vector<std::pair<std::string, std::string>>;
    auto pick = [](const systemNetView& n) {
        rows out;
        for (const auto& a : pickLocalAddrs(n)) out.push_back({a.IP, a.Iface});
        return out;
    };
    const struct {
        const char* name;
        systemNetView net;
        rows want;
    } cases[] = {
        {"up interfaces, in order",
         {{{"lo", true, true, {lo}}, {"Ethernet", true, false, {lan}}, {"Wi-Fi", true, false, {wifi}}}, {}},
         {{"192.168.1.20", "Ethernet"}, {"10.0.0.7", "Wi-Fi"}}},
        {"a down interface and a loopback one with another address give nothing",
         {{{"Ethernet", false, false, {lan}}, {"Loopback Pseudo-Interface", true, true, {odd}}, {"Wi-Fi", true, false, {wifi}}}, {}},
         {{"10.0.0.7", "Wi-Fi"}}},
        {"none up: the plain list, auto",
         {{{"Ethernet", false, false, {lan, lo}}, {"lo", true, true, {lo}}}, lan},
         {{"192.168.1.20", "auto"}}},
        {"no address at all: where the system sends from",
         {{{"lo", true, true, {lo}}}, wifi},
         {{"10.0.0.7", "default"}}},
        {"nothing but loopback",
         {{{"lo", true, true, {lo}}}, lo},
         {{"127.0.0.1", "lo"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(pick(c.net), c.want) << c.name;
}

// The host flow offers the rows the system's view gives, as IP (name).
TEST(LobbyAddresses, TheHostFlowListsTheInterfacesUpByName) {
    lobbyEnv e = LoopbackLobbyEnvironment();
    e.localAddrs = nullptr;
    e.systemNet = [] {
        return systemNetView{{{"Ethernet", false, false, {*mp::parseIPv4("192.168.1.20")}},
                              {"Wi-Fi", true, false, {*mp::parseIPv4("10.0.0.7")}},
                              {"vEthernet (WSL)", true, false, {*mp::parseIPv4("172.20.0.1")}},
                              {"lo", true, true, {*mp::parseIPv4("127.0.0.1")}}},
                             {}};
    };
    lanLobby lobby(e);
    lobby.beginHostFlowForKind(0);
    EXPECT_TRUE(lobby.st.selectingIP);
    EXPECT_EQ(lobby.st.availableIPs, (std::vector<std::string>{"10.0.0.7 (Wi-Fi)", "172.20.0.1 (vEthernet (WSL))"}));
}

TEST(LobbyLoopback, HostsAndSendsOnThisMachineOnly) {
    for (const std::string own : {"127.0.0.1", "127.0.0.2"}) {
        SCOPED_TRACE(own);
        const lobbyEnv e = LoopbackLobbyEnvironment(own);
        ASSERT_TRUE(e.localAddrs && e.announceNet && e.discoverNet);
        const auto addrs = e.localAddrs();
        ASSERT_EQ(addrs.size(), 1u);
        EXPECT_EQ(addrs[0].IP, own);
        const uint32_t lo = *mp::parseIPv4("127.0.0.1");
        for (const mp::DiscoveryNet& n : {e.announceNet(), e.discoverNet()}) {
            EXPECT_EQ(n.BindAddress, own);
            ASSERT_TRUE(n.Broadcast && n.Sweep);
            for (const auto& t : *n.Broadcast) EXPECT_EQ(t.IP, lo);
            EXPECT_TRUE(n.Sweep->empty());
            EXPECT_FALSE(n.LocalAddress());
            for (const auto& i : n.Interfaces()) EXPECT_EQ(i.Addr, lo);
        }
    }
}

// A port of its own moves both the announcements and the listener.
TEST(LobbyLoopback, ADiscoveryPortOfItsOwn) {
    const lobbyEnv e = LoopbackLobbyEnvironment("127.0.0.1", 50123);
    for (const mp::DiscoveryNet& n : {e.announceNet(), e.discoverNet()}) {
        EXPECT_EQ(n.Port, 50123);
        ASSERT_TRUE(n.Broadcast);
        for (const auto& t : *n.Broadcast) EXPECT_EQ(t.Port, 50123);
    }
    struct row {
        const char* text;
        std::optional<uint16_t> port;
    };
    for (const row& r : {row{"", mp::DiscoveryPort}, row{"50123", 50123}, row{"1024", 1024}, row{"65535", 65535},
                         row{"80", std::nullopt}, row{"65536", std::nullopt}, row{"5x", std::nullopt},
                         row{"-1", std::nullopt}, row{" 5000", std::nullopt}}) {
        SCOPED_TRACE(r.text);
        const auto p = ParseDiscoveryPort(r.text);
        ASSERT_EQ(bool(p), bool(r.port));
        if (p) {
            EXPECT_EQ(*p, *r.port);
        }
    }
}

}  // namespace
}  // namespace hw::stageselect
