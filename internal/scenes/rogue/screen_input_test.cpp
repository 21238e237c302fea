#include <gtest/gtest.h>

#include "internal/input/actions.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/scenes/rogue/screen_layouts.hpp"
#include "internal/scenes/rogue/screens_rig_test.hpp"

namespace hw::roguescene {
namespace {

using screenstest::rig;

// A rig with the game actions and a connected pad.
struct padRig : rig {
    std::unique_ptr<input::Gamepad> pad = input::NewGamepad(1920, 1080);
    padRig() {
        pad->Connected = true;
        scene->SetGamepad(pad.get());
        scene->SetActions(&actions);
    }
    // The pad's A this tick: the button and the confirm action it resolves to.
    void padConfirm() {
        pad->Confirm = true;
        actions.pressed.insert(input::ActionConfirm);
        tick();
        pad->Confirm = false;
    }
    void action(int a) {
        actions.pressed.insert(a);
        tick();
    }
    int64_t firstFight() {
        for (int64_t id : scene->ReachableNodes())
            if (scene->Run()->Map->Find(id)->Type == rogue::NodeType::COMBAT) return id;
        return -1;
    }
};

// STACCATO's Reprise comes first among its abilities; the fight gives the
// other three the first three slots, and the inventory names the keys bound
// to those slots and to the Reprise.
TEST(RogueInventoryKeys, AbilitiesShowTheKeysTheFightCastsThemWith) {
    struct keyCase {
        const char* name;
        std::map<int, std::string> labels;
        std::vector<std::string> want;
    };
    const keyCase cases[] = {
        {"no bindings", {}, {"T", "Q", "W", "E"}},
        {"rebound",
         {{input::ActionAria1, "Z"}, {input::ActionAria2, "X"}, {input::ActionAria3, "C"}, {input::ActionReprise, "V"}},
         {"V", "Z", "X", "C"}},
    };
    for (const keyCase& c : cases) {
        SCOPED_TRACE(c.name);
        rig r;
        r.scene->SetActions(&r.actions);
        r.actions.labels = c.labels;
        r.onMap(rogue::ArchetypeID::STACCATO);
        ASSERT_EQ(rogue::GetArchetype(rogue::ArchetypeID::STACCATO).Abilities[0].Type, 4);
        r.press(r.k.keyI);
        ASSERT_TRUE(r.scene->InventoryOpen());
        const auto& inv = screensTestDoor::inventory(*r.scene);
        ASSERT_EQ(inv.abilityCount, 4u);
        std::vector<std::string> got;
        for (size_t i = 0; i < inv.abilityCount; ++i) {
            got.push_back(inv.abilities[i].hotkey);
            EXPECT_EQ(inv.abilities[i].hotkeyLabel, "[" + inv.abilities[i].hotkey + "]");
        }
        EXPECT_EQ(got, c.want);
    }
}

// Opening the inventory stops a drag and its inertia left from the map.
TEST(RogueInventoryKeys, OpeningTheInventoryStopsADragAndItsInertia) {
    rig r;
    r.onMap(rogue::ArchetypeID::STACCATO);
    auto [dragging, velocity] = screensTestDoor::drag(*r.scene);
    dragging = true, velocity = 12;
    r.press(r.k.keyI);
    ASSERT_TRUE(r.scene->InventoryOpen());
    EXPECT_FALSE(dragging);
    EXPECT_EQ(velocity, 0);
}

// A wheel turn past either end of the list is held there, and the held scroll
// leaves no inertia behind; a turn within the list keeps it.
TEST(RogueInventoryKeys, AScrollHeldAtAnEndStopsTheInertia) {
    rig r;
    r.onMap(rogue::ArchetypeID::STACCATO);
    r.press(r.k.keyI);
    ASSERT_TRUE(r.scene->InventoryOpen());
    auto [dragging, velocity] = screensTestDoor::drag(*r.scene);
    velocity = 12;
    r.in.wheel = 1;  // up, past the top
    r.tick();
    EXPECT_EQ(velocity, 0);
    velocity = 12;
    r.in.wheel = -1000;  // down, past the foot
    r.tick();
    EXPECT_EQ(velocity, 0);
}

// The pad's triggers (the sub-tab actions) step the ascension on the
// archetype screen and reroll a draft, as [ ] and R do.
TEST(RogueRunScreensPad, TheSubTabActionsStepTheAscensionAndRerollTheDraft) {
    padRig r;
    r.save.maxAscension = 2;
    r.scene->OnEnter();
    r.tick();
    ASSERT_EQ(r.scene->State(), StateArchetypeSelect);
    const std::pair<int, int64_t> steps[] = {{input::ActionSubtabNext, 1},
                                             {input::ActionSubtabNext, 2},
                                             {input::ActionSubtabNext, 2},
                                             {input::ActionSubtabPrev, 1}};
    for (const auto& [a, want] : steps) {
        r.action(a);
        EXPECT_EQ(r.save.selectedAscension, want);
    }
    r.scene->startRun(rogue::ArchetypeID::OVERTURE);
    for (int i = 0; i < 5 && r.scene->BriefingVisible(); ++i) r.press(r.k.enter);
    ASSERT_EQ(r.scene->State(), StateStarterDraft);
    r.scene->Run()->StarterRerollsLeft = 1;
    r.action(input::ActionSubtabPrev);
    EXPECT_EQ(r.scene->Run()->StarterRerollsLeft, 0);
    EXPECT_EQ(r.scene->State(), StateStarterDraft);
}

TEST(RogueRunScreensPad, ConfirmOverTheVirtualCursorIsATapNotAlsoAConfirm) {
    padRig r;
    r.onMap();
    const int64_t id = r.firstFight();
    ASSERT_GE(id, 0);
    r.scene->enterNode(id);
    r.tick(30);
    ASSERT_EQ(r.scene->State(), StatePreCombat);
    // Over BACK the pad's A taps BACK; as a confirm it would engage.
    r.pad->CursorActive = true;
    r.pad->CursorX = 960 - 170 + 80, r.pad->CursorY = 1080 - 164 + 22;
    r.padConfirm();
    EXPECT_EQ(r.scene->State(), StateMap);
    EXPECT_FALSE(r.scene->EncounterEngaged());
}

TEST(RogueRunScreensPad, InNavigationModeTheConfirmActionConfirms) {
    padRig r;
    r.onMap();
    r.scene->enterNode(r.firstFight());
    r.tick(30);
    r.pad->CursorActive = true;
    r.pad->NavMode = true;  // the cursor is not in use: A is a confirm
    r.pad->CursorX = 960 - 170 + 80, r.pad->CursorY = 1080 - 164 + 22;
    r.padConfirm();
    EXPECT_TRUE(r.scene->EncounterEngaged());
}

TEST(RogueRunScreensPad, MapNavigationActionsMoveTheFocusAndConfirmEntersOnce) {
    padRig r;
    r.onMap();
    r.tick(200);
    r.pad->NavMode = true;  // the pad steps the menus: the focus stays off the pointer
    r.action(input::ActionNavRight);
    const int64_t focused = r.scene->MapHoverNode();
    ASSERT_GE(focused, 0);
    const auto reachable = r.scene->ReachableNodes();
    EXPECT_NE(std::find(reachable.begin(), reachable.end(), focused), reachable.end());
    r.action(input::ActionConfirm);
    EXPECT_TRUE(r.scene->Transitioning());
}

TEST(RogueRunScreensPad, TheEventOutcomeLeavesOnThePadsConfirmAndACardTakesThePadsTap) {
    padRig r;
    r.scene->OnEnter();
    ASSERT_TRUE(r.scene->LaunchRogueScenario("event", "overture").has_value());
    const eventLayout l = screensTestDoor::eventScreen(*r.scene, 0);
    r.pad->CursorActive = true;
    const roguescreens::screenRect c = l.card(1);
    r.pad->CursorX = c.x + c.w / 2, r.pad->CursorY = c.y + c.h / 2;
    r.padConfirm();
    ASSERT_FALSE(r.scene->EventOutcome().empty());
    r.tick(60);
    r.pad->CursorActive = false;
    r.action(input::ActionConfirm);
    EXPECT_EQ(r.scene->ActiveEvent(), nullptr);
}

TEST(RogueRunScreensPad, DraftSelectionMovesWithTheNavigationActions) {
    padRig r;
    r.scene->OnEnter();
    r.scene->startRun(rogue::ArchetypeID::OVERTURE);
    r.press(r.k.enter);  // the briefing
    r.tick(60);
    const size_t towers = r.scene->Run()->Towers.size();
    r.action(input::ActionNavRight);
    EXPECT_EQ(r.scene->DraftSelected(), 0);
    r.action(input::ActionNavLeft);
    EXPECT_EQ(r.scene->DraftSelected(), int64_t(r.scene->DraftChoices().size()) - 1);
    r.action(input::ActionConfirm);
    EXPECT_EQ(r.scene->Run()->Towers.size(), towers + 1);
}

// The pad's B leaves the map and the archetype selection for the hub, as
// Escape does; the run on the map is saved first.
TEST(RogueRunScreensPad, CancelLeavesTheMapAndTheArchetypeSelection) {
    {
        padRig r;
        r.onMap();
        const int saves = r.save.saves;
        r.action(input::ActionCancel);
        ASSERT_FALSE(r.game.scenes.empty());
        EXPECT_EQ(r.game.scenes.back(), game::SceneStageSelect);
        EXPECT_GT(r.save.saves, saves);
    }
    padRig r;
    r.scene->OnEnter();
    ASSERT_EQ(r.scene->State(), StateArchetypeSelect);
    r.action(input::ActionCancel);
    ASSERT_FALSE(r.game.scenes.empty());
    EXPECT_EQ(r.game.scenes.back(), game::SceneStageSelect);
}

// The briefing closes on the pad's A, which its prompt names, and not on B.
TEST(RogueRunScreensPad, TheBriefingClosesOnConfirmNotOnCancel) {
    padRig r;
    r.save.seen.clear();
    r.scene->OnEnter();
    r.scene->startRun(rogue::ArchetypeID::OVERTURE);
    ASSERT_TRUE(r.scene->BriefingVisible());
    r.action(input::ActionCancel);
    EXPECT_TRUE(r.scene->BriefingVisible());
    EXPECT_FALSE(r.save.seen.contains("rogue_framing_intro")) << "B passed the framing transmission";
    r.padConfirm();  // the framing transmission
    EXPECT_TRUE(r.save.seen.contains("rogue_framing_intro"));
    r.action(input::ActionCancel);
    EXPECT_TRUE(r.scene->BriefingVisible());
    r.padConfirm();  // the archetype's briefing
    EXPECT_FALSE(r.scene->BriefingVisible());
}

// Enter takes the keys' pick only: with the pointer resting on a card and
// nothing picked it takes nothing; once the arrows pick, it takes that card.
TEST(RogueRunScreensKeys, EnterTakesOnlyTheKeyboardPick) {
    rig r;
    r.scene->OnEnter();
    r.scene->startRun(rogue::ArchetypeID::OVERTURE);
    for (int i = 0; i < 5 && r.scene->BriefingVisible(); ++i) r.press(r.k.enter);
    r.tick(60);
    ASSERT_EQ(r.scene->State(), StateStarterDraft);
    ASSERT_EQ(r.scene->DraftChoices().size(), 3u);
    const std::string first = r.scene->DraftChoices()[0].TowerID;
    r.in.x = 960, r.in.y = 540;  // the middle card
    r.tick();
    ASSERT_EQ(r.scene->DraftSelected(), -1);
    const size_t owned = r.scene->Run()->Towers.size();
    r.press(r.k.enter);
    EXPECT_EQ(r.scene->Run()->Towers.size(), owned);
    EXPECT_EQ(r.scene->State(), StateStarterDraft);
    r.press(r.k.arrowRight);
    r.press(r.k.enter);
    ASSERT_EQ(r.scene->Run()->Towers.size(), owned + 1);
    EXPECT_EQ(r.scene->Run()->Towers.back(), first);
}

// R rerolls and the tick goes on: a tap on the reroll button in the same tick
// rerolls again while one is left, and not once none is.
TEST(RogueRunScreensKeys, RAndATapOnTheRerollInOneTickRerollWhileRerollsAreLeft) {
    for (const auto& [rerolls, want] : {std::pair<int64_t, int64_t>{2, 0}, {1, 0}, {3, 1}}) {
        rig r;
        r.scene->OnEnter();
        r.scene->startRun(rogue::ArchetypeID::OVERTURE);
        for (int i = 0; i < 5 && r.scene->BriefingVisible(); ++i) r.press(r.k.enter);
        ASSERT_EQ(r.scene->State(), StateStarterDraft);
        r.scene->Run()->StarterRerollsLeft = rerolls;
        const draftCardMetrics l = draftCardLayout(r.scene->DraftChoices().size());
        r.in.x = 960, r.in.y = draftRowTop(l) + l.h + 20 + 10, r.in.click = true;
        r.press(r.k.keyR);
        EXPECT_EQ(r.scene->Run()->StarterRerollsLeft, want) << rerolls;
    }
}

// The shop restocks on the draft's reroll key, as its button does.
TEST(RogueRunScreensKeys, TheShopRerollsOnR) {
    rig r;
    r.scene->OnEnter();
    r.scene->startRun(rogue::ArchetypeID::OVERTURE);
    for (int i = 0; i < 5 && r.scene->BriefingVisible(); ++i) r.press(r.k.enter);
    screensTestDoor::openShop(*r.scene);
    r.tick();
    ASSERT_EQ(r.scene->ShopFreeRerolls(), 1);
    r.press(r.k.keyR);
    EXPECT_EQ(r.scene->ShopFreeRerolls(), 0);
    EXPECT_EQ(r.scene->State(), StateShop);
}

}  // namespace
}  // namespace hw::roguescene
