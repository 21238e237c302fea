#pragma once

// Haptic feedback the commands ask for. The host supplies the device where
// the platform has one; on the desktop there is none and a request does nothing.

#include <cstdint>

#include "internal/scenes/gameplay/handles/input_room.hpp"

namespace hw::gameplay {

class hapticFeedback {
public:
    virtual ~hapticFeedback() = default;
    virtual void Haptic(int64_t kind) = 0;
};

inline constexpr int64_t hapticModeCycle = 0, hapticSell = 1, hapticCoreHit = 2, hapticUltimate = 4;
// The encounter's own moments, on the same patterns.
inline constexpr int64_t hapticWaveStart = 1, hapticBossEntrance = 3, hapticBossDeath = 3, hapticDefeat = 3,
                         hapticVictory = 4, hapticReprise = 4;

void requestHaptic(inputRoomView s, int64_t kind);

}  // namespace hw::gameplay
