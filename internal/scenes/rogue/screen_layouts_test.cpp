/*
 * Layout tests build an event, shop or reward layout directly and compare its numbers, while
 * screen tests drive a scene through the rig and tap the middle of the rects those same layouts
 * give. A screen test therefore has to build its layout from the state the scene holds, usually
 * after opening the screen and before the first tap. Screen class, insets, UI scale and window
 * scale are shared by the whole process, so a test that changes them sets them back before it
 * ends. Timed behaviour is counted in ticks of 1/60 s, and the tick of a tap itself counts.
 */
#include <gtest/gtest.h>

#include "internal/core/testing/log_capture.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/game/layout.hpp"
#include "internal/rogue/events/events.hpp"
#include "internal/scenes/rogue/screen_layouts.hpp"
#include "internal/scenes/rogue/screens_rig_test.hpp"
#include "internal/ui/text.hpp"

namespace hw::roguescene {
namespace {

using screenstest::rig;

// A tap at a point: the pointer moves there and the button goes down for a tick.
void tapAt(rig& r, double x, double y) {
    r.in.x = x, r.in.y = y, r.in.click = true;
    r.tick();
}

// Aiming at the middle of a rect taken from the layout keeps the screen tests free of pixel
// positions: a card that moves is still hit.
void centre(rig& r, const roguescreens::screenRect& b) { tapAt(r, b.x + b.w / 2, b.y + b.h / 2); }

// The choices are all alike, so two events built here differ in layout only by their number of
// cards and their description.
rogue::events::EventDef eventWith(size_t choices, std::string desc = "A short text.") {
    rogue::events::EventDef ev;
    ev.Title = "TEST EVENT";
    ev.Desc = std::move(desc);
    for (size_t i = 0; i < choices; ++i) ev.Choices.push_back({"Label", "What it does", "+1 Credit", std::nullopt});
    return ev;
}

// The layout of one screen class with safe-area insets, back to the desktop after.
struct classScope {
    // The class is set first because InitLayout builds the layout for the current class; the
    // insets are written last, on the layout that call has set up.
    classScope(game::ScreenClass c, int64_t l, int64_t t, int64_t r, int64_t b) {
        game::InitScreenClass(c);
        game::InitLayout();
        game::LayoutState& s = game::Layout();
        s.SafeInsetLeft = l, s.SafeInsetTop = t, s.SafeInsetRight = r, s.SafeInsetBottom = b;
    }
    // The insets are not written back by hand: the destructor counts on InitLayout to start from a
    // layout without them, as the tests that expect a plain 1920 wide screen do.
    ~classScope() {
        game::InitScreenClass(game::ScreenClassDesktop);
        game::InitLayout();
    }
    // The full width, insets included, read from the live layout. Tests subtract the insets
    // themselves to get the safe area.
    double W() const { return double(game::Layout().ScreenWidth); }
    double H() const { return double(game::Layout().ScreenHeight); }
};

// The tablet and phone take a touch-sized reroll button, the phone a wider
// story text; every class lays out in its safe area.
TEST(RogueEventLayout, EachClassHasItsRerollAndStoryWidthInsideTheInsets) {
    struct row {
        game::ScreenClass cls;
        double rerollW, rerollH, descCap;
    };
    const std::vector<int64_t> two = {0, 1};
    for (const row c : {row{game::ScreenClassDesktop, 220, 36, 560}, row{game::ScreenClassTablet, 260, 44, 560},
                        row{game::ScreenClassPhone, 260, 62, 820}}) {
        SCOPED_TRACE(int(c.cls));
        const classScope sc(c.cls, 40, 24, 60, 30);
        // The left and right insets differ on purpose. On a 1920 wide screen the safe width is
        // 1820 and its middle 40 + 910 = 950, so a layout centred on the whole screen, at 960,
        // would fail the checks below.
        const double SW = sc.W() - 40 - 60;
        const eventLayout l = buildEventLayout(eventWith(2), two, 18, 1);
        EXPECT_DOUBLE_EQ(l.categoryY, 24 + 46);
        EXPECT_DOUBLE_EQ(l.rerollWidth, c.rerollW);
        EXPECT_DOUBLE_EQ(l.rerollHeight, c.rerollH);
        // The story text takes the safe width less 80 until the class's cap holds it: 1820 - 80 =
        // 1740 is cut to 560 on a 1920 wide desktop.
        EXPECT_DOUBLE_EQ(l.descWidth, std::min(SW - 80, c.descCap));
        EXPECT_NEAR(l.rerollX + l.rerollWidth / 2, 40 + SW / 2, 1e-9);
        EXPECT_NEAR(l.cardsX + (2 * l.cardWidth + l.cardGap) / 2, 40 + SW / 2, 1e-9);
        // The reroll button's foot keeps 24 clear above the bottom inset of 30; the 1e-9 only
        // absorbs rounding.
        EXPECT_LE(l.rerollY + l.rerollHeight, sc.H() - 30 - 24 + 1e-9);
    }
}

TEST(RogueEventLayout, FourCardsKeepTheirWidthAndMoreAreCutNotFatal) {
    const std::vector<int64_t> four{0, 1, 2, 3}, six{0, 1, 2, 3, 4, 5};
    const eventLayout l = buildEventLayout(eventWith(4), four, 18, 2);
    EXPECT_EQ(l.cardWidth, 240);
    EXPECT_EQ(l.cardGap, 20);
    // Four cards of 240 with three gaps of 20 make a row of 1020, which leaves 450 on either side
    // of a 1920 wide screen.
    EXPECT_EQ(l.cardsX, (1920 - 1020) / 2);
    EXPECT_GE(l.cardHeight, 140);
    EXPECT_EQ(l.rerollY, l.cardsY + l.cardHeight + 24);
    // A damaged list of six lays out four cards instead of stopping the program.
    const eventLayout cut = buildEventLayout(eventWith(6), six, 18, 0);
    EXPECT_EQ(cut.count, 4u);
    EXPECT_EQ(cut.cardWidth, 240);
}

TEST(RogueEventLayout, AVeryLongDescriptionShrinksAndPushesTheCardsDownButNeverBelow120) {
    std::string longText;
    // 400 words of five characters each give 2000 characters, enough to drive the text from size
    // 17 down to 8.
    for (int i = 0; i < 400; ++i) longText += "word ";
    const std::vector<int64_t> two{0, 1};
    const eventLayout shortL = buildEventLayout(eventWith(2), two, 18, 0);
    const eventLayout longL = buildEventLayout(eventWith(2, longText), two, 18, 0);
    EXPECT_EQ(shortL.descSize, 17);
    EXPECT_EQ(longL.descSize, 8);
    EXPECT_GT(longL.cardsY, shortL.cardsY);
    EXPECT_GE(longL.cardHeight, 120);
}

TEST(RogueScenePresentation, ResettingARunsCachesPutsTheTooltipListBackOnItsReservedStorage) {
    rig r;
    r.scene->OnEnter();
    screensTestDoor::addTooltips(*r.scene, 700);
    // Without this the test would prove nothing: the 700 entries must first have outgrown the
    // reserved storage.
    ASSERT_GT(screensTestDoor::tooltips(*r.scene).capacity(), roguescreens::TooltipHitList::reserved);
    screensTestDoor::resetRunPresentationCaches(*r.scene);
    EXPECT_EQ(screensTestDoor::tooltips(*r.scene).size(), 0u);
    // Clearing a vector keeps its grown capacity, so an exact match with the reserved figure shows
    // that the storage itself was replaced.
    EXPECT_EQ(screensTestDoor::tooltips(*r.scene).capacity(), roguescreens::TooltipHitList::reserved);
}

TEST(RogueEventScreen, ATapOnACardAppliesItsChoiceAndATapAfterOneSecondLeaves) {
    rig r;
    r.scene->OnEnter();
    ASSERT_TRUE(r.scene->LaunchRogueScenario("event", "overture").has_value());
    const int64_t credits = r.scene->Run()->Currency;
    const eventLayout l = screensTestDoor::eventScreen(*r.scene, r.scene->Run()->EventRerollsLeft);
    centre(r, l.card(0));  // "Take Credits"
    ASSERT_FALSE(r.scene->EventOutcome().empty());
    EXPECT_GT(r.scene->Run()->Currency, credits);
    // The outcome ignores taps for its first second.
    r.tick(58);
    // This tap's tick is the 59th after the one that took the choice, 59/60 s, so it still falls
    // inside the first second. It lands on the second card, which must not be taken either.
    centre(r, l.card(1));
    EXPECT_EQ(r.scene->State(), StateEvent);
    ASSERT_FALSE(r.scene->EventOutcome().empty());
    // The 60th tick completes the second. The corner is on no card, so leaving does not depend on
    // what is hit.
    tapAt(r, 5, 5);
    EXPECT_EQ(r.scene->ActiveEvent(), nullptr);
    EXPECT_TRUE(r.scene->Transitioning());
}

TEST(RogueEventScreen, ATapOnTheRerollSpendsOneAndAMissDoesNothing) {
    rig r;
    r.scene->OnEnter();
    ASSERT_TRUE(r.scene->LaunchRogueScenario("event", "overture").has_value());
    // The count is set on the run before the layout is built, because the layout is built for a
    // given number of rerolls.
    const int64_t rerolls = r.scene->Run()->EventRerollsLeft = 2;
    const eventLayout l = screensTestDoor::eventScreen(*r.scene, rerolls);
    // The miss comes first, so the single reroll counted at the end can only come from the tap on
    // the button.
    tapAt(r, 5, 1000);
    EXPECT_EQ(r.scene->Run()->EventRerollsLeft, rerolls);
    EXPECT_TRUE(r.scene->EventOutcome().empty());
    centre(r, l.reroll());
    EXPECT_EQ(r.scene->Run()->EventRerollsLeft, rerolls - 1);
}

TEST(RogueShopLayout, CostSizeShrinksForLongPricesAndTheGridFitsTheScreen) {
    // An empty offer list still gives the full card size and button places, so the grid can be
    // checked without a stock.
    const shopLayout l = buildShopLayout({}, 18);
    EXPECT_EQ(l.cardWidth, 280);
    EXPECT_EQ(l.cardHeight, 150);
    // The leave button's right edge lines up with the right edge of the grid.
    EXPECT_EQ(l.leaveX + l.leaveWidth, l.gridX + l.gridWidth);
    // A short price keeps the base size of 17. The fifteen-digit one shrinks in a room of 100, and
    // in a room of 10 it stops at 8.5, half the base, although it still does not fit.
    EXPECT_EQ(fitShopCostTextSize(80, 260, 17), 17);
    EXPECT_LT(fitShopCostTextSize(123456789012345, 100, 17), 17);
    EXPECT_EQ(fitShopCostTextSize(123456789012345, 10, 17), 8.5);  // the floor
}

// The buttons are touch-sized on the tablet and phone, and the grid and its
// header stand in the safe area.
TEST(RogueShopLayout, EachClassHasItsButtonHeightAndTheGridKeepsInsideTheInsets) {
    struct row {
        game::ScreenClass cls;
        double button;
    };
    for (const row c : {row{game::ScreenClassDesktop, 36}, row{game::ScreenClassTablet, 44},
                        row{game::ScreenClassPhone, 62}}) {
        SCOPED_TRACE(int(c.cls));
        const classScope sc(c.cls, 60, 30, 20, 40);
        const double A = sc.H() - 30 - 40, usable = sc.W() - 60 - 20;
        const shopLayout l = buildShopLayout({}, 18);
        EXPECT_DOUBLE_EQ(l.buttonHeight, c.button);
        EXPECT_NEAR(l.gridX, 60 + (usable - l.gridWidth) / 2, 1e-9);
        // On a 1080 high screen the safe height is 1010, so the header stands at 30 + (505 - 200)
        // = 335. On a low screen the half-height term falls under 20 and the header stays 20 below
        // the top inset.
        EXPECT_DOUBLE_EQ(l.headerTop, 30 + std::max(20.0, A / 2 - 200));
        // The room for two rows of cards is what the header, the button and the fixed spacing
        // leave, never counted as less than 230. Half of it, less the gap, is then held between
        // 110 and 150.
        const double area = std::max(230.0, A + 30 - (l.headerTop + 56) - c.button - 44);
        EXPECT_DOUBLE_EQ(l.cardHeight, std::clamp((area - l.gap) / 2, 110.0, 150.0));
    }
}

// A hero's firing mode with the description the stock gives it.
ShopItem firingModeOffer() {
    ShopItem it;
    it.Type = ShopItemSkill, it.TowerID = "hero_overture", it.SkillID = "hero_overture_dmg_4", it.Cost = 280;
    it.Label = "Sforzando";
    it.Desc = "The Conductor: Toggle: 1.5x damage, pierces 2 enemies, 0.7x fire rate [FIRING MODE]";
    return it;
}

// At 100 % the stock's own offers keep the cards at 150 in a small window and
// the reference one; the firing mode's description, which the small windows'
// readable floor lifts to three lines, deepens them as far as it needs and
// the grid stays centred on its area. At 150 % that description keeps its size.
TEST(RogueShopLayout, CardsDeepenOnlyForADescriptionTheirRoomCannotHold) {
    rig r;
    r.onMap();
    screensTestDoor::openShop(*r.scene);
    std::vector<ShopItem> stock = r.scene->ShopItems();
    // The test replaces the first offer and compares grids of the same size, so it stops here if
    // the stock is not the four it expects.
    ASSERT_EQ(stock.size(), 4u);
    for (int w : {1024, 1280, 1920}) {
        SCOPED_TRACE(w);
        const double window = double(w) / 1920;
        // The source is a pointer to a variable of this loop's body, so it has to be set back to
        // null before the body ends.
        shapes::SetWindowScaleSource(&window);
        const shopLayout own = buildShopLayout(stock, 18);
        EXPECT_EQ(own.cardHeight, 150);
        EXPECT_EQ(own.gridY, 540);
        std::vector<ShopItem> mode = stock;
        mode[0] = firingModeOffer();
        const shopLayout l = buildShopLayout(mode, 18);
        // One comparison covers both cases: at 1024 and 1280 the cards must be deeper than 150, at
        // 1920 they must not be.
        EXPECT_EQ(l.cardHeight > 150, w < 1920);
        // The grid grows equally up and down from its middle, so a deeper grid starts above 540.
        EXPECT_DOUBLE_EQ(l.gridY + l.gridHeight / 2, own.gridY + own.gridHeight / 2);
        // The scale applies to everything that measures text, so it goes back to 100 as soon as
        // this one layout is built.
        ui::SetUIScalePercent(150);
        const shopLayout big = buildShopLayout(mode, 18);
        ui::SetUIScalePercent(100);
        EXPECT_EQ(big.offers[0].descSize, 15);
        shapes::SetWindowScaleSource(nullptr);
    }
}

TEST(RogueShopScreen, TapsBuyAnOfferRestockAndLeave) {
    rig r;
    r.onMap();
    r.scene->Run()->Currency = 500;
    screensTestDoor::openShop(*r.scene);
    // One layout serves all three taps, which also shows that the restock and leave buttons can
    // still be hit after the purchase and the restock.
    const shopLayout l = buildShopLayout(r.scene->ShopItems(), 18);
    const int64_t cost = r.scene->ShopItems()[0].Cost;
    centre(r, l.card(0));
    EXPECT_TRUE(r.scene->ShopItems()[0].Sold);
    EXPECT_EQ(r.scene->Run()->Currency, 500 - cost);
    centre(r, l.reroll());  // the free restock
    EXPECT_EQ(r.scene->ShopFreeRerolls(), 0);
    EXPECT_FALSE(r.scene->ShopItems()[0].Sold);
    centre(r, l.leave());
    EXPECT_TRUE(r.scene->Transitioning());
}

// The digit keys follow the tap in the same tick: a restock tapped with 1 held
// down buys the fresh stock's first offer.
TEST(RogueShopScreen, ADigitInTheTapsTickStillBuys) {
    rig r;
    r.onMap();
    r.scene->Run()->Currency = 900;
    screensTestDoor::openShop(*r.scene);
    const shopLayout l = buildShopLayout(r.scene->ShopItems(), 18);
    // The key is put in before the tap, so that both reach the scene in one tick.
    r.in.pressed.insert(r.k.digits[0]);
    centre(r, l.reroll());
    EXPECT_EQ(r.scene->ShopFreeRerolls(), 0);
    // Both checks are needed for the order. Had the digit bought first, the restock would have
    // replaced the sold offer with an unsold one.
    EXPECT_TRUE(r.scene->ShopItems()[0].Sold);
}

// Keeps the id of each sound in the order played, so a test can check both which sounds came and
// how many.
struct sounds final : AudioManager {
    std::vector<int64_t> played;
    void PlayMusic(int64_t) override {}
    void PlaySound(int64_t s) override { played.push_back(s); }
};

TEST(RogueShopScreen, ARefusedPaidRestockStillConfirmsAndChangesNothing) {
    rig r;
    sounds audio;
    r.onMap();
    r.scene->SetAudioManager(&audio);
    screensTestDoor::openShop(*r.scene);
    r.scene->Run()->Currency = 10;
    const shopLayout l = buildShopLayout(r.scene->ShopItems(), 18);
    // The free restock has to be used up first, or the next tap would not ask for credits at all.
    centre(r, l.reroll());  // the free restock
    ASSERT_EQ(r.scene->ShopFreeRerolls(), 0);
    // A copy, since the refused restock is compared with the stock as it was.
    const std::vector<ShopItem> before = r.scene->ShopItems();
    // The free restock's own sounds are dropped, so the list compared below holds only those of
    // the refused one.
    audio.played.clear();
    centre(r, l.reroll());  // 80 credits wanted, 10 held
    EXPECT_EQ(audio.played, std::vector<int64_t>{11});
    EXPECT_EQ(r.scene->Run()->Currency, 10);
    ASSERT_EQ(r.scene->ShopItems().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(r.scene->ShopItems()[i].Label, before[i].Label);
}

TEST(RogueResultsScreen, ATapAt2Point1SecondsDoesNothingAndAt2Point3Continues) {
    rig r;
    r.onMap();
    r.fightWon();
    ASSERT_EQ(r.scene->State(), StatePostCombat);
    r.tick(125);  // 2.1 s after the tap's tick
    tapAt(r, 960, 540);
    EXPECT_EQ(r.scene->State(), StatePostCombat);
    EXPECT_FALSE(r.scene->Transitioning());
    // Ten ticks and the next tap bring the count from 126 to 137, 2.28 s. The wait therefore ends
    // between the two taps, and the ignored tap does not start it again.
    r.tick(10);
    tapAt(r, 960, 540);
    EXPECT_TRUE(r.scene->Transitioning());
}

TEST(RogueRewardScreen, ATapOnACardTakesItOnce) {
    rig r;
    r.onReward();
    ASSERT_EQ(r.scene->State(), StatePostCombatReward);
    // The rolled offers are overwritten in the scene itself, so the credits gained are known: 55
    // from the first card.
    auto& offers = screensTestDoor::rewards(*r.scene);
    offers = {RewardChoice{0, 55, "", "", "", "", "+55 Credits", "Salvage"},
              RewardChoice{1, 2, "", "", "", "", "+2 Lives", "Patch"}};
    const rewardLayout l = rewardCardLayout(offers, 18);
    ASSERT_EQ(l.count, 2u);
    const int64_t credits = r.scene->Run()->Currency;
    centre(r, l.card(0));
    EXPECT_EQ(r.scene->Run()->Currency, credits + 55);
    EXPECT_TRUE(r.scene->Transitioning());
    // Further ticks while the screen leaves must not pay the reward a second time.
    r.tick(30);
    EXPECT_EQ(r.scene->Run()->Currency, credits + 55);
}

TEST(RogueRewardLayout, OneCardIsCentredAndSixAreCutFromALongerList) {
    std::vector<RewardChoice> seven(7, RewardChoice{0, 5, "", "", "", "", "+5 Credits", "Salvage"});
    const rewardLayout one = rewardCardLayout(std::span(seven).first(1), 18);
    EXPECT_EQ(one.cardWidth, 300);
    // One card of 300 on a 1920 wide screen starts at (1920 - 300) / 2 = 810.
    EXPECT_EQ(one.firstX, 810);
    EXPECT_GE(one.cardHeight, 285);
    // The capture has to exist before the list of seven is laid out, as the warning is logged
    // during that call.
    hw::testing::LogCapture logs;
    EXPECT_EQ(rewardCardLayout(seven, 18).count, 6u);
    EXPECT_TRUE(logs.Has("rogue: reward layout choice capacity exceeded"));
}

// Each class has its own card width, title height and rise to the cards,
// all inside the safe area; the phone's row sits in the middle of its room.
TEST(RogueRewardLayout, EachClassPlacesTheRowInItsSafeArea) {
    const std::vector<RewardChoice> two(2, RewardChoice{0, 5, "", "", "", "", "+5 Credits", "Salvage"});
    struct row {
        game::ScreenClass cls;
        double width, gap, rise, minHeight;
    };
    for (const row c : {row{game::ScreenClassTablet, 245, 22, 70, 225}, row{game::ScreenClassPhone, 220, 14, 58, 180},
                        row{game::ScreenClassDesktop, 300, 30, 76, 285}}) {
        SCOPED_TRACE(int(c.cls));
        const classScope sc(c.cls, 30, 20, 50, 40);
        const double A = sc.H() - 20 - 40, usable = sc.W() - 30 - 50;
        const rewardLayout l = rewardCardLayout(two, 18);
        // The tablet's row is two cards of 245 and a gap of 22, 512 in all, unless the safe width
        // less its side margins is smaller.
        const double row = std::min(2 * 245.0 + 22, usable - 2 * (c.cls == game::ScreenClassPhone ? 14 : 24));
        if (c.cls == game::ScreenClassTablet) {
            EXPECT_DOUBLE_EQ(l.cardWidth, 245);
            EXPECT_DOUBLE_EQ(l.gap, 22);
            EXPECT_DOUBLE_EQ(l.titleY, 20 + std::max(0.36 * A, 135.0));
            EXPECT_DOUBLE_EQ(l.top, l.titleY + 70);
            EXPECT_NEAR(l.firstX, 30 + (usable - row) / 2, 1e-9);
        }
        if (c.cls == game::ScreenClassPhone) {
            EXPECT_LE(l.cardWidth, 220);
            EXPECT_DOUBLE_EQ(l.titleY, 20 + 0.5 * A - 130);
            const double room = std::max(120.0, sc.H() - (l.titleY + 58) - 70);
            EXPECT_NEAR(l.top, l.titleY + 58 + std::max(0.0, (room - l.cardHeight) / 2), 1e-9);
        }
        if (c.cls == game::ScreenClassDesktop) {
            EXPECT_DOUBLE_EQ(l.cardWidth, 300);
            // On a 1080 high desktop the safe height is 1020, so the title stands at 20 + 387.6 =
            // 407.6 and the cards at 483.6.
            EXPECT_DOUBLE_EQ(l.titleY, 20 + std::max(0.38 * A, 135.0));
            EXPECT_DOUBLE_EQ(l.top, l.titleY + 76);
            EXPECT_NEAR(l.firstX + (2 * l.cardWidth + l.gap) / 2, 30 + usable / 2, 1e-9);
        }
        // The class's least card height gives way when less room than that is left under the row's
        // top.
        EXPECT_GE(l.cardHeight, std::min(c.minHeight, sc.H() - l.top - 70));
        EXPECT_LE(l.top + l.cardHeight, sc.H() - 40 - 30 + 1e-9);
    }
}

// A card that wants more than the screen holds ends 30 above its foot.
TEST(RogueRewardLayout, ATallCardEndsThirtyAboveTheFoot) {
    std::string desc;
    // 120 sentences of 39 characters make 4680, far more than a card can show.
    for (int i = 0; i < 120; ++i) desc += "Every tower gains a little more range. ";
    const std::vector<RewardChoice> tall(1, RewardChoice{0, 5, "", "", "", "", "+5 Credits", desc});
    const rewardLayout l = rewardCardLayout(tall, 18);
    EXPECT_DOUBLE_EQ(l.top + l.cardHeight, 1080 - 30);
}

TEST(RogueRestScreen, ATapAfterTheHealLeavesAndBeforeItDoesNot) {
    rig r;
    r.onMap();
    r.scene->Run()->Lives = 5;
    screensTestDoor::openRest(*r.scene);
    tapAt(r, 960, 540);
    EXPECT_FALSE(r.scene->Transitioning());
    // With the early tap ignored, the heal arrives within these ticks and adds three lives, from 5
    // to 8.
    r.tick(35);
    EXPECT_EQ(r.scene->Run()->Lives, 8);
    tapAt(r, 960, 540);
    EXPECT_TRUE(r.scene->Transitioning());
}

TEST(RogueRunEnd, CopiesTheSeedOnlyThroughTheClipboardAndATapReturnsToTheHub) {
    rig r;
    r.onMap();
    std::vector<std::string> copied;
    screensTestDoor::finalize(*r.scene, false);
    r.press(r.k.keyC);  // no clipboard: nothing claims a copy
    r.scene->SetClipboard([&](std::string_view t) { copied.emplace_back(t); });
    r.press(r.k.keyC);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0], "424242");
    tapAt(r, 100, 100);
    ASSERT_FALSE(r.game.scenes.empty());
    EXPECT_EQ(r.game.scenes.back(), game::SceneStageSelect);
    // Leaving for the hub also drops the run, so nothing may use Run() after the tap without a
    // check.
    EXPECT_EQ(r.scene->Run(), nullptr);
    // The next run's summary does not open on the last one's "Seed copied!".
    r.onMap();
    screensTestDoor::finalize(*r.scene, false);
    EXPECT_EQ(screensTestDoor::seedCopied(*r.scene), 0);
}

}  // namespace
}  // namespace hw::roguescene
