/*
 * Tests the hub's phone layout, from single layout functions up to compared pictures. The page
 * tests turn a spec and a scroll state into rectangles and check positions, tap results and focus
 * targets without a hub. The hub tests put a phone screen class under a test hub, feed it faked
 * pointer, key and action input, and let tick() run the frames in which the shell reacts. Screen
 * class, layout and text scale are process-wide, so the fixtures set them before a test and put
 * them back afterwards. Later fixtures build on PhoneShell: one draws pictures with safe-area
 * insets, another runs the daily page on a clock the test can move.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "internal/data/levels.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone/phone_rig_test.hpp"
#include "internal/ui/text.hpp"

namespace hw::stageselect {
namespace {

using namespace testing;

// Selects the class first and initialises the layout after it, the order the fixtures keep too.
// Both calls change global state, so a fixture that uses this must go back to the desktop class in
// its TearDown.
void usePhoneClass() {
    game::InitScreenClass(game::ScreenClassPhone);
    game::InitLayout();
}

// The id and action decide how a row behaves. With no action the whole card is the tap target,
// with an action only its button is, and with an empty id and no action the row is for display and
// gets no focus target.
phonePageRow row(std::string id, std::string title, std::string action = {}) {
    phonePageRow r;
    r.ID = std::move(id), r.Title = std::move(title), r.Action = std::move(action);
    return r;
}

// ---- The page layout, pure ----

class PhonePageLayout : public ::testing::Test {
public:
    void SetUp() override {
        usePhoneClass();
        ui::SetUIScalePercent(100);
    }
    // Runs even when an ASSERT ends a test early, so a text scale of 150 or a changed class does
    // not leak into the next test.
    void TearDown() override {
        game::InitScreenClass(game::ScreenClassDesktop);
        game::InitLayout();
        ui::SetUIScalePercent(100);
    }
};

TEST_F(PhonePageLayout, RowsFillOneOrTwoColumnsAndFullLinesShareTheTallerHeight) {
    for (auto [cols, want] : {std::pair{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {5, 2}}) {
        SCOPED_TRACE(cols);
        phonePageSpec s;
        s.Columns = cols;
        for (int i = 0; i < 5; ++i) s.Rows.push_back(row("r" + std::to_string(i), "ROW"));
        s.Rows[0].Body = "A long body text that wraps over more than one line at this width, surely enough.";
        auto l = buildPhonePage(s, {});
        ASSERT_EQ(l.Rows.size(), 5u);
        if (want == 1) {
            EXPECT_EQ(l.Rows[1].Rect.X, l.Rows[0].Rect.X);
            EXPECT_GT(l.Rows[1].Rect.Y, l.Rows[0].Rect.Bottom());
        } else {
            EXPECT_EQ(l.Rows[1].Rect.Y, l.Rows[0].Rect.Y);
            EXPECT_EQ(l.Rows[1].Rect.H, l.Rows[0].Rect.H);  // the line takes the taller card
            EXPECT_EQ(l.Rows[4].Rect.X, l.Rows[0].Rect.X);  // the fifth alone, on the left
            EXPECT_LT(l.Rows[4].Rect.H, l.Rows[0].Rect.H);
        }
    }
}

// Four actions make one line of three and a second line holding the fourth. That last button
// starts at the left edge and keeps the width of a third instead of spreading over its line. With
// no rows there is nothing to scroll, yet the body is still at least 1 high and ends above the
// footer.
TEST_F(PhonePageLayout, FooterLinesOfThreeAndAnEmptyBody) {
    phonePageSpec s;
    for (int i = 0; i < 4; ++i) s.Actions.push_back({"a" + std::to_string(i), "GO", {}, true, false});
    auto l = buildPhonePage(s, {});
    ASSERT_EQ(l.Actions.size(), 4u);
    EXPECT_EQ(l.Actions[3].Rect.X, l.Actions[0].Rect.X);
    EXPECT_GT(l.Actions[3].Rect.Y, l.Actions[0].Rect.Y);
    EXPECT_EQ(l.Actions[3].Rect.W, l.Actions[2].Rect.W);
    EXPECT_EQ(l.MaxScroll, 0);
    EXPECT_GE(l.Body.H, 1);
    EXPECT_LE(l.Body.Bottom(), l.Footer.Y);
    // Unfocused, the panel ends at the navigation bar.
    EXPECT_DOUBLE_EQ(l.Panel.Bottom(), phoneBottomNavMetrics().top);
    EXPECT_EQ(l.Spec.Color.G, 255);  // the default accent
}

TEST_F(PhonePageLayout, ScrollIsClampedAndMovesRowsOnly) {
    phonePageSpec s;
    s.Back = true;
    for (int i = 0; i < 20; ++i) s.Rows.push_back(row("r" + std::to_string(i), "ROW " + std::to_string(i)));
    auto top = buildPhonePage(s, {});
    ASSERT_GT(top.MaxScroll, 0);
    // A negative offset becomes 0 and an oversized one becomes MaxScroll. The middle case must
    // come back unchanged, so it relies on the twenty rows overflowing the body by at least 40.
    for (auto [asked, want] : {std::pair{-50.0, 0.0}, {40.0, 40.0}, {1e9, top.MaxScroll}}) {
        phonePageState st;
        st.Scroll = asked;
        auto l = buildPhonePage(s, st);
        EXPECT_DOUBLE_EQ(l.Scroll, want);
        // Rows move up by the clamped scroll, not by the one asked for, while the back button
        // stays where it is. For the request of -50 the rows therefore do not move at all.
        EXPECT_DOUBLE_EQ(l.Rows[3].Rect.Y, top.Rows[3].Rect.Y - want);
        EXPECT_DOUBLE_EQ(l.Back.Y, top.Back.Y);
    }
}

TEST_F(PhonePageLayout, TapsHitButtonsOnlyWhollyInsideAndRowsWithEnoughShowing) {
    phonePageSpec s;
    s.Back = true;
    s.Rows.push_back(row("", "DISPLAY ONLY"));
    s.Rows.push_back(row("buy:1", "WITH BUTTON", "BUY"));
    for (int i = 0; i < 12; ++i) s.Rows.push_back(row("r" + std::to_string(i), "ROW"));
    auto l = buildPhonePage(s, {});
    EXPECT_EQ(phonePageActionAt(l.Back.X + 2, l.Back.Y + 2, l), "back");
    EXPECT_EQ(phonePageActionAt(l.Rows[0].Rect.X + 20, l.Rows[0].Rect.Y + 5, l), "");
    auto b = l.Rows[1].Button;
    EXPECT_EQ(phonePageActionAt(b.X + 4, b.Y + 4, l), "buy:1");
    EXPECT_EQ(phonePageActionAt(l.Rows[1].Rect.X + 4, l.Rows[1].Rect.Y + 4, l), "");  // the card outside its button
    // Scrolled so that the button's top is cut by the body.
    phonePageState st;
    // Scrolling by b.Y - Body.Y would put the button's top exactly on the body's top edge; 2 more
    // pushes it just outside. The tap then lands 4 above the button's bottom, on a part still in
    // view, and must do nothing: a button counts only when it is wholly inside. The twelve plain
    // rows below give the page enough scroll range for this.
    st.Scroll = b.Y - l.Body.Y + 2;
    auto cut = buildPhonePage(s, st);
    EXPECT_EQ(phonePageActionAt(cut.Rows[1].Button.X + 4, cut.Rows[1].Button.Bottom() - 4, cut), "");
    // A plain row cut below the touch height cannot be tapped, above it can.
    s.Rows[2].Body = "A body long enough to make this card taller than one touch height, over two lines or more of text.";
    // The layout holds the result for the spec as it was, so it is built again after the body text
    // changes. The plain row r0 is at index 2, behind the display row and the button row.
    l = buildPhonePage(s, {});
    const auto& r = l.Rows[2];
    // The card has to be taller than 64 so that the case showing 63 is still a cut card and tests
    // the limit rather than a card in full view.
    ASSERT_GT(r.Rect.H, 64);
    for (auto [showing, want] : {std::pair{20.0, ""}, {63.0, "r0"}}) {
        phonePageState sc;
        // Leaves exactly `showing` units of the card below the body's top edge. With 20 showing
        // the tap is refused, with 63 it returns the row's id, so a plain row may be partly hidden
        // where a button may not.
        sc.Scroll = r.Rect.Bottom() - showing - l.Body.Y;
        auto m = buildPhonePage(s, sc);
        EXPECT_EQ(phonePageActionAt(m.Rows[2].Rect.X + 4, m.Body.Y + 2, m), want) << showing;
    }
    std::vector<phonePageFocusTarget> t;
    appendPhonePageFocusTargets(t, l);
    ASSERT_EQ(t.size(), 14u);  // back, the button row and the twelve; not the display-only row
    EXPECT_EQ(t[0].id, "back");
    EXPECT_FALSE(t[0].body);
    // The focus target of a row with an action is its button, not its card. b was read before r0
    // grew taller, but r0 comes after this row, so the button has not moved.
    EXPECT_EQ(t[1].rect.Y, b.Y);
}

// The width is measured from eight letters, so the twenty-letter word breaks into pieces of 8, 8
// and 4, which puts "ABCD" at index 2. The blank paragraph adds no line, and text made only of
// line breaks gives an empty list, so a caller must not assume a first line.
TEST_F(PhonePageLayout, HeadingLinesBreakLongWordsAndSkipEmptyParagraphs) {
    double w = ui::MeasureVaveText("ABCDEFGH", 20);
    auto lines = buildPhonePageVaveLines("ABCDEFGHABCDEFGHABCD\n\nONE TWO", w, 20);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "ABCDEFGH");
    EXPECT_EQ(lines[2], "ABCD");
    EXPECT_EQ(lines.back().find("TWO") != std::string::npos, true);
    for (const auto& l : lines) EXPECT_FALSE(l.empty());
    EXPECT_TRUE(buildPhonePageVaveLines("\n\n", w, 20).empty());
    // Equal addresses show that the second call with the same text, width and size returns the
    // stored lines instead of breaking the text again.
    EXPECT_EQ(&phonePageVaveLines("CACHED", w, 20), &phonePageVaveLines("CACHED", w, 20));
}

// One leading sign is accepted, so "gate:+7" gives 7 and "gate:-2" gives -2, but a second sign,
// trailing text, a missing number or one too large for an int is refused. A refusal gives the
// value 0 with ok false, so callers must look at the flag before using the value. A negative index
// can come back as valid, so the range is still the caller's to check.
TEST(PhoneModeIndex, ParsesOnlyAWholeNumberAfterThePrefix) {
    struct {
        const char* id;
        int value;
        bool ok;
    } cases[] = {{"gate:3", 3, true},          {"gate:resume:3", 0, false}, {"gate:", 0, false},
                 {"gate:+7", 7, true},         {"gate:-2", -2, true},       {"gauntlet:3", 0, false},
                 {"gate:3x", 0, false},        {"gate:99999999999", 0, false},
                 {"gate:+-4", 0, false},       {"gate:+", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto [v, ok] = phoneModeIndex(c.id, "gate:");
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(v, c.value);
    }
}

// ---- The collection form ----

TEST_F(PhonePageLayout, CollectionColumnsFollowWidthAndTextScale) {
    // A reference to the global layout, so the insets set below apply to the builder at once. The
    // right inset leaves 820 of the screen's width, and 10 on either side of the content brings
    // that to 800.
    auto& lay = game::Layout();
    phonePageSpec s;
    s.Collection = true;
    for (int i = 0; i < 6; ++i) s.Rows.push_back(row("c" + std::to_string(i), "CARD"));
    // A panel whose content is 800 wide: (800 + 8) / 256 gives three columns.
    lay.SafeInsetLeft = 0, lay.SafeInsetRight = int64_t(lay.ScreenWidth - 820);
    for (auto [scale, want] : {std::pair{100, 3}, {150, 2}}) {
        ui::SetUIScalePercent(scale);
        auto l = buildPhoneCollectionPage(0, false, "", 0, s);
        EXPECT_EQ(l.Spec.Columns, want) << scale;
    }
    ui::SetUIScalePercent(100);
    // A card taller than the body falls back to one column.
    for (int i = 0; i < 400; ++i) s.Rows[0].Body += " word";
    auto tall = buildPhoneCollectionPage(0, false, "", 0, s);
    EXPECT_EQ(tall.Spec.Columns, 1);
    phonePageSpec empty;
    empty.Collection = true;
    // With no rows there is no scroll range, so a scroll of 30 left over from a longer list comes
    // back as 0.
    EXPECT_EQ(buildPhoneCollectionPage(0, false, "", 30, empty).Scroll, 0);
}

TEST_F(PhonePageLayout, CollectionLineButtonsSitAtTheCardBottoms) {
    phonePageSpec s;
    s.Collection = true;
    s.Rows.push_back(row("a", "SHORT", "BUY"));
    s.Rows.push_back(row("b", "TALL", "BUY"));
    s.Rows[1].Body = "Several words of body text that take more than one line in a narrow card of the grid.";
    auto l = buildPhoneCollectionPage(0, false, "", 0, s);
    ASSERT_GE(l.Spec.Columns, 2);
    EXPECT_EQ(l.Rows[0].Rect.H, l.Rows[1].Rect.H);
    // The button is placed from the bottom of the stretched card rather than under its text, so
    // SHORT and TALL have their buttons at one height although their bodies differ. The tolerance
    // allows for floating-point rounding.
    EXPECT_NEAR(l.Rows[0].Button.Y, l.Rows[1].Button.Y, 0.01);
}

TEST_F(PhonePageLayout, CollectionFiltersPageWithArrowsAroundTheSelectedChip) {
    std::vector<phonePageAction> f;
    for (int i = 0; i < 10; ++i) f.push_back({"filter:" + std::to_string(i), "CATEGORY " + std::to_string(i), {}, true, false});
    std::vector<phonePageActionLayout> out;
    phoneCollectionFilters(out, f, 0, 0, 600, 62, 15, 1);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out.front().Spec.Label, "<");
    EXPECT_FALSE(out.front().Spec.Enabled);  // at the start
    EXPECT_EQ(out.back().Spec.Label, ">");
    EXPECT_TRUE(out.back().Spec.Enabled);
    EXPECT_EQ(out[1].Spec.ID, "filter:0");
    // An arrow carries the id of the filter it leads to, so a tap on it is handled like a tap on a
    // chip. With n entries in out, two are arrows and the chips run from 0 to n - 3. For n = 5
    // these are filters 0, 1 and 2, and the right arrow carries "filter:3".
    EXPECT_EQ(out.back().Spec.ID, "filter:" + std::to_string(out.size() - 2));  // the next hidden chip
    f[9].Selected = true;
    out.clear();
    phoneCollectionFilters(out, f, 0, 0, 600, 62, 15, 1);
    EXPECT_TRUE(out.front().Spec.Enabled);
    EXPECT_FALSE(out.back().Spec.Enabled);
    // Selecting the last filter moves the visible run so that it includes that chip, directly
    // before the right arrow, which now has nowhere to go and is disabled.
    EXPECT_EQ(out[out.size() - 2].Spec.ID, "filter:9");
}

// Confirm takes two presses when the focused button is out of view. The first returns an empty id
// and only changes the scroll in the state; the page must then be built again with that scroll
// before the second press returns the id. This keeps a player from buying something whose button
// is not on the screen.
TEST_F(PhonePageLayout, CollectionConfirmScrollsAHalfHiddenButtonInBeforeActivating) {
    phonePageSpec s;
    s.Collection = true;
    for (int i = 0; i < 30; ++i) s.Rows.push_back(row("c" + std::to_string(i), "CARD", "BUY"));
    s.Rows.push_back(row("plain", "NO BUTTON"));
    auto l = buildPhoneCollectionPage(0, false, "", 0, s);
    std::vector<phonePageFocusTarget> t;
    appendPhonePageFocusTargets(t, l);
    // The first target whose button sticks out below the body.
    size_t k = 0;
    while (k < t.size() && t[k].rect.Bottom() <= l.Body.Bottom()) ++k;
    // The last target is the card without a button. Staying below it makes sure that the chosen
    // target is one of the BUY cards, the kind that scrolls first.
    ASSERT_LT(k, t.size() - 1);
    phonePageState st;
    auto half = buildPhoneCollectionPage(int64_t(k), true, "", 0, s);
    EXPECT_EQ(phoneCollectionConfirmFocus(st, half), "");
    EXPECT_GT(st.Scroll, 0);
    auto shown = buildPhoneCollectionPage(int64_t(k), true, st.FocusID, st.Scroll, s);
    EXPECT_EQ(phoneCollectionConfirmFocus(st, shown), std::string(t[k].id));
    // A card without a button activates at once, even out of view.
    phonePageState p;
    auto last = buildPhoneCollectionPage(int64_t(t.size() - 1), true, "", 0, s);
    EXPECT_EQ(phoneCollectionConfirmFocus(p, last), "plain");
}

// ---- The shell on a hub ----

class PhoneShell : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before it touches the hub.
        if (IsSkipped()) return;
        usePhoneClass();
        save.complete(3);
        hub->OnEnter();
        tick();
    }
    void TearDown() override {
        restoreDesktopLayout();
        HubTest::TearDown();
    }
    void tapAt(double x, double y) { click(x, y); }
    // Slot i of the bottom bar, pulled in by 2 at each side and 4 at top and bottom so that taps
    // stay clear of the neighbouring slots. With left 0 and slots 100 wide, slot 2 runs from 202
    // to 298. The tests use slot 0 for PLAY and slot 3 for MORE.
    UIRect slot(int i) {
        auto n = phoneBottomNavMetrics();
        return {n.left + i * n.slot + 2, n.top + 4, n.slot - 4, phoneNavigationHeight() - 8};
    }
};

// CUSTOM's deletion question covers the phone's chrome while it names one of
// the tab's levels, and opening the tab afresh drops it.
TEST_F(PhoneShell, CustomsDeletionQuestionCoversTheChromeAndGoesOnReopening) {
    save.complete(15);
    hubTestAccess::playGrid(*hub) = false;
    hub->activateSubTabInternal(TabCustom, -1, "CUSTOM", true);
    ASSERT_TRUE(hub->phone().modesPageActive());
    auto& custom = hubTestAccess::customTab(*hub);
    custom.levels = {"first", "second"};
    struct Case {
        int index;
        bool focused;
    } cases[] = {{-1, false}, {0, true}, {1, true}, {2, false}};
    // The tab holds two levels, so 0 and 1 open the question while -1 and 2 do not. An index past
    // the end must not count as open, or the chrome would stay covered by a question about no
    // level.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        custom.deleteConfirm = c.index;
        EXPECT_EQ(hub->phone().modesModalOpen(), c.focused);
        EXPECT_EQ(hub->phone().focusedPageOpen(), c.focused);
    }
    custom.deleteConfirm = 1;
    hubTestAccess::playGrid(*hub) = true;
    EXPECT_FALSE(hub->phone().modesModalOpen()) << "not over the landing grid";
    hubTestAccess::playGrid(*hub) = false;
    hub->activateSubTabInternal(TabDaily, -1, "DAILY", true);
    // Leaving for DAILY and coming back must reset the index 1 set above to -1, so an old question
    // cannot be confirmed after a detour.
    hub->activateSubTabInternal(TabCustom, -1, "CUSTOM", true);
    EXPECT_EQ(custom.deleteConfirm, -1);
}

// Text scales up to 150 do not raise the bar above 90; a native scale of 3 does. The native scale
// and the text scale are global and are set back to 1 and 100 at the end.
TEST_F(PhoneShell, NavigationHeightHasItsFloor) {
    for (int scale : {100, 125, 150}) {
        ui::SetUIScalePercent(scale);
        EXPECT_EQ(phoneNavigationHeight(), 90) << scale;
    }
    game::Layout().nativeScaleValid = true, game::Layout().nativeUIScale = 3;
    EXPECT_GT(phoneNavigationHeight(), 90);
    game::Layout().nativeUIScale = 1;
    ui::SetUIScalePercent(100);
}

TEST_F(PhoneShell, MorePopupListsCreditsOnlyAfterTheLastLevelAndWrapsItsFocus) {
    double rowH = std::max(56.0, minTouch());
    EXPECT_EQ(hubTestAccess::phoneNav(*hub).visibleItems(hub->saveView()).size(), 3u);
    // Three rows with a gap of 4 between them, none after the last, and 16 of padding in all. With
    // a row height of 56 that is 3 * 60 - 4 + 16 = 192.
    EXPECT_DOUBLE_EQ(phoneNavBar::popupBounds(3).H, 3 * (rowH + 4) - 4 + 16);
    EXPECT_DOUBLE_EQ(phoneNavBar::popupBounds(3).W, 640);  // half the panel
    game::Layout().SafeInsetLeft = game::Layout().SafeInsetRight = 60;
    // The width is half of what the insets leave: 1280 - 120 = 1160 gives 580. In the next case
    // 1280 - 780 = 500 would give 250, and the lower limit of 280 applies instead.
    EXPECT_DOUBLE_EQ(phoneNavBar::popupBounds(3).W, 580);
    game::Layout().SafeInsetLeft = game::Layout().SafeInsetRight = 390;  // a 500 wide extent
    EXPECT_DOUBLE_EQ(phoneNavBar::popupBounds(3).W, 280);
    game::Layout().SafeInsetLeft = game::Layout().SafeInsetRight = 0;
    tick(2);
    auto more = slot(3);
    tapAt(more.X + 10, more.Y + 10);
    ASSERT_TRUE(hubTestAccess::phoneNav(*hub).moreOpen());
    key(keyArrowUp);  // from MUSIC up to the last
    press(ActionConfirm);
    EXPECT_FALSE(hubTestAccess::phoneNav(*hub).moreOpen());
    EXPECT_EQ(hub->Nav().group(), GroupOptions);
    // The gate is the desktop sidebar's: the build's last level.
    save.complete(data::TotalLevels() - 1);
    EXPECT_EQ(hubTestAccess::phoneNav(*hub).visibleItems(hub->saveView()).size(), 3u);
    save.complete(data::TotalLevels());
    EXPECT_EQ(hubTestAccess::phoneNav(*hub).visibleItems(hub->saveView()).size(), 4u);
}

// The phone layout lays a landing grid into the phone panel under its own
// header; the pointer hovers no card there.
TEST_F(PhoneShell, LandingGridSitsInThePhonePanelWithNoHover) {
    ASSERT_TRUE(hubTestAccess::PlayGridMode(*hub));
    std::vector<gridCardRect> rects;
    const double titleY = landingGrids::layout(hub->pageHub(), rects, playGridCards(), 3);
    const auto P = hub->pageHub().phonePanel();
    // The title line is 15 * 1.35 = 20.25 high with 6 above and 6 below, so the cards start no
    // higher than 32.25 under the panel's top. At the bottom 8 stay free.
    const double header = 15 * 1.35 + 6 + 6;
    EXPECT_DOUBLE_EQ(titleY, P.Y + 6);
    ASSERT_EQ(rects.size(), playGridCards().size());
    for (const auto& r : rects) {
        EXPECT_GE(r.x, P.X - 1e-9);
        EXPECT_LE(r.x + r.w, P.X + P.W + 1e-9);
        EXPECT_GE(r.y, P.Y + header - 1e-9);
        EXPECT_LE(r.y + r.h, P.Y + P.H - 8 + 1e-9);
    }
    input.x = rects[0].x + 5, input.y = rects[0].y + 5;
    tick();
    EXPECT_EQ(hubTestAccess::gridHover(*hub, landing::play), -1);
}

// The TRAINING page on the phone class fills the host's panel down to the
// bottom navigation, with a BACK of its own: cancel or a tap on it goes back
// to the CODEX grid.
TEST_F(PhoneShell, TrainingHasItsOwnBackOnThePhone) {
    for (const bool tapBack : {false, true}) {
        SCOPED_TRACE(tapBack ? "tap on BACK" : "cancel");
        hub->activateSidebarGroup(GroupCodex);
        hubTestAccess::tab(*hub) = TabTraining;
        hubTestAccess::codexGrid(*hub) = false;
        tick();
        const auto& t = hubTestAccess::pages(*hub).trainingTab.currentLayout(hub->pageHub());
        const auto P = game::PanelRect();
        EXPECT_DOUBLE_EQ(t.content.X, P.X);
        EXPECT_DOUBLE_EQ(t.content.Y, P.Y);
        // The page ends where the navigation bar begins, so its content cannot slide under the
        // bar.
        EXPECT_DOUBLE_EQ(t.content.H, phoneBottomNavMetrics().top - P.Y);
        EXPECT_DOUBLE_EQ(t.back.X, P.X + 10);
        EXPECT_DOUBLE_EQ(t.back.W, 70);
        // BACK covers P.X + 10 to P.X + 80, and a gap of 8 puts the heading at P.X + 88. The intro
        // starts below the button, so the two never overlap.
        EXPECT_DOUBLE_EQ(t.heading.X, P.X + 10 + 78);
        EXPECT_GE(t.intro.Y, t.back.Y + t.back.H);
        if (tapBack) {
            click(t.back.X + 5, t.back.Y + 5);
        } else {
            press(ActionCancel);
        }
        tick(13);
        EXPECT_TRUE(hubTestAccess::codexGrid(*hub));
    }
}

// On the phone class a landing grid has no BACK, whatever page lies under it.
TEST_F(PhoneShell, NoBackOverALandingGrid) {
    save.complete(6);
    hub->activateSidebarGroup(GroupArsenal);
    hub->activateSubTabInternal(TabUpgrades, 0, "UPGRADES", true);
    hubTestAccess::upgradeGrid(*hub) = false;
    // Only this flag changes between the two checks. The UPGRADES page stays the active tab
    // throughout, so it is the grid lying over it that takes BACK away.
    hubTestAccess::armoryGrid(*hub) = true;
    EXPECT_FALSE(hub->needsBackButton());
    hubTestAccess::armoryGrid(*hub) = false;
    EXPECT_TRUE(hub->needsBackButton());
}

// A phone page keeps its keys: D does not switch to DAILY under it.
TEST_F(PhoneShell, DailyShortcutWaitsWhileAPhonePageIsActive) {
    // PhoneDaily opens DAILY with the same progress, so it is the active ROGUE page, not a locked
    // tab, that keeps the key from switching.
    save.complete(10);
    hubTestAccess::playGrid(*hub) = false;
    hub->activateSubTabInternal(TabRogue, -1, "ROGUE", true);
    tick();
    ASSERT_TRUE(hub->phone().modernPageActive());
    key(keyD);
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabRogue);
}

// While the popup is open it takes the next press wherever that lands. A tap on another slot
// therefore needs a second tap to act, and a cancel ends at the popup instead of also leaving the
// hub.
TEST_F(PhoneShell, APressWithThePopupOpenOnlyClosesItAndCancelIsClaimed) {
    auto more = slot(3), play = slot(0);
    tapAt(more.X + 10, more.Y + 10);
    ASSERT_TRUE(hubTestAccess::phoneNav(*hub).moreOpen());
    hubTestAccess::tab(*hub) = TabStages;
    tapAt(play.X + 10, play.Y + 10);
    EXPECT_FALSE(hubTestAccess::phoneNav(*hub).moreOpen());
    EXPECT_TRUE(hubTestAccess::playGrid(*hub));  // nothing opened
    tapAt(more.X + 10, more.Y + 10);
    press(ActionCancel);
    EXPECT_FALSE(hubTestAccess::phoneNav(*hub).moreOpen());
    EXPECT_TRUE(setter.requests.empty());  // the hub's own back did not run
}

TEST_F(PhoneShell, ThePressInTheInsetStripIsClaimedAndDoesNothing) {
    auto n = phoneBottomNavMetrics();
    // tap() returns whether the press is claimed, not whether it did something. The bar claims
    // everything from its top edge down, including the strip at the screen's bottom and the space
    // left of the first slot, so such a press does not reach the page behind. Five units above the
    // bar it is left to the page.
    EXPECT_TRUE(hubTestAccess::phoneNav(*hub).tap(hub->pageHub(), int(n.left + 10), int(screenH() - 10)));
    EXPECT_TRUE(hubTestAccess::phoneNav(*hub).tap(hub->pageHub(), int(n.left - 10), int(n.top + 20)));
    EXPECT_FALSE(hubTestAccess::phoneNav(*hub).tap(hub->pageHub(), int(n.left + 10), int(n.top - 5)));
    EXPECT_FALSE(hubTestAccess::phoneNav(*hub).moreOpen());
}

TEST_F(PhoneShell, TheActiveSlotGoesBackInsideAGroupPage) {
    openCampaign();
    ASSERT_FALSE(hubTestAccess::playGrid(*hub));
    ASSERT_TRUE(hub->needsBackButton());
    // The slot of the group already open acts as its back button: inside the campaign, PLAY
    // returns to the PLAY grid instead of opening the campaign again.
    auto play = slot(0);
    tapAt(play.X + 10, play.Y + 10);
    tick(15);
    EXPECT_TRUE(hubTestAccess::playGrid(*hub));
}

// A finger that went down on the old layout may be over a different control on the new one, so its
// release must not act. The wait has no time limit; it lasts for as long as the pointer is down,
// here over several more frames.
TEST_F(PhoneShell, AResizeWithAFingerDownBlocksInputUntilTheFrameAfterRelease) {
    input.x = 300, input.y = 300, input.left = true, input.leftPressed = true;
    tick();
    game::Layout().SafeInsetBottom = 20;  // the window changes under the finger
    tick();
    EXPECT_TRUE(hub->phone().layout().awaitingRelease());
    tick(3);
    EXPECT_TRUE(hub->phone().layout().awaitingRelease());
    input.left = false, input.leftReleased = true;
    tick();  // the frame of the release is still blocked
    EXPECT_TRUE(hub->phone().layout().awaitingRelease());
    // The call changes state. With the pointer up it still returns true for this frame and ends
    // the wait, so the second call returns false. Asking twice within one frame would therefore
    // let input through a frame too early.
    EXPECT_TRUE(hub->syncPhoneLayout());
    EXPECT_FALSE(hub->syncPhoneLayout());
    // A tap after that acts again.
    auto more = slot(3);
    tapAt(more.X + 10, more.Y + 10);
    EXPECT_TRUE(hubTestAccess::phoneNav(*hub).moreOpen());
}

TEST_F(HubTest, ADesktopResizeWithTheButtonHeldBlocksInputUntilTheFrameAfterRelease) {
    hub->OnEnter();
    tick();
    input.x = 300, input.y = 300, input.left = true, input.leftPressed = true;
    tick();
    const auto width = game::Layout().ScreenWidth;
    game::Layout().ScreenWidth = width - 200;
    tick();
    // Going back to the old width is itself a change that the next tick sees. The button is
    // released in that same tick, and input still has to stay blocked for it.
    game::Layout().ScreenWidth = width;
    EXPECT_TRUE(hub->phone().layout().awaitingRelease());
    input.left = false, input.leftReleased = true;
    tick();
    EXPECT_TRUE(hub->phone().layout().awaitingRelease());
    EXPECT_TRUE(hub->syncPhoneLayout());
    EXPECT_FALSE(hub->syncPhoneLayout());
}

class TabletToPhone : public HubTest {
public:
    void TearDown() override {
        restoreDesktopLayout();
        HubTest::TearDown();
    }
};

TEST_F(TabletToPhone, TheFirstWatchRecordsAndTheSwitchToPhoneOpensThePreview) {
    game::InitScreenClass(game::ScreenClassTablet);
    game::InitLayout();
    game::Layout().nativeScaleValid = false;
    save.complete(3);
    hub->OnEnter();
    openCampaign();
    EXPECT_FALSE(hub->phone().layout().awaitingRelease());  // the first look only records
    hubTestAccess::selected(*hub) = 2;
    ASSERT_FALSE(stageSelectUsesPhoneLayout());
    // The class remains tablet throughout; the phone layout is chosen here because of the room
    // that is left. That allows the switch to happen in the middle of a session, with a stage
    // already selected.
    game::Layout().SafeInsetBottom = 500;  // too short for two panes
    ASSERT_TRUE(stageSelectUsesPhoneLayout());
    tick();
    // The two-pane view shows the list and the selected stage together, while the phone shows one
    // at a time. Opening the preview on the switch keeps the selected stage in front of the
    // player.
    EXPECT_TRUE(hub->phone().stageOverlays().stageOpen());
    tick();
    game::Layout().SafeInsetBottom = 0;  // back: nothing closes
    tick(2);
    EXPECT_TRUE(hub->phone().stageOverlays().stageOpen());
}

TEST_F(TabletToPhone, TheSwitchToPhoneOverTheTowersListOpensTheTowerPreview) {
    game::InitScreenClass(game::ScreenClassTablet);
    game::InitLayout();
    game::Layout().nativeScaleValid = false;
    hub->OnEnter();
    hub->activateSubTabInternal(TabTowers, -1, "TOWERS", true);
    hubTestAccess::armoryGrid(*hub) = false;
    tick(2);
    // Selects a tower while the list is the view, since the armory grid was turned off above. The
    // switch then has to carry this selection into the armory overlay, as it does for a selected
    // stage.
    hubTestAccess::pages(*hub).towersTab.select(1);
    ASSERT_FALSE(hubTestAccess::armory(*hub).towerOpen());
    game::Layout().SafeInsetBottom = 500;
    ASSERT_TRUE(stageSelectUsesPhoneLayout());
    tick();
    EXPECT_TRUE(hubTestAccess::armory(*hub).towerOpen());
}

// ---- The page engine on a hub ----

TEST_F(PhoneShell, PageInputWrapsFocusTapsAndGoesBackOnCancel) {
    phonePageSpec s;
    s.Back = true, s.Focused = true;
    s.Rows.push_back(row("one", "ONE"));
    s.Rows.push_back(row("two", "TWO"));
    phonePageState st;
    // Runs one update with one action and clears the action afterwards, so it cannot count again
    // in the next update.
    auto step = [&](int action) {
        actions.pressed = {action};
        auto id = hub->phone().update(st, hub->phone().measure(s, st));
        actions.pressed.clear();
        return id;
    };
    // The targets are back at 0, "one" at 1 and "two" at 2, so moving up from 0 wraps to 2. The
    // same press makes the focus visible.
    EXPECT_EQ(step(ActionNavUp), "");  // from the first target back to the last
    EXPECT_EQ(st.Focus, 2);
    EXPECT_TRUE(st.FocusVisible);
    EXPECT_EQ(step(ActionConfirm), "two");
    EXPECT_EQ(step(ActionCancel), "back");
    // l refers to the runner's own cached layout, as the last check of this test shows. Its
    // rectangles are read before the next measure() call, which may replace them.
    const auto& l = hub->phone().measure(s, st);
    input.x = l.Rows[0].Rect.X + 5, input.y = l.Rows[0].Rect.Y + 5, input.leftPressed = true;
    EXPECT_EQ(hub->phone().update(st, hub->phone().measure(s, st)), "one");
    // A pointer press hides the focus frame again, so the frame shows only while the player steers
    // by keys or pad.
    EXPECT_FALSE(st.FocusVisible);
    input.x = input.y = 5;
    EXPECT_EQ(hub->phone().update(st, hub->phone().measure(s, st)), "");
    input.clearEdges();
    // The same spec measures to the same cached layout.
    EXPECT_EQ(&hub->phone().measure(s, st), &hub->phone().measure(s, st));
}

TEST_F(PhoneShell, ControlsReportTheirStateAndSkipEmptyRectangles) {
    UIRect r{100, 100, 200, 60};
    auto& services = hub->pageHub();
    // With the first flag false the control is disabled, whatever the other two say. With all
    // three set, focused wins over selected, until hover interactions are suppressed and selected
    // shows instead. That setting is global, so its previous value is put back.
    EXPECT_EQ(phoneDetailControlState(services.leftDown(), false, true, true, r), ui::StateDisabled);
    EXPECT_EQ(phoneDetailControlState(services.leftDown(), true, true, true, r), ui::StateFocused);
    bool prev = ui::SetHoverInteractionsSuppressed(true);
    EXPECT_EQ(phoneDetailControlState(services.leftDown(), true, true, true, r), ui::StateSelected);
    ui::SetHoverInteractionsSuppressed(prev);
    auto img = drovik::NewImage(64, 64);
    auto inner = drawPhoneDetailControl(img.get(), services.leftDown(), services.clock(), "GO", palette::cyan, true,
                                        {10, 10, 0, 40}, 15, 4, {}, false, false);
    EXPECT_EQ(inner.W, 0);
    EXPECT_EQ(inner.H, 0);
}

TEST_F(PhoneShell, TheClipRoundsInwardAndANegativeWidthIsEmpty) {
    auto img = drovik::NewImage(64, 64);
    struct Case {
        UIRect r;
        int x0, y0, x1, y1;
    };
    // Left and top round up, right and bottom round down: 10.5 becomes 11, 4.2 becomes 5, 10.5 +
    // 20 = 30.5 becomes 30 and 4.2 + 10.6 = 14.8 becomes 14. Rounding outward would let content
    // paint over the pixels of a neighbour. An empty clip is still a valid view, not a null
    // pointer.
    const Case cases[] = {
        {{10.5, 4.2, 20, 10.6}, 11, 5, 30, 14},  // partial pixels stay outside
        {{10, 10, -5, 8}, 10, 10, 10, 18},       // no width: nothing to draw into
        {{60, 60, 20, 20}, 60, 60, 64, 64},      // cut at the image's edge
    };
    for (const auto& c : cases) {
        drovik::ImageView view;
        auto* v = clipPhoneContent(img.get(), c.r, view);
        ASSERT_NE(v, nullptr);
        auto b = v->Bounds();
        if (c.x0 == c.x1) {
            EXPECT_EQ(b.Dx(), 0);
            continue;
        }
        EXPECT_EQ(b.Min.X, c.x0);
        EXPECT_EQ(b.Min.Y, c.y0);
        EXPECT_EQ(b.Max.X, c.x1);
        EXPECT_EQ(b.Max.Y, c.y1);
    }
}

// ---- Pictures at the phone class's 1280 by 720, with safe-area insets ----

class PhonePicture : public phonePictureRig<PhoneShell> {
public:
    void SetUp() override {
        PhoneShell::SetUp();
        if (IsSkipped()) return;
        phoneInsets();
        save.crystals = 1250;
        readyPicture();
    }
    void openMore() {
        auto more = slot(3);
        click(more.X + 10, more.Y + 10);
        // Moves the pointer off the screen so that no hover shows in the picture. The ASSERT below
        // ends only this helper, not the test that called it.
        input.x = input.y = -100;
        ASSERT_TRUE(hubTestAccess::phoneNav(*hub).moreOpen());
    }
};

TEST_F(PhonePicture, BottomNavigationUnderThePlayGrid) {
    frame();
    expectPicture("phone_nav_play_grid");
}

TEST_F(PhonePicture, TrainingPage) {
    hub->activateSidebarGroup(GroupCodex);
    hubTestAccess::tab(*hub) = TabTraining;
    hubTestAccess::codexGrid(*hub) = false;
    tick();
    frame();
    expectPicture("phone_training");
}

TEST_F(PhonePicture, MorePopupAtTwoTextScales) {
    openMore();
    key(keyArrowDown);  // the focus frame on EXPERIMENTAL
    frame();
    expectPicture("phone_more_popup");
    ui::SetUIScalePercent(150);
    frame();
    expectPicture("phone_more_popup_150");
}

TEST_F(PhonePicture, ADeclarativePageWithBackRowsAndFooter) {
    phonePageSpec s;
    s.Title = "GAUNTLETS", s.Subtitle = "Three stages in a row, one life pool.", s.Back = true;
    s.Color = {255, 150, 0, 255};
    s.Columns = 2;
    for (int i = 0; i < 5; ++i) {
        auto r = row("g:" + std::to_string(i), "GAUNTLET " + std::to_string(i + 1));
        r.Body = "Stages " + std::to_string(3 * i + 1) + " to " + std::to_string(3 * i + 3);
        r.Meta = i == 0 ? "BEST 12,400" : "LOCKED";
        // Only the first of the five cards is enabled and selected, so one picture holds both
        // looks. Its body reads "Stages 1 to 3", the fifth card's "Stages 13 to 15".
        r.Enabled = i == 0, r.Selected = i == 0;
        s.Rows.push_back(std::move(r));
    }
    s.Rows[1].Action = "PREVIEW";
    s.Actions.push_back({"start", "START", {}, true, false});
    s.Actions.push_back({"cancel", "CANCEL", {150, 150, 150, 255}, true, false});
    phonePageState st;
    st.Focus = 1, st.FocusVisible = true;
    for (int scale : {100, 150}) {
        ui::SetUIScalePercent(scale);
        frame([&] {
            hub->Draw(scene.get());
            hub->phone().draw(scene.get(), hub->phone().measure(s, st));
        });
        expectPicture(scale == 100 ? "phone_page_rows" : "phone_page_rows_150");
    }
}

TEST_F(PhonePicture, IdlePageFramesBuildOnceAndAllocateNothing) {
    phonePageSpec s;
    s.Title = "PAGE", s.Back = true;
    for (int i = 0; i < 12; ++i) s.Rows.push_back(row("r" + std::to_string(i), "ROW " + std::to_string(i)));
    phonePageState st;
    const auto updatePage = [&] { hub->phone().update(st, hub->phone().measure(s, st)); };
    const auto drawPage = [&] { hub->phone().draw(scene.get(), hub->phone().measure(s, st)); };
    // Runs the page for a few frames first, so that the layout exists before the next call counts
    // allocations. Without it the first build would be part of the count.
    countIdleFrames(drawPage, 8, 0, updatePage);
    const phonePageLayout* cached = &hub->phone().measure(s, st);
    auto rows = cached->Rows.data();
    // A frame of a page that nothing changes: the layout stays, and neither
    // the input nor the drawing allocates (the picture rig's frame is not counted).
    countIdleFrames(drawPage, 0, 1, updatePage);
    const uint64_t update = idle.update, draw = idle.draw;
    EXPECT_EQ(update, 0u);
    EXPECT_EQ(draw, 0u);
    // An unchanged address of the row storage shows that the rows were kept, which a count of zero
    // allocations in the draw step alone would not prove.
    EXPECT_EQ(hub->phone().measure(s, st).Rows.data(), rows);  // not rebuilt
}

}  // namespace
}  // namespace hw::stageselect

namespace hw::stageselect {
namespace {

// The phone DAILY page on a fixed clock.
struct PhoneDaily : PhoneShell {
    void SetUp() override {
        PhoneShell::SetUp();
        if (IsSkipped()) return;
        save.complete(10);
        // The shell holds a reference to this function object, so replacing it here reaches the
        // phone page too. The lambda reads day on each call, so a test moves the clock just by
        // changing that member.
        hubTestAccess::pages(*hub).dailyClock = [this] { return day; };
        // The base fixture has already entered the hub with less progress and the old clock;
        // entering again starts the visit with the new ones.
        hub->OnEnter();
        key(44 + 1);  // DAILY is the second PLAY card
        tick(13);
    }
    // A struct tm counts years from 1900 and months from 0. The time is the last minute of a day,
    // so raising tm_mday by one and setting hour and minute to zero is enough to cross midnight.
    std::tm day = [] {
        std::tm t{};
        t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 15, t.tm_hour = 23, t.tm_min = 59;
        return t;
    }();
};

TEST_F(PhoneDaily, StartTakesTwoPressesAndArmsAgainAfterMidnight) {
    ASSERT_EQ(hubTestAccess::ActiveTab(*hub), TabDaily);
    ASSERT_TRUE(hub->phone().modesPageActive());
    EXPECT_TRUE(hub->phone().focusedPageOpen());  // the page covers the navigation
    auto [spec, page] = hubTestAccess::phoneDailySpec(*hub);
    ASSERT_EQ(spec->Actions.size(), 1u);
    EXPECT_EQ(spec->Actions[0].Label, "START TRIAL");
    hubTestAccess::activatePhoneDaily(*hub, "daily:start");
    EXPECT_TRUE(hubTestAccess::pages(*hub).dailyTab.armed());
    // The page's actions depend on whether the start is armed, so the spec is fetched again after
    // the press: one button before it, two after it.
    std::tie(spec, page) = hubTestAccess::phoneDailySpec(*hub);
    ASSERT_EQ(spec->Actions.size(), 2u);
    EXPECT_EQ(spec->Actions[0].Label, "CONFIRM START");
    EXPECT_EQ(spec->Actions[1].ID, "daily:cancel");
    // Midnight passes before the second press: it arms again instead of starting.
    day.tm_mday = 16, day.tm_hour = 0, day.tm_min = 0;
    tick();
    // An arming is valid only for the day it was made on. The tick after midnight drops it, so the
    // next press is a first press again and no level is started.
    EXPECT_FALSE(hubTestAccess::pages(*hub).dailyTab.armed());
    hubTestAccess::activatePhoneDaily(*hub, "daily:start");
    EXPECT_TRUE(level.calls.empty());
    EXPECT_TRUE(hubTestAccess::pages(*hub).dailyTab.armed());
    // The tap on the confirm, through the page, starts today's trial.
    tick();
    const auto& l =
        hub->phone().measure(*hubTestAccess::phoneDailySpec(*hub).first, hub->phone().modePageState("daily"));
    ASSERT_EQ(l.Actions.size(), 2u);
    auto b = l.Actions[0].Rect;
    click(b.X + b.W / 2, b.Y + b.H / 2);
    EXPECT_EQ(level.calls, (std::vector<std::string>{"level 0", "mode 2", "difficulty 1"}));
    EXPECT_FALSE(hubTestAccess::pages(*hub).dailyTab.armed());
}

TEST_F(PhoneDaily, CancelDisarmsAndBackLeavesForThePlayGrid) {
    hubTestAccess::activatePhoneDaily(*hub, "daily:start");
    hubTestAccess::activatePhoneDaily(*hub, "daily:cancel");
    EXPECT_FALSE(hubTestAccess::pages(*hub).dailyTab.armed());
    hubTestAccess::activatePhoneDaily(*hub, "daily:start");
    // One cancel does two things here, disarming the start and leaving the page. It must be used
    // up by the page, or the hub would answer the same press with its own back.
    press(ActionCancel);  // the page's back
    EXPECT_FALSE(hubTestAccess::pages(*hub).dailyTab.armed());
    tick(15);
    EXPECT_TRUE(hubTestAccess::playGrid(*hub));
    EXPECT_TRUE(setter.requests.empty());  // the hub did not also go back to the profiles
}

}  // namespace
}  // namespace hw::stageselect
