#include <gtest/gtest.h>

#include "internal/scenes/gameplay/parts/visual_outlet.hpp"
#include "internal/scenes/gameplay/world/combat_effects.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {
namespace {

constexpr data::Color red{255, 0, 0, 255}, blue{0, 0, 255, 200};

// A World and what the screen holds of it.
struct markScreen {
    World w;
    combatMarks marks;
    explosionPool flashes;
    void take() { showCombatVisuals(w, {}, flashes, marks); }
};

TEST(VisualOutlet, SplashRingsReuseExpiredSlotsWithinTheLimit) {
    struct tc {
        const char* name;
        bool frozen;
        int64_t planRings;
        size_t reserved;
        size_t wantRoom;  // rings the list takes while none expires
    };
    const tc cases[] = {
        {"unfrozen: the default 64", false, 0, 0, 64},
        {"frozen: the plan's limit", true, 16, 64, 16},
        {"frozen without a plan limit: 64, within the storage", true, 0, 40, 40},
    };
    for (const tc& c : cases) {
        SCOPED_TRACE(c.name);
        markScreen f;
        World& w = f.w;
        combatMarks& m = f.marks;
        w.capacityFrozen = c.frozen;
        w.capacityPlan.SplashRings = c.planRings;
        m.rings.reserve(c.reserved);
        for (size_t i = 0; i < c.wantRoom + 1; ++i) spawnSplashRing(w, red, double(i), 0, 30);
        f.take();
        ASSERT_EQ(m.rings.size(), c.wantRoom);  // the one past the limit is not created
        EXPECT_EQ(m.rings.back().X, double(c.wantRoom - 1));

        // One ring expires: the next takes its slot, colour, centre, radius and a fresh 0.25 s.
        m.rings[3].Timer = 0;
        spawnSplashRing(w, blue, 500, 600, 70);
        f.take();
        ASSERT_EQ(m.rings.size(), c.wantRoom);
        const splashRing& r = m.rings[3];
        EXPECT_EQ(r.X, 500);
        EXPECT_EQ(r.Y, 600);
        EXPECT_EQ(r.Radius, 70);
        EXPECT_EQ(r.Color, blue);
        EXPECT_EQ(r.Timer, splashRingLife);
    }
}

TEST(VisualOutlet, TicksAgeRingsArcsAndExplosions) {
    markScreen f;
    World& w = f.w;
    combatMarks& m = f.marks;
    explosionPool& flashes = f.flashes;  // aged on the same step
    flashes.Spawn(red, 0, 0, 0.8);
    spawnSplashRing(w, red, 0, 0, 10);
    spawnChainArc(w, red, 0, 0, 10, 0);
    spawnChainArc(w, blue, 0, 0, 0, 10);
    f.take();
    m.arcs[0].Timer = 0.05;
    ageCombatMarks(m, 0.1);
    flashes.Update(0.1);
    ASSERT_EQ(m.arcs.size(), 1u);  // the expired arc leaves, the other keeps its place
    EXPECT_EQ(m.arcs[0].Color, blue);
    EXPECT_NEAR(m.arcs[0].Timer, 0.1, 1e-12);
    EXPECT_NEAR(m.rings[0].Timer, 0.15, 1e-12);
    EXPECT_TRUE(flashes.slots[0].Active);
    ageCombatMarks(m, 0.4);
    flashes.Update(0.4);
    EXPECT_FALSE(flashes.slots[0].Active);  // the half-second strip has run
    EXPECT_TRUE(m.arcs.empty());
    EXPECT_EQ(m.rings.size(), 1u);  // rings stay as free slots
}

// Posted records wait in the World; one take hands each kind to its holder.
TEST(VisualOutlet, PostedRecordsWaitForTheTakeAndGoEachToItsHolder) {
    markScreen f;
    World& w = f.w;
    combatMarks& m = f.marks;
    spawnSplashRing(w, red, 1, 2, 30);
    spawnExplosionFlash(w, blue, 3, 4, 0.7);
    spawnChainArc(w, red, 0, 0, 5, 5);
    spawnImpactEffect(w, blue, 1, 5, 6, 40, 1);
    SpawnStatusText(w, "SHATTER", blue, 10, 100);
    EXPECT_TRUE(m.rings.empty());
    EXPECT_TRUE(m.arcs.empty());
    EXPECT_TRUE(m.impacts.empty());
    EXPECT_TRUE(m.numbers.empty());
    EXPECT_FALSE(placeCombatMark(w, m, combatVisual{combatVisualKind::explosionFlash, blue, 3, 4, 0.7}));
    f.take();
    EXPECT_TRUE(w.posted.empty(postedFamily::visual));
    EXPECT_TRUE(w.posted.empty(postedFamily::number));
    ASSERT_EQ(m.rings.size(), 1u);
    EXPECT_EQ(m.rings[0].Radius, 30);
    ASSERT_EQ(m.arcs.size(), 1u);
    EXPECT_EQ(m.arcs[0].X2, 5);
    EXPECT_TRUE(f.flashes.slots[0].Active);
    EXPECT_EQ(f.flashes.slots[0].Tint, blue);
    ASSERT_EQ(m.impacts.size(), 1u);
    EXPECT_EQ(m.impacts[0]->X, 5);
    ASSERT_EQ(m.numbers.size(), 1u);
    EXPECT_EQ(m.numbers[0]->Text(), "SHATTER");
    EXPECT_EQ(m.numbers[0]->Pos.Y, 60);
}

TEST(VisualOutlet, FrozenChainArcsStopAtThePlanOrTheStorage) {
    struct tc {
        const char* name;
        int64_t plan;
        size_t reserved;
        size_t want;
    };
    const tc cases[] = {{"the plan", 3, 8, 3}, {"the storage", 1024, 5, 5}};
    for (const tc& c : cases) {
        SCOPED_TRACE(c.name);
        markScreen f;
        World& w = f.w;
        combatMarks& m = f.marks;
        m.arcs.reserve(c.reserved);
        w.capacityFrozen = true;
        w.capacityPlan.ChainArcs = c.plan;
        for (int i = 0; i < 10; ++i) spawnChainArc(w, red, 0, 0, 1, 1);
        f.take();
        EXPECT_EQ(m.arcs.size(), c.want);
        EXPECT_EQ(m.arcs.capacity(), c.reserved);
    }
}

TEST(VisualOutlet, ImpactEffectsRunOnTheEncounterClock) {
    World w;
    combatMarks marks;
    explosionPool flashes;
    w.time = 10;
    for (int i = 0; i < 33; ++i) spawnImpactEffect(w, red, i % 2, double(i), 0, 20, i < 2 ? 0.2 : 0.5);
    EXPECT_TRUE(marks.impacts.empty());  // posted, not yet taken
    w.time = 10.1;  // the start is the clock at the post
    showCombatVisuals(w, {}, flashes, marks);
    ASSERT_EQ(marks.impacts.size(), 32u);  // the 33rd live one is not created
    const ImpactEffect& first = *marks.impacts[0];
    EXPECT_EQ(first.StartTime, 10);
    EXPECT_EQ(first.Duration, 0.2);
    EXPECT_EQ(first.Radius, 20);
    EXPECT_EQ(first.Color, red);
    EXPECT_EQ(marks.impacts[1]->Type, 1);

    // Game-speed ticks do not age them; the clock does. The rest keep their order.
    ageCombatMarks(marks, 5);
    EXPECT_EQ(marks.impacts.size(), 32u);
    updateImpactEffects(marks, 10.3);
    ASSERT_EQ(marks.impacts.size(), 30u);
    EXPECT_EQ(marks.impacts[0]->X, 2);
    EXPECT_EQ(marks.impacts[29]->X, 31);
    ASSERT_EQ(marks.freeImpacts.size(), 2u);
    EXPECT_EQ(marks.freeImpacts.back()->Duration, 0);  // returned zeroed
    spawnImpactEffect(w, red, 0, 0, 0, 20, 0.5);
    showCombatVisuals(w, {}, flashes, marks);
    EXPECT_EQ(marks.impacts.size(), 31u);
    EXPECT_EQ(marks.freeImpacts.size(), 1u);
}

// Once frozen, impacts stop at the plan's limit or when the free list runs out.
TEST(VisualOutlet, FrozenImpactsStopAtThePlanOrTheFreeList) {
    struct tc {
        const char* name;
        int64_t plan, prepared;
        size_t want;
    };
    const tc cases[] = {{"plan below the live limit", 5, 8, 5}, {"free list runs out", 20, 8, 8},
                        {"plan of 0 falls back to 32", 0, 40, 32}};
    for (const tc& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        combatMarks marks;
        EncounterCapacityPlan plan{};
        plan.ImpactEffects = c.prepared;
        marks.prepare(plan);
        w.capacityPlan.ImpactEffects = c.plan;
        w.capacityFrozen = true;
        for (int i = 0; i < 40; ++i) spawnImpactEffect(w, red, 0, 0, 0, 10, 1);
        explosionPool flashes;
        showCombatVisuals(w, {}, flashes, marks);
        EXPECT_EQ(marks.impacts.size(), c.want);
    }
}

}  // namespace
}  // namespace hw::gameplay
