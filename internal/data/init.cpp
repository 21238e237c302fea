#include "internal/data/data.hpp"

#include <mutex>

#include "internal/data/coop_startup.hpp"
#include "internal/data/levels_startup.hpp"
#include "internal/data/startup.hpp"

namespace hw::data {

namespace {

// Every step reads only tables built before it.
void initAll() {
    initARIAOnboarding();           // 1
    initCampaignBosses();           // 2
    initMazeBosses();               // 3
    initChallengeCopies();          // 4
    initCoopMissions();             // 5
    initCoopTransmissions();        // 6
    initCoopCommandSuites();        // 7
    initEnemyIntros();              // 8
    initEscalationColors();         // 9
    initEvolutionRecommendations(); // 10
    initFactions();                 // 11
    initHeroNarrative();            // 12
    initHeroDefs();                 // 13
    initDefaultCore();              // 14
    initLevels1To8();               // 15
    initMasteryPerks();             // 16
    initMasteryPerkCategories();    // 17
    initTransmissions();            // 18
    initRepriseActivationList();    // 19
    initOverlayTransmissions();     // 20
    initMusicDescriptions();
    initTowerSkillTrees();          // 21; 22: the skill index builds on first use
    initStarUpgrades();             // 23
    // 24: the ARIA ability names are constant text (ARIAAbilityName).
    initEvolutionRegistry();        // 25
    initSynergyDefs();              // the synergy list reads no other table
    initTowerShowcases();           // 26
    initTowerShowcaseCopies();
    initTowerDefs();                // 27
    initEnemyDefs();
    initLevelWaveCache();           // 29 (28, the versus arena, belongs to the versus ledger)
    initLevelThemes();              // 30
    initTowerXPPerks();             // 31

    mergeBossesIntoEnemyTable();    // init.0
    initChallenges();               // init.1
    initCorruptionEffects();        // init.2
    initEvolutionPaths();           // init.3
    initEnemyPrimaryFactions();     // init.4
    initHeroSkillTrees();           // init.5
    initHeroTowers();               // init.6
    initLevels9To15();              // init.7
    initMasteryChallenges();        // init.8
    initTrainingLessons();          // init.9
    initFrequencyBands();           // init.10
}

}  // namespace

void Init() {
    static std::once_flag once;
    std::call_once(once, initAll);
}

}  // namespace hw::data
