#pragma once

// The roguelike fight's ascension and heat badges at the game area's top
// right, under the HUD's bars.

#include <cstdint>
#include <optional>
#include <string_view>

#include "fork/drovik/image.hpp"
#include "internal/scenes/gameplay/hud/boss_bar.hpp"
#include "internal/ui/vave2/rgba.hpp"

namespace hw::rogue {
struct RogueEncounterConfig;
}

namespace hw::gameplay::hud {

struct rogueBadges {
    int64_t ascension = 0;  // 0: no ascension badge
    std::string_view tierName;
    int64_t heat = 0;  // 0: no heat badge
};

// The badges a fight's configuration shows; none without one.
rogueBadges rogueBadgesOf(const rogue::RogueEncounterConfig* cfg);

// What the HUD shows of the run in a configured roguelike fight: its heat
// (level clamped to 0..30, with that level's impact text), the wave shields
// left and the wave intelligence; none outside one.
std::optional<rogueHUDReadouts> rogueHUDReadoutsOf(GameMode mode, const rogue::RogueEncounterConfig* cfg,
                                                   int64_t waveShieldsLeft, int64_t waveIntelRange);

// Band colours: ascension 1-4 green, 5-9 amber, 10-14 orange, 15-19 red,
// 20 and above magenta; heat 1-5 cyan, 6-10 green, 11-15 amber, 16-20 red,
// above 20 magenta.
ui::RGBA rogueAscensionBandColor(int64_t level);
ui::RGBA rogueHeatBandColor(int64_t level);

// The ascension badge on top, the heat badge under it (on top without one).
void drawRogueAscensionBadge(drovik::Image* dst, const rogueBadges& b);

}  // namespace hw::gameplay::hud
