#pragma once

// Where the process log goes: standard error, the crash log "crash.log" in
// the data folder and, when a target is set, a log relay over UDP or TCP.
// The remote path never blocks the thread that logs and never reports a
// failure to it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "internal/core/error.hpp"

namespace hw::logrelay {
class Discoverer;
}

namespace hw::logsink {

// A crash log larger than this is replaced at start; exactly this size stays.
inline constexpr std::int64_t MaxCrashLogSize = 1 << 20;

// An open file written by appending. Writes are serialised; closing while
// other threads still hold the file is safe (their writes then fail).
class File {
public:
    // Opens path write-only for appending, created if missing (0644).
    static Result<std::shared_ptr<File>> OpenAppend(const std::string& path);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    Result<size_t> Write(std::string_view data);
    // Forces the contents to disk.
    Result<void> Sync();
    Result<void> Close();
    // The descriptor on Linux, the HANDLE on Windows; -1 once closed.
    std::intptr_t Native() const;
    const std::string& Path() const { return path; }

private:
    File(std::string path, std::intptr_t native) : path(std::move(path)), native(native) {}
    mutable std::mutex mu;
    std::string path;
    std::intptr_t native;
};

// Starts a new log session in dir: creates the folder, replaces an
// oversized crash log, opens it, installs the fan-out writer as the logger's
// output and writes the three start lines, then closes the previous
// session. On failure nothing changes.
Result<void> Init(std::string_view dir);

// The current session's crash log; null before Init.
std::shared_ptr<File> LogFile();

// Applies a remote target: "auto" (any case) discovers relays, "" turns the
// remote copy off, otherwise [udp://|tcp://]host:port.
Result<void> SetRemoteTarget(std::string_view target);

struct RemoteTarget {
    std::string Network;  // "udp", "tcp", or "" for off and auto
    std::string Address;
};
// Validates a target without applying it.
Result<RemoteTarget> ParseRemoteTarget(std::string_view target);

// name -> value, empty when unset.
using EnvLookup = std::function<std::string(std::string_view)>;
// HALCYONWARDE_REMOTE_LOG (trimmed) when set, else the configured target (trimmed).
std::string DefaultRemoteTarget(std::string_view configured, const EnvLookup& lookup);

// Records that the program's standard error stream now writes into f (the
// crash log after redirection); null means the real standard error. Lines
// then reach that file once, not twice.
void SetProgramStderr(std::shared_ptr<File> f);

// How automatic discovery starts a discoverer; tests hand in one that stays
// on the loopback interface. Null restores the system default.
using DiscovererFactory = std::function<Result<std::unique_ptr<logrelay::Discoverer>>()>;
void SetDiscovererFactory(DiscovererFactory f);

// Local time as 2026-12-14T05:12:09+01:00 (Z when the offset is zero).
std::string FormatRFC3339(std::chrono::system_clock::time_point t);

}  // namespace hw::logsink
