#pragma once

// The sources' way in to the encounter's commands: each posts through the
// commands' handle, which the scene builds over the port it applies through.

#include "internal/replay/action.hpp"
#include "internal/scenes/gameplay/commands/apply.hpp"
#include "internal/scenes/gameplay/commands/port.hpp"

namespace hw::gameplay {

class Scene;

// The commands' handle: the scene's port onto the whole encounter.
class commandRoom {
public:
    commandRoom(Scene& s);  // implicit: the shell passes itself
    explicit commandRoom(commandPort& port) : portPart(&port) {}

    commandPort& port() const { return *portPart; }

private:
    commandPort* portPart;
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
