#pragma once

// The enemy phase on a World: every enemy's step in order, the survivors'
// grid, auras, bombers, drones, plague and viruses. What a death or a leak
// costs beyond the field is the caller's, through the outcomes.
namespace hw::gameplay {

struct World;
struct Enemy;

class enemyOutcomes {
public:
    // True when something outside the field keeps a dead enemy walking.
    virtual bool heldAtDeath(Enemy& e) = 0;
    virtual void defeated(Enemy* e) = 0;
    virtual void reachedCore(Enemy* e) = 0;

protected:
    ~enemyOutcomes() = default;
};

void updateEnemies(World& world, double dt, enemyOutcomes& outcomes);

// The crescendo's core boss is sent back or rewinds the fight instead of leaking.
bool isCrescendoCoreBoss(const World& w, const Enemy* e);

}  // namespace hw::gameplay
