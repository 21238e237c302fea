/*
 * Lists recordings, parses them on demand and moves deleted ones through a trash folder. Listing
 * fills rows from file metadata alone; ensureReplayParsed() later adds the header and summary, or
 * the reason there are none. Deleting renames a file into ".trash" beside it, and
 * purgeOldReplays() removes it from there by its write time. The rows are copies of what the disk
 * held, so a list loaded before a deletion still names the old path.
 */
#include <algorithm>
#include <cmath>
#include <chrono>
#include <system_error>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/replay/recorder.hpp"
#include "internal/scenes/stageselect/codex/replays.hpp"

namespace hw::stageselect {
namespace fs = std::filesystem;

namespace {

constexpr int64_t purgeAgeSeconds = 30 * 24 * 3600;

int64_t unixSeconds(fs::file_time_type t) {
    auto sys = std::chrono::file_clock::to_sys(t);
    return std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
}

}  // namespace

std::optional<std::vector<replayFileInfo>> listReplayFiles(const fs::path& dir) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return std::nullopt;
    std::vector<replayFileInfo> rows;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // A failure midway ends the walk and keeps the rows found so far.
        if (ec) break;
        const fs::directory_entry& e = *it;
        const std::string name = e.path().filename().string();
        const size_t dot = name.rfind('.');
        // Compares from the last dot and minds case, so "a.hwrp.bak" and "a.HWRP" are left out.
        if (dot == std::string::npos || name.compare(dot, std::string::npos, ".hwrp") != 0) continue;
        // Only plain files: a FIFO or socket under a replay's name is left out.
        std::error_code fe;
        if (!e.is_regular_file(fe) || fe) continue;
        replayFileInfo r;
        r.Filename = name;
        r.FilePath = (dir / name).string();
        const auto size = e.file_size(fe);
        // A file that vanishes during the walk is skipped without failing the list.
        if (fe) continue;
        r.ModTime = e.last_write_time(fe);
        if (fe) continue;
        r.FileSize = int64_t(size);
        rows.push_back(std::move(r));
    }
    // Newest first; equal times by name, so the order is the same every load.
    std::sort(rows.begin(), rows.end(), [](const replayFileInfo& a, const replayFileInfo& b) {
        return a.ModTime != b.ModTime ? a.ModTime > b.ModTime : a.Filename < b.Filename;
    });
    return rows;
}

std::chrono::system_clock::time_point replayWriteTime(const replayFileInfo& r) {
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(r.ModTime));
}

int purgeOldReplays(const fs::path& dir, int64_t nowUnix) {
    std::error_code ec;
    fs::directory_iterator it(dir / ".trash", ec);
    if (ec) return 0;
    int removed = 0;
    const int64_t cutoff = nowUnix - purgeAgeSeconds;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::directory_entry& e = *it;
        std::error_code fe;
        // Folders in the trash are left alone, as are entries whose type cannot be read.
        if (e.is_directory(fe) || fe) continue;
        // The rename into the trash keeps the write time: a file goes by when
        // it was recorded, not by the time in its name.
        const auto t = e.last_write_time(fe);
        if (fe) continue;
        // A file exactly 30 days old stays; one second more and it goes.
        if (unixSeconds(t) >= cutoff) continue;
        if (fs::remove(e.path(), fe) && !fe) ++removed;
    }
    if (removed > 0) log::Printf("[REPLAYS] purged %d soft-deleted replays older than 30 days", int64_t(removed));
    return removed;
}

Result<std::string> softDeleteReplay(const replayFileInfo& r, int64_t nowUnix) {
    const fs::path trash = fs::path(r.FilePath).parent_path() / ".trash";
    std::error_code ec;
    fs::create_directories(trash, ec);
    // Set even if the folder already existed; a failure here stops the deletion before the
    // recording is touched.
    if (!ec) fs::permissions(trash, fs::perms(0755), ec);
    if (ec) {
        Error e = Errorf("%s", ec.message());
        log::Printf("[REPLAYS] failed to create trash dir: %v", e);
        return Fail(e);
    }
    // The time in front keeps recordings of the same name apart when they are deleted in different
    // seconds.
    std::string name = hw::Sprintf("%d_%s", nowUnix, r.Filename);
    fs::rename(r.FilePath, trash / name, ec);
    if (ec) {
        Error e = Errorf("%s", ec.message());
        log::Printf("[REPLAYS] failed to soft-delete replay: %v", e);
        return Fail(e);
    }
    log::Printf("[REPLAYS] soft-deleted %s → .trash/%s", r.Filename, name);
    return name;
}

void ensureReplayParsed(replayFileInfo& r) {
    if (r.parsed) return;
    // Set before reading, so a file that fails is not read again on later calls; its error stays
    // in the row.
    r.parsed = true;
    auto bytes = readReplayFile(r.FilePath, replayFileSizeCap);
    if (!bytes) {
        r.ParseErr = bytes.error();
        return;
    }
    auto p = replay::ParseReplay(*bytes);
    if (!p) {
        r.ParseErr = p.error();
        return;
    }
    // Must come before the header is moved out below. A replay that fails this check still gets
    // its header and summary, so the row can be shown.
    if (auto names = replay::CheckHeaderNames(p->Header); !names) r.Unplayable = names.error();
    r.Header = std::make_shared<const replay::Header>(std::move(p->Header));
    r.Summary = std::make_shared<const replay::Summary>(std::move(p->Summary));
}

std::string formatReplayDuration(double seconds) {
    const double t = std::trunc(seconds);
    // Converting a double outside the range of int64_t is undefined, so infinities, NaN and huge
    // values become 0. Minutes do not roll over into hours: 3725.4 gives "62:05".
    const int64_t s = std::isfinite(t) && std::abs(t) < 9e18 ? int64_t(t) : 0;
    return hw::Sprintf("%d:%02d", s / 60, s % 60);
}

std::string replayCountLabel(int64_t n) { return hw::Sprintf("%d replays", n); }

std::string_view replayModeLabel(int64_t mode) {
    switch (mode) {
    case 0: return "CAMPAIGN";
    case 1: return "ENDLESS";
    case 2: return "DAILY";
    case 4: return "CUSTOM";
    case 6: return "GAUNTLET";
    case 8: return "ROGUE";
    case 9: return "MAZE";
    case 10: return "MAZE ENDLESS";
    case 16: return "VERSUS";
    default: return "UNKNOWN";
    }
}

}  // namespace hw::stageselect
