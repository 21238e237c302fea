/*
 * Scales a map's cells to a new grid size and repairs the result when scaling has closed off a
 * spawn. Spawns and cores are mapped first and claim their cells, then the water fills cells still
 * free. A grid built from the result is tested with the flow field, and only if a spawn is cut off
 * does pruning open water until the way is clear. The grid and the water list change together
 * there, so they must describe the same map on entry.
 */
#include "internal/maze/remap.hpp"

#include <algorithm>
#include <cmath>

#include "internal/maze/pathfind.hpp"

namespace hw::maze {

namespace {

int64_t mapAxis(int64_t v, int64_t target, int64_t source) {
    // Product first, then quotient; halves away from zero.
    const double scaled = std::round((double(v) * double(target)) / double(source));
    // Written as a negation so that NaN, such as 0 / 0 from an empty source axis, also gives 0.
    if (!(scaled >= 0)) return 0;
    // Rounding can reach the target itself: row 23 of 24 onto 12 rows gives 11.5, then 12, and
    // becomes 11.
    if (scaled >= double(target)) return target - 1;
    return int64_t(scaled);
}

GridCell mapCell(GridCell c, const MazeMapDef& m, int64_t cols, int64_t rows) {
    return {mapAxis(c.Col, cols, m.Cols), mapAxis(c.Row, rows, m.Rows)};
}

}  // namespace

bool allSpawnsReachable(const MazeGrid& g, const std::vector<GridCell>& spawns, const std::vector<GridCell>& cores) {
    const FlowField f = ComputeFlowField(g, cores);
    for (GridCell s : spawns) {
        const int64_t i = s.Row * g.Cols + s.Col;
        if (i < 0 || size_t(i) >= f.Dist.size() || f.Dist[size_t(i)] < 0) return false;
    }
    return true;
}

std::vector<GridCell> pruneWaterForPathing(MazeGrid& g, std::vector<GridCell> water, const std::vector<GridCell>& spawns,
                                           const std::vector<GridCell>& cores) {
    // Taken before the list shrinks. Each pass opens one entry, so this many passes can open them
    // all.
    const size_t passes = water.size();
    std::vector<uint8_t> reached(g.Cells.size());
    std::vector<int64_t> queue;
    queue.reserve(g.Cells.size());
    for (size_t pass = 0; pass < passes; ++pass) {
        if (allSpawnsReachable(g, spawns, cores) || water.empty()) break;
        std::fill(reached.begin(), reached.end(), 0);
        queue.clear();
        for (GridCell s : spawns) {
            const int64_t i = s.Row * g.Cols + s.Col;
            if (i < 0 || size_t(i) >= reached.size() || !g.IsPassable(s.Col, s.Row) || reached[size_t(i)]) continue;
            reached[size_t(i)] = 1;
            queue.push_back(i);
        }
        for (size_t head = 0; head < queue.size(); ++head) {
            const int64_t col = queue[head] % g.Cols, row = queue[head] / g.Cols;
            for (cellOffset o : neighbourOffsets) {
                const int64_t nc = col + o.dc, nr = row + o.dr;
                if (!g.IsPassable(nc, nr) || reached[size_t(nr * g.Cols + nc)]) continue;
                reached[size_t(nr * g.Cols + nc)] = 1;
                queue.push_back(nr * g.Cols + nc);
            }
        }
        size_t best = 0;
        // Below the lowest score, so a cell is picked even when no water touches the reached area.
        int bestScore = -1;
        for (size_t k = 0; k < water.size(); ++k) {
            int score = 0;
            for (cellOffset o : neighbourOffsets) {
                const int64_t nc = water[k].Col + o.dc, nr = water[k].Row + o.dr;
                if (g.InBounds(nc, nr) && reached[size_t(nr * g.Cols + nc)]) ++score;
            }
            // Strictly greater, so the earliest entry wins a tie.
            if (score > bestScore) best = k, bestScore = score;
        }
        g.SetCell(water[best].Col, water[best].Row, CellOpen);
        // The last entry fills the gap, which changes the order for later ties: opening b in a, b,
        // c, d leaves a, d, c.
        water[best] = water.back();
        water.pop_back();
    }
    return water;
}

MazeMapDef RemapMazeMap(const MazeMapDef& m, int64_t cols, int64_t rows, double cellSize) {
    // At least one cell per axis, so mapAxis always has a valid index to return.
    cols = std::max<int64_t>(cols, 1);
    rows = std::max<int64_t>(rows, 1);
    MazeMapDef out;
    out.ID = m.ID;
    out.Name = m.Name;
    out.Description = m.Description;
    out.Cols = cols;
    out.Rows = rows;
    out.CellSize = cellSize;
    out.Currency = m.Currency;
    out.Lives = m.Lives;
    out.Waves = m.Waves;
    out.Difficulty = m.Difficulty;
    for (GridCell c : m.Spawns) out.Spawns.push_back(mapCell(c, m, cols, rows));
    for (GridCell c : m.Cores) out.Cores.push_back(mapCell(c, m, cols, rows));
    // A flat set in first-occurrence order, so that pruning's ties break the
    // same way on every run and a replay plays back what was recorded.
    std::vector<uint8_t> taken(size_t(cols * rows), 0);
    // Marked before the water, so no water cell can cover a spawn or a core.
    for (GridCell c : out.Spawns) taken[size_t(c.Row * cols + c.Col)] = 1;
    for (GridCell c : out.Cores) taken[size_t(c.Row * cols + c.Col)] = 1;
    for (GridCell w : m.Water) {
        const GridCell c = mapCell(w, m, cols, rows);
        uint8_t& t = taken[size_t(c.Row * cols + c.Col)];
        if (t) continue;
        t = 1;
        out.Water.push_back(c);
    }
    MazeGrid g = NewMazeGrid(out, 0, 0);
    if (!allSpawnsReachable(g, out.Spawns, out.Cores))
        out.Water = pruneWaterForPathing(g, std::move(out.Water), out.Spawns, out.Cores);
    return out;
}

}  // namespace hw::maze

