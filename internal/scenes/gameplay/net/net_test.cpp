/*
 * Runs co-op network play with two headless encounters in one process, a host and a guest joined
 * by an in-memory link. A command submitted on the guest travels as an action message; the host's
 * next Update checks it, applies it and echoes the outcome, and the guest's next Update applies
 * the echo, so the host is advanced first. State frames go by a channel of their own, and
 * sendStateFrame puts one out at a chosen moment. The fixtures build on netPair: netLink cuts and
 * restores the link, netReprisePair adds a shared rewind, and the suite pairs stage a profile for
 * each seat. SceneDoor opens the scenes' inner state, through which the tests set purses, timers
 * and towers and then compare what the two sides hold.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "internal/data/coop_rules.hpp"
#include "internal/data/coop.hpp"
#include "internal/data/data.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/skills.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/data/towers.hpp"
#include "internal/core/testing/log_capture.hpp"
#include "internal/coop/suite.hpp"
#include "internal/multiplayer/match/canonical.hpp"
#include "internal/multiplayer/match/fullsync.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/replay/action.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/coop/heroes.hpp"
#include "internal/scenes/gameplay/coop/hud_view.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/input/control_layout.hpp"
#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/room_detail.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/net/test_music.hpp"
#include "internal/scenes/gameplay/input/haptics.hpp"
#include "internal/scenes/gameplay/parts/presentation_controls.hpp"
#include "internal/scenes/gameplay/net/wire_clamp.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"
#include "internal/scenes/gameplay/parts/sound_cues.hpp"

namespace hw::gameplay {
namespace {

namespace mp = hw::multiplayer;

// Keeps the ids of the requested sounds in order, so a test can compare the whole list and so also
// notice a sound too many. What it does not override stays as neutralAudio has it.
class soundLog final : public neutralAudio {
public:
    std::vector<int64_t> played;
    void PlaySound(int64_t s) override { played.push_back(s); }
};

// A host and a guest on one co-op campaign level, linked in memory.
struct netPair : ::testing::Test {
    // The connections are declared before the encounters, so they are destroyed after the scenes
    // that were handed their addresses.
    memoryConn hostConn{true}, guestConn{false};
    headlessEncounter host, guest;
    soundLog guestSounds;

    // The link is made before either scene enters, so whatever is sent from then on finds its
    // peer. The sound log is set after the guest has entered; sounds of the entry itself are
    // therefore not in it, and a test may compare the list from empty.
    void SetUp() override {
        memoryConn::link(hostConn, guestConn);
        enter(host, &hostConn, true);
        enter(guest, &guestConn, false);
        guest.scene.SetAudio(&guestSounds);
    }
    // Enters campaign level 1 as one end of the match. The connection, role, mode and level are
    // all set before OnEnter, which starts the encounter from them, and the briefing is switched
    // off before it too. The host takes seat 0 and the guest seat 1; the purses, towers and undo
    // slots in the tests are indexed by these numbers.
    static void enter(headlessEncounter& e, memoryConn* c, bool isHost) {
        setWorkerCount(SceneDoor::world(e.scene), 1);
        e.saves.reachedLevel = data::TotalLevels();
        e.scene.SetMultiplayerConn(c, isHost, 5, isHost ? 0 : 1);
        e.scene.SetMode(ModeCoop);
        e.scene.SetLevel(1);
        SceneDoor::ariaRun(e.scene).aria.mcpSkipBriefing = true;
        e.scene.OnEnter();
    }
    // A free build spot on the host's field, the same on the guest's.
    std::pair<double, double> freeSpot(int skip = 0) {
        World& w = SceneDoor::world(host.scene);
        // Walks a grid of 40 units row by row and returns the free point after `skip` others. The
        // count falls only at a point where seat 1 may build, since && stops before skip--
        // elsewhere: freeSpot(3) passes three free points and returns the fourth. The host's field
        // is asked as it stands now, so the same call can give another point once a tower has been
        // placed.
        for (double y = 120; y < 1000; y += 40)
            for (double x = 340; x < 1860; x += 40)
                if (canPlaceTowerForPlayer(w, 1, x, y) && skip-- == 0) return {x, y};
        // ADD_FAILURE marks the test as failed but does not leave the function, so a point still
        // has to be returned.
        ADD_FAILURE() << "no free spot";
        return {0, 0};
    }
    // Goes through the guest's own scene, so the guest's local checks run first. Success means
    // that the request has been sent; the tower stands on neither field until exchange() has run.
    void placeFromGuest(double x, double y) {
        encounterCommand c;
        c.kind = commandKind::place, c.towerType = "pulse", c.x = x, c.y = y;
        ASSERT_TRUE(submitCommand(guest.scene, c)) << "the guest's own checks";
    }
    // One tick on both sides, host first. The host's echo is then already queued when the guest
    // updates; in the other order the guest would see the answer one update later. A failed ASSERT
    // leaves this helper but not the test that called it.
    void exchange() {
        ASSERT_TRUE(host.scene.Update());   // takes the command, applies it at the tick's start, echoes
        ASSERT_TRUE(guest.scene.Update());  // applies the echo
    }
    // The guest's first tower, placed and echoed, as it stands in on's field.
    Tower* guestsFirstTower(Scene& on) {
        auto [x, y] = freeSpot();
        placeFromGuest(x, y);
        exchange();
        const World& w = SceneDoor::world(on);
        // A null result covers both a refused placement and a second tower on the field, so
        // callers assert on it before they use the tower.
        return w.towers.size() == 1 ? w.towers[0] : nullptr;
    }
    // Decodes the action messages in a connection's log, in the order sent. Other kinds of message
    // and payloads that do not decode are passed over. The log grows through the whole test, so a
    // test that counts answers either clears `sent` beforehand or counts from the start.
    std::vector<mp::ActionPayload> sentActions(const memoryConn& c) {
        std::vector<mp::ActionPayload> out;
        for (const mp::Message& m : c.sent)
            if (m.Type == mp::MsgType::Action)
                if (auto p = mp::DecodePayload<mp::ActionPayload>(mp::payloadText(m))) out.push_back(*p);
        return out;
    }
};

// Looks a tower up by its network number, the one name both machines share for it; pointers belong
// to one scene. Null means no such tower, which some tests expect.
Tower* numbered(Scene& s, uint32_t id) {
    for (Tower* t : SceneDoor::world(s).towers)
        if (t != nullptr && t->ID == id) return t;
    return nullptr;
}

// Follows a guest's tower from the request to the echo. echoes[0] belongs to the host's own
// placement and echoes[1] to the guest's, and both fields are then searched for the number carried
// in the second echo.
TEST_F(netPair, GuestPlacementIsEchoedWithTheHostsNumber) {
    // The host places first, so the numbers would differ had the guest counted its own.
    auto [hx, hy] = freeSpot(3);
    encounterCommand own;
    own.kind = commandKind::place, own.towerType = "pulse", own.x = hx, own.y = hy;
    ASSERT_TRUE(submitCommand(host.scene, own));
    // A command submitted on the host takes effect at once and its echo is queued, so an update of
    // the guest alone brings the tower over.
    ASSERT_TRUE(guest.scene.Update());
    auto [x, y] = freeSpot();
    // Both purses are read after the host has paid for its own tower, so the comparisons at the
    // end see the guest's placement alone.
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

// The host's word moves the seat's purse on the guest as it does on the
// host, so the guest reads it before any frame confirms it; the host's own
// tower pays the host's seat, not the guest's.
TEST_F(netPair, GuestsPurseFollowsTheEchoesBeforeAFrame) {
    World& gw = SceneDoor::world(guest.scene);
    // Clearing the state channel after the host's update drops a frame that update may have
    // queued. A frame carries the purses as well, and would hide an echo that failed to move them.
    auto guestOnly = [&] {
        ASSERT_TRUE(host.scene.Update());
        guestConn.state.Clear();  // no frame: only the echoes reach the guest
        ASSERT_TRUE(guest.scene.Update());
    };
    const int64_t cost = data::GetTower("pulse")->Cost;
    const int64_t start = gw.currency;
    auto [x, y] = freeSpot();
    placeFromGuest(x, y);
    guestOnly();
    ASSERT_EQ(gw.towers.size(), 1u);
    EXPECT_EQ(gw.currency, start - cost) << "the placement is charged to the guest's seat";

    encounterCommand undo;
    undo.kind = commandKind::undo, undo.tower = gw.towers[0]->ID;
    ASSERT_TRUE(submitCommand(guest.scene, undo));
    guestOnly();
    ASSERT_TRUE(gw.towers.empty());
    EXPECT_EQ(gw.currency, start) << "the undo pays the seat back";

    // The undo freed the spot and restored the purse to `start`, so the same point takes a second
    // tower and the sum after the sale is again start - cost + refund.
    placeFromGuest(x, y);
    guestOnly();
    ASSERT_EQ(gw.towers.size(), 1u);
    // The refund is worked out while the tower still stands, because the sale takes the object
    // away.
    const int64_t refund = towerSellValue(gw, gw.towers[0]);
    encounterCommand sell;
    sell.kind = commandKind::sell, sell.tower = gw.towers[0]->ID;
    ASSERT_TRUE(submitCommand(guest.scene, sell));
    guestOnly();
    EXPECT_TRUE(gw.towers.empty());
    EXPECT_EQ(gw.currency, start - cost + refund) << "the sale refunds the seat";

    // The host's own placement and sale leave the guest's purse alone.
    const int64_t guestPurse = gw.currency;
    // The guest's record of seat 0. The host's tower has to be charged here, while the guest's
    // working currency, which belongs to seat 1, stays as it was.
    const int64_t hostSeat = SceneDoor::modes(guest.scene).mp.players[0].Currency;
    auto [hx, hy] = freeSpot(2);
    encounterCommand own;
    own.kind = commandKind::place, own.towerType = "pulse", own.x = hx, own.y = hy;
    ASSERT_TRUE(submitCommand(host.scene, own));
    guestOnly();
    ASSERT_EQ(gw.towers.size(), 1u);
    EXPECT_EQ(gw.currency, guestPurse);
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.players[0].Currency, hostSeat - cost);
    encounterCommand hostSell;
    hostSell.kind = commandKind::sell, hostSell.tower = SceneDoor::world(host.scene).towers[0]->ID;
    // The refund is valued on the guest's copy of the tower, so the final check also needs both
    // machines to value the same tower alike.
    const int64_t hostRefund = towerSellValue(gw, gw.towers[0]);
    ASSERT_TRUE(submitCommand(host.scene, hostSell));
    guestOnly();
    EXPECT_TRUE(gw.towers.empty());
    EXPECT_EQ(gw.currency, guestPurse);
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.players[0].Currency, hostSeat - cost + hostRefund);
}

TEST_F(netPair, UnaffordablePlacementChangesNothingOnTheGuest) {
    auto [x, y] = freeSpot();
    // Only the host's record of seat 1 is emptied. The guest still believes it can pay, so its own
    // check lets the request through and the refusal has to come from the host.
    SceneDoor::modes(host.scene).mp.players[1].Currency = 0;
    placeFromGuest(x, y);
    exchange();
    auto answers = sentActions(hostConn);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].Rejected);
    EXPECT_EQ(answers[0].PlayerID, 1);
    EXPECT_TRUE(SceneDoor::world(host.scene).towers.empty());
    EXPECT_TRUE(SceneDoor::world(guest.scene).towers.empty());
    // The refusal is heard once, as the cancel sound. Comparing the whole list also shows that no
    // placement sound was played.
    EXPECT_EQ(guestSounds.played, std::vector<int64_t>{soundUICancel});
}

// The echo of an upgrade states the level reached, here 1 from 0, and the guest sets its tower to
// that figure. sent[0] is the placement, sent[1] the upgrade.
TEST_F(netPair, HostUpgradeCarriesTheLevelReached) {
    auto [x, y] = freeSpot();
    encounterCommand own;
    own.kind = commandKind::place, own.towerType = "pulse", own.x = x, own.y = y;
    ASSERT_TRUE(submitCommand(host.scene, own));
    SceneDoor::world(host.scene).currency = 100000;
    // nextTowerID holds the number given out last, so directly after the placement it names the
    // new tower.
    const uint32_t id = SceneDoor::world(host.scene).nextTowerID;
    ASSERT_TRUE(submitCommand(host.scene, towerCommand(commandKind::upgrade, id)));
    ASSERT_TRUE(guest.scene.Update());
    auto sent = sentActions(hostConn);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].CommittedLevel, 1);
    ASSERT_NE(numbered(guest.scene, id), nullptr);
    EXPECT_EQ(numbered(guest.scene, id)->Level, 1);
    EXPECT_EQ(numbered(guest.scene, id)->OwnerID, 0);
}

// Compares wire records with wire records: the lists the guest decoded against the host's scratch
// lists, which still hold what the last frame was built from. Whatever the format rounds is then
// rounded on both sides, and equality can be exact.
TEST_F(netPair, FramesReachTheGuestAsBuilt) {
    auto [x, y] = freeSpot();
    encounterCommand own;
    own.kind = commandKind::place, own.towerType = "pulse", own.x = x, own.y = y;
    ASSERT_TRUE(submitCommand(host.scene, own));
    ASSERT_TRUE(submitCommand(host.scene, encounterCommand{commandKind::sendWave}));
    // In the co-op mode the wave starts once the guest's seat is ready too.
    encounterCommand ready = indexCommand(commandKind::sendWave, 0);
    ready.seat = 1;
    // Seat 1 is marked ready directly on the host, without a message from the guest.
    ASSERT_TRUE(applyCoopSeatCommand(host.scene, ready));
    // 240 updates are four seconds at 60 a second, time for the wave to put enemies on the field.
    for (int i = 0; i < 240; ++i) ASSERT_TRUE(host.scene.Update());
    // A frame is sent by hand after the last update, so the host's scratch lists describe the
    // frame the guest is about to read. The state channel keeps the latest message, and one update
    // of the guest is enough to reach it.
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

// A host whose seats are not made yet has no purse to send: both read 0.
TEST_F(netPair, AHostWithoutSeatsSendsNoCurrency) {
    // A working currency that must not leak into the frame: if it stood in for the absent seats,
    // the guest would read 777 and not 0.
    SceneDoor::world(host.scene).currency = 777;
    SceneDoor::modes(host.scene).mp.seatsReady = false;
    ASSERT_TRUE(sendStateFrame(host.scene));
    ASSERT_TRUE(guest.scene.Update());
    const multiplayerState& gm = SceneDoor::modes(guest.scene).mp;
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.session->rejectedFrames, 0);
    EXPECT_EQ(gm.players[0].Currency, 0);
    EXPECT_EQ(gm.players[1].Currency, 0);
}

// A co-op wave start pays interest to every seat whose perks accrue it, each
// from its own purse and capped; the working currency follows the acting seat.
TEST_F(netPair, WaveStartInterestReachesEverySeat) {
    multiplayerState& m = SceneDoor::modes(host.scene).mp;
    ASSERT_TRUE(m.seatsReady);
    m.players[1].MasteryPerks.InterestAccrual = true;
    // Seat 1 is not loaded on the host, so its purse and perks are set in its record.
    m.players[1].Currency = 95;
    SceneDoor::world(host.scene).match.masteryPerks.InterestAccrual = true;  // the acting seat 0's, swapped in
    m.players[0].MasteryPerks.InterestAccrual = true;
    // Seat 0 is the loaded one, so its purse lives in the world's working currency, and the copy
    // in players[0] may be older.
    SceneDoor::world(host.scene).currency = 999999990;
    ASSERT_TRUE(submitCommand(host.scene, encounterCommand{commandKind::sendWave}));
    encounterCommand ready = indexCommand(commandKind::sendWave, 0);
    ready.seat = 1;
    ASSERT_TRUE(applyCoopSeatCommand(host.scene, ready));
    // Stops at the first update in which the wave has begun, so that no later income is mixed into
    // the two purses.
    for (int i = 0; i < 3 && SceneDoor::waves(host.scene).waveMgr.WaveNumber == 0; ++i) ASSERT_TRUE(host.scene.Update());
    ASSERT_EQ(SceneDoor::waves(host.scene).waveMgr.WaveNumber, 1);
    // Both purses gain 9: 95 becomes 104 in seat 1's record, and 999999990 becomes 999999999 in
    // the working currency. Paying both seats from one purse would give other figures.
    EXPECT_EQ(m.players[1].Currency, 104);
    EXPECT_EQ(SceneDoor::world(host.scene).currency, 999999999);
}

// A leak on the host tells the guest its lives (a lives-sync action) and
// sends the core's explosion with its warp, which the guest's field plays.
TEST_F(netPair, HostsCoreHitReachesTheGuest) {
    World& w = SceneDoor::world(host.scene);
    const data::EnemyDef* def = data::GetEnemy("basic");
    auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, admitToEnemies, def);
    ASSERT_TRUE(ok);
    const auto& route = w.paths[0];
    // Puts the enemy on the last point of the route, with its path index there as well, so the
    // next step of the enemies counts it as having reached the core.
    Enemy* e = adm.newEnemy(def, 0, route.back().X, route.back().Y, 1);
    e->PathIndex = int64_t(route.size()) - 1;
    w.commitEnemy(admitToEnemies, e);
    const int64_t lives = w.lives;
    // Empties the log so that the one lives-sync found below can come from nothing but this leak.
    hostConn.sent.clear();
    // Steps the enemies alone and not through Update. The lives action has to be sent by the leak
    // itself, without help from the rest of a tick.
    host.scene.updateEnemiesSequential(1.0 / 60);
    ASSERT_EQ(w.lives, lives - 1);
    std::vector<mp::ActionPayload> sync;
    for (const mp::ActionPayload& a : sentActions(hostConn))
        if (a.Type == replay::ActionLivesSync) sync.push_back(a);
    ASSERT_EQ(sync.size(), 1u);
    // A lives-sync carries its count in SpeedIndex, the payload's plain integer field; the music
    // track action uses the same field for its track.
    EXPECT_EQ(sync[0].SpeedIndex, lives - 1);
    ASSERT_TRUE(sendStateFrame(host.scene));
    ASSERT_TRUE(guest.scene.Update());
    const netSession& gs = *SceneDoor::modes(guest.scene).mp.session;
    const auto explosion = std::find_if(gs.events.begin(), gs.events.end(), [](const mp::EventWire& ev) { return ev.Type == 3; });
    ASSERT_NE(explosion, gs.events.end()) << "the guest's frame carries the core's explosion";
    EXPECT_EQ(explosion->Data, 20);
    // Extra holds two values in 16 bits, 20 in the high byte and 150 in the low one: 20 * 256 +
    // 150 = 5270.
    EXPECT_EQ(explosion->Extra, 20 * 256 + 150);
    EXPECT_EQ(std::tuple(explosion->R, explosion->G, explosion->B), std::tuple(255, 50, 50));
    EXPECT_EQ(SceneDoor::world(guest.scene).lives, lives - 1);
}

// The guest plays at the host's speed, as the frames say.
TEST_F(netPair, GuestTakesTheHostsGameSpeed) {
    // Neighbouring entries differ, so a guest that ignored a frame would still show the speed
    // before it. The list goes down as well as up.
    for (int64_t index : {2, 0, 1}) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(submitTrustedCommand(host.scene, indexCommand(commandKind::speedSet, index)));
        ASSERT_TRUE(sendStateFrame(host.scene));
        ASSERT_TRUE(guest.scene.Update());
        EXPECT_EQ(guest.scene.GameSpeedIndex(), index);
    }
}

TEST_F(netPair, GuestTakesEachSeatsScore) {
    // Two different scores, so a guest that mixed up the seats would be noticed.
    SceneDoor::modes(host.scene).mp.players[0].Score = 1200;
    SceneDoor::modes(host.scene).mp.players[1].Score = 3400;
    ASSERT_TRUE(sendStateFrame(host.scene));
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.players[0].Score, 1200);
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.players[1].Score, 3400);
}

// The bars are revealed by a fall, not by a low count. The first frame brings the count the guest
// already has and reveals nothing; the second brings one life less.
TEST_F(netPair, GuestRevealsTheCoreBarsWhenTheHostsLivesFall) {
    ASSERT_TRUE(sendStateFrame(host.scene));
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_FALSE(SceneDoor::world(guest.scene).coreHealthBarsRevealed) << "no life lost yet";
    SceneDoor::world(host.scene).lives -= 1;
    ASSERT_TRUE(sendStateFrame(host.scene));
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_TRUE(SceneDoor::world(guest.scene).coreHealthBarsRevealed);
    EXPECT_EQ(SceneDoor::world(guest.scene).lives, SceneDoor::world(host.scene).lives);
}

// A guest entering with the match's track already playing remembers it, so the
// host's report of that same track neither restarts nor re-seeks it.
TEST_F(netPair, GuestEntryRemembersTheTrackPlaying) {
    musicDeck guestMusic;
    guestMusic.track = 2;
    guest.scene.SetAudio(&guestMusic);
    // Enters the guest a second time with the deck in place, because the session takes note of the
    // playing track while entering.
    enter(guest, &guestConn, false);
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.session->lastMusicTrack, 2);
    musicDeck hostMusic;
    hostMusic.track = 2;
    host.scene.SetAudio(&hostMusic);
    ASSERT_TRUE(sendStateFrame(host.scene));
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_TRUE(guestMusic.started.empty());
    // Both decks are locals of this test, so the scenes are moved off them before they go out of
    // scope.
    host.scene.SetAudio(nullptr);
    guest.scene.SetAudio(&guestSounds);
}

// The host's lives and music track reach the guest as actions, before
// any frame: a higher count sets the lives without revealing the core bars.
TEST_F(netPair, GuestTakesTheHostsLivesAndTrackActions) {
    musicDeck guestMusic;
    guest.scene.SetAudio(&guestMusic);
    World& g = SceneDoor::world(guest.scene);
    const int64_t lives = g.lives;
    // Builds the action by hand and sends it through the host's connection without updating the
    // host. No frame goes along, so a change on the guest can have come from the action alone.
    auto hostSends = [&](uint8_t type, int64_t value) {
        mp::ActionPayload p;
        p.Type = type, p.SpeedIndex = value;
        auto bytes = mp::EncodePayload(p);
        ASSERT_TRUE(bytes);
        hostConn.Send(mp::Message{mp::MsgType::Action, 0, std::vector<uint8_t>(bytes->begin(), bytes->end())});
        ASSERT_TRUE(guest.scene.Update());
    };
    hostSends(replay::ActionLivesSync, lives + 5);
    EXPECT_EQ(g.lives, lives + 5);
    EXPECT_FALSE(g.coreHealthBarsRevealed);
    // Two below the first count and seven below the one just set: now the count falls, and the
    // core bars appear.
    hostSends(replay::ActionLivesSync, lives - 2);
    EXPECT_EQ(g.lives, lives - 2);
    EXPECT_TRUE(g.coreHealthBarsRevealed);
    hostSends(replay::ActionMusicTrack, 7);
    EXPECT_EQ(guestMusic.started, std::vector<int64_t>{7});
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.session->lastMusicTrack, 7);
}

// A simulation speed is never taken from the network: the guest's
// speed stays and the action is refused.
TEST_F(netPair, GuestRefusesTheSimulationSpeedFromTheHost) {
    const double before = SceneDoor::shell(guest.scene).gameSpeed;
    // Gathers what is logged while it lives, so it has to exist before the guest handles the
    // message.
    hw::testing::LogCapture logs;
    mp::ActionPayload p;
    p.Type = replay::ActionSimSpeed;
    auto bytes = mp::EncodePayload(p);
    ASSERT_TRUE(bytes);
    hostConn.Send(mp::Message{mp::MsgType::Action, 0, std::vector<uint8_t>(bytes->begin(), bytes->end())});
    ASSERT_TRUE(guest.scene.Update());
    // The speed is compared exactly: the action must leave it untouched, not merely close to what
    // it was.
    EXPECT_EQ(SceneDoor::shell(guest.scene).gameSpeed, before);
    EXPECT_TRUE(logs.Has("[MP] rejected authoritative action type=16 actor=0")) << logs.Text();
}

// The guest follows the host's committed level even for a tower its own
// field shows corrupted.
TEST_F(netPair, GuestTakesTheCommittedLevelOfACorruptedTower) {
    Tower* t = guestsFirstTower(guest.scene);
    ASSERT_NE(t, nullptr);
    // The effect is set on the guest's copy alone. The guest's own upgrade rules might object to
    // such a tower, but a level the host has committed is not put to them.
    t->CorruptionEffect = corruptionEffect::targetingGlitch;
    mp::ActionPayload up;
    // CommittedLevel is the level to stand at, not a number of steps: 2 takes the tower from 0
    // straight to 2.
    up.Type = replay::ActionUpgrade, up.TowerID = t->ID, up.CommittedLevel = 2;
    auto bytes = mp::EncodePayload(up);
    ASSERT_TRUE(bytes);
    hostConn.Send(mp::Message{mp::MsgType::Action, 1, std::vector<uint8_t>(bytes->begin(), bytes->end())});
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_EQ(t->Level, 2);
}

// A guest's upgrade the host checks and applies tells the agents as a local one does.
TEST_F(netPair, HostPostsTheGuestsUpgradeAsAnEvent) {
    Tower* t = guestsFirstTower(host.scene);
    ASSERT_NE(t, nullptr);
    SceneDoor::modes(host.scene).mp.players[1].Currency = 100000;
    mp::ActionPayload up;
    // CommittedLevel is left unset, as in a true request. The host refuses a guest's action that
    // already names a committed level.
    up.Type = replay::ActionUpgrade, up.TowerID = t->ID;
    auto bytes = mp::EncodePayload(up);
    ASSERT_TRUE(bytes.has_value());
    // Put straight into the host's receive queue under seat 1, as though the guest had sent it.
    // The guest's own checks, which know nothing of the purse set above, are left out.
    hostConn.recv.TryPush(mp::Message{mp::MsgType::Action, 1, std::vector<uint8_t>(bytes->begin(), bytes->end())});
    ASSERT_TRUE(host.scene.Update());
    ASSERT_EQ(t->Level, 1);
    const auto& events = SceneDoor::dev(host.scene).mcpEvents;
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const mcpEvent& e) {
        return e.Kind == "tower_upgrade" && e.Detail.view() == "pulse";
    }));
}

TEST_F(netPair, GuestsMusicFollowsTheHostsTrackAndPosition) {
    musicDeck hostMusic, guestMusic;
    host.scene.SetAudio(&hostMusic);
    guest.scene.SetAudio(&guestMusic);
    constexpr int64_t second = 1'000'000'000;
    // Positions are in nanoseconds: 61.5 seconds are 61500000000.
    hostMusic.track = 4, hostMusic.position = 61 * second + second / 2;
    auto frame = [&] {
        ASSERT_TRUE(sendStateFrame(host.scene));
        ASSERT_TRUE(guest.scene.Update());
    };
    frame();
    EXPECT_EQ(guestMusic.started, std::vector<int64_t>{4});
    EXPECT_EQ(guestMusic.seeks, std::vector<int64_t>{61 * second + second / 2});
    // The start holds off corrections for 60 applied frames.
    guestMusic.position = 0;
    for (int i = 0; i < 59; ++i) frame();
    EXPECT_EQ(guestMusic.seeks.size(), 1u);
    // The hold-off has run out by this frame, so from here on the size of the error decides: 0.1 s
    // is let pass, 0.2 s in the next step is not.
    guestMusic.position = hostMusic.position - second / 10;
    frame();
    EXPECT_EQ(guestMusic.seeks.size(), 1u) << "0.1 s off is left alone";
    guestMusic.position = hostMusic.position - second / 5;
    frame();
    ASSERT_EQ(guestMusic.seeks.size(), 2u) << "0.2 s off is corrected";
    EXPECT_EQ(guestMusic.seeks.back(), hostMusic.position);
    guestMusic.position = 0;
    for (int i = 0; i < 59; ++i) frame();
    EXPECT_EQ(guestMusic.seeks.size(), 2u) << "and not again for 60 frames";
    // This is the 60th frame after the last correction and the first in which another may happen.
    frame();
    EXPECT_EQ(guestMusic.seeks.size(), 3u);
    // A change of track does not wait for the hold-off, which the seek just above has started
    // anew.
    hostMusic.track = 7;
    frame();
    EXPECT_EQ(guestMusic.started, (std::vector<int64_t>{4, 7}));
    EXPECT_EQ(guestMusic.track, 7);
}

// The replica's visuals step the grid once more on top of the frame
// update's step: the guest's pattern scrolls at twice the host's 20 a second.
TEST_F(netPair, GuestAdvancesTheGridTwiceAndDropsBadFrames) {
    SceneDoor::presentation(guest.scene).gridOffset = 0;
    // Three bytes that are no compressed frame. The update still succeeds and its visuals still
    // run; the rejection count is the one trace.
    guestConn.state.PutLatest(mp::Message{mp::MsgType::State, 0, {1, 2, 3}});
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_NEAR(SceneDoor::presentation(guest.scene).gridOffset, 40.0 / 60, 1e-9);
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.session->rejectedFrames, 1);
}

// 70 queued messages less the 64 taken leave 6 for later updates, so a flood of messages cannot
// hold up a tick. processNetworkMessages is called by itself, so exactly one pass over the queue
// is measured.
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
    // Type 5 is the wave request that is accepted further down. These two cases differ from it by
    // a single field, so that field is what gets them refused.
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
    // The same payload that seat 1 may send is refused for seat 2, so the seat number is checked
    // apart from the content.
    EXPECT_FALSE(validateRemoteAction(host.scene, 2, wave)) << "no third seat";
}

// A seat's prices are its own: the encounter's cost factor and the seat's
// stars, truncated, and no price at all when a factor or the result is unusable.
TEST_F(netPair, ASeatsPricesUseItsOwnStars) {
    // A copy of the definition, so its cost can vary from case to case without touching the shared
    // content.
    data::TowerDef hundred = *data::GetTower("pulse");
    hundred.Cost = 100;
    World& w = SceneDoor::world(host.scene);
    multiplayerState& m = SceneDoor::modes(host.scene).mp;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct priceCase {
        const char* name;
        double daily, star;
        int64_t cost;
        std::optional<int64_t> want;
    };
    // The first case is 100 * 1.15 * 0.9 = 103.5, and the price is 103: truncated, not rounded. A
    // price of nullopt means that the seat cannot buy at all, which is different from a price of
    // 0. The cost of 1000000001 lies one past the highest accepted price.
    const priceCase cases[] = {
        {"daily and star", 1.15, 0.9, 100, 103},
        {"neutral", 1, 1, 100, 100},
        {"a not-a-number star", 1, nan, 100, std::nullopt},
        {"a zero star", 1, 0, 100, std::nullopt},
        {"above 1e9", 1, 1, 1'000'000'001, std::nullopt},
        {"a negative cost", 1, 1, -5, std::nullopt},
    };
    for (const priceCase& c : cases) {
        w.rules.mods.TowerCostMult = c.daily;
        m.players[1].StarMods.CostMult = c.star;
        hundred.Cost = c.cost;
        EXPECT_EQ(multiplayerTowerCost(host.scene, 1, hundred), c.want) << c.name;
    }
    // The encounter's factor goes back to 1, so the stars alone separate the two prices: 100 * 2
    // for seat 0, whose stars are the working ones, and 100 * 1 for seat 1, whose stars are in its
    // record.
    w.rules.mods.TowerCostMult = 1;
    SceneDoor::modes(host.scene).starMods.CostMult = 2;
    m.players[1].StarMods.CostMult = 1;
    hundred.Cost = 100;
    EXPECT_EQ(multiplayerTowerCost(host.scene, 0, hundred), 200) << "the acting seat's working stars";
    EXPECT_EQ(multiplayerTowerCost(host.scene, 1, hundred), 100) << "the guest's record, not the host's";
}

// The guest pays its own price: the host's dearer stars do not refuse a
// placement the guest's purse covers.
TEST_F(netPair, AGuestsPlacementIsPricedWithTheGuestsStars) {
    SceneDoor::modes(host.scene).starMods.CostMult = 2;
    multiplayerState& m = SceneDoor::modes(host.scene).mp;
    const int64_t price = data::GetTower("pulse")->Cost;
    // Exactly the neutral price. If the host's factor of 2 were applied the purse would be far too
    // small; at the guest's own price it ends at 0.
    m.players[1].Currency = price;
    auto [x, y] = freeSpot();
    placeFromGuest(x, y);
    exchange();
    ASSERT_EQ(SceneDoor::world(host.scene).towers.size(), 1u) << "placed on the guest's price";
    EXPECT_EQ(m.players[1].Currency, 0);
}

// An upgrade costs the level's price times the seat's upgrade stars, and the
// seat is charged that price.
TEST_F(netPair, AGuestsUpgradeIsPricedWithTheGuestsStars) {
    Tower* t = guestsFirstTower(host.scene);
    ASSERT_NE(t, nullptr);
    multiplayerState& m = SceneDoor::modes(host.scene).mp;
    // The tower's own upgrade price, before stars. It has to be above 1 so that half of it, cut to
    // a whole number, is still more than 0.
    const int64_t base = UpgradeCost(*t);
    ASSERT_GT(base, 1);
    m.players[1].StarMods.UpgradeCostMult = 2;
    m.players[1].Currency = base;
    mp::ActionPayload up;
    up.Type = replay::ActionUpgrade, up.TowerID = t->ID;
    // validateRemoteAction judges the request and changes nothing, so the same payload can be
    // judged again and later sent for real.
    EXPECT_EQ(multiplayerUpgradeCost(host.scene, 1, *t), 2 * base);
    EXPECT_FALSE(validateRemoteAction(host.scene, 1, up)) << "the base price is not enough at twice the stars";
    m.players[1].StarMods.UpgradeCostMult = 0.5;
    // base / 2 drops the remainder just as the price does: a base of 75 would cost 37 at half the
    // stars and leave exactly 0 in the purse.
    m.players[1].Currency = base / 2;
    const int64_t spent = m.players[1].MatchCurrencySpent;
    auto bytes = mp::EncodePayload(up);
    ASSERT_TRUE(bytes.has_value());
    hostConn.recv.TryPush(mp::Message{mp::MsgType::Action, 1, std::vector<uint8_t>(bytes->begin(), bytes->end())});
    ASSERT_TRUE(host.scene.Update());
    EXPECT_EQ(t->Level, 1) << "half the price at half the stars";
    EXPECT_EQ(m.players[1].Currency, 0) << "charged the seat's price";
    EXPECT_EQ(m.players[1].MatchCurrencySpent, spent) << "a checked upgrade is not counted as spent";
    // Infinity gives no price, and without a price a purse of a million does not help.
    m.players[1].StarMods.UpgradeCostMult = std::numeric_limits<double>::infinity();
    m.players[1].Currency = 1'000'000;
    EXPECT_FALSE(validateRemoteAction(host.scene, 1, up)) << "an unusable factor prices nothing";
}

// A guest's placement meets the host's storage, guided steps and zones
// before the field's own rule.
TEST_F(netPair, AGuestsPlacementMeetsTheHostsGates) {
    auto [x, y] = freeSpot();
    // The payload is first accepted on the open field, so the refusals below can be put down to
    // the gate that was closed.
    mp::ActionPayload p;
    p.Type = replay::ActionPlace, p.TowerDefID = "pulse", p.PosX = x, p.PosY = y;
    ASSERT_TRUE(validateRemoteAction(host.scene, 1, p)) << "the open field";
    World& w = SceneDoor::world(host.scene);
    struct gateCase {
        const char* name;
        std::function<void()> close, open;
    };
    // A case closes one gate and opens it again, and the second check shows that nothing else was
    // in the way. In the first case the plan's limit is set to the number of towers already
    // standing, which leaves room for none. In the last, nextTowerID already stands at 0x7ffffffe,
    // and no further network number can be given.
    const gateCase cases[] = {
        {"full frozen storage",
         [&] { w.capacityFrozen = true, w.capacityPlan.Towers = int64_t(w.towers.size()); },
         [&] { w.capacityFrozen = false; }},
        {"a tower showcase step", [&] { SceneDoor::ariaRun(host.scene).towerShowcase.step = 2; },
         [&] { SceneDoor::ariaRun(host.scene).towerShowcase.step = 0; }},
        {"the last network number", [&] { w.nextTowerID = 0x7ffffffe; }, [&] { w.nextTowerID = 0; }},
    };
    for (const gateCase& c : cases) {
        c.close();
        EXPECT_FALSE(validateRemotePlacement(host.scene, 1, p)) << c.name;
        c.open();
        EXPECT_TRUE(validateRemotePlacement(host.scene, 1, p)) << c.name << " reopened";
    }
}

// The shared controls are checked before anything applies: the ready bits,
// the speed rules, the ping's kind and place, the purse and the states.
TEST_F(netPair, HostChecksAGuestsSharedControls) {
    // One update has to pass before the co-op runtime is active and the scene is in play, both of
    // which the checks below depend on.
    ASSERT_TRUE(host.scene.Update());
    coop::coopRuntime& rt = coopRoom(host.scene).runtime();
    sceneShellState& sh = SceneDoor::shell(host.scene);
    ASSERT_TRUE(rt.Active);
    ASSERT_EQ(sh.state, StatePlaying);
    multiplayerState& m = SceneDoor::modes(host.scene).mp;
    // The default target (900, 500) lies on the field, so a ping made here can fail by its kind
    // alone. offField then moves x to 1930, beyond the field's edge.
    auto payload = [](uint8_t type, int64_t index = 0, uint64_t proposal = 0) {
        mp::ActionPayload p;
        p.Type = type, p.SpeedIndex = index, p.ProposalID = proposal;
        p.TargetPosX = 900, p.TargetPosY = 500;
        return p;
    };
    mp::ActionPayload offField = payload(replay::ActionPing, 3);
    offField.TargetPosX = 1930;
    struct controlCase {
        const char* name;
        mp::ActionPayload p;
        std::function<void()> set;
        bool taken;
    };
    auto none = [] {};
    const int64_t speed = sh.gameSpeedIndex;
    // The masks hold one bit for each seat, so 2 is seat 1. A ping's kind is read from the low
    // byte: 0x103 counts as 3 and is taken, while 0 and 6 are outside the kinds. A transfer of 100
    // passes with a purse of 100 and fails with 99. A ProposalID other than 0 has to name an open
    // proposal, and here none is open.
    const controlCase cases[] = {
        {"a wave", payload(replay::ActionSendWave), none, true},
        {"a wave the seat already asked for", payload(replay::ActionSendWave), [&] { rt.WaveReadyMask = 2; }, false},
        {"a faster speed", payload(replay::ActionSpeed, speed + 1), none, true},
        {"the current speed", payload(replay::ActionSpeed, speed), none, false},
        {"a faster speed naming no open proposal", payload(replay::ActionSpeed, speed + 1, 9), none, false},
        {"a ping", payload(replay::ActionPing, 3), none, true},
        {"a ping's kind in the low byte", payload(replay::ActionPing, 0x103), none, true},
        {"a ping of kind 0", payload(replay::ActionPing, 0), none, false},
        {"a ping of kind 6", payload(replay::ActionPing, 6), none, false},
        {"a ping off the field", offField, none, false},
        {"a transfer", payload(replay::ActionCurrencyTransfer, 100), [&] { m.players[1].Currency = 100; }, true},
        {"a transfer the seat cannot pay", payload(replay::ActionCurrencyTransfer, 100),
         [&] { m.players[1].Currency = 99; }, false},
        {"a transfer naming no open proposal", payload(replay::ActionCurrencyTransfer, 100, 4),
         [&] { m.players[1].Currency = 500; }, false},
        {"a Unison with an empty meter", payload(replay::ActionUnison), [&] { rt.Resonance = 0; }, false},
        {"a vote during play", payload(replay::ActionPostgameVote, 1), none, false},
        {"a briefing answer during play", payload(replay::ActionFinishBriefing), none, false},
        {"a route outside the Switchyard", payload(replay::ActionRoutePropose), none, false},
        {"a resume", payload(replay::ActionResume), [&] { sh.state = StatePaused; }, true},
        {"a resume the seat already gave", payload(replay::ActionResume),
         [&] { sh.state = StatePaused, rt.PauseReadyMask = 2; }, false},
    };
    for (const controlCase& c : cases) {
        // The runtime and the scene's state are copied before the case changes them and put back
        // after it. The purse is not, so a case that depends on seat 1's currency has to set it
        // itself.
        const coop::coopRuntime kept = rt;
        const GameState state = sh.state;
        c.set();
        EXPECT_EQ(validateRemoteAction(host.scene, 1, c.p), c.taken) << c.name;
        rt = kept, sh.state = state;
    }
}

// A versus peer admits no ARIA state and no ARIA actions: sending one would
// close the host's own guest's link.
// The guest's keyboard and mouse for one update: a click presses and
// releases in it.
struct guestKeys final : InputView {
    // std::less<> makes the lookup transparent: contains() takes the string_view as it is and
    // builds no std::string for it.
    std::set<std::string, std::less<>> actions, keys;
    bool click = false;
    double x = 0, y = 0;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override { return actions.contains(a); }
    bool KeyJustPressed(std::string_view k) override { return keys.contains(k); }
    bool MouseJustPressed() override { return click; }
    bool MouseJustReleased() override { return click; }
    std::pair<double, double> PointerPosition() override { return {x, y}; }
};

// The HUD's WAVE button in the corner, as the desktop's calls the wave.
struct waveCorner final : presentationControls {
    // The button is the corner from the origin to 20 by 20. Returning true claims the click; false
    // leaves it to the palette or the field, which the other clicks of the test need.
    bool WaveButtonClick(inputRoom s, double x, double y) override {
        if (x > 20 || y > 20) return false;
        startWaveFromLocalInput(s);
        return true;
    }
    bool SpeedControlsClick(inputRoom, double, double) override { return false; }
    phoneControlRect AutoSendButton() override { return {}; }
    upgradePanelGeometry UpgradePanel(const sceneView&, const Tower&) override { return {}; }
    targetingModalPlace TargetingModal(const sceneView&, const Tower&) override { return {}; }
    const Enemy* SelectableEnemyAt(const sceneView&, double, double) override { return nullptr; }
};

// Drives the guest by keys and clicks, as a player does, and reads the result from the messages it
// sends. Choosing a tower type stays on the guest's machine; a placement, a wave call or a ping
// goes out as one action.
TEST_F(netPair, AGuestsPlayerInputSendsItsCommands) {
    guestKeys keys;
    waveCorner hud;
    guest.scene.SetInput(&keys);
    guest.scene.SetPresentationControls(&hud);
    selectionState& sel = SceneDoor::inputRun(guest.scene).sel;
    // The keys are emptied before `set` fills them, so a press lasts for one update and nothing is
    // still held from the step before.
    auto update = [&](auto set) {
        keys = {};
        set(keys);
        ASSERT_TRUE(guest.scene.Update());
    };
    auto lastSent = [&]() -> std::optional<mp::ActionPayload> {
        auto sent = sentActions(guestConn);
        if (sent.empty()) return std::nullopt;
        return sent.back();
    };
    ASSERT_TRUE(guest.scene.Update());
    ASSERT_EQ(SceneDoor::shell(guest.scene).state, StatePlaying);
    ASSERT_GE(sel.cachedUnlocked.size(), 3u);

    update([](guestKeys& k) { k.keys = {"2"}; });
    // Digit keys count from 1 and the list from 0, so "2" picks entry 1. The click that follows
    // uses cell 2, which is entry 2, so the selection has to change once more.
    EXPECT_EQ(sel.tower, sel.cachedUnlocked[1]) << "a digit picks the build type";
    const towerGridLayout grid = currentTowerGridLayout(layoutMetrics{}, sel.cachedUnlocked);
    // The click's position is taken from the layout the game itself works out, at its middle, so
    // the test does not depend on where the palette is drawn.
    const std::optional<phoneControlRect> cell = grid.cell(2, sel.panelScroll);
    ASSERT_TRUE(cell.has_value());
    update([&](guestKeys& k) { k.click = true, k.x = cell->X + cell->W / 2, k.y = cell->Y + cell->H / 2; });
    EXPECT_EQ(sel.tower, sel.cachedUnlocked[2]) << "a click on the palette picks it";
    const std::string type = sel.tower;
    EXPECT_TRUE(sentActions(guestConn).empty()) << "picking sends nothing";

    auto [fx, fy] = freeSpot();
    update([&](guestKeys& k) { k.click = true, k.x = fx, k.y = fy; });
    std::optional<mp::ActionPayload> place = lastSent();
    ASSERT_TRUE(place.has_value()) << "a field click asks the host";
    EXPECT_EQ(place->Type, replay::ActionPlace);
    EXPECT_EQ(place->TowerDefID, type);
    exchange();
    ASSERT_EQ(SceneDoor::world(host.scene).towers.size(), 1u);
    EXPECT_EQ(SceneDoor::world(host.scene).towers.front()->OwnerID, 1);

    struct pressCase {
        const char* name;
        std::function<void(guestKeys&)> press;
        replay::ActionType sent;
    };
    // Two ways to call a wave and one ping. For the ping the pointer rests at (900, 500), which
    // gives it a place on the field.
    const pressCase presses[] = {
        {"SPACE", [](guestKeys& k) { k.actions = {"start_wave"}; }, replay::ActionSendWave},
        {"the WAVE button", [](guestKeys& k) { k.click = true, k.x = 10, k.y = 10; }, replay::ActionSendWave},
        {"PING", [](guestKeys& k) { k.actions = {"coop_ping"}, k.x = 900, k.y = 500; }, replay::ActionPing},
    };
    for (const pressCase& c : presses) {
        SCOPED_TRACE(c.name);
        const size_t before = sentActions(guestConn).size();
        update(c.press);
        ASSERT_EQ(sentActions(guestConn).size(), before + 1) << "one press, one command";
        EXPECT_EQ(lastSent()->Type, c.sent);
        EXPECT_EQ(lastSent()->PlayerID, 1);
    }
    exchange();
    // Bit value 2 in the ready mask is seat 1. The guest called the wave twice, by key and by
    // button, and the seat is simply ready.
    EXPECT_EQ(SceneDoor::coop(host.scene).runtime().WaveReadyMask & 2, 2) << "the guest's seat is ready";
    EXPECT_NE(SceneDoor::coop(host.scene).runtime().Pings[1].Serial, 0u);
    // keys and hud are locals, so the scene lets go of both before they are destroyed.
    guest.scene.SetInput(nullptr);
    guest.scene.SetPresentationControls(nullptr);
}

// Versus keeps only its next-wave call to itself; its ARIA actions travel
// without an ARIA state after them.
TEST(NetSend, VersusSendsEveryActionButTheNextWaveCall) {
    struct sendCase {
        uint8_t kind, type;
        bool sent;
    };
    // Kind 1 is a versus match and kind 0 co-op. Type 5 is the next-wave call and types 7 and 8
    // are ARIA's, so the one action held back is type 5 in versus.
    const sendCase cases[] = {{1, 7, true}, {1, 8, true}, {1, 5, false}, {1, 0, true},
                              {0, 7, true},  {0, 8, true},  {0, 5, true}};
    for (const sendCase& c : cases) {
        memoryConn conn{true};
        Scene s;
        s.SetMultiplayerConn(&conn, true, 1, 0);
        s.SetMultiplayerMatchKind(c.kind);
        replay::Action a;
        a.Type = c.type;
        // The return value and the log have to agree: where it says false, no action message may
        // have been written.
        EXPECT_EQ(netSendAction(s, a), c.sent) << int(c.kind) << " " << int(c.type);
        size_t actions = 0, aria = 0;
        // A comparison adds 1 or 0, so one pass over the log counts both kinds of message.
        for (const mp::Message& m : conn.sent) actions += m.Type == mp::MsgType::Action, aria += m.Type == mp::MsgType::ARIAState;
        EXPECT_EQ(actions, c.sent ? 1u : 0u);
        // A co-op host's ARIA command is followed by ARIA's state.
        EXPECT_EQ(aria, c.kind == 0 && (c.type == 7 || c.type == 8) ? 1u : 0u) << int(c.kind) << " " << int(c.type);
    }
}

// For the loaded seat the working currency is the true value, and its record may be older; for the
// other seat the record is all there is. Crediting has to respect both. The last argument says
// whether the credit counts as income of the wave.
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
    // The credit is added to the working value, 120 + 5 = 125, and the record is then set to the
    // same figure. Starting from the record's old 100 would have lost 20.
    creditPlayerCurrency(e.scene, 0, 5, true);
    EXPECT_EQ(w.currency, 125);
    EXPECT_EQ(m.players[0].Currency, 125);
    // Only the 5 appears here: the 30 given to seat 1 was passed with false.
    EXPECT_EQ(w.waveIncome.currentWaveIncome, income + 5);
    creditPlayerCurrency(e.scene, 2, 5, false);
    EXPECT_EQ(w.currency, 125) << "no third seat";
}

// A sale pays the tower's owner seat, not whichever seat acts, and is no
// wave income.
TEST(NetSeats, ASaleCreditsTheOwnersSeat) {
    headlessEncounter e;
    e.scene.SetMode(ModeCoop);
    e.scene.SetLevel(1);
    SceneDoor::ariaRun(e.scene).aria.mcpSkipBriefing = true;
    e.scene.OnEnter();
    World& w = SceneDoor::world(e.scene);
    multiplayerState& m = SceneDoor::modes(e.scene).mp;
    ASSERT_TRUE(m.seatsReady);
    ASSERT_EQ(m.activePlayerID, 0);
    const data::TowerDef* pulse = data::GetTower("pulse");
    std::optional<geom::Vec2> at;
    for (double y = 120; y < 1000 && !at; y += 40)
        for (double x = 340; x < 1860 && !at; x += 40)
            if (canPlaceTowerForPlayer(w, 1, x, y)) at = geom::Vec2{x, y};
    ASSERT_TRUE(at);
    // Built while seat 0 acts and handed to seat 1 afterwards, so the acting seat and the owner
    // differ when the tower is sold.
    Tower* t = placeTowerCore(e.scene, pulse, 0, at->X, at->Y);
    ASSERT_NE(t, nullptr);
    t->OwnerID = 1;
    const int64_t refund = towerSellValue(w, t);
    // A refund of 0 would let the checks on the purses pass without any credit, so it is ruled out
    // first.
    ASSERT_GT(refund, 0);
    m.players[1].Currency = 50;
    const int64_t own = w.currency, income = w.waveIncome.currentWaveIncome;
    sellTower(e.scene, t);
    EXPECT_TRUE(w.towers.empty());
    EXPECT_EQ(m.players[1].Currency, 50 + refund) << "the owner's purse";
    EXPECT_EQ(w.currency, own) << "the acting seat's purse stays";
    EXPECT_EQ(w.waveIncome.currentWaveIncome, income);
}

// Local two-seat play: the mode key cycles the acting seat's tower.
TEST(NetSeats, TheActingSeatCyclesItsTowersMode) {
    headlessEncounter e;
    e.scene.SetMode(ModeCoop);
    e.scene.SetLevel(1);
    SceneDoor::ariaRun(e.scene).aria.mcpSkipBriefing = true;
    e.scene.OnEnter();
    World& w = SceneDoor::world(e.scene);
    multiplayerState& m = SceneDoor::modes(e.scene).mp;
    ASSERT_TRUE(m.seatsReady);
    m.activePlayerID = 1;
    std::optional<geom::Vec2> at;
    for (double y = 120; y < 1000 && !at; y += 40)
        for (double x = 340; x < 1860 && !at; x += 40)
            if (canPlaceTowerForPlayer(w, 1, x, y)) at = geom::Vec2{x, y};
    ASSERT_TRUE(at);
    Tower* t = placeTowerCore(e.scene, data::GetTower("pulse"), 0, at->X, at->Y);
    ASSERT_NE(t, nullptr);
    t->OwnerID = 1;
    // Two modes, the present one and the next, so that there is something to cycle to.
    const TowerMode modes[] = {t->ActiveMode, t->ActiveMode + 1};
    setAvailableModes(*t, modes);
    selectTower(e.scene, t);
    // The snapshot is filled in by hand and dispatched directly, so no key binding comes into it.
    inputSnapshot in;
    in.actions[size_t(gameAction::cycleMode)] = true;
    dispatchPlayerInput(e.scene, in);
    // Cycling starts a reconfiguration and does not switch on the spot, so the flag is what shows
    // that the key was heard.
    EXPECT_TRUE(t->Reconfiguring);
}

// Local two-seat co-op on level 1 with these keys as its input, into play.
void enterLocalCoopPlaying(headlessEncounter& e, guestKeys& keys) {
    e.scene.SetMode(ModeCoop);
    e.scene.SetLevel(1);
    SceneDoor::ariaRun(e.scene).aria.mcpSkipBriefing = true;
    e.scene.OnEnter();
    e.scene.SetInput(&keys);
    // A failed ASSERT ends this helper but not the test, so callers ask HasFatalFailure() before
    // they go on.
    ASSERT_TRUE(e.scene.Update());
    ASSERT_EQ(SceneDoor::shell(e.scene).state, StatePlaying);
}

// Local two-seat play: F5 hands the controls to the other seat, each seat
// keeping its own purse; with a connection the key does nothing.
TEST(NetSeats, F5SwapsTheActingSeatOnlyWithoutAConnection) {
    // Gives seat 0 a set of marks that are easy to recognise, swaps to seat 1 and back, and looks
    // for the marks in the record while the seat is away and in the working state once it has
    // returned.
    headlessEncounter e;
    guestKeys keys;
    enterLocalCoopPlaying(e, keys);
    if (HasFatalFailure()) return;
    World& w = SceneDoor::world(e.scene);
    multiplayerState& m = SceneDoor::modes(e.scene).mp;
    ASSERT_EQ(m.activePlayerID, 0);
    // 77 is in seat 1's record and 120 in the working currency of seat 0. The swap has to write
    // 120 into seat 0's record before it loads 77, or the purse of the seat that leaves would be
    // lost.
    m.players[1].Currency = 77;
    w.currency = 120;
    selectionState& sel = SceneDoor::inputRun(e.scene).sel;
    const std::string atEntry = sel.tower;
    sel.tower = "rapid";
    sel.showingUpgradeUI = true;
    ariaState& aria = SceneDoor::ariaRun(e.scene).aria;
    aria.firewallPlacing = true;
    aria.firewallStart = {640, 300};
    keys.keys = {"F5"};
    ASSERT_TRUE(e.scene.Update());
    EXPECT_EQ(m.activePlayerID, 1);
    EXPECT_EQ(m.players[0].Currency, 120) << "the seat that left keeps its purse";
    EXPECT_TRUE(m.players[0].AriaFirewallPlacing) << "and its firewall drag";
    EXPECT_FALSE(aria.firewallPlacing);
    EXPECT_EQ(aria.firewallStart.X, 0);
    EXPECT_EQ(w.currency, 77);
    EXPECT_EQ(sel.tower, atEntry) << "the other seat keeps its own choice";
    EXPECT_FALSE(sel.showingUpgradeUI);
    // guestKeys reports a listed key as just pressed in each update, so the list has to be emptied
    // to let go of the key; left in, F5 would swap again in the next update.
    keys.keys = {};
    ASSERT_TRUE(e.scene.Update());
    EXPECT_EQ(m.activePlayerID, 1) << "one press, one swap";
    keys.keys = {"F5"};
    ASSERT_TRUE(e.scene.Update());
    EXPECT_EQ(m.activePlayerID, 0);
    EXPECT_EQ(w.currency, 120);
    EXPECT_EQ(sel.tower, "rapid");
    EXPECT_TRUE(sel.showingUpgradeUI);
    EXPECT_TRUE(aria.firewallPlacing);
    EXPECT_EQ(aria.firewallStart.X, 640);
    EXPECT_EQ(aria.firewallStart.Y, 300);
    e.scene.SetInput(nullptr);
}

// The swap is the development tools' own: neither their stepping nor a
// discovery card up, which both hold the player's commands, holds it.
TEST(NetSeats, F5SwapsUnderTheDiscoveryCardAndWhileStepping) {
    headlessEncounter e;
    guestKeys keys;
    enterLocalCoopPlaying(e, keys);
    if (HasFatalFailure()) return;
    multiplayerState& m = SceneDoor::modes(e.scene).mp;
    ASSERT_EQ(m.activePlayerID, 0);
    synergyBadgeState& badge = SceneDoor::world(e.scene).towerSide.synergy.badge;
    // An active badge is the discovery card, under which the player's own commands are held.
    badge.active = true;
    keys.keys = {"F5"};
    ASSERT_TRUE(e.scene.Update());
    EXPECT_EQ(m.activePlayerID, 1) << "under the discovery card";
    badge.active = false;
    // The badge is cleared before the stepping flag is set, so the second swap meets one condition
    // at a time.
    SceneDoor::dev(e.scene).mcpStepping = true;
    keys.keys = {};
    ASSERT_TRUE(e.scene.Update());
    keys.keys = {"F5"};
    ASSERT_TRUE(e.scene.Update());
    EXPECT_EQ(m.activePlayerID, 0) << "while the tools step";
    SceneDoor::dev(e.scene).mcpStepping = false;
    e.scene.SetInput(nullptr);
}

TEST_F(netPair, F5DoesNothingWhileConnected) {
    guestKeys keys;
    keys.keys = {"F5"};
    host.scene.SetInput(&keys);
    const int64_t acting = SceneDoor::modes(host.scene).mp.activePlayerID;
    // The key counts as pressed in all three updates. Three swaps would leave the other seat
    // acting, so the equality below could not hold by accident.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(host.scene.Update());
    EXPECT_EQ(SceneDoor::modes(host.scene).mp.activePlayerID, acting);
    host.scene.SetInput(nullptr);
}

// Narrowing saturates at the bounds of the target type, cuts fractions towards zero and turns NaN
// into 0: -3.7 becomes -3, 70000 as uint16 becomes 65535, -5 as uint8 becomes 0. In C++ a plain
// conversion of a floating-point value that does not fit is undefined behaviour, hence a function
// for it.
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

// A link that drops and comes back: both ends agree on epoch 7 once the
// guest's redial (instant here) succeeds.
struct netLink : netPair {
    // Atomic because the redial runs beside the test's own thread, which watches `dials` while a
    // slow attempt is still asleep.
    std::atomic<int> dials{0};
    std::atomic<bool> slowDial{false};

    // The session is made when the scene enters, so the guest's recovery and redial can be
    // replaced only after the base SetUp has run. The redial here needs no network: it counts the
    // attempt and marks the guest's end as connected.
    void SetUp() override {
        netPair::SetUp();
        netSession& g = guestSession();
        g.guestRecovery = multiplayer::match::GuestRecovery(std::chrono::milliseconds(1));
        g.redial = [this]() -> Result<void> {
            ++dials;
            if (slowDial) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            guestConn.connected = true;  // a redial that succeeds has the link up again
            return Ok();
        };
    }
    netSession& hostSession() { return *SceneDoor::modes(host.scene).mp.session; }
    netSession& guestSession() { return *SceneDoor::modes(guest.scene).mp.session; }
    // Lowers the flag on both ends and tells neither scene. Each side finds out in its own next
    // Update, so a test decides who notices first.
    void cut() { hostConn.connected = guestConn.connected = false; }
    // Runs the guest until its redial reports, then brings the link back.
    void redialAndRestore(uint64_t epoch = 7) {
        // With a deadline a redial that fails to report ends in a failed assertion and not in a
        // test that hangs.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // In this update the guest notices the loss and starts to redial; the loop then updates it
        // until the result has been collected.
        ASSERT_TRUE(guest.scene.Update());
        while (guestSession().guestRecovery.Reconnecting() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(guest.scene.Update());
        }
        ASSERT_FALSE(guestSession().guestRecovery.Reconnecting());
        // The redial raised the guest's flag alone, so the host's is raised here. Both ends get
        // the same epoch, which the full sync needs: with 0 the host sends none.
        hostConn.connected = guestConn.connected = true;
        hostConn.epoch = guestConn.epoch = epoch;
    }
    static size_t sentOfType(const memoryConn& c, mp::MsgType t) {
        size_t n = 0;
        for (const mp::Message& m : c.sent) n += m.Type == t;
        return n;
    }
    // Searches from the newest message back and returns its payload as text. An empty string means
    // that no such message was sent, which callers rule out before they use the result.
    static std::string lastOfType(const memoryConn& c, mp::MsgType t) {
        for (auto it = c.sent.rbegin(); it != c.sent.rend(); ++it)
            if (it->Type == t) return std::string(it->Payload.begin(), it->Payload.end());
        return {};
    }
    // The host builds first and the guest second, so on the host's field towers[0] belongs to seat
    // 0 and towers[1] to seat 1. Tests that use this helper rely on that order.
    void buildTwoTowers() {
        auto [hx, hy] = freeSpot(3);
        encounterCommand own;
        own.kind = commandKind::place, own.towerType = "pulse", own.x = hx, own.y = hy;
        ASSERT_TRUE(submitCommand(host.scene, own));
        ASSERT_TRUE(guest.scene.Update());
        auto [x, y] = freeSpot();
        placeFromGuest(x, y);
        exchange();
        ASSERT_EQ(SceneDoor::world(host.scene).towers.size(), 2u);
    }
    // Lost and back: the host has sent its full sync, which the guest has not read.
    std::string loseAndCatchFullSync() {
        // The host has to run one update while the link is down, or it would not notice that its
        // guest was gone and would have no reason to send a full sync. These checks are EXPECT
        // because a gtest ASSERT can stand only in a function that returns void.
        cut();
        EXPECT_TRUE(host.scene.Update());
        redialAndRestore();
        EXPECT_TRUE(host.scene.Update());
        // Emptying the queue keeps the guest from installing the sync by itself. The test gets the
        // text and hands it to handleFullSync when it wants to, altered or not.
        while (guestConn.recv.TryPop()) {
        }
        return lastOfType(hostConn, mp::MsgType::FullSync);
    }
};

// An action that arrives while a reconnect's snapshot is not committed is
// dropped on either side, and says so.
TEST_F(netLink, ActionsWaitForTheReconnectSnapshot) {
    auto [x, y] = freeSpot();
    placeFromGuest(x, y);
    ASSERT_FALSE(guestConn.sent.empty());
    // A copy of a genuine placement. The host would accept it at another time, so if it is
    // dropped, the recovery is the reason.
    const mp::Message act = guestConn.sent.back();
    ASSERT_EQ(act.Type, mp::MsgType::Action);
    // The first delivery is taken out of the host's queue, so the copy pushed later is the one
    // that is judged.
    while (hostConn.recv.TryPop()) {
    }
    cut();
    ASSERT_TRUE(host.scene.Update());
    ASSERT_TRUE(hostSession().hostRecovery.Recovering());
    hw::testing::LogCapture cap;
    ASSERT_TRUE(hostConn.recv.TryPush(act));
    ASSERT_TRUE(host.scene.Update());
    // The guest has not looked at the link since the cut. This update lets it notice, so the
    // action pushed next arrives while it is recovering.
    ASSERT_TRUE(guest.scene.Update());
    ASSERT_TRUE(guestSession().guestRecovery.Disconnected());
    ASSERT_TRUE(guestConn.recv.TryPush(act));
    ASSERT_TRUE(guest.scene.Update());
    // Two lines, one from each side. An empty field alone would not show that the guest also
    // dropped its copy.
    EXPECT_EQ(std::count(cap.lines.begin(), cap.lines.end(),
                         "[MP] dropped action while reconnect snapshot is uncommitted\n"),
              2);
    EXPECT_TRUE(SceneDoor::world(host.scene).towers.empty());
}

// A link that came back before the host looked (the versus bot's loopback)
// still lost its guest: the host recovers it as it would a cut one.
TEST(netRecovery, AnObservedRecoveryPausesTheHostAndSendsAFullSync) {
    // Adds the recovery report to the memory connection. The test sets `pending`, a look at it
    // leaves it standing, and consuming it returns the value and clears it in one step, so one
    // recovery is reported once.
    struct observedConn final : memoryConn, mp::RecoveryObserver {
        bool pending = false;
        bool RecoveryObservationPending() const override { return pending; }
        bool ConsumeRecoveryObservation() override { return std::exchange(pending, false); }
    };
    observedConn hostConn;
    memoryConn guestConn{false};
    memoryConn::link(hostConn, guestConn);
    headlessEncounter host;
    netPair::enter(host, &hostConn, true);
    // A full sync needs an epoch other than 0.
    hostConn.epoch = 7;
    ASSERT_TRUE(host.scene.Update());
    const GameState before = SceneDoor::shell(host.scene).state;
    ASSERT_NE(before, StatePaused);
    EXPECT_FALSE(multiplayerRecoveryPending(host.scene));
    hostConn.pending = true;
    EXPECT_TRUE(multiplayerRecoveryPending(host.scene)) << "connected, but a recovery waits to be seen";
    // The link counts as connected throughout, so the pause below can have come from the observed
    // recovery alone.
    ASSERT_TRUE(host.scene.Update());
    EXPECT_FALSE(hostConn.pending) << "seen once";
    EXPECT_EQ(SceneDoor::shell(host.scene).state, StatePaused);
    ASSERT_TRUE(host.scene.Update());
    size_t fullSyncs = 0;
    for (const mp::Message& m : hostConn.sent) fullSyncs += m.Type == mp::MsgType::FullSync;
    EXPECT_EQ(fullSyncs, 1u) << "the guest that came back gets the match again";
    EXPECT_TRUE(multiplayerRecoveryPending(host.scene)) << "until it acknowledges";
}

// Walks through the whole recovery in its order: the host pauses, the guest redials, the host
// sends the full sync, the guest installs and acknowledges it, the host commits and answers ready,
// and the guest resumes. The host is pending until the acknowledgement and the guest until the
// ready, so neither plays on with a field the other has not confirmed.
TEST_F(netLink, LostGuestPausesOnceRedialsAndResumesFromTheFullSync) {
    buildTwoTowers();
    const GameState before = SceneDoor::shell(host.scene).state;
    cut();
    // Five updates without a link. The pause is entered in one of them and must not be counted
    // again in the others.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(host.scene.Update());
    EXPECT_EQ(SceneDoor::shell(host.scene).state, StatePaused);
    EXPECT_EQ(hostSession().pauses, 1);
    EXPECT_TRUE(multiplayerRecoveryPending(host.scene));
    EXPECT_TRUE(linkStatusOf(SceneDoor::modes(host.scene).mp).clientDisconnected) << "the overlay's report";

    // While the guest recovers its commands go nowhere.
    redialAndRestore();
    EXPECT_EQ(dials.load(), 1);
    // The log already holds the placement from buildTwoTowers, so the count before the command is
    // what the count after it is held against.
    const size_t actionsBefore = sentOfType(guestConn, mp::MsgType::Action);
    auto [x, y] = freeSpot(1);
    encounterCommand c;
    c.kind = commandKind::place, c.towerType = "pulse", c.x = x, c.y = y;
    (void)submitCommand(guest.scene, c);
    EXPECT_EQ(sentOfType(guestConn, mp::MsgType::Action), actionsBefore);
    EXPECT_TRUE(multiplayerRecoveryPending(guest.scene)) << "back, but not yet synchronised";
    EXPECT_TRUE(linkStatusOf(SceneDoor::modes(guest.scene).mp).disconnected);

    // The guest's field has drifted: the full sync puts it right.
    Tower* drifted = numbered(guest.scene, SceneDoor::world(host.scene).towers[0]->ID);
    ASSERT_NE(drifted, nullptr);
    // The host's copy is at level 0, so a 2 left on the guest after the sync would mean that the
    // field was not rebuilt from it.
    drifted->Level = 2;

    ASSERT_TRUE(host.scene.Update());  // sends the full sync
    ASSERT_EQ(sentOfType(hostConn, mp::MsgType::FullSync), 1u);
    ASSERT_TRUE(guest.scene.Update());  // checks, installs, acknowledges
    ASSERT_EQ(sentOfType(guestConn, mp::MsgType::FullSyncAck), 1u);
    EXPECT_EQ(SceneDoor::shell(guest.scene).state, before) << "the keyframe carries the state play resumes in";
    EXPECT_TRUE(multiplayerRecoveryPending(guest.scene)) << "installed, waiting for the host's commit";
    ASSERT_TRUE(host.scene.Update());  // commits and answers ready
    EXPECT_EQ(sentOfType(hostConn, mp::MsgType::FullSyncReady), 1u);
    EXPECT_EQ(SceneDoor::shell(host.scene).state, before);
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_FALSE(multiplayerRecoveryPending(guest.scene));
    EXPECT_FALSE(multiplayerRecoveryPending(host.scene));
    EXPECT_FALSE(linkStatusOf(SceneDoor::modes(guest.scene).mp).disconnected);

    const World& hw = SceneDoor::world(host.scene);
    const World& gw = SceneDoor::world(guest.scene);
    ASSERT_EQ(gw.towers.size(), hw.towers.size());
    // The towers are compared by their place in the list as well as by number, so the sync has to
    // keep the host's order. Records of a frame refer to towers by position.
    for (size_t i = 0; i < hw.towers.size(); ++i) {
        const Tower& h = *hw.towers[i];
        const Tower& g = *gw.towers[i];
        EXPECT_EQ(g.ID, h.ID);
        EXPECT_EQ(g.Def, h.Def);
        EXPECT_EQ(g.OwnerID, h.OwnerID);
        EXPECT_EQ(g.Level, h.Level);
        EXPECT_NEAR(g.Pos.X, h.Pos.X, 1e-6);
        EXPECT_NEAR(g.Pos.Y, h.Pos.Y, 1e-6);
    }
    EXPECT_EQ(gw.nextTowerID, hw.nextTowerID);
    // The undo slots belong to the synchronised state. Without them the returning guest could not
    // take back the placement the host still offers.
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.undoByPlayer[1].tower,
              SceneDoor::modes(host.scene).mp.undoByPlayer[1].tower);
}

// A synchronised tower whose type has no prepared loadout on the guest takes
// the guest profile's unlocked skills, as the guest's own placement would.
TEST_F(netLink, FullSyncFallsBackToTheProfilesSkills) {
    // A profile that has one skill, for pulse alone, and neutral answers to everything else. Both
    // towers of this test are pulses, so both have to show the skill.
    struct skilledProfile final : neutralSaveManager, towerLoadoutSource {
        std::vector<data::SkillID> GetUnlockedSkillsForTower(std::string_view t) override {
            return t == "pulse" ? std::vector<data::SkillID>{"pulse_dmg_1"} : std::vector<data::SkillID>{};
        }
        std::string GetActiveMode(std::string_view) override { return {}; }
        std::vector<std::string> GetUnlockedModes(std::string_view) override { return {}; }
        bool IsManualTargetingUnlocked(std::string_view) override { return false; }
        std::pair<int64_t, int8_t> GetTargetingMode(std::string_view) override { return {0, 0}; }
    } profile;
    buildTwoTowers();
    guest.scene.SetSaveManager(&profile);
    // With no loadout prepared, the install has to ask the profile. Left in place, the loadouts
    // would answer first and the skill would not be seen.
    SceneDoor::world(guest.scene).towerSide.towerLoadouts.clear();
    cut();
    ASSERT_TRUE(host.scene.Update());
    redialAndRestore();
    ASSERT_TRUE(host.scene.Update());  // sends the full sync
    ASSERT_TRUE(guest.scene.Update());  // installs it
    ASSERT_EQ(sentOfType(guestConn, mp::MsgType::FullSyncAck), 1u);
    const World& gw = SceneDoor::world(guest.scene);
    ASSERT_EQ(gw.towers.size(), 2u);
    // The factor 1.15 comes from pulse_dmg_1; a tower installed without skills would not have it.
    for (const Tower* t : gw.towers) EXPECT_DOUBLE_EQ(t->SkillDamageMult, 1.15) << t->ID;
    // `profile` is a local, so the guest goes back to its own save manager before it is destroyed.
    guest.scene.SetSaveManager(&guest.saves);
}

TEST_F(netLink, GuestRejectsATamperedOrReplayedFullSyncAndKeepsItsField) {
    buildTwoTowers();
    const std::string sealed = loseAndCatchFullSync();
    ASSERT_FALSE(sealed.empty());
    Tower* kept = SceneDoor::world(guest.scene).towers[0];
    // The guest's tower is marked with a level the sync does not have. As long as the 2 is there,
    // the sync has not been installed.
    kept->Level = 2;

    std::string tampered = sealed;
    // The key with its quotes and colon is 16 characters long, so `at` is the first digit of the
    // value. That digit is replaced by another, 9 by 8 and the rest by the next higher, for
    // instance 2 by 3: the text keeps its length and still parses, but no longer agrees with its
    // seal.
    const size_t at = tampered.find("\"next_tower_id\":") + 16;
    tampered[at] = tampered[at] == '9' ? '8' : char(tampered[at] + 1);
    handleFullSync(guest.scene, tampered);
    EXPECT_EQ(sentOfType(guestConn, mp::MsgType::FullSyncAck), 0u);
    EXPECT_EQ(SceneDoor::world(guest.scene).towers.size(), 2u);
    EXPECT_EQ(kept->Level, 2) << "a rejected full sync leaves the field as it was";

    // The untouched text is accepted after the altered one was refused, so a refusal does not use
    // up the transfer.
    handleFullSync(guest.scene, sealed);
    EXPECT_EQ(sentOfType(guestConn, mp::MsgType::FullSyncAck), 1u);
    handleFullSync(guest.scene, sealed);  // the same transfer again is stale
    EXPECT_EQ(sentOfType(guestConn, mp::MsgType::FullSyncAck), 1u);
    EXPECT_TRUE(multiplayerRecoveryPending(guest.scene));
}

// A full sync sends every enemy back to its pool: the enemy panel, the
// roguelike's apex mark and an intro card let go of theirs.
TEST_F(netLink, FullSyncLetsGoOfTheEnemiesItClears) {
    buildTwoTowers();
    const std::string sealed = loseAndCatchFullSync();
    ASSERT_FALSE(sealed.empty());
    // An enemy of the test's own, in no pool and on no field. Three holders point at it, with its
    // generation where they keep one, so they count as live references until the sync clears them.
    Enemy gone;
    SceneDoor::inputRun(guest.scene).sel.selectedEnemy = {&gone, gone.Generation};
    SceneDoor::modes(guest.scene).rogue.apexTarget = {&gone, gone.Generation};
    enemyIntroState& intro = SceneDoor::world(guest.scene).enemySide.intro;
    intro.active = true, intro.target = &gone, intro.enemyID = "tank";
    handleFullSync(guest.scene, sealed);
    ASSERT_EQ(sentOfType(guestConn, mp::MsgType::FullSyncAck), 1u);
    EXPECT_EQ(SceneDoor::inputRun(guest.scene).sel.selectedEnemy.E, nullptr);
    EXPECT_EQ(SceneDoor::modes(guest.scene).rogue.apexTarget.E, nullptr);
    EXPECT_FALSE(intro.active);
    EXPECT_EQ(intro.target, nullptr);
}

TEST_F(netLink, FullSyncCarriesTheCoopDirectorForThisEncounterOnly) {
    buildTwoTowers();
    coopRoom hostCoop(host.scene), guestCoop(guest.scene);
    ASSERT_NE(hostCoop.mission(), nullptr) << "a co-op level plays an operation";
    // A value to recognise the host's director by. It is set before the link is lost, so it is
    // part of the sealed sync.
    hostCoop.runtime().Resonance = 40;
    const std::string sealed = loseAndCatchFullSync();
    auto p = multiplayer::match::decodeSealedFullSync(sealed);
    ASSERT_TRUE(p.has_value());
    ASSERT_TRUE(p->CoopDirector.has_value());

    // A director of another encounter is refused before the field is touched.
    SceneDoor::modes(guest.scene).mp.encounterSerial = 5;
    // Fed under the wrong encounter serial. The check has to come before anything is cleared,
    // since a refused sync must leave both towers standing.
    handleFullSync(guest.scene, sealed);
    EXPECT_EQ(sentOfType(guestConn, mp::MsgType::FullSyncAck), 0u);
    EXPECT_EQ(SceneDoor::world(guest.scene).towers.size(), 2u);

    SceneDoor::modes(guest.scene).mp.encounterSerial = 0;
    // The guest's tick is far ahead of the host's. The sync has to set it back to the host's value
    // and not keep the larger one.
    guestCoop.runtime().Resonance = 3, guestCoop.runtime().Tick = 999999;
    guestCoop.runtime().Switchyard.PanelOpen = true;
    guestCoop.switchyardDecision().scroll = 120, guestCoop.switchyardDecision().focus = 3;
    guestCoop.switchyardDecision().focusVisible = true;
    handleFullSync(guest.scene, sealed);
    ASSERT_EQ(sentOfType(guestConn, mp::MsgType::FullSyncAck), 1u);
    EXPECT_EQ(guestCoop.runtime().Resonance, 40);
    EXPECT_EQ(guestCoop.runtime().Tick, hostCoop.runtime().Tick);
    // The decision starts afresh: the panel closed, its scroll and focus gone.
    EXPECT_FALSE(guestCoop.runtime().Switchyard.PanelOpen);
    EXPECT_EQ(guestCoop.switchyardDecision().scroll, 0);
    EXPECT_EQ(guestCoop.switchyardDecision().focus, 0);
    EXPECT_FALSE(guestCoop.switchyardDecision().focusVisible);
}

// Two ways in which the last steps can fail. An acknowledgement of another transfer commits
// nothing and leaves the host paused; a ready that the guest's connection will not commit empties
// the guest's field, so that it does not play on with a state that was not confirmed.
TEST_F(netLink, AMismatchedAckDoesNotCommitAndARefusedReadyEmptiesTheGuest) {
    buildTwoTowers();
    const std::string sealed = loseAndCatchFullSync();
    auto p = multiplayer::match::decodeSealedFullSync(sealed);
    ASSERT_TRUE(p.has_value());
    mp::FullSyncAckPayload wrong = multiplayer::match::fullSyncAckOf(*p);
    // The rest of the acknowledgement is right, so the transfer number by itself has to be enough
    // to refuse it.
    wrong.TransferID += 1;
    handleFullSyncAck(host.scene, *mp::EncodePayload(wrong));
    EXPECT_EQ(sentOfType(hostConn, mp::MsgType::FullSyncReady), 0u);
    EXPECT_EQ(SceneDoor::shell(host.scene).state, StatePaused);

    // Makes the guest's connection refuse to commit when the ready arrives.
    guestConn.commitReady = false;
    handleFullSync(guest.scene, sealed);
    ASSERT_EQ(SceneDoor::world(guest.scene).towers.size(), 2u);
    ASSERT_TRUE(host.scene.Update());  // the right acknowledgement commits
    ASSERT_EQ(sentOfType(hostConn, mp::MsgType::FullSyncReady), 1u);
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_TRUE(SceneDoor::world(guest.scene).towers.empty()) << "a failed ready fails closed";
    EXPECT_TRUE(multiplayerRecoveryPending(guest.scene));
}

TEST_F(netLink, HostWithoutASessionEpochSendsNoFullSync) {
    cut();
    ASSERT_TRUE(host.scene.Update());
    redialAndRestore(0);
    // Three updates, yet the transfer number ends at 1: the refused attempt is not repeated tick
    // after tick.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(host.scene.Update());
    EXPECT_EQ(sentOfType(hostConn, mp::MsgType::FullSync), 0u);
    EXPECT_EQ(SceneDoor::shell(host.scene).state, StatePaused);
    EXPECT_EQ(hostSession().fullSyncTransferID, 1u) << "the refused attempt used its number";
}

// A keyframe that could not be compressed says so, as a frame of play does;
// an empty or oversized one is refused as unbounded.
TEST(NetFullSync, AKeyframeThatFailsSaysWhy) {
    struct keyframeCase {
        Result<size_t> built;
        bool goes;
        const char* line;
    };
    // 2097216 bytes, which are 2 MiB and 64 bytes, is the largest keyframe that goes; one byte
    // more is refused with the same words as an empty one. A failed compression gets its own line
    // with the cause, so the two can be told apart in a log.
    const keyframeCase cases[] = {
        {Fail(Errorf("statesync: compress buffer too small")), false,
         "[MP Host] compress error: statesync: compress buffer too small"},
        {size_t(0), false, "[MP Host] refused reconnect without a bounded state keyframe"},
        {size_t(2097217), false, "[MP Host] refused reconnect without a bounded state keyframe"},
        {size_t(2097216), true, nullptr},
    };
    for (const keyframeCase& c : cases) {
        hw::testing::LogCapture logs;
        EXPECT_EQ(netdetail::boundedKeyframe(c.built), c.goes);
        if (c.line != nullptr) {
            EXPECT_TRUE(logs.Has(c.line)) << logs.Text();
        } else {
            EXPECT_TRUE(logs.Text().empty()) << logs.Text();
        }
    }
}

TEST_F(netLink, LeavingDuringARedialWaitsForItAndClosesTheLink) {
    // The redial sleeps for 100 ms, which leaves time to close the connection while it is running.
    slowDial = true;
    cut();
    ASSERT_TRUE(guest.scene.Update());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until the redial has begun. Shutting down earlier would test leaving before a redial
    // and not during one.
    while (dials.load() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(dials.load(), 1);
    // The redial function uses the fixture's connection, so the shutdown has to wait for it to
    // return before it lets the connection go.
    shutdownMultiplayerConnection(guest.scene);
    EXPECT_TRUE(guestConn.closed);
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.conn, nullptr);
    EXPECT_FALSE(guestSession().guestRecovery.Reconnecting());
    EXPECT_EQ(dials.load(), 1) << "no redial after the one in progress";
    EXPECT_FALSE(multiplayerRecoveryPending(guest.scene));
}

TEST_F(netLink, HostChecksAGuestsModeCycleAndUltimate) {
    buildTwoTowers();
    World& w = SceneDoor::world(host.scene);
    Tower* hosts = w.towers[0];
    Tower* guests = w.towers[1];
    ASSERT_EQ(guests->OwnerID, 1);
    // Both towers get the same two modes and an unlocked ultimate, so in the cycling cases the
    // owner is the one difference between them.
    for (Tower* t : {hosts, guests}) {
        t->availableModeBuf[0] = 0, t->availableModeBuf[1] = ModeSpray, t->AvailableModeCount = 2;
        t->UltUnlocked = true;
    }
    struct {
        const char* name;
        replay::ActionType type;
        Tower* tower;
        bool ready;
        bool accepted;
    } cases[] = {
        {"own tower cycles", replay::ActionCycleMode, guests, false, true},
        {"the host's tower does not", replay::ActionCycleMode, hosts, false, false},
        {"a ready ultimate fires", replay::ActionUltimate, guests, true, true},
        {"an ultimate not ready does not", replay::ActionUltimate, guests, false, false},
    };
    for (const auto& c : cases) {
        // The flags are set again in each case, because the case before may have left the tower
        // reconfiguring or its ultimate running.
        c.tower->Reconfiguring = false, c.tower->UltActive = false, c.tower->UltReady = c.ready;
        mp::ActionPayload p;
        p.Type = c.type, p.PlayerID = 1, p.TowerID = c.tower->ID;
        auto bytes = mp::EncodePayload(p);
        ASSERT_TRUE(bytes.has_value());
        hostConn.recv.TryPush(mp::Message{mp::MsgType::Action, 1, std::vector<uint8_t>(bytes->begin(), bytes->end())});
        hostConn.sent.clear();
        ASSERT_TRUE(host.scene.Update());
        auto answers = sentActions(hostConn);
        ASSERT_EQ(answers.size(), 1u) << c.name;
        EXPECT_EQ(!answers[0].Rejected, c.accepted) << c.name;
        // The answer and the tower have to agree: a rejected request must also have changed
        // nothing on the field.
        const bool changed = c.type == replay::ActionCycleMode ? c.tower->Reconfiguring : c.tower->UltActive;
        EXPECT_EQ(changed, c.accepted) << c.name;
    }
}

// The first star upgrade that carries the ability type, or null if there is none. The tests need a
// real definition, since the payloads name abilities by its identifier.
const data::StarUpgradeDef* abilityDef(data::ARIAAbilityType t) {
    for (const data::StarUpgradeDef* d : data::StarUpgradeList())
        if (d != nullptr && d->AbilityType == t) return d;
    return nullptr;
}

TEST_F(netPair, HostsARIAStateReachesTheCoopGuestAndCountsDown) {
    const data::StarUpgradeDef* boost = abilityDef(data::ARIAAbilityType(3));
    ASSERT_NE(boost, nullptr);
    ARIABoostZone z;
    // 0.2 s are 12 updates, which is why the loop further down may run at most that often.
    z.Pos = {700, 500}, z.Timer = 0.2, z.Def = boost;
    SceneDoor::world(host.scene).ariaBoostZones.push_back(z);
    // Called directly: the state has to reach the guest by its own message, without an action in
    // front of it.
    sendARIAState(host.scene);
    ASSERT_TRUE(guest.scene.Update());
    const auto& zones = SceneDoor::world(guest.scene).ariaBoostZones;
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_NEAR(zones[0].Pos.X, 700, 1e-6);
    EXPECT_EQ(zones[0].Def, boost);
    for (int i = 0; i < 12 && !zones.empty(); ++i) ASSERT_TRUE(guest.scene.Update());
    EXPECT_TRUE(zones.empty()) << "a zone with 0.2 s left is gone after 0.2 s of updates";

    // A versus host sends none: its guest would refuse it and lose the link.
    SceneDoor::modes(host.scene).mp.matchKind = 1;
    const size_t sent = hostConn.sent.size();
    // The zone is still on the host's field, so there would be something to send; the match kind
    // alone holds it back.
    sendARIAState(host.scene);
    EXPECT_EQ(hostConn.sent.size(), sent);
}

TEST_F(netPair, GuestTakesOnlyNewerSoundARIAStates) {
    // A state that is sound in every checked part and differs by its revision. -1 in both
    // targeting slots means that neither seat is aiming.
    auto state = [](uint32_t revision) {
        mp::ARIAStatePayload p;
        p.Revision = revision;
        p.TargetingSlots = {-1, -1};
        return p;
    };
    ASSERT_TRUE(applyAuthoritativeARIAState(guest.scene, false, state(7)));
    EXPECT_FALSE(applyAuthoritativeARIAState(guest.scene, false, state(7)));
    EXPECT_FALSE(applyAuthoritativeARIAState(guest.scene, false, state(5)));
    EXPECT_TRUE(applyAuthoritativeARIAState(guest.scene, false, state(9)));
    // A forced state also sets the revision back, here to 3. That is why 4 is newer right
    // afterwards, although 9 had been applied before.
    EXPECT_TRUE(applyAuthoritativeARIAState(guest.scene, true, state(3))) << "a full sync's state is forced";
    EXPECT_TRUE(applyAuthoritativeARIAState(guest.scene, false, state(4)));

    mp::ARIAStatePayload bad = state(10);
    // The three bad states carry revision 10, which would be new, so their content has to be the
    // reason for the refusal.
    bad.TargetingSlots[1] = 4;
    EXPECT_FALSE(applyAuthoritativeARIAState(guest.scene, false, bad));
    bad = state(10);
    bad.EMPFlashTimer = -0.1;
    EXPECT_FALSE(applyAuthoritativeARIAState(guest.scene, false, bad));
    bad = state(10);
    mp::ARIAFirewallSync wall;
    wall.StartX = -300, wall.EndX = 100, wall.Timer = 1, wall.DefID = abilityDef(data::ARIAAbilityType(2))->ID;
    bad.Firewalls.push_back(wall);
    EXPECT_FALSE(applyAuthoritativeARIAState(guest.scene, false, bad)) << "300 units left of the layout";
    // Revision 10 is still accepted: a refused state does not use up its number.
    EXPECT_TRUE(applyAuthoritativeARIAState(guest.scene, false, state(10)));
}

// Gives a seat an ability in a slot on both machines, ready to cast.
void giveSeatAbility(Scene& s, uint8_t seat, size_t slot, data::ARIAAbilityType type) {
    // The seat's record gets both the ability and the ownership of its upgrade, with the cooldown
    // at 0 and three charges, so a refusal in the tests does not come from a lack of either.
    sceneModeStates& m = SceneDoor::modes(s);
    ARIAAbility a;
    a.Type = type, a.Def = abilityDef(type), a.Cooldown = 0, a.Charges = 3;
    ASSERT_NE(a.Def, nullptr);
    // The seat owns it: a peer's ARIA state names only abilities a seat owns or its suite carries.
    m.mp.players[seat].AriaAbilities[slot] = a;
    m.mp.players[seat].AriaUpgrades[a.Def->ID] = true;
    // The seat loaded on this machine works on a copy in ariaRun. It has to be given the ability
    // as well, or commands and ticks would see the old slot.
    if (m.mp.activePlayerID == seat) SceneDoor::ariaRun(s).aria.abilities[slot] = a, SceneDoor::ariaRun(s).aria.upgrades[a.Def->ID] = true;
}

size_t messagesOf(const memoryConn& c, mp::MsgType t) {
    return size_t(std::count_if(c.sent.begin(), c.sent.end(), [&](const mp::Message& m) { return m.Type == t; }));
}

TEST_F(netPair, GuestsARIAActsForItsOwnSeatOnTheHost) {
    // Both machines hold the same abilities. Seat 0 has a Fermata in the same slot as seat 1, so a
    // cast charged to the wrong seat would show up in its cooldown.
    for (Scene* s : {&host.scene, &guest.scene}) {
        giveSeatAbility(*s, 1, 0, data::ARIAAbilityType::Fermata);
        giveSeatAbility(*s, 1, 1, data::ARIAAbilityType::Fortissimo);
        giveSeatAbility(*s, 0, 0, data::ARIAAbilityType::Fermata);
    }
    sceneModeStates& hm = SceneDoor::modes(host.scene);

    // An instant ability: cast for seat 1, seat 0's slot untouched, the state follows the echo.
    ASSERT_TRUE(submitCommand(guest.scene, indexCommand(commandKind::ariaSlot, 0)));
    exchange();
    auto answers = sentActions(hostConn);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].Rejected);
    // Seat 1 is not loaded on the host, so its cooldown is read from its record, and the host's
    // own from the working state.
    EXPECT_GT(hm.mp.players[1].AriaAbilities[0].Cooldown, 0);
    EXPECT_EQ(SceneDoor::ariaRun(host.scene).aria.abilities[0].Cooldown, 0) << "the host's own seat keeps its Fermata";
    EXPECT_EQ(messagesOf(hostConn, mp::MsgType::ARIAState), 1u);
    EXPECT_GT(SceneDoor::ariaRun(guest.scene).aria.abilities[0].Cooldown, 0) << "the guest shows its seat's cooldown from the host's state";
    EXPECT_GT(SceneDoor::ariaRun(guest.scene).aria.empFlashTimer, 0);

    // The same slot again while it cools down: refused, nothing more cast.
    hostConn.sent.clear();
    ASSERT_TRUE(submitCommand(guest.scene, indexCommand(commandKind::ariaSlot, 0)));
    exchange();
    answers = sentActions(hostConn);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].Rejected);
    EXPECT_EQ(messagesOf(hostConn, mp::MsgType::ARIAState), 0u);

    // A targeted one: the key arms seat 1's slot, the click casts it where the guest aimed.
    hostConn.sent.clear();
    ASSERT_TRUE(submitCommand(guest.scene, indexCommand(commandKind::ariaSlot, 1)));
    exchange();
    EXPECT_EQ(hm.mp.players[1].AriaTargetingSlot, 1);
    EXPECT_EQ(SceneDoor::ariaRun(host.scene).aria.targetingSlot, -1) << "the host's own aim is not armed";
    EXPECT_EQ(SceneDoor::ariaRun(guest.scene).aria.targetingSlot, 1);
    // The click names its slot as well as its place, and the host compares it with the slot seat 1
    // has armed.
    encounterCommand click = indexCommand(commandKind::ariaTarget, 1);
    click.x = 700, click.y = 500;
    ASSERT_TRUE(submitCommand(guest.scene, click));
    exchange();
    const auto& zones = SceneDoor::world(host.scene).ariaBoostZones;
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_NEAR(zones[0].Pos.X, 700, 1e-6);
    EXPECT_NEAR(zones[0].Pos.Y, 500, 1e-6);
    // The cast disarms the seat and starts the slot's cooldown in one go, so a second click finds
    // nothing armed.
    EXPECT_EQ(hm.mp.players[1].AriaTargetingSlot, -1);
    EXPECT_GT(hm.mp.players[1].AriaAbilities[1].Cooldown, 0);
    ASSERT_EQ(SceneDoor::world(guest.scene).ariaBoostZones.size(), 1u) << "the host's zone replaces the guest's";
    EXPECT_EQ(SceneDoor::ariaRun(guest.scene).aria.targetingSlot, -1);
}

// The host's cast clears its aim before the click goes out: the partner
// reads slot -1, a cast already made.
TEST_F(netPair, TheHostsCastSendsTheSlotAsItIsAfterTheClick) {
    for (Scene* s : {&host.scene, &guest.scene}) giveSeatAbility(*s, 0, 1, data::ARIAAbilityType::Fortissimo);
    // The key press arms the slot and casts nothing; an ability with a target needs the click that
    // follows.
    ASSERT_TRUE(submitCommand(host.scene, indexCommand(commandKind::ariaSlot, 1), playerClick));
    ASSERT_EQ(SceneDoor::ariaRun(host.scene).aria.targetingSlot, 1);
    // Removes the message of the arming, so the one left afterwards belongs to the cast.
    hostConn.sent.clear();
    encounterCommand click = indexCommand(commandKind::ariaTarget, 1);
    click.x = 700, click.y = 500;
    ASSERT_TRUE(submitCommand(host.scene, click, playerClick));
    ASSERT_EQ(SceneDoor::world(host.scene).ariaBoostZones.size(), 1u);
    std::vector<mp::ActionPayload> sent = sentActions(hostConn);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Type, replay::ActionARIATarget);
    EXPECT_EQ(sent[0].ARIASlot, -1);
}

// The host sends its ARIA state only on an ARIA action, so the Fermata flash
// it carries has to run out on the guest's own frames.
TEST_F(netPair, TheCoopGuestsFermataFlashRunsOutOnItsFrames) {
    for (Scene* s : {&host.scene, &guest.scene}) giveSeatAbility(*s, 1, 0, data::ARIAAbilityType::Fermata);
    ASSERT_TRUE(submitCommand(guest.scene, indexCommand(commandKind::ariaSlot, 0)));
    exchange();
    const ariaState& a = SceneDoor::ariaRun(guest.scene).aria;
    ASSERT_GT(a.empFlashTimer, 0) << "the host's state brought the flash";
    ASSERT_GT(a.empStunDuration, 0);
    // 15 updates are a quarter second. The five after them make a third of a second, past the 0.3
    // s that the flash lasts.
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(guest.scene.Update());
    EXPECT_GT(a.empFlashTimer, 0) << "a quarter second in, the flash is still up";
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(guest.scene.Update());
    EXPECT_LE(a.empFlashTimer, 0) << "0.3 s after the state, as on the host";
    EXPECT_EQ(a.empStunDuration, 0) << "nobody stunned: the stun's record ends with the flash";
}

// The host's ticks cool both seats' slots, not only the one it plays.
TEST_F(netPair, TheHostsTicksCoolThePartnersSlots) {
    for (Scene* s : {&host.scene, &guest.scene}) giveSeatAbility(*s, 1, 0, data::ARIAAbilityType::Fermata);
    ASSERT_TRUE(submitCommand(guest.scene, indexCommand(commandKind::ariaSlot, 0)));
    exchange();
    const sceneModeStates& hm = SceneDoor::modes(host.scene);
    ASSERT_EQ(hm.mp.activePlayerID, 0);
    // The cooldown is read after the exchange, which has already counted some of it down, so the
    // second below is measured from here.
    const double cooling = hm.mp.players[1].AriaAbilities[0].Cooldown;
    ASSERT_GT(cooling, 1);
    ASSERT_EQ(SceneDoor::shell(host.scene).state, StatePlaying);
    // Only the host is updated, 60 times or one second, so the fall by 1 is the host's own work on
    // a seat it does not play.
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(host.scene.Update());
    EXPECT_NEAR(hm.mp.players[1].AriaAbilities[0].Cooldown, cooling - 1, 0.05);
}

TEST_F(netPair, HostRefusesAGuestsARIAClickWithNothingArmed) {
    // Both seats own the ability in that slot, so what is missing in the first case is the guest's
    // aim and nothing else.
    giveSeatAbility(host.scene, 1, 1, data::ARIAAbilityType::Fortissimo);
    giveSeatAbility(host.scene, 0, 1, data::ARIAAbilityType::Fortissimo);
    SceneDoor::ariaRun(host.scene).aria.targetingSlot = 1;  // the host's own aim does not count for the guest
    struct {
        const char* name;
        int64_t slot;
        double x;
    } cases[] = {
        {"nothing armed", -1, 700},
        {"aimed outside the layout", 1, 2500},
    };
    for (const auto& c : cases) {
        // The guest's aim is kept in its seat record. In the second case it is armed properly, so
        // x = 2500, outside the layout, is the reason for the refusal.
        SceneDoor::modes(host.scene).mp.players[1].AriaTargetingSlot = c.slot;
        mp::ActionPayload p;
        p.Type = replay::ActionARIATarget, p.PlayerID = 1, p.ARIASlot = 1, p.TargetPosX = c.x, p.TargetPosY = 500;
        auto bytes = mp::EncodePayload(p);
        ASSERT_TRUE(bytes.has_value());
        hostConn.sent.clear();
        hostConn.recv.TryPush(mp::Message{mp::MsgType::Action, 1, std::vector<uint8_t>(bytes->begin(), bytes->end())});
        ASSERT_TRUE(host.scene.Update());
        auto answers = sentActions(hostConn);
        ASSERT_EQ(answers.size(), 1u) << c.name;
        EXPECT_TRUE(answers[0].Rejected) << c.name;
        EXPECT_TRUE(SceneDoor::world(host.scene).ariaBoostZones.empty()) << c.name;
    }
}

// A target filter picks between air and ground only on a tower that hits both.
TEST_F(netPair, HostTakesATargetFilterOnlyForATowerThatHitsAirAndGround) {
    Tower* built = guestsFirstTower(host.scene);
    ASSERT_NE(built, nullptr);
    Tower& t = *built;
    t.ManualTargetUnlock = true;
    // The tower gets a copy of its definition, so the cases can change what it hits without
    // changing the shared content.
    data::TowerDef def = *t.Def;
    t.Def = &def;
    struct filterCase {
        const char* name;
        bool air, airOnly, synergyAir;
        int8_t filter;
        bool taken;
    };
    // Filter 0 is none, 1 ground and 2 air; 3 is past the end. A filter other than 0 needs a tower
    // that can hit both kinds, so a ground tower and a tower for air alone are refused it, while
    // air gained by a synergy counts like the tower's own.
    const filterCase cases[] = {
        {"ground only, no filter", false, false, false, 0, true},
        {"ground only, ground filter", false, false, false, 1, false},
        {"both, air filter", true, false, false, 2, true},
        {"both, past the filters", true, false, false, 3, false},
        {"air only, ground filter", true, true, false, 1, false},
        {"ground with a synergy's air", false, false, true, 2, true},
    };
    for (const filterCase& c : cases) {
        def.CanTargetFlying = c.air, def.OnlyTargetFlying = c.airOnly, t.SynergyCanTargetFlying = c.synergyAir;
        mp::ActionPayload p;
        // Mode 0 is valid throughout, so the filter is what decides in each case.
        p.Type = replay::ActionTargeting, p.TowerID = t.ID, p.TargetingMode = 0, p.TargetingFilter = c.filter;
        EXPECT_EQ(validateRemoteAction(host.scene, 1, p), c.taken) << c.name;
    }
}

// A guest takes back its own seat's last placement: the host's tower that the
// echo brought in after it is not the guest's to undo, and the guest's own
// stays until the host's word removes it.
TEST_F(netPair, GuestsUndoTakesBackItsSeatsLastPlacement) {
    World& gw = SceneDoor::world(guest.scene);
    Tower* own = guestsFirstTower(guest.scene);
    ASSERT_NE(own, nullptr);
    auto [x, y] = freeSpot(3);
    encounterCommand c;
    c.kind = commandKind::place, c.towerType = "pulse", c.x = x, c.y = y;
    ASSERT_TRUE(submitCommand(host.scene, c));
    exchange();
    ASSERT_EQ(gw.towers.size(), 2u);
    // The order of the list is not taken for granted: the host's tower is the one that is not the
    // guest's.
    const uint32_t hostsTower = gw.towers[0] == own ? gw.towers[1]->ID : gw.towers[0]->ID;
    // The window of 3 s began with the guest's own tower, and an exchange has passed since. If the
    // host's later tower had started it anew, the remaining time would be back at its full length.
    const double left = localUndoRemaining(guest.scene);
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 3) << "a guest's window runs from its own placement";

    // On a guest the undo is a request. The button is put away at once, so a second press sends
    // nothing more, and the tower goes when the host's echo arrives.
    undoLastPlacement(guest.scene);
    EXPECT_EQ(gw.towers.size(), 2u) << "the guest only asks";
    EXPECT_EQ(localUndoRemaining(guest.scene), 0) << "asked once";
    exchange();
    ASSERT_EQ(gw.towers.size(), 1u);
    EXPECT_EQ(gw.towers[0]->ID, hostsTower);
    EXPECT_EQ(SceneDoor::world(host.scene).towers.size(), 1u);
}

// A guest's placement fills the guest seat's undo slot on the host and leaves
// the host's own: the host's undo key takes back the host's tower, paid back
// to the host, and the guest's stands.
TEST_F(netPair, HostsUndoKeyKeepsToTheHostsOwnPlacement) {
    World& hw = SceneDoor::world(host.scene);
    auto [hx, hy] = freeSpot(3);
    encounterCommand own;
    own.kind = commandKind::place, own.towerType = "pulse", own.x = hx, own.y = hy;
    // Read before the host builds, because the undo has to bring the purse back to exactly this.
    const int64_t hostPurse = hw.currency;
    ASSERT_TRUE(submitCommand(host.scene, own));
    ASSERT_EQ(hw.towers.size(), 1u);
    const uint32_t hostsTower = hw.towers[0]->ID;
    auto [x, y] = freeSpot();
    placeFromGuest(x, y);
    exchange();
    ASSERT_EQ(hw.towers.size(), 2u);
    // The guest's tower is now the newest on the field, so an undo that simply took the last
    // placement would remove the wrong one.
    const uint32_t guestsTower = hw.towers[1]->ID;
    const multiplayerState& m = SceneDoor::modes(host.scene).mp;
    EXPECT_EQ(m.undoByPlayer[1].tower, guestsTower);
    const int64_t seatPurse = m.players[1].Currency;

    guestKeys keys;
    // The key names no tower, so the host has to find it in its own seat's undo slot.
    keys.actions = {"undo_tower"};
    host.scene.SetInput(&keys);
    ASSERT_TRUE(host.scene.Update());
    host.scene.SetInput(nullptr);
    ASSERT_EQ(hw.towers.size(), 1u);
    EXPECT_EQ(hw.towers[0]->ID, guestsTower);
    EXPECT_EQ(hw.currency, hostPurse) << "the host's own price back";
    EXPECT_EQ(m.players[1].Currency, seatPurse);
    EXPECT_EQ(numbered(host.scene, hostsTower), nullptr);
}

// The host's records of its own player leave out the guest's placements.
TEST_F(netPair, AGuestsPlacementCountsNothingForTheHostsPlayer) {
    const auto& events = SceneDoor::dev(host.scene).mcpEvents;
    // Events from the entry may already be in the list, so the search starts behind them.
    const size_t before = events.size();
    ASSERT_NE(guestsFirstTower(host.scene), nullptr);
    EXPECT_TRUE(std::none_of(events.begin() + ptrdiff_t(before), events.end(),
                             [](const mcpEvent& e) { return e.Kind == "tower_place"; }));
    const World& w = SceneDoor::world(host.scene);
    EXPECT_EQ(w.match.towersPlaced, 0);
    auto it = w.scoreSkill.towerTypes.find("pulse");
    // A missing entry and an entry of false mean the same: the type was not used by this player.
    EXPECT_TRUE(it == w.scoreSkill.towerTypes.end() || !it->second);
}

// The acting seat's record, each side its own; none above seat 1.
TEST_F(netPair, TheActivePlayerIsTheActingSeatsRecord) {
    for (Scene* on : {&host.scene, &guest.scene}) {
        sceneModeStates& m = SceneDoor::modes(*on);
        // Compares addresses: the result has to be the seat's record itself and not a copy, so
        // that writing through it reaches the seat.
        EXPECT_EQ(activePlayer(m), &m.mp.players[size_t(m.mp.activePlayerID)]);
    }
    sceneModeStates& m = SceneDoor::modes(host.scene);
    EXPECT_EQ(int64_t(activePlayer(m)->ID), 0);
    m.mp.activePlayerID = 2;
    EXPECT_EQ(activePlayer(m), nullptr);
    // The seat goes back to 0 before the fixture is torn down.
    m.mp.activePlayerID = 0;
}

// Sends one action as a peer would, from seat `from`.
void sendAction(memoryConn& to, const mp::ActionPayload& p, uint8_t from) {
    // `to` is the receiving end: the message lands in its receive queue without passing through
    // the other connection, and `from` is the seat it will be judged as.
    auto bytes = mp::EncodePayload(p);
    ASSERT_TRUE(bytes);
    to.recv.TryPush(mp::Message{mp::MsgType::Action, from, std::vector<uint8_t>(bytes->begin(), bytes->end())});
}

// A seat whose price cannot be a price is refused on the guest too, though
// the host's word says it was placed.
TEST_F(netPair, GuestRefusesAPlacementItsSeatCannotPrice) {
    sceneModeStates& m = SceneDoor::modes(guest.scene);
    // Seat 1 is loaded on the guest, so its stars are set both in the working state and in the
    // record. A factor of 0 yields no price.
    m.starMods.CostMult = 0;
    m.mp.players[1].StarMods.CostMult = 0;
    auto [x, y] = freeSpot();
    // Places travel in the shared canonical frame and not in either side's world coordinates, so
    // the spot is converted before it is put into the payload.
    const multiplayer::match::Point c = canonicalFrameOf(m.mp, SceneDoor::world(guest.scene)).ToCanonical({x, y});
    mp::ActionPayload p;
    // A placement as the host would send it, with the tower number already given.
    p.Type = replay::ActionPlace, p.TowerDefID = "pulse", p.PosX = c.x, p.PosY = c.y, p.TowerID = 40;
    hw::testing::LogCapture logs;
    sendAction(guestConn, p, 1);
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_TRUE(SceneDoor::world(guest.scene).towers.empty());
    // Type 0 is the placement, and actor 1 the seat the message came from.
    EXPECT_TRUE(logs.Has("[MP] rejected authoritative action type=0 actor=1")) << logs.Text();
}

// A type the guest has no command for is refused in the log like any other.
TEST_F(netPair, GuestLogsAnUnknownActionTypeAsRefused) {
    mp::ActionPayload p;
    p.Type = 200;
    hw::testing::LogCapture logs;
    sendAction(guestConn, p, 0);
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_TRUE(logs.Has("[MP] rejected authoritative action type=200 actor=0")) << logs.Text();
}

// Outside active co-op a pause needs play or the break between waves, and a
// resume a paused scene that came from one of them.
TEST_F(netPair, PauseAndResumeOutsideCoopNeedTheirStates) {
    struct pauseCase {
        const char* name;
        bool onHost;
        uint8_t type;
        GameState state, prePause;
        const char* line;
    };
    // Each case breaks one condition: the state before the pause was not play, the scene is
    // already paused, or it is not paused at all. The host words its refusal of a guest
    // differently from a guest that refuses the host, so the expected line depends on the side.
    const pauseCase cases[] = {
        {"resume into a state that is not play", true, replay::ActionResume, StatePaused, StateDefeat,
         "[MP] rejected action type=11 actor=1"},
        {"pause while paused", false, replay::ActionPause, StatePaused, StatePlaying,
         "[MP] rejected authoritative action type=10 actor=0"},
        {"resume while playing", false, replay::ActionResume, StatePlaying, StatePlaying,
         "[MP] rejected authoritative action type=11 actor=0"},
    };
    for (const pauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene& on = c.onHost ? host.scene : guest.scene;
        // Switches the co-op runtime off. With it on, a resume is settled by the seats' ready bits
        // and not by these two states.
        coopRoom(on).runtime().Active = false;
        sceneShellState& sh = SceneDoor::shell(on);
        sh.state = c.state, sh.prePauseState = c.prePause;
        mp::ActionPayload p;
        p.Type = c.type;
        hw::testing::LogCapture logs;
        sendAction(c.onHost ? hostConn : guestConn, p, c.onHost ? 1 : 0);
        ASSERT_TRUE(on.Update());
        // A refusal leaves the state as the case set it.
        EXPECT_EQ(sh.state, c.state);
        EXPECT_TRUE(logs.Has(c.line)) << logs.Text();
    }
}

// A refusal gives the guest back what it had put away when it asked: the
// undo button for the rest of its window, the sentinel's aim.
TEST_F(netPair, ARefusedUndoOrAimGivesTheGuestItsControlBack) {
    Tower* t = guestsFirstTower(guest.scene);
    ASSERT_NE(t, nullptr);
    World& gw = SceneDoor::world(guest.scene);
    seatUndoRecord& slot = SceneDoor::modes(guest.scene).mp.undoByPlayer[1];
    ASSERT_EQ(slot.tower, t->ID) << "the echo offers the undo";
    // Answers as the host does when it turns the request down: the same action with Rejected set,
    // naming the seat that asked.
    auto refused = [&](uint8_t type) {
        mp::ActionPayload p;
        p.Type = type, p.PlayerID = 1, p.TowerID = t->ID, p.Rejected = true;
        auto bytes = mp::EncodePayload(p);
        ASSERT_TRUE(bytes.has_value());
        ASSERT_TRUE(guestConn.recv.TryPush(mp::Message{mp::MsgType::Action, 1, {bytes->begin(), bytes->end()}}));
        ASSERT_TRUE(guest.scene.Update());
    };
    slot.buttonTimer = 0;  // pressed: the request went to the host
    // Placed one second ago, so of the 3 s window 3 - 1 = 2 remain and the button returns for
    // those. In the second try 3.5 s have passed and nothing is left to return.
    slot.placedTime = gw.time - 1;
    refused(replay::ActionUndo);
    EXPECT_NEAR(slot.buttonTimer, 2, 1e-9) << "the rest of the 3 s window";
    EXPECT_GT(localUndoRemaining(guest.scene), 0) << "the button shows again";
    slot.buttonTimer = 0;
    slot.placedTime = gw.time - 3.5;
    refused(replay::ActionUndo);
    EXPECT_EQ(slot.buttonTimer, 0) << "a window already over stays closed";

    const data::TowerDef* sentinel = data::GetTower("sentinel");
    ASSERT_NE(sentinel, nullptr);
    // The same tower is turned into a sentinel by its definition, with the aim put away as it is
    // after asking.
    t->Def = sentinel, t->SentinelAiming = false;
    refused(replay::ActionSentinelAim);
    EXPECT_TRUE(t->SentinelAiming);
    t->SentinelAiming = false, t->OwnerID = 0;
    refused(replay::ActionSentinelAim);
    EXPECT_FALSE(t->SentinelAiming) << "not the refused seat's sentinel";
    // Four refusals, two undos and two aims, give four cancel sounds. The last one sounds too,
    // although it changed no tower.
    EXPECT_EQ(std::count(guestSounds.played.begin(), guestSounds.played.end(), int64_t(soundUICancel)), 4);
}

// Gives the host a rewind to share, which level 1 does not bring by itself. `own` holds the object
// and repriseState is the pointer the scene works with; `shared` is a third view of it. hosts and
// guests point at the host's records of the two seats, and those records, not the shared state,
// pay for a rewind.
struct netReprisePair : netPair {
    RepriseState* shared = nullptr;
    playerSeat* hosts = nullptr;
    playerSeat* guests = nullptr;
    void SetUp() override {
        netPair::SetUp();
        sceneRepriseState& rs = SceneDoor::repriseRun(host.scene);
        rs.own = NewRepriseState(1);
        rs.repriseState = shared = rs.own.get();
        // 480 updates are eight seconds, as far back as the tier 3 rewind below reaches.
        for (int i = 0; i < 480; ++i) ASSERT_TRUE(host.scene.Update());  // snapshots older than the rewind
        ASSERT_GT(shared->Count, 0);
        hosts = &SceneDoor::modes(host.scene).mp.players[0];
        guests = &SceneDoor::modes(host.scene).mp.players[1];
    }
    // Runs both scenes until the host's rewind has restored the battlefield.
    void finishRewind() {
        // Ten seconds at most, so a rewind that does not end fails the assertion and does not hang
        // the test.
        for (int i = 0; i < 600 && shared->RewindActive; ++i) exchange();
        ASSERT_FALSE(shared->RewindActive);
    }
};

// A request passes through three stages with different rules: the check of the seat's uses, the
// rewind itself, during which nothing is paid, and the restore, which takes one use and starts the
// cooldown. The shared state's own count of uses is not touched in any of them.
TEST_F(netReprisePair, GuestsRepriseChargesItsSeatOnceAtTheRestore) {
    hosts->RepriseUsesRemaining = 2;
    const int64_t sharedUses = shared->UsesRemaining;

    guests->RepriseUsesRemaining = 0;  // a seat without uses is refused, and pays nothing
    ASSERT_TRUE(submitCommand(guest.scene, encounterCommand{.kind = commandKind::reprise}));
    // Cleared after the guest has asked and before the host answers, so the log then holds the
    // answer alone.
    hostConn.sent.clear();
    exchange();
    auto answers = sentActions(hostConn);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].Rejected);
    EXPECT_FALSE(shared->RewindActive);
    EXPECT_EQ(guests->RepriseUsesRemaining, 0);
    EXPECT_EQ(guests->RepriseCooldown, 0);
    EXPECT_EQ(shared->UsesRemaining, sharedUses);

    guests->RepriseUsesRemaining = 2, guests->RepriseMaxCooldown = 90;
    guests->RepriseTier = 3;  // the rewind runs at the asking seat's tier
    ASSERT_TRUE(submitCommand(guest.scene, encounterCommand{.kind = commandKind::reprise}));
    hostConn.sent.clear();
    exchange();
    answers = sentActions(hostConn);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].Rejected);
    EXPECT_TRUE(shared->RewindActive);
    EXPECT_EQ(SceneDoor::repriseRun(host.scene).repriseActivatingPlayer, 1);
    // The tier is taken from the asking seat's record, and the three figures below belong to tier
    // 3.
    EXPECT_EQ(shared->Tier, 3);
    EXPECT_EQ(shared->RewindGameDur, 8);
    EXPECT_EQ(shared->BossRewindDuration, 4);
    EXPECT_EQ(shared->NumCorruptions, 3);
    EXPECT_EQ(guests->RepriseUsesRemaining, 2) << "nothing is paid while the rewind plays";
    EXPECT_EQ(guests->RepriseCooldown, 0);

    finishRewind();
    EXPECT_EQ(guests->RepriseUsesRemaining, 1) << "one use, paid once";
    // The cooldown starts at the restore with the seat's full 90 s and has lost at most a few
    // ticks by the time it is read.
    EXPECT_NEAR(guests->RepriseCooldown, 90, 0.5) << "counting down from the full cooldown";
    EXPECT_EQ(hosts->RepriseUsesRemaining, 2) << "the host's seat keeps its uses";
    EXPECT_EQ(shared->UsesRemaining, sharedUses) << "the shared state is not the seat's purse";
    const playerSeat& mirror = SceneDoor::modes(guest.scene).mp.players[1];
    // The guest learns its uses from a frame the host sends in the course of its updates, so a few
    // exchanges are run before the guest's copy is read.
    for (int i = 0; i < 4; ++i) exchange();
    EXPECT_EQ(mirror.RepriseUsesRemaining, 1) << "the guest's own view agrees";
}

// The host's word on the guest: a targeting of a tower the guest does not
// have needs nothing and is taken; a Reprise the guest's seat could not
// start (no uses, a cooldown, no snapshot) is refused.
TEST_F(netReprisePair, TheGuestJudgesTheHostsTargetingAndRepriseAsTheHostWould) {
    // The guest's scene has no Reprise on this level, so it is given one; without it the cases
    // could not tell a missing snapshot from a missing Reprise.
    sceneRepriseState& gr = SceneDoor::repriseRun(guest.scene);
    gr.own = NewRepriseState(1);
    gr.repriseState = gr.own.get();
    playerSeat& seat0 = SceneDoor::modes(guest.scene).mp.players[0];
    struct Case {
        const char* name;
        uint8_t type;
        int64_t uses;
        double cooldown;
        int64_t snapshots;
        bool refused;
    };
    // The first case sets the contrast: it names a tower that is not there and is still taken. The
    // three others each lack one thing that a rewind needs, while the other two are in order.
    const Case cases[] = {
        {"targeting a tower that is not there", replay::ActionTargeting, 1, 0, 0, false},
        {"Reprise of a seat without uses", replay::ActionReprise, 0, 0, 1, true},
        {"Reprise of a seat on cooldown", replay::ActionReprise, 1, 5, 1, true},
        {"Reprise without a snapshot", replay::ActionReprise, 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        hw::testing::LogCapture log;
        seat0.RepriseUsesRemaining = c.uses, seat0.RepriseCooldown = c.cooldown;
        gr.repriseState->Count = c.snapshots;
        mp::ActionPayload p;
        // The fields for targeting and for Reprise are filled together, and the type decides which
        // of them are read.
        p.Type = c.type, p.PlayerID = 0, p.TowerID = 9999, p.TargetingMode = 1;
        auto bytes = mp::EncodePayload(p);
        ASSERT_TRUE(bytes) << c.name;
        ASSERT_TRUE(guestConn.recv.TryPush(mp::Message{mp::MsgType::Action, 0, {bytes->begin(), bytes->end()}}));
        ASSERT_TRUE(guest.scene.Update());
        EXPECT_EQ(log.Has("rejected authoritative action type=" + std::to_string(c.type)), c.refused) << c.name;
        EXPECT_FALSE(gr.repriseState->RewindActive) << c.name;
    }
}

// The pad's pulses as the host's encounter asks for them.
struct pulseLog final : presentationControls {
    bool WaveButtonClick(inputRoom, double, double) override { return false; }
    bool SpeedControlsClick(inputRoom, double, double) override { return false; }
    phoneControlRect AutoSendButton() override { return {}; }
    upgradePanelGeometry UpgradePanel(const sceneView&, const Tower&) override { return {}; }
    targetingModalPlace TargetingModal(const sceneView&, const Tower&) override { return {}; }
    const Enemy* SelectableEnemyAt(const sceneView&, double, double) override { return nullptr; }
    // Writes down the kinds of the requested pulses in order; Haptics() hands out this recorder.
    struct pulses final : hapticFeedback {
        std::vector<int64_t> kinds;
        void Haptic(int64_t kind) override { kinds.push_back(kind); }
    } haptics;
    hapticFeedback* Haptics() override { return &haptics; }
};

TEST_F(netReprisePair, HostsOwnRepriseAsksItsSeat) {
    pulseLog pad;
    host.scene.SetPresentationControls(&pad);
    guests->RepriseUsesRemaining = 3;
    hosts->RepriseMaxCooldown = 60;
    // The seat and the shared state disagree in the first and the last case, and the seat wins in
    // both: uses in the shared state do not help a seat without any, and a spent shared state does
    // not stop a seat that has one.
    struct { const char* name; int64_t seatUses; double seatCooldown; int64_t sharedUses; bool starts; } cases[] = {
        {"seat without uses, shared state with uses", 0, 0, 2, false},
        {"seat on cooldown", 1, 5, 2, false},
        {"seat ready, shared state spent", 1, 0, 0, true},
    };
    for (const auto& c : cases) {
        hosts->RepriseUsesRemaining = c.seatUses, hosts->RepriseCooldown = c.seatCooldown;
        shared->UsesRemaining = c.sharedUses, shared->Cooldown = 0;
        hostConn.sent.clear();
        pad.haptics.kinds.clear();
        (void)submitCommand(host.scene, encounterCommand{.kind = commandKind::reprise});
        // Read before the exchange: the pulse of kind 4 comes with the accepted request and does
        // not wait for a tick.
        EXPECT_EQ(pad.haptics.kinds, c.starts ? std::vector<int64_t>{4} : std::vector<int64_t>{}) << c.name;
        exchange();
        EXPECT_EQ(shared->RewindActive, c.starts) << c.name;
        EXPECT_EQ(sentActions(hostConn).size(), c.starts ? 1u : 0u) << c.name;
        EXPECT_EQ(hosts->RepriseUsesRemaining, c.seatUses) << c.name << ": nothing paid at the request";
        EXPECT_NEAR(hosts->RepriseCooldown, c.seatCooldown, 0.1) << c.name;
        // The rest applies to a rewind that really began. It is run to its end here, so that the
        // use is paid before it is counted.
        if (!c.starts) continue;
        finishRewind();
        EXPECT_EQ(hosts->RepriseUsesRemaining, c.seatUses - 1) << c.name << ": one use, paid once";
        EXPECT_NEAR(hosts->RepriseCooldown, 60, 0.5) << c.name;
        EXPECT_EQ(guests->RepriseUsesRemaining, 3) << c.name;
        EXPECT_EQ(shared->UsesRemaining, c.sharedUses) << c.name;
    }
    host.scene.SetPresentationControls(nullptr);
}

TEST_F(netReprisePair, SeatCooldownsHoldDuringAHitStop) {
    hosts->RepriseCooldown = guests->RepriseCooldown = 10;
    // A hit stop freezes the game for a moment, and the cooldowns are part of what stands still:
    // after a tick under it both must be exactly 10.
    SceneDoor::presentation(host.scene).hitstopTimer = 0.5;
    exchange();
    EXPECT_EQ(hosts->RepriseCooldown, 10);
    EXPECT_EQ(guests->RepriseCooldown, 10);
    SceneDoor::presentation(host.scene).hitstopTimer = 0;
    exchange();
    EXPECT_LT(hosts->RepriseCooldown, 10);
    EXPECT_LT(guests->RepriseCooldown, 10);
}

TEST_F(netReprisePair, SeatsCountTheCooldownsInPlaceOfTheShared) {
    hosts->RepriseCooldown = 10;
    // The seats' cooldown and the shared one start at the same 10, so the checks show which of the
    // two is being counted.
    shared->Cooldown = 10, shared->FlashTimer = 1;
    for (int i = 0; i < 6; ++i) exchange();
    EXPECT_LT(hosts->RepriseCooldown, 10);
    EXPECT_EQ(shared->Cooldown, 10) << "the seats' cooldowns are counted, not the shared one";
    EXPECT_LT(shared->FlashTimer, 1) << "the flash fades all the same";
}

// A co-op wave waits for both seats, so the host asks for it and seat 1 is marked ready directly.
// The wave has not begun when this returns; it starts in a later update of the host.
void startCoopWave(Scene& host) {
    ASSERT_TRUE(submitCommand(host, encounterCommand{commandKind::sendWave}));
    encounterCommand ready = indexCommand(commandKind::sendWave, 0);
    ready.seat = 1;
    ASSERT_TRUE(applyCoopSeatCommand(host, ready));
}

// The frames carry no flag for a running wave: the guest's wave runs from the
// frame whose number rose until the field it showed is empty again, as the
// host's does (the development server's state and the wave button read it).
TEST_F(netPair, GuestsWaveRunsAsTheHostsFramesShowIt) {
    const waveManager& hostWaves = SceneDoor::waves(host.scene).waveMgr;
    const waveManager& guestWaves = SceneDoor::waves(guest.scene).waveMgr;
    auto both = [&] {
        ASSERT_TRUE(host.scene.Update());
        ASSERT_TRUE(guest.scene.Update());
    };
    // Six updates of both sides, a tenth of a second, so that frames have reached the guest before
    // its state is read.
    for (int i = 0; i < 6; ++i) both();
    EXPECT_FALSE(guestWaves.isActive) << "no wave yet";
    startCoopWave(host.scene);
    for (int i = 0; i < 6; ++i) both();
    ASSERT_TRUE(hostWaves.isActive);
    EXPECT_TRUE(guestWaves.isActive) << "the wave number rose";
    EXPECT_EQ(guestWaves.WaveNumber, 1);
    bool sawEnemies = false;
    // Bounded by 20000 ticks, so a wave that does not end fails the checks below and does not run
    // for ever.
    for (int i = 0; i < 20000 && hostWaves.isActive; ++i) {
        both();
        if (!SceneDoor::world(guest.scene).enemies.empty()) {
            sawEnemies = true;
            EXPECT_TRUE(guestWaves.isActive) << "enemies stand at tick " << i;
        }
    }
    // Without this, the check inside the loop could have passed by never being reached.
    ASSERT_TRUE(sawEnemies);
    ASSERT_FALSE(hostWaves.isActive) << "the wave ended on the host";
    ASSERT_EQ(host.scene.State(), StatePlaying) << "with the operation going on";
    for (int i = 0; i < 6; ++i) both();
    EXPECT_FALSE(guestWaves.isActive) << "and on the guest once its field is empty";
}

TEST_F(netPair, GuestsShotsFlyOnFromTheHostsFrame) {
    // Beside the operation's route, in the host seat's build zone.
    for (auto [x, y] : {std::pair{420.0, 440.0}, {1020.0, 500.0}}) {
        encounterCommand own;
        own.kind = commandKind::place, own.towerType = "rapid", own.x = x, own.y = y;
        ASSERT_TRUE(submitCommand(host.scene, own));
    }
    startCoopWave(host.scene);
    World& hw = SceneDoor::world(host.scene);
    const netSession& hs = *SceneDoor::modes(host.scene).mp.session;
    bool framedEvents = false;
    for (int i = 0; i < 1200 && hw.projectiles.empty(); ++i) {
        ASSERT_TRUE(host.scene.Update());
        // The scratch list holds the events of the latest frame alone, so what was seen is
        // gathered while the loop runs.
        framedEvents |= !hs.eventScratch.empty();
    }
    ASSERT_FALSE(hw.projectiles.empty()) << "the towers fire";
    EXPECT_TRUE(framedEvents) << "the shots' muzzle flashes go with the frames";
    // Clouds come from a pool. This one is put on the field by hand, so its figures are known
    // exactly.
    PoisonCloud* cloud = hw.acquirePoisonCloud();
    ASSERT_NE(cloud, nullptr);
    cloud->Pos = {800, 400}, cloud->Radius = 60, cloud->Duration = 2.5;
    hw.poisonClouds.push_back(cloud);
    // Copies of the shots as they are when the frame is built. The host is not updated again
    // before the comparison.
    std::vector<Projectile> shots;
    for (const Projectile* p : hw.projectiles) shots.push_back(*p);
    ASSERT_TRUE(sendStateFrame(host.scene));
    EXPECT_TRUE(hw.towerSide.mirrored.empty()) << "a sent frame took them";
    hostConn.sent.clear();
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(guest.scene.Update());  // the frame, then 0.1 s of flight
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.session->events, hs.eventScratch);

    const World& gw = SceneDoor::world(guest.scene);
    ASSERT_EQ(gw.projectiles.size(), shots.size());
    for (size_t j = 0; j < shots.size(); ++j) {
        const Projectile& h = shots[j];
        const Projectile& g = *gw.projectiles[j];
        EXPECT_EQ(g.TowerDef, h.TowerDef) << j;
        EXPECT_NEAR(g.Vel.X, h.Vel.X, 0.051) << j;
        // The expected place is the host's at the time of the frame plus 0.1 s of flight at the
        // guest's own speed. The small tolerances leave room for what the wire rounds away.
        EXPECT_NEAR(g.Pos.X, h.Pos.X + g.Vel.X * 0.1, 0.06) << j;
        EXPECT_NEAR(g.Pos.Y, h.Pos.Y + g.Vel.Y * 0.1, 0.06) << j;
    }
    ASSERT_EQ(gw.poisonClouds.size(), 1u);
    EXPECT_NEAR(gw.poisonClouds[0]->Pos.X, 800, 1e-3);
    EXPECT_NEAR(gw.poisonClouds[0]->Radius, 60, 1e-3);
    EXPECT_NEAR(gw.poisonClouds[0]->Duration, 2.5, 1e-6);

    // A frame with fewer shots and no cloud gives the rest back to the pools.
    for (Projectile* p : hw.projectiles) recycleActiveProjectile(hw, p);
    // The shots have gone back to the pool in the loop above, so the list that still points at
    // them is emptied before it is used again.
    hw.projectiles.clear();
    hw.poisonClouds.clear();
    // The cloud is taken off the field first and then returned, so the field does not refer to a
    // cloud that belongs to the pool.
    hw.pools.returnPoisonCloud(cloud);
    ASSERT_TRUE(sendStateFrame(host.scene));
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_TRUE(gw.projectiles.empty());
    EXPECT_TRUE(gw.poisonClouds.empty());
}

TEST_F(netPair, HostsOwnCommandsLeaveTheGuestsTowersAlone) {
    auto [x, y] = freeSpot();
    placeFromGuest(x, y);
    exchange();
    World& w = SceneDoor::world(host.scene);
    ASSERT_EQ(w.towers.size(), 1u);
    Tower* t = w.towers[0];
    ASSERT_EQ(t->OwnerID, 1);
    const int64_t purse = w.currency;
    // The host's submit refuses all three because of the owner, before anything is applied or
    // sent.
    for (commandKind k : {commandKind::upgrade, commandKind::sell, commandKind::targetMode}) {
        encounterCommand c;
        c.kind = k, c.tower = t->ID;
        EXPECT_FALSE(submitCommand(host.scene, c)) << int64_t(k);
    }
    EXPECT_EQ(w.towers.size(), 1u);
    EXPECT_EQ(t->Level, 0);
    EXPECT_EQ(w.currency, purse);
}

// The guest's copies carry their swarm drones: the definition's ring, the
// dread swarm's grown by its phase, and a changed definition takes its own.
TEST_F(netPair, GuestEnemiesCarryTheirSwarmDrones) {
    World& hw = SceneDoor::world(host.scene);
    const World& gw = SceneDoor::world(guest.scene);
    const data::EnemyDef* hive = data::GetEnemy("hive");
    const data::EnemyDef* swarm = data::GetEnemy("boss_dreadswarm");
    const data::EnemyDef* plain = data::GetEnemy("basic");
    ASSERT_NE(hive, nullptr);
    ASSERT_NE(swarm, nullptr);
    ASSERT_NE(plain, nullptr);
    // Room is reserved for both enemies and their 3 + 9 = 12 drones before either is created; the
    // enemies then draw their 3 and 9 from it.
    auto [adm, ok] = hw.reserveEnemyAdmissionWithSwarm(2, admitToEnemies, 3 + 9, 9);
    ASSERT_TRUE(ok);
    Enemy* a = adm.newEnemyWithExactSwarm(hive, 0, 600, 500, 1, hw.rules.mods, 3);
    Enemy* b = adm.newEnemyWithExactSwarm(swarm, 0, 700, 500, 1, hw.rules.mods, 9);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // In phase 2 the dread swarm has 3 + 2 * 3 = 9 drones. The guest has to arrive at that number
    // from the definition and the phase in the record.
    b->BossPhase = 2;
    hw.commitEnemy(admitToEnemies, a);
    hw.commitEnemy(admitToEnemies, b);
    ASSERT_TRUE(sendStateFrame(host.scene));
    ASSERT_TRUE(guest.scene.Update());
    ASSERT_EQ(gw.enemies.size(), 2u);
    EXPECT_EQ(gw.enemies[0]->SwarmDrones.size(), 3);
    EXPECT_EQ(gw.enemies[1]->SwarmDrones.size(), 9) << "three and three more a phase";

    // The host's list moves on: the hive's place now holds a plain enemy.
    a->Def = plain;
    ASSERT_TRUE(sendStateFrame(host.scene));
    ASSERT_TRUE(guest.scene.Update());
    ASSERT_EQ(gw.enemies.size(), 2u);
    EXPECT_EQ(gw.enemies[0]->Def, plain);
    EXPECT_EQ(gw.enemies[0]->SwarmDrones.size(), 0);
}

TEST_F(netPair, GuestShowsTheHostsBossEntrance) {
    const data::EnemyDef* boss = data::GetEnemy("boss_helix7");
    ASSERT_NE(boss, nullptr);
    ASSERT_FALSE(boss->BossName.empty());
    World& hw = SceneDoor::world(host.scene);
    auto [adm, ok] = hw.reserveEnemyAdmissionWithSwarm(1, admitToEnemies, 0, 0);
    ASSERT_TRUE(ok);
    Enemy* e = adm.newEnemyWithExactSwarm(boss, 0, 600, 500, 1, SceneDoor::world(host.scene).rules.mods, 0);
    ASSERT_NE(e, nullptr);
    hw.commitEnemy(admitToEnemies, e);
    // The enemy that is making its entrance. The frame takes the boss from here, and the guest has
    // no other way to learn its name.
    hw.bossPendingEnemy = e;
    SceneDoor::waves(host.scene).bossEntrance = true;
    SceneDoor::waves(host.scene).bossEntranceTimer = 2;
    SceneDoor::presentation(host.scene).bossEntranceFlashTimer = 0.3;
    ASSERT_TRUE(sendStateFrame(host.scene));
    ASSERT_TRUE(guest.scene.Update());
    const sceneWaveDirector& gd = SceneDoor::waves(guest.scene);
    EXPECT_TRUE(gd.bossEntrance);
    EXPECT_EQ(gd.bossEntranceName, boss->BossName);
    EXPECT_NEAR(SceneDoor::presentation(guest.scene).bossEntranceFlashTimer, 0.3, 1e-6);
    const World& gw = SceneDoor::world(guest.scene);
    ASSERT_EQ(gw.enemies.size(), 1u);
    // The guest's pointer has to lead to its own copy on its own field, not to the host's enemy.
    EXPECT_EQ(gw.bossActive, gw.enemies[0]) << "the frame's boss is the guest's active one";

    // An index naming no enemy turns the presentation off and clears the name.
    mp::FrameHeader h;
    // 0xFFFE lies far past the definitions. The header is applied directly, because a frame with
    // such an index would already be turned away when it is read.
    h.Flags = mp::FrameFlagBossEntrance, h.BossEntranceDefIndex = 0xFFFE, h.BossEntranceFlashTimer = 0.3;
    netRoom room(guest.scene);
    netdetail::applyBossEntranceVisualState(room, h);
    EXPECT_FALSE(gd.bossEntrance);
    EXPECT_TRUE(gd.bossEntranceName.empty());
    EXPECT_EQ(SceneDoor::presentation(guest.scene).bossEntranceFlashTimer, 0);
}

// The entrance timers go out as bounded floats: NaN, infinities and
// non-positive values as 0, anything past an hour as an hour.
TEST_F(netPair, TheBossEntranceTimersGoOutBounded) {
    const data::EnemyDef* boss = data::GetEnemy("boss_helix7");
    ASSERT_NE(boss, nullptr);
    World& hw = SceneDoor::world(host.scene);
    auto [adm, ok] = hw.reserveEnemyAdmissionWithSwarm(1, admitToEnemies, 0, 0);
    ASSERT_TRUE(ok);
    Enemy* e = adm.newEnemyWithExactSwarm(boss, 0, 600, 500, 1, hw.rules.mods, 0);
    ASSERT_NE(e, nullptr);
    hw.commitEnemy(admitToEnemies, e);
    hw.bossPendingEnemy = e;
    const double inf = std::numeric_limits<double>::infinity();
    // The limit is 3600 s. The accepted values 2.5 and 3600 are exact as floats, so the guest's
    // values can be compared for equality after the trip.
    const struct {
        double sent, got;
    } cases[] = {{std::nan(""), 0}, {inf, 0}, {-inf, 0}, {-1, 0}, {0, 0}, {5000, 3600}, {2.5, 2.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        SceneDoor::waves(host.scene).bossEntrance = true;
        SceneDoor::waves(host.scene).bossEntranceTimer = c.sent;
        // Both timers get the same value in each case, so they have to follow the same rule.
        SceneDoor::presentation(host.scene).bossEntranceFlashTimer = c.sent;
        ASSERT_TRUE(sendStateFrame(host.scene));
        ASSERT_TRUE(guest.scene.Update());
        // A timer out of bounds must not cost the frame: it is put right before it is sent,
        // because the guest refuses frames with a bad one.
        EXPECT_TRUE(SceneDoor::waves(guest.scene).bossEntrance) << "the frame was taken";
        EXPECT_EQ(SceneDoor::waves(guest.scene).bossEntranceTimer, c.got);
        EXPECT_EQ(SceneDoor::presentation(guest.scene).bossEntranceFlashTimer, c.got);
    }
}

TEST_F(netPair, GuestsTowersShowTheHostsPassingVisuals) {
    // The same towers on both fields, numbered alike.
    const char* kinds[] = {"tesla", "tempo", "beam", "pulse"};
    for (int k = 0; k < 4; ++k) {
        // The spot is looked up again for each tower on the host's field as it then stands, and
        // used for both scenes.
        auto [x, y] = freeSpot(k * 5);
        const data::TowerDef* def = data::GetTower(kinds[k]);
        ASSERT_NE(def, nullptr);
        // Built in each scene directly and in the same order, so the towers get the same numbers
        // without a message being sent.
        for (Scene* sc : {&host.scene, &guest.scene}) ASSERT_NE(placeTowerCore(*sc, def, 0, x, y), nullptr) << kinds[k];
    }
    World& hw = SceneDoor::world(host.scene);
    World& gw = SceneDoor::world(guest.scene);
    ASSERT_EQ(gw.towers.size(), 4u);
    Tower &tesla = *hw.towers[0], &tempo = *hw.towers[1], &pulse = *hw.towers[3];
    tesla.TeslaChainCount = 3, tesla.TeslaChainTimer = 0.1;
    for (size_t i = 0; i < 3; ++i) tesla.TeslaChainPositions[i] = {500.0 + 10 * double(i), 300};
    tempo.PulseVisualTimer = 0.3, tempo.BeatPulse = 1;
    // The list of pulsed towers does not own its storage. It is bound here to an array of the test
    // with room for four.
    Tower* pulsedStorage[4] = {};
    tempo.PulsedTowers.bind(pulsedStorage, 4);
    (void)tempo.PulsedTowers.push(&pulse);
    pulse.ChargeProgress = 0.5;
    ASSERT_TRUE(sendStateFrame(host.scene));
    ASSERT_TRUE(guest.scene.Update());
    Tower* gTesla = numbered(guest.scene, tesla.ID);
    Tower* gTempo = numbered(guest.scene, tempo.ID);
    Tower* gPulse = numbered(guest.scene, pulse.ID);
    ASSERT_TRUE(gTesla && gTempo && gPulse);
    EXPECT_EQ(gTesla->TeslaChainCount, 3);
    EXPECT_NEAR(gTesla->TeslaChainPositions[2].X, 520, 0.06);
    ASSERT_EQ(gTempo->PulsedTowers.size(), 1);
    // The host names the pulsed tower by its place in the frame, and the guest has to turn that
    // into a pointer to its own tower.
    EXPECT_EQ(gTempo->PulsedTowers[0], gPulse);
    // The charge travels as a byte, so it can be off by up to one step of 1/255.
    EXPECT_NEAR(gPulse->ChargeProgress, 0.5, 1.0 / 255);
    // Nine more updates and the one that applied the frame are about 0.17 s, more than the chain's
    // 0.1 s.
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(guest.scene.Update());
    EXPECT_EQ(gTesla->TeslaChainCount, 0) << "the chain fades on the guest's own clock";

    // Records that name what the field lacks: nothing comes of them.
    netRoom room(guest.scene);
    mp::TowerVisWire r;
    r.TeslaChainCount = 5, r.TeslaTimerPct = 0;
    gTesla->TeslaChainCount = 2, gTesla->TeslaChainTimer = 0.1;
    netdetail::applyTowerTransientVisualState(room, *gTesla, r, {});
    EXPECT_EQ(gTesla->TeslaChainCount, 0) << "no time left clears the chain whatever its count";
    std::vector<mp::TowerVisWire> forty(40);
    r = {};
    // The masks hold 32 positions each, so bit 24 of mask 3 is position 3 * 32 + 24 = 120. The
    // frame has 40 towers and the position names none.
    r.TempoPulsePct = 255, r.TempoTargetMasks[3] = 1u << 24;  // position 120
    netdetail::applyTowerTransientVisualState(room, *gTempo, r, forty);
    EXPECT_EQ(gTempo->PulsedTowers.size(), 0);
}

TEST_F(netPair, GuestTowersTakeTheHostsProgression) {
    auto [x, y] = freeSpot();
    Tower* t = placeTowerCore(guest.scene, data::GetTower("pulse"), 0, x, y);
    ASSERT_NE(t, nullptr);
    netRoom room(guest.scene);
    // The tower starts at level 4 with the multipliers of that level, so the later figures have to
    // come from the host's record.
    t->XPLevel = 4, t->XP = 4000, t->XPDamageMult = 1.4, t->XPRangeMult = 1.15;
    recalculateStats(*t, SceneDoor::world(guest.scene).worldScale);
    const double range4 = t->Range;
    netdetail::applyAuthoritativeTowerProgression(room, t, 0, 5, 10000, true);
    EXPECT_EQ(t->XPLevel, 5);
    EXPECT_EQ(t->XPLevelUpTimer, 1);
    EXPECT_EQ(t->XPDamageMult, 1.6);
    EXPECT_GT(t->Range, range4) << "the stats follow the new level";
    // A range that no computation would give. If it is still 1 after the same values have been
    // applied again, the stats were not recomputed.
    t->Range = 1;  // a recomputation would put it back
    netdetail::applyAuthoritativeTowerProgression(room, t, 0, 5, 10000, true);
    EXPECT_EQ(t->Range, 1) << "the same values recompute nothing";

    t->IsEndlessMode = true;
    // In endless mode the experience beyond the last level counts as pseudo-levels n, and the
    // bonus grows with ln(1 + n). For n = 2 that is ln 3, about 1.0986, so damage gets about 1.659
    // and range about 1.165.
    netdetail::applyAuthoritativeTowerProgression(room, t, 0, 5, 55000, false);
    EXPECT_EQ(t->XPPseudoLevel, 2);
    EXPECT_DOUBLE_EQ(t->XPEndlessBonusMult, 1 + 0.6 * std::log(3.0));
    EXPECT_DOUBLE_EQ(t->XPEndlessRangeMult, 1 + 0.15 * std::log(3.0));
}

TEST_F(netPair, GuestShowsTheHostsRewindAsTheFramesSay) {
    sceneRepriseState& hr = SceneDoor::repriseRun(host.scene);
    hr.own = NewRepriseState(1);
    hr.repriseState = hr.own.get();
    const RepriseState* g = SceneDoor::repriseRun(guest.scene).repriseState;
    ASSERT_EQ(g, nullptr) << "level 1 has no Reprise of its own";
    hr.repriseState->RewindActive = true;
    ASSERT_TRUE(sendStateFrame(host.scene));
    // The first of the six updates applies the frame. The host sends nothing more, so the 6/60 =
    // 0.1 s on the timer are the guest's own.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(guest.scene.Update());
    // The pointer is read again, because the state did not exist before the frame made it.
    g = SceneDoor::repriseRun(guest.scene).repriseState;
    ASSERT_NE(g, nullptr) << "a rewind the host runs brings the guest one to show";
    EXPECT_TRUE(g->RewindActive);
    EXPECT_EQ(g->RewindGameDur, hr.repriseState->RewindDuration);
    EXPECT_NEAR(g->RewindTimer, 0.1, 1e-9) << "its clock runs on the guest's updates";
    hr.repriseState->RewindActive = false;
    ASSERT_TRUE(sendStateFrame(host.scene));
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_FALSE(g->RewindActive);
}

// The host's aim reaches the guest's sentinel only with a direction: an aim
// at the tower's own point leaves it aiming.
TEST_F(netPair, TheHostsAimNeedsADirectionOnTheGuest) {
    auto [x, y] = freeSpot();
    Tower* t = placeTowerCore(guest.scene, data::GetTower("sentinel"), 0, x, y);
    ASSERT_NE(t, nullptr);
    const multiplayer::match::CanonicalFrame f = canonicalFrameOf(SceneDoor::modes(guest.scene).mp, SceneDoor::world(guest.scene));
    // The target is given in world coordinates and converted to the canonical frame, in which the
    // action carries it.
    auto aim = [&](double tx, double ty) {
        const multiplayer::match::Point c = f.ToCanonical({tx, ty});
        mp::ActionPayload p;
        p.Type = replay::ActionSentinelAim, p.PlayerID = 0, p.TowerID = t->ID, p.TargetPosX = c.x, p.TargetPosY = c.y;
        auto bytes = mp::EncodePayload(p);
        ASSERT_TRUE(bytes.has_value());
        ASSERT_TRUE(guestConn.recv.TryPush(mp::Message{mp::MsgType::Action, 0, {bytes->begin(), bytes->end()}}));
        ASSERT_TRUE(guest.scene.Update());
    };
    t->SentinelAiming = true;
    // A facing that no aim in this test leads to, so it shows whether the first aim was ignored.
    t->SentinelFacing = 1;
    aim(t->Pos.X, t->Pos.Y);
    EXPECT_TRUE(t->SentinelAiming);
    EXPECT_EQ(t->SentinelFacing, 1);
    aim(t->Pos.X, t->Pos.Y + 100);
    EXPECT_FALSE(t->SentinelAiming);
    // A point 100 below gives the angle of the vector (0, 100), which is pi/2; std::acos(0.0) is
    // that number.
    EXPECT_NEAR(t->SentinelFacing, std::acos(0.0), 1e-6);
}

// The host names a pin only by a sentinel with pin time left: its pin timer,
// or the rest of its ultimate when that holds no pin target.
TEST_F(netPair, TheHostsFrameCarriesASentinelsPinOnlyWithTimeLeft) {
    auto [x, y] = freeSpot();
    auto [x2, y2] = freeSpot(6);
    World& hw = SceneDoor::world(host.scene);
    Tower* sentinel = placeTowerCore(host.scene, data::GetTower("sentinel"), 0, x, y);
    Tower* pulse = placeTowerCore(host.scene, data::GetTower("pulse"), 0, x2, y2);
    ASSERT_NE(sentinel, nullptr);
    ASSERT_NE(pulse, nullptr);
    auto [adm, ok] = hw.reserveEnemyAdmissionWithSwarm(1, admitToEnemies, 0, 0);
    ASSERT_TRUE(ok);
    const data::EnemyDef* grunt = nullptr;
    data::ForEachEnemy([&](const data::EnemyDef& d) {
        if (grunt == nullptr && !d.IsBoss) grunt = &d;
    });
    Enemy* e = adm.newEnemyWithExactSwarm(grunt, 0, x + 40, y, 1, hw.rules.mods, 0);
    ASSERT_NE(e, nullptr);
    hw.commitEnemy(admitToEnemies, e);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Tower* by;
        double pin;
        bool ult, target;
        double ultLeft;
        uint16_t ref;
        float sent;
    };
    // The reference is the tower's place in the frame counted from 1, so the sentinel, built
    // first, is 1, and 0 says that there is no pin. The timer is held to 3600 as other timers are.
    // While an ultimate holds a target its own rest does not count, so 0.75 is sent and not 2.5.
    const Case cases[] = {
        {"the pin timer", sentinel, 1.5, false, false, 0, 1, 1.5f},
        {"the ultimate's rest without a pin target", sentinel, 0, true, false, 2.5, 1, 2.5f},
        {"the pin timer while the ultimate holds a target", sentinel, 0.75, true, true, 2.5, 1, 0.75f},
        {"no time left", sentinel, 0, false, false, 0, 0, 0},
        {"a timer that is not a number", sentinel, nan, false, false, 0, 0, 0},
        {"a pin past the cap", sentinel, 5000, false, false, 0, 1, 3600},
        {"pinned by a tower that is no sentinel", pulse, 1.5, false, false, 0, 0, 0},
    };
    netRoom room(host.scene);
    for (const Case& c : cases) {
        // Both sides of the pin are written anew in each case, the enemy's pointer and the tower's
        // timers and target, so nothing is left over from the case before.
        e->SentinelPinned = true, e->SentinelPinnedBy = c.by;
        c.by->SentinelPinTimer = c.pin, c.by->UltActive = c.ult, c.by->UltDuration = c.ultLeft;
        c.by->SentinelPinTarget = c.target ? e : nullptr;
        mp::EnemyWire r{};
        // One record is packed by itself, which tests the rule without building a frame.
        netdetail::packSentinelPin(room, *e, r);
        EXPECT_EQ(r.SentinelPinnedByTowerRef, c.ref) << c.name;
        EXPECT_EQ(r.SentinelPinTimer, c.sent) << c.name;
    }
}

// Visual timers go out as bytes of their full length, rounded to the
// nearest; a value that is not finite is 0.
TEST_F(netPair, VisualFractionsAreRoundedAndNotFiniteIsZero) {
    auto [x, y] = freeSpot();
    Tower* pulse = placeTowerCore(host.scene, data::GetTower("pulse"), 0, x, y);
    ASSERT_NE(pulse, nullptr);
    const double inf = std::numeric_limits<double>::infinity();
    // The byte is the fraction times 255, rounded: 0.5 gives 127.5 and so 128, 0.25 gives 63.75
    // and so 64. Values above 1 stay at 255 and negative ones at 0. Infinity becomes 0 and not
    // 255, as it is no measure of a charge.
    const std::pair<double, uint8_t> cases[] = {{0.5, 128}, {0.25, 64}, {1, 255}, {2, 255}, {0, 0}, {-1, 0}, {inf, 0},
                                                {std::numeric_limits<double>::quiet_NaN(), 0}};
    netRoom room(host.scene);
    for (const auto& [v, want] : cases) {
        pulse->ChargeProgress = v;
        mp::TowerVisWire r{};
        netdetail::packTowerTransients(room, *pulse, r);
        EXPECT_EQ(int(r.PulseChargePct), int(want)) << v;
    }
}

// A field whose axis scales are unusable (a game area of no width or height)
// maps the network's points by its world scale, not by 1.
TEST_F(netPair, AnUnusableAxisScaleFallsBackToTheWorldScale) {
    auto [x, y] = freeSpot();
    Tower* t = placeTowerCore(guest.scene, data::GetTower("sentinel"), 0, x, y);
    ASSERT_NE(t, nullptr);
    SceneDoor::world(guest.scene).worldScale = 0.5;
    multiplayerState& m = SceneDoor::modes(guest.scene).mp;
    // One scale is 0 and the other not a number, two ways in which a scale cannot be divided by.
    m.worldScaleX = 0, m.worldScaleY = std::numeric_limits<double>::quiet_NaN();
    // The canonical point of the world point 100 below the tower, at scale 0.5.
    mp::ActionPayload p;
    p.Type = replay::ActionSentinelAim, p.PlayerID = 0, p.TowerID = t->ID;
    // The world origin lies at canonical (300, 70), and a distance is divided by the scale: 100
    // below the tower become 200 canonical units at 0.5. With a scale of 1 the x of the target
    // would come out wrong and the angle would not be straight down.
    p.TargetPosX = 300 + (t->Pos.X - m.worldOriginX) / 0.5, p.TargetPosY = 70 + (t->Pos.Y + 100 - m.worldOriginY) / 0.5;
    auto bytes = mp::EncodePayload(p);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_TRUE(guestConn.recv.TryPush(mp::Message{mp::MsgType::Action, 0, {bytes->begin(), bytes->end()}}));
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_NEAR(t->SentinelFacing, std::acos(0.0), 1e-6) << "straight down from the tower";
}

TEST_F(netPair, AGuestsSentinelPinEndsOnItsOwnClock) {
    auto [x, y] = freeSpot();
    for (Scene* sc : {&host.scene, &guest.scene}) ASSERT_NE(placeTowerCore(*sc, data::GetTower("sentinel"), 0, x, y), nullptr);
    Tower* sentinel = SceneDoor::world(guest.scene).towers[0];
    World& gw = SceneDoor::world(guest.scene);
    auto [adm, ok] = gw.reserveEnemyAdmissionWithSwarm(1, admitToEnemies, 0, 0);
    ASSERT_TRUE(ok);
    const data::EnemyDef* grunt = nullptr;
    data::ForEachEnemy([&](const data::EnemyDef& d) {
        if (grunt == nullptr && !d.IsBoss) grunt = &d;
    });
    Enemy* e = adm.newEnemyWithExactSwarm(grunt, 0, x + 40, y, 1, SceneDoor::world(guest.scene).rules.mods, 0);
    ASSERT_NE(e, nullptr);
    gw.commitEnemy(admitToEnemies, e);

    std::vector<mp::EnemyWire> enemies(1);
    // Reference 1 means the first tower record of the frame, and that record names the sentinel by
    // its number.
    enemies[0].SentinelPinnedByTowerRef = 1, enemies[0].SentinelPinTimer = 0.5;
    std::vector<mp::TowerVisWire> towers(1);
    towers[0].TowerID = sentinel->ID;
    netRoom room(guest.scene);
    netdetail::applyEnemySentinelPinVisualState(room, enemies, towers);
    EXPECT_TRUE(e->SentinelPinned);
    EXPECT_EQ(e->SentinelPinnedBy, sentinel);
    EXPECT_DOUBLE_EQ(sentinel->SentinelPinTimer, 0.5);
    // The sentinel's side of the pin is set by hand, with the enemy's generation, to see that it
    // is let go together with the enemy's.
    sentinel->SentinelPinTarget = e, sentinel->SentinelPinTargetGen = e->Generation;
    // 29 steps are 0.483 s, just inside the half second. Two more take it past the end.
    for (int i = 0; i < 29; ++i) updateClientVisuals(room, 1.0 / 60);
    EXPECT_TRUE(e->SentinelPinned) << "still within its half second";
    for (int i = 0; i < 2; ++i) updateClientVisuals(room, 1.0 / 60);  // the half second, whatever the sum's rounding
    EXPECT_FALSE(e->SentinelPinned);
    EXPECT_EQ(sentinel->SentinelPinTarget, nullptr) << "the sentinel lets go of it";

    // A record naming a tower position the frame does not hold pins nothing.
    enemies[0].SentinelPinnedByTowerRef = 2;
    netdetail::applyEnemySentinelPinVisualState(room, enemies, towers);
    EXPECT_FALSE(e->SentinelPinned);
}

TEST_F(netPair, GuestsEnemiesStandWhereTheHostsFramePutThem) {
    // One second of play on both sides before the wave is called.
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(host.scene.Update());
        ASSERT_TRUE(guest.scene.Update());
    }
    encounterCommand wave;
    wave.kind = commandKind::sendWave;
    ASSERT_TRUE(submitCommand(host.scene, wave));
    encounterCommand ready = indexCommand(commandKind::sendWave, 0);
    ready.seat = 1;  // the co-op wave waits for the guest's seat too
    ASSERT_TRUE(applyCoopSeatCommand(host.scene, ready));
    for (int i = 0; i < 240; ++i) {
        ASSERT_TRUE(host.scene.Update());
        ASSERT_TRUE(guest.scene.Update());
    }
    ASSERT_TRUE(sendStateFrame(host.scene));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(guest.scene.Update());  // a frame's glide takes 1/20 s

    std::vector<const Enemy*> live;
    for (const Enemy* e : SceneDoor::world(host.scene).enemies)
        if (e != nullptr && !e->Dead) live.push_back(e);
    ASSERT_FALSE(live.empty());
    const auto& replica = SceneDoor::world(guest.scene).enemies;
    ASSERT_EQ(replica.size(), live.size());
    for (size_t i = 0; i < live.size(); ++i) {
        EXPECT_EQ(replica[i]->Def, live[i]->Def) << i;
        EXPECT_NEAR(replica[i]->Pos.X, live[i]->Pos.X, 0.11) << i;
        EXPECT_NEAR(replica[i]->Pos.Y, live[i]->Pos.Y, 0.11) << i;
    }
}


// One enemy of the first plain definition on a field, committed through admission.
Enemy* admitEnemy(Scene& sc, double x, double y, bool boss = false) {
    World& w = SceneDoor::world(sc);
    const data::EnemyDef* def = nullptr;
    data::ForEachEnemy([&](const data::EnemyDef& d) {
        if (def == nullptr && d.IsBoss == boss) def = &d;
    });
    // Admission has three steps: room is reserved, the enemy is created from the reservation, and
    // the commit puts it on the field. The result is null if there is no room or no definition of
    // the kind asked for, so callers check it.
    auto [adm, ok] = w.reserveEnemyAdmissionWithSwarm(1, admitToEnemies, 0, 0);
    if (!ok || def == nullptr) return nullptr;
    Enemy* e = adm.newEnemyWithExactSwarm(def, 0, x, y, 1, SceneDoor::world(sc).rules.mods, 0);
    if (e != nullptr) w.commitEnemy(admitToEnemies, e);
    return e;
}

TEST_F(netPair, GuestsEnemiesCarryTheHostsAfflictionsAndCountThemDown) {
    Enemy* plain = admitEnemy(host.scene, 600, 500);
    Enemy* boss = admitEnemy(host.scene, 700, 500, true);
    ASSERT_TRUE(plain && boss);
    plain->SlowAmount = 0.4, plain->SlowTimer = 2, plain->TeslaStunTimer = 0.5, plain->PoisonTimer = 3;
    plain->VulnerabilityTimer = 1.5, plain->VulnerabilityMult = 1.25, plain->Phased = true;
    plain->MaxShield = 80, plain->Shield = 40, plain->GravitySlowed = true, plain->ResonanceStacks = 3;
    plain->Armor = std::numeric_limits<double>::quiet_NaN();  // goes as 0, never as an undefined conversion
    // 70000 does not fit the record's 16 bits. The header carries the health of the active boss in
    // full, which is why bossActive is set to it below.
    boss->MaxHP = 70000, boss->HP = 35000, boss->StunTimer = 0.2, boss->BossPhase = 2, boss->Invulnerable = true;
    SceneDoor::world(host.scene).bossActive = boss;
    ASSERT_TRUE(sendStateFrame(host.scene));
    const mp::EnemyWire& sent = SceneDoor::modes(host.scene).mp.session->enemyScratch[1];
    EXPECT_EQ(sent.MaxHealth, 65535) << "the record's field saturates";
    ASSERT_TRUE(guest.scene.Update());

    const auto& gw = SceneDoor::world(guest.scene).enemies;
    ASSERT_EQ(gw.size(), 2u);
    const Enemy &g = *gw[0], &gb = *gw[1];
    // Half a step of a byte is the most that rounding can take off.
    EXPECT_NEAR(g.SlowAmount, 0.4, 0.5 / 255);
    EXPECT_NEAR(g.SlowTimer, 2 - 1.0 / 60, 1e-6) << "applied, then counted down once";
    EXPECT_NEAR(g.TeslaStunTimer, 0.5 - 1.0 / 60, 1e-6);
    EXPECT_EQ(g.StunTimer, 0) << "a tesla stun is the tesla timer's, not the plain stun's";
    // The poison's 3 s do not travel, just the fact of it; the guest shows 1 s and renews it with
    // later frames. The boss's plain stun of 0.2 s is treated the same way and also reads 1 s.
    EXPECT_NEAR(g.PoisonTimer, 1 - 1.0 / 60, 1e-9) << "poisoned: a timer of one second to show it";
    EXPECT_NEAR(g.VulnerabilityMult, 1.25, 1e-6);
    EXPECT_TRUE(g.Phased && g.GravitySlowed);
    EXPECT_EQ(g.MaxShield, 80);
    EXPECT_EQ(g.Shield, 40);
    EXPECT_EQ(g.ResonanceStacks, 3);
    EXPECT_EQ(g.Armor, 0);
    EXPECT_EQ(gb.MaxHP, 70000) << "the boss's whole health comes from the header";
    EXPECT_EQ(gb.HP, 35000);
    EXPECT_NEAR(gb.StunTimer, 1 - 1.0 / 60, 1e-9);
    EXPECT_EQ(gb.BossPhase, 2);
    EXPECT_TRUE(gb.Invulnerable);

    // One more second on the guest alone. Slow had 2 s, so one is left, less the tick already
    // counted. The stun and the poison are over, and no frame has renewed them.
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(guest.scene.Update());
    EXPECT_EQ(g.TeslaStunTimer, 0) << "ran out on the guest's clock";
    EXPECT_EQ(g.PoisonTimer, 0);
    EXPECT_NEAR(g.SlowTimer, 1 - 1.0 / 60, 1e-6);

    // Afflictions the host lifted are lifted on the next frame.
    plain->SlowAmount = 0, plain->SlowTimer = 0, plain->TeslaStunTimer = 0, plain->PoisonTimer = 0, plain->Phased = false;
    ASSERT_TRUE(sendStateFrame(host.scene));
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_EQ(g.SlowAmount, 0);
    EXPECT_EQ(g.SlowTimer, 0);
    EXPECT_FALSE(g.Phased);
}

// Records come from another machine, so the figures are bounded before use: an infinite or
// undefined timer becomes 0, a negative armour 0, and a damage factor of 5000 is held at 1000.
TEST(NetReplica, StatusRecordsFromAPeerAreBounded) {
    Enemy e;
    mp::EnemyWire r;
    r.SlowTimer = std::numeric_limits<float>::infinity();
    r.Armor = -5;
    r.VulnerabilityMult = 5000;
    r.TeslaStunTimer = std::numeric_limits<float>::quiet_NaN();
    netdetail::applyEnemyStatus(e, r, 0);
    EXPECT_EQ(e.SlowTimer, 0);
    EXPECT_EQ(e.Armor, 0);
    EXPECT_EQ(e.VulnerabilityMult, 1000);
    EXPECT_EQ(e.TeslaStunTimer, 0);
}

TEST_F(netPair, GuestsTowersTakeTheHostsAimModeAndUltimate) {
    auto [x, y] = freeSpot();
    auto [dx, dy] = freeSpot(6);
    for (Scene* sc : {&host.scene, &guest.scene}) {
        ASSERT_NE(placeTowerCore(*sc, data::GetTower("pulse"), 0, x, y), nullptr);
        ASSERT_NE(placeTowerCore(*sc, data::GetTower("drone"), 0, dx, dy), nullptr);
        Tower* t = SceneDoor::world(*sc).towers[0];
        // Both copies get the same two modes, because the record names a mode by its slot and not
        // by its value.
        t->availableModeBuf[0] = 0, t->availableModeBuf[1] = ModeSpray, t->AvailableModeCount = 2;
    }
    Enemy* dead = admitEnemy(host.scene, 500, 500);
    Enemy* aimed = admitEnemy(host.scene, 600, 500);
    ASSERT_TRUE(dead && aimed);
    dead->Dead = true;  // left out of the frame: the aimed enemy is record 0
    World& hw = SceneDoor::world(host.scene);
    Tower &h = *hw.towers[0], &drone = *hw.towers[1];
    h.Target = {aimed, aimed->Generation};
    h.ActiveMode = ModeSpray;
    h.Reconfiguring = true, h.ReconfigureToMode = 0, h.ReconfigureTimer = 0.75;
    h.UltActive = true, h.UltDuration = 2.5, h.UltReady = true, h.UltCharge = 0.5, h.Disabled = true;
    drone.Target = {aimed, aimed->Generation};  // a drone tower aims with its drones, and they all orbit
    ASSERT_TRUE(sendStateFrame(host.scene));
    const auto& sent = SceneDoor::modes(host.scene).mp.session->towerScratch;
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].TargetEnemyIdx, 0);
    // 0xFFFF says that the tower aims at nothing. 0 cannot say so, since it is the first enemy's
    // place.
    EXPECT_EQ(sent[1].TargetEnemyIdx, 0xFFFF);
    ASSERT_TRUE(guest.scene.Update());

    World& gw = SceneDoor::world(guest.scene);
    Tower& g = *gw.towers[0];
    ASSERT_EQ(gw.enemies.size(), 1u);
    EXPECT_EQ(g.Target.E, gw.enemies[0]);
    EXPECT_EQ(g.ActiveMode, ModeSpray);
    EXPECT_TRUE(g.Reconfiguring && g.UltActive && g.UltReady && g.Disabled);
    EXPECT_EQ(g.ReconfigureToMode, 0);
    // The timers have lost one tick, for the update that applied the frame also counted them down.
    // The charge is no timer and stays at 0.5.
    EXPECT_NEAR(g.ReconfigureTimer, 0.75 - 1.0 / 60, 1e-9);
    EXPECT_NEAR(g.UltDuration, 2.5 - 1.0 / 60, 1e-9);
    EXPECT_EQ(g.UltCharge, 0.5);

    // A mode slot the tower lacks stops the record there: the rest stays as it was.
    netRoom room(guest.scene);
    const int64_t level = g.Level;
    mp::TowerVisWire bad = sent[0];
    // The tower has two modes, in slots 0 and 1, so slot 2 does not exist. The level and the
    // cleared flags come in the same record and must not be applied after that.
    bad.ActiveModeSlot = 2, bad.Level = uint8_t(level + 1), bad.Flags = 0;
    netdetail::applyTowerRecord(room, g, bad, sent);
    EXPECT_EQ(g.Level, level);
    EXPECT_TRUE(g.UltActive);
}

TEST_F(netPair, GuestTakesTheCrescendoFromTheHeaderAndRefusesChoicesOutOfRange) {
    SceneDoor::world(host.scene).crescendoActive = true;
    SceneDoor::modes(host.scene).crescendo.choiceUI = true;
    SceneDoor::modes(host.scene).crescendo.choice = 1;
    SceneDoor::modes(host.scene).crescendo.cycle = 3;
    SceneDoor::ariaRun(host.scene).aria.overlayActive = true;
    ASSERT_TRUE(sendStateFrame(host.scene));
    ASSERT_TRUE(guest.scene.Update());
    const netSession& gs = *SceneDoor::modes(guest.scene).mp.session;
    // The flags set on the host arrive as three bits, 0x1C. The overlay's is among them although
    // the guest does not act on it.
    EXPECT_EQ(gs.applied.Flags & 0x1C, 0x1C);
    EXPECT_TRUE(SceneDoor::world(guest.scene).crescendoActive);
    EXPECT_TRUE(SceneDoor::modes(guest.scene).crescendo.choiceUI);
    EXPECT_EQ(SceneDoor::modes(guest.scene).crescendo.choice, 1);
    EXPECT_EQ(SceneDoor::modes(guest.scene).crescendo.cycle, 3);
    EXPECT_FALSE(SceneDoor::ariaRun(guest.scene).aria.overlayActive) << "the overlay's bit is not applied";

    struct badHeader {
        const char* name;
        uint8_t choice, cycle;
        uint8_t route;
    };
    // The ranges end at choice 2 or below and cycle 4 or below, and a route has to exist on the
    // guest's level. One value is wrong in each case.
    for (const badHeader& c : {badHeader{"choice 3", 3, 0, 0}, badHeader{"cycle 5", 0, 5, 0},
                               badHeader{"a route the guest lacks", 0, 0, 200}}) {
        mp::FrameHeader h;
        // Number 1000 is well ahead of the frame already applied, so the refusal cannot come from
        // a stale number.
        h.FrameNumber = 1000, h.CrescendoChoice = c.choice, h.CrescendoCycle = c.cycle;
        std::vector<mp::EnemyWire> enemies(1);
        enemies[0].PathID = c.route;
        mp::FrameBuilder b;
        std::span<const uint8_t> raw = mp::SerializeFrame(b, h, enemies, {}, {}, {}, {});
        // The buffer has the largest size a compressed frame may have and is then cut to the bytes
        // actually written.
        std::vector<uint8_t> packed(mp::MaxCompressedFrameBytes);
        auto n = mp::CompressFrame(packed, raw);
        ASSERT_TRUE(n);
        packed.resize(*n);
        netRoom room(guest.scene);
        EXPECT_FALSE(netdetail::applyHostState(room, packed)) << c.name;
        // The cycle from the accepted frame is still there, so the header is checked before any
        // part of it is taken.
        EXPECT_EQ(SceneDoor::modes(guest.scene).crescendo.cycle, 3) << c.name;
    }
}

// The guest's countdown to the next wave and its early-call bonus are the
// host's; a peer's countdown out of range or a negative bonus is refused.
TEST_F(netPair, GuestTakesTheWaveCountdownAndEarlyBonusFromTheHost) {
    // 7.25 is exact as a float, so the guest can be held to equality.
    SceneDoor::waves(host.scene).waveMgr.NextWaveTimer = 7.25;
    SceneDoor::waves(host.scene).waveMgr.earlyBonus = 42;
    ASSERT_TRUE(sendStateFrame(host.scene));
    ASSERT_TRUE(guest.scene.Update());
    const auto& gm = SceneDoor::waves(guest.scene).waveMgr;
    EXPECT_EQ(gm.NextWaveTimer, 7.25);
    EXPECT_EQ(gm.earlyBonus, 42);

    struct badHeader {
        const char* name;
        float cooldown;
        int16_t bonus;
    };
    // 3601 is one second past the limit of an hour.
    for (const badHeader& c : {badHeader{"negative countdown", -1, 0}, badHeader{"countdown past an hour", 3601, 0},
                               badHeader{"negative bonus", 1, -5}}) {
        mp::FrameHeader h;
        h.FrameNumber = 1000, h.WaveCooldown = c.cooldown, h.EarlyWaveBonus = c.bonus;
        mp::FrameBuilder b;
        std::span<const uint8_t> raw = mp::SerializeFrame(b, h, {}, {}, {}, {}, {});
        std::vector<uint8_t> packed(mp::MaxCompressedFrameBytes);
        auto n = mp::CompressFrame(packed, raw);
        ASSERT_TRUE(n);
        packed.resize(*n);
        netRoom room(guest.scene);
        EXPECT_FALSE(netdetail::applyHostState(room, packed)) << c.name;
        EXPECT_EQ(gm.NextWaveTimer, 7.25) << c.name;
        EXPECT_EQ(gm.earlyBonus, 42) << c.name;
    }
}

// A frame as a hostile or broken host might send it.
std::vector<uint8_t> packedFrame(const mp::FrameHeader& h, std::span<const mp::EnemyWire> enemies = {},
                                 std::span<const mp::ProjWire> shots = {},
                                 std::span<const mp::TowerVisWire> towers = {}) {
    mp::FrameBuilder b;
    std::span<const uint8_t> raw = mp::SerializeFrame(b, h, enemies, shots, towers, {}, {});
    std::vector<uint8_t> packed(mp::MaxCompressedFrameBytes);
    auto n = mp::CompressFrame(packed, raw);
    EXPECT_TRUE(n);
    // A failed compression gives an empty vector; the EXPECT above has already recorded the
    // failure.
    packed.resize(n ? *n : 0);
    return packed;
}

// The wire's enemy index of a definition: its place among the identifiers, from 1.
TEST_F(netPair, FramesNameDefinitionsByTheSharedIndexTables) {
    // The indexes follow the sorted identifiers, whatever order the content loads in.
    const struct {
        const char* id;
        uint16_t index;
    } enemies[] = {{"basic", 0}, {"boss_titanx", 8}, {"rogue_protocol", 23}, {"warden", 29}};
    const struct {
        const char* id;
        uint8_t index;
    } shots[] = {{"beam", 0}, {"pulse", 13}, {"tesla", 20}};
    World& hw = SceneDoor::world(host.scene);
    // The enemies are admitted in the order of the table, so record i of the frame belongs to
    // entry i.
    for (const auto& c : enemies) {
        const data::EnemyDef* def = data::GetEnemy(c.id);
        ASSERT_NE(def, nullptr) << c.id;
        auto [adm, ok] = hw.reserveEnemyAdmissionWithSwarm(1, admitToEnemies, 0, 0);
        ASSERT_TRUE(ok) << c.id;
        Enemy* e = adm.newEnemyWithExactSwarm(def, 0, 500, 400, 1, SceneDoor::world(host.scene).rules.mods, 0);
        ASSERT_NE(e, nullptr) << c.id;
        hw.commitEnemy(admitToEnemies, e);
    }
    // Room for the three shots is claimed before they are drawn from the pool.
    ASSERT_TRUE(admitProjectileGroup(hw, int64_t(std::size(shots)), 0));
    for (const auto& c : shots) {
        Projectile* p = getProjectile(hw);
        ASSERT_NE(p, nullptr);
        p->Active = true, p->Pos = {600, 400}, p->TowerDef = data::GetTower(c.id);
        ASSERT_NE(p->TowerDef, nullptr) << c.id;
        hw.projectiles.push_back(p);
    }
    ASSERT_TRUE(sendStateFrame(host.scene));
    const netSession& hs = *SceneDoor::modes(host.scene).mp.session;
    ASSERT_EQ(hs.enemyScratch.size(), std::size(enemies));
    ASSERT_EQ(hs.projScratch.size(), std::size(shots));
    // The places count from 0: "basic" is 0. The guest builds its table from its own content, so
    // the numbers have to be the same on both machines or the wrong enemy would appear.
    for (size_t i = 0; i < std::size(enemies); ++i) EXPECT_EQ(hs.enemyScratch[i].DefIndex, enemies[i].index) << enemies[i].id;
    for (size_t i = 0; i < std::size(shots); ++i) EXPECT_EQ(hs.projScratch[i].DefIndex, shots[i].index) << shots[i].id;

    // The guest reads each index back as the same definition.
    ASSERT_TRUE(guest.scene.Update());
    const World& gw = SceneDoor::world(guest.scene);
    ASSERT_EQ(gw.enemies.size(), std::size(enemies));
    ASSERT_EQ(gw.projectiles.size(), std::size(shots));
    for (size_t i = 0; i < std::size(enemies); ++i) EXPECT_EQ(gw.enemies[i]->Def, data::GetEnemy(enemies[i].id)) << i;
    for (size_t i = 0; i < std::size(shots); ++i) EXPECT_EQ(gw.projectiles[i]->TowerDef, data::GetTower(shots[i].id)) << i;
}

// A refused frame names the stage that refused it.
TEST_F(netPair, GuestLogsWhereAFrameWasRefused) {
    mp::FrameHeader invalid;
    // This frame unpacks without trouble and fails at the check of its content, since lives cannot
    // be negative. The three loose bytes of the other case already fail at unpacking, so they
    // cannot be logged with a frame number.
    invalid.FrameNumber = 77, invalid.Lives = -1;
    const std::pair<std::vector<uint8_t>, std::string> cases[] = {
        {{1, 2, 3}, "[MP Client] decompress error: "},
        {packedFrame(invalid), "[MP Client] rejected semantically invalid state frame 77"},
    };
    for (const auto& [payload, line] : cases) {
        SCOPED_TRACE(line);
        hw::testing::LogCapture cap;
        guestConn.state.PutLatest(mp::Message{mp::MsgType::State, 0, payload});
        ASSERT_TRUE(guest.scene.Update());
        EXPECT_EQ(cap.count(line), 1u);
    }
}

// Each bad frame breaks one rule, and none may change the guest's field. At the end frames that
// sit exactly on the limits are accepted, so the rules are shown to be no stricter than they
// should be.
TEST_F(netPair, GuestRefusesFramesThatNameWhatCannotBe) {
    auto [x, y] = freeSpot();
    encounterCommand own;
    own.kind = commandKind::place, own.towerType = "pulse", own.x = x, own.y = y;
    ASSERT_TRUE(submitCommand(host.scene, own));
    ASSERT_TRUE(guest.scene.Update());
    const Tower* pulse = SceneDoor::world(host.scene).towers.back();
    ASSERT_NE(numbered(guest.scene, pulse->ID), nullptr);
    mp::TowerVisWire pulseRecord;
    // A record for the tower that really stands on the guest's field. The cases vary it or put a
    // stranger beside it.
    pulseRecord.TowerID = pulse->ID, pulseRecord.XPLevel = 1, pulseRecord.Level = 1;
    pulseRecord.TargetEnemyIdx = 0xFFFF;  // aiming at nothing
    mp::TowerVisWire stranger = pulseRecord;
    stranger.TowerID = pulse->ID + 1000;
    ASSERT_EQ(numbered(guest.scene, stranger.TowerID), nullptr);
    mp::EnemyWire pinned;
    pinned.SentinelPinnedByTowerRef = 1, pinned.SentinelPinTimer = 1;
    mp::ProjWire strange;
    strange.DefIndex = 255;
    const mp::EnemyDefTable table = mp::BuildEnemyDefTable();
    const uint16_t boss = table.Index.at("boss_helix7"), plain = table.Index.at("tank");
    mp::EnemyWire stray;
    // The size of the table is the first index without a definition.
    stray.DefIndex = uint16_t(table.Defs.size());

    struct badFrame {
        const char* name;
        std::function<void(mp::FrameHeader&)> header;
        std::vector<mp::EnemyWire> enemies;
        std::vector<mp::ProjWire> shots;
        std::vector<mp::TowerVisWire> towers;
    };
    // The cases for music and timers lie just past a limit: track 18 where 17 is the last, 86400.5
    // s where a day has 86400, and 3601 s where an hour has 3600.
    const std::vector<badFrame> cases = {
        {"negative lives", [](mp::FrameHeader& h) { h.Lives = -1; }, {}, {}, {}},
        {"negative seat currency", [](mp::FrameHeader& h) { h.P1Currency = -5; }, {}, {}, {}},
        {"negative score", [](mp::FrameHeader& h) { h.Score = -1; }, {}, {}, {}},
        {"entrance without a boss", [](mp::FrameHeader& h) { h.Flags = mp::FrameFlagBossEntrance; }, {}, {}, {}},
        {"entrance of a plain enemy",
         [plain](mp::FrameHeader& h) { h.Flags = mp::FrameFlagBossEntrance, h.BossEntranceDefIndex = plain; }, {}, {}, {}},
        {"entrance timer past an hour", [](mp::FrameHeader& h) { h.BossEntranceTimer = 3601; }, {}, {}, {}},
        {"negative Reprise cooldown", [](mp::FrameHeader& h) { h.RepriseCooldownP1 = -1; }, {}, {}, {}},
        {"flash past an hour", [](mp::FrameHeader& h) { h.BossEntranceFlashTimer = 3601; }, {}, {}, {}},
        {"music past a day", [](mp::FrameHeader& h) { h.MusicPositionSec = 86400.5f; }, {}, {}, {}},
        {"music track 18", [](mp::FrameHeader& h) { h.MusicTrack = 18; }, {}, {}, {}},
        {"unknown shot definition", [](mp::FrameHeader&) {}, {}, {strange}, {}},
        {"unknown enemy definition", [](mp::FrameHeader&) {}, {stray}, {}, {}},
        {"entrance past the enemy table",
         [&table](mp::FrameHeader& h) { h.Flags = mp::FrameFlagBossEntrance, h.BossEntranceDefIndex = uint16_t(table.Defs.size()); },
         {}, {}, {}},
        {"pin naming no sentinel", [](mp::FrameHeader&) {}, {pinned}, {}, {pulseRecord}},
        {"tower not on the field", [](mp::FrameHeader&) {}, {}, {}, {pulseRecord, stranger}},
    };
    netRoom room(guest.scene);
    const int64_t lives = SceneDoor::world(guest.scene).lives;
    for (const badFrame& c : cases) {
        mp::FrameHeader h;
        // All cases can use the same number, because a refused frame does not count as the last
        // one applied.
        h.FrameNumber = 1000;
        c.header(h);
        EXPECT_FALSE(netdetail::applyHostState(room, packedFrame(h, c.enemies, c.shots, c.towers))) << c.name;
        // The lives show that the refusal came before the header was applied.
        EXPECT_EQ(SceneDoor::world(guest.scene).lives, lives) << c.name;
    }
    {
        mp::FrameHeader h;
        h.FrameNumber = 1000;
        auto refused = netdetail::applyHostState(room, packedFrame(h, std::vector{stray}, {}, {}));
        ASSERT_FALSE(refused);
        // The table has 30 definitions, 0 to 29, so the first stray index is 30 and the message
        // names it.
        EXPECT_EQ(refused.error().Message(), "enemy definition 30");
    }
    {
        // A guest without its definition tables reads no frame, even an empty one.
        netSession& ns = *SceneDoor::modes(guest.scene).mp.session;
        // The tables are kept aside and put back one after the other, so each is found missing by
        // itself, and the later checks have both again.
        const mp::EnemyDefTable enemies = ns.enemyDefs;
        ns.enemyDefs = {};
        mp::FrameHeader h;
        h.FrameNumber = 1000;
        auto refused = netdetail::applyHostState(room, packedFrame(h));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().Message(), "no definition tables");
        ns.enemyDefs = enemies;
        const mp::TowerDefTable towers = ns.towerDefs;
        ns.towerDefs = {};
        EXPECT_FALSE(netdetail::applyHostState(room, packedFrame(h)));
        ns.towerDefs = towers;
    }
    // A keyframe's towers stand only once it is installed: its pins need a
    // record, not a sentinel, and its towers need not stand yet.
    mp::FrameHeader h;
    h.FrameNumber = 1000;
    // Decoding with false as the last argument leaves out the comparison with the field, which a
    // keyframe is about to replace. The same records are refused above, where they are to be
    // applied at once.
    auto keyframe =
        netdetail::decodeHostFrame(room, packedFrame(h, std::vector{pinned}, {}, std::vector{pulseRecord, stranger}), false);
    EXPECT_TRUE(keyframe) << (keyframe ? "" : keyframe.error().Message());
    h.Flags = mp::FrameFlagBossEntrance, h.BossEntranceDefIndex = boss;
    // Exactly at the limits: track 17 and 86400 s are still valid.
    h.MusicTrack = 17, h.MusicPositionSec = 86400;
    auto entrance = netdetail::applyHostState(room, packedFrame(h));
    EXPECT_TRUE(entrance) << "a boss's entrance is shown, a day of music played: " << (entrance ? "" : entrance.error().Message());
    mp::FrameHeader next;
    // 1000 has been applied by now, so the next frame needs a higher number.
    next.FrameNumber = 1001;
    auto shown = netdetail::applyHostState(room, packedFrame(next, {}, {}, std::vector{pulseRecord}));
    EXPECT_TRUE(shown) << (shown ? "" : shown.error().Message());
}

// The guest's Reprise shows the host's count of snapshots, which its
// Reprise HUD reads; never past the slots the guest holds.
TEST_F(netPair, GuestTakesTheHostsSnapshotCount) {
    sceneRepriseState& rs = SceneDoor::repriseRun(guest.scene);
    rs.own = NewRepriseState(1);
    rs.repriseState = rs.own.get();
    // The slots are made to match MaxSnapshots, so the count taken from the host has something to
    // refer to.
    rs.own->Snapshots.resize(size_t(rs.own->MaxSnapshots));
    netRoom room(guest.scene);
    uint32_t number = 2000;
    // 5 and 0 are taken as sent, while 255 is cut to the guest's MaxSnapshots. The HUD would
    // otherwise be told of snapshots for which there are no slots.
    for (const auto& [sent, want] : {std::pair<int, int64_t>{5, 5}, {0, 0}, {255, rs.own->MaxSnapshots}}) {
        mp::FrameHeader h;
        // The number rises with each case, since a repeated one would be dropped as stale.
        h.FrameNumber = ++number, h.Lives = 3, h.RepriseSnapCount = uint8_t(sent);
        mp::FrameBuilder b;
        std::span<const uint8_t> raw = mp::SerializeFrame(b, h, {}, {}, {}, {}, {});
        std::vector<uint8_t> packed(mp::MaxCompressedFrameBytes);
        auto n = mp::CompressFrame(packed, raw);
        ASSERT_TRUE(n);
        packed.resize(*n);
        auto r = netdetail::applyHostState(room, packed);
        ASSERT_TRUE(r) << r.error().Message();
        EXPECT_EQ(rs.own->Count, want) << sent;
    }
}

// Only a linked host builds a frame: the guest's counter stays.
TEST_F(netPair, OnlyTheHostBuildsAFrame) {
    netRoom room(guest.scene);
    const uint32_t before = SceneDoor::modes(guest.scene).mp.session->frameNum;
    auto n = netdetail::buildStateSyncPayload(room, 0);
    ASSERT_TRUE(n);
    // For a guest the result is a success with 0 bytes and not an error: there is simply nothing
    // to send.
    EXPECT_EQ(*n, 0u);
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.session->frameNum, before);
    netRoom hostRoom(host.scene);
    auto built = netdetail::buildStateSyncPayload(hostRoom, 0);
    ASSERT_TRUE(built);
    EXPECT_GT(*built, 0u);
}

// The host's frame lists and compression buffer are made at entry at their
// caps: building a frame then allocates nothing of its own.
TEST_F(netPair, TheHostsFrameListsAreMadeAtEntry) {
    const netSession& ns = *SceneDoor::modes(host.scene).mp.session;
    EXPECT_GE(ns.enemyScratch.capacity(), mp::MaxFrameEnemies);
    EXPECT_GE(ns.towerScratch.capacity(), mp::MaxFrameTowers);
    EXPECT_GE(ns.projScratch.capacity(), mp::MaxFrameProjectiles);
    EXPECT_GE(ns.cloudScratch.capacity(), mp::MaxFrameClouds);
    EXPECT_GE(ns.eventScratch.capacity(), mp::MaxFrameEvents);
    // The compression buffer is written into directly, so its size counts here, while the lists
    // are filled by adding and need capacity.
    EXPECT_GE(ns.sendBytes.size(), mp::MaxCompressedFrameBytes);
}

// The guest's decoded frame and replica lists are made at entry, before any frame.
TEST_F(netPair, TheGuestsFrameStorageIsMadeAtEntry) {
    const netSession& ns = *SceneDoor::modes(guest.scene).mp.session;
    // The frame is unpacked into this buffer, so it has to have its full size from the start; the
    // lists need room alone.
    EXPECT_GE(ns.frameBytes.size(), mp::MaxFrameBytes);
    EXPECT_GE(ns.enemies.capacity(), 512u);
    EXPECT_GE(ns.projectiles.capacity(), 256u);
    EXPECT_GE(ns.towers.capacity(), 64u);
    EXPECT_GE(ns.clouds.capacity(), mp::MaxFrameClouds);
    EXPECT_GE(ns.events.capacity(), mp::MaxFrameEvents);
}

TEST_F(netPair, AStaleOrRepeatedFrameIsDroppedWithoutAWord) {
    // Lives are the visible mark of a frame: the count on the field shows which frame was applied
    // last.
    auto frame = [](uint32_t number, int64_t lives) {
        mp::FrameHeader h;
        h.FrameNumber = number, h.Lives = lives;
        mp::FrameBuilder b;
        std::span<const uint8_t> raw = mp::SerializeFrame(b, h, {}, {}, {}, {}, {});
        std::vector<uint8_t> packed(mp::MaxCompressedFrameBytes);
        auto n = mp::CompressFrame(packed, raw);
        packed.resize(n ? *n : 0);
        return packed;
    };
    netRoom room(guest.scene);
    const netSession& gs = *SceneDoor::modes(guest.scene).mp.session;
    const World& w = SceneDoor::world(guest.scene);
    struct step {
        uint32_t number;
        int64_t lives, want;
        bool applied;
    };
    // In order, late, again, newer, then across the counter's wrap.
    for (const step& c : {step{1000, 7, 7, true}, step{999, 3, 7, false}, step{1000, 4, 7, false}, step{1001, 5, 5, true}}) {
        EXPECT_EQ(bool(netdetail::applyHostState(room, frame(c.number, c.lives))), c.applied) << c.number;
        EXPECT_EQ(w.lives, c.want) << c.number;
    }
    // The late and the repeated frame have not moved the counter back.
    EXPECT_EQ(gs.lastStateFrame, 1001u);
    // Frame numbers are 32 bits wide and wrap. From 0xFFFFFFF0 to 3 is a step of 19 forward, so 3
    // is newer. 0xFFFFFFF8 then lies 11 behind 3 and is stale, although it is the larger number.
    SceneDoor::modes(guest.scene).mp.session->lastStateFrame = 0xFFFFFFF0u;
    ASSERT_TRUE(netdetail::applyHostState(room, frame(3, 9)));
    EXPECT_EQ(w.lives, 9) << "3 follows 0xFFFFFFF0 once the counter wraps";
    EXPECT_FALSE(netdetail::applyHostState(room, frame(0xFFFFFFF8u, 2)));
    EXPECT_EQ(w.lives, 9) << "a frame from before the wrap is stale";
}

TEST_F(netPair, AFrozenGuestFieldHoldsNoMoreCloudsThanItsPlan) {
    World& hw = SceneDoor::world(host.scene);
    for (int i = 0; i < 3; ++i) {
        PoisonCloud* c = hw.acquirePoisonCloud();
        ASSERT_NE(c, nullptr);
        c->Pos = {700.0 + 50 * i, 400}, c->Radius = 40, c->Duration = 2;
        hw.poisonClouds.push_back(c);
    }
    World& gw = SceneDoor::world(guest.scene);
    // A frozen field must not grow past its plan, so the guest takes the first cloud of the frame
    // and leaves the other two.
    gw.capacityFrozen = true;
    gw.capacityPlan.PoisonClouds = 1;
    ASSERT_TRUE(sendStateFrame(host.scene));
    ASSERT_TRUE(guest.scene.Update());
    ASSERT_EQ(gw.poisonClouds.size(), 1u);
    EXPECT_NEAR(gw.poisonClouds[0]->Pos.X, 700, 1e-3) << "the first of the frame's";
    // With the limit lifted the next frame brings all three, which shows that the shortage was the
    // plan's and not the frame's.
    gw.capacityFrozen = false;
    ASSERT_TRUE(sendStateFrame(host.scene));
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_EQ(gw.poisonClouds.size(), 3u);
}

// A death on the host reaches the guest's field: the burst with its pull,
// and a resonance burst's explosion and ring.
TEST_F(netPair, GuestSeesTheHostsDeathBursts) {
    encounterCommand own;
    own.kind = commandKind::place, own.towerType = "rapid", own.x = 420, own.y = 440;
    ASSERT_TRUE(submitCommand(host.scene, own));
    World& hw = SceneDoor::world(host.scene);
    ASSERT_FALSE(hw.towers.empty());
    startCoopWave(host.scene);
    for (int i = 0; i < 1200 && hw.enemies.empty(); ++i) ASSERT_TRUE(host.scene.Update());
    ASSERT_FALSE(hw.enemies.empty());
    Enemy* e = hw.enemies.front();
    const data::Color c = e->Def->Color;
    // The enemy is killed by hand, with two resonance stacks and a tower as their source, so the
    // host's next update has to clear it away and queue both kinds of burst.
    e->HP = 0, e->Dead = true;
    e->ResonanceStacks = 2, e->ResonanceSource = hw.towers.front();
    ASSERT_TRUE(host.scene.Update());
    ASSERT_TRUE(sendStateFrame(host.scene));
    ASSERT_TRUE(guest.scene.Update());
    bool burst = false, shards = false, ring = false;
    for (const multiplayer::EventWire& ev : SceneDoor::modes(guest.scene).mp.session->events) {
        // The death burst carries the colour of the enemy's definition, which tells it from other
        // explosions of type 3. The resonance burst adds an event of type 5 and a ring of type 7
        // whose radius is 80 times the world scale, cut to a whole number.
        burst |= ev.Type == 3 && ev.R == c.R && ev.G == c.G && ev.B == c.B && ev.Data >= 3;
        shards |= ev.Type == 5 && ev.R == 200 && ev.G == 50 && ev.B == 255 && ev.Data == 25;
        ring |= ev.Type == 7 && ev.Data == 0 && ev.R == 200 && ev.Extra == uint16_t(int64_t(80 * hw.worldScale));
    }
    EXPECT_TRUE(burst);
    EXPECT_TRUE(shards);
    EXPECT_TRUE(ring);
}

// Adds up the seconds it is given and draws nothing, so a test can read how far the particle clock
// has run.
class countingParticles final : public particleLayer {
public:
    double aged = 0;
    void AdvanceParticles(double s) override { aged += s; }
    void ClearParticles() override {}
    int64_t LiveParticles() const override { return 0; }
};

TEST_F(netPair, GuestsVisualSystemsRunOnItsOwnClock) {
    countingParticles particles;
    // Set directly in the presentation state and taken out again at the end, since the counter is
    // a local of the test.
    SceneDoor::presentation(guest.scene).particles = &particles;
    // A damage-number event: where a hit landed, critical, without an amount.
    towerVisualEvent hit;
    hit.Type = 2, hit.Data = 1, hit.X = 800, hit.Y = 400;
    SceneDoor::world(host.scene).towerSide.mirrored.push_back(hit);
    // Less than the time this test lets pass, so the alert has to run out on the guest, whose
    // clock is the only one still running.
    SceneDoor::waves(guest.scene).alerts.flyingTimer = 0.05;
    ASSERT_TRUE(sendStateFrame(host.scene));
    ASSERT_TRUE(guest.scene.Update());
    const std::vector<DamageNumber*>& shown = SceneDoor::presentation(guest.scene).marks.numbers;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0]->IsCrit);
    // The number may appear a little beside the hit, hence the wide tolerance.
    EXPECT_NEAR(shown[0]->Pos.X, 800, 40);
    // At most four seconds; the loop ends as soon as the number is gone.
    for (int i = 0; i < 240 && !shown.empty(); ++i) ASSERT_TRUE(guest.scene.Update());
    EXPECT_TRUE(shown.empty()) << "the number fades on the guest's updates";
    EXPECT_GT(particles.aged, 0.5);
    EXPECT_LE(SceneDoor::waves(guest.scene).alerts.flyingTimer, 0);
    SceneDoor::presentation(guest.scene).particles = nullptr;
}

// An update without time passing still shows what the frame queued.
TEST_F(netPair, AGuestUpdateWithoutTimeStillShowsTheFramesVisuals) {
    towerVisualEvent hit;
    hit.Type = 2, hit.Data = 1, hit.X = 800, hit.Y = 400;
    SceneDoor::world(host.scene).towerSide.mirrored.push_back(hit);
    ASSERT_TRUE(sendStateFrame(host.scene));
    // The frame is taken from the channel by hand and applied without an Update, because an Update
    // would also let time pass.
    std::optional<mp::Message> frame = guestConn.state.TryPop();
    ASSERT_TRUE(frame);
    netRoom room(guest.scene);
    ASSERT_TRUE(netdetail::applyHostState(room, frame->Payload));
    // Zero seconds: nothing may fade, but the queued event still has to become a damage number.
    updateClientVisuals(room, 0);
    EXPECT_EQ(SceneDoor::presentation(guest.scene).marks.numbers.size(), 1u);
}


// A bare rank-1 Command Suite claim, as the hub's lobby stages it.
mp::ProfileSnapshot suiteClaim(std::string suite) {
    mp::ProfileSnapshot p;
    auto& c = p.Coop.emplace();
    c.SuiteID = suite;
    c.Rank = 1;
    // A rank 1 claim names exactly one package, the suite's name followed by -r01. A claim whose
    // packages do not fit its rank does not resolve.
    c.PackageIDs = std::vector<std::string>{suite + "-r01"};
    // Loadouts are filled in for these two suites. For another one, such as "cacophony", the
    // caller adds them itself.
    if (suite == "overture") c.TowerLoadout = {{"pulse", "drone", "tempo"}}, c.ARIALoadout = {3, 6};
    if (suite == "adagio") c.TowerLoadout = {{"slowing", "beam", "missile"}}, c.ARIALoadout = {1, 2};
    c.StoryFrontier = 1;
    return p;
}

// The two seats of a co-op match, each playing the Command Suite its lobby profile claims.
struct netSuitePair : ::testing::Test {
    memoryConn hostConn{true}, guestConn{false};
    headlessEncounter host, guest;

    void SetUp() override { enter({suiteClaim("overture"), suiteClaim("adagio")}); }
    // Enters both scenes with the same pair of profiles, as both machines need both seats. The
    // profiles are set after the connection, which clears them, and before OnEnter, which gives
    // the seats their suites.
    void enter(const std::array<mp::ProfileSnapshot, 2>& pair, bool straightToPlay = false) {
        memoryConn::link(hostConn, guestConn);
        for (auto [e, c, isHost] : {std::tuple{&host, &hostConn, true}, std::tuple{&guest, &guestConn, false}}) {
            setWorkerCount(SceneDoor::world(e->scene), 1);
            e->scene.SetMultiplayerConn(c, isHost, 5, isHost ? 0 : 1);
            e->scene.SetMultiplayerProfiles(pair);
            ASSERT_TRUE(SceneDoor::modes(e->scene).mp.profilesConfigured);
            e->scene.SetMode(ModeCoop);
            e->scene.SetLevel(1);
            // With straightToPlay the briefing is off before the entry; without it the flag is set
            // after the entry, which therefore still runs with the briefing on.
            if (straightToPlay) SceneDoor::ariaRun(e->scene).aria.mcpSkipBriefing = true;
            e->scene.OnEnter();
            SceneDoor::ariaRun(e->scene).aria.mcpSkipBriefing = true;
        }
    }
};

// Cacophony's rank-1 ARIA is Da Capo and Reprise.
struct netRepriseSuitePair : netSuitePair {
    void SetUp() override {
        mp::ProfileSnapshot cacophony = suiteClaim("cacophony");
        cacophony.Coop->TowerLoadout = {{"splash", "poison", "missile"}};
        cacophony.Coop->ARIALoadout = {1, 4};
        enter({suiteClaim("overture"), cacophony}, true);
    }
};

TEST_F(netRepriseSuitePair, ASuiteWithRepriseGivesItsSeatATierOneReprise) {
    // A new tier 1 Reprise serves as the measure, so the test does not repeat the figures of the
    // content.
    const std::unique_ptr<RepriseState> fresh = NewRepriseState(1);
    for (Scene* sc : {&host.scene, &guest.scene}) {
        const multiplayerState& m = SceneDoor::modes(*sc).mp;
        EXPECT_EQ(m.players[0].RepriseUsesRemaining, 0) << "Overture carries no Reprise";
        EXPECT_EQ(m.players[1].RepriseUsesRemaining, fresh->UsesRemaining);
        EXPECT_EQ(m.players[1].RepriseTier, 1);
        EXPECT_EQ(m.players[1].RepriseMaxCooldown, fresh->MaxCooldown);
        ASSERT_NE(SceneDoor::repriseRun(*sc).repriseState, nullptr) << "the shared rewind exists to be spent";
        EXPECT_EQ(SceneDoor::repriseRun(*sc).repriseState->Tier, 1);
    }
}

// The suite's rewind keeps the field it rewinds to, towers and all; its
// corruption follows the asking seat's mastery perks, and the loaded seat's
// perks are its own again afterwards.
TEST_F(netRepriseSuitePair, ASeatsRepriseKeepsTheFieldAndCorruptsByItsOwnPerks) {
    World& hw = SceneDoor::world(host.scene);
    RepriseState* shared = SceneDoor::repriseRun(host.scene).repriseState;
    ASSERT_NE(shared, nullptr);
    playerSeat& asking = SceneDoor::modes(host.scene).mp.players[1];
    // Runs both sides for n ticks, host first. The requests and answers of the rewind pass between
    // them on the way.
    auto both = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(host.scene.Update());
            ASSERT_TRUE(guest.scene.Update());
        }
    };
    for (auto [x, y] : {std::pair{420.0, 440.0}, {1020.0, 500.0}}) {
        encounterCommand own;
        own.kind = commandKind::place, own.towerType = "pulse", own.x = x, own.y = y;
        ASSERT_TRUE(submitCommand(host.scene, own));
    }
    ASSERT_EQ(hw.towers.size(), 2u);
    // A seat's rewind corrupts its own towers: these two are the asking seat's.
    for (Tower* t : hw.towers) t->OwnerID = 1;
    // A tier 2 rewind makes two corruptions, and each point of reduction takes one away: the
    // asking seat with 2 ends at 2 - 2 = 0, and with 0 at 2, whatever the loaded seat has.
    struct {
        const char* name;
        int64_t loadedReduction, askingReduction;
        size_t corrupted;
    } cases[] = {
        {"the asking seat resists", 0, 2, 0},
        {"only the loaded seat resists", 2, 0, 2},
    };
    for (const auto& c : cases) {
        // Clears what the case before may have left on the towers, since the count at the end is
        // of towers with any effect.
        for (Tower* t : hw.towers) t->CorruptionEffect = corruptionEffect::none, t->CorruptionDepth = 0, t->CorruptionTimer = 0;
        // Ten seconds, so that the snapshots the rewind can reach show the field with both towers
        // on it.
        both(600);  // snapshots of the field with both towers
        hw.match.masteryPerks.CorruptReduction = c.loadedReduction;
        asking.MasteryPerks.CorruptReduction = c.askingReduction;
        asking.RepriseUsesRemaining = 2, asking.RepriseCooldown = 0, asking.RepriseTier = 2;  // two corruptions
        const commandOutcome asked = submitCommand(guest.scene, encounterCommand{.kind = commandKind::reprise});
        ASSERT_TRUE(asked) << c.name << ": " << asked.refusal.value_or("");
        both(1);
        ASSERT_TRUE(shared->RewindActive) << c.name << ": a snapshot of the field to go back to";
        for (int i = 0; i < 600 && shared->RewindActive; ++i) both(1);
        ASSERT_FALSE(shared->RewindActive) << c.name;
        ASSERT_EQ(hw.towers.size(), 2u) << c.name << ": both towers stood at the target";
        size_t corrupted = 0;
        for (const Tower* t : hw.towers) corrupted += t->CorruptionEffect != corruptionEffect::none;
        EXPECT_EQ(corrupted, c.corrupted) << c.name;
        // The asking seat's perks are put in place for the restore and taken out again. Left in,
        // the host's player would go on with the perks of its partner.
        EXPECT_EQ(hw.match.masteryPerks.CorruptReduction, c.loadedReduction) << c.name << ": the loaded perks are back";
        EXPECT_EQ(asking.MasteryPerks.CorruptReduction, c.askingReduction) << c.name;
        EXPECT_EQ(asking.RepriseUsesRemaining, 1) << c.name;
    }
}

// The guest's seat on Overture at its field rank, whose ARIA modulation
// unlocks Reprise; the host's seat on Adagio, whose suite never carries it.
struct netGuestRepriseSuitePair : netSuitePair {
    void SetUp() override {
        mp::ProfileSnapshot overture = suiteClaim("overture");
        auto& c = *overture.Coop;
        // The claimed experience and the list of packages both have to fit the rank, so they are
        // taken from the content's own tables.
        c.Rank = 7, c.ClaimedXP = data::CoopCommandXPForRank(7);
        c.PackageIDs.emplace();
        const auto packages = data::CoopCommandUnlockedPackages("overture", 7);
        ASSERT_TRUE(packages.has_value());
        for (const auto& pkg : *packages) c.PackageIDs->push_back(pkg.ID);
        c.TowerLoadout = {{"pulse", "drone", "tempo", "sentinel"}};
        c.ARIALoadout = {6, 4};
        enter({suiteClaim("adagio"), overture}, true);
    }
};

TEST_F(netGuestRepriseSuitePair, TheGuestsSeatSpendsItsOwnRepriseAndTheHostsHasNone) {
    RepriseState* shared = SceneDoor::repriseRun(host.scene).repriseState;
    ASSERT_NE(shared, nullptr);
    for (Scene* sc : {&host.scene, &guest.scene}) {
        const multiplayerState& m = SceneDoor::modes(*sc).mp;
        EXPECT_EQ(m.players[0].RepriseUsesRemaining, 0) << "Adagio carries no Reprise";
        EXPECT_EQ(m.players[1].RepriseUsesRemaining, 2) << "the modulation's Reprise";
    }
    auto both = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(host.scene.Update());
            ASSERT_TRUE(guest.scene.Update());
        }
    };
    // Five seconds of play, so that there is a snapshot to go back to.
    both(300);
    const playerSeat& guestSeat = SceneDoor::modes(host.scene).mp.players[1];
    ASSERT_TRUE(submitCommand(guest.scene, encounterCommand{.kind = commandKind::reprise}));
    both(1);
    ASSERT_TRUE(shared->RewindActive) << "the host rewinds at the guest's press";
    for (int i = 0; i < 600 && shared->RewindActive; ++i) both(1);
    ASSERT_FALSE(shared->RewindActive);
    EXPECT_EQ(guestSeat.RepriseUsesRemaining, 1);
    EXPECT_GT(guestSeat.RepriseCooldown, 0);
    // A few ticks more for a frame to bring the seat's remaining uses over.
    both(3);
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.players[1].RepriseUsesRemaining, 1) << "the guest learns its seat's uses";
    // Again at once: its seat is cooling down. The host's own seat has no Reprise to spend.
    for (Scene* asking : {&guest.scene, &host.scene}) {
        (void)submitCommand(*asking, encounterCommand{.kind = commandKind::reprise});
        both(2);
        EXPECT_FALSE(shared->RewindActive) << (asking == &host.scene ? "host" : "guest");
    }
    EXPECT_EQ(guestSeat.RepriseUsesRemaining, 1);
}

TEST_F(netSuitePair, EachSeatPlaysItsOwnSuite) {
    // Both machines have to hold the same two seats; what differs is the seat each of them has
    // loaded, 0 on the host and 1 on the guest, as the checks after the loop show.
    for (Scene* sc : {&host.scene, &guest.scene}) {
        const multiplayerState& m = SceneDoor::modes(*sc).mp;
        const playerSeat &p0 = m.players[0], &p1 = m.players[1];
        EXPECT_EQ(p0.SelectedHero, "hero_overture");
        EXPECT_EQ(p1.SelectedHero, "hero_adagio");
        EXPECT_EQ(p0.AriaAbilities[0].Type, data::ARIAAbilityType(3));
        ASSERT_NE(p0.AriaAbilities[1].Def, nullptr);
        EXPECT_EQ(p0.AriaAbilities[1].Def->ID, "star_sf_1") << "the first tier of the suite's ability";
        EXPECT_EQ(p0.AriaAbilities[2].Type, data::ARIAAbilityType::None);
        ASSERT_NE(p1.AriaAbilities[1].Def, nullptr);
        EXPECT_EQ(p1.AriaAbilities[1].Def->ID, "star_dis_1");
        EXPECT_EQ(p1.AriaAbilities[1].Charges, 3) << "a plain Dissonance starts with its three charges";
        EXPECT_TRUE(p0.AriaUpgrades.empty());
        // The loadouts are looked up by name, as their order is of no matter here. The suite's
        // hero is among them although the claim did not list it.
        std::vector<std::string> towers;
        for (const auto& [id, loadout] : p0.TowerLoadouts) towers.push_back(id);
        for (const char* id : {"drone", "hero_overture", "pulse", "tempo"})
            EXPECT_NE(std::find(towers.begin(), towers.end(), id), towers.end()) << id;
        EXPECT_TRUE(coopRoom(*sc).suites()[0].Valid && coopRoom(*sc).suites()[1].Valid);
        EXPECT_EQ(SceneDoor::modes(*sc).starMods, data::ComputeTowerStarMods({})) << "stars are the suite's, not the profile's";
    }
    EXPECT_EQ(SceneDoor::modes(host.scene).selectedHeroID, "hero_overture");
    EXPECT_EQ(SceneDoor::modes(guest.scene).selectedHeroID, "hero_adagio") << "the guest plays seat 1";
    EXPECT_EQ(SceneDoor::ariaRun(guest.scene).aria.abilities[1].Def->ID, "star_dis_1") << "its own seat loaded";
}

// Each seat keeps the staged profile its suite resolved, cleaned; a claim
// that does not resolve leaves its seat none.
TEST_F(netSuitePair, EachSeatKeepsItsResolvedProfile) {
    for (Scene* sc : {&host.scene, &guest.scene}) {
        const multiplayerState& m = SceneDoor::modes(*sc).mp;
        for (size_t seat = 0; seat < 2; ++seat) {
            SCOPED_TRACE(seat);
            const auto& held = m.players[seat].Profile;
            ASSERT_NE(held, nullptr);
            // Resolved a second time from the staged claims and compared by value, so the seat is
            // held to what the resolver gives and not to figures written down here.
            const auto resolved = coop::resolveCoopCommandRuntime(m.profiles->seats[seat]);
            ASSERT_TRUE(resolved.has_value());
            EXPECT_TRUE(*held == resolved->Profile);
            ASSERT_TRUE(held->Coop.has_value());
            EXPECT_EQ(held->Coop->SuiteID, seat == 0 ? "overture" : "adagio");
            EXPECT_EQ(held->SelectedHero, seat == 0 ? "hero_overture" : "hero_adagio");
        }
    }
}

// A claim that does not resolve gives its seat no profile.
TEST_F(netSuitePair, AClaimThatDoesNotResolveGivesNoProfile) {
    mp::ProfileSnapshot good = suiteClaim("overture"), stray = suiteClaim("adagio");
    // The claim is of rank 1 but names the package of rank 2, so rank and packages contradict each
    // other.
    stray.Coop->PackageIDs = std::vector<std::string>{"adagio-r02"};
    // The two seats are judged apart: the bad claim takes nothing from the good one beside it.
    const auto clean = resolveCoopSeats(coopRoom(host.scene), {&good, &stray});
    ASSERT_NE(clean[0], nullptr);
    EXPECT_EQ(clean[0]->SelectedHero, "hero_overture");
    EXPECT_EQ(clean[1], nullptr);
    EXPECT_FALSE(coopRoom(host.scene).suites()[1].Valid);
}

TEST_F(netSuitePair, GuestInstallsEachSeatsSuiteDefinitions) {
    netRoom room(host.scene);
    // Built by the host's room from its own seats, so it is a state a guest should be able to take
    // whole.
    mp::ARIAStatePayload p = nextAuthoritativeARIAState(room);
    netRoom groom(guest.scene);
    ASSERT_TRUE(applyAuthoritativeARIAState(groom, false, p));
    const multiplayerState& g = SceneDoor::modes(guest.scene).mp;
    // The message names abilities, and the guest looks up the definitions in its own content. Seat
    // 1's slot 0 thus leads to another one than seat 0's.
    ASSERT_NE(g.players[0].AriaAbilities[0].Def, nullptr);
    EXPECT_EQ(g.players[0].AriaAbilities[0].Def->ID, "star_ff_1");
    EXPECT_EQ(g.players[1].AriaAbilities[0].Def->ID, "star_dc_1");
    // A type neither the seat's suite carries nor the seat owns names no definition: refused.
    mp::ARIAStatePayload stray = nextAuthoritativeARIAState(room);
    // The third slot of seat 1 is empty in its suite, and type 5 is none of the suite's abilities.
    stray.Abilities[1][2].Type = 5;
    EXPECT_FALSE(applyAuthoritativeARIAState(groom, false, stray));
}

TEST_F(netSuitePair, ASeatsRosterIsItsSuiteAndItsMissionReserve) {
    struct entry {
        uint8_t seat;
        const char* tower;
        bool allowed;
    };
    // Overture (seat 0) carries pulse, drone and tempo, Adagio (seat 1) slowing,
    // beam and missile; the first operation keeps missile in reserve for seat 0
    // and disruptor for seat 1.
    const entry table[] = {{0, "hero_overture", true}, {0, "pulse", true},     {0, "missile", true},
                           {0, "beam", false},         {0, "disruptor", false}, {0, "hero_adagio", false},
                           {1, "beam", true},          {1, "disruptor", true},  {1, "pulse", false},
                           {2, "pulse", false}};
    for (const entry& e : table)
        EXPECT_EQ(coopRosterAllows(guest.scene.world(), guest.scene.view().coop(), e.seat, e.tower), e.allowed) << int(e.seat) << " " << e.tower;
}

// A co-op pair on staged suites whose link drops and comes back.
struct netSuiteLink : netLink {
    // Does not call the SetUp of netLink, because the profiles have to be staged between the
    // connection and the entry. What that SetUp does for the guest's recovery is repeated
    // afterwards, once the sessions exist.
    void SetUp() override {
        memoryConn::link(hostConn, guestConn);
        const std::array<mp::ProfileSnapshot, 2> pair{suiteClaim("overture"), suiteClaim("adagio")};
        for (auto [e, c, isHost] : {std::tuple{&host, &hostConn, true}, std::tuple{&guest, &guestConn, false}}) {
            setWorkerCount(SceneDoor::world(e->scene), 1);
            e->scene.SetMultiplayerConn(c, isHost, 5, isHost ? 0 : 1);
            e->scene.SetMultiplayerProfiles(pair);
            e->scene.SetMode(ModeCoop);
            e->scene.SetLevel(1);
            SceneDoor::ariaRun(e->scene).aria.mcpSkipBriefing = true;
            e->scene.OnEnter();
        }
        guestSession().guestRecovery = multiplayer::match::GuestRecovery(std::chrono::milliseconds(1));
        guestSession().redial = [this]() -> Result<void> {
            guestConn.connected = true;
            return Ok();
        };
    }
    // The host builds a pulse for its own seat, whose record then names the
    // given owner; the full sync that follows reaches the guest.
    void syncPulseOwnedBy(uint8_t owner) {
        // The tower is placed by the rules for seat 0, whose suite has pulse, and so it stands on
        // both fields before the link is lost.
        auto [x, y] = freeSpot(3);
        encounterCommand c;
        c.kind = commandKind::place, c.towerType = "pulse", c.x = x, c.y = y;
        ASSERT_TRUE(submitCommand(host.scene, c));
        ASSERT_TRUE(guest.scene.Update());
        World& hw = SceneDoor::world(host.scene);
        ASSERT_EQ(hw.towers.size(), 1u);
        // Changed on the host alone and before the sync is built. The sync then carries the new
        // owner while the guest's copy still belongs to seat 0, which tells an installed sync from
        // a refused one.
        hw.towers[0]->OwnerID = owner;
        const std::string sealed = loseAndCatchFullSync();
        ASSERT_FALSE(sealed.empty());
        handleFullSync(guest.scene, sealed);
    }
    const std::string refusal = "[MP Client] rejected full sync tower 1 outside owner roster";
};

TEST_F(netSuiteLink, AFullSyncTowerOnItsOwnersRosterIsInstalled) {
    hw::testing::LogCapture log;
    // An ASSERT that fails inside the helper would end the helper alone; this wrapper ends the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(syncPulseOwnedBy(0));
    EXPECT_EQ(log.count(refusal), 0u);
    EXPECT_EQ(sentOfType(guestConn, mp::MsgType::FullSyncAck), 1u);
    const World& gw = SceneDoor::world(guest.scene);
    ASSERT_EQ(gw.towers.size(), 1u);
    EXPECT_EQ(gw.towers[0]->OwnerID, 0);
}

TEST_F(netSuiteLink, AFullSyncTowerOutsideItsOwnersRosterIsRefused) {
    hw::testing::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(syncPulseOwnedBy(1));  // Adagio's suite carries no pulse
    EXPECT_EQ(log.count(refusal), 1u);
    EXPECT_EQ(sentOfType(guestConn, mp::MsgType::FullSyncAck), 0u);
    const World& gw = SceneDoor::world(guest.scene);
    ASSERT_EQ(gw.towers.size(), 1u) << "the field is left as it was";
    EXPECT_EQ(gw.towers[0]->OwnerID, 0);
}

// A pulse skill that raises damage, for a loadout that shows in the figures.
data::SkillID pulseDamageSkill() {
    // Takes the first boost of the normal mode with a factor above 1, so the test does not depend
    // on the name of a skill. A skill of an alternate mode would not show in a tower that has just
    // been placed.
    for (const data::SkillDef* k : data::GetSkillsForTower("pulse"))
        if (k != nullptr && k->Type == data::SkillType::StatBoost && !k->IsAlternateMode && k->DamageMult > 1) return k->ID;
    ADD_FAILURE() << "no pulse damage skill";
    return {};
}

TEST_F(netSuitePair, EachSeatPlacesWithItsOwnLoadoutAndModifiers) {
    const data::SkillID skill = pulseDamageSkill();
    // Seat 0's pulse carries a skill and seat 1's a bare entry; seat 1 also
    // plays with a star damage bonus. Both machines hold the same seats.
    for (Scene* sc : {&host.scene, &guest.scene}) {
        auto& players = SceneDoor::modes(*sc).mp.players;
        players[0].TowerLoadouts["pulse"].skills = {skill};
        players[1].TowerLoadouts["pulse"] = {};
        players[1].StarMods.DamageMult = 1.5;
        players[0].Currency = players[1].Currency = 10000;
    }
    // The records were changed beside the loaded seats, so each machine loads its own seat again.
    // Otherwise it would place with the working values from the entry.
    syncFromPlayer(host.scene, 0);
    syncFromPlayer(guest.scene, 1);
    SceneDoor::inputRun(host.scene).sel.cachedUnlocked.push_back("pulse");  // this profile has not unlocked it
    World& hw = SceneDoor::world(host.scene);
    // Two spots more than 200 apart in x, so that the towers do not stand close enough to get in
    // each other's way.
    std::vector<std::pair<double, double>> spots;
    for (double y = 120; y < 1000 && spots.size() < 2; y += 40)
        for (double x = 340; x < 1860 && spots.size() < 2; x += 40)
            if (canPlaceTowerForPlayer(hw, 1, x, y) && (spots.empty() || std::abs(spots[0].first - x) > 200))
                spots.emplace_back(x, y);
    ASSERT_EQ(spots.size(), 2u);
    encounterCommand c;
    c.kind = commandKind::place, c.towerType = "pulse", c.x = spots[0].first, c.y = spots[0].second;
    const commandOutcome placed = submitCommand(host.scene, c);
    // The refusal is there to be read only when the command failed, and the message is built only
    // then.
    ASSERT_TRUE(placed) << *placed.refusal;
    c.x = spots[1].first, c.y = spots[1].second;
    sendCommand(guest.scene, c);  // past the guest's build list: the host's seat rules decide
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(host.scene.Update());
        ASSERT_TRUE(guest.scene.Update());
    }
    ASSERT_EQ(hw.towers.size(), 2u);
    const Tower *own = hw.towers[0], *partner = hw.towers[1];
    ASSERT_EQ(own->OwnerID, 0);
    ASSERT_EQ(partner->OwnerID, 1);
    // A pulse without skills or stars at the same scale, as the measure for what seat 0's skill
    // adds.
    Tower bare;
    initializeTowerWithMods(&bare, data::GetTower("pulse"), data::NeutralModifier(), 0, 0, hw.worldScale);
    recalculateStats(bare, hw.worldScale);
    EXPECT_GT(own->Damage, bare.Damage) << "seat 0's skill";
    EXPECT_EQ(partner->StarDamageMult, 1.5) << "seat 1's stars";
    EXPECT_EQ(own->StarDamageMult, 1);
    EXPECT_NE(own->Damage, partner->Damage);
    // To build the partner's tower the host works with seat 1's values for a moment. A factor of 1
    // here shows that its own are back.
    EXPECT_EQ(SceneDoor::modes(host.scene).starMods.DamageMult, 1) << "the host's own seat is loaded again";
    // The guest builds both from the same seats and numbers.
    const World& gw = SceneDoor::world(guest.scene);
    ASSERT_EQ(gw.towers.size(), 2u);
    for (const Tower* t : hw.towers) {
        const Tower* g = numbered(guest.scene, t->ID);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->OwnerID, t->OwnerID);
        // Equal to the last bit: both machines compute the damage from the same seats, and the
        // result is not sent.
        EXPECT_EQ(g->Damage, t->Damage) << t->ID;
    }
    // Each seat's undo slot holds its own placement; the guest's seat takes its back at its own price.
    const multiplayerState& m = SceneDoor::modes(host.scene).mp;
    EXPECT_EQ(m.undoByPlayer[1].tower, partner->ID);
    // What was paid is kept in the undo slot, so the refund is the seat's own price even if its
    // stars have changed the cost.
    const int64_t paid = m.undoByPlayer[1].cost, before = m.players[1].Currency;
    encounterCommand undo;
    undo.kind = commandKind::undo, undo.tower = partner->ID;
    sendCommand(guest.scene, undo);
    ASSERT_TRUE(host.scene.Update());
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_EQ(hw.towers.size(), 1u);
    EXPECT_EQ(m.players[1].Currency, before + paid);
    EXPECT_EQ(m.undoByPlayer[1].tower, 0u);
    EXPECT_EQ(gw.towers.size(), 1u);
    // A type the seat has no loadout of is not placed.
    SceneDoor::modes(host.scene).mp.players[1].TowerLoadouts.erase("pulse");
    // The same spot as before: the undo has freed it, so the missing loadout is what stands in the
    // way.
    sendCommand(guest.scene, c);
    ASSERT_TRUE(host.scene.Update());
    EXPECT_EQ(hw.towers.size(), 1u);
    std::optional<mp::ActionPayload> answer;
    // The loop keeps the last action that decodes, which is the answer to this latest request.
    for (const mp::Message& msg : hostConn.sent)
        if (msg.Type == mp::MsgType::Action)
            if (auto p = mp::DecodePayload<mp::ActionPayload>(mp::payloadText(msg))) answer = *p;
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->Rejected);
}

TEST_F(netSuitePair, SeatsHoldNeutralStarsAndMasteryOfTheirOwn) {
    for (Scene* sc : {&host.scene, &guest.scene}) {
        const multiplayerState& m = SceneDoor::modes(*sc).mp;
        for (const playerSeat& p : m.players) {
            EXPECT_EQ(p.StarMods, data::ComputeTowerStarMods({}));
            EXPECT_EQ(p.MasteryPerks, data::ComputeMasteryPerkMods({}));
        }
        // Selling refunds by the owner seat's perks.
        EXPECT_EQ(SceneDoor::world(*sc).towerSide.sale.seatPerks[1], &m.players[1].MasteryPerks);
        // Synergy and drone income goes to the earning seat's purse.
        EXPECT_EQ(SceneDoor::world(*sc).towerSide.sale.seatCurrency[1], &m.players[1].Currency);
        EXPECT_EQ(SceneDoor::world(*sc).towerSide.sale.activeSeat, &m.activePlayerID);
    }
    // A swap carries the seat's own values in and out.
    auto& players = SceneDoor::modes(host.scene).mp.players;
    players[1].MasteryPerks.XPGainMult = 1.25;
    players[1].StarMods.CostMult = 0.5;
    // Saving comes before loading: syncToPlayer writes the working values to seat 0, and
    // syncFromPlayer then puts seat 1's in their place. The other way round seat 1's values would
    // end up in seat 0's record.
    syncToPlayer(host.scene, 0);
    syncFromPlayer(host.scene, 1);
    EXPECT_EQ(SceneDoor::world(host.scene).match.masteryPerks.XPGainMult, 1.25);
    EXPECT_EQ(SceneDoor::modes(host.scene).starMods.CostMult, 0.5);
    syncToPlayer(host.scene, 1);
    syncFromPlayer(host.scene, 0);
    // Seat 0's neutral 1 comes back, so its record was not touched while seat 1 was loaded.
    EXPECT_EQ(SceneDoor::world(host.scene).match.masteryPerks.XPGainMult, 1);
    EXPECT_EQ(players[1].StarMods.CostMult, 0.5);
}

// Each local seat rewinds with its own Reprise: a seat whose suite has
// none has none while it acts, and the other's comes back with its uses.
TEST(NetSeats, F5SwapsTheSeatsOwnReprise) {
    headlessEncounter e;
    guestKeys keys;
    mp::ProfileSnapshot cacophony = suiteClaim("cacophony");
    cacophony.Coop->TowerLoadout = {{"splash", "poison", "missile"}};
    cacophony.Coop->ARIALoadout = {1, 4};
    // No connection is set: the profiles also apply to two seats on one machine, and F5 works only
    // there.
    e.scene.SetMultiplayerProfiles({cacophony, suiteClaim("overture")});
    ASSERT_TRUE(SceneDoor::modes(e.scene).mp.profilesConfigured);
    e.scene.SetMode(ModeCoop);
    e.scene.SetLevel(1);
    SceneDoor::ariaRun(e.scene).aria.mcpSkipBriefing = true;
    e.scene.OnEnter();
    e.scene.SetInput(&keys);
    ASSERT_TRUE(e.scene.Update());
    multiplayerState& m = SceneDoor::modes(e.scene).mp;
    sceneRepriseState& rs = SceneDoor::repriseRun(e.scene);
    ASSERT_NE(m.players[0].RepriseState, nullptr);
    EXPECT_EQ(m.players[1].RepriseState, nullptr) << "Overture carries no Reprise";
    // The scene's pointer leads to the object the seat owns, so uses spent while it acts are spent
    // in the seat's own state.
    EXPECT_EQ(rs.repriseState, m.players[0].RepriseState.get());
    EXPECT_EQ(rs.repriseState->Tier, 1);
    rs.repriseState->UsesRemaining = 1;  // seat 0 spent one
    keys.keys = {"F5"};
    ASSERT_TRUE(e.scene.Update());
    EXPECT_EQ(rs.repriseState, nullptr) << "the acting seat has no Reprise to spend";
    // F5 has to be let go for one update, or this update would already swap back.
    keys.keys = {};
    ASSERT_TRUE(e.scene.Update());
    keys.keys = {"F5"};
    ASSERT_TRUE(e.scene.Update());
    ASSERT_EQ(rs.repriseState, m.players[0].RepriseState.get());
    EXPECT_EQ(rs.repriseState->UsesRemaining, 1);
    e.scene.SetInput(nullptr);
    e.scene.OnExit();
    // The seats and their Reprises end with the encounter, so the scene must not keep a pointer to
    // one.
    EXPECT_EQ(rs.repriseState, nullptr);
}

// Two local seats that each own a Reprise share its per-slot ceilings; each
// ring is sized to the shared figures, and the seats go with the encounter.
TEST(NetSeats, TwoLocalReprisesShareTheSnapshotCeilings) {
    headlessEncounter e;
    mp::ProfileSnapshot first = suiteClaim("cacophony");
    first.Coop->TowerLoadout = {{"splash", "poison", "missile"}};
    first.Coop->ARIALoadout = {1, 4};
    // Overture's Reprise comes at rank 6.
    mp::ProfileSnapshot second = suiteClaim("overture");
    // A rank 6 claim has to bring the experience for that rank and the packages overture-r01 to
    // overture-r06.
    second.Coop->Rank = 6;
    second.Coop->ClaimedXP = data::CoopCommandXPForRank(6);
    second.Coop->PackageIDs = std::vector<std::string>{};
    for (int r = 1; r <= 6; ++r) second.Coop->PackageIDs->push_back("overture-r0" + std::to_string(r));
    second.Coop->TowerLoadout = {{"pulse", "drone", "tempo", "sentinel"}};
    second.Coop->ARIALoadout = {3, 4};
    e.scene.SetMultiplayerProfiles({first, second});
    ASSERT_TRUE(SceneDoor::modes(e.scene).mp.profilesConfigured);
    e.scene.SetMode(ModeCoop);
    e.scene.SetLevel(1);
    SceneDoor::ariaRun(e.scene).aria.mcpSkipBriefing = true;
    e.scene.OnEnter();
    const multiplayerState& m = SceneDoor::modes(e.scene).mp;
    const EncounterCapacityPlan& plan = SceneDoor::world(e.scene).capacityPlan;
    ASSERT_NE(m.players[0].RepriseState, nullptr);
    ASSERT_NE(m.players[1].RepriseState, nullptr);
    // The ceiling of 819 enemies a snapshot, seen further down for a single Reprise, is shared by
    // two: 819 / 2 is 409 after truncation.
    EXPECT_EQ(plan.RepriseEnemies, 409);
    EXPECT_EQ(plan.RepriseTowers, 128);
    for (const playerSeat& p : m.players) {
        // The ring keeps its 60 snapshots; what the seats share is the size of each one. Slots 0
        // and 59 are looked at, the first and the last.
        EXPECT_EQ(p.RepriseState->MaxSnapshots, 60);
        EXPECT_EQ(p.RepriseState->Snapshots[0].Enemies.cap, 409);
        EXPECT_EQ(p.RepriseState->Snapshots[59].Towers.cap, 128);
    }
    EXPECT_EQ(SceneDoor::repriseRun(e.scene).repriseState, m.players[0].RepriseState.get());
    e.scene.OnExit();
    // `m` still refers to the scene's state after the exit, which has cleared the seats in it.
    EXPECT_FALSE(m.seatsReady);
    EXPECT_EQ(m.players[0].RepriseState, nullptr);
    // The next encounter without seats keeps the whole ceilings.
    e.scene.SetMode(ModeCampaign);
    e.scene.SetLevel(8);
    e.scene.OnEnter();
    EXPECT_EQ(SceneDoor::world(e.scene).capacityPlan.RepriseEnemies, 819);
    ASSERT_NE(SceneDoor::repriseRun(e.scene).repriseState, nullptr);
    EXPECT_EQ(SceneDoor::repriseRun(e.scene).repriseState->Snapshots[0].Enemies.cap, 819);
    e.scene.OnExit();
}

TEST(NetProfiles, ARefusedStagedPairLeavesNoneConfigured) {
    headlessEncounter e;
    memoryConn c{true};
    e.scene.SetMultiplayerConn(&c, true, 5, 0);
    std::array<mp::ProfileSnapshot, 2> pair{suiteClaim("overture"), suiteClaim("adagio")};
    e.scene.SetMultiplayerProfiles(pair);
    ASSERT_TRUE(SceneDoor::modes(e.scene).mp.profilesConfigured);
    // One unknown suite is enough: the pair is taken or refused as a whole, and the pair accepted
    // before does not stay in its place.
    pair[1].Coop->SuiteID = "no_such_suite";
    e.scene.SetMultiplayerProfiles(pair);
    EXPECT_FALSE(SceneDoor::modes(e.scene).mp.profilesConfigured);
    // A new connection starts unconfigured.
    e.scene.SetMultiplayerProfiles({suiteClaim("overture"), suiteClaim("adagio")});
    // The same connection and role as before, and still the profiles are gone. They have to be
    // staged again after each SetMultiplayerConn.
    e.scene.SetMultiplayerConn(&c, true, 5, 0);
    EXPECT_FALSE(SceneDoor::modes(e.scene).mp.profilesConfigured);
}

}  // namespace
}  // namespace hw::gameplay
