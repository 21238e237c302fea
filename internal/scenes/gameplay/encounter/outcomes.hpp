#pragma once

// What a death and a leak do to the World, in the order the tick has always
// made them. The shell's own steps among them (the reports' drain, sound, the
// co-op seats, the run's relics, the challenge's count, the end screen's
// leaks, the boss's fall on screen) run through the steps, where they ran.
#include <cstdint>

#include "internal/scenes/gameplay/enemies/walk.hpp"

namespace hw::gameplay {

struct World;
struct Enemy;
struct Tower;
struct sceneWaveDirector;

class enemyOutcomeSteps {
public:
    // True when something outside the field keeps a dead enemy walking.
    virtual bool heldAtDeath(Enemy& e) = 0;

    // A death, before the World counts it.
    virtual void deathBegins(Enemy& e) = 0;
    virtual void coopDefeated(Enemy& e) = 0;
    // True when the seats take the drop in place of the working currency.
    virtual bool seatsTakeDrop(Enemy& e, int64_t drop, bool rewarded) = 0;
    // A rewarded kill was counted: the development event ring hears of it.
    virtual void killCounted(Enemy&) {}
    // The run's own rewards of a kill, before its experience is awarded.
    virtual void runKill(Enemy& e) = 0;
    // The active boss is down: after the shake, before it stops being active.
    virtual void bossFalls(Enemy& e) = 0;
    virtual void bossDefeated(Enemy& e, Tower* killer) = 0;
    virtual void deathSound(const Enemy& e) = 0;

    // A leak, before the World counts it.
    virtual void leakBegins(Enemy& e) = 0;
    // The crescendo's core boss: the mode sends it back or rewinds the fight.
    virtual void crescendoCoreReached(Enemy& e) = 0;
    virtual void coopLeaked(Enemy& e) = 0;
    // True when the run's wave shield takes the whole leak.
    virtual bool waveShieldTakes(Enemy& e) = 0;
    // True when one of the run's charges takes the life.
    virtual bool chargeTakesLife() = 0;
    virtual void challengeLifeLost() = 0;
    virtual void runLifeLost() = 0;
    virtual void coreLeakNoted(const Enemy& e) = 0;
    virtual void secondWind() = 0;
    // The last life gone: a ready Reprise gives one back and rewinds.
    virtual void lastLifeRewind() {}
    // The boss left the field (killed or through): in endless and daily
    // its music ends.
    virtual void bossMusicEnds() {}
    virtual void leakSound() = 0;
    // A network host tells its guest the lives the leak left.
    virtual void livesSync() {}
    // The core hit's pulse, on a pad that has one.
    virtual void coreHitHaptic() {}

protected:
    ~enemyOutcomeSteps() = default;
};

// A dead enemy's rewards, tallies, effects and offspring; it goes back to the pool
// (a surviving twin's record is the twin fight's).
void defeatEnemy(World& world, const sceneWaveDirector& director, Enemy* e, enemyOutcomeSteps& steps);
// An enemy at the core: the life, the tallies, the hit; it goes back to the pool
// (the crescendo's core boss stays).
void leakEnemy(World& world, Enemy* e, enemyOutcomeSteps& steps);

// The enemy walk's outcomes on a World.
class worldEnemyOutcomes final : public enemyOutcomes {
public:
    worldEnemyOutcomes(World& w, const sceneWaveDirector& d, enemyOutcomeSteps& steps) : w(w), d(d), steps(steps) {}
    bool heldAtDeath(Enemy& e) override { return steps.heldAtDeath(e); }
    void defeated(Enemy* e) override { defeatEnemy(w, d, e, steps); }
    void reachedCore(Enemy* e) override { leakEnemy(w, e, steps); }

private:
    World& w;
    const sceneWaveDirector& d;
    enemyOutcomeSteps& steps;
};

}  // namespace hw::gameplay
