#pragma once

// The encounter's sounds go through one gate: the audio manager's priority
// player admits them, or, without one, at most eight start per tick. The
// boss, defeat and victory music is readied when the encounter is entered.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "internal/core/error.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/world/kinds.hpp"
#include "internal/scenes/gameplay/world/sounds.hpp"

namespace hw::gameplay {

// The optional preparation view of the audio player.
class gameplayMusicPreparer {
public:
    virtual ~gameplayMusicPreparer() = default;
    virtual Result<void> PrepareGameplayMusic(std::span<const int64_t> tracks) = 0;
};

// The optional music transport of the audio player: a networked guest
// follows the host's track and position through it. Positions are nanoseconds.
class musicTransport {
public:
    virtual ~musicTransport() = default;
    virtual int64_t GetCurrentTrack() = 0;
    virtual int64_t GetMusicPosition() = 0;
    virtual void PlayGameTrack(int64_t track) = 0;
    virtual void SeekMusicTo(int64_t nanos) = 0;
};

inline constexpr int64_t soundsPerTick = 8;

// Plays the sound when admitted; soundsThisFrame counts the sounds started this tick.
void playSound(AudioPlayer* audio, prioritySoundPlayer* priority, int64_t& soundsThisFrame, int64_t sound);

struct musicExtras {
    std::array<int64_t, 4> tracks{};
    int count = 0;
    std::span<const int64_t> view() const { return {tracks.data(), size_t(count)}; }
};
musicExtras encounterMusicExtras(int64_t level, bool versus);
// Hands the extras to the player's preparation when it offers one.
Result<void> prepareEncounterAudio(AudioPlayer* audio, int64_t level, bool versus);

}  // namespace hw::gameplay
