#pragma once

// A command's form on the wire and in a replay file: the replay's action, as
// the recorder and a peer take it, and back.

#include <cstddef>
#include <optional>

#include "internal/replay/action.hpp"
#include "internal/scenes/gameplay/parts/command.hpp"

namespace hw::gameplay {

// The action a command is sent and recorded as. The escalation pick and
// purge and the crescendo's answer are recorded only, never sent to a peer;
// the director's RUSH and FERMATA have no action (the director records them).
std::optional<replay::Action> actionOf(const encounterCommand& c);

// The commands a replay's record stands for, in the order they apply: one,
// or one per tower of a group upgrade; none for a record that commands
// nothing here (lives, music and network-only records). The tower type of a
// placement is the record's own, resolved when it applies.
template <class Out>
void commandsOf(const replay::ActionRecord& r, Out&& emit);

namespace wire {
std::optional<encounterCommand> commandOf(const replay::ActionRecord& r);
}

template <class Out>
void commandsOf(const replay::ActionRecord& r, Out&& emit) {
    if (r.Type == replay::ActionUpgrade) {
        if (r.TowerIDs.empty()) {
            if (r.TowerID != 0) emit(towerCommand(commandKind::upgrade, r.TowerID));
            return;
        }
        for (uint32_t id : r.TowerIDs) emit(towerCommand(commandKind::upgrade, id));
        return;
    }
    if (auto c = wire::commandOf(r)) emit(*c);
}

}  // namespace hw::gameplay
