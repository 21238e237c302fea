// The Windows build links no zlib of its own (FreeType carries one): the
// engine's encoder writes the PNG, in stored deflate blocks.
#include "fork/drovik/internal/graphicscommand/image.hpp"
#include "internal/devserver/mcp/images.hpp"

namespace hw::devmcp {

Result<std::vector<std::uint8_t>> encodePNG(std::span<const std::uint8_t> pix, int64_t w, int64_t h) {
    if (w <= 0 || h <= 0 || w > 0x7fffffff || h > 0x7fffffff || static_cast<int64_t>(pix.size()) < w * h * 4)
        return Fail(Error("png: bad image size"));
    std::vector<std::uint8_t> out;
    // Every pixel is opaque, so the encoder's premultiplied-alpha step keeps it as it is.
    if (auto r = drovik::graphicscommand::encodePNG(out, pix.data(), static_cast<int>(w), static_cast<int>(h),
                                                    static_cast<int>(w * 4));
        !r)
        return Fail(r.error());
    return out;
}

}  // namespace hw::devmcp
