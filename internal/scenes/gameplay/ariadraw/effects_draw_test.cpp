#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/data/enemies.hpp"
#include "internal/data/star_upgrades.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/shapes/aria_effects.hpp"
#include "internal/render/shapes/tower_effects.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/ariadraw/test_rig.hpp"
#include "internal/scenes/gameplay/ariadraw/effects_draw.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

// ARIA's battlefield effects, in their simple forms and through their
// shaders, on a bare World.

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
    void frame() { frameOn(target.get()); }
    void frameOn(drovik::Image* img) {
        ASSERT_TRUE(drovik::testgl::frame([&] {
            img->Fill({0x0505, 0x0808, 0x1010, 0xffff});
            allocs.Reset();
            drawARIAEffects(img, w, a, in);
            drawAllocs = allocs.Count();
        }));
    }

    // Compiles every effect shader the drawing uses; false: one failed.
    static bool compileShaders() {
        for (auto init : {shapes::InitEnergyBeamShader, shapes::InitFrostBarrierShader, shapes::InitFortissimoShader,
                          shapes::InitDaCapoShader, shapes::InitSforzandoShader, shapes::InitFermataShader})
            if (!init().has_value()) return false;
        return true;
    }
    std::vector<std::uint8_t> opaque(drovik::Image* img) {
        auto px = drovik::testgl::pixels(img);
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        return px;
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

class AriaEffectShaders : public AriaEffectsGolden {
public:
    void SetUp() override {
        AriaEffectsGolden::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(compileShaders());
        in.shaders = registeredARIAEffectShaders();
        // A boosted tower inside the zone gets the zone's spectrum ring.
        tower.Def = data::GetTower("pulse");
        tower.Pos = {160, 280};
        tower.ARIABoostDamage = 1.5;
        w.towers.push_back(&tower);
        for (size_t i = 0; i < in.spectrum.size(); ++i) in.spectrum[i] = float(i % 8) / 8;
        static const data::StarUpgradeDef& fm = *data::GetStarUpgrade("star_fm_1");
        a.abilities[1] = {data::ARIAAbilityType::Fermata, &fm, 0, 0};
        // The diminuendo mutation's barrier is the frost wall.
        static const data::StarUpgradeDef frost = [] {
            data::StarUpgradeDef d = *data::GetStarUpgrade("star_dis_1");
            d.MutationID = "diminuendo";
            return d;
        }();
        a.firewalls.push_back({{380, 300}, {600, 300}, 5, &frost, 0, true, 0, false});
    }
    void TearDown() override {
        shapes::SetLayoutScaleSource(nullptr);
        w.towers.clear();
        AriaEffectsGolden::TearDown();
    }
    Tower tower;
};

// Barriers (energy and frost), boosted tower, zone, gate and mark through
// their shaders, at the reference size and at half of it.
TEST_F(AriaEffectShaders, ShadersDrawAtTwoSizes) {
    frame();
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "aria_effect_shaders", opaque(target.get()), effectsW, effectsH);
    static const double half = 0.5;
    shapes::SetLayoutScaleSource(&half);
    auto small = drovik::NewImage(effectsW / 2, effectsH / 2);
    frameOn(small.get());
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "aria_effect_shaders_half", opaque(small.get()), effectsW / 2,
                                        effectsH / 2);
    frame();
    frame();
    frame();
    EXPECT_EQ(drawAllocs, 0u);
}

// Reduced quality keeps the shader for the barriers only: without a barrier
// the frame is the simple forms' frame.
TEST_F(AriaEffectShaders, ReducedQualityDrawsTheSimpleForms) {
    a.firewalls.clear();
    in.reducedQuality = true;
    frame();
    const auto reduced = opaque(target.get());
    in.shaders = {};
    frame();
    EXPECT_EQ(reduced, opaque(target.get()));
}

// After the flash the Fermata pass stays, dimmer, while an enemy is stunned;
// with nobody stunned it is gone.
TEST_F(AriaEffectShaders, FermataOutlastsItsFlashWhileAnEnemyIsStunned) {
    a.firewalls.clear(), a.daCapoGates.clear(), a.targetingSlot = -1;
    w.ariaBoostZones.clear();
    w.enemies[2]->ARIAMarkedTimer = 0;
    w.enemies[0]->StunTimer = 0;
    in.pointerX = in.pointerY = -500;
    frame();
    const auto bare = opaque(target.get());
    a.empFlashTimer = 0.15;
    a.empStunDuration = 2;
    frame();
    const auto flash = opaque(target.get());
    a.empFlashTimer = 0;
    w.enemies[1]->StunTimer = 1;
    frame();
    const auto after = opaque(target.get());
    a.empStunDuration = 0;  // the same stunned enemy without the pass
    frame();
    const auto stunOnly = opaque(target.get());
    a.empStunDuration = 2;
    w.enemies[1]->StunTimer = 0;
    frame();
    EXPECT_NE(flash, bare);
    EXPECT_NE(after, stunOnly);
    EXPECT_EQ(bare, opaque(target.get()));
}

}  // namespace
}  // namespace hw::gameplay::ariadraw
