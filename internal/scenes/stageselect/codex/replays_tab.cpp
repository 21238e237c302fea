/*
 * Lists the recordings in a folder, draws them twenty to a page, and watches or trashes the
 * selected one. Entering the page loads the folder; each update then takes the tap first, followed
 * by the keys, the D-pad and the wheel, and draw shows the result. A selection is a page plus a
 * row on it, and both index the same list, so whatever shortens the list has to put them back in
 * range. Deleting takes two steps through one armed flag, which moving the selection clears. Files
 * are parsed late, when a row is drawn or watched, so drawing also fills in the rows.
 */
#include <algorithm>
#include <chrono>
#include <ctime>

#include "internal/core/format.hpp"
#include "internal/core/localtime.hpp"
#include "internal/core/log.hpp"
#include "internal/data/levels.hpp"
#include "internal/replay/format.hpp"
#include "internal/save/manager.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/scenes/stageselect/codex/replays_page.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/vave.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

// The action buttons: 120 by 30 at 100 %; at a larger UI scale they grow by
// what their widest label and its line grow.
double replayButtonW() {
    // Starting from 0 keeps the button at least 120 wide. One width serves the three labels, so
    // the second button does not move when DELETE turns into CONFIRM.
    double g = 0;
    for (std::string_view l : {"WATCH VS", "DELETE", "CONFIRM"}) g = std::max(g, ui::TextWidthGrowth(l, 18));
    return 120 + g;
}
double replayButtonH() { return 30 + ui::TextGrowth(18); }

constexpr int replaysTabKeyArrowLeft = 29, replaysTabKeyArrowRight = 30, keyBackspace = 34, keyDelete = 42;
constexpr RGBA replaysTabFace{10, 15, 25, 230};

// One line of size 18 text at 1.2 line spacing plus 14 of padding: 18 * 1.2 + 14 = 35.6 at 100 %,
// and 27 * 1.2 + 14 = 46.4 at 150 %. Drawing and tapping both take the height from here.
double replayRowHeight() { return ui::UIScalePercent() * 18.0 / 100 * 1.2 + 14; }

// What the title (heading size 18) and the column heads (size 16) grow above
// 100 %: the heads, their rule and the rows step down by it.
// The column headings stand 6 under the title's line (SCORE sits right under
// the centred title), and the rows below move down with them.
double replaysHeadsTop() { return 16 + ui::VaveTextHeight(18); }
// The 36 is where the heads stand when the title's line is 20 high (16 + 20). Anything beyond
// that, plus the growth of the heads' own line, moves the rule and the rows down together.
double replaysHeaderGrowth() { return replaysHeadsTop() - 36 + ui::TextGrowth(16); }

// Whole seconds since the Unix epoch, the unit in which an injected clock has to answer as well.
int64_t nowUnix() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// "Mar 05, 2026 7:09 PM" in local time.
void appendReplayDate(std::string& out, std::chrono::system_clock::time_point t) {
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    const std::tm tm = LocalTime(tt);
    // A 12-hour clock has no hour 0: 0 becomes 12 AM, 12 stays 12 PM, and 19 becomes 7 PM.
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
    // The order decides when several states apply: a held button over the control wins over
    // selected, and selected wins over hover.
    st.State = hovered && leftHeld ? ui::StatePressed : selected ? ui::StateSelected : hovered ? ui::StateHover : ui::StateIdle;
    auto r = ui::DrawSurface(dst, x, y, w, h, st);
    return {r.X, r.Y, r.W, r.H};
}

}  // namespace

// The single source of row positions: draw places the rows by it and handleClick tests against it,
// so a change here moves both. The first row starts 4 below the rule that draw puts at 56 plus the
// same growth.
UIRect replaysPage::rowBox(const UIRect& panel, int i) {
    const double h = replayRowHeight();
    return {panel.X + 2, panel.Y + 60 + replaysHeaderGrowth() + i * h, panel.W - 4, h};
}

// An explicit folder wins; without one the path is worked out from the save directory on each
// call.
std::filesystem::path replaysPage::folder() const {
    return dir.empty() ? std::filesystem::path(save::DefaultSaveDir()) / "replays" : dir;
}

int64_t replaysPage::now() const { return clock ? clock() : nowUnix(); }

// An empty list still counts as one page, so the page number never reads "1 / 0". Otherwise it
// rounds up: 20 rows give (20 + 19) / 20 = 1 page, 23 give 42 / 20 = 2.
int replaysPage::pages() const {
    const int n = int(rows.size());
    return n == 0 ? 1 : (n + pageSize - 1) / pageSize;
}

// With 23 rows, page index 1 holds min(23, 40) - 20 = 3. An index past the end would give a
// negative count, min(23, 60) - 40 = -17, which is raised to 0.
int replaysPage::rowsOnPage() const {
    const int n = int(rows.size());
    return std::max(0, std::min(n, (pageIndex + 1) * pageSize) - pageIndex * pageSize);
}

void replaysPage::load() {
    if (save::HermeticMode() && dir.empty()) {
        rows.clear();
        // Marked loaded although nothing was read, so update does not call load again on each
        // tick.
        isLoaded = true;
        return;
    }
    // Emptied before the folder is read, so a failed listing leaves no rows from an earlier one
    // behind.
    rows.clear();
    isLoaded = false;
    notice.clear(), noticeIndex = -1;
    const auto where = folder();
    // Purging comes before listing and uses the page's clock, so a test can decide what counts as
    // old.
    purgeOldReplays(where, now());
    // A missing or empty folder stays not loaded and is read again next tick,
    // so a recording written meanwhile shows up without a tab switch.
    auto listed = listReplayFiles(where);
    if (!listed || listed->empty()) return;
    rows = std::move(*listed);
    isLoaded = true;
}

// Reads the folder even when a list is already loaded, because files may have changed since the
// page was last shown.
void replaysPage::enter() {
    pageIndex = selectedRow = 0;
    deleteConfirm = false;
    load();
}

void replaysPage::update(hubServices& hub) {
    if (!isLoaded) load();
    // Both counts are taken after the load above, so a folder read in this very tick can be
    // navigated at once.
    const int pageCount = pages(), shown = rowsOnPage();
    // A tap reported as left ends the tick here: no key, pad or wheel input is handled after it.
    if (auto tp = hub.pageTap(); tp.left) {
        return;
    } else if (tp.happened) {
        handleClick(hub, tp.x, tp.y);
    }
    // The pad moves the selection with its D-pad, as on every other list.
    const auto [padUp, padDown] = hub.padUpDown();
    // The step stops at the last row instead of wrapping or turning the page. It disarms a pending
    // delete even when the selection cannot move, so the next Delete press only arms it again.
    if ((hub.keyJustPressed(keyArrowDown) || padDown) && shown > 0) {
        selectedRow = std::min(selectedRow + 1, shown - 1), deleteConfirm = false;
    }
    if ((hub.keyJustPressed(keyArrowUp) || padUp) && shown > 0) {
        selectedRow = std::max(selectedRow - 1, 0), deleteConfirm = false;
    }
    // Turning the page selects its first row, since the old row number may not exist on a shorter
    // page.
    if ((hub.keyJustPressed(replaysTabKeyArrowRight) || hub.keyJustPressed(keyPageDown)) && pageIndex < pageCount - 1) {
        ++pageIndex, selectedRow = 0, deleteConfirm = false;
    }
    if ((hub.keyJustPressed(replaysTabKeyArrowLeft) || hub.keyJustPressed(keyPageUp)) && pageIndex > 0) {
        --pageIndex, selectedRow = 0, deleteConfirm = false;
    }
    if (hub.keyJustPressed(keyEnter)) watchSelected(hub);
    // The first press arms and the second deletes. Arming needs a row on the current page, so an
    // empty list cannot be armed.
    if (hub.keyJustPressed(keyDelete) || hub.keyJustPressed(keyBackspace)) {
        if (deleteConfirm) {
            deleteSelected();
            deleteConfirm = false;
        } else if (!rows.empty() && rowsOnPage() > 0) {
            deleteConfirm = true;
        }
    }
    // This comes after the delete keys on purpose. If Delete and an arrow key go down in the same
    // tick, the arrow disarms first, Delete arms again, and this disarms once more, so nothing is
    // deleted.
    if (deleteConfirm &&
        (hub.keyJustPressed(keyEscape) || hub.keyJustPressed(keyArrowUp) || hub.keyJustPressed(keyArrowDown))) {
        // The bar reads "[ESC] Cancel": that Escape cancels the delete only,
        // not the page as well.
        if (hub.keyJustPressed(keyEscape)) hub.claimCancel();
        deleteConfirm = false;
    }
    if (double v = hub.wheelY(); v != 0) {
        // Counted again, because a tap, a page turn or a delete earlier in this tick can change
        // how many rows are shown.
        const int n = rowsOnPage();
        // One row per tick, whatever the size of the wheel value; negative moves down the list.
        if (v < 0 && selectedRow < n - 1) ++selectedRow;
        if (v > 0 && selectedRow > 0) --selectedRow;
        deleteConfirm = false;
    }
}

void replaysPage::handleClick(hubServices& hub, double x, double y) {
    const UIRect panel = hub.contentPanel();
    const double m = panel.X, T = panel.Y, H = panel.H;
    const double R = m + panel.W, h = replayRowHeight();
    // The bar is the lowest 50 of the panel and its buttons start 2 inside it, at T + H - 48, the
    // same height draw uses. These numbers and those in draw have to change together.
    const double bar = T + H - 50, by = bar + 2;
    // An empty list ignores every tap, matching draw, which then shows a text and no buttons.
    if (rows.empty() || x < m || x > R || y < T || y > T + H) return;
    if (y >= bar) {
        const bool selected = selectedRow >= 0;
        const double bw = replayButtonW(), bh = replayButtonH(), second = m + 20 + bw;
        // While a delete is armed the WATCH button is not drawn, so its place must not react
        // either.
        if (selected && !deleteConfirm && x >= m + 10 && x <= m + 10 + bw && y >= by && y <= by + bh) {
            watchSelected(hub);
        } else if (selected && x >= second && x <= second + bw && y >= by && y <= by + bh) {
            if (!deleteConfirm) {
                deleteConfirm = true;
            } else {
                deleteSelected();
                deleteConfirm = false;
            }
        } else if (x >= R - 170 && x <= R - 100 && pageIndex > 0) {
            --pageIndex, selectedRow = 0, deleteConfirm = false;
        } else if (x >= R - 80 && x <= R - 10 && pageIndex < pages() - 1) {
            ++pageIndex, selectedRow = 0, deleteConfirm = false;
        }
        // A tap in the bar ends here even if it hit no button. On a low panel the twenty rows (712
        // high at 100 %) can reach under the bar, and such a tap must not select one of them.
        return;
    }
    const int shown = rowsOnPage();
    for (int i = 0; i < shown; ++i) {
        const double top = rowBox(panel, i).Y;
        // The top edge belongs to the row and the bottom edge to the next one, so a tap on a
        // shared border takes exactly one row.
        if (y < top || y >= top + h) continue;
        // The first tap on a row selects it; a tap on the row already selected watches it.
        if (i == selectedRow) {
            watchSelected(hub);
        } else {
            selectedRow = i, deleteConfirm = false;
        }
        return;
    }
}

// Checks the row from cheapest to dearest reason to refuse, and each refusal leaves the current
// scene as it is. Only a file that passes them all is read and handed on, to the versus viewer or
// to the gameplay scene.
void replaysPage::watchSelected(hubServices& hub) {
    const int i = selectedIndex();
    if (i < 0 || i >= int(rows.size())) return;
    replayFileInfo& row = rows[size_t(i)];
    // A row can be selected without having been drawn, so its errors and header mean nothing until
    // this has run.
    ensureReplayParsed(row);
    if (row.ParseErr) {
        log::Printf("[REPLAYS] cannot watch invalid replay: %v", *row.ParseErr);
        return;
    }
    // A file that names what this build lacks says why it does not play.
    if (row.Unplayable) {
        log::Printf("[REPLAYS] cannot watch replay: %v", *row.Unplayable);
        notice = "CANNOT WATCH: " + row.Unplayable->Message(), noticeIndex = i;
        return;
    }
    // This is tested before the versus kind, so a recording with game mode 7 is refused whatever
    // its kind says.
    if (row.Header == nullptr || row.Header->GameMode == 7) {
        log::Printf("[REPLAYS] legacy multiplayer recordings are not supported by RAZU VOZEDAVE");
        return;
    }
    // Read from disk now rather than taken from the listing, so a file that has since gone or
    // become unreadable ends in the log.
    auto bytes = readReplayFile(row.FilePath, replayFileSizeCap);
    if (!bytes) {
        log::Printf("[REPLAYS] failed to read replay file: %v", bytes.error());
        return;
    }
    // A versus recording plays in its own viewer; the gameplay scene never sees it.
    if (row.Header->ReplayKind == replay::replayKindVersusLockstep) {
        if (!hub.watchVersus(std::move(*bytes))) log::Printf("[REPLAYS] versus replays cannot be watched in this build");
        return;
    }
    // The cast gives null if there is no encounter scene or if it cannot take recordings; then
    // nothing happens.
    auto* player = dynamic_cast<replayDataSetter*>(hub.encounter());
    if (player == nullptr) return;
    // The recording is handed over before the scene is entered, and moved, so bytes is not to be
    // used afterwards.
    player->SetReplayData(std::move(*bytes));
    hub.enterEncounter();
}

// Does not look at or clear the armed flag; asking first is up to the callers, and both of them
// clear it afterwards.
void replaysPage::deleteSelected() {
    const int i = selectedIndex();
    if (i < 0 || i >= int(rows.size())) return;
    // The row leaves the list only if the file really went to the trash, so a failed move keeps it
    // visible.
    if (!softDeleteReplay(rows[size_t(i)], now())) return;
    rows.erase(rows.begin() + i);
    const int pageCount = pages();
    // The page is corrected before the row, because rowsOnPage depends on it. Deleting index 20 of
    // 21 rows leaves one page, so page 1 becomes 0. Deleting the last of 23 leaves two rows on
    // page 1, so row 2 becomes 1.
    if (pageIndex >= pageCount && pageIndex > 0) pageIndex = pageCount - 1;
    const int shown = rowsOnPage();
    if (shown > 0 && selectedRow > shown - 1) selectedRow = shown - 1;
    if (selectedRow < 0) selectedRow = 0;
}

// The result points into textBuf and lasts until that buffer is next written, so use or copy it
// before building any other text.
std::string_view replaysPage::levelName(const replay::Header& h) {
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

void replaysPage::draw(drovik::Image* dst, hubServices& hub) {
    const RGBA accent = tabAccentColor(TabReplays);
    const UIRect panel = hub.contentPanel();
    const double m = panel.X, T = panel.Y, H = panel.H, time = hub.clock();
    const double W = panel.W, R = m + W, h = replayRowHeight();
    // Text and rules keep 18 clear of the panel on both sides; column positions are fractions of
    // the width F that remains.
    const double E = m + 18, F = W - 36;
    ui::SurfaceStyle ps;
    ps.Accent = accent, ps.Fill = replaysTabFace, ps.Elevation = ui::SurfaceRecessed, ps.AccentSide = ui::AccentLeft;
    ps.Depth = 3, ps.Time = time;
    ui::DrawSurface(dst, m, T, W, H, ps);
    // Cuts a position down to a whole pixel, so 12.9 becomes 12.
    auto at = [](double v) { return double(int(v)); };
    if (rows.empty()) {
        constexpr std::string_view empty = "No replays saved yet. Play a level to record a replay.";
        auto [tw, th] = ui::MeasureText(empty, 18);
        ui::drawUITextTwinned(dst, empty, white, at(m + (W - tw) / 2), at(T + (H - th) / 2), 18);
        return;
    }
    const double titleW = ui::MeasureVaveText("REPLAYS", 18);
    ui::DrawVaveText(dst, "REPLAYS", accent, at(E + (F - titleW) / 2), T + 10, 18, 1.5);
    textBuf.clear();
    textBuf += replayCountLabel(int64_t(rows.size()));
    ui::drawUITextTwinned(dst, textBuf, white, at(E), T + 12, 16);
    textBuf.clear();
    AppendSprintf(textBuf, "Page %d / %d", int64_t(pageIndex + 1), int64_t(pages()));
    ui::drawUITextTwinned(dst, textBuf, white, at(E + F - ui::MeasureText(textBuf, 16).first), T + 12, 16);
    const int shown = rowsOnPage();
    // Above 100 % the result column moves left by what its widest word and
    // the page's widest size grow, so the two keep their 100 % gap.
    double sizeGrowth = 0;
    // The whole page is measured before the heads are drawn, because heads and rows share one
    // shift. A negative size counts as 0; cast to unsigned as it stands, it would read as an
    // enormous file.
    for (int i = 0; i < shown; ++i) {
        const replayFileInfo& row = rows[size_t(pageIndex * pageSize + i)];
        sizeGrowth = std::max(sizeGrowth, ui::TextWidthGrowth(formatFileSize(uint64_t(std::max<int64_t>(0, row.FileSize))), 16));
    }
    const double resultShift = ui::TextWidthGrowth("VICTORY", 17) + sizeGrowth;
    const double cols[] = {0, 0.30, 0.46, 0.58, 0.78, 0.88};
    auto colX = [&](int j) { return cols[j] * F - (j == 5 ? resultShift : 0); };
    const double head = replaysHeaderGrowth();
    const std::string_view heads[] = {"LEVEL", "MODE", "SCORE", "DATE", "TIME", "RESULT"};
    for (int j = 0; j < 6; ++j)
        ui::drawUITextTwinned(dst, heads[j], white, at(E + colX(j)), T + replaysHeadsTop(), 16);
    shapes::DrawLine(dst, accent, E, T + 56 + head, E + F, T + 56 + head, 1);

    auto [mx, my] = hub.cursor();
    const bool leftHeld = hub.leftDown();
    for (int i = 0; i < shown; ++i) {
        const double top = rowBox(panel, i).Y;
        // Rows starting in the lowest 35 of the panel are skipped before they are parsed, so their
        // files are not read for a row nobody sees.
        if (top + h < T || top > T + H - 35) continue;
        replayFileInfo& row = rows[size_t(pageIndex * pageSize + i)];
        ensureReplayParsed(row);
        const bool sel = i == selectedRow;
        const bool hov = !sel && mx >= m && mx <= R && my >= top && my < top + h;
        const RGBA fill = sel ? RGBA{30, 60, 90, 255} : hov ? RGBA{20, 35, 55, 200} : RGBA{5, 10, 20, 200};
        UIRect inner = panelControl(dst, accent, sel, m + 2, top, W - 4, h, fill, ui::AccentLeft, leftHeld, time);
        // The row's lines centre as their grown line does, not below it.
        const double inset = inner.X - (m + 2), ty = inner.Y + (inner.H - 18 - ui::TextGrowth(17)) / 2;
        // inset is how far the drawn surface starts to the right of the row's own edge, so the
        // words follow the surface when its state shifts it.
        auto col = [&](int j) { return at(E + inset + colX(j)); };
        // A name wider than its column (the game's own file names above
        // 100 %) is cut short of MODE rather than written under it.
        auto levelCell = [&](std::string_view text) {
            // The name ends 12 before the MODE column: with F at 1000 it may take 300 - 12 = 288.
            ui::drawUITextTwinned(dst, ui::TruncateUIText(text, colX(1) - colX(0) - 12, 17).View(), white, col(0), at(ty), 17);
        };
        const std::string size = formatFileSize(uint64_t(std::max<int64_t>(0, row.FileSize)));
        const double sizeW = ui::MeasureText(size, 16).first;
        // Errors are tested before the header is used, since the header and summary pointers are
        // only followed in the last branch. A row in trouble shows its file name, and its size is
        // drawn in every case.
        if (row.ParseErr) {
            levelCell(row.Filename);
            ui::drawUITextTwinned(dst, "(parse error)", red, col(1), at(ty), 17);
        } else if (row.Unplayable) {
            levelCell(row.Filename);
            // The reason quotes the file (a hero's name of any length): it stops short of the size.
            ui::drawUITextTwinned(dst, ui::TruncateUIText(row.Unplayable->Message(), F - sizeW - 12 - colX(1), 17).View(), red,
                                  col(1), at(ty), 17);
        } else if (row.Header == nullptr || row.Summary == nullptr) {
            levelCell(row.Filename);
        } else {
            // Drawn at once, because levelName's text lives in textBuf, which the score overwrites
            // next.
            levelCell(levelName(*row.Header));
            ui::drawUITextTwinned(dst, replayModeLabel(row.Header->GameMode), white, col(1), at(ty), 17);
            textBuf.clear();
            AppendSprintf(textBuf, "%d", row.Summary->Score);
            ui::drawUITextTwinned(dst, textBuf, amber, col(2), at(ty), 17);
            textBuf.clear();
            appendReplayDate(textBuf, replayWriteTime(row));
            ui::drawUITextTwinned(dst, textBuf, white, col(3), at(ty), 16);
            ui::drawUITextTwinned(dst, formatReplayDuration(row.Summary->DurationSec), white, col(4), at(ty), 17);
            ui::drawUITextTwinned(dst, row.Summary->Victory ? "VICTORY" : "DEFEAT", row.Summary->Victory ? green : red,
                                  col(5), at(ty), 17);
        }
        // Right-aligned by its measured width, so sizes of different lengths end on the same edge.
        ui::drawUITextTwinned(dst, size, white, at(E + inset + F - sizeW), at(ty + 1), 16);
    }
    shapes::DrawLine(dst, {uint8_t(accent.R / 2), uint8_t(accent.G / 2), uint8_t(accent.B / 2), accent.A}, E,
                     T + H - 55, E + F, T + H - 55, 1);

    const double by = T + H - 48;
    const int selIndex = selectedIndex();
    if (selectedRow >= 0 && selIndex >= 0 && selIndex < int(rows.size())) {
        replayFileInfo& row = rows[size_t(selIndex)];
        // The selected row may have been skipped by the loop above, so it is parsed here before
        // its kind picks the buttons.
        ensureReplayParsed(row);
        const bool versus = !row.ParseErr && row.Header != nullptr && row.Header->ReplayKind == "versus-lockstep";
        const double bw = replayButtonW(), bh = replayButtonH(), second = m + 20 + bw, after = m + 32 + 2 * bw;
        auto button = [&](std::string_view label, RGBA acc, RGBA fill, RGBA labelColor, bool selected, double x) {
            const bool hovered = ui::IsHovered(x, by, bw, bh);
            UIRect inner = panelControl(dst, acc, selected, x, by, bw, bh, fill, ui::AccentBottom, leftHeld, time);
            // Hovering turns a label white, except on a selected button: CONFIRM keeps its red.
            ui::DrawUITextInBoxSized(dst, label, hovered && !selected ? white : labelColor, inner.X, inner.Y, inner.W, inner.H, 18);
        };
        if (!deleteConfirm) {
            button(versus ? "WATCH VS" : "WATCH", {50, 255, 50, 255}, versus ? RGBA{14, 42, 58, 230} : RGBA{20, 50, 35, 220},
                   versus ? RGBA{0, 255, 255, 255} : RGBA{50, 255, 50, 255}, false, m + 10);
            // Its red at the least alpha that reads at 3:1 on its dark red face (180 reads under it).
            button("DELETE", red, {40, 20, 20, 220}, rgb(red, 231), false, second);
            if (versus) ui::drawUITextTwinned(dst, "LOCKSTEP V4 // VERIFIED ON LOAD", amber, after, by + 8, 15);
            // Short of the page buttons, however long the name it quotes.
            if (noticeIndex == selIndex && !notice.empty())
                ui::drawUITextTwinned(dst, ui::TruncateUIText(notice, R - 180 - after, 15).View(), red, after, by + 8, 15);
        } else {
            // CONFIRM stands exactly where DELETE stood, so a second tap on the same spot
            // completes the delete.
            button("CONFIRM", red, {80, 20, 20, 240}, red, true, second);
            ui::drawUITextTwinned(dst, "[ESC] Cancel", rgb(white, 100), after - 2, by + 8, 16);
        }
    }
    auto pageButton = [&](std::string_view label, double x) {
        const double py = T + H - 46;
        const bool hovered = ui::IsHovered(x, py, 70, 22);
        UIRect inner = panelControl(dst, accent, false, x, py, 70, 22, {5, 10, 20, 200}, ui::AccentBottom, leftHeld, time);
        ui::DrawUITextInBoxSized(dst, label, hovered ? accent : white, inner.X, inner.Y, inner.W, inner.H, 17);
    };
    // Each button shows only when there is a page to turn to, the same conditions under which
    // handleClick reacts.
    if (pageIndex > 0) pageButton("PREV", R - 170);
    if (pageIndex < pages() - 1) pageButton("NEXT", R - 80);
}

}  // namespace hw::stageselect
