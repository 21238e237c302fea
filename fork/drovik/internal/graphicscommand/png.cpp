#include "fork/drovik/internal/graphicscommand/png.hpp"

#include "internal/core/format.hpp"

namespace drovik::graphicscommand {

std::optional<hw::Error> checkImageSize(unsigned long long width, unsigned long long height) {
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) {
        return hw::Error(hw::Sprintf("png: image size %dx%d is outside 1 to %d per side",
                                     static_cast<long long>(width), static_cast<long long>(height), kMaxImageSide));
    }
    return std::nullopt;
}

}  // namespace drovik::graphicscommand
