#include "internal/scenes/gameplay/world/collision_index.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "internal/scenes/gameplay/world/tower_workers.hpp"
#include "internal/scenes/gameplay/world/geometry.hpp"
#include "internal/spatial/grid.hpp"

namespace hw::gameplay {

namespace {

// The canvas the buckets cover; positions past it share the edge buckets.
constexpr double bucketSize = 20;
constexpr int columns = int(1920 / bucketSize) + 1, rows = int(1080 / bucketSize) + 1;

// Non-decreasing in v, so the buckets between those of two bounds hold every
// position between them; NaN, which no distance test passes, goes first.
int bucketOf(double v, int last) {
    const double b = v * (1 / bucketSize);
    if (!(b >= 0)) return 0;
    return b >= double(last) ? last : int(b);
}

}  // namespace

int projectileCollisionIndex::column(double x) const { return bucketOf(x, columns - 1); }
int projectileCollisionIndex::row(double y) const { return bucketOf(y, rows - 1); }

void projectileCollisionIndex::Prepare(size_t enemies) {
    if (starts.size() < size_t(columns * rows + 1)) starts.resize(size_t(columns * rows + 1));
    if (entries.size() < enemies) entries.resize(enemies);
    if (placed.size() < enemies) placed.resize(enemies);
}

static_assert(projectileCollisionIndex::placeSlots >= size_t(maxWorkers));

void projectileCollisionIndex::Place(const enemyProbe* probes, size_t start, size_t end, size_t slot) {
    end = std::min(end, placed.size());
    slotLargest& kept = placedLargest[std::min(slot, placeSlots - 1)];
    double largest = 0, lowX = kept.lowX, highX = kept.highX, lowY = kept.lowY, highY = kept.highY;
    for (size_t i = start; i < end; ++i) {
        const enemyProbe& q = probes[i];
        // No definition: never touched.
        if (std::isnan(q.Size)) {
            placed[i] = -1;
            continue;
        }
        placed[i] = row(q.Y) * columns + column(q.X);
        largest = std::max(largest, std::fabs(q.Size));
        // A position not a number passes no distance test, so it widens no box.
        if (q.X < lowX) lowX = q.X;
        if (q.X > highX) highX = q.X;
        if (q.Y < lowY) lowY = q.Y;
        if (q.Y > highY) highY = q.Y;
    }
    kept.size = std::max(kept.size, largest);
    kept.lowX = lowX, kept.highX = highX, kept.lowY = lowY, kept.highY = highY;
}

bool projectileCollisionIndex::Sort(const enemyProbe*, size_t n) {
    built = false;
    double largest = 0;
    double box[4] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (slotLargest& l : placedLargest) {
        largest = std::max(largest, l.size);
        box[0] = std::min(box[0], l.lowX), box[1] = std::max(box[1], l.highX);
        box[2] = std::min(box[2], l.lowY), box[3] = std::max(box[3], l.highY);
        l = slotLargest{};
    }
    constexpr size_t buckets = size_t(columns * rows);
    if (entries.size() < n || placed.size() < n || starts.size() < buckets + 1) return false;
    // A counting sort over the buckets: count, sum each bucket's end, then
    // fill from the back, which leaves every start in place and each bucket
    // ascending.
    std::fill(starts.begin(), starts.begin() + buckets, 0);
    for (size_t i = 0; i < n; ++i) {
        const int b = placed[i];
        if (b >= 0) ++starts[size_t(b)];
    }
    for (size_t b = 1; b < buckets; ++b) starts[b] += starts[b - 1];
    starts[buckets] = starts[buckets - 1];
    for (size_t i = n; i-- > 0;) {
        const int b = placed[i];
        if (b >= 0) entries[size_t(--starts[size_t(b)])] = int(i);
    }
    count = n;
    maxSize = largest;
    lowX = box[0], highX = box[1], lowY = box[2], highY = box[3];
    built = true;
    return true;
}

int projectileCollisionIndex::First(const spatial::SpatialGrid& grid, const enemyProbe* probes, double x, double y,
                                    double query, double shotSize, bool (*hits)(const void* context, int index),
                                    const void* context) const {
    if (!built) return -1;
    const int held = std::min<int>(int(count), grid.Count());
    // A touch needs the distance below |size + shotSize|; the margin covers rounding.
    const double within = maxSize + std::fabs(shotSize) + 1;
    const int x0 = column(x - within), x1 = column(x + within);
    const int y0 = row(y - within), y1 = row(y + within);
    // Buckets run row after row, so the entries from the first bucket
    // searched to the last hold every one searched: none, and the shot
    // touches nothing.
    if (starts[size_t(y0 * columns + x0)] == starts[size_t(y1 * columns + x1) + 1]) return -1;
    // Most shots touch nothing: the grid's cells are worked out only once a
    // probe is within reach.
    spatial::CellRange cells;
    bool cellsKnown = false;
    int width = 0;
    int64_t best = std::numeric_limits<int64_t>::max();
    int found = -1;
    for (int by = y0; by <= y1; ++by) {
        // The buckets of a row lie one after another, so the row's run of
        // them is one range of entries.
        const size_t b = size_t(by * columns);
        for (int k = starts[b + size_t(x0)], end = starts[b + size_t(x1) + 1]; k < end; ++k) {
            const int i = entries[size_t(k)];
            if (i >= held) continue;
            const enemyProbe& q = probes[i];
            const double r = q.Size + shotSize;
            if (!(r * r > dist2({x, y}, {q.X, q.Y}))) continue;
            if (!cellsKnown) {
                cells = grid.RadiusCells(x, y, query);
                if (cells.C1 < cells.C0 || cells.R1 < cells.R0) return -1;
                width = grid.Width();
                cellsKnown = true;
            }
            const int cell = grid.EntityCell(i);
            const int cx = cell % width, cy = cell / width;
            if (cx < cells.C0 || cx > cells.C1 || cy < cells.R0 || cy > cells.R1) continue;
            const int64_t order = int64_t(cell) << 32 | int64_t(i);
            if (order >= best || !hits(context, i)) continue;
            best = order;
            found = i;
        }
    }
    return found;
}

}  // namespace hw::gameplay
