#pragma once

// PNG files: decoding into premultiplied RGBA bytes.

#include <cstdint>
#include <span>
#include <vector>

#include "internal/core/error.hpp"

namespace drovik::graphicscommand {

struct DecodedImage {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Pixels;  // RGBA, premultiplied, rows top to bottom
};

hw::Result<DecodedImage> DecodePNG(std::span<const std::uint8_t> data);

}  // namespace drovik::graphicscommand
