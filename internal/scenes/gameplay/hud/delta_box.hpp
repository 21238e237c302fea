#pragma once

// The "UPGRADE PREVIEW" card beside the upgrade panel: up to three stats of
// the tower now and after its next upgrade, with the gain in percent.

#include <array>
#include <cstdint>
#include <string_view>

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/hud/frame_text.hpp"

namespace hw::data {
struct TowerDef;
}

namespace hw::gameplay::hud {

// The box's column widths and sizes, measured once on first use.
struct upgradeDeltaMetrics {
    bool ready = false;
    double fontSz = 18, lh = 0, pad = 10, colG = 10, sepH = 8;
    double lblW = 0, nowW = 0, nxtW = 0, arrW = 0, pctW = 0;
    double boxW = 0;
    std::array<double, 3> boxH{};  // with 1, 2 and 3 rows
};
void initUpgradeDeltaLayout(upgradeDeltaMetrics& m);

struct statRow {
    std::string_view label;
    ui::FrameText now, next, pct;
};
// The tower's current figures the box compares.
struct towerFigures {
    double Damage = 0, Range = 0, FireRate = 0;
};

class upgradeDeltaFormatter {
public:
    explicit upgradeDeltaFormatter(frameTextBuilder& t) : text(t) {}
    ui::FrameText fmtStat(int decimals, double v);
    // The gain a multiplier makes, rounded to the nearest percent.
    ui::FrameText fmtPct(double mult);
    // A fraction as a gain, rounded to the nearest percent; a non-finite one reads +0%.
    ui::FrameText fmtPctRaw(double f);
    // The rows the tower's type shows; returns their count.
    size_t upgradeDeltaRows(const data::TowerDef& def, const towerFigures& t, std::array<statRow, 3>& rows);

private:
    frameTextBuilder& text;
};

// Where the box goes beside a panel: left of it, else right; lifted to end
// 10 above the screen bottom.
std::pair<double, double> upgradeDeltaBoxOrigin(double panelX, double panelY, double panelW, double boxW, double boxH,
                                                double screenH);

// Returns the box drawn (x, y, w, h), all zero when the tower has no rows.
std::array<double, 4> drawUpgradeDeltaBox(drovik::Image* dst, upgradeDeltaMetrics& m, frameTextBuilder& text,
                                          const data::TowerDef& def, const towerFigures& t, double panelX,
                                          double panelY, double panelW, double e, double time, double screenH);

}  // namespace hw::gameplay::hud
