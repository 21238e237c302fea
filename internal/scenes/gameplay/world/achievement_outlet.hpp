#pragma once

// What play tells the achievement manager the moment it happens. The World
// keeps one in its match tallies; none (tests, tools, simrun) counts nothing.

#include <cstdint>

namespace hw::gameplay {

class matchAchievements {
public:
    virtual ~matchAchievements() = default;
    // Distinct enemies a piercing shot has struck so far.
    virtual void OnPierceHit(int64_t enemiesHit) = 0;
    // Enemies one splash killed (never called with 0).
    virtual void OnSplashKills(int64_t kills) = 0;
    // Living poisoned enemies, sampled once a second.
    virtual void OnPoisonCount(int64_t poisoned) = 0;
    // A tower's experience level after it rose.
    virtual void OnTowerXPLevel(int64_t level) = 0;
    // Distinct tower types placed in the match so far.
    virtual void OnTowerTypesInMatch(int64_t types) = 0;
    // Reprises used in the match so far.
    virtual void OnRepriseUsed(int64_t used) = 0;
};

struct World;

// The poisoned-enemy sample: once a second while the match has an
// achievement outlet, the living enemies with poison on them are counted.
void samplePoisonedEnemies(World& w, double dt);

}  // namespace hw::gameplay
