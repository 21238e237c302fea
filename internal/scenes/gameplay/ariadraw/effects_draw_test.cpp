#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/render/shapes/shape_cache.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/ariadraw/test_rig.hpp"
#include "internal/scenes/gameplay/ariadraw/effects_draw.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

// ARIA's battlefield effects in their simple forms, on a bare World.

namespace hw::gameplay::ariadraw {
namespace {

constexpr int effectsW = 640, effectsH = 360;

class AriaEffectsGolden : public ::testing::Test {
public:
    void SetUp() override {
        if (std::string why = startDrawTests(); !why.empty()) GTEST_SKIP() << why;
        target = drovik::NewImage(effectsW, effectsH);
        w.paths = {{{20, 180}, {300, 180}, {300, 60}, {620, 60}}};
        for (geom::Vec2 at : {geom::Vec2{120, 180}, geom::Vec2{300, 120}, geom::Vec2{480, 60}}) {
            Enemy* e = w.pools.getEnemy();
            initializeEnemyWithModsMode(e, data::GetEnemy("basic"), 0, at.X, at.Y, 1, data::NeutralModifier(), false);
            w.enemies.push_back(e);
        }
        w.enemies[0]->StunTimer = 1.5;
        w.enemies[2]->ARIAMarkedTimer = 3;
        static const data::StarUpgradeDef& dis = *data::GetStarUpgrade("star_dis_1");
        static const data::StarUpgradeDef& ff = *data::GetStarUpgrade("star_ff_1");
        static const data::StarUpgradeDef& dc = *data::GetStarUpgrade("star_dc_1");
        static const data::StarUpgradeDef& sf = *data::GetStarUpgrade("star_sf_1");
        a.firewalls.push_back({{240, 120}, {360, 120}, 5, &dis, 0, true, 0, false});
        w.ariaBoostZones.push_back({{160, 280}, 0.5, &ff, 0, false});
        a.daCapoGates.push_back({{200, 180}, 0, 4, &dc, 0});
        a.abilities[0] = {data::ARIAAbilityType::Sforzando, &sf, 0, 0};
        a.targetingSlot = 0;
        in.time = 0.5, in.pointerX = 470, in.pointerY = 80, in.screenW = effectsW, in.screenH = effectsH;
    }
    void TearDown() override {
        for (Enemy* e : w.enemies) releaseEnemyToPool(w, e);
        w.enemies.clear();
    }
    void frame() {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            target->Fill({0x0505, 0x0808, 0x1010, 0xffff});
            allocs.Reset();
            drawARIAEffects(target.get(), w, a, in);
            drawAllocs = allocs.Count();
        }));
    }

    World w;
    ariaState a;
    effectInputs in;
    std::unique_ptr<drovik::Image> target;
    hw::testing::AllocationCounter allocs;
    uint64_t drawAllocs = 0;
};

TEST_F(AriaEffectsGolden, BarrierZoneGateMarkStunAndPreview) {
    frame();
    auto px = drovik::testgl::pixels(target.get());
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "aria_effects", px, effectsW, effectsH);
    // The read-back above hands the engine's command storage over; it is
    // grown again on the frame after next, so the steady frame is the third.
    frame();
    frame();
    frame();
    EXPECT_EQ(drawAllocs, 0u);
}

}  // namespace
}  // namespace hw::gameplay::ariadraw
