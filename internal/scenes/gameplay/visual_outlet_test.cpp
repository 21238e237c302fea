#include <gtest/gtest.h>

#include "internal/scenes/gameplay/visual_outlet.hpp"
#include "internal/scenes/gameplay/world/combat_effects.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {
namespace {

constexpr data::Color red{255, 0, 0, 255}, blue{0, 0, 255, 200};

TEST(VisualOutlet, ImpactEffectsRunOnTheEncounterClock) {
    World w;
    combatMarks marks;
    explosionPool flashes;
    w.time = 10;
    for (int i = 0; i < 33; ++i) spawnImpactEffect(w, red, i % 2, double(i), 0, 20, i < 2 ? 0.2 : 0.5);
    EXPECT_TRUE(marks.impacts.empty());  // posted, not yet taken
    w.time = 10.1;  // the start is the clock at the post
    showCombatVisuals(w, flashes, marks);
    ASSERT_EQ(marks.impacts.size(), 32u);  // the 33rd live one is not created
    const ImpactEffect& first = *marks.impacts[0];
    EXPECT_EQ(first.StartTime, 10);
    EXPECT_EQ(first.Duration, 0.2);
    EXPECT_EQ(first.Radius, 20);
    EXPECT_EQ(first.Color, red);
    EXPECT_EQ(marks.impacts[1]->Type, 1);

    // Game-speed ticks do not age them; the clock does. The rest keep their order.
    ageCombatEffects(w, 5);
    EXPECT_EQ(marks.impacts.size(), 32u);
    updateImpactEffects(marks, 10.3);
    ASSERT_EQ(marks.impacts.size(), 30u);
    EXPECT_EQ(marks.impacts[0]->X, 2);
    EXPECT_EQ(marks.impacts[29]->X, 31);
    ASSERT_EQ(marks.freeImpacts.size(), 2u);
    EXPECT_EQ(marks.freeImpacts.back()->Duration, 0);  // returned zeroed
    spawnImpactEffect(w, red, 0, 0, 0, 20, 0.5);
    showCombatVisuals(w, flashes, marks);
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
        showCombatVisuals(w, flashes, marks);
        EXPECT_EQ(marks.impacts.size(), c.want);
    }
}

// One take hands each kind to its holder, in the order posted.
TEST(VisualOutlet, TakeSendsEachKindToItsHolder) {
    World w;
    combatMarks marks;
    explosionPool flashes;
    spawnSplashRing(w, red, 1, 2, 30);
    spawnExplosionFlash(w, blue, 3, 4, 0.7);
    spawnImpactEffect(w, blue, 1, 5, 6, 40, 1);
    SpawnStatusText(w, "SHATTER", blue, 10, 100);
    showCombatVisuals(w, flashes, marks);
    EXPECT_TRUE(w.visuals.empty());
    EXPECT_TRUE(w.numberPosts.empty());
    ASSERT_EQ(w.splashRings.size(), 1u);
    EXPECT_TRUE(flashes.slots[0].Active);
    EXPECT_EQ(flashes.slots[0].Tint, blue);
    ASSERT_EQ(marks.impacts.size(), 1u);
    EXPECT_EQ(marks.impacts[0]->X, 5);
    ASSERT_EQ(marks.numbers.size(), 1u);
    EXPECT_EQ(marks.numbers[0]->Text(), "SHATTER");
    EXPECT_EQ(marks.numbers[0]->Pos.Y, 60);
}

}  // namespace
}  // namespace hw::gameplay
