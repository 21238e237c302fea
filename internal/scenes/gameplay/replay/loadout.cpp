/*
 * Carries a player's loadout and progress into a replay header and answers loadout queries from
 * that header during playback. The write functions copy from the profile and stores, mostly
 * leaving out empty or default values. The replayHeaderLoadout getters supply the same defaults
 * for missing entries, so the two sides must agree on what absence means.
 */
#include "internal/scenes/gameplay/replay/loadout.hpp"

#include <algorithm>

#include "internal/data/synergies.hpp"
#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/host/deps.hpp"
#include "internal/scenes/gameplay/towers/synergy.hpp"
#include "internal/scenes/gameplay/world/synergy_state.hpp"

namespace hw::gameplay {

namespace {

// Returns a copy, or none when the key is absent, and does not insert into the map. The key is
// copied to a string because the lookup takes one.
template <class Map>
auto entryOr(const Map& m, std::string_view key, typename Map::mapped_type none) {
    auto it = m.find(std::string(key));
    return it != m.end() ? it->second : none;
}

}  // namespace

std::vector<data::SkillID> replayHeaderLoadout::GetUnlockedSkillsForTower(std::string_view tower) {
    return entryOr(h.UnlockedSkills, tower, {});
}

std::string replayHeaderLoadout::GetActiveMode(std::string_view tower) { return entryOr(h.ActiveModes, tower, {}); }

std::vector<std::string> replayHeaderLoadout::GetUnlockedModes(std::string_view tower) {
    return entryOr(h.UnlockedModes, tower, {});
}

bool replayHeaderLoadout::IsManualTargetingUnlocked(std::string_view tower) {
    return std::find(h.ManualTargets.begin(), h.ManualTargets.end(), tower) != h.ManualTargets.end();
}

int64_t replayHeaderLoadout::GetHeroXP(std::string_view hero) { return entryOr(h.HeroXP, hero, 0); }

// Heroes without XP are left out, and GetHeroXP reads a missing entry as 0, so nothing is lost.
void writeHeaderHeroXP(replay::Header& h, heroXPStore& store) {
    for (const data::TowerID& id : data::TowerOrder())
        if (data::IsHeroTower(id))
            if (int64_t xp = store.GetHeroXP(id); xp > 0) h.HeroXP[std::string(id)] = xp;
}

std::pair<int64_t, int8_t> replayHeaderLoadout::GetTargetingMode(std::string_view tower) {
    // A filter outside the byte's range is no filter the game wrote.
    const int64_t filter = entryOr(h.TargetingFilters, tower, 0);
    // The range check comes before the narrowing cast, which would otherwise turn 200 into -56;
    // 200 gives 0, while -128 and 127 pass unchanged. A missing mode also reads as 0.
    return {entryOr(h.TargetingModes, tower, 0), filter >= -128 && filter <= 127 ? int8_t(filter) : int8_t(0)};
}

// Expects a fresh header and distinct types: map entries are overwritten or left alone, but
// ManualTargets is appended to, so a second call would list a tower twice.
void writeHeaderLoadout(replay::Header& h, towerLoadoutSource& profile, const std::vector<std::string>& types) {
    for (const std::string& type : types) {
        if (auto skills = profile.GetUnlockedSkillsForTower(type); !skills.empty())
            h.UnlockedSkills[type] = std::move(skills);
        if (auto mode = profile.GetActiveMode(type); !mode.empty()) h.ActiveModes[type] = std::move(mode);
        if (auto modes = profile.GetUnlockedModes(type); !modes.empty()) h.UnlockedModes[type] = std::move(modes);
        // Mode and filter are recorded for towers with manual targeting unlocked; for the rest,
        // playback reads 0 for both.
        if (profile.IsManualTargetingUnlocked(type)) {
            h.ManualTargets.push_back(type);
            auto [mode, filter] = profile.GetTargetingMode(type);
            h.TargetingModes[type] = mode;
            h.TargetingFilters[type] = filter;
        }
    }
}

// Stores the level derived from XP, not the XP itself. Levels below 2 are omitted, so a missing
// synergy means it had not reached level 2.
void writeHeaderSynergyLevels(replay::Header& h, synergyProgressStore& store) {
    for (const data::SynergyDef* d : data::SynergyDefs()) {
        if (d == nullptr) continue;
        const int64_t level = synergyLevelFromXP(store.GetSynergyXP(d->ID));
        if (level >= 2) h.SynergyLevels[d->ID] = level;
    }
}

bool readsMasteryPerks(GameMode mode) { return mode != ModeCoop && mode != ModeRoguelike && mode != ModeVersus; }

// Non-null means that this campaign level has a challenge and that it is of the reduced-lives
// type; other modes return before the lookup.
const data::MasteryChallengeDef* reducedLivesMastery(GameMode mode, int64_t level) {
    if (mode != ModeCampaign) return nullptr;
    const data::MasteryChallengeDef* m = data::GetMasteryChallenge(level);
    return m != nullptr && m->Type == data::MasteryReducedLives ? m : nullptr;
}

// Perk ownership is an optional interface of the profile: if the cast fails or the mode does not
// read perks, MasteryPerks keeps its previous value. Completion is likewise written just for
// reduced-lives levels.
void writeHeaderMastery(replay::Header& h, SaveManager& profile, GameMode mode, int64_t level) {
    if (auto* owner = dynamic_cast<masteryPerkOwner*>(&profile); owner != nullptr && readsMasteryPerks(mode))
        h.MasteryPerks = owner->OwnedMasteryPerks();
    if (reducedLivesMastery(mode, level) != nullptr) h.MasteryCompleted = profile.IsMasteryCompleted(level);
}

// A profile that cannot list its towers leaves UnlockedTowers as it was, whereas FlyersSeen is
// written either way.
void writeHeaderRoster(replay::Header& h, SaveManager& profile) {
    if (auto* reader = dynamic_cast<unlockedTowerReader*>(&profile); reader != nullptr) {
        std::vector<std::string> towers;
        reader->GetUnlockedTowersInto(towers);
        h.UnlockedTowers = std::move(towers);
    }
    h.FlyersSeen = profile.HasSeenFlyingEnemies();
}

// The pointer refers into the header and is valid only as long as it is. Null means no recorded
// challenge; a challenge with an empty HeroID still gives a non-null pointer.
const std::string* recordedChallengeHero(const replay::Header* playing) {
    return playing != nullptr && !playing->ChallengeID.empty() ? &playing->HeroID : nullptr;
}

// Rebuilds the modifiers from the recorded IDs instead of the current profile, so playback uses
// the perks owned at recording. A repeated ID sets the same entry again and counts once.
data::MasteryPerkMods recordedMasteryPerkMods(const std::vector<std::string>& owned) {
    data::MasteryPerkSet set;
    for (const std::string& id : owned) set[id] = true;
    return data::ComputeMasteryPerkMods(set);
}

}  // namespace hw::gameplay
