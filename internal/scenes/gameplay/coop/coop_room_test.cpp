#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>

#include "internal/coop/switchyard.hpp"
#include "internal/data/levels.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/coop/terminal.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/scenes/gameplay/input/phone_fingers_test.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"

namespace hw::gameplay {
namespace {

struct coopEntry : ::testing::Test {
    headlessEncounter enc;

    Scene& enter(int64_t mode, int64_t level, int64_t difficulty = 1, int64_t seed = 5) {
        Scene& s = enc.scene;
        enc.saves.reachedLevel = data::TotalLevels();  // every tower in the build list
        s.SetMode(mode);
        s.SetLevel(level);
        s.SetDifficulty(difficulty);
        s.SetForcedSeed(seed);
        SceneDoor::ariaRun(s).aria.mcpSkipBriefing = true;  // the briefing is tested on its own
        s.OnEnter();
        return s;
    }
};

TEST_F(coopEntry, TheSwitchyardIsLoadedWithItsRoutesWavesAndRoles) {
    Scene& s = enter(ModeCoop, 4);
    const auto& c = SceneDoor::coop(s);
    ASSERT_NE(c.mission(), nullptr);
    EXPECT_EQ(c.mission()->ID, 4);
    EXPECT_EQ(SceneDoor::world(s).paths.size(), c.mission()->Level.Paths.size());
    EXPECT_EQ(SceneDoor::waves(s).waves.size(), c.mission()->Waves.size());
    const auto& rt = c.runtime();
    EXPECT_TRUE(rt.Active);
    EXPECT_EQ(rt.Operation, 4);
    EXPECT_EQ(rt.Switchyard.Wire.Revision, 1u);
    EXPECT_EQ(rt.Switchyard.Wire.Charges[0], 4);
}

// Without a link each seat finishes the briefing for itself: the first
// seat's finish waits for the second.
TEST_F(coopEntry, BothSeatsFinishTheBriefingWithoutALink) {
    struct confirmKey final : InputView {
        bool down = false;
        bool Focused() override { return true; }
        bool ActionPressed(std::string_view a) override { return down && a == "confirm"; }
    } key;
    Scene& s = enc.scene;
    s.SetMode(ModeCoop);
    s.SetLevel(4);
    s.SetInput(&key);
    s.OnEnter();
    ASSERT_EQ(SceneDoor::shell(s).state, StateBriefing);
    auto press = [&] {
        for (bool down : {true, false}) {
            key.down = down;
            ASSERT_TRUE(s.Update());
        }
    };
    press();  // shows the whole text
    press();
    for (int u = 0; u < 5; ++u) ASSERT_TRUE(s.Update());
    EXPECT_EQ(SceneDoor::coop(s).runtime().BriefingReadyMask, 1);
    EXPECT_EQ(SceneDoor::shell(s).state, StateBriefing) << "the other seat has not read it";
    press();
    EXPECT_EQ(SceneDoor::shell(s).state, StateBriefing) << "a second press of the same seat does nothing";
    SceneDoor::modes(s).mp.activePlayerID = 1;
    press();
    for (int u = 0; u < 5 && SceneDoor::shell(s).state == StateBriefing; ++u) ASSERT_TRUE(s.Update());
    EXPECT_EQ(SceneDoor::coop(s).runtime().BriefingReadyMask, 3);
    EXPECT_EQ(SceneDoor::shell(s).state, StatePlaying);
    s.SetInput(nullptr);
}

// The Switchyard sends one wave at a time: no next wave while a wave runs,
// an enemy is on the field or a boss enters; another operation may.
TEST_F(coopEntry, TheSwitchyardSendsOneWaveAtATime) {
    for (int64_t op : {4, 2}) {
        Scene& s = enter(ModeCoop, op);
        sceneWaveDirector& d = SceneDoor::waves(s);
        EXPECT_TRUE(s.canSpawnNextWave()) << op;
        d.waveMgr.isActive = true;
        EXPECT_EQ(s.canSpawnNextWave(), op != 4) << op;
        d.waveMgr.isActive = false;
        d.bossEntrance = true;
        EXPECT_EQ(s.canSpawnNextWave(), op != 4) << op;
        const int64_t before = d.waveMgr.WaveNumber;
        s.startNextWave();
        EXPECT_EQ(d.waveMgr.WaveNumber, op == 4 ? before : before + 1) << op;
        d.bossEntrance = false;
    }
}

TEST_F(coopEntry, AnUnauthoredOperationPlaysOperationOne) {
    Scene& s = enter(ModeCoop, 13);
    EXPECT_EQ(SceneDoor::world(s).levelNum, 1);
    ASSERT_NE(SceneDoor::coop(s).mission(), nullptr);
    EXPECT_EQ(SceneDoor::coop(s).mission()->ID, 1);
}

TEST_F(coopEntry, TheClocksRunInTheCoopModeOnly) {
    Scene& s = enter(ModeCoop, 2);
    const auto& rt = SceneDoor::coop(s).runtime();
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(s.Update());
    EXPECT_EQ(rt.ControlTick, 30u);
    EXPECT_GT(rt.Tick, 0u);
    EXPECT_LE(rt.Tick, 30u);
    // A development freeze holds the simulation, not the control clock.
    SceneDoor::world(s).mcpFrozen = true;
    const uint64_t tick = rt.Tick;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(s.Update());
    EXPECT_EQ(rt.ControlTick, 35u);
    EXPECT_EQ(rt.Tick, tick);
    SceneDoor::world(s).mcpFrozen = false;

    enter(ModeCampaign, 2);
    EXPECT_EQ(SceneDoor::coop(s).mission(), nullptr);
    EXPECT_FALSE(rt.Active);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(s.Update());
    EXPECT_EQ(rt.ControlTick, 0u);
    EXPECT_EQ(rt.Tick, 0u);
}


// The open objective decides in the step the last enemy falls: no victory
// is counted first.
TEST_F(coopEntry, AnOpenObjectiveLosesInTheStepTheLastEnemyFalls) {
    Scene& s = enter(ModeCoop, 1);
    SceneDoor::shell(s).state = StatePlaying;
    World& w = SceneDoor::world(s);
    auto& wm = SceneDoor::waves(s).waveMgr;
    wm.WaveNumber = int64_t(SceneDoor::coop(s).mission()->Waves.size());
    wm.activeCount = 0;
    const data::EnemyDef* def = data::GetEnemy("basic");
    auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, admitToEnemies, def);
    ASSERT_TRUE(ok);
    Enemy* e = adm.newEnemy(def, 0, 600, 250, 1);
    w.commitEnemy(admitToEnemies, e);
    e->HP = 0, e->Dead = true;  // falls in this step's enemy update
    const uint64_t tick = SceneDoor::coop(s).runtime().Tick;
    for (int u = 0; u < 10 && SceneDoor::coop(s).runtime().Tick == tick; ++u) ASSERT_TRUE(s.Update());
    ASSERT_EQ(SceneDoor::coop(s).runtime().Tick, tick + 1);
    EXPECT_TRUE(w.enemies.empty());
    EXPECT_EQ(w.lives, 0) << "the operation's cross-cover objective was never met";
    EXPECT_EQ(SceneDoor::endOfLevelRun(s).endScreen.victoryStableCount, 0);
}

TEST_F(coopEntry, TheNextWaveStartsOnceBothSeatsAreReady) {
    Scene& s = enter(ModeCoop, 4);
    const auto& wm = SceneDoor::waves(s).waveMgr;
    auto ready = [&](uint8_t seat) {
        encounterCommand c = indexCommand(commandKind::sendWave, 0);
        c.seat = seat;
        return bool(applyCoopSeatCommand(s, c));
    };
    EXPECT_TRUE(ready(0));
    EXPECT_TRUE(ready(0));  // asked again: still waiting for seat 1
    EXPECT_EQ(wm.WaveNumber, 0);
    EXPECT_TRUE(ready(1));
    EXPECT_EQ(wm.WaveNumber, 1);
    EXPECT_EQ(SceneDoor::coop(s).runtime().WaveReadyMask, 0);
}

TEST_F(coopEntry, TheWaveKeyIsTheSeatsReady) {
    Scene& s = enter(ModeCoop, 4);
    const auto& wm = SceneDoor::waves(s).waveMgr;
    startWaveFromLocalInput(s);
    EXPECT_EQ(wm.WaveNumber, 0) << "the partner has not said ready";
    EXPECT_EQ(SceneDoor::coop(s).runtime().WaveReadyMask, 1);
    encounterCommand partner = indexCommand(commandKind::sendWave, 0);
    partner.seat = 1;
    ASSERT_TRUE(applyCoopSeatCommand(s, partner));
    EXPECT_EQ(wm.WaveNumber, 1);
}

// Without a link the speed key is still the active seat's ask: a faster
// speed waits for the other seat (the seat key switches to it), a slower one
// sets the speed at once.
TEST_F(coopEntry, TheSpeedKeyAsksTheOtherSeatWithoutALink) {
    Scene& s = enter(ModeCoop, 1);
    const coop::coopRuntime& rt = SceneDoor::coop(s).runtime();
    ASSERT_TRUE(rt.Active);
    phoneFingers in;
    s.SetInput(&in);
    auto frame = [&](std::string_view action, std::string_view key = {}) {
        in.tick({});
        if (!action.empty()) in.actions.insert(std::string(action));
        if (!key.empty()) in.keys.insert(std::string(key));
        ASSERT_TRUE(s.Update());
    };
    const int64_t from = s.GameSpeedIndex();
    frame("speed_up");
    EXPECT_EQ(s.GameSpeedIndex(), from) << "one seat's raise is a proposal";
    ASSERT_EQ(rt.Proposal.Kind, coop::coopProposalKind::Speed);
    EXPECT_EQ(rt.Proposal.AcceptedMask, 1u);
    frame("speed_up");
    EXPECT_EQ(s.GameSpeedIndex(), from) << "the seat has already asked";
    frame({}, "F5");
    ASSERT_EQ(SceneDoor::modes(s).mp.activePlayerID, 1);
    frame("speed_up");
    EXPECT_EQ(s.GameSpeedIndex(), from + 1);
    EXPECT_EQ(rt.Proposal.Kind, coop::coopProposalKind::None);
    frame("speed_down");
    EXPECT_EQ(s.GameSpeedIndex(), from) << "slowing down needs no partner";
    s.SetInput(nullptr);
}

// Without a link the pause key is the seat's pause: the cooldown after both
// seats resumed holds it too.
TEST_F(coopEntry, ThePauseKeyKeepsTheSeatsCooldownWithoutALink) {
    Scene& s = enter(ModeCoop, 1);
    coop::coopRuntime& rt = coopRoom(s).runtime();
    ASSERT_TRUE(rt.Active);
    phoneFingers in;
    s.SetInput(&in);
    rt.PauseCooldownUntil = rt.ControlTick + 60;
    in.tick({});
    in.actions.insert("pause");
    ASSERT_TRUE(s.Update());
    EXPECT_NE(s.State(), StatePaused);
    rt.PauseCooldownUntil = 0;
    in.tick({});
    in.actions.insert("pause");
    ASSERT_TRUE(s.Update());
    EXPECT_EQ(s.State(), StatePaused);
    s.SetInput(nullptr);
}

// The shell's own pause (a lost focus; the menu's and the pause key's in an
// operation without a link) holds and frees the game here and now: no
// proposal, nothing a partner takes. Linked, a seat asks (coop_net_test.cpp).
TEST_F(coopEntry, TheShellsPauseIsNoProposal) {
    Scene& s = enter(ModeCoop, 1);
    const coop::coopRuntime& rt = SceneDoor::coop(s).runtime();
    ASSERT_TRUE(rt.Active);
    const GameState before = s.State();
    ASSERT_TRUE(before == StatePlaying || before == StateWaveComplete);
    ASSERT_TRUE(submitTrustedCommand(s, indexCommand(commandKind::pauseSet, 1)));
    EXPECT_EQ(s.State(), StatePaused);
    EXPECT_EQ(rt.Proposal.Kind, coop::coopProposalKind::None);
    ASSERT_TRUE(submitTrustedCommand(s, indexCommand(commandKind::pauseSet, 0)));
    EXPECT_EQ(s.State(), before);
    EXPECT_EQ(rt.Proposal.Kind, coop::coopProposalKind::None);
}

// The shell's own speed setting is no seat's proposal; a proposal both seats
// accept sets the speed through it, from inside the seat's command.
TEST_F(coopEntry, TheShellsSpeedIsNoProposalAndAnAgreedOneSetsIt) {
    Scene& s = enter(ModeCoop, 1);
    const coop::coopRuntime& rt = SceneDoor::coop(s).runtime();
    const int64_t from = s.GameSpeedIndex();
    ASSERT_TRUE(submitTrustedCommand(s, indexCommand(commandKind::speedSet, from + 1)));
    EXPECT_EQ(s.GameSpeedIndex(), from + 1);
    EXPECT_EQ(rt.Proposal.Kind, coop::coopProposalKind::None);
    EXPECT_FALSE(submitTrustedCommand(s, indexCommand(commandKind::speedSet, 99)));
    EXPECT_EQ(s.GameSpeedIndex(), from + 1);

    encounterCommand ask = indexCommand(commandKind::speed, from + 2);
    ASSERT_TRUE(applyCoopSeatCommand(s, ask));
    ASSERT_EQ(rt.Proposal.Kind, coop::coopProposalKind::Speed);
    EXPECT_EQ(s.GameSpeedIndex(), from + 1) << "one seat's proposal changes nothing";
    ask.seat = 1, ask.proposal = rt.Proposal.ID;
    ASSERT_TRUE(applyCoopSeatCommand(s, ask));
    EXPECT_EQ(s.GameSpeedIndex(), from + 2);
    EXPECT_EQ(rt.Proposal.Kind, coop::coopProposalKind::None);
}

// A routed enemy is counted right after its own movement: one that then
// dies in the same enemy phase (still on the list, its death handled next
// tick) counts for the routing seat and carries the route's mark.
TEST_F(coopEntry, ARoutedEnemyThatDiesInItsPhaseStillCounts) {
    Scene& s = enter(ModeCoop, 4);
    World& w = SceneDoor::world(s);
    const coop::coopRuntime& rt = SceneDoor::coop(s).runtime();
    struct fieldCase {
        const char* name;
        bool dead;
    } cases[] = {{"alive after the phase", false}, {"dead later in the phase", true}};
    uint32_t want = rt.Switchyard.Wire.Routed[0];
    for (const fieldCase& c : cases) {
        Enemy* e = w.pools.getEnemy();
        e->Dead = c.dead;
        e->CoopRoutePassed = e->CoopRouteAttributed = true;
        e->CoopRouteSeat = 0;
        w.enemies.push_back(e);
        coopAfterEnemyPhase(s);
        EXPECT_EQ(rt.Switchyard.Wire.Routed[0], ++want) << c.name;
        EXPECT_TRUE(e->CoopRouteCounted) << c.name;
        EXPECT_EQ(e->CoopSetupTagCount, 1) << c.name;
        coopAfterEnemyPhase(s);
        EXPECT_EQ(rt.Switchyard.Wire.Routed[0], want) << c.name << ": counted once";
    }
}

// A drone that marks, or spots through its synergy, leaves a mark setup of
// its tower's seat on the enemy it hits, for the partner's finish.
TEST_F(coopEntry, ADronesMarkAndSpottingAreSetupsOfItsSeat) {
    Scene& s = enter(ModeCoop, 1);
    World& w = SceneDoor::world(s);
    const uint64_t now = SceneDoor::coop(s).runtime().Tick;
    struct droneCase {
        const char* name;
        double markMult, markSeconds, spotted;
        float potency;
        uint64_t ticks;
    } cases[] = {
        {"a marking drone", 1.5, 2, 0, 0.5f, 120},
        {"a spotting drone", 0, 0, 1.25, 0.25f, 180},
    };
    for (const droneCase& c : cases) {
        Tower t;
        t.ID = 77, t.OwnerID = 1, t.Damage = 1;
        t.DroneMarkDmgMult = c.markMult, t.DroneMarkDuration = c.markSeconds, t.SynergyDroneSpotted = c.spotted;
        Drone d;
        Enemy* e = w.pools.getEnemy();
        e->HP = e->MaxHP = 1000;
        droneDealDamage(w, &t, &d, e);
        ASSERT_EQ(e->CoopSetupTagCount, 1) << c.name;
        const coop::CoopSetupTag& tag = e->CoopSetupTags[0];
        EXPECT_EQ(tag.Kind, uint8_t(coop::CoopSetupKind::Mark)) << c.name;
        EXPECT_EQ(tag.SourceSeat, 1) << c.name;
        EXPECT_EQ(tag.SourceTowerID, 77u) << c.name;
        EXPECT_FLOAT_EQ(tag.Potency, c.potency) << c.name;
        EXPECT_EQ(tag.ExpiresTick, now + c.ticks) << c.name;
        w.pools.returnEnemy(e);
    }
}

// An encounter entered with no session name takes the shared seed's, and
// the next encounter keeps it.
TEST_F(coopEntry, AnUnnamedSessionIsNamedFromTheSharedSeed) {
    auto& mp = SceneDoor::modes(enc.scene).mp;
    mp.coopSessionID.clear();
    mp.seed = 0xabc;
    enter(ModeCoop, 1);
    EXPECT_EQ(mp.coopSessionID, "duet-0000000000000abc");
    mp.seed = 7;
    enter(ModeCoop, 1);
    EXPECT_EQ(mp.coopSessionID, "duet-0000000000000abc");
}

TEST_F(coopEntry, ASeatBuildsFromItsOwnPurseAndSellsOnlyItsOwnTowers) {
    Scene& s = enter(ModeCoop, 4);
    const auto& mp = SceneDoor::modes(s).mp;
    ASSERT_TRUE(mp.seatsReady);
    EXPECT_EQ(SceneDoor::world(s).currency, 500);
    EXPECT_EQ(mp.players[1].Currency, 500);
    encounterCommand c;
    c.kind = commandKind::place, c.towerType = "pulse", c.x = 900, c.y = 830, c.seat = 1;
    ASSERT_TRUE(applyCoopSeatCommand(s, c));
    const Tower* t = SceneDoor::world(s).towers.back();
    EXPECT_EQ(t->OwnerID, 1);
    EXPECT_EQ(mp.players[1].Currency, 450);
    EXPECT_EQ(SceneDoor::world(s).currency, 500);  // seat 0 acts again, its purse untouched
    encounterCommand sell = towerCommand(commandKind::sell, t->ID);
    EXPECT_FALSE(applyCoopSeatCommand(s, sell));
    sell.seat = 1;
    EXPECT_TRUE(applyCoopSeatCommand(s, sell));
    EXPECT_GT(mp.players[1].Currency, 450);
    EXPECT_EQ(SceneDoor::world(s).currency, 500);
}

TEST_F(coopEntry, AKillPaysBothSeatsHalfTheirRewardAndCountsForTheLethalSeat) {
    struct killCase {
        const char* name;
        bool lethalValid;
        int64_t lethalSeat;
        int64_t drop;
        bool rewarded;
        int64_t paid;  // to each seat
        std::array<int64_t, 2> kills;
    };
    const killCase cases[] = {
        {"seat 1's kill", true, 1, 30, true, 15, {0, 1}},
        {"an odd drop halves down", true, 0, 31, true, 15, {1, 0}},
        {"no lethal seat", false, 0, 30, true, 15, {0, 0}},
        {"lethal seat out of range", true, 2, 30, true, 15, {0, 0}},
        {"not rewarded", true, 1, 30, false, 15, {0, 0}},
        {"no drop", true, 1, 0, true, 0, {0, 1}},
    };
    for (const killCase& c : cases) {
        Scene& s = enter(ModeCoop, 1);
        const auto& mp = SceneDoor::modes(s).mp;
        const int64_t p0 = SceneDoor::world(s).currency, p1 = mp.players[1].Currency;
        Enemy e;
        e.CoopLethalValid = c.lethalValid;
        e.CoopLethalSeat = c.lethalSeat;
        ASSERT_TRUE(creditSeatedKill(s, e, c.drop, c.rewarded)) << c.name;
        EXPECT_EQ(SceneDoor::world(s).currency - p0, c.paid) << c.name;
        EXPECT_EQ(mp.players[1].Currency - p1, c.paid) << c.name;
        EXPECT_EQ(SceneDoor::coop(s).seatKills(0), c.kills[0]) << c.name;
        EXPECT_EQ(SceneDoor::coop(s).seatKills(1), c.kills[1]) << c.name;
    }
    {
        // The star factor scales the halved drop: 7 halves to 3, and 3 x 1.5 truncates to 4.
        Scene& s = enter(ModeCoop, 1);
        auto& seat = SceneDoor::modes(s).mp.players[1];
        seat.StarMods.CurrencyMult = 1.5;
        const int64_t p1 = seat.Currency;
        ASSERT_TRUE(creditSeatedKill(s, Enemy{}, 7, true));
        EXPECT_EQ(seat.Currency - p1, 4);
    }
    Scene& s = enter(ModeCampaign, 1);
    EXPECT_FALSE(creditSeatedKill(s, Enemy{}, 30, true)) << "outside co-op the working currency takes it";
}

// Operation 4 played by both seats through the host's path: each seat builds
// its kill box, the Architect of each phase routes its gate into the
// partner's box, and in the convoy waves it sends the escorts to its own box
// and, once they are past the junction, the payload to the Gunner's.
struct switchyardScript : coopEntry {
    Scene* s = nullptr;
    std::multimap<int64_t, std::function<void()>> due;
    std::vector<std::string> refused;

    // Waves 1 to 8 every 1,500 updates, the convoy waves 2,700 apart so that each phase has begun.
    static constexpr int64_t waveAt(int64_t k) { return k <= 8 ? 300 + 1500 * (k - 1) : 10800 + 2700 * (k - 8); }

    // A refused step fails the run unless it may be (an upgrade the purse cannot pay yet).
    void act(int64_t at, uint8_t seat, encounterCommand c, std::string what, bool mayRefuse = false) {
        c.seat = seat;
        due.emplace(at, [this, c, what, mayRefuse] {
            if (auto out = applyCoopSeatCommand(*s, c); !out && !mayRefuse) refused.push_back(what + ": " + *out.refusal);
        });
    }
    void route(int64_t at, uint8_t seat, int64_t choice) {
        due.emplace(at, [this, seat, choice] {
            for (uint8_t type : {coop::RoutePreview, coop::RouteConfirm}) {
                const auto& rt = SceneDoor::coop(*s).runtime();
                const auto r = coop::localRouteAction(rt, type, choice, SceneDoor::modes(*s).mp.encounterSerial);
                encounterCommand c = indexCommand(commandKind::coopRoute, type);
                c.seat = seat;
                c.route = {r.Gate, r.Choice, r.Revision, r.Encounter};
                if (auto out = applyCoopSeatCommand(*s, c); !out) refused.push_back("route: " + *out.refusal);
            }
        });
    }
    encounterCommand place(std::string type, double x, double y) {
        encounterCommand c;
        c.kind = commandKind::place, c.towerType = std::move(type), c.x = x, c.y = y;
        return c;
    }
};

TEST_F(switchyardScript, BothSeatsPlayTheSwitchyardToAllThreeMedals) {
    SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
    s = &enter(ModeCoop, 4, 1, 7);  // the headless run's seed and plan
    std::array<coop::coopCommandRuntimeState, 2> suites{};
    suites[0].Valid = suites[1].Valid = true;
    suites[0].UnisonDurationBPS = 10600, suites[1].UnisonDurationBPS = 10000;
    suites[0].TransferEfficiencyBPS = suites[1].TransferEfficiencyBPS = 10000;
    suites[0].LinkPotencyBPS = suites[1].LinkPotencyBPS = 10000;
    suites[0].EconomyBPS = suites[1].EconomyBPS = 10000;
    setCoopSeatSuites(*s, suites);
    const coop::coopRuntime& rt = SceneDoor::coop(*s).runtime();
    EXPECT_EQ(rt.UnisonDuration, 494u);

    for (double x : {850, 950, 1050, 1150, 1250}) act(0, 0, place("pulse", x, 250), "P1 place");
    for (double x : {1000, 1200}) act(0, 0, place("beam", x, 410), "P1 place");
    for (auto [x, y] : {std::pair{950, 690}, {900, 830}, {1150, 830}, {1250, 830}, {1120, 690}})
        act(0, 1, place("pulse", x, y), "P2 place");
    for (double x : {850, 1250}) act(0, 1, place("beam", x, 680), "P2 place");
    for (int64_t k = 1; k <= 12; ++k)
        for (uint8_t seat : {0, 1}) act(waveAt(k), seat, indexCommand(commandKind::sendWave, 0), "ready");
    route(waveAt(1) - 10, 0, 1);
    route(waveAt(5) - 10, 1, 0);
    route(waveAt(9) - 10, 0, 0);
    route(waveAt(10) + 900, 0, 1);
    route(waveAt(11) - 10, 1, 1);
    route(waveAt(12) + 900, 1, 0);
    // P1 proposes a transfer; P2's same command, carrying the pending proposal, accepts it.
    for (uint8_t seat : {0, 1})
        due.emplace(waveAt(3) + 100 + seat, [this, seat] {
            encounterCommand c = indexCommand(commandKind::coopTransfer, 100);
            c.seat = seat;
            const auto& p = SceneDoor::coop(*s).runtime().Proposal;
            c.proposal = p.Kind == coop::coopProposalKind::Transfer ? p.ID : 0;
            if (auto out = applyCoopSeatCommand(*s, c); !out) refused.push_back("transfer: " + *out.refusal);
        });
    // Each wave from the second, each seat upgrades three of its seven towers in turn, as its purse allows.
    for (int64_t k = 2, i = 0; k <= 12; ++k, i += 3)
        for (int64_t j = 0; j < 3; ++j) {
            act(waveAt(k) + 200 + j, 0, towerCommand(commandKind::upgrade, uint32_t(1 + (i + j) % 7)), "upgrade", true);
            act(waveAt(k) + 210 + j, 1, towerCommand(commandKind::upgrade, uint32_t(8 + (i + j) % 7)), "upgrade", true);
        }

    std::optional<coop::coopHandoffEvent> firstHandoff;
    double resonanceAfterFirst = 0;
    uint64_t unisonWindow = 0;
    int64_t confirms = 0;
    uint64_t lastGateRevision[2] = {0, 0};
    for (int64_t u = 0; u < 30000 && s->State() != StateVictory && s->State() != StateDefeat; ++u) {
        auto [from, to] = due.equal_range(u);
        for (auto it = from; it != to; ++it) it->second();
        // The command bar: Unison once the meter is full, proposed by P1 and accepted by P2.
        if (rt.meterFull() && rt.UnisonCount == 0 && !rt.unisonActive()) {
            for (uint8_t seat : {0, 1}) {
                encounterCommand c = indexCommand(commandKind::coopUnison, 0);
                c.seat = seat;
                c.proposal = rt.Proposal.Kind == coop::coopProposalKind::Unison ? rt.Proposal.ID : 0;
                ASSERT_TRUE(applyCoopSeatCommand(*s, c));
            }
            unisonWindow = rt.UnisonUntilTick - rt.Tick;
        }
        ASSERT_TRUE(s->Update());
        if (!firstHandoff && rt.HandoffSetups[0] + rt.HandoffSetups[1] > 0) {
            firstHandoff = rt.LastHandoff;
            resonanceAfterFirst = rt.Resonance;
        }
        for (int g = 0; g < 2; ++g)
            if (rt.Switchyard.Wire.GateRevisions[size_t(g)] != lastGateRevision[g]) {
                if (rt.Switchyard.Wire.GateRevisions[size_t(g)] != 0) ++confirms;
                lastGateRevision[g] = rt.Switchyard.Wire.GateRevisions[size_t(g)];
            }
    }
    EXPECT_TRUE(refused.empty()) << refused.front();
    ASSERT_EQ(s->State(), StateVictory) << "lives " << SceneDoor::world(*s).lives << " phase " << rt.Phase;
    EXPECT_EQ(confirms, 6);
    ASSERT_TRUE(firstHandoff);
    EXPECT_EQ(firstHandoff->Kind, coop::CoopSetupKind::Route);
    EXPECT_EQ(firstHandoff->SetupSeat, 0);
    EXPECT_EQ(firstHandoff->FinishSeat, 1);
    EXPECT_EQ(resonanceAfterFirst, 125);
    EXPECT_EQ(unisonWindow, 494u);
    EXPECT_EQ(rt.UnisonCount, 1);
    EXPECT_EQ(rt.LastTransfer, (coop::coopTransferEvent{0, 1, 100, 100, rt.LastTransfer.Tick}));
    const auto& y = rt.Switchyard.Wire;
    EXPECT_EQ(y.ConvoyMask, 3);
    EXPECT_EQ(y.GunnerMask, 3);
    EXPECT_GT(y.Routed[0], 0u);
    EXPECT_GT(y.Routed[1], 0u);
    EXPECT_EQ(coopMedalsForTerminal(*s, true), 7);
    // Each seat's own figures in the terminal result: the score of the kills
    // it landed (the team's also holds the wave bonuses) and what it spent.
    const auto p1 = coopTerminalStatsForSeat(*s, 0), p2 = coopTerminalStatsForSeat(*s, 1);
    EXPECT_GT(p1.Score, 0u);
    EXPECT_GT(p2.Score, 0u);
    EXPECT_LE(p1.Score + p2.Score, uint64_t(SceneDoor::world(*s).score));
    EXPECT_GT(p1.CurrencySpent, 0u);
    EXPECT_GT(p2.CurrencySpent, 0u);

    // The retry both seats vote for: a new encounter of the same operation on the next session seed.
    for (uint8_t seat : {0, 1}) {
        encounterCommand c = indexCommand(commandKind::coopVote, 1);
        c.seat = seat;
        c.proposal = rt.Proposal.Kind == coop::coopProposalKind::Postgame ? rt.Proposal.ID : 0;
        ASSERT_TRUE(applyCoopSeatCommand(*s, c)) << int(seat);
    }
    EXPECT_EQ(SceneDoor::modes(*s).mp.encounterSerial, 1u);
    EXPECT_EQ(uint64_t(SceneDoor::modes(*s).mp.seed), 0x1df408e5916790b0u);
    EXPECT_EQ(s->SimSeed(), int64_t(0x1df408e5916790b0u));
    EXPECT_EQ(SceneDoor::world(*s).levelNum, 4);
    EXPECT_EQ(rt.Phase, 0);
    EXPECT_EQ(rt.Switchyard.Wire.ConvoyMask, 0);
}

}  // namespace
}  // namespace hw::gameplay
