/*
 * Keeps linked GL programs in memory and mirrors them to one file. Initialisation fills the map
 * and switches the cache on; until then lookups miss and stores are dropped, so callers need no
 * check of their own. A store only marks the map dirty, and a later save call writes it out whole
 * once the schedule says it is due.
 */
#include "fork/drovik/internal/graphicsdriver/opengl/program_cache.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "fork/drovik/internal/graphicsdriver/graphicsdriver.hpp"
#include "internal/core/format.hpp"
#include "internal/core/log.hpp"

namespace drovik::opengl {
namespace {

std::string sysError(int e) { return std::strerror(e); }

}  // namespace

void ProgramCache::InitProgramCache(gl::Context& table, const std::string& cachePath) {
    if (!table.SupportsProgramBinary()) {
        hw::log::Printf("[opengl] program cache: GL program binary not supported");
        return;
    }
    // A context can support the calls yet offer zero formats, which leaves nothing to store a
    // program in. Returning here keeps a fresh object inactive.
    if (table.GetInteger(gl::NUM_PROGRAM_BINARY_FORMATS) == 0) {
        hw::log::Printf("[opengl] program cache: no program binary formats available");
        return;
    }
    path = cachePath;
    entries.clear();
    // Eviction comes before the open, so a file it throws out is not read back.
    graphicsdriver::EvictStaleCache(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        hw::log::Printf("[opengl] program cache: starting empty (%v)",
                        hw::Error(hw::Sprintf("open %s: %s", path, sysError(errno))));
        // A file that can't be opened still activates the cache, so a first run can collect
        // programs and create it.
        active = true;
        return;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto decoded = decodeProgramCache(bytes);
    if (!decoded) {
        // Damage costs only recompilation: the cache goes on empty, and the next successful save
        // replaces the file.
        hw::log::Printf("[opengl] program cache: corrupt file, starting empty (%v)", decoded.error());
        entries.clear();
    } else {
        entries = std::move(*decoded);
        hw::log::Printf("[opengl] program cache: loaded %d entries from %s", entries.size(), path);
    }
    active = true;
}

std::optional<programCacheEntry> ProgramCache::GetCachedBinary(const CacheKey& key) const {
    if (!active) return std::nullopt;
    auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    // Returns a copy, which stays valid if a later store replaces the entry.
    return it->second;
}

void ProgramCache::StoreProgramBinary(gl::Context& table, std::uint32_t program, const CacheKey& key) {
    if (!active) return;
    auto bin = table.GetProgramBinary(program);
    if (!bin.Ok || bin.Bytes.empty()) return;
    entries[key] = programCacheEntry{bin.Format, std::move(bin.Bytes)};
    dirty = true;
    schedule.Stored();
}

void ProgramCache::SaveProgramCacheIfNeeded() {
    if (!active || !dirty || !schedule.Due()) return;
    // After a failed write dirty stays set, so a later call can try again.
    if (!graphicsdriver::WriteCacheFile(path, encodeProgramCache(entries), "[opengl] program cache")) {
        return;
    }
    hw::log::Printf("[opengl] program cache: saved %d entries to %s", entries.size(), path);
    graphicsdriver::WriteStamp(path);
    dirty = false;
}

}  // namespace drovik::opengl
