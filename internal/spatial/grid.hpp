#pragma once

// The spatial grid the simulation's range queries use.

#include <array>
#include <cstddef>
#include <cstdint>
#include <emmintrin.h>
#include <limits>
#include <utility>
#include <vector>

namespace hw::spatial {

// What a grid is prepared for, as the capacity audit reads it.
struct Capacity {
    int64_t Entities = 0;
    int64_t CellCapacity = 0;
    int64_t BucketEntries = 0;
};

class SpatialGrid;

namespace detail {
// Float-to-int as the simulation has always done it: truncation toward zero,
// and anything out of range (NaN included) becomes the most negative value.
inline int64_t truncToInt(double v) {
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}
}  // namespace detail

// The cells under a circle's bounding square, clamped to the grid: columns
// C0..C1 of rows R0..R1 (empty when C1 < C0 or R1 < R0).
struct CellRange {
    int C0 = 0, C1 = -1, R0 = 0, R1 = -1;
};

// Walks the cells under a circle's bounding square without a result buffer,
// in the same order QueryRadius returns them. A plain value for the stack.
struct RadiusIterator {
    const SpatialGrid* grid = nullptr;
    int minCX = 0;
    int cx = 0, cy = 0;
    int maxCX = -1, maxCY = -1;
    int inlinePos = 0;
    int overflowIdx = -1;
    int overflowPos = 0;
    bool done = true;

    // The next entity index; (0, false) once every cell is walked.
    std::pair<int, bool> Next();
};

// A uniform grid that indexes points by the order they were inserted since
// the last Clear. It stores only those indices; queries return whole cells
// and leave the exact distance test to the caller.
class SpatialGrid {
public:
    static constexpr int inlineSlots = 32;
    static constexpr int chunkEntries = 64;

    SpatialGrid() = default;

    // Requires an empty grid; unfreezes it.
    void PrepareCapacity(int entities);
    // Same as PrepareCapacity; the second count is not used.
    void Prepare(int entities, int ignored);
    void EnsureCapacity(int entities);
    void FreezeCapacity() { frozen = true; }
    bool CapacityFrozen() const { return frozen; }
    Capacity StorageCapacity() const;

    void Clear();
    // Inserts only into room already prepared.
    std::pair<int, bool> TryInsert(double x, double y);
    // Inserts without any check: the caller guarantees room.
    int InsertPrepared(double x, double y);
    // The same into a cell CellOf gave for the point.
    int InsertPreparedAt(int cell);
    // Clears, then inserts n entities in order, entity e into cellOf[e]
    // (cells CellOf gave), into room already prepared.
    void BuildPrepared(const int* cellOf, int n);
    // The same build cut into parts that threads may run at once: part k
    // holds entities [n * k / parts, n * (k + 1) / parts). CountPart counts
    // a part's cells, LayOutParts (alone) lays out every cell's storage and
    // PlacePart writes a part's entities and their cells, so each cell lists
    // its entities in insertion order as BuildPrepared leaves them. LayOutParts is false, and
    // the grid left as it was, when the prepared room cannot hold them.
    static constexpr int buildParts = 4;
    static int PartStart(int n, int part, int parts) { return int(int64_t(n) * part / parts); }
    void CountPart(const int* cellOf, int n, int part, int parts);
    bool LayOutParts(int n, int parts);
    void PlacePart(const int* cellOf, int n, int part, int parts);
    // LayOutParts and PlacePart in one step a part takes, so the parts need
    // no lone step between their two: once every part is counted and
    // ReadyParts holds, each part works the layout out from every part's
    // counts, writes that of its own share of the cells and places its
    // entities, as LayOutParts then PlacePart would. PartsLaid, after every
    // part: false when the prepared room cannot hold them, and the grid is
    // then to be built again (BuildPrepared).
    bool ReadyParts(int n, int parts);
    void LayOutAndPlacePart(const int* cellOf, int n, int part, int parts);
    bool PartsLaid() const { return partsLaid; }
    // Grows when full, unless frozen.
    int Insert(double x, double y);
    void FinalizeBuild() {}

    // Every entity of the cells under [x - r, x + r] x [y - r, y + r]; the
    // result reuses buf from its start and is returned.
    std::vector<int>& QueryRadius(std::vector<int>& buf, double x, double y, double radius) const;
    std::vector<int>& QueryRect(std::vector<int>& buf, double x0, double y0, double x1, double y1) const;
    RadiusIterator IterateRadius(double x, double y, double radius) const;
    // The cells QueryRadius walks, row by row, and one cell's entities in
    // the order QueryRadius meets them (the result reuses buf).
    CellRange RadiusCells(double x, double y, double radius) const;
    std::vector<int>& QueryCell(std::vector<int>& buf, int cell) const;
    // The cell an inserted entity went to.
    int EntityCell(int entity) const { return entityCell[std::size_t(entity)]; }

    int Width() const { return width; }
    int Height() const { return height; }
    double CellSize() const { return cellSize; }
    int Count() const { return int(entityCell.size()); }
    int CellOf(double x, double y) const { return cellIndex(x, y); }

private:
    friend SpatialGrid NewSpatialGridWithCapacity(int capacity, double worldW, double worldH, double cellSize);
    friend struct RadiusIterator;

    struct overflowChunk {
        int next = -1;
        int count = 0;
        std::array<int, chunkEntries> entries{};
    };
    struct cellList {
        int offset = 0;  // first slot in inlineArena
        int length = 0;
    };

    // The column and row as truncToInt and a clamp to the grid give them:
    // below 0, NaN and past int64's range land in 0. Both at once, clamped
    // on the doubles, so no 64-bit range check runs.
    int cellIndex(double x, double y) const {
        const __m128d t = _mm_mul_pd(_mm_set_pd(y, x), _mm_set1_pd(invCellSize));
        const __m128d in = _mm_cmplt_pd(t, _mm_set1_pd(9223372036854775808.0));
        const __m128d c = _mm_and_pd(_mm_min_pd(_mm_max_pd(t, _mm_setzero_pd()), lastCell), in);
        const __m128i i = _mm_cvttpd_epi32(c);
        return _mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1)) * width + _mm_cvtsi128_si32(i);
    }
    void resetCells();
    void prepareStorage(int n);
    int requiredOverflowChunks() const;
    void appendToCellPrepared(int cell, int entity);
    void checkQueryBuffer(const std::vector<int>& buf) const;
    void collect(std::vector<int>& buf, int c0, int c1, int r0, int r1) const;
    void appendCell(std::vector<int>& buf, int cell) const;

    double cellSize = 0;
    double invCellSize = 0;
    int width = 0;
    int height = 0;
    __m128d lastCell = _mm_setzero_pd();  // width - 1, height - 1
    std::vector<cellList> cells;
    std::vector<int> inlineArena;
    std::vector<int> overflowHeads;
    std::vector<int> overflowTails;
    std::vector<overflowChunk> overflow;
    int overflowCount = 0;
    std::vector<int> entityCell;
    // Per build part, a count per cell, then where its next entity goes in
    // the cell; each part's row starts on a cache line of its own.
    std::vector<int> partCells;
    size_t partStride = 0;
    // Per part, for LayOutAndPlacePart: each cell's next position for the
    // part's entities, the cell's first chunk and its count in all, a row
    // each, as the other parts still read the counts.
    std::vector<int> partPlaces;
    // Per part, a bit for each cell it counted entities in; each row is a
    // whole number of cache lines long.
    std::vector<uint64_t> partTouched;
    size_t touchedStride = 0;
    bool partsLaid = false;
    bool frozen = false;
};

// A grid prepared for 4,096 entities.
SpatialGrid NewSpatialGrid(double worldW, double worldH, double cellSize);
SpatialGrid NewSpatialGridWithCapacity(int capacity, double worldW, double worldH, double cellSize);

}  // namespace hw::spatial
