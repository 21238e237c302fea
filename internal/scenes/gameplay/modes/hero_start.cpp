/*
 * Decides which hero an encounter opens with, makes sure its price can be paid, and sets up the
 * hero tower on the field. Loading a level stores the choice in the mode state, and
 * openingHeroTowerID later reads it, with some modes overriding it. The currency top-up depends on
 * that answer, so the hero has to be loaded first. Deployment then records the tower and refreshes
 * the build roster.
 */
#include <algorithm>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/rogue/encounter/encounter_config.hpp"
#include "internal/scenes/gameplay/rogue/fight.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/modes/hero_start.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/replay/loadout.hpp"
#include "internal/scenes/gameplay/replay/state.hpp"
#include "internal/scenes/gameplay/handles/shell_steps.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"
#include "internal/pmath/pmath.hpp"

namespace hw::gameplay {

void loadSelectedHeroForLevel(shellStepRoom s) {
    World& world = s.world();
    sceneModeStates& modes = s.modes();
    sceneHostServices& host = s.host();
    // Forgets the last level's hero towers before any mode returns early, so no stale pointer
    // carries over.
    world.heroTower = nullptr;
    world.coopHeroTowers = {};
    auto profileHero = [&] {
        return host.saveManager != nullptr ? host.saveManager->GetSelectedHero() : std::string();
    };
    switch (world.gameMode) {
        case ModeVersus:
        case ModeHeroShowcase: modes.selectedHeroID.clear(); return;
        case ModeRoguelike: {
            std::string id = rogueOpeningHeroTowerID(s.readOnly());
            // Without a hero among the run's towers, the earlier selection stays in place.
            if (!id.empty()) modes.selectedHeroID = id;
            return;
        }
        case ModeChallenge:
            // The challenge's rules come first: heroes forbidden, then a fixed hero, then the one
            // a replay recorded, and last the profile's. A challenge without a definition falls
            // through to the ordinary rule below.
            if (modes.challenge.def) {
                if (!modes.challenge.def->AllowHero) {
                    modes.selectedHeroID.clear();
                } else if (!modes.challenge.def->HeroID.empty()) {
                    modes.selectedHeroID = modes.challenge.def->HeroID;
                } else if (const std::string* recorded = recordedChallengeHero(
                               s.replay().playing() ? s.replay().header() : nullptr)) {
                    modes.selectedHeroID = *recorded;
                } else {
                    modes.selectedHeroID = profileHero();
                }
                return;
            }
            break;
        default: break;
    }
    // A replay keeps the hero its header named.
    if (!s.replay().playing()) modes.selectedHeroID = profileHero();
}

// Reads without changing anything, and checks the mode's rules again rather than relying on the
// stored selection alone. An empty string means no opening hero.
std::string openingHeroTowerID(shellStepRoomView s) {
    const World& world = s.world();
    const sceneModeStates& modes = s.modes();
    switch (world.gameMode) {
        case ModeVersus:
        case ModeHeroShowcase: return {};
        case ModeRoguelike: return rogueOpeningHeroTowerID(s);
        case ModeChallenge:
            if (modes.challenge.def && !modes.challenge.def->AllowHero) return {};
            if (modes.challenge.def && !modes.challenge.def->HeroID.empty()) return modes.challenge.def->HeroID;
            break;
        default: break;
    }
    return modes.selectedHeroID;
}

std::string rogueOpeningHeroTowerID(shellStepRoomView s) {
    const World& world = s.world();
    const sceneModeStates& modes = s.modes();
    if (world.gameMode != ModeRoguelike || !modes.rogue.hasEncounterCfg) return {};
    // Allowed towers are searched before the run's own, and the first hero in list order wins.
    for (const std::string& id : modes.rogue.allowedTowers)
        if (data::IsHeroTower(id)) return id;
    for (const std::string& id : modes.rogue.runTowers)
        if (data::IsHeroTower(id)) return id;
    return {};
}

// Fractions are cut off at each stage except the surge, which rounds up, so the order of the steps
// affects the price. Cost 150 with a modifier of 1.5 and a star factor of 1 is 225; an ascension
// factor of 1.5 gives 337, and a surge of 1.25 makes it 422.
int64_t modifiedTowerCost(shellStepRoomView s, const data::TowerDef* def) {
    const World& world = s.world();
    const sceneModeStates& modes = s.modes();
    if (def == nullptr) return 0;
    // A zero modifier counts as unset, so it can't make towers free.
    const double mods = world.rules.mods.TowerCostMult != 0 ? world.rules.mods.TowerCostMult : 1;
    int64_t price = int64_t(double(def->Cost) * mods * modes.starMods.CostMult);
    if (world.gameMode != ModeRoguelike) return price;
    // An ascended run's towers cost more before any surge.
    if (const auto& cfg = modes.rogue.encounterCfg; cfg && cfg->AscensionMods)
        price = int64_t(double(price) * cfg->AscensionMods->TowerCostMult);
    // Surge pricing rounds the price up while a wave runs.
    return int64_t(std::ceil(double(price) * rogueAnomalyTowerCostMult(rogueEncounterRoomView(s.world(), s.modes(), s.waves()))));
}

void ensureOpeningHeroCurrency(shellStepRoom s) {
    World& world = s.world();
    std::string id = openingHeroTowerID(s.readOnly());
    if (id.empty()) return;
    const data::TowerDef* def = data::GetTower(id);
    if (def == nullptr) return;
    // Raises the currency to the price instead of adding to it: with a price of 450, 300 becomes
    // 450 and 500 stays 500.
    world.currency = std::max(world.currency, modifiedTowerCost(s.readOnly(), def));
}

// Settles the level first, then the hero's own fields, and recalculates the stats last so that
// they take both into account. Towers that aren't heroes are left untouched.
void initializeHeroTower(shellStepRoom s, Tower* t) {
    World& world = s.world();
    sceneModeStates& modes = s.modes();
    sceneHostServices& host = s.host();
    const data::TowerDef* def = towerDef(t);
    if (def == nullptr || !def->IsHero) return;
    t->IsHero = true;
    t->HeroLevel = 1;
    // Outside a configured roguelike encounter, -1 marks that there is no run XP.
    world.towerSide.runHeroXP = world.gameMode == ModeRoguelike && modes.rogue.hasEncounterCfg ? modes.rogue.heroXP : -1;
    // Co-op command suites (relay rates, unlocked ultimates) come with the seats.
    if (world.gameMode == ModeRoguelike && modes.rogue.hasEncounterCfg) {
        t->HeroXPEarned = 0;
        int64_t level = 1;
        // The level is the square root of XP over 100, cut to a whole number and held to 1 through
        // 20. 2500 XP gives level 5, 50 XP gives 0 and is raised to 1, and 40000 XP reaches 20.
        if (modes.rogue.heroXP > 0) level = int64_t(pmath::Sqrt(double(modes.rogue.heroXP) / 100));
        t->HeroLevel = std::clamp<int64_t>(level, 1, 20);
    } else if (world.gameMode == ModeChallenge || world.gameMode == ModeHeroShowcase) {
        // stays 1
    } else if (world.gameMode == ModeCoop && modes.mp.profilesConfigured) {
        // stays 1
    } else if (heroXPStore* recorded = s.replay().playing() ? s.replay().loadout() : nullptr; recorded != nullptr) {
        t->HeroLevel = heroLevelFromXP(recorded->GetHeroXP(def->ID));  // the recorder's, not the watcher's
    } else if (host.saveManager != nullptr) {
        t->HeroLevel = host.saveManager->GetHeroLevel(def->ID);
    }
    // Catches a stored level of zero or less, whether it came from the recording or the save.
    if (t->HeroLevel <= 0) t->HeroLevel = 1;
    // Runs after the level is settled, so the relay sees the final value.
    if (world.gameMode == ModeCoop) s.relayCoopHero(*t);

    if (def->ID == "hero_overture") {
        t->ChainCount = 2;
        t->SkillChainCount = 2;
    } else if (def->ID == "hero_crescendo") {
        t->HeroPulseDmg = 15;
        t->HeroPulseTimer = 0;
        t->HeroPulseCount = 0;
    } else if (def->ID == "hero_adagio") {
        // The scene's map: prepared before the freeze, made here when absent.
        auto& m = world.towerSide.heroFrostStacks;
        if (!m) m = std::make_unique<frostStackMap>();
        m->clear();
        t->HeroFrostStacks = m.get();
    }
    recalculateStats(*t, world.worldScale);
}

void onHeroTowerDeployed(shellStepRoom s, Tower* t) {
    World& world = s.world();
    sceneModeStates& modes = s.modes();
    const data::TowerDef* def = towerDef(t);
    if (def == nullptr || !def->IsHero) return;
    recordHeroTower(world, t, modes.mp.activePlayerID);
    refreshTowerRosterSelection(s);
}

// The roster is refreshed before the build pick is checked, so the pick is held to the new list.
void refreshTowerRosterSelection(shellStepRoom s) {
    scenePresentation& look = s.presentation();
    inputRoom player = s.player();
    player.refreshBuildRoster();
    ++look.uiAnim.towerSidebarRevision;
    player.keepBuildPickInRoster();
}

}  // namespace hw::gameplay
