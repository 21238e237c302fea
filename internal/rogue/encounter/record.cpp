/*
 * Turns a fight's configuration into JSON text and back. Each record type has one describe
 * overload that passes its key names and fields to a callback; encode uses it to write an object
 * and decode uses it to fill one, so both directions share a single list. Fields the configuration
 * holds by pointer are copied into optionals of recordedEncounter before writing, and after
 * reading the pointers are set to those optionals. The decoded configuration therefore lives
 * inside a larger heap object, which the returned pointer keeps alive.
 */
#include "internal/rogue/encounter/record.hpp"

#include <limits>
#include <map>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/core/container_traits.hpp"
#include "internal/core/format.hpp"

namespace hw::rogue {

namespace {

using ojson = nlohmann::ordered_json;

// The run's values the fight reads at its start.
struct recordedRun {
    // The member order matters: EncounterRecordJSON fills this struct by position. A new run value
    // has to be added here, in its describe overload, in that initialiser and in the copy back to
    // RunStorage in DecodeEncounterRecord.
    std::vector<std::string> Towers;
    std::vector<std::string> Relics;
    double CrescendoBuff = 0;
    double MotifCooldownBonus = 0;
};

// The configuration with the storage its shared fields point into; absent
// storage stands for a null field.
struct recordedEncounter {
    // While a record is being written, the pointer members in here are null and the optionals
    // below hold their contents. After reading, the pointers refer to those optionals, so this
    // object must not be copied or moved from then on.
    RogueEncounterConfig Config;
    // An empty optional and an empty list differ: the first leaves the key out and reads back as a
    // null pointer, the second is written as [] and reads back as a pointer to an empty vector.
    std::optional<std::vector<data::TowerID>> AllowedTowers;
    std::optional<std::unordered_map<data::TowerID, std::vector<data::SkillID>>> TowerSkills;
    std::optional<std::unordered_map<data::TowerID, std::string>> TowerModes;
    std::optional<std::vector<AppliedMutation>> Mutations;
    std::optional<recordedRun> Run;
    // Set from Run after decoding, so that Config.RunState has a full RunState to point at. It is
    // not described and is never written itself.
    RunState RunStorage;
};

// The fields of each record by name, in written order.
template <class F>
void describe(data::PathPoint& x, F&& f) {
    // The names here and in the overloads below are the JSON keys. Changing one makes existing
    // records lose that value without an error: the old key counts as unknown, and the field keeps
    // its default. Changing the order alters the written bytes but not the reading, which looks
    // fields up by key.
    f("X", x.X), f("Y", x.Y), f("Seg", x.Seg), f("CX", x.CX), f("CY", x.CY);
}
template <class F>
void describe(data::EnemyPath& x, F&& f) {
    f("Points", x.Points);
}
template <class F>
void describe(data::Hazard& x, F&& f) {
    f("Type", x.Type), f("X", x.X), f("Y", x.Y), f("Radius", x.Radius);
}
template <class F>
void describe(data::LevelDef& x, F&& f) {
    f("ID", x.ID), f("Name", x.Name), f("Description", x.Description), f("Paths", x.Paths);
    f("CorePosition", x.CorePosition), f("CorePositions", x.CorePositions);
    f("StartingCurrency", x.StartingCurrency), f("StartingLives", x.StartingLives);
    f("DifficultyMult", x.DifficultyMult), f("Hazards", x.Hazards);
}
template <class F>
void describe(data::WaveSpawn& x, F&& f) {
    // A spawn names its enemy by ID alone, so the enemy's stats do not travel with the waves.
    f("EnemyID", x.EnemyID), f("Count", x.Count), f("Delay", x.Delay), f("StartAt", x.StartAt);
}
template <class F>
void describe(data::WaveDef& x, F&& f) {
    f("Number", x.Number), f("Spawns", x.Spawns), f("BonusCurrency", x.BonusCurrency);
}
template <class F>
void describe(data::Color& x, F&& f) {
    // A number outside the range of the channel's type is refused by decode, so a red value of 300
    // fails rather than wrapping round to 44.
    f("R", x.R), f("G", x.G), f("B", x.B), f("A", x.A);
}
template <class F>
void describe(data::BossWeakness& x, F&& f) {
    f("WeakToTowers", x.WeakToTowers), f("WeakDamageMult", x.WeakDamageMult);
    f("DamageResistance", x.DamageResistance), f("SlowResistance", x.SlowResistance);
    f("ShieldType", x.ShieldType), f("ShieldDuration", x.ShieldDuration), f("ShieldCooldown", x.ShieldCooldown);
    f("PhaseThresholds", x.PhaseThresholds);
}
template <class F>
void describe(data::EnemyDef& x, F&& f) {
    // Reached through BossEnemy. The boss travels as a complete definition, unlike the enemies of
    // the waves, so playback does not depend on finding its ID in a table.
    f("ID", x.ID), f("Name", x.Name), f("Description", x.Description), f("Counter", x.Counter);
    f("Shape", x.Shape), f("Color", x.Color), f("GlowColor", x.GlowColor), f("Size", x.Size);
    f("Health", x.Health), f("Speed", x.Speed), f("Armor", x.Armor), f("ShieldHealth", x.ShieldHealth);
    f("ShieldRegenRate", x.ShieldRegenRate), f("ShieldRegenDelay", x.ShieldRegenDelay);
    f("CurrencyDrop", x.CurrencyDrop), f("ScoreValue", x.ScoreValue), f("SpawnCost", x.SpawnCost);
    f("SpawnOnDeath", x.SpawnOnDeath), f("SpawnOnDeathCount", x.SpawnOnDeathCount), f("IsFlying", x.IsFlying);
    f("FlightPattern", x.FlightPattern), f("StrafeAmplitude", x.StrafeAmplitude);
    f("StrafeFrequency", x.StrafeFrequency), f("PayloadInterval", x.PayloadInterval);
    f("PayloadRadius", x.PayloadRadius), f("PayloadDisableFor", x.PayloadDisableFor);
    f("AuraRadius", x.AuraRadius), f("AuraType", x.AuraType), f("AuraValue", x.AuraValue);
    f("PhaseInterval", x.PhaseInterval), f("PhasedDuration", x.PhasedDuration);
    f("BlinkInterval", x.BlinkInterval), f("BlinkDistance", x.BlinkDistance), f("BlinkDuration", x.BlinkDuration);
    f("IsBoss", x.IsBoss), f("BossName", x.BossName), f("Boss3DShaderID", x.Boss3DShaderID);
    f("BossWeakness", x.BossWeakness), f("SpawnMinionInterval", x.SpawnMinionInterval);
    f("SpawnMinionType", x.SpawnMinionType), f("SpawnMinionTypes", x.SpawnMinionTypes);
    f("SpawnMinionCount", x.SpawnMinionCount), f("SwarmDroneCount", x.SwarmDroneCount);
    f("SwarmDroneHealth", x.SwarmDroneHealth), f("SwarmDroneRespawnTime", x.SwarmDroneRespawnTime);
    f("SwarmDroneOrbitRadius", x.SwarmDroneOrbitRadius);
}
template <class F>
void describe(RogueARIAAbility& x, F&& f) {
    f("Type", x.Type), f("Name", x.Name), f("Description", x.Description), f("Cooldown", x.Cooldown);
    f("Duration", x.Duration), f("Radius", x.Radius), f("Damage", x.Damage), f("SlowAmount", x.SlowAmount);
    f("SlowDur", x.SlowDur), f("BurnDPS", x.BurnDPS), f("BurnDur", x.BurnDur), f("BuffDamage", x.BuffDamage);
    f("BuffRate", x.BuffRate), f("BuffRange", x.BuffRange), f("StunDur", x.StunDur);
    f("BonusDmgPct", x.BonusDmgPct), f("MutationID", x.MutationID);
}
template <class F>
void describe(RelicMods& x, F&& f) {
    f("DamageMult", x.DamageMult), f("RangeMult", x.RangeMult), f("FireRateMult", x.FireRateMult);
    f("CurrencyMult", x.CurrencyMult), f("CostMult", x.CostMult), f("CooldownMult", x.CooldownMult);
    f("BonusCurrency", x.BonusCurrency), f("ExtraReprise", x.ExtraReprise), f("HealPerNode", x.HealPerNode);
    f("SplashOnKill", x.SplashOnKill), f("ChainLightning", x.ChainLightning), f("PoisonOnSlow", x.PoisonOnSlow);
    f("CritOnFirst", x.CritOnFirst), f("LifeSteal", x.LifeSteal), f("ShieldOnWaveStart", x.ShieldOnWaveStart);
    f("DoubleRewards", x.DoubleRewards), f("TowerCostRefund", x.TowerCostRefund);
    f("ExtraDraftChoice", x.ExtraDraftChoice), f("BossWeakness", x.BossWeakness), f("MirrorShot", x.MirrorShot);
    f("MaxLifePenalty", x.MaxLifePenalty), f("MomentumPerWave", x.MomentumPerWave);
    f("ScrapPerKill", x.ScrapPerKill), f("NexusARIAMult", x.NexusARIAMult), f("BonusPierce", x.BonusPierce);
    f("BonusChain", x.BonusChain), f("ExecuteThreshold", x.ExecuteThreshold);
    f("ExecuteBonusMult", x.ExecuteBonusMult), f("ArmorShredOnFirstHit", x.ArmorShredOnFirstHit);
    f("SlowBonusDamage", x.SlowBonusDamage), f("PoisonSpreadOnDeath", x.PoisonSpreadOnDeath);
    f("DamageOnLifeLost", x.DamageOnLifeLost), f("DamageOnLifeLostSec", x.DamageOnLifeLostSec);
    f("FireRatePerTowerBuilt", x.FireRatePerTowerBuilt), f("EchoOnKillChance", x.EchoOnKillChance);
    f("EliteMarkOnKill", x.EliteMarkOnKill), f("SellAuraPercent", x.SellAuraPercent);
    f("DamagePerSynergy", x.DamagePerSynergy), f("ExtraProjectileInterval", x.ExtraProjectileInterval);
    f("AriaRefreshEveryNWaves", x.AriaRefreshEveryNWaves), f("GroundFireMinMult", x.GroundFireMinMult);
    f("ComboStackBonus", x.ComboStackBonus), f("EliteKillRageDuration", x.EliteKillRageDuration);
    f("WaveOpenerFireRateBonus", x.WaveOpenerFireRateBonus), f("SlowTetherEnabled", x.SlowTetherEnabled);
    f("CryoLockDamageMult", x.CryoLockDamageMult), f("StasisFreezeInterval", x.StasisFreezeInterval);
    f("AlphaStrikeInterval", x.AlphaStrikeInterval), f("CritCascadeChance", x.CritCascadeChance);
    f("FirstShotAlwaysCrit", x.FirstShotAlwaysCrit), f("MomentumPerKill", x.MomentumPerKill);
    f("WaveClearFireRateBonus", x.WaveClearFireRateBonus), f("SupernovaKillThreshold", x.SupernovaKillThreshold);
    f("WildDiceEnabled", x.WildDiceEnabled), f("RandomMutationInterval", x.RandomMutationInterval);
    f("CacophonyDrive", x.CacophonyDrive), f("OmegaProtocolEnabled", x.OmegaProtocolEnabled);
    f("GrandFinaleEnabled", x.GrandFinaleEnabled), f("RecursiveCascadeInterval", x.RecursiveCascadeInterval);
    f("RecursiveCascadePercent", x.RecursiveCascadePercent), f("ApexPredatorEnabled", x.ApexPredatorEnabled);
    f("QuicksilverArrayEnabled", x.QuicksilverArrayEnabled), f("DimensionalLockEnabled", x.DimensionalLockEnabled);
}
template <class F>
void describe(EventMods& x, F&& f) {
    f("DamageMult", x.DamageMult), f("RangeMult", x.RangeMult), f("FireRateMult", x.FireRateMult);
    f("CooldownMult", x.CooldownMult), f("ExtraReprise", x.ExtraReprise), f("BonusCurrency", x.BonusCurrency);
}
template <class F>
void describe(AppliedMutation& x, F&& f) {
    f("TowerID", x.TowerID), f("Mutation", x.Mutation);
}
template <class F>
void describe(AscensionMods& x, F&& f) {
    // The multipliers are stored next to Level and are read back as they stand; decoding does not
    // derive them from Level again. The same goes for HeatMods.
    f("Level", x.Level), f("EnemyHPMult", x.EnemyHPMult), f("EnemySpeedMult", x.EnemySpeedMult);
    f("ShardBonusMult", x.ShardBonusMult), f("ExtraWaves", x.ExtraWaves), f("EnemyArmorFlat", x.EnemyArmorFlat);
    f("IncomeMult", x.IncomeMult), f("TowerCostMult", x.TowerCostMult), f("BossHPBonusMult", x.BossHPBonusMult);
    f("EnemyShieldChance", x.EnemyShieldChance), f("Label", x.Label), f("TierName", x.TierName);
}
template <class F>
void describe(HeatMods& x, F&& f) {
    f("Level", x.Level), f("Tier", x.Tier), f("EnemyHPMult", x.EnemyHPMult), f("EnemySpeedMult", x.EnemySpeedMult);
    f("WaveDifficultyBonus", x.WaveDifficultyBonus), f("ScoreMult", x.ScoreMult), f("ShardMult", x.ShardMult);
}
template <class F>
void describe(AnomalyInstance& x, F&& f) {
    f("ID", x.ID), f("Intensity", x.Intensity);
}
template <class F>
void describe(ContractInstance& x, F&& f) {
    f("ID", x.ID), f("Intensity", x.Intensity), f("RewardCredits", x.RewardCredits);
}
template <class F>
void describe(recordedRun& x, F&& f) {
    f("Towers", x.Towers), f("Relics", x.Relics), f("CrescendoBuff", x.CrescendoBuff);
    f("MotifCooldownBonus", x.MotifCooldownBonus);
}
template <class F>
void describe(recordedEncounter& r, F&& f) {
    // The five pointer fields of Config are not listed as such: four are taken from the optionals
    // of r, and RunState goes through Run. A Config member that is missing from this list does not
    // reach the record, which is how ScreenHalf and AutoSaveTimer stay out.
    RogueEncounterConfig& c = r.Config;
    f("LevelDef", c.LevelDef), f("Waves", c.Waves), f("AllowedTowers", r.AllowedTowers);
    f("TowerSkills", r.TowerSkills), f("TowerModes", r.TowerModes), f("ARIAAbilities", c.ARIAAbilities);
    f("StartLives", c.StartLives), f("StartCurrency", c.StartCurrency), f("CurrencyMult", c.CurrencyMult);
    f("Difficulty", c.Difficulty), f("WaveDifficultyPerWave", c.WaveDifficultyPerWave);
    f("ExtraRepriseUses", c.ExtraRepriseUses), f("RelicMods", c.RelicMods), f("EventMods", c.EventMods);
    f("BossEnemy", c.BossEnemy), f("Run", r.Run), f("HeroXP", c.HeroXP);
    f("UpgradeRangeMult", c.UpgradeRangeMult), f("UpgradeFireRateMult", c.UpgradeFireRateMult);
    f("UpgradeArmorPierce", c.UpgradeArmorPierce), f("UpgradeGroundFireMult", c.UpgradeGroundFireMult);
    f("UpgradeCooldownMult", c.UpgradeCooldownMult), f("FortifiedCharges", c.FortifiedCharges);
    f("CombatPayBonus", c.CombatPayBonus), f("BonusCritChance", c.BonusCritChance);
    f("WaveIntelRange", c.WaveIntelRange), f("SecondWindAvailable", c.SecondWindAvailable);
    f("SecondWindLives", c.SecondWindLives), f("EmergencyShieldCharges", c.EmergencyShieldCharges);
    f("Mutations", r.Mutations), f("AscensionMods", c.AscensionMods), f("HeatMods", c.HeatMods);
    f("Anomalies", c.Anomalies), f("Contract", c.Contract);
}

template <class T>
ojson encode(const T& v) {
    // Enums go first because they have no JSON form of their own here; they are written as their
    // number, so renumbering an enumerator changes what existing records mean.
    if constexpr (std::is_enum_v<T>) {
        return ojson(int64_t(v));
    } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        // The library writes a double with enough digits to read back the same bits: 0.1 + 0.2
        // becomes 0.30000000000000004.
        return ojson(v);
    } else if constexpr (isOptional<T>::value) {
        return v ? encode(*v) : ojson(nullptr);
    } else if constexpr (isVector<T>::value) {
        ojson a = ojson::array();
        for (const auto& e : v) a.push_back(encode(e));
        return a;
    } else if constexpr (isMap<T>::value) {
        // Sorted, so equal fights write equal bytes.
        const std::map<std::string, typename T::mapped_type> sorted(v.begin(), v.end());
        // An ordered_json object keeps insertion order, so the sorted order of the map above
        // carries over into the text.
        ojson o = ojson::object();
        for (const auto& [k, e] : sorted) o[k] = encode(e);
        return o;
    } else {
        ojson o = ojson::object();
        // describe takes a mutable reference because decode fills fields through it. The
        // const_cast lets writing share it, and the callback takes each field as const, so v is
        // not changed.
        describe(const_cast<T&>(v), [&](const char* key, const auto& field) {
            if constexpr (isOptional<std::remove_cvref_t<decltype(field)>>::value) {
                // Returning here leaves the key out of the object altogether. The null that encode
                // gives for an empty optional is therefore used just where an optional is not a
                // described field, such as an array element.
                if (!field) return;  // absent stays absent
            }
            o[key] = encode(field);
        });
        return o;
    }
}

// The key is the nearest described field, not a full path. Elements of an array or a map report
// the name of the field that holds them.
Error wrongType(std::string_view key, std::string_view want, const ojson& v) {
    return Errorf("rogue encounter: cannot read %s value into key %q of type %s", v.type_name(), key, want);
}

// A JSON null leaves the field as it is.
template <class T>
Result<void> decode(std::string_view key, const ojson& j, T& out) {
    // This test comes before the type checks, so null is accepted for every type. For an optional
    // it also comes before a value is made, so the optional stays empty.
    if (j.is_null()) return Ok();
    if constexpr (std::is_same_v<T, bool>) {
        // bool has to be handled before the integers, since is_integral_v<bool> is true. A 1 or 0
        // is not taken as a bool.
        if (!j.is_boolean()) return Fail(wrongType(key, "bool", j));
        out = j.get<bool>();
    } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
        using I = std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
        // A number written with a fraction or an exponent, such as 3.0, is a float to the parser
        // and is refused here, even when its value is whole.
        if (!j.is_number_integer()) return Fail(wrongType(key, "integer", j));
        // The parser stores numbers without a minus sign as unsigned and negative ones as signed,
        // so each kind can cross just one end of the range. For an 8-bit unsigned field, 300 is
        // above the maximum of 255 and -1 is below the minimum of 0; both fail.
        const bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= uint64_t(std::numeric_limits<I>::max())
                                                 : j.get<int64_t>() >= int64_t(std::numeric_limits<I>::min());
        if (!fits) return Fail(wrongType(key, "integer in range", j));
        out = T(I(j.is_number_unsigned() ? I(j.get<uint64_t>()) : I(j.get<int64_t>())));
    } else if constexpr (std::is_floating_point_v<T>) {
        // Integers are accepted as well, so 3 is read as 3.0.
        if (!j.is_number()) return Fail(wrongType(key, "number", j));
        out = j.get<double>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return Fail(wrongType(key, "string", j));
        out = j.get<std::string>();
    } else if constexpr (isOptional<T>::value) {
        // The value is built apart and moved in after it has been read, so a failure leaves the
        // optional as it was.
        typename T::value_type x{};
        if (auto r = decode(key, j, x); !r) return r;
        out = std::move(x);
    } else if constexpr (isVector<T>::value) {
        if (!j.is_array()) return Fail(wrongType(key, "array", j));
        // What the field held by default is replaced, not added to.
        out.clear();
        for (const auto& e : j) {
            // Each element starts from its default value. A null element keeps that default and
            // still takes its place, so later elements do not shift.
            typename T::value_type x{};
            if (auto r = decode(key, e, x); !r) return r;
            out.push_back(std::move(x));
        }
    } else if constexpr (isMap<T>::value) {
        if (!j.is_object()) return Fail(wrongType(key, "object", j));
        out.clear();
        for (const auto& [k, e] : j.items()) {
            typename T::mapped_type x{};
            // The error names the map's own key; the entry's key k is not reported.
            if (auto r = decode(key, e, x); !r) return r;
            out[k] = std::move(x);
        }
    } else {
        if (!j.is_object()) return Fail(wrongType(key, "object", j));
        Result<void> status = Ok();
        // A key that is absent leaves its field at the default, and keys that describe does not
        // name are never looked at. Fields read before a failure stay filled in, so the caller has
        // to discard out when the status is an error.
        describe(out, [&](const char* k, auto& field) {
            // describe runs through its whole list and cannot be stopped, so after the first error
            // the remaining calls do nothing. This also keeps a later field from overwriting that
            // error.
            if (!status) return;
            if (auto it = j.find(k); it != j.end()) status = decode(k, *it, field);
        });
        return status;
    }
    return Ok();
}

}  // namespace

// Works on a copy, so c and what its pointers refer to stay unchanged. The same fight gives the
// same text each time, since map keys are sorted and the fields have a fixed order.
std::string EncounterRecordJSON(const RogueEncounterConfig& c) {
    recordedEncounter r;
    // The shared fields travel as their contents; the briefing and the
    // autosave count stay behind.
    r.Config = c;
    // This clears the copy's pointers alone. The contents are taken from c into the optionals
    // below, where describe looks for them.
    r.Config.AllowedTowers = nullptr, r.Config.TowerSkills = nullptr, r.Config.TowerModes = nullptr;
    r.Config.Mutations = nullptr, r.Config.RunState = nullptr;
    r.Config.ScreenHalf.reset();
    r.Config.AutoSaveTimer = 0;
    if (c.AllowedTowers != nullptr) r.AllowedTowers = *c.AllowedTowers;
    if (c.TowerSkills != nullptr) r.TowerSkills = *c.TowerSkills;
    if (c.TowerModes != nullptr) r.TowerModes = *c.TowerModes;
    if (c.Mutations != nullptr) r.Mutations = *c.Mutations;
    // Four values are taken out of the run, in the order recordedRun declares them. The rest of
    // RunState is not recorded.
    if (c.RunState != nullptr)
        r.Run = recordedRun{c.RunState->Towers, c.RunState->Relics, c.RunState->CrescendoBuff,
                            c.RunState->MotifCooldownBonus};
    // An indent of -1 puts everything on one line. Text that is not valid UTF-8 gets replacement
    // characters; with the library's default handler dump would throw.
    return encode(r).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Reads in two stages: decode fills the optionals and the plain fields, then the pointers are
// joined to the optionals. The order matters, because decode replaces the optionals' contents.
Result<std::shared_ptr<RogueEncounterConfig>> DecodeEncounterRecord(std::string_view text) {
    ojson j;
    try {
        // The parser reports bad input by throwing. The exception is turned into an Error here, so
        // callers see malformed text and wrong types in the same way.
        j = ojson::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        return Fail(Errorf("rogue encounter: %s", e.what()));
    }
    if (!j.is_object()) return Fail(Errorf("rogue encounter: want an object, got %s", j.type_name()));
    // Allocated before any pointer is set, so the addresses taken below stay valid for as long as
    // the object lives.
    auto r = std::make_shared<recordedEncounter>();
    // The key given here is a name for the outermost value. Errors from inside it carry the name
    // of the field that failed.
    if (auto st = decode("rogue_encounter", j, *r); !st) return Fail(st.error());
    RogueEncounterConfig& c = r->Config;
    // The pointer refers to the vector inside the optional, not to a copy. An empty optional gives
    // null, the same state the writer started from.
    c.AllowedTowers = r->AllowedTowers ? &*r->AllowedTowers : nullptr;
    c.TowerSkills = r->TowerSkills ? &*r->TowerSkills : nullptr;
    c.TowerModes = r->TowerModes ? &*r->TowerModes : nullptr;
    c.Mutations = r->Mutations ? &*r->Mutations : nullptr;
    if (r->Run) {
        // The members of RunStorage that are not set here keep their defaults, so code that uses a
        // decoded fight can rely on these four run values and no others.
        r->RunStorage.Towers = r->Run->Towers;
        r->RunStorage.Relics = r->Run->Relics;
        r->RunStorage.CrescendoBuff = r->Run->CrescendoBuff;
        r->RunStorage.MotifCooldownBonus = r->Run->MotifCooldownBonus;
        c.RunState = &r->RunStorage;
    }
    // The aliasing constructor shares ownership of the whole recordedEncounter while pointing at
    // its Config. A caller that copies the configuration out must still hold this pointer, or the
    // copy's pointer fields would dangle.
    return std::shared_ptr<RogueEncounterConfig>(r, &r->Config);
}

}  // namespace hw::rogue
