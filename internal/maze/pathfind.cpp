/*
 * Searches outward from the cores, so one pass gives the cells it reaches a distance and the next
 * cell to walk to, whatever the number of spawns. The path functions only follow those links, so
 * the field has to be computed again once the grid changes. The placement test runs the same
 * search with a tower on the grid for a moment.
 */
#include "internal/maze/pathfind.hpp"

namespace hw::maze {

FlowField ComputeFlowField(const MazeGrid& g, const std::vector<GridCell>& cores) {
    const size_t n = g.Cells.size();
    FlowField f{std::vector<int64_t>(n, -1), std::vector<int64_t>(n, -1)};
    // A plain array as the queue: every cell enters at most once, each core once per listing.
    std::vector<int64_t> queue;
    queue.reserve(n + cores.size());
    for (GridCell c : cores) {
        // A core inside the grid starts the search without a test of its cell type.
        if (!g.InBounds(c.Col, c.Row)) continue;
        const int64_t i = c.Row * g.Cols + c.Col;
        f.Dist[size_t(i)] = 0;
        queue.push_back(i);
    }
    for (size_t head = 0; head < queue.size(); ++head) {
        const int64_t i = queue[head];
        const int64_t col = i % g.Cols, row = i / g.Cols;
        for (cellOffset o : neighbourOffsets) {
            const int64_t nc = col + o.dc, nr = row + o.dr;
            if (!g.IsPassable(nc, nr)) continue;
            const auto ni = size_t(nr * g.Cols + nc);
            // Cells leave the queue in order of distance, so the first visit is the shortest and
            // later ties change nothing. Core order and neighbour order thus pick the route.
            if (f.Dist[ni] >= 0) continue;
            f.Dist[ni] = f.Dist[size_t(i)] + 1;
            f.Next[ni] = i;
            queue.push_back(int64_t(ni));
        }
    }
    return f;
}

std::vector<geom::Vec2> BuildPath(const MazeGrid& g, const std::vector<int64_t>& next, int64_t col, int64_t row) {
    if (!g.InBounds(col, row)) return {};
    int64_t i = row * g.Cols + col;
    if (size_t(i) >= next.size()) return {};
    // Next is -1 for a core and for an unreached cell alike; only the grid tells them apart.
    if (next[size_t(i)] == -1 && g.Get(col, row) != CellCore) return {};
    std::vector<geom::Vec2> pts;
    // A list that does not belong to this grid could loop; no path is longer than the grid.
    for (size_t steps = 0; steps <= g.Cells.size(); ++steps) {
        const int64_t c = i % g.Cols, r = i / g.Cols;
        pts.push_back(g.CellCenter(c, r));
        if (g.Get(c, r) == CellCore) return pts;
        i = next[size_t(i)];
        if (i < 0 || size_t(i) >= next.size() || size_t(i) >= g.Cells.size()) return {};
    }
    return {};
}

std::vector<std::vector<geom::Vec2>> BuildSpawnPaths(const MazeGrid& g, const std::vector<int64_t>& next,
                                                     const std::vector<GridCell>& spawns) {
    std::vector<std::vector<geom::Vec2>> out;
    for (GridCell s : spawns) {
        auto p = BuildPath(g, next, s.Col, s.Row);
        if (!p.empty()) out.push_back(std::move(p));
    }
    return out;
}

bool ValidatePlacement(MazeGrid& g, const std::vector<GridCell>& spawns, const std::vector<GridCell>& cores,
                       int64_t col, int64_t row) {
    const CellType was = g.Get(col, row);
    g.SetCell(col, row, CellTower);
    const FlowField f = ComputeFlowField(g, cores);
    // Put back before the loop, which can return early. Outside the grid neither SetCell changes
    // anything.
    g.SetCell(col, row, was);
    for (GridCell s : spawns) {
        if (!g.InBounds(s.Col, s.Row) || f.Dist[size_t(s.Row * g.Cols + s.Col)] < 0) return false;
    }
    return true;
}

}  // namespace hw::maze
