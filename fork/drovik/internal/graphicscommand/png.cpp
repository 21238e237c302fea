/*
 * Bounds a PNG's dimensions before pixel memory is taken. One check tests two side lengths; the
 * other reads them from the file's first 24 bytes and hands them to the first.
 */
#include "fork/drovik/internal/graphicscommand/png.hpp"

#include <algorithm>

#include "internal/core/format.hpp"

namespace drovik::graphicscommand {

std::optional<hw::Error> checkImageSize(unsigned long long width, unsigned long long height) {
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) {
        return hw::Error(hw::Sprintf("png: image size %dx%d is outside 1 to %d per side",
                                     static_cast<long long>(width), static_cast<long long>(height), kMaxImageSide));
    }
    return std::nullopt;
}

std::optional<hw::Error> checkClaimedSize(std::span<const std::uint8_t> data) {
    // Signature, then the IHDR chunk: length, type, width, height (big-endian).
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature, length, type, width and height take 8 + 4 + 4 + 4 + 4 = 24 bytes. Data that does
    // not match gets no refusal here and is left to the decoder.
    if (data.size() < 24 || !std::equal(signature, signature + 8, data.begin())) return std::nullopt;
    if (data[12] != 'I' || data[13] != 'H' || data[14] != 'D' || data[15] != 'R') return std::nullopt;
    // Bytes 00 00 40 00 give 16384, the largest side accepted.
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned long long>(data[at]) << 24) | (unsigned(data[at + 1]) << 16) |
               (unsigned(data[at + 2]) << 8) | data[at + 3];
    };
    return checkImageSize(be32(16), be32(20));
}

}  // namespace drovik::graphicscommand
