/*
 * Answers whether the running guided step allows a placement at a point, by asking each step in
 * turn and returning the first objection.
 */
#include "internal/scenes/gameplay/aria/placement_gate.hpp"

#include "internal/data/towers.hpp"
#include "internal/scenes/gameplay/aria/aria.hpp"
#include "internal/scenes/gameplay/aria/missile_tutorial.hpp"
#include "internal/scenes/gameplay/aria/showcase.hpp"
#include "internal/scenes/gameplay/aria/showcase_hero.hpp"
#include "internal/scenes/gameplay/aria/room.hpp"

namespace hw::gameplay {

guidedPlacement guidedPlacementAt(ariaRoomView s, const data::TowerDef* def, double x, double y) {
    // Locks are asked first, so a step that places nothing wins over one that only wants another
    // position.
    if (isTutorialBlockingPlacement(s) || towerShowcaseBlocksPlacement(s) || heroShowcaseLocksPlacement(s))
        return guidedPlacement::locked;
    // The hero's wanted spot binds only hero towers.
    if (def != nullptr && def->IsHero && heroShowcaseWantsElsewhere(s, x, y)) return guidedPlacement::elsewhere;
    if (missileTutorialBlocksPlacement(s, x, y)) return guidedPlacement::elsewhere;
    return guidedPlacement::open;
}

}  // namespace hw::gameplay
