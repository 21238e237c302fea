/*
 * Drives the phone lobby page through its action ids, keypad taps and typed text, and checks the
 * lobby record, the page id and the described rows after each step. The page is described from the
 * lobby record, so a test either sends an id and reads the record, or writes the record by hand
 * and reads the page. One fixture pairs two hubs over loopback, another renders the steps and
 * counts the allocations of idle frames, and a plain test reads ids without a hub. A hub needs its
 * lobby environment set and its OnEnter call before the MULTIPLAYER tab is opened, and its lobby
 * is cancelled before the base teardown.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "fmt/format.h"
#include <thread>

#include "internal/multiplayer/conn.hpp"
#include "internal/scenes/stageselect/fakes_test.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/multiplayer/lobby.hpp"
#include "internal/scenes/stageselect/options/options_rig_test.hpp"
#include "internal/scenes/stageselect/phone/phone_rig_test.hpp"

namespace hw::stageselect {
namespace {

namespace mp = multiplayer;
using namespace testing;
using namespace std::chrono_literals;

// Keeps what a starting match hands to the level, so the pairing test can compare both sides. Mode
// starts at -1 and seat at 9, which differ from the 16 and 1 that test expects, so those checks
// hold only once the setters have run.
struct phoneMultiplayerTestMatchLevel final : LevelSetter, multiplayerMatchSetter {
    std::shared_ptr<mp::Conn> conn;
    int64_t seed = 0, level = 0, mode = -1;
    uint8_t seat = 9;
    void SetChallenge(std::string_view) override {}
    void SetDifficulty(int64_t) override {}
    void SetEndlessGate(int64_t, int64_t) override {}
    void SetGauntlet(std::string_view, int64_t) override {}
    void SetLevel(int64_t l) override { level = l; }
    void SetMode(int64_t m) override { mode = m; }
    // Keeps a share of the connection, which the pairing test later closes through this field.
    void SetMultiplayerConn(std::shared_ptr<mp::Conn> c, bool, int64_t s, uint8_t local) override {
        conn = std::move(c), seed = s, seat = local;
    }
    void SetMultiplayerMatchKind(uint8_t) override {}
    void SetMultiplayerMapMode(const std::string&) override {}
};

// One phone hub on the MULTIPLAYER page with its own input and save.
struct phoneSeat {
    fakeSetter setter;
    phoneMultiplayerTestMatchLevel level;
    typingInput input;
    fakeSave save;
    fakeAudio audio;
    fakeActions actions;
    // Declared last so that it is destroyed first: the hub is given plain pointers to the fakes
    // above, which must outlive it.
    std::unique_ptr<Scene> hub;
    phoneSeat() {
        hub = std::make_unique<Scene>(&setter, &level, &input);
        hub->SetSaveManager(&save);
        hub->SetAudioManager(&audio);
        hub->SetActions(&actions);
    }
    // One frame. Edges and pressed actions are cleared after Update, so a press is seen by exactly
    // one frame and does not repeat in the next.
    void tick() {
        ASSERT_TRUE(hub->Update());
        input.own.clearEdges();
        actions.pressed.clear();
    }
    // Press and release go into separate frames: the first Update sees the button go down, the
    // second sees it come up at the same point.
    void tap(double x, double y) {
        input.own.x = x, input.own.y = y;
        input.own.left = input.own.leftPressed = true;
        tick();
        input.own.left = false, input.own.leftReleased = true;
        tick();
    }
    // The reference is to the page's own description, which a step may replace, so call this again
    // after each step instead of keeping the result.
    const phonePageSpec& spec() { return *hub->phone().multiplayer().spec(hub->pageHub()).first; }
    std::string page() { return *hub->phone().multiplayer().spec(hub->pageHub()).second; }
    multiplayerState& st() { return hub->Lobby().st; }
    // The keypad's keys as the page lays them out now.
    std::array<PageRect, 12> keys() {
        // The key rects come from the page's measured layout, so a tap lands where the page puts
        // the key and no coordinates are fixed here.
        const auto& l = hub->phone().measure(spec(), phonePageState{});
        for (const auto& r : l.Rows)
            if (r.Spec.ID == "mp:keypad") return phoneMultiplayerKeyRects(r.Preview.X, r.Preview.Y, r.Preview.W, r.Preview.H);
        // The failure is recorded but the test goes on, so a caller still gets twelve
        // value-initialised rects.
        ADD_FAILURE() << "no keypad";
        return {};
    }
    // Takes the key's place in the array, not its digit, and taps the middle of its rect: key(5)
    // enters 6.
    void key(size_t k) {
        const auto r = keys()[k];
        tap(r.X + r.W / 2, r.Y + r.H / 2);
    }
};

// Places 0 to 8 hold the digits 1 to 9, and these three follow. A digit other than zero is found
// as c - '1', so '7' is place 6, while '0' needs keyZero.
constexpr size_t keyDot = 9, keyZero = 10, keyColon = 11;

class PhoneLobby : public PhoneHubTest {
public:
    void SetUp() override {
        PhoneHubTest::SetUp();
        // A skip in the base SetUp only returns from that call, so it has to be tested again here
        // before the hubs are entered.
        if (IsSkipped()) return;
        lobbyEnv g;
        g.localAddrs = [] { return std::vector<localAddr>{{"127.0.0.1", "lo"}}; };
        g.discoverNet = [] { return loopbackDiscovery({}); };
        for (phoneSeat* s : {&host, &guest}) {
            s->hub->SetLobbyEnvironment(g);
            s->hub->OnEnter();
            hubTestAccess::playGrid(*s->hub) = false;
            s->hub->activateSubTabInternal(TabMultiplayer, -1, "MULTIPLAYER", true);
            s->tick();
        }
    }
    void TearDown() override {
        // GoogleTest runs this even when an ASSERT ended the test early, so a half-made pairing is
        // cancelled as well.
        for (phoneSeat* s : {&host, &guest}) s->hub->Lobby().cancelMultiplayer();
        PhoneHubTest::TearDown();
    }
    template <class P>
    bool until(P pred) {
        // Both hubs are ticked in turn because a pairing needs each side to keep answering the
        // other. The limit is real time, since the traffic goes over real sockets; the predicate
        // is tried after both have ticked, and false means that 20 seconds passed without it
        // holding.
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < end) {
            host.tick();
            guest.tick();
            if (pred()) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    phoneSeat host, guest;
};

// The step is not stored: it is worked out from the lobby's flags, so setting flags is enough to
// move the page.
TEST_F(PhoneLobby, TheStepFollowsTheLobbyRecord) {
    auto& st = guest.st();
    EXPECT_EQ(guest.page(), "mp:landing");
    EXPECT_FALSE(guest.spec().Focused);
    ASSERT_EQ(guest.spec().Rows.size(), 3u);
    EXPECT_EQ(guest.spec().Rows[1].Action, "VERSUS");
    struct Case {
        const char* name;
        void (*set)(multiplayerState&);
        const char* step;
    };
    // Several flags may be set at once, and these cases fix which one wins: code entry over
    // address, address over discovery, hosting over joining, the suite over the versus review and
    // hosting, and training over the review it was opened from.
    const Case cases[] = {
        {"code", [](multiplayerState& s) { s.joining = s.inputFocus = s.enteringJoinCode = true; }, "code"},
        {"address", [](multiplayerState& s) { s.joining = s.inputFocus = true; }, "address"},
        {"discovery", [](multiplayerState& s) { s.joining = true; }, "discovery"},
        {"hosting", [](multiplayerState& s) { s.hosting = s.joining = true; }, "hosting"},
        {"suite wins", [](multiplayerState& s) { s.selectingDuetSuite = s.reviewingVersus = s.hosting = true; }, "suite"},
        {"training", [](multiplayerState& s) { s.selectingVersusTraining = s.reviewingVersus = true; }, "training"},
    };
    for (const auto& c : cases) {
        // A fresh record for each case, or flags left from the one before could win over those
        // being tested.
        st = multiplayerState{};
        c.set(st);
        EXPECT_EQ(phoneMultiplayerStepName(guest.hub->phone().multiplayer().step()), c.step) << c.name;
        EXPECT_TRUE(guest.spec().Focused) << c.name;
    }
    st = multiplayerState{};
    // Joining without input focus is discovery, and with no host found its first row is the
    // searching notice.
    st.joining = true;
    EXPECT_EQ(guest.spec().Rows[0].Title, "SEARCHING FOR HOSTS");
    st = multiplayerState{};
}

TEST_F(PhoneLobby, BackStepsAndIdsTheCurrentPageDoesNotOffer) {
    auto& st = guest.st();
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "mp:cancel");  // not on the landing page: ignored
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "mp:versus");
    EXPECT_EQ(guest.page(), "mp:versus");
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "mp:versus:training");
    EXPECT_EQ(guest.page(), "mp:training");
    EXPECT_TRUE(guest.spec().Rows[1].Selected) << "bot 0 reads as difficulty 2";
    EXPECT_EQ(guest.spec().Rows[1].Title, "MEDIUM");
    // The number ending the id is the bot value itself, so this stores 4. The 9 below is just as
    // well formed, but the page has no such row and the record keeps 4.
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "mp:bot:4");
    EXPECT_EQ(st.selectedVersusBot, 4);
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "mp:bot:9");  // no such row
    EXPECT_EQ(st.selectedVersusBot, 4);
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "back");
    EXPECT_EQ(guest.page(), "mp:versus");
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "back");  // the review cancels the lobby
    EXPECT_EQ(guest.page(), "mp:landing");

    // Joining takes seat 1 and replaces a suite which that seat does not offer: staccato becomes
    // adagio, and asking for staccato by id changes nothing.
    st.localDuetSuite = "staccato";
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "mp:join");
    EXPECT_EQ(st.localDuetSuite, "adagio");
    EXPECT_EQ(st.duetSuiteSeat, 1);
    EXPECT_EQ(guest.page(), "mp:suite");
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "mp:suite:staccato");
    EXPECT_EQ(st.localDuetSuite, "adagio");
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "back");
    // The same starting suite becomes overture when hosting, so the replacement depends on the
    // role.
    st.localDuetSuite = "staccato";
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "mp:host-duet");
    EXPECT_EQ(st.localDuetSuite, "overture");
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "back");

    // Code entry steps back to the address with the host restored.
    st.joining = st.inputFocus = st.enteringJoinCode = true;
    // The half-typed "12" has to go on the way back, or it would stand in front of the next code
    // entered.
    st.joinAddr = "127.0.0.1:4000", st.joinCodeInput = "12";
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "back");
    EXPECT_EQ(guest.page(), "mp:address");
    EXPECT_EQ(st.addrInput, "127.0.0.1:4000");
    EXPECT_EQ(st.joinCodeInput, "");
    EXPECT_EQ(st.status, "Enter host address (IP:port)");
    guest.hub->Lobby().cancelMultiplayer();
    EXPECT_EQ(guest.page(), "mp:landing");
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "back");  // the landing leaves the page
    EXPECT_TRUE(guest.hub->CancelClaimed());
}

// Keypad and keyboard append to the same field, and both pass the step's own filter: an address
// takes digits, dots and colons, a code takes only digits and stops at six.
TEST_F(PhoneLobby, AddressAndCodeByKeypadAndKeyboard) {
    auto& st = guest.st();
    st.joining = st.inputFocus = true;
    guest.tick();
    EXPECT_EQ(guest.page(), "mp:address");
    EXPECT_FALSE(guest.spec().Actions[0].Enabled) << "NEXT needs a character";
    // The letter is dropped and the rest kept, so "1a." leaves "1.".
    guest.input.typed = U"1a.";
    guest.tick();
    EXPECT_EQ(st.addrInput, "1.");
    guest.key(keyColon);
    EXPECT_EQ(st.addrInput, "1.:");
    EXPECT_TRUE(guest.spec().Actions[0].Enabled);
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "mp:backspace");
    EXPECT_EQ(st.addrInput, "1.");

    st.enteringJoinCode = true, st.joinAddr = "127.0.0.1:4000";
    guest.tick();
    EXPECT_EQ(guest.page(), "mp:code");
    // The dot is refused and the zero taken; the typed "1:234" then loses its colon, which gives
    // "01234", one digit short of enabling the button.
    guest.key(keyDot);  // no dots in a code
    guest.key(keyZero);
    guest.input.typed = U"1:234";
    guest.tick();
    EXPECT_EQ(st.joinCodeInput, "01234");
    EXPECT_FALSE(guest.spec().Actions[0].Enabled) << "five digits";
    guest.input.typed = U"5";
    guest.tick();
    EXPECT_TRUE(guest.spec().Actions[0].Enabled);
    // The code is already full at "012345", so neither this tapped 1 nor the typed 6 is added.
    guest.key(0);
    guest.input.typed = U"6";
    guest.tick();
    EXPECT_EQ(st.joinCodeInput, "012345") << "a seventh digit is ignored";
    guest.input.typed = U"";
    // Cut back to five digits to show that the keypad can also enter the last one: place 5 is the
    // digit 6, giving "012346".
    st.joinCodeInput = "01234";
    guest.key(5);
    EXPECT_EQ(st.joinCodeInput, "012346");
    EXPECT_EQ(guest.spec().Actions[0].Label, "CONNECT");
    EXPECT_TRUE(guest.spec().Actions[0].Enabled);
}

// A kit page equips into the chosen suite's own cycle entry and closes;
// back from it closes only the kit page.
TEST_F(PhoneLobby, AKitPageEquipsForTheChosenSuite) {
    auto& st = guest.st();
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "mp:join");
    ASSERT_EQ(st.localDuetSuite, "adagio");
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "mp:kit:towers");
    ASSERT_EQ(guest.page(), "mp:kit:adagio:towers") << guest.spec().Rows.size();
    EXPECT_EQ(guest.spec().Title, "CHOOSE TOWER KIT");
    // Going back from a kit page must leave the suite choice open, so selectingDuetSuite stays
    // set.
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "back");
    EXPECT_EQ(guest.page(), "mp:suite");
    EXPECT_TRUE(st.selectingDuetSuite);
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "mp:kit:towers");
    const auto& rows = guest.spec().Rows;
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(rows[0].Selected) << "cycle 0";
    // A copy, because activating the id equips the kit and closes the page whose rows hold the
    // original.
    const std::string last = rows.back().ID;
    // "mp:equip:" is nine characters long, so what follows is the entry's number: "mp:equip:3"
    // would give 3.
    const int n = std::stoi(last.substr(9));
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), last);
    // Only the chosen suite's entry moves; entry 0 belongs to another suite and must stay as it
    // was.
    EXPECT_EQ(st.duetTowerCycle[1], n);
    EXPECT_EQ(st.duetTowerCycle[0], 0);
    EXPECT_EQ(guest.page(), "mp:suite");
}

// A save that also supplies the versus career, returned from a field the test changes between
// cases.
struct careerSave final : fakeSave, versusCareerProgressSource {
    save::VersusCareerProgress career;
    save::VersusCareerProgress GetVersusCareerProgress() override { return career; }
};

// The career rank follows the XP thresholds; the next reward row is absent
// at the last rank.
TEST_F(PhoneLobby, TheVersusReviewShowsTheCareerAndItsNextReward) {
    careerSave save;
    guest.hub->SetSaveManager(&save);
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "mp:versus");
    struct Case {
        int64_t xp;
        const char* body;
        int nextRank;  // 0: no next reward row
    };
    // 999 and 1000 XP stand on either side of the first threshold, so they read as rank 1 and rank
    // 2. At 33000 XP the rank is 15, the last, and the reward row must be gone.
    for (auto c : {Case{0, "Rank 1 \u2022 0 XP \u2022 3 matches", 2}, {999, "Rank 1 \u2022 999 XP \u2022 3 matches", 2},
                   {1000, "Rank 2 \u2022 1000 XP \u2022 3 matches", 3}, {33000, "Rank 15 \u2022 33000 XP \u2022 3 matches", 0}}) {
        save.career.XP = c.xp, save.career.Matches = 3;
        // Raised with every change of the career: phoneMultiplayerKey has no career field, so new
        // XP by itself would leave the key equal.
        ++save.revision;
        const auto& rows = guest.spec().Rows;
        const phonePageRow *career = nullptr, *next = nullptr;
        for (const auto& r : rows) {
            if (r.Title == "MIRROR CAREER") career = &r;
            if (r.Title == "NEXT PRESENTATION REWARD") next = &r;
        }
        ASSERT_NE(career, nullptr) << c.xp;
        EXPECT_EQ(career->Body, c.body);
        EXPECT_EQ(next != nullptr, c.nextRank != 0) << c.xp;
        if (next != nullptr) { EXPECT_TRUE(next->Body.starts_with(fmt::format("Rank {}: ", c.nextRank))) << next->Body; }
    }
    // The hub outlives this test body but careerSave does not, so the fixture's own save is put
    // back before the local one is destroyed.
    guest.hub->SetSaveManager(&guest.save);
}

// A versus pair set up on two phone hubs by page ids and keypad taps alone.
TEST_F(PhoneLobby, TwoPhoneHubsPairForVersusOverLoopback) {
    // The guest goes first because its discovery port exists only once it is joining, and the host
    // has to be told that port.
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "mp:join");
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "mp:suite:continue");
    auto& gl = guest.hub->Lobby();
    ASSERT_TRUE(gl.st.joining) << gl.st.status;
    ASSERT_EQ(guest.page(), "mp:discovery");
    ASSERT_NE(gl.discoveryPort(), 0);
    lobbyEnv h;
    h.localAddrs = [] { return std::vector<localAddr>{{"127.0.0.1", "lo"}}; };
    // Copied out so that the host's announcement is sent straight to the guest's port on loopback.
    const uint16_t port = gl.discoveryPort();
    h.announceNet = [port] { return loopbackDiscovery({{*mp::parseIPv4("127.0.0.1"), port}}); };
    // Replaced before the host starts hosting, so that its lobby announces through this
    // environment.
    host.hub->SetLobbyEnvironment(h);
    host.hub->phone().multiplayer().activate(host.hub->pageHub(), "mp:versus");
    host.hub->phone().multiplayer().activate(host.hub->pageHub(), "mp:versus:lan");
    auto& hl = host.hub->Lobby();
    ASSERT_TRUE(hl.st.hosting) << hl.st.status;
    EXPECT_EQ(host.page(), "mp:hosting");
    // Until the host is found, row 0 is the searching notice, so the test waits for an id with the
    // host prefix. The size is checked first because an empty page has no row 0.
    ASSERT_TRUE(until([&] { return guest.spec().Rows.size() >= 1 && guest.spec().Rows[0].ID.starts_with("mp:host:"); }));
    EXPECT_EQ(guest.spec().Rows[0].Action, "JOIN");
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), guest.spec().Rows[0].ID);
    ASSERT_EQ(guest.page(), "mp:code");
    EXPECT_EQ(gl.st.status, "Enter the host's six-digit join code");
    // The guest came in through the duet suite step, yet the match kind follows the versus host it
    // picked.
    EXPECT_EQ(gl.st.joinMatchKind, 1);
    const std::string code = hl.joinCode();
    ASSERT_EQ(code.size(), 6u);
    for (char c : code) guest.key(c == '0' ? keyZero : size_t(c - '1'));
    EXPECT_EQ(gl.st.joinCodeInput, code);
    guest.hub->phone().multiplayer().activate(guest.hub->pageHub(), "mp:submit");
    // Each side starts its match in its own frame, so both levels must have their mode before
    // seeds and seats are compared.
    ASSERT_TRUE(until([&] { return host.level.mode == 16 && guest.level.mode == 16; }))
        << hl.st.status << " / " << gl.st.status;
    EXPECT_EQ(host.level.seed, guest.level.seed);
    EXPECT_EQ(guest.level.seat, 1);
    host.level.conn->Close();
    guest.level.conn->Close();
}

// The page's steps at 1280 by 720 with the phone's insets, at 100 % and 150 %.
class PhoneLobbyPicture : public phonePictureRig<PhoneHubTest> {
public:
    void SetUp() override {
        PhoneHubTest::SetUp();
        if (IsSkipped()) return;
        phoneInsets(true);
        lobbyEnv g;
        g.localAddrs = [] { return std::vector<localAddr>{{"127.0.0.1", "lo"}}; };
        g.discoverNet = [] { return loopbackDiscovery({}); };
        hub->SetLobbyEnvironment(g);
        hub->OnEnter();
        hubTestAccess::playGrid(*hub) = false;
        hub->activateSubTabInternal(TabMultiplayer, -1, "MULTIPLAYER", true);
        // Called once the page is open, so the picture is made ready with the lobby already
        // showing.
        readyPicture();
    }
    void TearDown() override {
        hub->Lobby().cancelMultiplayer();
        phonePictureRig::TearDown();
    }
};

TEST_F(PhoneLobbyPicture, LandingCodeEntryAndVersusReview) {
    atScales("phone_lobby_landing");
    auto& st = hub->Lobby().st;
    // The code step is set up by writing the record, with no host or network involved, so the
    // picture shows the same text on each run.
    st.joining = st.inputFocus = st.enteringJoinCode = true;
    st.joinAddr = "127.0.0.1:47310", st.joinCodeInput = "4821";
    st.status = "Enter the host's 6-digit join code";
    atScales("phone_lobby_code");
    // Back to the landing step first: "mp:versus" is taken only where the page offers it.
    hub->Lobby().cancelMultiplayer();
    hub->phone().multiplayer().activate(hub->pageHub(), "mp:versus");
    atScales("phone_lobby_versus");
}


TEST_F(PhoneLobbyPicture, IdleFramesAllocateNothing) {
    auto& st = hub->Lobby().st;
    st.joining = st.inputFocus = st.enteringJoinCode = true;
    st.joinAddr = "127.0.0.1:47310", st.joinCodeInput = "4821";
    st.status = "Enter the host's 6-digit join code";
    // A few frames run before counting, so that the first description and layout of the page are
    // not charged to the idle frames.
    for (int i = 0; i < 4; ++i) tick();
    countIdleFrames([&] { hub->phone().multiplayer().draw(scene.get(), hub->pageHub()); }, 16);
    const uint64_t allocations = idle.update + idle.draw;
    EXPECT_EQ(allocations, 0u);
}

// Whole ids are read before the prefixes they begin with; a prefixed id
// keeps its rest, and says whether its number is well formed.
TEST(PhoneMultiplayerIDs, ReadAsTheyAreWritten) {
    using A = phoneMultiplayerAction;
    struct tc {
        std::string_view id;
        A kind;
        int index;
        // False is not an error by itself: a host address or a suite name is no number, and such
        // ids are told apart by rest instead.
        bool ok;
        std::string_view rest;
    } cases[] = {
        {"back", A::back, 0, true, ""},
        {"mp:suite:continue", A::suiteContinue, 0, true, ""},
        {"mp:suite:adagio", A::suite, 0, false, "adagio"},
        {"mp:activity:host", A::activityHost, 0, true, ""},
        {"mp:activity:2", A::activity, 2, true, "2"},
        {"mp:host-duet", A::hostDuet, 0, true, ""},
        {"mp:host:127.0.0.1:5000", A::host, 0, false, "127.0.0.1:5000"},
        {"mp:equip:x", A::equip, 0, false, "x"},
        {"mp:versus:lan", A::versusLAN, 0, true, ""},
        {"mp:bot:4", A::bot, 4, true, "4"},
        {"mp:kit:other", A::none, 0, false, ""},
        {"MP:JOIN", A::none, 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id));
        const auto got = phoneMultiplayerCommandOf(c.id);
        EXPECT_EQ(got.kind, c.kind);
        // An unknown id has no meaning beyond its kind, so its other fields are left unchecked and
        // it is not written back.
        if (c.kind == A::none) continue;
        EXPECT_EQ(got.ok, c.ok);
        EXPECT_EQ(got.rest, c.rest);
        // The index has a meaning only when the number was well formed.
        if (c.ok) {
            EXPECT_EQ(got.index, c.index);
        }
        // Writing the kind and rest again must give the same id, so the reader and the writer
        // cannot drift apart.
        EXPECT_EQ(phoneMultiplayerID(c.kind, c.rest), c.id);
    }
}

}  // namespace
}  // namespace hw::stageselect
