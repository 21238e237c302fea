// The rest of the guest's replica: the host packs its shots, clouds, boss
// entrance and the towers' passing visuals into each frame; the guest lays
// them on its own field and animates them until the next frame.

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/multiplayer/match/canonical.hpp"
#include "internal/scenes/gameplay/world/enemy_marks.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"
#include "internal/scenes/gameplay/net/net.hpp"
#include "internal/scenes/gameplay/net/room_detail.hpp"
#include "internal/scenes/gameplay/net/session.hpp"
#include "internal/scenes/gameplay/net/wire_clamp.hpp"
#include "internal/scenes/gameplay/reprise/reprise.hpp"
#include "internal/scenes/gameplay/parts/aria_state.hpp"
#include "internal/scenes/gameplay/parts/host_services.hpp"
#include "internal/scenes/gameplay/parts/mode_states.hpp"
#include "internal/scenes/gameplay/parts/presentation.hpp"
#include "internal/scenes/gameplay/reprise/state.hpp"
#include "internal/scenes/gameplay/world/world.hpp"
#include "internal/scenes/gameplay/handles/scene_view.hpp"
#include "internal/scenes/gameplay/towers/tower.hpp"
#include "internal/scenes/gameplay/parts/tower_kit.hpp"
#include "internal/scenes/gameplay/waves/director.hpp"
#include "internal/scenes/gameplay/world/combat_effects.hpp"
#include "internal/scenes/gameplay/world/damage_numbers.hpp"
#include "internal/scenes/gameplay/parts/visual_outlet.hpp"
#include "internal/scenes/gameplay/world/kinds.hpp"
#include "internal/scenes/gameplay/parts/career_effects.hpp"

namespace hw::gameplay {

namespace mp = hw::multiplayer;
namespace mm = hw::multiplayer::match;
using namespace netdetail;

namespace {

// These bits are the enemy record's Flags byte, written by packEnemyStatus and read back by
// applyEnemyStatus. Host and guest must agree on them, so moving a bit changes the meaning of
// records sent by a peer that still uses the old layout.
constexpr uint8_t enemyPhased = 1 << 1, enemyBoss = 1 << 2, enemyStunned = 1 << 3, enemyPoisoned = 1 << 4,
                  enemyInvulnerable = 1 << 5, enemyShielded = 1 << 6, enemyGravitySlowed = 1 << 7;
// Bits of the tower record's Flags byte, shared by packTowerRecord and applyTowerRecord. The
// corrupted bit is informative: the guest takes the effect itself from the CorruptionEffect byte.
constexpr uint8_t towerUltActive = 1 << 0, towerCorrupted = 1 << 1, towerDisabled = 1 << 2,
                  towerReconfiguring = 1 << 3, towerUltReady = 1 << 4;
// The highest effect number accepted from a frame. applyTowerRecord turns a larger byte into none
// instead of casting it to an enumerator that does not exist, so an effect added after
// displacement needs this bound moved.
constexpr uint8_t lastCorruptionEffect = uint8_t(corruptionEffect::displacement);

// Bits of the projectile record's Flags byte, set in packReplicaProjectiles and tested in
// applyReplicaProjectiles.
constexpr uint8_t projMissile = 1 << 0, projHoming = 1 << 1, projSpray = 1 << 2, projSingularity = 1 << 3,
                  projClusterMini = 1 << 4, projPrism = 1 << 5, projHeavyGravity = 1 << 6;

// A timer as a byte of its full length, rounded; NaN, infinities and
// negatives give 0.
uint8_t visualFraction(double v, double full) {
    // The negated comparisons are deliberate in effect: a NaN fails every comparison, so it lands
    // here too. An infinite timer also gives 0, not a full bar.
    if (!(full > 0) || !std::isfinite(v) || !(v > 0)) return 0;
    const double r = v / full;
    // The test for 1 keeps the product within a byte. A timer at 0.06 of a 0.3 length gives r =
    // 0.2 and the byte 51; the guest turns it back with 51 / 255 * 0.3.
    return r >= 1 ? 255 : wireRound<uint8_t>(255 * r);
}

// Pack functions divide by this scale, so a zero, negative or non-finite world scale is replaced
// by 1.
double scaleOf(const World& w) { return std::isfinite(w.worldScale) && w.worldScale > 0 ? w.worldScale : 1; }

// Wire positions are tenths of a canonical unit: 1234 stands for 123.4, which the frame then
// converts to this field's own coordinates.
mm::Point tenthsToWorld(const mm::CanonicalFrame& f, int16_t x, int16_t y) {
    return f.FromCanonical({double(x) / 10, double(y) / 10});
}

// The reverse of tenthsToWorld. The conversion to canonical space comes before quantizing, so that
// two fields laid out differently read the same numbers.
void wirePoint(const mm::CanonicalFrame& f, geom::Vec2 p, int16_t& x, int16_t& y) {
    const mm::Point c = f.ToCanonical({p.X, p.Y});
    x = mp::QuantizePos(c.x), y = mp::QuantizePos(c.y);
}

// The experience multipliers of a level (damage, range, fire rate), as the
// towers earn them.
struct xpMults {
    // All ones is the neutral value, so a default-constructed xpMults leaves a tower's stats as
    // they are.
    double dmg = 1, rng = 1, rate = 1;
};
// The wire carries just the level; the guest derives the multipliers from this table, which
// therefore has to match what the host's towers earn.
xpMults xpMultsOfLevel(int64_t level) {
    switch (level) {
        case 2: return {1.12, 1, 1};
        case 3: return {1.25, 1.1, 1};
        case 4: return {1.4, 1.15, 1};
        case 5: return {1.6, 1.25, 1.1};
        // Level 1 and any value outside 2 to 5 give no bonus.
        default: return {};
    }
}

// The tower's modes as its mode row lists them; with none unlocked only
// the base mode.
std::span<const TowerMode> modesOf(const Tower& t) {
    // The count is held to the buffer's size, so neither a negative nor an oversized count can
    // make the span reach past the array.
    const size_t n = size_t(std::clamp<int64_t>(t.AvailableModeCount, 0, int64_t(t.availableModeBuf.size())));
    return {t.availableModeBuf.data(), n};
}

// Modes travel as a position in the tower's own mode list, not as the mode value. Both sides must
// have the same list for the slot to name the same mode.
uint8_t modeSlotOf(const Tower& t, TowerMode m) {
    const std::span<const TowerMode> modes = modesOf(t);
    for (size_t i = 0; i < modes.size(); ++i)
        if (modes[i] == m) return wireInt<uint8_t>(int64_t(i));
    // A mode missing from the list is sent as slot 0, the same as the first mode, so the receiver
    // cannot tell the two apart.
    return 0;
}

// Gives no value when the slot does not exist on this tower. applyTowerRecord stops at that point,
// since guessing a mode would give the tower the wrong kit.
std::optional<TowerMode> modeAtSlot(const Tower& t, uint8_t slot) {
    const std::span<const TowerMode> modes = modesOf(t);
    // With an empty list slot 0 still means mode 0, matching the 0 that modeSlotOf returns when it
    // finds nothing.
    if (modes.empty()) return slot == 0 ? std::optional<TowerMode>(0) : std::nullopt;
    return slot < modes.size() ? std::optional<TowerMode>(modes[slot]) : std::nullopt;
}

}  // namespace

namespace netdetail {



// Fills the status part of an enemy record, which applyEnemyStatus undoes on the guest. Health and
// shield go as a maximum and a fraction of it, so the current value is exact only to the
// fraction's step.
void packEnemyStatus(const Enemy& e, mp::EnemyWire& r) {
    // Maximum health has 16 bits here. For a boss the guest prefers a separate 32-bit maximum,
    // passed to applyEnemyStatus as bossMaxHealth.
    r.MaxHealth = wireRound<uint16_t>(e.MaxHP);
    r.MaxShield = wireRound<uint16_t>(e.MaxShield);
    r.HealthPct = mp::QuantizePct(e.HP, e.MaxHP);
    r.ShieldPct = mp::QuantizePct(e.Shield, e.MaxShield);
    // The order of the tests matters: a slow of 1 or more is pinned to 255 first, then zero,
    // negatives and NaN go to 0, and just the values in between are scaled. A slow of 0.4 becomes
    // 102.
    r.SlowPct = e.SlowAmount >= 1 ? 255 : !(e.SlowAmount > 0) ? 0 : wireRound<uint8_t>(255 * e.SlowAmount);
    r.PathID = wireInt<uint8_t>(e.PathID);
    // Both stun timers share one bit. Of the two, only the tesla timer is also sent as a length,
    // which is why the guest has to work out which stun the bit refers to.
    r.Flags = uint8_t((e.Phased ? enemyPhased : 0) | (e.Def != nullptr && e.Def->IsBoss ? enemyBoss : 0) |
                      (e.StunTimer > 0 || e.TeslaStunTimer > 0 ? enemyStunned : 0) |
                      (e.PoisonTimer > 0 ? enemyPoisoned : 0) | (e.Invulnerable ? enemyInvulnerable : 0) |
                      (e.Shield > 0 ? enemyShielded : 0) | (e.GravitySlowed ? enemyGravitySlowed : 0));
    r.BossPhase = wireInt<uint8_t>(e.BossPhase);
    r.ResonanceStacks = wireInt<uint8_t>(e.ResonanceStacks);
    // The limits in this and the following lines are repeated in applyEnemyStatus; change them
    // together.
    r.Armor = wireBounded(e.Armor, 1e9);
    r.VulnerabilityTimer = wireBounded(e.VulnerabilityTimer, 3600);
    r.VulnerabilityMult = wireBounded(e.VulnerabilityMult, 1000);
    r.SlowTimer = wireBounded(e.SlowTimer, 3600);
    r.TeslaStunTimer = wireBounded(e.TeslaStunTimer, 3600);
}

// Overwrites the guest's copy of an enemy with the host's record. The maximums are set before the
// current values, because health and shield are computed from them.
void applyEnemyStatus(Enemy& e, const mp::EnemyWire& r, uint32_t bossMaxHealth) {
    // A zero bossMaxHealth means none was given, and the record's 16-bit maximum is used for the
    // boss as well.
    e.MaxHP = (r.Flags & enemyBoss) != 0 && bossMaxHealth != 0 ? double(bossMaxHealth) : double(r.MaxHealth);
    // The percent byte counts in half percents, 200 being full: a maximum of 400 with a byte of
    // 150 gives 300 health.
    e.HP = e.MaxHP * double(r.HealthPct) / 200;
    e.MaxShield = r.MaxShield;
    e.Shield = e.MaxShield * double(r.ShieldPct) / 200;
    e.SlowAmount = double(r.SlowPct) / 255;
    // The host bounds these; a peer's record is held to the same bounds.
    e.SlowTimer = wireBounded(r.SlowTimer, 3600);
    e.Armor = wireBounded(r.Armor, 1e9);
    e.VulnerabilityTimer = wireBounded(r.VulnerabilityTimer, 3600);
    e.VulnerabilityMult = wireBounded(r.VulnerabilityMult, 1000);
    e.TeslaStunTimer = wireBounded(r.TeslaStunTimer, 3600);
    e.PathID = r.PathID;
    // An enemy that has a record counts as alive, even if the guest's copy had been marked dead.
    e.Dead = false;
    if (e.home != nullptr) reviveRecordMarks(*e.home, e);
    e.Phased = (r.Flags & enemyPhased) != 0;
    e.Invulnerable = (r.Flags & enemyInvulnerable) != 0;
    e.BossPhase = r.BossPhase;
    e.ResonanceStacks = r.ResonanceStacks;
    if ((r.Flags & enemyStunned) != 0 && !(e.TeslaStunTimer > 0)) {
        if (!(e.StunTimer > 0)) e.StunTimer = 1;
    } else {
        // Reached when the enemy is not stunned or when the tesla timer alone accounts for the
        // bit.
        e.StunTimer = 0;
    }
    // Poison's length is not sent either. The bit off ends it at once; the bit on keeps a running
    // timer or starts one of 1.
    if ((r.Flags & enemyPoisoned) == 0) e.PoisonTimer = 0;
    else if (!(e.PoisonTimer > 0)) e.PoisonTimer = 1;
    e.GravitySlowed = (r.Flags & enemyGravitySlowed) != 0;
    // Armor may have been raised above the definition's value, and the maximum follows it up so
    // that current armor never exceeds it here.
    if (e.Def != nullptr) e.MaxArmor = std::max(e.Def->Armor, e.Armor);
}

// Runs the status timers down on the guest between frames, so effects fade smoothly and end by
// themselves if frames stop coming. The next record overwrites or renews them.
void updateClientEnemyStatusVisuals(Enemy& e, double dt) {
    if (!(dt > 0)) return;
    for (double* v : {&e.SlowTimer, &e.VulnerabilityTimer, &e.TeslaStunTimer, &e.StunTimer, &e.PoisonTimer})
        *v = std::max(0.0, *v - dt);
    // An enemy without a running pin leaves here, so the release below happens once, in the update
    // where the timer reaches zero.
    if (!(e.MPSentinelPinTimer > 0)) return;
    e.MPSentinelPinTimer = std::max(0.0, e.MPSentinelPinTimer - dt);
    if (e.MPSentinelPinTimer != 0) return;
    // A pin the frames stopped renewing ends on the guest's clock.
    if (Tower* t = e.SentinelPinnedBy; t != nullptr && t->SentinelPinTarget == &e && t->SentinelPinTargetGen == e.Generation) {
        // The tower lets go only if its pin still names this enemy in this generation. A tower
        // that has since pinned something else keeps its new target.
        t->SentinelPinTarget = nullptr, t->SentinelPinTargetGen = 0;
        // The aim is checked separately from the pin, as the tower may already be aiming
        // elsewhere.
        if (t->Target.E == &e && t->Target.Generation == e.Generation) t->Target = {};
    }
    // The enemy's own side is cleared whatever the tower is doing now.
    e.SentinelPinned = false, e.SentinelPinnedBy = nullptr;
}

// Picks the enemy a tower should be seen aiming at and returns its index in the frame, or 0xFFFF
// for none. The source depends on the kind of tower: a drone tower has no aim of its own here, and
// a sentinel shows its pin.
uint16_t towerVisualTargetIndex(const Tower* t, size_t enemyCount) {
    if (t == nullptr) return 0xFFFF;
    const Enemy* candidate = nullptr;
    if (t->Kind == towerKind::drone) {
        // The first drone in state 1 or 3 with a live target speaks for the whole tower; later
        // drones are not looked at.
        for (int i = 0; i < t->Drones.size(); ++i)
            if (const Drone* d = t->Drones[i]; d != nullptr && (d->State == 1 || d->State == 3) && d->Target.Live()) {
                candidate = d->Target.E;
                break;
            }
    } else if (t->Kind == towerKind::sentinel) {
        // The generation check drops a pin whose enemy object has since been put to another use.
        if (t->SentinelPinTarget != nullptr && t->SentinelPinTarget->Generation == t->SentinelPinTargetGen)
            candidate = t->SentinelPinTarget;
    } else {
        candidate = t->Target.E;
    }
    // An enemy beyond the frame's count has no record the guest could look up. With 50 enemies
    // packed, index 49 is the last valid one and 50 gives 0xFFFF.
    if (candidate == nullptr || candidate->Dead || candidate->MPWireIndex == 0xFFFF ||
        candidate->MPWireIndex >= enemyCount)
        return 0xFFFF;
    return candidate->MPWireIndex;
}

// Writes one tower's record. MPWireIndex must already be assigned to the enemies for this frame,
// since the target and the beam chain are sent as those indices.
void packTowerRecord(netRoom& s, const Tower& t, size_t enemyCount, mp::TowerVisWire& r) {
    r.TowerID = t.ID;
    r.Rotation = wireFloat(t.Rotation);
    // The cooldown goes as a share of the fire interval, and the guest multiplies it by its own
    // FireRate. The test also avoids dividing by zero.
    r.CooldownPct = t.FireRate > 0 ? wireFloat(t.CoolDown / t.FireRate) : 0;
    r.TargetEnemyIdx = towerVisualTargetIndex(&t, enemyCount);
    r.Flags = uint8_t((t.UltActive ? towerUltActive : 0) |
                      (t.CorruptionEffect != corruptionEffect::none ? towerCorrupted : 0) |
                      (t.Disabled ? towerDisabled : 0) | (t.Reconfiguring ? towerReconfiguring : 0) |
                      (t.UltReady ? towerUltReady : 0));
    r.CorruptionEffect = wireInt<uint8_t>(int64_t(t.CorruptionEffect));
    // These ranges are the ones applyTowerRecord clamps to again on arrival.
    r.XPLevel = wireInt<uint8_t>(std::clamp<int64_t>(t.XPLevel, 1, 5));
    r.Level = wireInt<uint8_t>(std::clamp<int64_t>(t.Level, 0, 3));
    r.UltChargePct = wireInt<uint8_t>(100 * t.UltCharge);
    r.CorruptionDepth = wireInt<uint8_t>(t.CorruptionDepth);
    r.ActiveModeSlot = modeSlotOf(t, t.ActiveMode);
    // Slot 0 here means nothing by itself; the guest reads it only when the reconfiguring bit is
    // set.
    r.ReconfigureModeSlot = t.Reconfiguring ? modeSlotOf(t, t.ReconfigureToMode) : 0;
    r.ReconfigureRemainingPct = towerReconfigureRemainingPct(&t);
    r.UltDurationDeci = towerUltDurationDeciseconds(&t);
    // The cap of a billion fits in 32 bits, and the lower bound keeps a negative XP from wrapping
    // to a huge number.
    r.XP = uint32_t(std::clamp<int64_t>(t.XP, 0, 1000000000));
    packTowerTransients(s, t, r);
}

// Lays a host record on the guest's tower. An unknown mode slot or a refused versus kit stops it
// early, leaving rotation and target updated but the progression, timers and effects as they were.
// The order of the steps below is part of that behaviour.
void applyTowerRecord(netRoom& s, Tower& t, const mp::TowerVisWire& r, std::span<const mp::TowerVisWire> records) {
    World& w = s.world();
    t.Rotation = std::isfinite(r.Rotation) ? double(r.Rotation) : 0;
    if (t.Kind == towerKind::sentinel) t.SentinelFacing = t.Rotation;
    // The index is looked up in the guest's own enemy list, so the frame's enemies have to be in
    // place before its towers are applied.
    Enemy* target = r.TargetEnemyIdx != 0xFFFF && r.TargetEnemyIdx < w.enemies.size() ? w.enemies[r.TargetEnemyIdx] : nullptr;
    t.Target = target != nullptr ? EnemyRef{target, target->Generation} : EnemyRef{};
    // The pin generation comes from the reference just built, so pin and target always agree for a
    // sentinel.
    if (t.Kind == towerKind::sentinel) t.SentinelPinTarget = target, t.SentinelPinTargetGen = t.Target.Generation;
    const std::optional<TowerMode> mode = modeAtSlot(t, r.ActiveModeSlot);
    if (!mode) return;
    const bool modeChanged = *mode != t.ActiveMode;
    if (modeChanged) {
        // Outside versus the mode is simply set. In versus the mode brings a whole kit with it,
        // and the record is abandoned if that kit cannot be applied.
        if (w.gameMode != ModeVersus) t.ActiveMode = *mode;
        else if (!applyProductionVersusTowerKit(&t, *mode)) return;
    }
    // The old state has to be kept before the flags overwrite it; the recalculation and the flare
    // further down depend on seeing the change.
    const bool ultBefore = t.UltActive;
    t.UltActive = (r.Flags & towerUltActive) != 0;
    t.UltReady = (r.Flags & towerUltReady) != 0;
    t.Disabled = (r.Flags & towerDisabled) != 0;
    t.Reconfiguring = (r.Flags & towerReconfiguring) != 0;
    if (t.Reconfiguring) {
        const std::optional<TowerMode> to = modeAtSlot(t, r.ReconfigureModeSlot);
        // By now the flags and the ultimate's state are already taken over; just the steps after
        // this one are skipped.
        if (!to) return;
        t.ReconfigureToMode = *to;
        // The remaining time is a percentage of a 1.5 second reconfiguration: 40 gives 0.6
        // seconds.
        t.ReconfigureTimer = double(r.ReconfigureRemainingPct) / 100 * 1.5;
    } else {
        t.ReconfigureTimer = 0, t.ReconfigureToMode = 0;
    }
    // Sent in tenths of a second, so 85 means 8.5.
    t.UltDuration = double(r.UltDurationDeci) / 10;
    // Progression comes before the cooldown because it can recalculate the tower's stats, while
    // the cooldown is computed from FireRate.
    applyAuthoritativeTowerProgression(s, &t, std::clamp<int64_t>(r.Level, 0, 3), std::clamp<int64_t>(r.XPLevel, 1, 5),
                                       int64_t(r.XP), true);
    t.UltCharge = double(r.UltChargePct) / 100;
    t.CorruptionEffect = r.CorruptionEffect <= lastCorruptionEffect ? corruptionEffect(r.CorruptionEffect) : corruptionEffect::none;
    t.CorruptionDepth = r.CorruptionDepth;
    if (t.FireRate > 0 && std::isfinite(r.CooldownPct)) t.CoolDown = t.FireRate * double(r.CooldownPct);
    // The progression step recalculates only when progression changed, so a new mode or a switched
    // ultimate needs this call of its own.
    if (modeChanged || ultBefore != t.UltActive) recalculateStats(t, w.worldScale);
    // Frames keep repeating the active bit while the ultimate lasts; the flare is spawned on the
    // change from off to on, not again with each frame.
    if (!ultBefore && t.UltActive) spawnVersusCareerUltimateFlare(w, s.steps().view(), &t);
    applyTowerTransientVisualState(s, t, r, records);
}

// Bits are added to Flags without clearing any, so the header must start from a clean value and
// other pack functions may run before or after this one.
void packCrescendo(netRoom& s, mp::FrameHeader& h) {
    const crescendoState& c = s.modes().crescendo;
    if (s.world().crescendoActive) h.Flags |= mp::FrameFlagCrescendo;
    if (c.choiceUI) h.Flags |= mp::FrameFlagCrescendoChoice;
    if (s.aria().overlayActive) h.Flags |= mp::FrameFlagARIAOverlay;
    // The choice is held to 0 to 2 and the cycle to 0 to 4 before they go out.
    h.CrescendoChoice = wireInt<uint8_t>(std::clamp<int64_t>(c.choice, 0, 2));
    h.CrescendoCycle = wireInt<uint8_t>(std::clamp<int64_t>(c.cycle, 0, 4));
}

// Both flags are assigned, not merely set, so a bit absent from the header switches the guest's
// state off.
void applyCrescendo(netRoom& s, const mp::FrameHeader& h) {
    crescendoState& c = s.modes().crescendo;
    s.world().crescendoActive = (h.Flags & mp::FrameFlagCrescendo) != 0;
    c.choiceUI = (h.Flags & mp::FrameFlagCrescendoChoice) != 0;
    c.choice = h.CrescendoChoice;
    c.cycle = h.CrescendoCycle;
    // The ARIA overlay's bit is the guest's to ignore: its own ARIA shows its own.
}

// Makes a tower's level, XP and derived multipliers equal to the host's. It recomputes the
// multipliers from the level and, for endless towers, from XP, then refreshes the stats only if
// something differs. Nothing happens for a null tower or one without a definition.
void applyAuthoritativeTowerProgression(netRoom& s, Tower* t, int64_t level, int64_t xpLevel, int64_t xp, bool flash) {
    if (t == nullptr || t->Def == nullptr) return;
    // The fields compared before and after. A field that should trigger a recalculation when it
    // changes has to be listed here.
    auto remembered = [](const Tower& x) {
        return std::tuple(x.Level, x.XPLevel, x.XP, x.XPDamageMult, x.XPRangeMult, x.XPFireRateMult,
                          x.XPEndlessBonusMult, x.XPEndlessRangeMult, x.XPPseudoLevel);
    };
    const auto before = remembered(*t);
    const int64_t xpLevelBefore = t->XPLevel;
    t->Level = level, t->XPLevel = xpLevel, t->XP = xp;
    const xpMults m = xpMultsOfLevel(xpLevel);
    t->XPDamageMult = m.dmg, t->XPRangeMult = m.rng, t->XPFireRateMult = m.rate;
    // The endless bonuses are reset first, so a tower that no longer qualifies falls back to plain
    // values.
    t->XPPseudoLevel = 0, t->XPEndlessBonusMult = 1, t->XPEndlessRangeMult = 1;
    if (t->IsEndlessMode && xpLevel >= 5) {
        // Each full 10000 XP beyond 35000 is one pseudo level. With 55000 XP that is 2, ln(3) is
        // about 1.099, and the multipliers come to about 1.66 for damage and 1.16 for range. XP
        // under 35000 gives 0 and leaves both at 1.
        t->XPPseudoLevel = std::max<int64_t>(0, xp - 35000) / 10000;
        const double ln = std::log(double(t->XPPseudoLevel) + 1);
        t->XPEndlessBonusMult = 1 + 0.6 * ln, t->XPEndlessRangeMult = 1 + 0.15 * ln;
    } else {
        t->XPWaveDamageMult = 1;
    }
    // Frames arrive often and mostly repeat the same progression, so the comparison saves
    // recalculating the tower each time.
    if (remembered(*t) != before) recalculateStats(*t, s.world().worldScale);
    // Only a rise in level starts the timer. updateClientVisuals counts it down.
    if (flash && t->XPLevel > xpLevelBefore) t->XPLevelUpTimer = 1;
}

// Packs shots in list order. The guest matches record j with its own projectile j, so this order
// is the only identity a shot has on the wire.
void packReplicaProjectiles(netRoom& s, std::vector<mp::ProjWire>& out) {
    const World& w = s.world();
    const mm::CanonicalFrame f = frameOf(s.modes().mp, s.world());
    const double scale = scaleOf(w);
    const mp::TowerDefTable& defs = session(s).towerDefs;
    out.clear();
    for (const Projectile* p : w.projectiles) {
        // When the frame is full the shots at the end of the list are left out.
        if (out.size() >= mp::MaxFrameProjectiles) break;
        if (p == nullptr) continue;
        mp::ProjWire r;
        wirePoint(f, p->Pos, r.PosX, r.PosY);
        // Velocity is divided by the world scale and not put through the canonical frame; the
        // guest multiplies by its own scale.
        r.VelX = mp::QuantizeVel(p->Vel.X / scale);
        r.VelY = mp::QuantizeVel(p->Vel.Y / scale);
        r.DefIndex = mp::IndexOf(defs, p->TowerDef).value_or(0);
        // The heavy gravity bit says no more than that a singularity's scale is above 1. The guest
        // shows it as 2, and everything else as 1.
        r.Flags = uint8_t((p->IsMissile ? projMissile : 0) | (p->Homing ? projHoming : 0) |
                          (p->IsSpray ? projSpray : 0) | (p->IsGravitySingularity ? projSingularity : 0) |
                          (p->IsClusterMini ? projClusterMini : 0) | (p->PrismModified ? projPrism : 0) |
                          (p->IsGravitySingularity && p->GravityScale > 1 ? projHeavyGravity : 0));
        r.PrismR = p->PrismColor.R, r.PrismG = p->PrismColor.G, r.PrismB = p->PrismColor.B, r.PrismA = p->PrismColor.A;
        out.push_back(r);
    }
}

// Clouds go as floats, unlike shots. A radius of 60 at a world scale of 1.5 is sent as 40, and a
// guest with scale 2 draws it at 80.
void packReplicaClouds(netRoom& s, std::vector<mp::CloudWire>& out) {
    const World& w = s.world();
    const mm::CanonicalFrame f = frameOf(s.modes().mp, s.world());
    out.clear();
    for (const PoisonCloud* c : w.poisonClouds) {
        if (out.size() >= mp::MaxFrameClouds) break;
        if (c == nullptr) continue;
        const mm::Point p = f.ToCanonical({c->Pos.X, c->Pos.Y});
        out.push_back({wireFloat(p.x), wireFloat(p.y), wireFloat(c->Radius / scaleOf(w)), wireFloat(c->Duration)});
    }
}

void packBossEntrance(netRoom& s, mp::FrameHeader& h) {
    // Set before the early return, so a header without an entrance, or with a boss that cannot be
    // named, carries 0xFFFF.
    h.BossEntranceDefIndex = 0xFFFF;
    const sceneWaveDirector& d = s.waves();
    if (!d.bossEntrance) return;
    h.Flags |= mp::FrameFlagBossEntrance;
    h.BossEntranceTimer = wireBounded(d.bossEntranceTimer, 3600);
    h.BossEntranceFlashTimer = wireBounded(s.presentation().bossEntranceFlashTimer, 3600);
    const World& w = s.world();
    // A boss still waiting to enter takes precedence over one already on the field.
    const Enemy* boss = w.bossPendingEnemy != nullptr ? w.bossPendingEnemy : w.bossActive;
    if (boss != nullptr && boss->Def != nullptr)
        if (auto i = mp::IndexOf(session(s).enemyDefs, boss->Def)) h.BossEntranceDefIndex = *i;
}

// Adds the short-lived visuals of five kinds of tower. The record must arrive freshly initialised,
// because the tempo masks are built with OR and the beam count by incrementing. The full lengths
// used here are repeated in applyTowerTransientVisualState and must match.
void packTowerTransients(netRoom& s, const Tower& t, mp::TowerVisWire& r) {
    if (t.Def == nullptr) return;
    const World& w = s.world();
    const mm::CanonicalFrame f = frameOf(s.modes().mp, s.world());
    const std::string_view id = t.Def->ID;
    if (id == "pulse") {
        r.PulseChargePct = visualFraction(t.ChargeProgress, 1);
    } else if (id == "tempo") {
        r.TempoBeatPct = visualFraction(t.BeatPulse, 1);
        if (t.PulseVisualTimer > 0) {
            r.TempoPulsePct = visualFraction(t.PulseVisualTimer, 0.3);
            // Towers past the frame's limit have no record, so they get no bit.
            const size_t framed = std::min(w.towers.size(), mp::MaxFrameTowers);
            for (int k = 0; k < t.PulsedTowers.size(); ++k)
                for (size_t p = 0; p < framed; ++p)
                    if (w.towers[p] == t.PulsedTowers[k]) r.TempoTargetMasks[p / 32] |= 1u << (p % 32);
        }
    } else if (id == "tesla") {
        // The chain is sent only while it is visible, with at most 8 points.
        if (t.TeslaChainCount >= 1 && t.TeslaChainTimer > 0) {
            const size_t n = size_t(std::min<int64_t>(t.TeslaChainCount, 8));
            r.TeslaChainCount = uint8_t(n);
            r.TeslaTimerPct = visualFraction(t.TeslaChainTimer, 0.15);
            for (size_t i = 0; i < n; ++i) wirePoint(f, t.TeslaChainPositions[i], r.TeslaPosX[i], r.TeslaPosY[i]);
        }
    } else if (id == "disruptor") {
        if (t.DisruptChainVizTimer > 0) {
            r.DisruptChainTimerPct = visualFraction(t.DisruptChainVizTimer, 0.35);
            wirePoint(f, t.DisruptChainFrom, r.DisruptChainFromX, r.DisruptChainFromY);
            wirePoint(f, t.DisruptChainTo, r.DisruptChainToX, r.DisruptChainToY);
        }
    } else if (id == "beam") {
        r.BeamRampPct = visualFraction(t.BeamRampTime, 3);
        const size_t n = size_t(std::clamp<int64_t>(t.ChainTargetCount, 0, 5));
        for (size_t i = 0; i < n; ++i) {
            const Enemy* e = t.ChainTargets[i].E;
            // The chain ends at the first target that is gone or not framed. Skipping it instead
            // would join two enemies that are not neighbours in the chain.
            if (e == nullptr || e->Dead || e->MPWireIndex >= mp::MaxFrameEnemies) break;
            r.BeamChainTargets[r.BeamChainCount++] = e->MPWireIndex;
        }
    }
}

// Turns this tick's events into wire records. The order doubles as a priority: once the frame's
// limit is reached the rest is dropped, so effects give way first and sounds last.
void packVisualEvents(netRoom& s, std::vector<mp::EventWire>& out) {
    const mm::CanonicalFrame f = frameOf(s.modes().mp, s.world());
    out.clear();
    // Sounds first, then damage numbers (their amount stays on the host), then effects.
    const netSession& ns = session(s);
    for (const uint8_t sound : ns.soundEvents) {
        if (out.size() >= mp::MaxFrameEvents) return;
        // Event type 1 is a sound and has no place on the field; the sound number sits in the data
        // byte.
        out.push_back({1, sound, 0, 0, 0, 0, 0, 0, 0});
    }
    for (const mp::DamageEvent& d : ns.damageEvents) {
        if (out.size() >= mp::MaxFrameEvents) return;
        const mm::Point p = f.ToCanonical({d.X, d.Y});
        out.push_back({2, d.Flags, 0, wireFloat(p.x), wireFloat(p.y), 0, 0, 0, 0});
    }
    // Mirrored tower events already carry their own type number, which playVisualEvents switches
    // on.
    for (const towerVisualEvent& ev : s.world().towerSide.mirrored) {
        if (out.size() >= mp::MaxFrameEvents) break;
        const mm::Point p = f.ToCanonical({ev.X, ev.Y});
        out.push_back({ev.Type, ev.Data, ev.Extra, wireFloat(p.x), wireFloat(p.y), ev.R, ev.G, ev.B, 0});
    }
}

// Replays a frame's events on the guest. The effect sink, the audio and the rail callbacks may
// each be absent, so every use is guarded on its own.
void playVisualEvents(netRoom& s, std::span<const mp::EventWire> events) {
    World& w = s.world();
    towerEffectSink* fx = s.presentation().effects.towers;
    const mm::CanonicalFrame f = frameOf(s.modes().mp, s.world());
    const bool reduced = w.perf.qualityLevel >= 1;
    const remoteRailVisuals& rail = s.host().railVisuals;
    const data::TowerDef* sniper = data::GetTower("sniper");
    for (const mp::EventWire& ev : events) {
        const mm::Point p = f.FromCanonical({ev.X, ev.Y});
        const data::Color c{ev.R, ev.G, ev.B, 255};
        // A rail cannon's shot is told by the sniper's colour.
        const bool railColour =
            sniper != nullptr && sniper->Color.R == ev.R && sniper->Color.G == ev.G && sniper->Color.B == ev.B;
        switch (ev.Type) {
            case 1:
                if (s.host().audio != nullptr) s.host().audio->PlaySound(ev.Data);
                break;
            case 2:  // the host sends no amount; the number marks where a hit landed
                SpawnDamageNumber(w, (ev.Data & 1) != 0, false, {0, 255, 255, 255}, p.x, p.y, 0);
                break;
            case 3:
                if (fx == nullptr) break;
                fx->SpawnExplosion(p.x, p.y, ev.Data, c);
                // Extra holds two values: the high byte is the strength in tens, the low byte the
                // last argument of the impulse. 0x0550 gives 50 and 80. A high byte of 0 means an
                // explosion without an impulse.
                if (const double strength = double(ev.Extra >> 8) * 10; strength > 0)
                    fx->ApplyImpulse(p.x, p.y, strength, double(ev.Extra & 0xFF));
                break;
            case 4:
                // The rail callback comes before the quality check, so a rail impact still shows
                // when ordinary impacts are left out.
                if (railColour && rail.impact != nullptr) rail.impact(w, p.x, p.y);
                if (fx != nullptr && !reduced) {
                    fx->SpawnImpact(p.x, p.y, c);
                    fx->ApplyImpulse(p.x, p.y, 30, 60);
                }
                break;
            case 5:
                if (fx != nullptr) fx->SpawnExplosion(p.x, p.y, ev.Data, c);
                break;
            case 6: {
                // The angle travels as signed degrees in 16 bits, so the cast has to come first:
                // 0xFFA6 is -90 and not 65446.
                const double angle = double(int16_t(ev.Extra)) * 3.14159265358979323846 / 180;
                // Placed ahead of the null check on the effect sink, because the rail shot does
                // not depend on it.
                if (ev.Data == 1 && railColour && rail.fire != nullptr) rail.fire(w, p.x, p.y, angle);
                if (fx == nullptr) break;
                // A data byte outside 1 to 5 is shown as an ordinary flash instead of being cast
                // to an unknown kind.
                const muzzleFlash kind = ev.Data >= 1 && ev.Data <= 5 ? muzzleFlash(ev.Data) : muzzleFlash::ordinary;
                fx->SpawnMuzzleFlash(kind, p.x, p.y, kind == muzzleFlash::missileLaunch ? 0 : angle, c);
                break;
            }
            case 7:
                if (!reduced) spawnImpactEffect(w, c, ev.Data, p.x, p.y, ev.Extra, 0.4);
                break;
            default: break;
        }
    }
}

// Records which tower pins an enemy and for how long. On any early return the record's pin fields
// are left untouched, so they must start out as zero to mean no pin.
void packSentinelPin(netRoom& s, const Enemy& e, mp::EnemyWire& r) {
    if (!e.SentinelPinned || e.SentinelPinnedBy == nullptr) return;
    const World& w = s.world();
    // Counts non-null towers only, so that it follows the position of the tower's record and not
    // its index in the list.
    size_t p = 0;
    for (const Tower* t : w.towers) {
        if (t == nullptr) continue;
        if (p >= mp::MaxFrameTowers) return;
        if (t == e.SentinelPinnedBy) {
            if (t->Def == nullptr || t->Kind != towerKind::sentinel) return;
            // An active ultimate without a pin target holds its enemies for the rest of the ultimate.
            const double left = t->UltActive && t->SentinelPinTarget == nullptr ? t->UltDuration : t->SentinelPinTimer;
            const float pin = wireBounded(left, 3600);
            if (!(pin > 0)) return;
            // The reference is one higher than the position, leaving 0 free to mean no pin: the
            // first tower is sent as 1.
            r.SentinelPinnedByTowerRef = uint16_t(p + 1);
            r.SentinelPinTimer = pin;
            return;
        }
        ++p;
    }
}

// Rebuilds all pins from the frame. Everything is cleared first, so a pin the host no longer
// reports disappears, and the longest-timer step at the end starts from zero.
void applyEnemySentinelPinVisualState(netRoom& s, std::span<const mp::EnemyWire> enemies,
                                      std::span<const mp::TowerVisWire> towers) {
    World& w = s.world();
    for (Tower* t : w.towers)
        if (t != nullptr && t->Kind == towerKind::sentinel) t->SentinelPinTimer = 0;
    for (Enemy* e : w.enemies) {
        if (e == nullptr) continue;
        e->SentinelPinned = false, e->SentinelPinnedBy = nullptr, e->MPSentinelPinTimer = 0;
    }
    for (size_t i = 0; i < w.enemies.size() && i < enemies.size(); ++i) {
        const mp::EnemyWire& r = enemies[i];
        const size_t ref = r.SentinelPinnedByTowerRef;
        // A reference past the records received is ignored; the subtraction is sound because 0 has
        // already been ruled out.
        if (ref == 0 || !(r.SentinelPinTimer > 0) || ref - 1 >= towers.size()) continue;
        // The reference leads to a record, and the record's ID to the tower, so the guest's tower
        // list need not be in the host's order.
        Tower* t = towerNumbered(w, towers[ref - 1].TowerID);
        if (t == nullptr || t->Kind != towerKind::sentinel || w.enemies[i] == nullptr) continue;
        Enemy* e = w.enemies[i];
        e->SentinelPinned = true, e->SentinelPinnedBy = t, e->MPSentinelPinTimer = r.SentinelPinTimer;
        // A sentinel may hold several enemies; its own timer follows the one held longest.
        t->SentinelPinTimer = std::max(t->SentinelPinTimer, double(r.SentinelPinTimer));
    }
}

void packRepriseVisualState(netRoom& s, mp::FrameHeader& h) {
    const RepriseState* st = s.reprise().repriseState;
    // A host without rewind state sends neither the flag nor a count.
    if (st == nullptr) return;
    if (st->RewindActive) h.Flags |= mp::FrameFlagRewind;
    h.RepriseSnapCount = wireInt<uint8_t>(st->Count);
}

void applyRepriseVisualState(netRoom& s, const mp::FrameHeader& h) {
    repriseRoom r = s.rewinds();
    sceneRepriseState& run = r.run();
    const bool running = (h.Flags & mp::FrameFlagRewind) != 0;
    const multiplayerState& m = s.modes().mp;
    // A guest may have no rewind state of its own. One is created when the host's rewind first
    // shows up, so there is something to animate.
    if (run.repriseState == nullptr && m.conn != nullptr && !m.isHost && running) {
        run.own = NewRepriseState(1);
        run.repriseState = run.own.get();
    }
    RepriseState* st = run.repriseState;
    if (st == nullptr) return;
    const bool was = st->RewindActive;
    st->RewindActive = running;
    rewindAudio* music = dynamic_cast<rewindAudio*>(s.host().audio);
    // Acts on the change only. Doing this on each frame would put RewindTimer back to zero and
    // restart the audio throughout the rewind.
    if (running && !was) {
        const double duration = s.world().bossActive != nullptr ? st->BossRewindDuration : st->RewindDuration;
        st->RewindAnimDur = 2.5;
        st->RewindGameDur = duration;
        st->RewindTimer = 0;
        if (music != nullptr) music->StartRewindAudio(duration);
    } else if (!running && was && music != nullptr) {
        music->StopRewindAudio();
    }
}

// Matches the guest's projectile list to the records: adjusts its length, then overwrites each
// entry. projectileSync keeps the positions received, from which updateClientVisuals extrapolates
// until the next frame.
void applyReplicaProjectiles(netRoom& s, std::span<const mp::ProjWire> records) {
    World& w = s.world();
    netSession& ns = session(s);
    const mm::CanonicalFrame f = frameOf(s.modes().mp, s.world());
    const double scale = scaleOf(w);
    size_t n = records.size();
    // Growth has to be admitted as a group. If it is refused, the guest keeps the number of shots
    // it has and ignores the records beyond that.
    if (n > w.projectiles.size() && !admitProjectileGroup(w, int64_t(n - w.projectiles.size()), 0))
        n = w.projectiles.size();
    while (w.projectiles.size() < n) {
        Projectile* p = getProjectile(w);
        if (p == nullptr) break;
        p->Active = true;
        w.projectiles.push_back(p);
    }
    // The loop above may have stopped short, so the count is lowered to what really exists before
    // it indexes both lists.
    n = std::min(n, w.projectiles.size());
    // Surplus shots are taken off the end, which leaves the index of the remaining ones unchanged.
    while (w.projectiles.size() > n) {
        Projectile* p = w.projectiles.back();
        w.projectiles.pop_back();
        recycleActiveProjectile(w, p);
    }
    ns.projectileSync.resize(n);
    for (size_t j = 0; j < n; ++j) {
        Projectile* p = w.projectiles[j];
        const mp::ProjWire& r = records[j];
        const mm::Point at = tenthsToWorld(f, r.PosX, r.PosY);
        const geom::Vec2 before = ns.projectileSync[j];
        const data::TowerDef* def = mp::DefAt(ns.towerDefs, r.DefIndex);
        const bool missile = (r.Flags & projMissile) != 0, prism = (r.Flags & projPrism) != 0;
        const double dx = at.x - before.X, dy = at.y - before.Y;
        // Position in the list is all that ties a shot to its past, so this guesses whether the
        // entry now holds a different one. A jump of more than 80 units counts as different: 60 by
        // 60 gives 7200 and does, 50 by 50 gives 5000 and does not. It must be worked out before
        // the fields are overwritten.
        const bool changed = def != p->TowerDef || missile != p->IsMissile || prism != p->PrismModified ||
                             dx * dx + dy * dy > 6400;
        p->Pos = {at.x, at.y};
        ns.projectileSync[j] = p->Pos;
        // Velocities are tenths too: 125 at a world scale of 2 becomes 25.
        p->Vel = {double(r.VelX) / 10 * scale, double(r.VelY) / 10 * scale};
        p->IsMissile = missile, p->Homing = (r.Flags & projHoming) != 0, p->IsSpray = (r.Flags & projSpray) != 0;
        p->IsGravitySingularity = (r.Flags & projSingularity) != 0;
        p->IsClusterMini = (r.Flags & projClusterMini) != 0, p->PrismModified = prism;
        p->GravityScale = (r.Flags & projHeavyGravity) != 0 ? 2 : 1;
        p->PrismColor = {r.PrismR, r.PrismG, r.PrismB, r.PrismA};
        // A shot standing still keeps its last angle, as a zero velocity has no direction.
        if (p->Vel.X != 0 || p->Vel.Y != 0) p->Angle = std::atan2(p->Vel.Y, p->Vel.X);
        p->TowerDef = def;
        p->TowerKind = def != nullptr ? towerKindOf(def->ID) : towerKind::none;
        if (missile && changed) {
            // A different missile in this entry starts a new trail at its own position; otherwise
            // a line would be drawn from where the previous one was. An unchanged missile keeps
            // its trail.
            p->FlightTime = 0, p->TrailIndex = 1, p->TrailTimer = 0;
            p->Trail = {};
            p->Trail[0] = p->Pos;
        } else if (!missile) {
            p->FlightTime = 0, p->TrailIndex = 0, p->TrailTimer = 0;
        }
    }
    // The stored positions are current as of now, so extrapolation starts again from zero.
    ns.syncAge = 0;
}

// Clouds are matched by position in the list, like shots, but every field is replaced, so no check
// for a changed identity is needed.
void applyReplicaClouds(netRoom& s, std::span<const mp::CloudWire> records) {
    World& w = s.world();
    const mm::CanonicalFrame f = frameOf(s.modes().mp, s.world());
    size_t n = records.size();
    // A frozen field holds no more clouds than its plan made room for.
    if (w.capacityFrozen) n = std::min(n, size_t(std::max<int64_t>(0, w.capacityPlan.PoisonClouds)));
    while (w.poisonClouds.size() > n) {
        PoisonCloud* c = w.poisonClouds.back();
        w.poisonClouds.pop_back();
        w.pools.returnPoisonCloud(c);
    }
    while (w.poisonClouds.size() < n) {
        PoisonCloud* c = w.acquirePoisonCloud();
        if (c == nullptr) break;
        w.poisonClouds.push_back(c);
    }
    // The list was trimmed to at most the number of records, so the index is valid in both even
    // when acquiring a cloud failed.
    for (size_t i = 0; i < w.poisonClouds.size(); ++i) {
        PoisonCloud* c = w.poisonClouds[i];
        const mp::CloudWire& r = records[i];
        const mm::Point p = f.FromCanonical({r.PosX, r.PosY});
        c->Pos = {p.x, p.y};
        c->Radius = double(r.Radius) * scaleOf(w);
        c->Duration = r.Duration;
    }
}

// Shows or ends the boss entrance as the header says. The guest needs just the name, so the
// pending enemy pointer is cleared and the definition index is used instead.
void applyBossEntranceVisualState(netRoom& s, const mp::FrameHeader& h) {
    sceneWaveDirector& d = s.waves();
    scenePresentation& pr = s.presentation();
    d.bossEntrance = (h.Flags & mp::FrameFlagBossEntrance) != 0;
    d.bossEntranceTimer = h.BossEntranceTimer;
    s.world().bossPendingEnemy = nullptr;
    if (d.bossEntrance) {
        pr.bossEntranceFlashTimer = h.BossEntranceFlashTimer;
        if (const data::EnemyDef* def = mp::DefAt(session(s).enemyDefs, h.BossEntranceDefIndex)) {
            d.bossEntranceName = def->BossName.empty() ? std::string_view(def->Name) : std::string_view(def->BossName);
            return;
        }
        // A definition that cannot be found leaves no name to show, so the entrance is dropped and
        // falls through to the same clean-up as when none is running.
        d.bossEntrance = false;
    }
    d.bossEntranceName = {};
    pr.bossEntranceFlashTimer = 0;
}

// Reads back what packTowerTransients wrote. Lists and chains are emptied before being filled, so
// targets of an earlier frame do not linger.
void applyTowerTransientVisualState(netRoom& s, Tower& t, const mp::TowerVisWire& r,
                                    std::span<const mp::TowerVisWire> records) {
    if (t.Def == nullptr) return;
    World& w = s.world();
    const mm::CanonicalFrame f = frameOf(s.modes().mp, s.world());
    const std::string_view id = t.Def->ID;
    if (id == "pulse") {
        t.ChargeProgress = double(r.PulseChargePct) / 255;
    } else if (id == "tempo") {
        t.PulseVisualTimer = double(r.TempoPulsePct) / 255 * 0.3;
        t.BeatPulse = double(r.TempoBeatPct) / 255;
        t.PulsedTowers.clear();
        if (t.PulseVisualTimer > 0) {
            // The masks are read 32 records to a word: record 37 is bit 5 of word 1. The limit of
            // 128 keeps the word index at 3 or below.
            for (size_t p = 0; p < records.size() && p < 128; ++p) {
                if ((r.TempoTargetMasks[p / 32] & (1u << (p % 32))) == 0) continue;
                Tower* other = towerNumbered(w, records[p].TowerID);
                // A tower is never listed among the towers it pulses itself.
                if (other != nullptr && other != &t) (void)t.PulsedTowers.push(other);
            }
        }
    } else if (id == "tesla") {
        t.TeslaChainTargets = {};
        t.TeslaChainPositions = {};
        t.TeslaChainTimer = double(r.TeslaTimerPct) / 255 * 0.15;
        // Capped at 8 again on arrival, because the count comes from the peer and indexes the
        // position arrays.
        t.TeslaChainCount = t.TeslaChainTimer > 0 ? std::min<int64_t>(r.TeslaChainCount, 8) : 0;
        for (int64_t i = 0; i < t.TeslaChainCount; ++i) {
            const mm::Point p = tenthsToWorld(f, r.TeslaPosX[size_t(i)], r.TeslaPosY[size_t(i)]);
            t.TeslaChainPositions[size_t(i)] = {p.x, p.y};
        }
    } else if (id == "disruptor") {
        t.DisruptChainVizTimer = double(r.DisruptChainTimerPct) / 255 * 0.35;
        if (t.DisruptChainVizTimer > 0) {
            t.SynergyDisruptChain = true;
            const mm::Point a = tenthsToWorld(f, r.DisruptChainFromX, r.DisruptChainFromY);
            const mm::Point b = tenthsToWorld(f, r.DisruptChainToX, r.DisruptChainToY);
            t.DisruptChainFrom = {a.x, a.y}, t.DisruptChainTo = {b.x, b.y};
        }
    } else if (id == "beam") {
        t.BeamRampTime = double(r.BeamRampPct) / 255 * 3;
        t.ChainTargets = {};
        t.ChainTargetCount = 0;
        const size_t n = std::min<size_t>(r.BeamChainCount, 5);
        for (size_t i = 0; i < n; ++i) {
            const uint16_t at = r.BeamChainTargets[i];
            // As on the host, the first target that cannot be found ends the chain, and the count
            // covers only the entries filled.
            if (at >= w.enemies.size() || w.enemies[at] == nullptr) break;
            t.ChainTargets[i] = EnemyRef{w.enemies[at], w.enemies[at]->Generation};
            ++t.ChainTargetCount;
        }
    }
}

}  // namespace netdetail

// Animates the replica between frames: enemies are interpolated towards the last position
// received, shots extrapolated from it, and timers run down. The next frame corrects any drift.
void updateClientVisuals(netRoom s, double dt) {
    World& w = s.world();
    netSession& ns = session(s);
    updateClientARIAVisuals(s, dt);
    // The replica's enemies reach the frame's positions in 1/20 s, the frames' interval.
    for (Enemy* e : w.enemies) {
        if (e == nullptr || e->Dead) continue;
        // At 60 updates a second each adds a third, so an enemy arrives after three. The cap at 1
        // makes it wait at the target when a frame is late instead of running past it.
        e->MPLerpT = std::min(1.0, e->MPLerpT + 20 * dt);
        e->Pos = {e->MPPrevX + (e->MPTargetX - e->MPPrevX) * e->MPLerpT,
                  e->MPPrevY + (e->MPTargetY - e->MPPrevY) * e->MPLerpT};
        w.advanceGroundEnemyFacing(e, dt);
        updateClientEnemyStatusVisuals(*e, dt);
    }
    // Time since the shots' positions were received; it must be advanced before they are placed
    // below.
    ns.syncAge += dt;
    for (size_t j = 0; j < w.projectiles.size() && j < ns.projectileSync.size(); ++j) {
        Projectile* p = w.projectiles[j];
        if (p == nullptr) continue;
        // Computed afresh from the received position and the total age, so rounding does not build
        // up over many small steps.
        p->Pos = {ns.projectileSync[j].X + p->Vel.X * ns.syncAge, ns.projectileSync[j].Y + p->Vel.Y * ns.syncAge};
        if (!p->IsMissile || !(dt > 0)) continue;
        p->FlightTime += dt;
        if (p->Vel.X != 0 || p->Vel.Y != 0) p->Angle = std::atan2(p->Vel.Y, p->Vel.X);
        p->TrailTimer += dt;
        // At most one trail point is added per update, however long the step was.
        if (p->TrailTimer >= 0.015) {
            p->TrailTimer = 0;
            // The trail is a ring: after the last slot the index wraps to 0 and the oldest point
            // is overwritten.
            p->Trail[size_t(p->TrailIndex) % p->Trail.size()] = p->Pos;
            p->TrailIndex = (p->TrailIndex + 1) % int64_t(p->Trail.size());
        }
    }
    if (const remoteRailVisuals& rail = s.host().railVisuals; rail.advance != nullptr) rail.advance(w, dt);
    // The per-tower countdowns do nothing without time passing; the visual
    // systems below run on every update, so what a frame queued shows at once.
    auto down = [&](double& v) {
        // Stops at zero, and leaves alone a timer that is not running.
        if (v > 0) v = std::max(0.0, v - dt);
    };
    for (Tower* t : w.towers) {
        if (t == nullptr) continue;
        updateClientTowerDroneVisuals(w, t, dt);
        if (t->Def == nullptr || !(dt > 0)) continue;
        down(t->XPLevelUpTimer);
        down(t->UpgradeScaleTimer);
        // These two run only while their state is active, and the host's next record replaces them
        // anyway.
        if (t->Reconfiguring) down(t->ReconfigureTimer);
        if (t->UltActive) down(t->UltDuration);
        const std::string_view id = t->Def->ID;
        if (id == "tempo") {
            down(t->PulseVisualTimer);
            // The beat fades at 5 per second, so a full one is gone in 0.2 seconds.
            if (t->BeatPulse > 0) t->BeatPulse = std::max(0.0, t->BeatPulse - 5 * dt);
        } else if (id == "tesla") {
            if (t->TeslaChainTimer > 0) {
                t->TeslaChainTimer -= dt;
                // The count is cleared along with the timer, so an expired chain leaves no points
                // to draw.
                if (t->TeslaChainTimer <= 0) t->TeslaChainCount = 0, t->TeslaChainTimer = 0;
            }
        } else if (id == "disruptor") {
            down(t->DisruptChainVizTimer);
        }
    }
    if (RepriseState* st = s.reprise().repriseState; st != nullptr && st->RewindActive) st->RewindTimer += dt;
    // The purely visual systems the host's tick runs.
    if (particleLayer* p = s.presentation().particles; p != nullptr) {
        p->AdvanceParticles(dt);
        // The warp grid is left out at reduced quality and from 300 enemies up, while particles
        // keep moving.
        if (!w.perf.reducedQuality && w.enemies.size() < 300) p->AdvanceWarpGrid(dt);
    }
    scenePresentation& look = s.presentation();
    // New effects are handed over before the lists are advanced, and damage numbers are collected
    // before they are updated, so those queued by a frame appear in this same update.
    showCombatVisuals(w, look.effects, look.explosions, look.marks);
    updateDamageAccumulators(w, dt);
    takeDamageNumbers(w, look.marks);
    updateDamageNumbers(look.marks, dt);
    updateImpactEffects(look.marks, w.time);
    tickEnemyAlerts(s.waves().alerts, dt);
    // On top of the frame update's own step: the guest's grid runs at twice the host's rate.
    look.gridOffset += 20 * dt;
    if (s.host().ariaOverlay != nullptr) s.host().ariaOverlay->Update(dt);
}

}  // namespace hw::gameplay
