/*
 * Holds the tables for progress kept between runs, namely archetype mastery, tower mutations and
 * bought upgrades, and the arithmetic over them. XP turns into a mastery level, and the rows up to
 * that level fold into one MasteryMods, which can print itself as a short summary. Upgrade levels
 * pass through a clamp against the table before use, and prices grow from the base cost by level.
 * CalculateShards turns a finished run into currency. The tables are fixed data, so the spans and
 * pointers handed out stay valid for the whole program.
 */
#include "internal/rogue/meta.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "internal/core/format.hpp"
#include "internal/core/numconv.hpp"
#include "internal/rogue/archetypes.hpp"
#include "internal/pmath/pmath.hpp"

namespace hw::rogue {

namespace {

// Ten rows per archetype, levels 1 to 10 in order. MasteryLevels finds a block by enum value times
// ten, so blocks must follow the enum's order and none may gain or lose a row. The numbers in
// braces are damage, range, fire rate and cooldown multipliers, then lives, credits and shards; 1
// and 0 mean no effect. The text is not derived from them, so a change of balance must be made in
// both.
constexpr MasteryLevel masteryTable[50] = {
    {ArchetypeID::OVERTURE, 1, "ATTACK AMPLIFIER", "+2% tower damage", {1.02, 1, 1, 1, 0, 0, 0}},
    {ArchetypeID::OVERTURE, 2, "RAPID ASSAULT", "+3% fire rate", {1, 1, 1.03, 1, 0, 0, 0}},
    {ArchetypeID::OVERTURE, 3, "REINFORCED CORE", "+1 starting life", {1, 1, 1, 1, 1, 0, 0}},
    {ArchetypeID::OVERTURE, 4, "OVERDRIVE PROTOCOL", "+3% tower damage", {1.03, 1, 1, 1, 0, 0, 0}},
    {ArchetypeID::OVERTURE, 5, "SIGNAL HARVEST", "+5 bonus shards", {1, 1, 1, 1, 0, 0, 5}},
    {ArchetypeID::OVERTURE, 6, "SUSTAINED FIRE", "+2% fire rate", {1, 1, 1.02, 1, 0, 0, 0}},
    {ArchetypeID::OVERTURE, 7, "SUPPLY CACHE", "+10 starting credits", {1, 1, 1, 1, 0, 10, 0}},
    {ArchetypeID::OVERTURE, 8, "POWER SURGE", "+3% tower damage", {1.03, 1, 1, 1, 0, 0, 0}},
    {ArchetypeID::OVERTURE, 9, "HARDENED SHELL", "+1 starting life", {1, 1, 1, 1, 1, 0, 0}},
    {ArchetypeID::OVERTURE, 10, "FORTISSIMO", "+5% tower damage, +10 shards", {1.05, 1, 1, 1, 0, 0, 10}},
    {ArchetypeID::ADAGIO, 1, "EXTENDED REACH", "+2% tower range", {1, 1.02, 1, 1, 0, 0, 0}},
    {ArchetypeID::ADAGIO, 2, "TEMPORAL DRIFT", "-3% ARIA cooldowns", {1, 1, 1, 0.97, 0, 0, 0}},
    {ArchetypeID::ADAGIO, 3, "SHIELDED NEXUS", "+1 starting life", {1, 1, 1, 1, 1, 0, 0}},
    {ArchetypeID::ADAGIO, 4, "WIDE SPECTRUM", "+3% tower range", {1, 1.03, 1, 1, 0, 0, 0}},
    {ArchetypeID::ADAGIO, 5, "DATA SIPHON", "+5 bonus shards", {1, 1, 1, 1, 0, 0, 5}},
    {ArchetypeID::ADAGIO, 6, "CHRONO SHIFT", "-2% ARIA cooldowns", {1, 1, 1, 0.98, 0, 0, 0}},
    {ArchetypeID::ADAGIO, 7, "SUPPLY LINE", "+10 starting credits", {1, 1, 1, 1, 0, 10, 0}},
    {ArchetypeID::ADAGIO, 8, "DEEP SCAN", "+3% tower range", {1, 1.03, 1, 1, 0, 0, 0}},
    {ArchetypeID::ADAGIO, 9, "FORTIFIED GRID", "+1 starting life", {1, 1, 1, 1, 1, 0, 0}},
    {ArchetypeID::ADAGIO, 10, "OMNISCIENCE", "+5% tower range, +10 shards", {1, 1.05, 1, 1, 0, 0, 10}},
    {ArchetypeID::STACCATO, 1, "RAPID CADENCE", "+2% fire rate", {1, 1, 1.02, 1, 0, 0, 0}},
    {ArchetypeID::STACCATO, 2, "IMPACT DRIVER", "+2% tower damage", {1.02, 1, 1, 1, 0, 0, 0}},
    {ArchetypeID::STACCATO, 3, "BACKUP SYSTEMS", "+1 starting life", {1, 1, 1, 1, 1, 0, 0}},
    {ArchetypeID::STACCATO, 4, "DOUBLE TIME", "+3% fire rate", {1, 1, 1.03, 1, 0, 0, 0}},
    {ArchetypeID::STACCATO, 5, "FRAGMENT CACHE", "+5 bonus shards", {1, 1, 1, 1, 0, 0, 5}},
    {ArchetypeID::STACCATO, 6, "KINETIC BOOST", "+2% tower damage", {1.02, 1, 1, 1, 0, 0, 0}},
    {ArchetypeID::STACCATO, 7, "RESOURCE BURST", "+10 starting credits", {1, 1, 1, 1, 0, 10, 0}},
    {ArchetypeID::STACCATO, 8, "OVERCLOCK", "+3% fire rate", {1, 1, 1.03, 1, 0, 0, 0}},
    {ArchetypeID::STACCATO, 9, "REDUNDANT CORE", "+1 starting life", {1, 1, 1, 1, 1, 0, 0}},
    {ArchetypeID::STACCATO, 10, "BULLET STORM", "+5% fire rate, +10 shards", {1, 1, 1.05, 1, 0, 0, 10}},
    {ArchetypeID::CRESCENDO, 1, "RISING POWER", "+2% tower damage", {1.02, 1, 1, 1, 0, 0, 0}},
    {ArchetypeID::CRESCENDO, 2, "EXPANDING WAVE", "+2% tower range", {1, 1.02, 1, 1, 0, 0, 0}},
    {ArchetypeID::CRESCENDO, 3, "STABILIZER", "+1 starting life", {1, 1, 1, 1, 1, 0, 0}},
    {ArchetypeID::CRESCENDO, 4, "TEMPO SHIFT", "+2% fire rate", {1, 1, 1.02, 1, 0, 0, 0}},
    {ArchetypeID::CRESCENDO, 5, "RESONANCE TAP", "+5 bonus shards", {1, 1, 1, 1, 0, 0, 5}},
    {ArchetypeID::CRESCENDO, 6, "CRESCENDO PULSE", "+2% tower damage", {1.02, 1, 1, 1, 0, 0, 0}},
    {ArchetypeID::CRESCENDO, 7, "WAR CHEST", "+15 starting credits", {1, 1, 1, 1, 0, 15, 0}},
    {ArchetypeID::CRESCENDO, 8, "BROADBAND", "+2% tower range", {1, 1.02, 1, 1, 0, 0, 0}},
    {ArchetypeID::CRESCENDO, 9, "FAILSAFE", "+1 starting life", {1, 1, 1, 1, 1, 0, 0}},
    {ArchetypeID::CRESCENDO,
     10,
     "HARMONIC CONVERGENCE",
     "+3% all tower stats, +10 shards",
     {1.03, 1.03, 1.03, 1, 0, 0, 10}},
    {ArchetypeID::CACOPHONY, 1, "MARKET DISRUPTION", "+10 starting credits", {1, 1, 1, 1, 0, 10, 0}},
    {ArchetypeID::CACOPHONY, 2, "VOLATILE CHARGE", "+2% tower damage", {1.02, 1, 1, 1, 0, 0, 0}},
    {ArchetypeID::CACOPHONY, 3, "ENTROPY SHIELD", "+1 starting life", {1, 1, 1, 1, 1, 0, 0}},
    {ArchetypeID::CACOPHONY, 4, "BLACK MARKET", "+10 starting credits", {1, 1, 1, 1, 0, 10, 0}},
    {ArchetypeID::CACOPHONY, 5, "NOISE HARVEST", "+5 bonus shards", {1, 1, 1, 1, 0, 0, 5}},
    {ArchetypeID::CACOPHONY, 6, "CHAOTIC BURST", "+2% fire rate", {1, 1, 1.02, 1, 0, 0, 0}},
    {ArchetypeID::CACOPHONY, 7, "MARKET SURGE", "+15 starting credits", {1, 1, 1, 1, 0, 15, 0}},
    {ArchetypeID::CACOPHONY, 8, "FEEDBACK LOOP", "+3% tower damage", {1.03, 1, 1, 1, 0, 0, 0}},
    {ArchetypeID::CACOPHONY, 9, "CHAOS ENGINE", "+1 starting life", {1, 1, 1, 1, 1, 0, 0}},
    {ArchetypeID::CACOPHONY,
     10,
     "ECONOMIC SINGULARITY",
     "+20 credits, +5% damage, +10 shards",
     {1.05, 1, 1, 1, 0, 20, 10}},
};

// Built once, on the first call, and kept for the rest of the program, so pointers and spans into
// it stay valid. The leading number is what AppliedMutation records are matched against:
// renumbering an entry changes what an already applied mutation means.
const std::array<TowerMutation, 10>& mutations() {
    static const std::array<TowerMutation, 10> m{{
        {0, "Split Shot", "Fires 2 projectiles at 75% damage each"},
        {1, "Piercing Rounds", "+2 pierce through enemies"},
        {2, "Vampiric Rounds", "Heal 1 life per 25 kills"},
        {3, "Overclock", "+30% fire rate, +10% range"},
        {4, "Heavy Rounds", "+50% damage, -20% fire rate"},
        {5, "Chain Master", "+2 chain bounce targets"},
        {6, "Executioner", "+100% damage to enemies below 20% HP"},
        {7, "Frost Touch", "Attacks slow enemies 15% for 1s"},
        {8, "Bounty Hunter", "Kills give +1 bonus currency"},
        {9, "Sniper Protocol", "+40% range, +20% crit, -15% fire rate"},
    }};
    return m;
}

// After the texts come the highest level, the base cost and the cost growth per level. The ID is
// the key under which levels are stored and looked up, so renaming one makes its stored level read
// as 0. The array size is written out and must grow with a new row.
constexpr RogueUpgrade upgrades[35] = {
    {"wider_draft", "Wider Net", "Tower draft offers +1 choice per level", 2, 60, 2.0},
    {"bonus_life", "Safety Net", "+1 starting life per level", 3, 100, 1.8},
    {"shop_discount", "Haggling", "Shop prices -10% per level", 3, 80, 1.8},
    {"shard_bonus", "Data Mining", "+10% shard earnings per level", 3, 120, 1.7},
    {"starting_currency", "Seed Capital", "+20 starting credits per level", 3, 75, 1.8},
    {"extra_reprise", "Temporal Buffer", "+1 Reprise use", 1, 200, 1.0},
    {"skill_draft_pool", "Deep Archive", "Rarer skill draft options per level", 2, 150, 1.7},
    {"rest_heal", "Recovery Protocol", "Rest heals +2 extra per level", 2, 80, 1.8},
    {"precision_optics", "Precision Optics", "+5% tower range per level", 3, 90, 1.8},
    {"overclock", "Overclock", "+5% fire rate per level", 3, 90, 1.8},
    {"ground_fire_training", "Ground Fire Training", "+10% ground-vs-flying damage per level", 3, 75, 1.7},
    {"armor_piercing", "Armor Piercing Rounds", "+5% armor piercing per level", 3, 100, 1.8},
    {"arsenal_expansion", "Arsenal Expansion", "+1 tower cap per level", 2, 160, 2.0},
    {"starting_skill", "Bootloader", "Random T1 skill for starter tower per level", 2, 120, 1.9},
    {"relic_magnetism", "Relic Magnetism", "+1 relic draft choice per level", 2, 110, 1.8},
    {"event_reroll", "Fate Circuit", "Reroll one event per act", 1, 130, 1.0},
    {"combat_pay", "Combat Pay", "+3 bonus credits per combat node per level", 3, 80, 1.7},
    {"free_reroll", "Bargain Hunter", "1 free shop reroll per visit per level", 2, 100, 1.8},
    {"fortified_core", "Fortified Core", "Core absorbs +1 leak per level before lives are lost", 2, 140, 1.9},
    {"aria_tuning", "ARIA Tuning", "-10% ARIA cooldowns per level", 3, 110, 1.8},
    {"starter_reroll", "Second Look", "Reroll initial tower draft once per level", 2, 90, 1.9},
    {"draft_reroll", "Recalibrate", "Reroll upgrade draft once per level", 2, 100, 1.9},
    {"veteran_bonus", "Veteran's Bounty", "+3% score per level", 5, 200, 2.0},
    {"emergency_shield", "Emergency Shield", "Start each act with 1 shield charge per level", 2, 300, 2.2},
    {"scavenger", "Scavenger Protocol", "+8% enemy currency drops per level", 3, 175, 2.0},
    {"deep_pockets", "Deep Pockets", "Raise the in-combat starting-credit cap by 25 per level", 3, 150, 1.9},
    {"relic_affinity", "Relic Affinity", "Relic effects +10% stronger per level", 3, 250, 2.1},
    {"wave_intel", "Wave Intel", "See next wave composition 1 wave earlier per level", 2, 200, 2.0},
    {"critical_systems", "Critical Systems", "+3% chance towers deal 2x damage per level", 5, 225, 2.0},
    {"second_wind", "Second Wind", "On reaching 0 lives, restore 3 lives once per run", 1, 500, 1.0},
    {"archetype_crossover", "Archetype Crossover",
     "Pick one ability from a different archetype as your 4th ARIA slot each run.", 1, 2000, 1.0},
    {"redundant_systems", "Redundant Systems",
     "Keep one discovered relic permanently — pick at the start of every run.", 1, 6000, 1.0},
    {"relic_library", "Relic Library",
     "Start every run with +2 relics per level, drawn from relics you've encountered 5+ times.", 3, 35000, 1.7},
    {"seed_memory", "Seed Memory",
     "Remember your top-5 best-scoring seeds. Replay any of them for escalating score multipliers.", 1, 18000, 1.0},
    {"ouroboros", "Ouroboros",
     "On victory, continue into a +1 Ascension run with your build intact. Chain as far as you can.", 1, 45000, 1.0},
};

int64_t roundedPercent(double v) { return ClampToInt(v * 100 + 0.5); }

}  // namespace

// Level n needs 50 * n * n XP in total, not on top of the level before: 50 gives level 1, 200
// level 2, and 449 is still level 2 because level 3 starts at 450. Negative XP gives 0, and XP
// past the last threshold stays at maxMasteryLevel.
int64_t MasteryLevelForXP(int64_t xp) {
    int64_t level = 0;
    while (level < maxMasteryLevel && xp >= 50 * (level + 1) * (level + 1)) ++level;
    return level;
}

std::span<const MasteryLevel> MasteryLevels(ArchetypeID a) {
    int64_t i = int64_t(a);
    // A value outside the enum falls back to the first block instead of reading past the table.
    // Value 2 selects rows 20 to 29.
    if (i < 0 || i >= archetypeCount) i = 0;
    return std::span<const MasteryLevel>(masteryTable).subspan(size_t(i) * 10, 10);
}

// Bonuses add up over the levels: the result folds in the rows from 1 to the given level, not just
// the last one. Level 0 or below returns the default mods, and a level above the maximum counts as
// the maximum.
MasteryMods GetMasteryMods(ArchetypeID a, int64_t level) {
    MasteryMods m;
    if (level <= 0) return m;
    // min keeps first() within the block's ten rows, which also means maxMasteryLevel must not
    // exceed 10.
    for (const MasteryLevel& row : MasteryLevels(a).first(size_t(std::min(level, maxMasteryLevel)))) {
        // Multipliers compound while flat bonuses sum. OVERTURE at level 4 has two damage rows,
        // 1.02 * 1.03 = 1.0506, slightly more than the 5% their texts add up to.
        m.DamageMult *= row.Mods.DamageMult;
        m.RangeMult *= row.Mods.RangeMult;
        m.FireRateMult *= row.Mods.FireRateMult;
        m.CooldownMult *= row.Mods.CooldownMult;
        m.BonusLives += row.Mods.BonusLives;
        m.BonusCredits += row.Mods.BonusCredits;
        m.BonusShards += row.Mods.BonusShards;
    }
    return m;
}

// Lists the bonuses that have an effect, two spaces apart. OVERTURE at level 4 reads "+5% DMG  +3%
// RATE  +1 LIVES"; with nothing to show the text is "None".
std::string MasteryMods::FormatBonusSummary() const {
    std::string s;
    auto part = [&](std::string p) {
        if (!s.empty()) s += "  ";
        s += p;
    };
    // The margin of a thousandth around 1 hides a multiplier that differs from 1 by floating-point
    // error alone.
    if (DamageMult > 1.001) part(Sprintf("+%d%% DMG", roundedPercent(DamageMult - 1)));
    if (RangeMult > 1.001) part(Sprintf("+%d%% RNG", roundedPercent(RangeMult - 1)));
    if (FireRateMult > 1.001) part(Sprintf("+%d%% RATE", roundedPercent(FireRateMult - 1)));
    // Cooldowns improve downwards, so test and sign are reversed: 0.97 * 0.98 = 0.9506 prints as
    // "-5% CD".
    if (CooldownMult < 0.999) part(Sprintf("-%d%% CD", roundedPercent(1 - CooldownMult)));
    if (BonusLives > 0) part(Sprintf("+%d LIVES", BonusLives));
    if (BonusCredits > 0) part(Sprintf("+%d CREDITS", BonusCredits));
    if (BonusShards > 0) part(Sprintf("+%d SHARDS", BonusShards));
    return s.empty() ? "None" : s;
}

std::span<const TowerMutation> AllMutations() { return mutations(); }

// Offers up to three different mutations that the tower does not have yet. Entries beyond the
// candidates left stay value-initialised: a tower with eight of the ten gets two real offers and
// an empty third, which the caller must expect.
std::array<TowerMutation, 3> GenerateMutationDraft(data::RandomSource& rng, std::string_view towerID,
                                                   std::span<const AppliedMutation> applied) {
    std::array<const TowerMutation*, 10> cands{};
    size_t n = 0;
    for (const TowerMutation& m : mutations()) {
        // Tower and mutation must both match, so what other towers carry does not narrow this
        // draft.
        bool has = std::any_of(applied.begin(), applied.end(),
                               [&](const AppliedMutation& a) { return a.TowerID == towerID && a.Mutation == m.Type; });
        if (!has) cands[n++] = &m;
    }
    // Shuffles all n candidates and then takes the front, which makes the offers distinct without
    // redrawing. Candidates start in table order, so one generator state and one set of applied
    // mutations give one draft.
    rng.Shuffle(int64_t(n), [&](int64_t i, int64_t j) { std::swap(cands[size_t(i)], cands[size_t(j)]); });
    std::array<TowerMutation, 3> out{};
    for (size_t i = 0; i < std::min<size_t>(3, n); ++i) out[i] = *cands[i];
    return out;
}

std::span<const RogueUpgrade> AllUpgrades() { return upgrades; }

// Linear search over the table. The pointer refers to the table itself and must not be freed; an
// unknown ID gives nullptr, which the clamp functions below turn into level 0.
const RogueUpgrade* FindUpgrade(std::string_view id) {
    for (const auto& u : upgrades)
        if (u.ID == id) return &u;
    return nullptr;
}

// Price of the step from currentLevel to the next. "bonus_life" costs 100, then 100 * 1.8 = 180,
// then 324. At the maximum level the result is 0, which means nothing is left to buy and not that
// the next level is free, so a caller must check the level before charging. A negative level is
// priced as level 0.
int64_t UpgradeCost(const RogueUpgrade& u, int64_t currentLevel) {
    if (currentLevel >= u.MaxLevel) return 0;
    return RoundToInt(double(u.BaseCost) * pmath::Pow(u.CostGrowth, double(std::max<int64_t>(currentLevel, 0))));
}

// Reads a stored level so that callers can use it without range checks: for "bonus_life", a stored
// 9 becomes 3 and a stored -2 becomes 0. A missing map, a missing entry and an ID the table does
// not know all give 0, the last even when the map holds a level for it.
int64_t ClampedUpgradeLevel(const std::unordered_map<std::string, int64_t>* levels, std::string_view id) {
    const RogueUpgrade* u = FindUpgrade(id);
    if (!u || !levels) return 0;
    auto it = levels->find(std::string(id));
    return it == levels->end() ? 0 : std::clamp<int64_t>(it->second, 0, u->MaxLevel);
}

// The same limits for a level the caller already has at hand.
int64_t ClampedUpgradeLevel(std::string_view id, int64_t level) {
    const RogueUpgrade* u = FindUpgrade(id);
    return u != nullptr ? std::clamp<int64_t>(level, 0, u->MaxLevel) : 0;
}

// Shards for a finished run, built in a fixed order: base, shard bonus, ascension bonus, floor.
// With score 5000, act 2, victory and bonus level 2, the base is 25 + 6 + 25 = 56, the bonus adds
// 11 for 67, and ascension then multiplies that 67.
int64_t CalculateShards(int64_t score, int64_t act, bool victory, int64_t shardBonusLevel, int64_t ascensionLevel) {
    // Must lie in 0..3, because it also indexes floors below.
    const int64_t a = clampAct(act);
    // Whole-number division drops the rest, so a score of 399 is worth 1 shard.
    int64_t shards = score / 200 + 3 * a + (victory ? 25 : 0);
    if (shardBonusLevel > 0) shards += RoundToInt(0.1 * double(shards) * double(shardBonusLevel));
    // Computed on the total that already includes the shard bonus, so the two compound; swapping
    // the steps could change the rounding.
    if (ascensionLevel > 0)
        shards += RoundToInt((GetAscensionMods(ascensionLevel).ShardBonusMult - 1) * double(shards));
    // Floors by act; the first act's floor of 0 also keeps a negative score
    // from taking shards away.
    static constexpr int64_t floors[4] = {0, 15, 30, 50};
    // The floor applies last and regardless of victory: losing in act 3 with a score of 400 gives
    // 2 + 9 = 11, raised to 50.
    return std::max(shards, floors[a]);
}

}  // namespace hw::rogue
