#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "fork/drovik/keys.hpp"
#include "internal/multiplayer/conn.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/stageselect/lobby.hpp"
#include "internal/scenes/stageselect/options_rig_test.hpp"

namespace hw::stageselect {

struct lobbyTabAccess {
    static Tab& tab(Scene& s) { return s.activeTab; }
    static Scene::mpLayout layout(Scene& s) { return s.multiplayerLayout(); }
    // The grid flag is cleared first, so the hub has left the play grid when the lobby tab is
    // activated.
    static void open(Scene& s) {
        s.playGridMode = false;
        s.activateSubTabInternal(TabMultiplayer, -1, "MULTIPLAYER", true);
    }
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
    // The starting values differ from what a finished handshake delivers, such as mode 16 and seat
    // 1, so a setter that was not called makes its check fail.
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
    // Declared last so that it is destroyed first: the hub is given pointers to the members above.
    std::unique_ptr<Scene> hub;
    seat() {
        hub = std::make_unique<Scene>(&setter, &level, &input);
        hub->SetSaveManager(&save);
        hub->SetAudioManager(&audio);
        hub->SetActions(&actions);
    }
    // Edges are cleared after the update, so a key set by key() counts as newly pressed for one
    // tick only.
    void tick() {
        ASSERT_TRUE(hub->Update());
        input.own.clearEdges();
        actions.pressed.clear();
    }
    void key(int k) {
        input.own.pressed = {k};
        tick();
    }
    // Press and release go into separate ticks at one position, which the hub sees as a tap and
    // not as a drag.
    void tap(double x, double y) {
        input.own.x = x, input.own.y = y;
        input.own.left = input.own.leftPressed = true;
        tick();
        input.own.left = false, input.own.leftReleased = true;
        tick();
    }
};

class LobbyTab : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        // A skip in the base SetUp returns only from the base, so this one has to stop by itself.
        if (IsSkipped()) return;
        lobbyEnv g;
        // Both hubs are told of the loopback address alone, so the test does not depend on the
        // machine's network.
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
        // The steady clock keeps the limit right even if the system time is changed meanwhile.
        auto end = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < end) {
            host.tick();
            guest.tick();
            // Tested after both hubs have ticked, so even a condition that already holds costs one
            // tick. The short sleep leaves time for the network.
            if (pred()) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    seat host, guest;
};

TEST_F(LobbyTab, TwoHubsCompleteTheVersusHandShakeOverLoopback) {
    // The guest has to join first: the host's announcements are aimed at the port its listener
    // gets.
    guest.key(drovik::KeyJ);
    auto& gl = guest.hub->Lobby();
    ASSERT_TRUE(gl.st.joining);
    ASSERT_NE(gl.discoveryPort(), 0);
    // The host announces to the guest's listener only.
    lobbyEnv h;
    h.localAddrs = [] { return std::vector<localAddr>{{"127.0.0.1", "lo"}}; };
    uint16_t port = gl.discoveryPort();
    // The port is captured by value, since the hub keeps this function beyond the line that reads
    // it.
    h.announceNet = [port] { return loopback({{*mp::parseIPv4("127.0.0.1"), port}}); };
    host.hub->SetLobbyEnvironment(h);
    host.key(drovik::KeyV);
    auto& hl = host.hub->Lobby();
    ASSERT_TRUE(hl.st.hosting) << hl.st.status;
    ASSERT_TRUE(until([&] { return !gl.hosts().empty(); }));

    auto l = lobbyTabAccess::layout(*guest.hub);
    guest.tap(l.cx, l.y1 + 30);  // the first discovered host
    ASSERT_TRUE(gl.st.enteringJoinCode);
    std::string code = hl.joinCode();
    guest.input.typed = U"x" + std::u32string(code.begin(), code.end()) + U"7";  // a letter and a seventh digit drop
    guest.tick();
    EXPECT_EQ(gl.st.joinCodeInput, code);
    guest.key(drovik::KeyEnter);
    // The two hubs may finish on different ticks, so both gameplay scenes must have the mode
    // before anything is compared.
    ASSERT_TRUE(until([&] { return host.level.mode == 16 && guest.level.mode == 16; }))
        << hl.st.status << " / " << gl.st.status;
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
    // The connections outlived their hubs, so the test closes both ends itself.
    host.level.conn->Close();
    guest.level.conn->Close();
}

TEST_F(LobbyTab, AddressEntryTakesOnlyDigitsDotsAndColons) {
    guest.key(drovik::KeyJ);
    auto& gl = guest.hub->Lobby();
    auto l = lobbyTabAccess::layout(*guest.hub);
    guest.tap(l.cx, l.y1 + 38 + 20);  // ENTER IP MANUALLY under an empty list
    ASSERT_TRUE(gl.st.inputFocus);
    guest.input.typed = U"10.a0.0.1:b4";
    guest.tick();
    EXPECT_EQ(gl.st.addrInput, "10.0.0.1:4");
    guest.key(drovik::KeyBackspace);
    EXPECT_EQ(gl.st.addrInput, "10.0.0.1:");
    // Keypad keys step by 66 across and 50 down, and the 5 lands inside the key: column 1, row 3.
    guest.tap(l.kx + 66 * 1 + 5, l.ky + 50 * 3 + 5);  // keypad "0"
    EXPECT_EQ(gl.st.addrInput, "10.0.0.1:0");
    guest.key(drovik::KeyEnter);
    EXPECT_TRUE(gl.st.enteringJoinCode);
    // CANCEL ends the joining altogether and not just the code entry, so the J below starts from
    // the landing page.
    guest.tap(l.kx + 5, l.ky + 250 + 5);  // keypad CANCEL
    EXPECT_FALSE(gl.st.joining || gl.st.inputFocus);
    guest.key(drovik::KeyJ);  // a fresh listener
    EXPECT_NE(gl.discoveryPort(), 0);
}

class LobbyPicture : public LobbyTab {
public:
    void expectPicture(seat& s, const char* name) {
        auto scene = drovik::NewImage(1920, 1080), layer = drovik::NewImage(1920, 1080),
             finalImg = drovik::NewImage(1920, 1080);
        ui::PrepareCrispUIResources(layer.get());
        pointer.in = &s.input.own;
        // A pointer far outside the image keeps hover effects out of the picture.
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
    auto& gl = guest.hub->Lobby();
    // Reaches the code page through an entered address, with no host needed. Four digits leave the
    // code partly filled in the picture.
    gl.openAddressEntry();
    gl.st.addrInput = "192.168.1.20:41234";
    gl.submitJoinInput();
    gl.st.joinCodeInput = "4821";
    expectPicture(guest, "lobby_join_code");
}

}  // namespace
}  // namespace hw::stageselect
