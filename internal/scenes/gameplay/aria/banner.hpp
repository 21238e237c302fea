#pragma once

// The evolution banner (the first synergy at level 10 opens evolutions) and
// the upgrade tutorials that campaign victories on levels 2 to 6 announce.

#include <cstdint>
#include <string_view>

#include "internal/data/star_upgrades.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"

namespace hw::gameplay {

class Scene;

// What the banner and the upgrade tutorials need of the profile: an optional
// ability of the save manager. Without it neither runs.
class guidedProgressProfile {
public:
    virtual ~guidedProgressProfile() = default;
    virtual bool IsFirstEvolutionTutorialSeen() = 0;
    virtual void MarkFirstEvolutionTutorialSeen() = 0;
    virtual bool HasSeenUpgradeTutorial(std::string_view topic) = 0;
    virtual bool IsUpgradeTutorialDone(std::string_view topic) = 0;
    virtual void SetUpgradeTutorialSeen(std::string_view topic) = 0;
    virtual void AddBonusStars(int64_t n) = 0;
    virtual void AddBonusMasteryStars(int64_t n) = 0;
    // The ledgers the "already used" tests read.
    virtual int64_t UnlockedSkillCount(std::string_view tower) = 0;
    virtual int64_t HeroSkillCount(std::string_view hero) = 0;
    virtual data::StarUpgradeSet OwnedStarUpgrades() = 0;
    virtual int64_t UnlockedARIAAbilityCount() = 0;
};

inline constexpr double evolutionBannerSeconds = 10;

// The synergy discovery's check: a synergy reached level 10 with at least two
// evolution paths; starts the banner once per profile.
void noteSynergyEvolutionReady(ariaRoom s, int64_t synergyLevel, int64_t evolutionPaths);
// Once per update tick with 1/60 s.
void updateEvolutionTutorialBanner(ariaRoom s, double dt);
// The banner counts down and is drawn only while nothing else holds the player.
bool evolutionBannerVisible(ariaRoomView s);
// A modal of the gameplay scene holds the focus.
bool gameplayModalFocusOpen(ariaRoomView s);

void triggerUpgradeTutorials(ariaRoom s);
bool playerAlreadyUsedUpgradeSystem(ariaRoom s, std::string_view topic);
// An upgrade tutorial the profile has seen and not done: the campaign's end
// screen then leads to the hub, where it waits.
bool hasPendingUpgradeTutorial(ariaRoom s);
bool hasPendingUpgradeTutorial(const sceneHostServices& host);

}  // namespace hw::gameplay
