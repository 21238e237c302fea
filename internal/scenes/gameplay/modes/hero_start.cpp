#include <algorithm>
#include <cmath>

#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/coop/heroes.hpp"
#include "internal/scenes/gameplay/input/roster.hpp"
#include "internal/scenes/gameplay/rogue/fight.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/towers/tower_commands.hpp"

namespace hw::gameplay {

void Scene::loadSelectedHeroForLevel() {
    heroTower = nullptr;
    coopHeroTowers = {};
    auto profileHero = [&] { return saveManager != nullptr ? saveManager->GetSelectedHero() : std::string(); };
    switch (gameMode) {
        case ModeVersus:
        case ModeHeroShowcase: selectedHeroID.clear(); return;
        case ModeRoguelike: {
            std::string id = rogueOpeningHeroTowerID();
            if (!id.empty()) selectedHeroID = id;
            return;
        }
        case ModeChallenge:
            if (challenge.def) {
                if (!challenge.def->AllowHero) {
                    selectedHeroID.clear();
                } else if (!challenge.def->HeroID.empty()) {
                    selectedHeroID = challenge.def->HeroID;
                } else {
                    selectedHeroID = profileHero();
                }
                return;
            }
            break;
        default: break;
    }
    // A replay keeps the hero its header named.
    if (!replayPart.playing()) selectedHeroID = profileHero();
}

std::string Scene::openingHeroTowerID() const {
    switch (gameMode) {
        case ModeVersus:
        case ModeHeroShowcase: return {};
        case ModeRoguelike: return rogueOpeningHeroTowerID();
        case ModeChallenge:
            if (challenge.def && !challenge.def->AllowHero) return {};
            if (challenge.def && !challenge.def->HeroID.empty()) return challenge.def->HeroID;
            break;
        default: break;
    }
    return selectedHeroID;
}

std::string Scene::rogueOpeningHeroTowerID() const {
    if (gameMode != ModeRoguelike || !rogue.hasEncounterCfg) return {};
    for (const std::string& id : rogue.allowedTowers)
        if (data::IsHeroTower(id)) return id;
    for (const std::string& id : rogue.runTowers)
        if (data::IsHeroTower(id)) return id;
    return {};
}

int64_t Scene::modifiedTowerCost(const data::TowerDef* def) const {
    if (def == nullptr) return 0;
    double mult = (dailyMods.TowerCostMult != 0 ? dailyMods.TowerCostMult : 1) * starMods.CostMult;
    const int64_t price = int64_t(double(def->Cost) * mult);
    if (gameMode != ModeRoguelike) return price;
    // Surge pricing rounds the price up while a wave runs.
    return int64_t(std::ceil(double(price) * rogueAnomalyTowerCostMult(rogueEncounterRoomView(*this))));
}

void Scene::ensureOpeningHeroCurrency() {
    std::string id = openingHeroTowerID();
    if (id.empty()) return;
    const data::TowerDef* def = data::GetTower(id);
    if (def == nullptr) return;
    currency = std::max(currency, modifiedTowerCost(def));
}

void Scene::initializeHeroTower(Tower* t) {
    const data::TowerDef* def = towerDef(t);
    if (def == nullptr || !def->IsHero) return;
    t->IsHero = true;
    t->HeroLevel = 1;
    // Co-op command suites (relay rates, unlocked ultimates) come with the seats.
    if (gameMode == ModeRoguelike && rogue.hasEncounterCfg) {
        t->HeroXPEarned = 0;
        int64_t level = 1;
        if (rogue.heroXP > 0) level = int64_t(std::sqrt(double(rogue.heroXP) / 100));
        t->HeroLevel = std::clamp<int64_t>(level, 1, 20);
    } else if (gameMode == ModeChallenge || gameMode == ModeHeroShowcase) {
        // stays 1
    } else if (gameMode == ModeCoop && mp.profilesConfigured) {
        // stays 1
    } else if (saveManager != nullptr) {
        t->HeroLevel = saveManager->GetHeroLevel(def->ID);
    }
    if (t->HeroLevel <= 0) t->HeroLevel = 1;
    if (gameMode == ModeCoop) applyCoopHeroRelay(*this, *t);

    if (def->ID == "hero_overture") {
        t->ChainCount = 2;
        t->SkillChainCount = 2;
    } else if (def->ID == "hero_crescendo") {
        t->HeroPulseDmg = 15;
        t->HeroPulseTimer = 0;
        t->HeroPulseCount = 0;
    } else if (def->ID == "hero_adagio") {
        // The scene's map: prepared before the freeze, made here when absent.
        auto& m = towerSide.heroFrostStacks;
        if (!m) m = std::make_unique<frostStackMap>();
        m->clear();
        t->HeroFrostStacks = m.get();
    }
    recalculateStats(*t, worldScale);
}

void Scene::onHeroTowerDeployed(Tower* t) {
    const data::TowerDef* def = towerDef(t);
    if (def == nullptr || !def->IsHero) return;
    recordHeroTower(*this, t, localPlayerID);
    refreshTowerRosterSelection();
}

void Scene::refreshTowerRosterSelection() {
    selectionState& sel = inputRun().sel;
    getUnlockedTowers(*this, sel.cachedUnlocked);
    uiAnim.towerSidebarDirty = true;
    if (std::find(sel.cachedUnlocked.begin(), sel.cachedUnlocked.end(), sel.tower) != sel.cachedUnlocked.end()) return;
    sel.tower = sel.cachedUnlocked.empty() ? std::string() : sel.cachedUnlocked.front();
    sel.previewActive = false;
}

}  // namespace hw::gameplay
