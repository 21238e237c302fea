#pragma once

// The encounter's skill scoring as the tick keeps it.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "internal/data/ids.hpp"

namespace hw::gameplay {

struct scoreBonusEntry {
    std::string Label;
    int64_t Amount = 0;
};

// The encounter's skill scoring: the early-call multiplier, the wave par
// time bonus and what the end-of-level bonuses read.
struct scoreSkillState {
    double mult = 1;
    std::string multText;
    int64_t multTextValue = -1;
    double waveElapsed = 0;
    double waveTargetTime = 0;
    int64_t waveBonus = 0;
    bool waveBonusActive = false;
    bool livesLost = false;
    bool paused = false;
    int64_t wavesTotal = 0;
    int64_t wavesEarly = 0;
    std::unordered_map<data::TowerID, bool, data::IDHash, data::IDEqual> towerTypes;
    std::vector<scoreBonusEntry> endBreakdown;

    // The multiplier as the score factor: never below 1.
    double factor() const { return mult < 1 ? 1 : mult; }
};

}  // namespace hw::gameplay
