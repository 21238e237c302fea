#pragma once

// Support towers' areas of effect as merged soft fields: per group, circles
// are clustered, contained ones pruned, and each cluster is drawn with the
// distance to the union of its circles, as a strip mesh hugging the union.

#include <array>
#include <cstdint>
#include <memory>

#include "internal/draw/effect.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::shapes {

struct towerAuraUniforms {
    float Time, AuraType, ColorR, ColorG, ColorB, BeatPhase, CircleCount;
    std::array<float, 24> CirclesX, CirclesY, CirclesR;
};
static_assert(sizeof(towerAuraUniforms) == 79 * 4);

struct towerAuraGroup {
    std::array<float, 24> xs{}, ys{}, rs{};
    RGBA col;
    int count = 0;
    double beatPhase = -1;
};

struct towerAuraMesh {
    std::array<drovik::Vertex, 1024> vertices{};
    // The kept circles' strip mesh over a box; the number of quads.
    int build(const float* xs, const float* ys, const float* rs, int n, float x0, float y0, float w, float h);
};

class TowerAuraShader : public effectObject<towerAuraUniforms> {
public:
    void Reset();
    void AddCircle(int group, RGBA c, double x, double y, double r, double beat);
    void Draw(drovik::Image* dst, double time);

    const towerAuraGroup& groupAt(int i) const { return groups[static_cast<size_t>(i)]; }
    int clustersDrawn = 0;   // by the last Draw
    int circlesSent = 0;     // by the last cluster

private:
    void drawBatch(drovik::Image* dst, int group, const int* members, int n, double time);

    drovik::DrawTrianglesShaderOptions meshOpts;
    towerAuraMesh mesh;
    std::array<towerAuraGroup, 5> groups;
};

hw::Result<void> InitTowerAuraShader();
TowerAuraShader* TowerAura();

}  // namespace hw::shapes
