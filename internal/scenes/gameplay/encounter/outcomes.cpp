/*
 * Settles the two ways an enemy leaves the field, by defeat or by reaching a core. Each function
 * updates the World's own counters, currency, score and lives, and calls the enemyOutcomeSteps
 * hooks at fixed points for what the surrounding scene has to do. The order is part of the
 * behaviour, as several hooks see the World halfway through the change. Both normally end by
 * handing the record back to the pool, after which the caller must not use it; a fallen Helix twin
 * and the crescendo boss return earlier and keep theirs.
 */
#include "internal/scenes/gameplay/encounter/outcomes.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/enemies/enemy_util.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/world/combat_effects.hpp"
#include "internal/scenes/gameplay/world/enemy_admission.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

namespace {

// Counts one more of a type; the entries are made at entry, so play finds
// them, and a type first seen in a frozen encounter is not counted.
void countByType(std::unordered_map<std::string, int64_t>& counts, const std::string& id, bool frozen) {
    // The id is looked up first so that a known type costs no insertion, even while the encounter
    // is not frozen.
    if (auto it = counts.find(id); it != counts.end()) {
        ++it->second;
    } else if (!frozen) {
        counts.emplace(id, 1);
    }
}

}  // namespace

void defeatEnemy(World& world, const sceneWaveDirector& director, Enemy* e, enemyOutcomeSteps& steps) {
    steps.deathBegins(*e);
    const data::EnemyDef& def = *e->Def;
    // Only a versus arena's wave enemies pay, count and teach.
    const bool versusArena = world.gameMode == ModeVersus && (world.versusArenaChild || world.versusProductionLive);
    // Outside a versus arena every defeat is rewarded. In one, an enemy with SourceWaveNum 0 is
    // not, nor is one whose rewards are suppressed.
    const bool rewarded = !versusArena || (e->SourceWaveNum > 0 && !e->SuppressCompetitiveRewards);
    if (e->Kind == enemyKind::bossDreadswarm && e->BossSplit) absorbDreadSwarmHP(world, e);
    drainWavePipEnemy(world, e->SourceWaveNum);
    world.enemySide.roster.threatIconsDirty = true;
    FlushDamageAccum(world, e);
    steps.coopDefeated(*e);
    if (world.perf.qualityLevel < 1) spawnSplashRing(world, def.Color, e->Pos.X, e->Pos.Y, 1.5 * def.Size);

    // Seated co-op pays each seat its own share; elsewhere the working currency takes the drop.
    const bool seated = steps.seatsTakeDrop(*e, def.CurrencyDrop, rewarded);
    if (!seated) {
        // The cast drops the fraction: a drop of 5 at a multiplier of 1.5 pays 7.
        const int64_t drop = int64_t(double(def.CurrencyDrop) * director.waveClearCurrencyMult);
        world.currency += drop;
        world.waveIncome.add(drop);
    }
    // The single player scores every death; seated play only the rewarded ones.
    if (def.ScoreValue > 0 && (!seated || rewarded))
        world.score += int64_t(world.scoreSkill.factor() * double(def.ScoreValue));
    if (rewarded) {
        ++world.enemiesKilled;
        steps.killCounted(*e);
        countByType(world.enemyKillsByType, def.ID, world.capacityFrozen);
    }
    steps.runKill(*e);
    // Asking for the killer also awards the XP, so an unrewarded death must not make the call. The
    // killer is then null, and bossDefeated receives that null.
    Tower* killer = rewarded ? e->AwardKillXP() : nullptr;
    if (rewarded) heroOnEnemyDeath(world, killer, e);

    if (e->Kind == enemyKind::bossHelix7) {
        for (Enemy* o : world.enemies) {
            if (o != e && !o->Dead && o->Kind == enemyKind::bossHelix7) {
                // Passing the fight to the living twin lets its own death pass the bossActive test
                // further down. The first twin has already paid and been counted here, but skips
                // the boss ending, the death sound and the spawns; the second finds no living twin
                // and goes through all of it.
                if (world.bossActive == e) world.bossActive = o;
                enemyside::explode(world, e->Pos, 20, def.Color);
                return;  // the surviving twin carries the fight; this record is not pooled
            }
        }
    }
    // Only the boss that carries the fight ends it. bossFalls still sees bossActive set, whereas
    // bossDefeated runs after it has been cleared and the music has ended.
    if (def.IsBoss && world.bossActive == e) {
        world.shake.Trigger(10, 0.4);
        steps.bossFalls(*e);
        world.bossActive = nullptr;
        steps.bossMusicEnds();
        awardSynergyBossXP(world);
        steps.bossDefeated(*e, killer);
    }
    steps.deathSound(*e);
    {
        int64_t burst = def.IsBoss                       ? 40
                        : e->Kind == enemyKind::boss    ? 30
                        : e->Kind == enemyKind::spawner || e->Kind == enemyKind::carrier ? 20
                                                        : 12;
        // The cuts build on each other: a boss burst of 40 becomes 26 at level 2 and 13 at level
        // 4.
        if (world.perf.qualityLevel >= 2) burst = 2 * burst / 3;
        if (world.perf.qualityLevel >= 4) burst /= 2;
        burst = std::max<int64_t>(3, burst);
        const bool big = e->Kind == enemyKind::boss;
        const bool spawner = e->Kind == enemyKind::spawner || e->Kind == enemyKind::carrier;
        // The pull goes by Kind alone, while the burst above looks at IsBoss first, so a boss
        // definition of another kind gets the large burst with the small pull.
        const double strength = big ? 400 : spawner ? 200 : 150, radius = big ? 250 : spawner ? 150 : 120;
        // This gates the local burst and pull only; the event after it goes out either way.
        if (world.enemySide.effectsShown) {
            enemyside::explode(world, e->Pos, burst, def.Color);
            // A crowd dying at once pulls the grid a bounded number of times; bosses always do.
            if ((world.perf.qualityLevel <= 0 || big) &&
                (def.IsBoss || big || world.perf.warpImpulsesThisFrame < 24)) {
                postWarpImpulse(world, e->Pos.X, e->Pos.Y, strength, radius);
                ++world.perf.warpImpulsesThisFrame;
            }
        }
        // The guest's field shows the same burst and pull.
        sendVisualEvent(world, visualEvent::warpExplosion, uint8_t(burst), warpExplosionExtra(strength, radius), e->Pos,
                        def.Color);
    }

    if (!def.SpawnOnDeath.empty() && def.SpawnOnDeathCount > 0) {
        // An unknown id yields null and the death spawns nothing.
        if (const data::EnemyDef* sd = data::GetEnemy(def.SpawnOnDeath)) {
            const int64_t n = def.SpawnOnDeathCount;
            // Room is asked for all n children in one request, and if it is refused none is made.
            auto [adm, ok] = world.reserveEnemyAdmissionForDef(n, admitToSpawnBuffer, sd);
            // The profile (none in a performance test, versus or co-op) has now met the type.
            if (ok && world.enemySide.profile != nullptr) world.enemySide.profile->MarkEnemySeen(sd->ID);
            for (int64_t i = 0; ok && i < n; ++i) {
                // The children stand evenly on a circle of radius 15 around the death: for n = 4
                // at 0, 90, 180 and 270 degrees.
                double a = twoPi * double(i) / double(n);
                Enemy* c = adm.newEnemy(sd, e->PathID, e->Pos.X + 15 * pmath::Cos(a), e->Pos.Y + 15 * pmath::Sin(a),
                                        e->WaveMult);
                // Each child keeps the parent's wave and is added to that wave's pips, which
                // balances the drain when it later dies or leaks. It carries on along the route
                // from the parent's PathIndex.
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
        // A quarter of the source tower's damage times fire rate for each stack: 40 damage at rate
        // 2 with 3 stacks deals 60.
        const double dmg = src->Damage * src->FireRate * 0.25 * double(e->ResonanceStacks);
        for (int idx : world.enemyGrid->QueryRadius(world.queryResults, e->Pos.X, e->Pos.Y, b)) {
            // The grid's answer is treated as a list of candidates: an index past the list's end
            // is skipped, and the true distance is measured again before any damage.
            if (idx < 0 || size_t(idx) >= world.enemies.size()) continue;
            Enemy* o = world.enemies[size_t(idx)];
            if (o->Dead || o == e || dist2(o->Pos, e->Pos) > b * b) continue;
            damageResult r = o->TakeDamage(dmg, 0, 0, 0, 0, 0);
            // The damage actually dealt is credited to the tower that laid the stacks.
            o->TrackDamageSource(src, r.Dealt);
        }
        const int64_t shards = world.perf.qualityLevel < 2 ? 25 : world.perf.qualityLevel < 4 ? 15 : 8;
        constexpr data::Color resonance{200, 50, 255, 255};
        enemyside::explode(world, e->Pos, shards, resonance);
        spawnImpactEffect(world, resonance, 0, e->Pos.X, e->Pos.Y, b, 0.5);
        if (world.enemySide.effectsShown) postWarpImpulse(world, e->Pos.X, e->Pos.Y, 200, b);
        sendVisualEvent(world, visualEvent::explosion, uint8_t(shards), 0, e->Pos, resonance);
        sendVisualEvent(world, visualEvent::ring, 0, uint16_t(int64_t(b)), e->Pos, resonance);
    }
    // Last, because every step above still reads the record.
    releaseEnemyToPool(world, e);
}

void leakEnemy(World& world, Enemy* e, enemyOutcomeSteps& steps) {
    steps.leakBegins(*e);
    // The crescendo boss costs no life: it is sent back or rewinds the fight.
    if (isCrescendoCoreBoss(world, e)) {
        // Returns before the pips, lives and counters are touched, and without releasing the
        // record, as the boss stays in the fight.
        steps.crescendoCoreReached(*e);
        return;
    }
    drainWavePipEnemy(world, e->SourceWaveNum);
    steps.coopLeaked(*e);
    // The run's protections: a wave shield takes the whole leak, a charge the life.
    if (steps.waveShieldTakes(*e)) {
        // The wave's pips are already drained and the co-op step told, but no life or leak count
        // changes.
        releaseEnemyToPool(world, e);
        return;
    }
    // A charge saves the life and nothing more: the leak still enters the match's count and the
    // tally by type.
    if (!steps.chargeTakesLife()) {
        world.lives = std::max<int64_t>(0, world.lives - 1);
        steps.challengeLifeLost();
        world.scoreSkill.livesLost = true;
        world.coreHealthBarsRevealed = true;
        steps.runLifeLost();
    }
    ++world.match.livesLost;
    if (e->Def != nullptr) countByType(world.ziziduByType, e->Def->ID, world.capacityFrozen);
    steps.coreLeakNoted(*e);
    // Works once per match, lifting 0 lives back to 1. It comes before the second wind and the
    // rewind, so those steps see the restored life.
    if (world.lives <= 0 && world.match.masteryPerks.EmergencyShields && !world.match.emergencyShieldUsed) {
        world.lives = 1;
        world.match.emergencyShieldUsed = true;
    }
    steps.secondWind();
    // Checked again after the second wind, which may have changed the lives; the sync follows so
    // that it sends the settled number.
    if (world.lives <= 0) steps.lastLifeRewind();
    steps.livesSync();
    // A leaked boss ends its fight and music, but without the XP and the defeat steps that a kill
    // brings.
    if (e->Def->IsBoss && world.bossActive == e) {
        world.bossActive = nullptr;
        steps.bossMusicEnds();
    }
    steps.leakSound();
    steps.coreHitHaptic();
    world.shake.Trigger(12, 0.3);
    if (!world.corePositions.empty()) {
        // The core nearest the route's end takes the hit; the earlier core wins a tie.
        const auto& route = world.paths[size_t(e->PathID)];
        // The first core stands in when the route has no points to measure from.
        geom::Vec2 at = world.corePositions.front();
        if (!route.empty()) {
            double best = dist2(world.corePositions.front(), route.back());
            // Squared distances are enough for comparing: with the route ending at (1880, 540), a
            // core at (1880, 500) scores 1600 and one at (1900, 540) scores 400, so the second is
            // hit.
            for (const geom::Vec2& c : world.corePositions)
                if (double d = dist2(c, route.back()); d < best) best = d, at = c;
        }
        constexpr data::Color coreHit{255, 50, 50, 255};
        enemyside::explode(world, at, 20, coreHit);
        if (world.enemySide.effectsShown && world.perf.qualityLevel <= 0) postWarpImpulse(world, at.X, at.Y, 200, 150);
        // The guest's field shows the same explosion and impulse.
        sendVisualEvent(world, visualEvent::warpExplosion, 20, warpExplosionExtra(200, 150), at, coreHit);
    }
    releaseEnemyToPool(world, e);
}

}  // namespace hw::gameplay
