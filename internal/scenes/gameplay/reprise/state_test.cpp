/*
 * Builds a Reprise state for tiers 0 to 4, checks its figures, then prepares it for a small plan
 * and checks the slot count and window sizes.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "internal/scenes/gameplay/parts/reprise_state.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/world/capacity_plan.hpp"

// The Reprise's figures by tier and its ring sized to the encounter's plan.

namespace hw::gameplay {
namespace {

TEST(RepriseState, TierFiguresAndRingSizes) {
    struct row {
        int64_t tier;
        double maxCooldown, rewind, boss;
        int64_t corruptions, slots;
    };
    // Tiers 0 and 4 expect the tier 1 figures. The slot counts follow from the rewind length at
    // ten snapshots a second: 6 seconds need 60 slots, 7 need 70.
    const row rows[] = {{0, 90, 6, 3, 1, 60}, {1, 90, 6, 3, 1, 60}, {2, 80, 7, 3, 2, 70},
                        {3, 70, 8, 4, 3, 80}, {4, 90, 6, 3, 1, 60}};
    EncounterCapacityPlan plan;
    plan.RepriseEnemies = 4, plan.RepriseTowers = 2, plan.RepriseActiveWaves = 2, plan.RepriseWaveSpawns = 3;
    for (const row& r : rows) {
        SCOPED_TRACE(r.tier);
        auto st = NewRepriseState(r.tier);
        EXPECT_EQ(st->Tier, r.tier);
        EXPECT_EQ(st->UsesRemaining, 2);
        EXPECT_EQ(st->MaxCooldown, r.maxCooldown);
        EXPECT_EQ(st->RewindDuration, r.rewind);
        EXPECT_EQ(st->BossRewindDuration, r.boss);
        EXPECT_EQ(st->NumCorruptions, r.corruptions);
        prepareRepriseCapacity(st.get(), plan);
        EXPECT_EQ(st->MaxSnapshots, r.slots);
        EXPECT_EQ(int64_t(st->Snapshots.size()), r.slots);
        EXPECT_EQ(st->Snapshots[1].Enemies.cap, 4);
        // Slot 1, wave 1 proves that the nested windows are bound past the first slot and wave.
        EXPECT_EQ(st->Snapshots[1].ActiveWaves[1].Spawns.cap, 3);
    }
    auto nine = NewRepriseState(1);
    // Nine seconds would need 90 slots, but preparing only shrinks the ring, so it stays at 80.
    nine->RewindDuration = 9;
    prepareRepriseCapacity(nine.get(), plan);
    EXPECT_EQ(nine->MaxSnapshots, 80);
    prepareRepriseCapacity(nullptr, plan);  // nothing to prepare
}

}  // namespace
}  // namespace hw::gameplay
