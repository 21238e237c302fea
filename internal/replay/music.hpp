#pragma once

// The music as each simulation tick read it, carried by format-5 replays so
// that music-driven damage and tempo beats play back exactly. The section
// holds runs of equal ticks, from tick 1 on, each run 37 bytes:
//
//   u32 ticks (1 or more); f64 bass, mid, treble; f64 beat window; u8 beat (0 or 1)

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "internal/core/error.hpp"

namespace hw::replay {

// One tick's reading: band energies, the seconds left of the beat window,
// and whether a beat fell in the tick.
struct MusicSample {
    double Bass = 0, Mid = 0, Treble = 0, BeatWindow = 0;
    bool Beat = false;
    bool operator==(const MusicSample&) const = default;
};

struct MusicRun {
    uint32_t Ticks = 0;
    MusicSample Sample;
    bool operator==(const MusicRun&) const = default;
};

inline constexpr size_t musicRunBytes = 37;
inline constexpr size_t maxMusicBytes = 16777216;
// The runs a recording keeps room for: an hour of music that changes every
// tick; silence and steady stretches share one run.
inline constexpr int64_t sceneMusicRunCapacity = 60 * 60 * 60;

Result<std::vector<uint8_t>> encodeMusic(std::span<const MusicRun> runs);
Result<std::vector<MusicRun>> decodeMusic(std::span<const uint8_t> section);
// Ticks covered by the runs.
uint64_t musicTicks(std::span<const MusicRun> runs);

// Reads the runs by tick (1 on); ticks past the last run read silence. Asked
// in rising order it walks forward; an earlier tick starts it over.
class musicCursor {
public:
    void Bind(std::span<const MusicRun> r) { runs = r, idx = 0, first = 1; }
    MusicSample At(uint64_t tick);

private:
    std::span<const MusicRun> runs;
    size_t idx = 0;
    uint64_t first = 1;  // the first tick of runs[idx]
};

}  // namespace hw::replay
