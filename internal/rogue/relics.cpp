/*
 * Holds the fixed table of relics and answers questions about it: lookup by id, the combined
 * modifiers of a run's relics, the odds per act, and random drafts. The table is built once, on
 * first use, and is read-only from then on, so the pointers that lookups and drafts pass around
 * stay valid until the program ends. From it come an id index and draft pools sorted by tier and
 * archetype. A draft copies the pools minus the owned relics into a short-lived helper, which
 * draws without repeats. Relics leave a draft as ids, and ComputeRelicMods later turns such ids
 * back into rows and folds their effects into one record.
 */
#include "internal/rogue/relics.hpp"

#include <algorithm>
#include <unordered_map>

namespace hw::rogue {

namespace {

// Owns the relic rows and two views of them, the id index and the pools. The pools hold raw
// pointers into rows, so rows must not grow or be reordered once the constructor has run, and a
// copy of this struct would still point at the rows of the original.
struct catalogue {
    std::vector<Relic> rows;
    std::unordered_map<std::string_view, size_t> index;
    // Pools by tier 0..2: general, then per archetype; in row order.
    std::array<std::vector<const Relic*>, 3> general;
    // First index is the archetype, second the tier. Only archetype-locked relics land here, so
    // each ArchetypeRestriction on a locked row must lie in 0..archetypeCount-1.
    std::array<std::array<std::vector<const Relic*>, 3>, archetypeCount> byArchetype;

    // Appends a row and returns it so that the caller can set its effects; whatever is not set
    // keeps its default. The reference may dangle as soon as another add makes rows grow, so use
    // it only before the next call.
    Relic& add(std::string_view id, std::string_view name, std::string_view desc, RelicTier tier, bool locked,
               ArchetypeID arch, bool eventOnly) {
        Relic& r = rows.emplace_back();
        r.ID = id;
        r.Name = name;
        r.Description = desc;
        r.Tier = tier;
        r.ArchetypeLocked = locked;
        r.ArchetypeRestriction = arch;
        r.EventOnly = eventOnly;
        return r;
    }

    // The order is fixed: fill must finish before the index and pools are made, because they
    // record positions and addresses within rows.
    catalogue() {
        // Matches the number of add calls in fill, so the vector allocates once. A different count
        // would still work, since no pointer into rows is kept until fill has returned.
        rows.reserve(82);
        fill();
        // emplace keeps the first entry for a key, so a second row with the same id could never be
        // found by id, though it would still enter the pools.
        for (size_t i = 0; i < rows.size(); ++i) index.emplace(rows[i].ID, i);
        for (const Relic& r : rows) {
            // Artifacts have no slot in the three-tier pools, and event relics must not turn up in
            // ordinary drafts. Both stay in rows and in the index, so they can be looked up and
            // their effects still count once owned.
            if (r.Tier == RelicTier::ARTIFACT || r.EventOnly) continue;
            if (!r.ArchetypeLocked)
                general[size_t(r.Tier)].push_back(&r);
            else
                byArchetype[size_t(r.ArchetypeRestriction)][size_t(r.Tier)].push_back(&r);
        }
    }

    void fill();
};

// A function-local static: the first call builds the table, the language makes that initialisation
// thread-safe, and later calls return the same object.
const catalogue& relics() {
    static const catalogue c;
    return c;
}

// Row order is part of the behaviour. Pools keep it and drafts pick by position, so inserting or
// moving a row can change which relic a given random sequence yields. Rows that are not locked
// pass OVERTURE merely to fill the parameter; the constructor ignores it when ArchetypeLocked is
// false.
void catalogue::fill() {
    {
        Relic& r = add("signal_amp", "Signal Amplifier", "+8% tower damage", RelicTier::COMMON, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.DamageMult = 1.08;
    }
    {
        Relic& r = add("extended_antenna", "Extended Antenna", "+10% tower range", RelicTier::COMMON, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.RangeMult = 1.1;
    }
    {
        Relic& r = add("rapid_clock", "Overclocked Timer", "+8% fire rate", RelicTier::COMMON, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.FireRateMult = 1.08;
    }
    {
        Relic& r = add("salvage_kit", "Salvage Kit", "+8% kill currency", RelicTier::COMMON, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.CurrencyMult = 1.08;
    }
    {
        Relic& r = add("bargain_chip", "Bargain Chip", "-10% tower cost", RelicTier::COMMON, false,
                       ArchetypeID::OVERTURE, false);
        // Multipliers are stored as the resulting factor, so a 10% discount is 0.9 and not 0.1 or
        // -0.1.
        r.Mods.CostMult = 0.9;
    }
    {
        Relic& r = add("patch_kit", "Emergency Patch", "+3 lives immediately", RelicTier::COMMON, false,
                       ArchetypeID::OVERTURE, false);
        // Lives sit on the relic itself and not in Mods, so ComputeRelicMods does not carry them.
        // The same holds for MaxLifeBonus.
        r.BonusLives = 3;
    }
    {
        Relic& r = add("reserve_fund", "Reserve Fund", "+25 starting credits each encounter", RelicTier::COMMON, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.BonusCurrency = 25;
    }
    {
        Relic& r = add("nano_repair", "Nano Repair", "Heal 1 life on entering each node", RelicTier::COMMON, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.HealPerNode = 1;
    }
    {
        Relic& r = add("shield_gen", "Shield Generator", "+5 max lives", RelicTier::COMMON, false,
                       ArchetypeID::OVERTURE, false);
        r.MaxLifeBonus = 5;
    }
    {
        Relic& r = add("adaptive_matrix", "Adaptive Matrix", "+7% tower damage, +7% tower range, +7% fire rate",
                       RelicTier::COMMON, false, ArchetypeID::OVERTURE, false);
        r.Mods.DamageMult = 1.07;
        r.Mods.RangeMult = 1.07;
        r.Mods.FireRateMult = 1.07;
    }
    {
        Relic& r = add("neural_link", "Neural Link", "+15% tower damage, +10% fire rate", RelicTier::RARE, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.DamageMult = 1.15;
        r.Mods.FireRateMult = 1.1;
    }
    {
        Relic& r = add("temporal_cache", "Temporal Cache", "+1 Reprise use", RelicTier::RARE, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.ExtraReprise = 1;
    }
    {
        Relic& r = add("protocol_boost", "Protocol Boost", "-15% ARIA cooldowns", RelicTier::RARE, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.CooldownMult = 0.85;
    }
    {
        Relic& r = add("credit_line", "Credit Line", "+50 starting credits each encounter", RelicTier::RARE, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.BonusCurrency = 50;
    }
    {
        Relic& r = add("battle_hardened", "Battle Hardened", "+10% tower damage, +5 max lives", RelicTier::RARE, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.DamageMult = 1.1;
        r.MaxLifeBonus = 5;
    }
    {
        Relic& r = add("adaptive_core", "Adaptive Core", "+12% tower damage, +12% tower range, +12% fire rate",
                       RelicTier::RARE, false, ArchetypeID::OVERTURE, false);
        r.Mods.DamageMult = 1.12;
        r.Mods.RangeMult = 1.12;
        r.Mods.FireRateMult = 1.12;
    }
    {
        Relic& r = add("harmonic_cascade", "Harmonic Cascade", "+20% tower damage, +15% fire rate", RelicTier::RARE,
                       false, ArchetypeID::OVERTURE, false);
        r.Mods.DamageMult = 1.2;
        r.Mods.FireRateMult = 1.15;
    }
    {
        Relic& r = add("quantum_core", "Quantum Core", "+25% tower damage, +20% fire rate, -15% ARIA cooldowns",
                       RelicTier::LEGENDARY, false, ArchetypeID::OVERTURE, false);
        r.Mods.DamageMult = 1.25;
        r.Mods.FireRateMult = 1.2;
        r.Mods.CooldownMult = 0.85;
    }
    {
        Relic& r = add("infinite_loop", "Infinite Loop", "-20% ARIA cooldowns, +2 Reprise uses", RelicTier::LEGENDARY,
                       false, ArchetypeID::OVERTURE, false);
        r.Mods.CooldownMult = 0.8;
        r.Mods.ExtraReprise = 2;
    }
    {
        Relic& r = add("commanders_sigil", "Commander's Sigil",
                       "+20% tower damage, +20% tower range, +20% fire rate, +8 max lives", RelicTier::LEGENDARY, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.DamageMult = 1.2;
        r.Mods.RangeMult = 1.2;
        r.Mods.FireRateMult = 1.2;
        r.MaxLifeBonus = 8;
    }
    {
        Relic& r = add("first_strike", "First Strike", "25% crit chance on the first hit", RelicTier::COMMON, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.CritOnFirst = 0.25;
    }
    {
        Relic& r = add("wave_shield", "Wave Shield", "+2 shields at every wave start", RelicTier::COMMON, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.ShieldOnWaveStart = 2;
    }
    {
        Relic& r = add("recycler", "Recycler", "Full refund when selling towers.", RelicTier::COMMON, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.TowerCostRefund = 0.5;
    }
    {
        Relic& r = add("wider_net", "Wider Aperture", "+1 upgrade draft choice", RelicTier::COMMON, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.ExtraDraftChoice = 1;
    }
    {
        Relic& r = add("scrap_collector", "Scrap Collector", "+2 credits per kill", RelicTier::COMMON, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.ScrapPerKill = 2;
    }
    {
        Relic& r = add("chain_reactor", "Chain Reactor", "+1 chain bounce for all towers.", RelicTier::RARE, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.ChainLightning = 1;
    }
    {
        Relic& r = add("kill_switch", "Kill Switch", "Killed enemies explode for 15% of their max HP.", RelicTier::RARE,
                       false, ArchetypeID::OVERTURE, false);
        r.Mods.SplashOnKill = true;
    }
    {
        Relic& r = add("frost_venom", "Frost Venom", "Slowed enemies hit by towers are poisoned", RelicTier::RARE,
                       false, ArchetypeID::OVERTURE, false);
        r.Mods.PoisonOnSlow = true;
    }
    {
        Relic& r = add("signal_doubler", "Signal Doubler", "Wave-clear bonus credits are doubled", RelicTier::RARE,
                       false, ArchetypeID::OVERTURE, false);
        r.Mods.DoubleRewards = true;
    }
    {
        Relic& r = add("boss_bane", "Boss Bane", "+30% damage against bosses", RelicTier::RARE, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.BossWeakness = 0.3;
    }
    {
        Relic& r = add("momentum", "Momentum", "+3% damage per wave cleared", RelicTier::RARE, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.MomentumPerWave = 0.03;
    }
    {
        Relic& r = add("vampiric_core", "Vampiric Core", "Heal 1 life per 50 kills", RelicTier::LEGENDARY, false,
                       ArchetypeID::OVERTURE, false);
        // A fraction of a life per kill: 1 / 50 = 0.02, so 50 kills add up to one life.
        r.Mods.LifeSteal = 0.02;
    }
    {
        Relic& r = add("mirror_shot", "Mirror Shot", "10% chance to fire a mirrored shot", RelicTier::LEGENDARY, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.MirrorShot = 0.1;
    }
    {
        Relic& r = add("glass_cannon", "Glass Cannon", "+40% tower damage, -3 max lives", RelicTier::LEGENDARY, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.DamageMult = 1.4;
        // Stored as a positive amount to lose. Unlike MaxLifeBonus it lives in Mods, so it does
        // pass through the fold.
        r.Mods.MaxLifePenalty = 3;
    }
    {
        Relic& r = add("piercing_oracle", "Piercing Oracle", "+1 pierce for projectile towers.", RelicTier::LEGENDARY,
                       false, ArchetypeID::OVERTURE, false);
        r.Mods.BonusPierce = 1;
    }
    {
        Relic& r = add("chain_core", "Chain Core", "+1 chain target for projectile towers.", RelicTier::RARE, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.BonusChain = 1;
    }
    {
        Relic& r = add("executioner", "Executioner Protocol", "Enemies below 15% HP take 3× damage.", RelicTier::RARE,
                       false, ArchetypeID::OVERTURE, false);
        // Threshold and multiplier belong together. The paired merge in ComputeRelicMods takes
        // both from one relic, so owning this one (0.15, 3) and event_overture_last_word (0.18,
        // 2.5) cannot produce a mix such as 0.18 with 3.
        r.Mods.ExecuteThreshold = 0.15;
        r.Mods.ExecuteBonusMult = 3;
    }
    {
        Relic& r = add("armor_shred", "Armor Shred", "The first hit strips armor for 4s", RelicTier::RARE, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.ArmorShredOnFirstHit = true;
    }
    {
        Relic& r = add("gravity_pull", "Gravity Pull", "+25% damage against slowed enemies", RelicTier::RARE, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.SlowBonusDamage = 0.25;
    }
    {
        Relic& r = add("viral_bloom", "Viral Bloom", "Poisoned enemies spread poison when they die", RelicTier::RARE,
                       false, ArchetypeID::OVERTURE, false);
        r.Mods.PoisonSpreadOnDeath = true;
    }
    {
        Relic& r = add("blood_rite", "Blood Rite", "+50% tower damage after a life is lost for 8s",
                       RelicTier::LEGENDARY, false, ArchetypeID::OVERTURE, false);
        // The bonus is a fraction, 0.5 for +50%, and not a factor of 1.5. The field after it gives
        // its duration in seconds.
        r.Mods.DamageOnLifeLost = 0.5;
        r.Mods.DamageOnLifeLostSec = 8;
    }
    {
        Relic& r = add("overclock_cascade", "Overclock Cascade", "+2% fire rate per tower built this wave",
                       RelicTier::RARE, false, ArchetypeID::OVERTURE, false);
        r.Mods.FireRatePerTowerBuilt = 0.02;
    }
    {
        Relic& r = add("echo_projection", "Echo Projection", "10% chance a kill emits a damaging echo",
                       RelicTier::LEGENDARY, false, ArchetypeID::OVERTURE, false);
        r.Mods.EchoOnKillChance = 0.1;
    }
    {
        Relic& r = add("marked_for_death", "Marked for Death", "Elite and boss kills mark nearby enemies",
                       RelicTier::RARE, false, ArchetypeID::OVERTURE, false);
        r.Mods.EliteMarkOnKill = true;
    }
    {
        Relic& r = add("salvage_engine", "Salvage Engine", "Sold towers leave a 30% damage aura", RelicTier::LEGENDARY,
                       false, ArchetypeID::OVERTURE, false);
        r.Mods.SellAuraPercent = 0.3;
    }
    {
        Relic& r = add("synergy_amp", "Synergy Amp", "+5% damage per active synergy", RelicTier::LEGENDARY, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.DamagePerSynergy = 0.05;
    }
    {
        Relic& r = add("time_dilation", "Time Dilation", "Every 8s all towers fire an extra projectile",
                       RelicTier::RARE, false, ArchetypeID::OVERTURE, false);
        r.Mods.ExtraProjectileInterval = 8;
    }
    {
        Relic& r = add("phase_shift", "Phase Shift", "ARIA abilities refresh every 5 waves", RelicTier::LEGENDARY,
                       false, ArchetypeID::OVERTURE, false);
        // Counted in waves, whereas the interval of time_dilation above is in seconds.
        r.Mods.AriaRefreshEveryNWaves = 5;
    }
    {
        Relic& r =
            add("overture_blitz", "Blitz Protocol", "Consecutive kills within 1s: +5% damage per kill, up to +50%.",
                RelicTier::RARE, true, ArchetypeID::OVERTURE, false);
        // Only the step per kill is stored. The one-second window and the +50% ceiling exist here
        // as description text alone.
        r.Mods.ComboStackBonus = 0.05;
    }
    {
        Relic& r = add("overture_warpath", "Warpath", "Elite kills raise tower damage for 15s", RelicTier::RARE, true,
                       ArchetypeID::OVERTURE, false);
        r.Mods.EliteKillRageDuration = 15;
    }
    {
        Relic& r = add("overture_zero_hour", "Zero Hour", "+100% fire rate in the first 15s of each wave",
                       RelicTier::LEGENDARY, true, ArchetypeID::OVERTURE, false);
        // A bonus field, neutral at 0, so 1 means +100%. In a field such as FireRateMult the same
        // 1 would mean no change.
        r.Mods.WaveOpenerFireRateBonus = 1;
    }
    {
        Relic& r = add("adagio_tether", "Tether Weave", "Damage to slowed enemies spreads to tethered slowed enemies",
                       RelicTier::RARE, true, ArchetypeID::ADAGIO, false);
        r.Mods.SlowTetherEnabled = true;
    }
    {
        Relic& r = add("adagio_cryolock", "Cryogenic Lock", "2× damage against heavily slowed enemies", RelicTier::RARE,
                       true, ArchetypeID::ADAGIO, false);
        // Although this is a factor, its default is 0, which stands for no such relic, and not the
        // neutral 1 that DamageMult starts from.
        r.Mods.CryoLockDamageMult = 2;
    }
    {
        Relic& r = add("adagio_stasis", "Stasis Field", "Every 12s all enemies freeze", RelicTier::LEGENDARY, true,
                       ArchetypeID::ADAGIO, false);
        r.Mods.StasisFreezeInterval = 12;
    }
    {
        Relic& r = add("staccato_alpha", "Alpha Strike", "Every 5s every tower's next shot is empowered",
                       RelicTier::RARE, true, ArchetypeID::STACCATO, false);
        r.Mods.AlphaStrikeInterval = 5;
    }
    {
        Relic& r = add("staccato_crit_cascade", "Critical Cascade", "Crits have a 25% chance to crit again",
                       RelicTier::RARE, true, ArchetypeID::STACCATO, false);
        r.Mods.CritCascadeChance = 0.25;
    }
    {
        Relic& r = add("staccato_precision", "Precision Core", "The first shot at every enemy is a critical hit",
                       RelicTier::LEGENDARY, true, ArchetypeID::STACCATO, false);
        r.Mods.FirstShotAlwaysCrit = true;
    }
    {
        Relic& r = add("crescendo_momentum", "Momentum Drive", "+0.5% damage per kill this encounter", RelicTier::RARE,
                       true, ArchetypeID::CRESCENDO, false);
        // Half a percent as a fraction: 0.5 / 100 = 0.005.
        r.Mods.MomentumPerKill = 0.005;
    }
    {
        Relic& r = add("crescendo_decay", "Exponential Decay", "+5% fire rate per wave cleared", RelicTier::RARE, true,
                       ArchetypeID::CRESCENDO, false);
        r.Mods.WaveClearFireRateBonus = 0.05;
    }
    {
        Relic& r = add("crescendo_supernova", "Supernova Protocol", "At 500 kills, a supernova executes the field",
                       RelicTier::LEGENDARY, true, ArchetypeID::CRESCENDO, false);
        r.Mods.SupernovaKillThreshold = 500;
    }
    {
        Relic& r = add("cacophony_dice", "Wild Dice", "Every hit deals 0.5× to 3× damage at random", RelicTier::RARE,
                       true, ArchetypeID::CACOPHONY, false);
        r.Mods.WildDiceEnabled = true;
    }
    {
        Relic& r = add("cacophony_shift", "Random Shift", "Every 30s towers mutate at random", RelicTier::RARE, true,
                       ArchetypeID::CACOPHONY, false);
        r.Mods.RandomMutationInterval = 30;
    }
    {
        Relic& r = add("cacophony_drive", "Cacophony Drive", "Every 10s a random global event fires",
                       RelicTier::LEGENDARY, true, ArchetypeID::CACOPHONY, false);
        r.Mods.CacophonyDrive = true;
    }
    {
        Relic& r = add("omega_protocol", "Omega Protocol", "All towers adopt 90% of the best tower's stats",
                       RelicTier::LEGENDARY, false, ArchetypeID::OVERTURE, false);
        r.Mods.OmegaProtocolEnabled = true;
    }
    {
        Relic& r = add("grand_finale", "Grand Finale", "Tower damage ×2.5 in the last three waves",
                       RelicTier::LEGENDARY, false, ArchetypeID::OVERTURE, false);
        // The row carries just a switch. The ×2.5 and the three waves are only words in the
        // description, so editing that text changes no effect. Other relics that set nothing but a
        // flag work the same way.
        r.Mods.GrandFinaleEnabled = true;
    }
    {
        Relic& r = add("recursive_cascade", "Recursive Cascade",
                       "Every 50 kills, the next hit detonates all enemies for 12% of their max HP.",
                       RelicTier::LEGENDARY, false, ArchetypeID::OVERTURE, false);
        // Kill count and damage share form one effect; a row that sets one needs the other too.
        // RelicIsTransformative looks at the interval only.
        r.Mods.RecursiveCascadeInterval = 50;
        r.Mods.RecursiveCascadePercent = 0.12;
    }
    {
        Relic& r =
            add("apex_predator", "Apex Predator", "Killing the marked last enemy of a wave pays 500 credits and 1 life",
                RelicTier::LEGENDARY, false, ArchetypeID::OVERTURE, false);
        r.Mods.ApexPredatorEnabled = true;
    }
    {
        Relic& r = add("quicksilver_array", "Quicksilver Array", "Towers fire a parallel shot at 60% damage",
                       RelicTier::LEGENDARY, false, ArchetypeID::OVERTURE, false);
        r.Mods.QuicksilverArrayEnabled = true;
    }
    {
        Relic& r = add("dimensional_lock", "Dimensional Lock", "Tower damage splashes 35% within 140px",
                       RelicTier::LEGENDARY, false, ArchetypeID::OVERTURE, false);
        r.Mods.DimensionalLockEnabled = true;
    }
    {
        Relic& r = add("event_overture_last_word", "Last Word Fuse",
                       "+15% damage against bosses, enemies below 18% HP take 2.5× damage", RelicTier::RARE, true,
                       ArchetypeID::OVERTURE, true);
        r.Mods.BossWeakness = 0.15;
        r.Mods.ExecuteThreshold = 0.18;
        r.Mods.ExecuteBonusMult = 2.5;
    }
    {
        Relic& r = add("event_overture_war_drum", "War Drum Blackbox",
                       "+4% damage per kill in a fast kill chain, +35% fire rate in the first 15s of each wave",
                       RelicTier::LEGENDARY, true, ArchetypeID::OVERTURE, true);
        r.Mods.ComboStackBonus = 0.04;
        r.Mods.WaveOpenerFireRateBonus = 0.35;
    }
    {
        Relic& r = add("event_adagio_stillness_ledger", "Stillness Ledger",
                       "+14% tower range, -8% ARIA cooldowns, +1 shields at every wave start", RelicTier::RARE, true,
                       ArchetypeID::ADAGIO, true);
        r.Mods.RangeMult = 1.14;
        r.Mods.CooldownMult = 0.92;
        r.Mods.ShieldOnWaveStart = 1;
    }
    {
        Relic& r = add("event_adagio_glacier_core", "Glacier Core",
                       "+18% damage against slowed enemies, Every 10s all enemies freeze", RelicTier::LEGENDARY, true,
                       ArchetypeID::ADAGIO, true);
        r.Mods.SlowBonusDamage = 0.18;
        r.Mods.StasisFreezeInterval = 10;
    }
    {
        Relic& r = add("event_staccato_perfect_frame", "Perfect Frame Glass",
                       "30% crit chance on the first hit, Every 6s all towers fire an extra projectile",
                       RelicTier::RARE, true, ArchetypeID::STACCATO, true);
        r.Mods.CritOnFirst = 0.3;
        r.Mods.ExtraProjectileInterval = 6;
    }
    {
        Relic& r = add("event_staccato_metronome", "Zero-Latency Metronome",
                       "Every 4s every tower's next shot is empowered, Crits have a 20% chance to crit again",
                       RelicTier::LEGENDARY, true, ArchetypeID::STACCATO, true);
        r.Mods.AlphaStrikeInterval = 4;
        r.Mods.CritCascadeChance = 0.2;
    }
    {
        Relic& r = add("event_crescendo_interest_engine", "Compound Interest Engine",
                       "+16% kill currency, +0.3% damage per kill this encounter", RelicTier::RARE, true,
                       ArchetypeID::CRESCENDO, true);
        r.Mods.CurrencyMult = 1.16;
        r.Mods.MomentumPerKill = 0.003;
    }
    {
        Relic& r = add("event_crescendo_final_measure", "Final Measure Seed",
                       "+8% damage per wave cleared, At 420 kills, a supernova executes the field",
                       RelicTier::LEGENDARY, true, ArchetypeID::CRESCENDO, true);
        r.Mods.MomentumPerWave = 0.08;
        r.Mods.SupernovaKillThreshold = 420;
    }
    {
        Relic& r = add("event_cacophony_buttons", "Bag of Buttons",
                       "8% chance to fire a mirrored shot, Every hit deals 0.5× to 3× damage at random",
                       RelicTier::RARE, true, ArchetypeID::CACOPHONY, true);
        r.Mods.MirrorShot = 0.08;
        r.Mods.WildDiceEnabled = true;
    }
    {
        Relic& r = add("event_cacophony_safety_off", "Safety-Off Switch",
                       "Every 10s a random global event fires, Towers fire a parallel shot at 60% damage",
                       RelicTier::LEGENDARY, true, ArchetypeID::CACOPHONY, true);
        r.Mods.CacophonyDrive = true;
        r.Mods.QuicksilverArrayEnabled = true;
    }
    {
        Relic& r = add("helix_remnant", "Helix Remnant", "+20% fire rate, +1 pierce for projectile towers.",
                       RelicTier::ARTIFACT, false, ArchetypeID::OVERTURE, false);
        r.Mods.FireRateMult = 1.2;
        r.Mods.BonusPierce = 1;
    }
    {
        Relic& r = add("titan_core", "Titan Core", "+15% tower damage, +10 max lives", RelicTier::ARTIFACT, false,
                       ArchetypeID::OVERTURE, false);
        r.Mods.DamageMult = 1.15;
        r.MaxLifeBonus = 10;
    }
    {
        Relic& r = add("nexus_shard", "Nexus Shard", "-25% ARIA cooldowns, ARIA abilities deal +30% damage.",
                       RelicTier::ARTIFACT, false, ArchetypeID::OVERTURE, false);
        // The +30% ARIA damage from the description is not set in this row. ComputeRelicMods adds
        // it by comparing the id, so renaming this relic here alone would silently drop that
        // bonus.
        r.Mods.CooldownMult = 0.75;
    }
}

}  // namespace

// Covers the whole table in row order, including the artifacts and event relics that drafts leave
// out. The span views the static table and owns nothing.
std::span<const Relic> AllRelics() { return relics().rows; }

// Returns null for an id that is not in the table. Otherwise the pointer leads into the static
// table, so callers must not free it and may keep it.
const Relic* FindRelic(std::string_view id) {
    const auto& c = relics();
    auto it = c.index.find(id);
    return it == c.index.end() ? nullptr : &c.rows[it->second];
}

// Folds the relics one by one, in list order, into a record that starts out neutral. An empty list
// gives the defaults, and an id listed twice is merged twice, since nothing here removes
// duplicates.
RelicMods ComputeRelicMods(std::span<const std::string> relicIDs) {
    RelicMods m;
    for (const auto& id : relicIDs) {
        const Relic* r = FindRelic(id);
        // An unknown id is passed over without an error, so a list that names a relic no longer in
        // the table still gives a result from the rest.
        if (!r) continue;
        // The true asks for the paired execute rule, under which threshold and multiplier come
        // from the same relic.
        mergeRelicFields(m, r->Mods, true);
        // The shard's own row leaves this field at 0, so the merge above brings nothing in and the
        // bonus is added here, 0.3 for each time the id is listed.
        if (r->ID == "nexus_shard") m.NexusARIAMult += 0.3;
    }
    // Applied once, after the last merge. Capping inside the loop could clip a total that a later
    // relic below 1 would have brought back under the limit, and the result would then depend on
    // the order of the ids.
    capMainMultipliers(m);
    return m;
}

// True for relics that do more than shift plain numbers. Locked and event relics qualify whatever
// their effects; the others need one of the listed fields. So helix_remnant counts through
// BonusPierce, while titan_core, with damage and lives only, does not. The list is written by
// hand: a new effect field has no influence until it is added here. Null gives false.
bool RelicIsTransformative(const Relic* r) {
    if (!r) return false;
    const RelicMods& m = r->Mods;
    return r->ArchetypeLocked || r->EventOnly || m.BonusPierce != 0 || m.BonusChain != 0 || m.ExecuteThreshold != 0 ||
           m.ArmorShredOnFirstHit || m.SlowBonusDamage != 0 || m.PoisonSpreadOnDeath || m.DamageOnLifeLost != 0 ||
           m.FireRatePerTowerBuilt != 0 || m.EchoOnKillChance != 0 || m.EliteMarkOnKill || m.SellAuraPercent != 0 ||
           m.DamagePerSynergy != 0 || m.ExtraProjectileInterval != 0 || m.AriaRefreshEveryNWaves != 0 ||
           m.OmegaProtocolEnabled || m.GrandFinaleEnabled || m.RecursiveCascadeInterval > 0 || m.ApexPredatorEnabled ||
           m.QuicksilverArrayEnabled || m.DimensionalLockEnabled || m.SplashOnKill || m.ChainLightning != 0 ||
           m.PoisonOnSlow || m.LifeSteal != 0 || m.DoubleRewards || m.MirrorShot != 0;
}

// Weights for common, rare and legendary, in that order, with one row per act. Each row adds up to
// 100, so the entries read as percentages. The array has four rows, so clampAct has to return
// 0..3.
std::array<int64_t, 3> relicTierWeights(int64_t act) {
    static constexpr std::array<std::array<int64_t, 3>, 4> weights{
        {{80, 18, 2}, {60, 35, 5}, {40, 45, 15}, {20, 50, 30}}};
    return weights[size_t(clampAct(act))];
}

namespace {

// Working state of a single draft. Everything drawn goes through picked, which is what keeps the
// guaranteed archetype relic, the forced high-tier one and the ordinary ones from repeating each
// other. It refers to the caller's generator, so drawing moves that generator on.
struct relicDraft {
    data::RandomSource& rng;
    std::array<int64_t, 3> w;
    std::array<std::vector<const Relic*>, 3> cands;
    std::vector<const Relic*> picked;
    // Scratch list for takeFrom, kept as a member so its memory is reused between draws. Its
    // contents mean nothing outside that call.
    std::vector<const Relic*> avail;

    // Comparing addresses is enough, because every candidate pointer leads to the one row of that
    // relic in the static table.
    bool isPicked(const Relic* r) const { return std::find(picked.begin(), picked.end(), r) != picked.end(); }

    // Draws one relic evenly from those in the list not yet picked and records it. With nothing
    // left it returns null before touching the generator, so an exhausted list uses up no random
    // number and Intn is never asked for a range of 0.
    const Relic* takeFrom(const std::vector<const Relic*>& list) {
        avail.clear();
        for (const Relic* r : list)
            if (!isPicked(r)) avail.push_back(r);
        if (avail.empty()) return nullptr;
        const Relic* r = avail[size_t(rng.Intn(int64_t(avail.size())))];
        picked.push_back(r);
        return r;
    }

    // Draws in two steps, first a tier by weight and then a relic within it, so a relic's chance
    // depends on how many share its tier. With high set, common is left out of the roll, yet the
    // fallback below can still end there.
    const Relic* pick(bool high) {
        const int64_t C = w[0], R = w[1], L = w[2];
        int64_t tier;
        if (high) {
            // Dropping the common weight keeps the ratio of the other two. For act 0 the range is
            // 18 + 2 = 20: x of 0 or 1 gives legendary, 2 to 19 rare, which makes 10% and 90%.
            int64_t x = rng.Intn(R + L);
            tier = x < L ? 2 : 1;
        } else {
            int64_t x = rng.Intn(C + R + L);
            // Legendary takes the bottom of the range, rare the next part and common the rest.
            // With 80, 18, 2: x of 0..1 is legendary, 2..19 rare and 20..99 common.
            tier = x < L ? 2 : (x < L + R ? 1 : 0);
        }
        // Tries the rolled tier first and then the ones below it, so a used-up tier gives way to a
        // lesser relic before a better one. A legendary roll with no legendary left becomes a
        // rare.
        for (int64_t t = tier; t >= 0; --t)
            if (const Relic* r = takeFrom(cands[size_t(t)])) return r;
        // Reached only when the rolled tier and all below it are used up. This takes the first
        // unpicked relic in list order, without a random draw.
        for (int64_t t = tier + 1; t <= 2; ++t)
            for (const Relic* r : cands[size_t(t)])
                if (!isPicked(r)) {
                    picked.push_back(r);
                    return r;
                }
        // Both loops together cover all three tiers, so null means that no unpicked candidate is
        // left at all.
        return nullptr;
    }
};

}  // namespace

// Fills the slots in a fixed order: a guaranteed archetype relic from act 1 on, then a forced
// high-tier one if asked for, then weighted picks. The ids are distinct and none is in owned. The
// order of random draws decides the outcome, so swapping steps changes the draft for the same
// generator state.
std::vector<std::string> GenerateRelicDraft(data::RandomSource& rng, int64_t act, std::span<const std::string> owned,
                                            bool forceHighTier, int64_t count, ArchetypeID archetype) {
    if (count < 1) count = 3;
    const auto& c = relics();
    auto isOwned = [&](const Relic* r) { return std::find(owned.begin(), owned.end(), r->ID) != owned.end(); };
    // The range check must come before the archetype is used as an index. A value outside it is no
    // error; the draft then uses general relics only.
    const bool hasArchetype = int64_t(archetype) >= 0 && int64_t(archetype) < archetypeCount;
    const std::array<std::vector<const Relic*>, 3>* mine = hasArchetype ? &c.byArchetype[size_t(archetype)] : nullptr;
    // Asks whether the archetype has any poolable relics at all, owned or not. If the player owns
    // all of them, the loop below simply finds nothing and no slot is taken.
    bool minePools = mine && std::any_of(mine->begin(), mine->end(), [](const auto& p) { return !p.empty(); });

    relicDraft d{rng, relicTierWeights(act), {}, {}, {}};
    for (size_t t = 0; t < 3; ++t) {
        // General relics go in before the archetype's own. This order matters, since takeFrom
        // picks by position and the upward fallback in pick takes the first entry free.
        for (const Relic* r : c.general[t])
            if (!isOwned(r)) d.cands[t].push_back(r);
        if (mine)
            for (const Relic* r : (*mine)[t])
                if (!isOwned(r)) d.cands[t].push_back(r);
    }

    std::vector<std::string> out;
    if (minePools && act > 0) {
        std::vector<const Relic*> unowned;
        // Goes from legendary down and stops at the first tier with something unowned, ignoring
        // the weights. For OVERTURE that means overture_zero_hour, its only pooled legendary,
        // until it is owned; after that one of overture_blitz and overture_warpath.
        for (int64_t t = 2; t >= 0; --t) {
            unowned.clear();
            for (const Relic* r : (*mine)[size_t(t)])
                if (!isOwned(r)) unowned.push_back(r);
            // Drawing through d marks the relic as picked. It also sits in d.cands, so without
            // that mark a later pick could offer it again.
            if (const Relic* r = d.takeFrom(unowned)) {
                out.emplace_back(r->ID);
                break;
            }
        }
    }
    // Takes a slot of its own beside the archetype relic, whatever tier that one had. With a count
    // of 1 and that slot already filled, the forced pick is skipped.
    if (forceHighTier && int64_t(out.size()) < count)
        if (const Relic* r = d.pick(true)) out.emplace_back(r->ID);
    while (int64_t(out.size()) < count) {
        const Relic* r = d.pick(false);
        // Without this exit the loop would never end once the candidates run out. The draft is
        // then shorter than count, and empty if every candidate was owned.
        if (!r) break;
        out.emplace_back(r->ID);
    }
    return out;
}

// Lists the discovered relics that may be offered to this archetype at the start of a run.
// Artifacts and event relics are not filtered out as they are in the draft pools, but event relics
// are locked and so need a matching archetype. A null map gives an empty list.
std::vector<std::string> RelicLibraryCandidates(const std::unordered_map<std::string, bool>* discovered,
                                                std::span<const std::string> owned,
                                                std::span<const std::string_view> startingRelics,
                                                ArchetypeID archetype) {
    std::vector<std::string> out;
    if (!discovered) return out;
    for (const auto& [id, seen] : *discovered) {
        const Relic* r = FindRelic(id);
        // An entry may exist with the value false, which counts as not discovered. Ids that are
        // missing from the table are dropped too, and this test must precede the use of r below.
        if (!seen || !r) continue;
        if (std::find(owned.begin(), owned.end(), id) != owned.end()) continue;
        if (std::find(startingRelics.begin(), startingRelics.end(), id) != startingRelics.end()) continue;
        // The lock flag has to be tested along with the archetype: unlocked relics hold OVERTURE
        // as a filler, so comparing archetypes alone would hide them from all the others.
        if (r->ArchetypeLocked && r->ArchetypeRestriction != archetype) continue;
        out.push_back(id);
    }
    // The map's own order is unspecified; sorting makes the run start's shuffle reproducible.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace hw::rogue
