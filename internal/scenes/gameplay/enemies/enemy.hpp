#pragma once

// Setting an enemy up from its definition, and the figures the damage
// pipeline reads from outside the record.

#include <cstdint>

#include "internal/scenes/gameplay/world/content.hpp"
#include "internal/scenes/gameplay/world/entities.hpp"
#include "internal/scenes/gameplay/world/enemy_side.hpp"

namespace hw::gameplay {

// Sets a record just taken from the pool up for play. prepared: the encounter's
// capacity is frozen, so drones come only from prepared storage.
Enemy* initializeEnemyWithModsMode(Enemy* e, const data::EnemyDef* def, int64_t pathID, double x, double y,
                                   double waveMult, const Modifier& mods, bool prepared);

// The tower's stats source, made on first use and refreshed from a live tower.
towerStatsSource* refreshTowerStatsSource(Tower* t);
// Where that source is, or will be once made (the tower's own record), for
// keying damage entries filed before the game thread makes it; not made here.
towerStatsSource* towerStatsSourceKey(Tower* t);
// The tower's half of TrackDamageSource for a run of one tower's hits, its
// experience looked up once: each Add credits one positive amount to its
// totals, its stats source's and its experience, and returns the source.
class towerDamageCredit {
public:
    explicit towerDamageCredit(Tower* t)
        : tower(t), accum(&t->XPDamageAccum), heroXP(t->IsHero ? &t->HeroXPEarned : nullptr) {}
    towerStatsSource* Add(double amount) { return credit(refreshTowerStatsSource(tower), amount); }
    // The same within a run that nothing but its own Adds touches the tower
    // in: the source is refreshed at the run's first amount, as a refresh
    // after that would leave it as it stands.
    towerStatsSource* AddInRun(double amount) {
        if (refreshed == nullptr) refreshed = refreshTowerStatsSource(tower);
        return credit(refreshed, amount);
    }

private:
    towerStatsSource* credit(towerStatsSource* src, double amount) {
        tower->TotalDamage += amount;
        src->TotalDamage += amount;
        if (heroXP != nullptr) *heroXP += int64_t(amount / 100);
        if (accum != nullptr) {
            *accum += amount;
            auto n = int64_t(*accum / 200);
            if (n > 0) {
                AwardTowerXP(tower, n);
                *accum -= double(n) * 200;
            }
        }
        return src;
    }

    Tower* tower;
    double* accum;    // its damage towards the next experience point; none without the hook
    int64_t* heroXP;  // a hero's experience earned; none for other towers
    towerStatsSource* refreshed = nullptr;  // the run's source, once refreshed
};

// The same run credited as AddInRun credits it, for a run that nothing else
// reads the tower's totals in until it ends: the totals are held here
// between amounts and written back for each experience award and at the
// end, so a run of thousands of amounts waits on no store between them.
// The sums take every amount in the same order as AddInRun.
class towerDamageRun {
public:
    explicit towerDamageRun(Tower* t) : tower(t) {}
    ~towerDamageRun() { Settle(); }
    towerDamageRun(const towerDamageRun&) = delete;
    towerDamageRun& operator=(const towerDamageRun&) = delete;

    void Add(double amount) { add(held, amount); }
    // Runs body(add), where add(amount) is Add, with the held totals in a
    // local for the while: a loop over hundreds of amounts then keeps them
    // in registers, where each amount had waited on the last one's stores.
    template <class Body>
    void Held(Body&& body) {
        sums h = held;
        body([&](double amount) { add(h, amount); });
        held = h;
    }
    // Writes the held totals back; the run may go on after it.
    void Settle() {
        if (src == nullptr) return;
        tower->TotalDamage = held.total;
        src->TotalDamage = held.srcTotal;
        tower->XPDamageAccum = held.accum;
        if (hero) tower->HeroXPEarned = held.heroXP;
        tower->XP = held.xpPoints;
    }

private:
    struct sums {
        double total = 0, srcTotal = 0, accum = 0;
        int64_t heroXP = 0, xpPoints = 0, room = 0;
    };

    [[gnu::always_inline]] void add(sums& h, double amount) {
        if (src == nullptr) {
            held = h;
            begin();
            h = held;
        }
        h.total += amount;
        h.srcTotal += amount;
        if (hero) h.heroXP += int64_t(amount / 100);
        h.accum += amount;
        // Most amounts leave the sum below 200, or bring it below 400 for a
        // point that a tower short of its next level only counts (or one
        // that takes none drops): no quotient and no call for those.
        if (h.accum < 400 && (h.room > 1 || !xp)) {
            const bool point = h.accum >= 200;
            h.accum -= point ? 200.0 : 0.0;
            if (xp) h.xpPoints += point, h.room -= point;
            return;
        }
        // Below 200 (or NaN) the quotient truncates to no point.
        if (!(h.accum >= 200)) return;
        auto n = int64_t(h.accum / 200);
        if (n <= 0) return;
        if (n < h.room) {
            h.xpPoints += n, h.room -= n;
        } else if (xp) {
            held = h;
            award(n);
            h = held;
        }
        h.accum -= double(n) * 200;
    }
    // The run's first amount: its source refreshed and its totals taken.
    [[gnu::noinline]] void begin() {
        src = refreshTowerStatsSource(tower);
        hero = tower->IsHero;
        take();
    }
    [[gnu::noinline]] void award(int64_t n) {
        Settle();
        AwardTowerXP(tower, n);
        take();
    }
    void take() {
        held.total = tower->TotalDamage, held.srcTotal = src->TotalDamage, held.accum = tower->XPDamageAccum;
        held.heroXP = tower->HeroXPEarned;
        held.xpPoints = tower->XP, held.room = towerXPRoom(*tower), xp = towerTakesXP(*tower);
    }

    Tower* tower;
    towerStatsSource* src = nullptr;  // refreshed at the run's first amount
    bool hero = false, xp = false;
    sums held;
};
// The enemy's half, for a step that credits the tower elsewhere: src is the
// tower's stats source. Writes only the enemy.
void trackDamageEntry(Enemy& e, const Tower* t, towerStatsSource* src, double amount);

}  // namespace hw::gameplay
