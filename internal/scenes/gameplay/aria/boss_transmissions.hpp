#pragma once

// A boss's transmissions wait while its entrance or its death sequence plays:
// they are parked in the overlay's held fields and shown when it ends.

#include "internal/scenes/gameplay/aria/room.hpp"

namespace hw::data {
struct EnemyDef;
}

namespace hw::gameplay {

class Scene;

// In the campaign, the boss's intro (entering) or defeat line is parked.
void parkBossIntroTransmission(ariaRoom s, const data::EnemyDef& boss);
void parkBossDefeatTransmission(ariaRoom s, const data::EnemyDef& boss);
// The entrance or the death sequence ended: the parked line is shown now.
void showParkedBossTransmission(ariaRoom s);

}  // namespace hw::gameplay
