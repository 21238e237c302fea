#pragma once

// The encounter's commands on their way in. Every source posts here and the
// shell drains the queue; a command posted while a drain runs waits for the
// next one, so applying never sees the list move.

#include <cstdint>
#include <utility>
#include <vector>

#include "internal/scenes/gameplay/parts/command.hpp"

namespace hw::gameplay {

// How a queued command is taken.
enum class commandOrigin : uint8_t {
    player,   // a local player's: the player's checks, then the send step
    trusted,  // as made: no check and no send step
};

struct queuedCommand {
    encounterCommand cmd;
    commandOrigin origin = commandOrigin::player;
    playerCommandForm form{};
};

class commandQueue {
public:
    void post(queuedCommand q) { pending.push_back(std::move(q)); }
    bool empty() const { return pending.empty(); }
    void clear() { pending.clear(); }

    // Hands each queued command to take, in the order posted.
    template <class Take>
    void drain(Take&& take) {
        std::vector<queuedCommand> due;
        due.swap(pending);
        for (const queuedCommand& q : due) take(q);
        due.clear();
        if (pending.empty()) pending.swap(due);  // keep the storage
    }

private:
    std::vector<queuedCommand> pending;
};

}  // namespace hw::gameplay
