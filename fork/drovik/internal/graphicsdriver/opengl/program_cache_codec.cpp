// The bytes of the program cache file, apart from the driver: the decoder
// reads a file written by any earlier run (or damaged), so every length is
// checked against what is left.

#include <algorithm>
#include <string>
#include <string_view>

#include "fork/drovik/internal/graphicsdriver/opengl/program_cache.hpp"
#include "internal/core/format.hpp"

namespace drovik::opengl {
namespace {

// Encoding: 'M' count(u32), then per entry: 'K' 16 bytes, 'R' field count
// (u32), each field as name (u32 length + bytes) and a typed value ('U' u32,
// or 'B' u32 length + bytes). Little-endian throughout.
constexpr std::string_view fieldFormat = "BinaryFormat";
constexpr std::string_view fieldBinary = "Binary";

// Shifting makes the bytes independent of the host's byte order: 0x01020304 goes out as 04 03 02
// 01.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putName(std::vector<std::uint8_t>& out, std::string_view s) {
    putU32(out, static_cast<std::uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// A cursor over borrowed bytes, so the vector must outlive it. Each read checks what is left
// before moving, which keeps pos at or below b.size() and the subtraction b.size() - pos from
// wrapping.
class reader {
public:
    explicit reader(const std::vector<std::uint8_t>& b) : b(b) {}
    // The byte is consumed even on a mismatch, so a caller can't go on to try another tag. The
    // offset in the error is then one past the bad byte: a file starting with 'X' fails at offset
    // 1, an empty one at offset 0.
    bool tag(char t) { return pos < b.size() && b[pos++] == static_cast<std::uint8_t>(t); }
    bool u32(std::uint32_t& v) {
        if (b.size() - pos < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[pos + i]) << (8 * i);
        pos += 4;
        return true;
    }
    bool bytes(size_t n, std::vector<std::uint8_t>& out) {
        // Comparing with the remainder avoids an overflowing pos + n, and doing it before assign
        // keeps a damaged length from causing a huge allocation.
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

}  // namespace

// The map is ordered by key, so equal maps give equal bytes. An empty map takes 5 bytes, and an
// entry adds 58 plus its binary: one program of 3 bytes makes 5 + 58 + 3 = 66.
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
    // The count is not used to reserve memory; one that is too large simply fails at the first
    // entry that isn't there.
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
            // The two fields may come in either order. A repeated one fails its flag test and ends
            // up in the last branch as an unknown field, while an absent one leaves the default
            // value in the entry.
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
        // The read above yielded exactly 16 bytes, so the copy fills the key without overrunning
        // it.
        std::copy(key.begin(), key.end(), k.begin());
        // If a key occurs twice, the later record wins.
        entries[k] = std::move(e);
    }
    // Leftover bytes mean the count and the contents disagree, so the whole file is refused.
    if (!r.atEnd()) return hw::Fail(corrupt(r, "trailing data"));
    return entries;
}

}  // namespace drovik::opengl
