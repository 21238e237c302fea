#pragma once

// What a death or a leak costs beyond the field: rewards, lives, the run's
// protections and the co-op operation's share.
#include "internal/scenes/gameplay/enemies/walk.hpp"
#include "internal/scenes/gameplay/room.hpp"

namespace hw::gameplay {

class shellEnemyOutcomes final : public enemyOutcomes {
public:
    explicit shellEnemyOutcomes(shellStepRoom s) : room(s) {}
    bool heldAtDeath(Enemy& e) override;
    void defeated(Enemy* e) override;
    void reachedCore(Enemy* e) override;

private:
    shellStepRoom room;
};

}  // namespace hw::gameplay
