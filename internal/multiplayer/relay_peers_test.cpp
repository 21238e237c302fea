// A recovery across Node's ws relay (tests/e2e/lan/relay.mjs), which
// forwards between our guest and our host on 127.0.0.1, captures what
// passes and cuts the first link after a fixed number of host messages.
// The host pauses once, the guest redials, the sealed full sync goes over,
// is checked, installed and acknowledged, and play resumes; Python then
// checks the captured full sync's length and digest.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "internal/multiplayer/client.hpp"
#include "internal/multiplayer/match/fullsync.hpp"
#include "internal/multiplayer/match/install.hpp"
#include "internal/multiplayer/match/recovery.hpp"
#include "internal/multiplayer/server.hpp"
#include "internal/multiplayer/session_fixture.hpp"

namespace hw::multiplayer {
namespace {

using namespace std::chrono_literals;
using clock = std::chrono::steady_clock;
using fixture::bytesOf;

// Both tools must run; otherwise the relay test is skipped and does not fail.
bool haveNode() { return std::system("node --version >/dev/null 2>&1 && npm --version >/dev/null 2>&1") == 0; }

// Collects the command's standard output. A command that cannot be started gives an empty string
// and the exit status is dropped, so callers judge by the text alone.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* f = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, f) != nullptr) out += buf;
        ::pclose(f);
    }
    return out;
}

std::string text(const Message& m) { return {m.Payload.begin(), m.Payload.end()}; }

// The host's battlefield as the full sync carries it.
std::vector<TowerSync> hostTowers() {
    std::vector<TowerSync> towers;
    // Gives pulse, sentinel, pulse at x = 500, 600, 700 with owners 1, 0, 1. Tower 3 has level 0
    // and only the sentinel has a facing, so the comparison at the end covers zero and non-zero
    // fields.
    for (uint32_t id = 1; id <= 3; ++id) {
        TowerSync t;
        t.ID = id, t.DefID = id == 2 ? "sentinel" : "pulse", t.PosX = 400 + 100 * id, t.PosY = 500;
        t.OwnerID = uint8_t(id % 2), t.Level = id == 3 ? 0 : 2, t.XPLevel = 1, t.SentinelFacing = id == 2 ? 0.75 : 0;
        towers.push_back(t);
    }
    return towers;
}

// Accepts just what hostTowers uses: its two tower IDs, no heroes and a blank mode name. A new
// kind of tower there must be added here too, or the guest's check refuses the sync.
match::TowerCheckContext guestContent() {
    match::TowerCheckContext c;
    c.knownTower = [](std::string_view d) { return d == "pulse" || d == "sentinel"; };
    c.isHero = [](std::string_view) { return false; };
    c.isModeName = [](std::string_view m) { return m.empty(); };
    c.usesMissionReserve = [](uint8_t, std::string_view) { return false; };
    return c;
}

// One loop on this thread plays both sides: each pass runs the host's update, then the guest's,
// then the guest's recovery step. It ends when the state frame sent after the commit arrives, or
// after 60 seconds, and the expectations below then tell which stage was not reached.
TEST(RelayPeers, CutLinkRecoversThroughASealedFullSync) {
    if (!haveNode()) GTEST_SKIP() << "node or npm missing";
    // The process ID keeps runs side by side from sharing a capture file.
    const auto capture = std::filesystem::temp_directory_path() / ("hw_relay_" + std::to_string(::getpid()) + ".jsonl");
    std::filesystem::remove(capture);
    Server host("hash");
    auto hostPort = host.Start("127.0.0.1");
    ASSERT_TRUE(hostPort.has_value());
    // The game start and two state frames pass; the third frame cuts the link.
    FILE* relay = ::popen(("timeout 90 bash " HW_MP_E2E "/run.sh relay " + std::to_string(*hostPort) + " 3 " +
                           capture.string())
                              .c_str(),
                          "r");
    ASSERT_NE(relay, nullptr);
    char line[256];
    int relayPort = 0;
    // The relay's first line names its port; relayPort stays 0 if that line does not come or reads
    // otherwise.
    if (std::fgets(line, sizeof line, relay) != nullptr) std::sscanf(line, "port %d", &relayPort);
    ASSERT_GT(relayPort, 0) << line;
    const std::string relayAddress = "127.0.0.1:" + std::to_string(relayPort);

    Client guest("hash");
    ASSERT_TRUE(guest.ConnectWithJoinCode(relayAddress, host.JoinCode()).has_value());
    guest.Send(Message{MsgType::ClientHello, 1, bytesOf(fixture::helloJSON("hash"))});

    match::HostRecovery hostRecovery;
    match::GuestRecovery guestRecovery(100ms);
    // Redials through the relay, not straight to the host, so the second link is captured as well.
    // It uses Reconnect because the host no longer takes the join code once a resume ticket is
    // out.
    auto redial = [&](std::stop_token st) -> Result<void> { return guest.Reconnect(relayAddress, st); };
    const auto towers = hostTowers();
    uint64_t transfer = 0;
    int pauses = 0, framesBeforeCut = 0;
    bool started = false, committed = false, resumed = false, stateAfterResume = false;
    std::vector<TowerSync> installedTowers;
    const auto until = clock::now() + 60s;
    while (!stateAfterResume && clock::now() < until) {
        const auto now = clock::now();
        // The host's update.
        while (auto m = host.Recv().TryPop()) {
            // The started flag matters: the host refuses a second game start and closes the link
            // over it.
            if (m->Type == MsgType::ClientHello && !started) {
                started = true;
                host.Send(Message{MsgType::GameStart, 0, bytesOf(fixture::duetStartJSON("hash"))});
            } else if (m->Type == MsgType::FullSyncAck) {
                // The callback commits the epoch, which the server accepts only if it is non-zero
                // and still current. That also lifts the limits on what the host may send while a
                // resume is pending, so the ready message and the new state frame follow it.
                auto out = hostRecovery.HandleAck(text(*m), host.SessionEpoch(),
                                                  [&](uint64_t e) { return host.CommitSessionEpoch(e); });
                if (out.kind == match::HostRecovery::AckOutcome::Committed) {
                    host.Send(Message{MsgType::FullSyncReady, 0, out.ready});
                    // 99 marks a frame sent after the resume, as opposed to the 1 of the frames
                    // before it.
                    host.Send(Message{MsgType::State, 0, {99}});
                    committed = true;
                }
            }
        }
        // A state frame every update while the match is live.
        if (started && !committed && host.Connected() && !hostRecovery.Recovering()) {
            // These frames stop for good once the sync is committed; the host's state queue keeps
            // only the newest frame, so another one could replace the 99 before it goes out.
            host.Send(Message{MsgType::State, 0, {1}});
        }
        if (started) {
            const auto step = hostRecovery.Update(!host.Connected(), false, now);
            // Counts the updates that ask for a pause; one cut must give exactly one.
            pauses += step.pause;
            if (step.sendFullSync) {
                // Cuts the closing brace off the game start JSON and appends the full sync's own
                // fields to the same object. The zero and empty values only make it decode; those
                // that matter here are set below.
                FullSyncPayload p = *DecodePayload<FullSyncPayload>(
                    fixture::duetStartJSON("hash").substr(0, fixture::duetStartJSON("hash").size() - 1) +
                    R"(,"transfer_id":0,"resume_epoch":0,"seat_id":0,"state_frame":0,"state_data":"","snapshot_bytes":0,)"
                    R"("snapshot_hash":"","next_tower_id":0,"towers":null,"undo":[{},{}],"aria":{"revision":0,)"
                    R"("abilities":[[{},{},{},{}],[{},{},{},{}]],"targeting":[-1,-1]}})");
                transfer = match::nextFullSyncTransferID(transfer);
                // Seat 1 and the current epoch are what the guest compares with its own in
                // checkFullSyncBinding.
                p.TransferID = transfer, p.ResumeEpoch = host.SessionEpoch(), p.SeatID = 1, p.StateFrame = 5;
                // The next tower ID is 4, just past the highest one in use.
                p.StateData = {1, 2, 3, 4, 5}, p.NextTowerID = 4, p.Towers = towers;
                p.Undo[1] = {3, 100, 2.5};
                p.ARIA.Revision = 1;
                // Sealing comes after the last change to p, since a later one would be missing
                // from the bytes sent.
                auto sealed = match::sealFullSyncPayload(p);
                ASSERT_TRUE(sealed.has_value()) << sealed.error().Message();
                // An epoch of 0 means no guest holds a ticket, and CommitSessionEpoch would refuse
                // it, so the attempt is reported as refused and nothing is sent.
                if (p.ResumeEpoch == 0) {
                    hostRecovery.SendRefused(now);
                } else {
                    host.Send(Message{MsgType::FullSync, 0, bytesOf(*sealed)});
                    hostRecovery.Sent({p.TransferID, p.ResumeEpoch, p.StateFrame, p.SnapshotBytes, p.SnapshotHash}, now);
                }
            }
        }
        // The guest's update.
        while (auto m = guest.Recv().TryPop()) {
            if (m->Type == MsgType::FullSync) {
                guestRecovery.FullSyncReceived();
                auto p = match::decodeSealedFullSync(text(*m));
                ASSERT_TRUE(p.has_value()) << p.error().Message();
                const auto& installed = guestRecovery.InstalledSync();
                // Binds the sync to this guest's epoch and seat, and compares it with the transfer
                // installed last.
                ASSERT_TRUE(match::checkFullSyncBinding(
                                *p, {guest.SessionEpoch(), 1, installed.transferID, installed.epoch})
                                .has_value());
                auto towersOk = match::checkFullSyncTowers(*p, guestContent());
                ASSERT_TRUE(towersOk.has_value()) << towersOk.error().Message();
                // Towers are taken over only after the seal, the binding and the content have all
                // passed.
                installedTowers = *p->Towers;
                guestRecovery.Installed({p->TransferID, p->ResumeEpoch, p->StateFrame, p->SnapshotBytes, p->SnapshotHash});
                // The acknowledgement goes last, because the host commits the epoch on it and
                // resumes play.
                guest.Send(Message{MsgType::FullSyncAck, 1, bytesOf(*EncodePayload(match::fullSyncAckOf(*p)))});
            } else if (m->Type == MsgType::FullSyncReady) {
                auto out = guestRecovery.HandleReady(text(*m), guest.SessionEpoch(), 1,
                                                     [&](uint64_t e) { return guest.CommitFullSync(e); });
                ASSERT_EQ(out.kind, match::GuestRecovery::ReadyOutcome::Resumed) << out.log;
                resumed = true;
            }
        }
        while (auto s = guest.RecvState()->TryPop()) {
            // Frames with a 1 count only until the resume; the 99 ends the loop.
            if (!resumed && s->Payload == std::vector<uint8_t>{1}) ++framesBeforeCut;
            else if (s->Payload == std::vector<uint8_t>{99}) stateAfterResume = true;
        }
        // Runs after the queues are drained, so a sync or ready message that has already arrived
        // is handled before the link state is looked at.
        guestRecovery.Update(guest.Connected(), redial, relayAddress);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(stateAfterResume);
    EXPECT_EQ(pauses, 1);
    EXPECT_GE(framesBeforeCut, 1);
    EXPECT_EQ(installedTowers, towers);
    EXPECT_FALSE(guestRecovery.Recovering());
    EXPECT_FALSE(hostRecovery.Recovering());
    // The guest closes before the relay's output is read to its end. With link 2 still open that
    // read could block until the relay's 90-second timeout.
    guest.Close();
    std::string relayOut;
    while (std::fgets(line, sizeof line, relay) != nullptr) relayOut += line;
    ::pclose(relay);
    // Link 1 is the one the relay cut; link 2 is the redial, ended by the guest's close.
    EXPECT_EQ(relayOut, "cut link 1\nclosed link 1\nclosed link 2\n");
    // The capture must show the full sync on the second link, as the first transfer, with all
    // three towers. The file is removed only after this check has read it.
    EXPECT_EQ(run("/usr/bin/python3 " HW_MP_PEERS "/fullsync_check.py " + capture.string()),
              "full sync ok link 2 transfer 1 towers 3\n");
    std::filesystem::remove(capture);
    host.Close();
}

// Decodes a full sync sealed by Python and seals it again. Byte equality is stricter than equal
// values: field order and number formatting must agree too.
TEST(SealPeers, PythonSealedFullSyncPassesAndSealsAlike) {
    const std::string bytes = run("/usr/bin/python3 " HW_MP_PEERS "/fullsync_seal.py");
    ASSERT_FALSE(bytes.empty());
    auto p = match::decodeSealedFullSync(bytes);
    ASSERT_TRUE(p.has_value()) << p.error().Message();
    // 360.5 has an exact binary form, so a plain comparison is enough to show that the fraction
    // survived.
    EXPECT_EQ((*p->Towers)[0].PosY, 360.5);
    auto again = *p;
    auto sealed = match::sealFullSyncPayload(again);
    ASSERT_TRUE(sealed.has_value());
    EXPECT_EQ(*sealed, bytes);
}

}  // namespace
}  // namespace hw::multiplayer
