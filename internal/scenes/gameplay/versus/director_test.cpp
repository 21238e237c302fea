/*
 * Plays a host at seat 0 and a guest at seat 1 against each other over an in-memory link and
 * checks the director, its panel and recovery after a lost link. Each side has a root scene and an
 * opponent child, so each arena exists once per side. Messages take effect when the receiving side
 * steps: a guest's request needs a host step to be judged and then a guest step to show the
 * answer. The full-sync tests fill a payload from the host and install it on the guest directly,
 * which lets them spoil single fields.
 */
#include <gtest/gtest.h>

#include "internal/multiplayer/statesync.hpp"
#include "internal/versus/dualstate.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <string>
#include <vector>

#include "internal/core/log.hpp"
#include "internal/core/testing/log_capture.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/multiplayer/versuswire.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/host/neutral.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/versus/director_hud.hpp"
#include "internal/scenes/gameplay/versus/fullsync.hpp"
#include "internal/scenes/gameplay/versus/room.hpp"
#include "internal/versus/live/director.hpp"

namespace hw::gameplay {
namespace {

namespace mp = hw::multiplayer;
namespace live = hw::versus::live;

// Unlocks just the pulse tower, the type that place() puts down.
class pulseProfile final : public neutralSaveManager, public unlockedTowerReader {
public:
    void GetUnlockedTowersInto(std::vector<std::string>& out) override { out = {"pulse"}; }
    bool HasSeenFlyingEnemies() override { return true; }
};

// A host and a guest, each a live pair of its own, over an in-memory link.
struct versusPair : ::testing::Test {
    headlessEncounter h, g;
    pulseProfile hp, gp;
    memoryConn hc{true}, gc{false};

    void SetUp() override {
        memoryConn::link(hc, gc);
        // Both ends carry the same epoch. The hand-stamped full syncs below use this 7 as their
        // ResumeEpoch.
        hc.epoch = gc.epoch = 7;
        enter(h.scene, hp, hc, true, 0);
        enter(g.scene, gp, gc, false, 1);
        ASSERT_TRUE(SceneDoor::versus(h.scene).paired());
        ASSERT_TRUE(SceneDoor::versus(g.scene).paired());
    }
    // The scenes were given raw pointers to the profiles and connections, so they exit here, while
    // those members still exist.
    void TearDown() override {
        g.scene.OnExit();
        h.scene.OnExit();
    }
    // Everything is configured before OnEnter, since SetUp expects the scene to be paired as soon
    // as this returns. Seat 0 goes with the host and seat 1 with the guest.
    static void enter(Scene& s, pulseProfile& p, memoryConn& c, bool host, uint8_t seat) {
        setWorkerCount(SceneDoor::world(s), 1);
        s.SetSaveManager(&p);
        s.SetMultiplayerConn(&c, host, 77, seat);
        s.SetMultiplayerMatchKind(1);
        s.SetMultiplayerMapMode("versus");
        s.SetMode(ModeVersus);
        s.SetLevel(200);
        s.OnEnter();
    }
    // Dereferences the session and its opponent without a check, so it may be used only on a
    // paired root, which SetUp asserts.
    static Scene& other(Scene& root) { return *versusRoom(root).part().production->opponent; }
    // The scene simulating arena a on either side.
    static Scene& arena(Scene& root, uint8_t a) {
        // Arena 0 is the root on the host but the child on the guest, so comparisons between the
        // sides must go by arena number and not by role.
        return SceneDoor::versus(root).arenaID() == a ? root : other(root);
    }
    static const live::VersusDirectorState& director(const Scene& root) { return *versusDirectorOf(root); }
    // A failed ASSERT leaves this helper, not the test that called it, so the test carries on
    // after a failed step.
    void hostStep(int n = 1) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(h.scene.Update());
    }
    void guestStep(int n = 1) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(g.scene.Update());
    }
    // Puts the message straight into the host's receive queue as if from seat 1, which allows
    // payloads that the guest's own code would not send. Nothing reads it until the host steps.
    void toHost(mp::MsgType t, std::string_view payload) {
        ASSERT_TRUE(hc.recv.TryPush(mp::Message{t, 1, std::vector<uint8_t>(payload.begin(), payload.end())}));
    }
    void toGuest(mp::MsgType t, std::string_view payload) {
        ASSERT_TRUE(gc.recv.TryPush(mp::Message{t, 0, std::vector<uint8_t>(payload.begin(), payload.end())}));
    }
    static size_t countEnemies(Scene& s, bool injected) {
        size_t n = 0;
        // Null entries count for neither value of injected. With true it counts a rush's units,
        // which SpawnRush marks, and with false the others.
        for (const Enemy* e : SceneDoor::world(s).enemies) n += e != nullptr && e->SuppressCompetitiveRewards == injected;
        return n;
    }
    // Goes through the same reservation and commit as other spawns, at the start of route 0. Null
    // means that admission was refused, so callers assert on the result.
    static Enemy* spawnFast(Scene& s) {
        World& w = SceneDoor::world(s);
        const data::EnemyDef* def = data::GetEnemy("fast");
        auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, admitToEnemies, def);
        if (!ok) return nullptr;
        const geom::Vec2 at = w.paths.at(0).front();
        Enemy* e = adm.newEnemy(def, 0, at.X, at.Y, 1);
        w.commitEnemy(admitToEnemies, e);
        return e;
    }
    // Scans rows from the top in steps of 40 and tries the first spot the seat may build on. A
    // different fromX starts the search elsewhere: 340 places the first tower, and 700 puts a
    // later one to its right. Null means that no spot was found or the placement itself failed.
    static Tower* place(Scene& s, double fromX) {
        World& w = SceneDoor::world(s);
        const uint8_t seat = SceneDoor::versus(s).arenaID();
        for (double y = 120; y < 1000; y += 40)
            for (double x = fromX; x < 1860; x += 40)
                if (canPlaceTowerForPlayer(w, seat, x, y)) {
                    Tower* t = placeTowerCore(s, data::GetTower("pulse"), 0, x, y);
                    if (t != nullptr) t->OwnerID = seat;  // as the seat's own command places it
                    return t;
                }
        return nullptr;
    }
};

// The guest's RUSH crosses as message 19, is arbitrated for seat 1, comes
// back in the forced snapshot and, after its telegraph, fills the host's arena.
// A render target with a fixed root, for the figures the host sums.
class fixedTarget final : public RenderTargetBuffer {
public:
    // Its address is the target's identity, so two instances count as two different targets.
    int root = 0;
    const void* Root() const override { return &root; }
    std::pair<int64_t, int64_t> RootSize() const override { return {64, 32}; }
    void Reserve(int64_t, int64_t) override {}
    const void* View(int64_t, int64_t) override { return &root; }
    void ClearTransparent() override {}
    uint64_t Allocations() const override { return 1; }
};

// The root's render-target figures take in its opponent arena's.
TEST_F(versusPair, TheRootCountsItsOpponentArenasTargets) {
    fixedTarget a, b, c;
    h.scene.SetRouteTargets(&a, &b, nullptr, nullptr);
    Scene& opp = other(h.scene);
    // Taken after a and b are attached to the root, so the growth measured below is due to c
    // alone.
    const uint64_t before = h.scene.RenderTargetAllocations(), bytes = h.scene.RenderTargetBytes();
    opp.SetRouteTargets(&c, nullptr, nullptr, nullptr);
    EXPECT_EQ(h.scene.RenderTargetAllocations(), before + 1);
    // Four bytes for each pixel of the 64 by 32 target make 8192.
    EXPECT_EQ(h.scene.RenderTargetBytes(), bytes + 4 * 64 * 32);
    // The targets are locals of this test, so both scenes must let go of them before it returns.
    opp.SetRouteTargets(nullptr, nullptr, nullptr, nullptr);
    h.scene.SetRouteTargets(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(versusPair, TheGuestsRushIsArbitratedMirroredAndFired) {
    SceneDoor::waves(h.scene).waveMgr.WaveNumber = 1;  // the target, arena 0, has begun
    ASSERT_TRUE(submitCommand(g.scene, encounterCommand{commandKind::rush}, playerClick));
    // The guest numbers its request at once, before the host has seen it.
    EXPECT_EQ(director(g.scene).LocalRequestID, 1u);
    // A versus encounter keeps no replay of its own: the director keeps the record.
    EXPECT_FALSE(SceneDoor::replayRun(g.scene).recorder);
    EXPECT_FALSE(SceneDoor::replayRun(h.scene).recorder);
    hostStep();
    const live::VersusDirectorState& hd = director(h.scene);
    EXPECT_EQ(hd.Seats[1].LastResult.Code, "accepted");
    // A seat starts with 100, as the host's untouched seat shows in the Fermata test, so the RUSH
    // took 75.
    EXPECT_EQ(hd.Seats[1].Signal, 25);
    ASSERT_EQ(hd.Queue.size(), 1u);
    EXPECT_EQ(hd.Queue[0].PacketID, 1u);
    EXPECT_EQ(hd.Queue[0].TargetArena, 0);

    // The guest has no queue entry of its own making; what it shows now came with the host's
    // snapshot.
    guestStep();
    const live::VersusDirectorState& gd = director(g.scene);
    EXPECT_EQ(gd.Revision, hd.Revision);
    EXPECT_EQ(gd.Seats[1].Signal, 25);
    ASSERT_EQ(gd.Queue.size(), 1u);
    EXPECT_EQ(SceneDoor::ariaRun(g.scene).aria.hintTitle, "RUSH SENT");

    // hd refers to the live state, so the loop sees the queue empty as soon as the packet fires.
    // The 400 steps are a bound that turns a packet that never fires into a failure, not a hang.
    for (int i = 0; i < 400 && !hd.Queue.empty(); ++i) hostStep();
    ASSERT_TRUE(hd.Queue.empty()) << "the packet fired";
    // The ready tick less 2100 stands for the tick on which the RUSH was taken, and firing must
    // come at least 180 ticks after it. Taken at tick 10, it would be ready at 2110 and could not
    // fire before 190.
    EXPECT_GE(hd.ControlTick, hd.Seats[1].RushReadyTick - 2100 + 180);
    EXPECT_EQ(countEnemies(h.scene, true), 6u) << "six injected units in the host's arena";
    // Arena 1 belongs to the sender and must stay free of the units it paid for.
    EXPECT_EQ(countEnemies(other(h.scene), true), 0u);
    guestStep(2);
    EXPECT_TRUE(director(g.scene).Queue.empty());
}

// The guest ticks no encounter of its own: the hints and the Fermata flash
// the director raises on it run out on its frames as they do on the host.
TEST_F(versusPair, TheGuestsAnnouncementsRunOutOnItsFrames) {
    const ariaState& ga = SceneDoor::ariaRun(g.scene).aria;
    SceneDoor::waves(h.scene).waveMgr.WaveNumber = 1;
    ASSERT_TRUE(submitCommand(g.scene, encounterCommand{commandKind::rush}, playerClick));
    hostStep();
    guestStep();
    ASSERT_EQ(ga.hintTitle, "RUSH SENT");
    // The two runs bracket the hint's 3.0 s. At 60 steps a second that is 180 steps, so it must
    // still show after 170 and be gone after 185.
    guestStep(170);
    EXPECT_EQ(ga.hintTitle, "RUSH SENT") << "still within its 3.0 s";
    guestStep(15);
    EXPECT_EQ(ga.hintTitle, "");
    EXPECT_EQ(ga.hintText, "");
    EXPECT_EQ(ga.hintTimer, 0);

    // The enemy goes into the host's copy of arena 1, because the host judges the request against
    // its own scenes.
    ASSERT_NE(spawnFast(other(h.scene)), nullptr) << "a hostile in the guest's arena, arena 1";
    // The RUSH left 25, and a Fermata takes 50. Without this top-up the request would be refused
    // and no flash raised.
    liveVersusDirector(h.scene)->state().Seats[1].Signal = 100;  // the rush spent the Fermata's share
    ASSERT_TRUE(submitCommand(g.scene, encounterCommand{commandKind::fermata}, playerClick));
    hostStep();
    guestStep();
    ASSERT_EQ(ga.hintTitle, "FERMATA");
    EXPECT_GT(ga.empFlashTimer, 0);
    // At 60 steps a second 0.3 s is 18 steps, so 20 outlast the flash while the hint goes on.
    guestStep(20);
    EXPECT_LE(ga.empFlashTimer, 0) << "the 0.3 s flash is over";
    EXPECT_EQ(ga.hintTitle, "FERMATA");
    // With the 20 above this makes 160 steps, fewer than the 170 that the RUSH hint outlasted, so
    // the Fermata hint has a shorter time of its own.
    guestStep(140);
    EXPECT_EQ(ga.hintTitle, "");
}

// On the host a guest's request is a queued command of seat 1 carrying its
// number: a recorded RUSH from another seat or without a number is refused,
// and a number already taken is stale.
TEST_F(versusPair, AQueuedDirectorCommandActsOnlyAsTheGuestsNumberedRequest) {
    SceneDoor::waves(h.scene).waveMgr.WaveNumber = 1;
    const live::VersusDirectorState& hd = director(h.scene);
    const auto rush = [](uint8_t seat, uint64_t number) {
        encounterCommand c{commandKind::rush};
        c.seat = seat, c.proposal = number;
        return c;
    };
    struct refusedCase {
        uint8_t seat;
        uint64_t number;
    };
    // The first case has a number but the host's seat, the second has the guest's seat but number
    // 0. Both must be turned away before the director records a request, which is why
    // LastRequestID is still 0 afterwards.
    for (const refusedCase c : {refusedCase{0, 3}, refusedCase{1, 0}}) {
        EXPECT_FALSE(submitTrustedCommand(h.scene, rush(c.seat, c.number))) << int(c.seat) << " " << c.number;
        EXPECT_EQ(hd.Seats[1].LastRequestID, 0u);
        EXPECT_TRUE(hd.Queue.empty());
    }
    ASSERT_TRUE(submitTrustedCommand(h.scene, rush(1, 3)));
    EXPECT_EQ(hd.Seats[1].LastResult.Code, "accepted");
    ASSERT_EQ(hd.Queue.size(), 1u);
    // The repeat carries number 3 again, so the queue must keep its single packet.
    EXPECT_FALSE(submitTrustedCommand(h.scene, rush(1, 3))) << "stale";
    EXPECT_EQ(hd.Queue.size(), 1u);
    // Number 4 would be new, so the refusal comes from the side it was given to and not from the
    // number.
    EXPECT_FALSE(submitTrustedCommand(g.scene, rush(1, 4))) << "a guest arbitrates nothing";
}

// The host's own FERMATA: nothing to stun costs nothing; hostiles present,
// it spends 50 and stuns them.
TEST_F(versusPair, TheHostsFermataNeedsHostilesInItsOwnArena) {
    const auto fermata = [&] { return bool(submitCommand(h.scene, encounterCommand{commandKind::fermata}, playerClick)); };
    // The arena is empty, so the request is judged and refused, and the seat keeps its full 100.
    EXPECT_FALSE(fermata());
    const live::VersusDirectorState& hd = director(h.scene);
    EXPECT_EQ(hd.Seats[0].LastResult.Code, "unavailable");
    EXPECT_EQ(hd.Seats[0].Signal, 100);

    Enemy* e = spawnFast(h.scene);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(fermata());
    EXPECT_EQ(hd.Seats[0].Signal, 50);
    EXPECT_EQ(hd.Seats[0].FermatasCast, 1u);
    EXPECT_GT(e->StunTimer, 0);
    EXPECT_EQ(SceneDoor::ariaRun(h.scene).aria.hintTitle, "FERMATA");
    // The seat still has the 50 that a second cast takes and the enemy is still there, so the
    // cooldown is the one thing left to refuse it.
    EXPECT_FALSE(fermata());
    EXPECT_EQ(hd.Seats[0].LastResult.Code, "cooldown");
    EXPECT_FALSE(liveVersusDirector(h.scene)->requestCommand("nuke")) << "not a command: nothing consumed";
    // The three Fermata presses took numbers 1 to 3, the two refused ones included; the unknown
    // command took none.
    EXPECT_EQ(hd.LocalRequestID, 3u);
}

// Reports an action as pressed on every call while its name is in the list, so a test must clear
// the list after one step to imitate a single press.
class pressedKeys final : public InputView {
public:
    std::vector<std::string> pressed;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override {
        return std::find(pressed.begin(), pressed.end(), a) != pressed.end();
    }
};

// The command keys request an enabled command once a press.
TEST_F(versusPair, TheCommandKeysRequestOncePerPress) {
    pressedKeys keys;
    g.scene.SetInput(&keys);
    const live::VersusDirectorState& gd = director(g.scene);
    EXPECT_FALSE(versusDirectorHUDData(g.scene).ok) << "no panel before the host's first snapshot";
    // The host's step sends a snapshot and the guest's step takes it in; from then on the guest
    // has something valid to draw.
    hostStep();
    guestStep();
    ASSERT_TRUE(versusDirectorHUDData(g.scene).ok);
    // The enemy is put into the guest's copy alone. The guest's panel therefore enables the
    // button, while the host, whose arena 1 is empty, refuses the command, and the test gets both
    // a sent request and a rejection.
    ASSERT_NE(spawnFast(g.scene), nullptr) << "the guest's panel offers fermata with a hostile in its arena";
    keys.pressed = {"versus_fermata"};
    guestStep();
    EXPECT_EQ(gd.LocalRequestID, 1u);
    keys.pressed.clear();
    guestStep(2);
    EXPECT_EQ(gd.LocalRequestID, 1u);
    size_t requests = 0;
    for (const mp::Message& m : gc.sent) requests += m.Type == mp::MsgType::VersusCommand;
    // Counts over everything the guest has sent, so a repeat in any of the steps after the press
    // would show here.
    EXPECT_EQ(requests, 1u);
    hostStep();
    EXPECT_EQ(director(h.scene).Seats[1].LastResult.Code, "unavailable") << "no hostiles in arena 1";
    guestStep();
    EXPECT_EQ(SceneDoor::ariaRun(g.scene).aria.hintTitle, "COMMAND REJECTED");
    EXPECT_EQ(SceneDoor::ariaRun(g.scene).aria.hintText, "UNAVAILABLE");
    // keys ends with this test while the scene lives on into TearDown, so the input must be
    // detached first.
    g.scene.SetInput(nullptr);
}

// Signal is paid between waves only, for every wave not yet paid.
TEST_F(versusPair, ClearedWavesPaySignalOnTheHostsStep) {
    // No enemies were spawned there, so the arena counts as between waves and all six waves fall
    // due in the next step.
    SceneDoor::waves(other(h.scene)).waveMgr.WaveNumber = 6;  // arena 1, seat 1's, between waves
    hostStep();
    const live::VersusDirectorState& hd = director(h.scene);
    EXPECT_EQ(hd.Seats[1].LastWaveAwarded, 6u);
    // Waves 1 to 6 pay 35 four times and 40 twice: 140 + 80 = 220.
    EXPECT_EQ(hd.Seats[1].LifetimeSignal, 35u * 4 + 40 * 2);
    // The starting 100 and the 220 earned would make 320; the balance stops at 250 while the
    // lifetime figure keeps the full 220.
    EXPECT_EQ(hd.Seats[1].Signal, 250) << "capped";
    EXPECT_EQ(hd.Seats[1].Tier, 2);
    guestStep();
    EXPECT_EQ(director(g.scene).Seats[1].LifetimeSignal, 220u);
}

// Malformed and stale requests on the host, malformed and stale snapshots
// on the guest: logged, and neither director moves.
TEST_F(versusPair, MalformedOrStaleDirectorMessagesChangeNothing) {
    hostStep();
    guestStep();
    const live::VersusDirectorState& hd = director(h.scene);
    const live::VersusDirectorState& gd = director(g.scene);
    ASSERT_EQ(gd.Revision, hd.Revision);
    const auto hostBefore = hd.snapshot();
    hw::testing::LogCapture logs;
    // In turn: empty, cut off, not an object, a request number of 0, an unknown command, and a
    // valid object followed by stray text.
    const char* badRequests[] = {
        "", "{", "[]", R"({"request_id":0,"command_id":"rush"})", R"({"request_id":4,"command_id":"nuke"})",
        R"({"request_id":4,"command_id":"rush"} x)",
    };
    for (const char* bad : badRequests) toHost(mp::MsgType::VersusCommand, bad);
    hostStep();
    // One step takes all the queued messages, so there must be one log line for each.
    EXPECT_EQ(logs.count("[VS Director] rejected malformed command: "), std::size(badRequests));
    auto hostAfter = hd.snapshot();
    hostAfter.ControlTick = hostBefore.ControlTick;  // the clock moves with every host step
    EXPECT_EQ(hostAfter, hostBefore);

    auto good = mp::EncodeVersusCommandRequest(5, "rush");
    ASSERT_TRUE(good);
    toHost(mp::MsgType::VersusCommand, *good);
    hostStep();
    // A well-formed request that cannot be carried out is still answered and recorded, unlike the
    // malformed ones above.
    EXPECT_EQ(hd.Seats[1].LastResult.Code, "unavailable") << "arena 0 has not begun";
    const uint64_t revision = hd.Revision;
    toHost(mp::MsgType::VersusCommand, *good);  // the same id again
    hostStep();
    // The second copy of request 5 must not even produce a new refusal, since that would raise the
    // revision.
    EXPECT_EQ(hd.Revision, revision);
    guestStep();
    ASSERT_EQ(gd.Revision, revision);

    const auto guestBefore = gd.snapshot();
    auto current = mp::EncodeVersusDirectorSnapshot(hd.snapshot());
    ASSERT_TRUE(current);
    std::string wrongVersion = *current;
    // The replacement has the same length as the text found, so the version is the sole difference
    // from a valid snapshot.
    const auto at = wrongVersion.find("\"version\":1");
    ASSERT_NE(at, std::string::npos);
    wrongVersion.replace(at, 11, "\"version\":2");
    logs.lines.clear();
    // The last one is valid in itself but has the revision that the guest already holds, so it
    // tests the order check and not the parsing.
    const std::string badSnapshots[] = {"", "{}", "{\"version\":1", wrongVersion, *current /* not newer */};
    for (const std::string& bad : badSnapshots) toGuest(mp::MsgType::VersusDirector, bad);
    guestStep();
    EXPECT_EQ(logs.count("[VS Director] rejected authoritative projection"), std::size(badSnapshots));
    EXPECT_EQ(gd.snapshot(), guestBefore);
    // The guest submitted nothing in this test; the 5 is the number of the request pushed into the
    // host's queue.
    EXPECT_EQ(gd.LocalRequestID, 5u) << "raised to the host's last id for the seat";

    logs.lines.clear();
    toGuest(mp::MsgType::VersusCommand, *good);  // a request reaching a guest
    toHost(mp::MsgType::VersusDirector, *current);  // a snapshot reaching the host
    // Both messages travel the wrong way. Each side must drop its one, with its own log line, and
    // the host's revision must not move.
    guestStep();
    hostStep();
    EXPECT_EQ(logs.count("[VS Director] dropped command outside active host authority"), 1u);
    EXPECT_EQ(logs.count("[VS Director] rejected authoritative projection"), 1u);
    EXPECT_EQ(hd.Revision, revision);
}

// What the guest's pair must hold after a reconnect: the host's towers,
// enemies, lives, wave and currencies in each arena, and its director.
void expectSameArenas(Scene& host, Scene& guest) {
    for (uint8_t a = 0; a < 2; ++a) {
        SCOPED_TRACE(int(a));
        Scene& hs = versusPair::arena(host, a);
        Scene& gs = versusPair::arena(guest, a);
        const World& hw = SceneDoor::world(hs);
        const World& gw = SceneDoor::world(gs);
        // Sorting makes the comparison independent of the order in which a side stores its towers,
        // and rounding the positions lets small differences from the transfer pass.
        auto towers = [](const World& w) {
            std::vector<std::tuple<uint32_t, std::string, int64_t, int64_t, int64_t, int64_t>> out;
            for (const Tower* t : w.towers)
                out.emplace_back(t->ID, t->Def->ID, t->OwnerID, t->Level, std::llround(t->Pos.X), std::llround(t->Pos.Y));
            std::sort(out.begin(), out.end());
            return out;
        };
        EXPECT_EQ(towers(gw), towers(hw));
        EXPECT_EQ(gw.nextTowerID, hw.nextTowerID);
        // Enemies are compared by number alone, not one by one.
        EXPECT_EQ(gw.enemies.size(), hw.enemies.size());
        EXPECT_EQ(gw.lives, hw.lives);
        EXPECT_EQ(SceneDoor::waves(gs).waveMgr.WaveNumber, SceneDoor::waves(hs).waveMgr.WaveNumber);
        // Each arena scene keeps both seats' currencies, so all four balances on a side are
        // compared.
        for (int seat = 0; seat < 2; ++seat)
            EXPECT_EQ(SceneDoor::modes(gs).mp.players[seat].Currency, SceneDoor::modes(hs).mp.players[seat].Currency);
    }
    // The director belongs to the pair and not to an arena, so it is compared once, after the
    // loop.
    EXPECT_EQ(versusPair::director(guest).snapshot(), versusPair::director(host).snapshot());
}

TEST_F(versusPair, AfterACutTheGuestsArenasEqualTheHosts) {
    SceneDoor::waves(h.scene).waveMgr.WaveNumber = 1;
    ASSERT_NE(place(h.scene, 340), nullptr);
    ASSERT_NE(place(other(h.scene), 340), nullptr);
    // A few exchanges in step, so the cut meets a running match and not one that has just begun.
    for (int i = 0; i < 6; ++i) {
        hostStep();
        guestStep();
    }
    hc.connected = gc.connected = false;
    // Changing the flag does nothing by itself; each side notices the loss when it steps.
    hostStep(2);
    guestStep(2);
    EXPECT_TRUE(multiplayerRecoveryPending(h.scene));
    EXPECT_TRUE(multiplayerRecoveryPending(g.scene));
    // The host's arenas move on while the guest is away.
    ASSERT_NE(place(other(h.scene), 700), nullptr);
    ASSERT_NE(spawnFast(other(h.scene)), nullptr);
    // The host's arena needs a hostile for the Fermata below, which is refused when there is
    // nothing to stun.
    ASSERT_NE(spawnFast(h.scene), nullptr);
    creditPlayerCurrency(other(h.scene), 1, 500, false);
    creditPlayerCurrency(h.scene, 0, 300, false);
    SceneDoor::world(h.scene).lives = 17;
    // Moves the host's director as well during the cut, so the sync must carry its state and not
    // just the arenas.
    ASSERT_TRUE(liveVersusDirector(h.scene)->applyAuthoritativeCommand(0, 9, "fermata"));

    hw::testing::LogCapture logs;
    hc.connected = gc.connected = true;
    // The restored link gets a new epoch on both ends, which sets it apart from the one that was
    // lost.
    hc.epoch = gc.epoch = 8;
    const auto installed = [&] { return logs.count("[MP Client] dual VS full sync installed, awaiting host commit: ") > 0; };
    // Stops in the very round in which the guest logs its install, so that the comparison below
    // finds neither side a step ahead.
    for (int i = 0; i < 20 && !installed(); ++i) {
        hostStep();
        guestStep();
    }
    // The streamed function runs only if the assertion fails, and then prints all captured lines.
    ASSERT_TRUE(installed()) << [&] {
        std::string all;
        for (const std::string& l : logs.lines) all += l + "\n";
        return all;
    }();
    // Compared before either side steps on: the host holds its arenas until the guest's acknowledgement.
    expectSameArenas(h.scene, g.scene);
    // The guest's match clock must take over the host's control tick, not resume from where the
    // guest stopped.
    EXPECT_EQ(versusRoom(g.scene).part().production->matchTicks, director(h.scene).ControlTick);
    // The remaining rounds let the acknowledgement reach the host and the release come back;
    // recovery has to end on both sides.
    for (int i = 0; i < 20 && (multiplayerRecoveryPending(h.scene) || multiplayerRecoveryPending(g.scene)); ++i) {
        hostStep();
        guestStep();
    }
    EXPECT_FALSE(multiplayerRecoveryPending(h.scene));
    EXPECT_FALSE(multiplayerRecoveryPending(g.scene));
    // Still a single install at the end: finishing the handshake must not have brought a second
    // transfer.
    EXPECT_EQ(logs.count("[MP Client] dual VS full sync installed, awaiting host commit: "), 1u);
}

// The opponent arena shares the root's link and leaves its recovery to the
// root: a loss it happens to see never pauses it or sends a sync of its own.
TEST_F(versusPair, TheOpponentArenaLeavesRecoveryToTheRoot) {
    Scene& child = other(h.scene);
    const GameState before = SceneDoor::shell(child).state;
    hc.connected = false;
    // Called on the child directly, so that it sees both the loss and the return while the root,
    // which is not stepped, sees neither.
    updateMultiplayerConnection(child);
    hc.connected = true;
    updateMultiplayerConnection(child);
    EXPECT_EQ(SceneDoor::shell(child).state, before);
    EXPECT_FALSE(multiplayerRecoveryPending(child));
    EXPECT_EQ(SceneDoor::modes(child).mp.session->fullSyncsSent, 0);
    EXPECT_EQ(SceneDoor::modes(child).mp.session->pauses, 0);
}

// Once the match is decided a lost link pauses nothing and asks for no sync.
TEST_F(versusPair, ADecidedMatchIsNotRecovered) {
    // Arena 1 at no lives decides the match on the host's next step; the guest learns the result
    // in its own step after that. Both must know it before the link is cut.
    SceneDoor::world(other(h.scene)).lives = 0;
    hostStep();
    ASSERT_NE(SceneDoor::versus(h.scene).competitive().result, 0);
    guestStep();
    ASSERT_NE(SceneDoor::versus(g.scene).competitive().result, 0);
    hc.connected = gc.connected = false;
    // Three steps would be enough to notice a loss, as two are in the reconnect test, so a missing
    // pause here is not a matter of timing.
    hostStep(3);
    guestStep(3);
    EXPECT_FALSE(multiplayerRecoveryPending(h.scene));
    EXPECT_FALSE(multiplayerRecoveryPending(g.scene));
    EXPECT_EQ(SceneDoor::modes(h.scene).mp.session->pauses, 0);
    EXPECT_EQ(SceneDoor::modes(h.scene).mp.session->fullSyncsSent, 0);
}

// A decided match takes no more commands: neither seat sends one on.
TEST_F(versusPair, ADecidedMatchSendsNoMoreCommands) {
    replay::Action a;
    a.Type = replay::ActionTargeting;
    const auto actionsSent = [](const memoryConn& c) {
        return std::count_if(c.sent.begin(), c.sent.end(), [](const mp::Message& m) { return m.Type == mp::MsgType::Action; });
    };
    const auto before = actionsSent(gc);
    // Shows first that this action does get sent while the match is open; otherwise the refusals
    // below would prove nothing.
    ASSERT_TRUE(netSendAction(g.scene, a)) << "an open match sends it";
    ASSERT_EQ(actionsSent(gc), before + 1);
    SceneDoor::world(other(h.scene)).lives = 0;
    hostStep();
    guestStep();
    ASSERT_NE(SceneDoor::versus(g.scene).competitive().result, 0);
    const auto decided = actionsSent(gc);
    EXPECT_FALSE(netSendAction(g.scene, a));
    EXPECT_EQ(actionsSent(gc), decided);
    const auto hostSent = actionsSent(hc);
    // The host must refuse as well, although it is the side with authority.
    EXPECT_FALSE(netSendAction(h.scene, a));
    EXPECT_EQ(actionsSent(hc), hostSent);
}

// The dual state frame with arena 0's keyframe carrying other lives.
std::vector<uint8_t> withArena0Lives(const std::vector<uint8_t>& dual, int16_t lives) {
    auto views = versus::decodeVersusDualState(dual);
    EXPECT_TRUE(views);
    if (!views) return dual;
    std::vector<uint8_t> raw(mp::MaxFrameBytes);
    auto n = mp::DecompressFrame(raw, views->arena0);
    EXPECT_TRUE(n);
    if (!n) return dual;
    mp::FrameHeader h;
    std::vector<mp::EnemyWire> enemies;
    std::vector<mp::ProjWire> projectiles;
    std::vector<mp::TowerVisWire> towers;
    std::vector<mp::CloudWire> clouds;
    std::vector<mp::EventWire> events;
    // The buffer has the maximum size, so the span is cut to the n bytes that were really
    // unpacked.
    EXPECT_TRUE(mp::DeserializeFrameInto(&h, std::span<const uint8_t>(raw.data(), *n), &enemies, &projectiles, &towers,
                                         &clouds, &events));
    h.Lives = lives;
    mp::FrameBuilder b;
    const auto frame = mp::SerializeFrame(b, h, enemies, projectiles, towers, clouds, events);
    std::vector<uint8_t> packed(mp::MaxCompressedFrameBytes);
    auto m = mp::CompressFrame(packed, frame);
    EXPECT_TRUE(m);
    if (!m) return dual;
    // Cut to the length written, since the buffer was made for the largest possible frame.
    packed.resize(*m);
    auto out = versus::encodeVersusDualState(packed, views->arena1);
    EXPECT_TRUE(out);
    return out ? *out : dual;
}

// Installed towers take their owner seat's star figures and mastery XP gain
// in either arena, and join that seat's own tower types.
TEST_F(versusPair, AVersusFullSyncTakesTheOwnerSeatsStarsAndMastery) {
    SceneDoor::waves(h.scene).waveMgr.WaveNumber = 1;
    ASSERT_NE(place(h.scene, 340), nullptr);
    ASSERT_NE(place(other(h.scene), 340), nullptr);
    hostStep();
    mp::FullSyncPayload good;
    ASSERT_TRUE(fillVersusFullSync(h.scene, good));
    // These fields are stamped by hand here because the payload is handed over without going
    // through the send path.
    good.TransferID = 1, good.ResumeEpoch = 7, good.SeatID = 1;
    for (Scene* arena : {&g.scene, &other(g.scene)}) {
        for (size_t seat = 0; seat < 2; ++seat) {
            playerSeat& p = SceneDoor::modes(*arena).mp.players[seat];
            // The figures differ by seat, 1.5 and 2.5 for damage and 2 and 3 for mastery, so a
            // tower given the wrong seat's values is caught. They are set in both guest scenes, as
            // each keeps its own seat records.
            p.StarMods.DamageMult = 1.5 + double(seat), p.StarMods.RangeMult = 1.25, p.StarMods.FireRateMult = 1.1;
            p.MasteryPerks.XPGainMult = 2 + double(seat);
            // Emptied so that a type found there afterwards can only have come from the install.
            p.MatchTowerTypes.clear();
        }
    }
    ASSERT_TRUE(handleVersusFullSyncInstall(g.scene, good));
    for (Scene* arena : {&g.scene, &other(g.scene)}) {
        ASSERT_EQ(SceneDoor::world(*arena).towers.size(), 1u);
        const Tower* t = SceneDoor::world(*arena).towers[0];
        SCOPED_TRACE(t->OwnerID);
        // Checked before the owner is used as an index into the two seats.
        ASSERT_LE(t->OwnerID, 1);
        EXPECT_DOUBLE_EQ(t->StarDamageMult, 1.5 + double(t->OwnerID));
        EXPECT_DOUBLE_EQ(t->StarRangeMult, 1.25);
        EXPECT_DOUBLE_EQ(t->MasteryXPMult, 2 + double(t->OwnerID));
        const playerSeat& owner = SceneDoor::modes(*arena).mp.players[size_t(t->OwnerID)];
        EXPECT_TRUE(owner.MatchTowerTypes.contains(t->Def->ID));
    }
}

// A sync that fails its checks changes nothing; one that fails after the
// install began leaves both arenas empty and a fresh guest director.
TEST_F(versusPair, AVersusFullSyncIsCheckedWholeAndFailsClosed) {
    SceneDoor::waves(h.scene).waveMgr.WaveNumber = 1;
    ASSERT_NE(place(h.scene, 340), nullptr);
    Tower* theirs = place(other(h.scene), 340);
    ASSERT_NE(theirs, nullptr);
    hostStep();
    mp::FullSyncPayload good;
    ASSERT_TRUE(fillVersusFullSync(h.scene, good));
    good.TransferID = 1, good.ResumeEpoch = 7, good.SeatID = 1;
    // A good install first gives the guest a known state equal to the host's, against which each
    // refused sync below is measured.
    ASSERT_TRUE(handleVersusFullSyncInstall(g.scene, good));
    expectSameArenas(h.scene, g.scene);

    hw::testing::LogCapture logs;
    struct badCase {
        const char* name;
        void (*spoil)(mp::FullSyncPayload&);
        const char* log;
    };
    // Each row spoils one thing in a copy of the good payload and names the start of the one log
    // line expected. They run from the overall structure through the keyframe to single towers,
    // next ids and undo entries.
    const badCase cases[] = {
        {"one block", [](mp::FullSyncPayload& p) { p.VersusArenas.pop_back(); }, "[MP Client] rejected VS full sync arena structure"},
        {"three blocks", [](mp::FullSyncPayload& p) { p.VersusArenas.push_back(p.VersusArenas[0]); },
         "[MP Client] rejected VS full sync arena structure"},
        {"single-arena towers", [](mp::FullSyncPayload& p) { p.Towers.emplace(); p.Towers->emplace_back(); },
         "[MP Client] rejected VS full sync arena structure"},
        {"a single-arena next id", [](mp::FullSyncPayload& p) { p.NextTowerID = 3; },
         "[MP Client] rejected VS full sync arena structure"},
        {"no director", [](mp::FullSyncPayload& p) { p.VersusDirector.reset(); },
         "[MP Client] rejected VS full sync arena structure"},
        {"blocks swapped", [](mp::FullSyncPayload& p) { std::swap(p.VersusArenas[0], p.VersusArenas[1]); },
         "[MP Client] rejected VS full sync arena order"},
        {"a torn keyframe", [](mp::FullSyncPayload& p) { p.StateData.resize(p.StateData.size() - 1); },
         "[MP Client] rejected VS dual reconnect keyframe: invalid dual state lengths"},
        {"the next frame", [](mp::FullSyncPayload& p) { ++p.StateFrame; }, "[MP Client] rejected VS arena 0 snapshot: keyframe "},
        {"a keyframe the live frames refuse", [](mp::FullSyncPayload& p) { p.StateData = withArena0Lives(p.StateData, -1); },
         "[MP Client] rejected VS arena 0 snapshot: keyframe "},
        {"a repeated tower id",
         [](mp::FullSyncPayload& p) { p.VersusArenas[1].Towers->push_back(p.VersusArenas[1].Towers->front()); },
         "[MP Client] rejected VS arena 1 snapshot: malformed tower "},
        {"a next id below a live one", [](mp::FullSyncPayload& p) { p.VersusArenas[0].NextTowerID = 0; },
         "[MP Client] rejected VS arena 0 snapshot: next tower id 0 below live maximum "},
        {"an undo on the other seat",
         [](mp::FullSyncPayload& p) { p.VersusArenas[1].Undo[0] = {p.VersusArenas[1].Towers->front().ID, 10, 1}; },
         "[MP Client] rejected VS arena 1 snapshot: malformed undo for seat 0"},
        {"a non-sentinel facing", [](mp::FullSyncPayload& p) { p.VersusArenas[0].Towers->front().SentinelFacing = 1; },
         "[MP Client] rejected VS arena 0 snapshot: malformed tower "},
    };
    (void)theirs;
    for (const badCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy each time, so the damage of one case does not reach the next.
        mp::FullSyncPayload p = good;
        c.spoil(p);
        logs.lines.clear();
        EXPECT_FALSE(handleVersusFullSyncInstall(g.scene, p));
        EXPECT_EQ(logs.count(c.log), 1u) << (logs.lines.empty() ? std::string("no log") : logs.lines.back());
        // The guest must still equal the host after every refusal, which shows that the checks ran
        // before anything was changed.
        expectSameArenas(h.scene, g.scene);
    }

    // An acknowledgement too long to send: everything was installed, and is undone.
    mp::FullSyncPayload longAck = good;
    // The acknowledgement carries this hash, and 1100 characters are too many to encode. The
    // failure thus comes at the last step, after both arenas were filled.
    longAck.SnapshotHash.assign(1100, 'a');
    logs.lines.clear();
    EXPECT_FALSE(handleVersusFullSyncInstall(g.scene, longAck));
    EXPECT_EQ(logs.count("[MP Client] dual VS full sync install failed closed: could not encode install acknowledgement"),
              1u);
    EXPECT_TRUE(SceneDoor::world(g.scene).towers.empty());
    EXPECT_TRUE(SceneDoor::world(other(g.scene)).towers.empty());
    // Revision 0 marks the fresh director. Had the old one stayed, the same good payload would not
    // be newer than what it held.
    EXPECT_EQ(director(g.scene).Revision, 0u);
    EXPECT_EQ(versusRoom(g.scene).part().production->matchTicks, 0u);
    EXPECT_TRUE(multiplayerRecoveryPending(g.scene)) << "waits for the next transfer";
    ASSERT_TRUE(handleVersusFullSyncInstall(g.scene, good)) << "the next transfer installs whatever its revision";
    expectSameArenas(h.scene, g.scene);
}

// Failing closed forgets both arenas' last state frames, so the next host
// frame is taken whatever its number, not refused as older than a dropped one.
TEST_F(versusPair, FailingClosedForgetsTheArenasLastStateFrames) {
    for (Scene* s : {&g.scene, &other(g.scene)}) {
        auto& ns = SceneDoor::modes(*s).mp.session;
        // A scene may have no session yet, so one is made to hold the frame number that the call
        // must clear.
        if (!ns) ns = std::make_shared<netSession>();
        ns->lastStateFrame = 900;
    }
    hw::testing::LogCapture logs;
    failClosedVersusFullSyncInstall(g.scene, "state keyframe install failed");
    EXPECT_EQ(logs.count("[MP Client] dual VS full sync install failed closed: state keyframe install failed"), 1u);
    for (Scene* s : {&g.scene, &other(g.scene)}) EXPECT_EQ(SceneDoor::modes(*s).mp.session->lastStateFrame, 0u);
}

// The lobby's profiles hold for the whole match: a guest refuses a full
// sync that carries others, before either arena is touched, and takes the
// same transfer once the profiles agree.
TEST_F(versusPair, AFullSyncCarryingOtherLobbyProfilesIsRefused) {
    mp::ProfileSnapshot first, second;
    first.Towers.emplace().push_back({});
    first.Towers->back().TowerID = "pulse";
    second = first;
    second.SeenFlying = true;
    // The host's two profiles are the agreed ones; on the guest seat 1's also lists the beam
    // tower, so seat 0 matches and seat 1 does not.
    h.scene.SetMultiplayerProfiles({first, second});
    mp::ProfileSnapshot drifted = second;
    drifted.Towers->push_back({});
    drifted.Towers->back().TowerID = "beam";
    g.scene.SetMultiplayerProfiles({first, drifted});
    ASSERT_TRUE(SceneDoor::modes(h.scene).mp.profilesConfigured);
    ASSERT_TRUE(SceneDoor::modes(g.scene).mp.profilesConfigured);
    SceneDoor::waves(h.scene).waveMgr.WaveNumber = 1;
    ASSERT_NE(place(h.scene, 340), nullptr);
    hostStep();

    ASSERT_TRUE(sendFullSync(h.scene));
    std::string sealed;
    // Keeps the payload of the last full sync sent, so the same bytes can be given to the guest
    // twice.
    for (const mp::Message& m : hc.sent)
        if (m.Type == mp::MsgType::FullSync) sealed.assign(m.Payload.begin(), m.Payload.end());
    ASSERT_FALSE(sealed.empty());
    auto ackCount = [&] {
        size_t n = 0;
        for (const mp::Message& m : gc.sent) n += m.Type == mp::MsgType::FullSyncAck;
        return n;
    };
    const size_t towers = SceneDoor::world(g.scene).towers.size();
    hw::testing::LogCapture logs;
    handleFullSync(g.scene, sealed);
    EXPECT_EQ(logs.count("[MP Client] rejected full sync profile change for seat 1"), 1u)
        << (logs.lines.empty() ? std::string("no log") : logs.lines.back());
    // No acknowledgement may go out for a refused sync, as the host waits for one before it goes
    // on.
    EXPECT_EQ(ackCount(), 0u);
    EXPECT_EQ(SceneDoor::world(g.scene).towers.size(), towers) << "nothing changed";

    g.scene.SetMultiplayerProfiles({first, second});
    // The bytes are the same as before and just the guest's profiles have changed, so the earlier
    // refusal must not have used up the transfer.
    handleFullSync(g.scene, sealed);
    EXPECT_EQ(ackCount(), 1u);
    // Arena 0 is the guest's child scene and the host's root, which holds the tower placed above.
    EXPECT_EQ(SceneDoor::world(arena(g.scene, 0)).towers.size(), SceneDoor::world(h.scene).towers.size());
}

}  // namespace
}  // namespace hw::gameplay
