// The STATS tab: the profile's lifetime statistics in one scrolling panel.

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "internal/scenes/stageselect/codex/stats_page.hpp"

#include "internal/core/format.hpp"
#include "internal/data/towers.hpp"
#include "internal/game/layout.hpp"
#include "internal/scenes/stageselect/deps.hpp"
#include "internal/scenes/stageselect/hub_services.hpp"
#include "internal/scenes/stageselect/hub_tabs.hpp"
#include "internal/scenes/stageselect/palette.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::stageselect {
namespace {

constexpr RGBA statsTabViolet{180, 100, 255, 255}, statsTabFace{10, 15, 25, 230};

// Keys looked up in st.ModeStat, paired with the label drawn. The array's order is the order of
// the rows on screen, and a key in the profile that is not listed here gets no row.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> modeRows = {{
    {"normal", "CAMPAIGN"},
    {"endless", "ENDLESS"},
    {"daily", "DAILY"},
    {"rogue", "ROGUE"},
    {"gauntlet", "GAUNTLET"},
    {"custom", "CUSTOM"},
}};

// Tower ids, not display names: draw resolves them through data::GetTower and compares the
// definition's Name with the names that key the usage counts.
constexpr std::array<std::string_view, 5> heroTowers = {"hero_overture", "hero_adagio", "hero_staccato",
                                                        "hero_crescendo", "hero_cacophony"};

// damage stays 0 when the profile has a count but no damage for that name, so the row still shows,
// with "0 dmg".
struct usageEntry {
    std::string name;
    int64_t count = 0;
    double damage = 0;
};

// Most first; equal counts by name, so rows never trade places between frames.
template <class T>
void sortByCount(std::vector<T>& v) {
    // Needs only count and name members, so usageEntry and draw's local kill struct share it.
    // Counts B 5, C 9, A 5 come out as C, A, B.
    std::sort(v.begin(), v.end(), [](const T& a, const T& b) {
        return a.count != b.count ? a.count > b.count : a.name < b.name;
    });
}

}  // namespace

// Shows at most two units: 7500 gives h = 2 and m = (7500 - 7200) / 60 = 5, so "2h 5m". Seconds
// drop out once there is a full hour, and hours are not rolled into days.
std::string formatStatsDuration(double seconds) {
    const double t = std::trunc(seconds);
    // NaN, infinity and magnitudes from 9e18 up become 0, because converting a double outside
    // int64_t's range is undefined; the limit is about 9.22e18. Negative values pass through and
    // take the seconds branch.
    const int64_t s = std::isfinite(t) && std::abs(t) < 9e18 ? int64_t(t) : 0;
    if (s < 60) return hw::Sprintf("%ds", s);
    const int64_t h = s / 3600, m = (s - 3600 * h) / 60;
    if (h > 0) return hw::Sprintf("%dh %dm", h, m);
    return hw::Sprintf("%dm %ds", m, s % 60);
}

// Scaled values round to one decimal, while below 1000 the fraction is cut: 999.9 gives "999".
// Negative values miss both thresholds and print in full, and NaN misses them too and ends as 0.
std::string formatLargeNumber(double x) {
    if (x >= 1e6) return hw::Sprintf("%.1fM", x / 1e6);
    if (x >= 1e3) return hw::Sprintf("%.1fK", x / 1e3);
    const double t = std::trunc(x);
    return hw::Sprintf("%d", std::isfinite(t) && std::abs(t) < 9e18 ? int64_t(t) : int64_t(0));
}

void statsPage::update(hubServices& hub) {
    // maxScroll is the limit the last draw measured, so before the first draw it is 0 and the
    // wheel moves nothing. draw keeps it at 0 or more, which std::clamp needs for its bounds.
    if (double v = hub.wheelY(); v != 0) scrollOffset = std::clamp(scrollOffset - 40 * v, 0.0, maxScroll);
}

void statsPage::draw(drovik::Image* dst, hubServices& hub) {
    // A save that is null or does not implement lifetimeStatsReader leaves the page undrawn, and
    // maxScroll then keeps its earlier value.
    auto* reader = dynamic_cast<lifetimeStatsReader*>(hub.save());
    if (reader == nullptr || game::Layout().screenClass == game::ScreenClassPhone) return;
    const save::LifetimeStats st = reader->GetLifetimeStats();
    const RGBA accent = tabAccentColor(TabStats), heroColor = tabAccentColor(TabHeroes);
    const game::UIRect panel = hub.contentPanel();
    const double x0 = panel.X, y0 = panel.Y, W = panel.W, H = panel.H;
    ui::SurfaceStyle ps;
    ps.Accent = accent, ps.Fill = statsTabFace, ps.Time = hub.clock();
    ui::DrawSurface(dst, x0, y0, W, H, ps);
    // Left edge, width and centre of the text area: x0 = 100 and W = 536 give C = 118, D = 500 and
    // E = 368.
    const double C = x0 + 18, D = W - 36, E = C + D / 2;
    // The cursor every section shares through the lambdas below. It has to advance for a row
    // whether or not the row was drawn, since the content height is read from it at the end.
    double Y = y0 + 18 - scrollOffset;
    auto inBand = [&] { return Y >= y0 + 5 && Y <= y0 + H - 5; };
    auto text = [&](std::string_view t, RGBA c, double x, double size) {
        // Rows outside the band are left out whole rather than clipped. The casts drop fractions,
        // so a fractional scroll still puts text on whole coordinates.
        if (inBand()) ui::drawUITextTwinned(dst, t, c, double(int(x)), double(int(Y)), size);
    };
    auto header = [&](std::string_view title) {
        // An undrawn header moves Y by a flat 21 in place of the Y that DrawSectionHeader returns.
        // The two steps need to agree, or the measured height would change as headers scroll out
        // of the band.
        Y = inBand() ? ui::DrawSectionHeader(dst, title, accent, E, Y, D) : Y + 21;
    };

    // Above 100 % every row's pitch grows with its line, so taller lines do not run into each other.
    const double rowPitch = 22 + ui::TextGrowth(16);
    header("OVERVIEW");
    const std::pair<std::string_view, std::pair<std::string, RGBA>> overview[] = {
        {"Total Time Played", {formatStatsDuration(st.TimePlayed), white}},
        {"Enemies Killed", {std::to_string(st.EnemiesKilled), cyanC}},
        {"Damage Dealt", {formatLargeNumber(st.DamageDealt), amber}},
        {"Highest Score", {std::to_string(st.HighestScore), green}},
        {"Highest Endless Score", {std::to_string(st.HighestEndlessScore), green}},
        {"Levels Completed", {std::to_string(st.LevelsCompleted) + " / " + std::to_string(st.LevelsAttempted), white}},
        {"Stars Earned", {std::to_string(st.StarsEarned), amber}},
        {"Towers Placed", {std::to_string(st.TowersPlaced), magenta}},
        {"Bosses Defeated", {std::to_string(st.BossesDefeated), red}},
        {"Lives Lost", {std::to_string(st.LivesLost), red}},
        {"Reprises Used", {std::to_string(st.ReprisesUsed), statsTabViolet}},
        {"Upgrades Applied", {std::to_string(st.UpgradeCount), cyanC}},
        {"Highest Wave", {std::to_string(st.HighestWaveReached), green}},
    };
    // The values' column starts after the widest label, at its fixed offset where the labels fit.
    double valueX = 200;
    // 200 holds while the widest label measures 184 or less; one of 210 moves the whole column to
    // 226. The size measured has to match the 17 the rows are drawn at.
    for (const auto& [label, value] : overview) valueX = std::max(valueX, ui::MeasureText(label, 17).first + 16);
    for (const auto& [label, value] : overview) {
        text(label, white, C, 17);
        text(value.first, value.second, C + valueX, 17);
        Y += 24 + ui::TextGrowth(17);
    }

    Y += 10;
    header("MODE BREAKDOWN");
    const std::string_view heads[] = {"MODE", "PLAYED", "WON", "RATE", "BEST"};
    // With D = 500 the columns start 0, 100, 200, 300 and 400 from C; the cells below use the same
    // fifths.
    for (int j = 0; j < 5; ++j) text(heads[j], white, C + j * D / 5, 16);
    Y += rowPitch;
    for (const auto& [key, label] : modeRows) {
        if (!st.ModeStat) break;
        auto it = st.ModeStat->find(std::string(key));
        if (it == st.ModeStat->end() || !it->second) continue;
        const save::ModeStats& m = *it->second;
        // The check avoids dividing by zero. Multiplying first keeps whole-number counts from
        // collapsing to 0: 2 wins in 3 games give 200 / 3, shown as 66%.
        const std::string rate = m.Played > 0 ? std::to_string(m.Won * 100 / m.Played) + "%" : "0%";
        text(label, white, C, 16);
        text(std::to_string(m.Played), cyanC, C + D / 5, 16);
        text(std::to_string(m.Won), green, C + 2 * D / 5, 16);
        text(rate, white, C + 3 * D / 5, 16);
        text(std::to_string(m.BestScore), amber, C + 4 * D / 5, 16);
        Y += rowPitch;
    }

    Y += 10;
    header("TOWER USAGE");
    if (!st.TowerUsageCounts || st.TowerUsageCounts->empty()) {
        text("No tower data yet", white, C, 16);
        Y += rowPitch;
    } else {
        std::vector<usageEntry> heroes, towers;
        for (const auto& [name, count] : *st.TowerUsageCounts) {
            usageEntry e{name, count, 0};
            if (st.TowerDamageDealt) {
                if (auto d = st.TowerDamageDealt->find(name); d != st.TowerDamageDealt->end()) e.damage = d->second;
            }
            bool hero = std::any_of(heroTowers.begin(), heroTowers.end(), [&](std::string_view id) {
                const data::TowerDef* t = data::GetTower(id);
                return t != nullptr && t->Name == name;
            });
            (hero ? heroes : towers).push_back(std::move(e));
        }
        // Sorting comes before columns(), which measures the first n entries and so has to see the
        // ones that will be drawn.
        sortByCount(heroes), sortByCount(towers);
        // The count and damage columns keep their offsets where the names and counts fit, else
        // start a gap after the widest.
        auto columns = [](const std::vector<usageEntry>& v, size_t n, double nameX, double countX, double dmgX) {
            double wName = 0, wCount = 0;
            for (size_t i = 0; i < v.size() && i < n; ++i) {
                wName = std::max(wName, ui::MeasureText(v[i].name, 16).first);
                wCount = std::max(wCount, ui::MeasureText("x" + std::to_string(v[i].count), 16).first);
            }
            // With nameX 0, countX 160 and dmgX 240, a widest name of 180 moves the counts to 196,
            // and a widest count of 40 then moves the damage to 196 + 40 + 16 = 252.
            countX = std::max(countX, nameX + wName + 16);
            return std::pair{countX, std::max(dmgX, countX + wCount + 16)};
        };
        if (!heroes.empty()) {
            const auto [countX, dmgX] = columns(heroes, heroes.size(), 10, 170, 250);
            text("HEROES", heroColor, C, 16);
            Y += rowPitch;
            for (const auto& h : heroes) {
                text(h.name, heroColor, C + 10, 16);
                text("x" + std::to_string(h.count), white, C + countX, 16);
                text(formatLargeNumber(h.damage) + " dmg", white, C + dmgX, 16);
                Y += rowPitch;
            }
            Y += 6;
        }
        // Only the 15 most used towers are measured and drawn, while heroes have no cap. With no
        // towers left the default offsets come back and the loop draws nothing.
        const auto [countX, dmgX] = columns(towers, 15, 0, 160, 240);
        for (size_t i = 0; i < towers.size() && i < 15; ++i) {
            text(towers[i].name, magenta, C, 16);
            text("x" + std::to_string(towers[i].count), white, C + countX, 16);
            text(formatLargeNumber(towers[i].damage) + " dmg", white, C + dmgX, 16);
            Y += rowPitch;
        }
    }

    Y += 10;
    header("ENEMY KILLS");
    if (!st.EnemyKillCounts || st.EnemyKillCounts->empty()) {
        text("No enemy data yet", white, C, 16);
        Y += rowPitch;
    } else {
        struct kill {
            std::string name;
            int64_t count;
        };
        std::vector<kill> kills;
        for (const auto& [name, n] : *st.EnemyKillCounts) kills.push_back({name, n});
        sortByCount(kills);
        double countX = 200;
        for (size_t i = 0; i < kills.size() && i < 15; ++i)
            countX = std::max(countX, ui::MeasureText(kills[i].name, 16).first + 16);
        for (size_t i = 0; i < kills.size() && i < 15; ++i) {
            text(kills[i].name, cyanC, C, 16);
            text("x" + std::to_string(kills[i].count), white, C + countX, 16);
            Y += rowPitch;
        }
    }

    // Adding the offset back cancels the scroll, so the height is the same wherever the panel
    // stands. With y0 = 100, H = 400, an offset of 50 and Y ending at 650, S is 600 and maxScroll
    // 600 - 400 + 18 = 218.
    const double S = Y + scrollOffset - y0;
    maxScroll = std::max(0.0, S - H + 18);
    // Content can get shorter between frames; the offset is pulled back here and the rows follow
    // on the next draw.
    scrollOffset = std::min(scrollOffset, maxScroll);
    ui::DrawScrollbar(dst, x0 + W + 4, y0, 6, H, scrollOffset, maxScroll, S, H);
}

}  // namespace hw::stageselect
