/*
 * Keeps a tower's combat numbers in step with its level, XP, mode and effects. Each source of
 * change stores its own multiplier or level on the tower, and recalculateStats rebuilds damage,
 * range and fire rate from the definition and those stored values, so calling it again does not
 * compound them. Awarding XP, upgrading and clearing corruption recompute by themselves; code that
 * writes a multiplier directly must recompute afterwards. The rest answers questions about a
 * tower: its mode name, costs, targeting and music bonus, or whether a reference still means the
 * same tower.
 */
#include "internal/scenes/gameplay/towers/tower.hpp"

#include <cmath>
#include <string>
#include <unordered_map>

#include "internal/pmath/pmath.hpp"
#include "internal/scenes/gameplay/enemies/enemy.hpp"
#include "internal/scenes/gameplay/world/achievement_outlet.hpp"
#include "internal/scenes/gameplay/world/tower_ref.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

// The ID is taken as it is now, so a reference made before the tower gets its ID stops resolving
// once it has one.
towerRef::towerRef(Tower* t) : T(t), ID(t == nullptr ? 0 : t->ID) {}

// Compares IDs to notice storage reused for another tower. It reads through T to do so, so the
// storage itself must outlive the reference.
Tower* towerRef::get() const {
    if (T == nullptr || T->Def == nullptr || T->ID != ID) return nullptr;
    return T;
}

namespace {

// A name's position is its TowerMode number, so entries may not be reordered or removed.
// "overclock" stands at 16 and 42: both numbers print that name, but parsing it gives 42.
constexpr std::array<std::string_view, 59> modeNames = {
    "",                "spray",           "carpet",        "ice_storm",      "freeze_ray",     "resonance",
    "chromatic",       "gatling",         "minigun",       "plague",         "orbital",        "acid_cloud",
    "auto_rifle",      "crescendo_mode",  "absolute_zero", "sniper",         "overclock",      "annihilator",
    "heavy",           "nuke",            "artillery",     "allegro",        "full_broadcast", "devastator",
    "ciws",            "storm_surge",     "tesla_cage",    "lightning_rod",  "dense_mass",     "tidal_lock",
    "rapid_collapse",  "war_cry",         "network_node",  "tactical",       "annihilation_mark", "null_zone",
    "suppression",     "shatter",         "overcharge_lens", "assassin",     "virus",          "siphon",
    "overclock",       "refract",         "overcharge_beam", "contain_plus", "sforzando",      "maestro",
    "presto",          "ice_wall",        "polar_vortex",  "overwatch",      "fanfire",        "overdrive",
    "full_spectrum",   "pulse_mode",      "annihilation",  "white_noise",    "overdrive_chaos",
};

// Entered in table order, so a repeated name resolves to its later number.
const std::unordered_map<std::string_view, TowerMode>& modeLookup() {
    // Built on the first call and never freed, so it stays usable while other statics are
    // destroyed. The keys point into string literals, which last as long as the program.
    static const auto* m = [] {
        auto* out = new std::unordered_map<std::string_view, TowerMode>();
        for (size_t i = 0; i < modeNames.size(); ++i) (*out)[modeNames[i]] = TowerMode(i);
        return out;
    }();
    return *m;
}

// The needs are total XP, not XP since the last level. The three factors are what the tower has
// after the step, and replace the earlier ones.
struct xpStep {
    int64_t need, needEndless;
    double dmg, rng, rate;
};
// Row XPLevel - 1 is the step out of that level: a level 1 tower reaches level 2 at 400 XP, or
// 1500 in endless mode, and then deals 1.12 times its damage.
constexpr std::array<xpStep, 4> xpSteps = {{
    {400, 1500, 1.12, 1, 1},
    {1500, 5000, 1.25, 1.1, 1},
    {4000, 15000, 1.4, 1.15, 1},
    {10000, 35000, 1.6, 1.25, 1.1},
}};

}  // namespace

// The flag is needed because 0 is also a real mode: an empty name gives 0 and true, an unknown one
// 0 and false.
std::pair<TowerMode, bool> ParseTowerMode(std::string_view name) {
    const auto& m = modeLookup();
    auto it = m.find(name);
    if (it == m.end()) return {0, false};
    return {it->second, true};
}

std::string_view TowerModeString(TowerMode m) {
    // A number outside the table reads the same as mode 0, an empty name.
    if (m < 0 || m >= TowerMode(modeNames.size())) return "";
    return modeNames[size_t(m)];
}

void initMultipliers(Tower& t) {
    // These are factors in a product, so the neutral value is 1; a 0 in an unguarded one would
    // wipe out the whole stat.
    t.SkillDamageMult = t.SkillRangeMult = t.SkillFireRateMult = t.SkillSplashMult = t.SkillSlowMult = 1;
    t.SkillSlowDurMult = t.SkillPoisonMult = t.SkillPoisonDurMult = t.SkillProjSpeedMult = 1;
    t.BurstDamageMult = 1;
    t.ModeDamageMult = t.ModeRangeMult = t.ModeFireRateMult = t.ModeSlowAmountMult = t.ModeSplashMult = 1;
    t.SynergyDamageMult = t.SynergyRangeMult = t.SynergyFireRateMult = t.SynergySlowDurMult = t.SynergySplashMult = 1;
    t.CoopLinkDamageMult = t.CoopLinkRangeMult = t.CoopLinkFireRateMult = t.CoopHeroOutputMult = t.CoopHeroUptimeMult = 1;
    t.SynergyAuraBuffMult = 1;
    t.StarDamageMult = t.StarRangeMult = t.StarFireRateMult = 1;
    t.ARIABoostDamage = t.ARIABoostRate = 1;
    t.DrainMult = 1;
    t.XPDamageMult = t.XPRangeMult = t.XPFireRateMult = 1;
    t.XPEndlessBonusMult = t.XPEndlessRangeMult = t.XPWaveDamageMult = 1;
    t.MasteryXPMult = 1;
    t.OmegaDamageMult = t.OmegaRangeMult = t.OmegaFireRateMult = 1;
}

Tower* initializeTowerWithMods(Tower* t, const data::TowerDef* def, const Modifier& mods, double x, double y,
                               double worldScale) {
    // This assigns only the towerFields part of the object, so what Tower holds outside it has to
    // be reset by hand in the lines that follow. That lets one Tower object be set up again in
    // place.
    static_cast<towerFields&>(*t) = towerFields{};
    t->WorldScale = worldScale;
    // With the ID back at 0, references to the tower that used this object before no longer
    // resolve.
    t->ID = 0;
    t->OwnerID = 0;
    t->Level = 0;
    t->ActiveMode = 0;
    t->TotalDamage = 0;
    t->TotalKills = 0;
    t->BeatFlashTimer = t->UpgradeScaleTimer = t->StaccatoFireFX = 0;
    t->Target = {};
    t->ChainTargets = {};
    t->TeslaChainTargets = {};
    t->NexusBuffedTowers.clear();
    t->PulsedTowers.clear();
    // The list works over the tower's own storage, so it is bound to this object.
    t->Drones.bind(t->droneStorage.data(), 16);
    t->statsSource = nullptr;
    t->stats = {};

    setTowerDef(*t, def);
    t->Pos = {x, y};
    t->DamageMult = mods.TowerDamageMult;
    t->RangeMult = mods.TowerRangeMult;
    t->CostMult = mods.TowerCostMult;
    // A modifier without a fire-rate entry leaves the rate alone.
    t->ModFireRateMult = mods.TowerFireRateMult != 0 ? mods.TowerFireRateMult : 1;
    // These two lengths are scaled here because recalculateStats applies the world scale to Range
    // alone.
    t->TeslaChainRadius = 120 * worldScale;
    t->GravityPushbackDist = 80 * worldScale;
    t->AvailableModeCount = 0;
    initMultipliers(*t);
    // Comes last, as it needs the definition and every multiplier in place.
    recalculateStats(*t, worldScale);
    return t;
}

std::unique_ptr<Tower> NewTowerWithMods(const data::TowerDef* def, const Modifier& mods, double x, double y,
                                        double worldScale) {
    // The new tower has ID 0 and owner 0; assigning them is left to the caller.
    auto t = std::make_unique<Tower>();
    initializeTowerWithMods(t.get(), def, mods, x, y, worldScale);
    return t;
}

void recalculateStats(Tower& t, double worldScale) {
    const data::TowerDef* D = towerDef(&t);
    // Without a definition the old stats stay as they are.
    if (D == nullptr) return;
    // The standard power with the level as a floating-point exponent; pmath's gives the same bits everywhere.
    const double L = double(t.Level);
    // The level is an exponent, so level 0 gives the plain definition value. A base of 10 with an
    // upgrade factor of 1.5 gives 22.5 at level 2, before the other factors.
    double d = pmath::Pow(D->DamageUpgrade, L) * D->Damage * t.DamageMult * t.SkillDamageMult * t.StarDamageMult *
               t.XPDamageMult;
    double r = pmath::Pow(D->RangeUpgrade, L) * D->Range * t.RangeMult * t.SkillRangeMult * t.StarRangeMult * t.XPRangeMult;
    double f = pmath::Pow(D->FireRateUpgrade, L) * D->FireRate * t.ModFireRateMult * t.SkillFireRateMult *
               t.StarFireRateMult * t.XPFireRateMult;
    // Hero level 1 adds nothing; level 3 multiplies all three stats by 1.03 squared, about 1.061.
    if (t.IsHero && t.HeroLevel > 1) {
        double h = pmath::Pow(1.03, double(t.HeroLevel - 1));
        d *= h, r *= h, f *= h;
    }
    if (t.IsHero && t.CoopHeroOutputMult > 0) d *= t.CoopHeroOutputMult;
    // The factors tested against 1 can only raise a stat: a lower value, or an unset 0, is passed
    // over.
    if (t.XPEndlessBonusMult > 1) d *= t.XPEndlessBonusMult;
    if (t.XPEndlessRangeMult > 1) r *= t.XPEndlessRangeMult;
    if (t.XPWaveDamageMult > 1) d *= t.XPWaveDamageMult;
    // Comes on top of the XP table's own rate: at XP level 5 the two make 1.1 * 1.3 = 1.43.
    if (t.Kind == towerKind::pulse) {
        if (t.XPLevel == 3) f *= 1.15;
        if (t.XPLevel == 4 || t.XPLevel == 5) f *= 1.3;
    }
    t.Damage = d * t.ModeDamageMult;
    t.Range = r * t.ModeRangeMult;
    t.FireRate = f * t.ModeFireRateMult;
    t.Damage *= t.SynergyDamageMult, t.Range *= t.SynergyRangeMult, t.FireRate *= t.SynergyFireRateMult;
    // A link factor of 0 or less counts as absent, but one between 0 and 1 does lower the stat.
    // The nexus factors below have no such guard.
    t.Damage *= t.CoopLinkDamageMult > 0 ? t.CoopLinkDamageMult : 1;
    t.Range *= t.CoopLinkRangeMult > 0 ? t.CoopLinkRangeMult : 1;
    t.FireRate *= t.CoopLinkFireRateMult > 0 ? t.CoopLinkFireRateMult : 1;
    t.Damage *= t.NexusDamageBuff, t.Range *= t.NexusRangeBuff, t.FireRate *= t.NexusFireRateBuff;
    if (t.OmegaDamageMult > 1) t.Damage *= t.OmegaDamageMult;
    if (t.OmegaRangeMult > 1) t.Range *= t.OmegaRangeMult;
    if (t.OmegaFireRateMult > 1) t.FireRate *= t.OmegaFireRateMult;
    // Damage above the soft cap counts half: 1000 becomes 900 against a cap of 800. In endless
    // mode the cap rises by 8 per wave, to 1200 at wave 50. An active ultimate skips it, and the
    // corruption factors below apply after it.
    if (!t.UltActive && t.Damage > 0) {
        double c = 800;
        if (t.IsEndlessMode && t.EndlessWaveNum > 0) c = 800 + 8 * double(t.EndlessWaveNum);
        if (t.Damage > c) t.Damage = c + 0.5 * (t.Damage - c);
    }
    if (t.UltActive) {
        switch (t.Kind) {
            case towerKind::beam: t.Damage *= 5; break;
            case towerKind::pulse: t.FireRate *= 3; break;
            case towerKind::rapid: t.FireRate *= 4; break;
            case towerKind::tesla: t.Damage *= 2; break;
            case towerKind::poison: t.Damage *= 3; break;
            case towerKind::sniper: t.Damage *= 10; break;
            case towerKind::splash: t.Damage *= 2.5; break;
            case towerKind::missile: t.Range *= 2, t.FireRate *= 2; break;
            case towerKind::slowing: t.Range *= 2; break;
            default: break;
        }
    }
    // These two fields are not rebuilt from the definition, so the share added last time is taken
    // out as the new one goes in. Going from 0.2 to 0.5 adds 0.3, and another call adds 0. Without
    // the stored shares each recompute would widen the arc again.
    if (t.Kind == towerKind::sentinel) {
        t.SentinelArcWidth += t.SynergySentinelArcAdd - t.sentinelArcShare;
        t.SentinelPinDuration += t.SynergySentinelPinExt - t.sentinelPinShare;
        t.sentinelArcShare = t.SynergySentinelArcAdd;
        t.sentinelPinShare = t.SynergySentinelPinExt;
    }
    // Overclock has two states: in phase 0 all three stats are boosted, in any other phase the
    // tower's fire rate is 0.
    if (corruptionOf(t) == corruptionEffect::overclock) {
        if (t.CorruptOverclockPhase != 0) {
            t.FireRate = 0;
        } else {
            t.Damage *= 1.5, t.Range *= 1.5, t.FireRate *= 1.5;
        }
    } else if (corruptionOf(t) == corruptionEffect::corruptedRounds) {
        t.Damage *= 1.3;
    }
    // Scaled once, after all range factors. RangeSq is derived from the result, so a change to
    // Range alone would leave the two out of step.
    t.Range *= worldScale;
    t.RangeSq = t.Range * t.Range;
}

int64_t GetTowerXPThreshold(const Tower& t) {
    // Matches the pseudo levels AwardTowerXP counts: the first comes at 45000 XP, the second at
    // 55000.
    if (t.IsEndlessMode && t.XPLevel >= 5) return 45000 + 10000 * t.XPPseudoLevel;
    // Levels outside 1 to 3 use the last row, so a finished tower outside endless mode still
    // reports 10000.
    const xpStep& s = xpSteps[t.XPLevel >= 1 && t.XPLevel <= 3 ? size_t(t.XPLevel - 1) : 3];
    return t.IsEndlessMode ? s.needEndless : s.need;
}

// How much more XP brings the next level: a smaller award cannot raise it, an equal one does. It
// is 0 at level 5, and also with a mastery factor in force, because AwardTowerXP then scales and
// truncates each amount and the raw sum no longer tells.
int64_t towerXPRoom(const Tower& t) {
    if (!towerTakesXP(t) || t.XPLevel < 1 || t.XPLevel >= 5) return 0;
    if (t.MasteryXPMult > 0 && t.MasteryXPMult != 1) return 0;
    const xpStep& s = xpSteps[size_t(t.XPLevel - 1)];
    return std::max<int64_t>(0, (t.IsEndlessMode ? s.needEndless : s.need) - t.XP);
}

void AwardTowerXP(Tower* t, int64_t a) {
    if (t == nullptr || a <= 0 || !towerTakesXP(*t)) return;
    // The scaled amount is truncated but never falls below 1, so small awards under a low factor
    // still count.
    if (t->MasteryXPMult > 0 && t->MasteryXPMult != 1) a = std::max<int64_t>(1, int64_t(double(a) * t->MasteryXPMult));
    t->XP += a;
    bool rose = false;
    // One award may cross several levels: 1600 XP takes a level 1 tower past 400 and 1500 to level
    // 3, with damage at 1.25 and not 1.12 * 1.25. The row index needs XPLevel to be at least 1.
    while (t->XPLevel < 5) {
        const xpStep& s = xpSteps[size_t(t->XPLevel - 1)];
        if (t->XP < (t->IsEndlessMode ? s.needEndless : s.need)) break;
        ++t->XPLevel;
        t->XPDamageMult = s.dmg, t->XPRangeMult = s.rng, t->XPFireRateMult = s.rate;
        recalculateStats(*t, t->WorldScale);
        rose = true;
    }
    if (t->IsEndlessMode && t->XPLevel == 5) {
        // Whole steps of 10000 beyond the 35000 that endless level 5 takes: 58000 XP gives 2. The
        // bonuses grow with the logarithm of the step and are set anew, not multiplied onto the
        // old ones.
        auto p = (t->XP - 35000) / 10000;
        if (p > t->XPPseudoLevel) {
            t->XPPseudoLevel = p;
            t->XPEndlessBonusMult = 1 + 0.6 * pmath::Log(double(p) + 1);
            t->XPEndlessRangeMult = 1 + 0.15 * pmath::Log(double(p) + 1);
            recalculateStats(*t, t->WorldScale);
        }
    }
    // Pseudo levels do not count as a rise. Several levels gained at once start one timer and
    // report only the last level.
    if (!rose) return;
    t->XPLevelUpTimer = 1;
    if (t->XPLevelAchievements != nullptr) t->XPLevelAchievements->OnTowerXPLevel(t->XPLevel);
}

int64_t GetCost(const Tower& t) {
    const data::TowerDef* D = towerDef(&t);
    // The fraction is cut off, so a cost of 75 at a factor of 0.9 comes to 67.
    return D == nullptr ? 0 : int64_t(double(D->Cost) * t.CostMult);
}

int64_t UpgradeCost(const Tower& t) {
    const data::TowerDef* D = towerDef(&t);
    // The level indexes the cost table, so only 0 to 2 may pass. The 0 returned otherwise means
    // there is no upgrade, not a free one.
    if (D == nullptr || t.Level >= 3 || t.Level < 0) return 0;
    return int64_t(double(D->UpgradeCost[size_t(t.Level)]) * t.CostMult);
}

bool IsCorrupted(const Tower& t) { return corruptionOf(t) != corruptionEffect::none; }

// Looks at the definition alone: the tower must reach flying enemies and not be limited to them.
bool CanSelectGroundFlyingModes(const Tower& t) {
    const data::TowerDef* D = t.Def;
    return D != nullptr && D->CanTargetFlying && !D->OnlyTargetFlying;
}

bool canChooseGroundOrFlying(const Tower& t) {
    if (CanSelectGroundFlyingModes(t)) return true;
    const data::TowerDef* D = t.Def;
    if (D == nullptr) return false;
    // A synergy may supply either half: a ground tower gains the choice with
    // SynergyCanTargetFlying, a flying-only one with SynergyCanTargetGround.
    return (D->CanTargetFlying || t.SynergyCanTargetFlying) && (!D->OnlyTargetFlying || t.SynergyCanTargetGround);
}

void ClearCorruption(Tower& t, double worldScale) {
    if (!IsCorrupted(t)) return;
    // Must run before the fields are reset, as it needs both the effect and the remembered level.
    // The larger of the two wins, so a level is never lost here.
    if (corruptionOf(t) == corruptionEffect::amnesia) t.Level = std::max(t.Level, t.CorruptAmnesiaLevel);
    t.CorruptionEffect = corruptionEffect::none;
    t.CorruptionDepth = 0;
    t.CorruptionTimer = 0;
    t.CorruptFixationTarget = nullptr;
    t.CorruptFixationGen = 0;
    t.CorruptStutterPhase = 0;
    t.CorruptOverclockPhase = 0;
    t.CorruptOverclockTimer = 0;
    t.CorruptAmnesiaLevel = 0;
    t.CorruptLeakingPhase = 0;
    t.CorruptElementType = 0;
    t.CorruptElementTimer = 0;
    t.CorruptDisplacedFrom = {};
    t.CorruptWildcardPartnerID = 0;
    t.CorruptWildcardSynergyID = {};
    // Drops the corruption factors from the stats, and applies the restored level.
    recalculateStats(t, worldScale);
}

void captureTowerStats(Tower& t) {
    // A record may by now belong to another tower, so it is written only while it names this one
    // as its live tower.
    if (t.statsSource == nullptr || t.statsSource->live != &t) return;
    towerStatsSource& st = *t.statsSource;
    st.InstanceID = t.ID;
    st.OwnerID = t.OwnerID;
    st.Def = t.Def;
    st.Level = t.Level;
    st.ActiveMode = t.ActiveMode;
    st.TotalDamage = t.TotalDamage;
    st.TotalKills = t.TotalKills;
}

// The test to make before Upgrade, which checks the level alone and neither refuses a corrupted
// tower nor takes payment.
bool CanUpgrade(const Tower& t) { return t.Level <= 2 && !IsCorrupted(t); }

void Upgrade(Tower& t, double worldScale) {
    if (t.Level >= 3) return;
    // UpgradeCost depends on the level, so the price has to be read before this step.
    ++t.Level;
    t.UpgradeScaleTimer = 0.3;
    recalculateStats(t, worldScale);
}

data::TargetMode EffectiveTargetMode(const Tower& t) {
    // Assassin mode outranks even the player's override; the definition's own mode applies only
    // when neither is set.
    if (t.ActiveMode == ModeAssassin) return data::TargetMode::Weakest;
    if (t.TargetingOverride != data::TargetMode::Default) return t.TargetingOverride;
    const data::TowerDef* D = towerDef(&t);
    return D == nullptr ? data::TargetMode::First : D->TargetMode;
}

double getMusicDamageMult(const World& s, Tower* t) {
    towerMusicView* m = s.towerSide.music;
    // Networked games get no music bonus, so damage there does not depend on what is playing.
    if (t == nullptr || s.networked || m == nullptr) return 1;
    double f = 1;
    if (m->BeatBonusWindow() > 0) {
        f = 1.12;
        // Asking for the factor also starts the tower's beat flash, unless one is still running.
        if (t->BeatFlashTimer <= 0) t->BeatFlashTimer = 0.15;
    }
    const data::TowerDef* D = towerDef(t);
    // The band bonus multiplies the beat bonus: on the beat with an energy of 1 the factor is 1.12
    // * 1.08, about 1.21.
    switch (D != nullptr ? D->FrequencyBand : data::FrequencyBand::None) {
        case data::FrequencyBand::Bass: f *= 1 + 0.08 * m->BassEnergy(); break;
        case data::FrequencyBand::Mid: f *= 1 + 0.08 * m->MidEnergy(); break;
        case data::FrequencyBand::Treble: f *= 1 + 0.08 * m->TrebleEnergy(); break;
        default: break;
    }
    return f;
}

}  // namespace hw::gameplay
