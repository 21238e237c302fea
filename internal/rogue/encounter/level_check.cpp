/*
 * Validates a generated battlefield and measures two things about it: how many grid spots stay
 * free for towers and how far the curves leave the field. CheckLevel tests the structure first and
 * returns at the first broken rule, counting spots last. Both measurements work on the routes
 * flattened into short straight segments, so they see the curves and not just the route points.
 */
#include "internal/rogue/encounter/level_check.hpp"

#include <algorithm>
#include <cmath>
#include "internal/core/format.hpp"
#include <vector>

#include "internal/geom/segment.hpp"

namespace hw::rogue::encounter {
namespace {

constexpr double kLeft = 300, kRight = 1900, kTop = 70, kBottom = 1060;
constexpr double kTolerance = 2;
constexpr double kSpotGrid = 40;

bool inside(double x, double y) { return x >= kLeft && x <= kRight && y >= kTop && y <= kBottom; }
// Where route points lie: clamped there, or there by construction.
bool inRouteBox(double x, double y) { return x >= 350 && x <= 1850 && y >= 100 && y <= 1030; }

std::vector<std::vector<geom::Vec2>> polylines(const data::LevelDef& l) {
    std::vector<std::vector<geom::Vec2>> out;
    for (const auto& p : l.Paths) out.push_back(geom::TessellatePath(p.Points, kTolerance));
    return out;
}

}  // namespace

std::optional<std::string> CheckLevel(const data::LevelDef& l, int64_t numPaths) {
    if (int64_t(l.Paths.size()) != numPaths)
        return Sprintf("%v routes where the template has %v", l.Paths.size(), numPaths);
    auto cores = l.GetCorePositions();
    // A lone core belongs in CorePosition; the list is for two or more, and then CorePosition must
    // keep its default value.
    if (l.CorePositions.size() == 1) return std::string("a single core in the core list");
    if (!l.CorePositions.empty() && l.CorePosition != data::PathPoint{})
        return std::string("several cores and a single core set");
    for (const auto& c : cores)
        if (!inside(c.X, c.Y)) return Sprintf("core (%v, %v) outside the battlefield", c.X, c.Y);
    for (size_t i = 0; i < l.Paths.size(); ++i) {
        const auto& pts = l.Paths[i].Points;
        // Has to precede back(), which is undefined on an empty route.
        if (pts.size() < 2) return Sprintf("route %v has fewer than two points", i);
        const auto& end = pts.back();
        for (const auto& p : pts)
            if (!inRouteBox(p.X, p.Y)) return Sprintf("route %v has the point (%v, %v) outside the route box", i, p.X, p.Y);
        if (end.Seg != data::SegType::Straight) return Sprintf("route %v ends on a curved point", i);
        bool onCore = false;
        // The comparison is exact, so a route must end on the core's own coordinates and not on a
        // recomputed value that rounding could shift.
        for (const auto& c : cores) onCore = onCore || (c.X == end.X && c.Y == end.Y);
        if (!onCore) return Sprintf("route %v does not end on a core", i);
    }
    int64_t spots = CountTowerSpots(l);
    if (spots < kMinTowerSpots) return Sprintf("only %v tower spots", spots);
    return std::nullopt;
}

int64_t CountTowerSpots(const data::LevelDef& l) {
    // 1600 / 40 gives 40 columns, and 990 / 40 is cut to 24 rows, 960 spots in all. The lowest 30
    // pixels of the field hold no spot.
    constexpr int cols = int((kRight - kLeft) / kSpotGrid), rows = int((kBottom - kTop) / kSpotGrid);
    std::vector<char> blocked(size_t(cols * rows), 0);
    auto centre = [](int i, double origin) { return origin + kSpotGrid / 2 + kSpotGrid * i; };
    // Marks the spots within reach of a segment, visiting only its bounding box.
    auto block = [&](geom::Vec2 a, geom::Vec2 b, double reach) {
        // Clamps to the grid, so a segment outside the field still visits edge cells, where the
        // distance test decides. The limits are applied before the cast to int.
        auto index = [](double v, double origin, int limit) {
            double i = std::floor((v - origin) / kSpotGrid);
            return i < 0 ? 0 : (i >= limit ? limit - 1 : int(i));
        };
        int c0 = index(std::min(a.X, b.X) - reach, kLeft, cols), c1 = index(std::max(a.X, b.X) + reach, kLeft, cols);
        int r0 = index(std::min(a.Y, b.Y) - reach, kTop, rows), r1 = index(std::max(a.Y, b.Y) + reach, kTop, rows);
        // The comparison is strict: a spot exactly reach away stays free.
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (geom::DistToSegment({centre(c, kLeft), centre(r, kTop)}, a, b) < reach)
                    blocked[size_t(r * cols + c)] = 1;
    };
    // A core is a segment of zero length, which blocks a disc of radius 80, twice the clearance of
    // a route.
    for (const auto& c : l.GetCorePositions()) block({c.X, c.Y}, {c.X, c.Y}, 2 * kTowerClearance);
    for (const auto& line : polylines(l))
        for (size_t k = 1; k < line.size(); ++k) block(line[k - 1], line[k], kTowerClearance);
    // Counted from the flags, so a spot blocked by several routes is subtracted once.
    int64_t n = 0;
    for (char b : blocked) n += b ? 0 : 1;
    return n;
}

double CurveOverhang(const data::LevelDef& l) {
    // Starting at 0 hides the negative distances of vertices inside the field. A vertex at x = 290
    // contributes 300 - 290 = 10.
    double worst = 0;
    for (const auto& line : polylines(l))
        for (auto v : line)
            worst = std::max({worst, kLeft - v.X, v.X - kRight, kTop - v.Y, v.Y - kBottom});
    return worst;
}

}  // namespace hw::rogue::encounter
