/*
 * Draws the effects into small off-screen images and checks pixels, queued geometry and the last
 * uniforms sent. Fixtures create the shaders they need on top of a scaled GL fixture, whose scale
 * member stands for the layout scale. The effect objects are shared between tests, so tests that
 * queue work reset the batch or renderer first. Expected positions are worked out from radii,
 * margins and scale rather than compared with stored pictures. Other checks cover refused input,
 * memory returned after an encounter and frames that must not allocate.
 */
#include <functional>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/render/testing/frame_allocations.hpp"
#include "internal/draw/effect.hpp"
#include "internal/render/shapes/memory_trim.hpp"
#include "internal/render/shapes/aria_effects.hpp"
#include "internal/render/shapes/encounter_frame_effects.hpp"
#include "internal/render/shapes/lanes.hpp"
#include "internal/render/shapes/projectile_effects.hpp"
#include "internal/render/shapes/status_effects.hpp"
#include "internal/render/shapes/tower_aura.hpp"
#include "internal/render/shapes/tower_effects.hpp"
#include "internal/render/shapes/water.hpp"
#include "internal/render/shapes/wireframe_shaders.hpp"
#include "internal/render/shapes/warmup.hpp"
#include "internal/render/shapes/waveform_shader.hpp"

namespace hw::shapes {
namespace {

// Looks at all four channels, so opaque black counts as drawn through its alpha. A false result
// means the image is still fully transparent and black.
bool anyPixel(drovik::Image* img) {
    for (std::uint8_t b : drovik::testgl::pixels(img)) {
        if (b) return true;
    }
    return false;
}

class EffectsTest : public hw::rendertesting::ScaledGLTest {
public:
    void SetUp() override {
        ScaledGLTest::SetUp();
        // A skip raised in the base SetUp does not stop this function, so it has to return itself
        // before creating shaders without a context. A failed ASSERT below keeps the test body
        // from running.
        if (IsSkipped()) return;
        for (auto init : {InitPulseOrbShader, InitBlastOrbShader, InitAccretionDiskShader, InitShockwaveShader,
                          InitToxicPoolShader}) {
            auto r = init();
            ASSERT_TRUE(r.has_value()) << r.error().Message();
        }
    }
};

// Needs no GL fixture: the shader is null and the batch is never drawn, so this exercises the
// queue and its storage alone.
TEST(ShaderBatchTest, QuadsAndCapacity) {
    ShaderBatch b(nullptr, 1);
    // The starting storage holds 64 quads, at four vertices and six indices each: 64 * 4 = 256 and
    // 64 * 6 = 384.
    EXPECT_EQ(b.vertexCapacity(), 256u);
    EXPECT_EQ(b.indexCapacity(), 384u);
    b.AddQuad(4, 4, 0, 0, 1, 2, 3, 1);
    b.AddQuad(8, 8, 10, 10, 1, 2, 3, 1);
    // A quad is two triangles that share the edge between its corners 1 and 2. The second quad
    // repeats the pattern with 4 added, since its vertices follow the first four.
    EXPECT_EQ(b.queuedIndices(), (std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}));
    // Vertex 7 is the far corner of the second quad: 10 + 8 = 18 in the target and 8 in the
    // source. Vertex 5 belongs to the same quad and carries the second of the three custom values
    // in its green field.
    EXPECT_EQ(b.queuedVertices()[7].DstX, 18);
    EXPECT_EQ(b.queuedVertices()[7].SrcY, 8);
    EXPECT_EQ(b.queuedVertices()[5].ColorG, 2);

    b.ReserveQuads(0);
    EXPECT_EQ(b.vertexCapacity(), 256u);
    ShaderBatch fresh(nullptr, 1);
    // Reserving makes room for 100 quads, hence 400 vertices and 600 indices, without queuing any.
    fresh.ReserveQuads(100);
    EXPECT_GE(fresh.vertexCapacity(), 400u);
    EXPECT_GE(fresh.indexCapacity(), 600u);
    EXPECT_EQ(fresh.vertexCount(), 0u);
    // A death test runs its statement in a child process, so the batch here is untouched by the
    // failed call.
    EXPECT_DEATH(fresh.ReserveQuads(-1), "shapes: negative shader batch capacity");

    // With the two quads from above, 1002 are queued, or 4008 vertices, well past the starting
    // storage. Trimming must both shrink the storage and drop what was queued.
    for (int i = 0; i < 1000; i++) b.AddQuad(1, 1, 0, 0, 0, 0, 0, 1);
    ASSERT_GE(b.vertexCapacity(), 4000u);
    b.trimEncounterMemory();
    EXPECT_EQ(b.vertexCapacity(), 256u);
    EXPECT_EQ(b.indexCapacity(), 384u);
    EXPECT_EQ(b.vertexCount(), 0u);
    // This batch never outgrew its starting storage, so there is nothing to shrink, yet its queue
    // must still be emptied.
    ShaderBatch small(nullptr, 1);
    small.AddQuad(1, 1, 0, 0, 0, 0, 0, 1);
    small.trimEncounterMemory();
    EXPECT_EQ(small.vertexCapacity(), 256u);
    EXPECT_EQ(small.vertexCount(), 0u);
    // A frame already drawn and reset: what it queued is gone from the kept
    // storage too, not only from the count.
    for (int i = 0; i < 10; i++) small.AddQuad(3, 3, 7, 7, 1, 1, 1, 1);
    small.Reset();
    small.trimEncounterMemory();
    // Ten quads wrote 40 vertices and 60 indices. The raw bytes of that stretch are scanned
    // because a zero count would not show whether the old values are still stored.
    const auto* vbytes = reinterpret_cast<const unsigned char*>(small.queuedVertices().data());
    const auto* ibytes = reinterpret_cast<const unsigned char*>(small.queuedIndices().data());
    EXPECT_TRUE(std::all_of(vbytes, vbytes + 40 * sizeof(drovik::Vertex), [](unsigned char c) { return c == 0; }));
    EXPECT_TRUE(std::all_of(ibytes, ibytes + 60 * sizeof(std::uint32_t), [](unsigned char c) { return c == 0; }));

    ShaderBatch reserved(nullptr, 1);
    reserved.ReserveQuads(500);
    // The counter starts after ReserveQuads, so the reservation itself is not counted. The 500
    // quads then have to fit in what was reserved.
    hw::testing::AllocationCounter ac;
    for (int i = 0; i < 500; i++) reserved.AddQuad(2, 2, i, i, 0, 0, 0, 1);
    EXPECT_EQ(ac.Count(), 0u);
}

// The struct size is given as 1 dword, which cannot match the shader's uniforms. The mismatch ends
// the program instead of returning an error, hence the death test and the discarded result.
TEST(EffectInit, UniformMismatchStops) {
    EXPECT_DEATH((void)compileEffect("pulse_orb", "pulse_orb_batched", 1),
                 "pulse_orb_batched: uniform struct size mismatch with shader");
}

TEST_F(EffectsTest, OrbSidesFollowTheLayoutScale) {
    auto img = drovik::NewImage(32, 32);
    PulseOrb()->DrawPulseOrb(img.get(), 16, 16, 0, 0.3);  // side 4: drawn
    PulseOrb()->ResetBatch();
    PulseOrb()->AddToBatch(16, 16, 0);
    EXPECT_EQ(PulseOrb()->batch->vertexCount(), 4u);
    // Radius 0 leaves just the margin, which is 4 pixels at scale 1 and 2 at scale 0.5. The same
    // call therefore goes from one queued quad to none.
    scale = 0.5;
    PulseOrb()->ResetBatch();
    PulseOrb()->AddToBatch(16, 16, 0);  // side 2: dropped
    EXPECT_EQ(PulseOrb()->batch->vertexCount(), 0u);

    scale = 2;
    auto big = drovik::NewImage(400, 200);
    AccretionDisk()->DrawAccretionDisk(big.get(), 100, 50, 10, 1, 1);
    // Uniforms are in target pixels, so at scale 2 the centre (100, 50) and radius 10 arrive as
    // (200, 100) and 20.
    const auto& u = AccretionDisk()->uniforms;
    EXPECT_EQ(u.CenterX, 200);
    EXPECT_EQ(u.CenterY, 100);
    EXPECT_EQ(u.Radius, 20);
    EXPECT_TRUE(anyPixel(big.get()));
}

TEST_F(EffectsTest, OrbsDrawSinglyAndBatched) {
    auto one = drovik::NewImage(64, 64), many = drovik::NewImage(64, 64);
    BlastOrb()->DrawBlastOrb(one.get(), 32, 32, 10, 0.5);
    // The batch belongs to the shared shader object and may still hold orbs from an earlier test.
    BlastOrb()->ResetBatch();
    BlastOrb()->AddToBatch(32, 32, 10);
    BlastOrb()->DrawBatch(many.get(), 0.5);
    EXPECT_TRUE(anyPixel(one.get()));
    // The twin reads the same centre and radius from the vertex colour.
    int close = 0;
    auto a = drovik::testgl::pixels(one.get()), b = drovik::testgl::pixels(many.get());
    // Compares byte by byte and allows a difference of 3, as the two paths may round differently.
    // Of the 64 * 64 * 4 = 16384 bytes, at least 16220 must agree. The product is taken before the
    // division so the integer arithmetic keeps the fraction.
    for (size_t i = 0; i < a.size(); i++) close += std::abs(int(a[i]) - int(b[i])) <= 3;
    EXPECT_GE(close, static_cast<int>(a.size() * 99 / 100));
    // A batch with nothing queued must leave its target untouched, even though the same shader
    // drew a moment earlier.
    BlastOrb()->ResetBatch();
    auto none = drovik::NewImage(64, 64);
    BlastOrb()->DrawBatch(none.get(), 0.5);
    EXPECT_FALSE(anyPixel(none.get()));
}

TEST_F(EffectsTest, ImpactProgressRange) {
    struct Case {
        double progress;
        bool drawn;
    };
    // Progress near 0 has not begun and progress above 1 is over, so both ends draw nothing. The
    // middle value shows that the blank images come from the range check and not from a broken
    // shader.
    for (Case c : {Case{0.005, false}, Case{1.2, false}, Case{0.5, true}}) {
        SCOPED_TRACE(c.progress);
        auto a = drovik::NewImage(128, 128), b = drovik::NewImage(128, 128);
        Shockwave()->DrawShockwave(a.get(), RGBA{255, 100, 50, 255}, 64, 64, c.progress, 40, 0.2);
        ToxicPool()->DrawToxicPool(b.get(), RGBA{80, 255, 80, 255}, 64, 64, c.progress, 30, 0.2);
        EXPECT_EQ(anyPixel(a.get()), c.drawn);
        EXPECT_EQ(anyPixel(b.get()), c.drawn);
    }
}

TEST_F(EffectsTest, ExplosionStrip) {
    // Each re-bake runs in a frame of its own, so the replaced strip's
    // draws have run before it goes.
    auto bake = [](int q) {
        bool ok = false;
        EXPECT_TRUE(drovik::testgl::frame([&] { ok = InitExplosionCache(q).has_value(); }));
        return ok;
    };
    // 5 and -1 lie outside the known qualities and give the same 64-pixel frames as quality 0,
    // rather than an error.
    for (int q : {0, 5, -1}) {
        ASSERT_TRUE(bake(q));
        EXPECT_EQ(Explosions()->frameSize(), 64) << q;
    }
    ASSERT_TRUE(bake(4));
    // The strip is 3072 wide with frames of 128, so it holds 24 frames side by side, numbered 0 to
    // 23.
    EXPECT_EQ(Explosions()->stripImage()->Size(), std::make_pair(3072, 128));
    EXPECT_EQ(Explosions()->Duration(), 0.5);

    ASSERT_TRUE(bake(1));
    auto late = drovik::NewImage(64, 64), early = drovik::NewImage(64, 64);
    // Progress outside 0 to 1 is held to the first or last frame. Without that, 1.3 and -0.2 would
    // pick frames beyond the strip.
    Explosions()->Draw(late.get(), 32, 32, 1, 1.3, RGBA{255, 255, 255, 255});  // frame 23: burnt out
    Explosions()->Draw(early.get(), 32, 32, 1, -0.2, RGBA{255, 255, 255, 255});  // frame 0: the hot core
    EXPECT_FALSE(anyPixel(late.get()));
    EXPECT_GT(early->At(32, 32)[3], 200);
}

TEST_F(EffectsTest, DeferredExplosionStripBakesOnceItsShaderExists) {
    struct Case {
        int quality, frame;
    };
    for (Case c : {Case{3, 96}, Case{0, 64}}) {
        SCOPED_TRACE(c.quality);
        // The order matters: deferring records the quality, the next call builds the shader, and
        // finishing bakes the strip inside a frame. Finishing also clears the pending shader,
        // which is how a later call knows there is nothing to do.
        DeferExplosionCache(c.quality);
        ASSERT_TRUE(initDeferredExplosionShader().has_value());
        ASSERT_NE(pendingExplosionShader(), nullptr);
        EXPECT_TRUE(drovik::testgl::frame([] { EXPECT_TRUE(FinishDeferredExplosionCache().has_value()); }));
        EXPECT_EQ(pendingExplosionShader(), nullptr);
        ASSERT_NE(Explosions(), nullptr);
        EXPECT_EQ(Explosions()->frameSize(), c.frame);
        const auto* strip = Explosions();
        EXPECT_TRUE(FinishDeferredExplosionCache().has_value());  // nothing pending: the strip stays
        EXPECT_EQ(Explosions(), strip);
    }
    // A bake whose shader was never built fails once, and the strip it would replace stays.
    const auto* strip = Explosions();
    // No shader is built for this request, so the bake has to fail. The failure also uses up the
    // request: the second call finds nothing pending and succeeds, and the unchanged pointer shows
    // the earlier strip is still in use.
    DeferExplosionCache(2);
    const auto failed = FinishDeferredExplosionCache();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().Message(), "the explosion shader was not built");
    EXPECT_TRUE(FinishDeferredExplosionCache().has_value());
    EXPECT_EQ(Explosions(), strip);
}

TEST_F(EffectsTest, EffectDrawsAllocateNothing) {
    auto img = drovik::NewImage(256, 256);
    // 64 orbs need 256 vertices, and reserving them ahead keeps the batch from growing inside the
    // measured frame.
    PulseOrb()->batch->ReserveQuads(64);
    auto frame = [&] {
        PulseOrb()->ResetBatch();
        for (int i = 0; i < 64; i++) PulseOrb()->AddToBatch(i * 4, 100, 6);
        PulseOrb()->DrawBatch(img.get(), 0.1);
        Shockwave()->DrawShockwave(img.get(), RGBA{255, 255, 255, 255}, 50, 50, 0.5, 30, 0.1);
        AccretionDisk()->DrawAccretionDisk(img.get(), 150, 150, 20, 0.1, 1);
    };
    // Measures a warmed-up frame, so storage set up by the first draws is not held against the
    // effects.
    EXPECT_EQ(hw::rendertesting::allocationsOfWarmFrame(frame), 0u);
}

}  // namespace
}  // namespace hw::shapes

namespace hw::shapes {
namespace {

TEST_F(EffectsTest, EncounterTrimShrinksTheOrbBatches) {
    PulseOrb()->ResetBatch();
    // 1000 orbs push this batch past its starting storage, while the blast batch holds a single
    // quad. One trim call has to reach both, shrinking the first and emptying the second.
    for (int i = 0; i < 1000; i++) PulseOrb()->AddToBatch(10, 10, 4);
    BlastOrb()->ResetBatch();
    BlastOrb()->AddToBatch(10, 10, 4);
    trimEncounterRenderMemory();
    EXPECT_EQ(PulseOrb()->batch->vertexCapacity(), 256u);
    EXPECT_EQ(PulseOrb()->batch->indexCapacity(), 384u);
    EXPECT_EQ(PulseOrb()->batch->vertexCount(), 0u);
    EXPECT_EQ(BlastOrb()->batch->vertexCapacity(), 256u);
    EXPECT_EQ(BlastOrb()->batch->vertexCount(), 0u);
}

}  // namespace
}  // namespace hw::shapes

namespace hw::shapes {
namespace {

// Tower effects have a shader set of their own, so these tests do not depend on what EffectsTest
// created.
class TowerEffectsTest : public hw::rendertesting::ScaledGLTest {
public:
    void SetUp() override {
        ScaledGLTest::SetUp();
        if (IsSkipped()) return;
        for (auto init : {InitPlasmaChargeShader, InitEnergyBeamShader, InitTeslaBoltShader, InitPhaseDisruptShader,
                          InitChaosPulseShader, InitUpgradeRingShader}) {
            auto r = init();
            ASSERT_TRUE(r.has_value()) << r.error().Message();
        }
    }
};

// The numbers after the end points are the band's width, its extension past the end, the cap on
// its length and the margin on each side, followed by the layout scale.
TEST_F(TowerEffectsTest, BandQuads) {
    bandQuad q;
    EXPECT_FALSE(makeBandQuad(10, 10, 10.5, 10.2, 48, 20, 1024, 10, 1, q));  // under a pixel
    // 2000 plus the extension of 20 exceeds the cap, so the length is 1024. The margin of 10 on
    // both sides then makes the quad 1044 by 68.
    ASSERT_TRUE(makeBandQuad(0, 100, 2000, 100, 48, 20, 1024, 10, 1, q));
    EXPECT_EQ(q.length, 1024);  // capped
    EXPECT_EQ(q.w, 1024 + 20);
    EXPECT_EQ(q.h, 48 + 20);
    // A negative cap switches the limit off, leaving 2000 + 10.
    ASSERT_TRUE(makeBandQuad(0, 100, 2000, 100, 60, 10, -1, 8, 1, q));
    EXPECT_EQ(q.length, 2010);  // no cap: 10 past the end
}

TEST_F(TowerEffectsTest, TeslaBoltOnlyAddsLight) {
    auto img = drovik::NewImage(200, 60);
    // The fill is a half-transparent grey, so there is room for colour to rise and an alpha that
    // any ordinary blend over it would change.
    img->Fill({0x2000, 0x2000, 0x2000, 0x8000});
    auto before = drovik::testgl::pixels(img.get());
    TeslaBolt()->DrawTeslaBolt(img.get(), RGBA{120, 180, 255, 255}, 20, 30, 180, 30, 1, 0.37);
    auto after = drovik::testgl::pixels(img.get());
    int brighter = 0;
    // Steps through whole pixels: alpha must stay equal and no colour may drop, which is what
    // additive blending gives. Counting pixels whose red rose makes sure the bolt was drawn at
    // all.
    for (size_t i = 0; i < after.size(); i += 4) {
        EXPECT_EQ(after[i + 3], before[i + 3]);
        for (int c = 0; c < 3; c++) EXPECT_GE(after[i + c], before[i + c]);
        brighter += after[i] > before[i];
    }
    EXPECT_GT(brighter, 0);
}

TEST_F(TowerEffectsTest, EarlyOutsDrawNothing) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; each
        // reaches its effect through the shared accessor.
        void (*draw)(drovik::Image*);
        bool drawn;
    };
    const Case cases[] = {
        {"beam switched off", [](drovik::Image* d) {
             // Progress below the drawing threshold counts as off. The following case leaves
             // Progress at its default and draws, so the style's default is an active beam.
             EnergyBeamStyle st;
             st.Progress = 0.005;
             EnergyBeam()->DrawEnergyBeam(d, 10, 64, 110, 64, 0.1, st);
         }, false},
        {"beam on", [](drovik::Image* d) {
             EnergyBeamStyle st;
             st.Core = {255, 80, 80, 255};
             st.Outline = {255, 255, 255, 255};
             EnergyBeam()->DrawEnergyBeam(d, 10, 64, 110, 64, 0.1, st);
         }, true},
        {"upgrade level 0", [](drovik::Image* d) { UpgradeRing()->DrawUpgradeRing(d, 0, RGBA{255, 255, 0, 255}, 64, 64, 30, 0); }, false},
        {"upgrade level 4", [](drovik::Image* d) { UpgradeRing()->DrawUpgradeRing(d, 4, RGBA{255, 255, 0, 255}, 64, 64, 30, 0); }, false},
        {"upgrade level 3", [](drovik::Image* d) { UpgradeRing()->DrawUpgradeRing(d, 3, RGBA{255, 255, 0, 255}, 64, 64, 30, 0); }, true},
        {"plasma not charging", [](drovik::Image* d) { PlasmaCharge()->DrawPlasmaCharge(d, RGBA{0, 255, 255, 255}, 64, 64, 20, 0, 0.005, 0); }, false},
        {"plasma charging", [](drovik::Image* d) { PlasmaCharge()->DrawPlasmaCharge(d, RGBA{0, 255, 255, 255}, 64, 64, 20, 0, 0.6, 0); }, true},
        {"chaos pulse done", [](drovik::Image* d) { ChaosPulse()->DrawChaosPulse(d, 7, RGBA{255, 0, 255, 255}, 64, 64, 1.2, 40, 0); }, false},
        {"chaos pulse shield", [](drovik::Image* d) { ChaosPulse()->DrawChaosPulse(d, 7, RGBA{255, 0, 255, 255}, 64, 64, 0.5, 40, 0); }, true},
        {"phase disrupt", [](drovik::Image* d) { PhaseDisrupt()->DrawPhaseDisrupt(d, RGBA{150, 60, 255, 255}, 10, 64, 110, 70, 1, 0.2); }, true},
    };
    // Each case gets a new image, so a pixel left by one effect cannot make the next one look
    // drawn.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto img = drovik::NewImage(128, 128);
        c.draw(img.get());
        EXPECT_EQ(anyPixel(img.get()), c.drawn);
    }
}

TEST_F(TowerEffectsTest, PlasmaChargeIsAlwaysA128Square) {
    auto img = drovik::NewImage(256, 256);
    // The radius of 200 is far larger than the square allows. Centred on 128, the square ends at
    // 192, so 188 still shows the funnel and 194 must be clear.
    PlasmaCharge()->DrawPlasmaCharge(img.get(), RGBA{0, 255, 255, 255}, 128, 128, 200, 0, 1, 0);
    // The big funnel would reach 200 pixels forward; the square clips it at 64.
    EXPECT_EQ(img->At(128 + 66, 128)[3], 0);
    EXPECT_GT(img->At(128 + 60, 128)[3], 0);
}

}  // namespace
}  // namespace hw::shapes

namespace hw::shapes {
namespace {

TEST_F(EffectsTest, LevelEndEndsOpaqueBlack) {
    auto a = NewLevelEndShader(), b = NewLevelEndShader();
    ASSERT_TRUE(a.has_value() && b.has_value());
    // Each call makes an independent object, unlike the shared effects reached through accessors.
    EXPECT_NE(a->get(), b->get());
    for (bool victory : {true, false}) {
        auto img = drovik::NewImage(96, 64);
        // The image starts opaque and coloured, so black at the corners and centre has to come
        // from the shader covering the whole target at progress 1.
        img->Fill({0xffff, 0x8000, 0x4000, 0xffff});
        (*a)->Draw(img.get(), 1, victory, 2.5);
        for (auto [x, y] : {std::pair{0, 0}, {48, 32}, {95, 63}}) {
            EXPECT_EQ(img->At(x, y), (std::array<std::uint8_t, 4>{0, 0, 0, 255})) << victory;
        }
    }
    // At the start only the flash and rings around the centre show.
    auto start = drovik::NewImage(256, 256);
    (*a)->Draw(start.get(), 0, true, 0);
    // At progress 0 the centre is lit and the corner still clear, so the effect spreads outward
    // and does not fade the whole image evenly.
    EXPECT_GT(start->At(128, 128)[3], 0);
    EXPECT_EQ(start->At(8, 8)[3], 0);
}

TEST_F(EffectsTest, PortalSquareAndClosing) {
    ASSERT_TRUE(InitPortalShader().has_value());
    ASSERT_NE(Portal(), nullptr);
    auto open = drovik::NewImage(200, 200), closed = drovik::NewImage(200, 200);
    Portal()->DrawPortal(open.get(), RGBA{180, 60, 255, 255}, 100, 100, 0.4, 1, 0);
    Portal()->DrawPortal(closed.get(), RGBA{180, 60, 255, 255}, 100, 100, 0.4, 0, 0);
    // 0.85 * 70 = 59.5, which puts the ring on the pixel 59 right of the centre. The square
    // reaches 70 from the centre, so 71 lies just outside it.
    EXPECT_GT(open->At(100 + 59, 100)[3], 0);  // the outer ring at 0.85 of 70
    EXPECT_EQ(open->At(100 + 71, 100)[3], 0);  // outside the 140-pixel square
    EXPECT_FALSE(anyPixel(closed.get()));      // no rings, arms or flash
}

}  // namespace
}  // namespace hw::shapes

namespace hw::shapes {
namespace {

// Sets up the three status effects in one fixture: the batched auras, the circle groups and the
// segmented rings.
class StatusTest : public hw::rendertesting::ScaledGLTest {
public:
    void SetUp() override {
        ScaledGLTest::SetUp();
        if (IsSkipped()) return;
        for (auto init : {InitAuraShader, InitStatusEffectShader, InitStatusRingShader}) {
            auto r = init();
            ASSERT_TRUE(r.has_value()) << r.error().Message();
        }
    }
};

TEST_F(StatusTest, CirclesDrawInSortedRuns) {
    StatusEffectShader& se = *StatusEffects();
    auto img = drovik::NewImage(512, 256);
    struct Case {
        int group, circles, rects;
    };
    for (Case c : {Case{0, 30, 3}, Case{1, 30, 2}, Case{3, 0, 0}}) {
        SCOPED_TRACE(c.group);
        se.Reset();
        // Circles are added from right to left, x falling from 480 to 45 for 30 of them, so
        // sorting has real work to do. The same circles need three rectangles in group 0 and two
        // in group 1, while an empty group draws none.
        for (int i = 0; i < c.circles; i++) se.AddCircle(c.group, RGBA{120, 255, 80, 255}, 2, 480 - i * 15, 100, 8);
        se.Draw(img.get(), 0.5);
        EXPECT_EQ(se.rectanglesDrawn, c.rects);
    }
    se.Reset();
    // The y values 1, 2 and 3 mark the order of insertion. Sorted by x, the circle at 20 comes
    // first, and the two at 50 must stay in the order they were added.
    se.AddCircle(2, RGBA{}, 0, 50, 1, 5);
    se.AddCircle(2, RGBA{}, 0, 20, 2, 5);
    se.AddCircle(2, RGBA{}, 0, 50, 3, 5);  // equal x keep their order
    se.Draw(img.get(), 0);
    const auto& g = se.groupAt(2);
    EXPECT_EQ(g.ys[0], 2);
    EXPECT_EQ(g.ys[1], 1);
    EXPECT_EQ(g.ys[2], 3);

    se.Reset();
    // A group holds 48 circles. The 49th is left out and counted in Dropped, so the overflow can
    // be noticed without disturbing the others.
    for (int i = 0; i < 49; i++) se.AddCircle(4, RGBA{255, 220, 60, 255}, 0, i, 10, 3);
    EXPECT_EQ(se.groupAt(4).count, 48);
    EXPECT_EQ(se.Dropped(), 1u);
}

TEST_F(StatusTest, StatusAurasStayTranslucent) {
    StatusEffectShader& se = *StatusEffects();
    auto img = drovik::NewImage(128, 128);
    se.Reset();
    // Eight circles one pixel apart overlap almost completely, the case where alpha would pile up
    // if each were blended over the last.
    for (int i = 0; i < 8; i++) se.AddCircle(3, RGBA{255, 255, 255, 255}, 5, 60 + i, 64, 20);
    se.Draw(img.get(), 1.3);
    int maxAlpha = 0;
    auto px = drovik::testgl::pixels(img.get());
    // Starts at byte 3 and moves by 4 to read alpha alone. The limit of 192 out of 255 is about
    // three quarters, so what lies beneath stays visible.
    for (size_t i = 3; i < px.size(); i += 4) maxAlpha = std::max(maxAlpha, int(px[i]));
    EXPECT_GT(maxAlpha, 0);
    EXPECT_LE(maxAlpha, 192);
}

TEST_F(StatusTest, RingSegments) {
    StatusRingRenderer& rings = *StatusRings();
    auto img = drovik::NewImage(128, 128);
    StatusRingEntry one{64, 64, 20, 1, {RGBA{255, 0, 0, 255}}};
    rings.Reset();
    rings.AddEntry(one);
    rings.Draw(img.get(), 0);
    // One colour gives a count of 12 and three colours give 36, so the line count grows by 12 for
    // each segment of a ring.
    EXPECT_EQ(rings.lineBatch().count, 12);
    StatusRingEntry three{64, 64, 20, 3, {RGBA{255, 0, 0, 255}, RGBA{0, 255, 0, 255}, RGBA{0, 0, 255, 255}}};
    rings.Reset();
    rings.AddEntry(three);
    rings.Draw(img.get(), 0);
    EXPECT_EQ(rings.lineBatch().count, 36);
    // The gap: no piece starts within 0.04 rad after a segment's boundary.
    const auto v = rings.lineBatch().vertex(0);
    // The angle is measured around the ring's centre at (64, 64). With the tolerance of 0.06, the
    // first vertex has to lie between -0.02 and 0.10 rad.
    double a = std::atan2(v.DstY - 64, v.DstX - 64);
    EXPECT_NEAR(a, 0.04, 0.06);

    // With the entry already queued this makes 601, beyond the 256 that the trim has to return to.
    for (int i = 0; i < 600; i++) rings.AddEntry(one);
    trimEncounterRenderMemory();
    EXPECT_EQ(rings.entryCapacity(), 256u);
    // A frame drawn and reset: its entries are gone from the kept storage too.
    for (int i = 0; i < 10; i++) rings.AddEntry(three);
    rings.Reset();
    rings.trimEncounterMemory();
    // Reads the kept storage directly. The three-colour entries are used because they fill more of
    // each StatusRingEntry than a single colour would.
    const auto* bytes = reinterpret_cast<const unsigned char*>(rings.entryStorage());
    EXPECT_TRUE(std::all_of(bytes, bytes + 10 * sizeof(StatusRingEntry), [](unsigned char c) { return c == 0; }));
}

TEST_F(StatusTest, AurasBatchAndUnknownTypesAreBlack) {
    auto img = drovik::NewImage(128, 128);
    Aura()->ResetBatch();
    // Type 0 has no colour of its own: it draws with alpha but with red, green and blue at zero.
    // Type 2 shows blue at the same spot on the ring, so the black comes from the type and not
    // from the batch.
    Aura()->AddToBatch(0, 64, 64, 30);
    Aura()->DrawBatch(img.get(), 0.25);
    auto ring = img->At(64 + 30, 64);
    EXPECT_GT(ring[3], 0);
    EXPECT_EQ(ring[0] + ring[1] + ring[2], 0);
    auto shield = drovik::NewImage(128, 128);
    Aura()->ResetBatch();
    Aura()->AddToBatch(2, 64, 64, 30);
    Aura()->DrawBatch(shield.get(), 0.25);
    EXPECT_GT(shield->At(64 + 30, 64)[2], 0);
}

}  // namespace
}  // namespace hw::shapes

namespace hw::shapes {
namespace {

// Creates ARIA's five effects and also the signed-distance circles, which the last test of this
// group uses.
class AriaEffectsTest : public hw::rendertesting::ScaledGLTest {
public:
    void SetUp() override {
        ScaledGLTest::SetUp();
        if (IsSkipped()) return;
        for (auto init : {InitFermataShader, InitDaCapoShader, InitSforzandoShader, InitFortissimoShader,
                          InitFrostBarrierShader, InitSDF}) {
            auto r = init();
            ASSERT_TRUE(r.has_value()) << r.error().Message();
        }
    }
};

TEST_F(AriaEffectsTest, EarlyOutsAndReach) {
    constexpr RGBA cyan{60, 220, 255, 255};
    auto none = drovik::NewImage(128, 128);
    std::array<float, 32> loud;
    loud.fill(1);
    // The loudest spectrum is set before drawing the empty batch, so a blank image is due to the
    // missing towers and not to silent bands. It remains set for the ring drawn further down.
    Fortissimo()->SetSpectrum(loud);
    Fortissimo()->ResetBatch();
    Fortissimo()->DrawBatch(none.get(), 1);
    // Alpha 0.005 lies under the 0.01 cut-off in DrawFrostBarrier, which returns before building
    // its quad.
    FrostBarrier()->DrawFrostBarrier(none.get(), 10, 64, 120, 64, 0.5, cyan, cyan, 0.005, 1);
    EXPECT_FALSE(anyPixel(none.get()));

    auto ring = drovik::NewImage(128, 128);
    Fortissimo()->AddTowerToBatch(64, 64, 40);
    Fortissimo()->DrawBatch(ring.get(), 1);
    // Samples the ring at its radius, 40 right of the tower. ResetBatch above emptied the queue
    // but not the spectrum.
    EXPECT_GT(ring->At(64 + 40, 64)[3], 0);

    // The reticle's rectangle starts 1.5 radii above the centre, cutting its beam.
    auto ret = drovik::NewImage(200, 240);
    // With radius 40 the top edge is 60 above the centre, at y 60. The beam shows at y 65 and must
    // be gone at y 58.
    Sforzando()->DrawSforzando(ret.get(), cyan, 0, 100, 120, 40, 1, 0.3);
    EXPECT_GT(ret->At(100, 120 - 55)[3], 0);
    EXPECT_EQ(ret->At(100, 120 - 62)[3], 0);

    auto fermata = drovik::NewImage(320, 180);
    Fermata()->DrawFermata(fermata.get(), cyan, 0, 1, 0);
    EXPECT_GT(fermata->At(160, 90)[3], 0);  // only the opening burst at the centre
    EXPECT_EQ(fermata->At(10, 10)[3], 0);
}

TEST_F(AriaEffectsTest, SDFOutlineBand) {
    auto img = drovik::NewImage(64, 64);
    SDF()->DrawSDFCircleOutline(img.get(), 32, 32, 20, 2, RGBA{255, 255, 255, 255});
    // An outline of width 2 at radius 20 covers 19. Points 15 and 23 from the centre are clear, so
    // the disc is not filled and the edge does not bleed.
    EXPECT_GT(img->At(32 + 19, 32)[3], 200);
    EXPECT_EQ(img->At(32 + 15, 32)[3], 0);
    EXPECT_EQ(img->At(32 + 23, 32)[3], 0);
    auto glow = drovik::NewImage(64, 64);
    SDF()->DrawSDFGlowCircle(glow.get(), 32, 32, 8, 10, RGBA{255, 255, 255, 255}, RGBA{0, 120, 255, 255});
    // The solid disc has radius 8 and the glow adds 10, ending at 18. The samples at 0, 12 and 19
    // fall in the disc, in the glow and just beyond it.
    EXPECT_EQ(glow->At(32, 32)[3], 255);
    EXPECT_GT(glow->At(32 + 12, 32)[3], 0);
    EXPECT_EQ(glow->At(32 + 19, 32)[3], 0);
}

}  // namespace
}  // namespace hw::shapes

namespace hw::shapes {
namespace {

TEST_F(EffectsTest, WaterCellsAndRim) {
    ASSERT_TRUE(InitWaterGridShader().has_value());
    auto w = NewWaterRenderer(10, 8, 32);
    ASSERT_NE(w, nullptr);
    // The mask has one pixel per world pixel: 10 cells of 32 make 320 and 8 make 256.
    EXPECT_EQ(w->maskImage()->Size(), std::make_pair(320, 256));
    // Column 10 is one past the last and row -1 is before the first. Such cells are ignored and do
    // not mark a neighbour on the edge.
    w->SetMaskCell(10, 0, true);  // outside the grid: nothing
    w->SetMaskCell(0, -1, true);
    w->SetMaskCell(3, 3, true);
    auto img = drovik::NewImage(320, 256);
    w->Draw(img.get(), 0, 0, 1.5);
    // Cell (3, 3) has its centre at (112, 112). An alpha of 0.95 is 242.25 in bytes and reads back
    // as 242.
    EXPECT_EQ(img->At(3 * 32 + 16, 3 * 32 + 16)[3], 242);  // water at alpha 0.95
    EXPECT_EQ(img->At(5, 5)[3], 0);                         // land
    EXPECT_EQ(img->At(10 * 32 - 1, 5)[3], 0);
    w->Deallocate();
}

TEST_F(EffectsTest, DepthPlateFades) {
    auto plate = NewAtmosphericDepthPlate();
    auto img = drovik::NewImage(256, 128);
    // The second wash has radius 0, so the picture must come from the first wash alone.
    plate->Draw(img.get(), DepthWash{128, 64, 100, 50, RGBA{255, 255, 255, 255}}, DepthWash{0, 0, 0, 10, RGBA{255, 0, 0, 255}});
    const auto& v = plate->vertexData();
    // The vertices are a centre followed by rings of 32, so 1 + 32 starts the second ring. Index
    // 97 already belongs to the second wash.
    EXPECT_FLOAT_EQ(v[1 + 32].ColorA, 0.28f);  // 72 % of the radius
    EXPECT_EQ(v[97].ColorA, 0);                // a wash without a radius is transparent
    EXPECT_GT(img->At(128, 64)[3], 240);
    EXPECT_EQ(img->At(2, 2)[3], 0);
}

}  // namespace
}  // namespace hw::shapes

namespace hw::shapes {
namespace {

class LaneTest : public hw::rendertesting::ScaledGLTest {
public:
    void SetUp() override {
        ScaledGLTest::SetUp();
        if (IsSkipped()) return;
        // Lanes and route lights use separate shaders; both are created here because the tests of
        // this fixture use one or the other.
        ASSERT_TRUE(InitLaneSDFShader().has_value());
        ASSERT_TRUE(InitRouteLightOcclusionShader().has_value());
    }
    static LanePalette palette() {
        LanePalette p;
        // One colour for the whole palette, so the results depend on geometry and ranks and not on
        // the entry chosen.
        p.fill(RGBA{40, 80, 160, 255});
        return p;
    }
};

TEST_F(LaneTest, TilesAndRefusals) {
    LaneSDFRenderer& l = *LaneSDF();
    auto img = drovik::NewImage(256, 256);
    const LanePoint outside[] = {{1000, 1000}, {1200, 1000}};
    // A lane outside the image is still a success, with zero tiles drawn. A lane of one point has
    // no segment and is refused, so callers can tell the two apart.
    EXPECT_TRUE(l.drawLane(img.get(), outside, false, palette()));
    EXPECT_EQ(l.tilesDrawn, 0);
    const LanePoint one[] = {{10, 10}};
    EXPECT_FALSE(l.drawLane(img.get(), one, false, palette()));

    // 60 short segments in one tile: split until each part has at most 48.
    std::vector<LanePoint> zig;
    // 61 points make 60 segments, 3.5 apart in x from 20 to 230, with y switching between 128 and
    // 132. Being spread out, they can be divided among smaller tiles.
    for (int i = 0; i <= 60; i++) zig.push_back({20.0 + i * 3.5, 128.0 + (i % 2) * 4});
    EXPECT_TRUE(l.drawLane(img.get(), zig, false, palette()));
    EXPECT_GT(l.tilesDrawn, 1);
    EXPECT_GT(img->At(100, 130)[3], 0);

    // 49 segments on one spot touch every part down to 2 by 2: refused, nothing drawn.
    std::vector<LanePoint> knot;
    // 50 points make 49 segments, one above the limit of 48, running back and forth between x 128
    // and 129. Splitting cannot separate them, so the whole lane is refused before any part is
    // drawn.
    for (int i = 0; i <= 49; i++) knot.push_back({128.0 + (i % 2), 128.0});
    auto clean = drovik::NewImage(256, 256);
    EXPECT_FALSE(l.drawLane(clean.get(), knot, false, palette()));
    EXPECT_FALSE(anyPixel(clean.get()));
}

TEST_F(LaneTest, LightsHideUnderLaterLanes) {
    RouteLightBatch lights(8);
    // Negative ranks are held to 0.
    lights.SetPathRank(-3);
    EXPECT_EQ(lights.rank(), 0);
    lights.SetPathRank(2);
    // Start and end are the same point, so there is nothing to draw. The call reports success but
    // adds no light; false is kept for a full batch.
    EXPECT_TRUE(lights.AddGradient(RGBA{255, 255, 255, 255}, RGBA{255, 255, 255, 255}, 4, 4, 4, 4, 2));
    EXPECT_EQ(lights.Count(), 0);
    struct Case {
        int rank;
        bool shown;
    };
    // A light of rank 2 is hidden where the mask holds a higher rank and shown where it holds its
    // own. Rank 258 is 256 + 2, so its low byte alone would pass for rank 2; it is there to prove
    // that the high byte is read.
    for (Case c : {Case{3, false}, Case{2, true}, Case{258, false}}) {
        SCOPED_TRACE(c.rank);
        auto mask = drovik::NewImage(32, 32);
        // The rank is split into a low byte in red and a high byte in green. Multiplying by 257
        // stretches a byte over the 16-bit channel range, 255 becoming 65535, so the exact byte
        // can be recovered.
        mask->Fill({static_cast<std::uint16_t>((c.rank & 255) * 257), static_cast<std::uint16_t>((c.rank >> 8) * 257), 0,
                    0xffff});
        auto img = drovik::NewImage(32, 32);
        lights.Reset();
        lights.SetPathRank(2);
        ASSERT_TRUE(lights.AddGradient(RGBA{255, 255, 255, 255}, RGBA{255, 255, 255, 255}, 2, 16, 30, 16, 6));
        lights.Draw(img.get(), mask.get());
        EXPECT_EQ(img->At(16, 16)[3] > 0, c.shown);
    }
    // Room for one light: the first is accepted and the second refused.
    RouteLightBatch full(1);
    EXPECT_TRUE(full.AddGradient(RGBA{}, RGBA{}, 0, 0, 5, 5, 1));
    EXPECT_FALSE(full.AddGradient(RGBA{}, RGBA{}, 0, 0, 5, 5, 1));
}

}  // namespace
}  // namespace hw::shapes

namespace hw::shapes {
namespace {

TEST_F(EffectsTest, TowerAuraClustersAndPrunes) {
    ASSERT_TRUE(InitTowerAuraShader().has_value());
    TowerAuraShader& ta = *TowerAura();
    ta.Reset();
    ta.AddCircle(0, RGBA{120, 200, 255, 255}, 100, 100, 40, -1);
    // An identical circle is merged and not queued twice. One at the same centre with a larger
    // radius raises the stored radius from 40 to 50.
    ta.AddCircle(0, RGBA{120, 200, 255, 255}, 100, 100, 40, -1);  // the same tower: kept once
    EXPECT_EQ(ta.groupAt(0).count, 1);
    ta.AddCircle(0, RGBA{120, 200, 255, 255}, 100, 100, 50, -1);  // larger: grows
    EXPECT_EQ(ta.groupAt(0).rs[0], 50);
    // Its centre is 10 from the big circle's and its radius is 10, so it reaches 20, well inside
    // 50. It cannot change the outline of the union and is pruned before the circles are sent.
    ta.AddCircle(0, RGBA{120, 200, 255, 255}, 110, 100, 10, -1);  // inside the big one
    auto img = drovik::NewImage(400, 200);
    ta.Draw(img.get(), 0.5);
    EXPECT_EQ(ta.clustersDrawn, 1);
    EXPECT_EQ(ta.circlesSent, 1);
    EXPECT_GT(img->At(150, 100)[3], 0);  // the outline at the union's edge

    // The circles already added are still there, as Draw does not clear them. The new centre is
    // 230 away, far more than the radii 50 and 20 together, so it forms a second cluster.
    ta.AddCircle(0, RGBA{120, 200, 255, 255}, 330, 100, 20, -1);  // far away: its own cluster
    ta.Draw(img.get(), 0.5);
    EXPECT_EQ(ta.clustersDrawn, 2);

    // A view elsewhere than the origin gets a rectangle instead of the strips.
    auto big = drovik::NewImage(400, 400);
    drovik::Image* view = big->SubImage(drovik::Rectangle::Rect(100, 100, 300, 300));
    ta.Reset();
    // Coordinates are relative to the view, whose origin is (100, 100) in the big image. The
    // circle's centre therefore lies at (200, 200) there and its right edge at 240.
    ta.AddCircle(1, RGBA{40, 255, 200, 255}, 100, 100, 40, -1);
    ta.Draw(view, 0.5);
    EXPECT_GT(big->At(240, 200)[3], 0);

    towerAuraMesh mesh;
    const float xs[1] = {0}, ys[1] = {5000}, rs[1] = {5000};
    // The box is 10012 high, and 10012 / 40 = 250.3 rounds up to 251 strips.
    EXPECT_EQ(mesh.build(xs, ys, rs, 1, -5006, -6, 10012, 10012), 251);  // 40-pixel strips
}

}  // namespace
}  // namespace hw::shapes

namespace hw::shapes {
namespace {

TEST_F(EffectsTest, BodyManagerUniformsAndFallbacks) {
    ASSERT_TRUE(InitWireframeShaders().has_value());
    WireframeShaderManager& w = *Wireframes();
    auto img = drovik::NewImage(64, 64);
    // Bodies without a shader answer false so that callers draw flat shapes.
    EXPECT_FALSE(w.DrawBoss3DEffect(img.get(), 10, 10, 99, 0, 1, 0, false, 0, RGBA{}, 0, 0, 0, 0, "boss_unknown"));
    EXPECT_EQ(bossDefaultSize("boss_titanx"), 350);
    EXPECT_EQ(bossDefaultSize("boss_nobody"), 0);

    // The low 24 bits are a fraction of a full turn: 1 << 22 is a quarter of 1 << 24, so the
    // shield angle is pi / 2. The 3 placed at bit 24 gives a RotY of 0.
    std::uint32_t packed = 0x80000000u | (3u << 24) | (1u << 22);
    // -0.2 and 1.7 lie outside 0 to 1 on purpose; they are held to the ends of the range and show
    // up in the uniforms as 0 and 1.
    w.DrawZizidu3D(img.get(), 10, 10, 1, 0.5, packed, true, -0.2, 1.7, RGBA{}, true);
    const auto& u = w.lastUniforms();
    EXPECT_EQ(u.RotX, 1);
    EXPECT_EQ(u.RotY, 0);
    EXPECT_NEAR(u.ShieldAngle, 3.14159265 / 2, 1e-5);
    EXPECT_EQ(u.Phase, 1);
    EXPECT_EQ(u.HealthPercent, 1);
    EXPECT_EQ(u.AnimBlend, 0);
    EXPECT_FLOAT_EQ(u.CamDist, 2.8f);
    w.DrawZizidu3D(img.get(), 10, 10, 1, 0.5, 0, false, 0, 1, RGBA{}, false);
    // RotY moves by 0.014 for each step of the number at bit 24, with 3 as the middle: (0 - 3) *
    // 0.014 = -0.042, and 7 gives 4 * 0.014 = 0.056.
    EXPECT_FLOAT_EQ(w.lastUniforms().RotY, -0.042f);
    w.DrawZizidu3D(img.get(), 10, 10, 1, 0.5, 7u << 24, false, 0, 1, RGBA{}, false);
    EXPECT_FLOAT_EQ(w.lastUniforms().RotY, 0.056f);

    w.DrawCore3D(img.get(), 20, 20, 0, 0.5, 1, true, 0, RGBA{});
    EXPECT_FLOAT_EQ(w.lastUniforms().RotX, 0.3f);
    EXPECT_EQ(w.lastUniforms().ShieldAngle, 0);

    scale = 1.5;
    w.DrawBoss3DEffect(img.get(), 10, 10, 1, 0, 1, 0, false, 0, RGBA{}, 0, 0, 0, 0, "boss_titanx");
    // Size is half the side in target pixels. The default of 350 at scale 1.5 gives 525, and half
    // of that is 262.5.
    EXPECT_FLOAT_EQ(w.lastUniforms().Size, 262.5f);
    scale = 1;

    auto big = drovik::NewImage(300, 200);
    w.DrawHero3D(big.get(), "hero_adagio", 150, 100, 0, RGBA{}, 0, 0, 0, 1, 0, 0, 0, 0, -5);
    EXPECT_EQ(w.lastUniforms().Size, 60);  // size 0 or less means 120
    EXPECT_EQ(w.lastUniforms().CenterX, 150);
    // The view starts at (100, 40) in the big image, so the centre (150, 100) becomes (50, 60) in
    // the uniforms. Without this shift a body drawn into a clipped view would be off by the view's
    // origin.
    w.DrawHero3D(big->SubImage(drovik::Rectangle::Rect(100, 40, 300, 200)), "hero_adagio", 150, 100, 0, RGBA{}, 0, 0,
                 0, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(w.lastUniforms().CenterX, 50);
    EXPECT_EQ(w.lastUniforms().CenterY, 60);
    // Bosses too: the hub's card grid draws them into a clipped view.
    w.DrawBoss3DEffectSized(big->SubImage(drovik::Rectangle::Rect(100, 40, 300, 200)), 150, 100, 56, 0, 1, 0, false,
                            0, RGBA{}, 0, 0, 0, 0, "boss_helix7");
    EXPECT_EQ(w.lastUniforms().CenterX, 50);
    EXPECT_EQ(w.lastUniforms().CenterY, 60);
}

}  // namespace
}  // namespace hw::shapes

namespace hw::shapes {
namespace {

std::uint8_t alphaAt(const std::vector<std::uint8_t>& px, int w, int x, int y) {
    // Pixels are stored row by row at four bytes each, with alpha last. The row is widened to
    // size_t before multiplying so the index is not computed in int.
    return px[(static_cast<size_t>(y) * w + x) * 4 + 3];
}

// Each body draws something at its centre and leaves the square's corners
// clear, so the battlefield shows around it.
TEST_F(EffectsTest, EveryBodyDrawsInsideItsSquare) {
    ASSERT_TRUE(InitWireframeShaders().has_value());
    WireframeShaderManager& w = *Wireframes();
    const RGBA c{90, 200, 255, 255};
    struct Case {
        const char* name;
        std::function<bool(drovik::Image*)> draw;
    };
    auto boss = [&](const char* id, int phase, double blend, double health) {
        // The inner lambda is called after boss has returned, so it copies the parameters. The
        // manager is held by reference and outlives the table.
        return [&w, id, phase, blend, health, c](drovik::Image* img) {
            return w.DrawBoss3DEffectSized(img, 100, 100, 180, 1.3, health, phase, false, 0, c, 0, 0, 0, blend, id);
        };
    };
    auto hero = [&](const char* id, double blend) {
        return [&w, id, blend, c](drovik::Image* img) {
            return w.DrawHero3D(img, id, 100, 100, 1.3, c, 0, 0.4, 0, 0.6, 2, blend, 4, 6, 200);
        };
    };
    const Case cases[] = {
        {"helix7", boss("boss_helix7", 0, 0.5, 1)},
        {"titanx", boss("boss_titanx", 1, 0.5, 0.4)},
        {"nexusprime", boss("boss_nexusprime", 0, 0, 0.5)},
        {"stormwing", boss("boss_stormwing", 0, 0.5, 0.3)},
        {"voidkeeper", boss("boss_voidkeeper", 0, 0.5, 0.3)},
        {"dreadswarm", boss("boss_dreadswarm", 0, 0.5, 0.3)},
        {"omegacore phase 1", boss("boss_omegacore", 0, 0, 1)},
        {"omegacore phase 3", boss("boss_omegacore", 2, 1, 1)},
        {"overture", hero("hero_overture", 0)},
        {"adagio", hero("hero_adagio", 0)},
        {"staccato", hero("hero_staccato", 1)},
        {"crescendo", hero("hero_crescendo", 0.5)},
        {"cacophony", hero("hero_cacophony", 0.5)},
        {"core", [&](drovik::Image* img) { return w.DrawCore3D(img, 100, 100, 1.3, 0.5, 3, true, 0.2, c); }},
        {"zizidu back", [&](drovik::Image* img) {
             return w.DrawZizidu3D(img, 100, 100, 1.3, 0.4, 0x00400000u, true, 0.3, 1, c, false);
         }},
        {"zizidu front", [&](drovik::Image* img) {
             return w.DrawZizidu3D(img, 100, 100, 1.3, 0.4, 0x80400000u, true, 0.3, 1, c, true);
         }},
    };
    for (const Case& k : cases) {
        // Bosses are 180 wide and heroes 200, centred in a 200-pixel image.
        auto img = drovik::NewImage(200, 200);
        EXPECT_TRUE(k.draw(img.get())) << k.name;
        auto px = drovik::testgl::pixels(img.get());
        int drawn = 0;
        // The middle 80 by 80 pixels are searched, 6400 in all, and more than 200 must be drawn.
        // That leaves room for thin wireframes while catching a body that is missing.
        for (int y = 60; y < 140; y++) {
            for (int x = 60; x < 140; x++) drawn += alphaAt(px, 200, x, y) > 0;
        }
        EXPECT_GT(drawn, 200) << k.name;
        for (auto [x, y] : {std::pair{12, 12}, {187, 12}, {12, 187}, {187, 187}}) {
            EXPECT_EQ(alphaAt(px, 200, x, y), 0) << k.name << " at " << x << "," << y;
        }
        // The zizidu limits each channel to its alpha; the others may glow past it.
        if (std::string_view(k.name).starts_with("zizidu")) {
            // With premultiplied colour, a channel above its alpha adds light to what lies behind.
            // ASSERT stops at the first such pixel instead of reporting thousands.
            for (size_t i = 0; i < px.size(); i += 4) {
                ASSERT_LE(std::max({px[i], px[i + 1], px[i + 2]}), px[i + 3]) << k.name;
            }
        }
    }
}

// The build panel stands a hero's price beside its icon by the reach the
// wireframes are known to keep: no hero draws past it to either side as it
// turns, in the 120 square the panel gives it.
TEST_F(EffectsTest, HeroWireframesKeepWithinTheirHalfWidth) {
    ASSERT_TRUE(InitWireframeShaders().has_value());
    WireframeShaderManager& w = *Wireframes();
    const RGBA c{90, 200, 255, 255};
    // The bound comes from the same function that callers use for layout, so changing it without
    // changing the wireframes makes this test fail.
    const double reach = HeroWireframeHalfWidth(120);
    for (const char* id : {"hero_overture", "hero_adagio", "hero_staccato", "hero_crescendo", "hero_cacophony"}) {
        int widest = 0;
        // Samples 40 moments 0.35 apart, from 0 to 13.65, because the horizontal reach changes as
        // the model turns and a single frame could miss the widest pose.
        for (int k = 0; k < 40; ++k) {  // a turn's worth of the panel's clock
            auto img = drovik::NewImage(200, 200);
            ASSERT_TRUE(w.DrawHero3DSized(img.get(), id, 100, 100, k * 0.35, c, 120)) << id;
            const auto px = drovik::testgl::pixels(img.get());
            // Pixels count once their alpha passes 64, so a faint glow beyond the lines is not
            // taken for the body. The distance is measured to either side of the centre at x 100.
            for (int y = 0; y < 200; y++)
                for (int x = 0; x < 200; x++)
                    if (alphaAt(px, 200, x, y) > 64) widest = std::max(widest, std::abs(x - 100));
        }
        // Half the reach is a lower bound: a hero that hardly draws would otherwise meet the upper
        // limit without proving anything.
        EXPECT_GT(widest, reach / 2) << id << " drew nearly nothing";
        EXPECT_LE(widest, reach) << id;
    }
}

TEST_F(EffectsTest, ZiziduWithoutVisibilityDrawsNothing) {
    ASSERT_TRUE(InitWireframeShaders().has_value());
    // The near and far halves are drawn in separate passes, so zero visibility has to blank each
    // of them.
    for (bool nearPass : {false, true}) {
        auto img = drovik::NewImage(200, 200);
        Wireframes()->DrawZizidu3D(img.get(), 100, 100, 1, 0.4, 0, true, 0.5, 0, RGBA{255, 80, 200, 255}, nearPass);
        EXPECT_FALSE(anyPixel(img.get()));
    }
}

TEST_F(EffectsTest, BodyFrameAllocatesNothingOnceWarm) {
    ASSERT_TRUE(InitWireframeShaders().has_value());
    WireframeShaderManager& w = *Wireframes();
    auto img = drovik::NewImage(400, 300);
    const RGBA c{255, 140, 60, 255};
    // Mixes a boss, a hero, the core and the zizidu in one frame, so switching between kinds of
    // body is measured along with the draws themselves. The hero's size of 0 also takes the path
    // that falls back to the default.
    auto n = hw::rendertesting::allocationsOfWarmFrame([&] {
        w.DrawBoss3DEffect(img.get(), 200, 150, 0, 1, 0.5, 1, true, 0.3, c, 0.3, 0, 0, 0.5, "boss_titanx");
        w.DrawHero3D(img.get(), "hero_overture", 80, 80, 1, c, 0, 0, 0, 0.5, 1, 0, 3, 5, 0);
        w.DrawCore3D(img.get(), 300, 200, 1, 0.8, 0, true, 0, c);
        w.DrawZizidu3D(img.get(), 100, 220, 1, 0, 0x12345678u, false, 0, 1, c, false);
    });
    EXPECT_EQ(n, 0u);
}

}  // namespace
}  // namespace hw::shapes
