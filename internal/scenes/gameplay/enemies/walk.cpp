#include "internal/scenes/gameplay/enemies/walk.hpp"

#include <chrono>
#include <vector>

#include "internal/core/panic.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/enemies/enemy_util.hpp"
#include "internal/scenes/gameplay/enemies/moving_ahead.hpp"
#include "internal/scenes/gameplay/world/achievement_outlet.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"
#include "internal/scenes/gameplay/world/prefetch.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

// Appends within the prepared storage when frozen.
void keep(std::vector<Enemy*>& list, Enemy* e, bool frozen) {
    if (frozen && list.size() >= list.capacity()) panicf("gameplay: frozen enemy list capacity exceeded");
    list.push_back(e);
}

}  // namespace

void samplePoisonedEnemies(World& w, double dt) {
    matchAchievements* a = w.match.achievements;
    if (a == nullptr) return;
    double& timer = w.enemySide.poisonCountTimer;
    timer -= dt;
    if (timer > 0) return;
    timer = 1;
    int64_t poisoned = 0;
    for (const Enemy* e : w.enemies) poisoned += (!e->Dead && e->PoisonTimer > 0) ? 1 : 0;
    a->OnPoisonCount(poisoned);
}

bool isCrescendoCoreBoss(const World& s, const Enemy* e) {
    return s.crescendoActive && e->Kind == enemyKind::bossOmegacore;
}

void updateEnemies(World& world, double dt, enemyOutcomes& outcomes) {
    world.traceStep("updateEnemiesSequential");
    world.ensureTowerSpatialGrid();
    world.aliveEnemies.clear();
    world.spawnBuffer.clear();
    // Step timings for the drop report, only while the tick measures.
    const bool profiling = world.perf.timingOn;
    using clock = std::chrono::steady_clock;
    if (profiling) {
        for (auto* d : {&world.perf.timeEnemyMovement, &world.perf.timeEnemyDeaths, &world.perf.timeEnemySpatial,
                        &world.perf.timeEnemySupport, &world.perf.timeEnemyHostile, &world.perf.timeEnemyBomber,
                        &world.perf.timeEnemySwarmDrones, &world.perf.timeEnemyPlague, &world.perf.timeEnemyVirus,
                        &world.perf.timeProjWorkers, &world.perf.timeProjPrism, &world.perf.timeProjDamage})
            *d = std::chrono::nanoseconds{0};
        world.perf.enemyDeathsThisFrame = world.perf.enemyReachedCoreFrame = world.perf.enemySpawnedThisFrame = 0;
    }
    auto timed = [&](std::chrono::nanoseconds& into, auto&& step) {
        if (!profiling) return step();
        auto t0 = clock::now();
        step();
        into += clock::now() - t0;
    };
    const auto phaseStart = profiling ? clock::now() : clock::time_point{};
    const bool frozen = world.capacityFrozen;
    const size_t n = world.enemies.size();
    world.enemySide.inEnemyPhase = true;
    const int64_t ahead = moveEnemiesAhead(world, dt);
    // With every enemy moved ahead no step of the walk moves another, so a
    // survivor stands where it is kept until the grid is rebuilt: the walk
    // notes its cell, and the grid is built from those without the records.
    int* cells = nullptr;
    size_t cellsRoom = 0;
    if (ahead > 0 && ahead == int64_t(n) && world.enemyGrid) {
        cells = world.workers.survivorCells.data();
        cellsRoom = world.workers.survivorCells.size();
    }
    bool cellsKept = cells != nullptr;
    // The walk's own steps are folded into its loops: a call per enemy costs
    // as much as what they do.
    auto keepAt = [&] [[gnu::always_inline]] (Enemy* e, int cell) {
        if (const size_t p = world.aliveEnemies.size(); p < cellsRoom) {
            cells[p] = cell;
        } else {
            cellsKept = false;
        }
        keep(world.aliveEnemies, e, frozen);
    };
    // Which sweeps after the walk the survivors take part in.
    uint8_t roles = 0;
    auto survive = [&] [[gnu::always_inline]] (Enemy* e) {
        roles |= sweepRolesOf(e);
        keepAt(e, cellsKept ? world.enemyGrid->CellOf(e->Pos.X, e->Pos.Y) : 0);
    };
    Enemy* const* list = world.enemies.data();
    // Steps, roles and cells are the workers' for the enemies moved ahead.
    const size_t covered = size_t(ahead);
    // One enemy's in-order step, except that it is not yet kept: true when
    // it stays on the field.
    auto walkOne = [&] [[gnu::always_inline]] (size_t i, Enemy* e) -> bool {
        const int early = int64_t(i) < ahead ? aheadDue(world, i, ahead) : -1;
        if (early < 0) {
            if (e->Dead && !outcomes.heldAtDeath(*e)) {
                timed(world.perf.timeEnemyDeaths, [&] { outcomes.defeated(e); });
                if (profiling) ++world.perf.enemyDeathsThisFrame;
                return false;
            }
            world.updateEnemyMovement(e, dt);
            // The helix twin held down through its partner's window waits as
            // it is: no status word, no minions, no core.
            if (e->Kind == enemyKind::bossHelix7 && world.enemySide.coop != nullptr && world.enemySide.coop->HeldDown(*e))
                return true;
        }
        if (early >= 0 && (early & dueCredit)) {
            const dotCredit& c = world.workers.enemyCredits[i];
            world.creditDamageOverTime(e, c.Source, c.Dealt);
        }
        const int due = early >= 0 ? early : settleAfterMovement(world, e, dt);
        if (due & dueStatusText) {
            auto [word, color] = getNewStatusEffect(e);
            SpawnStatusText(world, word, color, e->Pos.X, e->Pos.Y);
        }
        if (due & dueMinions) {
            world.spawnBossMinions(e);
            e->MinionSpawnTimer = e->Def->SpawnMinionInterval;
        }
        if (early < 0 && e->IsPortal) {
            updatePortalSpawning(world, e, dt);
            return !e->Dead;
        }
        // The route end was read after the enemy moved (ahead or here); only
        // a status text or minions since then make the walk read it again.
        const bool readAgain = early < 0 && (due & (dueStatusText | dueMinions)) != 0;
        if (!readAgain ? (due & dueCore) != 0 : e->PathIndex >= int64_t(world.paths[size_t(e->PathID)].size()) - 1) {
            // The crescendo boss is not returned to the pool, so it stays on the field.
            const bool crescendoBoss = isCrescendoCoreBoss(world, e);
            outcomes.reachedCore(e);
            if (profiling) ++world.perf.enemyReachedCoreFrame;
            return crescendoBoss;
        }
        return true;
    };
    size_t i = 0;
    // The whole field moved ahead and the walk dropped and added no enemy:
    // the list stands as it is, and the grid takes the workers' cells.
    bool standing = false;
    const int* standingCells = nullptr;
    if (covered > 0) {
        // The enemies moved ahead: the walk steps only those that owe it
        // something, in order, noting the ones it drops and the others'
        // roles and cells, then the workers write the kept ones to the new
        // list. No step of these moves another enemy, so what it notes holds.
        std::vector<int>& dropped = world.workers.walkDropped;
        dropped.clear();
        uint8_t* aheadRoles = world.workers.enemyRoles.data();
        int* aheadCells = world.workers.enemyCells.data();
        for (size_t k = nextUnsettledAhead(world, 0, covered); k < covered;
             k = nextUnsettledAhead(world, k + 1, covered)) {
            Enemy* e = list[k];
            if (!walkOne(k, e)) {
                dropped.push_back(int(k));  // within the capacity made for every enemy
                continue;
            }
            aheadRoles[k] = sweepRolesOf(e);
            aheadCells[k] = cells != nullptr ? world.enemyGrid->CellOf(e->Pos.X, e->Pos.Y) : 0;
        }
        if (dropped.empty() && covered == n && world.spawnBuffer.empty()) {
            standing = true;
            standingCells = cells != nullptr ? aheadCells : nullptr;
            roles |= aheadRolesUnion(world, covered);
        } else {
            const size_t kept = covered - dropped.size();
            if (frozen && kept > world.aliveEnemies.capacity()) panicf("gameplay: frozen enemy list capacity exceeded");
            if (kept > cellsRoom) cellsKept = false;
            world.aliveEnemies.resize(kept);
            roles |= keepMovedAhead(world, int64_t(covered), int64_t(kept), world.aliveEnemies.data(),
                                    cellsKept ? cells : nullptr, dt);
        }
        i = covered;
    }
    if (const size_t from = world.aliveEnemies.size(); !cellsKept && world.aliveEnemies.capacity() - from >= n - i) {
        // No cells to note and room for every enemy left: the survivors are
        // written straight into the new list. No step of the walk reads it.
        world.aliveEnemies.resize(from + (n - i));
        Enemy** out = world.aliveEnemies.data() + from;
        size_t kept = 0;
        for (; i < n; ++i) {
            if (const size_t j = i + sweepAhead; j < n) enemyside::movementLines(list[j]);
            Enemy* e = list[i];
            if (!walkOne(i, e)) continue;
            roles |= sweepRolesOf(e);
            out[kept++] = e;
        }
        world.aliveEnemies.resize(from + kept);
    }
    for (; i < n; ++i) {
        if (const size_t j = i + sweepAhead; j < n) enemyside::movementLines(list[j]);
        Enemy* e = list[i];
        if (walkOne(i, e)) survive(e);
    }
    world.enemySide.inEnemyPhase = false;
    for (Enemy* s : world.spawnBuffer) survive(s);
    world.spawnBuffer.clear();
    // The survivors' list takes over; both keep their storage.
    if (!standing) world.enemies.swap(world.aliveEnemies);
    world.aliveEnemies.clear();
    if (profiling) world.perf.timeEnemyMovement = clock::now() - phaseStart;
    // The aura reset reads no position: the helpers run it while the grid is rebuilt.
    const bool resetting = openAuraReset(world, dt);
    timed(world.perf.timeEnemySpatial, [&] {
        if (standing && standingCells != nullptr) {
            rebuildEnemyGridFromCells(world, standingCells);
        } else if (!standing && cellsKept) {
            rebuildEnemyGridFromCells(world, cells);
        } else {
            rebuildEnemyGrid(world);
        }
    });

    timed(world.perf.timeEnemySupport, [&] { updateSupportAuras(world, dt, resetting, roles); });
    timed(world.perf.timeEnemyHostile, [&] { updateHostileAuras(world, roles); });
    timed(world.perf.timeEnemyBomber, [&] { updateBomberPayloads(world, roles); });
    timed(world.perf.timeEnemySwarmDrones, [&] {
        for (size_t i = 0, m = (roles & sweepsDrones) ? world.enemies.size() : 0; i < m; ++i) {
            prefetchAhead(world.enemies.data(), i, m,
                          [](const Enemy* a) { prefetchBetween(&a->Dead, &a->SwarmDrones); });
            Enemy* e = world.enemies[i];
            if (!e->Dead && e->SwarmDrones.size() > 0) updateSwarmDrones(world, e, dt);
        }
        rebuildActiveSwarmDrones(world, roles);
    });
    const auto plagueStart = profiling ? clock::now() : clock::time_point{};

    // Poison spreading, at most ten spreaders a tick.
    int spread = 0;
    const size_t spreaders = (roles & sweepsPoisonSpread) ? world.enemies.size() : 0;
    for (size_t i = 0; i < spreaders && spread < 10 && world.enemyGrid; ++i) {
        prefetchAhead(world.enemies.data(), i, spreaders, [](const Enemy* a) { prefetchLine(&a->PoisonSpreads); });
        Enemy* e = world.enemies[i];
        if (!e->PoisonSpreads || e->PoisonSpreadTimer > 0 || e->Dead) continue;
        ++spread;
        e->PoisonSpreadTimer = 0.5;
        for (int idx : world.enemyGrid->QueryRadius(world.queryResults, e->Pos.X, e->Pos.Y, 60 * world.worldScale)) {
            if (idx < 0 || size_t(idx) >= world.enemies.size()) continue;
            Enemy* o = world.enemies[size_t(idx)];
            if (o->Dead || o == e || o->PoisonTimer > 0) continue;
            o->PoisonDamage = 0.7 * e->PoisonDamage;
            o->PoisonTimer = 3;
            o->PoisonSpreads = true;
            o->PoisonSourceTower = e->PoisonSourceTower;
        }
    }
    if (profiling) world.perf.timeEnemyPlague = clock::now() - plagueStart;
    const auto virusStart = profiling ? clock::now() : clock::time_point{};
    // Drone viruses bypass the damage pipeline.
    const size_t carriers = (roles & sweepsVirus) ? world.enemies.size() : 0;
    for (size_t i = 0; i < carriers && world.enemyGrid; ++i) {
        prefetchAhead(world.enemies.data(), i, carriers, [](const Enemy* a) { prefetchLine(&a->VirusAttached); });
        Enemy* e = world.enemies[i];
        if (e->Dead || !e->VirusAttached || !(e->VirusAoEDamage > 0) || e->VirusAoETimer > 0) continue;
        e->VirusAoETimer = 0.5;
        for (int idx : world.enemyGrid->QueryRadius(world.queryResults, e->Pos.X, e->Pos.Y, 40 * world.worldScale)) {
            if (idx < 0 || size_t(idx) >= world.enemies.size()) continue;
            Enemy* o = world.enemies[size_t(idx)];
            if (o->Dead || o == e) continue;
            o->HP -= e->VirusAoEDamage;
            if (e->VirusSourceTower != nullptr) o->TrackDamageSource(e->VirusSourceTower, e->VirusAoEDamage);
            if (o->HP <= 0) o->Dead = true;
        }
    }
    if (profiling) world.perf.timeEnemyVirus = clock::now() - virusStart;
    samplePoisonedEnemies(world, dt);
}

}  // namespace hw::gameplay
