// The phone MAZE page: the built-in maze maps as a list, and a detail page
// per map that starts a maze run or an endless one.

#include <algorithm>

#include "fmt/format.h"
#include "internal/maze/maps.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/experimental/maze_page.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/phone/phone_mode_pages.hpp"

namespace hw::stageselect {
namespace {


// Builds and drives the maze list and detail from one shared state: the selection held by mazeTab
// and the mazeDetail flag. A pick sets both, which changes the key in mazeSpec, so buildMaze
// describes the detail page on the next request. Completion and scores come from the hub's save,
// which may be null. activateMaze tests the selection and the unlock state again before it
// launches, so a start does not depend on which buttons were drawn.
phonePageRow plainRow(std::string title, std::string body) {
    phonePageRow r;
    r.Title = std::move(title), r.Body = std::move(body);
    return r;
}

}  // namespace

// The cell side is the smaller of the two fits, so cells stay square and the spare room is split
// evenly. A 10 by 10 grid in a 300 by 150 area gets cells of 15, starts 75 from the left edge and
// fills the height. A null map or an empty grid draws nothing, which also keeps the divisions
// below from zero.
void drawPhoneMazeMap(drovik::Image* dst, const maze::MazeMapDef* m, double x, double y, double w, double h) {
    if (m == nullptr || m->Cols <= 0 || m->Rows <= 0) return;
    const double cols = double(m->Cols), rows = double(m->Rows);
    const double c = std::min(w / cols, h / rows);
    const double left = x + (w - cols * c) / 2, top = y + (h - rows * c) / 2;
    shapes::DrawRect(dst, {5, 10, 20, 255}, left, top, cols * c, rows * c);
    auto cell = [&](const maze::GridCell& g, RGBA color) {
        shapes::DrawRect(dst, color, left + double(g.Col) * c, top + double(g.Row) * c, c, c);
    };
    // Later fills cover earlier ones, so an entry or core on a water cell still shows in its own
    // colour.
    for (const auto& g : m->Water) cell(g, {12, 30, 55, 255});
    for (const auto& g : m->Spawns) cell(g, greenC);
    for (const auto& g : m->Cores) cell(g, cyanC);
    // The loop runs up to and including Cols because a grid has one more line than it has columns;
    // the rows below work the same way.
    for (int64_t i = 0; i <= m->Cols; ++i)
        shapes::DrawLine(dst, rgb(cyanC, 28), left + double(i) * c, top, left + double(i) * c, top + rows * c, 1);
    for (int64_t j = 0; j <= m->Rows; ++j)
        shapes::DrawLine(dst, rgb(cyanC, 28), left, top + double(j) * c, left + cols * c, top + double(j) * c, 1);
    shapes::DrawRectOutline(dst, cyanC, left, top, cols * c, rows * c, 1);
}

// The index counts from 0 while completion is asked for by maze number, so passing i asks about
// the map before this one: index 2 is open once maze 2 is completed. The first map is open even
// without a save.
bool phoneModePages::mazeUnlocked(hubServices& hub, size_t i) const {
    return i == 0 || (hub.save() != nullptr && hub.save()->IsMazeLevelCompleted(int64_t(i)));
}

std::pair<phonePageSpec, std::string> phoneModePages::buildMaze(hubServices& hub) {
    const auto& maps = maze::MazeMaps();
    // The flag alone is not enough: a selection outside the list falls back to the list page, so
    // the indexing further down stays in range.
    const bool detail = mazeDetail && mazeTab.selected() >= 0 && size_t(mazeTab.selected()) < maps.size();
    SaveManager* saveManager = hub.save();
    auto completed = [saveManager](int64_t id) {
        return saveManager != nullptr && saveManager->IsMazeLevelCompleted(id);
    };
    phonePageSpec s;
    s.Color = cyanC, s.Back = true;
    if (!detail) {
        s.Title = "MAZE", s.Subtitle = "Build a route with your towers and defend the cores.";
        for (size_t i = 0; i < maps.size(); ++i) {
            const auto& m = *maps[i];
            bool unlocked = mazeUnlocked(hub, i);
            std::string status = unlocked && completed(m.ID) ? "Cleared • Endless available"
                                 : unlocked                  ? "Ready"
                                                             : fmt::format("Complete Maze {} to unlock", m.ID - 1);
            phonePageRow r = plainRow(fmt::format("{}: {}", m.ID, m.Name), m.Description);
            // The id carries the position in the list, not the map's ID; activateMaze hands that
            // position to select.
            r.ID = phoneModeID(TabMaze, phoneModeAction::pick, int64_t(i));
            r.Meta = fmt::format("{} waves • {} lives • {}", m.Waves, m.Lives, status);
            r.Selected = int(i) == mazeTab.selected();
            s.Rows.push_back(std::move(r));
        }
        return {std::move(s), "maze"};
    }
    const auto* m = maps[size_t(mazeTab.selected())];
    const bool unlocked = mazeUnlocked(hub, size_t(mazeTab.selected())), done = completed(m->ID);
    s.Title = fmt::format("MAZE {}: {}", m->ID, m->Name), s.Subtitle = "MAZE SETUP", s.Focused = true;
    s.Rows.push_back(plainRow("OBJECTIVE", m->Description));
    s.Rows.push_back(plainRow("STARTING CONDITIONS",
                              fmt::format("{} waves • {} lives • {} credits\n{:.1f}x enemy difficulty • {} "
                                          "× {} build grid",
                                          m->Waves, m->Lives, m->Currency, m->Difficulty, m->Cols, m->Rows)));
    if (unlocked) {
        auto map = plainRow("MAP PREVIEW", "");
        map.Meta = "Green: entry • Cyan: core • Dark blue: water";
        map.PreviewHeight = 150;
        // The drawer is kept with the cached page after this method returns, so it copies the
        // pointer m and the map definition has to outlive the page.
        map.DrawPreview = [m](drovik::Image* dst, double x, double y, double w, double h) {
            drawPhoneMazeMap(dst, m, x, y, w, h);
        };
        s.Rows.push_back(std::move(map));
    } else {
        s.Rows.push_back(plainRow("LOCKED", fmt::format("Complete Maze {} to unlock this map.", m->ID - 1)));
    }
    // The completed test is false without a save, so saveManager can be used here with no check of
    // its own.
    if (done) {
        s.Rows.push_back(plainRow("RECORD", fmt::format("Best score: {}\nEndless best: wave {} • Score: {}",
                                                        saveManager->GetMazeHighScore(m->ID),
                                                        saveManager->GetMazeEndlessHighWave(m->ID),
                                                        saveManager->GetMazeEndlessHighScore(m->ID))));
    }
    s.Actions.push_back({phoneModeID(TabMaze, phoneModeAction::start), "START", cyanC, unlocked, false});
    if (done)
        s.Actions.push_back({phoneModeID(TabMaze, phoneModeAction::endless), "ENDLESS", magentaC, unlocked, false});
    return {std::move(s), fmt::format("maze:{}", m->ID)};
}

phoneModePages::described phoneModePages::mazeSpec(hubServices& hub) {
    // Selection and detail flag make up the key; the save's changes have to show in the hub's
    // revision, or the cached page would keep its old status and scores.
    phoneSelectionKey key{mazeTab.selected(), mazeDetail};
    return cachedPhonePage(maze, hub.phonePageRevision(), key, [&] { return buildMaze(hub); });
}

void phoneModePages::activateMaze(hubServices& hub, phoneModeCommand c) {
    using a = phoneModeAction;
    const auto& maps = maze::MazeMaps();
    const bool detail = mazeDetail && mazeTab.selected() >= 0 && size_t(mazeTab.selected()) < maps.size();
    if (c.kind == a::back) {
        hub.phonePageBack();
    } else if (c.kind == a::start) {
        // The launch takes the maze number, one more than the selected position: selecting index 0
        // launches maze 1.
        if (detail && mazeUnlocked(hub, size_t(mazeTab.selected()))) mazeTab.launch(hub, mazeTab.selected() + 1);
    } else if (c.kind == a::endless) {
        // Endless needs this same maze completed, not just unlocked, and so asks for selected + 1
        // where mazeUnlocked asks for selected.
        if (detail && mazeUnlocked(hub, size_t(mazeTab.selected())) && hub.save() != nullptr &&
            hub.save()->IsMazeLevelCompleted(mazeTab.selected() + 1))
            mazeTab.launchEndless(hub, mazeTab.selected() + 1);
    } else if (c.kind == a::pick && c.index >= 0 && size_t(c.index) < maps.size()) {
        mazeTab.select(c.index);
        mazeDetail = true;
    }
}

}  // namespace hw::stageselect
