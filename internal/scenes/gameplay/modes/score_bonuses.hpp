#pragma once

// The score's skill bonuses and multiplier text, for the modes and the HUD.

#include <cstdint>
#include <string>

#include "internal/scenes/gameplay/world/score_skill.hpp"

namespace hw::data {
struct WaveDef;
}

namespace hw::gameplay {

// The HUD text of a multiplier value v in hundredths: "×1.1", "×1.21", "×2".
std::string formatScoreMult(int64_t v);

struct World;
struct waveManager;

// The score's skill bonuses: reset at entry; a wave started early pays and
// raises the multiplier, and each wave's time bonus runs down until it is
// cleared; the end of level awards its bonuses from the score.
void resetScoreSkill(World& w);
void onScoreSkillWaveStart(World& w, const waveManager& m, const data::WaveDef& wave);
void advanceScoreSkillWave(World& w, double seconds);
void onScoreSkillWaveCleared(World& w);
void applyEndLevelBonuses(World& w);
// The HUD's multiplier text; empty at ×1.
const std::string& scoreSkillMultText(World& w);

}  // namespace hw::gameplay
