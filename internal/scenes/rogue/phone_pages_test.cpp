/*
 * Drives the phone pages through a test rig, partly with real taps and key presses and partly
 * through a door that calls the scene's inner methods directly. The map tests swap in a small
 * hand-made act, so positions, route states and dock texts can be checked against exact numbers.
 * The others build an encounter, a reward, a finished run or a build page and read the resulting
 * page and geometry. Tests that change scene data behind the page's back invalidate the page
 * before reading it. Many expected lengths hold for a layout unit of 1 and a touch radius of 31.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "internal/input/actions.hpp"
#include "internal/scenes/rogue/phone_rig_test.hpp"

namespace hw::roguescene {
namespace {

using D = phoneTestDoor;
using rogue::NodeType;

// A small act: one node, a row of three (columns 0..2), the boss.
//   1 -> 2, 3, 4 -> 5
void smallAct(Scene& s) {
    rogue::NodeMap m;
    // Returns a pointer to the node stored in the map, so the edits below reach the map and not
    // the local copy. Each pointer is used before the next insert.
    auto add = [&](int64_t id, NodeType t, int64_t row, int64_t col, std::vector<int64_t> children) {
        rogue::Node n;
        n.ID = id, n.Type = t, n.Row = row, n.Col = col, n.Children = std::move(children);
        return &m.Insert(n);
    };
    add(1, NodeType::COMBAT, 0, 0, {2, 3, 4});
    add(2, NodeType::EVENT, 1, 0, {5});
    rogue::Node* air = add(3, NodeType::COMBAT, 1, 1, {5});
    air->PathRole = "air";
    rogue::Node* elite = add(4, NodeType::ELITE, 1, 2, {5});
    // Two anomalies and a directive make the three rules that the dock test expects.
    elite->Anomalies = {{"credit_siphon", 1}, {"surge_pricing", 1}};
    elite->EliteDirective = rogue::EliteDirectiveInstance{"hardened", 1};
    add(5, NodeType::BOSS, 2, 0, {});
    m.Acts[0].Rows = {{1}, {2, 3, 4}, {5}};
    m.Acts[0].BossNode = 5;
    // The map is assigned whole, so the nodes and rows must be complete by now.
    s.Run()->Map = m;
    s.Run()->Act = 0;
    // No node has been entered yet, which leaves node 1 as the first reachable one.
    s.Run()->CurrentNodeID = -1;
    // Opening the map may have scrolled it, and the position tests count from scroll 0.
    D::mapScroll(s) = 0;
}

// The map methods read nothing but the list area from the geometry, so the rest can stay at its
// defaults.
phoneRunGeometry listOf(double x, double y, double w, double h) {
    phoneRunGeometry g;
    g.list = {x, y, w, h};
    return g;
}

// ---- A whole session ----

// Taps the node on the map, scrolled into view by "Current" when it is the
// first reachable one.
void tapNode(phonetest::rig& r, int64_t id) {
    // The position is read at the moment of the tap, after "Current" has moved the scroll.
    const auto [x, y] = D::nodePos(*r.scene, id);
    r.tap(x, y);
}

// Archetype, starter, map, an event, the map again, the pre-combat briefing
// and the fight, with taps alone.
TEST(PhoneRun, ASessionOfTapsFromTheArchetypeToTheFight) {
    phonetest::rig r;
    r.scene->OnEnter();
    // Row 1 is the archetype with ID 1, which the run is checked for below.
    r.tap(r.geo().rows[1]);
    ASSERT_TRUE(r.tapButton("Start / Asc 0"));
    ASSERT_NE(r.scene->Run(), nullptr);
    EXPECT_EQ(r.scene->Run()->Archetype, rogue::ArchetypeID(1));
    r.step(30);
    // The briefing's button changes its label from page to page, so the three are tried in turn.
    // The limit of 20 ends the loop if the briefing never closes.
    for (int i = 0; i < 20 && r.scene->BriefingVisible(); ++i) {
        const phoneRunButton* b = r.button("Next");
        if (b == nullptr) b = r.button("Continue");
        if (b == nullptr) b = r.button("Begin");
        ASSERT_NE(b, nullptr);
        r.tap(b->rect);
    }
    ASSERT_EQ(r.scene->State(), StateStarterDraft);
    ASSERT_TRUE(r.tapButton("Choose"));
    r.step(30);
    ASSERT_EQ(r.scene->State(), StateMap);

    // The first reachable node is made an event (the seeded map decides the rest).
    const int64_t event = r.scene->ReachableNodes().front();
    r.scene->Run()->Map->Find(event)->Type = NodeType::EVENT;
    // With the dialogue empty phoneHasBark is false, so no bark takes part in the layout being
    // tapped.
    D::dialogue(*r.scene).clear();
    ASSERT_TRUE(r.tapButton("Current"));
    tapNode(r, event);
    EXPECT_EQ(D::mapSelected(*r.scene), event);
    ASSERT_TRUE(r.button("Enter")->enabled);
    ASSERT_TRUE(r.tapButton("Enter"));
    r.step(30);
    ASSERT_EQ(r.scene->State(), StateEvent);
    ASSERT_GE(D::page(*r.scene).entries.size(), 1u);
    // The last choice is selected by tapping its row, and "Choose" then commits it.
    r.tap(r.geo().rows.back());
    ASSERT_TRUE(r.tapButton("Choose"));
    ASSERT_FALSE(r.scene->EventOutcome().empty());
    // "Continue" is ready only after the outcome timer passes 1, so the test lets enough steps go
    // by first.
    r.step(70);
    ASSERT_TRUE(r.tapButton("Continue"));
    r.step(30);
    ASSERT_EQ(r.scene->State(), StateMap);

    // Asked again because entering the event moved the current node and changed what can be
    // reached.
    const int64_t fight = r.scene->ReachableNodes().front();
    r.scene->Run()->Map->Find(fight)->Type = NodeType::COMBAT;
    D::dialogue(*r.scene).clear();
    ASSERT_TRUE(r.tapButton("Current"));
    tapNode(r, fight);
    ASSERT_TRUE(r.tapButton("Enter"));
    r.step(30);
    ASSERT_EQ(r.scene->State(), StatePreCombat);
    EXPECT_EQ(D::page(*r.scene).title, "ENCOUNTER");
    ASSERT_TRUE(r.tapButton("Engage"));
    EXPECT_EQ(r.game.scenes.back(), game::SceneGameplay);
}

// Records the sound numbers it is given in order and ignores music.
struct engageSounds final : AudioManager {
    std::vector<int64_t> played;
    void PlayMusic(int64_t) override {}
    void PlaySound(int64_t s) override { played.push_back(s); }
};

// The phone's Engage starts the fight with the confirm sound, once.
TEST(PhoneEncounter, EngageConfirmsWithItsSound) {
    phonetest::rig r;
    r.onMap();
    const int64_t fight = r.scene->ReachableNodes().front();
    r.scene->Run()->Map->Find(fight)->Type = NodeType::COMBAT;
    D::dialogue(*r.scene).clear();
    ASSERT_TRUE(r.tapButton("Current"));
    tapNode(r, fight);
    ASSERT_TRUE(r.tapButton("Enter"));
    r.step(30);
    ASSERT_EQ(r.scene->State(), StatePreCombat);
    engageSounds audio;
    // Attached only now, so the sounds of the taps that led here are not in the record.
    r.scene->SetAudioManager(&audio);
    ASSERT_TRUE(r.tapButton("Engage"));
    // audio is declared after the rig and destroyed before it, so the scene must drop the pointer
    // while it is still valid.
    r.scene->SetAudioManager(nullptr);
    EXPECT_EQ(r.game.scenes.back(), game::SceneGameplay);
    // The count has to be exactly one: zero would mean silence and two a doubled confirm.
    EXPECT_EQ(std::count(audio.played.begin(), audio.played.end(), 11), 1);
}

// A gesture begun on one page does nothing on the next: a tap whose finger
// went down before the page changed is dropped.
TEST(PhoneGestures, AStaleContextDropsTheTap) {
    phonetest::rig r;
    r.onMap();
    D::dialogue(*r.scene).clear();
    // A copy of the rectangle, because the layout it comes from is replaced when the page changes.
    const phoneRunRect current = r.button("Current")->rect;
    r.touch.press(1, current.x + 5, current.y + 5);
    r.step();
    // Without a tracked gesture the lift would do nothing anyway and the test would prove nothing.
    ASSERT_TRUE(D::ui(*r.scene).gesture.tracked);
    r.press(r.k.keyI);  // the build pages open under the finger
    r.touch.lift(1);
    r.step();
    EXPECT_TRUE(r.scene->InventoryOpen());
    // The build page is still on its first category, so the lifted finger pressed nothing on it.
    EXPECT_EQ(D::page(*r.scene).title, "BUILD / TOWERS");
}

// ---- Map ----

TEST(PhoneMap, NodesSitInTheirRowsAndColumns) {
    phonetest::rig r;
    r.onMap();
    smallAct(*r.scene);
    const phoneRunGeometry g = listOf(10, 20, 400, 600);
    // The padding depends on how the subtitle wraps, so it is asked for and not written as a
    // number.
    const double top = D::topPadding(*r.scene, g);
    // A lone node is centred; three columns share the width inside the margin (43).
    EXPECT_EQ(D::nodePos(*r.scene, 1, g), (std::pair<double, double>{10 + 200, 20 + top}));
    for (int64_t n = 0; n < 3; ++n) {
        const auto [x, y] = D::nodePos(*r.scene, 2 + n, g);
        // The gap is (400 - 2 * 43) / 4 = 78.5, which puts the three nodes at 131.5, 210 and
        // 288.5.
        EXPECT_DOUBLE_EQ(x, 10 + 43 + double(n + 1) * 78.5) << n;
        EXPECT_DOUBLE_EQ(y, 20 + top + 104);
    }
    // An id that is not in the map gets the position outside the list.
    EXPECT_EQ(D::nodePos(*r.scene, 99, g), (std::pair<double, double>{-1000, -1000}));
    // The last row's badge line fits at the bottom.
    const phoneRunGeometry shortList = listOf(0, 0, 400, 100);
    // Two row gaps make 208, 43 is the bottom margin, 15.6 is 1.2 * 13 for the badge line, and 100
    // is the list's height.
    EXPECT_DOUBLE_EQ(D::mapMax(*r.scene, shortList), D::topPadding(*r.scene, shortList) + 208 + 43 + 15.6 - 100);
}

TEST(PhoneMap, TapsSelectWithinTheTouchRadius) {
    struct row {
        const char* name;
        double dx;
        int64_t selected;
    };
    // The radius is 31 and counts as a hit, so 31 and 32 stand on either side of the limit.
    for (const row& c : {row{"on the centre", 0, 3}, row{"31 units off", 31, 3}, row{"32 units off", 32, -1}}) {
        phonetest::rig r;
        r.onMap();
        smallAct(*r.scene);
        // Starting from no selection makes a miss show as -1, since a miss leaves the selection as
        // it was.
        D::mapSelected(*r.scene) = -1;
        const phoneRunGeometry g = listOf(0, 0, 400, 600);
        const auto [x, y] = D::nodePos(*r.scene, 3, g);
        // The offset is applied downwards. The next row is 104 away, so no other node comes within
        // reach.
        D::select(*r.scene, x, y + c.dx, g);
        EXPECT_EQ(D::mapSelected(*r.scene), c.selected) << c.name;
    }
}

TEST(PhoneMap, ATieGoesToTheNodeMetFirst) {
    phonetest::rig r;
    r.onMap();
    smallAct(*r.scene);
    // Columns 78.5 apart: the midpoint of 2 and 3 is 39.25 from each, beyond the radius; use a narrow list.
    const phoneRunGeometry g = listOf(0, 0, 186, 600);  // spacing (186 - 86) / 4 = 25
    const auto [x2, y2] = D::nodePos(*r.scene, 2, g);
    const auto [x3, y3] = D::nodePos(*r.scene, 3, g);
    // The tap is 12.5 from nodes 2 and 3 and 37.5 from node 4, so two nodes are in reach at equal
    // distance.
    D::select(*r.scene, (x2 + x3) / 2, y2, g);
    EXPECT_EQ(D::mapSelected(*r.scene), 2);
}

TEST(PhoneMap, FocusNavigationAndTheEnterTest) {
    phonetest::rig r;
    r.onMap();
    smallAct(*r.scene);
    const phoneRunGeometry g = listOf(0, 0, 400, 600);
    // A scroll other than 0 shows that focusing a node in the first row really resets it.
    D::mapScroll(*r.scene) = 50;
    D::focus(*r.scene, g);
    EXPECT_EQ(D::mapSelected(*r.scene), 1);
    EXPECT_EQ(D::mapScroll(*r.scene), 0);
    EXPECT_TRUE(D::canEnter(*r.scene));
    // Moving down from the lone node lands on the first node of the next row.
    D::navigate(*r.scene, 0, 1, g);
    EXPECT_EQ(D::mapSelected(*r.scene), 2);
    EXPECT_FALSE(D::canEnter(*r.scene));  // not connected yet
    // Two steps to the right go from 2 to 3 and then to 4, and the third has nowhere to go.
    D::navigate(*r.scene, 1, 0, g);
    D::navigate(*r.scene, 1, 0, g);
    D::navigate(*r.scene, 1, 0, g);  // the row's end keeps the selection
    EXPECT_EQ(D::mapSelected(*r.scene), 4);
}

TEST(PhoneMap, RouteStates) {
    phonetest::rig r;
    r.onMap();
    smallAct(*r.scene);
    rogue::NodeMap& m = *r.scene->Run()->Map;
    EXPECT_EQ(D::routeState(*r.scene, 1, 2), 0);  // ahead
    // Visiting node 1 and standing on it opens the routes to its children.
    m.Find(1)->Visited = true;
    r.scene->Run()->CurrentNodeID = 1;
    EXPECT_EQ(D::routeState(*r.scene, 1, 2), 2);  // open
    // Node 3 is now the current one, in row 1. The route to it has both ends visited, while its
    // neighbours 2 and 4 were left behind.
    m.Find(3)->Visited = true;
    r.scene->Run()->CurrentNodeID = 3;
    EXPECT_EQ(D::routeState(*r.scene, 1, 3), 1);  // travelled
    EXPECT_EQ(D::routeState(*r.scene, 1, 2), 3);  // passed by
    // Node 2 was never visited, but it is in the current node's row, which is enough to count as
    // passed by.
    EXPECT_EQ(D::routeState(*r.scene, 2, 5), 3);
}

TEST(PhoneMap, RouteCurves) {
    phonetest::rig r;
    // Straight down: 25 in from both centres, bowed 10 towards -x.
    const phoneMapCurve down = phoneMapRouteCurve(0, 0, 0, 104);
    ASSERT_TRUE(down.ok);
    EXPECT_DOUBLE_EQ(down.sy, 25);
    EXPECT_DOUBLE_EQ(down.ey, 79);
    // With no horizontal span the bow takes its minimum of 10, and the normal of a downward route
    // points to -x.
    EXPECT_DOUBLE_EQ(down.cx, -10);
    EXPECT_DOUBLE_EQ(down.cy, 52);
    // Lower left and lower right are mirror images, both sagging below the chord.
    const phoneMapCurve right = phoneMapRouteCurve(0, 0, 200, 104), left = phoneMapRouteCurve(0, 0, -200, 104);
    EXPECT_NEAR(left.cx, -right.cx, 1e-9);
    EXPECT_NEAR(left.cy, right.cy, 1e-9);
    EXPECT_GT(right.cy, (right.sy + right.ey) / 2);
    // 51 is exactly 1 + 2 * 25, the longest distance that is still refused.
    EXPECT_FALSE(phoneMapRouteCurve(0, 0, 0, 51).ok);
}

TEST(PhoneMap, DockTexts) {
    phonetest::rig r;
    r.onMap();
    smallAct(*r.scene);
    rogue::NodeMap& m = *r.scene->Run()->Map;
    // Node 2 has a contract but no anomalies, so its status can name the contract.
    m.Find(2)->Contracts = {{"overclocked_swarm", 1, 40}};
    struct row {
        int64_t node;
        const char* title;
        const char* status;
    };
    // Standing on the visited node 1 makes node 4 ready, while the boss is still two rows away.
    r.scene->Run()->CurrentNodeID = 1;
    m.Find(1)->Visited = true;
    m.Find(3)->Children.clear();
    for (const row& c : {row{-1, "SELECT A NODE", "Explore the route"}, row{4, "ELITE", "READY / 3 RULES"},
                         row{1, "COMBAT", "COMPLETED"}, row{5, "BOSS", "NOT CONNECTED"}}) {
        D::mapSelected(*r.scene) = c.node;
        // Node 4 has two anomalies and a directive, hence three rules.
        EXPECT_EQ(D::dock(*r.scene), (std::pair<std::string, std::string>{c.title, c.status})) << c.node;
    }
    // Node 2 is not a child of node 3, so its status changes to not connected while the contract
    // is still named.
    r.scene->Run()->CurrentNodeID = 3;
    D::mapSelected(*r.scene) = 2;
    EXPECT_EQ(D::dock(*r.scene).second, "NOT CONNECTED / CONTRACT");
}

// The dock holds Current at the left, the summary, then Details and Enter.
TEST(PhoneMap, TheDockLaysOutItsButtonsAroundTheSummary) {
    phonetest::rig r;
    r.onMap();
    D::dialogue(*r.scene).clear();
    const phoneRunGeometry& g = r.geo();
    ASSERT_EQ(g.buttons.size(), 3u);
    EXPECT_GT(g.mapSummary.w, 0);
    // 16 is two gaps of 8 before the summary, against a single gap after it.
    EXPECT_NEAR(g.mapSummary.x, g.buttons[0].rect.x + g.buttons[0].rect.w + 16, 1e-9);
    EXPECT_NEAR(g.buttons[1].rect.x, g.mapSummary.x + g.mapSummary.w + 8, 1e-9);
    // The last button ends at the footer's right edge, so the summary took exactly the width that
    // was left.
    EXPECT_NEAR(g.buttons[2].rect.x + g.buttons[2].rect.w, g.footer.x + g.footer.w, 1e-6);
    EXPECT_TRUE(g.mapSummaryInline);
}

TEST(PhoneAgent, MapNodesAreReportedCutToTheMap) {
    phonetest::rig r;
    r.onMap();
    smallAct(*r.scene);
    D::mapSelected(*r.scene) = 1;
    // The selection and the map were set directly, past the methods that invalidate the page.
    D::ui(*r.scene).invalidate();
    const phoneRunGeometry g = r.geo();
    // Items are reported as fractions of the screen height, so they are multiplied back before
    // being compared.
    const double rh = game::CurrentLayoutMetrics().ScreenHeight;
    // Row 1 half under the top of the map: its items keep the visible part only.
    D::mapScroll(*r.scene) = D::nodePos(*r.scene, 2, g).second + D::mapScroll(*r.scene) - g.list.y - 10;
    const game::MCPUIState s = r.scene->phoneMCPUIState();
    std::vector<std::string> nodes;
    for (const game::MCPUIItem& it : s.Items) {
        if (it.Kind != "node") continue;
        nodes.push_back(it.Label);
        // The boss is 104 further down and its item is not cut, so the numbers below do not apply
        // to it.
        if (it.Label == "BOSS") continue;
        EXPECT_NEAR(it.Y * rh, g.list.y, 1e-6) << it.Label;
        // The centre is 10 below the list's top and the touch radius reaches 31 below the centre,
        // so 41 of the full 62 remain.
        EXPECT_NEAR(it.H * rh, 10 + 31, 1e-6);
    }
    // Node 1 is above the map now.
    EXPECT_EQ(nodes, (std::vector<std::string>{"EVENT", "COMBAT", "ELITE", "BOSS"}));
    EXPECT_EQ(s.Hint,
              "Drag the full map to explore routes. Tap a node to select it, Details to read its encounter, and Enter "
              "to commit.");
}

// ---- Encounter cards ----

// Pre-combat at a fight node with a contract.
void encounter(phonetest::rig& r) {
    r.onMap();
    for (const int64_t n : r.scene->ReachableNodes()) {
        rogue::Node* node = r.scene->Run()->Map->Find(n);
        if (node->Type != NodeType::COMBAT) continue;
        // The contract is added before the node is entered, so the encounter page is built with
        // its card.
        node->Contracts = {{"overclocked_swarm", 1, 40}};
        D::enterNode(*r.scene, n);
        break;
    }
    r.step(30);
    D::dialogue(*r.scene).clear();
    // Also catches the case where no reachable node was a fight and none was entered.
    ASSERT_EQ(r.scene->State(), StatePreCombat);
}

TEST(PhoneEncounter, ColumnsFollowTheBodyWidthAndTheTextScale) {
    struct row {
        double width;
        int scale;
        bool two;
    };
    // The switch to two columns comes at 500 for 100 percent and at 750 for 150 percent, so it
    // grows with the text scale. Each pair tests the limit and one unit below it.
    for (const row& c : {row{500, 100, true}, row{499, 100, false}, row{750, 150, true}, row{749, 150, false}}) {
        phonetest::rig r;
        encounter(r);
        ui::SetUIScalePercent(c.scale);
        phoneRunGeometry g;
        g.body = {0, 0, c.width, 400};
        const std::vector<phoneRunRect> cards = D::cards(*r.scene, g);
        ASSERT_GE(cards.size(), 3u);
        if (c.two) {
            // The node card top left, the contract top right, later cards in the shorter column.
            EXPECT_EQ(cards[0].x, 0) << c.width;
            EXPECT_GT(cards[1].x, 0);
            EXPECT_EQ(cards[1].y, 0);
            // With equal heights the third card goes to the left column.
            const double left = cards[0].h, right = cards[1].h;
            EXPECT_EQ(cards[2].x, right < left ? cards[1].x : 0);
        } else {
            // One column: the contract card (entry 1) comes first.
            EXPECT_EQ(cards[1].y, 0) << c.width;
            // The node card follows the contract card after a gap of 8.
            EXPECT_NEAR(cards[0].y, cards[1].h + 8, 1e-9);
            EXPECT_EQ(cards[2].x, 0);
        }
    }
}

TEST(PhoneEncounter, AnEmptyCardIsItsTwoPaddings) {
    phonetest::rig r;
    encounter(r);
    // Two paddings of 12 and nothing between them.
    EXPECT_DOUBLE_EQ(D::card(*r.scene, phoneRunEntry{}, 300), 24);
}

TEST(PhoneEncounter, TheBarkJoinsTheMarketFooter) {
    phonetest::rig r;
    r.onMap();
    screensTestDoor::openShop(*r.scene);
    D::dialogue(*r.scene) = "ARIA: Spend wisely.";
    // A duration of 0 keeps the bark from expiring during the test.
    D::dialogueDuration(*r.scene) = 0;
    // A copy, because the test changes it and lays it out again by hand.
    phoneRunGeometry g = r.geo();
    ASSERT_EQ(g.buttons.size(), 3u);
    g.bark.h = 1;
    g.header = {0, 0, 400, 50};
    D::footer(*r.scene, g, 0, 0, 400, 600, 44);
    // Three buttons of 100 and three gaps of 8 take 324 of the 400, which leaves 76 for the bark
    // at the right.
    EXPECT_DOUBLE_EQ(g.bark.w, 76);
    EXPECT_DOUBLE_EQ(g.bark.x, 324);
    for (const phoneRunButton& b : g.buttons) EXPECT_DOUBLE_EQ(b.rect.w, 100);
    EXPECT_DOUBLE_EQ(g.body.y, 58);
    // The body keeps a gap of 8 below the header, which is 50 high, and another 8 above the
    // footer.
    EXPECT_DOUBLE_EQ(g.body.h, g.footer.y - 50 - 16);
}

TEST(PhoneEncounter, ThePageDrawsCardsAndScrollsThemByKeys) {
    phonetest::rig r;
    encounter(r);
    const phoneRunGeometry& g = r.geo();
    EXPECT_FALSE(g.compact);
    EXPECT_EQ(g.list.h, g.body.h);
    // The cards are for reading and scrolling, so there are no rows to select.
    EXPECT_TRUE(g.rows.empty());
    EXPECT_EQ(r.scene->phoneMCPUIState().Hint,
              "Read the encounter and contract terms by scrolling. Accept or decline the optional contract, then "
              "Engage. Map returns to the route.");
    ASSERT_TRUE(r.tapButton("Accept contract"));
    EXPECT_TRUE(r.scene->PreCombatContractAccepted());
}

// ---- Results ----

TEST(PhoneResults, TextsOfALostRun) {
    phonetest::rig r;
    r.onMap();
    screensTestDoor::finalize(*r.scene, false);
    struct row {
        int64_t peak;
        const char* heat;
    };
    // Peaks 5 and 6 lie on either side of the step from WARM to RISING.
    for (const row& c : {row{0, "HEAT PEAK: 0 / COOL"}, row{5, "HEAT PEAK: 5 / WARM"}, row{6, "HEAT PEAK: 6 / RISING"},
                         row{31, "HEAT PEAK: 31 / REDLINE"}}) {
        r.scene->Run()->HeatPeak = c.peak;
        EXPECT_EQ(D::results(*r.scene).heat, c.heat);
    }
    const phoneResultsPresentation& t = D::results(*r.scene);
    EXPECT_EQ(t.subtitle, "Reached Act 1");
    EXPECT_EQ(t.totalShards, "Total data shards: " + std::to_string(r.save.shards));
    // With all mastery values at zero the run shows neither a mastery line nor a progress line.
    D::mastery(*r.scene, 0, 0, 0, 0);
    EXPECT_TRUE(D::results(*r.scene).mastery.empty());
    EXPECT_TRUE(D::results(*r.scene).progress.empty());
    // The shard total comes from the save, so without a save manager its line stays empty.
    r.scene->SetSaveManager(nullptr);
    EXPECT_TRUE(D::results(*r.scene).totalShards.empty());
}

TEST(PhoneResults, MasteryProgress) {
    phonetest::rig r;
    r.onMap();
    screensTestDoor::finalize(*r.scene, false);
    D::mastery(*r.scene, 3, 4, 850, 120);
    // One ninth is 0.111, which the progress text shows as 11 percent.
    EXPECT_NEAR(D::masteryProgress(*r.scene), 1.0 / 9, 1e-12);
    EXPECT_EQ(D::results(*r.scene).mastery, "LEVEL UP / OVERTURE 3 TO 4");
    EXPECT_EQ(D::results(*r.scene).progress, "11% to next level");
    // At level 10 the progress is full, and with the level unchanged the text names the level
    // without a level-up.
    D::mastery(*r.scene, 10, 10, 6000, 50);
    EXPECT_EQ(D::masteryProgress(*r.scene), 1);
    EXPECT_EQ(D::results(*r.scene).mastery, "OVERTURE / MASTERY 10");
}

TEST(PhoneResults, TheBodyScrollsOverTheWholeContent) {
    phonetest::rig r;
    r.onMap();
    screensTestDoor::finalize(*r.scene, false);
    D::mastery(*r.scene, 3, 4, 850, 120);
    D::ui(*r.scene).invalidate();
    const phoneRunGeometry& g = r.geo();
    // The detail area fills the body, and there is neither a list nor rows.
    EXPECT_EQ(g.detail.h, g.body.h);
    EXPECT_TRUE(g.list.w == 0 && g.rows.empty());
    EXPECT_EQ(r.scene->phoneMCPUIState().Hint,
              "Scroll through the completed run. Choose Rogue menu or Title screen to leave, or continue Ouroboros "
              "when available.");
}

// ---- Build pages ----

TEST(PhoneBuild, CategoriesAndTheirPages) {
    struct row {
        int64_t category;
        const char* title;
        const char* first;
    };
    // Categories -1 and 9 lie outside 0 to 5 and open the first and the last page. A null first
    // title means that it is not checked.
    for (const row& c : {row{-1, "BUILD / TOWERS", nullptr}, row{1, "BUILD / CARDS", "None collected"},
                         row{3, "BUILD / ARIA", nullptr}, row{4, "BUILD / RUN EFFECTS", nullptr},
                         row{9, "BUILD / RUN INFO", "OVERTURE"}}) {
        phonetest::rig r;
        r.onMap();
        // Emptied so that the cards page has to show its placeholder entry.
        r.scene->Run()->Cards.clear();
        // Chosen before the key opens the build pages, so they open directly on this category.
        D::ui(*r.scene).inventoryCategory = c.category;
        r.press(r.k.keyI);
        const phoneRunPage& p = D::page(*r.scene);
        EXPECT_EQ(p.title, c.title);
        ASSERT_FALSE(p.entries.empty());
        if (c.first != nullptr) {
            EXPECT_EQ(p.entries[0].title, c.first) << c.title;
        }
        EXPECT_EQ(p.actions.size(), 1u);
        EXPECT_EQ(p.actions[0].label, "Categories");
        if (c.category == 1) {
            EXPECT_EQ(p.entries[0].body, "Your run's cards will appear here.");
        }
        if (c.category == 3) {
            EXPECT_EQ(p.entries.size(), 4u);
        }
        if (c.category == 4) {
            EXPECT_EQ(p.entries.back().title, "Act modifiers");
        }
        if (c.category == 4) {
            EXPECT_EQ(p.entries.back().body, "Damage: 100%\nRange: 100%\nFire rate: 100%\nARIA cooldowns: 100%");
        }
    }
}

TEST(PhoneBuild, HeroLevels) {
    struct row {
        int64_t xp;
        const char* text;
    };
    // The steps tested are at 100 times the level squared: 400 for level 2 and 40000 for level 20.
    // One XP less than 40000 still gives 19, and 90000 stays at 20.
    for (const row& c : {row{0, "Level 1 / 0 XP"}, row{400, "Level 2 / 400 XP"}, row{39999, "Level 19 / 39999 XP"},
                         row{40000, "Level 20 / 40000 XP"}, row{90000, "Level 20 / 90000 XP"}}) {
        phonetest::rig r;
        r.onMap();
        r.scene->Run()->HeroXP = c.xp;
        D::ui(*r.scene).inventoryCategory = 5;
        r.press(r.k.keyI);
        EXPECT_EQ(D::page(*r.scene).entries.at(0).sections.at(0).body, c.text);
    }
}

TEST(PhoneBuild, TheCategoryListOpensTheSelectedCategory) {
    phonetest::rig r;
    r.onMap();
    r.press(r.k.keyI);
    // The build pages open on a category, so this action is needed to reach the list.
    D::activate(*r.scene, phoneRunActionCategories);  // back to the list
    ASSERT_EQ(D::page(*r.scene).title, "BUILD");
    EXPECT_EQ(D::page(*r.scene).entries[2].body, "Inspect relics for this run.");
    // Entry 2 is the relics entry whose text was checked just above, and Enter opens it.
    D::cursor(*r.scene).selected = 2;
    r.press(r.k.enter);
    EXPECT_EQ(D::page(*r.scene).title, "BUILD / RELICS");
}

TEST(PhoneBuild, AnUnknownMutationIsNotListed) {
    phonetest::rig r;
    r.onMap();
    // The same tower has two mutations, one with the unknown number 99 and one with number 0.
    r.scene->Run()->Mutations = {{r.scene->Run()->Towers.front(), 99}, {r.scene->Run()->Towers.front(), 0}};
    D::ui(*r.scene).inventoryCategory = 4;
    r.press(r.k.keyI);
    const phoneRunPage& p = D::page(*r.scene);
    // Only entries marked as mutations are counted, since the page lists other run effects as
    // well.
    EXPECT_EQ(std::count_if(p.entries.begin(), p.entries.end(), [](const phoneRunEntry& e) { return e.mutation; }), 1);
}

// ---- Rewards ----

TEST(PhoneRewards, CountStatus) {
    EXPECT_EQ(phoneRewardCountStatus(3, false), "Choose one of 3 rewards");
    // The hint to scroll appears for five offers but not for three.
    EXPECT_EQ(phoneRewardCountStatus(5, false), "Choose one of 5 rewards / Scroll for all offers");
    EXPECT_EQ(phoneRewardCountStatus(2, true), "All upgrades acquired / Choose one of 2 rewards");
    EXPECT_EQ(phoneRewardCountStatus(0, false), "Choose one of 0 rewards");
}

TEST(PhoneRewards, OnlyOverlongWordsAreBroken) {
    phonetest::rig r;
    std::string scratch;
    const std::string plain = "short words only";
    // When nothing needs breaking the result is a view of the input itself, so the data pointers
    // are equal and nothing was copied.
    EXPECT_EQ(phoneRewardWrap(plain, 200, 15, scratch).data(), plain.data());
    const std::string id = "relic_of_an_exceedingly_long_identifier";
    // The view may point into scratch, so it must not be used once scratch is passed to another
    // call.
    const std::string_view cut = phoneRewardWrap("x " + id, 80, 15, scratch);
    EXPECT_NE(cut.find('\n'), std::string_view::npos);
    std::string joined(cut);
    // Taking the breaks out again must give back the original text, which shows that no character
    // was lost or added.
    std::erase(joined, '\n');
    EXPECT_EQ(joined, "x " + id);
    // Skips the short word and its space, so that only pieces of the long word are measured.
    size_t start = 2;
    for (size_t nl = cut.find('\n', start); nl != std::string_view::npos; start = nl + 1, nl = cut.find('\n', start))
        EXPECT_LE(ui::MeasureText(cut.substr(start, nl - start), 15).first, 80);
    // A width of 0 leaves the text unbroken.
    EXPECT_EQ(phoneRewardWrap(id, 0, 15, scratch), id);
}

// The amounts count up from 10, while the offers share one label and so one claim button text.
std::vector<RewardChoice> credits(size_t n) {
    std::vector<RewardChoice> out;
    for (size_t i = 0; i < n; ++i) out.push_back({0, 10 + int64_t(i), "", "", "", "", "Credits", "Some credits"});
    return out;
}

TEST(PhoneRewards, GridColumnsAndTheOverview) {
    struct row {
        size_t offers;
        int scale;
        size_t columns;  // 0: the overview
    };
    // Six offers at 100 percent wrap into two lines of three, while four fit in one line. Larger
    // text turns even two offers into the overview.
    for (const row& c : {row{1, 100, 1}, row{3, 100, 3}, row{4, 100, 4}, row{6, 100, 3}, row{1, 150, 1},
                         row{2, 150, 0}, row{6, 125, 0}}) {
        phonetest::rig r;
        r.onReward();
        ui::SetUIScalePercent(c.scale);
        screensTestDoor::rewards(*r.scene) = credits(c.offers);
        D::ui(*r.scene).invalidate();
        const phoneRunGeometry& g = r.geo();
        ASSERT_EQ(g.buttons.size(), 1u);
        EXPECT_EQ(g.buttons[0].label, "CLAIM Credits");
        if (c.columns == 0) {
            EXPECT_EQ(g.rewardOverview.size(), c.offers);
            EXPECT_EQ(g.titleLines, (std::vector<std::string>{"REWARDS / " + std::to_string(c.offers)}));
            EXPECT_TRUE(g.statusText.empty());
            // The overview has no card columns, so the checks below do not apply to it.
            continue;
        }
        EXPECT_TRUE(g.rewardOverview.empty()) << c.offers;
        ASSERT_EQ(g.rows.size(), c.offers);
        size_t cols = 0;
        // Each comparison adds 0 or 1, which counts the cards on the first line.
        for (const phoneRunRect& row : g.rows) cols += row.y == g.rows[0].y;
        EXPECT_EQ(cols, c.columns) << c.offers;
        // A single offer gets a card as tall as the body.
        if (c.offers == 1) {
            EXPECT_EQ(g.rows[0].h, g.body.h);
        }
        EXPECT_EQ(g.statusText, phoneRewardCountStatus(int64_t(c.offers), false));
    }
}

TEST(PhoneRewards, ALongTitleClaimsAsReward) {
    phonetest::rig r;
    r.onReward();
    auto offers = credits(1);
    // A title this long does not fit on the button, which falls back to the general label.
    offers[0].Label = std::string(300, 'W') + " credits";
    screensTestDoor::rewards(*r.scene) = offers;
    D::ui(*r.scene).invalidate();
    EXPECT_EQ(r.geo().buttons.at(0).label, "CLAIM REWARD");
    // With no offers the same general label appears, but the button is disabled.
    screensTestDoor::rewards(*r.scene).clear();
    D::ui(*r.scene).invalidate();
    EXPECT_EQ(r.geo().buttons.at(0).label, "CLAIM REWARD");
    EXPECT_FALSE(r.geo().buttons.at(0).enabled);
    EXPECT_EQ(r.geo().statusText, "Choose one of 0 rewards");
}

TEST(PhoneRewards, SelectingScrollsOnlyToACardWhoseTopIsHidden) {
    phonetest::rig r;
    r.onReward();
    auto offers = credits(6);
    // Long descriptions make the cards tall enough to push the second line of offers out of view.
    for (RewardChoice& o : offers)
        for (int i = 0; i < 80; ++i) o.Desc += " a line of text that wraps";
    screensTestDoor::rewards(*r.scene) = offers;
    D::ui(*r.scene).invalidate();
    // A copy taken at scroll 0, against which the later scroll is worked out.
    const phoneRunGeometry g = r.geo();
    // The scroll checks below mean something only if the second line starts beneath the list.
    ASSERT_GT(g.rows[3].y, g.list.y + g.list.h);
    D::activate(*r.scene, phoneRunActionNext);  // same row: the scroll stays
    EXPECT_EQ(D::cursor(*r.scene).listScroll, 0);
    // Offer 2 is the last of the first line of three, so the next step crosses to the second.
    D::cursor(*r.scene).selected = 2;
    D::activate(*r.scene, phoneRunActionNext);  // the second row starts below the list
    // The card's top is brought to the list's top, or as near as the scroll range allows.
    EXPECT_NEAR(D::cursor(*r.scene).listScroll, std::min(g.rows[3].y - g.list.y, g.listMax), 1e-9);
}

TEST(PhoneRewards, ClaimTakesTheSelectedOffer) {
    phonetest::rig r;
    r.onReward();
    screensTestDoor::rewards(*r.scene) = credits(3);
    D::ui(*r.scene).invalidate();
    const int64_t before = r.scene->Run()->Currency;
    // Tapping a row selects the offer without claiming it. The claim comes from the button.
    r.tap(r.geo().rows[2]);
    EXPECT_EQ(D::cursor(*r.scene).selected, 2);
    ASSERT_TRUE(r.tapButton("CLAIM Credits"));
    EXPECT_GT(r.scene->Run()->Currency, before);
    r.step(30);
    EXPECT_NE(r.scene->State(), StatePostCombatReward);
}

// ---- Tablet results ----

// Which inputs leave for the hub; the others continue the chain (when it is
// offered) or only move the focus, and stay.
TEST(TabletResults, KeyTable) {
    struct row {
        const char* name;
        bool continuation, prev, confirm, quick, enter, back;
        // At most one of the two is set in a row of the table. A row with neither expects the
        // input to stay on the results.
        bool leaves, continues = false;
    };
    for (const row& c : {
             row{"escape", true, false, false, false, false, true, true},
             row{"enter with the frame hidden", true, false, true, false, true, false, true},
             row{"space with continuation", true, false, true, true, false, false, false, true},
             row{"space without continuation", false, false, true, true, false, false, true},
             row{"O with continuation", true, false, false, true, false, false, false, true},
             row{"O without continuation", false, false, false, true, false, false, false},
             row{"enter on a shown CONTINUE", true, true, true, false, true, false, false, true},
             row{"enter on a shown RETURN", false, true, true, false, true, false, true},
             row{"a direction alone", true, true, false, false, false, false, false},
         }) {
        phonetest::rig r;
        // The tablet class is set before the layout is initialised, and both come before the map
        // opens, so the results page is built for a tablet.
        game::InitScreenClass(game::ScreenClassTablet);
        game::InitLayout();
        r.onMap();
        screensTestDoor::finalize(*r.scene, true);
        // Set directly so that a row can offer or withhold the continuation, and the page is then
        // invalidated to take it in.
        D::ouroboros(*r.scene) = c.continuation;
        D::ui(*r.scene).invalidate();
        // The argument order differs from the table's: back comes before quick and enter.
        D::tabletKeys(*r.scene, c.prev, false, c.confirm, c.back, c.quick, c.enter);
        // Leaving shows as a requested scene change, and an empty list means the results stayed.
        EXPECT_EQ(!r.game.scenes.empty(), c.leaves) << c.name;
        // A continue starts the next run on its map.
        EXPECT_EQ(r.scene->State() == StateMap, c.continues) << c.name;
        // Holds for the row with a direction alone, which must show the focus frame and place it
        // on the continuation.
        if (c.prev && !c.leaves && !c.continues) {
            const auto [focus, shown] = D::tabletFocus(*r.scene);
            EXPECT_TRUE(shown) << c.name;
            if (!c.confirm) {
                EXPECT_EQ(focus, phoneRunActionOuroboros) << c.name;
            }
        }
    }
}

}  // namespace
}  // namespace hw::roguescene
