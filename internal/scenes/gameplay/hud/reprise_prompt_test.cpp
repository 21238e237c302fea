/*
 * Draws the prompt over the level-one frame twice, expects no counted allocation after the
 * warm-up, then compares the picture with its golden.
 */
#include <gtest/gtest.h>

#include "internal/scenes/gameplay/hud/golden_test.hpp"
#include "internal/scenes/gameplay/hud/reprise_prompt.hpp"

namespace hw::gameplay::hud {
namespace {

using ReprisePromptGolden = golden::levelOneFrame;

TEST_F(ReprisePromptGolden, DimsTheFieldUnderTheCard) {
    const hudMetrics m = currentHUDMetrics();
    // Setting the flag directly raises the prompt without playing an introduction.
    SceneDoor::repriseRun(enc.scene).reprisePromptActive = true;
    auto frame = [&] { drawFrame([&] { drawReprisePrompt(scene.get(), enc.scene, m, {}); }); };
    frame();  // warm-up
    frame();
    EXPECT_EQ(overAllocs, 0u);
    expectFrameGolden("reprise_prompt");
}

}  // namespace
}  // namespace hw::gameplay::hud
