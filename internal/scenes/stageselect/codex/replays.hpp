#pragma once

// The REPLAYS tab's files: the recordings in the replays folder, newest
// first, and their soft-deleted copies in its ".trash" folder.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/core/error.hpp"

namespace hw::replay {
struct Header;
struct Summary;
}  // namespace hw::replay

namespace hw::stageselect {

// A recording larger than this is refused unread: the browser reads on the
// game loop, and no encounter writes anything near it.
inline constexpr uint64_t replayFileSizeCap = 16 << 20;

struct replayFileInfo {
    std::string Filename, FilePath;
    int64_t FileSize = 0;
    std::filesystem::file_time_type ModTime{};
    std::shared_ptr<const replay::Header> Header;
    std::shared_ptr<const replay::Summary> Summary;
    std::optional<Error> ParseErr;
    // The file parses, but names what this build lacks (a stage, a mode, a
    // hero): shown with this reason, not as a damaged file, and not played.
    std::optional<Error> Unplayable;
    bool parsed = false;
};
// The row's time: the file's modification time.
std::chrono::system_clock::time_point replayWriteTime(const replayFileInfo& r);

// The regular files of dir named "*.hwrp" (exactly), latest written first and
// equal times by name; nothing is read from them here. None when the folder
// cannot be read.
std::optional<std::vector<replayFileInfo>> listReplayFiles(const std::filesystem::path& dir);
// Removes the files in dir/.trash written more than 30 days before now (the
// trash keeps a file's write time); returns the number removed.
int purgeOldReplays(const std::filesystem::path& dir, int64_t nowUnix);
// Moves a recording into the trash as "<now>_<name>", keeping its bytes and
// write time; returns the new name.
Result<std::string> softDeleteReplay(const replayFileInfo& r, int64_t nowUnix);
// The bytes of a regular file of at most cap bytes. The open never waits (a
// FIFO under a replay's name is refused), and the file is checked again
// once open.
Result<std::vector<uint8_t>> readReplayFile(const std::string& path, uint64_t cap);
// Reads and parses a row once; later calls return at once.
void ensureReplayParsed(replayFileInfo& r);
// "%d:%02d" of whole minutes and seconds: 125.9 gives "2:05".
std::string formatReplayDuration(double seconds);
// The page head's count: "1 replay", "2 replays".
std::string replayCountLabel(int64_t n);
std::string_view replayModeLabel(int64_t mode);

}  // namespace hw::stageselect
