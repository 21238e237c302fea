/*
 * Turns a compact table of map rows into the MazeMapDef records that callers read. buildMazeMaps
 * walks specs once, numbers each row by its position and expands its water blocks into a list of
 * single cells. MazeMaps keeps the result in a static built on the first call, and GetMazeMap
 * indexes that same vector by ID. The order of the rows is therefore part of the data: it fixes
 * both the IDs and the play order.
 */
#include "internal/data/maze_maps.hpp"

#include <initializer_list>

namespace hw::data {

namespace {

// A block of water: its top-left cell and its size in cells.
struct waterRect {
    // Zero-based, reaching w columns to the right and h rows down: {8, 4, 4, 4} covers columns 8
    // to 11 and rows 4 to 7, 16 cells.
    int64_t col, row, w, h;
};

// The rows of specs fill these fields by position, so a new field or a changed order must be
// carried through the whole table; two swapped integers would still compile.
struct mazeSpec {
    const char* name;
    const char* description;
    int64_t cols, rows;
    double cellSize;
    // An initializer_list owns nothing: it views an array that lives as long as the specs entry it
    // initialises. A mazeSpec filled inside a function and returned would be left with dangling
    // views.
    std::initializer_list<GridCell> spawns, cores;
    std::initializer_list<waterRect> water;
    // Down the table currency never rises (300 to 200), lives step from 20 to 15 to 10 after every
    // ten maps, and waves never fall (10 to 30).
    int64_t currency, lives, waves;
    double difficulty;
};

// Six grid sizes, five maps each; the later grids are finer, the water more
// broken and the waves longer.
const mazeSpec specs[] = {
    {"Open Field", "Bare ground. Every wall is one you build.", 20, 12, 64, {{0, 6}}, {{19, 6}}, {}, 300, 20, 10, 0.8},
    {"The Pond", "A still pond splits the field.", 20, 12, 64, {{0, 5}}, {{19, 6}}, {{8, 4, 4, 4}}, 300, 20, 10,
     1.0},
    {"Split Stream", "Two columns march on one ford.", 20, 12, 64, {{0, 2}, {0, 9}}, {{19, 6}},
     {{6, 0, 2, 5}, {6, 7, 2, 5}}, 300, 20, 12, 1.2},
    {"Narrow Ford", "One crossing, and a lake before it.", 20, 12, 64, {{0, 6}}, {{19, 6}},
     {{3, 2, 3, 2}, {10, 0, 2, 5}, {10, 7, 2, 5}}, 290, 20, 12, 1.4},
    {"Island Core", "The core waits between two islands.", 20, 12, 64, {{0, 0}, {0, 11}}, {{19, 6}},
     {{14, 2, 3, 3}, {14, 8, 3, 3}}, 290, 20, 14, 1.6},

    {"Reed Marsh", "Reed banks narrow the marsh at every turn.", 24, 14, 60, {{0, 7}}, {{23, 7}},
     {{5, 0, 1, 5}, {5, 9, 1, 5}, {11, 3, 1, 8}, {17, 0, 1, 5}, {17, 9, 1, 5}}, 280, 20, 14, 1.7},
    {"Twin Lakes", "Three lakes, two columns, one core.", 24, 14, 60, {{0, 3}, {0, 10}}, {{23, 7}},
     {{6, 4, 5, 6}, {14, 1, 4, 4}, {14, 9, 4, 4}}, 280, 20, 15, 1.8},
    {"Crossing", "A second column drops in from the north.", 24, 14, 60, {{0, 7}, {12, 0}}, {{23, 7}},
     {{8, 9, 8, 5}}, 280, 20, 15, 1.9},
    {"Serpent Bend", "The river forces a long way round.", 24, 14, 60, {{0, 1}}, {{23, 12}},
     {{0, 4, 18, 1}, {6, 9, 18, 1}}, 270, 20, 16, 2.0},
    {"Delta", "Three mouths feed one channel.", 24, 14, 60, {{0, 2}, {0, 7}, {0, 11}}, {{23, 7}},
     {{10, 0, 3, 6}, {10, 8, 3, 6}, {16, 3, 2, 8}}, 270, 20, 16, 2.1},

    {"Frozen Moat", "A moat rings the core; its gate faces west.", 28, 16, 54, {{0, 8}}, {{27, 8}},
     {{22, 3, 1, 4}, {22, 9, 1, 5}, {22, 3, 6, 1}, {22, 13, 6, 1}}, 270, 15, 18, 2.2},
    {"Archipelago", "Six islands, no straight line.", 28, 16, 54, {{0, 3}, {0, 12}}, {{27, 8}},
     {{5, 2, 3, 3}, {5, 11, 3, 3}, {11, 6, 4, 4}, {17, 1, 3, 4}, {17, 11, 3, 4}, {22, 6, 2, 4}}, 260, 15, 18, 2.3},
    {"Long Causeway", "A three-cell causeway over open water.", 28, 16, 54, {{0, 8}}, {{27, 8}},
     {{3, 0, 22, 7}, {3, 10, 22, 6}}, 260, 15, 18, 2.4},
    {"Three Rivers", "Three rivers, each forded at a different end.", 28, 16, 54, {{0, 1}, {0, 8}, {0, 14}},
     {{27, 8}}, {{7, 0, 1, 12}, {14, 4, 1, 12}, {21, 0, 1, 12}}, 260, 15, 20, 2.5},
    {"Sunken Plaza", "They come from both corners around a flooded square.", 28, 16, 54, {{0, 0}, {27, 0}},
     {{13, 15}}, {{10, 5, 8, 6}}, 250, 15, 20, 2.6},

    {"Floodgate", "Staggered gates hold back the flood.", 32, 18, 48, {{0, 4}, {0, 13}}, {{31, 9}},
     {{8, 0, 2, 8}, {8, 10, 2, 8}, {18, 0, 2, 4}, {18, 6, 2, 6}, {18, 14, 2, 4}, {26, 5, 2, 8}}, 250, 15, 20, 2.7},
    {"Spiral", "Two rings of water coil around the core.", 32, 18, 48, {{0, 0}}, {{16, 9}},
     {{2, 2, 28, 1}, {29, 2, 1, 14}, {2, 15, 28, 1}, {2, 5, 1, 11}, {5, 5, 22, 1}, {26, 5, 1, 8}, {5, 12, 22, 1},
      {5, 5, 1, 5}},
     250, 15, 22, 2.8},
    {"Broken Dam", "Two breaches in the old dam.", 32, 18, 48, {{0, 2}, {0, 9}, {0, 15}}, {{31, 9}},
     {{15, 0, 2, 7}, {15, 8, 2, 2}, {15, 11, 2, 7}}, 240, 15, 22, 2.9},
    {"Canal Quarter", "Two canals part the columns toward two cores.", 32, 18, 48, {{0, 8}, {0, 9}},
     {{31, 0}, {31, 17}}, {{0, 5, 26, 1}, {6, 12, 26, 1}, {28, 3, 1, 12}}, 240, 15, 22, 3.0},
    {"Marsh Gauntlet", "Pools everywhere; the path is yours to shape.", 32, 18, 48, {{0, 9}}, {{31, 9}},
     {{4, 3, 2, 2}, {4, 13, 2, 2}, {9, 7, 2, 4}, {14, 2, 2, 3}, {14, 13, 2, 3}, {19, 6, 2, 6}, {24, 2, 2, 4},
      {24, 12, 2, 4}, {28, 8, 2, 2}},
     240, 15, 24, 3.1},

    {"Twin Cores", "A lake splits the far bank between two cores.", 36, 21, 44, {{0, 10}}, {{35, 3}, {35, 17}},
     {{20, 8, 16, 5}}, 240, 10, 24, 3.2},
    {"Meander", "Three banks, three turns.", 36, 21, 44, {{0, 1}}, {{35, 19}},
     {{0, 4, 30, 1}, {6, 9, 30, 1}, {0, 14, 30, 1}}, 230, 10, 24, 3.3},
    {"Shattered Lake", "Ice floes break the lake into channels.", 36, 21, 44, {{0, 3}, {0, 17}, {18, 0}},
     {{35, 10}},
     {{8, 6, 6, 3}, {8, 12, 6, 3}, {17, 8, 4, 5}, {24, 3, 5, 4}, {24, 14, 5, 4}, {30, 9, 2, 3}}, 230, 10, 26,
     3.4},
    {"Fjord", "Five inlets, fording at alternate ends.", 36, 21, 44, {{0, 10}}, {{35, 10}},
     {{6, 0, 2, 9}, {12, 12, 2, 9}, {18, 0, 2, 9}, {24, 12, 2, 9}, {30, 0, 2, 9}}, 230, 10, 26, 3.5},
    {"Four Winds", "Columns from the west, the north and the south.", 36, 21, 44, {{0, 10}, {17, 0}, {17, 20}},
     {{35, 10}}, {{8, 8, 3, 5}, {15, 5, 5, 1}, {15, 15, 5, 1}, {25, 7, 1, 7}}, 220, 10, 26, 3.6},

    {"Labyrinth Shore", "Walls of water, each with one gap.", 40, 24, 40, {{0, 2}, {0, 21}}, {{39, 12}},
     {{6, 0, 1, 10}, {6, 14, 1, 10}, {13, 5, 1, 14}, {20, 0, 1, 9}, {20, 15, 1, 9}, {27, 4, 1, 16}, {33, 0, 1, 8},
      {33, 16, 1, 8}},
     220, 10, 28, 3.8},
    {"Storm Basin", "A wide basin and four small pools.", 40, 24, 40, {{0, 6}, {0, 17}}, {{39, 12}},
     {{10, 9, 20, 6}, {5, 0, 3, 4}, {5, 20, 3, 4}, {33, 2, 3, 5}, {33, 17, 3, 5}}, 220, 10, 28, 4.0},
    {"Drowned City", "Flooded blocks and the streets between them.", 40, 24, 40, {{0, 0}, {0, 23}, {20, 0}},
     {{39, 12}},
     {{6, 4, 4, 6}, {14, 4, 4, 6}, {22, 4, 4, 6}, {30, 4, 4, 6}, {6, 14, 4, 6}, {14, 14, 4, 6}, {22, 14, 4, 6},
      {30, 14, 4, 6}},
     210, 10, 30, 4.2},
    {"Riftwater", "Three columns, two cores, a rift between them.", 40, 24, 40, {{0, 4}, {0, 12}, {0, 19}},
     {{39, 6}, {39, 18}},
     {{8, 0, 2, 11}, {8, 13, 2, 11}, {18, 5, 2, 14}, {28, 0, 2, 10}, {28, 14, 2, 10}, {34, 11, 6, 2}}, 210, 10, 30,
     4.4},
    {"Null Tide", "Four columns, and the tide keeps rising.", 40, 24, 40, {{0, 2}, {0, 11}, {0, 21}, {20, 23}},
     {{39, 12}},
     {{5, 5, 4, 4}, {5, 15, 4, 4}, {12, 0, 2, 10}, {12, 14, 2, 10}, {18, 8, 6, 8}, {27, 2, 2, 9}, {27, 13, 2, 9},
      {33, 6, 3, 3}, {33, 15, 3, 3}},
     200, 10, 30, 4.6},
};

std::vector<MazeMapDef> buildMazeMaps() {
    std::vector<MazeMapDef> out;
    out.reserve(std::size(specs));
    for (const mazeSpec& s : specs) {
        MazeMapDef m;
        // out holds only the earlier maps at this point, so the first row gets ID 1 and the
        // thirtieth ID 30. GetMazeMap relies on this match between ID and position. A row inserted
        // in the middle renumbers the maps after it.
        m.ID = int64_t(out.size()) + 1;
        m.Name = s.name;
        m.Description = s.description;
        m.Cols = s.cols, m.Rows = s.rows, m.CellSize = s.cellSize;
        m.Spawns.assign(s.spawns.begin(), s.spawns.end());
        m.Cores.assign(s.cores.begin(), s.cores.end());
        // Overlapping blocks give each cell once, in row order.
        std::vector<bool> wet(size_t(s.cols * s.rows), false);
        // Each cell has one flag at row * cols + col, so a cell set twice still counts once. In
        // "Frozen Moat" the four blocks add up to 21 cells, but (22, 3) and (22, 13) are each
        // covered twice, so Water gets 19.
        for (const waterRect& r : s.water) {
            // The bounds cut a block at the right and bottom edges, so an oversized one cannot
            // spill into the next row. The left and top are not clipped, so col and row must be
            // zero or more.
            for (int64_t row = r.row; row < r.row + r.h && row < s.rows; ++row)
                for (int64_t col = r.col; col < r.col + r.w && col < s.cols; ++col) wet[size_t(row * s.cols + col)] = true;
        }
        // Reading the flags instead of the blocks makes the order of Water independent of the
        // order in which the blocks are written.
        for (int64_t row = 0; row < s.rows; ++row)
            for (int64_t col = 0; col < s.cols; ++col)
                if (wet[size_t(row * s.cols + col)]) m.Water.push_back({col, row});
        m.Currency = s.currency, m.Lives = s.lives, m.Waves = s.waves;
        m.Difficulty = s.difficulty;
        out.push_back(std::move(m));
    }
    return out;
}

}  // namespace

// The static is initialised once, even when several threads make the first call together, and the
// vector is const afterwards, so references and pointers into it stay valid until the program
// exits.
const std::vector<MazeMapDef>& MazeMaps() {
    static const std::vector<MazeMapDef> maps = buildMazeMaps();
    return maps;
}

const MazeMapDef* GetMazeMap(int64_t id) {
    const auto& maps = MazeMaps();
    // IDs 0 and 31 give nullptr, and 30 maps to index 29. The test comes before the cast to
    // size_t, which would turn a negative ID into a huge index.
    if (id < 1 || id > int64_t(maps.size())) return nullptr;
    return &maps[size_t(id - 1)];
}

}  // namespace hw::data
