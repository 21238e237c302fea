#include "internal/game/layout.hpp"
#include "internal/render/shapes/waveform_shader.hpp"
#include "internal/scenes/gameplay/render/frame.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::render {

// Each cache checks its own size and contents: only what the new screen
// changed is made again, here rather than inside the next frame.
void battlefieldRenderer::refreshLayoutCaches(const World& w) {
    if (routeCache) ensureRouteCache(w);
    if (w.gameMode == ModeMaze && mazeGridCache) ensureMazeGridCache(*this, w);
    // Only a waveform drawn through its own buffer has one to size.
    reserveWaveformCapacity();
}

void battlefieldRenderer::prepareRouteCache(const World& w) {
    ensureRouteCache(w);
    if (w.gameMode == ModeMaze) ensureMazeGridCache(*this, w);
}

}  // namespace hw::gameplay::render
