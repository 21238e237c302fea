#pragma once

// The wave bonus and difficulty formulas. Pure functions: the products are
// evaluated in a fixed order because replays depend on them.

#include <cstdint>

namespace hw::gameplay::wavegen {

// The early-send bonus at its fullest.
int64_t MaxBonus(int64_t number);
// The bonus for sending while the oldest live wave has run for timer seconds.
int64_t ActiveBonus(double timer, int64_t number);
// The bonus for sending during the cooldown between waves: at most a quarter.
int64_t CooldownBonus(double cooldown, double cooldownMax, int64_t number);
double DifficultyMultiplier(int64_t wave, double perWave, double base);
double EndlessDifficultyMultiplier(int64_t wave, int64_t authored, double base, double perWave, double a, double b);

}  // namespace hw::gameplay::wavegen
