/*
 * Turns raw bytes from cryptoRandom into session credentials: join codes through an unbiased range
 * draw, and resume tickets as hexadecimal text. A failed read is passed up as an error, so no
 * credential comes from an unfilled buffer.
 */
#include "internal/multiplayer/random.hpp"

#include "internal/core/format.hpp"

namespace hw::multiplayer {

// n must not be 0, as the limit divides by it. For n = 1000000 the limit is 4294000000, so the top
// 967296 of the 2^32 values are drawn again.
Result<uint32_t> cryptoUniform(uint32_t n) {
    // Values at or above the largest multiple of n would favour the low ones.
    const uint64_t limit = (uint64_t(1) << 32) / n * n;
    // The limit is above half the 32-bit range, so 64 straight rejections are all but impossible
    // with a working source.
    for (int attempt = 0; attempt < 64; ++attempt) {
        uint8_t b[4];
        if (auto r = cryptoRandom(b); !r) return Fail(std::move(r.error()));
        const uint32_t v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        if (v < limit) return v % n;
    }
    return Fail(Error("random source gives no usable value"));
}

std::string formatJoinCode(uint32_t v) { return Sprintf("%06d", v % 1000000); }

Result<std::string> generateJoinCode() {
    auto v = cryptoUniform(1000000);
    if (!v) return Fail(Errorf("multiplayer: generate join code: %w", v.error()));
    return formatJoinCode(*v);
}

Result<std::string> generateResumeTicket() {
    uint8_t b[32];
    if (auto r = cryptoRandom(b); !r) return Fail(Errorf("multiplayer: generate resume ticket: %w", r.error()));
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    for (uint8_t c : b) out += hex[c >> 4], out += hex[c & 15];
    return out;
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace hw::multiplayer
