// A live pair's recovery across Node's ws relay (tests/e2e/lan/relay.mjs):
// our host and guest scenes over the real LAN session on 127.0.0.1, the
// relay cutting the first link after a fixed number of host messages. The
// guest redials, the full sync of both arenas and the director goes over,
// and both sides play on with the guest's arenas rebuilt as the host's.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <tuple>
#include <string>
#include <thread>
#include <unistd.h>

#include "internal/core/log.hpp"
#include "internal/data/towers.hpp"
#include "internal/multiplayer/client.hpp"
#include "internal/multiplayer/lobby.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/multiplayer/server.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/host/neutral.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/versus/live/director.hpp"

namespace hw::gameplay {
namespace {

using namespace std::chrono_literals;
namespace mp = hw::multiplayer;

// The shell's exit status is zero only when both tools answer, as && stops at the first failure.
// The output is discarded, so the status alone decides.
bool haveNode() { return std::system("node --version >/dev/null 2>&1 && npm --version >/dev/null 2>&1") == 0; }

// Stands in for both the save manager and the reader of unlocked towers. GetUnlockedTowersInto
// replaces whatever the caller's list held, leaving the pulse tower the test places.
class pulseProfile final : public neutralSaveManager, public unlockedTowerReader {
public:
    void GetUnlockedTowersInto(std::vector<std::string>& out) override { out = {"pulse"}; }
    bool HasSeenFlyingEnemies() override { return true; }
};

// Takes over the process-wide log output for its own lifetime and gives it back as null. The mutex
// covers both fields, so a line logged on another thread cannot race with seen() or text().
struct logCount : log::Writer {
    std::mutex mu;
    int installs = 0;
    std::vector<std::string> recent;  // the link's lines, for a failure's message
    logCount() { log::SetOutput(this); }
    ~logCount() override { log::SetOutput(nullptr); }
    Result<size_t> Write(std::string_view line) override {
        std::lock_guard lock(mu);
        // The match is a bool added as 0 or 1. The text has to stay equal to the client's log
        // line: if that were reworded, the count would stay 0 and the play loop would run out its
        // 60 seconds.
        installs += line.find("[MP Client] dual VS full sync installed") != std::string_view::npos;
        // Keeps the first 200 matching lines and drops later ones; the install count above has no
        // such limit.
        if ((line.find("[MP") != std::string_view::npos || line.find("[VS") != std::string_view::npos) && recent.size() < 200)
            recent.emplace_back(line);
        return line.size();
    }
    std::string text() {
        std::lock_guard lock(mu);
        std::string out;
        for (const std::string& l : recent) out += l;
        return out;
    }
    int seen() {
        std::lock_guard lock(mu);
        return installs;
    }
};

// The match settings go in before OnEnter, which starts the encounter from them. 77, 1, "versus"
// and 200 repeat the seed, match kind, map mode and level of the test's GameStart. The profile is
// passed by address, so it has to outlive the scene's use of it.
void enter(Scene& s, pulseProfile& p, mp::Conn* c, bool host, uint8_t seat) {
    setWorkerCount(SceneDoor::world(s), 1);
    s.SetSaveManager(&p);
    s.SetMultiplayerConn(c, host, 77, seat);
    s.SetMultiplayerMatchKind(1);
    s.SetMultiplayerMapMode("versus");
    s.SetMode(ModeVersus);
    s.SetLevel(200);
    s.OnEnter();
}

// Needs a live pair, since the opponent is dereferenced unchecked. With a root whose arenaID is 1,
// asking for 1 gives the root and asking for 0 gives its opponent, so the same id names the same
// battlefield on host and guest.
Scene& arenaOf(Scene& root, uint8_t a) {
    return SceneDoor::versus(root).arenaID() == a ? root : *versusRoom(root).part().production->opponent;
}

// Sorting makes two arenas comparable whatever order their towers are stored in. Position is not
// part of the tuple.
std::vector<std::tuple<uint32_t, std::string, int64_t>> towersOf(Scene& s) {
    std::vector<std::tuple<uint32_t, std::string, int64_t>> out;
    for (const Tower* t : SceneDoor::world(s).towers) out.emplace_back(t->ID, t->Def->ID, t->OwnerID);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(versusRelay, ACutLinkRebuildsBothGuestArenasThroughTheRelay) {
    if (!haveNode()) GTEST_SKIP() << "node or npm missing";
    // The process id keeps test processes running side by side from sharing a capture file.
    const auto capture = std::filesystem::temp_directory_path() / ("hw_vs_relay_" + std::to_string(::getpid()) + ".jsonl");
    std::filesystem::remove(capture);
    headlessEncounter h, g;  // loads the content the session's checks read
    mp::Server server("hash");
    auto hostPort = server.Start("127.0.0.1");
    ASSERT_TRUE(hostPort.has_value());
    // The relay's standard output is read through this pipe. The 90 second timeout also bounds the
    // final read to end of file.
    FILE* relay = ::popen(("timeout 90 bash " HW_LAN_E2E "/run.sh relay " + std::to_string(*hostPort) + " 30 " +
                           capture.string())
                              .c_str(),
                          "r");
    ASSERT_NE(relay, nullptr);
    char line[256];
    int relayPort = 0;
    // Blocks until the relay prints its first line. "port 40123" gives 40123; a line of another
    // form leaves 0, which the assertion rejects.
    if (std::fgets(line, sizeof line, relay) != nullptr) std::sscanf(line, "port %d", &relayPort);
    ASSERT_GT(relayPort, 0) << line;
    mp::Client client("hash");
    // The client dials the relay's port with the server's join code, so the link passes through
    // the process that cuts it.
    ASSERT_TRUE(client.ConnectWithJoinCode("127.0.0.1:" + std::to_string(relayPort), server.JoinCode()).has_value());
    for (auto until = std::chrono::steady_clock::now() + 10s; !server.Connected() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(server.Connected());
    // The lobby's handshake binds the session to a versus match before play.
    const std::string hello = R"({"protocol":8,"content":"hash","profile":{"towers":null,"aria":[0,0,0,0]}})";
    client.Send(mp::Message{mp::MsgType::ClientHello, 1, {hello.begin(), hello.end()}});
    mp::GameStartPayload start;
    start.ProtocolVersion = uint32_t(mp::ProtocolVersion);
    start.ContentHash = "hash";
    start.Seed = 77, start.LevelID = 200, start.MatchKind = 1, start.MapMode = "versus";
    start.Versus = mp::LocalVersusLobbyContract();
    auto startBytes = mp::EncodePayload(start);
    ASSERT_TRUE(startBytes);
    // Takes one message off the server's queue, whatever its type, so GameStart normally follows
    // the hello's arrival.
    for (auto until = std::chrono::steady_clock::now() + 10s;
         !server.Recv().TryPop() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(1ms);
    server.Send(mp::Message{mp::MsgType::GameStart, 0, {startBytes->begin(), startBytes->end()}});
    bool started = false;
    for (auto until = std::chrono::steady_clock::now() + 10s; !started && std::chrono::steady_clock::now() < until;) {
        if (auto m = client.Recv().TryPop()) started = m->Type == mp::MsgType::GameStart;
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(started);

    logCount logs;
    {
        // The profiles live in this inner block, so both scenes must exit before it ends.
        pulseProfile hp, gp;
        enter(h.scene, hp, &server, true, 0);
        enter(g.scene, gp, &client, false, 1);
        ASSERT_TRUE(SceneDoor::versus(h.scene).paired());
        ASSERT_TRUE(SceneDoor::versus(g.scene).paired());
        // A tower in each of the host's arenas, owned by the arena's seat.
        for (uint8_t a = 0; a < 2; ++a) {
            // Only the host's arenas get a tower here; the guest can match them only through what
            // the host sends.
            Scene& s = arenaOf(h.scene, a);
            Tower* placed = nullptr;
            // Tries points 40 apart, row by row: (340, 120), (380, 120) and on to (1820, 960). A
            // null from placeTowerCore lets the search go on.
            for (double y = 120; y < 1000 && placed == nullptr; y += 40)
                for (double x = 340; x < 1860 && placed == nullptr; x += 40)
                    if (canPlaceTowerForPlayer(SceneDoor::world(s), a, x, y))
                        placed = placeTowerCore(s, data::GetTower("pulse"), 0, x, y);
            ASSERT_NE(placed, nullptr);
            placed->OwnerID = a;
        }
        // cut latches once either side reports a pending recovery. A pass with pending true sets
        // cut but not recovered; a later one with both sides clear and an install logged ends the
        // loop.
        bool cut = false, recovered = false;
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (!recovered && std::chrono::steady_clock::now() < until) {
            ASSERT_TRUE(h.scene.Update());
            ASSERT_TRUE(g.scene.Update());
            const bool pending = multiplayerRecoveryPending(h.scene) || multiplayerRecoveryPending(g.scene);
            cut = cut || pending;
            recovered = cut && !pending && logs.seen() > 0;
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(cut) << "the relay cut the first link";
        const netSession& hs = *SceneDoor::modes(h.scene).mp.session;
        const netSession& gs = *SceneDoor::modes(g.scene).mp.session;
        ASSERT_TRUE(recovered) << "host pauses " << hs.pauses << " full syncs sent " << hs.fullSyncsSent << " guest installed "
                               << gs.fullSyncsInstalled << " server " << server.Connected() << " client "
                               << client.Connected() << " host pending " << multiplayerRecoveryPending(h.scene)
                               << " guest pending " << multiplayerRecoveryPending(g.scene) << "\n"
                               << logs.text();
        // One install carries both arenas, so a second would mean the guest had to be synced
        // again.
        EXPECT_EQ(logs.seen(), 1);
        for (uint8_t a = 0; a < 2; ++a) {
            SCOPED_TRACE(int(a));
            EXPECT_EQ(towersOf(arenaOf(g.scene, a)), towersOf(arenaOf(h.scene, a)));
            // Two empty lists would also compare equal, so the size shows that the tower really
            // arrived.
            EXPECT_EQ(towersOf(arenaOf(g.scene, a)).size(), 1u);
        }
        EXPECT_EQ(versusDirectorOf(g.scene)->Revision, versusDirectorOf(h.scene)->Revision);
        g.scene.OnExit();
        h.scene.OnExit();
    }
    client.Close();
    std::string relayOut;
    while (std::fgets(line, sizeof line, relay) != nullptr) relayOut += line;
    ::pclose(relay);
    // rfind from position 0 is a starts-with test. The port line was read earlier, so the cut must
    // be the next thing the relay printed.
    EXPECT_EQ(relayOut.rfind("cut link 1\n", 0), 0u) << relayOut;
    std::filesystem::remove(capture);
    server.Close();
}

}  // namespace
}  // namespace hw::gameplay
