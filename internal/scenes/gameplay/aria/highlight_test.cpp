/*
 * Checks the tutorial's hint wording and its highlight plan on a headless scene. Both tests enter
 * an open field, switch the world to tutorial mode and then write the tutorial state directly, so
 * no step has to be played through.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/scenes/gameplay/aria/highlight.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {
namespace {

// It defines no PadButtonLabel, which is why the pad rows below expect the fallback labels in
// brackets, such as [CONFIRM].
class deviceInput final : public InputView {
public:
    bool pad = false;
    bool Focused() override { return true; }
    bool ActionPressed(std::string_view) override { return false; }
    bool VirtualCursorActive() override { return pad; }
};

TEST(TutorialHints, WordingByStepTimeAndDevice) {
    headlessEncounter enc;
    deviceInput in;
    Scene& s = enc.scene;
    enc.enterOpenField(1, 1);
    s.SetInput(&in);
    SceneDoor::world(s).gameMode = ModeTutorial;
    tutorialState& t = SceneDoor::ariaRun(s).tutorial;
    struct Case {
        const char* name;
        int64_t step;
        double elapsed;
        bool pad;
        int64_t screenClass;
        int64_t pending;
        const char* want;
    };
    const Case cases[] = {
        {"short form for every device", 2, 6.9, true, 0, 0, "Select Pulse Emitter. Credits buy towers for this stage."},
        {"mouse at 7 s", 2, 7, false, 0, 0, "Press [1] or click Pulse Emitter in the tower panel"},
        {"pad falls back to the bracketed label", 3, 8, true, 0, 0,
         "Move the cursor near the pulsing circle and press [CONFIRM]"},
        {"touch on the phone", 6, 9, false, 2, 0, "Tap on your placed tower to select it"},
        {"step 4 for all", 4, 20, false, 0, 0, "Watch the lane"},
        {"observation pause shows nothing", 3, 8, false, 0, 4, ""},
        {"step 1 shows nothing", 1, 8, false, 0, 0, ""},
        {"free play shows nothing", 14, 8, false, 0, 0, ""},
        {"speed with the pad", 13, 8, true, 0, 0, "Press [SPEED UP] or [SPEED DOWN] to change game speed"},
    };
    // Shared by all rows on purpose: the observation pause row follows one that leaves "Watch the
    // lane" here, so its empty result also proves that the old text is cleared.
    std::string out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row sets all of its inputs again, because the scene is shared and a pending step
        // or pad left over would change the next row's wording.
        t.step = c.step, t.stepElapsed = c.elapsed, t.pendingStep = c.pending;
        in.pad = c.pad;
        SceneDoor::host(s).screenClass = c.screenClass;
        tutorialHintText(s, out);
        EXPECT_EQ(out, c.want);
    }
}

TEST(TutorialHints, StepFourFramesTowersInTheirColourWithoutDimming) {
    headlessEncounter enc;
    Scene& s = enc.scene;
    enc.enterOpenField(1, 1);
    SceneDoor::world(s).gameMode = ModeTutorial;
    SceneDoor::ariaRun(s).tutorial.step = 4;
    guidedHighlight h;
    tutorialHudRects hud;
    // The HUD rectangles are all absent here, so the step has to draw without them.
    ASSERT_TRUE(tutorialHighlight(s, hud, h));
    EXPECT_TRUE(h.framesOnly);
    EXPECT_EQ(h.caption, "Watch the lane");
    EXPECT_TRUE(h.text.empty());
    // Step 8 of the full path frames the whole game area without a pulse circle.
    SceneDoor::ariaRun(s).tutorial.step = 8;
    ASSERT_TRUE(tutorialHighlight(s, hud, h));
    // An assertion that stops the test, since rects[0] is read next. The plan is the one step 4
    // filled, so a count of one also shows that nothing piled up. The expected 300 and 1600 are
    // guidedGameArea's desktop values.
    ASSERT_EQ(h.rects.size(), 1u);
    EXPECT_EQ(h.rects[0].X, 300);
    EXPECT_EQ(h.rects[0].W, 1600);
    EXPECT_TRUE(h.rects[0].NoPulseCircle);
}

}  // namespace
}  // namespace hw::gameplay
