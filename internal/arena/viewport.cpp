/*
 * Scales the arena by the smaller of the two axis ratios, and returns Ok false for an invalid
 * rectangle or scale.
 */
#include "internal/arena/viewport.hpp"

#include <algorithm>

namespace hw::arena {

viewportResult NewArenaViewportTransform(ArenaViewportRect viewport) {
    const ArenaBounds b = canonicalArenaBounds;
    if (!b.valid() || !viewport.valid()) return {};
    const double s = std::min(viewport.W / b.Width, viewport.H / b.Height);
    if (!std::isfinite(s) || s <= 0) return {};
    ArenaViewportTransform t;
    t.Bounds = b;
    t.Viewport = viewport;
    t.Scale = s;
    // A 1600 by 1080 viewport at the origin gives scale 1 and offsets -300 and -25.
    t.OffsetX = viewport.X + (viewport.W - b.Width * s) / 2 - b.X * s;
    t.OffsetY = viewport.Y + (viewport.H - b.Height * s) / 2 - b.Y * s;
    return {t, true};
}

}  // namespace hw::arena
