#pragma once

// Enemy routes: lanes of seven stacked rails evaluated as distance fields in
// tiles of at most 48 segments, and the moving light strips that run along
// them, hidden under lanes drawn later than their own.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "internal/draw/primitives.hpp"

namespace hw::shapes {

struct laneSDFUniforms {
    float SegmentCount;
    std::array<float, 48> SegmentAX, SegmentAY, SegmentBX, SegmentBY;
    float LaneScale, FeatherWidth, StartClipEnabled, StartX, StartY, StartDirX, StartDirY;
    std::array<float, 28> Colors;  // outer, shadow, base, edge, deck, channel, floor; RGBA each
};
static_assert(sizeof(laneSDFUniforms) == 228 * 4);

struct LanePoint {
    double X = 0, Y = 0;
};

using LanePalette = std::array<RGBA, 7>;

class LaneSDFRenderer {
public:
    LaneSDFRenderer();
    void PreparePathCapacity(drovik::Image* dst, size_t n);
    bool drawLane(drovik::Image* dst, std::span<const LanePoint> points, bool startClip, const LanePalette& palette);
    void trimEncounterMemory();
    size_t pointCapacity() const { return pointX.capacity(); }
    int tilesDrawn = 0;  // by the last drawLane

    std::unique_ptr<drovik::Shader> shader;
    std::int64_t dwords = 228;

private:
    struct tile {
        int x0, y0, x1, y1;
    };
    int touching(const tile& t) const;
    bool drawable(const tile& t) const;
    void drawTile(drovik::Image* dst, const tile& t);

    drovik::DrawRectShaderRawOptions opts;
    laneSDFUniforms uniforms{};
    std::vector<double> pointX, pointY;
    double margin = 0;
};

hw::Result<void> InitLaneSDFShader();
LaneSDFRenderer* LaneSDF();
hw::Result<void> InitRouteLightOcclusionShader();
drovik::Shader* routeLightOcclusionProgram();

class RouteLightBatch {
public:
    RouteLightBatch(int maxQuads);
    void Reset() { count = 0, pathRank = 0; }
    void SetPathRank(int rank) { pathRank = static_cast<float>(rank < 0 ? 0 : rank); }
    int Count() const { return count; }
    int Capacity() const { return maxLines; }
    float rank() const { return pathRank; }
    bool AddGradient(RGBA a, RGBA b, double x1, double y1, double x2, double y2, double width);
    bool AddGradientStrip(RGBA a, RGBA b, double ax, double ay, double bx, double by, double ox, double oy, double ex,
                          double ey);
    void Draw(drovik::Image* dst, drovik::Image* mask);

private:
    bool quad(RGBA a, RGBA b, double p0x, double p0y, double p1x, double p1y, double p2x, double p2y, double p3x,
              double p3y);
    std::vector<drovik::Vertex> vertices;
    std::vector<std::uint32_t> indices;
    int count = 0, maxLines;
    float pathRank = 0;
    drovik::DrawTrianglesShaderOptions opts;
};

}  // namespace hw::shapes
