/*
 * Renders the tower preview into an 800 by 500 image and checks its pixels, its heap allocations
 * and its simulated time. Most tests set up a preview, advance it by fixed steps and draw it
 * inside a test GL frame, while the host tests let towerPreviewHost do the set-up and ticking. A
 * constant clock and fixed steps keep the pictures repeatable.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/render/shapes/enemy_liquid.hpp"
#include "internal/render/shapes/projectile_effects.hpp"
#include "internal/render/shapes/tower_effects.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/ariadraw/test_rig.hpp"
#include "internal/scenes/gameplay/ariadraw/tower_preview_draw.hpp"
#include "internal/scenes/gameplay/aria/tower_preview.hpp"

// The hub's tower preview on Mesa, compared with a golden picture;
// HW_UPDATE_GOLDEN=1 rewrites it.

namespace hw::gameplay::ariadraw {
namespace {

constexpr int previewW = 800, previewH = 500;
// The same value on each call keeps real time out of the simulation, which a stored picture needs.
int64_t fixedClock() { return 7; }

// The shared effect shaders, compiled once for the tests that want them.
void initEffectShaders() {
    ASSERT_TRUE(shapes::InitPlasmaChargeShader());
    ASSERT_TRUE(shapes::InitEnergyBeamShader());
    ASSERT_TRUE(shapes::InitPhaseDisruptShader());
    ASSERT_TRUE(shapes::InitTeslaBoltShader());
    ASSERT_TRUE(shapes::InitAccretionDiskShader());
    ASSERT_TRUE(shapes::InitPulseOrbShader());
    ASSERT_TRUE(shapes::InitBlastOrbShader());
    ASSERT_TRUE(shapes::InitEnemyLiquidShader());
}

// A set whose pointers are all null forces the plain shapes. Leaving the look's pointer null would
// mean the installed shaders instead, and those may exist already if another test created them.
const previewShaders noShaders{};
const towerPreviewLook plainLook{0, 0, false, &noShaders};

class TowerPreviewDraw : public ::testing::Test {
public:
    void SetUp() override {
        // Skipping here also keeps the test body from running, so no test sees the target still
        // null.
        if (std::string why = startDrawTests(); !why.empty()) GTEST_SKIP() << why;
        target = drovik::NewImage(previewW, previewH);
    }
    // The hub's box, then the preview; the count is of the preview alone.
    void frame() {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            target->Fill({0x0505, 0x0808, 0x1010, 0xffff});
            shapes::DrawRect(target.get(), {10, 15, 25, 200}, 100, 50, 600, 400);
            // Reset after the box is drawn and read right after DrawDemo, so the fill and the box
            // stay out of the count.
            allocs.Reset();
            drawer.DrawDemo(target.get(), preview, nullptr, look);
            drawAllocs = allocs.Count();
        }));
    }
    std::vector<std::uint8_t> pixels() {
        auto px = drovik::testgl::pixels(target.get());
        // Sets each fourth byte, the alpha, to 255, so comparisons depend on colour alone.
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        return px;
    }
    TowerPreview preview{&fixedClock};
    towerPreviewDrawer drawer;
    towerPreviewLook look = plainLook;
    std::unique_ptr<drovik::Image> target;
    hw::testing::AllocationCounter allocs;
    uint64_t drawAllocs = 0;
};

TEST_F(TowerPreviewDraw, NothingBeforeTheFirstTick) {
    preview.SetupDemo("beam", 100, 50, 600, 400);
    frame();
    const auto before = pixels();
    // Paints the background and box again without calling DrawDemo; equal pixels show that the
    // earlier call added nothing.
    ASSERT_TRUE(drovik::testgl::frame([&] {
        target->Fill({0x0505, 0x0808, 0x1010, 0xffff});
        shapes::DrawRect(target.get(), {10, 15, 25, 200}, 100, 50, 600, 400);
    }));
    EXPECT_EQ(pixels(), before);
}

// Without the effect shaders: the beam's lines, silhouettes with kernels.
TEST_F(TowerPreviewDraw, BeamAtWork) {
    preview.SetupDemo("beam", 100, 50, 600, 400);
    for (int i = 0; i < 240; ++i) preview.UpdateDemo(1.0 / 60);
    // Each frame overwrites drawAllocs, so only the third is judged and the first two may still
    // fill caches.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(drawAllocs, 0u) << "after warm-up";
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "tower_preview_beam", pixels(), previewW, previewH);
}

// With them: the plasma charge, the energy beam and liquid bodies.
TEST_F(TowerPreviewDraw, BeamWithEffectShaders) {
    initEffectShaders();
    // The default look has no shader set, so DrawDemo takes the installed ones; they have to be
    // created before the first frame.
    look = {};
    preview.SetupDemo("beam", 100, 50, 600, 400);
    for (int i = 0; i < 240; ++i) preview.UpdateDemo(1.0 / 60);
    // Makes sure the golden picture really includes damage numbers.
    ASSERT_FALSE(preview.marks().numbers.empty());
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(drawAllocs, 0u) << "after warm-up";
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "tower_preview_beam_shaders", pixels(), previewW, previewH);
}

// The hub's side: its box, a tesla's bolts and chain, particles and damage
// numbers, all from one host.
TEST_F(TowerPreviewDraw, HostDrawsBoxTeslaParticlesAndNumbers) {
    initEffectShaders();
    towerPreviewHost host(&fixedClock);
    const DemoBounds box{100, 50, 600, 400};
    bool chained = false;
    // Stops at the first tick with at least two hits, so the picture holds a bolt between hits as
    // well as the one from the tower. 400 ticks are the limit.
    for (int i = 0; i < 400 && !chained; ++i) {
        host.tick("tesla", box);
        chained = host.preview()->world().towers[0]->TeslaChainCount > 1;
    }
    ASSERT_TRUE(chained);
    ASSERT_GT(host.effects()->particles().Count(), 0);
    ASSERT_FALSE(host.preview()->marks().numbers.empty());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            target->Fill({0x0505, 0x0808, 0x1010, 0xffff});
            // Here the host draws the box itself, so its allocations are counted too, unlike in
            // frame().
            allocs.Reset();
            host.draw(target.get());
            drawAllocs = allocs.Count();
        }));
    }
    EXPECT_EQ(drawAllocs, 0u) << "after warm-up";
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "tower_preview_host_tesla", pixels(), previewW, previewH);
}

// A new tower or box sets the preview up again; the same ones only tick it.
TEST_F(TowerPreviewDraw, HostRebuildsOnANewTowerOrBox) {
    towerPreviewHost host(&fixedClock);
    DemoBounds box{100, 50, 600, 400};
    for (int i = 0; i < 120; ++i) host.tick("pulse", box);
    const double t = host.preview()->world().time;
    host.tick("pulse", box);
    EXPECT_NEAR(host.preview()->world().time, t + 1.0 / 60, 1e-12) << "same tower and box: no rebuild";
    box.W = 500;
    host.tick("pulse", box);
    // After about 2 seconds of ticking, the time is back at a single step: the changed width
    // rebuilt the preview, and the same tick then advanced it once.
    EXPECT_NEAR(host.preview()->world().time, 1.0 / 60, 1e-12);
    EXPECT_EQ(host.preview()->demo().bounds, box);
    host.tick("sniper", box);
    EXPECT_EQ(host.preview()->demo().towerID, "sniper");
    EXPECT_EQ(host.preview()->world().towers[0]->Def, data::GetTower("sniper"));
}

TEST_F(TowerPreviewDraw, DeadEnemiesAreNotDrawn) {
    preview.SetupDemo("no_such_tower", 100, 50, 600, 400);
    preview.UpdateDemo(1.0 / 60);
    frame();
    const auto alive = pixels();
    // Nothing ticks between the three pictures, so the enemies alone differ: living, flagged dead,
    // then removed. The last two must match, which shows that a dead enemy leaves no trace.
    for (Enemy* e : preview.worldForTests().enemies) e->Dead = true;
    frame();
    EXPECT_NE(pixels(), alive);
    const auto dead = pixels();
    preview.worldForTests().enemies.clear();
    frame();
    EXPECT_EQ(pixels(), dead);
}

}  // namespace
}  // namespace hw::gameplay::ariadraw
