/*
 * Draws the maze board: a cached image of grid lines, animated water over blocked cells, and
 * pulsing core markers. ensureMazeGridCache rebuilds the image and the water mask together when
 * the grid's fingerprint or pixel size changes. drawMazeWater only uses the mask it finds, so the
 * cache must have been ensured before it, as drawMazeGrid does.
 */
#include <bit>
#include <cmath>

#include "internal/render/shapes/water.hpp"
#include "internal/scenes/gameplay/render/layers.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/text.hpp"

namespace hw::gameplay::render {

namespace {

// What the grid cache shows: its size and the blocked cells. Towers on cells
// are not part of it, so placing one does not redraw it.
uint64_t mazeFingerprint(const maze::MazeGrid& g, double scale) {
    uint64_t h = 1469598103934665603ull;
    // Each step multiplies after the xor, so the order of values counts: the same number of
    // blocked cells in other places gives another hash.
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(uint64_t(g.Cols)), mix(uint64_t(g.Rows)), mix(std::bit_cast<uint64_t>(g.CellSize));
    mix(std::bit_cast<uint64_t>(scale));
    for (int64_t r = 0; r < g.Rows; ++r)
        for (int64_t c = 0; c < g.Cols; ++c) mix(g.Get(c, r) == 1);
    // Setting the low bit keeps the result from ever being 0, the value that marks a cache with
    // nothing drawn yet.
    return h | 1;
}

}  // namespace

void ensureMazeGridCache(battlefieldRenderer& r, const World& w) {
    const auto* g = w.enemySide.maze.grid.get();
    if (g == nullptr) return;
    const double s = shapes::LayoutScale();
    // Image size is in scaled pixels, cut to whole numbers: 10 columns of 40 at scale 1.5 make
    // 600. A size of zero or less leaves the old cache as it was.
    const int cw = int(g->Cols * g->CellSize * s), ch = int(g->Rows * g->CellSize * s);
    if (cw <= 0 || ch <= 0) return;
    if (!r.mazeGridCache || r.mazeGridCache->Size() != std::pair<int, int>{cw, ch}) {
        r.mazeGridCache = drovik::NewImage(cw, ch);
        // A new image is blank, so the stored fingerprint must not match even if the cells are
        // unchanged.
        r.mazeFingerprint = 0;
    }
    const uint64_t fp = mazeFingerprint(*g, s);
    if (fp == r.mazeFingerprint) return;
    auto* img = r.mazeGridCache.get();
    img->Clear();
    // These are unscaled layout units; only the image size above and the offset in drawMazeGrid
    // are multiplied by the scale.
    const double cell = g->CellSize, gw = g->Cols * cell, gh = g->Rows * cell;
    // Without the water shader the blocked cells are flat dark-blue squares.
    if (shapes::waterGridProgram() == nullptr)
        for (int row = 0; row < g->Rows; ++row)
            for (int col = 0; col < g->Cols; ++col)
                if (g->Get(col, row) == 1) shapes::DrawRect(img, rgba(0, 40, 80, 180), col * cell, row * cell, cell, cell);
    const RGBA line = rgba(0, 255, 255, 20);
    // The bound is inclusive to draw the closing edge: 10 columns need 11 lines.
    for (int col = 0; col <= g->Cols; ++col) shapes::DrawLine(img, line, col * cell, 0, col * cell, gh, 1);
    for (int row = 0; row <= g->Rows; ++row) shapes::DrawLine(img, line, 0, row * cell, gw, row * cell, 1);
    // The water mask follows the same blocked cells; none without the water shader.
    if (r.mazeWater) r.mazeWater->Deallocate();
    r.mazeWater = shapes::NewWaterRenderer(g->Cols, g->Rows, cell);
    if (r.mazeWater)
        for (int row = 0; row < g->Rows; ++row)
            for (int col = 0; col < g->Cols; ++col)
                if (g->Get(col, row) == 1) r.mazeWater->SetMaskCell(col, row, true);
    // Stored last, once both image and mask show these cells.
    r.mazeFingerprint = fp;
}

void drawMazeGrid(frameCtx& f) {
    const auto* g = f.w.enemySide.maze.grid.get();
    if (g == nullptr) return;
    ensureMazeGridCache(f.r, f.w);
    if (!f.r.mazeGridCache) return;
    drovik::DrawImageOptions op;
    const double s = shapes::LayoutScale();
    // The image holds no origin, so moving the grid changes only this offset and needs no redraw.
    op.GeoM.Translate(g->OriginX * s, g->OriginY * s);
    f.dst->DrawImage(f.r.mazeGridCache.get(), &op);
}

void drawMazeWater(frameCtx& f) {
    const auto* g = f.w.enemySide.maze.grid.get();
    if (g == nullptr || !f.r.mazeWater) return;
    f.r.mazeWater->Draw(f.dst, g->OriginX, g->OriginY, f.t);
}

void drawMazeSpawnsAndCores(frameCtx& f) {
    const auto* g = f.w.enemySide.maze.grid.get();
    if (g == nullptr) return;
    // The pulse swings between 0.4 and 1, which puts the outline's alpha between 80 and 200.
    const double p = 0.7 + 0.3 * std::sin(3 * f.t), cell = g->CellSize;
    for (const auto& c : f.w.enemySide.maze.cores) {
        // Half a cell is added to reach the centre: origin 100, cell 40 and column 3 give 240. The
        // outline then starts at 222 and is 36 wide, 2 inside the cell on each side.
        const double cx = g->OriginX + (c.Col + 0.5) * cell, cy = g->OriginY + (c.Row + 0.5) * cell;
        shapes::DrawRectOutline(f.dst, rgba(0, 255, 255, byteOf(200 * p)), cx - cell / 2 + 2, cy - cell / 2 + 2, cell - 4,
                                cell - 4, 2);
        ui::DrawUITextSized(f.dst, "C", int(cx - 4), int(cy - 6), 10, rgba(0, 255, 255, 255));
    }
}

}  // namespace hw::gameplay::render
