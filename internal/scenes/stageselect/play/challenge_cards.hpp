#pragma once

// The challenge cards a level's card may list under it, and the selected
// challenge's preview beside the list.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace hw::stageselect {

struct challengeCardInfo {
    std::string ID;
    std::string Name;
    std::string Desc;
    bool Completed = false;  // shows "OK"
    bool Unlocked = false;   // the card can be selected
};

// By level ID: the cards listed directly under that level's card, in list order.
using challengeCardMap = std::unordered_map<int64_t, std::vector<challengeCardInfo>>;

}  // namespace hw::stageselect
