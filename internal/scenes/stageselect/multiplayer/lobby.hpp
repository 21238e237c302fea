#pragma once

// The MULTIPLAYER tab's LAN lobby: hosting and joining over the LAN session,
// the client hello and game start hand-shake, and the hand-off of the one
// kept connection to the gameplay scene. Network work runs in the
// transport's tasks and on a dial worker; the game loop only polls.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/multiplayer/discovery.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/save/records.hpp"

namespace hw::multiplayer {
class Server;
class Client;
class Conn;
}  // namespace hw::multiplayer

namespace hw::stageselect {

inline constexpr size_t lobbyHelloMax = 65536;
// The most hosts the list keeps and shows; addresses typed are capped too,
// so that held keys cannot grow the field without bound.
inline constexpr size_t lobbyHostsMax = 16;
inline constexpr size_t lobbyAddrMax = 64;

// The map modes a host announces that the lobby tells apart; any other
// announcement, or none, reads as other.
enum class lanMapMode : uint8_t { other, campaign, versus };
lanMapMode lanMapModeOf(std::string_view announced);
// The announced name of a mode; empty for other.
std::string_view lanMapModeName(lanMapMode m);

struct localAddr {
    std::string IP, Iface;
};

// The system's network interfaces as the host's address choice reads them:
// each with its name (on Windows the adapter's friendly name), whether it
// is up and whether it is a loopback interface, and its IPv4 addresses.
struct systemInterface {
    std::string name;
    bool up = false, loopback = false;
    std::vector<uint32_t> addrs;
};
struct systemNetView {
    std::vector<systemInterface> interfaces;
    std::optional<uint32_t> sendFrom;  // the address the system would send from
};
systemNetView readSystemNet();
// The addresses offered for hosting, by the first rule that yields any: the
// addresses of the interfaces up and not loopback; every address ("auto");
// the address the system sends from ("default"); 127.0.0.1 ("lo"). Loopback
// addresses are never offered.
std::vector<localAddr> pickLocalAddrs(const systemNetView& net);

using lobbyProfiles = std::array<multiplayer::ProfileSnapshot, 2>;

// Optional on the hub's LevelSetter: the gameplay scene takes the kept
// connection of a finished hand-shake.
class multiplayerMatchSetter {
public:
    virtual ~multiplayerMatchSetter() = default;
    virtual void SetMultiplayerConn(std::shared_ptr<multiplayer::Conn> c, bool isHost, int64_t seed,
                                    uint8_t localSeat) = 0;
    virtual void SetMultiplayerMatchKind(uint8_t kind) = 0;
    virtual void SetMultiplayerMapMode(const std::string& mode) = 0;
};
// Optional on the hub's LevelSetter: a versus match against the built-in
// bot on this machine, set up after the connection (none) is given.
class versusBotMatchSetter {
public:
    virtual ~versusBotMatchSetter() = default;
    virtual Result<void> SetVersusBotMatch(uint8_t difficulty, int64_t seed) = 0;
    // The bot's link joins after the set-up returned: none while it joins,
    // then whether it did.
    virtual std::optional<Result<void>> VersusBotLinkResult() { return Result<void>(Ok()); }
};
// Optional on the hub's save manager: the versus career the review shows.
class versusCareerProgressSource {
public:
    virtual ~versusCareerProgressSource() = default;
    virtual save::VersusCareerProgress GetVersusCareerProgress() = 0;
};
class multiplayerProfileSetter {
public:
    virtual ~multiplayerProfileSetter() = default;
    virtual void SetMultiplayerProfiles(const lobbyProfiles& p) = 0;
};

// What the lobby needs of its surroundings; tests keep it on loopback.
struct lobbyEnv {
    std::string contentHash;  // empty: this build's
    std::function<std::vector<localAddr>()> localAddrs;  // empty: the system's
    std::function<systemNetView()> systemNet;             // empty: the system's
    // Where announcing and discovery bind and send; empty: the production ones.
    std::function<multiplayer::DiscoveryNet()> announceNet, discoverNet;
    // The DUET snapshot of a seat; without it DUET cannot start.
    std::function<Result<multiplayer::ProfileSnapshot>(uint8_t seat)> profileForSeat;
    std::function<int64_t()> nowNanos;  // empty: the system clock
    std::chrono::milliseconds dialLimit{8000};
};

// A lobby kept to this machine: it hosts on 127.0.0.1, and announces and
// looks for hosts on 127.0.0.1's discovery port only, so nothing it sends
// leaves the machine (two executables on one machine, as the journeys run).
// With another loopback address as `own` the lobby hosts and listens there
// but still sends to 127.0.0.1's discovery port: a guest there finds a host
// that holds 127.0.0.1's port, which its own socket could not share.
// `discoveryPort` moves the port it announces to and listens on, so games
// kept apart (a test's games beside another's) never hear each other.
lobbyEnv LoopbackLobbyEnvironment(const std::string& own = "127.0.0.1",
                                  uint16_t discoveryPort = multiplayer::DiscoveryPort);
// The discovery port a test names; empty names the usual one.
Result<uint16_t> ParseDiscoveryPort(std::string_view text);

// The lobby's record; its zero value is the landing step with nothing open.
struct multiplayerState {
    std::string addrInput, joinCodeInput, joinAddr;
    uint8_t joinMatchKind = 0;
    bool enteringJoinCode = false;
    std::string status;
    bool hosting = false, joining = false, inputFocus = false, connected = false;
    bool reviewingVersus = false, selectingVersusTraining = false;
    bool versusTrainingJoining = false;  // the bot's link joins before the match starts
    uint8_t selectedVersusBot = 0;
    int versusReviewFocus = 0, versusTrainingFocus = 0;
    bool selectingIP = false;
    std::vector<std::string> availableIPs;
    std::string hostBindIP;
    bool selectingDuetActivity = false, selectingDuetSuite = false;
    uint8_t duetSuiteSeat = 0, selectedDuetActivity = 0, selectedDuetDifficulty = 0;
    int64_t selectedReplayOp = 0;
    std::string localDuetSuite;
    std::array<int, 5> duetTowerCycle{}, duetARIACycle{};
    int64_t selectedLevelID = 0;
    std::string selectedMapMode, selectedMapName;
    uint8_t selectedMatchKind = 0;
    std::shared_ptr<multiplayer::Broadcaster> broadcaster;
    std::shared_ptr<multiplayer::Discoverer> discoverer;
    std::shared_ptr<multiplayer::Server> mpServer;
    std::shared_ptr<multiplayer::Client> mpClient;
    int64_t gameSeed = 0;
    int64_t gameLevelID = 0;
    std::string gameMapMode;
    uint8_t gameMatchKind = 0, gameDuetDifficulty = 0;
    // A dial runs on its worker; the host saw its guest connect.
    bool dialing = false, guestSeen = false;
};

// A finished hand-shake, as the gameplay scene is to be set up.
struct lobbyHandoff {
    std::shared_ptr<multiplayer::Conn> conn;
    bool isHost = false;
    int64_t seed = 0;
    uint8_t localSeat = 0, matchKind = 0;
    std::string mapMode;
    std::optional<lobbyProfiles> profiles;
    int64_t level = 0, mode = 0, difficulty = 0;
};

class lanLobby {
public:
    explicit lanLobby(lobbyEnv env = {});
    ~lanLobby();
    lanLobby(const lanLobby&) = delete;
    lanLobby& operator=(const lanLobby&) = delete;

    multiplayerState st;
    bool versusAvailable() const { return versusOK; }

    // Host flow.
    void beginHostFlowForKind(uint8_t kind);
    void completeHostNetworkSelection(const std::string& ip);
    void startHostingOnIP(const std::string& ip);
    void configureVersusHostSelection();
    void configureDuetHostOperation(int64_t operation);
    void rejectHostedReadyRoom(const std::string& reason);
    // Join flow.
    void beginJoinDiscovery();
    void openAddressEntry();
    void pickDiscoveredHost(const multiplayer::DiscoveredHost& h);
    bool entryComplete() const;
    void submitJoinInput();
    void startJoining(const std::string& address, const std::string& code);
    // The discovered hosts, sorted by address and capped, stable between frames.
    std::vector<multiplayer::DiscoveredHost> hosts() const;
    uint16_t discoveryPort() const;
    std::string joinCode() const;
    int serverPort() const;
    // Nanoseconds since the Unix epoch, from the injected clock when given.
    int64_t clockNanos() const;

    // Once per tick, whatever the hub shows: the host's and the guest's
    // polls and the dial worker. Returns a finished hand-shake.
    std::optional<lobbyHandoff> poll();
    void cancelMultiplayer();
    // The keypad's CANCEL: out of the join flow only, the lobby's other
    // choices (a training bot, the network, the match kind) kept.
    void leaveJoinFlow();
    void resetStaleMultiplayerState();

    std::vector<localAddr> getLocalAddrs() const;

private:
    std::optional<lobbyHandoff> hostPoll();
    std::optional<lobbyHandoff> guestPoll();
    void pollDial();
    void retireDial();
    lobbyHandoff handoff(bool isHost);
    void clearRecord();
    int64_t seedFor(int port) const;
    const std::string& contentHash();

    lobbyEnv env;
    std::string hash;
    bool versusOK = true;
    struct dialJob;
    std::unique_ptr<dialJob> dial;
    std::vector<std::unique_ptr<dialJob>> retired;
};

}  // namespace hw::stageselect
