/*
 * Checks which place in the build list a key press picks, which label a place gets back, and how
 * stepping through the types wraps. The cases are plain calls on lists of tower ids, with no
 * scene. A hero entry answers to H alone and is left out of the digit numbering, and the expected
 * indices rest on that.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "internal/data/data.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"

// Which tower a hotkey picks from the build list, its label, and stepping
// through the list's types.

namespace hw::gameplay {
namespace {

using list = std::vector<std::string>;

TEST(TowerHotkeys, PicksAndLabels) {
    data::Init();  // heroes are told by their content records
    const list roster = {"hero_adagio", "pulse", "beam", "rapid", "splash", "slowing", "poison", "sniper",
                         "missile", "tesla",  "gravity", "nexus", "disruptor", "prism"};
    // k is the digit on the key, from 1, while digits counts from 0: digit 3 sets digits[2].
    auto digit = [](size_t k, bool ctrl) {
        towerHotkeys keys;
        keys.digits[k - 1] = true;
        keys.ctrl = ctrl;
        return keys;
    };
    towerHotkeys hero;
    hero.hero = true;
    towerHotkeys two = digit(2, false);
    two.digits[6] = true;  // the lowest digit counts
    struct pick {
        towerHotkeys keys;
        std::optional<size_t> index;
    };
    // Plain digits cover eight regular towers, so Ctrl+3 is number 8 + 3 = 11, at index 11 because
    // the hero holds 0. Ctrl+5 reaches index 13, the last one; Ctrl+6 would need index 14.
    for (const pick& p : {pick{hero, 0}, pick{digit(1, false), 1}, pick{two, 2}, pick{digit(3, true), 11},
                          pick{digit(5, true), 13}, pick{digit(6, true), std::nullopt},
                          pick{towerHotkeys{}, std::nullopt}})
        EXPECT_EQ(towerHotkeyPressedIndex(roster, p.keys), p.index);

    const list noHero = {"pulse", "beam"};
    towerHotkeys heroAndDigit = digit(1, false);
    heroAndDigit.hero = true;
    EXPECT_EQ(towerHotkeyPressedIndex(noHero, heroAndDigit), std::nullopt);  // H decides, digits unread
    EXPECT_TRUE(heroAndDigit.any());
    EXPECT_FALSE(towerHotkeys{}.any());

    EXPECT_EQ(towerHotkeyLabelForIndex(roster, 0), "H");
    EXPECT_EQ(towerHotkeyLabelForIndex(roster, 1), "1");
    EXPECT_EQ(towerHotkeyLabelForIndex(roster, 11), "C3");
    EXPECT_EQ(towerHotkeyLabelForIndex(roster, 99), "");
    EXPECT_EQ(towerRegularOrdinalForIndex(roster, 0), std::nullopt);
    EXPECT_EQ(towerRegularOrdinalForIndex(roster, 11), 10u);
    // Without a hero, eight plain and eight Ctrl digits label indices 0 to 15, so 16 is the first
    // without a label.
    list long20(20, "pulse");
    EXPECT_EQ(towerHotkeyLabelForIndex(long20, 16), "");
}

TEST(TowerHotkeys, NextAndPreviousType) {
    const list three = {"pulse", "beam", "rapid"};
    EXPECT_EQ(stepBuildType(three, "beam", 1), 2u);
    EXPECT_EQ(stepBuildType(three, "rapid", 1), 0u);
    EXPECT_EQ(stepBuildType(three, "pulse", -1), 2u);
    EXPECT_EQ(stepBuildType(three, "tesla", 1), 1u);   // not listed: counts as index 0
    EXPECT_EQ(stepBuildType(three, "tesla", -1), 2u);
    EXPECT_EQ(stepBuildType(list{"pulse"}, "tesla", 1), 0u);
}

}  // namespace
}  // namespace hw::gameplay
