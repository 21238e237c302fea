#pragma once

// The versus battlefield and the transform that fits it into a screen
// rectangle, keeping its aspect ratio and centring it.

#include <cmath>

namespace hw::arena {

struct ArenaBounds {
    double X = 0, Y = 0, Width = 0, Height = 0;

    bool valid() const {
        return std::isfinite(X) && std::isfinite(Y) && std::isfinite(Width) && std::isfinite(Height) && Width > 0 &&
               Height > 0;
    }
    bool operator==(const ArenaBounds&) const = default;
};

// The canonical battlefield in reference pixels, the only accepted bounds.
inline constexpr ArenaBounds canonicalArenaBounds{300, 70, 1600, 990};

struct ArenaViewportRect {
    double X = 0, Y = 0, W = 0, H = 0;

    bool valid() const {
        return std::isfinite(X) && std::isfinite(Y) && std::isfinite(W) && std::isfinite(H) && W > 0 && H > 0;
    }
    bool operator==(const ArenaViewportRect&) const = default;
};

// An arena point (x, y) shows at (x * Scale + OffsetX, y * Scale + OffsetY).
struct ArenaViewportTransform {
    ArenaBounds Bounds;
    ArenaViewportRect Viewport;
    double Scale = 0, OffsetX = 0, OffsetY = 0;

    bool operator==(const ArenaViewportTransform&) const = default;
};

struct viewportResult {
    ArenaViewportTransform Transform;
    bool Ok = false;
};

viewportResult NewArenaViewportTransform(ArenaViewportRect viewport);

}  // namespace hw::arena
