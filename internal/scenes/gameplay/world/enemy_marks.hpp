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

// A record taken from the pool as it was, without a set-up, keeps what its
// last occupant left: its own splash time runs down again and its tick
// damage counts until the next sweep.
void keepRecordMarks(World& s, Enemy& e);
// A dead enemy brought back in place: a splash time it took back while dead
// runs down again.
void reviveRecordMarks(World& s, Enemy& e);

}  // namespace hw::gameplay
