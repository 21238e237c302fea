#pragma once

// The companion's handle on the encounter: the parts its briefing, training,
// tutorials, abilities and transmissions keep and read, and the few shell
// steps a lesson's or a showcase's start takes.

#include "internal/scenes/gameplay/room.hpp"

namespace hw::gameplay {

class ariaRoom : public sceneRoom {
public:
    ariaRoom(Scene& s) : sceneRoom(s) {}  // implicit: the shell passes itself
    ariaRoom(const sceneRoom& r) : sceneRoom(r) {}
    using sceneRoom::dev;
    using sceneRoom::endOfLevel;
    using sceneRoom::host;
    using sceneRoom::modes;
    using sceneRoom::presentation;
    using sceneRoom::shell;
    using sceneRoom::waves;
    using sceneRoom::world;

    using sceneRoom::clearRuntimeCombatEntities;
    using sceneRoom::clearRuntimeTowerRoots;
    using sceneRoom::ensureOpeningHeroCurrency;
    using sceneRoom::mcpEmit;
    using sceneRoom::onCrescendoOverlayDismissed;
    using sceneRoom::SetDifficulty;
    using sceneRoom::SetLevel;
    using sceneRoom::SetMode;
};

// The same, read-only: the highlights, banners and copy the drawing asks for.
class ariaRoomView : public sceneRoomView {
public:
    ariaRoomView(const Scene& s) : sceneRoomView(s) {}  // implicit, like the room
    ariaRoomView(const sceneView& v) : sceneRoomView(v) {}
    ariaRoomView(const sceneRoomView& r) : sceneRoomView(r) {}
    using sceneRoomView::dev;
    using sceneRoomView::endOfLevel;
    using sceneRoomView::host;
    using sceneRoomView::modes;
    using sceneRoomView::presentation;
    using sceneRoomView::shell;
    using sceneRoomView::waves;
    using sceneRoomView::world;

};

}  // namespace hw::gameplay
