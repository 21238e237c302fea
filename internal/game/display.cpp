/*
 * Picks display and input settings from plain values: which connected monitor fits a saved
 * preference, what render size fits a display, how capable the machine is, and which index a stick
 * axis name has. The functions are independent of each other and can be called in any order. The
 * two lookups answer -1 when nothing fits, so callers must test for that before indexing.
 */
#include "internal/game/display.hpp"

#include <algorithm>
#include <map>

#include "fork/drovik/window.hpp"
#include "internal/core/log.hpp"

namespace hw::game {
namespace {

std::string trimmed(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n\v\f");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n\v\f");
    return s.substr(b, e - b + 1);
}

// The only monitor matching the predicate; -1 when none or several match.
template <class P>
int64_t uniqueMonitorMatch(const std::vector<MonitorPreference>& ms, P p) {
    int64_t found = -1;
    for (size_t i = 0; i < ms.size(); ++i) {
        if (!p(ms[i])) continue;
        if (found >= 0) return -1;
        found = static_cast<int64_t>(i);
    }
    return found;
}

template <class P>
int64_t firstMonitorMatch(const std::vector<MonitorPreference>& ms, P p) {
    for (size_t i = 0; i < ms.size(); ++i)
        if (p(ms[i])) return static_cast<int64_t>(i);
    return -1;
}

}  // namespace

int64_t MatchMonitorPreference(const std::string& rawName, int64_t w, int64_t h,
                               const std::vector<MonitorPreference>& monitors) {
    // Rules run from strictest to loosest, and size outranks name. A saved "A" at 1920x1080, with
    // "A" now 2560x1440 and "B" the only 1920x1080, gives B's index. Duplicates fall through to
    // the first-match rules below.
    std::string name = trimmed(rawName);
    bool sized = w > 0 && h > 0;
    if (name.empty() && w <= 0 && h <= 0) return -1;
    auto sameName = [&](const MonitorPreference& m) { return trimmed(m.Name) == name; };
    auto sameSize = [&](const MonitorPreference& m) { return m.Width == w && m.Height == h; };
    if (auto i = firstMonitorMatch(monitors, [&](auto& m) { return sameName(m) && sameSize(m); }); i >= 0) return i;
    if (sized)
        if (auto i = uniqueMonitorMatch(monitors, sameSize); i >= 0) return i;
    if (!name.empty())
        if (auto i = uniqueMonitorMatch(monitors, sameName); i >= 0) return i;
    if (sized)
        if (auto i = firstMonitorMatch(monitors, sameSize); i >= 0) return i;
    if (!name.empty())
        if (auto i = firstMonitorMatch(monitors, sameName); i >= 0) return i;
    return -1;
}

std::tuple<int64_t, int64_t, double> FitRenderTargetToDisplay(int64_t dw, int64_t dh, int64_t tw, int64_t th) {
    if (dw <= 0 || dh <= 0 || tw <= 0 || th <= 0) return {0, 0, 1};
    if (tw >= dw && th >= dh) return {dw, dh, 1};
    int64_t cw = std::min(dw, tw), ch = std::min(dh, th);
    struct candidate {
        int64_t w, h, num, den;
        bool counts;
    };
    auto make = [&](int64_t w, int64_t h, int64_t num, int64_t den) {
        return candidate{w, h, num, den, w > 0 && h > 0 && w <= cw && h <= ch};
    };
    // Each candidate fills one capped side and derives the other, rounding down. A 2560x1440
    // display with a 1920x1200 target gives a = 1920x1080, while b = 2133x1200 is too wide, so the
    // result is 1920x1080 at 0.75.
    candidate a = make(cw, dh * cw / dw, cw, dw);
    candidate b = make(dw * ch / dh, ch, ch, dh);
    const candidate* pick = nullptr;
    if (a.counts && b.counts) {
        int64_t areaA = a.w * a.h, areaB = b.w * b.h;
        // On equal areas the larger scale wins, compared by cross-multiplying to stay in integers.
        if (areaB > areaA || (areaB == areaA && b.num * a.den > a.num * b.den)) {
            pick = &b;
        } else {
            pick = &a;
        }
    } else if (a.counts) {
        pick = &a;
    } else if (b.counts) {
        pick = &b;
    }
    if (pick != nullptr) {
        double r = static_cast<double>(pick->num) / static_cast<double>(pick->den);
        if (!(r > 0 && r <= 1)) r = 1;
        return {pick->w, pick->h, r};
    }
    // Reached when neither candidate fits, as for a 5000x1 display and a 100x1 target: a's height
    // rounds to 0 and b is too wide. The clamp below keeps each side at least 1.
    double m = std::min(static_cast<double>(cw) / static_cast<double>(dw),
                        static_cast<double>(ch) / static_cast<double>(dh));
    if (!(m > 0 && m <= 1)) m = 1;
    return {std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(dw) * m)),
            std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(dh) * m)), m};
}

void SetWindowSize(int64_t w, int64_t h) {
    log::Printf("SetWindowSize: %dx%d", w, h);
    drovik::SetWindowSize(static_cast<int>(w), static_cast<int>(h));
}

DeviceTier desktopDeviceTier(uint64_t r, int64_t c) {
    constexpr uint64_t GiB = 1024ULL * 1024 * 1024;
    if (r >= 16 * GiB && c >= 8) return 2;
    // Zero RAM skips the memory tests and leaves the processor count to decide; otherwise the
    // weaker of the two sets the tier, so 32 GiB with 6 processors gives 1.
    if ((r != 0 && r <= 8 * GiB) || c <= 4) return 0;
    if ((r != 0 && r <= 16 * GiB) || c <= 8) return 1;
    // Only zero RAM with more than 8 processors gets here.
    return 2;
}

DeviceTier DetectDeviceTier() {
    return desktopDeviceTier(desktopTotalRAMBytes(), desktopLogicalProcessors());
}

int64_t StickAxisByName(const std::string& name) {
    static const std::map<std::string, int64_t> axes = {{"left_x", 0}, {"left_y", 1}, {"right_x", 2}, {"right_y", 3}};
    auto it = axes.find(name);
    return it == axes.end() ? -1 : it->second;
}

}  // namespace hw::game
