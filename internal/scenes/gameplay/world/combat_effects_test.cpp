#include <gtest/gtest.h>

#include "internal/scenes/gameplay/world/combat_effects.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {
namespace {

constexpr data::Color red{255, 0, 0, 255}, blue{0, 0, 255, 200};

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

// Posted records wait in the World; past the buffer's room they are dropped
// and counted, and a World that shows none drops them all.
TEST(CombatEffects, AFullBufferCountsWhatItDropsAndAWorldWithoutAScreenDropsAll) {
    World w;
    for (size_t i = 0; i <= postedEvents::visualRoom; ++i) spawnChainArc(w, red, double(i), 0, 1, 1);
    EXPECT_EQ(w.posted.size(postedFamily::visual), postedEvents::visualRoom);
    EXPECT_EQ(w.posted.dropped(postedFamily::visual), 1u);
    SpawnStatusText(w, "SHATTER", blue, 0, 0);
    dropCombatVisuals(w);
    EXPECT_TRUE(w.posted.empty(postedFamily::visual));
    EXPECT_TRUE(w.posted.empty(postedFamily::number));
}

}  // namespace
}  // namespace hw::gameplay
