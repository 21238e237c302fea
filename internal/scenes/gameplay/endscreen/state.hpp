#pragma once

// The end of the level as a room: its outcome, stats and screen state.

#include "internal/scenes/gameplay/parts/layout.hpp"
#include "internal/scenes/gameplay/endscreen/pause_pages.hpp"
#include "internal/scenes/gameplay/parts/end_rows.hpp"
#include "internal/scenes/gameplay/parts/end_state.hpp"

namespace hw::gameplay {

class endOfLevelRoom;
class endOfLevelRoomView;
class SceneDoor;
class Scene;

// The end of the level as a room. Its own handle (endOfLevelRoom) and the
// scene that holds it are the only writers: the shell settles the outcome,
// the other rooms call the handle's operations; everything else reads view().
class sceneEndOfLevel {
public:
    const sceneEndOfLevelState& view() const { return run; }

private:
    friend class endOfLevelRoom;
    friend class endOfLevelRoomView;
    friend class SceneDoor;
    friend class Scene;

    sceneEndOfLevelState run;
};

}  // namespace hw::gameplay
