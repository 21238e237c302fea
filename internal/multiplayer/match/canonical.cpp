/*
 * Converts points between a local game area and the canonical frame, both directions taking their
 * factors from Scales so that they undo each other up to rounding.
 */
#include "internal/multiplayer/match/canonical.hpp"

namespace hw::multiplayer::match {

namespace {
bool usable(double s) { return std::isfinite(s) && s > 0; }
}  // namespace

CanonicalFrame CanonicalFrame::Fitted(double areaX, double areaY, double areaW, double areaH) {
    CanonicalFrame f;
    f.worldOriginX = areaX, f.worldOriginY = areaY;
    f.worldScaleX = areaW / CanonicalAreaW;
    f.worldScaleY = areaH / CanonicalAreaH;
    f.phoneWorldScale = (f.worldScaleX + f.worldScaleY) / 2;
    return f;
}

Point CanonicalFrame::Scales() const {
    // Each axis falls back on its own, and the result is always finite and above 0, so ToCanonical
    // never divides by zero.
    const double w = usable(phoneWorldScale) ? phoneWorldScale : 1;
    return {usable(worldScaleX) ? worldScaleX : w, usable(worldScaleY) ? worldScaleY : w};
}

Point CanonicalFrame::ToCanonical(Point p) const {
    const Point s = Scales();
    // With an area 800 wide the x scale is 0.5, so a point 400 right of its origin lands at 300 +
    // 400 / 0.5 = 1100.
    return {CanonicalAreaX + (p.x - worldOriginX) / s.x, CanonicalAreaY + (p.y - worldOriginY) / s.y};
}

Point CanonicalFrame::FromCanonical(Point c) const {
    const Point s = Scales();
    return {s.x * (c.x - CanonicalAreaX) + worldOriginX, s.y * (c.y - CanonicalAreaY) + worldOriginY};
}

}  // namespace hw::multiplayer::match
