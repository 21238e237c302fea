#pragma once

// The encounter's integer state and its values.

#include <array>
#include <cstdint>
#include <string>

namespace hw::gameplay {

// The integer state of an encounter. 1 is treated exactly as 0: every test
// is whether the state is below 2.
using GameState = int64_t;
inline constexpr GameState StatePlaying = 0;
inline constexpr GameState StateWaveComplete = 1;
inline constexpr GameState StateVictory = 2;
inline constexpr GameState StateDefeat = 3;
inline constexpr GameState StatePaused = 4;
inline constexpr GameState StateBriefing = 5;

// The name the development tools show for a state.
std::string GameStateName(GameState s);

using GameMode = int64_t;
inline constexpr GameMode ModeCampaign = 0;
inline constexpr GameMode ModeEndless = 1;
inline constexpr GameMode ModeDaily = 2;
inline constexpr GameMode ModeTowerPreview = 3;
inline constexpr GameMode ModeCustom = 4;
inline constexpr GameMode ModeTutorial = 5;
inline constexpr GameMode ModeGauntlet = 6;
inline constexpr GameMode ModeCoop = 7;
inline constexpr GameMode ModeRoguelike = 8;
inline constexpr GameMode ModeMaze = 9;
inline constexpr GameMode ModeEndlessMaze = 10;
inline constexpr GameMode ModeSynesthesia = 11;
inline constexpr GameMode ModeEscalation = 12;
inline constexpr GameMode ModeChallenge = 13;
inline constexpr GameMode ModeHeroShowcase = 14;
inline constexpr GameMode ModeTowerShowcase = 15;
inline constexpr GameMode ModeVersus = 16;

// The mode's name in saved statistics and reports ("normal", "endless", ...).
std::string GameModeName(GameMode m);

// Play uses indexes 0 to 4; 5 to 9 are development speeds.
inline constexpr std::array<double, 10> gameSpeeds{0.5, 1, 1.5, 2, 2.5, 5, 10, 25, 50, 100};

// HALCYONWARDE_DEBUG_GAME_SPEEDS, read on every call: "1", "on", "yes" or
// "true", ignoring case and surrounding white space.
bool debugGameSpeedsEnabled();

}  // namespace hw::gameplay
