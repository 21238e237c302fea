/*
 * Draws the boss health bar with its name, figures, shield state and phase, and picks the colour
 * and label for the roguelike heat readout. For the bar, bossHealthTotals supplies the health
 * sums, their ratio chooses a colour, and drawBossHealthTrack paints the track and returns its
 * inner rectangle, on which the phase markers are then placed. Nothing here changes the world; the
 * text builder passed in is the one thing written to besides the image.
 */
#include "internal/scenes/gameplay/hud/boss_bar.hpp"

#include <algorithm>
#include <cmath>

#include "internal/data/enemies.hpp"
#include "internal/draw/primitives.hpp"
#include "internal/scenes/gameplay/hud/format.hpp"
#include "internal/scenes/gameplay/hud/ink.hpp"
#include "internal/scenes/gameplay/world/startup_tables.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/text_growth.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;

// Replaces the colour's alpha rather than scaling it, so whatever alpha c carries is ignored.
RGBA withCheckedAlpha(RGBA c, double a) { return {c.R, c.G, c.B, checkedChannel(a)}; }

}  // namespace

ui::SurfaceRect drawBossHealthTrack(drovik::Image* dst, RGBA c, double x, double y, double w, double h,
                                    double fraction, double alpha) {
    const uint8_t a = checkedChannel(c.A * checkedFraction(alpha));
    ui::SurfaceStyle st;
    st.Accent = {c.R, c.G, c.B, a};
    st.Fill = {20, 20, 30, checkedChannel(255 * checkedFraction(alpha))};
    st.Elevation = ui::SurfaceRecessed;
    st.AccentSide = ui::AccentLeft;
    st.Depth = 3;
    st.Fixed = true;
    // The surface is 2 larger than the requested bar on every side; what is returned is the inner
    // rectangle, not the bar's own x, y, w and h.
    const auto I = ui::DrawSurface(dst, x - 2, y - 2, w + 4, h + 4, st);
    const double iw = std::max(0.0, I.W - 2), ih = std::max(0.0, I.H - 2);
    const double fill = checkedFraction(fraction) * iw;
    if (fill > 0 && ih > 0) {
        // The sum is worked out as an int, so 250 becomes 278 and is capped at 255 instead of
        // wrapping round to 22.
        auto up = [](uint8_t v) { return uint8_t(std::min(255, v + 28)); };
        const RGBA bright{up(c.R), up(c.G), up(c.B), a}, base{c.R, c.G, c.B, a},
            dark{uint8_t(c.R / 2), uint8_t(c.G / 2), uint8_t(c.B / 2), a};
        shapes::DrawGradientRect(dst, bright, base, base, dark, I.X + 1, I.Y + 1, fill, ih);
    }
    if (fill > 1) {
        // Sits half a pixel inside the fill's right end: with I.X at 10 and a fill of 100, the
        // fill ends at 111 and the line is at 110.5.
        const double tx = I.X + 1 + fill - 0.5;
        shapes::DrawLine(dst, withCheckedAlpha(c, 110 * checkedFraction(alpha)), tx, I.Y + 1, tx, I.Y + 1 + ih, 1);
    }
    return I;
}

// Living bosses of the linked kind are pooled into one bar. Two at 300 and 500 of 1000 each show
// 800 / 2000; once the second dies, its maximum leaves the sum too and the bar reads 300 / 1000.
// Other kinds report only their own health.
std::pair<double, double> bossHealthTotals(const World& w, const Enemy& boss) {
    double h = boss.HP, m = boss.MaxHP;
    constexpr enemyKind linked = enemyKind::bossHelix7;
    if (boss.Def != nullptr && boss.Kind == linked)
        for (const Enemy* e : w.enemies)
            if (e != &boss && !e->Dead && e->Def != nullptr && e->Kind == linked) h += e->HP, m += e->MaxHP;
    return {h, m};
}

// The comparisons are strict, so a boundary takes the healthier colour: exactly 0.25 is orange,
// not red.
RGBA bossHealthColor(double f) {
    if (f < 0.25) return {255, 50, 50, 255};
    if (f < 0.5) return {255, 150, 50, 255};
    if (f < 0.75) return {255, 255, 50, 255};
    return {0, 255, 100, 255};
}

void drawBossHealthBar(drovik::Image* dst, frameTextBuilder& text, const hudMetrics& m, const World& w,
                       double barAlpha) {
    const Enemy* boss = w.bossActive;
    if (boss == nullptr || boss->Def == nullptr) return;
    const data::EnemyDef& d = *boss->Def;
    // Eases out, so the bar appears quickly and then settles: a barAlpha of 0.5 already gives
    // 0.875.
    const double e = 1 - std::pow(1 - checkedFraction(barAlpha), 3);
    const double x = m.screenW * 0.5 - 200, y = m.barHeight() + m.top() + lineHeight(18) + 8;
    const auto [h, max] = bossHealthTotals(w, *boss);
    // A boss without a maximum shows an empty bar rather than a division by zero.
    const double f = std::max(0.0, safeRatio(h, max));
    const auto I = drawBossHealthTrack(dst, bossHealthColor(f), x, y, 400, 20, f, e);
    const RGBA marker = withCheckedAlpha({255, 255, 255, 200}, 200 * e);
    // Thresholds are fractions of the track's inner width, so 0.5 marks its middle; each marker
    // sticks out 3 above and below.
    for (double p : d.BossWeakness.PhaseThresholds) {
        const double px = I.X + I.W * p;
        shapes::DrawLine(dst, marker, px, I.Y - 3, px, I.Y + I.H + 3, 2);
    }
    const uint8_t ta = checkedChannel(255 * e);
    const int cx = whole(x + 200);
    // Centred lines grow both ways: each steps off the bar by half of what
    // it grows, the line under the figures by what those grow besides.
    const double half = ui::TextGrowth(18) / 2;
    ui::DrawUITextCenteredSized(dst, d.BossName, cx, whole(y - 15 - half), {d.Color.R, d.Color.G, d.Color.B, ta}, 18);
    auto& b = text.begin();
    appendFixed(b, std::floor(h), 0);
    b.append(" / ");
    appendFixed(b, std::floor(max), 0);
    ui::DrawUITextCenteredSized(dst, text.finish(), cx, whole(y + 32 + half), {255, 255, 255, ta}, 18);
    if (d.BossWeakness.ShieldType == data::BossShieldType::Timed) {
        const bool on = boss->BossShieldActive;
        ui::DrawUITextCenteredSized(dst, on ? "SHIELD ACTIVE" : "VULNERABLE", cx, whole(y + 48 + 3 * half),
                                    on ? RGBA{100, 200, 255, ta} : RGBA{255, 100, 100, ta}, 18);
    }
    // BossPhase counts from zero, so 0 reads as PHASE 1. This text goes through the same builder
    // as the figures, which are already drawn by now.
    if (!d.BossWeakness.PhaseThresholds.empty())
        ui::drawUITextTwinned(dst, text.frameIntText("PHASE ", boss->BossPhase + 1, ""), {255, 150, 0, ta},
                              whole(x + 410), whole(y + 2), 18);
}

RGBA gameplayHeatColor(int64_t heat) {
    const int64_t l = std::clamp<int64_t>(heat, 0, 30);
    // Five heat levels share a tier: 1 to 5 give tier 1, 6 to 10 tier 2, and 16 to 20 tier 4.
    // Levels 21 to 30 give tiers 5 and 6, which both take the default colour.
    const int64_t tier = l == 0 ? 0 : (l - 1) / 5 + 1;
    switch (tier) {
        case 0:
        case 1: return {0, 255, 255, 255};
        case 2: return {0, 255, 100, 255};
        case 3: return {255, 190, 60, 255};
        case 4: return {255, 50, 50, 255};
        default: return {255, 0, 255, 255};
    }
}

heatLabel rogueHeatHUDText(GameMode mode, const rogueHUDReadouts* rogue) {
    if (mode != ModeRoguelike || rogue == nullptr || !rogue->heatMods) return {};
    // The clamp also guards the table index: -4 reads entry 0 and 45 reads entry 30, so heatLabels
    // needs at least 31 entries.
    const int64_t l = std::clamp<int64_t>(rogue->heatLevel, 0, 30);
    return {tables().heatLabels[size_t(l)], gameplayHeatColor(l), true, l};
}

}  // namespace hw::gameplay::hud
