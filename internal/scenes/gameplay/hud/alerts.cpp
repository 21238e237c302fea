/*
 * Draws the timed warning panels of the gameplay HUD: flying units, the hive split, and one panel
 * for each enemy kind met for the first time. The drawing functions read their timers from the
 * wave director and change none of them, and each returns at once without a target image or in
 * capture mode. They share one column down the screen without passing positions to each other:
 * each works out its own top from the boss state and the flying timer. The offsets in the three
 * functions must therefore be changed together.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "internal/data/enemies.hpp"
#include "internal/data/factions.hpp"
#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"
#include "internal/scenes/gameplay/hud/hud.hpp"
#include "internal/scenes/gameplay/hud/phone_draw.hpp"
#include "internal/scenes/gameplay/hud/tooltips.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/ui/surface.hpp"
#include "internal/ui/text.hpp"
#include "internal/ui/widgets.hpp"

namespace hw::gameplay::hud {

namespace {

using ui::RGBA;

// The stacking order of the first-encounter panels, top to bottom.
constexpr std::array<std::string_view, 16> supportAlertOrder{
    "boss",  "flying",  "harrier", "commander", "warden",    "mender", "carrier", "relay",
    "shade", "phantom", "mirage",  "corruptor", "leech",     "bulwark", "hive",   "bomber",
};

// Full until the last 1.5 s, then fading out.
double alertAlpha(double timer) { return 255 * (timer < 1.5 ? timer / 1.5 : 1); }
// Swings between 0.6 and 1.0 of the panel's alpha: at 255 the text runs from 153 to 255. The clamp
// comes before the cast because converting an out-of-range double to uint8_t is undefined.
uint8_t textAlpha(double pa, double time, double rate) {
    return uint8_t(std::clamp((0.8 + 0.2 * std::sin(rate * time)) * pa, 0.0, 255.0));
}
uint8_t whole8(double v) { return uint8_t(std::clamp(v, 0.0, 255.0)); }

// A shown panel's text at the low of its pulse, and the panel's face at its
// lightest corner: what the titles are read against.
constexpr uint8_t pulseLow = 153;
// Fully opaque, so the contrast test in drawSupportAlerts has a definite background to measure
// against.
RGBA alertFace() { return ui::surfaceLighten({10, 15, 25, 255}, 0.12, 255); }

}  // namespace

// The first match wins: the missile tutorial's hint outranks the level 8 line, which shows only
// while the intro state is 1 to 3. State 0 or 4 on level 8 falls through to the general advice.
std::string_view flyingAlertSubtitle(const sceneView& s) {
    if (missileTutorialActive(s)) return "PLACE MISSILE LAUNCHERS AT THE MARKERS";
    const int64_t intro = s.repriseView().repriseIntroState;
    if (s.world().levelNum == 8 && intro >= 1 && intro <= 3) return "GROUND TOWERS CANNOT TARGET AIR";
    return "USE MISSILES, RAIL, DISRUPTORS, OR DRONES";
}

void drawFlyingAlert(drovik::Image* dst, const sceneView& s, const hudMetrics& m) {
    const double timer = s.waveDirector().alerts.flyingTimer;
    if (dst == nullptr || timer <= 0 || s.captureMode()) return;
    const double time = s.world().time, a = alertAlpha(timer);
    const uint8_t ta = textAlpha(a, time, 10);
    // Given the same range that textAlpha sweeps, 0.6 of the panel's alpha up to all of it.
    const ui::PulsingText pulsing(0.6 * a, a);
    const double y = s.world().bossActive != nullptr ? 150 : 100;
    drawCombatFloatingPanel(dst, {255, 50, 50, whole8(a)}, (m.screenW - 400) * 0.5, y, 400, 60, time);
    const int cx = int(m.screenW / 2);
    ui::DrawUITextCenteredSized(dst, "FLYING UNITS DETECTED!", cx, int(y + 25), {255, 50, 50, ta}, 18);
    const std::string_view sub = flyingAlertSubtitle(s);
    ui::DrawUITextCenteredSized(dst, sub, cx, int(y + 45), {255, 255, 255, ta}, ui::FitUIFontSize(sub, 380, 11, 8));
}

// Under the flyers' alert when both show.
void drawHiveSplitAlert(drovik::Image* dst, const sceneView& s, const hudMetrics& m) {
    const auto& alerts = s.waveDirector().alerts;
    const double timer = alerts.hiveSplitTimer;
    if (dst == nullptr || timer <= 0 || s.captureMode()) return;
    const double time = s.world().time, a = alertAlpha(timer);
    const uint8_t ta = textAlpha(a, time, 12);
    double y = s.world().bossActive != nullptr ? 150 : 100;
    // One slot is the 60 high panel plus a gap of 10, so without a boss this panel moves from 100
    // to 170.
    if (alerts.flyingTimer > 0) y += 70;
    drawCombatFloatingPanel(dst, {255, 150, 0, whole8(a)}, (m.screenW - 450) * 0.5, y, 450, 60, time);
    const int cx = int(m.screenW / 2);
    ui::DrawUITextCenteredSized(dst, "HIVE SPLIT DETECTED!", cx, int(y + 25), {255, 150, 0, ta}, 18);
    ui::DrawUITextCenteredSized(dst, "SECOND DREAD-SWARM INCOMING", cx, int(y + 45), {255, 255, 255, ta}, 18);
}

void drawSupportAlerts(drovik::Image* dst, const sceneView& s, const hudMetrics& m) {
    const auto& alerts = s.waveDirector().alerts;
    if (dst == nullptr || alerts.enemyTimers.empty() || s.captureMode()) return;
    const double time = s.world().time;
    // Starts one 70 slot below the top alert position, 100 or 150, which leaves that slot free for
    // the hive alert. With the flying alert up as well on desktop, the hive panel spans 170 to 230
    // and this column starts at 240.
    double y = s.world().bossActive != nullptr ? 220 : 170;
    const bool phone = m.phone();
    // Under the flying alert while it shows; the phone's is sized for its hint.
    if (alerts.flyingTimer > 0) {
        if (phone) {
            const phoneControlRect f = phoneFlyingAlertLayout(s, m);
            y = std::max(y, f.Y + f.H + 10);
        } else {
            y += 70;
        }
    }
    // Keeps a margin of 10 on each side of a narrow screen: a phone 320 wide gets a 300 panel
    // instead of 340.
    const double w = std::min(m.screenW - 20, phone ? 340.0 : 460.0);
    const double ts = phone ? 13 : 16, bs = phone ? 10 : 11;
    const double x = (m.screenW - double(int64_t(w))) * 0.5, cw = w - 24;
    const double th = ts * ui::UIScalePercent() / 100 * 1.2;
    // Walking the fixed list keeps the panels in the same relative order whichever timer started
    // first. An expired or unknown kind is skipped before y moves, so the ones below close up
    // without a gap.
    for (std::string_view id : supportAlertOrder) {
        const double t = enemyAlertTimer(alerts, id);
        if (t <= 0) continue;
        const data::EnemyIntroDef* intro = data::GetEnemyIntro(id);
        const data::EnemyDef* def = data::GetEnemy(id);
        if (intro == nullptr || def == nullptr) continue;
        const double pa = alertAlpha(t);
        const uint8_t ta = textAlpha(pa, time, 10);
        // The panel is drawn before its text, so heights are measured first. The width and size
        // here must match those of the wrapped draws below, or the text will not fit its panel.
        const double sh = ui::getWrappedTextLayout(intro->AlertSummary, cw, bs).totalHeight;
        const double hh = ui::getWrappedTextLayout(intro->CounterHint, cw, bs).totalHeight;
        // Text begins 10 below the top, which leaves 14 under the hint. With a title line of 19.2
        // and two texts of 15 each, the panel is 80.2 high.
        const double ph = 14 + th + 4 + sh + 3 + hh + 10;
        const RGBA c{def->Color.R, def->Color.G, def->Color.B, 255};
        drawCombatFloatingPanel(dst, {c.R, c.G, c.B, whole8(pa)}, x, y, w, ph, time);
        // The title in the kind's hue, lifted toward white where a dark one (the
        // Overlord's red) would read under 3:1 on the panel at its pulse's low.
        const RGBA title = ui::LiftedToContrast({c.R, c.G, c.B, pulseLow}, alertFace(), 3);
        // Only the hue comes from the contrast-checked colour; the alpha is the live pulse.
        ui::drawUITextTwinned(dst, intro->AlertTitle, {title.R, title.G, title.B, ta}, double(int64_t(x + 12)),
                              double(int64_t(y + 10)), ts);
        const double d =
            ui::DrawUITextWrapped(dst, intro->AlertSummary, {255, 255, 255, ta}, x + 12, y + 10 + th + 4, cw, bs);
        ui::DrawUITextWrapped(dst, intro->CounterHint, {255, 190, 60, ta}, x + 12, y + 10 + th + 4 + d + 3, cw, bs);
        y += ph + 8;
    }
}

}  // namespace hw::gameplay::hud
