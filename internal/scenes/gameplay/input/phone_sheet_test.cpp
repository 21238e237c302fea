/*
 * Plays scripted fingers, mouse and actions into headless encounters and checks the phone's
 * decision sheet, the lost-link dialog, the Escalation sheets, the touch overlay and the tablet
 * footer. A frame is made by a tick, which sets the input, followed by an update that reads it. A
 * tap on a sheet therefore takes two frames, one with the finger down and one without it.
 * SceneDoor gives the checks access to the scene's state, and the fixtures keep the page state
 * between frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/data/escalation.hpp"
#include "internal/scenes/gameplay/commands/submit.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/input/dispatch.hpp"
#include "internal/scenes/gameplay/input/leave_control.hpp"
#include "internal/scenes/gameplay/input/phone_controls.hpp"
#include "internal/scenes/gameplay/input/phone_decision.hpp"
#include "internal/scenes/gameplay/input/phone_escalation.hpp"
#include "internal/scenes/gameplay/input/phone_fingers_test.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/input/tablet_footer.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/ui/touchcontrols/overlay.hpp"

namespace hw::gameplay {
namespace {

// Fixture with a sheet longer than the screen. The first row has no id and the first action is
// disabled, so neither can be chosen and both are left out of the focus order. The references s
// and modes point into enc, which must therefore be declared before them.
struct PhoneSheet : ::testing::Test {
    headlessEncounter enc;
    Scene& s = enc.scene;
    sceneModeStates& modes = SceneDoor::modes(enc.scene);
    layoutMetrics m = phoneClassMetrics();
    phoneFingers in;
    std::vector<phoneDecisionRow> rows;
    std::vector<phoneDecisionAction> acts = {{"off", "OFF", false}, {"ok", "OK", true}, {"no", "NO", true}};
    phoneDecisionState st;

    PhoneSheet() {
        data::Init();
        enc.enterOpenField(8, 1);
        for (int i = 0; i < 12; ++i) rows.push_back({i == 0 ? "" : "row" + std::to_string(i), "H", "B", {}, false});
    }
    // Runs one frame and returns the id chosen in it, or an empty string.
    std::string frame(std::vector<phoneFingers::finger> fingers) {
        in.tick(std::move(fingers));
        return updatePhoneDecision(s, &in, m, "TITLE", rows, acts, st);
    }
    // Rebuilds the sheet's rectangles at the current st.scroll, so it must be called again after a
    // scroll before positions are compared.
    phoneDecisionLayout layout() {
        struct : wrappedTextMeasure {
            double WrappedTextHeight(std::string_view t, double, double z) const override {
                // Each text counts as a single line of 1.2 times its size, whatever its width,
                // which keeps the positions predictable.
                return t.empty() ? 0 : 1.2 * z;
            }
        } oneLine;
        return buildPhoneDecision(oneLine, m, "TITLE", rows, acts, st.scroll);
    }
};

TEST_F(PhoneSheet, TouchTapsAtTheFirstPointAndDragsScrollOnlyFromTheCards) {
    const phoneDecisionLayout l = layout();
    // The scrolls below reach 96, so a range above 100 makes sure that no expected value comes
    // from clamping.
    ASSERT_GT(l.maxScroll, 100);
    // Row 1 is the first one with an id; a tap on row 0 could not be told from no choice.
    const phoneControlRect card = l.rowLayouts[1].rect;
    // Down, 8 px away, lifted 8 px further on the other axis: still a tap, at the start.
    EXPECT_EQ(frame({{1, card.X + 20, card.Y + 4, true}}), "");
    EXPECT_EQ(frame({{1, card.X + 28, card.Y + 12, false}}), "");
    // The choice arrives in the frame where the finger is gone.
    EXPECT_EQ(frame({}), "row1");
    EXPECT_EQ(st.scroll, 0);

    // A drag up the cards scrolls by the finger's travel and chooses nothing.
    const double y0 = l.body.Y + 200;
    frame({{2, 300, y0, true}});
    frame({{2, 300, y0 - 60, false}});
    EXPECT_EQ(st.scroll, 60);
    EXPECT_EQ(frame({}), "");

    // One that starts on the title does not move them.
    frame({{3, 300, 20, true}});
    // The finger travels 90 and then 120 up, further than the drag that scrolled the cards, so
    // only its starting point can explain the unchanged scroll.
    frame({{3, 300, 20 - 90, false}});
    frame({{3, 300, 20 - 120, false}});
    EXPECT_EQ(st.scroll, 60);
    // Lifts finger 3 before the wheel is tried.
    frame({});

    // The wheel and the page keys.
    in.tick({});
    // One wheel step adds 36 to the 60 already scrolled.
    in.wheel = -1;
    (void)updatePhoneDecision(s, &in, m, "TITLE", rows, acts, st);
    EXPECT_EQ(st.scroll, 96);
}

// Thirteen entries can take the focus: indices 0 to 10 are row1 to row11, 11 is OK and 12 is NO.
TEST_F(PhoneSheet, FocusWalksCardsThenEnabledButtonsAndWraps) {
    // The focus list: 11 cards with an id, then OK and NO (OFF is disabled).
    st.focus = 12;  // NO, the last entry
    in.tick({});
    in.actions = {"nav_right"};
    EXPECT_EQ(updatePhoneDecision(s, &in, m, "TITLE", rows, acts, st), "");
    // Index 12 is the last entry, so a step to the right wraps to the first card.
    EXPECT_EQ(st.focus, 0);
    EXPECT_TRUE(st.focusVisible);
    in.tick({});
    in.actions = {"nav_left", "nav_right"};  // left wins
    (void)updatePhoneDecision(s, &in, m, "TITLE", rows, acts, st);
    // From 0 a step left wraps to 12; had right won, the focus would be 1.
    EXPECT_EQ(st.focus, 12);
    in.tick({});
    in.actions = {"confirm"};
    EXPECT_EQ(updatePhoneDecision(s, &in, m, "TITLE", rows, acts, st), "no");

    // Moving onto a card below the area scrolls just enough to show it whole.
    st.focus = 9, st.scroll = 0;
    in.tick({});
    // Tab moves from 9 to 10, which is row 11 because the row without an id takes no place in the
    // focus order.
    in.keys = {"Tab"};
    (void)updatePhoneDecision(s, &in, m, "TITLE", rows, acts, st);
    const phoneDecisionLayout l = layout();
    // The bottoms coincide: the scroll stops as soon as the card fits, and goes no further.
    EXPECT_EQ(l.rowLayouts[11].rect.Bottom(), l.body.Bottom());

    // A click clears the frame and chooses where it lands.
    in.tick({});
    in.mouseClick = true;
    // This index counts the disabled OFF button too, so 1 is OK, while the focus list skips OFF.
    in.mouseX = l.actionRects[1].X + 1, in.mouseY = l.actionRects[1].Y + 1;
    // A mouse click chooses in its own frame, unlike a finger, which chooses when it lifts.
    EXPECT_EQ(updatePhoneDecision(s, &in, m, "TITLE", rows, acts, st), "ok");
    EXPECT_FALSE(st.focusVisible);
}

TEST_F(PhoneSheet, VersusDialogKeepsItsPageUntilTheTextChanges) {
    const phoneDecisionContent& a = preparePhoneVersusDialog(s, "HOST LEFT", "The match ended.", true, false);
    EXPECT_EQ(a.title, "MULTIPLAYER");
    ASSERT_EQ(a.actions.size(), 1u);
    EXPECT_EQ(a.actions[0].label, "LEAVE MATCH");
    phoneVersusDialogState& d = SceneDoor::inputRun(enc.scene).phone.versusDialog;
    // Set by hand so that a reset to 0 can be seen.
    d.page.scroll = 40, d.page.focus = 1;
    (void)preparePhoneVersusDialog(s, "HOST LEFT", "The match ended.", true, false);
    EXPECT_EQ(d.page.scroll, 40);
    // Both the text and the last flag change here; the flag is what adds the cancel action ahead
    // of leave and replaces the body.
    const phoneDecisionContent& b = preparePhoneVersusDialog(s, "HOST LEFT", "Another text.", true, true);
    EXPECT_EQ(d.page.scroll, 0);
    EXPECT_EQ(d.page.focus, 0);
    ASSERT_EQ(b.actions.size(), 2u);
    EXPECT_EQ(b.actions[0].id, "cancel");
    EXPECT_EQ(b.actions[1].id, "leave");
    EXPECT_EQ(b.rows[0].body,
              "The match continues while this prompt is open. Leave the match, or cancel to return to play.");
    // The first argument picks the side: true gives the host's wording, false the guest's.
    EXPECT_EQ(phoneDisconnectDialogText(true, true).title, "PLAYER DISCONNECTED");
    EXPECT_EQ(phoneDisconnectDialogText(false, true).body,
              "Reconnecting to the host. The game is paused while the connection recovers.");
}

// A co-op match on the phone whose link drops: the scene's own link state
// puts up the dialog, which then holds the whole frame.
struct PhoneMatchDialog : ::testing::Test {
    // Declared before the encounters so that the connections outlive the scenes that were handed
    // their addresses.
    memoryConn hostConn{true}, guestConn{false};
    headlessEncounter host, guest;
    phoneFingers in;
    layoutMetrics m = phoneClassMetrics();

    // The data must be loaded before enter asks for the number of levels, and the two ends linked
    // before either scene starts.
    PhoneMatchDialog() {
        data::Init();
        memoryConn::link(hostConn, guestConn);
        enter(host, &hostConn, true);
        enter(guest, &guestConn, false);
        in.layout = m;
    }
    // The input is declared after both encounters and so is destroyed before them; the scenes must
    // let go of its address first.
    ~PhoneMatchDialog() override {
        host.scene.SetInput(nullptr);
        guest.scene.SetInput(nullptr);
    }
    // Everything is set before OnEnter, so the scene starts as a co-op match with its connection
    // in place. The host plays as 0 and the guest as 1.
    static void enter(headlessEncounter& e, memoryConn* c, bool isHost) {
        e.saves.reachedLevel = data::TotalLevels();
        e.scene.SetMultiplayerConn(c, isHost, 5, isHost ? 0 : 1);
        e.scene.SetMode(ModeCoop);
        e.scene.SetLevel(1);
        SceneDoor::ariaRun(e.scene).aria.mcpSkipBriefing = true;
        e.scene.OnEnter();
    }
    // One update of the scene with these fingers down.
    void update(Scene& s, std::vector<phoneFingers::finger> f) {
        // One input object serves both scenes, so it is given to the scene under test on each
        // update.
        in.tick(std::move(f));
        s.SetInput(&in);
        ASSERT_TRUE(s.Update());
    }
    // Refers to the scene's live sheet, so a later update shows through it. No rows means that no
    // dialog is up.
    static const phoneDecisionContent& sheet(Scene& s) { return SceneDoor::inputRun(s).phone.versusDialog.sheet; }
    phoneDecisionLayout layoutOf(const phoneDecisionContent& c) {
        struct : wrappedTextMeasure {
            double WrappedTextHeight(std::string_view t, double, double z) const override {
                return t.empty() ? 0 : 1.2 * z;
            }
        } oneLine;
        // Laid out at scroll 0, which fits a dialog that nobody has scrolled.
        return buildPhoneDecision(oneLine, m, c.title, c.rows, c.actions, 0);
    }
};

TEST_F(PhoneMatchDialog, EachSidesLostLinkShowsItsDialog) {
    struct sideCase {
        bool host;
        std::string_view title, body;
    };
    // Each pass ends by restoring its connection, so only one end is marked as lost at a time.
    for (const sideCase& c : {sideCase{true, "PLAYER DISCONNECTED", "Waiting for the other player to reconnect. The game is paused."},
                              sideCase{false, "DISCONNECTED", "Synchronizing the game with the host. The game is paused."}}) {
        Scene& s = c.host ? host.scene : guest.scene;
        // A first update with the link up shows that the dialog comes from the loss and not from
        // entering the match.
        update(s, {});
        EXPECT_TRUE(sheet(s).rows.empty()) << c.title;
        (c.host ? hostConn : guestConn).connected = false;
        update(s, {});
        ASSERT_EQ(sheet(s).rows.size(), 1u) << c.title;
        EXPECT_EQ(sheet(s).title, "MULTIPLAYER");
        EXPECT_EQ(sheet(s).rows[0].title, c.title);
        EXPECT_EQ(sheet(s).rows[0].body, c.body);
        // While the link is down there is no cancel action, only the way out.
        ASSERT_EQ(sheet(s).actions.size(), 1u);
        EXPECT_EQ(sheet(s).actions[0].id, "leave");
        (c.host ? hostConn : guestConn).connected = true;
    }
}

TEST_F(PhoneMatchDialog, TheDialogHoldsTheFrameAndItsLeaveButtonLeaves) {
    Scene& s = host.scene;
    update(s, {});
    hostConn.connected = false;
    update(s, {});
    ASSERT_FALSE(sheet(s).rows.empty());
    // Held: no clock, no press reaches the pause key or the controls.
    const double time = SceneDoor::world(s).time;
    const GameState state = SceneDoor::shell(s).state;
    // The pause action is used because it would normally change the state or open the menu, so a
    // leak past the dialog would show.
    in.tick({});
    in.actions = {"pause"};
    ASSERT_TRUE(s.Update());
    // Exact equality: not even a fraction of a step may pass while the dialog is up.
    EXPECT_EQ(SceneDoor::world(s).time, time);
    EXPECT_EQ(SceneDoor::shell(s).state, state);
    EXPECT_FALSE(SceneDoor::presentation(s).pauseMenuOpen);
    EXPECT_TRUE(SceneDoor::inputRun(s).phone.touchesConsumed);

    // A tap on the card leaves nothing; one on LEAVE MATCH leaves the match.
    const phoneDecisionLayout l = layoutOf(sheet(s));
    const phoneControlRect card = l.rowLayouts[0].rect, leave = phoneDecisionRectOf(l, "leave");
    // Guards against a missing button, whose rectangle would turn the tap below into one on empty
    // space.
    ASSERT_GT(leave.W, 0);
    update(s, {{3, card.X + 10, card.Y + 10, true}});
    update(s, {});
    // The connection pointer tells whether the match is still joined; leaving sets it to null.
    EXPECT_NE(SceneDoor::modes(s).mp.conn, nullptr);
    update(s, {{4, leave.X + 6, leave.Y + 6, true}});
    EXPECT_NE(SceneDoor::modes(s).mp.conn, nullptr) << "a tap chooses as it lifts";
    update(s, {});
    EXPECT_EQ(SceneDoor::modes(s).mp.conn, nullptr);
    EXPECT_TRUE(hostConn.closed);
    // The same update that leaves the match also empties the sheet.
    EXPECT_TRUE(sheet(s).rows.empty());
}

// The desktop's recovery keeps its own leave control and draws no sheet.
TEST_F(PhoneMatchDialog, TheDesktopClassKeepsItsLeaveControl) {
    // Default metrics are not of the phone class, so the sheet must stay empty even with the link
    // lost.
    in.layout = layoutMetrics{};
    Scene& s = host.scene;
    update(s, {});
    hostConn.connected = false;
    update(s, {});
    EXPECT_TRUE(sheet(s).rows.empty());
    // Registers the rectangle from 540, 400 to 740, 440; the click at 600, 420 falls inside it.
    keepLeaveControl(s, 540, 400, 200, 40);
    in.tick({});
    in.mouseClick = true, in.mouseX = 600, in.mouseY = 420;
    ASSERT_TRUE(s.Update());
    EXPECT_EQ(SceneDoor::modes(s).mp.conn, nullptr);
}

// Buttons are matched by ID and not by order: both with ID 7 are placed alike, while the one with
// ID 3 stays where it was.
TEST_F(PhoneSheet, TouchOverlayBottomButtonFollowsTheLayout) {
    touchcontrols::ButtonState a, b, c;
    a.ID = 3, a.X = 1, a.Y = 2, a.W = 3, a.H = 4;
    b.ID = c.ID = 7;
    touchcontrols::Overlay o;
    for (auto* button : {&a, &b, &c}) o.AddButton(button);
    s.SetTouchOverlay(&o);
    layoutMetrics t;
    // Class 1 is the tablet, the class whose overlay is placed here.
    t.screenClass = 1, t.screenW = 1366, t.screenH = 1024;
    t.insetLeft = 20, t.insetTop = 24, t.insetBottom = 20, t.minTouchTarget = 48;
    refreshLayoutPresentation(s, t);
    // Centred in the 1346 usable pixels, its top 120 above the safe bottom.
    for (const auto* button : {&b, &c}) {
        EXPECT_DOUBLE_EQ(button->X, 20 + (1346 - 160) / 2.0);
        // The usable height is 1024 - 24 - 20 = 980, so the top lands at 884.
        EXPECT_DOUBLE_EQ(button->Y, 24 + 980 - 120);
        EXPECT_DOUBLE_EQ(button->W, 160);
        EXPECT_DOUBLE_EQ(button->H, 62);
    }
    EXPECT_DOUBLE_EQ(a.X, 1);  // other buttons keep their places
    // The overlay is local while the scene lives on in the fixture, so its address is taken back
    // before the test ends.
    s.SetTouchOverlay(nullptr);
}

// A layout change hands the drawing's caches over last, once the controls
// and the overlay already stand in the new layout.
TEST_F(PhoneSheet, LayoutChangeRefreshesTheDrawingCachesLast) {
    touchcontrols::ButtonState bottom;
    bottom.ID = 7;
    touchcontrols::Overlay o;
    o.AddButton(&bottom);
    // Notes at the moment of the call whether the controls and the button are already in place;
    // checking after the refresh could not show the order.
    struct caches final : layoutPresentationCaches {
        const World* world = nullptr;
        int calls = 0;
        bool controlsFirst = false, overlayFirst = false;
        const PhoneTowerPanel* panel = nullptr;
        const touchcontrols::ButtonState* placed = nullptr;
        void RefreshLayoutCaches(const World& w) override {
            world = &w, ++calls;
            controlsFirst = panel->layoutInitialized;
            overlayFirst = placed->W > 0;
        }
    } c;
    // The probes need their targets before the refresh, since the callback reads through both
    // pointers.
    c.panel = &SceneDoor::inputRun(enc.scene).phone.towerPanel, c.placed = &bottom;
    s.SetTouchOverlay(&o);
    layoutMetrics t;
    t.screenClass = 1, t.screenW = 1366, t.screenH = 1024, t.minTouchTarget = 48;
    refreshLayoutPresentation(s, t, &c);
    EXPECT_EQ(c.calls, 1);
    // Compared by address: the callback must get the scene's own world and not a copy.
    EXPECT_EQ(c.world, &SceneDoor::world(s));
    EXPECT_TRUE(c.controlsFirst);
    EXPECT_TRUE(c.overlayFirst);
    s.SetTouchOverlay(nullptr);
}

// Each update hands the scene's touch overlay the scene's view of the
// touches, in reference pixels; a decided encounter hands it nothing, and the
// overlay never takes the frame's touches.
TEST_F(PhoneSheet, TheUpdateGivesTheTouchOverlayTheScenesTouches) {
    touchcontrols::ButtonState bottom;
    bottom.ID = 7;
    touchcontrols::Overlay o;
    o.AddButton(&bottom);
    s.SetTouchOverlay(&o);
    in.layout = m;
    s.SetInput(&in);
    // Finger 4 goes down at 120, 340 and must come back under the same id and position.
    in.tick({{4, 120, 340, true}});
    ASSERT_TRUE(s.Update());
    ASSERT_TRUE(o.HasMapper());
    const touchcontrols::TouchPosition p = o.MappedForTesting(4);
    EXPECT_TRUE(p.OK);
    EXPECT_DOUBLE_EQ(p.X, 120);
    EXPECT_DOUBLE_EQ(p.Y, 340);
    EXPECT_FALSE(o.MappedForTesting(5).OK);  // no such finger
    EXPECT_GT(bottom.W, 0);        // placed by the same update

    (void)o.Update();  // forgets the mapping
    // A decided encounter: the finger stays down, so a missing mapper can only come from the
    // state.
    SceneDoor::shell(s).state = StateDefeat;
    in.tick({{4, 120, 340, false}});
    (void)s.Update();
    EXPECT_FALSE(o.HasMapper());
    // The input is destroyed before the encounter and the overlay is local, so both addresses are
    // withdrawn.
    s.SetInput(nullptr);
    s.SetTouchOverlay(nullptr);
}

// ---- Escalation on the phone ----

struct PhoneEscalation : PhoneSheet {
    escalationState& e = modes.escalation;
    const std::vector<data::EscalationModifier>& cards = data::EscalationModifiers();

    // The middle slot is left empty on purpose: it gives no row, yet the ids keep the slot
    // numbers, inspect:0 and inspect:2.
    PhoneEscalation() {
        SceneDoor::world(s).gameMode = ModeEscalation;
        e.choices = {&cards[0], nullptr, &cards[2]};
        e.picking = true;
    }
    std::vector<std::string> rowIDs() {
        std::vector<std::string> ids;
        for (const auto& r : phoneEscalationContent(s).rows) ids.push_back(r.id);
        return ids;
    }
    // A tap through the sheet on the row or button with this id.
    void tap(std::string_view id) {
        const phoneDecisionContent sheet = phoneEscalationContent(s);
        // layout() reads the fixture's fields, so the sheet and its page are copied there to find
        // the rectangle at the present scroll. The updates below work on the scene's own page.
        rows = sheet.rows, acts = sheet.actions;
        st = e.phone.page;
        const phoneControlRect r = phoneDecisionRectOf(layout(), id);
        // An id the sheet does not have gives no width, and the tap stops here instead of landing
        // elsewhere.
        ASSERT_GT(r.W, 0) << id;
        in.tick({{7, r.X + 4, r.Y + 4, true}});
        updatePhoneEscalation(s, &in, m);
        // The finger is lifted, and this second update carries out the choice.
        in.tick({});
        updatePhoneEscalation(s, &in, m);
    }
};

TEST_F(PhoneEscalation, ChoiceSheetInspectsThenChooses) {
    EXPECT_EQ(phoneEscalationContent(s).title, "CHOOSE MODIFIER");
    EXPECT_EQ(rowIDs(), (std::vector<std::string>{"inspect:0", "inspect:2"}));
    EXPECT_EQ(phoneEscalationContent(s).actions[0].label, "CHOOSE MODIFIER");
    // Choosing is possible only after a card has been inspected.
    EXPECT_FALSE(phoneEscalationContent(s).actions[0].enabled);

    tap("inspect:0");
    tap("inspect:2");
    EXPECT_TRUE(e.phone.inspected);
    // The second inspection replaces the first.
    EXPECT_EQ(e.phone.selected, 2);
    auto sheet = phoneEscalationContent(s);
    EXPECT_FALSE(sheet.rows[0].selected);
    // Row 1 stands for slot 2, because the empty slot has no row.
    EXPECT_TRUE(sheet.rows[1].selected);
    std::string name = cards[2].Name;
    // The cast matters: toupper is undefined for a negative char.
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(sheet.actions[0].label, "CHOOSE " + name);

    // The cancel action does nothing on the choice sheet.
    in.tick({});
    in.actions = {"cancel"};
    updatePhoneEscalation(s, &in, m);
    EXPECT_TRUE(e.picking && e.phone.inspected);

    tap("choose");
    EXPECT_FALSE(e.picking);
    ASSERT_EQ(e.active.size(), 1u);
    // The active list points at the card in the shared table.
    EXPECT_EQ(e.active[0], &cards[2]);
    // Choosing also clears the inspection, so a later choice starts without a selected card.
    EXPECT_FALSE(e.phone.inspected);
    EXPECT_FALSE(phoneEscalationSheetOpen(s, m));
}

TEST_F(PhoneEscalation, IdentifiersThatDoNothing) {
    // An empty slot, indices outside the three slots, text that is not wholly a number, choose
    // with nothing inspected, purge without its page, and ids nobody uses.
    const char* ids[] = {"inspect:1", "inspect:3", "inspect:-1", "inspect:x", "inspect:", "inspect:0x", "choose", "purge", "?", ""};
    for (const char* id : ids) {
        SCOPED_TRACE(id);
        // Called directly, past the sheet, so a disabled button cannot be what stops the id.
        activatePhoneEscalation(s, id);
        EXPECT_FALSE(e.phone.inspected);
        EXPECT_TRUE(e.picking);
        EXPECT_TRUE(e.active.empty());
    }
}

TEST_F(PhoneEscalation, PurgeSheetAndItsWayBack) {
    // One modifier is active, so the most recent one named on the purge sheet must be this card.
    e.active.push_back(&cards[5]);
    e.showPurge = true;
    EXPECT_EQ(phoneEscalationContent(s).actions.back().id, "review_purge");
    tap("review_purge");
    auto sheet = phoneEscalationContent(s);
    EXPECT_EQ(sheet.title, "PURGE MODIFIER?");
    EXPECT_EQ(sheet.rows[0].body, "Remove your most recent modifier instead of adding a new one.\n" + cards[5].Description);

    // Cancel returns to the choice sheet with the page reset.
    e.phone.page.scroll = 30;
    in.tick({});
    in.actions = {"cancel"};
    updatePhoneEscalation(s, &in, m);
    EXPECT_FALSE(e.phone.purge);
    EXPECT_EQ(e.phone.page.scroll, 0);

    // The cancel left the choice sheet usable, so the purge page can be opened again.
    tap("review_purge");
    tap("purge");
    // The purge takes the place of a pick: it removes the modifier and ends the picking.
    EXPECT_TRUE(e.active.empty());
    EXPECT_FALSE(e.picking);
}

TEST_F(PhoneEscalation, ReadOnlyListAndWeights) {
    e.picking = false;
    e.phoneInspect = true;
    auto sheet = phoneEscalationContent(s);
    EXPECT_EQ(sheet.title, "ACTIVE MODIFIERS / PAUSED");
    // An empty list still shows one row, which says that there are no modifiers.
    ASSERT_EQ(sheet.rows.size(), 1u);
    EXPECT_EQ(sheet.rows[0].title, "NO MODIFIERS YET");

    // Copies let the weights be set without altering the shared table.
    data::EscalationModifier minus = cards[0], plus = cards[1];
    minus.Weight = -3, plus.Weight = 5;
    e.active = {&minus, &plus};
    sheet = phoneEscalationContent(s);
    // A negative weight brings its own sign, while a positive one gets a plus added.
    EXPECT_TRUE(sheet.rows[0].body.ends_with("\nScore weight: -3"));
    EXPECT_TRUE(sheet.rows[1].body.ends_with("\nScore weight: +5"));
    // Rows without an id cannot be chosen, which keeps the list read-only.
    EXPECT_TRUE(sheet.rows[0].id.empty());

    // The cancel action closes the list.
    in.tick({});
    in.actions = {"cancel"};
    updatePhoneEscalation(s, &in, m);
    EXPECT_FALSE(e.phoneInspect);
}

TEST_F(PhoneEscalation, TheChipOpensTheListAndTheSheetHoldsTheFrame) {
    e.picking = false;
    e.choices = {};
    struct : wrappedTextMeasure {
        double WrappedTextHeight(std::string_view t, double, double z) const override { return t.empty() ? 0 : 1.2 * z; }
    } oneLine;
    // The phone's game area starts at 120, 90, so the chip sits 8 to the right of that corner and
    // 6 below it, as high as the touch target of 62.
    const phoneControlRect chip = phoneEscalationHUDRect(oneLine, m);
    EXPECT_EQ(chip.X, 128);
    EXPECT_EQ(chip.Y, 96);
    EXPECT_EQ(chip.W, 160);
    EXPECT_EQ(chip.H, 62);

    // The chip answers to the press itself; no lift is needed before the list opens.
    in.tick({{4, chip.X + 1, chip.Y + 1, true}});
    updatePhoneTouchFrame(s, &in, m, 1.0 / 60);
    EXPECT_TRUE(e.phoneInspect);
    // Consuming the touch keeps the press that opened the list from acting on anything beneath it.
    EXPECT_TRUE(SceneDoor::inputRun(enc.scene).phone.touchesConsumed);
    EXPECT_TRUE(phoneEscalationSheetOpen(s, m));

    // While the sheet is open the simulation does not advance; closed, it does.
    in.layout = m;
    s.SetInput(&in);
    // The replay tick serves as the measure of simulation steps: equal while held, larger once the
    // sheet is closed.
    const uint64_t tick0 = SceneDoor::world(s).replayTick;
    in.tick({});
    ASSERT_TRUE(s.Update().has_value());
    EXPECT_EQ(SceneDoor::world(s).replayTick, tick0);
    e.phoneInspect = false;
    in.tick({});
    ASSERT_TRUE(s.Update().has_value());
    EXPECT_GT(SceneDoor::world(s).replayTick, tick0);
    s.SetInput(nullptr);
}

// ---- The tablet footer ----

layoutMetrics tabletMetrics(double screenW) {
    // Only the width varies between cases. The height keeps its default, and the expected button
    // top of 960 is 120 above a bottom of 1080.
    layoutMetrics m;
    m.screenClass = 1;
    m.screenW = screenW;
    m.minTouchTarget = 44, m.footerHeight = 72;
    return m;
}

TEST(TabletFooter, ControlsShareTheSpareWidth) {
    // 36 + 4 x 60 wide: no spare, four controls of 60.
    const tabletFooterControls c = tabletFooterControlsRects(tabletMetrics(920));
    ASSERT_TRUE(c.ok);
    // The 36 are 6 at each end and three gaps of 8; with four controls of 60 that fills 276
    // exactly.
    EXPECT_EQ(tabletFooterControlsArea(tabletMetrics(920)).W, 276);
    for (const phoneControlRect* r : {&c.wave, &c.autoToggle, &c.playPause, &c.speedMenu}) EXPECT_EQ(r->W, 60);
    EXPECT_EQ(c.autoToggle.X, c.wave.X + 68);
    EXPECT_EQ(c.speedMenu.Right(), tabletFooterControlsArea(tabletMetrics(920)).Right() - 6);
    EXPECT_FALSE(tabletFooterControlsRects(tabletMetrics(341)).ok);  // one pixel short

    // The full tablet: spare 300 shared 2 : 1 : 2.5 : 2.5.
    const tabletFooterControls f = tabletFooterControlsRects(tabletMetrics(1920));
    // The area is 576 wide, so 576 - 276 = 300 is spare, or 37.5 for each of 8 parts: wave gets 60
    // + 75 = 135, auto 97.5, the other two 153.75.
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.wave.X, 1350);
    EXPECT_EQ(f.wave.W, 135);
    EXPECT_DOUBLE_EQ(f.autoToggle.W, 97.5);
    EXPECT_DOUBLE_EQ(f.speedMenu.W, 153.75);
    EXPECT_EQ(f.wave.Y, 1008);
    // The phone class has no such footer, so the result is marked as not ok.
    EXPECT_FALSE(tabletFooterControlsRects(phoneClassMetrics()).ok);

    const phoneControlRect b = tabletOverlayBottomButtonRect(tabletMetrics(1920));
    // Centred: (1920 - 160) / 2.
    EXPECT_EQ(b.X, 880);
    EXPECT_EQ(b.Y, 960);
    EXPECT_EQ(b.W, 160);
    EXPECT_EQ(b.H, 62);
}

TEST(TabletFooter, PressedLook) {
    const phoneControlRect r{100, 100, 60, 60};
    // X 160 is exactly the right edge of the rectangle, which still counts as inside.
    const std::vector<geom::Vec2> finger = {{160, 130}};
    struct Case {
        const char* name;
        uint8_t base;
        tabletPointer p;
        uint8_t want;
    };
    // In these cases 0 is at rest, 1 hovered, 3 pressed, 4 active and 5 disabled. A press
    // overrides active but not disabled, hover changes only a resting control, and either of the
    // first two flags stops all pointer effects. The finger cases park the mouse at -1e9, where it
    // touches nothing.
    const Case cases[] = {
        {"resting finger on the edge", 0, {false, false, -1e9, -1e9, false, finger}, 3},
        {"finger on a disabled control", 5, {false, false, -1e9, -1e9, false, finger}, 5},
        {"mouse over", 0, {false, false, 120, 120, false, {}}, 1},
        {"mouse over an active control", 4, {false, false, 120, 120, false, {}}, 4},
        {"mouse held over", 4, {false, false, 120, 120, true, {}}, 3},
        {"hover suppressed", 0, {true, false, 120, 120, true, finger}, 0},
        {"versus input blocked", 0, {false, true, 120, 120, true, finger}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tabletFooterControlSurfaceState(c.base, c.p, r), c.want);
    }
}

// Fixture for a campaign on the full tablet. The member c is computed from m, so m must be
// declared first.
struct TabletFooterTaps : ::testing::Test {
    headlessEncounter enc;
    Scene& s = enc.scene;
    layoutMetrics m = tabletMetrics(1920);
    tabletFooterControls c = tabletFooterControlsRects(m);

    TabletFooterTaps() {
        data::Init();
        enc.enterCampaign(4, 7, int64_t(data::DifficultyTier::Normal), 1);
    }
    // Press and release arrive in one snapshot at the control's centre, and go through the whole
    // dispatcher and not straight to the footer's handler.
    void tapThroughDispatcher(const phoneControlRect& r) {
        inputSnapshot in;
        in.primaryPress = in.leftRelease = true;
        in.x = r.X + r.W / 2, in.y = r.Y + r.H / 2;
        in.layout = m;
        dispatchPlayerInput(s, in);
    }
};

TEST_F(TabletFooterTaps, LooksFollowTheWaveState) {
    auto l = tabletFooterControlLooks(s);
    EXPECT_EQ(l.wave.label, "WAVE");
    EXPECT_EQ(l.wave.state, 0);
    EXPECT_EQ(l.autoToggle.state, 0);
    EXPECT_EQ(l.playPause.label, "PAUSE");
    EXPECT_TRUE(l.speedMenu.speedText);

    // Automatic sending shows on two controls: the wave control changes its label, and both turn
    // active.
    SceneDoor::waves(s).waveMgr.AutoSend = true;
    l = tabletFooterControlLooks(s);
    EXPECT_EQ(l.wave.label, "AUTO");
    EXPECT_EQ(l.wave.state, 4);
    EXPECT_EQ(l.wave.color, (data::Color{0, 255, 100, 255}));
    EXPECT_EQ(l.autoToggle.state, 4);
    EXPECT_EQ(l.autoToggle.color, (data::Color{0, 255, 100, 255}));

    SceneDoor::world(s).gameMode = ModeVersus;
    l = tabletFooterControlLooks(s);
    EXPECT_EQ(l.wave.label, "AUTO");
    // In versus the wave control is disabled although automatic sending is still on.
    EXPECT_EQ(l.wave.state, 5);
    const int64_t wave0 = SceneDoor::waves(s).waveMgr.WaveNumber;
    // The disabled control still takes the tap, so it cannot fall through to something below, but
    // no wave is sent.
    EXPECT_TRUE(handleTabletFooterControlsInput(s, m, c.wave.X + 1, c.wave.Y + 1));
    EXPECT_EQ(SceneDoor::waves(s).waveMgr.WaveNumber, wave0);

    SceneDoor::world(s).gameMode = ModeCampaign;
    SceneDoor::waves(s).waveMgr.AutoSend = false;
    // With the wave number equal to the number of waves there is none left to send: the label
    // becomes a dash and the control is disabled.
    SceneDoor::waves(s).waveMgr.WaveNumber = int64_t(SceneDoor::waves(s).waves.size());
    l = tabletFooterControlLooks(s);
    EXPECT_EQ(l.wave.label, "\u2014");
    EXPECT_EQ(l.wave.state, 5);
    EXPECT_EQ(l.wave.color, (data::Color{100, 100, 100, 255}));
}

TEST_F(TabletFooterTaps, PauseAndSpeedThroughTheDispatcher) {
    ASSERT_TRUE(c.ok);
    // Starts from index 3 so that the index of 1 after the pause tap is seen to be a change.
    ASSERT_TRUE(submitTrustedCommand(s, indexCommand(commandKind::speedSet, 3)));
    tapThroughDispatcher(c.playPause);
    EXPECT_EQ(s.State(), StatePaused);
    EXPECT_EQ(s.GameSpeedIndex(), 1);
    EXPECT_EQ(tabletFooterControlLooks(s).playPause.label, "PLAY");
    // While paused the speed control reads MENU, so the test resumes play before it tries the
    // speed.
    EXPECT_EQ(tabletFooterControlLooks(s).speedMenu.label, "MENU");
    tapThroughDispatcher(c.playPause);
    EXPECT_NE(s.State(), StatePaused);

    // At the highest allowed index the speed control wraps to 0.
    ASSERT_TRUE(submitTrustedCommand(s, indexCommand(commandKind::speedSet, s.maxAllowedGameSpeedIndex())));
    tapThroughDispatcher(c.speedMenu);
    EXPECT_EQ(s.GameSpeedIndex(), 0);

    // AUTO is the dispatcher's own button; outside the controls nothing is taken.
    EXPECT_FALSE(handleTabletFooterControlsInput(s, m, c.autoToggle.X + 1, c.autoToggle.Y + 1));
    // One pixel left of the wave control is already outside.
    EXPECT_FALSE(handleTabletFooterControlsInput(s, m, c.wave.X - 1, c.wave.Y + 1));
}

}  // namespace
}  // namespace hw::gameplay
