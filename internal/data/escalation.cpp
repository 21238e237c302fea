/*
 * Holds two fixed tables, the escalation cards and the corruption effects, with the code that
 * applies or draws from them. The cards are built on first access and get their colours in a
 * separate startup step that goes by row position. The corruption slots stay blank until
 * initCorruptionEffects fills them, so it has to run before RollCorruptionEffect can draw a real
 * entry. Neither table has a lock, and the two init functions write in place, so both must finish
 * before other threads read.
 */
#include "internal/data/escalation.hpp"

#include "internal/data/levels_startup.hpp"

namespace hw::data {

namespace {

// Each card is pushed with its texts and weight, then its effect fields are set through back(), so
// those lines must directly follow their own push. Row order matters too: initEscalationColors
// picks colours by position, and a card inserted in the middle shifts the colours of those after
// it.
std::vector<EscalationModifier>& escalationRows() {
    static std::vector<EscalationModifier> rows = [] {
        using E = EscalationModifier;
        auto card = [](const char* id, const char* name, const char* desc, int64_t weight) {
            E e;
            e.ID = id;
            e.Name = name;
            e.Description = desc;
            e.Weight = weight;
            return e;
        };
        std::vector<E> r;
        r.push_back(card("esc_swift", "Swift", "Enemies move 25% faster", 2));
        r.back().EnemySpeedMult = 1.25;
        r.push_back(card("esc_fortified", "Fortified", "Enemies have 30% more HP", 2));
        r.back().EnemyHealthMult = 1.3;
        r.push_back(card("esc_shielded", "Shielded", "All enemies gain a small shield", 3));
        r.back().EnemyShield = 20;
        r.push_back(card("esc_regen", "Regenerating", "Enemies heal 1% HP per second", 2));
        r.back().EnemyRegen = 0.01;
        r.push_back(card("esc_swarm", "Swarming", "Double spawns, half HP", 2));
        r.back().EnemyHealthMult = 0.5;
        r.push_back(card("esc_armored", "Armored", "All enemies gain +5 armor", 3));
        r.push_back(card("esc_evasive", "Evasive", "15% chance projectiles miss", 3));
        r.back().EvasionChance = 0.15;
        r.push_back(card("esc_resilient", "Resilient", "Slow effectiveness reduced 30%", 2));
        r.push_back(card("esc_frenzied", "Frenzied", "Enemies below 50% HP move 40% faster", 2));
        r.back().FrenziedSpeedMul = 1.4;
        r.push_back(card("esc_shortsight", "Shortsighted", "Tower range -20%", 2));
        r.back().TowerRangeMult = 0.8;
        r.push_back(card("esc_brittle", "Brittle Ammo", "All damage -15%", 2));
        r.back().TowerDamageMult = 0.85;
        r.push_back(card("esc_expensive", "Inflation", "Tower costs +25%", 2));
        r.back().TowerCostMult = 1.25;
        // A mixed card: 0.75 times the fire rate and 1.15 times the damage multiply to about 0.86
        // of the normal output.
        r.push_back(card("esc_slowfire", "Slow Burn", "Fire rate -25%, damage +15%", 1));
        r.back().TowerFireRate = 0.75;
        r.back().TowerDamageMult = 1.15;
        r.push_back(card("esc_norefund", "No Refunds", "Cannot sell towers", 3));
        r.back().NoSell = true;
        r.push_back(card("esc_limit", "Minimalist", "Maximum 10 towers on field", 4));
        r.back().MaxTowers = 10;
        r.push_back(card("esc_recession", "Recession", "Wave income -30%", 2));
        r.back().CurrencyMult = 0.7;
        r.push_back(card("esc_pressure", "Pressure", "Auto-send timer reduced to 15s", 1));
        r.back().AutoSendOverride = 15;
        r.push_back(card("esc_overclocked", "Overclocked", "Tower fire rate +15%", -1));
        r.back().TowerFireRate = 1.15;
        r.push_back(card("esc_boom", "Boom", "Wave income +50%", -1));
        r.back().CurrencyMult = 1.5;
        r.push_back(card("esc_lucky", "Lucky", "10% bonus crit chance on all towers", -1));
        r.back().CritChanceBonus = 0.1;
        r.push_back(card("esc_longrange", "Eagle Eye", "Tower range +25%", -1));
        r.back().TowerRangeMult = 1.25;
        r.push_back(card("esc_liquidation", "Liquidation", "Tower sell gives 100% refund", -1));
        r.back().SellRefundMult = 1.0;
        r.push_back(card("esc_toughskin", "Tough Skin", "+3 bonus lives", -2));
        r.back().BonusLives = 3;
        r.push_back(card("esc_glasscannon", "Glass Cannon", "Damage +40%, cost +60%", 1));
        r.back().TowerDamageMult = 1.4;
        r.back().TowerCostMult = 1.6;
        r.push_back(card("esc_tiny", "Tiny Terrors", "Enemies half size, double speed", 2));
        r.back().EnemySpeedMult = 2.0;
        r.push_back(card("esc_fogofwar", "Fog of War", "Enemy HP bars hidden", 1));
        r.back().HideEnemyHP = true;
        r.push_back(card("esc_speedrun", "Speed Demon", "Minimum game speed 1.5x", 1));
        r.back().MinGameSpeed = 1.5;
        return r;
    }();
    return rows;
}

// The index of a slot equals the effect's ID, which is why slot 0 is kept as a blank entry and
// real effects start at 1.
std::array<CorruptionEffectDef, 16>& corruptionSlots() {
    static std::array<CorruptionEffectDef, 16> slots{};
    return slots;
}

}  // namespace

// Folds the card's seven multipliers into m; its other fields, such as EnemyShield, NoSell or
// MaxTowers, are not touched here. Zero means the card does not set that multiplier, and skipping
// it keeps m from being wiped to zero. Effects compound: from 1, Brittle Ammo and then Glass
// Cannon give 0.85 * 1.4 = 1.19 tower damage. Applying the same card twice also compounds, so call
// it once per card taken.
void EscalationModifier::Apply(Modifier& m) const {
    if (EnemyHealthMult != 0) m.EnemyHealthMult *= EnemyHealthMult;
    if (EnemySpeedMult != 0) m.EnemySpeedMult *= EnemySpeedMult;
    if (TowerDamageMult != 0) m.TowerDamageMult *= TowerDamageMult;
    if (TowerRangeMult != 0) m.TowerRangeMult *= TowerRangeMult;
    if (TowerFireRate != 0) m.TowerFireRateMult *= TowerFireRate;
    if (TowerCostMult != 0) m.TowerCostMult *= TowerCostMult;
    if (CurrencyMult != 0) m.CurrencyMult *= CurrencyMult;
}

const std::vector<EscalationModifier>& EscalationModifiers() { return escalationRows(); }

void initEscalationColors() {
    const Color red{255, 60, 60, 255}, gold{255, 220, 60, 255}, green{60, 255, 120, 255};
    auto& rows = escalationRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const size_t n = i + 1;  // table rows count from 1
        // Row 13 is Slow Burn and rows 24 to 27 run from Glass Cannon to Speed Demon. Rows 18 to
        // 23, the cards with negative weights, turn green, and the remaining rows turn red.
        if (n == 13 || n >= 24) {
            rows[i].Color = gold;
        } else if (n >= 18) {
            rows[i].Color = green;
        } else {
            rows[i].Color = red;
        }
    }
}

std::string_view CorruptionCategoryName(CorruptionCategory c) {
    switch (c) {
        case CorruptionCategory::Negative: return "Negative";
        case CorruptionCategory::Positive: return "Positive";
        case CorruptionCategory::Chaotic: return "Chaotic";
    }
    // Reached when the value matches none of the enumerators, for example after a cast from a bad
    // number.
    return "Unknown";
}

const std::array<CorruptionEffectDef, 16>& CorruptionEffects() { return corruptionSlots(); }

void initCorruptionEffects() {
    using C = CorruptionCategory;
    // The three entries of each array belong to depths 0, 1 and 2. Effects 6, 8 and 15 use the
    // longer minimum; the maximum is shared.
    const std::array<double, 3> shortMin{15, 20, 25}, longMin{20, 25, 30}, max{30, 40, 50};
    auto& s = corruptionSlots();
    s[0] = CorruptionEffectDef{};
    // The last triple holds the draw weights by depth. Over slots 1 to 15 each column adds up to
    // 108, so a change to one weight shifts the odds of the others. Negative effects fall from 70
    // to 48 to 26 with depth, while positive ones rise from 18 to 32 to 44.
    s[1] = {1, "TARGETING GLITCH", "Tower targets random enemies in range", C::Negative, shortMin, max, {12, 8, 4}};
    s[2] = {2, "ECHO FIRE", "Tower fires ghost projectiles that deal no damage", C::Negative, shortMin, max, {10, 7, 3}};
    s[3] = {3, "FIXATION", "Tower locks onto one enemy, ignoring better targets", C::Negative, shortMin, max, {10, 7, 4}};
    s[4] = {4, "DRIFT", "Projectiles veer off-course", C::Negative, shortMin, max, {10, 7, 4}};
    s[5] = {5, "STUTTER", "Fire rate oscillates erratically", C::Negative, shortMin, max, {11, 8, 5}};
    s[6] = {6, "AMNESIA", "Tower drops one upgrade level", C::Negative, longMin, max, {8, 5, 3}};
    s[7] = {7, "LEAKING RANGE", "Range pulses between 60% and 100%", C::Negative, shortMin, max, {9, 6, 3}};
    s[8] = {8, "OVERCLOCK", "1.5x damage/range/fire rate, then goes dormant", C::Positive, longMin, max, {5, 9, 12}};
    s[9] = {9, "CORRUPTED ROUNDS", "+30% damage with a sickly tint", C::Positive, shortMin, max, {5, 8, 11}};
    s[10] = {10, "WILDCARD SYNERGY", "Random synergy with a nearby tower", C::Positive, shortMin, max, {3, 6, 8}};
    s[11] = {11, "SPLIT FIRE", "Projectiles fork into two on impact", C::Positive, shortMin, max, {3, 5, 7}};
    s[12] = {12, "PHASE SIGHT", "Can target phased (phantom) enemies", C::Positive, shortMin, max, {2, 4, 6}};
    s[13] = {13, "ELEMENT SHIFT", "Damage type randomizes every few seconds", C::Chaotic, shortMin, max, {7, 10, 13}};
    s[14] = {14, "INVERSION", "Targeting priority is reversed", C::Chaotic, shortMin, max, {7, 9, 12}};
    s[15] = {15, "DISPLACEMENT", "Tower teleports to a random tile", C::Chaotic, longMin, max, {6, 9, 13}};
}

// Draws an effect by weight, then a duration evenly between that effect's limits. Depth is clamped
// to 0 to 2 because it indexes the three-entry arrays. A successful roll takes two numbers from
// rng, the effect first, so changing that order changes the results for a given seed.
std::pair<CorruptionEffectID, double> RollCorruptionEffect(RandomSource& rng, int64_t depth, double positiveBias) {
    if (depth < 0) depth = 0;
    if (depth > 2) depth = 2;
    const auto d = static_cast<size_t>(depth);
    const auto& slots = corruptionSlots();
    auto weight = [&](const CorruptionEffectDef& e) {
        double w = e.Weight[d];
        // A bias of 0.5 at depth 0 raises the positive weights from 18 to 27 in total, lifting
        // their share from 18 of 108 to 27 of 117. Zero or negative bias changes nothing.
        if (e.Category == CorruptionCategory::Positive && positiveBias > 0) w *= 1 + positiveBias;
        return w;
    };
    double total = 0;
    for (const auto& e : slots) total += weight(e);
    const double r = rng.Float64();
    double sum = 0;
    for (const auto& e : slots) {
        sum += weight(e);
        // The comparison is strict so that a slot of weight zero cannot be picked, even when r is
        // 0. With r = 0.5 at depth 0 and no bias the target is 54: the running sum is 53 after
        // effect 5 and 61 after effect 6, so effect 6 is chosen. A u of 0.5 then gives 20 + 0.5 *
        // 10 = 25.
        if (sum > r * total) {
            const double u = rng.Float64();
            return {e.ID, e.DurationMin[d] + u * (e.DurationMax[d] - e.DurationMin[d])};
        }
    }
    // Reached when no running sum exceeds the target, as when all weights are zero; the result is
    // then effect 1 for 20, and just one number has been drawn.
    return {1, 20};
}

}  // namespace hw::data
