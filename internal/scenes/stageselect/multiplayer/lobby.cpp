// The LAN lobby's steps, its hand-shake checks and the hand-off.

#include "internal/scenes/stageselect/multiplayer/lobby.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <thread>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/multiplayer/client.hpp"
#include "internal/multiplayer/contenthash.hpp"
#include "internal/multiplayer/duet.hpp"
#include "internal/multiplayer/lobby.hpp"
#include "internal/multiplayer/server.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby_duet.hpp"

namespace hw::stageselect {

namespace mp = multiplayer;

namespace {

// Both ends compare this for equality: hostPoll against the guest's hello, guestPoll against the
// host's game start. Two builds with different numbers refuse each other.
constexpr uint32_t protocol = 8;
// These values travel as MatchKind in the game start, so both ends must agree on them. Anything
// above 1 is turned into duet on the host and refused on the guest.
constexpr uint8_t kindDuet = 0, kindVersus = 1;

// One table read in both directions, so a name and its mode cannot drift apart. The names also go
// on the wire, in the host's announcement and in the game start's MapMode. lanMapMode::other has
// no row.
constexpr std::pair<lanMapMode, std::string_view> mapModeNames[] = {{lanMapMode::campaign, "campaign"},
                                                                    {lanMapMode::versus, "versus"}};

// Keeps 1 to 4 and turns everything else into 2, so 0 gives 2, 4 stays 4 and 5 gives 2. Callers
// may then subtract 1 without going below zero.
uint8_t normalDifficulty(uint8_t d) { return d == 0 || d > 4 ? 2 : d; }

std::string errText(const Error& e) { return Sprintf("%v", e); }

mp::Message message(mp::MsgType t, std::string_view payload) {
    mp::Message m;
    m.Type = t;
    m.PlayerID = 0;
    m.Payload.assign(payload.begin(), payload.end());
    return m;
}

}  // namespace

lanMapMode lanMapModeOf(std::string_view announced) {
    for (const auto& [mode, name] : mapModeNames)
        if (name == announced) return mode;
    // An unknown name is not an error here: pickDiscoveredHost treats such a host as a duet one,
    // while guestPoll refuses it for a versus match.
    return lanMapMode::other;
}

std::string_view lanMapModeName(lanMapMode m) {
    for (const auto& [mode, name] : mapModeNames)
        if (mode == m) return name;
    return {};
}

// The guest's dial: the transport's connect waits for the hand-shake, so it
// runs here and the game loop only looks at the result.
struct lanLobby::dialJob {
    // Shared, because a successful dial passes the client on to st.mpClient and the job itself is
    // then destroyed.
    std::shared_ptr<mp::Client> client;
    std::string address;
    std::chrono::steady_clock::time_point deadline;
    std::atomic<bool> done{false};
    // Written by the worker before it stores done with release order, and read by the game loop
    // only after an acquire load of done has seen true. That pairing is what makes a lock
    // unnecessary.
    std::optional<Error> failure;
    // Declared last so that it is destroyed first: the jthread's destructor joins while the
    // client, address and flag the worker uses are still alive.
    std::jthread worker;
};

lanLobby::lanLobby(lobbyEnv e) : env(std::move(e)) {}

// The content hash digests every table; it is taken only once the lobby is used.
const std::string& lanLobby::contentHash() {
    // An empty hash means "not taken yet". A value supplied in env wins over digesting the tables,
    // and later calls return the stored string.
    if (hash.empty()) hash = env.contentHash.empty() ? mp::ContentTableHash() : env.contentHash;
    return hash;
}

lanLobby::~lanLobby() {
    // Must come before the loop: it moves a dial still in progress into retired, so that the loop
    // closes and joins that one too.
    cancelMultiplayer();
    // Closing a retired dial's client aborts its connect, so quitting
    // never waits for the transport's dial time-out.
    for (auto& r : retired) {
        r->client->Close();
        if (r->worker.joinable()) r->worker.join();
    }
}

lobbyEnv LoopbackLobbyEnvironment(const std::string& own, uint16_t discoveryPort) {
    const uint32_t lo = *mp::parseIPv4("127.0.0.1");
    auto net = [lo, own, discoveryPort] {
        mp::DiscoveryNet n;
        n.BindAddress = own;
        n.Port = discoveryPort;
        n.Interfaces = [lo] { return std::vector<mp::InterfaceAddr>{{"lo", lo, 0xFF000000u}}; };
        n.LocalAddress = [] { return std::optional<uint32_t>(); };
        n.Broadcast = std::vector<mp::DiscoveryTarget>{{lo, discoveryPort}};
        n.Sweep = std::vector<mp::DiscoveryTarget>{};
        return n;
    };
    lobbyEnv e;
    e.localAddrs = [own] { return std::vector<localAddr>{{own, "lo"}}; };
    e.announceNet = net;
    e.discoverNet = net;
    return e;
}

// Empty text selects the default port; anything else must be a whole decimal number in range.
// "5000" passes, "80" is too low, and a number too large for unsigned is caught through ec.
Result<uint16_t> ParseDiscoveryPort(std::string_view text) {
    if (text.empty()) return mp::DiscoveryPort;
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops quietly at the first character it cannot use, so the end check is what
    // refuses "5000x".
    if (ec != std::errc() || end != text.data() + text.size() || v < 1024 || v > 65535)
        return Fail(Errorf("discovery port %q is not a number from 1024 to 65535", std::string(text)));
    return uint16_t(v);
}

// Tries four sources in falling order of trustworthiness and stops at the first that yields an
// address: interfaces that are up, interfaces whatever their flags, the system's sending address,
// then 127.0.0.1. The result is therefore never empty.
std::vector<localAddr> pickLocalAddrs(const systemNetView& net) {
    auto loopback = [](uint32_t a) { return (a >> 24) == 127; };
    std::vector<localAddr> out;
    for (const auto& i : net.interfaces) {
        if (!i.up || i.loopback) continue;
        for (uint32_t a : i.addrs)
            if (!loopback(a)) out.push_back({mp::formatIPv4(a), i.name});
    }
    if (!out.empty()) return out;
    // The second pass ignores the up and loopback flags and tests the address alone. Its entries
    // are labelled "auto" instead of with the interface's name.
    for (const auto& i : net.interfaces)
        for (uint32_t a : i.addrs)
            if (!loopback(a)) out.push_back({mp::formatIPv4(a), "auto"});
    if (!out.empty()) return out;
    if (net.sendFrom && !loopback(*net.sendFrom)) return {{mp::formatIPv4(*net.sendFrom), "default"}};
    return {{"127.0.0.1", "lo"}};
}

std::vector<localAddr> lanLobby::getLocalAddrs() const {
    return pickLocalAddrs(env.systemNet ? env.systemNet() : readSystemNet());
}

int64_t lanLobby::clockNanos() const {
    return env.nowNanos ? env.nowNanos()
                        : std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
}

// Mixes clock and port into a seed that is not zero. Port 7777 gives p = 7777054439; should the
// clock hold exactly that value, the xor is 0 and 7777054440 is returned instead. The port is
// widened before multiplying because the product can exceed 32 bits.
int64_t lanLobby::seedFor(int port) const {
    int64_t now = clockNanos();
    int64_t p = int64_t(port) * 1000007;
    int64_t s = now ^ p;
    return s == 0 ? p + 1 : s;
}

// ---- Host flow ----

void lanLobby::beginHostFlowForKind(uint8_t kind) {
    // An unknown kind, or versus on a build where versusOK is false, falls back to duet without an
    // error.
    if (kind > 1 || (kind == kindVersus && !versusOK)) kind = kindDuet;
    st.selectedMatchKind = kind;
    auto addrs = env.localAddrs ? env.localAddrs() : getLocalAddrs();
    // Only an environment's own localAddrs can get here empty; pickLocalAddrs always returns at
    // least one entry.
    if (addrs.empty()) addrs.push_back({"127.0.0.1", "lo"});
    // With a single address there is nothing to choose, so the selection step is skipped.
    if (addrs.size() == 1) return completeHostNetworkSelection(addrs.front().IP);
    st.selectingIP = true;
    st.availableIPs.clear();
    for (const auto& a : addrs) st.availableIPs.push_back(a.IP + " (" + a.Iface + ")");
    st.status = "Select network interface to host on";
}

// A versus match has one fixed arena. guestPoll refuses a versus start with any other level or map
// mode, so these values and its check must change together. The map name and mode are also what
// the broadcaster announces.
void lanLobby::configureVersusHostSelection() {
    st.selectedMatchKind = kindVersus;
    st.selectedLevelID = 200;
    st.selectedMapMode = lanMapModeName(lanMapMode::versus);
    st.selectedMapName = "Mirror Warde";
}

void lanLobby::configureDuetHostOperation(int64_t operation) {
    configureDuetHostSelectionForOperation(st, st.selectedDuetActivity, operation);
}

// Versus has nothing more to choose and opens the room at once. Duet only moves on to the activity
// choice here, and no server exists yet.
void lanLobby::completeHostNetworkSelection(const std::string& ip) {
    st.hostBindIP = ip;
    if (st.selectedMatchKind == kindVersus) {
        configureVersusHostSelection();
        return startHostingOnIP(ip);
    }
    st.selectingDuetActivity = true;
    st.selectedDuetActivity = 0;
    st.selectedDuetDifficulty = normalDifficulty(st.selectedDuetDifficulty);
    st.status = "Choose a RAZU VOZEDAVE activity";
}

// Opens the room in two stages: the server must start, while the LAN announcement may fail. Level,
// map name and mode have to be chosen beforehand, because the announcement carries the last two.
void lanLobby::startHostingOnIP(const std::string& ip) {
    auto server = std::make_shared<mp::Server>(contentHash());
    auto port = server->Start(ip);
    // On failure st.mpServer and st.hosting are left as they were and only the status tells the
    // player why.
    if (!port) {
        server->Close();
        st.status = "Error: " + errText(port.error());
        return;
    }
    st.mpServer = server;
    st.hosting = true, st.connected = false, st.guestSeen = false;
    st.hostBindIP = ip;
    // The join code is shown to the player only, never logged.
    st.status = Sprintf("Hosting on %s:%d — join code %s — waiting for player...", ip, *port, server->JoinCode());
    log::Printf("[MP] Hosting on %s:%d", ip, *port);
    auto b = env.announceNet ? mp::Broadcaster::New("Halcyonwarde", ip, *port, st.selectedMapName, st.selectedMapMode,
                                                     env.announceNet())
                             : mp::Broadcaster::New("Halcyonwarde", ip, *port, st.selectedMapName, st.selectedMapMode);
    // The room stays open without a broadcaster, so the other uses of st.broadcaster test it for
    // null first.
    if (!b) {
        log::Printf("[MP] Discovery broadcast failed: %v (manual connect still works)", b.error());
        return;
    }
    st.broadcaster = std::move(*b);
}

// Ends the room but keeps the player's match and level selections. Hosting again takes a new
// startHostingOnIP.
void lanLobby::rejectHostedReadyRoom(const std::string& reason) {
    if (st.mpServer) {
        (void)st.mpServer->SendImmediate(message(mp::MsgType::Leave, ""));
        // Closed only after the Leave was sent, as guestPoll turns that message into a reason the
        // guest can read; otherwise the guest would just see a lost connection.
        st.mpServer->Close();
        st.mpServer.reset();
    }
    if (st.broadcaster) st.broadcaster->Close();
    st.broadcaster.reset();
    st.hosting = st.connected = false;
    st.status = reason;
}

// Runs on each poll while a guest is connected and no match has been agreed; st.mpServer must be
// set. An empty result means either "no hello yet" or "room rejected"; in the second case
// st.mpServer has been reset, so callers must not use it afterwards.
std::optional<lobbyHandoff> lanLobby::hostPoll() {
    auto m = st.mpServer->Recv().TryPop();
    if (!m) {
        st.status = "Player connected — negotiating profile...";
        return std::nullopt;
    }
    // The first message has to be the hello. Its size is checked before decoding, so an oversized
    // payload is never parsed.
    if (m->Type != mp::MsgType::ClientHello || m->Payload.size() > lobbyHelloMax) {
        rejectHostedReadyRoom("Player did not provide a compatible ready-room profile");
        return std::nullopt;
    }
    auto hello = mp::DecodePayload<mp::ClientHelloPayload>(mp::payloadText(*m));
    if (!hello || hello->ProtocolVersion != protocol || hello->ContentHash != contentHash()) {
        rejectHostedReadyRoom("Player profile handshake rejected");
        return std::nullopt;
    }
    uint8_t k = st.selectedMatchKind > 1 ? kindDuet : st.selectedMatchKind;
    mp::GameStartPayload start;
    std::optional<lobbyProfiles> pair;
    if (k == kindVersus) {
        if (!versusOK) {
            rejectHostedReadyRoom("Versus hosting failed its compatibility check");
            return std::nullopt;
        }
        auto local = mp::LocalVersusLobbyContract();
        // The same local contract serves as the yardstick here and is sent in the start message,
        // which lets the guest run the matching check from its side.
        if (auto r = mp::ValidateVersusLobbyContract(hello->Versus, local); !r) {
            rejectHostedReadyRoom("Player is not VS-ready: " + errText(r.error()));
            return std::nullopt;
        }
        start.Versus = local;
    } else {
        // The guest's profile is checked alone before the pair, so that a bad profile and a clash
        // between two good ones give different messages.
        auto guest = mp::SanitizeDuetProfileSnapshot(hello->Profile);
        if (!guest) {
            rejectHostedReadyRoom("Player profile rejected: " + errText(guest.error()));
            return std::nullopt;
        }
        auto own = env.profileForSeat ? env.profileForSeat(0)
                                      : Result<mp::ProfileSnapshot>(Fail(Error("no DUET profile source")));
        if (!own) {
            rejectHostedReadyRoom("Host profile unavailable: " + errText(own.error()));
            return std::nullopt;
        }
        // Order matters: index 0 is the host's seat and index 1 the guest's, matching
        // profileForSeat and the localSeat values in the hand-offs.
        auto p = mp::SanitizeDuetProfilePair({*own, *guest});
        if (!p) {
            rejectHostedReadyRoom("DUET pair rejected: " + errText(p.error()) + " — choose different Command Suites");
            return std::nullopt;
        }
        pair = *p;
    }
    // Stops poll from entering the hosting branch again. The rejections further down undo it
    // through rejectHostedReadyRoom.
    st.connected = true;
    st.status = "Player connected! Starting game...";
    if (st.broadcaster) st.broadcaster->Close();
    st.broadcaster.reset();
    // One seed for either kind of match: the clock mixed with the port.
    const int64_t seed = seedFor(st.mpServer->Port());
    int64_t d = 0;
    if (k == kindVersus) {
        configureVersusHostSelection();
    } else {
        configureDuetHostOperation(st.selectedLevelID);
        st.selectedDuetDifficulty = normalDifficulty(st.selectedDuetDifficulty);
        d = st.selectedDuetDifficulty;
        // Level 3 needs a pair able to form a Link. The host may adjust the pair here, and the
        // adjusted one is what both ends receive; guestPoll only checks and refuses.
        if (st.selectedLevelID == 3) {
            auto fixed = mp::EnsureDuetLinkCompatiblePair(*pair);
            if (!fixed) {
                rejectHostedReadyRoom("Crossfade loadouts rejected: " + errText(fixed.error()));
                return std::nullopt;
            }
            pair = fixed->first;
            if (fixed->second) st.status = "Crossfade Link kits prepared — starting game...";
        }
    }
    start.ProtocolVersion = protocol;
    start.ContentHash = contentHash();
    start.Seed = seed;
    start.LevelID = st.selectedLevelID;
    start.HostID = 0;
    start.MatchKind = k;
    start.MapMode = st.selectedMapMode;
    start.Difficulty = uint8_t(d);
    if (pair) start.Profiles = *pair;
    auto bytes = mp::EncodePayload(start);
    if (!bytes) {
        rejectHostedReadyRoom("Player profile handshake rejected");
        return std::nullopt;
    }
    // Has to be queued before the hand-off, while st.mpServer is still held by the lobby.
    st.mpServer->Send(message(mp::MsgType::GameStart, *bytes));
    // Copied out first because handoff clears st. Read afterwards, both would be back at their
    // defaults.
    std::string mapMode = st.selectedMapMode;
    int64_t level = st.selectedLevelID;
    auto h = handoff(true);
    h.seed = seed, h.localSeat = 0, h.matchKind = k, h.mapMode = mapMode, h.profiles = pair, h.level = level;
    h.mode = k == kindVersus ? 16 : 7;
    // The wire carries duet difficulty as 1 to 4 and the hand-off as 0 to 3, so 2 becomes 1.
    // guestPoll makes the same conversion, and both must stay in step.
    h.difficulty = k == kindVersus ? 0 : d - 1;
    return h;
}

// ---- Join flow ----

void lanLobby::beginJoinDiscovery() {
    // Every field of an earlier attempt is reset, so an old address or join code cannot slip into
    // the new one.
    st.hosting = false, st.joining = true, st.inputFocus = false;
    st.addrInput.clear(), st.joinCodeInput.clear(), st.joinAddr.clear();
    st.joinMatchKind = 0, st.enteringJoinCode = false;
    st.status = "Searching for hosts on LAN...";
    if (st.discoverer) st.discoverer->Close();
    auto d = env.discoverNet ? mp::Discoverer::New(env.discoverNet()) : mp::Discoverer::New();
    if (!d) {
        log::Printf("[MP] Discovery listener failed: %v (manual entry only)", d.error());
        // Without a listener the flow goes on with a typed address instead of ending; st.joining
        // stays true.
        st.inputFocus = true;
        st.status = "Enter host address (IP:port)";
        return;
    }
    st.discoverer = std::move(*d);
}

uint16_t lanLobby::discoveryPort() const { return st.discoverer ? st.discoverer->BoundPort() : 0; }
std::string lanLobby::joinCode() const { return st.mpServer ? st.mpServer->JoinCode() : std::string(); }
int lanLobby::serverPort() const { return st.mpServer ? st.mpServer->Port() : 0; }

std::vector<mp::DiscoveredHost> lanLobby::hosts() const {
    std::vector<mp::DiscoveredHost> h;
    if (st.discoverer) h = st.discoverer->Hosts();
    // Sorting by address keeps rows from jumping about between calls. The cut comes after it, so
    // the hosts dropped are those last in that order.
    std::ranges::stable_sort(h, {}, &mp::DiscoveredHost::Addr);
    if (h.size() > lobbyHostsMax) h.resize(lobbyHostsMax);
    return h;
}

void lanLobby::openAddressEntry() {
    st.inputFocus = true, st.enteringJoinCode = false;
    st.joinAddr.clear(), st.addrInput.clear();
    // A typed address says nothing about the kind of match. Zero stands for duet, which makes
    // pollDial include a profile in the hello.
    st.joinMatchKind = 0;
    st.status = "Enter host address (IP:port)";
}

// h must not refer to storage owned by the discoverer, since h.Addr is read after that is
// destroyed. hosts() returns copies, which meet this.
void lanLobby::pickDiscoveredHost(const mp::DiscoveredHost& h) {
    if (lanMapModeOf(h.MapMode) == lanMapMode::versus && !versusOK) {
        st.status = "Versus is unavailable because the multiplayer compatibility check failed";
        return;
    }
    if (st.discoverer) st.discoverer->Close();
    st.discoverer.reset();
    st.joinAddr = h.Addr;
    st.joinMatchKind = lanMapModeOf(h.MapMode) == lanMapMode::versus ? kindVersus : kindDuet;
    st.joinCodeInput.clear();
    st.enteringJoinCode = st.inputFocus = true;
    st.status = "Enter the host's 6-digit join code";
}

// Judges whichever step is showing: the address step needs some text, the code step an address and
// six characters. Whether those are digits is not tested.
bool lanLobby::entryComplete() const {
    if (st.enteringJoinCode) return !st.joinAddr.empty() && st.joinCodeInput.size() == 6;
    return !st.addrInput.empty();
}

// Serves both entry steps. The first submit stores the address and asks for the code; the second
// starts the dial.
void lanLobby::submitJoinInput() {
    if (!entryComplete()) return;
    if (!st.enteringJoinCode) {
        st.joinAddr = st.addrInput;
        st.joinMatchKind = 0;
        st.joinCodeInput.clear();
        st.enteringJoinCode = true;
        st.status = "Enter the host's 6-digit join code";
        return;
    }
    st.inputFocus = false;
    startJoining(st.joinAddr, st.joinCodeInput);
}

void lanLobby::startJoining(const std::string& address, const std::string& code) {
    if (st.discoverer) st.discoverer->Close();
    st.discoverer.reset();
    // An older attempt is set aside first, so its outcome can no longer change the status or
    // supply the client.
    retireDial();
    dial = std::make_unique<dialJob>();
    dial->client = std::make_shared<mp::Client>(contentHash());
    dial->address = address;
    dial->deadline = std::chrono::steady_clock::now() + env.dialLimit;
    st.dialing = true;
    st.status = "Connecting to " + address + "...";
    // The worker keeps this raw pointer. It stays valid because moving the unique_ptr into
    // retired, or out of dial, does not move the job itself.
    dialJob* j = dial.get();
    // The code is captured by value: submitJoinInput passes a reference to st.joinCodeInput, which
    // the game loop may clear while the worker is still connecting.
    j->worker = std::jthread([j, code] {
        auto r = j->client->ConnectWithJoinCode(j->address, code);
        if (!r) j->failure = r.error();
        // Must be the worker's last step, because a reader that sees true goes on to read failure
        // and join the thread.
        j->done.store(true, std::memory_order_release);
    });
}

// A dial given up on keeps running until its connect returns; then it is
// closed and joined.
void lanLobby::retireDial() {
    if (dial) retired.push_back(std::move(dial));
    st.dialing = false;
}

void lanLobby::pollDial() {
    // Sweeps retired dials that have finished. Even one that connected after all is closed, as its
    // attempt was already given up.
    std::erase_if(retired, [](auto& r) {
        if (!r->done.load(std::memory_order_acquire)) return false;
        r->worker.join();
        r->client->Close();
        return true;
    });
    if (!dial) return;
    if (!dial->done.load(std::memory_order_acquire)) {
        // Neither branch blocks the game loop: before the deadline it simply looks again on the
        // next poll, and after it the job is retired with its connect still running.
        if (std::chrono::steady_clock::now() < dial->deadline) return;
        retireDial();
        st.status = "Connection failed: timed out";
        st.joining = false;
        return;
    }
    dial->worker.join();
    // Emptying dial makes sure this result is handled once. The local job dies on return, and the
    // client lives on only if st.mpClient takes it.
    auto job = std::move(dial);
    st.dialing = false;
    if (job->failure) {
        job->client->Close();
        st.status = "Connection failed: " + errText(*job->failure);
        st.joining = false;
        return;
    }
    mp::ClientHelloPayload hello;
    hello.ProtocolVersion = protocol;
    hello.ContentHash = contentHash();
    // The profile is left out only when the chosen host announced versus. For a typed address the
    // kind is unknown, so the hello carries a profile and, if versusOK, the versus contract too,
    // and can suit either kind of host.
    if (st.joinMatchKind != kindVersus) {
        auto p = env.profileForSeat ? env.profileForSeat(1)
                                    : Result<mp::ProfileSnapshot>(Fail(Error("no DUET profile source")));
        if (!p) {
            job->client->Close();
            st.status = "Profile unavailable: " + errText(p.error());
            st.joining = false;
            return;
        }
        hello.Profile = *p;
    }
    if (versusOK) hello.Versus = mp::LocalVersusLobbyContract();
    auto bytes = mp::EncodePayload(hello);
    // The host applies the same limit and would close its room over a larger hello, so the guest
    // stops here with a clearer reason.
    if (!bytes || bytes->size() > lobbyHelloMax) {
        job->client->Close();
        st.status = "Profile is too large for multiplayer";
        st.joining = false;
        return;
    }
    job->client->Send(message(mp::MsgType::ClientHello, *bytes));
    st.mpClient = job->client;
    st.status = "Connected to " + job->address + " — waiting for game start...";
}

// Needs st.mpClient. Takes at most one message per poll, ignores types other than Leave and
// GameStart, and checks the host's start for itself before accepting it.
std::optional<lobbyHandoff> lanLobby::guestPoll() {
    auto fail = [&](std::string why) {
        st.mpClient->Close();
        st.mpClient.reset();
        st.joining = st.connected = false;
        st.status = std::move(why);
        return std::nullopt;
    };
    // Read before the connection is tested, so a Leave that arrived just ahead of the close still
    // gives its own message.
    auto m = st.mpClient->Recv().TryPop();
    if (!m) {
        // A link that dropped with nothing left to read says so, rather than
        // waiting for a game start that cannot come.
        if (!st.mpClient->Connected()) return fail("Lost the connection to the host");
        return std::nullopt;
    }
    if (m->Type == mp::MsgType::Leave) return fail("Host closed the ready room — confirm distinct Command Suites and retry");
    if (m->Type != mp::MsgType::GameStart) return std::nullopt;
    auto g = mp::DecodePayload<mp::GameStartPayload>(mp::payloadText(*m));
    if (!g) {
        st.status = "Error: " + errText(g.error());
        return std::nullopt;
    }
    if (g->ProtocolVersion != protocol) {
        return fail(Sprintf("Incompatible host (protocol %d; need %d)", int64_t(g->ProtocolVersion), int64_t(protocol)));
    }
    if (g->ContentHash != contentHash()) return fail("Incompatible host content");
    if (g->HostID != 0) return fail("Invalid host seat assignment");
    if (g->MatchKind > 1) return fail("Host selected an unknown match kind");
    std::optional<lobbyProfiles> pair;
    if (g->MatchKind == kindVersus) {
        // hostPoll leaves difficulty at 0 for versus, so any other value means the two ends
        // disagree about the contract.
        if (g->Difficulty != 0) return fail("Host VS contract carried a DUET difficulty");
        if (!versusOK) return fail("Host selected Versus, but this build is not deterministic");
        if (g->LevelID != 200 || lanMapModeOf(g->MapMode) != lanMapMode::versus)
            return fail("Host advertised an invalid VS arena");
        if (auto r = mp::ValidateVersusLobbyContract(g->Versus, mp::LocalVersusLobbyContract()); !r) {
            return fail("Host VS contract rejected: " + errText(r.error()));
        }
    } else {
        auto d = mp::ResolveDuetDifficulty(g->Difficulty);
        if (!d) return fail("Host DUET difficulty rejected: " + errText(d.error()));
        // The resolved value replaces the received one, and the hand-off below is built from it.
        g->Difficulty = *d;
        auto p = mp::SanitizeDuetProfilePair(g->Profiles);
        if (!p) return fail("Host DUET profiles rejected: " + errText(p.error()));
        if (g->LevelID == 3 && !mp::DuetProfilesHaveEquippedLink(*p)) {
            return fail("Host Crossfade loadouts cannot form a Link");
        }
        pair = *p;
    }
    st.gameSeed = g->Seed, st.gameLevelID = g->LevelID, st.gameMapMode = g->MapMode;
    st.gameMatchKind = g->MatchKind, st.gameDuetDifficulty = g->Difficulty;
    st.connected = true;
    st.status = "Connected! Starting game...";
    // The hand-off is filled from g and pair, not from st, which this call has just cleared.
    auto h = handoff(false);
    h.seed = g->Seed, h.localSeat = 1, h.matchKind = g->MatchKind, h.mapMode = g->MapMode, h.profiles = pair;
    h.level = g->LevelID;
    h.mode = g->MatchKind == kindVersus ? 16 : 7;
    h.difficulty = g->MatchKind == kindVersus ? 0 : int64_t(normalDifficulty(g->Difficulty)) - 1;
    return h;
}

// Meant to be called repeatedly from the game loop. It yields a hand-off once, when a match is
// agreed; st is cleared by then, so later calls find no room or client to poll.
std::optional<lobbyHandoff> lanLobby::poll() {
    // Comes first so that a dial finished since the last call can set st.mpClient and be looked at
    // by guestPoll in the same pass.
    pollDial();
    if (st.hosting && st.mpServer && !st.connected) {
        // One reading: a guest admitted between two looks must not read as one that left.
        const auto seat = st.mpServer->Seat();
        if (seat.connected) {
            st.guestSeen = true;
            if (auto h = hostPoll()) return h;
        } else if (st.guestSeen && !seat.everConnected) {
            // A joiner the host dropped before its hello (a bad frame, silence)
            // took nothing: the room waits on the same port and code.
            st.guestSeen = false;
            // Rebuilt in full because hostPoll had replaced the waiting text while the guest was
            // connected.
            st.status = Sprintf("Hosting on %s:%d — join code %s — waiting for player...", st.hostBindIP,
                                st.mpServer->Port(), st.mpServer->JoinCode());
        } else if (st.guestSeen || seat.everConnected) {
            // The guest left before the game started. The server now lets only
            // the gone guest's ticket back in, so the old room could never be
            // joined again: host afresh, with a new code.
            st.mpServer->Close();
            st.mpServer.reset();
            if (st.broadcaster) st.broadcaster->Close();
            st.broadcaster.reset();
            // Cleared before the restart: if startHostingOnIP fails, the lobby is left not hosting
            // and the error it wrote is not overwritten below.
            st.hosting = false;
            startHostingOnIP(st.hostBindIP);
            // The old code and port are gone: the player must hand on the new ones.
            if (st.hosting && st.mpServer)
                st.status = Sprintf("Guest left — hosting again on %s:%d with a NEW join code %s — waiting for player...",
                                    st.hostBindIP, st.mpServer->Port(), st.mpServer->JoinCode());
        }
    }
    if (st.joining && st.mpClient) return guestPoll();
    return std::nullopt;
}

// ---- Hand-off and clean-up ----

lobbyHandoff lanLobby::handoff(bool isHost) {
    // Discovery ends for both roles, and any connection belonging to the other role is closed. The
    // chosen one stays open for the game.
    if (st.broadcaster) st.broadcaster->Close();
    if (st.discoverer) st.discoverer->Close();
    lobbyHandoff h;
    h.isHost = isHost;
    if (isHost) {
        if (st.mpClient) st.mpClient->Close();
        h.conn = st.mpServer;
    } else {
        if (st.mpServer) st.mpServer->Close();
        h.conn = st.mpClient;
    }
    // Must follow the assignment to h.conn, which takes its share of the connection before st
    // gives up its own.
    clearRecord();
    return h;
}

void lanLobby::clearRecord() {
    // The dial lives outside st, so resetting st alone would leave it running and able to report
    // into the fresh state.
    retireDial();
    st = multiplayerState{};
}

// Unlike clearRecord, this closes the connections itself and carries some fields over: the
// player's duet choices and the seed, level, map mode and difficulty of the last game.
void lanLobby::cancelMultiplayer() {
    if (st.broadcaster) st.broadcaster->Close();
    if (st.discoverer) st.discoverer->Close();
    if (st.mpServer) st.mpServer->Close();
    if (st.mpClient) st.mpClient->Close();
    retireDial();
    multiplayerState kept;
    kept.duetSuiteSeat = st.duetSuiteSeat, kept.selectedDuetDifficulty = st.selectedDuetDifficulty;
    kept.selectedReplayOp = st.selectedReplayOp, kept.localDuetSuite = st.localDuetSuite;
    kept.duetTowerCycle = st.duetTowerCycle, kept.duetARIACycle = st.duetARIACycle;
    kept.gameSeed = st.gameSeed, kept.gameLevelID = st.gameLevelID, kept.gameMapMode = st.gameMapMode;
    kept.gameDuetDifficulty = st.gameDuetDifficulty;
    st = std::move(kept);
}

// Clears only the entry fields and the search. A dial in progress or an open client is untouched;
// cancelMultiplayer is what ends those.
void lanLobby::leaveJoinFlow() {
    st.joining = st.inputFocus = st.enteringJoinCode = false;
    st.addrInput.clear(), st.joinCodeInput.clear(), st.joinAddr.clear();
    st.joinMatchKind = 0;
    st.status.clear();
    if (st.discoverer) st.discoverer->Close();
    st.discoverer.reset();
}

void lanLobby::resetStaleMultiplayerState() {
    if (st.connected && !st.mpServer && !st.mpClient) return clearRecord();
    // The hosting test matters: an open room waiting for its first guest is also not connected,
    // and must not be swept away.
    if (st.mpServer && !st.mpServer->Connected() && !st.hosting) {
        st.mpServer->Close();
        return clearRecord();
    }
    // The same guard for the guest: while joining, a dropped link is left to guestPoll, which
    // reports it to the player.
    if (st.mpClient && !st.mpClient->Connected() && !st.joining) {
        st.mpClient->Close();
        return clearRecord();
    }
}

}  // namespace hw::stageselect
