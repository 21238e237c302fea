#pragma once

// The snapped background grid hook. This build has no snapped grid: it draws
// nothing and answers false, so callers draw their own grid.

#include "fork/drovik/image.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::gridbg {

inline bool DrawSnapped(drovik::Image*, shapes::RGBA, double /*spacing*/, double /*scrollOffset*/, int) {
    return false;
}

}  // namespace hw::gridbg
