#include <chrono>
#include <cmath>
#include <numbers>

#include "internal/core/panic.hpp"
#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/achievement_hooks.hpp"
#include "internal/scenes/gameplay/boss_death.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/world/report_outlet.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/aria/boss_transmissions.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/enemies/enemy_util.hpp"
#include "internal/scenes/gameplay/enemies/moving_ahead.hpp"
#include "internal/scenes/gameplay/rogue/fight.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/modes/challenge.hpp"
#include "internal/scenes/gameplay/modes/crescendo.hpp"
#include "internal/scenes/gameplay/room.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"
#include "internal/scenes/gameplay/world/prefetch.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

namespace {


// Appends within the prepared storage when frozen.
void keep(std::vector<Enemy*>& list, Enemy* e, bool frozen) {
    if (frozen && list.size() >= list.capacity()) panicf("gameplay: frozen enemy list capacity exceeded");
    list.push_back(e);
}

// Counts one more of a type; the entries are made at entry, so play finds
// them, and a type first seen in a frozen encounter is not counted.
void countByType(std::unordered_map<std::string, int64_t>& counts, const std::string& id, bool frozen) {
    if (auto it = counts.find(id); it != counts.end()) {
        ++it->second;
    } else if (!frozen) {
        counts.emplace(id, 1);
    }
}

bool isCrescendoCoreBoss(const World& s, const Enemy* e) {
    return s.crescendoActive && e->Kind == enemyKind::bossOmegacore;
}

}  // namespace

void handleDeadEnemy(shellStepRoom s, Enemy* e) {
    tellWorldReports(s.world(), *s.host().outlet);
    World& world = s.world();
    sceneModeStates& modes = s.modes();
    sceneHostServices& host = s.host();
    sceneWaveDirector& director = s.waves();
    scenePresentation& look = s.presentation();
    sceneShellState& shell = s.shell();
    const data::EnemyDef& def = *e->Def;
    s.mcpEmit("kill", def.ID);
    bool versusScene = world.gameMode == ModeVersus || world.versusArenaChild;
    bool rewarded = !versusScene || (e->SourceWaveNum > 0 && !e->SuppressCompetitiveRewards);
    if (e->Kind == enemyKind::bossDreadswarm && e->BossSplit) absorbDreadSwarmHP(world, e);
    drainWavePipEnemy(world, e->SourceWaveNum);
    world.enemySide.roster.threatIconsDirty = true;
    FlushDamageAccum(world, e);
    coopEnemyDefeated(s.coopOperation(), *e);
    if (world.perf.qualityLevel < 1) spawnSplashRing(world, def.Color, e->Pos.X, e->Pos.Y, 1.5 * def.Size);

    // Seated co-op pays each seat its own share; elsewhere the working currency takes the drop.
    if (!creditCoopKill(s.coopOperation(), *e, def.CurrencyDrop, rewarded)) {
        const int64_t drop = int64_t(double(def.CurrencyDrop) * director.waveClearCurrencyMult);
        world.currency += drop;
        world.waveIncome.add(drop);
    }
    if (def.ScoreValue > 0) world.score += int64_t(world.scoreSkill.factor() * double(def.ScoreValue));
    if (rewarded) {
        ++world.enemiesKilled;
        countByType(world.enemyKillsByType, def.ID, world.capacityFrozen);
    }
    if (world.gameMode == ModeRoguelike && e->CrescendoMark) modes.rogue.crescendoBuff += 0.03;
    applySpotlightExplosion(s.rogueFight(), e);
    if (world.gameMode == ModeRoguelike) rogueOnEnemyKilled(s.rogueFight(), e);
    Tower* killer = rewarded ? e->AwardKillXP() : nullptr;
    heroOnEnemyDeath(world, killer, e);

    if (e->Kind == enemyKind::bossHelix7) {
        for (Enemy* o : world.enemies) {
            if (o != e && !o->Dead && o->Kind == enemyKind::bossHelix7) {
                if (world.bossActive == e) world.bossActive = o;
                enemyside::explode(world, e->Pos, 20, def.Color);
                return;  // the surviving twin carries the fight; this record is not pooled
            }
        }
    }
    if (def.IsBoss && world.bossActive == e) {
        awardSynergyBossXP(world);
        world.shake.Trigger(10, 0.4);
        if (shell.gameSpeed > 0) look.hitstopTimer = std::max(look.hitstopTimer, 0.18);
        triggerBossDeathAnimation(s, *e);
        parkBossDefeatTransmission(s.scene(), def);
        world.bossActive = nullptr;
        reportBossDefeated(s.scene(), *e, killer);
    }
    if (host.audio != nullptr) {
        int64_t sound = soundEnemyDeath;
        if (def.IsBoss) {
            sound = soundBossDeath;
        } else {
            switch (e->Kind) {
                case enemyKind::fast:
                case enemyKind::basic:
                case enemyKind::swarm: sound = soundEnemyDeathSwarm; break;
                case enemyKind::tank:
                case enemyKind::warden:
                case enemyKind::bulwark:
                case enemyKind::shielded: sound = soundEnemyDeathHeavy; break;
                case enemyKind::shade:
                case enemyKind::mirage:
                case enemyKind::phantom:
                case enemyKind::corruptor: sound = soundEnemyDeathElite; break;
                default: break;
            }
        }
        host.audio->PlaySound(sound);
    }
    if (world.enemySide.effects != nullptr) {
        int64_t burst = def.IsBoss                       ? 40
                        : e->Kind == enemyKind::boss    ? 30
                        : e->Kind == enemyKind::spawner || e->Kind == enemyKind::carrier ? 20
                                                        : 12;
        if (world.perf.qualityLevel >= 2) burst = 2 * burst / 3;
        if (world.perf.qualityLevel >= 4) burst /= 2;
        enemyside::explode(world, e->Pos, std::max<int64_t>(3, burst), def.Color);
    }

    if (!def.SpawnOnDeath.empty() && def.SpawnOnDeathCount > 0) {
        if (const data::EnemyDef* sd = data::GetEnemy(def.SpawnOnDeath)) {
            const int64_t n = def.SpawnOnDeathCount;
            auto [adm, ok] = world.reserveEnemyAdmissionForDef(n, admitToSpawnBuffer, sd);
            for (int64_t i = 0; ok && i < n; ++i) {
                double a = twoPi * double(i) / double(n);
                Enemy* c = adm.newEnemy(sd, e->PathID, e->Pos.X + 15 * pmath::Cos(a), e->Pos.Y + 15 * pmath::Sin(a),
                                        e->WaveMult);
                c->SourceWaveNum = e->SourceWaveNum;
                c->PathIndex = e->PathIndex;
                c->SpeedMult = e->SpeedMult;
                addWavePipEnemies(world, c->SourceWaveNum, 1);
                world.commitEnemy(admitToSpawnBuffer, c);
            }
        }
    }
    if (e->ResonanceStacks > 0 && e->ResonanceSource != nullptr && world.enemyGrid) {
        const double b = 80 * world.worldScale;
        Tower* src = e->ResonanceSource;
        const double dmg = src->Damage * src->FireRate * 0.25 * double(e->ResonanceStacks);
        for (int idx : world.enemyGrid->QueryRadius(world.queryResults, e->Pos.X, e->Pos.Y, b)) {
            if (idx < 0 || size_t(idx) >= world.enemies.size()) continue;
            Enemy* o = world.enemies[size_t(idx)];
            if (o->Dead || o == e || dist2(o->Pos, e->Pos) > b * b) continue;
            damageResult r = o->TakeDamage(dmg, 0, 0, 0, 0, 0);
            o->TrackDamageSource(src, r.Dealt);
        }
        const int64_t shards = world.perf.qualityLevel < 2 ? 25 : world.perf.qualityLevel < 4 ? 15 : 8;
        enemyside::explode(world, e->Pos, shards, data::Color{200, 50, 255, 255});
    }
    releaseEnemyToPool(world, e);
}

void handleEnemyReachedCore(shellStepRoom s, Enemy* e) {
    tellWorldReports(s.world(), *s.host().outlet);
    World& world = s.world();
    sceneModeStates& modes = s.modes();
    sceneHostServices& host = s.host();
    // The crescendo boss costs no life: it is sent back or rewinds the fight.
    if (isCrescendoCoreBoss(world, e)) {
        if (modes.crescendo.healing) {
            // Healing steps 0 to 2 send it back to the start; the finale step to the middle.
            moveBossToPathFraction(world, modes.crescendo.healCycle >= 3 ? 0.5 : 0);
        } else {
            handleCrescendoCoreReach(s, e);
        }
        return;
    }
    drainWavePipEnemy(world, e->SourceWaveNum);
    coopEnemyReachedCore(s.coopOperation(), *e);
    // The run's protections: a wave shield takes the whole leak, a charge the life.
    if (rogueWaveShieldAbsorbs(s.rogueFight(), e)) {
        releaseEnemyToPool(world, e);
        return;
    }
    if (!rogueChargeAbsorbs(s.rogueFight())) {
        world.lives = std::max<int64_t>(0, world.lives - 1);
        NotifyChallengeEvent(s, "life_lost", "");
        world.scoreSkill.livesLost = true;
        world.coreHealthBarsRevealed = true;
        rogueOnLifeLost(s.rogueFight());
    }
    ++world.match.livesLost;
    if (e->Def != nullptr) countByType(world.ziziduByType, e->Def->ID, world.capacityFrozen);
    appendCoreZizidu(s.levelEnd(), *e);
    if (world.lives <= 0 && world.match.masteryPerks.EmergencyShields && !world.match.emergencyShieldUsed) {
        world.lives = 1;
        world.match.emergencyShieldUsed = true;
    }
    rogueSecondWind(s.rogueFight());
    if (e->Def->IsBoss && world.bossActive == e) world.bossActive = nullptr;
    if (host.audio != nullptr) host.audio->PlaySound(soundImpact);
    world.shake.Trigger(12, 0.3);
    if (!world.corePositions.empty()) {
        // The core nearest the route's end takes the hit; the earlier core wins a tie.
        const auto& route = world.paths[size_t(e->PathID)];
        geom::Vec2 at = world.corePositions.front();
        if (!route.empty()) {
            double best = dist2(world.corePositions.front(), route.back());
            for (const geom::Vec2& c : world.corePositions)
                if (double d = dist2(c, route.back()); d < best) best = d, at = c;
        }
        enemyside::explode(world, at, 20, data::Color{255, 50, 50, 255});
    }
    releaseEnemyToPool(world, e);
}

void updateEnemiesSequential(shellStepRoom s, double dt) {
    World& world = s.world();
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
    const uint8_t* steps = world.workers.enemySteps.data();
    const size_t covered = size_t(ahead);
    // One enemy's in-order step, except that it is not yet kept: true when
    // it stays on the field.
    auto walkOne = [&] [[gnu::always_inline]] (size_t i, Enemy* e) -> bool {
        const int early = int64_t(i) < ahead ? aheadDue(world, i, ahead) : -1;
        if (early < 0) {
            if (e->Dead && !interceptCoopHelixDeath(s.coopOperation(), *e)) {
                timed(world.perf.timeEnemyDeaths, [&] { handleDeadEnemy(s, e); });
                if (profiling) ++world.perf.enemyDeathsThisFrame;
                return false;
            }
            world.updateEnemyMovement(e, dt);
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
        // Moved ahead, the enemy's route end was read then; nothing before it in the walk moves it.
        if (early >= 0 ? (due & dueCore) != 0 : e->PathIndex >= int64_t(world.paths[size_t(e->PathID)].size()) - 1) {
            // The crescendo boss is not returned to the pool, so it stays on the field.
            const bool crescendoBoss = isCrescendoCoreBoss(world, e);
            handleEnemyReachedCore(s, e);
            if (profiling) ++world.perf.enemyReachedCoreFrame;
            return crescendoBoss;
        }
        return true;
    };
    size_t i = 0;
    if (covered > 0) {
        // The enemies moved ahead: the walk steps only those that owe it
        // something, in order, noting the ones it drops and the others'
        // roles and cells, then the workers write the kept ones to the new
        // list. No step of these moves another enemy, so what it notes holds.
        std::vector<int>& dropped = world.workers.walkDropped;
        dropped.clear();
        uint8_t* aheadRoles = world.workers.enemyRoles.data();
        int* aheadCells = world.workers.enemyCells.data();
        for (size_t k = nextUnsettled(steps, 0, covered); k < covered; k = nextUnsettled(steps, k + 1, covered)) {
            Enemy* e = list[k];
            if (!walkOne(k, e)) {
                dropped.push_back(int(k));  // within the capacity made for every enemy
                continue;
            }
            aheadRoles[k] = sweepRolesOf(e);
            aheadCells[k] = cells != nullptr ? world.enemyGrid->CellOf(e->Pos.X, e->Pos.Y) : 0;
        }
        const size_t kept = covered - dropped.size();
        if (frozen && kept > world.aliveEnemies.capacity()) panicf("gameplay: frozen enemy list capacity exceeded");
        if (kept > cellsRoom) cellsKept = false;
        world.aliveEnemies.resize(kept);
        roles |= keepMovedAhead(world, int64_t(covered), int64_t(kept), world.aliveEnemies.data(),
                                cellsKept ? cells : nullptr, dt);
        i = covered;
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
    world.enemies.swap(world.aliveEnemies);
    world.aliveEnemies.clear();
    if (profiling) world.perf.timeEnemyMovement = clock::now() - phaseStart;
    // The aura reset reads no position: the helpers run it while the grid is rebuilt.
    const bool resetting = openAuraReset(world, dt);
    timed(world.perf.timeEnemySpatial, [&] {
        if (cellsKept) {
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
