/*
 * Rewinds the running battle to a saved GameSnapshot. restoreSnapshot first asks two preflights,
 * one for enemies and drones and one for routes, and gives up without touching the battlefield if
 * either refuses; after that a mismatch panics, because the old state is already being replaced.
 * It then installs the routes, sends live combat objects back to their pools and rebuilds enemies,
 * towers, clouds, waves, companion state, tallies and maze from the snapshot. The pools in World
 * tie these steps together: restored enemies are drawn from what clearing has just returned.
 * Corruption, mutation effects and the charge for the use come last, on top of the restored state.
 */
#include <algorithm>

#include "internal/core/panic.hpp"
#include "internal/scenes/gameplay/world/barriers.hpp"
#include "internal/scenes/gameplay/world/enemy_marks.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/rogue/fight.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/world/capacity_plan.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/parts/visual_outlet.hpp"

namespace hw::gameplay {

namespace {

// Asked by both routePreflight and restoreOmegaRouteSnapshot. The two must agree, or routes could
// be written without having been checked.
bool crescendoHoldsRoutes(repriseRoomView s) {
    return s.world().crescendoActive || s.modes().crescendo.finale;
}

// True also when there is nothing to restore. The route points are stored as one flat list cut up
// by the lengths, so the lengths must add up to exactly the number of points: lengths 3 and 4 need
// 7 points.
bool routePreflight(repriseRoomView s, const GameSnapshot& snap) {
    if (crescendoHoldsRoutes(s) || snap.OmegaRouteLengths.len == 0) return true;
    int64_t sum = 0;
    for (int64_t n : snap.OmegaRouteLengths.view()) {
        // A negative length could hide in the sum (5 and -2 pass as 3) and would later give a copy
        // range that ends before it begins.
        if (n < 0) return false;
        sum += n;
    }
    if (sum != snap.OmegaRoutePoints.len) return false;
    const World& w = s.world();
    // Frozen play has to manage with the storage already reserved. The workspace must hold the
    // whole set, and saved route i needs an existing path i with capacity for its length.
    if (w.capacityFrozen) {
        const omegaPathWorkspace& ws = w.enemySide.omegaPaths;
        if (!ws.prepared || ws.maxPaths < snap.OmegaRouteLengths.len || ws.maxPoints < sum) return false;
        for (int64_t i = 0; i < snap.OmegaRouteLengths.len; ++i)
            if (size_t(i) >= w.paths.size() ||
                int64_t(w.paths[size_t(i)].capacity()) < snap.OmegaRouteLengths[i])
                return false;
    }
    return true;
}

// HW_COPY becomes one assignment for each entry of the field list, so a field added to that list
// is restored here without further edits. The four fields below it are copied by hand.
void writeBack(Enemy& e, const EnemySnapshot& r) {
#define HW_COPY(f) e.f = r.f;
    HW_REPRISE_ENEMY_FIELDS(HW_COPY)
#undef HW_COPY
    e.BossShieldActive = r.BossShieldActive;
    e.BossShieldAngle = r.BossShieldAngle;
    e.Invulnerable = r.Invulnerable;
    e.OmegaPathPhase = r.OmegaPathPhase;
}

// Ends with recalculateStats, which has to see the restored fields and modes, not the ones the
// tower had before the rewind.
void writeBack(Tower& t, const TowerSnapshot& r, double worldScale) {
#define HW_COPY(f) t.f = r.f;
    HW_REPRISE_TOWER_FIELDS(HW_COPY)
#undef HW_COPY
    t.AvailableModeCount = std::min<int64_t>(r.AvailableModeCount, 8);
    t.availableModeBuf = {};
    for (int64_t i = 0; i < t.AvailableModeCount; ++i) t.availableModeBuf[size_t(i)] = r.AvailableModes[size_t(i)];
    t.Pos = r.CorruptPos;
    // Both targets are dropped because clearLiveCombat has already given the enemies back to the
    // pool; an old pointer could now lead to a different restored enemy.
    t.SentinelPinTarget = nullptr;
    t.Target = {};
    recalculateStats(t, worldScale);
}

// A record out of the pool may still hold its last occupant's fields: every
// field the snapshot does not hold starts from the values of a fresh record,
// whatever the pool left behind. The record's own storage is kept.
void startFromPoolValues(Enemy& e) {
    // The cast limits the assignment to the enemyFields part of the record. Members outside it,
    // such as the drone lists with their reserved capacity, are left alone.
    static_cast<enemyFields&>(e) = enemyFields{};
    for (auto& p : e.OmegaOriginalPaths) p.clear();
    e.OmegaOriginalPaths.clear();
    e.MaxHP = 0, e.Dead = false, e.Invulnerable = false;
    e.BossShieldActive = false, e.BossSlamCharging = false;
    e.IsPortal = false, e.HasPrevPos = false, e.Phased = false;
}

// Echo Strike: the present enemies' health, before they go.
void keepEchoStrikeHealth(sceneRepriseState& rs, const World& w) {
    // Keyed by Generation, not by pointer, because the same records are about to be recycled for
    // other enemies. A dead enemy goes into both tables, with health 0.
    rs.repriseEchoHP.clear();
    rs.repriseEchoDead.clear();
    for (const Enemy* e : w.enemies) {
        if (e == nullptr) continue;
        if (e->Dead) {
            rs.repriseEchoDead.put(e->Generation, 1);
            rs.repriseEchoHP.put(e->Generation, 0);
        } else {
            rs.repriseEchoHP.put(e->Generation, e->HP);
        }
    }
}

// The live enemies, shots and clouds go back to their pools.
void clearLiveCombat(World& w) {
    // Has to run before restoreEnemies: the admission there counts on these records and their
    // drones being back in the pools, and on the enemy list being empty.
    for (Enemy* e : w.enemies) releaseEnemyToPool(w, e);
    w.enemies.clear();
    w.aliveEnemies.clear();
    w.spawnBuffer.clear();
    w.hitEnemyBuffer.clear();
    w.clusterTargetBuffer.clear();
    w.activeSwarmDrones.clear();
    for (Projectile* p : w.projectiles) w.pools.returnProjectile(p);
    w.projectiles.clear();
    w.aliveProjectiles.clear();
    w.workers.projectileHitResults.clear();
    for (PoisonCloud* c : w.poisonClouds) {
        if (c == nullptr) continue;
        *c = PoisonCloud{};
        w.pools.returnPoisonCloud(c);
    }
    w.poisonClouds.clear();
}

// Works in two passes. The first builds each enemy and files it under its Generation; the second
// links escorts to their targets, since an escort may stand earlier in the list than the enemy it
// follows.
void restoreEnemies(repriseRoom s, const GameSnapshot& snap, bool echo, bool skipCorruption) {
    World& w = s.world();
    sceneRepriseState& rs = s.run();
    const int64_t n = snap.Enemies.len;
    // The reservation needs the total of both drone kinds and the largest single swarm. Enemies
    // with 4 swarm and 2 escort drones and with 6 and 0 give a droneSum of 12 and a maxSwarm of 6.
    int64_t droneSum = 0, maxSwarm = 0;
    for (const EnemySnapshot& e : snap.Enemies.view()) {
        droneSum += e.SwarmDroneCount + e.EscortDroneCount;
        maxSwarm = std::max<int64_t>(maxSwarm, e.SwarmDroneCount);
    }
    auto [adm, ok] = w.reserveEnemyAdmissionWithSwarm(n, admitToEnemies, droneSum, maxSwarm);
    // The live enemies are already gone at this point, so there is no state to fall back to.
    if (!ok) panicf("gameplay: frozen Reprise enemy admission changed after atomic preflight");

    rs.repriseEnemyLookup.clear();
    w.bossActive = nullptr;
    // The restored records take their kinds, portals and resonance from the
    // snapshot: the next movement surveys them.
    noteBarriersMayStand(w);
    for (int64_t j = 0; j < n; ++j) {
        const EnemySnapshot& r = snap.Enemies[j];
        Enemy* e = adm.checkout();
        startFromPoolValues(*e);
        keepRecordMarks(w, *e);
        e->Def = r.Def, e->Kind = r.Kind;
        e->Generation = r.Generation;
        e->Pos = r.Pos;
        // Comes after Pos is set, because the escort ring is laid out around the enemy's position.
        if (!restoreEnemySwarmDrones(adm, e, r)) panicf("gameplay: Reprise SwarmDrone restore violated admitted capacity");
        // With the previous position equal to the present one, the enemy shows no movement from
        // wherever the pooled record last stood.
        e->PrevPos = e->Pos;
        e->HasPrevPos = true;
        writeBack(*e, r);
        e->MaxHP = r.MaxHealth;
        e->HP = r.Health;
        e->Dead = false;
        // Echo Strike keeps damage dealt since the snapshot. With 80 saved, an enemy now at 50
        // returns with 50, one now at 100 returns with 80, and one now dead returns dead with 0.
        // An enemy found in neither table keeps its saved health.
        if (echo) {
            if (rs.repriseEchoDead.find(r.Generation) != nullptr) {
                e->HP = 0;
                e->Dead = true;
            } else if (const double* hp = rs.repriseEchoHP.find(r.Generation); hp != nullptr) {
                e->HP = std::min(*hp, r.Health);
            }
        }
        // The core's routes from before it first rewrote them live in the
        // workspace; the restored core reads them there again.
        if (r.Def != nullptr && r.Def->ID == "boss_omegacore" && r.OmegaPathPhase != 0 &&
            w.enemySide.omegaPaths.originalCaptured)
            e->OmegaSavedInWorkspace = true;
        // Written after writeBack, so these values win over saved ones. A restore that skips
        // corruption leaves the enemies without them.
        if (!skipCorruption) {
            e->TemporalResistMult = 0.5;
            e->TemporalResistTimer = 10;
            e->TemporalRewound = true;
        }
        w.commitEnemy(admitToEnemies, e);
        rs.repriseEnemyLookup.put(r.Generation, e);
        // An index that matches no enemy, such as a negative one, leaves bossActive at the null
        // set above.
        if (j == snap.ActiveBossIndex) w.bossActive = e;
    }
    // Anything left over means the reservation and the snapshot's counts disagree.
    if (adm.enemiesLeft != 0 || adm.dronesLeft != 0) panicf("gameplay: incomplete Reprise enemy admission consumption");
    // Index j names the same enemy in the snapshot and in w.enemies, because the list was empty
    // and the commits went in snapshot order. Generation 0 means no target, and a target absent
    // from the snapshot becomes null.
    for (int64_t j = 0; j < n; ++j) {
        const uint64_t g = snap.Enemies[j].EscortTargetGeneration;
        if (g == 0) continue;
        Enemy* const* found = rs.repriseEnemyLookup.find(g);
        w.enemies[size_t(j)]->EscortTarget = found != nullptr ? *found : nullptr;
    }
}

// Towers are matched by address. The snapshot's pointers are only compared with the live list; the
// writes go through the live list's own entries.
void restoreTowers(repriseRoom s, const GameSnapshot& snap) {
    World& w = s.world();
    sceneRepriseState& rs = s.run();
    // Towers placed after the snapshot go; sold ones stay sold.
    rs.repriseTowerSet.clear();
    for (const TowerSnapshot& t : snap.Towers.view())
        if (t.Tower != nullptr) rs.repriseTowerSet.put(uint64_t(reinterpret_cast<uintptr_t>(t.Tower)), t.Tower);
    // Walks from the end so that a removal at i does not shift the entries still to be visited.
    // The heroTower reference is dropped before its tower goes.
    for (int64_t i = int64_t(w.towers.size()) - 1; i >= 0; --i) {
        Tower* t = w.towers[size_t(i)];
        if (rs.repriseTowerSet.find(uint64_t(reinterpret_cast<uintptr_t>(t))) == nullptr) {
            if (w.heroTower == t) w.heroTower = nullptr;
            s.commands().port().removeRuntimeTowerAt(i);
        }
    }
    for (const TowerSnapshot& r : snap.Towers.view()) {
        auto it = std::find(w.towers.begin(), w.towers.end(), r.Tower);
        if (it != w.towers.end()) writeBack(**it, r, w.worldScale);
    }
    // Done once all towers are removed or written back, since synergies depend on the set as a
    // whole.
    recalculateSynergies(w);
}

void restorePoisonClouds(World& w, const GameSnapshot& snap) {
    for (const PoisonCloudSnapshot& r : snap.PoisonClouds.view()) {
        PoisonCloud* c = w.acquirePoisonCloud();
        // When no cloud can be had, the remaining saved clouds are dropped and the restore goes
        // on.
        if (c == nullptr) break;
        *c = PoisonCloud{};
        c->Pos = r.Pos, c->Radius = r.Radius, c->PoisonDamage = r.PoisonDamage, c->PoisonDur = r.PoisonDur;
        c->Duration = r.Duration, c->TickTimer = r.TickTimer, c->Color = r.Color, c->SourceTower = r.SourceTower;
        w.poisonClouds.push_back(c);
    }
}

// The economy, the wave manager with its live waves, the wave pips.
void restoreEconomyAndWaves(repriseRoom s, const GameSnapshot& snap) {
    World& w = s.world();
    // Currency never falls through a rewind: 300 saved and 450 now stays 450, while 500 saved and
    // 200 now becomes 500. Lives and score do go back to the saved values.
    w.currency = std::max(w.currency, snap.Currency);
    w.lives = snap.Lives;
    w.score = snap.Score;
    waveManager& wm = s.waves().waveMgr;
    wm.WaveNumber = snap.WaveNumber;
    wm.isActive = snap.WaveActive;
    wm.NextWaveTimer = snap.WaveCooldown;
    wm.cooldownMax = snap.WaveCooldownMax;
    wm.earlyBonus = snap.EarlyWaveBonus;

    const int64_t m = snap.ActiveWaves.len;
    // The list only grows here. Slots beyond m stay in place, so their storage can serve later
    // waves.
    if (int64_t(wm.active.size()) < m) wm.active.resize(size_t(m));
    for (int64_t i = 0; i < m; ++i) {
        const ActiveWaveSnapshot& r = snap.ActiveWaves[i];
        activeWave& a = wm.active[size_t(i)];
        a.WaveNum = r.WaveNum;
        a.Def.Number = r.DefNumber;
        a.Def.BonusCurrency = r.DefBonusCurrency;
        a.Def.Spawns.assign(r.SpawnGroups.data, r.SpawnGroups.data + r.SpawnGroups.len);
        a.Spawns.assign(r.Spawns.data, r.Spawns.data + r.Spawns.len);
        a.Elapsed = r.Timer;
        a.Done = r.Done;
        a.InUse = true;
    }
    // Empties the slots that were live but are not in the snapshot: with 5 live and 3 saved, slots
    // 3 and 4. The loop needs the old activeCount, so the new one is stored after it.
    for (int64_t i = m; i < wm.activeCount && i < int64_t(wm.active.size()); ++i) {
        activeWave& a = wm.active[size_t(i)];
        a.Def.Spawns.clear();
        a.Def.Number = a.Def.BonusCurrency = 0;
        a.Spawns.clear();
        a.Elapsed = 0;
        a.InUse = a.Done = false;
        a.WaveNum = 0;
    }
    wm.activeCount = m;
    for (size_t i = 0; i < 6; ++i) w.enemySide.pips.words[i].store(snap.WavePipSlots[i], std::memory_order_relaxed);
    compactWavePipSlots(w);
}

// ARIA's cooldowns (the Reprise's own excepted), firewalls, boost zones and gates.
void restoreARIA(repriseRoom s, const GameSnapshot& snap) {
    World& w = s.world();
    s.stage().restoreCompanionSlots(snap.ARIACooldowns, snap.Firewalls.view(), snap.DaCapoGates.view());
    w.ariaBoostZones.clear();
    for (const ARIABoostZone& b : snap.BoostZones.view()) w.ariaBoostZones.push_back(b);
}

void restoreTalliesAndMaze(World& w, const GameSnapshot& snap) {
    w.enemiesKilled = snap.EnemiesKilled;
    w.totalDamageDealt.store(snap.TotalDamageDealt, std::memory_order_relaxed);

    // Every maze encounter, endless included: the cells come back as they were,
    // so a tower gone since leaves no wall behind and a returning one stands on
    // its own cell; then the routes follow the grid again. A snapshot that kept
    // no cells leaves the grid, the routes and the enemies' places on them alone.
    const bool savedCells = snap.MazeGridCells.data != nullptr && snap.MazeGridCells.cap > 0;
    if (maze::MazeGrid* g = w.enemySide.maze.grid.get(); w.gameMode == ModeMaze && g != nullptr && savedCells) {
        // The length is held at 0 or above because a negative one would turn into a huge size_t.
        g->RestoreCells(snap.MazeGridCells.data, size_t(std::max<int64_t>(snap.MazeGridCells.len, 0)));
        recalcMazePaths(w);
    }
}

// Numbers and impacts in the air belong to the present the rewind undoes.
void clearTransientEffects(repriseRoom s) {
    World& w = s.world();
    scenePresentation& look = s.presentation();
    showCombatVisuals(w, look.effects, look.explosions, look.marks);  // what was posted before the rewind goes with the rest
    look.marks.clear();
    if (particleLayer* p = s.presentation().particles) p->ClearParticles();
}

}  // namespace

// Decides who a restore belongs to: when true, the asking seat's perks and counters apply,
// otherwise the shared RepriseState is charged.
bool networkedSeatPlay(repriseRoomView s) {
    const World& w = s.world();
    const multiplayerState& mp = s.modes().mp;
    return mp.conn != nullptr && mp.seatsReady && (w.gameMode == ModeCoop || w.gameMode == ModeVersus);
}

// A dry run of restoreEnemies that changes nothing but the skip counters. Outside frozen play any
// non-null snapshot passes, as storage may still grow there.
bool repriseEnemyRestoreFits(repriseRoom s, const GameSnapshot* snap) {
    World& w = s.world();
    // restoreSnapshot relies on this test before it dereferences the snapshot.
    if (snap == nullptr) {
        if (w.capacityFrozen) ++w.enemyAdmissionSkipped;
        return false;
    }
    if (!w.capacityFrozen) return true;
    // Each refusal counts as a skipped enemy admission; one caused by drones is counted in the
    // drone counter as well.
    auto refuse = [&](bool drones) {
        ++w.enemyAdmissionSkipped;
        if (drones) ++w.swarmDroneAdmissionSkipped;
        return false;
    };
    const int64_t n = snap->Enemies.len, E = w.capacityPlan.Enemies;
    // The lists must have room for the whole planned number E, not just for the n enemies of this
    // snapshot.
    if (!(E > 0 && E >= n && int64_t(w.enemies.capacity()) >= E && int64_t(w.aliveEnemies.capacity()) >= E &&
          int64_t(w.spawnBuffer.capacity()) >= E))
        return refuse(false);
    const std::vector<Enemy*>& pool = w.pools.enemyPool;
    const int64_t p = int64_t(pool.size());
    // How many live enemies the pool can still take back. If the cap were 100, with 90 pooled and
    // 25 live, r would be 10.
    const int64_t r = std::max<int64_t>(0, std::min<int64_t>(int64_t(enemyPoolCap) - p, int64_t(w.enemies.size())));
    if (p + r < n) return refuse(false);
    // The check-outs take the last n of the pool as it will be: the present
    // entries, then the first r enemies of the list.
    for (int64_t k = p + r - n; k < p + r; ++k) {
        // With p = 4, r = 3 and n = 5, k runs from 2 to 6: pool entries 2 and 3, then live enemies
        // 0 to 2. Each of these records must already have its damage sources prepared and room for
        // 9 swarm and 3 escort drones.
        const Enemy* e = k < p ? pool[size_t(k)] : w.enemies[size_t(k - p)];
        if (e == nullptr || e->DamageSources == nullptr || e->damageSourcesPrepared < damageSourceSlots ||
            e->SwarmDrones.capacity() < 9 || e->EscortDrones.capacity() < 3)
            return refuse(false);
    }
    int64_t droneSum = 0;
    for (const EnemySnapshot& e : snap->Enemies.view()) {
        if (e.SwarmDroneCount > 9 || e.EscortDroneCount > 3) return refuse(true);
        droneSum += e.SwarmDroneCount + e.EscortDroneCount;
    }
    // Drones now carried by live enemies count as available, because those enemies are released
    // before the restored ones are built.
    int64_t held = 0;
    for (const Enemy* e : w.enemies)
        if (e != nullptr) held += e->SwarmDrones.size() + e->EscortDrones.size();
    const int64_t plan = w.capacityPlan.SwarmDrones;
    if (!(droneSum <= plan && int64_t(w.activeSwarmDrones.capacity()) >= plan &&
          int64_t(w.pools.swarmDronePool.size()) + held >= droneSum))
        return refuse(true);
    return true;
}

// Expects e->Pos to be set already. It returns false before the admission's budget is touched, so
// dronesLeft drops only for an enemy whose two drone groups were both set up.
bool restoreEnemySwarmDrones(enemyAdmission& adm, Enemy* e, const EnemySnapshot& rec) {
    const int64_t sw = rec.SwarmDroneCount, es = rec.EscortDroneCount;
    if (adm.world == nullptr || e == nullptr || adm.dronesLeft < sw + es || e->SwarmDrones.capacity() < sw ||
        e->EscortDrones.capacity() < es)
        return false;
    const bool frozen = adm.world->capacityFrozen;
    if (!initSwarmDronesMode(e, sw, frozen)) return false;
    // If the escorts fail, the swarm drones just made are undone: each is reset and handed back to
    // the pool, or deleted when the pool is at its cap, so none is lost.
    if (!configureSwarmDroneRing(e->EscortDrones, e, es, false, frozen, e->Pos.X, e->Pos.Y)) {
        for (int i = 0; i < e->SwarmDrones.size(); ++i) {
            SwarmDrone* d = e->SwarmDrones[i];
            if (d == nullptr) continue;
            *d = SwarmDrone{};
            if (adm.world->pools.swarmDronePool.size() < swarmDronePoolCap) {
                adm.world->pools.swarmDronePool.push_back(d);
            } else {
                delete d;
            }
        }
        e->SwarmDrones.clear();
        return false;
    }
    // Swarm drones are rebuilt from their count alone, while escorts also get back their saved
    // health, timers and state.
    for (int64_t i = 0; i < es; ++i) {
        SwarmDrone* d = e->EscortDrones[int(i)];
        if (d == nullptr) continue;
        const escortDroneSnapshot& r = rec.EscortDrones[size_t(i)];
        d->Health = r.Health, d->RespawnTimer = r.RespawnTimer, d->HitFlash = r.HitFlash, d->State = r.State;
    }
    e->CoreOrbitAngle = rec.CoreOrbitAngle;
    e->EscortOrbitAngle = rec.EscortOrbitAngle;
    e->EscortTargetGen = rec.EscortTargetGeneration;
    // An enemy with 4 swarm and 2 escort drones takes a budget of 12 down to 6. restoreEnemies
    // expects exactly 0 at the end.
    adm.dronesLeft -= sw + es;
    // An enemy without drones gets no owner and adds nothing to the usage count.
    if (sw + es == 0) return true;
    if (e->swarmDroneAdmissionOwner != nullptr && e->swarmDroneAdmissionOwner != adm.world)
        panicf("gameplay: SwarmDrone owner moved between scenes");
    e->swarmDroneAdmissionOwner = adm.world;
    adm.world->swarmDroneAdmissionUsed += sw + es;
    return true;
}

// A workspace too small for the saved routes (outside frozen play: the
// preflight refuses it there) is prepared again, large enough, and keeps the
// routes saved before the Omega core first changed them.
void growOmegaRouteWorkspace(World& w, int64_t routes, int64_t points) {
    omegaPathWorkspace& ws = w.enemySide.omegaPaths;
    // Taken by value on purpose: ws refers to the workspace that is prepared anew below, and the
    // old limits and saved originals are still needed afterwards.
    const omegaPathWorkspace old = ws;
    EncounterCapacityPlan plan;
    // Taking the largest value means growth never shrinks a limit. With 3 saved routes, an old
    // limit of 2 and 4 current paths, room is made for 4.
    plan.OmegaPaths = std::max({routes, int64_t(old.maxPaths), int64_t(w.paths.size())});
    plan.OmegaPathPoints = std::max(points, int64_t(old.maxPoints));
    prepareOmegaPathCapacity(w, plan);
    if (!old.originalCaptured) return;
    const auto count = size_t(old.originalPathCount);
    // The originals are measured before copying, so a workspace that cannot hold them panics
    // before it is marked as captured.
    int64_t total = 0;
    for (size_t i = 0; i < count && i < old.originalHeaders.size(); ++i) total += int64_t(old.originalHeaders[i].size());
    if (ws.originalHeaders.size() < count || old.originalHeaders.size() < count || int64_t(ws.maxPoints) < total)
        panicf("gameplay: Reprise original Omega routes exceeded prepared growth");
    for (size_t i = 0; i < count; ++i) ws.originalHeaders[i].assign(old.originalHeaders[i].begin(), old.originalHeaders[i].end());
    ws.originalCaptured = true;
    ws.originalPathCount = old.originalPathCount;
}

void restoreOmegaRouteSnapshot(repriseRoom s, const GameSnapshot& snap) {
    if (crescendoHoldsRoutes(s) || snap.OmegaRouteLengths.len == 0) return;
    World& w = s.world();
    omegaPathWorkspace& ws = w.enemySide.omegaPaths;
    const int64_t n = snap.OmegaRouteLengths.len, points = snap.OmegaRoutePoints.len;
    // Captures by reference, so the second call sees the workspace as it is after growth.
    auto fits = [&] { return ws.prepared && ws.maxPaths >= n && ws.maxPoints >= points; };
    if (!fits()) growOmegaRouteWorkspace(w, n, points);
    if (!fits()) {
        if (w.capacityFrozen) ++ws.skipped;
        panicf("gameplay: Reprise Omega route restore changed after preflight");
    }
    // Written into the bank not in use, which then becomes the live one.
    std::vector<std::vector<geom::Vec2>>& bank = beginOmegaRouteBank(ws, size_t(n));
    // Marks where the next route starts in the flat point list. Lengths 3 and 4 give route 0
    // points 0 to 2 and route 1 points 3 to 6. The copies stay in bounds because routePreflight
    // matched the lengths to the number of points.
    int64_t at = 0;
    for (int64_t i = 0; i < n; ++i) {
        const int64_t len = snap.OmegaRouteLengths[i];
        bank[size_t(i)].assign(snap.OmegaRoutePoints.data + at, snap.OmegaRoutePoints.data + at + len);
        at += len;
    }
    installOmegaRouteBank(w, size_t(n));
}

// A refused preflight returns with the use unpaid. A null RepriseState is allowed: the battlefield
// is still restored, but there is no corruption and no shared charge.
void restoreSnapshot(repriseRoom s, GameSnapshot* snap, bool skipCorruption) {
    World& w = s.world();
    sceneRepriseState& rs = s.run();
    RepriseState* st = rs.repriseState;
    if (!repriseEnemyRestoreFits(s, snap)) return;
    if (!routePreflight(s, *snap)) return;
    // Comes before the enemies because growth may prepare the workspace again, and restoreEnemies
    // reads originalCaptured from it.
    restoreOmegaRouteSnapshot(s, *snap);

    const bool echo = st != nullptr && st->MutationID == "echo_strike";
    if (echo) keepEchoStrikeHealth(rs, w);
    clearLiveCombat(w);
    restoreEnemies(s, *snap, echo, skipCorruption);
    restoreTowers(s, *snap);
    restorePoisonClouds(w, *snap);
    restoreEconomyAndWaves(s, *snap);
    restoreARIA(s, *snap);
    restoreTalliesAndMaze(w, *snap);
    clearTransientEffects(s);

    const bool seatPlay = networkedSeatPlay(s);
    // Corruption has to follow restoreTowers, which would otherwise overwrite it with the saved
    // fields.
    if (!skipCorruption && st != nullptr) {
        if (!seatPlay) {
            corruptRandomTowers(s, st->NumCorruptions);
        } else if (const uint8_t seat = rs.repriseActivatingPlayer; seat <= 1) {
            // The asking seat's perks decide the corruption; the working
            // perks are the loaded seat's and come back afterwards.
            const multiplayerState& mp = s.modes().mp;
            const data::MasteryPerkMods kept = w.match.masteryPerks;
            if (int64_t(seat) != mp.activePlayerID) w.match.masteryPerks = mp.players[seat].MasteryPerks;
            corruptRandomTowers(s, st->NumCorruptions);
            w.match.masteryPerks = kept;
        }
    }
    // Motif shortens the cooldown of a charged restore here, and once more on
    // every restore (skip-corruption ones too) with the mutation's effects.
    if (!skipCorruption && st != nullptr && st->MutationID == "motif")
        st->MaxCooldown = std::max(30.0, st->MaxCooldown - 3);
    applyRepriseMutationEffects(s.rogueFight(), st);

    // Rebuilt now because the old grid describes enemies that have since been released or moved.
    rebuildEnemyGrid(s.world());
    s.stage().clearSelection();
    // Lets go of the tower addresses, which are of no use once this restore is over.
    rs.repriseTowerSet.clear();
    s.stage().dropCompanionTargeting();

    // The use is paid here, once the battlefield is back: by the seat that
    // asked in networked seat play, else by the shared state. Either count
    // stops at 0: a guest's count may already carry the host's charge.
    if (seatPlay) {
        if (const uint8_t seat = rs.repriseActivatingPlayer; seat <= 1) {
            playerSeat& p = s.modes().mp.players[seat];
            // A restore that skips corruption still costs a use but does not start the cooldown. A
            // seat above 1 pays nothing here, just as it got no corruption above.
            if (!skipCorruption) p.RepriseCooldown = p.RepriseMaxCooldown;
            p.RepriseUsesRemaining = std::max<int64_t>(0, p.RepriseUsesRemaining - 1);
        }
    } else if (st != nullptr) {
        if (!skipCorruption) st->Cooldown = st->MaxCooldown;
        st->UsesRemaining = std::max<int64_t>(0, st->UsesRemaining - 1);
    }
    if (st != nullptr) st->FlashTimer = 0.5;
    ++w.match.reprisesUsed;
    // The count is raised first, so the number reported includes this use.
    if (w.match.achievements != nullptr) w.match.achievements->OnRepriseUsed(w.match.reprisesUsed);
    clearRepriseSnapshotRuntime(s);
}

}  // namespace hw::gameplay
