#pragma once

// The encounter's income by wave: what kills, wave-clear rewards and credits
// counted as income brought in during the running wave, and what the last
// cleared wave brought. Two figures in the World; nothing grows in play.

#include <cstdint>

namespace hw::gameplay {

struct waveIncomeTally {
    int64_t currentWaveIncome = 0;
    int64_t lastWaveIncome = 0;

    void add(int64_t amount) { currentWaveIncome += amount; }
    // A cleared wave closes the running figure.
    void waveCleared() {
        lastWaveIncome = currentWaveIncome;
        currentWaveIncome = 0;
    }
};

}  // namespace hw::gameplay
