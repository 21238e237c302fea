/*
 * Turns send times into whole-number bonuses and wave numbers into difficulty factors; both timed
 * bonuses scale MaxBonus and truncate.
 */
#include "internal/scenes/gameplay/wavegen/wavegen.hpp"

#include <cmath>

#include "internal/pmath/pmath.hpp"

namespace hw::gameplay::wavegen {

int64_t MaxBonus(int64_t number) { return 15 * number + 50; }

int64_t ActiveBonus(double timer, int64_t number) {
    int64_t m = MaxBonus(number);
    if (timer <= 3) return m;
    // Full for 3 s, then linear to zero over 30 s: wave 1 at 18 s has f = 0.5, so 65 becomes 32.5
    // and returns 32.
    double f = (timer - 3) / 30;
    if (f >= 1) return 0;
    return int64_t(double(m) * (1 - f));
}

int64_t CooldownBonus(double cooldown, double cooldownMax, int64_t number) {
    // The negated tests also send NaN to 0.
    if (!(cooldown > 0) || !(cooldownMax > 0)) return 0;
    int64_t q = MaxBonus(number) / 4;
    return int64_t(cooldown / cooldownMax * double(q));
}

double DifficultyMultiplier(int64_t wave, double perWave, double base) {
    return (double(wave - 1) * perWave + 1) * base;
}

double EndlessDifficultyMultiplier(int64_t wave, int64_t authored, double base, double perWave, double a, double b) {
    int64_t d = wave - authored;
    if (d <= 0) return DifficultyMultiplier(wave, perWave, base);
    double dd = double(d);
    double v = (double(authored - 1) * perWave + 1 + (a + b * dd) * dd) * base;
    // The exponent starts from 0 at d = 180, so the curve has no jump there.
    if (d > 180) v *= pmath::Exp(0.05 * double(d - 180));
    return v;
}

}  // namespace hw::gameplay::wavegen
