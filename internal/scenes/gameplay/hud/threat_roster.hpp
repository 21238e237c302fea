#pragma once

// The threat roster at the top bar's right: "THREATS", one icon and roster
// label per notable enemy type in play as far as they fit, a "+N" count of
// the rest, and under it on hover the details of each type. The icon list
// is the enemy side's; the layout, the visible list and the detail rows are
// this cache's, their storage reused every frame.

#include <cstdint>
#include <memory>
#include <utility>
#include <span>
#include <string_view>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/draw/shape_cache.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"
#include "internal/scenes/gameplay/hud/boss_bar.hpp"
#include "internal/scenes/gameplay/hud/layout.hpp"

namespace hw::gameplay {
class sceneView;
}

namespace hw::gameplay::hud {

struct threatRosterLayout {
    std::span<const threatIcon> visible;
    int64_t hidden = 0;
    std::string_view overflow;  // "+N"
    bool ok = false;
    double x = 0, y = 0, w = 0, h = 0;
};

struct threatDetailRow {
    threatIcon icon;
    std::string_view title, summary, counter;
    double rowHeight = 0;
};

// "+N" from the labels prepared at start-up; "+?" beyond them.
std::string_view threatOverflowLabel(int64_t hidden);

// What heat is, under the heat level's own effect in the roster's details.
inline constexpr std::string_view heatExplanation =
    "Heat is run pressure. It rises with every victory — more for clean clears, elite directives, bosses, and "
    "a snowballing build. Higher Heat makes future enemies tougher but raises final score and data shard rewards. "
    "Rest nodes and some events vent Heat.";

// The desktop details panel's left edge and width under a roster ending at
// rosterRight: 600 wide at 100 %, widened by the UI scale above it (its
// texts grow, and in 600 their wrapped lines would run it off the screen),
// never past 10 from either screen edge.
std::pair<double, double> threatDetailsSpan(double rosterRight, double screenW, double uiScale);

class threatRosterCache {
public:
    void prepare(size_t enemyDefs);
    // heat: the run's heat label, empty outside roguelike runs.
    threatRosterLayout layoutThreatRoster(std::span<const threatIcon> icons, const hudMetrics& m, bool fpsShown,
                                          std::string_view heat);
    // The encounter's roster, with the run's heat label in a roguelike encounter.
    threatRosterLayout layoutThreatRosterOf(const sceneView& s, const hudMetrics& m, bool fpsShown,
                                            const rogueHUDReadouts* rogue);
    // Rebuilt when the icon list or the body width (by 0.5 px or more) changed.
    void ensureThreatDetailRows(std::span<const threatIcon> icons, double bodyW);
    std::span<const threatDetailRow> detailRows() const { return rows; }
    // The prepared storage, for the capacity gauges.
    size_t visibleCapacity() const { return visible.capacity(); }
    size_t detailRowCapacity() const { return rows.capacity(); }

    // rogue: the run's figures in a roguelike encounter (its heat label and section).
    void drawThreatRoster(drovik::Image* dst, const sceneView& s, const hudMetrics& m, bool fpsShown, bool grouped,
                          double cursorX, double cursorY, const rogueHUDReadouts* rogue = nullptr);
    void drawThreatRosterDetails(drovik::Image* dst, const sceneView& s, const hudMetrics& m, double x, double y,
                                 double w, double h, const heatLabel& heat = {}, std::string_view heatImpact = {});

private:
    std::vector<threatIcon> visible;
    std::vector<threatDetailRow> rows;
    std::vector<std::string_view> rowsFor;  // the icon types the rows were built for
    double rowsBodyW = -1;
    std::unique_ptr<shapes::SpriteBatch> icons;  // the roster's glow icons, drawn in one batch
};

}  // namespace hw::gameplay::hud
