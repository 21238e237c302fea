/*
 * Builds a fixed catalogue of 200 reward cards and serves what is read from it: lookups, the
 * combined modifiers of a set of cards, weighted drafts and icon data. The catalogue is made whole
 * on first use and doesn't change afterwards, so pointers and views into it stay valid, while a
 * run stores only card IDs that are looked up again when needed. A draft counts the tags of the
 * cards the run holds and then picks one card at a time: a rarity roll sets a target, each
 * eligible card gets a weight, and a second draw walks the weights in ID order. That order and the
 * number of draws decide what a given generator state yields, so changing either changes drafts.
 */
#include "internal/rogue/cards.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include "internal/data/towers.hpp"
#include "internal/rogue/archetypes.hpp"

namespace hw::rogue {

namespace {

// Each archetype's forty cards: its base set, then its expanded set.
constexpr size_t baseSetSize = 8, expandedSetSize = 32, archetypeCards = baseSetSize + expandedSetSize;

// Owns the cards in rows, while index and byID only point into it. Rows must therefore not grow
// after construction, and the object must not be copied, since a copy's pointers would still lead
// to the first object's rows. The one instance is the static in cards().
struct catalogue {
    // Position carries meaning: card i of archetype a is row a * 40 + i, and i below 8 marks the
    // base set. Nothing in a card itself tells which set it belongs to.
    std::vector<RogueCard> rows;
    CardTable index;
    std::vector<const RogueCard*> byID;  // ascending byte order of ID

    // Appends a card with its common fields and returns it so that the caller can set its
    // modifiers. The reference is meant for use before the next add(), as fill() does with one
    // block per card. MinAct isn't touched and keeps its default.
    RogueCard& add(std::string_view id, std::string_view name, std::string_view desc, CardRarity rarity,
                   ArchetypeID arch, std::initializer_list<std::string_view> tags) {
        RogueCard& c = rows.emplace_back();
        c.ID = id;
        c.Name = name;
        c.Description = desc;
        c.Rarity = rarity;
        c.Archetype = arch;
        c.Tags = tags;
        // These six multipliers are cleared on each new card, and fill() then writes only those
        // the card uses. A zero in a row therefore means "this card doesn't set it", not "multiply
        // by nothing". Other modifier fields keep the defaults of their type.
        c.Mods.DamageMult = c.Mods.RangeMult = c.Mods.FireRateMult = 0;
        c.Mods.CurrencyMult = c.Mods.CostMult = c.Mods.CooldownMult = 0;
        // The seed depends on the ID alone, so editing a name or text leaves the icon as it is,
        // and changing an ID gives the card a new seed.
        c.IconSeed = cardIconSeed(id);
        return c;
    }

    catalogue() {
        // Five archetypes of forty cards fit without a reallocation while fill() runs.
        rows.reserve(200);
        // Must come before any pointer is taken, because the index and the ID list below store
        // addresses of rows.
        fill();
        // The base sets first, then the five expanded sets merged in
        // archetype order.
        index.reserve(40);
        std::vector<const RogueCard*> list;
        // Both loops step through whole blocks of forty and check only that a block begins inside
        // rows, so a last block with fewer cards would be read past its end. emplace keeps the row
        // already stored under an ID, so among base cards the first one would win.
        for (size_t a = 0; a * archetypeCards < rows.size(); ++a)
            for (size_t i = 0; i < baseSetSize; ++i) index.emplace(rows[a * archetypeCards + i].ID, &rows[a * archetypeCards + i]);
        for (size_t a = 0; a * archetypeCards < rows.size(); ++a) {
            // The one list is reused for each archetype, so it has to be emptied first or the
            // earlier sets would be merged again.
            list.clear();
            for (size_t i = baseSetSize; i < archetypeCards; ++i) list.push_back(&rows[a * archetypeCards + i]);
            // Unlike emplace above, merging replaces an entry that is already there, so an
            // expanded card with the ID of a base card would become the one FindCard returns.
            mergeCardList(index, list);
        }
        for (const RogueCard& c : rows) byID.push_back(&c);
        // Gives drafts a walking order that depends on the IDs alone, neither on the order of
        // fill() nor on how the index stores its entries.
        std::sort(byID.begin(), byID.end(), [](const RogueCard* a, const RogueCard* b) { return a->ID < b->ID; });
    }

    void fill();
};

// The first call builds the catalogue. Nothing that the constructor runs may call this or
// FindCard, because entering the initialisation of a local static again while it is in progress is
// undefined behaviour. The two outside helpers it does use, mergeCardList and cardIconSeed, call
// neither.
const catalogue& cards() {
    static const catalogue c;
    return c;
}

// Adds the cards archetype by archetype in ID order, eight base cards and then thirty-two more.
// Each block of forty has 12 common, 10 uncommon, 9 rare, 5 legendary and 4 artifact cards. Sets
// are found by position, so a card that is added or removed has to keep the 8 and 32 intact or the
// constants must follow. Descriptions are written by hand and not built from the modifiers, so a
// new figure must be changed in both places.
void catalogue::fill() {
    {
        RogueCard& c = add("ov_opening_downbeat", "Opening Downbeat",
                           "First 15 seconds of each wave: towers gain +12% fire-rate-style damage.",
                           CardRarity::COMMON, ArchetypeID::OVERTURE, {"opener", "tempo", "damage"});
        // Bonus fields like this one hold the added fraction, 0.12 for +12%. The fields cleared by
        // add() hold a whole factor instead, where +12% would be 1.12.
        c.Mods.WaveOpenerFireRateBonus = 0.12;
    }
    {
        RogueCard& c = add("ov_pressure_chain", "Pressure Chain",
                           "Fast kill chains stack +1.5% damage per kill, up to the combo cap.", CardRarity::COMMON,
                           ArchetypeID::OVERTURE, {"combo", "kill", "damage"});
        // The share per kill, 1.5%. The combo cap that the text mentions is not part of the card.
        c.Mods.ComboStackBonus = 0.015;
    }
    {
        RogueCard& c = add("ov_signal_zizidu", "Signal Zizidu", "+6% tower damage. Simple pressure, always online.",
                           CardRarity::COMMON, ArchetypeID::OVERTURE, {"damage", "core"});
        // Replaces the zero from add() with a whole factor. Neither "damage" nor "core" is in the
        // motif table, so this card's icon comes from the archetype fallback.
        c.Mods.DamageMult = 1.06;
    }
    {
        RogueCard& c = add("ov_aerial_downbeat", "Aerial Downbeat",
                           "Ground towers keep at least 70% damage when firing at air targets.", CardRarity::COMMON,
                           ArchetypeID::OVERTURE, {"air", "counter", "damage"});
        // The "air" tag does real work here: runNeedsAirCoverage stops asking for cover once a
        // held card has it, and a draft can demand it for its first pick. The cards in this
        // catalogue that set GroundFireMinMult all carry the tag, and a new one needs it to count
        // as cover.
        c.Mods.GroundFireMinMult = 0.7;
    }
    {
        RogueCard& c = add("ov_marked_finale", "Marked Finale", "Enemies at or below 20% health take +35% damage.",
                           CardRarity::UNCOMMON, ArchetypeID::OVERTURE, {"execute", "mark", "damage"});
        // The two values belong together: the first is the share of health at which the bonus
        // starts, the second a whole factor, 1.35 for +35%.
        c.Mods.ExecuteThreshold = 0.2;
        c.Mods.ExecuteBonusMult = 1.35;
    }
    {
        RogueCard& c = add("ov_encore_ammo", "Encore Ammunition",
                           "Projectiles gain +1 chain target, pushing Overture pressure through clusters.",
                           CardRarity::UNCOMMON, ArchetypeID::OVERTURE, {"chain", "aria", "aoe"});
        // A count of targets, not a factor. With the tags "chain" and "aria" the icon is the chain
        // one, because the motif table lists "chain" earlier.
        c.Mods.BonusChain = 1;
    }
    {
        RogueCard& c =
            add("ov_elite_hunt", "Elite Hunt", "Bosses take +18% damage. Elite-tier kills mark nearby enemies.",
                CardRarity::RARE, ArchetypeID::OVERTURE, {"elite", "boss", "mark"});
        // Stored as the added fraction, 0.18 for +18%, next to a plain switch that has no strength
        // of its own in the card.
        c.Mods.BossWeakness = 0.18;
        c.Mods.EliteMarkOnKill = true;
    }
    {
        RogueCard& c = add("ov_curtain_call", "Curtain Call", "Kills have a 16% chance to emit a damaging echo burst.",
                           CardRarity::RARE, ArchetypeID::OVERTURE, {"execute", "kill", "aoe"});
        // A probability between 0 and 1, so 0.16 is the 16% of the text.
        c.Mods.EchoOnKillChance = 0.16;
    }
    {
        // First card of OVERTURE's expanded set, at row 8. expandedOvertureCards copies from here
        // up to row 39, the last OVERTURE artifact.
        RogueCard& c = add("ov_redline_pulse", "Redline Pulse", "+3% tower damage.", CardRarity::COMMON,
                           ArchetypeID::OVERTURE, {"damage", "tempo", "core"});
        c.Mods.DamageMult = 1.03;
    }
    {
        RogueCard& c = add("ov_first_chair", "First Chair", "First hit against each enemy has +4% crit chance.",
                           CardRarity::COMMON, ArchetypeID::OVERTURE, {"crit", "opener", "precision"});
        c.Mods.CritOnFirst = 0.04;
    }
    {
        RogueCard& c = add("ov_zizidu_bonus", "Zizidu Bonus", "+3% currency gain.", CardRarity::COMMON,
                           ArchetypeID::OVERTURE, {"economy", "opener", "core"});
        c.Mods.CurrencyMult = 1.03;
    }
    {
        // Much like the card before it, but with its own ID. Drafts and AddCard tell cards apart
        // by ID only, so one run can hold both currency cards.
        RogueCard& c = add("ov_rush_order", "Rush Order", "+4% currency gain.", CardRarity::COMMON,
                           ArchetypeID::OVERTURE, {"economy", "tempo", "build"});
        c.Mods.CurrencyMult = 1.04;
    }
    {
        RogueCard& c = add("ov_bright_target", "Bright Target", "Bosses take +6% damage.", CardRarity::COMMON,
                           ArchetypeID::OVERTURE, {"boss", "mark", "damage"});
        c.Mods.BossWeakness = 0.06;
    }
    {
        RogueCard& c = add("ov_shrapnel_cue", "Shrapnel Cue", "Kills have a 5% chance to emit a damaging echo burst.",
                           CardRarity::COMMON, ArchetypeID::OVERTURE, {"kill", "aoe", "execute"});
        c.Mods.EchoOnKillChance = 0.05;
    }
    {
        RogueCard& c = add("ov_low_cut", "Low Cut", "Bosses take +8% damage.", CardRarity::COMMON,
                           ArchetypeID::OVERTURE, {"execute", "damage", "mark"});
        // Tags and modifiers are independent: this card is tagged "execute" and gets that icon,
        // while its only effect is the boss bonus. Tags steer drafts and icons, and the modifiers
        // carry the effect.
        c.Mods.BossWeakness = 0.08;
    }
    {
        RogueCard& c = add("ov_afterburner", "Afterburner", "+4% tower fire rate.", CardRarity::COMMON,
                           ArchetypeID::OVERTURE, {"wave", "tempo", "damage"});
        c.Mods.FireRateMult = 1.04;
    }
    {
        // "kill" comes before "combo" in the motif table, so the icon is the execute one in spite
        // of the card's name. Pressure Chain, with the same tags, gets the same motif.
        RogueCard& c =
            add("ov_combo_conductor", "Combo Conductor", "Kills have a 12% chance to emit a damaging echo burst.",
                CardRarity::UNCOMMON, ArchetypeID::OVERTURE, {"combo", "kill", "damage"});
        c.Mods.EchoOnKillChance = 0.12;
    }
    {
        RogueCard& c = add("ov_flashpoint", "Flashpoint", "+4% tower damage.", CardRarity::UNCOMMON,
                           ArchetypeID::OVERTURE, {"opener", "tempo", "damage"});
        c.Mods.DamageMult = 1.04;
    }
    {
        RogueCard& c =
            add("ov_orbital_cue", "Orbital Cue", "Projectile damage splashes to nearby enemies at reduced strength.",
                CardRarity::UNCOMMON, ArchetypeID::OVERTURE, {"pierce", "aoe", "pressure"});
        // A switch only. The "reduced strength" of the text isn't a figure the card can tune.
        c.Mods.DimensionalLockEnabled = true;
    }
    {
        RogueCard& c = add("ov_bounty_mark", "Bounty Mark", "Elite-tier kills trigger a short global damage rage.",
                           CardRarity::UNCOMMON, ArchetypeID::OVERTURE, {"elite", "kill", "damage"});
        // The length of the rage is not in the text and is set only here. Infinite Curve pairs
        // 10.0 in the same field with "10-second", so the unit is seconds.
        c.Mods.EliteKillRageDuration = 7.0;
    }
    {
        RogueCard& c = add("ov_spotlight_tax", "Spotlight Tax", "Bosses take +10% damage.", CardRarity::UNCOMMON,
                           ArchetypeID::OVERTURE, {"elite", "mark", "aoe"});
        c.Mods.BossWeakness = 0.1;
    }
    {
        RogueCard& c = add("ov_echo_splinter", "Echo Splinter", "Kills have a 6% chance to emit a damaging echo burst.",
                           CardRarity::UNCOMMON, ArchetypeID::OVERTURE, {"kill", "aoe", "execute"});
        c.Mods.EchoOnKillChance = 0.06;
    }
    {
        RogueCard& c = add("ov_hard_target", "Hard Target", "Bosses take +12% damage.", CardRarity::UNCOMMON,
                           ArchetypeID::OVERTURE, {"boss", "armor", "mark"});
        c.Mods.BossWeakness = 0.12;
    }
    {
        RogueCard& c = add("ov_air_supremacy", "Air Supremacy",
                           "Ground towers keep at least 85% damage when firing at air targets.", CardRarity::UNCOMMON,
                           ArchetypeID::OVERTURE, {"air", "counter", "damage"});
        c.Mods.GroundFireMinMult = 0.85;
    }
    {
        RogueCard& c = add("ov_overkill_loop", "Overkill Loop",
                           "Every 40 kills, the next hit triggers a global chain blast for 13% of max HP.",
                           CardRarity::RARE, ArchetypeID::OVERTURE, {"kill", "aoe", "execute"});
        // The first value counts kills and the second is a share of max HP: a blast every 40 kills
        // for 13%.
        c.Mods.RecursiveCascadeInterval = 40;
        c.Mods.RecursiveCascadePercent = 0.13;
    }
    {
        RogueCard& c = add("ov_decisive_cut", "Decisive Cut", "Enemies at or below 22% health take +45% damage.",
                           CardRarity::RARE, ArchetypeID::OVERTURE, {"execute", "damage", "mark"});
        // A wider window and a larger bonus than Marked Finale: 22% of health and +45%, against
        // 20% and +35%.
        c.Mods.ExecuteThreshold = 0.22;
        c.Mods.ExecuteBonusMult = 1.45;
    }
    {
        RogueCard& c =
            add("ov_chain_reaction", "Chain Reaction",
                "Projectiles gain +2 chain targets. Projectile damage splashes to nearby enemies at reduced strength.",
                CardRarity::RARE, ArchetypeID::OVERTURE, {"chain", "aoe", "pressure"});
        // Joins the effects of two lesser cards, the chain count of Encore Ammunition, doubled,
        // and the switch of Orbital Cue.
        c.Mods.BonusChain = 2;
        c.Mods.DimensionalLockEnabled = true;
    }
    {
        RogueCard& c =
            add("ov_blitz_surge", "Blitz Surge",
                "+5% tower fire rate. First 15 seconds of each wave: towers gain +20% fire-rate-style damage.",
                CardRarity::RARE, ArchetypeID::OVERTURE, {"opener", "tempo", "damage"});
        // Both scales meet in this card: +5% is the factor 1.05 in a cleared multiplier, while
        // +20% is the fraction 0.2 in a bonus field. Writing 0.05 in the first would mean a
        // twentieth, not a gain.
        c.Mods.FireRateMult = 1.05;
        c.Mods.WaveOpenerFireRateBonus = 0.2;
    }
    {
        RogueCard& c = add("ov_war_room", "War Room", "Bosses take +20% damage. Elite-tier kills mark nearby enemies.",
                           CardRarity::RARE, ArchetypeID::OVERTURE, {"boss", "elite", "damage"});
        c.Mods.BossWeakness = 0.2;
        c.Mods.EliteMarkOnKill = true;
    }
    {
        RogueCard& c = add("ov_detonation_grid", "Detonation Grid",
                           "Projectile damage splashes to nearby enemies at reduced strength.", CardRarity::RARE,
                           ArchetypeID::OVERTURE, {"aoe", "mark", "damage"});
        c.Mods.DimensionalLockEnabled = true;
    }
    {
        RogueCard& c =
            add("ov_finale_engine", "Finale Engine", "Every 8 seconds, all towers fire one extra projectile.",
                CardRarity::RARE, ArchetypeID::OVERTURE, {"tempo", "projectile", "damage"});
        // An interval in seconds, where a smaller number is the stronger effect: 8 here, 13 on
        // Total War Score and 2 on Bullet Time Array.
        c.Mods.ExtraProjectileInterval = 8.0;
    }
    {
        RogueCard& c =
            add("ov_zero_hour_plus", "Zero Hour Plus",
                "+6% tower fire rate. First 15 seconds of each wave: towers gain +35% fire-rate-style damage.",
                CardRarity::LEGENDARY, ArchetypeID::OVERTURE, {"opener", "legendary", "tempo"});
        c.Mods.FireRateMult = 1.06;
        c.Mods.WaveOpenerFireRateBonus = 0.35;
    }
    {
        RogueCard& c = add("ov_marked_for_collapse", "Marked for Collapse",
                           "Bosses take +22% damage. Elite-tier kills mark nearby enemies.", CardRarity::LEGENDARY,
                           ArchetypeID::OVERTURE, {"boss", "elite", "mark"});
        c.Mods.BossWeakness = 0.22;
        c.Mods.EliteMarkOnKill = true;
    }
    {
        RogueCard& c = add("ov_cascade_protocol", "Cascade Protocol",
                           "Every 35 kills, the next hit triggers a global chain blast.", CardRarity::LEGENDARY,
                           ArchetypeID::OVERTURE, {"kill", "cascade", "aoe"});
        // The text names the 35 kills but not the strength, which is the 0.14 on the next line.
        c.Mods.RecursiveCascadeInterval = 35;
        c.Mods.RecursiveCascadePercent = 0.14;
    }
    {
        RogueCard& c =
            add("ov_quicksilver_barrage", "Quicksilver Barrage", "Projectile towers fire parallel secondary shots.",
                CardRarity::LEGENDARY, ArchetypeID::OVERTURE, {"projectile", "tempo", "legendary"});
        c.Mods.QuicksilverArrayEnabled = true;
    }
    {
        RogueCard& c = add("ov_apex_contract", "Apex Contract",
                           "The last enemy of a wave becomes marked prey with a fast-kill bounty.",
                           CardRarity::LEGENDARY, ArchetypeID::OVERTURE, {"apex", "bounty", "execute"});
        c.Mods.ApexPredatorEnabled = true;
    }
    {
        RogueCard& c =
            add("ov_artifact_red_carpet", "Red Carpet Protocol",
                "Final 3 waves deal +150% tower damage. The endgame becomes a victory lap if you survive to it.",
                CardRarity::ARTIFACT, ArchetypeID::OVERTURE, {"artifact", "finale", "damage"});
        // The card holds a switch only. The three waves and the +150% appear in the text, so
        // neither can be changed for this card alone.
        c.Mods.GrandFinaleEnabled = true;
    }
    {
        RogueCard& c = add("ov_artifact_global_crescendo", "Global Crescendo",
                           "Every 14 kills, the next hit triggers a global chain blast for 22% of max HP. Kills have a "
                           "35% chance to emit a damaging echo burst.",
                           CardRarity::ARTIFACT, ArchetypeID::OVERTURE, {"artifact", "kill", "cascade"});
        // Interval and share form one effect and the echo chance is a second one. At 14 kills this
        // is the shortest cascade interval in the catalogue.
        c.Mods.RecursiveCascadeInterval = 14;
        c.Mods.RecursiveCascadePercent = 0.22;
        c.Mods.EchoOnKillChance = 0.35;
    }
    {
        RogueCard& c = add("ov_artifact_execution_broadcast", "Execution Broadcast",
                           "Projectile damage splashes to nearby enemies at reduced strength. Enemies at or below 40% "
                           "health take +100% damage.",
                           CardRarity::ARTIFACT, ArchetypeID::OVERTURE, {"artifact", "execute", "aoe"});
        c.Mods.DimensionalLockEnabled = true;
        // Applies from 40% of health down, with the factor 2.0 standing for +100%.
        c.Mods.ExecuteThreshold = 0.4;
        c.Mods.ExecuteBonusMult = 2.0;
    }
    {
        RogueCard& c = add("ov_artifact_total_war", "Total War Score",
                           "Projectile towers fire parallel secondary shots. Every 13 seconds, all towers fire one "
                           "extra projectile. +12% tower range.",
                           CardRarity::ARTIFACT, ArchetypeID::OVERTURE, {"artifact", "projectile", "boss"});
        c.Mods.QuicksilverArrayEnabled = true;
        c.Mods.ExtraProjectileInterval = 13.0;
        // The +12% range is the only one of the three effects here that uses a cleared multiplier,
        // so it has to be written as a factor.
        c.Mods.RangeMult = 1.12;
    }
    {
        // First ADAGIO card, at row 40. The place follows from the archetype's value 1 times
        // forty, which is why the blocks must keep the order of the IDs.
        RogueCard& c = add("ad_cold_front", "Cold Front", "Slowed enemies take +8% damage.", CardRarity::COMMON,
                           ArchetypeID::ADAGIO, {"slow", "damage", "control"});
        c.Mods.SlowBonusDamage = 0.08;
    }
    {
        RogueCard& c =
            add("ad_frostbite_logic", "Frostbite Logic", "Slowed enemies receive poison pressure from tower hits.",
                CardRarity::COMMON, ArchetypeID::ADAGIO, {"slow", "poison", "attrition"});
        // All three tags appear in the motif table, and "slow" comes first there, so the icon is
        // the control one and not the poison one.
        c.Mods.PoisonOnSlow = true;
    }
    {
        RogueCard& c = add("ad_crosswind", "Crosswind",
                           "Ground towers keep at least 75% damage when firing at air targets in Rogue.",
                           CardRarity::COMMON, ArchetypeID::ADAGIO, {"air", "counter", "slow"});
        c.Mods.GroundFireMinMult = 0.75;
    }
    {
        RogueCard& c = add("ad_anchor_field", "Anchor Field", "+8% tower range so slows and roots catch lanes earlier.",
                           CardRarity::COMMON, ArchetypeID::ADAGIO, {"range", "control", "core"});
        // The card is about range, yet its icon is the control one, as "control" stands before
        // "range" in the motif table.
        c.Mods.RangeMult = 1.08;
    }
    {
        RogueCard& c = add("ad_loop_tax", "Loop Tax", "First hits shred armor for several seconds.",
                           CardRarity::UNCOMMON, ArchetypeID::ADAGIO, {"armor", "control", "counter"});
        c.Mods.ArmorShredOnFirstHit = true;
    }
    {
        RogueCard& c = add("ad_tether_notes", "Tether Notes",
                           "Damaging a slowed enemy spreads part of that damage to nearby slowed enemies.",
                           CardRarity::UNCOMMON, ArchetypeID::ADAGIO, {"slow", "tether", "aoe"});
        c.Mods.SlowTetherEnabled = true;
    }
    {
        // The "rare" tag is an ordinary word and doesn't make the card rare. Rare-only picks look
        // at the Rarity field. The icon is "control" here, because that tag is listed ahead of
        // "freeze".
        RogueCard& c = add("ad_absolute_zero", "Absolute Zero", "Every 18 seconds, briefly freeze all enemies.",
                           CardRarity::RARE, ArchetypeID::ADAGIO, {"freeze", "control", "rare"});
        c.Mods.StasisFreezeInterval = 18.0;
    }
    {
        RogueCard& c = add("ad_still_water", "Still Water Engine", "Heavily slowed enemies take 25% more damage.",
                           CardRarity::RARE, ArchetypeID::ADAGIO, {"slow", "freeze", "damage"});
        // A whole factor, 1.25 for 25% more. SlowBonusDamage on Cold Front holds a fraction
        // instead, 0.08 for +8%, so figures can't be moved between the two fields as they are.
        c.Mods.CryoLockDamageMult = 1.25;
    }
    {
        RogueCard& c = add("ad_deep_chill", "Deep Chill", "Slowed enemies take +6% damage.", CardRarity::COMMON,
                           ArchetypeID::ADAGIO, {"slow", "control", "damage"});
        c.Mods.SlowBonusDamage = 0.06;
    }
    {
        RogueCard& c = add("ad_permafrost_line", "Permafrost Line", "+3% tower range.", CardRarity::COMMON,
                           ArchetypeID::ADAGIO, {"range", "control", "core"});
        c.Mods.RangeMult = 1.03;
    }
    {
        RogueCard& c = add("ad_coolant_reserve", "Coolant Reserve", "Gain 1 wave-start shield.", CardRarity::COMMON,
                           ArchetypeID::ADAGIO, {"survival", "control", "buffer"});
        // A number of shields, so whole values only: 1 here, 2 on Growth Floor and 3 on Fail
        // Forward.
        c.Mods.ShieldOnWaveStart = 1;
    }
    {
        RogueCard& c = add("ad_snowblind", "Snowblind", "+3% tower range.", CardRarity::COMMON, ArchetypeID::ADAGIO,
                           {"armor", "counter", "control"});
        c.Mods.RangeMult = 1.03;
    }
    {
        RogueCard& c = add("ad_slow_income", "Slow Income", "+3% currency gain.", CardRarity::COMMON,
                           ArchetypeID::ADAGIO, {"economy", "slow", "attrition"});
        c.Mods.CurrencyMult = 1.03;
    }
    {
        RogueCard& c = add("ad_glacial_focus", "Glacial Focus", "+3% tower damage.", CardRarity::COMMON,
                           ArchetypeID::ADAGIO, {"damage", "control", "core"});
        c.Mods.DamageMult = 1.03;
    }
    {
        RogueCard& c =
            add("ad_air_shear", "Air Shear", "Ground towers keep at least 70% damage when firing at air targets.",
                CardRarity::COMMON, ArchetypeID::ADAGIO, {"air", "counter", "range"});
        c.Mods.GroundFireMinMult = 0.7;
    }
    {
        RogueCard& c = add("ad_thaw_tax", "Thaw Tax", "Kills have a 5% chance to emit a damaging echo burst.",
                           CardRarity::COMMON, ArchetypeID::ADAGIO, {"freeze", "kill", "aoe"});
        c.Mods.EchoOnKillChance = 0.05;
    }
    {
        RogueCard& c = add("ad_black_ice", "Black Ice", "Slowed enemies take +8% damage.", CardRarity::UNCOMMON,
                           ArchetypeID::ADAGIO, {"slow", "damage", "control"});
        c.Mods.SlowBonusDamage = 0.08;
    }
    {
        RogueCard& c = add("ad_cryogenic_debt", "Cryogenic Debt", "Heavily slowed enemies take 15% more damage.",
                           CardRarity::UNCOMMON, ArchetypeID::ADAGIO, {"slow", "freeze", "damage"});
        c.Mods.CryoLockDamageMult = 1.15;
    }
    {
        RogueCard& c = add("ad_gate_interest", "Gate Interest", "+14 starting credits every encounter.",
                           CardRarity::UNCOMMON, ArchetypeID::ADAGIO, {"gate", "economy", "control"});
        // A flat sum of credits, not a factor like CurrencyMult. The "control" tag wins over
        // "economy" for the icon.
        c.Mods.BonusCurrency = 14;
    }
    {
        RogueCard& c = add("ad_tundra_chain", "Tundra Chain", "Projectiles gain +1 chain target.", CardRarity::UNCOMMON,
                           ArchetypeID::ADAGIO, {"chain", "slow", "aoe"});
        c.Mods.BonusChain = 1;
    }
    {
        RogueCard& c = add("ad_rooted_payload", "Rooted Payload",
                           "Projectile damage splashes to nearby enemies at reduced strength.", CardRarity::UNCOMMON,
                           ArchetypeID::ADAGIO, {"slow", "tether", "aoe"});
        c.Mods.DimensionalLockEnabled = true;
    }
    {
        RogueCard& c = add("ad_stasis_meter", "Stasis Meter", "Every 24 seconds, briefly freeze all enemies.",
                           CardRarity::UNCOMMON, ArchetypeID::ADAGIO, {"freeze", "stasis", "control"});
        // Seconds between freezes, so lower is stronger: 24 here, 18 on Absolute Zero, 14 on
        // Whiteout, 9 on Shatter Network and 5 on Event Horizon Freeze.
        c.Mods.StasisFreezeInterval = 24.0;
    }
    {
        RogueCard& c = add("ad_frozen_airspace", "Frozen Airspace",
                           "Ground towers keep at least 86% damage when firing at air targets.", CardRarity::UNCOMMON,
                           ArchetypeID::ADAGIO, {"air", "counter", "freeze"});
        c.Mods.GroundFireMinMult = 0.86;
    }
    {
        RogueCard& c = add("ad_denial_matrix", "Denial Matrix", "First hits shred armor for several seconds.",
                           CardRarity::UNCOMMON, ArchetypeID::ADAGIO, {"armor", "slow", "counter"});
        c.Mods.ArmorShredOnFirstHit = true;
    }
    {
        RogueCard& c = add("ad_whiteout", "Whiteout",
                           "Every 14 seconds, briefly freeze all enemies. Heavily slowed enemies take 35% more damage.",
                           CardRarity::RARE, ArchetypeID::ADAGIO, {"freeze", "stasis", "control"});
        // Sets the interval of the freeze and, separately, the damage factor against heavily
        // slowed enemies, 1.35 for 35% more.
        c.Mods.StasisFreezeInterval = 14.0;
        c.Mods.CryoLockDamageMult = 1.35;
    }
    {
        RogueCard& c = add("ad_absolute_tax", "Absolute Tax", "+5% tower damage. Slowed enemies take +12% damage.",
                           CardRarity::RARE, ArchetypeID::ADAGIO, {"slow", "freeze", "damage"});
        c.Mods.DamageMult = 1.05;
        c.Mods.SlowBonusDamage = 0.12;
    }
    {
        RogueCard& c = add("ad_shatter_network", "Shatter Network",
                           "Projectile damage splashes to nearby enemies at reduced strength. Every 9 seconds, "
                           "briefly freeze all enemies.",
                           CardRarity::RARE, ArchetypeID::ADAGIO, {"freeze", "aoe", "damage"});
        c.Mods.DimensionalLockEnabled = true;
        c.Mods.StasisFreezeInterval = 9.0;
    }
    {
        RogueCard& c =
            add("ad_loop_lock", "Loop Lock",
                "Projectile towers fire parallel secondary shots. Every 3 cleared waves refresh ARIA cooldowns.",
                CardRarity::RARE, ArchetypeID::ADAGIO, {"gate", "projectile", "control"});
        c.Mods.QuicksilverArrayEnabled = true;
        // Counts cleared waves, so a smaller number refreshes more often: 3 here, 4 on Refresh
        // Cycle and 2 on ARIA Compounder.
        c.Mods.AriaRefreshEveryNWaves = 3;
    }
    {
        RogueCard& c =
            add("ad_regen_denial", "Regen Denial", "+6% tower range. First hits shred armor for several seconds.",
                CardRarity::RARE, ArchetypeID::ADAGIO, {"poison", "armor", "counter"});
        c.Mods.RangeMult = 1.06;
        c.Mods.ArmorShredOnFirstHit = true;
    }
    {
        RogueCard& c =
            add("ad_frost_bounty", "Frost Bounty", "Bosses take +14% damage. Slowed enemies take +25% damage.",
                CardRarity::RARE, ArchetypeID::ADAGIO, {"boss", "slow", "damage"});
        // Both bonuses are added fractions, 0.14 and 0.25, and neither is one of the multipliers
        // that add() clears.
        c.Mods.BossWeakness = 0.14;
        c.Mods.SlowBonusDamage = 0.25;
    }
    {
        RogueCard& c = add("ad_stillness_engine", "Stillness Engine",
                           "Kills have a 14% chance to emit a damaging echo burst. Damaging a slowed enemy spreads "
                           "part of that damage to nearby slowed enemies.",
                           CardRarity::RARE, ArchetypeID::ADAGIO, {"slow", "tether", "aoe"});
        c.Mods.EchoOnKillChance = 0.14;
        c.Mods.SlowTetherEnabled = true;
    }
    {
        RogueCard& c = add("ad_permanent_winter", "Permanent Winter",
                           "Heavily slowed enemies take 55% more damage. +7% tower range.", CardRarity::LEGENDARY,
                           ArchetypeID::ADAGIO, {"legendary", "freeze", "stasis"});
        c.Mods.CryoLockDamageMult = 1.55;
        c.Mods.RangeMult = 1.07;
    }
    {
        RogueCard& c = add("ad_thaw_cascade", "Thaw Cascade",
                           "Every 18 kills, the next hit triggers a global chain blast for 20% of max HP.",
                           CardRarity::LEGENDARY, ArchetypeID::ADAGIO, {"legendary", "freeze", "cascade"});
        c.Mods.RecursiveCascadeInterval = 18;
        c.Mods.RecursiveCascadePercent = 0.2;
    }
    {
        RogueCard& c = add("ad_icebreaker_protocol", "Icebreaker Protocol",
                           "First hits shred armor for several seconds. Heavily slowed enemies take 100% more damage.",
                           CardRarity::LEGENDARY, ArchetypeID::ADAGIO, {"legendary", "slow", "armor"});
        c.Mods.ArmorShredOnFirstHit = true;
        // The factor 2.0 is the text's 100% more, the highest value this field has in the
        // catalogue.
        c.Mods.CryoLockDamageMult = 2.0;
    }
    {
        RogueCard& c =
            add("ad_glacier_lens", "Glacier Lens", "All towers' weaker stats are lifted toward the strongest tower.",
                CardRarity::LEGENDARY, ArchetypeID::ADAGIO, {"legendary", "control", "scaling"});
        // A switch without a figure. How far the weaker stats are lifted is not set on the card.
        c.Mods.OmegaProtocolEnabled = true;
    }
    {
        RogueCard& c = add("ad_null_temperature", "Null Temperature",
                           "Slowed enemies take +16% damage. Slowed enemies receive poison pressure from tower hits.",
                           CardRarity::LEGENDARY, ArchetypeID::ADAGIO, {"legendary", "slow", "aoe"});
        c.Mods.SlowBonusDamage = 0.16;
        c.Mods.PoisonOnSlow = true;
    }
    {
        RogueCard& c = add("ad_artifact_event_horizon", "Event Horizon Freeze",
                           "Every 5 seconds, briefly freeze all enemies. +30% currency gain. Towers cost 35% less.",
                           CardRarity::ARTIFACT, ArchetypeID::ADAGIO, {"artifact", "freeze", "stasis"});
        // Three gains that point different ways: a shorter interval, a currency factor above 1,
        // and a cost factor below 1, where 0.65 is the text's 35% less.
        c.Mods.StasisFreezeInterval = 5.0;
        c.Mods.CurrencyMult = 1.3;
        c.Mods.CostMult = 0.65;
    }
    {
        RogueCard& c = add("ad_artifact_still_world", "Still World Doctrine",
                           "Damaging a slowed enemy spreads part of that damage to nearby slowed enemies. +10% tower "
                           "damage. +12% tower range.",
                           CardRarity::ARTIFACT, ArchetypeID::ADAGIO, {"artifact", "slow", "tether"});
        c.Mods.SlowTetherEnabled = true;
        c.Mods.DamageMult = 1.1;
        c.Mods.RangeMult = 1.12;
    }
    {
        RogueCard& c = add("ad_artifact_frozen_sky", "Frozen Sky Mandate",
                           "Ground towers keep full damage against air. Projectile damage splashes to nearby enemies "
                           "at reduced strength. +8% tower fire rate.",
                           CardRarity::ARTIFACT, ArchetypeID::ADAGIO, {"artifact", "air", "aoe"});
        // 1.0 is the text's full damage against air. The other air cards hold the share that is
        // kept at least, such as 0.86 on Frozen Airspace.
        c.Mods.GroundFireMinMult = 1.0;
        c.Mods.DimensionalLockEnabled = true;
        c.Mods.FireRateMult = 1.08;
    }
    {
        RogueCard& c = add("ad_artifact_entropy_lock", "Entropy Lock",
                           "Every 16 kills, the next hit triggers a global chain blast for 22% of max HP.",
                           CardRarity::ARTIFACT, ArchetypeID::ADAGIO, {"artifact", "cascade", "finale"});
        c.Mods.RecursiveCascadeInterval = 16;
        c.Mods.RecursiveCascadePercent = 0.22;
    }
    {
        // First STACCATO card, at row 80. The hyphen in "first-hit" matters, since HasTag compares
        // whole strings and the motif table spells it the same way.
        RogueCard& c = add("st_clean_entry", "Clean Entry", "First hit against each enemy has +12% crit chance.",
                           CardRarity::COMMON, ArchetypeID::STACCATO, {"crit", "first-hit", "precision"});
        c.Mods.CritOnFirst = 0.12;
    }
    {
        RogueCard& c = add("st_reload_window", "Reload Window", "+5% tower fire rate for tighter timing windows.",
                           CardRarity::COMMON, ArchetypeID::STACCATO, {"tempo", "burst", "core"});
        c.Mods.FireRateMult = 1.05;
    }
    {
        RogueCard& c =
            add("st_lead_solution", "Lead Solution",
                "Ground towers keep at least 75% damage against air. First-hit crit chance also rises by 5%.",
                CardRarity::COMMON, ArchetypeID::STACCATO, {"air", "counter", "crit"});
        // Two small effects on one card. It has both "air" and "crit" among its tags and gets the
        // air icon, as that row heads the motif table.
        c.Mods.CritOnFirst = 0.05;
        c.Mods.GroundFireMinMult = 0.75;
    }
    {
        RogueCard& c = add("st_piercing_beat", "Piercing Beat", "Projectiles gain +1 pierce.", CardRarity::COMMON,
                           ArchetypeID::STACCATO, {"pierce", "burst", "line"});
        // Line Read, Double Tap and Needle Path set the same single pierce. They are still
        // separate cards for drafts, each with its own ID, and they differ in rarity or tags,
        // which changes how likely each is to be picked.
        c.Mods.BonusPierce = 1;
    }
    {
        RogueCard& c = add("st_triplet_mark", "Triplet Mark", "Bosses take +10% damage.", CardRarity::UNCOMMON,
                           ArchetypeID::STACCATO, {"mark", "boss", "burst"});
        c.Mods.BossWeakness = 0.1;
    }
    {
        RogueCard& c = add("st_alpha_meter", "Alpha Meter", "Every 8 seconds, the next damage window hits much harder.",
                           CardRarity::UNCOMMON, ArchetypeID::STACCATO, {"timing", "alpha", "burst"});
        // Seconds between the stronger windows: 8 here, 7 on Sync Window, 5 on Alpha Lock and 3.5
        // on Metronome Core.
        c.Mods.AlphaStrikeInterval = 8.0;
    }
    {
        RogueCard& c =
            add("st_perfect_measure", "Perfect Measure", "The first shot against every enemy is always a crit.",
                CardRarity::RARE, ArchetypeID::STACCATO, {"crit", "first-hit", "rare"});
        // Takes no chance value, unlike CritOnFirst on Clean Entry, which raises the crit chance
        // by a fraction.
        c.Mods.FirstShotAlwaysCrit = true;
    }
    {
        RogueCard& c = add("st_critical_cascade", "Critical Cascade",
                           "Crits have an 18% chance to cascade into extra crit damage.", CardRarity::RARE,
                           ArchetypeID::STACCATO, {"crit", "cascade", "burst"});
        c.Mods.CritCascadeChance = 0.18;
    }
    {
        RogueCard& c = add("st_snap_sight", "Snap Sight", "First hit against each enemy has +6% crit chance.",
                           CardRarity::COMMON, ArchetypeID::STACCATO, {"crit", "first-hit", "precision"});
        c.Mods.CritOnFirst = 0.06;
    }
    {
        RogueCard& c = add("st_quickstep", "Quickstep", "+4% tower fire rate.", CardRarity::COMMON,
                           ArchetypeID::STACCATO, {"tempo", "burst", "core"});
        c.Mods.FireRateMult = 1.04;
    }
    {
        RogueCard& c = add("st_line_read", "Line Read", "Projectiles gain +1 pierce.", CardRarity::COMMON,
                           ArchetypeID::STACCATO, {"pierce", "line", "precision"});
        c.Mods.BonusPierce = 1;
    }
    {
        RogueCard& c = add("st_target_note", "Target Note", "Bosses take +6% damage.", CardRarity::COMMON,
                           ArchetypeID::STACCATO, {"boss", "mark", "burst"});
        c.Mods.BossWeakness = 0.06;
    }
    {
        RogueCard& c = add("st_micro_reload", "Micro Reload", "Projectile towers fire parallel secondary shots.",
                           CardRarity::COMMON, ArchetypeID::STACCATO, {"timing", "projectile", "tempo"});
        c.Mods.QuicksilverArrayEnabled = true;
    }
    {
        RogueCard& c = add("st_ricochet_cue", "Ricochet Cue", "Projectiles gain +1 chain target.", CardRarity::COMMON,
                           ArchetypeID::STACCATO, {"chain", "burst", "projectile"});
        c.Mods.BonusChain = 1;
    }
    {
        RogueCard& c = add("st_low_profile", "Low Profile", "+3% currency gain.", CardRarity::COMMON,
                           ArchetypeID::STACCATO, {"economy", "tempo", "build"});
        c.Mods.CurrencyMult = 1.03;
    }
    {
        RogueCard& c =
            add("st_air_geometry", "Air Geometry", "Ground towers keep at least 70% damage when firing at air targets.",
                CardRarity::COMMON, ArchetypeID::STACCATO, {"air", "counter", "crit"});
        c.Mods.GroundFireMinMult = 0.7;
    }
    {
        RogueCard& c = add("st_double_tap", "Double Tap", "Projectiles gain +1 pierce.", CardRarity::UNCOMMON,
                           ArchetypeID::STACCATO, {"projectile", "burst", "crit"});
        c.Mods.BonusPierce = 1;
    }
    {
        RogueCard& c = add("st_sync_window", "Sync Window", "Every 7 seconds, the next damage window hits much harder.",
                           CardRarity::UNCOMMON, ArchetypeID::STACCATO, {"timing", "alpha", "burst"});
        c.Mods.AlphaStrikeInterval = 7.0;
    }
    {
        RogueCard& c = add("st_needle_path", "Needle Path", "Projectiles gain +1 pierce.", CardRarity::UNCOMMON,
                           ArchetypeID::STACCATO, {"pierce", "line", "precision"});
        c.Mods.BonusPierce = 1;
    }
    {
        RogueCard& c = add("st_priority_lock", "Priority Lock", "First hits shred armor for several seconds.",
                           CardRarity::UNCOMMON, ArchetypeID::STACCATO, {"boss", "armor", "burst"});
        c.Mods.ArmorShredOnFirstHit = true;
    }
    {
        RogueCard& c =
            add("st_clean_chain", "Clean Chain", "Crits have a 10% chance to cascade into extra crit damage.",
                CardRarity::UNCOMMON, ArchetypeID::STACCATO, {"crit", "cascade", "burst"});
        // A probability, and the lowest for this effect: 0.1 here, then 0.18 on Critical Cascade,
        // 0.25 on Perfect Loop and 0.45 on Time Signature Override.
        c.Mods.CritCascadeChance = 0.1;
    }
    {
        RogueCard& c = add("st_air_solution_plus", "Air Solution Plus",
                           "Ground towers keep at least 88% damage when firing at air targets.", CardRarity::UNCOMMON,
                           ArchetypeID::STACCATO, {"air", "counter", "precision"});
        c.Mods.GroundFireMinMult = 0.88;
    }
    {
        RogueCard& c = add("st_tempo_bank", "Tempo Bank", "+12 starting credits every encounter.", CardRarity::UNCOMMON,
                           ArchetypeID::STACCATO, {"economy", "tempo", "burst"});
        // Flat credits, 12 for each encounter by the text, and the same amount as Resonance Bank
        // in the CRESCENDO block.
        c.Mods.BonusCurrency = 12;
    }
    {
        RogueCard& c = add("st_mark_splitter", "Mark Splitter", "Bosses take +10% damage.", CardRarity::UNCOMMON,
                           ArchetypeID::STACCATO, {"mark", "crit", "boss"});
        c.Mods.BossWeakness = 0.1;
    }
    {
        RogueCard& c = add("st_metronome_core", "Metronome Core",
                           "Every 3.5 seconds, the next damage window hits much harder. +15% currency gain.",
                           CardRarity::RARE, ArchetypeID::STACCATO, {"timing", "alpha", "burst"});
        // The fastest of the interval cards for this effect, paired with a currency factor of
        // 1.15.
        c.Mods.AlphaStrikeInterval = 3.5;
        c.Mods.CurrencyMult = 1.15;
    }
    {
        RogueCard& c = add("st_parallel_sightline", "Parallel Sightline",
                           "Projectile towers fire parallel secondary shots. Projectiles gain +3 pierce.",
                           CardRarity::RARE, ArchetypeID::STACCATO, {"projectile", "burst", "crit"});
        c.Mods.QuicksilverArrayEnabled = true;
        c.Mods.BonusPierce = 3;
    }
    {
        RogueCard& c = add("st_crit_lattice", "Crit Lattice",
                           "Every 38 kills, the next hit triggers a global chain blast for 15% of max HP.",
                           CardRarity::RARE, ArchetypeID::STACCATO, {"crit", "cascade", "burst"});
        c.Mods.RecursiveCascadeInterval = 38;
        c.Mods.RecursiveCascadePercent = 0.15;
    }
    {
        RogueCard& c = add("st_execution_angle", "Execution Angle", "Enemies at or below 12% health take +55% damage.",
                           CardRarity::RARE, ArchetypeID::STACCATO, {"execute", "precision", "damage"});
        // A narrow window with a strong bonus: only at or below 12% of health, then a factor of
        // 1.55.
        c.Mods.ExecuteThreshold = 0.12;
        c.Mods.ExecuteBonusMult = 1.55;
    }
    {
        RogueCard& c = add("st_full_pierce", "Full Pierce", "Projectiles gain +2 pierce. Towers cost 5% less.",
                           CardRarity::RARE, ArchetypeID::STACCATO, {"pierce", "line", "burst"});
        c.Mods.BonusPierce = 2;
        // Costs are cut with a factor below 1, so 0.95 is 5% less. A fraction such as 0.05 would
        // mean 95% off.
        c.Mods.CostMult = 0.95;
    }
    {
        RogueCard& c = add("st_target_package", "Target Package",
                           "First hit against each enemy has +7% crit chance. Bosses take +25% damage.",
                           CardRarity::RARE, ArchetypeID::STACCATO, {"boss", "crit", "mark"});
        c.Mods.CritOnFirst = 0.07;
        c.Mods.BossWeakness = 0.25;
    }
    {
        RogueCard& c =
            add("st_burst_grid", "Burst Grid",
                "Every 9 seconds, all towers fire one extra projectile. +16 starting credits every encounter.",
                CardRarity::RARE, ArchetypeID::STACCATO, {"projectile", "aoe", "burst"});
        c.Mods.ExtraProjectileInterval = 9.0;
        c.Mods.BonusCurrency = 16;
    }
    {
        RogueCard& c = add("st_perfect_loop", "Perfect Loop",
                           "Crits have a 25% chance to cascade into extra crit damage. The first shot against every "
                           "enemy is always a crit.",
                           CardRarity::LEGENDARY, ArchetypeID::STACCATO, {"legendary", "crit", "first-hit"});
        // The chance and the switch are separate effects: one makes first shots crit, the other
        // lets crits cascade.
        c.Mods.CritCascadeChance = 0.25;
        c.Mods.FirstShotAlwaysCrit = true;
    }
    {
        RogueCard& c = add("st_quicksilver_timing", "Quicksilver Timing",
                           "Projectile towers fire parallel secondary shots. Gain 2 wave-start shields.",
                           CardRarity::LEGENDARY, ArchetypeID::STACCATO, {"legendary", "projectile", "burst"});
        c.Mods.QuicksilverArrayEnabled = true;
        c.Mods.ShieldOnWaveStart = 2;
    }
    {
        RogueCard& c = add("st_global_sync", "Global Sync",
                           "Every 22 kills, the next hit triggers a global chain blast for 20% of max HP.",
                           CardRarity::LEGENDARY, ArchetypeID::STACCATO, {"legendary", "cascade", "timing"});
        c.Mods.RecursiveCascadeInterval = 22;
        c.Mods.RecursiveCascadePercent = 0.2;
    }
    {
        RogueCard& c =
            add("st_alpha_lock", "Alpha Lock",
                "Every 5 seconds, the next damage window hits much harder. Projectiles gain +1 chain target.",
                CardRarity::LEGENDARY, ArchetypeID::STACCATO, {"legendary", "alpha", "burst"});
        c.Mods.AlphaStrikeInterval = 5.0;
        c.Mods.BonusChain = 1;
    }
    {
        RogueCard& c = add("st_apex_countdown", "Apex Countdown",
                           "First hit against each enemy has +10% crit chance. The last enemy of a wave becomes marked "
                           "prey with a fast-kill bounty.",
                           CardRarity::LEGENDARY, ArchetypeID::STACCATO, {"legendary", "apex", "precision"});
        c.Mods.CritOnFirst = 0.1;
        // Sets the same switch as Apex Contract. The size of the bounty isn't on either card.
        c.Mods.ApexPredatorEnabled = true;
    }
    {
        RogueCard& c =
            add("st_artifact_deadeye_kernel", "Deadeye Kernel",
                "First hits shred armor for several seconds. First hit against each enemy has +15% crit chance.",
                CardRarity::ARTIFACT, ArchetypeID::STACCATO, {"artifact", "crit", "first-hit"});
        c.Mods.ArmorShredOnFirstHit = true;
        c.Mods.CritOnFirst = 0.15;
    }
    {
        RogueCard& c = add("st_artifact_bullet_time", "Bullet Time Array",
                           "Every 2 seconds, all towers fire one extra projectile. Towers sell for an extra 10%.",
                           CardRarity::ARTIFACT, ArchetypeID::STACCATO, {"artifact", "projectile", "timing"});
        c.Mods.ExtraProjectileInterval = 2.0;
        // An added fraction of the sell value, 0.1 for the text's extra 10%. It is not a cost
        // factor, so it stays well below 1.
        c.Mods.TowerCostRefund = 0.1;
    }
    {
        RogueCard& c = add("st_artifact_geometry_break", "Geometry Break",
                           "Projectiles gain +5 pierce, splash nearby, and fully retain air damage.",
                           CardRarity::ARTIFACT, ArchetypeID::STACCATO, {"artifact", "pierce", "air"});
        // The text's "fully retain air damage" is the 1.0 on the next line, and "splash nearby" is
        // the switch after it.
        c.Mods.BonusPierce = 5;
        c.Mods.GroundFireMinMult = 1.0;
        c.Mods.DimensionalLockEnabled = true;
    }
    {
        RogueCard& c =
            add("st_artifact_time_signature", "Time Signature Override",
                "Final 3 waves deal +150% tower damage. Crits have a 45% chance to cascade into extra crit damage.",
                CardRarity::ARTIFACT, ArchetypeID::STACCATO, {"artifact", "cascade", "finale"});
        c.Mods.GrandFinaleEnabled = true;
        c.Mods.CritCascadeChance = 0.45;
    }
    {
        // First CRESCENDO card, at row 120, and the start of the block where many effects grow
        // during an encounter.
        RogueCard& c = add("cr_warmup", "Warmup", "Each cleared wave adds +3% encounter damage momentum.",
                           CardRarity::COMMON, ArchetypeID::CRESCENDO, {"scaling", "wave", "core"});
        c.Mods.MomentumPerWave = 0.03;
    }
    {
        RogueCard& c = add("cr_sustain", "Sustain", "+4% tower damage and +5% currency gain.", CardRarity::COMMON,
                           ArchetypeID::CRESCENDO, {"economy", "damage", "core"});
        c.Mods.DamageMult = 1.04;
        c.Mods.CurrencyMult = 1.05;
    }
    {
        RogueCard& c = add("cr_lift_harmonics", "Lift Harmonics",
                           "Ground towers keep at least 70% damage when firing at air targets.", CardRarity::COMMON,
                           ArchetypeID::CRESCENDO, {"air", "counter", "scaling"});
        c.Mods.GroundFireMinMult = 0.7;
    }
    {
        RogueCard& c = add("cr_resonance_bank", "Resonance Bank", "+12 starting credits every encounter.",
                           CardRarity::COMMON, ArchetypeID::CRESCENDO, {"economy", "investment", "scaling"});
        c.Mods.BonusCurrency = 12;
    }
    {
        RogueCard& c = add("cr_dynamics_study", "Dynamics Study",
                           "Each kill this encounter adds +0.2% damage, up to the scaling cap.", CardRarity::UNCOMMON,
                           ArchetypeID::CRESCENDO, {"kill", "scaling", "damage"});
        // A share per kill, 0.2%. Added up, 100 kills make 0.2, or +20%, subject to the scaling
        // cap that the text names and the card doesn't hold.
        c.Mods.MomentumPerKill = 0.002;
    }
    {
        RogueCard& c = add("cr_wave_decay", "Wave Decay", "Each cleared wave adds +4% fire-rate-style damage.",
                           CardRarity::UNCOMMON, ArchetypeID::CRESCENDO, {"wave", "tempo", "scaling"});
        c.Mods.WaveClearFireRateBonus = 0.04;
    }
    {
        RogueCard& c =
            add("cr_tipping_point", "Tipping Point", "At 350 encounter kills, execute enemies at or below 25% health.",
                CardRarity::RARE, ArchetypeID::CRESCENDO, {"execute", "kill", "scaling"});
        // A number of kills, so a lower value is reached sooner: 350 here, 260 on Glitch
        // Ascendant, 160 on Supercritical Mass and 90 on Apex Curve. The 25% health line is in the
        // text only.
        c.Mods.SupernovaKillThreshold = 350;
    }
    {
        RogueCard& c = add("cr_long_arc", "Long Arc", "+10% damage, +8% range, and +8% fire rate.", CardRarity::RARE,
                           ArchetypeID::CRESCENDO, {"scaling", "core", "rare"});
        // The three factors are independent, and each replaces one of the zeros from add().
        c.Mods.DamageMult = 1.1;
        c.Mods.RangeMult = 1.08;
        c.Mods.FireRateMult = 1.08;
    }
    {
        RogueCard& c = add("cr_small_return", "Small Return", "+3% currency gain.", CardRarity::COMMON,
                           ArchetypeID::CRESCENDO, {"economy", "investment", "scaling"});
        c.Mods.CurrencyMult = 1.03;
    }
    {
        RogueCard& c =
            add("cr_basis_vector", "Basis Vector", "Each kill this encounter adds +0.1% damage, up to the scaling cap.",
                CardRarity::COMMON, ArchetypeID::CRESCENDO, {"scaling", "core", "range"});
        c.Mods.MomentumPerKill = 0.001;
    }
    {
        RogueCard& c = add("cr_wave_memory", "Wave Memory", "Each cleared wave adds +1.5% encounter damage momentum.",
                           CardRarity::COMMON, ArchetypeID::CRESCENDO, {"wave", "scaling", "damage"});
        c.Mods.MomentumPerWave = 0.015;
    }
    {
        RogueCard& c =
            add("cr_growth_spur", "Growth Spur", "Each kill this encounter adds +0.45% damage, up to the scaling cap.",
                CardRarity::COMMON, ArchetypeID::CRESCENDO, {"kill", "scaling", "damage"});
        // Written as a fraction, so 0.45% becomes 0.0045. A slip of one decimal place here changes
        // the growth tenfold.
        c.Mods.MomentumPerKill = 0.0045;
    }
    {
        RogueCard& c = add("cr_interest_floor", "Interest Floor", "+10 starting credits every encounter.",
                           CardRarity::COMMON, ArchetypeID::CRESCENDO, {"economy", "investment", "core"});
        c.Mods.BonusCurrency = 10;
    }
    {
        RogueCard& c = add("cr_long_sight", "Long Sight", "+3% tower range.", CardRarity::COMMON,
                           ArchetypeID::CRESCENDO, {"range", "scaling", "control"});
        c.Mods.RangeMult = 1.03;
    }
    {
        RogueCard& c =
            add("cr_sky_reserve", "Sky Reserve", "Ground towers keep at least 70% damage when firing at air targets.",
                CardRarity::COMMON, ArchetypeID::CRESCENDO, {"air", "counter", "scaling"});
        c.Mods.GroundFireMinMult = 0.7;
    }
    {
        RogueCard& c = add("cr_safe_compound", "Safe Compound", "+6% currency gain.", CardRarity::COMMON,
                           ArchetypeID::CRESCENDO, {"survival", "economy", "scaling"});
        c.Mods.CurrencyMult = 1.06;
    }
    {
        RogueCard& c = add("cr_compound_interest", "Compound Interest", "+18 starting credits every encounter.",
                           CardRarity::UNCOMMON, ArchetypeID::CRESCENDO, {"economy", "investment", "scaling"});
        c.Mods.BonusCurrency = 18;
    }
    {
        RogueCard& c = add("cr_snowball_seed", "Snowball Seed", "Kills have a 6% chance to emit a damaging echo burst.",
                           CardRarity::UNCOMMON, ArchetypeID::CRESCENDO, {"kill", "scaling", "damage"});
        c.Mods.EchoOnKillChance = 0.06;
    }
    {
        RogueCard& c =
            add("cr_wave_reservoir", "Wave Reservoir", "Each cleared wave adds +2% encounter damage momentum.",
                CardRarity::UNCOMMON, ArchetypeID::CRESCENDO, {"wave", "scaling", "damage"});
        c.Mods.MomentumPerWave = 0.02;
    }
    {
        RogueCard& c = add("cr_expanding_radius", "Expanding Radius", "+4% tower range.", CardRarity::UNCOMMON,
                           ArchetypeID::CRESCENDO, {"range", "scaling", "core"});
        c.Mods.RangeMult = 1.04;
    }
    {
        RogueCard& c = add("cr_refresh_cycle", "Refresh Cycle", "Every 4 cleared waves refresh ARIA cooldowns.",
                           CardRarity::UNCOMMON, ArchetypeID::CRESCENDO, {"aria", "wave", "scaling"});
        c.Mods.AriaRefreshEveryNWaves = 4;
    }
    {
        RogueCard& c = add("cr_capital_injection", "Capital Injection", "Towers cost 4% less.", CardRarity::UNCOMMON,
                           ArchetypeID::CRESCENDO, {"economy", "investment", "build"});
        c.Mods.CostMult = 0.96;
    }
    {
        RogueCard& c =
            add("cr_sky_dividend", "Sky Dividend", "Ground towers keep at least 90% damage when firing at air targets.",
                CardRarity::UNCOMMON, ArchetypeID::CRESCENDO, {"air", "economy", "counter"});
        c.Mods.GroundFireMinMult = 0.9;
    }
    {
        RogueCard& c = add("cr_deferred_power", "Deferred Power",
                           "First 15 seconds of each wave: towers gain +70% fire-rate-style damage.",
                           CardRarity::UNCOMMON, ArchetypeID::CRESCENDO, {"wave", "tempo", "scaling"});
        // The largest opener bonus in the catalogue, +70%, on an uncommon card. Zero Hour Plus, a
        // legendary, has 0.35 together with a fire rate factor.
        c.Mods.WaveOpenerFireRateBonus = 0.7;
    }
    {
        RogueCard& c =
            add("cr_market_breakout", "Market Breakout", "+18% currency gain. +35 starting credits every encounter.",
                CardRarity::RARE, ArchetypeID::CRESCENDO, {"economy", "investment", "build"});
        // The percentage gain and the flat credits go into different fields, a factor of 1.18 and
        // a sum of 35.
        c.Mods.CurrencyMult = 1.18;
        c.Mods.BonusCurrency = 35;
    }
    {
        RogueCard& c = add("cr_runaway_growth", "Runaway Growth",
                           "Every 46 kills, the next hit triggers a global chain blast for 11% of max HP.",
                           CardRarity::RARE, ArchetypeID::CRESCENDO, {"kill", "scaling", "damage"});
        c.Mods.RecursiveCascadeInterval = 46;
        c.Mods.RecursiveCascadePercent = 0.11;
    }
    {
        RogueCard& c = add("cr_wave_monopoly", "Wave Monopoly",
                           "Each kill this encounter adds +0.25% damage, up to the scaling cap. Each cleared wave adds "
                           "+5% fire-rate-style damage.",
                           CardRarity::RARE, ArchetypeID::CRESCENDO, {"wave", "tempo", "scaling"});
        // Grows along two counts at once: 0.25% for each kill and 5% for each cleared wave.
        c.Mods.MomentumPerKill = 0.0025;
        c.Mods.WaveClearFireRateBonus = 0.05;
    }
    {
        RogueCard& c = add("cr_threshold_event", "Threshold Event", "Enemies at or below 28% health take +20% damage.",
                           CardRarity::RARE, ArchetypeID::CRESCENDO, {"kill", "execute", "scaling"});
        // The widest window of the non-artifact execute cards, 28% of health, with the smallest
        // bonus, a factor of 1.2.
        c.Mods.ExecuteThreshold = 0.28;
        c.Mods.ExecuteBonusMult = 1.2;
    }
    {
        RogueCard& c = add("cr_synthesis_lattice", "Synthesis Lattice",
                           "+5% tower damage. Each cleared wave adds +5% encounter damage momentum.", CardRarity::RARE,
                           ArchetypeID::CRESCENDO, {"aria", "wave", "damage"});
        c.Mods.DamageMult = 1.05;
        c.Mods.MomentumPerWave = 0.05;
    }
    {
        RogueCard& c = add("cr_inflationary_chain", "Inflationary Chain", "Projectiles gain +2 chain targets.",
                           CardRarity::RARE, ArchetypeID::CRESCENDO, {"chain", "pierce", "scaling"});
        c.Mods.BonusChain = 2;
    }
    {
        RogueCard& c = add("cr_long_game_boss", "Long Game Boss", "Bosses take +14% damage.", CardRarity::RARE,
                           ArchetypeID::CRESCENDO, {"boss", "wave", "scaling"});
        c.Mods.BossWeakness = 0.14;
    }
    {
        RogueCard& c = add("cr_compounding_singularity", "Compounding Singularity",
                           "Kills have a 22% chance to emit a damaging echo burst. Each kill this encounter adds +0.8% "
                           "damage, up to the scaling cap.",
                           CardRarity::LEGENDARY, ArchetypeID::CRESCENDO, {"legendary", "kill", "scaling"});
        c.Mods.EchoOnKillChance = 0.22;
        c.Mods.MomentumPerKill = 0.008;
    }
    {
        RogueCard& c = add("cr_growth_floor", "Growth Floor",
                           "Gain 2 wave-start shields. Each cleared wave adds +4% encounter damage momentum.",
                           CardRarity::LEGENDARY, ArchetypeID::CRESCENDO, {"legendary", "scaling", "core"});
        c.Mods.ShieldOnWaveStart = 2;
        c.Mods.MomentumPerWave = 0.04;
    }
    {
        RogueCard& c =
            add("cr_aria_compounder", "ARIA Compounder",
                "Every 2 cleared waves refresh ARIA cooldowns. Each cleared wave adds +8% fire-rate-style damage.",
                CardRarity::LEGENDARY, ArchetypeID::CRESCENDO, {"legendary", "aria", "wave"});
        c.Mods.AriaRefreshEveryNWaves = 2;
        c.Mods.WaveClearFireRateBonus = 0.08;
    }
    {
        RogueCard& c = add("cr_supercritical_mass", "Supercritical Mass",
                           "At 160 encounter kills, execute enemies at or below 25% health. Fast kill chains stack "
                           "+2.5% damage per kill, up to the combo cap.",
                           CardRarity::LEGENDARY, ArchetypeID::CRESCENDO, {"legendary", "kill", "execute"});
        // Combines the kill threshold of Tipping Point, lowered to 160, with the combo stacking of
        // Pressure Chain, raised to 2.5% for each kill.
        c.Mods.SupernovaKillThreshold = 160;
        c.Mods.ComboStackBonus = 0.025;
    }
    {
        RogueCard& c = add("cr_recursive_investment", "Recursive Investment",
                           "Every 30 kills, the next hit triggers a global chain blast for 20% of max HP.",
                           CardRarity::LEGENDARY, ArchetypeID::CRESCENDO, {"legendary", "cascade", "scaling"});
        c.Mods.RecursiveCascadeInterval = 30;
        c.Mods.RecursiveCascadePercent = 0.2;
    }
    {
        RogueCard& c = add("cr_artifact_infinite_curve", "Infinite Curve",
                           "Each kill this encounter adds +1.2% damage, up to the scaling cap. Elite-tier kills "
                           "trigger a 10-second global damage rage.",
                           CardRarity::ARTIFACT, ArchetypeID::CRESCENDO, {"artifact", "kill", "scaling"});
        // 1.2% for each kill, the highest such rate in the catalogue, with a rage of 10 seconds.
        c.Mods.MomentumPerKill = 0.012;
        c.Mods.EliteKillRageDuration = 10.0;
    }
    {
        RogueCard& c = add("cr_artifact_singularity_market", "Singularity Market",
                           "+60% currency gain, towers cost 20% less, and every encounter starts with +80 credits.",
                           CardRarity::ARTIFACT, ArchetypeID::CRESCENDO, {"artifact", "economy", "investment"});
        // Income goes up through a factor of 1.6, prices go down through 0.8, and 80 credits are
        // added flat.
        c.Mods.CurrencyMult = 1.6;
        c.Mods.CostMult = 0.8;
        c.Mods.BonusCurrency = 80;
    }
    {
        RogueCard& c =
            add("cr_artifact_apex_curve", "Apex Curve",
                "Final 3 waves deal +150% tower damage. At 90 encounter kills, execute enemies at or below 25% health.",
                CardRarity::ARTIFACT, ArchetypeID::CRESCENDO, {"artifact", "execute", "finale"});
        c.Mods.GrandFinaleEnabled = true;
        c.Mods.SupernovaKillThreshold = 90;
    }
    {
        RogueCard& c = add("cr_artifact_omega_growth", "Omega Growth Engine",
                           "All towers' weaker stats are lifted toward the strongest tower. First hits shred armor for "
                           "several seconds.",
                           CardRarity::ARTIFACT, ArchetypeID::CRESCENDO, {"artifact", "omega", "projectile"});
        c.Mods.OmegaProtocolEnabled = true;
        c.Mods.ArmorShredOnFirstHit = true;
    }
    {
        // First CACOPHONY card, at row 160. This last block has to be complete, since the
        // constructor reads forty rows from here.
        RogueCard& c = add("ca_static_buffer", "Static Buffer", "Gain one wave-start shield.", CardRarity::COMMON,
                           ArchetypeID::CACOPHONY, {"survival", "chaos", "buffer"});
        c.Mods.ShieldOnWaveStart = 1;
    }
    {
        RogueCard& c = add("ca_lucky_noise", "Lucky Noise", "Kills have an 8% chance to emit a damaging echo burst.",
                           CardRarity::COMMON, ArchetypeID::CACOPHONY, {"random", "kill", "aoe"});
        c.Mods.EchoOnKillChance = 0.08;
    }
    {
        RogueCard& c = add("ca_scramble_altitude", "Scramble Altitude",
                           "Ground towers keep at least 80% damage when firing at air targets in Rogue.",
                           CardRarity::COMMON, ArchetypeID::CACOPHONY, {"air", "counter", "chaos"});
        c.Mods.GroundFireMinMult = 0.8;
    }
    {
        RogueCard& c = add("ca_loaded_dice", "Loaded Dice", "8% chance to fire a mirrored shot.", CardRarity::COMMON,
                           ArchetypeID::CACOPHONY, {"random", "projectile", "damage"});
        // A probability from 0 to 1, ranging in this block from 0.05 on Coin Flip to 0.3 on
        // Impossible Dice.
        c.Mods.MirrorShot = 0.08;
    }
    {
        RogueCard& c =
            add("ca_controlled_accident", "Controlled Accident", "Towers cost 5% less and sell for an extra 15%.",
                CardRarity::UNCOMMON, ArchetypeID::CACOPHONY, {"economy", "risk", "reposition"});
        // Cheaper to buy and dearer to sell: 0.95 is a cost factor, while 0.15 is the added share
        // of the sell value.
        c.Mods.CostMult = 0.95;
        c.Mods.TowerCostRefund = 0.15;
    }
    {
        RogueCard& c = add("ca_random_shift", "Random Shift",
                           "Every 45 seconds, trigger a temporary random tower damage mutation.", CardRarity::UNCOMMON,
                           ArchetypeID::CACOPHONY, {"random", "mutation", "tempo"});
        // Seconds between mutations. Rarity doesn't follow the strength here: the common Random
        // Bounty has 18 and the uncommon Fractal Noise 10, while the rare Wild Surge has 28.
        c.Mods.RandomMutationInterval = 45.0;
    }
    {
        RogueCard& c =
            add("ca_wild_surge", "Wild Surge", "Every 28 seconds, trigger a temporary random tower damage mutation.",
                CardRarity::RARE, ArchetypeID::CACOPHONY, {"random", "mutation", "rare"});
        c.Mods.RandomMutationInterval = 28.0;
    }
    {
        RogueCard& c = add("ca_probability_well", "Probability Well",
                           "Enable wild damage rolls and add +8% baseline tower damage.", CardRarity::RARE,
                           ArchetypeID::CACOPHONY, {"random", "risk", "damage"});
        c.Mods.DamageMult = 1.08;
        // A switch, so the spread of the damage rolls isn't on the card. The +8% baseline is the
        // separate factor above.
        c.Mods.WildDiceEnabled = true;
    }
    {
        RogueCard& c = add("ca_coin_flip", "Coin Flip", "5% chance to fire a mirrored shot.", CardRarity::COMMON,
                           ArchetypeID::CACOPHONY, {"random", "kill", "aoe"});
        c.Mods.MirrorShot = 0.05;
    }
    {
        // Has the same 5% mirrored shot as Coin Flip and Glitch Refund. Its tags are about money,
        // which gives it the economy icon and favours it in runs that hold economy cards.
        RogueCard& c = add("ca_static_discount", "Static Discount", "5% chance to fire a mirrored shot.",
                           CardRarity::COMMON, ArchetypeID::CACOPHONY, {"economy", "risk", "build"});
        c.Mods.MirrorShot = 0.05;
    }
    {
        RogueCard& c = add("ca_jitter_core", "Jitter Core", "Enable wild damage rolls.", CardRarity::COMMON,
                           ArchetypeID::CACOPHONY, {"chaos", "damage", "tempo"});
        c.Mods.WildDiceEnabled = true;
    }
    {
        RogueCard& c = add("ca_glitch_refund", "Glitch Refund", "5% chance to fire a mirrored shot.",
                           CardRarity::COMMON, ArchetypeID::CACOPHONY, {"economy", "reposition", "risk"});
        c.Mods.MirrorShot = 0.05;
    }
    {
        RogueCard& c = add("ca_noise_shield", "Noise Shield", "Gain 1 wave-start shield.", CardRarity::COMMON,
                           ArchetypeID::CACOPHONY, {"survival", "chaos", "buffer"});
        c.Mods.ShieldOnWaveStart = 1;
    }
    {
        RogueCard& c = add("ca_random_bounty", "Random Bounty",
                           "Every 18 seconds, trigger a temporary random tower damage mutation.", CardRarity::COMMON,
                           ArchetypeID::CACOPHONY, {"economy", "random", "risk"});
        c.Mods.RandomMutationInterval = 18.0;
    }
    {
        RogueCard& c =
            add("ca_chaos_air", "Chaos Air", "Ground towers keep at least 72% damage when firing at air targets.",
                CardRarity::COMMON, ArchetypeID::CACOPHONY, {"air", "counter", "chaos"});
        c.Mods.GroundFireMinMult = 0.72;
    }
    {
        RogueCard& c = add("ca_errant_spark", "Errant Spark", "12% chance to fire a mirrored shot.", CardRarity::COMMON,
                           ArchetypeID::CACOPHONY, {"random", "projectile", "damage"});
        c.Mods.MirrorShot = 0.12;
    }
    {
        RogueCard& c = add("ca_loaded_reflex", "Loaded Reflex",
                           "Every 36 seconds, trigger a temporary random tower damage mutation.", CardRarity::UNCOMMON,
                           ArchetypeID::CACOPHONY, {"random", "projectile", "damage"});
        c.Mods.RandomMutationInterval = 36.0;
    }
    {
        RogueCard& c = add("ca_scramble_window", "Scramble Window", "15% chance to fire a mirrored shot.",
                           CardRarity::UNCOMMON, ArchetypeID::CACOPHONY, {"random", "mutation", "tempo"});
        c.Mods.MirrorShot = 0.15;
    }
    {
        RogueCard& c = add("ca_volatile_interest", "Volatile Interest", "+28 starting credits every encounter.",
                           CardRarity::UNCOMMON, ArchetypeID::CACOPHONY, {"economy", "risk", "random"});
        c.Mods.BonusCurrency = 28;
    }
    {
        RogueCard& c = add("ca_misfire_safety", "Misfire Safety", "20% chance to fire a mirrored shot.",
                           CardRarity::UNCOMMON, ArchetypeID::CACOPHONY, {"survival", "risk", "buffer"});
        c.Mods.MirrorShot = 0.2;
    }
    {
        RogueCard& c = add("ca_fractal_noise", "Fractal Noise",
                           "Every 10 seconds, trigger a temporary random tower damage mutation.", CardRarity::UNCOMMON,
                           ArchetypeID::CACOPHONY, {"random", "aoe", "projectile"});
        c.Mods.RandomMutationInterval = 10.0;
    }
    {
        RogueCard& c = add("ca_unstable_chain", "Unstable Chain", "Projectiles gain +1 chain target.",
                           CardRarity::UNCOMMON, ArchetypeID::CACOPHONY, {"chain", "random", "aoe"});
        c.Mods.BonusChain = 1;
    }
    {
        RogueCard& c =
            add("ca_air_bug", "Air Bug", "Ground towers keep at least 92% damage when firing at air targets.",
                CardRarity::UNCOMMON, ArchetypeID::CACOPHONY, {"air", "counter", "tempo"});
        c.Mods.GroundFireMinMult = 0.92;
    }
    {
        // The "boss" tag picks the icon, though the card's effect is the damage roll switch alone.
        RogueCard& c = add("ca_boss_glitch", "Boss Glitch", "Enable wild damage rolls.", CardRarity::UNCOMMON,
                           ArchetypeID::CACOPHONY, {"boss", "random", "aoe"});
        c.Mods.WildDiceEnabled = true;
    }
    {
        // "tempo" stands ahead of "random" and "mutation" in the motif table, so the icon is the
        // tempo one.
        RogueCard& c = add("ca_shift_storm", "Shift Storm", "+6% tower fire rate.", CardRarity::RARE,
                           ArchetypeID::CACOPHONY, {"random", "mutation", "tempo"});
        c.Mods.FireRateMult = 1.06;
    }
    {
        RogueCard& c = add("ca_snake_eyes", "Snake Eyes", "+5% tower damage.", CardRarity::RARE, ArchetypeID::CACOPHONY,
                           {"random", "risk", "damage"});
        c.Mods.DamageMult = 1.05;
    }
    {
        RogueCard& c =
            add("ca_mirror_maze", "Mirror Maze", "Every 24 seconds, trigger a temporary random tower damage mutation.",
                CardRarity::RARE, ArchetypeID::CACOPHONY, {"random", "projectile", "damage"});
        c.Mods.RandomMutationInterval = 24.0;
    }
    {
        RogueCard& c = add("ca_crash_dividend", "Crash Dividend", "Towers cost 5% less.", CardRarity::RARE,
                           ArchetypeID::CACOPHONY, {"economy", "risk", "random"});
        c.Mods.CostMult = 0.95;
    }
    {
        RogueCard& c =
            add("ca_glitch_cascade", "Glitch Cascade", "Crits have a 25% chance to cascade into extra crit damage.",
                CardRarity::RARE, ArchetypeID::CACOPHONY, {"random", "cascade", "aoe"});
        c.Mods.CritCascadeChance = 0.25;
    }
    {
        RogueCard& c = add("ca_noise_drive_preview", "Noise Drive Preview", "Enable periodic Cacophony Drive events.",
                           CardRarity::RARE, ArchetypeID::CACOPHONY, {"random", "drive", "event"});
        // A switch for the periodic events, set by two more cards of this block. The timing isn't
        // part of any of them.
        c.Mods.CacophonyDrive = true;
    }
    {
        RogueCard& c = add("ca_broken_geometry", "Broken Geometry",
                           "Projectile damage splashes to nearby enemies at reduced strength.", CardRarity::RARE,
                           ArchetypeID::CACOPHONY, {"random", "aoe", "chain"});
        c.Mods.DimensionalLockEnabled = true;
    }
    {
        RogueCard& c = add("ca_cacophony_drive_lite", "Cacophony Drive Lite",
                           "Enable periodic Cacophony Drive events. Damaging a slowed enemy spreads part of that "
                           "damage to nearby slowed enemies.",
                           CardRarity::LEGENDARY, ArchetypeID::CACOPHONY, {"legendary", "drive", "random"});
        c.Mods.CacophonyDrive = true;
        c.Mods.SlowTetherEnabled = true;
    }
    {
        RogueCard& c =
            add("ca_probability_spike", "Probability Spike",
                "Projectile towers fire parallel secondary shots. The first shot against every enemy is always a crit.",
                CardRarity::LEGENDARY, ArchetypeID::CACOPHONY, {"legendary", "projectile", "random"});
        c.Mods.QuicksilverArrayEnabled = true;
        c.Mods.FirstShotAlwaysCrit = true;
    }
    {
        RogueCard& c = add("ca_chaos_recursion", "Chaos Recursion",
                           "Every 32 kills, the next hit triggers a global chain blast for 20% of max HP.",
                           CardRarity::LEGENDARY, ArchetypeID::CACOPHONY, {"legendary", "cascade", "random"});
        c.Mods.RecursiveCascadeInterval = 32;
        c.Mods.RecursiveCascadePercent = 0.2;
    }
    {
        RogueCard& c = add("ca_slot_machine", "Slot Machine Heart",
                           "Enable wild damage rolls. All towers' weaker stats are lifted toward the strongest tower.",
                           CardRarity::LEGENDARY, ArchetypeID::CACOPHONY, {"legendary", "mutation", "random"});
        // Two switches and no figures, so there is nothing to tune on this card but its rarity and
        // tags.
        c.Mods.WildDiceEnabled = true;
        c.Mods.OmegaProtocolEnabled = true;
    }
    {
        RogueCard& c =
            add("ca_fail_forward", "Fail Forward", "+3 wave-start shields, +25% currency, and stronger sell refunds.",
                CardRarity::LEGENDARY, ArchetypeID::CACOPHONY, {"legendary", "survival", "economy"});
        c.Mods.CurrencyMult = 1.25;
        c.Mods.ShieldOnWaveStart = 3;
        // The text says only "stronger", and the figure is this 0.25, the highest refund share in
        // the catalogue.
        c.Mods.TowerCostRefund = 0.25;
    }
    {
        RogueCard& c = add("ca_artifact_impossible_dice", "Impossible Dice",
                           "30% chance to fire a mirrored shot. Final 3 waves deal +150% tower damage.",
                           CardRarity::ARTIFACT, ArchetypeID::CACOPHONY, {"artifact", "random", "projectile"});
        c.Mods.MirrorShot = 0.3;
        c.Mods.GrandFinaleEnabled = true;
    }
    {
        RogueCard& c = add("ca_artifact_drive_core", "Drive Core Zizidu",
                           "Enable periodic Cacophony Drive events. Bosses take +35% damage.", CardRarity::ARTIFACT,
                           ArchetypeID::CACOPHONY, {"artifact", "drive", "mutation"});
        c.Mods.CacophonyDrive = true;
        // The highest boss bonus in the catalogue, an added 35%.
        c.Mods.BossWeakness = 0.35;
    }
    {
        RogueCard& c =
            add("ca_artifact_glitch_ascendant", "Glitch Ascendant",
                "Final 3 waves deal +150% tower damage. At 260 encounter kills, execute enemies at or below 25% health.",
                CardRarity::ARTIFACT, ArchetypeID::CACOPHONY, {"artifact", "cascade", "finale"});
        c.Mods.GrandFinaleEnabled = true;
        c.Mods.SupernovaKillThreshold = 260;
    }
    {
        RogueCard& c =
            add("ca_artifact_broken_contract", "Broken Contract",
                "Towers are cheap, air penalties vanish, and all towers lift weaker stats toward the strongest tower.",
                CardRarity::ARTIFACT, ArchetypeID::CACOPHONY, {"artifact", "economy", "air"});
        // The text says "cheap" without a number: 0.65 is 35% less, the same as Event Horizon
        // Freeze. The air penalty vanishes through the 1.0 below.
        c.Mods.CostMult = 0.65;
        c.Mods.GroundFireMinMult = 1.0;
        c.Mods.OmegaProtocolEnabled = true;
    }
}

// Relies on the enumerators rising with rarity, so LEGENDARY and ARTIFACT pass as well.
bool isRareOrBetter(CardRarity r) { return int64_t(r) >= int64_t(CardRarity::RARE); }

// The working state of one draft. It holds references to the generator and the run, so it must not
// outlive the call that made it. The run isn't changed: picks gather in chosen until the draft is
// done.
struct cardDraft {
    data::RandomSource& rng;
    const RunState& run;
    // How often each tag occurs on the cards the run already holds. It is filled once before the
    // first pick, so cards picked in this draft don't pull in others like them.
    std::map<std::string, int64_t> tagCounts;
    // Stays set for the whole draft, so air cards keep their extra weight even after one has been
    // picked.
    bool needsAir = false;
    // Views of catalogue IDs, which outlive the draft.
    std::vector<std::string_view> chosen;
    // Scratch list of candidates and weights, rebuilt by each pick and kept here to reuse its
    // memory.
    std::vector<std::pair<const RogueCard*, int64_t>> cands;

    // Keeps both the cards of the run and the earlier picks of this draft from being offered
    // again.
    bool taken(std::string_view id) const {
        return std::find(run.Cards.begin(), run.Cards.end(), id) != run.Cards.end() ||
               std::find(chosen.begin(), chosen.end(), id) != chosen.end();
    }

    // Picks one card by weighted chance, or returns null when nothing is left. With rare set, only
    // RARE and better qualify, and with air set only cards tagged "air". The caller records the
    // result in chosen; without that the next pick could return the same card.
    const RogueCard* pick(bool rare, bool air) {
        // Rolled even when rare fixes the target, so each run through this method uses a rarity
        // draw either way. Skipping it would shift the later draws of the same generator.
        CardRarity rolled = pickCardRarity(rng, run.Act, run.CardRarePity);
        const int64_t target = rare ? int64_t(CardRarity::RARE) : int64_t(rolled);
        cands.clear();
        int64_t total = 0;
        for (const RogueCard* c : cards().byID) {
            // A card must be new to the run, belong to its archetype and be unlocked by its act.
            if (taken(c->ID) || c->Archetype != run.Archetype || run.Act < c->MinAct) continue;
            if (air && !c->HasTag("air")) continue;
            if (rare && !isRareOrBetter(c->Rarity)) continue;
            // The nearer a card's rarity is to the target, the heavier it weighs: 20 at the same
            // step, 14 one step off, 8 at two and 4 beyond that. The floor of 4 keeps distant
            // rarities possible, so an artifact can turn up even after a COMMON roll.
            int64_t w = std::max<int64_t>(20 - 6 * std::abs(target - int64_t(c->Rarity)), 4);
            // Adds 8 for each held card that shares a tag, counted tag by tag. If the run's cards
            // have "damage" twice and "tempo" once, a card with both tags gains 24, more than the
            // best rarity match gives.
            for (std::string_view t : c->Tags)
                if (auto it = tagCounts.find(std::string(t)); it != tagCounts.end()) w += 8 * it->second;
            // Outweighs the 20 points of a perfect rarity match, so air cards are strongly
            // favoured but not certain.
            if (needsAir && c->HasTag("air")) w += 45;
            // Better cards gain weight as the acts go on: in act 2 a RARE gets 12 more, a
            // LEGENDARY 5 and an ARTIFACT 2. A RARE in act 1 after a COMMON roll, sharing a tag
            // held twice, comes to 8 + 16 + 10 = 34.
            switch (c->Rarity) {
                case CardRarity::RARE: w += 2 * run.Act + 8; break;
                case CardRarity::LEGENDARY: w += run.Act + 3; break;
                case CardRarity::ARTIFACT: w += run.Act; break;
                default: break;
            }
            cands.emplace_back(c, w);
            total += w;
        }
        // Drops one demand at a time, air before rare, and starts over. Each restart rolls the
        // rarity again and so uses another draw. With neither demand left, an empty list means the
        // archetype has no eligible card any more.
        if (cands.empty()) {
            if (air) return pick(rare, false);
            if (rare) return pick(false, false);
            return nullptr;
        }
        // Makes sure that the draw below has a bound of at least 1.
        if (total < 1) return nullptr;
        // Walks the weights until the drawn number falls inside one. With weights 20, 14 and 4 the
        // total is 38; a draw of 25 passes the first card, leaving 5, which is below 14 and
        // selects the second.
        int64_t x = rng.Intn(total);
        for (auto [c, w] : cands) {
            if (x < w) return c;
            x -= w;
        }
        return nullptr;
    }
};

}  // namespace

std::string_view CardRarityWord(CardRarity r) {
    static constexpr std::string_view words[5] = {"COMMON", "UNCOMMON", "RARE", "LEGENDARY", "ARTIFACT"};
    int64_t i = int64_t(r);
    // A value outside the five rarities gives an empty view and doesn't read past the table.
    return i >= 0 && i < 5 ? words[i] : std::string_view{};
}

bool RogueCard::HasTag(std::string_view tag) const { return std::find(Tags.begin(), Tags.end(), tag) != Tags.end(); }

// In the order of fill(), by archetype and set, not sorted by ID. The span covers the catalogue
// itself, so nothing is copied.
std::span<const RogueCard> AllCards() { return cards().rows; }

// Returns null for an unknown ID, which callers must expect because a run may hold any string. A
// found pointer leads into the catalogue and stays valid.
const RogueCard* FindCard(std::string_view id) {
    const auto& c = cards();
    auto it = c.index.find(id);
    return it == c.index.end() ? nullptr : it->second;
}

// Later entries replace earlier ones with the same ID, so the order of the merges decides which
// wins. Null pointers and cards without an ID are skipped. The table stores the pointers as given,
// so the cards must outlive it.
void mergeCardList(CardTable& table, std::span<const RogueCard* const> list) {
    for (const RogueCard* c : list)
        if (c != nullptr && !c->ID.empty()) table.insert_or_assign(c->ID, c);
}

namespace {

// Returns copies, so a caller may change them without touching the catalogue. The archetype isn't
// checked; the five callers below pass only valid ones.
std::vector<RogueCard> expandedSet(ArchetypeID a) {
    const auto& rows = cards().rows;
    // Skips the earlier archetypes and the base set: CACOPHONY, value 4, starts at 4 * 40 + 8 =
    // 168 and ends with row 199.
    const size_t from = size_t(a) * archetypeCards + baseSetSize;
    return {rows.begin() + std::ptrdiff_t(from), rows.begin() + std::ptrdiff_t(from + expandedSetSize)};
}

}  // namespace

std::vector<RogueCard> expandedOvertureCards() { return expandedSet(ArchetypeID::OVERTURE); }
std::vector<RogueCard> expandedAdagioCards() { return expandedSet(ArchetypeID::ADAGIO); }
std::vector<RogueCard> expandedStaccatoCards() { return expandedSet(ArchetypeID::STACCATO); }
std::vector<RogueCard> expandedCrescendoCards() { return expandedSet(ArchetypeID::CRESCENDO); }
std::vector<RogueCard> expandedCacophonyCards() { return expandedSet(ArchetypeID::CACOPHONY); }

// Folds the modifiers of all listed cards into one set, starting from a default RelicMods. Unknown
// IDs are passed over. An ID that is listed twice is merged twice, so uniqueness rests with the
// list, which AddCard keeps up.
RelicMods ComputeCardMods(std::span<const std::string> cardIDs) {
    RelicMods m;
    for (const auto& id : cardIDs)
        if (const RogueCard* c = FindCard(id)) MergeRelicMods(&m, &c->Mods);
    // Runs once, after the last merge, so the limit falls on the combined figures. Capping inside
    // the loop could make the result depend on the order of the cards.
    capMainMultipliers(m);
    return m;
}

bool RunState::HasCard(std::string_view id) const { return std::find(Cards.begin(), Cards.end(), id) != Cards.end(); }

// Tags live in the catalogue and not in the run, so each held ID is looked up. IDs that the
// catalogue doesn't know count as having no tags.
bool RunState::HasCardWithTag(std::string_view tag) const {
    return std::any_of(Cards.begin(), Cards.end(), [&](const std::string& id) {
        const RogueCard* c = FindCard(id);
        return c && c->HasTag(tag);
    });
}

// Silently ignores an unknown ID or a card that is already held, which keeps the list free of
// duplicates as long as cards are added through here.
void RunState::AddCard(std::string_view id) {
    if (FindCard(id) && !HasCard(id)) Cards.emplace_back(id);
}

// Takes out the first match and keeps the order of the rest. The result tells whether the card was
// there.
bool RunState::RemoveCard(std::string_view id) {
    auto it = std::find(Cards.begin(), Cards.end(), id);
    if (it == Cards.end()) return false;
    Cards.erase(it);
    return true;
}

// Turns one draw from 0 to 99 into a rarity. Each point of pity adds 4 to the RARE weight, up to
// 45, and COMMON gets whatever the other bands leave. Pity is only read here; resetting or raising
// it is up to the caller.
CardRarity pickCardRarity(data::RandomSource& rng, int64_t act, int64_t pity) {
    // One row for each act from 0 to 3, with weights in rarity order that add up to 100. The
    // COMMON column isn't read: it shows the share left over without pity. An ARTIFACT can't be
    // rolled before act 2.
    static constexpr std::array<std::array<int64_t, 5>, 4> table{
        {{66, 27, 6, 1, 0}, {55, 31, 11, 3, 0}, {42, 34, 18, 5, 1}, {30, 34, 25, 9, 2}}};
    const auto& row = table[size_t(clampAct(act))];
    // A loaded pity counter can be anything; the raised weight stops at 45 either way.
    int64_t rare = std::min<int64_t>(row[2] + 4 * std::clamp<int64_t>(pity, -1000, 1000), 45);
    int64_t x = rng.Intn(100);
    // Rarest first, so a low draw means a better card. In act 2 with a pity of 3, RARE is 18 + 12
    // = 30: 0 is ARTIFACT, 1 to 5 LEGENDARY, 6 to 35 RARE, 36 to 69 UNCOMMON, and 70 to 99 COMMON.
    const std::pair<CardRarity, int64_t> bands[4] = {{CardRarity::ARTIFACT, row[4]},
                                                     {CardRarity::LEGENDARY, row[3]},
                                                     {CardRarity::RARE, rare},
                                                     {CardRarity::UNCOMMON, row[1]}};
    for (auto [r, w] : bands) {
        if (x < w) return r;
        x -= w;
    }
    // Even with RARE at its limit in act 3 the bands take up 2 + 9 + 45 + 34 = 90, so at least a
    // tenth of the draws end here.
    return CardRarity::COMMON;
}

// Tells whether a draft should push air cards. One held card tagged "air" or one known tower that
// can target flying enemies settles it as no. A null run needs nothing.
bool runNeedsAirCoverage(const RunState* run) {
    if (!run) return false;
    if (run->HasCardWithTag("air")) return false;
    for (const auto& t : run->Towers)
        if (const data::TowerDef* d = data::GetTower(t); d && d->CanTargetFlying) return false;
    // Early on the gap is tolerated: in act 0 the answer turns to yes only from the third tower.
    // From act 1 it is yes at once.
    return run->Act > 0 || run->Towers.size() >= 3;
}

// Lists the tags of the held cards with their counts, the most frequent first. A null run or one
// without known cards gives an empty list.
std::vector<BuildTagStatus> BuildTagsForRun(const RunState* run) {
    std::vector<BuildTagStatus> out;
    if (!run) return out;
    std::map<std::string, int64_t> counts;
    for (const auto& id : run->Cards)
        if (const RogueCard* c = FindCard(id))
            for (std::string_view t : c->Tags) counts[std::string(t)]++;
    for (auto& [tag, n] : counts) out.push_back({tag, n});
    // The map yields the tags in alphabetical order, and a stable sort keeps that order among
    // equal counts, so the list is the same each time. Counts of aoe 1, damage 2 and tempo 1 come
    // out as damage, aoe, tempo.
    std::stable_sort(out.begin(), out.end(),
                     [](const BuildTagStatus& a, const BuildTagStatus& b) { return a.Count > b.Count; });
    return out;
}

// Returns the IDs of up to count different cards that the run doesn't hold. The run is only read,
// so adding the chosen card is left to the caller. Fewer IDs come back when the archetype runs out
// of eligible cards, and none for a null run.
std::vector<std::string> GenerateCardDraftWithOptions(data::RandomSource* rng, const RunState* run, int64_t count,
                                                      bool preferRare, bool forceAir) {
    // Zero or a negative count means the usual three.
    if (count < 1) count = 3;
    std::vector<std::string> out;
    if (!run) return out;
    // Owns the stand-by generator when none is passed. It must live as long as d, which keeps a
    // reference to it. The fixed argument makes such drafts start from the same state each time.
    std::unique_ptr<data::RandomSource> fresh;
    if (!rng) {
        fresh = data::newSimulationRandom(1);
        rng = fresh.get();
    }
    // Braces fill the fields in the order of their declaration, so reordering the members of
    // cardDraft breaks this line. A caller can force air cover even when the run already has it.
    cardDraft d{*rng, *run, {}, forceAir || runNeedsAirCoverage(run), {}, {}};
    // Has to happen before the first pick, or the held cards would have no say in it.
    for (const auto& s : BuildTagsForRun(run)) d.tagCounts[s.Tag] = s.Count;
    // Limited to the size of the catalogue, so a huge count doesn't ask for a huge block of
    // memory.
    out.reserve(size_t(std::min<int64_t>(count, 200)));
    // Records a pick in both lists: chosen keeps it from being drawn again, and out is the result.
    auto take = [&](const RogueCard* c) {
        d.chosen.push_back(c->ID);
        out.emplace_back(c->ID);
    };
    // The first place goes to an air card if the deck still has one; otherwise pick() falls back
    // to any card. A draft of a single card skips this and relies on the extra weight alone.
    if (d.needsAir && count > 1)
        if (const RogueCard* c = d.pick(false, true)) take(c);
    while (int64_t(out.size()) < count) {
        // Checked again before each pick, since the air card taken first, or an ordinary pick, may
        // already be rare or better.
        bool haveRare = std::any_of(out.begin(), out.end(), [](const std::string& id) {
            const RogueCard* c = FindCard(id);
            return c && isRareOrBetter(c->Rarity);
        });
        // While no rare card is in the draft, each pick asks for one. After the first, the
        // remaining places are open to all rarities, so the preference secures one and doesn't
        // fill the draft.
        const RogueCard* c = d.pick(preferRare && !haveRare, false);
        // No eligible card is left, so going on would loop forever.
        if (!c) break;
        take(c);
    }
    return out;
}

// Builds the line that tells where a card can come from. A RARE Overture card without an act limit
// reads "OVERTURE DECK | ACT 1+ | REGULAR COMBAT REWARDS / EVENT/STORY CARD CHOICES / ELITE/BOSS
// RARE DRAFTS". A null card gives an empty string.
std::string CardProvenance(const RogueCard* card) {
    if (!card) return {};
    std::string s(GetArchetype(card->Archetype).Name);
    s += " DECK | ";
    // Acts are counted from 0 in the code and from 1 in the text, so a MinAct of 2 is shown as
    // "ACT 3+".
    s += card->MinAct <= 0 ? std::string("ACT 1+") : "ACT " + std::to_string(card->MinAct + 1) + "+";
    s += " | REGULAR COMBAT REWARDS / EVENT/STORY CARD CHOICES";
    // Uses the same test as the rare-only picks, so the text and the drafts agree on what counts
    // as rare.
    if (isRareOrBetter(card->Rarity)) s += " / ELITE/BOSS RARE DRAFTS";
    return s;
}

// Hashes the ID with 32-bit FNV-1a, which gives the same seed on each platform and in each run,
// something std::hash doesn't promise.
int64_t cardIconSeed(std::string_view id) {
    uint32_t h = 2166136261u;
    // Bytes are read as unsigned, so those above 127 aren't sign-extended before the XOR. The XOR
    // comes before the multiplication, which is what sets FNV-1a apart from FNV-1, and the product
    // wraps at 32 bits.
    for (unsigned char b : id) {
        h ^= b;
        h *= 16777619u;
    }
    // Brings the hash into 1 to 2147483646, so the seed is never 0 and fits a signed 32-bit
    // integer.
    return int64_t(h % 2147483646u) + 1;
}

// Chooses the icon theme from the card's tags, falling back to its archetype when no tag is listed
// in the table.
std::string_view cardIconMotif(const RogueCard& card) {
    // The order is a ranking: the first row whose tag the card has decides, whatever the order of
    // the card's own tags. Moving a row can therefore change many icons. Tags such as "damage",
    // "core" or "aoe" are missing here and have no say. The size has to match the number of rows,
    // or empty pairs would be left at the end.
    static constexpr std::pair<std::string_view, std::string_view> table[39] = {
        {"air", "air"},
        {"execute", "execute"},
        {"kill", "execute"},
        {"boss", "boss"},
        {"elite", "boss"},
        {"combo", "combo"},
        {"chain", "chain"},
        {"tether", "chain"},
        {"crit", "crit"},
        {"precision", "crit"},
        {"first-hit", "crit"},
        {"pierce", "projectile"},
        {"projectile", "projectile"},
        {"line", "projectile"},
        {"slow", "control"},
        {"control", "control"},
        {"armor", "control"},
        {"freeze", "freeze"},
        {"poison", "poison"},
        {"attrition", "poison"},
        {"economy", "economy"},
        {"investment", "economy"},
        {"build", "economy"},
        {"range", "range"},
        {"scaling", "scaling"},
        {"momentum", "scaling"},
        {"survival", "shield"},
        {"buffer", "shield"},
        {"tempo", "tempo"},
        {"timing", "tempo"},
        {"alpha", "tempo"},
        {"wave", "wave"},
        {"reprise", "wave"},
        {"aria", "aria"},
        {"random", "volatile"},
        {"chaos", "volatile"},
        {"risk", "volatile"},
        {"mutation", "volatile"},
        {"reposition", "volatile"},
    };
    // A card tagged "freeze", "stasis" and "control" gets "control", because that row comes before
    // "freeze".
    for (const auto& [tag, motif] : table)
        if (card.HasTag(tag)) return motif;
    // Reached by cards with none of the listed tags, such as Signal Zizidu with "damage" and
    // "core". OVERTURE and any value outside the named cases use the default.
    switch (card.Archetype) {
        case ArchetypeID::ADAGIO: return "freeze";
        case ArchetypeID::STACCATO: return "crit";
        case ArchetypeID::CRESCENDO: return "scaling";
        case ArchetypeID::CACOPHONY: return "volatile";
        default: return "damage";
    }
}

// Gathers what is needed to draw the icon. A null card gives an empty CardIcon.
CardIcon CardIconFor(const RogueCard* card) {
    if (!card) return {};
    int64_t seed = card->IconSeed;
    // Two small variation numbers come from different bits of the seed, the first from 0 to 12 and
    // the second from 0 to 10. A seed of 4096 gives 128 % 13 = 11 and 2 % 11 = 2. Seeds are
    // positive, so neither result can be negative.
    return {cardIconMotif(*card), seed, (seed >> 5) % 13, (seed >> 11) % 11};
}

}  // namespace hw::rogue
