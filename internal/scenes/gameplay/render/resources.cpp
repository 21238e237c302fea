/*
 * Turns an encounter's planned counts into queue and scratch sizes, and creates the batches the
 * battlefield passes draw through. Each batch is created once and then kept, so the ensure methods
 * may be called again at no cost beyond the checks.
 */
#include "internal/scenes/gameplay/render/resources.hpp"

#include <algorithm>

#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay::render {

namespace {
int64_t atLeastZero(int64_t v) { return v < 1 ? 0 : v; }
// Rounds up for a non-negative a: 49 enemies in groups of 48 need 2, and none need 0.
int64_t ceilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }
}  // namespace

renderCapacity renderCapacityForEncounter(const EncounterCapacityPlan& plan) {
    const int64_t t = atLeastZero(plan.Towers), e = atLeastZero(plan.Enemies), p = atLeastZero(plan.Projectiles);
    renderCapacity c;
    c.vertices = std::max<int64_t>(32 * e + 24 * p + 32 * t + 32768, 98304);
    // Six indices for every four vertices, as a quad of two triangles takes.
    c.indices = c.vertices * 3 / 2;
    c.commands = p + e + 4 * t + 1024;
    c.uniformWords = 174 * (p + e + 4 * t) + 768 * (ceilDiv(e, 48) + ceilDiv(e, 32)) + 276480;
    c.drawScratchVertices = std::max<int64_t>(16 * e, 32768);
    return c;
}

int64_t routeLayerCount(const World& w) {
    auto layers = int64_t(w.paths.size());
    const int64_t spawn = w.enemySide.maze.numSpawnPaths;
    // A maze with 8 paths and 3 spawn paths counts 3 layers; the plan's OmegaPaths can still raise
    // that.
    if (w.gameMode == ModeMaze && spawn > 0 && spawn < layers) layers = spawn;
    return std::max(layers, w.capacityPlan.OmegaPaths);
}

void renderResources::ensureGameplayBatches() {
    if (!spriteBatch) spriteBatch = shapes::NewSpriteBatch(spriteBatchSprites);
    auto lines = [](std::unique_ptr<shapes::LineBatch>& b, int n) {
        if (!b) b = std::make_unique<shapes::LineBatch>(shapes::NewLineBatch(n));
    };
    lines(beamBatch, beamBatchLines);
    lines(synLineBatch, synLineBatchLines);
    lines(outlineBatch, outlineBatchLines);
    if (!routeLightBatch) routeLightBatch = std::make_unique<shapes::RouteLightBatch>(routeLightBatchLines);
    if (!circleBatch) circleBatch = std::make_unique<shapes::CircleBatch>(shapes::NewCircleBatch(circleBatchCircles));
    if (!kernelHeadings) kernelHeadings = std::make_unique<ziziduHeadings>();
}

shapes::LineBatch& renderResources::ensureGridBatch() {
    if (!gridBatch) gridBatch = std::make_unique<shapes::LineBatch>(shapes::NewLineBatch(gridBatchLines));
    return *gridBatch;
}

void renderResources::resetBossDrawScratch() {
    boss.drawEnemies.fill(nullptr);
    boss.drawColors.fill({});
    for (auto& s : boss.drawIDStrs) s.clear();
    boss.drawCount = 0;
    // An empty list leaves no boss out, so the flag starts true.
    boss.holdsEveryBoss = true;
}

}  // namespace hw::gameplay::render
