/*
 * Drives the phone ROGUE tab by action id and checks what it then shows and stores. The text tests
 * call the formatting functions directly; the others go through the PhoneRogue fixture, which
 * wires a hub to a save manager and a fake run checker. A typical test activates an id, then reads
 * the page's state, asks for its spec again, or looks at the manager and the scene requests for
 * the effect. An empty page name in the state stands for the landing throughout. The picture tests
 * at the end reuse the same fixture and walk through the pages, capturing each one.
 */
#include <gtest/gtest.h>

#include "internal/rogue/meta.hpp"
#include "internal/save/ledger.hpp"
#include "internal/save/manager.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone/phone_rig_test.hpp"
#include "internal/scenes/stageselect/phone/phone_rogue.hpp"
#include "internal/scenes/stageselect/rogue/rogue_draw.hpp"
#include "internal/scenes/stageselect/wiring.hpp"

namespace hw::stageselect {
namespace {

using namespace testing;

// An unknown id records a failure without ending the test, and the first upgrade is returned so
// that the caller still holds a valid reference. AllUpgrades must therefore not be empty.
const rogue::RogueUpgrade& upgrade(std::string_view id) {
    for (const auto& u : rogue::AllUpgrades())
        if (u.ID == id) return u;
    ADD_FAILURE() << id;
    return rogue::AllUpgrades().front();
}

TEST(PhoneRogueTexts, BenefitsAndShardAmounts) {
    struct Case {
        const char* id;
        int64_t level;
        const char* value;
    };
    // Only the first entry names Case, and the list's element type is deduced from it. The
    // aria_tuning levels compound rather than add up: 0.9 * 0.9 = 0.81 gives -19%, and 0.9 cubed =
    // 0.729 gives -27.1%, where adding would give 20 and 30. Levels 9 and -4 check that a level
    // far outside the usual range still yields a sensible text.
    for (auto c : {Case{"wider_draft", 0, "3 choices"}, {"wider_draft", 9, "5 choices"}, {"aria_tuning", 0, "-0% time"},
                   {"aria_tuning", 1, "-10% time"}, {"aria_tuning", 2, "-19% time"}, {"aria_tuning", 3, "-27.1% time"},
                   {"second_wind", 0, "Not owned"}, {"second_wind", 1, "Unlocked"}, {"shop_discount", 2, "20% off"},
                   {"ground_fire_training", -4, "30% damage"}}) {
        EXPECT_EQ(phoneRogueUpgradeBenefit(upgrade(c.id), c.level).second, c.value) << c.id << " " << c.level;
    }
    EXPECT_EQ(phoneRogueUpgradeBenefit(upgrade("wider_draft"), 0).first, "Choose from more upgrades in each draft.");
    // 999 and 1000 sit on either side of the first separator; 1500000 needs two.
    for (auto [n, want] : {std::pair<int64_t, const char*>{0, "0"}, {999, "999"}, {1000, "1,000"}, {35000, "35,000"},
                           {1500000, "1,500,000"}})
        EXPECT_EQ(phoneRogueShardAmount(n), want);
}

TEST(PhoneRogueTexts, TheActiveRunRowNamesTheSavedRun) {
    EXPECT_EQ(phoneRogueActiveRunBody(std::nullopt), "Your current run is ready to continue.");
    save::RogueSaveData run;
    run.Archetype = 9;  // outside the five: the first archetype's name
    // Act is stored from zero and shown from one, so 1 reads as "Act 2". The ascension level,
    // lives and credits are shown as stored.
    run.Act = 1, run.AscensionLevel = 3, run.Lives = 12, run.MaxLives = 20, run.Currency = 450;
    EXPECT_EQ(phoneRogueActiveRunBody(run),
              std::string(roguedraw::archetypeName(0)) + "  /  Act 2  /  Ascension 3\nLives: 12 / 20   Credits: 450");
}

// Abandoning clears the active flag as well as counting, so a "new" sent after an abandoned run
// finds no run and needs no confirmation.
struct phoneRogueTestRunChecker final : RogueRunChecker {
    bool active = false;
    int abandons = 0;
    void AbandonRun() override { ++abandons, active = false; }
    bool HasActiveRun() override { return active; }
};

// The phone ROGUE tab over a real in-memory profile.
class PhoneRogue : public PhoneHubTest {
public:
    void SetUp() override {
        PhoneHubTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before the rest of the set-up goes on.
        if (IsSkipped()) return;
        save::Manager::Options o;
        o.Ledgers = save::NewContentLedgerNormalizers();
        manager = std::shared_ptr<save::Manager>(save::Manager::newManagerWithDir("", true, o));
        manager->LoadProfileFixture(save::defaultPlayerData());
        view = std::make_unique<saveView>(manager);
        // The hub gets plain pointers to the view and the run checker; the fixture owns both.
        hub->SetSaveManager(view.get());
        hub->SetRogueRunChecker(&runs);
        hub->OnEnter();
        // The tab and the grid flag are set directly instead of navigating there, and one tick
        // then runs the hub in that state before a test looks at it.
        hubTestAccess::tab(*hub) = TabRogue;
        hubTestAccess::playGrid(*hub) = false;
        tick();
    }
    // Returns null when the page has no such row. The pointer leads into the spec's own rows, so
    // look the row up again after an action that can rebuild the page, as the purchase test does.
    const phonePageRow* rowWithID(std::string_view id) {
        for (const auto& r : hub->phone().rogue().spec(hub->pageHub()).Rows)
            if (r.ID == id) return &r;
        return nullptr;
    }
    std::shared_ptr<save::Manager> manager;
    std::unique_ptr<saveView> view;
    phoneRogueTestRunChecker runs;
};

TEST_F(PhoneRogue, ALandingWithGatedPagesAndBackLeavesOnlyFromIt) {
    const auto& s = hub->phone().rogue().spec(hub->pageHub());
    EXPECT_EQ(s.Title, "ROGUE");
    EXPECT_FALSE(s.Focused);
    const auto* cross = rowWithID("open:crossover");
    ASSERT_NE(cross, nullptr);
    EXPECT_FALSE(cross->Enabled);
    EXPECT_EQ(cross->Meta, "Unlock Archetype Crossover in Upgrades.");
    // The row is disabled, and activating its id directly must not get round that: the page name
    // stays empty, so the landing is still shown.
    hub->phone().rogue().activate(hub->pageHub(), "open:crossover");
    EXPECT_TRUE(hub->phone().rogue().state().page.empty());
    hub->phone().rogue().activate(hub->pageHub(), "open:nowhere");  // an unknown page shows the title and back only
    EXPECT_EQ(hub->phone().rogue().spec(hub->pageHub()).Title, "ROGUE");
    EXPECT_TRUE(hub->phone().rogue().spec(hub->pageHub()).Rows.empty());
    // Even a page without rows counts as open, so "back" closes it and stays on the ROGUE tab
    // instead of leaving for the hub's grid.
    EXPECT_TRUE(hub->phone().focusedPageOpen());
    hub->phone().rogue().activate(hub->pageHub(), "back");
    EXPECT_TRUE(hub->phone().rogue().state().page.empty());
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabRogue);
    hub->phone().rogue().activate(hub->pageHub(), "back");  // from the landing: the hub's own back step
    tick(15);
    EXPECT_TRUE(hubTestAccess::playGrid(*hub));
}

// A focused page takes the tick before the roguelike overlays: a cancel goes
// to the page, and an overlay left open under it does not see it.
TEST_F(PhoneRogue, AFocusedPageTakesTheTickBeforeTheRoguelikeOverlays) {
    hub->phone().rogue().activate(hub->pageHub(), "open:upgrades");
    ASSERT_TRUE(hub->phone().focusedPageOpen());
    // The flag is set by hand to leave an overlay open under the page. Had the overlay seen the
    // cancel, the flag would be false afterwards; instead the single press closes the page.
    hubTestAccess::rogue(*hub).historyOpen = true;
    press(ActionCancel);
    EXPECT_TRUE(hubTestAccess::rogue(*hub).historyOpen);
    EXPECT_TRUE(hub->phone().rogue().state().page.empty()) << "the page's own back";
}

TEST_F(PhoneRogue, APurchaseShowsOnTheNextFrameAndTheGridGuardsItsCategory) {
    // 200 shards pay for the first level at 90 and leave 110, which is less than the second level
    // costs. One purchase thus shows both the enabled and the disabled tile.
    manager->AddRogueDataShards(200);
    hub->phone().rogue().activate(hub->pageHub(), "open:upgrades");
    hub->phone().rogue().activate(hub->pageHub(), "upgrade_category:2");
    ASSERT_EQ(hub->phone().rogue().state().category, 2);
    const auto* tile = rowWithID("buy:precision_optics");
    ASSERT_NE(tile, nullptr);
    // The row gives the present effect and, after the arrow, the effect of the next level.
    EXPECT_EQ(tile->Meta, "Lv 0/3 \u00b7 +0% range \u2192 +5% range");
    EXPECT_EQ(tile->Action, "BUY 90 SHARDS");
    EXPECT_TRUE(tile->Enabled);
    hub->phone().rogue().activate(hub->pageHub(), "buy:wider_draft");  // not in COMBAT: refused
    EXPECT_EQ(manager->GetRogueUpgradeLevel("wider_draft"), 0);
    hub->phone().rogue().activate(hub->pageHub(), "buy:precision_optics");
    EXPECT_EQ(manager->GetRogueUpgradeLevel("precision_optics"), 1);
    EXPECT_EQ(manager->GetRogueDataShards(), 110);
    // The row is looked up again because the purchase changed its level, price and enabled state.
    tile = rowWithID("buy:precision_optics");
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->Meta.starts_with("Lv 1/3 \u00b7 +5% range"));
    EXPECT_EQ(hub->phone().rogue().spec(hub->pageHub()).Subtitle, "DATA SHARDS: 110");
    // Too dear now: disabled with the shortfall on a second line.
    EXPECT_FALSE(tile->Enabled);
    EXPECT_NE(tile->Meta.find("\nNeed "), std::string::npos);
    // On its own page the upgrade of another category is accepted.
    hub->phone().rogue().activate(hub->pageHub(), "open:upgrade/wider_draft");
    // An upgrade's own page offers the purchase among its Actions, not its Rows, so rowWithID
    // would not find it there.
    ASSERT_EQ(hub->phone().rogue().spec(hub->pageHub()).Actions.size(), 1u);
    EXPECT_EQ(hub->phone().rogue().spec(hub->pageHub()).Actions[0].ID, "buy:wider_draft");
    hub->phone().rogue().activate(hub->pageHub(), "buy:wider_draft");
    EXPECT_EQ(manager->GetRogueUpgradeLevel("wider_draft"), 1);
}

// A run checker that also gives the scene's line on the run.
struct summarisingRunChecker final : RogueRunChecker, rogueRunSummarySource {
    std::string line;
    void AbandonRun() override {}
    bool HasActiveRun() override { return true; }
    std::string ActiveRunSummary() override { return line; }
};

// The landing's ACTIVE RUN row takes the scene's summary when it gives one,
// the saved run's lives and credits under it; else the saved run's line.
TEST_F(PhoneRogue, TheActiveRunRowTakesTheScenesSummary) {
    save::RogueSaveData run;
    run.Act = 1, run.AscensionLevel = 2, run.Lives = 12, run.MaxLives = 20, run.Currency = 450;
    manager->SaveActiveRogueRun(run);
    summarisingRunChecker checker;
    hub->SetRogueRunChecker(&checker);
    auto activeRow = [&]() -> std::string {
        for (const auto& r : hub->phone().rogue().spec(hub->pageHub()).Rows)
            if (r.Title == "ACTIVE RUN") return r.Body;
        return "<none>";
    };
    checker.line = "OVERTURE / Act 2 / MAP";
    EXPECT_EQ(activeRow(), "OVERTURE / Act 2 / MAP\nLives: 12 / 20   Credits: 450");
    checker.line.clear();
    manager->SaveActiveRogueRun(run);  // the scene's save: the page is built afresh
    EXPECT_EQ(activeRow(), phoneRogueActiveRunBody(run));
    // The checker is local to this test while the hub lives on, so the fixture's own checker is
    // put back before the local one is destroyed.
    hub->SetRogueRunChecker(&runs);
}

TEST_F(PhoneRogue, ANewRunWithOneActiveAsksFirst) {
    runs.active = true;
    hub->phone().rogue().activate(hub->pageHub(), "new");
    EXPECT_EQ(hub->phone().rogue().state().page, "confirm");
    EXPECT_EQ(hub->phone().rogue().spec(hub->pageHub()).Title, "START A NEW RUN?");
    // Asking must not change the scene yet; the request may come only from "confirm_start".
    EXPECT_TRUE(setter.requests.empty());
    hub->phone().rogue().activate(hub->pageHub(), "back");  // CANCEL
    EXPECT_TRUE(hub->phone().rogue().state().page.empty());
    EXPECT_EQ(runs.abandons, 0);
    hub->phone().rogue().activate(hub->pageHub(), "confirm_start");  // not on the confirm page: nothing
    EXPECT_TRUE(setter.requests.empty());
    hub->phone().rogue().activate(hub->pageHub(), "new");
    hub->phone().rogue().activate(hub->pageHub(), "confirm_start");
    EXPECT_EQ(runs.abandons, 1);
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneRogue}));
    EXPECT_TRUE(hub->phone().rogue().state().page.empty());
    // The stack of earlier pages has to be emptied too, or a later "back" could lead into pages
    // from before the run.
    EXPECT_TRUE(hub->phone().rogue().state().stack.empty());
    // Without a run "new" starts at once.
    setter.requests.clear();
    // The fake's active flag was cleared by the abandon above, so this goes past the confirm page
    // to a single scene request.
    hub->phone().rogue().activate(hub->pageHub(), "new");
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneRogue}));
}

TEST_F(PhoneRogue, CategoryIdsOutsideTheRangeAreIgnored) {
    hub->phone().rogue().activate(hub->pageHub(), "open:upgrades");
    // 6 and -1 are numbers outside the range, "2x" has a valid number with a tail, and the last
    // has no number. Reading only the leading digits of "2x" would select category 2, so the check
    // for 0 below catches that.
    for (auto bad : {"upgrade_category:6", "upgrade_category:-1", "upgrade_category:2x", "upgrade_category:"})
        hub->phone().rogue().activate(hub->pageHub(), bad);
    EXPECT_EQ(hub->phone().rogue().state().category, 0);
    hub->phone().rogue().activate(hub->pageHub(), "open:upgrade_categories");
    // Choosing the category that is already selected must still close the chooser, even though the
    // state's category does not change.
    hub->phone().rogue().activate(hub->pageHub(), "upgrade_category:0");  // the same one: back to the grid
    EXPECT_EQ(hub->phone().rogue().state().page, "upgrades");
}

// ---- Pictures ----

class PhoneRoguePicture : public phonePictureRig<PhoneRogue> {
public:
    void SetUp() override {
        PhoneRogue::SetUp();
        if (IsSkipped()) return;
        phoneInsets();
        // An amount above 999, so that its thousands separator can show in the pictures.
        manager->AddRogueDataShards(1250);
        readyPicture();
    }
};

TEST_F(PhoneRoguePicture, TheLandingAndItsPages) {
    // With a run active, "new" further down opens the confirm page instead of requesting the
    // scene.
    runs.active = true;
    atScales("phone_rogue_landing");
    hub->phone().rogue().activate(hub->pageHub(), "open:upgrades");
    atScales("phone_rogue_upgrades");
    hub->phone().rogue().activate(hub->pageHub(), "open:upgrade/wider_draft");
    atScales("phone_rogue_upgrade");
    // Two steps back, from the upgrade to the grid and from there to the landing, where "new" is
    // then activated.
    hub->phone().rogue().activate(hub->pageHub(), "back");
    hub->phone().rogue().activate(hub->pageHub(), "back");
    hub->phone().rogue().activate(hub->pageHub(), "new");
    atScales("phone_rogue_confirm");
}

}  // namespace
}  // namespace hw::stageselect
