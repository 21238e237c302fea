#pragma once

// The splash mark and the tick's damage as a record's readers and writers
// see them, through the World's mark clocks (mark_clocks.hpp). A record
// without a World keeps both on itself.

#include <bit>
#include <cstdint>

#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

// What a splash hit leaves on the enemy.
inline void leaveSplashMark(Enemy& e) {
    if (const World* w = e.home) {
        e.SplashHitMark = w->enemySide.marks.splashNow;
    } else {
        e.SplashHitTimer = enemyMarkClocks::splashStart;
    }
}

// The time the enemy's splash mark has left; +0 for none.
inline double splashMarkLeft(const Enemy& e) {
    if (e.SplashHitMark != 0 && e.home != nullptr) return e.home->enemySide.marks.splashLeftOf(e.SplashHitMark);
    return e.SplashHitTimer;
}

// The splash mark's time back on the record, as the record's own.
inline void takeSplashTimeBack(Enemy& e) {
    if (e.SplashHitMark == 0) return;
    e.SplashHitTimer = splashMarkLeft(e);
    e.SplashHitMark = 0;
}

// Damage the enemy took since the last sweep of the marks.
inline void noteTickDamage(Enemy& e, double d) {
    if (const World* w = e.home) {
        const uint32_t now = w->enemySide.marks.damageSweep;
        if (e.DamageSweep != now) e.DamageSweep = now, e.DamageTakenThisFrame = 0;
    }
    e.DamageTakenThisFrame += d;
}

inline double tickDamageOf(const Enemy& e) {
    if (const World* w = e.home; w != nullptr && e.DamageSweep != w->enemySide.marks.damageSweep) return 0;
    return e.DamageTakenThisFrame;
}

// The in-order sweep's clear of one record's tick damage.
inline void clearTickDamageOf(Enemy& e) {
    if (const World* w = e.home) e.DamageSweep = w->enemySide.marks.damageSweep;
    if (std::bit_cast<uint64_t>(e.DamageTakenThisFrame) != 0) e.DamageTakenThisFrame = 0;
}

// No synergy mark is set and every mark timer but the splash mark's is +0.
// A splash hit leaves that one on every enemy in reach, so most enemies
// under fire carry it alone.
inline bool otherSynergyMarksClear(const Enemy* e) {
    auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    const uint64_t timers = bits(e->PulsePaintTimer) | bits(e->DestabilizedTimer) | bits(e->GravityRootTimer) |
                            bits(e->ShieldRegenBlockTimer) | bits(e->ShatteredVulnTimer) | bits(e->OverwatchVulnTimer) |
                            bits(e->PerfectHarmonyTimer) | bits(e->SuppressionRapidTimer) |
                            bits(e->SentinelFreezeCDTimer) | bits(e->ChaosEffectTimer) | bits(e->OverwatchVuln);
    return timers == 0 && !e->PulsePainted && !e->Destabilized && !e->PerfectHarmonyMark &&
           e->SuppressionRapidStacks == 0;
}

// What the sweep runs down only while the clocks' otherMarks says so.
inline bool carriesOtherMarks(const Enemy* e) { return !otherSynergyMarksClear(e) || e->FrozenPrismRefracted; }

// A record taken from the pool as it was, without a set-up, keeps what its
// last occupant left: its own splash time runs down again and its tick
// damage counts until the next sweep.
inline void keepRecordMarks(World& s, Enemy& e) {
    enemyMarkClocks& c = s.enemySide.marks;
    if (e.SplashHitMark == 0 && std::bit_cast<uint64_t>(e.SplashHitTimer) != 0) c.noteSplashOwnTimes();
    if (std::bit_cast<uint64_t>(e.DamageTakenThisFrame) != 0) e.DamageSweep = c.damageSweep;
    if (carriesOtherMarks(&e)) c.noteOtherMarks();
}

// A dead enemy brought back in place: a splash time it took back while dead
// runs down again.
inline void reviveRecordMarks(World& s, Enemy& e) {
    if (e.SplashHitMark == 0 && std::bit_cast<uint64_t>(e.SplashHitTimer) != 0) s.enemySide.marks.noteSplashOwnTimes();
}

}  // namespace hw::gameplay
