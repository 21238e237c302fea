#pragma once

// Applying an encounter's commands. Every source makes a command: the
// player's input, replay playback, the development agents and the headless
// runner; a recorded command (playback, a peer's) applies as it was made,
// a local player's passes the player's checks first. Applying reaches the
// encounter only through the port the shell gives it.

#include <optional>
#include <string>

#include "internal/scenes/gameplay/commands/check.hpp"
#include "internal/scenes/gameplay/parts/command.hpp"

namespace hw::gameplay {

class commandPort;

// What applying a command came to: refused with the reason, or applied; a
// note for the log either way, when the command has one to leave.
struct commandOutcome {
    std::optional<std::string> refusal;
    std::string note;
    explicit operator bool() const { return !refusal; }
};

// A recorded command: trusted as made (no price, place or hero check). A
// refusal is where the encounter no longer matches the recording.
commandOutcome applyRecordedCommand(commandPort& s, const encounterCommand& c);

// The command is posted to the shell's queue, which is drained there and
// then, so it applies where it is made; the answer is this command's own
// outcome. A local player's command passes the player's checks and its send
// step: recorded for the replay (and sent on to a peer) once it is taken. A
// networked guest's clicks on towers and waves are only sent; the host
// applies them and answers.
commandOutcome submitCommand(commandPort& s, const encounterCommand& c, playerCommandForm form = {});
// The same for a command taken as made, with no check and no send step: a
// speed change the tick's start records by itself.
commandOutcome submitTrustedCommand(commandPort& s, const encounterCommand& c);
// Applies what the queue holds, in the order it was posted.
void drainCommands(commandPort& s);

// The send step alone, for the commands' own steps and the co-op controls.
// A command without a replay form is not sent.
void sendCommand(commandPort& s, const encounterCommand& c);

}  // namespace hw::gameplay
