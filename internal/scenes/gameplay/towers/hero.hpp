#pragma once

// The hero towers' own mechanics beside their firing: level from experience,
// the adagio's frost, the staccato's suppression field, the crescendo's
// rhythm pulse, the cacophony's chaos pulse and the overture's orbitals.

#include <cstdint>
#include <string_view>
#include <utility>

#include "internal/data/ids.hpp"

namespace hw::gameplay {

struct World;
struct Tower;
struct Enemy;
struct OrbitalProjectile;

// The profile's hero experience. An optional ability of the save manager:
// without it a hero levels from what it earns in the encounter alone and
// nothing is written at the end.
class heroXPStore {
public:
    virtual ~heroXPStore() = default;
    virtual int64_t GetHeroXP(std::string_view hero) = 0;
    virtual void AddHeroXP(std::string_view hero, int64_t xp) = 0;
};

// 1 for no experience, else the whole part of sqrt(xp / 100), within 1..20.
int64_t heroLevelFromXP(int64_t xp);

// Adds a frost stack; true when the hit froze the enemy.
bool heroAdagioOnHit(Tower* hero, Enemy* e);
void heroAdagioOnDeath(World& s, Tower* hero, Enemy* dying);
void updateHeroStaccato(World& s, Tower* hero, double dt);
void updateHeroCrescendo(World& s, Tower* hero, double dt);
// A roguelike run's parallel and mirror shots at each crescendo pulse.
void spawnCrescendoRelicProjectiles(World& s, Tower* hero);
void updateHeroCacophony(World& s, Tower* hero, double dt);
void updateHeroOverture(World& s, Tower* hero, double dt);

// One orbital hit; true when the orbital chains on.
bool applyOrbitalHit(World& s, Tower* hero, OrbitalProjectile* o, Enemy* e);
// A roguelike launch's relic companions: the quicksilver array adds one at
// 60 % damage, a mirror shot (a chance per launch) one at half damage and
// up to 15 degrees off.
struct overtureCompanionPlan {
    int64_t count = 0;
    bool mirror = false;
    double angleOffset = 0;
};
overtureCompanionPlan overtureOrbitalCompanionPlan(World& s);
void spawnOvertureOrbitalCompanions(World& s, Tower* hero, const OrbitalProjectile* launched, Enemy* target,
                                    const overtureCompanionPlan& plan);
bool ensureOvertureOrbitalBuffer(World& s, Tower* hero);
bool admitOrbitalGroup(World& s, Tower* hero, int64_t orbitals);
// Gives a departing tower's orbitals and buffer back to the pools.
void returnOvertureOrbitalBuffer(World& s, Tower* t);
// Gives every overture hero on the field an orbit list with room for n
// orbitals before play, keeping what it holds.
void prepareOvertureOrbitalCapacity(World& s, int64_t n);
// The co-op relay: the overture's oldest orbiting orbital (a new one when
// none orbits) launched at the nearest enemy in reach; false when none is
// in reach or no orbital may be admitted.
bool launchCoopOvertureOrbitRelay(World& s, Tower* hero);
// The adagio hits its oldest frosted enemy again, renewing the frost; false
// when no living enemy holds a stack of this hero.
bool refreshOldestCoopAdagioFrost(World& s, Tower* hero);
// Momentum for kills by other towers near an overture hero.
void overtureOnNearbyKill(World& s, Tower* credited, const Enemy* dead);
// The hero hooks of a dead enemy, after its kill was credited.
void heroOnEnemyDeath(World& s, Tower* credited, Enemy* dead);

// Writes the encounter's hero experience to the profile, once, at the end.
void awardHeroXP(World& s, bool victory);

// What the staccato hero's shot gains from the enemies its field holds:
// damage up to double (a doubled shot always crits, at x1), and pierce
// from level 15 with five or more held. Neutral for every other tower.
struct staccatoShotBonus {
    double damageMult = 1;
    bool capped = false;
    int64_t extraPierce = 0;
};
staccatoShotBonus staccatoShotBonusOf(const Tower* t);

// The staccato field's slow and whether a crescendo pulse is a forte.
double staccatoSlow(int64_t level, double skillSlowMult, double modeSlowMult);
bool crescendoForte(int64_t level, int64_t pulse);

data::Color chaosEffectColor(int64_t type);
std::pair<double, double> staccatoBarrelTipOffset(double angle);

}  // namespace hw::gameplay
