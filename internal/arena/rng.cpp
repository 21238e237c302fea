/*
 * Draws bounded integers from a SplitMix64 state and moves that state in and out of saved form, as
 * numbers or as bytes. Loading checks its input before it assigns anything, so a refused save
 * leaves the generator as it was. The stream set builds on this: it derives three generators from
 * one root seed and restores each through the single-generator Restore.
 */
#include "internal/arena/rng.hpp"

#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace hw::arena {

int64_t ArenaRNG::Intn(int64_t n) {
    if (n < 1) panicf("gameplay: ArenaRNG.Intn called with non-positive argument");
    const uint64_t un = uint64_t(n);
    // In unsigned arithmetic this is 2^64 mod n. Redrawing values below it leaves a range
    // divisible by n: for n = 10 the threshold is 6, so 0 to 5 are redrawn and each remainder
    // stays equally likely.
    const uint64_t threshold = (0 - un) % un;
    for (;;) {
        uint64_t v = Uint64();
        if (v >= threshold) return int64_t(v % un);
    }
}

Result<void> ArenaRNG::Restore(ArenaRNGState saved) {
    if (saved.Version != 1) return Fail(Errorf("%w: %d", Error(ErrUnsupportedArenaRNGVersion), saved.Version));
    version = 1, state = saved.State;
    return Ok();
}

Result<std::array<uint8_t, arenaRNGBinarySize>> ArenaRNG::MarshalBinary() const {
    if (version != 1) return Fail(Errorf("%w: %d", Error(ErrUnsupportedArenaRNGVersion), version));
    std::array<uint8_t, arenaRNGBinarySize> b{};
    for (int i = 0; i < 4; ++i) b[size_t(i)] = uint8_t(arenaRNGMagic >> (8 * i));
    b[4] = uint8_t(version), b[5] = uint8_t(version >> 8);
    for (int i = 0; i < 8; ++i) b[size_t(8 + i)] = uint8_t(state >> (8 * i));
    return b;
}

Result<void> ArenaRNG::UnmarshalBinary(std::span<const uint8_t> b) {
    if (b.size() != arenaRNGBinarySize) {
        return Fail(Errorf("%w: got %d, want %d", Error(ErrInvalidArenaRNGStateSize), b.size(), arenaRNGBinarySize));
    }
    uint32_t magic = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    if (magic != arenaRNGMagic) return Fail(Error(ErrInvalidArenaRNGStateMagic));
    uint16_t v = uint16_t(b[4] | b[5] << 8);
    if (v != 1) return Fail(Errorf("%w: %d", Error(ErrUnsupportedArenaRNGVersion), v));
    // MarshalBinary leaves bytes 6 and 7 at zero, so a blob with other values there is refused
    // rather than half understood.
    if (b[6] != 0 || b[7] != 0) return Fail(Error("gameplay: arena RNG reserved state is non-zero"));
    uint64_t s = 0;
    for (int i = 7; i >= 0; --i) s = s << 8 | b[size_t(8 + i)];
    version = 1, state = s;
    return Ok();
}

ArenaRNGStreamsState ArenaRNGStreams::State() const {
    return {1, Wave.State(), Combat.State(), Procedural.State()};
}

Result<void> ArenaRNGStreams::Restore(const ArenaRNGStreamsState& saved) {
    if (saved.Version != 1) {
        return Fail(Errorf("%w: stream set %d", Error(ErrUnsupportedArenaRNGVersion), saved.Version));
    }
    // Work on a copy, because a later stream can fail after an earlier one has been restored.
    ArenaRNGStreams next = *this;
    if (auto r = next.Wave.Restore(saved.Wave); !r) return Fail(Errorf("wave RNG: %w", r.error()));
    if (auto r = next.Combat.Restore(saved.Combat); !r) return Fail(Errorf("combat RNG: %w", r.error()));
    if (auto r = next.Procedural.Restore(saved.Procedural); !r) return Fail(Errorf("procedural RNG: %w", r.error()));
    *this = next;
    return Ok();
}

ArenaRNGStreams NewArenaRNGStreams(uint64_t rootSeed) {
    // The starting state is what the first Uint64 of a generator with state rootSeed ^ salt would
    // return.
    auto stream = [&](uint64_t salt) { return ArenaRNG(1, splitMixFinalize((rootSeed ^ salt) + splitMixGamma)); };
    return {stream(waveStreamSalt), stream(combatStreamSalt), stream(proceduralStreamSalt)};
}

}  // namespace hw::arena
