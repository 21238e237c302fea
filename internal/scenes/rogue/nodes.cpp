// A node's road through the scene: entry by kind, the commit, the fight's
// encounter and its hand-off, and the result applied on the way back.

#include <algorithm>
#include <cmath>

#include "internal/rogue/anomalies.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/rogue/cards.hpp"
#include "internal/rogue/dialogue.hpp"
#include "internal/rogue/directives.hpp"
#include "internal/rogue/encounter/encounter_config.hpp"
#include "internal/rogue/events/events.hpp"
#include "internal/rogue/heat.hpp"
#include "internal/rogue/meta.hpp"
#include "internal/rogue/relics.hpp"
#include "internal/scenes/rogue/scene.hpp"
#include "internal/ui/text.hpp"

namespace hw::roguescene {

namespace {

// Carries the player from a chosen map node through its screen and back, with runState as the
// record the steps share. enterNode commits shops, rests, events and upgrades at once, while a
// fight only opens the pre-combat screen. From there engagePreCombat settles the contract, and
// startCombat commits the node, builds the encounter config and hands it to the gameplay scene.
// The outcome comes back in runState->LastResult, which applyEncounterResult folds into the run.
// encounterEngaged spans that stretch, set when the fight starts and cleared once its result is
// applied.
constexpr double layoutW = 1920, layoutH = 1080;

// The effective path role of a node as the encounter log records it.
std::string logPathRole(const rogue::Node& n) {
    switch (n.Type) {
        // Elites and bosses log as "elite" whatever their own PathRole says.
        case rogue::NodeType::ELITE:
        case rogue::NodeType::BOSS: return "elite";
        case rogue::NodeType::COMBAT:
            if (n.PathRole == "air" || n.PathRole == "elite" || n.PathRole == "flood" || n.PathRole == "zizidu")
                return n.PathRole;
            // An empty or unlisted role on a combat node is logged as "standard"; node types
            // outside combat get an empty string.
            return "standard";
        default: return {};
    }
}

int64_t healPerNode(const rogue::RunState& run) {
    if (run.Relics.empty()) return 0;
    return rogue::ComputeRelicMods(run.Relics).HealPerNode;
}

}  // namespace

// Without a save manager each upgrade counts as level 0, so the formulas built on this fall back
// to their base values. A stored level passes through the clamp before use.
int64_t Scene::upgradeLevel(const char* key) const {
    if (saveManager == nullptr) return 0;
    return rogue::ClampedUpgradeLevel(key, saveManager->GetRogueUpgradeLevel(key));
}

// Recomputes both bonuses from scratch instead of adding to them, so repeated calls cannot stack.
// Combat pay is 3 credits per level: level 2 pays 6 for a won fight.
void Scene::syncDerivedRunBonuses() {
    if (!runState) return;
    archetypeShopFreeRerollBonus = 0;
    combatPayBonus = 3 * upgradeLevel("combat_pay");
    if (runState->Archetype == rogue::ArchetypeID::CACOPHONY) archetypeShopFreeRerollBonus = 1;
}

// Resets the resources that last one act to the amounts the upgrades grant. Call it after the act
// number moves on, as recoverStuckBossState does.
void Scene::refreshActScopedResources() {
    if (!runState) return;
    runState->ResetActResources(upgradeLevel("event_reroll"), upgradeLevel("emergency_shield"));
}

void Scene::showDialogue(rogue::DialogueTrigger t) {
    if (!runState || !runState->RNG) return;
    // The pick is handed the run's own generator, so showing a line can shift the random draws
    // that follow it.
    std::string_view line = rogue::PickDialogue(t, runState->Archetype, runState->Act, *runState->RNG);
    if (line.empty()) return;
    dialogueText = "ARIA: " + std::string(line);
    dialogueTimer = 0;
    // The time on screen grows with the text's byte length, "ARIA: " included. 78 bytes give 78 /
    // 13 + 1.4 = 7.4; short lines are held at 5.5 and long ones stop at 11.
    dialogueDuration = std::clamp(double(dialogueText.size()) / 13 + 0.5 + 0.9, 5.5, 11.0);
}

// A story event takes precedence over the map. In that case the method returns before the save
// below.
void Scene::enterMapView() {
    if (tryStartStoryEvent()) {
        startTransition(StateEvent);
        return;
    }
    startTransition(StateMap);
    persistRun();
}

void Scene::persistRun() {
    // A finished run leaves no active run behind.
    if (!runState || saveManager == nullptr || state == StateRunComplete) return;
    // A run that belongs to another profile slot must not overwrite the active slot's save, and a
    // staged run stays out of the save while its flag is set.
    if (runProfileSlot != activeProfileSlot() || stagedRunUnsaved) return;
    save::RogueSaveData rec = runState->ToSaveData();
    saveSceneState(rec);
    saveManager->SaveActiveRogueRun(rec);
}

// Makes the node the run's current one, marks it visited and pays the relics' heal per node,
// capped at MaxLives. Each call heals again, so a node should be committed once per visit.
void Scene::commitNode(int64_t id) {
    if (!runState || !runState->Map) return;
    rogue::Node* n = runState->Map->Find(id);
    if (n == nullptr) return;
    runState->CurrentNodeID = id;
    n->Visited = true;
    if (int64_t heal = healPerNode(*runState); heal > 0)
        runState->Lives = std::min(runState->Lives + heal, runState->MaxLives);
}

void Scene::enterNode(int64_t id) {
    if (!runState || !runState->Map) return;
    const rogue::Node* n = runState->Map->Find(id);
    if (n == nullptr) return;
    // Clears the map selection only after the node was found; an unknown id leaves the screen as
    // it was.
    mapSelectedNode = -1;
    switch (n->Type) {
        case rogue::NodeType::COMBAT:
        case rogue::NodeType::ELITE:
        case rogue::NodeType::BOSS: {
            // The fight is not committed yet: CurrentNodeID still names the node the player stands
            // on. Both ids are kept for startCombat, which commits the new one and passes the pair
            // on with the encounter.
            preCombatPrevNodeID = runState->CurrentNodeID;
            preCombatNodeID = id;
            preCombatContractAccepted = false;
            preCombatFirstInset = 0;
            startTransition(StatePreCombat);
            using enum rogue::DialogueTrigger;
            // Act 3 is the last act, so its boss gets the final line; recoverStuckBossState
            // likewise ends the run once the act passes 3.
            if (n->Type == rogue::NodeType::BOSS) showDialogue(n->Act == 3 ? TriggerFinalBoss : TriggerBossAhead);
            else showDialogue(TriggerCombat);
            break;
        }
        case rogue::NodeType::SHOP:
            // The commit comes before the currency and life readings in these cases, so the relic
            // heal is already in the run when the screen is set up.
            commitNode(id);
            generateShopItems();
            shopHover = shopSelected = -1;
            state = StateShop;
            cardAnimTimer = 0;
            showDialogue(runState->Currency < 300 ? rogue::DialogueTrigger::TriggerShopLean
                                                  : rogue::DialogueTrigger::TriggerShopRich);
            break;
        case rogue::NodeType::REST:
            commitNode(id);
            // 3 lives plus 2 per upgrade level, so level 2 restores 7. restOldLives is read after
            // the commit and therefore includes the relic heal.
            restHealAmount = 3 + 2 * upgradeLevel("rest_heal");
            restOldLives = runState->Lives;
            restTimer = 0;
            restComplete = false;
            startTransition(StateRest);
            break;
        case rogue::NodeType::EVENT: {
            commitNode(id);
            const rogue::events::EventDef* e = selectProgressionEvent();
            if (e == nullptr) {
                // Nothing left to offer: the node is spent and the map stays.
                state = StateMap;
                return;
            }
            showEvent(e);
            state = StateEvent;
            break;
        }
        case rogue::NodeType::UPGRADE: {
            commitNode(id);
            // The reroll allowance is set anew for each upgrade node, so rerolls left from an
            // earlier draft do not carry over.
            runState->DraftRerollsLeft = upgradeLevel("draft_reroll");
            draftChoices = generateUpgradeDraft();
            if (!draftChoices.empty()) {
                state = StateDraft;
                draftHover = draftSelected = -1;
            } else {
                // With no upgrade left to draft, the node offers three fixed rewards through the
                // post-combat reward screen. upgradeFallbackReward marks that they did not come
                // from a fight.
                rewardChoices = {
                    {0, 40, "", "", "", "", "+40 Credits", "Surplus data converted to credits"},
                    {1, 2, "", "", "", "", "+2 Lives", "System integrity boost"},
                    {0, 25, "", "", "", "", "+25 Credits", "Bonus salvage"},
                };
                rewardHover = rewardSelected = -1;
                upgradeFallbackReward = true;
                state = StatePostCombatReward;
            }
            cardAnimTimer = 0;
            break;
        }
        default: return;
    }
    // Reached by the cases that break, so the commit and the new screen's state are saved
    // together. For a fight this saves the run before its node is committed.
    persistRun();
}

void Scene::engagePreCombat() {
    // The scene change is queued: presses until it happens must not start
    // the fight again (each start draws a new level from the run's generator).
    if (!runState || !runState->Map || encounterEngaged) return;
    const rogue::Node* n = runState->Map->Find(preCombatNodeID);
    if (n == nullptr) {
        // The chosen node is not on the map, so fall back to the map view without touching the
        // contract or the run.
        state = StateMap;
        return;
    }
    // Dropped first so that a contract from an earlier fight cannot leak into this one. It must be
    // settled before startCombat, which saves the run and copies the contract into the config.
    // Only the node's first contract can be accepted.
    runState->ActiveContract.reset();
    if (preCombatContractAccepted && !n->Contracts.empty()) runState->ActiveContract = n->Contracts.front();
    rogue::Node copy = *n;  // the commit may move nothing, but keep the node stable
    playSound(11);  // ui_confirm
    startCombat(copy);
}

// Commits the pre-combat node, then assembles the encounter from the node, the run and the saved
// upgrades. Each block adds one layer of modifiers, and the finished config goes to the gameplay
// scene just before the scene change.
void Scene::startCombat(const rogue::Node& node) {
    if (!runState || !runState->RNG) return;
    rogue::RunState& run = *runState;
    const int64_t act = node.Act;
    const int64_t livesBefore = run.Lives;
    commitNode(preCombatNodeID);
    // The heal really received, after the cap: at 19 of 20 lives a heal of 3 records 1. Reading
    // the lives before the commit is what makes this difference visible.
    preCombatHealApplied = std::max<int64_t>(0, run.Lives - livesBefore);
    encounterEngaged = true;
    // Saved before the level and waves are generated, so the record is taken ahead of the draws
    // below.
    persistRun();

    // A reference, not a copy: level, hazards, waves and boss share the run's one generator.
    // Reordering these calls would hand each a different stretch of the random stream and change
    // the fight a given state leads to.
    data::RandomSource& rng = *run.RNG;
    rogue::RogueEncounterConfig cfg;
    cfg.LevelDef = encounters->GenerateLevel(rng, act, node.Type, run, node.Progress, node.PathRole);
    for (const rogue::AnomalyInstance& a : node.Anomalies)
        if (a.ID == "emp_lattice") {
            rogue::ApplyEMPLatticeHazards(&cfg.LevelDef, a.ID, &rng, a.Intensity);
            // One application is enough; a second anomaly with the same id would be ignored.
            break;
        }
    cfg.Waves = encounters->GenerateWaves(rng, act, node.Type, node.PathRole, node.Progress, run.AscensionLevel);
    if (node.Type == rogue::NodeType::ELITE && node.EliteDirective)
        encounters->ShapeEliteWaves(cfg.Waves, act, *node.EliteDirective);
    cfg.HeatMods = rogue::GetHeatMods(run.Heat);
    if (node.Type == rogue::NodeType::BOSS) cfg.BossEnemy = encounters->Boss(rng, run.Archetype, act, run.Seed);

    const rogue::Archetype& arch = rogue::GetArchetype(run.Archetype);
    cfg.ARIAAbilities.assign(arch.Abilities.begin(), arch.Abilities.end());
    // The crossover adds one ability from another archetype after the archetype's own. The index
    // is checked for 0 to 3 before it is used, so a bad saved value never reaches the array, and
    // choosing the run's own archetype adds nothing.
    if (upgradeLevel("archetype_crossover") > 0 && saveManager != nullptr) {
        if (auto sel = saveManager->GetRogueCrossoverAbility()) {
            auto src = rogue::ArchetypeID(sel->SourceArchetype);
            const rogue::Archetype& other = rogue::GetArchetype(src);
            if (other.ID != arch.ID && sel->AbilityIndex >= 0 && sel->AbilityIndex <= 3 &&
                other.Abilities[size_t(sel->AbilityIndex)].Type != 4)
                cfg.ARIAAbilities.push_back(other.Abilities[size_t(sel->AbilityIndex)]);
        }
    }
    // Runs after the crossover so that it works on the complete ability list.
    for (const rogue::AnomalyInstance& a : node.Anomalies)
        if (a.ID == "manual_override") {
            rogue::ApplyManualOverride(cfg.ARIAAbilities, run.Seed, node.ID, a.ID, a.Intensity);
            break;
        }

    const int64_t startCredits = cfg.LevelDef.StartingCurrency + 25 * upgradeLevel("deep_pockets");
    std::optional<rogue::RelicMods> relics;
    if (!run.Relics.empty()) {
        relics = rogue::ComputeRelicMods(run.Relics);
        if (int64_t l = upgradeLevel("relic_affinity"); l > 0) {
            // Stretches each multiplier's distance from 1 by 10 % per level, in either direction.
            // At level 2, 1.20 becomes 1.24, 0.90 becomes 0.88, and a neutral 1 stays put.
            auto scale = [&](double& v) { v = (v - 1) * (1 + 0.1 * double(l)) + 1; };
            scale(relics->DamageMult), scale(relics->RangeMult), scale(relics->FireRateMult);
            scale(relics->CurrencyMult), scale(relics->CostMult), scale(relics->CooldownMult);
        }
    }
    // Cards join after the affinity scaling, so that upgrade strengthens relics only. Without
    // relics the card modifiers stand alone, and with neither the optional stays empty.
    if (!run.Cards.empty()) {
        rogue::RelicMods cards = rogue::ComputeCardMods(run.Cards);
        if (relics) rogue::MergeRelicMods(&*relics, &cards);
        else relics = cards;
    }
    if (!run.EventMods.IsNeutral()) cfg.EventMods = run.EventMods;
    if (run.AscensionLevel > 0) cfg.AscensionMods = rogue::GetAscensionMods(run.AscensionLevel);
    rogue::MasteryMods mastery;
    if (saveManager != nullptr) {
        // Mastery below level 1 keeps the default modifiers.
        int64_t m = rogue::MasteryLevelForXP(saveManager->GetRogueArchetypeMastery(int64_t(run.Archetype)));
        if (m >= 1) mastery = rogue::GetMasteryMods(run.Archetype, m);
    }
    // The credits are settled only once relics, cards, event and ascension modifiers are known,
    // because the calculation takes them all. A null pointer stands for an absent layer.
    cfg.StartCurrency = rogue::EnsureHeroAffordableStartCurrency(startCredits, run.Archetype,
                                                                 relics ? &*relics : nullptr,
                                                                 cfg.EventMods ? &*cfg.EventMods : nullptr,
                                                                 cfg.AscensionMods ? &*cfg.AscensionMods : nullptr);
    cfg.WaveDifficultyPerWave = encounters->WaveDifficultyPerWave(act, node.Type, node.PathRole, node.Progress) +
                                cfg.HeatMods.WaveDifficultyBonus;

    // These pointers reach into the run itself, so the run must stay alive and in place for as
    // long as the encounter uses them.
    cfg.AllowedTowers = &run.Towers;
    cfg.TowerSkills = &run.Skills;
    cfg.TowerModes = &run.TowerModes;
    // Read after the commit, so the node's relic heal already counts.
    cfg.StartLives = run.Lives;
    // Half pay is the base, and each level adds 0.08: level 2 gives 0.66.
    cfg.CurrencyMult = 0.5 + 0.08 * double(upgradeLevel("scavenger"));
    cfg.Difficulty = cfg.LevelDef.DifficultyMult;
    cfg.ExtraRepriseUses = upgradeLevel("extra_reprise");
    cfg.RunState = &run;
    // Records the pre-combat screen: the state, both node ids, the contract choice and the heal
    // applied.
    cfg.ScreenHalf = rogue::RogueScreenHalf{StatePreCombat, preCombatPrevNodeID, preCombatNodeID,
                                            preCombatContractAccepted, preCombatHealApplied};
    cfg.HeroXP = run.HeroXP;
    cfg.UpgradeRangeMult = mastery.RangeMult * (1 + 0.05 * double(upgradeLevel("precision_optics")));
    cfg.UpgradeFireRateMult = mastery.FireRateMult * (1 + 0.05 * double(upgradeLevel("overclock")));
    cfg.UpgradeArmorPierce = 0.05 * double(upgradeLevel("armor_piercing"));
    cfg.UpgradeGroundFireMult = 0.3 + 0.1 * double(upgradeLevel("ground_fire_training"));
    // Cooldown levels compound instead of adding up: two levels give 0.9 * 0.9 = 0.81. A mastery
    // multiplier of 0.95 would then bring it to 0.7695.
    cfg.UpgradeCooldownMult = std::pow(0.9, double(upgradeLevel("aria_tuning")));
    if (mastery.CooldownMult < 1 && cfg.UpgradeCooldownMult > 0) cfg.UpgradeCooldownMult *= mastery.CooldownMult;
    cfg.FortifiedCharges = upgradeLevel("fortified_core");
    cfg.CombatPayBonus = combatPayBonus;
    cfg.BonusCritChance = 0.03 * double(upgradeLevel("critical_systems"));
    cfg.WaveIntelRange = upgradeLevel("wave_intel");
    // Offered only while the run has not used it, since SecondWindUsed belongs to the run and not
    // to one fight.
    cfg.SecondWindAvailable = upgradeLevel("second_wind") >= 1 && !run.SecondWindUsed;
    cfg.SecondWindLives = 3;
    cfg.EmergencyShieldCharges = run.EmergencyShieldCharges;
    cfg.Mutations = &run.Mutations;
    cfg.Anomalies = node.Anomalies;
    cfg.Contract = run.ActiveContract;
    cfg.RelicMods = relics;
    // Mastery damage travels inside the relic modifiers, unlike its range, fire rate and cooldown,
    // which go into the upgrade fields. A run without relics or cards therefore needs a set
    // created to hold it.
    if (mastery.DamageMult != 1) {
        if (cfg.RelicMods) {
            cfg.RelicMods->DamageMult *= mastery.DamageMult;
        } else {
            rogue::RelicMods m{};
            m.DamageMult = mastery.DamageMult;
            cfg.RelicMods = m;
        }
    }
    if (gameplayScene != nullptr) {
        gameplayScene->SetMode(8);
        gameplayScene->SetLevel(1);
        gameplayScene->SetDifficulty(0);
        // The encounter must be in place before the scene change is requested below.
        gameplayScene->SetRogueEncounter(cfg);
    }
    if (game != nullptr) game->SetScene(game::SceneGameplay);
}

// Folds the last fight into the run: totals, rewards, heat, the results screen's counters and the
// encounter log. It does nothing without a pending result.
void Scene::applyEncounterResult() {
    if (!runState || !runState->LastResult) return;
    rogue::RunState& run = *runState;
    // The result and the contract are copied because both are cleared from the run here, while the
    // counters and the log still need them. Lives and heat are read before they change so that
    // differences can be taken later.
    const rogue::EncounterResult res = *run.LastResult;
    const int64_t livesBefore = run.Lives, heatBefore = run.Heat;
    const std::optional<rogue::ContractInstance> contract = run.ActiveContract;

    run.Lives = std::min(res.LivesRemaining, run.MaxLives);
    run.Currency += res.CurrencyEarned;
    run.Score += res.ScoreEarned;
    run.EnemiesKilled += res.EnemiesKilled;
    run.HeroXP += res.HeroXPEarned;
    int64_t payPaid = 0;
    // Assigns payPaid and adds it in one step; payPaid stays 0 after a defeat, which keeps the pay
    // out of the log as well.
    if (res.Victory && combatPayBonus > 0) run.Currency += payPaid = combatPayBonus;
    if (res.Victory && contract) run.Currency += contract->RewardCredits;
    run.ActiveContract.reset();

    // The fought node is the current one because startCombat committed it before the fight.
    const rogue::Node* node = run.Map ? run.Map->Find(run.CurrentNodeID) : nullptr;
    // Above 100 % the results' title stands higher than the two numbers'
    // places: they rise from just above it, still apart.
    const double k = std::max(1.0, double(ui::UIScalePercent()) / 100);
    // Measures how far the lower of the two numbers, at -95, would reach below the title's top
    // edge, plus a gap of 2. The result is divided by k because addFloating multiplies offsets by
    // the same scale. Both numbers get the same lift and so keep their spacing.
    const double lift =
        k > 1 ? std::max(0.0, (layoutH / 2 - 95 * k + ui::TextHeight(20) / 2 + 2 - resultsTitleTop()) / k) : 0;
    int64_t eliteCredits = 0;
    if (res.Victory && node != nullptr && node->Type == rogue::NodeType::ELITE && node->EliteDirective) {
        eliteCredits = rogue::EliteDirectiveRewardCredits(node->EliteDirective->ID, node->Act,
                                                          node->EliteDirective->Intensity);
        if (eliteCredits > 0) {
            run.Currency += eliteCredits;
            addFloating("ELITE +" + std::to_string(eliteCredits), {255, 190, 60, 255}, -130 - lift);
        } else {
            // A negative reward is neither paid nor logged.
            eliteCredits = 0;
        }
    }
    std::vector<std::string> reasons;
    int64_t gain = 0;
    if (res.Victory) {
        // The run already holds the new lives and credits at this point, so the lives from before
        // the fight are passed separately.
        rogue::HeatGain g = rogue::HeatGainBreakdown(&run, node, &res, livesBefore);
        gain = g.Gain;
        reasons = std::move(g.Reasons);
        if (gain > 0) {
            run.Heat = std::clamp<int64_t>(heatBefore + gain, 0, rogue::heatCap);
            run.HeatPeak = std::max(run.HeatPeak, run.Heat);
            // Shows the change after clamping, not the raw gain: a gain of 5 with 2 left below the
            // cap reads "HEAT +2", and at the cap nothing appears.
            if (run.Heat > heatBefore)
                addFloating("HEAT +" + std::to_string(run.Heat - heatBefore), {255, 50, 50, 255}, -95 - lift);
        }
    }
    counters.heatBefore = heatBefore;
    counters.heatAfter = run.Heat;
    counters.heatDelta = run.Heat - heatBefore;
    counters.heatReason.clear();
    for (size_t i = 0; i < reasons.size(); ++i) counters.heatReason += (i ? ", " : "") + reasons[i];
    if (reasons.empty()) counters.heatReason = "No Heat gained.";
    counters.livesAfter = run.Lives;
    counters.creditsAfter = run.Currency;
    counters.killsAfter = run.EnemiesKilled;
    counters.applied = true;
    counters.wasVictory = res.Victory;

    if (res.Victory) {
        ++run.NodesCompleted;
        if (node != nullptr && node->Type == rogue::NodeType::ELITE) ++run.ElitesDefeated;
        if (node != nullptr && node->Type == rogue::NodeType::BOSS) ++run.BossesDefeated;
    }
    // Only notable fights are logged, won or lost. A plain combat node with no anomaly, contract
    // or directive is skipped when heat was zero and stayed there.
    if (node != nullptr && saveManager != nullptr &&
        (!node->Anomalies.empty() || contract || node->EliteDirective || run.Heat > heatBefore || heatBefore > 0 ||
         node->Type == rogue::NodeType::ELITE || node->Type == rogue::NodeType::BOSS)) {
        save::SavedAnomalyEncounter e;
        if (!node->Anomalies.empty()) {
            // The single fields hold the first anomaly, while the list holds every id in the
            // node's order.
            e.AnomalyID = node->Anomalies.front().ID;
            e.Intensity = node->Anomalies.front().Intensity;
            e.AnomalyIDs.emplace();
            for (const auto& a : node->Anomalies) e.AnomalyIDs->push_back(a.ID);
        }
        e.Act = node->Act;
        e.NodeID = node->ID;
        e.NodeType = int64_t(node->Type);
        e.PathRole = logPathRole(*node);
        e.Archetype = int64_t(run.Archetype);
        e.Victory = res.Victory;
        // Ending with more lives than at the start counts as no loss rather than a negative one.
        e.LivesLost = std::max<int64_t>(0, livesBefore - res.LivesRemaining);
        e.EnemiesKilled = res.EnemiesKilled;
        e.ScoreEarned = res.ScoreEarned;
        e.CurrencyEarned = payPaid + res.CurrencyEarned + (contract ? contract->RewardCredits : 0) + eliteCredits;
        e.BuildPressure = rogue::HeatBuildPressure(&run);
        e.HeatBefore = heatBefore;
        e.HeatAfter = run.Heat;
        e.HeatDelta = run.Heat - heatBefore;
        e.HeatPeak = run.HeatPeak;
        if (contract) {
            e.ContractID = contract->ID;
            e.ContractAccepted = true;
            e.ContractRewardCredits = contract->RewardCredits;
        }
        if (node->EliteDirective) {
            e.EliteDirectiveID = node->EliteDirective->ID;
            e.EliteDirectiveReward = eliteCredits;
        }
        e.Timestamp = clockSeconds();
        saveManager->AppendRogueAnomalyEncounter(e);
    }
    // Clearing the result keeps a second call from paying again, and clearing the flag lets the
    // next fight be engaged.
    run.LastResult.reset();
    encounterEngaged = false;
}

// Moves the run on when it still stands on a visited boss node of its current act. Raising the act
// breaks that match, so a second call changes nothing. Event modifiers are dropped and act
// resources refilled; passing act 3 finalizes the run as won instead of saving it here.
void Scene::recoverStuckBossState() {
    if (!runState || !runState->Map || runState->CurrentNodeID < 0) return;
    const rogue::Node* n = runState->Map->Find(runState->CurrentNodeID);
    if (n == nullptr || n->Type != rogue::NodeType::BOSS || !n->Visited || n->Act != runState->Act) return;
    ++runState->Act;
    runState->EventMods = {};
    refreshActScopedResources();
    if (runState->Act > 3) finalizeRun(true);
    else persistRun();
}

// Queues a number centred across the layout, dy from its middle, with negative values higher up.
// At 150 % scale an offset of -95 becomes -142.5, which puts y at 397.5; below 100 % the offsets
// do not shrink.
void Scene::addFloating(std::string text, std::array<uint8_t, 4> col, double dy) {
    floatingNumber f;
    f.text = std::move(text);
    f.x = layoutW / 2;
    // The offsets part the numbers by their heights, which a larger UI scale grows.
    f.y = layoutH / 2 + dy * std::max(1.0, double(ui::UIScalePercent()) / 100);
    f.vy = -40;
    f.alpha = 1;
    f.col = col;
    floatingNumbers.push_back(std::move(f));
}

}  // namespace hw::roguescene
