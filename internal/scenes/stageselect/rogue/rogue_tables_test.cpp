/*
 * Checks the ROGUE tab's start-up tables against the live meta-upgrade catalogue. InitPackage runs
 * before either table is read, and the catalogue is fetched once so that the indexes a category
 * stores can be turned back into upgrade IDs.
 */
#include <gtest/gtest.h>

#include "internal/rogue/meta.hpp"
#include "internal/scenes/stageselect/rogue/rogue_tables.hpp"

namespace hw::stageselect {
namespace {

TEST(RogueTabTables, CategoriesListTheMetaUpgrades) {
    InitPackage();
    const auto& cats = rogueUpgradeCategories();
    auto upgrades = rogue::AllUpgrades();
    ASSERT_EQ(cats[0].Label, "ALL SYSTEMS");
    // Compared with the catalogue's own size, not a literal, so a new upgrade must also appear in
    // the first category.
    ASSERT_EQ(cats[0].Upgrades.size(), upgrades.size());
    struct Case {
        size_t index;
        const char* label;
        size_t count;
        const char* first;
    };
    const Case cases[] = {
        {1, "RUN SETUP", 8, "wider_draft"}, {2, "COMBAT", 5, "precision_optics"}, {3, "ECONOMY", 10, "shop_discount"},
        {4, "SURVIVAL", 6, "bonus_life"},   {5, "LEGACY", 6, "relic_affinity"},
    };
    for (const auto& c : cases) {
        // Names the category in a failure message, since all five rows share the same
        // expectations.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(cats[c.index].Label, c.label);
        EXPECT_EQ(cats[c.index].Upgrades.size(), c.count);
        EXPECT_EQ(upgrades[cats[c.index].Upgrades[0]].ID, c.first);
        // Listed in catalogue order, whatever order the category names them in.
        for (size_t i = 1; i < cats[c.index].Upgrades.size(); ++i)
            EXPECT_LT(cats[c.index].Upgrades[i - 1], cats[c.index].Upgrades[i]);
    }
    EXPECT_EQ(upgrades[cats[2].Upgrades[0]].ID, "precision_optics");
    EXPECT_EQ(cats[5].Color, (RGBA{180, 100, 255, 255}));
    EXPECT_EQ(rogueNextWinLabels()[1], "NEXT: 1 WIN");
    // Index 13 is the last of the 14 entries, so both ends of the labelled range are covered.
    EXPECT_EQ(rogueNextWinLabels()[13], "NEXT: 13 WINS");
    EXPECT_TRUE(rogueNextWinLabels()[0].empty());
}

}  // namespace
}  // namespace hw::stageselect
