#pragma once

// Player input's handle on the encounter: the parts the commands, the
// selection and the phone's controls keep and read, and the shell's steps a
// command takes (speed changes, the escalation cards, the build roster).

#include "internal/scenes/gameplay/room.hpp"

namespace hw::gameplay {

class inputRoom : public everyPartRoom {
public:
    inputRoom(Scene& s) : everyPartRoom(s) {}  // implicit: the shell passes itself
    inputRoom(const sceneRoom& r) : everyPartRoom(r) {}

    using sceneRoom::applyEscalationModifier;
    using sceneRoom::ensurePathCacheForCount;
    using sceneRoom::mcpEmit;
    using sceneRoom::placeTowerCore;
    using sceneRoom::purgeEscalationModifier;
    using sceneRoom::refreshTowerRosterSelection;
    using sceneRoom::removeRuntimeTowerAt;
    using sceneRoom::sellTower;
    using sceneRoom::sendNextWaveEarly;
    using sceneRoom::setGameSpeedIndex;
    using sceneRoom::showWaveSlotsFullMessage;
    using sceneRoomView::canSpawnNextWave;
    using sceneRoomView::GameSpeed;
    using sceneRoomView::GameSpeedIndex;
    using sceneRoomView::maxAllowedGameSpeedIndex;
    using sceneRoomView::modifiedTowerCost;
    using sceneRoomView::State;
};

// The same, read-only: what the layouts, hit tests and sheets ask.
class inputRoomView : public everyPartRoomView {
public:
    inputRoomView(const Scene& s) : everyPartRoomView(s) {}  // implicit, like the room
    inputRoomView(const sceneView& v) : everyPartRoomView(v) {}
    inputRoomView(const sceneRoomView& r) : everyPartRoomView(r) {}

    using sceneRoomView::canSpawnNextWave;
    using sceneRoomView::GameSpeed;
    using sceneRoomView::GameSpeedIndex;
    using sceneRoomView::maxAllowedGameSpeedIndex;
    using sceneRoomView::modifiedTowerCost;
    using sceneRoomView::State;
};

}  // namespace hw::gameplay
