#pragma once

// The music tracks the encounter names, in the audio manager's numbering (1 to 17).

#include <cstdint>

namespace hw::gameplay {

inline constexpr int64_t musicFirstGameTrack = 2;  // the first of the game tracks (2 to 9)
inline constexpr int64_t musicVictoryTrack = 13;
inline constexpr int64_t musicVictoryLevel15Track = 14;
inline constexpr int64_t musicVictoryLevel30Track = 15;
inline constexpr int64_t musicDefeatTrack = 16;
inline constexpr int64_t musicTrackCount = 17;

}  // namespace hw::gameplay
