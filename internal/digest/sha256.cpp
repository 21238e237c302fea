/*
 * Holds the digest code shared by the platforms: hexadecimal output and the stream's move
 * assignment.
 */
#include "internal/digest/sha256.hpp"

namespace hw::digest {

std::string SHA256Hex(std::span<const uint8_t> data) {
    uint8_t d[32];
    SHA256(data, d);
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(64, '0');
    for (int i = 0; i < 32; ++i) {
        out[size_t(2 * i)] = digits[d[i] >> 4];
        out[size_t(2 * i + 1)] = digits[d[i] & 15];
    }
    return out;
}

SHA256Stream& SHA256Stream::operator=(SHA256Stream&& o) noexcept {
    // Swapping leaves the old context to o, whose destructor frees it.
    std::swap(ctx, o.ctx);
    return *this;
}

}  // namespace hw::digest
