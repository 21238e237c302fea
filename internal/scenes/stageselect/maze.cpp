/*
 * Runs the hub's maze page: a scrolling list of map cards, a preview of the selected one, and the
 * launch of a map in its normal or endless mode. Wheel, drag, keys and taps change selectedMaze
 * and scrollOffset, and drawing reads the same two. Taps and drawing work out the cards' positions
 * with the same formulas, so a change to one has to be made in the other. A map opens once the one
 * before it is completed in the save manager. rebuildMazePresentations has to run before drawing,
 * which looks the texts up by list position.
 */
#include <algorithm>
#include <cmath>

#include "fmt/format.h"
#include "internal/render/shapes/catalogue.hpp"
#include "internal/scenes/stageselect/internal.hpp"

namespace hw::stageselect {
namespace {

constexpr RGBA mazeSteel{60, 100, 140, 255}, lockedGrey{60, 60, 70, 255}, mazeDarkFace{10, 15, 25, 230};
constexpr double mazeInset = 6, mazeTextSize = 16;

double mazeCardWidth() { return isTablet() ? 560 : 620; }

bool inRect(double x, double y, double rx, double ry, double rw, double rh) {
    return x >= rx && x <= rx + rw && y >= ry && y <= ry + rh;
}

// START, and ENDLESS once the map is cleared, at the card's right.
struct mazeButtons {
    UIRect start, endless;
};
// Places from the right edge leftwards: ENDLESS takes the corner when the map is cleared and START
// moves to its left. Otherwise START has the corner and the endless rectangle is not placed.
mazeButtons mazeCardButtons(bool completed, double x, double c, double w, double h) {
    mazeButtons b;
    double right = x + w - mazeInset;
    if (completed) {
        b.endless = buttonAt("ENDLESS", right, c, h, mazeTextSize, mazeInset);
        right = b.endless.X - mazeInset;
    }
    b.start = buttonAt("START", right, c, h, mazeTextSize, mazeInset);
    return b;
}

// A rectangle without width takes no tap, not even exactly at its corner.
bool mazeContains(const UIRect& r, double x, double y) { return r.W > 0 && inRect(x, y, r.X, r.Y, r.W, r.H); }

// The difficulty in stars: 0.5 and below one, each 0.9 above it one more, at most five.
int64_t difficultyStars(double d) { return std::clamp<int64_t>(int64_t(std::ceil((d - 0.5) / 0.9)), 1, 5); }

}  // namespace

// Two text lines at 1.2 spacing plus 40 of padding: 83.2 at 100 percent scale.
double Scene::mazeCardHeight() const { return ui::UIScalePercent() * 18.0 / 100 * 1.2 * 2 + 20 + 20; }

// The first map is open from the start, and the others need the map with the id below theirs.
// Without a save manager only the first is open.
bool Scene::mazeUnlocked(int64_t id) const {
    if (id <= 1) return true;
    return saveManager != nullptr && saveManager->IsMazeLevelCompleted(id - 1);
}

bool Scene::mazeCompleted(int64_t id) const { return saveManager != nullptr && saveManager->IsMazeLevelCompleted(id); }

// Cards take their height plus a gap of 4, with 4 more above the first. Ten cards of 83.2 need
// 876, so a 600 high list scrolls by up to 276.
double Scene::mazeMaxScroll(int n) const {
    return std::max(0.0, double(n) * (mazeCardHeight() + 4) - getLevelListHeight() + 4);
}

void Scene::clampMazeScroll(int n) { scrollOffset = std::clamp(scrollOffset, 0.0, mazeMaxScroll(n)); }

// Scrolls no further than needed. top leaves out the 4 above the first card, so the bound of L - 8
// leaves 4 free below the card on screen.
void Scene::ensureMazeVisible(int n) {
    double h = mazeCardHeight(), L = getLevelListHeight(), top = selectedMaze * (h + 4);
    if (top - scrollOffset < 0) {
        scrollOffset = top;
    } else if (top + h - scrollOffset > L - 8) {
        scrollOffset = top + h - (L - 8);
    }
    clampMazeScroll(n);
}

// Mode and map are handed over before the scene change, so the gameplay scene has them when it
// starts. The change is requested even without a gameplay scene to set up.
void Scene::launchMazeMap(int64_t id) {
    if (gameplayScene != nullptr) {
        gameplayScene->SetMode(ModeMaze);
        gameplayScene->SetLevel(id);
    }
    game->SetScene(game::SceneGameplay);
}

void Scene::launchMazeMapEndless(int64_t id) {
    if (gameplayScene != nullptr) {
        gameplayScene->SetMode(ModeEndlessMaze);
        gameplayScene->SetLevel(id);
    }
    game->SetScene(game::SceneGameplay);
}

void Scene::updateMazeTab() {
    const int n = int(maze::MazeMaps().size());
    if (n == 0) return;
    const double Y = listTop, L = getLevelListHeight();
    if (double v = in->WheelY(); v != 0) {
        scrollOffset -= 40 * v;
        // A turn of the wheel ends a running fling, which would otherwise carry on moving the
        // list.
        scrollVelocity = 0;
        clampMazeScroll(n);
    }
    handleDragScrollInRect(scrollOffset, mazeMaxScroll(n), 50, Y, screenW(), Y + L);
    if (in->KeyJustPressed(keyArrowUp)) {
        // Wraps from the first map to the last, and the down key does the reverse. The list then
        // follows the selection.
        selectedMaze = selectedMaze <= 0 ? n - 1 : selectedMaze - 1;
        ensureMazeVisible(n);
    }
    if (in->KeyJustPressed(keyArrowDown)) {
        selectedMaze = selectedMaze >= n - 1 ? 0 : selectedMaze + 1;
        ensureMazeVisible(n);
    }
    // Relies on the maps being listed in id order from 1, so that the card at index 0 is map 1. A
    // tap on a card reads the map's own ID.
    const int64_t id = selectedMaze + 1;
    if ((in->KeyJustPressed(keyEnter) || in->KeyJustPressed(keySpace)) && mazeUnlocked(id)) {
        launchMazeMap(id);
        return;
    }
    // Endless play is offered only for a map that is both open and cleared, as with the buttons.
    if (in->KeyJustPressed(keyE) && mazeUnlocked(id) && mazeCompleted(id)) {
        launchMazeMapEndless(id);
        return;
    }
    auto t = justTapped();
    // The tabs get the tap first, and the cards see only what they did not take.
    if (t.happened && !handleTabClick(t.x, t.y)) handleMazeClick(n, t.x, t.y);
}

void Scene::handleMazeClick(int n, double x, double y) {
    const auto& maps = maze::MazeMaps();
    const double X = desktopContentMargin(), Y = listTop, L = getLevelListHeight(), h = mazeCardHeight();
    const double w = mazeCardWidth();
    for (int i = 0; i < n; ++i) {
        double c = Y + 4 + i * (h + 4) - scrollOffset;
        // The same test as in the drawing: a card not shown whole is not drawn and so cannot be
        // tapped either.
        if (c < Y - 1 || c + h > Y + L + 1) continue;
        if (!inRect(x, y, X, c, w, h)) continue;
        // Selecting works for a locked card too, so its preview can be seen. Only launching needs
        // the map open.
        selectedMaze = i;
        const int64_t id = maps[size_t(i)]->ID;
        if (!mazeUnlocked(id)) break;
        bool done = mazeCompleted(id);
        auto b = mazeCardButtons(done, X, c, w, h);
        // The endless rectangle is set only for a cleared map, so done is tested before looking at
        // it.
        if (done && mazeContains(b.endless, x, y)) {
            launchMazeMapEndless(id);
            return;
        }
        if (mazeContains(b.start, x, y)) {
            launchMazeMap(id);
            return;
        }
        break;
    }
    // Reached when no card button was hit. The preview's buttons act on the selected map, which
    // the loop may just have changed.
    const int64_t k = selectedMaze + 1;
    if (!mazeUnlocked(k)) return;
    const auto p = computeDesktopTwoPaneLayout(w).preview;
    // Matches the buttons of drawMazePreview, which are 46 high and start 66 above the pane's
    // lower edge.
    const double top = p.Y + p.H - 66, bottom = p.Y + p.H - 20;
    if (y < top || y > bottom) return;
    if (mazeCompleted(k)) {
        // Two buttons of 200 with 16 between them make 416. In an 800 wide pane they start 192 and
        // 408 from its left edge.
        double bx = p.X + (p.W - 416) / 2;
        if (x >= bx && x <= bx + 200) {
            launchMazeMap(k);
        } else if (x >= bx + 216 && x <= bx + 416) {
            launchMazeMapEndless(k);
        }
    } else {
        double bx = p.X + (p.W - 200) / 2;
        if (x >= bx && x <= bx + 200) launchMazeMap(k);
    }
}

void Scene::drawMazeContent(drovik::Image* dst) {
    const auto& maps = maze::MazeMaps();
    const int n = int(maps.size());
    // Clamped again before drawing, as the limit depends on the text scale and the list height,
    // which may have changed since the last input.
    clampMazeScroll(n);
    const double w = mazeCardWidth();
    const auto lay = computeDesktopTwoPaneLayout(w);
    const RGBA accent = tabAccentColor(TabMaze);
    const double X = desktopContentMargin(), Y = listTop, L = getLevelListHeight(), h = mazeCardHeight();
    for (int i = 0; i < n; ++i) {
        double c = Y + 4 + i * (h + 4) - scrollOffset;
        // Only cards the list shows whole: one reaching past its bottom would run under the footer.
        if (c < Y - 1 || c + h > Y + L + 1) continue;
        drawMazeCard(dst, i, *maps[size_t(i)], accent, c);
    }
    // The bar appears only when there is something to scroll, which also keeps the division by M
    // from being one by zero.
    if (double M = mazeMaxScroll(n); M > 0) {
        shapes::DrawRect(dst, {30, 40, 55, 200}, X + w + 4, Y, 6, L);
        // The thumb's share of the bar is the list's share of the cards: 600 of 872 gives about
        // 413. It stays at least 30 long, and its travel is what is left, so it ends flush at full
        // scroll.
        double t = std::max(30.0, L / (n * (h + 4)) * L);
        shapes::DrawRect(dst, {80, 120, 160, 255}, X + w + 4, Y + scrollOffset / M * (L - t), 6, t);
    }
    drawMazePreview(dst, accent, lay);
}

void Scene::drawMazeCard(drovik::Image* dst, int i, const maze::MazeMapDef& m, RGBA accent, double c) {
    const double X = desktopContentMargin(), w = mazeCardWidth(), h = mazeCardHeight();
    // done is true only with a save manager present, so the star rating below can be read through
    // it without another test.
    const bool selected = i == selectedMaze, unlocked = mazeUnlocked(m.ID), done = unlocked && mazeCompleted(m.ID);
    // A selected card that is locked turns yellow, since the page's accent is kept for maps that
    // can be played.
    const RGBA col = selected ? (unlocked ? accent : palette::yellow) : (unlocked ? mazeSteel : lockedGrey);
    if (selected) {
        ui::SurfaceStyle st;
        st.Accent = col, st.Fill = mazeDarkFace, st.Time = time, st.Elevation = ui::SurfaceRaised;
        ui::DrawSurface(dst, X, c, w, h, st);
    } else {
        bool hov = ui::IsHovered(X, c, w, h);
        RGBA face = unlocked ? RGBA{15, 25, 40, 200} : RGBA{15, 15, 20, 180};
        shapes::DrawRect(dst, hov ? raised(face, 20) : face, X, c, w, h);
        shapes::DrawRectOutline(dst, hov ? raised(col, 30) : col, X, c, w, h, 1);
    }
    // The selected open card's shape pulses between 20 and 24, and the others stay at 22.
    double size = selected && unlocked ? 22 + 2 * std::sin(3 * time) : 22;
    RGBA core = !unlocked ? RGBA{50, 50, 60, 255} : done ? palette::green : RGBA{0, 220, 255, 255};
    RGBA glow = !unlocked ? RGBA{40, 40, 50, 255} : done ? RGBA{50, 255, 150, 255} : RGBA{0, 180, 255, 255};
    // Seven shapes are used in turn, so the eighth card has the first one again.
    shapes::DrawGlowShape(dst, shapes::ShapeType(i % 7), core, false, X + 40, c + h / 2, size, 0.3 * time, glow);
    if (done) drawMiniStars(dst, saveManager->GetMazeStarRating(m.ID), 3, X + 40, c + h / 2 + size + 8);

    const auto& p = mazePresentations[size_t(i)];
    // Both text lines stop short of this width, which is kept free for the buttons on the right.
    const double r = actionReservation(mazeInset);
    ui::DrawUITextInBoxSized(dst, p.title, palette::text, X + 80, c, w - 80 - r, h / 2, 18);
    ui::DrawUITextInBoxSized(dst, p.cardLine, palette::text, X + 80, c + h / 2, w - 80 - r, h / 2, 16);
    if (unlocked) {
        auto b = mazeCardButtons(done, X, c, w, h);
        ui::DrawTextButtonSized(dst, "START", accent, b.start.X, b.start.Y, mazeTextSize, mazeInset, palette::text,
                                divided(accent, 6, 180));
        if (done)
            ui::DrawTextButtonSized(dst, "ENDLESS", palette::magenta, b.endless.X, b.endless.Y, mazeTextSize, mazeInset,
                                    palette::text, divided(palette::magenta, 6, 180));
    } else {
        auto [lw, lh] = ui::MeasureText("LOCKED", mazeTextSize);
        ui::DrawTextButtonSized(dst, "LOCKED", lockedGrey, X + w - (lw + 12) - 6, c + (h - (lh + 12)) / 2,
                                mazeTextSize, mazeInset, palette::muted, {30, 30, 40, 200});
    }
}

void Scene::drawMazePreview(drovik::Image* dst, RGBA accent, const twoPane& lay) {
    const auto& maps = maze::MazeMaps();
    // Also covers an empty map list, where no index is valid.
    if (selectedMaze < 0 || selectedMaze >= int(maps.size())) return;
    const auto& m = *maps[size_t(selectedMaze)];
    const auto& pr = mazePresentations[size_t(selectedMaze)];
    const double px = lay.preview.X, py = lay.preview.Y, pw = lay.preview.W, ph = lay.preview.H;
    const bool unlocked = mazeUnlocked(m.ID), done = unlocked && mazeCompleted(m.ID);
    ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = mazeDarkFace, st.Time = time, st.Elevation = ui::SurfaceRaised;
    ui::DrawSurface(dst, px, py, pw, ph, st);
    ui::DrawUITextInBoxSized(dst, pr.title, palette::text, px, py + 10, pw, 28, 18);
    shapes::DrawLine(dst, rgb(accent, 120), px + 18, py + 54, px + pw - 18, py + 54, 1);

    // The picture keeps the grid's aspect, at most half the pane high.
    const double C = pw - 36;
    // Fills the width first. If that is higher than half the pane, the height is capped and the
    // width follows: a 40 by 20 grid in an 800 by 600 pane would be 382 high, so it becomes 600 by
    // 300 and is centred.
    double D = C * double(m.Rows) / double(m.Cols), F = C;
    if (D > ph / 2) {
        D = ph / 2;
        F = D * double(m.Cols) / double(m.Rows);
    }
    const double mx = px + 18 + (C - F) / 2, my = py + 64;
    shapes::DrawRect(dst, {5, 10, 20, 200}, mx, my, F, D);
    if (unlocked) {
        const double cw = F / double(m.Cols), ch = D / double(m.Rows);
        // Scales grid cells to the picture. Later lists paint over earlier ones, so a core covers
        // water in the same cell, and the grid lines go on top.
        auto cells = [&](const std::vector<maze::GridCell>& list, RGBA c) {
            for (const auto& g : list) shapes::DrawRect(dst, c, mx + double(g.Col) * cw, my + double(g.Row) * ch, cw, ch);
        };
        cells(m.Water, {12, 30, 55, 220});
        cells(m.Spawns, {0, 200, 80, 180});
        cells(m.Cores, {0, 200, 255, 180});
        for (int64_t k = 0; k <= m.Cols; ++k)
            shapes::DrawLine(dst, {0, 255, 255, 15}, mx + double(k) * cw, my, mx + double(k) * cw, my + D, 1);
        for (int64_t k = 0; k <= m.Rows; ++k)
            shapes::DrawLine(dst, {0, 255, 255, 15}, mx, my + double(k) * ch, mx + F, my + double(k) * ch, 1);
        shapes::DrawRectOutline(dst, rgb(accent, 100), mx, my, F, D, 1);
    } else {
        // A locked map shows only an empty frame, so its layout stays hidden until it is opened.
        shapes::DrawRectOutline(dst, palette::muted, mx, my, F, D, 1);
        auto [lw, lh] = ui::MeasureText("LOCKED", 20);
        ui::DrawUITextSized(dst, "LOCKED", int(mx + (F - lw) / 2), int(my + (D - lh) / 2), 20, palette::muted);
    }

    const int x0 = int(px + 28);
    // The texts hang from the picture's lower edge, so they move up under a flat grid.
    const double base = my + D;
    ui::DrawUITextSized(dst, m.Description, x0, int(base + 20), 12, palette::muted);
    ui::DrawUITextSized(dst, pr.difficulty, x0, int(base + 44), 11, {255, 200, 50, 200});
    ui::DrawUITextSized(dst, pr.waves, x0, int(base + 64), 11, palette::text);
    ui::DrawUITextSized(dst, pr.lives, x0 + 120, int(base + 64), 11, palette::text);
    ui::DrawUITextSized(dst, pr.grid, x0, int(base + 84), 11, palette::muted);
    const int sy = int(base + 104);
    if (done) {
        ui::DrawUITextSized(dst, "CLEARED", x0, sy, 11, palette::green);
        auto& rec = mazeRecordTexts;
        int64_t best = saveManager->GetMazeHighScore(m.ID), wave = saveManager->GetMazeEndlessHighWave(m.ID),
                pts = saveManager->GetMazeEndlessHighScore(m.ID);
        // This runs on each draw, so the lines are formatted again only when the map or one of its
        // three records has changed.
        if (rec.id != m.ID || rec.best != best || rec.wave != wave || rec.pts != pts) {
            rec.id = m.ID, rec.best = best, rec.wave = wave, rec.pts = pts;
            rec.bestLine = fmt::format("BEST: {}", best);
            rec.endlessLine = fmt::format("ENDLESS BEST: WAVE {}", wave);
            if (pts > 0) rec.endlessLine += fmt::format("  |  {} PTS", pts);
        }
        // A record of 0 means there is nothing to show, and its line is left out.
        if (best > 0) ui::DrawUITextSized(dst, rec.bestLine, x0 + 120, sy, 11, palette::text);
        if (wave > 0) ui::DrawUITextSized(dst, rec.endlessLine, x0, sy + 18, 11, rgb(palette::magenta, 200));
    } else if (unlocked) {
        ui::DrawUITextSized(dst, "READY", x0, sy, 11, palette::yellow);
    } else {
        ui::DrawUITextSized(dst, "LOCKED", x0, sy, 11, palette::muted);
    }

    if (!unlocked) return;
    auto button = [&](std::string_view label, RGBA c, double bx) {
        const double by = py + ph - 66;
        bool hov = ui::IsHovered(bx, by, 200, 46);
        shapes::DrawRect(dst, hov ? divided(c, 2, 220) : divided(c, 4, 200), bx, by, 200, 46);
        shapes::DrawRectOutline(dst, hov ? raised(c, 40) : c, bx, by, 200, 46, 2);
        auto [lw, lh] = ui::MeasureText(label, 16);
        ui::DrawUITextSized(dst, label, int(bx + (200 - lw) / 2), int(by + (46 - lh) / 2), 16, palette::text);
    };
    if (done) {
        double bx = px + (pw - 416) / 2;
        button("START", accent, bx);
        button("ENDLESS", palette::magenta, bx + 216);
    } else {
        button("START", accent, px + (pw - 200) / 2);
    }
}

void Scene::rebuildMazePresentations() {
    const auto& maps = maze::MazeMaps();
    // Built in the order of the map list, because the drawing uses one index for both.
    mazePresentations.clear();
    mazePresentations.reserve(maps.size());
    for (const maze::MazeMapDef* m : maps) {
        mazePresentation p;
        p.title = fmt::format("MAZE {}: {}", m->ID, m->Name);
        p.cardLine = fmt::format("{} WAVES  |  {} LIVES", m->Waves, m->Lives);
        // A difficulty of 2.0 gives 1.5 / 0.9, rounded up to 2, and so the text "**---".
        int64_t k = difficultyStars(m->Difficulty);
        p.difficulty = "DIFFICULTY: " + std::string(size_t(k), '*') + std::string(size_t(5 - k), '-');
        p.waves = fmt::format("WAVES: {}", m->Waves);
        p.lives = fmt::format("LIVES: {}", m->Lives);
        p.grid = fmt::format("GRID: {}x{}", m->Cols, m->Rows);
        mazePresentations.push_back(std::move(p));
    }
}

// The view points into the cached texts and is invalid after the next rebuild. The index is not
// checked, so it must be that of a listed map.
std::string_view Scene::MazeDifficultyText(int i) const { return mazePresentations[size_t(i)].difficulty; }

}  // namespace hw::stageselect
