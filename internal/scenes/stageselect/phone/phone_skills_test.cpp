/*
 * Drives the phone skills page through a hub with an in-memory profile and checks what the player
 * would see and own afterwards. The fixture opens the "pulse" tower with 20000 crystals; tests
 * then select nodes, press actions or tap, and read the result from the layout, the page state and
 * the save. Node numbers run through all of them: 0 to 11 are three branches of four tiers, and 12
 * is the single ultimate. The picture fixture adds insets for the rendered scenes and for the
 * check that idle frames neither rebuild nor allocate.
 */
#include <gtest/gtest.h>

#include "fmt/format.h"
#include "internal/data/skills.hpp"
#include "internal/data/towers.hpp"
#include "internal/save/ledger.hpp"
#include "internal/save/manager.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone/phone_rig_test.hpp"
#include "internal/scenes/stageselect/wiring.hpp"

namespace hw::stageselect {
namespace {

using namespace testing;

TEST(PhoneSkillStatsLabel, SpellsOutTheAbbreviationsInOnePass) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The colon is part of each abbreviation, so "DMG 10" stays as it is. The doubled "DMG:DMG:"
    // shows that repeats are replaced too, and empty input gives empty output.
    for (auto c : {Case{"DMG: 10  RNG: 150  RATE: 1.2/s", "Damage: 10  Range: 150  Fire rate: 1.2/s"},
                   {"DPS: 12", "Damage/sec: 12"}, {"DMG:DMG:", "Damage:Damage:"}, {"DMG 10", "DMG 10"}, {"", ""}})
        EXPECT_EQ(phoneSkillStatsLabel(c.in), c.out) << c.in;
}

// The phone skills page of a tower over a real in-memory profile.
class PhoneSkills : public PhoneHubTest {
public:
    void SetUp() override {
        PhoneHubTest::SetUp();
        // A skip in the base SetUp() does not stop this one, so it has to return by itself before
        // touching the hub.
        if (IsSkipped()) return;
        save::Manager::Options o;
        o.Ledgers = save::NewContentLedgerNormalizers();
        manager = std::shared_ptr<save::Manager>(save::Manager::newManagerWithDir("", true, o));
        manager->LoadProfileFixture(save::defaultPlayerData());
        // Enough to pay for the purchases below; the refund test also counts back to exactly this
        // number.
        manager->AddCrystals(20000);
        view = std::make_unique<saveView>(manager);
        // The hub gets a raw pointer, so the fixture keeps the view alive. It is set before
        // OnEnter() so that the hub enters with this profile in place.
        hub->SetSaveManager(view.get());
        hub->OnEnter();
        open("pulse");
    }
    // Opens the panel and runs one tick, so the page has seen the new tower before a test reads
    // it.
    void open(std::string_view tower) {
        hubTestAccess::pages(*hub).skillsTab.open(tower);
        tick();
    }
    phoneSkillsPage& skills() { return hubTestAccess::phoneSkills(*hub); }
    // Dereferences current(), which can be null, so use it only while the page has a layout. Tests
    // call it again after each change instead of holding on to an old result.
    const phoneSkillsLayout& layout() { return *skills().current(hub->pageHub()); }
    const data::SkillDef* skill(std::string_view path, int64_t tier) {
        return data::GetSkillByTowerPathTier(hubTestAccess::pages(*hub).skillsTab.tower(), path, tier);
    }
    // Returns void because the ASSERT macros return from the function they stand in. Callers buy
    // the tiers of a branch from 1 upwards.
    void buy(std::string_view path, int64_t tier) {
        const data::SkillDef* s = skill(path, tier);
        ASSERT_NE(s, nullptr) << path << tier;
        ASSERT_TRUE(view->UnlockSkill(hubTestAccess::pages(*hub).skillsTab.tower(), s->ID)) << s->ID;
    }
    std::shared_ptr<save::Manager> manager;
    std::unique_ptr<saveView> view;
};

// Opened from a tower on the phone, the page selects the tree's first node at
// once, before any update of the page.
TEST_F(PhoneSkills, OpeningSelectsTheFirstNode) {
    auto& panel = hubTestAccess::pages(*hub).skillsTab;
    // SetUp() has already opened the page and ticked, so it is closed and opened again here with
    // no tick before the check.
    panel.close();
    panel.open("pulse");
    EXPECT_EQ(panel.selectedNode(), 0);
}

TEST_F(PhoneSkills, TheBranchRowsBecomeTheTreeNodes) {
    ASSERT_TRUE(hubTestAccess::pages(*hub).skillsTab.isOpen());
    const auto& l = layout();
    EXPECT_EQ(l.titleText, data::GetTower("pulse")->Name + " SKILLS");
    EXPECT_EQ(l.crystalText, "20000 crystals");
    EXPECT_EQ(hubTestAccess::pages(*hub).skillsTab.selectedNode(), 0);
    ASSERT_EQ(l.rows.size(), 4u);
    const auto& tree = hubTestAccess::tree(*hub);
    // Only the open branch has rows on screen. Its four nodes take the position of their rows, and
    // the other nine must have zero width so that they occupy no space.
    for (int n = 0; n < 13; ++n) {
        const auto& node = tree.Nodes[size_t(n)];
        if (n < 4) {
            EXPECT_EQ(node.Y, l.rows[size_t(n)].rect.Y) << n;
            EXPECT_GT(node.W, 0) << n;
        } else {
            EXPECT_EQ(node.W, 0) << n;
        }
    }
    EXPECT_EQ(l.rows[0].metaText, fmt::format("Tier 1  /  {} crystals", skill("damage", 1)->Cost));
    EXPECT_EQ(l.rows[1].metaText, "Tier 2  /  LOCKED");
    EXPECT_EQ(l.actionText, "UNLOCK");
    EXPECT_TRUE(l.actionEnabled);
    // Node 1 is tier 2 of the damage branch, and tier 1 has not been bought, so the action is
    // locked and the detail names the missing skill.
    skills().select(hub->pageHub(), 1);
    EXPECT_EQ(layout().actionText, "LOCKED");
    EXPECT_FALSE(layout().actionEnabled);
    bool named = false;
    for (const auto& t : layout().texts) named |= t.text == "Requires " + skill("damage", 1)->Name + " in this branch.";
    EXPECT_TRUE(named);
}

TEST_F(PhoneSkills, ArrowsWrapWithinBranchesAndAcrossThem) {
    struct Case {
        int from, action, to;
    };
    // Up and down wrap inside a branch (0 to 3 and back), left and right keep the tier (1 to 5).
    // The ultimate has one node, so 9 goes right to 12, and leaving 12 lands on the first tier of
    // the neighbour, 8 or 0.
    for (auto c : {Case{0, ActionNavUp, 3}, {3, ActionNavDown, 0}, {1, ActionNavRight, 5}, {9, ActionNavRight, 12},
                   {12, ActionNavLeft, 8}, {12, ActionNavRight, 0}, {12, ActionNavUp, 12}, {12, ActionNavDown, 12},
                   {0, ActionNavLeft, 12}}) {
        skills().select(hub->pageHub(), c.from);
        press(c.action);
        EXPECT_EQ(hubTestAccess::pages(*hub).skillsTab.selectedNode(), c.to) << c.from << " " << c.action;
        // Four nodes to a branch make the tab number: node 5 is tab 1, 8 is tab 2 and 12 is tab 3.
        EXPECT_EQ(skills().state().branch, c.to / 4);
    }
    skills().select(hub->pageHub(), 12);
    EXPECT_EQ(layout().rows.size(), 1u);  // the ULTIMATE tab shows one row
}

TEST_F(PhoneSkills, ARefundIsArmedFirstAndCancelOnlyDisarms) {
    const data::SkillDef* s = skill("damage", 1);
    // Moves the focus from the rows to the action button, so that the confirm presses below act on
    // it.
    press(ActionTabNext);
    EXPECT_EQ(skills().state().focus, 1);
    press(ActionConfirm);  // UNLOCK
    ASSERT_TRUE(view->IsSkillUnlocked("pulse", s->ID));
    EXPECT_EQ(manager->GetCrystals(), 20000 - s->Cost);
    EXPECT_EQ(layout().actionText, "REFUND");
    EXPECT_EQ(layout().costText, fmt::format("Refund: {} crystals", s->Cost));

    // The first confirm only stores the skill's ID and swaps the detail for the question; nothing
    // is refunded yet.
    press(ActionConfirm);
    EXPECT_EQ(skills().state().refundConfirm, s->ID);
    EXPECT_EQ(layout().actionText, "CONFIRM");
    ASSERT_EQ(layout().texts.size(), 2u);
    EXPECT_EQ(layout().texts[0].text, "REFUND " + s->Name + "?");
    press(ActionCancel);  // disarms, the panel stays
    EXPECT_TRUE(hubTestAccess::pages(*hub).skillsTab.isOpen());
    EXPECT_TRUE(skills().state().refundConfirm.empty());
    EXPECT_TRUE(view->IsSkillUnlocked("pulse", s->ID));

    // Cancelling dropped the armed state, so the refund needs both presses again. It pays back the
    // full cost.
    press(ActionConfirm);
    press(ActionConfirm);
    EXPECT_FALSE(view->IsSkillUnlocked("pulse", s->ID));
    EXPECT_EQ(manager->GetCrystals(), 20000);
    // With nothing armed, the same cancel closes the panel.
    press(ActionCancel);
    EXPECT_FALSE(hubTestAccess::pages(*hub).skillsTab.isOpen());
}

TEST_F(PhoneSkills, TheRefundSummaryTakesTheUltimateOnlyWithTheLastTierFour) {
    for (int t = 1; t <= 4; ++t) buy("damage", t);
    const data::SkillDef* ult = nullptr;
    for (const data::SkillDef* k : data::GetSkillsForTower("pulse"))
        if (k->Path == "ultimate" && k->Tier == 5) ult = k;
    ASSERT_NE(ult, nullptr);
    ASSERT_TRUE(view->UnlockSkill("pulse", ult->ID));
    const data::SkillDef& d4 = *skill("damage", 4);
    // The pair is the number of skills lost, the chosen one included, and the crystals returned.
    // Tier 4 takes the ultimate with it because no other branch has reached tier 4.
    EXPECT_EQ(skills().refundSummary(hub->pageHub(), d4), (std::pair<int64_t, int64_t>{2, d4.Cost + ult->Cost}));
    const data::SkillDef& d2 = *skill("damage", 2);
    // Tiers 2, 3 and 4 and the ultimate make four.
    EXPECT_EQ(skills().refundSummary(hub->pageHub(), d2).first, 4);
    // With utility also at tier 4 the ultimate keeps its support, so the same refund now takes one
    // skill.
    for (int t = 1; t <= 4; ++t) buy("utility", t);
    EXPECT_EQ(skills().refundSummary(hub->pageHub(), d4), (std::pair<int64_t, int64_t>{1, d4.Cost}));
}

TEST_F(PhoneSkills, AnOwnedFiringModeGetsItsButtonAndAThirdFocus) {
    // The first tower with a firing mode, bought up to it.
    const data::SkillDef* mode = nullptr;
    for (const auto& id : data::TowerOrder()) {
        // The null check keeps the first match, although both loops run to the end.
        for (const data::SkillDef* k : data::GetSkillsForTower(id))
            if (k->IsAlternateMode && k->Path != "ultimate" && mode == nullptr) mode = k;
    }
    ASSERT_NE(mode, nullptr);
    manager->UnlockTower(mode->TowerID);
    open(mode->TowerID);
    // Buys the lower tiers as well, since each one requires the one before it.
    for (int64_t t = 1; t <= mode->Tier; ++t) buy(mode->Path, t);
    int node = -1;
    const auto& tree = hubTestAccess::tree(*hub);
    for (int n = 0; n < 13; ++n)
        if (tree.Nodes[size_t(n)].SkillID == mode->ID) node = n;
    ASSERT_GE(node, 0);
    skills().select(hub->pageHub(), node);
    EXPECT_EQ(layout().modeText, "USE");
    EXPECT_GT(layout().mode.W, 0);
    EXPECT_NEAR(layout().mode.W, layout().action.W, 1e-9);
    // With the mode button there are three stops, 0 to 2, and stepping back from the first wraps
    // to the last.
    press(ActionTabPrev);
    EXPECT_EQ(skills().state().focus, 2);
    press(ActionConfirm);
    EXPECT_EQ(view->GetActiveMode(mode->TowerID), mode->ModeID);
    EXPECT_EQ(layout().modeText, "DEFAULT");
    // Without the mode button there are two stops.
    skills().select(hub->pageHub(), node == 0 ? 1 : 0);
    press(ActionTabPrev);
    EXPECT_EQ(skills().state().focus, 1);
}

TEST_F(PhoneSkills, TapsPickTabsRowsAndBack) {
    auto tapCentre = [&](const UIRect& r) { click(r.X + r.W / 2, r.Y + r.H / 2); };
    tapCentre(layout().branches[2]);
    EXPECT_EQ(hubTestAccess::pages(*hub).skillsTab.selectedNode(), 8);
    // The rows are those of the tab just opened, so row 2 is node 8 + 2.
    tapCentre(layout().rows[2].rect);
    EXPECT_EQ(hubTestAccess::pages(*hub).skillsTab.selectedNode(), 10);
    tapCentre(layout().back);
    EXPECT_FALSE(hubTestAccess::pages(*hub).skillsTab.isOpen());
}

// ---- Pictures and idle frames at 1280 by 720 with insets ----

class PhoneSkillsPicture : public phonePictureRig<PhoneSkills> {
public:
    void SetUp() override {
        PhoneSkills::SetUp();
        if (IsSkipped()) return;
        phoneInsets();
        readyPicture();
    }
};

TEST_F(PhoneSkillsPicture, TheBranchListAndDetail) {
    buy("damage", 1);
    skills().select(hub->pageHub(), 1);
    atScales("phone_skills");
}

TEST_F(PhoneSkillsPicture, APendingRefund) {
    buy("damage", 1);
    buy("damage", 2);
    skills().select(hub->pageHub(), 0);
    // Arms the refund directly, without moving the focus to the button first. With two tiers
    // owned, the question covers more than the chosen skill.
    skills().activate(hub->pageHub(), layout());
    ASSERT_FALSE(skills().state().refundConfirm.empty());
    atScales("phone_skills_refund");
}

TEST_F(PhoneSkillsPicture, IdleFramesBuildOnceAndAllocateNothing) {
    buy("damage", 1);
    // A few full frames first, so that work done once is over before counting starts.
    for (int i = 0; i < 4; ++i) {
        tick();
        frame();
    }
    const uint64_t builds = skills().builds();
    // An unchanged buffer address shows that the row list was not replaced, which the build
    // counter alone would not prove.
    const auto* rows = layout().rows.data();
    countIdleFrames([&] { skills().draw(hub->pageHub(), scene.get()); });
    const uint64_t allocations = idle.update + idle.draw;
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(skills().builds(), builds);
    EXPECT_EQ(layout().rows.data(), rows);
    // Scrolling the detail shifts the cached texts instead of building again.
    const double y = layout().texts.front().rect.Y;
    input.x = layout().detail.X + 10, input.y = layout().detail.Y + 10, input.wheel = -1;
    tick();
    EXPECT_EQ(skills().builds(), builds);
    // Less or equal, because text that already fits its column has nowhere to scroll.
    EXPECT_LE(layout().texts.front().rect.Y, y);
}

}  // namespace
}  // namespace hw::stageselect
