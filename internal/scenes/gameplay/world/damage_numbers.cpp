#include "internal/scenes/gameplay/world/damage_numbers.hpp"

#include "internal/scenes/gameplay/rand.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

void spawnDamageNumber(World& w, Rand& visual, bool crit, bool armored, double x, double y, double amount) {
    if (w.damageNumbers.size() >= 30) return;
    DamageNumber* d = w.acquireDamageNumber();
    if (d == nullptr) return;
    const double r = visual.Float64();
    *d = {};
    d->Pos = {x + 30 * (r - 0.5), y - 30};
    d->Value = amount;
    d->IsCrit = crit;
    d->ArmorReduced = armored;
    const double r1 = visual.Float64();
    if (crit) {
        d->Vel = {30 * (r1 - 0.5), -120};
    } else {
        const double r2 = visual.Float64();
        d->Vel = {30 * (r1 - 0.5), -60 - 20 * r2};
    }
    w.damageNumbers.push_back(d);
}

void updateDamageNumbers(World& w, double dt) {
    size_t kept = 0;
    for (DamageNumber* d : w.damageNumbers) {
        d->Timer += dt;
        if (d->Timer >= (d->IsCrit ? criticalDamageNumberLife : damageNumberLife)) {
            *d = {};
            w.pools.returnDamageNumber(d);
            continue;
        }
        d->Pos = d->Pos.Add(d->Vel.Scale(dt));
        d->Vel.X *= 0.97;
        d->Vel.Y *= 0.95;
        w.damageNumbers[kept++] = d;
    }
    w.damageNumbers.resize(kept);
}

}  // namespace hw::gameplay
