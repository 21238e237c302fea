#pragma once

// One step of the simulation's phases on a World and its wave director, in the
// tick's order: waves, enemies, towers, hero mechanics, barrage, synergies,
// projectiles, poison clouds. The shell's own steps between phases run
// through the hooks, and a death's and a leak's through the outcome steps, so
// the order of every call stays the tick's.
namespace hw::gameplay {

struct World;
struct sceneWaveDirector;
class enemyOutcomeSteps;

class encounterStepHooks {
public:
    virtual void afterWaves() = 0;
    virtual void afterEnemies() = 0;
    virtual void afterProjectiles(double s) = 0;
    virtual void afterPoisonClouds() = 0;

protected:
    ~encounterStepHooks() = default;
};

void stepEncounter(World& w, sceneWaveDirector& waves, double s, encounterStepHooks& hooks, enemyOutcomeSteps& steps);

}  // namespace hw::gameplay
