#include "internal/scenes/gameplay/input/roster.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "internal/data/towers.hpp"
#include "internal/data/coop.hpp"
#include "internal/replay/format.hpp"
#include "internal/scenes/gameplay/aria/showcase.hpp"
#include "internal/scenes/gameplay/coop/room.hpp"
#include "internal/scenes/gameplay/handles/input_room.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/world/capacity_plan.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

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
// A replay that carries the recorder's plays with those, not the watcher's.
bool profileTowers(inputRoom s, std::vector<std::string>& source) {
    source.clear();
    if (const replay::Header* file = s.shellSteps().readOnly().playbackHeader();
        file != nullptr && file->UnlockedTowers && file->FlyersSeen) {
        source.assign(file->UnlockedTowers->begin(), file->UnlockedTowers->end());
        return *file->FlyersSeen;
    }
    // Flyers are the save manager's to tell, whatever lists the towers.
    SaveManager* saves = s.host().saveManager;
    const bool flyers = saves != nullptr && saves->HasSeenFlyingEnemies();
    if (unlockedTowerReader* reader = s.host().unlockedTowers)
        reader->GetUnlockedTowersInto(source);
    else if (saves != nullptr)
        source = saves->GetUnlockedTowers();
    else
        source.assign({"pulse", "missile"});
    return flyers;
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
            if (hero.empty()) {
                // A challenge recording names the recorder's hero.
                const replay::Header* playing = s.shellSteps().readOnly().playbackHeader();
                if (playing != nullptr && !playing->ChallengeID.empty())
                    hero = playing->HeroID;
                else if (s.host().saveManager != nullptr)
                    hero = s.host().saveManager->GetSelectedHero();
            }
            if (!hero.empty()) out.push_back(std::move(hero));
        }
        out.insert(out.end(), def.AvailableTowers.begin(), def.AvailableTowers.end());
        return;
    }
    // A showcase places its own towers; the player builds none meanwhile.
    if (towerShowcaseRunning(s.companionView())) return;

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
    // A staged co-op seat builds from its own suite's loadout and its mission
    // reserves, its hero first while its own hero is not on the field.
    if (w.gameMode == ModeCoop && m.mp.profilesConfigured) {
        source.clear();
        std::string_view seatHero = m.selectedHeroID;
        uint8_t seat = 0;
        const int64_t local = m.localPlayerID;
        if (m.mp.seatsReady && local >= 0 && local <= 1) {
            const playerSeat& p = m.mp.players[size_t(local)];
            seat = p.ID & 1;
            seatHero = p.SelectedHero;
            const coop::coopCommandRuntimeState& st = s.coopOperation().suites()[seat];
            if (st.Valid)
                for (int64_t i = 0; i < st.TowerCount && i < int64_t(st.TowerLoadout.size()); ++i)
                    if (const std::string& id = st.TowerLoadout[size_t(i)]; !id.empty() && !listed(source, id))
                        source.push_back(id);
            if (const data::CoopMissionDef* op = s.coopOperation().mission())
                for (const data::CoopMissionReserve& r : op->MissionReserves[seat])
                    if (!r.TowerID.empty() && !listed(source, r.TowerID)) source.push_back(r.TowerID);
        }
        if (!seatHero.empty() && namesHero(seatHero) && w.coopHeroTowers[seat] == nullptr)
            out.emplace_back(seatHero);
        for (const std::string& id : source)
            if (!listed(out, id)) out.push_back(id);
        return;
    }
    // This encounter's first-flyer alert lets the missile in as well.
    bool flyersSeen = profileTowers(s, source) || s.waves().alerts.flyingShown;
    const std::vector<data::TowerID>* allowed = nullptr;
    if (w.gameMode == ModeGauntlet && m.gauntletDef && !m.gauntletDef->AllowedTowers.empty())
        allowed = &m.gauntletDef->AllowedTowers;
    if (w.gameMode == ModeCustom && !m.custom.allowedTowers.empty()) allowed = &m.custom.allowedTowers;

    if (heroFree) out.push_back(hero);
    for (const std::string& id : source) {
        // Every hero is unlocked on the profile; only the chosen one is built.
        // Listed, the last hero would take the panel's one hero cell from the
        // chosen one, and the tower keys would pick heroes never chosen.
        if (namesHero(id)) continue;
        if (id == "missile" && !flyersSeen) continue;
        if (allowed != nullptr && std::find(allowed->begin(), allowed->end(), id) == allowed->end()) continue;
        if (!listed(out, id)) out.push_back(id);  // a repeated entry would show one tower in two cells
    }
}

const std::vector<std::string>& inputRoom::buildRoster() const { return runPart->sel.cachedUnlocked; }
void inputRoom::refreshBuildRoster() const { getUnlockedTowers(*this, runPart->sel.cachedUnlocked); }
void inputRoom::chooseBuildTower(std::string id) const { runPart->sel.tower = std::move(id); }
void inputRoom::clearBuildTower() const { runPart->sel.tower.clear(); }
void inputRoom::endPlacementPreview() const { runPart->sel.previewActive = false; }
void inputRoom::pickFirstBuildTower() const {
    selectionState& sel = runPart->sel;
    sel.tower = sel.cachedUnlocked.empty() ? std::string() : sel.cachedUnlocked.front();
}
void inputRoom::pickFirstBuildTowerIfAny() const {
    selectionState& sel = runPart->sel;
    if (!sel.cachedUnlocked.empty()) sel.tower = sel.cachedUnlocked.front();
}
void inputRoom::keepBuildPickInRoster() const {
    selectionState& sel = runPart->sel;
    if (std::find(sel.cachedUnlocked.begin(), sel.cachedUnlocked.end(), sel.tower) != sel.cachedUnlocked.end()) return;
    sel.tower = sel.cachedUnlocked.empty() ? std::string() : sel.cachedUnlocked.front();
    sel.previewActive = false;
}
std::span<const int64_t> inputRoom::takeFreshTouches(InputView& in) const {
    in.JustPressedTouchIDs(runPart->sel.touchIDBuf);
    return runPart->sel.touchIDBuf;
}
void inputRoom::reserveSelectedTowers(int64_t n) const { reserveEncounterSlice(runPart->sel.towers, n); }
void inputRoom::reserveUnlockedTowerLists() const {
    const size_t n = data::TowerDefs().size() + 1;
    runPart->sel.cachedUnlocked.reserve(n);
    runPart->sel.unlockedTowerSourceScratch.reserve(n);
}
void inputRoom::reserveTouchBuffers(int64_t n) const {
    reserveEncounterSlice(runPart->sel.activeTouchBuf, n);
    reserveEncounterSlice(runPart->sel.touchIDBuf, n);
}

}  // namespace hw::gameplay
