#include <array>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <array>

#include "fork/drovik/keys.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/multiplayer/server.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/core/format.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby_duet.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby_versus.hpp"
#include "internal/scenes/stageselect/options/options_rig_test.hpp"

namespace hw::stageselect {

struct lobbyTabAccess {
    static Tab& tab(Scene& s) { return s.nav.active; }
    static lobbyPage::layout layout(Scene& s) { return s.pages->lobbyTab.multiplayerLayout(s.pageHub()); }
    static void open(Scene& s) {
        s.grids.setShown(landing::play, false);
        s.activateSubTabInternal(TabMultiplayer, -1, "MULTIPLAYER", true);
    }
    static void openCredits(Scene& s) { s.activateSubTabInternal(TabCredits, -1, "CREDITS", true); }
};

namespace {

namespace mp = multiplayer;
using namespace testing;
using namespace std::chrono_literals;

constexpr auto loopback = loopbackDiscovery;

// The gameplay scene as the lobby hands it a match.
struct matchLevel final : LevelSetter, multiplayerMatchSetter {
    std::shared_ptr<mp::Conn> conn;
    bool isHost = false;
    int64_t seed = 0, level = 0, mode = -1;
    uint8_t seat = 9, kind = 9;
    std::string mapMode;
    void SetChallenge(std::string_view) override {}
    void SetDifficulty(int64_t) override {}
    void SetEndlessGate(int64_t, int64_t) override {}
    void SetGauntlet(std::string_view, int64_t) override {}
    void SetLevel(int64_t l) override { level = l; }
    void SetMode(int64_t m) override { mode = m; }
    void SetMultiplayerConn(std::shared_ptr<mp::Conn> c, bool host, int64_t s, uint8_t local) override {
        conn = std::move(c), isHost = host, seed = s, seat = local;
    }
    void SetMultiplayerMatchKind(uint8_t k) override { kind = k; }
    void SetMultiplayerMapMode(const std::string& m) override { mapMode = m; }
};

// One hub with its own input, save, audio and gameplay scene.
struct seat {
    fakeSetter setter;
    matchLevel level;
    typingInput input;
    fakeSave save;
    fakeAudio audio;
    fakeActions actions;
    std::unique_ptr<Scene> hub;
    seat() {
        hub = std::make_unique<Scene>(&setter, &level, &input);
        hub->SetSaveManager(&save);
        hub->SetAudioManager(&audio);
        hub->SetActions(&actions);
    }
    void tick() {
        ASSERT_TRUE(hub->Update());
        input.own.clearEdges();
        actions.pressed.clear();
    }
    void key(int k) {
        input.own.pressed = {k};
        tick();
    }
    void tap(double x, double y) {
        input.own.x = x, input.own.y = y;
        input.own.left = input.own.leftPressed = true;
        tick();
        input.own.left = false, input.own.leftReleased = true;
        tick();
    }
    void act(int a) {
        actions.pressed = {a};
        tick();
    }
    // LOCK SUITE & CONTINUE on the Command Suite screen, where it is drawn.
    void lockSuite() {
        auto l = lobbyTabAccess::layout(*hub);
        auto b = duetSuiteButtonRects(l.cx, l.y1)[2];
        tap(b.X + b.W / 2, b.Y + b.H / 2);
    }
};

class LobbyTab : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        if (IsSkipped()) return;
        lobbyEnv g;
        g.localAddrs = [] { return std::vector<localAddr>{{"127.0.0.1", "lo"}}; };
        g.discoverNet = [] { return loopback({}); };
        guest.hub->SetLobbyEnvironment(g);
        host.hub->SetLobbyEnvironment(g);
        for (seat* s : {&host, &guest}) {
            s->hub->OnEnter();
            lobbyTabAccess::open(*s->hub);
        }
    }
    // Ticks both hubs until pred holds, for at most 20 seconds.
    template <class P>
    bool until(P pred) {
        auto end = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < end) {
            host.tick();
            guest.tick();
            if (pred()) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    // The guest confirms its suite and listens, the host announces to it
    // only and hosts as `startHost` does, and the guest joins the row.
    template <class F>
    bool pairOverLoopback(F startHost) {
        guest.key(drovik::KeyJ);
        guest.lockSuite();
        auto& gl = guest.hub->Lobby();
        if (!gl.st.joining || gl.discoveryPort() == 0) return false;
        lobbyEnv h;
        h.localAddrs = [] { return std::vector<localAddr>{{"127.0.0.1", "lo"}}; };
        uint16_t port = gl.discoveryPort();
        h.announceNet = [port] { return loopback({{*mp::parseIPv4("127.0.0.1"), port}}); };
        host.hub->SetLobbyEnvironment(h);
        startHost();
        auto& hl = host.hub->Lobby();
        if (!hl.st.hosting) return false;
        if (!until([&] { return !gl.hosts().empty(); })) return false;
        auto l = lobbyTabAccess::layout(*guest.hub);
        guest.tap(l.cx, l.y1 + 30);  // the first discovered host
        if (!gl.st.enteringJoinCode) return false;
        std::string code = hl.joinCode();
        guest.input.typed = U"x" + std::u32string(code.begin(), code.end()) + U"7";  // a letter and a seventh digit drop
        guest.tick();
        EXPECT_EQ(gl.st.joinCodeInput, code);
        guest.key(drovik::KeyEnter);
        return true;
    }
    seat host, guest;
};

// A co-op host found on the LAN is listed in an entry as wide as its lines,
// which keep their size and stay inside it, in the small window.
TEST_F(LobbyTab, ADiscoveredCoopHostsEntryHoldsItsLines) {
    guest.key(drovik::KeyJ);
    guest.lockSuite();
    auto& gl = guest.hub->Lobby();
    ASSERT_TRUE(gl.st.joining);
    lobbyEnv h;
    h.localAddrs = [] { return std::vector<localAddr>{{"127.0.0.1", "lo"}}; };
    const uint16_t port = gl.discoveryPort();
    h.announceNet = [port] { return loopback({{*mp::parseIPv4("127.0.0.1"), port}}); };
    host.hub->SetLobbyEnvironment(h);
    host.key(drovik::KeyH);
    host.lockSuite();
    auto l = lobbyTabAccess::layout(*host.hub);
    host.tap(l.cx, l.y1 + 40);  // CAMPAIGN
    ASSERT_TRUE(host.hub->Lobby().st.hosting);
    ASSERT_TRUE(until([&] { return !gl.hosts().empty(); }));
    const std::string name = gl.hosts()[0].HostName;
    ui::LayoutCheck check{ui::LayoutCheck::Eyes};
    layoutCheckFrame(check, 1280, 720, [&](drovik::Image* img) { guest.hub->Draw(img); });
    const auto found = check.Report();
    ASSERT_TRUE(std::ranges::any_of(check.Texts(), [&](const auto& t) { return t.text.starts_with(name); }));
    for (const ui::LayoutFinding& f : found)
        if ((f.Text.starts_with(name) || f.Text.find("127.0.0.1") != std::string::npos) &&
            f.What != ui::LayoutFinding::Small)  // how large it stands is the readable floor's
            ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" " << f.Other;
}

TEST_F(LobbyTab, TwoHubsCompleteTheVersusHandShakeOverLoopback) {
    ASSERT_TRUE(pairOverLoopback([&] {
        host.key(drovik::KeyV);
        ASSERT_TRUE(host.hub->Lobby().st.reviewingVersus);
        auto l = lobbyTabAccess::layout(*host.hub);
        host.tap(l.cx - 150, l.y1 + 270);  // HOST LAN MATCH
    }));
    ASSERT_TRUE(until([&] { return host.level.mode == 16 && guest.level.mode == 16; }))
        << host.hub->Lobby().st.status << " / " << guest.hub->Lobby().st.status;
    EXPECT_EQ(host.level.seed, guest.level.seed);
    EXPECT_EQ(guest.level.level, 200);
    EXPECT_EQ(guest.level.mapMode, "versus");
    EXPECT_EQ(guest.level.seat, 1);
    EXPECT_TRUE(host.level.isHost);
    EXPECT_EQ(host.setter.requests.back(), game::SceneGameplay);
    EXPECT_EQ(guest.setter.requests.back(), game::SceneGameplay);
    // Leaving the hub does not close the link the gameplay scene now holds.
    host.hub->OnExit();
    guest.hub->OnExit();
    EXPECT_TRUE(host.level.conn->Connected());
    host.level.conn->Close();
    guest.level.conn->Close();
}

// Each side's snapshot is its own save's suite: the host's OVERTURE and the
// guest's ADAGIO make a pair, and both start operation 1 in mode 7.
TEST_F(LobbyTab, TwoHubsStartDuetWithTheirOwnCommandSuites) {
    ASSERT_TRUE(pairOverLoopback([&] {
        host.key(drovik::KeyH);
        host.lockSuite();
        auto& st = host.hub->Lobby().st;
        ASSERT_TRUE(st.selectingDuetActivity) << st.status;
        auto l = lobbyTabAccess::layout(*host.hub);
        host.tap(l.cx, l.y1 + 40);  // CAMPAIGN
        EXPECT_NE(st.selectedMapName.find(" · HOST "), std::string::npos) << st.selectedMapName;
    }));
    ASSERT_TRUE(until([&] { return host.level.mode == 7 && guest.level.mode == 7; }))
        << host.hub->Lobby().st.status << " / " << guest.hub->Lobby().st.status;
    EXPECT_EQ(host.level.seed, guest.level.seed);
    EXPECT_EQ(guest.level.level, 1);
    EXPECT_EQ(guest.level.mapMode, "campaign");
    host.level.conn->Close();
    guest.level.conn->Close();
}

// The lobby looks at its links only from the MULTIPLAYER tab: a guest's hello
// waits in the host's queue while another page is shown, and the match starts
// once the tab is back.
TEST_F(LobbyTab, AHostedLobbyStartsNoMatchOffItsTab) {
    ASSERT_TRUE(pairOverLoopback([&] {
        host.key(drovik::KeyH);
        host.lockSuite();
        auto l = lobbyTabAccess::layout(*host.hub);
        host.tap(l.cx, l.y1 + 40);  // CAMPAIGN
    }));
    auto& hl = host.hub->Lobby();
    lobbyTabAccess::openCredits(*host.hub);
    ASSERT_TRUE(until([&] { return hl.st.mpServer && hl.st.mpServer->Recv().Size() > 0; }))
        << guest.hub->Lobby().st.status;
    for (int i = 0; i < 5; ++i) host.tick();
    EXPECT_EQ(host.level.mode, -1);
    EXPECT_FALSE(hl.st.connected);
    EXPECT_EQ(hl.st.mpServer->Recv().Size(), 1u) << "the hello waits";
    lobbyTabAccess::open(*host.hub);
    ASSERT_TRUE(until([&] { return host.level.mode == 7 && guest.level.mode == 7; }))
        << hl.st.status << " / " << guest.hub->Lobby().st.status;
    host.level.conn->Close();
    guest.level.conn->Close();
}

TEST_F(LobbyTab, AddressEntryTakesOnlyDigitsDotsAndColons) {
    guest.key(drovik::KeyJ);
    guest.lockSuite();
    auto& gl = guest.hub->Lobby();
    auto l = lobbyTabAccess::layout(*guest.hub);
    guest.tap(l.cx, l.y1 + 38 + 20);  // ENTER IP MANUALLY under an empty list
    ASSERT_TRUE(gl.st.inputFocus);
    guest.input.typed = U"hello";
    guest.tick();
    EXPECT_EQ(gl.st.addrInput, "");
    EXPECT_EQ(gl.st.status, "Enter host address (IP:port)") << "dropped letters say nothing";
    guest.input.typed = U"10.a0.0.1:b4";
    guest.tick();
    EXPECT_EQ(gl.st.addrInput, "10.0.0.1:4");
    // The keys that switch the hub's tabs type into the focused field instead.
    const Tab lobbyTab = lobbyTabAccess::tab(*guest.hub);
    for (const auto& [typed, action] : {std::pair{U".", ActionSubtabNext}, std::pair{U",", ActionSubtabPrev}}) {
        guest.input.typed = typed;
        guest.act(action);
        EXPECT_EQ(lobbyTabAccess::tab(*guest.hub), lobbyTab);
        EXPECT_TRUE(gl.st.inputFocus);
    }
    guest.input.own.pressed = {drovik::KeyD};
    guest.tick();
    EXPECT_EQ(lobbyTabAccess::tab(*guest.hub), lobbyTab) << "nor does the DAILY shortcut";
    EXPECT_EQ(gl.st.addrInput, "10.0.0.1:4.");
    guest.key(drovik::KeyBackspace);
    guest.key(drovik::KeyBackspace);
    EXPECT_EQ(gl.st.addrInput, "10.0.0.1:");
    guest.tap(l.kx + 66 * 1 + 5, l.ky + 50 * 3 + 5);  // keypad "0"
    EXPECT_EQ(gl.st.addrInput, "10.0.0.1:0");
    guest.tap(l.kx + 5, l.ky + 5);  // keypad "1"
    EXPECT_EQ(gl.st.addrInput, "10.0.0.1:01");
    guest.key(drovik::KeyEnter);
    EXPECT_TRUE(gl.st.enteringJoinCode);
    EXPECT_EQ(gl.st.joinAddr, "10.0.0.1:01");
    guest.tap(l.kx + 5, l.ky + 250 + 5);  // keypad CANCEL
    EXPECT_FALSE(gl.st.joining || gl.st.inputFocus);
    guest.key(drovik::KeyJ);  // a fresh listener
    guest.lockSuite();
    EXPECT_NE(gl.discoveryPort(), 0);
}

// The keypad's CANCEL leaves the join flow and closes its listener; the
// lobby's other choices stay as they were.
TEST_F(LobbyTab, KeypadCancelLeavesOnlyTheJoinFlow) {
    auto& gl = guest.hub->Lobby();
    gl.st.selectedVersusBot = 2, gl.st.versusTrainingFocus = 1, gl.st.hostBindIP = "10.0.0.5";
    gl.st.selectedMatchKind = 1;
    guest.key(drovik::KeyJ);
    guest.lockSuite();
    ASSERT_NE(gl.discoveryPort(), 0);
    auto l = lobbyTabAccess::layout(*guest.hub);
    guest.tap(l.cx, l.y1 + 38 + 20);  // ENTER IP MANUALLY under an empty list
    ASSERT_TRUE(gl.st.inputFocus);
    guest.tap(l.kx + 5, l.ky + 5);  // keypad "1"
    ASSERT_EQ(gl.st.addrInput, "1");
    guest.tap(l.kx + 5, l.ky + 250 + 5);  // keypad CANCEL
    EXPECT_FALSE(gl.st.joining || gl.st.inputFocus || gl.st.enteringJoinCode);
    EXPECT_TRUE(gl.st.addrInput.empty() && gl.st.joinAddr.empty() && gl.st.status.empty());
    EXPECT_EQ(gl.discoveryPort(), 0) << "the listener is closed";
    EXPECT_EQ(gl.st.selectedVersusBot, 2);
    EXPECT_EQ(gl.st.versusTrainingFocus, 1);
    EXPECT_EQ(gl.st.hostBindIP, "10.0.0.5");
    EXPECT_EQ(gl.st.selectedMatchKind, 1);
}

TEST_F(LobbyTab, SuiteScreenSelectsCyclesAndContinuesToTheActivities) {
    auto& st = host.hub->Lobby().st;
    auto l = lobbyTabAccess::layout(*host.hub);
    host.key(drovik::KeyH);
    ASSERT_TRUE(st.selectingDuetSuite);
    EXPECT_EQ(st.duetSuiteSeat, 0);
    EXPECT_EQ(st.localDuetSuite, "overture");
    EXPECT_EQ(st.status, "Choose a Command Suite and review its co-op kit");
    host.tap(l.cx, l.y1 + 83 + 30);  // the ADAGIO card
    EXPECT_EQ(st.localDuetSuite, "adagio");
    EXPECT_EQ(st.status, "Selected adagio Command Suite");
    host.tap(l.cx - 150, l.y1 + 190);  // CYCLE EQUIPPED TOWERS
    EXPECT_EQ(st.duetTowerCycle[1], 1);
    EXPECT_EQ(st.status.rfind("Equipped towers · ", 0), 0u) << st.status;
    host.tap(l.cx + 150, l.y1 + 190);  // CYCLE EQUIPPED ARIA
    EXPECT_EQ(st.duetARIACycle[1], 1);
    EXPECT_EQ(st.status.rfind("Equipped ARIA · ", 0), 0u) << st.status;
    host.lockSuite();
    ASSERT_FALSE(st.selectingDuetSuite);
    ASSERT_TRUE(st.selectingDuetActivity) << st.status;
    EXPECT_EQ(st.status, "Choose a RAZU VOZEDAVE activity");
    host.act(ActionNavLeft);
    EXPECT_EQ(st.selectedDuetDifficulty, 1);
    host.act(ActionNavLeft);
    EXPECT_EQ(st.selectedDuetDifficulty, 4);
    host.tap(l.cx - 355 + 180 * 2 + 10, l.y1 + 304 + 10);  // HARD
    EXPECT_EQ(st.selectedDuetDifficulty, 3);
    EXPECT_EQ(st.status, "DUET difficulty · HARD");
    host.tap(l.cx, l.y1 + 92 + 40);  // the board: no save offers clears
    EXPECT_TRUE(st.selectingDuetActivity);
    EXPECT_EQ(st.status, "UNLOCKS AFTER YOUR FIRST CLEAR");
    host.act(ActionCancel);
    EXPECT_FALSE(st.selectingDuetActivity);
    EXPECT_TRUE(st.status.empty());
    // The suite survives the way back; the guest's seat keeps it too.
    guest.hub->Lobby().st.localDuetSuite = "staccato";
    guest.key(drovik::KeyJ);
    EXPECT_EQ(guest.hub->Lobby().st.localDuetSuite, "adagio");
    EXPECT_EQ(guest.hub->Lobby().st.duetSuiteSeat, 1);
}

// A save with one cleared operation: both edge zones of the board keep it.
struct clearedSave final : fakeSave, coopCampaignProgressSource {
    int64_t op = 0;
    int64_t GetCoopStoryFrontier() override { return op + 1; }
    bool IsCoopOperationCleared(int64_t o) override { return o == op; }
};

TEST_F(LobbyTab, OperationsBoardStepsAndHostsTheClearedOperation) {
    clearedSave save;
    save.op = fullyAuthoredCoopOperations().front();
    host.hub->SetSaveManager(&save);
    auto& st = host.hub->Lobby().st;
    auto l = lobbyTabAccess::layout(*host.hub);
    host.key(drovik::KeyH);
    host.lockSuite();
    ASSERT_TRUE(st.selectingDuetActivity);
    for (double x : {l.cx - 380 + 20, l.cx + 380 - 20}) {
        host.tap(x, l.y1 + 92 + 40);
        EXPECT_EQ(st.selectedReplayOp, save.op);
        EXPECT_EQ(st.status, duetOperationLabel("Replay selected", save.op));
    }
    host.tap(l.cx, l.y1 + 92 + 40);
    ASSERT_TRUE(st.hosting) << st.status;
    EXPECT_EQ(st.selectedLevelID, save.op);
    EXPECT_EQ(st.selectedDuetActivity, 1);
    host.hub->Lobby().cancelMultiplayer();
    host.hub->SetSaveManager(&host.save);
}

// The gameplay scene as it takes a bot match, or refuses it.
struct botLevel final : LevelSetter, multiplayerMatchSetter, versusBotMatchSetter {
    std::vector<std::string> calls;
    std::optional<Error> refuse;
    int64_t seed = 0, level = 0, mode = -1;
    uint8_t difficulty = 0;
    void SetChallenge(std::string_view) override {}
    void SetDifficulty(int64_t) override {}
    void SetEndlessGate(int64_t, int64_t) override {}
    void SetGauntlet(std::string_view, int64_t) override {}
    void SetLevel(int64_t l) override { level = l; }
    void SetMode(int64_t m) override { mode = m, calls.push_back("mode"); }
    void SetMultiplayerConn(std::shared_ptr<mp::Conn> c, bool host, int64_t s, uint8_t local) override {
        calls.push_back(Sprintf("conn %v %v %d", c == nullptr, host, local));
        seed = s;
    }
    void SetMultiplayerMatchKind(uint8_t k) override { calls.push_back(Sprintf("kind %d", k)); }
    void SetMultiplayerMapMode(const std::string& m) override { calls.push_back("map " + m); }
    Result<void> SetVersusBotMatch(uint8_t d, int64_t s) override {
        calls.push_back(Sprintf("bot %d", d));
        difficulty = d;
        if (s != seed) return Fail(Error("seed differs"));
        if (refuse) return Fail(*refuse);
        return Ok();
    }
    // The link's join as the hub polls it, one answer a poll; then joined.
    std::vector<std::optional<Result<void>>> joins;
    std::optional<Result<void>> VersusBotLinkResult() override {
        if (joins.empty()) return Result<void>(Ok());
        auto r = joins.front();
        joins.erase(joins.begin());
        return r;
    }
};

TEST_F(LobbyTab, BotTrainingNavigatesAndHandsTheMatchToTheGameplayScene) {
    botLevel bot;
    fakeSetter setter;
    Scene hub(&setter, &bot, &host.input);
    hub.SetSaveManager(&host.save);
    hub.SetAudioManager(&host.audio);
    hub.SetActions(&host.actions);
    // The seed is the clock mixed with the difficulty.
    lobbyEnv env;
    int64_t now = 0x5a5a5a5a5a5aLL;
    env.nowNanos = [&] { return now; };
    hub.SetLobbyEnvironment(env);
    hub.OnEnter();
    lobbyTabAccess::open(hub);
    auto tick = [&] {
        ASSERT_TRUE(hub.Update());
        host.input.own.clearEdges();
        host.actions.pressed.clear();
    };
    auto act = [&](int a) {
        host.actions.pressed = {a};
        tick();
    };
    auto& st = hub.Lobby().st;
    EXPECT_FALSE(hub.stageSelectModalFocusOpen());
    host.input.own.pressed = {drovik::KeyV};
    tick();
    ASSERT_TRUE(st.reviewingVersus);
    EXPECT_TRUE(hub.stageSelectModalFocusOpen()) << "the review holds the hub's focus";
    act(ActionNavRight);  // TRAIN AGAINST BOT
    EXPECT_EQ(st.versusReviewFocus, 1);
    act(ActionConfirm);
    ASSERT_TRUE(st.selectingVersusTraining);
    EXPECT_TRUE(hub.stageSelectModalFocusOpen()) << "so does the bot choice";
    EXPECT_EQ(st.selectedVersusBot, 2);  // 0 reads as MEDIUM
    EXPECT_EQ(st.versusTrainingFocus, 1);
    struct step {
        int action, focus, bot;
    };
    for (auto [a, focus, d] : std::vector<step>{{ActionNavLeft, 0, 1},
                                                {ActionNavLeft, 4, 5},
                                                {ActionNavRight, 0, 1},
                                                {ActionNavRight, 1, 2},
                                                {ActionNavRight, 2, 3},
                                                {ActionNavDown, 5, 3},
                                                {ActionNavRight, 6, 3},
                                                {ActionNavUp, 2, 3},
                                                {ActionNavDown, 5, 3}}) {
        act(a);
        EXPECT_EQ(st.versusTrainingFocus, focus) << a;
        EXPECT_EQ(st.selectedVersusBot, d) << a;
    }
    bot.refuse = Error("no arena");
    act(ActionConfirm);
    EXPECT_TRUE(st.selectingVersusTraining);
    EXPECT_EQ(st.status, "Versus training is unavailable: no arena");
    EXPECT_TRUE(setter.requests.empty());
    bot.refuse.reset();
    bot.calls.clear();
    act(ActionConfirm);
    EXPECT_EQ(bot.seed, (203 * 1000007) ^ now);
    EXPECT_EQ(bot.calls, (std::vector<std::string>{"conn true true 0", "bot 3", "kind 1", "map versus", "mode"}));
    EXPECT_EQ(bot.level, 200);
    EXPECT_EQ(bot.mode, 16);
    EXPECT_FALSE(st.selectingVersusTraining || st.reviewingVersus);
    EXPECT_EQ(st.selectedLevelID, 200);
    ASSERT_FALSE(setter.requests.empty());
    EXPECT_EQ(setter.requests.back(), game::SceneGameplay);
}

// With a training scene, START hands it the match and switches to it; the
// gameplay scene, kept for LAN matches, is not touched.
TEST_F(LobbyTab, BotTrainingPlaysInTheTrainingScene) {
    struct trainerRig : versusBotMatchSetter {
        std::vector<std::pair<int, int64_t>> asked;
        Result<void> SetVersusBotMatch(uint8_t d, int64_t s) override {
            asked.push_back({d, s});
            return Ok();
        }
    } trainer;
    botLevel bot;
    fakeSetter setter;
    Scene hub(&setter, &bot, &host.input);
    hub.SetSaveManager(&host.save);
    hub.SetAudioManager(&host.audio);
    hub.SetActions(&host.actions);
    hub.SetVersusTraining(&trainer, 11);
    hub.OnEnter();
    lobbyTabAccess::open(hub);
    auto tick = [&] {
        ASSERT_TRUE(hub.Update());
        host.input.own.clearEdges();
        host.actions.pressed.clear();
    };
    auto act = [&](int a) {
        host.actions.pressed = {a};
        tick();
    };
    host.input.own.pressed = {drovik::KeyV};
    tick();
    act(ActionNavRight);
    act(ActionConfirm);
    act(ActionNavDown);  // START
    act(ActionConfirm);
    ASSERT_EQ(trainer.asked.size(), 1u);
    EXPECT_EQ(trainer.asked[0].first, 2);
    EXPECT_NE(trainer.asked[0].second, 0);
    EXPECT_TRUE(bot.calls.empty());
    ASSERT_FALSE(setter.requests.empty());
    EXPECT_EQ(setter.requests.back(), 11);
    const auto& st = hub.Lobby().st;
    EXPECT_FALSE(st.selectingVersusTraining || st.reviewingVersus);
    // The lobby's record names the match as the gameplay path does.
    EXPECT_EQ(st.selectedMatchKind, 1);
    EXPECT_EQ(st.selectedLevelID, 200);
    EXPECT_EQ(st.selectedMapMode, "versus");
}

// The bot's link joins off the game loop: the match starts once it has
// joined, and a join that fails is told as a failed set-up is.
TEST_F(LobbyTab, BotTrainingStartsOnceTheLinkJoinsAndSaysWhenItCannot) {
    botLevel bot;
    fakeSetter setter;
    Scene hub(&setter, &bot, &host.input);
    hub.SetSaveManager(&host.save);
    hub.SetAudioManager(&host.audio);
    hub.SetActions(&host.actions);
    hub.OnEnter();
    lobbyTabAccess::open(hub);
    auto act = [&](std::set<int> a) {
        host.actions.pressed = std::move(a);
        ASSERT_TRUE(hub.Update());
        host.input.own.clearEdges();
        host.actions.pressed.clear();
    };
    auto& st = hub.Lobby().st;
    host.input.own.pressed = {drovik::KeyV};
    act({});
    act({ActionNavRight});
    act({ActionConfirm});  // TRAIN AGAINST BOT
    ASSERT_TRUE(st.selectingVersusTraining);
    act({ActionNavDown});  // START TRAINING
    ASSERT_EQ(st.versusTrainingFocus, 5);

    const std::optional<Result<void>> joining;
    bot.joins = {joining, joining, Result<void>(Fail(Error("handshake timed out")))};
    act({ActionConfirm});
    EXPECT_TRUE(st.selectingVersusTraining) << "still joining";
    act({ActionNavLeft});  // the screen takes nothing meanwhile
    EXPECT_EQ(st.versusTrainingFocus, 5);
    act({});
    EXPECT_TRUE(st.selectingVersusTraining);
    EXPECT_EQ(st.status, "Versus training is unavailable: handshake timed out");
    EXPECT_TRUE(setter.requests.empty());

    bot.joins = {joining};
    act({ActionConfirm});
    EXPECT_TRUE(setter.requests.empty());
    act({});
    EXPECT_FALSE(st.selectingVersusTraining);
    EXPECT_EQ(bot.level, 200);
    EXPECT_EQ(bot.mode, 16);
    ASSERT_FALSE(setter.requests.empty());
    EXPECT_EQ(setter.requests.back(), game::SceneGameplay);
}

TEST_F(LobbyTab, TrainingWithoutABotMatchSaysSoAndStays) {
    auto& st = host.hub->Lobby().st;
    auto l = lobbyTabAccess::layout(*host.hub);
    host.key(drovik::KeyV);
    host.tap(l.cx + 150, l.y1 + 270);  // TRAIN AGAINST BOT
    ASSERT_TRUE(st.selectingVersusTraining);
    host.act(ActionTabNext);  // modal: the tab stays
    host.key(drovik::KeyD);
    EXPECT_EQ(lobbyTabAccess::tab(*host.hub), TabMultiplayer);
    auto a = versusTrainingActionRects(l.cx, l.y1, l.W, double(game::Layout().MinTouchSize));
    host.tap(a[0].X + 10, a[0].Y + 10);  // START TRAINING
    EXPECT_TRUE(st.selectingVersusTraining);
    EXPECT_EQ(st.status, "Versus training is unavailable in this build");
    host.act(ActionCancel);
    EXPECT_TRUE(st.reviewingVersus);
    EXPECT_EQ(st.versusReviewFocus, 1);
    host.act(ActionCancel);
    EXPECT_FALSE(st.reviewingVersus);
}

class LobbyPicture : public LobbyTab {
public:
    void expectPicture(seat& s, const char* name) {
        auto scene = drovik::NewImage(1920, 1080), layer = drovik::NewImage(1920, 1080),
             finalImg = drovik::NewImage(1920, 1080);
        ui::PrepareCrispUIResources(layer.get());
        pointer.in = &s.input.own;
        s.input.own.x = s.input.own.y = -100;
        ASSERT_TRUE(drovik::testgl::frame([&] {
            s.hub->settleForPicture();
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(),
                                             {0x0808, 0x0c0c, 0x1414, 0xffff}, [&] { s.hub->Draw(scene.get()); });
        }));
        rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, drovik::testgl::pixels(finalImg.get()), 1920, 1080,
                                            {rendertesting::golden::Count::Channels, 200});
    }
};

TEST_F(LobbyPicture, Landing) { expectPicture(host, "lobby_landing"); }

TEST_F(LobbyPicture, JoinCodeEntryWithItsKeypad) {
    guest.key(drovik::KeyJ);
    guest.lockSuite();
    auto& gl = guest.hub->Lobby();
    gl.openAddressEntry();
    gl.st.addrInput = "192.168.1.20:41234";
    gl.submitJoinInput();
    gl.st.joinCodeInput = "4821";
    expectPicture(guest, "lobby_join_code");
    // At 150 % the field and the keypad grow with their labels, CONNECT whole in its key.
    ui::SetUIScalePercent(150);
    expectPicture(guest, "lobby_join_code_150");
    ui::SetUIScalePercent(100);
}

TEST_F(LobbyPicture, CommandSuiteScreen) {
    host.key(drovik::KeyH);
    auto l = lobbyTabAccess::layout(*host.hub);
    host.tap(l.cx - 150, l.y1 + 190);  // the towers cycled once
    expectPicture(host, "lobby_duet_suite");
    // At 150 % the title sits under the subtitle and each card's identity line after its name.
    ui::SetUIScalePercent(150);
    expectPicture(host, "lobby_duet_suite_150");
    ui::SetUIScalePercent(100);
}

TEST_F(LobbyPicture, ActivityScreen) {
    host.key(drovik::KeyH);
    host.lockSuite();
    ASSERT_TRUE(host.hub->Lobby().st.selectingDuetActivity);
    expectPicture(host, "lobby_duet_activity");
    // At 150 % the cards grow so that each line keeps clear of the next.
    ui::SetUIScalePercent(150);
    expectPicture(host, "lobby_duet_activity_150");
    ui::SetUIScalePercent(100);
}

// The suite and activity screens' titles stay clear of the lobby's subtitle
// and of the cards under them, and a suite card's name of its identity line,
// at either text scale and window size.
TEST_F(LobbyTab, DuetScreenTitlesKeepClearOfTheSubtitle) {
    host.key(drovik::KeyH);
    ASSERT_TRUE(host.hub->Lobby().st.selectingDuetSuite);
    for (bool activity : {false, true}) {
        if (activity) host.lockSuite();
        ASSERT_EQ(host.hub->Lobby().st.selectingDuetActivity, activity);
        for (int percent : {100, 150}) {
            ui::SetUIScalePercent(percent);
            for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}, {2560, 1440}})
                for (const auto& f : layoutFindings(w, h, host.hub.get()))
                    if (f.find("COMMAND SUITE") != std::string::npos || f.find("CHOOSE ACTIVITY") != std::string::npos ||
                        f.find("RAZU VOZEDAVE") != std::string::npos || f.find(" Command Suite\"") != std::string::npos)
                        ADD_FAILURE() << (activity ? "activity" : "suite") << " at " << percent << " % in " << w << "x" << h
                                  << ": " << f;
        }
        ui::SetUIScalePercent(100);
    }
}

// Above 100 % the suite screen's buttons grow with their labels: each label
// keeps the room about it it has at 100 %, grown as it grows, and a tap at
// a grown button's outer end acts.
TEST_F(LobbyTab, SuiteButtonsKeepTheirLabelsMarginAsTheyGrow) {
    host.key(drovik::KeyH);
    auto& st = host.hub->Lobby().st;
    ASSERT_TRUE(st.selectingDuetSuite);
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    constexpr std::string_view labels[] = {"CYCLE EQUIPPED TOWERS", "CYCLE EQUIPPED ARIA", "LOCK SUITE & CONTINUE"};
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
        double margin[2][std::size(labels)] = {}, height[2][std::size(labels)] = {};
        for (int k = 0; k < 2; ++k) {
            ui::SetUIScalePercent(k == 0 ? 100 : 150);
            ui::LayoutCheck check;
            std::array<game::UIRect, 4> b{};
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) {
                const auto l = lobbyTabAccess::layout(*host.hub);
                b = duetSuiteButtonRects(l.cx, l.y1);
                host.hub->Draw(img);
            });
            for (const auto& t : check.Texts())
                for (size_t i = 0; i < std::size(labels); ++i)
                    if (t.text == labels[i]) {
                        margin[k][i] = std::min(t.box.X - b[i].X, b[i].X + b[i].W - (t.box.X + t.box.W));
                        height[k][i] = t.box.H;
                        EXPECT_GE(t.box.Y, b[i].Y) << w << " " << labels[i];
                        EXPECT_LE(t.box.Y + t.box.H, b[i].Y + b[i].H) << w << " " << labels[i];
                    }
            if (k == 1 && w == 1920) {
                const int before = st.duetTowerCycle[0];
                host.tap(int(b[0].X + 3), int(b[0].Y + b[0].H / 2));
                EXPECT_EQ(st.duetTowerCycle[0], before + 1) << "the grown towers button's left end";
                EXPECT_LT(b[0].X + b[0].W, b[1].X) << "the pair keep their gap";
            }
        }
        for (size_t i = 0; i < std::size(labels); ++i) {
            ASSERT_GT(height[0][i], 0) << w << " " << labels[i];
            EXPECT_GE(height[1][i], 1.5 * height[0][i] - 0.5) << w << " " << labels[i] << ": fitted smaller";
            EXPECT_GE(margin[1][i], margin[0][i] * height[1][i] / height[0][i] - 2) << w << " " << labels[i];
        }
    }
}

// The activity cards' title, description and availability lines keep a
// gap between them at either text scale and window size, the cards growing
// with the text; the difficulty row and BACK move down with them and a tap
// on BACK lands where it is drawn.
TEST_F(LobbyTab, ActivityCardLinesKeepApartAndTheirScreenFollows) {
    host.key(drovik::KeyH);
    host.lockSuite();
    auto& st = host.hub->Lobby().st;
    ASSERT_TRUE(st.selectingDuetActivity);
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    for (int percent : {100, 150}) {
        ui::SetUIScalePercent(percent);
        for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}, {2560, 1440}}) {
            ui::LayoutCheck check;
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) { host.hub->Draw(img); });
            auto box = [&](std::string_view text) {
                for (const auto& t : check.Texts())
                    if (t.text == text) return t.box;
                ADD_FAILURE() << "\"" << text << "\" not drawn at " << percent << " % in " << w << "x" << h;
                return ui::LayoutRect{};
            };
            const ui::LayoutRect title = box("CAMPAIGN"), desc = box("Continue the two-player story together."),
                                 second = box("OPERATIONS BOARD"), back = box("BACK");
            // The availability label is the line drawn after the description.
            ui::LayoutRect label;
            const auto texts = check.Texts();
            for (size_t i = 0; i + 1 < texts.size(); ++i)
                if (texts[i].text == "Continue the two-player story together.") label = texts[i + 1].box;
            EXPECT_LT(title.Y + title.H, desc.Y) << percent << " % in " << w << "x" << h;
            EXPECT_LT(desc.Y + desc.H, label.Y) << percent << " % in " << w << "x" << h;
            EXPECT_LT(label.Y + label.H, second.Y) << percent << " % in " << w << "x" << h;
            if (percent == 150 && w == 1920) {
                host.tap(back.X + back.W / 2, back.Y + back.H / 2);
                EXPECT_FALSE(st.selectingDuetActivity) << "BACK where it is drawn";
                host.key(drovik::KeyH);
                host.lockSuite();
                ASSERT_TRUE(st.selectingDuetActivity);
            }
        }
    }
}

// The screen's corner puts a toast over the lobby's header on its pages:
// toasts go down from under the subtitle, inside the panel.
TEST_F(LobbyTab, ToastsKeepClearOfTheLobbyHeader) {
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    // The landing, then the suite screen that JOIN opens.
    for (int page : {0, 1}) {
        if (page == 1) host.key(drovik::KeyJ);
        for (int percent : {100, 150}) {
            ui::SetUIScalePercent(percent);
            ui::LayoutCheck check;
            layoutCheckFrame(check, 1280, 720, [&](drovik::Image* img) { host.hub->Draw(img); });
            double header = 0;
            for (const auto& t : check.Texts())
                if (t.text == "MULTIPLAYER" || t.text.starts_with("RAZU VOZEDAVE CO-OP"))
                    header = std::max(header, t.box.Y + t.box.H);
            ASSERT_GT(header, 0);
            const ui::ToastAnchor room = host.hub->ToastRoom();
            const auto l = lobbyTabAccess::layout(*host.hub);
            EXPECT_GT(room.Right, 0) << "page " << page << " at " << percent << " %";
            EXPECT_LE(room.Right, l.cx + l.W / 2) << "page " << page << " at " << percent << " %";
            EXPECT_GT(room.Top, header) << "page " << page << " at " << percent << " %";
        }
    }
}

// The review's Core Set names, one long row at 100 %, take two rows at
// 150 % so they draw larger than at 100 %, above the buttons, which a tap
// still finds where they are drawn.
TEST_F(LobbyTab, VersusReviewCoreSetGrowsWithTheTextScale) {
    host.key(drovik::KeyV);
    auto& st = host.hub->Lobby().st;
    ASSERT_TRUE(st.reviewingVersus);
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    const std::string roster = versusRosterLabel(), head = roster.substr(0, 8), tail = roster.substr(roster.size() - 8);
    double tallest100 = 0;
    // The rules' lines above keep their 100 % fit and grow with the scale too.
    const std::array<std::string, 3> lines = {versusReadinessLabel(), "450 CURRENCY  ·  20 CORE  ·  20s BUILD  ·  8s INTERMISSIONS",
                                              "CORE SET"};
    std::array<double, 3> line100{};
    // At 1280 by 720 the readable least size takes the names to two rows at 100 % as well.
    for (auto [w, h] : {std::pair{1920, 1080}, {1280, 720}})
    for (int percent : {100, 150}) {
        ui::SetUIScalePercent(percent);
        ui::LayoutCheck check;
        layoutCheckFrame(check, w, h, [&](drovik::Image* img) { host.hub->Draw(img); });
        double low = 1e9, bottom = 0, host_y = 0;
        ui::LayoutRect training{};
        for (const auto& t : check.Texts()) {
            const bool name = t.text.starts_with(head) || t.text.ends_with(tail);
            if (name) {
                low = std::min(low, t.box.H), bottom = std::max(bottom, t.box.Y + t.box.H);
                // At the readable least size one row of every name would pass the window's edge.
                EXPECT_LE(t.box.X + t.box.W, 1920) << percent << " % in " << w << "x" << h;
            }
            for (size_t i = 0; i < lines.size(); ++i) {
                if (t.text != lines[i]) continue;
                if (percent == 100) line100[i] = t.box.H;
                else {
                    EXPECT_GT(t.box.H, 1.3 * line100[i]) << lines[i] << " in " << w << "x" << h;
                }
            }
            if (t.text == "HOST LAN MATCH") host_y = t.box.Y;
            if (t.text == "TRAIN AGAINST BOT") training = t.box;
        }
        ASSERT_LT(low, 1e9) << "no Core Set row at " << percent << " %";
        if (percent == 100) {
            tallest100 = low;
        } else if (w == 1920) {
            EXPECT_GT(low, 1.3 * tallest100) << "a Core Set row as small as at 100 %";
        }
        EXPECT_LT(bottom, host_y) << percent << " % in " << w << "x" << h;
        // The lines fill the top right: toasts go down from under the buttons.
        EXPECT_GT(host.hub->ToastRoom().Top, training.Y + training.H) << percent << " % in " << w << "x" << h;
        if (percent == 150 && w == 1280) {
            host.tap(training.X + training.W / 2, training.Y + training.H / 2);
            EXPECT_TRUE(st.selectingVersusTraining) << "TRAIN AGAINST BOT where it is drawn";
        }
    }
}

// Above 100 % every line of the review draws at its size, as wide as the
// panel and as tall as the line needs: none is fitted smaller than its style,
// runs into another or leaves the panel, at any window size.
TEST_F(LobbyTab, VersusReviewLinesKeepTheirSizeAboveTheReferenceScale) {
    host.key(drovik::KeyV);
    ASSERT_TRUE(host.hub->Lobby().st.reviewingVersus);
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    ui::SetUIScalePercent(150);
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}, {2560, 1440}}) {
        ui::LayoutCheck check{ui::LayoutCheck::Player};
        layoutCheckFrame(check, w, h, [&](drovik::Image* img) { host.hub->Draw(img); });
        for (const auto& f : check.Report())
            ADD_FAILURE() << w << "x" << h << ": " << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" "
                          << f.Other;
    }
}

// Above 100 % the review's buttons widen and deepen with their labels: each
// label keeps at least its 100 % margins inside its button, and BACK stays
// clear under the two, at the small and the reference window.
TEST_F(LobbyTab, VersusReviewButtonsKeepTheirLabelsMarginsAboveTheReferenceScale) {
    host.key(drovik::KeyV);
    ASSERT_TRUE(host.hub->Lobby().st.reviewingVersus);
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    const std::string_view labels[] = {"HOST LAN MATCH", "TRAIN AGAINST BOT", "BACK"};
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
        // Per label: its left and right margins and its gap above and below, within its button.
        auto margins = [&](int percent) {
            ui::SetUIScalePercent(percent);
            ui::LayoutCheck check;
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) { host.hub->Draw(img); });
            std::vector<std::array<double, 4>> m;
            for (std::string_view label : labels) {
                std::array<double, 4> got{-1, -1, -1, -1};
                double x = -1;
                for (const auto& t : check.Texts()) {
                    // The sidebar has a BACK of its own, left of the review's.
                    if (t.text != label || t.ground.W <= 0 || t.box.X < x) continue;
                    x = t.box.X;
                    got = {t.box.X - t.ground.X, t.ground.X + t.ground.W - (t.box.X + t.box.W), t.box.Y - t.ground.Y,
                           t.ground.Y + t.ground.H - (t.box.Y + t.box.H)};
                }
                m.push_back(got);
            }
            return m;
        };
        const auto at100 = margins(100), at150 = margins(150);
        for (size_t i = 0; i < std::size(labels); ++i)
            for (size_t k = 0; k < 4; ++k) {
                EXPECT_GE(at100[i][k], 0) << labels[i] << " not on its button at 100 % in " << w << "x" << h;
                EXPECT_GE(at150[i][k], at100[i][k] - 0.5)
                    << labels[i] << " side " << k << " in " << w << "x" << h << ": " << at150[i][k] << " against "
                    << at100[i][k];
            }
    }
}

// So do the training screen's: its title, its line under it, the chosen bot's
// name and its description draw at their size above 100 % (none fitted
// smaller, none into another), taller than at 100 %, the cards and buttons
// moving down for them; a tap finds START TRAINING where it is drawn.
TEST_F(LobbyTab, BotTrainingLinesGrowAboveTheReferenceScale) {
    host.key(drovik::KeyV);
    host.act(ActionNavRight);
    host.act(ActionConfirm);
    auto& st = host.hub->Lobby().st;
    ASSERT_TRUE(st.selectingVersusTraining);
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    const std::array<std::string, 4> lines = {"MIRROR WARDE // TRAINING", "CHOOSE AN OPPONENT  ·  ISOLATED ARENAS  ·  NO LAN REQUIRED",
                                              "MEDIUM BOT", versusBotTrainingDescription(2)};
    // The tap last: the status it leaves is drawn under the buttons.
    for (auto [w, h] : {std::pair{1920, 1080}, {2560, 1440}, {1280, 720}}) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        std::array<double, 4> at100{};
        for (int percent : {100, 150}) {
            ui::SetUIScalePercent(percent);
            ui::LayoutCheck check{ui::LayoutCheck::Player};
            layoutCheckFrame(check, w, h, [&](drovik::Image* img) { host.hub->Draw(img); });
            if (percent == 150)
                for (const auto& f : check.Report())
                    ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" " << f.Other;
            ui::LayoutRect start{};
            std::array<double, 4> seen{};
            for (const auto& t : check.Texts()) {
                for (size_t i = 0; i < lines.size(); ++i)
                    if (t.text == lines[i]) seen[i] = t.box.H;
                if (t.text == "START TRAINING") start = t.box;
            }
            for (size_t i = 0; i < lines.size(); ++i) {
                EXPECT_GT(seen[i], 0) << lines[i] << " not drawn";
                if (percent == 100) at100[i] = seen[i];
                else EXPECT_GT(seen[i], 1.3 * at100[i]) << lines[i] << " does not grow by the scale";
            }
            if (percent == 150 && w == 1280) {
                host.tap(start.X + start.W / 2, start.Y + start.H / 2);
                EXPECT_FALSE(st.selectingVersusTraining && st.status.empty()) << "START TRAINING where it is drawn";
            }
        }
    }
}

// Above 100 % the LAN steps' lines grow by the scale from what they read at
// 100 %, in a small window and a large: the status line at the page's foot,
// the difficulty caption, the network choice's and the discovery list's
// lines with ENTER IP MANUALLY, the entry's caption and the keypad's keys
// with CONNECT, and the suite cards' RANK and TOWERS lines, the kit line clear
// of its card's foot. Nothing on those steps is found at fault at 150 %, and a
// tap finds what is drawn.
TEST_F(LobbyTab, LanStepsLinesGrowAboveTheReferenceScale) {
    struct restore {
        ~restore() { ui::SetUIScalePercent(100); }
    } guard;
    auto& hl = host.hub->Lobby();
    auto& gl = guest.hub->Lobby();
    struct step {
        const char* name;
        seat* s;
        std::function<void()> open;
        std::vector<std::string> lines;  // each the start of a text drawn
        std::function<void(const ui::LayoutCheck&)> tap = nullptr;  // at 150 % in 1920 by 1080
    };
    // A key's label is the whole text; a longer line is found by its start.
    auto boxOf = [](const ui::LayoutCheck& c, std::string_view start) {
        for (const auto& t : c.Texts())
            if (start.size() > 3 ? t.text.starts_with(start) : t.text == start) return t;
        return ui::LayoutCheck::textRecord{};
    };
    auto tapAt = [](seat& s, const ui::LayoutRect& b) { s.tap(b.X + b.W / 2, b.Y + b.H / 2); };
    const std::vector<step> steps = {
        {"suite", &host, [&] { host.key(drovik::KeyH); },
         {"RANK 1", "TOWERS  Pulse", "TOWERS  Cryo", "Choose a Command Suite"},
         [&](const ui::LayoutCheck& c) {
             tapAt(host, boxOf(c, "TOWERS  Cryo").box);
             EXPECT_EQ(hl.st.localDuetSuite, "adagio") << "the adagio card's kit line";
         }},
        {"activity", &host, [&] { host.lockSuite(); }, {"DIFFICULTY", "Choose a RAZU VOZEDAVE activity"},
         [&](const ui::LayoutCheck& c) {
             tapAt(host, boxOf(c, "HARD").box);
             EXPECT_EQ(hl.st.selectedDuetDifficulty, 3) << "HARD under the grown caption";
         }},
        {"network", &host,
         [&] {
             hl.cancelMultiplayer();
             lobbyEnv e;
             e.localAddrs = [] { return std::vector<localAddr>{{"127.0.0.1", "lo"}, {"127.0.0.2", "lo"}}; };
             host.hub->SetLobbyEnvironment(e);
             host.hub->Lobby().beginHostFlowForKind(1);
         },
         {"SELECT NETWORK", "Select network interface"}},
        {"discovery", &guest, [&] { guest.key(drovik::KeyJ), guest.lockSuite(); },
         {"SCANNING LAN", "No hosts found yet", "ENTER IP MANUALLY", "Searching for hosts"},
         [&](const ui::LayoutCheck& c) {
             tapAt(guest, boxOf(c, "ENTER IP MANUALLY").box);
             EXPECT_TRUE(gl.st.inputFocus) << "ENTER IP MANUALLY where it is drawn";
         }},
        {"code entry", &guest,
         [&] {
             gl.openAddressEntry();
             gl.st.addrInput = "192.168.1.20:41234";
             gl.submitJoinInput();
             gl.st.joinCodeInput = "482193";
         },
         {"6-DIGIT JOIN CODE", "9", "DEL", "CONNECT", "Enter the host's"},
         [&](const ui::LayoutCheck& c) {
             tapAt(guest, boxOf(c, "DEL").box);
             EXPECT_EQ(gl.st.joinCodeInput, "48219") << "DEL where it is drawn";
             tapAt(guest, boxOf(c, "9").box);
             EXPECT_EQ(gl.st.joinCodeInput, "482199") << "9 where it is drawn";
         }},
    };
    for (const step& st : steps) {
        ui::SetUIScalePercent(100);
        st.open();
        for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}}) {
            SCOPED_TRACE(::testing::Message() << st.name << " in " << w << "x" << h);
            std::vector<double> at100(st.lines.size());
            for (int percent : {100, 150}) {
                ui::SetUIScalePercent(percent);
                ui::LayoutCheck check{ui::LayoutCheck::Player};
                layoutCheckFrame(check, w, h, [&](drovik::Image* img) { st.s->hub->Draw(img); });
                for (size_t i = 0; i < st.lines.size(); ++i) {
                    const auto t = boxOf(check, st.lines[i]);
                    ASSERT_GT(t.box.H, 0) << "\"" << st.lines[i] << "\" not drawn at " << percent << " %";
                    if (percent == 100) {
                        at100[i] = t.box.H;
                        continue;
                    }
                    // A suite's kit line is fitted to its card's width: in the small
                    // window, where it reads at the readable floor at 100 %, it grows
                    // only as far as that holds it.
                    const bool fitted = st.lines[i].starts_with("TOWERS") && w < 1920;
                    EXPECT_GE(t.box.H, (fitted ? 1.15 : 1.4) * at100[i])
                        << "\"" << st.lines[i] << "\" does not grow by the scale";
                    if (st.lines[i].starts_with("TOWERS")) {
                        EXPECT_LE(t.box.Y + t.box.H, t.container.Y + t.container.H - 3)
                            << "\"" << st.lines[i] << "\" on its card's foot";
                    }
                }
                if (percent != 150) continue;
                for (const auto& f : check.Report())
                    ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" " << f.Other;
                if (w == 1920 && st.tap) st.tap(check);
            }
        }
    }
}

TEST_F(LobbyPicture, VersusReview) {
    host.key(drovik::KeyV);
    expectPicture(host, "lobby_versus_review");
}

TEST_F(LobbyPicture, BotTraining) {
    host.key(drovik::KeyV);
    host.act(ActionNavRight);
    host.act(ActionConfirm);
    host.act(ActionNavRight);  // HARD
    expectPicture(host, "lobby_versus_training");
}

}  // namespace
}  // namespace hw::stageselect
