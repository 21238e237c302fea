#pragma once

// The input room's part over its records (parts/input_state.hpp). The input
// room (its handle inputRoom, handles/input_room.hpp) is their only writer; the rest
// of the encounter reads them.

#include "internal/scenes/gameplay/parts/input_state.hpp"

namespace hw::gameplay {

struct uiAnimState;

// One update step of the HUD panels' slides: the upgrade panel opens in 0.2 s
// and closes in 0.15 s, the targeting modal in 0.15 s and 0.1 s, the enemy
// panel in 0.2 s and 0.15 s; an enemy selection whose panel has closed is dropped.
void advanceHUDSlides(uiAnimState& a, selectionState& sel, double dt);

class inputRoom;
class inputRoomView;
class SceneDoor;
class Scene;

// The input room: the player's selection and the touch controls. Its own
// handle changes it; the rest of the encounter reads view().
class sceneInput {
public:
    const sceneInputState& view() const { return run; }

private:
    friend class inputRoom;
    friend class inputRoomView;
    friend class SceneDoor;
    friend class Scene;

    sceneInputState run;
};

}  // namespace hw::gameplay
