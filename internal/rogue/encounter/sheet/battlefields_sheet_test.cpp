// The 57 battlefields of one seed on one sheet, drawn on Mesa: catalogue
// order left to right and top to bottom, then the five arenas. Each cell is
// the 1920 by 1080 screen at a twelfth, with the battlefield's frame, the
// routes (first one brightest) and the cores. HW_UPDATE_GOLDEN=1 rewrites it.

#include <gtest/gtest.h>

#include <array>

#include "fork/drovik/internal/gltest/gltest.hpp"
#include "internal/geom/segment.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/render/testing/frame_allocations.hpp"
#include "internal/render/testing/golden.hpp"
#include "internal/rogue/encounter/templates.hpp"
#include "internal/rogue/encounter/seed_tape.hpp"

namespace hw::rogue::encounter {
namespace {

using shapes::RGBA;

// A cell is 1920 / 12 = 160 by 1080 / 12 = 90, so these sizes and kScale have to change together.
constexpr int kColumns = 8, kCellW = 160, kCellH = 90, kGap = 4;
constexpr double kScale = 1.0 / 12;

void drawCell(drovik::Image* img, const data::LevelDef& l, double ox, double oy) {
    shapes::DrawRect(img, {10, 15, 25, 255}, ox, oy, kCellW, kCellH);
    // The frame spans x 300 to 1900 and y 70 to 1060 in screen units; each coordinate is scaled
    // first and then shifted by the cell's origin.
    shapes::DrawRectOutline(img, {60, 70, 90, 255}, ox + 300 * kScale, oy + 70 * kScale, 1600 * kScale, 990 * kScale, 1);
    constexpr std::array<RGBA, 4> routes = {RGBA{0, 255, 255, 255}, RGBA{255, 0, 255, 255}, RGBA{255, 190, 60, 255},
                                            RGBA{0, 255, 100, 255}};
    for (size_t i = 0; i < l.Paths.size(); i++) {
        const auto line = geom::TessellatePath(l.Paths[i].Points, 4.0);
        // Starts at 1 because each step joins a point to the one before it. Colours repeat after
        // four routes.
        for (size_t k = 1; k < line.size(); k++)
            shapes::DrawLine(img, routes[i % routes.size()], ox + line[k - 1].X * kScale, oy + line[k - 1].Y * kScale,
                             ox + line[k].X * kScale, oy + line[k].Y * kScale, 1.2);
        const auto& start = l.Paths[i].Points.front();
        shapes::DrawFilledPolygon(img, {255, 255, 255, 200}, ox + start.X * kScale, oy + start.Y * kScale, 1.6, 4, 0);
    }
    // Drawn after the routes, so a route that ends on a core does not cover it.
    for (const auto& c : l.GetCorePositions())
        shapes::DrawFilledPolygon(img, {255, 50, 50, 255}, ox + c.X * kScale, oy + c.Y * kScale, 3, 6, 0);
}

TEST(BattlefieldSheet, FiftySevenBattlefieldsOfOneSeed) {
    auto& gl = drovik::testgl::start();
    if (!gl.failure.empty()) GTEST_SKIP() << gl.failure;
    shapes::InitRuntimePrimitives();
    std::vector<const LevelTemplate*> all;
    for (const auto& t : LevelTemplates()) all.push_back(&t);
    // The binding refers to the table's own element, so the stored pointer stays valid after the
    // loop.
    for (const auto& [id, t] : BossArenaTemplates()) all.push_back(&t);
    ASSERT_EQ(all.size(), 57u);

    // Rounds up: (57 + 7) / 8 gives 8 rows, the last holding a single cell. The sheet comes to
    // 1316 by 756 pixels, with a gap on every side.
    const int rows = int(all.size() + kColumns - 1) / kColumns;
    const int W = kColumns * (kCellW + kGap) + kGap, H = rows * (kCellH + kGap) + kGap;
    auto img = drovik::NewImage(W, H);
    drovik::testgl::frame([&] {
        shapes::DrawRect(img.get(), {0, 0, 0, 255}, 0, 0, W, H);
        for (size_t i = 0; i < all.size(); i++) {
            // A fresh tape per cell makes each battlefield independent of its neighbours, so a
            // generator that draws more or less changes only its own cell.
            data::TapeSource rng(SeedTape(1));
            // Cell 10 sits in column 2, row 1, at x = 4 + 2 x 164 = 332 and y = 4 + 94 = 98.
            drawCell(img.get(), all[i]->Generator(rng), kGap + double(i % kColumns) * (kCellW + kGap),
                     kGap + double(i / kColumns) * (kCellH + kGap));
        }
    });
    rendertesting::golden::expectGolden(HW_GOLDEN_DIR, "battlefields_seed1", drovik::testgl::pixels(img.get()), W, H,
                                        {rendertesting::golden::Count::Channels, 200});
}

}  // namespace
}  // namespace hw::rogue::encounter
