#pragma once

// Start-up steps of the level, wave, faction, mode and copy tables. Only the
// package start-up (init.cpp) calls these, each at its place in the order.

namespace hw::data {

void initARIAOnboarding();         // step 1
void initChallengeCopies();        // step 4
void initEnemyIntros();            // step 8
void initEscalationColors();       // step 9
void initFactions();               // step 11
void initHeroNarrative();          // step 12
void initDefaultCore();            // step 14
void initLevels1To8();             // step 15
void initTransmissions();          // step 18
void initRepriseActivationList();  // step 19
void initOverlayTransmissions();   // step 20
void initMusicDescriptions();      // step 20, after the overlays
void initTowerShowcases();         // step 26
void initTowerShowcaseCopies();    // step 26, after the scenarios
void initLevelWaveCache();         // step 29
void initLevelThemes();            // step 30
void initChallenges();             // init.1
void initCorruptionEffects();      // init.2
void initEnemyPrimaryFactions();   // init.4
void initLevels9To15();            // init.7
void initTrainingLessons();        // init.9

}  // namespace hw::data
