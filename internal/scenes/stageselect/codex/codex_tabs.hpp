#pragma once

// What the ARIA TRANSMISSIONS and MUSIC tabs keep in the hub, and what the
// MUSIC tab asks of the audio and save managers beyond the hub's own
// interfaces: optional views, found by type check.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hw::data {
struct Transmission;
}

namespace hw::stageselect {

// One row of the audio manager's track table.
struct musicTrackRow {
    int64_t ID = 0;  // the track number, 1 to 17
    std::string_view Name, Artist, Usage;
};

// Optional on the hub's AudioManager: the jukebox controls. Durations are
// nanoseconds; the current track is 0 when none plays.
class musicPlayer {
public:
    virtual ~musicPlayer() = default;
    // The built-in tracks in table order; the texts live as long as the player.
    virtual std::span<const musicTrackRow> MusicTracks() = 0;
    virtual int64_t GetCurrentTrack() = 0;
    virtual int64_t MusicPositionNanos() = 0;
    virtual int64_t MusicDurationNanos() = 0;
    virtual void PlaySpecificTrack(int64_t track) = 0;
    virtual void PauseMusic() = 0;
    virtual void ResumeMusic() = 0;
    virtual void SeekMusicTo(int64_t nanos) = 0;
};

// Optional on the hub's SaveManager.
class musicHeardReader {
public:
    virtual ~musicHeardReader() = default;
    virtual bool IsMusicHeard(int64_t track) = 0;
};

// "2:05" of whole minutes and seconds; the seconds are cut, negatives read 0.
std::string formatDuration(int64_t nanos);

}  // namespace hw::stageselect
