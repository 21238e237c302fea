#include "internal/scenes/gameplay/rogue/entry.hpp"

#include "internal/scenes/gameplay/rogue/fight.hpp"

#include <algorithm>
#include <cmath>

#include "internal/rogue/encounter/encounter_config.hpp"
#include "internal/scenes/gameplay/endscreen/room.hpp"
#include "internal/scenes/gameplay/room_parts.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/reprise/state.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"

namespace hw::gameplay {

std::vector<WaveDef> cloneEncounterWaves(const std::vector<WaveDef>& src);

void Scene::SetRogueEncounter(const rogue::RogueEncounterConfig& cfg) {
    pendingRogueEncounter = std::make_shared<rogue::RogueEncounterConfig>(cfg);
}

void Scene::takeRogueEncounter() {
    // The pending configuration is taken over once; a restart of the same
    // fight keeps the one in force, and any other mode has none.
    if (pendingRogueEncounter) rogueEncounterInForce = std::exchange(pendingRogueEncounter, nullptr);
    if (gameMode != ModeRoguelike) rogueEncounterInForce.reset();
    rogue.encounterCfg = rogueEncounterInForce;
    const rogue::RogueEncounterConfig* c = rogue.encounterCfg.get();
    rogue.hasEncounterCfg = c != nullptr;
    rogue.allowedTowers.clear();
    rogue.runTowers.clear();
    rogue.relics.clear();
    rogue.heroXP = 0;
    rogue.difficulty = rogue.currencyMult = 0;
    rogue.crescendoBuff = rogue.cacophonyDmgBuff = rogue.cacophonyTimer = 0;
    rogueSetUpFight(*this);
    if (c == nullptr) return;
    rogue.encounterCfg->AutoSaveTimer = 0;
    if (c->AllowedTowers != nullptr) rogue.allowedTowers = *c->AllowedTowers;
    if (c->RunState != nullptr) {
        rogue.runTowers = c->RunState->Towers;
        rogue.relics = c->RunState->Relics;
        rogue.crescendoBuff = c->RunState->CrescendoBuff;
    }
    rogue.heroXP = c->HeroXP;
    rogue.difficulty = c->Difficulty;
    rogue.currencyMult = c->CurrencyMult;
}

const LevelDef* Scene::rogueEncounterLevel() const {
    if (gameMode != ModeRoguelike || !rogue.encounterCfg) return nullptr;
    return &rogue.encounterCfg->LevelDef;
}

void Scene::applyRogueEncounterEconomy() {
    if (gameMode != ModeRoguelike || !rogue.encounterCfg) return;
    currency = rogue.encounterCfg->StartCurrency;
    lives = rogue.encounterCfg->StartLives;
    // Kills and clears pay with the run's factor, then the salvage tariff's.
    if (rogue.encounterCfg->CurrencyMult > 0) waveClearCurrencyMult *= rogue.encounterCfg->CurrencyMult;
    waveClearCurrencyMult *= rogueAnomalyCurrencyMult(rogueEncounterRoomView(*this));
}

bool Scene::loadRogueEncounterWaves() {
    if (gameMode != ModeRoguelike || !rogue.encounterCfg) return false;
    const rogue::RogueEncounterConfig& c = *rogue.encounterCfg;
    waves = cloneEncounterWaves(c.Waves);
    if (c.BossEnemy && !waves.empty()) {
        const data::EnemyDef* held = registerEncounterEnemyDef(std::make_shared<const data::EnemyDef>(*c.BossEnemy));
        if (held != nullptr) waves.back().Spawns.push_back({held->ID, 1, 0, 8});
    }
    return true;
}

int64_t rogueEncounterBaseCredits(const World& w, const sceneModeStates& m, const sceneEndOfLevelState& end) {
    const auto& cfg = m.rogue.encounterCfg;
    if (w.gameMode != ModeRoguelike || !cfg) return 0;
    const int64_t sc = end.endScreen.statsFinalized ? end.endScreen.finalScore : w.score;
    // A difficulty out of range counts as none rather than wrapping.
    const double d = cfg->Difficulty > 0 && cfg->Difficulty < 1e15 ? std::floor(4 * cfg->Difficulty) : 0;
    return std::max<int64_t>(0, int64_t(d) + sc / 50);
}

void prepareRogueEndResult(rogueEncounterRoom room) {
    World& w = room.world();
    sceneModeStates& m = room.modes();
    const auto& cfg = m.rogue.encounterCfg;
    if (w.gameMode != ModeRoguelike || !cfg || cfg->RunState == nullptr) return;
    rogue::RunState& run = *cfg->RunState;
    const sceneEndOfLevelState& end = room.endOfLevel();
    rogue::EncounterResult r;
    r.Victory = endScreenVictory(endOfLevelRoomView(static_cast<const rogueEncounterRoomView&>(room)));
    r.LivesRemaining = w.lives;
    r.CurrencyEarned = rogueEncounterBaseCredits(w, m, end);
    r.ScoreEarned = end.endScreen.statsFinalized ? end.endScreen.finalScore : w.score;
    r.EnemiesKilled = w.enemiesKilled;
    r.HeroXPEarned = w.heroTower != nullptr ? w.heroTower->HeroXPEarned : 0;
    run.LastResult = r;
    // The charges the leaks left; the next fight of the act starts from them.
    run.EmergencyShieldCharges = m.rogue.emergencyShieldCharges;
    run.CrescendoBuff = m.rogue.crescendoBuff;
    const RepriseState* rs = room.repriseView().repriseState;
    if (rs != nullptr && rs->MutationID == "motif") {
        const double maxCD = rs->MaxCooldown;
        for (const rogue::RogueARIAAbility& a : cfg->ARIAAbilities) {
            if (a.Type != 4 || a.Cooldown <= 0) continue;
            if (a.Cooldown - maxCD > 0) run.MotifCooldownBonus = a.Cooldown - maxCD;
            break;
        }
    }
    if (auto* runs = dynamic_cast<rogueRunStore*>(room.host().saveManager)) {
        save::RogueSaveData rec = run.ToSaveData();
        rec.EncounterInProgress = false;
        runs->SaveActiveRogueRun(rec);
    }
}

}  // namespace hw::gameplay

namespace hw::gameplay {

void rogueAutosaveTick(rogueEncounterRoom room, double dt) {
    const auto& cfg = room.modes().rogue.encounterCfg;
    if (room.world().gameMode != ModeRoguelike || !cfg) return;
    cfg->AutoSaveTimer += dt;
    if (cfg->AutoSaveTimer < 30) return;
    cfg->AutoSaveTimer = 0;
    auto* runs = dynamic_cast<rogueRunStore*>(room.host().saveManager);
    if (runs == nullptr || cfg->RunState == nullptr) return;
    save::RogueSaveData rec = cfg->RunState->ToSaveData();
    rec.EncounterInProgress = true;
    // Without the briefing a resume could only guess which node to rewind.
    if (const auto& h = cfg->ScreenHalf) {
        rec.SceneState = h->SceneState;
        rec.PreviousNodeID = h->PreviousNodeID;
        rec.PreCombatNodeID = h->PreCombatNodeID;
        rec.PreCombatContractAccepted = h->PreCombatContractAccepted;
        rec.PreCombatHealApplied = h->PreCombatHealApplied;
    }
    runs->SaveActiveRogueRun(rec);
}

}  // namespace hw::gameplay
