/*
 * Runs the maze tab of the stage select: a scrolling list of map cards on the left, a preview pane
 * for the selected map, and the launch of a map in normal or endless mode. Input and drawing work
 * out the same card, button and pane rectangles separately from shared helpers, so a change to one
 * layout has to be made in both. The scroll offset belongs to the hub and is edited through a
 * reference, while the selection and the prepared strings belong to the page. The strings have to
 * be rebuilt before the first draw, since drawing indexes them by map position.
 */
#include <algorithm>
#include <cmath>

#include "fmt/format.h"
#include "internal/draw/catalogue.hpp"
#include "internal/scenes/stageselect/experimental/maze_page.hpp"

#include "internal/maze/maps.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::stageselect {
namespace {

constexpr RGBA mazeSteel{60, 100, 140, 255}, lockedGrey{60, 60, 70, 255}, mazeDarkFace{10, 15, 25, 230};
constexpr double mazeTextSize = 16;
double mazeInset() { return labelInset(); }

double mazeCardWidth() { return isTablet() ? 560 : 620; }

// All four edges count as inside, so a point exactly on a shared border matches both neighbours.
bool inRect(double x, double y, double rx, double ry, double rw, double rh) {
    return x >= rx && x <= rx + rw && y >= ry && y <= ry + rh;
}

// START, and ENDLESS once the map is cleared, at the card's right.
struct mazeButtons {
    UIRect start, endless;
};
// A title wider than its column beside the buttons (a large UI scale) takes
// the card's whole top half, and the buttons go down beside the wave line.
bool mazeTitleAbove(std::string_view title, double w) {
    // 80 is where the card's text column starts, past the glowing shape. With no text growth the
    // answer is always false, so the normal layout never changes. Both the drawing and the tap
    // test call this, so that the buttons are hit where they are seen.
    return ui::TextGrowth(18) > 0 && ui::MeasureText(title, 18).first > w - 80 - actionReservation(mazeInset()) - 2 * mazeInset();
}

// Lays the buttons out from right to left. ENDLESS, when present, takes the right edge and START
// moves to its left by one inset; otherwise START takes the edge itself. Lowered buttons get only
// the bottom half: a card at c = 100 with h = 84 puts them in the band from 142 to 184.
mazeButtons mazeCardButtons(bool completed, double x, double c, double w, double h, bool lowered) {
    mazeButtons b;
    double right = x + w - mazeInset();
    const double by = lowered ? c + h / 2 : c, bh = lowered ? h / 2 : h;
    if (completed) {
        b.endless = buttonAt("ENDLESS", right, by, bh, mazeTextSize, mazeInset());
        right = b.endless.X - mazeInset();
    }
    b.start = buttonAt("START", right, by, bh, mazeTextSize, mazeInset());
    return b;
}

// The width test makes an emptied rectangle miss every point; without it a zeroed one would still
// match the point 0, 0 because the edges are inclusive.
bool mazeContains(const UIRect& r, double x, double y) { return r.W > 0 && inRect(x, y, r.X, r.Y, r.W, r.H); }

// Whether a rectangle lies whole within the list's span from top over height.
bool mazeWholeIn(const UIRect& r, double top, double height) {
    // One unit of slack at each end keeps rounding from hiding a button that sits exactly on the
    // list's edge.
    return r.Y >= top - 1 && r.Y + r.H <= top + height + 1;
}

// The difficulty in stars: 0.5 and below one, each 0.9 above it one more, at most five.
int64_t difficultyStars(double d) { return std::clamp<int64_t>(int64_t(std::ceil((d - 0.5) / 0.9)), 1, 5); }

}  // namespace

// Room for two text lines at the current UI scale plus fixed padding. At 100 percent that is 18 *
// 1.2 * 2 + 40 = 83.2. It changes with the scale, so offsets are computed from it anew and not
// stored.
double mazePage::cardHeight() { return ui::UIScalePercent() * 18.0 / 100 * 1.2 * 2 + 20 + 20; }

// Maps open in ID order: the first is always open, and each later one needs the map with the ID
// just below it completed. With no save only the first is open.
bool mazePage::unlocked(SaveManager* save, int64_t id) {
    if (id <= 1) return true;
    return save != nullptr && save->IsMazeLevelCompleted(id - 1);
}

bool mazePage::completed(SaveManager* save, int64_t id) { return save != nullptr && save->IsMazeLevelCompleted(id); }

// Each card takes its height plus a gap of 4, and the extra 4 matches the margin above the first
// card, so at full scroll the last card ends 4 above the list's bottom. Ten cards of 83.2 in a
// list of 500 give 872 - 500 + 4 = 376. A list that fits gives 0, which also keeps the clamp's
// bounds in order.
double mazePage::maxScroll(int n, double listHeight) {
    return std::max(0.0, double(n) * (cardHeight() + 4) - listHeight + 4);
}

void mazePage::clampScroll(hubServices& hub, int n) {
    double& scrollOffset = hub.listScroll();
    scrollOffset = std::clamp(scrollOffset, 0.0, maxScroll(n, hub.contentPanel().H));
}

// Scrolls by the least amount that shows the selected card whole. Cards are drawn 4 below their
// computed top, so L - 8 as the lower limit leaves a margin of 4 at the bottom, the same as at the
// top.
void mazePage::ensureVisible(hubServices& hub, int n) {
    double& scrollOffset = hub.listScroll();
    double h = cardHeight(), L = hub.contentPanel().H, top = selectedMap * (h + 4);
    if (top - scrollOffset < 0) {
        scrollOffset = top;
    } else if (top + h - scrollOffset > L - 8) {
        scrollOffset = top + h - (L - 8);
    }
    clampScroll(hub, n);
}

// Does not check the lock itself; callers do that first. Level and mode are set before the
// encounter is entered, and the encounter is entered even when there is no setter to take them.
void mazePage::launch(hubServices& hub, int64_t id) {
    if (LevelSetter* gameplayScene = hub.encounter()) {
        gameplayScene->SetLevel(id);
        gameplayScene->SetMode(ModeMaze);
    }
    hub.enterEncounter();
}

// Callers must have checked that the map is completed, not merely unlocked.
void mazePage::launchEndless(hubServices& hub, int64_t id) {
    if (LevelSetter* gameplayScene = hub.encounter()) {
        gameplayScene->SetLevel(id);
        gameplayScene->SetMode(ModeEndlessMaze);
    }
    hub.enterEncounter();
}

void mazePage::update(hubServices& hub) {
    const int n = int(maze::MazeMaps().size());
    // With no maps the arrow keys below would wrap the selection to -1.
    if (n == 0) return;
    const double Y = hub.listTop(), L = hub.contentPanel().H;
    double& scrollOffset = hub.listScroll();
    SaveManager* save = hub.save();
    // A wheel step moves the list by 40 per unit and ends any running fling, so the two do not
    // both move the offset.
    if (double v = hub.wheelY(); v != 0) {
        scrollOffset -= 40 * v;
        hub.stopListFling();
        clampScroll(hub, n);
    }
    hub.dragScroll(scrollOffset, maxScroll(n, L), 50, Y, screenW(), Y + L);
    // The selection wraps at both ends: up from the first card goes to the last, and the list
    // scrolls along with it.
    if (hub.keyJustPressed(keyArrowUp)) {
        selectedMap = selectedMap <= 0 ? n - 1 : selectedMap - 1;
        ensureVisible(hub, n);
    }
    if (hub.keyJustPressed(keyArrowDown)) {
        selectedMap = selectedMap >= n - 1 ? 0 : selectedMap + 1;
        ensureVisible(hub, n);
    }
    // Takes the ID from the position, which holds only while the map table is in ID order,
    // starting at 1 with no gaps. The preview's buttons in handleClick rely on the same thing.
    const int64_t id = selectedMap + 1;
    if ((hub.keyJustPressed(keyEnter) || hub.keyJustPressed(keySpace)) && unlocked(save, id)) {
        launch(hub, id);
        return;
    }
    if (hub.keyJustPressed(keyE) && unlocked(save, id) && completed(save, id)) {
        launchEndless(hub, id);
        return;
    }
    if (auto t = hub.pageTap(); t.happened) handleClick(hub, n, t.x, t.y);
}

// Tests the cards first, then the preview's buttons. A card tap always selects, and launches only
// when it lands on a button.
void mazePage::handleClick(hubServices& hub, int n, double x, double y) {
    const auto& maps = maze::MazeMaps();
    const UIRect panel = hub.contentPanel();
    const double X = panel.X, Y = hub.listTop(), L = panel.H, h = cardHeight();
    const double scrollOffset = hub.listScroll();
    SaveManager* save = hub.save();
    const double w = mazeCardWidth();
    for (int i = 0; i < n; ++i) {
        double c = Y + 4 + i * (h + 4) - scrollOffset;
        if (c + h < Y || c > Y + L) continue;  // a card takes taps while it shows
        if (!inRect(x, y, X, c, w, h)) continue;
        // Selected before the lock check, so a locked map can still be looked at in the preview.
        selectedMap = i;
        const int64_t id = maps[size_t(i)]->ID;
        if (!unlocked(save, id)) break;
        bool done = completed(save, id);
        // Same inputs as in drawCard, so both agree on whether the buttons are lowered. The size
        // check covers a tap that comes before the strings are built; the title then counts as
        // fitting.
        auto b = mazeCardButtons(done, X, c, w, h, size_t(i) < texts.size() && mazeTitleAbove(texts[size_t(i)].title, w));
        // A button the list cuts is not drawn and takes no tap.
        if (!mazeWholeIn(b.start, Y, L)) b.start = {};
        if (!mazeWholeIn(b.endless, Y, L)) b.endless = {};
        if (done && mazeContains(b.endless, x, y)) {
            launchEndless(hub, id);
            return;
        }
        if (mazeContains(b.start, x, y)) {
            launch(hub, id);
            return;
        }
        // Leaves the loop but not the method: the tap still goes through the preview test below,
        // now with the new selection.
        break;
    }
    const int64_t k = selectedMap + 1;
    if (!unlocked(save, k)) return;
    const auto p = hub.previewPane(w);
    // This band and the x ranges below repeat the button geometry of drawPreview: 46 high, ending
    // 20 above the pane's bottom. Keep the two in step.
    const double top = p.Y + p.H - 66, bottom = p.Y + p.H - 20;
    if (y < top || y > bottom) return;
    if (completed(save, k)) {
        // Two buttons of 200 with a gap of 16 make 416, centred in the pane. In a pane 500 wide
        // START begins at 42 and ENDLESS at 258; a tap in the gap does nothing.
        double bx = p.X + (p.W - 416) / 2;
        if (x >= bx && x <= bx + 200) {
            launch(hub, k);
        } else if (x >= bx + 216 && x <= bx + 416) {
            launchEndless(hub, k);
        }
    } else {
        double bx = p.X + (p.W - 200) / 2;
        if (x >= bx && x <= bx + 200) launch(hub, k);
    }
}

void mazePage::draw(drovik::Image* dst, hubServices& hub) {
    const auto& maps = maze::MazeMaps();
    const int n = int(maps.size());
    // Clamped on every draw as well as on input, because a change of UI scale or panel size can
    // leave the old offset past the new end.
    clampScroll(hub, n);
    const double w = mazeCardWidth();
    const RGBA accent = tabAccentColor(TabMaze);
    const UIRect panel = hub.contentPanel();
    const double X = panel.X, Y = hub.listTop(), L = panel.H, h = cardHeight();
    const double scrollOffset = hub.listScroll();
    // A card scrolled partly out is cut at the list's edges, so that nothing
    // runs under the sub-tab bar or the footer; its texts show only whole.
    drovik::ImageView view;
    if (drovik::Image* list = clipPhoneContent(dst, {0, Y, screenW(), L}, view)) {
        for (int i = 0; i < n; ++i) {
            double c = Y + 4 + i * (h + 4) - scrollOffset;
            if (c + h < Y || c > Y + L) continue;
            drawCard(list, hub, i, *maps[size_t(i)], accent, c);
        }
    }
    // The bar shows only when there is something to scroll, which also keeps the division by M
    // valid.
    if (double M = maxScroll(n, L); M > 0) {
        shapes::DrawRect(dst, {30, 40, 55, 200}, X + w + 4, Y, 6, L);
        // The thumb's share of the track is the visible share of the cards, but at least 30 long.
        // With L = 500 and 872 of cards it is about 287; at half scroll it sits halfway down the
        // remaining 213.
        double t = std::max(30.0, L / (n * (h + 4)) * L);
        shapes::DrawRect(dst, {80, 120, 160, 255}, X + w + 4, Y + scrollOffset / M * (L - t), 6, t);
    }
    drawPreview(dst, hub, accent);
}

void mazePage::drawCard(drovik::Image* dst, hubServices& hub, int i, const maze::MazeMapDef& m, RGBA accent, double c) {
    SaveManager* saveManager = hub.save();
    const double time = hub.clock();
    // The lock test is qualified with the class name because the local flag declared here hides
    // the method of the same name.
    const double X = hub.contentPanel().X, w = mazeCardWidth(), h = cardHeight();
    const bool selected = i == selectedMap, unlocked = mazePage::unlocked(saveManager, m.ID),
               done = unlocked && completed(saveManager, m.ID);
    const RGBA col = selected ? (unlocked ? accent : palette::yellow) : (unlocked ? mazeSteel : lockedGrey);
    if (!unlocked) drawCardGround(dst, X, c, w, h);
    if (selected) {
        ui::SurfaceStyle st;
        st.Accent = col, st.Fill = mazeDarkFace, st.Time = time, st.Elevation = ui::SurfaceRaised;
        ui::DrawSurface(dst, X, c, w, h, st);
    } else if (!unlocked) {
        // The locked card's own face, as every locked list card has it.
        // Its seal runs across its middle; one the list's edge cuts away is not drawn.
        const double Y = hub.listTop(), L = hub.contentPanel().H, mid = c + h / 2;
        if (mid >= Y && mid <= Y + L) {
            ui::DrawCardAnimated(dst, X, c, w, h, col, 3, time);
        } else {
            ui::DrawCardAnimatedUnsealed(dst, X, c, w, h, col, 3, time);
        }
    } else {
        bool hov = ui::IsHovered(X, c, w, h);
        RGBA face{15, 25, 40, 200};
        shapes::DrawRect(dst, hov ? raised(face, 20) : face, X, c, w, h);
        shapes::DrawRectOutline(dst, hov ? raised(col, 30) : col, X, c, w, h, 1);
    }
    // Only a selected, open card pulses, between 20 and 24; the rest stay at 22.
    double size = selected && unlocked ? 22 + 2 * std::sin(3 * time) : 22;
    RGBA core = !unlocked ? RGBA{50, 50, 60, 255} : done ? palette::green : RGBA{0, 220, 255, 255};
    RGBA glow = !unlocked ? RGBA{40, 40, 50, 255} : done ? RGBA{50, 255, 150, 255} : RGBA{0, 180, 255, 255};
    shapes::DrawGlowShape(dst, shapes::ShapeType(i % 7), core, false, X + 40, c + h / 2, size, 0.3 * time, glow);
    // A map counts as done only when a save exists, so the pointer needs no check here.
    if (done) drawMiniStars(dst, saveManager->GetMazeStarRating(m.ID), 3, X + 40, c + h / 2 + size + 8);

    const auto& p = texts[size_t(i)];
    const double r = actionReservation(mazeInset());
    const bool above = unlocked && mazeTitleAbove(p.title, w);
    // A locked card's title at a larger UI scale reaches to its LOCKED badge, which is all that is beside it.
    const double lockedRoom = w - 80 - (ui::MeasureText("LOCKED", mazeTextSize).first + 2 * mazeInset()) - 6 - mazeInset();
    // Three widths: nearly the full card when the buttons are lowered, up to the LOCKED badge for
    // a locked card with grown text, and otherwise the column left of the reserved button space.
    // The max keeps a locked title from getting less room than the normal column.
    const double titleW = above                                        ? w - 80 - mazeInset()
                          : !unlocked && ui::TextGrowth(18) > 0 ? std::max(w - 80 - r, lockedRoom)
                                                                      : w - 80 - r;
    const double Y = hub.listTop(), L = hub.contentPanel().H;
    // Title and wave line are tested by half a card each, so a card cut by the list's edge can
    // still show the half that is whole.
    if (mazeWholeIn({X, c, w, h / 2}, Y, L))
        ui::DrawUITextInBoxSized(dst, p.title, palette::text, X + 80, c, titleW, h / 2, 18);
    if (mazeWholeIn({X, c + h / 2, w, h / 2}, Y, L))
        ui::DrawUITextInBoxSized(dst, p.cardLine, palette::text, X + 80, c + h / 2, w - 80 - r, h / 2, 16);
    if (unlocked) {
        auto b = mazeCardButtons(done, X, c, w, h, above);
        if (mazeWholeIn(b.start, Y, L))
            ui::DrawTextButtonSized(dst, "START", accent, b.start.X, b.start.Y, mazeTextSize, mazeInset(), palette::text,
                                    divided(accent, 6, 180));
        if (done && mazeWholeIn(b.endless, Y, L))
            ui::DrawTextButtonSized(dst, "ENDLESS", palette::magenta, b.endless.X, b.endless.Y, mazeTextSize, mazeInset(),
                                    palette::text, divided(palette::magenta, 6, 180));
    } else if (mazeWholeIn({X, c, w, h}, Y, L)) {
        auto [lw, lh] = ui::MeasureText("LOCKED", mazeTextSize);
        // Hides the map parameter of the same name for the rest of this block.
        const double m = mazeInset();
        ui::DrawTextButtonSized(dst, "LOCKED", lockedGrey, X + w - (lw + 2 * m) - 6, c + (h - (lh + 2 * m)) / 2,
                                mazeTextSize, mazeInset(), palette::muted, {30, 30, 40, 200});
    }
}

void mazePage::drawPreview(drovik::Image* dst, hubServices& hub, RGBA accent) {
    const auto& maps = maze::MazeMaps();
    // The selection can be out of range here, for example with an empty map table, and both the
    // map and its strings are indexed by it.
    if (selectedMap < 0 || selectedMap >= int(maps.size())) return;
    SaveManager* saveManager = hub.save();
    const double time = hub.clock();
    const auto& m = *maps[size_t(selectedMap)];
    const auto& pr = texts[size_t(selectedMap)];
    const UIRect preview = hub.previewPane(mazeCardWidth());
    const double px = preview.X, py = preview.Y, pw = preview.W, ph = preview.H;
    const bool unlocked = mazePage::unlocked(saveManager, m.ID), done = unlocked && completed(saveManager, m.ID);
    ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = mazeDarkFace, st.Time = time, st.Elevation = ui::SurfaceRaised;
    ui::DrawSurface(dst, px, py, pw, ph, st);
    ui::DrawUITextInBoxSized(dst, pr.title, palette::text, px, py + 10, pw, 28 + ui::TextGrowth(18), 18);
    shapes::DrawLine(dst, rgb(accent, 120), px + 18, py + 54, px + pw - 18, py + 54, 1);

    // The picture keeps the grid's aspect, at most half the pane high.
    const double C = pw - 36;
    // Fits the grid to the width first and, if that is too tall, to half the pane's height. A 20
    // by 10 grid in a width of 400 would be 200 high; with a limit of 180 it becomes 360 by 180
    // and is centred with 20 free on each side.
    double D = C * double(m.Rows) / double(m.Cols), F = C;
    if (D > ph / 2) {
        D = ph / 2;
        F = D * double(m.Cols) / double(m.Rows);
    }
    const double mx = px + 18 + (C - F) / 2, my = py + 64;
    shapes::DrawRect(dst, {5, 10, 20, 200}, mx, my, F, D);
    // The layout of a locked map stays hidden; only an empty frame with its label is drawn.
    if (unlocked) {
        const double cw = F / double(m.Cols), ch = D / double(m.Rows);
        auto cells = [&](const std::vector<maze::GridCell>& list, RGBA c) {
            for (const auto& g : list) shapes::DrawRect(dst, c, mx + double(g.Col) * cw, my + double(g.Row) * ch, cw, ch);
        };
        // Later lists paint over earlier ones, so spawns and cores stay visible where they share a
        // cell with water.
        cells(m.Water, {12, 30, 55, 220});
        cells(m.Spawns, {0, 200, 80, 180});
        cells(m.Cores, {0, 200, 255, 180});
        // Runs up to and including the count, since n columns need n + 1 lines to close the last
        // one.
        for (int64_t k = 0; k <= m.Cols; ++k)
            shapes::DrawLine(dst, {0, 255, 255, 15}, mx + double(k) * cw, my, mx + double(k) * cw, my + D, 1);
        for (int64_t k = 0; k <= m.Rows; ++k)
            shapes::DrawLine(dst, {0, 255, 255, 15}, mx, my + double(k) * ch, mx + F, my + double(k) * ch, 1);
        shapes::DrawRectOutline(dst, rgb(accent, 100), mx, my, F, D, 1);
    } else {
        shapes::DrawRectOutline(dst, palette::muted, mx, my, F, D, 1);
        auto [lw, lh] = ui::MeasureText("LOCKED", 20);
        ui::DrawUITextSized(dst, "LOCKED", int(mx + (F - lw) / 2), int(my + (D - lh) / 2), 20, palette::muted);
    }

    // Above 100 % the lines grow from what they read at 100 %; each stands
    // below the one before by its height where that passes the gap, and a
    // second column starts after the first's measured text.
    const int x0 = int(px + 28);
    const double ds = ui::ReadableBaseSize(12), ls = ui::ReadableBaseSize(11);
    const auto below = [](double gap, double size) { return std::max(gap, ui::TextHeight(size) + 3); };
    const auto after = [&](std::string_view first) { return x0 + std::max(120.0, ui::MeasureText(first, ls).first + 20); };
    double ly = my + D + 20;
    // The description wraps where its grown line passes the pane.
    const double dh = ui::DrawUITextWrapped(dst, m.Description, palette::muted, x0, std::trunc(ly), pw - 56, ds);
    // Moves down by the height the wrapped description really took, so a long one pushes the lines
    // below it down and does not overlap them.
    ly += std::max(24.0, dh + 3);
    ui::DrawUITextSized(dst, pr.difficulty, x0, int(ly), ls, {255, 200, 50, 200});
    ly += below(20, ls);
    ui::DrawUITextSized(dst, pr.waves, x0, int(ly), ls, palette::text);
    ui::DrawUITextSized(dst, pr.lives, int(after(pr.waves)), int(ly), ls, palette::text);
    ly += below(20, ls);
    ui::DrawUITextSized(dst, pr.grid, x0, int(ly), ls, palette::muted);
    ly += below(20, ls);
    const int sy = int(ly);
    if (done) {
        ui::DrawUITextSized(dst, "CLEARED", x0, sy, ls, palette::green);
        // Cached strings, formatted again only when the map or one of its three records changes,
        // as this runs on every draw.
        auto& rec = recordTexts;
        int64_t best = saveManager->GetMazeHighScore(m.ID), wave = saveManager->GetMazeEndlessHighWave(m.ID),
                pts = saveManager->GetMazeEndlessHighScore(m.ID);
        if (rec.id != m.ID || rec.best != best || rec.wave != wave || rec.pts != pts) {
            rec.id = m.ID, rec.best = best, rec.wave = wave, rec.pts = pts;
            rec.bestLine = fmt::format("BEST: {}", best);
            rec.endlessLine = fmt::format("ENDLESS BEST: WAVE {}", wave);
            if (pts > 0) rec.endlessLine += fmt::format("  |  {} PTS", pts);
        }
        // Records of zero are left out, so a map that is cleared but has no endless run shows no
        // endless line.
        if (best > 0) ui::DrawUITextSized(dst, rec.bestLine, int(after("CLEARED")), sy, ls, palette::text);
        if (wave > 0) ui::DrawUITextSized(dst, rec.endlessLine, x0, int(sy + below(18, ls)), ls, rgb(palette::magenta, 200));
    } else if (unlocked) {
        ui::DrawUITextSized(dst, "READY", x0, sy, ls, palette::yellow);
    } else {
        ui::DrawUITextSized(dst, "LOCKED", x0, sy, ls, palette::muted);
    }

    if (!unlocked) return;
    // Draws one 200 by 46 button at the given left edge; the matching tap areas are in
    // handleClick.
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

// Fills the strings in table order, so that texts[i] belongs to maps[i]. It has to run again
// whenever the map table changes.
void mazePage::rebuild() {
    const auto& maps = maze::MazeMaps();
    texts.clear();
    texts.reserve(maps.size());
    for (const maze::MazeMapDef* m : maps) {
        presentation p;
        p.title = fmt::format("MAZE {}: {}", m->ID, m->Name);
        p.cardLine = fmt::format("{} WAVES  |  {} LIVES", m->Waves, m->Lives);
        // Between 1 and 5, so the count of dashes below cannot go negative. A difficulty of 3.0
        // gives 2.5 / 0.9 = 2.78, rounded up to 3, and reads as ***--.
        int64_t k = difficultyStars(m->Difficulty);
        p.difficulty = "DIFFICULTY: " + std::string(size_t(k), '*') + std::string(size_t(5 - k), '-');
        p.waves = fmt::format("WAVES: {}", m->Waves);
        p.lives = fmt::format("LIVES: {}", m->Lives);
        p.grid = fmt::format("GRID: {}x{}", m->Cols, m->Rows);
        texts.push_back(std::move(p));
    }
}

}  // namespace hw::stageselect
