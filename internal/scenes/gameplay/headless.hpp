#pragma once

// An encounter played without a window or a player profile: the host's
// services answer neutrally. The headless runner, the acceptance tests and the
// benchmarks set encounters up through it.

#include <cstdint>
#include <limits>
#include <memory>

#include "internal/scenes/gameplay/input/roster.hpp"
#include "internal/scenes/gameplay/host/neutral.hpp"

namespace hw::gameplay {

class Scene;

// A profile that has just reached reachedLevel: the towers unlocked by then,
// flyers met, and the hero it names (none by default).
class headlessProfile final : public neutralSaveManager, public unlockedTowerReader {
public:
    // Past every unlock: the build list holds every tower.
    static constexpr int64_t everyUnlock = std::numeric_limits<int64_t>::max();
    int64_t reachedLevel = 1;
    std::string selectedHero;
    bool damageNumbers = false;  // the player's switch; off as with no settings kept
    int64_t maxReplays = 100;
    std::string GetSelectedHero() override { return selectedHero; }
    int64_t GetMaxReplays() override { return maxReplays; }
    bool IsShowDamageNums() override { return damageNumbers; }
    void GetUnlockedTowersInto(std::vector<std::string>& out) override;
    bool HasSeenFlyingEnemies() override { return true; }
};

struct headlessEncounter {
    neutralAudio audio;
    headlessProfile saves;
    neutralSceneSetter host;
    // Held apart, so that including this parses no scene; the sources that
    // drive the scene include its header.
    std::unique_ptr<Scene> held;
    Scene& scene;

    // Loads the content and the package tables once per process.
    headlessEncounter();
    ~headlessEncounter();
    headlessEncounter(const headlessEncounter&) = delete;
    headlessEncounter& operator=(const headlessEncounter&) = delete;

    // Enters a campaign level. workers 0 takes the processor count (at most 4).
    void enterCampaign(int64_t level, int64_t seed, int64_t difficulty, int64_t workers);
    // Enters an open field, the benchmarks' and capacity tests' ground: a
    // custom level with one straight route across the screen, ample currency
    // and lives, seed 1, and no wave until one is started. level picks the
    // level-based rules (a Reprise from level 8 on).
    void enterOpenField(int64_t level, int64_t workers);
};

}  // namespace hw::gameplay
