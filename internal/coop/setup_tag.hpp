#pragma once

// A setup kept on an enemy (at most four at a time): which seat prepared it,
// with what, when and how strongly. The simulation's enemies carry these.

#include <cstdint>

namespace hw::coop {

struct CoopSetupTag {
    uint8_t Kind = 0;
    uint8_t SourceSeat = 0;
    uint32_t SourceTowerID = 0;
    uint64_t AppliedTick = 0;
    uint64_t ExpiresTick = 0;
    float Potency = 0;
};

}  // namespace hw::coop
