/*
 * Plays recorded input ticks through the host scene of a live pair and checks which presses the
 * view controls, the director panel and the match menu keep for themselves and which reach the
 * local arena. A test describes each tick as a feedTick. The fixture's play hands it to the feed
 * and runs one scene update, so the feed's edges and the scene's ticks advance together.
 * Expectations then read the state the update left: view mode, blocked flag, mapped pointer,
 * towers, director counters. Tests of the point mapping, phone metrics and label texts call those
 * functions directly, without a pair. The fixtures build on each other: the pair, then the
 * director panel, then the match menu.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "internal/data/enemies.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/hud/scales_test.hpp"
#include "internal/scenes/gameplay/input/phone_controls.hpp"
#include "internal/scenes/gameplay/input/phone_layout.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/host/neutral.hpp"
#include "internal/scenes/gameplay/net/test_conn.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/versus/director.hpp"
#include "internal/scenes/gameplay/versus/director_hud.hpp"
#include "internal/scenes/gameplay/versus/pointer.hpp"
#include "internal/versus/live/director.hpp"
#include "internal/ui/surface.hpp"

namespace hw::gameplay {
namespace {

namespace present = hw::versus::present;

// One tick of a recorded player: the actions held and pressed, the left
// button, the pointer and the fingers down.
struct feedTick {
    // These two lists are independent. Listing an action in pressed reports a press on that tick
    // whatever the tick before held, so playing the same tick twice presses a key twice. The
    // mouse, touches and the pad's confirm differ: their presses come from comparing two ticks.
    std::vector<std::string> held, pressed;
    bool mouse = false;
    // The default lies off the screen, so a tick that names no position hovers over nothing.
    // Tables fill the fields by position: held, pressed, mouse, x, y.
    double x = -100, y = -100;
    struct finger {
        int64_t id;
        double x, y;
    };
    std::vector<finger> touches{};
    // A pad whose virtual cursor drives the pointer, and its confirm held.
    bool pad = false, padConfirm = false;
    // Kept apart from x and y so that one tick can have the pad's cursor and the mouse's cursor in
    // different places.
    double padX = -100, padY = -100;
};

// Plays recorded ticks back as the host's input: presses and releases are
// the changes from the tick before.
class recordedFeed final : public InputView {
public:
    // Must run exactly once before each scene update. Skipping it would leave the last press
    // looking new for another tick, and running it twice would lose the edge. Both ticks start
    // empty, so whatever is down on the first one counts as just pressed.
    void next(const feedTick& t) { prev = now, now = t; }
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view a) override { return has(now.pressed, a); }
    bool ActionHeld(std::string_view a) override { return has(now.held, a); }
    bool MouseJustPressed() override { return now.mouse && !prev.mouse; }
    bool MouseHeld() override { return now.mouse; }
    bool MouseJustReleased() override { return !now.mouse && prev.mouse; }
    // While the pad drives, this reports the pad's cursor and MousePosition still reports the
    // mouse. Code that handles a real mouse click has to ask for the latter to learn where the
    // click landed.
    std::pair<double, double> PointerPosition() override {
        return now.pad ? std::pair{now.padX, now.padY} : std::pair{now.x, now.y};
    }
    std::pair<double, double> MousePosition() override { return {now.x, now.y}; }
    bool VirtualCursorActive() override { return now.pad; }
    bool GamepadActionPressed(std::string_view a) override {
        // The pad's confirm is the one action reported here, and just on the tick it goes down. A
        // confirm held over two ticks is one press.
        return a == "confirm" && now.padConfirm && !prev.padConfirm;
    }
    int64_t TouchCount() override { return int64_t(now.touches.size()); }
    void TouchIDs(std::vector<int64_t>& out) override {
        out.clear();
        for (const auto& f : now.touches) out.push_back(f.id);
    }
    void JustPressedTouchIDs(std::vector<int64_t>& out) override {
        out.clear();
        for (const auto& f : now.touches)
            if (find(prev, f.id) == nullptr) out.push_back(f.id);
    }
    // The ids come from the tick before, since a lifted finger is absent from the current one. For
    // such an id TouchPosition fails, and its last place is found through PreviousTouchPosition.
    void JustReleasedTouchIDs(std::vector<int64_t>& out) override {
        out.clear();
        for (const auto& f : prev.touches)
            if (find(now, f.id) == nullptr) out.push_back(f.id);
    }
    bool TouchPosition(int64_t id, double& x, double& y) override { return at(now, id, x, y); }
    bool PreviousTouchPosition(int64_t id, double& x, double& y) override { return at(prev, id, x, y); }

private:
    static bool has(const std::vector<std::string>& list, std::string_view a) {
        return std::find(list.begin(), list.end(), a) != list.end();
    }
    // Returns a pointer into the tick's own list, or null when that finger is not down. The
    // pointer is good until next replaces the ticks.
    static const feedTick::finger* find(const feedTick& t, int64_t id) {
        for (const auto& f : t.touches)
            if (f.id == id) return &f;
        return nullptr;
    }
    static bool at(const feedTick& t, int64_t id, double& x, double& y) {
        const feedTick::finger* f = find(t, id);
        // For an unknown finger x and y keep what the caller had in them, so the result has to be
        // checked before they are read.
        if (f == nullptr) return false;
        x = f->x, y = f->y;
        return true;
    }
    feedTick now, prev;
};

// The host's root of a live pair, its input a recorded feed.
struct versusPointer : ::testing::Test {
    headlessEncounter e;
    memoryConn hostConn{true}, guestConn{false};
    recordedFeed feed;

    // Input, connection, mode and level are all set before OnEnter, and the last check confirms
    // that entering really formed a pair. The helpers below dereference the pair's session and
    // would be meaningless without one.
    void SetUp() override {
        memoryConn::link(hostConn, guestConn);
        setWorkerCount(SceneDoor::world(e.scene), 1);
        e.scene.SetInput(&feed);
        e.scene.SetMultiplayerConn(&hostConn, true, 77, 0);
        e.scene.SetMultiplayerMatchKind(1);
        e.scene.SetMultiplayerMapMode("versus");
        e.scene.SetMode(ModeVersus);
        e.scene.SetLevel(200);
        e.scene.OnEnter();
        ASSERT_TRUE(SceneDoor::versus(e.scene).paired());
    }
    void TearDown() override {
        e.scene.OnExit();
        // The feed is destroyed before the scene, so the scene's pointer to it is dropped here,
        // after OnExit has had its last chance to use it.
        e.scene.SetInput(nullptr);
    }
    // A failed assertion in here ends this helper but not the test that called it. State that must
    // be seen in the middle of a gesture has to be read between two calls, since a single call
    // runs through all its ticks.
    void play(const std::vector<feedTick>& ticks) {
        for (const feedTick& t : ticks) {
            feed.next(t);
            ASSERT_TRUE(e.scene.Update());
        }
    }
    const present::versusViewState& view() { return SceneDoor::versus(e.scene).view(); }
    versusProductionSession& session() { return *versusRoom(e.scene).part().production; }
    // The layout of a view on the default screen, as the scene builds it.
    present::VersusPresentationLayout layoutFor(bool split, bool hidden) {
        auto& v = versusRoom(e.scene).part().viewState;
        v.reset();
        v.splitEnabled = split, v.pipHidden = hidden;
        updateVersusProductionLayout(e.scene);
        return session().layout;
    }
};

geom::Vec2 centre(const arena::ArenaViewportRect& r) { return {r.X + r.W / 2, r.Y + r.H / 2}; }

// Above 100 % the opponent's window the frame draws hides no more of the local
// arena's routes than at 100 %: its frame stays where and as large as it was.
TEST_F(versusPointer, AtALargerScaleTheWindowHidesNoMoreOfTheLocalRoutes) {
    const auto& paths = SceneDoor::world(e.scene).paths;
    ASSERT_FALSE(paths.empty());
    // The routes' points, one every few units, under the window's frame.
    auto hidden = [&](const present::VersusPresentationLayout& l) {
        int n = 0;
        for (const auto& route : paths)
            for (size_t i = 0; i + 1 < route.size(); ++i)
                for (double t = 0; t < 1; t += 1.0 / 64) {
                    const double x = route[i].X + (route[i + 1].X - route[i].X) * t,
                                 y = route[i].Y + (route[i + 1].Y - route[i].Y) * t;
                    n += l.Opponent.frameContains(x, y);
                }
        return n;
    };
    const auto at100 = layoutFor(false, false);
    ASSERT_TRUE(session().layoutOK && at100.PictureInPicture);
    for (const int scale : {125, 150}) {
        // Declared inside the loop so that the larger scale is in force while layoutFor builds the
        // layout and ends with the pass. at100 was built before it and is the fixed measure for
        // both scales.
        const hud::testing::scopedUIScale scaled{scale};
        const auto grown = layoutFor(false, false);
        ASSERT_TRUE(session().layoutOK && grown.PictureInPicture) << scale;
        EXPECT_LE(hidden(grown), hidden(at100)) << scale;
        EXPECT_EQ(grown.Opponent.visualFrameRect(), at100.Opponent.visualFrameRect()) << scale;
    }
}

// The pane is half the arena's 1920 by 1080 in both directions, so a point inside it doubles:
// (480, 270) becomes (960, 540). A render of 3840 by 2160 at scale 2 is the same arena again and
// gives the same answer. Both edges belong to the pane, while half a unit outside maps nowhere, as
// do a zero scale, a zero size and a position that is not a number.
TEST(versusPointerMapping, ASurfaceMapsOntoTheArenaItShows) {
    struct mapCase {
        const char* name;
        double x, y;
        int64_t renderW, renderH;
        double scale;
        bool ok;
        double ax, ay;
    };
    // The local pane (0, 0, 960, 540) of a 1920 by 1080 screen.
    const mapCase cases[] = {
        {"the pane's centre", 480, 270, 1920, 1080, 1, true, 960, 540},
        {"its top-left edge", 0, 0, 1920, 1080, 1, true, 0, 0},
        {"its bottom-right edge", 960, 540, 1920, 1080, 1, true, 1920, 1080},
        {"just right of it", 960.5, 270, 1920, 1080, 1, false, 0, 0},
        {"just above it", 480, -0.5, 1920, 1080, 1, false, 0, 0},
        {"a render at twice the size", 480, 270, 3840, 2160, 2, true, 960, 540},
        {"no render scale", 480, 270, 1920, 1080, 0, false, 0, 0},
        {"no render size", 480, 270, 0, 1080, 1, false, 0, 0},
        {"not a number", std::nan(""), 270, 1920, 1080, 1, false, 0, 0},
    };
    for (const mapCase& c : cases) {
        SCOPED_TRACE(c.name);
        const versusLocalPoint p = mapVersusSurfacePoint(c.x, c.y, 0, 0, 960, 540, c.renderW, c.renderH, c.scale);
        EXPECT_EQ(p.ok, c.ok);
        // A refused point has no coordinates worth comparing; its ax and ay in the table are
        // fillers.
        if (!c.ok || !p.ok) continue;
        EXPECT_NEAR(p.x, c.ax, 1e-9);
        EXPECT_NEAR(p.y, c.ay, 1e-9);
    }
    // A pane of another shape letterboxes the surface: its bands map nowhere.
    EXPECT_FALSE(mapVersusSurfacePoint(480, 10, 0, 0, 960, 900, 1920, 1080, 1).ok);
    // The pane is 900 high but a 16:9 surface 960 wide is 540 high, which leaves bands of (900 -
    // 540) / 2 = 180 above and below. So y = 10 falls in the upper band, and y = 450 becomes (450
    // - 180) * 2 = 540.
    const versusLocalPoint mid = mapVersusSurfacePoint(480, 450, 0, 0, 960, 900, 1920, 1080, 1);
    ASSERT_TRUE(mid.ok);
    EXPECT_NEAR(mid.x, 960, 1e-9);
    EXPECT_NEAR(mid.y, 540, 1e-9);
}

TEST_F(versusPointer, EachViewMapsTheScreenOntoTheLocalArena) {
    // The three layouts are copies taken one after another from the same session, so each case
    // below tests against the layout of its own view, whichever one the scene was left in.
    const auto pip = layoutFor(false, false), split = layoutFor(true, false), card = layoutFor(false, true);
    const geom::Vec2 inset = centre(pip.Opponent.Viewport), localPane = centre(split.Local.Viewport),
                     opponentPane = centre(split.Opponent.Viewport), cardMid = centre(card.OpponentStatusCard);
    // With the inset or the card showing, the local arena fills the screen and an open point maps
    // onto itself. The checks that follow make sure this point really is open before the table
    // relies on it.
    const geom::Vec2 open{700, 500};  // clear of the inset and the card
    ASSERT_FALSE(pip.Opponent.frameContains(open.X, open.Y));
    ASSERT_FALSE(present::Contains(card.OpponentStatusCard, open.X, open.Y));
    struct viewCase {
        const char* name;
        const present::VersusPresentationLayout* l;
        geom::Vec2 at;
        bool ok;
        geom::Vec2 want;
    };
    const viewCase cases[] = {
        {"the inset's view, beside the inset", &pip, open, true, open},
        {"the inset's view, on the inset", &pip, inset, false, {}},
        {"the inset's view, on its label", &pip, centre(pip.Opponent.Label), false, {}},
        {"split, the local pane's centre", &split, localPane, true, {960, 540}},
        {"split, the opponent's pane", &split, opponentPane, false, {}},
        {"hidden inset, beside the card", &card, open, true, open},
        {"hidden inset, on the card", &card, cardMid, false, {}},
    };
    for (const viewCase& c : cases) {
        SCOPED_TRACE(c.name);
        const versusLocalPoint p = mapVersusLocalLayoutPoint(*c.l, c.at.X, c.at.Y, 1920, 1080, 1);
        EXPECT_EQ(p.ok, c.ok);
        if (!c.ok || !p.ok) continue;
        EXPECT_NEAR(p.x, c.want.X, 1e-9);
        EXPECT_NEAR(p.y, c.want.Y, 1e-9);
    }
    // Only the mode differs from the split layout; the rectangles stay.
    // HoldingThePeekShowsTheOpponentUntilReleased reads the same point as unblocked in split view,
    // so here the mode is what refuses it.
    present::VersusPresentationLayout peek = split;
    peek.Mode = present::versusViewModePeek;
    EXPECT_FALSE(mapVersusLocalLayoutPoint(peek, 700, 500, 1920, 1080, 1).ok) << "the opponent fills the screen";
}

// Holding the peek shows the opponent and keeps the pointer from the local
// arena; letting go returns to the view underneath.
TEST_F(versusPointer, HoldingThePeekShowsTheOpponentUntilReleased) {
    // The first list is held actions, the second pressed ones: splitting is one press, while the
    // peek lasts as long as its key is held. The peek lies over the view underneath without
    // replacing it, which is why the last step expects split and not the inset.
    const feedTick split{{}, {"toggle_split_view"}}, hold{{"opponent_peek"}, {}}, none;
    struct step {
        feedTick tick;
        uint8_t mode;
        bool blocked;
    };
    const step steps[] = {
        {split, present::versusViewModeSplit, false},
        {hold, present::versusViewModePeek, true},
        {hold, present::versusViewModePeek, true},
        {none, present::versusViewModeSplit, false},
    };
    int n = 0;
    for (const step& s : steps) {
        SCOPED_TRACE(n++);
        play({s.tick});
        EXPECT_EQ(view().mode(), s.mode);
        EXPECT_EQ(SceneDoor::versus(e.scene).inputBlocked(), s.blocked);
        const auto [x, y] = mapLocalPointerPosRef(e.scene, 700, 500);
        // An exact comparison is right here, because the blocked position is a constant handed
        // through as it is and not a computed value.
        EXPECT_EQ(x == versusBlockedPosition && y == versusBlockedPosition, s.blocked);
    }
    // Paused, the local arena shows alone: the held peek lets go and blocks nothing.
    SceneDoor::shell(e.scene).state = StatePaused;
    play({hold});
    EXPECT_FALSE(view().peekHeld);
    EXPECT_FALSE(SceneDoor::versus(e.scene).inputBlocked());
    EXPECT_NE(mapLocalPointerPosRef(e.scene, 700, 500).first, versusBlockedPosition);
}

// While the opponent's view holds the screen, the arena's keys do nothing either.
TEST_F(versusPointer, TheHeldPeekKeepsTheKeysFromTheArena) {
    auto& sel = SceneDoor::inputRun(e.scene).sel;
    // With fewer than two unlocked towers the next-tower key could not change the selection, and
    // the last expectation would fail for a reason that has nothing to do with the peek.
    ASSERT_GE(sel.cachedUnlocked.size(), 2u);
    play({{{}, {"toggle_split_view"}}});
    const std::string before = sel.tower;
    // The peek starts in the same tick as the key press, so this also requires the view controls
    // to run before the arena reads its keys. The other order would let the press through on the
    // first tick of a peek.
    play({{{"opponent_peek"}, {"next_tower"}}});
    ASSERT_TRUE(SceneDoor::versus(e.scene).inputBlocked());
    EXPECT_EQ(sel.tower, before);
    // The empty tick lets go of the peek first; the key then acts in a tick that begins with the
    // local arena showing.
    play({feedTick{}, {{}, {"next_tower"}}});
    EXPECT_NE(sel.tower, before) << "the same key acts once the local arena shows again";
}

// Under the held peek the arena's own menu keys do nothing: Cancel opens no
// match menu until the local arena shows again.
TEST_F(versusPointer, TheHeldPeekKeepsCancelFromTheMatchMenu) {
    // Follows the same pattern as the tower key: both actions share one tick, so Cancel is refused
    // on the very tick the peek begins. Afterwards an empty tick releases the peek before Cancel
    // is tried again.
    play({{{}, {"toggle_split_view"}}});
    play({{{"opponent_peek"}, {"cancel"}}});
    ASSERT_TRUE(SceneDoor::versus(e.scene).inputBlocked());
    EXPECT_FALSE(SceneDoor::presentation(e.scene).pauseMenuOpen);
    play({feedTick{}, {{}, {"cancel"}}});
    EXPECT_TRUE(SceneDoor::presentation(e.scene).pauseMenuOpen) << "the same key acts once the arena shows again";
}

// While a panel or dialog of the local scene holds the player, the local
// arena shows alone: the held peek lets go and keeps nothing from the arena.
TEST_F(versusPointer, APanelOfTheSceneShowsTheLocalArenaAlone) {
    struct panelCase {
        const char* name;
        void (*open)(scenePresentation&, bool);
    };
    // Each case switches the panel's own state on or off instead of playing the input that opens
    // it, so no other key or click takes part in the result.
    const panelCase cases[] = {
        {"the targeting panel", [](scenePresentation& p, bool on) { p.uiAnim.targetingSlide = on ? 1 : 0; }},
        {"the controls help", [](scenePresentation& p, bool on) { p.uiAnim.showKeybindHelp = on; }},
    };
    const feedTick hold{{"opponent_peek"}, {}};
    for (const panelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty tick ends what the case before held, so each case begins with a new peek over
        // a composed pair.
        play({feedTick{}, hold});
        ASSERT_TRUE(SceneDoor::versus(e.scene).inputBlocked());
        c.open(SceneDoor::presentation(e.scene), true);
        // This answer follows the panel's state at once. The peek and the blocked flag are let go
        // by the next tick, which is why the key stays held through it below.
        EXPECT_TRUE(versusProductionDirectLocalPresentation(e.scene));
        play({hold});
        EXPECT_FALSE(view().peekHeld);
        EXPECT_FALSE(SceneDoor::versus(e.scene).inputBlocked());
        EXPECT_NE(mapLocalPointerPosRef(e.scene, 700, 500).first, versusBlockedPosition);
        c.open(SceneDoor::presentation(e.scene), false);
        play({feedTick{}});
        EXPECT_FALSE(versusProductionDirectLocalPresentation(e.scene)) << "the pair shows again";
    }
}

// Each arena of the pair draws its waveform in colours of its own, the
// local one in the career's when it names them; outside a pair the default.
TEST_F(versusPointer, EachArenaHasItsWaveformPalette) {
    EXPECT_EQ(versusWaveformPaletteOf(e.scene), 1) << "the host's arena 0";
    EXPECT_EQ(versusWaveformPaletteOf(*session().opponent), 2);
    EXPECT_EQ(versusWaveformPalette(0, 4), 4) << "a career palette wins";
    headlessEncounter plain;
    EXPECT_EQ(versusWaveformPaletteOf(plain.scene), 0);
}

// Clicks and taps on the view's own controls change the view and never
// reach the arena.
TEST_F(versusPointer, ClicksAndTapsOnTheViewControls) {
    // Every control's rectangle is taken from the layout that shows it: HIDE and the drag handle
    // from the inset's view, the card from the hidden view, the opponent's header from the split
    // one.
    const auto pip = layoutFor(false, false), split = layoutFor(true, false), card = layoutFor(false, true);
    const geom::Vec2 hide = centre(present::versusPIPHideButtonRect(pip)),
                     handle = centre(present::versusPIPDragHandleRect(pip)), inset = centre(pip.Opponent.Viewport),
                     show = centre(card.OpponentStatusCard), header = centre(split.Opponent.Label);
    // Press and release happen at the same point, so the gesture has no movement that could count
    // as a drag. That is what lets the click on the inset's header split the view instead of
    // moving the inset.
    auto click = [](geom::Vec2 p) { return std::vector<feedTick>{{{}, {}, true, p.X, p.Y}, {{}, {}, false, p.X, p.Y}}; };
    auto tap = [](geom::Vec2 p) {
        feedTick down;
        down.touches = {{7, p.X, p.Y}};
        // The empty second tick lifts the finger, which the feed reports as the release of id 7.
        return std::vector<feedTick>{down, feedTick{}};
    };
    struct controlCase {
        const char* name;
        bool split, hidden;  // the view before
        std::vector<feedTick> ticks;
        bool wantSplit, wantHidden;
    };
    const controlCase cases[] = {
        {"a click on HIDE hides the inset", false, false, click(hide), false, true},
        {"a click on the card shows it again", false, true, click(show), false, false},
        {"a click on the inset's header without a drag splits", false, false, click(handle), true, false},
        {"a click on the opponent's header in split returns", true, false, click(header), false, false},
        {"a tap on HIDE", false, false, tap(hide), false, true},
        {"a tap on the card", false, true, tap(show), false, false},
        {"a tap on the inset's header", false, false, tap(handle), true, false},
    };
    for (const controlCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with nothing down, so that its first tick is a real press edge for
        // mouse and touch alike.
        play({feedTick{}});
        auto& v = versusRoom(e.scene).part().viewState;
        v.reset();
        v.splitEnabled = c.split, v.pipHidden = c.hidden;
        feed.next(c.ticks.front());
        ASSERT_TRUE(e.scene.Update());
        // The consumed flags belong to one tick, so they are read right after the press, before
        // the rest of the gesture overwrites them.
        const versusViewPointers& p = *session().pointers;
        EXPECT_TRUE(p.mouseConsumed || p.touchConsumed) << "the press is the view's";
        play({c.ticks.begin() + 1, c.ticks.end()});
        EXPECT_EQ(view().splitEnabled, c.wantSplit);
        EXPECT_EQ(view().pipHidden, c.wantHidden);
        // The mapped pointer alone does not prove that the arena ignored the press. A tower
        // standing here would show that it acted on it.
        EXPECT_TRUE(SceneDoor::world(e.scene).towers.empty());
    }
    // A press held on the inset peeks while held.
    play({feedTick{}});
    versusRoom(e.scene).part().viewState.reset();
    // Two ticks with the button down and no movement make the press a hold, not a click. The
    // return hint then names the mouse as what to release. Once no mouse press holds the peek, the
    // hint falls back on the key label it was given.
    play({{{}, {}, true, inset.X, inset.Y}, {{}, {}, true, inset.X, inset.Y}});
    EXPECT_TRUE(view().peekHeld);
    EXPECT_EQ(versusOpponentReturnHint(e.scene, "V"), "RELEASE MOUSE: RETURN TO PIP");
    play({{{}, {}, false, inset.X, inset.Y}});
    EXPECT_FALSE(view().peekHeld);
    EXPECT_EQ(versusOpponentReturnHint(e.scene, "V"), "RELEASE V: RETURN TO PIP");
}

// A click in the local pane places the tower where the player clicked, in
// the arena's own coordinates; a click elsewhere places nothing.
TEST_F(versusPointer, APlacementThroughThePaneLandsWhereThePlayerClicked) {
    const auto split = layoutFor(true, false), pip = layoutFor(false, false);
    // A free spot of the arena, clear of the inset, and where the split pane shows it.
    geom::Vec2 spot{-1, -1};
    for (double y = 300; y < 900 && spot.X < 0; y += 20)
        for (double x = 500; x < 1300 && spot.X < 0; x += 20)
            if (canPlaceTowerForPlayer(SceneDoor::world(e.scene), 0, x, y) && !pip.Opponent.frameContains(x, y))
                spot = {x, y};
    ASSERT_GE(spot.X, 0) << "a free spot on the arena";
    const auto b = newVersusProductionBlit(1920, 1080, split.Local.Viewport.X, split.Local.Viewport.Y,
                                           split.Local.Viewport.W, split.Local.Viewport.H, 1);
    ASSERT_TRUE(b);
    // This is the forward direction, from arena to screen: the pane's offset plus the arena
    // position times its scale. The scene has to undo it when it reads the click. With a pane at
    // the origin and a scale of 0.5, an arena spot (600, 400) would be clicked at (300, 200).
    const geom::Vec2 onPane{b->dx + spot.X * b->scale, b->dy + spot.Y * b->scale};
    struct placeCase {
        const char* name;
        bool split;
        std::vector<std::string> held;
        geom::Vec2 click;
        bool placed;
    };
    const placeCase cases[] = {
        {"split, on the local pane", true, {}, onPane, true},
        {"the inset's view, on the arena", false, {}, spot, true},
        {"split, on the opponent's pane", true, {}, centre(split.Opponent.Viewport), false},
        {"peeking", false, {"opponent_peek"}, spot, false},
    };
    for (const placeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto& field = SceneDoor::world(e.scene).towers;
        // All placing cases use the same spot, so a tower left by an earlier one would occupy it.
        // The count bounds the loop in case a sale leaves the list as it is; the check below then
        // reports that.
        for (int i = 0; i < 64 && !field.empty(); ++i) sellTower(e.scene, field.back());
        ASSERT_TRUE(field.empty());
        auto& v = versusRoom(e.scene).part().viewState;
        v.reset();
        v.splitEnabled = c.split;
        SceneDoor::inputRun(e.scene).sel.tower = "pulse";
        // The first tick moves the pointer there without a press, and the next two click. The held
        // actions stay down through all three, so in the last case the peek is already showing
        // when the button goes down.
        play({{c.held, {}, false, c.click.X, c.click.Y},
              {c.held, {}, true, c.click.X, c.click.Y},
              {c.held, {}, false, c.click.X, c.click.Y}});
        const auto& towers = SceneDoor::world(e.scene).towers;
        const Tower* placed = nullptr;
        for (const Tower* t : towers)
            if (t != nullptr) placed = t;
        ASSERT_EQ(placed != nullptr, c.placed);
        if (placed == nullptr) continue;
        // The position has been to the screen and back, so a small rounding difference is allowed.
        // Landing at the pane's own coordinates instead would miss by far more.
        EXPECT_NEAR(placed->Pos.X, spot.X, 1e-6);
        EXPECT_NEAR(placed->Pos.Y, spot.Y, 1e-6);
    }
}

// The director's panel: what it says, and that presses on it are its own.
struct versusDirectorPanel : versusPointer {
    Scene& opponent() { return *session().opponent; }
    const versus::live::VersusDirectorState& director() { return *versusDirectorOf(e.scene); }
    // Rush needs the opponent's first wave, fermata a hostile in the local arena.
    void arm() {
        SceneDoor::waves(opponent()).waveMgr.WaveNumber = 1;
        World& w = SceneDoor::world(e.scene);
        const data::EnemyDef* def = data::GetEnemy("fast");
        auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, admitToEnemies, def);
        // The place has to be reserved before the enemy is built and committed, since the
        // admission is what creates it. A failed reservation ends this helper here.
        ASSERT_TRUE(ok);
        const geom::Vec2 at = w.paths.at(0).front();
        w.commitEnemy(admitToEnemies, adm.newEnemy(def, 0, at.X, at.Y, 1));
    }
    versusDirectorHUDView hud() { return versusDirectorHUDData(e.scene); }
};

TEST_F(versusDirectorPanel, ItShowsWhileThePairIsComposed) {
    play({feedTick{}});
    // A snapshot, not a live view: it is fetched again after arm before the new texts are
    // compared. No tick is needed in between, because the data is derived from the current state
    // whenever it is asked for.
    versusDirectorHUDView d = hud();
    ASSERT_TRUE(d.ok);
    const auto& panel = d.layout.Panel;
    EXPECT_NEAR(panel.X, 770, 1e-6);
    EXPECT_NEAR(panel.Y, 905.28, 1e-6);
    EXPECT_NEAR(panel.W, 660, 1e-6);
    EXPECT_NEAR(panel.H, 96, 1e-6);
    // The area kept from the view controls is the drawn panel itself, so the two must agree. When
    // the panel is hidden it has to vanish with it, or an invisible rectangle would go on taking
    // presses.
    const auto ex = versusDirectorViewControlExclusion(e.scene);
    ASSERT_TRUE(ex);
    EXPECT_EQ(ex->X, panel.X);
    EXPECT_EQ(ex->H, panel.H);
    EXPECT_EQ(d.seat, 0);
    EXPECT_EQ(d.rush.Text, "AWAIT OPPONENT WAVE");
    EXPECT_EQ(d.fermata.Text, "NO LOCAL HOSTILES");
    EXPECT_FALSE(d.rush.Enabled || d.fermata.Enabled);
    arm();
    d = hud();
    EXPECT_TRUE(d.rush.Enabled && d.fermata.Enabled);
    EXPECT_EQ(d.rush.Text, "READY");

    // Hidden for clean captures and while the local arena shows alone.
    SceneDoor::dev(e.scene).mcpCleanCapture = true;
    EXPECT_FALSE(hud().ok);
    EXPECT_FALSE(versusDirectorViewControlExclusion(e.scene));
    SceneDoor::dev(e.scene).mcpCleanCapture = false;
    SceneDoor::shell(e.scene).state = StatePaused;
    EXPECT_FALSE(hud().ok);
    SceneDoor::shell(e.scene).state = StatePlaying;
    EXPECT_TRUE(hud().ok);
}

// Each press asks once, only an enabled command, and every press on the
// panel stays off the arena for its tick.
TEST_F(versusDirectorPanel, PressesActOnceAndStayOffTheArena) {
    play({feedTick{}});
    const auto l = hud().layout;
    const geom::Vec2 rush = centre(l.RushButton), fermata = centre(l.FermataButton);
    // The middle of the gap, from the right edge of one button to the left edge of the other. It
    // lies on the panel but on neither button, which separates keeping a press off the arena from
    // asking for a command.
    const geom::Vec2 between{(l.RushButton.X + l.RushButton.W + l.FermataButton.X) / 2, rush.Y};
    ASSERT_FALSE(present::Contains(l.RushButton, between.X, between.Y));
    ASSERT_FALSE(present::Contains(l.FermataButton, between.X, between.Y));
    feedTick keys;
    keys.pressed = {"versus_rush", "versus_fermata"};
    feedTick touch;
    touch.touches = {{7, rush.X, rush.Y}};
    // The pad's cursor drives the pointer: its confirm acts where it points,
    // a mouse click where the mouse's own cursor is.
    feedTick padConfirm;
    // The mouse stays at its default place off the screen, so a rush here can come from nothing
    // but the pad's cursor and its confirm.
    padConfirm.pad = padConfirm.padConfirm = true, padConfirm.padX = rush.X, padConfirm.padY = rush.Y;
    // The pad's cursor rests between the buttons while the mouse clicks on rush. One rush is
    // expected, so the click has to be tested where the mouse is; using the common pointer
    // position would find no button.
    feedTick clickBesidePad;
    clickBesidePad.pad = true, clickBesidePad.padX = between.X, clickBesidePad.padY = between.Y;
    clickBesidePad.mouse = true, clickBesidePad.x = rush.X, clickBesidePad.y = rush.Y;
    // The blocks column is about the whole input being blocked during the press. Keys have no
    // position to withhold, and a touch is claimed by its finger, so those two expect false
    // although they still rush.
    struct pressCase {
        const char* name;
        bool armed;
        feedTick press;
        bool blocks;
        uint32_t rushes, fermatas;
    };
    // The unarmed case has to come first: once armed, the worlds keep their wave and hostile for
    // every later case.
    const pressCase cases[] = {
        {"a click on a disabled fermata", false, {{}, {}, true, fermata.X, fermata.Y}, true, 0, 0},
        {"a click on rush", true, {{}, {}, true, rush.X, rush.Y}, true, 1, 0},
        {"a click between the buttons", true, {{}, {}, true, between.X, between.Y}, true, 0, 0},
        {"both keys in one tick: rush alone", true, keys, false, 1, 0},
        {"a touch on rush", true, touch, false, 1, 0},
        {"the pad's confirm on rush", true, padConfirm, true, 1, 0},
        {"a click on rush with the pad's cursor between the buttons", true, clickBesidePad, true, 1, 0},
    };
    for (const pressCase& c : cases) {
        SCOPED_TRACE(c.name);
        session().director->reset(true);  // full Signal, no cooldowns
        play({feedTick{}});
        if (c.armed) arm();
        // The press tick is played alone because whether the input is blocked has to be read
        // during it, before the later ticks clear it.
        feed.next(c.press);
        ASSERT_TRUE(e.scene.Update());
        EXPECT_EQ(SceneDoor::versus(e.scene).inputBlocked(), c.blocks);
        if (c.press.mouse) {
            const auto [x, y] = mapLocalPointerPosRef(e.scene, c.press.x, c.press.y);
            EXPECT_EQ(x, versusBlockedPosition);
        }
        // Held on, then let go: nothing more is asked.
        play({c.press, feedTick{}});
        EXPECT_EQ(director().Seats[0].RushesSent, c.rushes);
        EXPECT_EQ(director().Seats[0].FermatasCast, c.fermatas);
        // The request number starts over with the director's reset, so it equals the commands of
        // this case. The disabled fermata must leave it at zero, which shows that the command was
        // not even asked for.
        EXPECT_EQ(director().LocalRequestID, uint64_t(c.rushes + c.fermatas));
    }
}

// A touch that starts on the panel is the view controls' until it lifts:
// the arena never reads it, even once it slides off the panel.
TEST_F(versusDirectorPanel, ATouchOnThePanelStaysItsOwnUntilLifted) {
    play({feedTick{}});
    arm();
    // The open point is one the arena reads freely in this view, as the second finger shows below.
    // So the first finger is refused there for where it started and not for where it is.
    const geom::Vec2 rush = centre(hud().layout.RushButton), open{700, 500};
    feedTick down, slid, elsewhere;
    down.touches = {{7, rush.X, rush.Y}};
    slid.touches = {{7, open.X, open.Y}};
    elsewhere.touches = {{8, open.X, open.Y}};
    // The input the arena itself reads through, asked here after a tick just as the arena asks it
    // during one.
    versusLocalPointerInput& arenaInput = session().pointers->localInput;
    double x = 0, y = 0;
    play({down});
    EXPECT_TRUE(session().pointers->touchConsumed);
    play({slid});
    EXPECT_FALSE(arenaInput.TouchPosition(7, x, y));
    EXPECT_EQ(director().Seats[0].RushesSent, 1u);
    // The empty tick lifts finger 7 and ends its claim. Finger 8 then starts at the same open
    // point and is readable there, and the request number still at 1 shows that the slide asked
    // for nothing more.
    play({feedTick{}, elsewhere});
    ASSERT_TRUE(arenaInput.TouchPosition(8, x, y));
    EXPECT_NEAR(x, open.X, 1e-9);
    EXPECT_EQ(director().LocalRequestID, 1u);
}

// While the development tools capture clean frames the panel is gone and a
// press where it was reaches the arena.
TEST_F(versusDirectorPanel, CleanCapturesLeavePressesToTheArena) {
    play({feedTick{}});
    arm();
    // The button's place is read before the panel is hidden, since the hidden panel reports no
    // usable layout.
    const geom::Vec2 rush = centre(hud().layout.RushButton);
    SceneDoor::dev(e.scene).mcpCleanCapture = true;
    feedTick keys;
    keys.pressed = {"versus_rush"};
    // Tries both ways to ask for a rush, a click where the button was and then its key. Neither
    // may raise the request number while the panel is gone.
    play({{{}, {}, true, rush.X, rush.Y}, keys});
    EXPECT_FALSE(SceneDoor::versus(e.scene).inputBlocked());
    EXPECT_EQ(mapLocalPointerPosRef(e.scene, rush.X, rush.Y).first, rush.X);
    EXPECT_EQ(director().LocalRequestID, 0u);
}

// The match menu over a running pair: its keys and clicks act once, nothing
// under it sees a press, and neither arena ever stops for it.
struct sceneRequests final : SceneSetter {
    std::vector<SceneID> asked;
    void SetScene(SceneID id) override { asked.push_back(id); }
};

struct versusMatchMenu : versusDirectorPanel {
    sceneRequests scenes;
    void SetUp() override {
        // The pair has to be entered first; the recorder is attached to a scene that is already
        // running.
        versusDirectorPanel::SetUp();
        e.scene.SetSceneSetter(&scenes);
    }
    bool menuOpen() { return SceneDoor::presentation(e.scene).pauseMenuOpen; }
    feedTick keys(std::vector<std::string> pressed) {
        feedTick t;
        t.pressed = std::move(pressed);
        return t;
    }
    // The centre of the menu's row for an item id.
    geom::Vec2 item(int id) {
        const pauseListLayout l = currentPauseMenuLayout(e.scene);
        const auto r = l.row(pauseMenuIDRow(e.scene, id), 0);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    uint64_t tick(Scene& s) { return SceneDoor::world(s).replayTick; }
};

TEST_F(versusMatchMenu, ItsKeysOpenAndCloseItWhileBothArenasPlayOn) {
    struct keyCase {
        const char* name;
        const char* open;
        const char* close;
    };
    const keyCase cases[] = {
        {"Escape, then Enter on RETURN TO MATCH", "cancel", "confirm"},
        {"Escape, then Escape", "cancel", "cancel"},
        {"P opens it, P closes it", "pause", "pause"},
    };
    for (const keyCase& c : cases) {
        SCOPED_TRACE(c.name);
        play({feedTick{}});
        // Read after the empty tick, so the differences below count just the four ticks that
        // follow: one that opens the menu, two empty ones and one that closes it.
        const uint64_t local = tick(e.scene), other = tick(opponent());
        play({keys({c.open})});
        ASSERT_TRUE(menuOpen());
        // Confirm acts on the selected row. The first case relies on a newly opened menu starting
        // on row 0, since otherwise Enter would choose something else.
        EXPECT_EQ(SceneDoor::presentation(e.scene).pause.selected, 0) << "on RETURN TO MATCH";
        play({feedTick{}, feedTick{}});
        EXPECT_TRUE(menuOpen()) << "one press acts once";
        play({keys({c.close})});
        EXPECT_FALSE(menuOpen());
        EXPECT_NE(e.scene.State(), StatePaused);
        EXPECT_EQ(tick(e.scene) - local, 4u) << "the local arena played every tick";
        EXPECT_EQ(tick(opponent()) - other, 4u);
    }
}

TEST_F(versusMatchMenu, NothingUnderItSeesAPress) {
    play({feedTick{}});
    // Both commands are made ready with a full reset, so a request number of zero below means that
    // the menu kept the press, and not that the director had nothing to offer.
    arm();
    session().director->reset(true);
    const auto l = hud().layout;
    const geom::Vec2 rush = centre(l.RushButton), inset = centre(session().layout.Opponent.Viewport);
    struct pressCase {
        const char* name;
        feedTick press;
        bool closes;  // a click beside the items closes the menu
    };
    const pressCase cases[] = {
        {"a click on RUSH", {{}, {}, true, rush.X, rush.Y}, true},
        {"a click on the inset", {{}, {}, true, inset.X, inset.Y}, true},
        {"the rush key", keys({"versus_rush"}), false},
        {"the split key", keys({"toggle_split_view"}), false},
        {"the peek key held", {{"opponent_peek"}, {}}, false},
    };
    for (const pressCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty tick lets go of whatever the case before held, and Cancel then opens the menu.
        // This needs the menu to be closed at this point, since the same key would close an open
        // one.
        play({feedTick{}, keys({"cancel"})});
        ASSERT_TRUE(menuOpen());
        play({c.press});
        EXPECT_EQ(menuOpen(), !c.closes);
        EXPECT_FALSE(view().peekHeld);
        EXPECT_FALSE(view().splitEnabled);
        EXPECT_EQ(director().LocalRequestID, 0u) << "no command was asked";
        // A click beside the items has closed the menu by now while the button is still down over
        // the inset or RUSH. That remaining hold must not turn into a peek, a command or a tower.
        play({c.press, feedTick{}});  // held on and let go: the press was the menu's
        EXPECT_FALSE(view().peekHeld);
        EXPECT_EQ(director().LocalRequestID, 0u);
        EXPECT_TRUE(SceneDoor::world(e.scene).towers.empty());
        // The key cases leave the menu open, so it is closed here to let the next case's Cancel
        // open it.
        if (menuOpen()) play({keys({"cancel"})});
    }
}

TEST_F(versusMatchMenu, LeaveMatchUnderTheMovedInsetLeavesTheMatch) {
    play({feedTick{}, keys({"cancel"})});
    ASSERT_TRUE(menuOpen());
    const geom::Vec2 leave = item(5);
    // The player dragged the inset over the menu's LEAVE MATCH.
    auto& v = versusRoom(e.scene).part().viewState;
    v.pipAnchorSet = true;
    bool covered = false;
    for (double ax = 0; ax <= 1 && !covered; ax += 0.05)
        for (double ay = 0; ay <= 1 && !covered; ay += 0.05) {
            v.pipAnchor = {ax, ay};
            updateVersusProductionLayout(e.scene);
            covered = session().layout.Opponent.frameContains(leave.X, leave.Y);
        }
    ASSERT_TRUE(covered);
    // Hover first, then press, with the inset lying over the point. No peek may start, because the
    // menu takes the click before the view controls do.
    play({{{}, {}, false, leave.X, leave.Y}, {{}, {}, true, leave.X, leave.Y}});
    EXPECT_FALSE(view().peekHeld);
    EXPECT_FALSE(menuOpen());
    bool heard = false;
    while (auto m = guestConn.recv.TryPop()) heard = heard || m->Type == multiplayer::MsgType::Leave;
    EXPECT_TRUE(heard) << "the peer learns the seat left";
    EXPECT_TRUE(hostConn.closed);
    EXPECT_EQ(SceneDoor::versus(e.scene).competitive().result, 2) << "decided for the seat that stayed";
    EXPECT_TRUE(scenes.asked.empty()) << "the end screen first";
    // The end screen comes some ticks after the result is decided. The limit keeps a match that
    // never reaches it from hanging the test, and the check below then fails.
    for (int i = 0; i < 2000 && e.scene.State() != StateDefeat; ++i) play({feedTick{}});
    ASSERT_EQ(e.scene.State(), StateDefeat);
    // The end screen's LEAVE MATCH [ENTER] goes to the hub.
    play({feedTick{}, keys({"confirm"}), feedTick{}});
    // Compares the whole list, so a second request for the hub would fail as well as a wrong
    // scene.
    EXPECT_EQ(scenes.asked, std::vector<SceneID>{2}) << "the hub";
}

TEST_F(versusMatchMenu, ItClosesWhenTheEndScreenComes) {
    play({feedTick{}, keys({"pause"})});
    ASSERT_TRUE(menuOpen());
    // Ends the match from the other side: the opponent's arena has no lives left while the local
    // menu is still open, and no key is played to close it.
    SceneDoor::world(opponent()).lives = 0;
    for (int i = 0; i < 2000 && e.scene.State() != StateVictory; ++i) play({feedTick{}});
    ASSERT_EQ(e.scene.State(), StateVictory);
    EXPECT_FALSE(menuOpen());
    play({keys({"cancel"})});
    EXPECT_FALSE(menuOpen()) << "the end screen never opens it";
}

// The labels, the card and the buttons show the pointer's state: pressed
// while held over them, focused under the pad's cursor, hovered otherwise,
// edges included.
// On the phone the arenas' content stops 8 above the action bar, and the
// opponent's window stays clear of it.
TEST(versusPointerMapping, ThePhonesContentEndsAboveItsActionBar) {
    const layoutMetrics m = phoneClassMetrics();
    ASSERT_TRUE(m.phone());
    const auto metrics = versusPresentationMetricsOf(m);
    const double bar = phoneActionBarTop(m);
    // The content ends at whichever is higher on the screen, the bottom of the safe area or 8
    // above the bar. The tolerance allows for adding the height back onto the top edge.
    EXPECT_NEAR(metrics.ContentBounds.Y + metrics.ContentBounds.H, std::min(m.screenH - m.insetBottom, bar - 8), 1e-9);
    EXPECT_LT(metrics.ContentBounds.H, metrics.SafeBounds.H) << "the content is not the whole safe area";
    // Built straight from the metrics, without a scene, so the inset's place depends on the
    // phone's measures alone. Its whole visible frame has to clear the bar, not just the picture
    // inside.
    const auto l = versus::present::NewVersusPresentationLayoutWithMetrics(metrics, versus::present::versusViewModePIP, 0);
    ASSERT_TRUE(l.Ok);
    const auto f = l.Value.Opponent.visualFrameRect();
    EXPECT_LE(f.Y + f.H, bar - 8 + 1e-9);
}

TEST(VersusChrome, SurfaceStateFollowsThePointer) {
    // A minimal input with the pad and the mouse set independently, so a case can hold the mouse
    // button while the pad's cursor drives.
    struct padOrMouse final : InputView {
        bool pad = false, mouse = false, confirm = false;
        double x = 0, y = 0;
        bool Focused() override { return true; }
        bool ActionPressed(std::string_view) override { return false; }
        bool VirtualCursorActive() override { return pad; }
        bool MouseHeld() override { return mouse; }
        bool GamepadActionHeld(std::string_view a) override { return a == "confirm" && confirm; }
        std::pair<double, double> PointerPosition() override { return {x, y}; }
    } in;
    // The rectangle runs from x 100 to 300 and y 50 to 90. So x = 99 is just off it, even with the
    // button held, while its far corner (300, 90) still counts as on it. In the pad cursor case
    // the mouse button is down but ignored, which gives focused instead of pressed.
    const arena::ArenaViewportRect r{100, 50, 200, 40};
    struct Case {
        const char* name;
        bool pad, mouse, confirm;
        double x, y;
        uint8_t want;
    };
    const Case cases[] = {
        {"off it", false, true, false, 99, 60, ui::StateIdle},
        {"hovered", false, false, false, 150, 60, ui::StateHover},
        {"on the corner", false, false, false, 300, 90, ui::StateHover},
        {"mouse held", false, true, false, 150, 60, ui::StatePressed},
        {"pad cursor", true, true, false, 150, 60, ui::StateFocused},
        {"pad confirm held", true, false, true, 150, 60, ui::StatePressed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        in.pad = c.pad, in.mouse = c.mouse, in.confirm = c.confirm, in.x = c.x, in.y = c.y;
        EXPECT_EQ(versusSurfaceState(versusPresentationPointerState(&in), r), c.want);
    }
    // Without an input the pointer keeps its default blocked position, which lies in no rectangle,
    // so the surface reads idle.
    EXPECT_EQ(versusSurfaceState(versusPresentationPointerState(nullptr), r), ui::StateIdle);
}

TEST(VersusChrome, LabelAndCardTexts) {
    std::string out;
    // The functions append to the string they are given, so it is cleared before each text. Lives
    // of -4 and -1 read as 0, and the phone's card ends after the wave although a key label is
    // passed in.
    appendVersusPaneLabelText(out, "YOUR ARENA", 17, 3, 450);
    EXPECT_EQ(out, "YOUR ARENA   CORE 17   WAVE 3   $450");
    out.clear();
    appendVersusPaneLabelText(out, "OPPONENT // LIVE", -4, 0, 0);
    EXPECT_EQ(out, "OPPONENT // LIVE   CORE 0   WAVE 0   $0");
    out.clear();
    appendVersusStatusCardText(out, 9, 5, false, "H");
    EXPECT_EQ(out, "OPPONENT  CORE 9  WAVE 5  //  H: SHOW");
    out.clear();
    appendVersusStatusCardText(out, -1, 5, true, "H");
    EXPECT_EQ(out, "OPPONENT  CORE 0  WAVE 5");
}

}  // namespace
}  // namespace hw::gameplay
