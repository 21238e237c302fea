#pragma once

// The aura a tower sold in a roguelike run leaves, for the fight and the battlefield.

namespace hw::gameplay {

// The aura a tower sold in a roguelike run leaves behind: the fight keeps
// them and the battlefield draws them from the same records.
struct sellAura {
    double x = 0, y = 0, radius = 0, timer = 0, percent = 0;
};

}  // namespace hw::gameplay
