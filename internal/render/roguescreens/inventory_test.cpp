/*
 * Checks the overlay's record and its layout arithmetic against worked numbers. The record tests
 * build a run, pass it through refreshInventoryPresentation and read rows, labels and counters
 * back. The geometry tests call the layout functions with plain sizes, while those needing the
 * content tables or a drawing surface use the InventoryGL fixture. The last test draws a scrolled
 * frame and holds it to zero allocations.
 */
#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/render/roguescreens/inventory.hpp"
#include "internal/render/testing/frame_allocations.hpp"
#include "internal/rogue/test_source.hpp"
#include "internal/ui/uitest_rig.hpp"

namespace hw::roguescreens {
namespace {

// The seeded source goes in before NewRunState, so the run is created with it already in place.
// Towers are cleared so that a test's tower rows are just the ones it adds.
rogue::RunState aRun() {
    rogue::testing::InstallSeededSource();
    rogue::RunState run = rogue::NewRunState(7, rogue::ArchetypeID::CRESCENDO);
    run.Towers.clear();
    return run;
}

TEST(InventoryPresentation, RowsSkipUnknownIDsAndStopAtCapacity) {
    rogue::RunState run = aRun();
    const auto cards = rogue::AllCards();
    for (size_t i = 0; i < 300; ++i) run.Cards.emplace_back(cards[i % cards.size()].ID);
    // The unknown ID goes to the front, where a row kept for it would push the first real card out
    // of cards[0]. With the 300 known cards it makes 301 entries for 256 places.
    run.Cards.insert(run.Cards.begin(), "no_such_card");
    run.Towers = {"pulse", "no_such_tower", "beam"};
    run.Skills["pulse"] = {"pulse_dmg_1", "no_such_skill"};
    auto c = std::make_unique<inventoryPresentationCache>();
    // Step 20 lies past the last story beat, so the progress text must stop at 13 / 13.
    refreshInventoryPresentation(*c, &run, 3, 20, 0);
    EXPECT_EQ(c->cardCount, std::min<size_t>(256, 300));
    EXPECT_EQ(c->cards[0].card->ID, cards[0].ID);
    ASSERT_EQ(c->towerCount, 2u);
    EXPECT_EQ(c->towers[1].id, "beam");
    EXPECT_EQ(c->towers[0].statsText.substr(0, 4), "DMG:");
    // The three escaped bytes are the UTF-8 form of the bullet character.
    EXPECT_NE(c->towers[0].tooltipBody.find("\n\nSkills:\n \xE2\x80\xA2 "), std::string::npos);
    EXPECT_EQ(c->storyProgress, "Recovered 13 / 13");
    EXPECT_LE(c->storyCount, 13u);
    EXPECT_EQ(c->abilityCount, 4u);
    EXPECT_EQ(c->runSerial, 3u);
    // The same record is refreshed again without a run: the archetype of the first refresh must
    // go, and the serial passed as 4 must be stored as 0.
    refreshInventoryPresentation(*c, nullptr, 4, 0, 0);
    EXPECT_TRUE(c->ready);
    EXPECT_EQ(c->arch, nullptr);
    EXPECT_EQ(c->runSerial, 0u);
}

// The act modifiers' percentages are truncated: 1.2 and 0.9 land just below
// 20 and 10 in double precision and read 19 and 9.
TEST(InventoryPresentation, ActModifierLabelsTruncateTheirPercentages) {
    struct row {
        rogue::EventMods mods;
        std::vector<std::string> want;
    };
    rogue::EventMods cd75, cd125, cd90, dmg12, dmg115, reprise;
    dmg115.DamageMult = 1.15;
    cd75.CooldownMult = 0.75;
    cd125.CooldownMult = 1.25;
    cd90.CooldownMult = 0.9;
    dmg12.DamageMult = 1.2;
    reprise.ExtraReprise = -1;
    // In doubles 1.15 - 1 is slightly less than 0.15, so it reads 14, while 0.75 and 1.25 are
    // exact and give a full 25. A changed ExtraReprise produces no label here.
    const row rows[] = {
        {cd75, {"-25% Cooldowns"}}, {cd125, {"+25% Cooldowns"}}, {cd90, {"-9% Cooldowns"}},
        {dmg12, {"+19% Damage"}},   {dmg115, {"+14% Damage"}}, {reprise, {}},
    };
    // The record holds hundreds of strings inline, so it is kept off the stack. The loop reuses
    // it, which also shows that a refresh drops the labels of the row before.
    auto c = std::make_unique<inventoryPresentationCache>();
    for (const row& r : rows) {
        rogue::RunState run = aRun();
        run.EventMods = r.mods;
        refreshInventoryPresentation(*c, &run, 1, 0, 0);
        // Only the first modifierCount entries belong to the current run.
        std::vector<std::string> got(c->modifierLabels.begin(), c->modifierLabels.begin() + long(c->modifierCount));
        EXPECT_EQ(got, r.want);
    }
}

TEST(InventoryPresentation, GeometryOnTheDesktop) {
    const screenRect p = inventoryPanelBounds();
    EXPECT_EQ((std::vector<double>{p.x, p.y, p.w, p.h}), (std::vector<double>{510, 30, 900, 1020}));
    // The list stops a body line (19.2) above the footer's 42.
    const screenRect v = inventoryContentViewport(p);
    // The bottom edge is 1050 - 42 - 19.2 = 988.8, and less the top of 38 that leaves 950.8.
    EXPECT_EQ((std::vector<double>{v.x, v.y, v.w}), (std::vector<double>{515, 38, 890}));
    EXPECT_NEAR(v.h, 950.8, 1e-9);
    const screenRect b = inventoryCloseButton(p);
    EXPECT_NEAR(b.x, 1324.4, 1e-9);
    EXPECT_NEAR(b.w, 75.6, 1e-9);
    // Three cards of 278.67 take 836 of the 860, which leaves 12 for either gap.
    const inventoryGrid g = inventoryRogueCardGridMetrics(860);
    EXPECT_EQ(g.columns, 3);
    EXPECT_NEAR(g.cardW, 278.67, 0.01);
}

// A tablet's panel takes 0.8 of the safe width, its close button the touch
// size, and its column starts clear of that button.
TEST(InventoryPresentation, GeometryOnTheTablet) {
    struct row {
        const char* name;
        inventoryScreen screen;
        std::vector<double> panel, view, close;
        double start;
    };
    // The full tablet would get 0.8 * 1920 = 1536 but stays at 900. With insets of 400 a side,
    // 1120 remain: 0.8 gives 896 on the tablet and 0.7 gives 784 on the desktop, both centred
    // between the insets. The tablet's button ends at 35 + 44 = 79, so its viewport opens at 80.
    const inventoryScreen tablet{ScreenClass::Tablet, 0, 0, 0, 0, 44};
    const inventoryScreen narrow{ScreenClass::Tablet, 400, 20, 400, 0, 44};
    const inventoryScreen narrowDesktop{ScreenClass::Desktop, 400, 20, 400, 0, 42};
    for (const row& r : {
             row{"tablet", tablet, {510, 30, 900, 1020}, {515, 80, 890, 908.8}, {1320.8, 35, 79.2, 44}, 62},
             row{"tablet insets", narrow, {512, 50, 896, 1000}, {517, 100, 886, 888.8}, {1318.8, 55, 79.2, 44}, 62},
             row{"desktop insets", narrowDesktop, {568, 50, 784, 1000}, {573, 58, 774, 930.8}, {1266.4, 55, 75.6, 42}, 20},
         }) {
        const screenRect p = inventoryPanelBounds(r.screen), v = inventoryContentViewport(p, r.screen),
                         b = inventoryCloseButton(p, r.screen);
        auto near = [&](const std::vector<double>& got, const std::vector<double>& want) {
            for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << r.name << " " << i;
        };
        near({p.x, p.y, p.w, p.h}, r.panel);
        near({v.x, v.y, v.w, v.h}, r.view);
        near({b.x, b.y, b.w, b.h}, r.close);
        EXPECT_EQ(inventoryContentStart(r.screen), r.start) << r.name;
    }
    EXPECT_EQ(inventoryRogueCardGridMetrics(860, ScreenClass::Tablet).columns, 3);
}

class InventoryGL : public ui::testing::UITest {
protected:
    // Skill names come from the content tables.
    static void SetUpTestSuite() { data::Init(); }
};

// Skill pills are taller on the tablet, and a tower card never shorter than
// the class's least height.
TEST_F(InventoryGL, TowerCardsFollowTheScreenClass) {
    // A tower without skills is passed here as an empty list, not as null.
    const std::vector<std::string> none, one{"pulse_dmg_1"};
    struct row {
        ScreenClass cls;
        double pill, bare, withSkill;
    };
    // bare: the class's least height or the stats line's bottom + 8 (60.6);
    // one skill: pills start at 59.6, + pill + 8.
    for (const row& r : {row{ScreenClass::Desktop, 16, 60.6, 83.6}, row{ScreenClass::Tablet, 18, 64, 85.6},
                         row{ScreenClass::Phone, 22, 78, 89.6}}) {
        EXPECT_EQ(inventoryPillHeight(r.cls), r.pill);
        EXPECT_NEAR(inventoryTowerCardHeightForSkills(&none, 860, 18, r.cls), r.bare, 1e-9) << int(r.cls);
        EXPECT_NEAR(inventoryTowerCardHeightForSkills(&one, 860, 18, r.cls), r.withSkill, 1e-9) << int(r.cls);
    }
}

// A run without cards, towers and relics still lays out.
TEST_F(InventoryGL, EmptyBuildLaysOut) {
    rogue::RunState run = aRun();
    auto c = std::make_unique<inventoryPresentationCache>();
    refreshInventoryPresentation(*c, &run, 1, 0, 0);
    // An empty card grid still takes up a height of 25.
    EXPECT_EQ(inventoryRogueCardGridHeight(*c, 860, 18), 25);
    EXPECT_EQ(c->statsLine, "Nodes: 0   Elites: 0   Bosses: 0");
}

TEST_F(InventoryGL, AWarmFrameAllocatesNothing) {
    rogue::RunState run = aRun();
    const auto cards = rogue::AllCards();
    for (size_t i = 0; i < 12; ++i) run.Cards.emplace_back(cards[(i * 7) % cards.size()].ID);
    for (const char* t : {"pulse", "beam", "sniper", "slowing", "splash"}) run.AddTower(t);
    run.Skills["pulse"] = {"pulse_dmg_1", "pulse_spd_1", "pulse_util_1"};
    const auto relics = rogue::AllRelics();
    for (size_t i = 0; i < 8; ++i) run.Relics.emplace_back(relics[(i * 5) % relics.size()].ID);
    auto c = std::make_unique<inventoryPresentationCache>();
    refreshInventoryPresentation(*c, &run, 1, 3, 1);
    // The content has to be taller than the viewport, or the half-way scroll below would be 0 and
    // the frame would not be a scrolled one.
    EXPECT_GT(inventoryMaxScroll(*c, run), 0);
    auto img = drovik::NewImage(1920, 1080);
    TooltipHitList hits;
    ClipView clip;
    const double scroll = inventoryMaxScroll(*c, run) / 2;
    // hits and clip live outside the lambda, so they persist from one call to the next and the
    // hits can be counted afterwards. The frame's initialiser sets scroll, cursor, button and time
    // in member order and leaves the rest at their defaults.
    EXPECT_EQ(rendertesting::allocationsOfWarmFrame(
                  [&] { drawInventory(img.get(), *c, run, hits, clip, {scroll, 700, 500, false, 1.5}); }),
              0u);
    EXPECT_GE(hits.size(), 5u);  // only what the viewport shows
}

}  // namespace
}  // namespace hw::roguescreens
