#pragma once

// One campaign level as the hub lists it, and what the hub draws of it.

#include <cstdint>
#include <string>
#include <vector>

#include "internal/geom/vec2.hpp"

namespace hw::data {
struct EnemyDef;
}

namespace hw::stageselect {

// One campaign level with its saved progress, rebuilt on every entry.
struct LevelInfo {
    int64_t ID = 0;
    std::string Name, Description;
    int64_t Waves = 0;
    bool Unlocked = false, Completed = false;
    int64_t BestScore = 0, StarRating = 0;
    bool MasteryCompleted = false;
    int64_t EndlessHighWave = 0, EndlessHighScore = 0;
    // The card offers ENDLESS: the level is completed and the ENDLESS mode's gate is open.
    bool EndlessOpen = false;
};

// What the hub draws of one level that does not change during a visit.
struct levelPresentation {
    std::string title, phoneTitle, dailyTitle, waveLine, best, endless, base, currency, lives, waves, notes, mastery;
    std::string phoneStatus, phoneStars;  // the phone overlay's progress line and star count
    bool hasMastery = false;
    std::vector<std::vector<geom::Vec2>> routes;
    std::vector<geom::Vec2> cores;
    std::vector<const data::EnemyDef*> enemies;
    int64_t enemyTypes = 0;
};

}  // namespace hw::stageselect
