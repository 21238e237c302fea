#include <gtest/gtest.h>

#include "internal/scenes/gameplay/world/combat_effects.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {
namespace {

constexpr data::Color red{255, 0, 0, 255}, blue{0, 0, 255, 200};

TEST(CombatEffects, SplashRingsReuseExpiredSlotsWithinTheLimit) {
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
        World w;
        w.capacityFrozen = c.frozen;
        w.capacityPlan.SplashRings = c.planRings;
        w.splashRings.reserve(c.reserved);
        for (size_t i = 0; i < c.wantRoom + 1; ++i) spawnSplashRing(w, red, double(i), 0, 30);
        takeCombatVisuals(w);
        ASSERT_EQ(w.splashRings.size(), c.wantRoom);  // the one past the limit is not created
        EXPECT_EQ(w.splashRings.back().X, double(c.wantRoom - 1));

        // One ring expires: the next takes its slot, colour, centre, radius and a fresh 0.25 s.
        w.splashRings[3].Timer = 0;
        spawnSplashRing(w, blue, 500, 600, 70);
        takeCombatVisuals(w);
        ASSERT_EQ(w.splashRings.size(), c.wantRoom);
        const splashRing& r = w.splashRings[3];
        EXPECT_EQ(r.X, 500);
        EXPECT_EQ(r.Y, 600);
        EXPECT_EQ(r.Radius, 70);
        EXPECT_EQ(r.Color, blue);
        EXPECT_EQ(r.Timer, splashRingLife);
    }
}

TEST(CombatEffects, ExplosionTakesTheFirstFreeSlotElseTheFurthestAlong) {
    struct tc {
        const char* name;
        std::vector<std::pair<size_t, double>> timers;  // active slots' timers besides 0.05 elsewhere
        size_t freeSlot;  // a slot left inactive, or 64 for all busy
        size_t want;
    };
    const tc cases[] = {
        {"a free slot wins", {{2, 0.4}}, 7, 7},
        {"0.1, 0.4 and 0.4: the first 0.4", {{5, 0.1}, {10, 0.4}, {20, 0.4}}, 64, 10},
        {"all at 0: slot 0", {}, 64, 0},
    };
    for (const tc& c : cases) {
        SCOPED_TRACE(c.name);
        explosionPool pool;
        pool.stripDuration = 0.6;
        for (size_t i = 0; i < explosionPool::size; ++i) {
            pool.slots[i].Active = i != c.freeSlot;
            pool.slots[i].Timer = c.timers.empty() ? 0 : 0.05;
        }
        for (auto [i, t] : c.timers) pool.slots[i].Timer = t;
        EXPECT_TRUE(pool.Spawn(data::Color{255, 255, 255, 255}, 40, 50, 0.7));
        const explosionEffect& e = pool.slots[c.want];
        EXPECT_TRUE(e.Active);
        EXPECT_EQ(e.Timer, 0);
        EXPECT_EQ(e.Duration, 0.6);
        EXPECT_EQ(e.X, 40);
        EXPECT_EQ(e.Scale, 0.7);
    }
}

TEST(CombatEffects, TicksAgeRingsArcsAndExplosions) {
    World w;
    explosionPool flashes;  // the presentation's, aged on the same step
    flashes.Spawn(red, 0, 0, 0.8);
    spawnSplashRing(w, red, 0, 0, 10);
    spawnChainArc(w, red, 0, 0, 10, 0);
    spawnChainArc(w, blue, 0, 0, 0, 10);
    takeCombatVisuals(w);
    w.chainArcs[0].Timer = 0.05;
    ageCombatEffects(w, 0.1);
    flashes.Update(0.1);
    ASSERT_EQ(w.chainArcs.size(), 1u);  // the expired arc leaves, the other keeps its place
    EXPECT_EQ(w.chainArcs[0].Color, blue);
    EXPECT_NEAR(w.chainArcs[0].Timer, 0.1, 1e-12);
    EXPECT_NEAR(w.splashRings[0].Timer, 0.15, 1e-12);
    EXPECT_TRUE(flashes.slots[0].Active);
    ageCombatEffects(w, 0.4);
    flashes.Update(0.4);
    EXPECT_FALSE(flashes.slots[0].Active);  // the half-second strip has run
    EXPECT_TRUE(w.chainArcs.empty());
    EXPECT_EQ(w.splashRings.size(), 1u);  // rings stay as free slots
}

// Posted rings and arcs wait in the World for the presentation to take them
// in their order, flashes are the presentation's own; past the buffer's room
// records are dropped and counted.
TEST(CombatEffects, PostedVisualsWaitForTheTakeAndAFullBufferCountsWhatItDrops) {
    World w;
    spawnSplashRing(w, red, 1, 2, 30);
    spawnExplosionFlash(w, blue, 3, 4, 0.7);
    spawnChainArc(w, red, 0, 0, 5, 5);
    EXPECT_TRUE(w.splashRings.empty());
    EXPECT_TRUE(w.chainArcs.empty());
    EXPECT_FALSE(placeCombatVisual(w, combatVisual{combatVisualKind::explosionFlash, blue, 3, 4, 0.7}));
    takeCombatVisuals(w);
    EXPECT_TRUE(w.visuals.empty());
    ASSERT_EQ(w.splashRings.size(), 1u);
    EXPECT_EQ(w.splashRings[0].Radius, 30);
    ASSERT_EQ(w.chainArcs.size(), 1u);
    EXPECT_EQ(w.chainArcs[0].X2, 5);

    for (size_t i = 0; i <= combatVisualBuffer::capacity; ++i) spawnChainArc(w, red, double(i), 0, 1, 1);
    EXPECT_EQ(w.visuals.size(), combatVisualBuffer::capacity);
    EXPECT_EQ(w.visuals.dropped(), 1u);
    takeCombatVisuals(w);
    EXPECT_EQ(w.chainArcs.back().X1, double(combatVisualBuffer::capacity - 1));  // the last one kept
}

TEST(CombatEffects, FrozenChainArcsStopAtThePlanOrTheStorage) {
    struct tc {
        const char* name;
        int64_t plan;
        size_t reserved;
        size_t want;
    };
    const tc cases[] = {{"the plan", 3, 8, 3}, {"the storage", 1024, 5, 5}};
    for (const tc& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.chainArcs.reserve(c.reserved);
        w.capacityFrozen = true;
        w.capacityPlan.ChainArcs = c.plan;
        for (int i = 0; i < 10; ++i) spawnChainArc(w, red, 0, 0, 1, 1);
        takeCombatVisuals(w);
        EXPECT_EQ(w.chainArcs.size(), c.want);
        EXPECT_EQ(w.chainArcs.capacity(), c.reserved);
    }
}

}  // namespace
}  // namespace hw::gameplay
