#pragma once

// The campaign's levels as the hub lists them and the player's choices among
// them, which the desktop campaign page and the phone stage pages share.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "internal/scenes/stageselect/play/challenge_cards.hpp"
#include "internal/scenes/stageselect/play/level_rows.hpp"

namespace hw::stageselect {

struct stageSelection {
    std::vector<LevelInfo> levels;
    std::vector<levelPresentation> presentations;     // one for each level, in order
    int selected = 0;                                 // the row the lists share; -1 when none
    std::unordered_map<int64_t, int64_t> difficulty;  // chosen, by level id
    std::string challengeID;                          // the challenge chosen beside the levels
    challengeCardMap challengeCards;                  // made empty on every entry; nothing fills it
};

}  // namespace hw::stageselect
