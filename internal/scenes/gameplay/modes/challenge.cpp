#include <cmath>

#include "internal/data/narrative.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/input/roster.hpp"
#include "internal/scenes/gameplay/scene.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"

namespace hw::gameplay {

void Scene::SetChallenge(std::string_view id) {
    // The look-up applies the challenge's copy record.
    challenge.def = data::GetChallenge(id);
}

void Scene::initChallenge() {
    if (!challenge.def) return;
    const data::ChallengeDef& def = *challenge.def;
    currency = def.StartCurrency;
    lives = def.StartLives;
    waves = cloneEncounterWaves(def.Waves);

    Modifier m = data::NeutralModifier();
    m.ID.clear(), m.Name.clear(), m.Description.clear();
    m.TowerFireRateMult = 1;
    if (def.Constraints.EnemyHealthMult > 0 && def.Constraints.EnemyHealthMult != 1)
        m.EnemyHealthMult = def.Constraints.EnemyHealthMult;
    dailyMods = m;
    starMods = {};
    ensureOpeningHeroCurrency();

    uiAnim.displayedCurrency = double(currency);
    uiAnim.displayedLives = double(lives);
    uiAnim.lastCurrency = currency;
    uiAnim.lastLives = lives;
    startingLives = lives;
    match.startCurrency = currency;
    income = {};
    income.lastCurr = currency;

    bool placed = false;
    for (const data::PrePlacedTower& rec : def.PrePlaced) {
        std::string id = rec.TowerID;
        if (data::IsHeroTower(id)) {
            if (!def.HeroID.empty()) {
                id = def.HeroID;
            } else if (saveManager != nullptr) {
                if (std::string hero = saveManager->GetSelectedHero(); !hero.empty()) id = hero;
            }
        }
        const data::TowerDef* td = data::GetTower(id);
        if (td == nullptr) continue;
        geom::Vec2 at = challengeTowerPos(rec);
        Tower* t = acquireTower(*this, td, dailyMods, at.X, at.Y);
        if (t == nullptr) break;
        t->ID = ++nextTowerID;
        t->Locked = rec.Locked;
        if (td->IsHero) {
            initializeHeroTower(t);
            onHeroTowerDeployed(t);
        }
        for (int64_t i = 0; i < rec.Level && t->Level < 3; ++i) Upgrade(*t, worldScale);
        towers.push_back(t);
        placed = true;
    }
    // Synergy recalculation joins here once synergies exist.
    if (placed) towerGridDirty = true;

    selectionState& sel = inputRun().sel;
    getUnlockedTowers(*this, sel.cachedUnlocked);
    if (!sel.cachedUnlocked.empty()) sel.tower = sel.cachedUnlocked.front();
    uiAnim.towerSidebarDirty = true;

    challenge.step = 1;
    challenge.pulse = challenge.timer = 0;
    challenge.rewardGiven = challenge.abilityUsed = challenge.synergyActive = false;
    challenge.soldTower = challenge.upgradedTower = false;
    challenge.placedTowers.clear();
    challenge.livesAtStart = lives;
    challenge.livesLost = 0;

    if (!def.AriaText.empty() && ariaOverlay != nullptr)
        ariaOverlay->QueueOverlay("challenge_intro", def.AriaText, int64_t(data::AriaEmotion::Explaining));
}

geom::Vec2 Scene::challengeTowerPos(const data::PrePlacedTower& p) {
    if (p.X != 0 || p.Y != 0) return {p.X, p.Y};
    if (p.PathIndex < 0 || p.PathIndex >= int64_t(paths.size()) || paths[size_t(p.PathIndex)].size() < 2)
        return {1100, 540};
    const std::vector<geom::Vec2>& route = paths[size_t(p.PathIndex)];
    double total = 0;
    for (size_t i = 1; i < route.size(); ++i) total += route[i].Distance(route[i - 1]);
    double want = total * p.PathPercent;
    geom::Vec2 anchor = route.back(), normal{0, -1};
    double walked = 0;
    for (size_t i = 1; i < route.size(); ++i) {
        geom::Vec2 d = route[i].Sub(route[i - 1]);
        double len = d.Length();
        if (walked + len >= want) {
            double along = len > 0 ? (want - walked) / len : 0;
            anchor = route[i - 1].Add(d.Scale(along));
            if (len > 0) normal = geom::Vec2{-d.Y, d.X}.Scale(1 / len);
            break;
        }
        walked += len;
    }
    auto placeable = [&](geom::Vec2 v) { return roster == nullptr || roster->CanPlaceTower(v.X, v.Y); };
    for (double dist : {80.0, 100.0, 120.0, 60.0}) {
        for (double side : {1.0, -1.0}) {
            geom::Vec2 c = anchor.Add(normal.Scale(dist * side));
            if (placeable(c)) return c;
        }
    }
    for (int dy = -160; dy <= 160; dy += 40) {
        for (int dx = -160; dx <= 160; dx += 40) {
            geom::Vec2 c = anchor.Add({double(dx), double(dy)});
            if (placeable(c)) return c;
        }
    }
    return anchor.Add(normal.Scale(80));
}

bool Scene::isObjectiveMet(data::ObjectiveType type, std::string_view, std::string_view param) const {
    using O = data::ObjectiveType;
    switch (type) {
        case O::ObjectiveSurviveWaves:
            return waveMgr.activeCount == 0 && waveMgr.WaveNumber >= int64_t(waves.size()) && enemies.empty();
        case O::ObjectiveNoLivesLost: return challenge.livesLost == 0;
        case O::ObjectiveUseAbility: return challenge.abilityUsed;
        case O::ObjectiveActivateSynergy: return challenge.synergyActive;
        case O::ObjectiveSellTower: return challenge.soldTower;
        case O::ObjectivePlaceTower: return challenge.placedTowers.contains(std::string(param));
        case O::ObjectiveUpgradeTower: return challenge.upgradedTower;
        case O::ObjectiveMaxTowers: {
            int64_t n = 0;
            for (char c : param) n = n * 10 + (c - '0');
            return int64_t(towers.size()) <= n;
        }
        default: return false;
    }
}

std::vector<ChallengeObjectiveStatus> Scene::GetChallengeObjectiveStatuses() const {
    std::vector<ChallengeObjectiveStatus> out;
    if (!challenge.def) return out;
    for (const data::Objective& o : challenge.def->Objectives)
        out.push_back({o.Label, isObjectiveMet(o.Type, o.Label, o.Param)});
    return out;
}

bool Scene::AllChallengeObjectivesMet() const {
    if (!challenge.def) return true;
    for (const data::Objective& o : challenge.def->Objectives)
        if (!isObjectiveMet(o.Type, o.Label, o.Param)) return false;
    return true;
}

void Scene::NotifyChallengeEvent(std::string_view event, std::string_view param) {
    if (gameMode != ModeChallenge || !challenge.def) return;
    if (event == "sell") {
        challenge.soldTower = true;
    } else if (event == "place") {
        challenge.placedTowers.insert(std::string(param));
    } else if (event == "ability") {
        challenge.abilityUsed = true;
    } else if (event == "synergy") {
        challenge.synergyActive = true;
    } else if (event == "upgrade") {
        challenge.upgradedTower = true;
    } else if (event == "life_lost") {
        ++challenge.livesLost;
    }
}

}  // namespace hw::gameplay
