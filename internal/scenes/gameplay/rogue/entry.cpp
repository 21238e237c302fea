/*
 * Carries a roguelike run's configuration into a fight and the fight's outcome back into the run.
 * takeRogueEncounter decides which configuration is in force and puts it in modes.rogue, where the
 * level, economy, star, ARIA, Reprise and wave functions read it, so it has to run before them.
 * Outside a configured roguelike fight those functions change nothing or give a neutral answer.
 * While the fight runs, rogueAutosaveTick stores the run as in progress; prepareRogueEndResult
 * then writes the result and stores it as finished. Neither of the two acts on a watched replay.
 */
#include "internal/scenes/gameplay/rogue/entry.hpp"

#include "internal/scenes/gameplay/rogue/fight.hpp"
#include "internal/scenes/gameplay/rogue/run_hooks.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "internal/rogue/encounter/encounter_config.hpp"
#include "internal/scenes/gameplay/parts/end_state.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/shell_state.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/parts/reprise_state.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"

namespace hw::gameplay {

std::vector<WaveDef> cloneEncounterWaves(const std::vector<WaveDef>& src);

void takeRogueEncounter(shellStepRoom s) {
    World& world = s.world();
    sceneModeStates& modes = s.modes();
    // The pending configuration is taken over once; a restart of the same
    // fight keeps the one in force, and any other mode has none.
    if (modes.pendingRogueEncounter) modes.rogueEncounterInForce = std::exchange(modes.pendingRogueEncounter, nullptr);
    // Comes after the hand-over above, so a configuration that was still pending when another mode
    // is entered is dropped as well, not kept for a later roguelike fight.
    if (world.gameMode != ModeRoguelike) modes.rogueEncounterInForce.reset();
    modes.rogue.encounterCfg = modes.rogueEncounterInForce;
    // A watched fight whose file carries its configuration plays that one,
    // never the live run's; the one in force stays for the run.
    if (world.gameMode == ModeRoguelike && s.replay().playing() && s.replay().rogueEncounter())
        modes.rogue.encounterCfg = s.replay().rogueEncounter();
    // Borrowed from encounterCfg, which must not be replaced while this function still uses c.
    const rogue::RogueEncounterConfig* c = modes.rogue.encounterCfg.get();
    modes.rogue.hasEncounterCfg = c != nullptr;
    modes.rogue.watched = s.replay().playing();
    // Cleared before the null check below, so a fight without a configuration inherits nothing
    // from the one before.
    modes.rogue.allowedTowers.clear();
    modes.rogue.runTowers.clear();
    modes.rogue.relics.clear();
    modes.rogue.heroXP = 0;
    modes.rogue.difficulty = modes.rogue.currencyMult = 0;
    modes.rogue.crescendoBuff = modes.rogue.cacophonyDmgBuff = modes.rogue.cacophonyTimer = 0;
    // Runs with or without a configuration, and before the run's towers, relics and factors are
    // copied in, so those are still empty or zero at this point.
    rogueSetUpFight(s.rogueFight());
    if (c == nullptr) return;
    // The timer lives in the configuration, which a restart reuses; left alone, the restarted
    // fight would make its first autosave early.
    modes.rogue.encounterCfg->AutoSaveTimer = 0;
    if (c->AllowedTowers != nullptr) modes.rogue.allowedTowers = *c->AllowedTowers;
    if (c->RunState != nullptr) {
        modes.rogue.runTowers = c->RunState->Towers;
        modes.rogue.relics = c->RunState->Relics;
        // Carried from fight to fight: prepareRogueEndResult writes the value back into the run.
        // The two cacophony figures have no such source and start at 0.
        modes.rogue.crescendoBuff = c->RunState->CrescendoBuff;
    }
    modes.rogue.heroXP = c->HeroXP;
    modes.rogue.difficulty = c->Difficulty;
    modes.rogue.currencyMult = c->CurrencyMult;
}

// The pointer leads into the held configuration, so it is good only as long as that configuration
// is kept. Null means there is no encounter level to use.
const LevelDef* rogueEncounterLevel(shellStepRoomView s) {
    const World& world = s.world();
    const sceneModeStates& modes = s.modes();
    if (world.gameMode != ModeRoguelike || !modes.rogue.encounterCfg) return nullptr;
    return &modes.rogue.encounterCfg->LevelDef;
}

// Assigns the starting figures before adding the bonuses, so a restart begins from the same
// amount: 4321 with a relic bonus of 50 and an event bonus of 25 gives 4396 each time.
void applyRogueEncounterEconomy(shellStepRoom s) {
    World& world = s.world();
    sceneModeStates& modes = s.modes();
    if (world.gameMode != ModeRoguelike || !modes.rogue.encounterCfg) return;
    const rogue::RogueEncounterConfig& c = *modes.rogue.encounterCfg;
    // The run's factors on kills and clears are in the star figures already.
    world.currency = c.StartCurrency;
    if (c.RelicMods) world.currency += c.RelicMods->BonusCurrency;
    if (c.EventMods) world.currency += c.EventMods->BonusCurrency;
    world.lives = c.StartLives;
}

data::TowerStarMods rogueEncounterStarMods(const rogueEncounterRoomView& room) {
    data::TowerStarMods m;
    const auto& cfg = room.modes().rogue.encounterCfg;
    if (room.world().gameMode != ModeRoguelike || !cfg) return m;
    const rogue::RogueEncounterConfig& c = *cfg;
    if (const auto& r = c.RelicMods) {
        m.DamageMult *= r->DamageMult;
        m.RangeMult *= r->RangeMult;
        m.FireRateMult *= r->FireRateMult;
        m.CurrencyMult *= r->CurrencyMult;
        m.CostMult *= r->CostMult;
    }
    // A run or upgrade factor of 0 or less counts as unset; multiplied in, it would wipe out the
    // whole figure. The relic and event factors are taken as they are.
    if (c.CurrencyMult > 0) m.CurrencyMult *= c.CurrencyMult;
    m.CurrencyMult *= rogueAnomalyCurrencyMult(room);
    // Events touch damage, range and fire rate here; their currency bonus is a flat sum that
    // applyRogueEncounterEconomy adds.
    if (const auto& e = c.EventMods) {
        m.DamageMult *= e->DamageMult;
        m.RangeMult *= e->RangeMult;
        m.FireRateMult *= e->FireRateMult;
    }
    if (c.UpgradeRangeMult > 0) m.RangeMult *= c.UpgradeRangeMult;
    m.RangeMult *= rogueContractTowerRangeMult(room);
    if (c.UpgradeFireRateMult > 0) m.FireRateMult *= c.UpgradeFireRateMult;
    return m;
}

void rogueFillARIASlots(rogueEncounterRoom room) {
    const auto& cfg = room.modes().rogue.encounterCfg;
    if (room.world().gameMode != ModeRoguelike || !cfg) return;
    const rogue::RogueEncounterConfig& c = *cfg;
    // One factor serves every slot. With 1.5 from the anomaly, 2 from the contract, 0.8 from
    // relics, 0.5 from events and 0.9 from upgrades it is 1.08, so a 20 s cooldown becomes 21.6 s.
    double factor = rogueAnomalyCooldownMult(room) * rogueContractARIACooldownMult(room);
    if (c.RelicMods && c.RelicMods->CooldownMult > 0) factor *= c.RelicMods->CooldownMult;
    if (c.EventMods && c.EventMods->CooldownMult > 0) factor *= c.EventMods->CooldownMult;
    if (c.UpgradeCooldownMult > 0) factor *= c.UpgradeCooldownMult;
    const size_t slots = room.aria().abilities.size();
    size_t n = 0;
    for (const rogue::RogueARIAAbility& a : c.ARIAAbilities) {
        // n counts filled slots, not entries read, so a skipped Reprise leaves no gap. Abilities
        // beyond the last slot are dropped.
        if (n == slots) break;
        if (a.Type == int64_t(data::ARIAAbilityType::Reprise)) continue;
        data::StarUpgradeDef d;
        d.Name = a.Name;
        d.Description = a.Description;
        d.AbilityType = data::ARIAAbilityType(a.Type);
        d.Damage = a.Damage, d.Radius = a.Radius, d.Duration = a.Duration;
        d.SlowAmount = a.SlowAmount, d.SlowDur = a.SlowDur, d.BurnDPS = a.BurnDPS, d.BurnDur = a.BurnDur;
        d.BuffDamage = a.BuffDamage, d.BuffRate = a.BuffRate, d.BuffRange = a.BuffRange;
        d.StunDur = a.StunDur, d.BonusDmgPct = a.BonusDmgPct;
        d.MutationID = a.MutationID;
        // Only the copy is scaled. The configuration keeps the plain cooldown, so filling the
        // slots again after a restart does not apply the factor twice.
        d.Cooldown = a.Cooldown * factor;
        room.companion().fillSlot(n, std::move(d));
        ++n;
    }
}

// Adjusts st in place and adds to its uses, so st should be freshly made: a second call on the
// same state would add the extra uses again.
void rogueConfigureReprise(rogueEncounterRoom room, RepriseState& st) {
    const auto& cfg = room.modes().rogue.encounterCfg;
    if (room.world().gameMode != ModeRoguelike || !cfg) return;
    const rogue::RogueEncounterConfig& c = *cfg;
    for (const rogue::RogueARIAAbility& a : c.ARIAAbilities) {
        if (a.Type != int64_t(data::ARIAAbilityType::Reprise)) continue;
        st.MutationID = a.MutationID;
        st.MutationName = a.Name;
        st.MutationDesc = a.Description;
        // An entry without a cooldown or duration leaves the value st came with.
        if (a.Cooldown > 0) st.MaxCooldown = a.Cooldown;
        if (a.Duration > 0) st.RewindDuration = a.Duration;
        // The first Reprise entry counts; later ones are ignored.
        break;
    }
    // A 60 s cooldown with a bonus of 45 would come to 15 and is held at 30. This applies to st's
    // own cooldown too when the run has no Reprise entry.
    if (c.RunState != nullptr && c.RunState->MotifCooldownBonus > 0)
        st.MaxCooldown = std::max(30.0, st.MaxCooldown - c.RunState->MotifCooldownBonus);
    st.UsesRemaining += c.ExtraRepriseUses;
    if (c.RelicMods) st.UsesRemaining += c.RelicMods->ExtraReprise;
    if (c.EventMods) st.UsesRemaining += c.EventMods->ExtraReprise;
}

// False leaves the director's waves untouched.
bool loadRogueEncounterWaves(shellStepRoom s) {
    World& world = s.world();
    sceneModeStates& modes = s.modes();
    sceneWaveDirector& director = s.waves();
    if (world.gameMode != ModeRoguelike || !modes.rogue.encounterCfg) return false;
    const rogue::RogueEncounterConfig& c = *modes.rogue.encounterCfg;
    // The boss is appended to the director's own list, not the configuration's; otherwise each
    // restart would add one more boss to the last wave.
    director.waves = cloneEncounterWaves(c.Waves);
    if (c.BossEnemy && !director.waves.empty()) {
        // The spawn refers to the boss by the ID of the definition that registration returns; if
        // it returns null, the fight goes on without the boss.
        const data::EnemyDef* held = s.registerEncounterEnemyDef(std::make_shared<const data::EnemyDef>(*c.BossEnemy));
        if (held != nullptr) director.waves.back().Spawns.push_back({held->ID, 1, 0, 8});
    }
    return true;
}

int64_t rogueEncounterBaseCredits(const World& w, const sceneModeStates& m, const sceneEndOfLevelState& end) {
    const auto& cfg = m.rogue.encounterCfg;
    if (w.gameMode != ModeRoguelike || !cfg) return 0;
    // Once the end screen has settled its figures the frozen score counts, since the world's score
    // can still move under it.
    const int64_t sc = end.endScreen.statsFinalized ? end.endScreen.finalScore : w.score;
    // A difficulty out of range counts as none rather than wrapping.
    const double d = cfg->Difficulty > 0 && cfg->Difficulty < 1e15 ? std::floor(4 * cfg->Difficulty) : 0;
    // The bound above keeps the product within int64_t. Both parts are cut to whole numbers:
    // difficulty 1.75 and score 260 give 7 + 5 = 12.
    return std::max<int64_t>(0, int64_t(d) + sc / 50);
}

// Assigns its figures and adds none up, so it can run on every update of the end screen. The
// result must be in the run before ToSaveData is called, or the stored record would lack it.
void prepareRogueEndResult(rogueEncounterRoom room) {
    World& w = room.world();
    sceneModeStates& m = room.modes();
    const auto& cfg = m.rogue.encounterCfg;
    // A watched fight was settled when it was played.
    if (w.gameMode != ModeRoguelike || !cfg || cfg->RunState == nullptr || m.rogue.watched) return;
    rogue::RunState& run = *cfg->RunState;
    const sceneEndOfLevelState& end = room.endOfLevel();
    rogue::EncounterResult r;
    r.Victory = endScreenVictory(room.shell(), room.endOfLevel());
    r.LivesRemaining = w.lives;
    r.CurrencyEarned = rogueEncounterBaseCredits(w, m, end);
    r.ScoreEarned = end.endScreen.statsFinalized ? end.endScreen.finalScore : w.score;
    r.EnemiesKilled = end.endScreen.statsFinalized ? end.endScreen.finalEnemiesKilled : w.enemiesKilled;
    r.HeroXPEarned = w.heroTower != nullptr ? w.heroTower->HeroXPEarned : 0;
    run.LastResult = r;
    // The charges the leaks left; the next fight of the act starts from them.
    run.EmergencyShieldCharges = m.rogue.emergencyShieldCharges;
    run.CrescendoBuff = m.rogue.crescendoBuff;
    const RepriseState* rs = room.reprise();
    if (rs != nullptr && rs->MutationID == "motif") {
        // The bonus is measured from the entry's full cooldown, so it already includes what
        // earlier fights gained: an entry of 60 s now at 50 s stores 10. A difference of 0 or less
        // leaves the run's bonus as it was.
        const double maxCD = rs->MaxCooldown;
        for (const rogue::RogueARIAAbility& a : cfg->ARIAAbilities) {
            if (a.Type != 4 || a.Cooldown <= 0) continue;
            if (a.Cooldown - maxCD > 0) run.MotifCooldownBonus = a.Cooldown - maxCD;
            break;
        }
    }
    // A save manager that is missing or does not keep rogue runs skips the storing; the run in
    // memory has been updated all the same.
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
    if (room.world().gameMode != ModeRoguelike || !cfg || room.modes().rogue.watched) return;
    cfg->AutoSaveTimer += dt;
    if (cfg->AutoSaveTimer < 30) return;
    // Reset before the checks below, so a tick that finds nowhere to store waits another full
    // interval and does not try again on every update.
    cfg->AutoSaveTimer = 0;
    auto* runs = dynamic_cast<rogueRunStore*>(room.host().saveManager);
    if (runs == nullptr || cfg->RunState == nullptr) return;
    save::RogueSaveData rec = cfg->RunState->ToSaveData();
    rec.EncounterInProgress = true;
    // Without the briefing a resume could only guess which node to rewind.
    if (const auto& h = cfg->ScreenHalf) {
        // These go into the record only; the run itself is not changed.
        rec.SceneState = h->SceneState;
        rec.PreviousNodeID = h->PreviousNodeID;
        rec.PreCombatNodeID = h->PreCombatNodeID;
        rec.PreCombatContractAccepted = h->PreCombatContractAccepted;
        rec.PreCombatHealApplied = h->PreCombatHealApplied;
    }
    runs->SaveActiveRogueRun(rec);
}

}  // namespace hw::gameplay
