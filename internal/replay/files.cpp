/*
 * Saves replays to disk and keeps their folder short. A save makes the folder, writes a temporary
 * file, renames it to a name built from local time and level, then prunes the oldest replays if a
 * limit is set. Errors on that path are logged and end the save early. The queue runs each job on
 * its own thread and holds the threads until they are joined.
 */
#include "internal/replay/files.hpp"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

#include "internal/core/folders.hpp"
#include "internal/core/log.hpp"

namespace hw::replay {

namespace fs = std::filesystem;

fs::path ReplayDir(const fs::path& dataDir) { return dataDir / "replays"; }

std::string ReplayFileName(std::chrono::system_clock::time_point now, int64_t level) {
    // The log header holds the local time as "YYYY/MM/DD hh:mm:ss ".
    char h[log::HeaderSize];
    log::FormatHeader(h, now);
    // The skipped indexes 4, 7, 10, 13 and 16 are the slashes, the space and the colons.
    std::string stamp{h[0], h[1], h[2], h[3], h[5], h[6], h[8], h[9], '_', h[11], h[12], h[14], h[15], h[17], h[18]};
    return Sprintf("replay_%s_level%d.hwrp", stamp, level);
}

void SaveReplayFile(const fs::path& dir, std::span<const uint8_t> bytes, int64_t level, int64_t maxReplays,
                    std::chrono::system_clock::time_point now) {
    std::error_code ec;
    createFolders(dir, ec);
    if (ec) {
        log::Printf("[REPLAY] failed to create replay dir: %v", ec.message());
        return;
    }
    const fs::path path = dir / ReplayFileName(now, level);
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.close();
        // Tested after close, because buffered bytes may fail only when flushed; a failed open
        // shows up here as well.
        if (!out) {
            fs::remove(tmp, ec);
            log::Printf("[REPLAY] write error: %v", Sprintf("write %s failed", tmp));
            return;
        }
    }
    using p = fs::perms;
    fs::permissions(tmp, p::owner_read | p::owner_write | p::group_read | p::others_read, ec);
    // Replaces a file of the same name, so two saves in the same second and level leave one
    // replay.
    fs::rename(tmp, path, ec);
    if (ec) {
        // A second error code, so that the cleanup can't overwrite the rename error logged below.
        std::error_code ignored;
        fs::remove(tmp, ignored);
        log::Printf("[REPLAY] write error: %v", ec.message());
        return;
    }
    if (maxReplays > 0) PruneReplays(dir, maxReplays);
}

void PruneReplays(const fs::path& dir, int64_t max) {
    struct file {
        fs::path path;
        std::string name;
        bool hasTime = false;
        fs::file_time_type time{};
    };
    std::vector<file> files;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return;
    for (const auto& e : it) {
        std::error_code typeErr;
        // A leftover temporary ends in ".tmp", so it is neither counted nor deleted here.
        if (e.is_directory(typeErr) || e.path().extension() != ".hwrp") continue;
        file f{e.path(), e.path().filename().string()};
        std::error_code timeErr;
        f.time = e.last_write_time(timeErr);
        f.hasTime = !timeErr;
        files.push_back(std::move(f));
    }
    if (int64_t(files.size()) <= max) return;
    // Oldest first by time; when any time cannot be read, by name throughout,
    // so that the order stays a proper one.
    const bool allTimed = std::all_of(files.begin(), files.end(), [](const file& f) { return f.hasTime; });
    std::sort(files.begin(), files.end(), [allTimed](const file& a, const file& b) {
        if (allTimed && a.time != b.time) return a.time < b.time;
        return a.name < b.name;
    });
    // Files are sorted oldest first, so 101 files with a max of 100 drop just the first.
    const size_t drop = files.size() - size_t(max);
    for (size_t i = 0; i < drop; ++i) {
        std::error_code rmErr;
        if (!fs::remove(files[i].path, rmErr) || rmErr) {
            log::Printf("[REPLAY] failed to prune %s: %v", files[i].name,
                        rmErr ? rmErr.message() : std::string("file vanished"));
        }
    }
}

void SaveQueue::Queue(std::function<void()> job) {
    if (!job) return;
    std::lock_guard lock(mu);
    jobs.emplace_back([job = std::move(job)] { job(); });
}

void SaveQueue::Wait() {
    std::vector<std::jthread> running;
    {
        // Only the swap happens under the lock; joining under it would deadlock with a job that
        // calls Queue. Jobs queued after the swap wait for the next call.
        std::lock_guard lock(mu);
        running.swap(jobs);
    }
    for (auto& t : running) t.join();
}

}  // namespace hw::replay
