// The monitor list of the VIDEO page, and the two drop-down lists (sizes and
// displays) drawn over the page and driven by taps and the wheel.

#include <algorithm>
#include <cmath>
#include <span>

#include <fmt/format.h>

#include "internal/core/log.hpp"
#include "internal/game/display.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/options/options.hpp"
#include "internal/scenes/stageselect/options/options_page.hpp"
#include "internal/scenes/stageselect/page_kit.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/ui.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {

namespace {

constexpr RGBA optionsMonitorsListFace{10, 15, 25, 230};
// The row height and the number of shown rows are shared by the geometry, the drawing, the tap
// test and the scroll limit, so what is drawn and what a tap picks stay in step.
constexpr double rowH = 26;
constexpr size_t shownRows = 8;

// The list's rows from its scroll: the first shown entry, never negative.
size_t firstShown(double scroll) {
    // Written as a negation so that a NaN scroll also gives row 0. The cap below keeps the
    // conversion to size_t in range, and the fraction is dropped: a scroll of 2.7 starts at row 2.
    if (!(scroll > 0)) return 0;
    return size_t(std::min(scroll, 1e9));
}

}  // namespace

// An id of 0 means no monitor. Callers pass 0 when the display cannot name its current one, and
// the -1 they get back sends them to their fallback.
int currentMonitorIndex(const std::vector<monitorEntry>& monitors, uintptr_t current) {
    if (current == 0) return -1;
    for (size_t i = 0; i < monitors.size(); ++i) {
        if (monitors[i].monitor == current) return int(i);
    }
    return -1;
}

int matchSavedMonitorIndex(const std::string& name, int64_t w, int64_t h, const std::vector<monitorEntry>& monitors) {
    std::vector<game::MonitorPreference> prefs;
    prefs.reserve(monitors.size());
    // The preferences keep the order of monitors, so the index of the match is also an index into
    // that list.
    for (const auto& m : monitors) prefs.push_back({m.name, m.width, m.height});
    return int(game::MatchMonitorPreference(name, w, h, prefs));
}

// Each missing part is dropped: "Desk (2560x1440)" with both, "Desk" without a size, "2560x1440"
// without a name, and a fixed text with neither. A size counts only when both sides are positive.
std::string formatMonitorName(std::string_view name, int64_t w, int64_t h) {
    bool sized = w > 0 && h > 0;
    if (!name.empty() && sized) return fmt::format("{} ({}x{})", name, w, h);
    if (!name.empty()) return std::string(name);
    if (!sized) return "Primary Display";
    return fmt::format("{}x{}", w, h);
}

dropdownListGeometry dropdownGeometry(const dropdownRect& a, size_t entries, double H) {
    dropdownListGeometry g;
    g.x = a.x, g.w = a.w;
    g.rows = int(std::min(shownRows, entries));
    // The list opens 30 below the control's top, just under its 28 high box.
    g.top = a.y + 30;
    // A list that would run into the bottom 20 is moved up, and may then cover its control. With H
    // = 720 and 8 rows (208 high), a control at y = 500 gives a top of 530 and an end of 738, so
    // the top becomes 492.
    if (g.top + g.rows * rowH > H - 20) g.top = H - 20 - g.rows * rowH;
    return g;
}

// Lists the displays afresh and settles the chosen row: the window's own display if it is listed,
// else the one matching the saved preference, else row 0.
void optionsControls::refreshMonitors() {
    monitors.clear();
    monitorIdx = 0;
    if (display == nullptr) return;
    std::vector<optionsMonitor> list;
    display->ListMonitors(list);
    for (const auto& m : list) {
        // Entries with id 0 are dropped, since that id stands for no monitor. Names are trimmed
        // here, so the names saved from this list match the trimmed ones used when a size is
        // looked up.
        if (m.id != 0) monitors.push_back({m.id, trimSpaces(m.name), m.width, m.height});
    }
    optionsMonitor cur;
    int i = currentMonitorIndex(monitors, currentMonitor(cur) ? cur.id : 0);
    if (i >= 0) {
        monitorIdx = i;
    } else if (optSettings != nullptr) {
        auto [name, w, h] = optSettings->GetMonitorPreference();
        if (int k = matchSavedMonitorIndex(name, w, h, monitors); k != -1) monitorIdx = k;
    }
}

std::string optionsControls::monitorName() {
    // The displays are listed again only when none are known, but the window's current display is
    // asked for on every call, so the name follows a window that has moved.
    if (monitors.empty()) refreshMonitors();
    optionsMonitor cur;
    if (int i = currentMonitorIndex(monitors, currentMonitor(cur) ? cur.id : 0); i >= 0) monitorIdx = i;
    // With no displays listed the index points at nothing, and this check keeps it from being
    // used.
    if (monitorIdx < 0 || size_t(monitorIdx) >= monitors.size()) return "Primary Display";
    const auto& m = monitors[size_t(monitorIdx)];
    return formatMonitorName(m.name, m.width, m.height);
}

// Moves the window, remembers the display and, in fullscreen only, sets the render size again for
// it. The window is moved first, so the fullscreen state read further down is the one after the
// move.
void optionsControls::applyMonitorSelection(const monitorEntry& m) {
    if (display == nullptr || m.monitor == 0) return;
    display->SetMonitor(m.monitor);
    if (optSettings != nullptr) optSettings->SetMonitorPreference(m.name, m.width, m.height);
    // The size list is built again for the new display.
    std::vector<resolutionEntry>().swap(opts.resDropdownItems);
    opts.resDropdownScroll = 0;
    opts.resKey = {};
    if (!display->IsFullscreen() || optSettings == nullptr || m.width <= 0 || m.height <= 0) return;
    auto [sw, sh] = optSettings->GetFullscreenResolutionForMonitor(m.name, m.width, m.height);
    // A display with no fullscreen size kept for it starts at its own full size.
    if (sw < 1 || sh < 1) sw = m.width, sh = m.height;
    auto [fw, fh, q] = game::FitRenderTargetToDisplay(m.width, m.height, sw, sh);
    display->SetRenderResolutionScale(q > 0 && q <= 1 ? q : 1);
    // What was fitted is stored, so the resolution list, which holds fitted sizes, can find it as
    // the current row.
    saveFullscreenResolutionForMonitor(m.name, m.width, m.height, fw, fh);
    log::Printf("[RES] monitor change: %s -> fullscreen target %dx%d (actual=%dx%d on %dx%d display)",
                formatMonitorName(m.name, m.width, m.height), sw, sh, fw, fh, m.width, m.height);
}

// Neither lists the displays again nor changes the chosen row, so the result refers to the list as
// last refreshed.
int optionsControls::currentMonitorRow() {
    optionsMonitor cur;
    int current = currentMonitorIndex(monitors, currentMonitor(cur) ? cur.id : 0);
    return current < 0 ? monitorIdx : current;
}

// The row must be a valid index into the current list; nothing here checks it. The entry is passed
// by reference, which holds because applying a selection leaves the monitor list alone.
void optionsControls::selectMonitor(int row) {
    monitorIdx = row;
    applyMonitorSelection(monitors[size_t(row)]);
}

// The result has ok set only when the option's row is found on this page in the desktop layout.
// Callers must test it before using the position.
dropdownRect optionsPage::dropdownControlRect(hubServices& hub, int page, Option o) {
    if (stageSelectUsesPhoneLayout()) return {};
    auto [x, w] = desktopColumn(hub);
    auto [top, r] = layout(hub, page);
    bool phone = game::Layout().screenClass == game::ScreenClassPhone;
    dropdownRect a;
    forEachDesktopOptionRow(page, phone, top, r, [&](Option k, double y) {
        // The control takes the right 45% of the column less its margins: with x = 100 and w =
        // 1000 it starts at 640 and is 440 wide, ending 20 short of the column's edge. It is
        // centred in the row's height less 6.
        if (k == o) a = {true, x + w - 0.45 * w - 10, y + (r - 6 - 28) * 0.5, 0.45 * w - 10, 28};
        return k == o;
    });
    return a;
}

namespace {

// The text is only a view, so whatever it points to must live until the row is drawn.
struct listRow {
    std::string_view text;
    bool current = false, native = false;
};

// The panel, the rows from the first shown one and the scrollbar of an open list.
template <class RowOf>
void drawDropdownList(drovik::Image* dst, const dropdownListGeometry& g, size_t entries, double scroll, double time,
                      RowOf rowOf) {
    // Text already queued under the list is drawn first, so the list covers it.
    ui::ReadableRect under{g.x, g.top, g.w, g.rows * rowH};
    ui::FlushReadableRegions(dst, std::span(&under, 1));
    ui::SurfaceStyle panel;
    panel.Accent = cyan, panel.Fill = optionsMonitorsListFace, panel.Elevation = ui::SurfaceFloating;
    panel.AccentSide = ui::AccentTop, panel.Depth = 5, panel.Time = time;
    ui::DrawSurface(dst, g.x, g.top, g.w, g.rows * rowH, panel);
    size_t first = firstShown(scroll);
    // The second condition ends the rows at the last entry, even when the scroll was left too far
    // down for a list that has become shorter.
    for (int i = 0; i < g.rows && first + size_t(i) < entries; ++i) {
        listRow r = rowOf(first + size_t(i));
        double y = g.top + rowH * i;
        ui::SurfaceStyle st;
        st.Accent = cyan, st.Fill = optionsMonitorsListFace, st.Elevation = ui::SurfaceRecessed;
        st.AccentSide = ui::AccentLeft, st.Depth = 3, st.Time = time;
        st.State = r.current ? ui::StateSelected : ui::IsHovered(g.x + 1, y, g.w - 2, rowH) ? ui::StateHover
                                                                                          : ui::StateIdle;
        auto f = ui::DrawSurface(dst, g.x + 1, y, g.w - 2, rowH, st);
        RGBA c = r.current ? green : r.native ? cyan : white;
        // A long display name (Windows reports one such as "Generic Non-PnP
        // Monitor") is fitted to its row, short of the scrollbar, rather
        // than run past the list.
        const double room = f.X + f.W - (entries > shownRows ? 10 : 4) - (f.X + 7);
        const std::string text = r.native && !r.current ? fmt::format("{} *", r.text) : std::string(r.text);
        ui::drawUITextTwinned(dst, text, c, f.X + 7, f.Y + 4, ui::FitUIFontSize(text, room, 12, 7));
    }
    if (entries > shownRows) {
        // The furthest scroll is the number of entries that do not fit, so 11 entries give 3.
        double most = double(entries - shownRows);
        ui::DrawScrollbar(dst, g.x + g.w - 8, g.top, 6, g.rows * rowH, scroll, most, double(entries) * rowH,
                          g.rows * rowH);
    }
}

// The entry a tap at (x, y) picks, -1 inside the list but past its end, or
// -2 outside the list.
int pickedEntry(const dropdownListGeometry& g, size_t entries, double scroll, double x, double y) {
    if (x < g.x || x > g.x + g.w || y < g.top || y > g.top + g.rows * rowH) return -2;
    // The offset from the top is turned into a row and moved by the scroll: 60 below the top is
    // row 2, and with a scroll of 3 that picks entry 5.
    size_t p = size_t(std::max(0.0, (y - g.top) / rowH)) + firstShown(scroll);
    return p < entries ? int(p) : -1;
}

}  // namespace

void optionsPage::drawResDropdown(drovik::Image* dst, hubServices& hub, int page) {
    auto a = dropdownControlRect(hub, page, opt::Resolution);
    if (!a.ok) return;
    // The list has to be current before the geometry is worked out, because its height and
    // position depend on the number of entries.
    refreshResolutionItems();
    const auto& items = opts.resDropdownItems;
    // Without settings the current size is 0x0, which matches no listed size, so no row is shown
    // as selected.
    auto [cw, ch] = settings() != nullptr ? savedResolutionForCurrentMode() : std::pair<int64_t, int64_t>{0, 0};
    auto g = dropdownGeometry(a, items.size(), screenH());
    drawDropdownList(dst, g, items.size(), opts.resDropdownScroll, hub.clock(), [&](size_t i) {
        const auto& e = items[i];
        return listRow{e.name, e.width == cw && e.height == ch, e.isNative};
    });
}

void optionsPage::drawMonitorDropdown(drovik::Image* dst, hubServices& hub, int page) {
    auto a = dropdownControlRect(hub, page, opt::Monitor);
    if (!a.ok) return;
    refreshMonitors();
    const auto& list = monitorList();
    const int current = currentMonitorRow();
    auto g = dropdownGeometry(a, list.size(), screenH());
    // Declared outside the callback because each row holds a view into it. One string is enough,
    // since a row is drawn before the next one overwrites it.
    std::string name;
    drawDropdownList(dst, g, list.size(), opts.monitorDropdownScroll, hub.clock(), [&](size_t i) {
        const auto& m = list[i];
        name = formatMonitorName(m.name, m.width, m.height);
        return listRow{name, int(i) == current, false};
    });
}

void optionsPage::tapResDropdown(hubServices& hub, int page, double x, double y) {
    // The list and geometry are worked out the same way as when drawing, so that the tap lands on
    // the row the player sees.
    refreshResolutionItems();
    auto a = dropdownControlRect(hub, page, opt::Resolution);
    auto g = dropdownGeometry(a, opts.resDropdownItems.size(), screenH());
    // When the control is not on the page the tap counts as outside, which closes the list without
    // a choice.
    int p = a.ok ? pickedEntry(g, opts.resDropdownItems.size(), opts.resDropdownScroll, x, y) : -2;
    if (p == -1) return;  // inside the list but past its end: it stays open
    opts.resDropdownOpen = false;
    if (p >= 0) {
        auto e = opts.resDropdownItems[size_t(p)];
        applyResolution(e.width, e.height, e.name);
    }
}

void optionsPage::tapMonitorDropdown(hubServices& hub, int page, double x, double y) {
    refreshMonitors();
    const auto& list = monitorList();
    auto a = dropdownControlRect(hub, page, opt::Monitor);
    auto g = dropdownGeometry(a, list.size(), screenH());
    int p = a.ok ? pickedEntry(g, list.size(), opts.monitorDropdownScroll, x, y) : -2;
    if (p == -1) return;
    opts.monitorDropdownOpen = false;
    // The row was picked from the list refreshed at the start of this tap, and nothing lists the
    // displays again before it is used, so the index still fits.
    if (p >= 0) selectMonitor(p);
}

void optionsPage::scrollMonitorDropdown(double d) {
    if (!opts.monitorDropdownOpen) return;
    refreshMonitors();
    // A positive d moves towards the top. The limit follows the fresh count, so 10 displays allow
    // a scroll of up to 2, while 8 or fewer hold it at 0.
    opts.monitorDropdownScroll = std::clamp(opts.monitorDropdownScroll - d, 0.0,
                                            std::max(0.0, double(monitorList().size()) - double(shownRows)));
}

}  // namespace hw::stageselect
