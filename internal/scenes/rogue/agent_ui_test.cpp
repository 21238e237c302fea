#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "internal/game/layout.hpp"
#include "internal/scenes/rogue/layout.hpp"
#include "internal/scenes/rogue/phone_rig_test.hpp"

namespace hw::roguescene {
namespace {

using json = nlohmann::ordered_json;

// The server's picks act under the archetype briefing, which stays over the
// new view and closes as usual, and wait during a fade, whose switch would
// overwrite what they set.
TEST(RogueAgentUI, PicksActUnderTheBriefingAndWaitForTheFade) {
    screenstest::rig r;
    r.scene->OnEnter();
    r.scene->startRun(rogue::ArchetypeID::OVERTURE);
    ASSERT_TRUE(r.scene->BriefingVisible());
    EXPECT_TRUE(json::parse(r.scene->MCPRogueStateJSON())["briefing"].get<bool>());
    const size_t owned = r.scene->Run()->Towers.size();
    ASSERT_TRUE(r.scene->MCPRogueChoose(1));
    EXPECT_EQ(r.scene->Run()->Towers.size(), owned + 1);
    r.tick(30);
    ASSERT_EQ(r.scene->State(), StateMap);
    EXPECT_TRUE(r.scene->BriefingVisible());
    while (r.scene->BriefingVisible()) r.press(r.k.enter);
    EXPECT_EQ(r.scene->State(), StateMap);
    screensTestDoor::openDraft(*r.scene);
    ASSERT_EQ(phoneTestDoor::drafts(*r.scene).size(), 3u);
    const size_t towers = r.scene->Run()->Towers.size();
    size_t skills = 0;
    for (const auto& [t, list] : r.scene->Run()->Skills) skills += list.size();
    ASSERT_TRUE(r.scene->MCPRogueChoose(1));
    ASSERT_TRUE(r.scene->Transitioning());
    EXPECT_TRUE(json::parse(r.scene->MCPRogueStateJSON())["transitioning"].get<bool>());
    for (int n : {2, 3}) {
        auto again = r.scene->MCPRogueChoose(n);
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error().Message(), "the view is fading to " + SceneStateName(r.scene->TransitionTo()) +
                                               "; act once it has ended");
    }
    size_t after = r.scene->Run()->Towers.size() - towers;
    for (const auto& [t, list] : r.scene->Run()->Skills) after += list.size();
    EXPECT_EQ(after - skills, 1u);  // one offer taken
    EXPECT_FALSE(r.scene->MCPRogueReroll());
    r.tick(30);
    EXPECT_FALSE(r.scene->Transitioning());
    EXPECT_FALSE(json::parse(r.scene->MCPRogueStateJSON()).contains("transitioning"));
}

// A node entered with the inventory open: the inventory stays over the node's
// screen, and its key closes it there.
TEST(RogueAgentUI, ANodeEnteredUnderTheInventoryOpensItsScreen) {
    screenstest::rig r;
    r.onMap();
    r.press(r.k.keyI);
    ASSERT_TRUE(screensTestDoor::inventoryOpen(*r.scene));
    const std::vector<int64_t> nodes = r.scene->ReachableNodes();
    ASSERT_FALSE(nodes.empty());
    ASSERT_TRUE(r.scene->MCPRogueEnterNode(nodes.front()));
    r.tick(30);
    EXPECT_NE(r.scene->State(), StateMap);
    EXPECT_TRUE(screensTestDoor::inventoryOpen(*r.scene));
    r.press(r.k.keyI);
    EXPECT_FALSE(screensTestDoor::inventoryOpen(*r.scene));
}

// The desktop answer: one item per held draft card, where the draft screen
// draws it, and the hint of the view.
TEST(RogueAgentUI, DraftCardsWithTheirPlacesAndTheHints) {
    screenstest::rig r;
    r.scene->OnEnter();
    r.scene->startRun(rogue::ArchetypeID::OVERTURE);
    while (r.scene->BriefingVisible()) r.press(r.k.enter);
    r.press(r.k.arrowRight);  // the first card selected
    const auto& drafts = phoneTestDoor::drafts(*r.scene);
    ASSERT_EQ(drafts.size(), 3u);
    json j = json::parse(r.scene->MCPUIState().JSON());
    EXPECT_EQ(j["scene"], "rogue");
    EXPECT_EQ(j["view"], SceneStateName(StateStarterDraft));
    EXPECT_EQ(j["hint"], "press_key 1-3 picks a card directly; left/right + enter also works");
    EXPECT_FALSE(j.contains("transitioning"));
    // Three cards at 1.4 times 350 x 450 with gaps of 42, centred, 20 below the middle.
    ASSERT_EQ(j["items"].size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const json& it = j["items"][i];
        EXPECT_EQ(it["label"], "choice_" + std::to_string(i + 1) + ": tower " + drafts[i].TowerID);
        EXPECT_EQ(it["kind"], "card");
        EXPECT_DOUBLE_EQ(it["x"].get<double>() * 1920, 183 + 532 * double(i));
        EXPECT_DOUBLE_EQ(it["y"].get<double>() * 1080, 245);
        EXPECT_DOUBLE_EQ(it["w"].get<double>() * 1920, 490);
        EXPECT_DOUBLE_EQ(it["h"].get<double>() * 1080, 630);
        EXPECT_EQ(it.contains("focused"), i == 0);
    }
    EXPECT_EQ(j["focus"], j["items"][0]["label"]);

    // A skill choice names its skill.
    phoneTestDoor::drafts(*r.scene) = {{.TowerID = "pulse", .SkillID = "pulse_dmg_1"}, {}};
    j = json::parse(r.scene->MCPUIState().JSON());
    EXPECT_EQ(j["items"][0]["label"], "choice_1: pulse skill pulse_dmg_1");
    EXPECT_EQ(j["items"][1]["label"], "choice_2");
    EXPECT_EQ(j["hint"], "press_key 1-2 picks a card directly; left/right + enter also works");

    // Without cards: the map's hint, and the general one elsewhere; no items.
    phoneTestDoor::drafts(*r.scene).clear();
    phoneTestDoor::setState(*r.scene, StateMap);
    j = json::parse(r.scene->MCPUIState().JSON());
    EXPECT_EQ(j["hint"], "map nodes and reachability: use get_state; enter nodes with rogue_enter_node");
    EXPECT_FALSE(j.contains("items"));
    EXPECT_FALSE(j.contains("focus"));
    screensTestDoor::openShop(*r.scene);
    j = json::parse(r.scene->MCPUIState().JSON());
    EXPECT_EQ(j["view"], SceneStateName(StateShop));
    EXPECT_EQ(j["hint"], "drive with press_key/click; structured run state via get_state");
}

// In a window wider than 16:9 the draft row stands on the layout's own width:
// the reported card is where the draft takes a click.
TEST(RogueAgentUI, ADraftCardIsReportedWhereAWideWindowDrawsIt) {
    game::RecalcLayout(2520, 1080);
    screenstest::rig r;
    r.scene->OnEnter();
    r.scene->startRun(rogue::ArchetypeID::OVERTURE);
    while (r.scene->BriefingVisible()) r.press(r.k.enter);
    r.tick(60);
    const std::string first = phoneTestDoor::drafts(*r.scene)[0].TowerID;
    const json it = json::parse(r.scene->MCPUIState().JSON())["items"][0];
    const rogueScreen sc = currentRogueScreen();
    ASSERT_GT(sc.W, 1920) << "a layout wider than the reference";
    r.in.x = (it["x"].get<double>() + it["w"].get<double>() / 10) * sc.W;  // near its left edge
    r.in.y = (it["y"].get<double>() + it["h"].get<double>() / 2) * sc.H;
    r.in.click = true;
    r.tick();
    game::RecalcLayout(1920, 1080);
    EXPECT_NE(r.scene->State(), StateStarterDraft) << "the click at the reported card took nothing";
    ASSERT_FALSE(r.scene->Run()->Towers.empty());
    EXPECT_EQ(r.scene->Run()->Towers.back(), first);
}

}  // namespace
}  // namespace hw::roguescene
