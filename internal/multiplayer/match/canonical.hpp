#pragma once

// The canonical frame in which every position crosses the network: the
// desktop layout's game area at (300, 70), 1600 by 990, inside a 1920 by
// 1080 screen. A differently sized game area maps onto it by its origin and
// scales; on the desktop layout the mapping is the identity.

#include <cmath>
#include <cstdint>

namespace hw::multiplayer::match {

inline constexpr double CanonicalAreaX = 300, CanonicalAreaY = 70;
inline constexpr double CanonicalAreaW = 1600, CanonicalAreaH = 990;
inline constexpr double CanonicalScreenW = 1920, CanonicalScreenH = 1080;
// How far outside the canonical screen a network point may lie.
inline constexpr double CanonicalMargin = 256;

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct CanonicalFrame {
    double worldOriginX = CanonicalAreaX, worldOriginY = CanonicalAreaY;
    // 0 falls back to the phone layout's world scale, and that one to 1.
    double worldScaleX = 0, worldScaleY = 0;
    double phoneWorldScale = 1;

    // The frame of a level fitted into a game area of another size.
    static CanonicalFrame Fitted(double areaX, double areaY, double areaW, double areaH);

    Point Scales() const;
    Point ToCanonical(Point world) const;
    Point FromCanonical(Point canonical) const;
};

inline bool finiteNetworkPoint(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// Finite and at most 256 units outside the canonical 1920 by 1080 screen,
// whatever the local screen's size: both peers judge points in one frame.
inline bool boundedCanonicalNetworkPoint(double x, double y) {
    return finiteNetworkPoint(x, y) && x >= -CanonicalMargin && x <= CanonicalScreenW + CanonicalMargin &&
           y >= -CanonicalMargin && y <= CanonicalScreenH + CanonicalMargin;
}

// A world point inside the local layout of w by h.
inline bool insideLayout(Point p, double w, double h) {
    return finiteNetworkPoint(p.x, p.y) && p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h;
}

}  // namespace hw::multiplayer::match
