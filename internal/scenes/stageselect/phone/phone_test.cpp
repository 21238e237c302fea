/*
 * Tests the phone layout of the stage select hub, from the choice of that layout down to taps,
 * drags and launches. Pure layout functions are checked against tables of hand-computed numbers,
 * while the hub tests feed input frame by frame and read back overlay state, the chosen tier and
 * the recorded launch calls. Hit points are taken from the same layout functions, so the behaviour
 * tests follow a geometry change and the tables are what pin it. Table rows often share one hub,
 * so they reset what the row before has left: the open overlay, the recorded calls or the scroll.
 */
#include <cmath>
#include <functional>
#include <optional>

#include "internal/data/gauntlet.hpp"
#include "internal/scenes/stageselect/hub_rig_test.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone/phone_overlay.hpp"
#include "internal/scenes/stageselect/play/stage_overlays.hpp"

namespace hw::stageselect {
namespace {

using namespace testing;

// Fixture with the phone layout on a tablet and the campaign list open. Levels 1 to 3 are
// complete, so card 3, counted from zero, is open but uncleared and card 4 is locked; the tables
// below rely on this.
class PhoneHub : public HubTest {
public:
    void SetUp() override {
        HubTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it must be tested here
        // before the hub is used.
        if (IsSkipped()) return;
        usePhoneLayoutOnTablet();
        save.complete(3);
        save.tiers[1] = 2;  // level 1 cleared on HARD: every tier open
        hub->OnEnter();
        openCampaign();
    }
    void TearDown() override {
        // The layout is global state, so it is put back before the base tears down, or later tests
        // would run with the phone's.
        restoreDesktopLayout();
        HubTest::TearDown();
    }
    // The content panel shaped by the safe insets and the touch size.
    void shape(int64_t right, int64_t bottom, int64_t touch) {
        auto& l = game::Layout();
        l.SafeInsetRight = right, l.SafeInsetBottom = bottom, l.MinTouchSize = touch;
        tick();  // the hub notices the new layout, then takes input again
    }
    // Opens the preview without a tap. The selection is set first because openStage takes no
    // index.
    void openStage(int index) {
        hubTestAccess::selected(*hub) = index;
        hub->phone().stageOverlays().openStage(hub->pageHub());
    }
    // Continues a press and does not begin one: leftPressed is left alone, so a drag has to set it
    // in its first frame.
    void hold(double x, double y) {
        input.x = x, input.y = y, input.left = true;
        tick();
    }
    void release() {
        input.left = false, input.leftReleased = true;
        tick();
    }
    std::vector<std::string> launched() { return level.calls; }
};

TEST_F(PhoneHub, LayoutDecisionByClassSafeAreaAndDisplayScale) {
    double t = 44;
    // The narrowest safe width that still holds two panes.
    int64_t two = int64_t(std::ceil(4 * 16 + sidebarBaseWidth() + 620 + 656 + 2 * t + 10));
    struct Case {
        const char* name;
        game::ScreenClass cls;
        int64_t right, bottom;
        bool scaled;
        double scale;
        bool want;
    } cases[] = {
        {"desktop", game::ScreenClassDesktop, 0, 0, false, 1, false},
        {"phone", game::ScreenClassPhone, 0, 34, false, 1, true},
        {"tablet, full screen", game::ScreenClassTablet, 0, 0, false, 1, false},
        {"tablet, safe height 619", game::ScreenClassTablet, 0, 461, false, 1, true},
        {"tablet, safe height 620", game::ScreenClassTablet, 0, 460, false, 1, false},
        {"tablet, scale 2.5: 768 wide", game::ScreenClassTablet, 0, 0, true, 2.5, true},
        {"tablet, scale 2: 960 by 540", game::ScreenClassTablet, 0, 0, true, 2, false},
        {"tablet, two panes just fit", game::ScreenClassTablet, 1920 - two, 0, false, 1, false},
        {"tablet, one pixel short", game::ScreenClassTablet, 1920 - two + 1, 0, false, 1, true},
    };
    // Each row sets both insets and both scale fields after InitLayout, so nothing from the row
    // before decides the result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game::InitScreenClass(c.cls);
        game::InitLayout();
        auto& l = game::Layout();
        l.SafeInsetRight = c.right, l.SafeInsetBottom = c.bottom;
        l.nativeScaleValid = c.scaled, l.nativeUIScale = c.scale;
        EXPECT_EQ(stageSelectUsesPhoneLayout(), c.want);
    }
}

TEST_F(PhoneHub, StageOverlayGeometryFollowsPanelAndTouchSize) {
    // listTop is 40: a panel of height h needs a bottom inset of 1030 - h.
    struct Case {
        const char* name;
        int64_t right, bottom, touch;
        bool stacked;
        double column, notes, enemies, limit;
    } cases[] = {
        // 976 wide: 0.31 W = 302.56 lies in 250..340; R = 663.44 holds the right side.
        // The bottom navigation takes max(90, t + 16) off the panel's height.
        {"1000 wide", 888, 0, 42, false, 302.56, 108, 1030 - 90 - 16 - 72 - 16 - 58 - 108 - 110 - 30, 0},
        // The left column is never narrower than 128 + 2t; R = 438 < 680 stacks;
        // ENEMIES keeps 90 by shrinking NOTES to 64.
        {"large touch", 888, 0, 200, true, 976, 64, 90, 706},
        // 310 high: ENEMIES keeps 90 by shrinking NOTES to 64, and the column scrolls.
        {"short panel", 888, 630, 42, false, 302.56, 64, 90, 146},
    };
    // The bottom inset sets the height: 630 leaves 1030 - 630 = 400, and the navigation takes 90
    // of it, which gives the 310 of the short panel.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shape(c.right, c.bottom, c.touch);
        // The geometry follows from the panel alone, so no overlay has to be open.
        auto o = phoneStagePreviewIn(hub->pageHub().phonePanel());
        EXPECT_EQ(o.stacked, c.stacked);
        EXPECT_NEAR(o.column.W, c.column, 1e-9);
        EXPECT_DOUBLE_EQ(o.notes.H, c.notes);
        EXPECT_DOUBLE_EQ(o.enemies.H, c.enemies);
        EXPECT_DOUBLE_EQ(o.scrollLimit(), c.limit);
        // The surface starts 8 below the list's top; the tap cases at P.Y + 8 and P.Y + 7 test the
        // same edge.
        EXPECT_DOUBLE_EQ(o.panel.Y, hubTestAccess::ListTop(*hub) + 8);
    }
}

// Notes longer than their box end on a last line that takes the rest and
// shows it is cut, where the lines past the box were dropped unmarked.
TEST_F(PhoneHub, StagePreviewNotesMarkTheirCutLastLine) {
    openStage(1);
    std::string notes;
    // About 600 characters, far more than the box holds, so the text must be cut.
    for (int i = 0; i < 12; ++i) notes += "alpha bravo charlie delta echo foxtrot golf hotel ";
    hubTestAccess::presentations(*hub)[1].notes = notes;
    const auto o = phoneStagePreviewIn(hub->pageHub().phonePanel());
    ui::LayoutCheck check;
    layoutCheckFrame(check, 1920, 1080, [&](drovik::Image* img) {
        hub->Draw(img);
        hub->DrawOverlay(img);
    });
    std::vector<std::string> lines;
    // The note lines are picked out of all drawn texts by place: a left edge within a pixel of the
    // box's 12 padding, and a top at least 20 down, which passes over what stands at the head of
    // the box.
    for (const auto& t : check.Texts())
        if (std::abs(t.box.X - (o.notes.X + 12)) < 1 && t.box.Y >= o.notes.Y + 20 && t.box.Y < o.notes.Bottom())
            lines.push_back(t.text);
    const double m = hubTestAccess::presentations(*hub)[1].hasMastery ? 38 : 0;
    // Lines are 10 · 1.2 = 12 high and 34 of the box is not text. A box of 108 gives floor(74 /
    // 12) = 6 lines, or 36 / 12 = 3 when the mastery part takes 38. A box too small for any still
    // shows one.
    const int n = std::max(1, int(std::floor((o.notes.H - 34 - m) / (10 * 1.2))));
    ASSERT_EQ(int(lines.size()), n) << ::testing::PrintToString(lines);
    EXPECT_TRUE(lines.back().ends_with("..")) << lines.back();
    // Only the last line may carry the mark, so a cut in every line would fail here.
    for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_FALSE(lines[i].ends_with("..")) << lines[i];
}

TEST_F(PhoneHub, CardControlsWideAndNarrow) {
    struct Case {
        const char* name;
        double w;
        UIRect preview, start;
        double textWidth, difficultyX, buttonW;
    } cases[] = {
        // 466 + 4·90 + 2·92 = 1010: below it only PREVIEW, at the right edge.
        {"narrow", 1009, {10 + 1009 - 136, 37, 124, 44}, {}, 1009 - 80 - 124 - 24, 0, 0},
        {"at the threshold", 1010, {10 + 80 + 188, 14.5, 124, 89}, {10 + 80 + 188 + 142 + 384 + 18, 0, 92, 118}, 188,
         10 + 80 + 188 + 142, 90},
        // The buttons grow to 108; 0.75·118 = 88.5 rounds away from zero.
        {"wide", 1876, {10 + 80 + 982, 14.5, 124, 89}, {10 + 80 + 982 + 142 + 456 + 18, 0, 92, 118}, 982,
         10 + 80 + 982 + 142, 108},
    };
    // From 1010 to 1876 the card gains 866: the four buttons take 4 · 18 = 72 and the text the
    // other 794, so 188 becomes 982. The difficulty block is 4 · 90 + 3 · 8 = 384 wide at first
    // and 4 · 108 + 3 · 8 = 456 at the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto k = phoneStageCardControlBounds(10, 0, c.w, 118);
        EXPECT_DOUBLE_EQ(k.textX, 90);
        EXPECT_DOUBLE_EQ(k.textWidth, c.textWidth);
        EXPECT_DOUBLE_EQ(k.preview.X, c.preview.X);
        EXPECT_DOUBLE_EQ(k.preview.Y, c.preview.Y);
        EXPECT_DOUBLE_EQ(k.preview.W, c.preview.W);
        EXPECT_DOUBLE_EQ(k.preview.H, c.preview.H);
        EXPECT_DOUBLE_EQ(k.start.X, c.start.X);
        EXPECT_DOUBLE_EQ(k.start.W, c.start.W);
        EXPECT_DOUBLE_EQ(k.difficultyX, c.difficultyX);
        EXPECT_DOUBLE_EQ(k.difficultyButtonWidth, c.buttonW);
        // A button width of 0 marks the narrow row, where the difficulty block and the ENDLESS
        // button must have no width and so no area to hit.
        if (c.buttonW > 0) {
            EXPECT_DOUBLE_EQ(k.difficultyButtonHeight, 79);  // 2·118/3 rounded
            // START is 92 wide with a gap of 6 after it. The focus frame spans both buttons and
            // reaches 6 past them on each side.
            EXPECT_DOUBLE_EQ(k.endless.X, k.start.X + 98);
            EXPECT_DOUBLE_EQ(k.actionsFocus.W, 2 * 92 + 6 + 12);
        } else {
            EXPECT_DOUBLE_EQ(k.endless.W, 0);
            EXPECT_DOUBLE_EQ(k.difficultyFocus.W, 0);
        }
    }
}

// The phone layout's card has the campaign card's look: the danger stage at
// the end of the list is edged in red, no plain card is.
TEST_F(PhoneHub, DangerStageCardTakesTheCampaignCardsRed) {
    save.complete(15);
    // The hub is entered again so that it takes up the changed save.
    hub->OnEnter();
    openCampaign();
    const auto& levels = hubTestAccess::Levels(*hub);
    ASSERT_FALSE(levels.empty());
    // The test needs the danger stage last in the list, because it looks for red only at the end
    // of the scroll.
    ASSERT_TRUE(isDangerStage(levels.back().ID));
    auto& stages = hubTestAccess::stages(*hub);
    const auto lb = stages.listBounds();
    const double x0 = stages.cardX();
    // Red pixels in the strip left of the cards' icons, over the list.
    auto redInStrip = [&] {
        const std::vector<std::uint8_t> px = picturePixels(1920, 1080);
        int red = 0;
        // Two rows at the top and bottom of the list are left out, so that its own edges do not
        // count.
        for (int y = int(lb.Y) + 2; y < int(lb.Bottom()) - 2; ++y)
            for (int x = int(x0); x < int(x0) + 14; ++x) {
                const std::uint8_t* p = &px[(size_t(y) * 1920 + size_t(x)) * 4];
                // A pixel counts as red when its red value is more than 60 above both green and
                // blue; the bool adds 0 or 1.
                red += p[0] > p[1] + 60 && p[0] > p[2] + 60;
            }
        return red;
    };
    // The first card stays selected for both pictures, so only the scroll differs between them.
    hubTestAccess::selected(*hub) = 0;
    hubTestAccess::scroll(*hub) = 0;
    // This also shows that plain cards and the selected one give no red in the strip, so the count
    // at the end comes from the danger card.
    EXPECT_EQ(redInStrip(), 0);
    hubTestAccess::scroll(*hub) = hubTestAccess::maxScroll(*hub);
    EXPECT_GT(redInStrip(), 20);
}

// Needs no hub, since the layout works on a plain struct. With 3 stages in a span of 300 there are
// two columns and two rows: cells are (500 - 10) / 2 = 245 wide and (300 - 10) / 2 = 145 high. In
// the tight case the row gap falls to 12 / 2 = 6 and cells stay 40 high, even though they then
// overrun the span; the width still uses a gap of 10.
TEST(PhoneGauntletGrid, ColumnsRowsGapAndCellLimits) {
    struct Case {
        const char* name;
        int64_t stages;
        double span;
        int64_t columns, rows;
        double gap, cellWidth, cellHeight;
    } cases[] = {
        {"one stage, one column", 1, 300, 1, 1, 10, 500, 150},
        {"three stages: the third alone in row two", 3, 300, 2, 2, 10, 245, 145},
        {"tight rows shrink the gap", 5, 12, 2, 3, 6, 245, 40},
        {"tall grid: cells stop at 150", 3, 1000, 2, 2, 10, 245, 150},
        {"no stages", 0, 300, 0, 0, 10, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The struct is input and output at once, with gap and labelHeight possibly rewritten, so
        // each row starts from a fresh one.
        phoneGauntletPreviewLayout o;
        o.contentW = 500, o.gap = 10, o.labelHeight = 16;
        o.stageCount = c.stages, o.gridTop = 100, o.gridBottom = 100 + c.span;
        layoutPhoneGauntletGrid(o);
        EXPECT_EQ(o.columns, c.columns);
        EXPECT_EQ(o.rows, c.rows);
        EXPECT_DOUBLE_EQ(o.gap, c.gap);
        EXPECT_DOUBLE_EQ(o.cellWidth, c.cellWidth);
        EXPECT_DOUBLE_EQ(o.cellHeight, c.cellHeight);
        EXPECT_DOUBLE_EQ(o.labelHeight, std::min(16.0, c.cellHeight > 0 ? c.cellHeight : 16));
    }
}

TEST_F(PhoneHub, ListTapsOpenThePreviewOrActOnTheCard) {
    // Only level 15 is added, not the levels before it, so card 3 stays uncleared and card 4
    // locked.
    save.completed.insert(15);  // the ENDLESS mode open
    hub->OnEnter();
    openCampaign();
    double top = hubTestAccess::ListTop(*hub) + 4, h = getActualCardHeight();
    // Cards are 4 apart, and the scroll offset is read at each call, so the tap point stays right
    // if a selection has moved the list.
    auto cardY = [&](int i) { return top + i * (hub->stages().cardHeight() + 4) - hubTestAccess::ScrollOffset(*hub); };
    struct Case {
        const char* name;
        int card;
        std::function<std::pair<double, double>(const phoneStageCardControls&)> at;
        bool preview;
        std::vector<std::string> calls;
    } cases[] = {
        {"the card's text opens the preview", 1, [](auto& k) { return std::pair{k.textX + 10, k.preview.Y + 5}; },
         true, {}},
        {"PREVIEW opens it", 1, [](auto& k) { return std::pair{k.preview.X + 5, k.preview.Y + 5}; }, true, {}},
        {"START launches", 1, [](auto& k) { return std::pair{k.start.X + 5, k.start.Y + 5}; }, false,
         {"level 2", "mode 0", "difficulty 1"}},
        {"ENDLESS of a cleared stage", 1, [](auto& k) { return std::pair{k.endless.X + 5, k.endless.Y + 5}; }, false,
         {"level 2", "mode 1", "difficulty 1"}},
        {"ENDLESS of an uncleared stage opens the preview", 3,
         [](auto& k) { return std::pair{k.endless.X + 5, k.endless.Y + 5}; }, true, {}},
        {"START of a locked stage opens the preview", 4,
         [](auto& k) { return std::pair{k.start.X + 5, k.start.Y + 5}; }, true, {}},
    };
    // The cards count from zero and the levels from one, so card 1 launches level 2. A launch that
    // is not allowed falls back to opening the preview, and the card is selected in either case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before may have left a preview open over the list, which would take the tap
        // meant for the card.
        hub->phone().stageOverlays().close(hub->pageHub());
        level.calls.clear();
        auto k = phoneStageCardControlBounds(hub->stages().cardX(), cardY(c.card),
                                             hub->stages().cardWidth(hubTestAccess::Levels(*hub)[0]), h);
        auto [x, y] = c.at(k);
        click(x, y);
        EXPECT_EQ(hub->phone().stageOverlays().stageOpen(), c.preview);
        EXPECT_EQ(hubTestAccess::SelectedLevel(*hub), c.card);
        EXPECT_EQ(launched(), c.calls);
    }
    // A tier button on the card chooses that tier when it is open.
    hub->phone().stageOverlays().close(hub->pageHub());
    auto k = phoneStageCardControlBounds(hub->stages().cardX(), cardY(1),
                                         hub->stages().cardWidth(hubTestAccess::Levels(*hub)[0]), h);
    // Two buttons and their gaps of 8 are passed to land on the third, tier 2. chosenDifficulty
    // takes the level's ID, here 2 for card 1.
    click(k.difficultyX + 2 * (k.difficultyButtonWidth + 8) + 5, k.difficultyY + 5);
    EXPECT_EQ(hub->stages().chosenDifficulty(2), 2);
    EXPECT_FALSE(hub->phone().stageOverlays().stageOpen());
}

TEST_F(PhoneHub, StageOverlayKeysTapsAndClosing) {
    save.completed.insert(15);  // the ENDLESS mode open
    hub->OnEnter();
    openCampaign();
    auto P = hub->pageHub().phonePanel();
    auto back = phoneOverlayBack(hub->pageHub().phonePanel());
    // The second member is the button's rectangle; the first tells whether it can be hit, which
    // the scrolling test checks.
    auto tier = [&](int t) {
        auto r =
            hub->phone().stageOverlays().difficultyHitBounds(hub->pageHub(), t, hubTestAccess::Levels(*hub)[1]).second;
        return std::pair{r.X + 5, r.Y + 5};
    };
    auto action = [&](bool secondary) {
        auto b = phoneStageActions(phoneStagePreviewIn(hub->pageHub().phonePanel()), hubTestAccess::Levels(*hub)[1]);
        auto r = secondary ? b.secondary : b.primary;
        return std::pair{r.X + 5, r.Y + 5};
    };
    // Tap rows use the at function, Key and Act rows use the code; the other field is left unused.
    enum Kind { Tap, Key, Act };
    struct Case {
        const char* name;
        int stage;
        Kind kind;
        std::function<std::pair<double, double>()> at;
        int code;
        bool open;
        std::vector<std::string> calls;
        int64_t chosen;  // the stage's tier afterwards
    } cases[] = {
        {"confirm starts the campaign", 1, Act, nullptr, ActionConfirm, true, {"level 2", "mode 0", "difficulty 1"}, 1},
        {"E starts a cleared stage's endless", 1, Key, nullptr, keyE, true, {"level 2", "mode 1", "difficulty 1"}, 1},
        {"E on an uncleared stage does nothing", 3, Key, nullptr, keyE, true, {}, 1},
        {"confirm on a locked stage does nothing", 4, Act, nullptr, ActionConfirm, true, {}, 1},
        {"Escape closes", 1, Key, nullptr, keyEscape, false, {}, 1},
        {"cancel closes", 1, Act, nullptr, ActionCancel, false, {}, 1},
        {"BACK closes", 1, Tap, [&] { return std::pair{back.X + 2, back.Y + 2}; }, 0, false, {}, 1},
        {"the surface's top edge is inside", 1, Tap, [&] { return std::pair{P.X + 300, P.Y + 8}; }, 0, true, {}, 1},
        {"one pixel above it closes", 1, Tap, [&] { return std::pair{P.X + 300, P.Y + 7}; }, 0, false, {}, 1},
        {"right of the panel closes", 1, Tap, [&] { return std::pair{P.Right() + 1, P.Y + 300}; }, 0, false, {}, 1},
        {"an open tier is chosen", 1, Tap, [&] { return tier(2); }, 0, true, {}, 2},
        {"a locked tier is not", 1, Tap, [&] { return tier(3); }, 0, true, {}, 1},
        {"START", 1, Tap, [&] { return action(false); }, 0, true, {"level 2", "mode 0", "difficulty 1"}, 1},
        {"ENDLESS", 1, Tap, [&] { return action(true); }, 0, true, {"level 2", "mode 1", "difficulty 1"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the tier 2 chosen in one row would stay for the rows after it, which expect
        // tier 1.
        hubTestAccess::difficulties(*hub).clear();
        level.calls.clear();
        setter.requests.clear();
        openStage(c.stage);
        if (c.kind == Tap) {
            auto [x, y] = c.at();
            click(x, y);
        } else if (c.kind == Key) {
            key(c.code);
        } else {
            press(c.code);
        }
        // A launch leaves the overlay open; only the closing keys, BACK and taps outside the
        // surface shut it.
        EXPECT_EQ(hub->phone().stageOverlays().stageOpen(), c.open);
        EXPECT_EQ(launched(), c.calls);
        EXPECT_EQ(hub->stages().chosenDifficulty(hubTestAccess::Levels(*hub)[size_t(c.stage)].ID), c.chosen);
        // Closing claims the cancel: the hub does not also leave for the profiles.
        if (c.calls.empty()) {
            EXPECT_TRUE(setter.requests.empty());
        }
    }
}

TEST_F(PhoneHub, EnteringTheHubOrChangingThePageClosesTheOverlays) {
    struct Case {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"entry", [&] { hub->OnEnter(); }},
        {"the GAUNTLET sub-tab", [&] { hub->activateSubTabInternal(TabStages, 1, "GAUNTLET", true); }},
        {"another tab", [&] { hub->activateSubTabInternal(TabDaily, -1, "DAILY", true); }},
    };
    // Without overflow the scroll would be 0 from the start, and the check that it is reset would
    // prove nothing.
    shape(888, 730, 42);  // a column that scrolls
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before may have left another tab or sub-tab open, so the campaign is chosen
        // again first.
        hub->activateSubTabInternal(TabStages, 0, "CAMPAIGN", true);
        openStage(1);
        input.wheel = -1;
        tick();
        ASSERT_GT(hub->phone().stageOverlays().scroll(), 0);
        c.act();
        EXPECT_FALSE(hub->phone().stageOverlays().stageOpen());
        EXPECT_EQ(hub->phone().stageOverlays().scroll(), 0);
    }
}

TEST_F(PhoneHub, OverlayBodyScrollsByDragWheelAndInertiaWithinItsLimit) {
    // The panel is 100 shorter than the short one of the geometry test, so the limit grows by the
    // same 100, from 146 to 246.
    shape(888, 730, 42);  // 210 high: the column scrolls by 246
    openStage(1);
    auto col = phoneStagePreviewIn(hub->pageHub().phonePanel()).column;
    ASSERT_DOUBLE_EQ(phoneStagePreviewIn(hub->pageHub().phonePanel()).scrollLimit(), 246);
    double x = col.X + 60, y = col.Y + col.H - 20;  // low in the column, beside the tier buttons
    struct Case {
        const char* name;
        double drag, wheel, want;
    } cases[] = {
        {"drag up 30", 30, 0, 30},
        {"drag past the end", 400, 0, 246},
        {"a wheel notch down", 0, -1, 40},
        {"a wheel notch up at the top", 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening the stage again puts the scroll back to 0, which the absolute values in the
        // table need.
        openStage(1);
        if (c.wheel != 0) {
            input.wheel = c.wheel;
            tick();
        } else {
            input.x = x, input.y = y, input.left = true, input.leftPressed = true;
            tick();
            // The content follows the pointer one to one: 30 up scrolls by 30, and 400 up is held
            // at 246.
            hold(x, y - c.drag);
            input.left = false;
            tick();
        }
        EXPECT_DOUBLE_EQ(hub->phone().stageOverlays().scroll(), c.want);
    }
    // A fling coasts on after the release and stops at the limit.
    openStage(1);
    input.x = x, input.y = y, input.left = true, input.leftPressed = true;
    tick();
    hold(x, y - 20);
    hold(x, y - 60);
    release();
    // The drag itself moves only 60, so the other 186 must come from coasting. The bound of 300
    // frames keeps the test from hanging if the speed does not reach zero.
    for (int i = 0; i < 300 && hubTestAccess::ScrollVelocity(*hub) != 0; ++i) tick();
    EXPECT_DOUBLE_EQ(hub->phone().stageOverlays().scroll(), 246);

    // A tier button half scrolled out of the column cannot be tapped.
    openStage(1);
    // Both rectangles are measured at scroll 0, so their distance from the column's top is the
    // scroll that brings them there.
    auto top =
        hub->phone().stageOverlays().difficultyHitBounds(hub->pageHub(), 0, hubTestAccess::Levels(*hub)[1]).second;
    auto third =
        hub->phone().stageOverlays().difficultyHitBounds(hub->pageHub(), 2, hubTestAccess::Levels(*hub)[1]).second;
    // Puts the first button's middle on the column's top edge, so its upper half is cut off.
    hubTestAccess::detailScroll(*hub) = top.Y - col.Y + top.H / 2;
    tick();
    auto [hidden, r0] =
        hub->phone().stageOverlays().difficultyHitBounds(hub->pageHub(), 0, hubTestAccess::Levels(*hub)[1]);
    EXPECT_FALSE(hidden);
    EXPECT_LT(r0.Y, col.Y);
    // The point lies on the half that still shows, so it is the clipping that refuses the tap and
    // not a miss.
    click(r0.X + 5, col.Y + 1);
    EXPECT_EQ(hub->stages().chosenDifficulty(2), 1);
    // Scrolled so that the third tier shows whole, it can.
    hubTestAccess::detailScroll(*hub) = third.Y - col.Y;
    tick();
    auto [shown, r2] =
        hub->phone().stageOverlays().difficultyHitBounds(hub->pageHub(), 2, hubTestAccess::Levels(*hub)[1]);
    ASSERT_TRUE(shown);
    click(r2.X + 5, r2.Y + 5);
    EXPECT_EQ(hub->stages().chosenDifficulty(2), 2);
}

TEST_F(PhoneHub, GauntletOverlayOpensFromItsRowAndLaunchesWhenUnlocked) {
    save.complete(15);
    hub->OnEnter();
    openGauntlets();
    ASSERT_EQ(hubTestAccess::StagesSubTab(*hub), 1);
    // The table uses rows 0 and 1, the second of which is expected to be locked.
    ASSERT_GE(data::AllGauntlets().size(), 2u);
    struct Case {
        const char* name;
        int row;
        bool byConfirm;
        std::vector<std::string> calls;
    } cases[] = {
        {"confirm on the first", 0, true, {"gauntlet boot_camp 0", "level 1", "mode 6", "difficulty 1"}},
        {"START GAUNTLET on the first", 0, false, {"gauntlet boot_camp 0", "level 1", "mode 6", "difficulty 1"}},
        {"confirm on a locked one", 1, true, {}},
        {"the action row of a locked one", 1, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hub->phone().stageOverlays().close(hub->pageHub());
        level.calls.clear();
        // The row is tapped with the overlay closed, so each case also covers opening it and
        // selecting the gauntlet.
        auto row = hubTestAccess::pages(*hub).gauntletTab.row(hub->pageHub(), hub->stages(), size_t(c.row));
        click(row.X + 20, row.Y + 20);
        ASSERT_TRUE(hub->phone().stageOverlays().gauntletOpen());
        EXPECT_EQ(hubTestAccess::pages(*hub).gauntletTab.selected(), c.row);
        if (c.byConfirm) {
            press(ActionConfirm);
        } else {
            // The action row is tapped at the same place for a locked gauntlet, where the tap must
            // launch nothing.
            auto a = phoneOverlayActionRow(hub->pageHub().phonePanel());
            click(a.X + 10, a.Y + 10);
        }
        EXPECT_EQ(launched(), c.calls);
    }
}

}  // namespace
}  // namespace hw::stageselect
