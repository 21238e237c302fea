#pragma once

// Applying an encounter's commands. Every source makes a command: the
// player's input, replay playback, the development agents and the headless
// runner; a recorded command (playback, a peer's) applies as it was made,
// a local player's passes the player's checks first.

#include <optional>
#include <string>

#include "internal/scenes/gameplay/commands/check.hpp"
#include "internal/scenes/gameplay/commands/command.hpp"
#include "internal/scenes/gameplay/room.hpp"

namespace hw::gameplay {

class Scene;

// The commands' handle: they act on the whole encounter.
class commandRoom : public everyPartRoom {
public:
    commandRoom(Scene& s) : everyPartRoom(s) {}  // implicit: the shell passes itself
    commandRoom(const sceneRoom& r) : everyPartRoom(r) {}

    using sceneRoom::applyEscalationModifier;
    using sceneRoom::purgeEscalationModifier;
    using sceneRoom::makeCrescendoChoice;
    using sceneRoom::mcpEmit;
    using sceneRoom::modifiedTowerCost;
    using sceneRoom::placeTowerCore;
    using sceneRoom::refreshTowerRosterSelection;
    using sceneRoom::removeRuntimeTowerAt;
    using sceneRoom::sellTower;
    using sceneRoom::sendNextWaveEarly;
    using sceneRoom::setGameSpeedIndex;
    using sceneRoomView::GameSpeed;
    using sceneRoomView::validAllowedSimSpeed;
};

// What applying a command came to: refused with the reason, or applied; a
// note for the log either way, when the command has one to leave.
struct commandOutcome {
    std::optional<std::string> refusal;
    std::string note;
    explicit operator bool() const { return !refusal; }
};

// A recorded command: trusted as made (no price, place or hero check). A
// refusal is where the encounter no longer matches the recording.
commandOutcome applyRecordedCommand(commandRoom s, const encounterCommand& c);

// The sources' way in: the command is posted to the shell's queue, which is
// drained there and then, so it applies where it is made; the answer is this
// command's own outcome. A local player's command passes the player's checks
// and its send step: recorded for the replay (and sent on to a peer) once it
// is taken. A networked guest's clicks on towers and waves are only sent; the
// host applies them and answers.
commandOutcome submitCommand(commandRoom s, const encounterCommand& c, playerCommandForm form = {});
// The same for a command taken as made, with no check and no send step: a
// speed change the tick's start records by itself.
commandOutcome submitTrustedCommand(commandRoom s, const encounterCommand& c);
// Applies what the queue holds, in the order it was posted.
void drainCommands(commandRoom s);

// The send step alone, for the commands' own steps and the co-op controls.
// A command without a replay form is not sent.
void sendCommand(commandRoom s, const encounterCommand& c);

}  // namespace hw::gameplay
