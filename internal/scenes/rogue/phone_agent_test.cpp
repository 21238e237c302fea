/*
 * Opens each run page of the phone UI through a test rig and compares the JSON the scene reports
 * with the page and geometry it holds internally. Every case supplies a callback that brings a
 * fresh rig to one page, then checkPage parses MCPUIState and walks its items in a fixed order:
 * Back, Build, footer buttons, ARIA's message button, rows. The callbacks reach into scene state
 * directly, so they finish their writes and invalidate the UI before the page is read. A second
 * test follows the fade flag and the placeholder of an empty page.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "internal/scenes/rogue/phone_rig_test.hpp"

namespace hw::roguescene {
namespace {

using D = phoneTestDoor;
using json = nlohmann::ordered_json;

// Expected wherever a case names no hint of its own, which covers rest and the act card as well as
// the lists.
const std::string listHint =
    "Tap a visible entry to inspect; use its named action to commit. Drag the list or detail to scroll.";

// One phone page as the agent reads it: the footer's labels and kinds, what
// the rows are reported as, the hint.
struct pageCase {
    const char* name;
    // Brings the rig to the page; checkPage reads the scene straight after it returns.
    std::function<void(phonetest::rig&)> open;
    // Order counts, and ARIA's message button comes last when the page shows one.
    std::vector<std::string> footer;  // "label:kind"
    std::string rows;                 // "inspect", "node", "reward" or "" for none
    std::string hint = listHint;
};

// The page's JSON against the geometry that drawing and taps use.
void checkPage(phonetest::rig& r, const pageCase& c) {
    // ASSERT failures return from this function only, so the loop over cases goes on; the trace
    // tells which page failed.
    SCOPED_TRACE(c.name);
    Scene& s = *r.scene;
    const json j = json::parse(s.MCPUIState().JSON());
    const phoneRunPage& p = D::page(s);
    const phoneRunGeometry& g = D::geometry(s);
    const double W = game::CurrentLayoutMetrics().ScreenWidth, H = game::CurrentLayoutMetrics().ScreenHeight;

    // ordered_json keeps the written key order, so this compares both the set of keys and their
    // sequence. An extra key such as "transitioning" fails it, which is why a case that starts a
    // fade must tick until it ends.
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    std::vector<std::string> want = {"scene", "view"};
    if (!p.entries.empty()) want.push_back("focus");
    want.insert(want.end(), {"items", "hint"});
    EXPECT_EQ(keys, want);
    EXPECT_EQ(j["scene"], "rogue");
    EXPECT_EQ(j["view"], p.title);
    if (!p.entries.empty()) {
        EXPECT_EQ(j["focus"], p.entries[size_t(D::cursor(s).selected)].title);
    }
    EXPECT_EQ(j["hint"], c.hint);

    const json& items = j["items"];
    // Items carry fractions of the screen, while the geometry is in screen units; multiplying by W
    // and H brings them back. An x of 0.5 on a width of 800 must equal a rect.x of 400.
    auto sameRect = [&](const json& it, const phoneRunRect& rect) {
        EXPECT_DOUBLE_EQ(it["x"].get<double>() * W, rect.x) << it.dump();
        EXPECT_DOUBLE_EQ(it["y"].get<double>() * H, rect.y) << it.dump();
        EXPECT_DOUBLE_EQ(it["w"].get<double>() * W, rect.w) << it.dump();
        EXPECT_DOUBLE_EQ(it["h"].get<double>() * H, rect.h) << it.dump();
    };
    // One running index through the items. Each block checks that an item exists, then moves past
    // it, so i ends up at the first row.
    size_t i = 0;
    ASSERT_GT(items.size(), 0u);
    EXPECT_EQ(items[0]["label"], "Back");
    EXPECT_EQ(items[0]["kind"], "button");
    sameRect(items[i++], g.back);
    // Build is reported only while a run exists and is not yet complete, so the archetype and
    // results pages go from Back straight to the footer.
    if (s.Run() != nullptr && s.State() != StateRunComplete) {
        ASSERT_GT(items.size(), i);
        EXPECT_EQ(items[i]["label"], "Build");
        sameRect(items[i++], g.build);
    }
    std::vector<std::string> footer;
    for (size_t b = 0; b < g.buttons.size(); ++b, ++i) {
        ASSERT_GT(items.size(), i);
        footer.push_back(items[i]["label"].get<std::string>() + ":" + items[i]["kind"].get<std::string>());
        sameRect(items[i], g.buttons[b].rect);
    }
    // A rect without width or height means no message button. When present, it joins the footer
    // list, as "Read ARIA message:button" does after Engage.
    if (g.bark.w > 0 && g.bark.h > 0) {
        ASSERT_GT(items.size(), i);
        footer.push_back(items[i]["label"].get<std::string>() + ":" + items[i]["kind"].get<std::string>());
        sameRect(items[i++], g.bark);
    }
    EXPECT_EQ(footer, c.footer);

    size_t focused = 0;
    // Cannot wrap below zero: i was moved past an item only after that item was asserted to exist.
    const size_t rows = items.size() - i;
    for (; i < items.size(); ++i) {
        const json& it = items[i];
        EXPECT_EQ(it["kind"], c.rows) << it.dump();
        EXPECT_GT(it["w"].get<double>(), 0);
        EXPECT_GT(it["h"].get<double>(), 0);
        // Rows and nodes are cut to the list; the reward tiles sit above it.
        if (c.rows != "reward") {
            // The 1e-9 absorbs rounding from turning positions into fractions and back.
            EXPECT_GE(it["y"].get<double>() * H, g.list.y - 1e-9) << it.dump();
            EXPECT_LE((it["y"].get<double>() + it["h"].get<double>()) * H, g.list.y + g.list.h + 1e-9) << it.dump();
        }
        // Unfocused rows leave the key out, so its presence alone is enough to count.
        if (it.contains("focused")) {
            EXPECT_EQ(it["focused"], true);  // never written as false
            ++focused;
        }
    }
    if (c.rows.empty()) {
        EXPECT_EQ(rows, 0u);
    }
    if (c.rows == "inspect" || c.rows == "reward") {
        EXPECT_GT(rows, 0u);
        EXPECT_EQ(focused, 1u);
    }
    // Nodes may all be unfocused: a selection of -1 expects none, any index from 0 up expects
    // exactly one.
    if (c.rows == "node") {
        EXPECT_EQ(focused, D::mapSelected(s) >= 0 ? 1u : 0u);
    }
}

// Every run page's get_ui record, field by field.
TEST(PhoneAgent, EveryPageReportsItsControlsRowsAndHint) {
    // Most pages open with ARIA's line, whose button follows the footer's.
    auto quiet = [](phonetest::rig& r) {
        // The text is cleared behind the scene's back, so the UI has to be told that its page is
        // out of date.
        D::dialogue(*r.scene).clear();
        D::ui(*r.scene).invalidate();
    };
    const std::vector<pageCase> cases = {
        {"archetypes", [](phonetest::rig& r) { r.scene->OnEnter(); }, {"Start / Asc 0:button"}, "inspect"},
        {"starter",
         [&](phonetest::rig& r) {
             r.scene->OnEnter();
             // Starting a run brings up briefings; they are dismissed first because a visible
             // briefing takes the place of the draft page.
             r.scene->startRun(rogue::ArchetypeID::OVERTURE);
             while (r.scene->BriefingVisible()) r.press(r.k.enter);
             quiet(r);
         },
         {"Reroll (0):disabled", "Choose:button"},
         "inspect"},
        {"map",
         [&](phonetest::rig& r) {
             r.onMap();
             r.tick(200);
             quiet(r);
             // With -1 the page finds no node, which disables Details and Enter while Current
             // stays enabled.
             D::mapSelected(*r.scene) = -1;
         },
         {"Current:button", "Details:disabled", "Enter:disabled"},
         "node",
         "Drag the full map to explore routes. Tap a node to select it, Details to read its encounter, and Enter to "
         "commit."},
        {"map, a node selected",
         [&](phonetest::rig& r) {
             r.onMap();
             r.tick(200);
             quiet(r);
             D::mapSelected(*r.scene) = r.scene->ReachableNodes().front();
             D::ui(*r.scene).invalidate();
         },
         {"Current:button", "Details:button", "Enter:button"},
         "node",
         "Drag the full map to explore routes. Tap a node to select it, Details to read its encounter, and Enter to "
         "commit."},
        {"encounter",
         [&](phonetest::rig& r) {
             r.onMap();
             for (int64_t n : r.scene->ReachableNodes())
                 if (r.scene->Run()->Map->Find(n)->Type == rogue::NodeType::COMBAT) {
                     // A contract would add an Accept contract button ahead of Engage, so it is
                     // removed to keep the footer the same for whatever map was generated.
                     r.scene->Run()->Map->Find(n)->Contracts.clear();
                     D::enterNode(*r.scene, n);
                     break;
                 }
             // Lets the fade started by enterNode run out; ARIA's message is kept here on purpose,
             // as the footer expects its button.
             r.tick(30);
         },
         {"Engage:button", "Read ARIA message:button"},
         "",
         "Read the encounter and contract terms by scrolling. Accept or decline the optional contract, then Engage. "
         "Map returns to the route."},
        {"market",
         [&](phonetest::rig& r) {
             r.onMap();
             screensTestDoor::openShop(*r.scene);
             quiet(r);
         },
         {"Reroll / 1 free:button", "Leave:button", "Buy / 80 cr:disabled"},
         "inspect"},
        {"rest",
         [&](phonetest::rig& r) {
             r.onMap();
             // No tick follows, so the recovery is not complete and Continue is expected to be
             // disabled.
             screensTestDoor::openRest(*r.scene);
             quiet(r);
         },
         {"Continue:disabled"},
         ""},
        {"act card",
         [&](phonetest::rig& r) {
             r.onMap();
             screensTestDoor::openActCard(*r.scene, 0);
             quiet(r);
         },
         {"Continue:disabled"},
         ""},
        {"rewards as cards",
         [&](phonetest::rig& r) {
             r.onReward();
             // The page lists Previous, Next and Claim as actions, but the footer laid out for
             // rewards is expected to hold one button that names the reward.
             quiet(r);
         },
         {"CLAIM Low Cut:button"},
         "inspect",
         "All offered rewards are on this screen. Tap a card or its overview to select it, then Claim to take it. "
         "Drag vertically to read long effects."},
        {"rewards as tiles",
         [&](phonetest::rig& r) {
             // Set before the page opens: at 125 percent the same offers are reported as "reward"
             // tiles instead of "inspect" rows.
             ui::SetUIScalePercent(125);
             r.onReward();
             quiet(r);
         },
         {"CLAIM Low Cut:button"},
         "reward",
         "All offered rewards are on this screen. Tap a card or its overview to select it, then Claim to take it. "
         "Drag vertically to read long effects."},
        {"results",
         [&](phonetest::rig& r) {
             r.onMap();
             screensTestDoor::finalize(*r.scene, false);
             quiet(r);
         },
         {"Rogue menu:button", "Title screen:button"},
         "",
         "Scroll through the completed run. Choose Rogue menu or Title screen to leave, or continue Ouroboros when "
         "available."},
        {"results with the continue offer",
         [&](phonetest::rig& r) {
             r.onMap();
             // Act 4 is what the results page reads as a cleared run.
             r.scene->Run()->Act = 4;
             screensTestDoor::finalize(*r.scene, true);
             // Set after finalize, so the offer shows whatever finalize decided about it.
             D::ouroboros(*r.scene) = true;
             D::ui(*r.scene).invalidate();
             quiet(r);
         },
         {"Rogue menu:button", "Title screen:button", "Continue / +1 Asc:button"},
         "",
         "Scroll through the completed run. Choose Rogue menu or Title screen to leave, or continue Ouroboros when "
         "available."},
    };
    for (const pageCase& c : cases) {
        // A new rig for each case, so no page inherits the run or selection of the one before.
        phonetest::rig r;
        c.open(r);
        checkPage(r, c);
    }
}

// A screen fade is reported; an event page with nothing to show focuses
// its placeholder.
TEST(PhoneAgent, AFadeIsReportedAndAnEmptyEventFocusesItsPlaceholder) {
    phonetest::rig r;
    r.onMap();
    D::dialogue(*r.scene).clear();
    const int64_t rest = r.scene->ReachableNodes().front();
    // The type is overwritten before entering, so the test reaches a rest page whatever the map
    // generated there.
    r.scene->Run()->Map->Find(rest)->Type = rogue::NodeType::REST;
    D::enterNode(*r.scene, rest);
    json j = json::parse(r.scene->MCPUIState().JSON());
    EXPECT_EQ(j["transitioning"], true);
    r.tick(30);
    j = json::parse(r.scene->MCPUIState().JSON());
    EXPECT_FALSE(j.contains("transitioning"));
    EXPECT_EQ(r.scene->State(), StateRest);
    // Forcing the state without an event leaves the page with no entries, and the builder then
    // adds its placeholder, whose title becomes the focus.
    D::setState(*r.scene, StateEvent);  // no event and no outcome
    D::ui(*r.scene).invalidate();
    j = json::parse(r.scene->MCPUIState().JSON());
    EXPECT_EQ(j["view"], "EVENT");
    EXPECT_EQ(j["focus"], "Nothing available");
}

}  // namespace
}  // namespace hw::roguescene
