/*
 * Buckets entities into the cells of a uniform grid, so that a query reads just the cells its area
 * overlaps. A cell's first entries sit in its fixed stretch of inlineArena and the rest in a chain
 * of overflow chunks, while entityCell records each entity's cell and its capacity sets the entity
 * limit. Entities arrive singly through the inserts or in bulk from a list of cells. A bulk build
 * in parts runs CountPart for every part, then either LayOutParts and PlacePart, or ReadyParts and
 * LayOutAndPlacePart; all counts must be finished before any layout reads them. Queries do no
 * distance test.
 */
#include "internal/spatial/grid.hpp"

#include <algorithm>
#include <bit>
#include <limits>

#include "internal/core/panic.hpp"

namespace hw::spatial {

namespace {

using detail::truncToInt;

// The low end is not limited to the last cell and clampHigh leaves negatives alone, so a range
// wholly outside the grid comes out reversed and therefore empty. With 10 columns, cells 12 to 14
// become 12 to 9.
int clampLow(int64_t v) { return v < 0 ? 0 : int(std::min<int64_t>(v, std::numeric_limits<int>::max())); }
int clampHigh(int64_t v, int last) {
    if (v > last) return last;
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return int(v);
}

}  // namespace

SpatialGrid NewSpatialGrid(double worldW, double worldH, double cellSize) {
    return NewSpatialGridWithCapacity(4096, worldW, worldH, cellSize);
}

SpatialGrid NewSpatialGridWithCapacity(int capacity, double worldW, double worldH, double cellSize) {
    SpatialGrid g;
    g.cellSize = cellSize;
    g.invCellSize = 1 / cellSize;
    // The extra cell holds what lies past the last whole one: a width of 1000 with cells of 64
    // gives 15 + 1 = 16 columns, and 1024 gives 17, the last for points exactly on the far edge.
    g.width = int(truncToInt(worldW / cellSize) + 1);
    g.height = int(truncToInt(worldH / cellSize) + 1);
    if (g.width < 1) g.width = 1;
    if (g.height < 1) g.height = 1;
    // _mm_set_pd takes the high lane first, so the column limit is in the low lane and the row
    // limit in the high one.
    g.lastCell = _mm_set_pd(g.height - 1, g.width - 1);
    size_t k = size_t(g.width) * size_t(g.height);
    g.cells.resize(k);
    g.inlineArena.resize(k * SpatialGrid::inlineSlots);
    g.overflowHeads.resize(k);
    g.overflowTails.resize(k);
    // Each part's row of counts is rounded up to 16 ints, 64 bytes: 100 cells take 112.
    g.partStride = (k + 15) / 16 * 16;
    g.partCells.resize(g.partStride * SpatialGrid::buildParts);
    // Three rows for each part: its next places, the cells' first chunks and the cells' totals.
    g.partPlaces.resize(3 * g.partStride * SpatialGrid::buildParts);
    // One bit for each cell in 64-bit words, rounded up to 8 words: 1000 cells take 16 words.
    g.touchedStride = (k + 511) / 512 * 8;
    g.partTouched.resize(g.touchedStride * SpatialGrid::buildParts);
    g.resetCells();
    g.prepareStorage(capacity);
    return g;
}

// A cell's inline offset is fixed by its index; -1 marks a cell without chunks.
void SpatialGrid::resetCells() {
    for (size_t i = 0; i < cells.size(); ++i) {
        cells[i] = {int(i) * inlineSlots, 0};
        overflowHeads[i] = -1;
        overflowTails[i] = -1;
    }
}

// Counts chunks for a spread that opens many of them: a cell's first chunk costs inlineSlots + 1
// entities, and a further one chunkEntries more. If inlineSlots were 4 and chunkEntries 8, 100
// entities in 10 cells would give m = 10, leave 50, and need 10 + 6 = 16 chunks.
int SpatialGrid::requiredOverflowChunks() const {
    int64_t c = int64_t(entityCell.capacity());
    int64_t k = int64_t(cells.size());
    if (c <= inlineSlots || k <= 0) return 0;
    int64_t m = std::min<int64_t>(k, c / (inlineSlots + 1));
    return int(m + (c - (inlineSlots + 1) * m) / chunkEntries);
}

// The reserve comes first because the chunk count is worked out from the resulting capacity, which
// may exceed n. Storage only grows here.
void SpatialGrid::prepareStorage(int n) {
    if (n < 0) n = 0;
    if (entityCell.capacity() < size_t(n)) entityCell.reserve(size_t(n));
    size_t need = size_t(requiredOverflowChunks());
    if (overflow.size() < need) overflow.resize(need);  // keeps the chunks in use
}

// Also lifts the freeze, so Insert may grow the grid again afterwards.
void SpatialGrid::PrepareCapacity(int entities) {
    if (!entityCell.empty()) hw::panicf("spatial: PrepareCapacity requires an empty grid");
    frozen = false;
    prepareStorage(entities);
}

void SpatialGrid::Prepare(int entities, int) { PrepareCapacity(entities); }

// Unlike PrepareCapacity this accepts a grid with entities in it, and a frozen grid passes as long
// as it already has the room.
void SpatialGrid::EnsureCapacity(int entities) {
    if (entityCell.capacity() >= size_t(std::max(entities, 0))) return;
    if (frozen) hw::panicf("spatial: frozen grid capacity exceeded");
    prepareStorage(entities);
}

Capacity SpatialGrid::StorageCapacity() const {
    int64_t c = int64_t(entityCell.capacity());
    return {c, c, int64_t(chunkEntries) * int64_t(overflow.size()) + int64_t(inlineSlots) * int64_t(cells.size())};
}

// Keeps all storage. Old chunk contents may stay, since a chunk's link and count are set again
// when it is next taken.
void SpatialGrid::Clear() {
    resetCells();
    overflowCount = 0;
    entityCell.clear();
}

// Checks no limits: the caller must have made sure that a free chunk exists if this entity needs
// one. The cell's length stops at inlineSlots and does not count overflow entries.
void SpatialGrid::appendToCellPrepared(int cell, int entity) {
    cellList& cl = cells[size_t(cell)];
    if (cl.length < inlineSlots) {
        inlineArena[size_t(cl.offset + cl.length)] = entity;
        ++cl.length;
        return;
    }
    int tail = overflowTails[size_t(cell)];
    if (tail < 0 || overflow[size_t(tail)].count >= chunkEntries) {
        int idx = overflowCount++;
        overflowChunk& ch = overflow[size_t(idx)];
        ch.next = -1;
        ch.count = 0;
        // The cell's first chunk becomes its head; a later one is linked behind the full tail.
        if (tail < 0) {
            overflowHeads[size_t(cell)] = idx;
        } else {
            overflow[size_t(tail)].next = idx;
        }
        overflowTails[size_t(cell)] = idx;
        tail = idx;
    }
    overflowChunk& ch = overflow[size_t(tail)];
    ch.entries[size_t(ch.count)] = entity;
    ++ch.count;
}

// Both limits are tested before anything is written, so a refused insert leaves the grid as it
// was.
std::pair<int, bool> SpatialGrid::TryInsert(double x, double y) {
    if (entityCell.size() >= entityCell.capacity()) return {-1, false};
    int cell = cellIndex(x, y);
    if (cells[size_t(cell)].length >= inlineSlots) {
        int tail = overflowTails[size_t(cell)];
        // Even with no free chunk left, a cell whose tail chunk has room can still take the
        // entity.
        bool needChunk = tail < 0 || overflow[size_t(tail)].count >= chunkEntries;
        if (needChunk && size_t(overflowCount) >= overflow.size()) return {-1, false};
    }
    int e = int(entityCell.size());
    appendToCellPrepared(cell, e);
    entityCell.push_back(cell);
    return {e, true};
}

int SpatialGrid::InsertPrepared(double x, double y) { return InsertPreparedAt(cellIndex(x, y)); }

// Replaces the grid's contents; entity e is the list's e-th entry. The counted path needs no Clear
// because LayOutParts rewrites every cell's list.
void SpatialGrid::BuildPrepared(const int* cellOf, int n) {
    // Counted first, each cell's storage is laid out at once and runs of
    // neighbours sharing a cell are written together.
    CountPart(cellOf, n, 0, 1);
    if (LayOutParts(n, 1)) return PlacePart(cellOf, n, 0, 1);
    Clear();
    for (int e = 0; e < n; ++e) appendToCellPrepared(cellOf[e], e);
    entityCell.assign(cellOf, cellOf + n);
}

// Counts one part's slice of the list. A part writes only its own rows, so different parts can run
// at the same time.
void SpatialGrid::CountPart(const int* cellOf, int n, int part, int parts) {
    if (part < 0 || part >= buildParts || partCells.empty() || partTouched.empty()) return;
    int* counts = partCells.data() + size_t(part) * partStride;
    uint64_t* row = partTouched.data() + size_t(part) * touchedStride;
    // The cells' bits are gathered here and written once: a neighbouring
    // part's row may share the row's first or last line.
    std::array<uint64_t, 16> near{};
    // Up to 1024 cells fit the 16 local words; a larger grid sets its bits in the row directly.
    uint64_t* touched = touchedStride <= near.size() ? near.data() : row;
    std::fill_n(counts, cells.size(), 0);
    std::fill_n(touched, touchedStride, 0);
    // Neighbours in the list mostly share a cell: a run costs one count.
    for (int e = PartStart(n, part, parts), end = PartStart(n, part + 1, parts); e < end;) {
        const int c = cellOf[e];
        const int from = e;
        while (++e < end && cellOf[e] == c) {}
        counts[c] += e - from;
        // Cell 130, for example, is bit 2 of word 2.
        touched[size_t(c) / 64] |= uint64_t(1) << (c % 64);
    }
    if (touched != row) std::copy_n(touched, touchedStride, row);
}

// Turns the parts' counts into starting places, in one thread. For one cell, counts of 3, 2 and 4
// become starts 0, 3 and 5 with a total of 9. The counts are overwritten, so CountPart must run
// again before the next layout.
bool SpatialGrid::LayOutParts(int n, int parts) {
    if (parts < 1 || parts > buildParts || cells.empty() || size_t(n) > entityCell.capacity()) return false;
    const size_t k = cells.size();
    int chunks = 0;
    for (size_t c = 0; c < k; ++c) {
        int total = 0;
        for (int p = 0; p < parts; ++p) total += partCells[size_t(p) * partStride + c];
        if (total > inlineSlots) chunks += (total - inlineSlots + chunkEntries - 1) / chunkEntries;
    }
    // The first pass only reads, so a refusal here leaves the counts and the cell lists untouched.
    if (size_t(chunks) > overflow.size()) return false;
    // Each cell's chunks follow one another, so a position in the cell
    // finds its chunk without walking the chain.
    overflowCount = 0;
    for (size_t c = 0; c < k; ++c) {
        int total = 0;
        for (int p = 0; p < parts; ++p) {
            int& at = partCells[size_t(p) * partStride + c];
            const int count = at;
            at = total;
            total += count;
        }
        cells[c] = {int(c) * inlineSlots, std::min(total, inlineSlots)};
        overflowHeads[c] = overflowTails[c] = -1;
        for (int left = total - inlineSlots; left > 0; left -= chunkEntries) {
            const int idx = overflowCount++;
            overflowChunk& ch = overflow[size_t(idx)];
            ch.next = -1;
            // All of a cell's chunks but the last are full, which PlacePart relies on to find a
            // place by division.
            ch.count = std::min(left, chunkEntries);
            if (overflowTails[c] < 0) {
                overflowHeads[c] = idx;
            } else {
                overflow[size_t(overflowTails[c])].next = idx;
            }
            overflowTails[c] = idx;
        }
    }
    // Each part writes its own entities' cells as it places them. A size
    // kept from the last build (the usual case) writes nothing here.
    entityCell.resize(size_t(n));
    return true;
}

// Needs LayOutParts to have succeeded with the same n and parts. Parts start at separate places in
// each cell, so they write separate slots, and a cell's entities keep list order however many
// parts there are.
void SpatialGrid::PlacePart(const int* cellOf, int n, int part, int parts) {
    if (part < 0 || part >= buildParts || partCells.empty()) return;
    int* next = partCells.data() + size_t(part) * partStride;
    const int first = PartStart(n, part, parts), last = PartStart(n, part + 1, parts);
    std::copy(cellOf + first, cellOf + last, entityCell.begin() + first);
    for (int e = first, end = last; e < end;) {
        const int c = cellOf[e];
        int at = next[c];
        for (; at < inlineSlots && e < end && cellOf[e] == c; ++e, ++at) inlineArena[size_t(c * inlineSlots + at)] = e;
        if (at >= inlineSlots) {
            int q = at - inlineSlots;
            overflowChunk* ch = &overflow[size_t(overflowHeads[size_t(c)] + q / chunkEntries)];
            for (int k = q % chunkEntries; e < end && cellOf[e] == c; ++e, ++at) {
                // The step to the next chunk waits until there is an entry to write, so a run that
                // exactly fills the last chunk never follows its -1 link.
                if (k == chunkEntries) ch = &overflow[size_t(ch->next)], k = 0;
                ch->entries[size_t(k++)] = e;
            }
        }
        // Saved so that a later run of the same cell in this part carries on from here.
        next[c] = at;
    }
}

// The single-threaded step before LayOutAndPlacePart: entityCell gets its size here because the
// parts then write into it side by side.
bool SpatialGrid::ReadyParts(int n, int parts) {
    // Cleared before the checks, so neither a refusal nor a lack of chunks leaves an earlier
    // build's true standing.
    partsLaid = false;
    if (parts < 1 || parts > buildParts || cells.empty() || partPlaces.empty() || n < 0 ||
        size_t(n) > entityCell.capacity())
        return false;
    entityCell.resize(size_t(n));
    return true;
}

// Does the work of LayOutParts and PlacePart without a serial step between them: each part derives
// the same totals and chunk numbers for itself, then writes only its own share. The counts are
// read by all parts and stay unchanged.
void SpatialGrid::LayOutAndPlacePart(const int* cellOf, int n, int part, int parts) {
    if (part < 0 || part >= parts || parts > buildParts || partPlaces.empty()) return;
    const size_t k = cells.size();
    const int* mine = partCells.data() + size_t(part) * partStride;
    int* next = partPlaces.data() + 3 * size_t(part) * partStride;
    int* head = next + partStride;
    int* totals = head + partStride;
    // Each cell's total, this part's first place in it and its first chunk,
    // the chunks numbered in cell order as LayOutParts numbers them. Only
    // the cells some part counted are read: the counts were written on the
    // other cores, and most cells are empty.
    int chunks = 0;
    for (size_t w = 0; w < touchedStride; ++w) {
        uint64_t any = 0;
        for (int p = 0; p < parts; ++p) any |= partTouched[size_t(p) * touchedStride + w];
        // Clearing the lowest set bit each round visits the word's marked cells in rising order.
        for (; any != 0; any &= any - 1) {
            const size_t c = w * 64 + size_t(std::countr_zero(any));
            int total = 0;
            for (int p = 0; p < parts; ++p) {
                // The sum so far is what earlier parts hold: with counts 3, 2 and 4, part 1 starts
                // at 3.
                if (p == part) next[c] = total;
                total += partCells[size_t(p) * partStride + c];
            }
            head[c] = chunks, totals[c] = total;
            if (total > inlineSlots) chunks += (total - inlineSlots + chunkEntries - 1) / chunkEntries;
        }
    }
    // Every part comes to the same answer: none writes anything.
    if (size_t(chunks) > overflow.size()) return;
    // This part's share of the cells' lists, and the chunks whose first
    // entry is its own, so a chunk's first line has one writer.
    auto held = [&](size_t c) {
        for (int p = 0; p < parts; ++p)
            if (partTouched[size_t(p) * touchedStride + c / 64] >> (c % 64) & 1) return true;
        return false;
    };
    // The lists are divided by cell index, not by who has entities there: 100 cells in 3 parts
    // split as 0 to 32, 33 to 65 and 66 to 99.
    for (size_t c = k * size_t(part) / size_t(parts), end = k * size_t(part + 1) / size_t(parts); c < end; ++c) {
        // Totals were written just for marked cells, so an unmarked one may hold a number from an
        // earlier build and must be taken as 0.
        const int total = held(c) ? totals[c] : 0, over = total - inlineSlots;
        cells[c] = {int(c) * inlineSlots, std::min(total, inlineSlots)};
        overflowHeads[c] = over > 0 ? head[c] : -1;
        // The last chunk follows from the count: with chunks of 8, 8 entries over end in the head
        // chunk and 9 in the one after it.
        overflowTails[c] = over > 0 ? head[c] + (over - 1) / chunkEntries : -1;
    }
    const uint64_t* own = partTouched.data() + size_t(part) * touchedStride;
    for (size_t w = 0; w < touchedStride; ++w) {
        for (uint64_t bits = own[w]; bits != 0; bits &= bits - 1) {
            const size_t c = w * 64 + size_t(std::countr_zero(bits));
            // This part's places past the cell's inline room: [from, to).
            const int over = totals[c] - inlineSlots, from = std::max(next[c] - inlineSlots, 0);
            const int to = next[c] + mine[c] - inlineSlots;
            // Rounding up skips a chunk that an earlier part begins. With chunks of 8, places 5 to
            // 19 give j = 1 and 2, whose first entries are places 8 and 16; chunk 0 belongs to the
            // part holding place 0.
            for (int j = (from + chunkEntries - 1) / chunkEntries; j * chunkEntries < to; ++j) {
                const int idx = head[c] + j, left = over - j * chunkEntries;
                overflowChunk& ch = overflow[size_t(idx)];
                ch.next = left > chunkEntries ? idx + 1 : -1;
                ch.count = std::min(left, chunkEntries);
            }
        }
    }
    // One writer is enough as all parts reach the same count. Both values are settled only when
    // part 0 has got this far, and the grid is complete only when every part has returned.
    if (part == 0) overflowCount = chunks, partsLaid = true;
    // A cell's chunks follow one another: a position finds its chunk by
    // count, not through links another part may still be writing.
    const int first = PartStart(n, part, parts), last = PartStart(n, part + 1, parts);
    std::copy(cellOf + first, cellOf + last, entityCell.begin() + first);
    for (int e = first; e < last;) {
        const int c = cellOf[e];
        int at = next[c];
        for (; at < inlineSlots && e < last && cellOf[e] == c; ++e, ++at) inlineArena[size_t(c * inlineSlots + at)] = e;
        if (at >= inlineSlots) {
            const int q = at - inlineSlots;
            overflowChunk* ch = &overflow[size_t(head[c] + q / chunkEntries)];
            for (int j = q % chunkEntries; e < last && cellOf[e] == c; ++e, ++at) {
                if (j == chunkEntries) ++ch, j = 0;
                ch->entries[size_t(j++)] = e;
            }
        }
        next[c] = at;
    }
}

// Makes no room and tests none; space for the entity and a possible chunk must be there already,
// where TryInsert would refuse.
int SpatialGrid::InsertPreparedAt(int cell) {
    int e = int(entityCell.size());
    appendToCellPrepared(cell, e);
    entityCell.push_back(cell);
    return e;
}

int SpatialGrid::Insert(double x, double y) {
    if (frozen) return InsertPrepared(x, y);
    if (entityCell.size() >= entityCell.capacity()) {
        size_t c = entityCell.capacity();
        // Doubling keeps regrowth rare, and prepareStorage enlarges the chunk pool along with the
        // entity capacity.
        prepareStorage(c == 0 ? 1 : int(c * 2));
    }
    return InsertPrepared(x, y);
}

// A query can return every entity, so on a frozen grid the buffer must have room for all of them
// up front; filling it then needs no allocation.
void SpatialGrid::checkQueryBuffer(const std::vector<int>& buf) const {
    if (frozen && buf.capacity() < entityCell.size()) hw::panicf("spatial: frozen query result capacity exceeded");
}

// Inline entries come first, then the chain from its head, which is the order in which they were
// added.
void SpatialGrid::appendCell(std::vector<int>& buf, int cell) const {
    const cellList& cl = cells[size_t(cell)];
    buf.insert(buf.end(), inlineArena.begin() + cl.offset, inlineArena.begin() + cl.offset + cl.length);
    for (int ch = overflowHeads[size_t(cell)]; ch >= 0; ch = overflow[size_t(ch)].next) {
        const overflowChunk& c = overflow[size_t(ch)];
        buf.insert(buf.end(), c.entries.begin(), c.entries.begin() + c.count);
    }
}

// A reversed range runs no loop and leaves the buffer empty.
void SpatialGrid::collect(std::vector<int>& buf, int c0, int c1, int r0, int r1) const {
    buf.clear();
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) appendCell(buf, r * width + c);
    }
}

// Covers the square around the circle. With cells of 32, x = 100 and a radius of 30 span 70 to
// 130, which is columns 2 to 4.
CellRange SpatialGrid::RadiusCells(double x, double y, double radius) const {
    return {clampLow(truncToInt((x - radius) * invCellSize)), clampHigh(truncToInt((x + radius) * invCellSize), width - 1),
            clampLow(truncToInt((y - radius) * invCellSize)), clampHigh(truncToInt((y + radius) * invCellSize), height - 1)};
}

// Returns everything in the covered cells, so some results can lie beyond the radius; an exact
// test is left to the caller.
std::vector<int>& SpatialGrid::QueryRadius(std::vector<int>& buf, double x, double y, double radius) const {
    checkQueryBuffer(buf);
    const CellRange c = RadiusCells(x, y, radius);
    collect(buf, c.C0, c.C1, c.R0, c.R1);
    return buf;
}

// The cell index is used as given, without clamping, so it must be one of the grid's cells.
std::vector<int>& SpatialGrid::QueryCell(std::vector<int>& buf, int cell) const {
    checkQueryBuffer(buf);
    buf.clear();
    appendCell(buf, cell);
    return buf;
}

// Expects x0 <= x1 and y0 <= y1; corners swapped across cells find nothing.
std::vector<int>& SpatialGrid::QueryRect(std::vector<int>& buf, double x0, double y0, double x1, double y1) const {
    checkQueryBuffer(buf);
    int c0 = clampLow(truncToInt(x0 * invCellSize));
    int c1 = clampHigh(truncToInt(x1 * invCellSize), width - 1);
    int r0 = clampLow(truncToInt(y0 * invCellSize));
    int r1 = clampHigh(truncToInt(y1 * invCellSize), height - 1);
    collect(buf, c0, c1, r0, r1);
    return buf;
}

// Walks the same cells in the same order as QueryRadius but needs no buffer. The iterator points
// at the grid, which must outlive it and stay unchanged during the walk.
RadiusIterator SpatialGrid::IterateRadius(double x, double y, double radius) const {
    RadiusIterator it;
    it.grid = this;
    const CellRange r = RadiusCells(x, y, radius);
    it.minCX = r.C0, it.maxCX = r.C1, it.cy = r.R0, it.maxCY = r.R1;
    it.cx = it.minCX;
    it.inlinePos = 0;
    it.overflowIdx = -1;
    it.overflowPos = 0;
    it.done = it.maxCX < it.minCX || it.maxCY < it.cy;
    return it;
}

// Resumes where the last call stopped: the inline entries, then the chunks, then the next cell of
// the row, then the next row.
std::pair<int, bool> RadiusIterator::Next() {
    while (!done) {
        int cell = cy * grid->width + cx;
        const auto& cl = grid->cells[size_t(cell)];
        if (inlinePos < cl.length) return {grid->inlineArena[size_t(cl.offset + inlinePos++)], true};
        // -1 means that this cell's chain has not been started; between calls in mid-chain the
        // index stays on the chunk being read.
        if (overflowIdx == -1) {
            overflowIdx = grid->overflowHeads[size_t(cell)];
            overflowPos = 0;
        }
        while (overflowIdx >= 0) {
            const auto& ch = grid->overflow[size_t(overflowIdx)];
            if (overflowPos < ch.count) return {ch.entries[size_t(overflowPos++)], true};
            overflowIdx = ch.next;
            overflowPos = 0;
        }
        ++cx;
        if (cx > maxCX) {
            cx = minCX;
            ++cy;
            if (cy > maxCY) {
                done = true;
                break;
            }
        }
        inlinePos = 0;
        overflowIdx = -1;
    }
    // 0 is also a valid entity index, so only the flag tells the end.
    return {0, false};
}

}  // namespace hw::spatial
