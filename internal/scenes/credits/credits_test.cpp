/*
 * Steps the credits scene with fakes that record its scene requests and sounds, then draws one
 * faded-in frame under a layout check. Both tests advance time only through Update, so the number
 * of updates decides how far the fade has come and whether input counts. The drawing test needs a
 * GL context and is skipped where none starts.
 */
#include "internal/scenes/credits/credits.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/mainmenu/fakes_test.hpp"
#include "internal/ui/layout_check.hpp"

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
    // Thirty updates bring the fade to 0.5, so one update is worth 1/60 of it.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(s.Update());
    EXPECT_NEAR(s.FadeIn(), 0.5, 1e-9);
    // This confirm falls on the 31st update, about halfway through the first second, and must be
    // dropped rather than remembered.
    actions.pressed = {mainmenu::ActionConfirm};
    ASSERT_TRUE(s.Update());
    EXPECT_TRUE(setter.requests.empty());
    actions.pressed.clear();
    // Updates 32 to 61 carry the scene past the second, so the click on the 62nd counts.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(s.Update());
    pointer.pressed = true;
    ASSERT_TRUE(s.Update());
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneStageSelect}));
    EXPECT_TRUE(audio.sounds.empty());
    EXPECT_EQ(s.FadeIn(), 1);
}

// The credits' lines stand on a backing a player reads them against, not on
// the waveform the shader draws behind them.
TEST(Credits, TheLinesStandOnABackingAtAPlayersContrast) {
    auto& gl = drovik::testgl::start();
    if (!gl.failure.empty()) GTEST_SKIP() << gl.failure;
    shapes::InitRuntimePrimitives();
    fakeSetter setter;
    fakeAudio audio;
    fakeActions actions;
    fakePointer pointer;
    Scene s(&setter, &pointer);
    s.SetAudioManager(&audio);
    s.SetActions(&actions);
    s.OnEnter();
    for (int i = 0; i < 90; ++i) ASSERT_TRUE(s.Update());  // faded in
    auto img = drovik::NewImage(1920, 1080);
    ui::LayoutCheck check{ui::LayoutCheck::Eyes};
    ui::SetLayoutCheck(&check);
    check.BeginFrame(1920, 1080, 1);
    EXPECT_TRUE(drovik::testgl::frame([&] { s.Draw(img.get()); }));
    check.EndFrame();
    // The check is a local registered through a global pointer, so it is taken out before it goes
    // out of scope.
    ui::SetLayoutCheck(nullptr);
    const auto found = check.Report();  // the frame's texts weighed
    int lines = 0;
    for (const auto& t : check.Texts()) {
        if (t.text == "THANK YOU FOR PLAYING" || t.text == "CONTINUE") continue;
        ++lines;
        EXPECT_GT(t.ground.W, 0) << "\"" << t.text << "\" has no backing";
    }
    // Without a minimum, a frame that drew no credit lines would pass the loop above unchecked.
    EXPECT_GE(lines, 4);
    for (const ui::LayoutFinding& f : found)
        ADD_FAILURE() << ui::LayoutFindingKindName(f.What) << " \"" << f.Text << "\" " << f.Other;
}

}  // namespace
}  // namespace hw::credits
