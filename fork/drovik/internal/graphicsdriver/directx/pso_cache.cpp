/*
 * Keeps compiled pipeline blobs in memory by key and moves them to and from one checksummed file.
 * InitPSOCache must come first: it evicts a stale file, decodes what is left and turns the cache
 * on, even when it starts empty. Stores then fill the map and mark it dirty, and
 * SavePSOCacheIfNeeded encodes the whole map once the schedule says so. A lookup that finds
 * nothing and a file that fails to decode both leave the caller to build its pipeline without a
 * blob.
 */
#include "fork/drovik/internal/graphicsdriver/directx/pso_cache.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"

namespace drovik::directx {
namespace {

// Layout, little-endian: magic, u32 version, u32 count, per entry u64 key,
// u32 length and the bytes, then u64 FNV-1a of everything before it.
constexpr std::string_view magic = "HWD3D12P";
constexpr std::uint32_t version = 1;
constexpr std::size_t headerSize = 8 + 4 + 4, checksumSize = 8;

template <class T>
void put(std::vector<std::uint8_t>& out, T v) {
    // The low byte goes first whatever the machine's byte order: a u32 of 258 (0x0102) becomes 2,
    // 1, 0, 0.
    for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Reverses put. It does no bounds check, so the caller must have made sure that sizeof(T) bytes
// exist from at.
template <class T>
T get(std::span<const std::uint8_t> b, std::size_t at) {
    T v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(b[at + i]) << (8 * i);
    return v;
}

hw::Error corrupt(std::string_view what) { return hw::Errorf("decode PSO cache: %s", what); }

std::string sysError(int e) { return std::strerror(e); }

}  // namespace

std::uint64_t fnv1a64(std::uint64_t h, std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        h ^= b;
        // The product wraps modulo 2^64, as the hash requires. Empty input returns h unchanged.
        h *= 0x100000001b3ull;
    }
    return h;
}

std::uint64_t psoCacheKey(std::span<const std::uint8_t> vertexShader, std::span<const std::uint8_t> pixelShader,
                          const gd::Blend& blend, bool screen) {
    // The order of these bytes is part of the keys in saved files; changing it makes stored
    // entries unreachable. Source-over blending to the screen gives 1, 1, 5, 5, 0, 0, 1.
    const std::uint8_t tail[7] = {blend.BlendFactorSourceRGB,      blend.BlendFactorSourceAlpha,
                                  blend.BlendFactorDestinationRGB, blend.BlendFactorDestinationAlpha,
                                  blend.BlendOperationRGB,         blend.BlendOperationAlpha,
                                  static_cast<std::uint8_t>(screen ? 1 : 0)};
    return fnv1a64(fnv1a64(fnv1a64(fnvOffsetBasis, vertexShader), pixelShader), tail);
}

std::vector<std::uint8_t> encodePSOCache(const psoCacheEntries& entries) {
    std::vector<std::uint64_t> keys;
    keys.reserve(entries.size());
    std::size_t size = headerSize + checksumSize;
    for (const auto& [k, v] : entries) {
        keys.push_back(k);
        // 12 is the u64 key plus the u32 length. One entry of three bytes makes a file of 24 + 12
        // + 3 = 39 bytes.
        size += 12 + v.size();
    }
    // The map's iteration order is unspecified; sorting makes equal contents encode to equal
    // bytes.
    std::sort(keys.begin(), keys.end());
    std::vector<std::uint8_t> out;
    out.reserve(size);
    // GCC 12 sees the insert into the reserved, still empty vector as a write
    // past its end (a false alarm).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
    out.insert(out.end(), magic.begin(), magic.end());
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    put(out, version);
    put(out, static_cast<std::uint32_t>(keys.size()));
    for (std::uint64_t k : keys) {
        const auto& blob = entries.at(k);
        put(out, k);
        put(out, static_cast<std::uint32_t>(blob.size()));
        out.insert(out.end(), blob.begin(), blob.end());
    }
    // The hash is computed as an argument, before put appends to out, so it covers everything but
    // itself.
    put(out, fnv1a64(fnvOffsetBasis, out));
    return out;
}

hw::Result<psoCacheEntries> decodePSOCache(std::span<const std::uint8_t> b) {
    // The size test comes first, so the fixed reads at 8 and 12, the magic comparison and the
    // subtraction for end all stay within the data.
    if (b.size() < headerSize + checksumSize || !std::equal(magic.begin(), magic.end(), b.begin())) {
        return hw::Fail(corrupt("not a pipeline-state cache file"));
    }
    // Tested before the checksum, so a file of another version is reported as such whatever its
    // last eight bytes hold.
    if (auto v = get<std::uint32_t>(b, 8); v != version) {
        return hw::Fail(corrupt(hw::Sprintf("unsupported version %d", v)));
    }
    const std::size_t end = b.size() - checksumSize;
    if (fnv1a64(fnvOffsetBasis, b.first(end)) != get<std::uint64_t>(b, end)) {
        return hw::Fail(corrupt("checksum mismatch"));
    }
    const std::uint32_t count = get<std::uint32_t>(b, 12);
    psoCacheEntries entries;
    std::size_t at = headerSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Room is checked by what remains, not by adding to at. Since at starts at 16, end is at
        // least 16 and each step is checked before it is taken, end - at cannot wrap.
        if (end - at < 12) return hw::Fail(corrupt(hw::Sprintf("entry %d is truncated", i)));
        const auto key = get<std::uint64_t>(b, at);
        const std::size_t n = get<std::uint32_t>(b, at + 8);
        at += 12;
        if (end - at < n) return hw::Fail(corrupt(hw::Sprintf("entry %d is truncated", i)));
        if (n == 0) return hw::Fail(corrupt(hw::Sprintf("entry %d is empty", i)));
        auto bytes = b.subspan(at, n);
        if (!entries.emplace(key, std::vector<std::uint8_t>(bytes.begin(), bytes.end())).second) {
            return hw::Fail(corrupt(hw::Sprintf("key 0x%x appears twice", key)));
        }
        at += n;
    }
    // The entries must end exactly where the checksum begins; a count that is too low leaves bytes
    // over and is refused.
    if (at != end) return hw::Fail(corrupt("trailing data"));
    return entries;
}

void psoCache::InitPSOCache(const std::string& cachePath) {
    path = cachePath;
    entries.clear();
    dirty = false;
    schedule = {};
    // Runs before the open, so an evicted file takes the same path as one that never existed.
    gd::EvictStaleCache(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        hw::log::Printf("[d3d12] PSO cache: starting empty (%v)",
                        hw::Error(hw::Sprintf("open %s: %s", path, sysError(errno))));
        loaded = true;
        return;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    hw::Result<psoCacheEntries> decoded =
        in.bad() ? hw::Result<psoCacheEntries>(hw::Fail(hw::Error(hw::Sprintf("read %s failed", path))))
                 : decodePSOCache(bytes);
    if (!decoded) {
        hw::log::Printf("[d3d12] PSO cache: corrupt file, starting empty (%v)", decoded.error());
    } else {
        entries = std::move(*decoded);
        hw::log::Printf("[d3d12] PSO cache: loaded %d entries from %s", entries.size(), path);
    }
    // Set after a corrupt file too: the cache is on but empty, so new stores are taken and the
    // next save replaces the file.
    loaded = true;
}

std::optional<std::span<const std::uint8_t>> psoCache::GetCachedPSOBlob(std::uint64_t key) const {
    if (!loaded) return std::nullopt;
    auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    // The span points into the map's own vector. Stores under other keys leave it valid, but
    // replacing this entry or calling InitPSOCache again ends it.
    return std::span<const std::uint8_t>(it->second);
}

void psoCache::storeBytes(std::uint64_t key, hw::Result<std::vector<std::uint8_t>> blob) {
    if (!blob) {
        hw::log::Printf("[d3d12] PSO cache: GetCachedBlob failed: %v", blob.error());
        return;
    }
    // The decoder refuses a zero-length entry, so storing one would cost the whole file at the
    // next load.
    if (blob->empty()) return;
    entries[key] = std::move(*blob);
    dirty = true;
    schedule.Stored();
}

void psoCache::SavePSOCacheIfNeeded() {
    // The schedule is asked only when there is something to save, so calls on an unchanged cache
    // do not reach it.
    if (!loaded || !dirty || !schedule.Due()) return;
    if (!gd::WriteCacheFile(path, encodePSOCache(entries), "[d3d12] PSO cache")) {
        // dirty stays set, so a later call tries again with all entries.
        return;
    }
    hw::log::Printf("[d3d12] PSO cache: saved %d entries to %s", entries.size(), path);
    // The stamp follows the file: without a matching one, the next InitPSOCache would evict what
    // was just saved.
    gd::WriteStamp(path);
    dirty = false;
}

}  // namespace drovik::directx
