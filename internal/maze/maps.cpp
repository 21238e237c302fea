/*
 * Builds thirty maze maps once and hands them out as read-only pointers, as a list or by ID. Each
 * builder draws its water with chained layout calls, gives the other values as a summary and
 * passes both to record, which adds the grid size the maps share. Order within a chain matters,
 * because a gap cuts only water already added. buildCatalogue runs the builders in table order
 * into static storage, and MazeMapByID relies on that order to turn an ID into an index.
 */
#include "internal/maze/maps.hpp"

#include <algorithm>
#include <array>
#include <memory>

namespace hw::maze {

namespace {

// A water list built shape by shape, in the order the layout names them.
// Ranges are inclusive; a gap removes what the list holds so far and spares
// the shapes added after it; duplicates where shapes cross are kept.
struct layout {
    std::vector<GridCell> w;

    // The row comes first, then the column range; colLine takes the column first, so swapping the
    // two names still compiles but draws another wall. A range with a > b adds nothing. Returning
    // *this lets the calls chain.
    layout& rowLine(int64_t r, int64_t a, int64_t b) {
        for (int64_t c = a; c <= b; ++c) w.push_back({c, r});
        return *this;
    }
    layout& colLine(int64_t c, int64_t a, int64_t b) {
        for (int64_t r = a; r <= b; ++r) w.push_back({c, r});
        return *this;
    }
    // Both column bounds come before both row bounds. Cells are added row by row: block(4, 6, 3,
    // 5) adds (4,3), (5,3), (6,3), then row 4, nine cells in all.
    layout& block(int64_t c0, int64_t c1, int64_t r0, int64_t r1) {
        for (int64_t r = r0; r <= r1; ++r)
            for (int64_t c = c0; c <= c1; ++c) w.push_back({c, r});
        return *this;
    }
    // One call removes every copy of a cell, so a gate cut where two walls cross is really open.
    // The remaining cells keep their order.
    layout& gapRect(int64_t c0, int64_t c1, int64_t r0, int64_t r1) {
        std::erase_if(w, [&](GridCell g) { return g.Col >= c0 && g.Col <= c1 && g.Row >= r0 && g.Row <= r1; });
        return *this;
    }
    // Here the row leads, while gapRect wants columns first, hence the reordered arguments.
    layout& gapRow(int64_t r, int64_t a, int64_t b) { return gapRect(a, b, r, r); }
    layout& gapCol(int64_t c, int64_t a, int64_t b) { return gapRect(c, c, a, b); }
    // The layout does not know how many rows the map has, so INT64_MAX stands for "down to the
    // bottom". This also cuts shapes far from the wall it is meant for, if they were added
    // earlier.
    layout& gapCols(int64_t a, int64_t b) { return gapRect(a, b, 0, INT64_MAX); }
};

// The builders fill this by position, so the field order is part of every map's definition.
// Currency, lives and waves share one type: exchanging two of them compiles without complaint and
// changes the map's balance.
struct summary {
    const char* name;
    const char* description;
    int64_t currency, lives, waves;
    double difficulty;
    std::vector<GridCell> spawns, cores;
};

// Both parts arrive by value so their vectors can be moved into the record. A chained layout()
// call ends in an lvalue reference and is copied into the parameter while the temporary still
// lives; builders with a named layout move it in.
MazeMapDef record(int64_t id, summary s, layout l) {
    MazeMapDef m;
    m.ID = id;
    m.Name = s.name;
    m.Description = s.description;
    // With 40 columns and 24 rows, the layouts may use columns 0 to 39 and rows 0 to 23. Shrinking
    // either number would leave cells outside the grid, which NewMazeGrid skips silently.
    m.Cols = 40;
    m.Rows = 24;
    m.CellSize = 40.0;
    m.Water = std::move(l.w);
    m.Spawns = std::move(s.spawns);
    m.Cores = std::move(s.cores);
    m.Currency = s.currency;
    m.Lives = s.lives;
    m.Waves = s.waves;
    m.Difficulty = s.difficulty;
    return m;
}

// The walls are open in turn at the bottom (rows 20 to 23, columns 8 and 24) and at the top (rows
// 0 to 3, columns 16 and 32), so a route has to swing down and up twice.
MazeMapDef mazeMap1() {
    return record(1,
                  {"Training Grid", "Vertical walls create a serpentine path. Learn the basics of maze building.", 400, 20,
                   10, 0.8, {{0, 12}}, {{39, 12}}},
                  layout().colLine(8, 0, 19).colLine(16, 4, 23).colLine(24, 0, 19).colLine(32, 4, 23));
}

// Only rows 8 to 15 are free of the two big blocks. The pillars fill rows 10 to 13, leaving
// two-cell passages above and below each.
MazeMapDef mazeMap2() {
    return record(2,
                  {"The Narrows", "A tight corridor with few build spots. Every tower counts.", 350, 15, 12, 1.0, {{0, 12}},
                   {{39, 12}}},
                  layout()
                      .block(0, 39, 0, 7)
                      .block(0, 39, 16, 23)
                      .block(10, 11, 10, 13)
                      .block(20, 21, 10, 13)
                      .block(30, 31, 10, 13));
}

MazeMapDef mazeMap3() {
    layout l;
    l.rowLine(8, 0, 39).rowLine(16, 0, 39);
    // Each river gets the same four one-cell crossings. The core lies between the rivers, so a
    // route from either spawn needs to cross just one of them.
    for (int64_t c : {5, 15, 25, 35}) l.gapRow(8, c, c).gapRow(16, c, c);
    return record(3,
                  {"Twin Rivers", "Two water streams split the field. Bridge the gaps wisely.", 450, 20, 15, 1.0,
                   {{0, 0}, {0, 23}}, {{39, 12}}},
                  std::move(l));
}

// The moat spans columns 12 to 28 and rows 8 to 16, with its corners listed twice. The four
// single-cell gaps, one in the middle of each side, are the only ways in to the core at (20, 12).
MazeMapDef mazeMap4() {
    return record(4,
                  {"Island Fortress", "A water moat surrounds the core. Defend the bridges.", 500, 20, 15, 1.1,
                   {{0, 12}, {39, 12}}, {{20, 12}}},
                  layout()
                      .rowLine(8, 12, 28)
                      .rowLine(16, 12, 28)
                      .colLine(12, 8, 16)
                      .colLine(28, 8, 16)
                      .gapRow(8, 20, 20)
                      .gapRow(16, 20, 20)
                      .gapCol(12, 12, 12)
                      .gapCol(28, 12, 12));
}

// Nine separate 3 by 3 pools, 81 water cells, none of them overlapping or closing off an area.
MazeMapDef mazeMap5() {
    return record(5,
                  {"Archipelago", "Scattered water pools create natural chokepoints.", 450, 18, 15, 1.1, {{0, 0}, {0, 23}},
                   {{39, 12}}},
                  layout()
                      .block(4, 6, 3, 5)
                      .block(14, 16, 7, 9)
                      .block(24, 26, 3, 5)
                      .block(34, 36, 7, 9)
                      .block(9, 11, 14, 16)
                      .block(19, 21, 18, 20)
                      .block(29, 31, 14, 16)
                      .block(4, 6, 19, 21)
                      .block(34, 36, 18, 20));
}

// Some walls cross, for example at (12, 4) and (20, 4), so those cells appear twice in the water
// list; its length is not the number of distinct water cells.
MazeMapDef mazeMap6() {
    return record(6,
                  {"The Maze", "Dense water walls form a complex labyrinth. Navigate carefully.", 500, 20, 18, 1.2,
                   {{0, 0}}, {{39, 23}}},
                  layout()
                      .colLine(4, 0, 5)
                      .rowLine(4, 8, 23)
                      .colLine(12, 4, 11)
                      .rowLine(8, 4, 11)
                      .colLine(20, 0, 11)
                      .rowLine(12, 16, 27)
                      .colLine(28, 4, 11)
                      .rowLine(8, 32, 39)
                      .rowLine(16, 4, 15)
                      .rowLine(16, 24, 35)
                      .colLine(8, 16, 23)
                      .colLine(36, 12, 19)
                      .rowLine(18, 16, 23));
}

MazeMapDef mazeMap7() {
    layout l;
    l.colLine(20, 0, 23).rowLine(12, 0, 39);
    // The middle gap, rows 10 to 14, also clears (20, 12), where the two walls cross and the core
    // stands. Both copies of that cell go, since the gap follows both lines.
    l.gapCol(20, 3, 3).gapCol(20, 10, 14).gapCol(20, 20, 20);
    // These single-cell gaps link the upper and lower quadrants, two on each side of column 20.
    for (int64_t c : {6, 14, 26, 34}) l.gapRow(12, c, c);
    return record(7,
                  {"Cross Current", "A plus-shaped water barrier divides the field into quadrants.", 550, 25, 18, 1.2,
                   {{0, 0}, {0, 23}, {39, 0}, {39, 23}}, {{20, 12}}},
                  std::move(l));
}

// Two closed rectangles are drawn first and then opened by three-cell gaps, some at a corner:
// gapRow(2, 33, 35) also removes the top cell of the wall in column 35. The inner rows 10 and 13
// have no side walls, so the core between them can be reached from their ends too.
MazeMapDef mazeMap8() {
    return record(8,
                  {"Spiral Basin", "A spiral water pattern forces long winding paths.", 500, 20, 20, 1.3, {{0, 0}},
                   {{20, 11}}},
                  layout()
                      .rowLine(2, 4, 35)
                      .rowLine(21, 4, 35)
                      .colLine(4, 2, 21)
                      .colLine(35, 2, 21)
                      .rowLine(6, 8, 31)
                      .rowLine(17, 8, 31)
                      .colLine(8, 6, 17)
                      .colLine(31, 6, 17)
                      .rowLine(10, 12, 27)
                      .rowLine(13, 12, 27)
                      .gapRow(2, 33, 35)
                      .gapCol(4, 18, 20)
                      .gapRow(21, 5, 7)
                      .gapRow(6, 8, 10)
                      .gapRow(17, 29, 31)
                      .gapCol(31, 14, 16)
                      .gapRow(10, 12, 14)
                      .gapRow(13, 25, 27));
}

// The wall loses three of its 24 cells. Rows 6 and 18 line up with the spawns and cores, while row
// 12 gives a shared middle crossing.
MazeMapDef mazeMap9() {
    return record(9,
                  {"Split Decision", "Two spawns, two cores. Defend both sides or funnel through the gaps.", 550, 20, 20,
                   1.3, {{0, 6}, {0, 18}}, {{39, 6}, {39, 18}}},
                  layout().colLine(20, 0, 23).gapCol(20, 6, 6).gapCol(20, 12, 12).gapCol(20, 18, 18));
}

// The one obstacle is 16 cells and covers row 12, so the straight line from spawn to core is
// already broken before a tower is placed.
MazeMapDef mazeMap10() {
    return record(10,
                  {"Open Grid", "Minimal obstacles. Your towers ARE the maze.", 350, 15, 25, 1.5, {{0, 12}}, {{39, 12}}},
                  layout().block(18, 21, 10, 13));
}

MazeMapDef mazeMap11() {
    // Leaving out 3 and 4 opens one wide gap in the middle of each diagonal. All three loops share
    // this list, so a change here moves the openings of all of them.
    constexpr std::array<int64_t, 6> steps = {0, 1, 2, 5, 6, 7};
    layout l;
    // Falls to the right in 2 by 2 blocks: i = 0 covers columns 6 to 7 and rows 0 to 1, i = 7
    // columns 20 to 21 and rows 14 to 15. Neighbouring blocks touch only at corners, which still
    // stops movement in the four grid directions.
    for (int64_t i : steps) l.block(2 * i + 6, 2 * i + 7, 2 * i, 2 * i + 1);
    // A steeper diagonal, three rows per column: i = 0 is column 26, rows 0 to 2, and i = 7 is
    // column 33, rows 21 to 23.
    for (int64_t i : steps) l.colLine(26 + i, 3 * i, 3 * i + 2);
    // Rises to the right, as the row shrinks with i: i = 0 starts at row 20 and i = 7 at row 6.
    for (int64_t i : steps) l.block(2 * i + 2, 2 * i + 3, 20 - 2 * i, 21 - 2 * i);
    return record(11,
                  {"Zigzag Canyon", "Diagonal water walls force winding S-shaped paths across the field.", 500, 18, 20,
                   1.5, {{0, 12}}, {{39, 12}}},
                  std::move(l));
}

// The lower bars in columns 10 and 30 split rows 17 to 23 into three bays with one core each. Rows
// 10 to 16 stay clear of the bars, so a route can change bays there.
MazeMapDef mazeMap12() {
    return record(12,
                  {"Tri-Core", "Three cores in a triangle formation. Spread your defenses thin.", 550, 18, 22, 1.6,
                   {{0, 0}, {39, 0}}, {{5, 23}, {20, 23}, {35, 23}}},
                  layout()
                      .block(17, 22, 9, 10)
                      .block(17, 22, 13, 14)
                      .block(17, 18, 9, 14)
                      .block(21, 22, 9, 14)
                      .gapRow(9, 19, 20)
                      .gapRow(13, 19, 20)
                      .gapCol(17, 11, 12)
                      .gapCol(21, 11, 12)
                      .colLine(10, 0, 9)
                      .colLine(30, 0, 9)
                      .colLine(10, 17, 23)
                      .colLine(30, 17, 23));
}

MazeMapDef mazeMap13() {
    layout l;
    // Three nested rectangles, one per line, drawn whole before the two loops cut their gates.
    l.rowLine(2, 4, 35).rowLine(21, 4, 35).colLine(4, 2, 21).colLine(35, 2, 21);
    l.rowLine(6, 10, 29).rowLine(17, 10, 29).colLine(10, 6, 17).colLine(29, 6, 17);
    l.rowLine(10, 16, 23).rowLine(13, 16, 23).colLine(16, 10, 13).colLine(23, 10, 13);
    for (int64_t r : {2, 21, 6, 17, 10, 13}) l.gapRow(r, 19, 21);
    // The inner ring only spans rows 10 to 13, so on columns 16 and 23 this gate takes the lower
    // corner as well.
    for (int64_t c : {4, 35, 10, 29, 16, 23}) l.gapCol(c, 11, 13);
    return record(13,
                  {"Concentric Rings", "Nested water rings create layered defenses. Zizidu them one by one.", 550, 17, 24,
                   1.7, {{0, 12}, {39, 12}}, {{20, 11}}},
                  std::move(l));
}

// The corner blocks shrink from 16 to 13 to 10 columns towards the middle. That leaves a side
// corridor of rows 11 and 12 for the spawns and a shaft of columns 16 to 23 leading to the cores
// at top and bottom.
MazeMapDef mazeMap14() {
    return record(14,
                  {"Hourglass", "A narrow waist funnels all enemies through the center. Hold the line.", 500, 16, 25, 1.8,
                   {{0, 12}, {39, 12}}, {{20, 0}, {20, 23}}},
                  layout()
                      .block(0, 15, 0, 4)
                      .block(0, 12, 5, 7)
                      .block(0, 9, 8, 10)
                      .block(24, 39, 0, 4)
                      .block(27, 39, 5, 7)
                      .block(30, 39, 8, 10)
                      .block(0, 15, 19, 23)
                      .block(0, 12, 16, 18)
                      .block(0, 9, 13, 15)
                      .block(24, 39, 19, 23)
                      .block(27, 39, 16, 18)
                      .block(30, 39, 13, 15));
}

MazeMapDef mazeMap15() {
    layout l;
    // Four rows of five 3 by 3 pillars, 180 cells. Pillars start every 7 columns and every 6 rows,
    // so the lanes between them are four cells wide and three high; the last pillar covers columns
    // 32 to 34 and rows 20 to 22.
    for (int64_t i = 0; i <= 3; ++i)
        for (int64_t j = 0; j <= 4; ++j) l.block(7 * j + 4, 7 * j + 6, 6 * i + 2, 6 * i + 4);
    return record(15,
                  {"Pillared Hall", "A forest of water pillars. Many paths, many choices, many mistakes.", 600, 15, 25, 2.0,
                   {{0, 0}, {0, 23}}, {{39, 0}, {39, 23}}},
                  std::move(l));
}

// The single spawn sits inside the small box of columns 16 to 23 and rows 9 to 14, which needs its
// four gates to let enemies out to the cores. The corner pieces are pairs of overlapping blocks
// forming an L.
MazeMapDef mazeMap16() {
    return record(16,
                  {"Reverse Siege", "Enemies spawn from the center and rush to the edges. Contain the outbreak.", 600, 16,
                   28, 2.0, {{20, 11}}, {{0, 12}, {39, 12}, {20, 0}, {20, 23}}},
                  layout()
                      .block(5, 11, 4, 5)
                      .block(5, 6, 4, 10)
                      .block(28, 34, 4, 5)
                      .block(33, 34, 4, 10)
                      .block(5, 11, 18, 19)
                      .block(5, 6, 13, 19)
                      .block(28, 34, 18, 19)
                      .block(33, 34, 13, 19)
                      .rowLine(9, 16, 23)
                      .rowLine(14, 16, 23)
                      .colLine(16, 9, 14)
                      .colLine(23, 9, 14)
                      .gapRow(9, 19, 21)
                      .gapRow(14, 19, 21)
                      .gapCol(16, 11, 13)
                      .gapCol(23, 11, 13));
}

// Upper baffles end at row 10 and lower ones begin at row 13, so rows 11 and 12 hold no water from
// spawn to core. Lengthening a baffle by two cells would close the corridor at that column.
MazeMapDef mazeMap17() {
    return record(17,
                  {"Gauntlet Run", "Alternating baffles in a long corridor. Enemies weave through a kill zone.", 550, 15,
                   28, 2.2, {{0, 12}}, {{39, 12}}},
                  layout()
                      .rowLine(5, 0, 39)
                      .rowLine(18, 0, 39)
                      .colLine(6, 5, 10)
                      .colLine(18, 5, 10)
                      .colLine(30, 5, 10)
                      .colLine(12, 13, 18)
                      .colLine(24, 13, 18)
                      .colLine(36, 13, 18));
}

// The four brackets mirror each other: column c pairs with 39 - c and row r with 23 - r, so rows 3
// to 8 become 15 to 20. The two central bars shield the core from above and below only.
MazeMapDef mazeMap18() {
    return record(18,
                  {"Four Corners", "Four spawn points converge on one core. Overwhelm is inevitable.", 600, 15, 30, 2.4,
                   {{0, 0}, {39, 0}, {0, 23}, {39, 23}}, {{20, 12}}},
                  layout()
                      .block(6, 7, 3, 8)
                      .rowLine(3, 6, 11)
                      .block(32, 33, 3, 8)
                      .rowLine(3, 28, 33)
                      .block(6, 7, 15, 20)
                      .rowLine(20, 6, 11)
                      .block(32, 33, 15, 20)
                      .rowLine(20, 28, 33)
                      .block(18, 21, 8, 9)
                      .block(18, 21, 14, 15));
}

// Rows 3, 11 and 19 are open at columns 0 to 3, rows 7 and 15 at columns 36 to 39. A route
// therefore crosses the field five times before it reaches the core at the lower left.
MazeMapDef mazeMap19() {
    return record(19,
                  {"Switchback", "Horizontal walls force enemies into a long switchback descent.", 550, 14, 30, 2.5,
                   {{39, 0}}, {{0, 22}}},
                  layout().rowLine(3, 4, 39).rowLine(7, 0, 35).rowLine(11, 4, 39).rowLine(15, 0, 35).rowLine(19, 4, 39));
}

MazeMapDef mazeMap20() {
    layout l;
    l.colLine(10, 0, 23).colLine(20, 0, 23).colLine(30, 0, 23);
    // The outer walls open at rows 4 to 6 and 14 to 16, the middle wall at rows 8 to 10 and 18 to
    // 20. No opening lines up with one in the next wall, so crossing means changing rows.
    for (int64_t c : {10, 30}) l.gapCol(c, 4, 6).gapCol(c, 14, 16);
    l.gapCol(20, 8, 10).gapCol(20, 18, 20);
    return record(20,
                  {"Divided City", "Vertical walls carve the field into lanes. Control the cross-connections.", 650, 14, 32,
                   2.8, {{0, 0}, {0, 12}, {0, 23}}, {{39, 0}, {39, 23}}},
                  std::move(l));
}

MazeMapDef mazeMap21() {
    layout l;
    l.rowLine(8, 0, 39).rowLine(16, 0, 39).colLine(13, 0, 23).colLine(27, 0, 23);
    // The walls divide the field into three by three rooms. Each stretch of wall between two rooms
    // gets one three-cell door, and the crossings, such as (13, 8), stay closed.
    for (int64_t r : {8, 16}) l.gapRow(r, 5, 7).gapRow(r, 19, 21).gapRow(r, 33, 35);
    for (int64_t c : {13, 27}) l.gapCol(c, 3, 5).gapCol(c, 11, 13).gapCol(c, 19, 21);
    return record(21,
                  {"The Crucible", "Six rooms connected by tight corridors. Every doorway is a chokepoint.", 650, 14, 32,
                   2.8, {{0, 4}, {0, 20}}, {{39, 4}, {39, 20}}},
                  std::move(l));
}

MazeMapDef mazeMap22() {
    layout l;
    l.rowLine(4, 8, 31).rowLine(19, 8, 31).colLine(8, 4, 19).colLine(31, 4, 19);
    l.rowLine(8, 14, 25).rowLine(15, 14, 25).colLine(14, 8, 15).colLine(25, 8, 15);
    // The two upper gates are set off from the inner ring's gate at columns 19 to 21, while the
    // lower one lines up with it.
    l.gapRow(4, 14, 16).gapRow(4, 24, 26).gapRow(19, 19, 21);
    l.gapCol(8, 10, 12).gapCol(31, 10, 12);
    l.gapRow(8, 19, 21).gapRow(15, 19, 21);
    l.gapCol(14, 11, 13).gapCol(25, 11, 13);
    return record(22,
                  {"Fortress", "A castle with outer and inner walls. Zizidu the gates to reach the core.", 700, 13, 34, 3.0,
                   {{0, 4}, {39, 4}, {0, 19}}, {{20, 12}}},
                  std::move(l));
}

// The blocks leave rows 5, 6, 11, 12, 17 and 18 clear across the whole width. The spawns and cores
// stand on rows 6 and 18, so moving a block by a row or two can shut a direct lane.
MazeMapDef mazeMap23() {
    return record(23,
                  {"Reef Maze", "Dense water formations leave narrow channels. Navigate the reef or die.", 700, 12, 35,
                   3.2, {{0, 6}, {0, 18}}, {{39, 6}, {39, 18}}},
                  layout()
                      .block(2, 5, 1, 4)
                      .block(10, 14, 1, 3)
                      .block(19, 22, 1, 4)
                      .block(27, 31, 0, 2)
                      .block(35, 38, 1, 4)
                      .block(5, 9, 8, 10)
                      .block(14, 17, 7, 10)
                      .block(22, 26, 8, 10)
                      .block(31, 34, 7, 10)
                      .block(2, 5, 14, 16)
                      .block(10, 14, 13, 16)
                      .block(19, 22, 14, 16)
                      .block(27, 31, 13, 16)
                      .block(35, 38, 14, 16)
                      .block(5, 9, 20, 22)
                      .block(14, 17, 19, 22)
                      .block(22, 26, 20, 22)
                      .block(31, 34, 19, 22));
}

MazeMapDef mazeMap24() {
    layout l;
    l.block(18, 21, 10, 13).colLine(20, 0, 9).colLine(20, 14, 23).rowLine(12, 0, 17).rowLine(12, 22, 39);
    const GridCell rays[] = {{14, 8},  {12, 7},  {10, 6},  {8, 5},  {25, 8},  {27, 7},  {29, 6},  {31, 5},
                             {14, 16}, {12, 17}, {10, 18}, {8, 19}, {25, 16}, {27, 17}, {29, 18}, {31, 19}};
    // The rays are single cells, each two columns and one row from the next, so they do not form a
    // closed wall; they go straight into the list because no layout call draws a slanted line.
    l.w.insert(l.w.end(), std::begin(rays), std::end(rays));
    // The core's own cell (20, 12) stays in the water list. NewMazeGrid marks cores after water,
    // so it still ends up as a core, and the last gap opens (20, 13), the one free cell beside it.
    l.gapCol(20, 3, 5).gapCol(20, 18, 20).gapRow(12, 7, 9).gapRow(12, 31, 33).gapRow(10, 19, 21).gapRow(13, 19, 21);
    return record(24,
                  {"Starburst", "Water spokes radiate from the center. Enemies must thread between the rays.", 750, 12, 36,
                   3.3, {{0, 0}, {39, 0}, {0, 23}, {39, 23}}, {{20, 12}}},
                  std::move(l));
}

// The river has 240 cells; three bridges, each three columns wide and six rows long, remove 54 and
// leave 186. gapCols clears whole columns, but the blocks on the banks lie outside them.
MazeMapDef mazeMap25() {
    return record(25,
                  {"Broken Bridge", "A wide river splits the map. Three bridges are your only connection.", 800, 12, 38,
                   3.5, {{0, 4}, {39, 4}}, {{0, 20}, {39, 20}}},
                  layout()
                      .block(0, 39, 9, 14)
                      .gapCols(6, 8)
                      .gapCols(19, 21)
                      .gapCols(32, 34)
                      .block(12, 15, 2, 4)
                      .block(28, 31, 2, 4)
                      .block(12, 15, 18, 20)
                      .block(28, 31, 18, 20));
}

// Four blocks frame an arena of columns 6 to 33 and rows 6 to 17. The three-cell entrances cut
// right through the frame to the map's edge, where the spawns and cores stand.
MazeMapDef mazeMap26() {
    return record(26,
                  {"Pressure Cooker", "Tiny arena, four entrances, one central obstacle. Pure tower placement skill.", 700,
                   10, 38, 3.5, {{0, 11}, {20, 0}}, {{39, 11}, {20, 23}}},
                  layout()
                      .block(0, 39, 0, 5)
                      .block(0, 39, 18, 23)
                      .block(0, 5, 6, 17)
                      .block(34, 39, 6, 17)
                      .gapRect(0, 5, 10, 12)
                      .gapRect(34, 39, 10, 12)
                      .gapRect(19, 21, 0, 5)
                      .gapRect(19, 21, 18, 23)
                      .block(18, 21, 10, 13));
}

MazeMapDef mazeMap27() {
    layout l;
    // The walls cover columns 4 to 35 only, so four columns at either edge are free of water from
    // top to bottom.
    for (int64_t r : {3, 6, 9, 12, 15, 18, 21}) l.rowLine(r, 4, 35);
    for (int64_t r : {3, 9, 15, 21}) l.gapRow(r, 33, 35);
    // Gates alternate: right end on rows 3, 9, 15 and 21, left end on rows 6, 12 and 18. A new
    // wall row must be added to one of these lists too, or it has no gate.
    for (int64_t r : {6, 12, 18}) l.gapRow(r, 4, 6);
    return record(27,
                  {"Labyrinth", "Seven horizontal walls with alternating gaps. The ultimate switchback.", 750, 10, 40, 3.8,
                   {{39, 0}}, {{0, 23}}},
                  std::move(l));
}

// The two bars cross in nine cells, which are listed twice. Each core touches the inner side of
// its quadrant's block, (9, 5) next to column 8 for instance, so it cannot be entered from the
// outer side.
MazeMapDef mazeMap28() {
    return record(28,
                  {"Siege Breaker", "A thick cross splits four quadrants. Each has a spawn and a core.", 850, 10, 42, 4.2,
                   {{0, 0}, {39, 0}, {0, 23}, {39, 23}}, {{9, 5}, {30, 5}, {9, 18}, {30, 18}}},
                  layout()
                      .block(19, 21, 0, 23)
                      .block(0, 39, 10, 12)
                      .gapRect(19, 21, 3, 5)
                      .gapRect(19, 21, 18, 20)
                      .gapRect(7, 9, 10, 12)
                      .gapRect(31, 33, 10, 12)
                      .block(5, 8, 4, 6)
                      .block(31, 34, 4, 6)
                      .block(5, 8, 17, 19)
                      .block(31, 34, 17, 19));
}

MazeMapDef mazeMap29() {
    layout l;
    l.rowLine(1, 2, 37).rowLine(22, 2, 37).colLine(2, 1, 22).colLine(37, 1, 22);
    l.rowLine(5, 8, 31).rowLine(18, 8, 31).colLine(8, 5, 18).colLine(31, 5, 18);
    l.rowLine(9, 15, 24).rowLine(14, 15, 24).colLine(15, 9, 14).colLine(24, 9, 14);
    l.gapRow(9, 19, 21).gapRow(14, 19, 21).gapCol(15, 11, 13).gapCol(24, 11, 13);
    // The middle ring's gates are off centre, unlike those of the rings inside and outside it, so
    // passing all three takes a detour around the ring.
    l.gapCol(8, 14, 16).gapCol(31, 7, 9).gapRow(5, 12, 14).gapRow(18, 26, 28);
    l.gapCol(2, 10, 12).gapCol(37, 10, 12).gapRow(1, 19, 21).gapRow(22, 19, 21);
    return record(29,
                  {"Panopticon", "Three concentric rings with offset gates. Enemies spiral inward from all sides.", 900, 8,
                   45, 4.5, {{0, 11}, {39, 11}, {20, 0}, {20, 23}}, {{20, 11}}},
                  std::move(l));
}

MazeMapDef mazeMap30() {
    layout l;
    for (int64_t r : {4, 8, 12, 16, 20}) l.rowLine(r, 0, 39);
    for (int64_t c : {8, 16, 24, 32}) l.colLine(c, 0, 23);
    // Every row of walls but row 8 has a three-cell door in each of its five stretches.
    for (int64_t r : {4, 12, 16, 20})
        for (int64_t a : {3, 11, 19, 27, 35}) l.gapRow(r, a, a + 2);
    // Start column 19 is left out, so row 8 is solid between columns 16 and 24.
    for (int64_t a : {3, 11, 27, 35}) l.gapRow(8, a, a + 2);
    // The column walls cross six bands of rooms but have doors in only four. Columns 8 and 24 are
    // closed at rows 5 to 7 and 17 to 19; the next two loops close other bands.
    for (int64_t c : {8, 24})
        for (int64_t a : {1, 9, 13, 21}) l.gapCol(c, a, a + 2);
    for (int64_t a : {1, 5, 13, 17}) l.gapCol(16, a, a + 2);
    for (int64_t a : {5, 9, 17, 21}) l.gapCol(32, a, a + 2);
    return record(30,
                  {"Omega Protocol", "The ultimate maze. Dense walls, six entry points, four cores. Survive if you can.",
                   1000, 8, 50, 5.0, {{0, 2}, {0, 10}, {0, 22}, {39, 2}, {39, 10}, {39, 22}},
                   {{12, 6}, {28, 6}, {12, 18}, {28, 18}}},
                  std::move(l));
}

std::vector<const MazeMapDef*> buildCatalogue() {
    using builder = MazeMapDef (*)();
    // Position decides which map an ID finds: the builder for ID n must stand at index n - 1, as
    // nothing compares the two. The array sizes follow from this table, so a new map is added at
    // the end.
    static constexpr builder builders[] = {
        mazeMap1,  mazeMap2,  mazeMap3,  mazeMap4,  mazeMap5,  mazeMap6,  mazeMap7,  mazeMap8,  mazeMap9,  mazeMap10,
        mazeMap11, mazeMap12, mazeMap13, mazeMap14, mazeMap15, mazeMap16, mazeMap17, mazeMap18, mazeMap19, mazeMap20,
        mazeMap21, mazeMap22, mazeMap23, mazeMap24, mazeMap25, mazeMap26, mazeMap27, mazeMap28, mazeMap29, mazeMap30,
    };
    // The records live as long as the program; the list hands out plain references.
    static std::array<MazeMapDef, std::size(builders)> records;
    std::vector<const MazeMapDef*> out;
    for (size_t i = 0; i < std::size(builders); ++i) {
        // The record is filled in its final slot before its address is taken. A std::array never
        // relocates its elements, so the pointers stay valid, which a growing vector would not
        // ensure.
        records[i] = builders[i]();
        out.push_back(&records[i]);
    }
    return out;
}

}  // namespace

const std::vector<const MazeMapDef*>& MazeMaps() {
    // A local static is initialised once, even if several threads arrive together. Later calls
    // return the same list.
    static const std::vector<const MazeMapDef*> maps = buildCatalogue();
    return maps;
}

const MazeMapDef* MazeMapByID(int64_t id) {
    const auto& maps = MazeMaps();
    // The range test comes before the cast to size_t, which would turn a negative ID into a huge
    // index. IDs 0 and 31 give null; ID 30 reads index 29.
    if (id < 1 || id > int64_t(maps.size())) return nullptr;
    return maps[size_t(id - 1)];
}

}  // namespace hw::maze
