// The resolution list of the VIDEO page: sizes that suit the display, and
// what choosing one does to the window or the fullscreen render size.

#include <algorithm>
#include <fmt/format.h>

#include "internal/core/log.hpp"
#include "internal/game/display.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/stageselect/options/options.hpp"
#include "internal/scenes/stageselect/options/options_controls.hpp"

namespace hw::stageselect {

// Strips the space character only, not tabs or other whitespace; a name of nothing but spaces
// becomes empty. Monitor names pass through here before they are used to look up or store a saved
// size, so a padded and an unpadded report of the same name find the same entry.
std::string trimSpaces(std::string_view s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(' ');
    return std::string(s.substr(a, b - a + 1));
}

const std::vector<resolutionEntry>& resolutionTable() {
    // Built on the first call and shared by reference afterwards, so callers copy a row before
    // changing it.
    static const std::vector<resolutionEntry> table{
        {1280, 720, "1280x720 (720p)"},         {1280, 800, "1280x800 (Steam Deck)"},
        {1600, 900, "1600x900"},                {1920, 1080, "1920x1080 (1080p)"},
        {1920, 1200, "1920x1200 (16:10)"},      {2560, 1080, "2560x1080 (Ultrawide)"},
        {2560, 1440, "2560x1440 (1440p)"},      {2560, 1600, "2560x1600 (16:10)"},
        {3440, 1440, "3440x1440 (Ultrawide)"},  {3840, 2160, "3840x2160 (4K)"},
        {5120, 2880, "5120x2880 (5K)"},
    };
    return table;
}

// Turns a candidate into the size that would be rendered; ok is false when it must be left out.
// Windowed, or with no known display size, a positive size passes unchanged. In fullscreen it is
// fitted to the display, and a result equal to the display's own size takes the monitor's name:
// 2560x1440 on a display "Desk" of that size reads "2560x1440 (Desk)".
normalizedEntry normalizeResolutionEntry(resolutionEntry e, int64_t dw, int64_t dh, std::string_view monitor,
                                         bool fullscreen) {
    if (e.width <= 0 || e.height <= 0) return {std::move(e), false};
    if (!fullscreen || dw < 1 || dh < 1) return {std::move(e), true};
    auto [fw, fh, q] = game::FitRenderTargetToDisplay(dw, dh, e.width, e.height);
    if (fw <= 0 || fh <= 0) return {std::move(e), false};
    bool native = fw == dw && fh == dh;
    if (native && !monitor.empty()) return {{fw, fh, fmt::format("{}x{} ({})", fw, fh, monitor), true}, true};
    // The old label describes the size before fitting, so a changed size gets a plain label made
    // from the fitted numbers.
    if (e.isNative || fw != e.width || fh != e.height) e.name = fmt::format("{}x{}", fw, fh);
    return {{fw, fh, std::move(e.name), native}, true};
}

std::vector<resolutionEntry> buildResolutionList(const optionsMonitor* m, bool f) {
    int64_t dw = m != nullptr ? m->width : 0, dh = m != nullptr ? m->height : 0;
    std::string_view name = m != nullptr ? std::string_view(m->name) : std::string_view{};
    std::vector<resolutionEntry> out;
    auto add = [&](const resolutionEntry& row) {
        auto n = normalizeResolutionEntry(row, dw, dh, name, f);
        if (!n.ok) return;
        // In fullscreen several rows can be fitted to the same size. The first one keeps its
        // place, and a later native one only passes on its flag and label.
        for (auto& e : out) {
            if (e.width == n.e.width && e.height == n.e.height) {
                if (n.e.isNative) e.isNative = true, e.name = n.e.name;
                return;
            }
        }
        out.push_back(std::move(n.e));
    };
    for (const auto& row : resolutionTable()) {
        // A windowed size must fit the display both ways: on 1920x1080 the 1920x1200 row fails on
        // height, while 1600x900 stays. Fullscreen tries every row, since add fits each one first.
        if (f || dw <= 0 || dh <= 0 || (dw >= row.width && dh >= row.height)) add(row);
    }
    if (m != nullptr && dw > 0 && dh > 0) {
        // The display's own size is added after the table, so it either marks the matching row as
        // native or supplies a row the table lacks.
        add({dw, dh, name.empty() ? fmt::format("{}x{}", dw, dh) : fmt::format("{}x{} ({})", dw, dh, name), true});
    }
    // Orders by pixel count, then by width, which puts 2560x1600 (4,096,000 pixels) before
    // 3440x1440 (4,953,600) and moves the display's own size from the end to its place.
    std::stable_sort(out.begin(), out.end(), [](const resolutionEntry& a, const resolutionEntry& b) {
        int64_t x = a.width * a.height, y = b.width * b.height;
        return x != y ? x < y : a.width < b.width;
    });
    return out;
}

void optionsControls::saveFullscreenResolutionForMonitor(std::string_view name, int64_t mw, int64_t mh, int64_t w,
                                                         int64_t h) {
    if (optSettings == nullptr) return;
    if (mw <= 0 || mh <= 0) return optSettings->SetFullscreenResolution(w, h);
    optSettings->SetFullscreenResolutionForMonitor(name, mw, mh, w, h);
}

bool optionsControls::currentMonitor(optionsMonitor& out) {
    return display != nullptr && display->CurrentMonitor(out);
}

void optionsControls::refreshResolutionItems() {
    optionsMonitor m;
    bool have = currentMonitor(m);
    std::tuple<int64_t, int64_t, std::string> key{have ? m.width : 0, have ? m.height : 0,
                                                   have ? trimSpaces(m.name) : ""};
    // An empty list is built again whatever the key says, which is what a monitor change relies on
    // when it clears the list.
    if (!opts.resDropdownItems.empty() && key == opts.resKey) return;
    opts.resKey = key;
    bool fullscreen = display != nullptr && display->IsFullscreen();
    opts.resDropdownItems = buildResolutionList(have ? &m : nullptr, fullscreen);
}

// In fullscreen the size kept for this display comes first. If that is not positive, the windowed
// size is returned; if the display or its size is unknown, the one global fullscreen size is.
// Without settings the layout's current screen size stands in.
std::pair<int64_t, int64_t> optionsControls::savedResolutionForCurrentMode() {
    auto& l = game::Layout();
    if (optSettings == nullptr) return {l.ScreenWidth, l.ScreenHeight};
    if (display != nullptr && display->IsFullscreen()) {
        optionsMonitor m;
        if (currentMonitor(m) && m.width > 0 && m.height > 0) {
            auto r = optSettings->GetFullscreenResolutionForMonitor(trimSpaces(m.name), m.width, m.height);
            if (r.first > 0 && r.second > 0) return r;
        } else {
            return optSettings->GetFullscreenResolution();
        }
    }
    return optSettings->GetWindowedResolution();
}

std::string optionsControls::currentResolutionName() {
    if (optSettings == nullptr) return "1920x1080 (1080p)";
    auto [w, h] = savedResolutionForCurrentMode();
    refreshResolutionItems();
    for (const auto& e : opts.resDropdownItems) {
        if (e.width == w && e.height == h) return e.name;
    }
    // The display's list may leave out a saved size, such as 3840x2160 windowed on a 1920x1080
    // display; the full table still has a label for it.
    for (const auto& e : resolutionTable()) {
        if (e.width == w && e.height == h) return e.name;
    }
    return fmt::format("{}x{}", w, h);
}

void optionsControls::cycleResolution(int s) {
    if (optSettings == nullptr) return;
    refreshResolutionItems();
    const auto& items = opts.resDropdownItems;
    if (items.empty()) return;
    auto [w, h] = savedResolutionForCurrentMode();
    int i = -1;
    for (size_t k = 0; k < items.size(); ++k) {
        if (items[k].width == w && items[k].height == h) {
            i = int(k);
            break;
        }
    }
    // With 5 rows, +1 from row 4 gives 5 and wraps to 0, and -1 from row 0 wraps to 4. A saved
    // size that is not listed steps as if from row 0.
    int n = int(items.size()), t = i < 0 ? s : i + s;
    t = t < 0 ? n - 1 : t >= n ? 0 : t;
    auto e = items[size_t(t)];
    applyResolution(e.width, e.height, e.name);
}

void optionsControls::applyResolution(int64_t w, int64_t h, std::string_view name) {
    if (optSettings == nullptr) return;
    bool fullscreen = display != nullptr && display->IsFullscreen();
    log::Printf("[RES] applyResolution: %dx%d (%s) fullscreen=%v", w, h, name, fullscreen);
    optionsMonitor m;
    bool have = currentMonitor(m);
    if (fullscreen && have && m.width > 0 && m.height > 0) {
        auto [fw, fh, q] = game::FitRenderTargetToDisplay(m.width, m.height, w, h);
        // Only a scale above 0 and up to 1 is passed on; anything else becomes full scale.
        display->SetRenderResolutionScale(q > 0 && q <= 1 ? q : 1);
        // The fitted size is stored rather than the requested one, so that it compares equal to
        // the list's rows, which went through the same fitting.
        saveFullscreenResolutionForMonitor(trimSpaces(m.name), m.width, m.height, fw, fh);
        log::Printf("[RES] fullscreen render scale: %.2f (target=%dx%d, actual=%dx%d on %dx%d display)", q, w, h, fw,
                    fh, m.width, m.height);
        return;
    }
    // Without a usable display size there is nothing to fit to, so the choice is only stored, in
    // the global fullscreen entry.
    if (fullscreen) {
        optSettings->SetFullscreenResolution(w, h);
        return;
    }
    optSettings->SetWindowedResolution(w, h);
    if (display != nullptr) {
        // A fullscreen choice may have left a smaller scale behind; a window is drawn at full
        // scale and changes its real size instead.
        display->SetRenderResolutionScale(1);
        display->SetWindowSize(w, h);
    }
}

}  // namespace hw::stageselect
