/*
 * Builds one tower with hand-set stats and checks its five tooltip lines, then again with no XP
 * level and no fire rate.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/input/phone_controls.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"

// The lines of the phone's tower tooltip.

namespace hw::gameplay {
namespace {

TEST(PhoneTowerTooltip, Lines) {
    data::Init();
    Tower t;
    t.Def = data::GetTower("pulse");
    ASSERT_NE(t.Def, nullptr);
    t.Level = 3, t.XPLevel = 2, t.Damage = 12.46, t.Range = 150.4, t.FireRate = 2, t.TotalKills = 7;
    auto line = [&](int i) {
        std::string out;
        appendPhoneTowerTooltipLine(out, t, i);
        return out;
    };
    EXPECT_EQ(line(0), t.Def->Name);
    EXPECT_EQ(line(1), "LVL 3 XP+2");
    EXPECT_EQ(line(2), "DMG: 12.5");
    EXPECT_EQ(line(3), "RANGE: 150");
    // The rate multiplies the unrounded damage: 12.46 * 2 = 24.92, shown as 24.9. Doubling the
    // 12.5 of the damage line would give 25.0.
    EXPECT_EQ(line(4), "DPS: 24.9  KILLS: 7");
    t.XPLevel = 0, t.FireRate = 0;
    EXPECT_EQ(line(1), "LVL 3");
    EXPECT_EQ(line(4), "DPS: 0.0  KILLS: 7");
}

}  // namespace
}  // namespace hw::gameplay
