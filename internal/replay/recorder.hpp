#pragma once

// Recording an encounter's actions into storage sized up front, turning them
// into replay file bytes, and reading such files back with every check.

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/core/error.hpp"
#include "internal/replay/action.hpp"
#include "internal/replay/format.hpp"
#include "internal/replay/music.hpp"

namespace hw::replay {

// The capacities the gameplay scene records an encounter with.
inline constexpr int64_t sceneActionCapacity = 32768;
inline constexpr int64_t sceneTowerIDCapacity = 32768;

// Owned by one thread (the game loop); not locked.
class Recorder final : public ActionRecording {
public:
    // True when stored; false (and overflowed from then on) when it would not
    // fit. A recorder made with a tower-id capacity of 0 has no limits.
    bool RecordAction(const ActionRecord& r);
    bool RecordSentAction(uint32_t tick, const Action& a) override;
    bool RecordSimSpeed(uint32_t tick, double speed) override;

    // Turns on the music section (the file becomes format 5) with room for
    // that many runs.
    void EnableMusic(int64_t runCapacity);
    bool MusicEnabled() const { return musicOn; }
    // The music of one tick; ticks skipped since the last read silence. False
    // when off, out of room (overflowed from then on) or not a later tick.
    bool RecordMusic(uint32_t tick, const MusicSample& m);
    int64_t MusicRunCount() const { return int64_t(music.size()); }

    int64_t ActionCount() const { return int64_t(actions.size()); }
    int64_t TowerIDCount() const { return int64_t(towerIDArena.size()); }
    int64_t ActionCapacity() const { return int64_t(actions.capacity()); }
    int64_t TowerIDCapacity() const { return int64_t(towerIDArena.capacity()); }
    bool Overflowed() const { return overflowed; }
    const replay::Header& Header() const { return header; }
    // The hero chosen after recording began but before play (a briefing's
    // choice): the file's encounter starts with it.
    void SetHeroID(std::string id) { header.HeroID = std::move(id); }

    // The file bytes for this recording with the given summary; its
    // "action_count" and "checksum" are computed here. The recorder is left
    // as it was, so it may be finalized again later.
    Result<std::vector<uint8_t>> Finalize(const Summary& summary) const;

private:
    friend std::unique_ptr<Recorder> NewRecorderWithCapacity(int64_t, int64_t, const replay::Header&);

    // A stored record's ids live in towerIDArena at [idStart, idStart+idCount).
    struct entry {
        ActionRecord rec;  // its TowerIDs stays empty
        uint32_t idStart = 0, idCount = 0;
    };
    bool store(const ActionRecord& r, std::span<const uint32_t> ids);

    replay::Header header;
    std::vector<entry> actions;
    int64_t actionLimit = 0;
    std::vector<uint32_t> towerIDArena;
    int64_t towerIDLimit = 0;
    bool overflowed = false;
    bool started = false;
    bool addMusicRun(const MusicSample& m, uint64_t ticks);
    std::vector<MusicRun> music;
    int64_t musicLimit = 0;
    uint64_t musicTickCount = 0;
    bool musicOn = false, musicOverflowed = false;
};

// A recorder with room for that many records and ids; the header is copied
// with format version 3 and the current time as its timestamp.
std::unique_ptr<Recorder> NewRecorderWithCapacity(int64_t actionCapacity, int64_t towerIDCapacity,
                                                  const replay::Header& header);

// The answers for a missing recorder.
inline bool RecordAction(Recorder* r, const ActionRecord& rec) { return r != nullptr && r->RecordAction(rec); }

// The container's sections, read and size-checked; the header decoded.
struct ReplaySections {
    replay::Header Header;
    std::vector<uint8_t> HeaderJSON, Actions, SummaryJSON, Checkpoints, Music;
};
Result<ReplaySections> ReadReplaySections(std::span<const uint8_t> data);
// The header alone, inflating no more of the file than it needs: for a list
// of files that shows and orders them by when they were recorded.
Result<replay::Header> ReadReplayHeader(std::span<const uint8_t> data);

struct ParsedReplay {
    replay::Header Header;
    std::vector<ActionRecord> Actions;
    replay::Summary Summary;
    std::vector<MusicRun> Music;  // format 5; empty otherwise
};
Result<ParsedReplay> ParseReplay(std::span<const uint8_t> data);
// Refuses a header naming a game mode, a campaign stage or a hero this build
// does not have (the content tables loaded).
Result<void> CheckHeaderNames(const Header& h);
// A daily trial's date "YYYY-MM-DD" as the calendar fields it names (year,
// month and day only); none for any other text or a day the month lacks.
std::optional<std::tm> ParseDailyDate(std::string_view text);

// A container of the given sections, gzip-compressed through the pooled
// buffer and writer. Each section names its two write errors, the length
// prefix's and the bytes', each wrapping the cause.
struct ContainerSection {
    std::span<const uint8_t> bytes;
    const char* lengthError;
    const char* error;
};
Result<std::vector<uint8_t>> writeReplayContainer(std::span<const ContainerSection> sections);

// The decompressed content of a gzip stream, refused once it would pass limit
// bytes.
Result<std::vector<uint8_t>> gunzipLimited(std::span<const uint8_t> data, size_t limit);

// Where a finished buffer goes back to.
class replayBufferPoolPutter {
public:
    virtual ~replayBufferPoolPutter() = default;
    virtual void Put(std::unique_ptr<std::vector<uint8_t>> buf) = 0;
};

// Buffers above this capacity are dropped rather than pooled.
inline constexpr size_t maxPooledBufferBytes = 1048576;

// Empties buf and hands it to the pool when it is small enough.
void returnReplayBuffer(replayBufferPoolPutter& pool, std::unique_ptr<std::vector<uint8_t>> buf);
// The process-wide pool of replay buffers, safe for concurrent use.
replayBufferPoolPutter& replayBufferPool();
std::unique_ptr<std::vector<uint8_t>> getReplayBuffer();
void putReplayBuffer(std::unique_ptr<std::vector<uint8_t>> buf);

}  // namespace hw::replay
