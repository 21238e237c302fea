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

// Encoding: 'M' count(u32), then per entry: 'K' 16 bytes, 'R' field count
// (u32), each field as name (u32 length + bytes) and a typed value ('U' u32,
// or 'B' u32 length + bytes). Little-endian throughout.
constexpr std::string_view fieldFormat = "BinaryFormat";
constexpr std::string_view fieldBinary = "Binary";

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putName(std::vector<std::uint8_t>& out, std::string_view s) {
    putU32(out, static_cast<std::uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

class reader {
public:
    explicit reader(const std::vector<std::uint8_t>& b) : b(b) {}
    bool tag(char t) { return pos < b.size() && b[pos++] == static_cast<std::uint8_t>(t); }
    bool u32(std::uint32_t& v) {
        if (b.size() - pos < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[pos + i]) << (8 * i);
        pos += 4;
        return true;
    }
    bool bytes(size_t n, std::vector<std::uint8_t>& out) {
        if (b.size() - pos < n) return false;
        out.assign(b.begin() + static_cast<std::ptrdiff_t>(pos), b.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
        return true;
    }
    bool name(std::string& out) {
        std::uint32_t n = 0;
        std::vector<std::uint8_t> v;
        if (!u32(n) || !bytes(n, v)) return false;
        out.assign(v.begin(), v.end());
        return true;
    }
    bool atEnd() const { return pos == b.size(); }
    size_t offset() const { return pos; }

private:
    const std::vector<std::uint8_t>& b;
    size_t pos = 0;
};

hw::Error corrupt(const reader& r, std::string_view what) {
    return hw::Errorf("decode program cache: %s at offset %d", what, static_cast<long long>(r.offset()));
}

std::string sysError(int e) { return std::strerror(e); }

}  // namespace

std::vector<std::uint8_t> encodeProgramCache(const ProgramCacheEntries& entries) {
    std::vector<std::uint8_t> out;
    out.push_back('M');
    putU32(out, static_cast<std::uint32_t>(entries.size()));
    for (const auto& [key, e] : entries) {
        out.push_back('K');
        out.insert(out.end(), key.begin(), key.end());
        out.push_back('R');
        putU32(out, 2);
        putName(out, fieldFormat);
        out.push_back('U');
        putU32(out, e.BinaryFormat);
        putName(out, fieldBinary);
        out.push_back('B');
        putU32(out, static_cast<std::uint32_t>(e.Binary.size()));
        out.insert(out.end(), e.Binary.begin(), e.Binary.end());
    }
    return out;
}

hw::Result<ProgramCacheEntries> decodeProgramCache(const std::vector<std::uint8_t>& bytes) {
    reader r(bytes);
    ProgramCacheEntries entries;
    std::uint32_t count = 0;
    if (!r.tag('M') || !r.u32(count)) return hw::Fail(corrupt(r, "not a map"));
    for (std::uint32_t i = 0; i < count; ++i) {
        std::vector<std::uint8_t> key;
        std::uint32_t fields = 0;
        if (!r.tag('K') || !r.bytes(16, key)) return hw::Fail(corrupt(r, "bad key"));
        if (!r.tag('R') || !r.u32(fields)) return hw::Fail(corrupt(r, "bad record"));
        programCacheEntry e;
        bool haveFormat = false, haveBinary = false;
        for (std::uint32_t f = 0; f < fields; ++f) {
            std::string name;
            if (!r.name(name)) return hw::Fail(corrupt(r, "bad field name"));
            if (name == fieldFormat && !haveFormat) {
                if (!r.tag('U') || !r.u32(e.BinaryFormat)) return hw::Fail(corrupt(r, "bad BinaryFormat"));
                haveFormat = true;
            } else if (name == fieldBinary && !haveBinary) {
                std::uint32_t n = 0;
                if (!r.tag('B') || !r.u32(n) || !r.bytes(n, e.Binary)) return hw::Fail(corrupt(r, "bad Binary"));
                haveBinary = true;
            } else {
                return hw::Fail(corrupt(r, "unknown field"));
            }
        }
        CacheKey k{};
        std::copy(key.begin(), key.end(), k.begin());
        entries[k] = std::move(e);
    }
    if (!r.atEnd()) return hw::Fail(corrupt(r, "trailing data"));
    return entries;
}

void ProgramCache::InitProgramCache(gl::Context& table, const std::string& cachePath) {
    if (!table.SupportsProgramBinary()) {
        hw::log::Printf("[opengl] program cache: GL program binary not supported");
        return;
    }
    if (table.GetInteger(gl::NUM_PROGRAM_BINARY_FORMATS) == 0) {
        hw::log::Printf("[opengl] program cache: no program binary formats available");
        return;
    }
    path = cachePath;
    entries.clear();
    graphicsdriver::EvictStaleCache(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        hw::log::Printf("[opengl] program cache: starting empty (%v)",
                        hw::Error(hw::Sprintf("open %s: %s", path, sysError(errno))));
        active = true;
        return;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto decoded = decodeProgramCache(bytes);
    if (!decoded) {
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
    return it->second;
}

void ProgramCache::StoreProgramBinary(gl::Context& table, std::uint32_t program, const CacheKey& key) {
    if (!active) return;
    auto bin = table.GetProgramBinary(program);
    if (!bin.Ok || bin.Bytes.empty()) return;
    entries[key] = programCacheEntry{bin.Format, std::move(bin.Bytes)};
    dirty = true;
    endsSinceStore = 0;
}

void ProgramCache::SaveProgramCacheIfNeeded() {
    if (!active || !dirty) return;
    ++endsSinceStore;
    if (endsSinceStore < 10) return;
    std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (f == nullptr) {
        hw::log::Printf("[opengl] program cache: failed to create temp file: %v",
                        hw::Error(hw::Sprintf("open %s: %s", tmp, sysError(errno))));
        return;
    }
    std::vector<std::uint8_t> bytes = encodeProgramCache(entries);
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fflush(f) != 0) {
        int e = errno;
        std::fclose(f);
        std::remove(tmp.c_str());
        hw::log::Printf("[opengl] program cache: failed to encode: %v",
                        hw::Error(hw::Sprintf("write %s: %s", tmp, sysError(e))));
        return;
    }
    std::fclose(f);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::remove(tmp.c_str());
        hw::log::Printf("[opengl] program cache: failed to rename: %v",
                        hw::Error(hw::Sprintf("rename %s %s: %s", tmp, path, ec.message())));
        return;
    }
    hw::log::Printf("[opengl] program cache: saved %d entries to %s", entries.size(), path);
    graphicsdriver::WriteStamp(path);
    dirty = false;
}

}  // namespace drovik::opengl
