#pragma once

// The companion's handle on the encounter: the parts its briefing, training,
// tutorials, abilities and transmissions keep and read, and the few shell
// steps a lesson's or a showcase's start takes.

#include "internal/scenes/gameplay/aria/part.hpp"
#include "internal/scenes/gameplay/room.hpp"

namespace hw::gameplay {

class ariaRoom : public everyPartRoom {
public:
    ariaRoom(Scene& s) : everyPartRoom(s) {}  // implicit: the shell passes itself
    ariaRoom(const sceneRoom& r) : everyPartRoom(r) {}

    using sceneRoom::clearRuntimeCombatEntities;
    using sceneRoom::clearRuntimeTowerRoots;
    using sceneRoom::ensureOpeningHeroCurrency;
    using sceneRoom::mcpEmit;
    using sceneRoom::onCrescendoOverlayDismissed;
    using sceneRoom::placeTowerCore;
    using sceneRoom::SetDifficulty;
    using sceneRoom::SetLevel;
    using sceneRoom::SetMode;

    // The room's own state: this handle is its only writer.
    sceneARIAState& run() { return aria().run; }
};

// The same, read-only: the highlights, banners and copy the drawing asks for.
class ariaRoomView : public everyPartRoomView {
public:
    ariaRoomView(const Scene& s) : everyPartRoomView(s) {}  // implicit, like the room
    ariaRoomView(const sceneView& v) : everyPartRoomView(v) {}
    ariaRoomView(const sceneRoomView& r) : everyPartRoomView(r) {}

    const sceneARIAState& run() const { return aria().run; }
};

}  // namespace hw::gameplay
