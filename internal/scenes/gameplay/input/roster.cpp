#include "internal/scenes/gameplay/input/roster.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/aria/showcase.hpp"
#include "internal/scenes/gameplay/room_parts.hpp"

namespace hw::gameplay {

namespace {

constexpr std::array<std::string_view, 16> versusRoster = {
    "pulse", "beam", "rapid", "splash", "slowing", "poison", "sniper", "missile",
    "tesla", "disruptor", "gravity", "drone", "prism", "sentinel", "nexus", "tempo"};

bool namesHero(std::string_view id) {
    const data::TowerDef* d = data::GetTower(id);
    return d != nullptr && d->IsHero;
}

bool listed(const std::vector<std::string>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// The profile's unlocked towers into source; whether flyers have been met.
bool profileTowers(inputRoom s, std::vector<std::string>& source) {
    SaveManager* saves = s.host().saveManager;
    source.clear();
    if (auto* reader = dynamic_cast<unlockedTowerReader*>(saves)) {
        reader->GetUnlockedTowersInto(source);
        return reader->HasSeenFlyingEnemies();
    }
    if (TowerRoster* roster = s.host().roster) {
        roster->UnlockedTowers(source);
        return true;
    }
    source.assign({"pulse", "missile"});
    return false;
}

}  // namespace

void getUnlockedTowers(inputRoom s, std::vector<std::string>& out) {
    const World& w = s.world();
    const sceneModeStates& m = s.modes();
    out.clear();
    out.reserve(data::TowerDefs().size() + 1);

    if (w.gameMode == ModeVersus) {
        out.assign(versusRoster.begin(), versusRoster.end());
        return;
    }
    if (w.gameMode == ModeRoguelike && m.rogue.hasEncounterCfg && !m.rogue.allowedTowers.empty()) {
        for (const std::string& id : m.rogue.allowedTowers)
            if (w.heroTower == nullptr || !namesHero(id)) out.push_back(id);
        return;
    }
    if (w.gameMode == ModeChallenge && m.challenge.def) {
        const data::ChallengeDef& def = *m.challenge.def;
        if (def.Constraints.NoPlacement) return;
        if (def.AllowHero && w.heroTower == nullptr) {
            std::string hero = def.HeroID;
            if (hero.empty() && s.host().saveManager != nullptr)
                hero = s.host().saveManager->GetSelectedHero();
            if (!hero.empty()) out.push_back(std::move(hero));
        }
        out.insert(out.end(), def.AvailableTowers.begin(), def.AvailableTowers.end());
        return;
    }
    // A showcase places its own towers; the player builds none meanwhile.
    if (towerShowcaseRunning(s)) return;

    // The first campaign level is played with the hero alone.
    const std::string& hero = m.selectedHeroID;
    bool heroFree = !hero.empty() && namesHero(hero) && w.heroTower == nullptr;
    // So is every phase of the hero showcase, and nothing once the hero stands.
    if ((w.gameMode == ModeCampaign && w.levelNum == 1) || w.gameMode == ModeHeroShowcase) {
        if (heroFree) out.push_back(hero);
        return;
    }
    std::vector<std::string>& source = s.run().sel.unlockedTowerSourceScratch;
    source.reserve(data::TowerDefs().size() + 1);
    // This encounter's first-flyer alert lets the missile in as well.
    bool flyersSeen = profileTowers(s, source) || s.waves().alerts.flyingShown;
    const std::vector<data::TowerID>* allowed = nullptr;
    if (w.gameMode == ModeGauntlet && m.gauntletDef && !m.gauntletDef->AllowedTowers.empty())
        allowed = &m.gauntletDef->AllowedTowers;
    if (w.gameMode == ModeCustom && !m.custom.allowedTowers.empty()) allowed = &m.custom.allowedTowers;

    if (heroFree) out.push_back(hero);
    for (const std::string& id : source) {
        if (id == "missile" && !flyersSeen) continue;
        if (allowed != nullptr && std::find(allowed->begin(), allowed->end(), id) == allowed->end()) continue;
        if (!listed(out, id)) out.push_back(id);
    }
}

}  // namespace hw::gameplay
