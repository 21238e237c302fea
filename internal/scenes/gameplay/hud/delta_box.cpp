/*
 * Builds and draws the upgrade preview beside a tower's panel, comparing current figures with
 * those after the next upgrade. Column widths and box heights are measured once into the caller's
 * metrics. For each draw, the formatter turns the tower's figures into one to three rows, the row
 * count picks the height, and the origin is then chosen to suit the screen. The rows hold frame
 * text made by the caller's builder, and are drawn before the function returns.
 */
#include "internal/scenes/gameplay/hud/delta_box.hpp"

#include <algorithm>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/ui/crisp.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"

namespace hw::gameplay::hud {

// Later calls return at once when ready is set, so the metrics object must outlive a single draw
// for the measuring to be saved.
void initUpgradeDeltaLayout(upgradeDeltaMetrics& m) {
    if (m.ready) return;
    m.fontSz = 18, m.pad = 10, m.colG = 10, m.sepH = 8;
    m.lh = ui::UIScalePercent() * 18.0 / 100 * 1.2;
    auto w = [&](std::string_view s) { return ui::MeasureText(s, m.fontSz).first; };
    m.lblW = std::max(w("DMG"), w("DPS"));
    // Sized for a fixed widest figure rather than the tower's own, so the columns and the box keep
    // their width as the numbers change.
    m.nowW = m.nxtW = w("99999.9");
    m.arrW = w(" TO ");
    m.pctW = w("+99%");
    m.boxW = std::max(2 * m.pad + m.lblW + m.colG + m.nowW + m.arrW + m.nxtW + m.colG + m.pctW,
                      w("UPGRADE PREVIEW") + 2 * m.pad);
    // Two lines are always present, the title and the column headings. At 100 % a line is 21.6, so
    // the base is 43.2 + 20 + 8 = 71.2 and three rows make 136.
    const double base = 2 * m.lh + 2 * m.pad + m.sepH;
    for (int n = 1; n <= 3; ++n) m.boxH[size_t(n - 1)] = base + n * m.lh;
    m.ready = true;  // kept for the life of the scene
}

ui::FrameText upgradeDeltaFormatter::fmtStat(int decimals, double v) { return text.frameFloatText("", decimals, "", v); }

ui::FrameText upgradeDeltaFormatter::fmtPct(double mult) {
    return text.frameIntText("+", multiplierPercent(mult), "%");
}

// Takes a gain as a fraction, 0.25 for +25%, whereas fmtPct takes the whole multiplier.
ui::FrameText upgradeDeltaFormatter::fmtPctRaw(double f) {
    return text.frameIntText("+", checkedInt(f * 100), "%");
}

// Fills rows from the front and returns how many are valid; the rest must not be read. No branch
// writes more than three, which is the size of both the row array and the height table.
size_t upgradeDeltaFormatter::upgradeDeltaRows(const data::TowerDef& def, const towerFigures& t,
                                               std::array<statRow, 3>& rows) {
    const std::string_view id = def.ID;
    size_t n = 0;
    auto rng = [&] {
        rows[n++] = {"RNG", fmtStat(0, t.Range), fmtStat(0, t.Range * def.RangeUpgrade), fmtPct(def.RangeUpgrade)};
    };
    if (id == "nexus" || id == "prism" || id == "tempo") {
        rng();
    } else if (id == "beam" || id == "disruptor") {
        // Both upgrades multiply into one figure: rate 2 and damage 10, each upgraded by 1.5, go
        // from 20 to 3 * 15 = 45, a gain of 1.25 shown as +125%.
        const double now = t.FireRate * t.Damage;
        const double next = (t.FireRate * def.FireRateUpgrade) * (t.Damage * def.DamageUpgrade);
        // No DPS yet: the gain has no finite value and reads +0%.
        rows[n++] = {"DPS", fmtStat(1, now), fmtStat(1, next), fmtPctRaw(now != 0 ? next / now - 1 : 0)};
        rng();
    } else {
        rows[n++] = {"DMG", fmtStat(1, t.Damage), fmtStat(1, t.Damage * def.DamageUpgrade), fmtPct(def.DamageUpgrade)};
        rng();
        rows[n++] = {"SPD", fmtStat(2, t.FireRate), fmtStat(2, t.FireRate * def.FireRateUpgrade),
                     fmtPct(def.FireRateUpgrade)};
    }
    return n;
}

std::pair<double, double> upgradeDeltaBoxOrigin(double panelX, double panelY, double panelW, double boxW, double boxH,
                                                double screenH) {
    // Prefers the left side with a gap of 6. With the panel at 200, 250 wide, and a box of 300,
    // the left position is -106, so the box goes right, to 456.
    double x0 = panelX - boxW - 6;
    if (x0 < 4) x0 = panelX + panelW + 6;
    double y0 = panelY;
    // Keeps 10 free at the bottom: on a screen 1080 high, a box of 200 at 900 would end at 1100,
    // so it moves up to 870.
    if (y0 + boxH > screenH - 10) y0 = screenH - boxH - 10;
    return {x0, y0};
}

std::array<double, 4> drawUpgradeDeltaBox(drovik::Image* dst, upgradeDeltaMetrics& m, frameTextBuilder& text,
                                          const data::TowerDef& def, const towerFigures& t, double panelX,
                                          double panelY, double panelW, double e, double time, double screenH) {
    initUpgradeDeltaLayout(m);
    upgradeDeltaFormatter f(text);
    std::array<statRow, 3> rows;
    const size_t n = f.upgradeDeltaRows(def, t, rows);
    // An empty row set must leave here, since n - 1 below would wrap around as an unsigned index.
    if (n == 0) return {};
    const double W = m.boxW, H = m.boxH[n - 1];
    auto [x0, y0] = upgradeDeltaBoxOrigin(panelX, panelY, panelW, W, H, screenH);
    // Reaches 5 past the left and top edges and 10 past the right and bottom, and is flushed
    // before the surface is drawn.
    const ui::ReadableRect flush{x0 - 5, y0 - 5, W + 15, H + 15};
    ui::FlushReadableRegions(dst, {&flush, 1});
    const uint8_t a = checkedChannel(255 * e);
    const auto c = def.Color;
    ui::SurfaceStyle st;
    st.Accent = {c.R, c.G, c.B, a};
    st.Fill = {10, 15, 25, a};
    st.Elevation = ui::SurfaceFloating;
    st.AccentSide = ui::AccentTop;
    st.Depth = 5;
    st.Time = time;
    ui::DrawSurface(dst, x0, y0, W, H, st);
    const ui::RGBA white{255, 255, 255, a}, green{0, 255, 100, a};
    const double pad = m.pad, lh = m.lh, fs = m.fontSz;
    auto whole = [](double v) { return int(checkedInt(v)); };
    ui::DrawUITextCenteredSized(dst, "UPGRADE PREVIEW", whole(x0 + W / 2), whole(y0 + pad + lh / 2), white, fs);
    const double sy = y0 + pad + lh + m.sepH / 2;
    shapes::DrawLine(dst, {c.R, c.G, c.B, uint8_t(a / 3)}, x0 + pad, sy, x0 + W - pad, sy, 1);
    // Each column starts where the previous one ends, in the order summed for boxW, so a new
    // column has to be added in both places.
    const double cL = x0 + pad, cN = cL + m.lblW + m.colG, cA = cN + m.nowW, cX = cA + m.arrW,
                 cP = cX + m.nxtW + m.colG;
    // Right-aligns by subtracting the measured width, so current values of different lengths all
    // end where the " TO " column begins.
    auto right = [&](std::string_view s, double edge, double y) {
        ui::drawUITextTwinned(dst, s, white, whole(edge - ui::MeasureText(s, fs).first), whole(y), fs);
    };
    const double yH = y0 + pad + lh + m.sepH;
    ui::drawUITextTwinned(dst, "STAT", white, whole(cL), whole(yH), fs);
    right("NOW", cN + m.nowW, yH);
    ui::drawUITextTwinned(dst, "NEXT", white, whole(cX), whole(yH), fs);
    for (size_t i = 0; i < n; ++i) {
        const double y = yH + double(i + 1) * lh;
        ui::drawUITextTwinned(dst, rows[i].label, white, whole(cL), whole(y), fs);
        right(rows[i].now, cN + m.nowW, y);
        ui::drawUITextTwinned(dst, " TO ", white, whole(cA), whole(y), fs);
        ui::drawUITextTwinned(dst, rows[i].next, white, whole(cX), whole(y), fs);
        ui::drawUITextTwinned(dst, rows[i].pct, green, whole(cP), whole(y), fs);
    }
    return {x0, y0, W, H};
}

}  // namespace hw::gameplay::hud
