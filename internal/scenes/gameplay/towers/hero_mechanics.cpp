// The per-tick hero step and the adagio, staccato, crescendo and cacophony
// heroes. Everything runs on the loop thread inside the tick; every grid
// query writes into the World's reusable result list.

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "internal/data/towers.hpp"
#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/towers/hero_util.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/world/hit_damage.hpp"

namespace hw::gameplay {

namespace {

// The profile's hero experience slots, in the order they are banked and saved.
constexpr std::array<std::string_view, 5> heroIDs = {"hero_overture", "hero_adagio", "hero_staccato", "hero_crescendo",
                                                     "hero_cacophony"};

// Gives the index shared by heroIDs and the world's heroXPBanked array, so these case values and
// the order of heroIDs must change together. Any other tower yields -1, which the callers check
// before they use it as an index.
int heroSlot(const Tower* h) {
    switch (h->Kind) {
        case towerKind::heroOverture: return 0;
        case towerKind::heroAdagio: return 1;
        case towerKind::heroStaccato: return 2;
        case towerKind::heroCrescendo: return 3;
        case towerKind::heroCacophony: return 4;
        default: return -1;
    }
}

// The same threshold serves hits and deaths: a hit freezes at this count, and an enemy that dies
// frozen is treated as holding exactly this many stacks.
int64_t frostStacksToFreeze(const Tower* h) { return h->HeroLevel >= 20 ? 4 : 5; }
double frostFreezeTime(const Tower* h) { return h->HeroLevel >= 5 ? 3 : 2; }

int64_t heroXPBase(World& s, const Tower* h) {
    const bool* seats = s.towerSide.coopSeatProfiles;
    if (s.gameMode == ModeCoop && seats != nullptr && *seats) return h->HeroXPEarned;
    // A run's hero grows from the run's experience, not the profile's.
    if (s.gameMode == ModeRoguelike && s.towerSide.runHeroXP >= 0) return s.towerSide.runHeroXP + h->HeroXPEarned;
    if (s.towerSide.heroXP == nullptr) return 0;
    return s.towerSide.heroXP->GetHeroXP(heroID(h)) + h->HeroXPEarned;
}

void updateHeroAdagio(World& s, Tower* h) {
    (void)s;
    if (h->HeroFrostStacks == nullptr) return;
    // Lookups in this map pass the enemy pointer alone, so a dead enemy's record is dropped here
    // before it can take up a place or be taken for another enemy's.
    h->HeroFrostStacks->eraseIf([](const Enemy* e) { return e->Dead; });
}

}  // namespace

int64_t heroLevelFromXP(int64_t xp) {
    if (xp <= 0) return 1;
    // The cast truncates, so a level is reached only at its full square: 399 experience gives 1.99
    // and level 1, 400 gives level 2, and 40000 reaches the cap of 20. Below 100 the result is 0,
    // which the clamp lifts to 1.
    auto l = int64_t(pmath::Sqrt(double(xp) / 100));
    return std::clamp<int64_t>(l, 1, 20);
}

void World::updateHeroMechanics(Tower* h, double dt) {
    traceStep("updateHeroMechanics");
    if (h == nullptr || !h->IsHero) return;
    int64_t level = heroLevelFromXP(heroXPBase(*this, h));
    // A level can rise here but not fall, even if the experience base shrinks. The stats are
    // recalculated only on a rise, and before the switch, so the hero's own step in this tick
    // already runs at the new level.
    if (h->HeroLevel < level) {
        h->HeroLevel = level;
        recalculateStats(*h, worldScale);
    }
    switch (h->Kind) {
        case towerKind::heroOverture: updateHeroOverture(*this, h, dt); break;
        case towerKind::heroStaccato: updateHeroStaccato(*this, h, dt); break;
        case towerKind::heroCacophony: updateHeroCacophony(*this, h, dt); break;
        case towerKind::heroCrescendo: updateHeroCrescendo(*this, h, dt); break;
        case towerKind::heroAdagio: updateHeroAdagio(*this, h); break;
        default: break;
    }
}

bool heroAdagioOnHit(Tower* h, Enemy* e) {
    if (h == nullptr || e == nullptr || !h->IsHero || h->Kind != towerKind::heroAdagio || h->HeroFrostStacks == nullptr)
        return false;
    int* slot = h->HeroFrostStacks->slot(e);
    // With no slot to be had in the map, the hit leaves neither a stack nor a slow, and the caller
    // sees it as a hit that did not freeze.
    if (slot == nullptr) return false;
    int& stacks = *slot;
    ++stacks;
    if (h->HeroLevel >= 5) {
        // The slow grows with the stacks, so the third hit gives 0.15. It is written only when it
        // beats the slow already on the enemy, and the timer is then lifted to at least 1, so a
        // stronger or longer slow from elsewhere is kept.
        double slow = 0.05 * stacks;
        if (e->SlowAmount < slow) {
            e->SlowAmount = slow;
            e->SlowTimer = std::max(e->SlowTimer, 1.0);
        }
    }
    // Taking the larger timer keeps a longer stun intact. The count returns to zero but the record
    // stays in the map, which is why the co-op refresh has to test for at least one stack as well
    // as for a record.
    if (stacks >= frostStacksToFreeze(h)) {
        e->StunTimer = std::max(e->StunTimer, frostFreezeTime(h));
        stacks = 0;
        return true;
    }
    return false;
}

bool refreshOldestCoopAdagioFrost(World& s, Tower* h) {
    if (h == nullptr || !h->IsHero || h->Kind != towerKind::heroAdagio || h->HeroFrostStacks == nullptr) return false;
    Enemy* oldest = nullptr;
    for (Enemy* e : s.enemies) {
        if (e == nullptr || e->Dead) continue;
        const frostStackMap::entry* rec = h->HeroFrostStacks->find(e);
        if (rec == nullptr || rec->second < 1) continue;
        // Age is judged by Generation, the lowest counting as oldest, not by when the frost was
        // laid.
        if (oldest == nullptr || e->Generation < oldest->Generation) oldest = e;
    }
    if (oldest == nullptr) return false;
    // The refresh is an ordinary adagio hit: it adds a stack and may freeze the enemy. Whether it
    // froze is not passed on; true just means that a target was found.
    heroAdagioOnHit(h, oldest);
    return true;
}

void heroAdagioOnDeath(World& s, Tower* h, Enemy* dying) {
    if (h == nullptr || dying == nullptr || !h->IsHero || h->Kind != towerKind::heroAdagio ||
        h->HeroFrostStacks == nullptr)
        return;
    auto& map = *h->HeroFrostStacks;
    frostStackMap::entry* rec = map.find(dying);
    // Any stun still running counts as frozen, whichever source set it, and even an enemy without
    // a record then spreads frost.
    bool frozen = dying->StunTimer > 0;
    if (rec == nullptr && !frozen) return;
    // The count is copied before the erase, because the record belongs to the map and must not be
    // read afterwards.
    int64_t stacks = rec != nullptr ? rec->second : 0;
    if (rec != nullptr) map.erase(dying);
    const int64_t T = frostStacksToFreeze(h);
    // A freeze has reset the record to zero, so the stored count would understate a frozen enemy.
    // It is replaced by the full threshold, which also selects the strongest spread below.
    if (frozen) stacks = T;
    if (stacks < 1) return;
    // This is the share of the dying enemy's maximum health dealt to its neighbours: five stacks
    // at level 10 give 0.03 * 5 = 0.15.
    double f = (h->HeroLevel < 10 ? 0.02 : 0.03) * double(stacks);
    bool symphony = isSynergyPlusActive(s, plusSynergy::frozenSymphony);
    int64_t spread = 1;
    double freeze = 0;
    if (stacks >= T || symphony) {
        // A full set passes on enough stacks to freeze a neighbour at once. With the synergy a
        // smaller count is passed on as it is: two stacks add two to each neighbour, and only
        // those that reach the threshold freeze. Otherwise the spread stays at one.
        spread = stacks >= T ? T : stacks;
        freeze = frostFreezeTime(h);
    }
    const data::TowerDef* D = towerDef(h);
    double R = (h->HeroLevel >= 20 ? 160 : 80) * s.worldScale;
    const data::Color ring = D == nullptr || D->Color.A == 0 ? data::Color{100, 200, 255, 255} : D->Color;
    heroSplashRing(s, ring, dying->Pos, R);
    heroImpact(s, ring, dying->Pos, R, 0.35);
    if (!s.enemyGrid) return;
    s.enemyGrid->QueryRadius(s.queryResults, dying->Pos.X, dying->Pos.Y, R);
    double music = getMusicDamageMult(s, h);
    for (int idx : s.queryResults) {
        Enemy* e = heroCandidate(s, idx);
        // Every enemy of the covered cells is struck, as for the chaos pulse.
        if (e == nullptr || e == dying) continue;
        // The hero's damage caps the share, so large enemies do not cause unbounded bursts: 1000
        // maximum health at 0.15 would give 150, but a hero with 40 damage deals 120. The music
        // multiplier comes after the cap and can exceed it.
        double amount = std::min(3 * h->Damage, dying->MaxHP * f);
        if (amount > 0) {
            heroHit r = heroDealDamage(s, h, e, amount * music, 0, 0);
            if (r.dealt > 0) accumulateHitDamage(s, e, stacks >= T, false, D->Color, r.dealt);
        }
        // A full map holds no new record, but the slow still lands.
        int* st = map.slot(e);
        if (st != nullptr) *st += int(spread);
        // A weak death without the synergy slows and does not freeze, even when the added stack
        // brings a neighbour to the threshold. That neighbour freezes at its next adagio hit.
        if (stacks < T && !symphony) {
            e->SlowAmount = std::max(e->SlowAmount, 0.3);
            e->SlowTimer = std::max(e->SlowTimer, 1.5);
        } else if (st != nullptr && *st >= T) {
            e->StunTimer = std::max(e->StunTimer, freeze);
            *st = 0;
        }
    }
}

void updateHeroStaccato(World& s, Tower* h, double dt) {
    if (!s.enemyGrid) return;
    double r = h->Range * (h->HeroLevel >= 20 ? 1.25 : 1.0);
    // The old marks are cleared over a wider circle than the field, so an enemy that has just
    // stepped out loses its suppression. This must come before the second query, which marks those
    // still inside. At level 20 the field is 1.25 times the range and the clearing reaches 1.5
    // times.
    s.enemyGrid->QueryRadius(s.queryResults, h->Pos.X, h->Pos.Y, 1.2 * r);
    for (int idx : s.queryResults) {
        if (idx < 0 || size_t(idx) >= s.enemies.size()) continue;
        Enemy* e = s.enemies[size_t(idx)];
        e->Suppressed = false;
        e->SuppressionSlow = 0;
    }
    // The field deals a twentieth of the hero's damage per unit of tick time, a quarter more from
    // level 5: 80 damage gives 4, then 5, before the music multiplier. The tick length is applied
    // later, in TakeDamageContinuous.
    double dps = getMusicDamageMult(s, h) * 0.05 * h->Damage * (h->HeroLevel >= 5 ? 1.25 : 1.0);
    double slow = staccatoSlow(h->HeroLevel, h->SkillSlowMult, h->ModeSlowAmountMult);
    double vuln = h->DisruptVulnAmount;
    if (h->HeroLevel >= 10) vuln = std::max(vuln, 0.04);
    // The cap comes after the level 10 minimum of 0.04, so neither source can push the field's
    // vulnerability above a tenth.
    vuln = std::min(vuln, 0.1);
    int64_t count = 0;
    s.enemyGrid->QueryRadius(s.queryResults, h->Pos.X, h->Pos.Y, r);
    for (int idx : s.queryResults) {
        Enemy* e = heroCandidate(s, idx);
        // The grid reports whole cells, so the exact distance decides who is in the field. Without
        // this test enemies beyond its edge would be slowed and counted.
        if (e == nullptr || dist2(e->Pos, h->Pos) > r * r) continue;
        e->Suppressed = true;
        e->SuppressionSlow = slow;
        if (dps > 0) {
            // The amount starts afresh from the shared rate for each enemy, so one enemy's
            // modifiers do not carry over to the next.
            double d = dps * heroRogueModifier(s, e);
            bool crit = false;
            if (heroRogueRun(s)) std::tie(crit, d) = s.towerSide.run->FirstHitEffects(h, e, crit, d);
            damageResult res = e->TakeDamageContinuous(d, dt, h->ArmorPiercing);
            if (res.Dealt > 0) {
                e->TrackDamageSource(h, res.Dealt);
                if (heroRogueRun(s)) s.towerSide.run->PostDamageEffects(e, res.Dealt);
            }
        }
        if (vuln > 0) {
            e->VulnerabilityMult = std::max(e->VulnerabilityMult, 1 + vuln);
            // The short timer is renewed at each tick in the field and runs out soon after the
            // enemy leaves. Both maxima preserve a stronger or longer vulnerability from another
            // source.
            e->VulnerabilityTimer = std::max(e->VulnerabilityTimer, 0.2);
        }
        ++count;
    }
    // Held enemies count even when the field deals no damage. staccatoShotBonusOf reads this
    // number, so a shot's bonus reflects the hero's latest completed field step.
    h->HeroSuppressedCount = count;
}

double staccatoSlow(int64_t level, double skillSlowMult, double modeSlowMult) {
    // The level factors multiply each other: with neutral multipliers level 5 gives 0.195 and
    // level 20 gives 0.234. The final cap of 0.8 keeps large multipliers from stopping an enemy
    // outright.
    double slow = 0.15 * skillSlowMult * modeSlowMult;
    if (level >= 5) slow *= 1.3;
    if (level >= 20) slow *= 1.2;
    return std::min(slow, 0.8);
}

staccatoShotBonus staccatoShotBonusOf(const Tower* t) {
    staccatoShotBonus b;
    if (t == nullptr || t->Kind != towerKind::heroStaccato) return b;
    const int64_t n = std::max<int64_t>(t->HeroSuppressedCount, 0);
    const double k = t->HeroLevel >= 20 ? 0.2 : t->HeroLevel >= 10 ? 0.15 : 0.1;
    // Four held enemies at level 10 give 1 + 0.15 * 4 = 1.6. The cap of 2 is met with ten held
    // below level 10, seven from level 10 and five at level 20.
    b.damageMult = std::min(2.0, 1 + k * double(n));
    b.capped = b.damageMult >= 2;
    if (n >= 5) b.extraPierce = t->HeroLevel >= 20 ? 99 : t->HeroLevel >= 15 ? 1 : 0;
    return b;
}

bool crescendoForte(int64_t level, int64_t pulse) {
    // At level 20 both rhythms apply, so pulses 3, 5, 6, 9 and 10 are fortes. Between 15 and 19
    // only every fifth one is.
    return (level >= 20 && pulse % 3 == 0) || (level >= 15 && pulse % 5 == 0);
}

void updateHeroCrescendo(World& s, Tower* h, double dt) {
    const data::TowerDef* D = towerDef(h);
    if (h->HeroPulseVFX > 0) {
        double a = h->HeroPulseVFX;
        // The value runs from 1 to 0 in half a unit of tick time and doubles as the wave's clock:
        // p is the progress after this tick and q the progress before it.
        h->HeroPulseVFX = std::max(0.0, a - 2 * dt);
        double p = 1 - h->HeroPulseVFX, q = 1 - a;
        if (s.enemyGrid && h->HeroPulseWaveDmg > 0) {
            // The wave front starts at the tower's own size and reaches the full range when p is
            // 1.
            double w = D->Size + (h->Range - D->Size) * p;
            double music = getMusicDamageMult(s, h);
            s.enemyGrid->QueryRadius(s.queryResults, h->Pos.X, h->Pos.Y, w);
            for (int idx : s.queryResults) {
                Enemy* e = heroCandidate(s, idx);
                if (e == nullptr || dist2(e->Pos, h->Pos) > w * w || e->LastPulseHit == h->HeroPulseCount) continue;
                // The growing circle covers the same enemies tick after tick, so each is stamped
                // with the pulse number and skipped from then on. One pulse thus strikes an enemy
                // once, and the next pulse, with a new number, may strike it again.
                e->LastPulseHit = h->HeroPulseCount;
                // The wave credits and shows its hit before the relics' after-effects.
                heroHit r = heroDealDamage(s, h, e, music * h->HeroPulseWaveDmg, h->HeroPulseWaveSlow, 1,
                                           heroHitOrder::creditFirst);
                if (r.dealt > 0) {
                    SpawnDamageNumber(s, r.crit || h->HeroPulseWaveForte, false, D->Color, e->Pos.X, e->Pos.Y, r.dealt);
                    heroPostDamage(s, e, r.dealt);
                }
            }
        }
        // True in the single tick in which the wave passes a tenth of its way, so a pulse grants
        // its buff once. With a tick of 0.02 the progress runs 0.04, 0.08, 0.12, and the third
        // tick grants it.
        if (q < 0.1 && p >= 0.1) {
            double b = h->HeroLevel >= 20 ? 0.2 : h->HeroLevel >= 5 ? 0.15 : 0.1;
            double reach = 200 * s.worldScale;
            double dm = 1 + h->NexusAuraDmgBuff + b, rm = 1 + h->NexusAuraRateBuff + b;
            for (Tower* o : s.towers) {
                if (o == nullptr || o == h || dist2(o->Pos, h->Pos) > reach * reach) continue;
                // The larger multiplier wins, so repeated pulses do not add up. A level 5 hero
                // without aura buffs lifts a tower to at least 1.15.
                o->SynergyDamageMult = std::max(o->SynergyDamageMult, dm);
                o->SynergyFireRateMult = std::max(o->SynergyFireRateMult, rm);
                if (o->SynergyPlusCrescendoHoldBuff) {
                    // The held values are copied after the maxima, so they include any stronger
                    // multiplier the tower already had.
                    o->SynergyPlusCrescendoHeldDmg = o->SynergyDamageMult;
                    o->SynergyPlusCrescendoHeldRate = o->SynergyFireRateMult;
                }
            }
        }
    }
    double interval = h->HeroLevel >= 20 ? 1 : h->HeroLevel >= 5 ? 1.5 : 2;
    h->HeroPulseTimer += dt;
    if (h->HeroPulseTimer < interval) return;
    // Subtracting keeps the overshoot, so the rhythm does not drift: at an interval of 1.5, a
    // timer of 1.52 goes on from 0.02. At most one pulse starts per tick.
    h->HeroPulseTimer -= interval;
    ++h->HeroPulseCount;
    // This restarts the wave, which first moves in the next tick because its step stands above.
    // The wave values set below are therefore complete before anything is struck.
    h->HeroPulseVFX = 1;
    if (s.gameMode == ModeRoguelike) spawnCrescendoRelicProjectiles(s, h);
    double growth = h->HeroLevel >= 20 ? 5 : h->HeroLevel >= 10 ? 3 : 2;
    // The pulse's own damage grows with every pulse, up to 150, and the growth is added before
    // this pulse uses it.
    h->HeroPulseDmg = std::min(150.0, h->HeroPulseDmg + growth);
    bool forte = crescendoForte(h->HeroLevel, h->HeroPulseCount);
    // The ratio carries the tower's upgrades over to the pulse: damage raised from 20 to 30 turns
    // a pulse of 40 into 60, or 120 for a forte. A definition without base damage gets a neutral
    // 1.
    double scale = D->Damage > 0 ? h->Damage / D->Damage : 1;
    h->HeroPulseWaveDmg = h->HeroPulseDmg * scale * (forte ? 2 : 1);
    h->HeroPulseWaveSlow = (h->HeroLevel >= 15 ? 0.2 : 0.15) * h->SkillSlowMult * h->ModeSlowAmountMult;
    h->HeroPulseWaveForte = forte;
}

void spawnCrescendoRelicProjectiles(World& s, Tower* h) {
    if (!heroRogueRun(s)) return;
    towerRunHooks& run = *s.towerSide.run;
    const bool array = run.QuicksilverArrayEnabled();
    bool mirror = false;
    // A random number is drawn only when a mirror chance exists, and before the search for a
    // target. Moving the draw would shift the later numbers of the same sequence.
    if (const double chance = run.MirrorShot(); chance > 0) mirror = s.randFloat() < chance;
    if ((!array && !mirror) || !s.enemyGrid) return;
    s.enemyGrid->QueryRadius(s.queryResults, h->Pos.X, h->Pos.Y, h->Range);
    Enemy* target = nullptr;
    double best = h->Range * h->Range;
    for (int idx : s.queryResults) {
        Enemy* e = heroCandidate(s, idx);
        if (e == nullptr) continue;
        // The strict comparison leaves out an enemy exactly at the edge of the range and lets the
        // first one found win a tie.
        if (const double d = dist2(e->Pos, h->Pos); d < best) target = e, best = d;
    }
    if (target == nullptr) return;
    const int64_t count = (array ? 1 : 0) + (mirror ? 1 : 0);
    double offset = 0;
    if (mirror) offset = 0.2618 * (2 * s.randFloat() - 1);
    if (!admitProjectileGroup(s, count, 0)) return;
    // Once capacity is frozen the projectile list must not reallocate. The group has already been
    // admitted, so its share is handed back before the refusal is counted, or the budget would
    // stay charged for shots that do not exist.
    if (s.capacityFrozen && int64_t(s.projectiles.capacity() - s.projectiles.size()) < count) {
        s.projectileAdmissionUsed -= count;
        ++s.perf.projCapFizzlesFrame;
        return;
    }
    const data::TowerDef* D = towerDef(h);
    const double base = getMusicDamageMult(s, h) * h->ARIABoostDamage * h->Damage * h->DrainMult;
    const double dx = target->Pos.X - h->Pos.X, dy = target->Pos.Y - h->Pos.Y;
    const double dirAngle = dx == 0 && dy == 0 ? 0 : pmath::Atan2(dy, dx);
    auto shot = [&](double scale, double addedAngle) {
        Projectile* p = getProjectile(s);
        p->Pos = h->Pos;
        p->Angle = dirAngle + addedAngle;
        p->Speed = 600;
        p->Vel = {600 * pmath::Cos(p->Angle), 600 * pmath::Sin(p->Angle)};
        p->Damage = base * scale;
        // The generation is stored beside the pointer, so the reference still tells this enemy
        // from a later one in the same record.
        p->Target = {target, target->Generation};
        p->TowerDef = D, p->TowerKind = kindOf(h);
        p->SourceTower = h;
        p->GroundFirePenalty = D != nullptr && !D->CanTargetFlying && !h->SynergyCanTargetFlying;
        p->CritChance = h->CritChance + h->SynergyCritBonus;
        p->CritMultiplier = h->CritMultiplier;
        p->ArmorPiercing = h->ArmorPiercing;
        p->Homing = true;
        p->HomingSpeed = 6;
        s.projectiles.push_back(p);
        ++s.projectilesSpawnedThisFrame;
    };
    if (array) shot(0.6, 0);
    if (mirror) shot(0.5, offset);
}

void updateHeroCacophony(World& s, Tower* h, double dt) {
    if (h->HeroChaosVFX > 0) h->HeroChaosVFX = std::max(0.0, h->HeroChaosVFX - 2.5 * dt);
    double interval = h->HeroLevel >= 5 ? 1 : 1.5;
    h->HeroChaosTimer += dt;
    if (h->HeroChaosTimer < interval) return;
    // The interval is spent before the grid and the query are checked, so a pulse that finds
    // nobody is lost and not saved up.
    h->HeroChaosTimer -= interval;
    if (!s.enemyGrid) return;
    double radius = (h->HeroLevel >= 20 ? 200 : 150) * s.worldScale;
    s.enemyGrid->QueryRadius(s.queryResults, h->Pos.X, h->Pos.Y, radius);
    if (s.queryResults.empty()) return;
    if (h->Target.Live()) {
        h->LastFireAngle = pmath::Atan2(h->Target.E->Pos.Y - h->Pos.Y, h->Target.E->Pos.X - h->Pos.X);
    } else {
        for (int idx : s.queryResults) {
            if (Enemy* e = heroCandidate(s, idx)) {
                h->LastFireAngle = pmath::Atan2(e->Pos.Y - h->Pos.Y, e->Pos.X - h->Pos.X);
                break;
            }
        }
    }
    h->HeroChaosVFX = 1;
    // The negative value means that no effect has been rolled yet. The first roll replaces it, so
    // the pulse shows its first effect even when two or three are applied.
    h->HeroChaosEffectType = -1;
    int64_t effects = h->HeroLevel >= 20 ? 3 : h->HeroLevel >= 10 ? 2 : 1;
    double c = h->HeroLevel >= 10 ? 1.3 : 1;
    double burst = h->HeroLevel >= 5 ? 0.08 : 0.05;
    double music = getMusicDamageMult(s, h);
    bool chaosPlus = isSynergyPlusActive(s, plusSynergy::chaosEngine);
    int64_t hits = 0;
    for (int64_t k = 0; k < effects; ++k) {
        // Each roll is independent and may repeat. Repeats add up for damage and armour loss,
        // while slow and poison just keep their larger value: rolling the armour effect twice at
        // level 10 removes 13.
        int64_t t = s.simRNG.Intn(5);
        if (h->HeroChaosEffectType < 0) h->HeroChaosEffectType = t;
        data::Color color = chaosEffectColor(t);
        for (int idx : s.queryResults) {
            Enemy* e = heroCandidate(s, idx);
            if (e == nullptr) continue;  // every live enemy of the covered cells
            // The counter runs on across all effects of the pulse, so particles appear at every
            // second hit and trails at every fourth.
            if (s.towerSide.effectsShown && hits % 2 == 0)
                postParticleBurst(s, combatVisualSide::towers, e->Pos.X, e->Pos.Y, 3, color);
            if (s.towerSide.effectsShown && hits % 4 == 0)
                postParticleTrail(s, (h->Pos.X + e->Pos.X) / 2, (h->Pos.Y + e->Pos.Y) / 2, e->Pos.X - h->Pos.X,
                                  e->Pos.Y - h->Pos.Y, color);
            switch (t) {
                case 0: {
                    // The share of maximum health is capped at 200 before the music multiplier:
                    // 1000 health at level 10 gives 1000 * 0.08 * 1.3 = 104, while 3000 would give
                    // 312 and is cut to 200.
                    double amount = std::min(200.0, e->MaxHP * burst * c) * music;
                    heroHit r = heroDealDamage(s, h, e, amount, 0, 0);
                    if (r.dealt > 0) SpawnDamageNumber(s, r.crit, false, color, e->Pos.X, e->Pos.Y, r.dealt);
                    break;
                }
                case 1: {
                    double u = s.randFloat();
                    // The strength is rolled for each enemy, between 0.3 and 0.7, or 0.39 and 0.91
                    // from level 10. The inner minimum keeps the scaled value at or below a full
                    // stop.
                    e->SlowAmount = std::max(e->SlowAmount, std::min(1.0, (0.3 + 0.4 * u) * c));
                    e->SlowTimer = std::max(e->SlowTimer, 2 * c);
                    break;
                }
                case 2: {
                    double u = s.randFloat();
                    e->PoisonDamage = std::max(e->PoisonDamage, 15 * c);
                    e->PoisonTimer = std::max(e->PoisonTimer, (2 + 3 * u) * c);
                    e->PoisonSourceTower = h;
                    break;
                }
                // The enemy's own armour value is lowered with no timer, so later pulses go on
                // from what is left, down to zero.
                case 3: e->Armor = std::max(0.0, e->Armor - 5 * c); break;
                default: e->Shield = 0; break;
            }
            if (chaosPlus) {
                e->ChaosEffectType = t;
                e->ChaosEffectTimer = 1;
                s.enemySide.marks.noteOtherMarks();
            }
            ++hits;
        }
    }
}

data::Color chaosEffectColor(int64_t type) {
    switch (type) {
        case 1: return {100, 180, 255, 255};
        case 2: return {80, 255, 120, 255};
        case 3: return {255, 200, 80, 255};
        case 4: return {100, 220, 255, 255};
        // Type 0, the direct damage, takes this colour, as does any value outside the five
        // effects.
        default: return {255, 100, 200, 255};
    }
}

std::pair<double, double> staccatoBarrelTipOffset(double angle) {
    return {27 * pmath::Cos(angle), 27 * pmath::Sin(angle)};
}

void bankHeroXP(World& s, const Tower* t) {
    if (t == nullptr || !t->IsHero || t->HeroXPEarned <= 0) return;
    int i = heroSlot(t);
    if (i < 0) return;
    // The tower's own counter is left as it is, so a tower must be banked once, and must no longer
    // be the world's hero when awardHeroXP adds the standing hero's experience.
    s.towerSide.heroXPBanked[size_t(i)] += t->HeroXPEarned;
}

void awardHeroXP(World& s, bool victory) {
    if (s.towerSide.heroXP == nullptr || s.gameMode == ModeRoguelike || s.gameMode == ModeCoop) return;
    // A hero sold during the encounter keeps what it earned: else that XP is lost.
    std::array<int64_t, 5> xp = s.towerSide.heroXPBanked;
    // The bank is emptied as soon as it has been copied, so its contents cannot be paid out twice.
    // The standing hero's counter is not cleared, so a second call would still award that part
    // again.
    s.towerSide.heroXPBanked = {};
    if (const Tower* h = s.heroTower; h != nullptr && h->IsHero) {
        int i = heroSlot(h);
        // The victory bonus goes to the standing hero alone: 30 banked and 40 earned by a hero of
        // the same kind make 120 after a victory.
        if (i >= 0) xp[size_t(i)] += h->HeroXPEarned + (victory ? 50 : 0);
    }
    for (size_t i = 0; i < xp.size(); ++i)
        if (xp[i] > 0) s.towerSide.heroXP->AddHeroXP(heroIDs[i], xp[i]);
}

void heroOnEnemyDeath(World& s, Tower* credited, Enemy* dead) {
    // Only a kill some tower was credited with feeds the synergies and the overture.
    if (credited != nullptr) {
        onSynergyPlusKill(s, dead, credited);
        overtureOnNearbyKill(s, credited, dead);
    }
    if (s.gameMode == ModeCoop) {
        // The frost spreads for every seat's hero and also for uncredited deaths, because it
        // depends on the dying enemy's stacks and not on who killed it. Null heroes are turned
        // away inside the call.
        for (Tower* h : s.coopHeroTowers) heroAdagioOnDeath(s, h, dead);
    } else {
        heroAdagioOnDeath(s, s.heroTower, dead);
    }
}

}  // namespace hw::gameplay
