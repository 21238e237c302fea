#pragma once

// The sources' way in to the encounter's commands: each posts through its
// room, and the shell hands the drain the port it applies through.

#include "internal/replay/action.hpp"
#include "internal/scenes/gameplay/commands/apply.hpp"
#include "internal/scenes/gameplay/room.hpp"

namespace hw::gameplay {

class Scene;

// The commands' handle: they act on the whole encounter.
class commandRoom : public everyPartRoom {
public:
    commandRoom(Scene& s) : everyPartRoom(s) {}  // implicit: the shell passes itself
    commandRoom(const sceneRoom& r) : everyPartRoom(r) {}

    using sceneRoom::mcpEmit;
    using sceneRoom::replays;
    using sceneRoom::modifiedTowerCost;
    using sceneRoom::placeTowerCore;
    using sceneRoom::refreshTowerRosterSelection;
    using sceneRoom::removeRuntimeTowerAt;
    using sceneRoom::sellTower;
    using sceneRoom::sendNextWaveEarly;
    using sceneRoomView::maxAllowedGameSpeedIndex;
    using sceneRoomView::validAllowedSimSpeed;
};

commandOutcome applyRecordedCommand(commandRoom s, const encounterCommand& c);
commandOutcome submitCommand(commandRoom s, const encounterCommand& c, playerCommandForm form = {});
commandOutcome submitTrustedCommand(commandRoom s, const encounterCommand& c);
void drainCommands(commandRoom s);
void sendCommand(commandRoom s, const encounterCommand& c);
// The send step of a player command: recorded for the replay (a peer link,
// when one exists, sends it on as well).
void sendAction(commandRoom s, const replay::Action& a);

}  // namespace hw::gameplay
