#pragma once

// The companion as a room the scene holds: ARIA's slots and overlays, the
// tutorial, the training lesson, the showcases and the guided-play screen
// state. Its own handle (ariaRoom) changes them; the rest of the encounter
// reads view().

#include "internal/scenes/gameplay/parts/aria_scene_state.hpp"

namespace hw::gameplay {

class ariaRoom;
class ariaRoomView;
class SceneDoor;
class Scene;

class sceneARIA {
public:
    const sceneARIAState& view() const { return run; }

private:
    friend class ariaRoom;
    friend class ariaRoomView;
    friend class SceneDoor;
    friend class Scene;

    sceneARIAState run;
};

}  // namespace hw::gameplay
