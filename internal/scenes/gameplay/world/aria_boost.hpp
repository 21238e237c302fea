#pragma once

// ARIA's boost zones: the companion places them, the tower phase reads them.

#include <span>

#include "internal/geom/vec2.hpp"

namespace hw::data {
struct StarUpgradeDef;
}

namespace hw::gameplay {

struct Tower;

struct ARIABoostZone {
    geom::Vec2 Pos;
    double Timer = 0;
    const data::StarUpgradeDef* Def = nullptr;
    double BuffDamageOverride = 0;
    bool ChainLightning = false;
};

struct ariaBoost {
    double damage = 1, rate = 1, range = 1;
};
// The factors the zones give a tower; a corrupted tower gets none.
ariaBoost isARIABoosted(std::span<const ARIABoostZone> zones, const Tower* t);
// Whether the tower stands in a zone whose hits chain lightning.
bool isTowerInChainLightningZone(std::span<const ARIABoostZone> zones, const Tower* t);

}  // namespace hw::gameplay
