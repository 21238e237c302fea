#pragma once

// The three seeded random streams of a versus arena (wave, combat,
// procedural): SplitMix64 generators that save and restore exactly, as
// numbers or in a 16-byte little-endian form.

#include <array>
#include <cstdint>
#include <span>

#include "internal/core/error.hpp"

namespace hw::arena {

inline constexpr ErrorCode ErrInvalidArenaRNGStateSize{"gameplay: invalid arena RNG state size"};
inline constexpr ErrorCode ErrInvalidArenaRNGStateMagic{"gameplay: invalid arena RNG state magic"};
inline constexpr ErrorCode ErrUnsupportedArenaRNGVersion{"gameplay: unsupported arena RNG version"};

inline constexpr uint64_t splitMixGamma = 0x9e3779b97f4a7c15ULL;
inline constexpr uint64_t waveStreamSalt = 0xa0761d6478bd642fULL;
inline constexpr uint64_t combatStreamSalt = 0xe7037ed1a0b428dbULL;
inline constexpr uint64_t proceduralStreamSalt = 0x8ebc6af09c88c6e3ULL;
// "HWRG" read from its most significant byte; stored little-endian.
inline constexpr uint32_t arenaRNGMagic = 0x48575247;
inline constexpr size_t arenaRNGBinarySize = 16;

// The SplitMix64 output function.
constexpr uint64_t splitMixFinalize(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

struct ArenaRNGState {
    uint16_t Version = 0;
    uint64_t State = 0;
    bool operator==(const ArenaRNGState&) const = default;
};

class ArenaRNG {
public:
    ArenaRNG() = default;
    ArenaRNG(uint16_t version, uint64_t state) : version(version), state(state) {}

    uint64_t Uint64() {
        state += splitMixGamma;
        return splitMixFinalize(state);
    }
    uint32_t Uint32() { return uint32_t(Uint64() >> 32); }
    double Float64() { return double(Uint64() >> 11) * 0x1.0p-53; }
    // Exactly uniform in 0..n-1; rejected values are consumed. n < 1 is a
    // programming fault.
    int64_t Intn(int64_t n);

    ArenaRNGState State() const { return {version, state}; }
    Result<void> Restore(ArenaRNGState saved);
    Result<std::array<uint8_t, arenaRNGBinarySize>> MarshalBinary() const;
    Result<void> UnmarshalBinary(std::span<const uint8_t> b);

    bool operator==(const ArenaRNG&) const = default;

private:
    uint16_t version = 0;
    uint64_t state = 0;
};

struct ArenaRNGStreamsState {
    uint16_t Version = 0;
    ArenaRNGState Wave, Combat, Procedural;
    bool operator==(const ArenaRNGStreamsState&) const = default;
};

struct ArenaRNGStreams {
    ArenaRNG Wave, Combat, Procedural;

    ArenaRNGStreamsState State() const;
    // All three streams change together, or none does.
    Result<void> Restore(const ArenaRNGStreamsState& saved);

    bool operator==(const ArenaRNGStreams&) const = default;
};

ArenaRNGStreams NewArenaRNGStreams(uint64_t rootSeed);

}  // namespace hw::arena
