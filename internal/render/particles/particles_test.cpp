/*
 * Pins down how the particle pool counts, ages, recolours and compacts its particles, mostly by
 * spawning a burst and comparing Count() or one particle with a figure worked out by hand. Where
 * the outcome hangs on chance, a constant random source takes the place of the real one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/render/particles/particles.hpp"

namespace hw::particles {
namespace {

// Hands every draw the same number, so spawned speeds and lives become exact values that can be
// asserted.
class fixedRandom final : public VisualRandom {
public:
    explicit fixedRandom(double v) : v(v) {}
    double Float64() override { return v; }
    float Float32() override { return static_cast<float>(v); }
    double v;
};

constexpr RGBA kRed{200, 10, 10, 255};

TEST(Particles, BurstSizesAndAFullPool) {
    System s(1000);
    s.SpawnExplosion(0, 0, kRed, 1);  // no flash, one fragment, twelve sparks
    EXPECT_EQ(s.Count(), 13);
    s.Clear();
    while (s.Count() < 998) s.SpawnTrail(0, 0, 0, 0, kRed);
    s.SpawnImpact(5, 5, kRed);
    EXPECT_EQ(s.Count(), 1000);  // two of five fit
    EXPECT_EQ(s.at(999).Shape, shapetype::Diamond);
}

TEST(Particles, AgingMovingAndFading) {
    // The source is declared before the system, which keeps a raw pointer to it and so must be
    // destroyed first.
    fixedRandom zero(0);
    System s(10, &zero);
    s.SpawnTrail(0, 0, 0, 0, kRed);  // life 0.1
    s.Update(0.1);
    EXPECT_EQ(s.Count(), 0);

    fixedRandom half(0.5);
    System m(10, &half);
    m.SpawnImpact(0, 0, kRed);  // speed 100, life 0.25 of 0.35
    double v0 = std::hypot(m.at(0).VelX, m.at(0).VelY);
    m.Update(0.01);
    EXPECT_NEAR(std::hypot(m.at(0).VelX, m.at(0).VelY), v0 * 0.98, 1e-9);
    m.Update(0.05);  // a longer step shrinks the velocity by the same factor
    EXPECT_NEAR(std::hypot(m.at(0).VelX, m.at(0).VelY), v0 * 0.98 * 0.98, 1e-9);

    // Half the life is left, 0.125 of 0.25, so the alpha of 200 is halved to 100.
    Particle p;
    p.Color = {10, 20, 30, 200};
    p.MaxLife = 0.25;
    p.Life = 0.125;
    EXPECT_EQ(drawAlpha(p), 100);
}

TEST(Particles, MissileExhaustIgnoresItsColour) {
    fixedRandom r(0.25);
    System a(32, &r), b(32, &r);
    a.SpawnMissileLaunch(10, 10, kRed);
    b.SpawnMissileLaunch(10, 10, RGBA{0, 0, 255, 10});
    ASSERT_EQ(a.Count(), 11);
    for (int i = 0; i < a.Count(); i++) EXPECT_EQ(a.at(i).Color, b.at(i).Color);
    EXPECT_EQ(a.at(0).Color, (RGBA{255, 170, 62, 220}));
}

TEST(Particles, UpdateCompactsInOrderWithoutAllocating) {
    System s(1000);
    // Counting starts after the constructor, so whatever the pool allocates for itself up front is
    // not counted.
    hw::testing::AllocationCounter ac;
    for (int i = 0; i < 40; i++) {
        s.SpawnExplosion(i, i, kRed, 8);
        s.SpawnPlasmaShot(i, 0, 0.3, kRed);
        s.SpawnSniperMuzzleFlash(0, i, 1, kRed);
        s.Update(1 / 60.0);
    }
    EXPECT_EQ(ac.Count(), 0u);
    // 200 steps of 1/60 s are about 3.3 s, long enough for all three kinds of burst to die out.
    for (int i = 0; i < 200; i++) s.Update(1 / 60.0);
    EXPECT_EQ(s.Count(), 0);
}

}  // namespace
}  // namespace hw::particles
