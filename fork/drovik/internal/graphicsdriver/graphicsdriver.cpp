/*
 * Holds what the graphics drivers share: the hand-over of a shader compilation's result between
 * threads, and the handling of cache files on disk. A cache file is paired with a ".stamp" file
 * holding the executable's modification time as text. EvictStaleCache is meant to run before a
 * load and removes a cache whose stamp is missing or different; WriteCacheFile replaces the file
 * through a temporary one, and WriteStamp must follow it for the cache to survive the next run.
 */
#include "fork/drovik/internal/graphicsdriver/graphicsdriver.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "fork/drovik/internal/graphicsdriver/platform.hpp"
#include "internal/core/folders.hpp"
#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/core/localtime.hpp"

namespace drovik::graphicsdriver {

// To be called once: Poll reads err without the lock as soon as done is set, so err must not
// change after that.
void ShaderCompilation::Complete(hw::Result<void> e) {
    {
        std::lock_guard lock(m);
        err = std::move(e);
        // The release store comes after err is written; a Poll whose acquire load sees true
        // therefore also sees the finished err.
        done.store(true, std::memory_order_release);
    }
    cv.notify_all();
}

ShaderCompilation::PollResult ShaderCompilation::Poll() const {
    if (!done.load(std::memory_order_acquire)) return {false, hw::Ok()};
    return {true, err};
}

hw::Result<void> ShaderCompilation::Wait() const {
    std::unique_lock lock(m);
    // The predicate covers a completion that came before the wait as well as spurious wake-ups.
    cv.wait(lock, [&] { return done.load(std::memory_order_acquire); });
    return err;
}

namespace {

// Returns false only if the file cannot be opened. An empty file gives true and an empty string,
// so an empty stamp counts as present but not matching.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

void removeQuietly(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

}  // namespace

// Nanoseconds since the Unix epoch, or 0 when the path or time cannot be had; callers treat 0 as
// unknown.
std::int64_t exeModTime() {
    std::string p = exePath();
    if (p.empty()) return 0;
    std::error_code ec;
    auto t = std::filesystem::last_write_time(p, ec);
    if (ec) return 0;
    auto sys = std::chrono::file_clock::to_sys(t);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(sys.time_since_epoch()).count();
}

std::string stampText(std::int64_t unixNanos) {
    std::int64_t secs = unixNanos / 1000000000;
    std::int64_t nanos = unixNanos % 1000000000;
    // Division truncates toward zero, so times before 1970 need a borrow: -1 gives secs 0 and
    // nanos -1, which become -1 and 999999999.
    if (nanos < 0) nanos += 1000000000, secs -= 1;
    std::time_t tt = static_cast<std::time_t>(secs);
    const std::tm local = hw::LocalTime(tt);
    const long offset = hw::LocalUtcOffset(tt);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%09lld", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<long long>(nanos));
    std::string s = buf;
    if (offset == 0) {
        s += "Z";
    } else {
        char z[32];
        long a = offset < 0 ? -offset : offset;
        // The offset is in seconds: -12600 gives a = 12600, 3 hours and 210 % 60 = 30 minutes, so
        // "-03:30".
        std::snprintf(z, sizeof z, "%c%02ld:%02ld", offset < 0 ? '-' : '+', a / 3600, (a / 60) % 60);
        s += z;
    }
    return s;
}

void WriteStamp(const std::string& cachePath) {
    std::int64_t t = exeModTime();
    if (t == 0) return;
    std::string stamp = cachePath + ".stamp";
    std::ofstream f(stamp, std::ios::binary | std::ios::trunc);
    if (!f) return;
    f << stampText(t);
    f.close();
    setStampPermissions(stamp);
}

bool WriteCacheFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string_view logPrefix) {
    const std::string tmp = path + ".tmp";
    std::error_code ec;
    // The error is not looked at here: without the folder, fopen fails and its message is logged.
    hw::createFolders(std::filesystem::path(path).parent_path(), ec);
    std::FILE* f = std::fopen(tmp.c_str(), "w+b");
    if (f == nullptr) {
        hw::log::Printf("%s: failed to create temp file: %v", logPrefix,
                        hw::Error(hw::Sprintf("open %s: %s", tmp, std::strerror(errno))));
        return false;
    }
    // fwrite may only fill a buffer; the flush brings out a write error while the old cache file
    // is still untouched.
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fflush(f) != 0) {
        // Saved at once, because fclose and remove may overwrite errno.
        const int e = errno;
        std::fclose(f);
        std::remove(tmp.c_str());
        hw::log::Printf("%s: failed to encode: %v", logPrefix,
                        hw::Error(hw::Sprintf("write %s: %s", tmp, std::strerror(e))));
        return false;
    }
    // Closed before the rename, since Windows does not normally rename a file that is open.
    std::fclose(f);
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::remove(tmp.c_str());
        hw::log::Printf("%s: failed to rename: %v", logPrefix,
                        hw::Error(hw::Sprintf("rename %s %s: %s", tmp, path, ec.message())));
        return false;
    }
    return true;
}

// Returns false only when the stamp matches and the cache is kept; true means it is absent, was to
// be removed, or could not be examined.
bool EvictStaleCache(const std::string& cachePath) {
    std::string stampPath = cachePath + ".stamp";
    std::string stamp;
    if (!readFile(stampPath, stamp)) {
        std::error_code ec;
        if (!std::filesystem::exists(cachePath, ec) || ec) return true;
        hw::log::Printf("[cache] no stamp file, removing stale %s", cachePath);
        removeQuietly(cachePath);
        return true;
    }
    std::int64_t t = exeModTime();
    // Without the executable's time the cache cannot be matched to this build, so it is dropped
    // together with its stamp.
    if (t == 0) {
        removeQuietly(cachePath);
        removeQuietly(stampPath);
        return true;
    }
    if (stampText(t) == stamp) return false;
    hw::log::Printf("[cache] stale (binary recompiled), removing %s", cachePath);
    removeQuietly(cachePath);
    removeQuietly(stampPath);
    return true;
}

}  // namespace drovik::graphicsdriver
