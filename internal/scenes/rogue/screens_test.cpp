#include <gtest/gtest.h>

#include "internal/game/layout.hpp"
#include "internal/render/roguescreens/map.hpp"
#include "internal/render/roguescreens/painters.hpp"
#include "internal/scenes/rogue/hud.hpp"
#include "internal/scenes/rogue/screens_rig_test.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"

namespace hw::roguescene {
namespace {

using screenstest::rig;

// The first reachable node of the map's first row with a fight, or -1.
int64_t firstFight(Scene& s) {
    for (int64_t id : s.ReachableNodes())
        if (s.Run()->Map->Find(id)->Type == rogue::NodeType::COMBAT) return id;
    return -1;
}

// Enters the map's first fight with a contract on it; null if it shows no pre-combat screen.
rogue::Node* enterFightWithAContract(rig& r) {
    r.onMap();
    const int64_t id = firstFight(*r.scene);
    if (id < 0) return nullptr;
    rogue::Node* n = r.scene->Run()->Map->Find(id);
    n->Contracts = {{"hardened_shell", 0.2, 40}};
    r.scene->enterNode(id);
    r.tick(30);
    return r.scene->State() == StatePreCombat ? n : nullptr;
}

TEST(RogueMapScreen, IntroThenHeldArrowScrollsFivePerTickAndStopsAtTheEnd) {
    rig r;
    r.onMap();
    // The intro ran from the boss row and is over after 3 s, at the top.
    r.tick(200);
    ASSERT_EQ(r.scene->MapScrollY(), 0);
    r.in.held.insert(r.k.arrowDown);
    r.tick(60);
    EXPECT_EQ(r.scene->MapScrollY(), 300);
    r.tick(400);
    const double end = r.scene->MapScrollY();
    EXPECT_GT(end, 300);
    r.tick(10);
    EXPECT_EQ(r.scene->MapScrollY(), end);
    r.in.held = {r.k.arrowUp};
    r.tick(1000);
    EXPECT_EQ(r.scene->MapScrollY(), 0);
    // One wheel notch is 40.
    r.in.held.clear();
    r.in.wheel = -1;
    r.tick();
    EXPECT_EQ(r.scene->MapScrollY(), 40);
}

// The act title starts below the run HUD's stats panel, also when a
// modifier row makes the panel taller; the heat box and the nodes follow it.
TEST(RogueMapScreen, TheActTitleStartsBelowTheRunHUD) {
    rig r;
    r.onMap();
    rogue::RunState& run = *r.scene->Run();
    const double plainTop = screensTestDoor::mapTitleTop(*r.scene);
    const double plainBox = screensTestDoor::heatBox(*r.scene).y;
    EXPECT_GE(plainTop, runHUDStatsBottom(run));
    run.EventMods.DamageMult = 1.15;
    run.EventRerollsLeft = 2;
    const double top = screensTestDoor::mapTitleTop(*r.scene);
    EXPECT_GE(top, runHUDStatsBottom(run));
    EXPECT_GT(top, plainTop);
    EXPECT_NEAR(screensTestDoor::heatBox(*r.scene).y - plainBox, top - plainTop, 1e-9);
}

// "CHOOSE STARTER TOWER" and "UPGRADE" start below the run HUD too, whose
// panel grows with the UI scale.
TEST(RogueDraftScreen, TheTitleStartsBelowTheRunHUD) {
    for (int64_t scale : {100, 150}) {
        SCOPED_TRACE(scale);
        ui::SetUIScalePercent(scale);
        rig r;
        r.scene->OnEnter();
        r.scene->startRun(rogue::ArchetypeID::OVERTURE);
        ASSERT_EQ(r.scene->State(), StateStarterDraft);
        EXPECT_GE(screensTestDoor::draftTitleTop(*r.scene), runHUDStatsBottom(*r.scene->Run()));
    }
    ui::SetUIScalePercent(100);
}

TEST(RogueEventScreen, TheCategoryLineStartsBelowTheRunHUD) {
    for (int64_t scale : {100, 150}) {
        SCOPED_TRACE(scale);
        ui::SetUIScalePercent(scale);
        rig r;
        r.scene->OnEnter();
        ASSERT_TRUE(r.scene->LaunchRogueScenario("event", "overture").has_value());
        EXPECT_GE(screensTestDoor::eventScreen(*r.scene, 0).categoryY, runHUDStatsBottom(*r.scene->Run()));
    }
    ui::SetUIScalePercent(100);
}

TEST(RogueMapScreen, ScrollingDuringTheIntroStopsIt) {
    rig r;
    r.onMap();
    const double during = r.scene->MapScrollY();
    ASSERT_GT(during, 0);
    r.in.wheel = 1;
    r.tick();
    const double left = r.scene->MapScrollY();
    r.tick(300);
    EXPECT_EQ(r.scene->MapScrollY(), left);
}

TEST(RogueMapScreen, KeysNavigateAndEnterAReachableNode) {
    rig r;
    r.onMap();
    r.press(r.k.arrowLeft);
    const int64_t first = r.scene->MapHoverNode();
    ASSERT_GE(first, 0);
    EXPECT_EQ(r.scene->Run()->Map->Find(first)->Row, 0);
    // Navigation may rest on a node that cannot be entered: Enter then does nothing.
    r.in.pressed = {r.k.arrowDown, r.k.enter};
    r.tick();
    EXPECT_EQ(r.scene->State(), StateMap);
    EXPECT_FALSE(r.scene->Transitioning());
    r.press(r.k.arrowUp);  // back to the first row, which can be entered
    r.press(r.k.enter);
    EXPECT_TRUE(r.scene->Transitioning() || r.scene->State() != StateMap);
}

// A keyboard player presses one key at a time: the focus outlasts the tick
// until the pointer moves.
TEST(RogueMapScreen, TheKeyboardFocusStaysUntilThePointerMoves) {
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "pointer moved" : "pointer still");
        rig r;
        r.onMap();
        r.tick(200);
        r.in.x = 5, r.in.y = 5;
        r.tick();
        r.press(r.k.arrowRight);
        const int64_t focused = r.scene->MapHoverNode();
        ASSERT_GE(focused, 0);
        r.tick(3);
        if (moved) r.in.x = 9;
        r.tick();
        EXPECT_EQ(r.scene->MapHoverNode(), moved ? -1 : focused);
        r.press(r.k.enter);
        EXPECT_EQ(r.scene->Transitioning() || r.scene->State() != StateMap, !moved);
    }
}

// The only way on is the middle node of a row, between two that cannot be
// entered: a keyboard player walks across a neighbour and back onto it.
TEST(RogueMapScreen, KeysReachALoneReachableNodeBetweenTwoOthers) {
    rig r;
    r.onMap();
    r.tick(200);
    rogue::RunState& run = *r.scene->Run();
    const auto& rows = run.Map->Acts[0].Rows;
    size_t row = 1;
    while (row < rows.size() && rows[row].size() < 3) ++row;
    ASSERT_LT(row, rows.size());
    rogue::Node& from = *run.Map->Find(rows[row - 1][0]);
    const int64_t target = rows[row][1];
    from.Visited = true;
    from.Children = {target};
    run.CurrentNodeID = from.ID;
    for (const int key : {r.k.arrowRight, r.k.arrowLeft}) r.press(key);
    EXPECT_EQ(r.scene->MapHoverNode(), target);
    r.press(r.k.enter);
    EXPECT_TRUE(r.scene->Transitioning() || r.scene->State() != StateMap);
}

TEST(RogueMapScreen, AClickEntersTheNodeUnderThePointerOnly) {
    rig r;
    r.onMap();
    r.tick(200);
    const rogue::RunState& run = *r.scene->Run();
    const auto& rows = run.Map->Acts[0].Rows;
    const rogue::Node& first = *run.Map->Find(rows[0][0]);
    const rogue::Node& locked = *run.Map->Find(rows[1][0]);
    const double fx = roguescreens::nodeScreenPos(first, rows, 1520, 0).x;
    const double lx = roguescreens::nodeScreenPos(locked, rows, 1520, 0).x;
    // The first pointer y that hovers the first row lies a hit radius above its centre.
    double centreY = -1;
    for (double y = 0; y < 600 && centreY < 0; y += 1) {
        r.in.x = fx, r.in.y = y;
        r.tick();
        if (r.scene->MapHoverNode() == first.ID) centreY = y + roguescreens::rogueNodeHitRadius;
    }
    ASSERT_GE(centreY, 0);
    r.in.x = lx, r.in.y = centreY + roguescreens::rogueRowHeight;
    r.in.click = true;
    r.tick();
    EXPECT_EQ(r.scene->MapHoverNode(), locked.ID);
    EXPECT_FALSE(r.scene->Transitioning());
    r.in.x = fx, r.in.y = centreY;
    r.in.click = true;
    r.tick();
    EXPECT_TRUE(r.scene->Transitioning() || r.scene->State() != StateMap);
}

// The tablet's map has larger nodes on taller rows, and a pointer reaches a
// node from further away.
TEST(RogueMapScreen, TheTabletsNodesReachFurtherOnTallerRows) {
    struct row {
        game::ScreenClass cls;
        double reach, pitch;
    };
    for (const row c : {row{game::ScreenClassDesktop, 30, 124}, row{game::ScreenClassTablet, 35, 130}}) {
        game::InitScreenClass(c.cls);
        game::InitLayout();
        rig r;
        r.onMap();
        r.tick(200);
        ASSERT_EQ(r.scene->MapScrollY(), 0);
        const rogue::RunState& run = *r.scene->Run();
        const auto& rows = run.Map->Acts[0].Rows;
        const rogue::Node& first = *run.Map->Find(rows[0][0]);
        const rogue::Node& next = *run.Map->Find(rows[1][0]);
        const double top = screensTestDoor::mapContentTop(*r.scene);
        auto hoverAt = [&](double x, double y) {
            r.in.x = x, r.in.y = y;
            r.tick();
            return r.scene->MapHoverNode();
        };
        const double fx = roguescreens::nodeScreenPos(first, rows, 1520, 0).x;
        const double nx = roguescreens::nodeScreenPos(next, rows, 1520, 0).x;
        EXPECT_EQ(hoverAt(fx, top - c.reach + 0.5), first.ID) << c.cls;
        EXPECT_NE(hoverAt(fx, top - c.reach - 0.5), first.ID) << c.cls;
        EXPECT_EQ(hoverAt(nx, top + c.pitch), next.ID) << c.cls;
    }
    game::InitScreenClass(game::ScreenClassDesktop);
    game::InitLayout();
}

// The phone's heat box and tooltip are narrower than the desktop's: the
// layout is rebuilt for the class it is asked on.
TEST(RogueMapScreen, ThePhoneHeatBoxAndTooltipTakeThePhonesLimits) {
    rig r;
    r.onMap();
    r.scene->Run()->Heat = 9;
    const auto [deskBox, deskTip] = screensTestDoor::heatWidths(*r.scene);
    EXPECT_DOUBLE_EQ(deskTip, 640);
    EXPECT_LE(deskBox, 620);
    game::InitScreenClass(game::ScreenClassPhone);
    game::InitLayout();
    const double W = double(game::Layout().ScreenWidth);
    const auto [box, tip] = screensTestDoor::heatWidths(*r.scene);
    EXPECT_DOUBLE_EQ(tip, std::min(560.0, W - 24));
    EXPECT_LE(box, std::min(430.0, W - 40));
    game::InitScreenClass(game::ScreenClassDesktop);
    game::InitLayout();
}

// Pre-combat on a tablet's safe area: the panel's centre line and the
// buttons' foot follow the insets, so ENGAGE is tapped where they put it.
TEST(RoguePreCombatScreen, EngageStandsInTheTabletsSafeArea) {
    game::InitScreenClass(game::ScreenClassTablet);
    game::InitLayout();
    game::LayoutState& gl = game::Layout();
    gl.SafeInsetLeft = 240, gl.SafeInsetBottom = 60;
    const double cx = 240 + double(gl.ScreenWidth - 240) / 2;
    rig r;
    r.onMap();
    int64_t id = -1;
    for (int64_t c : r.scene->ReachableNodes())
        if (r.scene->Run()->Map->Find(c)->Type == rogue::NodeType::COMBAT) id = c;
    ASSERT_GE(id, 0);
    r.scene->enterNode(id);
    r.tick(30);
    ASSERT_EQ(r.scene->State(), StatePreCombat);
    r.in.x = cx + 10 + 150, r.in.y = double(gl.ScreenHeight) - 60 - 164 + 4, r.in.click = true;
    r.tick();
    EXPECT_TRUE(r.scene->EncounterEngaged());
    game::InitScreenClass(game::ScreenClassDesktop);
    game::InitLayout();
}

// The map's margins stand 200 beside the safe-area insets: a node is where
// they put it, and the pointer finds it there.
TEST(RogueMapScreen, TheMarginsStandBesideTheSafeAreaInsets) {
    game::InitScreenClass(game::ScreenClassTablet);
    game::InitLayout();
    game::Layout().SafeInsetLeft = 300, game::Layout().SafeInsetRight = 20;
    const double width = double(game::Layout().ScreenWidth) - 500 - 220;
    rig r;
    r.onMap();
    r.tick(200);
    ASSERT_EQ(r.scene->MapScrollY(), 0);
    const rogue::RunState& run = *r.scene->Run();
    const auto& rows = run.Map->Acts[0].Rows;
    const rogue::Node& first = *run.Map->Find(rows[0][0]);
    const double top = screensTestDoor::mapContentTop(*r.scene);
    const roguescreens::MapPoint p = roguescreens::nodeScreenPos(first, rows, width, top, 130, 500);
    const roguescreens::MapPoint old = roguescreens::nodeScreenPos(first, rows, 1520, top, 130);
    ASSERT_GT(std::abs(p.x - old.x), 40);  // further than the reach: the old place misses it
    r.in.x = p.x, r.in.y = p.y;
    r.tick();
    EXPECT_EQ(r.scene->MapHoverNode(), first.ID);
    game::InitScreenClass(game::ScreenClassDesktop);
    game::InitLayout();
}

TEST(RogueDialogueBanner, TheBriefingHoldsTheClockAndFramingComesFirstOnce) {
    rig r;
    r.save.seen.clear();
    r.scene->OnEnter();
    r.scene->startRun(rogue::ArchetypeID::ADAGIO);
    ASSERT_TRUE(r.scene->BriefingVisible());
    const double t0 = r.scene->DialogueTimer();
    r.tick(120);
    EXPECT_EQ(r.scene->DialogueTimer(), t0);
    r.press(r.k.space);  // the framing transmission closes, the archetype briefing stays
    EXPECT_TRUE(r.scene->BriefingVisible());
    EXPECT_TRUE(r.save.seen.contains("rogue_framing_intro"));
    r.in.click = true;  // a tap anywhere
    r.tick();
    EXPECT_FALSE(r.scene->BriefingVisible());
}

TEST(RogueDraftScreen, NavigationWrapsAndConfirmTakesTheSelection) {
    rig r;
    r.scene->OnEnter();
    r.scene->startRun(rogue::ArchetypeID::OVERTURE);
    r.press(r.k.enter);  // the briefing
    ASSERT_EQ(r.scene->State(), StateStarterDraft);
    const size_t n = r.scene->DraftChoices().size();
    ASSERT_GE(n, 2u);
    r.press(r.k.arrowLeft);
    EXPECT_EQ(r.scene->DraftSelected(), int64_t(n) - 1);
    r.press(r.k.arrowRight);
    EXPECT_EQ(r.scene->DraftSelected(), 0);
    const std::string tower = r.scene->DraftChoices()[0].TowerID;
    r.press(r.k.enter);
    EXPECT_EQ(r.scene->State(), StateMap);
    EXPECT_EQ(r.scene->Run()->Towers.back(), tower);
}

TEST(RogueDraftScreen, RerollNeedsRerollsLeft) {
    rig r;
    r.scene->OnEnter();
    r.scene->startRun(rogue::ArchetypeID::OVERTURE);
    r.press(r.k.enter);
    r.scene->Run()->StarterRerollsLeft = 1;
    const auto before = r.scene->DraftChoices();
    r.press(r.k.keyR);
    EXPECT_EQ(r.scene->Run()->StarterRerollsLeft, 0);
    const auto after = r.scene->DraftChoices();
    r.press(r.k.keyR);
    EXPECT_EQ(r.scene->DraftChoices(), after);
    (void)before;
}

// A long press left over from before never outlives a tick of a screen with tooltips.
TEST(RogueTooltips, TheScreensWithTooltipsClearALongPressEveryTick) {
    rig r;
    r.scene->OnEnter();
    screensTestDoor::holdLongPress(*r.scene);
    r.tick();
    EXPECT_TRUE(screensTestDoor::longPressCleared(*r.scene));
    r.onMap();
    screensTestDoor::openShop(*r.scene);
    screensTestDoor::holdLongPress(*r.scene);
    r.tick();
    EXPECT_EQ(r.scene->State(), StateShop);
    EXPECT_TRUE(screensTestDoor::longPressCleared(*r.scene));
}

// The inventory clears the long press each tick it stays open; the tick its
// key closes it, it stops there and leaves the state alone.
TEST(RogueTooltips, TheInventoryClearsALongPressOnlyWhileItStaysOpen) {
    rig r;
    r.onMap();
    r.press(r.k.keyI);
    ASSERT_TRUE(screensTestDoor::inventoryOpen(*r.scene));
    screensTestDoor::holdLongPress(*r.scene);
    r.tick();
    EXPECT_TRUE(screensTestDoor::longPressCleared(*r.scene));
    screensTestDoor::holdLongPress(*r.scene);
    r.press(r.k.keyI);
    ASSERT_FALSE(screensTestDoor::inventoryOpen(*r.scene));
    EXPECT_FALSE(screensTestDoor::longPressCleared(*r.scene));
}

TEST(RogueTooltips, AnEmptyClipRectangleGivesTheWholeTarget) {
    rig r;
    auto img = drovik::NewImage(200, 200);
    for (auto [x, y, w, h] : {std::array{10.0, 10.0, 0.0, 50.0}, {300.0, 10.0, 50.0, 50.0}})
        EXPECT_EQ(screensTestDoor::clip(*r.scene, img.get(), x, y, w, h), img.get());
    drovik::Image* v = screensTestDoor::clip(*r.scene, img.get(), 20.2, 20.7, 30, 30);
    ASSERT_NE(v, img.get());
    const double s = shapes::LayoutScale();
    EXPECT_EQ(v->Bounds().Min.X, int(std::floor(s * 20.2)));
    EXPECT_EQ(v->Bounds().Max.Y, std::min(200, int(std::ceil(s * 50.7))));
    EXPECT_EQ(screensTestDoor::clip(*r.scene, nullptr, 0, 0, 5, 5), nullptr);
}

TEST(RogueLayoutChange, ANewLayoutDropsTheDrawnArrowsAndTooltips) {
    rig r;
    r.scene->OnEnter();
    r.tick();
    screensTestDoor::ascLeft(*r.scene) = {100, 100, 40, 40};
    screensTestDoor::addTooltip(*r.scene);
    r.tick();  // the same layout keeps them
    EXPECT_EQ(screensTestDoor::hitRects(*r.scene).size(), 1u);
    game::RecalcLayout(1024, 768);  // another shape: the reference screen changes
    r.tick();
    EXPECT_EQ(screensTestDoor::hitRects(*r.scene).size(), 0u);
    EXPECT_FALSE(screensTestDoor::ascLeft(*r.scene).contains(110, 110));
    game::RecalcLayout(1920, 1080);
}

// Back from the hub, the archetype screen starts again at the first
// archetype, its description at the top.
TEST(RogueArchetypeScreen, ReenteringStartsAtTheFirstArchetype) {
    rig r;
    r.scene->OnEnter();
    r.press(r.k.arrowRight);
    r.tick(30);
    ASSERT_EQ(screensTestDoor::archetype(*r.scene), 1);
    screensTestDoor::archetypeScroll(*r.scene) = 40;  // its description read down
    r.press(r.k.escape);
    ASSERT_EQ(r.game.scenes, std::vector<game::SceneID>{game::SceneStageSelect});
    r.scene->OnExit();
    r.scene->OnEnter();
    EXPECT_EQ(screensTestDoor::archetypeScroll(*r.scene), 0);
    r.tick();
    EXPECT_EQ(screensTestDoor::archetype(*r.scene), 0);
    r.press(r.k.enter);
    ASSERT_NE(r.scene->Run(), nullptr);
    EXPECT_EQ(r.scene->Run()->Archetype, rogue::ArchetypeID(0));
}

TEST(RogueArchetypeScreen, DigitStartsThatArchetypeAtOnce) {
    rig r;
    r.scene->OnEnter();
    r.press(r.k.arrowRight);  // the carousel starts sliding
    r.press(r.k.digits[2]);
    ASSERT_NE(r.scene->Run(), nullptr);
    EXPECT_EQ(r.scene->Run()->Archetype, rogue::ArchetypeID(2));
    EXPECT_EQ(r.scene->State(), StateStarterDraft);
}

TEST(RoguePreCombatScreen, ContractToggleSurvivesAResumeAndBackClearsIt) {
    rig r;
    rogue::Node* n = enterFightWithAContract(r);
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(r.scene->PreCombatContractAccepted());
    const int saves = r.save.saves;
    r.press(r.k.keyC);
    EXPECT_TRUE(r.scene->PreCombatContractAccepted());
    EXPECT_EQ(r.save.saves, saves + 1);
    r.restart();
    r.tick(30);
    EXPECT_EQ(r.scene->State(), StatePreCombat);
    EXPECT_TRUE(r.scene->PreCombatContractAccepted());
    r.press(r.k.keyC);
    EXPECT_FALSE(r.scene->PreCombatContractAccepted());
    r.press(r.k.keyC);
    r.press(r.k.escape);
    EXPECT_EQ(r.scene->State(), StateMap);
    EXPECT_FALSE(r.scene->Run()->ActiveContract.has_value());
}

// A finger gets a taller contract box and ENGAGE and BACK of the touch size.
TEST(RoguePreCombatScreen, APhonesContractBoxAndButtonsAreTouchSized) {
    rig r;
    rogue::Node* n = enterFightWithAContract(r);
    ASSERT_NE(n, nullptr);
    game::InitScreenClass(game::ScreenClassPhone);
    game::InitLayout();
    // A phone as tall as the reference screen, so every block fits; its bottom inset kept.
    game::Layout().ScreenWidth = 1920, game::Layout().ScreenHeight = 1080;
    const game::LayoutState phoneLayout = game::Layout();
    const auto phoneBox = screensTestDoor::contractBox(*r.scene, *n);
    ASSERT_TRUE(phoneBox.has_value());
    const roguescreens::screenRect phone = *phoneBox;
    // The desktop class on the phone's screen and insets.
    game::Layout() = phoneLayout;
    game::InitScreenClass(game::ScreenClassDesktop);
    const auto deskBox = screensTestDoor::contractBox(*r.scene, *n);
    ASSERT_TRUE(deskBox.has_value());
    const roguescreens::screenRect desk = *deskBox;
    game::InitScreenClass(game::ScreenClassPhone);
    const double touch = game::CurrentLayoutMetrics().TouchTarget;
    const double cx = double(phoneLayout.SafeInsetLeft) +
                      double(phoneLayout.ScreenWidth - phoneLayout.SafeInsetLeft - phoneLayout.SafeInsetRight) / 2;
    // 50 below ENGAGE's top is outside the desktop's 44 but inside a finger's size.
    r.in.x = cx + 10 + 80,
    r.in.y = double(phoneLayout.ScreenHeight - phoneLayout.SafeInsetBottom) - 164 + 50, r.in.click = true;
    screensTestDoor::updatePreCombat(*r.scene);
    game::InitScreenClass(game::ScreenClassDesktop);
    game::InitLayout();
    EXPECT_EQ(phone.h, desk.h + 8);
    EXPECT_EQ(phone.y, desk.y);
    ASSERT_GT(touch, 50);
    EXPECT_TRUE(r.scene->EncounterEngaged());
}

TEST(RoguePreCombatScreen, ADesktopClickBelowEngageMissesIt) {
    rig r;
    r.onMap();
    const int64_t id = firstFight(*r.scene);
    ASSERT_GE(id, 0);
    r.scene->enterNode(id);
    r.tick(30);
    r.in.x = 960 + 10 + 80, r.in.y = 1080 - 164 + 50, r.in.click = true;
    r.tick();
    EXPECT_EQ(r.scene->State(), StatePreCombat);
    EXPECT_FALSE(r.scene->EncounterEngaged());
}

struct engageHeard final : AudioManager {
    std::vector<int64_t> played;
    void PlayMusic(int64_t) override {}
    void PlaySound(int64_t s) override { played.push_back(s); }
};

// Engaging confirms with its sound whoever calls it, and only the first
// engage before the fight starts does.
TEST(RoguePreCombatScreen, EngagingPlaysTheConfirmOnce) {
    rig r;
    r.onMap();
    const int64_t id = firstFight(*r.scene);
    ASSERT_GE(id, 0);
    r.scene->enterNode(id);
    r.tick(30);
    ASSERT_EQ(r.scene->State(), StatePreCombat);
    engageHeard audio;
    r.scene->SetAudioManager(&audio);
    r.scene->engagePreCombat();
    r.scene->engagePreCombat();
    r.scene->SetAudioManager(nullptr);
    EXPECT_TRUE(r.scene->EncounterEngaged());
    EXPECT_EQ(audio.played, std::vector<int64_t>{11});
}

TEST(RoguePreCombatScreen, ANodeWithoutAContractIgnoresC) {
    rig r;
    r.onMap();
    const int64_t id = firstFight(*r.scene);
    ASSERT_GE(id, 0);
    r.scene->Run()->Map->Find(id)->Contracts.clear();
    r.scene->enterNode(id);
    r.tick(30);
    const int saves = r.save.saves;
    r.press(r.k.keyC);
    EXPECT_FALSE(r.scene->PreCombatContractAccepted());
    EXPECT_EQ(r.save.saves, saves);
}

// I or Tab on the map is read before Escape: both in one tick open the
// inventory and stay in the run.
TEST(RogueInventoryOverlay, OpeningKeyAndEscapeInOneTickOpenIt) {
    for (int open : {screenstest::codes().keyI, screenstest::codes().tab}) {
        rig r;
        r.onMap();
        r.in.pressed = {open, r.k.escape};
        r.tick();
        EXPECT_TRUE(r.scene->InventoryOpen()) << open;
        EXPECT_TRUE(r.game.scenes.empty()) << open;
    }
}

// A tap beside the mutation cards does nothing, and a number key in the
// same tick still takes its card.
TEST(RogueMutationDraft, ANumberKeyChoosesBesideAMissedTap) {
    rig r;
    r.onMap();
    r.scene->Run()->AddTower("beam");
    screensTestDoor::startMutationDraft(*r.scene);
    r.press(r.k.digits[0]);  // the first tower
    ASSERT_EQ(r.scene->State(), StateMutationDraft);
    ASSERT_FALSE(screensTestDoor::mutationChoices(*r.scene)[1].Name.empty());
    const size_t before = r.scene->Run()->Mutations.size();
    const int64_t second = int64_t(screensTestDoor::mutationChoices(*r.scene)[1].Type);
    r.in.x = 20, r.in.y = 1060, r.in.click = true;
    r.in.pressed = {r.k.digits[1]};
    r.tick();
    ASSERT_EQ(r.scene->Run()->Mutations.size(), before + 1);
    EXPECT_EQ(r.scene->Run()->Mutations.back().Mutation, second);
}

TEST(RogueInventoryOverlay, OpensFromTheMapAndClosesWithoutLeavingIt) {
    rig r;
    r.onMap();
    r.press(r.k.keyI);
    ASSERT_TRUE(r.scene->InventoryOpen());
    EXPECT_EQ(r.scene->InventoryScrollY(), 0);
    // Escape closes the overlay, not the map.
    r.press(r.k.escape);
    EXPECT_FALSE(r.scene->InventoryOpen());
    EXPECT_TRUE(r.game.scenes.empty());
    EXPECT_EQ(r.scene->State(), StateMap);
    r.press(r.k.tab);
    ASSERT_TRUE(r.scene->InventoryOpen());
    // The banner's clock stands while the overlay is open.
    const double t = r.scene->DialogueTimer();
    r.tick(30);
    EXPECT_EQ(r.scene->DialogueTimer(), t);
    // A click inside the panel does nothing; outside it closes.
    r.in.x = 960, r.in.y = 500, r.in.click = true;
    r.tick();
    EXPECT_TRUE(r.scene->InventoryOpen());
    r.in.x = 100, r.in.click = true;
    r.tick();
    EXPECT_FALSE(r.scene->InventoryOpen());
}

TEST(RogueInventoryOverlay, TheWheelScrollsWithinTheColumn) {
    rig r;
    r.onMap();
    const auto cards = rogue::AllCards();
    for (size_t i = 0; i < 12; ++i) r.scene->Run()->Cards.emplace_back(cards[i].ID);
    r.press(r.k.keyI);
    r.in.wheel = 1;  // up, at the top already
    r.tick();
    EXPECT_EQ(r.scene->InventoryScrollY(), 0);
    r.in.wheel = -2;
    r.tick();
    EXPECT_EQ(r.scene->InventoryScrollY(), 60);
    for (int i = 0; i < 200; ++i) {
        r.in.wheel = -3;
        r.tick();
    }
    const double end = r.scene->InventoryScrollY();
    EXPECT_GT(end, 60);
    r.in.wheel = -3;
    r.tick();
    EXPECT_EQ(r.scene->InventoryScrollY(), end);
}

// On the tablet the close button is a touch target and the overlay answers
// its keys and taps as on the desktop: each input acts once.
TEST(RogueInventoryOverlay, TheTabletsKeysAndTapsCloseItOnce) {
    struct tabletClass {
        tabletClass() { game::InitScreenClass(game::ScreenClassTablet), game::InitLayout(); }
        ~tabletClass() { game::InitScreenClass(game::ScreenClassDesktop), game::InitLayout(); }
    } const tablet;
    struct row {
        const char* name;
        int key;  // -1: a tap at (x, y)
        double x, y;
        bool closes;
    };
    rig r;
    r.onMap();
    for (const row& c : {
             row{"I", r.k.keyI, 0, 0, true},
             row{"Tab", r.k.tab, 0, 0, true},
             row{"Escape", r.k.escape, 0, 0, true},
             row{"close button's left", -1, 1321, 40, true},  // the desktop's starts at 1324.4
             row{"close button's foot", -1, 1390, 79, true},  // the desktop's ends at 77
             row{"beside the close button", -1, 1319, 40, false},
             row{"inside the panel", -1, 960, 500, false},
             row{"on the panel's edge", -1, 510, 500, false},
             row{"outside the panel", -1, 509, 500, true},
         }) {
        r.press(r.k.keyI);
        ASSERT_TRUE(r.scene->InventoryOpen()) << c.name;
        if (c.key >= 0) {
            r.press(c.key);
        } else {
            r.in.x = c.x, r.in.y = c.y, r.in.click = true;
            r.tick();
        }
        EXPECT_EQ(r.scene->InventoryOpen(), !c.closes) << c.name;
        EXPECT_EQ(r.scene->State(), StateMap) << c.name;
        EXPECT_TRUE(r.game.scenes.empty()) << c.name;
        if (r.scene->InventoryOpen()) r.press(r.k.escape);
        r.in.x = r.in.y = 0;
        r.tick();
    }
}

// A tablet's safe-area insets: the protocol screen centres on the safe area
// and starts below its top, so START PROTOCOL is where the inset moved it.
TEST(RogueArchetypeScreen, StartProtocolStandsInTheTabletsSafeArea) {
    game::InitScreenClass(game::ScreenClassTablet);
    game::InitLayout();
    game::LayoutState& l = game::Layout();
    l.SafeInsetLeft = 200, l.SafeInsetTop = 60;
    const double safeW = double(l.ScreenWidth) - 200, safeH = double(l.ScreenHeight) - 60;
    const double cx = 200 + safeW / 2;
    const double cardH = std::min(safeH - 144 - 54, std::clamp(0.72 * safeH, 400.0, 720.0));
    const double cy = std::max(60 + 80 + cardH / 2, std::min(60 + 0.45 * safeH, 60 + safeH - 54 - 64 - cardH / 2));
    rig r;
    r.scene->OnEnter();
    r.tick();
    ASSERT_EQ(r.scene->State(), StateArchetypeSelect);
    // The button's right end and foot: outside where it stood without the insets.
    r.in.x = cx + 145 - 4, r.in.y = cy + cardH / 2 + 20 + 54 - 4, r.in.click = true;
    r.tick();
    EXPECT_EQ(r.scene->State(), StateStarterDraft);
    game::InitScreenClass(game::ScreenClassDesktop);
    game::InitLayout();
}

// The starter draft's row is centred on a tablet's safe area and starts
// below its top: a tap on the first card where the insets moved it takes it.
TEST(RogueDraftScreen, TheRowStandsInTheTabletsSafeArea) {
    game::InitScreenClass(game::ScreenClassTablet);
    game::InitLayout();
    game::LayoutState& gl = game::Layout();
    gl.SafeInsetLeft = 300, gl.SafeInsetTop = 80;
    const double safeW = double(gl.ScreenWidth) - 300, safeH = double(gl.ScreenHeight) - 80;
    rig r;
    r.scene->OnEnter();
    r.scene->startRun(rogue::ArchetypeID::OVERTURE);
    while (r.scene->BriefingVisible()) r.press(r.k.enter);
    ASSERT_EQ(r.scene->State(), StateStarterDraft);
    const size_t n = r.scene->DraftChoices().size();
    ASSERT_GE(n, 1u);
    const std::string tower = r.scene->DraftChoices()[0].TowerID;
    const draftCardMetrics m = draftCardLayout(n);
    const double T4 = std::max(double(gl.MinTouchSize), 44.0);
    const double top = std::min(80 + safeH / 2 - m.h / 2 + 20, double(gl.ScreenHeight) - T4 - 40 - m.h);
    const double left = 300 + safeW / 2 - (double(n) * (m.w + m.gap) - m.gap) / 2;
    r.in.x = left + 6, r.in.y = top + m.h - 6, r.in.click = true;
    r.tick();
    EXPECT_EQ(r.scene->State(), StateMap);
    EXPECT_EQ(r.scene->Run()->Towers.back(), tower);
    game::InitScreenClass(game::ScreenClassDesktop);
    game::InitLayout();
}

// ARIA's banner keeps 10 above the safe area's foot, not the screen's.
TEST(RogueDialogueBanner, TheBannerSitsAboveTheBottomInset) {
    game::InitScreenClass(game::ScreenClassTablet);
    game::InitLayout();
    game::Layout().SafeInsetBottom = 50;
    rig r;
    r.scene->OnEnter();
    EXPECT_DOUBLE_EQ(screensTestDoor::dialogueBannerY(*r.scene, 60), double(game::Layout().ScreenHeight) - 50 - 60 - 10);
    game::InitScreenClass(game::ScreenClassDesktop);
    game::InitLayout();
}

// The tower picker's grid is centred in a tablet's safe width: the right
// end of the first cell, where the insets moved it, picks the first tower.
TEST(RogueMutationPicker, TheGridStandsInTheTabletsSafeWidth) {
    game::InitScreenClass(game::ScreenClassTablet);
    game::InitLayout();
    game::Layout().SafeInsetLeft = 300;
    const double safeW = double(game::Layout().ScreenWidth) - 300;
    rig r;
    r.onMap();
    rogue::RunState& run = *r.scene->Run();
    run.AddTower("beam");
    run.AddTower("sniper");
    const double n = double(run.Towers.size());
    ASSERT_LE(n, 6);
    screensTestDoor::startMutationDraft(*r.scene);
    const double x = 300 + (safeW - (n * 230 - 10)) / 2 + 215;
    double y = -1;
    for (double py = 0; py < 1080 && y < 0; py += 2) {
        r.in.x = x, r.in.y = py;
        r.tick();
        if (screensTestDoor::mutationHover(*r.scene) == 0) y = py;
    }
    ASSERT_GE(y, 0) << "no height where the first cell is under the pointer";
    r.in.y = y + 4, r.in.click = true;
    r.tick();
    EXPECT_EQ(screensTestDoor::mutationTower(*r.scene), run.Towers[0]);
    game::InitScreenClass(game::ScreenClassDesktop);
    game::InitLayout();
}

// Leaving the scene drops its presentation caches also when the console
// staged the screen; the staged inventory stays open for the entry that follows.
TEST(RogueLifecycle, LeavingDropsTheCachesAndKeepsOnlyAStagedInventory) {
    for (const bool staged : {false, true}) {
        SCOPED_TRACE(staged ? "staged" : "plain");
        rig r;
        r.onMap();
        if (staged) ASSERT_TRUE(r.scene->LaunchRogueScenario("inventory", "overture").has_value());
        else r.press(r.k.keyI);
        ASSERT_TRUE(screensTestDoor::inventoryOpen(*r.scene));
        (void)screensTestDoor::heatWidths(*r.scene);
        ASSERT_TRUE(screensTestDoor::heatCached(*r.scene));
        r.scene->OnExit();
        EXPECT_FALSE(screensTestDoor::heatCached(*r.scene));
        EXPECT_EQ(screensTestDoor::inventoryOpen(*r.scene), staged);
    }
}

// A press records where it started, in whole reference pixels: truncated,
// so a press just left of or above the origin is at 0.
TEST(RogueLifecycle, APressRecordsItsStart) {
    rig r;
    r.onMap();
    r.tick(200);
    EXPECT_FALSE(std::get<2>(screensTestDoor::tapStart(*r.scene)));
    for (auto [x, y, wx, wy] : {std::tuple{40.75, 1000.5, 40, 1000}, {-0.75, -0.5, 0, 0}}) {
        r.in.x = x, r.in.y = y, r.in.click = true;
        r.tick();
        EXPECT_EQ(screensTestDoor::tapStart(*r.scene), std::make_tuple(int64_t(wx), int64_t(wy), true)) << x;
    }
}

// A profile that offers the photosensitive setting hands it to the toolkit
// when the scene is given it; one without it leaves the flag alone.
struct photosensitiveProfile final : screenstest::profile, photosensitiveSetting {
    bool on = true;
    bool IsPhotosensitiveMode() override { return on; }
};

TEST(RogueLifecycle, TheSaveManagersPhotosensitiveSettingReachesTheToolkit) {
    ui::SetReducedMotion(false);
    rig r;
    EXPECT_FALSE(ui::ReducedMotion());
    photosensitiveProfile p;
    r.scene->SetSaveManager(&p);
    EXPECT_TRUE(ui::ReducedMotion());
    p.on = false;
    r.scene->SetSaveManager(&p);
    EXPECT_FALSE(ui::ReducedMotion());
    r.scene->SetSaveManager(&r.save);
}

}  // namespace
}  // namespace hw::roguescene
