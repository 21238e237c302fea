#pragma once

// What the guided steps (tutorial, hero and tower showcases, missile
// tutorial) say about a placement at a point, without side effects: the
// placement preview shows it, and every placement route refuses by it.

#include <cstdint>

#include "internal/scenes/gameplay/aria/room.hpp"

namespace hw::data {
struct TowerDef;
}

namespace hw::gameplay {

class Scene;

enum class guidedPlacement : int64_t {
    open = 0,
    locked = 7,     // the current step places nothing
    elsewhere = 8,  // the step wants another position
};

guidedPlacement guidedPlacementAt(ariaRoomView s, const data::TowerDef* def, double x, double y);

}  // namespace hw::gameplay
