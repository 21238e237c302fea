/*
 * Draws sample screens into off-screen images, compares them with stored pictures, and checks that
 * a warmed-up frame allocates nothing. The fixture owns the images and one toast display; its
 * frame method runs the whole crisp-text sequence around a draw callback and leaves the result in
 * finalImg, which the tests read back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/draw/sdf.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/ui/aria_text.hpp"
#include "internal/ui/sample_screen.hpp"
#include "internal/ui/spotlight.hpp"
#include "internal/ui/uitest_rig.hpp"

// Golden pictures of the toolkit, drawn on Mesa; HW_UPDATE_GOLDEN=1 rewrites
// them.

namespace hw::ui {
namespace {

constexpr int W = 640, H = 360;

// At most 0.5% of the channels may differ by more than 4.
void expectGolden(const std::string& name, drovik::Image* img) {
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, name, drovik::testgl::pixels(img), W, H,
                                        {rendertesting::golden::Count::Channels, 200});
}

class GoldenTest : public testing::UITest {
public:
    void SetUp() override {
        UITest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it is tested here
        // before any image is made.
        if (IsSkipped()) return;
        // The cache outlives a single test, so it is set up only when none exists yet.
        if (!shapes::shapeCache()) shapes::InitShapeCacheWithQuality(2);
        scene = drovik::NewImage(W, H);
        layer = drovik::NewImage(W, H);
        finalImg = drovik::NewImage(W, H);
        PrepareCrispUIResources(layer.get());
        toasts = NewToastDisplay();
        toasts.Push("ACHIEVEMENT UNLOCKED", "First Light", "Place your first tower");
        // No test updates the toasts again, so the frames compared with each other start from the
        // same toast state.
        toasts.Update(1);
    }
    // One host-like frame: the scene inside a crisp frame, then the queued
    // text onto the final image, by replay or by regions.
    void frame(bool replay, const std::function<void(drovik::Image*)>& draw) {
        scene->Fill(drovik::Color{0x0808, 0x0c0c, 0x1414, 0xffff});
        BeginCrispUIFrame(scene.get(), layer.get());
        draw(scene.get());
        // The argument only asks for replay; the returned flag decides whether the queued commands
        // are replayed.
        auto [regions, doReplay] = FinishCrispUIFrameForDirectReplay(replay);
        finalImg->Clear();
        // The scene was filled opaque, so it must go down before the text or it would cover it.
        finalImg->DrawImage(scene.get(), nullptr);
        if (doReplay) ReplayCrispUICommands(finalImg.get());
        CompositeCrispUIRegions(finalImg.get(), layer.get(), regions, nullptr);
    }
    std::unique_ptr<drovik::Image> scene, layer, finalImg;
    ToastDisplay toasts;
};

TEST_F(GoldenTest, MenuScreenAlikeByReplayAndByRegions) {
    frame(true, [&](drovik::Image* s) { sample::DrawScreen(s, toasts, 32, 0); });
    // Copied out now, because the next frame draws into the same finalImg.
    auto replayed = drovik::testgl::pixels(finalImg.get());
    expectGolden("menu_screen", finalImg.get());
    frame(false, [&](drovik::Image* s) { sample::DrawScreen(s, toasts, 32, 0); });
    auto composited = drovik::testgl::pixels(finalImg.get());
    size_t off = 0;
    // Counts channels, not pixels: a difference of 8 passes, 9 counts, and up to 1 % may count.
    for (size_t i = 0; i < replayed.size(); i++) off += std::abs(int(replayed[i]) - int(composited[i])) > 8;
    EXPECT_LE(off, replayed.size() / 100);
}

TEST_F(GoldenTest, HighContrastAndScaledMenuScreen) {
    // Both settings are read while text is drawn, so they are set before the frame.
    SetHighContrastText(true);
    SetUIScalePercent(125);
    frame(true, [&](drovik::Image* s) { sample::DrawScreen(s, toasts, 30, 0); });
    expectGolden("menu_screen_contrast_125", finalImg.get());
}

TEST_F(GoldenTest, SpotlightAndAriaViewport) {
    // As in the game: the highlight rings and their disc come from the
    // distance-field renderer.
    ASSERT_TRUE(shapes::InitSDF().has_value());
    Spotlight sp;
    sp.SetHighlight(std::vector<SpotlightRect>{{60, 200, 120, 60, {0, 255, 255, 255}}},
                    "Place a tower on the glowing pad.");
    // A fixed time instead of a running clock keeps the picture the same on every run.
    sp.Time = 5;
    ARIATextViewportState st;
    ARIATextStyle style{{}, {}, 14, true, true};
    std::string text = "ARIA: Incoming transmission. The swarm gathers at the northern gate; hold the line "
                       "until the relay is charged. Every tower you place draws power from the core.";
    frame(true, [&](drovik::Image* s) {
        DrawInfoCard(s, 380, 200, 240, 120, RGBA{0, 255, 255, 255}, RGBA{});
        // The viewport spans 392 to 602 and 210 to 310, inside the card's 380 to 620 and 200 to
        // 320.
        DrawARIATextViewport(s, text, &st, true, 392, 210, 210, 100, style);
        sp.Draw(s, W, H);
    });
    expectGolden("spotlight_aria", finalImg.get());
}

TEST_F(GoldenTest, AScreenOfTextAndPanelsAllocatesNothingAfterWarmUp) {
    // Captures no more than the this pointer, which common std::function implementations store
    // inline; a larger capture could allocate inside the counted frame.
    auto draw = [&](drovik::Image* s) { sample::DrawScreen(s, toasts, 300, 1); };
    // The engine settles its images over the first few frames.
    for (int i = 0; i < 8; i++) ASSERT_TRUE(drovik::testgl::frame([&] { frame(true, draw); }));
    // Starts at 1 so the test fails if the callback below never runs.
    uint64_t n = 1;
    ASSERT_TRUE(drovik::testgl::frame([&] {
        // Counts from inside the engine's frame, after the warm-up, so only the toolkit's own
        // drawing is measured.
        hw::testing::AllocationCounter ac;
        frame(true, draw);
        n = ac.Count();
    }));
    EXPECT_EQ(n, 0u);
}

}  // namespace
}  // namespace hw::ui
