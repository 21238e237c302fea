#include "internal/versus/live/director.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace hw::versus::live {
namespace {

struct Hint {
    std::string Title, Text;
    double Seconds = 0;
    // Lets a test compare title, text and duration in one expectation.
    bool operator==(const Hint&) const = default;
};

// The defaults let both commands through: wave 1 has begun, hostiles are present and there are
// three routes.
struct FakeArena : VersusDirectorArena {
    int64_t wave = 1;
    bool between = false;
    bool hostiles = true;
    double difficulty = 1;
    size_t routes = 3;
    // When false, SpawnRush refuses and records nothing, which keeps a due packet in the
    // director's queue.
    bool admits = true;
    std::vector<std::string> fermatas;
    std::vector<VersusRushSpawn> spawned;
    std::vector<Hint> hints;

    int64_t WaveNumber() const override { return wave; }
    bool BetweenWaves() const override { return between; }
    bool HasHostiles() const override { return hostiles; }
    double LevelDifficulty() const override { return difficulty; }
    size_t RouteCount() const override { return routes; }
    bool RouteHasPoints(size_t) const override { return true; }
    void CastFermata(std::string_view d) override { fermatas.emplace_back(d); }
    bool SpawnRush(const VersusRushSpawn& s) override {
        if (!admits) return false;
        spawned.push_back(s);
        return true;
    }
    void SetAriaHint(std::string_view t, std::string_view x, double s) override {
        hints.push_back({std::string(t), std::string(x), s});
    }
};

// Starts out as a connected host in seat 0 with no result. The one field local serves as both
// player ID and arena, so a guest needs host set to false and local set to 1.
struct FakeScene : VersusDirectorScene {
    bool host = true;
    int local = 0;
    bool result = false;
    bool recovery = false;
    bool connected = true;
    uint64_t tick = 0;
    std::array<FakeArena, 2> arenas;
    std::vector<std::pair<uint8_t, std::string>> sent;
    std::vector<Hint> hints;
    std::vector<std::string> sounds, logs;
    double flash = 0;

    bool LiveVersusRoot() const override { return true; }
    bool IsHost() const override { return host; }
    int LocalPlayerID() const override { return local; }
    int LocalArena() const override { return local; }
    bool ResultSet() const override { return result; }
    bool RecoveryPending() const override { return recovery; }
    bool Connected() const override { return connected; }
    bool GuestDisconnected() const override { return false; }
    bool FullSyncPending() const override { return false; }
    uint64_t MatchTick() const override { return tick; }
    void SetMatchTick(uint64_t t) override { tick = t; }
    VersusDirectorArena* ArenaScene(int a) override { return a == 0 || a == 1 ? &arenas[a] : nullptr; }
    // Only this upgrade and the enemy "fast" exist here. If the rules named others, fermata would
    // come back "unavailable" and rush packets would never leave the queue.
    bool StarUpgradeExists(std::string_view id) const override { return id == "star_fm_1"; }
    bool EnemyDefinitionExists(std::string_view id) const override { return id == "fast"; }
    bool Send(uint8_t type, uint8_t sender, std::string p) override {
        sent.emplace_back(type, std::move(p));
        // Checked on every send: the host signs its snapshots with 0, and a guest signs requests
        // with its own ID.
        EXPECT_EQ(sender, host ? 0 : local);
        return true;
    }
    void SetAriaHint(std::string_view t, std::string_view x, double s) override {
        hints.push_back({std::string(t), std::string(x), s});
    }
    void RaiseFermataFlash(double s) override { flash = std::max(flash, s); }
    void PlaySound(std::string_view n) override { sounds.emplace_back(n); }
    void Log(std::string l) override { logs.push_back(std::move(l)); }
};

// The scene must be declared before the director, which keeps a reference to it and is initialised
// in member order.
struct Host {
    FakeScene scene;
    VersusDirector d{scene, newVersusDirectorState(true)};
    // Only a step moves ControlTick, so commands issued between two steps share one tick.
    void step(uint64_t toTick) {
        scene.tick = toTick;
        d.updateHost();
    }
};

TEST(VersusDirector, StartsWithTheRulesSignalAndTier) {
    const auto h = newVersusDirectorState(true), g = newVersusDirectorState(false);
    EXPECT_EQ(h.Revision, 1u);
    EXPECT_EQ(g.Revision, 0u);
    for (const auto* s : {&h, &g}) {
        for (const auto& seat : s->Seats) {
            EXPECT_EQ(seat.Signal, 100);
            EXPECT_EQ(seat.Tier, 1);
        }
        // Room for eight packets is reserved up front on both ends.
        EXPECT_GE(s->Queue.capacity(), 8u);
    }
    EXPECT_EQ(versusNextCounter(UINT64_MAX), 1u);
}

// Each row sets up one seat and asks both commands; the checks come in the
// rules' order.
TEST(VersusDirector, CommitChecksComeInOrder) {
    // Seat 0 asks, so rush depends on the wave of arena 1 and fermata on the hostiles of arena 0.
    // The Signal values sit just below the costs: 74 misses the 75 of a rush but covers the 50 of
    // a fermata, and 49 covers neither.
    struct Case {
        const char* name;
        int64_t targetWave;
        bool ownHostiles;
        uint16_t signal;
        uint64_t readyTick;  // both commands
        const char* rush;
        const char* fermata;
    } cases[] = {
        {"fresh", 1, true, 100, 0, "accepted", "accepted"},
        {"target before wave 1, even on cooldown", 0, true, 100, 99, "unavailable", "cooldown"},
        {"74 Signal", 1, true, 74, 0, "no_signal", "accepted"},
        {"no hostiles: fermata costs nothing", 1, false, 74, 0, "no_signal", "unavailable"},
        {"cooldown before Signal", 1, true, 10, 99, "cooldown", "cooldown"},
        {"49 Signal", 1, true, 49, 0, "no_signal", "no_signal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool rush : {true, false}) {
            // Each command gets a fresh host, since an accepted rush would leave only 25 of 100
            // Signal and spoil the fermata's expected code.
            Host h;
            h.scene.arenas[1].wave = c.targetWave;
            h.scene.arenas[0].hostiles = c.ownHostiles;
            auto& seat = h.d.state().Seats[0];
            seat.Signal = c.signal;
            // No step has run, so ControlTick is still 0 and a ready tick of 99 means a running
            // cooldown.
            seat.RushReadyTick = seat.FermataReadyTick = c.readyTick;
            const auto out = rush ? h.d.commitRush(0) : h.d.commitFermata(0);
            EXPECT_EQ(out.Code, rush ? c.rush : c.fermata);
            EXPECT_EQ(out.Accepted, out.Code == "accepted");
            if (!out.Accepted) {
                // A rejection must not charge the seat, whichever check it failed.
                EXPECT_EQ(seat.Signal, c.signal);
            }
        }
    }
}

TEST(VersusDirector, AcceptedCommandsSpendStartCooldownsAndAnnounce) {
    Host h;
    h.scene.tick = 500;
    // Brings ControlTick to 500, the base of all the ticks expected below.
    h.d.updateHost();
    ASSERT_TRUE(h.d.applyAuthoritativeCommand(0, 1, "rush"));
    const auto& s = h.d.state();
    // 100 - 75 leaves 25, the cooldown of 2100 ends at 2600, and the telegraph of 180 makes the
    // packet due at 680.
    EXPECT_EQ(s.Seats[0].Signal, 25);
    EXPECT_EQ(s.Seats[0].RushReadyTick, 2600u);
    EXPECT_EQ(s.Seats[0].RushesSent, 1u);
    ASSERT_EQ(s.Queue.size(), 1u);
    EXPECT_EQ(s.Queue[0], (VersusZiziduPacketState{1, "rush", 0, 1, 500, 680}));
    EXPECT_EQ(h.scene.hints.back(), (Hint{"RUSH SENT", "ZIZIDU PACKET ARRIVES IN 3.0s", 3.0}));

    // Request 1 is valid again because each seat counts its own IDs. The fermata costs 50 and its
    // cooldown of 3600 ends at 4100.
    ASSERT_TRUE(h.d.applyAuthoritativeCommand(1, 1, "fermata"));
    EXPECT_EQ(s.Seats[1].Signal, 50);
    EXPECT_EQ(s.Seats[1].FermataReadyTick, 4100u);
    EXPECT_EQ(h.scene.arenas[1].fermatas, std::vector<std::string>{"star_fm_1"});
    EXPECT_EQ(h.scene.arenas[1].hints.back(), (Hint{"FERMATA", "LOCAL HOSTILES SUSPENDED", 2.5}));
    EXPECT_EQ(s.Seats[1].LastResult, (VersusCommandResultPayload{1, "fermata", true, "accepted"}));
}

TEST(VersusDirector, StaleAndMalformedRequestsChangeNothing) {
    Host h;
    ASSERT_TRUE(h.d.applyAuthoritativeCommand(1, 5, "fermata"));
    const auto before = h.d.state();
    const auto rev = before.Revision;
    // The rows are a repeated ID, an older one, zero, a seat that does not exist and a command in
    // the wrong case. The last two use an ID of 9, so staleness cannot be what refuses them.
    for (const auto& [seat, id, cmd] : std::vector<std::tuple<uint8_t, uint64_t, std::string>>{
             {1, 5, "fermata"}, {1, 4, "rush"}, {1, 0, "rush"}, {2, 9, "rush"}, {0, 9, "RUSH"}}) {
        EXPECT_FALSE(h.d.applyAuthoritativeCommand(seat, id, cmd));
    }
    EXPECT_EQ(h.d.state().Revision, rev);
    EXPECT_EQ(h.d.state().Seats[1].LastResult, before.Seats[1].LastResult);
    // With the result set even the fresh ID 6 is refused, and requestCommand gives up before it
    // takes an ID, so the counter stays at 0.
    h.scene.result = true;
    EXPECT_FALSE(h.d.applyAuthoritativeCommand(1, 6, "rush"));
    EXPECT_FALSE(h.d.requestCommand("rush"));
    EXPECT_EQ(h.d.state().LocalRequestID, 0u);
}

TEST(VersusDirector, AwardPaysEveryUnpaidWaveInThePause) {
    Host h;
    auto& a = h.scene.arenas[0];
    auto& seat = h.d.state().Seats[0];
    a.wave = 3;
    a.between = true;
    h.step(1);
    // Three unpaid waves bring 105. The 100 Signal a seat starts with is spendable but not part of
    // the lifetime sum, hence 205 below.
    EXPECT_EQ(seat.LifetimeSignal, 105u);
    EXPECT_EQ(seat.Signal, 205);
    EXPECT_EQ(seat.Tier, 1);
    // Waves 4 to 6 back to back, then one pause: 35 + 40 + 40 at once.
    a.between = false;
    a.wave = 6;
    const auto rev = h.d.state().Revision;
    // Without a pause nothing is paid, so the revision must not move either.
    h.step(2);
    EXPECT_EQ(h.d.state().Revision, rev);
    a.between = true;
    h.step(3);
    EXPECT_EQ(seat.LifetimeSignal, 220u);
    // 205 + 115 would be 320, so the cap of 250 cuts it, while the lifetime sum takes all of it:
    // 105 + 115 = 220.
    EXPECT_EQ(seat.Signal, 250);
    EXPECT_EQ(seat.Tier, 2);
    EXPECT_EQ(seat.LastWaveAwarded, 6u);
    EXPECT_GT(h.d.state().Revision, rev);
    // The pause flag is still set, so the jump to wave 10 pays waves 7 to 10 in one step, 165 in
    // all.
    a.wave = 10;
    h.step(4);
    EXPECT_EQ(seat.LifetimeSignal, 385u);
    EXPECT_EQ(seat.Tier, 3);
}

TEST(VersusDirector, LifetimeSignalSaturates) {
    Host h;
    auto& a = h.scene.arenas[0];
    a.between = true;
    a.wave = INT64_MAX;  // the counter holds at most 2^32 - 1 waves
    // Ten short of the ceiling, so the sum saturates early. Once the spendable Signal is at its
    // cap as well, the award loop stops instead of walking through some four billion waves.
    h.d.state().Seats[0].LifetimeSignal = UINT32_MAX - 10;
    h.step(1);
    const auto& seat = h.d.state().Seats[0];
    EXPECT_EQ(seat.LifetimeSignal, UINT32_MAX);
    EXPECT_EQ(seat.Signal, 250);
    EXPECT_EQ(seat.LastWaveAwarded, UINT32_MAX);
    EXPECT_EQ(seat.Tier, 3);
}

TEST(VersusDirector, TierTwoArrivesWithWaveFour) {
    Host h;
    auto& a = h.scene.arenas[1];
    a.between = true;
    // Paying wave by wave must reach the same total as a lump payment: 105 after three waves is
    // still tier 1, and 140 after the fourth is tier 2.
    for (int64_t w = 1; w <= 4; ++w) {
        a.wave = w;
        h.step(uint64_t(w));
        EXPECT_EQ(h.d.state().Seats[1].Tier, w < 4 ? 1 : 2) << w;
    }
    EXPECT_EQ(h.d.state().Seats[1].LifetimeSignal, 140u);
}

TEST(VersusDirector, PacketsFireOnTimeOnRotatingRoutesAndStuckOnesFillTheShare) {
    Host h;
    auto& target = h.scene.arenas[1];
    target.wave = 16;  // one wave past the authored fifteen
    target.difficulty = 1.5;
    target.admits = false;
    // Enough for three rushes at 75 each, so the refusal of the third cannot be put down to
    // missing Signal.
    h.d.state().Seats[0].Signal = 250;
    h.step(0);
    ASSERT_TRUE(h.d.applyAuthoritativeCommand(0, 1, "rush"));
    // The first cooldown ends on this very tick, which lets the second rush through while the
    // first packet still waits.
    h.step(2100);  // fired at 180 but stuck
    ASSERT_TRUE(h.d.applyAuthoritativeCommand(0, 2, "rush"));
    // The second packet was due at 2280 and is stuck too. The cooldown is over again, so the only
    // thing left to refuse a third rush is the seat's share of two queued packets.
    h.step(4200);
    EXPECT_FALSE(h.d.applyAuthoritativeCommand(0, 3, "rush"));
    EXPECT_EQ(h.d.state().Seats[0].LastResult.Code, "queue_full");
    // 250 - 2 * 75 = 100: the refused third rush cost nothing.
    EXPECT_EQ(h.d.state().Seats[0].Signal, 100);
    ASSERT_EQ(h.d.state().Queue.size(), 2u);

    target.admits = true;
    const auto rev = h.d.state().Revision;
    // Both packets are overdue, so a single step delivers them and empties the queue.
    h.step(4201);
    EXPECT_TRUE(h.d.state().Queue.empty());
    EXPECT_GT(h.d.state().Revision, rev);
    ASSERT_EQ(target.spawned.size(), 2u);
    // Six units on three routes start at the packet ID modulo 3, so packet 1 begins on route 1 and
    // packet 2 on route 2.
    EXPECT_EQ(target.spawned[0].Routes, (std::vector<size_t>{1, 2, 0, 1, 2, 0}));
    EXPECT_EQ(target.spawned[1].Routes, (std::vector<size_t>{2, 0, 1, 2, 0, 1}));
    EXPECT_EQ(target.spawned[0].EnemyID, "fast");
    // Wave 16 gives 15 steps of 0.18, and the one wave past the authored ones adds 12 percent
    // health and 5 percent speed.
    EXPECT_DOUBLE_EQ(target.spawned[0].HealthMultiplier, (15 * 0.18 + 1) * 1.5 * 1.12);
    EXPECT_DOUBLE_EQ(target.spawned[0].SpeedMultiplier, 1.05);
    EXPECT_EQ(target.hints.back(), (Hint{"RUSH ZIZIDU", "INJECTED HOSTILES ENTERED THE LANE", 2.5}));
}

TEST(VersusDirector, OnceTheResultIsSetPacketsWaitAndNoAwardIsPaid) {
    Host h;
    h.step(0);
    ASSERT_TRUE(h.d.applyAuthoritativeCommand(0, 1, "rush"));
    h.scene.result = true;
    h.scene.arenas[0].between = true;
    h.scene.arenas[0].wave = 5;
    // The packet was due at 180 and wave 5 is unpaid in a pause, so only the result can be holding
    // both back. The control tick still follows the match clock.
    h.step(1000);
    EXPECT_EQ(h.d.state().ControlTick, 1000u);
    EXPECT_EQ(h.d.state().Queue.size(), 1u);
    EXPECT_EQ(h.d.state().Seats[0].LastWaveAwarded, 0u);
    EXPECT_TRUE(h.scene.arenas[1].spawned.empty());
}

// The host publishes the decided tick once; a decided guest's match clock
// takes it, an undecided one keeps its own.
TEST(VersusDirector, TheDecidedTickReachesTheGuestsClock) {
    Host h;
    h.step(10);
    const size_t sent = h.scene.sent.size();
    h.scene.result = true;
    // Nothing but the result is new, so the one extra send shows that deciding the match raises
    // the revision by itself.
    h.step(500);
    ASSERT_EQ(h.scene.sent.size(), sent + 1);
    h.step(500);
    EXPECT_EQ(h.scene.sent.size(), sent + 1) << "once";
    for (const bool decided : {false, true}) {
        FakeScene gs;
        // The guest's clock is ahead of the host's 500, so taking the host's tick means going
        // back.
        gs.host = false, gs.local = 1, gs.result = decided, gs.tick = 560;
        VersusDirector guest{gs, newVersusDirectorState(false)};
        ASSERT_TRUE(guest.handleSnapshot(h.scene.sent.back().second));
        EXPECT_EQ(gs.tick, decided ? 500u : 560u);
    }
}

TEST(VersusDirector, PublishesChangedRevisionsOnly) {
    Host h;
    // A new host is at revision 1 with 0 published, so its first step sends without any command.
    h.step(1);
    ASSERT_EQ(h.scene.sent.size(), 1u);
    EXPECT_EQ(h.scene.sent[0].first, 20);
    h.step(2);
    EXPECT_EQ(h.scene.sent.size(), 1u);  // nothing changed
    EXPECT_TRUE(h.d.sendSnapshot(true));
    h.scene.connected = false;
    // Too little for a rush, yet the rejection is itself a change to publish. While disconnected
    // it stays unsent and PublishedRevision lags behind.
    h.d.state().Seats[0].Signal = 1;
    h.d.applyAuthoritativeCommand(0, 1, "rush");
    h.step(3);
    EXPECT_EQ(h.scene.sent.size(), 2u);
    h.scene.connected = true;  // the unsent revision goes out with the next step
    h.step(4);
    EXPECT_EQ(h.scene.sent.size(), 3u);
    EXPECT_EQ(h.d.state().PublishedRevision, h.d.state().Revision);
}

TEST(VersusDirector, GuestInstallsNewerSnapshotsAndAnnouncesOnce) {
    Host h;
    FakeScene gs;
    gs.host = false;
    gs.local = 1;
    VersusDirector guest{gs, newVersusDirectorState(false)};

    // True says only that the request went out; the host rejects it further down.
    ASSERT_TRUE(guest.requestCommand("rush"));
    ASSERT_EQ(gs.sent.size(), 1u);
    EXPECT_EQ(gs.sent[0].first, 19);
    auto [req, ok] = multiplayer::DecodeVersusCommandRequest(gs.sent[0].second);
    ASSERT_TRUE(ok);
    // Leaves seat 1 short of the 75 a rush costs, so the answer will be "no_signal".
    h.d.state().Seats[1].Signal = 10;
    h.step(0);
    EXPECT_FALSE(h.d.applyAuthoritativeCommand(1, req.RequestID, req.CommandID));
    h.d.sendSnapshot(true);
    const auto snap = h.scene.sent.back().second;

    ASSERT_TRUE(guest.handleSnapshot(snap));
    EXPECT_EQ(gs.hints.back(), (Hint{"COMMAND REJECTED", "NO SIGNAL", 1.5}));
    const size_t hints = gs.hints.size();
    // Forcing a send on the host does not make the guest install or announce the same revision
    // twice.
    EXPECT_FALSE(guest.handleSnapshot(snap));  // equal revision
    h.d.sendSnapshot(true);                    // the same revision re-sent
    EXPECT_FALSE(guest.handleSnapshot(h.scene.sent.back().second));
    EXPECT_EQ(gs.hints.size(), hints);
    EXPECT_EQ(guest.state().Seats, h.d.state().Seats);

    // The host rushes the guest: the guest sees the warning for the new packet.
    h.d.state().Seats[0].Signal = 200;
    ASSERT_TRUE(h.d.applyAuthoritativeCommand(0, 1, "rush"));
    h.d.sendSnapshot(true);
    // The guest sits in arena 1, the packet's target, so it gets the warning and not the sender's
    // text.
    ASSERT_TRUE(guest.handleSnapshot(h.scene.sent.back().second));
    EXPECT_EQ(gs.hints.back(), (Hint{"ZIZIDU WARNING", "RUSH PACKET INBOUND // 3.0s", 3.0}));
    EXPECT_EQ(guest.state().Queue, h.d.state().Queue);

    // Input that cannot be decoded is logged and refused, with no exception to the caller.
    EXPECT_FALSE(guest.handleSnapshot("{not json"));
    ASSERT_EQ(gs.logs.size(), 1u);
    EXPECT_EQ(gs.logs[0].rfind("[VS Director] rejected snapshot: ", 0), 0u);
}

TEST(VersusDirector, HostTakesMessage19ForSeatOneAndRepublishes) {
    Host h;
    h.step(0);
    const size_t sent = h.scene.sent.size();
    EXPECT_TRUE(h.d.receiveCommandRequest(*multiplayer::EncodeVersusCommandRequest(7, "fermata")));
    EXPECT_EQ(h.d.state().Seats[1].FermatasCast, 1u);
    EXPECT_EQ(h.d.state().Seats[0].FermatasCast, 0u);
    const auto rev = h.d.state().Revision;
    EXPECT_FALSE(h.d.receiveCommandRequest(*multiplayer::EncodeVersusCommandRequest(7, "fermata")));  // stale
    EXPECT_EQ(h.d.state().Revision, rev);
    EXPECT_EQ(h.scene.sent.size(), sent + 2);  // each followed by a forced send
    // The stale request changed nothing, so its forced snapshot is identical to the one before.
    EXPECT_EQ(h.scene.sent[sent].second, h.scene.sent[sent + 1].second);

    // Cut off in the middle of the object, so decoding fails and the reason is logged.
    EXPECT_FALSE(h.d.receiveCommandRequest("{\"request_id\":"));
    ASSERT_FALSE(h.scene.logs.empty());
    EXPECT_EQ(h.scene.logs.back().rfind("[VS Director] rejected malformed command: ", 0), 0u);
    // Without the host role the message is dropped before it is decoded, even though this one is
    // well formed.
    h.scene.host = false;
    EXPECT_FALSE(h.d.receiveCommandRequest(*multiplayer::EncodeVersusCommandRequest(8, "rush")));
    EXPECT_EQ(h.scene.logs.back(), "[VS Director] dropped command outside active host authority");
}

TEST(VersusDirector, ForcedInstallSetsTheMatchTickAndKeepsRequestIdsFresh) {
    Host h;
    // Leaves 41 as the last request ID of seat 1, which the snapshot then carries to the guest.
    h.d.applyAuthoritativeCommand(1, 41, "fermata");
    h.step(777);
    const auto [snap, ok] = h.d.buildSnapshot();
    ASSERT_TRUE(ok);
    FakeScene gs;
    gs.host = false;
    gs.local = 1;
    VersusDirector guest{gs, newVersusDirectorState(false)};
    // Puts the guest ahead of the snapshot, so an ordinary install refuses it and only a forced
    // one may replace the state.
    guest.state().Revision = snap.Revision + 5;
    EXPECT_FALSE(guest.installSnapshot(false, snap));
    ASSERT_TRUE(guest.installSnapshot(true, snap));
    // A forced install sets the clock even though no result is set.
    EXPECT_EQ(gs.tick, 777u);
    EXPECT_EQ(guest.state().LocalRequestID, 41u);
    ASSERT_TRUE(guest.requestCommand("fermata"));
    // Had the guest started again at 1, the host would drop its requests as stale until they
    // passed 41.
    EXPECT_EQ(multiplayer::DecodeVersusCommandRequest(gs.sent.back().second).first.RequestID, 42u);
}

TEST(VersusDirector, AcceptedFermataAnnouncesOnTheGuest) {
    FakeScene gs;
    gs.host = false;
    gs.local = 1;
    VersusDirector guest{gs, newVersusDirectorState(false)};
    // The empty previous result has request ID 0, so any real ID counts as new.
    guest.announceCommandResult({}, {3, "fermata", true, "accepted"});
    EXPECT_DOUBLE_EQ(gs.flash, 0.3);
    EXPECT_EQ(gs.sounds, std::vector<std::string>{"aria_fermata"});
    EXPECT_EQ(gs.hints.back(), (Hint{"FERMATA", "LOCAL HOSTILES SUSPENDED", 2.5}));
    // The ID is the same as before, so nothing is shown although the command and verdict differ.
    guest.announceCommandResult({3, "fermata", true, "accepted"}, {3, "rush", false, "cooldown"});
    EXPECT_EQ(gs.hints.size(), 1u);
    // An accepted rush adds no hint of its own, because the packet's telegraph already tells the
    // player.
    guest.announceCommandResult({}, {4, "rush", true, "accepted"});
    EXPECT_EQ(gs.hints.size(), 1u);
    // A code outside the known list falls back to the general text.
    guest.announceCommandResult({}, {5, "rush", false, "odd"});
    EXPECT_EQ(gs.hints.back().Text, "REJECTED");
}

}  // namespace
}  // namespace hw::versus::live
