/*
 * Defines thirteen start-up steps as empty functions, so a caller that runs them links and carries
 * on, while no table gets filled by them.
 */
#include "internal/data/levels_startup.hpp"

// Steps whose tables are still to come.
namespace hw::data {

void initARIAOnboarding() {}
void initChallengeCopies() {}
void initEscalationColors() {}
void initHeroNarrative() {}
void initTransmissions() {}
void initRepriseActivationList() {}
void initOverlayTransmissions() {}
void initMusicDescriptions() {}
void initTowerShowcases() {}
void initTowerShowcaseCopies() {}
void initChallenges() {}
void initCorruptionEffects() {}
void initTrainingLessons() {}

}  // namespace hw::data
