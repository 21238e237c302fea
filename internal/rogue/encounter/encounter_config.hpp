#pragma once

// What the roguelike scene hands the gameplay scene for one fight: the only
// channel from the run to an encounter. Fields marked shared point into the
// run's own storage (the run outlives the fight); the rest are copies.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "internal/data/enemies.hpp"
#include "internal/data/ids.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/waves.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/heat.hpp"
#include "internal/rogue/relic_mods.hpp"
#include "internal/rogue/run_state.hpp"
#include "internal/rogue/types.hpp"

namespace hw::rogue {

// The roguelike scene's screen at the hand-off (its pre-combat briefing),
// kept in the encounter's own saves so a resume can rewind to it.
struct RogueScreenHalf {
    int64_t SceneState = 0;
    int64_t PreviousNodeID = -1, PreCombatNodeID = -1;
    bool PreCombatContractAccepted = false;
    int64_t PreCombatHealApplied = 0;
};

struct RogueEncounterConfig {
    data::LevelDef LevelDef;       // the battlefield, EMP hazards added for "emp_lattice"
    std::vector<data::WaveDef> Waves;
    const std::vector<data::TowerID>* AllowedTowers = nullptr;                                  // shared
    const std::unordered_map<data::TowerID, std::vector<data::SkillID>>* TowerSkills = nullptr;  // shared
    const std::unordered_map<data::TowerID, std::string>* TowerModes = nullptr;                 // shared
    std::vector<RogueARIAAbility> ARIAAbilities;
    int64_t StartLives = 0;
    int64_t StartCurrency = 0;
    double CurrencyMult = 0;
    double Difficulty = 0;
    double WaveDifficultyPerWave = 0;
    int64_t ExtraRepriseUses = 0;
    std::optional<rogue::RelicMods> RelicMods;
    std::optional<rogue::EventMods> EventMods;
    std::optional<data::EnemyDef> BossEnemy;
    rogue::RunState* RunState = nullptr;  // the encounter writes its result and carried values back
    std::optional<RogueScreenHalf> ScreenHalf;  // none outside a run handed over by the scene
    double AutoSaveTimer = 0;  // the encounter's own count toward its next run autosave
    int64_t HeroXP = 0;
    double UpgradeRangeMult = 0;
    double UpgradeFireRateMult = 0;
    double UpgradeArmorPierce = 0;
    double UpgradeGroundFireMult = 0;
    double UpgradeCooldownMult = 0;
    int64_t FortifiedCharges = 0;
    int64_t CombatPayBonus = 0;
    double BonusCritChance = 0;
    int64_t WaveIntelRange = 0;
    bool SecondWindAvailable = false;
    int64_t SecondWindLives = 3;
    int64_t EmergencyShieldCharges = 0;
    const std::vector<AppliedMutation>* Mutations = nullptr;  // shared
    std::optional<rogue::AscensionMods> AscensionMods;
    rogue::HeatMods HeatMods;
    std::vector<AnomalyInstance> Anomalies;
    std::optional<ContractInstance> Contract;
};

}  // namespace hw::rogue
