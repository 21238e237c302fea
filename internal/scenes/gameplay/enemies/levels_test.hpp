#pragma once

// The small levels the enemy tests share, on a World and on a whole scene
// alike.

#include <cstdint>
#include <utility>
#include <vector>

#include "internal/data/levels.hpp"
#include "internal/data/waves.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"

namespace hw::gameplay::enemyLevels {

// Straight routes, 150 apart, each with the points given.
inline data::LevelDef routesLevel(int routes, int points) {
    data::LevelDef level;
    level.ID = 903;
    for (int r = 0; r < routes; ++r) {
        data::EnemyPath p;
        double y = 200 + 150 * r;
        for (int k = 0; k < points; ++k) p.Points.push_back({100 + 1500.0 * k / (points - 1), y});
        level.Paths.push_back(p);
    }
    level.CorePosition = {1600, 200};
    level.StartingCurrency = 100;
    level.StartingLives = 20;
    level.DifficultyMult = 1;
    return level;
}

// Core hits, the enemy phase and the level's end, on one route.
inline data::LevelDef waveTestLevel() {
    data::LevelDef level;
    level.ID = 902;
    level.Paths.push_back({{{100, 500}, {900, 500}, {1700, 500}}});
    level.CorePosition = {1700, 500};
    level.StartingCurrency = 100;
    level.StartingLives = 20;
    level.DifficultyMult = 1;
    return level;
}

// Three routes of six points, a plan that holds the omega core.
inline data::LevelDef threeRoutes() {
    data::LevelDef level;
    level.ID = 904;
    for (int r = 0; r < 3; ++r) {
        data::EnemyPath p;
        for (int k = 0; k < 6; ++k) p.Points.push_back({100 + 300.0 * k, 200 + 150.0 * r});
        level.Paths.push_back(p);
    }
    level.CorePosition = {1600, 200};
    level.StartingCurrency = 100;
    level.StartingLives = 20;
    level.DifficultyMult = 1;
    return level;
}

// A wave of the given groups.
inline data::WaveDef wave(int64_t number, std::vector<data::WaveSpawn> groups) {
    data::WaveDef w;
    w.Number = number;
    w.Spawns = std::move(groups);
    return w;
}

}  // namespace hw::gameplay::enemyLevels
