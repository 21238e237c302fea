// Flattening into polygons and fans from each polygon's first point, for
// callers that draw the triangles themselves with a winding fill rule.

#include <cmath>

#include "fork/drovik/vector/path.hpp"
#include "internal/core/panic.hpp"

namespace drovik::vector {

void flatPath::appendPoint(float x, float y) {
    if (closed) hw::panicf("vector: a closed flatPath cannot append a new point");
    if (!points.empty()) {
        point l = points.back();
        // A point within 0.01 of the last one on both axes is dropped, so repeated points add no
        // empty triangles to the fan.
        if (std::fabs(l.x - x) < 0.01f && std::fabs(l.y - y) < 0.01f) return;
    }
    points.push_back({x, y});
}

bool isPointCloseToSegment(point p, point a, point b, float tolerance) {
    // With a equal to b, the line test below would compare 0 >= 0 and accept any p, so the plain
    // distance to a is used.
    if (a.x == b.x && a.y == b.y) {
        float dx = p.x - a.x, dy = p.y - a.y;
        return dx * dx + dy * dy <= tolerance * tolerance;
    }
    float dx = b.x - a.x, dy = b.y - a.y;
    // c is the distance from the line through a and b times the segment's length; comparing
    // squares avoids a root. For a (0, 0), b (10, 0), p (5, 2) and tolerance 0.5, 25 >= 400 fails.
    float c = p.x * dy - p.y * dx + (a.y * dx - a.x * dy);
    return tolerance * tolerance * (dx * dx + dy * dy) >= c * c;
}

void Path::appendNewFlatPath(float x, float y) {
    if (flatPathsLen == flatPaths.size()) flatPaths.emplace_back();
    flatPath& f = flatPaths[flatPathsLen++];
    // The entry may be a leftover from earlier use and closed, and appendPoint panics on a closed
    // one, so the reset comes first.
    f.reset();
    f.appendPoint(x, y);
}

void Path::appendFlatPathPointsForLine(float x, float y) {
    if (flatPathsLen == 0 || flatPaths[flatPathsLen - 1].closed) {
        appendNewFlatPath(x, y);
        return;
    }
    flatPaths[flatPathsLen - 1].appendPoint(x, y);
}

void Path::appendFlatPathPointsForQuad(int depth, point p0, point p1, point p2) {
    if (depth > 10) return;
    if (isPointCloseToSegment(p1, p0, p2, 0.5f)) {
        appendFlatPathPointsForLine(p2.x, p2.y);
        return;
    }
    // Splits the curve at its middle; the first half is appended before the second to keep the
    // points in order.
    point p01{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
    point p12{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
    point m{(p01.x + p12.x) / 2, (p01.y + p12.y) / 2};
    appendFlatPathPointsForQuad(depth + 1, p0, p01, m);
    appendFlatPathPointsForQuad(depth + 1, m, p12, p2);
}

void Path::ensureFlatPaths() {
    // A non-zero length means the result is already built and is reused, so a change to the
    // sub-paths has to set it back to 0.
    if (flatPathsLen > 0) return;
    for (size_t i = 0; i < subPathsLen; i++) {
        const subPath& s = subPaths[i];
        appendNewFlatPath(s.start.x, s.start.y);
        point p = s.start;
        for (const op& o : s.ops) {
            if (o.typ == opTypeQuadTo) {
                appendFlatPathPointsForQuad(0, p, o.p1, o.p2);
                p = o.p2;
            } else {
                appendFlatPathPointsForLine(o.p1.x, o.p1.y);
                p = o.p1;
            }
        }
        if (s.closed) flatPaths[flatPathsLen - 1].close();
    }
}

void Path::AppendVerticesAndIndicesForFilling(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices) {
    ensureFlatPaths();
    // Starts after the vertices already present, so several paths can share one pair of vectors.
    uint32_t base = static_cast<uint32_t>(vertices.size());
    for (size_t i = 0; i < flatPathsLen; i++) {
        const flatPath& f = flatPaths[i];
        if (f.points.size() <= 2) continue;
        for (size_t l = 0; l < f.points.size(); l++) {
            Vertex v;
            v.DstX = f.points[l].x;
            v.DstY = f.points[l].y;
            v.ColorR = v.ColorG = v.ColorB = v.ColorA = 1;
            vertices.push_back(v);
            if (l >= 2) {
                uint32_t li = static_cast<uint32_t>(l);
                // Four points from base 0 give the triangles 0, 1, 2 and 0, 2, 3.
                indices.insert(indices.end(), {base, base + li - 1, base + li});
            }
        }
        base += static_cast<uint32_t>(f.points.size());
    }
}

}  // namespace drovik::vector
