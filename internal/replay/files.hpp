#pragma once

// Replay files on disk: writing one into the replays folder, trimming the
// folder to the newest ones, and the background saves that do both.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace hw::replay {

// The folder "replays" inside the per-user data folder.
std::filesystem::path ReplayDir(const std::filesystem::path& dataDir);

// "replay_%s_level%d.hwrp" with the local time as 20240917_081502.
std::string ReplayFileName(std::chrono::system_clock::time_point now, int64_t level);

// Writes the bytes into dir (made with its parents) under the file name for
// now and the level, then trims dir to maxReplays files when that is above
// 0. The bytes go to a temporary file first and are renamed into place, so
// a crash mid-write leaves no torn replay. Failures are logged, never raised.
void SaveReplayFile(const std::filesystem::path& dir, std::span<const uint8_t> bytes, int64_t level,
                    int64_t maxReplays, std::chrono::system_clock::time_point now);

// Deletes the oldest ".hwrp" files of dir beyond max: by modification time
// (equal times by name), or by name when some time cannot be read.
void PruneReplays(const std::filesystem::path& dir, int64_t max);

// Background save jobs, each on its own thread. Wait joins every job queued
// so far; the queue also joins them when it is destroyed, so no save is cut
// off at release or exit.
class SaveQueue {
public:
    SaveQueue() = default;
    SaveQueue(const SaveQueue&) = delete;
    SaveQueue& operator=(const SaveQueue&) = delete;
    ~SaveQueue() { Wait(); }

    void Queue(std::function<void()> job);
    void Wait();

private:
    std::mutex mu;
    std::vector<std::jthread> jobs;
};

}  // namespace hw::replay
