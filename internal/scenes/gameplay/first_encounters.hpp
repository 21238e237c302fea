#pragma once

// The encounter's side of first encounters: the profile's codex, the level-8
// Reprise surprise and the first-flyer onboarding.

namespace hw::data {
struct EnemyDef;
}

namespace hw::gameplay {

class shellStepRoom;
struct enemyCodexFlags;

// Marks the kind seen in the profile and tells what was new about it.
enemyCodexFlags releaseEnemyToCodex(shellStepRoom s, const data::EnemyDef& def);
bool flyerSurpriseDue(shellStepRoom s);
void startFlyerSurprise(shellStepRoom s);
void refreshBuildRoster(shellStepRoom s);
void firstFlyerOnboarding(shellStepRoom s);

}  // namespace hw::gameplay
