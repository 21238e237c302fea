/*
 * Drives the rogue scene through its phone and tablet interface with simulated touches and keys,
 * then checks what the player would see and which state the scene reaches. Each test builds a
 * fresh rig, brings the scene to a screen, and reads either the page (titles and entries) or the
 * geometry (rectangles and buttons) made from it. Raw touches are followed by a step so that the
 * scene can process them. D reaches into the scene and hands out writable references; where a test
 * changes state behind the interface's back, it calls invalidate so that the next read sees the
 * change. The tablet tests at the end switch the screen class and look at the results screen.
 */
#include <gtest/gtest.h>

#include "internal/input/actions.hpp"
#include "internal/scenes/rogue/phone_rig_test.hpp"

namespace hw::roguescene {
namespace {

using D = phoneTestDoor;

// Keeps the button order, so one comparison checks both which buttons exist and how they are
// arranged.
std::vector<std::string> labels(const phoneRunGeometry& g) {
    std::vector<std::string> out;
    for (const phoneRunButton& b : g.buttons) out.push_back(b.label);
    return out;
}

// Archetype, starter, briefing and map by taps alone, then a node entered.
TEST(PhoneRun, TapsPlayFromTheArchetypeToTheEncounter) {
    phonetest::rig r;
    r.scene->OnEnter();
    ASSERT_EQ(D::page(*r.scene).title, "CHOOSE PROTOCOL");
    EXPECT_EQ(D::page(*r.scene).entries.size(), 5u);
    // The row index carries through to the run: rows[2] puts the cursor on 2, and Start then
    // creates a run with ArchetypeID(2).
    r.tap(r.geo().rows[2]);
    EXPECT_EQ(D::cursor(*r.scene).selected, 2);
    ASSERT_TRUE(r.tapButton("Start / Asc 0"));
    ASSERT_TRUE(r.scene->Run() != nullptr);
    EXPECT_EQ(r.scene->Run()->Archetype, rogue::ArchetypeID(2));
    r.step(30);
    // The button that moves the briefing on changes its label from page to page, so three labels
    // are tried in turn. The assertion ends the test if none is found, which also keeps the loop
    // from running forever on a page without one.
    while (r.scene->BriefingVisible()) {
        const phoneRunButton* b = r.button("Next");
        if (b == nullptr) b = r.button("Continue");
        if (b == nullptr) b = r.button("Begin");
        ASSERT_NE(b, nullptr);
        r.tap(b->rect);
    }
    ASSERT_EQ(r.scene->State(), StateStarterDraft);
    EXPECT_EQ(D::page(*r.scene).title, "CHOOSE STARTER");
    ASSERT_TRUE(r.tapButton("Choose"));
    r.step(30);
    ASSERT_EQ(r.scene->State(), StateMap);
    EXPECT_TRUE(D::page(*r.scene).mapView);
    EXPECT_EQ(labels(r.geo()), (std::vector<std::string>{"Current", "Details", "Enter"}));
    // The map opens on the first reachable node; without a selection Enter is off.
    EXPECT_EQ(D::mapSelected(*r.scene), r.scene->ReachableNodes().front());
    // The selection is written directly, not by a tap, so the interface has to be invalidated
    // before the button is looked up again. Otherwise the check could read an Enter built for the
    // old selection.
    D::mapSelected(*r.scene) = -1;
    D::ui(*r.scene).invalidate();
    EXPECT_FALSE(r.button("Enter")->enabled);
    // A true result from tapButton does not mean the button acted: it is true here although the
    // state stays on the map.
    ASSERT_TRUE(r.tapButton("Enter"));  // disabled: nothing
    EXPECT_EQ(r.scene->State(), StateMap);
    D::mapSelected(*r.scene) = r.scene->ReachableNodes().front();
    D::ui(*r.scene).invalidate();
    ASSERT_TRUE(r.tapButton("Enter"));
    r.step(30);
    EXPECT_NE(r.scene->State(), StateMap);
}

// The currency is part of the market title, so earning credits changes the page while the player
// is still on the same screen. The selection must survive that, but not a trip to the map and
// back.
TEST(PhoneRun, CurrencyKeepsTheCursorAndAnotherScreenResetsIt) {
    phonetest::rig r;
    r.onMap();
    screensTestDoor::openShop(*r.scene);
    D::cursor(*r.scene).selected = 2;
    r.scene->Run()->Currency += 50;
    EXPECT_EQ(D::page(*r.scene).title, "MARKET / " + std::to_string(r.scene->Run()->Currency) + " CR");
    EXPECT_EQ(D::cursor(*r.scene).selected, 2);
    D::setState(*r.scene, StateMap);
    // The page is read for its effect and the result is dropped. It lets the interface notice the
    // map between the two shop states; without it, shop to map to shop could pass for no change
    // and the cursor would stay.
    D::page(*r.scene);
    D::setState(*r.scene, StateShop);
    EXPECT_EQ(D::cursor(*r.scene).selected, 0);
}

TEST(PhoneRun, TwoRunsNeverShareAPage) {
    phonetest::rig r;
    r.onMap();
    // The key is copied, not referenced, because the later page reads update it in place and the
    // comparison needs the old run serial.
    const phoneRunKey first = D::ui(*r.scene).key;
    D::page(*r.scene);
    r.scene->OnEnter();  // a continue gives the run a new serial
    D::page(*r.scene);
    EXPECT_NE(D::ui(*r.scene).key.run, first.run);
}

// Three offers with the last one selected (index 2) shrink to two, so the cursor has to fall back
// to index 1, the last one left.
TEST(PhoneRun, SelectionIsClampedAfterARebuild) {
    phonetest::rig r;
    r.onMap();
    D::setState(*r.scene, StateDraft);
    D::drafts(*r.scene) = {{"pulse", ""}, {"beam", ""}, {"rapid", ""}};
    // Reading the page first makes the draft the current screen. A cursor set before that could be
    // reset by the change of screen.
    D::page(*r.scene);
    D::cursor(*r.scene).selected = 2;
    D::drafts(*r.scene).resize(2);
    D::ui(*r.scene).invalidate();
    EXPECT_EQ(D::cursor(*r.scene).selected, 1);
}

TEST(PhoneRun, BuildPagesKeepTheMapCursor) {
    phonetest::rig r;
    r.onMap();
    D::cursor(*r.scene).detailScroll = 0;
    D::cursor(*r.scene).detail = true;
    r.press(r.k.keyI);
    ASSERT_TRUE(r.scene->InventoryOpen());
    D::page(*r.scene);
    // The build page uses a cursor slot of its own. That is why the detail flag set on the map's
    // cursor is still there after Escape closes the page.
    EXPECT_EQ(D::ui(*r.scene).cursorIndex, 16);
    r.press(r.k.escape);
    EXPECT_FALSE(r.scene->InventoryOpen());
    EXPECT_TRUE(D::cursor(*r.scene).detail);
}

TEST(PhoneRun, TheMessagePageDropsTheAriaPrefix) {
    struct row {
        const char* text;
        const char* body;
    };
    // The second row holds the prefix and nothing else, so the body must come out empty. The third
    // has no prefix and must pass through unchanged.
    for (const row& c : {row{"ARIA: Hold the line.", "Hold the line."}, row{"ARIA: ", ""}, row{"Hold.", "Hold."}}) {
        phonetest::rig r;
        r.onMap();
        D::dialogue(*r.scene) = c.text;
        D::dialogueDuration(*r.scene) = 0;
        D::activate(*r.scene, phoneRunActionMessage);
        // Using at() makes a page without entries fail with an exception, where plain indexing
        // would be undefined behaviour.
        EXPECT_EQ(D::page(*r.scene).entries.at(0).body, c.body) << c.text;
        r.press(r.k.enter);  // Continue closes it and clears the text
        EXPECT_FALSE(D::ui(*r.scene).messageOpen);
        EXPECT_TRUE(r.scene->DialogueText().empty());
    }
}

// The act card carries the run archetype's own line.
TEST(PhoneRun, TheActCardShowsTheArchetypesTagline) {
    // std::pair deduces its types by value, so both string literals decay to const char* and the
    // two pairs share one type despite their different lengths. The loop's initializer list needs
    // that.
    for (const auto& [a, line] : {std::pair{rogue::ArchetypeID::OVERTURE, "The offensive presses forward."},
                                  std::pair{rogue::ArchetypeID::CACOPHONY, "Chaos carves a path."}}) {
        phonetest::rig r;
        r.onMap(a);
        screensTestDoor::openActCard(*r.scene, 0);
        EXPECT_EQ(D::page(*r.scene).entries.at(0).body, line);
    }
}

TEST(PhoneRun, ABarkOfDurationZeroKeepsItsButton) {
    phonetest::rig r;
    r.onMap();
    D::dialogue(*r.scene) = "ARIA: Steady.";
    D::dialogueDuration(*r.scene) = 0;
    D::ui(*r.scene).invalidate();
    // At 60 steps a second this is ten seconds, long enough for a timed bark to run out. With
    // duration zero the bark must still have its area.
    r.step(600);
    EXPECT_GT(r.geo().bark.h, 0);
}

TEST(PhoneRun, PostCombatContinueWaitsForTheCounters) {
    phonetest::rig r;
    r.onMap();
    r.fightWon();
    ASSERT_EQ(r.scene->State(), StatePostCombat);
    r.step(120);  // 2.0 s
    EXPECT_FALSE(r.button("Continue")->enabled);
    // This brings the total to 135 steps, or 2.25 s, so Continue has to become available somewhere
    // between 2.0 and 2.25 seconds.
    r.step(15);
    EXPECT_TRUE(r.button("Continue")->enabled);
}

TEST(PhoneLayout, ActionlessPagesHaveNoFooter) {
    phonetest::rig r;
    r.onMap();
    D::setState(*r.scene, StateEvent);  // no event: no buttons
    D::dialogue(*r.scene).clear();
    const phoneRunGeometry& g = r.geo();
    EXPECT_EQ(g.footer.h, 0);
    EXPECT_EQ(D::page(*r.scene).entries.at(0).title, "Nothing available");
    const double u = phoneRunUnit();
    // Without a footer the body runs down to 16 units above the panel's lower edge, written as two
    // margins of 8. At a unit of 2.5 that is 40 pixels.
    EXPECT_DOUBLE_EQ(g.body.y + g.body.h, g.panel.y + g.panel.h - 8 * u - 8 * u);
}

// The four cases fix the wrapping rules: empty text gives no lines, a word wider than the limit
// stays whole on its own line, words that do not fit together are split at the space, and a run of
// spaces becomes one.
TEST(PhoneLayout, HeadingLines) {
    phonetest::rig r;
    EXPECT_TRUE(phoneRunHeadingLines("", 200).empty());
    EXPECT_EQ(phoneRunHeadingLines("SUPERCALIFRAGILISTIC", 10), (std::vector<std::string>{"SUPERCALIFRAGILISTIC"}));
    EXPECT_EQ(phoneRunHeadingLines("A B", 10), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(phoneRunHeadingLines("A  B", 1e9), (std::vector<std::string>{"A B"}));
}

TEST(PhoneLayout, RowsAreAtLeastATouchTall) {
    phonetest::rig r;
    r.scene->OnEnter();
    for (const phoneRunRect& row : r.geo().rows) EXPECT_GE(row.h, phoneRunTouchHeight());
}

// A narrow phone (unit 2.5): list and detail one at a time.
TEST(PhoneLayout, CompactInspectsBeforeItCommits) {
    phonetest::rig r;
    game::Layout().nativeUIScale = 2.5;
    game::Layout().nativeScaleValid = true;
    r.scene->OnEnter();
    ASSERT_TRUE(r.geo().compact);
    // The last button is the one Enter presses, and its label follows the view. In the list it
    // says Inspect, so the first Enter just opens the detail; the second meets Start and creates
    // the run.
    EXPECT_EQ(r.geo().buttons.back().label, "Inspect");
    r.press(r.k.enter);
    EXPECT_TRUE(D::cursor(*r.scene).detail);
    EXPECT_EQ(r.geo().buttons.back().label, "Start / Asc 0");
    r.press(r.k.enter);
    EXPECT_TRUE(r.scene->Run() != nullptr);
}

TEST(PhoneGestures, TapsNeedOneControlAndTheSlop) {
    struct row {
        const char* name;
        double endDX;  // units from the footer button's centre
        bool starts;
    };
    // The finger lands on the button's centre and slides sideways by endDX units. Five units still
    // count as a tap and seven do not, so the tolerance lies between them.
    for (const row& c : {row{"still", 0, true}, row{"5 units", 5, true}, row{"7 units", 7, false}}) {
        phonetest::rig r;
        r.scene->OnEnter();
        const phoneRunRect b = r.button("Start / Asc 0")->rect;
        const double u = phoneRunUnit(), x = b.x + b.w / 2, y = b.y + b.h / 2;
        r.touch.press(1, x, y);
        // A step after each touch change gives the scene the press, the move and the lift in
        // separate frames.
        r.step();
        r.touch.move(1, x + c.endDX * u, y);
        r.step();
        r.touch.lift(1);
        r.step();
        EXPECT_EQ(r.scene->Run() != nullptr, c.starts) << c.name;
    }
}

TEST(PhoneGestures, ATapFromOneButtonToItsNeighbourDoesNothing) {
    phonetest::rig r;
    r.onMap();
    D::setState(*r.scene, StateDraft);
    D::drafts(*r.scene) = {{"pulse", ""}, {"beam", ""}};
    const phoneRunGeometry& g = r.geo();
    // The rectangles are copied, so the touch points below stay as measured even if the geometry
    // is rebuilt during the steps.
    const phoneRunRect a = g.buttons[0].rect, b = g.buttons[1].rect;
    // Ends in the neighbour, but within the slop of the start.
    r.touch.press(1, a.x + a.w - 1, a.y + 5);
    r.step();
    r.touch.move(1, b.x + 1, a.y + 5);
    r.step();
    r.touch.lift(1);
    r.step();
    EXPECT_EQ(D::drafts(*r.scene).size(), 2u);
    EXPECT_EQ(r.scene->State(), StateDraft);
}

TEST(PhoneGestures, ASecondFingerCancelsTheDrag) {
    phonetest::rig r;
    r.onMap();
    screensTestDoor::openShop(*r.scene);
    D::ui(*r.scene).invalidate();
    const phoneRunRect d = r.geo().detail;
    // The touch points are offsets into the detail pane, so they mean nothing unless the pane is
    // on screen.
    ASSERT_GT(d.h, 0);
    r.touch.press(1, d.x + 20, d.y + 200);
    r.step();
    r.touch.press(2, d.x + 40, d.y + 200);
    r.step();
    EXPECT_FALSE(D::ui(*r.scene).gesture.tracked);
    r.touch.lift(2);
    r.step();
    // Lifting the second finger must not hand the gesture back to the first: even a move of 100
    // pixels leaves it untracked.
    r.touch.move(1, d.x + 20, d.y + 100);
    r.step();
    EXPECT_FALSE(D::ui(*r.scene).gesture.tracked);
}

TEST(PhoneGestures, ALayoutChangeDropsTheGesture) {
    phonetest::rig r;
    r.scene->OnEnter();
    const phoneRunRect row = r.geo().rows[3];
    r.touch.press(1, row.x + 10, row.y + 10);
    r.step();
    EXPECT_TRUE(D::ui(*r.scene).gesture.tracked);
    game::Layout().SafeInsetLeft += 10;  // a new layout revision
    // The step lets the scene see the new layout while the finger is still down. If the gesture
    // survived, the lift would select row 3 instead of leaving the cursor on 0.
    r.step();
    r.touch.lift(1);
    r.step();
    EXPECT_EQ(D::cursor(*r.scene).selected, 0);
}

TEST(PhoneFlow, EscapeOnResultsLeavesOnce) {
    phonetest::rig r;
    r.onMap();
    screensTestDoor::finalize(*r.scene, false);
    ASSERT_EQ(r.scene->State(), StateRunComplete);
    EXPECT_EQ(r.button("Rogue menu")->label, "Rogue menu");
    r.press(r.k.escape);
    r.press(r.k.escape);
    // The whole list of requested scenes is compared, so a second request from the second Escape
    // would fail the test.
    EXPECT_EQ(r.game.scenes, (std::vector<game::SceneID>{game::SceneStageSelect}));
}

TEST(PhoneFlow, ActiveRunSummary) {
    phonetest::rig r;
    EXPECT_EQ(r.scene->ActiveRunSummary(), "");
    r.onMap();
    EXPECT_EQ(r.scene->ActiveRunSummary(), "OVERTURE / Act 1 / Choose route");
    screensTestDoor::finalize(*r.scene, true);
    // finalizeRun keeps the run object for the results screen, and leaveRunComplete frees it
    // later. A check for a null run would therefore not be enough to give an empty summary here.
    EXPECT_EQ(r.scene->ActiveRunSummary(), "");
}

TEST(PhoneAgent, TheMarketReportsItsControlsRowsAndHint) {
    phonetest::rig r;
    r.onMap();
    screensTestDoor::openShop(*r.scene);
    D::dialogue(*r.scene).clear();
    const game::MCPUIState s = r.scene->phoneMCPUIState();
    EXPECT_EQ(s.Scene, "rogue");
    EXPECT_EQ(s.View, D::page(*r.scene).title);
    std::vector<std::string> kinds;
    for (const game::MCPUIItem& it : s.Items) {
        kinds.push_back(it.Label + ":" + it.Kind);
        EXPECT_GT(it.W, 0);
        // Positions and widths are reported as fractions of the screen, so a right edge must not
        // pass 1.
        EXPECT_LE(it.X + it.W, 1.0);
    }
    ASSERT_GE(kinds.size(), 5u);
    EXPECT_EQ(kinds[0], "Back:button");
    EXPECT_EQ(kinds[1], "Build:button");
    EXPECT_EQ(kinds[3], "Leave:button");
    // Five controls come first and the shop's offers follow, one row each. Items[5] below is
    // therefore the first offer, which has the focus when the market opens.
    EXPECT_EQ(kinds.size(), 5 + screensTestDoor::shop(*r.scene).size());
    EXPECT_TRUE(s.Items[5].Focused);
    EXPECT_EQ(s.Items[5].Kind, "inspect");
    EXPECT_EQ(s.Hint, "Tap a visible entry to inspect; use its named action to commit. Drag the list or detail to scroll.");
}

TEST(PhoneAgent, ADisabledEnterOnTheMap) {
    phonetest::rig r;
    r.onMap();
    const game::MCPUIState s = r.scene->phoneMCPUIState();
    auto it = std::find_if(s.Items.begin(), s.Items.end(), [](const game::MCPUIItem& i) { return i.Label == "Enter"; });
    ASSERT_NE(it, s.Items.end());
    // A control that cannot act is still listed, with the kind "disabled" in place of "button".
    EXPECT_EQ(it->Kind, "disabled");
    EXPECT_EQ(s.Focus, "Choose a route");
}

// Saved offers past six are never shown, selected or claimed.
TEST(PhoneRewards, SixCardsAtMostAndSwipesMoveTheSelection) {
    phonetest::rig r;
    r.onReward();
    ASSERT_EQ(r.scene->State(), StatePostCombatReward);
    auto& offers = screensTestDoor::rewards(*r.scene);
    while (offers.size() < 7) offers.push_back({0, 10 + int64_t(offers.size()), "", "", "", "", "Credits", "Some credits"});
    D::ui(*r.scene).invalidate();
    EXPECT_EQ(D::page(*r.scene).entries.size(), 6u);
    // Eight steps forward over six cards must stop at index 5 and not wrap round to the first.
    for (int i = 0; i < 8; ++i) D::activate(*r.scene, phoneRunActionNext);
    EXPECT_EQ(D::cursor(*r.scene).selected, 5);
    // A swipe to the right goes back one card; a short one does nothing.
    const phoneRunRect l = r.geo().list;
    const double u = phoneRunUnit();
    // Both swipes start at the same point. 30 units is too short and leaves the cursor on 5; 60
    // units goes back one card to 4. The list must not scroll in either case.
    for (const double dx : {30.0, 60.0}) {
        r.touch.press(1, l.x + 100, l.y + 20);
        r.step();
        r.touch.move(1, l.x + 100 + dx * u, l.y + 22);
        r.step();
        r.touch.lift(1);
        r.step();
    }
    EXPECT_EQ(D::cursor(*r.scene).selected, 4);
    EXPECT_EQ(D::cursor(*r.scene).listScroll, 0);
}

// A build category out of range (a damaged record) reads as the last one.
TEST(PhoneRun, TheBuildCategoryIsClampedBeforeItsSlot) {
    phonetest::rig r;
    r.onMap();
    D::ui(*r.scene).inventoryCategory = 9;
    r.press(r.k.keyI);
    EXPECT_EQ(D::page(*r.scene).title, "BUILD / RUN INFO");
    // The title and the cursor slot must both come from the clamped category, or the page would
    // show one category while using the cursor of another.
    EXPECT_EQ(D::ui(*r.scene).cursorIndex, 21);
}

TEST(TabletResults, OneCentredReturnThatTapsAndKeysLeaveOnce) {
    phonetest::rig r;
    // The screen class is set before InitLayout, so that the layout is worked out for a tablet.
    game::InitScreenClass(game::ScreenClassTablet);
    game::InitLayout();
    r.onMap();
    screensTestDoor::finalize(*r.scene, false);
    const phoneRunGeometry g = D::tablet(*r.scene);
    ASSERT_EQ(g.buttons.size(), 1u);
    const phoneRunRect b = g.buttons[0].rect;
    EXPECT_EQ(g.buttons[0].label, "RETURN");
    EXPECT_LE(b.w, 260 * phoneRunUnit());
    EXPECT_NEAR(b.x + b.w / 2, g.footer.x + g.footer.w / 2, 1e-9);
    EXPECT_NEAR(g.footer.y + g.footer.h, game::Layout().ScreenHeight - game::Layout().SafeInsetBottom, 1e-9);
    r.scene->SetActions(&r.actions);
    r.actions.pressed.insert(input::ActionNavRight);
    r.tick();
    EXPECT_EQ(D::tabletFocus(*r.scene), std::make_pair(phoneRunActionRogueMenu, true));
    // The tap already leaves the screen, so the Escape after it must not add a second scene
    // request.
    r.tap(b);
    r.press(r.k.escape);
    EXPECT_EQ(r.game.scenes, (std::vector<game::SceneID>{game::SceneStageSelect}));
}

// Records the effect ids in the order they are played and ignores music, so a test can count one
// particular sound.
struct heardSounds final : AudioManager {
    std::vector<int64_t> played;
    void PlayMusic(int64_t) override {}
    void PlaySound(int64_t s) override { played.push_back(s); }
};

// On the tablet's results the O key continues the chain as Space does, and
// RETURN confirms with its sound as CONTINUE does.
TEST(TabletResults, OContinuesAndEveryActivationConfirms) {
    for (const bool useO : {true, false}) {
        SCOPED_TRACE(useO ? "O" : "escape");
        phonetest::rig r;
        heardSounds audio;
        game::InitScreenClass(game::ScreenClassTablet);
        game::InitLayout();
        r.onMap();
        screensTestDoor::finalize(*r.scene, true);
        // finalizeRun works this flag out itself from the victory and an upgrade, so the test has
        // to set it after finalizing or it would be overwritten.
        D::ouroboros(*r.scene) = true;
        D::ui(*r.scene).invalidate();
        r.scene->SetAudioManager(&audio);
        r.press(useO ? r.k.keyO : r.k.escape);
        if (useO) {
            EXPECT_EQ(r.scene->State(), StateMap);
            EXPECT_TRUE(r.game.scenes.empty());
        } else {
            EXPECT_EQ(r.game.scenes, (std::vector<game::SceneID>{game::SceneStageSelect}));
        }
        // Counting a single id lets other sounds play, but requires this one exactly once for
        // either key.
        EXPECT_EQ(std::count(audio.played.begin(), audio.played.end(), 11), 1);
    }
}

}  // namespace
}  // namespace hw::roguescene
