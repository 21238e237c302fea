#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/towers.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/replay/action.hpp"
#include "internal/scenes/gameplay/commands/apply.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/net/wire_clamp.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {
namespace {

namespace mp = hw::multiplayer;

class soundLog final : public neutralAudio {
public:
    std::vector<int64_t> played;
    void PlaySound(int64_t s) override { played.push_back(s); }
};

// A host and a guest on one co-op campaign level, linked in memory.
struct netPair : ::testing::Test {
    memoryConn hostConn{true}, guestConn{false};
    headlessEncounter host, guest;
    soundLog guestSounds;

    void SetUp() override {
        memoryConn::link(hostConn, guestConn);
        enter(host, &hostConn, true);
        enter(guest, &guestConn, false);
        guest.scene.SetAudio(&guestSounds);
    }
    static void enter(headlessEncounter& e, memoryConn* c, bool isHost) {
        setWorkerCount(SceneDoor::world(e.scene), 1);
        e.saves.reachedLevel = data::TotalLevels();
        e.scene.SetMultiplayerConn(c, isHost, 5, isHost ? 0 : 1);
        e.scene.SetMode(ModeCoop);
        e.scene.SetLevel(1);
        e.scene.OnEnter();
        SceneDoor::modes(e.scene).aria.mcpSkipBriefing = true;
    }
    // A free build spot on the host's field, the same on the guest's.
    std::pair<double, double> freeSpot(int skip = 0) {
        World& w = SceneDoor::world(host.scene);
        for (double y = 120; y < 1000; y += 40)
            for (double x = 340; x < 1860; x += 40)
                if (canPlaceTowerForPlayer(w, 1, x, y) && skip-- == 0) return {x, y};
        ADD_FAILURE() << "no free spot";
        return {0, 0};
    }
    void placeFromGuest(double x, double y) {
        encounterCommand c;
        c.kind = commandKind::place, c.towerType = "pulse", c.x = x, c.y = y;
        ASSERT_TRUE(applyPlayerCommand(guest.scene, c)) << "the guest's own checks";
    }
    void exchange() {
        ASSERT_TRUE(host.scene.Update());   // takes the command, applies it at the tick's start, echoes
        ASSERT_TRUE(guest.scene.Update());  // applies the echo
    }
    std::vector<mp::ActionPayload> sentActions(const memoryConn& c) {
        std::vector<mp::ActionPayload> out;
        for (const mp::Message& m : c.sent)
            if (m.Type == mp::MsgType::Action)
                if (auto p = mp::DecodePayload<mp::ActionPayload>(mp::payloadText(m))) out.push_back(*p);
        return out;
    }
};

Tower* numbered(Scene& s, uint32_t id) {
    for (Tower* t : SceneDoor::world(s).towers)
        if (t != nullptr && t->ID == id) return t;
    return nullptr;
}

TEST_F(netPair, GuestPlacementIsEchoedWithTheHostsNumber) {
    // The host places first, so the numbers would differ had the guest counted its own.
    auto [hx, hy] = freeSpot(3);
    encounterCommand own;
    own.kind = commandKind::place, own.towerType = "pulse", own.x = hx, own.y = hy;
    ASSERT_TRUE(applyPlayerCommand(host.scene, own));
    ASSERT_TRUE(guest.scene.Update());
    auto [x, y] = freeSpot();
    const int64_t seatBefore = SceneDoor::modes(host.scene).mp.players[1].Currency;
    const int64_t hostBefore = SceneDoor::world(host.scene).currency;
    placeFromGuest(x, y);
    EXPECT_EQ(SceneDoor::world(guest.scene).towers.size(), 1u) << "the guest waits for the host's word";
    exchange();

    auto echoes = sentActions(hostConn);
    ASSERT_EQ(echoes.size(), 2u);
    const mp::ActionPayload& echo = echoes[1];
    EXPECT_EQ(echo.PlayerID, 1);
    EXPECT_FALSE(echo.Rejected);
    Tower* onHost = numbered(host.scene, echo.TowerID);
    ASSERT_NE(onHost, nullptr);
    EXPECT_EQ(onHost->OwnerID, 1);
    Tower* onGuest = numbered(guest.scene, echo.TowerID);
    ASSERT_NE(onGuest, nullptr);
    EXPECT_EQ(onGuest->OwnerID, 1);
    EXPECT_EQ(onGuest->Pos.X, onHost->Pos.X);
    EXPECT_EQ(onGuest->Pos.Y, onHost->Pos.Y);
    const int64_t cost = data::GetTower("pulse")->Cost;
    EXPECT_EQ(SceneDoor::modes(host.scene).mp.players[1].Currency, seatBefore - cost) << "the guest's seat pays";
    EXPECT_EQ(SceneDoor::world(host.scene).currency, hostBefore) << "not the host's";
}

TEST_F(netPair, UnaffordablePlacementChangesNothingOnTheGuest) {
    auto [x, y] = freeSpot();
    SceneDoor::modes(host.scene).mp.players[1].Currency = 0;
    placeFromGuest(x, y);
    exchange();
    auto answers = sentActions(hostConn);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].Rejected);
    EXPECT_EQ(answers[0].PlayerID, 1);
    EXPECT_TRUE(SceneDoor::world(host.scene).towers.empty());
    EXPECT_TRUE(SceneDoor::world(guest.scene).towers.empty());
    EXPECT_EQ(guestSounds.played, std::vector<int64_t>{soundUICancel});
}

TEST_F(netPair, HostUpgradeCarriesTheLevelReached) {
    auto [x, y] = freeSpot();
    encounterCommand own;
    own.kind = commandKind::place, own.towerType = "pulse", own.x = x, own.y = y;
    ASSERT_TRUE(applyPlayerCommand(host.scene, own));
    SceneDoor::world(host.scene).currency = 100000;
    const uint32_t id = SceneDoor::world(host.scene).nextTowerID;
    ASSERT_TRUE(applyPlayerCommand(host.scene, towerCommand(commandKind::upgrade, id)));
    ASSERT_TRUE(guest.scene.Update());
    auto sent = sentActions(hostConn);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].CommittedLevel, 1);
    ASSERT_NE(numbered(guest.scene, id), nullptr);
    EXPECT_EQ(numbered(guest.scene, id)->Level, 1);
    EXPECT_EQ(numbered(guest.scene, id)->OwnerID, 0);
}

TEST_F(netPair, FramesReachTheGuestAsBuilt) {
    auto [x, y] = freeSpot();
    encounterCommand own;
    own.kind = commandKind::place, own.towerType = "pulse", own.x = x, own.y = y;
    ASSERT_TRUE(applyPlayerCommand(host.scene, own));
    ASSERT_TRUE(applyPlayerCommand(host.scene, encounterCommand{commandKind::sendWave}));
    for (int i = 0; i < 240; ++i) ASSERT_TRUE(host.scene.Update());
    ASSERT_TRUE(sendStateFrame(host.scene));
    const netSession& hs = *SceneDoor::modes(host.scene).mp.session;
    ASSERT_FALSE(hs.enemyScratch.empty()) << "the wave is on the field";
    ASSERT_TRUE(guest.scene.Update());
    const netSession& gs = *SceneDoor::modes(guest.scene).mp.session;
    EXPECT_EQ(gs.rejectedFrames, 0);
    EXPECT_EQ(gs.enemies, hs.enemyScratch);
    EXPECT_EQ(gs.towers, hs.towerScratch);
    ASSERT_EQ(gs.towers.size(), 1u);
    EXPECT_EQ(SceneDoor::world(guest.scene).lives, SceneDoor::world(host.scene).lives);
    EXPECT_EQ(SceneDoor::waves(guest.scene).waveMgr.WaveNumber, SceneDoor::waves(host.scene).waveMgr.WaveNumber);
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.players[1].Currency, SceneDoor::modes(host.scene).mp.players[1].Currency);
}

TEST_F(netPair, GuestAdvancesTheGridOnceAndDropsBadFrames) {
    const double before = SceneDoor::presentation(guest.scene).gridOffset;
    guestConn.state.PutLatest(mp::Message{mp::MsgType::State, 0, {1, 2, 3}});
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_NEAR(SceneDoor::presentation(guest.scene).gridOffset - before, 20.0 / 60, 1e-9);
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.session->rejectedFrames, 1);
}

TEST_F(netPair, AnUpdateTakesAtMost64Messages) {
    for (int i = 0; i < 70; ++i) ASSERT_TRUE(hostConn.recv.TryPush(mp::Message{mp::MsgType::Ping, 1, {}}));
    processNetworkMessages(host.scene);
    EXPECT_EQ(hostConn.recv.Size(), 6u);
}

TEST_F(netPair, HostRefusesWhatOnlyTheHostMaySet) {
    struct refusalCase {
        const char* name;
        mp::ActionPayload p;
    };
    mp::ActionPayload committed;
    committed.Type = 5, committed.CommittedLevel = 1;
    mp::ActionPayload rejected;
    rejected.Type = 5, rejected.Rejected = true;
    mp::ActionPayload lives, music, simSpeed, unknown;
    lives.Type = 12, music.Type = 13, simSpeed.Type = 16, unknown.Type = 40;
    const refusalCase cases[] = {{"committed level", committed}, {"rejected flag", rejected}, {"lives", lives},
                                 {"music", music},             {"simulation speed", simSpeed}, {"unknown", unknown}};
    for (const refusalCase& c : cases) EXPECT_FALSE(validateRemoteAction(host.scene, 1, c.p)) << c.name;
    mp::ActionPayload wave;
    wave.Type = 5;
    EXPECT_TRUE(validateRemoteAction(host.scene, 1, wave));
    EXPECT_FALSE(validateRemoteAction(host.scene, 2, wave)) << "no third seat";
}

// A versus peer admits no ARIA state and no ARIA actions: sending one would
// close the host's own guest's link.
TEST(NetSend, VersusSendsNoARIAActions) {
    struct sendCase {
        uint8_t kind, type;
        bool sent;
    };
    const sendCase cases[] = {{1, 7, false}, {1, 8, false}, {1, 5, false}, {1, 0, true},
                              {0, 7, true},  {0, 8, true},  {0, 5, true}};
    for (const sendCase& c : cases) {
        memoryConn conn{true};
        Scene s;
        s.SetMultiplayerConn(&conn, true, 1, 0);
        s.SetMultiplayerMatchKind(c.kind);
        replay::Action a;
        a.Type = c.type;
        EXPECT_EQ(netSendAction(s, a), c.sent) << int(c.kind) << " " << int(c.type);
        EXPECT_EQ(conn.sent.size(), c.sent ? 1u : 0u);
    }
}

TEST(NetSeats, CreditingCurrency) {
    headlessEncounter e;
    e.scene.SetMode(ModeCoop);
    e.scene.SetLevel(1);
    e.scene.OnEnter();
    World& w = SceneDoor::world(e.scene);
    multiplayerState& m = SceneDoor::modes(e.scene).mp;
    ASSERT_TRUE(m.seatsReady);
    ASSERT_EQ(m.activePlayerID, 0);
    m.players[0].Currency = 100, m.players[1].Currency = 50;
    w.currency = 120;  // the acting seat's working value is the newer one
    const int64_t income = w.waveIncome.currentWaveIncome;
    creditPlayerCurrency(e.scene, 0, 0, true);
    EXPECT_EQ(w.currency, 120);
    EXPECT_EQ(w.waveIncome.currentWaveIncome, income) << "0 changes nothing, not even the income";
    creditPlayerCurrency(e.scene, 1, 30, false);
    EXPECT_EQ(m.players[1].Currency, 80);
    EXPECT_EQ(w.currency, 120) << "the other seat's credit leaves the working currency";
    creditPlayerCurrency(e.scene, 0, 5, true);
    EXPECT_EQ(w.currency, 125);
    EXPECT_EQ(m.players[0].Currency, 125);
    EXPECT_EQ(w.waveIncome.currentWaveIncome, income + 5);
    creditPlayerCurrency(e.scene, 2, 5, false);
    EXPECT_EQ(w.currency, 125) << "no third seat";
}

TEST(NetWire, NarrowingClamps) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(wireInt<int16_t>(nan), 0);
    EXPECT_EQ(wireInt<int16_t>(inf), 32767);
    EXPECT_EQ(wireInt<int16_t>(-inf), -32768);
    EXPECT_EQ(wireInt<int16_t>(1e300), 32767);
    EXPECT_EQ(wireInt<int16_t>(-3.7), -3);
    EXPECT_EQ(wireInt<uint8_t>(-1.0), 0);
    EXPECT_EQ(wireInt<uint8_t>(int64_t(-5)), 0);
    EXPECT_EQ(wireInt<uint16_t>(int64_t(70000)), 65535);
    EXPECT_EQ(wireInt<int32_t>(int64_t(1) << 40), 2147483647);
    EXPECT_EQ(wireInt<uint32_t>(int64_t(1) << 40), 4294967295u);
    EXPECT_EQ(wireFloat(nan), 0.0f);
    EXPECT_EQ(wireFloat(1e300), std::numeric_limits<float>::max());
}

}  // namespace
}  // namespace hw::gameplay
