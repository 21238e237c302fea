/*
 * Drives the main menu scene through fake neighbours and checks its requests, sounds, clock and
 * layout figures. The fixture hands the scene its fakes; a test sets input on them, runs a tick
 * and reads back what the scene asked for. The GL test goes further and compares drawn pixels, and
 * the last two tests call the layout helpers without a scene. Screen class and UI scale are
 * global, so a test that changes them has to put them back.
 */
#include "internal/scenes/mainmenu/mainmenu.hpp"

#include <gtest/gtest.h>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "fork/drovik/termination.hpp"
#include "internal/game/layout.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/mainmenu/fakes_test.hpp"
#include "internal/ui/ui.hpp"

namespace hw::mainmenu {
namespace {

using namespace testing;

// The fakes are declared before the scene because it takes the addresses of two of them while
// being built; members are built in this order and destroyed in reverse.
struct MenuFixture : ::testing::Test {
    fakeSetter setter;
    fakeAudio audio;
    fakeActions actions;
    fakePointer pointer;
    Scene menu{&setter, &pointer};

    void SetUp() override {
        // The class is set before InitLayout, the same order the size test uses whenever it
        // changes class.
        game::InitScreenClass(game::ScreenClassDesktop);
        game::InitLayout();
        menu.SetAudioManager(&audio);
        menu.SetActions(&actions);
    }
    // One game tick. Edges and pressed actions are dropped after the update, so an input set by a
    // test lasts a single tick, while a held button stays down until the test lifts it.
    Result<void> tick() {
        auto r = menu.Update();
        pointer.clearEdges();
        actions.pressed.clear();
        return r;
    }
};

TEST_F(MenuFixture, AButtonHeldOnEntryStartsOnlyByItsRelease) {
    pointer.down = true;
    menu.OnEnter();
    EXPECT_EQ(audio.music, (std::vector<int64_t>{1}));
    ASSERT_TRUE(tick());
    ASSERT_TRUE(tick());
    // Two ticks with the button held from before the entry ask for nothing; the release is what
    // starts.
    EXPECT_TRUE(setter.requests.empty());
    pointer.down = false;
    pointer.released = true;
    ASSERT_TRUE(tick());
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneProfileSelect}));
}

TEST_F(MenuFixture, TitleSizesFollowTheScreenClassAndHoldAtEveryUIScale) {
    struct {
        int64_t cls;
        int scale;
        double big, small;
    } cases[] = {
        {game::ScreenClassDesktop, 100, 80, 30},
        {game::ScreenClassDesktop, 150, 80 * 100.0 / 150, 30 * 100.0 / 150},
        {game::ScreenClassPhone, 100, 50, 20},
    };
    // At 150 % the big size is 80 * 100 / 150 = 53.3, which the scale brings back to 80 on screen.
    for (const auto& c : cases) {
        game::InitScreenClass(c.cls);
        game::InitLayout();
        ui::SetUIScalePercent(c.scale);
        auto [big, small] = Scene::titleTextSizes();
        EXPECT_NEAR(big, c.big, 1e-9) << c.cls << " at " << c.scale;
        EXPECT_NEAR(small, c.small, 1e-9) << c.cls << " at " << c.scale;
    }
    // SetUp does not reset the scale, so leaving 150 here would leak into the tests that follow.
    ui::SetUIScalePercent(100);
    game::InitScreenClass(game::ScreenClassDesktop);
    game::InitLayout();
}

TEST_F(MenuFixture, AFrozenClockHoldsTheFirstTickWhileInputRuns) {
    menu.OnEnter();
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(tick());
    // 30 ticks of 1/60 are about 0.5, so 0.4 leaves room for rounding.
    EXPECT_GT(menu.Time(), 0.4);
    menu.MCPSetFrozen(true);
    EXPECT_EQ(menu.Time(), 0);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(tick());
    EXPECT_EQ(menu.Time(), 0);
    actions.pressed = {ActionConfirm};
    ASSERT_TRUE(tick());
    EXPECT_EQ(setter.requests, (std::vector<int64_t>{game::SceneProfileSelect}));
    menu.MCPSetFrozen(false);
    ASSERT_TRUE(tick());
    // The clock resumes from zero: the ticks spent frozen are not caught up.
    EXPECT_DOUBLE_EQ(menu.Time(), 1.0 / 60);
}

TEST_F(MenuFixture, StartInputsOfConsecutiveTicksRequestOnce) {
    menu.OnEnter();
    actions.pressed = {ActionConfirm};
    ASSERT_TRUE(tick());
    // A different input on the next tick, while the first start is still queued, adds neither a
    // request nor a sound.
    pointer.touches = {7};
    ASSERT_TRUE(tick());
    EXPECT_EQ(setter.requests.size(), 1u);
    EXPECT_EQ(audio.sounds, (std::vector<int64_t>{SoundConfirm}));
    menu.OnEnter();  // the gate opens again on the next visit
    pointer.pressed = true;
    ASSERT_TRUE(tick());
    EXPECT_EQ(setter.requests.size(), 2u);
}

TEST_F(MenuFixture, CancelEndsTheProgramEvenWhileAStartIsQueued) {
    menu.OnEnter();
    // Both actions fall in one tick: the start is taken first, then cancel returns the termination
    // error, as the order of the sounds shows.
    actions.pressed = {ActionConfirm, ActionCancel};
    auto r = tick();
    ASSERT_FALSE(r);
    EXPECT_TRUE(drovik::IsTermination(r.error()));
    EXPECT_EQ(setter.requests.size(), 1u);
    EXPECT_EQ(audio.sounds, (std::vector<int64_t>{SoundConfirm, SoundCancel}));
}

TEST_F(MenuFixture, StartSourceOrder) {
    startFrameInput in;
    EXPECT_STREQ(in.source(), "none");
    in.confirm = in.mouseState = true;
    EXPECT_STREQ(in.source(), "mouse_state");
    in.touch = true;
    EXPECT_STREQ(in.source(), "touch");
}

// The band reads the audio analysis, which keeps moving on its own clock: a
// held menu clock must hold the band with the rest of the frame.
TEST_F(MenuFixture, AHeldClockHoldsTheWaveformBand) {
    auto& gl = drovik::testgl::start();
    if (!gl.failure.empty()) GTEST_SKIP() << gl.failure;
    shapes::InitRuntimePrimitives();
    movingBand band;
    audio.band = &band;
    menu.OnEnter();
    ASSERT_TRUE(tick());
    auto img = drovik::NewImage(640, 360);
    auto draw = [&] {
        EXPECT_TRUE(drovik::testgl::frame([&] {
            img->Clear();
            menu.Draw(img.get());
        }));
        return drovik::testgl::pixels(img.get());
    };
    auto first = draw();
    // No tick lies between these two draws, so the difference can come from the band alone.
    EXPECT_NE(draw(), first) << "the band should follow the analysis while the clock runs";
    menu.MCPSetFrozen(true);
    auto held = draw();
    ASSERT_TRUE(tick());
    EXPECT_EQ(draw(), held);
}

TEST(StartButton, EdgesAreInside) {
    startButtonLayout b{100, 200, 50, 48};
    EXPECT_TRUE(b.contains(100, 200));
    // Right and bottom edges count as inside: 100 + 50 = 150 and 200 + 48 = 248.
    EXPECT_TRUE(b.contains(150, 248));
    EXPECT_FALSE(b.contains(150.5, 248));
    EXPECT_FALSE(b.contains(99.5, 220));
}

TEST(Grid, ScrollOffset) {
    EXPECT_DOUBLE_EQ(gridOffset(0), 0);
    EXPECT_DOUBLE_EQ(gridOffset(1), 10);
    EXPECT_NEAR(gridOffset(7), 10, 1e-9);  // 70 mod 60
}

}  // namespace
}  // namespace hw::mainmenu
