/*
 * Checks how placeAchievementToasts shares out three toasts, by comparing the places it returns
 * with widths and anchors worked out in the tests. One test gives it a header room made to measure
 * for two toasts, the other the screen's corner, a room 200 wide and an empty list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "internal/scenes/gameplay/hud/scales_test.hpp"
#include "internal/scenes/gameplay/hud/toasts.hpp"

namespace hw::gameplay::hud {
namespace {

std::vector<Scene::AchievementToast> threeToasts() {
    return {{"ACHIEVEMENT UNLOCKED", "First Frequency", "Complete level 1.", 1},
            {"ACHIEVEMENT UNLOCKED", "Frugal Operator", "Win spending little.", 1},
            {"ACHIEVEMENT UNLOCKED", "Clean Signal", "Lose no lives.", 1}};
}

// Three toasts on an end screen whose header holds two: the third waits
// (unseen, as a fourth always does) instead of standing below the first over
// the tabs; once the first has gone it takes the room.
TEST(AchievementToasts, TheHeaderShowsWhatItsRoomHoldsAndTheRestWait) {
    // Set before a width is measured, so that the room below and the placement are worked out at
    // one scale.
    const testing::scopedUIScale scaled{150};
    std::vector<Scene::AchievementToast> toasts = threeToasts();
    const double w0 = ui::ToastWidth(toasts[0].title, toasts[0].message, toasts[0].desc);
    const double w1 = ui::ToastWidth(toasts[1].title, toasts[1].message, toasts[1].desc);
    // The room is the first two widths plus 120. The pair and the 10 between them leave 110 over,
    // which is too little for the third.
    const ui::ToastAnchor header{1600, 40, 1600 - w0 - w1 - 20 - 100};
    const auto placed = placeAchievementToasts(toasts, header);
    ASSERT_EQ(placed.count, 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(placed.places[i].toast, i);
        EXPECT_EQ(placed.places[i].slot, 0u) << "side by side in the header";
        EXPECT_EQ(placed.places[i].at.Top, header.Top);
    }
    EXPECT_EQ(placed.places[1].at.Right, header.Right - w0 - 10);

    // Erasing the front shifts the waiting toast from index 2 to 1, where it must now be placed.
    toasts.erase(toasts.begin());
    const auto next = placeAchievementToasts(toasts, header);
    ASSERT_EQ(next.count, 2u);
    EXPECT_EQ(next.places[1].toast, 1u);
}

TEST(AchievementToasts, InPlayTheyStackDownTheCornerAndANarrowHeaderShowsOne) {
    const std::vector<Scene::AchievementToast> toasts = threeToasts();
    const auto corner = placeAchievementToasts(toasts, {});
    ASSERT_EQ(corner.count, 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(corner.places[i].slot, i);
    // From 1400 to 1600 no toast fits, so the first is expected at the room's own right edge.
    const ui::ToastAnchor room{1600, 40, 1400};
    const auto narrow = placeAchievementToasts(toasts, room);
    ASSERT_EQ(narrow.count, 1u) << "the rest wait";
    EXPECT_EQ(narrow.places[0].toast, 0u);
    EXPECT_EQ(narrow.places[0].slot, 0u) << "in the header's row, not a slot down over the tabs";
    EXPECT_EQ(narrow.places[0].at.Right, room.Right);
    EXPECT_EQ(narrow.places[0].at.Top, room.Top);
    const auto none = placeAchievementToasts({}, {1600, 40, 800});
    EXPECT_TRUE(none.shown().empty());
}

}  // namespace
}  // namespace hw::gameplay::hud
