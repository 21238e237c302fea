#include "internal/scenes/credits/credits.hpp"

#include <gtest/gtest.h>

#include "internal/scenes/mainmenu/fakes_test.hpp"

namespace hw::credits {
namespace {

using namespace mainmenu::testing;

TEST(Credits, InputCountsOnlyAfterTheFirstSecond) {
    fakeSetter setter;
    fakeAudio audio;
    fakeActions actions;
    fakePointer pointer;
    Scene s(&setter, &pointer);
    s.SetAudioManager(&audio);
    s.SetActions(&actions);
    s.OnEnter();
    EXPECT_EQ(audio.credits, 1);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(s.Update());
    EXPECT_NEAR(s.FadeIn(), 0.5, 1e-9);
    actions.pressed = {mainmenu::ActionConfirm};
    ASSERT_TRUE(s.Update());
    EXPECT_TRUE(setter.requests.empty());
    actions.pressed.clear();
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(s.Update());
    pointer.pressed = true;
    ASSERT_TRUE(s.Update());
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneStageSelect}));
    EXPECT_TRUE(audio.sounds.empty());
    EXPECT_EQ(s.FadeIn(), 1);
}

}  // namespace
}  // namespace hw::credits
