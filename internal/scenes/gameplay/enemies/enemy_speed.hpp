#pragma once

// An enemy's speed as its marks leave it. The record's own GetSpeed runs
// this, and so does the walk, inlined, so each step pays no call.

#include <algorithm>

#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

[[gnu::always_inline]] inline double speedOf(const Enemy& e) {
    const data::EnemyDef* def = e.Def;
    double base = def->Speed * e.SpeedMult * (1 + e.AuraSpeedBuff) * (1 + e.CacophonySpeedBuff);
    if (e.Invulnerable && def->IsBoss) return base * (e.home != nullptr ? e.home->worldScale : 1);
    if (e.StunTimer > 0 || e.TeslaStunTimer > 0 || e.GravityRootTimer > 0) return 0;
    double slow = e.SlowTimer > 0 ? e.SlowAmount : 0;
    if (e.Suppressed && e.SuppressionSlow > 0) slow += e.SuppressionSlow;
    if (slow > 0) {
        if (def->IsBoss) slow *= 1 - def->BossWeakness.SlowResistance;
        slow = std::min(slow, 0.85);
        return base * (1 - slow);
    }
    return base;
}

}  // namespace hw::gameplay
