#pragma once

// The battlefield renderer's batches and the render capacity an encounter's
// plan needs, prepared before play so that drawing never allocates.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "internal/render/shapes/lanes.hpp"
#include "internal/render/shapes/primitives.hpp"
#include "internal/render/shapes/shape_cache.hpp"
#include "internal/scenes/gameplay/world/capacity_plan.hpp"

namespace hw::gameplay {
struct World;
struct Enemy;
}  // namespace hw::gameplay

namespace hw::gameplay::render {

// What the engine's command queues and the draw scratch are sized to.
struct renderCapacity {
    int64_t vertices = 0, indices = 0, commands = 0, uniformWords = 0, drawScratchVertices = 0;
    friend bool operator==(const renderCapacity&, const renderCapacity&) = default;
};

renderCapacity renderCapacityForEncounter(const EncounterCapacityPlan& plan);

// The route layers the path cache must hold for this encounter.
int64_t routeLayerCount(const World& w);

inline constexpr int spriteBatchSprites = 3000;
inline constexpr int beamBatchLines = 200;
inline constexpr int synLineBatchLines = 500;
inline constexpr int routeLightBatchLines = 2048;
inline constexpr int outlineBatchLines = 7000;
inline constexpr int circleBatchCircles = 20000;
inline constexpr int gridBatchLines = 100;

// The boss draw scratch: filled by the enemy layer, emptied at its start.
struct bossDrawScratch {
    std::array<const Enemy*, 32> drawEnemies{};
    std::array<shapes::RGBA, 32> drawColors{};
    std::array<std::string, 32> drawIDStrs{};
    int64_t drawCount = 0;
    // Whether every boss on the field is among drawEnemies, so a later pass
    // over bosses alone may walk these instead of every enemy.
    bool holdsEveryBoss = true;
};

// Batches that live as long as the renderer and serve every encounter.
struct renderResources {
    std::unique_ptr<shapes::SpriteBatch> spriteBatch;
    std::unique_ptr<shapes::LineBatch> beamBatch, synLineBatch, outlineBatch, gridBatch;
    std::unique_ptr<shapes::RouteLightBatch> routeLightBatch;
    std::unique_ptr<shapes::CircleBatch> circleBatch;
    bossDrawScratch boss;

    // Creates each missing batch except the grid's (made on first grid draw).
    void ensureGameplayBatches();
    // Creates the grid batch on first use.
    shapes::LineBatch& ensureGridBatch();
    void resetBossDrawScratch();
    // Empties the beam, outline and circle batches the tower passes share.
    void resetTowerPassBatches() {
        beamBatch->Reset();
        outlineBatch->Reset();
        circleBatch->Reset();
    }
};

}  // namespace hw::gameplay::render
