#pragma once

// The vector-path renderer that strokes the route ribbons and depth ranks
// into the route images. Sized once for an encounter, a redraw in play (a
// maze edit, a boss shifting a route) then allocates nothing.

#include <cstdint>
#include <span>
#include <vector>

#include "fork/drovik/image.hpp"
#include "fork/drovik/vector/fill.hpp"
#include "fork/drovik/vector/path.hpp"
#include "internal/geom/vec2.hpp"
#include "internal/render/shapes/lanes.hpp"
#include "internal/draw/primitives.hpp"

namespace hw::gameplay::render {

// The fill contexts keep their queues at a fixed address: the renderer is
// used in place, never copied or moved.
struct routePathRenderer {
    routePathRenderer() = default;
    // Fills still queued for a route image are drawn while it lives: the
    // renderer goes before the images it draws into.
    ~routePathRenderer() { deallocate(); }
    routePathRenderer(const routePathRenderer&) = delete;
    routePathRenderer& operator=(const routePathRenderer&) = delete;

    drovik::vector::Path source, outline;
    drovik::vector::FillContext visual, depth;
    // The route in the lane renderer's points, as many as the plan's largest route.
    std::vector<shapes::LanePoint> lanePoints;
    bool prepared = false;

    // The polyline, moved by the offset and scaled to device pixels, stroked
    // at the width and filled in the colour: anti-aliased through the visual
    // context, or without anti-aliasing through the depth context.
    void stroke(drovik::Image* dst, std::span<const geom::Vec2> pts, drovik::vector::LineJoin join, bool visualFill,
                double dx, double dy, double width, shapes::RGBA c);
    // Releases both fill contexts and empties both paths.
    void deallocate();
};

}  // namespace hw::gameplay::render
