#pragma once

// The game's 38 sound effects, each computed as PCM from a short formula;
// the tonal ones snap their pitches to the key the music analysis hears.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"

namespace hw::audio {

using SoundType = int;

inline constexpr SoundType SoundTowerFire = 0, SoundEnemyDeath = 1, SoundImpact = 2, SoundWaveStart = 3,
                           SoundWaveComplete = 4, SoundVictory = 5, SoundDefeat = 6, SoundUpgrade = 7, SoundPlace = 8,
                           SoundUltimate = 9, SoundTransmissionTick = 10, SoundUIConfirm = 11, SoundUICancel = 12,
                           SoundPulseFire = 13, SoundSplashFire = 16, SoundSniperFire = 19, SoundAriaDaCapo = 29,
                           SoundEnemyDeathHeavy = 34, SoundBossDeath = 37;
inline constexpr int soundTypeCount = 38;
inline constexpr size_t sfxVoiceBytes = 153600;
inline constexpr size_t sfxTemplateCount = 24 * 38;

// The effect's name; "unknown" outside 0 to 37.
std::string_view Name(SoundType t);
// Length of the effect's PCM in bytes; 0 outside 0 to 37.
int64_t sfxPCMByteLength(SoundType t);
// Whether the effect is pre-rendered for the key index (0 to 23).
bool sfxTemplated(SoundType t, int keyIndex);

// The effect rendered in the given key, at the start of dst when it fits,
// else into overflow. Empty for a type outside 0 to 37.
std::span<const std::byte> renderSoundPCMInto(std::span<std::byte> dst, SoundType t, int64_t root, bool minor,
                                              std::vector<std::byte>* overflow = nullptr);

struct sfxPCMTemplate {
    int64_t offset = 0, length = 0;
};

// Every templated effect in every key, in one block.
struct sfxTemplateTable {
    std::vector<sfxPCMTemplate> entries;
    std::vector<std::byte> arena;

    Result<void> prepare();
    void release();
    // The template copied to the start of dst; empty when there is none.
    std::span<const std::byte> copyPreparedSFX(std::span<std::byte> dst, SoundType t, int64_t root, bool minor) const;
};

// A uniform 64-bit value from the process-wide generator (seeded at start).
uint64_t processRandom64();

}  // namespace hw::audio
