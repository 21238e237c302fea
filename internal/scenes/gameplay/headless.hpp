#pragma once

// An encounter played without a window or a player profile: the host's
// services answer neutrally. The headless runner, the acceptance tests and the
// benchmarks set encounters up through it.

#include <cstdint>

#include "internal/scenes/gameplay/neutral.hpp"
#include "internal/scenes/gameplay/scene.hpp"

namespace hw::gameplay {

struct headlessEncounter {
    neutralAudio audio;
    neutralSaveManager saves;
    neutralSceneSetter host;
    Scene scene;

    // Loads the content and the package tables once per process.
    headlessEncounter();
    ~headlessEncounter();
    headlessEncounter(const headlessEncounter&) = delete;
    headlessEncounter& operator=(const headlessEncounter&) = delete;

    // Enters a campaign level. workers 0 takes the processor count (at most 4).
    void enterCampaign(int64_t level, int64_t seed, int64_t difficulty, int64_t workers);
};

}  // namespace hw::gameplay
