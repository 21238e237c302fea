#pragma once

// The boss health bar under the top bar, its reusable track, and the colour
// of a roguelike heat level.

#include <cstdint>
#include <string_view>
#include <utility>

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/hud/frame_text.hpp"
#include "internal/scenes/gameplay/hud/layout.hpp"
#include "internal/scenes/gameplay/world/state.hpp"
#include "internal/ui/surface.hpp"

namespace hw::gameplay {
struct World;
struct Enemy;
}  // namespace hw::gameplay

namespace hw::gameplay::hud {

// The track: a recessed frame, the fill as a four-corner gradient and a tick
// at its end; returns the frame's inner rectangle. alpha fades it all.
ui::SurfaceRect drawBossHealthTrack(drovik::Image* dst, ui::RGBA c, double x, double y, double w, double h,
                                    double fraction, double alpha);

// The boss's health and maximum, the linked bodies of a splitting boss summed.
std::pair<double, double> bossHealthTotals(const World& w, const Enemy& boss);
// red below a quarter, orange-red below half, yellow below three quarters, else green.
ui::RGBA bossHealthColor(double fraction);

// Nothing without a boss with a definition; barAlpha is the bar's fade-in (0..1).
void drawBossHealthBar(drovik::Image* dst, frameTextBuilder& text, const hudMetrics& m, const World& w,
                       double barAlpha);

// Heat 0..30 (clamped) in six tiers: cyan, green, gold, red, magenta.
ui::RGBA gameplayHeatColor(int64_t heat);

// What a roguelike run shows in the HUD. The run supplies these figures; an
// encounter outside a run has none.
struct rogueHUDReadouts {
    bool heatMods = false;        // the encounter's configuration carries heat modifiers
    int64_t heatLevel = 0;        // their level
    std::string_view heatImpact;  // what that heat level does to the run
    int64_t waveShieldsLeft = 0;
    int64_t waveIntelRange = 0;  // waves after the next one the wave preview lists
};

// The roster's heat label: "HEAT n/30" in its tier colour. Present only in a
// roguelike encounter with heat modifiers.
struct heatLabel {
    std::string_view label;
    ui::RGBA color{};
    bool present = false;
    int64_t level = 0;  // clamped to 0..30
};
heatLabel rogueHeatHUDText(GameMode mode, const rogueHUDReadouts* rogue);

}  // namespace hw::gameplay::hud
