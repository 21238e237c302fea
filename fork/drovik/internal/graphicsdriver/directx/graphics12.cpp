/*
 * Lays an upload's pixel rows out in a staging buffer shaped like the union of its regions, and
 * finds the box of one region in that union so a copy can pick it out again.
 */
#include "fork/drovik/internal/graphicsdriver/directx/graphics12.hpp"

#include <algorithm>
#include <cstring>

namespace drovik::directx {

copyBox boxInUnion(const Rectangle& r, const Rectangle& u) {
    // r must lie inside u, or the unsigned results wrap: (8,6)-(10,9) in (5,5)-(20,20) gives left
    // 3, top 1, right 5, bottom 4.
    return {static_cast<std::uint32_t>(r.Min.X - u.Min.X),
            static_cast<std::uint32_t>(r.Min.Y - u.Min.Y),
            0,
            static_cast<std::uint32_t>(r.Max.X - u.Min.X),
            static_cast<std::uint32_t>(r.Max.Y - u.Min.Y),
            1};
}

void copyPixelsToStaging(std::span<const gd::PixelsArgs> args, const Rectangle& u, std::size_t rowPitch,
                         std::size_t total, std::uint8_t* staging) {
    for (const auto& a : args) {
        const std::size_t row = static_cast<std::size_t>(a.Region.Dx()) * 4;
        for (int k = 0; k < a.Region.Dy(); ++k) {
            const std::size_t to = static_cast<std::size_t>(a.Region.Min.X - u.Min.X) * 4 +
                                   rowPitch * static_cast<std::size_t>(a.Region.Min.Y + k - u.Min.Y);
            const std::size_t from = row * static_cast<std::size_t>(k);
            // Neither offset shrinks as k grows, so once one is past its end the later rows are
            // too.
            if (to >= total || from >= a.Pixels.size()) break;
            std::memcpy(staging + to, a.Pixels.data() + from, std::min({row, total - to, a.Pixels.size() - from}));
        }
    }
}

}  // namespace drovik::directx
