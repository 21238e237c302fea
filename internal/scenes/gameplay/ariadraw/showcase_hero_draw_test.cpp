/*
 * Draws the showcase's two screens in a headless encounter and checks the composed pixels, and
 * checks where presses on the hero choice land. Each scene test sets the step, and whatever else
 * its screen reads, straight in the run's state, because the drawer answers only at its own step.
 * The picture tests then compose a few frames through the rig and read back the final image and
 * the allocation count of the last frame. The press test composes no frame and asks the drawer
 * directly, and the button layout is tested without a scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/ariadraw/overlay_draw.hpp"
#include "internal/scenes/gameplay/ariadraw/test_rig.hpp"
#include "internal/scenes/gameplay/aria/showcase_hero.hpp"
#include "internal/scenes/gameplay/aria/transmissions.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/vave.hpp"

// The hero showcase's choice and training offer on Mesa at 1920 by 1080,
// compared with golden pictures; HW_UPDATE_GOLDEN=1 rewrites them.

namespace hw::gameplay::ariadraw {
namespace {

class HeroShowcaseDraw : public ::testing::Test, public crispGoldenRig {
public:
    // A skip here also keeps the test body from running, so the tests may take the context and
    // images as ready. The fixed seed and drawer time keep the pictures repeatable, and mode,
    // level and seed are set before OnEnter starts the run.
    void SetUp() override {
        if (std::string why = startDrawTests(); !why.empty()) GTEST_SKIP() << why;
        images(1920, 1080);
        installAriaTextViews(s, &drawer);
        s.SetMode(ModeHeroShowcase);
        s.SetLevel(1);
        s.SetForcedSeed(5);
        s.OnEnter();
        drawer.in.time = 2.0;
    }
    heroShowcaseState& hs() { return SceneDoor::ariaRun(s).heroShowcase; }
    headlessEncounter enc;
    // Bound to a part of enc, so enc has to be declared, and with that built, before it.
    Scene& s = enc.scene;
    ariaOverlayDrawer drawer;
};

TEST_F(HeroShowcaseDraw, ChoiceCards) {
    hs().step = 17;
    SceneDoor::ariaRun(s).aria.heroCarouselIndex = 2;
    auto draw = [&] { drawer.drawHeroShowcaseChoice(target.get(), s); };
    // The rig resets its counter in each frame, so only the third frame's allocations are checked;
    // the first two may fill caches.
    for (int i = 0; i < 3; ++i) frame(draw);
    EXPECT_EQ(drawAllocs, 0u) << "after warm-up";
    // The card body the scroll works on, measured as drawn.
    double x = 0, y = 0, w = 0, h = 0, content = 0;
    ASSERT_TRUE(drawer.HeroCardBody(x, y, w, h, content));
    const rect card = heroCarouselCenterCard(drawer.in.metrics);
    // The body must lose at least 48 and less than 80 of the card's width to its margins: for a
    // 560 wide card that is above 480 and up to 512.
    EXPECT_GT(w, card.W - 80);
    EXPECT_LE(w, card.W - 48);
    EXPECT_GT(content, 100);
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "hero_showcase_choice", pixels(), W, H);
}

TEST_F(HeroShowcaseDraw, TrainingOffer) {
    hs().step = 19;
    // Focus goes to the second button, and the pulse is fixed because the glow of its accent
    // follows it.
    hs().offerIdx = 1;
    hs().pulse = 1.3;
    SceneDoor::ariaRun(s).aria.overlayActive = false;
    auto draw = [&] { drawer.drawHeroShowcaseTutorialOffer(target.get(), s); };
    // Like the choice, the texts and atlas pages settle over the first frames.
    for (int i = 0; i < 3; ++i) frame(draw);
    EXPECT_EQ(drawAllocs, 0u) << "after warm-up";
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "hero_showcase_offer", pixels(), W, H);
}

// A larger text scale grows the heading: the line under it moves down, clear of it.
TEST_F(HeroShowcaseDraw, TrainingOfferLineClearsItsHeadingAtEveryScale) {
    hs().step = 19;
    SceneDoor::ariaRun(s).aria.overlayActive = false;
    for (int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        // The text scale outlives the fixture, so the test sets it back to 100 at its end.
        ui::SetUIScalePercent(percent);
        auto draw = [&] { drawer.drawHeroShowcaseTutorialOffer(target.get(), s); };
        for (int i = 0; i < 3; ++i) frame(draw);
        const auto px = pixels();
        int headingBottom = -1, lineTop = H;
        // Rows 324 to 539 hold the heading, set at 0.36 of the height, and the line below it, and
        // stop short of the buttons at 550.
        for (int y = int(0.3 * H); y < H / 2; ++y)
            for (int x = W / 5; x < 4 * W / 5; ++x) {
                const uint8_t* p = &px[size_t(4 * (y * W + x))];
                // Cyan has little red, while the greyish white of the line has red and green close
                // together. The red limits, below 90 and above 120, keep one pixel from counting
                // as both.
                if (p[0] < 90 && p[1] > 160 && p[2] > 160) headingBottom = std::max(headingBottom, y);
                if (p[0] > 120 && p[1] > 120 && std::abs(int(p[0]) - int(p[1])) < 30) lineTop = std::min(lineTop, y);
            }
        // The start values -1 and H lie outside the scanned rows, so these two checks prove that
        // both texts were found before their places are compared.
        ASSERT_GE(headingBottom, 0);
        ASSERT_LT(lineTop, H / 2);
        EXPECT_LT(headingBottom, lineTop);
    }
    ui::SetUIScalePercent(100);
}

// Both screens veil the HUD under them: its queued labels darken with its panels.
TEST_F(HeroShowcaseDraw, VeilDarkensTheHUDsQueuedText) {
    SceneDoor::ariaRun(s).aria.overlayActive = false;
    struct Case {
        const char* name;
        int64_t step;
        void (ariaOverlayDrawer::*draw)(drovik::Image*, const sceneView&);
    };
    const Case cases[] = {
        {"hero choice", 17, &ariaOverlayDrawer::drawHeroShowcaseChoice},
        {"training offer", 19, &ariaOverlayDrawer::drawHeroShowcaseTutorialOffer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hs().step = c.step;
        // The label is queued in the same frame before the screen is drawn. If the screen did not
        // flush it first, it would be composed over the veil and stay near full white.
        frame([&] {
            ui::DrawUITextSized(target.get(), "SCORE 12345", 40, 1000, 32, {255, 255, 255, 255});
            (drawer.*c.draw)(target.get(), s);
        });
        const auto px = pixels();
        int brightest = 0;
        // Only the red channel is read, where the backdrop is 5. White under the veil keeps 55 of
        // 255, so the upper limit of 62 leaves a little room for rounding.
        for (int y = 990; y < 1050; ++y)
            for (int x = 30; x < 330; ++x) brightest = std::max(brightest, int(px[size_t(4 * (y * W + x))]));
        EXPECT_GT(brightest, 30);  // the label is there
        EXPECT_LE(brightest, 62);  // white under black at 200
    }
}

TEST_F(HeroShowcaseDraw, ChoicePressesOnTheDesktop) {
    hs().step = 17;
    // The card's top, its height and the gap of 15 put the box's top at 859.2; half is half the
    // box's width, with the label measured at the size used on wide screens.
    const double selectTop = 224.2 + 620 + 15, half = (60 + ui::MeasureVaveText("SELECT", 14)) / 2;
    struct Case {
        const char* name;
        double x, y, anim;
        int64_t want;
    };
    // The card spans 680 to 1240 here, so the back zone ends at 680 - 40 + 30 = 670 and the
    // forward zone starts at 1240 + 20 - 10 = 1250. The box ends 38 below its top, so 39 is just
    // outside.
    const Case cases[] = {
        {"left edge of the back zone, any height", 670, 5, 0, heroPressBack},
        {"just right of it", 671, 500, 0, heroPressNone},
        {"forward zone from 1250", 1250, 1070, 0, heroPressForward},
        {"select box", 960 - half + 1, selectTop + 2, 0, heroPressChoose},
        {"below the select box", 960, selectTop + 24 + 14 + 1, 0, heroPressNone},
        {"sliding: no browse", 100, 500, 0.4, heroPressNone},
        {"sliding: the select box still chooses", 960, selectTop + 10, 0.4, heroPressChoose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneDoor::ariaRun(s).aria.heroCarouselAnim = c.anim;
        EXPECT_EQ(drawer.ShowcaseChoicePress(s, c.x, c.y), c.want);
    }
    // The same point that chose a hero at step 17 must do nothing one step later.
    hs().step = 18;
    EXPECT_EQ(drawer.ShowcaseChoicePress(s, 960, selectTop + 10), heroPressNone);
}

TEST(HeroShowcaseOffer, ButtonsCentred) {
    // Two buttons of 340 with a gap of 36 lie at 602 to 942 and 978 to 1318, evenly about 960. The
    // narrow screen has 280 wide buttons and a gap of 20, so they start at 110 and 410.
    const auto wide = heroShowcaseOfferButtons(1920, 1080);
    EXPECT_DOUBLE_EQ(wide[0].X, 960 - 358);
    EXPECT_DOUBLE_EQ(wide[1].X, 960 + 18);
    EXPECT_DOUBLE_EQ(wide[0].Y, 550);
    EXPECT_DOUBLE_EQ(wide[1].W, 340);
    EXPECT_DOUBLE_EQ(wide[1].H, 56);
    const auto narrow = heroShowcaseOfferButtons(800, 600);
    EXPECT_DOUBLE_EQ(narrow[0].X, 400 - 290);
    EXPECT_DOUBLE_EQ(narrow[1].X, 400 + 10);
    EXPECT_DOUBLE_EQ(narrow[0].W, 280);
}

}  // namespace
}  // namespace hw::gameplay::ariadraw
