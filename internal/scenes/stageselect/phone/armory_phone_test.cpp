/*
 * Runs the compact layout's tower preview and hero detail inside a whole phone hub, over a real
 * profile kept in memory. Taps, keys and ticks go in, and the tests read back whether an overlay
 * is open, what is selected and what the profile holds. Button places are asked of the overlay
 * code itself, so the tests follow a change of layout. The tutorial tests draw a frame before
 * reading the spotlight, and the last fixture compares drawn pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "internal/save/ledger.hpp"
#include "internal/save/manager.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/scenes/stageselect/phone/phone_overlay.hpp"
#include "internal/scenes/stageselect/phone/phone_rig_test.hpp"
#include "internal/scenes/stageselect/wiring.hpp"

namespace hw::stageselect {
namespace {

using namespace testing;

// A clock that stands still, so the tower demo looks the same on each run.
int64_t armoryPhoneClock() { return 1234567; }

// The TOWERS and HEROES pages on the phone over a real in-memory profile.
class PhoneArmory : public PhoneHubTest {
public:
    void SetUp() override {
        PhoneHubTest::SetUp();
        // A skip in the base SetUp only returns from that function. Without this check the code
        // below would go on with a rig that was never made ready.
        if (IsSkipped()) return;
        save::Manager::Options o;
        o.Ledgers = save::NewContentLedgerNormalizers();
        // The empty directory name goes with a profile that is filled from a fixture on the next
        // line, so each test starts from the default player data.
        profile = std::shared_ptr<save::Manager>(save::Manager::newManagerWithDir("", true, o));
        profile->LoadProfileFixture(save::defaultPlayerData());
        view = std::make_unique<saveView>(profile);
        hub->SetSaveManager(view.get());
        hubTestAccess::towers(*hub).demoClock = &armoryPhoneClock;
        // Off the screen, so no control is drawn or treated as hovered.
        input.x = input.y = -100;
    }
    // Card 0 is TOWERS and any other value leads to HEROES; the tests use 2, its place on the
    // armory grid.
    void openArmoryCard(int card) {
        hub->OnEnter();
        hub->activateSubTabInternal(card == 0 ? TabTowers : TabHeroes, -1, card == 0 ? "TOWERS" : "HEROES", true);
        // Clearing the grid flag puts the hub on the list page itself, where the cards that open
        // the overlays are.
        hubTestAccess::armoryGrid(*hub) = false;
        tick(2);
    }
    phoneArmoryOverlays& armory() { return hubTestAccess::armory(*hub); }
    void tapAt(double x, double y) { click(x, y); }
    void tapCentre(const UIRect& r) { click(r.X + r.W / 2, r.Y + r.H / 2); }
    std::shared_ptr<save::Manager> profile;
    std::unique_ptr<saveView> view;
};

// On the phone the tower skills tutorial opens Pulse's preview and points at
// its SKILLS button; with the preview shut it shows nothing.
TEST_F(PhoneArmory, TheTowerSkillsTutorialPointsAtThePreviewsSkillsButton) {
    profile->SetUpgradeTutorialSeen("tower_skills");
    hub->OnEnter();
    // Entering the hub is enough here: it goes to TOWERS and opens the preview without a tap.
    ASSERT_EQ(hubTestAccess::ActiveTab(*hub), TabTowers);
    ASSERT_TRUE(armory().towerOpen());
    tick(2);
    // Drawing is what brings the spotlight up to date, so a picture is taken before it is read,
    // and again after the preview is shut.
    ASSERT_FALSE(picturePixels(1280, 720).empty());
    const auto& sp = hubTestAccess::spotlight(*hub);
    ASSERT_TRUE(sp.Active);
    ASSERT_EQ(sp.Rects.size(), 1u);
    const UIRect sk = armory().towerSkillsButton(hub->pageHub());
    EXPECT_DOUBLE_EQ(sp.Rects[0].X, sk.X);
    EXPECT_DOUBLE_EQ(sp.Rects[0].Y, sk.Y);
    // Shuts the preview without input, so the only change for the next picture is the missing
    // overlay.
    armory().reset();
    ASSERT_FALSE(picturePixels(1280, 720).empty());
    EXPECT_FALSE(hubTestAccess::spotlight(*hub).Active);
}

// Once the skills page is open the tutorial's second step frames the page's
// action button, the target node selected there, not the tree node.
TEST_F(PhoneArmory, TheSkillTutorialsSecondStepFramesThePagesActionButton) {
    profile->SetUpgradeTutorialSeen("tower_skills");
    hub->OnEnter();
    ASSERT_TRUE(armory().towerOpen());
    tapCentre(armory().towerSkillsButton(hub->pageHub()));
    tick(2);
    ASSERT_TRUE(hubTestAccess::pages(*hub).skillsTab.isOpen());
    ASSERT_FALSE(picturePixels(1280, 720).empty());
    const auto& sp = hubTestAccess::spotlight(*hub);
    ASSERT_TRUE(sp.Active);
    ASSERT_EQ(sp.Rects.size(), 1u);
    const auto* l = hubTestAccess::phoneSkills(*hub).current(hub->pageHub());
    // The layout may be null while no skills page is shown, so this has to stop the test before
    // the pointer is read.
    ASSERT_NE(l, nullptr);
    EXPECT_DOUBLE_EQ(sp.Rects[0].X, l->action.X);
    EXPECT_DOUBLE_EQ(sp.Rects[0].Y, l->action.Y);
    EXPECT_DOUBLE_EQ(sp.Rects[0].W, l->action.W);
}

// The phone tower preview carries the EVOLUTIONS control beside its SKILLS
// button, the same size; a tap on it opens the evolution view on that tower.
TEST_F(PhoneArmory, TheTowerPreviewCarriesTheEvolutionsControl) {
    openArmoryCard(0);
    EXPECT_FALSE(hubTestAccess::evolutionEntryOf(*hub).shown) << "no preview open, no control";
    armory().openTower();
    tick();
    // A copy, since the tap further down changes the hub's state and the tower is compared after
    // it.
    const auto e = hubTestAccess::evolutionEntryOf(*hub);
    ASSERT_TRUE(e.shown);
    const UIRect sk = armory().towerSkillsButton(hub->pageHub());
    // The gap of 12 matches the one left out of the SKILLS button's width, so the pair fills the
    // row from margin to margin.
    EXPECT_DOUBLE_EQ(e.rect.X, sk.X + sk.W + 12);
    EXPECT_DOUBLE_EQ(e.rect.Y, sk.Y);
    EXPECT_DOUBLE_EQ(e.rect.W, sk.W);
    EXPECT_DOUBLE_EQ(e.rect.H, sk.H);
    tapCentre(e.rect);
    EXPECT_TRUE(hubTestAccess::evolution(*hub).open);
    EXPECT_EQ(hubTestAccess::evolution(*hub).tower, e.tower);
}

// Opens the preview from the second card, checks that a tap inside changes nothing, then leaves by
// one of four ways. Each way must end on the TOWERS list, not on the armory grid, which is where a
// cancel that reached the hub could lead.
TEST_F(PhoneArmory, ATowerCardOpensThePreviewAndEachWayOutKeepsTheTab) {
    struct Case {
        const char* name;
        std::function<void(PhoneArmory&)> close;
    };
    const Case cases[] = {
        {"escape", [](PhoneArmory& t) { t.key(keyEscape); }},
        {"cancel", [](PhoneArmory& t) { t.press(ActionCancel); }},
        {"back", [](PhoneArmory& t) { t.tapCentre(phoneOverlayBack(t.hub->pageHub().phonePanel())); }},
        {"outside", [](PhoneArmory& t) {
             UIRect o = t.armory().overlay(t.hub->pageHub());
             // The overlay starts 8 pixels below the panel's top, so 4 above its edge is still
             // inside the panel but already outside the overlay.
             t.tapAt(o.X + o.W / 2, o.Y - 4);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openArmoryCard(0);
        ASSERT_EQ(hubTestAccess::ActiveTab(*hub), TabTowers);
        tapCentre(towersPage::cardBounds(hub->pageHub(), 1));
        EXPECT_TRUE(armory().towerOpen());
        EXPECT_EQ(hubTestAccess::pages(*hub).towersTab.selected(), 1);
        // On the phone a tap on a card leads to the preview first; the skills page must not have a
        // tower yet.
        EXPECT_TRUE(hubTestAccess::pages(*hub).skillsTab.tower().empty());
        // A tap inside the body neither closes it nor reaches the list under it.
        UIRect b = phoneOverlayBody(hub->pageHub().phonePanel());
        // Just under the top edge of the body, well away from BACK and the SKILLS button.
        tapAt(b.X + b.W / 2, b.Y + 4);
        EXPECT_TRUE(armory().towerOpen());
        EXPECT_EQ(hubTestAccess::pages(*hub).towersTab.selected(), 1);
        c.close(*this);
        EXPECT_FALSE(armory().towerOpen());
        EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabTowers);
        EXPECT_FALSE(hubTestAccess::armoryGrid(*hub));
    }
}

TEST_F(PhoneArmory, ThePreviewsSkillsButtonAndConfirmOpenTheTree) {
    openArmoryCard(0);
    const std::string second = hubTestAccess::pages(*hub).towersTab.visibleTowers(hub->pageHub())[1];
    tapCentre(towersPage::cardBounds(hub->pageHub(), 1));
    ASSERT_TRUE(armory().towerOpen());
    tapCentre(armory().towerSkillsButton(hub->pageHub()));
    EXPECT_EQ(hubTestAccess::pages(*hub).skillsTab.tower(), second);
    // The preview stayed open beneath the skills page, so the confirm below goes through it and
    // opens the same tower again.
    hubTestAccess::pages(*hub).skillsTab.close();
    tick();
    press(ActionConfirm);
    EXPECT_EQ(hubTestAccess::pages(*hub).skillsTab.tower(), second);
}

TEST_F(PhoneArmory, TheHeroOverlaySelectsOnlyThroughItsRow) {
    openArmoryCard(2);
    ASSERT_EQ(hubTestAccess::ActiveTab(*hub), TabHeroes);
    const std::string before = profile->GetSelectedHero();
    const double H = heroesPage::cardHeight();
    UIRect pane = heroesPage::listBounds(hub->pageHub());
    // Cards start 4 below the pane's top and stand H + 4 apart. With H at 60 the middle of the
    // second is 4 + 64 + 30 = 98 down.
    tapAt(heroesPage::cardX(hub->pageHub()) + 40, pane.Y + 4 + (H + 4) + H / 2);  // the second card
    EXPECT_TRUE(armory().heroOpen());
    EXPECT_EQ(hubTestAccess::pages(*hub).heroesTab.selected(), 1);
    EXPECT_EQ(profile->GetSelectedHero(), before);  // a tap on a card saves nothing
    tapCentre(armory().heroButton(hub->pageHub(), 3));       // DESELECT does nothing
    EXPECT_TRUE(armory().heroOpen());
    EXPECT_EQ(profile->GetSelectedHero(), before);
    tapCentre(armory().heroButton(hub->pageHub(), 0));
    EXPECT_EQ(profile->GetSelectedHero(), "hero_adagio");
    // Selecting does not shut the detail; it takes Escape or another way out.
    EXPECT_TRUE(armory().heroOpen());
    key(keyEscape);
    EXPECT_FALSE(armory().heroOpen());
    EXPECT_EQ(hubTestAccess::ActiveTab(*hub), TabHeroes);
    // Confirm on the phone opens the overlay rather than saving.
    press(ActionNavDown);
    press(ActionConfirm);
    EXPECT_TRUE(armory().heroOpen());
    // The detail was shut on hero 1, and one step down moves the list to hero 2 before confirm
    // opens it.
    EXPECT_EQ(hubTestAccess::pages(*hub).heroesTab.selected(), 2);
    EXPECT_EQ(profile->GetSelectedHero(), "hero_adagio");
    tapCentre(armory().heroButton(hub->pageHub(), 1));
    EXPECT_EQ(hubTestAccess::pages(*hub).skillsTab.tower(), "hero_staccato");
}

// Adds picture comparison to the same fixture, so the overlays are reached by the same taps as in
// the tests above.
class PhoneArmoryPicture : public phonePictureRig<PhoneArmory> {
public:
    void SetUp() override {
        phonePictureRig<PhoneArmory>::SetUp();
        // The picture setup needs the hub, which a skipped base has not prepared.
        if (IsSkipped()) return;
        readyPicture();
    }
};

TEST_F(PhoneArmoryPicture, TowerPreviewAndHeroDetail) {
    openArmoryCard(0);
    tapCentre(towersPage::cardBounds(hub->pageHub(), 0));
    // The tap left the pointer over the card; moved away, it cannot light anything in the picture.
    input.x = input.y = -100;
    tick(2);
    frame();
    expectPicture("phone_tower_preview");
    // The preview is still open at this point; entering the hub again shuts it before the hero
    // detail is opened.
    openArmoryCard(2);
    tapAt(heroesPage::cardX(hub->pageHub()) + 40,
          heroesPage::listBounds(hub->pageHub()).Y + 4 + heroesPage::cardHeight() / 2);
    input.x = input.y = -100;
    tick(2);
    frame();
    expectPicture("phone_hero_detail");
}

// The tower preview and the hero detail take the page's input, the bottom
// navigation's too: it does not light up under the pointer while they are open.
TEST_F(PhoneArmoryPicture, TheNavigationBesideTheDetailOverlaysDoesNotLightUp) {
    struct overlayCase {
        const char* name;
        int card;
    };
    // Card 0 takes the branch for the tower preview, 2 the one for the hero detail.
    for (const overlayCase& c : {overlayCase{"tower preview", 0}, overlayCase{"hero detail", 2}}) {
        SCOPED_TRACE(c.name);
        openArmoryCard(c.card);
        if (c.card == 0) {
            tapCentre(towersPage::cardBounds(hub->pageHub(), 1));
            ASSERT_TRUE(armory().towerOpen());
        } else {
            tapAt(heroesPage::cardX(hub->pageHub()) + 40,
                  heroesPage::listBounds(hub->pageHub()).Y + 4 + heroesPage::cardHeight() / 2);
            ASSERT_TRUE(armory().heroOpen());
        }
        // The drawing reads the pointer: no tick between the two, so nothing else moves.
        const UIRect nav{0, H - 130, 320, 130};  // PLAY, the first item
        auto navWithPointerAt = [&](double x, double y) {
            input.x = x, input.y = y;
            frame();
            std::vector<uint8_t> px = drovik::testgl::pixels(finalImg.get()), out;
            // Copies only the navigation's rows. At four bytes a pixel and 320 pixels a row that
            // is 1280 bytes, taken from the start of each row because the rectangle begins at x 0.
            for (int row = int(nav.Y); row < H; ++row)
                out.insert(out.end(), px.begin() + 4 * (row * W), px.begin() + 4 * (row * W + int(nav.W)));
            return out;
        };
        const auto away = navWithPointerAt(-100, -100);
        // Compared inside EXPECT_TRUE, so a failure prints the message and not two long runs of
        // bytes.
        EXPECT_TRUE(navWithPointerAt(nav.W / 2, H - 50) == away) << "PLAY lit up under the pointer";
        // Shuts the overlay so the next case starts from a plain list.
        key(keyEscape);
    }
}

}  // namespace
}  // namespace hw::stageselect
