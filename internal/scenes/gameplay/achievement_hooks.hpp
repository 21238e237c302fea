#pragma once

// What the encounter reports to the achievement manager once it has settled:
// the rewards, the finished level, a boss kill and the hero's level. Nothing
// without an achievement manager.

#include <cstdint>

#include "internal/scenes/gameplay/handles/shell_steps.hpp"

namespace hw::gameplay {

struct Enemy;

void reportRewardAchievements(shellStepRoomView s, bool given, bool masteryEarned);
void reportLevelCompleted(shellStepRoomView s, int64_t stars);
void reportBossDefeated(shellStepRoomView s, const Enemy& boss, const Tower* killer);
// After the end-of-level hero experience reached the profile.
void reportHeroLevel(shellStepRoomView s, bool victory);

}  // namespace hw::gameplay
