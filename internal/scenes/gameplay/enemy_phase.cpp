#include <chrono>
#include <cmath>
#include <numbers>

#include "internal/core/panic.hpp"
#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/achievement_hooks.hpp"
#include "internal/scenes/gameplay/boss_death.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/aria/boss_transmissions.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/enemies/enemy_admission.hpp"
#include "internal/scenes/gameplay/enemies/enemy_util.hpp"
#include "internal/scenes/gameplay/enemies/moving_ahead.hpp"
#include "internal/scenes/gameplay/rogue/fight.hpp"
#include "internal/scenes/gameplay/scene.hpp"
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



void Scene::rebuildSpatialGrid() { rebuildEnemyGrid(*this); }

void Scene::handleDeadEnemy(Enemy* e) {
    const data::EnemyDef& def = *e->Def;
    mcpEmit("kill", def.ID);
    bool versusScene = gameMode == ModeVersus || versusArenaChild;
    bool rewarded = !versusScene || (e->SourceWaveNum > 0 && !e->SuppressCompetitiveRewards);
    if (e->Kind == enemyKind::bossDreadswarm && e->BossSplit) absorbDreadSwarmHP(*this, e);
    drainWavePipEnemy(*this, e->SourceWaveNum);
    enemySide.roster.threatIconsDirty = true;
    FlushDamageAccum(*this, e);
    coopEnemyDefeated(*this, *e);
    if (perf.qualityLevel < 1) spawnSplashRing(*this, def.Color, e->Pos.X, e->Pos.Y, 1.5 * def.Size);

    // Seated co-op pays each seat its own share; elsewhere the working currency takes the drop.
    if (!creditCoopKill(*this, *e, def.CurrencyDrop, rewarded)) {
        const int64_t drop = int64_t(double(def.CurrencyDrop) * waveClearCurrencyMult);
        currency += drop;
        waveIncome.add(drop);
    }
    if (def.ScoreValue > 0) score += int64_t(scoreSkill.factor() * double(def.ScoreValue));
    if (rewarded) {
        ++enemiesKilled;
        countByType(enemyKillsByType, def.ID, capacityFrozen);
    }
    if (gameMode == ModeRoguelike && e->CrescendoMark) rogue.crescendoBuff += 0.03;
    applySpotlightExplosion(*this, e);
    if (gameMode == ModeRoguelike) rogueOnEnemyKilled(*this, e);
    Tower* killer = rewarded ? e->AwardKillXP() : nullptr;
    heroOnEnemyDeath(*this, killer, e);

    if (e->Kind == enemyKind::bossHelix7) {
        for (Enemy* o : enemies) {
            if (o != e && !o->Dead && o->Kind == enemyKind::bossHelix7) {
                if (bossActive == e) bossActive = o;
                enemyside::explode(*this, e->Pos, 20, def.Color);
                return;  // the surviving twin carries the fight; this record is not pooled
            }
        }
    }
    if (def.IsBoss && bossActive == e) {
        awardSynergyBossXP(*this);
        triggerScreenShake(10, 0.4);
        if (gameSpeed > 0) hitstopTimer = std::max(hitstopTimer, 0.18);
        triggerBossDeathAnimation(*this, *e);
        parkBossDefeatTransmission(*this, def);
        bossActive = nullptr;
        reportBossDefeated(*this, *e, killer);
    }
    if (audio != nullptr) {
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
        audio->PlaySound(sound);
    }
    if (enemySide.effects != nullptr) {
        int64_t burst = def.IsBoss                       ? 40
                        : e->Kind == enemyKind::boss    ? 30
                        : e->Kind == enemyKind::spawner || e->Kind == enemyKind::carrier ? 20
                                                        : 12;
        if (perf.qualityLevel >= 2) burst = 2 * burst / 3;
        if (perf.qualityLevel >= 4) burst /= 2;
        enemyside::explode(*this, e->Pos, std::max<int64_t>(3, burst), def.Color);
    }

    if (!def.SpawnOnDeath.empty() && def.SpawnOnDeathCount > 0) {
        if (const data::EnemyDef* sd = data::GetEnemy(def.SpawnOnDeath)) {
            const int64_t n = def.SpawnOnDeathCount;
            auto [adm, ok] = reserveEnemyAdmissionForDef(n, admitToSpawnBuffer, sd);
            for (int64_t i = 0; ok && i < n; ++i) {
                double a = twoPi * double(i) / double(n);
                Enemy* c = adm.newEnemy(sd, e->PathID, e->Pos.X + 15 * pmath::Cos(a), e->Pos.Y + 15 * pmath::Sin(a),
                                        e->WaveMult);
                c->SourceWaveNum = e->SourceWaveNum;
                c->PathIndex = e->PathIndex;
                c->SpeedMult = e->SpeedMult;
                addWavePipEnemies(*this, c->SourceWaveNum, 1);
                commitEnemy(admitToSpawnBuffer, c);
            }
        }
    }
    if (e->ResonanceStacks > 0 && e->ResonanceSource != nullptr && enemyGrid) {
        const double b = 80 * worldScale;
        Tower* src = e->ResonanceSource;
        const double dmg = src->Damage * src->FireRate * 0.25 * double(e->ResonanceStacks);
        for (int idx : enemyGrid->QueryRadius(queryResults, e->Pos.X, e->Pos.Y, b)) {
            if (idx < 0 || size_t(idx) >= enemies.size()) continue;
            Enemy* o = enemies[size_t(idx)];
            if (o->Dead || o == e || dist2(o->Pos, e->Pos) > b * b) continue;
            damageResult r = o->TakeDamage(dmg, 0, 0, 0, 0, 0);
            o->TrackDamageSource(src, r.Dealt);
        }
        enemyside::explode(*this, e->Pos, perf.qualityLevel < 2 ? 25 : perf.qualityLevel < 4 ? 15 : 8,
                           data::Color{200, 50, 255, 255});
    }
    releaseEnemyToPool(*this, e);
}

void Scene::handleEnemyReachedCore(Enemy* e) {
    // The crescendo boss costs no life: it is sent back or rewinds the fight.
    if (isCrescendoCoreBoss(*this, e)) {
        if (crescendo.healing) {
            // Healing steps 0 to 2 send it back to the start; the finale step to the middle.
            moveBossToPathFraction(crescendo.healCycle >= 3 ? 0.5 : 0);
        } else {
            handleCrescendoCoreReach(e);
        }
        return;
    }
    drainWavePipEnemy(*this, e->SourceWaveNum);
    coopEnemyReachedCore(*this, *e);
    // The run's protections: a wave shield takes the whole leak, a charge the life.
    if (rogueWaveShieldAbsorbs(*this, e)) {
        releaseEnemyToPool(*this, e);
        return;
    }
    if (!rogueChargeAbsorbs(*this)) {
        lives = std::max<int64_t>(0, lives - 1);
        NotifyChallengeEvent("life_lost", "");
        scoreSkill.livesLost = true;
        rogueOnLifeLost(*this);
    }
    ++match.livesLost;
    if (e->Def != nullptr) countByType(ziziduByType, e->Def->ID, capacityFrozen);
    appendCoreZizidu(*this, *e);
    if (lives <= 0 && match.masteryPerks.EmergencyShields && !match.emergencyShieldUsed) {
        lives = 1;
        match.emergencyShieldUsed = true;
    }
    rogueSecondWind(*this);
    if (e->Def->IsBoss && bossActive == e) bossActive = nullptr;
    if (audio != nullptr) audio->PlaySound(soundImpact);
    triggerScreenShake(12, 0.3);
    if (!corePositions.empty()) {
        // The core nearest the route's end takes the hit; the earlier core wins a tie.
        const auto& route = paths[size_t(e->PathID)];
        geom::Vec2 at = corePositions.front();
        if (!route.empty()) {
            double best = dist2(corePositions.front(), route.back());
            for (const geom::Vec2& c : corePositions)
                if (double d = dist2(c, route.back()); d < best) best = d, at = c;
        }
        enemyside::explode(*this, at, 20, data::Color{255, 50, 50, 255});
    }
    releaseEnemyToPool(*this, e);
}

void Scene::updateEnemiesSequential(double dt) {
    traceStep("updateEnemiesSequential");
    ensureTowerSpatialGrid();
    aliveEnemies.clear();
    spawnBuffer.clear();
    // Step timings for the drop report, only while the tick measures.
    const bool profiling = perf.timingOn;
    using clock = std::chrono::steady_clock;
    if (profiling) {
        for (auto* d : {&perf.timeEnemyMovement, &perf.timeEnemyDeaths, &perf.timeEnemySpatial, &perf.timeEnemySupport,
                        &perf.timeEnemyHostile, &perf.timeEnemyBomber, &perf.timeEnemySwarmDrones,
                        &perf.timeEnemyPlague, &perf.timeEnemyVirus, &perf.timeProjWorkers, &perf.timeProjPrism,
                        &perf.timeProjDamage})
            *d = std::chrono::nanoseconds{0};
        perf.enemyDeathsThisFrame = perf.enemyReachedCoreFrame = perf.enemySpawnedThisFrame = 0;
    }
    auto timed = [&](std::chrono::nanoseconds& into, auto&& step) {
        if (!profiling) return step();
        auto t0 = clock::now();
        step();
        into += clock::now() - t0;
    };
    const auto phaseStart = profiling ? clock::now() : clock::time_point{};
    const bool frozen = capacityFrozen;
    const size_t n = enemies.size();
    enemySide.inEnemyPhase = true;
    const int64_t ahead = moveEnemiesAhead(*this, dt);
    // With every enemy moved ahead no step of the walk moves another, so a
    // survivor stands where it is kept until the grid is rebuilt: the walk
    // notes its cell, and the grid is built from those without the records.
    int* cells = nullptr;
    size_t cellsRoom = 0;
    if (ahead > 0 && ahead == int64_t(n) && enemyGrid) {
        cells = workers.survivorCells.data();
        cellsRoom = workers.survivorCells.size();
    }
    bool cellsKept = cells != nullptr;
    auto keepAt = [&](Enemy* e, int cell) {
        if (const size_t p = aliveEnemies.size(); p < cellsRoom) {
            cells[p] = cell;
        } else {
            cellsKept = false;
        }
        keep(aliveEnemies, e, frozen);
    };
    // Which sweeps after the walk the survivors take part in.
    uint8_t roles = 0;
    auto survive = [&](Enemy* e) {
        roles |= sweepRolesOf(e);
        keepAt(e, cellsKept ? enemyGrid->CellOf(e->Pos.X, e->Pos.Y) : 0);
    };
    Enemy* const* list = enemies.data();
    // Steps, roles and cells are the workers' for the enemies moved ahead.
    const uint8_t* steps = workers.enemySteps.data();
    const size_t covered = size_t(ahead);
    // One enemy's in-order step, except that it is not yet kept: true when
    // it stays on the field.
    auto walkOne = [&](size_t i, Enemy* e) -> bool {
        const int early = aheadDue(*this, i, ahead);
        if (early < 0) {
            if (e->Dead && !interceptCoopHelixDeath(*this, *e)) {
                timed(perf.timeEnemyDeaths, [&] { handleDeadEnemy(e); });
                if (profiling) ++perf.enemyDeathsThisFrame;
                return false;
            }
            updateEnemyMovement(e, dt);
        }
        if (early >= 0 && (early & dueCredit)) {
            const dotCredit& c = workers.enemyCredits[i];
            creditDamageOverTime(e, c.Source, c.Dealt);
        }
        const int due = early >= 0 ? early : settleAfterMovement(*this, e, dt);
        if (due & dueStatusText) {
            auto [word, color] = getNewStatusEffect(e);
            SpawnStatusText(*this, word, color, e->Pos.X, e->Pos.Y);
        }
        if (due & dueMinions) {
            spawnBossMinions(e);
            e->MinionSpawnTimer = e->Def->SpawnMinionInterval;
        }
        if (early < 0 && e->IsPortal) {
            updatePortalSpawning(*this, e, dt);
            return !e->Dead;
        }
        // Moved ahead, the enemy's route end was read then; nothing before it in the walk moves it.
        if (early >= 0 ? (due & dueCore) != 0 : e->PathIndex >= int64_t(paths[size_t(e->PathID)].size()) - 1) {
            // The crescendo boss is not returned to the pool, so it stays on the field.
            const bool crescendoBoss = isCrescendoCoreBoss(*this, e);
            handleEnemyReachedCore(e);
            if (profiling) ++perf.enemyReachedCoreFrame;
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
        std::vector<int>& dropped = workers.walkDropped;
        dropped.clear();
        uint8_t* aheadRoles = workers.enemyRoles.data();
        int* aheadCells = workers.enemyCells.data();
        for (size_t k = nextUnsettled(steps, 0, covered); k < covered; k = nextUnsettled(steps, k + 1, covered)) {
            Enemy* e = list[k];
            if (!walkOne(k, e)) {
                dropped.push_back(int(k));  // within the capacity made for every enemy
                continue;
            }
            aheadRoles[k] = sweepRolesOf(e);
            aheadCells[k] = cells != nullptr ? enemyGrid->CellOf(e->Pos.X, e->Pos.Y) : 0;
        }
        const size_t kept = covered - dropped.size();
        if (frozen && kept > aliveEnemies.capacity()) panicf("gameplay: frozen enemy list capacity exceeded");
        if (kept > cellsRoom) cellsKept = false;
        aliveEnemies.resize(kept);
        roles |= keepMovedAhead(*this, int64_t(covered), int64_t(kept), aliveEnemies.data(), cellsKept ? cells : nullptr, dt);
        i = covered;
    }
    for (; i < n; ++i) {
        if (const size_t j = i + sweepAhead; j < n) enemyside::movementLines(list[j]);
        Enemy* e = list[i];
        if (walkOne(i, e)) survive(e);
    }
    enemySide.inEnemyPhase = false;
    for (Enemy* s : spawnBuffer) survive(s);
    spawnBuffer.clear();
    // The survivors' list takes over; both keep their storage.
    enemies.swap(aliveEnemies);
    aliveEnemies.clear();
    if (profiling) perf.timeEnemyMovement = clock::now() - phaseStart;
    // The aura reset reads no position: the helpers run it while the grid is rebuilt.
    const bool resetting = openAuraReset(*this, dt);
    timed(perf.timeEnemySpatial, [&] {
        if (cellsKept) {
            rebuildEnemyGridFromCells(*this, cells);
        } else {
            rebuildSpatialGrid();
        }
    });

    timed(perf.timeEnemySupport, [&] { updateSupportAuras(*this, dt, resetting, roles); });
    timed(perf.timeEnemyHostile, [&] { updateHostileAuras(*this, roles); });
    timed(perf.timeEnemyBomber, [&] { updateBomberPayloads(*this, roles); });
    timed(perf.timeEnemySwarmDrones, [&] {
        for (size_t i = 0, m = (roles & sweepsDrones) ? enemies.size() : 0; i < m; ++i) {
            prefetchAhead(enemies.data(), i, m, [](const Enemy* a) { prefetchBetween(&a->Dead, &a->SwarmDrones); });
            Enemy* e = enemies[i];
            if (!e->Dead && e->SwarmDrones.size() > 0) updateSwarmDrones(*this, e, dt);
        }
        rebuildActiveSwarmDrones(*this, roles);
    });
    const auto plagueStart = profiling ? clock::now() : clock::time_point{};

    // Poison spreading, at most ten spreaders a tick.
    int spread = 0;
    const size_t spreaders = (roles & sweepsPoisonSpread) ? enemies.size() : 0;
    for (size_t i = 0; i < spreaders && spread < 10 && enemyGrid; ++i) {
        prefetchAhead(enemies.data(), i, spreaders, [](const Enemy* a) { prefetchLine(&a->PoisonSpreads); });
        Enemy* e = enemies[i];
        if (!e->PoisonSpreads || e->PoisonSpreadTimer > 0 || e->Dead) continue;
        ++spread;
        e->PoisonSpreadTimer = 0.5;
        for (int idx : enemyGrid->QueryRadius(queryResults, e->Pos.X, e->Pos.Y, 60 * worldScale)) {
            if (idx < 0 || size_t(idx) >= enemies.size()) continue;
            Enemy* o = enemies[size_t(idx)];
            if (o->Dead || o == e || o->PoisonTimer > 0) continue;
            o->PoisonDamage = 0.7 * e->PoisonDamage;
            o->PoisonTimer = 3;
            o->PoisonSpreads = true;
            o->PoisonSourceTower = e->PoisonSourceTower;
        }
    }
    if (profiling) perf.timeEnemyPlague = clock::now() - plagueStart;
    const auto virusStart = profiling ? clock::now() : clock::time_point{};
    // Drone viruses bypass the damage pipeline.
    const size_t carriers = (roles & sweepsVirus) ? enemies.size() : 0;
    for (size_t i = 0; i < carriers && enemyGrid; ++i) {
        prefetchAhead(enemies.data(), i, carriers, [](const Enemy* a) { prefetchLine(&a->VirusAttached); });
        Enemy* e = enemies[i];
        if (e->Dead || !e->VirusAttached || !(e->VirusAoEDamage > 0) || e->VirusAoETimer > 0) continue;
        e->VirusAoETimer = 0.5;
        for (int idx : enemyGrid->QueryRadius(queryResults, e->Pos.X, e->Pos.Y, 40 * worldScale)) {
            if (idx < 0 || size_t(idx) >= enemies.size()) continue;
            Enemy* o = enemies[size_t(idx)];
            if (o->Dead || o == e) continue;
            o->HP -= e->VirusAoEDamage;
            if (e->VirusSourceTower != nullptr) o->TrackDamageSource(e->VirusSourceTower, e->VirusAoEDamage);
            if (o->HP <= 0) o->Dead = true;
        }
    }
    if (profiling) perf.timeEnemyVirus = clock::now() - virusStart;
    samplePoisonedEnemies(*this, dt);
}

}  // namespace hw::gameplay
