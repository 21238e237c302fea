#pragma once

// Engine images from host pictures: premultiplied RGBA and paletted images,
// or any image that reports its pixels, and PNG files.

#include <memory>
#include <span>
#include <vector>

#include "fork/drovik/image.hpp"

namespace drovik {

// A read-only host picture with 16-bit premultiplied colours.
class HostImage {
public:
    virtual ~HostImage() = default;
    virtual Rectangle Bounds() const = 0;
    virtual Color At(int x, int y) const = 0;
};

// 8-bit premultiplied RGBA rows of Stride bytes covering Rect.
class RGBAImage final : public HostImage {
public:
    std::vector<std::uint8_t> Pix;
    int Stride = 0;
    Rectangle Rect;
    Rectangle Bounds() const override { return Rect; }
    Color At(int x, int y) const override;
};

// Palette indices, one byte a pixel, rows of Stride bytes covering Rect.
class PalettedImage final : public HostImage {
public:
    std::vector<std::uint8_t> Pix;
    int Stride = 0;
    Rectangle Rect;
    std::vector<Color> Palette;
    Rectangle Bounds() const override { return Rect; }
    Color At(int x, int y) const override;
};

struct NewImageFromImageOptions {
    bool Unmanaged = false;
    bool KeepSourceBounds = false;
};

std::unique_ptr<Image> NewImageFromImageWithOptions(const HostImage& src, const NewImageFromImageOptions* options);
std::unique_ptr<Image> NewImageFromImage(const HostImage& src);
// From another engine image, copied on the device.
std::unique_ptr<Image> NewImageFromImageWithOptions(Image* src, const NewImageFromImageOptions* options);

// The premultiplied RGBA bytes of a host image, rows packed: the source's own
// array when it is packed premultiplied RGBA, else out, filled.
std::span<const std::uint8_t> imageToBytes(const HostImage& src, std::vector<std::uint8_t>& out);

// Decodes a PNG file into a premultiplied RGBA image at the origin.
hw::Result<RGBAImage> DecodePNG(std::span<const std::uint8_t> data);

}  // namespace drovik
