#include <gtest/gtest.h>

#include "internal/data/synergies.hpp"
#include "internal/scenes/gameplay/hud/golden_test.hpp"
#include "internal/scenes/gameplay/hud/scales_test.hpp"
#include "internal/scenes/gameplay/hud/synergy_card.hpp"

// The synergy discovery card over a running level-1 frame, drawn on Mesa and
// compared with its golden picture; HW_UPDATE_GOLDEN=1 rewrites it.

namespace hw::gameplay::hud {
namespace {

using SynergyCardGolden = golden::levelOneFrame;

TEST_F(SynergyCardGolden, KillzoneCardWaitsForThePlayer) {
    Tower* rapid = placeTowerCore(enc.scene, data::GetTower("rapid"), 0, 800, 640);
    Tower* slowing = placeTowerCore(enc.scene, data::GetTower("slowing"), 0, 880, 640);
    ASSERT_TRUE(rapid != nullptr && slowing != nullptr);

    // The card as the tick leaves it once the player is asked to go on.
    synergyBadgeState& b = SceneDoor::world(enc.scene).towerSide.synergy.badge;
    b.active = true;
    b.synergy = data::GetSynergyByID("killzone");
    b.towers.assign({rapid, slowing});
    b.timer = 0.8;

    synergyDiscoveryCard card;
    auto frame = [&] { drawFrame([&] { card.draw(scene.get(), enc.scene, {}); }); };
    frame();
    frame();
    EXPECT_EQ(overAllocs, 0u) << "after the first frame the card allocates nothing";
    expectFrameGolden("synergy_card");
    b.active = false;
    b.towers.clear();
}

// In a 1280 by 720 window the effect lines' text grows to stay readable and
// Barrage Protocol's first line wraps: the lines below it and the card's
// bottom move down by the extra line, so no line runs into the next.
TEST_F(SynergyCardGolden, AWrappedEffectLinePushesTheNextDownInASmallWindow) {
    static constexpr double window = 2.0 / 3;
    const testing::scopedWindowScale windowed{window};
    Tower* pulse = placeTowerCore(enc.scene, data::GetTower("pulse"), 0, 800, 640);
    Tower* missile = placeTowerCore(enc.scene, data::GetTower("missile"), 0, 880, 640);
    ASSERT_TRUE(pulse != nullptr && missile != nullptr);
    synergyBadgeState& b = SceneDoor::world(enc.scene).towerSide.synergy.badge;
    b.active = true;
    b.synergy = data::GetSynergyByID("barrage_protocol");
    b.towers.assign({pulse, missile});
    b.timer = 0.8;

    synergyDiscoveryCard card;
    ui::LayoutCheck check{ui::LayoutCheck::Player};
    const testing::scopedLayoutCheck checking{check};
    auto frame = [&] { drawFrame([&] { card.draw(scene.get(), enc.scene, {}); }); };
    frame();
    check.BeginFrame(W, H, 1, window);
    frame();
    check.EndFrame();
    expectFrameGolden("synergy_card_small");
    for (const ui::LayoutFinding& f : check.Report())
        ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" " << f.TextBox.Y << " against \""
                      << f.Other << "\" " << f.OtherBox.Y;
    b.active = false;
    b.towers.clear();
}

}  // namespace
}  // namespace hw::gameplay::hud
