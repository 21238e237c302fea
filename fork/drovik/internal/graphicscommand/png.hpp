#pragma once

// PNG files: decoding into premultiplied RGBA bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "internal/core/error.hpp"

namespace drovik::graphicscommand {

struct DecodedImage {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Pixels;  // RGBA, premultiplied, rows top to bottom
};

// The largest side a decoded image may have: the texture size every driver
// the engine runs on supports. A file claiming more is refused before any
// pixel memory is taken, so a few bytes cannot ask for gigabytes.
inline constexpr int kMaxImageSide = 16384;

hw::Result<DecodedImage> DecodePNG(std::span<const std::uint8_t> data);

// The refusal DecodePNG gives for a claimed size, or nothing when it fits.
std::optional<hw::Error> checkImageSize(unsigned long long width, unsigned long long height);

// The same refusal for the size a PNG's header claims, before any decoder
// sees the file (a platform decoder may fail in its own words first);
// nothing when the header is absent or the size fits.
std::optional<hw::Error> checkClaimedSize(std::span<const std::uint8_t> data);

}  // namespace drovik::graphicscommand
