#pragma once

// Frames and the spectrogram as PNG images: cropping by screen fractions, an
// integer box shrink to a long-edge cap, and the spectrogram drawing.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "internal/devserver/mcp/bridge.hpp"

namespace hw::devmcp {

struct EncodedImage {
    std::vector<std::uint8_t> PNG;
    int64_t W = 0, H = 0;
};
using RGBA8 = std::array<std::uint8_t, 4>;

Result<Frame> cropRGBA(std::span<const std::uint8_t> pix, int64_t w, int64_t h, double x, double y, double rw,
                       double rh);
Result<EncodedImage> encodeFramePNG(std::span<const std::uint8_t> pix, int64_t w, int64_t h, int64_t cap);
RGBA8 specHeat(double v);
void fillRect(Frame& img, int64_t x0, int64_t y0, int64_t x1, int64_t y1, RGBA8 c);
Result<EncodedImage> renderSpectrogramPNG(std::span<const float> spectrum, std::span<const float> strips,
                                          int64_t cols);

// PNG bytes of opaque 8-bit RGBA rows at the fastest compression level.
Result<std::vector<std::uint8_t>> encodePNG(std::span<const std::uint8_t> pix, int64_t w, int64_t h);

}  // namespace hw::devmcp
