#pragma once

// A read-only file tree over files dropped on the window: the top level
// shows the dropped items by their base names, deeper levels are the real
// folders beneath them.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"

namespace drovik::file {

// The causes of path errors, testable with Error::Is.
const hw::ErrorCode& ErrNotExist();
const hw::ErrorCode& ErrIsDirectory();
const hw::ErrorCode& ErrEOF();

// One listed item: the base name of the dropped path and its real status
// (links followed): its type, its mode bits in the top level's encoding and
// its modification time.
struct DirEntry {
    std::string Name;
    bool IsDir = false;
    std::uintmax_t Size = 0;
    std::filesystem::file_type Type = std::filesystem::file_type::none;
    std::uint32_t Mode = 0;
    std::chrono::system_clock::time_point ModTime;
};

// A listing and what stopped it: a listing of the whole folder keeps the
// entries read before a failing one.
struct DirListing {
    std::vector<DirEntry> Entries;
    std::optional<hw::Error> Err;
};

// The top level's description: fixed values, no data behind them.
class virtualFSRootFileInfo {
public:
    // The directory flag and read and execute for everyone (octal 555).
    static constexpr std::uint32_t ModeDir = 1u << 31;
    std::string Name() const { return "."; }
    std::int64_t Size() const { return 0; }
    std::uint32_t Mode() const { return ModeDir | 0555; }
    std::chrono::system_clock::time_point ModTime() const { return {}; }
    bool IsDir() const { return true; }
    const void* Sys() const { return nullptr; }
};

class virtualFSRoot {
public:
    explicit virtualFSRoot(const std::vector<std::string>& paths);
    DirListing ReadDir(int count);
    hw::Result<size_t> Read(std::span<char> buf);
    hw::Result<void> Close() { return hw::Ok(); }
    hw::Result<virtualFSRootFileInfo> Stat() const { return virtualFSRootFileInfo{}; }
    std::string StatName() const { return Stat()->Name(); }

private:
    std::mutex mu;
    std::vector<std::string> realPaths;
    size_t offset = 0;
};

// An opened name: the top level, or the real file or folder beneath it,
// open for reading.
struct OpenedFile {
    struct closer {
        void operator()(std::FILE* f) const {
            if (f != nullptr) std::fclose(f);
        }
    };
    std::unique_ptr<virtualFSRoot> Root;  // set for "."
    std::filesystem::path RealPath;
    std::unique_ptr<std::FILE, closer> Real;
};

class VirtualFS {
public:
    explicit VirtualFS(std::vector<std::string> paths) : paths(std::move(paths)) {}
    // "." gives the top level; a deeper valid name resolves to the real path.
    hw::Result<std::filesystem::path> Resolve(std::string_view name) const;
    hw::Result<std::unique_ptr<virtualFSRoot>> OpenRoot() const;
    // "." gives a new top level; a deeper name opens the real path, with the
    // system's error when that fails.
    hw::Result<OpenedFile> Open(std::string_view name) const;
    DirListing ReadDir(std::string_view name) const;
    const std::vector<std::string>& Paths() const { return paths; }

private:
    std::vector<std::string> paths;
};

bool validPath(std::string_view name);

}  // namespace drovik::file
