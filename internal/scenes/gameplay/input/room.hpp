#pragma once

// Player input's handle on the encounter: the room's own records (the
// selection, the touch controls, the long press), the parts the commands and
// the phone's controls read and change, and the shell's steps a command takes
// (speed changes, the escalation cards, the build roster).

#include "internal/scenes/gameplay/input/state.hpp"
#include "internal/scenes/gameplay/room.hpp"

namespace hw::gameplay {

class inputRoom : public sceneRoom {
public:
    inputRoom(Scene& s) : sceneRoom(s) {}  // implicit: the shell passes itself
    inputRoom(const sceneRoom& r) : sceneRoom(r) {}

    using sceneRoom::net;
    using sceneRoom::coopOperation;
    using sceneRoom::ariaView;
    using sceneRoom::dev;
    using sceneRoom::host;
    using sceneRoom::modes;
    using sceneRoom::presentation;
    using sceneRoom::repriseView;
    using sceneRoom::shell;
    using sceneRoom::waves;
    using sceneRoom::world;

    using sceneRoom::ensurePathCacheForCount;
    using sceneRoom::mcpEmit;
    using sceneRoom::placeTowerCore;
    using sceneRoom::refreshTowerRosterSelection;
    using sceneRoom::removeRuntimeTowerAt;
    using sceneRoom::sellTower;
    using sceneRoom::sendNextWaveEarly;
    using sceneRoom::showWaveSlotsFullMessage;
    using sceneRoomView::canSpawnNextWave;
    using sceneRoomView::GameSpeed;
    using sceneRoomView::GameSpeedIndex;
    using sceneRoomView::maxAllowedGameSpeedIndex;
    using sceneRoomView::modifiedTowerCost;
    using sceneRoomView::State;

    // The room's own state: this handle is its only writer.
    sceneInputState& run() { return playerInput().run; }
    const sceneInputState& run() const { return playerInput().run; }
};

// The same, read-only: what the layouts, hit tests and sheets ask.
class inputRoomView : public sceneRoomView {
public:
    inputRoomView(const Scene& s) : sceneRoomView(s) {}  // implicit, like the room
    inputRoomView(const sceneView& v) : sceneRoomView(v) {}
    inputRoomView(const sceneRoomView& r) : sceneRoomView(r) {}

    using sceneRoomView::ariaView;
    using sceneRoomView::dev;
    using sceneRoomView::host;
    using sceneRoomView::modes;
    using sceneRoomView::presentation;
    using sceneRoomView::repriseView;
    using sceneRoomView::shell;
    using sceneRoomView::waves;
    using sceneRoomView::world;

    using sceneRoomView::canSpawnNextWave;
    using sceneRoomView::GameSpeed;
    using sceneRoomView::GameSpeedIndex;
    using sceneRoomView::maxAllowedGameSpeedIndex;
    using sceneRoomView::modifiedTowerCost;
    using sceneRoomView::State;

    const sceneInputState& run() const { return playerInput().run; }
};

}  // namespace hw::gameplay
