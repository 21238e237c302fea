#pragma once

// Two of an enemy's marks kept by the World rather than run down on each
// record. Most enemies under fire carry the splash mark, and most hit
// enemies the tick's damage; the marks' sweep counting the one down and
// clearing the other wrote the hitters' line of nearly every enemy each
// tick, a line the hits write from every core. Each mark left between two
// sweeps starts at the same value and falls by the same steps as any other
// left then, so a record holds only which sweep's mark it carries, and the
// clock runs the marks down once per sweep.

#include <array>
#include <atomic>
#include <cstdint>

namespace hw::gameplay {

struct enemyMarkClocks {
    // The splash mark's start and the room for the marks still running:
    // at sixty sweeps a second a mark runs thirty, so this is exceeded only
    // at a step far below a hundredth of a second, where the records take
    // their times back and run them down themselves.
    static constexpr double splashStart = 0.5;
    static constexpr uint32_t splashRing = 1024;

    // The mark a splash hit leaves now; 0 is no mark.
    uint32_t splashNow = 1;
    // Marks before this one have run out.
    uint32_t splashOldest = 1;
    // Per running mark, the time it has left.
    std::array<double, splashRing> splashLeft{};
    // Some live record may hold a time of its own (SplashHitTimer) that the
    // sweep must run down: one returned from the pool, a revived one, or all
    // of them after an overflow or a step back.
    mutable std::atomic<bool> splashOwnTimes{false};

    // The sweep the records' tick damage counts for: a record's damage is
    // its own only while it carries this sweep (DamageSweep).
    uint32_t damageSweep = 1;

    // Some listed enemy may carry one of the other synergy marks or a
    // refraction: the sweep runs those down only then. Set by whatever
    // leaves one, the workers' movement among them.
    mutable std::atomic<bool> otherMarks{true};

    // What the open sweep runs down besides: set by the game thread before
    // it opens the sweep, read by the workers in it.
    bool sweepOther = false, sweepOwnTimes = false;

    enemyMarkClocks() { splashLeft[splashNow % splashRing] = splashStart; }
    enemyMarkClocks(const enemyMarkClocks&) = delete;
    enemyMarkClocks& operator=(const enemyMarkClocks&) = delete;

    double splashLeftOf(uint32_t mark) const {
        return mark != 0 && mark >= splashOldest && mark <= splashNow ? splashLeft[mark % splashRing] : 0;
    }
    // Raised from any thread; one store, so the flag's line stays put.
    static void raise(std::atomic<bool>& flag) {
        if (!flag.load(std::memory_order_relaxed)) flag.store(true, std::memory_order_relaxed);
    }
    void noteOtherMarks() const { raise(otherMarks); }
    void noteSplashOwnTimes() const { raise(splashOwnTimes); }
};

}  // namespace hw::gameplay
