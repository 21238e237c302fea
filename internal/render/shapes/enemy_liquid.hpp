#pragma once

// Enemy bodies filled with a captive vector storm: up to 3,000 bodies a
// frame, bucketed by shape type, each bucket drawn with the shape's cached
// filled glow texture as the hull mask.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "internal/draw/primitives.hpp"
#include "internal/shapetype/shapetype.hpp"

namespace hw::shapes {

struct enemyLiquidInstance {
    int shape = 0;
    double cx = 0, cy = 0, size = 0, rotation = 0, phase = 0;
    RGBA col;
    int next = -1;
};

struct enemyLiquidBucket {
    std::vector<drovik::Vertex> vertices;   // 2,048
    std::vector<std::uint32_t> indices;     // 3,072
    int count = 0;
};

class EnemyLiquidBatch {
public:
    EnemyLiquidBatch();
    void Begin(drovik::Image* target, bool still, double time);
    bool Add(shapetype::ShapeType shape, RGBA c, double cx, double cy, double size, double rotation, double phase);
    void Draw();

    int drawsInLastFrame = 0;

    std::unique_ptr<drovik::Shader> shader;
    std::int64_t dwords = 1;

private:
    void addGeometry(const enemyLiquidInstance& in);
    void flush(int shape);

    std::array<enemyLiquidBucket, 32> buckets;
    drovik::DrawTrianglesShaderOptions opts;
    drovik::Image* target = nullptr;
    float uniforms = 0;  // Time
    std::vector<enemyLiquidInstance> instances;  // 3,000
    std::array<int, 32> instanceHead{}, instanceTail{};
    int instanceCount = 0;
};

hw::Result<void> InitEnemyLiquidShader();
EnemyLiquidBatch* EnemyLiquid();

}  // namespace hw::shapes
