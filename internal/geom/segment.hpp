#pragma once

// The nearest point on a segment, for routes, placement and beams.

#include <concepts>
#include <cstdint>
#include <span>
#include <vector>

#include "internal/geom/vec2.hpp"

namespace hw::geom {

struct SegmentHit {
    double Distance = 0;
    Vec2 Closest;
};

// The point of segment a-b nearest to p and p's distance to it. A segment
// whose ends coincide measures to a.
SegmentHit ClosestPointOnSegment(Vec2 p, Vec2 a, Vec2 b);
double DistToSegment(Vec2 p, Vec2 a, Vec2 b);

// (1 - t)^2 p0 + 2(1 - t)t p1 + t^2 p2.
Vec2 QuadBezierPoint(Vec2 p0, Vec2 p1, Vec2 p2, double t);
// Arc length by composite Simpson's rule over 16 intervals.
double QuadBezierLength(Vec2 p0, Vec2 p1, Vec2 p2);
// Between 2 and 500 points along the curve, p0 excluded, ending on p2.
std::vector<Vec2> TessellateQuadBezier(Vec2 p0, Vec2 p1, Vec2 p2, double tolerance);

// A route vertex as the level tables give it: the vertex, the type of the
// segment that starts here (1 is a quadratic curve through CX, CY; anything
// else is straight) and the control point.
template <class P>
concept RouteVertex = requires(const P& p) {
    { p.X } -> std::convertible_to<double>;
    { p.Y } -> std::convertible_to<double>;
    static_cast<uint8_t>(p.Seg);
    { p.CX } -> std::convertible_to<double>;
    { p.CY } -> std::convertible_to<double>;
};

// A route's polyline: the first vertex, then each segment's points, so that
// joints appear once and the result ends on the last vertex.
template <RouteVertex P>
std::vector<Vec2> TessellatePath(std::span<const P> points, double tolerance) {
    std::vector<Vec2> out;
    if (points.empty()) return out;
    if (points.size() == 1) {
        out.push_back({double(points[0].X), double(points[0].Y)});
        return out;
    }
    out.reserve(4 * points.size());
    out.push_back({double(points[0].X), double(points[0].Y)});
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const P& a = points[i];
        const P& b = points[i + 1];
        Vec2 end{double(b.X), double(b.Y)};
        if (static_cast<uint8_t>(a.Seg) == 1) {
            auto curve = TessellateQuadBezier({double(a.X), double(a.Y)}, {double(a.CX), double(a.CY)}, end,
                                              tolerance);
            out.insert(out.end(), curve.begin(), curve.end());
        } else {
            out.push_back(end);
        }
    }
    return out;
}

template <RouteVertex P>
std::vector<Vec2> TessellatePath(const std::vector<P>& points, double tolerance) {
    return TessellatePath(std::span<const P>(points), tolerance);
}

}  // namespace hw::geom
