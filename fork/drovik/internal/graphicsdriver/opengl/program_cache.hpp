#pragma once

// Linked GL programs kept across runs in "gl_program_cache.bin", keyed by
// the shader source hash and thrown away when the executable changes.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fork/drovik/internal/graphicsdriver/graphicsdriver.hpp"
#include "fork/drovik/internal/graphicsdriver/opengl/gl/gl.hpp"
#include "internal/core/error.hpp"

namespace drovik::opengl {

using CacheKey = std::array<std::uint8_t, 16>;

struct programCacheEntry {
    std::uint32_t BinaryFormat = 0;
    std::vector<std::uint8_t> Binary;
    friend bool operator==(const programCacheEntry&, const programCacheEntry&) = default;
};

using ProgramCacheEntries = std::map<CacheKey, programCacheEntry>;

// The file's bytes: a self-describing map of 16-byte keys to records with
// the fields "BinaryFormat" and "Binary".
std::vector<std::uint8_t> encodeProgramCache(const ProgramCacheEntries& entries);
hw::Result<ProgramCacheEntries> decodeProgramCache(const std::vector<std::uint8_t>& bytes);

class ProgramCache {
public:
    void InitProgramCache(gl::Context& table, const std::string& path);
    std::optional<programCacheEntry> GetCachedBinary(const CacheKey& key) const;
    void StoreProgramBinary(gl::Context& table, std::uint32_t program, const CacheKey& key);
    void SaveProgramCacheIfNeeded();

    bool Active() const { return active; }
    size_t Size() const { return entries.size(); }

private:
    std::string path;
    ProgramCacheEntries entries;
    bool active = false;
    bool dirty = false;
    graphicsdriver::CacheSaveSchedule schedule;
};

}  // namespace drovik::opengl
