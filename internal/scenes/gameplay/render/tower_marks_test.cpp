/*
 * Checks the numbers behind the battlefield's drawing without a real render target: body changes
 * from corruption, the rail cannon's looks, hero parameters, damage label placement, profiling
 * text and the enemies' kernel motion. Most tests call the helper functions directly and compare
 * colours, sizes and angles with worked values. Where a frame is needed it is built with a null
 * destination, and the batch's count shows what would have been drawn. The two fixtures bind a
 * definition to towers or bosses by address, and several tests change that definition and bind it
 * again before the next check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/world/frost_stacks.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::render {
namespace {

// A tower at 100, 200 with size 20 and a plain colour. The tower is given the address of def,
// which lives in the same fixture and so lasts as long as the tower does.
struct towerFixture : ::testing::Test {
    data::TowerDef def;
    Tower tw;
    void SetUp() override {
        def.Color = {200, 100, 50, 255};
        def.Size = 20;
        setTowerDef(tw, &def);
        tw.Pos = {100, 200};
    }
};

// Each row gives one effect the same body and states the colour, turn and size that come back.
// Inversion takes each channel from 255, so 200 becomes 55; a third of 200 is cut to 66; boosting
// adds 80 a channel and stops at 255. The element shift rows sample t = 1, 3 and 5, which give G B
// R, B R G and the unchanged order.
TEST_F(towerFixture, CorruptionBodyMods) {
    const RGBA c{200, 100, 50, 255};
    struct tc {
        const char* name;
        int64_t effect, overclockPhase;
        double t;
        RGBA want;
        double rotation, size;
    };
    const tc cases[] = {
        {"echo fire inverts", 2, 0, 0, {55, 155, 205, 255}, 0, 20},
        {"inversion turns half", 14, 0, 0, c, pi, 20},
        {"amnesia thirds", 6, 0, 0, {66, 33, 16, 255}, 0, 20},
        {"overclock boosting", 8, 0, 0, {255, 180, 130, 255}, 0, 23},
        {"overclock dormant", 8, 1, 0, {50, 25, 12, 255}, 0, 20},
        {"element shift first order", 13, 0, 1, {100, 50, 200, 255}, 0, 20},
        {"element shift second order", 13, 0, 3, {50, 200, 100, 255}, 0, 20},
        {"element shift unchanged", 13, 0, 5, c, 0, 20},
        {"wildcard", 10, 0, 0, {160, 100, 110, 255}, 0, 20},
        {"displacement unchanged", 15, 0, 0, c, 0, 20},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        tw.CorruptionEffect = corruptionEffect(k.effect), tw.CorruptOverclockPhase = k.overclockPhase;
        const auto m = corruptionVisualMods(tw, k.t, {c, 0, 20});
        EXPECT_EQ(m.color, k.want);
        EXPECT_DOUBLE_EQ(m.rotation, k.rotation);
        EXPECT_NEAR(m.size, k.size, 1e-12);
    }
}

// Compares the full look with the photo look and with a first argument of 5. The reduced looks
// lose glow, plasma and ring, but the brackets must stay visible so that the wind-up can still be
// read.
TEST(RailCannon, LooksBySettings) {
    const auto full = railWindUpVisualState(0, 0, false, 1, 26);
    EXPECT_TRUE(full.active && full.glowOn && full.plasmaOn && full.ringOn);
    EXPECT_EQ(full.aimCoreAlpha, 123);
    EXPECT_DOUBLE_EQ(full.bracketGap, 3);
    const auto photo = railWindUpVisualState(0, 0, true, 1, 26);
    EXPECT_FALSE(photo.glowOn || photo.plasmaOn || photo.ringOn);
    // The photo look keeps 46 percent of the core's alpha, 56.58 before conversion, and its
    // bracket gap stays at 6.56 where the full look closes to 3.
    EXPECT_EQ(photo.aimCoreAlpha, railVisualAlpha(123 * 0.46));
    EXPECT_DOUBLE_EQ(photo.bracketGap, 7 - 0.44);
    const auto low = railWindUpVisualState(5, 0, false, 1, 26);
    EXPECT_FALSE(low.glowOn || low.plasmaOn || low.ringOn);
    EXPECT_GT(low.bracketAlpha, 0);
    // No wind-up progress, or a flash with size 0, must report inactive.
    EXPECT_FALSE(railWindUpVisualState(0, 0, false, 0, 26).active);
    EXPECT_FALSE(railFireVisualState(0, 0, false, 1, 0).active);

    // The full recoil is 4.68 for size 26. The next two lines check the reductions as ratios to
    // it, so they hold whatever the base is.
    const double recoil = railFireVisualState(0, 0, false, 1, 26).recoil;
    EXPECT_DOUBLE_EQ(recoil, 0.18 * 26);
    EXPECT_NEAR(railFireVisualState(0, 1, false, 1, 26).recoil / recoil, 0.6724, 1e-12);
    EXPECT_NEAR(railFireVisualState(0, 0, true, 1, 26).recoil / recoil, 0.28, 1e-12);
    // A flash value just above 0 samples the very end of the flash, where the bracket has grown to
    // almost 17.5.
    EXPECT_DOUBLE_EQ(railFireVisualState(0, 0, false, 1e-9, 26).bracketHalf, 5.5 + 12 * (1 - 1e-9));

    struct tc {
        int64_t q, preset;
        bool photo;
        int want;
    };
    // The photo flag cuts the trail to 1 even for the settings that give 3 without it, as the
    // first and last rows show.
    for (const tc& k : {tc{0, 0, true, 1}, tc{5, 0, false, 1}, tc{4, 2, false, 2}, tc{1, 2, false, 4},
                        tc{2, 2, false, 3}, tc{0, 0, false, 3}})
        EXPECT_EQ(railProjectileTrailCount(k.q, k.preset, k.photo), k.want) << k.q << " " << k.preset;
    // Out of range values clamp at both ends, and 254.6 rounds up instead of being cut to 254.
    EXPECT_EQ(railVisualAlpha(-1), 0);
    EXPECT_EQ(railVisualAlpha(254.6), 255);
    EXPECT_EQ(railVisualAlpha(300), 255);
}

// The flash has to reach exactly 0, or this loop would not end. Eleven steps of 1/60 put its life
// above 10/60 and at most 11/60 of a second.
TEST(RailCannon, FlashDecayAndBracket) {
    double v = 1;
    int steps = 0;
    while (v > 0) v = advanceRailFireVFX(v, 1.0 / 60), ++steps;
    EXPECT_EQ(steps, 11);
    // A value above 1 is pulled back to 1 even when no time passes.
    EXPECT_EQ(advanceRailFireVFX(1.5, 0), 1);
    // Half size 10 makes a side of 20, so a stroke length of 30 is cut at the far corner. A
    // negative half size, tried below, collapses to 0.
    const auto s = railBracketSegments(0, 0, 10, 30);  // the stroke never passes the square's side
    EXPECT_DOUBLE_EQ(s[0].x2, 10);
    EXPECT_DOUBLE_EQ(s[7].y2, -10);
    const auto z = railBracketSegments(0, 0, -1, 4);
    EXPECT_DOUBLE_EQ(z[0].x2, 0);
}

// The muzzle lies one Size from the centre for the rectangle and 1.1 times that for the fang.
TEST_F(towerFixture, RailMuzzleAndRecoilPosition) {
    def.ID = "sniper", def.Shape = data::ShapeType(shapetype::Rectangle), def.Size = 26;
    setTowerDef(tw, &def);
    EXPECT_DOUBLE_EQ(muzzleFlashOffset(def), 26);
    def.Shape = data::ShapeType(shapetype::Fang);
    EXPECT_DOUBLE_EQ(muzzleFlashOffset(def), 1.1 * 26);
    World w;
    scenePresentation p;
    frameInputs in;
    battlefieldRenderer r;
    frameCtx f{r, nullptr, w, p, in, gameArea{}};
    // Angle 0 fires towards larger x, so recoil moves the body the other way, from 100 to 95.32 at
    // full flash and not at all at 0.
    tw.LastFireAngle = 0;
    EXPECT_DOUBLE_EQ(railCannonDrawPosition(f, &tw, 1).X, 100 - 0.18 * 26);
    EXPECT_DOUBLE_EQ(railCannonDrawPosition(f, &tw, 0).X, 100);
    EXPECT_DOUBLE_EQ(railCannonDrawPosition(f, nullptr, 1).X, 0);
}

// Follows one tower through shot, impact and drawing. The steps build on each other: the later
// checks need the trace that the earlier calls left in the tower.
TEST_F(towerFixture, RailShotTriggersAndTrace) {
    def.ID = "sniper", def.Shape = data::ShapeType(shapetype::Rectangle), def.Size = 26;
    tw.Kind = towerKind::other;
    triggerRailCannonFireVisual(tw, {300, 200});
    EXPECT_EQ(tw.RailFireVFX, 0);  // only a rail cannon keeps a trace
    tw.Kind = towerKind::sniper;
    tw.Rotation = pi / 2;
    // Aiming at the tower's own position gives no angle, so the muzzle follows Rotation: a quarter
    // turn puts it at y = 200 + 26.
    triggerRailCannonFireVisual(tw, tw.Pos);  // no direction: the barrel's
    EXPECT_NEAR(tw.RailTraceFrom.Y, 226, 1e-9);
    // This shot runs along x, so the angle returns to 0 and the muzzle is at 100 + 26 = 126.
    triggerRailCannonFireVisual(tw, {300, 200});
    EXPECT_EQ(tw.RailFireVFX, 1);
    EXPECT_DOUBLE_EQ(tw.LastFireAngle, 0);
    EXPECT_DOUBLE_EQ(tw.RailTraceFrom.X, 126);
    triggerRailCannonImpactVisual(&tw, {290, 200});
    triggerRailCannonImpactVisual(nullptr, {0, 0});
    EXPECT_EQ(tw.RailImpactVFX, 1);
    EXPECT_DOUBLE_EQ(tw.RailTraceTo.X, 290);
    EXPECT_DOUBLE_EQ(tw.RailTraceFrom.X, 126);  // the muzzle of the shot stays

    World w;
    scenePresentation p;
    frameInputs in;
    battlefieldRenderer r;
    // The batches must exist before the draw call, since the test reads beamBatch straight
    // afterwards.
    r.res.ensureGameplayBatches();
    frameCtx f{r, nullptr, w, p, in, gameArea{}};
    drawRailCannonEffects(f, tw);
    // Glow, core, tail and the eight bracket strokes.
    EXPECT_EQ(r.res.beamBatch->count, 11);
    // Emptied first, so that the count below belongs to the second draw alone. It is 0, so the
    // brackets go along with the trace.
    r.res.beamBatch->Reset();
    tw.RailTraceTo = tw.RailTraceFrom;  // a zero-length trace is not drawn
    drawRailCannonEffects(f, tw);
    EXPECT_EQ(r.res.beamBatch->count, 0);
}

// The display rotation gains half a radian per unit of time from a phase that depends on position;
// a null tower turns from 0.
TEST_F(towerFixture, HeroRotationAndWireframeParams) {
    Tower other;
    other.Pos = {0, 0};
    EXPECT_DOUBLE_EQ(heroDisplayRotation(&other, 0), 0);
    EXPECT_DOUBLE_EQ(heroDisplayRotation(&other, 2) - heroDisplayRotation(&other, 0), 1);
    EXPECT_NE(heroDisplayRotation(&tw, 0), heroDisplayRotation(&other, 0));
    EXPECT_DOUBLE_EQ(heroDisplayRotation(nullptr, 4), 2);

    // Every call rewrites the one shared definition and returns the same tower, so the parameters
    // must be taken before the next call.
    auto hero = [&](const char* id) -> const Tower& {
        def.ID = id;
        setTowerDef(tw, &def);
        return tw;
    };
    // The levels sample each tier once; 4 and 5 straddle the first step.
    for (auto [level, tier] : {std::pair{4, 0}, {5, 1}, {14, 2}, {19, 3}, {25, 4}}) {
        tw.HeroLevel = level;
        EXPECT_EQ(heroWireframeParamsFor(hero("hero_overture")).tier, tier) << level;
    }
    tw.Rotation = 1.2;
    const auto st = heroWireframeParamsFor(hero("hero_staccato"));
    EXPECT_EQ(st.blend, 0);
    EXPECT_EQ(st.roll, 0);

    std::vector<OrbitalProjectile> orbs(3);
    // A launched projectile no longer counts as orbiting, so three in the list give an activity of
    // 2, while slots come from HeroOrbitMaxSlots.
    orbs[1].Launched = true;
    std::vector<OrbitalProjectile*> list{&orbs[0], &orbs[1], &orbs[2]};
    tw.HeroOrbitProjectiles = &list;
    tw.HeroOrbitMaxSlots = 6, tw.HeroLaunchCount = 7;
    const auto ov = heroWireframeParamsFor(hero("hero_overture"));
    EXPECT_EQ(ov.activity, 2);
    EXPECT_EQ(ov.slots, 6);
    EXPECT_DOUBLE_EQ(ov.blend, 0.4);

    // The result of 0.8 equals 4 / 5, which fits the larger stack count and not the sum of the
    // two.
    frostStackMap frost;
    Enemy a, b;
    frost[&a] = 2, frost[&b] = 4;
    tw.HeroFrostStacks = &frost;
    EXPECT_DOUBLE_EQ(heroWireframeParamsFor(hero("hero_adagio")).fill, 0.8);

    data::TowerDef overture;
    overture.ID = "hero_overture";
    Projectile pr;
    setShotTowerDef(pr, &overture);
    EXPECT_FALSE(drawUniqueHeroProjectileSprite(nullptr, &pr, {}, 0, 0, 0));
}

struct labelFixture : ::testing::Test {
    data::EnemyDef def;
    std::array<Enemy, 2> bosses;
    bossDrawScratch s;
    const gameArea area{0, 0, 1000, 600};
    void SetUp() override {
        def.IsBoss = true, def.ID = "boss_nexusprime", def.Size = 40;  // body radius 70, keep-out 80
        for (auto& e : bosses) setEnemyDef(e, &def);
    }
    // Sets both positions alike, so interpolation cannot shift a boss. drawCount grows to the
    // highest slot used, so slots should be filled from 0 upwards.
    void place(int i, double x, double y) {
        bosses[size_t(i)].Pos = bosses[size_t(i)].PrevPos = {x, y};
        s.drawEnemies[size_t(i)] = &bosses[size_t(i)];
        s.drawCount = std::max<int64_t>(s.drawCount, i + 1);
    }
};

TEST_F(labelFixture, MovesOffBossBodies) {
    const labelBox in{10, 1, 20, 300};
    EXPECT_DOUBLE_EQ(damageNumberOutsideBosses(s, 1, area, 30, in).left, 20);  // no boss: unchanged

    // The keep-out zone runs from -20 to 140. Leaving by the left would put the label off the
    // field, so its left edge moves to 140 and its top stays.
    place(0, 60, 300);  // at the left edge, room on the right
    auto out = damageNumberOutsideBosses(s, 1, area, 30, in);
    EXPECT_DOUBLE_EQ(out.left, 140);
    EXPECT_DOUBLE_EQ(out.top, 300);

    // The second zone starts at 140, where the first ends, so there is no gap to stop in and the
    // label goes on to 220 + 80 = 300.
    place(1, 220, 300);  // two adjacent bosses: outside both
    out = damageNumberOutsideBosses(s, 1, area, 30, in);
    EXPECT_DOUBLE_EQ(out.left, 300);
    EXPECT_DOUBLE_EQ(out.top, 300);

    const labelBox far{10, 1, 2000, 2000};  // away from every boss and off the field: never moved
    out = damageNumberOutsideBosses(s, 1, area, 30, far);
    EXPECT_DOUBLE_EQ(out.left, 2000);
    EXPECT_DOUBLE_EQ(out.top, 2000);
}

// Digits past the second decimal are cut, not rounded: 9999999 ns is 9.99ms and not 10.00ms.
TEST(Profiling, DurationTextAndColour) {
    using std::chrono::nanoseconds;
    struct tc {
        int64_t ns;
        std::string_view want;
    };
    std::array<char, 32> buf{};
    for (const tc& c : {tc{1234567, "x: 1.23ms"}, tc{50000, "x: 0.05ms"}, tc{9999, "x: 0.00ms"},
                        tc{9999999, "x: 9.99ms"}, tc{0, "x: 0.00ms"}}) {
        // The label is written anew for each case and the duration is appended at offset 3, just
        // behind it.
        std::memcpy(buf.data(), "x: ", 3);
        EXPECT_EQ(appendDuration(buf, 3, nanoseconds(c.ns)), c.want) << c.ns;
    }
    std::array<char, 6> small{};
    // The full text would need ten characters; a buffer of six yields five.
    EXPECT_EQ(appendDuration(small, 0, nanoseconds(12345678901)).size(), 5u);  // bounded by the buffer
    // The limits are exclusive: exactly 2 ms is still white, and one nanosecond more changes the
    // colour.
    EXPECT_EQ(profilingDurationColor(nanoseconds(2000000)), (RGBA{255, 255, 255, 255}));
    EXPECT_EQ(profilingDurationColor(nanoseconds(2000001)), (RGBA{255, 200, 50, 255}));
    EXPECT_EQ(profilingDurationColor(nanoseconds(4000001)), (RGBA{255, 80, 80, 255}));
}

// Motion must come from the seed and the time alone: two enemies that differ in Generation move
// differently, and the same call repeated gives the same offset.
TEST(ZiziduKernel, EligibilitySeedAndMotion) {
    data::EnemyDef d;
    d.ID = "basic", d.Size = 16, d.Shape = data::ShapeType(shapetype::Square);
    Enemy a, b;
    for (Enemy* e : {&a, &b}) setEnemyDef(*e, &d);
    b.Generation = 1;
    EXPECT_EQ(enemyZiziduVisualSeed(nullptr), 0xC3817C016BA4FF30ull);
    EXPECT_NE(enemyZiziduVisualSeed(&a), enemyZiziduVisualSeed(&b));
    const auto ka = enemyZiziduKernelMotion(&a, 0, 1.5), kb = enemyZiziduKernelMotion(&b, 0, 1.5);
    EXPECT_TRUE(ka.visible);
    EXPECT_NE(ka.offsetX, kb.offsetX);
    EXPECT_EQ(ka.offsetX, enemyZiziduKernelMotion(&a, 0, 1.5).offsetX);
    EXPECT_EQ(ka.shape, shapetype::Diamond);
    EXPECT_LE(enemyZiziduKernelAlpha(2, 1), 110);
    EXPECT_EQ(enemyZiziduKernelAlpha(1, 0), 64);
    EXPECT_EQ(enemyZiziduKernelMotion(&a, 0, -3).pulse, enemyZiziduKernelMotion(&a, 0, 0).pulse);  // the cycle starts at 0
    d.Size = 20;
    // At size 20 the scale may vary by seed, but only within 0.071 of 0.485.
    EXPECT_NEAR(enemyZiziduKernelMotion(&a, 0, 0).scale - 0.485, 0, 0.071);
    struct tc {
        const char* name;
        bool boss, flying, portal;
        const char* id;
        double size;
    };
    // Each row breaks one condition and leaves the others passing, so a failure names its rule.
    // The boss row uses the flag and the named boss row the ID, which shows that either is enough.
    for (const tc& c : {tc{"boss", true, false, false, "basic", 16}, tc{"flyer", false, true, false, "basic", 16},
                        tc{"portal", false, false, true, "basic", 16}, tc{"named boss", false, false, false, "boss", 16},
                        tc{"small", false, false, false, "basic", 11.9}}) {
        d.IsBoss = c.boss, d.IsFlying = c.flying, d.ID = c.id, d.Size = c.size;
        setEnemyDef(a, &d);
        a.IsPortal = c.portal;
        const auto k = enemyZiziduKernelMotion(&a, 0, 1);
        EXPECT_FALSE(k.visible) << c.name;
        EXPECT_EQ(k.scale, 0) << c.name;
    }
    EXPECT_EQ(enemySilhouetteFillColor({100, 50, 40, 200}), (RGBA{24, 17, 22, 200}));
    // Each channel goes 84 percent of the way from 100 to 200, and the alpha stays at the second
    // colour's 90.
    EXPECT_EQ(enemyZiziduKernelColor({100, 100, 100, 255}, {200, 200, 200, 90}, 120), (RGBA{184, 184, 184, 90}));
}

// The kept headings answer as a fresh turn would, bit for bit: across the
// kernel's cycles, for a swaying hull, for records sharing a slot and for
// a slot whose enemy changed its definition or began a new life; and so
// does the kept seed.
TEST(ZiziduKernel, KeptHeadingsMatchFreshOnes) {
    data::EnemyDef basic, fast;
    basic.ID = "basic", basic.Size = 16, basic.Shape = data::ShapeType(shapetype::Square);
    fast.ID = "fast", fast.Size = 14, fast.Shape = data::ShapeType(shapetype::Triangle);
    Enemy bare, one, sharing, swaying;
    setEnemyDef(bare, &basic), setEnemyDef(one, &basic), setEnemyDef(sharing, &basic), setEnemyDef(swaying, &fast);
    // Generations 1 and 8193 lie 8192 apart, which makes these two records meet in one slot and
    // displace each other on every round.
    one.Generation = 1, sharing.Generation = 8193, swaying.Generation = 2;
    auto headings = std::make_unique<ziziduHeadings>();
    // Exact comparison on purpose: a kept heading that was merely close would let the two paths
    // drift apart unseen.
    auto same = [](const ziziduKernel& a, const ziziduKernel& b) {
        return a.offsetX == b.offsetX && a.offsetY == b.offsetY && a.scale == b.scale && a.rotation == b.rotation &&
               a.pulse == b.pulse && a.alpha == b.alpha && a.shape == b.shape && a.visible == b.visible;
    };
    for (int i = 0; i < 120; ++i) {
        const double t = 0.37 * i;
        if (i == 60) setEnemyDef(one, &fast);  // its slot must not answer for the old seed
        if (i == 90) sharing.Generation = 9;    // the record's next life
        for (const Enemy* e : {&bare, &one, &sharing, &swaying}) {
            const uint64_t seed = headings->seedOf(e);
            // Stops the test at a wrong seed, because the motion check below is fed that same
            // seed.
            ASSERT_EQ(seed, enemyZiziduVisualSeed(e)) << "generation " << e->Generation << " at " << t;
            EXPECT_TRUE(same(enemyZiziduKernelMotion(e, seed, 0, t, headings.get()), enemyZiziduKernelMotion(e, 0, t)))
                << "generation " << e->Generation << " at " << t;
        }
    }
}

// The heading runs from the enemy to the path point after PathIndex. From 50, 0 with index 1 that
// is 100, 100, hence atan2(100, 50). Alpha 1 makes Pos the drawn position, so PrevPos need not be
// set.
TEST(ZiziduKernel, MotionRotation) {
    World w;
    w.paths = {{{0, 0}, {100, 0}, {100, 100}}};
    w.time = 2;
    data::EnemyDef d;
    d.ID = "basic";
    Enemy e;
    setEnemyDef(e, &d);
    e.Pos = {50, 0}, e.PathIndex = 0;
    EXPECT_DOUBLE_EQ(enemyMotionRotation(w, &e, 1), 0);
    e.PathIndex = 1;
    EXPECT_DOUBLE_EQ(enemyMotionRotation(w, &e, 1), std::atan2(100, 50));
    e.Pos = {100, 100};
    EXPECT_EQ(enemyMotionRotation(w, &e, 1), 0);  // standing on the next point
    e.PathIndex = 2;
    EXPECT_EQ(enemyMotionRotation(w, &e, 1), 0);  // the route's last index
    // A flyer ignores the route and spins with the world's clock: at time 2 the angle is 6.
    d.ID = "flying";
    setEnemyDef(e, &d);
    EXPECT_DOUBLE_EQ(enemyMotionRotation(w, &e, 1), 6);
    EXPECT_EQ(enemyMotionRotation(w, nullptr, 1), 0);
}

}  // namespace
}  // namespace hw::gameplay::render
