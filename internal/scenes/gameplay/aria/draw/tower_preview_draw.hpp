#pragma once

// The hub's tower preview, drawn at the simulation's own coordinates (already
// inside the hub's preview box): no clipping, no scaling, no off-screen target.
// The drawer owns its batches, sized once, so a frame allocates nothing.

#include <memory>

#include "internal/render/shapes/primitives.hpp"
#include "internal/render/shapes/shape_cache.hpp"

namespace drovik {
class Image;
}

namespace hw::gameplay {
class TowerPreview;
}

namespace hw::gameplay::ariadraw {

class towerPreviewDrawer {
public:
    towerPreviewDrawer();
    // Nothing before the first tick after a set-up. Particles and damage
    // numbers are the hub's effects sink's to draw.
    void DrawDemo(drovik::Image* dst, const TowerPreview& p);

private:
    shapes::LineBatch lines;
    shapes::CircleBatch circles;
    std::unique_ptr<shapes::SpriteBatch> sprites;
};

}  // namespace hw::gameplay::ariadraw
