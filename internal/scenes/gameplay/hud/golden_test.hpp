#pragma once

// Golden pictures of whole gameplay frames (the shared comparison, at most
// one pixel in 500 off) and the running level they show.

#include <gtest/gtest.h>

#include <utility>

#include "internal/data/towers.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/tower.hpp"

namespace hw::gameplay::hud::golden {

using rendertesting::golden::expectGolden;

// Level 1 fifteen seconds in, with the first four placements of simrun's
// level-1 script and the roster of a profile that has unlocked every tower.
// The stage briefing and the tower showcase are skipped, as a development run does.
inline void enterLevelOneRunning(headlessEncounter& enc) {
    SceneDoor::dev(enc.scene).skipTowerShowcase = SceneDoor::modes(enc.scene).aria.mcpSkipBriefing = true;
    enc.enterCampaign(1, 1, 1, 1);
    const auto* pulse = data::GetTower("pulse");
    ASSERT_NE(pulse, nullptr);
    const std::pair<double, double> at[] = {{670, 400}, {420, 440}, {1020, 500}, {1370, 500}};
    for (auto [x, y] : at)
        ASSERT_NE(placeTowerCore(enc.scene, pulse, enc.scene.modifiedTowerCost(pulse), x, y), nullptr);
    for (int i = 0; i < 900; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    SceneDoor::modes(enc.scene).sel.cachedUnlocked = {"hero_overture", "pulse", "beam",  "rapid", "splash",
                                                      "missile",       "tesla", "tempo", "nexus"};
}

}  // namespace hw::gameplay::hud::golden
