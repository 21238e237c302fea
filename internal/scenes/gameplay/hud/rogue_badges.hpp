#pragma once

// The roguelike fight's ascension and heat badges at the game area's top
// right, under the HUD's bars.

#include <cstdint>
#include <string_view>

#include "fork/drovik/image.hpp"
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

// Band colours: ascension 1-4 green, 5-9 amber, 10-14 orange, 15-19 red,
// 20 and above magenta; heat 1-5 cyan, 6-10 green, 11-15 amber, 16-20 red,
// above 20 magenta.
ui::RGBA rogueAscensionBandColor(int64_t level);
ui::RGBA rogueHeatBandColor(int64_t level);

// The ascension badge on top, the heat badge under it (on top without one).
void drawRogueAscensionBadge(drovik::Image* dst, const rogueBadges& b);

}  // namespace hw::gameplay::hud
