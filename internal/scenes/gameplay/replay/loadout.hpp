#pragma once

// The towers' loadout a replay file carries: what the recording player had
// unlocked and chosen, written into the header and read back in playback in
// place of the watching profile's.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/data/mastery.hpp"
#include "internal/replay/format.hpp"
#include "internal/scenes/gameplay/towers/hero.hpp"
#include "internal/scenes/gameplay/world/state.hpp"
#include "internal/scenes/gameplay/world/tower_state.hpp"

namespace hw::gameplay {

class SaveManager;
class synergyProgressStore;

// Answers the tower side's loadout questions from a parsed header; a type the
// header does not name has no skills, no modes and no manual targeting. It
// is also the heroes' experience store in playback: what the recorder had
// (none for a hero the header does not name); the watch earns nothing.
class replayHeaderLoadout final : public towerLoadoutSource, public heroXPStore {
public:
    explicit replayHeaderLoadout(const replay::Header& h) : h(h) {}
    std::vector<data::SkillID> GetUnlockedSkillsForTower(std::string_view tower) override;
    std::string GetActiveMode(std::string_view tower) override;
    std::vector<std::string> GetUnlockedModes(std::string_view tower) override;
    bool IsManualTargetingUnlocked(std::string_view tower) override;
    std::pair<int64_t, int8_t> GetTargetingMode(std::string_view tower) override;
    int64_t GetHeroXP(std::string_view hero) override;
    void AddHeroXP(std::string_view, int64_t) override {}

private:
    const replay::Header& h;
};

// Writes the loadout rows of the header for these tower types, each named
// once: the recorder passes every type, as the live run prepares every one.
void writeHeaderLoadout(replay::Header& h, towerLoadoutSource& profile, const std::vector<std::string>& types);
// The profile's experience of each hero that has any.
void writeHeaderHeroXP(replay::Header& h, heroXPStore& store);
// The synergy levels of 2 and above that the saved experience gives.
void writeHeaderSynergyLevels(replay::Header& h, synergyProgressStore& store);

// Whether an encounter of this mode fights with the profile's mastery perks;
// the two-seat and roguelike modes bring figures of their own.
bool readsMasteryPerks(GameMode mode);
// The level's reduced-lives mastery, which cuts the lives until it is
// completed; none outside the campaign or on a level without one.
const data::MasteryChallengeDef* reducedLivesMastery(GameMode mode, int64_t level);
// The mastery the encounter reads at entry, from the profile: the owned perks
// (when the profile can list them) and the level's reduced-lives completion.
void writeHeaderMastery(replay::Header& h, SaveManager& profile, GameMode mode, int64_t level);
// What the build roster and the first flyer read of the profile at entry:
// its unlocked towers (when it can list them) and whether it had met flyers.
void writeHeaderRoster(replay::Header& h, SaveManager& profile);
// The hero a challenge's playback takes where live play reads the profile's
// selected hero: the recorder's, which the header names (empty when it had
// none). None outside playback and for a file that names no challenge.
const std::string* recordedChallengeHero(const replay::Header* playing);
// The perks a header's list names.
data::MasteryPerkMods recordedMasteryPerkMods(const std::vector<std::string>& owned);

}  // namespace hw::gameplay
