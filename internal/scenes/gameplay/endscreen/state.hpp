#pragma once

#include "internal/scenes/gameplay/parts/layout.hpp"
#include "internal/scenes/gameplay/endscreen/pause_pages.hpp"
#include "internal/scenes/gameplay/parts/end_rows.hpp"
#include "internal/scenes/gameplay/parts/end_state.hpp"

namespace hw::gameplay {

class endOfLevelRoom;
class endOfLevelRoomView;
class SceneDoor;

// The end of the level as a room. Its own handle (endOfLevelRoom) is the only
// writer: the shell settles the outcome through it and the other rooms call
// its operations; everything else reads view().
class sceneEndOfLevel {
public:
    const sceneEndOfLevelState& view() const { return run; }

private:
    friend class endOfLevelRoom;
    friend class endOfLevelRoomView;
    friend class SceneDoor;

    sceneEndOfLevelState run;
};

}  // namespace hw::gameplay
