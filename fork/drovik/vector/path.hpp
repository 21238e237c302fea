#pragma once

// 2-D paths of straight and quadratic segments in the destination's pixel
// space. Cubics and arcs are turned into quadratics as they are added, so a
// path only ever stores two kinds of segment. Storage is kept across Reset so
// that paths rebuilt every frame allocate nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fork/drovik/geom.hpp"
#include "fork/drovik/internal/graphicsdriver/rect.hpp"
#include "fork/drovik/vertex.hpp"

namespace drovik::vector {

struct point {
    float x = 0, y = 0;
};

using opType = int64_t;
inline constexpr opType opTypeLineTo = 0;
inline constexpr opType opTypeQuadTo = 1;

struct op {
    opType typ = opTypeLineTo;
    point p1;  // end of a line, control of a quadratic
    point p2;  // end of a quadratic; zero for a line
};

struct vec2 {
    float x = 0, y = 0;
    vec2 norm() const;  // (NaN, NaN) for a zero vector
};

struct subPath {
    std::vector<op> ops;
    point start;
    bool closed = false;
    bool cachedValid = false;
    bool isCachedValidValid = false;

    bool isValid();
    vec2 endDir(size_t i) const;
    void clear() {
        ops.clear();
        start = {};
        closed = cachedValid = isCachedValidValid = false;
    }
};

struct flatPath {
    std::vector<point> points;
    bool closed = false;

    void appendPoint(float x, float y);
    void close() { closed = true; }
    void reset() {
        points.clear();
        closed = false;
    }
    point lastPoint() const { return points.back(); }
};

enum Direction : int { Clockwise = 0, CounterClockwise = 1 };

struct AddPathOptions {
    ::drovik::GeoM GeoM;
};

enum LineCap : int { LineCapButt = 0, LineCapRound = 1, LineCapSquare = 2 };
enum LineJoin : int { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2 };

// The zero value strokes nothing.
struct StrokeOptions {
    float Width = 0;  // full width
    vector::LineCap LineCap = LineCapButt;
    vector::LineJoin LineJoin = LineJoinMiter;
    float MiterLimit = 0;  // largest miter length to width ratio that keeps a miter point
};

struct AddStrokeOptions {
    vector::StrokeOptions StrokeOptions;
    ::drovik::GeoM GeoM;
};

class Path {
public:
    void Reset();
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    void QuadTo(float x1, float y1, float x2, float y2);
    void CubicTo(float x1, float y1, float x2, float y2, float x3, float y3);
    void Close();
    void Arc(float x, float y, float radius, float startAngle, float endAngle, Direction dir);
    void ArcTo(float x1, float y1, float x2, float y2, float radius);
    void AddPath(const Path& src, const AddPathOptions* options);
    void Reserve(int64_t subPaths, int64_t opsPerSubPath);
    Rectangle Bounds();

    // Appends the outline of src stroked with options; src is normalised.
    void AddStroke(Path& src, const AddStrokeOptions* options);

    // Fans of the flattened polygons, to be drawn with a winding fill rule.
    void AppendVerticesAndIndicesForFilling(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices);

    void AppendVerticesAndIndicesForStroke(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices,
                                           const StrokeOptions* options);

    // Package-internal.
    void normalize();
    // Appends copies of src's sub-paths as they are (validity flags clear).
    void copySubPathsFrom(const Path& src);
    size_t subPathCount() const { return subPathsLen; }
    subPath& subPathAt(size_t i) { return subPaths[i]; }
    const subPath& subPathAt(size_t i) const { return subPaths[i]; }
    size_t flatPathCount() const { return flatPathsLen; }
    const flatPath& flatPathAt(size_t i) const { return flatPaths[i]; }

private:
    void resetFlatPaths() { flatPathsLen = 0; }
    void resetLastSubPathCacheStates();
    subPath& addSubPath();
    subPath* last() { return subPathsLen ? &subPaths[subPathsLen - 1] : nullptr; }
    bool currentPosition(point& p) const;
    void cubicTo(point p1, point p2, point p3, float tolerance, int depth);

    void appendParalleledPathFromSubPath(const subPath& s, float hw, const StrokeOptions& o);
    void appendParalleledPathFromSubPathReversed(const subPath& s, float hw, const StrokeOptions& o);
    void appendParalleledLine(point p, point e, float hw);
    void appendParalleledQuad(point p0, point p1, point p2, float hw);
    bool appendParalleledLineForQuadIfNeeded(point p0, point p1, point p2, float hw);
    void doAppendParalleledQuad(int depth, point p0, point p1, point p2, float hw);
    void addJoint(const subPath& s, size_t i, bool reversed, float hw, const StrokeOptions& o);

    void ensureFlatPaths();
    void appendNewFlatPath(float x, float y);
    void appendFlatPathPointsForLine(float x, float y);
    void appendFlatPathPointsForQuad(int depth, point p0, point p1, point p2);

    // Slots up to size() are allocated; only the first subPathsLen are in use
    // and every slot past it is cleared.
    std::vector<subPath> subPaths;
    size_t subPathsLen = 0;
    std::vector<flatPath> flatPaths;
    size_t flatPathsLen = 0;
};

bool isPointCloseToSegment(point p, point a, point b, float tolerance);
point crossingPointForTwoLines(point p0, point p1, point q0, point q1);

}  // namespace drovik::vector
