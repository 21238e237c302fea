#pragma once

// What a tower asks of a target, read once for a whole search instead of
// once per candidate: the same answer as towerCanTargetEnemy.

#include "internal/scenes/gameplay/tower.hpp"
#include "internal/scenes/gameplay/world/world.hpp"

namespace hw::gameplay {

struct targetRule {
    bool armed = false;  // the tower has a definition
    bool allowPhased = false;
    bool skipPoisoned = false;
    bool flyingOK = false;
    bool groundOK = false;

    targetRule(const World& s, const Tower* t, bool phased) {
        const data::TowerDef* D = towerDef(t);
        if (D == nullptr) return;
        armed = true;
        allowPhased = phased;
        skipPoisoned = D->OnlyTargetUnpoisoned && !t->CanTargetPoisoned;
        flyingOK = s.gameMode == ModeRoguelike || D->CanTargetFlying || t->SynergyCanTargetFlying;
        groundOK = !(D->OnlyTargetFlying && !t->SynergyCanTargetGround);
    }
    bool accepts(const Enemy* e) const {
        if (!armed || e == nullptr || e->Def == nullptr) return false;
        if (e->Dead || e->Blinking) return false;
        if (e->Phased && !allowPhased) return false;
        if (skipPoisoned && e->PoisonTimer > 0) return false;
        return e->Def->IsFlying ? flyingOK : groundOK;
    }
};

}  // namespace hw::gameplay
