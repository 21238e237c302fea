/*
 * Sets up a match from a challenge definition, then judges its objectives while the match runs.
 * initChallenge copies the definition's figures and waves into the shared world, director and mode
 * state, places the listed towers and clears the progress record last. From then on
 * NotifyChallengeEvent writes that record as events arrive, and isObjectiveMet reads it together
 * with live world state. The two objective queries recompute their answer on each call and store
 * nothing, so a result can change between calls.
 */
#include <cmath>

#include "internal/data/narrative.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/modes/challenge.hpp"
#include "internal/scenes/gameplay/modes/hero_start.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/replay/loadout.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"

namespace hw::gameplay {

// Does nothing without a challenge definition. The order inside matters: the modifiers must be in
// world.rules before a tower is acquired with them, and the currency must be settled before it is
// copied into the displayed and baseline figures.
void initChallenge(shellStepRoom s) {
    World& world = s.world();
    sceneModeStates& modes = s.modes();
    sceneHostServices& host = s.host();
    sceneWaveDirector& director = s.waves();
    scenePresentation& look = s.presentation();
    if (!modes.challenge.def) return;
    const data::ChallengeDef& def = *modes.challenge.def;
    world.currency = def.StartCurrency;
    world.lives = def.StartLives;
    director.waves = cloneEncounterWaves(def.Waves);

    Modifier m = data::NeutralModifier();
    m.ID.clear(), m.Name.clear(), m.Description.clear();
    m.TowerFireRateMult = 1;
    // Zero or a negative multiplier counts as unset and leaves the neutral modifier's own value:
    // 1.5 is taken over, 0 is not.
    if (def.Constraints.EnemyHealthMult > 0 && def.Constraints.EnemyHealthMult != 1)
        m.EnemyHealthMult = def.Constraints.EnemyHealthMult;
    world.rules.mods = m;
    modes.starMods = {};
    ensureOpeningHeroCurrency(s);

    // These copies come after ensureOpeningHeroCurrency, so they hold whatever currency it leaves.
    // Displayed, last and starting figures all begin equal to the world's, with no difference left
    // over from an earlier match.
    look.uiAnim.displayedCurrency = double(world.currency);
    look.uiAnim.displayedLives = double(world.lives);
    look.uiAnim.lastCurrency = world.currency;
    look.uiAnim.lastLives = world.lives;
    world.startingLives = world.lives;
    world.match.startCurrency = world.currency;
    director.income = {};
    director.income.lastCurr = world.currency;

    // Playback places the recorder's hero, not the watcher's.
    const replay::Header* file = s.replay().playing() ? s.replay().header() : nullptr;
    bool placed = false;
    // A record whose tower id has no definition is skipped and the rest still go in, whereas a
    // failed acquireTower ends the placing altogether.
    for (const data::PrePlacedTower& rec : def.PrePlaced) {
        std::string id = rec.TowerID;
        // A hero record is only a slot for a hero. The challenge's own HeroID wins, then the
        // recorded hero, then the one selected in the save. A recorded hero that is empty keeps
        // the record's own id and does not fall through to the save.
        if (data::IsHeroTower(id)) {
            if (!def.HeroID.empty()) {
                id = def.HeroID;
            } else if (const std::string* recorded = recordedChallengeHero(file)) {
                if (!recorded->empty()) id = *recorded;
            } else if (host.saveManager != nullptr) {
                if (std::string hero = host.saveManager->GetSelectedHero(); !hero.empty()) id = hero;
            }
        }
        const data::TowerDef* td = data::GetTower(id);
        if (td == nullptr) continue;
        geom::Vec2 at = challengeTowerPos(s, rec);
        Tower* t = acquireTower(world, td, world.rules.mods, at.X, at.Y);
        if (t == nullptr) break;
        t->ID = ++world.nextTowerID;
        t->Locked = rec.Locked;
        if (td->IsHero) {
            initializeHeroTower(s, t);
            onHeroTowerDeployed(s, t);
        }
        // rec.Level is a number of upgrades to apply, and the loop stops early once the tower is
        // at level 3. A level of 0 leaves the tower as acquired.
        for (int64_t i = 0; i < rec.Level && t->Level < 3; ++i) Upgrade(*t, world.worldScale);
        world.towers.push_back(t);
        placed = true;
    }
    // Their synergies form once the encounter's synergy rules are in (entry).
    if (placed) world.towerGridDirty = true;

    inputRoom player = s.player();
    player.refreshBuildRoster();
    player.pickFirstBuildTowerIfAny();
    ++look.uiAnim.towerSidebarRevision;

    // Progress is reset after the towers are placed, so nothing noted during placement counts
    // towards an objective. livesLost starts at 0 and grows by events; it is not worked out from
    // livesAtStart.
    modes.challenge.step = 1;
    modes.challenge.pulse = modes.challenge.timer = 0;
    modes.challenge.rewardGiven = modes.challenge.abilityUsed = modes.challenge.synergyActive = false;
    modes.challenge.soldTower = modes.challenge.upgradedTower = false;
    modes.challenge.placedTowers.clear();
    modes.challenge.livesAtStart = world.lives;
    modes.challenge.livesLost = 0;

    if (!def.AriaText.empty() && host.ariaOverlay != nullptr)
        host.ariaOverlay->QueueOverlay("challenge_intro", def.AriaText, int64_t(data::AriaEmotion::Explaining));
}

// A point of (0, 0) means that none was given. The position is then measured along the route by
// distance and moved aside to a spot that accepts a tower. An unusable path index, or a route with
// fewer than two points, gives a fixed position.
geom::Vec2 challengeTowerPos(shellStepRoom s, const data::PrePlacedTower& p) {
    World& world = s.world();
    sceneHostServices& host = s.host();
    if (p.X != 0 || p.Y != 0) return {p.X, p.Y};
    if (p.PathIndex < 0 || p.PathIndex >= int64_t(world.paths.size()) || world.paths[size_t(p.PathIndex)].size() < 2)
        return {1100, 540};
    const std::vector<geom::Vec2>& route = world.paths[size_t(p.PathIndex)];
    double total = 0;
    for (size_t i = 1; i < route.size(); ++i) total += route[i].Distance(route[i - 1]);
    // PathPercent is a fraction from 0 to 1. With segments of 100 and 300 and a value of 0.5, want
    // is 200: the first segment ends at 100, so the anchor lies (200 - 100) / 300, a third of the
    // way along the second.
    double want = total * p.PathPercent;
    // These defaults stand if no segment reaches want, for instance through rounding at the very
    // end of the route.
    geom::Vec2 anchor = route.back(), normal{0, -1};
    double walked = 0;
    for (size_t i = 1; i < route.size(); ++i) {
        geom::Vec2 d = route[i].Sub(route[i - 1]);
        double len = d.Length();
        if (walked + len >= want) {
            double along = len > 0 ? (want - walked) / len : 0;
            anchor = route[i - 1].Add(d.Scale(along));
            // The segment's direction turned a quarter and scaled to length 1, so dist below is a
            // true distance from the route. A segment of zero length keeps the default and avoids
            // a division by zero.
            if (len > 0) normal = geom::Vec2{-d.Y, d.X}.Scale(1 / len);
            break;
        }
        walked += len;
    }
    // The roster answers for the active seat when the host offers one; else the field's own rule does.
    const int64_t active = s.modes().mp.activePlayerID;
    const uint8_t seat = active == 1 ? 1 : 0;
    auto placeable = [&](geom::Vec2 v) {
        return host.roster != nullptr ? host.roster->CanPlaceTower(v.X, v.Y) : canPlaceTowerForPlayer(world, seat, v.X, v.Y);
    };
    // Both sides are tried at one distance before the next, and 60, the closest to the route,
    // comes last.
    for (double dist : {80.0, 100.0, 120.0, 60.0}) {
        for (double side : {1.0, -1.0}) {
            geom::Vec2 c = anchor.Add(normal.Scale(dist * side));
            if (placeable(c)) return c;
        }
    }
    // Next comes a 9 by 9 grid around the anchor in steps of 40, scanned row by row, so the first
    // free point wins and not the nearest. If that fails too, the first side position is returned
    // without passing the check.
    for (int dy = -160; dy <= 160; dy += 40) {
        for (int dx = -160; dx <= 160; dx += 40) {
            geom::Vec2 c = anchor.Add({double(dx), double(dy)});
            if (placeable(c)) return c;
        }
    }
    return anchor.Add(normal.Scale(80));
}

// The label is ignored. Sell, ability, synergy, upgrade and place objectives stay met once noted,
// while the lives and tower count ones can be met now and unmet later.
bool isObjectiveMet(shellStepRoomView s, data::ObjectiveType type, std::string_view, std::string_view param) {
    const World& world = s.world();
    const sceneModeStates& modes = s.modes();
    const sceneWaveDirector& director = s.waves();
    using O = data::ObjectiveType;
    switch (type) {
        case O::ObjectiveSurviveWaves:
            // All three are needed: the last wave may have been reached with spawns still active,
            // or have finished spawning with enemies still on the field.
            return director.waveMgr.activeCount == 0 && director.waveMgr.WaveNumber >= int64_t(director.waves.size()) &&
                   world.enemies.empty();
        case O::ObjectiveNoLivesLost: return modes.challenge.livesLost == 0;
        case O::ObjectiveUseAbility: return modes.challenge.abilityUsed;
        case O::ObjectiveActivateSynergy: return modes.challenge.synergyActive;
        case O::ObjectiveSellTower: return modes.challenge.soldTower;
        case O::ObjectivePlaceTower: return modes.challenge.placedTowers.contains(std::string(param));
        case O::ObjectiveUpgradeTower: return modes.challenge.upgradedTower;
        case O::ObjectiveMaxTowers: {
            int64_t n = 0;
            // Reads param as a decimal number, digit by digit: "12" gives 1, then 1 * 10 + 2 = 12.
            // It must hold digits only, and an empty param gives 0.
            for (char c : param) n = n * 10 + (c - '0');
            return int64_t(world.towers.size()) <= n;
        }
        // An unhandled type is never met, so one such objective keeps AllChallengeObjectivesMet
        // false.
        default: return false;
    }
}

std::vector<ChallengeObjectiveStatus> GetChallengeObjectiveStatuses(shellStepRoomView s) {
    const sceneModeStates& modes = s.modes();
    std::vector<ChallengeObjectiveStatus> out;
    if (!modes.challenge.def) return out;
    for (const data::Objective& o : modes.challenge.def->Objectives)
        out.push_back({o.Label, isObjectiveMet(s, o.Type, o.Label, o.Param)});
    return out;
}

bool AllChallengeObjectivesMet(shellStepRoomView s) {
    const sceneModeStates& modes = s.modes();
    // With no challenge, as with an empty objective list, nothing is outstanding and the answer is
    // true.
    if (!modes.challenge.def) return true;
    for (const data::Objective& o : modes.challenge.def->Objectives)
        if (!isObjectiveMet(s, o.Type, o.Label, o.Param)) return false;
    return true;
}

// Events outside challenge mode and unknown event names are dropped. Only "place" uses param,
// which must match the objective's param exactly to count. Each "life_lost" call adds one.
void NotifyChallengeEvent(shellStepRoom s, std::string_view event, std::string_view param) {
    World& world = s.world();
    sceneModeStates& modes = s.modes();
    if (world.gameMode != ModeChallenge || !modes.challenge.def) return;
    if (event == "sell") {
        modes.challenge.soldTower = true;
    } else if (event == "place") {
        modes.challenge.placedTowers.insert(std::string(param));
    } else if (event == "ability") {
        modes.challenge.abilityUsed = true;
    } else if (event == "synergy") {
        modes.challenge.synergyActive = true;
    } else if (event == "upgrade") {
        modes.challenge.upgradedTower = true;
    } else if (event == "life_lost") {
        ++modes.challenge.livesLost;
    }
}

}  // namespace hw::gameplay
