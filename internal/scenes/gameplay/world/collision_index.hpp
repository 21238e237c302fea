#pragma once

// The projectile phase's look-up of the enemies a shot may touch. The enemy
// grid's cells are wide, so a shot near a crowd tested hundreds of
// candidates; this index buckets the phase's enemy probes finely and keeps
// each bucket in list order. A search visits only the buckets within reach
// of the shot and still returns the enemy the grid's walk would have met
// first: the lowest grid cell, then the lowest list index, among the
// candidates of the cells the grid would walk.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace hw::spatial {
class SpatialGrid;
}

namespace hw::gameplay {

struct enemyProbe;

class projectileCollisionIndex {
public:
    // Storage for this many enemies; made before play, never during a tick.
    void Prepare(size_t enemies);
    // Buckets probes[0, n) by position; false, and nothing to search, when
    // the storage was not prepared for n.
    bool Build(const enemyProbe* probes, size_t n) {
        Place(probes, 0, n);
        return Sort(probes, n);
    }
    // Build in two steps: Place finds the buckets of probes[start, end)
    // (ranges apart may be placed at once, on different threads, each
    // thread with a slot of its own below placeSlots), then Sort orders
    // probes[0, n), every one of them placed.
    static constexpr size_t placeSlots = 4;
    void Place(const enemyProbe* probes, size_t start, size_t end, size_t slot = 0);
    bool Sort(const enemyProbe* probes, size_t n);
    void Drop() { built = false; }
    bool Built() const { return built; }

    // The first candidate in the grid's walk of the cells under
    // [x - query, x + query]^2 whose probe lies within its size plus
    // shotSize of (x, y) and that hits(index) accepts; -1 for none.
    // Entities the grid holds at or past n are not candidates.
    int First(const spatial::SpatialGrid& grid, const enemyProbe* probes, double x, double y, double query,
              double shotSize, bool (*hits)(const void* context, int index), const void* context) const;
    // False when no probe lies within reach of a shot of shotSize at (x, y):
    // each lies further than that from it along one axis. Most shots are
    // away from the crowd, and this answers for them from a few fields of
    // the index's own, inline, where First reads buckets the sort wrote.
    bool MayTouch(double x, double y, double shotSize) const {
        const double within = maxSize + std::fabs(shotSize) + 1;
        return x + within >= lowX && x - within <= highX && y + within >= lowY && y - within <= highY;
    }

private:
    int column(double x) const;
    int row(double y) const;

    std::vector<int> starts;   // bucket b holds entries[starts[b], starts[b + 1])
    std::vector<int> entries;  // enemy indices, ascending within a bucket
    std::vector<int> placed;   // per probe, its bucket; -1 for none
    size_t count = 0;          // the probes bucketed
    double maxSize = 0;        // the largest probe size, in magnitude
    // The box the placed probes' positions span (empty: none placed).
    double lowX = 0, highX = -1, lowY = 0, highY = -1;
    bool built = false;
    // Per slot, the largest size and the box of positions it placed since
    // the last Sort: Sort need not read the probes again.
    struct alignas(64) slotLargest {
        double size = 0;
        double lowX = std::numeric_limits<double>::infinity(), highX = -std::numeric_limits<double>::infinity();
        double lowY = std::numeric_limits<double>::infinity(), highY = -std::numeric_limits<double>::infinity();
    };
    std::array<slotLargest, placeSlots> placedLargest{};
};

}  // namespace hw::gameplay
