/*
 * Checks how the combat's short-lived visuals look, and that they neither disturb the simulation
 * nor allocate once a level has settled. The fixture starts a GL context and the shared shape
 * caches once, then skips its tests where no context can be had. Its tests build a headless level
 * through one helper, which places towers and hooks an encounterParticles object in as the scene's
 * effect sinks, then step Scene::Update and read the presentation's marks, the particle count or a
 * rendered frame. The first and last tests draw nothing and do without the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"
#include "internal/render/shapes/projectile_effects.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/render/encounter_particles.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

// The combat's transient effects and particles as a running level shows them.

namespace hw::gameplay::render {
namespace {

constexpr int W = 1920, H = 1080;

// Pins both fades as straight lines in the timer. A ring's alpha is 2.4 times the timer times its
// own alpha, so 0.125 gives 0.3 of 200, or 60. An arc's is the timer over 0.2 of 255, cut to a
// whole number, so 0.125 gives 159.375 and then 159.
TEST(CombatEffectLooks, RingFadeAndArcAlpha) {
    struct tc {
        double timer;
        uint8_t ringAlpha;  // a ring of alpha 200
        uint8_t arcAlpha;
    };
    const tc cases[] = {
        {0.25, 120, 255},  // a fresh ring: 0.6 of its alpha; an arc at its 0.2 s start would be 255
        {0.125, 60, 159},
        {0.1, 48, 127},  // an arc at 0.1 s left: 127
        {0.0, 0, 0},
    };
    for (const tc& c : cases) {
        SCOPED_TRACE(c.timer);
        const splashRing ring{0, 0, 40, {10, 20, 30, 200}, c.timer};
        const RGBA rc = splashRingColor(ring);
        EXPECT_EQ(rc.A, c.ringAlpha);
        EXPECT_EQ(rc.G, 20);
        // An arc's timer is held to 0.2, so the 0.25 row tests a ring at its start beside an arc
        // at its own.
        const chainArc arc{0, 0, 1, 1, std::min(c.timer, 0.2), {}};
        EXPECT_EQ(chainArcAlpha(arc), c.arcAlpha);
    }
}

class EncounterEffects : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        data::Init();
        auto& s = drovik::testgl::start();
        // Returning here only saves the GL work; it skips no test. SetUp looks at the same failure
        // again and skips each test with its text.
        if (!s.failure.empty()) return;
        shapes::InitRuntimePrimitives();
        // Built only if no earlier suite in this process has already made it.
        if (!shapes::shapeCache()) shapes::InitShapeCacheWithQuality(2);
        (void)shapes::InitShockwaveShader();
        (void)shapes::InitToxicPoolShader();
        if (shapes::Explosions() == nullptr) (void)shapes::InitExplosionCache(2);
    }
    void SetUp() override {
        data::Init();
        auto& s = drovik::testgl::start();
        if (!s.failure.empty()) GTEST_SKIP() << s.failure;
    }
};

// Level 1 with towers whose shots leave every kind of effect: splash and
// missile blasts, poison pools, chained ricochets and muzzle flashes.
void enterEffectsLevel(headlessEncounter& enc, encounterParticles* fx) {
    // The campaign entry comes first because it seeds the visual generator; a fixed seed set
    // before it would be overwritten.
    enc.enterCampaign(1, 7, 1, 1);
    // The visual generator takes the clock at entry; a picture needs it fixed.
    SceneDoor::shell(enc.scene).visualRNG = Rand(1);
    // With a null fx the level runs with no sinks from here, which gives the checksum test its
    // bare run.
    if (fx != nullptr) {
        enc.scene.SetEffectSinks(fx, fx, fx);
        fx->PrepareWarpGrid(1920, 1080);
        if (shapes::Explosions() != nullptr) enc.scene.SetExplosionStripDuration(shapes::Explosions()->Duration());
    }
    const std::pair<const char*, std::pair<double, double>> towers[] = {
        {"splash", {600, 330}}, {"missile", {440, 460}}, {"poison", {900, 580}}, {"rapid", {1140, 560}},
        {"pulse", {1300, 480}}};
    for (auto [id, at] : towers) {
        const data::TowerDef* d = data::GetTower(id);
        // The ASSERT macros return from the function they stand in, so this helper has to return
        // void.
        ASSERT_NE(d, nullptr) << id;
        Tower* t = placeTowerCore(enc.scene, d, 0, at.first, at.second);
        ASSERT_NE(t, nullptr) << id;
        if (std::string(id) == "poison") t->SkillChainCount = t->ChainCount = 2;  // ricochets: chain arcs
    }
}

void run(Scene& s, int ticks) {
    for (int i = 0; i < ticks; ++i) ASSERT_TRUE(s.Update().has_value());
}

// Particles are seen, not simulated: the same encounter with and without
// them, drawn or not, ends in one checksum.
TEST_F(EncounterEffects, ParticlesLeaveTheSimulationAlone) {
    // Zero means no checksum yet: the first pass, without particles, stores its sum and the second
    // is held to it.
    uint64_t want = 0;
    auto img = drovik::NewImage(W, H);
    for (bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "particles installed and drawn" : "no particles");
        headlessEncounter enc;
        encounterParticles fx(1);
        enterEffectsLevel(enc, installed ? &fx : nullptr);
        battlefieldRenderer r;
        r.prepareEncounter(enc.scene.world());
        int64_t seen = 0;
        for (int i = 0; i < 1200; ++i) {
            ASSERT_TRUE(enc.scene.Update().has_value());
            seen = std::max(seen, fx.LiveParticles());
            // A frame is drawn on every 40th tick, 30 over the 1200, so drawing is interleaved
            // with the simulation and any write it made to the world would show up in the
            // checksum.
            if (!installed || i % 40 != 0) continue;
            frameInputs in;
            in.particles = &fx.system();
            r.drawProductionFrame(img.get(), enc.scene.world(), enc.scene.presentation(), in);
        }
        // Works both ways: the installed run must have shown particles, or equal checksums would
        // prove nothing, and the bare run must have shown none.
        EXPECT_EQ(seen > 0, installed);
        const uint64_t sum = enc.scene.StateChecksum();
        if (want == 0) want = sum;
        EXPECT_EQ(sum, want);
    }
}

// Hits and blasts push the warp grid off rest; it is seen, never simulated
// (the checksum test above runs with it).
TEST_F(EncounterEffects, CombatPushesTheWarpGrid) {
    headlessEncounter enc;
    encounterParticles fx(1);
    enterEffectsLevel(enc, &fx);
    const grid::WarpGrid* g = fx.warpGrid();
    ASSERT_NE(g, nullptr);
    double moved = 0;
    // Stops at the first tick that shifts a grid point sideways; 1500 ticks is only the limit for
    // a level in which nothing hits.
    for (int i = 0; i < 1500 && moved == 0; ++i) {
        ASSERT_TRUE(enc.scene.Update().has_value());
        for (int r = 0; r < g->Rows(); ++r)
            for (int c = 0; c < g->Cols(); ++c) moved = std::max(moved, std::abs(g->At(r, c).X - g->At(r, c).RestX));
    }
    EXPECT_GT(moved, 0);
    EXPECT_TRUE(g->IsActive());
    // The grid exists by now, so this call resets it in place and g still points at it.
    fx.PrepareWarpGrid(1920, 1080);  // the next entry starts it calm
    EXPECT_FALSE(g->IsActive());
    EXPECT_EQ(g->At(5, 5).X, g->At(5, 5).RestX);
}

TEST_F(EncounterEffects, SteadyTicksWithEffectsAllocateNothing) {
    headlessEncounter enc;
    encounterParticles fx(1);
    enterEffectsLevel(enc, &fx);
    // The 900 ticks let pools and lists grow to their working size before counting starts, so the
    // counter sees only what a settled level allocates.
    run(enc.scene, 900);
    int64_t rings = 0, impacts = 0, arcs = 0, explosions = 0, particles = 0;
    {
        hw::testing::AllocationCounter count;
        for (int i = 0; i < 600; ++i) {
            ASSERT_TRUE(enc.scene.Update().has_value());
            // Ring and explosion slots are counted by their live state, Timer or Active, where
            // impacts and arcs are counted by list size. The totals show afterwards that each kind
            // did occur while nothing was allocated.
            for (const splashRing& r : enc.scene.presentation().marks.rings) rings += r.Timer > 0;
            impacts += int64_t(enc.scene.presentation().marks.impacts.size());
            arcs += int64_t(enc.scene.presentation().marks.arcs.size());
            for (const explosionEffect& e : enc.scene.presentation().explosions.slots) explosions += e.Active;
            particles = std::max(particles, fx.LiveParticles());
        }
        EXPECT_EQ(count.Count(), 0u);
    }
    EXPECT_GT(particles, 0);
    EXPECT_GT(impacts, 0);
    EXPECT_GT(rings, 0);
    EXPECT_GT(explosions, 0);
    EXPECT_GT(arcs, 0);
}

TEST_F(EncounterEffects, LevelOneWithEffects) {
    headlessEncounter enc;
    encounterParticles fx(1);
    enterEffectsLevel(enc, &fx);
    run(enc.scene, 1000);
    // A frame that holds one of each for certain, over what the level left.
    World& w = SceneDoor::world(enc.scene);
    spawnSplashRing(w, data::Color{255, 150, 50, 255}, 900, 640, 60);
    // The spawns go to the world, and this call brings them over to the presentation, so it has to
    // run before the ring's timer is set there. At 0.15 the ring shows at 0.36 of its alpha.
    enc.scene.takeCombatVisuals();
    SceneDoor::presentation(enc.scene).marks.rings.front().Timer = 0.15;
    spawnImpactEffect(w, data::Color{255, 120, 60, 255}, 0, 560, 700, 50, 0.5);
    spawnImpactEffect(w, data::Color{80, 255, 80, 255}, 1, 760, 700, 18, 0.5);
    w.time += 0.2;
    spawnChainArc(w, data::Color{255, 255, 100, 255}, 1100, 760, 1260, 700);
    enc.scene.takeCombatVisuals();
    explosionPool& flashes = SceneDoor::presentation(enc.scene).explosions;
    flashes.Spawn(data::Color{255, 255, 255, 255}, 1400, 660, 0.8);
    flashes.Update(0.15);
    fx.SpawnExplosion(1600, 700, 40, data::Color{255, 80, 200, 255});
    fx.AdvanceParticles(0.1);

    battlefieldRenderer r;
    r.prepareEncounter(w);
    frameInputs in;
    in.particles = &fx.system();
    auto img = drovik::NewImage(W, H);
    // Channels are 16 bits wide: 0x0505 is 5 in 8 bits, so the ground is an opaque 5, 8, 16.
    img->Fill({0x0505, 0x0808, 0x1010, 0xffff});
    r.drawProductionFrame(img.get(), w, enc.scene.presentation(), in);
    auto px = drovik::testgl::pixels(img.get());
    // Every fourth byte is alpha; setting it to 255 leaves the golden comparison resting on colour
    // alone.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "level1_effects", px, W, H);
}

// A running level with towers firing: numbers appear, and 600 ticks
// allocate nothing.
TEST(DamageNumbers, RunningLevelShowsNumbersWithoutAllocating) {
    auto enc = std::make_unique<headlessEncounter>();  // too large for the stack
    enc->enterCampaign(1, 77, 1, 1);
    Scene& scene = enc->scene;
    World& w = SceneDoor::world(scene);
    w.numberRules.settings = nullptr;  // numbers on, as with no save manager
    const auto* pulse = data::GetTower("pulse");
    for (auto [x, y] : {std::pair{670.0, 400.0}, {420.0, 440.0}, {1020.0, 500.0}, {1370.0, 500.0}})
        ASSERT_NE(placeTowerCore(scene, pulse, 0, x, y), nullptr);
    // One tick runs before the counter exists, so what the first update sets up is not counted.
    scene.Update();

    hw::testing::AllocationCounter count;
    size_t most = 0;
    for (int i = 0; i < 600; ++i) {
        scene.Update();
        most = std::max(most, scene.presentation().marks.numbers.size());
    }
    EXPECT_EQ(count.Count(), 0u);
    // Damage must have been dealt, or a run with no numbers and no allocations could pass for a
    // good one. The list of numbers must also stay within 30.
    EXPECT_GT(w.totalDamageDealt.load(), 0);
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, 30u);
}

}  // namespace
}  // namespace hw::gameplay::render
