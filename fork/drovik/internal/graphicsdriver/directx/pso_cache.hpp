#pragma once

// Compiled Direct3D 12 pipeline states kept across runs in
// "d3d12_pso_cache.bin": the device's cached blobs by a hash of what made
// them. The file comes from disk, so it is checked whole before any blob
// reaches the device; a file that fails the check is dropped and rebuilt.
// Every failure here is a log line: the driver works the same without it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "fork/drovik/internal/graphicsdriver/graphicsdriver.hpp"
#include "internal/core/error.hpp"

namespace drovik::directx {

namespace gd = drovik::graphicsdriver;

using psoCacheEntries = std::unordered_map<std::uint64_t, std::vector<std::uint8_t>>;

// 64-bit FNV-1a over bytes, continuing from h.
inline constexpr std::uint64_t fnvOffsetBasis = 0xcbf29ce484222325ull;
std::uint64_t fnv1a64(std::uint64_t h, std::span<const std::uint8_t> bytes);

// The key of a pipeline state: both compiled stages, the blend and whether
// the target is the swap chain decide everything else of its description.
std::uint64_t psoCacheKey(std::span<const std::uint8_t> vertexShader, std::span<const std::uint8_t> pixelShader,
                          const gd::Blend& blend, bool screen);

// The file's bytes: a magic, a version, the entries in key order and a
// checksum of all that. The decoder names what it found wrong.
std::vector<std::uint8_t> encodePSOCache(const psoCacheEntries& entries);
hw::Result<psoCacheEntries> decodePSOCache(std::span<const std::uint8_t> bytes);

class psoCache {
public:
    // Loads the file at path, after evicting it if an earlier build wrote it.
    void InitPSOCache(const std::string& path);
    // The stored blob for key; none before InitPSOCache or without an entry.
    std::optional<std::span<const std::uint8_t>> GetCachedPSOBlob(std::uint64_t key) const;
    // Takes a new pipeline state's blob: cachedBlob() is asked only when
    // the cache is on and returns the bytes or the failure of the call.
    template <class F>
    void StorePSOBlob(std::uint64_t key, F&& cachedBlob) {
        if (!loaded) return;
        storeBytes(key, cachedBlob());
    }
    // Writes the file at the tenth call after the latest store (later while
    // writes fail; see CacheSaveSchedule).
    void SavePSOCacheIfNeeded();

    bool Loaded() const { return loaded; }
    std::size_t Size() const { return entries.size(); }

private:
    void storeBytes(std::uint64_t key, hw::Result<std::vector<std::uint8_t>> blob);

    std::string path;
    psoCacheEntries entries;
    bool loaded = false;
    bool dirty = false;
    gd::CacheSaveSchedule schedule;
};

}  // namespace drovik::directx
