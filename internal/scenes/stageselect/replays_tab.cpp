// The REPLAYS tab: the recordings page by page, watched in the gameplay
// scene or moved to the trash.

#include <algorithm>
#include <chrono>
#include <ctime>

#include "internal/core/format.hpp"
#include "internal/core/localtime.hpp"
#include "internal/core/log.hpp"
#include "internal/data/levels.hpp"
#include "internal/input/gamepad.hpp"
#include "internal/replay/format.hpp"
#include "internal/save/manager.hpp"
#include "internal/scenes/stageselect/internal.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

constexpr int replaysTabKeyArrowLeft = 29, replaysTabKeyArrowRight = 30, keyBackspace = 34, keyDelete = 42;
constexpr RGBA replaysTabFace{10, 15, 25, 230};

// Whole seconds since the Unix epoch, used for purging and deleting when no replayClock is set.
int64_t nowUnix() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// "Mar 05, 2026 7:09 PM" in local time.
void appendReplayDate(std::string& out, std::filesystem::file_time_type t) {
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // File times run on their own clock, whose epoch may differ from the system clock's, so they
    // are converted before being made into a calendar date.
    const auto sys = std::chrono::file_clock::to_sys(t);
    const std::time_t tt = std::chrono::system_clock::to_time_t(sys);
    const std::tm tm = LocalTime(tt);
    // Hours 0 and 12 both read as 12: 0 gives 12 AM, 12 gives 12 PM and 19 gives 7 PM.
    const int h12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    AppendSprintf(out, "%s %02d, %04d %d:%02d %s", months[std::clamp(tm.tm_mon, 0, 11)], int64_t(tm.tm_mday),
                  int64_t(tm.tm_year + 1900), int64_t(h12), int64_t(tm.tm_min), tm.tm_hour < 12 ? "AM" : "PM");
}

// A raised panel control: pressed while hovered with the button held,
// selected, hovered or idle; returns its inner rectangle.
UIRect panelControl(drovik::Image* dst, RGBA accent, bool selected, double x, double y, double w, double h, RGBA fill,
                    uint8_t side, bool leftHeld, double time) {
    const bool hovered = ui::IsHovered(x, y, w, h);
    ui::SurfaceStyle st;
    st.Accent = accent, st.Fill = fill, st.Elevation = ui::SurfaceRaised, st.AccentSide = side, st.Time = time;
    // Pressing wins over selection, and selection wins over hovering, so a selected control does
    // not change when the pointer merely passes over it.
    st.State = hovered && leftHeld ? ui::StatePressed : selected ? ui::StateSelected : hovered ? ui::StateHover : ui::StateIdle;
    auto r = ui::DrawSurface(dst, x, y, w, h, st);
    return {r.X, r.Y, r.W, r.H};
}

}  // namespace

// A set replayDir replaces the default folder entirely; no "replays" part is added to it.
std::filesystem::path Scene::replaysFolder() const {
    return replayDir.empty() ? std::filesystem::path(save::DefaultSaveDir()) / "replays" : replayDir;
}

double Scene::replayRowHeight() const { return ui::UIScalePercent() * 18.0 / 100 * 1.2 + 14; }

void Scene::loadReplayList() {
    auto& r = replays;
    // Hermetic runs must not read or purge the player's own recordings, so without an explicit
    // folder the list is empty and counts as loaded.
    if (save::HermeticMode() && replayDir.empty()) {
        r.replayFiles.clear();
        r.loaded = true;
        return;
    }
    r.replayFiles.clear();
    r.loaded = false;
    const auto dir = replaysFolder();
    // Purging comes before listing so that recordings it removes do not turn up as rows.
    purgeOldReplays(dir, replayClock ? replayClock() : nowUnix());
    // Read once per entry, even when empty or missing: a new recording can
    // only come from a level, after which the hub is entered again.
    r.loaded = true;
    auto rows = listReplayFiles(dir);
    // A failed listing leaves the list empty, and loaded stays true, so the folder is not tried
    // again on every tick.
    if (!rows) return;
    r.replayFiles = std::move(*rows);
    if (r.replayPageSize == 0) r.replayPageSize = 20;
}

// Drops the old page, selection and armed delete before reading the folder, since they referred to
// the previous list.
void Scene::enterReplaysTab() {
    replays.replayPage = replays.replaySelected = 0;
    replays.replayDeleteConfirm = false;
    loadReplayList();
}

// Handles one tick of input in a fixed order: taps, selection, paging, watching, deleting and then
// the wheel. Whatever changes the selection or page also drops a pending delete, so a confirmation
// cannot land on a recording other than the one it was asked for.
void Scene::updateReplaysTab() {
    auto& r = replays;
    if (phoneCodexPageActive()) {
        updatePhoneCodexTab();
        return;
    }
    // Has to be set before pages and rowsOnPage are called, as they depend on the page size and a
    // failed load leaves it unset.
    if (r.replayPageSize == 0) r.replayPageSize = 20;
    if (!r.loaded) loadReplayList();
    const int pages = r.pages(), rows = r.rowsOnPage();
    if (auto tp = justTapped(); tp.happened) {
        // The tab bar gets the tap first; one that it takes must not also act on the list.
        if (handleTabClick(tp.x, tp.y)) return;
        handleReplayClick(tp.x, tp.y);
    }
    // The pad moves the selection with its D-pad, as on every other list.
    const bool padDown = gamepad != nullptr && gamepad->Connected && gamepad->DPadDown;
    const bool padUp = gamepad != nullptr && gamepad->Connected && gamepad->DPadUp;
    // The selection is a row within the page and stops at the last one; going further takes a page
    // key. With 5 rows it ends at 4.
    if ((in->KeyJustPressed(keyArrowDown) || padDown) && rows > 0) {
        r.replaySelected = std::min(r.replaySelected + 1, rows - 1), r.replayDeleteConfirm = false;
    }
    if ((in->KeyJustPressed(keyArrowUp) || padUp) && rows > 0) {
        r.replaySelected = std::max(r.replaySelected - 1, 0), r.replayDeleteConfirm = false;
    }
    if ((in->KeyJustPressed(replaysTabKeyArrowRight) || in->KeyJustPressed(keyPageDown)) && r.replayPage < pages - 1) {
        ++r.replayPage, r.replaySelected = 0, r.replayDeleteConfirm = false;
    }
    if ((in->KeyJustPressed(replaysTabKeyArrowLeft) || in->KeyJustPressed(keyPageUp)) && r.replayPage > 0) {
        --r.replayPage, r.replaySelected = 0, r.replayDeleteConfirm = false;
    }
    // Enter acts on the selection as already moved by this tick's arrows and page keys.
    if (in->KeyJustPressed(keyEnter)) watchSelectedReplay();
    if (in->KeyJustPressed(keyDelete) || in->KeyJustPressed(keyBackspace)) {
        // The first press arms the delete and the second carries it out. Arming needs a row on the
        // page, so an empty list cannot show a confirmation.
        if (r.replayDeleteConfirm) {
            deleteSelectedReplay();
            r.replayDeleteConfirm = false;
        } else if (!r.replayFiles.empty() && r.rowsOnPage() > 0) {
            r.replayDeleteConfirm = true;
        }
    }
    // Escape cancels an armed delete. The arrows are tested again because they cancel it even when
    // there are no rows to move through.
    if (r.replayDeleteConfirm &&
        (in->KeyJustPressed(keyEscape) || in->KeyJustPressed(keyArrowUp) || in->KeyJustPressed(keyArrowDown))) {
        r.replayDeleteConfirm = false;
    }
    if (double v = in->WheelY(); v != 0) {
        // Counted afresh because a delete earlier in this tick may have shortened the page.
        const int n = r.rowsOnPage();
        // Moves one row per tick however large the wheel value is. The delete is disarmed even
        // when the selection is already at the end.
        if (v < 0 && r.replaySelected < n - 1) ++r.replaySelected;
        if (v > 0 && r.replaySelected > 0) --r.replaySelected;
        r.replayDeleteConfirm = false;
    }
}

// Repeats the geometry of drawReplaysContent, so a button moved there has to be moved here too.
// Taps outside the panel or on an empty list do nothing. The bottom 50 belongs to the buttons, and
// a tap there never reaches the rows.
void Scene::handleReplayClick(double x, double y) {
    auto& r = replays;
    const double m = desktopContentMargin(), T = contentTop, H = getLevelListHeight();
    const double W = screenW() - m - (isTablet() ? 16 : 20), R = m + W, h = replayRowHeight();
    const double bar = T + H - 50, by = bar + 2;
    if (r.replayFiles.empty() || x < m || x > R || y < T || y > T + H) return;
    if (y >= bar) {
        const bool selected = r.replaySelected >= 0;
        // WATCH takes no taps while a delete is armed, because it is not drawn then.
        if (selected && !r.replayDeleteConfirm && x >= m + 10 && x <= m + 130 && y >= by && y <= by + 30) {
            watchSelectedReplay();
        } else if (selected && x >= m + 140 && x <= m + 260 && y >= by && y <= by + 30) {
            // DELETE and CONFIRM share this rectangle: the first tap arms and the second deletes.
            if (!r.replayDeleteConfirm) {
                r.replayDeleteConfirm = true;
            } else {
                deleteSelectedReplay();
                r.replayDeleteConfirm = false;
            }
        } else if (x >= R - 170 && x <= R - 100 && r.replayPage > 0) {
            --r.replayPage, r.replaySelected = 0, r.replayDeleteConfirm = false;
        } else if (x >= R - 80 && x <= R - 10 && r.replayPage < r.pages() - 1) {
            ++r.replayPage, r.replaySelected = 0, r.replayDeleteConfirm = false;
        }
        return;
    }
    const int rows = r.rowsOnPage();
    for (int i = 0; i < rows; ++i) {
        const double top = T + 64 + i * h;
        // The lower edge is excluded, so a point on the border between two rows belongs to just
        // one of them.
        if (y < top || y >= top + h) continue;
        // Tapping the selected row plays it, while another row is merely selected, so playing an
        // unselected recording takes two taps.
        if (i == r.replaySelected) {
            watchSelectedReplay();
        } else {
            r.replaySelected = i, r.replayDeleteConfirm = false;
        }
        return;
    }
}

// Checks the selected recording, reads its bytes and hands them to the scene that can play it.
// Each failure returns before SetScene, so the player stays on the list.
void Scene::watchSelectedReplay() {
    auto& r = replays;
    const int i = r.selectedIndex();
    if (i < 0 || i >= int(r.replayFiles.size())) return;
    // Held by reference so that what ensureReplayParsed fills in stays with the list entry rather
    // than with a copy.
    replayFileInfo& row = r.replayFiles[size_t(i)];
    ensureReplayParsed(row);
    if (row.ParseErr) {
        log::Printf("[REPLAYS] cannot watch invalid replay: %v", *row.ParseErr);
        return;
    }
    if (row.Header == nullptr || row.Header->GameMode == 7) {
        log::Printf("[REPLAYS] legacy multiplayer recordings are not supported by RAZU VOZEDAVE");
        return;
    }
    // The header was enough to choose a player; playback needs the whole file, read here with
    // replayFileSizeCap as its limit.
    auto bytes = readReplayFile(row.FilePath, replayFileSizeCap);
    if (!bytes) {
        log::Printf("[REPLAYS] failed to read replay file: %v", bytes.error());
        return;
    }
    // A versus recording plays in its own viewer; the gameplay scene never sees it.
    if (row.Header->ReplayKind == replay::replayKindVersusLockstep) {
        if (versusViewer == nullptr) {
            log::Printf("[REPLAYS] versus replays cannot be watched in this build");
            return;
        }
        // The recording goes in before the scene changes, so it is there when the viewer starts.
        // The bytes are moved and must not be used here afterwards.
        versusViewer->SetReplayData(std::move(*bytes));
        returnToReplays = true;
        game->SetScene(versusViewerScene);
        return;
    }
    // The cast gives null both when there is no gameplay scene and when it does not accept replay
    // data; either way nothing happens.
    auto* player = dynamic_cast<replayDataSetter*>(gameplayScene);
    if (player == nullptr) return;
    player->SetReplayData(std::move(*bytes));
    game->SetScene(game::SceneGameplay);
}

void Scene::deleteSelectedReplay() {
    auto& r = replays;
    const int i = r.selectedIndex();
    if (i < 0 || i >= int(r.replayFiles.size())) return;
    // The row goes only after the file has been moved. If that fails, the list still matches the
    // folder.
    if (!softDeleteReplay(r.replayFiles[size_t(i)], replayClock ? replayClock() : nowUnix())) return;
    r.replayFiles.erase(r.replayFiles.begin() + i);
    const int pages = r.pages();
    // Emptying the last page steps back to the one before. With 21 recordings at 20 a page,
    // deleting the one on the second page leaves 20, so page index 1 becomes 0.
    if (r.replayPage >= pages && r.replayPage > 0) r.replayPage = pages - 1;
    const int rows = r.rowsOnPage();
    // Deleting the bottom row selects the new bottom row: with 5 rows and row 4 selected, 4 remain
    // and the selection becomes 3. Otherwise the index stays and now points at the recording that
    // moved up.
    if (rows > 0 && r.replaySelected > rows - 1) r.replaySelected = rows - 1;
    if (r.replaySelected < 0) r.replaySelected = 0;
}

// Returns a view into textBuf, which holds until the next write to that buffer, so the caller has
// to use it first. A level missing from the table gives just its number, such as "STAGE 12".
std::string_view Scene::replayLevelName(const replay::Header& h) {
    textBuf.clear();
    if (h.LevelNum <= 0) return textBuf = "UNKNOWN";
    AppendSprintf(textBuf, "STAGE %d", h.LevelNum);
    const auto& levels = data::Levels();
    if (auto it = levels.find(h.LevelNum); it != levels.end()) {
        textBuf += " - ";
        textBuf += it->second.Name;
    }
    return textBuf;
}

// Draws the panel, the heading, the current page of rows and the buttons in the bottom bar. Rows
// are parsed as they are drawn, so opening the tab does not parse every recording in the folder.
void Scene::drawReplaysContent(drovik::Image* dst) {
    auto& r = replays;
    if (phoneCodexPageActive()) {
        drawPhoneCodexTab(dst);
        return;
    }
    const RGBA accent = tabAccentColor(TabReplays);
    const double m = desktopContentMargin(), T = contentTop, H = getLevelListHeight();
    const double W = screenW() - m - (isTablet() ? 16 : 20), R = m + W, h = replayRowHeight();
    const double E = m + 18, F = W - 36;
    ui::SurfaceStyle ps;
    ps.Accent = accent, ps.Fill = replaysTabFace, ps.Elevation = ui::SurfaceRecessed, ps.AccentSide = ui::AccentLeft;
    ps.Depth = 3, ps.Time = time;
    ui::DrawSurface(dst, m, T, W, H, ps);
    // Drops the fraction so text starts on a whole coordinate: 123.7 becomes 123.
    auto at = [](double v) { return double(int(v)); };
    if (r.replayFiles.empty()) {
        constexpr std::string_view empty = "No replays saved yet. Play a level to record a replay.";
        auto [tw, th] = ui::MeasureText(empty, 18);
        ui::drawUITextTwinned(dst, empty, white, at(m + (W - tw) / 2), at(T + (H - th) / 2), 18);
        return;
    }
    const double titleW = ui::MeasureVaveText("REPLAYS", 18);
    ui::DrawVaveText(dst, "REPLAYS", accent, at(E + (F - titleW) / 2), T + 10, 18, 1.5);
    textBuf.clear();
    AppendSprintf(textBuf, "%d replays", int64_t(r.replayFiles.size()));
    ui::drawUITextTwinned(dst, textBuf, white, at(E), T + 12, 16);
    textBuf.clear();
    AppendSprintf(textBuf, "Page %d / %d", int64_t(r.replayPage + 1), int64_t(r.pages()));
    ui::drawUITextTwinned(dst, textBuf, white, at(E + F - ui::MeasureText(textBuf, 16).first), T + 12, 16);
    // Column starts as fractions of the inner width F. With F at 1000, SCORE begins 460 from the
    // left edge. Headings and rows share the table, so they line up.
    const double cols[] = {0, 0.30, 0.46, 0.58, 0.78, 0.88};
    const std::string_view heads[] = {"LEVEL", "MODE", "SCORE", "DATE", "TIME", "RESULT"};
    for (int j = 0; j < 6; ++j) ui::drawUITextTwinned(dst, heads[j], white, at(E + cols[j] * F), T + 36, 16);
    shapes::DrawLine(dst, accent, E, T + 56, E + F, T + 56, 1);

    auto [mx, my] = in->CursorRef();
    const int rows = r.rowsOnPage();
    for (int i = 0; i < rows; ++i) {
        const double top = T + 60 + i * h;
        // Rows that fall outside the list area are skipped before parsing, so they cost no file
        // work.
        if (top + h < T || top > T + H - 35) continue;
        replayFileInfo& row = r.replayFiles[size_t(r.replayPage * r.replayPageSize + i)];
        ensureReplayParsed(row);
        const bool sel = i == r.replaySelected;
        const bool hov = !sel && mx >= m && mx <= R && my >= top && my < top + h;
        const RGBA fill = sel ? RGBA{30, 60, 90, 255} : hov ? RGBA{20, 35, 55, 200} : RGBA{5, 10, 20, 200};
        UIRect inner = panelControl(dst, accent, sel, m + 2, top, W - 4, h, fill, ui::AccentLeft, in->LeftDown(), time);
        // The text shifts by as much as the surface insets its content, which keeps it inside the
        // row's frame.
        const double inset = inner.X - (m + 2), ty = inner.Y + (inner.H - 18) / 2;
        auto col = [&](int j) { return at(E + inset + cols[j] * F); };
        // A row that failed to parse, or that lacks a header or summary, shows its file name, so
        // it can still be recognised and deleted.
        if (row.ParseErr) {
            ui::drawUITextTwinned(dst, row.Filename, white, col(0), at(ty), 17);
            ui::drawUITextTwinned(dst, "(parse error)", red, col(1), at(ty), 17);
        } else if (row.Header == nullptr || row.Summary == nullptr) {
            ui::drawUITextTwinned(dst, row.Filename, white, col(0), at(ty), 17);
        } else {
            ui::drawUITextTwinned(dst, replayLevelName(*row.Header), white, col(0), at(ty), 17);
            ui::drawUITextTwinned(dst, replayModeLabel(row.Header->GameMode), white, col(1), at(ty), 17);
            textBuf.clear();
            AppendSprintf(textBuf, "%d", row.Summary->Score);
            ui::drawUITextTwinned(dst, textBuf, amber, col(2), at(ty), 17);
            textBuf.clear();
            appendReplayDate(textBuf, row.ModTime);
            ui::drawUITextTwinned(dst, textBuf, white, col(3), at(ty), 16);
            ui::drawUITextTwinned(dst, formatReplayDuration(row.Summary->DurationSec), white, col(4), at(ty), 17);
            ui::drawUITextTwinned(dst, row.Summary->Victory ? "VICTORY" : "DEFEAT", row.Summary->Victory ? green : red,
                                  col(5), at(ty), 17);
        }
        // A negative size is raised to 0 first, since casting it to unsigned would give an
        // enormous number.
        const std::string size = formatFileSize(uint64_t(std::max<int64_t>(0, row.FileSize)));
        ui::drawUITextTwinned(dst, size, white, at(E + inset + F - ui::MeasureText(size, 16).first), at(ty + 1), 16);
    }
    shapes::DrawLine(dst, {uint8_t(accent.R / 2), uint8_t(accent.G / 2), uint8_t(accent.B / 2), accent.A}, E,
                     T + H - 55, E + F, T + H - 55, 1);

    const double by = T + H - 48;
    const int selIndex = r.selectedIndex();
    // The index is checked against the whole list before use, because an empty page would put it
    // out of range.
    if (r.replaySelected >= 0 && selIndex >= 0 && selIndex < int(r.replayFiles.size())) {
        replayFileInfo& row = r.replayFiles[size_t(selIndex)];
        ensureReplayParsed(row);
        const bool versus = !row.ParseErr && row.Header != nullptr && row.Header->ReplayKind == "versus-lockstep";
        auto button = [&](std::string_view label, RGBA acc, RGBA fill, RGBA labelColor, bool selected, double x) {
            const bool hovered = ui::IsHovered(x, by, 120, 30);
            UIRect inner = panelControl(dst, acc, selected, x, by, 120, 30, fill, ui::AccentBottom, in->LeftDown(), time);
            ui::DrawUITextInBoxSized(dst, label, hovered && !selected ? white : labelColor, inner.X, inner.Y, inner.W, inner.H, 18);
        };
        if (!r.replayDeleteConfirm) {
            button(versus ? "WATCH VS" : "WATCH", {50, 255, 50, 255}, versus ? RGBA{14, 42, 58, 230} : RGBA{20, 50, 35, 220},
                   versus ? RGBA{0, 255, 255, 255} : RGBA{50, 255, 50, 255}, false, m + 10);
            button("DELETE", red, {40, 20, 20, 220}, rgb(red, 180), false, m + 140);
            if (versus) ui::drawUITextTwinned(dst, "LOCKSTEP V4 // VERIFIED ON LOAD", amber, m + 272, by + 8, 15);
        } else {
            // CONFIRM takes the place of DELETE at the same x, so a second click without moving
            // the pointer confirms. WATCH is absent until the delete is cancelled.
            button("CONFIRM", red, {80, 20, 20, 240}, red, true, m + 140);
            ui::drawUITextTwinned(dst, "[ESC] Cancel", rgb(white, 100), m + 270, by + 8, 16);
        }
    }
    auto pageButton = [&](std::string_view label, double x) {
        const double py = T + H - 46;
        const bool hovered = ui::IsHovered(x, py, 70, 22);
        UIRect inner = panelControl(dst, accent, false, x, py, 70, 22, {5, 10, 20, 200}, ui::AccentBottom, in->LeftDown(), time);
        ui::DrawUITextInBoxSized(dst, label, hovered ? accent : white, inner.X, inner.Y, inner.W, inner.H, 17);
    };
    // Each button shows just when there is a page in that direction, the same condition the click
    // handler tests.
    if (r.replayPage > 0) pageButton("PREV", R - 170);
    if (r.replayPage < r.pages() - 1) pageButton("NEXT", R - 80);
}

}  // namespace hw::stageselect
