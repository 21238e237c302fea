// The simulation's generator, its storage plan and its pools.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "internal/core/testing/alloc_counter.hpp"
#include "internal/data/difficulty.hpp"
#include "internal/data/enemies.hpp"
#include "internal/scenes/gameplay/encounter/capacity.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/parts/visual_outlet.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/capacity_plan.hpp"
#include "internal/scenes/gameplay/world/pools.hpp"
#include "internal/scenes/gameplay/world/rand.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {
namespace {

// Draws four values from one generator before touching a second with the same seed, so generators
// that shared state would fail here: the second would continue the first one's sequence instead of
// repeating it.
TEST(Rand, GoldenAndReproducible) {
    Rand a(42), b(42);
    std::vector<int64_t> first;
    for (int i = 0; i < 4; ++i) first.push_back(a.Int63());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b.Int63(), first[size_t(i)]);
    // Pinned so that a change to the generator, which would break every
    // recorded replay, cannot pass unnoticed.
    const std::vector<int64_t> golden{8313104757546833117, 8607550162017700757, 425066690618723583, 9110145629998004370};
    EXPECT_EQ(first, golden);

    Rand c(7);
    // The bounds are half-open: neither 1.0 nor 10 may come up. A caller that uses the result as
    // an index depends on that. ASSERT ends the test at the first bad draw instead of reporting up
    // to a thousand.
    for (int i = 0; i < 1000; ++i) {
        double f = c.Float64();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
        int64_t n = c.Intn(10);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 10);
    }
    // Zero and negative seeds are valid and distinct from each other's sequence.
    EXPECT_NE(Rand(0).Int63(), Rand(-5).Int63());

    // Shuffle only hands out index pairs and the callback does the swapping, so equal seeds must
    // give equal pairs in equal order. The check is that both lists agree, not that the order
    // changed.
    std::vector<int> x{0, 1, 2, 3, 4, 5, 6, 7}, y = x;
    Rand s1(99), s2(99);
    s1.Shuffle(8, [&](int64_t i, int64_t j) { std::swap(x[size_t(i)], x[size_t(j)]); });
    s2.Shuffle(8, [&](int64_t i, int64_t j) { std::swap(y[size_t(i)], y[size_t(j)]); });
    EXPECT_EQ(x, y);
}

// Pins the compiled plan twice: with no waves and -1 as the last argument, where the defaults
// show, then with waves and 700. Several figures follow the tower count: Synergies is 16 per tower
// (512 gives 8192, 700 gives 11200) and NexusContributions 3 per tower (1536, then 2100).
TEST(CapacityPlan, Numbers) {
    const synergyCapacityFigures figures{50, 1};
    World w;
    // The World holds a plain pointer to the figures, so they are declared before it and outlive
    // it.
    w.synergyFigures = &figures;
    auto p = compileWorldCapacityPlan(w, {}, -1);
    EXPECT_EQ(p.WaveSpawnGroups, 32);
    EXPECT_EQ(p.ProceduralBossDefs, 16);
    EXPECT_EQ(p.Towers, 512);
    EXPECT_EQ(p.TowerGenerations, 2048);
    EXPECT_EQ(p.Synergies, 8192);
    EXPECT_EQ(p.SynergyTowerRefs, 25376);
    EXPECT_EQ(p.SynergyCandidates, 512);
    EXPECT_EQ(p.NexusContributions, 1536);
    EXPECT_EQ(p.RepriseEnemies, 819);
    EXPECT_EQ(p.RepriseTowers, 256);
    EXPECT_EQ(p.OmegaPaths, 0);
    EXPECT_EQ(p.DamageNumbers, 30);
    EXPECT_EQ(p.ChainArcs, 1024);

    WaveDef big;
    big.Spawns.resize(40);
    WaveDef rogue;
    rogue.Spawns = {WaveSpawn{"rogue_protocol", 1, 0, 0}, WaveSpawn{"rogue_protocol", 1, 0, 1}};
    p = compileWorldCapacityPlan(w, {big, rogue, rogue}, 700);
    // The largest single wave decides, not the sum: the waves hold 40, 2 and 2 groups and the plan
    // says 40, not 44. Without waves the figure was 32.
    EXPECT_EQ(p.WaveSpawnGroups, 40);
    EXPECT_EQ(p.RepriseWaveSpawns, 40);
    // 16 grows by 2, although the two rogue waves hold four rogue_protocol groups between them, so
    // the extra room is not one per group.
    EXPECT_EQ(p.ProceduralBossDefs, 18);
    EXPECT_EQ(p.Towers, 700);
    // Stays at 2048 while Towers rises from 512 to 700, so this figure must not be assumed to be
    // four times the tower count.
    EXPECT_EQ(p.TowerGenerations, 2048);
    EXPECT_EQ(p.Synergies, 11200);
    EXPECT_EQ(p.NexusContributions, 2100);
    EXPECT_EQ(p.TowerQueryResults, 700);
}

// The scene's steps run at their places among the World's: each finds the
// World's earlier steps done and its later ones not yet begun (one mark per
// World step, in the preparation's order: 1 done, 0 not yet).
TEST(CapacityPlan, SceneStepsRunAtTheirPlacesInThePreparation) {
    data::Init();
    World w;  // first entry: nothing is sized yet
    sceneWaveDirector d;
    w.capacityFrozen = true;  // as a frozen encounter would leave it
    const EncounterCapacityPlan plan = compileWorldCapacityPlan(w, {}, -1);
    // A reference, so each mark is judged against the plan the World holds at the moment a scene
    // step runs, not against a copy taken before the preparation.
    const auto& p = w.capacityPlan;
    // One probe per World step, and the position in this list is the position of its digit in the
    // strings below. A probe must read false until its step has run. A step added to the
    // preparation needs its probe at the same place here and one more digit in every expected
    // string.
    const std::vector<bool (*)(const World&, const sceneWaveDirector&, const EncounterCapacityPlan&)> worldSteps{
        [](const World& w, const sceneWaveDirector&, const EncounterCapacityPlan&) { return !w.capacityFrozen; },
        [](const World& w, const sceneWaveDirector&, const EncounterCapacityPlan& p) {
            return int64_t(w.towerArena.size()) == p.TowerGenerations;
        },
        [](const World& w, const sceneWaveDirector&, const EncounterCapacityPlan& p) {
            return int64_t(w.enemies.capacity()) >= p.Enemies;
        },
        [](const World& w, const sceneWaveDirector&, const EncounterCapacityPlan& p) {
            return int64_t(w.spawnBuffer.capacity()) >= p.SpawnBurst;
        },
        [](const World& w, const sceneWaveDirector&, const EncounterCapacityPlan& p) {
            // One step sizes both lists, so its mark turns to 1 only when both have room.
            return int64_t(w.poisonClouds.capacity()) >= p.PoisonClouds &&
                   int64_t(w.ariaBoostZones.capacity()) >= p.RepriseBoostZones;
        },
        [](const World& w, const sceneWaveDirector&, const EncounterCapacityPlan&) {
            return w.enemySide.statusBuf.capacity() >= 32;
        },
        [](const World& w, const sceneWaveDirector&, const EncounterCapacityPlan&) {
            return w.enemySide.procedural.wave.Spawns.capacity() > 0;
        },
        [](const World&, const sceneWaveDirector& d, const EncounterCapacityPlan& p) {
            return int64_t(d.waveMgr.active.capacity()) >= p.ActiveWaves;
        },
        [](const World& w, const sceneWaveDirector&, const EncounterCapacityPlan& p) {
            // Counts the sets in the pool, not the room reserved for them: an empty free list with
            // a large capacity does not pass.
            return int64_t(w.pools.hitEnemySetPool.size()) >= p.HitMaps;
        },
        [](const World& w, const sceneWaveDirector&, const EncounterCapacityPlan&) {
            return w.towerSide.heroFrostStacks != nullptr;
        },
        [](const World& w, const sceneWaveDirector&, const EncounterCapacityPlan& p) {
            return int64_t(w.workers.projectileHitResults.capacity()) >= p.Projectiles;
        },
        [](const World& w, const sceneWaveDirector&, const EncounterCapacityPlan& p) {
            return int64_t(w.towerSide.synergy.arena.capacity()) >= p.SynergyTowerRefs;
        },
    };
    // Stands in for the scene and notes, for each step it is asked to run, which World steps were
    // done by then. A local struct cannot use the test's local variables, so the marks come
    // through the stage function. That must be set before the preparation starts, because calling
    // an empty std::function throws.
    struct recorder final : sceneCapacitySteps {
        std::function<std::string()> stage;
        std::vector<std::pair<sceneCapacityStep, std::string>> seen;
        void run(sceneCapacityStep step) override { seen.emplace_back(step, stage()); }
    } scene;
    scene.stage = [&] {
        std::string marks;
        for (const auto& done : worldSteps) marks += done(w, d, p) ? '1' : '0';
        return marks;
    };
    prepareWorldCapacity(w, d, plan, {}, &scene);
    using S = sceneCapacityStep;
    // Comparing the whole list also catches a scene step that is missing, repeated or out of
    // order. For example, effectLists with 111100000000 runs after the enemies and spawnBuffer
    // steps and before the poisonClouds one. The towers and unlockedLists steps share their marks
    // because no World step runs between them.
    const std::vector<std::pair<S, std::string>> want{
        {S::towers, "110000000000"},   {S::unlockedLists, "110000000000"}, {S::effectLists, "111100000000"},
        {S::profileText, "111110000000"}, {S::routes, "111111000000"},   {S::progress, "111111100000"},
        {S::pools, "111111111000"},    {S::telemetry, "111111111111"},
    };
    EXPECT_EQ(scene.seen, want);
}

// Two helpers with different contracts: prepareEncounterSlice empties the list for a new
// encounter, while reserveEncounterSlice only adds room and leaves the elements alone.
TEST(CapacityPlan, SliceRules) {
    std::vector<int> big;
    big.reserve(100);
    big.assign(10, 7);
    prepareEncounterSlice(big, 50);
    EXPECT_TRUE(big.empty());
    // Asking for 50 does not shrink a list that already has room for 100; the larger storage is
    // kept for reuse.
    EXPECT_EQ(big.capacity(), 100u);
    std::vector<int> small(3, 1);
    prepareEncounterSlice(small, 50);
    EXPECT_EQ(small.capacity(), 50u);

    std::vector<int> longer(80, 1);
    // A request below the current size has to be harmless: 10 is asked for while 80 elements are
    // live.
    reserveEncounterSlice(longer, 10);
    EXPECT_EQ(longer.size(), 80u);  // never truncated
    reserveEncounterSlice(longer, 120);
    EXPECT_EQ(longer.capacity(), 120u);
    EXPECT_EQ(longer.size(), 80u);
}

// A compact game area takes the authored field: points and hazards move and
// scale by axis, radii by the mean scale, which becomes the world scale.
TEST(CapacityPlan, LevelIntoACompactGameArea) {
    World w;
    w.paths = {{{300, 70}, {1900, 1060}}};
    w.corePositions = {{1100, 565}};
    w.hazards = {{data::HazardType::EMPZone, 700, 565, 40}};
    // The area starts at (10, 100) and is 800 wide and 247.5 high. The authored field runs from
    // (300, 70) to (1900, 1060), which is 1600 by 990, so the scales are 800 / 1600 = 0.5 and
    // 247.5 / 990 = 0.25, with a mean of 0.375.
    const gameAreaScales k = transformLevelToGameArea(w, 10, 100, 800, 990 * 0.25);
    EXPECT_DOUBLE_EQ(k.x, 0.5);
    EXPECT_DOUBLE_EQ(k.y, 0.25);
    EXPECT_DOUBLE_EQ(w.worldScale, 0.375);
    EXPECT_DOUBLE_EQ(w.paths[0][0].X, 10);
    EXPECT_DOUBLE_EQ(w.paths[0][0].Y, 100);
    EXPECT_DOUBLE_EQ(w.paths[0][1].X, 810);
    EXPECT_DOUBLE_EQ(w.paths[0][1].Y, 100 + 990 * 0.25);
    // The authored origin is subtracted before scaling and the area's added after: 10 + (1100 -
    // 300) * 0.5 = 410. The hazard below goes the same way, 10 + (700 - 300) * 0.5 = 210, and its
    // radius becomes 40 * 0.375 = 15.
    EXPECT_DOUBLE_EQ(w.corePositions[0].X, 410);
    EXPECT_DOUBLE_EQ(w.hazards[0].X, 210);
    EXPECT_DOUBLE_EQ(w.hazards[0].Radius, 15);
}

TEST(Pools, EnemyGenerationsAndReturnCap) {
    gameplayPools pools;
    Enemy* a = pools.getEnemy();
    uint64_t ga = a->Generation;
    pools.returnEnemy(a);
    Enemy* b = pools.getEnemy();
    // The number rises with each take, even when the same record comes back, so a stored
    // generation tells a record's present occupant from an earlier one.
    EXPECT_EQ(b->Generation, ga + 1);
    EXPECT_NE(b->Generation, 0u);

    // A map that grew past 64 entries is dropped on return.
    static std::array<towerStatsSource, 65> keys;
    // Only the addresses of the keys matter: 65 distinct ones make 65 entries, one past the limit.
    for (auto& k : keys) (*b->DamageSources)[&k] = 1;
    pools.returnEnemy(b);
    // Looked at on top of the stack instead of taken, because a record handed out by getEnemy
    // already has a map, as the loop above relies on.
    Enemy* c = pools.enemyPool.back();
    EXPECT_EQ(c->DamageSources, nullptr);
    EXPECT_EQ(c->damageSourcesPrepared, 0);

    auto& pool = pools.enemyPool;
    std::vector<Enemy*> taken;
    while (!pool.empty()) taken.push_back(pools.getEnemy());
    // With the pool drained these are all newly made. Together with the one record drained before,
    // 8194 go back, so the last two find the list at its cap of 8192 and are let go.
    for (int i = 0; i < 8193; ++i) taken.push_back(pools.getEnemy());
    for (Enemy* e : taken) pools.returnEnemy(e);
    EXPECT_EQ(pool.size(), 8192u);
}

// A record set up again starts from zero where the last enemy left its
// marks, on the head and on every line of the fields, and keeps the damage
// sources' storage it owns.
TEST(Pools, ReusedEnemyStartsCleanAndKeepsItsSources) {
    gameplayPools pools;
    data::EnemyDef grunt;
    grunt.ID = "test_grunt", grunt.Health = 100, grunt.Armor = 2, grunt.Size = 10;
    const data::EnemyDef* def = &grunt;
    Enemy* e = initializeEnemyWithModsMode(pools.getEnemy(), def, 2, 10, 20, 1, data::NeutralModifier(), false);
    damageSourceMap* kept = e->DamageSources;
    ASSERT_NE(kept, nullptr);
    static towerStatsSource key;
    (*kept)[&key] = 5;
    // The values differ from what a set-up writes: HP 1 against the definition's 100, MaxArmor 7
    // against its armor of 2. A field the set-up forgets therefore shows up below.
    e->HP = 1, e->PathProgress = 3, e->BossShieldAngle = 1, e->DmgAccumMax = 9, e->SentinelFreezeCDTimer = 2;
    e->OverwatchVuln = 0.5, e->SuppressionRapidStacks = 4, e->ResonanceStacks = 2, e->MaxArmor = 7;
    pools.returnEnemy(e);
    // Path and position differ from the first set-up, so a PathID left over as 2 cannot pass for
    // the new 1.
    Enemy* again = initializeEnemyWithModsMode(pools.getEnemy(), def, 1, 30, 40, 1, data::NeutralModifier(), false);
    // The pool is a stack, so the record just returned comes out first. Were it another record,
    // the checks below would say nothing about reuse, hence ASSERT.
    ASSERT_EQ(again, e);
    EXPECT_EQ(again->DamageSources, kept);
    EXPECT_TRUE(again->DamageSources->empty());
    EXPECT_EQ(again->PathID, 1);
    EXPECT_EQ(again->HP, def->Health);
    EXPECT_EQ(again->MaxArmor, def->Armor);
    for (double v : {again->PathProgress, again->BossShieldAngle, again->DmgAccumMax, again->SentinelFreezeCDTimer,
                     again->OverwatchVuln}) {
        EXPECT_EQ(v, 0);
    }
    EXPECT_EQ(again->SuppressionRapidStacks, 0);
    EXPECT_EQ(again->ResonanceStacks, 0);
    // A record that has been taken is no longer in the pool, and the pool deletes only what it
    // holds, so it is handed back before the pool goes.
    pools.returnEnemy(again);
}

// A record given back is zeroed whole: one taken again without a set-up (as
// a restore takes it) carries nothing of its last occupant but the storage it
// owns. The first record of a pool is generation 2.
TEST(Pools, AReturnedRecordKeepsNothingOfItsOccupant) {
    gameplayPools pools;
    Enemy* e = pools.getEnemy();
    EXPECT_EQ(e->Generation, 2u);
    data::EnemyDef grunt;
    grunt.ID = "test_grunt", grunt.Health = 100, grunt.Size = 10;
    initializeEnemyWithModsMode(e, &grunt, 2, 10, 20, 1, data::NeutralModifier(), false);
    damageSourceMap* kept = e->DamageSources;
    e->SlowTimer = 2, e->GravitySlowed = true, e->SourceWaveNum = 7, e->SplashHitTimer = 0.4, e->SplashHitMark = 3;
    e->DamageTakenThisFrame = 12, e->AuraSpeedBuff = 0.3, e->NearMender = true, e->GravityRootTimer = 0.5;
    e->Phased = e->IsPortal = e->HasPrevPos = true;
    // A list with storage of its own, so the return has to empty it properly as well as reset the
    // plain numbers and flags.
    e->OmegaOriginalPaths.push_back({{1, 2}});
    pools.returnEnemy(e);
    // No set-up follows this take, so every zero below comes from the return and the take alone.
    Enemy* again = pools.getEnemy();
    ASSERT_EQ(again, e);
    EXPECT_EQ(again->Generation, 3u);
    EXPECT_EQ(again->Def, nullptr);
    EXPECT_EQ(again->Kind, enemyKind::none);
    EXPECT_EQ(again->PathID, 0);
    EXPECT_EQ(again->Pos.X, 0);
    EXPECT_FALSE(again->Phased || again->IsPortal || again->HasPrevPos || again->GravitySlowed || again->NearMender);
    for (double v : {again->SlowTimer, again->SplashHitTimer, again->DamageTakenThisFrame, again->AuraSpeedBuff,
                     again->GravityRootTimer, again->HP, again->MaxHP})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(again->SourceWaveNum, 0);
    EXPECT_EQ(again->SplashHitMark, 0u);
    EXPECT_TRUE(again->OmegaOriginalPaths.empty());
    EXPECT_EQ(again->DamageSources, kept);
    // The prepared count must stay in step with the map it describes: both survive here, and both
    // are reset when an overgrown map is dropped.
    EXPECT_EQ(again->damageSourcesPrepared, damageSourceSlots);
    EXPECT_EQ(again->SwarmDrones.size(), 0);
    pools.returnEnemy(again);
}

// The lines the passes rely on are checked from offsets; the record places
// its members where those offsets say.
TEST(Pools, EnemyMembersLieWhereTheirLinesSay) {
    auto e = std::make_unique<Enemy>();
    const char* at = reinterpret_cast<const char*>(e.get());
    // Byte distance of a member from the start of the record, measured on a live object.
    auto placed = [&](const void* m) { return size_t(static_cast<const char*>(m) - at); };
    EXPECT_EQ(placed(&e->DamageSources), offsetof(enemyHead, DamageSources));
    // The fields are expected to begin right where the head ends. Padding or a new member between
    // the two parts would shift this offset and the ones below it.
    EXPECT_EQ(placed(&e->ARIAMarkedIgnoreArmor), sizeof(enemyHead) + offsetof(enemyFields, ARIAMarkedIgnoreArmor));
    EXPECT_EQ(placed(&e->StunTimer), sizeof(enemyHead) + offsetof(enemyFields, StunTimer));
    EXPECT_EQ(placed(&e->HP), sizeof(enemyHead) + offsetof(enemyFields, HP));
    EXPECT_EQ(placed(&e->MaxArmor), sizeof(enemyHead) + offsetof(enemyFields, MaxArmor));
}

// Prepared records come from blocks. A record given back past the cap, a
// trim and the pools' end destroy block records in place, and records made
// one by one beside them are deleted as before.
TEST(Pools, BlockRecordsLeaveThePoolCleanly) {
    // Held by pointer so that the pools can be destroyed inside the test, at the reset below.
    auto pools = std::make_unique<gameplayPools>();
    EncounterCapacityPlan plan = encounterCapacityPlanTemplate();
    // Four past the return cap, which shows that the cap limits what comes back, not what prewarm
    // prepares.
    plan.Enemies = int64_t(enemyPoolCap) + 4;
    pools->prewarm(plan);
    auto& pool = pools->enemyPool;
    ASSERT_EQ(pool.size(), enemyPoolCap + 4);
    std::vector<Enemy*> taken;
    for (int i = 0; i < 10; ++i) taken.push_back(pools->getEnemy());
    pools->prewarm(plan);  // the ten again, from a second block
    ASSERT_EQ(pool.size(), enemyPoolCap + 4);
    // The list was topped up to 8196 again, already above the cap of 8192, so each return destroys
    // its record and the size does not move. The slots are read first because the record is gone
    // afterwards.
    for (Enemy* e : taken) {
        EXPECT_EQ(e->damageSourcesPrepared, damageSourceSlots);
        pools->returnEnemy(e);
    }
    EXPECT_EQ(pool.size(), enemyPoolCap + 4);
    pools->trim();
    EXPECT_EQ(pool.size(), enemyPoolCap);
    // These pointers are dead after the returns above and must not be returned a second time.
    taken.clear();
    while (!pool.empty()) taken.push_back(pools->getEnemy());
    taken.push_back(pools->getEnemy());  // made on its own
    // The 8192 block records go back first and fill the list to its cap. The record made on its
    // own comes last and is let go, so it takes the delete path while the block records stay for
    // the destructor.
    for (Enemy* e : taken) pools->returnEnemy(e);
    EXPECT_EQ(pool.size(), enemyPoolCap);
    pools.reset();
}

TEST(Pools, PrewarmAndTrim) {
    gameplayPools pools;
    EncounterCapacityPlan plan = encounterCapacityPlanTemplate();
    plan.Enemies = 100;
    plan.Projectiles = 4000;
    plan.HitMaps = 0;  // falls back to projectiles + orbitals
    pools.prewarm(plan);
    // 4000 projectiles plus at least 32 orbitals, since a plan of 0 for the sets falls back to
    // that sum.
    EXPECT_GE(pools.hitEnemySetPool.size(), 4032u);
    {
        // The counter lives in its own block so that it sees only the second prewarm, which finds
        // the lists already long enough and must not allocate at all.
        hw::testing::AllocationCounter count;
        pools.prewarm(plan);
        EXPECT_EQ(count.Count(), 0u);
    }
    combatMarks marks;
    auto& fx = marks.freeImpacts;
    while (fx.size() < 600) fx.push_back(new ImpactEffect());
    // Read before the trim: 600 entries shrink to 512, but the list's own storage stays, so it can
    // fill up again without allocating.
    size_t cap = fx.capacity();
    marks.trim();
    EXPECT_EQ(fx.size(), 512u);
    EXPECT_EQ(fx.capacity(), cap);
}

}  // namespace
}  // namespace hw::gameplay
