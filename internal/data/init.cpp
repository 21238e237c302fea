#include "internal/data/data.hpp"

#include <mutex>

#include "internal/data/startup.hpp"

// The levels share of the package brings its own steps.
#if __has_include("internal/data/levels_startup.hpp")
#include "internal/data/levels_startup.hpp"
#define HW_DATA_LEVEL_STEPS 1
#else
#define HW_DATA_LEVEL_STEPS 0
#endif

namespace hw::data {

namespace {

// Every step reads only tables built before it.
void initAll() {
#if HW_DATA_LEVEL_STEPS
    initARIAOnboarding();  // 1
#endif
    initCampaignBosses();  // 2
    initMazeBosses();      // 3
#if HW_DATA_LEVEL_STEPS
    initChallengeCopies();  // 4
#endif
    // 5 to 7: the co-op operations, their transmissions and the command suites belong to the co-op content.
#if HW_DATA_LEVEL_STEPS
    initEnemyIntros();        // 8
    initEscalationColors();   // 9
#endif
    initEvolutionRecommendations();  // 10
#if HW_DATA_LEVEL_STEPS
    initFactions();       // 11
    initHeroNarrative();  // 12
#endif
    initHeroDefs();  // 13
#if HW_DATA_LEVEL_STEPS
    initDefaultCore();   // 14
    initLevels1To8();    // 15
#endif
    initMasteryPerks();            // 16
    initMasteryPerkCategories();   // 17
#if HW_DATA_LEVEL_STEPS
    initTransmissions();          // 18
    initRepriseActivationList();  // 19
    initOverlayTransmissions();   // 20
    initMusicDescriptions();
#endif
    initTowerSkillTrees();  // 21; 22: the skill index builds on first use
    initStarUpgrades();     // 23
    // 24: the ARIA ability names are constant text (ARIAAbilityName).
    initEvolutionRegistry();  // 25
    initSynergyDefs();        // the synergy list reads no other table
#if HW_DATA_LEVEL_STEPS
    initTowerShowcases();  // 26
    initTowerShowcaseCopies();
#endif
    initTowerDefs();  // 27
    initEnemyDefs();
#if HW_DATA_LEVEL_STEPS
    initLevelWaveCache();  // 29 (28, the versus arena, belongs to the versus ledger)
    initLevelThemes();     // 30
#endif
    initTowerXPPerks();  // 31

    mergeBossesIntoEnemyTable();  // init.0
#if HW_DATA_LEVEL_STEPS
    initChallenges();         // init.1
    initCorruptionEffects();  // init.2
#endif
    initEvolutionPaths();  // init.3
#if HW_DATA_LEVEL_STEPS
    initEnemyPrimaryFactions();  // init.4
#endif
    initHeroSkillTrees();  // init.5
    initHeroTowers();      // init.6
#if HW_DATA_LEVEL_STEPS
    initLevels9To15();  // init.7
#endif
    initMasteryChallenges();  // init.8
#if HW_DATA_LEVEL_STEPS
    initTrainingLessons();  // init.9
#endif
    initFrequencyBands();  // init.10
}

}  // namespace

void Init() {
    static std::once_flag once;
    std::call_once(once, initAll);
}

}  // namespace hw::data
