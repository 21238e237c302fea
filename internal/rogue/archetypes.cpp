/*
 * Holds the fixed records of the five archetypes, derives the figures of an ascension level, and
 * works out how much opening currency a hero needs. The archetype table is built once, on first
 * use, and handed out by reference, while ascension figures are computed afresh from the level on
 * each call and keep no state. The two meet in the opening cost: the archetype names a hero tower,
 * the tower's price is scaled by the relic multiplier and then the ascension multiplier, and the
 * starting credits are raised if they fall short of it.
 */
#include "internal/rogue/archetypes.hpp"

#include <algorithm>

#include "internal/core/format.hpp"
#include "internal/core/numconv.hpp"
#include "internal/data/towers.hpp"

namespace hw::rogue {

namespace {

using A = RogueARIAAbility;

// Built by the lambda on the first call and constant from then on, so the references that
// GetArchetype hands out stay valid for as long as the program runs normally. The language
// guarantees that a local static is set up once, even when threads race for it.
const std::array<Archetype, 5>& archetypes() {
    static const std::array<Archetype, 5> table = [] {
        // Four entries in a row make up one archetype's kit, in the order of the records in t, so
        // inserting or moving an entry shifts the kits after it. The first entry of each four has
        // Type 4. Fields an entry leaves out are zero or empty: Diminuendo names no Cooldown and
        // so has 0. MutationID can't be worked out from Name, since Marcato Strike carries
        // "fortissimo_strike".
        const A abilities[20] = {
            {.Type = 4,
             .Name = "Encore",
             .Description =
                 "Rewind fires phantom volleys dealing 50% damage to all enemies. 4s rewind, lower cooldown.",
             .Cooldown = 50,
             .Duration = 4,
             .Damage = 0.5,
             .MutationID = "encore"},
            {.Type = 3,
             .Name = "Standing Ovation",
             .Description = "Buffed towers gain chain lightning (30% dmg to 1 nearby). +50% radius, shorter duration.",
             .Cooldown = 35,
             .Duration = 6,
             .Radius = 225,
             .BuffDamage = 1.4,
             .BuffRate = 1.2,
             .BuffRange = 1.1,
             .MutationID = "standing_ovation"},
            {.Type = 6,
             .Name = "Spotlight",
             .Description = "Marked enemy explodes on death for 40% max HP as AoE. Half mark duration.",
             .Cooldown = 25,
             .Duration = 4,
             .BonusDmgPct = 1,
             .MutationID = "spotlight"},
            {.Type = 5,
             .Name = "Marcato Strike",
             .Description = "Deal 10% max HP damage to all enemies. Enemies below 25% HP are executed.",
             .Cooldown = 40,
             .Damage = 0.1,
             .BonusDmgPct = 0.25,
             .MutationID = "fortissimo_strike"},
            {.Type = 4,
             .Name = "Ritardando",
             .Description = "All enemies slowed to 10% speed for 8s. No tower corruption. Towers fire at full speed.",
             .Cooldown = 70,
             .Duration = 8,
             .SlowAmount = 0.9,
             .SlowDur = 8,
             .MutationID = "ritardando"},
            {.Type = 1,
             .Name = "Loop",
             .Description = "Gate sends enemies back AND applies stacking -15% speed. Gate duration +50%.",
             .Cooldown = 40,
             .Duration = 12,
             .SlowAmount = 0.15,
             .MutationID = "loop"},
            {.Type = 5,
             .Name = "Sustained",
             .Description =
                 "Root enemies in place (2x stun duration). Rooted enemies take +25% damage from all sources.",
             .Cooldown = 30,
             .StunDur = 4,
             .BonusDmgPct = 0.25,
             .MutationID = "sustained"},
            {.Type = 2,
             .Name = "Diminuendo",
             .Description = "Place a frost barrier. Enemies inside move at 15% speed for 4s. No damage. 3 charges.",
             .Duration = 4,
             .SlowAmount = 0.85,
             .SlowDur = 4,
             .MutationID = "diminuendo"},
            {.Type = 4,
             .Name = "Echo Strike",
             .Description = "3s rewind, half cooldown. Damage is NOT undone — enemies take it twice.",
             .Cooldown = 30,
             .Duration = 3,
             .Damage = 2,
             .MutationID = "echo_strike"},
            {.Type = 6,
             .Name = "Double Time",
             .Description = "Mark splits across 3 strongest enemies (+35% dmg each). -30% cooldown.",
             .Cooldown = 18,
             .Duration = 5,
             .BonusDmgPct = 0.35,
             .MutationID = "double_time"},
            {.Type = 2,
             .Name = "Staccato Barrier",
             .Description = "Rapid percent-damage pulses in a narrow line. Each pulse pierces all enemies.",
             .Cooldown = 20,
             .Duration = 4,
             .Damage = 80,
             .MutationID = "staccato_barrier"},
            {.Type = 5,
             .Name = "Syncopation",
             .Description = "Micro-stun all enemies 1.5s. After stun ends, enemies take +40% damage for 3s.",
             .Cooldown = 20,
             .Duration = 3,
             .StunDur = 1.5,
             .BonusDmgPct = 0.4,
             .MutationID = "syncopation"},
            {.Type = 4,
             .Name = "Motif",
             .Description =
                 "Each Reprise use permanently reduces cooldown by 3s (min 30s). 40% chance corruption becomes buff.",
             .Cooldown = 65,
             .Duration = 6,
             .MutationID = "motif"},
            {.Type = 3,
             .Name = "Dynamics",
             .Description = "First cast: +20% dmg. Each subsequent cast this encounter stacks +10% (no cap).",
             .Cooldown = 30,
             .Duration = 10,
             .Radius = 150,
             .BuffDamage = 1.2,
             .BuffRate = 1,
             .BuffRange = 1,
             .MutationID = "dynamics"},
            {.Type = 5,
             .Name = "Rallentando",
             .Description = "Ramping slow: starts 20%, +15%/sec (cap 90%). After 6s, +15% dmg taken for 5s.",
             .Cooldown = 35,
             .Duration = 6,
             .SlowAmount = 0.2,
             .BonusDmgPct = 0.15,
             .MutationID = "rallentando"},
            {.Type = 6,
             .Name = "Crescendo",
             .Description =
                 "Mark the strongest enemy. Each kill while mark is active permanently grants all towers +3% damage.",
             .Cooldown = 30,
             .Duration = 6,
             .BonusDmgPct = 0.03,
             .MutationID = "crescendo_mark"},
            {.Type = 4,
             .Name = "Remix",
             .Description = "12s rewind (2x normal) but scrambles tower positions and randomizes enemy compositions.",
             .Cooldown = 60,
             .Duration = 12,
             .MutationID = "remix"},
            {.Type = 1,
             .Name = "Impromptu",
             .Description = "2 gates at random positions (random 3-12s duration each). 60% shorter cooldown.",
             .Cooldown = 16,
             .Duration = 8,
             .MutationID = "impromptu"},
            {.Type = 2,
             .Name = "Noise",
             .Description =
                 "Full screen-width barrier that flickers on/off every 0.8s. ON: 3x percent damage + random debuffs.",
             .Cooldown = 30,
             .Duration = 6,
             .Damage = 150,
             .BurnDPS = 40,
             .BurnDur = 2,
             .MutationID = "noise"},
            {.Type = 5,
             .Name = "Cacophony",
             .Description =
                 "50% chance: stun all enemies 2.5s. 50% chance: double enemy speed 4s BUT +100% tower damage 4s.",
             .Cooldown = 25,
             .Duration = 4,
             .Damage = 2,
             .StunDur = 2.5,
             .MutationID = "cacophony"},
        };
        // Each record must stand at the index equal to its ID, because GetArchetype looks it up by
        // position. The kits start empty here and are filled by the loop below.
        std::array<Archetype, 5> t{{
            {ArchetypeID::OVERTURE,
             "OVERTURE",
             "Aggressive",
             "Turn every ability into damage. Aggressive, combo-oriented.",
             {255, 60, 60, 255},
             {}},
            {ArchetypeID::ADAGIO,
             "ADAGIO",
             "Control",
             "Slow the game to a crawl. Punish enemies for existing. Maximum control.",
             {60, 180, 255, 255},
             {}},
            {ArchetypeID::STACCATO,
             "STACCATO",
             "Burst / Timing",
             "Fast, frequent ability use. Short cooldowns, short durations, high impact.",
             {255, 220, 60, 255},
             {}},
            {ArchetypeID::CRESCENDO,
             "CRESCENDO",
             "Scaling / Snowball",
             "Weak start, monstrous finish. Every encounter and act makes you stronger.",
             {180, 100, 255, 255},
             {}},
            {ArchetypeID::CACOPHONY,
             "CACOPHONY",
             "Chaos / Risk",
             "Embrace the chaos. High variance, spectacular failures and spectacular wins.",
             {255, 100, 200, 255},
             {}},
        }};
        // Slot s of archetype a is entry a * 4 + s: STACCATO, at index 2, takes entries 8 to 11,
        // Echo Strike to Syncopation.
        for (size_t a = 0; a < 5; ++a)
            for (size_t s = 0; s < 4; ++s) t[a].Abilities[s] = abilities[a * 4 + s];
        return t;
    }();
    return table;
}

// The added half makes the result round to the nearest percent. It matters because a difference
// from 1 can land just under a whole number: 1.15 - 1 is slightly less than 0.15 in binary, so
// without it the 15% could print as 14%.
int64_t wholePercent(double v) { return ClampToInt(v * 100 + 0.5); }

}  // namespace

const Archetype& GetArchetype(ArchetypeID id) {
    int64_t i = int64_t(id);
    // The test is made on the signed value, before the cast to size_t, so that a negative ID falls
    // back to record 0 and isn't turned into a huge index.
    return archetypes()[size_t(i >= 0 && i < archetypeCount ? i : 0)];
}

AscensionMods GetAscensionMods(int64_t level) {
    // Levels outside the range are pulled to its ends, so -3 gives the figures of level 0 and 25
    // those of level 20. The formulas and the tiers index below count on this.
    const int64_t L = std::clamp<int64_t>(level, 0, maxAscension);
    const double l = double(L);
    AscensionMods m;
    m.Level = L;
    // The multipliers grow in a straight line from 1 at level 0. Level 10 gives 1.8 for enemy HP,
    // 1.3 for speed and tower cost, 2.0 for shards and 1.5 for the boss bonus.
    m.EnemyHPMult = 0.08 * l + 1;
    m.EnemySpeedMult = 0.03 * l + 1;
    m.ShardBonusMult = 0.1 * l + 1;
    m.TowerCostMult = 0.03 * l + 1;
    m.BossHPBonusMult = 0.05 * l + 1;
    // Integer division adds one wave per five full levels: none at level 4, one at 5, four at 20.
    m.ExtraWaves = L / 5;
    // Starts at level 3 with 0.5 and gains 0.5 a level, which makes 9 at level 20.
    m.EnemyArmorFlat = L >= 3 ? 0.5 * (l - 2) : 0;
    // Drops by 0.02 a level and stops at 0.7, which is reached at level 15.
    m.IncomeMult = std::max(0.7, 1 - 0.02 * l);
    // Starts at level 9 with 0.02 and would be 0.16 at level 16, where the cap of 0.15 takes over.
    m.EnemyShieldChance = L >= 9 ? std::min(0.15, 0.02 * (l - 8)) : 0;
    // Label and TierName both stay empty at level 0.
    if (L >= 1) m.Label = Sprintf("ASCENSION %d", L);
    static constexpr std::string_view tiers[5] = {"INITIATE", "WARDEN", "SENTINEL", "OVERLORD", "ARCHITECT"};
    // Levels 1 to 4 are INITIATE, then each five levels move one name on, and level 20 alone is
    // ARCHITECT.
    if (L >= 1) m.TierName = std::string(tiers[L == 20 ? 4 : L / 5]);
    return m;
}

// Parts that have no effect yet are left out, so the line grows with the level. Level 10 reads HP
// +80%, SPD +30%, ARMOR +4, INCOME 80%, COST +30%, SHIELDS 4%, SHARDS +100%. Extra waves and the
// boss bonus are not listed.
std::string AscensionMods::FormatEffectSummary() const {
    if (Level == 0) return "No modifiers";
    std::string s = Sprintf("HP +%d%%  SPD +%d%%", wholePercent(EnemyHPMult - 1), wholePercent(EnemySpeedMult - 1));
    if (EnemyArmorFlat > 0) AppendSprintf(s, "  ARMOR +%.0f", EnemyArmorFlat);
    // Prints the share of income that is kept, not the loss, unlike the other percentages with a
    // plus sign.
    if (IncomeMult < 1) AppendSprintf(s, "  INCOME %d%%", wholePercent(IncomeMult));
    if (TowerCostMult > 1) AppendSprintf(s, "  COST +%d%%", wholePercent(TowerCostMult - 1));
    if (EnemyShieldChance > 0) AppendSprintf(s, "  SHIELDS %d%%", wholePercent(EnemyShieldChance));
    AppendSprintf(s, "  SHARDS +%d%%", wholePercent(ShardBonusMult - 1));
    return s;
}

std::string_view ArchetypeHeroTower(ArchetypeID a) {
    // Ordered by archetype ID, like the record table.
    static constexpr std::string_view heroes[5] = {"hero_overture", "hero_adagio", "hero_staccato", "hero_crescendo",
                                                   "hero_cacophony"};
    int64_t i = int64_t(a);
    return i >= 0 && i < archetypeCount ? heroes[i] : std::string_view{};
}

// Returns 0 when the archetype has no hero or the tower isn't found, which the caller below takes
// as "nothing to raise". Either modifier pointer may be null.
int64_t ArchetypeHeroOpeningCost(ArchetypeID a, const RelicMods* relics, const AscensionMods* ascension) {
    std::string_view hero = ArchetypeHeroTower(a);
    if (hero.empty()) return 0;
    const data::TowerDef* t = data::GetTower(hero);
    if (!t) return 0;
    int64_t cost = t->Cost;
    // A multiplier of zero or less is skipped, not applied, so it can't make the hero free. The
    // price becomes a whole number after each of the two steps: 100 at 0.9 is 90, and 90 at 1.06
    // is 95.4 before the second conversion.
    if (relics && relics->CostMult > 0) cost = ClampToInt(double(cost) * relics->CostMult);
    if (ascension && ascension->TowerCostMult > 0) cost = ClampToInt(double(cost) * ascension->TowerCostMult);
    return cost;
}

// Raises the credits by just the shortfall and never lowers them. The relic and event bonuses
// count towards the cost but are left out of the result, so they still have to be added on top.
int64_t EnsureHeroAffordableStartCurrency(int64_t credits, ArchetypeID a, const RelicMods* relics,
                                          const EventMods* event, const AscensionMods* ascension) {
    int64_t cost = ArchetypeHeroOpeningCost(a, relics, ascension);
    if (cost <= 0) return credits;
    int64_t sum = credits + (relics ? relics->BonusCurrency : 0) + (event ? event->BonusCurrency : 0);
    // With 100 credits, bonuses of 10 and 5 and a cost of 150, the sum is 115 and the result 135,
    // which the bonuses bring to exactly 150.
    return sum < cost ? credits + (cost - sum) : credits;
}

}  // namespace hw::rogue
