/*
 * Draws whole gameplay frames off screen and checks what a running rewind changes in them. The
 * fixture holds one encounter, one renderer and three images; its frame method composes into
 * finalImg, which pixels then reads back. The renderer has to be prepared for the encounter's
 * world before the first frame. Tests that set a rewind against live play change the reprise state
 * the frame inputs point to, then draw again. Where GL cannot start, the tests are skipped.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <memory>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/testing/crisp_frame.hpp"
#include "internal/render/testing/flat_waveform.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/render/reprise_rewind.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"

namespace hw::gameplay::render {
namespace {

constexpr int rewindW = 1920, rewindH = 1080;

class RewindGolden : public ::testing::Test {
public:
    // A failed GL start only returns here, before any shape resource is made; SetUp then sees the
    // same failure and skips each test. The shape cache is built only when none exists yet.
    static void SetUpTestSuite() {
        data::Init();
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) return;
        shapes::InitRuntimePrimitives();
        if (!shapes::shapeCache()) shapes::InitShapeCacheWithQuality(2);
    }
    void SetUp() override {
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
        scene = drovik::NewImage(rewindW, rewindH);
        layer = drovik::NewImage(rewindW, rewindH);
        finalImg = drovik::NewImage(rewindW, rewindH);
        ui::PrepareCrispUIResources(layer.get());
    }
    // Allocations are counted around drawProductionFrame alone, so what the composing does before
    // and after it stays out of frameAllocs. The count is reset for each frame, so it always
    // speaks of the last one drawn.
    void frame(const frameInputs& in) {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            rendertesting::composeCrispFrame(scene.get(), layer.get(), finalImg.get(), {0x0505, 0x0808, 0x1010, 0xffff},
                                             [&] {
                                                 allocs.Reset();
                                                 r.drawProductionFrame(scene.get(), enc.scene.world(),
                                                                       enc.scene.presentation(), in);
                                                 frameAllocs = allocs.Count();
                                             });
        }));
    }
    std::vector<std::uint8_t> pixels() {
        auto px = drovik::testgl::pixels(finalImg.get());
        // Alpha is every fourth byte from index 3, and overwriting it keeps blending leftovers in
        // that channel out of the comparisons.
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // the frame is opaque on screen
        return px;
    }

    headlessEncounter enc;
    battlefieldRenderer r;
    std::unique_ptr<drovik::Image> scene, layer, finalImg;
    hw::testing::AllocationCounter allocs;
    uint64_t frameAllocs = 0;
};

// Level 15 with towers in play, rewinding: half the animation time in, the
// field shown 1.5 s back, blended between two snapshots.
TEST_F(RewindGolden, HalfwayThroughARewind) {
    SceneDoor::ariaRun(enc.scene).aria.mcpSkipBriefing = true;
    SceneDoor::dev(enc.scene).skipTowerShowcase = true;
    enc.enterCampaign(15, 1, 1, 1);
    const auto* pulse = data::GetTower("pulse");
    ASSERT_NE(pulse, nullptr);
    const std::pair<double, double> at[] = {{700, 420}, {1000, 600}, {1300, 380}};
    for (auto [x, y] : at) (void)placeTowerCore(enc.scene, pulse, 0, x, y);
    // The snapshots and the enemies in them come from real updates, so the rewind below has a past
    // to show; the checks that follow make sure of both before any drawing.
    for (int i = 0; i < 800; ++i) ASSERT_TRUE(enc.scene.Update().has_value());
    const RepriseState* st = enc.scene.repriseView().repriseState;
    ASSERT_NE(st, nullptr);
    ASSERT_FALSE(enc.scene.world().enemies.empty());
    startRepriseRewind(enc.scene, true);
    ASSERT_TRUE(st->RewindActive);
    sceneRepriseRewinder rewinder(enc.scene);
    // 75 steps of 1/60 s come to 1.25 s of animation.
    for (int i = 0; i < 75; ++i) rewinder.AdvanceRewind(1.0 / 60);
    auto [a, b, t] = getRewindFrame(enc.scene);
    // With no second snapshot there would be nothing to blend towards, and the golden image would
    // not cover the gliding.
    ASSERT_NE(b, nullptr);

    r.prepareEncounter(enc.scene.world());
    prepareReprisePresentation(r.rewind, enc.scene);
    frameInputs in;
    in.reprise = st;
    // Batches made on first use, such as the grid's, may allocate in this frame; only the second
    // one must draw without allocating.
    frame(in);  // warm-up
    frame(in);
    EXPECT_EQ(frameAllocs, 0u);
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "reprise_rewind", pixels(), rewindW, rewindH);
}

TEST_F(RewindGolden, NothingIsShownWithoutASnapshot) {
    enc.enterOpenField(15, 1);
    RepriseState& st = *SceneDoor::repriseRun(enc.scene).repriseState;
    r.prepareEncounter(enc.scene.world());
    frameInputs in;
    in.reprise = &st;
    frame(in);
    const auto live = pixels();
    // The inputs hold a pointer to this same state, so setting the flag is enough to change the
    // next frame, and nothing else differs between the two.
    st.RewindActive = true;  // a rewind with no snapshot to show
    frame(in);
    const auto rewinding = pixels();
    // Nothing of the overlay: no tint, no bars, no title.
    for (auto [x, y] : {std::pair{10, 10}, std::pair{960, 20}, std::pair{960, 1060}, std::pair{960, 520}}) {
        // Four bytes a pixel, row by row: (960, 20) starts at 4 * (20 * 1920 + 960) = 157440.
        const size_t i = 4 * (size_t(y) * rewindW + size_t(x));
        EXPECT_EQ((std::array{live[i], live[i + 1], live[i + 2]}),
                  (std::array{rewinding[i], rewinding[i + 1], rewinding[i + 2]}))
            << x << "," << y;
    }
}

// A connected guest keeps no ring: the host's field, as its frames brought
// it, stays on screen, and the overlay runs over it.
TEST_F(RewindGolden, AGuestShowsTheLiveFieldUnderTheOverlay) {
    enc.enterOpenField(15, 1);
    const auto* pulse = data::GetTower("pulse");
    ASSERT_NE(pulse, nullptr);
    const double tx = 1000, ty = 600;
    ASSERT_NE(placeTowerCore(enc.scene, pulse, 0, tx, ty), nullptr);
    RepriseState& st = *SceneDoor::repriseRun(enc.scene).repriseState;
    // An empty ring is what sets this case apart: the field must come from the live world, as
    // there is no snapshot to draw it from.
    ASSERT_EQ(st.Count, 0) << "the guest's state holds no snapshot";
    r.prepareEncounter(enc.scene.world());
    prepareReprisePresentation(r.rewind, enc.scene);
    frameInputs in;
    in.reprise = &st;
    in.connectedGuest = true;
    frame(in);
    const auto live = pixels();
    st.RewindActive = true;
    // The timer stands at half the animation's length. The rewinder never runs here, so the test
    // fills in these fields itself.
    st.RewindAnimDur = 2.5, st.RewindTimer = 1.25, st.RewindGameDur = 6;
    frame(in);
    const auto rewinding = pixels();
    auto at = [](const std::vector<std::uint8_t>& px, int x, int y) {
        const size_t i = 4 * (size_t(y) * rewindW + size_t(x));
        return std::array<int, 3>{px[i], px[i + 1], px[i + 2]};
    };
    // Sums the channel differences, from 0 for equal colours to 765 for black against white; (10,
    // 20, 30) and (13, 18, 30) are 5 apart.
    auto apart = [](std::array<int, 3> a, std::array<int, 3> b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    };
    // The top and bottom bars and the tint.
    for (auto [x, y] : {std::pair{960, 20}, std::pair{960, 1060}, std::pair{700, 300}})
        EXPECT_GT(apart(at(live, x, y), at(rewinding, x, y)), 8) << x << "," << y;
    // The tower is still drawn: its body stands out of the field beside it as it did live.
    const int cx = int(tx), cy = int(ty), fx = int(tx) + 120, fy = int(ty);
    // The live contrast is asserted first, since without it the next check would prove nothing.
    // The bound drops from 40 to 30 there because the overlay's tint may flatten the contrast.
    ASSERT_GT(apart(at(live, cx, cy), at(live, fx, fy)), 40);
    EXPECT_GT(apart(at(rewinding, cx, cy), at(rewinding, fx, fy)), 30) << "the field went on being drawn";
    // Speaks of the rewinding frame, the last one drawn; the live frame before it served as the
    // warm-up.
    EXPECT_EQ(frameAllocs, 0u);
}

// The music's waveform behind the field runs backwards while a rewind
// plays, on either seat, and forwards again once it ends.
TEST_F(RewindGolden, TheWaveformRunsBackwardsThroughARewind) {
    rendertesting::flatWaveformAudio audio;
    audio.warmth = 0.5, audio.timeSeconds = 2;
    enc.enterOpenField(15, 1);
    RepriseState& st = *SceneDoor::repriseRun(enc.scene).repriseState;
    r.prepareEncounter(enc.scene.world());
    // The cast gives null for any other kind of waveform, and the assertion stops the test before
    // the uniforms are read.
    auto* wave = dynamic_cast<shapes::WaveformShader*>(r.waveform.get());
    ASSERT_NE(wave, nullptr);
    for (const bool guest : {false, true}) {
        SCOPED_TRACE(guest ? "guest" : "host");
        frameInputs in;
        in.reprise = &st;
        in.connectedGuest = guest;
        in.waveformAudio = &audio;
        // The timer and duration stay the same through both passes below, so the direction can
        // follow only from RewindActive.
        st.RewindAnimDur = 2.5, st.RewindTimer = 1;
        // The rewinding frame comes first, so that the second shows the flag being cleared again
        // rather than never having been set.
        for (const bool rewinding : {true, false}) {
            st.RewindActive = rewinding;
            frame(in);
            EXPECT_EQ(wave->uniformBlock().Reversed, rewinding ? 1.f : 0.f) << rewinding;
        }
    }
}

}  // namespace
}  // namespace hw::gameplay::render
