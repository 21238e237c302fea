#pragma once

// Filling and stroking paths onto images. Fills are queued per destination
// and drawn together just before the destination is used for anything else,
// through a stencil of coverage counts (fans, then curve triangles, then one
// cover quad per path).

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "fork/drovik/colorm.hpp"
#include "fork/drovik/graphics.hpp"
#include "fork/drovik/image.hpp"
#include "fork/drovik/shader.hpp"
#include "fork/drovik/vector/path.hpp"

namespace drovik::vector {

enum FillRule : int { FillRuleNonZero = 0, FillRuleEvenOdd = 1 };

struct FillOptions {
    vector::FillRule FillRule = FillRuleNonZero;
};

class FillContext;

struct DrawPathOptions {
    vector::FillContext* FillContext = nullptr;
    bool AntiAlias = false;
    ::drovik::ColorScale ColorScale;
    ::drovik::Blend Blend;
};

// The queue of fills of one destination.
struct fillPathsState {
    FillContext* context = nullptr;
    ImageView destinationView;
    std::vector<Path> paths;  // slots past pathsLen keep their storage
    size_t pathsLen = 0;
    std::vector<::drovik::ColorScale> colors;
    std::vector<Rectangle> bounds;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    bool antialias = false;
    ::drovik::Blend blend;
    vector::FillRule fillRule = FillRuleNonZero;

    void addPath(const Path* path, Rectangle b, const ::drovik::ColorScale& c);
    void fillPaths(Image* dst);
    void reset();
};

// Keeps one destination's queue, the scratch arrays and the stencil views of
// a caller that fills many paths every frame, so that flushes allocate
// nothing once PrepareShared has sized it. Used in place: the package keeps
// its address.
class FillContext {
public:
    FillContext() = default;
    // The package must not keep a queue that lives in a context that is
    // gone: one still held is dropped (its owner flushes first to see it).
    ~FillContext();
    FillContext(const FillContext&) = delete;
    FillContext& operator=(const FillContext&) = delete;

    void PrepareShared(Image* dst, int64_t paths, int64_t subPathsPerPath, int64_t opsPerSubPath);
    void Flush();
    void Deallocate();

    // Package-internal.
    void init();
    FillContext* self = nullptr;
    fillPathsState state;
    std::array<ImageView, 2> stencilViews;
    Image* activeDst = nullptr;
};

void FillPath(Image* dst, const Path* path, const FillOptions* fillOptions, const DrawPathOptions* drawOptions);
void StrokePath(Image* dst, Path& path, const StrokeOptions* strokeOptions, const DrawPathOptions* drawOptions);

// Compiles the six fill shaders ahead of time: stencil, Bezier, non-zero,
// non-zero anti-aliased, even-odd, even-odd anti-aliased.
hw::Result<std::array<Shader*, 6>> PrepareShaders();

// Sizes the stencil pages, arrays and map for count paths of the region.
void PrepareSharedAtlasRegion(Image* dst, Rectangle region, int64_t count, bool antialias);

// Package-internal, for tests.
class atlas;
atlas& stencilAtlasForTest();
size_t pendingDestinationsForTest();

}  // namespace drovik::vector
