/*
 * Supplies the multipliers for the difficulty tiers and for the daily trial. Tier functions map a
 * tier to its name, colour, crystal factor and modifier row, and treat unknown values as Normal.
 * The daily trial turns a calendar date into a seed and draws a level and some rows of a fixed
 * pool from it, so the same date gives the same trial. CombineModifiers multiplies such a list
 * into one record.
 */
#include "internal/data/difficulty.hpp"

#include <utility>

#include "internal/core/format.hpp"
#include "internal/data/levels.hpp"
#include "internal/data/random_source.hpp"
#include "internal/core/localtime.hpp"

namespace hw::data {

Modifier NeutralModifier() { return Modifier{}; }

std::string_view Name(DifficultyTier t) {
    switch (t) {
        case DifficultyTier::Easy: return "EASY";
        case DifficultyTier::Hard: return "HARD";
        case DifficultyTier::Extreme: return "EXTREME";
        default: return "NORMAL";
    }
}

data::Color TierColor(DifficultyTier t) {
    switch (t) {
        case DifficultyTier::Easy: return {0, 255, 100, 255};
        case DifficultyTier::Hard: return {255, 150, 0, 255};
        case DifficultyTier::Extreme: return {255, 50, 50, 255};
        default: return {0, 255, 255, 255};
    }
}

double CrystalMult(DifficultyTier t) {
    switch (t) {
        case DifficultyTier::Easy: return 0.5;
        case DifficultyTier::Hard: return 1.5;
        case DifficultyTier::Extreme: return 2.0;
        default: return 1.0;
    }
}

std::vector<DifficultyTier> AllDifficultyTiers() {
    return {DifficultyTier::Easy, DifficultyTier::Normal, DifficultyTier::Hard, DifficultyTier::Extreme};
}

// Keys don't collide as long as the tier is 0 to 3: level 3 Extreme is 15 and level 4 Easy is 16.
// A larger tier would run into the next level's keys.
int64_t DiffKey(int64_t level, DifficultyTier tier) { return level * 4 + static_cast<int64_t>(tier); }

namespace {

// The eight numbers share one type, so two swapped arguments still compile; check their order
// against this list. Fire rate has no parameter and stays at 0, meaning not set.
Modifier row(const char* id, const char* name, const char* desc, double health, double speed, double damage,
             double tDamage, double range, double cost, double currency, double lives) {
    Modifier m;
    m.ID = id;
    m.Name = name;
    m.Description = desc;
    m.EnemyHealthMult = health;
    m.EnemySpeedMult = speed;
    m.EnemyDamageMult = damage;
    m.TowerDamageMult = tDamage;
    m.TowerRangeMult = range;
    m.TowerCostMult = cost;
    m.TowerFireRateMult = 0;
    m.CurrencyMult = currency;
    m.StartingLivesMult = lives;
    return m;
}

}  // namespace

// Enemy damage and tower range stay at 1.0 in all four tiers; the other columns carry the
// difference.
Modifier DifficultyModifier(DifficultyTier t) {
    switch (t) {
        case DifficultyTier::Easy:
            return row("diff_easy", "Easy", "Reduced difficulty", 0.7, 0.85, 1.0, 1.15, 1.0, 0.9, 1.15, 1.25);
        case DifficultyTier::Hard:
            return row("diff_hard", "Hard", "Increased difficulty", 1.4, 1.15, 1.0, 0.9, 1.0, 1.15, 0.85, 0.75);
        case DifficultyTier::Extreme:
            return row("diff_extreme", "Extreme", "Maximum difficulty", 2.0, 1.3, 1.0, 0.8, 1.0, 1.3, 0.75, 0.5);
        default:
            return row("diff_normal", "Normal", "Standard difficulty", 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0);
    }
}

// Factors on the same field multiply: Glass Cannon with Premium Parts gives a tower cost of 1.2 *
// 1.35 = 1.62. An empty list leaves every multiplier at 1.
Modifier CombineModifiers(const std::vector<Modifier>& mods) {
    Modifier out;
    out.ID = "combined";
    out.Name = "Daily Modifiers";
    // A fresh Modifier has 0 here, and a product that starts at 0 would stay there. The result
    // thus always has a fire rate, unlike the neutral record.
    out.TowerFireRateMult = 1.0;
    for (const auto& m : mods) {
        out.EnemyHealthMult *= m.EnemyHealthMult;
        out.EnemySpeedMult *= m.EnemySpeedMult;
        out.EnemyDamageMult *= m.EnemyDamageMult;
        out.TowerDamageMult *= m.TowerDamageMult;
        out.TowerRangeMult *= m.TowerRangeMult;
        out.TowerCostMult *= m.TowerCostMult;
        // A row with 0 sets no fire rate; multiplying by it would wipe out what the other rows
        // set.
        if (m.TowerFireRateMult != 0) out.TowerFireRateMult *= m.TowerFireRateMult;
        out.CurrencyMult *= m.CurrencyMult;
        out.StartingLivesMult *= m.StartingLivesMult;
    }
    return out;
}

// Built once, on the first call. The order of the rows matters: the daily shuffle works on
// positions, so adding, removing or moving a row changes which modifiers a date gets.
const std::vector<Modifier>& dailyModifierPool() {
    static const std::vector<Modifier> pool = [] {
        auto one = [](const char* id, const char* name, const char* desc) {
            // Starts from a row of ones; each entry then changes its own fields through p.back(),
            // which must directly follow its push_back.
            return row(id, name, desc, 1, 1, 1, 1, 1, 1, 1, 1);
        };
        std::vector<Modifier> p;
        p.push_back(one("fast_enemies", "Swift Assault", "Enemies move 30% faster"));
        p.back().EnemySpeedMult = 1.3;
        p.push_back(one("tough_enemies", "Fortified", "Enemies have 40% more health"));
        p.back().EnemyHealthMult = 1.4;
        p.push_back(one("cheap_towers", "Fire Sale", "Towers cost 25% less"));
        p.back().TowerCostMult = 0.75;
        p.push_back(one("expensive_towers", "Premium Parts", "Towers cost 35% more"));
        p.back().TowerCostMult = 1.35;
        p.push_back(one("glass_cannon", "Glass Cannon", "Towers deal 50% more damage but cost 20% more"));
        p.back().TowerDamageMult = 1.5;
        p.back().TowerCostMult = 1.2;
        p.push_back(one("short_range", "Close Quarters", "Tower range reduced by 25%"));
        p.back().TowerRangeMult = 0.75;
        p.push_back(one("long_range", "Eagle Eye", "Tower range increased by 25%"));
        p.back().TowerRangeMult = 1.25;
        p.push_back(one("rich_start", "Inheritance", "Start with 50% more currency"));
        p.back().CurrencyMult = 1.5;
        p.push_back(one("poor_start", "Humble Beginnings", "Start with 30% less currency"));
        p.back().CurrencyMult = 0.7;
        p.push_back(one("fragile", "Fragile", "Start with only 10 lives"));
        // The factor 0.5 gives the 10 lives of the text for a base of 20.
        p.back().StartingLivesMult = 0.5;
        p.push_back(one("resilient", "Resilient", "Start with 50% more lives"));
        p.back().StartingLivesMult = 1.5;
        p.push_back(one("double_trouble", "Double Trouble", "Enemies have 25% more health but drop 25% more currency"));
        p.back().EnemyHealthMult = 1.25;
        p.back().CurrencyMult = 1.25;
        return p;
    }();
    return pool;
}

DailyTrialConfig GetDailyTrialConfigForDate(const std::tm& date) {
    const int64_t year = date.tm_year + 1900, month = date.tm_mon + 1, day = date.tm_mday;
    DailyTrialConfig c;
    // std::tm counts years from 1900 and months from 0, hence the corrections above. 7 March 2025
    // gives 20250000 + 300 + 7 = 20250307.
    c.Seed = year * 10000 + month * 100 + day;
    auto rng = newSimulationRandom(c.Seed);
    // Level, count and shuffle draw from one generator in this order; swapping them or adding a
    // draw in between changes the trial of every date. The + 1 turns the zero-based draw into a
    // level number from 1.
    c.Level = rng->Intn(TotalLevels()) + 1;
    // Gives two or three modifiers.
    int64_t count = rng->Intn(2) + 2;
    // A copy, because the shuffle reorders it and the shared pool must keep its order for the next
    // call.
    std::vector<Modifier> pool = dailyModifierPool();
    rng->Shuffle(static_cast<int64_t>(pool.size()),
                 [&](int64_t i, int64_t j) { std::swap(pool[static_cast<size_t>(i)], pool[static_cast<size_t>(j)]); });
    if (count > static_cast<int64_t>(pool.size())) count = static_cast<int64_t>(pool.size());
    // Taking the front of a shuffled list means no row comes twice. Opposite rows can still meet:
    // Fire Sale with Premium Parts gives 0.75 * 1.35 = 1.0125.
    c.Modifiers.assign(pool.begin(), pool.begin() + count);
    c.Date = Sprintf("%04d-%02d-%02d", year, month, day);
    return c;
}

DailyTrialConfig GetDailyTrialConfig() {
    std::time_t now = std::time(nullptr);
    // The day changes at local midnight, so two time zones can have different trials at the same
    // moment.
    return GetDailyTrialConfigForDate(LocalTime(now));
}

}  // namespace hw::data
