#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "internal/core/log.hpp"
#include "internal/core/testing/log_capture.hpp"
#include "internal/multiplayer/coopwire.hpp"

#include "internal/data/levels.hpp"
#include "internal/multiplayer/payloads.hpp"
#include "internal/replay/action.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/banner.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/coop/hud_view.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/coop/switchyard_ui.hpp"
#include "internal/coop/switchyard.hpp"
#include "internal/scenes/gameplay/coop/terminal.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/input/selection.hpp"
#include "internal/scenes/gameplay/input/roster.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"

namespace hw::gameplay {
namespace {

namespace mp = hw::multiplayer;

// A host and a guest on one co-op operation, linked in memory.
struct coopLink : ::testing::Test {
    memoryConn hostConn{true}, guestConn{false};
    headlessEncounter host, guest;

    void SetUp() override {
        memoryConn::link(hostConn, guestConn);
        enter(host, &hostConn, true);
        enter(guest, &guestConn, false);
    }
    static void enter(headlessEncounter& e, memoryConn* c, bool isHost, int64_t operation = 1) {
        setWorkerCount(SceneDoor::world(e.scene), 1);
        e.saves.reachedLevel = data::TotalLevels();
        e.scene.SetMultiplayerConn(c, isHost, 5, isHost ? 0 : 1);
        e.scene.SetMode(ModeCoop);
        e.scene.SetLevel(operation);
        SceneDoor::ariaRun(e.scene).aria.mcpSkipBriefing = true;
        e.scene.OnEnter();
        SceneDoor::shell(e.scene).state = StatePlaying;
    }
    static coop::coopRuntime& rt(Scene& s) { return coopRoom(s).runtime(); }
    static encounterCommand control(commandKind k, int64_t index = 0, uint64_t proposal = 0) {
        encounterCommand c = indexCommand(k, index);
        c.proposal = proposal;
        return c;
    }
    void exchange() {
        ASSERT_TRUE(host.scene.Update());   // takes the guest's command, applies it at the tick's start, echoes
        ASSERT_TRUE(guest.scene.Update());  // applies the echo
    }
    // The link drops and the guest redials at once; the next host update sends the full sync.
    void loseAndRedial() {
        netSession& g = *SceneDoor::modes(guest.scene).mp.session;
        g.guestRecovery = multiplayer::match::GuestRecovery(std::chrono::milliseconds(1));
        g.redial = [this]() -> Result<void> {
            guestConn.connected = true;  // a redial that succeeds has the link up again
            return Ok();
        };
        ASSERT_TRUE(host.scene.Update());
        ASSERT_TRUE(guest.scene.Update());
        hostConn.connected = guestConn.connected = false;
        ASSERT_TRUE(host.scene.Update());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        ASSERT_TRUE(guest.scene.Update());
        while (g.guestRecovery.Reconnecting() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(guest.scene.Update());
        }
        ASSERT_FALSE(g.guestRecovery.Reconnecting());
        hostConn.connected = guestConn.connected = true;
        hostConn.epoch = guestConn.epoch = 7;
    }
    // The guest's roster offers the type and its own check lets it ask; the
    // skip-th free spot of the guest seat.
    void placeFromGuest(const std::string& type, int skip) {
        SceneDoor::inputRun(guest.scene).sel.cachedUnlocked.push_back(type);
        SceneDoor::world(guest.scene).coopHeroTowers[1] = nullptr;
        encounterCommand c;
        c.kind = commandKind::place, c.towerType = type;
        World& w = SceneDoor::world(host.scene);
        for (double y = 120; y < 1000; y += 40)
            for (double x = 340; x < 1860; x += 40)
                if (canPlaceTowerForPlayer(w, 1, x, y) && skip-- == 0) {
                    c.x = x, c.y = y;
                    ASSERT_TRUE(submitCommand(guest.scene, c)) << "the guest's own checks";
                    exchange();
                    return;
                }
        ADD_FAILURE() << "no free spot";
    }
    static std::vector<mp::ActionPayload> actions(const memoryConn& c) {
        std::vector<mp::ActionPayload> out;
        for (const mp::Message& m : c.sent)
            if (m.Type == mp::MsgType::Action)
                if (auto p = mp::DecodePayload<mp::ActionPayload>(mp::payloadText(m))) out.push_back(*p);
        return out;
    }
};

TEST_F(coopLink, BothEndsInstallTheCoopRules) {
    for (Scene* s : {&host.scene, &guest.scene}) {
        const auto& ns = SceneDoor::modes(*s).mp.session;
        ASSERT_TRUE(ns);
        EXPECT_NE(ns->rules, nullptr);
    }
    host.scene.SetMode(ModeCampaign);
    host.scene.OnEnter();
    EXPECT_EQ(SceneDoor::modes(host.scene).mp.session->rules, nullptr) << "no co-op rules outside the co-op mode";
}

TEST_F(coopLink, AGuestsUnisonProposalIsEchoedWithTheHostsIdentifier) {
    // Operation 1 teaches no Unison: the test opens it with a full meter.
    for (Scene* s : {&host.scene, &guest.scene}) {
        rt(*s).UnisonEnabled = true;
        rt(*s).Resonance = rt(*s).ResonanceMax;
    }
    ASSERT_TRUE(submitCommand(guest.scene, control(commandKind::coopUnison)));
    EXPECT_EQ(rt(guest.scene).Proposal.Kind, coop::coopProposalKind::None) << "the guest only sends";
    exchange();

    const auto echoes = actions(hostConn);
    ASSERT_EQ(echoes.size(), 1u);
    EXPECT_EQ(echoes[0].Type, replay::ActionUnison);
    EXPECT_FALSE(echoes[0].Rejected);
    const coop::coopProposal made = rt(host.scene).Proposal;
    ASSERT_EQ(made.Kind, coop::coopProposalKind::Unison);
    EXPECT_EQ(made.Creator, 1);
    EXPECT_EQ(echoes[0].ProposalID, made.ID) << "the echo names the proposal the guest's 0 made";
    EXPECT_EQ(rt(guest.scene).Proposal, made);

    // The host accepts: both runtimes start the same window.
    ASSERT_TRUE(submitCommand(host.scene, control(commandKind::coopUnison, 0, made.ID)));
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_TRUE(rt(host.scene).unisonActive());
    EXPECT_EQ(rt(guest.scene).UnisonCount, 1);
    EXPECT_EQ(rt(guest.scene).Proposal.Kind, coop::coopProposalKind::None);
    // The guest's clock runs on the host's snapshots, whose next one sets the window's end.
    exchange();
    EXPECT_EQ(rt(guest.scene).UnisonUntilTick, rt(host.scene).UnisonUntilTick);
}

TEST_F(coopLink, AGuestsTransferMovesTheGuestSeatsCurrency) {
    const auto& hmp = SceneDoor::modes(host.scene).mp;
    const int64_t p0 = hmp.players[0].Currency, p1 = hmp.players[1].Currency;
    ASSERT_GE(p1, 100);
    ASSERT_TRUE(submitCommand(guest.scene, control(commandKind::coopTransfer, 100)));
    exchange();
    const uint64_t id = rt(host.scene).Proposal.ID;
    ASSERT_EQ(rt(guest.scene).Proposal.ID, id);
    ASSERT_TRUE(submitCommand(host.scene, control(commandKind::coopTransfer, 100, id)));
    EXPECT_EQ(SceneDoor::world(host.scene).currency, p0 + 100);
    EXPECT_EQ(hmp.players[1].Currency, p1 - 100);
    EXPECT_EQ(rt(host.scene).LastTransfer, (coop::coopTransferEvent{1, 0, 100, 100, rt(host.scene).Tick}));
}

TEST_F(coopLink, AGuestsPingAndReadyTakeEffectOnBothEnds) {
    encounterCommand ping = control(commandKind::coopPing, 2);
    ping.x = 640, ping.y = 360;
    ASSERT_TRUE(submitCommand(guest.scene, ping));
    ASSERT_TRUE(submitCommand(guest.scene, control(commandKind::sendWave)));
    const uint64_t before = rt(host.scene).Tick;
    exchange();
    // The runtime's tick moves before the step's commands: the ping is of the new tick.
    EXPECT_EQ(rt(host.scene).Pings[1].CreatedTick, before + 1);
    for (Scene* s : {&host.scene, &guest.scene}) {
        const coop::coopPing& p = rt(*s).Pings[1];
        EXPECT_NE(p.Serial, 0u);
        EXPECT_EQ(p.Context, coop::coopPingContext::FocusTarget);
        EXPECT_DOUBLE_EQ(p.Position.X, 640);
        EXPECT_DOUBLE_EQ(p.Position.Y, 360);
    }
    EXPECT_EQ(rt(host.scene).WaveReadyMask, 2);
    EXPECT_EQ(rt(guest.scene).WaveReadyMask, 2);
    ASSERT_TRUE(submitCommand(host.scene, control(commandKind::sendWave)));
    EXPECT_EQ(SceneDoor::waves(host.scene).waveMgr.WaveNumber, 1) << "both seats ready";
}

// Wave after wave, the host's ready and then the guest's start each wave on
// both ends: the guest, which runs no tick of its own, keeps no wave open
// that the host's field has finished.
TEST_F(coopLink, EveryWaveOfTheOperationStartsWhenBothSeatsAreReady) {
    hw::testing::LogCapture log;
    World& hw = SceneDoor::world(host.scene);
    const int64_t waves = int64_t(SceneDoor::waves(host.scene).waves.size());
    ASSERT_GE(waves, 7);
    for (int64_t wave = 1; wave < waves; ++wave) {
        ASSERT_TRUE(submitCommand(host.scene, control(commandKind::sendWave)));
        exchange();
        EXPECT_EQ(rt(guest.scene).WaveReadyMask, 1) << "wave " << wave << ": the host's ready reached the guest";
        EXPECT_TRUE(guest.scene.canSpawnNextWave()) << "wave " << wave;
        ASSERT_TRUE(submitCommand(guest.scene, control(commandKind::sendWave)));
        exchange();
        ASSERT_EQ(SceneDoor::waves(host.scene).waveMgr.WaveNumber, wave) << "both seats ready";
        // Every enemy falls as it comes, until the host has finished the wave.
        for (int i = 0; i < 20000 && (i < 10 || host.scene.activeWavePipCount() != 0); ++i) {
            for (Enemy* e : hw.enemies)
                if (e != nullptr) e->HP = 0, e->Dead = true;
            ASSERT_TRUE(host.scene.Update());
            ASSERT_TRUE(guest.scene.Update());
        }
        ASSERT_EQ(host.scene.activeWavePipCount(), 0) << "wave " << wave << " cleared on the host";
        exchange();
        EXPECT_EQ(SceneDoor::waves(guest.scene).waveMgr.WaveNumber, wave) << "the host's frames carry the wave";
    }
    EXPECT_EQ(log.count("[MP] rejected authoritative action"), 0u);
}

TEST_F(coopLink, TheHostRefusesAGuestsMalformedControls) {
    struct refusal {
        const char* name;
        uint8_t type;
        int64_t index;
        double x, y;
    };
    const refusal cases[] = {
        {"ping context 0", replay::ActionPing, 0, 100, 100},
        {"ping outside the field", replay::ActionPing, 1, -50, 100},
        {"transfer of 50", replay::ActionCurrencyTransfer, 50, 0, 0},
        {"vote for choice 3", replay::ActionPostgameVote, 3, 0, 0},
        {"vote while playing", replay::ActionPostgameVote, 1, 0, 0},
        {"route outside the Switchyard", replay::ActionRouteConfirm, 0, 0, 0},
        {"Unison without a full meter", replay::ActionUnison, 0, 0, 0},
    };
    for (const refusal& c : cases) {
        hostConn.sent.clear();
        mp::ActionPayload p;
        p.Type = c.type, p.PlayerID = 1, p.SpeedIndex = c.index, p.TargetPosX = c.x, p.TargetPosY = c.y;
        auto bytes = mp::EncodePayload(p);
        ASSERT_TRUE(bytes) << c.name;
        ASSERT_TRUE(hostConn.recv.TryPush(mp::Message{mp::MsgType::Action, 1, {bytes->begin(), bytes->end()}}));
        const coop::coopRuntime before = rt(host.scene);
        ASSERT_TRUE(host.scene.Update());
        const auto answers = actions(hostConn);
        ASSERT_EQ(answers.size(), 1u) << c.name;
        EXPECT_TRUE(answers[0].Rejected) << c.name;
        EXPECT_EQ(rt(host.scene).Proposal, before.Proposal) << c.name;
        EXPECT_EQ(rt(host.scene).Pings[1].Serial, before.Pings[1].Serial) << c.name;
    }
}

TEST_F(coopLink, AGuestsResumeReadyAppliesWhileTheHostIsPaused) {
    ASSERT_TRUE(submitCommand(host.scene, control(commandKind::pause)));
    ASSERT_EQ(SceneDoor::shell(host.scene).state, StatePaused);
    ASSERT_TRUE(submitCommand(host.scene, control(commandKind::resume)));
    EXPECT_EQ(SceneDoor::shell(host.scene).state, StatePaused) << "waiting for the guest";
    ASSERT_TRUE(submitCommand(guest.scene, control(commandKind::resume)));
    exchange();
    EXPECT_NE(SceneDoor::shell(host.scene).state, StatePaused);
    EXPECT_EQ(rt(host.scene).PauseReadyMask, 0);
}

size_t framesSent(const memoryConn& c) {
    size_t n = 0;
    for (const mp::Message& m : c.sent) n += m.Type == mp::MsgType::State;
    return n;
}

GameState stateOf(headlessEncounter& e) { return SceneDoor::shell(e.scene).state; }
bool playing(headlessEncounter& e) { return stateOf(e) == StatePlaying || stateOf(e) == StateWaveComplete; }

// The host's menu pauses both seats, and the panel's RESUME only marks the
// seat ready: play goes on once both seats asked.
TEST_F(coopLink, TheMenusPauseHoldsBothSeatsUntilBothResume) {
    const size_t frames = framesSent(hostConn);
    ASSERT_TRUE(pauseAndOpenMenu(host.scene));
    EXPECT_EQ(stateOf(host), StatePaused);
    EXPECT_EQ(framesSent(hostConn), frames + 1) << "no tick sends one while paused";
    exchange();
    EXPECT_EQ(stateOf(guest), StatePaused) << "the host's pause holds the guest";
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.session->applied.GameState, StatePaused);
    EXPECT_EQ(coopPromptText(guest.scene), "PAUSED // BOTH SEATS CONFIRM RESUME");

    activatePauseMenuItem(host.scene, 0);
    EXPECT_FALSE(SceneDoor::presentation(host.scene).pauseMenuOpen);
    for (int i = 0; i < 3; ++i) exchange();
    EXPECT_EQ(stateOf(host), StatePaused) << "the host alone resumes nothing";
    EXPECT_EQ(stateOf(guest), StatePaused);
    EXPECT_EQ(coopPromptText(host.scene), "RESUME READY // WAITING FOR PARTNER");
    EXPECT_EQ(coopPromptText(guest.scene), "PARTNER READY // CONFIRM RESUME");
    activatePauseMenuItem(host.scene, 0);
    EXPECT_EQ(rt(host.scene).PauseReadyMask, 1) << "asked once";

    ASSERT_TRUE(pauseAndOpenMenu(guest.scene)) << "paused already: the menu opens";
    activatePauseMenuItem(guest.scene, 0);
    exchange();
    EXPECT_TRUE(playing(host));
    EXPECT_TRUE(playing(guest));
    EXPECT_EQ(rt(host.scene).PauseReadyMask, 0);
    for (const auto& a : actions(hostConn)) EXPECT_FALSE(a.Rejected) << int(a.Type);
}

// The guest's pause key and menu ask the host, which pauses both seats.
TEST_F(coopLink, TheGuestsPauseHoldsTheHostToo) {
    ASSERT_TRUE(pauseAndOpenMenu(guest.scene));
    EXPECT_TRUE(playing(guest)) << "the guest only asks";
    exchange();
    EXPECT_EQ(stateOf(host), StatePaused);
    EXPECT_EQ(stateOf(guest), StatePaused) << "under its open menu too";
    for (headlessEncounter* e : {&guest, &host}) {
        activatePauseMenuItem(e->scene, 0);
        exchange();
    }
    EXPECT_TRUE(playing(host));
    EXPECT_TRUE(playing(guest));
}

// One seat's keys, each pressed for one update.
struct seatKeys final : InputView {
    std::string press;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override { return a == press; }
};

// Either seat's speed keys go through the shared rule: a faster speed is the
// seat's proposal, which the partner's same key accepts, and both seats
// change together; a slower one changes both at once.
TEST_F(coopLink, TheSpeedKeysChangeBothSeatsTogether) {
    seatKeys hostKeys, guestKeys;
    host.scene.SetInput(&hostKeys);
    guest.scene.SetInput(&guestKeys);
    auto press = [this](headlessEncounter& e, seatKeys& keys, const char* action) {
        keys.press = action;
        ASSERT_TRUE(e.scene.Update());
        keys.press.clear();
        exchange();
    };
    auto speeds = [&] { return std::pair{host.scene.GameSpeedIndex(), guest.scene.GameSpeedIndex()}; };
    const int64_t from = host.scene.GameSpeedIndex();
    ASSERT_EQ(speeds(), std::pair(from, from));
    ASSERT_EQ(from, 1);

    press(host, hostKeys, "speed_up");
    EXPECT_EQ(speeds(), std::pair(from, from)) << "the host's key alone only proposes";
    EXPECT_EQ(coopPromptText(host.scene), "1.5X SPEED PROPOSED // WAITING FOR PARTNER");
    EXPECT_EQ(coopPromptText(guest.scene),
              "1.5X SPEED #" + std::to_string(rt(host.scene).Proposal.ID) + " // ACCEPT EXACT SPEED");
    press(guest, guestKeys, "speed_up");
    EXPECT_EQ(speeds(), std::pair(from + 1, from + 1)) << "the guest's key accepted";
    EXPECT_EQ(rt(host.scene).Proposal.Kind, coop::coopProposalKind::None);

    press(guest, guestKeys, "speed_up");
    EXPECT_EQ(speeds(), std::pair(from + 1, from + 1)) << "the guest's key alone only proposes";
    EXPECT_EQ(coopPromptText(guest.scene), "2.0X SPEED PROPOSED // WAITING FOR PARTNER");
    press(guest, guestKeys, "speed_up");
    EXPECT_EQ(rt(host.scene).Proposal.AcceptedMask, 2) << "asked once";
    press(host, hostKeys, "speed_up");
    EXPECT_EQ(speeds(), std::pair(from + 2, from + 2)) << "the host's key accepted";

    press(guest, guestKeys, "speed_down");
    EXPECT_EQ(speeds(), std::pair(from + 1, from + 1)) << "slower at once";
    press(host, hostKeys, "speed_down");
    EXPECT_EQ(speeds(), std::pair(from, from));
    for (const auto& a : actions(hostConn)) EXPECT_FALSE(a.Rejected) << int(a.Type);
}

// The host's director snapshot may reach the guest before the host's own
// speed command: the guest's mirror then holds the proposal already, and
// the command is taken as done, not refused.
TEST_F(coopLink, AHostsSpeedCommandAfterItsSnapshotIsTakenAsDone) {
    hw::testing::LogCapture log;
    seatKeys hostKeys, guestKeys;
    host.scene.SetInput(&hostKeys);
    guest.scene.SetInput(&guestKeys);
    auto reorder = [this] {
        // What the host sent this update, its director snapshots first.
        std::vector<mp::Message> director, rest;
        while (std::optional<mp::Message> m = guestConn.recv.TryPop())
            (m->Type == mp::MsgType::DuetDirector ? director : rest).push_back(std::move(*m));
        for (auto* list : {&director, &rest})
            for (mp::Message& m : *list) ASSERT_TRUE(guestConn.recv.TryPush(std::move(m)));
    };
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        hostKeys.press = "speed_up";
        ASSERT_TRUE(host.scene.Update());
        hostKeys.press.clear();
        ASSERT_TRUE(host.scene.Update());
        reorder();
        ASSERT_TRUE(guest.scene.Update());
        ASSERT_EQ(rt(guest.scene).Proposal.Kind, coop::coopProposalKind::Speed);
        guestKeys.press = "speed_up";
        ASSERT_TRUE(guest.scene.Update());
        guestKeys.press.clear();
        exchange();
        exchange();
        EXPECT_EQ(host.scene.GameSpeedIndex(), guest.scene.GameSpeedIndex());
        EXPECT_EQ(host.scene.GameSpeedIndex(), 2 + step);
    }
    EXPECT_FALSE(log.Has("rejected authoritative action")) << "the guest refused its host's word";
    for (const auto& a : actions(hostConn)) EXPECT_FALSE(a.Rejected) << int(a.Type);
}

// The postgame vote over the link waits for the encounter's result, which
// a host without the seats' session profiles cannot build: the guest's vote
// is refused and nobody moves on (coop_result_test.cpp plays the vote through).
TEST_F(coopLink, NoNextOperationBeforeTheResultIsSettled) {
    for (Scene* s : {&host.scene, &guest.scene}) SceneDoor::shell(*s).state = StateVictory;
    ASSERT_TRUE(submitCommand(guest.scene, control(commandKind::coopVote, 2)));
    exchange();
    const auto answers = actions(hostConn);
    ASSERT_FALSE(answers.empty());
    EXPECT_TRUE(answers.back().Rejected);
    EXPECT_EQ(rt(host.scene).Proposal.Kind, coop::coopProposalKind::None);
    EXPECT_FALSE(submitCommand(host.scene, control(commandKind::coopVote, 2)));
    for (int i = 0; i < 3; ++i) exchange();
    for (Scene* s : {&host.scene, &guest.scene}) {
        EXPECT_EQ(SceneDoor::world(*s).levelNum, 1);
        EXPECT_EQ(SceneDoor::modes(*s).mp.encounterSerial, 0u);
    }
}

size_t directorsSent(const memoryConn& c) {
    size_t n = 0;
    for (const mp::Message& m : c.sent) n += m.Type == mp::MsgType::DuetDirector;
    return n;
}

TEST_F(coopLink, TheDirectorGoesOutOnAChangeAndEverySixTicks) {
    coop::coopRuntime& r = rt(host.scene);
    struct step {
        uint64_t tick;
        bool change;
        bool sent;
    };
    // The first is sent; a change at 102 goes at once and moves the heartbeat to 108.
    const step steps[] = {{100, false, true}, {101, false, false}, {102, true, true}, {106, false, false},
                          {107, false, false}, {108, false, true}, {108, false, false}};
    for (const step& st : steps) {
        r.Tick = st.tick;
        if (st.change) r.WaveReadyMask ^= 1;
        EXPECT_EQ(sendCoopDirectorIfNeeded(host.scene), st.sent) << "tick " << st.tick;
    }
    EXPECT_EQ(directorsSent(hostConn), 3u);
    EXPECT_FALSE(sendCoopDirectorIfNeeded(guest.scene)) << "a guest sends none";
}

// The Switchyard on both ends of a link.
struct switchyardLink : coopLink {
    void SetUp() override {
        memoryConn::link(hostConn, guestConn);
        enter(host, &hostConn, true, 4);
        enter(guest, &guestConn, false, 4);
    }
    size_t routesSent() const {
        size_t n = 0;
        for (const auto& a : actions(guestConn)) n += a.Type == replay::ActionRoutePropose;
        return n;
    }
};

// The guest's panel checks a route request for its own seat before it goes
// out: the Gunner's and one of the gate's own route are never sent; the
// Architect's is.
TEST_F(switchyardLink, TheGuestSendsOnlyTheRouteRequestsTheRulesAllow) {
    coop::coopRuntime& g = rt(guest.scene);
    ASSERT_EQ(coop::switchyardArchitect(g), 0) << "phase 0: the host routes";
    activateSwitchyardUIAction(guest.scene, "route_0");
    EXPECT_EQ(routesSent(), 0u) << "the Gunner may not route";
    g.Phase = 1;  // the guest's turn to route, as a snapshot would bring it
    g.Switchyard.Wire.ActiveGate = 1, g.Switchyard.Wire.Charges[1] = 4;
    ASSERT_EQ(coop::switchyardArchitect(g), 1);
    ASSERT_EQ(g.Switchyard.Wire.Choices[1], 2);
    activateSwitchyardUIAction(guest.scene, "route_2");
    EXPECT_EQ(routesSent(), 0u) << "the gate's own route is no preview";
    activateSwitchyardUIAction(guest.scene, "route_0");
    EXPECT_EQ(routesSent(), 1u) << "the Architect's request goes to the host";
}

// A connected guest takes the routes from the host's director state: the
// host's route request alone changes nothing on it, and is not refused.
TEST_F(switchyardLink, TheHostsRouteRequestLeavesTheGuestsRoutesToTheDirector) {
    hw::testing::LogCapture log;
    coop::coopRuntime& g = rt(guest.scene);
    ASSERT_EQ(coop::switchyardArchitect(g), 0);
    const auto before = g.Switchyard.Wire;
    mp::ActionPayload p;
    p.Type = replay::ActionRoutePropose, p.PlayerID = 0, p.RouteGate = before.ActiveGate;
    p.RouteChoice = before.Choices[size_t(before.ActiveGate)] == 0 ? 1 : 0;
    p.RouteRevision = before.Revision, p.RouteEncounter = SceneDoor::modes(guest.scene).mp.encounterSerial;
    const coop::routeAction a{p.Type, p.RouteGate, p.RouteChoice, p.RouteRevision, p.RouteEncounter};
    ASSERT_TRUE(coop::validateRouteAction(g, 0, a, {StatePlaying, p.RouteEncounter, false})) << "a request the rules take";
    auto bytes = mp::EncodePayload(p);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(guestConn.recv.TryPush(mp::Message{mp::MsgType::Action, 0, {bytes->begin(), bytes->end()}}));
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_EQ(g.Switchyard.Wire.Revision, before.Revision);
    EXPECT_EQ(g.Switchyard.Wire.Preview.ID, before.Preview.ID);
    EXPECT_FALSE(log.Has("rejected authoritative action")) << log.Text();
}

// Paused, the host applies the guest's answers in its network step; the
// control tick runs first, so a proposal that runs out on this tick is gone
// before the guest's acceptance could take it.
TEST_F(coopLink, APausedHostLetsAProposalRunOutBeforeTheGuestsAnswer) {
    seatKeys hostKeys, guestKeys;
    host.scene.SetInput(&hostKeys);
    guest.scene.SetInput(&guestKeys);
    const int64_t from = host.scene.GameSpeedIndex();
    hostKeys.press = "speed_up";
    ASSERT_TRUE(host.scene.Update());
    hostKeys.press.clear();
    exchange();
    coop::coopRuntime& h = rt(host.scene);
    ASSERT_EQ(h.Proposal.Kind, coop::coopProposalKind::Speed);
    SceneDoor::shell(host.scene).state = SceneDoor::shell(guest.scene).state = StatePaused;
    h.Proposal.ExpiresTick = h.ControlTick;  // the host's next control tick passes it
    guestKeys.press = "speed_up";
    ASSERT_TRUE(guest.scene.Update());  // the guest's acceptance goes out
    guestKeys.press.clear();
    ASSERT_FALSE(actions(guestConn).empty());
    ASSERT_TRUE(host.scene.Update());
    EXPECT_EQ(host.scene.GameSpeedIndex(), from) << "the proposal ran out before the answer";
}

TEST_F(coopLink, TheGuestTakesTheHostsDirectorState) {
    coop::coopRuntime& h = rt(host.scene);
    h.Resonance = 54, h.HandoffSetups = {2, 1}, h.ProposalSerial = 7;
    h.Proposal = {7, coop::coopProposalKind::Transfer, 0, h.ControlTick, h.ControlTick + 720, 1, 100};
    ASSERT_TRUE(host.scene.Update());
    ASSERT_GE(directorsSent(hostConn), 1u);
    ASSERT_TRUE(guest.scene.Update());
    const coop::coopRuntime& g = rt(guest.scene);
    EXPECT_EQ(g.Resonance, 54);
    EXPECT_EQ(g.HandoffSetups, h.HandoffSetups);
    EXPECT_EQ(g.Proposal, h.Proposal);
    EXPECT_EQ(g.Tick, SceneDoor::coop(host.scene).network().directorLastSentTick) << "the snapshot's, from before the tick";
    EXPECT_TRUE(SceneDoor::coop(guest.scene).network().directorRecv.Received);
}

TEST_F(coopLink, TheGuestsTickIsTheHostsAsTheDirectorCarriesIt) {
    const World& hw = SceneDoor::world(host.scene);
    const World& gw = SceneDoor::world(guest.scene);
    for (int i = 0; i < 90; ++i) ASSERT_NO_FATAL_FAILURE(exchange());
    ASSERT_GE(hw.replayTick, 90u);
    EXPECT_EQ(rt(host.scene).Tick, hw.replayTick) << "the director counts the encounter's ticks";
    EXPECT_GT(gw.replayTick, 0u) << "the guest runs no tick of its own";
    EXPECT_LE(gw.replayTick, hw.replayTick);
    EXPECT_LE(hw.replayTick - gw.replayTick, coop::DirectorHeartbeatTicks + 1);
    EXPECT_EQ(gw.replayTick, SceneDoor::coop(host.scene).network().directorLastSentTick);
}

TEST_F(coopLink, EveryRefusedDirectorSnapshotIsLoggedAndCounted) {
    hw::testing::LogCapture log;
    auto snap = coop::buildDirectorSnapshot(rt(host.scene), SceneDoor::coop(host.scene).mission(), 0, false);
    ASSERT_TRUE(snap);
    snap->Tick = 50, snap->ControlTick = 900, snap->Resonance = 30;
    auto wire = [](const coop::directorSnapshot& d) { return *mp::MarshalCoopDirectorSnapshot(d); };
    ASSERT_TRUE(handleCoopDirector(guest.scene, wire(*snap)));
    coop::directorSnapshot older = *snap;
    older.ControlTick = 899, older.Resonance = 90;
    coop::directorSnapshot earlier = *snap;
    earlier.Tick = 49, earlier.Resonance = 90;
    coop::directorSnapshot otherEncounter = *snap;
    otherEncounter.EncounterSerial = 1, otherEncounter.Tick = 60;
    EXPECT_FALSE(handleCoopDirector(guest.scene, wire(older)));
    EXPECT_FALSE(handleCoopDirector(guest.scene, wire(earlier)));
    EXPECT_FALSE(handleCoopDirector(guest.scene, wire(otherEncounter)));
    EXPECT_FALSE(handleCoopDirector(guest.scene, "{"));
    EXPECT_FALSE(handleCoopDirector(guest.scene, "{\"operation_id\":1,\"bogus\":true}"));
    EXPECT_EQ(rt(guest.scene).Resonance, 30) << "nothing refused is installed";
    EXPECT_TRUE(handleCoopDirector(guest.scene, wire(*snap))) << "the same ticks again are taken";

    const auto& tally = SceneDoor::coop(guest.scene).network().directorRefusals;
    EXPECT_EQ(tally.count(size_t(coop::directorRefusal::Stale)), 2);
    EXPECT_EQ(tally.count(size_t(coop::directorRefusal::OtherEncounter)), 1);
    EXPECT_EQ(tally.count(0), 2) << "undecodable";
    EXPECT_EQ(log.count("[DUET Client] ignored stale director"), 3u) << "each stale and other-encounter one";
    EXPECT_EQ(log.count("[DUET Client] rejected director snapshot"), 2u);
}

TEST_F(coopLink, BothSeatsReadyEndTheGuestsBriefing) {
    SceneDoor::shell(guest.scene).state = StateBriefing;
    rt(host.scene).BriefingReadyMask = 3;
    ASSERT_TRUE(sendCoopDirectorIfNeeded(host.scene));
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_NE(SceneDoor::shell(guest.scene).state, StateBriefing);
}

// A briefing frame starts the sound budget anew on both machines: no tick
// runs to do it, and a spent budget would silence the briefing's sounds.
TEST_F(coopLink, ABriefingFrameStartsTheSoundBudgetAnew) {
    for (Scene* s : {&host.scene, &guest.scene}) {
        SceneDoor::shell(*s).state = StateBriefing;
        SceneDoor::world(*s).perf.soundsThisFrame = 8;
    }
    ASSERT_TRUE(host.scene.Update());
    ASSERT_TRUE(guest.scene.Update());
    for (Scene* s : {&host.scene, &guest.scene}) {
        EXPECT_EQ(SceneDoor::shell(*s).state, StateBriefing);
        EXPECT_LT(SceneDoor::world(*s).perf.soundsThisFrame, 8);
    }
}

TEST_F(coopLink, OverTheLinkTheBriefingEndsOnceBothSeatsFinishedReading) {
    for (Scene* s : {&host.scene, &guest.scene}) SceneDoor::shell(*s).state = StateBriefing;
    finishBriefing(guest.scene);
    finishBriefing(guest.scene);  // a second press sends nothing more
    EXPECT_EQ(SceneDoor::shell(guest.scene).state, StateBriefing);
    size_t finishes = 0;
    for (const auto& a : actions(guestConn)) finishes += a.Type == replay::ActionFinishBriefing;
    EXPECT_EQ(finishes, 1u);
    exchange();
    EXPECT_EQ(rt(host.scene).BriefingReadyMask, 2);
    EXPECT_EQ(SceneDoor::shell(host.scene).state, StateBriefing) << "the host has not finished reading";
    finishBriefing(host.scene);
    EXPECT_EQ(SceneDoor::shell(host.scene).state, StatePlaying);
    ASSERT_TRUE(guest.scene.Update());
    EXPECT_EQ(SceneDoor::shell(guest.scene).state, StatePlaying);
}

// The host's own mark is its command's: it holds over the link's traffic
// until the guest finishes too.
TEST_F(coopLink, AHostThatFinishesReadingFirstWaitsForItsPartner) {
    for (Scene* s : {&host.scene, &guest.scene}) SceneDoor::shell(*s).state = StateBriefing;
    finishBriefing(host.scene);
    for (int i = 0; i < 30; ++i) exchange();
    EXPECT_EQ(rt(host.scene).BriefingReadyMask, 1);
    EXPECT_EQ(SceneDoor::shell(host.scene).state, StateBriefing);
    finishBriefing(guest.scene);
    exchange();
    exchange();
    EXPECT_EQ(SceneDoor::shell(host.scene).state, StatePlaying);
    EXPECT_EQ(SceneDoor::shell(guest.scene).state, StatePlaying);
}

TEST_F(coopLink, ThePartnersPresenceIsTakenNewestFirstAndFades) {
    hw::testing::LogCapture log;
    auto sample = [](uint64_t serial, uint64_t seq, double x) {
        auto b = mp::MarshalCoopPresence(serial, seq, true, "pulse", 0, x, 500);
        EXPECT_TRUE(b);
        return mp::Message{mp::MsgType::DuetPresence, 1, {b->begin(), b->end()}};
    };
    ASSERT_TRUE(hostConn.presence.TryPush(sample(0, 2, 800)));
    ASSERT_TRUE(hostConn.presence.TryPush(sample(0, 1, 900)));  // older: refused
    ASSERT_TRUE(hostConn.presence.TryPush(sample(1, 3, 900)));  // another encounter's
    ASSERT_TRUE(hostConn.presence.TryPush(sample(1, 4, 900)));
    ASSERT_TRUE(host.scene.Update());
    auto seen = activeRemoteCoopPresence(host.scene);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->seat, 1);
    EXPECT_EQ(seen->sample.Sequence, 2u);
    EXPECT_DOUBLE_EQ(seen->sample.CursorX, 800);
    EXPECT_EQ(seen->opacity, 1);
    const auto& tally = SceneDoor::coop(host.scene).network().presenceRefusals;
    EXPECT_EQ(tally.count(size_t(coop::presenceRefusal::Stale)), 1);
    EXPECT_EQ(tally.count(size_t(coop::presenceRefusal::OtherEncounter)), 2);
    EXPECT_EQ(log.count("[DUET] ignored invalid or stale partner presence"), 3u) << "each refused sample";
    for (int i = 0; i < 120; ++i) ASSERT_TRUE(host.scene.Update());
    EXPECT_FALSE(activeRemoteCoopPresence(host.scene)) << "gone once 120 control ticks old";
}

// The co-op network step closes the link's step even while the link recovers: a route vote's re-entry that came
// in with the loss is not held until the guest is back.
TEST_F(coopLink, TheCoopNetworkStepRunsWhileTheLinkRecovers) {
    ASSERT_TRUE(host.scene.Update());
    hostConn.connected = false;
    coopRoom(host.scene).reentryPending() = true;
    ASSERT_TRUE(host.scene.Update());
    ASSERT_TRUE(multiplayerRecoveryPending(host.scene));
    EXPECT_FALSE(coopRoom(host.scene).reentryPending()) << "the stage was entered again";
}

TEST_F(coopLink, EachSeatSamplesItsPresenceTenTimesASecond) {
    for (int i = 0; i < 13; ++i) ASSERT_TRUE(host.scene.Update());
    EXPECT_EQ(SceneDoor::coop(host.scene).network().presenceSequence, 3u) << "control ticks 0, 6 and 12";
    hostConn.connected = false;
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(host.scene.Update());
    EXPECT_EQ(SceneDoor::coop(host.scene).network().presenceSequence, 3u) << "none while the link is down";
}

// The pointer and the controls of one seat: an enemy stands under the pointer when asked.
struct pointerAt final : InputView {
    double x = 800, y = 330;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view) override { return false; }
    std::pair<double, double> PointerPosition() override { return {x, y}; }
};
struct enemyUnderPointer final : presentationControls {
    const Enemy* enemy = nullptr;
    bool WaveButtonClick(inputRoom, double, double) override { return false; }
    bool SpeedControlsClick(inputRoom, double, double) override { return false; }
    phoneControlRect AutoSendButton() override { return {}; }
    upgradePanelGeometry UpgradePanel(const sceneView&, const Tower&) override { return {}; }
    targetingModalPlace TargetingModal(const sceneView&, const Tower&) override { return {}; }
    const Enemy* SelectableEnemyAt(const sceneView&, double, double) override { return enemy; }
};

TEST_F(coopLink, ThePlacementIntentIsLeftOutOverAnEnemy) {
    pointerAt pointer;
    enemyUnderPointer hud;
    host.scene.SetInput(&pointer);
    host.scene.SetPresentationControls(&hud);
    SceneDoor::inputRun(host.scene).sel.tower = "pulse";
    auto lastSample = [&] {
        const size_t before = hostConn.sentPresence.size();
        for (int i = 0; i < 8 && hostConn.sentPresence.size() == before; ++i) EXPECT_TRUE(host.scene.Update());
        EXPECT_GT(hostConn.sentPresence.size(), before);
        const auto& b = hostConn.sentPresence.back().Payload;
        auto p = mp::DecodeCoopPresence(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
        EXPECT_TRUE(p) << (p ? "" : p.error().Message());
        return p ? *p : mp::CoopPresencePayload{};
    };
    mp::CoopPresencePayload p = lastSample();
    EXPECT_TRUE(p.CursorActive);
    EXPECT_EQ(p.TowerDefID, "pulse");
    Enemy enemy;
    hud.enemy = &enemy;
    p = lastSample();
    EXPECT_TRUE(p.CursorActive) << "the cursor still shows";
    EXPECT_EQ(p.TowerDefID, "") << "a press there selects the enemy";
}

// The link drops and comes back: the full sync carries the director, and a
// guest whose runtime drifted while it was away takes the host's again.
TEST_F(coopLink, TheFullSyncCarriesTheDirector) {
    netSession& g = *SceneDoor::modes(guest.scene).mp.session;
    ASSERT_NO_FATAL_FAILURE(loseAndRedial());

    rt(host.scene).Resonance = 72;
    rt(guest.scene).Resonance = 5;
    rt(guest.scene).Switchyard.PanelOpen = true;
    // The guest installed ticks past the host's: only a full sync's director overrides that.
    coopRoom(guest.scene).network().directorRecv = {true, rt(host.scene).Tick + 100, 0};
    ASSERT_TRUE(host.scene.Update());  // sends the full sync
    ASSERT_TRUE(guest.scene.Update());  // installs it
    EXPECT_EQ(g.fullSyncsInstalled, 1);
    EXPECT_EQ(rt(guest.scene).Resonance, 72);
    EXPECT_FALSE(rt(guest.scene).Switchyard.PanelOpen) << "the decision starts afresh";
    EXPECT_EQ(SceneDoor::world(guest.scene).replayTick, rt(host.scene).Tick) << "the tick comes back with the full sync";
}

// A tower built through the host seat's mission reserve carries that
// provenance through a full sync; a record whose flag disagrees is refused.
struct coopReserveSync : coopLink {
    // The host builds seat 0's reserve tower, the link drops, and the host's full sync reaches the guest.
    void syncReserveTower(bool flipFlag) {
        SceneDoor::inputRun(host.scene).sel.cachedUnlocked.push_back("missile");
        World& hw = SceneDoor::world(host.scene);
        hw.currency = 100000;
        encounterCommand c;
        c.kind = commandKind::place, c.towerType = "missile";
        bool placed = false;
        for (double y = 120; y < 1000 && !placed; y += 40)
            for (double x = 340; x < 1860 && !placed; x += 40)
                if (canPlaceTowerForPlayer(hw, 0, x, y)) {
                    c.x = x, c.y = y;
                    placed = bool(submitCommand(host.scene, c));
                }
        ASSERT_TRUE(placed);
        ASSERT_EQ(hw.towers.size(), 1u);
        ASSERT_TRUE(hw.towers[0]->CoopMissionReserve);
        if (flipFlag) hw.towers[0]->CoopMissionReserve = false;
        ASSERT_NO_FATAL_FAILURE(loseAndRedial());
        ASSERT_TRUE(host.scene.Update());   // sends the full sync
        ASSERT_TRUE(guest.scene.Update());  // installs or refuses it
    }
    int installed() { return SceneDoor::modes(guest.scene).mp.session->fullSyncsInstalled; }
    const std::string refusal = "[MP Client] rejected full sync tower 1 with mismatched mission-reserve provenance";
};

TEST_F(coopReserveSync, AReserveTowerSurvivesAFullSync) {
    hw::testing::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(syncReserveTower(false));
    EXPECT_EQ(log.count(refusal), 0u);
    EXPECT_EQ(installed(), 1);
    const World& gw = SceneDoor::world(guest.scene);
    ASSERT_EQ(gw.towers.size(), 1u);
    EXPECT_TRUE(gw.towers[0]->CoopMissionReserve);
}

TEST_F(coopReserveSync, AFlagThatDisagreesWithTheMissionIsRefused) {
    hw::testing::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(syncReserveTower(true));
    EXPECT_EQ(log.count(refusal), 1u);
    EXPECT_EQ(installed(), 0);
}

// While a side has lost the other, the disconnect dialog holds the pointer on it.
TEST_F(coopLink, ALostLinkHoldsThePointerOnBothSides) {
    for (Scene* s : {&host.scene, &guest.scene}) EXPECT_FALSE(gameplayModalFocusOpen(*s));
    hostConn.connected = false;
    EXPECT_TRUE(gameplayModalFocusOpen(host.scene)) << "the host's guest is gone";
    EXPECT_FALSE(gameplayModalFocusOpen(guest.scene));
    hostConn.connected = true, guestConn.connected = false;
    EXPECT_TRUE(gameplayModalFocusOpen(guest.scene)) << "the guest's host is gone";
    EXPECT_FALSE(gameplayModalFocusOpen(host.scene));
}

// The host's hero reaches the guest as the host seat's from the start.
TEST_F(coopLink, TheHostsHeroLandsOnTheHostSeatOnTheGuest) {
    const std::string hero = "hero_overture";
    SceneDoor::inputRun(host.scene).sel.cachedUnlocked.push_back(hero);  // the host's roster offers it
    World& hostWorld = SceneDoor::world(host.scene);
    hostWorld.currency = 100000;
    encounterCommand c;
    c.kind = commandKind::place, c.towerType = hero;
    bool placed = false;
    for (double y = 120; y < 1000 && !placed; y += 40)
        for (double x = 340; x < 1860 && !placed; x += 40)
            if (canPlaceTowerForPlayer(hostWorld, 0, x, y)) {
                c.x = x, c.y = y;
                placed = bool(submitCommand(host.scene, c));
            }
    ASSERT_TRUE(placed);
    ASSERT_TRUE(guest.scene.Update());
    const World& gw = SceneDoor::world(guest.scene);
    ASSERT_EQ(gw.towers.size(), 1u);
    const Tower* t = gw.towers[0];
    EXPECT_EQ(t->OwnerID, 0);
    EXPECT_EQ(gw.coopHeroTowers[0], t);
    EXPECT_EQ(gw.coopHeroTowers[1], nullptr) << "the guest's own hero slot stays empty";
}

// Undecodable director, result, acknowledgement and presence messages reach
// the dispatchers and change nothing on either end.
TEST_F(coopLink, MalformedDuetMessagesLeaveBothEndsAsTheyWere) {
    hw::testing::LogCapture log;
    rt(guest.scene).Resonance = 42;
    const std::vector<std::string> junk = {"", "{", "[]", "{\"bogus\":1}", "{\"tick\":-1}", std::string(9000, 'x')};
    for (const std::string& bytes : junk) {
        const std::vector<uint8_t> b(bytes.begin(), bytes.end());
        for (mp::MsgType t : {mp::MsgType::DuetDirector, mp::MsgType::DuetTerminal})
            ASSERT_TRUE(guestConn.recv.TryPush({t, 0, b}));
        ASSERT_TRUE(hostConn.recv.TryPush({mp::MsgType::DuetTerminalAck, 1, b}));
        ASSERT_TRUE(guestConn.presence.TryPush({mp::MsgType::DuetPresence, 0, b}));
        ASSERT_TRUE(hostConn.presence.TryPush({mp::MsgType::DuetPresence, 1, b}));
        ASSERT_TRUE(guest.scene.Update());
        ASSERT_TRUE(host.scene.Update());
        guestConn.recv.Clear();  // the host's own sends of this update
    }
    EXPECT_FALSE(SceneDoor::coop(guest.scene).network().directorRecv.Received);
    EXPECT_EQ(rt(guest.scene).Resonance, 42);
    for (Scene* s : {&host.scene, &guest.scene}) {
        EXPECT_EQ(coopTerminalOf(*s), nullptr);
        EXPECT_FALSE(activeRemoteCoopPresence(*s));
        EXPECT_EQ(SceneDoor::shell(*s).state, StatePlaying);
    }
    EXPECT_GE(log.count("[DUET Client] rejected director snapshot"), 1u);
}

// The guest's own hero: the host takes it for seat 1 and its echo puts it
// on seat 1 on the guest too; a second one, or another seat's, is refused.
// Without staged profiles a guest builds from the host's roster: what the
// host's profile has not unlocked is refused.
TEST_F(coopLink, AGuestBuildsOnlyWhatTheHostsRosterOffers) {
    host.saves.reachedLevel = 2;  // pulse, not beam
    getUnlockedTowers(host.scene, SceneDoor::inputRun(host.scene).sel.cachedUnlocked);
    SceneDoor::modes(host.scene).mp.players[1].Currency = 100000;
    SceneDoor::world(guest.scene).currency = 100000;
    placeFromGuest("beam", 0);
    EXPECT_TRUE(SceneDoor::world(host.scene).towers.empty());
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.session->refusalsHeard, 1);
    placeFromGuest("pulse", 0);
    ASSERT_EQ(SceneDoor::world(host.scene).towers.size(), 1u);
    EXPECT_EQ(SceneDoor::world(host.scene).towers[0]->OwnerID, 1);
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.session->refusalsHeard, 1);
}

TEST_F(coopLink, TheGuestsHeroIsTheGuestSeatsOnBothEnds) {
    const std::string hero = "hero_adagio";
    SceneDoor::modes(host.scene).selectedHeroID = hero;
    SceneDoor::modes(host.scene).mp.players[1].Currency = 100000;
    SceneDoor::world(guest.scene).currency = 100000;
    placeFromGuest(hero, 0);
    for (Scene* s : {&host.scene, &guest.scene}) {
        const World& w = SceneDoor::world(*s);
        ASSERT_EQ(w.towers.size(), 1u);
        EXPECT_EQ(w.towers[0]->OwnerID, 1);
        EXPECT_EQ(w.coopHeroTowers[1], w.towers[0]);
        EXPECT_EQ(w.coopHeroTowers[0], nullptr);
    }
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.session->refusalsHeard, 0);
    placeFromGuest(hero, 4);
    placeFromGuest("hero_overture", 8);
    EXPECT_EQ(SceneDoor::world(host.scene).towers.size(), 1u);
    EXPECT_EQ(SceneDoor::modes(guest.scene).mp.session->refusalsHeard, 2);

    // A full sync rebuilds the guest's field: the hero is seat 1's again.
    ASSERT_NO_FATAL_FAILURE(loseAndRedial());
    ASSERT_TRUE(host.scene.Update());
    ASSERT_TRUE(guest.scene.Update());
    ASSERT_EQ(SceneDoor::modes(guest.scene).mp.session->fullSyncsInstalled, 1);
    const World& gw = SceneDoor::world(guest.scene);
    ASSERT_EQ(gw.towers.size(), 1u);
    EXPECT_EQ(gw.coopHeroTowers[1], gw.towers[0]);
    EXPECT_EQ(gw.coopHeroTowers[0], nullptr);
    EXPECT_EQ(gw.heroTower, gw.towers[0]) << "the guest's own hero";
    EXPECT_NE(gw.towers[0]->HeroFrostStacks, nullptr) << "the installed Adagio is set up as a placed one";
}

}  // namespace
}  // namespace hw::gameplay
