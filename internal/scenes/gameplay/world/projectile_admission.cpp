/*
 * Hands out and takes back pooled projectiles and keeps their number within a limit. Until the
 * World's capacity is frozen, admission compares the sizes of the projectile lists with that
 * limit. Once it is frozen, admission reserves places in a running count, which recycling and
 * failed placements lower and the start of a frame sets anew.
 */
#include "internal/scenes/gameplay/world/projectile_admission.hpp"

#include <algorithm>

#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

Projectile* getProjectile(World& s) {
    auto& pool = s.pools.projectilePool;
    if (!pool.empty()) {
        Projectile* p = pool.back();
        pool.pop_back();
        return p;
    }
    return new Projectile();
}

void recycleActiveProjectile(World& s, Projectile* p) {
    s.pools.returnProjectile(p);
    if (s.projectileAdmissionUsed > 0) --s.projectileAdmissionUsed;
}

// A plan of 1 to 3999 is taken as it stands; anything else gives 4000. Frozen, the smallest list
// capacity wins: a plan of 500 with room for 300 gives 300.
int64_t projectileCapacityLimit(const World& s) {
    int64_t p = s.capacityPlan.Projectiles;
    int64_t lim = (p >= 1 && p <= 3999) ? p : 4000;
    if (s.capacityFrozen) {
        lim = std::min(lim, int64_t(s.projectiles.capacity()));
        lim = std::min(lim, int64_t(s.aliveProjectiles.capacity()));
        if (s.workers.count >= 2) lim = std::min(lim, int64_t(s.workers.projectileHitResults.capacity()));
        lim = std::max<int64_t>(lim, 0);
    }
    return lim;
}

void ensureProjectileAdmission(World& s) {
    int64_t c = projectileCapacityLimit(s);
    if (!s.capacityFrozen) {
        s.projectileAdmissionLimit = c;
        return;
    }
    // An unchanged limit leaves the count alone, since recounting here would drop places already
    // reserved.
    if (c == s.projectileAdmissionLimit) return;
    s.projectileAdmissionLimit = c;
    s.projectileAdmissionUsed = int64_t(std::max(s.projectiles.size(), s.aliveProjectiles.size()));
}

void beginProjectileAdmissionFrame(World& s) {
    s.projectileAdmissionLimit = 0;
    ensureProjectileAdmission(s);
    // Set last, because ensureProjectileAdmission may have counted from the longer list.
    s.projectileAdmissionUsed = int64_t(s.projectiles.size());
}

bool admitProjectileGroup(World& s, int64_t n, int64_t m) {
    auto refuse = [&] {
        ++s.perf.projCapFizzlesFrame;
        return false;
    };
    if (n < 0 || m < 0) return refuse();
    if (n == 0 && m == 0) return true;
    ensureProjectileAdmission(s);
    int64_t used = s.capacityFrozen ? s.projectileAdmissionUsed
                                    : int64_t(s.projectiles.size() + s.aliveProjectiles.size());
    if (s.projectileAdmissionLimit - used < n) return refuse();
    if (!s.capacityFrozen) return true;
    // Both pools are checked before the count grows, so a refusal reserves nothing.
    if (int64_t(s.pools.projectilePool.size()) < n || int64_t(s.pools.hitEnemySetPool.size()) < m) return refuse();
    s.projectileAdmissionUsed += n;
    return true;
}

bool projectileDestinationHasRoom(const World& s, int64_t n) {
    if (!s.capacityFrozen) return true;
    return int64_t(s.aliveProjectiles.capacity() - s.aliveProjectiles.size()) >= n;
}

void recordProjectileDestinationFailure(World& s, int64_t n) {
    // Gives back all n places or none, so the count cannot fall below 0.
    if (n > 0 && s.projectileAdmissionUsed >= n) s.projectileAdmissionUsed -= n;
    ++s.perf.projCapFizzlesFrame;
}

}  // namespace hw::gameplay
