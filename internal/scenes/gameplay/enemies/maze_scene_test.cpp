// A maze encounter entered as the hub enters it: the grid, the routes, the
// waves, placement and the Reprise's rewind of the grid.

#include <gtest/gtest.h>

#include "internal/data/data.hpp"
#include "internal/data/towers.hpp"
#include "internal/maze/pathfind.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/headless.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/input/commands.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"

namespace hw::gameplay {
namespace {

struct mazeEncounter : ::testing::Test {
    headlessEncounter enc;
    Scene& s = enc.scene;
    World& w = SceneDoor::world(s);

    void enter(GameMode mode, int64_t level) {
        data::Init();
        enc.saves.reachedLevel = data::TotalLevels();
        setWorkerCount(w, 1);
        s.SetMode(mode);
        s.SetLevel(level);
        s.SetForcedSeed(7);
        s.OnEnter();
    }
    int64_t routeLength() const { return int64_t(w.paths.front().size()); }
    maze::CellType cell(int64_t c, int64_t r) const { return w.enemySide.maze.grid->Get(c, r); }
    geom::Vec2 centre(int64_t c, int64_t r) const { return w.enemySide.maze.grid->CellCenter(c, r); }
};

TEST_F(mazeEncounter, EntryBuildsTheCentredGridRoutesAndWaves) {
    enter(ModeMaze, 1);
    const maze::MazeGrid* g = w.enemySide.maze.grid.get();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->OriginX, 300);
    EXPECT_EQ(g->OriginY, 85);
    ASSERT_EQ(w.paths.size(), 1u);
    EXPECT_EQ(routeLength(), 108);  // 107 steps from the spawn to the core
    EXPECT_EQ(w.corePositions.front().X, centre(39, 12).X);
    EXPECT_EQ(SceneDoor::waves(s).waves.size(), 10u);
    EXPECT_EQ(w.currency >= 400, true);
    EXPECT_FALSE(w.mazeEndless);
}

TEST_F(mazeEncounter, ANumberWithoutAMapPlaysTheFirst) {
    enter(ModeMaze, 31);
    EXPECT_EQ(w.enemySide.maze.mapDef.Name, "Training Grid");
    EXPECT_EQ(SceneDoor::waves(s).waves.size(), 10u);
}

TEST_F(mazeEncounter, PlacementRefusesACutAndLengthensTheRoute) {
    enter(ModeMaze, 2);  // The Narrows: open rows 8 to 15 only
    const data::TowerDef* pulse = data::GetTower("pulse");
    const int64_t before = routeLength();
    // Seven towers down column 5 leave row 15 open; the eighth would cut every way.
    w.currency = 1000000;
    for (int64_t r = 8; r <= 14; ++r) {
        const geom::Vec2 at = centre(5, r);
        ASSERT_FALSE(placeTowerForPlayer(s, pulse, at.X, at.Y).has_value()) << r;
        EXPECT_EQ(cell(5, r), maze::CellTower);
    }
    EXPECT_GT(routeLength(), before);
    const geom::Vec2 last = centre(5, 15);
    EXPECT_FALSE(canPlaceTowerMaze(w, last.X, last.Y).Allowed);
    EXPECT_TRUE(placeTowerForPlayer(s, pulse, last.X, last.Y).has_value());
    EXPECT_EQ(cell(5, 15), maze::CellOpen);
    // Water and the spawn never take a tower.
    EXPECT_FALSE(canPlaceTowerMaze(w, centre(5, 3).X, centre(5, 3).Y).Allowed);
    EXPECT_FALSE(canPlaceTowerMaze(w, centre(0, 12).X, centre(0, 12).Y).Allowed);
}

TEST_F(mazeEncounter, EndlessWavesFollowTheScriptedOnes) {
    enter(ModeEndlessMaze, 1);
    EXPECT_TRUE(w.mazeEndless);
    sceneWaveDirector& d = SceneDoor::waves(s);
    ASSERT_EQ(d.waves.size(), 10u);
    auto [def, ok] = getWavePrepared(w, d, 11);
    ASSERT_TRUE(ok);
    EXPECT_EQ(def->Number, 11);
    EXPECT_EQ(def->BonusCurrency, 52);
    EXPECT_EQ(def->Spawns.size(), 13u);
}

TEST_F(mazeEncounter, AnEndlessRewindReopensTheCellOfARemovedTower) {
    enter(ModeEndlessMaze, 10);  // from map 8 on the Reprise is there
    RepriseState* st = SceneDoor::repriseRun(s).repriseState;
    ASSERT_NE(st, nullptr);
    const data::TowerDef* pulse = data::GetTower("pulse");
    w.currency = 1000000;
    const geom::Vec2 kept = centre(10, 12), gone = centre(12, 12);
    ASSERT_FALSE(placeTowerForPlayer(s, pulse, kept.X, kept.Y).has_value());
    const int64_t withOne = routeLength();
    SceneDoor::shell(s).gamePlayTime += st->Interval + 1e-9;
    captureRepriseSnapshot(s);
    // After the snapshot: the kept tower is sold, another is built.
    sellTower(s, w.towers.front());
    ASSERT_FALSE(placeTowerForPlayer(s, pulse, gone.X, gone.Y).has_value());
    EXPECT_EQ(cell(10, 12), maze::CellOpen);
    EXPECT_EQ(cell(12, 12), maze::CellTower);
    restoreSnapshot(s, findSnapshot(s, 0), true);
    EXPECT_EQ(cell(12, 12), maze::CellOpen);   // no wall where no tower stands
    EXPECT_EQ(cell(10, 12), maze::CellTower);  // the returned tower stands on its cell
    EXPECT_EQ(routeLength(), withOne);         // and the routes follow the grid
    EXPECT_TRUE(canPlaceTowerMaze(w, gone.X, gone.Y).Allowed);
}

// A snapshot that kept no cells leaves the grid and the routes as they are,
// and the restored enemies where the snapshot had them on their routes.
TEST_F(mazeEncounter, ARewindWithoutSavedCellsKeepsTheEnemiesRoutePlaces) {
    enter(ModeEndlessMaze, 10);
    RepriseState* st = SceneDoor::repriseRun(s).repriseState;
    ASSERT_NE(st, nullptr);
    const data::EnemyDef* def = data::EnemyDefs().find("basic")->second;
    auto [adm, ok] = w.reserveEnemyAdmissionForDef(1, admitToEnemies, def);
    ASSERT_TRUE(ok);
    const geom::Vec2 at = w.paths.front()[20];
    Enemy* e = adm.newEnemy(def, 0, at.X, at.Y, 1);
    w.commitEnemy(admitToEnemies, e);
    e->PathIndex = 3;  // behind its nearest route point, as a slowed walker may be
    SceneDoor::shell(s).gamePlayTime += st->Interval + 1e-9;
    captureRepriseSnapshot(s);
    GameSnapshot* snap = findSnapshot(s, 0);
    ASSERT_NE(snap, nullptr);
    ASSERT_EQ(snap->Enemies.len, 1);
    snap->MazeGridCells = {};
    const int64_t length = routeLength();
    restoreSnapshot(s, snap, true);
    ASSERT_EQ(w.enemies.size(), 1u);
    EXPECT_EQ(w.enemies.front()->PathIndex, 3);
    EXPECT_EQ(routeLength(), length);
}

// The phone's game area of 1160 by 596 at (120, 90): the map on 24 by 12
// cells of 48, centred, the world scaled by the smaller ratio of the map's size.
TEST_F(mazeEncounter, ThePhoneClassPlaysTheRemappedMap) {
    struct phoneInput final : InputView {
        bool Focused() override { return true; }
        bool ActionPressed(std::string_view) override { return false; }
        layoutMetrics Layout() override {
            layoutMetrics m;
            m.screenClass = 2;
            m.gameAreaX = 120, m.gameAreaY = 90, m.gameAreaW = 1160, m.gameAreaH = 596;
            return m;
        }
    } phone;
    s.SetInput(&phone);
    SceneDoor::host(s).screenClass = 2;
    enter(ModeMaze, 1);
    const maze::MazeGrid* g = w.enemySide.maze.grid.get();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Cols, 24);
    EXPECT_EQ(g->Rows, 12);
    EXPECT_EQ(g->CellSize, 48);
    EXPECT_EQ(g->OriginX, 120 + (1160 - 24 * 48) * 0.5);
    EXPECT_EQ(g->OriginY, 90 + 0.5 * (596 - 48 * 12));
    EXPECT_DOUBLE_EQ(w.worldScale, 596.0 / 960.0);
    EXPECT_EQ(w.enemySide.maze.spawns, (std::vector<GridCell>{{0, 6}}));
    EXPECT_EQ(w.enemySide.maze.cores, (std::vector<GridCell>{{23, 6}}));
    EXPECT_EQ(w.paths.size(), 1u);
    s.SetInput(nullptr);
    SceneDoor::host(s).screenClass = 0;
}

TEST_F(mazeEncounter, TheEndScreenOffersAndPreviewsTheNextMaze) {
    enter(ModeMaze, 1);
    s.finalizeStats();
    EXPECT_TRUE(endScreenHasNextLevel(s));
    EXPECT_EQ(endScreenText(s, "next_maze_btn"), "MAZE 2");
    EXPECT_EQ(endScreenText(s, "maze_preview_name"), "MAZE 2: The Narrows");
    EXPECT_EQ(endScreenText(s, "maze_preview_stats"), "WAVES: 12   |   40x24 GRID");
    w.levelNum = 30;  // the last map has no successor
    EXPECT_FALSE(endScreenHasNextLevel(s));
}

}  // namespace
}  // namespace hw::gameplay
